/*
 * Draws and runs a push button with a glyph strip and a caption that can latch among its siblings.
 * A mouse or accelerator click first toggles the latch of a grouped button and then calls Click,
 * so a handler sees the new Down value. While the hot glyph shows, it sits in FGlyph and the
 * normal one is parked in FStdGlyph; a nonzero FStdNumGlyphs is the sign of that. Code that
 * changes a glyph has to test this sign first, while painting simply reads FGlyph and FNumGlyphs.
 */
#include "controls/composite/toolbarbutton.h"

#include <QAction>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QShortcut>

#include "controls/base/actions.h"
#include "controls/base/borders.h"
#include "controls/base/controlfont.h"
#include "controls/base/texthelpers.h"
#include "platform/graphics/canvas.h"

namespace tavrino::rz {

TRzToolbarButton::TRzToolbarButton(QWidget* parent) : QWidget(parent) {
  resize(23, 22);
  setAttribute(Qt::WA_Hover);
}

void TRzToolbarButton::SetCaption(const QString& value) {
  // Hidden: the text waits for the caption to show again.
  if (FShowCaption) FCaption = value;
  else FSaveCaption = value;
  CaptionChanged();
}

// Rebuilds the shortcut from the visible text, so "&Save" answers to Alt+S, and a hidden caption,
// being empty, has no shortcut. The old shortcut is deleted first; otherwise two would compete for
// the same key or a stale key would stay active.
void TRzToolbarButton::CaptionChanged() {
  const QKeySequence mnemonic = QKeySequence::mnemonic(FCaption);
  delete FAccelerator;
  FAccelerator = nullptr;
  if (!mnemonic.isEmpty()) {
    auto* shortcut = new QShortcut(mnemonic, this);
    connect(shortcut, &QShortcut::activated, this, [this] {
      if (!isEnabled() || !isVisible()) return;
      if (FGroupIndex > 0) SetDown(!FDown);
      Click();
    });
    FAccelerator = shortcut;
  }
  update();
}

void TRzToolbarButton::SetShowCaption(bool value) {
  if (FShowCaption == value) return;
  FShowCaption = value;
  if (value) {
    FCaption = FSaveCaption;
  } else {
    // The text is parked before FCaption is cleared, and CaptionChanged runs last so that the
    // accelerator goes away with the visible text.
    FSaveCaption = FCaption;
    FCaption.clear();
  }
  CaptionChanged();
}

// While the hot glyph shows, the program's glyph waits in FStdGlyph: what is set goes there, and shows
// when the pointer leaves.
void TRzToolbarButton::SetGlyph(const QImage& value) {
  QImage& glyph = FStdNumGlyphs != 0 ? FStdGlyph : FGlyph;
  int& numGlyphs = FStdNumGlyphs != 0 ? FStdNumGlyphs : FNumGlyphs;
  glyph = value;
  // The count is guessed from square cells: a 64x16 strip gives 4 and an 80x16 strip gives 5,
  // which is out of range and becomes 1. A 40x16 strip does not divide evenly and leaves the count
  // as it was.
  if (value.height() != 0 && value.width() % value.height() == 0) {
    const int n = value.width() / value.height();
    numGlyphs = n >= 1 && n <= 4 ? n : 1;
  }
  update();
}

// The lower limit of 1 matters beyond painting: a zero written to FStdNumGlyphs would say that no
// normal glyph is parked, and RestoreStdGlyph would then leave the hot one in place.
void TRzToolbarButton::SetNumGlyphs(int value) {
  (FStdNumGlyphs != 0 ? FStdNumGlyphs : FNumGlyphs) = std::clamp(value, 1, 4);
  update();
}

void TRzToolbarButton::SetUseHotGlyph(bool value) {
  FUseHotGlyph = value;
  if (!value) RestoreStdGlyph();
}

void TRzToolbarButton::SetHotGlyph(const QImage& value) {
  FHotGlyph = value;
  FUseHotGlyph = true;
  HotGlyphChanged();
}

void TRzToolbarButton::HotGlyphChanged() {
  if (FHotGlyph.height() != 0 && FHotGlyph.width() % FHotGlyph.height() == 0) {
    const int n = FHotGlyph.width() / FHotGlyph.height();
    SetHotNumGlyphs(n >= 1 && n <= 4 ? n : 1);
  }
  // When the hot glyph is already on screen, FGlyph holds a copy of the old one and has to be
  // replaced here too.
  if (FStdNumGlyphs != 0) ShowGlyph(FHotGlyph, FHotNumGlyphs);
  update();
}

void TRzToolbarButton::SetHotNumGlyphs(int value) {
  FHotNumGlyphs = value;
  if (FStdNumGlyphs != 0) FNumGlyphs = value;
  update();
}

// The program's glyph comes back from wherever the hot one ends: leaving, disabling, hiding, or the hot
// glyph switched off.
void TRzToolbarButton::RestoreStdGlyph() {
  // Callers need not know whether the hot glyph shows: with nothing parked this just resets the
  // flag. The parked count is cleared last because it is both the value to restore and the marker.
  FChangingGlyph = false;
  if (FStdNumGlyphs == 0) return;
  ShowGlyph(FStdGlyph, FStdNumGlyphs);
  FStdGlyph = QImage();
  FStdNumGlyphs = 0;
}

void TRzToolbarButton::SetFlat(bool value) {
  FFlat = value;
  update();
}

void TRzToolbarButton::SetGroupIndex(int value) {
  FGroupIndex = value;
  if (value == 0) FDown = false;
  update();
}

// Without a group the button cannot latch. In a group, a button that is down refuses to come up by
// itself unless AllowAllUp is set, so clicking it again leaves it down but still calls Click.
void TRzToolbarButton::SetDown(bool value) {
  if (FGroupIndex == 0) value = false;
  if (value == FDown || (FDown && !value && !FAllowAllUp)) return;
  FDown = value;
  if (value && parentWidget())
    for (QObject* o : parentWidget()->children())
      if (auto* other = qobject_cast<TRzToolbarButton*>(o); other && other != this && other->FGroupIndex == FGroupIndex) {
        // The field is written directly because SetDown(false) would be refused by a sibling whose
        // AllowAllUp is off, leaving two buttons of the group down.
        other->FDown = false;
        other->update();
      }
  update();
}

void TRzToolbarButton::SetLayout(TButtonLayout value) {
  FLayout = value;
  update();
}

void TRzToolbarButton::SetAction(QAction* value) {
  LinkAction(this, FAction, value, [this](QAction*, bool checkDefaults) { ActionChange(checkDefaults); });
}

void TRzToolbarButton::ActionChange(bool checkDefaults) {
  if (!FAction) return;
  // Both texts are remembered because applying the action may overwrite either one, depending on
  // ShowCaption; with IgnoreActionCaption they are put back and the accelerator is rebuilt from
  // them.
  const QString caption = FCaption, saved = FSaveCaption;
  ApplyActionToControl(this, FAction, checkDefaults, FShowCaption ? FCaption : FSaveCaption,
                       [this](const QString& text) { SetCaption(text); });
  if (const QImage glyph = ActionImageGlyph(FAction); !glyph.isNull()) SetGlyph(glyph);
  if (FIgnoreActionCaption) {
    FCaption = caption;
    FSaveCaption = saved;
    CaptionChanged();
  }
  // When only defaults are being filled in, a button that is already down keeps its own state
  // instead of taking the action's.
  if (!checkDefaults || !FDown) SetDown(FAction->isChecked());
}

void TRzToolbarButton::Click() {
  // A handler takes precedence: the linked action is triggered only when OnClick is empty.
  if (OnClick)
    OnClick(this);
  else if (FAction)
    FAction->trigger();
}

void TRzToolbarButton::ShowGlyph(const QImage& glyph, int numGlyphs) {
  FGlyph = glyph;
  FNumGlyphs = numGlyphs;
  update();
}

void TRzToolbarButton::enterEvent(QEnterEvent* event) {
  FMouseOverControl = true;
  QWidget::enterEvent(event);
  if (FUseHotGlyph && isEnabled()) {
    // The flag is set by the swap below or by a press, and an enter that finds it set only clears
    // it. RestoreStdGlyph resets it on leaving, so the next enter can swap again.
    if (FChangingGlyph) {
      FChangingGlyph = false;
    } else if (FStdNumGlyphs == 0) {
      // Saved once only: a second enter would save the hot glyph as the program's.
      FChangingGlyph = true;
      FStdGlyph = FGlyph;
      FStdNumGlyphs = FNumGlyphs;
      ShowGlyph(FHotGlyph, FHotNumGlyphs);
    }
  }
  update();
}

void TRzToolbarButton::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  FMouseOverControl = false;
  RestoreStdGlyph();
  update();
}

bool TRzToolbarButton::event(QEvent* event) {
  // A disabled or hidden button is given no release, so a press it holds would come back pressed.
  const bool lost = event->type() == QEvent::Hide || (event->type() == QEvent::EnabledChange && !isEnabled());
  if (lost && FPressed) {
    FPressed = false;
    update();
  }
  // Nor a leave: the hot glyph goes now.
  if (lost) RestoreStdGlyph();
  return QWidget::event(event);
}

void TRzToolbarButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !isEnabled()) return;
  FPressed = true;
  if (FUseHotGlyph) FChangingGlyph = true;
  update();
}

void TRzToolbarButton::mouseReleaseEvent(QMouseEvent* event) {
  if (!FPressed) return;
  // The pressed state is dropped even when the button is released outside, which cancels the
  // click.
  FPressed = false;
  if (rect().contains(event->position().toPoint())) {
    if (FGroupIndex > 0) SetDown(!FDown);
    // OnClick may free the button.
    const QPointer<TRzToolbarButton> alive(this);
    Click();
    if (!alive) return;
  }
  update();
}

void TRzToolbarButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  TCanvas canvas(&painter);
  TRect r{0, 0, width(), height()};
  const bool down = FPressed || FDown;
  // A raised button has its border at all times; a flat one shows a border only while down or
  // under the pointer, and none when disabled and up.
  if (!FFlat)
    r = DrawStyledBorder(canvas, r, down ? fsLowered : fsButtonUp);
  else if (down || (FMouseOverControl && isEnabled()))
    r = DrawStyledBorder(canvas, r, down ? fsStatus : fsPopup);
  if (FDown && !FPressed) {
    // The latched look: a pixel checker of the face and the highlight.
    QImage pattern(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) pattern.setPixel(x, y, ToQRgb((x + y) % 2 == 0 ? clBtnFace : clBtnHighlight));
    canvas.Prepare();
    painter.fillRect(r.ToQRect(), QBrush(pattern));
  }
  // Glyph and caption side by side or one over the other, centred, 4 pixels apart.
  const int cells = std::max(FNumGlyphs, 1);
  const QSize glyph = FGlyph.isNull() ? QSize() : QSize(FGlyph.width() / cells, FGlyph.height());
  canvas.Font = ControlCanvasFont(this);
  if (!isEnabled()) canvas.Font.Color = clBtnShadow;
  const QSize text = FCaption.isEmpty() ? QSize() : canvas.TextExtent(RemoveAccelerators(FCaption));
  const bool across = FLayout == blGlyphLeft || FLayout == blGlyphRight;
  const int gap = glyph.isEmpty() || text.isEmpty() ? 0 : 4;
  const int totalW = across ? glyph.width() + gap + text.width() : std::max(glyph.width(), text.width());
  const int totalH = across ? std::max(glyph.height(), text.height()) : glyph.height() + gap + text.height();
  const int shift = down ? 1 : 0;
  // For a 60 pixel wide button with a 16 pixel glyph on the left and a 30 pixel text, totalW is 16
  // + 4 + 30 = 50, so the glyph starts at 5 and the text at 25. A pressed or latched button moves
  // both by one pixel right and down.
  int x = (width() - totalW) / 2 + shift, y = (height() - totalH) / 2 + shift;
  QPoint glyphAt, textAt;
  switch (FLayout) {
    case blGlyphLeft:
      glyphAt = {x, (height() - glyph.height()) / 2 + shift};
      textAt = {x + glyph.width() + gap, (height() - text.height()) / 2 + shift};
      break;
    case blGlyphRight:
      textAt = {x, (height() - text.height()) / 2 + shift};
      glyphAt = {x + text.width() + gap, (height() - glyph.height()) / 2 + shift};
      break;
    case blGlyphTop:
      glyphAt = {(width() - glyph.width()) / 2 + shift, y};
      textAt = {(width() - text.width()) / 2 + shift, y + glyph.height() + gap};
      break;
    case blGlyphBottom:
      textAt = {(width() - text.width()) / 2 + shift, y};
      glyphAt = {(width() - glyph.width()) / 2 + shift, y + text.height() + gap};
      break;
  }
  if (!glyph.isEmpty()) {
    // Cells are normal, disabled, clicked, down. A state whose cell the strip lacks falls back to
    // the normal cell, so a two-cell strip looks the same clicked as at rest.
    int cell = 0;
    if (!isEnabled() && cells > 1)
      cell = 1;
    else if (FPressed && cells > 2)
      cell = 2;
    else if (FDown && cells > 3)
      cell = 3;
    QImage image = FGlyph.copy(cell * glyph.width(), 0, glyph.width(), glyph.height()).convertToFormat(QImage::Format_ARGB32);
    // The strip's bottom-left pixel's colour is see-through, in every cell.
    const QRgb key = FGlyph.convertToFormat(QImage::Format_ARGB32).pixel(0, FGlyph.height() - 1);
    for (int py = 0; py < image.height(); ++py)
      for (int px = 0; px < image.width(); ++px)
        if (image.pixel(px, py) == key) image.setPixel(px, py, 0);
    canvas.DrawImage(QRect(glyphAt, glyph), image);
  }
  if (!text.isEmpty()) {
    canvas.Brush.Style = bsClear;
    QRect tr(textAt, text);
    canvas.DrawText(FCaption, tr, DT_SINGLELINE);
  }
}

}  // namespace tavrino::rz
