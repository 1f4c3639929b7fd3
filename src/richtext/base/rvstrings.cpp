/*
 * Supplies error texts and exceptions, names for list and tab types, clipboard format numbers, and
 * the length-prefixed block that carries RVF data. Enum values index fixed tables, so table and
 * enum must keep the same order. A clipboard number is 0xC000 plus the position in a process-wide
 * list guarded by a mutex; names are not removed, so a number stays valid while the program runs.
 * The component's own four formats are registered together when one of them is first needed.
 */
#include "richtext/base/rvstrings.h"

#include <mutex>
#include <vector>

namespace tavrino::rv {

// The %d and %s marks stay in the returned text; the RaiseRVError overloads with an argument fill
// them in.
QString RVErrorText(TRVError code) {
  static const char* const kTexts[] = {
      "Parameter can't be NIL",
      "DaruZade must be formatted for this operation",
      "No memory",
      "Can't get or set this kind of information for this item",
      "Can't perform Unicode operation",
      "Invalid checkpoint index - %d",
      "Can't assign DaruZade to DaruZade - tags types mismatch",
      "Invalid checkpoint data",
      "Item index is out of bounds",
      "Checkpoint already exists",
      "Style of printable TDaruZade component is not assigned",
      "Invalid page number is specified for printing",
      "This method is not supported for TRVItemFormattedData",
      "Not supported in editor",
      "Undo error",
      "Checkpoint error",
      "Can't register DaruZade item type - this StyleNo is already registered",
      "Can't modify empty undo list",
      "Incorrect adding into undo list",
      "Undo buffer is empty",
      "Value must not be negative",
      "Invalid RVF format",
      "Invalid caret position. Please contact the developer, if you can reproduce this problem",
      "Internal printing error",
      "Error when comparing positions in the document",
      "This property is not valid here",
      "DaruZade Error",
      "Circular references in StyleTemplates are not allowed",
      "Wrong kind of StyleTemplate parent",
      "Error in reading RVF subdocument",
      "Do not call RVReportHelper.DaruZade.Format. Use RVReportHelper.Init",
      "Invalid value of property %s",
      "RTF must have a single style sheet",
      "Cannot assign StyleTemplate property because MainRVStyle is assigned",
      "Headers/footers must use StyleTemplates of the main document",
      "Headers/footers and main document have mismatched values of UseStyleTemplates and/or "
      "StyleTemplateInsertMode",
      "Error while saving image to DocX",
  };
  // Catches a missing or surplus text at compile time, but not two texts in the wrong order.
  static_assert(std::size(kTexts) == static_cast<size_t>(TRVError::SavingImageToDocX) + 1);
  auto i = static_cast<size_t>(code);
  // A code outside the table, negative ones included after the cast, gets the general text at
  // index 26, "DaruZade Error". Inserting a text before that one means adjusting the index.
  return i < std::size(kTexts) ? QString::fromLatin1(kTexts[i]) : QString::fromLatin1(kTexts[26]);
}

void RaiseRVError(TRVError code) { throw EDaruZadeError(code); }

// With 7 as the argument, the checkpoint text becomes "Invalid checkpoint index - 7". A text
// without the mark is thrown unchanged and the argument is lost.
void RaiseRVError(TRVError code, int arg) {
  throw EDaruZadeError(RVErrorText(code).replace(QLatin1String("%d"), QString::number(arg)));
}

void RaiseRVError(TRVError code, const QString& arg) {
  throw EDaruZadeError(RVErrorText(code).replace(QLatin1String("%s"), arg));
}

// No compile-time check ties this table to the enum: a type added without a name gives an empty
// string.
QString RVListTypeName(TRVListType type) {
  static const char* const kNames[] = {"bullet",   "pic",      "image-list", "1,2,3",
                                       "a,b,c",    "A,B,C",    "i,ii,iii",   "I,II,III",
                                       "image-list counter", "unicode bullet"};
  auto i = static_cast<size_t>(type);
  return i < std::size(kNames) ? QString::fromLatin1(kNames[i]) : QString();
}

QString RVTabAlignName(TRVTabAlign align) {
  static const char* const kNames[] = {"left", "right", "center"};
  auto i = static_cast<size_t>(align);
  return i < std::size(kNames) ? QString::fromLatin1(kNames[i]) : QString();
}

namespace {

// Windows gives registered formats numbers from 0xC000 up, above the predefined ones.
constexpr uint16_t kFirstRegisteredFormat = 0xC000;

// The position in names determines the format number, so entries must not be removed or reordered.
// Hold lock for any access.
struct FormatRegistry {
  std::mutex lock;
  std::vector<QString> names;
};

FormatRegistry& Registry() {
  static FormatRegistry registry;
  return registry;
}

struct ComponentFormats {
  uint16_t rvf, rtf, url, html;
};

// The initialiser takes the registry lock through RegisterClipboardFormat. Don't call this while
// holding that lock, since std::mutex is not recursive and the thread would block itself.
const ComponentFormats& Formats() {
  static const ComponentFormats formats = [] {
    ComponentFormats f;
    f.rvf = RegisterClipboardFormat(QStringLiteral("DaruZade Format"));
    f.rtf = RegisterClipboardFormat(QStringLiteral("Rich Text Format"));
    f.url = RegisterClipboardFormat(QStringLiteral("UniformResourceLocator"));
    f.html = RegisterClipboardFormat(QStringLiteral("HTML Format"));
    return f;
  }();
  return formats;
}

}  // namespace

// Returns the existing number when the name is known in any case, so "html format" and "HTML
// Format" are one format, kept in the spelling registered first. An empty name or a full registry
// gives 0.
uint16_t RegisterClipboardFormat(const QString& name) {
  if (name.isEmpty()) return 0;
  FormatRegistry& r = Registry();
  std::lock_guard guard(r.lock);
  for (size_t i = 0; i < r.names.size(); ++i)
    if (r.names[i].compare(name, Qt::CaseInsensitive) == 0) return static_cast<uint16_t>(kFirstRegisteredFormat + i);
  // With at most 0x3FFF names the highest number is 0xFFFE, so the 16-bit result cannot wrap.
  if (r.names.size() >= 0x3FFF) return 0;
  r.names.push_back(name);
  return static_cast<uint16_t>(kFirstRegisteredFormat + r.names.size() - 1);
}

QString ClipboardFormatName(uint16_t format) {
  FormatRegistry& r = Registry();
  std::lock_guard guard(r.lock);
  if (format < kFirstRegisteredFormat) return {};
  size_t i = format - kFirstRegisteredFormat;
  return i < r.names.size() ? r.names[i] : QString();
}

// The name lookup comes first and releases the registry lock before Formats may need it. Formats
// other than the component's four use Qt's Windows scheme, with the native name inside the MIME
// type.
QString ClipboardFormatMimeType(uint16_t format) {
  QString name = ClipboardFormatName(format);
  if (name.isEmpty()) return {};
  if (format == Formats().rvf) return QString::fromLatin1(RVFMimeType);
  if (format == Formats().rtf) return QStringLiteral("text/rtf");
  if (format == Formats().url) return QStringLiteral("text/x-moz-url");
  if (format == Formats().html) return QStringLiteral("text/html");
  return QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(name);
}

QByteArray PackRVFClipboardData(const QByteArray& rvf) {
  QByteArray block(4, '\0');
  const auto size = static_cast<uint32_t>(rvf.size());
  // Shifting makes the prefix little-endian on any host: 300 bytes give 2C 01 00 00.
  for (int i = 0; i < 4; ++i) block[i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  return block + rvf;
}

// On failure rvf is left empty. It is cleared before block is read, so block must not be a view of
// the same array.
bool UnpackRVFClipboardData(QByteArrayView block, QByteArray& rvf) {
  rvf.clear();
  if (block.size() < 4) return false;
  uint32_t size = 0;
  // The cast to uint8_t stops bytes from 0x80 up being sign-extended into the higher bits.
  for (int i = 0; i < 4; ++i) size |= uint32_t(static_cast<uint8_t>(block[i])) << (8 * i);
  // Only a block that is too short is refused. Extra bytes at the end are dropped, as clipboard
  // memory can be larger than requested: a 20-byte block with length 10 yields bytes 4 to 13.
  if (size > uint64_t(block.size() - 4)) return false;
  rvf = block.sliced(4, qsizetype(size)).toByteArray();
  return true;
}

// The first call to one of these four registers all of them, so the numbers depend on which names
// were registered before.
uint16_t RVClipboardFormatRVF() { return Formats().rvf; }
uint16_t RVClipboardFormatRTF() { return Formats().rtf; }
uint16_t RVClipboardFormatURL() { return Formats().url; }
uint16_t RVClipboardFormatHTML() { return Formats().html; }

}  // namespace tavrino::rv
