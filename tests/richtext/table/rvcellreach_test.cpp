// What a cell's document asks of the control that shows it reaches that control: the smart popup button of an item
// in an open cell follows the item across reformats, a viewer's button fires the viewer's callback, and a table
// nested in a closed cell takes the mouse as a table of the control's own text does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <functional>
#include <tuple>

#include "richtext/table/rvtablemetrics.h"
#include "richtext/table/rvtinplace.h"
#include "richtext/viewer/rvpopup.h"
#include "richtext/viewer/rvrvdata.h"
#include "rvtableedithost.h"
#include "rvtablehost.h"

namespace tavrino::rv::test {
namespace {

// A move with no button down, straight to the widget.
void MoveWithoutButton(QWidget* w, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
  QApplication::sendEvent(w, &move);
}

TRVSmartPopupButton* ShownButton(TCustomDaruZade& control) {
  return static_cast<TDaruZadeRVData*>(control.RVData.get())->FSmartPopupButton;
}

class RVCellReach : public RVTableEdit {};

// The button shown for an item in an open cell stands at the item's corner after every reformat: the main
// editor's, the cell editor's own, and a resize of the editor.
TEST_F(RVCellReach, ThePopupOfAnItemInAnOpenCellFollowsItAcrossReformats) {
  TRVTableItemInfo* t = Insert(2, 2);
  TRVTableInplaceEdit* cell = OpenCell(t, 1, 1);
  ASSERT_NE(cell, nullptr);
  cell->ShowSmartPopup();
  auto corner = [&] {
    TCustomRVFormattedData& cd = *static_cast<TCustomRVFormattedData*>(cell->RVData.get());
    const TRVDrawLineInfo* d = (*cd.DrawItems)[0];
    return cell->viewport()->mapTo(ed.viewport(), QPoint(d->Left + d->Width, d->Top + d->Height));
  };
  ASSERT_NE(ShownButton(ed), nullptr);
  EXPECT_EQ(ShownButton(ed)->Item, cell->RVData->GetItem(0)) << "the item beside which it stands";
  const struct {
    const char* name;
    std::function<void()> reformat;
  } steps[] = {{"the main editor formatted", [&] { ed.Format(); }},
               {"the cell's editor formatted", [&] { cell->Format(); }},
               {"the editor resized", [&] {
                  ed.resize(320, 220);
                  Settle();
                }}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.reformat();
    TRVSmartPopupButton* button = ShownButton(ed);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->pos(), corner());
    EXPECT_EQ(button->Item, cell->RVData->GetItem(0));
  }
}

// Without a menu a click on a plain viewer's button fires the viewer's callback, as an editor's does.
TEST(RVViewerPopupClick, AClickWithoutAMenuFiresTheViewersCallback) {
  TViewer v;
  v.AddNL(QStringLiteral("text"), 0, 0);
  v.Format();
  TCustomDaruZade* sender = nullptr;
  QWidget* clicked = nullptr;
  v.OnSmartPopupClick = [&](TCustomDaruZade* s, QWidget* b) {
    sender = s;
    clicked = b;
  };
  v.ShowSmartPopup();
  TRVSmartPopupButton* button = ShownButton(v);
  ASSERT_NE(button, nullptr);
  button->Click();
  QApplication::processEvents();
  EXPECT_EQ(sender, &v);
  EXPECT_EQ(clicked, button);
}

// A table nested in a cell of a viewer's table (text style 1 is a link): its links jump, a drag across its cells
// selects them, and the press and the release reach its cells.
class RVNestedTableViewer : public ::testing::Test {
 protected:
  void SetUp() override {
    v.StyleSheet->TextStyles().GetItem(1)->Jump = true;
    v.StyleSheet->SelectionMode = rvsmChar;
    v.OnJump = [this](TCustomDaruZade*, int id) { Jumps.push_back(id); };
    v.AddNL(QStringLiteral("top"), 0, 0);
    outer = v.AddTable(1, 2);
    TRVTableCellData* holder = outer->GetCell(0, 0);
    SetCellText(holder, QStringLiteral("before"));
    auto table = std::make_unique<TRVTableItemInfo>(2, 2, holder);
    nested = table.get();
    SetCellText(nested->GetCell(0, 0), QStringLiteral("first"));
    SetCellText(nested->GetCell(0, 1), QStringLiteral("abcdef"));
    SetCellText(nested->GetCell(1, 0), QStringLiteral("plain"));
    SetCellText(nested->GetCell(1, 1), QStringLiteral("second"), 1);
    holder->AddItem(QString(), std::move(table));
    SetCellText(outer->GetCell(0, 1), QStringLiteral("right"));
    v.Format();
  }
  // The client point 2 px into the first character of a nested cell's text.
  QPoint InNested(int r, int c) {
    QRect box;
    EXPECT_TRUE(v.GetItemCoordsEx(nested->GetCell(r, c), 0, 0, false, box));
    return box.translated(-v.RVData->GetHOffs(), -v.RVData->GetVOffs()).topLeft() + QPoint(2, 4);
  }
  void Drag(QPoint from, QPoint to) {
    QTest::mouseMove(v.viewport(), from);
    QTest::mousePress(v.viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(v.viewport(), (from + to) / 2);
    QTest::mouseMove(v.viewport(), to);
    QTest::mouseRelease(v.viewport(), Qt::LeftButton, {}, to);
    QCoreApplication::sendPostedEvents();
  }

  TTableViewer v;
  TRVTableItemInfo* outer = nullptr;
  TRVTableItemInfo* nested = nullptr;
  std::vector<int> Jumps;
};

TEST_F(RVNestedTableViewer, AClickOnALinkInANestedCellJumpsWithItsNumber) {
  const QPoint at = InNested(1, 1);
  Drag(at, at);
  ASSERT_EQ(Jumps.size(), 1u);
  TCustomRVFormattedData* where = nullptr;
  int itemNo = -1;
  v.RVData->GetJumpPointLocation(Jumps[0], where, itemNo);
  EXPECT_EQ(where, nested->GetCell(1, 1));
  EXPECT_EQ(itemNo, 0);
}

TEST_F(RVNestedTableViewer, ADragAcrossNestedCellsSelectsThem) {
  Drag(InNested(0, 0), InNested(1, 1));
  int top = -1, left = -1, colSpan = 0, rowSpan = 0;
  ASSERT_TRUE(nested->GetNormalizedSelectionBounds(false, top, left, colSpan, rowSpan));
  EXPECT_EQ(std::make_tuple(top, left, colSpan, rowSpan), std::make_tuple(0, 0, 2, 2));
}

TEST_F(RVNestedTableViewer, ADragInsideANestedCellSelectsItsText) {
  Drag(InNested(0, 1), InNested(0, 1) + QPoint(24, 0));
  EXPECT_EQ(v.GetSelTextW(), "abc");
}

// Cells of the nested table selected through its API are the viewer's selection, whatever was selected before:
// what was selected elsewhere is no longer, and the viewer's text is the cells' text.
TEST_F(RVNestedTableViewer, CellsSelectedThroughTheAPIAreTheViewersSelection) {
  const struct {
    const char* name;
    std::function<void()> before;
  } cases[] = {{"a word of the viewer's text", [this] { v.RVData->SetSelectionBounds(0, 1, 0, 4); }},
               {"a cell of the outer table", [this] { outer->Select(0, 1, 0, 0); }},
               {"text in a nested cell", [this] { Drag(InNested(0, 1), InNested(0, 1) + QPoint(24, 0)); }}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    k.before();
    ASSERT_FALSE(v.GetSelTextW().isEmpty());
    nested->SelectRows(1, 1);
    EXPECT_EQ(v.GetSelTextW().toStdString(), "plain\r\nsecond\r\n");
    int top = -1, left = -1, colSpan = 0, rowSpan = 0;
    EXPECT_FALSE(outer->GetNormalizedSelectionBounds(false, top, left, colSpan, rowSpan)) << "no outer cells";
    EXPECT_TRUE(nested->GetNormalizedSelectionBounds(false, top, left, colSpan, rowSpan));
    v.RVData->SetSelectionBounds(0, 1, 0, 1);
    EXPECT_FALSE(nested->GetNormalizedSelectionBounds(false, top, left, colSpan, rowSpan)) << "deselected again";
  }
}

// The mouse going straight from a lit link in one closed cell to a link in the next cell (or in a table nested
// there) lights the link it reaches: the repaint of the link left does not shift the next cell's point by the
// table's place in the window.
TEST(RVCellHover, AMoveFromALitLinkIntoTheNextCellLightsTheLinkItReaches) {
  for (const bool nestedTarget : {false, true}) {
    SCOPED_TRACE(nestedTarget ? "a link in a table nested in the next cell" : "a link in the next cell");
    TTableViewer v(300, 200);
    v.StyleSheet->TextStyles().GetItem(1)->Jump = true;
    v.StyleSheet->TextStyles().GetItem(1)->HoverColor = clRed;
    std::vector<int> ids;
    v.OnRVMouseMove = [&ids](TCustomDaruZade*, int id) { ids.push_back(id); };
    v.AddNL(QStringLiteral("top"), 0, 0);
    TRVTableItemInfo* t = v.AddTable(1, 2);
    SetCellText(t->GetCell(0, 0), QStringLiteral("xx "));
    t->GetCell(0, 0)->AddNL(QStringLiteral("left"), 1, -1);
    TRVTableCellData* target = t->GetCell(0, 1);
    SetCellText(target, QStringLiteral("yy "));
    if (nestedTarget) {
      auto table = std::make_unique<TRVTableItemInfo>(1, 1, target);
      TRVTableCellData* inner = table->GetCell(0, 0);
      target->AddItem(QString(), std::move(table));
      target = inner;
      SetCellText(target, QStringLiteral("yy "));
    }
    target->AddNL(QStringLiteral("right"), 1, -1);
    v.Format();
    auto centre = [&v](TCustomRVFormattedData* d) {
      QRect box;
      EXPECT_TRUE(v.GetItemCoordsEx(d, 1, 0, false, box));
      return box.translated(-v.RVData->GetHOffs(), -v.RVData->GetVOffs()).center();
    };
    MoveWithoutButton(v.viewport(), centre(t->GetCell(0, 0)));
    ASSERT_EQ(t->GetCell(0, 0)->LastJumpDIMovedAboveFirst, 1);
    MoveWithoutButton(v.viewport(), centre(target));
    EXPECT_EQ(t->GetCell(0, 0)->LastJumpDIMovedAboveFirst, -1) << "the link left goes dark";
    EXPECT_EQ(target->LastJumpDIMovedAboveFirst, 1) << "the link reached lights";
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[1], -1);
    EXPECT_EQ(ids[2], ids[0] + 1) << "the link reached is reported";
  }
}

// Over a rule of a table nested in a closed cell the editor shows the split cursor, as over a rule of its own
// table.
TEST_F(RVCellReach, TheRulesOfATableNestedInAClosedCellShowTheSplitCursor) {
  TRVTableItemInfo* inner = nullptr;
  TRVTableItemInfo* t = Insert(1, 2, true, [&inner](TRVTableItemInfo& table) {
    TRVTableCellData* holder = table.GetCell(0, 0);
    auto nested = std::make_unique<TRVTableItemInfo>(2, 2, holder);
    inner = nested.get();
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) {
        SetCellText(inner->GetCell(r, c), QStringLiteral("n%1%2").arg(r).arg(c));
        inner->SetCellBestWidth(60, r, c);
      }
    holder->AddItem(QString(), std::move(nested));
  });
  ed.Format();
  ASSERT_EQ(Editor(t), nullptr) << "the cell is closed";
  QRect box;
  ASSERT_TRUE(ed.GetItemCoordsEx(t->GetCell(0, 0), 1, 0, false, box));
  box.translate(-data.GetHOffs(), -data.GetVOffs());
  const TTableMetrics m = Measure(*inner);
  const int colRule = inner->Fmt->ColStarts[1] - (m.s + 2 * m.bw + 1) / 2;
  const int rowRule = inner->Fmt->RowStarts[1] - (m.vs + 2 * m.bwy + 1) / 2;
  MoveWithoutButton(ed.viewport(), box.topLeft() + QPoint(colRule, inner->GetCell(0, 0)->Top() + 5));
  EXPECT_EQ(ed.ShownCursor(), -14) << "crHSplit";
  MoveWithoutButton(ed.viewport(), box.topLeft() + QPoint(inner->GetCell(0, 0)->Left() + 10, rowRule));
  EXPECT_EQ(ed.ShownCursor(), -15) << "crVSplit";
}

}  // namespace
}  // namespace tavrino::rv::test
