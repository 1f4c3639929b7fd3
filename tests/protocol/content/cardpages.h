#pragma once
// What the card side read back, as pictures: to compare with what was drawn, and to save for a person
// to look at.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <optional>
#include <vector>

#include "cardside/cardside.h"
#include "ledscreen/render/dotrender.h"
#include "platform/base/gbk.h"
#include "platform/graphics/font.h"
#include "testsupport.h"

namespace tavrino::test {

// Dots as pure colours: bit 0 red, bit 1 green, bit 2 blue.
inline QImage DotsToImage(const cardside::DotPage& p) {
  QImage img(p.Width, p.Height, QImage::Format_RGB32);
  for (int y = 0; y < p.Height; ++y)
    for (int x = 0; x < p.Width; ++x) {
      const uint8_t d = p.At(x, y);
      img.setPixel(x, y, qRgb(d & 1 ? 255 : 0, d & 2 ? 255 : 0, d & 4 ? 255 : 0));
    }
  return img;
}

// The pages the card shows of a text item (code-page text) in an area: the text wrapped at the area's width
// in lines of the card's font for the item's size code, as many to a page as the area's height holds, in the
// colour the item's colour code names (its bits are red, green and blue). The card side knows its fonts by
// their height alone: the glyphs are 宋体's, as the design screen stands them in. Empty for a size code the
// card has no font for.
inline std::vector<QImage> CardTextPages(const cardside::TextItem& item, const cardside::AreaRect& area) {
  const int dots = cardside::TextFontDots(item.FontSize);
  if (dots == 0 || area.Height < 1) return {};
  TFont font;
  font.Name = QStringLiteral("宋体");
  const TColor colour = (item.Color & 1 ? 0x0000FF : 0) | (item.Color & 2 ? 0x00FF00 : 0) | (item.Color & 4 ? 0xFF0000 : 0);
  QImage stack;
  BuildCardTextWrap(stack, area.Width, FromAnsi(item.Text), font, dots, colour, clBlack, area.Height);
  std::vector<QImage> pages;
  for (int top = 0; top + area.Height <= stack.height(); top += area.Height)
    pages.push_back(stack.copy(0, top, area.Width, area.Height).convertToFormat(QImage::Format_RGB32));
  return pages;
}

// Every frame of a paged item as the card reads it (with Read, one of the card side's piece readers),
// each piece delivered in turn.
template <typename TItem, typename TRead>
std::vector<cardside::ItemPiece> DeliveredPieces(TItem& item, TRead Read) {
  std::vector<cardside::ItemPiece> pieces;
  do {
    const std::optional<cardside::ItemPiece> piece = Read(item.Memory());
    EXPECT_TRUE(piece.has_value());
    if (!piece) break;
    pieces.push_back(*piece);
    item.Delivered();
  } while (!item.SendFinish());
  return pieces;
}

// Saves pictures side by side on grey, eight times enlarged, each aligned to the top.
inline void SaveEnlarged(const std::vector<QImage>& pages, const QString& name) {
  if (pages.empty()) return;
  int width = 0, height = 0;
  for (const QImage& p : pages) {
    width += (p.width() + 1) * 8;
    height = std::max(height, p.height() * 8);
  }
  QImage sheet(width, height, QImage::Format_RGB32);
  sheet.fill(qRgb(60, 60, 60));
  int left = 0;
  for (const QImage& p : pages) {
    for (int y = 0; y < p.height(); ++y)
      for (int x = 0; x < p.width(); ++x)
        for (int k = 0; k < 64; ++k) sheet.setPixel(left + x * 8 + k % 8, y * 8 + k / 8, p.pixel(x, y));
    left += (p.width() + 1) * 8;
  }
  sheet.save(OutputPath(name));
}

}  // namespace tavrino::test
