// The live areas (clock, analog clock, temperature and humidity, count text) in preview under every kind of
// entry effect: the card draws them as time goes, so the preview shows each new second on the page that has
// come in, not only when the next page starts.
#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QTimer>
#include <functional>

#include "../base/ledpictures.h"
#include "areatestsupport.h"
#include "ledscreen/areas/ledclock.h"
#include "ledscreen/areas/ledtext.h"
#include "ledscreen/areas/virtualclock.h"
#include "ledscreen/screen/animateclass.h"
#include "platform/base/clock.h"

using namespace tavrino;
using namespace tavrino::test;

namespace {

class LivePreviewTest : public AreaFixture {
 protected:
  void SetUp() override {
    AreaFixture::SetUp();
    SetTickSource([this] { return FTick; });
  }
  void TearDown() override {
    SetTickSource({});
    AreaFixture::TearDown();
  }
  void Animate(TLEDElement* AArea) {
    FTick += 10;
    AArea->DoAnimateTimer();
  }

  uint32_t FTick = 100000;
};

struct LiveKind {
  const char* Name;
  std::function<TLEDElement*(TLEDScreen&)> Add;
  std::function<QTimer&(TLEDElement*)> Timer;
};

template <class T>
T* AddWhole(TLEDScreen& AScreen) {
  T* area = AScreen.AddElement<T>();
  area->SetWidth(AScreen.OriginalWidth());
  area->SetHeight(AScreen.OriginalHeight());
  area->SetLeft(0);
  area->SetTop(0);
  return area;
}

const LiveKind kKinds[] = {
    {"clock",
     [](TLEDScreen& s) -> TLEDElement* {
       auto* clock = AddWhole<TLEDTimeClock>(s);
       clock->SetFont(MakeFont("Tahoma", 8));
       clock->SetIsLoading(true);
       clock->SetSingleLine(true);
       clock->SetTimeFormat(QStringLiteral("HH:NN:SS"));
       clock->SetTimeEnable(true);
       clock->SetIsRefresh(true);
       clock->SetIsLoading(false);
       return clock;
     },
     [](TLEDElement* e) -> QTimer& { return static_cast<TLEDClock*>(e)->MTimer(); }},
    {"analog clock",
     [](TLEDScreen& s) -> TLEDElement* {
       auto* clock = AddWhole<TLEDVirtualClock>(s);
       clock->SetColor(clRed);
       return clock;
     },
     [](TLEDElement* e) -> QTimer& { return static_cast<TLEDVirtualClock*>(e)->Timer(); }},
    {"temperature",
     [](TLEDScreen& s) -> TLEDElement* {
       auto* weather = AddWhole<TLEDWeatherClock>(s);
       weather->SetFont(MakeFont("Tahoma", 8));
       weather->SetSingleLine(true);
       weather->SetWetherFormat(QStringLiteral("TT℃ ZZ%"));
       return weather;
     },
     [](TLEDElement* e) -> QTimer& { return static_cast<TLEDClock*>(e)->MTimer(); }},
    {"count text",
     [](TLEDScreen& s) -> TLEDElement* {
       auto* count = AddWhole<TLEDCount>(s);
       count->SetFontSize(9);
       count->SetFontColor(clRed);
       count->SetDown(true);
       count->SetBackFormat(QStringLiteral("hh:mm:ss"));
       count->SetTarget_dateTime(AreaNow().addDays(1));
       return count;
     },
     [](TLEDElement* e) -> QTimer& { return static_cast<TLEDCount*>(e)->Timer(); }},
};

// The two copies side by side that the endless scroll runs over.
QImage Twice(const QImage& AContent) {
  QImage twice = BlackImage(2 * AContent.width(), AContent.height());
  for (int y = 0; y < AContent.height(); ++y)
    for (int x = 0; x < AContent.width(); ++x) {
      twice.setPixel(x, y, AContent.pixel(x, y));
      twice.setPixel(x + AContent.width(), y, AContent.pixel(x, y));
    }
  return twice;
}

}  // namespace

// Once the page has come in and stays (for a long time here), the next second shows at once and stays shown;
// the endless scroll goes on from where it is over the new content; effect -1 and "show" as before.
TEST_F(LivePreviewTest, EachSecondShowsOnThePageThatCameInWhateverTheEffect) {
  for (const LiveKind& kind : kKinds) {
    for (const int effect : {3, 6, 26, 1, -1, 0}) {
      SCOPED_TRACE(testing::Message() << kind.Name << ", effect " << effect);
      SetAnimateRandomSeed(11);
      MakeScreen(64, 16, -1);  // a pixel a dot: the dots on show are the frame itself
      TLEDElement* area = kind.Add(*FScreen);
      area->SetStaySeconds(1000);
      area->SetAnimateStyle(effect);
      FScreen->SetIsPreview(true);
      for (int i = 0; i < 1000 && !area->AnimateIntf()->HasFinished(); ++i) Animate(area);
      Animate(area);  // the stay starts
      const QImage before = area->BmpShow().copy();
      const auto* scroll = dynamic_cast<TAnimateMoveToLeft*>(area->AnimateIntf());
      const QPoint at = scroll ? scroll->P : QPoint();
      for (int i = 0; i < 20 && area->BmpShow() == before; ++i) {
        SetNow(FNow.addSecs(61));
        Tick(kind.Timer(area));
      }
      ASSERT_NE(area->BmpShow(), before) << "the content changed";
      for (int tick = 0; tick < 2; ++tick) {
        if (scroll) {
          EXPECT_EQ(scroll->P, at);
          EXPECT_TRUE(SameDots(area->MartrixBitmap(), Twice(area->BmpShow())));
          break;
        }
        EXPECT_TRUE(SameDots(area->MartrixBitmap(), area->ActivePage())) << "tick " << tick;
        Animate(area);
      }
      FScreen->SetIsPreview(false);
    }
  }
}
