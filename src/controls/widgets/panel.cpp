/*
 * Draws a bordered container with a plain or gradient background, grid and caption, and keeps its
 * aligned children inside the borders. Setters store a value in the private structure, then ask
 * for a repaint, a new alignment or both. Resizes, child events, layout requests and border
 * changes lead to Realign, which works out the inner rectangle and passes it to AlignChildren.
 * Painting starts in paintEvent and goes through Paint, which draws borders, background, grid and
 * caption in that order. Colour changes are announced to the children, and an attached frame
 * controller can overwrite border and colour settings.
 */
#include "controls/widgets/panel.h"

#include <QChildEvent>
#include <QCursor>
#include <QDynamicPropertyChangeEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <algorithm>
#include <vector>

#include "controls/base/borders.h"
#include "controls/base/colormath.h"
#include "controls/base/controlfont.h"
#include "controls/base/gradient.h"
#include "controls/base/texthelpers.h"
#include "platform/graphics/canvas.h"

namespace tavrino::rz {

// The setter macro below builds the field name as F plus the property name, so a field served by
// it must keep that form. The fields without the prefix have handwritten accessors.
struct TRzCustomPanel::Private {
  TAlign Align = alNone;
  TAlignment Alignment = taCenter;
  int BevelWidth = 1;
  int BorderWidth = 0;
  QString Caption;
  TColor Color = clBtnFace;
  bool ParentColor = false;
  bool FullRepaint = true;

  TAlignmentVertical FAlignmentVertical = avCenter;
  TFrameStyleEx FBorderInner = fsNone;
  TFrameStyleEx FBorderOuter = fsRaised;
  TSides FBorderSides = sdAllSides;
  TColor FBorderColor = clBtnFace;
  TColor FBorderHighlight = clBtnHighlight;
  TColor FBorderShadow = clBtnShadow;
  TColor FFlatColor = clBtnShadow;
  int FFlatColorAdjustment = 30;
  bool FPaintClientArea = true;
  TRzVisualStyle FVisualStyle = vsWinXP;
  TRzGradientColorStyle FGradientColorStyle = gcsSystem;
  TColor FGradientColorStart = clWhite;
  TColor FGradientColorStop = clBtnFace;
  TGradientDirection FGradientDirection = gdHorizontalEnd;
  TColor FGridColor = clBtnShadow;
  TRzGridStyle FGridStyle = gsDots;
  int FGridXSize = 8;
  int FGridYSize = 8;
  bool FShowGrid = false;
  bool FTransparent = false;
  int FTextMargin = 0;
  int FTextMarginVertical = 0;
  bool FWordWrap = true;
  // Each child's own enabled state, taken when the panel is disabled.
  std::vector<std::pair<QPointer<QWidget>, bool>> FEnabledList;
  // A QPointer turns null when the controller is destroyed, so a controller that dies before the
  // panel leaves no dangling pointer.
  QPointer<TRzFrameController> FFrameController;
  TRzFrameControllerNotifications FFrameControllerNotifications = fcpAllNotifications;

  // True while AlignControls runs; Realign returns at once when it is set.
  bool Aligning = false;
};

namespace {

// The bevel width counts only for fsStatus and fsPopup. With a bevel of 3, fsStatus takes 3 pixels
// while fsRaised still takes 2.
int StyleWidth(TFrameStyleEx style, int bevelWidth) {
  switch (style) {
    case fsNone: return 0;
    case fsFlat: return 1;
    case fsStatus:
    case fsPopup: return bevelWidth;
    default: return 2;
  }
}

// The strips holding the right and bottom borders when the panel's size goes From To.
QRegion BorderStrips(const TRzCustomPanel& panel, QSize from, QSize to) {
  const QPoint offset = panel.GetContentOffset();
  const auto strips = [&panel, offset](QSize size, bool wide, bool high) {
    TRect inner{0, 0, size.width(), size.height()};
    panel.AdjustRectForBorders(inner, true);
    QRegion region;
    // The strip begins offset.x() pixels inside the border. A panel 100 wide with the default
    // raised outer border has its inner right edge at 98, so with an offset of 1 the strip covers
    // columns 97 to 99.
    if (wide) region += RectLTRB(inner.Right - offset.x(), 0, size.width(), size.height());
    if (high) region += RectLTRB(0, inner.Bottom - offset.y(), size.width(), size.height());
    return region;
  };
  // A panel that shrinks exposes nothing: its borders move inwards and are drawn again where they now are.
  return strips(from, to.width() != from.width(), to.height() != from.height()) +
         strips(to, to.width() < from.width(), to.height() < from.height());
}

}  // namespace

TRzCustomPanel::TRzCustomPanel(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>()) {
  // Tells Qt that painting covers the whole widget, so no background is erased first.
  // SetTransparent must switch this off and on together with the transparency.
  setAttribute(Qt::WA_OpaquePaintEvent);
  UpdateStaticContents();
}

TRzCustomPanel::~TRzCustomPanel() {
  // The controller would otherwise keep a pointer to a freed panel.
  if (d->FFrameController) d->FFrameController->RemoveControl(this);
}

TAlign TRzCustomPanel::Align() const { return d->Align; }
void TRzCustomPanel::SetAlign(TAlign value) {
  if (d->Align == value) return;
  d->Align = value;
  // The panel's own place is decided by its parent's alignment, so it is the parent that has to
  // lay out again, not this panel.
  RequestParentRealign(this);
}
TAlignment TRzCustomPanel::Alignment() const { return d->Alignment; }
void TRzCustomPanel::SetAlignment(TAlignment value) {
  if (d->Alignment == value) return;
  d->Alignment = value;
  update();
}
int TRzCustomPanel::BevelWidth() const { return d->BevelWidth; }
void TRzCustomPanel::SetBevelWidth(int value) {
  if (d->BevelWidth == value) return;
  d->BevelWidth = value;
  // The bevel width can change the border thickness and with it the area left to the children.
  Realign();
  update();
}
int TRzCustomPanel::BorderWidth() const { return d->BorderWidth; }
void TRzCustomPanel::SetBorderWidth(int value) {
  if (d->BorderWidth == value) return;
  d->BorderWidth = value;
  Realign();
  update();
}
const QString& TRzCustomPanel::Caption() const { return d->Caption; }
void TRzCustomPanel::SetCaption(const QString& value) {
  if (d->Caption == value) return;
  d->Caption = value;
  // A caption that becomes empty or stops being empty changes whether a resize may keep the old
  // pixels.
  UpdateStaticContents();
  update();
  CaptionChanged();
}
TColor TRzCustomPanel::Color() const { return d->Color; }
void TRzCustomPanel::SetColor(TColor value) {
  // An explicit colour ends the link to the parent's colour. This comes before the comparison, so
  // setting the colour the panel already has also ends the link.
  d->ParentColor = false;
  if (d->Color == value) return;
  d->Color = value;
  update();
  NotifyParentColorChanged(this);
}
bool TRzCustomPanel::ParentColor() const { return d->ParentColor; }
// Without a parent only the flag is kept; the colour is fetched when a ParentChange event calls
// ParentColorChanged.
void TRzCustomPanel::SetParentColor(bool value) {
  d->ParentColor = value;
  if (!value || !parentWidget()) return;
  const TColor color = ParentWindowColor(this, d->Color);
  if (d->Color != color) {
    // Written directly because SetColor would clear the ParentColor flag that was just set.
    d->Color = color;
    update();
    NotifyParentColorChanged(this);
  }
}
void TRzCustomPanel::ParentColorChanged() {
  // Setting the flag again fetches the parent's current colour. Children are told only if that
  // colour differs, so a change stops spreading at the first panel it does not alter.
  if (d->ParentColor) SetParentColor(true);
}
bool TRzCustomPanel::FullRepaint() const { return d->FullRepaint; }
void TRzCustomPanel::SetFullRepaint(bool value) {
  d->FullRepaint = value;
  UpdateStaticContents();
}

// After runs once the new value is stored, so Realign already measures with the new borders. An
// unchanged value returns early and causes neither alignment nor repaint.
#define RZ_PANEL_SETTER(Type, Name, After) \
  Type TRzCustomPanel::Name() const { return d->F##Name; } \
  void TRzCustomPanel::Set##Name(Type value) {             \
    if (d->F##Name == value) return;                       \
    d->F##Name = value;                                    \
    After;                                                 \
    update();                                              \
  }

// An empty third argument leaves just a lone semicolon. Properties that change the border
// thickness or sides pass Realign(), and the gradient's colours and direction also refresh the
// transparent children that show it. A new property that affects the children's area needs
// Realign() here too.
RZ_PANEL_SETTER(TAlignmentVertical, AlignmentVertical, )
RZ_PANEL_SETTER(TFrameStyleEx, BorderInner, Realign())
RZ_PANEL_SETTER(TFrameStyleEx, BorderOuter, Realign())
RZ_PANEL_SETTER(TSides, BorderSides, Realign())
RZ_PANEL_SETTER(TColor, BorderColor, )
RZ_PANEL_SETTER(TColor, BorderHighlight, )
RZ_PANEL_SETTER(TColor, BorderShadow, )
RZ_PANEL_SETTER(TColor, FlatColor, )
RZ_PANEL_SETTER(int, FlatColorAdjustment, )
RZ_PANEL_SETTER(TRzGradientColorStyle, GradientColorStyle, )
RZ_PANEL_SETTER(TColor, GradientColorStart, InvalidateTransparentChildren(this))
RZ_PANEL_SETTER(TColor, GradientColorStop, InvalidateTransparentChildren(this))
RZ_PANEL_SETTER(TGradientDirection, GradientDirection, InvalidateTransparentChildren(this))
RZ_PANEL_SETTER(TColor, GridColor, )
RZ_PANEL_SETTER(TRzGridStyle, GridStyle, )
RZ_PANEL_SETTER(int, GridXSize, )
RZ_PANEL_SETTER(int, GridYSize, )
RZ_PANEL_SETTER(bool, PaintClientArea, )
RZ_PANEL_SETTER(bool, ShowGrid, )
RZ_PANEL_SETTER(int, TextMargin, )
RZ_PANEL_SETTER(int, TextMarginVertical, )
RZ_PANEL_SETTER(bool, WordWrap, )
RZ_PANEL_SETTER(TRzVisualStyle, VisualStyle, )
#undef RZ_PANEL_SETTER

void TRzCustomPanel::SetGridSize(int xSize, int ySize) {
  SetGridXSize(xSize);
  SetGridYSize(ySize);
}

bool TRzCustomPanel::Transparent() const { return d->FTransparent; }
void TRzCustomPanel::SetTransparent(bool value) {
  if (d->FTransparent == value) return;
  d->FTransparent = value;
  // What lies behind shows through, so the panel no longer paints every pixel itself.
  setAttribute(Qt::WA_OpaquePaintEvent, !value);
  update();
  // children() also holds objects that are not widgets, so the cast filters them. Only direct
  // children are updated here.
  for (QObject* child : children())
    if (auto* w = qobject_cast<QWidget*>(child)) w->update();
}

TRzFrameController* TRzCustomPanel::FrameController() const { return d->FFrameController; }
void TRzCustomPanel::SetFrameController(TRzFrameController* value) {
  if (d->FFrameController == value) return;
  // The old controller must be released before the field is overwritten, as the field is the only
  // link to it here. The new one is stored before AddControl because UpdateFromFrameController
  // reads it from the field. A null value just detaches the panel.
  if (d->FFrameController) d->FFrameController->RemoveControl(this);
  d->FFrameController = value;
  if (value) value->AddControl(this);
}
TRzFrameControllerNotifications TRzCustomPanel::FrameControllerNotifications() const {
  return d->FFrameControllerNotifications;
}
void TRzCustomPanel::SetFrameControllerNotifications(TRzFrameControllerNotifications value) {
  // Only stored; the new mask takes effect at the next UpdateFromFrameController.
  d->FFrameControllerNotifications = value;
}

void TRzCustomPanel::SetBounds(int left, int top, int width, int height) {
  // The given top is replaced when the height changes. A bottom-aligned panel at y 300 and 100
  // high that becomes 140 high moves to 300 - 40 = 260, so its bottom edge stays at 400.
  if (d->Align == alBottom && height != this->height()) top = y() - (height - this->height());
  if (d->Align == alRight && width != this->width()) left = x() - (width - this->width());
  setGeometry(left, top, width, height);
}

void TRzCustomPanel::AdjustRectForBorders(TRect& rect, bool includeBorderWidth) const {
  // BorderWidth is taken from all four sides, while the border styles below count only on the
  // sides that are drawn. With BorderWidth 4, a raised outer and a flat inner border, a drawn side
  // loses 4 + 2 + 1 = 7 pixels and an undrawn one 4.
  if (includeBorderWidth) rect = rect.Inflated(-d->BorderWidth, -d->BorderWidth);
  const int w = StyleWidth(d->FBorderOuter, d->BevelWidth) + StyleWidth(d->FBorderInner, d->BevelWidth);
  if (HasSide(d->FBorderSides, sdLeft)) rect.Left += w;
  if (HasSide(d->FBorderSides, sdTop)) rect.Top += w;
  if (HasSide(d->FBorderSides, sdRight)) rect.Right -= w;
  if (HasSide(d->FBorderSides, sdBottom)) rect.Bottom -= w;
}

TRect TRzCustomPanel::GetClientRect() const {
  TRect r{0, 0, width(), height()};
  // BorderWidth is left out because AdjustClientRect takes it off afterwards; passing true would
  // make AlignControls subtract it twice.
  AdjustRectForBorders(r, false);
  return r;
}

void TRzCustomPanel::AdjustClientRect(TRect& rect) const {
  rect = rect.Inflated(-d->BorderWidth, -d->BorderWidth);
}

TRect TRzCustomPanel::GetControlRect() const { return {0, 0, width(), height()}; }

QPoint TRzCustomPanel::GetContentOffset() const { return {1, 1}; }

// The position is relative to the panel and can be negative or beyond its size when the cursor is
// elsewhere.
QPoint TRzCustomPanel::GetMousePos() const { return mapFromGlobal(QCursor::pos()); }

void TRzCustomPanel::GetGradientColors(TColor& start, TColor& stop) const {
  if (d->FGradientColorStyle == gcsCustom) {
    start = d->FGradientColorStart;
    stop = d->FGradientColorStop;
  } else {
    GetGradientPanelColors(d->FGradientColorStyle, start, stop);
  }
}

void TRzCustomPanel::GetFlatColors(TColor& color, int& adjustment) const {
  // A gradient panel with a preset style takes its flat colour from the preset, unadjusted. In all
  // other cases the panel's own colour and adjustment apply.
  if (d->FVisualStyle != vsGradient || d->FGradientColorStyle == gcsCustom) {
    color = d->FFlatColor;
    adjustment = d->FFlatColorAdjustment;
  } else {
    color = GetGradientFlatColor(d->FGradientColorStyle);
    adjustment = 0;
  }
}

QRegion TRzCustomPanel::ResizeInvalidation(QSize newSize) const {
  // Covers both the old and the new size: going from 100x50 to 80x60 gives 100x60. The old size is
  // read from the widget, so call this before the resize takes place.
  const QRect all(0, 0, std::max(width(), newSize.width()), std::max(height(), newSize.height()));
  if (d->FullRepaint || !d->Caption.isEmpty()) return all;
  return BorderStrips(*this, size(), newSize);
}

// The condition mirrors the one in ResizeInvalidation, and the two must change together. A caption
// rules out keeping old pixels because its position depends on the panel's size.
void TRzCustomPanel::UpdateStaticContents() {
  // Without a full repaint only the border strips named by ResizeInvalidation are painted anew.
  setAttribute(Qt::WA_StaticContents, !d->FullRepaint && d->Caption.isEmpty());
}

void TRzCustomPanel::UpdateFromFrameController() {
  TRzFrameController* fc = d->FFrameController;
  // A controller whose frame is not visible changes nothing, and the panel keeps its present
  // settings.
  if (!fc || !fc->FrameVisible()) return;
  // The enum value is a bit position in the mask, not the bit itself, hence the shift.
  const auto has = [this](TRzFrameControllerProperty p) { return d->FFrameControllerNotifications & (1u << p); };
  if (has(fcpFrameStyle)) d->FBorderOuter = fc->FrameStyle();
  if (has(fcpFrameSides)) d->FBorderSides = fc->FrameSides();
  if (has(fcpFrameColor)) {
    d->FFlatColor = fc->FrameColor();
    // Without this the lightness adjustment would alter the controller's colour when the flat
    // border is drawn.
    d->FFlatColorAdjustment = 0;
  }
  // As the Color setter: children that take their parent's colour follow.
  if (has(fcpColor)) SetColor(fc->Color());
  // Must follow SetColor, which clears ParentColor; in the other order the controller's setting
  // would be lost.
  if (has(fcpParentColor)) SetParentColor(fc->ParentColor());
  // Derived only now, from the colour that both calls above have settled on, which may be the
  // parent's.
  if (has(fcpColor)) {
    d->FBorderHighlight = LightenColor(d->Color, 100);
    d->FBorderShadow = DarkenColor(d->Color, 50);
  }
  // The controller's frame style and sides move the borders, which aligned children keep off.
  Realign();
  update();
}

void TRzCustomPanel::Realign() {
  // AlignChildren moves and resizes children, and their Move and Resize events come back through
  // eventFilter to this method. Without the guard, alignment would call itself again.
  if (d->Aligning) return;
  const QScopedValueRollback<bool> aligning(d->Aligning, true);
  AlignControls();
}

void TRzCustomPanel::AlignControls() {
  TRect r = GetClientRect();
  AdjustClientRect(r);
  AlignChildren(this, r);
}

void TRzCustomPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  TCanvas canvas(&painter);
  // The font is taken anew on every paint, so after a font change an update() is enough.
  canvas.Font = ControlCanvasFont(this);
  Paint(canvas);
}

void TRzCustomPanel::Paint(TCanvas& canvas) {
  TRect r = GetControlRect();
  TColor flatColor;
  int adjustment;
  GetFlatColors(flatColor, adjustment);
  TColor parentColor = clBtnFace;
  if (QWidget* p = parentWidget()) {
    // A parent without a Color property yields an invalid QVariant, and its palette's window
    // colour is used instead.
    const QVariant c = p->property("Color");
    parentColor = c.isValid() ? c.toInt() : FromQColor(p->palette().color(QPalette::Window));
  }
  // The returned rectangle is what the borders leave free; the background, grid and caption all
  // work from it.
  r = DrawInnerOuterBorders(canvas, r, d->FBorderOuter, d->FBorderInner, d->BorderWidth, d->FBorderSides,
                            d->BevelWidth, d->FBorderColor, d->FBorderHighlight, d->FBorderShadow, flatColor,
                            adjustment, d->Color, parentColor, d->FTransparent, false);
  if (!d->FTransparent && d->FPaintClientArea) {
    // Only a rounded border that directly meets the background counts: the inner one, or the outer
    // one with neither an inner border nor a band between them.
    const bool rounded = (d->FBorderOuter == fsFlatRounded && d->FBorderInner == fsNone && d->BorderWidth == 0) ||
                         d->FBorderInner == fsFlatRounded;
    TRect fill = r;
    // The fill grows by one pixel under the rounded frame on each drawn side, so a left edge at 2
    // becomes 1.
    if (rounded) {
      if (HasSide(d->FBorderSides, sdLeft)) --fill.Left;
      if (HasSide(d->FBorderSides, sdTop)) --fill.Top;
      if (HasSide(d->FBorderSides, sdRight)) ++fill.Right;
      if (HasSide(d->FBorderSides, sdBottom)) ++fill.Bottom;
    }
    if (d->FVisualStyle == vsGradient) {
      TColor start, stop;
      GetGradientColors(start, stop);
      FillGradientRect(canvas, fill, d->FGradientDirection, start, stop, 1);
    } else {
      canvas.FillRect(fill.ToQRect(), d->Color);
    }
    // The enlarged fill has covered the frame's corner pixels, so they are set again in the border
    // colour, but only where two drawn sides meet. Right and Bottom lie just outside the
    // rectangle, hence the - 1.
    if (rounded) {
      const TColor c = AdjustColorLightness(flatColor, adjustment);
      const bool left = HasSide(d->FBorderSides, sdLeft), top = HasSide(d->FBorderSides, sdTop),
                 right = HasSide(d->FBorderSides, sdRight), bottom = HasSide(d->FBorderSides, sdBottom);
      if (top && left) canvas.SetPixel(fill.Left, fill.Top, c);
      if (top && right) canvas.SetPixel(fill.Right - 1, fill.Top, c);
      if (bottom && right) canvas.SetPixel(fill.Right - 1, fill.Bottom - 1, c);
      if (bottom && left) canvas.SetPixel(fill.Left, fill.Bottom - 1, c);
    }
  }
  if (d->FShowGrid) DrawGrid(canvas, r);
  // With a clear brush the caption's text leaves the background and grid visible behind it.
  canvas.Brush.Style = bsClear;
  DrawCaption(canvas, r);
  canvas.Brush.Style = bsSolid;
  if (OnPaint) OnPaint(this);
}

void TRzCustomPanel::DrawCaption(TCanvas& canvas, TRect r) {
  if (d->Caption.isEmpty()) return;
  canvas.Font = ControlCanvasFont(this);
  r.Left += d->FTextMargin;
  r.Right -= d->FTextMargin;
  r.Top += d->FTextMarginVertical;
  r.Bottom -= d->FTextMarginVertical;
  uint32_t flags = d->Alignment == taLeftJustify ? DT_LEFT : d->Alignment == taRightJustify ? DT_RIGHT : DT_CENTER;
  if (d->FWordWrap) flags |= DT_WORDBREAK;
  flags |= DT_EXPANDTABS | DT_VCENTER;
  // Measuring with DT_CALCRECT writes to the rectangle, so a copy is passed and r stays the full
  // area.
  TRect measure = r;
  const int h = DrawCanvasText(canvas, d->Caption, measure, flags | DT_CALCRECT);
  switch (d->FAlignmentVertical) {
    case avTop: r.Bottom = std::min(r.Bottom, r.Top + h); break;
    case avCenter:
      // Bottom depends on the new Top, so the order matters. In an area from 0 to 100, text 20
      // high gets 40 to 60. Text 120 high starts at -10, above the area, while Bottom is held at
      // 100.
      r.Top = (r.Top + r.Bottom - h) / 2;
      r.Bottom = std::min(r.Bottom, r.Top + h);
      break;
    // Keeps one spare pixel below the text: in 0 to 100, a height of 20 gives a top of 79. Text
    // that is too tall starts at the top edge.
    case avBottom: r.Top = std::max(r.Top, r.Bottom - h - 1); break;
  }
  if (!isEnabled()) canvas.Font.Color = clGrayText;
  canvas.Brush.Style = bsClear;
  DrawCanvasText(canvas, d->Caption, r, flags);
}

void TRzCustomPanel::DrawGrid(TCanvas& canvas, const TRect& r) {
  const int gx = d->FGridXSize, gy = d->FGridYSize;
  // A zero or negative step gives a count of 0 and avoids a division by zero. With a width of 100
  // and a step of 8 there are 12 columns, at offsets 7, 15 and so on up to 95.
  const int nx = gx > 0 ? r.Width() / gx : 0, ny = gy > 0 ? r.Height() / gy : 0;
  const TColor c = d->FGridColor;
  canvas.Pen.Color = c;
  if (d->FGridStyle == gsDots) {
    // Dots mark the crossings only, so if either count is 0 nothing is drawn, whereas the line
    // styles can still draw along one axis.
    for (int i = 1; i <= nx; ++i)
      for (int j = 1; j <= ny; ++j) canvas.SetPixel(r.Left + i * gx - 1, r.Top + j * gy - 1, c);
    return;
  }
  const bool solid = d->FGridStyle == gsSolidLines;
  for (int i = 1; i <= nx; ++i) {
    const int x = r.Left + i * gx - 1;
    if (solid) {
      canvas.MoveTo(x, r.Top);
      canvas.LineTo(x, r.Bottom);
    } else {
      // Every second pixel is set, beginning one below the top edge.
      for (int y = r.Top + 1; y < r.Bottom; y += 2) canvas.SetPixel(x, y, c);
    }
  }
  for (int j = 1; j <= ny; ++j) {
    const int y = r.Top + j * gy - 1;
    if (solid) {
      canvas.MoveTo(r.Left, y);
      canvas.LineTo(r.Right, y);
    } else {
      for (int x = r.Left + 1; x < r.Right; x += 2) canvas.SetPixel(x, y, c);
    }
  }
}

void TRzCustomPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (testAttribute(Qt::WA_StaticContents)) {
    // The newly exposed area is painted anyway.
    const QSize old = event->oldSize();
    // At this point size() is already the new size, so the strips are computed from the event's
    // old size and not through ResizeInvalidation. The first resize may carry an invalid old size,
    // which leaves nothing to refresh.
    if (old.isValid()) update(BorderStrips(*this, old, size()));
  }
  // Comes after the resize because the inner rectangle is measured from the current width and
  // height.
  Realign();
}

void TRzCustomPanel::EnabledChanged() {
  update();
  // The children are copied first, since setEnabled can run handlers that change the child list.
  // Child windows are left out.
  std::vector<QWidget*> kids;
  for (QObject* o : children())
    if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow()) kids.push_back(w);
  if (!isEnabled()) {
    d->FEnabledList.clear();
    // WA_ForceDisabled holds the child's own setting, whereas isEnabled() is also false when only
    // the parent is disabled. It has to be read before the next loop, because setEnabled(false)
    // sets it.
    for (QWidget* w : kids) d->FEnabledList.emplace_back(w, !w->testAttribute(Qt::WA_ForceDisabled));
    for (QWidget* w : kids) w->setEnabled(false);
  } else {
    for (QWidget* w : kids) {
      auto it = std::find_if(d->FEnabledList.begin(), d->FEnabledList.end(),
                             [w](const auto& entry) { return entry.first == w; });
      // A child that was disabled by itself beforehand stays disabled. One added while the panel
      // was disabled has no entry and is enabled.
      if (it == d->FEnabledList.end() || it->second) w->setEnabled(true);
    }
  }
}

void TRzCustomPanel::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) EnabledChanged();
  if (event->type() == QEvent::FontChange) update();
  // A new parent may have another colour, which a panel with ParentColor set has to take over.
  if (event->type() == QEvent::ParentChange) ParentColorChanged();
}

void TRzCustomPanel::childEvent(QChildEvent* event) {
  QWidget::childEvent(event);
  // A child being freed is no widget any more by now: removal is handled for any child.
  if (event->removed()) {
    event->child()->removeEventFilter(this);
    Realign();
  } else if (event->added() && event->child()->isWidgetType()) {
    // Qt sends the added event while the child may still be under construction, so only the filter
    // is installed here. Alignment follows when the child's show, move or resize events pass
    // through it.
    event->child()->installEventFilter(this);
  }
}

// A child that changes its size, visibility or alignment asks its container to align again.
bool TRzCustomPanel::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::Resize:
    case QEvent::Move:
      // Only events of direct children count; a watched object that now has another parent is
      // ignored.
      if (watched->parent() == this) Realign();
      break;
    case QEvent::DynamicPropertyChange:
      // Qt sends this event only for properties the widget's class does not declare, so it serves
      // widgets that carry Align as a dynamic property. This panel class declares Align, and its
      // setter notifies the parent itself.
      if (static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "Align") Realign();
      break;
    default: break;
  }
  return QWidget::eventFilter(watched, event);
}

bool TRzCustomPanel::event(QEvent* event) {
  // Qt posts a layout request when a child's size needs may have changed, so the children are
  // aligned again before the base class handles the event.
  if (event->type() == QEvent::LayoutRequest) Realign();
  return QWidget::event(event);
}

}  // namespace tavrino::rz
