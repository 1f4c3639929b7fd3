/*
 * Shows a caption as straight, turned or curved text, with an optional frame, text effects and a
 * hover colour. Setters that change the room the text needs go through AdjustBounds, which
 * measures the caption and resizes an auto-sized label; setters that change only the look ask for
 * a repaint. Paint draws borders and background, then hands over to DrawStraightCaption or
 * DrawCurvedCaption. Measuring and straight drawing share FrameWidth, MirroredAlignment and
 * CondenseFlag, so a change to one of these affects both. An enabled caption is painted in
 * FCurrentColor, which follows the font's colour while the label is not blinking.
 */
#include "controls/widgets/label.h"

#include <QEvent>
#include <QPainter>
#include <cmath>
#include <numbers>

#include "controls/base/borders.h"
#include "controls/base/colormath.h"
#include "controls/base/controlfont.h"
#include "controls/base/texthelpers.h"
#include "controls/widgets/custombutton.h"
#include "platform/graphics/canvas.h"

namespace tavrino::rz {
namespace {

// Rounds to the nearest integer, halves to even.
int Round(double value) { return static_cast<int>(std::lrint(value)); }

}  // namespace

TRzLabel::TRzLabel(QWidget* parent) : QWidget(parent), TRzBlinkingClient(bsOn) {
  resize(65, 17);
  // All three start from the control's font: FCurrentColor is what gets painted, and FOrigColor is
  // what comes back when the pointer leaves.
  FFontColor = FCurrentColor = FOrigColor = FontColor();
}

TRzLabel::~TRzLabel() {
  if (FFrameController) FFrameController->RemoveControl(this);
}

void TRzLabel::SetCaption(const QString& value) {
  if (FCaption == value) return;
  FCaption = value;
  AdjustBounds();
  // repaint draws at once instead of queueing, so a new caption shows even if the caller keeps the
  // event loop busy afterwards.
  repaint();
}

// Switching it off keeps the present size, because AdjustBounds then returns without doing
// anything.
void TRzLabel::SetAutoSize(bool value) {
  if (FAutoSize == value) return;
  FAutoSize = value;
  AdjustBounds();
}

void TRzLabel::SetAlignment(TAlignment value) {
  if (FAlignment == value) return;
  FAlignment = value;
  update();
}

void TRzLabel::SetLayout(TTextLayout value) {
  if (FLayout == value) return;
  FLayout = value;
  update();
}

void TRzLabel::SetWordWrap(bool value) {
  if (FWordWrap == value) return;
  FWordWrap = value;
  AdjustBounds();
  update();
}

void TRzLabel::SetShowAccelChar(bool value) {
  if (FShowAccelChar == value) return;
  FShowAccelChar = value;
  AdjustBounds();
  update();
}

void TRzLabel::SetTransparent(bool value) {
  if (FTransparent == value) return;
  FTransparent = value;
  update();
}

// Looked up on each call while the parent's colour is followed, so no copy of it can go stale.
TColor TRzLabel::Color() const { return FParentColor ? ParentColorOf(this) : FColor; }

void TRzLabel::SetColor(TColor value) {
  // An equal value still counts as a change while the parent's colour is followed, because setting
  // a colour ends that.
  if (FColor == value && !FParentColor) return;
  FColor = value;
  FParentColor = false;
  update();
}

void TRzLabel::SetParentColor(bool value) {
  if (FParentColor == value) return;
  FParentColor = value;
  update();
}

void TRzLabel::ParentColorChanged() {
  if (FParentColor) update();
}

TColor TRzLabel::FontColor() const { return ControlFontColor(this); }

void TRzLabel::SetFontColor(TColor value) { SetControlFontColor(this, value); }

void TRzLabel::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  switch (event->type()) {
    case QEvent::FontChange:
    // Both events lead to FontChanged, which reads the text colour again as well as measuring the
    // font.
    case QEvent::PaletteChange: FontChanged(); break;
    case QEvent::EnabledChange: update(); break;
    default: break;
  }
}

void TRzLabel::FontChanged() {
  // While blinking the remembered font colour stays what it was.
  if (!FBlinking) FFontColor = FCurrentColor = FontColor();
  // A bitmap font set on a turned label costs it the angle; the font itself is kept.
  if (FAngle != 0 && !IsTrueTypeFont(ControlCanvasFont(this))) FAngle = 0;
  AdjustBounds();
  update();
}

// A bitmap font cannot be turned.
void TRzLabel::SwitchToOutlineFont() {
  if (IsTrueTypeFont(ControlCanvasFont(this))) return;
  QFont f = font();
  f.setFamily(QStringLiteral("Verdana"));
  // If the font really changes, Qt sends FontChange from inside setFont, so FontChanged has
  // already measured the label again when this returns.
  setFont(f);
}

void TRzLabel::SetAngle(int value) {
  // The raw value is compared with the normalised angle, so 360 on an unturned label runs through
  // and stores 0 again. As an example of the reduction below, -450 gives -90, then 270.
  if (value == FAngle) return;
  // Any angle, also below -360, is kept as 0..359.
  FAngle = (value % 360 + 360) % 360;
  if (FAngle != 0) SwitchToOutlineFont();
  // Straight drawing turns the text for roFlat alone, so an angle without a rotation mode would
  // have no effect.
  if (FAngle != 0 && FRotation == roNone) FRotation = roFlat;
  AdjustBounds();
  repaint();
}

void TRzLabel::SetRotation(TRotation value) {
  if (FRotation == value) return;
  if (value != roNone) SwitchToOutlineFont();
  FRotation = value;
  // Any mode but the curve resets the angle. To get a flat turn, call SetAngle after SetRotation,
  // or SetAngle alone.
  if (value != roCurve) FAngle = 0;
  if (value == roFlat) FCenterPoint = cpCenter;
  AdjustBounds();
  update();
}

void TRzLabel::Loaded() {
  if (FRotation == roNone && FAngle != 0) FRotation = roFlat;
  if (FRotation != roNone) SwitchToOutlineFont();
  FFontColor = FCurrentColor = FontColor();
  AdjustBounds();
}

// Generates a setter that ignores an equal value, stores a new one and then calls After.
#define RZ_SETTER(Type, Name, Field, After) \
  void TRzLabel::Set##Name(Type value) {    \
    if (Field == value) return;             \
    Field = value;                          \
    After();                                \
  }
RZ_SETTER(TColor, BlinkColor, FBlinkColor, update)
RZ_SETTER(int, BevelWidth, FBevelWidth, AdjustBounds)
RZ_SETTER(TFrameStyleEx, BorderInner, FBorderInner, AdjustBounds)
RZ_SETTER(TFrameStyleEx, BorderOuter, FBorderOuter, AdjustBounds)
RZ_SETTER(TSides, BorderSides, FBorderSides, AdjustBounds)
RZ_SETTER(int, BorderWidth, FBorderWidth, AdjustBounds)
RZ_SETTER(TColor, BorderColor, FBorderColor, update)
RZ_SETTER(TColor, BorderHighlight, FBorderHighlight, update)
RZ_SETTER(TColor, BorderShadow, FBorderShadow, update)
RZ_SETTER(TColor, FlatColor, FFlatColor, update)
RZ_SETTER(int, FlatColorAdjustment, FFlatColorAdjustment, update)
RZ_SETTER(TCenterPoint, CenterPoint, FCenterPoint, update)
RZ_SETTER(TColor, FlyByColor, FFlyByColor, update)
RZ_SETTER(bool, LightTextStyle, FLightTextStyle, update)
RZ_SETTER(TColor, HighlightColor, FHighlightColor, update)
RZ_SETTER(TColor, ShadowColor, FShadowColor, update)
#undef RZ_SETTER

// The margin, the drop shadow and the turn are part of an auto-sized label's size, so a label given
// them after its caption would otherwise cut its text.
#define RZ_SIZING_SETTER(Type, Name, Field) \
  void TRzLabel::Set##Name(Type value) {    \
    if (Field == value) return;             \
    Field = value;                          \
    AdjustBounds();                         \
    update();                               \
  }
RZ_SIZING_SETTER(TTextStyle, TextStyle, FTextStyle)
RZ_SIZING_SETTER(int, ShadowDepth, FShadowDepth)
RZ_SIZING_SETTER(int, TextMargin, FTextMargin)
#undef RZ_SIZING_SETTER

void TRzLabel::SetCondenseCaption(TRzCondenseCaption value) {
  if (FCondenseCaption == value) return;
  FCondenseCaption = value;
  // An ellipsis needs a width the text can exceed, so auto-sizing is switched off. Going back to
  // ccNone does not switch it on again.
  if (value != ccNone) SetAutoSize(false);
  update();
}

void TRzLabel::SetFlyByEnabled(bool value) {
  if (FFlyByEnabled == value) return;
  FFlyByEnabled = value;
  if (!value) SetFontColor(FOrigColor);
  update();
}

void TRzLabel::SetFrameController(TRzFrameController* value) {
  // Leaves the old controller before joining the new one, so the label is registered with one at a
  // time. Null just detaches it.
  if (FFrameController) FFrameController->RemoveControl(this);
  FFrameController = value;
  if (value) value->AddControl(this);
}

void TRzLabel::UpdateFromFrameController() {
  TRzFrameController* c = FFrameController;
  if (!c || !c->FrameVisible()) return;
  // Bit p of the mask tells whether the label follows the controller's property p; the others keep
  // their own values.
  auto takes = [this](TRzFrameControllerProperty p) { return (FFrameControllerNotifications & (1u << p)) != 0; };
  if (takes(fcpFrameStyle)) FBorderOuter = c->FrameStyle();
  if (takes(fcpFrameSides)) FBorderSides = c->FrameSides();
  if (takes(fcpFrameColor)) {
    FFlatColor = c->FrameColor();
    FFlatColorAdjustment = 0;
  }
  if (takes(fcpColor)) SetColor(c->Color());
  // Comes after SetColor, which ends following the parent and would undo this setting.
  if (takes(fcpParentColor)) SetParentColor(c->ParentColor());
  // Both shades are derived from Color(), so they wait until the colour and the parent setting
  // above are in place.
  if (takes(fcpColor)) {
    FBorderHighlight = LightenColor(Color(), 100);
    FBorderShadow = DarkenColor(Color(), 50);
  }
  // The controller's frame style and sides change the room the text has.
  AdjustBounds();
  update();
}

void TRzLabel::enterEvent(QEnterEvent* event) {
  if (FFlyByEnabled) {
    // Saved just before it is replaced, so a font colour set since the last visit is the one
    // leaveEvent puts back.
    FOrigColor = FontColor();
    SetFontColor(FFlyByColor);
  }
  QWidget::enterEvent(event);
}

void TRzLabel::leaveEvent(QEvent* event) {
  if (FFlyByEnabled) SetFontColor(FOrigColor);
  QWidget::leaveEvent(event);
}

uint32_t TRzLabel::CondenseFlag() const {
  switch (FCondenseCaption) {
    case ccAtEnd: return DT_END_ELLIPSIS;
    case ccWithinPath: return DT_PATH_ELLIPSIS;
    case ccNone: break;
  }
  return 0;
}

// Left and right swap in a right-to-left layout, and centre stays. AdjustBounds uses the result to
// choose the edge that stays put.
TAlignment TRzLabel::MirroredAlignment() const {
  if (layoutDirection() != Qt::RightToLeft || FAlignment == taCenter) return FAlignment;
  return FAlignment == taLeftJustify ? taRightJustify : taLeftJustify;
}

// Room one frame takes on each side it is drawn on. The status and popup styles follow the bevel
// width.
int TRzLabel::FrameWidth(TFrameStyleEx style) const {
  switch (style) {
    case fsNone: return 0;
    case fsFlat: return 1;
    case fsStatus:
    case fsPopup: return FBevelWidth;
    default: return 2;
  }
}

// The band comes off all four sides, the frames only off the sides in FBorderSides. With a band of
// 3, a flat outer frame on all sides and no inner one, 100 by 20 leaves 4 to 96 across and 4 to 16
// down.
void TRzLabel::RemoveFrameExtent(TRect& r, bool withBorderWidth) const {
  if (withBorderWidth) r = r.Inflated(-FBorderWidth, -FBorderWidth);
  for (int w : {FrameWidth(FBorderOuter), FrameWidth(FBorderInner)}) {
    if (HasSide(FBorderSides, sdLeft)) r.Left += w;
    if (HasSide(FBorderSides, sdTop)) r.Top += w;
    if (HasSide(FBorderSides, sdRight)) r.Right -= w;
    if (HasSide(FBorderSides, sdBottom)) r.Bottom -= w;
  }
}

// Expects a rectangle starting at 0,0, where Right and Bottom are the width and height, so all
// additions go to these two.
void TRzLabel::AddFrameExtent(TRect& r) const {
  auto addSides = [&](int w) {
    if (HasSide(FBorderSides, sdLeft)) r.Right += w;
    if (HasSide(FBorderSides, sdRight)) r.Right += w;
    if (HasSide(FBorderSides, sdTop)) r.Bottom += w;
    if (HasSide(FBorderSides, sdBottom)) r.Bottom += w;
  };
  addSides(FrameWidth(FBorderOuter));
  // The text keeps off the band's width on every side, also where no band is drawn (see
  // RemoveFrameExtent), so the size counts it on every side too.
  r.Right += 2 * FBorderWidth;
  r.Bottom += 2 * FBorderWidth;
  r.Right += 2 * FTextMargin;
  r.Bottom += 2 * FTextMargin;
  addSides(FrameWidth(FBorderInner));
  if (FRotation == roNone && FTextStyle == tsShadow) {
    r.Right += FShadowDepth;
    r.Bottom += FShadowDepth;
  } else if (FRotation == roFlat && FAngle != 0 && FAngle != 180) {
    if (FTextStyle == tsShadow) {
      r.Right += FShadowDepth / 2;
      r.Bottom += FShadowDepth / 2;
    }
    // Copies are needed because r.Right is overwritten before r.Bottom is worked out. At 30
    // degrees, 100 by 20 becomes 97 by 67.
    const double w0 = r.Right, h0 = r.Bottom;
    double phi = (FAngle % 90) * std::numbers::pi / 180;
    // 90 % 90 is 0, which would leave the size unturned. The added quarter turn swaps the sides:
    // 80 by 16 becomes 16 by 80.
    if (FAngle == 90 || FAngle == 270) phi += std::numbers::pi / 2;
    r.Right = Round(std::cos(phi) * w0 + std::sin(phi) * h0);
    r.Bottom = Round(std::sin(phi) * w0 + std::cos(phi) * h0);
  }
}

void TRzLabel::AdjustBounds() {
  if (!FAutoSize) return;
  TRect r{0, 0, width(), height()};
  RemoveFrameExtent(r, true);
  // The present inner width goes into the measurement, as that is where wrapped lines break.
  r = {0, 0, r.Width(), r.Height()};
  auto canvas = TCanvas::CreateMeasuringCanvas();
  canvas->Font = ControlCanvasFont(this);
  QString text = FCaption;
  // An empty caption still measures one line.
  if (text.isEmpty() || (FShowAccelChar && text == QStringLiteral("&"))) text += QLatin1Char(' ');
  const uint32_t flags = DT_CALCRECT | DT_EXPANDTABS | (FWordWrap ? DT_WORDBREAK : 0) |
                         (FShowAccelChar ? 0 : DT_NOPREFIX) | CondenseFlag();

  // With DT_CALCRECT nothing is drawn; the text's size comes back in r.
  DrawCanvasText(*canvas, text, r, flags);

  r = {0, 0, r.Width(), r.Height()};
  AddFrameExtent(r);
  int x = this->x();
  // Right-aligned text keeps its right edge: a label at x = 10 that shrinks from 100 to 80 wide
  // moves to x = 30.
  if (MirroredAlignment() == taRightJustify) x = this->x() + width() - r.Right;
  setGeometry(x, y(), r.Right, r.Bottom);
}

QPoint TRzLabel::GetRotationCenter() const {
  const int b = FBorderWidth, w = width(), h = height();
  // A flat turn goes round the middle whatever FCenterPoint says; the points below serve the
  // curve, with the edge ones moved in by the border width.
  if (FRotation == roFlat) return {w / 2, h / 2};
  switch (FCenterPoint) {
    case cpUpperLeft: return {b, b};
    case cpUpperCenter: return {w / 2, b};
    case cpUpperRight: return {w - b, b};
    case cpLeftCenter: return {b, h / 2};
    case cpCenter: return {w / 2, h / 2};
    case cpRightCenter: return {w - b, h / 2};
    case cpLowerLeft: return {b, h - b};
    case cpLowerCenter: return {w / 2, h - b};
    case cpLowerRight: return {w - b, h - b};
  }
  return {w / 2, h / 2};
}

// The curve may be an ellipse, sized by where its centre lies. Without a border, a 100 by 60 label
// gives radii 50 and 30 from the middle, but 50 and 60 from the upper centre. Small labels can
// give zero or negative values.
QPoint TRzLabel::GetCurveRadii() const {
  const int a = 2 * FBorderWidth, w = width(), h = height();
  switch (FCenterPoint) {
    case cpUpperCenter:
    case cpLowerCenter: return {w / 2 - a, h - a};
    case cpLeftCenter:
    case cpRightCenter: return {w - a, h / 2 - a};
    case cpCenter: return {w / 2 - a, h / 2 - a};
    default: return {w - a, h - a};
  }
}

void TRzLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  TCanvas canvas(&painter);
  Paint(canvas);
}

void TRzLabel::Paint(TCanvas& canvas) {
  TColor parentColor = clBtnFace;
  if (parentWidget()) parentColor = ParentColorOf(this);
  TRect r = DrawInnerOuterBorders(canvas, {0, 0, width(), height()}, FBorderOuter, FBorderInner, FBorderWidth,
                                  FBorderSides, FBevelWidth, FBorderColor, FBorderHighlight, FBorderShadow,
                                  FFlatColor, FFlatColorAdjustment, Color(), parentColor, FTransparent);
  // Fills just the rectangle left inside the borders, so they are not painted over.
  if (!FTransparent) canvas.FillRect(r.ToQRect(), Color());
  // Text effects draw the caption several times with small offsets; a solid brush would let one
  // copy's background wipe out another.
  canvas.Brush.Style = bsClear;
  if (FRotation == roCurve)
    DrawCurvedCaption(canvas);
  else
    DrawStraightCaption(canvas);
  canvas.Brush.Style = bsSolid;
}

void TRzLabel::PlaceTextVertically(TCanvas& canvas, uint32_t flags, TRect& r) const {
  if (FLayout != tlTop) {
    TRect m = r;
    DrawCanvasText(canvas, FCaption, m, flags | DT_CALCRECT | CondenseFlag());
    // With 40 pixels of room and 16 of text, d is 24: bottom placement moves the rectangle down by
    // 24, centred by 12. Text taller than the room makes d negative and moves it up.
    const int d = r.Height() - m.Height();
    const int dy = FLayout == tlBottom ? d : d / 2;
    r = {r.Left, r.Top + dy, r.Right, r.Bottom + dy};
  }
  // A drop shadow stays inside the text rectangle for right and bottom placement.
  if ((flags & DT_RIGHT) && FTextStyle == tsShadow) r = {r.Left - FShadowDepth, r.Top, r.Right - FShadowDepth, r.Bottom};
  if (FLayout == tlBottom && FTextStyle == tsShadow)
    r = {r.Left, r.Top - FShadowDepth, r.Right, r.Bottom - FShadowDepth};
}

// Flat text is placed by a computed point and a turned font, other text by a rectangle and
// DrawCanvasText flags. Word wrap and the ellipsis apply to the second way only.
void TRzLabel::DrawStraightCaption(TCanvas& canvas) {
  const int e0 = FShadowDepth / 2;
  TRect r{0, 0, width(), height()};
  RemoveFrameExtent(r, true);
  r = r.Inflated(-FTextMargin, -FTextMargin);
  const TAlignment alignment = MirroredAlignment();
  uint32_t flags = (alignment == taLeftJustify ? DT_LEFT : alignment == taRightJustify ? DT_RIGHT : DT_CENTER) |
                   DT_EXPANDTABS;
  if (layoutDirection() == Qt::RightToLeft) flags |= DT_RTLREADING;
  if (FWordWrap) flags |= DT_WORDBREAK;
  if (!FShowAccelChar) flags |= DT_NOPREFIX;
  const uint32_t condense = CondenseFlag();
  canvas.Font = ControlCanvasFont(this);
  const QPoint c = GetRotationCenter();
  const bool flat = FRotation == roFlat;

  int x = 0, y = 0;
  if (flat) {
    const double theta = FAngle * std::numbers::pi / 180 + std::numbers::pi / 2;
    const int hp = canvas.TextHeight(QStringLiteral("Pp"));
    const double d = hp / 4.0;
    const int w = canvas.TextWidth(FCaption);
    const int e = FTextStyle == tsShadow ? e0 : 0;
    const int hs = hp + e, ws = w + e;
    // DT_LEFT is zero and cannot be tested for, so left is what remains when neither flag is set.
    const bool centred = flags & DT_CENTER, right = flags & DT_RIGHT;
    uint32_t align = TA_BASELINE;
    // The four quarter turns respect the alignment; at other angles the text is centred on the
    // label's middle.
    switch (FAngle) {
      case 0:
        // This case places the text by its top, since TA_TOP is zero and so part of TA_CENTER too.
        // The other cases place it by the baseline.
        x = centred ? c.x() : right ? r.Right - ws - e : r.Left + e;
        y = c.y() - hs / 2;
        align = centred ? TA_CENTER : TA_LEFT | TA_TOP;
        break;
      case 90:
        // The text runs upwards, so left-aligned text starts at the bottom. Centred, with the
        // bottom at 100 and a length of 60, it starts at 80 and ends at 20.
        x = c.x() + Round(d);
        y = centred ? r.Bottom - (r.Bottom - ws) / 2 : right ? r.Top + ws + e : r.Bottom - e;
        break;
      case 180:
        x = centred ? r.Right - (r.Right - ws) / 2 : right ? r.Left + ws : r.Right - e;
        y = c.y() - hs / 4;
        break;
      case 270:
        x = c.x() - Round(d);
        y = centred ? (r.Bottom - ws) / 2 : right ? r.Bottom - ws - e : r.Top + e;
        break;
      default:
        // Moves the baseline a quarter of the line height off the centre, at right angles to the
        // text. At 45 degrees with a height of 16, that is 3 pixels right and 3 down.
        x = c.x() - Round(std::cos(theta) * d);
        y = c.y() + Round(std::sin(theta) * d);
        align = TA_BASELINE | TA_CENTER;
        break;
    }
    canvas.State.TextAlign = align;
    // Turned only now, because the height and width above are measured with the upright font.
    canvas.Font = CreateRotatedFont(canvas.Font, FAngle);
  }

  auto textRect = [&](const TRect& clip, int tx, int ty) {
    const QRect q = clip.ToQRect();
    canvas.ExtTextOut(tx, ty, ETO_CLIPPED, &q, FCaption, nullptr);
  };
  // Draws one displaced copy for an effect. The clip or text rectangle moves along, so the copy is
  // not cut at the edge it moves towards.
  auto copy = [&](int dx, int dy, TColor color) {
    canvas.Font.Color = color;
    if (flat) {
      textRect({r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy}, x + dx, y + dy);
    } else {
      // PlaceTextVertically shifts the rectangle it gets. Passing r itself would move the caption
      // further with every copy.
      TRect r2 = r;
      PlaceTextVertically(canvas, flags, r2);
      r2 = {r2.Left + dx, r2.Top + dy, r2.Right + dx, r2.Bottom + dy};
      DrawCanvasText(canvas, FCaption, r2, flags | condense);
    }
  };

  // Effect copies go first so that the caption lands on top. A disabled label gets plain grey text
  // without them.
  if (isEnabled()) {
    switch (FTextStyle) {
      case tsRaised:
        if (!FLightTextStyle) copy(1, 1, FShadowColor);
        copy(-1, -1, FHighlightColor);
        break;
      case tsRecessed:
        copy(1, 1, FHighlightColor);
        if (!FLightTextStyle) copy(-1, -1, FShadowColor);
        break;
      case tsShadow:
        if (flat) {
          canvas.Font.Color = FShadowColor;
          textRect(r, x + e0, y + e0);
        } else {
          copy(FShadowDepth, FShadowDepth, FShadowColor);
        }
        break;
      case tsNormal: break;
    }
    canvas.Font.Color = FCurrentColor;
  } else {
    canvas.Font.Color = clGrayText;
  }
  if (flat) {
    // Shadow and caption part evenly from the computed point: a depth of 4 moves them 2 pixels
    // each way. The condition matches the one for drawing the shadow, so a disabled caption is not
    // shifted.
    const int shift = isEnabled() && FTextStyle == tsShadow ? e0 : 0;
    textRect(r, x - shift, y - shift);
  } else {
    PlaceTextVertically(canvas, flags, r);
    DrawCanvasText(canvas, FCaption, r, flags | condense);
  }
  canvas.State.TextAlign = TA_LEFT | TA_TOP;
}

// Sets the characters one by one along the curve, clockwise. Theta counts anticlockwise from the
// top, so an angle of 0 starts above the centre and 90 to its left.
void TRzLabel::DrawCurvedCaption(TCanvas& canvas) {
  const QPoint c = GetRotationCenter();
  const QPoint radii = GetCurveRadii();
  // Too small a label leaves no arc to set the text on.
  if (radii.x() <= 0) return;
  canvas.Font = ControlCanvasFont(this);
  const TCanvasFont base = canvas.Font;
  double theta = FAngle * std::numbers::pi / 180;
  canvas.State.TextAlign = TA_BASELINE | TA_CENTER;
  for (const QChar ch : FCaption) {
    const QString s(ch);
    const int h = canvas.TextHeight(QStringLiteral("Yy"));
    // The text height is taken off the radius because the characters stand outwards from their
    // baseline.
    const int x = c.x() - Round(std::sin(theta) * (radii.x() - h));
    const int y = c.y() - Round(std::cos(theta) * (radii.y() - h));
    canvas.Font = base;
    // Escapement counts tenths of a degree, so a theta of pi / 2 becomes 900.
    canvas.Font.Escapement = Round(theta * 1800 / std::numbers::pi);
    auto out = [&](int dx, int dy, TColor color) {
      canvas.Font.Color = color;
      canvas.TextOut(x + dx, y + dy, s);
    };
    switch (FTextStyle) {
      case tsRaised:
        if (!FLightTextStyle) out(1, 1, FShadowColor);
        out(-1, -1, FHighlightColor);
        break;
      case tsRecessed:
        out(1, 1, FHighlightColor);
        if (!FLightTextStyle) out(-1, -1, FShadowColor);
        break;
      case tsShadow: out(FShadowDepth, FShadowDepth, FShadowColor); break;
      case tsNormal: break;
    }
    TColor color = FCurrentColor;
    // Unlike straight text, a disabled curve keeps its effects and adds a highlight copy under the
    // shadow-coloured text.
    if (!isEnabled()) {
      out(1, 1, clBtnHighlight);
      color = clBtnShadow;
    }
    out(0, 0, color);
    // The step is the same for narrow and wide characters: with a "w" of 10 pixels and a radius of
    // 60 it is 12 / 60 = 0.2 radians, about 11 degrees.
    theta -= (canvas.TextWidth(QStringLiteral("w")) + 2) / static_cast<double>(radii.x());
  }
  canvas.State.TextAlign = TA_LEFT | TA_TOP;
}

}  // namespace tavrino::rz
