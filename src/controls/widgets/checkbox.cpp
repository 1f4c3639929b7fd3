/*
 * Cycles a check box through its states by keyboard or click and draws the matching glyph. Input
 * ends in ClickCompleted, which picks the next state; SetState stores it, repaints and then runs
 * Click. CreateGlyphs chooses the picture from FState, the enabled flag and FShowDownVersion,
 * which is set while space is held.
 */
#include "controls/widgets/checkbox.h"

#include <QKeyEvent>

#include "controls/base/glyphs.h"
#include "controls/base/imagelist.h"
#include "platform/graphics/canvas.h"

namespace tavrino::rz {

// Three states, each in a normal, a pressed and a disabled picture.
TRzCustomCheckBox::TRzCustomCheckBox(QWidget* parent) : TRzCustomGlyphButton(parent) { FNumGlyphs = 9; }

TRzCustomCheckBox::~TRzCustomCheckBox() = default;

void TRzCustomCheckBox::SetState(TCheckBoxState value) {
  if (FState == value) return;
  FState = value;
  repaint();
  // Comes last: the handler reads the new state, and no member is touched after it.
  if (!FClicksDisabled) Click();
}

void TRzCustomCheckBox::InitState(TCheckBoxState value) {
  if (FState == value) return;
  FState = value;
  repaint();
}

void TRzCustomCheckBox::ClickCompleted() {
  // Stops the mouse on a read-only box; the keyboard paths test ReadOnly before they get here.
  if (FUsingMouse && ReadOnly()) return;
  switch (FState) {
    case cbUnchecked: SetState(FAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

void TRzCustomCheckBox::DialogChar() {
  if (!isVisible() || !isEnabled()) return;
  setFocus(Qt::ShortcutFocusReason);
  // Setting the focus can fail or be undone by a focus handler; the box then stays unchanged.
  if (!hasFocus() || ReadOnly()) return;
  ClickCompleted();
  repaint();
}

void TRzCustomCheckBox::keyPressEvent(QKeyEvent* event) {
  TRzCustomGlyphButton::keyPressEvent(event);
  if (ReadOnly() || event->isAutoRepeat()) return;
  if (event->key() == Qt::Key_Escape) {
    // Cancels a held space; the form's cancel button still sees the key.
    FKeyToggle = false;
    FShowDownVersion = false;
    repaint();
  } else if (event->key() == Qt::Key_Space) {
    FKeyToggle = true;
    FShowDownVersion = true;
    repaint();
    event->accept();
  }
}

void TRzCustomCheckBox::keyReleaseEvent(QKeyEvent* event) {
  TRzCustomGlyphButton::keyReleaseEvent(event);
  if (ReadOnly() || event->key() != Qt::Key_Space || event->isAutoRepeat()) return;
  FShowDownVersion = false;
  event->accept();
  const QPointer<TRzCustomCheckBox> alive(this);
  // Escape or a lost focus since the press has cleared FKeyToggle, and the release then toggles
  // nothing.
  if (FKeyToggle) ClickCompleted();
  if (alive) repaint();  // the click may free the box
}

void TRzCustomCheckBox::focusOutEvent(QFocusEvent* event) {
  TRzCustomGlyphButton::focusOutEvent(event);
  // The space's release goes to whatever has the focus now, so the press it began is over.
  FKeyToggle = false;
  FShowDownVersion = false;
  repaint();
}

void TRzCustomCheckBox::CreateGlyphs(QImage& bitmap) {
  const int s = FState;
  const bool enabled = isEnabled();
  TCustomImageList* list = CustomGlyphImages();
  if (UseCustomGlyphs() && list) {
    // Pictures lie in rows of three: a checked box (1) uses 1, pressed 4, disabled 7. The hot row
    // from 9 on is used only if the list has more than 9 pictures.
    const int index = !enabled ? 6 + s : FShowDownVersion ? 3 + s : GlyphHot() && list->Count() > 9 ? 9 + s : s;
    TCanvas canvas(&bitmap);
    canvas.FillRect(bitmap.rect(), TransparentColor());
    list->Draw(canvas, 0, 0, index);
    return;
  }
  if (UseCustomGlyphs() && !CustomGlyphs().isNull()) {
    const int index = !enabled ? 6 + s : FShowDownVersion ? 3 + s : s;
    ExtractGlyph(index, bitmap, FGlyphHeight, FGlyphWidth, CustomGlyphs());
    return;
  }
  const TRect r{0, 0, bitmap.width(), bitmap.height()};
  // A grayed box is the checked one in grey on the button face.
  if (!FHotTrack) DrawClassicFace(bitmap, false, FState == cbGrayed);
  TCanvas canvas(&bitmap);
  if (FHotTrack) {
    TGlyphColors colors{FrameColor(), FHighlightColor, FillColor(), FocusColor(), DisabledColor(), clNone, clNone,
                        ReadOnlyColor(), ReadOnly(), ReadOnlyColorOnFocus()};
    // Fills in the two hot colours left as clNone above.
    HotTrackColors(colors.HotStartColor, colors.HotEndColor);
    DrawCheckBoxGlyph(canvas, r, FState, GlyphDrawState(), Focused(), HotTrackStyle(), colors);
    return;
  }
  // The tick is grey for a disabled box as well as for a grayed one.
  const TColor mark = enabled && FState == cbChecked ? clWindowText : clBtnShadow;
  if (FState != cbUnchecked) DrawCheckTick(canvas, r.Left, r.Top, mark);
}

}  // namespace tavrino::rz
