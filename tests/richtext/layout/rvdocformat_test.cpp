/*
 * Formats small documents against a fake graphic interface and checks the resulting draw items,
 * document size and state flags. A test fills the data object, sets a width, calls Format or
 * Format_ and then reads DrawItems, DocumentHeight, DocumentWidth or TextWidth. Tail tests run a
 * tail-only pass first and compare it with a full Format of the same content, so results of the
 * first pass are copied before the second one runs. A randomised test walks the draw items to show
 * that no character is lost, and the last test covers a pass that ends in an exception.
 */
#include <QImage>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include "richtext/base/rvtext.h"
#include "richtext/base/rvwingraphic.h"
#include "richtext/document/rvtextitem.h"
#include "richtext/layout/rvfdata.h"
#include "rvlayouthost.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rv;
using tavrino::rv::test::MakeFakeStyle;
using tavrino::rv::test::TFixedSizeItem;
using tavrino::rv::test::TTestFormattedData;

namespace {

using tavrino::rv::TCanvas;  // the rich-text canvas, not the platform one it builds on

class RVDocumentFormatting : public ::testing::Test {
 protected:
  RVDocumentFormatting() : style(MakeFakeStyle(fake, 2, 2)), data(style.get()) {}

  TParaInfo* Para(int i = 0) { return style->ParaStyles().Items(i); }
  TRVDrawLineInfo* DI(int i) { return (*data.DrawItems)[i]; }

  // Declaration order matters here: fake is handed to MakeFakeStyle while style is being
  // initialised, and data takes the raw pointer held by style, so it must be built after style and
  // destroyed before it.
  TRVFakeGraphicInterface* fake = nullptr;
  std::unique_ptr<TRVStyle> style;
  TTestFormattedData data;
};

TEST_F(RVDocumentFormatting, HeightCountsMarginsAndTheLastSpaceAfter) {
  data.TopMargin = 5;
  data.BottomMargin = 7;
  Para()->SetSpaceBefore(2);
  Para()->SetSpaceAfter(10);
  data.AddNL("first", 0, 0);
  data.AddNL("second", 0, 0);
  data.Width = 400;
  data.Format(false);
  // 5 + (2 + 13 + 10) + (2 + 13 + 10) + 7
  EXPECT_EQ(data.DocumentHeight, 62);
  // The first line starts below the top margin and its own SpaceBefore: 5 + 2 = 7.
  EXPECT_EQ(DI(0)->Top, 7);
  EXPECT_EQ(DI(1)->Top, 5 + 2 + 13 + 10 + 2);
  EXPECT_EQ(data.LastItemFormatted, 1);

  // Appending and formatting only the tail continues below the last line: SpaceAfter is counted once.
  data.AddNL("third", 0, 0);
  EXPECT_TRUE(data.Format_(false, true, false, 0, nullptr, true, false, false, false, false));
  // Copied now because the full Format below overwrites both values; the two passes are then
  // compared with each other before the absolute height is checked.
  const int tailHeight = data.DocumentHeight;
  const int tailTop = DI(2)->Top;
  ASSERT_EQ(data.DrawItems->Count(), 3);
  data.Format(false);
  EXPECT_EQ(tailHeight, data.DocumentHeight);
  EXPECT_EQ(tailTop, DI(2)->Top);
  // The third paragraph adds one more 2 + 13 + 10 = 25 to the earlier 62.
  EXPECT_EQ(data.DocumentHeight, 87);

  // Dropping the layout leaves just the margins, 5 + 7 = 12, and -1 says that no item is formatted
  // although the three items are still in the document.
  data.ClearTemporal();
  EXPECT_EQ(data.DocumentHeight, 12);
  EXPECT_EQ(data.LastItemFormatted, -1);
}

// Formatting only the appended tail lays it out as formatting the whole document would: a picture wider than
// the control before it keeps the document's width (and the horizontal scroll range), and the new paragraph
// wraps at the text width the earlier ones were laid out with.
TEST_F(RVDocumentFormatting, TheTailAfterAWidePictureIsLaidOutAsAWholeFormattingWould) {
  const QString words = QStringLiteral("aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmmm nnnn");
  // The picture is 300 wide against a client width of 200, so it alone decides the document width
  // and the later text has no influence on it.
  data.AddItemR({}, std::make_unique<TFixedSizeItem>(&data, 300, 20));
  data.AddNL(words, 0, 0);
  data.Width = 200;
  data.Format(false);
  ASSERT_EQ(data.DocumentWidth, 300);
  data.AddNL(words, 0, 0);
  int reportedWidth = 0;
  // Installed after the first Format, so the value checked below comes from the tail pass. The
  // picture lies above the tail, which means its width has to be carried over from the earlier
  // layout.
  data.OnAreaSize = [&](int width, int) { reportedWidth = width; };
  ASSERT_TRUE(data.Format_(false, true, false, 0, nullptr, true, false, false, false, false));
  EXPECT_EQ(reportedWidth, 300);
  const int tailDocumentWidth = data.DocumentWidth, tailTextWidth = data.TextWidth;
  std::vector<QRect> tail;
  // Positions are kept as plain rectangles, since the draw items themselves may be replaced by the
  // next Format.
  for (int i = 0; i < data.DrawItems->Count(); ++i) tail.push_back(QRect(DI(i)->Left, DI(i)->Top, DI(i)->Width, DI(i)->Height));
  data.Format(false);
  EXPECT_EQ(tailDocumentWidth, data.DocumentWidth);
  EXPECT_EQ(tailTextWidth, data.TextWidth);
  std::vector<QRect> whole;
  for (int i = 0; i < data.DrawItems->Count(); ++i) whole.push_back(QRect(DI(i)->Left, DI(i)->Top, DI(i)->Width, DI(i)->Height));
  EXPECT_EQ(tail, whole);
}

// Text appended to the last paragraph goes on after its last line, where formatting the whole document puts it,
// not onto a line of its own outside the margin; a tail starting a paragraph is still laid out alone.
TEST_F(RVDocumentFormatting, ATailContinuingTheLastParagraphIsLaidOutAsAWholeFormattingWould) {
  // A paraNo of -1 continues the previous paragraph, and lineBreak then starts a new line inside
  // it. The field alone tells whether the lines above can stay as they are: only text that joins
  // the last line forces them to be laid out again.
  const struct {
    const char* name;
    int paraNo;
    bool lineBreak;
    bool alone;
  } cases[] = {{"a new paragraph", 0, false, true},
               {"a line break in the last paragraph", -1, true, true},
               {"the last line of the last paragraph", -1, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TTestFormattedData d(style.get());
    d.LeftMargin = 5;
    d.Width = 300;
    d.AddNL("abc def", 0, 0);
    d.AddNL("ghi", 0, 0);
    d.Format(false);
    // Used for its address alone and not read later: if the lines above were left untouched, the
    // same object still stands at index 0 after the tail pass.
    TRVDrawLineInfo* kept = (*d.DrawItems)[0];
    d.AddNL("jkl mno", 1, c.paraNo);
    // The break is set after the item is added and before the tail pass, which has to see it to
    // know that the item starts a line.
    if (c.lineBreak) d.GetItem(2)->SetBR(true);
    ASSERT_TRUE(d.Format_(false, true, false, 0, nullptr, true, false, false, false, false));
    EXPECT_EQ((*d.DrawItems)[0] == kept, c.alone) << "the lines above laid out again";
    std::vector<QRect> tail;
    for (int i = 0; i < d.DrawItems->Count(); ++i) {
      const TRVDrawLineInfo* x = (*d.DrawItems)[i];
      tail.push_back(QRect(x->Left, x->Top, x->Width, x->Height));
    }
    const int tailHeight = d.DocumentHeight;
    EXPECT_EQ(d.LastItemFormatted, 2);
    d.Format(false);
    std::vector<QRect> whole;
    for (int i = 0; i < d.DrawItems->Count(); ++i) {
      const TRVDrawLineInfo* x = (*d.DrawItems)[i];
      whole.push_back(QRect(x->Left, x->Top, x->Width, x->Height));
    }
    EXPECT_EQ(tail, whole);
    EXPECT_EQ(tailHeight, d.DocumentHeight);
  }
}

// Each paragraph's own first-line indent counts toward the width the document needs, not the first paragraph's.
TEST_F(RVDocumentFormatting, ALaterParagraphsFirstLineIndentWidensTheDocument) {
  // Paragraph style 1 gets the indent while style 0 keeps its default, so a width computed from
  // the first paragraph would miss the 100: 100 + 242 = 342.
  Para(1)->FirstIndent = 100;
  data.AddNL("a", 0, 0);
  auto picture = std::make_unique<TFixedSizeItem>(&data, 242, 20);
  picture->ParaNo = 1;
  data.AddItemR({}, std::move(picture));
  data.Width = 200;
  data.Format(false);
  EXPECT_EQ(data.DocumentWidth, 342);
  EXPECT_EQ(DI(1)->Left - data.LeftMargin, 100);
}

TEST_F(RVDocumentFormatting, AScrollBarAppearingGivesExactlyTwoPasses) {
  for (int i = 0; i < 30; ++i) data.AddNL(QStringLiteral("line %1").arg(i), 0, 0);
  data.Width = 200;
  data.Height = 100;
  int widths[3] = {};
  data.OnAreaSize = [&](int width, int height) {
    // AreaSizeCalls already includes the current call, hence the - 1. The cap at 2 sends any
    // surplus pass to the last slot instead of past the end of the array.
    widths[std::min(data.AreaSizeCalls - 1, 2)] = width;
    // Changing Width inside the callback is what makes the first pass obsolete. The second pass
    // sets 184 again, which is no change, so the formatting settles there.
    if (height > data.Height) data.Width = 184;  // the vertical scroll bar takes 16 px
  };
  data.Format(false);
  EXPECT_EQ(data.AreaSizeCalls, 2);
  EXPECT_EQ(widths[0], 200);
  EXPECT_EQ(widths[1], 184);
  EXPECT_EQ(data.TextWidth, 184);
  // Nothing is left set: a new request formats again.
  EXPECT_EQ(data.State & (rvstSkipFormatting | rvstFormatting), 0u);
  // The width is already 184 this time, so one pass is enough and the count goes from 2 to 3.
  data.Format(false);
  EXPECT_EQ(data.AreaSizeCalls, 3);
}

TEST_F(RVDocumentFormatting, ResizingWithoutANewTextWidthKeepsTheLayout) {
  // The limit of 100 is below both client widths, 300 and 250, so the text width is 100 before and
  // after the resize and there is no reason to break lines again.
  data.MaxTextWidth = 100;
  data.AddNL("aaaa bbbb cccc dddd", 0, 0);
  data.Width = 300;
  data.Format(false);
  const int count = data.DrawItems->Count();
  TRVDrawLineInfo* first = DI(0);
  data.Width = 250;
  // False reports that nothing was formatted; the unchanged address of the first draw item
  // confirms that the old layout was kept and not rebuilt with equal values.
  EXPECT_FALSE(data.Format_(true, false, false, 0, nullptr, false, false, false, false, false));
  EXPECT_EQ(DI(0), first);
  EXPECT_EQ(data.DrawItems->Count(), count);
  EXPECT_EQ(data.TextWidth, 100);
}

TEST_F(RVDocumentFormatting, WidthsFollowTheWidestUnbreakableItem) {
  Para()->LeftIndent = 10;
  data.AddNL("aaaa bbbb", 0, 0);
  auto picture = std::make_unique<TFixedSizeItem>(&data, 300, 20);
  picture->ParaNo = 0;
  data.AddItemR({}, std::move(picture));
  data.Width = 200;
  data.Format(false);
  // Left indent plus picture, 10 + 300 = 310, exceeds the client width of 200, and without further
  // options the text is laid out to that wider width too.
  EXPECT_EQ(data.DocumentWidth, 310);
  EXPECT_EQ(data.TextWidth, 310);
  EXPECT_EQ(DI(0)->Left, 10);

  // The client width wins for the text; the document keeps the picture's width.
  data.Options = rvoClientTextWidth;
  data.Format(false);
  EXPECT_EQ(data.DocumentWidth, 310);
  EXPECT_EQ(data.TextWidth, 200);
}

TEST_F(RVDocumentFormatting, LineNumbersAndItemParts) {
  data.AddNL("aaaa bbbb cccc", 0, 0);  // three lines at 40 px
  data.AddNL("dddd", 0, 0);
  data.Width = 40;
  data.Format(false);
  EXPECT_EQ(data.GetLineNo(0, 1), 1);
  EXPECT_EQ(data.GetLineNo(0, 12), 3);
  EXPECT_EQ(data.GetLineNo(1, 1), 4);
  // Parts count from 0 within one item: offset 7 lies in "bbbb", the second part. An item number
  // out of range gives -1 here, whereas GetLineNo answers 0.
  EXPECT_EQ(data.GetItemPart(0, 7), 1);
  EXPECT_EQ(data.GetItemPart(0, 1), 0);
  EXPECT_EQ(data.GetItemPart(1, 1), 0);
  EXPECT_EQ(data.GetItemPart(-1, 1), -1);
  EXPECT_EQ(data.GetItemPart(5, 1), -1);
  EXPECT_EQ(data.GetLineNo(7, 1), 0);
}

TEST_F(RVDocumentFormatting, RotatedCoordinatesRoundTrip) {
  data.AddNL("abc", 0, 0);
  data.Width = 300;
  data.Height = 200;
  data.Format(false);
  for (TRVDocRotation rotation : {rvrotNone, rvrot90, rvrot180, rvrot270}) {
    for (TRVVerticalAlign align : {rvveraTop, rvveraMiddle, rvveraBottom}) {
      data.Rotation = rotation;
      data.VAlign = align;
      for (auto [x0, y0] : std::vector<std::pair<int, int>>{{0, 0}, {17, 45}, {299, 199}}) {
        // Both conversions change their arguments in place, so each round works on copies and the
        // original point stays available for the comparison.
        int x = x0, y = y0;
        data.RotateCoordsFromScreenToDoc(x, y, false, false);
        data.RotateCoordsFromDocToScreen(x, y, rvtrbLocal);
        // The round trip is asserted for 180 degrees with each alignment and for top alignment
        // with each rotation; the remaining combinations are run without an expectation.
        if (rotation == rvrot180 || align == rvveraTop) {
          EXPECT_EQ(x, x0) << rotation << " " << align;
          EXPECT_EQ(y, y0) << rotation << " " << align;
        }
      }
    }
  }
  data.Rotation = rvrot180;
  data.VAlign = rvveraTop;
  int x = 10, y = 20;
  data.RotateCoordsFromScreenToDoc(x, y, false, false);
  // Half a turn mirrors the point in the 300 by 200 area: 300 - 10 = 290 and 200 - 20 = 180.
  EXPECT_EQ(x, 290);
  EXPECT_EQ(y, 180);
}

TEST_F(RVDocumentFormatting, TransformIsSetAndRestoredForRotatedDocuments) {
  data.AddNL("abc", 0, 0);
  data.Format(false);
  TCanvas& canvas = *data.Canvas;
  TRVStoreDocTransform state;
  data.PrepareTransform(canvas, state, 0, 0, rvtrbLocal, -1);
  // Without rotation the call leaves the canvas alone and says so through Used.
  EXPECT_FALSE(state.Used);
  EXPECT_FALSE(canvas.State.Advanced);
  data.Rotation = rvrot90;
  data.PrepareTransform(canvas, state, 0, 0, rvtrbLocal, -1);
  EXPECT_TRUE(state.Used);
  // The canvas is in advanced mode by now, while the stored state holds false, the mode it had
  // before; RestoreTransform needs that value to put the canvas back.
  EXPECT_FALSE(state.AdvancedMode);
  EXPECT_TRUE(canvas.State.Advanced);
  // For a quarter turn the sine term of the world matrix is 1.
  EXPECT_EQ(canvas.State.World.eM12, 1);
  data.RestoreTransform(canvas, state);
  EXPECT_FALSE(canvas.State.Advanced);
}

// Random documents at random widths: formatting ends, and the draw items show every character of every
// shown text item once and in order (only single spaces at wrapped line ends may be left out).
TEST_F(RVDocumentFormatting, RandomDocumentsFormatAndCoverEveryCharacter) {
  // The fixed seed gives the same documents on each run, so the round and width in the trace are
  // enough to repeat a failure. Adding or removing a random call changes all documents after it.
  QRandomGenerator random(20261212);
  style->TextStyles().Add();
  // Style 2 is one of the three that random text picks from, so some runs are hidden and must
  // produce no draw item.
  style->TextStyles().Items(2)->Options = TRVTextOptions{rvteoHidden};
  style->ParaStyles().Add()->Alignment = rvaJustify;
  style->ParaStyles().Add()->BiDiMode = rvbdRightToLeft;
  style->ParaStyles().Add()->Options = TRVParaOptions{rvpaoNoWrap};
  style->ParaStyles().Items(3)->Alignment = rvaCenter;
  style->ParaStyles().Items(1)->LineSpacingType = rvlsLineHeightExact;
  style->ParaStyles().Items(1)->LineSpacing = 9;
  for (int p = 0; p < 4; ++p) {
    TRVTabInfo* tab = style->ParaStyles().Items(p)->Tabs.Add();
    tab->SetPosition(60 + 20 * p);
    tab->Align = static_cast<TRVTabAlign>(p % 3);
  }
  const QStringList pieces = {"a", "bb ", " ", "word", "  ", QString::fromUtf8("汉字"), QString::fromUtf8("中文排版"),
                              QString::fromUtf8("שלום"), "x-y", QString(QChar(0x00AD)), "e\u0301", "longerwordhere",
                              QString::fromUtf8("，。"), "123"};
  // A text item is covered when its draw items reach its end, or stop before one space dropped at a wrap.
  auto coveredToEnd = [&](int itemNo, int nextOffs) {
    TCustomRVItemInfo* item = data.GetItem(itemNo);
    if (item->StyleNo < 0) return true;
    const int len = data.ItemLength(itemNo);
    // Offsets count from 1, so for "bb " with length 3 a next offset of 4 means all was shown, and
    // 3 means that just the closing space was dropped. Items with a negative style hold no text
    // and count as covered.
    return nextOffs >= len + 1 || (nextOffs == len && ItemTextCharIsSpace(item->ItemText, len, item->ItemOptions));
  };
  for (int round = 0; round < 300; ++round) {
    data.Clear();
    style->LineWrapMode = static_cast<TRVLineWrapMode>(random.bounded(3));
    data.Flags = rvflRoot | (random.bounded(2) ? uint32_t(rvflTrim) : 0u);
    data.MaxLength = random.bounded(4) == 0 ? random.bounded(1, 12) : 0;
    const int itemCount = random.bounded(1, 25);
    for (int i = 0; i < itemCount; ++i) {
      const int kind = random.bounded(10);
      // Three times out of four the item continues the paragraph before it. The first item has
      // nothing to continue, so the branches below give it paragraph style 0 instead of -1.
      const int paraNo = random.bounded(4) == 0 ? random.bounded(4) : -1;
      if (kind == 0) {
        data.AddTab(random.bounded(2), i == 0 ? 0 : paraNo);
      } else if (kind == 1) {
        auto item = std::make_unique<TFixedSizeItem>(&data, random.bounded(1, 90), random.bounded(1, 40),
                                                     static_cast<TRVVAlign>(random.bounded(7)));
        item->ParaNo = paraNo < 0 ? 0 : paraNo;
        if (paraNo < 0 && i > 0) item->SetSameAsPrev(true);
        data.AddItemR({}, std::move(item));
      } else if (kind == 2) {
        data.AddBreak();
      } else {
        QString text;
        // The upper bound is excluded, so up to five pieces are joined, and zero gives an empty
        // text item: its length is 0 and a next offset of 1 already counts as covered.
        const int n = random.bounded(0, 6);
        for (int k = 0; k < n; ++k) text += pieces[random.bounded(pieces.size())];
        data.AddNL(text, random.bounded(3), i == 0 ? 0 : paraNo);
      }
    }
    // Widths 0 and 1 leave practically no room for text, yet formatting must still move forward
    // and end. The same document is laid out again for all three widths.
    const int widths[] = {0, 1, random.bounded(2, 400)};
    for (int width : widths) {
      SCOPED_TRACE(testing::Message() << "round " << round << " width " << width);
      data.Width = width;
      data.Format(false);
      const TRVDrawLines& d = *data.DrawItems;
      int prevItem = -1, nextOffs = 1;
      for (int i = 0; i < d.Count(); ++i) {
        const TRVDrawLineInfo* di = d[i];
        ASSERT_GE(di->ItemNo, prevItem);
        TCustomRVItemInfo* item = data.GetItem(di->ItemNo);
        ASSERT_FALSE(data.IsInvisibleItem(di->ItemNo));
        if (di->ItemNo != prevItem) {
          // Every shown item before this one was fully covered.
          for (int j = prevItem + 1; j < di->ItemNo; ++j) ASSERT_TRUE(data.IsInvisibleItem(j)) << "item " << j;
          if (prevItem >= 0) {
            ASSERT_TRUE(coveredToEnd(prevItem, nextOffs)) << "item " << prevItem;
          }
          nextOffs = 1;
          // An item refers to the first of its draw items, also when it is wrapped over several
          // lines.
          ASSERT_EQ(item->DrawItemNo, i);
        }
        if (item->StyleNo >= 0) {
          const int len = data.ItemLength(di->ItemNo);
          if (di->Offs != nextOffs) {
            // A skipped character is one space at a wrap.
            ASSERT_EQ(di->Offs, nextOffs + 1);
            ASSERT_TRUE(ItemTextCharIsSpace(item->ItemText, nextOffs, item->ItemOptions));
          }
          ASSERT_GE(di->Length, 0);
          nextOffs = di->Offs + di->Length;
          ASSERT_LE(nextOffs, len + 1);
        } else {
          ASSERT_EQ(di->Length, 0);
        }
        prevItem = di->ItemNo;
      }
      // The loop checks an item when the next one begins, so the last shown item is still
      // unchecked here.
      if (prevItem >= 0) {
        ASSERT_TRUE(coveredToEnd(prevItem, nextOffs)) << "item " << prevItem;
      }
      for (int j = prevItem + 1; j < data.ItemCount(); ++j) ASSERT_TRUE(data.IsInvisibleItem(j)) << "item " << j;
      ASSERT_GE(data.DocumentHeight, 0);
    }
  }
}

}  // namespace

namespace {

// Counts the notifications that end a whole formatting pass.
class TCountingData : public TTestFormattedData {
 public:
  using TTestFormattedData::TTestFormattedData;
  int AfterFormats = 0, Completed = 0;
  // Partial passes are left out, so the counter goes up once for each whole pass.
  void AfterFormat(int, int, bool partial) override { AfterFormats += partial ? 0 : 1; }
  void FormatCompleted() override { ++Completed; }
};

// An item whose measuring fails.
class TThrowingItem : public TFixedSizeItem {
 public:
  explicit TThrowingItem(TCustomRVData* rvData) : TFixedSizeItem(rvData, 10, 10) {}
  // The exception is raised in the middle of a pass, when the formatting flags are set and the
  // closing notifications are still to come.
  int GetWidth(const TRVStyle*) const override { throw std::runtime_error("measuring failed"); }
};

TEST(RVDocumentFormattingEnd, APassThatFailsStillEndsWithAfterFormatAndFormatCompleted) {
  TRVFakeGraphicInterface* fake = nullptr;
  auto style = MakeFakeStyle(fake);
  TCountingData data(style.get());
  data.AddNL("text", 0, 0);
  data.Format(false);
  EXPECT_EQ(std::pair(data.AfterFormats, data.Completed), std::pair(1, 1));
  data.AddItemR({}, std::make_unique<TThrowingItem>(&data));
  EXPECT_THROW(data.Format(false), std::runtime_error);
  // The failed pass adds one to each counter, just as the successful one did, although the
  // exception still reaches the caller. The flags must be cleared as well, or they would stand in
  // the way of the next request.
  EXPECT_EQ(std::pair(data.AfterFormats, data.Completed), std::pair(2, 2));
  EXPECT_FALSE(data.State & (rvstFormatting | rvstSkipFormatting));
}

}  // namespace
