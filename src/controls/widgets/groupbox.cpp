/*
 * Draws a captioned frame around child controls in one of several styles and keeps the children
 * clear of it. The style ties two methods together: AdjustClientRect reserves the room that Paint
 * later fills with caption and frame, so a change to one usually needs the same change in the
 * other. Setters that alter this room call Realign before they ask for a repaint. The custom style
 * passes painting to the panel base class and is the one style that takes settings from a frame
 * controller. The caption also supplies a keyboard shortcut that moves the focus into the box.
 */
#include "controls/widgets/groupbox.h"

#include <QEvent>
#include <QShortcut>
#include <optional>

#include "controls/base/borders.h"
#include "controls/base/colormath.h"
#include "controls/base/controlfont.h"
#include "controls/base/gradient.h"
#include "controls/base/texthelpers.h"

namespace tavrino::rz {

// The outer border starts as fsNone, which Paint reads as the style's default look and not as a
// missing frame.
TRzCustomGroupBox::TRzCustomGroupBox(QWidget* parent) : TRzCustomPanel(parent) {
  SetBorderOuter(fsNone);
  SetBorderInner(fsNone);
  SetAlignment(taLeftJustify);
  SetAlignmentVertical(avTop);
  resize(width(), 105);
  FCaptionFont = ControlCanvasFont(this);
}

// The style decides how much room AdjustClientRect takes, so the children are laid out again
// before the repaint.
void TRzCustomGroupBox::SetGroupStyle(TRzGroupBoxStyle value) {
  if (FGroupStyle == value) return;
  FGroupStyle = value;
  Realign();
  update();
}

void TRzCustomGroupBox::SetBannerHeight(int value) {
  if (FBannerHeight == value) return;
  FBannerHeight = value;
  Realign();
  update();
}

// From here on changeEvent no longer copies the control's font into the caption font. No Realign
// is needed, as AdjustClientRect measures with the control's font.
void TRzCustomGroupBox::SetCaptionFont(const TCanvasFont& value) {
  FCaptionFont = value;
  FCaptionFontChanged = true;
  update();
}

void TRzCustomGroupBox::AdjustClientRect(TRect& rect) const {
  TRzCustomPanel::AdjustClientRect(rect);
  auto canvas = TCanvas::CreateMeasuringCanvas();
  canvas->Font = ControlCanvasFont(this);
  const int h = canvas->TextHeight(QStringLiteral("Yy"));
  switch (FGroupStyle) {
    case gsStandard:
    case gsFlat: {
      // Same formula as y0 in Paint, the height at which the frame's top edge runs. With h = 16, t
      // is 7: a border width of 0 moves the top down by 16, one of 10 moves it by 7.
      const int t = h / 2 - 1;
      rect.Top += t < BorderWidth() ? t : h - BorderWidth();
      const int shrink = FGroupStyle == gsStandard ? 2 : 1;
      rect = rect.Inflated(-shrink, -shrink);
      break;
    }
    case gsCustom:
      if (!Caption().isEmpty()) rect.Top += h;
      rect = rect.Inflated(-2, -2);
      break;
    case gsTopLine: rect.Top += h; break;
    // A banner height of 0 means one derived from the font: a text height of 16 reserves 24
    // pixels.
    case gsBanner: rect.Top += FBannerHeight != 0 ? FBannerHeight : h + 8; break;
    case gsUnderline: rect.Top += h + 4; break;
  }
}

void TRzCustomGroupBox::UpdateFromFrameController() {
  if (FGroupStyle == gsCustom) TRzCustomPanel::UpdateFromFrameController();
}

void TRzCustomGroupBox::Paint(TCanvas& canvas) {
  canvas.Font = FCaptionFont;
  const int h = canvas.TextHeight(QStringLiteral("Pp"));
  // The frame's top edge runs through the middle of the caption line: a text height of 16 puts it
  // at y = 7.
  const int y0 = h / 2 - 1;
  const int w = width(), ht = height();
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  TRect cr;
  if (!Caption().isEmpty() && FGroupStyle != gsCustom) {
    // Accelerator marks are taken out first, so they do not widen the caption's rectangle.
    const QSize extent = canvas.TextExtent(RemoveAccelerators(Caption()));
    const int cx = extent.width(), cy = extent.height();
    switch (FGroupStyle) {
      case gsStandard:
      // Right-to-left layout mirrors the rectangle: a 50 pixel caption in a box 200 wide spans 8
      // to 58, or 142 to 192 when mirrored.
      case gsFlat: cr = rtl ? TRect{w - cx - 8, 0, w - 8, cy} : TRect{8, 0, 8 + cx, cy}; break;
      case gsTopLine: cr = rtl ? TRect{w - cx - 4, 0, w - 4, cy} : TRect{0, 0, cx + 4, cy}; break;
      case gsBanner: cr = {0, 0, w, FBannerHeight != 0 ? FBannerHeight : cy + 6}; break;
      case gsUnderline: cr = {0, 0, w, cy + 2}; break;
      case gsCustom: break;
    }
  }

  if (FGroupStyle == gsCustom) {
    TRzCustomPanel::Paint(canvas);
    return;
  }

  // A transparent box has no fill to paint over the frame under its caption: the frame leaves it out.
  const std::optional<QRegion> clip = canvas.State.Clip;
  if (!Transparent())
    canvas.FillRect(QRect(0, 0, w, ht), Color());
  else if (FGroupStyle != gsBanner && !cr.IsEmpty())
    canvas.State.Clip = (clip ? *clip : canvas.LogicalToDevice(QRect(0, 0, w, ht)))
                            .subtracted(canvas.LogicalToDevice(cr.ToQRect()));
  const TRect f{0, y0, w, ht};
  const TColor c = AdjustColorLightness(FlatColor(), FlatColorAdjustment());
  auto line = [&canvas](TColor color, int x1, int y1, int x2, int y2) {
    canvas.Pen.Color = color;
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
  };
  switch (FGroupStyle) {
    case gsStandard:
      switch (BorderOuter()) {
        case fsNone: DrawStyledBorder(canvas, f, fsGroove); break;
        case fsFlat: DrawBox(canvas, f, c); break;
        // The inner call draws the first box and returns the rectangle for the second one.
        case fsFlatBold: DrawBox(canvas, DrawBox(canvas, f, c), c); break;
        default: DrawStyledBorder(canvas, f, BorderOuter()); break;
      }
      break;
    case gsTopLine:
      switch (BorderOuter()) {
        case fsNone: DrawStyledBorderSides(canvas, f, fsGroove, SideBit(sdTop)); break;
        case fsFlat: line(c, f.Left + 2, f.Top, f.Right - 2, f.Top); break;
        case fsFlatBold:
          line(c, f.Left + 2, f.Top, f.Right - 2, f.Top);
          line(c, f.Left + 2, f.Top + 1, f.Right - 2, f.Top + 1);
          break;
        default: DrawStyledBorderSides(canvas, f, BorderOuter(), SideBit(sdTop)); break;
      }
      break;
    case gsFlat: {
      const int l = f.Left, t = f.Top, r = f.Right, b = f.Bottom;
      // The four lines stop short of the corners, and single pixels set diagonally inwards join
      // them into a rounded outline.
      line(c, l, t + 2, l, b - 2);
      line(c, l + 2, t, r - 2, t);
      line(c, r - 1, t + 2, r - 1, b - 2);
      line(c, l + 2, b - 1, r - 2, b - 1);
      canvas.SetPixel(l + 1, t + 1, c);
      canvas.SetPixel(r - 2, t + 1, c);
      canvas.SetPixel(r - 2, b - 2, c);
      canvas.SetPixel(l + 1, b - 2, c);
      break;
    }
    case gsBanner: {
      TColor start, stop, frame;
      if (GradientColorStyle() == gcsCustom) {
        start = GradientColorStart();
        stop = GradientColorStop();
        frame = c;
      } else {
        GetGradientGroupColors(GradientColorStyle(), start, stop, frame);
      }
      const int l = cr.Left, t = cr.Top, r = cr.Right, b = cr.Bottom;
      line(frame, l, t + 1, l, b - 1);
      line(frame, l + 1, t, r - 1, t);
      line(frame, r - 1, t + 1, r - 1, b - 1);
      line(frame, l + 1, b - 1, r - 1, b - 1);
      // Inset by one pixel so that the gradient does not cover the outline just drawn.
      FillGradientRect(canvas, cr.Inflated(-1, -1), gdHorizontalEnd, start, stop, 1);
      break;
    }
    case gsUnderline: line(c, cr.Left, cr.Bottom, cr.Right, cr.Bottom); break;
    case gsCustom: break;
  }
  // Has to come before the caption is drawn: the narrowed clip leaves out the very rectangle the
  // text goes into.
  canvas.State.Clip = clip;

  if (!Caption().isEmpty()) {
    // An opaque box wipes the piece of frame line behind the caption here, where a transparent one
    // relied on the clip.
    if (!Transparent() && FGroupStyle != gsBanner) canvas.FillRect(cr.ToQRect(), Color());
    if (FGroupStyle == gsBanner) cr = cr.Inflated(-4, -1);
    canvas.Brush.Style = bsClear;
    canvas.Font = FCaptionFont;
    if (!isEnabled()) canvas.Font.Color = clGrayText;
    const uint32_t align = Alignment() == taLeftJustify ? DT_LEFT : Alignment() == taRightJustify ? DT_RIGHT : DT_CENTER;
    DrawCanvasText(canvas, Caption(), cr, align | DT_SINGLELINE | DT_VCENTER);
    canvas.Brush.Style = bsSolid;
  }
  canvas.Font = ControlCanvasFont(this);
}

void TRzCustomGroupBox::CaptionChanged() {
  // The custom style keeps room for the caption only while there is one.
  if (FGroupStyle == gsCustom) Realign();
  // The old shortcut goes first, or the previous caption's key would stay active. A caption
  // without a mnemonic leaves the pointer null.
  delete FAccelerator;
  FAccelerator = nullptr;
  const QKeySequence mnemonic = QKeySequence::mnemonic(Caption());
  if (mnemonic.isEmpty()) return;
  FAccelerator = new QShortcut(mnemonic, this);
  // The first control inside the box in the window's tab order, at any depth; without one that Tab
  // stops at, the first that takes the focus at all.
  connect(FAccelerator, &QShortcut::activated, this, [this] {
    // The first pass looks for tab stops, the second for any focus policy. Qt's focus chain is a
    // ring, so coming back to the box ends a pass.
    for (const bool tabStop : {true, false})
      for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
            (tabStop ? (w->focusPolicy() & Qt::TabFocus) != 0 : w->focusPolicy() != Qt::NoFocus)) {
          w->setFocus(Qt::ShortcutFocusReason);
          return;
        }
  });
}

void TRzCustomGroupBox::changeEvent(QEvent* event) {
  TRzCustomPanel::changeEvent(event);
  if (event->type() == QEvent::FontChange) {
    // Name and height follow the control; the caption font's other attributes, such as its colour,
    // stay as they are.
    if (!FCaptionFontChanged) {
      const TCanvasFont f = ControlCanvasFont(this);
      FCaptionFont.Name = f.Name;
      FCaptionFont.Height = f.Height;
    }
    Realign();
    update();
  }
}

}  // namespace tavrino::rz
