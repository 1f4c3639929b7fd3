/*
 * Sizes and paints a control made of a small state glyph and a caption, where a descendant's
 * CreateGlyphs supplies the glyph's pixels. Paint composes an off-screen image in the order
 * background, glyph, caption, focus border, then draws it in one step. AdjustBounds measures with
 * the same insets, gap and wrap flag as Paint, so the two must change together. Setters that
 * change wrapping or glyph size go through AdjustBounds, while colour setters just repaint.
 * Colours can also come from a frame controller, with which the control registers and unregisters
 * itself.
 */
#include "controls/widgets/glyphbutton.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>

#include "controls/base/borders.h"
#include "controls/base/colormath.h"
#include "controls/base/controlfont.h"
#include "controls/base/gradient.h"
#include "controls/base/imagelist.h"
#include "controls/base/texthelpers.h"
#include "platform/graphics/canvas.h"

namespace tavrino::rz {
namespace {

// Matches exact colours on the low 24 bits, so the alpha byte of a pixel plays no part in the
// comparison.
void ReplaceColor(QImage& image, TColor from, TColor to) {
  const QRgb source = ToQRgb(from) & 0xFFFFFF, target = ToQRgb(to);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == source) image.setPixel(x, y, target);
}

// The classic radio glyph: 'o' the outer and 'i' the inner ring of the sunken edge, '.' the inside.
constexpr const char* kRoundEdge[13] = {"   ooooooo   ", "  ooiiiiioo  ", " ooi.....ioo ", "ooi.......ioo",
                                        "oi.........io", "oi.........io", "oi.........io", "oi.........io",
                                        "oi.........io", "ooi.......ioo", " ooi.....ioo ", "  ooiiiiioo  ",
                                        "   ooooooo   "};

}  // namespace

TRzCustomGlyphButton::TRzCustomGlyphButton(QWidget* parent) : TRzCustomButton(parent) {
  SetParentColor(true);
  FAlignmentVertical = avTop;
  AdjustBounds();
}

TRzCustomGlyphButton::~TRzCustomGlyphButton() {
  if (FFrameController) FFrameController->RemoveControl(this);
}

void TRzCustomGlyphButton::SetAlignment(TAlignment value) {
  if (FAlignment == value) return;
  FAlignment = value;
  update();
}

void TRzCustomGlyphButton::SetAutoSize(bool value) {
  if (FAutoSize == value) return;
  FAutoSize = value;
  AdjustBounds();
}

void TRzCustomGlyphButton::SetWordWrap(bool value) {
  if (FWordWrap == value) return;
  FWordWrap = value;
  AdjustBounds();
  update();
}

// For properties that affect painting but not size: an unchanged value costs no repaint, and
// AdjustBounds is not needed.
#define RZ_SETTER(Type, Name, Field)                 \
  void TRzCustomGlyphButton::Set##Name(Type value) { \
    if (Field == value) return;                      \
    Field = value;                                   \
    update();                                        \
  }
RZ_SETTER(TColor, FrameColor, FFrameColor)
RZ_SETTER(TColor, FillColor, FFillColor)
RZ_SETTER(TColor, FocusColor, FFocusColor)
RZ_SETTER(TColor, DisabledColor, FDisabledColor)
RZ_SETTER(TColor, ReadOnlyColor, FReadOnlyColor)
RZ_SETTER(bool, ReadOnlyColorOnFocus, FReadOnlyColorOnFocus)
RZ_SETTER(bool, ReadOnly, FReadOnly)
RZ_SETTER(TColor, TransparentColor, FTransparentColor)
RZ_SETTER(TColor, WinMaskColor, FWinMaskColor)
RZ_SETTER(TRzButtonHotTrackStyle, HotTrackStyle, FHotTrackStyle)
#undef RZ_SETTER

void TRzCustomGlyphButton::SetTransparent(bool value) {
  TRzCustomButton::SetTransparent(value);
  update();
}

void TRzCustomGlyphButton::SetCustomGlyphs(const QImage& value) {
  FCustomGlyphs = value;
  UpdateUseCustomGlyphs();
  update();
}

void TRzCustomGlyphButton::SetCustomGlyphImages(TCustomImageList* value) {
  if (FCustomGlyphImages == value) return;
  // Drops both connections made below, so a list no longer in use cannot trigger updates here.
  if (FCustomGlyphImages) disconnect(FCustomGlyphImages, nullptr, this, nullptr);
  FCustomGlyphImages = value;
  if (value) {
    connect(value, &TCustomImageList::Change, this, [this] {
      UpdateUseCustomGlyphs();
      update();
    });
    // Qt clears QPointers before it emits destroyed, so FCustomGlyphImages is already null here
    // and the choice falls back to the strip or the built-in glyph.
    connect(value, &QObject::destroyed, this, [this] {
      UpdateUseCustomGlyphs();
      update();
    });
  }
  UpdateUseCustomGlyphs();
  update();
}

// A usable image list wins over the strip; an empty list counts as none.
void TRzCustomGlyphButton::UpdateUseCustomGlyphs() {
  TCustomImageList* list = FCustomGlyphImages;
  if (list && list->Width() > 0 && list->Height() > 0 && list->Count() > 0)
    SetUseCustomGlyphs(true);
  else
    SetUseCustomGlyphs(!FCustomGlyphs.isNull());
}

// There is no early return for an equal value, because a new strip or list can change the cell
// size while the flag stays true.
void TRzCustomGlyphButton::SetUseCustomGlyphs(bool value) {
  FUseCustomGlyphs = value;
  if (!value) {
    FGlyphWidth = FGlyphHeight = 13;
  } else if (TCustomImageList* list = FCustomGlyphImages) {
    FGlyphWidth = list->Width();
    FGlyphHeight = list->Height();
  } else {
    // The strip holds FNumGlyphs equal cells side by side: 26 pixels with 2 glyphs gives cells 13
    // wide.
    FGlyphWidth = FCustomGlyphs.width() / FNumGlyphs;
    FGlyphHeight = FCustomGlyphs.height();
  }
  AdjustBounds();
  update();
}

void TRzCustomGlyphButton::SetFrameController(TRzFrameController* value) {
  if (FFrameController == value) return;
  if (FFrameController) FFrameController->RemoveControl(this);
  FFrameController = value;
  if (value) value->AddControl(this);
}

void TRzCustomGlyphButton::UpdateFromFrameController() {
  TRzFrameController* c = FFrameController;
  if (!c || !c->FrameVisible()) return;
  // Hot tracking goes on whatever the notification set says; the set filters just the properties
  // below.
  SetHotTrack(true);
  auto takes = [this](TRzFrameControllerProperty p) { return (FFrameControllerNotifications & (1u << p)) != 0; };
  if (takes(fcpColor)) SetFillColor(c->Color());
  if (takes(fcpFrameColor)) SetFrameColor(c->FrameColor());
  if (takes(fcpFocusColor)) SetFocusColor(c->FocusColor());
  if (takes(fcpDisabledColor)) SetDisabledColor(c->DisabledColor());
  if (takes(fcpReadOnlyColor)) SetReadOnlyColor(c->ReadOnlyColor());
  if (takes(fcpReadOnlyColorOnFocus)) SetReadOnlyColorOnFocus(c->ReadOnlyColorOnFocus());
  // Must precede the hot colour, which is taken only when the style is htsFrame by then.
  if (takes(fcpFrameHotTrack)) SetHotTrackStyle(c->FrameHotTrack() ? htsFrame : htsInterior);
  if (takes(fcpFrameHotColor) && FHotTrackStyle == htsFrame) SetHotTrackColor(c->FrameHotColor());
  update();
}

void TRzCustomGlyphButton::Loaded() {
  if (FontLineHeight(ControlCanvasFont(this)) < height()) SetWordWrap(true);
  AdjustBounds();
}

void TRzCustomGlyphButton::showEvent(QShowEvent* event) {
  TRzCustomButton::showEvent(event);
  // Loaded runs on the first show only. The flag is set before the call, so a nested show event
  // cannot run it again.
  if (FLoaded) return;
  FLoaded = true;
  Loaded();
}

// Measures the caption in the width left beside the glyph, then fits the control around it. The
// extra 6 pixels are 1 at each side and a gap of 4: a caption 60 x 14 with a 13 x 13 glyph gives
// 79 x 16, and Paint then leaves 18 to 78, exactly 60, for the text.
void TRzCustomGlyphButton::AdjustBounds() {
  if (!FAutoSize) return;
  TRect r = TRect{0, 0, width(), height()}.Inflated(-1, -1);
  // Keeps at least 2 pixels of measuring width when the control is narrower than its glyph.
  r.Right = std::max(r.Right - (FGlyphWidth + 4), r.Left + 2);
  auto canvas = TCanvas::CreateMeasuringCanvas();
  canvas->Font = ControlCanvasFont(this);
  QRect text = r.ToQRect();
  canvas->DrawText(Caption(), text, DT_CALCRECT | DT_EXPANDTABS | (FWordWrap ? DT_WORDBREAK : 0));
  const int h = std::max(FGlyphHeight + 2, text.height() + 2);
  const int w = text.width() + FGlyphWidth + 6;
  // True when the glyph stands at the right, in which case the right edge stays put: x 10 and
  // width 100 shrinking to 79 moves x to 31.
  const bool keepRight = (layoutDirection() == Qt::RightToLeft) == (FAlignment == taRightJustify);
  setGeometry(keepRight ? x() + width() - w : x(), y(), w, h);
}

void TRzCustomGlyphButton::CaptionChanged() {
  AdjustBounds();
  repaint();
}

// Alignment is mirrored in right-to-left layout. For a 13-pixel glyph in a height of 30, y is 2 at
// the top, 8 centred and 15 at the bottom.
QPoint TRzCustomGlyphButton::GlyphPosition() const {
  const bool right = (layoutDirection() == Qt::RightToLeft) == (FAlignment == taRightJustify);
  const int x = right ? width() - FGlyphWidth : 0;
  switch (FAlignmentVertical) {
    case avTop: return {x, 2};
    case avCenter: return {x, (height() - FGlyphHeight) / 2};
    case avBottom: break;
  }
  return {x, height() - FGlyphHeight - 2};
}

QRect TRzCustomGlyphButton::GetHoverRect() const { return {GlyphPosition(), QSize(FGlyphWidth, FGlyphHeight)}; }

// Disabled outranks pressed, and pressed outranks mouse over. FHotTrack is not consulted here,
// unlike in GlyphHot.
uint8_t TRzCustomGlyphButton::GlyphDrawState() const {
  if (!isEnabled()) return 3;
  if (FShowDownVersion) return 1;
  return FMouseOverButton ? 2 : 0;
}

void TRzCustomGlyphButton::HotTrackColors(TColor& start, TColor& end) const {
  if (FHotTrackColorType == htctActual) {
    start = FHotTrackColor;
    end = BlendColors(clWhite, FHotTrackColor, 190);
  } else {
    end = ComplementaryColor(FHotTrackColor, 180);
    start = DarkenColor(end, 30);
  }
}

void TRzCustomGlyphButton::DrawClassicFace(QImage& bitmap, bool round, bool greyed) const {
  const TColor inside = FShowDownVersion || !isEnabled() || greyed ? clBtnFace : clWindow;
  if (!round) {
    TCanvas canvas(&bitmap);
    const TRect edge = DrawSystemEdgeBorder(canvas, {0, 0, bitmap.width(), bitmap.height()}, true);
    canvas.FillRect(edge.ToQRect(), inside);
    return;
  }
  // Pixels outside the ring keep the transparent colour, which DrawGlyph later replaces with the
  // background.
  bitmap.fill(ToQRgb(FTransparentColor));
  for (int y = 0; y < 13 && y < bitmap.height(); ++y)
    for (int x = 0; x < 13 && x < bitmap.width(); ++x) {
      // Splits the ring along the diagonal from top right to bottom left: dark above it and light
      // on and below it, which makes the edge look sunken.
      const bool upperLeft = x + y < 12;
      switch (kRoundEdge[y][x]) {
        case 'o': bitmap.setPixel(x, y, ToQRgb(upperLeft ? clBtnShadow : clBtnHighlight)); break;
        case 'i': bitmap.setPixel(x, y, ToQRgb(upperLeft ? cl3DDkShadow : cl3DLight)); break;
        case '.': bitmap.setPixel(x, y, ToQRgb(inside)); break;
        default: break;
      }
    }
}

void TRzCustomGlyphButton::ExtractGlyph(int index, QImage& bitmap, int height, int width, const QImage& source) {
  bitmap = source.copy(index * width, 0, width, height).convertToFormat(QImage::Format_RGB32);
}

void TRzCustomGlyphButton::DrawGlyph(TCanvas& canvas, QImage& surface) {
  const QRect place(GlyphPosition(), QSize(FGlyphWidth, FGlyphHeight));
  // An empty cell, as when custom glyphs are on without any image, draws nothing.
  if (place.isEmpty()) return;
  QImage glyph(place.size(), QImage::Format_RGB32);
  glyph.fill(ToQRgb(FTransparentColor));
  // The descendant may leave pixels untouched; they hold the transparent colour and count as
  // background.
  CreateGlyphs(glyph);
  QImage work;
  if (FTransparent) {
    // What lies under the glyph shows through its transparent pixels.
    work = surface.copy(place);
    const QRgb key = ToQRgb(FTransparentColor) & 0xFFFFFF;
    for (int y = 0; y < glyph.height(); ++y)
      for (int x = 0; x < glyph.width(); ++x)
        if ((glyph.pixel(x, y) & 0xFFFFFF) != key) work.setPixel(x, y, glyph.pixel(x, y));
  } else {
    work = glyph;
    ReplaceColor(work, FTransparentColor, Color());
  }
  // Runs after the transparent pixels are resolved, for custom glyphs alone, so their mask colour
  // follows the window colour.
  if (FUseCustomGlyphs) ReplaceColor(work, FWinMaskColor, clWindow);
  if (FTransparent && !UseThemes() && !FUseCustomGlyphs) DrawGlyphMask(work);
  canvas.DrawImage(place, work);
}

void TRzCustomGlyphButton::Paint(TCanvas& canvas) {
  QImage surface(size(), QImage::Format_RGB32);
  {
    // The inner block ends this canvas before the finished surface is drawn on the control.
    TCanvas off(&surface);
    if (FTransparent) {
      off.FillRect(surface.rect(), ParentColorOf(this));
      DrawParentImage(this, off);
    } else {
      off.FillRect(surface.rect(), Color());
    }
    // The background must be in place by now, since a transparent glyph copies it from the
    // surface.
    DrawGlyph(off, surface);
    TRect caption = TRect{0, 0, width(), height()}.Inflated(-1, -1);
    if ((layoutDirection() == Qt::RightToLeft) == (FAlignment == taRightJustify))
      caption.Right -= FGlyphWidth + 4;
    else
      caption.Left += FGlyphWidth + 4;
    // The tab and wrap flags match those in AdjustBounds; otherwise the text could break
    // differently from how it was measured.
    const uint32_t flags =
        (layoutDirection() == Qt::RightToLeft ? DT_RIGHT : 0) | DT_EXPANDTABS | (FWordWrap ? DT_WORDBREAK : 0);
    DrawStyledCaption(off, caption, flags);
    if (Focused() && !Caption().isEmpty()) DrawFocusBorder(off, caption.Inflated(1, 1));
  }
  canvas.DrawImage(rect(), surface);
}

void TRzCustomGlyphButton::SetCheckedSilently(bool value) {
  // Restores the earlier value instead of false, so a call made while clicks are already disabled
  // leaves them disabled.
  const bool disabled = FClicksDisabled;
  FClicksDisabled = true;
  SetChecked(value);
  FClicksDisabled = disabled;
}

void TRzCustomGlyphButton::ActionChange(QAction* action, bool checkDefaults) {
  TRzCustomButton::ActionChange(action, checkDefaults);
  // With checkDefaults, a control that is already checked keeps its state; otherwise the action's
  // state wins.
  if (action->isCheckable() && (!checkDefaults || !Checked())) SetCheckedSilently(action->isChecked());
}

void TRzCustomGlyphButton::keyPressEvent(QKeyEvent* event) {
  if (FTabOnEnter && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    // Enter becomes a Tab press, posted so that it is handled after this event returns, and the
    // base class does not see the Enter.
    QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
    event->accept();
    return;
  }
  TRzCustomButton::keyPressEvent(event);
}

void TRzCustomGlyphButton::mousePressEvent(QMouseEvent* event) {
  // Set before the base handler and cleared after the release handler, so code that runs during
  // either, such as a click, still sees the mouse in use.
  FUsingMouse = true;
  TRzCustomButton::mousePressEvent(event);
}

void TRzCustomGlyphButton::mouseReleaseEvent(QMouseEvent* event) {
  const QPointer<TRzCustomGlyphButton> alive(this);  // the click may free the button
  TRzCustomButton::mouseReleaseEvent(event);
  if (alive) FUsingMouse = false;
}

void TRzCustomGlyphButton::changeEvent(QEvent* event) {
  TRzCustomButton::changeEvent(event);
  // A new font changes the measured caption, so the size has to follow.
  if (event->type() == QEvent::FontChange) AdjustBounds();
}

}  // namespace tavrino::rz
