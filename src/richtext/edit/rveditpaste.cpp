// Pasting from the clipboard: the component's own format, RTF, URLs, Unicode and 8-bit text, bitmaps and
// picture files, in that order of preference.
#include <QBuffer>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QUrl>

#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvfinally.h"
#include "richtext/base/rvgraphichandler.h"
#include "richtext/base/rvstrings.h"
#include "richtext/base/rvtext.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/edit/rvedit.h"
#include "richtext/edit/rveditrvdata.h"
#include "richtext/format/rvrtfimport.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

// Clipboard format numbers the can-paste message takes.
constexpr int kCFText = 1, kCFBitmap = 2, kCFMetafilePict = 3, kCFUnicodeText = 13, kCFHDrop = 15;

// Null when the platform offers no clipboard. The pointer is fetched anew for each question and
// not kept, since the clipboard's contents can change between calls.
const QMimeData* Clip() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard ? clipboard->mimeData() : nullptr;
}

QString Mime(uint16_t format) { return ClipboardFormatMimeType(format); }

bool Has(const QString& mime) {
  const QMimeData* data = Clip();
  return data && data->hasFormat(mime);
}

bool HasRVF() { return Has(Mime(RVClipboardFormatRVF())); }
bool HasRTF() { return Has(Mime(RVClipboardFormatRTF())); }
bool HasURL() { return Has(Mime(RVClipboardFormatURL())); }
bool HasAnsiText() { return Has(QString::fromLatin1(RVAnsiTextMimeType)); }
// Qt's hasText() also answers for a file list.
bool HasUnicodeText() {
  const QMimeData* data = Clip();
  return data && (data->hasFormat(QStringLiteral("text/plain")) ||
                  data->hasFormat(QStringLiteral("text/plain;charset=utf-8")));
}
bool HasBitmap() {
  const QMimeData* data = Clip();
  return data && data->hasImage();
}
// Local paths only, each cut to its first 260 characters. A list holding nothing but web addresses
// comes back empty, so HasFiles answers false for it.
QStringList ClipboardFiles() {
  QStringList files;
  const QMimeData* data = Clip();
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) files << url.toLocalFile().left(260);
  return files;
}
bool HasFiles() { return !ClipboardFiles().isEmpty(); }

// 8-bit text up to its first zero byte.
QByteArray ZeroTerminated(QByteArray bytes) {
  const qsizetype zero = bytes.indexOf('\0');
  if (zero >= 0) bytes.truncate(zero);
  return bytes;
}

}  // namespace

bool TCustomDaruZadeEdit::CanPasteRVF() { return HasRVF(); }
bool TCustomDaruZadeEdit::CanPasteRTF() { return HasRTF(); }

bool TCustomDaruZadeEdit::CanPaste() {
  return ((AcceptPasteFormats & rvddText) && HasAnsiText()) ||
         ((AcceptPasteFormats & rvddUnicodeText) && HasUnicodeText()) ||
         ((AcceptPasteFormats & rvddBitmap) && HasBitmap()) || ((AcceptPasteFormats & rvddFiles) && HasFiles()) ||
         ((AcceptPasteFormats & rvddRTF) && HasRTF()) || ((AcceptPasteFormats & rvddURL) && HasURL()) ||
         ((AcceptPasteFormats & rvddRVF) && HasRVF());
}

// A read-only editor answers 0 whatever the format. Format 0 asks whether anything at all can be
// pasted; the other numbers ask about one format, and a number not known here gives 0.
int TCustomDaruZadeEdit::EMCanPaste(int format) {
  if (GetReadOnly()) return 0;
  switch (format) {
    case 0: return CanPaste();
    case kCFText: return (AcceptPasteFormats & rvddText) && HasAnsiText();
    case kCFBitmap: return (AcceptPasteFormats & rvddBitmap) && HasBitmap();
    case kCFMetafilePict: return 0;  // no metafile on this platform's clipboard
    case kCFUnicodeText: return (AcceptPasteFormats & rvddUnicodeText) && HasUnicodeText();
    case kCFHDrop: return (AcceptPasteFormats & rvddFiles) && HasFiles();
    default: break;
  }
  if (format == RVClipboardFormatRTF()) return (AcceptPasteFormats & rvddRTF) && CanPasteRTF();
  if (format == RVClipboardFormatURL()) return HasURL();
  if (format == RVClipboardFormatRVF()) return CanPasteRVF();
  return 0;
}

void TCustomDaruZadeEdit::Paste() {
  if (!BeforeChange(false)) return;
  bool doDefault = true;
  if (OnPaste) {
    // The handler may free the editor (or the document holding this cell's editor) with its form.
    const QPointer<TCustomDaruZadeEdit> alive(this);
    // The handler can do the whole paste itself and clear doDefault, which ends the work below
    // before the clipboard is read.
    OnPaste(GetRootEditor(), doDefault);
    if (!alive) return;
  }
  if (!doDefault) return;
  try {
    // PasteRVF and PasteRTF return false when they inserted nothing, and the next format then has
    // its turn.
    if ((AcceptPasteFormats & rvddRVF) && HasRVF() && PasteRVF()) return;
    if ((AcceptPasteFormats & rvddRTF) && HasRTF() && PasteRTF()) return;
    if ((AcceptPasteFormats & rvddURL) && HasURL()) {
      PasteURL();
      return;
    }
    if ((AcceptPasteFormats & rvddUnicodeText) && HasUnicodeText()) {
      // When the clipboard holds both kinds of text, the current style chooses: a Unicode style
      // takes the Unicode text, an 8-bit style the 8-bit text. With Unicode text alone, PasteTextW
      // is used for either style.
      const int styleNo = CurTextStyleNo();
      const bool unicodeStyle = Style() && Style()->TextStyles().GetItem(styleNo)->Unicode;
      if (unicodeStyle || !HasAnsiText())
        PasteTextW();
      else
        PasteTextA();
      return;
    }
    if (!((AcceptPasteFormats & rvddText) && HasAnsiText())) {
      // Files and pictures come in only when no accepted text is present. The bitmap is tried
      // after the files, and only if none of them became a picture.
      if ((AcceptPasteFormats & rvddFiles) && PasteGraphicFiles(false, false)) return;
      if ((AcceptPasteFormats & rvddBitmap) && HasBitmap()) PasteBitmap(false);
      return;
    }
    PasteTextA();
  } catch (...) {
    // An exception from the paste calls above ends here as a beep and does not reach the caller.
    EditData().Beep();
  }
}

bool TCustomDaruZadeEdit::PasteRVF() {
  const QMimeData* data = Clip();
  if (!data || !HasRVF()) return false;
  QByteArray rvf;
  // A length prefix beyond the block is not trusted: the format is passed over.
  if (!UnpackRVFClipboardData(data->data(Mime(RVClipboardFormatRVF())), rvf)) return false;
  // The buffer reads straight from rvf, so the array has to outlive the stream.
  QBuffer stream(&rvf);
  stream.open(QIODevice::ReadOnly);
  InsertRVFFromStreamEd(stream);
  return true;
}

bool TCustomDaruZadeEdit::PasteRTF() {
  const QMimeData* data = Clip();
  if (!data || !HasRTF()) return false;
  QByteArray rtf = data->data(Mime(RVClipboardFormatRTF()));
  TRVRTFReaderProperties& props = RTFReadProperties();
  // The base path is lent to reader properties that outlive this call. It is cleared on the normal
  // way out and on the failing one, or the next RTF read through the same properties would still
  // see it.
  props.BasePath = GetHTMLClipboardBasePath();
  QBuffer stream(&rtf);
  stream.open(QIODevice::ReadOnly);
  try {
    InsertRTFFromStreamEd(stream);
  } catch (...) {
    props.BasePath.clear();
    throw;
  }
  props.BasePath.clear();
  return true;
}

QString TCustomDaruZadeEdit::GetHTMLClipboardBasePath() {
  const QMimeData* data = Clip();
  if (!data || !data->hasFormat(Mime(RVClipboardFormatHTML()))) return {};
  const QByteArray html = data->data(Mime(RVClipboardFormatHTML()));
  const qsizetype at = html.indexOf("SourceURL:");
  if (at < 0) return {};
  // Ten is the length of the SourceURL: label, so the value starts right after it and runs to the
  // end of the line, a zero byte or the end of the data.
  qsizetype end = at + 10;
  while (end < html.size() && html[end] != '\0' && html[end] != '\n' && html[end] != '\r') ++end;
  QString path = QString::fromUtf8(html.mid(at + 10, end - at - 10));
  const QString lower = path.toLower();
  bool web = false;
  if (lower.startsWith(u"file://")) {
    path.remove(0, 7);
  } else if (lower.startsWith(u"http://")) {
    path.remove(0, 7);
    web = true;
  }
  path.replace(u'/', u'\\');
  // The separator itself is kept. If neither character occurs, both searches give -1 and left(0)
  // leaves nothing, so a bare file name is not mistaken for a folder.
  const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u':'));
  path = path.left(cut + 1);
  if (web) {
    path.prepend(QStringLiteral("http://"));
    path.replace(u'\\', u'/');
  }
  return path;
}

// Takes the first line of the URL format, trimmed. A block of even length with a zero byte in it
// is read as UTF-16, so 40 bytes make 20 units; other blocks are read as UTF-8 up to the first
// zero.
QString RVURLOfMimeData(const QMimeData* data) {
  if (!data) return {};
  const QByteArray raw = data->data(Mime(RVClipboardFormatURL()));
  // Browsers write UTF-16 "url\ntitle"; an 8-bit URL is read as it is.
  QString text = raw.size() % 2 == 0 && raw.contains('\0')
                     ? QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData()), raw.size() / 2)
                     : QString::fromUtf8(ZeroTerminated(raw));
  const qsizetype zero = text.indexOf(QChar(0));
  if (zero >= 0) text.truncate(zero);
  return text.section(u'\n', 0, 0).trimmed();
}

bool TCustomDaruZadeEdit::PasteURL() {
  if (!HasURL()) return false;
  const QString url = RVURLOfMimeData(Clip());
  if (url.isEmpty()) return false;
  // No file descriptor travels with a URL here: the title is the URL.
  InsertHyperlinkText(url, url);
  return true;
}

// Without a handler the URL goes in as plain text and the title is not used. With one, the handler
// receives the current style, an empty tag and the encoded title, may change all three, and the
// result is inserted as a tagged string.
void TCustomDaruZadeEdit::InsertHyperlinkText(const QString& url, const QString& title) {
  if (!OnReadHyperlink) {
    InsertText(url, false);
    return;
  }
  int styleNo = CurTextStyleNo();
  TRVTag tag = int32_t{0};
  const bool unicode = Style() && Style()->TextStyles().GetItem(styleNo)->Unicode;
  const TRVCodePage codePage = EditData().GetStyleCodePage(styleNo);
  // The title is encoded in the form of the style the handler is given.
  TRVRawByteString name = unicode ? StringToRawUnicode(title) : UnicodeToCodePage(codePage, title);
  const QPointer<TCustomDaruZadeEdit> alive(this);
  OnReadHyperlink(this, url, QString(), rvlfURL, styleNo, tag, name);
  if (!alive) return;
  SetCurTextStyleNo(styleNo);
  // The style is asked again because the handler may have picked another. The name is read in the
  // form of that final style, so a handler that switches between 8-bit and Unicode styles has to
  // convert the name as well.
  if (Style() && Style()->TextStyles().GetItem(styleNo)->Unicode)
    InsertStringWTag(RawUnicodeToString(name), tag);
  else
    InsertStringATag(name, tag);
}

void TCustomDaruZadeEdit::PasteTextW() {
  TCustomDaruZadeEdit* editor = GetTopLevelEditor();
  if (editor != this) return editor->PasteTextW();
  if (!BeforeChange(false)) return;
  const QMimeData* data = Clip();
  if (!data || !HasUnicodeText()) return;
  QString text = data->text();
  const qsizetype zero = text.indexOf(QChar(0));
  if (zero >= 0) text.truncate(zero);
  InsertRawUnicodeText(StringToRawUnicode(text));
}

void TCustomDaruZadeEdit::PasteTextA() {
  if (!BeforeChange(false)) return;
  const QMimeData* data = Clip();
  if (!data || !HasAnsiText()) return;
  InsertTextA(ZeroTerminated(data->data(QString::fromLatin1(RVAnsiTextMimeType))), false);
}

bool TCustomDaruZadeEdit::PasteBitmap(bool textAsName) {
  TCustomDaruZadeEdit* editor = GetTopLevelEditor();
  if (editor != this) return editor->PasteBitmap(textAsName);
  if (!BeforeChange(false)) return false;
  const QMimeData* data = Clip();
  if (!data || !data->hasImage()) return false;
  const QImage image = qvariant_cast<QImage>(data->imageData());
  if (image.isNull()) return false;
  TRVAnsiString name;
  if (textAsName && HasAnsiText()) name = ZeroTerminated(data->data(QString::fromLatin1(RVAnsiTextMimeType)));
  // RGB32 has no alpha channel, so the transparency of a clipboard picture is not kept.
  return InsertPicture(name, std::make_unique<TBitmap>(image.convertToFormat(QImage::Format_RGB32)),
                       DefaultPictureVAlign);
}

bool TCustomDaruZadeEdit::PasteMetafile(bool) {
  // Metafiles never reach this platform's clipboard.
  return false;
}

// Returns true if at least one file became a picture: of three files with one unreadable, two are
// inserted and the result is true. On false, Paste goes on to the bitmap.
bool TCustomDaruZadeEdit::PasteGraphicFiles(bool fileNamesAsNames, bool storeFileNames) {
  TCustomDaruZadeEdit* editor = GetTopLevelEditor();
  if (editor != this) return editor->PasteGraphicFiles(fileNamesAsNames, storeFileNames);
  if (!BeforeChange(false)) return false;
  const QStringList files = ClipboardFiles();
  if (files.isEmpty()) return false;
  // All the pictures undo in one step.
  BeginUndoGroup(rvutInsert);
  SetUndoGroupMode(true);
  // No picture inserted: no undo step may stand for the paste.
  const auto groupOff = RVFinally([&] {
    SetUndoGroupMode(false);
    // Runs after the group mode is switched off, and also when an exception leaves the function.
    EditData().UndoList->PopIfEmpty();
  });
  bool result = false;
  for (const QString& file : files) {
    try {
      std::unique_ptr<TGraphic> graphic = CurrentGraphicHandler().LoadFromFile(file);
      if (!graphic) continue;
      if (!InsertPicture(fileNamesAsNames ? file.toLocal8Bit() : TRVAnsiString(), std::move(graphic),
                         DefaultPictureVAlign))
        continue;
      result = true;
      // The property goes to the current item, so it has to be set straight after the insertion,
      // before the next file brings in another picture.
      if (storeFileNames) SetCurrentItemExtraStrProperty(rvespImageFileName, file, true);
    } catch (...) {
      // An unreadable file is passed over; the next one is tried.
    }
  }
  return result;
}

}  // namespace tavrino::rv
