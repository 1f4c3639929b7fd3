/*
 * Connects the control's drag and drop to Qt, translating between clipboard format numbers and
 * MIME types in both directions. TRVDropTarget filters the viewport's drag events, works out an
 * effect with its owner and offers static readers that turn the dropped data into streams, text,
 * pictures or file names. TRVDropSource renders the selection on request, through a QMimeData that
 * asks it for each format. Before a move deletes the selection, StoreData can render every format
 * in advance, and from then on the source answers from that store alone.
 */
#include "richtext/viewer/rvdragdrop.h"

#include <QBuffer>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvgraphichandler.h"
#include "richtext/base/rvstrings.h"
#include "richtext/base/rvtext.h"
#include "richtext/format/rvfwriter.h"
#include "richtext/layout/rvfdata.h"
#include "richtext/viewer/daruzade.h"
#include "richtext/viewer/rvrvdata.h"

namespace tavrino::rv {

namespace {

const QString& AnsiTextMime() {
  static const QString mime = QString::fromLatin1(RVAnsiTextMimeType);
  return mime;
}
const QString kUnicodeTextMime = QStringLiteral("text/plain");
const QString kUtf8TextMime = QStringLiteral("text/plain;charset=utf-8");
const QString kBmpMime = QStringLiteral("image/bmp");
const QString kPngMime = QStringLiteral("image/png");
const QString kQtImageMime = QStringLiteral("application/x-qt-image");
const QString kUriListMime = QStringLiteral("text/uri-list");

bool IsImageMime(const QString& mime) { return mime.startsWith(QLatin1String("image/")) || mime == kQtImageMime; }

// Any charset variant of plain text counts as Unicode text, except the one type set aside for ANSI
// text.
bool IsUnicodeTextMime(const QString& mime) {
  return mime == kUnicodeTextMime || (mime.startsWith(QLatin1String("text/plain;charset=")) && mime != AnsiTextMime());
}

bool HasImage(const QMimeData& data) {
  if (data.hasImage()) return true;
  for (const QString& mime : data.formats())
    if (IsImageMime(mime)) return true;
  return false;
}

QStringList LocalFiles(const QMimeData& data) {
  QStringList files;
  if (!data.hasUrls()) return files;
  for (const QUrl& url : data.urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  return files;
}

QByteArray Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

QImage AnyImage(const QMimeData& data) {
  // Qt's ready-made image is preferred; failing that, each image type is decoded in the order
  // offered until one succeeds.
  if (data.hasImage()) {
    const QImage image = qvariant_cast<QImage>(data.imageData());
    if (!image.isNull()) return image;
  }
  for (const QString& mime : data.formats()) {
    // Only image/ types are decoded from bytes; Qt's own image type was already covered by
    // hasImage above.
    if (!mime.startsWith(QLatin1String("image/"))) continue;
    const QImage image = QImage::fromData(data.data(mime));
    if (!image.isNull()) return image;
  }
  return {};
}

std::unique_ptr<QBuffer> OpenStream(QByteArray bytes) {
  auto stream = std::make_unique<QBuffer>();
  stream->setData(std::move(bytes));
  stream->open(QIODevice::ReadOnly);
  return stream;
}

// The format a drag source's MIME type stands for; 0 for none.
uint16_t FormatOfDragMime(const QString& mime) {
  // The reverse of RVDragMimeType, except that Qt's image type also maps to CF_BITMAP, so a reader
  // asking for an image object is served as well as one asking for PNG.
  if (mime == QLatin1String(RVFMimeType)) return RVClipboardFormatRVF();
  if (mime == ClipboardFormatMimeType(RVClipboardFormatRTF())) return RVClipboardFormatRTF();
  if (mime == AnsiTextMime()) return CF_TEXT;
  if (mime == kUnicodeTextMime) return CF_UNICODETEXT;
  if (mime == kPngMime || mime == kQtImageMime) return CF_BITMAP;
  return 0;
}

// Renders through its source as long as the source lives; afterwards it holds nothing.
class TRVDragMimeData : public QMimeData {
 public:
  explicit TRVDragMimeData(TRVDropSource* source) : FSource(source) {}

  QStringList formats() const override {
    QStringList list;
    // The list is built anew on each call, so it follows the source from live rendering to stored
    // data.
    if (FSource)
      for (uint16_t format : FSource->EnumFormatEtc()) list << RVDragMimeType(format);
    return list;
  }
  bool hasFormat(const QString& mime) const override {
    const uint16_t format = FormatOfDragMime(mime);
    return FSource && format && FSource->QueryGetData(format);
  }

 protected:
  QVariant retrieveData(const QString& mime, QMetaType type) const override {
    const uint16_t format = FormatOfDragMime(mime);
    if (!FSource || !format) return {};
    std::optional<QByteArray> bytes = FSource->GetData(format);
    if (!bytes) return {};
    // The source delivers raw two-byte text. A caller wanting a QString gets it decoded, and any
    // other gets UTF-8, as text/plain is read as bytes.
    if (format == CF_UNICODETEXT) {
      const QString text = RawUnicodeToString(*bytes);
      if (type.id() == QMetaType::QString) return text;
      return text.toUtf8();
    }
    if (format == CF_BITMAP && type.id() == QMetaType::QImage) return QImage::fromData(*bytes, "PNG");
    return *bytes;
  }

 private:
  // Qt may keep the data object longer than the source lives; the pointer then turns null and
  // every method answers with nothing.
  QPointer<TRVDropSource> FSource;
};

}  // namespace

// Gives an empty string for a format that a drag from here does not offer.
QString RVDragMimeType(uint16_t format) {
  switch (format) {
    case CF_TEXT: return AnsiTextMime();
    case CF_UNICODETEXT: return kUnicodeTextMime;
    case CF_BITMAP: return kPngMime;
    default: break;
  }
  if (format == RVClipboardFormatRVF() || format == RVClipboardFormatRTF()) return ClipboardFormatMimeType(format);
  return {};
}

// Lists the formats in the order the source offers them, each once. One MIME type may give two:
// image/bmp adds CF_DIB and then CF_BITMAP, while image/png adds CF_BITMAP alone.
std::vector<uint16_t> RVDropFormatsOf(const QMimeData& data) {
  std::vector<uint16_t> formats;
  auto add = [&](uint16_t format) {
    if (format && std::find(formats.begin(), formats.end(), format) == formats.end()) formats.push_back(format);
  };
  const uint16_t registered[] = {RVClipboardFormatRVF(), RVClipboardFormatRTF(), RVClipboardFormatURL(),
                                 RVClipboardFormatHTML()};
  static const QString windowsMime = QStringLiteral("application/x-qt-windows-mime;value=\"");
  for (const QString& mime : data.formats()) {
    bool known = false;
    for (uint16_t format : registered)
      if (mime == ClipboardFormatMimeType(format)) {
        add(format);
        known = true;
      }
    // Registered formats are matched by their exact type first, so the broader tests below cannot
    // claim them.
    if (known) continue;
    if (mime == AnsiTextMime()) {
      add(CF_TEXT);
    } else if (IsUnicodeTextMime(mime)) {
      add(CF_UNICODETEXT);
    } else if (IsImageMime(mime)) {
      if (mime == kBmpMime) add(CF_DIB);
      add(CF_BITMAP);
    } else if (mime == kUriListMime) {
      // A list of web links only is not a file drop, so at least one local file is needed.
      if (!LocalFiles(data).isEmpty()) add(CF_HDROP);
    } else if (mime.startsWith(windowsMime) && mime.endsWith(QLatin1Char('"'))) {
      // Takes the name between the quotes, the 1 being the closing quote: a value of "Sample"
      // registers the format Sample.
      add(RegisterClipboardFormat(mime.mid(windowsMime.size(), mime.size() - windowsMime.size() - 1)));
    }
  }
  return formats;
}

// ---------------------------------------------------------------------------------------------------------------
// Drop target

TRVDropTarget::TRVDropTarget(TRVScroller* owner) : FOwner(owner) {}

// The event filter comes off first, then the owner is told to let go of its target. The owner may
// already be gone, hence the test.
TRVDropTarget::~TRVDropTarget() {
  UnRegisterDragDropWindow();
  if (FOwner) FOwner->ReleaseOleDropTargetObject();
}

bool TRVDropTarget::RegisterDragDropWindow() {
  if (!FOwner) return false;
  // Registering twice is harmless: the filter is installed only the first time.
  if (FRegistered) return true;
  FWindow = FOwner->viewport();
  FWindow->setAcceptDrops(true);
  FWindow->installEventFilter(this);
  FRegistered = true;
  return true;
}

void TRVDropTarget::UnRegisterDragDropWindow() {
  if (!FRegistered) return;
  FRegistered = false;
  // The viewport may have been destroyed before the target, and then there is nothing to undo on
  // it.
  if (!FWindow) return;
  FWindow->removeEventFilter(this);
  FWindow->setAcceptDrops(false);
  FWindow = nullptr;
}

// Move is chosen only when the drag began in this control, Ctrl is up and the source allows it.
// Text dragged from another program that allows copy and move is therefore copied, and link is
// what remains when copying is not allowed.
Qt::DropAction TRVDropTarget::GetDropEffect(const TRVShiftState& keyState, Qt::DropActions allowed) const {
  const auto* viewer = dynamic_cast<const TCustomDaruZade*>(FOwner.data());
  const bool draggingHere = viewer && viewer->RVData && viewer->RVData->IsDragging();
  if (!(keyState.Keys & Qt::ControlModifier) && (allowed & Qt::MoveAction) && draggingHere) return Qt::MoveAction;
  if (allowed & Qt::CopyAction) return Qt::CopyAction;
  return Qt::LinkAction;
}

Qt::DropAction TRVDropTarget::DragEnter(const QMimeData* dataObj, const TRVShiftState& keyState, QPoint pt,
                                        Qt::DropActions allowed) {
  FAccepted = false;
  Qt::DropAction effect = Qt::IgnoreAction;
  if (FOwner && dataObj) {
    bool acceptable = false;
    for (uint16_t format : RVDropFormatsOf(*dataObj))
      if (FOwner->OleCanAcceptFormat(format)) acceptable = true;
    if (acceptable) effect = GetDropEffect(keyState, allowed);
    // Raised even when no format suits, with the effect still at IgnoreAction. OleDragEnter is
    // asked only if the effect is something else afterwards.
    FOwner->CallOleDragEnterEvent(dataObj, keyState, effect, allowed, pt);
    if (effect != Qt::IgnoreAction) {
      FAccepted = FOwner->OleDragEnter(pt.x(), pt.y());
      if (!FAccepted) effect = Qt::IgnoreAction;
    }
  }
  AfterDragEvent();
  return effect;
}

Qt::DropAction TRVDropTarget::DragOver(const TRVShiftState& keyState, QPoint pt, Qt::DropActions allowed) {
  Qt::DropAction effect = Qt::IgnoreAction;
  // FAccepted carries the verdict of DragEnter, so a refused drag stays refused until it enters
  // again. The owner's OleDragOver runs only for a position that passed the test before it.
  if (FOwner && FAccepted && DropPositionOk(pt) && FOwner->OleDragOver(pt.x(), pt.y())) {
    effect = GetDropEffect(keyState, allowed);
    FOwner->CallOleDragOverEvent(keyState, pt, effect, allowed);
  }
  AfterDragEvent();
  return effect;
}

void TRVDropTarget::DragLeave() {
  if (FOwner) FOwner->OleDragLeave();
  AfterDragEvent();
}

Qt::DropAction TRVDropTarget::Drop(const QMimeData* dataObj, const TRVShiftState& keyState, QPoint pt,
                                   Qt::DropActions allowed) {
  Qt::DropAction effect = Qt::IgnoreAction;
  if (FOwner) {
    // Worked out before the drop, because the answer depends on the viewer still being in its
    // dragging state.
    const bool move = GetDropEffect(keyState, allowed) == Qt::MoveAction;
    // The drop's handlers may free the control, and this target with it.
    const QPointer<TRVDropTarget> self(this);
    effect = FOwner->OleDrop(dataObj, move, keyState, pt, allowed);
    // Once the target is gone no member may be touched, so the effect is adjusted from locals
    // alone and AfterDragEvent is skipped.
    if (!self) return effect == Qt::CopyAction && !(allowed & Qt::CopyAction) ? Qt::LinkAction : effect;
    // A copy the source does not allow tells it to keep its data.
    if (effect == Qt::CopyAction && !(allowed & Qt::CopyAction)) effect = Qt::LinkAction;
  }
  AfterDragEvent();
  return effect;
}

// Turns Qt's drag events on the viewport into the four drag methods. Returning true keeps the
// viewport from handling them as well; other events pass through.
bool TRVDropTarget::eventFilter(QObject* watched, QEvent* event) {
  if (watched != FWindow.data()) return false;
  // Qt replaces an action the source does not allow by its own proposal (a move may then delete the dragged
  // data): such an effect goes back as no drop.
  auto answer = [](QDropEvent* e, Qt::DropAction effect) {
    // The effect must be among the actions the source offers: a move answered to a source that
    // allows only copying is sent back as ignored.
    if (effect != Qt::IgnoreAction && (e->possibleActions() & effect)) {
      e->setDropAction(effect);
      e->accept();
    } else {
      e->setDropAction(Qt::IgnoreAction);
      e->ignore();
    }
  };
  switch (event->type()) {
    case QEvent::DragEnter: {
      auto* e = static_cast<QDragEnterEvent*>(event);
      const Qt::DropAction effect =
          DragEnter(e->mimeData(), {e->modifiers(), e->buttons()}, e->position().toPoint(), e->possibleActions());
      answer(e, effect);
      // Taken whatever the effect, so that moves and the leave keep coming as long as the drag is over us.
      e->accept();
      return true;
    }
    case QEvent::DragMove: {
      auto* e = static_cast<QDragMoveEvent*>(event);
      answer(e, DragOver({e->modifiers(), e->buttons()}, e->position().toPoint(), e->possibleActions()));
      return true;
    }
    case QEvent::DragLeave:
      DragLeave();
      event->accept();
      return true;
    case QEvent::Drop: {
      auto* e = static_cast<QDropEvent*>(event);
      answer(e, Drop(e->mimeData(), {e->modifiers(), e->buttons()}, e->position().toPoint(), e->possibleActions()));
      return true;
    }
    default:
      return false;
  }
}

// ---- Readers

bool TRVDropTarget::HasFormat(const QMimeData* dataObj, uint16_t format) {
  if (!dataObj) return false;
  switch (format) {
    case CF_TEXT: return dataObj->hasFormat(AnsiTextMime());
    // Either spelling of the plain text type will do, since the text itself is read through
    // QMimeData::text().
    case CF_UNICODETEXT: return dataObj->hasFormat(kUnicodeTextMime) || dataObj->hasFormat(kUtf8TextMime);
    case CF_BITMAP: return HasImage(*dataObj);
    case CF_DIB: return dataObj->hasFormat(kBmpMime);
    case CF_HDROP: return !LocalFiles(*dataObj).isEmpty();
    // Metafiles are never reported, in line with GetAsMetafile, which gives null.
    case CF_METAFILEPICT:
    case CF_ENHMETAFILE: return false;
    default: break;
  }
  const QString mime = ClipboardFormatMimeType(format);
  // A format number without a registered name has no MIME type and so counts as absent.
  return !mime.isEmpty() && dataObj->hasFormat(mime);
}

// Nullopt means that the format is missing or its picture cannot be decoded; a format that is
// present but empty gives an empty array.
std::optional<QByteArray> TRVDropTarget::GetMedium(const QMimeData* dataObj, uint16_t format) {
  if (!HasFormat(dataObj, format)) return std::nullopt;
  switch (format) {
    case CF_TEXT: return dataObj->data(AnsiTextMime());
    // Turned back into raw two-byte text, the form that readers of CF_UNICODETEXT expect.
    case CF_UNICODETEXT: return StringToRawUnicode(dataObj->text());
    case CF_BITMAP: {
      // PNG bytes are passed on unchanged; any other picture is decoded and written again as PNG,
      // so the caller sees one encoding.
      if (dataObj->hasFormat(kPngMime)) return dataObj->data(kPngMime);
      const QImage image = AnyImage(*dataObj);
      if (image.isNull()) return std::nullopt;
      return Png(image);
    }
    case CF_DIB: return dataObj->data(kBmpMime);
    case CF_HDROP: return dataObj->data(kUriListMime);
    default: return dataObj->data(ClipboardFormatMimeType(format));
  }
}

std::unique_ptr<QBuffer> TRVDropTarget::GetAsStream(const QMimeData* dataObj, uint16_t format) {
  std::optional<QByteArray> block = GetMedium(dataObj, format);
  if (!block) return nullptr;
  if (format != RVClipboardFormatRVF()) return OpenStream(std::move(*block));
  // A block too short to unpack gives an open but empty stream, whereas one that fails to unpack
  // gives null.
  if (block->size() < 4) return OpenStream({});
  // The length comes from another program: one that is negative or runs past the block gives no stream.
  QByteArray rvf;
  if (!UnpackRVFClipboardData(*block, rvf)) return nullptr;
  return OpenStream(std::move(rvf));
}

bool TRVDropTarget::GetAsTextA(const QMimeData* dataObj, uint16_t format, TRVAnsiString& s) {
  std::optional<QByteArray> block = GetMedium(dataObj, format);
  if (!block) return false;
  // Clipboard text often ends with a zero and may have leftover bytes after it, so the text stops
  // at the first one; without a zero the whole block is taken.
  const qsizetype zero = block->indexOf('\0');
  s = zero >= 0 ? block->left(zero) : *block;
  return true;
}

bool TRVDropTarget::GetAsTextW(const QMimeData* dataObj, uint16_t format, QString& s) {
  if (format == CF_UNICODETEXT) {
    if (!HasFormat(dataObj, format)) return false;
    s = dataObj->text();
  } else {
    std::optional<QByteArray> block = GetMedium(dataObj, format);
    if (!block) return false;
    // Clears the lowest bit of the size so that only whole two-byte characters are decoded: 7
    // bytes become 6, or three characters.
    s = RawUnicodeToString(block->left(block->size() & ~qsizetype(1)));
  }
  const qsizetype zero = s.indexOf(QChar(0));
  if (zero >= 0) s.truncate(zero);
  return true;
}

std::unique_ptr<TGraphic> TRVDropTarget::GetAsBitmap(const QMimeData* dataObj, bool tryDIBFirst) {
  if (!dataObj) return nullptr;
  QImage image;
  if (tryDIBFirst && HasFormat(dataObj, CF_DIB)) image = QImage::fromData(dataObj->data(kBmpMime), "BMP");
  // Also the fallback when the BMP data was present but could not be decoded.
  if (image.isNull() && HasFormat(dataObj, CF_BITMAP)) image = AnyImage(*dataObj);
  if (image.isNull()) return nullptr;
  // Format_RGB32 has no alpha channel, so any transparency in the picture is lost here.
  return std::make_unique<TBitmap>(image.convertToFormat(QImage::Format_RGB32));
}

std::unique_ptr<TGraphic> TRVDropTarget::GetAsMetafile(const QMimeData*) { return nullptr; }

std::optional<QStringList> TRVDropTarget::GetAsFiles(const QMimeData* dataObj) {
  if (!dataObj) return std::nullopt;
  QStringList files = LocalFiles(*dataObj);
  // No local files is reported as nullopt, so a caller that gets a list can rely on at least one
  // name.
  if (files.isEmpty()) return std::nullopt;
  return files;
}

// ---------------------------------------------------------------------------------------------------------------
// Drop source

TRVDropSource::TRVDropSource(TCustomDaruZade* owner) : FOwner(owner) {}

TRVDropSource::~TRVDropSource() = default;

TCustomDaruZade* TRVDropSource::Owner() const { return FOwner; }

std::vector<uint16_t> TRVDropSource::EnumFormatEtc() const {
  // Once data has been stored, only what was really rendered is offered, not what the selection
  // could give now.
  if (!FStored.empty()) {
    std::vector<uint16_t> formats;
    for (const auto& stored : FStored) formats.push_back(stored.first);
    return formats;
  }
  std::vector<uint16_t> formats{RVClipboardFormatRVF(), RVClipboardFormatRTF(), CF_TEXT, CF_UNICODETEXT};
  if (CanProvideFormat(CF_BITMAP)) formats.push_back(CF_BITMAP);
  return formats;
}

bool TRVDropSource::CanProvideFormat(uint16_t format) const {
  if (format == CF_TEXT || format == CF_UNICODETEXT || format == RVClipboardFormatRVF() ||
      format == RVClipboardFormatRTF())
    return true;
  // A bitmap needs a living owner whose selected image is of the bitmap type; other graphic types
  // are not offered as pictures.
  if (format != CF_BITMAP || !FOwner) return false;
  const TGraphic* graphic = FOwner->GetSelectedImage();
  return graphic && CurrentGraphicHandler().GetGraphicType(graphic) == rvgtBitmap;
}

// Renders the present selection in one format, without looking at the store. Nullopt means that
// there is no owner, no selected image or no such format, while an empty array is a valid result.
std::optional<QByteArray> TRVDropSource::CreateDataStream(uint16_t format) {
  if (!FOwner) return std::nullopt;
  QByteArray bytes;
  QBuffer stream(&bytes);
  stream.open(QIODevice::WriteOnly);
  if (format == CF_TEXT) {
    FOwner->SaveTextToStream(QString(), stream, 80, true, true, 0);
  } else if (format == CF_UNICODETEXT) {
    FOwner->SaveTextToStreamW(QString(), stream, 80, true, true);
  } else if (format == RVClipboardFormatRVF()) {
    // As a copy writes it: with the styles, so that a drop into a document of other styles keeps its look.
    FOwner->SaveRVFToStream(stream, true);
    // The buffer is closed before its bytes are packed, so the array is complete when it is read.
    stream.close();
    return PackRVFClipboardData(bytes);
  } else if (format == RVClipboardFormatRTF()) {
    FOwner->SaveRTFToStream(stream, true);
  } else if (format == CF_BITMAP) {
    const TGraphic* graphic = FOwner->GetSelectedImage();
    if (!graphic) return std::nullopt;
    stream.close();
    return Png(graphic->ToImage());
  } else {
    return std::nullopt;
  }
  stream.close();
  return bytes;
}

const QByteArray* TRVDropSource::Stored(uint16_t format) const {
  for (const auto& [stored, data] : FStored)
    if (stored == format) return &data;
  return nullptr;
}

// With a store present, a format missing from it is refused rather than rendered, because the
// selection may have changed or gone since.
std::optional<QByteArray> TRVDropSource::GetData(uint16_t format) {
  if (!FStored.empty()) {
    if (const QByteArray* stored = Stored(format)) return *stored;
    return std::nullopt;
  }
  if (!CanProvideFormat(format)) return std::nullopt;
  return CreateDataStream(format);
}

bool TRVDropSource::QueryGetData(uint16_t format) const {
  return FStored.empty() ? CanProvideFormat(format) : Stored(format) != nullptr;
}

bool TRVDropSource::StoreData(uint16_t format) {
  // A rendering handed to whichever format is read first would give a program's text read the document
  // format, and the editor's own read afterwards the selection the move has already deleted.
  FStored.clear();
  if (!CanProvideFormat(format)) return false;
  std::vector<std::pair<uint16_t, QByteArray>> stored;
  bool asked = false;
  // Every offered format is rendered, not just the one asked for, and one that cannot be rendered
  // is left out.
  for (const uint16_t offered : EnumFormatEtc())
    if (std::optional<QByteArray> data = CreateDataStream(offered)) {
      asked = asked || offered == format;
      stored.emplace_back(offered, std::move(*data));
    }
  // If the requested format could not be rendered nothing is kept, and the source goes on
  // rendering live.
  if (!asked) return false;
  FStored = std::move(stored);
  return true;
}

// The object has no parent, so whoever receives it owns it; QDrag takes ownership in setMimeData.
QMimeData* TRVDropSource::CreateMimeData() { return new TRVDragMimeData(this); }

}  // namespace tavrino::rv
