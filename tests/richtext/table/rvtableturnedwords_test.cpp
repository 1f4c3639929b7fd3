// The viewer's word and item lookups in turned table cells find what is drawn under the point, as a click
// there does; test-output/viewer_turned_cell_words.png shows the cells.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <set>

#include "richtext/table/rvtable.h"
#include "richtext/table/rvtablestartup.h"
#include "richtext/viewer/rvrvdata.h"
#include "../viewer/rvviewerhost.h"
#include "testsupport.h"

using namespace tavrino::rv;

namespace {

// Four cells in one row hold the same text in four rotations. The viewer is drawn into an image
// and every second pixel is looked up, so the picture itself judges the lookup: a point inside a
// letter must give a word of that cell, a point far from ink must give none.
TEST(ViewerTurnedCellWords, AWordIsFoundWhereItIsDrawnInEveryTurn) {
  RVTableInitialize();
  test::TViewer v;
  v.resize(360, 200);
  v.RVData->AddNL(QStringLiteral("one two"), 0, 0);
  auto owned = std::make_unique<TRVTableItemInfo>(1, 4, v.RVData.get());
  TRVTableItemInfo* table = owned.get();
  // With no borders drawn, the dark pixels in the cells come from letters alone, which the ink
  // checks below rely on.
  table->SetBorderWidth(0);
  table->SetCellBorderWidth(0);
  table->SetCellPadding(4);
  const TRVDocRotation turns[] = {rvrotNone, rvrot90, rvrot180, rvrot270};
  for (int c = 0; c < 4; ++c) {
    TRVTableCellData* cell = table->Cells(0, c);
    cell->Clear();
    cell->AddNL(QStringLiteral("gamma delta"), 0, 0);
    cell->FRotation = turns[c];
    cell->SetBestWidth(c == 0 ? 100 : 40);
    // Text turned by 90 or 270 degrees runs along the cell's height, so 120 is what gives it room.
    cell->SetBestHeight(120);
  }
  v.RVData->AddItem(QString(), std::move(owned));
  v.Format();
  const QImage shot = v.viewport()->grab().toImage();
  shot.save(tavrino::test::OutputPath(QStringLiteral("viewer_turned_cell_words.png")));
  const int lineBottom = 20;  // the text above the table
  auto ink = [&](int x, int y) { return (shot.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF; };
  for (int c = 0; c < 4; ++c) {
    SCOPED_TRACE(c);
    int cellLeft = 0, cellTop = 0;
    table->Cells(0, c)->GetOriginEx(cellLeft, cellTop);
    // A cell ends where the next one starts; the last has no neighbour, so its scan runs on to the
    // image's right edge.
    const int cellRight = c < 3 ? [&] {
      int l = 0, t = 0;
      table->Cells(0, c + 1)->GetOriginEx(l, t);
      return l;
    }() : shot.width();
    std::set<QString> words;
    int inkPoints = 0, inkFound = 0, inkItemFound = 0, blankFound = 0;
    // Starting at lineBottom keeps "one" and "two" out of the collected words.
    for (int y = lineBottom; y < shot.height() - 1; y += 2)
      for (int x = cellLeft + 1; x < cellRight - 1; x += 2) {
        TCustomRVFormattedData* data = nullptr;
        int itemNo = -1;
        QString word;
        v.GetWordAt(x, y, data, itemNo, word);
        if (!word.isEmpty()) {
          words.insert(word);
          EXPECT_EQ(data, table->Cells(0, c)) << x << "," << y;
        }
        // Ink all round: inside a glyph. No ink within 5 px: outside the line box, whose descent side has none.
        const bool inside = ink(x, y) && ink(x - 2, y - 2) && ink(x + 2, y + 2) && ink(x - 2, y + 2) && ink(x + 2, y - 2);
        bool near = false;
        for (int dy = -5; dy <= 5; ++dy)
          for (int dx = -5; dx <= 5; ++dx) near = near || ink(std::clamp(x + dx, 0, shot.width() - 1),
                                                               std::clamp(y + dy, 0, shot.height() - 1));
        if (inside) {
          ++inkPoints;
          // A turn may move the pixel grid by one.
          bool found = !word.isEmpty(), itemFound = false;
          for (const QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
            found = found || !v.GetWordAt(x + d.x(), y + d.y()).isEmpty();
            TCustomRVFormattedData* at = nullptr;
            int atItem = -1, atOffs = -1;
            // The hit must lie in this cell's own data; landing on the table item or in a
            // neighbour does not count.
            itemFound = itemFound || (v.GetItemAt(x + d.x(), y + d.y(), at, atItem, atOffs, true) &&
                                      at == table->Cells(0, c));
          }
          if (found) ++inkFound;
          if (itemFound) ++inkItemFound;
        }
        // A point close to a letter but not inside one is judged neither way, since the line box
        // may cover it without ink.
        if (!near && !word.isEmpty()) ++blankFound;
      }
    EXPECT_EQ(words, (std::set<QString>{QStringLiteral("gamma"), QStringLiteral("delta")}));
    // If no letters were drawn, 0 found of 0 points would satisfy the two checks below, so a
    // minimum is asked for.
    EXPECT_GT(inkPoints, 20);
    EXPECT_EQ(inkFound, inkPoints) << "a point inside a drawn letter finds its word";
    EXPECT_EQ(inkItemFound, inkPoints) << "the item lookup finds the cell's text there too";
    EXPECT_EQ(blankFound, 0) << "no word where nothing is drawn";
  }
}

}  // namespace
