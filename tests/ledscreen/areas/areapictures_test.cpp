// Each clock-like and text area drawn on a simulated screen at a fixed time, saved for a person to
// look at, and checked for LED colours: only black and the font colour.
#include <gtest/gtest.h>

#include <functional>

#include "areatestsupport.h"
#include "ledscreen/areas/ledclock.h"
#include "ledscreen/areas/ledtext.h"
#include "ledscreen/areas/virtualclock.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::test;

namespace {

// Draws each kind of area over a whole simulated screen and checks the dots it lights. A table
// pairs a name with a function that adds and sets up one area, and both tests walk that table, so
// a new row is covered by both. The first test tries several fonts and looks at the area's own
// bitmap; the second compares the area's active page with the dots on the screen and saves the
// screen as a picture. The screen has to be made before an area is added, because the area takes
// its size from it.
class AreaPicturesTest : public AreaFixture {};

template <class T>
T* AddWhole(TLEDScreen& AScreen) {
  T* area = AScreen.AddElement<T>();
  area->SetLeft(0);
  area->SetTop(0);
  area->SetWidth(AScreen.OriginalWidth());
  area->SetHeight(AScreen.OriginalHeight());
  return area;
}

template <class T>
T* AddClock(TLEDScreen& AScreen, const TFont& AFont) {
  T* clock = AddWhole<T>(AScreen);
  clock->SetFont(AFont);
  return clock;
}

// Only the size and colour of the font are passed on, not its name, so for these areas two fonts
// of equal size differ only in colour.
template <class T>
T* AddText(TLEDScreen& AScreen, const TFont& AFont, const QString& AText) {
  T* text = AddWhole<T>(AScreen);
  text->SetFontSize(AFont.Size);
  text->SetFontColor(AFont.Color);
  text->SetText(AText);
  return text;
}

using TAddArea = std::function<TLEDElement*(TLEDScreen&, const TFont&, const QDate& today)>;

struct AreaKind {
  const char* Name;
  TAddArea Add;
};

const AreaKind kKinds[] = {
    {"clock",
     [](TLEDScreen& s, const TFont& f, const QDate&) -> TLEDElement* {
       auto* clock = AddClock<TLEDTimeClock>(s, f);
       clock->SetIsLoading(true);
       clock->SetDateFormat(QStringLiteral("YYYY-MM-DD"));
       clock->SetWeekFormat(QStringLiteral("星期日"));
       clock->SetTimeFormat(QStringLiteral("HH:NN:SS"));
       clock->SetDateEnable(true);
       clock->SetWeekEnable(true);
       clock->SetTimeEnable(true);
       clock->SetIsRefresh(true);
       clock->SetIsLoading(false);
       return clock;
     }},
    {"countdown",
     [](TLEDScreen& s, const TFont& f, const QDate& today) -> TLEDElement* {
       auto* back = AddClock<TLEDBackClock>(s, f);
       back->SetText(QStringLiteral("距离 Launch"));
       back->SetBackFormat(QStringLiteral("%0.4d天"));
       // The target is midnight at the start of the 42nd day from today. Seen from 07:08:09 that
       // is 41 days, 16 hours, 51 minutes and 51 seconds away, not a full 42 days.
       back->SetTargetTime(QDateTime(today.addDays(42), QTime(0, 0)));
       return back;
     }},
    {"temperature",
     [](TLEDScreen& s, const TFont& f, const QDate&) -> TLEDElement* {
       auto* weather = AddClock<TLEDWeatherClock>(s, f);
       weather->SetText(QStringLiteral("温度 Temp"));
       weather->SetWetherFormat(QStringLiteral("TT℃ZZ%"));
       return weather;
     }},
    {"text",
     [](TLEDScreen& s, const TFont& f, const QDate&) -> TLEDElement* {
       auto* text = AddText<TLEDText>(s, f, QStringLiteral("欢迎光临 Welcome to the LED screen"));
       text->SetIsRefresh(true);
       return text;
     }},
    {"voice",
     [](TLEDScreen& s, const TFont& f, const QDate&) -> TLEDElement* {
       auto* voice = AddText<TLEDVoiceText>(s, f, QStringLiteral("请注意 Attention please"));
       voice->SetIsRefresh(true);
       return voice;
     }},
    {"count",
     [](TLEDScreen& s, const TFont& f, const QDate& today) -> TLEDElement* {
       auto* count = AddText<TLEDCount>(s, f, {});
       count->SetDown(true);
       count->SetAppendFront(QStringLiteral("还剩 "));
       count->SetBackFormat(QStringLiteral("ddddDhhHmmM"));
       // From 07:08:09 today this is 12 days, 11 hours, 21 minutes and 51 seconds ahead, so days,
       // hours and minutes are all above zero.
       count->SetTarget_dateTime(QDateTime(today.addDays(12), QTime(18, 30)));
       return count;
     }},
    {"analog",
     [](TLEDScreen& s, const TFont& f, const QDate&) -> TLEDElement* {
       auto* analog = AddWhole<TLEDVirtualClock>(s);
       // Only the colour is taken from the font; its name and size make no difference to this
       // area.
       analog->SetColor(f.Color);
       return analog;
     }},
};

}  // namespace

TEST_F(AreaPicturesTest, EveryKindShowsOnlyBlackAndItsFontColour) {
  const TFont fonts[] = {MakeFont("宋体", 9, clYellow), MakeFont("Tahoma", 12, clLime), MakeFont("宋体", 12, clRed)};
  for (const AreaKind& kind : kKinds)
    for (const TFont& font : fonts) {
      SCOPED_TRACE(std::string(kind.Name) + " " + font.Name.toStdString() + " " + std::to_string(font.Size));
      MakeScreen(96, 40);
      TLEDElement* area = kind.Add(*FScreen, font, FNow.date());
      EXPECT_TRUE(HasLit(area->BmpShow()));
      // The sets must be equal, so a blended shade at the edge of a letter would be a third colour
      // and fail the check, and so would a bitmap with no black left in it.
      EXPECT_EQ(ColoursOf(area->BmpShow()), (std::set<TColor>{clBlack, font.Color}));
    }
}

// One area of each kind at 2024-05-06 07:08:09 on a screen at zoom step 2, for a person to look at.
TEST_F(AreaPicturesTest, SavesOnePicturePerKind) {
  for (const AreaKind& kind : kKinds) {
    SCOPED_TRACE(kind.Name);
    MakeScreen(128, 64, 2);
    TLEDElement* area = kind.Add(*FScreen, MakeFont("宋体", 12, clRed), FNow.date());
    // The area's first page is on the screen, dot for dot.
    const QImage& page = area->ActivePage();
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) {
        // The mask drops the top byte, so that only the three colour channels are compared with
        // clBlack and with the dot on the screen.
        const TColor colour = FromQRgb(page.pixel(x, y)) & 0xFFFFFF;
        if (colour != clBlack) {
          // Only lit dots are compared, so a dot that is black on the page but lit on the screen
          // goes unnoticed here. A mismatch ends the whole test, before the picture of this kind
          // and of those after it is saved.
          ASSERT_EQ(DotAt(x, y), colour) << x << "," << y;
        }
      }
    const QImage& back = FScreen->BackBuffer();
    const QString path = OutputPath(QStringLiteral("area_%1.png").arg(QString::fromUtf8(kind.Name)));
    EXPECT_TRUE(back.save(path)) << path.toStdString();
  }
}
