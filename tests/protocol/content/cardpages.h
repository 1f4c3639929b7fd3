#pragma once
// What the card side read back, as pictures: to compare with what was drawn, and to save for a person
// to look at.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <optional>
#include <vector>

#include "cardside/cardside.h"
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
