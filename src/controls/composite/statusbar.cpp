/*
 * Draws and drives a bar aligned to the bottom of its parent, showing either child panes or one
 * plain caption, with a grip at its right end. A left press on the grip goes from mousePressEvent
 * through GripPressed to StartSystemResize, which hands it to the hook if one is set and otherwise
 * to the window system. Panes cover the bar, so they call GripPressed and DrawSizeGripOver
 * themselves. GetClientRect is the common base for the caption, the frame and the grip, and
 * SizeGripValid gates each use of the grip. FLastWidth carries the width from one resize to the
 * next, so that panes can be scaled by the difference.
 */
#include "controls/composite/statusbar.h"

#include <QMouseEvent>
#include <QWindow>
#include <cmath>

#include "controls/base/borders.h"
#include "controls/base/colormath.h"
#include "controls/base/controlfont.h"
#include "platform/graphics/canvas.h"

namespace tavrino::rz {
namespace {

// The hook lives in a function-local static, so it is built on first use and does not depend on
// the order in which globals are initialised.
TSystemResizeHook& ResizeHook() {
  static TSystemResizeHook hook;
  return hook;
}

}  // namespace

void SetSystemResizeHook(TSystemResizeHook hook) { ResizeHook() = std::move(hook); }

void StartSystemResize(QWidget* window, Qt::Edges edges) {
  if (ResizeHook()) {
    ResizeHook()(window, edges);
    return;
  }
  // A widget has no window handle until its native window exists; a null window or a missing
  // handle makes the call do nothing.
  if (QWindow* handle = window ? window->windowHandle() : nullptr) handle->startSystemResize(edges);
}

TRzStatusBar::TRzStatusBar(QWidget* parent) : TRzCustomPanel(parent) {
  ApplyDefaultLook();
  SetAlign(alBottom);
  // Without tracking, moves arrive only while a button is down, and mouseMoveEvent could not
  // change the cursor on a mere hover over the grip.
  setMouseTracking(true);
}

TRzStatusBar::~TRzStatusBar() = default;

// The border setters called here clear FAutoStyle, as they do for a border set by hand. The flag
// is therefore saved first and put back last; otherwise the constructor would already switch the
// automatic style off and Loaded would never apply it.
void TRzStatusBar::ApplyDefaultLook() {
  const bool autoStyle = FAutoStyle;
  SetBorderInner(fsNone);
  SetBorderOuter(fsNone);
  SetBorderSides(sdAllSides);
  SetHeight(19);
  SetBorderWidth(0);
  FAutoStyle = autoStyle;
}

void TRzStatusBar::Loaded() {
  if (FAutoStyle) ApplyDefaultLook();
}

// A border set by hand keeps the bar from taking the default look again.
void TRzStatusBar::SetBorderInner(TFrameStyleEx value) {
  TRzCustomPanel::SetBorderInner(value);
  FAutoStyle = false;
}

void TRzStatusBar::SetBorderOuter(TFrameStyleEx value) {
  TRzCustomPanel::SetBorderOuter(value);
  FAutoStyle = false;
}

void TRzStatusBar::SetBorderSides(TSides value) {
  TRzCustomPanel::SetBorderSides(value);
  FAutoStyle = false;
}

void TRzStatusBar::SetShowSizeGrip(bool value) {
  if (FShowSizeGrip == value) return;
  FShowSizeGrip = value;
  update();
}

void TRzStatusBar::SetSimpleCaption(const QString& value) {
  if (FSimpleCaption == value) return;
  FSimpleCaption = value;
  update();
}

void TRzStatusBar::SetSimpleFrameStyle(TFrameStyle value) {
  if (FSimpleFrameStyle == value) return;
  FSimpleFrameStyle = value;
  update();
}

// There is no early return for an equal value, so calling it again also reaches children added
// since. Child windows such as dialogs are left alone. Passing false shows every other child
// widget, including one that had been hidden on its own.
void TRzStatusBar::SetSimpleStatus(bool value) {
  FSimpleStatus = value;
  for (QObject* child : children())
    if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow()) w->setVisible(!value);
  Realign();
  update();
}

// The rectangle reaches one pixel below the panel's own, which is why Paint and DrawSizeGrip take
// that pixel off again. With panes it also extends one pixel to the left and right; in simple mode
// the sides stay and the top starts at 2.
TRect TRzStatusBar::GetClientRect() const {
  TRect r = TRzCustomPanel::GetClientRect();
  ++r.Bottom;
  if (FSimpleStatus) {
    r.Top = 2;
  } else {
    r.Top = 1;
    --r.Left;
    ++r.Right;
  }
  return r;
}

void TRzStatusBar::GetGradientColors(TColor& start, TColor& stop) const {
  // Custom colours are handed over swapped: the gradient starts with the stop colour and ends with
  // the start colour. The group colours below follow the same order.
  if (GradientColorStyle() == gcsCustom) {
    start = GradientColorStop();
    stop = GradientColorStart();
    return;
  }
  TColor bannerStop, bannerStart, frame;
  GetGradientGroupColors(GradientColorStyle(), bannerStop, bannerStart, frame);
  start = bannerStop;
  stop = bannerStart;
}

void TRzStatusBar::GetGripColors(TColor& light, TColor& dark) const {
  if (VisualStyle() == vsGradient) {
    TColor bannerStop;
    // The group's second and third colours serve as light and dark; the first one is fetched only
    // because the call returns all three.
    GetGradientGroupColors(GradientColorStyle(), bannerStop, light, dark);
  } else {
    light = clBtnHighlight;
    dark = clBtnShadow;
  }
}

bool TRzStatusBar::SizeGripValid() const {
  const QWidget* form = window();
  // A bar that is itself the top-level window has no form to size, so it counts as having no valid
  // grip.
  if (!form || form == this || form->isMaximized() || form->isFullScreen()) return false;
  const bool fixed = form->minimumSize() == form->maximumSize() ||
                     form->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint);
  return !fixed;
}

// Returns true only when a resize was requested, and callers then stop handling the press. A mouse
// grab held by a widget is released first, so that it does not compete with the window system's
// own tracking of the drag.
bool TRzStatusBar::GripPressed(QPoint position) {
  if (!FShowSizeGrip || !SizeGripValid() || !SizeGripRect().contains(position)) return false;
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  StartSystemResize(window(), Qt::BottomEdge | Qt::RightEdge);
  return true;
}

void TRzStatusBar::DrawSizeGripOver(TCanvas& canvas, const QWidget* child) {
  if (!FShowSizeGrip || !SizeGripValid() || !child->geometry().intersects(SizeGripRect())) return;
  const int saved = canvas.SaveDC();
  // Moving the origin by the child's position lets DrawSizeGrip keep using bar coordinates. For a
  // child at x 200, a grip pixel at bar x 290 lands at 90 on the child's canvas. RestoreDC undoes
  // the shift.
  canvas.State.WindowOrg += child->pos();
  DrawSizeGrip(canvas);
  canvas.RestoreDC(saved);
}

void TRzStatusBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && GripPressed(event->position().toPoint())) return;
  TRzCustomPanel::mousePressEvent(event);
}

void TRzStatusBar::mouseMoveEvent(QMouseEvent* event) {
  if (FShowSizeGrip && SizeGripValid() && SizeGripRect().contains(event->position().toPoint()))
    setCursor(Qt::SizeFDiagCursor);
  else
    unsetCursor();
  TRzCustomPanel::mouseMoveEvent(event);
}

void TRzStatusBar::resizeEvent(QResizeEvent* event) {
  TRzCustomPanel::resizeEvent(event);
  // Widths under 50 are ignored and FLastWidth is kept, so the next sufficient width is compared
  // with the last accepted one and the panes are not squeezed in between.
  if (width() < 50) return;
  // The first accepted width only sets the base for later differences; there is nothing to scale
  // from yet.
  if (FFirst) {
    FFirst = false;
    FDelta = 0;
    FLastWidth = width();
    return;
  }
  FDelta = width() - FLastWidth;
  std::vector<QWidget*> panes;
  for (QObject* child : children())
    if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow()) panes.push_back(w);
  if (FAutoScalePanes && !panes.empty() && FDelta != 0) {
    for (QWidget* pane : panes) {
      // Each pane takes a part of the change in proportion to its share of the old width. Going
      // from 400 to 500, a pane 100 wide has a share of 0.25 and grows by 25 to 125. Rounding is
      // done pane by pane, so the parts need not add up exactly to the change.
      const double share = FLastWidth > 0 ? static_cast<double>(pane->width()) / FLastWidth : 1.0 / panes.size();
      pane->resize(pane->width() + static_cast<int>(std::lrint(FDelta * share)), pane->height());
    }
    Realign();
  }
  FLastWidth = width();
}

void TRzStatusBar::Paint(TCanvas& canvas) {
  // lifetime: freeing the control from inside its own paint is the caller's error by Qt's convention
  TRzCustomPanel::Paint(canvas);
  TRect r = GetClientRect();
  --r.Bottom;
  if (FSimpleStatus) {
    DrawSimpleFrame(canvas, r);
    r = r.Inflated(-1, -1);
    if (!FSimpleCaption.isEmpty()) {
      canvas.Font = ControlCanvasFont(this);
      canvas.Brush.Style = bsClear;
      // The height of a fixed sample with an ascender and a descender centres the line, so the
      // text does not move up or down with the letters of the caption.
      const int y = r.Top + (r.Height() - canvas.TextHeight(QStringLiteral("Pp"))) / 2;
      const QRect clip = r.ToQRect();
      canvas.ExtTextOut(r.Left + 2, y, ETO_CLIPPED, &clip, FSimpleCaption, nullptr);
      canvas.Brush.Style = bsSolid;
    }
  }
  if (FShowSizeGrip && SizeGripValid()) DrawSizeGrip(canvas);
}

// A flat outline leaves its corner pixels out.
void DrawCutCornerOutline(TCanvas& canvas, const TRect& r, TColor color) {
  canvas.Pen.Color = color;
  canvas.Pen.Width = 1;
  // Right and Bottom are exclusive, and the corners stay empty because LineTo stops before its end
  // point, as in GDI. A rect of 0, 0, 10, 6 gets column 0 in rows 1 to 4 and row 5 in columns 1 to
  // 8.
  canvas.MoveTo(r.Left, r.Top + 1);
  canvas.LineTo(r.Left, r.Bottom - 1);
  canvas.MoveTo(r.Left + 1, r.Top);
  canvas.LineTo(r.Right - 1, r.Top);
  canvas.MoveTo(r.Right - 1, r.Top + 1);
  canvas.LineTo(r.Right - 1, r.Bottom - 1);
  canvas.MoveTo(r.Left + 1, r.Bottom - 1);
  canvas.LineTo(r.Right - 1, r.Bottom - 1);
}

void TRzStatusBar::DrawSimpleFrame(TCanvas& canvas, const TRect& r) {
  // The frame belongs to the classic style alone; in the other styles the simple caption stands
  // without one.
  if (VisualStyle() != vsClassic) return;
  if (FSimpleFrameStyle == fsFlat)
    DrawCutCornerOutline(canvas, r, AdjustColorLightness(FlatColor(), FlatColorAdjustment()));
  else
    DrawStyledBorder(canvas, r, FSimpleFrameStyle);
}

void TRzStatusBar::DrawSizeGrip(TCanvas& canvas) {
  TRect r = GetClientRect();
  --r.Bottom;
  const int x = r.Right, y = r.Bottom;
  TColor light, dark;
  GetGripColors(light, dark);
  // Offsets back from the bottom-right corner, forming a triangle of six squares in steps of 4
  // pixels.
  static constexpr QPoint kSquares[] = {{5, 12}, {5, 8}, {5, 4}, {9, 8}, {9, 4}, {13, 4}};
  // Light goes first and dark second, one pixel up and left, so that the dark square covers one
  // light pixel and the other three remain as a highlight. For {5, 4} light fills x-5 to x-4 and
  // dark x-6 to x-5.
  for (QPoint s : kSquares) canvas.FillRect(QRect(x - s.x(), y - s.y(), 2, 2), light);
  for (QPoint s : kSquares) canvas.FillRect(QRect(x - s.x() - 1, y - s.y() - 1, 2, 2), dark);
}

}  // namespace tavrino::rz
