#pragma once
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "richtext/table/rvtable.h"

namespace tavrino::rv::test {

// The box of the pixels of a colour.
inline QRect ColourBox(const QImage& image, QRgb colour) {
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) box |= QRect(x, y, 1, 1);
  return box;
}

// The box of the pixels in r whose colour is none of the given ones.
inline QRect InkOutside(const QImage& image, const QRect& r, std::initializer_list<QRgb> colours) {
  QRect ink;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QRgb p = image.pixel(x, y) & 0xFFFFFF;
      if (std::none_of(colours.begin(), colours.end(), [&](QRgb c) { return (c & 0xFFFFFF) == p; }))
        ink |= QRect(x, y, 1, 1);
    }
  return ink;
}

// The pixels in r whose colour is none of the given ones.
inline int InkCount(const QImage& image, const QRect& r, std::initializer_list<QRgb> colours) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QRgb p = image.pixel(x, y) & 0xFFFFFF;
      n += std::none_of(colours.begin(), colours.end(), [&](QRgb c) { return (c & 0xFFFFFF) == p; });
    }
  return n;
}

// A turn and a vertical alignment of a cell.
struct TTurnCase {
  const char* Name;
  TRVDocRotation Rotation;
  TRVCellVAlign VAlign;
};

inline const std::vector<TTurnCase> AllTurnCases = {
    {"none_top", rvrotNone, rvcTop},   {"none_middle", rvrotNone, rvcMiddle}, {"none_bottom", rvrotNone, rvcBottom},
    {"r90_top", rvrot90, rvcTop},      {"r90_middle", rvrot90, rvcMiddle},    {"r90_bottom", rvrot90, rvcBottom},
    {"r180_top", rvrot180, rvcTop},    {"r180_middle", rvrot180, rvcMiddle},  {"r180_bottom", rvrot180, rvcBottom},
    {"r270_top", rvrot270, rvcTop},    {"r270_middle", rvrot270, rvcMiddle},  {"r270_bottom", rvrot270, rvcBottom}};

inline std::string TurnCaseName(const ::testing::TestParamInfo<TTurnCase>& info) { return info.param.Name; }

// The 1 x 1 table of the turn tests, without borders or spacing: its cell's content box is 40 x 60 (padding 2),
// grey, and holds "abc": in the fixed metrics three boxes of ink 7 x 10 px one 8 px step apart, lines 13 px.
inline void SetUpTurnedCell(TRVTableItemInfo& table, TRVDocRotation rotation, TRVCellVAlign vAlign) {
  table.SetBorderWidth(0);
  table.SetCellBorderWidth(0);
  table.SetCellPadding(2);
  table.SetColor(clNone);
  TRVTableCellData* cell = table.GetCell(0, 0);
  cell->Clear();
  cell->AddNL("abc", 0, 0);
  cell->SetColor(0x00C0C0C0);
  cell->SetBestWidth(40);
  cell->SetBestHeight(60);
  cell->FRotation = rotation;
  cell->SetVAlign(vAlign);
}
constexpr QRgb kTurnedCellGray = qRgb(0xC0, 0xC0, 0xC0);

// Where "abc" of that cell lands in a content box: turned a quarter, the text runs down (90) or up (270) the
// height, its line standing at the right (90) or left (270) edge; half a turn mirrors it both ways; shift moves
// the line across the room it leaves.
inline QRect TurnedTextBox(TRVDocRotation rotation, const QRect& content, int shift) {
  const int cx = content.left(), cy = content.top(), cw = content.width(), ch = content.height();
  switch (rotation) {
    case rvrot90:
      return QRect(cx + cw - shift - 10, cy, 10, 23);
    case rvrot180:
      return QRect(cx + cw - 23, cy + ch - shift - 10, 23, 10);
    case rvrot270:
      return QRect(cx + shift, cy + ch - 23, 10, 23);
    default:
      return QRect(cx, cy + shift, 23, 10);
  }
}

// The picture a person looks at: four cells of a 1 x 4 table turned 0, 90, 180 and 270 degrees, two lines each,
// centred; the colours of their cells.
inline const tavrino::TColor FourTurnColours[4] = {0x00F0F0F0, 0x00C0E0F8, 0x00D0F0D0, 0x00F8E0C0};
inline void SetUpFourTurns(TRVTableItemInfo& t, int bestHeight) {
  t.SetBorderStyle(rvtbColor);
  t.SetCellBorderStyle(rvtbColor);
  t.SetBorderWidth(1);
  t.SetCellBorderWidth(1);
  t.SetCellPadding(4);
  const TRVDocRotation turns[] = {rvrotNone, rvrot90, rvrot180, rvrot270};
  for (int c = 0; c < 4; ++c) {
    TRVTableCellData* cell = t.GetCell(0, c);
    cell->Clear();
    cell->AddNL(QStringLiteral("竖排 %1°").arg(90 * c), 0, 0);
    cell->AddNL(QStringLiteral("Text"), 0, 0);
    cell->FRotation = turns[c];
    cell->SetColor(FourTurnColours[c]);
    cell->SetBestWidth(90);
    cell->SetBestHeight(bestHeight);
    cell->SetVAlign(rvcMiddle);
  }
}
// Each cell's ink: the unturned and half-turned ones wider than high, the quarter-turned ones higher than wide,
// and all of it inside the cell's box.
inline void ExpectFourTurns(const QImage& image) {
  for (int c = 0; c < 4; ++c) {
    const tavrino::TColor colour = FourTurnColours[c];
    const QRgb cellColour = qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    const QRect box = ColourBox(image, cellColour);
    ASSERT_FALSE(box.isEmpty()) << "cell " << c;
    const QRect ink = InkOutside(image, box, {cellColour});
    ASSERT_FALSE(ink.isEmpty()) << "cell " << c;
    EXPECT_EQ(ink.height() > ink.width(), c % 2 == 1) << "cell " << c << " ink " << ink.width() << "x" << ink.height();
    EXPECT_TRUE(box.adjusted(1, 1, -1, -1).contains(ink)) << "cell " << c;
  }
}

}  // namespace tavrino::rv::test
