#pragma once
#include <cstdint>
#include <vector>

#include "controls/base/controltypes.h"
#include "platform/base/colors.h"
#include "platform/base/timer.h"

namespace tavrino::rz {

// What the blinking list asks of a blinking label or status pane.
class IRzBlinkingControl {
 public:
  virtual ~IRzBlinkingControl() = default;
  // Whether the control blinks now; only those are told the new state.
  virtual bool QueryBlinking() = 0;
  // bsOff shows the blink colour, bsOn the normal colour.
  virtual void SetBlinkState(TBlinkState state) = 0;
};

// The one process-wide blinking timer: the state flips on every tick, the normal colour showing for
// IntervalOff and the blink colour for IntervalOn milliseconds; the first tick comes IntervalOff after
// creation and shows the normal colour.
class TRzBlinkingControlsList {
 public:
  TRzBlinkingControlsList();

  void Add(IRzBlinkingControl* control);
  void Remove(IRzBlinkingControl* control);
  int Count() const { return static_cast<int>(FControls.size()); }
  TBlinkState BlinkState() const { return FBlinkState; }
  void TimerFired();

  // Read and written directly by the blinking controls' interval properties; a change takes effect at
  // the next tick.
  uint16_t IntervalOff = 500, IntervalOn = 500;

 private:
  TBlinkState FBlinkState = bsOff;
  std::vector<IRzBlinkingControl*> FControls;
  TTimer FTimer;
};

// The process-wide list while any control blinks, else null.
TRzBlinkingControlsList* BlinkingControlsList();
// Creates the list when absent and adds the control.
void AddBlinkingControl(IRzBlinkingControl* control);
// Removes the control and frees the list when it is empty.
void RemoveBlinkingControl(IRzBlinkingControl* control);

// The blinking a label and a status pane share: joins the process-wide list for its lifetime, swaps
// the current colour between the font and the blink colour, and repaints through RepaintBlink.
class TRzBlinkingClient : public IRzBlinkingControl {
 public:
  bool Blinking() const { return FBlinking; }
  virtual void SetBlinking(bool value);
  TColor BlinkColor() const { return FBlinkColor; }
  TBlinkState BlinkState() const { return FBlinkState; }
  // Process-wide: every blinking control keeps the same rhythm.
  int BlinkIntervalOff() const;
  void SetBlinkIntervalOff(int value);
  int BlinkIntervalOn() const;
  void SetBlinkIntervalOn(int value);

  bool QueryBlinking() override { return FBlinking; }
  void SetBlinkState(TBlinkState state) override;

 protected:
  explicit TRzBlinkingClient(TBlinkState initialState);
  ~TRzBlinkingClient() override;
  TRzBlinkingClient(const TRzBlinkingClient&) = delete;
  TRzBlinkingClient& operator=(const TRzBlinkingClient&) = delete;

  virtual void SetBlinkState(bool showBlink);
  // Paints the control at once with FCurrentColor.
  virtual void RepaintBlink() = 0;

  TColor FBlinkColor = clHighlight;
  TBlinkState FBlinkState;
  bool FBlinking = false;
  TColor FFontColor = clWindowText;
  TColor FCurrentColor = clWindowText;
};

}  // namespace tavrino::rz
