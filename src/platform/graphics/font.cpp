/*
 * Converts a font description to a QFont sized in pixels, and to and from the brace-enclosed text
 * form.
 */
#include "platform/graphics/font.h"

#include <cmath>

#include "platform/base/errors.h"
#include "platform/base/strutils.h"

namespace tavrino {

// The sign of Size is dropped; 8 points give 10.67, rounded to 11 pixels.
int TFont::PixelHeight() const { return static_cast<int>(std::lround(std::abs(Size) * 96.0 / 72.0)); }

QFont TFont::ToQFont() const {
  QFont f(Name);
  // Qt accepts only pixel sizes above zero, so a Size of 0 becomes 1.
  f.setPixelSize(std::max(1, PixelHeight()));
  f.setBold(Style & fsBold);
  f.setItalic(Style & fsItalic);
  f.setUnderline(Style & fsUnderline);
  f.setStrikeOut(Style & fsStrikeOut);
  return f;
}

QString FontToString(const TFont& font) {
  return u'{' +
         CommaTextJoin({font.Name, QString::number(font.Size), QString::number(font.Color),
                        QString::number(font.Charset), QString::number(font.Style)}) +
         u'}';
}

void StringToFont(const QString& text, TFont& font) {
  if (text.isEmpty() || !text.startsWith(u'{') || !text.endsWith(u'}') || text.size() < 2) return;
  QStringList items = CommaTextSplit(text.mid(1, text.size() - 2));
  if (items.size() < 5) throw EPlatformError(QStringLiteral("List index out of bounds (%1)").arg(items.size()));
  // Fields are parsed into a copy, so a failure part-way leaves the caller's font as it was.
  TFont result = font;
  result.Name = items[0];
  result.Size = StrToInt(items[1]);
  result.Color = StrToInt(items[2]);
  result.Charset = StrToInt(items[3]);
  result.Style = StrToInt(items[4]);
  font = result;
}

}  // namespace tavrino
