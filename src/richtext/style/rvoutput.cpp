/*
 * Turns colours, fonts, text styles and text into the fragments that HTML, CSS, RTF and OOXML
 * output is made of. Stream writers send finished pieces out, and the other functions return
 * strings or edit one in place, keeping no state between calls. Text held as raw bytes carries two
 * bytes per UTF-16 unit, low byte first, and passes through the converters in that form. Text in
 * the Symbol and Wingdings fonts goes from font bytes through lookup tables to Unicode or
 * entities. Opening and closing tag functions come in pairs and must get the same arguments, or
 * the tags will not match.
 */
#include "richtext/style/rvoutput.h"

#include <QBuffer>
#include <cmath>

#include "richtext/base/rvcodepage.h"
#include "richtext/base/rvtext.h"
#include "richtext/style/rvfontinfo.h"

namespace tavrino::rv {

namespace {
// CSS colours and RTF hex escapes take their digits from here, OOXML colours from the upper-case
// set below.
const char kHexLower[] = "0123456789abcdef";
const char kHexUpper[] = "0123456789ABCDEF";

// The lowest byte of the colour is red, so shifts 0, 8, 16 give the order red, green, blue that
// HTML and OOXML expect. For example 0x00FF8000 has the bytes 00, 80, FF from the low end and
// comes out as 0080ff.
QByteArray RgbHex(TColor color, const char* digits) {
  TColor c = ColorToRGB(color);
  QByteArray out;
  for (int shift : {0, 8, 16}) {
    int b = (c >> shift) & 0xFF;
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

// Characters 32 to 254 of the Symbol font as Unicode; 0: no character.
const char16_t kSymbolToUnicode[223] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220D, 0x0028, 0x0029, 0x2217, 0x002B,
    0x002C, 0x2212, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x2245, 0x0391, 0x0392, 0x03A7,
    0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B,
    0x2234, 0x005D, 0x22A5, 0x005F, 0xF8E5, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03D5, 0x03B3,
    0x03B7, 0x03B9, 0x03C6, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3,
    0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000,
    0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x20AC, 0x03D2, 0x2032, 0x2264,
    0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193,
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261, 0x2248,
    0x2026, 0x23D0, 0x23AF, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229,
    0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209, 0x2220, 0x2207, 0x00AE, 0x00A9,
    0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,
    0x22C4, 0x3008, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3,
    0x23A7, 0x23A8, 0x23A9, 0x23AA, 0x0000, 0x3009, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F,
    0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD,
};
// Characters 32 to 254 of the Wingdings font as Unicode.
const char16_t kWingdingsToUnicode[223] = {
    0x0020, 0x270F, 0x2702, 0x2701, 0x2022, 0x2022, 0x2022, 0x2022, 0x260E, 0x2706, 0x2709, 0x2709,
    0x2022, 0x2022, 0x2022, 0x2022, 0x2022, 0x2022, 0x2022, 0x2022, 0x2022, 0x2022, 0x231B, 0x2328,
    0x2022, 0x2022, 0x2022, 0x2022, 0x2022, 0x2022, 0x2707, 0x270D, 0x270D, 0x270C, 0x2022, 0x2022,
    0x2022, 0x261C, 0x261E, 0x261D, 0x261F, 0x270B, 0x263A, 0x263A, 0x2639, 0x2022, 0x2620, 0x2690,
    0x2690, 0x2708, 0x263C, 0x2022, 0x2744, 0x271E, 0x271E, 0x271E, 0x2720, 0x2721, 0x262A, 0x262F,
    0x0950, 0x2638, 0x2648, 0x2649, 0x264A, 0x264B, 0x264C, 0x264D, 0x264E, 0x264F, 0x2650, 0x2651,
    0x2652, 0x2653, 0x0026, 0x0026, 0x25CF, 0x274D, 0x25A0, 0x25A1, 0x25A1, 0x2751, 0x2752, 0x2B27,
    0x29EB, 0x25C6, 0x2756, 0x2B25, 0x2327, 0x2353, 0x2318, 0x2740, 0x273F, 0x275D, 0x275E, 0x25AF,
    0x24EA, 0x2460, 0x2461, 0x2462, 0x2463, 0x2464, 0x2465, 0x2466, 0x2467, 0x2468, 0x2469, 0x24FF,
    0x2776, 0x2777, 0x2778, 0x2779, 0x277A, 0x277B, 0x277C, 0x277D, 0x277E, 0x277F, 0x2022, 0x2022,
    0x2022, 0x2022, 0x2022, 0x2022, 0x2022, 0x2022, 0x00B7, 0x2022, 0x25AA, 0x25CB, 0x2B55, 0x2B55,
    0x25C9, 0x25CE, 0x2B55, 0x25A0, 0x25FB, 0x2726, 0x2726, 0x2605, 0x2736, 0x2734, 0x2739, 0x2735,
    0x2316, 0x2316, 0x27E1, 0x2311, 0x003F, 0x272A, 0x2730, 0x25CE, 0x25CE, 0x25CE, 0x25CE, 0x25CE,
    0x25CE, 0x25CE, 0x25CE, 0x25CE, 0x25CE, 0x25CE, 0x25CE, 0x21D9, 0x21D8, 0x21D6, 0x21D7, 0x21D6,
    0x21D7, 0x21D9, 0x21D8, 0x2022, 0x2022, 0x2022, 0x2022, 0x2022, 0x2022, 0x2022, 0x2022, 0x2022,
    0x2022, 0x232B, 0x2326, 0x21D0, 0x27A2, 0x21D1, 0x21D3, 0x21D0, 0x27B2, 0x21D1, 0x21D3, 0x2190,
    0x2192, 0x2191, 0x2193, 0x2196, 0x2197, 0x2199, 0x2198, 0x2190, 0x2794, 0x2191, 0x2193, 0x2196,
    0x2197, 0x2199, 0x2198, 0x21E6, 0x21E8, 0x21E7, 0x21E9, 0x2B04, 0x21F3, 0x2B00, 0x2B01, 0x2B03,
    0x2B02, 0x25AD, 0x25AB, 0x2717, 0x2713, 0x2612, 0x2611,
};
// HTML text of characters 32 to 254 of the Symbol font; nullptr: nothing.
const char* const kSymbolHTML[223] = {
    " ", "!", "&forall;", "#", "&exist;", "%", "&amp;", "?", "(", ")",
    "*", "+", ",", "-", ".", "/", "0", "1", "2", "3",
    "4", "5", "6", "7", "8", "9", ":", ";", "&lt;", "=",
    "&gt;", "?", "&cong;", "&Alpha;", "&Beta;", "&Chi;", "&Delta;", "&Epsilon;", "&Phi;", "&Gamma;",
    "&Eta;", "&Iota;", "&thetasym;", "&Kappa;", "&Lambda;", "&Mu;", "&Nu;", "&Omicron;", "&Pi;", "&Theta;",
    "&Rho;", "&Sigma;", "&Tau;", "&Upsilon;", "&sigmaf;", "&Omega;", "&Xi;", "&Psi;", "&Zeta;", "[",
    "&there4;", "]", "&perp;", "_", "-", "&alpha;", "&beta;", "&chi;", "&delta;", "&epsilon;",
    "&#981;", "&gamma;", "&eta;", "&iota;", "&phi;", "&kappa;", "&lambda;", "&mu;", "&nu;", "&omicron;",
    "&pi;", "&theta;", "&rho;", "&sigma;", "&tau;", "&upsilon;", "&#982;", "&omega;", "&xi;", "&psi;",
    "&zeta;", "{", "|", "}", "~", nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "&euro;", "&upsih;",
    "&prime;", "&le;", "&frasl;", "&infin;", "&fnof;", "&clubs;", "&diams;", "&hearts;", "&spades;", "&harr;",
    "&larr;", "&uarr;", "&rarr;", "&darr;", "&deg;", "&plusmn;", "&Prime;", "&ge;", "&times;", "&prop;",
    "&part;", "&#9679;", "&divide;", "&ne;", "&equiv;", "&asymp;", "&hellip;", "|", "-", "&crarr;",
    "&alefsym;", "&image;", "&real;", "&weierp;", "&otimes;", "&oplus;", "&empty;", "&cap;", "&cup;", "&sup;",
    "&supe;", "&nsub;", "&sub;", "&sube;", "&isin;", "&notin;", "&ang;", "&nabla;", "&reg;", "&copy;",
    "&trade;", "&prod;", "&radic;", "&sdot;", "&not;", "&and;", "&or;", "&hArr;", "&lArr;", "&uArr;",
    "&rArr;", "&dArr;", "&loz;", "&lang;", "&reg;", "&copy;", "&trade;", "&sum;", "&#9115;", "&#9116;",
    "&#9117;", "&#9121;", "&#9122;", "&#9123;", "&#9127;", "&#9128;", "&#9129;", "&#9130;", nullptr, "&rang;",
    "&int;", "&#8992;", "&#9134;", "&#8993;", "&#9118;", "&#9119;", "&#9120;", "&#9124;", "&#9125;", "&#9126;",
    "&#9131;", "&#9132;", "&#9133;",
};

// Copies the UTF-16 units in the machine's own byte order; on a little-endian machine this is the
// low-byte-first order that the reading loops below rely on.
QByteArray Raw(const QString& s) { return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2); }

// The low byte goes first, the order in which RawUnicodeToFontBytes and WriteRTFUnicodeText put a
// unit together again.
void AppendUnit(TRVRawByteString& raw, char16_t c) {
  raw += static_cast<char>(c & 0xFF);
  raw += static_cast<char>(c >> 8);
}

// Only the whole name counts, in any letter case: a longer name that merely starts with Symbol is
// an ordinary font here.
bool IsSymbolOrWingdings(const QString& name) {
  return name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0 ||
         name.compare(QLatin1String("Wingdings"), Qt::CaseInsensitive) == 0;
}
}  // namespace

// Empty text causes no write at all, unlike StreamWriteLine, which still puts out the line end.
void StreamWriteText(QIODevice& stream, const QByteArray& s) {
  if (!s.isEmpty()) stream.write(s);
}

void StreamWriteLine(QIODevice& stream, const QByteArray& s) { stream.write(s + "\r\n"); }

void StreamWriteTextOptLine(QIODevice& stream, const QByteArray& s, bool newLine) {
  if (newLine)
    StreamWriteLine(stream, s);
  else
    StreamWriteText(stream, s);
}

// clNone gives an empty result even when quotes are asked for, so a caller that needs a value must
// handle that colour first. clWindowText is written as black, which keeps the output independent
// of the colour scheme of the machine that saves.
QByteArray ColorToHTMLA(TColor color, bool quoted) {
  if (color == clNone) return {};
  QByteArray s = '#' + RgbHex(color == clWindowText ? clBlack : color, kHexLower);
  return quoted ? '"' + s + '"' : s;
}

QString ColorToHTMLW(TColor color, bool quoted) { return QString::fromLatin1(ColorToHTMLA(color, quoted)); }

// CSS has a word for no colour, so clNone, which is empty in ColorToHTMLA, becomes a usable value
// here.
QByteArray ColorToCSS(TColor color) { return color == clNone ? QByteArray("transparent") : ColorToHTMLA(color); }

// Both the default text colour and no colour become auto, leaving the choice to the reading
// program. Other colours are six upper-case digits without the number sign that HTML puts in
// front.
QByteArray ColorToOOXMLHex(TColor color) {
  if (color == clWindowText || color == clNone) return "auto";
  return RgbHex(color, kHexUpper);
}

// Builds a list of declarations, each ended by a semicolon and parted by spaces. The font size is
// written in every case, so the text is not empty when the later parts are added with a leading
// space.
QByteArray FontToCSS(const TFont& font, bool withFamily) {
  QByteArray s;
  if (font.Style & fsBold) AppendWithSpaceA(s, "font-weight: bold;");
  if (font.Style & fsItalic) AppendWithSpaceA(s, "font-style: italic;");
  // A font without a positive point size is described by its pixel height instead.
  if (font.Size < 1)
    AppendWithSpaceA(s, "font-size: " + QByteArray::number(font.PixelHeight()) + "px;");
  else
    AppendWithSpaceA(s, "font-size: " + QByteArray::number(font.Size) + "pt;");
  if (withFamily) {
    // Text in these two fonts can be turned into Unicode characters by the functions further down,
    // so faces that hold such characters are named in place of the symbol font itself.
    if (IsSymbolOrWingdings(font.Name))
      AppendWithSpaceA(s, "font-family: 'Arial Unicode MS', 'Lucida Sans Unicode', 'Arial';");
    else
      AppendWithSpaceA(s, "font-family: '" + font.Name.toUtf8() + "';");
  }
  // Underline and strikeout share one text-decoration property, because a second declaration of
  // the same property would replace the first.
  QByteArray decoration;
  if (font.Style & fsUnderline) AppendWithSpaceA(decoration, "underline");
  if (font.Style & fsStrikeOut) AppendWithSpaceA(decoration, "line-through");
  if (!decoration.isEmpty()) s = s + " text-decoration: " + decoration + ';';
  s = s + " color: " + ColorToHTMLA(font.Color) + ';';
  return s;
}

// Maps points to the seven steps of the HTML font tag, each limit belonging to the lower step: 12
// gives 3 and 13 gives 4. Zero and negative sizes give 1, and sizes above 24 give 7.
int FontSizeToHTMLSize(int size) {
  if (size <= 8) return 1;
  if (size <= 10) return 2;
  if (size <= 12) return 3;
  if (size <= 14) return 4;
  if (size <= 18) return 5;
  if (size <= 24) return 6;
  return 7;
}

// Returns a whole attribute or field switch ready to be placed in the output, or nothing for an
// empty hint. Formats without a case of their own get the hint unchanged.
QString FormatHintAttribute(TRVSaveFormat saveFormat, const QString& hint) {
  if (hint.isEmpty()) return {};
  switch (saveFormat) {
    case rvsfHTML:
      return QStringLiteral("title=\"") + EscapeHTMLTextW(hint) + u'"';
    case rvsfRTF: {
      QString h = hint;
      // The switch argument is enclosed in double quotes, so a double quote inside the hint would
      // end it early; apostrophes take their place.
      h.replace(u'"', u'\'');
      return QStringLiteral("\\o \"") + h + u'"';
    }
    case rvsfDocX:
      return QStringLiteral("w:tooltip=\"") + EscapeXMLTextW(hint) + u'"';
    default:
      return hint;
  }
}

// Goes just before the closing bracket of a tag without content, since XHTML requires such tags to
// be closed.
QByteArray XHTMLEmptyTagEnd(TRVSaveOptions saveOptions) {
  return saveOptions.Has(rvsoXHTML) ? QByteArray(" /") : QByteArray();
}

// XHTML does not allow an attribute without a value, so the name is repeated as the value; plain
// HTML gets the bare name.
QByteArray HTMLBoolAttribute(const QByteArray& name, TRVSaveOptions saveOptions) {
  return saveOptions.Has(rvsoXHTML) ? name + "=\"" + name + '"' : name;
}

QByteArray HTMLIntAttributeA(int value, TRVSaveOptions saveOptions) {
  QByteArray s = QByteArray::number(value);
  return saveOptions.Has(rvsoXHTML) ? '"' + s + '"' : s;
}

QString HTMLIntAttributeW(int value, TRVSaveOptions saveOptions) {
  return QString::fromLatin1(HTMLIntAttributeA(value, saveOptions));
}

// A value that already has its quotes is returned unchanged, so calling this twice does not double
// them. Outside XHTML nothing is added, and the value must then be able to stand without quotes.
QByteArray QuoteHTMLAttribute(const QByteArray& value, TRVSaveOptions saveOptions) {
  if (!saveOptions.Has(rvsoXHTML)) return value;
  if (!value.isEmpty() && value.startsWith('"') && value.endsWith('"')) return value;
  return '"' + value + '"';
}

// A charset that is not listed gives an empty name, which callers have to take as having no
// charset to declare.
QByteArray CharsetToHTMLCharsetName(int charset) {
  switch (charset) {
    case 0: return "Windows-1252";
    case 128: return "shift_jis";
    case 129: return "EUC-KR";
    case 130: return "CP1361";
    case 134: return "gb2312";
    case 136: return "big5";
    case 161: return "Windows-1253";
    case 162: return "Windows-1254";
    case 163: return "Windows-1258";
    case 177: return "Windows-1255";
    case 178: return "Windows-1256";
    case 186: return "Windows-1257";
    case 204: return "Windows-1251";
    case 222: return "Windows-874";
    case 238: return "Windows-1250";
    case 255: return "ascii";
    default: return {};
  }
}

QString BackslashToSlash(const QString& path) {
  QString s = path;
  return s.replace(u'\\', u'/');
}

// Keeps letters and digits of any script and the length of the text: my file.1 becomes my_file_1.
// Different texts can give the same name, so the result is not a unique key.
QString MakeSafeName(const QString& text) {
  QString s = text;
  for (QChar& c : s)
    if (!c.isLetterOrNumber()) c = u'_';
  return s;
}

// With raw set the text is taken as finished HTML and returned untouched, and finalNbsp has no
// effect.
QByteArray EscapeHTMLTextA(const QByteArray& text, bool raw, bool finalNbsp) {
  if (raw) return text;
  QByteArray s = text;
  // The ampersand has to come first, or the ampersands of the entities added next would be escaped
  // again. ReplaceEachStrA is needed because the new text contains the old one; the space step
  // uses ReplaceAllStrA, since each replacement leaves a space that may pair with the next.
  ReplaceEachStrA(s, "&", "&amp;");
  ReplaceEachStrA(s, ">", "&gt;");
  ReplaceEachStrA(s, "<", "&lt;");
  // A run of n spaces keeps one real space at its end so that the browser may still break there.
  ReplaceAllStrA(s, "  ", "&nbsp; ");
  // A space at the very end may be dropped by the browser, so callers that need its width ask for
  // a non-breaking one.
  if (finalNbsp && s.endsWith(' ')) s = s.left(s.size() - 1) + "&nbsp;";
  return s;
}

QString EscapeXMLTextW(const QString& text) {
  QString s = text;
  // Ampersands go first so that those of the later entities stay single.
  s.replace(u'&', QStringLiteral("&amp;"));
  s.replace(u'>', QStringLiteral("&gt;"));
  s.replace(u'<', QStringLiteral("&lt;"));
  return s;
}

// Quotes are escaped last, after the ampersand step in EscapeXMLTextW, so the result can also be
// put inside a quoted attribute.
QString EscapeHTMLTextW(const QString& text) {
  QString s = EscapeXMLTextW(text);
  ReplaceAllStrW(s, QStringLiteral("  "), QStringLiteral("&nbsp; "));
  s.replace(u'"', QStringLiteral("&quot;"));
  return s;
}

QByteArray EscapeXMLTextA(const QByteArray& text) {
  QByteArray s = text;
  ReplaceEachStrA(s, "&", "&amp;");
  ReplaceEachStrA(s, ">", "&gt;");
  ReplaceEachStrA(s, "<", "&lt;");
  return s;
}

// Escaping after the UTF-8 conversion is sound because the bytes of a multi-byte UTF-8 character
// are all above 127 and so are not mistaken for markup.
QByteArray EncodeOOXMLText(const QString& text) { return EscapeXMLTextA(text.toUtf8()); }

// Adds the double quote to the escaped characters, since attribute values are enclosed in them.
QByteArray EncodeOOXMLAttr(const QString& text) { return EncodeOOXMLText(text).replace('"', "&quot;"); }

// Escapes text byte by byte for RTF. raw lets backslashes and braces through so that ready RTF
// keeps working, but hexEscape is tested first and overrides it. An opening brace becomes a
// backslash and a brace, or with hexEscape a backslash, an apostrophe and 7b.
QByteArray EscapeRTFTextA(const QByteArray& text, bool raw, bool specialCodes, bool hexEscape) {
  QByteArray out;
  out.reserve(text.size());
  for (char ch : text) {
    // char may be signed, so without this cast bytes above 127 would be negative, fail the range
    // tests and index the digit table out of bounds.
    auto b = static_cast<unsigned char>(ch);
    if (b == '\\' || b == '{' || b == '}') {
      if (hexEscape) {
        out += "\\'";
        out += kHexLower[b >> 4];
        out += kHexLower[b & 15];
      } else {
        if (!raw) out += '\\';
        out += ch;
      }
      continue;
    }
    // Control characters and bytes above 127 are written in hex even when raw is set, which keeps
    // the output in ASCII.
    if (b < 32 || b > 127) {
      // The two bytes that have RTF forms of their own use them only on request, because the bytes
      // mean these characters only in some code pages.
      if (specialCodes && b == 0x95) {
        out += "\\bullet ";
      } else if (specialCodes && b == 0xA0) {
        out += "\\~";
      } else {
        out += "\\'";
        out += kHexLower[b >> 4];
        out += kHexLower[b & 15];
      }
      continue;
    }
    out += ch;
  }
  return out;
}

// False is written out rather than left out, because a missing property would let the value of the
// parent style through.
QByteArray OOXMLBoolProperty(const QByteArray& name, bool value) {
  return value ? "<w:" + name + "/>" : "<w:" + name + " w:val=\"0\"/>";
}

// The value goes in as it stands, so text from outside must pass through EncodeOOXMLAttr first.
QByteArray OOXMLValProperty(const QByteArray& name, const QByteArray& value) {
  return "<w:" + name + " w:val=\"" + value + "\"/>";
}

QByteArray OOXMLIntProperty(const QByteArray& name, int value) {
  return OOXMLValProperty(name, QByteArray::number(value));
}

QByteArray OOXMLColorProperty(const QByteArray& name, TColor color) {
  return OOXMLValProperty(name, ColorToOOXMLHex(color));
}

// Builds the namespace declarations for the root tag of an OOXML part. Unknown prefixes are passed
// over. Repeated ones are written again, and XML forbids a repeated attribute, so callers must
// name each namespace once.
QByteArray MakeOOXMLNamespaces(const QList<QByteArray>& prefixes) {
  struct Ns {
    const char* Prefix;
    const char* Uri;
  };
  static const Ns kKnown[] = {
      {"cp", "http://schemas.openxmlformats.org/package/2006/metadata/core-properties"},
      {"dc", "http://purl.org/dc/elements/1.1/"},
      {"m", "http://schemas.openxmlformats.org/officeDocument/2006/math"},
      {"o", "urn:schemas-microsoft-com:office:office"},
      {"r", "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
      {"v", "urn:schemas-microsoft-com:vml"},
      {"ve", "http://schemas.openxmlformats.org/markup-compatibility/2006"},
      {"w", "http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
      {"wp", "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
      {"w10", "urn:schemas-microsoft-com:office:word"},
      {"wne", "http://schemas.microsoft.com/office/word/2006/wordml"},
  };
  QByteArray out;
  for (const QByteArray& p : prefixes) {
    for (const Ns& ns : kKnown) {
      QByteArray known(ns.Prefix);
      // For m, o and r the first letter is enough: a prefix such as rel declares r. The empty test
      // must stand before the first character is read.
      bool byLetter = (known == "m" || known == "o" || known == "r") && !p.isEmpty() && p[0] == known[0];
      if (p == known || byLetter) {
        AppendWithSpaceA(out, "xmlns:" + known + "=\"" + ns.Uri + '"');
        // A prefix yields one declaration at most, even if further entries would match.
        break;
      }
    }
  }
  return out;
}

// Takes the largest step that still fits until nothing is left. 1994 gives M, CM, XC and IV, which
// makes MCMXCIV. Numbers below 1 have no Roman form and give a question mark.
QByteArray IntToRoman(int n) {
  if (n < 1) return "?";
  // The steps must stay in falling order with the subtractive pairs between the plain letters;
  // without 900, for instance, 900 would come out as DCCCC.
  static const struct {
    int Value;
    const char* Text;
  } kSteps[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
                {40, "XL"},  {10, "X"},   {9, "IX"},   {5, "V"},    {4, "IV"},   {1, "I"}};
  QByteArray s;
  for (const auto& step : kSteps)
    while (n >= step.Value) {
      s += step.Text;
      n -= step.Value;
    }
  return s;
}

// Counts A to Z, then AA, AB and so on; zero and negative numbers give empty text.
QByteArray IntToLetters(int n) {
  QByteArray s;
  while (n > 0) {
    // There is no letter for zero, so each digit runs from 1 to 26 and is moved to 0 to 25 first.
    // 28 becomes 27, giving B with 1 left over; 1 becomes 0, giving A, so the result is AB.
    --n;
    s.prepend(char('A' + n % 26));
    n /= 26;
  }
  return s;
}

// A count of zero or less removes the tabs.
QByteArray ExpandTabsA(const QByteArray& text, int count) {
  QByteArray s = text;
  return s.replace('\t', QByteArray(qMax(count, 0), ' '));
}

// Walks the text by whole units, so a unit such as U+0109, whose low byte equals a tab, is left
// alone. An odd byte at the end is dropped.
QByteArray ExpandTabsRawW(const QByteArray& rawText, int count) {
  QByteArray out;
  for (qsizetype i = 0; i + 1 < rawText.size(); i += 2) {
    if (rawText[i] == '\t' && rawText[i + 1] == 0) {
      // The length is given because the second byte is zero and would otherwise end the text.
      for (int k = 0; k < count; ++k) out += QByteArray(" \0", 2);
    } else {
      out += rawText.mid(i, 2);
    }
  }
  return out;
}

// Searches from the start again after each replacement, so matches formed by the replacement are
// replaced too: three spaces become two non-breaking ones and a plain one. The new text must not
// contain the old text, or the loop would not end.
void ReplaceAllStrA(QByteArray& s, const QByteArray& oldText, const QByteArray& newText) {
  if (oldText.isEmpty()) return;
  for (qsizetype p = s.indexOf(oldText); p >= 0; p = s.indexOf(oldText)) s.replace(p, oldText.size(), newText);
}

void ReplaceAllStrW(QString& s, const QString& oldText, const QString& newText) {
  if (oldText.isEmpty()) return;
  for (qsizetype p = s.indexOf(oldText); p >= 0; p = s.indexOf(oldText)) s.replace(p, oldText.size(), newText);
}

// Goes on behind the inserted text, so the new text may contain the old one, as when an ampersand
// becomes its entity. Matches that arise across the seam are left.
void ReplaceEachStrA(QByteArray& s, const QByteArray& oldText, const QByteArray& newText) {
  if (oldText.isEmpty()) return;
  for (qsizetype p = s.indexOf(oldText); p >= 0; p = s.indexOf(oldText, p + newText.size()))
    s.replace(p, oldText.size(), newText);
}

void ReplaceEachStrW(QString& s, const QString& oldText, const QString& newText) {
  if (oldText.isEmpty()) return;
  for (qsizetype p = s.indexOf(oldText); p >= 0; p = s.indexOf(oldText, p + newText.size()))
    s.replace(p, oldText.size(), newText);
}

// Only ASCII characters are compared. Without the test below 128 the cast would cut U+012F down to
// a slash and replace it by mistake.
void ReplaceCharsInSetW(QString& s, const QByteArray& chars, QChar c) {
  for (QChar& ch : s)
    if (ch.unicode() < 128 && chars.contains(char(ch.unicode()))) ch = c;
}

// Builds a new array instead of inserting in place, so an added c is not examined again even when
// it is itself in chars, as with a backslash that escapes backslashes.
void InsertBeforeCharsInSetA(QByteArray& s, char c, const QByteArray& chars) {
  QByteArray out;
  for (char ch : s) {
    if (chars.contains(ch)) out += c;
    out += ch;
  }
  s = out;
}

// The separator appears only between two texts that both have content, so callers can append
// optional parts without checking them.
void AppendWithSeparatorA(QByteArray& s, const QByteArray& t, const QByteArray& separator) {
  if (s.isEmpty())
    s = t;
  else if (!t.isEmpty())
    s += separator + t;
}

void AppendWithSeparatorW(QString& s, const QString& t, const QString& separator) {
  if (s.isEmpty())
    s = t;
  else if (!t.isEmpty())
    s += separator + t;
}

void AppendWithSpaceA(QByteArray& s, const QByteArray& t) { AppendWithSeparatorA(s, t, " "); }
void AppendWithSpaceW(QString& s, const QString& t) { AppendWithSeparatorW(s, t, QStringLiteral(" ")); }

// Opens the tags that take text from style d to style s. With relative set only the differences
// are written, otherwise the full style with a font tag. TextStyleToHTMLCloseTags undoes this and
// must get the same s, d and relative.
QString TextStyleToHTMLOpenTags(const TFontInfo& s, const TFontInfo& d, bool relative, TRVSaveOptions options) {
  QString attributes;
  if (!relative || s.Size != d.Size)
    attributes += QStringLiteral(" size=") + HTMLIntAttributeW(FontSizeToHTMLSize(s.Size), options);
  if (!relative || s.Color != d.Color) attributes += QStringLiteral(" color=") + ColorToHTMLW(s.Color, true);
  if (!relative || s.FontName.compare(d.FontName, Qt::CaseInsensitive) != 0)
    attributes += QStringLiteral(" face=\"") + s.FontName + u'"';
  QString r;
  if (!attributes.isEmpty()) r = QStringLiteral("<font") + attributes + u'>';
  static const struct {
    int Bit;
    const char *Open, *Close;
  } kTags[] = {{fsBold, "<b>", "</b>"}, {fsItalic, "<i>", "</i>"}, {fsUnderline, "<u>", "</u>"},
               {fsStrikeOut, "<s>", "</s>"}};
  // A style that d has and s lacks is switched off by closing its tag, and the closing function
  // opens it again. With d bold, s italic and the same font, this closes bold and opens italic.
  if (relative) {
    for (int i = 3; i >= 0; --i)
      if ((d.Style & kTags[i].Bit) && !(s.Style & kTags[i].Bit)) r += QLatin1String(kTags[i].Close);
    for (const auto& t : kTags)
      if ((s.Style & t.Bit) && !(d.Style & t.Bit)) r += QLatin1String(t.Open);
  } else {
    for (const auto& t : kTags)
      if (s.Style & t.Bit) r += QLatin1String(t.Open);
  }
  // An explicit subscript or superscript type decides; the vertical shift counts only for the
  // normal type, negative for subscript and positive for superscript. d is not consulted, even in
  // relative mode.
  if (s.SubSuperScriptType == rvsssSubscript || (s.SubSuperScriptType == rvsssNormal && s.VShift < 0))
    r += QStringLiteral("<sub>");
  else if (s.SubSuperScriptType == rvsssSuperScript || (s.SubSuperScriptType == rvsssNormal && s.VShift > 0))
    r += QStringLiteral("<sup>");
  return r;
}

// Mirrors TextStyleToHTMLOpenTags step by step, so a change to a condition in one must be made in
// the other.
QByteArray TextStyleToHTMLCloseTags(const TFontInfo& s, const TFontInfo& d, bool relative) {
  QByteArray r;
  // Subscript and superscript were opened last, so they are closed first.
  if (s.SubSuperScriptType == rvsssSubscript || (s.SubSuperScriptType == rvsssNormal && s.VShift < 0))
    r += "</sub>";
  else if (s.SubSuperScriptType == rvsssSuperScript || (s.SubSuperScriptType == rvsssNormal && s.VShift > 0))
    r += "</sup>";
  // Holds the same styles as the table of the opening function in reverse, so that inner tags
  // close before outer ones.
  static const struct {
    int Bit;
    const char *Open, *Close;
  } kTags[] = {{fsStrikeOut, "<s>", "</s>"}, {fsUnderline, "<u>", "</u>"}, {fsItalic, "<i>", "</i>"},
               {fsBold, "<b>", "</b>"}};
  if (relative) {
    for (const auto& t : kTags)
      if ((s.Style & t.Bit) && !(d.Style & t.Bit)) r += t.Close;
    for (int i = 3; i >= 0; --i)
      if ((d.Style & kTags[i].Bit) && !(s.Style & kTags[i].Bit)) r += kTags[i].Open;
  } else {
    for (const auto& t : kTags)
      if (s.Style & t.Bit) r += t.Close;
  }
  // Must stay the same test as the one that opened the font tag; in the full form that tag is
  // there in every case.
  if (!relative || s.Size != d.Size || s.Color != d.Color || s.FontName.compare(d.FontName, Qt::CaseInsensitive) != 0)
    r += "</font>";
  return r;
}

namespace {
// A marker font as a text style, so that the text-style forms serve it.
void MarkerAsStyle(TFontInfo& s, const TFont& font, const TFontInfo& d, bool compareFace) {
  // Starting from d means that properties a font does not carry show no difference, and AssignFont
  // then lays the marker font over it. Script type and shift are reset because d may have them and
  // the marker must not inherit them.
  s.Assign(d);
  s.AssignFont(font);
  s.SubSuperScriptType = rvsssNormal;
  s.VShift = 0;
  // Taking over the face name of d makes the comparison find no difference, so no face attribute
  // is written.
  if (!compareFace) s.FontName = d.FontName;
}
}  // namespace

QString FontToHTMLOpenTags(const TFont& font, const TFontInfo& d, bool compareFace, TRVSaveOptions options) {
  TFontInfo s;
  MarkerAsStyle(s, font, d, compareFace);
  return TextStyleToHTMLOpenTags(s, d, true, options);
}

// Rebuilds the same temporary style as FontToHTMLOpenTags, so compareFace and d must be the same
// in both calls for the tags to balance.
QByteArray FontToHTMLCloseTags(const TFont& font, const TFontInfo& d, bool compareFace) {
  TFontInfo s;
  MarkerAsStyle(s, font, d, compareFace);
  return TextStyleToHTMLCloseTags(s, d, true);
}

// Writes raw UTF-16 text as RTF in ASCII. ASCII characters go out directly or escaped, some others
// as keywords, and the rest as numbers followed by fallback bytes for readers without Unicode.
// currentUC1 says how many fallback characters the reader skips at this point: one if true, none
// if false.
void WriteRTFUnicodeText(QIODevice& stream, const TRVRawByteString& rawText, TRVCodePage codePage, bool hexEscape,
                         bool doubleBackslash, bool raw, bool writeFallback, bool currentUC1) {
  // uc follows the skip count the reader has in force, so that a new count is written only when it
  // changes.
  const int start = currentUC1 ? 1 : 0;
  int uc = start;
  QByteArray out;
  out.reserve(rawText.size());
  for (qsizetype i = 0; i + 1 < rawText.size(); i += 2) {
    const char16_t c = static_cast<unsigned char>(rawText[i]) | (static_cast<unsigned char>(rawText[i + 1]) << 8);
    if (c >= 32 && c < 128 && c != '\\' && c != '{' && c != '}') {
      out += static_cast<char>(c);  // plain ASCII, the bulk of most text
      continue;
    }
    if (c >= 1 && c < 128) {
      // Where the text is parsed twice, the RTF reader turns four backslashes into two, and these
      // stand for one in the second pass.
      if (doubleBackslash && !raw && c == '\\')
        out += "\\\\\\\\";
      else
        out += EscapeRTFTextA(QByteArray(1, static_cast<char>(c)), raw, false, hexEscape);
      continue;
    }
    if (!raw) {
      // Characters with a keyword take no fallback bytes and leave the skip count alone.
      const char* keyword = nullptr;
      switch (c) {
        case 0x0095: keyword = "\\bullet "; break;
        case 0x00A0: keyword = "\\~"; break;
        case 0x00AD: keyword = "\\-"; break;
        case 0x2002: keyword = "{\\enspace }"; break;
        case 0x2003: keyword = "{\\emspace }"; break;
        case 0x2005: keyword = "{\\qmspace }"; break;
        case 0x200C: keyword = "\\zwnj"; break;
        case 0x200D: keyword = "\\zwj"; break;
        case 0x2013: keyword = "\\endash "; break;
        case 0x2014: keyword = "\\emdash "; break;
        case 0x2018: keyword = "\\lquote "; break;
        case 0x2019: keyword = "\\rquote "; break;
        case 0x201C: keyword = "\\ldblquote "; break;
        case 0x201D: keyword = "\\rdblquote "; break;
        default: break;
      }
      if (keyword) {
        out += keyword;
        continue;
      }
    }
    QByteArray fallback;
    // When the reader skips one character after each number, a fallback must follow even if none
    // was asked for, or the reader would swallow real text.
    const bool withFallback = writeFallback || currentUC1;
    if (withFallback) {
      const QChar ch(c);
      fallback = UnicodeToCodePage(codePage, QStringView(&ch, 1));
      // The skip count must equal the number of fallback bytes. In a Chinese code page U+4E2D
      // gives the two bytes d6 d0, so with a count of 1 in force a count of 2 is written first,
      // then 20013 and both bytes in hex.
      if (fallback.size() != uc) {
        uc = static_cast<int>(fallback.size());
        out += "\\uc" + QByteArray::number(uc);
      }
    }
    out += "\\u";
    out += QByteArray::number(static_cast<unsigned>(c));
    // The space ends the number, so a digit that follows is not read as part of it; RTF readers
    // drop it.
    out += ' ';
    // raw is not handed on: a fallback byte that equals a brace or backslash has to be escaped
    // even within ready RTF.
    if (withFallback) out += EscapeRTFTextA(fallback, false, true, hexEscape);
  }
  // Puts the skip count back to what the caller had, because the text that follows relies on it.
  if (uc != start) out += "\\uc" + QByteArray::number(start);
  StreamWriteText(stream, out);
}

// Collects in memory what WriteRTFUnicodeText would stream; backslashes are not doubled for a
// second parse.
QByteArray EscapeRTFTextW(const QString& text, TRVCodePage codePage, bool hexEscape, bool raw, bool writeFallback,
                          bool currentUC1) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  WriteRTFUnicodeText(buffer, Raw(text), codePage, hexEscape, false, raw, writeFallback, currentUC1);
  return buffer.data();
}

QByteArray EscapeRTFTextWDefault(const QString& text, TRVCodePage codePage, bool currentUC1) {
  return EscapeRTFTextW(text, codePage, false, false, true, currentUC1);
}

// Gives the byte codes a symbol font uses. Units U+F000 to U+F0FF hold the code in their low byte,
// so U+F0B7 gives B7. Lower units go through the ANSI code page, and higher ones are dropped.
QByteArray RawUnicodeToFontBytes(const TRVRawByteString& rawText) {
  QByteArray out;
  for (qsizetype i = 0; i + 1 < rawText.size(); i += 2) {
    const char16_t c = static_cast<unsigned char>(rawText[i]) | (static_cast<unsigned char>(rawText[i + 1]) << 8);
    if (c >= 0xF000 && c <= 0xF0FF) {
      out += static_cast<char>(c & 0xFF);
    } else if (c < 0xF000) {
      const QChar ch(c);
      out += UnicodeToCodePage(CP_ACP, QStringView(&ch, 1));
    }
  }
  return out;
}

TRVRawByteString SymbolTextToRawUnicode(const QByteArray& text) {
  TRVRawByteString raw;
  for (char b : text) {
    const int code = static_cast<unsigned char>(b);
    // The tables have 223 entries for codes 32 to 254, so this test has to come before the lookup.
    if (code < 32 || code > 254) continue;
    // A zero entry means there is no such character, and nothing is added, so the result can have
    // fewer characters than the text. Code B7 is 183, entry 151, and gives U+2022.
    if (char16_t u = kSymbolToUnicode[code - 32]) AppendUnit(raw, u);
  }
  return raw;
}

// Unlike the Symbol version this drops nothing: codes outside the table become a bullet, so each
// byte gives exactly one unit.
TRVRawByteString WingdingsTextToRawUnicode(const QByteArray& text) {
  TRVRawByteString raw;
  for (char b : text) {
    const int code = static_cast<unsigned char>(b);
    AppendUnit(raw, code < 32 || code > 254 ? char16_t(0x2022) : kWingdingsToUnicode[code - 32]);
  }
  return raw;
}

// Works in two steps, first to font bytes and then through the table, so U+F0B7 ends up as U+2022.
TRVRawByteString SymbolRawToUnicode(const TRVRawByteString& rawText) {
  return SymbolTextToRawUnicode(RawUnicodeToFontBytes(rawText));
}

TRVRawByteString WingdingsRawToUnicode(const TRVRawByteString& rawText) {
  return WingdingsTextToRawUnicode(RawUnicodeToFontBytes(rawText));
}

// In UTF-8 the characters themselves are written, escaped like other HTML text. Otherwise the
// entity table is used, whose output is plain ASCII and so reads the same in any page charset
// based on ASCII.
QByteArray SymbolFontTextToHTML(const QByteArray& text, bool utf8, bool finalNbsp) {
  if (utf8) return EscapeHTMLTextA(RawUnicodeToString(SymbolTextToRawUnicode(text)).toUtf8(), false, finalNbsp);
  QByteArray out;
  for (char b : text) {
    const int code = static_cast<unsigned char>(b);
    if (code < 32 || code > 254) continue;
    if (const char* entry = kSymbolHTML[code - 32]) out += entry;
  }
  if (finalNbsp && out.endsWith(' ')) out = out.left(out.size() - 1) + "&nbsp;";
  return out;
}

// Outside UTF-8 each character is written as a decimal reference, a space as 32, so the text does
// not end in a plain space and finalNbsp matters only for UTF-8.
QByteArray WingdingsTextToHTML(const QByteArray& text, bool utf8, bool finalNbsp) {
  if (utf8) return EscapeHTMLTextA(RawUnicodeToString(WingdingsTextToRawUnicode(text)).toUtf8(), false, finalNbsp);
  QByteArray out;
  for (char b : text) {
    const int code = static_cast<unsigned char>(b);
    const char16_t u = code < 32 || code > 254 ? char16_t(0x2022) : kWingdingsToUnicode[code - 32];
    out += "&#" + QByteArray::number(static_cast<int>(u)) + ';';
  }
  return out;
}

}  // namespace tavrino::rv
