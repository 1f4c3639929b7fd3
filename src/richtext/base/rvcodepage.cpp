/*
 * Converts text between byte code pages and UTF-16 and answers which pages can be used. The public
 * functions first pass the number through Resolve, so aliases behave like the page they stand for.
 * The GBK page and the symbol page are then handled directly, and other pages go to iconv by name
 * or, for two Macintosh pages, to Qt's converters. A page with no usable converter yields an empty
 * result with ok set to false.
 */
#include "richtext/base/rvcodepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include "platform/base/gbk.h"

namespace tavrino::rv {

namespace {

TRVCodePage Resolve(TRVCodePage codePage) {
  switch (codePage) {
    case CP_ACP:
    case CP_OEMCP:
    case CP_THREAD_ACP: return kAnsiCodePage;
    // Neither iconv nor ICU has the Macintosh CJK tables; each is its Windows page for all but a few
    // symbols, so that page reads such text rightly.
    case 10001: return 932;
    case 10002: return 950;
    case 10003: return 949;
    case 10008: return 936;
    default: return codePage;
  }
}

// An empty name means iconv is not used for the page. Page 936 has no entry, so callers must
// handle kAnsiCodePage before they ask for a name.
QByteArray IconvName(TRVCodePage cp) {
  switch (cp) {
    case 950: return "BIG5";
    case 1361: return "JOHAB";
    case 10000: return "MACINTOSH";
    case 10007: return "MAC-CYRILLIC";
    case 10017: return "MACUKRAINIAN";
    case 10029: return "MAC-CENTRALEUROPE";
    case 10079: return "MAC-IS";
    case 20127: return "ASCII";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 20932: return "EUC-JP";
    case 51932: return "EUC-JP";
    case 51949: return "EUC-KR";
    case 50220: return "ISO-2022-JP";
    case 54936: return "GB18030";
    case 65001: return "UTF-8";
    default: break;
  }
  // The last part of the ISO name is the offset from 28590: 28592 gives "ISO-8859-2".
  if (cp >= 28591 && cp <= 28605) return "ISO-8859-" + QByteArray::number(cp - 28590);
  // Windows and IBM share the numbers of the DOS, ANSI and Asian double-byte code pages.
  if ((cp >= 437 && cp <= 874) || cp == 932 || cp == 949 || (cp >= 1250 && cp <= 1258))
    return "CP" + QByteArray::number(cp);
  return {};
}

// Macintosh pages iconv lacks and Qt's ICU converters have.
const char* IcuName(TRVCodePage cp) {
  switch (cp) {
    case 10006: return "x-mac-greek";
    case 10081: return "x-mac-turkish";
    default: return nullptr;
  }
}

bool Convert(const QByteArray& to, const QByteArray& from, QByteArrayView in, int unitSize, QByteArrayView bad,
             QByteArray& out) {
  return IconvConvert(to.constData(), from.constData(), in, unitSize, bad, out);
}

}  // namespace

bool IsCodePageSupported(TRVCodePage codePage) {
  TRVCodePage cp = Resolve(codePage);
  if (cp == kAnsiCodePage || cp == CP_SYMBOL) return true;
  QByteArray name = IconvName(cp);
  if (name.isEmpty()) return IcuName(cp) && QStringDecoder(IcuName(cp)).isValid();
  QByteArray none;
  // Having a name is not enough, as the numeric range in IconvName also covers numbers that are no
  // code page, such as 438. A conversion of empty input settles it.
  return Convert("UTF-16LE", name, {}, 1, {}, none);
}

bool IsMultiByteCodePage(TRVCodePage codePage) {
  // Resolving first makes the aliases count too: 0 becomes 936 and 10001 becomes 932, both
  // multi-byte.
  switch (Resolve(codePage)) {
    case 932: case 936: case 949: case 950: case 1361: case 20932: case 51932: case 51949: case 50220:
    case 54936: case 65001:
      return true;
    default:
      return false;
  }
}

QString CodePageToUnicode(TRVCodePage codePage, QByteArrayView bytes, bool* ok) {
  TRVCodePage cp = Resolve(codePage);
  if (ok) *ok = true;
  if (cp == kAnsiCodePage) return FromAnsi(bytes);
  if (cp == CP_SYMBOL) {
    QString s;
    s.reserve(bytes.size());
    // Symbol bytes map into the private use area, so 0x41 becomes U+F041. Without the unsigned
    // cast, bytes from 0x80 up could be negative and land below U+F000.
    for (char b : bytes) s += QChar(static_cast<char16_t>(0xF000 + static_cast<unsigned char>(b)));
    return s;
  }
  QByteArray name = IconvName(cp), utf16;
  if (name.isEmpty() && IcuName(cp)) {
    QStringDecoder decoder(IcuName(cp));
    // An invalid decoder falls through to the empty-name test below, which reports the page as
    // unavailable.
    if (decoder.isValid()) {
      QString text = decoder.decode(bytes);
      // Qt marks undecodable bytes with U+FFFD; replacing it gives the same "?" as the iconv
      // route.
      return text.replace(QChar::ReplacementCharacter, u'?');
    }
  }
  static const char16_t kQuestion = u'?';
  // The substitute must be in the target encoding, hence two bytes of UTF-16 here and a single "?"
  // byte in the opposite direction.
  if (name.isEmpty() || !Convert("UTF-16LE", name, bytes, 1,
                                 QByteArrayView(reinterpret_cast<const char*>(&kQuestion), 2), utf16)) {
    if (ok) *ok = false;
    return {};
  }
  return QString(reinterpret_cast<const QChar*>(utf16.constData()), utf16.size() / 2);
}

QByteArray UnicodeToCodePage(TRVCodePage codePage, QStringView text, bool* ok) {
  TRVCodePage cp = Resolve(codePage);
  if (ok) *ok = true;
  if (cp == kAnsiCodePage) return ToAnsi(text.toString());
  if (cp == CP_SYMBOL) {
    QByteArray out;
    for (QChar c : text) {
      char16_t u = c.unicode();
      // Both U+F041 and plain U+0041 give byte 0x41. The loop sees UTF-16 units, so a character
      // outside the basic plane becomes two question marks.
      out += (u >= 0xF000 && u <= 0xF0FF) ? static_cast<char>(u & 0xFF) : (u < 0x100 ? static_cast<char>(u) : '?');
    }
    return out;
  }
  QByteArray name = IconvName(cp), out;
  if (name.isEmpty() && IcuName(cp)) {
    QStringEncoder encoder(IcuName(cp));
    if (encoder.isValid()) return encoder.encode(text);
  }
  // The view borrows the text's memory and counts bytes, two for each UTF-16 unit.
  QByteArrayView in(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  if (name.isEmpty() || !Convert(name, "UTF-16LE", in, 2, "?", out)) {
    if (ok) *ok = false;
    return {};
  }
  return out;
}

}  // namespace tavrino::rv
