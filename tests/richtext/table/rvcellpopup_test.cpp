// Client places of items inside table cells: the smart popup button of an item in an open cell stands at that
// item's corner, shown through the main editor or through the cell's own editor; an animated picture in a cell
// repaints where it is drawn.
#include <gtest/gtest.h>

#include <QPainter>

#include "richtext/base/rvbitmap.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/table/rvtinplace.h"
#include "richtext/viewer/rvpopup.h"
#include "richtext/viewer/rvrvdata.h"
#include "rvtableedithost.h"
#include "rvtablehost.h"

namespace tavrino::rv::test {
namespace {

class RVCellPopup : public RVTableEdit {};

TEST_F(RVCellPopup, TheButtonOfAnItemInAnOpenCellStandsAtItsCorner) {
  TRVTableItemInfo* t = Insert(2, 2);
  t->EditCell(1, 1);
  TRVTableInplaceEdit* cell = Editor(t);
  ASSERT_NE(cell, nullptr);
  TCustomDaruZadeEdit* const showers[] = {&ed, cell};
  for (TCustomDaruZadeEdit* shower : showers) {
    ed.HideSmartPopup();
    shower->ShowSmartPopup();
    TRVSmartPopupButton* button = static_cast<TDaruZadeRVData*>(ed.RVData.get())->FSmartPopupButton;
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->parentWidget(), ed.viewport());
    TCustomRVFormattedData& cd = *static_cast<TCustomRVFormattedData*>(cell->RVData.get());
    const TRVDrawLineInfo* d = (*cd.DrawItems)[0];
    const QPoint corner = cell->viewport()->mapTo(ed.viewport(), QPoint(d->Left + d->Width, d->Top + d->Height));
    const char* through = shower == cell ? "the cell's editor" : "the main editor";
    EXPECT_EQ(button->pos(), corner) << through;
    EXPECT_EQ(button->RVData, t->GetCell(1, 1)) << through;
    EXPECT_EQ(button->ItemNo, 0) << through;
  }
}

TEST(RVCellAnimation, AFrameChangeInACellRepaintsThePictureWhereItIsDrawn) {
  TTableViewer v(300, 200);
  v.AddNL("above", 0, 0);
  TRVTableItemInfo* t = v.AddTable(2, 2);
  TRVTableCellData* cell = t->Cells(1, 1);
  cell->Clear();
  auto bmp = std::make_unique<TBitmap>(20, 40);
  cell->AddPictureExTag("", std::move(bmp), 0, rvvaBaseline, 0);
  auto* item = static_cast<TRVGraphicItemInfo*>(cell->GetItem(0));
  item->ImageWidth = 20;
  item->ImageHeight = 20;
  item->Interval = 5;
  item->UpdateAnimator(cell);
  ASSERT_TRUE(item->Animator());
  v.Format();
  v.StartAnimation();
  v.LastInvalidRect = QRect();
  v.AnimationTimerEvent();
  ASSERT_EQ(item->Animator()->FrameIndex, 1);
  QRect expected;
  ASSERT_TRUE(v.GetItemCoordsEx(cell, 0, 0, false, expected));
  EXPECT_EQ(v.LastInvalidRect, expected.translated(-v.RVData->GetHOffs(), -v.RVData->GetVOffs()));
  ASSERT_GT(expected.top(), 13) << "below the line above the table";
}

}  // namespace
}  // namespace tavrino::rv::test
