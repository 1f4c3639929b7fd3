#pragma once
#include <QByteArray>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "richtext/base/rvtypes.h"
#include "richtext/viewer/rvscroll.h"

class QBuffer;
class QMimeData;
class QWidget;

namespace tavrino::rv {

class TCustomDaruZade;
class TGraphic;
struct TRVShiftState;

// The standard clipboard format numbers the drag formats are named by; the component's own formats are the
// registered ones (RVClipboardFormatRVF, RVClipboardFormatRTF ...). Each travels as a MIME type: 8-bit text
// as RVAnsiTextMimeType, Unicode text as "text/plain", bitmaps as images ("image/bmp" for the
// device-independent form), files as the local files of "text/uri-list". Metafiles have no MIME type here.
inline constexpr uint16_t CF_TEXT = 1, CF_BITMAP = 2, CF_METAFILEPICT = 3, CF_DIB = 8, CF_UNICODETEXT = 13,
                          CF_ENHMETAFILE = 14, CF_HDROP = 15;

// The clipboard formats that dragged data offers, in its order of MIME types, each once.
std::vector<uint16_t> RVDropFormatsOf(const QMimeData& data);

// A rich-text control's drop target. Registered for the owner's window, it turns Qt's drag events into the
// owner's Ole* hooks: it decides whether a drag is acceptable and with which effect, and lets the owner read
// the dragged data in every format it knows (the readers, usable without a target).
class TRVDropTarget : public QObject {
 public:
  explicit TRVDropTarget(TRVScroller* owner);
  // Unregisters and lets the owner forget this target.
  ~TRVDropTarget() override;
  TRVScroller* Owner() const { return FOwner; }

  // The drag as the window sees it: the point in client coordinates, the keys and buttons held, the actions
  // the source allows. Each answers the effect for the source.
  Qt::DropAction DragEnter(const QMimeData* dataObj, const TRVShiftState& keyState, QPoint pt,
                           Qt::DropActions allowed);
  Qt::DropAction DragOver(const TRVShiftState& keyState, QPoint pt, Qt::DropActions allowed);
  void DragLeave();
  Qt::DropAction Drop(const QMimeData* dataObj, const TRVShiftState& keyState, QPoint pt, Qt::DropActions allowed);
  // The owner took the drag when it entered.
  bool Accepted() const { return FAccepted; }

  // Takes the drag events of the owner's window; False without an owner.
  bool RegisterDragDropWindow();
  void UnRegisterDragDropWindow();
  bool Registered() const { return FRegistered; }

  // ---- Readers. Nothing raises; a format the data does not offer reads as nothing.
  static bool HasFormat(const QMimeData* dataObj, uint16_t format);
  // The data of the format as it travels.
  static std::optional<QByteArray> GetMedium(const QMimeData* dataObj, uint16_t format);
  // An open stream at 0: for RVF the document behind the 4-byte length (empty for a block under 4 bytes; no
  // stream when the length is negative or runs past the block), for other formats the whole block.
  static std::unique_ptr<QBuffer> GetAsStream(const QMimeData* dataObj, uint16_t format);
  // The bytes up to the first zero byte.
  static bool GetAsTextA(const QMimeData* dataObj, uint16_t format, TRVAnsiString& s);
  // Unicode text up to its first zero character: Qt's text for CF_UNICODETEXT, UTF-16 for other formats.
  static bool GetAsTextW(const QMimeData* dataObj, uint16_t format, QString& s);
  // A bitmap picture, the device-independent form first when asked; null without a picture.
  static std::unique_ptr<TGraphic> GetAsBitmap(const QMimeData* dataObj, bool tryDIBFirst);
  // Metafiles cannot be decoded here: always null.
  static std::unique_ptr<TGraphic> GetAsMetafile(const QMimeData* dataObj);
  // The local files of the drag in order; none when it carries no local file.
  static std::optional<QStringList> GetAsFiles(const QMimeData* dataObj);

 protected:
  // Runs after every drag event.
  virtual void AfterDragEvent() {}
  // Whether a drop may happen at the point at all.
  virtual bool DropPositionOk(QPoint /*pt*/) { return true; }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A move when Ctrl is up, the source allows it and the drag started in the owner; else a copy when
  // allowed; else a link.
  Qt::DropAction GetDropEffect(const TRVShiftState& keyState, Qt::DropActions allowed) const;
  QPointer<TRVScroller> FOwner;
  QPointer<QWidget> FWindow;
  bool FAccepted = false;
  bool FRegistered = false;
};

// The source of a drag out of a viewer: renders the owner's selection in the formats it offers, each only
// when a drop asks for it. StoreData keeps the selection as it was in every format it offers, so that a drop
// into the same control can change the document first: whichever format the drop (or the program's drop
// event) reads, and however often, it gets that format of the dragged selection.
class TRVDropSource : public QObject {
 public:
  explicit TRVDropSource(TCustomDaruZade* owner);
  ~TRVDropSource() override;
  TCustomDaruZade* Owner() const;

  // RVF, RTF, 8-bit text, Unicode text, and a selected bitmap picture; while a rendering is stored, what it
  // holds.
  std::vector<uint16_t> EnumFormatEtc() const;
  virtual bool CanProvideFormat(uint16_t format) const;
  // The stored rendering of the format while one is held; else the format rendered now. None for a format
  // the selection cannot give.
  std::optional<QByteArray> GetData(uint16_t format);
  bool QueryGetData(uint16_t format) const;
  // False, keeping nothing, when the selection cannot give the format.
  bool StoreData(uint16_t format);
  bool HasStoredData() const { return !FStored.empty(); }
  // The data a drag carries (the caller owns it); it renders through this source while the source lives.
  QMimeData* CreateMimeData();

 protected:
  // The format rendered from the owner's selection: RVF behind its 4-byte length, RTF, 8-bit text in the
  // system code page, UTF-16 text, a bitmap as PNG.
  virtual std::optional<QByteArray> CreateDataStream(uint16_t format);

 private:
  QPointer<TCustomDaruZade> FOwner;
  // The formats as they were offered when stored, in that order.
  std::vector<std::pair<uint16_t, QByteArray>> FStored;
  const QByteArray* Stored(uint16_t format) const;
};

// The MIME type a format travels as from a drag source; empty for none.
QString RVDragMimeType(uint16_t format);

}  // namespace tavrino::rv
