/*
 * Implements a cell that paints a frame and one line of text, usually as a child of a status bar.
 * Setters store a value and schedule a repaint, and those that affect the text's width also go
 * through UpdateAutoWidth, which resizes only with AutoSize on. Painting runs from paintEvent
 * through Paint to DrawFrame and DrawCaption, after which the parent bar draws its grip on top.
 * Look and text can also come from outside: a frame controller pushes its properties in, and an
 * application-wide event filter turns status tips into captions. Loaded brings colours and width
 * in line with the properties set before it.
 */
#include "controls/composite/statuspane.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStatusTipEvent>

#include "controls/base/borders.h"
#include "controls/base/colormath.h"
#include "controls/base/controlfont.h"
#include "controls/base/texthelpers.h"
#include "controls/composite/statusbar.h"
#include "controls/widgets/custombutton.h"
#include "platform/graphics/canvas.h"

namespace tavrino::rz {

TRzCustomStatusPane::TRzCustomStatusPane(QWidget* parent) : QWidget(parent), TRzBlinkingClient(bsOff) {
  resize(100, 20);
  FFontColor = FCurrentColor = FontColor();
  // Moves pass on to the status bar, which shows the sizing cursor over its grip also under a pane.
  setMouseTracking(true);
}

// The controller must drop the pane before it is gone, or it would keep a pointer to a destroyed
// client. Qt removes the event filter by itself.
TRzCustomStatusPane::~TRzCustomStatusPane() {
  if (FFrameController) FFrameController->RemoveControl(this);
}

void TRzCustomStatusPane::SetCaption(const QString& value) {
  if (FCaption == value) return;
  FCaption = value;
  update();
  UpdateAutoWidth();
}

// Switching it off leaves the pane at the width it has at that moment.
void TRzCustomStatusPane::SetAutoSize(bool value) {
  if (FAutoSize == value) return;
  FAutoSize = value;
  UpdateAutoWidth();
}

// The status tips of the whole application come to the pane.
void TRzCustomStatusPane::SetAutoHint(bool value) {
  if (FAutoHint == value) return;
  FAutoHint = value;
  if (value)
    qApp->installEventFilter(this);
  else
    qApp->removeEventFilter(this);
}

bool TRzCustomStatusPane::eventFilter(QObject* watched, QEvent* event) {
  // The filter sees the events of all objects in the application, so only tips sent to widgets
  // other than the pane itself count. An empty tip empties the caption. The event is not consumed
  // and still reaches its receiver.
  if (FAutoHint && event->type() == QEvent::StatusTip && watched->isWidgetType() && watched != this)
    SetCaption(static_cast<QStatusTipEvent*>(event)->tip());
  return QWidget::eventFilter(watched, event);
}

void TRzCustomStatusPane::SetDefaultWidth(int value) {
  if (FDefaultWidth == value) return;
  FDefaultWidth = value;
  UpdateAutoWidth();
}

void TRzCustomStatusPane::SetCaptionOffset(int value) {
  if (FCaptionOffset == value) return;
  FCaptionOffset = value;
  update();
  UpdateAutoWidth();
}

// Generates setters that return early on an equal value and otherwise store it and schedule a
// repaint.
#define RZ_SETTER(Type, Name, Field)                \
  void TRzCustomStatusPane::Set##Name(Type value) { \
    if (Field == value) return;                     \
    Field = value;                                  \
    update();                                       \
  }
RZ_SETTER(TAlignment, Alignment, FAlignment)
RZ_SETTER(TColor, BlinkColor, FBlinkColor)
RZ_SETTER(int, BorderWidth, FBorderWidth)
RZ_SETTER(TColor, FlatColor, FFlatColor)
RZ_SETTER(int, FlatColorAdjustment, FFlatColorAdjustment)
RZ_SETTER(TFrameStyle, FrameStyle, FFrameStyle)
RZ_SETTER(bool, Transparent, FTransparent)
#undef RZ_SETTER

void TRzCustomStatusPane::SetFillColor(TColor value) {
  // A fill set explicitly cuts the link to Color; otherwise FillColor would go on returning Color
  // and the new value would not show.
  FFillColor = value;
  FParentFillColor = false;
  update();
}

// A fill that stops following Color keeps the colour it showed.
void TRzCustomStatusPane::SetParentFillColor(bool value) {
  if (FParentFillColor && !value) FFillColor = Color();
  FParentFillColor = value;
  update();
}

// While the pane follows its parent, the colour is looked up on each call and never stored, so
// FColor keeps the pane's own colour for when ParentColor is switched off.
TColor TRzCustomStatusPane::Color() const { return FParentColor ? ParentColorOf(this) : FColor; }

void TRzCustomStatusPane::SetColor(TColor value) {
  FColor = value;
  FParentColor = false;
  update();
}

void TRzCustomStatusPane::SetParentColor(bool value) {
  if (FParentColor == value) return;
  FParentColor = value;
  update();
}

void TRzCustomStatusPane::ParentColorChanged() {
  // A pane with a colour of its own looks the same after the parent changes, so it saves the
  // repaint.
  if (FParentColor) update();
}

TColor TRzCustomStatusPane::FontColor() const { return ControlFontColor(this); }

void TRzCustomStatusPane::SetFontColor(TColor value) { SetControlFontColor(this, value); }

void TRzCustomStatusPane::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange: FontChanged(); break;
    case QEvent::EnabledChange: update(); break;
    default: break;
  }
}

void TRzCustomStatusPane::FontChanged() {
  FFontColor = FontColor();
  // During blinking the current colour is left alone; only the stored font colour is refreshed.
  if (!FBlinking) FCurrentColor = FFontColor;
  UpdateAutoWidth();
  update();
}

void TRzCustomStatusPane::Loaded() {
  // A pane with its own colour must be opaque, since DrawFrame fills the background with Color
  // only when Transparent is off.
  if (!FParentColor) FTransparent = false;
  FFontColor = FCurrentColor = FontColor();
  UpdateAutoWidth();
}

// Adds up the border on both sides, the measured text, the caption offset and 6 spare pixels. A
// text 50 wide with border 1 and offset 2 gives 2 + 50 + 2 + 6 = 60. With a flat frame the text
// then runs from 5 to 55 inside a text area that ends at 58.
int TRzCustomStatusPane::CalcAutoWidth() const {
  if (FCaption.isEmpty()) return FDefaultWidth;
  auto canvas = TCanvas::CreateMeasuringCanvas();
  canvas->Font = ControlCanvasFont(this);
  QRect r(0, 0, width(), height());
  // DT_CALCRECT only measures and writes the size into r; nothing is drawn.
  canvas->DrawText(FCaption, r, DT_CALCRECT | DT_EXPANDTABS | DT_NOPREFIX);
  return 2 * FBorderWidth + r.x() + r.width() + FCaptionOffset + 6;
}

void TRzCustomStatusPane::UpdateAutoWidth() {
  if (FAutoSize) resize(CalcAutoWidth(), height());
}

// The pane leaves the old controller before it joins the new one, so it is registered with one at
// a time. The field is set before AddControl, and null merely detaches the pane.
void TRzCustomStatusPane::SetFrameController(TRzFrameController* value) {
  if (FFrameController == value) return;
  if (FFrameController) FFrameController->RemoveControl(this);
  FFrameController = value;
  if (value) value->AddControl(this);
}

void TRzCustomStatusPane::UpdateFromFrameController() {
  TRzFrameController* c = FFrameController;
  if (!c || !c->FrameVisible()) return;
  // Each property has its own bit in the mask, and a property whose bit is clear keeps the pane's
  // value.
  auto takes = [this](TRzFrameControllerProperty p) { return (FFrameControllerNotifications & (1u << p)) != 0; };
  if (takes(fcpFrameStyle)) SetFrameStyle(c->FrameStyle());
  if (takes(fcpFrameColor)) {
    FFlatColor = c->FrameColor();
    // The controller's frame colour is meant to be used as given, so the pane's own lightness
    // adjustment is set to zero.
    FFlatColorAdjustment = 0;
  }
  if (takes(fcpColor)) SetFillColor(c->Color());
  if (takes(fcpParentColor)) SetParentColor(c->ParentColor());
  update();
}

bool TRzCustomStatusPane::IsUnderSizeGrip(const QRect& rect) const {
  const auto* bar = qobject_cast<const TRzStatusBar*>(parentWidget());
  if (!bar || !bar->ShowSizeGrip()) return false;
  // Both right edges are compared in global coordinates because the pane and the bar each count
  // from their own corner. Only the horizontal position matters here.
  const int right = mapToGlobal(QPoint(rect.x() + rect.width(), 0)).x();
  return right >= bar->mapToGlobal(QPoint(bar->GetClientRect().Right, 0)).x();
}

// A press on the part of the pane that covers the grip sizes the window as the grip would.
void TRzCustomStatusPane::mousePressEvent(QMouseEvent* event) {
  auto* bar = qobject_cast<TRzStatusBar*>(parentWidget());
  const QPoint p = event->position().toPoint();
  if (bar && event->button() == Qt::LeftButton && IsUnderSizeGrip(rect())) {
    // The bar's right edge in pane coordinates. With barRight at 80, presses from x 68 to 79
    // qualify; GripPressed then checks the point again in bar coordinates and whether the window
    // can be sized at all.
    const int barRight = mapFrom(bar, QPoint(bar->GetClientRect().Right, 0)).x();
    if (p.x() >= barRight - 12 && p.x() < barRight && bar->GripPressed(mapTo(bar, p))) return;
  }
  QWidget::mousePressEvent(event);
}

TRect TRzCustomStatusPane::GetTextRect() const {
  // The text keeps clear of the border width plus the frame's thickness: none, one pixel, or two
  // for the remaining styles. A flat pane of 100 by 20 with border 1 has inset 2 and a text area
  // from 2, 2 to 98, 18.
  int inset = FBorderWidth;
  switch (FFrameStyle) {
    case fsNone: break;
    case fsFlat:
    case fsStatus:
    case fsPopup: inset += 1; break;
    default: inset += 2; break;
  }
  return TRect{0, 0, width(), height()}.Inflated(-inset, -inset);
}

void TRzCustomStatusPane::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  TCanvas canvas(&painter);
  Paint(canvas);
  // The grip comes last because the pane covers the bar's own drawing; painted earlier, it would
  // vanish under the pane's background and text.
  if (auto* bar = qobject_cast<TRzStatusBar*>(parentWidget())) bar->DrawSizeGripOver(canvas, this);
}

void TRzCustomStatusPane::Paint(TCanvas& canvas) {
  DrawFrame(canvas);
  DrawCaption(canvas, FCaption);
}

void TRzCustomStatusPane::DrawFrame(TCanvas& canvas) {
  TRect r{0, 0, width(), height()};
  // The background covers the whole pane, including the margin of FBorderWidth outside the frame.
  if (!FTransparent) canvas.FillRect(r.ToQRect(), Color());
  canvas.Pen.Width = 1;
  r = r.Inflated(-FBorderWidth, -FBorderWidth);
  if (const auto* bar = qobject_cast<const TRzStatusBar*>(parentWidget()); bar && bar->VisualStyle() == vsGradient) {
    // Gradient panes are only separated, the first one from nothing.
    if (x() > bar->BorderWidth()) {
      TColor light, dark;
      bar->GetGripColors(light, dark);
      canvas.Pen.Color = dark;
      canvas.MoveTo(r.Left, r.Top + 1);
      canvas.LineTo(r.Left, r.Bottom - 1);
    }
    // FrameStyle plays no part on a gradient bar.
    return;
  }
  if (FFrameStyle == fsFlat)
    DrawCutCornerOutline(canvas, r, AdjustColorLightness(FFlatColor, FFlatColorAdjustment));
  else
    DrawStyledBorder(canvas, r, FFrameStyle);
}

void TRzCustomStatusPane::DrawCaption(TCanvas& canvas, const QString& text) {
  canvas.Font = ControlCanvasFont(this);
  // FCurrentColor rather than FFontColor is used, so that the text follows the blinking; a
  // disabled pane is grey in either phase.
  canvas.Font.Color = isEnabled() ? FCurrentColor : clGrayText;
  const TRect r = GetTextRect();
  TAlignment alignment = FAlignment;
  // In a right-to-left layout left and right change places, while centred text stays as it is.
  if (layoutDirection() == Qt::RightToLeft && alignment != taCenter)
    alignment = alignment == taLeftJustify ? taRightJustify : taLeftJustify;
  int x;
  switch (alignment) {
    case taLeftJustify:
      canvas.State.TextAlign = TA_LEFT;
      // The position depends on TextAlign: it is the left edge, right edge or middle of the text.
      // For a text area from 2 to 98 and offset 2, that is 5 on the left, 95 on the right and 50
      // in the centre.
      x = r.Left + FCaptionOffset + 1;
      break;
    case taRightJustify:
      canvas.State.TextAlign = TA_RIGHT;
      x = r.Right - FCaptionOffset - 1;
      break;
    default:
      canvas.State.TextAlign = TA_CENTER;
      x = r.Left + r.Width() / 2;
      break;
  }
  const int y = r.Top + (r.Height() - canvas.TextHeight(QStringLiteral("Pp"))) / 2;
  if (FTransparent) {
    canvas.Brush.Style = bsClear;
  } else {
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = FillColor();
  }
  const QRect clip = r.ToQRect();
  // ETO_OPAQUE fills the text area with FillColor, so an opaque pane can show one colour inside
  // its frame and Color around it. Text too long for the area is clipped at its edges.
  canvas.ExtTextOut(x, y, ETO_CLIPPED | (FTransparent ? 0 : ETO_OPAQUE), &clip, text, nullptr);
  // Brush and text alignment go back to their usual state, because the same canvas is used for
  // further drawing, such as the bar's grip.
  canvas.Brush.Style = bsSolid;
  canvas.State.TextAlign = TA_LEFT | TA_TOP;
}

}  // namespace tavrino::rz
