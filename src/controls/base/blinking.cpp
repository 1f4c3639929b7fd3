/*
 * Flips one process-wide timer between two phases and passes each phase to the controls that
 * blink. The first control to join creates the list with its timer, and the last to leave frees
 * it; a TRzBlinkingClient does both through its constructor and destructor. A tick goes through
 * QueryBlinking and SetBlinkState to RepaintBlink, which paints the colour just chosen.
 */
#include "controls/base/blinking.h"

#include <algorithm>
#include <memory>

namespace tavrino::rz {
namespace {
std::unique_ptr<TRzBlinkingControlsList>& TheList() {
  static std::unique_ptr<TRzBlinkingControlsList> list;
  return list;
}
}  // namespace

TRzBlinkingControlsList::TRzBlinkingControlsList() {
  FTimer.SetInterval(IntervalOff);
  FTimer.OnTimer = [this] { TimerFired(); };
  FTimer.SetEnabled(true);
}

void TRzBlinkingControlsList::Add(IRzBlinkingControl* control) { FControls.push_back(control); }

void TRzBlinkingControlsList::Remove(IRzBlinkingControl* control) {
  auto it = std::find(FControls.begin(), FControls.end(), control);
  if (it != FControls.end()) FControls.erase(it);
}

void TRzBlinkingControlsList::TimerFired() {
  // If 700 off and 300 on are set right after creation, the first tick still comes after 500 ms;
  // the next two follow after 700 and then 300.
  if (FBlinkState == bsOn) {
    FBlinkState = bsOff;
    FTimer.SetInterval(IntervalOn);
  } else {
    FBlinkState = bsOn;
    FTimer.SetInterval(IntervalOff);
  }
  // A control may stop blinking, or leave the list, while it is told.
  const std::vector<IRzBlinkingControl*> controls = FControls;
  for (IRzBlinkingControl* c : controls)
    if (std::find(FControls.begin(), FControls.end(), c) != FControls.end() && c->QueryBlinking())
      c->SetBlinkState(FBlinkState);
}

TRzBlinkingControlsList* BlinkingControlsList() { return TheList().get(); }

void AddBlinkingControl(IRzBlinkingControl* control) {
  if (!TheList()) TheList() = std::make_unique<TRzBlinkingControlsList>();
  TheList()->Add(control);
}

void RemoveBlinkingControl(IRzBlinkingControl* control) {
  if (!TheList()) return;
  TheList()->Remove(control);
  // A list made later starts with both intervals at 500 again, so values set earlier do not
  // outlast the last control.
  if (TheList()->Count() == 0) TheList().reset();
}

TRzBlinkingClient::TRzBlinkingClient(TBlinkState initialState) : FBlinkState(initialState) {
  // Joining only stores the pointer, as the derived part with its RepaintBlink is not built yet.
  AddBlinkingControl(this);
}

TRzBlinkingClient::~TRzBlinkingClient() { RemoveBlinkingControl(this); }

void TRzBlinkingClient::SetBlinking(bool value) {
  if (FBlinking == value) return;
  FBlinking = value;
  if (!value) {
    // Stopping returns to the font colour at once, while starting waits for the next tick.
    FBlinkState = bsOff;
    FCurrentColor = FFontColor;
    RepaintBlink();
  }
}

int TRzBlinkingClient::BlinkIntervalOff() const {
  const TRzBlinkingControlsList* list = BlinkingControlsList();
  return list ? list->IntervalOff : 500;
}

void TRzBlinkingClient::SetBlinkIntervalOff(int value) {
  if (TRzBlinkingControlsList* list = BlinkingControlsList()) list->IntervalOff = static_cast<uint16_t>(value);
}

int TRzBlinkingClient::BlinkIntervalOn() const {
  const TRzBlinkingControlsList* list = BlinkingControlsList();
  return list ? list->IntervalOn : 500;
}

void TRzBlinkingClient::SetBlinkIntervalOn(int value) {
  if (TRzBlinkingControlsList* list = BlinkingControlsList()) list->IntervalOn = static_cast<uint16_t>(value);
}

// The list's bsOff starts the phase that shows the blink colour.
void TRzBlinkingClient::SetBlinkState(TBlinkState state) {
  if (FBlinking) SetBlinkState(state == bsOff);
}

void TRzBlinkingClient::SetBlinkState(bool showBlink) {
  // The client's own state runs opposite to the list's: here bsOn means that the blink colour
  // shows.
  FBlinkState = showBlink ? bsOn : bsOff;
  FCurrentColor = showBlink ? FBlinkColor : FFontColor;
  RepaintBlink();
}

}  // namespace tavrino::rz
