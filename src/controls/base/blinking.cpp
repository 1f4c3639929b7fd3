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
  if (TheList()->Count() == 0) TheList().reset();
}

}  // namespace tavrino::rz
