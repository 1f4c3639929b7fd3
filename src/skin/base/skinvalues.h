#pragma once
#include <QString>
#include <QStringList>

#include "platform/graphics/font.h"

class QRect;

namespace tavrino {
class IniFile;
}

namespace tavrino::skin {

// Skin geometry keeps the class library's rectangle: Right and Bottom are exclusive.
struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TRect&) const = default;
  QRect ToQRect() const;
};

struct TPoint {
  int X = 0, Y = 0;
  bool operator==(const TPoint&) const = default;
};

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// Value readers and writers of skin INI files. A malformed number raises the platform's conversion
// error ("'' is not a valid integer value"), which ends the caller's reading.
void IniReadRect(const IniFile& IniFile, const QString& Section, const QString& Ident, TRect& R);
void IniWriteRect(IniFile& IniFile, const QString& Section, const QString& Ident, const TRect& R);
void IniReadPoint(const IniFile& IniFile, const QString& Section, const QString& Ident, TPoint& P);
void IniWritePoint(IniFile& IniFile, const QString& Section, const QString& Ident, const TPoint& P);
bool IniReadBoolean(const IniFile& IniFile, const QString& Section, const QString& Ident);
void IniWriteBoolean(IniFile& IniFile, const QString& Section, const QString& Ident, bool Value);
TFontStyles IniReadFontStyles(const IniFile& IniFile, const QString& Section, const QString& Ident);
void IniWriteFontStyles(IniFile& IniFile, const QString& Section, const QString& Ident, TFontStyles Styles);
TAlignment IniReadAlignment(const IniFile& IniFile, const QString& Section, const QString& Ident);
void IniWriteAlignment(IniFile& IniFile, const QString& Section, const QString& Ident, TAlignment Value);
// Appends the items stored under Ident + "count" and the keys "0", "1", ... to List.
void IniReadStrings(const IniFile& IniFile, const QString& Section, const QString& Ident, QStringList& List);
void IniWriteStrings(IniFile& IniFile, const QString& Section, const QString& Ident, const QStringList& List);

// "10, 20, 30, 40": digits and a leading minus of each comma-separated field count, all else is
// dropped; fields past the fourth (second) are ignored.
void ParseRectValue(const QString& Text, TRect& R);
void ParsePointValue(const QString& Text, TPoint& P);

// A count read from a file, bounded by what the section can hold (one key per item).
int BoundedCount(const IniFile& IniFile, const QString& Section, const QString& Ident);

inline int RectWidth(const TRect& R) { return R.Right - R.Left; }
inline int RectHeight(const TRect& R) { return R.Bottom - R.Top; }
inline bool IsNullRect(const TRect& R) { return RectWidth(R) < 1 || RectHeight(R) < 1; }
inline void ClearRect(TRect& R) { R = TRect(); }
inline bool IsNullPoint(const TPoint& P) { return P.X == 0 || P.Y == 0; }
// Right and bottom edges count as inside.
inline bool PointInsideRect(const TRect& R, const TPoint& P) {
  return R.Left <= P.X && P.X <= R.Right && R.Top <= P.Y && P.Y <= R.Bottom;
}
// Both corners of R1 inside R2, whose right and bottom edges count as outside.
bool RectInsideRect(const TRect& R1, const TRect& R2);
inline int MaxOf(int A, int B) { return A > B ? A : B; }

}  // namespace tavrino::skin
