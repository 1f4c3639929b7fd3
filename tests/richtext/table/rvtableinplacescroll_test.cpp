#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWheelEvent>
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
  const int pos = ed.VScrollPos();
  EXPECT_TRUE(WheelDown(cell->viewport(), QPoint(cell->width() / 2, cell->height() / 2)));
  Settle();
  EXPECT_EQ(ed.VScrollPos(), pos + NotchSteps(ed.WheelStep)) << "from " << pos;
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

}  // namespace
}  // namespace tavrino::rv::test
