/*
 * Lets the user pick a whole number between FMin and FMax by dragging a thumb, paging towards a
 * pressed point or using keys. These inputs end in SetPosition, which clamps, asks OnChanging,
 * moves the thumb and reports through OnChange. Painting has two layers: a cached picture of
 * background, track and ticks, rebuilt after Stale, and the thumb composed over a copy of it.
 * Thumb art must be loaded before the thumb rectangle is computed, since the art gives its size,
 * and FMax must stay above FMin because positions are scaled by their difference.
 */
#include "controls/composite/trackbar.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <array>
#include <cmath>

#include "controls/base/borders.h"
#include "controls/base/colormath.h"
#include "controls/base/gradient.h"
#include "controls/widgets/custombutton.h"
#include "platform/base/timer.h"
#include "platform/graphics/canvas.h"
#include "platform/system/sysinfo.h"

namespace tavrino::rz {
namespace {

QImage LoadArt(const QString& name) {
  QImage image(QStringLiteral(":/controls/%1.xpm").arg(name));
  // Direct RGB pixels are needed later: MapColors writes colours with setPixel, which in a palette
  // image would be taken as palette indexes. A picture that did not load is returned null.
  return image.isNull() ? image : image.convertToFormat(QImage::Format_RGB32);
}

// Replaces each key colour of a picture by its system or tint colour.
QImage MapColors(const QImage& source, const std::array<std::pair<TColor, TColor>, 14>& map) {
  QImage image = source;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      // The alpha byte is masked off on both sides so that only the colour decides a match.
      // Colours without an entry in the map stay as they are.
      const QRgb p = image.pixel(x, y) & 0xFFFFFF;
      for (const auto& [from, to] : map)
        if ((ToQRgb(from) & 0xFFFFFF) == p) {
          image.setPixel(x, y, ToQRgb(ColorToRGB(to)));
          break;
        }
    }
  return image;
}

// The thumb over the background: the mask keeps the background outside the thumb, the picture adds
// the thumb, as the AND and OR raster operations do.
QImage Compose(const QImage& background, const QImage& mask, const QImage& picture) {
  // Where the mask is FFFFFF and the picture 000000, a background of C0C0C0 stays C0C0C0; where
  // the mask is 000000, the picture's own colour results. The art must therefore be black outside
  // the thumb, or it would tint the background there.
  QImage result = background;
  for (int y = 0; y < result.height() && y < mask.height() && y < picture.height(); ++y)
    for (int x = 0; x < result.width() && x < mask.width() && x < picture.width(); ++x)
      result.setPixel(x, y, 0xFF000000 | (((background.pixel(x, y) & mask.pixel(x, y)) | picture.pixel(x, y)) & 0xFFFFFF));
  return result;
}

int RoundNearest(double value) { return static_cast<int>(std::lrint(value)); }

}  // namespace

TRzTrackBar::TRzTrackBar(QWidget* parent)
    : QWidget(parent),
      FRepeatTimer(std::make_unique<TTimer>()),
      FPressWatch(new TPressWatch(this, [this] {
        ReleaseHold();
        update();
      })) {
  FRepeatTimer->SetEnabled(false);
  // The first repeat comes after 200 ms; TimerExpired then shortens the interval to 100 and
  // EndPaging sets it back.
  FRepeatTimer->SetInterval(200);
  FRepeatTimer->OnTimer = [this] { TimerExpired(); };
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  resize(200, 35);
  LoadThumbBitmaps();
  ComputeThumbRect();
}

TRzTrackBar::~TRzTrackBar() = default;

// The parent's colour is followed until SetColor is called, which switches FParentColor off.
TColor TRzTrackBar::Color() const { return FParentColor ? ParentColorOf(this) : FColor; }

void TRzTrackBar::SetColor(TColor value) {
  FColor = value;
  FParentColor = false;
  Stale();
}

// The background is cached with the parent's colour in it.
void TRzTrackBar::ParentColorChanged() { Stale(); }

// Needed whenever something in the cached layer changes. Moving the thumb or changing the focus
// calls for a plain update, since neither is drawn into that layer.
void TRzTrackBar::Stale() {
  FUpdateBg = true;
  update();
}

void TRzTrackBar::LoadThumbBitmaps() {
  const bool vertical = FOrientation == orVertical;
  // Only this local copy is exchanged for the themed style; FThumbStyle keeps what was set, so
  // switching theme awareness off brings the chosen style back.
  TThumbStyle style = FThumbStyle;
  if (FThemeAware && ThemesEnabled()) {
    if (style == tsBox) style = tsXPBox;
    if (style == tsPointer) style = tsXPPointer;
  }
  if (style == tsCustom) {
    // A custom picture holds three equal parts side by side: thumb, mask and disabled thumb. One
    // 33 pixels wide gives parts of 11, and the normal part serves as the hot one too.
    const int w = FCustomThumb.width() / 3, h = FCustomThumb.height();
    const QImage custom = FCustomThumb.convertToFormat(QImage::Format_RGB32);
    FThumbBmp = FHotThumbBmp = custom.copy(0, 0, w, h);
    FMaskBmp = custom.copy(w, 0, w, h);
    FDisabledBmp = custom.copy(2 * w, 0, w, h);
  } else {
    QString base;
    switch (style) {
      case tsPointer:
        base = vertical ? QStringLiteral("RZTRKBAR_V_PTR")
                        : FPointerType == ptWin95 ? QStringLiteral("RZTRKBAR_WIN95") : QStringLiteral("RZTRKBAR_H_PTR");
        break;
      case tsMixer: base = vertical ? QStringLiteral("RZTRKBAR_V_MIXER") : QStringLiteral("RZTRKBAR_H_MIXER"); break;
      case tsBox: base = vertical ? QStringLiteral("RZTRKBAR_V_BOX") : QStringLiteral("RZTRKBAR_H_BOX"); break;
      case tsFlat: base = vertical ? QStringLiteral("RZTRKBAR_V_FLAT") : QStringLiteral("RZTRKBAR_H_FLAT"); break;
      case tsXPPointer: base = vertical ? QStringLiteral("RZTRKBAR_V_XPPTR") : QStringLiteral("RZTRKBAR_H_XPPTR"); break;
      default: base = vertical ? QStringLiteral("RZTRKBAR_V_XPBOX") : QStringLiteral("RZTRKBAR_H_XPBOX"); break;
    }
    FThumbBmp = LoadArt(base);
    FHotThumbBmp = LoadArt(base + QStringLiteral("_HOT"));
    FDisabledBmp = LoadArt(base + QStringLiteral("_DISABLED"));
    FMaskBmp = LoadArt(base + QStringLiteral("_MASK"));
    if (style != tsXPPointer && style != tsXPBox) {
      TColor a, b, c;
      // These three tints replace the red, maroon and fuchsia of the art. The actual type uses the
      // hot-track colour directly and blends it with white for the third; otherwise all three
      // derive from its complementary colour.
      if (FHotTrackColorType == htctActual) {
        a = b = FHotTrackColor;
        c = BlendColors(clWhite, FHotTrackColor, 190);
      } else {
        const TColor k = ComplementaryColor(FHotTrackColor, 140);
        a = DarkenColor(k, 15);
        b = DarkenColor(k, 30);
        c = k;
      }
      const std::array<std::pair<TColor, TColor>, 14> map{{
          {clSilver, clBtnFace},
          {clGray, clBtnShadow},
          {clOlive, cl3DDkShadow},
          {clYellow, cl3DLight},
          {clGreen, LightenColor(clBtnShadow, 30)},
          {clBlue, ColorToRGB(FHighlightColor) + 1},
          {clNavy, DarkenColor(FHighlightColor, 30)},
          {clAqua, LightenColor(FHighlightColor, 30)},
          {clRed, a},
          {clMaroon, b},
          {clFuchsia, c},
          {clTeal, clBtnShadow},
          {clPurple, DarkenColor(clBtnShadow, 30)},
          {clLime, LightenColor(clBtnShadow, 30)},
      }};
      // The mask is not recoloured, because Compose uses its values as AND operands. System
      // colours are fixed into the pictures here, so a changed tint shows only after the art is
      // loaded again.
      FThumbBmp = MapColors(FThumbBmp, map);
      FHotThumbBmp = MapColors(FHotThumbBmp, map);
      FDisabledBmp = MapColors(FDisabledBmp, map);
    }
  }
  // FThumbWidth is the thumb's size along the travel and FThumbHeight its size across it, whatever
  // the orientation. A vertical picture 20 wide and 11 high gives FThumbWidth 11 and FThumbHeight
  // 20.
  if (vertical) {
    FThumbHeight = FThumbBmp.width();
    FThumbWidth = FThumbBmp.height();
  } else {
    FThumbWidth = FThumbBmp.width();
    FThumbHeight = FThumbBmp.height();
  }
  FHalfWidth = FThumbWidth / 2;
}

// The pixels the thumb's leading edge can move: with a width of 200, a thumb of 11 and a border of
// 5 this is 200 - 11 - 10 = 179. It goes negative when the bar is shorter than its thumb and
// borders.
int TRzTrackBar::Travel() const {
  const int extent = FOrientation == orHorizontal ? width() : height();
  return extent - FThumbWidth - 2 * FBorderWidth;
}

// The track is inset by half a thumb at both ends, so at the lowest and highest positions the
// middle of the thumb lies about over the track's end.
TRect TRzTrackBar::TrackRect() const {
  if (FOrientation == orHorizontal)
    return {FHalfWidth + FBorderWidth, FTrackOffset, width() - FBorderWidth - FHalfWidth, FTrackOffset + FTrackWidth};
  return {FTrackOffset, FHalfWidth + FBorderWidth, FTrackOffset + FTrackWidth, height() - FBorderWidth - FHalfWidth};
}

void TRzTrackBar::ComputeThumbRect() {
  // The fraction is cut off: with a travel of 179 and a range of 0 to 10, position 5 gives 89.5
  // and so 89. The division relies on FMax being greater than FMin.
  const int t = static_cast<int>(static_cast<double>(Travel()) * (FPosition - FMin) / (FMax - FMin));
  const bool pointer = FThumbStyle == tsPointer || FThumbStyle == tsXPPointer;
  const bool win95 = FOrientation == orHorizontal && FThumbStyle == tsPointer && FPointerType == ptWin95;
  const int p = pointer && !win95 ? 2 : 0;
  // Centres the thumb across the track, then lifts pointer thumbs other than the horizontal Win95
  // one by 2 pixels. A track of 8 at offset 20 with a thumb height of 20 gives (8 - 20) / 2 + 20 =
  // 14, or 12 for a lifted pointer.
  const int c = (FTrackWidth - FThumbHeight) / 2 + FTrackOffset - p;
  if (FOrientation == orHorizontal) {
    FThumbRct = {FBorderWidth + t, c, FBorderWidth + t + FThumbWidth, c + FThumbHeight};
  } else {
    // Vertical bars count from the bottom, so the minimum is at the lower end.
    const int bottom = height() - t - FBorderWidth;
    FThumbRct = {c, bottom - FThumbWidth, c + FThumbHeight, bottom};
  }
}

void TRzTrackBar::SetPosition(int value) {
  if (value == FPosition) return;
  value = std::clamp(value, FMin, FMax);
  // The OnChanging handler may free the bar, so the guard is tested before a member is touched
  // again. Position and thumb rectangle are both updated before OnChange, whose handler thus sees
  // the finished move.
  const QPointer<TRzTrackBar> alive(this);
  const bool allowed = DoChanging(value);
  if (!alive || !allowed) return;
  FPosition = value;
  ComputeThumbRect();
  update();
  DoChange();
}

void TRzTrackBar::SetMax(int value) {
  FMax = value;
  // The range stays at least 1 wide by adjusting the limit being set, never the other one. Moving
  // from 0..10 to 20..30 therefore needs SetMax first: SetMin(20) against a maximum of 10 would
  // store 9.
  if (FMin >= FMax) FMax = FMin + 1;
  if (FMax < FPosition) FollowRange(FMax);
  ComputeThumbRect();
  Stale();
}

void TRzTrackBar::SetMin(int value) {
  FMin = value;
  if (FMin >= FMax) FMin = FMax - 1;
  if (FPosition < FMin) FollowRange(FMin);
  ComputeThumbRect();
  Stale();
}

// The position follows a new range to its edge. OnChanging is asked as for any move, but its refusal
// cannot keep a position the range no longer holds (the thumb would sit past the track).
void TRzTrackBar::FollowRange(int edge) {
  SetPosition(edge);
  // Still being outside means that OnChanging refused the move. The refused SetPosition did not
  // call OnChange, so it is reported below.
  if (FPosition >= FMin && FPosition <= FMax) return;
  FPosition = edge;
  ComputeThumbRect();
  update();
  DoChange();
}

void TRzTrackBar::SetThumbStyle(TThumbStyle value) {
  FThumbStyle = value;
  // Choosing a style resets the track width, so a width of the caller's own has to be set after
  // the style.
  FTrackWidth = value == tsMixer || value == tsFlat ? 6 : 8;
  LoadThumbBitmaps();
  ComputeThumbRect();
  Stale();
}

void TRzTrackBar::SetTrackWidth(int value) {
  FTrackWidth = static_cast<uint16_t>(std::max(value, 4));
  ComputeThumbRect();
  Stale();
}

void TRzTrackBar::SetCustomThumb(const QImage& value) {
  FCustomThumb = value;
  FThumbStyle = tsCustom;
  LoadThumbBitmaps();
  ComputeThumbRect();
  Stale();
}

// For properties that affect the thumb's art. The order is fixed: loading the art sets the thumb's
// size, from which the rectangle is computed, and only then is the cached layer marked for
// rebuilding.
#define RZ_THUMB_SETTER(Type, Name, Field) \
  void TRzTrackBar::Set##Name(Type value) { \
    Field = value;                          \
    LoadThumbBitmaps();                     \
    ComputeThumbRect();                     \
    Stale();                                \
  }
RZ_THUMB_SETTER(TColor, HighlightColor, FHighlightColor)
RZ_THUMB_SETTER(TColor, HotTrackColor, FHotTrackColor)
RZ_THUMB_SETTER(TRzHotTrackColorType, HotTrackColorType, FHotTrackColorType)
RZ_THUMB_SETTER(TOrientation, Orientation, FOrientation)
RZ_THUMB_SETTER(TPointerType, PointerType, FPointerType)
RZ_THUMB_SETTER(bool, ThemeAware, FThemeAware)
#undef RZ_THUMB_SETTER

#define RZ_SETTER(Type, Name, Field, Cast)  \
  void TRzTrackBar::Set##Name(Type value) { \
    Field = Cast(value);                    \
    ComputeThumbRect();                     \
    Stale();                                \
  }
RZ_SETTER(bool, ShowTicks, FShowTicks, )
RZ_SETTER(TColor, TickColor, FTickColor, )
RZ_SETTER(TTickStyle, TickStyle, FTickStyle, )
RZ_SETTER(TColor, TrackColor, FTrackColor, )
RZ_SETTER(int, TrackOffset, FTrackOffset, static_cast<uint16_t>)
RZ_SETTER(TFrameStyle, TrackFrame, FTrackFrame, )
RZ_SETTER(TColor, TrackFrameColor, FTrackFrameColor, )
RZ_SETTER(bool, Transparent, FTransparent, )
#undef RZ_SETTER

void TRzTrackBar::SetTickStep(int value) {
  // A step of at least 1 keeps the remainder in DrawTicks from dividing by zero.
  FTickStep = std::max(1, value);
  Stale();
}

void TRzTrackBar::SetShowFocusRect(bool value) {
  FShowFocusRect = value;
  update();
}

void TRzTrackBar::DoChange() {
  if (OnChange) OnChange(this);
}

bool TRzTrackBar::DoChanging(int newPos) {
  // With no handler, or one that leaves the flag alone, the move is allowed.
  bool allow = true;
  if (OnChanging) OnChanging(this, newPos, allow);
  return allow;
}

void TRzTrackBar::DrawTrack(TCanvas& canvas) {
  const TRect r = TrackRect();
  // A handler replaces both the fill and the frame. What it draws lands in the cached layer, so it
  // is called when that layer is rebuilt and not on each paint.
  if (OnDrawTrack) {
    OnDrawTrack(this, canvas, r);
    return;
  }
  canvas.FillRect(r.ToQRect(), isEnabled() ? FTrackColor : clBtnFace);
  if (FTrackFrame == fsFlat)
    DrawSideLines(canvas, r, FTrackFrameColor, FTrackFrameColor, sdAllSides);
  else
    DrawStyledBorder(canvas, r, FTrackFrame);
}

void TRzTrackBar::DrawTicks(TCanvas& canvas) {
  canvas.Pen.Color = FTickColor;
  const double scale = static_cast<double>(Travel()) / (FMax - FMin);
  const int bw = FBorderWidth;
  const bool pointer = FThumbStyle == tsPointer || FThumbStyle == tsXPPointer;
  auto line = [&](int x1, int y1, int x2, int y2) {
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
  };
  for (int v = FMin; v <= FMax; ++v) {
    // Ticks stand at multiples of the step, not at steps counted from the minimum: a range of 3 to
    // 12 with step 5 has ticks at 5 and 10.
    if (v % FTickStep != 0) continue;
    const int d = static_cast<int>((v - FMin) * scale);
    if (FOrientation == orHorizontal) {
      const int x = d + bw + FHalfWidth;
      if (FTickStyle == tkOwnerDraw) {
        if (OnDrawTick) OnDrawTick(this, canvas, {x, 0}, v);
      } else if (FThumbStyle == tsPointer && FPointerType == ptWin95) {
        line(x, height() - 10, x, height() - bw);
      } else {
        // Pointer thumbs have ticks on one side only, the top here and the bottom for the
        // horizontal Win95 pointer; other thumbs have them on both.
        line(x, bw, x, 10);
        if (!pointer) line(x, height() - 10, x, height() - bw);
      }
    } else {
      // This matches the middle of the vertical thumb: with a height of 200, a thumb of 11 and a
      // border of 5, the minimum's tick is at 200 - 11 - 0 - 5 + 5 = 189, and the thumb there
      // spans 184 to 195.
      const int y = height() - FThumbWidth - d - bw + FHalfWidth;
      if (FTickStyle == tkOwnerDraw) {
        if (OnDrawTick) OnDrawTick(this, canvas, {0, y}, v);
      } else {
        line(bw, y, 10, y);
        if (!pointer) line(width() - 10, y, width() - bw, y);
      }
    }
  }
}

void TRzTrackBar::EnsureBackground() {
  // The size test catches a resize even when nothing has called Stale.
  if (!FUpdateBg && FBackgroundBmp.size() == size()) return;
  FBackgroundBmp = QImage(size(), QImage::Format_RGB32);
  TCanvas canvas(&FBackgroundBmp);
  if (FTransparent) {
    canvas.FillRect(FBackgroundBmp.rect(), ParentColorOf(this));
    DrawParentImage(this, canvas);
  } else {
    canvas.FillRect(FBackgroundBmp.rect(), Color());
  }
  // lifetime: freeing the control from inside its own paint is the caller's error by Qt's convention
  DrawTrack(canvas);
  // lifetime: as above, inside the paint
  if (FShowTicks) DrawTicks(canvas);
  FUpdateBg = false;
}

void TRzTrackBar::DrawThumb(QImage& surface) {
  ComputeThumbRect();
  EnsureBackground();
  const QRect place = FThumbRct.ToQRect();
  // Disabled wins over hot, so a thumb that was under the pointer does not stay lit.
  const QImage& picture = !isEnabled() ? FDisabledBmp : FUseHotThumb ? FHotThumbBmp : FThumbBmp;
  QPainter painter(&surface);
  // The patch under the thumb comes from the cached layer and not from the surface, so a focus
  // rectangle crossing the thumb's box does not show through it.
  painter.drawImage(place.topLeft(), Compose(FBackgroundBmp.copy(place), FMaskBmp, picture));
}

// The whole control is painted at once; moving the thumb repaints it from the background picture.
void TRzTrackBar::paintEvent(QPaintEvent*) {
  EnsureBackground();
  // Focus rectangle and thumb go onto a copy; drawn into the cached picture they would remain
  // there after a move.
  QImage surface = FBackgroundBmp.copy();
  if (hasFocus() && FShowFocusRect) {
    TCanvas canvas(&surface);
    canvas.DrawFocusRect(rect());
  }
  DrawThumb(surface);
  QPainter(this).drawImage(0, 0, surface);
}

void TRzTrackBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The shape decides the orientation at each resize, replacing one set earlier; a square bar is
  // horizontal. The setter also reloads the art and marks the cached layer stale.
  SetOrientation(width() < height() ? orVertical : orHorizontal);
}

void TRzTrackBar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange && !isEnabled()) ReleaseHold();
  // The cached layer depends on both: a disabled bar's track is filled with the button face
  // colour, and a new parent may bring another background.
  if (event->type() == QEvent::EnabledChange || event->type() == QEvent::ParentChange) Stale();
}

// A disabled or hidden bar loses the mouse, as does one whose button-up a pop-up took: the button-up never
// comes, so paging and sliding end here.
void TRzTrackBar::ReleaseHold() {
  // No repaint is requested here; the press watch's callback calls update and changeEvent calls
  // Stale after it.
  FPressWatch->Stop();
  FMouseHeld = false;
  EndPaging();
  FSliding = false;
  FUseHotThumb = false;
}

void TRzTrackBar::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  ReleaseHold();
}

void TRzTrackBar::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  update();
}

void TRzTrackBar::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

void TRzTrackBar::keyPressEvent(QKeyEvent* event) {
  const bool horizontal = FOrientation == orHorizontal;
  // Plus and minus step only from the numeric keypad; the main keyboard's keys are text.
  const int key = event->key();
  if ((key == Qt::Key_Minus || key == Qt::Key_Plus) && !(event->modifiers() & Qt::KeypadModifier)) {
    QWidget::keyPressEvent(event);
    return;
  }
  int pos = FPosition;
  switch (key) {
    // The result may pass the end of the range, as with 95 + 10 in a range to 100; SetPosition
    // clamps it to 100.
    case Qt::Key_PageUp: pos += FPageSize; break;
    case Qt::Key_PageDown: pos -= FPageSize; break;
    // Home and End go by what is seen: on a vertical bar the maximum is at the top, so Home goes
    // to FMax and End to FMin.
    case Qt::Key_End: pos = horizontal ? FMax : FMin; break;
    case Qt::Key_Home: pos = horizontal ? FMin : FMax; break;
    case Qt::Key_Left:
    case Qt::Key_Down:
    case Qt::Key_Minus:
      if (pos > FMin) --pos;
      break;
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Plus:
      if (pos < FMax) ++pos;
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (FTabOnEnter) {
        // The Tab press is posted, so it is handled after this event has finished, as if the user
        // had pressed Tab instead of Enter.
        QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
        return;
      }
      QWidget::keyPressEvent(event);
      return;
    default: QWidget::keyPressEvent(event); return;
  }
  event->accept();
  if (CanChangePosition(pos)) SetPosition(pos);
}

void TRzTrackBar::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  if (event->button() != Qt::LeftButton) return;
  if (PressHandedOver(this, event->button(), event->buttons(), event->position().toPoint())) return;
  setFocus(Qt::MouseFocusReason);
  FMouseHeld = true;
  FPressWatch->Start();
  PressAt(event->position().toPoint());
}

void TRzTrackBar::PressAt(QPoint p) {
  ComputeThumbRect();
  const QRect thumb = FThumbRct.ToQRect();
  if (thumb.contains(p)) {
    EndPaging();
    FSliding = true;
    // Remembers how far from its middle the thumb was gripped, so it does not jump when the slide
    // begins. A press at 97 on a thumb starting at 94 and 11 wide gives 97 - 94 - 5 = -2.
    FThumbCenterOffsetX = p.x() - FThumbRct.Left - FThumbRct.Width() / 2;
    FThumbCenterOffsetY = p.y() - FThumbRct.Top - FThumbRct.Height() / 2;
    return;
  }
  // The timer starts before PageAt, which may end paging and stop it; started afterwards, it would
  // run on. The stored point is where each repeat pages to, even if the mouse has moved since.
  FRepeatTimer->SetEnabled(true);
  FLastX = p.x();
  FLastY = p.y();
  PageAt(p);
}

void TRzTrackBar::PageAt(QPoint p) {
  bool increasing;
  if (FOrientation == orHorizontal) {
    const int t = static_cast<int>(static_cast<double>(Travel()) * (FPosition - FMin) / (FMax - FMin));
    increasing = p.x() >= t + FBorderWidth;
  } else {
    const int t = static_cast<int>(static_cast<double>(Travel()) * (FMax - FPosition) / (FMax - FMin));
    increasing = p.y() < t + FBorderWidth;
  }
  // The first step of a press fixes the direction, and a later change of direction ends paging;
  // otherwise the thumb would swing back and forth around the mouse. With a page of 10, paging
  // from 0 towards a point near 25 goes to 10, 20 and 30 and stops there.
  if (!FPaging) {
    FPaging = true;
    FPagingDirInc = increasing;
  }
  if (increasing != FPagingDirInc) {
    // The thumb has passed the mouse.
    EndPaging();
    return;
  }
  const int pos = FPosition + (increasing ? FPageSize : -FPageSize);
  if (CanChangePosition(pos)) SetPosition(pos);
}

void TRzTrackBar::EndPaging() {
  FRepeatTimer->SetEnabled(false);
  FRepeatTimer->SetInterval(200);
  FPaging = false;
}

void TRzTrackBar::TimerExpired() {
  FRepeatTimer->SetInterval(100);
  // A pop-up opened meanwhile holds the mouse now, not the bar.
  if (!FMouseHeld || PopupHoldsTheMouse(this)) return;
  try {
    // The whole press again: a thumb that came under the mouse is taken hold of and paging ends.
    PressAt({FLastX, FLastY});
  } catch (...) {
    // A handler's exception stops the repeats before it travels on; otherwise the timer would run
    // the same handler again.
    EndPaging();
    throw;
  }
}

void TRzTrackBar::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  const QPoint p = event->position().toPoint();
  if (!FSliding) {
    UpdateCursor(p);
    const bool hot = FThumbRct.ToQRect().contains(p);
    if (hot != FUseHotThumb) {
      FUseHotThumb = hot;
      update();
    }
    return;
  }
  const TRect track = TrackRect();
  double pos, range;
  if (FOrientation == orHorizontal) {
    // The grip offset is taken out, then the distance along the track is scaled to the range. With
    // a track from 10 to 190, a range of 0 to 10 and no offset, x = 100 gives 90 / 180 * 10 = 5.
    pos = p.x() - track.Left - FThumbCenterOffsetX;
    range = track.Right - track.Left;
  } else {
    // Measured upwards from the bottom, so the offset has the opposite sign to the horizontal
    // case.
    pos = track.Bottom + FThumbCenterOffsetY - p.y();
    range = track.Bottom - track.Top;
  }
  // A bar no longer than its thumb has no track to slide along.
  if (range <= 0) return;
  const int value = std::clamp(RoundNearest(pos / range * (FMax - FMin) + FMin), FMin, FMax);
  if (CanChangePosition(value)) SetPosition(value);
}

void TRzTrackBar::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) FPressWatch->Stop();
  FMouseHeld = false;
  EndPaging();
  // Releasing another button stops paging but does not end a slide; that takes the left button.
  if (FSliding && event->button() == Qt::LeftButton) {
    FSliding = false;
    FUseHotThumb = false;
    update();
  }
}

void TRzTrackBar::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  // During a slide the thumb stays hot even when the pointer leaves the bar.
  if (!FSliding && FUseHotThumb) {
    FUseHotThumb = false;
    update();
  }
}

void TRzTrackBar::UpdateCursor(QPoint p) {
  if (!FThumbRct.ToQRect().contains(p)) {
    unsetCursor();
    return;
  }
  const QString name = FOrientation == orVertical ? QStringLiteral("RZTRKBAR_V_CURSOR") : QStringLiteral("RZTRKBAR_H_CURSOR");
  // The hot spot is given explicitly as 15, 15; without it Qt would use the centre of the pixmap.
  setCursor(QCursor(QPixmap(QStringLiteral(":/controls/%1.xpm").arg(name)), 15, 15));
}

}  // namespace tavrino::rz
