#include "ledscreen/areas/ledtext.h"

#include <gtest/gtest.h>

#include <QTimer>

#include "areatestsupport.h"
#include "platform/base/clock.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::test;

namespace {

class LEDTextTest : public AreaFixture {
 protected:
  // A 16 x 16 count down to a day a month away, on a 64 x 32 screen, several pages long.
  TLEDCount* AddCountOfSeveralPages() {
    MakeScreen(64, 32);
    auto* count = AddArea<TLEDCount>(0, 0, 16, 16);
    count->SetFontSize(9);
    count->SetFontColor(clRed);
    count->SetDown(true);
    count->SetAppendFront(QStringLiteral("还有"));
    count->SetBackFormat(QStringLiteral("dd天hh时mm分ss秒"));
    count->SetTarget_dateTime(FNow.addDays(30));
    return count;
  }
};

QImage Lit(int w, int h) {
  QImage img = BlackImage(w, h);
  img.fill(ToQColor(clRed));
  return img;
}

}  // namespace

TEST(PageStackTest, HeightIsRoundedUpToWholePages) {
  struct Row {
    int TextHeight, ClientHeight, StackHeight;
  } rows[] = {{17, 8, 24}, {16, 8, 16}, {1, 8, 8}, {0, 8, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.TextHeight);
    const QImage stack = MakePageStack(Lit(20, row.TextHeight), 32, row.ClientHeight);
    EXPECT_EQ(stack.height(), row.StackHeight);
    if (row.StackHeight == 0) continue;
    EXPECT_EQ(stack.width(), 32);
    EXPECT_EQ(LitBounds(stack, clBlack), QRect(0, 0, 20, row.TextHeight)) << "the text at the top left, black around";
  }
  EXPECT_TRUE(MakePageStack(Lit(20, 10), 0, 8).isNull());
}

TEST_F(LEDTextTest, TextIsStoredAsOneLine) {
  MakeScreen(64, 32);
  auto* text = AddArea<TLEDText>(0, 0, 32, 16);
  text->SetText(QStringLiteral("ab\r\ncd\nef\rgh\n\r\n"));
  EXPECT_EQ(text->Text(), QStringLiteral("abcdef\rgh"));
  EXPECT_EQ(text->Font().Name, QStringLiteral("宋体"));
}

// The text is wrapped at the client width in the area's font and colour, in pages of the client height.
TEST_F(LEDTextTest, TextIsWrappedIntoPagesOfTheClientArea) {
  MakeScreen(64, 32);
  for (auto* area : std::initializer_list<TLEDText*>{AddArea<TLEDText>(0, 0, 40, 16), AddArea<TLEDVoiceText>(0, 16, 40, 16)}) {
    area->SetFontSize(9);
    area->SetFontColor(clLime);
    area->SetText(QStringLiteral("LED 屏幕显示 text wraps"));
    EXPECT_FALSE(HasLit(area->BmpShow())) << "setting the text does not redraw";
    area->SetIsRefresh(false);
    EXPECT_FALSE(HasLit(area->BmpShow()));
    area->SetIsRefresh(true);
    QImage expected;
    area->BuildMatrixTextWrap(expected, 40, area->Text(), FontToString(area->Font()), clLime, clBlack);
    EXPECT_EQ(area->BmpShow(), MakePageStack(expected, 40, 16));
    EXPECT_GT(area->PageCount(), 1);
    EXPECT_EQ(ColoursOf(area->BmpShow()), (std::set<TColor>{clBlack, clLime}));
    EXPECT_EQ(area->ActivePageIndex(), 0);
  }
  auto* empty = AddArea<TLEDText>(0, 0, 0, 16);
  empty->SetText(QStringLiteral("x"));
  empty->SetIsRefresh(true);
  EXPECT_TRUE(empty->BmpShow().isNull()) << "no client area, nothing drawn";
}

// Counting fills the pattern longest placeholder first; a unit left out of the pattern rolls into the
// next smaller one; a count past its target stays at zero.
TEST_F(LEDTextTest, CountFillsThePattern) {
  MakeScreen(128, 32);
  auto* count = AddArea<TLEDCount>(0, 0, 128, 16);
  const qint64 day = 86400, hour = 3600;
  struct Row {
    const char* Name;
    bool Down;
    qint64 TargetInSeconds;  // from now
    const char* Format;
    const char* Shown;
  } rows[] = {
      {"down, 1.5 days", true, day + 12 * hour, "dd天hh时", "01天12时"},
      {"down, hours only", true, day + 12 * hour, "hh时", "36时"},
      {"down, 2 days 3 hours", true, 2 * day + 3 * hour, "hhhh", "0051"},
      {"down, past the target", true, -5 * hour, "dd:hh", "00:00"},
      {"up before the target", false, 10 * day, "dddd", "0000"},
      {"up after the target", false, -(day + 2 * hour + 3 * 60 + 4), "dd:hh:mm:ss", "01:02:03:04"},
      {"minutes into seconds", true, 2 * 60 + 5, "ss秒", "125秒"},
      {"four digits and more", true, 12345 * day, "ddddD", "12345D"},
      {"default pattern", true, 3 * day + 4 * hour + 5 * 60, "ddddDhhHmmM", "0003D04H05M"},
      {"no placeholders", true, day, "abc", "abc"},
      {"case counts", true, day, "DD", "DD"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    count->SetDown(row.Down);
    count->SetTarget_dateTime(FNow.addSecs(row.TargetInSeconds));
    count->SetBackFormat(QString::fromUtf8(row.Format));
    count->BuildText();
    EXPECT_EQ(count->Text(), QString::fromUtf8(row.Shown));
  }
}

// The count is drawn in place of the user's text, between the front and back texts; the property keeps
// the user's text.
TEST_F(LEDTextTest, CountDrawsTheCountAndKeepsTheUserText) {
  MakeScreen(128, 32);
  auto* count = AddArea<TLEDCount>(0, 0, 128, 16);
  auto* twin = AddArea<TLEDText>(0, 16, 128, 16);
  for (TLEDText* area : std::initializer_list<TLEDText*>{count, twin}) {
    area->SetFontSize(9);
    area->SetFontColor(clRed);
  }
  count->SetText(QStringLiteral("user"));
  count->SetDown(true);
  count->SetBackFormat(QStringLiteral("hh:mm"));
  count->SetAppendFront(QStringLiteral("还有"));
  count->SetAppendBehind(QStringLiteral("\r\n结束"));
  count->SetTarget_dateTime(FNow.addSecs(3 * 3600 + 120));
  EXPECT_EQ(count->Text(), QStringLiteral("user"));
  twin->SetText(QStringLiteral("还有03:02结束"));
  twin->SetIsRefresh(true);
  EXPECT_TRUE(HasLit(count->BmpShow()));
  EXPECT_EQ(count->BmpShow(), twin->BmpShow());

  // Each tick counts again.
  SetNow(FNow.addSecs(60));
  Tick(count->Timer());
  twin->SetText(QStringLiteral("还有03:01结束"));
  twin->SetIsRefresh(true);
  EXPECT_EQ(count->BmpShow(), twin->BmpShow());
}

// In preview the count is drawn again every second: a count of several pages still plays every page, each
// with the count as it stands, as the card shows it.
TEST_F(LEDTextTest, ACountOfSeveralPagesPlaysEveryPageInPreview) {
  uint32_t tick = 100000;
  SetTickSource([&tick] { return tick; });
  TLEDCount* count = AddCountOfSeveralPages();
  count->SetStaySeconds(1);
  count->SetAnimateStyle(1);
  const int pages = count->PageCount();
  ASSERT_GE(pages, 3);
  FScreen->SetIsPreview(true);
  std::set<int> seen;
  for (int ms = 0; ms < 4000 * pages; ms += 100) {
    tick += 100;
    if (ms % 1000 == 0) {
      SetNow(FNow.addSecs(1));
      Tick(count->Timer());
    }
    count->DoAnimateTimer();
    seen.insert(count->ActivePageIndex());
  }
  EXPECT_EQ(int(seen.size()), pages);
  // The page on show is the count as it now stands.
  EXPECT_EQ(count->ActivePage(), count->BmpShow().copy(0, 16 * count->ActivePageIndex(), 16, 16));
  FScreen->SetIsPreview(false);
  // Outside preview a new count shows from its first page.
  Tick(count->Timer());
  EXPECT_EQ(count->ActivePageIndex(), 0);
  SetTickSource({});
}

// Before the first preview the count goes on every second: a page turned to stays on show, with the count
// as it now stands; an edit shows the count from its first page.
TEST_F(LEDTextTest, EachSecondKeepsThePageTurnedToOutsidePreview) {
  TLEDCount* count = AddCountOfSeveralPages();
  ASSERT_GE(count->PageCount(), 3);
  count->SetActivePageIndex(2);
  const QImage before = count->BmpShow().copy();
  SetNow(FNow.addSecs(1));
  Tick(count->Timer());
  ASSERT_NE(count->BmpShow(), before);
  EXPECT_EQ(count->ActivePageIndex(), 2);
  EXPECT_EQ(count->ActivePage(), count->BmpShow().copy(0, 32, 16, 16));
  count->SetAppendBehind(QStringLiteral("!"));
  EXPECT_EQ(count->ActivePageIndex(), 0);
}

TEST_F(LEDTextTest, TargetDateAndTimeKeepTheOtherHalf) {
  MakeScreen(64, 32);
  auto* count = AddArea<TLEDCount>(0, 0, 64, 16);
  count->SetTarget_dateTime(QDateTime(QDate(2024, 6, 1), QTime(13, 14, 15)));
  count->SetTarget_time(QTime(8, 30, 0));
  EXPECT_EQ(count->Target_dateTime(), QDateTime(QDate(2024, 6, 1), QTime(8, 30, 0)));
  count->SetTarget_date(QDate(2025, 1, 2));
  EXPECT_EQ(count->Target_dateTime(), QDateTime(QDate(2025, 1, 2), QTime(8, 30, 0)));
}

// The count timer runs from creation; once preview has gone off it runs only in preview.
TEST_F(LEDTextTest, CountTimerRunsFromCreationThenOnlyInPreview) {
  MakeScreen(64, 32);
  auto* count = AddArea<TLEDCount>(0, 0, 64, 16);
  EXPECT_TRUE(count->Timer().isActive());
  EXPECT_EQ(count->Timer().interval(), 1000);
  FScreen->SetIsPreview(true);
  EXPECT_TRUE(count->Timer().isActive());
  FScreen->SetIsPreview(false);
  EXPECT_FALSE(count->Timer().isActive());
}

TEST_F(LEDTextTest, InsertLengthIsAShareOfTheClientSide) {
  MakeScreen(64, 32);
  auto* word = AddArea<TLEDWordShow>(0, 0, 20, 15);
  EXPECT_EQ(word->FInsertLength, 0);
  struct Row {
    bool Vertical;
    int Percent, Insert;
  } rows[] = {{false, 50, 8}, {true, 50, 10}, {false, 10, 2}, {false, 30, 4}, {true, 0, 0}, {false, 100, 15}};
  for (const Row& row : rows) {
    word->FInsertLength = row.Percent;
    EXPECT_EQ(word->getInsert(row.Vertical), row.Insert) << row.Percent << (row.Vertical ? " of the width" : "");
  }
}
