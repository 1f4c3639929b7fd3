#pragma once
#include <QFont>
#include <QString>

#include "platform/base/colors.h"

namespace tavrino {

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = int;  // bits of TFontStyle, as the font text stores them

inline constexpr int DEFAULT_CHARSET = 1;
inline constexpr int GB2312_CHARSET = 134;

// A font as documents and styles describe it; drawn at a fixed 96 dpi.
struct TFont {
  QString Name = QStringLiteral("Tahoma");
  int Size = 8;  // points
  TColor Color = clWindowText;
  int Charset = DEFAULT_CHARSET;
  TFontStyles Style = 0;

  int PixelHeight() const;  // Size at 96 dpi
  QFont ToQFont() const;
  bool operator==(const TFont&) const = default;
};

// "{" + comma text of name, size, colour, character set, style bits + "}", e.g. "{Tahoma,8,255,1,0}".
QString FontToString(const TFont& font);
// Ignores an empty text and one without the enclosing braces; a non-number fails.
void StringToFont(const QString& text, TFont& font);

}  // namespace tavrino
