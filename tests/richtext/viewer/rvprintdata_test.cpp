#include "richtext/viewer/rvprintdata.h"

#include <gtest/gtest.h>

#include <vector>

#include "../layout/rvlayouthost.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/document/rvitem.h"
#include "richtext/layout/rvdrawlines.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/daruzade.h"

using namespace tavrino::rv;

namespace {

class TPagedData : public TCustomMultiPagePtblRVData {
 public:
  using TCustomMultiPagePtblRVData::TCustomMultiPagePtblRVData;
  bool IgnoreBreaks = false;
  int FirstStartAt = 0;
  bool IgnorePageBreaks() override { return IgnoreBreaks; }
  int GetFirstPageStartAt() override { return FirstStartAt; }
};

// A viewer whose document is paginated. The fake font makes every line 13 px high and every character
// 8 px wide; a word of 18 characters fills a line of the 190 px text width, so a paragraph of k words has
// k lines and k draw items.
class TPagedViewer : public TCustomDaruZade {
 public:
  explicit TPagedViewer(int paraStyles) : Canvas_(TCanvas::CreateMeasuringCanvas()) {
    StyleSheet = test::MakeFakeStyle(Fake, 2, paraStyles);
    SetStyle(StyleSheet.get());
    SetCanvas(Canvas_.get());
    RVData->Clear();
    RVData = std::make_unique<TPagedData>(this);
    LeftMargin = RightMargin = TopMargin = BottomMargin = 0;
    setAttribute(Qt::WA_DontShowOnScreen);
    MaxTextWidth = 190;
    resize(300, 400);
    show();
  }
  ~TPagedViewer() override { RVData->Clear(); }
  TPagedData& Data() { return static_cast<TPagedData&>(*RVData); }
  TParaInfo& Para(int paraNo) { return *StyleSheet->ParaStyles().Items(paraNo); }
  // With hiddenStart the paragraph begins with a hidden item of text style 1, which shows nothing.
  void AddPara(int lines, int paraNo, bool hiddenStart = false) {
    QString text;
    for (int k = 0; k < lines; ++k) text += QString(18, QChar(u'a' + k % 26)) + QChar(u' ');
    if (hiddenStart) {
      StyleSheet->TextStyles().Items(1)->Options = TRVTextOptions{rvteoHidden};
      RVData->AddNL(QStringLiteral("h"), 1, paraNo);
    }
    RVData->AddNL(text.trimmed(), 0, hiddenStart ? -1 : paraNo);
  }
  // Pages until done; answers the first draw item of each page.
  std::vector<int> Paginate(int maxHeight) {
    Format();
    int i = 0, startAt = 0, startY = 0, y = 0, calls = 0;
    bool splitting = false;
    Data().Pages->Clear();
    do {
      Data().FormatNextPage(i, startAt, startY, y, splitting, maxHeight);
    } while (i < RVData->DrawItems->Count() && ++calls < 1000);
    std::vector<int> starts;
    for (int p = 0; p < Data().Pages->Count(); ++p) starts.push_back(Data().Pages->Items(p)->StartDrawItemNo);
    return starts;
  }
  TRVFakeGraphicInterface* Fake = nullptr;
  std::unique_ptr<TRVStyle> StyleSheet;
  std::unique_ptr<TCanvas> Canvas_;
};

TEST(Pagination, ShortDocumentIsOnePageAndEmptyDocumentNone) {
  TPagedViewer v(1);
  EXPECT_TRUE(v.Paginate(100).empty());
  v.AddPara(1, 0);
  v.AddPara(2, 0);
  ASSERT_EQ(v.Paginate(100), std::vector<int>{0});
  ASSERT_EQ(v.RVData->DrawItems->Count(), 3);
  EXPECT_EQ(v.Data().Pages->Items(0)->DocumentHeight, 39) << "bottom of the last line";
  int startNo, endNo, part;
  v.Data().GetDrawItemsRange(1, startNo, endNo, part);
  EXPECT_EQ((std::vector<int>{startNo, endNo, part}), (std::vector<int>{0, 2, -1}));
  v.Data().GetDrawItemsRange(2, startNo, endNo, part);
  EXPECT_EQ((std::vector<int>{startNo, endNo}), (std::vector<int>{-1, -1}));
  EXPECT_TRUE(v.Data().PageExists(1));
  EXPECT_FALSE(v.Data().PageExists(2));
}

TEST(Pagination, PagesEndWhereTheKeepAndBreakRulesSay) {
  enum : uint8_t { None = 0, KLT = 1, KWN = 2, PBB = 4 };
  struct Para {
    int lines;
    uint8_t flags;
  };
  struct Case {
    const char* name;
    std::vector<Para> paras;
    int maxHeight;
    std::vector<int> starts;
    bool ignoreBreaks = false;
  };
  const Case cases[] = {
      {"two lines fit in 30", {{1, None}, {1, None}, {1, None}, {1, None}, {1, None}}, 30, {0, 2, 4}},
      {"lines of a paragraph break anywhere", {{5, None}}, 30, {0, 2, 4}},
      {"a line taller than the page still goes on it", {{1, None}, {2, None}}, 10, {0, 1, 2}},
      {"page height 0 still places a line per page", {{3, None}}, 0, {0, 1, 2}},
      {"negative page height too", {{2, None}}, -5, {0, 1}},
      {"kept-together paragraph moves whole", {{1, None}, {3, KLT}}, 50, {0, 1}},
      {"kept-together paragraph longer than a page is cut where it overflows", {{6, KLT}}, 40, {0, 3}},
      {"kept-with-next chain moves with the next paragraph's line",
       {{1, None}, {1, KWN}, {1, KWN}, {1, KWN}, {1, None}},
       60,
       {0, 1}},
      {"chain from the page top breaks at its nearest paragraph start",
       {{1, KWN}, {1, KWN}, {1, KWN}, {2, None}},
       40,
       {0, 3}},
      {"page break before", {{1, None}, {1, None}, {1, PBB}, {1, None}}, 100, {0, 2}},
      {"page break before ignored", {{1, None}, {1, None}, {1, PBB}, {1, None}}, 100, {0}, true},
      {"page break before the first item makes no empty page", {{1, PBB}, {1, None}}, 100, {0}},
  };
  for (const Case& c : cases) {
    TPagedViewer v(int(c.paras.size()));
    v.Data().IgnoreBreaks = c.ignoreBreaks;
    for (size_t p = 0; p < c.paras.size(); ++p) {
      if (c.paras[p].flags & KLT) v.Para(int(p)).Options.Include(rvpaoKeepLinesTogether);
      if (c.paras[p].flags & KWN) v.Para(int(p)).Options.Include(rvpaoKeepWithNext);
      v.AddPara(c.paras[p].lines, int(p));
      if (c.paras[p].flags & PBB) v.RVData->GetItem(v.ItemCount() - 1)->SetPageBreakBefore(true);
    }
    EXPECT_EQ(v.Paginate(c.maxHeight), c.starts) << c.name;
  }
}

// Hidden text at a paragraph's start shows nothing: the keep rules see the paragraph where it is shown, as for a
// paragraph without it, in the pages of the text and in the answer whether a cell or a note may begin on a page.
TEST(Pagination, KeepRulesSeeAParagraphThatStartsWithHiddenText) {
  enum : uint8_t { None = 0, KLT = 1, KWN = 2 };
  struct Para {
    int lines;
    uint8_t flags;
  };
  struct Case {
    const char* name;
    std::vector<Para> paras;  // the last one starts with hidden text
    int maxHeight;
    std::vector<int> starts;
    int room;           // the room a cell is given to begin in
    bool mayBeginThere;
  };
  const Case cases[] = {
      // A cell may begin where its first paragraph ends, the kept-together one being the next.
      {"kept-together paragraph moves whole", {{1, None}, {3, KLT}}, 40, {0, 1}, 40, true},
      {"kept-with-next paragraph moves with the next one's first line",
       {{2, None}, {1, KWN}, {3, None}},
       40,
       {0, 2, 5},
       20,
       true},
      // A cell may not begin where its first paragraph, kept with the next, leaves no room for the next one's line.
      {"kept with the next one's first line", {{1, KWN}, {2, None}}, 40, {0}, 20, false},
      {"a paragraph without keep rules breaks anywhere", {{1, None}, {3, None}}, 40, {0, 3}, 20, true},
  };
  for (const Case& c : cases) {
    for (const bool hidden : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (hidden ? ", hidden start" : ", plain start"));
      TPagedViewer v(int(c.paras.size()));
      for (size_t p = 0; p < c.paras.size(); ++p) {
        if (c.paras[p].flags & KLT) v.Para(int(p)).Options.Include(rvpaoKeepLinesTogether);
        if (c.paras[p].flags & KWN) v.Para(int(p)).Options.Include(rvpaoKeepWithNext);
        v.AddPara(c.paras[p].lines, int(p), hidden && p + 1 == c.paras.size());
      }
      EXPECT_EQ(v.Paginate(c.maxHeight), c.starts);
      int room = c.room;
      bool notes = false;
      EXPECT_EQ(v.Data().CanPlaceFirstPageHere(room, false, v.Data().GetPrintSAD(), notes, false), c.mayBeginThere);
    }
  }
}

TEST(Pagination, PageTopsAndHeightsCountParagraphSpacing) {
  TPagedViewer v(1);
  v.Para(0).SetSpaceBefore(2);
  v.Para(0).SetSpaceAfter(4);
  for (int k = 0; k < 3; ++k) v.AddPara(1, 0);
  // Each paragraph takes 2 + 13 + 4 = 19 px; two fit in 38.
  ASSERT_EQ(v.Paginate(38), (std::vector<int>{0, 2}));
  const TRVPageInfo& first = *v.Data().Pages->Items(0);
  const TRVPageInfo& second = *v.Data().Pages->Items(1);
  EXPECT_EQ(first.StartY, 0);
  EXPECT_EQ(first.DocumentHeight, 38) << "the last line's bottom and its space after";
  EXPECT_EQ(second.StartY, 38) << "the line top less the space before";
  EXPECT_EQ(second.DocumentHeight, 19);
  EXPECT_EQ(v.Data().GetPageTopCoord(2), 38);
}

TEST(Pagination, FirstPageBelowEarlierOutputMayStayEmpty) {
  TPagedViewer v(1);
  v.Data().FirstStartAt = 25;
  v.AddPara(2, 0);
  // 40 - 25 leaves 15 px: the first line fits there, the second goes to the next page.
  EXPECT_EQ(v.Paginate(40), (std::vector<int>{0, 1}));
  // With 10 px left nothing fits: page 1 stays empty and the text starts on page 2.
  v.Data().FirstStartAt = 30;
  EXPECT_EQ(v.Paginate(40), (std::vector<int>{0, 0}));
  EXPECT_EQ(v.Data().Pages->Items(0)->DocumentHeight, 0);
}

}  // namespace
