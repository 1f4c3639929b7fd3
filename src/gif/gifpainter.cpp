/*
 * Plays the frames of a GIF onto a canvas, either on a detached thread of its own or inside the
 * caller's call to Execute. Run is the core: for each frame it reads the facts, waits out the
 * delay of the frame before, fires the events and draws. Frames, handlers and canvas are reached
 * through SyncCall, which moves the work of an asynchronous painter to the main thread. Control
 * comes in through flags that Run and its waits poll: termination, DoRestart, suspension and
 * FActiveImage. Either way the painter deletes itself at the end, so it must live on the heap and
 * its pointer is dead afterwards.
 */
#include "gif/gifpainter.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPixmap>
#include <limits>
#include <thread>

#include "platform/base/clock.h"
#include "platform/system/trace.h"

namespace tavrino::gif {

namespace {

class TRealPainterClock : public TPainterClock {
 public:
  uint32_t Now() override { return GetTickCount(); }
  void Sleep(uint32_t Ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(Ms)); }
  void Yield() override { std::this_thread::yield(); }
  bool WaitFor(TAutoResetEvent& Event, int64_t TimeoutMs) override { return Event.WaitFor(TimeoutMs); }
};

TRealPainterClock gRealClock;
std::atomic<TPainterClock*> gClock{&gRealClock};

// a × b / c rounded half away from zero, in 64 bits.
int64_t MulDiv64(int64_t a, int64_t b, int64_t c) {
  // The product must fit in 64 bits and c must not be zero. Half the divisor pushes away from zero
  // before the truncating division: 5 × 1 / 2 gives (5 + 1) / 2 = 3, and -5 × 1 / 2 gives (-5 - 1)
  // / 2 = -3.
  const int64_t p = a * b;
  const int64_t half = c / 2;
  return ((p < 0) != (c < 0) ? p - half : p + half) / c;
}

// What the canvas shows under ARect; pixels the canvas cannot give back come out in AFill.
QImage CanvasArea(QPainter* ACanvas, const QRect& ARect, TColor AFill) {
  QImage area(ARect.size(), QImage::Format_RGB32);
  // Filled before anything is copied, so the early returns below and the parts of ARect outside
  // the device keep this colour.
  area.fill(ToQRgb(AFill));
  QPaintDevice* device = ACanvas ? ACanvas->device() : nullptr;
  if (!device) return area;
  QImage source;
  if (device->devType() == QInternal::Image)
    source = *static_cast<QImage*>(device);
  else if (device->devType() == QInternal::Pixmap)
    source = static_cast<QPixmap*>(device)->toImage();
  if (source.isNull()) return area;
  QPainter p(&area);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(QPoint(0, 0), source, ARect);
  return area;
}

}  // namespace

TPainterClock& PainterClock() { return *gClock.load(); }

// The clock is not owned and must outlive every painter using it, since Run and the waits hold
// references to it. Null brings back the real clock. Sleep of a replacement has to move Now
// forward, or SleepSynchronous never finishes.
void SetPainterClock(TPainterClock* Clock) { gClock = Clock ? Clock : &gRealClock; }

TGIFPainter::TGIFPainter(TGIFImage* AImage, QPainter* ACanvas, const QRect& ARect, TGIFDrawOptions Options)
    : FImage(AImage), FCanvas(ACanvas), FRect(ARect), FDrawOptions(Options), FAnimationSpeed(AImage->AnimationSpeed()) {
  // The event lets Stop and a speed change cut a frame's wait short. Without it SetAnimationSpeed
  // has to restart the animation instead.
  if (Options.Contains(goAsync) && Options.Contains(goAnimate) && AImage->Images().Count() > 1)
    FEventHandle = std::make_unique<TAutoResetEvent>();

  if (AImage->DrawBackgroundColor() != clNone)
    FBackgroundColor = AImage->DrawBackgroundColor();
  else if (AImage->GlobalColorMap().Count() == 0)
    FBackgroundColor = ColorToRGB(clWindow);
  else
    FBackgroundColor = AImage->BackgroundColor();

  // Clearing on each loop needs the same buffers as a frame with background disposal. When neither
  // kind of disposal nor the option occurs, no buffer is made and Run draws straight onto the
  // canvas.
  bool background = Options.Contains(goClearOnLoop), previous = false;
  for (int i = 0; i < AImage->Images().Count(); ++i)
    if (const TGIFGraphicControlExtension* gce = AImage->Images()[i]->GraphicControlExtension()) {
      if (gce->Disposal() == dmBackground) background = true;
      if (gce->Disposal() == dmPrevious) previous = true;
    }
  // Taken before the first frame is drawn: it keeps what lay under the animation, and
  // RestoreFrameArea copies from it to make a frame disappear.
  if (background && Options.Contains(goTransparent))
    Background = std::make_unique<QImage>(CanvasArea(ACanvas, FRect, FBackgroundColor));
  if (background || previous) {
    BackupBuffer = std::make_unique<QImage>(CanvasArea(ACanvas, FRect, FBackgroundColor));
    FrameBuffer = std::make_unique<QImage>(FRect.size(), QImage::Format_RGB32);
    FrameBuffer->fill(ToQRgb(FBackgroundColor));
  }
}

TGIFPainter* TGIFPainter::CreateRef(TGIFPainter** Painter, TGIFImage* AImage, QPainter* ACanvas, const QRect& ARect,
                                    TGIFDrawOptions Options) {
  auto* painter = new TGIFPainter(AImage, ACanvas, ARect, Options);
  // The caller's variable must stay valid while the painter is attached, because DetachFromImage
  // writes null to it.
  painter->PainterRef = Painter;
  if (Painter) *Painter = painter;
  return painter;
}

TGIFPainter::~TGIFPainter() {
  // An asynchronous painter has left its image already, on the main thread, as its run ended.
  DetachFromImage();
}

// Does nothing for a synchronous painter, which runs only when Execute is called.
void TGIFPainter::Start() {
  if (IsAsync()) Resume();
}

void TGIFPainter::Stop() {
  // The flag goes first, so that a thread woken by the event or by Resume finds it set and leaves.
  // If the thread was never launched, Resume launches it, and it runs straight to its end and
  // deletes the painter.
  Terminate();
  if (!IsAsync()) return;
  if (FEventHandle) FEventHandle->SetEvent();
  FPriority = tpNormal;
  if (Suspended()) Resume();
}

void TGIFPainter::Restart() {
  // Only a request: Run sees it once the current frame is done and begins again at frame 0.
  DoRestart = true;
  if (IsAsync() && Suspended()) Resume();
}

void TGIFPainter::Suspend() {
  // The thread stops only at PauseWhileSuspended, around the wait for a frame, so a frame being
  // drawn is still finished.
  std::lock_guard lock(FSuspendMutex);
  FSuspended = true;
}

void TGIFPainter::Resume() {
  std::lock_guard lock(FSuspendMutex);
  FSuspended = false;
  // Launched once at most; later calls only wake the waiting thread. It is detached because nobody
  // joins it: ThreadProc deletes the painter.
  if (!FLaunched) {
    FLaunched = true;
    std::thread(&TGIFPainter::ThreadProc, this).detach();
  }
  FSuspendCond.notify_all();
}

bool TGIFPainter::Suspended() const {
  std::lock_guard lock(FSuspendMutex);
  return FSuspended;
}

void TGIFPainter::PauseWhileSuspended() {
  if (!IsAsync()) return;
  std::unique_lock lock(FSuspendMutex);
  FSuspendCond.wait(lock, [this] { return !FSuspended || FTerminated; });
}

void TGIFPainter::SetAnimationSpeed(int Value) {
  Value = std::clamp(Value, 0, 1000);
  if (Value == FAnimationSpeed) return;
  FAnimationSpeed = Value;
  // The woken wait returns at once, and the delays after it use the new speed.
  if (FEventHandle)
    FEventHandle->SetEvent();
  else
    DoRestart = true;
}

void TGIFPainter::SetActiveImage(int Value) {
  if (FImage && Value >= 0 && Value < FImage->Images().Count()) FActiveImage = Value;
}

void TGIFPainter::ThreadProc() {
  Execute();
  try {
    // Leaving the image must happen on the main thread and before the delete, or the destructor
    // would do it from this thread.
    Synchronize([this] { DetachFromImage(); });
  } catch (...) {
  }
  // Nobody is left to take an error of a finished thread; it must not end the program.
  if (ExceptObject) {
    try {
      std::rethrow_exception(ExceptObject);
    } catch (const std::exception& e) {
      DebugPrint("GIF painter:", e.what());
    } catch (...) {
    }
  }
  delete this;
}

void TGIFPainter::Execute() {
  try {
    Run();
  } catch (...) {
    ExceptObject = std::current_exception();
    Terminate();
  }
  if (IsAsync()) return;
  // Copied to a local first, since the member dies with the painter before the error is thrown on
  // to the caller.
  const std::exception_ptr kept = ExceptObject;
  delete this;
  if (kept) std::rethrow_exception(kept);
}

void TGIFPainter::SyncCall(const std::function<void()>& Method) {
  if (Terminated()) return;
  // Stop may come while the call waits for the main thread, and the canvas may be gone by then.
  if (IsAsync())
    Synchronize([&] {
      if (Terminated()) return;
      FInMainThreadCall = true;
      try {
        Method();
      } catch (...) {
        // Cleared on both ways out, so that a throwing handler does not leave the flag set.
        FInMainThreadCall = false;
        throw;
      }
      FInMainThreadCall = false;
    });
  else
    Method();
}

void TGIFPainter::FireEvent(const TNotifyEvent& Event) {
  if (!Event) return;
  // The call runs this copy, so a handler may replace the painter's event without destroying the
  // function being executed.
  FEvent = Event;
  try {
    SyncCall([this] {
      if (FEvent) FEvent(this);
    });
  } catch (...) {
    FEvent = nullptr;
    throw;
  }
  FEvent = nullptr;
}

void TGIFPainter::Run() {
  if (FDrawOptions.Contains(goValidateCanvas)) ValidateDC = FCanvas ? FCanvas->device() : nullptr;
  TPainterClock& clock = PainterClock();
  // Set so that the first round enters the loop; each later round is a restart and fires
  // OnStartPaint again.
  DoRestart = true;
  while (DoRestart && !Terminated()) {
    FActiveImage = 0;
    FireEvent(OnStartPaint);
    FStarted = false;
    DoRestart = false;

    // A GIF without a loop block plays once. A positive count falls by one per pass, so 3 gives
    // three passes including the one that read it; -1 is never lowered and runs until stopped.
    int loopCount = 1, loopStart = 0;
    bool loopSeen = false;
    int delay = IsAsync() ? 0 : 1;
    OldDisposal = dmNoDisposal;
    uint32_t lastTime = clock.Now();
    int lastDelay = 0;

    while ((loopCount != 0 || FDrawOptions.Contains(goLoopContinously)) && !Terminated() && !DoRestart) {
      // Later passes begin at the frame that carried the loop block, so frames before it are shown
      // only once.
      FActiveImage = loopStart;
      if (FStarted) FireEvent(OnLoop);
      do {
        const int waitedFor = FActiveImage;
        TFrameFacts facts = ReadActiveFrame();
        // This is the normal end of a pass: after the last frame the index is out of range and no
        // frame is present. An empty frame ends the pass too.
        if (!facts.Present || facts.Empty) break;
        // The delay is still that of the frame on show; the new frame appears when it is over.
        WaitForFrame(delay, lastTime, lastDelay);
        if (Terminated()) break;
        FireEvent(OnPaint);
        if (Terminated()) break;
        // A handler may have chosen another frame to show; its own blocks apply then.
        if (FActiveImage != waitedFor) {
          facts = ReadActiveFrame();
          if (!facts.Present || facts.Empty) break;
        }

        Disposal = facts.Disposal;
        if (facts.HasLoop && !loopSeen) {
          loopSeen = true;
          loopCount = facts.Loops;
          // Zero in the file means endless. Only an asynchronous painter turns it into -1; a
          // synchronous one keeps 0 and stops after this pass unless goLoopContinously is set, so
          // it does not hold its caller forever.
          if (IsAsync() && (loopCount == 0 || FDrawOptions.Contains(goLoopContinously))) loopCount = -1;
          loopStart = FActiveImage;
        }

        if (BackupBuffer)
          SyncCall([this] { DrawFrameBuffered(); });
        else
          SyncCall([this] { DrawFrameDirect(); });
        OldDisposal = Disposal;
        if (Terminated()) break;

        // A stored delay of 0 means the default; others are raised to the minimum. The upper limit
        // holds only for a synchronous painter, which blocks its caller while waiting.
        delay = DefaultFrameDelay;
        if (facts.Delay != 0) {
          delay = std::max(facts.Delay, MinimumFrameDelay);
          if (!IsAsync()) delay = std::min(delay, MaximumFrameDelay);
        }

        const int shown = FActiveImage;
        FireEvent(OnAfterPaint);
        if (Terminated()) break;
        // A handler may have jumped to another frame.
        if (FActiveImage == shown) ++FActiveImage;
      } while (FDrawOptions.Contains(goAnimate) && !Terminated() && !DoRestart);

      if (loopCount > 0) --loopCount;
      if (!FDrawOptions.Contains(goAnimate) || !FDrawOptions.Contains(goLoop)) break;
    }
    if (Terminated()) break;
  }
  FActiveImage = -1;
  // Reaches the handler only when the run ended by itself, since SyncCall drops calls once the
  // painter is terminated.
  FireEvent(OnEndPaint);
}

// Frames are touched on the main thread only: painters of one image share them, and rendering fills
// their caches. Rendering here also keeps its time out of the frame's wait.
TGIFPainter::TFrameFacts TGIFPainter::ReadActiveFrame() {
  TFrameFacts facts;
  SyncCall([this, &facts] {
    TGIFSubImage* frame = ActiveFrame();
    if (!frame) return;
    facts.Present = true;
    facts.Empty = frame->Empty();
    if (facts.Empty) return;
    frame->Bitmap();
    // The last control block decides the disposal; only the first loop block counts.
    for (int i = 0; i < frame->Extensions().Count(); ++i) {
      TGIFExtension* ext = frame->Extensions()[i];
      if (auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(ext)) {
        if (facts.HasLoop) continue;
        facts.HasLoop = true;
        facts.Loops = loop->Loops();
      } else if (auto* gce = dynamic_cast<TGIFGraphicControlExtension*>(ext)) {
        facts.Disposal = gce->Disposal();
      }
    }
    if (const TGIFGraphicControlExtension* gce = frame->GraphicControlExtension()) facts.Delay = gce->Delay();
  });
  return facts;
}

void TGIFPainter::WaitForFrame(int& Delay, uint32_t& LastTime, int& LastDelay) {
  TPainterClock& clock = PainterClock();
  PauseWhileSuspended();
  if (Delay <= 0) {
    clock.Yield();
    return;
  }
  const uint32_t now = clock.Now();
  const int speed = FAnimationSpeed;
  int64_t wait = 0;
  if (speed == 0) {
    wait = IsAsync() ? TAutoResetEvent::Infinite : int64_t(MaximumFrameDelay) * FrameDelayScale;
  } else {
    bool overflow = now < LastTime;
    if (!overflow) {
      // Half of the last round's lateness is taken off this wait. With LastTime 1000, LastDelay
      // 100 and now 1130 the overrun is 15; a nominal 100 ms then becomes 85, and at speed 200 it
      // becomes 43. The result may be zero or negative when painting is far behind.
      const int64_t overrun = (int64_t(now) - LastTime - LastDelay) / 2;
      wait = MulDiv64(int64_t(Delay) * FrameDelayScale - overrun, 100, speed);
      overflow = wait > std::numeric_limits<int32_t>::max() || wait < std::numeric_limits<int32_t>::min();
    }
    // Also when the clock has wrapped since the last frame.
    if (overflow) {
      wait = int64_t(MaximumFrameDelay) * FrameDelayScale;
      LastDelay = 0;
    } else {
      LastDelay = int(wait);
    }
  }
  LastTime = now;

  if (IsAsync()) {
    // A signalled event cut the wait short, so the timing starts afresh; otherwise the missing
    // time would count as being early and lengthen the next wait.
    if (FEventHandle && (wait > 0 || speed == 0) && clock.WaitFor(*FEventHandle, wait)) {
      LastDelay = 0;
      LastTime = clock.Now();
    }
    // Suspend may have come during the wait, and the next frame must not appear until Resume.
    PauseWhileSuspended();
  } else {
    SleepSynchronous(int(wait));
  }
}

namespace {

// A request to quit the application, met while a painter dispatches the caller's events, ends the painter;
// the application keeps the request, so its own loop still ends once the painter has returned.
class TQuitWatch : public QObject {
 public:
  explicit TQuitWatch(TGIFPainter& Painter) : FPainter(Painter) {}
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::Quit) FPainter.Terminate();
    // The base filter returns false, so the quit event still reaches the application.
    return QObject::eventFilter(Watched, Event);
  }

 private:
  TGIFPainter& FPainter;
};

}  // namespace

void TGIFPainter::SleepSynchronous(int Wait) {
  TPainterClock& clock = PainterClock();
  // At least 1, so that even an overdue frame gives the caller's events one turn.
  int64_t remaining = std::max(Wait, 1);
  while (remaining > 0 && !Terminated() && !DoRestart) {
    const uint32_t before = clock.Now();
    // Slept in slices of at most 100 ms, 250 as 100, 100 and 50, so that events are served and a
    // stop or restart is noticed between them.
    clock.Sleep(remaining > 99 ? 100 : uint32_t(remaining));
    // Measured rather than assumed, because a sleep may overrun. The unsigned difference stays
    // right when the counter wraps: from 4294967280 to 84 is 100.
    remaining -= int64_t(uint32_t(clock.Now() - before));
    // The caller's user interface stays alive meanwhile; handlers may stop or restart the painter.
    if (IsMainThread() && QCoreApplication::instance() && !Terminated() && !DoRestart) {
      TQuitWatch watch(*this);
      QCoreApplication::instance()->installEventFilter(&watch);
      QCoreApplication::processEvents();
      // A handler may have ended the application object meanwhile.
      if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(&watch);
    }
  }
}

TGIFSubImage* TGIFPainter::ActiveFrame() const {
  // Read once, so that the check and the access use the same index. Null for -1, past the last
  // frame and after detaching.
  const int index = FActiveImage;
  return FImage && index >= 0 && index < FImage->Images().Count() ? FImage->Images()[index] : nullptr;
}

void TGIFPainter::DrawFrameDirect() {
  TGIFSubImage* frame = ActiveFrame();
  if (!frame || !FCanvas) return;
  frame->Draw(*FCanvas, FRect, FDrawOptions.Contains(goTransparent),
                                      FDrawOptions.Contains(goTile));
  FStarted = true;
  CanvasChanged();
}

void TGIFPainter::DrawFrameBuffered() {
  TGIFSubImage* frame = ActiveFrame();
  if (!frame || !FCanvas) return;
  if (FDrawOptions.Contains(goValidateCanvas) && (!FCanvas->isActive() || FCanvas->device() != ValidateDC)) {
    Terminate();
    return;
  }
  const bool clearFirst = FDrawOptions.Contains(goClearOnLoop) && FActiveImage == 0;
  // The backup holds the picture built up so far. Normally the frame is added to it and the whole
  // is copied to the canvas.
  QImage* dest = BackupBuffer.get();
  bool copyToCanvas = true;
  // A frame to be undone must not enter the backup. After frame A without disposal, B with
  // dmPrevious goes only onto the canvas; when C is added to the backup, which still holds A, and
  // copied over, B is gone.
  if (Disposal == dmPrevious) {
    if (OldDisposal == dmNone || OldDisposal == dmNoDisposal) {
      dest = nullptr;  // the canvas; the backup keeps the picture before this frame
      copyToCanvas = false;
    } else {
      *FrameBuffer = BackupBuffer->copy();
      dest = FrameBuffer.get();
    }
  }
  if (clearFirst) RestoreFrameArea();

  const bool transparent = FDrawOptions.Contains(goTransparent), tile = FDrawOptions.Contains(goTile);
  if (dest) {
    // The painter must end with this block, before the image it draws on is read below.
    QPainter p(dest);
    frame->Draw(p, dest->rect(), transparent, tile);
  } else {
    frame->Draw(*FCanvas, FRect, transparent, tile);
  }
  if (copyToCanvas) {
    const QPainter::CompositionMode mode = FCanvas->compositionMode();
    FCanvas->setCompositionMode(QPainter::CompositionMode_Source);
    FCanvas->drawImage(FRect.topLeft(), *dest);
    FCanvas->setCompositionMode(mode);
  }
  // Clears the backup only, after the copy: the frame stays visible on the canvas until the next
  // one is shown.
  if (Disposal == dmBackground) RestoreFrameArea();
  FStarted = true;
  CanvasChanged();
}

// The image's own buffer tells the image, so that its views show the new frame.
void TGIFPainter::CanvasChanged() {
  if (FImage && FCanvas == FImage->DrawBufferCanvas()) FImage->Changed();
}

// The area is taken in the backup's own coordinates (its origin is the drawing rectangle's corner).
void TGIFPainter::RestoreFrameArea() {
  TGIFSubImage* frame = ActiveFrame();
  if (!frame || !BackupBuffer) return;
  // Never zero, as these are divisors in the scaling and the steps of the tile loops.
  const int iw = FImage->Width() > 0 ? FImage->Width() : std::max(frame->Width(), 1);
  const int ih = FImage->Height() > 0 ? FImage->Height() : std::max(frame->Height(), 1);
  const QRect area = BackupBuffer->rect();
  const bool tile = FDrawOptions.Contains(goTile);

  QPainter p(BackupBuffer.get());
  p.setCompositionMode(QPainter::CompositionMode_Source);
  QList<QRect> tiles;
  if (tile)
    for (int x = frame->Left(); x < area.width(); x += iw)
      for (int y = frame->Top(); y < area.height(); y += ih) tiles << QRect(x, y, frame->Width(), frame->Height());
  const auto scale = [](int v, int num, int den) { return int(MulDiv64(v, num, den)); };
  // Both edges are scaled and the size is their difference, so neighbouring frames meet exactly.
  // On a screen 100 wide drawn 150 wide, a frame at 33 with width 33 runs from 50 to 99, and one
  // starting at 66 begins at 99.
  const int left = scale(frame->Left(), area.width(), iw), top = scale(frame->Top(), area.height(), ih);
  const int right = scale(frame->Left() + frame->Width(), area.width(), iw);
  const int bottom = scale(frame->Top() + frame->Height(), area.height(), ih);
  const QRect scaled(left, top, right - left, bottom - top);

  if (FDrawOptions.Contains(goTransparent) && Background) {
    for (const QRect& cell : tile ? tiles : QList<QRect>{scaled}) p.drawImage(cell.topLeft(), *Background, cell);
    return;
  }
  if (tile && FImage->Width() != frame->Width() && FImage->Height() != frame->Height()) {
    // Without a colour of its own the image's tiles clear to the painter's background.
    const TColor fill = FImage->DrawBackgroundColor() != clNone ? FImage->DrawBackgroundColor() : FBackgroundColor;
    for (const QRect& cell : tiles) p.fillRect(cell, ToQColor(ColorToRGB(fill)));
  } else {
    p.fillRect(scaled, ToQColor(ColorToRGB(FBackgroundColor)));
  }
}

void TGIFPainter::DetachFromImage() {
  // A second call, such as the destructor's after ThreadProc has detached, finds no image and only
  // resets pointers that are already empty.
  if (FImage) {
    {
      auto lock = FImage->Painters().LockList();
      // Cleared only while it still names this painter, since the variable may already hold a
      // newer one.
      if (PainterRef && *PainterRef == this) *PainterRef = nullptr;
    }
    FImage->Painters().Remove(this);
    FImage = nullptr;
  }
  BackupBuffer.reset();
  FrameBuffer.reset();
  Background.reset();
  FEventHandle.reset();
}

}  // namespace tavrino::gif
