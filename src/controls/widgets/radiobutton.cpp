/*
 * Gives a radio button its exclusive checking, its keyboard behaviour and its glyph. Siblings are
 * looked up among the parent's children each time, so no group object is kept. A click, keyboard
 * focus and outside code meet in SetChecked, which clears the siblings before it clicks; an arrow
 * key only moves the focus, and the checking follows from focusInEvent. CreateGlyphs draws from an
 * image list, a glyph strip, the hot-track style or the classic face, tried in that order.
 */
#include "controls/widgets/radiobutton.h"

#include <QApplication>
#include <QKeyEvent>

#include "controls/base/colormath.h"
#include "controls/base/glyphs.h"
#include "controls/base/imagelist.h"
#include "platform/graphics/canvas.h"

namespace tavrino::rz {
namespace {

// The classic dot: a 5 x 5 square without its corners.
constexpr const char* kDot[5] = {" ### ", "#####", "#####", "#####", " ### "};

}  // namespace

TRzRadioButton::TRzRadioButton(QWidget* parent) : TRzCustomGlyphButton(parent) {
  FNumGlyphs = 6;
  setFocusPolicy(Qt::ClickFocus);
}

TRzRadioButton::~TRzRadioButton() = default;

void TRzRadioButton::SetChecked(bool value) {
  // Also ends the walk below: a sibling told to uncheck returns before it would walk the group
  // itself, and one already unchecked stops here.
  if (FChecked == value) return;
  FChecked = value;
  setFocusPolicy(value ? Qt::StrongFocus : Qt::ClickFocus);
  repaint();
  if (!value) return;
  if (parentWidget())
    for (QObject* child : parentWidget()->children())
      if (auto* other = qobject_cast<TRzRadioButton*>(child); other && other != this) other->SetChecked(false);
  if (!FClicksDisabled) Click();
}

void TRzRadioButton::SetReadOnly(bool value) {
  // Each sibling told below walks the group in turn and comes back here. The equal value ends
  // that, so the base must store the value before the walk.
  if (ReadOnly() == value) return;
  TRzCustomGlyphButton::SetReadOnly(value);
  repaint();
  if (parentWidget())
    for (QObject* child : parentWidget()->children())
      if (auto* other = qobject_cast<TRzRadioButton*>(child); other && other != this) other->SetReadOnly(value);
}

void TRzRadioButton::ClickCompleted() {
  if (!FChecked && !ReadOnly()) SetChecked(true);
}

void TRzRadioButton::DialogChar() {
  // Focus alone is enough: the shortcut reason passes the switch in focusInEvent, which then
  // checks the button.
  if (isVisible() && isEnabled()) setFocus(Qt::ShortcutFocusReason);
}

// Focus that came from the keyboard checks the button.
void TRzRadioButton::focusInEvent(QFocusEvent* event) {
  TRzCustomGlyphButton::focusInEvent(event);
  // A mouse click is checked by ClickCompleted instead; a closing menu or a reactivated window
  // only hands the focus back, which must not change the choice.
  switch (event->reason()) {
    case Qt::MouseFocusReason:
    case Qt::PopupFocusReason:
    case Qt::ActiveWindowFocusReason: return;
    default: break;
  }
  // Asked of the buttons held now, not of FUsingMouse: a press whose release went elsewhere (a menu opened on
  // the press, a drag) leaves that flag set for good.
  if (QGuiApplication::mouseButtons() != Qt::NoButton || ReadOnly()) return;
  SetChecked(true);
}

// The arrow keys move the focus to the previous or next radio button of the parent, round the end, as
// the form's arrow handling does before any control's own dialog-key step hears of the key; so Down
// moves on rather than clicking the button it is on.
void TRzRadioButton::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool back = key == Qt::Key_Up || key == Qt::Key_Left;
  const bool forward = key == Qt::Key_Down || key == Qt::Key_Right;
  if ((!back && !forward) || (event->modifiers() & ~Qt::KeypadModifier) || !parentWidget()) {
    TRzCustomGlyphButton::keyPressEvent(event);
    return;
  }
  std::vector<TRzRadioButton*> group;
  // This button is taken even when hidden or disabled, so the search below finds it and the group
  // is never empty.
  for (QObject* child : parentWidget()->children())
    if (auto* radio = qobject_cast<TRzRadioButton*>(child); radio && (radio == this || (radio->isVisible() && radio->isEnabled())))
      group.push_back(radio);
  const auto self = std::find(group.begin(), group.end(), this) - group.begin();
  const auto n = static_cast<std::ptrdiff_t>(group.size());
  // Adding n - 1 steps back without going below zero: of three buttons, back from 0 gives (0 + 2)
  // % 3 = 2, and forward from 2 gives 0.
  TRzRadioButton* next = group[static_cast<size_t>((self + (back ? n - 1 : 1)) % n)];
  if (next != this) next->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
  event->accept();
}

void TRzRadioButton::mouseDoubleClickEvent(QMouseEvent* event) {
  TRzCustomGlyphButton::mouseDoubleClickEvent(event);
  if (OnDblClick) OnDblClick(this);
}

void TRzRadioButton::CreateGlyphs(QImage& bitmap) {
  const int s = FChecked ? 1 : 0;
  const bool enabled = isEnabled();
  TCustomImageList* list = CustomGlyphImages();
  if (UseCustomGlyphs() && list) {
    // s picks the checked half of a pair: down and checked is 2 + 1 = 3. Disabled wins over down,
    // and down over hot, whose pair at 6 needs a list of more than six images.
    const int index = !enabled ? 4 + s : FShowDownVersion ? 2 + s : GlyphHot() && list->Count() > 6 ? 6 + s : s;
    TCanvas canvas(&bitmap);
    canvas.FillRect(bitmap.rect(), TransparentColor());
    list->Draw(canvas, 0, 0, index);
    return;
  }
  if (UseCustomGlyphs() && !CustomGlyphs().isNull()) {
    const int index = !enabled ? 4 + s : FShowDownVersion ? 2 + s : s;
    ExtractGlyph(index, bitmap, FGlyphHeight, FGlyphWidth, CustomGlyphs());
    return;
  }
  if (FHotTrack) {
    TCanvas canvas(&bitmap);
    TGlyphColors colors{FrameColor(), FHighlightColor, FillColor(), FocusColor(), DisabledColor(), clNone, clNone,
                        ReadOnlyColor(), ReadOnly(), ReadOnlyColorOnFocus()};
    HotTrackColors(colors.HotStartColor, colors.HotEndColor);
    DrawRadioGlyph(canvas, {0, 0, bitmap.width(), bitmap.height()}, FChecked, GlyphDrawState(), Focused(),
                   HotTrackStyle(), colors, Color(), FTransparent, clOlive);
    return;
  }
  DrawClassicFace(bitmap, true);
  if (!FChecked) return;
  const QRgb dot = ToQRgb(enabled ? clWindowText : clBtnShadow);
  // The dot covers 4 to 8 both ways, centred in a 13-pixel glyph; the bounds test clips it in a
  // smaller one.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x)
      if (kDot[y][x] == '#' && 4 + x < bitmap.width() && 4 + y < bitmap.height()) bitmap.setPixel(4 + x, 4 + y, dot);
}

void TRzRadioButton::DrawGlyphMask(QImage& bitmap) {
  if (bitmap.width() < 13 || bitmap.height() < 13) return;
  auto blend = [&](std::initializer_list<std::pair<int, int>> points, uint8_t weight) {
    for (auto [x, y] : points)
      bitmap.setPixel(x, y, ToQRgb(BlendColors(FrameColor(), FromQRgb(bitmap.pixel(x, y)), weight)));
  };
  // Each pixel is read back and mixed with the frame colour, so the glyph must already be drawn,
  // and a second pass would blend it again.
  blend({{4, 0}, {8, 0}, {2, 1}, {10, 1}, {1, 2}, {11, 2}, {0, 4}, {12, 4}, {0, 8}, {12, 8}, {1, 10}, {11, 10},
         {2, 11}, {10, 11}, {4, 12}, {8, 12}},
        128);
  blend({{3, 0}, {9, 0}, {0, 3}, {12, 3}, {0, 9}, {12, 9}, {3, 12}, {9, 12}}, 40);
}

}  // namespace tavrino::rz
