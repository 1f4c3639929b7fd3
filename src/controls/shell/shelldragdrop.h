#pragma once
// The drag-and-drop objects of the shell controls: the offered formats and their enumerator, the drop
// source, the data object of dragged items, the drop target of a folder, and the rule that says which
// drop effects dragged items allow. Outside the process the data travels as Qt mime data: the ID list
// array under our own MIME type and the file names as text/uri-list.
#include <QByteArray>
#include <QPoint>
#include <QStringList>
#include <Qt>
#include <functional>
#include <memory>
#include <vector>

#include "controls/shell/shellintf.h"
#include "platform/base/timer.h"

class QAbstractScrollArea;
class QDrag;
class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QMenu;
class QWidget;

namespace tavrino::rz {

class TRzCustomShellList;
class TRzCustomShellTree;
class TTreeNode;

// Clipboard formats: the file list (CF_HDROP) and the registered "Shell IDList Array".
inline constexpr uint32_t CF_HDROP = 15, CF_SHELLIDLIST = 0xC0DE;
inline constexpr char kShellIdListMime[] = "application/x-tavrino-shell-idlist-array";
inline constexpr uint32_t DVASPECT_CONTENT = 1, TYMED_HGLOBAL = 1, DATADIR_GET = 1, DATADIR_SET = 2;
inline constexpr HRESULT DV_E_FORMATETC = HRESULT(0x80040064), DV_E_TYMED = HRESULT(0x80040069),
                         OLE_E_ADVISENOTSUPPORTED = HRESULT(0x80040003), E_OUTOFMEMORY = HRESULT(0x8007000E),
                         DRAGDROP_S_DROP = 0x40100, DRAGDROP_S_CANCEL = 0x40101,
                         DRAGDROP_S_USEDEFAULTCURSORS = 0x40102;
// Key states of a drag (MK_) and drop effects; the effects equal the attributes CANCOPY, CANMOVE, CANLINK.
inline constexpr uint32_t MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8, MK_MBUTTON = 0x10,
                          MK_ALT = 0x20;
inline constexpr uint32_t DROPEFFECT_NONE = 0, DROPEFFECT_COPY = 1, DROPEFFECT_MOVE = 2, DROPEFFECT_LINK = 4,
                          DROPEFFECT_SCROLL = 0x80000000;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

class TRzFormatEtcList {
 public:
  // One entry per format, with content aspect, lindex -1 and the global-memory medium.
  void Add(std::initializer_list<uint32_t> formats);
  void Clear() { mList.clear(); }
  HRESULT FormatSupported(const TFormatEtc& aFmt) const;
  const std::vector<TFormatEtc>& List() const { return mList; }

 private:
  std::vector<TFormatEtc> mList;
};

class TRzFormatEtcList_IEnumFormatEtc final : public IEnumFormatEtc_NRC {
 public:
  // The enumerator holds the list, so it may outlive the data object that made it.
  TRzFormatEtcList_IEnumFormatEtc(std::shared_ptr<const TRzFormatEtcList> aOwner, size_t aCurrent)
      : FOwner(std::move(aOwner)), mCurrent(aCurrent) {}
  HRESULT QueryInterface(TInterfaceId iid, std::unique_ptr<IUnknown_NRC>& obj) override;
  HRESULT Next(uint32_t celt, TFormatEtc* elt, uint32_t* pceltFetched) override;
  HRESULT Skip(uint32_t celt) override;
  HRESULT Reset() override;
  HRESULT Clone(std::unique_ptr<IEnumFormatEtc_NRC>& enumFormatEtc) override;

 private:
  std::shared_ptr<const TRzFormatEtcList> FOwner;
  size_t mCurrent;
};

class TDropSource_shlvtv {
 public:
  explicit TDropSource_shlvtv(TMouseButton aDragButton);
  HRESULT QueryContinueDrag(bool fEscapePressed, uint32_t grfKeyState) const;
  HRESULT GiveFeedback(uint32_t) const { return DRAGDROP_S_USEDEFAULTCURSORS; }
  uint32_t DragButton() const { return mDragButton; }

 private:
  uint32_t mDragButton;
};

// The blocks: the ID list array (CIDA) and the file list (DROPFILES, names as raw UTF-8 bytes).
HRESULT BuildShellIdListArray(const PItemIDList& parent, const std::vector<PItemIDList>& items, QByteArray& block);
HRESULT BuildHDrop(const QStringList& names, QByteArray& block);
// A block read back; false for a malformed one (count, offsets and list chains are checked against the
// block's size).
bool ReadShellIdListArray(QByteArrayView block, PItemIDList& parent, std::vector<PItemIDList>& items);
QStringList ReadHDrop(QByteArrayView block);

// The data object of dragged items: the items' parent folder, their relative lists and their paths.
class TShellDataObject : public IDataObject_NRC {
 public:
  TShellDataObject() = default;
  // Items from the blocks themselves (data that came from outside).
  TShellDataObject(QByteArray idList, QByteArray hDrop);
  HRESULT QueryInterface(TInterfaceId iid, std::unique_ptr<IUnknown_NRC>& obj) override;
  HRESULT GetData(const TFormatEtc& formatetcIn, TStgMedium& medium) override;
  HRESULT GetDataHere(const TFormatEtc&, TStgMedium&) override { return E_NOTIMPL; }
  HRESULT QueryGetData(const TFormatEtc& formatetc) override { return mFormats->FormatSupported(formatetc); }
  HRESULT GetCanonicalFormatEtc(const TFormatEtc&, TFormatEtc&) override { return E_NOTIMPL; }
  HRESULT SetData(const TFormatEtc&, const TStgMedium&, bool) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(uint32_t direction, std::unique_ptr<IEnumFormatEtc_NRC>& enumFormatEtc) override;
  HRESULT DAdvise() { return OLE_E_ADVISENOTSUPPORTED; }

  // The file names the object carries.
  QStringList FileNames() const { return ReadHDrop(mhCFHDrop); }

 protected:
  // Makes both blocks from the items, then offers the formats of the blocks that exist.
  void Generate(const PItemIDList& parent, const std::vector<PItemIDList>& items, const QStringList& names);

  QByteArray mhCFHDrop, mhCFIdList;
  std::shared_ptr<TRzFormatEtcList> mFormats = std::make_shared<TRzFormatEtcList>();
};

// One tree node: the node's relative list in its parent node's folder.
class TDataObject_shtv final : public TShellDataObject {
 public:
  TDataObject_shtv(TRzCustomShellTree* shtv, TTreeNode* aNode);
};

// The selected shell items of a list, in list order, relative to the list's folder.
class TDataObject_shlv final : public TShellDataObject {
 public:
  explicit TDataObject_shlv(TRzCustomShellList* shlv);
};

// The drop effects every item of an object allows: 7 unless it carries a well-formed ID list array.
uint32_t GetDataObjectEffects(IDataObject_NRC* dataObject);

// Mime data for a drag or the clipboard, and a data object over mime data that came in.
std::unique_ptr<QMimeData> DataObjectToMime(IDataObject_NRC* dataObject);
std::unique_ptr<TShellDataObject> MimeToDataObject(const QMimeData* mime);

// The drop target of a file-system folder: copies, moves or links the dropped files into it.
class TFolderDropTarget final : public IDropTarget_NRC {
 public:
  explicit TFolderDropTarget(QString folder) : FFolder(std::move(folder)) {}
  HRESULT QueryInterface(TInterfaceId iid, std::unique_ptr<IUnknown_NRC>& obj) override;
  HRESULT DragEnter(IDataObject_NRC* dataObj, uint32_t keyState, QPoint pt, uint32_t& effect) override;
  HRESULT DragOver(uint32_t keyState, QPoint pt, uint32_t& effect) override;
  HRESULT DragLeave() override;
  HRESULT Drop(IDataObject_NRC* dataObj, uint32_t keyState, QPoint pt, uint32_t& effect) override;

  // The effect a drop of Names with KeyState gets among Allowed: Ctrl copies, Shift moves, both link,
  // else a move on the same volume and a copy onto another.
  static uint32_t ChooseEffect(const QString& folder, const QStringList& names, uint32_t keyState, uint32_t allowed);

 private:
  QString FFolder;
  QStringList FNames;
};

// Qt's drag terms and the platform's: key states (MK_) of a drag event, drop effects and drop actions.
uint32_t KeyStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
uint32_t EffectsOf(Qt::DropActions actions);
Qt::DropActions ActionsOf(uint32_t effects);
// The one action of an effect: move before copy before link.
Qt::DropAction ActionOf(uint32_t effect);
// Another reference to a data object (none for none).
std::unique_ptr<IDataObject_NRC> HoldDataObject(IDataObject_NRC* object);

constexpr uint32_t kAllEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;

// A view's Qt drag events handed to its drop target: the key state, the point on the screen (over
// viewport) and the allowed effects go in, the effect chosen comes back. The data is made on entering, or
// on a drop that came without an enter, and let go on leaving and after the drop.
using TDropTargetDataCall = std::function<void(IDataObject_NRC* data, uint32_t keyState, QPoint pt, uint32_t& effect)>;
void DragEnterView(QDragEnterEvent* event, const QWidget& viewport, std::unique_ptr<IDataObject_NRC>& incoming,
                   const TDropTargetDataCall& dragEnter);
void DragMoveOverView(QDragMoveEvent* event, const QWidget& viewport,
                      const std::function<void(uint32_t keyState, QPoint pt, uint32_t& effect)>& dragOver);
void DragLeaveView(QDragLeaveEvent* event, std::unique_ptr<IDataObject_NRC>& incoming,
                   const std::function<void()>& dragLeave);
void DropOnView(QDropEvent* event, const QWidget& viewport, std::unique_ptr<IDataObject_NRC>& incoming,
                const TDropTargetDataCall& drop);

// Qt's drag sends a view move events only while the pointer moves; the platform's drag loop asks the
// drop target again while it rests, and resting is what opens a folder and scrolls at an edge. This asks
// again every 50 ms from the drag's entering to its leaving or drop, with the last key state and point.
class TDragRest {
 public:
  explicit TDragRest(std::function<void(uint32_t keyState, QPoint pt)> over);
  void Enter(uint32_t keyState, QPoint pt);
  void Move(uint32_t keyState, QPoint pt);
  void Leave();
  bool Active() const { return FTimer.Enabled(); }
  static constexpr int kInterval = 50;

 private:
  TTimer FTimer;
  uint32_t FKeyState = 0;
  QPoint FPoint;
};

// The drag loop of a drag a control starts; tests replace it by one that drives the drop themselves.
using TDragLoopHook = std::function<Qt::DropAction(QDrag* drag, Qt::DropActions supported, Qt::DropAction preferred)>;
void SetDragLoopHook(TDragLoopHook hook);
// With a Source, a button pressed besides the dragging one cancels the drag (Qt::IgnoreAction).
Qt::DropAction RunDragLoop(QDrag* drag, Qt::DropActions supported, Qt::DropAction preferred,
                           const TDropSource_shlvtv* source = nullptr);

// Scrolls a view one line towards the edge the pointer is near (26 px left and right, 20 px top and
// bottom of the viewport) when at least 100 ms passed since LastTick, which then becomes now. True when
// a scroll bar moved.
bool AutoScrollAtEdges(QAbstractScrollArea* view, QPoint clientPt, uint32_t& lastTick);

// What a right-button drop asks the user: one of the allowed effects, or none. Tests replace it.
using TDropMenuHook = std::function<uint32_t(uint32_t allowed, QPoint screenPos)>;
void SetDropMenuHook(TDropMenuHook hook);

// File operations of drops and pastes; Effect is DROPEFFECT_COPY, MOVE or LINK. A name taken in the
// folder gets " (2)", " (3)" ...; a folder never goes into itself. Returns false when any item failed.
bool TransferFiles(const QStringList& names, const QString& folder, uint32_t effect);

}  // namespace tavrino::rz
