#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWheelEvent>
#include <set>
#include <QtTest/qtestspontaneevent.h>

#include "platform/base/colors.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtinplace.h"
#include "rvtableedithost.h"
#include "rvtablepixels.h"

namespace tavrino::rv::test {
namespace {

class RVTableInplaceScroll : public RVTableEdit {
 protected:
  // Lines of text above and below a table of rows x cols: the document is several windows high.
  TRVTableItemInfo* InsertBetweenLines(int rows, int cols, const std::function<void(TRVTableItemInfo&)>& prepare = nullptr) {
    TRVTableItemInfo* t = Insert(rows, cols, true, prepare);
    for (int i = 0; i < 50; ++i) data.AddNL(QStringLiteral("line %1").arg(i), 0, 0);
    ed.Format();
    return t;
  }
  // One wheel notch down over a point of a widget, delivered as the window system delivers it: a control that
  // leaves it passes it on to the control under it.
  static bool WheelDown(QWidget* w, QPoint at) {
    QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    QApplication::instance()->notify(w, &wheel);
    return wheel.isAccepted();
  }
  // The middle of a cell in the main editor's client area.
  QPoint CellCentre(TRVTableItemInfo* t, int r, int c) {
    int left = 0, top = 0;
    data.GetItemClientCoords(t->GetMyItemNo(), left, top);
    const TRVTableCellData* cell = t->GetCell(r, c);
    return QPoint(left + cell->Left() + cell->Width() / 2, top + cell->Top() + cell->Height() / 2);
  }
  // The steps one notch moves a control with this wheel step.
  static int NotchSteps(int wheelStep) { return RV_Round(wheelStep * QApplication::wheelScrollLines() / 3.0); }
};

// The wheel over an open cell scrolls the document as over a closed one: the editor moves with its cell, and
// what the window shows moves up by the scrolled pixels.
TEST_F(RVTableInplaceScroll, AWheelOverAnOpenCellScrollsTheDocument) {
  TRVTableItemInfo* t = InsertBetweenLines(2, 2);
  ASSERT_GT(data.DocumentHeight, 2 * ed.viewport()->height());
  ASSERT_GT(NotchSteps(ed.WheelStep), 0);
  const int dy = NotchSteps(ed.WheelStep) * ed.VSmallStep();
  // Over the closed cell.
  EXPECT_TRUE(WheelDown(ed.viewport(), CellCentre(t, 1, 1)));
  EXPECT_EQ(ed.VScrollPos(), NotchSteps(ed.WheelStep));
  // Over the open cell: the same again.
  TRVTableInplaceEdit* cell = OpenCell(t, 1, 1);
  ASSERT_NE(cell, nullptr);
  ASSERT_FALSE(cell->NormalScrolling) << "the cell shows all of its content";
  EXPECT_EQ(cell->WheelStep, 0);
  Settle();
  const QImage before = Picture();
  const QPoint editorAt = cell->pos();
  EXPECT_EQ(ed.VScrollPos(), NotchSteps(ed.WheelStep)) << "opening the cell scrolls nothing";
  EXPECT_TRUE(WheelDown(cell->viewport(), QPoint(cell->width() / 2, cell->height() / 2)));
  Settle();
  EXPECT_EQ(ed.VScrollPos(), 2 * NotchSteps(ed.WheelStep));
  ASSERT_EQ(Editor(t), cell) << "the cell stays open";
  EXPECT_EQ(cell->pos(), editorAt - QPoint(0, dy)) << "the editor moved with its cell";
  EXPECT_EQ(cell->VScrollPos(), 0);
  const QImage after = Picture();
  SavePictures(QStringLiteral("table-inplace-wheel.png"), before, after);
  // The pixels the window showed below the scrolled height stand that much higher, the open cell's text with them.
  const int w = before.width(), h = before.height() - dy;
  EXPECT_TRUE(before.copy(0, dy, w, h) == after.copy(0, 0, w, h));
  const QRect cellText = InkOutside(before, QRect(editorAt, cell->size()).adjusted(2, 2, -2, -2), {qRgb(255, 255, 255)});
  ASSERT_FALSE(cellText.isEmpty());
  EXPECT_EQ(InkOutside(after, cellText.translated(0, -dy).adjusted(-1, -1, 1, 1), {qRgb(255, 255, 255)}),
            cellText.translated(0, -dy));
}

// A cell editor that scrolls its own content (the row is lower than what the cell holds) turns the wheel itself,
// by the main editor's step; the document stays.
TEST_F(RVTableInplaceScroll, ACellThatScrollsItselfTakesTheWheelAtTheMainEditorsStep) {
  TRVTableItemInfo* t = InsertBetweenLines(2, 2, [](TRVTableItemInfo& table) {
    table.SetOptions(table.Options() | rvtoIgnoreContentHeight);
    TRVTableCellData* cell = table.GetCell(1, 1);
    for (int i = 0; i < 12; ++i) cell->AddNL(QStringLiteral("more %1").arg(i), 0, 0);
    cell->SetBestHeight(40);
  });
  ed.WheelStep = 3;
  TRVTableInplaceEdit* cell = OpenCell(t, 1, 1);
  ASSERT_NE(cell, nullptr);
  ASSERT_TRUE(cell->NormalScrolling);
  EXPECT_EQ(cell->WheelStep, 3);
  EXPECT_TRUE(WheelDown(cell->viewport(), QPoint(cell->width() / 2, cell->height() / 2)));
  Settle();
  EXPECT_EQ(cell->VScrollPos(), NotchSteps(3));
  EXPECT_EQ(ed.VScrollPos(), 0);
  // Once the editor no longer scrolls itself, the wheel goes to the document again.
  t->SetInplaceBounds(cell->x(), cell->y(), cell->width(), 12000);
  ASSERT_TRUE(cell->NormalScrolling) << "cut to 10000";
  t->SetInplaceBounds(cell->x(), cell->y(), cell->width(), cell->EditData().DocumentHeight);
  ASSERT_FALSE(cell->NormalScrolling);
  EXPECT_EQ(cell->WheelStep, 0);
  EXPECT_TRUE(WheelDown(cell->viewport(), QPoint(cell->width() / 2, 5)));
  EXPECT_EQ(ed.VScrollPos(), NotchSteps(3));
}

constexpr QRgb kYellow = 0xFFFF00, kGreen = 0xC0F0C0, kWhite = 0xFFFFFF, kBorder = 0x800000;
constexpr TColor kGreenColor = 0x00C0F0C0, kBorderColor = 0x00000080;

// The colours of the pixels in r.
std::set<QRgb> Colours(const QImage& image, const QRect& r) {
  std::set<QRgb> s;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) s.insert(image.pixel(x, y) & 0xFFFFFF);
  return s;
}

// A cell higher than an editor can be is edited by an editor cut to 10000 pixels that scrolls its content; the
// rest of the cell shows below it, hatched in the cell's colour (the window's when it has none) and the cell
// border colour. The hatch is the cell's: it moves with the cell as the document scrolls.
TEST_F(RVTableInplaceScroll, TheCellBelowAnEditorThatScrollsItselfIsHatched) {
  const struct {
    const char* name;
    TColor cellColour;
    QRgb closed, behind;  // the cell closed; the hatch's background with the cell open
  } cases[] = {{"no colour of its own", clNone, kYellow, kWhite},
               {"a colour of its own", kGreenColor, kGreen, kGreen}};
  QImage pictures[2];
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    data.Clear();
    TRVTableItemInfo* t = InsertBetweenLines(2, 2, [&k](TRVTableItemInfo& table) {
      table.SetColor(0x0000FFFF);  // yellow, under cells without a colour
      table.SetCellBorderColor(kBorderColor);
      table.GetCell(1, 1)->SetColor(k.cellColour);
      table.GetCell(1, 1)->SetBestHeight(12000);
    });
    const TRVTableCellData* c = t->GetCell(1, 1);
    ASSERT_GT(c->Height(), 10000);
    int left = 0, top = 0;
    data.GetItemClientCoords(t->GetMyItemNo(), left, top);
    // The cell's last 10000 pixels less 60 scrolled away: an editor on it would end 60 pixels down the window.
    const int cellTop = top + ed.VScrollPos() * ed.VSmallStep() + c->Top();  // in the document
    ed.SetVScrollPos((cellTop + 10000 - 60) / ed.VSmallStep());
    data.GetItemClientCoords(t->GetMyItemNo(), left, top);
    const int editorBottom = top + c->Top() + 10000;
    ASSERT_GT(editorBottom, 20);
    ASSERT_LT(editorBottom, 100);
    const QRect below(left + c->Left() + 2, editorBottom + 1, c->Width() - 4, ed.viewport()->height() - editorBottom - 2);
    const QImage closed = Picture();
    EXPECT_EQ(Colours(closed, below), std::set<QRgb>({k.closed}));
    const int pos = ed.VScrollPos();
    t->EditCell(1, 1);
    EXPECT_EQ(ed.VScrollPos(), pos) << "opening the cell scrolls nothing";
    TRVTableInplaceEdit* cell = Editor(t);
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(cell->NormalScrolling);
    Settle();
    ASSERT_EQ(cell->geometry().bottom() + 1, editorBottom);
    const QImage open = Picture();
    EXPECT_EQ(Colours(open, below), std::set<QRgb>({k.behind, kBorder})) << "hatched";
    // Diagonal: each row of the hatch is the row above moved one pixel sideways.
    const QImage hatch = open.copy(below);
    const int dx = hatch.pixel(1, 1) == hatch.pixel(0, 0) ? 1 : -1;
    EXPECT_EQ(hatch.copy(1, 1, hatch.width() - 2, hatch.height() - 2),
              hatch.copy(1 - dx, 0, hatch.width() - 2, hatch.height() - 2));
    // One step on (not a whole hatch period): the hatch moved up with the cell.
    ed.SetVScrollPos(ed.VScrollPos() + 1);
    Settle();
    const int step = ed.VSmallStep();
    EXPECT_EQ(Picture().copy(below.adjusted(0, 0, 0, -step)), open.copy(below.adjusted(0, step, 0, 0)));
    pictures[&k - cases] = open;
    SavePictures(QStringLiteral("table-inplace-hatch-%1.png").arg(&k - cases), closed, open);
  }
}

// Painted on a canvas of its own (as a picture of the document is), an open cell is the closed cell; on the
// screen, behind an editor that shows all of its cell, the cell keeps its colour; behind one that scrolls
// itself it is hatched.
TEST_F(RVTableInplaceScroll, OnlyTheScreenHatchesACellBehindAnEditorThatScrollsItself) {
  TRVTableItemInfo* t = Insert(2, 2, true, [](TRVTableItemInfo& table) {
    table.SetCellBorderColor(kBorderColor);
    table.GetCell(1, 1)->SetColor(kGreenColor);
  });
  ed.Format();
  auto paint = [this](bool inplaceOnMainCanvas) { return PaintedOnOwnCanvas(inplaceOnMainCanvas); };
  const QImage closed = paint(true);
  int left = 0, top = 0;
  data.GetItemClientCoords(t->GetMyItemNo(), left, top);
  const TRVTableCellData* c = t->GetCell(1, 1);
  // Right of the cell's text, which the editor takes while it is open.
  const QRect inside(left + c->Left() + c->Width() / 2, top + c->Top() + 2, c->Width() / 2 - 2, c->Height() - 4);
  ASSERT_EQ(Colours(closed, inside), std::set<QRgb>({kGreen}));
  TRVTableInplaceEdit* cell = OpenCell(t, 1, 1);
  ASSERT_NE(cell, nullptr);
  ASSERT_FALSE(cell->NormalScrolling);
  EXPECT_EQ(Colours(paint(false), inside), std::set<QRgb>({kGreen}));
  cell->SetNormalScrolling(true);
  EXPECT_EQ(Colours(paint(false), inside), std::set<QRgb>({kGreen, kBorder}));
  EXPECT_TRUE(paint(true) == closed);
}

}  // namespace
}  // namespace tavrino::rv::test
