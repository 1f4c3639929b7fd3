/*
 * Turns the text values of skin INI files into rectangles, points, flags, font styles, alignments
 * and string lists, and back. Rectangles and points go through one filter that drops stray
 * characters before it converts, and their defaults for missing keys are lists that parse. A
 * stored item count is cut to the size of its section before it drives a loop.
 */
#include "skin/base/skinvalues.h"

#include <QRect>
#include <array>

#include "platform/system/inifile.h"
#include "platform/base/strutils.h"

namespace tavrino::skin {
namespace {

// Splits a number list into its first N fields; a field keeps its digits and a minus that comes
// before them, so the negative numbers the writers write read back.
template <size_t N>
std::array<int, N> ParseNumberFields(const QString& Text) {
  // The text is collected per field first and converted afterwards. "10, -20" gives "10" and
  // "-20"; in "1-2" the minus comes after a digit and is dropped, giving 12. A list that is too
  // short leaves an empty field, which StrToInt rejects.
  std::array<QString, N> fields;
  size_t field = 0;
  for (QChar c : Text) {
    if (c == u',') {
      // Leaving at the Nth comma keeps the index inside the array.
      if (++field == N) break;
    } else if (c >= u'0' && c <= u'9') {
      fields[field] += c;
    } else if (c == u'-' && fields[field].isEmpty()) {
      fields[field] = QStringLiteral("-");
    }
  }
  std::array<int, N> values{};
  for (size_t i = 0; i < N; ++i) values[i] = StrToInt(fields[i]);
  return values;
}

// Runs parallel to FontStyleBits: the same index must name the same style in both.
const char* const FontStyleWords[] = {"fsbold", "fsitalic", "fsunderline", "fsstrikeout"};
const TFontStyles FontStyleBits[] = {fsBold, fsItalic, fsUnderline, fsStrikeOut};

}  // namespace

QRect TRect::ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }

void ParseRectValue(const QString& Text, TRect& R) {
  auto v = ParseNumberFields<4>(Text);
  // R is assigned only after all four fields have converted, so an error leaves it unchanged.
  R = {v[0], v[1], v[2], v[3]};
}

void ParsePointValue(const QString& Text, TPoint& P) {
  auto v = ParseNumberFields<2>(Text);
  P = {v[0], v[1]};
}

void IniReadRect(const IniFile& IniFile, const QString& Section, const QString& Ident, TRect& R) {
  ParseRectValue(IniFile.ReadString(Section, Ident, QStringLiteral("0,0,0,0")), R);
}

void IniWriteRect(IniFile& IniFile, const QString& Section, const QString& Ident, const TRect& R) {
  IniFile.WriteString(Section, Ident, QStringLiteral("%1,%2,%3,%4").arg(R.Left).arg(R.Top).arg(R.Right).arg(R.Bottom));
}

void IniReadPoint(const IniFile& IniFile, const QString& Section, const QString& Ident, TPoint& P) {
  ParsePointValue(IniFile.ReadString(Section, Ident, QStringLiteral("0,0")), P);
}

void IniWritePoint(IniFile& IniFile, const QString& Section, const QString& Ident, const TPoint& P) {
  IniFile.WriteString(Section, Ident, QStringLiteral("%1,%2").arg(P.X).arg(P.Y));
}

bool IniReadBoolean(const IniFile& IniFile, const QString& Section, const QString& Ident) {
  // Only 1 counts as true; 2 or -1 reads as false.
  return IniFile.ReadInteger(Section, Ident, 0) == 1;
}

void IniWriteBoolean(IniFile& IniFile, const QString& Section, const QString& Ident, bool Value) {
  IniFile.WriteInteger(Section, Ident, Value ? 1 : 0);
}

TFontStyles IniReadFontStyles(const IniFile& IniFile, const QString& Section, const QString& Ident) {
  const QString text = IniFile.ReadString(Section, Ident, QString());
  TFontStyles styles = 0;
  // Each word is searched for as a substring, so order and separators do not matter, but case
  // does. A missing key gives no styles.
  for (int i = 0; i < 4; ++i)
    if (text.contains(QLatin1String(FontStyleWords[i]))) styles |= FontStyleBits[i];
  return styles;
}

void IniWriteFontStyles(IniFile& IniFile, const QString& Section, const QString& Ident, TFontStyles Styles) {
  QStringList words;
  for (int i = 0; i < 4; ++i)
    if (Styles & FontStyleBits[i]) words << QLatin1String(FontStyleWords[i]);
  IniFile.WriteString(Section, Ident, words.join(u','));
}

TAlignment IniReadAlignment(const IniFile& IniFile, const QString& Section, const QString& Ident) {
  const QString text = IniFile.ReadString(Section, Ident, QStringLiteral("tacenter"));
  if (text == QLatin1String("tacenter")) return taCenter;
  if (text == QLatin1String("taleftjustify")) return taLeftJustify;
  // Any text that is neither of the two words above ends here, while a missing key has already
  // become centred through the default.
  return taRightJustify;
}

void IniWriteAlignment(IniFile& IniFile, const QString& Section, const QString& Ident, TAlignment Value) {
  // Indexed by the enum value, so the order must follow TAlignment.
  static const char* const words[] = {"taleftjustify", "tarightjustify", "tacenter"};
  IniFile.WriteString(Section, Ident, QLatin1String(words[Value]));
}

int BoundedCount(const IniFile& IniFile, const QString& Section, const QString& Ident) {
  const int count = IniFile.ReadInteger(Section, Ident, 0);
  if (count <= 0) return 0;
  // A count of 1000000 in a section of 5 keys gives 5, so a damaged file cannot cause a huge loop.
  return std::min<qsizetype>(count, IniFile.ReadSection(Section).size());
}

void IniReadStrings(const IniFile& IniFile, const QString& Section, const QString& Ident, QStringList& List) {
  const int count = BoundedCount(IniFile, Section, Ident + QStringLiteral("count"));
  for (int i = 0; i < count; ++i) List << IniFile.ReadString(Section, QString::number(i), QString());
}

void IniWriteStrings(IniFile& IniFile, const QString& Section, const QString& Ident, const QStringList& List) {
  IniFile.WriteInteger(Section, Ident + QStringLiteral("count"), int(List.size()));
  // The item keys carry no Ident, so a section has room for one list only; a second one would
  // reuse the keys "0", "1" and so on.
  for (int i = 0; i < List.size(); ++i) IniFile.WriteString(Section, QString::number(i), List[i]);
}

bool RectInsideRect(const TRect& R1, const TRect& R2) {
  // The far corner of R1 is tested as a point too, so (0,0,10,10) does not lie inside itself but
  // does lie inside (0,0,11,11).
  auto inside = [&](int x, int y) { return R2.Left <= x && x < R2.Right && R2.Top <= y && y < R2.Bottom; };
  return inside(R1.Left, R1.Top) && inside(R1.Right, R1.Bottom);
}

}  // namespace tavrino::skin
