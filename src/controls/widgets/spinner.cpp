/*
 * Steps, limits and paints an integer shown between two buttons. Mouse, keyboard, wheel and
 * repeat-timer events end in StepUp or StepDown, which add with saturation and hand the sum to
 * SetValue; there it is limited, offered to OnChanging, stored and announced through OnChange. The
 * last mouse position is shared state: the release and the timer both ask AreaAt what lies under
 * it, so the pressed flags affect painting only. A handler may delete the spinner in the middle of
 * a step, which is why the steps hold a QPointer to it and test that before using members again.
 */
#include "controls/widgets/spinner.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cstdint>

#include "controls/base/borders.h"
#include "controls/base/colormath.h"
#include "controls/base/controlfont.h"
#include "controls/base/glyphs.h"
#include "controls/base/imagelist.h"
#include "controls/widgets/custombutton.h"
#include "platform/base/timer.h"
#include "platform/graphics/canvas.h"

namespace tavrino::rz {

TRzSpinner::TRzSpinner(QWidget* parent) : QWidget(parent) {
  resize(85, 21);
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, Qt reports moves only while a button is held, and UpdateHotArea could not
  // highlight a button under a passing cursor.
  setMouseTracking(true);
}

TRzSpinner::~TRzSpinner() {
  // The controller must not keep a pointer to a destroyed control. The QPointer is already null if
  // the controller went first.
  if (FFrameController) FFrameController->RemoveControl(this);
}

int TRzSpinner::CheckValue(int value) const {
  // Equal limits mean "no limits" unless FCheckRange is set. With Min = Max = 0 a value of 250
  // passes unchanged, but with FCheckRange on it becomes 0.
  if (FMin != FMax || FCheckRange) {
    if (value < FMin) return FMin;
    if (value > FMax) return FMax;
  }
  return value;
}

void TRzSpinner::SetValue(int value) {
  value = CheckValue(value);
  // The comparison comes after limiting, so a step past a limit already reached raises no events:
  // at 100 with Max 100, a request for 101 becomes 100 and ends here.
  if (value == FValue) return;
  const QPointer<TRzSpinner> alive(this);
  const bool allowed = DoChanging(value);
  // OnChanging may refuse the value or delete the spinner. Either way FValue must not be written.
  if (!alive || !allowed) return;
  FValue = value;
  update();
  // OnChange comes last, when Value() already answers the new number, and no member is used after
  // it.
  DoChange();
}

void TRzSpinner::SetMin(int value) {
  if (value == FMin) return;
  FMin = value;
  // A minimum above the maximum pushes the maximum up, so Min <= Max holds. From 0..100,
  // SetMin(150) gives 150..150.
  if (FMax < value) FMax = value;
  // The value follows a limit moved past it, even when the limits meet and leave the value free.
  SetValue(FValue < value ? value : FValue);
  update();
}

void TRzSpinner::SetMax(int value) {
  if (value == FMax) return;
  FMax = value;
  // The mirror of SetMin: a maximum below the minimum pulls the minimum down with it. From
  // 20..100, SetMax(10) gives 10..10.
  if (FMin > value) FMin = value;
  SetValue(FValue > value ? value : FValue);
  update();
}

void TRzSpinner::SetCheckRange(bool value) {
  if (value == FCheckRange) return;
  FCheckRange = value;
  // Offering the present value again applies limits that did not count before. With Min = Max = 5
  // and a value of 9, turning the check on asks for 5; turning it off leaves the value alone.
  SetValue(FValue);
}

void TRzSpinner::SetShowHexValue(bool value) {
  if (value == FShowHexValue) return;
  FShowHexValue = value;
  update();
}

void TRzSpinner::SetHexValuePrefix(const QString& value) {
  if (value == FHexValuePrefix) return;
  FHexValuePrefix = value;
  update();
}

TColor TRzSpinner::Color() const { return FParentColor ? ParentColorOf(this) : FColor; }

void TRzSpinner::SetColor(TColor value) {
  // Setting the colour already stored still matters while the parent's colour is shown, because it
  // ends the following of the parent.
  if (value == FColor && !FParentColor) return;
  FColor = value;
  FParentColor = false;
  update();
}

void TRzSpinner::SetParentColor(bool value) {
  if (FParentColor == value) return;
  FParentColor = value;
  update();
}

void TRzSpinner::ParentColorChanged() {
  if (FParentColor) update();
}

void TRzSpinner::SetFrameColor(TColor value) {
  if (value == FFrameColor) return;
  FFrameColor = value;
  update();
}

void TRzSpinner::SetButtonColor(TColor value) {
  if (value == FButtonColor) return;
  FButtonColor = value;
  update();
}

void TRzSpinner::SetButtonWidth(int value) {
  if (value == FButtonWidth) return;
  FButtonWidth = value;
  update();
}

void TRzSpinner::SetShowFocusRect(bool value) {
  if (value == FShowFocusRect) return;
  FShowFocusRect = value;
  update();
}

void TRzSpinner::SetThemeAware(bool value) {
  if (value == FThemeAware) return;
  FThemeAware = value;
  update();
}

void TRzSpinner::SetImages(TCustomImageList* value) {
  // The old list's connection must go first, or its later changes would still resize and repaint
  // this spinner.
  if (FImages) disconnect(FImages, nullptr, this, nullptr);
  FImages = value;
  if (value) {
    // The list's own size may have changed, so the room is checked again before painting. Passing
    // this as the context ends the connection when the spinner is destroyed.
    connect(value, &TCustomImageList::Change, this, [this] {
      GrowForImages();
      repaint();
    });
    GrowForImages();
  }
  update();
}

// Makes room for the images and never shrinks anything. With buttons 18 wide and a height of 21,
// images of 24 by 24 give 28 for both, while images of 16 by 16 change nothing.
void TRzSpinner::GrowForImages() {
  if (!FImages) return;
  if (FButtonWidth < FImages->Width()) FButtonWidth = FImages->Width() + 4;
  if (height() < FImages->Height()) resize(width(), FImages->Height() + 4);
}

// The index counts from 1: 1 is the minus button's image and 2 the plus button's. Other numbers
// fall outside the array.
int TRzSpinner::GetImageIndex(int index) const { return FImageIndexes[index - 1]; }

void TRzSpinner::SetImageIndex(int index, int value) {
  if (FImageIndexes[index - 1] == value) return;
  FImageIndexes[index - 1] = value;
  update();
}

void TRzSpinner::SetFrameController(TRzFrameController* value) {
  // Leaving the old controller before joining the new one keeps the spinner registered with one
  // controller at a time.
  if (FFrameController) FFrameController->RemoveControl(this);
  FFrameController = value;
  if (value) value->AddControl(this);
}

void TRzSpinner::UpdateFromFrameController() {
  if (!FFrameController || !FFrameController->FrameVisible()) return;
  // Each setting is a bit number in the notification mask; a cleared bit leaves the spinner's own
  // value as it is.
  const auto takes = [this](int setting) { return (FFrameControllerNotifications >> setting) & 1; };
  if (takes(fcpFrameColor)) FFrameColor = FFrameController->FrameColor();
  if (takes(fcpFlatButtonColor)) FButtonColor = FFrameController->FlatButtonColor();
  if (takes(fcpColor)) SetColor(FFrameController->Color());
  // This must follow the colour, because SetColor switches FParentColor off and would undo a
  // setting taken earlier.
  if (takes(fcpParentColor)) SetParentColor(FFrameController->ParentColor());
  update();
}

QString TRzSpinner::ValueText() const {
  if (!FShowHexValue) return QString::number(FValue);
  // The unsigned cast shows negative values as their 32-bit pattern: with the prefix "$", 255
  // reads $FF and -1 reads $FFFFFFFF.
  return FHexValuePrefix + QString::number(static_cast<uint32_t>(FValue), 16).toUpper();
}

// With a width of 85 and buttons of 18, x from 0 to 17 is minus and 67 to 84 is plus. Points
// outside the control count as saValue, so a held button dragged off it stops stepping. If the
// buttons overlap in a narrow control, minus wins.
TRzSpinnerArea TRzSpinner::AreaAt(int x, int y) const {
  if (y >= 0 && y < height()) {
    if (x >= 0 && x < FButtonWidth) return saMinusButton;
    if (x >= width() - FButtonWidth && x < width()) return saPlusButton;
  }
  return saValue;
}

namespace {

// A step past either end of the integers stops there rather than wrapping round to the other end.
int SaturatedSum(int value, int64_t step) {
  // The sum is formed in 64 bits, where an int plus a step cannot overflow, and then cut back:
  // 2147483647 + 1 stays 2147483647.
  return static_cast<int>(std::clamp<int64_t>(int64_t{value} + step, INT_MIN, INT_MAX));
}

}  // namespace

void TRzSpinner::StepUp(int amount) {
  const int old = FValue;
  const QPointer<TRzSpinner> alive(this);  // OnChange may free the spinner
  SetValue(SaturatedSum(FValue, amount));
  // The event reports the amount asked for, not the distance moved: a page step of 10 from 95 with
  // Max 100 stops at 100 and still passes 10. A refused or fully limited step reports nothing.
  if (alive && FValue != old && OnIncrement) OnIncrement(this, amount);
}

void TRzSpinner::StepDown(int amount) {
  const int old = FValue;
  const QPointer<TRzSpinner> alive(this);
  // Widening before negating matters for the lowest int, whose negative does not fit in an int.
  SetValue(SaturatedSum(FValue, -int64_t{amount}));
  if (alive && FValue != old && OnDecrement) OnDecrement(this, amount);
}

void TRzSpinner::DoChange() {
  if (OnChange) OnChange(this);
}

bool TRzSpinner::DoChanging(int newValue) {
  bool allow = true;
  if (OnChanging) OnChanging(this, newValue, allow);
  return allow;
}

// The order counts: the frame fills the whole control, then the value and the buttons go on top,
// and the focus rectangle comes last. At 85 by 21 with buttons of 18, the button boxes get left
// and right edges 1 and 17, and 68 and 84.
void TRzSpinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  TCanvas canvas(&painter);
  DrawSpinnerFrame(canvas);
  DrawSpinnerValue(canvas);
  const int w = width(), h = height();
  DrawSpinnerButton(canvas, saMinusButton, FMinusBtnDown, {1, 1, FButtonWidth - 1, h - 1});
  DrawSpinnerButton(canvas, saPlusButton, FPlusBtnDown, {w - FButtonWidth + 1, 1, w - 1, h - 1});
  if (hasFocus() && FShowFocusRect) {
    canvas.Brush.Color = Color();
    canvas.DrawFocusRect(RectLTRB(FButtonWidth + 1, 2, w - FButtonWidth - 1, h - 2));
  }
}

void TRzSpinner::DrawSpinnerFrame(TCanvas& canvas) {
  if (isEnabled()) {
    canvas.Brush.Color = Color();
    canvas.Pen.Color = FFrameColor;
  } else {
    canvas.Brush.Color = clBtnFace;
    canvas.Pen.Color = clBtnShadow;
  }
  canvas.Brush.Style = bsSolid;
  canvas.Rectangle(0, 0, width(), height());
  canvas.MoveTo(FButtonWidth - 1, 1);
  canvas.LineTo(FButtonWidth - 1, height() - 1);
  canvas.MoveTo(width() - FButtonWidth, 1);
  canvas.LineTo(width() - FButtonWidth, height() - 1);
}

void TRzSpinner::DrawSpinnerValue(TCanvas& canvas) {
  canvas.Font = ControlCanvasFont(this);
  if (!isEnabled()) canvas.Font.Color = clBtnShadow;
  // The inset keeps the cell between the separator lines: at a width of 85 and buttons of 18 it
  // runs from 18 to 67, so the opaque text does not paint over them.
  const TRect r = TRect{FButtonWidth - 1, 0, width() - FButtonWidth + 1, height()}.Inflated(-1, -1);
  const QString text = ValueText();
  const int y = r.Top + (r.Height() - canvas.TextHeight(QString::number(FValue))) / 2;
  canvas.State.TextAlign = TA_CENTER;
  const QRect clip = r.ToQRect();
  canvas.ExtTextOut(width() / 2, y, ETO_CLIPPED | ETO_OPAQUE, &clip, text, nullptr);
  // The alignment is canvas state, so it is put back before the buttons are drawn on the same
  // canvas.
  canvas.State.TextAlign = TA_LEFT | TA_TOP;
}

void TRzSpinner::DrawSpinnerButton(TCanvas& canvas, TRzSpinnerArea area, bool down, const TRect& rect) {
  TRect r2 = DrawBox(canvas, rect, clWindow);
  // The states are ranked: pressed beats disabled, and disabled beats hot. Only the hot state
  // draws a second, darker box, and r2 is then the area left inside it.
  const bool over = area == saMinusButton ? FOverMinusButton : FOverPlusButton;
  TColor brush = FButtonColor;
  if (down) {
    brush = DarkenColor(FButtonColor, 20);
  } else if (!isEnabled()) {
    brush = clBtnFace;
  } else if (over) {
    brush = LightenColor(FButtonColor, 10);
    r2 = DrawBox(canvas, r2, DarkenColor(FButtonColor, 20));
  }
  canvas.FillRect(r2.ToQRect(), brush);
  const int index = GetImageIndex(area == saMinusButton ? 1 : 2);
  // A missing or destroyed image list, or a negative index, falls back to the arrow.
  if (FImages && index >= 0) {
    const int x = r2.Left + r2.Width() / 2 - FImages->Width() / 2;
    const int y = r2.Top + r2.Height() / 2 - FImages->Height() / 2;
    FImages->Draw(canvas, x, y, index, isEnabled());
  } else {
    canvas.Brush.Color = brush;
    DrawArrowGlyph(canvas, rect, 0, area == saMinusButton ? adLeft : adRight, down, isEnabled());
  }
  canvas.Pen.Color = clWindowText;
  canvas.Brush.Color = clWindow;
}

// Any mouse button takes the focus, but only the left one over a button starts a hold. The press
// itself does not step: the step comes with the release or with the first timer tick. With delays
// of 400 and 100, a hold of 650 ms ticks at 400, 500 and 600, and the release adds a fourth step.
void TRzSpinner::mousePressEvent(QMouseEvent* event) {
  FMousePos = event->position().toPoint();
  setFocus(Qt::MouseFocusReason);
  if (event->button() != Qt::LeftButton) return;
  const TRzSpinnerArea area = AreaAt(FMousePos.x(), FMousePos.y());
  if (area == saValue) return;
  FMinusBtnDown = area == saMinusButton;
  FPlusBtnDown = area == saPlusButton;
  if (!FRepeatTimer) {
    FRepeatTimer = std::make_unique<TTimer>();
    FRepeatTimer->OnTimer = [this] { RepeatTick(); };
  }
  // Set at every press, because RepeatTick leaves the shorter repeat interval in the timer.
  FRepeatTimer->SetInterval(FInitialDelay);
  FRepeatTimer->SetEnabled(true);
  repaint();
}

void TRzSpinner::RepeatTick() {
  // The interval is changed before the step, since the step may delete the spinner and its timer
  // along with it.
  FRepeatTimer->SetInterval(FDelay);
  const QPointer<TRzSpinner> alive(this);
  try {
    // The area is looked up at each tick: sliding to the other button reverses the direction, and
    // resting on the value pauses stepping while the timer runs on.
    switch (AreaAt(FMousePos.x(), FMousePos.y())) {
      case saPlusButton: StepUp(FIncrement); break;
      case saMinusButton: StepDown(FIncrement); break;
      case saValue: break;
    }
  } catch (...) {
    // A handler that raises would otherwise raise again at each following tick.
    if (alive) FRepeatTimer->SetEnabled(false);
    throw;
  }
}

void TRzSpinner::mouseReleaseEvent(QMouseEvent* event) {
  FMousePos = event->position().toPoint();
  if (event->button() != Qt::LeftButton) return;
  // The press ends with the release whatever its step does: raises, or frees the spinner.
  const QPointer<TRzSpinner> alive(this);
  const auto release = qScopeGuard([&alive] {
    if (!alive) return;
    alive->ReleaseButtons();
    alive->update();
  });
  // The step goes by where the button is let go. A release over the value or outside the control
  // ends the hold without stepping.
  switch (AreaAt(FMousePos.x(), FMousePos.y())) {
    case saPlusButton: StepUp(FIncrement); break;
    case saMinusButton: StepDown(FIncrement); break;
    case saValue: break;
  }
}

void TRzSpinner::mouseMoveEvent(QMouseEvent* event) {
  FMousePos = event->position().toPoint();
  UpdateHotArea(FMousePos);
}

void TRzSpinner::enterEvent(QEnterEvent* event) {
  FMousePos = event->position().toPoint();
  UpdateHotArea(FMousePos);
}

void TRzSpinner::UpdateHotArea(QPoint p) {
  const TRzSpinnerArea area = AreaAt(p.x(), p.y());
  FOverPlusButton = area == saPlusButton;
  FOverMinusButton = area == saMinusButton;
  // The flags are refreshed at every move, but a repaint is asked for only when the cursor crosses
  // into another area.
  if (area != FLastHotTrackArea) {
    FLastHotTrackArea = area;
    update();
  }
}

void TRzSpinner::leaveEvent(QEvent*) {
  FOverPlusButton = FOverMinusButton = false;
  if (FLastHotTrackArea != saValue) update();
  FLastHotTrackArea = saValue;
}

void TRzSpinner::keyPressEvent(QKeyEvent* event) {
  if (FTabOnEnter && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    // A posted Tab lets Qt's usual focus handling move on. The event queue takes ownership of the
    // new event.
    QApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
    return;
  }
  // QWidget's handler ignores the event, so the keys that return early below still travel to the
  // parent.
  QWidget::keyPressEvent(event);
  const bool keypad = event->modifiers() & Qt::KeypadModifier;
  switch (event->key()) {
    case Qt::Key_PageUp: StepUp(FPageSize); break;
    case Qt::Key_PageDown: StepDown(FPageSize); break;
    case Qt::Key_Left:
    case Qt::Key_Down: StepDown(FIncrement); break;
    case Qt::Key_Up:
    case Qt::Key_Right: StepUp(FIncrement); break;
    case Qt::Key_Minus:
      // Only the keypad's minus and plus step; those of the main keyboard are left to the parent.
      if (!keypad) return;
      StepDown(FIncrement);
      break;
    case Qt::Key_Plus:
      if (!keypad) return;
      StepUp(FIncrement);
      break;
    default: return;
  }
  // A key that steps is the spinner's alone: the parent (the calendar under its year spinner) must not
  // act on it as well.
  event->accept();
}

void TRzSpinner::wheelEvent(QWheelEvent* event) {
  // One step per whole notch: a touchpad or a fine wheel reports a notch in many small parts.
  FWheelDelta += event->angleDelta().y();
  const int amount = event->modifiers() & Qt::ControlModifier ? FPageSize : FIncrement;
  // What is left below 120 waits for the next event: three parts of 50 make one step and leave 30.
  // Turning the wheel back first uses up that rest.
  for (; FWheelDelta >= 120; FWheelDelta -= 120) StepUp(amount);
  for (; FWheelDelta <= -120; FWheelDelta += 120) StepDown(amount);
  event->accept();
}

void TRzSpinner::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void TRzSpinner::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

void TRzSpinner::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::EnabledChange) return;
  if (!isEnabled()) ReleaseButtons();
  update();
}

// A disabled or hidden spinner gets no release of the button held on it, so the hold ends here: the
// repeat would otherwise go on stepping the value (the calendar's year) with nothing to stop it.
void TRzSpinner::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  ReleaseButtons();
}

void TRzSpinner::ReleaseButtons() {
  // The timer does not exist until the first press on a button. No repaint is asked for here; that
  // is left to the callers.
  if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
  FMinusBtnDown = FPlusBtnDown = false;
}

}  // namespace tavrino::rz
