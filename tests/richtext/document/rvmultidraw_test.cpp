/*
 * Checks how a tall picture is cut into pieces across printed pages. A picture item makes a
 * printing draw item; InitSplit gives it one piece holding the whole picture, and a successful
 * SplitAt cuts the last piece in two, the front part filling the room given and the rest left for
 * the next page. UnformatLastPage undoes the latest page, and ResetPages drops the pieces. The
 * tests compare the list of pieces after these steps, so the calls within a test depend on their
 * order.
 */
#include "richtext/document/rvmultidraw.h"

#include <gtest/gtest.h>

#include "../base/rvpicturedata.h"
#include "richtext/base/rvstrings.h"
#include "richtext/document/rvgraphicitem.h"
#include "rvtestdata.h"

using namespace tavrino::rv;
using namespace tavrino::rv::test;

namespace {

// The picture is 40 x 400 pixels with no spacing and a least piece of 50, so room heights can be
// read straight as picture rows until a test changes these values.
class SplitPictureTest : public ::testing::Test {
 protected:
  SplitPictureTest() : item(&d, std::make_unique<TBitmap>(Filled(40, 400, qRgb(0, 0, 255))), rvvaBaseline) {
    item.Spacing = 0;
    item.SetExtraIntProperty(rvepMinHeightOnPage, 50);
  }
  // The order of these members matters: d takes the style's pointer and item takes d's address,
  // and destruction in reverse order ends the item before the document and the style it was built
  // on.
  std::unique_ptr<TRVStyle> style = MakeStyle(1, 1);
  TTestRVData d{style.get()};
  TRVGraphicItemInfo item;
  TRVScreenAndDevice sad;  // screen and device at the same resolution

  // Gives null when the item makes no draw item that can hold several pieces. Ownership is
  // released only after the cast has succeeded; otherwise dli still frees what it holds.
  std::unique_ptr<TRVMultiImagePrintInfo> DrawItem() {
    auto dli = item.CreatePrintingDrawItem(&d, nullptr, &sad);
    auto* multi = dynamic_cast<TRVMultiImagePrintInfo*>(dli.get());
    if (!multi) return nullptr;
    dli.release();
    return std::unique_ptr<TRVMultiImagePrintInfo>(multi);
  }
  // Each pair is the picture row where a piece starts and its number of rows. Both count in the
  // picture's own pixels, so spacing and device resolution leave them alone, while a piece's
  // Height includes both.
  static std::vector<std::pair<int, int>> Pieces(const TRVMultiDrawItemInfo& dli) {
    std::vector<std::pair<int, int>> result;
    for (const auto& p : dli.PartsList)
      result.emplace_back(p->GetSoftPageBreakInfo(), p->GetImageHeight());
    return result;
  }
};

TEST_F(SplitPictureTest, TallPictureSplitsWhereAtLeastTheLeastPieceFits) {
  auto dli = DrawItem();
  ASSERT_TRUE(dli);
  EXPECT_EQ(dli->Height, 400);
  EXPECT_TRUE(dli->CanSplitFirst(120, sad, false, false, false, false));
  EXPECT_FALSE(dli->CanSplitFirst(30, sad, false, false, false, false)) << "less than the least piece left";
  EXPECT_FALSE(dli->CanSplitFirst(0, sad, false, false, false, false));
  ASSERT_TRUE(dli->InitSplit(sad, false));
  EXPECT_EQ(Pieces(*dli), (std::vector<std::pair<int, int>>{{0, 400}}));
  TRVFootnoteRefList* notes = nullptr;
  int maxHeight = 0;
  ASSERT_TRUE(dli->SplitAt(120, sad, false, notes, maxHeight, false, false));
  EXPECT_EQ(Pieces(*dli), (std::vector<std::pair<int, int>>{{0, 120}, {120, 280}}));
  EXPECT_EQ(dli->PartsList[0]->Height, 120);
  EXPECT_EQ(dli->PartsList[1]->Height, 280);
  // A rest smaller than the least piece, or a room too small for one, is not split off.
  EXPECT_FALSE(dli->SplitAt(240, sad, true, notes, maxHeight, false, false));
  EXPECT_FALSE(dli->SplitAt(40, sad, true, notes, maxHeight, false, false));
  // The refused cuts changed nothing: 240 would have left 280 - 240 = 40 rows, under the least 50,
  // and a room of 40 is itself too small. 200 leaves 80, so the rest is cut at row 120 + 200 =
  // 320.
  EXPECT_TRUE(dli->SplitAt(200, sad, true, notes, maxHeight, false, false));
  EXPECT_EQ(Pieces(*dli), (std::vector<std::pair<int, int>>{{0, 120}, {120, 200}, {320, 80}}));
  dli->ResetPages();
  EXPECT_TRUE(dli->PartsList.empty());
  // With the pieces dropped there is nothing to cut, and SplitAt must throw until InitSplit is
  // called again.
  try {
    dli->SplitAt(120, sad, false, notes, maxHeight, false, false);
    ADD_FAILURE() << "a split before InitSplit";
  } catch (const EDaruZadeError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Internal printing error"));
  }
}

TEST_F(SplitPictureTest, BorderSpaceIsCarriedByEveryPieceAndDeviceSizesScale) {
  item.Spacing = 5;  // 2 x 5 px around the content on every piece
  auto dli = DrawItem();
  ASSERT_TRUE(dli);
  EXPECT_FALSE(dli->CanSplitFirst(59, sad, false, false, false, false)) << "2 x 5 + 50 is needed";
  EXPECT_TRUE(dli->CanSplitFirst(60, sad, false, false, false, false));
  TRVFootnoteRefList* notes = nullptr;
  int maxHeight = 0;
  ASSERT_TRUE(dli->InitSplit(sad, false));
  EXPECT_EQ(dli->PartsList[0]->Height, 410);
  // The spacing is taken off the room before rows are counted: 130 - 10 leaves 120 rows, and the
  // rest takes 280 + 10 = 290.
  ASSERT_TRUE(dli->SplitAt(130, sad, false, notes, maxHeight, false, false));
  EXPECT_EQ(Pieces(*dli), (std::vector<std::pair<int, int>>{{0, 120}, {120, 280}}));
  EXPECT_EQ(dli->PartsList[0]->Height, 130);
  EXPECT_EQ(dli->PartsList[1]->Height, 290);

  item.Spacing = 0;
  TRVScreenAndDevice printer;
  printer.ppixDevice = printer.ppiyDevice = 192;  // device lengths are twice the screen's
  dli = DrawItem();
  ASSERT_TRUE(dli);
  // The scale comes from the device passed here and to SplitAt: 400 rows take 800, a room of 240
  // holds 240 / 2 = 120 rows, and the other 280 take 560.
  ASSERT_TRUE(dli->InitSplit(printer, false));
  EXPECT_EQ(dli->PartsList[0]->Height, 800);
  ASSERT_TRUE(dli->SplitAt(240, printer, false, notes, maxHeight, false, false));
  EXPECT_EQ(Pieces(*dli), (std::vector<std::pair<int, int>>{{0, 120}, {120, 280}}));
  EXPECT_EQ(dli->PartsList[1]->Height, 560);
}

// A page taken back joins the piece cut on it to the rest again; a page on which the picture ended cut nothing,
// so taking it back leaves the pieces as they are.
TEST_F(SplitPictureTest, APageTakenBackJoinsItsPieceToTheRest) {
  item.Spacing = 5;
  auto dli = DrawItem();
  ASSERT_TRUE(dli);
  ASSERT_TRUE(dli->InitSplit(sad, false));
  TRVFootnoteRefList* notes = nullptr;
  int maxHeight = 0, released = 0;
  ASSERT_TRUE(dli->SplitAt(130, sad, false, notes, maxHeight, false, false));
  ASSERT_TRUE(dli->SplitAt(210, sad, true, notes, maxHeight, false, false));
  ASSERT_EQ(Pieces(*dli), (std::vector<std::pair<int, int>>{{0, 120}, {120, 200}, {320, 80}}));
  // Joining 200 + 80 rows gives 280, and the height counts the spacing once: 280 + 10 = 290, not
  // the 210 + 90 of the two old pieces.
  dli->UnformatLastPage(notes, released, false);
  EXPECT_EQ(Pieces(*dli), (std::vector<std::pair<int, int>>{{0, 120}, {120, 280}}));
  EXPECT_EQ(dli->PartsList[1]->Height, 290);
  // Laid out again on a shorter page.
  ASSERT_TRUE(dli->SplitAt(110, sad, true, notes, maxHeight, false, false));
  EXPECT_EQ(Pieces(*dli), (std::vector<std::pair<int, int>>{{0, 120}, {120, 100}, {220, 180}}));
  // The rest needs 180 + 10 = 190 and fits into 400, so nothing is cut. The draw item has to
  // remember that, or the next call would wrongly join the pieces of 100 and 180 rows.
  EXPECT_FALSE(dli->SplitAt(400, sad, true, notes, maxHeight, false, false)) << "the rest ends on this page";
  dli->UnformatLastPage(notes, released, false);
  EXPECT_EQ(Pieces(*dli), (std::vector<std::pair<int, int>>{{0, 120}, {120, 100}, {220, 180}}));
  EXPECT_EQ(dli->PartsList[2]->Height, 190);
}

TEST_F(SplitPictureTest, OnlyUnstretchedPicturesWithALeastPieceAreSplit) {
  EXPECT_TRUE(DrawItem());
  item.SetExtraIntProperty(rvepMinHeightOnPage, 0);
  EXPECT_FALSE(item.CreatePrintingDrawItem(&d, nullptr, &sad)) << "never split";
  item.SetExtraIntProperty(rvepMinHeightOnPage, 50);
  // A stored height other than the picture's own 400 counts as stretching, and then no printing
  // draw item is made. Both 400 and 0 stand for the natural height.
  item.ImageHeight = 300;
  EXPECT_FALSE(item.CreatePrintingDrawItem(&d, nullptr, &sad)) << "stretched vertically";
  item.ImageHeight = 400;
  EXPECT_TRUE(DrawItem()) << "the stored height is its own";
  // Back to the natural height, so the refusal below can only come from the alignment; a baseline
  // picture accepts the same room of 120.
  item.ImageHeight = 0;
  item.VAlign = rvvaLeft;
  auto floating = DrawItem();
  ASSERT_TRUE(floating);
  EXPECT_FALSE(floating->CanSplitFirst(120, sad, false, false, false, false)) << "floating pictures stay whole";
}

}  // namespace
