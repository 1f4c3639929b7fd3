/*
 * Draws a small button as an arrow, a drop-down arrow or a glyph, and turns mouse input into
 * clicks. A left press sets the down state and may start a repeat timer; timer ticks and a release
 * inside the button both end in Click, which runs the handler or the linked action. Painting reads
 * the same down, hover and enabled flags, so a change of state is followed by an update or a
 * repaint. Handlers may free the button, so code that goes on after calling one checks a QPointer
 * first.
 */
#include "controls/widgets/controlbutton.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

#include "controls/base/actions.h"
#include "controls/base/borders.h"
#include "controls/base/glyphs.h"
#include "controls/base/gradient.h"
#include "controls/base/mousepress.h"
#include "platform/graphics/canvas.h"
#include "platform/base/timer.h"

namespace tavrino::rz {

TRzControlButton::TRzControlButton(QWidget* parent)
    : QWidget(parent), FPressWatch(new TPressWatch(this, [this] { CancelPress(); })) {
  resize(17, 21);
}

// Defined here because the unique_ptr member needs the complete TTimer type to destroy it, and the
// header only declares that type.
TRzControlButton::~TRzControlButton() = default;

void TRzControlButton::SetFlat(bool value) {
  if (FFlat == value) return;
  FFlat = value;
  repaint();
}

void TRzControlButton::SetGlyph(const QImage& value) {
  FGlyph = value;
  // Marks the glyph as the button's own. ActionChange has to set the flag again after calling
  // this.
  FGlyphFromAction = false;
  if (OnGlyphChanged)
    OnGlyphChanged();
  else
    ControlGlyphChanged();
}

void TRzControlButton::ControlGlyphChanged() {
  // The images are taken as square: a 64x16 strip counts as 4, while 80x16 would be 5 and falls
  // back to 1. A width that is no multiple of the height leaves the count as it was, and the
  // height test keeps a null image from dividing by zero.
  if (FGlyph.height() != 0 && FGlyph.width() % FGlyph.height() == 0) {
    const int n = FGlyph.width() / FGlyph.height();
    SetNumGlyphs(n >= 1 && n <= 4 ? n : 1);
  }
  update();
}

void TRzControlButton::SetNumGlyphs(int value) {
  if (FNumGlyphs == value) return;
  FNumGlyphs = value;
  update();
}

void TRzControlButton::SetStyle(TRzControlButtonStyle value) {
  if (FStyle == value) return;
  FStyle = value;
  update();
}

void TRzControlButton::SetColor(TColor value) {
  if (FColor == value) return;
  FColor = value;
  update();
}

void TRzControlButton::SetAction(QAction* value) {
  LinkAction(this, FAction, value, [this](QAction* action, bool checkDefaults) { ActionChange(action, checkDefaults); });
}

void TRzControlButton::ActionChange(QAction* sender, bool checkDefaults) {
  ApplyActionToControl(this, sender, checkDefaults, FCaption, [this](const QString& text) { SetCaption(text); });
  // A glyph set directly wins over the action's image.
  if (!FGlyph.isNull() && !FGlyphFromAction) return;
  const QImage glyph = ActionImageGlyph(sender);
  if (glyph.isNull()) {
    if (FGlyphFromAction) SetGlyph({});
    return;
  }
  // OnGlyphChanged may free the button.
  const QPointer<TRzControlButton> alive(this);
  SetGlyph(glyph);
  if (!alive) return;
  // An action's image is one picture, yet a 32x16 one would have been counted as two by its shape,
  // so the count is put back to 1.
  SetNumGlyphs(1);
  FGlyphFromAction = true;
}

void TRzControlButton::Click() {
  if (OnClick)
    OnClick(this);
  else if (FAction)
    FAction->trigger();
}

bool TRzControlButton::Active() const { return FDown || (FMouseOverButton && isEnabled()); }

void TRzControlButton::mousePressEvent(QMouseEvent* event) {
  if (OnMouseDown) {
    bool abort = false;
    const QPoint p = event->position().toPoint();
    const QPointer<TRzControlButton> alive(this);
    OnMouseDown(this, event->button(), event->modifiers(), p.x(), p.y(), abort);
    if (abort || !alive) return;
  }
  // Set for whichever mouse button went down, whereas FDown and FDragging belong to the left one.
  FCaptured = true;
  if (event->button() == Qt::LeftButton && isEnabled() &&
      !PressHandedOver(this, event->button(), event->buttons(), event->position().toPoint())) {
    if (!FDown) {
      FDown = true;
      update();
    }
    FDragging = true;
    FPressWatch->Start();
  }
  // Nothing is clicked at the press itself. With the default delays, a press held for 650 ms
  // clicks at about 400, 500 and 600 ms, and its release inside the button adds one more.
  if (FRepeatClicks) {
    if (!FRepeatTimer) {
      FRepeatTimer = std::make_unique<TTimer>();
      FRepeatTimer->OnTimer = [this] { TimerExpired(); };
    }
    FRepeatTimer->SetInterval(FInitialDelay);
    FRepeatTimer->SetEnabled(true);
  }
}

void TRzControlButton::TimerExpired() {
  FRepeatTimer->SetInterval(FDelay);
  // A pop-up opened meanwhile holds the mouse now, not the button.
  if (FDown && FCaptured && !PopupHoldsTheMouse(this)) {
    const QPointer<TRzControlButton> alive(this);
    try {
      Click();
    } catch (...) {
      // A click that throws ends the repeating, so the same failure does not come back on each
      // tick.
      if (alive) FRepeatTimer->SetEnabled(false);
      throw;
    }
  }
}

void TRzControlButton::mouseReleaseEvent(QMouseEvent* event) {
  // On a release, buttons() holds those still pressed, so the flag drops only with the last one.
  if (event->buttons() == Qt::NoButton) FCaptured = false;
  if (FDragging && event->button() == Qt::LeftButton) {
    FPressWatch->Stop();
    FDragging = false;
    const QPoint p = event->position().toPoint();
    const bool inside = p.x() >= 0 && p.x() < width() && p.y() >= 0 && p.y() < height();
    FDown = false;
    // Hover is cleared and the raised face painted at once, before a click that may take long;
    // UpdateControlHover finds the real hover state afterwards.
    FMouseOverButton = false;
    repaint();
    // Stopped before Click, so that a handler running its own event loop gets no repeats.
    if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
    const QPointer<TRzControlButton> alive(this);
    if (inside) Click();
    if (!alive) return;  // freed by the click
    UpdateControlHover();
  }
  // Also reached by releases that end no drag, such as the right button's, whose press may have
  // started the timer too.
  if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
}

// A disabled or hidden button is given no release, so its press would stay down and repeat forever.
void TRzControlButton::CancelPress() {
  FPressWatch->Stop();
  if (FRepeatTimer) FRepeatTimer->SetEnabled(false);
  FCaptured = false;
  FDragging = false;
  if (!FDown) return;
  FDown = false;
  update();
}

void TRzControlButton::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange && !isEnabled()) CancelPress();
}

void TRzControlButton::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  CancelPress();
}

void TRzControlButton::UpdateControlHover() {
  if (!FFlat || !isEnabled()) return;
  // widgetAt gives the topmost widget, so a window of the application opened over the button by
  // the click counts as not hovering.
  const bool over = QApplication::widgetAt(QCursor::pos()) == this;
  if (FMouseOverButton != over) {
    FMouseOverButton = over;
    repaint();
  }
}

void TRzControlButton::enterEvent(QEnterEvent* event) {
  FMouseOverButton = true;
  QWidget::enterEvent(event);
  if (FFlat) repaint();
}

void TRzControlButton::leaveEvent(QEvent* event) {
  FMouseOverButton = false;
  QWidget::leaveEvent(event);
  if (FFlat) repaint();
}

void TRzControlButton::paintEvent(QPaintEvent*) {
  // Painted off-screen first, so that the glyph can be laid over a copy of the face.
  QImage buffer(size(), QImage::Format_RGB32);
  {
    // The inner scope ends the canvas before the buffer is drawn to the screen.
    TCanvas canvas(&buffer);
    Paint(canvas);
  }
  QPainter(this).drawImage(0, 0, buffer);
}

void TRzControlButton::Paint(TCanvas& canvas) {
  TRect r{0, 0, width(), height()};
  switch (FStyle) {
    case cbsLeft:
    case cbsUp:
    case cbsRight:
    case cbsDown: PaintArrowButton(canvas, r); break;
    case cbsDropDown: PaintDropDownButton(canvas, r); break;
    case cbsNone: {
      PaintGlyphFace(canvas, r);
      if (FGlyph.isNull()) break;
      r = r.Inflated(-1, -1);
      const QPoint extent = GetGlyphExtent();
      r = CenteredRect(r, extent.x(), extent.y());
      // The pressed glyph moves one pixel right and down.
      if (FDown) r = {r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};
      PaintGlyph(canvas, r);
      break;
    }
  }
}

// Returns the area left inside the border, where the caller puts its arrow. A flat button that is
// neither down nor hovered has no border and is filled whole.
TRect TRzControlButton::PaintClassicFace(TCanvas& canvas, const TRect& rect, bool spinEditFace) {
  TRect r = rect;
  if (FFlat) {
    if (Active()) r = DrawStyledBorder(canvas, r, FDown ? fsStatus : fsPopup);
    canvas.Brush.Color = FColor;
  } else {
    r = FDown ? DrawBox(canvas, r, clBtnShadow) : DrawStyledBorder(canvas, r, fsButtonUp);
    canvas.Brush.Color = spinEditFace ? clBtnFace : FColor;
  }
  canvas.FillRect(r.ToQRect());
  return r;
}

void TRzControlButton::PaintGlyphFace(TCanvas& canvas, TRect& rect) {
  if (FFlat) {
    if (Active()) rect = DrawStyledBorder(canvas, rect, FDown ? fsStatus : fsPopup);
    canvas.FillRect(rect.ToQRect(), FColor);
  } else {
    rect = FDown ? DrawBox(canvas, rect, clBtnShadow) : DrawStyledBorder(canvas, rect, fsRaised);
    canvas.FillRect(rect.ToQRect(), clBtnFace);
  }
}

void TRzControlButton::PaintArrowButton(TCanvas& canvas, TRect& rect) {
  // The buttons of a spin edit keep the button face whatever their colour.
  const QWidget* owner = parentWidget() ? parentWidget()->parentWidget() : nullptr;
  // The spin edit is looked for two levels up, as the parent of the button's parent, and matched
  // by class name, which needs no include of its header.
  const bool spinEditFace = owner && owner->inherits("tavrino::rz::TRzSpinEdit");
  rect = PaintClassicFace(canvas, rect, spinEditFace);
  const uint8_t direction = FStyle == cbsUp ? adUp : FStyle == cbsDown ? adDown : FStyle == cbsLeft ? adLeft : adRight;
  DrawArrowGlyph(canvas, rect, 0, direction, FDown, isEnabled());
}

void TRzControlButton::PaintDropDownButton(TCanvas& canvas, TRect& rect) {
  rect = PaintClassicFace(canvas, rect, !FFlat);
  DrawDropDownArrow(canvas, rect, 0, FDown, isEnabled());
}

QPoint TRzControlButton::GetGlyphExtent() const {
  return {FNumGlyphs > 0 ? FGlyph.width() / FNumGlyphs : 0, FGlyph.height()};
}

void TRzControlButton::PaintGlyph(TCanvas& canvas, const TRect& rect) {
  // The glyph must not be null here, since its corner pixel is read below; Paint checks that
  // first.
  const int w = rect.Width(), h = rect.Height();
  if (w <= 0 || h <= 0) return;
  int cell = 0;
  // Down goes before disabled. With two images a pressed, enabled button keeps the normal one.
  if (FNumGlyphs > 2 && FDown)
    cell = 2;
  else if (FNumGlyphs >= 2 && !isEnabled())
    cell = 1;
  // The glyph's transparent colour is its bottom-left pixel, as a bitmap's is by default.
  const TColor transparent = FromQRgb(FGlyph.pixel(0, FGlyph.height() - 1));
  QImage cellImage(w, h, QImage::Format_RGB32);
  if (const auto* face = dynamic_cast<const QImage*>(canvas.Device()))
    cellImage = face->copy(rect.ToQRect()).convertToFormat(QImage::Format_RGB32);
  else
    cellImage.fill(ToQRgb(FColor));
  {
    TCanvas offscreen(&cellImage);
    // The source offset uses the target width, so the rectangle must have the size GetGlyphExtent
    // gives. For a 48x16 strip of 3 images, the down image is cell 2, read from x 32 to 48.
    StretchTransparentBitmap(offscreen, FGlyph, {0, 0, w, h}, {cell * w, 0, cell * w + w, h}, transparent);
  }
  canvas.DrawImage(rect.ToQRect(), cellImage);
}

}  // namespace tavrino::rz
