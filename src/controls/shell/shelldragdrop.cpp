/*
 * Packs shell items into two memory blocks, an id-list array and a list of file names, and carries
 * them through Qt drags to a folder that copies, moves or links the files. On the source side a
 * data object built from a tree node or a list selection becomes mime data, and RunDragLoop runs
 * the drag. On the target side DragEnterView rebuilds a data object from the mime data and keeps
 * it until the leave or the drop. Effects travel as bit sets in an in-out parameter: the allowed
 * ones go in and the chosen one comes out. Two process-wide hooks can replace the drag loop and
 * the right-button menu.
 */
#include "controls/shell/shelldragdrop.h"

#include <sys/stat.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QUrl>
#include <cstring>
#include <filesystem>

#include "controls/shell/shelldata.h"
#include "controls/shell/shelllist.h"
#include "controls/shell/shelltree.h"
#include "controls/shell/shellutils.h"
#include "platform/base/clock.h"
#include "platform/shellns/filenames.h"

namespace tavrino::rz {
namespace {

// Writes the low byte first whatever the machine's byte order: 0x114 becomes 14 01 00 00. The
// caller makes sure that four bytes fit.
void PutU32(QByteArray& block, qsizetype at, uint32_t value) {
  for (int i = 0; i < 4; ++i) block[at + i] = char((value >> (8 * i)) & 0xFF);
}
uint32_t GetU32(QByteArrayView block, qsizetype at) {
  uint32_t v = 0;
  // The step through uint8_t matters where char is signed: a byte of 0x80 would otherwise spread
  // its sign over the higher bits.
  for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(block[at + i])) << (8 * i);
  return v;
}

// The well-formed list starting at Offset of Block, bounded by the block's end.
std::optional<PItemIDList> ListAt(QByteArrayView block, uint32_t offset) {
  // A list is a chain of items, each led by a two-byte size that counts itself, and a size of 0
  // ends it. From offset 10, an item of size 5 leads to 15; a zero there yields the 15 + 2 - 10 =
  // 7 bytes from 10 to 16.
  if (offset >= uint32_t(block.size())) return std::nullopt;
  qsizetype at = offset;
  while (at + 2 <= block.size()) {
    const int cb = uint8_t(block[at]) | (uint8_t(block[at + 1]) << 8);
    if (cb == 0) return PItemIDList::FromBytes(block.sliced(offset, at + 2 - offset));
    // An item needs more than its own size field. A size that points past the block ends the loop
    // instead, and the list is refused as unterminated.
    if (cb < 3) return std::nullopt;
    at += cb;
  }
  return std::nullopt;
}

// The static inside the function is built on first use, so a hook can be set during another file's
// static initialisation. The reference lets the setter replace it.
TDragLoopHook& DragLoopHook() {
  static TDragLoopHook hook;
  return hook;
}

TDropMenuHook& DropMenuHook() {
  static TDropMenuHook hook;
  return hook;
}

// Asks the user which effect a right-button drop gets.
uint32_t AskDropEffect(uint32_t allowed, QPoint screenPos) {
  if (DropMenuHook()) return DropMenuHook()(allowed, screenPos);
  QMenu menu;
  const struct {
    uint32_t effect;
    const char* text;
  } kChoices[] = {{DROPEFFECT_COPY, "&Copy Here"}, {DROPEFFECT_MOVE, "&Move Here"}, {DROPEFFECT_LINK, "Create &Link Here"}};
  for (const auto& c : kChoices)
    if (allowed & c.effect) menu.addAction(QString::fromLatin1(c.text))->setData(c.effect);
  menu.addSeparator();
  menu.addAction(QStringLiteral("Cancel"))->setData(0);
  QAction* chosen = menu.exec(screenPos);
  // Cancel carries 0 and a dismissed menu returns no action; both come out as no effect.
  return chosen ? chosen->data().toUInt() : DROPEFFECT_NONE;
}

namespace fs = std::filesystem;

fs::path NativePath(const QString& name) { return fs::path(shellns::EncodeFileName(name).toStdString()); }

// A name in Folder not taken yet: the name itself, then "name (2)", "name (3)" ... before the extension.
fs::path FreeTarget(const fs::path& folder, const fs::path& name) {
  fs::path target = folder / name;
  std::error_code ec;
  // symlink_status looks at the entry itself, so a link whose target is gone still counts as a
  // taken name.
  for (int n = 2; fs::symlink_status(target, ec).type() != fs::file_type::not_found && n < 10000; ++n) {
    const bool dir = fs::is_directory(folder / name, ec);
    const std::string stem = dir ? name.string() : name.stem().string();
    const std::string ext = dir ? std::string() : name.extension().string();
    // Each try starts from the original name, giving "a (2).txt" and then "a (3).txt", not "a (2)
    // (3).txt". Where a directory holds the name, the dot isn't treated as an extension: "v1.2"
    // becomes "v1.2 (2)".
    target = folder / (stem + " (" + std::to_string(n) + ")" + ext);
  }
  return target;
}

// A path that can't be examined counts as being on another volume, which makes ChooseEffect prefer
// a copy over a move.
bool SameVolume(const QString& a, const QString& b) {
  struct stat sa {}, sb {};
  return ::stat(shellns::EncodeFileName(a).constData(), &sa) == 0 &&
         ::stat(shellns::EncodeFileName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

}  // namespace

void TRzFormatEtcList::Add(std::initializer_list<uint32_t> formats) {
  for (uint32_t format : formats) mList.push_back({format, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
}

HRESULT TRzFormatEtcList::FormatSupported(const TFormatEtc& aFmt) const {
  if (aFmt.dwAspect != DVASPECT_CONTENT) return DV_E_FORMATETC;
  // Tells two refusals apart: a format that isn't listed gives DV_E_FORMATETC, and one listed only
  // with other media gives DV_E_TYMED. The medium is a bit set, so one common bit is enough.
  bool hadFormat = false;
  for (const TFormatEtc& f : mList) {
    if (f.cfFormat != aFmt.cfFormat) continue;
    if (f.tymed & aFmt.tymed) return S_OK;
    hadFormat = true;
  }
  return hadFormat ? DV_E_TYMED : DV_E_FORMATETC;
}

HRESULT TRzFormatEtcList_IEnumFormatEtc::QueryInterface(TInterfaceId iid, std::unique_ptr<IUnknown_NRC>& obj) {
  if (iid != TInterfaceId::Unknown && iid != TInterfaceId::EnumFormatEtc) return E_NOINTERFACE;
  // The result is a new enumerator at the same position over the same list; from then on the two
  // advance independently.
  obj = std::make_unique<TRzFormatEtcList_IEnumFormatEtc>(FOwner, mCurrent);
  return S_OK;
}

// The caller provides room for celt entries. With two formats in the list, a first request for
// three copies two, reports two and returns S_FALSE.
HRESULT TRzFormatEtcList_IEnumFormatEtc::Next(uint32_t celt, TFormatEtc* elt, uint32_t* pceltFetched) {
  const auto& list = FOwner->List();
  uint32_t copied = 0;
  while (copied < celt && mCurrent < list.size()) elt[copied++] = list[mCurrent++];
  if (pceltFetched) *pceltFetched = copied;
  return copied == celt ? S_OK : S_FALSE;
}

HRESULT TRzFormatEtcList_IEnumFormatEtc::Skip(uint32_t celt) {
  const size_t count = FOwner->List().size();
  // Compares what is left with the request, so the position stops at the end: at 1 of 2 formats,
  // skipping 2 leaves it at 2 and returns S_FALSE.
  if (count - mCurrent < celt) {
    mCurrent = count;
    return S_FALSE;
  }
  mCurrent += celt;
  return S_OK;
}

HRESULT TRzFormatEtcList_IEnumFormatEtc::Reset() {
  mCurrent = 0;
  return S_OK;
}

HRESULT TRzFormatEtcList_IEnumFormatEtc::Clone(std::unique_ptr<IEnumFormatEtc_NRC>& enumFormatEtc) {
  enumFormatEtc = std::make_unique<TRzFormatEtcList_IEnumFormatEtc>(FOwner, mCurrent);
  return S_OK;
}

TDropSource_shlvtv::TDropSource_shlvtv(TMouseButton aDragButton)
    : mDragButton(aDragButton == TMouseButton::mbLeft    ? MK_LBUTTON
                  : aDragButton == TMouseButton::mbRight ? MK_RBUTTON
                                                         : MK_MBUTTON) {}

HRESULT TDropSource_shlvtv::QueryContinueDrag(bool fEscapePressed, uint32_t grfKeyState) const {
  const uint32_t buttons = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON;
  // Cancelling is tested before dropping. In a left-button drag, left plus right cancels, and so
  // does right alone; no button at all means a drop.
  if (fEscapePressed || (grfKeyState & buttons & ~mDragButton)) return DRAGDROP_S_CANCEL;
  return (grfKeyState & mDragButton) ? S_OK : DRAGDROP_S_DROP;
}

// The block holds the item count, one offset for the parent and one for each item, then the lists
// themselves. For two items the header takes 4 * 2 + 8 = 16 bytes, so the parent starts at 16; a
// two-byte parent puts the first item at 18.
HRESULT BuildShellIdListArray(const PItemIDList& parent, const std::vector<PItemIDList>& items, QByteArray& block) {
  const QByteArray parentBytes = parent.IsNone() ? PItemIDList::Empty().Bytes().toByteArray() : parent.Bytes().toByteArray();
  qsizetype size = 4 * qsizetype(items.size()) + 8 + parentBytes.size();
  // A missing item is written as the empty list, just its two-byte terminator. This sum and the
  // copy loop below must agree on that, or the copies would run past the block.
  for (const PItemIDList& item : items) size += item.IsNone() ? 2 : item.Size();
  block = QByteArray(size, '\0');
  PutU32(block, 0, uint32_t(items.size()));
  qsizetype at = 4 * qsizetype(items.size()) + 8;
  PutU32(block, 4, uint32_t(at));
  std::memcpy(block.data() + at, parentBytes.constData(), parentBytes.size());
  at += parentBytes.size();
  for (size_t i = 0; i < items.size(); ++i) {
    PutU32(block, 8 + 4 * qsizetype(i), uint32_t(at));
    const QByteArrayView bytes = items[i].IsNone() ? PItemIDList::Empty().Bytes() : items[i].Bytes();
    std::memcpy(block.data() + at, bytes.data(), bytes.size());
    at += bytes.size();
  }
  return S_OK;
}

bool ReadShellIdListArray(QByteArrayView block, PItemIDList& parent, std::vector<PItemIDList>& items) {
  if (block.size() < 8) return false;
  const uint32_t count = GetU32(block, 0);
  // The offset table has to fit before it is read: a 20-byte block can hold at most (20 - 8) / 4 =
  // 3 items. Dividing the size avoids the overflow that multiplying a huge count could cause.
  if (count > uint32_t((block.size() - 8) / 4)) return false;
  std::vector<PItemIDList> read;
  // Runs count + 1 times, because the first offset belongs to the parent.
  for (uint32_t i = 0; i <= count; ++i) {
    const std::optional<PItemIDList> list = ListAt(block, GetU32(block, 4 + 4 * qsizetype(i)));
    if (!list) return false;
    if (i == 0) parent = *list;
    else read.push_back(*list);
  }
  // Handed over only when every list has been read, so a bad block leaves the caller's items as
  // they were.
  items = std::move(read);
  return true;
}

HRESULT BuildHDrop(const QStringList& names, QByteArray& block) {
  QByteArray text;
  for (const QString& name : names) text += shellns::EncodeFileName(name) + '\0';
  text += '\0';
  // Names end with a zero and one more zero closes the list, so "a" and "bc" take 6 bytes after
  // the 20-byte header. The block still gets 2 * 260 + 21 = 541 zero-filled bytes; the first
  // argument of max wins when names are longer than that allows.
  block = QByteArray(std::max<qsizetype>(20 + text.size(), qsizetype(names.size()) * 260 + 21), '\0');
  PutU32(block, 0, 20);
  std::memcpy(block.data() + 20, text.constData(), text.size());
  return S_OK;
}

QStringList ReadHDrop(QByteArrayView block) {
  QStringList names;
  if (block.size() < 20) return names;
  // Starts where the header says, not at a fixed 20. An empty name or the block's end stops the
  // reading, and a last name without its zero is dropped while the earlier ones are kept.
  qsizetype at = GetU32(block, 0);
  while (at >= 0 && at < block.size()) {
    const qsizetype end = block.indexOf('\0', at);
    if (end < 0 || end == at) break;
    names << shellns::DecodeFileName(block.sliced(at, end - at));
    at = end + 1;
  }
  return names;
}

TShellDataObject::TShellDataObject(QByteArray idList, QByteArray hDrop)
    : mhCFHDrop(std::move(hDrop)), mhCFIdList(std::move(idList)) {
  // An empty block isn't listed, so an enumeration offers only formats that have data behind them.
  if (!mhCFIdList.isEmpty()) mFormats->Add({CF_SHELLIDLIST});
  if (!mhCFHDrop.isEmpty()) mFormats->Add({CF_HDROP});
}

void TShellDataObject::Generate(const PItemIDList& parent, const std::vector<PItemIDList>& items,
                                const QStringList& names) {
  // Without items the object keeps the formats it had, which for a new object means none.
  if (items.empty()) return;
  BuildShellIdListArray(parent, items, mhCFIdList);
  BuildHDrop(names, mhCFHDrop);
  // Cleared first so that a second call doesn't list the formats twice.
  mFormats->Clear();
  mFormats->Add({CF_SHELLIDLIST, CF_HDROP});
}

HRESULT TShellDataObject::QueryInterface(TInterfaceId iid, std::unique_ptr<IUnknown_NRC>& obj) {
  if (iid != TInterfaceId::Unknown && iid != TInterfaceId::DataObject) return E_NOINTERFACE;
  // The copy has its own blocks and can outlive this object, which is what HoldDataObject relies
  // on.
  auto copy = std::make_unique<TShellDataObject>(mhCFIdList, mhCFHDrop);
  obj = std::move(copy);
  return S_OK;
}

HRESULT TShellDataObject::GetData(const TFormatEtc& formatetcIn, TStgMedium& medium) {
  const HRESULT hr = QueryGetData(formatetcIn);
  if (FAILED(hr)) return hr;
  medium.tymed = TYMED_HGLOBAL;
  if (formatetcIn.cfFormat == CF_SHELLIDLIST) medium.data = mhCFIdList;
  else if (formatetcIn.cfFormat == CF_HDROP) medium.data = mhCFHDrop;
  else return DV_E_FORMATETC;
  return S_OK;
}

HRESULT TShellDataObject::EnumFormatEtc(uint32_t direction, std::unique_ptr<IEnumFormatEtc_NRC>& enumFormatEtc) {
  if (direction != DATADIR_GET) return E_NOTIMPL;
  enumFormatEtc = std::make_unique<TRzFormatEtcList_IEnumFormatEtc>(mFormats, 0);
  return S_OK;
}

TDataObject_shtv::TDataObject_shtv(TRzCustomShellTree* shtv, TTreeNode* aNode) {
  TRzShellTreeData* data = shtv->GetDataFromNode(aNode);
  // An item without a parent has no folder its relative id list could refer to, so the object
  // stays without data.
  if (!data || !data->Parent()) return;
  Generate(data->Parent()->AbsoluteIdList(), {data->RelativeIdList()}, {data->PathName()});
}

TDataObject_shlv::TDataObject_shlv(TRzCustomShellList* shlv) {
  std::vector<PItemIDList> items;
  QStringList names;
  for (int i = 0; i < shlv->Count(); ++i) {
    TRzShellListData* data = shlv->GetDataFromItem(shlv->Item(i));
    if (!data || !shlv->Item(i)->isSelected()) continue;
    // Ids and names are added together, so both blocks describe the same items in the same order.
    // The ids are relative to the folder passed to Generate below.
    items.push_back(data->RelativeIdList());
    QString name;
    GetPidlDisplayName(shlv->ShellFolder(), data->RelativeIdList(), 2, name);
    names << name;
  }
  Generate(shlv->Folder().IdList(), items, names);
}

uint32_t GetDataObjectEffects(IDataObject_NRC* dataObject) {
  uint32_t effects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
  const TFormatEtc format{CF_SHELLIDLIST, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  TStgMedium medium;
  if (!dataObject || FAILED(dataObject->QueryGetData(format)) || FAILED(dataObject->GetData(format, medium)))
    return effects;
  PItemIDList parent;
  std::vector<PItemIDList> items;
  // A block that does not hold together counts as absent.
  if (!ReadShellIdListArray(medium.data, parent, items) || items.empty()) return effects;
  std::unique_ptr<IShellFolder_NRC> folder;
  // A parent that names no folder here is foreign data as well: it restricts nothing.
  if (FAILED(BindToShellFolder(parent, folder)) || !folder) return effects;
  // Passed in as the mask of attributes to ask for. The shell's can-copy, can-move and can-link
  // bits have the same values as the drop effects, so the answer can be masked with effects
  // directly.
  uint32_t attributes = effects;
  // Here a failure allows nothing, unlike the early returns above, which leave all three effects
  // open: the folder is known but didn't vouch for its items.
  if (FAILED(folder->GetAttributesOf(uint32_t(items.size()), items.data(), attributes))) attributes = 0;
  return effects & attributes;
}

std::unique_ptr<QMimeData> DataObjectToMime(IDataObject_NRC* dataObject) {
  auto mime = std::make_unique<QMimeData>();
  TStgMedium medium;
  if (SUCCEEDED(dataObject->GetData({CF_SHELLIDLIST, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, medium)))
    mime->setData(QString::fromLatin1(kShellIdListMime), medium.data);
  if (SUCCEEDED(dataObject->GetData({CF_HDROP, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, medium))) {
    QList<QUrl> urls;
    for (const QString& name : ReadHDrop(medium.data))
      urls << QUrl::fromEncoded("file://" + shellns::EncodeFileName(name).toPercentEncoding("/"));
    mime->setUrls(urls);
  }
  return mime;
}

std::unique_ptr<TShellDataObject> MimeToDataObject(const QMimeData* mime) {
  QStringList names;
  // Undoes the encoding of DataObjectToMime on the still encoded path, so the original bytes come
  // back. URLs that aren't local files are skipped.
  for (const QUrl& url : mime->urls())
    if (url.isLocalFile())
      names << shellns::DecodeFileName(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
  QByteArray hDrop;
  // With no local names the block stays empty, and the new object then doesn't list CF_HDROP.
  if (!names.isEmpty()) BuildHDrop(names, hDrop);
  return std::make_unique<TShellDataObject>(mime->data(QString::fromLatin1(kShellIdListMime)), hDrop);
}

uint32_t KeyStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  uint32_t state = 0;
  if (buttons & Qt::LeftButton) state |= MK_LBUTTON;
  if (buttons & Qt::RightButton) state |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) state |= MK_MBUTTON;
  if (modifiers & Qt::ShiftModifier) state |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) state |= MK_CONTROL;
  if (modifiers & Qt::AltModifier) state |= MK_ALT;
  return state;
}

uint32_t EffectsOf(Qt::DropActions actions) {
  return (actions & Qt::CopyAction ? DROPEFFECT_COPY : 0) | (actions & Qt::MoveAction ? DROPEFFECT_MOVE : 0) |
         (actions & Qt::LinkAction ? DROPEFFECT_LINK : 0);
}

Qt::DropActions ActionsOf(uint32_t effects) {
  Qt::DropActions actions;
  if (effects & DROPEFFECT_COPY) actions |= Qt::CopyAction;
  if (effects & DROPEFFECT_MOVE) actions |= Qt::MoveAction;
  if (effects & DROPEFFECT_LINK) actions |= Qt::LinkAction;
  return actions;
}

Qt::DropAction ActionOf(uint32_t effect) {
  // Picks one action from a set, with move before copy before link: copy and move together give
  // MoveAction, and an empty set gives IgnoreAction.
  return effect & DROPEFFECT_MOVE ? Qt::MoveAction
         : effect & DROPEFFECT_COPY ? Qt::CopyAction
         : effect & DROPEFFECT_LINK ? Qt::LinkAction
                                    : Qt::IgnoreAction;
}

// Gives the caller an object of its own, obtained through QueryInterface, or null when there is no
// object or it refuses the interface.
std::unique_ptr<IDataObject_NRC> HoldDataObject(IDataObject_NRC* object) {
  std::unique_ptr<IUnknown_NRC> held;
  if (!object || FAILED(object->QueryInterface(TInterfaceId::DataObject, held))) return nullptr;
  return InterfaceCast<IDataObject_NRC>(std::move(held));
}

namespace {

uint32_t EventKeyState(const QDropEvent& event) { return KeyStateOf(event.buttons(), event.modifiers()); }

QPoint ScreenPointOf(const QDropEvent& event, const QWidget& viewport) {
  return viewport.mapToGlobal(event.position().toPoint());
}

}  // namespace

void DragEnterView(QDragEnterEvent* event, const QWidget& viewport, std::unique_ptr<IDataObject_NRC>& incoming,
                   const TDropTargetDataCall& dragEnter) {
  // Kept in the caller's variable because the callback gets only a raw pointer, which has to stay
  // valid until the leave or the drop.
  incoming = MimeToDataObject(event->mimeData());
  uint32_t effect = EffectsOf(event->possibleActions());
  dragEnter(incoming.get(), EventKeyState(*event), ScreenPointOf(*event, viewport), effect);
  // Taken always, so that the moves over the view keep coming.
  event->setDropAction(ActionOf(effect & kAllEffects));
  event->accept();
}

void DragMoveOverView(QDragMoveEvent* event, const QWidget& viewport,
                      const std::function<void(uint32_t keyState, QPoint pt, uint32_t& effect)>& dragOver) {
  uint32_t effect = EffectsOf(event->possibleActions());
  dragOver(EventKeyState(*event), ScreenPointOf(*event, viewport), effect);
  // Unlike on entering, a move without an effect is refused, so the source sees that this spot
  // takes no drop.
  if (effect & kAllEffects) {
    event->setDropAction(ActionOf(effect & kAllEffects));
    event->accept();
  } else {
    event->ignore();
  }
}

void DragLeaveView(QDragLeaveEvent* event, std::unique_ptr<IDataObject_NRC>& incoming,
                   const std::function<void()>& dragLeave) {
  // Called before the object is released, so the handler can still use what it got on entering.
  dragLeave();
  incoming.reset();
  event->accept();
}

void DropOnView(QDropEvent* event, const QWidget& viewport, std::unique_ptr<IDataObject_NRC>& incoming,
                const TDropTargetDataCall& drop) {
  // The drop may free the view, and its data with it: the data is the drop's own from here on.
  std::unique_ptr<IDataObject_NRC> data = incoming ? std::move(incoming) : MimeToDataObject(event->mimeData());
  uint32_t effect = EffectsOf(event->possibleActions());
  // Worked out before the drop runs, because the viewport may be gone afterwards.
  const QPoint pt = ScreenPointOf(*event, viewport);
  drop(data.get(), EventKeyState(*event), pt, effect);
  event->setDropAction(ActionOf(effect & kAllEffects));
  event->accept();
}

TDragRest::TDragRest(std::function<void(uint32_t, QPoint)> over) {
  FTimer.SetEnabled(false);
  FTimer.SetInterval(kInterval);
  // Repeats the drag-over call with the last stored keys and point while the mouse rests. The
  // lambda holds this, so the object must stay at its address while the timer runs.
  FTimer.OnTimer = [this, over = std::move(over)] { over(FKeyState, FPoint); };
}

void TDragRest::Enter(uint32_t keyState, QPoint pt) {
  // Stores the position before the timer starts, so the first tick doesn't use values from an
  // earlier drag.
  Move(keyState, pt);
  FTimer.SetEnabled(true);
}

void TDragRest::Move(uint32_t keyState, QPoint pt) {
  FKeyState = keyState;
  FPoint = pt;
}

void TDragRest::Leave() { FTimer.SetEnabled(false); }

// An empty hook brings back Qt's own drag loop, since RunDragLoop tests the hook before using it.
void SetDragLoopHook(TDragLoopHook hook) { DragLoopHook() = std::move(hook); }

namespace {

// Asks the drag's source at every button press while the drag runs whether it goes on: another button
// pressed cancels the drag, as the platform's drag loop does. Qt's own loop asks no source and ends a
// drag at any release.
class TSourceWatch : public QObject {
 public:
  TSourceWatch(const TDropSource_shlvtv* source, bool realDrag) : FSource(source), FRealDrag(realDrag) {
    // Without a source no filter is installed, which is why eventFilter can use FSource unchecked.
    if (!source) return;
    qApp->installEventFilter(this);
    // Installed again once the drag's own loop runs, so that it sees the presses before the drag does.
    QMetaObject::invokeMethod(this, [this] { qApp->installEventFilter(this); }, Qt::QueuedConnection);
  }
  bool Cancelled = false;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (Cancelled || (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick))
      return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // The buttons of a press event include the one just pressed, so a right press during a left
    // drag arrives as left plus right and cancels.
    if (FSource->QueryContinueDrag(false, KeyStateOf(mouse->buttons(), mouse->modifiers())) != DRAGDROP_S_CANCEL)
      return false;
    Cancelled = true;
    // Under a hook no Qt drag is running, so only the flag carries the cancel to RunDragLoop.
    if (FRealDrag) QDrag::cancel();
    return true;
  }

 private:
  const TDropSource_shlvtv* FSource;
  bool FRealDrag;
};

}  // namespace

Qt::DropAction RunDragLoop(QDrag* drag, Qt::DropActions supported, Qt::DropAction preferred,
                           const TDropSource_shlvtv* source) {
  Qt::DropAction result;
  {
    // The inner scope ends the watch, and with it the event filter, before the function returns.
    TSourceWatch watch(source, !DragLoopHook());
    // The drag is its source's child: a drop that frees the source frees the drag too.
    const QPointer<QDrag> alive(drag);
    if (DragLoopHook()) {
      result = DragLoopHook()(drag, supported, preferred);
      // Qt disposes of the drag itself after exec; under the hook this has to be done here, unless
      // the drag went with its source.
      if (alive) drag->deleteLater();
    } else {
      // Qt's drag loop ends the drag on release and cancels it on Esc itself.
      result = drag->exec(supported, preferred);
    }
    // The loop or hook may still report an action after a cancel; the watch has the last word.
    if (watch.Cancelled) result = Qt::IgnoreAction;
  }
  return result;
}

bool AutoScrollAtEdges(QAbstractScrollArea* view, QPoint clientPt, uint32_t& lastTick) {
  constexpr uint32_t kInterval = 100;
  constexpr int kMarginX = 26, kMarginY = 20;
  const uint32_t now = GetTickCount();
  // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x50 is 96
  // ms, still too early.
  if (now - lastTick < kInterval) return false;
  bool moved = false;
  auto scroll = [&](QScrollBar* bar, QAbstractSlider::SliderAction action) {
    const int before = bar->value();
    bar->triggerAction(action);
    // A bar already at its end doesn't move, so the result is true only when the content really
    // shifted.
    moved |= bar->value() != before;
  };
  const QSize size = view->viewport()->size();
  // In a 300-pixel-wide viewport, x below 26 scrolls left and x above 274 scrolls right. The two
  // axes are tested separately, so a corner scrolls both ways at once.
  if (clientPt.x() < kMarginX) scroll(view->horizontalScrollBar(), QAbstractSlider::SliderSingleStepSub);
  else if (clientPt.x() > size.width() - kMarginX) scroll(view->horizontalScrollBar(), QAbstractSlider::SliderSingleStepAdd);
  if (clientPt.y() < kMarginY) scroll(view->verticalScrollBar(), QAbstractSlider::SliderSingleStepSub);
  else if (clientPt.y() > size.height() - kMarginY) scroll(view->verticalScrollBar(), QAbstractSlider::SliderSingleStepAdd);
  // Updated even if nothing moved, so the bars are tried at most once per interval.
  lastTick = now;
  return moved;
}

void SetDropMenuHook(TDropMenuHook hook) { DropMenuHook() = std::move(hook); }

HRESULT TFolderDropTarget::QueryInterface(TInterfaceId iid, std::unique_ptr<IUnknown_NRC>& obj) {
  if (iid != TInterfaceId::Unknown && iid != TInterfaceId::DropTarget) return E_NOINTERFACE;
  // The new target knows the folder but no names; it needs its own DragEnter or Drop to read them.
  obj = std::make_unique<TFolderDropTarget>(FFolder);
  return S_OK;
}

uint32_t TFolderDropTarget::ChooseEffect(const QString& folder, const QStringList& names, uint32_t keyState,
                                         uint32_t allowed) {
  if (names.isEmpty()) return DROPEFFECT_NONE;
  uint32_t wanted;
  // Both keys together have to be tested before either one alone. Without keys the first name
  // decides for the whole set: move within a volume, copy across volumes.
  if ((keyState & MK_CONTROL) && (keyState & MK_SHIFT)) wanted = DROPEFFECT_LINK;
  else if (keyState & MK_CONTROL) wanted = DROPEFFECT_COPY;
  else if (keyState & MK_SHIFT) wanted = DROPEFFECT_MOVE;
  else wanted = SameVolume(names.first(), folder) ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
  if (allowed & wanted) return wanted;
  // When the wanted effect isn't allowed, the first allowed one in this order is taken: Shift asks
  // for a move, but with only copy and link allowed the result is a copy.
  for (uint32_t e : {DROPEFFECT_COPY, DROPEFFECT_MOVE, DROPEFFECT_LINK})
    if (allowed & e) return e;
  return DROPEFFECT_NONE;
}

HRESULT TFolderDropTarget::DragEnter(IDataObject_NRC* dataObj, uint32_t keyState, QPoint pt, uint32_t& effect) {
  // Old names go first, so a data object without a name list leaves none and ChooseEffect answers
  // with no effect.
  FNames.clear();
  TStgMedium medium;
  if (dataObj && SUCCEEDED(dataObj->GetData({CF_HDROP, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}, medium)))
    FNames = ReadHDrop(medium.data);
  return DragOver(keyState, pt, effect);
}

HRESULT TFolderDropTarget::DragOver(uint32_t keyState, QPoint, uint32_t& effect) {
  // The allowed set is overwritten by the single choice, so the caller has to pass the full set
  // again on each call.
  effect = ChooseEffect(FFolder, FNames, keyState, effect);
  return S_OK;
}

HRESULT TFolderDropTarget::DragLeave() {
  FNames.clear();
  return S_OK;
}

HRESULT TFolderDropTarget::Drop(IDataObject_NRC* dataObj, uint32_t keyState, QPoint pt, uint32_t& effect) {
  // Saved because DragEnter narrows effect to one choice, while the menu needs the full set.
  // DragEnter also reads the names again, so Drop doesn't depend on an earlier enter.
  uint32_t allowed = effect;
  DragEnter(dataObj, keyState & ~MK_RBUTTON, pt, effect);
  // lifetime: the drop target is the caller's and outlives the menu; the controls dropping guard themselves
  if (keyState & MK_RBUTTON) effect = AskDropEffect(allowed, pt);
  // A cancelled menu, or data without names in a drop that shows no menu, ends here as a success
  // with nothing transferred.
  if (effect == DROPEFFECT_NONE) return S_OK;
  if (!TransferFiles(FNames, FFolder, effect)) return E_FAIL;
  return S_OK;
}

bool TransferFiles(const QStringList& names, const QString& folder, uint32_t effect) {
  const fs::path target = NativePath(folder);
  bool ok = true;
  for (const QString& name : names) {
    std::error_code ec;
    const fs::path source = NativePath(name);
    const fs::path parent = source.parent_path();
    // Moving an item onto its own folder changes nothing; nothing goes into itself or below itself.
    if (effect == DROPEFFECT_MOVE && fs::equivalent(parent, target, ec)) continue;
    const QByteArray src = shellns::EncodeFileName(name), dst = shellns::EncodeFileName(folder);
    if (shellns::PathIsBelow(dst, src)) {
      ok = false;
      continue;
    }
    // A taken name gets a number, so copying "a.txt" into its own folder creates "a (2).txt".
    const fs::path to = FreeTarget(target, source.filename());
    // The equivalence test above may have left an error behind, which mustn't count against the
    // transfer.
    ec.clear();
    if (effect == DROPEFFECT_LINK) {
      fs::create_symlink(source, to, ec);
    } else if (effect == DROPEFFECT_MOVE) {
      fs::rename(source, to, ec);
      if (ec) {  // another volume: copy, then remove the original
        ec.clear();
        fs::copy(source, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
        // The original is removed only after a copy without errors. Links inside a tree are copied
        // as links, so the files they point to aren't pulled in.
        if (!ec) fs::remove_all(source, ec);
      }
    } else {
      fs::copy(source, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    }
    // One failed item makes the whole result false, but the remaining names are still processed.
    if (ec) ok = false;
  }
  return ok;
}

}  // namespace tavrino::rz
