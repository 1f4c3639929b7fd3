// The animation painter: frame timing, loops, speed, events, and how painters end.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPainter>
#include <QTimer>

#include "frame_support.h"
#include "gif/gifpainter.h"
#include "painter_support.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::gif;
using namespace tavrino::gif::testing;

namespace {

// Both markers are negative, so they cannot be mistaken for a real 16-bit delay or loop count; 0
// is a real value for both.
constexpr int kNoGCE = -1;
constexpr int kNoLoop = -1;

// Frames of 2 x 2 pixels in distinct colours; delays[i] is frame i's delay (kNoGCE: no control block).
std::unique_ptr<TGIFImage> Animation(std::vector<int> delays, int loops = kNoLoop) {
  auto image = std::make_unique<TGIFImage>();
  for (size_t i = 0; i < delays.size(); ++i) {
    // The low byte of the colour is red, so frame 0 shows as red 0x10 and frame 1 as red 0x20.
    // Three of the four pixels use that colour and the lower left one is black, which is why the
    // pixel checks look at the upper left.
    auto frame = MakeFrame(*image, 2, 2, {clBlack, TColor(0x10 * (i + 1))}, {1, 1, 0, 1});
    // The loop block goes on the first frame only, and a count of 0 still writes one.
    if (i == 0 && loops != kNoLoop) {
      auto loop = std::make_unique<TGIFAppExtNSLoop>(frame.get());
      loop->SetLoops(uint16_t(loops));
      frame->Extensions().Add(std::move(loop));
    }
    // A delay of 0 still makes a control block, so it is a different case from kNoGCE.
    if (delays[i] != kNoGCE) {
      auto gce = std::make_unique<TGIFGraphicControlExtension>(frame.get());
      gce->SetDelay(uint16_t(delays[i]));
      frame->Extensions().Add(std::move(gce));
    }
    image->Add(std::move(frame));
  }
  return image;
}

// Records the events of the image's painters as "S" (start), "Pn" (paint frame n), "L" (loop), "E" (end).
struct EventLog {
  QStringList Entries;
  std::vector<uint32_t> PaintTimes;
  bool Ended = false;

  // Replaces the image's four handlers. They capture this log, so it must stay in place while a
  // painter can still fire. A test that sets one of these handlers afterwards takes over that
  // event, and the log no longer sees it.
  void Attach(TGIFImage& image, TTestClock* clock = nullptr) {
    image.OnStartPaint = [this](TPersistent*) { Entries << "S"; };
    image.OnPaint = [this, clock](TPersistent* sender) {
      // The sender is the painter, not the image, so its active frame can be asked for here.
      Entries << QStringLiteral("P%1").arg(static_cast<TGIFPainter*>(sender)->ActiveImage());
      // Times are kept only when a clock is given; tests that check nothing but the order leave it
      // out.
      if (clock) PaintTimes.push_back(clock->Now());
    };
    image.OnLoop = [this](TPersistent*) { Entries << "L"; };
    image.OnEndPaint = [this](TPersistent*) {
      Entries << "E";
      Ended = true;
    };
  }
  QString Joined() const { return Entries.join(' '); }
};

// Image is declared before Painter, so the painter is destroyed first and does not outlive the
// device it draws on.
struct Canvas {
  QImage Image{20, 20, QImage::Format_RGB32};
  QPainter Painter;
  Canvas() {
    Image.fill(Qt::white);
    Painter.begin(&Image);
  }
};

// With goAsync, Paint returns while frames are still to come and the test has to pump. Without it
// the frames are played before Paint returns. Neither set has goLoop, so both play a single pass.
const TGIFDrawOptions kAsync{goAsync, goAnimate};
const TGIFDrawOptions kSync{goAnimate};

// Runs the image's painters on the canvas to their end.
void PlayToEnd(TGIFImage& image, Canvas& canvas, TGIFDrawOptions options, EventLog& log) {
  image.Paint(&canvas.Painter, canvas.Image.rect(), options);
  // ASSERT_TRUE leaves only this helper, not the test that called it, so the callers' own checks
  // still run after a timeout. The log is printed to show how far the painter got.
  ASSERT_TRUE(PumpUntil([&] { return image.Painters().Count() == 0; })) << log.Joined().toStdString();
}

TEST(GIFPainter, TimingConstants) {
  // The expected waits in FrameWaits are products of these values: 10 * 12 = 120 for the default,
  // 3 * 12 = 36 for the shortest and 1000 * 12 = 12000 for the longest.
  EXPECT_EQ(FrameDelayScale, 12);
  EXPECT_EQ(DefaultFrameDelay, 10);
  EXPECT_EQ(MinimumFrameDelay, 3);
  EXPECT_EQ(MaximumFrameDelay, 1000);
}

// How long frame 0 stays before frame 1 is painted.
TEST(GIFPainter, FrameWaits) {
  // Delay is the value stored in the file, while Start, Late and Expected are in ticks of the test
  // clock, 12 to each unit of delay. At speed 200 a delay of 10 gives 120 * 100 / 200 = 60. The
  // upper limit cuts synchronous runs only: 5000 stays 60000 when asynchronous and becomes 12000
  // when not.
  struct Case {
    const char* Name;
    int Delay;
    bool Async;
    int Speed;
    uint32_t Start;  // clock at the start
    uint32_t Late;   // how late frame 0's drawing finishes
    uint32_t Expected;
  } cases[] = {
      {"delay 0 async", 0, true, 100, 5000, 0, 120},
      {"delay 0 sync", 0, false, 100, 5000, 0, 120},
      {"no control block", kNoGCE, true, 100, 5000, 0, 120},
      {"delay 1", 1, true, 100, 5000, 0, 36},
      {"delay 2", 2, false, 100, 5000, 0, 36},
      {"delay 3", 3, true, 100, 5000, 0, 36},
      {"delay 30", 30, true, 100, 5000, 0, 360},
      {"delay 5000 async", 5000, true, 100, 5000, 0, 60000},
      {"delay 5000 sync is cut", 5000, false, 100, 5000, 0, 12000},
      {"speed 200 halves", 10, true, 200, 5000, 0, 60},
      {"speed 50 doubles", 10, false, 50, 5000, 0, 240},
      // Half of the lateness comes off the next wait.
      {"late by 40", 10, true, 100, 5000, 40, 40 + 100},
      {"late by 40 sync", 10, false, 100, 5000, 40, 40 + 100},
      // A clock that wraps between two frames gives the long safe wait.
      {"clock wraps", 10, true, 100, 0xFFFFFFF0u, 40, 40 + 12000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Declared before the image, so it is destroyed after the image and its painters.
    TTestClock clock;
    clock.Set(c.Start);
    // The second frame only marks the end of the wait under test; its own delay does not count.
    auto image = Animation({c.Delay, 10});
    image->SetAnimationSpeed(c.Speed);
    EventLog log;
    log.Attach(*image, &clock);
    image->OnAfterPaint = [&](TPersistent* sender) {
      // Moving the clock after frame 0 makes its drawing look slow. With 40 late the next wait is
      // 120 - 40 / 2 = 100, so frame 1 comes 140 after frame 0. In the wrapping case 0xFFFFFFF0 +
      // 40 becomes 24, a time before the start.
      if (static_cast<TGIFPainter*>(sender)->ActiveImage() == 0) clock.Advance(c.Late);
    };
    Canvas canvas;
    PlayToEnd(*image, canvas, c.Async ? kAsync : kSync, log);
    ASSERT_EQ(log.PaintTimes.size(), 2u) << log.Joined().toStdString();
    // Unsigned subtraction stays right across the wrap: from 0xFFFFFFF0 to 24 + 12000 it gives
    // 12040.
    EXPECT_EQ(log.PaintTimes[1] - log.PaintTimes[0], c.Expected);
  }
}

TEST(GIFPainter, LoopCounts) {
  // The stored count is the number of passes in all, so 3 plays the frames three times with two
  // loop events between. The loop event does not fire after the last pass.
  struct Case {
    const char* Name;
    int Loops;
    TGIFDrawOptions Options;
    const char* Expected;
  } cases[] = {
      {"three passes", 3, {goAsync, goAnimate, goLoop}, "S P0 P1 L P0 P1 L P0 P1 E"},
      {"three passes sync", 3, {goAnimate, goLoop}, "S P0 P1 L P0 P1 L P0 P1 E"},
      {"count 0 plays once when synchronous", 0, {goAnimate, goLoop}, "S P0 P1 E"},
      {"no loop block", kNoLoop, {goAsync, goAnimate, goLoop}, "S P0 P1 E"},
      {"without goLoop", 3, {goAsync, goAnimate}, "S P0 P1 E"},
      {"without goAnimate one frame", 3, {goAsync, goLoop}, "S P0 E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TTestClock clock;
    auto image = Animation({5, 5}, c.Loops);
    EventLog log;
    // No clock is handed over, as only the order of events matters here.
    log.Attach(*image);
    Canvas canvas;
    PlayToEnd(*image, canvas, c.Options, log);
    EXPECT_EQ(log.Joined(), c.Expected);
  }
}

TEST(GIFPainter, LoopCountZeroPlaysForeverWhenAsynchronous) {
  TTestClock clock;
  for (TGIFDrawOptions options : {TGIFDrawOptions{goAsync, goAnimate, goLoop},
                                  TGIFDrawOptions{goAsync, goAnimate, goLoop, goLoopContinously}}) {
    // The second set of options gets a stored count of 2, so reaching five loops proves that
    // goLoopContinously overrides the count.
    auto image = Animation({5, 5}, options.Contains(goLoopContinously) ? 2 : 0);
    EventLog log;
    log.Attach(*image);
    int loops = 0;
    // Takes the loop event over from the log. The painter would not end by itself, so the handler
    // stops it at the fifth loop.
    image->OnLoop = [&](TPersistent* sender) {
      if (++loops == 5) static_cast<TGIFPainter*>(sender)->Stop();
    };
    Canvas canvas;
    PlayToEnd(*image, canvas, options, log);
    EXPECT_EQ(loops, 5);
    // A stopped painter fires nothing more.
    EXPECT_FALSE(log.Ended);
  }
}

TEST(GIFPainter, HandlerChoosesTheNextFrame) {
  TTestClock clock;
  auto image = Animation({5, 5, 5});
  EventLog log;
  log.Attach(*image);
  // Allows the jump back once; without it frame 1 would send the painter to frame 0 on every pass
  // and the run would not end.
  bool jumped = false;
  image->OnAfterPaint = [&](TPersistent* sender) {
    auto* painter = static_cast<TGIFPainter*>(sender);
    // Three frames have the indices 0 to 2, so 3 is the first one out of range.
    painter->SetActiveImage(3);  // no such frame: ignored
    if (painter->ActiveImage() == 1 && !jumped) {
      jumped = true;
      // The frame chosen after painting is the next to be painted, in place of the following one:
      // P1 is followed by P0, and the pass then runs on through P1 and P2.
      painter->SetActiveImage(0);
    }
  };
  Canvas canvas;
  PlayToEnd(*image, canvas, kSync, log);
  EXPECT_EQ(log.Joined(), "S P0 P1 P0 P1 P2 E");
}

TEST(GIFPainter, FrameChosenWhilePaintingBringsItsOwnDelay) {
  TTestClock clock;
  auto image = Animation({5, 50, 5});
  QStringList shown;
  std::vector<uint32_t> times;
  image->OnPaint = [&](TPersistent* sender) {
    auto* painter = static_cast<TGIFPainter*>(sender);
    // OnPaint comes before the drawing, so this swaps the frame about to be shown. Frame 1 takes
    // the place of frame 0, and frame 2 follows it.
    if (painter->ActiveImage() == 0) painter->SetActiveImage(1);
    shown << QString::number(painter->ActiveImage());
    times.push_back(clock.Now());
  };
  // Not attached; PlayToEnd needs a log for its failure message.
  EventLog log;
  Canvas canvas;
  PlayToEnd(*image, canvas, kSync, log);
  ASSERT_EQ(shown, QStringList({"1", "2"}));
  // 50 * 12 = 600, the delay of the frame really shown. The delay of frame 0 would have given 60.
  EXPECT_EQ(times[1] - times[0], 50u * FrameDelayScale);
}

TEST(GIFPainter, RestartBeginsAgainFromFrameZero) {
  TTestClock clock;
  auto image = Animation({5, 5});
  EventLog log;
  log.Attach(*image);
  bool restarted = false;
  image->OnPaint = [&](TPersistent* sender) {
    auto* painter = static_cast<TGIFPainter*>(sender);
    log.Entries << QStringLiteral("P%1").arg(painter->ActiveImage());
    // Restarts once only, so that the second run can reach its end.
    if (painter->ActiveImage() == 1 && !restarted) {
      restarted = true;
      painter->Restart();
    }
  };
  Canvas canvas;
  PlayToEnd(*image, canvas, kAsync, log);
  // The interrupted run fires no end event; the restart shows as a second start event.
  EXPECT_EQ(log.Joined(), "S P0 P1 S P0 P1 E");
}

TEST(GIFPainter, SpeedLimitsAndSpeedZero) {
  TTestClock clock;
  auto image = Animation({10, 10});
  // The image holds its speed between 0 and 1000 and moves values outside to the nearer limit.
  image->SetAnimationSpeed(-5);
  EXPECT_EQ(image->AnimationSpeed(), 0);
  image->SetAnimationSpeed(5000);
  EXPECT_EQ(image->AnimationSpeed(), 1000);
  image->SetAnimationSpeed(0);

  EventLog log;
  log.Attach(*image, &clock);
  Canvas canvas;
  TGIFPainter* painter = image->Paint(&canvas.Painter, canvas.Image.rect(), kAsync);
  ASSERT_NE(painter, nullptr);
  ASSERT_NE(painter->EventHandle(), nullptr);
  // Speed 0 holds the painter on frame 0 until the speed changes.
  ASSERT_TRUE(PumpUntil([&] { return !clock.Waits().empty(); }));
  EXPECT_EQ(clock.Waits().front(), TAutoResetEvent::Infinite);
  EXPECT_EQ(log.Joined(), "S P0");
  // The painter's own speed has the same upper limit, and changing it ends the endless wait.
  painter->SetAnimationSpeed(2000);
  EXPECT_EQ(painter->AnimationSpeed(), 1000);
  ASSERT_TRUE(PumpUntil([&] { return log.Ended; }));
  EXPECT_EQ(log.Joined(), "S P0 P1 E");
  // The woken painter draws at once.
  EXPECT_EQ(log.PaintTimes[1], log.PaintTimes[0]);
  // The end event fires before the painter has left the list, so the test waits for that too
  // before the canvas and the log go away.
  ASSERT_TRUE(PumpUntil([&] { return image->Painters().Count() == 0; }));
}

TEST(GIFPainter, ImageSpeedReachesOnlyTheDrawPainter) {
  TTestClock clock;
  auto image = Animation({10, 10}, 0);
  image->SetAnimationSpeed(0);
  Canvas canvas, other;
  // Takes over the image's speed of 0 at its start and stays held on frame 0, so the pointer is
  // still good for the comparison below.
  TGIFPainter* painted = image->Paint(&other.Painter, other.Image.rect(), {goAsync, goAnimate, goLoop});
  image->Draw(canvas.Painter, canvas.Image.rect());  // starts the draw painter and waits for its first frame
  ASSERT_EQ(image->Painters().Count(), 2);
  image->SetAnimationSpeed(300);
  {
    // The list is read under its lock. The inner block releases the lock before PaintStop, which
    // has to take the painters off that list.
    auto lock = image->Painters().LockList();
    for (TGIFPainter* p : image->Painters().List())
      EXPECT_EQ(p->AnimationSpeed(), p == painted ? 0 : 300);
  }
  image->PaintStop();
  EXPECT_EQ(image->Painters().Count(), 0);
}

TEST(GIFPainter, OneFrameImagePaintsOnceInTheCaller) {
  TTestClock clock;
  auto image = Animation({10});
  EventLog log;
  log.Attach(*image);
  Canvas canvas;
  // A null result is no failure here: the single frame has been drawn by the time Paint returns,
  // even with goAsync, and no painter is left to hand back.
  EXPECT_EQ(image->Paint(&canvas.Painter, canvas.Image.rect(), {goAsync, goAnimate, goLoop}), nullptr);
  EXPECT_EQ(log.Joined(), "S P0 E");
  EXPECT_EQ(image->Painters().Count(), 0);
  // The frame's delay of 10 is not waited for, as no other frame follows.
  EXPECT_TRUE(clock.Waits().empty());
  // Frame 0's colour now fills the canvas.
  EXPECT_EQ(canvas.Image.pixel(0, 0), qRgb(0x10, 0, 0));
}

TEST(GIFPainter, EmptyRectangleOrImageMakesNoPainter) {
  TTestClock clock;
  auto image = Animation({10, 10});
  Canvas canvas;
  // A width of 0 is enough to make the rectangle empty, whatever the height.
  EXPECT_EQ(image->Paint(&canvas.Painter, QRect(5, 5, 0, 4), kAsync), nullptr);
  TGIFImage empty;
  EXPECT_EQ(empty.Paint(&canvas.Painter, canvas.Image.rect(), kAsync), nullptr);
  EXPECT_EQ(image->Painters().Count(), 0);
}

// A handler moves the painter to another rectangle: the next frame is drawn there.
TEST(GIFPainter, MovedRectangleTakesTheNextFrame) {
  TTestClock clock;
  auto image = Animation({10, 10});
  Canvas canvas;
  image->OnAfterPaint = [&](TPersistent* sender) {
    auto* painter = static_cast<TGIFPainter*>(sender);
    // Set after frame 0 is drawn, so it affects frame 1 only.
    if (painter->ActiveImage() == 0) painter->SetRect(QRect(10, 10, 4, 4));
  };
  image->Paint(&canvas.Painter, QRect(0, 0, 4, 4), kSync);
  // The 2 x 2 frame is stretched to 4 x 4, so each of its pixels covers 2 x 2 on the canvas.
  // Points (1, 1) and (11, 11) both lie in the upper left one, which has the frame's own colour.
  EXPECT_EQ(canvas.Image.pixel(1, 1), qRgb(0x10, 0, 0));   // frame 0 where it was drawn
  EXPECT_EQ(canvas.Image.pixel(11, 11), qRgb(0x20, 0, 0));  // frame 1 in the new place
}

TEST(GIFPainter, ErrorOfASynchronousRunReachesTheCaller) {
  TTestClock clock;
  auto image = Animation({10, 10});
  // The run below is synchronous, as kSync has no goAsync. The exception therefore passes out of
  // Paint itself, and the painter must be off the list by then.
  image->OnPaint = [](TPersistent*) { throw Exception(QStringLiteral("handler failed")); };
  Canvas canvas;
  try {
    image->Paint(&canvas.Painter, canvas.Image.rect(), kSync);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "handler failed");
  }
  EXPECT_EQ(image->Painters().Count(), 0);
}

TEST(GIFPainter, ErrorOfAnAsynchronousRunEndsOnlyThePainter) {
  TTestClock clock;
  auto image = Animation({10, 10}, 0);
  EventLog log;
  log.Attach(*image);
  image->OnPaint = [&](TPersistent* sender) {
    log.Entries << "P";
    // The loop count of 0 would keep this painter going for ever, so the exception in frame 1 is
    // what ends it. It does not come out of the pumping in PlayToEnd, and neither a loop nor an
    // end event follows.
    if (static_cast<TGIFPainter*>(sender)->ActiveImage() == 1) throw Exception(QStringLiteral("handler failed"));
  };
  Canvas canvas;
  PlayToEnd(*image, canvas, {goAsync, goAnimate, goLoop}, log);
  EXPECT_EQ(log.Joined(), "S P P");
}

TEST(GIFPainter, PauseHoldsAndResumeContinues) {
  TTestClock clock;
  auto image = Animation({10, 10, 10});
  EventLog log;
  log.Attach(*image);
  image->OnAfterPaint = [&](TPersistent* sender) {
    // Pausing from inside the handler takes effect later, so the test waits below for Suspended.
    if (static_cast<TGIFPainter*>(sender)->ActiveImage() == 0) image->PaintPause();
  };
  Canvas canvas;
  TGIFPainter* painter = image->Paint(&canvas.Painter, canvas.Image.rect(), kAsync);
  ASSERT_TRUE(PumpUntil([&] { return painter->Suspended(); }));
  // Gives a painter that is not really held plenty of chances to paint frame 1 before the log is
  // compared.
  for (int i = 0; i < 1000; ++i) CheckSynchronize();
  EXPECT_EQ(log.Joined(), "S P0");
  image->PaintResume();
  ASSERT_TRUE(PumpUntil([&] { return image->Painters().Count() == 0; }));
  // Resuming goes on with frame 1, with no second start event.
  EXPECT_EQ(log.Joined(), "S P0 P1 P2 E");
}

TEST(GIFPainter, DestroyingTheImageStopsItsPainters) {
  TTestClock clock;
  auto image = Animation({10, 10}, 0);
  int loops = 0;
  // Handlers belong to the image, so this counts the loops of its painters together.
  image->OnLoop = [&](TPersistent*) { ++loops; };
  Canvas canvas, other;
  image->Paint(&canvas.Painter, canvas.Image.rect(), {goAsync, goAnimate, goLoop});
  image->Paint(&other.Painter, other.Image.rect(), {goAsync, goAnimate, goLoop, goClearOnLoop});
  // A suspended painter must end as well.
  image->Paint(&other.Painter, other.Image.rect(), {goAsync, goAnimate, goLoop})->Suspend();
  ASSERT_TRUE(PumpUntil([&] { return loops >= 4; }));
  // The painters would play for ever and one is suspended, so the destructor has to end them all.
  // It runs before the canvases they draw on are destroyed.
  EXPECT_NO_THROW(image.reset());
}

TEST(GIFPainter, EndedCanvasEndsThePainterQuietly) {
  TTestClock clock;
  auto image = Animation({10, 10, 10});
  EventLog log;
  log.Attach(*image);
  Canvas canvas;
  // With goValidateCanvas the painter notices the closed canvas at frame 1: the paint event for it
  // has fired, but neither frame 2 nor an end event follows.
  image->OnAfterPaint = [&](TPersistent*) { canvas.Painter.end(); };
  PlayToEnd(*image, canvas, {goAsync, goAnimate, goValidateCanvas, goClearOnLoop}, log);
  EXPECT_EQ(log.Joined(), "S P0 P1");
}

// The painter is inside the handler, so stopping cannot wait for it; it ends when the handler returns.
TEST(GIFPainter, HandlersMayClearOrFreeTheImage) {
  TTestClock clock;
  for (const bool free : {false, true}) {
    SCOPED_TRACE(free ? "free" : "clear");
    auto image = Animation({10, 10}, 0);
    // Kept for the comparison in the handler, where the owning pointer may already be empty.
    TGIFImage* seen = image.get();
    EventLog log;
    log.Attach(*image);
    Canvas canvas;
    bool handled = false;
    image->OnAfterPaint = [&](TPersistent* sender) {
      handled = true;
      if (free)
        image.reset();
      else
        image->Clear();
      // The painter outlives the call that cleared or freed its image. It forgets a freed image,
      // but keeps pointing to one that was only cleared.
      EXPECT_EQ(static_cast<TGIFPainter*>(sender)->Image(), free ? nullptr : seen);
    };
    image->Paint(&canvas.Painter, canvas.Image.rect(), {goAsync, goAnimate, goLoop, goClearOnLoop});
    // The handled flag makes sure the handler has run, and the null test comes first because the
    // image may be gone.
    ASSERT_TRUE(PumpUntil([&] { return handled && (!image || image->Painters().Count() == 0); }));
    EXPECT_EQ(log.Joined(), "S P0");
    if (!free) {
      EXPECT_TRUE(image->Empty());
    }
  }
}

// The same for a painter running in the caller, whose caller is the image's own Draw.
TEST(GIFPainter, SynchronousHandlerMayFreeTheImage) {
  TTestClock clock;
  auto image = Animation({10, 10});
  // Draw takes its options from the image. Without goAsync the whole animation plays inside the
  // Draw call below.
  image->SetDrawOptions({goAnimate, goLoop});
  int paints = 0;
  image->OnAfterPaint = [&](TPersistent*) {
    ++paints;
    // Frees the image while its own Draw is still on the stack. Draw must come back without
    // touching the image, and frame 1 must not be painted.
    image.reset();
  };
  Canvas canvas;
  image->Draw(canvas.Painter, canvas.Image.rect());
  EXPECT_EQ(paints, 1);
  EXPECT_FALSE(image);
}

// The application is asked to quit while a synchronous painter, playing for ever inside the application's
// loop, waits for its next frame: the painter ends, and the request still ends the application's loop.
TEST(GIFPainter, QuitWhileASynchronousPainterWaitsEndsIt) {
  TTestClock clock;
  auto image = Animation({10, 10}, 0);
  EventLog log;
  log.Attach(*image);
  int paints = 0, loops = 0;
  image->OnPaint = [&](TPersistent*) {
    // The timer lets the request arrive from the event loop during the next wait, not inside this
    // handler.
    if (++paints == 2) QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::quit(); });
  };
  image->OnLoop = [&](TPersistent* sender) {
    if (++loops == 20) static_cast<TGIFPainter*>(sender)->Stop();  // keeps a broken painter from hanging
  };
  Canvas canvas;
  // Starts the painter from inside exec, so that its waiting is nested in the application's own
  // loop.
  QTimer::singleShot(0, QCoreApplication::instance(), [&] {
    image->Paint(&canvas.Painter, canvas.Image.rect(), {goAnimate, goLoop, goLoopContinously});
  });
  QTimer giveUp;
  giveUp.setSingleShot(true);
  // A run that hangs leaves exec with 3 after 20 seconds, so the check for 0 fails instead of
  // blocking the test program.
  QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(3); });
  giveUp.start(20000);
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_EQ(paints, 2);
  EXPECT_EQ(loops, 1);  // the second pass was begun when the request came
  EXPECT_EQ(image->Painters().Count(), 0);
}

TEST(GIFPainter, WaitForeverIsEndedByStop) {
  TTestClock clock;
  auto image = Animation({10, 10});
  image->SetAnimationSpeed(0);
  Canvas canvas;
  image->Paint(&canvas.Painter, canvas.Image.rect(), kAsync);
  // At speed 0 the recorded wait has no end of its own, so only PaintStop can finish this painter.
  ASSERT_TRUE(PumpUntil([&] { return !clock.Waits().empty(); }));
  image->PaintStop();
  // No pumping in between: PaintStop returns only when the painter is gone.
  EXPECT_EQ(image->Painters().Count(), 0);
}

TEST(GIFPainter, OptimizeStopsThePaintersBeforeItRewritesFrames) {
  TTestClock clock;
  auto image = Animation({10, 10, 10}, 0);
  Canvas canvas, other;
  int paints = 0;
  image->OnPaint = [&](TPersistent*) { ++paints; };
  image->Paint(&canvas.Painter, canvas.Image.rect(), {goAsync, goAnimate, goLoop});
  image->Paint(&other.Painter, other.Image.rect(), {goAsync, goAnimate, goLoop});
  ASSERT_TRUE(PumpUntil([&] { return paints >= 4; }));

  std::vector<int> livePainters;
  image->OnProgress = [&](TPersistent*, TProgressStage, int, bool, const QString&) {
    // Optimize reports its progress while it works, so this samples the number of painters during
    // the rewriting.
    livePainters.push_back(image->Painters().Count());
  };
  image->Optimize({ooCrop, ooMerge, ooCleanup, ooColorMap}, TColorReduction::rmNone, TDitherMode::dmNearest, 8);
  // Proves that progress was reported at all, and keeps max_element below from returning the end
  // of an empty list.
  ASSERT_FALSE(livePainters.empty());
  EXPECT_EQ(*std::max_element(livePainters.begin(), livePainters.end()), 0);
  const int painted = paints;
  // A painter left over from before would paint during these rounds and raise the count.
  for (int i = 0; i < 1000; ++i) CheckSynchronize();
  EXPECT_EQ(paints, painted);
}

}  // namespace
