/*
 * Runs a plain-text edit control that paints its own frame, colours its background by state and
 * reports the caret and clipboard to handlers. FFrame holds the colours and frame settings. Focus
 * and mouse events go through UpdateFrame to UpdateColors, which hands FFrame the current state
 * and lets it apply a colour through SetColor. Key, mouse, text and caret changes meet in
 * LineColChange, which goes on to ClipboardChange. The wheel is either offered to handlers or
 * turned into whole notches that drive the scroll bar.
 */
#include "controls/widgets/memo.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <cstdlib>

#include "controls/base/borders.h"
#include "platform/graphics/canvas.h"
#include "platform/system/sysinfo.h"

namespace tavrino::rz {

TRzMemo::TRzMemo(QWidget* parent) : QPlainTextEdit(parent), WheelScrollLines(QApplication::wheelScrollLines()) {
  // The frame area is two pixels wide, as a window's sunken client edge; it is painted after the text.
  setFrameStyle(QFrame::Panel | QFrame::Plain);
  setLineWidth(2);
  // Tab leaves the memo instead of typing a tab; keyPressEvent relies on this when it turns Enter
  // into Tab.
  setTabChangesFocus(true);
  setAttribute(Qt::WA_Hover);
  SetScrollBars(ssNone);
  connect(this, &QPlainTextEdit::textChanged, this, [this] { LineColChange(); });
  UpdateColors();
}

TRzMemo::~TRzMemo() = default;

void TRzMemo::SetAlign(TAlign value) {
  if (FAlign == value) return;
  FAlign = value;
  RequestParentRealign(this);
}

void TRzMemo::SetColor(TColor value) {
  if (!FFrame.TakeColor(value)) return;
  FParentColor = false;
  QPalette pal = palette();
  pal.setColor(QPalette::Base, ToQColor(value));
  setPalette(pal);
  if (FFrame.FrameVisible() && !UseThemes()) RepaintFrame();
  // A colour set from outside is the normal one: a disabled, read-only or focused memo keeps showing its state's.
  if (!FFrame.UpdatingColor()) UpdateColors();
}

void TRzMemo::SetParentColor(bool value) {
  if (value && parentWidget()) SetColor(ParentWindowColor(this, FFrame.Color()));
  // Set last, because SetColor clears the flag whenever it takes a colour.
  FParentColor = value;
}

void TRzMemo::ParentColorChanged() {
  if (FParentColor) SetParentColor(true);
}

void TRzMemo::SetReadOnly(bool value) {
  if (isReadOnly() == value) return;
  setReadOnly(value);
  UpdateColors();
}

void TRzMemo::SetScrollBars(TScrollStyle value) {
  FScrollBars = value;
  // A bar is either always shown or always hidden, never shown on demand: ssVertical gives v
  // alone, ssNone neither. A hidden bar still holds the scroll position that SetLine and the wheel
  // change.
  const bool h = value == ssHorizontal || value == ssBoth, v = value == ssVertical || value == ssBoth;
  setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TRzMemo::SetWordWrap(bool value) { setLineWrapMode(value ? WidgetWidth : NoWrap); }

void TRzMemo::SetDisabledColor(TColor value) {
  // The setter comes first in the test, so the colour is stored even while the memo is enabled and
  // shows once it is disabled.
  if (FFrame.SetDisabledColor(value) && !isEnabled()) UpdateColors();
}
void TRzMemo::SetFocusColor(TColor value) {
  if (FFrame.SetFocusColor(value) && hasFocus()) UpdateColors();
}
void TRzMemo::SetReadOnlyColor(TColor value) {
  if (FFrame.SetReadOnlyColor(value) && isReadOnly()) UpdateColors();
}
void TRzMemo::SetReadOnlyColorOnFocus(bool value) {
  if (FFrame.SetReadOnlyColorOnFocus(value)) UpdateColors();
}

bool TRzMemo::UseThemes() const { return FFrame.UseThemes(); }

void TRzMemo::UpdateColors() {
  FFrame.RefreshColors(isEnabled(), hasFocus(), isReadOnly(), [this](TColor c) { SetColor(c); });
}

void TRzMemo::UpdateFrame(bool viaMouse, bool value) {
  FFrame.RefreshFrameState(viaMouse, value);
  UpdateColors();
}

void TRzMemo::RepaintFrame() { update(); }

// Blocks count from 0 and lines from 1. A block is a paragraph, so a long line that wraps still
// counts as one.
int TRzMemo::GetLine() const { return textCursor().blockNumber() + 1; }

int TRzMemo::GetColumn() const { return textCursor().positionInBlock() + 1; }

void TRzMemo::SetLine(int value) {
  const QTextBlock block = document()->findBlockByNumber(value - 1);
  if (!block.isValid()) return;
  QTextCursor cursor = textCursor();
  cursor.setPosition(block.position());
  setTextCursor(cursor);
  if (GetLine() != value) return;
  // The line goes to the top of the view.
  QScrollBar* bar = verticalScrollBar();
  bar->setValue(bar->value() + value - firstVisibleBlock().blockNumber() - 1);
  LineColChange();
}

void TRzMemo::SetColumn(int value) {
  if (value < 1) return;
  const QTextBlock block = document()->findBlockByNumber(GetLine() - 1);
  // For "abc" the length is 4, so column 4, just after the c, is accepted and column 5 is refused.
  if (!block.isValid() || block.length() < value) return;  // the length counts the line end
  QTextCursor cursor = textCursor();
  cursor.setPosition(block.position() + value - 1);
  setTextCursor(cursor);
  LineColChange();
}

void TRzMemo::JumpTo(int line, int column) {
  SetLine(line);
  // The column applies to the caret's line, so it is set only once the caret has reached the
  // requested one. A full jump therefore notifies twice, first with column 1.
  if (GetLine() == line) SetColumn(column);
}

void TRzMemo::LineColChange() {
  // The handler may delete the memo; the guarded pointer then turns null and no member is touched
  // afterwards.
  const QPointer<TRzMemo> alive(this);
  if (OnLineColChange) OnLineColChange(this, GetLine(), GetColumn());
  if (alive) ClipboardChange();
}

void TRzMemo::ClipboardChange() {
  if (!OnClipboardChange) return;
  const QMimeData* data = QApplication::clipboard()->mimeData();
  // Passes whether there is a selection to copy, then whether the clipboard holds text to paste;
  // the clipboard may offer no data at all.
  OnClipboardChange(this, textCursor().hasSelection(), data && data->hasText());
}

void TRzMemo::PaintFrameArea(TCanvas& canvas) {
  // When FFrame reports that it drew no frame, the system's edge is drawn instead.
  if (!FFrame.PaintFrame(canvas, width(), height(), hasFocus() || FFrame.OverControl()))
    DrawSystemEdgeBorder(canvas, {0, 0, width(), height()}, true);
}

bool TRzMemo::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Paint: {
      const bool result = QPlainTextEdit::event(event);
      QPainter painter(this);
      TCanvas canvas(&painter);
      PaintFrameArea(canvas);
      return result;
    }
    case QEvent::Enter: UpdateFrame(true, true); break;
    case QEvent::Leave: UpdateFrame(true, false); break;
    default: break;
  }
  return QPlainTextEdit::event(event);
}

void TRzMemo::focusInEvent(QFocusEvent* event) {
  QPlainTextEdit::focusInEvent(event);
  UpdateFrame(false, true);
}

void TRzMemo::focusOutEvent(QFocusEvent* event) {
  QPlainTextEdit::focusOutEvent(event);
  UpdateFrame(false, false);
}

void TRzMemo::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) UpdateColors();
  // Also catches a direct call of the base class's setReadOnly, which bypasses SetReadOnly.
  if (event->type() == QEvent::ReadOnlyChange) UpdateColors();
  if (event->type() == QEvent::ParentChange) ParentColorChanged();
}

void TRzMemo::keyPressEvent(QKeyEvent* event) {
  if (FTabOnEnter && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    event->accept();
    // The Tab is posted, so it is handled after this key press has finished. It carries no
    // modifiers, so Shift+Enter moves forward too.
    QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
  LineColChange();
}

void TRzMemo::keyReleaseEvent(QKeyEvent* event) {
  QPlainTextEdit::keyReleaseEvent(event);
  LineColChange();
}

void TRzMemo::mousePressEvent(QMouseEvent* event) {
  QPlainTextEdit::mousePressEvent(event);
  LineColChange();
}

// The release ends the click, and a drag or a double click has moved the caret since the press.
void TRzMemo::mouseReleaseEvent(QMouseEvent* event) {
  QPlainTextEdit::mouseReleaseEvent(event);
  // A release outside the text area, or of another button, reports only the clipboard state.
  if (event->button() == Qt::LeftButton && viewport()->rect().contains(event->position().toPoint()))
    LineColChange();
  else
    ClipboardChange();
}

// The window is made when the memo first shows: a form that sets up its clipboard buttons and caret
// display from the notifications hears them then, before any key or click.
void TRzMemo::showEvent(QShowEvent* event) {
  QPlainTextEdit::showEvent(event);
  if (FWindowMade) return;
  FWindowMade = true;
  LineColChange();
}

void TRzMemo::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  const QPoint pos = event->position().toPoint();
  if (OnMouseWheel) {
    bool handled = false;
    const QPointer<TRzMemo> alive(this);
    OnMouseWheel(this, event->modifiers(), delta, pos, handled);
    if (!alive) return;
    if (!handled) {
      // The one-direction handlers are asked only after OnMouseWheel has left the event unhandled;
      // the default scrolling follows if they leave it too.
      if (delta < 0 && OnMouseWheelDown) OnMouseWheelDown(this, event->modifiers(), pos, handled);
      if (delta > 0 && OnMouseWheelUp) OnMouseWheelUp(this, event->modifiers(), pos, handled);
    }
    if (!handled) QPlainTextEdit::wheelEvent(event);
    return;
  }
  // A notch is 120: a finer wheel or a touchpad sends parts of one, which add up to whole notches.
  FWheelRemainder += delta;
  // Division drops the fraction toward zero, so both directions work alike: three deltas of 50
  // make 150, giving one notch with 30 kept, and -150 gives -1 with -30 kept.
  int n = FWheelRemainder / 120;
  FWheelRemainder -= n * 120;
  QScrollBar* bar = verticalScrollBar();
  QAbstractSlider::SliderAction action;
  if (WheelScrollLines == WheelPageScroll) {
    action = n > 0 ? QAbstractSlider::SliderPageStepSub : QAbstractSlider::SliderPageStepAdd;
  } else {
    // Two notches at 3 lines each make 6 single steps; in page mode each notch stays one page.
    n *= WheelScrollLines;
    action = n > 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd;
  }
  for (int i = 0; i < std::abs(n); ++i) {
    const int before = bar->value();
    bar->triggerAction(action);
    if (bar->value() == before) break;  // nothing left to scroll
  }
  // Accepted even when nothing moved, so a parent does not scroll once the memo reaches its end.
  event->accept();
}

}  // namespace tavrino::rz
