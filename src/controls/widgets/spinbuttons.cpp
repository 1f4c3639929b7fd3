/*
 * Turns presses, clicks and keys on two child arrow buttons into two notifications. Each button
 * reports through handlers installed when it is created: a press first settles the focus and may
 * be aborted, and a click is routed by sender to the up-right or down-left notification. Up and
 * Down keys click the same buttons, so both ways end in the same handlers. Glyph changes come back
 * the same way and decide between a custom picture and an arrow that suits the direction. Colour,
 * flatness and delays are passed on to both buttons to keep them alike.
 */
#include "controls/widgets/spinbuttons.h"

#include <QKeyEvent>

#include "controls/widgets/controlbutton.h"

namespace tavrino::rz {

TRzSpinButtons::TRzSpinButtons(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  // The arrow, not the cursor of the control the pair sits in (a spin edit's I-beam).
  setCursor(Qt::ArrowCursor);
  // Both buttons must exist before the glyphs are set: ArrowGlyphChanged tells them apart by
  // comparing the sender with FUpRightButton.
  FUpRightButton = CreateArrowButton();
  FDownLeftButton = CreateArrowButton();
  SetGlyphUpRight({});
  SetGlyphDownLeft({});
  resize(16, 25);
  // Qt holds back the resize event of a widget not yet shown, so the buttons are placed here
  // directly.
  ArrangeButtons(width(), height());
}

TRzControlButton* TRzSpinButtons::CreateArrowButton() {
  auto* button = new TRzControlButton(this);
  button->SetRepeatClicks(true);
  button->SetNumGlyphs(2);
  button->OnClick = [this](QObject* sender) { ArrowButtonClicked(sender); };
  button->OnMouseDown = [this](QObject* sender, Qt::MouseButton b, Qt::KeyboardModifiers, int, int, bool& abort) {
    ArrowButtonPressed(sender, b, abort);
  };
  // Captures the button because this callback passes no sender. It is installed after
  // SetNumGlyphs, so that call cannot reach it.
  button->OnGlyphChanged = [this, button] { ArrowGlyphChanged(button); };
  button->show();
  return button;
}

void TRzSpinButtons::SetAlign(TAlign value) {
  if (FAlign == value) return;
  FAlign = value;
  RequestParentRealign(this);
}

// The second button takes the odd pixel, so the two fill the area without a gap: at 16 by 25 the
// upper one is 12 high and the lower one 13.
void TRzSpinButtons::ArrangeButtons(int w, int h) {
  if (!FUpRightButton || !FDownLeftButton) return;
  if (FOrientation == orVertical) {
    FUpRightButton->setGeometry(0, 0, w, h / 2);
    FDownLeftButton->setGeometry(0, h / 2, w, h - h / 2);
  } else {
    FDownLeftButton->setGeometry(0, 0, w / 2, h);
    FUpRightButton->setGeometry(w / 2, 0, w - w / 2, h);
  }
}

void TRzSpinButtons::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ArrangeButtons(width(), height());
}

void TRzSpinButtons::ArrowButtonClicked(QObject* sender) {
  if (sender == FUpRightButton)
    UpRightClick();
  else
    DownLeftClick();
}

void TRzSpinButtons::UpRightClick() {
  if (OnUpRightClick) OnUpRightClick(this);
}

void TRzSpinButtons::DownLeftClick() {
  if (OnDownLeftClick) OnDownLeftClick(this);
}

void TRzSpinButtons::ArrowButtonPressed(QObject*, Qt::MouseButton button, bool& abort) {
  if (button != Qt::LeftButton) return;
  auto canFocus = [](QWidget* w) { return w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus); };
  if (FFocusControl && canFocus(FFocusControl) && !FFocusControl->hasFocus()) {
    FFocusControl->setFocus(Qt::MouseFocusReason);
    // setFocus returns no result, so the focus is checked again to learn whether the control
    // really took it.
    if (!FFocusControl->hasFocus()) abort = true;
    return;
  }
  // canFocus asks for a focus policy with tab focus, which SetTabStop provides through
  // Qt::StrongFocus.
  if (FTabStop && !hasFocus() && canFocus(this)) {
    setFocus(Qt::MouseFocusReason);
    if (!hasFocus()) abort = true;
  }
}

void TRzSpinButtons::ArrowGlyphChanged(TRzControlButton* sender) {
  const bool custom = !sender->Glyph().isNull();
  if (sender == FUpRightButton) {
    FCustomUpRightGlyph = custom;
    sender->SetStyle(custom ? cbsNone : FDirection == sdLeftRight ? cbsRight : cbsUp);
  } else {
    FCustomDownLeftGlyph = custom;
    sender->SetStyle(custom ? cbsNone : FDirection == sdLeftRight ? cbsLeft : cbsDown);
  }
  sender->update();
}

QImage TRzSpinButtons::GetGlyphUpRight() const { return FUpRightButton->Glyph(); }
void TRzSpinButtons::SetGlyphUpRight(const QImage& value) { FUpRightButton->SetGlyph(value); }
QImage TRzSpinButtons::GetGlyphDownLeft() const { return FDownLeftButton->Glyph(); }
void TRzSpinButtons::SetGlyphDownLeft(const QImage& value) { FDownLeftButton->SetGlyph(value); }
int TRzSpinButtons::GetNumGlyphsUpRight() const { return FUpRightButton->NumGlyphs(); }
void TRzSpinButtons::SetNumGlyphsUpRight(int value) { FUpRightButton->SetNumGlyphs(value); }
int TRzSpinButtons::GetNumGlyphsDownLeft() const { return FDownLeftButton->NumGlyphs(); }
void TRzSpinButtons::SetNumGlyphsDownLeft(int value) { FDownLeftButton->SetNumGlyphs(value); }

void TRzSpinButtons::SetDirection(TSpinDirection value) {
  if (FDirection == value) return;
  // Stored before the glyphs are cleared, because ArrowGlyphChanged reads it to choose the arrow
  // style.
  FDirection = value;
  // Custom glyphs go: the arrows follow the new direction.
  SetGlyphUpRight({});
  SetGlyphDownLeft({});
  update();
}

void TRzSpinButtons::SetOrientation(TOrientation value) {
  if (FOrientation == value) return;
  FOrientation = value;
  // Keeps each button about as wide as before: 16 stacked becomes 32 side by side, and 32 goes
  // back to 16. FOrientation is already set, so a resize event arranges the buttons the new way.
  resize(value == orVertical ? width() / 2 : width() * 2, height());
  ArrangeButtons(width(), height());
  update();
}

void TRzSpinButtons::SetColor(TColor value) {
  FColor = value;
  FUpRightButton->SetColor(value);
  FDownLeftButton->SetColor(value);
}

void TRzSpinButtons::SetFlat(bool value) {
  if (FFlat == value) return;
  FFlat = value;
  FUpRightButton->SetFlat(value);
  FDownLeftButton->SetFlat(value);
}

// The up-right button answers for both, since SetDelay writes the same value to each.
int TRzSpinButtons::Delay() const { return FUpRightButton->Delay(); }
void TRzSpinButtons::SetDelay(int value) {
  FUpRightButton->SetDelay(value);
  FDownLeftButton->SetDelay(value);
}
int TRzSpinButtons::InitialDelay() const { return FUpRightButton->InitialDelay(); }
void TRzSpinButtons::SetInitialDelay(int value) {
  FUpRightButton->SetInitialDelay(value);
  FDownLeftButton->SetInitialDelay(value);
}

void TRzSpinButtons::SetTabStop(bool value) {
  FTabStop = value;
  setFocusPolicy(value ? Qt::StrongFocus : Qt::NoFocus);
}

void TRzSpinButtons::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // The buttons' clicks may free the pair.
  const QPointer<TRzSpinButtons> alive(this);
  if (key == Qt::Key_Up) FUpRightButton->Click();
  if (!alive) return;
  if (key == Qt::Key_Down) FDownLeftButton->Click();
  if (!alive) return;
  // QWidget's handler normally ignores the key so that it travels on to the parent, which is why
  // the accept for the arrows has to come after this call.
  QWidget::keyPressEvent(event);
  // The arrows are the pair's own keys: a parent that scrolls or turns pages on them must not see
  // them as well.
  if (key == Qt::Key_Up || key == Qt::Key_Down) event->accept();
}

}  // namespace tavrino::rz
