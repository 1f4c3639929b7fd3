/*
 * Exercises reading and writing document items by index, and stepping through the checkpoints
 * attached to them. Each fixture fills a small document in SetUp in a fixed order, and the tests
 * then use the item numbers that result as plain constants. Getters hand back their results
 * through reference arguments, so a typical test reads, writes through the matching setter and
 * reads again into the same variables. Failing calls go through ErrorOf, whose result is compared
 * with the complete message. After a refused call the tests read the item again to show that it
 * was left as it was.
 */
#include <gtest/gtest.h>

#include "richtext/base/rvbitmap.h"
#include "richtext/document/rvbulletitem.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/document/rvmarker.h"
#include "richtext/document/rvtextitem.h"
#include "rvtestdata.h"

using namespace tavrino;
using namespace tavrino::rv;
using tavrino::rv::test::ErrorOf;
using tavrino::rv::test::MakeStyle;
using tavrino::rv::test::TTestRVData;

namespace {

// The QImage is created by size alone and its pixels are not filled, so tests may compare the size
// or the pointer of such a picture but not its contents.
std::unique_ptr<TGraphic> Picture(int w, int h) { return std::make_unique<TBitmap>(QImage(w, h, QImage::Format_RGB32)); }

// Getters and setters share this one message for an item of another kind.
const QString kWrongKind = QStringLiteral("Can't get or set this kind of information for this item");

// text, picture, line, bullet, hotspot
class RVDataAccessors : public ::testing::Test {
 protected:
  // Declared before data because data is constructed from its raw pointer. Members are destroyed
  // in reverse order, so the style also outlives the document that points to it.
  std::unique_ptr<TRVStyle> style = MakeStyle(6, 2);
  TTestRVData data{style.get()};
  TCustomImageList images{4, 4};
  void SetUp() override {
    images.Add(QImage(4, 4, QImage::Format_RGB32));
    // The order of these calls fixes the item numbers 0 to 4 that the tests use. The five tags
    // differ, so a getter that reads the wrong item shows up in the tag it returns.
    data.AddNLATag("text", 0, 0, int32_t{7});
    data.AddPictureExTag("pic", Picture(10, 20), -1, rvvaBaseline, int32_t{3});
    data.AddBreakExTag(2, rvbsRectangle, clRed, int32_t{4});
    data.AddBulletExTag("bul", 0, &images, 0, int32_t{5});
    data.AddHotspotExTag("hot", 0, 1, &images, -1, int32_t{6});
  }
};

// Takes the items in index order. The variables name, tag, index and list are reused from kind to
// kind, so each expectation depends on the getter called last before it.
TEST_F(RVDataAccessors, EachKindReadsAndWritesItsOwnProperties) {
  QString text;
  TRVTag tag;
  data.GetTextInfo(0, text, tag);
  EXPECT_EQ(text, "text");
  EXPECT_EQ(std::get<int32_t>(tag), 7);

  TRVAnsiString name;
  TGraphic* gr = nullptr;
  // Starts at a value other than the expected baseline, so the check below passes only if the
  // getter really writes it.
  TRVVAlign vAlign = rvvaRight;
  data.GetPictureInfo(1, name, gr, vAlign, tag);
  EXPECT_EQ(name, "pic");
  EXPECT_EQ(gr->Width(), 10);
  EXPECT_EQ(vAlign, rvvaBaseline);
  // Same size and alignment: no reformatting needed; another size or alignment needs it.
  EXPECT_FALSE(data.SetPictureInfo(1, "p2", Picture(10, 20), rvvaBaseline, int32_t{9}));
  // The name and the tag were stored although the setter returned false. The result tells whether
  // the document must be formatted again, not whether anything changed.
  EXPECT_EQ(data.GetItem(1)->ItemText, "p2");
  EXPECT_EQ(std::get<int32_t>(data.GetItemTag(1)), 9);
  // Width 11 against the stored 10 with the same alignment: size alone is enough for true.
  EXPECT_TRUE(data.SetPictureInfo(1, "p2", Picture(11, 20), rvvaBaseline, int32_t{9}));
  // Now the size equals the stored 11 by 20, so true can come only from the alignment.
  EXPECT_TRUE(data.SetPictureInfo(1, "p2", Picture(11, 20), rvvaMiddle, int32_t{9}));
  EXPECT_EQ(data.GetItemVAlign(1), rvvaMiddle);

  // These starting values all differ from the line added in SetUp (width 2, rectangle, red).
  TRVStyleLength width = 0;
  TRVBreakStyle bs = rvbsLine;
  TColor color = 0;
  data.GetBreakInfo(2, width, bs, color, tag);
  EXPECT_EQ(width, 2);
  EXPECT_EQ(bs, rvbsRectangle);
  EXPECT_EQ(color, clRed);
  // Changes the width from 2 to 3 and the tag from 4 to 1, which are the two values read back
  // below.
  data.SetBreakInfo(2, 3, rvbsLine, clBlue, int32_t{1});
  data.GetBreakInfo(2, width, bs, color, tag);
  EXPECT_EQ(width, 3);
  EXPECT_EQ(std::get<int32_t>(tag), 1);

  int index = -1, hot = -1;
  TCustomImageList* list = nullptr;
  data.GetBulletInfo(3, name, index, list, tag);
  EXPECT_EQ(name, "bul");
  EXPECT_EQ(list, &images);
  // The image list given is not taken: the item keeps its own.
  TCustomImageList other(4, 4);
  // The local list goes out of scope before the fixture's document does, so an item that kept its
  // address would be left with a dangling pointer. Image number 2 is stored as given, although the
  // item's list holds a single image.
  data.SetBulletInfo(3, "b2", 2, &other, int32_t{8});
  data.GetBulletInfo(3, name, index, list, tag);
  EXPECT_EQ(name, "b2");
  EXPECT_EQ(index, 2);
  EXPECT_EQ(list, &images);
  // A hotspot is an image-list image too.
  data.GetBulletInfo(4, name, index, list, tag);
  // The two image numbers are 1 and 0, so an accessor that swapped them would be noticed. A null
  // list is accepted here, and the item still reports its own list afterwards.
  data.SetHotspotInfo(4, "h2", 1, 0, nullptr, int32_t{2});
  data.GetHotspotInfo(4, name, index, hot, list, tag);
  EXPECT_EQ(name, "h2");
  EXPECT_EQ(index, 1);
  EXPECT_EQ(hot, 0);
  EXPECT_EQ(list, &images);
}

// Changing only the alignment by handing the item its own picture back must not free that picture; no picture
// at all is refused before anything changes.
TEST_F(RVDataAccessors, APictureGivenBackStaysAndNoPictureIsRefused) {
  TRVAnsiString name;
  TGraphic* own = nullptr;
  TRVVAlign vAlign{};
  TRVTag tag;
  data.GetPictureInfo(1, name, own, vAlign, tag);
  // For the length of this call both the item and the argument own the same object. The setter has
  // to notice that and keep it alive, otherwise reading the width below would touch freed memory.
  // The result is true because the alignment moves from baseline to middle.
  EXPECT_TRUE(data.SetPictureInfo(1, "same", std::unique_ptr<TGraphic>(own), rvvaMiddle, int32_t{3}));
  TGraphic* after = nullptr;
  data.GetPictureInfo(1, name, after, vAlign, tag);
  EXPECT_EQ(after, own);
  EXPECT_EQ(after->Width(), 10);
  EXPECT_EQ(vAlign, rvvaMiddle);
  // The same picture with the alignment it already has changes nothing in the layout, hence false.
  EXPECT_FALSE(data.SetPictureInfo(1, "same", std::unique_ptr<TGraphic>(own), rvvaMiddle, int32_t{3}));

  // The name, alignment and tag passed here all differ from the stored ones, so a setter that
  // wrote one of them before checking the picture would be caught by the reads below.
  EXPECT_EQ(ErrorOf([&] { data.SetPictureInfo(1, "none", nullptr, rvvaBaseline, int32_t{4}); }),
            "Parameter can't be NIL");
  data.GetPictureInfo(1, name, after, vAlign, tag);
  EXPECT_EQ(after, own);
  EXPECT_EQ(name, "same");
  EXPECT_EQ(vAlign, rvvaMiddle);
  EXPECT_EQ(std::get<int32_t>(tag), 3);
}

// Runs one accessor after another against an item of a kind it does not serve, then checks that a
// refused setter left its target alone.
TEST_F(RVDataAccessors, TheWrongKindRaisesAndChangesNothing) {
  QString text;
  TRVTag tag;
  TRVAnsiString name;
  int index = 0, hot = 0;
  TCustomImageList* list = nullptr;
  TGraphic* gr = nullptr;
  TRVVAlign vAlign{};
  TRVStyleLength w = 0;
  TRVBreakStyle bs{};
  TColor c = 0;
  // Pairs a label for the failure output with the call to try. The lambdas capture by reference,
  // so the variables above serve only as places for results and must live until the loop has run.
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"text of a picture", [&] { data.GetTextInfo(1, text, tag); }},
      {"text of a bullet", [&] { data.GetTextInfo(3, text, tag); }},
      {"alignment of text", [&] { data.GetItemVAlign(0); }},
      {"alignment of a line", [&] { data.SetItemVAlign(2, rvvaMiddle); }},
      {"line info of text", [&] { data.GetBreakInfo(0, w, bs, c, tag); }},
      {"picture info of a bullet", [&] { data.GetPictureInfo(3, name, gr, vAlign, tag); }},
      {"hotspot info of a bullet", [&] { data.GetHotspotInfo(3, name, index, hot, list, tag); }},
      {"bullet info of a picture", [&] { data.SetBulletInfo(1, "x", 0, nullptr, int32_t{1}); }},
  };
  for (const auto& [what, f] : cases) EXPECT_EQ(ErrorOf(f), kWrongKind) << what;
  // The last case tried to rename this picture to "x"; the old name shows that the kind is checked
  // before anything is written.
  EXPECT_EQ(data.GetItem(1)->ItemText, "pic");
  // The document has items 0 to 4, so 5 is the first number past the end, and it gets a message of
  // its own.
  EXPECT_EQ(ErrorOf([&] { data.GetItemPageBreakBefore(5); }), "Item index is out of bounds");
}

// Covers the accessors that work on items whatever their kind, together with grouping and
// paragraph membership.
TEST_F(RVDataAccessors, ExtraPropertiesTagsGroupingAndParagraphs) {
  int value = 0;
  // Extra properties answer with a bool where the typed accessors raise: a picture has spacing and
  // gives true, a text item has none and gives false for both writing and reading.
  EXPECT_TRUE(data.SetItemExtraIntProperty(1, rvepSpacing, 5));
  EXPECT_TRUE(data.GetItemExtraIntProperty(1, rvepSpacing, value));
  EXPECT_EQ(value, 5);
  EXPECT_FALSE(data.SetItemExtraIntProperty(0, rvepSpacing, 5));
  EXPECT_FALSE(data.GetItemExtraIntProperty(0, rvepSpacing, value));
  QString s;
  EXPECT_TRUE(data.SetItemExtraStrProperty(0, rvespHint, "hi"));
  EXPECT_TRUE(data.GetItemExtraStrProperty(0, rvespHint, s));
  EXPECT_EQ(s, "hi");

  // Grouping is one bit among the item's options, so it is tested with a mask instead of comparing
  // the whole value.
  data.SetGrouped(0, true);
  EXPECT_TRUE(data.GetItemOptions(0) & rvioGroupWithNext);
  data.SetGrouped(0, false);
  EXPECT_FALSE(data.GetItemOptions(0) & rvioGroupWithNext);

  EXPECT_TRUE(data.IsParaStart(0));
  // SetUp added the picture with paragraph -1, which continues the line of the item before it.
  EXPECT_FALSE(data.IsFromNewLine(1));
  EXPECT_EQ(data.GetItemStyle(1), rvsPicture);

  // The picture continues paragraph 0; a wrong ParaNo is mended from the paragraph's start.
  data.GetItem(1)->ParaNo = 1;
  data.NormalizeParagraphParaNo(1);
  EXPECT_EQ(data.GetItem(1)->ParaNo, 0);
}

// The page break of a paragraph with a list marker is stored on the marker, whichever of its items
// is asked.
TEST(RVDataPageBreaks, AListParagraphCarriesTheBreakOnItsMarker) {
  auto style = rv::test::MakeListStyle();
  TTestRVData data(style.get());
  data.AddNLATag("a", 0, 0, int32_t{0});
  data.AddNLATag("b", 0, 0, int32_t{0});
  // Puts a marker in front of "b", which moves from index 1 to 2. The result is the marker's own
  // index, and the test stops here if it is not 1, because the numbers below rely on it.
  ASSERT_EQ(data.SetListMarkerInfo(1, 0, 0, 1, 0, false), 1);
  data.SetItemPageBreakBefore(2, true);
  EXPECT_TRUE(data.GetItem(1)->PageBreakBefore());
  EXPECT_FALSE(data.GetItem(2)->PageBreakBefore());
  // What was set through the text item reads back through it, as through the marker.
  EXPECT_TRUE(data.GetItemPageBreakBefore(1));
  EXPECT_TRUE(data.GetItemPageBreakBefore(2));
  data.SetItemPageBreakBefore(2, false);
  EXPECT_FALSE(data.GetItemPageBreakBefore(2));
  EXPECT_FALSE(data.GetItemPageBreakBefore(1));
  // Item 0 has no marker in front of it.
  data.SetItemPageBreakBefore(0, true);
  EXPECT_TRUE(data.GetItemPageBreakBefore(0));
}

// Sets up a document where the numbering of checkpoints can be told apart from the order in which
// they were made.
class RVDataCheckpointNavigation : public ::testing::Test {
 protected:
  TTestRVData data;
  // Two chained checkpoints (items 0 and 2) and one pending.
  void SetUp() override {
    for (int i = 0; i < 3; ++i) data.AddNLATag(QByteArray::number(i), 0, 0, int32_t{0});
    // Item 2 gets its checkpoint before item 0 does. Since "first" is still expected as number 0,
    // the chain has to be ordered by item and not by time of creation.
    data.SetCheckpointInfo(2, int32_t{20}, "second", false);
    data.SetCheckpointInfo(0, int32_t{10}, "first", true);
    // Belongs to no item: it is held in NotAddedCP, yet it counts in CPCount and comes after the
    // chained ones.
    data.AddNamedCheckpointExTag("pending", false, int32_t{30});
  }
};

// Numbers, neighbours and searches must agree on a single order: first, second, pending. The end
// is marked by nullptr in both directions.
TEST_F(RVDataCheckpointNavigation, NumbersOrderAndThePendingCheckpoint) {
  ASSERT_EQ(data.CPCount, 3);
  TRVCPInfo* first = data.GetCheckpointByNo(0);
  TRVCPInfo* second = data.GetCheckpointByNo(1);
  TRVCPInfo* pending = data.GetCheckpointByNo(2);
  EXPECT_EQ(first->Name, "first");
  EXPECT_EQ(second->Name, "second");
  EXPECT_EQ(pending, data.NotAddedCP);
  EXPECT_EQ(data.GetFirstCheckpoint(), first);
  EXPECT_EQ(data.GetLastCheckpoint(), pending);
  EXPECT_EQ(data.GetNextCheckpoint(first), second);
  EXPECT_EQ(data.GetNextCheckpoint(second), pending);
  EXPECT_EQ(data.GetNextCheckpoint(pending), nullptr);
  EXPECT_EQ(data.GetPrevCheckpoint(pending), second);
  EXPECT_EQ(data.GetPrevCheckpoint(first), nullptr);
  EXPECT_EQ(data.GetCheckpointNo(pending), 2);
  EXPECT_EQ(data.GetCheckpointNo(second), 1);
  // A pending checkpoint has no item, which is reported as -1 and not as an error.
  EXPECT_EQ(data.GetCheckpointItemNo(pending), -1);
  EXPECT_EQ(data.GetCheckpointItemNo(second), 2);
  EXPECT_EQ(data.GetItemCheckpoint(0), first);
  EXPECT_EQ(data.GetItemCheckpoint(1), nullptr);
  EXPECT_EQ(data.FindCheckpointByName("pending"), pending);
  // Names are matched with regard to case, so "Second" does not find "second".
  EXPECT_EQ(data.FindCheckpointByName("Second"), nullptr);
  EXPECT_EQ(data.FindCheckpointByTag(int32_t{20}), second);
  // The search looks strictly before the given item: item 2 has a checkpoint of its own, but the
  // answer is the one on item 0.
  EXPECT_EQ(data.FindCheckpointBeforeItem(2), first);
  EXPECT_EQ(data.FindCheckpointBeforeItem(0), nullptr);

  TRVTag tag;
  QString name;
  bool raise = false;
  data.GetCheckpointInfo(first, tag, name, raise);
  EXPECT_EQ(std::get<int32_t>(tag), 10);
  EXPECT_TRUE(raise);
  // Setting again changes in place.
  data.SetCheckpointInfo(0, int32_t{11}, "renamed", false);
  EXPECT_EQ(data.CPCount, 3);
  // The pointer taken at the start shows the new name, so the existing record was updated and not
  // replaced.
  EXPECT_EQ(first->Name, "renamed");

  // The result tells whether there was a checkpoint to remove. With "first" gone, "second" moves
  // from number 1 to number 0.
  EXPECT_TRUE(data.RemoveCheckpoint(0));
  EXPECT_FALSE(data.RemoveCheckpoint(0));
  EXPECT_EQ(data.CPCount, 2);
  EXPECT_EQ(data.GetCheckpointByNo(0), second);
}

// Separates three kinds of bad argument, a number out of range, a checkpoint of another document
// and a null pointer, each with its own message.
TEST_F(RVDataCheckpointNavigation, BadArgumentsRaise) {
  TTestRVData other;
  other.AddNLATag("x", 0, 0, int32_t{0});
  other.SetCheckpointInfo(0, int32_t{0}, "foreign", false);
  // A real, living checkpoint that is not in the chain of data, so the document has to look for it
  // there and cannot just test the pointer for null.
  TRVCPInfo* foreign = other.GetCheckpointByNo(0);
  TRVTag tag;
  QString name;
  bool raise = false;
  // With three checkpoints the valid numbers are 0 to 2. The rejected number is appended to the
  // text, which is why -1 gives "- -1".
  const std::vector<std::pair<std::function<void()>, QString>> cases = {
      {[&] { data.GetCheckpointByNo(3); }, "Invalid checkpoint index - 3"},
      {[&] { data.GetCheckpointByNo(-1); }, "Invalid checkpoint index - -1"},
      {[&] { data.GetCheckpointNo(foreign); }, "Invalid checkpoint data"},
      {[&] { data.GetCheckpointItemNo(foreign); }, "Invalid checkpoint data"},
      {[&] { data.GetCheckpointNo(nullptr); }, "Parameter can't be NIL"},
      {[&] { data.GetNextCheckpoint(nullptr); }, "Parameter can't be NIL"},
      {[&] { data.GetPrevCheckpoint(nullptr); }, "Parameter can't be NIL"},
      {[&] { data.GetCheckpointInfo(nullptr, tag, name, raise); }, "Parameter can't be NIL"},
  };
  for (const auto& [f, message] : cases) EXPECT_EQ(ErrorOf(f), message);
}

}  // namespace
