/*
 * Builds small pieces of HTML, CSS, RTF and OOXML: colours, font styles, attributes, escaped text
 * and list numbers. No state is kept between calls. The StreamWrite functions send bytes to a
 * device, the Replace, Insert and Append helpers change their first argument in place, and the
 * rest return new strings. The HTML and XML escapers rest on string replacement, where the order
 * of the steps matters. Names ending in A work on bytes, those ending in W on UTF-16 text.
 */
#include "richtext/rvoutput.h"

#include <cmath>

namespace tavrino::rv {

namespace {
const char kHexLower[] = "0123456789abcdef";
const char kHexUpper[] = "0123456789ABCDEF";

// Emits the lowest byte first, because TColor keeps red there: a converted value of 0x123456 gives
// 563412.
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

// Compares the whole name, so "Wingdings 2" does not match.
bool IsSymbolOrWingdings(const QString& name) {
  return name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0 ||
         name.compare(QLatin1String("Wingdings"), Qt::CaseInsensitive) == 0;
}
}  // namespace

void StreamWriteText(QIODevice& stream, const QByteArray& s) {
  if (!s.isEmpty()) stream.write(s);
}

// An empty s still writes the CR LF, unlike StreamWriteText, which then writes nothing.
void StreamWriteLine(QIODevice& stream, const QByteArray& s) { stream.write(s + "\r\n"); }

void StreamWriteTextOptLine(QIODevice& stream, const QByteArray& s, bool newLine) {
  if (newLine)
    StreamWriteLine(stream, s);
  else
    StreamWriteText(stream, s);
}

// clNone gives an empty result even when quoted is set, so a caller can tell "no colour" from a
// colour.
QByteArray ColorToHTMLA(TColor color, bool quoted) {
  if (color == clNone) return {};
  QByteArray s = '#' + RgbHex(color == clWindowText ? clBlack : color, kHexLower);
  return quoted ? '"' + s + '"' : s;
}

QString ColorToHTMLW(TColor color, bool quoted) { return QString::fromLatin1(ColorToHTMLA(color, quoted)); }

QByteArray ColorToCSS(TColor color) { return color == clNone ? QByteArray("transparent") : ColorToHTMLA(color); }

// OOXML takes the six digits without '#', and "auto" leaves the choice of colour to the reading
// program.
QByteArray ColorToOOXMLHex(TColor color) {
  if (color == clWindowText || color == clNone) return "auto";
  return RgbHex(color, kHexUpper);
}

QByteArray FontToCSS(const TFont& font, bool withFamily) {
  QByteArray s;
  if (font.Style & fsBold) AppendWithSpaceA(s, "font-weight: bold;");
  if (font.Style & fsItalic) AppendWithSpaceA(s, "font-style: italic;");
  // Without a positive point size the font is described by its pixel height instead.
  if (font.Size < 1)
    AppendWithSpaceA(s, "font-size: " + QByteArray::number(font.PixelHeight()) + "px;");
  else
    AppendWithSpaceA(s, "font-size: " + QByteArray::number(font.Size) + "pt;");
  if (withFamily) {
    // Text from these fonts is shown with Unicode fonts, so their own names are not written.
    if (IsSymbolOrWingdings(font.Name))
      AppendWithSpaceA(s, "font-family: 'Arial Unicode MS', 'Lucida Sans Unicode', 'Arial';");
    else
      AppendWithSpaceA(s, "font-family: '" + font.Name.toUtf8() + "';");
  }
  // Both styles must share one declaration, since a second text-decoration would override the
  // first: together they give "underline line-through".
  QByteArray decoration;
  if (font.Style & fsUnderline) AppendWithSpaceA(decoration, "underline");
  if (font.Style & fsStrikeOut) AppendWithSpaceA(decoration, "line-through");
  if (!decoration.isEmpty()) s = s + " text-decoration: " + decoration + ';';
  s = s + " color: " + ColorToHTMLA(font.Color) + ';';
  return s;
}

// Maps points to the seven steps of the HTML font size attribute; each bound belongs to the lower
// step, so 12 gives 3 and 13 gives 4.
int FontSizeToHTMLSize(int size) {
  if (size <= 8) return 1;
  if (size <= 10) return 2;
  if (size <= 12) return 3;
  if (size <= 14) return 4;
  if (size <= 18) return 5;
  if (size <= 24) return 6;
  return 7;
}

QString FormatHintAttribute(TRVSaveFormat saveFormat, const QString& hint) {
  if (hint.isEmpty()) return {};
  switch (saveFormat) {
    case rvsfHTML:
      // Relies on EscapeHTMLTextW turning double quotes into &quot;, or a quote in the hint would
      // end the attribute.
      return QStringLiteral("title=\"") + EscapeHTMLTextW(hint) + u'"';
    case rvsfRTF: {
      QString h = hint;
      // A double quote would end the \o argument early, so it becomes a single one.
      h.replace(u'"', u'\'');
      return QStringLiteral("\\o \"") + h + u'"';
    }
    case rvsfDocX:
      return QStringLiteral("w:tooltip=\"") + EscapeXMLTextW(hint) + u'"';
    default:
      return hint;
  }
}

QByteArray XHTMLEmptyTagEnd(TRVSaveOptions saveOptions) {
  return saveOptions.Has(rvsoXHTML) ? QByteArray(" /") : QByteArray();
}

// XHTML allows no attribute without a value, so "nowrap" becomes nowrap="nowrap" there and stays
// bare in HTML.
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

QByteArray QuoteHTMLAttribute(const QByteArray& value, TRVSaveOptions saveOptions) {
  if (!saveOptions.Has(rvsoXHTML)) return value;
  // A value that arrives quoted, such as one from ColorToHTMLA with quoted set, must not get a
  // second pair.
  if (!value.isEmpty() && value.startsWith('"') && value.endsWith('"')) return value;
  return '"' + value + '"';
}

// An unlisted charset gives an empty name, not a default, so the caller has to handle that case.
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

// Replaces one for one, so the length stays the same and different texts can end up equal: "a b"
// and "a.b" both give "a_b". A character stored as a surrogate pair becomes two underscores.
QString MakeSafeName(const QString& text) {
  QString s = text;
  for (QChar& c : s)
    if (!c.isLetterOrNumber()) c = u'_';
  return s;
}

QByteArray EscapeHTMLTextA(const QByteArray& text, bool raw, bool finalNbsp) {
  if (raw) return text;
  QByteArray s = text;
  // The ampersand goes first; later it would also hit the entities just written and turn &gt; into
  // &amp;gt;.
  ReplaceEachStrA(s, "&", "&amp;");
  ReplaceEachStrA(s, ">", "&gt;");
  ReplaceEachStrA(s, "<", "&lt;");
  // A run of n spaces keeps one real space at its end so that the browser may still break there.
  ReplaceAllStrA(s, "  ", "&nbsp; ");
  // Runs after the pair replacement, so "a" with two spaces ends as a&nbsp;&nbsp; and no plain
  // space is left at the end.
  if (finalNbsp && s.endsWith(' ')) s = s.left(s.size() - 1) + "&nbsp;";
  return s;
}

QString EscapeHTMLTextW(const QString& text) {
  QString s = text;
  s.replace(u'&', QStringLiteral("&amp;"));
  s.replace(u'>', QStringLiteral("&gt;"));
  s.replace(u'<', QStringLiteral("&lt;"));
  ReplaceAllStrW(s, QStringLiteral("  "), QStringLiteral("&nbsp; "));
  // Has to follow the ampersand step, which would otherwise break &quot; apart. EscapeHTMLTextA
  // leaves quotes alone.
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

QString EscapeXMLTextW(const QString& text) {
  QString s = text;
  s.replace(u'&', QStringLiteral("&amp;"));
  s.replace(u'>', QStringLiteral("&gt;"));
  s.replace(u'<', QStringLiteral("&lt;"));
  return s;
}

// Escaping after the conversion works because UTF-8 never uses the bytes of &, < or > inside a
// longer sequence.
QByteArray EncodeOOXMLText(const QString& text) { return EscapeXMLTextA(text.toUtf8()); }

// Here raw only drops the backslash before \, { and }; control and high bytes are escaped
// regardless. When hexEscape is set it wins over raw, and '{' becomes \'7b.
QByteArray EscapeRTFTextA(const QByteArray& text, bool raw, bool specialCodes, bool hexEscape) {
  QByteArray out;
  out.reserve(text.size());
  for (char ch : text) {
    // Where char is signed, a high byte would be negative and fail the range test and the table
    // index below.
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
    if (b < 32 || b > 127) {
      if (specialCodes && b == 0x95) {
        // The space ends the control word and is swallowed by the RTF reader; without it a
        // following letter would join the word.
        out += "\\bullet ";
      } else if (specialCodes && b == 0xA0) {
        out += "\\~";
      } else {
        out += "\\'";
        // Byte 0xE9 is written as \'e9.
        out += kHexLower[b >> 4];
        out += kHexLower[b & 15];
      }
      continue;
    }
    out += ch;
  }
  return out;
}

// False is written out rather than omitted, so that it can switch off a property inherited from a
// style.
QByteArray OOXMLBoolProperty(const QByteArray& name, bool value) {
  return value ? "<w:" + name + "/>" : "<w:" + name + " w:val=\"0\"/>";
}

// The value goes in as it is, so it must already be escaped.
QByteArray OOXMLValProperty(const QByteArray& name, const QByteArray& value) {
  return "<w:" + name + " w:val=\"" + value + "\"/>";
}

QByteArray OOXMLIntProperty(const QByteArray& name, int value) {
  return OOXMLValProperty(name, QByteArray::number(value));
}

QByteArray OOXMLColorProperty(const QByteArray& name, TColor color) {
  return OOXMLValProperty(name, ColorToOOXMLHex(color));
}

// Declares namespaces in the order of the prefixes and ignores unknown ones. The list should name
// each only once, as a repeat would be declared twice and XML forbids duplicate attributes.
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
      // These three match on the first letter alone, so "r1" declares xmlns:r. The others need the
      // full prefix, which keeps "w10" from being taken for "w".
      bool byLetter = (known == "m" || known == "o" || known == "r") && !p.isEmpty() && p[0] == known[0];
      if (p == known || byLetter) {
        AppendWithSpaceA(out, "xmlns:" + known + "=\"" + ns.Uri + '"');
        break;
      }
    }
  }
  return out;
}

// Takes the largest step that still fits, so the table must stay in descending order with pairs
// such as CM included. 1994 gives M, CM, XC, IV; 4000 gives MMMM.
QByteArray IntToRoman(int n) {
  if (n < 1) return "?";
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

QByteArray IntToLetters(int n) {
  QByteArray s;
  while (n > 0) {
    // There is no zero digit, so each round shifts to 0..25 first. 28 becomes 27, giving B and
    // leaving 1, which becomes 0 and gives A: "AB". Numbers below 1 give an empty string.
    --n;
    s.prepend(char('A' + n % 26));
    n /= 26;
  }
  return s;
}

// Each tab becomes the same number of spaces, whatever its column; a count of zero or less removes
// tabs.
QByteArray ExpandTabsA(const QByteArray& text, int count) {
  QByteArray s = text;
  return s.replace('\t', QByteArray(qMax(count, 0), ' '));
}

// Works on UTF-16 bytes, low byte first, and steps by whole units so that a 9 in half of another
// character is not taken for a tab. An odd last byte is dropped.
QByteArray ExpandTabsRawW(const QByteArray& rawText, int count) {
  QByteArray out;
  for (qsizetype i = 0; i + 1 < rawText.size(); i += 2) {
    if (rawText[i] == '\t' && rawText[i + 1] == 0) {
      // The explicit length keeps the zero byte, which would otherwise end the literal.
      for (int k = 0; k < count; ++k) out += QByteArray(" \0", 2);
    } else {
      out += rawText.mid(i, 2);
    }
  }
  return out;
}

// Searches again from the start after each change, so text formed by a replacement is replaced
// too: three spaces become &nbsp;&nbsp; and one space. newText must not contain oldText, or the
// loop never ends.
void ReplaceAllStrA(QByteArray& s, const QByteArray& oldText, const QByteArray& newText) {
  if (oldText.isEmpty()) return;
  for (qsizetype p = s.indexOf(oldText); p >= 0; p = s.indexOf(oldText)) s.replace(p, oldText.size(), newText);
}

void ReplaceAllStrW(QString& s, const QString& oldText, const QString& newText) {
  if (oldText.isEmpty()) return;
  for (qsizetype p = s.indexOf(oldText); p >= 0; p = s.indexOf(oldText)) s.replace(p, oldText.size(), newText);
}

// Resumes behind the inserted text, so newText may contain oldText, as in & to &amp;.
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

void ReplaceCharsInSetW(QString& s, const QByteArray& chars, QChar c) {
  // The range test comes before the narrowing cast, which would otherwise turn U+012F into '/'.
  for (QChar& ch : s)
    if (ch.unicode() < 128 && chars.contains(char(ch.unicode()))) ch = c;
}

// Builds a separate copy, so inserted characters are not examined themselves.
void InsertBeforeCharsInSetA(QByteArray& s, char c, const QByteArray& chars) {
  QByteArray out;
  for (char ch : s) {
    if (chars.contains(ch)) out += c;
    out += ch;
  }
  s = out;
}

// Puts the separator only between two non-empty parts, so callers can add optional pieces without
// leaving a stray one at either end.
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

}  // namespace tavrino::rv
