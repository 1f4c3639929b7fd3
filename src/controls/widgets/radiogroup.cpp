/*
 * Fills a group box with one radio button per item and keeps the index of the chosen one. New
 * items make or delete buttons, then captions, the checked state and the layout follow. A choice
 * by mouse, keyboard or SetItemIndex checks a button, whose click arrives in ButtonClick; there
 * OnChanging may refuse it, and the index is stored or the old button restored. FUpdating mutes
 * ButtonClick while the group itself sets the checks. ArrangeButtons hands the group's look and
 * the bounds to the buttons, so a setter that changes either must run it.
 */
#include "controls/widgets/radiogroup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <algorithm>

#include "controls/base/controlfont.h"
#include "controls/base/framecontroller.h"
#include "controls/base/glyphs.h"
#include "controls/base/texthelpers.h"
#include "platform/graphics/canvas.h"

namespace tavrino::rz {

TRzGroupButton::TRzGroupButton(TRzCustomRadioGroup* radioGroup) : TRzRadioButton(radioGroup), FGroup(radioGroup) {
  FGroup->FButtons.push_back(this);
  SetAlignmentVertical(avCenter);
  SetAutoSize(true);
  SetWordWrap(false);
  // Hidden until ArrangeButtons has given it a place.
  setVisible(false);
  setEnabled(radioGroup->isEnabled());
  OnClick = [radioGroup](QObject* sender) { radioGroup->ButtonClick(sender); };
}

TRzGroupButton::~TRzGroupButton() {
  auto& buttons = FGroup->FButtons;
  buttons.erase(std::remove(buttons.begin(), buttons.end(), this), buttons.end());
}

void TRzGroupButton::mousePressEvent(QMouseEvent* event) {
  if (FGroup->CanModify()) TRzRadioButton::mousePressEvent(event);
}

void TRzGroupButton::mouseReleaseEvent(QMouseEvent* event) {
  if (FInClick || !FGroup->CanModify()) return;
  FInClick = true;
  // Cleared however the click ends (a handler raising), unless a handler freed the button.
  const QPointer<TRzGroupButton> alive(this);
  const auto done = qScopeGuard([&alive] {
    if (alive) alive->FInClick = false;
  });
  TRzRadioButton::mouseReleaseEvent(event);
}

void TRzGroupButton::keyPressEvent(QKeyEvent* event) {
  const bool changes = event->key() == Qt::Key_Space || event->key() == Qt::Key_Backspace;
  if (changes && !FGroup->CanModify()) {
    event->accept();
    return;
  }
  TRzRadioButton::keyPressEvent(event);
  FGroup->GroupKeyPress(event);
}

TRzCustomRadioGroup::TRzCustomRadioGroup(QWidget* parent) : TRzCustomGroupBox(parent) {
  FItemFont = QFont(QStringLiteral("Tahoma"));
  FItemFont.setPointSize(8);
}

TRzCustomRadioGroup::~TRzCustomRadioGroup() {
  // The buttons go while FButtons still lives: left to Qt's own child deletion, they would erase
  // themselves from a destroyed list. FUpdating keeps a button checked meanwhile from reaching the
  // handlers.
  FUpdating = true;
  SetButtonCount(0);
}

TRzGroupButton* TRzCustomRadioGroup::GetButton(int index) const {
  return index >= 0 && index < ButtonCount() ? FButtons[static_cast<size_t>(index)] : nullptr;
}

void TRzCustomRadioGroup::SetItems(const QStringList& value) {
  FItems = value;
  // With five items and index 4, two new items give index 1, an empty list -1. UpdateButtons
  // checks that button with ButtonClick muted, so the check runs no handler.
  if (FItemIndex >= FItems.size()) FItemIndex = static_cast<int>(FItems.size()) - 1;
  UpdateButtons();
}

// The buttons enter and leave FButtons in their own constructor and destructor, which is what
// moves ButtonCount and ends both loops.
void TRzCustomRadioGroup::SetButtonCount(int value) {
  while (ButtonCount() < value) new TRzGroupButton(this);
  while (ButtonCount() > value) delete FButtons.back();
}

void TRzCustomRadioGroup::UpdateButtons() {
  SetButtonCount(static_cast<int>(FItems.size()));
  {
    const QScopedValueRollback<bool> updating(FUpdating, true);
    for (int i = 0; i < ButtonCount(); ++i) FButtons[static_cast<size_t>(i)]->SetCaption(FItems[i]);
    if (TRzGroupButton* button = GetButton(FItemIndex)) button->SetChecked(true);
  }
  ArrangeButtons();
  update();
}

void TRzCustomRadioGroup::SetItemIndex(int value) {
  // Without buttons the range is only -1, so items must be set before an index; with three
  // buttons, 9 becomes 2.
  value = std::clamp(value, -1, ButtonCount() - 1);
  if (value == FItemIndex) return;
  // Unchecking a button does not click it, so going to -1 asks no OnChanging and runs no OnClick.
  if (value == -1) {
    if (TRzGroupButton* old = GetButton(FItemIndex)) old->SetChecked(false);
    FItemIndex = -1;
    return;
  }
  // Checking the new button unchecks the old one and goes through ButtonClick, which stores the index
  // or, refused, puts the old button back.
  GetButton(value)->SetChecked(true);
}

bool TRzCustomRadioGroup::DoChanging(int newIndex) {
  bool allow = true;
  if (OnChanging) OnChanging(this, newIndex, allow);
  return allow;
}

void TRzCustomRadioGroup::ButtonClick(QObject* sender) {
  if (FUpdating) return;
  const auto it = std::find(FButtons.begin(), FButtons.end(), sender);
  if (it == FButtons.end()) return;
  const int index = static_cast<int>(it - FButtons.begin());
  const QPointer<TRzCustomRadioGroup> alive(this);
  // The sender is already checked and the old button unchecked, but FItemIndex still holds the old
  // choice while OnChanging runs. The handler may free the group.
  const bool allowed = DoChanging(index);
  if (!alive) return;
  if (allowed) {
    FItemIndex = index;
    if (OnClick) OnClick(this);
    return;
  }
  // Muted, or checking the old button would ask OnChanging again. With 0 chosen and 2 refused, 0
  // is checked, which unchecks 2, and FItemIndex stays 0.
  const QScopedValueRollback<bool> updating(FUpdating, true);
  if (TRzGroupButton* old = GetButton(FItemIndex)) {
    old->SetChecked(true);  // unchecks the sender
    if (static_cast<QWidget*>(sender)->hasFocus()) old->setFocus();
  } else {
    static_cast<TRzGroupButton*>(sender)->SetChecked(false);
  }
}

void TRzCustomRadioGroup::SetColumns(int value) {
  // At least 1, since ArrangeButtons divides by it.
  value = std::clamp(value, 1, 16);
  if (value == FColumns) return;
  FColumns = value;
  ArrangeButtons();
  update();
}

void TRzCustomRadioGroup::SetItemFont(const QFont& value) {
  if (value != FItemFont) {
    FItemFont = value;
    // From now on changeEvent no longer takes the group's own font for the items.
    FItemFontChanged = true;
    ItemFontChanged();
  }
  ArrangeButtons();
}

void TRzCustomRadioGroup::ItemFontChanged() {
  // Overwrites a height given by SetItemHeight, so that call belongs after the one that sets the
  // font.
  FItemHeight = FontLineHeight(CanvasFontOf(FItemFont, clWindowText));
  ArrangeButtons();
  update();
}

void TRzCustomRadioGroup::SetItemHeight(int value) {
  if (value == FItemHeight) return;
  FItemHeightChanged = true;
  FItemHeight = value;
  ArrangeButtons();
}

void TRzCustomRadioGroup::SetUseCustomGlyphs(bool value) {
  // No return on an equal value: new images reach the glyph size and the buttons through this call
  // even when the flag stays as it was.
  FUseCustomGlyphs = value;
  CustomGlyphSize(value, FCustomGlyphImages, FCustomGlyphs, FNumGlyphs, FGlyphWidth, FGlyphHeight);
  ArrangeButtons();
}

void TRzCustomRadioGroup::SetCustomGlyphs(const QImage& value) {
  FCustomGlyphs = value;
  SetUseCustomGlyphs(!value.isNull());
}

void TRzCustomRadioGroup::SetCustomGlyphImages(TCustomImageList* value) {
  disconnect(FCustomGlyphImagesLink);
  disconnect(FCustomGlyphImagesGone);
  FCustomGlyphImages = value;
  if (value) {
    FCustomGlyphImagesLink = connect(value, &TCustomImageList::Change, this, [this] {
      SetUseCustomGlyphs(FCustomGlyphImages && FCustomGlyphImages->Count() > 0);
    });
    // Kept on, the buttons would size their glyphs from a strip that is not there and show none.
    FCustomGlyphImagesGone = connect(value, &QObject::destroyed, this, [this] {
      // Cleared first, since SetUseCustomGlyphs hands the pointer to the size calculation and,
      // through ArrangeButtons, to the buttons.
      FCustomGlyphImages = nullptr;
      SetUseCustomGlyphs(!FCustomGlyphs.isNull());
    });
  }
  SetUseCustomGlyphs(value && value->Count() > 0);
}

int TRzCustomRadioGroup::CaptionWidth(const QString& caption) const {
  auto canvas = TCanvas::CreateMeasuringCanvas();
  canvas->Font = CanvasFontOf(FItemFont, clWindowText);
  QRect r(0, 0, 0, 0);
  // Measured only, nothing is drawn. The accelerator marks are taken out first, as DT_NOPREFIX
  // would count their ampersands.
  canvas->DrawText(RemoveAccelerators(caption.trimmed()), r, DT_CALCRECT | DT_EXPANDTABS | DT_NOPREFIX | DT_SINGLELINE);
  return r.width();
}

void TRzCustomRadioGroup::ArrangeButtons() {
  if (FButtons.empty()) return;
  const int count = ButtonCount();
  // Rounded up, and items run down a column first: seven in three columns make (7 + 2) / 3 = 3
  // rows, so item 4 sits in column 1, row 1. The column i / rows thus stays below FColumns.
  const int rows = (count + FColumns - 1) / FColumns;
  // Used when evenly spaced: width 200, no border, start 8 and three columns give (200 - 8 - 10) /
  // 3 = 60.
  const int cw = (width() - FStartXPos - 2 * BorderWidth() - 10) / FColumns;
  TRect r = GetClientRect();
  AdjustClientRect(r);
  const int y0 = r.Top + FStartYPos;
  std::vector<int> widths(static_cast<size_t>(FColumns), 0);
  if (!FSpaceEvenly)
    for (int i = 0; i < count; ++i) {
      int& w = widths[static_cast<size_t>(i / rows)];
      w = std::max(w, CaptionWidth(FItems.value(i)) + FGlyphWidth + 12);
    }
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  for (int i = 0; i < count; ++i) {
    TRzGroupButton* b = FButtons[static_cast<size_t>(i)];
    const int column = i / rows, row = i % rows;
    const int y = y0 + row * (FItemHeight + FVerticalSpacing);
    b->setFont(FItemFont);
    b->setLayoutDirection(layoutDirection());
    b->SetTextHighlightColor(FTextHighlightColor);
    b->SetTextShadowColor(FTextShadowColor);
    b->SetTextShadowDepth(FTextShadowDepth);
    b->SetLightTextStyle(FLightTextStyle);
    b->SetTextStyle(FTextStyle);
    b->SetTransparent(Transparent());
    b->SetWinMaskColor(FWinMaskColor);
    b->SetTransparentColor(FTransparentColor);
    if (!FCustomGlyphs.isNull()) b->SetCustomGlyphs(FCustomGlyphs);
    b->SetCustomGlyphImages(FCustomGlyphImages);
    b->SetUseCustomGlyphs(FUseCustomGlyphs);
    b->SetFrameColor(FItemFrameColor);
    b->SetHotTrack(FItemHotTrack);
    b->SetHighlightColor(FItemHighlightColor);
    b->SetHotTrackColor(FItemHotTrackColor);
    b->SetHotTrackColorType(FItemHotTrackColorType);
    b->SetReadOnly(FReadOnly);
    b->SetReadOnlyColor(FReadOnlyColor);
    b->SetReadOnlyColorOnFocus(FReadOnlyColorOnFocus);
    // A button made for a later item would otherwise miss what the controller gave the earlier ones.
    if (TRzFrameController* controller = FrameController(); controller && controller->FrameVisible())
      b->SetDisabledColor(controller->DisabledColor());
    // The bounds last: the button's own sizing follows font and caption changes only.
    if (FSpaceEvenly) {
      // With those numbers column 1 starts at 60 + 8 = 68 left to right, and at 200 - 60 - 60 - 8
      // = 72 right to left.
      const int x = rtl ? width() - (column * cw + BorderWidth()) - cw - FStartXPos
                        : column * cw + BorderWidth() + FStartXPos;
      b->setGeometry(x, y, cw, FItemHeight);
    } else {
      int s = BorderWidth();
      for (int c = 0; c < column; ++c) s += widths[static_cast<size_t>(c)];
      const int w = widths[static_cast<size_t>(column)];
      // The button is 4 narrower than its column, which leaves the gap. Right to left, the + 4
      // puts that gap on the left, so the right edge stays at width() - s - FStartXPos.
      const int x = rtl ? width() - s - w - FStartXPos + 4 : s + FStartXPos;
      b->setGeometry(x, y, w - 4, FItemHeight);
    }
    b->setVisible(true);
  }
}

void TRzCustomRadioGroup::SetGroupStyle(TRzGroupBoxStyle value) {
  TRzCustomGroupBox::SetGroupStyle(value);
  ArrangeButtons();
}

void TRzCustomRadioGroup::SetBannerHeight(int value) {
  TRzCustomGroupBox::SetBannerHeight(value);
  ArrangeButtons();
}

void TRzCustomRadioGroup::SetTransparent(bool value) {
  TRzCustomGroupBox::SetTransparent(value);
  // The buttons learn of the new transparency only in the layout pass.
  ArrangeButtons();
}

void TRzCustomRadioGroup::UpdateFromFrameController() {
  TRzFrameController* controller = FrameController();
  if (!controller || !controller->FrameVisible()) return;
  TRzCustomGroupBox::UpdateFromFrameController();
  FItemFrameColor = controller->FrameColor();
  for (TRzGroupButton* b : FButtons) b->SetDisabledColor(controller->DisabledColor());
  ArrangeButtons();
}

void TRzCustomRadioGroup::GroupKeyPress(QKeyEvent* event) {
  if (FTabOnEnter && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    event->accept();
    // Posted, so the button's key handler returns before the Tab is handled; the event queue owns
    // and deletes the event.
    QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
  }
}

void TRzCustomRadioGroup::changeEvent(QEvent* event) {
  TRzCustomGroupBox::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) {
    update();
    for (TRzGroupButton* b : FButtons) b->setEnabled(isEnabled());
  } else if (event->type() == QEvent::FontChange && !FItemFontChanged) {
    FItemFont = font();
    ItemFontChanged();
  }
}

void TRzCustomRadioGroup::resizeEvent(QResizeEvent* event) {
  TRzCustomGroupBox::resizeEvent(event);
  // Even columns and right-to-left places depend on the width.
  ArrangeButtons();
}

void TRzCustomRadioGroup::CaptionChanged() {
  TRzCustomGroupBox::CaptionChanged();
  ArrangeButtons();
}

}  // namespace tavrino::rz
