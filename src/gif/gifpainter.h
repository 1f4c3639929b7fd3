#pragma once
#include <QImage>
#include <QRect>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

#include "gif/extensions.h"
#include "gif/gifimage.h"
#include "platform/base/colors.h"
#include "platform/base/threadsync.h"

class QPainter;
class QPaintDevice;

namespace tavrino::gif {

// Frame delays are in hundredths of a second; 12 ms a unit plays slightly slower than stored.
inline constexpr int FrameDelayScale = 12;
inline constexpr int DefaultFrameDelay = 10;
inline constexpr int MinimumFrameDelay = 3;
// Synchronous painters only: they hold up their caller.
inline constexpr int MaximumFrameDelay = 1000;

// The time of the painters: the millisecond clock and their waits. Tests install a clock of their own.
class TPainterClock {
 public:
  virtual ~TPainterClock() = default;
  virtual uint32_t Now() = 0;
  // A synchronous painter's sleep.
  virtual void Sleep(uint32_t Ms) = 0;
  // Gives up the rest of the time slice.
  virtual void Yield() = 0;
  // An asynchronous painter's wait on its wake-up event: true when signalled, false after TimeoutMs
  // (TAutoResetEvent::Infinite waits until signalled).
  virtual bool WaitFor(TAutoResetEvent& Event, int64_t TimeoutMs) = 0;
};

TPainterClock& PainterClock();
// Null puts the real clock back. Painters read the clock at every step, so swap it only while none runs.
void SetPainterClock(TPainterClock* Clock);

// Plays the frames of an image on a canvas rectangle. An asynchronous painter (goAsync) waits in a thread
// of its own and hands every drawing step and event to the main thread; a synchronous one is run by its
// image in the caller's thread. Both free themselves when their run ends.
class TGIFPainter : public TPersistent {
 public:
  TGIFPainter(TGIFImage* AImage, QPainter* ACanvas, const QRect& ARect, TGIFDrawOptions Options);
  // As the constructor, and Painter (may be null) is pointed at the new painter; the painter clears it
  // when it leaves its image.
  static TGIFPainter* CreateRef(TGIFPainter** Painter, TGIFImage* AImage, QPainter* ACanvas, const QRect& ARect,
                                TGIFDrawOptions Options);
  ~TGIFPainter() override;
  TGIFPainter(const TGIFPainter&) = delete;
  TGIFPainter& operator=(const TGIFPainter&) = delete;

  // Starts or resumes the thread of an asynchronous painter; nothing for a synchronous one.
  void Start();
  void Stop();
  void Restart();
  // Holds an asynchronous painter before its next frame until it is resumed or stopped.
  void Suspend();
  void Resume();
  bool Suspended() const;
  bool Terminated() const { return FTerminated; }
  void Terminate() { FTerminated = true; }

  // The run. A synchronous painter is freed at its end, and an exception kept from the run is raised
  // again to the caller then.
  void Execute();

  TGIFImage* Image() const { return FImage; }
  QPainter* Canvas() const { return FCanvas; }
  QRect Rect() const { return FRect; }
  // Later frames go to the new rectangle; the buffers keep the size they were made with.
  void SetRect(const QRect& Value) { FRect = Value; }
  TGIFDrawOptions DrawOptions() const { return FDrawOptions; }
  void SetDrawOptions(TGIFDrawOptions Value) { FDrawOptions = Value; }
  int AnimationSpeed() const { return FAnimationSpeed; }
  void SetAnimationSpeed(int Value);
  bool Started() const { return FStarted; }
  int ActiveImage() const { return FActiveImage; }
  void SetActiveImage(int Value);
  TThreadPriority Priority() const { return FPriority; }
  // Kept for the callers' sake; the threads here run at the system's one priority.
  void SetPriority(TThreadPriority Value) { FPriority = Value; }
  TAutoResetEvent* EventHandle() const { return FEventHandle.get(); }

  TNotifyEvent OnStartPaint, OnPaint, OnAfterPaint, OnLoop, OnEndPaint;

 private:
  friend class TGIFImage;

  // What the painter needs of the active frame, read on the main thread.
  struct TFrameFacts {
    bool Present = false;
    bool Empty = true;
    bool HasLoop = false;
    int Loops = 0;
    TDisposalMethod Disposal = dmNoDisposal;
    int Delay = 0;
  };

  void ThreadProc();
  TFrameFacts ReadActiveFrame();
  TGIFSubImage* ActiveFrame() const;
  void Run();
  void DetachFromImage();
  void SyncCall(const std::function<void()>& Method);
  void FireEvent(const TNotifyEvent& Event);
  void WaitForFrame(int& Delay, uint32_t& LastTime, int& LastDelay);
  void SleepSynchronous(int Wait);
  void PauseWhileSuspended();
  void DrawFrameDirect();
  void DrawFrameBuffered();
  void RestoreFrameArea();
  void CanvasChanged();
  bool IsAsync() const { return FDrawOptions.Contains(goAsync); }
  // An asynchronous painter the main thread can wait for: not one whose event handler or drawing step
  // is running on the main thread right now (it cannot end before that returns).
  bool CanBeAwaited() const { return IsAsync() && !FInMainThreadCall; }

  TGIFImage* FImage;
  QPainter* FCanvas;
  QRect FRect;
  TGIFDrawOptions FDrawOptions;
  std::atomic<int> FAnimationSpeed;
  std::atomic<int> FActiveImage{-1};
  TDisposalMethod Disposal = dmNone;
  TDisposalMethod OldDisposal = dmNone;
  std::unique_ptr<QImage> BackupBuffer;
  std::unique_ptr<QImage> FrameBuffer;
  std::unique_ptr<QImage> Background;
  TColor FBackgroundColor = clBlack;
  QPaintDevice* ValidateDC = nullptr;
  std::atomic<bool> DoRestart{false};
  std::atomic<bool> FStarted{false};
  TGIFPainter** PainterRef = nullptr;
  std::unique_ptr<TAutoResetEvent> FEventHandle;
  std::exception_ptr ExceptObject;
  TNotifyEvent FEvent;
  TThreadPriority FPriority = tpNormal;

  bool FInMainThreadCall = false;  // main thread only
  std::atomic<bool> FTerminated{false};
  bool FLaunched = false;
  mutable std::mutex FSuspendMutex;
  std::condition_variable FSuspendCond;
  bool FSuspended = true;
};

}  // namespace tavrino::gif
