/*
 * Runs the press, hover, focus and painting behaviour that concrete buttons build on. A left press
 * takes the focus and sets FDragging and FShowDownVersion; moves switch the pressed face on and
 * off, and a release inside ends in ClickCompleted. PressLost drops the same two flags when the
 * release will not come. The caption's "&" letter is grabbed as a shortcut, which returns through
 * event and DialogChar to Click. Painting fills or skips the background first, then calls Paint,
 * for which DrawStyledCaption places and draws the text.
 */
#include "controls/widgets/custombutton.h"

#include <QAction>
#include <QKeySequence>
#include <QMetaProperty>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>

#include "controls/base/actions.h"
#include "controls/base/colormath.h"
#include "controls/base/controlfont.h"
#include "controls/base/mousepress.h"
#include "platform/graphics/canvas.h"
#include "platform/system/sysinfo.h"

namespace tavrino::rz {

// Looks the colour up by property name in the parent's meta-object, so a parent needs no common
// base class, just a declared "Color" property. A null control, a missing parent or a parent
// without the property gives clBtnFace.
TColor ParentColorOf(const QWidget* control) {
  const QWidget* parent = control ? control->parentWidget() : nullptr;
  if (parent) {
    const int index = parent->metaObject()->indexOfProperty("Color");
    if (index >= 0) return parent->metaObject()->property(index).read(parent).toInt();
  }
  return clBtnFace;
}

TRzCustomButton::TRzCustomButton(QWidget* parent)
    : QWidget(parent), FPressWatch(new TPressWatch(this, [this] { PressLost(); })) {
  resize(115, 17);
  setFocusPolicy(Qt::StrongFocus);
}

TRzCustomButton::~TRzCustomButton() = default;

void TRzCustomButton::SetCaption(const QString& value) {
  if (FCaption == value) return;
  FCaption = value;
  UpdateAccelerator();
  CaptionChanged();
}

// Alt with the letter after "&" presses the control.
void TRzCustomButton::UpdateAccelerator() {
  // The old grab must go before its id is overwritten, or the former letter would stay bound to
  // this control.
  if (FShortcutId) releaseShortcut(FShortcutId);
  FShortcutId = 0;
  // "&Save" gives Alt+S; a caption without a mnemonic gives an empty sequence and leaves the id at
  // 0, meaning no grab.
  const QKeySequence mnemonic = QKeySequence::mnemonic(FCaption);
  if (!mnemonic.isEmpty()) FShortcutId = grabShortcut(mnemonic);
}

// Worked out at each call, so a parent's new colour is seen at once; FColor keeps the control's
// own colour meanwhile.
TColor TRzCustomButton::Color() const { return FParentColor ? ParentColorOf(this) : FColor; }

void TRzCustomButton::SetColor(TColor value) {
  // An equal value still goes through while ParentColor is on, because setting a colour must also
  // end ParentColor.
  if (FColor == value && !FParentColor) return;
  FColor = value;
  FParentColor = false;
  update();
}

void TRzCustomButton::SetParentColor(bool value) {
  if (FParentColor == value) return;
  FParentColor = value;
  update();
}

// Nothing is stored here: a repaint is enough, since Color reads the parent again.
void TRzCustomButton::ParentColorChanged() {
  if (FParentColor) update();
}

// Setters for fields that affect only the look: an unchanged value costs no repaint, a changed one
// schedules it.
#define RZ_SETTER(Type, Name, Field) \
  void TRzCustomButton::Set##Name(Type value) { \
    if (Field == value) return;                 \
    Field = value;                              \
    update();                                   \
  }
RZ_SETTER(TAlignmentVertical, AlignmentVertical, FAlignmentVertical)
RZ_SETTER(bool, HotTrack, FHotTrack)
RZ_SETTER(TColor, HotTrackColor, FHotTrackColor)
RZ_SETTER(TRzHotTrackColorType, HotTrackColorType, FHotTrackColorType)
RZ_SETTER(TColor, HighlightColor, FHighlightColor)
RZ_SETTER(bool, LightTextStyle, FLightTextStyle)
RZ_SETTER(TTextStyle, TextStyle, FTextStyle)
RZ_SETTER(TColor, TextHighlightColor, FTextHighlightColor)
RZ_SETTER(TColor, TextShadowColor, FTextShadowColor)
RZ_SETTER(int, TextShadowDepth, FTextShadowDepth)
RZ_SETTER(bool, ThemeAware, FThemeAware)
RZ_SETTER(bool, Transparent, FTransparent)
#undef RZ_SETTER

bool TRzCustomButton::UseThemes() const { return FThemeAware && ThemesEnabled(); }

void TRzCustomButton::Click() {
  // A handler replaces the action: with OnClick set, the action is not triggered from here.
  // FAction is a QPointer, so a deleted action reads as null.
  if (OnClick)
    OnClick(this);
  else if (FAction)
    FAction->trigger();
}

void TRzCustomButton::SetAction(QAction* action) {
  LinkAction(this, FAction, action, [this](QAction* a, bool checkDefaults) { ActionChange(a, checkDefaults); });
}

void TRzCustomButton::ActionChange(QAction* action, bool checkDefaults) {
  // The text goes through SetCaption, not into FCaption directly, so that the accelerator follows
  // the action's caption.
  ApplyActionToControl(this, action, checkDefaults, FCaption, [this](const QString& text) { SetCaption(text); });
}

void TRzCustomButton::DialogChar() {
  // The accelerator goes straight to Click, without the pressed face or ClickCompleted.
  if (isVisible() && isEnabled()) Click();
}

// Measures the wrapped caption, moves rect to its vertical place, draws the offset copies for the
// text style and then the caption itself on top of them.
void TRzCustomButton::DrawStyledCaption(TCanvas& canvas, TRect& rect, uint32_t flags) {
  canvas.Brush.Style = bsClear;
  canvas.Font = ControlCanvasFont(this);
  const TColor fontColor = canvas.Font.Color;
  QRect measured = rect.ToQRect();
  // DT_CALCRECT only measures: it draws nothing and changes the copy, so rect keeps its width for
  // the real drawing.
  canvas.DrawText(FCaption, measured, DT_CALCRECT | DT_EXPANDTABS | DT_WORDBREAK | DT_VCENTER | DT_CENTER);
  const int h = measured.height();
  switch (FAlignmentVertical) {
    case avTop: rect.Bottom = rect.Top + h; break;
    case avCenter:
      // With Top 0, Bottom 17 and a text height of 13, Top becomes 2 and Bottom 15.
      rect.Top = (rect.Top + rect.Bottom - h) / 2;
      rect.Bottom = rect.Top + h;
      break;
    case avBottom: rect.Top = rect.Bottom - h - 1; break;
  }
  if (layoutDirection() == Qt::RightToLeft) flags |= DT_RTLREADING;
  // Draws a shifted copy in another colour; rect itself stays where it is. The font colour is left
  // changed, so it is set again before the caption.
  auto draw = [&](int dx, int dy, TColor color) {
    canvas.Font.Color = color;
    QRect r = rect.ToQRect().translated(dx, dy);
    canvas.DrawText(FCaption, r, flags);
  };
  if (isEnabled()) {
    switch (FTextStyle) {
      case tsRaised:
        if (!FLightTextStyle) draw(1, 1, FTextShadowColor);
        draw(-1, -1, FTextHighlightColor);
        break;
      case tsRecessed:
        draw(1, 1, FTextHighlightColor);
        if (!FLightTextStyle) draw(-1, -1, FTextShadowColor);
        break;
      case tsShadow:
        // A right-aligned shadow is not shifted sideways, because the caption moves left below
        // instead. With depth 2 and a right edge at 100, the shadow ends at 100 and the caption at
        // 98.
        draw(flags & DT_RIGHT ? 0 : FTextShadowDepth, FTextShadowDepth, FTextShadowColor);
        break;
      case tsNormal: break;
    }
    canvas.Font.Color = fontColor;
    // The right-aligned caption keeps room for a shadow in every style.
    if (flags & DT_RIGHT) {
      rect.Left -= FTextShadowDepth;
      rect.Right -= FTextShadowDepth;
    }
  } else {
    // Grey text would vanish on a face of nearly the same grey, so the darker colour takes over
    // there.
    canvas.Font.Color = ColorsAreSimilar(Color(), clGrayText) ? cl3DDkShadow : clGrayText;
  }
  QRect r = rect.ToQRect();
  canvas.DrawText(FCaption, r, flags);
  canvas.Brush.Style = bsSolid;
}

void TRzCustomButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  TCanvas canvas(&painter);
  // A transparent control leaves what it does not paint to its parent, which Qt draws beneath it.
  if (FTransparent)
    DrawTransparentBackground(canvas);
  else
    canvas.FillRect(rect(), Color());
  Paint(canvas);
}

// The mouse over the control is its own, as over a window of its own: nothing goes on to the parent.
void TRzCustomButton::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  // The base handler ignores the event, so accepting has to come after it; the move and release
  // handlers keep the same order.
  event->accept();
  if (event->button() != Qt::LeftButton || !isEnabled()) return;
  if (PressHandedOver(this, event->button(), event->buttons(), event->position().toPoint())) return;
  setFocus(Qt::MouseFocusReason);
  // Focus handlers of other controls run inside setFocus and may keep or take back the focus; then
  // no press begins.
  if (!hasFocus()) return;
  FShowDownVersion = true;
  RefreshFace();
  FDragging = true;
  FPressWatch->Start();
}

// A double click is two presses, as for the system's buttons.
void TRzCustomButton::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void TRzCustomButton::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  event->accept();
  if (!FDragging) return;
  const QPoint p = event->position().toPoint();
  // The row just below the control still counts as inside.
  const bool inside = p.x() >= 0 && p.x() < width() && p.y() >= 0 && p.y() <= height();
  // Only crossing the edge changes the face, so moves within one side cause no refresh.
  if (inside == FShowDownVersion) return;
  FShowDownVersion = inside;
  RefreshFace();
}

void TRzCustomButton::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  event->accept();
  // Only the left button's release ends its press; another button's comes to the control too while held.
  if (!FDragging || event->button() != Qt::LeftButton) return;
  FPressWatch->Stop();
  // The press is over before ClickCompleted runs, so a handler that hides or disables the button
  // finds no press left to lose.
  FDragging = false;
  FShowDownVersion = false;
  const QPointer<TRzCustomButton> alive(this);
  if (rect().contains(event->position().toPoint())) ClickCompleted();
  if (alive) RefreshFace();  // the click may have freed the button
}

void TRzCustomButton::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  RefreshFocus();
}

void TRzCustomButton::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  RefreshFocus();
}

void TRzCustomButton::enterEvent(QEnterEvent* event) {
  FMouseOverButton = true;
  QWidget::enterEvent(event);
  // The flag is kept up to date in any case, but a repaint is needed only where hovering changes
  // the look.
  if (FHotTrack || UseThemes()) update(GetHoverRect());
}

void TRzCustomButton::leaveEvent(QEvent* event) {
  FMouseOverButton = false;
  QWidget::leaveEvent(event);
  if (FHotTrack || UseThemes()) update(GetHoverRect());
}

void TRzCustomButton::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) update();
}

// Reached from the press watch and from event. Without a press in progress it only stops the
// watch, so a repeated call does no harm to the face.
void TRzCustomButton::PressLost() {
  FPressWatch->Stop();
  if (!FDragging) return;
  FDragging = false;
  FShowDownVersion = false;
  RefreshFace();
}

bool TRzCustomButton::event(QEvent* event) {
  // A disabled or hidden control is given no release, so a press it holds would come back pressed.
  const bool lost = event->type() == QEvent::Hide || (event->type() == QEvent::EnabledChange && !isEnabled());
  // Done before the base class handles the event, so handlers called from there already see the
  // press gone.
  if (lost) PressLost();
  if (event->type() == QEvent::Shortcut && static_cast<QShortcutEvent*>(event)->shortcutId() == FShortcutId) {
    DialogChar();
    return true;
  }
  return QWidget::event(event);
}

}  // namespace tavrino::rz
