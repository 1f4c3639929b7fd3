/*
 * Turns style settings into ini text and back: numbers, Booleans, long strings, font styles and
 * whole marker fonts. The writers that take a default leave out a value equal to it, so the
 * matching reader has to be given the same default to restore it. A marker font travels as one
 * comma-separated line, made by ListFontToText and parsed by TextToListFont, and both rely on the
 * size and height conversions of TRVMarkerFont.
 */
#include "richtext/style/rvstyleini.h"

#include <cmath>

namespace tavrino::rv {

namespace {
const int kLongStringPiece = 500;

// Multiplies in double, so the product cannot overflow int, and rounds halves away from zero.
int MulDivRound(int a, int b, int c) {
  return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}
}  // namespace

// Without a "%s" the format comes back unchanged and word is dropped. The format "Font%s" with the
// word "Size" gives the key "FontSize".
QString FormatKey(const QString& fs, const QString& word) {
  QString s = fs;
  qsizetype p = s.indexOf(QLatin1String("%s"));
  if (p >= 0) s.replace(p, 2, word);
  return s;
}

void WriteIntegerIfChanged(IniFile& ini, const QString& section, const QString& key, int def, int value) {
  if (value != def) ini.WriteInteger(section, key, value);
}

void WriteBoolIfChanged(IniFile& ini, const QString& section, const QString& key, bool def, bool value) {
  if (value != def) ini.WriteString(section, key, value ? QStringLiteral("Yes") : QStringLiteral("No"));
}

// A text such as "1" or "True" reads as false even when def is true: def counts for a missing key.
bool ReadBool(const IniFile& ini, const QString& section, const QString& key, bool def) {
  QString text = ini.ReadString(section, key, def ? QStringLiteral("Yes") : QStringLiteral("No"));
  return text.toUpper() == QLatin1String("YES");
}

int ReadInt(const IniFile& ini, const QString& section, const QString& key, int def) {
  return ini.ReadInteger(section, key, def);
}

int ReadIntInRange(const IniFile& ini, const QString& section, const QString& key, int def, int lo, int hi) {
  int v = ini.ReadInteger(section, key, def);
  return v < lo || v > hi ? def : v;
}

// 1200 characters become key_0 and key_1 with 500 each and key_2 with 200; an empty value writes
// no key.
void WriteLongString(IniFile& ini, const QString& section, const QString& key, const QString& value) {
  for (qsizetype start = 0, n = 0; start < value.size(); start += kLongStringPiece, ++n)
    ini.WriteString(section, key + u'_' + QString::number(n), value.mid(start, kLongStringPiece));
}

QString ReadLongString(const IniFile& ini, const QString& section, const QString& key) {
  QString result;
  // The pieces carry no count, so the first missing or empty one ends the text.
  for (int n = 0;; ++n) {
    QString piece = ini.ReadString(section, key + u'_' + QString::number(n));
    if (piece.isEmpty()) break;
    result += piece;
  }
  return result;
}

QString FontStyleToLetters(TFontStyles style) {
  QString s;
  if (style & fsBold) s += u'B';
  if (style & fsItalic) s += u'I';
  if (style & fsUnderline) s += u'U';
  if (style & fsStrikeOut) s += u'S';
  return s;
}

TFontStyles LettersToFontStyle(const QString& text) {
  TFontStyles style = 0;
  for (QChar c : text) {
    switch (c.toUpper().unicode()) {
      case 'B': style |= fsBold; break;
      case 'I': style |= fsItalic; break;
      case 'S': style |= fsStrikeOut; break;
      case 'U': style |= fsUnderline; break;
      default: break;
    }
  }
  return style;
}

// Size 8 gives 8 * 96 / 72 = 10.67, so -11; SetHeight(-11) gets 8.25 and rounds back to 8.
int TRVMarkerFont::Height() const { return -MulDivRound(Size, 96, 72); }

void TRVMarkerFont::SetHeight(int height) {
  // A positive height is the cell height; both are taken as the character height here.
  Size = MulDivRound(std::abs(height), 72, 96);
}

bool TRVMarkerFont::IsEqual(const TFont& font) const {
  return Size == font.Size && Style == font.Style && Color == font.Color && Charset == font.Charset &&
         Name.compare(font.Name, Qt::CaseInsensitive) == 0;
}

bool TRVMarkerFont::IsDefault() const {
  return Size == 8 && Color == clWindowText && Charset == DEFAULT_CHARSET && Style == 0 &&
         Name.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0;
}

QString ListFontToText(const TRVMarkerFont& font) {
  // A colour without a name becomes "$" and eight hexadecimal digits, for example $00BDA28A.
  QString color = ColorToIdent(font.Color).value_or(
      u'$' + QStringLiteral("%1").arg(static_cast<uint32_t>(font.Color), 8, 16, QLatin1Char('0')).toUpper());
  return QStringLiteral("%1,%2,%3,%4,%5,%6")
      .arg(font.Name)
      .arg(font.Height())
      .arg(FontStyleToLetters(font.Style))
      .arg(static_cast<int>(font.Pitch))
      .arg(color)
      .arg(font.Charset);
}

void TextToListFont(const QString& text, TRVMarkerFont& font) {
  const QStringList fields = text.split(u',');
  bool ok = false;
  // Fields are taken by position. A missing field, or a number that does not parse or is out of
  // range, leaves that part of font as it was.
  for (int i = 0; i < fields.size() && i < 6; ++i) {
    const QString& f = fields[i];
    switch (i) {
      case 0: font.Name = f; break;
      case 1: {
        int h = f.trimmed().toInt(&ok);
        if (ok) font.SetHeight(h);
        break;
      }
      case 2: font.Style = LettersToFontStyle(f); break;
      case 3: {
        int p = f.trimmed().toInt(&ok);
        if (ok && p >= fpDefault && p <= fpFixed) font.Pitch = static_cast<TFontPitch>(p);
        break;
      }
      case 4: {
        QString t = f.trimmed();
        if (auto c = IdentToColor(t)) {
          font.Color = *c;
        } else {
          qint64 v = t.startsWith(u'$') ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok, 10);
          // Both signed and unsigned spellings of a 32-bit colour are accepted: -1 and $FFFFFFFF
          // give the same bits.
          if (ok && v >= INT32_MIN && v <= UINT32_MAX) font.Color = static_cast<TColor>(static_cast<uint32_t>(v));
        }
        break;
      }
      case 5: {
        int c = f.trimmed().toInt(&ok);
        if (ok && c >= 0 && c <= 255) font.Charset = c;
        break;
      }
      default: break;
    }
  }
}

bool RectsEqual(const QRect& a, const QRect& b) {
  return a.left() == b.left() && a.top() == b.top() && a.right() == b.right() && a.bottom() == b.bottom();
}

}  // namespace tavrino::rv
