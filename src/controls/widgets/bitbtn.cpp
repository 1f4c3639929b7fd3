/*
 * Implements a push button that shows a picture beside its caption. The picture comes from a glyph
 * strip, an image list or a stock kind, and SetKind fills in caption, modal result and glyph
 * together. For painting, GetTextRect and GetImageRect each start from the base button's text
 * rectangle and split it using the same margin, spacing, layout and picture size, so a change to
 * one usually needs its match in the other. PaintCaption then lets the base class paint the
 * caption and adds the picture.
 */
#include "controls/widgets/bitbtn.h"

#include <array>
#include <optional>

#include "controls/base/actions.h"
#include "controls/base/controlfont.h"
#include "controls/base/imagelist.h"
#include "platform/graphics/canvas.h"

namespace tavrino::rz {
namespace {

struct TKindInfo {
  const char* Caption;
  int ModalResult;
  const char* Resource;
};

// Indexed by the ordinal of TBitBtnKind, so rows must stay in enum order: bkYes is 4 and reads
// "&Yes" with result 6. A new kind also needs a larger cache in GetKindGlyph.
constexpr std::array<TKindInfo, 11> kKinds{{
    {"", 0, nullptr},
    {"OK", 1, "RZCOMMON_OK"},
    {"Cancel", 2, "RZCOMMON_CANCEL"},
    {"&Help", 0, "RZCOMMON_HELP"},
    {"&Yes", 6, "RZCOMMON_YES"},
    {"&No", 7, "RZCOMMON_NO"},
    {"&Close", 0, "RZCOMMON_CLOSE"},
    {"Abort", 3, "RZCOMMON_ABORT"},
    {"&Retry", 4, "RZCOMMON_RETRY"},
    {"&Ignore", 5, "RZCOMMON_IGNORE"},
    {"&All", 8, "RZCOMMON_ALL"},
}};

bool KindIsDefault(TBitBtnKind kind) { return kind == bkOK || kind == bkYes; }
bool KindIsCancel(TBitBtnKind kind) { return kind == bkCancel || kind == bkNo; }

// A bitmap's transparent colour is its bottom-left pixel: the whole strip's, for each of its cells.
QImage WithTransparency(const QImage& cell, QRgb transparent) {
  QImage image = cell.convertToFormat(QImage::Format_ARGB32);
  if (image.isNull()) return image;
  // Alpha is left out of the comparison, so only the colour counts. Every pixel of that colour
  // becomes transparent, inside the picture as well as around it.
  const QRgb key = transparent & 0xFFFFFF;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == key) image.setPixel(x, y, 0);
  return image;
}

}  // namespace

const QImage& GetKindGlyph(TBitBtnKind kind) {
  // An unset slot means not tried yet, while a null image means tried without success.
  static std::array<std::optional<QImage>, 11> cache;
  auto& slot = cache[kind];
  if (!slot) {
    // The slot is filled before loading, so a picture that cannot be read is not tried again.
    slot.emplace();
    if (const char* name = kKinds[kind].Resource)
      slot->load(QStringLiteral(":/controls/%1.xpm").arg(QLatin1String(name)));
    // Kept without alpha, because DrawGlyphImage works out transparency from the corner pixel.
    if (!slot->isNull()) *slot = slot->convertToFormat(QImage::Format_RGB32);
  }
  return *slot;
}

QString KindCaption(TBitBtnKind kind) { return QString::fromLatin1(kKinds[kind].Caption); }
int KindModalResult(TBitBtnKind kind) { return kKinds[kind].ModalResult; }

TRzBitBtn::TRzBitBtn(QWidget* parent) : TRzButton(parent) {}

TRzBitBtn::~TRzBitBtn() = default;

void TRzBitBtn::SetGlyph(const QImage& value) {
  FGlyph = value;
  // Makes the next Kind() read bkCustom, even if the image equals the stock one.
  FModifiedGlyph = true;
  GlyphBitmapChanged();
}

void TRzBitBtn::GlyphBitmapChanged() {
  // A strip of square cells reveals its own count: 64 x 16 gives 4 and 32 x 16 gives 2, while 80 x
  // 16 would give 5 and is taken as one picture. A width that is no multiple of the height, such
  // as 40 x 16, keeps the current count, and so does an empty image.
  if (FGlyph.height() != 0 && FGlyph.width() % FGlyph.height() == 0) {
    int n = FGlyph.width() / FGlyph.height();
    if (n < 1 || n > 4) n = 1;
    SetNumGlyphs(n);
  }
  // Needed even after SetNumGlyphs, which does not repaint when the count stays the same.
  update();
}

// Reading has a lasting effect: a mismatch is stored as bkCustom, so putting the old property
// values back does not restore the kind. A changed caption does not count as a mismatch.
TBitBtnKind TRzBitBtn::Kind() {
  if (FKind != bkCustom &&
      (Default() != KindIsDefault(FKind) || Cancel() != KindIsCancel(FKind) ||
       ModalResult() != KindModalResult(FKind) || FModifiedGlyph))
    FKind = bkCustom;
  return FKind;
}

void TRzBitBtn::SetKind(TBitBtnKind value) {
  // Compared with what Kind reads, not with the field: a kind whose Default, Cancel, ModalResult or
  // Glyph was changed since is custom, and choosing it again must bring all of them back.
  if (value == Kind()) return;
  if (value != bkCustom) {
    SetDefault(KindIsDefault(value));
    SetCancel(KindIsCancel(value));
    SetCaption(KindCaption(value));
    SetModalResult(KindModalResult(value));
    // Assigned directly and not through SetGlyph, which would mark the glyph as modified and turn
    // the kind back into bkCustom.
    FGlyph = GetKindGlyph(value);
    SetNumGlyphs(2);
    FModifiedGlyph = false;
  }
  // Set last, so a Kind() call made while the properties above are half changed cannot leave
  // bkCustom behind. Choosing bkCustom itself keeps the present caption, glyph and results.
  FKind = value;
  update();
}

// These setters accept any value and repaint only on a change. SetMargin is written out separately
// because it has a lower limit.
#define RZ_SETTER(Type, Name, Field) \
  void TRzBitBtn::Set##Name(Type value) { \
    if (Field == value) return;           \
    Field = value;                        \
    update();                             \
  }
RZ_SETTER(TButtonLayout, Layout, FLayout)
RZ_SETTER(int, NumGlyphs, FNumGlyphs)
RZ_SETTER(int, Spacing, FSpacing)
RZ_SETTER(int, ImageIndex, FImageIndex)
RZ_SETTER(int, DisabledIndex, FDisabledIndex)
#undef RZ_SETTER

void TRzBitBtn::ActionChange(QAction* action, bool checkDefaults) {
  TRzButton::ActionChange(action, checkDefaults);
  // With checkDefaults an image index already set on the button wins over the action's; without it
  // the action's index replaces it.
  if (!checkDefaults || FImageIndex == -1) SetImageIndex(ActionImageIndex(action));
}

void TRzBitBtn::SetMargin(int value) {
  // -1 is the lowest value accepted; for a picture above or below the caption it means centring
  // the two as a block.
  if (value == FMargin || value < -1) return;
  FMargin = value;
  update();
}

void TRzBitBtn::SetImages(TCustomImageList* value) {
  // Without this the previous list would go on repainting the button after being replaced.
  if (FImages) disconnect(FImages, nullptr, this, nullptr);
  FImages = value;
  // Painting what is already invalid is all a changed list needs; a freed list leaves the pointer empty.
  if (value) connect(value, &TCustomImageList::Change, this, [this] { repaint(); });
  update();
}

bool TRzBitBtn::HasImage() const { return UsesImageList() || !FGlyph.isNull(); }

QPoint TRzBitBtn::GetImageExtent() const {
  if (UsesImageList()) return {FImages->Width(), FImages->Height()};
  // One cell of the strip: 32 pixels wide with 2 glyphs gives 16. The test avoids dividing by a
  // count of 0.
  return {FNumGlyphs > 0 ? FGlyph.width() / FNumGlyphs : 0, FGlyph.height()};
}

int TRzBitBtn::CaptionHeight() const {
  auto canvas = TCanvas::CreateMeasuringCanvas();
  canvas->Font = ControlCanvasFont(this);
  // The base version is named explicitly because this class's GetTextRect can call CaptionHeight,
  // and the two would recurse without end.
  QRect r = TRzButton::GetTextRect().ToQRect();
  canvas->DrawText(Caption(), r, DT_CALCRECT | DT_EXPANDTABS | DT_WORDBREAK | DT_VCENTER | DT_CENTER);
  return r.height();
}

namespace {
TButtonLayout EffectiveLayout(TButtonLayout layout, const QWidget* control) {
  // Only the left layout is mirrored in right-to-left mode; blGlyphRight stays on the right.
  return layout == blGlyphLeft && control->layoutDirection() == Qt::RightToLeft ? blGlyphRight : layout;
}
}  // namespace

TRect TRzBitBtn::GetTextRect() const {
  TRect r = TRzButton::GetTextRect();
  if (!HasImage()) return r;
  const QPoint s = GetImageExtent();
  const TButtonLayout layout = EffectiveLayout(FLayout, this);
  const int m = FMargin, p = FSpacing;
  // With margin 2, a picture 16 wide and spacing 4 the caption starts 22 further right.
  if (layout == blGlyphLeft) r.Left += m + s.x() + p;
  if (layout == blGlyphRight) r.Right -= m + s.x() + p;
  if (m >= 0) {
    if (layout == blGlyphTop) r.Top += m + s.y() + p;
    if (layout == blGlyphBottom) r.Bottom -= m + s.y() + p;
  } else if (layout == blGlyphTop || layout == blGlyphBottom) {
    const int h = CaptionHeight();
    // The space left over is halved. In a button 40 high with a picture of 16, a caption of 13 and
    // spacing 4, d is 7 / 2 = 3, so a caption below its picture moves down by 19. GetImageRect
    // computes the same d and must stay in step.
    const int d = (height() - s.y() - h - p) / 2;
    r.Top += layout == blGlyphTop ? d + s.y() : d;
    r.Bottom = r.Top + h;
  }
  return r;
}

void TRzBitBtn::GetImageRect(TRect& r) const {
  r = TRzButton::GetTextRect();
  const bool themed = UseThemes();
  // Both edges move together, so the size used for centring is unchanged. The last step moves the
  // picture the other way: with themes one left here and two right there, otherwise one up and
  // left here and one down and right there.
  if (FShowDownVersion) r = {r.Left - 1, r.Top - (themed ? 0 : 1), r.Right - 1, r.Bottom - (themed ? 0 : 1)};
  const QPoint s = GetImageExtent();
  const TButtonLayout layout = EffectiveLayout(FLayout, this);
  const int m = FMargin;
  if (m >= 0) {
    switch (layout) {
      case blGlyphLeft: r.Left += m; break;
      // Measured back from the right edge: with Right at 100, margin 2 and width 16 the picture
      // starts at 82.
      case blGlyphRight: r.Left = r.Right - m - s.x(); break;
      case blGlyphTop: r.Top += m; break;
      case blGlyphBottom: r.Top = r.Bottom - m - s.y(); break;
    }
  } else {
    // The caption is measured only for the vertical layouts, where its height decides the
    // position.
    const int h = layout == blGlyphTop || layout == blGlyphBottom ? CaptionHeight() : 0;
    const int d = (height() - s.y() - h - FSpacing) / 2;
    switch (layout) {
      case blGlyphLeft: break;
      case blGlyphRight: r.Left = r.Right - s.x(); break;
      case blGlyphTop: r.Top = d; break;
      case blGlyphBottom: r.Top += h + d; break;
    }
  }
  // Centres the picture on the axis the layout leaves open. Adding 1 rounds an odd remainder up:
  // 21 high with a picture of 16 gives an offset of 3, not 2.
  if (layout == blGlyphLeft || layout == blGlyphRight)
    r.Top += (r.Bottom - r.Top - s.y() + 1) / 2;
  else
    r.Left += (r.Right - r.Left - s.x() + 1) / 2;
  r.Right = r.Left + s.x();
  r.Bottom = r.Top + s.y();
  if (FShowDownVersion) r = themed ? TRect{r.Left + 2, r.Top, r.Right + 2, r.Bottom} : TRect{r.Left + 1, r.Top + 1, r.Right + 1, r.Bottom + 1};
}

QRect TRzBitBtn::ImageRect() const {
  TRect r;
  GetImageRect(r);
  return r.ToQRect();
}

void TRzBitBtn::PaintCaption(TCanvas& canvas) {
  TRzButton::PaintCaption(canvas);
  TRect r;
  GetImageRect(r);
  // A stock kind shows its own glyph even when an image list is assigned.
  if (Kind() == bkCustom && UsesImageList())
    DrawListImage(canvas, r);
  else if (!FGlyph.isNull())
    DrawGlyphImage(canvas, r);
}

void TRzBitBtn::DrawListImage(TCanvas& canvas, const TRect& r) {
  // A separate disabled picture is drawn with the enabled look, since it already shows the state.
  // Without one, the normal picture is drawn and the list is told whether the button is enabled.
  if (FDisabledIndex != -1) {
    const int index = isEnabled() ? FImageIndex : FDisabledIndex;
    if (index != -1) FImages->Draw(canvas, r.Left, r.Top, index, true);
  } else if (FImageIndex != -1) {
    FImages->Draw(canvas, r.Left, r.Top, FImageIndex, isEnabled());
  }
}

void TRzBitBtn::DrawGlyphImage(TCanvas& canvas, const TRect& r) {
  const int w = r.Width(), h = r.Height();
  // Also stops here when the glyph count is 0, as the picture width is then 0.
  if (w <= 0 || h <= 0) return;
  int cell = 0;
  // Cells run normal, disabled, down, exclusive, and a state whose cell the strip lacks uses the
  // normal one. Exclusive and down are tested before disabled. In a 64 x 16 strip cell 3 is copied
  // from x = 48.
  if (FNumGlyphs == 4 && State() == bsExclusive)
    cell = 3;
  else if (FNumGlyphs >= 3 && (State() == bsDown || FShowDownVersion))
    cell = 2;
  else if (FNumGlyphs >= 2 && !isEnabled())
    cell = 1;
  // The glyph's transparent pixels leave the face painted beneath.
  canvas.DrawImage(r.ToQRect(), WithTransparency(FGlyph.copy(cell * w, 0, w, h), FGlyph.pixel(0, FGlyph.height() - 1)));
}

}  // namespace tavrino::rz
