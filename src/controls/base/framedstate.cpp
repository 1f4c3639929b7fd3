/*
 * Holds a control's frame settings and state colours and decides when the frame is repainted and
 * which colour the control shows. RefreshColors picks a colour with StateColor and hands it to the
 * control's own setter, which can come back through TakeColor. FUpdatingColor marks that round
 * trip, so that a state colour does not become the normal one. A linked frame controller is left
 * again when the state is destroyed.
 */
#include "controls/base/framedstate.h"

#include <QPointer>
#include <QScopedValueRollback>

#include "controls/base/borders.h"
#include "platform/system/sysinfo.h"

namespace tavrino::rz {

TRzFramedState::TRzFramedState(QObject* control, std::function<void()> repaintFrame)
    : FControl(control), FRepaintFrame(std::move(repaintFrame)) {}

TRzFramedState::~TRzFramedState() {
  if (FFrameController) FFrameController->RemoveControl(FControl);
}

void TRzFramedState::SetFrameVisible(bool value) {
  if (!Store(FFrameVisible, value)) return;
  if (OnFrameVisibleChanged)
    OnFrameVisibleChanged();
  else
    FRepaintFrame();
}

bool TRzFramedState::SetFrameHotTrack(bool value, bool keepSides) {
  if (!Store(FFrameHotTrack, value)) return false;
  if (value) {
    // The frame's notice may free the control and this state with it.
    const QPointer<QObject> alive(FControl);
    SetFrameVisible(true);
    if (!alive) return true;
    if (!keepSides) SetFrameSides(sdAllSides);
  }
  FRepaintFrame();
  return true;
}

void TRzFramedState::SetFramingPreference(TFramingPreference value) {
  if (!Store(FFramingPreference, value)) return;
  if (value == fpCustomFraming) FRepaintFrame();
}

void TRzFramedState::RefreshFrameState(bool viaMouse, bool inside) {
  if (viaMouse) FOverControl = inside;
  if (FFrameHotTrack) FRepaintFrame();
}

bool TRzFramedState::UseThemes() const { return FFramingPreference == fpXPThemes && ThemesEnabled(); }

void TRzFramedState::SetFrameController(TRzFrameController* value) {
  if (FFrameController == value) return;
  if (FFrameController) FFrameController->RemoveControl(FControl);
  FFrameController = value;
  // Registering makes the controller push its settings into the control straight away.
  if (value) value->AddControl(FControl);
}

bool TRzFramedState::PaintFrame(TCanvas& canvas, int width, int height, bool hot, TColor color) const {
  if (!FFrameVisible || UseThemes()) return false;
  hot = hot && FFrameHotTrack;
  DrawControlFrame(canvas, width, height, hot ? FFrameHotStyle : FFrameStyle, color,
                   hot ? FFrameHotColor : FFrameColor, FFrameSides);
  return true;
}

bool TRzFramedState::TakeColor(TColor value) {
  if (!Store(FColor, value)) return false;
  if (!FUpdatingColor) SetNormalColor(value);
  return true;
}

void TRzFramedState::SetNormalColor(TColor value) {
  // The focus colour is compared before the normal one is overwritten: with both at clWindow, a
  // new clBtnFace goes into both, while a focus colour set apart stays.
  if (FFocusColor == FNormalColor) FFocusColor = value;
  FNormalColor = value;
}

TColor TRzFramedState::StateColor(bool enabled, bool focused, bool readOnly) const {
  if (!enabled) return FDisabledColor;
  if (focused) return readOnly && FReadOnlyColorOnFocus ? FReadOnlyColor : FFocusColor;
  return readOnly ? FReadOnlyColor : FNormalColor;
}

void TRzFramedState::RefreshColors(bool enabled, bool focused, bool readOnly,
                                   const std::function<void(TColor)>& setColor) {
  const TColor color = StateColor(enabled, focused, readOnly);
  // The guard puts the former value back even when setColor throws; a flag left on would stop
  // later colours from becoming the normal colour.
  const QScopedValueRollback<bool> updating(FUpdatingColor, true);
  setColor(color);
}

}  // namespace tavrino::rz
