/*
 * Lays out, paints and drives a bar along one edge of a docked panel. EffectiveSide picks the
 * edge, and GetSizeBarRect derives the bar from it and refreshes the hot spot rectangle as a side
 * effect, so hit tests and painting call it first. A mouse press records the starting geometry,
 * moves turn mouse travel into a constrained position, and EndDrag applies the last one unless the
 * drag was cancelled, was live or is still a click on the hot spot. New sizes from drags and from
 * the hot spot go through ApplyExtent, where a handler may alter or refuse them.
 */
#include "controls/widgets/sizepanel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <cmath>

#include "controls/base/borders.h"
#include "controls/base/colormath.h"
#include "controls/base/controlerrors.h"
#include "platform/graphics/canvas.h"

namespace tavrino::rz {
namespace {

// The halftone line shown over the parent while the bar is dragged; a compositor draws no XOR on the
// screen, so the line is a window child of the parent laid over its siblings.
class TDragLine : public QWidget {
 public:
  explicit TDragLine(QWidget* parent) : QWidget(parent) {
    // Keeps the line out of mouse hit testing, so it does not come between the pointer and the
    // widgets below it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("TRzSizePanelDragLine"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // A checkerboard of single black and white pixels. The tile has an even side, so the pattern
    // runs on unbroken where tiles meet; an odd side would put two equal pixels next to each other
    // at each seam.
    QImage pattern(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) pattern.setPixel(x, y, (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000);
    QPainter(this).fillRect(rect(), QBrush(pattern));
  }
};

}  // namespace

TRzCustomSizePanel::TRzCustomSizePanel(QWidget* parent) : TRzCustomPanel(parent) {
  SetBorderOuter(fsNone);
  SetAlign(alLeft);
  // Moves with no button down must arrive too, because the cursor and the hot spot highlight
  // follow them.
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
}

// The line is a child of the parent, not of this panel, so Qt does not delete it along with the
// panel. If the parent has already destroyed it, the QPointer is null and the delete does nothing.
TRzCustomSizePanel::~TRzCustomSizePanel() { delete FDragLine; }

// For a client-aligned panel this returns false and leaves side untouched, so callers either test
// the result or set side beforehand. Panels that are not docked to an edge fall back on the Side
// property.
bool TRzCustomSizePanel::EffectiveSide(TSide& side) const {
  switch (Align()) {
    case alLeft: side = sdLeft; return true;
    case alTop: side = sdTop; return true;
    case alRight: side = sdRight; return true;
    case alBottom: side = sdBottom; return true;
    case alClient: return false;
    default: side = FSide; return true;
  }
}

bool TRzCustomSizePanel::SizeBarIsHorizontal() const {
  TSide side;
  return EffectiveSide(side) && (side == sdTop || side == sdBottom);
}

TRect TRzCustomSizePanel::GetSizeBarRect() {
  TSide side;
  TRect bar;
  if (EffectiveSide(side)) {
    // The bar lies on the edge facing away from the docked side. A left panel of 200 by 100 with a
    // bar of 4 gets {196, 0, 200, 100}.
    const int w = width(), h = height(), s = FSizeBarWidth;
    switch (side) {
      case sdLeft: bar = {w - s, 0, w, h}; break;
      case sdTop: bar = {0, h - s, w, h}; break;
      case sdRight: bar = {0, 0, s, h}; break;
      case sdBottom: bar = {0, 0, w, s}; break;
    }
  }
  // Done at each call, so the hot spot follows the current size without a resize handler.
  CalcHotSpotRect(bar);
  return bar;
}

void TRzCustomSizePanel::CalcHotSpotRect(const TRect& b) {
  if (SizeBarIsHorizontal()) {
    // Half the length is taken to each side of the centre, so the hot spot stays centred and its
    // length is even. For 40 percent of a bar 103 long, 41.2 rounds to 41 and halves to 20, which
    // gives 40 pixels.
    const int l = static_cast<int>(std::lrint(FHotSpotSizePercent / 100.0 * b.Width())) / 2;
    const int cx = b.Left + b.Width() / 2;
    FHotSpotRect = {cx - l, b.Top, cx + l, b.Bottom};
  } else {
    const int l = static_cast<int>(std::lrint(FHotSpotSizePercent / 100.0 * b.Height())) / 2;
    const int cy = b.Top + b.Height() / 2;
    FHotSpotRect = {b.Left, cy - l, b.Right, cy + l};
  }
}

TRect TRzCustomSizePanel::GetClientRect() const {
  TRect r = TRzCustomPanel::GetClientRect();
  TSide side;
  if (!EffectiveSide(side)) return r;
  // One pixel more than the bar, which leaves a gap between the client area and the bar.
  // GetControlRect leaves out the bar alone.
  const int s = FSizeBarWidth + 1;
  switch (side) {
    case sdLeft: r.Right -= s; break;
    case sdTop: r.Bottom -= s; break;
    case sdRight: r.Left += s; break;
    case sdBottom: r.Top += s; break;
  }
  return r;
}

TRect TRzCustomSizePanel::GetControlRect() const {
  TRect r{0, 0, width(), height()};
  TSide side;
  if (!EffectiveSide(side)) return r;
  switch (side) {
    case sdLeft: r.Right -= FSizeBarWidth; break;
    case sdTop: r.Bottom -= FSizeBarWidth; break;
    case sdRight: r.Left += FSizeBarWidth; break;
    case sdBottom: r.Top += FSizeBarWidth; break;
  }
  return r;
}

void TRzCustomSizePanel::AdjustRectForBorders(TRect& rect, bool includeBorderWidth) const {
  // A collapsed panel is hardly wider than its bar, so border insets are not taken from the
  // rectangle.
  if (!FHotSpotClosed) TRzCustomPanel::AdjustRectForBorders(rect, includeBorderWidth);
}

void TRzCustomSizePanel::SetAlign(TAlign value) {
  TRzCustomPanel::SetAlign(value);
  Realign();
  update();
}

void TRzCustomSizePanel::SetSizeBarWidth(int value) {
  FSizeBarWidth = std::max(1, value);
  Realign();
  update();
}

void TRzCustomSizePanel::SetSizeBarStyle(TSplitterStyle value) {
  FSizeBarStyle = value;
  // The groove and bump styles draw two borders of 3 pixels side by side and need 6. Going back to
  // ssStandard does not narrow the bar again.
  if (value != ssStandard && FSizeBarWidth < 6) SetSizeBarWidth(6);
  update();
}

void TRzCustomSizePanel::SetHotSpotVisible(bool value) {
  FHotSpotVisible = value;
  // Only the state is dropped; the panel keeps its present extent and is not restored to the saved
  // one.
  if (!value) FHotSpotClosed = false;
  if (value && FSizeBarWidth < 7) SetSizeBarWidth(7);
  update();
}

// Generates setters that ignore an equal value and otherwise store it and ask for a repaint. They
// do not call Realign.
#define RZ_SETTER(Type, Name, Field)               \
  void TRzCustomSizePanel::Set##Name(Type value) { \
    if (Field == value) return;                    \
    Field = value;                                 \
    update();                                      \
  }
RZ_SETTER(TColor, HotSpotHighlight, FHotSpotHighlight)
RZ_SETTER(TColor, HotSpotColor, FHotSpotColor)
RZ_SETTER(TColor, HotSpotDotColor, FHotSpotDotColor)
RZ_SETTER(TColor, HotSpotFrameColor, FHotSpotFrameColor)
RZ_SETTER(int, HotSpotSizePercent, FHotSpotSizePercent)
RZ_SETTER(TSide, Side, FSide)
RZ_SETTER(int, GradientColorAdjustment, FGradientColorAdjustment)
RZ_SETTER(TRzGroupBarGradientPath, GradientPath, FGradientPath)
#undef RZ_SETTER

// Margins given before the panel has a parent wait for one; a panel built in code gets its parent late.
void TRzCustomSizePanel::SetMarginMax(int value) {
  FMarginMax = std::max(0, value);
  if (!parentWidget()) return;
  // Both margins together may not exceed the largest size. With 300 available and a MarginMin of
  // 100, a MarginMax of 250 is cut to 200.
  if (GetMaxSize() < FMarginMax + FMarginMin) FMarginMax = GetMaxSize() - FMarginMin;
}

void TRzCustomSizePanel::SetMarginMin(int value) {
  FMarginMin = std::max(0, value);
  if (!parentWidget()) return;
  if (GetMaxSize() < FMarginMax + FMarginMin) FMarginMin = GetMaxSize() - FMarginMax;
}

void TRzCustomSizePanel::ClampMargins() {
  // The order decides which margin gives way. With 300 available, a least size of 200 and a free
  // space of 250, MarginMin is cut to 50 first, and MarginMax then fits unchanged.
  SetMarginMin(FMarginMin);
  SetMarginMax(FMarginMax);
}

void TRzCustomSizePanel::changeEvent(QEvent* event) {
  TRzCustomPanel::changeEvent(event);
  // Needs a parent, since GetMaxSize throws without one; the event also comes when the panel is
  // taken out of its parent.
  if (event->type() == QEvent::ParentChange && parentWidget()) ClampMargins();
}

TRect TRzCustomSizePanel::GetParentAvailableRect() const {
  const QWidget* parent = parentWidget();
  if (!parent) throw EControlError(TControlMessage::NoParent);
  TRect a{0, 0, parent->width(), parent->height()};
  if (const auto* panel = qobject_cast<const TRzCustomPanel*>(parent)) a = panel->GetClientRect();
  for (const QObject* child : parent->children()) {
    const auto* w = qobject_cast<const QWidget*>(child);
    // The drag line is a child of the parent as well, and would otherwise take away space while a
    // drag is under way. This panel is not skipped, so its own extent is subtracted too.
    if (!w || w->isWindow() || w == FDragLine) continue;
    TAlign align = ChildAlign(w);
    // Children without a docked edge count as if docked to this panel's Side, so their extent is
    // taken off there.
    if (align == alNone || align == alCustom) {
      switch (FSide) {
        case sdLeft: align = alLeft; break;
        case sdTop: align = alTop; break;
        case sdRight: align = alRight; break;
        case sdBottom: align = alBottom; break;
      }
    }
    switch (align) {
      case alTop: a.Top += w->height(); break;
      case alBottom: a.Bottom -= w->height(); break;
      case alLeft: a.Left += w->width(); break;
      case alRight: a.Right -= w->width(); break;
      default: break;
    }
  }
  return a;
}

int TRzCustomSizePanel::GetMaxSize() const {
  const TRect a = GetParentAvailableRect();
  TSide side;
  if (!EffectiveSide(side)) return 0;
  switch (side) {
    case sdLeft: return a.Right - x();
    case sdTop: return a.Bottom - y();
    // The available area already excludes this panel, so its width is added back. In a parent 500
    // wide with this panel 120 wide at the right and a sibling of 80 at the left, that is 380 +
    // 120 - 80 = 420.
    case sdRight: return a.Right + width() - a.Left;
    case sdBottom: return a.Bottom + height() - a.Top;
  }
  return 0;
}

// The position is in the panel's own coordinates. For left and top panels it equals the new
// extent; for right and bottom ones it is the new near edge, 0 at the present edge and negative
// when growing. If the two limits cross, the one applied last wins: the free space in the parent
// for left and top, the least size for right and bottom.
void TRzCustomSizePanel::ConstrainSize(int& p) const {
  const TRect a = GetParentAvailableRect();
  const int lower = FMarginMin + FSizeBarWidth + 1;
  TSide side;
  if (!EffectiveSide(side)) return;
  switch (side) {
    case sdLeft:
      p = std::max(p, lower);
      p = std::min(p, a.Right - FMarginMax - x());
      break;
    case sdTop:
      p = std::max(p, lower);
      p = std::min(p, a.Bottom - FMarginMax - y());
      break;
    case sdRight:
      // With 80 taken at the left, a MarginMax of 20 and the panel at x 380, the edge may move to
      // -280, that is, 280 pixels outwards.
      p = std::max(p, a.Left + FMarginMax - x());
      p = std::min(p, width() - lower);
      break;
    case sdBottom:
      p = std::max(p, a.Top + FMarginMax - y());
      p = std::min(p, height() - lower);
      break;
  }
}

const TPropertyTable<TRzCustomSizePanel>& TRzCustomSizePanel::StreamProperties() {
  // Built once, on first use, and shared by all panels.
  static const TPropertyTable<TRzCustomSizePanel> table = [] {
    TPropertyTable<TRzCustomSizePanel> t;
    // The stored extent is already the collapsed one: reading sets the state, not the size.
    t.Add(
        "HotSpotClosed",
        [](const TRzCustomSizePanel& p, TComponentWriter& w, const QByteArray& name) {
          if (!p.FHotSpotClosed) return;
          w.WritePropName(name);
          w.WriteBoolean(true);
        },
        [](TRzCustomSizePanel& p, TComponentReader& r, QByteArrayView name, QByteArrayView) {
          p.FHotSpotClosed = r.ReadBoolean(name);
        });
    t.Add(
        "HotSpotPosition",
        [](const TRzCustomSizePanel& p, TComponentWriter& w, const QByteArray& name) {
          if (!p.FHotSpotClosed) return;
          w.WritePropName(name);
          w.WriteInteger(p.FHotSpotPosition);
        },
        [](TRzCustomSizePanel& p, TComponentReader& r, QByteArrayView name, QByteArrayView) {
          p.FHotSpotPosition = static_cast<int>(r.ReadInteger(name));
        });
    return t;
  }();
  return table;
}

void TRzCustomSizePanel::ApplyExtent(int extent) {
  const bool horizontal = SizeBarIsHorizontal();
  int w = horizontal ? width() : extent, h = horizontal ? extent : height();
  bool resize = true;
  // The handler may destroy the panel, so the guard is tested before any member is used again. It
  // also gets both sizes by reference, and what it leaves in them is applied.
  const QPointer<TRzCustomSizePanel> alive(this);
  if (OnCanResize) OnCanResize(this, w, h, resize);
  if (alive && resize) SetBounds(x(), y(), w, h);
}

void TRzCustomSizePanel::CloseHotSpot() {
  if (FHotSpotClosed) return;
  // Set before the resize, so that layout run by it already sees the collapsed state in
  // AdjustRectForBorders.
  FHotSpotClosed = true;
  const bool horizontal = SizeBarIsHorizontal();
  // Saved before ApplyExtent changes it, as this is what RestoreHotSpot returns to. With a bar of
  // 7, an offset of 1 and a MarginMin of 50, the panel closes to 58, or to 8 when margins are
  // ignored.
  FHotSpotPosition = horizontal ? height() : width();
  ApplyExtent(FSizeBarWidth + FMarginOffset + (FHotSpotIgnoreMargins ? 0 : FMarginMin));
}

void TRzCustomSizePanel::RestoreHotSpot() {
  if (!FHotSpotClosed) return;
  FHotSpotClosed = false;
  int position = FHotSpotPosition;
  TSide side;
  // The saved value is an extent. ConstrainSize reads its argument as an extent only for left and
  // top panels; for the others it would take it for an edge position.
  if (EffectiveSide(side) && (side == sdLeft || side == sdTop)) ConstrainSize(position);
  ApplyExtent(position);
}

void TRzCustomSizePanel::ToggleHotSpot() {
  if (FHotSpotClosed)
    RestoreHotSpot();
  else
    CloseHotSpot();
}

void TRzCustomSizePanel::HotSpotClick() {
  if (OnHotSpotClick) OnHotSpotClick(this);
}

// Uses the rectangle left by the last GetSizeBarRect call, so call that first if the panel may
// have changed size.
bool TRzCustomSizePanel::OverHotSpot(QPoint p) const { return FHotSpotVisible && FHotSpotRect.ToQRect().contains(p); }

void TRzCustomSizePanel::mousePressEvent(QMouseEvent* event) {
  TRzCustomPanel::mousePressEvent(event);
  const QPoint p = event->position().toPoint();
  const TRect bar = GetSizeBarRect();
  if (event->button() != Qt::LeftButton || !bar.ToQRect().contains(p)) return;
  // Locking stops resizing, but the hot spot can still be clicked.
  if (FLockBar && !OverHotSpot(p)) return;
  // Focus lets Escape reach keyPressEvent, which cancels the drag.
  if (!FRealTimeDrag) setFocus(Qt::MouseFocusReason);
  FResizing = true;
  FHotSpotting = OverHotSpot(p);
  TSide side = sdLeft;
  EffectiveSide(side);
  if (SizeBarIsHorizontal()) {
    // FCenterOffset and FOrigPos are chosen so that a later position is the starting one plus the
    // mouse travel.
    FCenterOffset = p.y() - height() / 2;
    FOrigPos = side == sdTop ? height() : 0;
  } else {
    FCenterOffset = p.x() - width() / 2;
    FOrigPos = side == sdLeft ? width() : 0;
  }
  FOrigWidth = width();
  FOrigHeight = height();
  FOrigTopLeft = pos();
  DrawDragLine(FOrigPos);
  FLastPos = FOrigPos;
}

void TRzCustomSizePanel::mouseMoveEvent(QMouseEvent* event) {
  TRzCustomPanel::mouseMoveEvent(event);
  const QPoint p = event->position().toPoint();
  if (!FResizing) {
    UpdateCursor(p);
    UpdateHotSpotHighlight();
    return;
  }
  // On a locked bar a press can only have started on the hot spot, and it must stay a click
  // however far the mouse moves.
  if (FLockBar && FHotSpotting) return;
  const bool horizontal = SizeBarIsHorizontal();
  // For a left panel 200 wide pressed at x 198, the offset is 98 and the start 200. A move to 228
  // gives 228 + 200 - 98 - 100 = 230, which is 30 pixels of travel.
  int position = (horizontal ? p.y() : p.x()) + FOrigPos - FCenterOffset - (horizontal ? FOrigHeight : FOrigWidth) / 2;
  // Must run before the shift below, because it measures from where the panel stands now.
  ConstrainSize(position);
  // A real-time drag moves the near edge of a right or bottom panel, and the mouse with it: the
  // position is kept from where the panel stood when the drag began, as the sizes below take it.
  const QPoint moved = pos() - FOrigTopLeft;
  position += horizontal ? moved.y() : moved.x();
  // A move that does not shift the bar leaves FHotSpotting set, so a press with a slight tremble
  // along the bar still counts as a click.
  if (position == FLastPos) return;
  TSide side = sdLeft;
  EffectiveSide(side);
  // For right and bottom panels a smaller position means a larger panel. Only growth ends the
  // collapsed state.
  const bool growing = side == sdLeft || side == sdTop ? position > FLastPos : position < FLastPos;
  if (growing) FHotSpotClosed = false;
  FHotSpotting = false;
  DrawDragLine(position);
  if (FRealTimeDrag) {
    const QPointer<TRzCustomSizePanel> alive(this);
    switch (side) {
      case sdLeft:
      case sdTop: ApplyExtent(position + 1); break;
      case sdRight: ApplyExtent(FOrigPos + FOrigWidth - position - 1); break;
      case sdBottom: ApplyExtent(FOrigPos + FOrigHeight - position - 1); break;
    }
    // The resize handler may have destroyed the panel, and the write to FLastPos would then touch
    // freed memory.
    if (!alive) return;
  }
  FLastPos = position;
}

void TRzCustomSizePanel::mouseReleaseEvent(QMouseEvent* event) {
  TRzCustomPanel::mouseReleaseEvent(event);
  if (!FResizing || event->button() != Qt::LeftButton) return;
  // The click counts only if the button is both pressed and released over the hot spot.
  const bool inHotSpot = OverHotSpot(event->position().toPoint());
  EndDrag(false);
  if (FHotSpotting) {
    FHotSpotting = false;
    if (inHotSpot) {
      ToggleHotSpot();
      // Runs after the toggle, so a handler that reads HotSpotClosed sees the new state.
      HotSpotClick();
    }
  }
}

void TRzCustomSizePanel::EndDrag(bool cancelled) {
  FResizing = false;
  if (QWidget::mouseGrabber() == this) releaseMouse();
  // Erased at once: the event loop frees it later.
  if (FDragLine) {
    FDragLine->hide();
    FDragLine->deleteLater();
  }
  FDragLine = nullptr;
  // A live drag has already applied its sizes, and a press still marked as a hot spot click must
  // not resize.
  if (!cancelled && !FRealTimeDrag && !FHotSpotting) {
    TSide side = sdLeft;
    EffectiveSide(side);
    const QPointer<TRzCustomSizePanel> alive(this);
    switch (side) {
      case sdLeft:
      case sdTop: ApplyExtent(FLastPos); break;
      // A right panel starts at 0, so with a width of 120 and a last position of -30 the new width
      // is 150.
      case sdRight: ApplyExtent(FOrigPos + FOrigWidth - FLastPos); break;
      case sdBottom: ApplyExtent(FOrigPos + FOrigHeight - FLastPos); break;
    }
    if (!alive) return;
  }
  // The bar may have moved under a resting mouse, so the next paint looks up the pointer itself
  // instead of using the remembered state.
  FRefreshHotSpot = true;
  update();
}

void TRzCustomSizePanel::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && FResizing) {
    FHotSpotting = false;
    EndDrag(true);
    event->accept();
    return;
  }
  TRzCustomPanel::keyPressEvent(event);
}

void TRzCustomSizePanel::DrawDragLine(int position) {
  if (FRealTimeDrag || !parentWidget()) return;
  if (!FDragLine) FDragLine = new TDragLine(parentWidget());
  TSide side = sdLeft;
  EffectiveSide(side);
  const TRect bar = GetSizeBarRect();
  QPoint origin = pos();
  switch (side) {
    // The position marks the far edge of the line. With the panel at x 0, a position of 230 and a
    // bar of 4, the line covers 226 to 230 in the parent.
    case sdLeft: origin.rx() += position - FSizeBarWidth; break;
    case sdTop: origin.ry() += position - FSizeBarWidth; break;
    case sdRight: origin.rx() += position + 1; break;
    case sdBottom: origin.ry() += position + 1; break;
  }
  FDragLine->setGeometry(QRect(origin, QSize(bar.Width(), bar.Height())));
  FDragLine->raise();
  FDragLine->show();
}

void TRzCustomSizePanel::leaveEvent(QEvent* event) {
  TRzCustomPanel::leaveEvent(event);
  // A hot spot held down on a locked bar keeps its highlight when the pointer leaves.
  if (!(FLockBar && FHotSpotting)) UpdateHotSpotHighlight();
}

void TRzCustomSizePanel::UpdateHotSpotHighlight() {
  if (!FHotSpotVisible) return;
  const bool outside = !underMouse() || !FHotSpotRect.ToQRect().contains(mapFromGlobal(QCursor::pos()));
  // Repaints only when the pointer crosses the hot spot's edge, not on each move.
  if (outside == FOutsideHotSpot) return;
  FOutsideHotSpot = outside;
  update(FHotSpotRect.ToQRect());
}

void TRzCustomSizePanel::UpdateCursor(QPoint p) {
  if (FLockBar || !GetSizeBarRect().ToQRect().contains(p)) {
    unsetCursor();
    return;
  }
  const bool hot = OverHotSpot(p);
  // A horizontal bar moves up and down, hence VERT. The suffix below makes four names in all, and
  // each needs its image in the resources.
  QString name = SizeBarIsHorizontal() ? QStringLiteral("RZSPLIT_VERT") : QStringLiteral("RZSPLIT_HORZ");
  if (hot) name += QStringLiteral("HOTSPOT");
  setCursor(QCursor(QPixmap(QStringLiteral(":/controls/%1.xpm").arg(name)), 15, 15));
}

void TRzCustomSizePanel::Paint(TCanvas& canvas) {
  // lifetime: freeing the panel from inside its own paint is the caller's error by Qt's convention
  TRzCustomPanel::Paint(canvas);
  DrawSizeBar(canvas);
}

void TRzCustomSizePanel::DrawSizeBar(TCanvas& canvas) {
  TRect b = GetSizeBarRect();
  if (b.IsEmpty()) return;
  TSide side = sdLeft;
  EffectiveSide(side);
  TColor fill = Color();
  if (VisualStyle() != vsClassic && FSizeBarStyle == ssGroupBar) {
    // Only the local copy grows by a pixel; the hot spot rectangle was computed before and stays
    // as it is.
    switch (side) {
      case sdLeft: --b.Left; break;
      case sdRight: ++b.Right; break;
      case sdBottom:
        ++b.Bottom;
        fill = LightenColor(Color(), static_cast<uint8_t>(FGradientColorAdjustment));
        break;
      case sdTop: break;
    }
  }
  canvas.FillRect(b.ToQRect(), fill);
  const bool horizontal = SizeBarIsHorizontal();
  if (FSizeBarStyle == ssGroove || FSizeBarStyle == ssBump) {
    const TFrameStyle style = FSizeBarStyle == ssGroove ? fsStatus : fsPopup;
    if (horizontal) {
      // The two borders meet at the middle: a bar from 0 to 6 gets one from 0 to 3 and one from 3
      // to 6.
      const int mid = b.Top + b.Height() / 2;
      DrawStyledBorder(canvas, {b.Left, mid - 3, b.Right, mid}, style);
      DrawStyledBorder(canvas, {b.Left, mid, b.Right, mid + 3}, style);
    } else {
      const int mid = b.Left + b.Width() / 2;
      DrawStyledBorder(canvas, {mid - 3, b.Top, mid, b.Bottom}, style);
      DrawStyledBorder(canvas, {mid, b.Top, mid + 3, b.Bottom}, style);
    }
  } else if (FSizeBarStyle == ssGroupBar && !horizontal) {
    DrawGroupBarBackground(canvas, b, VisualStyle(), GradientColorStyle(), FGradientPath, GradientColorStop(),
                           GradientColorStart());
  }
  if (FHotSpotVisible) {
    const bool hot = FRefreshHotSpot ? underMouse() && FHotSpotRect.ToQRect().contains(mapFromGlobal(QCursor::pos()))
                                     : !FOutsideHotSpot;
    DrawHotSpot(canvas, hot);
    FRefreshHotSpot = false;
    FOutsideHotSpot = !hot;
  }
}

void TRzCustomSizePanel::DrawHotSpot(TCanvas& canvas, bool highlight) {
  const TRect r = FHotSpotRect;
  if (r.IsEmpty()) return;
  DrawBox(canvas, r, FHotSpotFrameColor);
  canvas.FillRect(r.Inflated(-1, -1).ToQRect(), highlight ? FHotSpotHighlight : FHotSpotColor);
  TSide side = sdLeft;
  EffectiveSide(side);
  // Open, the arrows point the way the panel collapses; collapsed, the way it opens.
  const bool towardsStart = (side == sdLeft || side == sdTop) != FHotSpotClosed;
  const TColor dot = FHotSpotDotColor;
  auto triangle = [&](int along, bool horizontalBar, int centre) {
    // 5 pixels along the bar, 3 across, apex towards the start (up or left) or the end.
    for (int i = 0; i < 3; ++i) {
      // With centre 3 and pointing to the start, the apex is the single pixel at 2 and the base
      // lies at 4.
      const int across = towardsStart ? centre - 1 + i : centre + 1 - i;
      const int half = i;  // the base is 5 wide, the apex 1
      for (int a = along + 2 - half; a <= along + 2 + half; ++a)
        canvas.SetPixel(horizontalBar ? a : across, horizontalBar ? across : a, dot);
    }
  };
  if (SizeBarIsHorizontal()) {
    const int y = r.Top + r.Height() / 2;
    triangle(r.Left + 6, true, y);
    triangle(r.Right - 10, true, y);
    // Dots every 3 pixels between the arrows. A width of 50 gives 18 / 3 + 1 = 7 dots, from 15 to
    // 33, clear of the second arrow at 40. When the hot spot is too short, the count is zero or
    // less and no dots are drawn.
    for (int i = 0, n = (r.Width() - 32) / 3 + 1; i < n; ++i) canvas.SetPixel(r.Left + 15 + 3 * i, y, dot);
  } else {
    const int x = r.Left + r.Width() / 2;
    triangle(r.Top + 6, false, x);
    triangle(r.Bottom - 10, false, x);
    for (int i = 0, n = (r.Height() - 32) / 3 + 1; i < n; ++i) canvas.SetPixel(x, r.Top + 15 + 3 * i, dot);
  }
}

}  // namespace tavrino::rz
