#include "controls/widgets/spinedit.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QScopedValueRollback>
#include <cmath>

#include "controls/base/controlfont.h"
#include "controls/base/texthelpers.h"
#include "controls/widgets/controlbutton.h"
#include "platform/base/keychar.h"
#include "platform/graphics/canvas.h"
#include "platform/system/sysinfo.h"

namespace tavrino::rz {
namespace {

// The text as a number with "." as the decimal separator; blanks around it are allowed, infinities and
// NaN are not numbers here.
bool ParseFloat(const QString& text, double& value) {
  QLocale c = QLocale::c();
  c.setNumberOptions(QLocale::RejectGroupSeparator);
  bool ok = false;
  const double v = c.toDouble(text.trimmed(), &ok);
  if (!ok || !std::isfinite(v)) return false;
  value = v;
  return true;
}

// The shortest text of a number, as the minimum is written into an empty edit.
QString FloatToStr(double value) { return QLocale::c().toString(value, 'g', 15); }

}  // namespace

TRzSpinEdit::TRzSpinEdit(QWidget* parent) : TRzCustomEdit(parent) {
  FButtons = new TRzSpinButtons(this);
  FButtons->resize(17, 17);
  FButtons->SetFocusControl(this);
  FButtons->OnUpRightClick = [this](QObject* sender) { UpRightClicked(sender); };
  FButtons->OnDownLeftClick = [this](QObject* sender) { DownLeftClicked(sender); };
  FButtons->show();
  setAcceptDrops(false);
  resize(47, height());
  SetAlignment(taRightJustify);
  SetValue(0);
  FitHeightAndButtons();
  // A text edited while another control has the focus (a drop, a command of the edit's menu chosen after
  // the focus went elsewhere) has no leaving ahead of it to make it the value: it is made so at once, or
  // once the menu has gone, unless the focus came back.
  connect(this, &QLineEdit::textEdited, this, [this] {
    if (!FTyping && !FMenu && !hasFocus()) Normalise();
  });
}

// A menu still showing goes first, without looking at the edit on its way.
TRzSpinEdit::~TRzSpinEdit() {
  if (!FMenu) return;
  FMenu->disconnect(this);
  delete FMenu.data();
}

void TRzSpinEdit::Normalise() {
  if (text().isEmpty() && FAllowBlank) return;
  double v;
  SetValue(ParseFloat(text(), v) ? v : FMin);
}

TRzControlButton* TRzSpinEdit::UpRightButton() const { return FButtons->UpRightButton(); }
TRzControlButton* TRzSpinEdit::DownLeftButton() const { return FButtons->DownLeftButton(); }

void TRzSpinEdit::SetAllowKeyEdit(bool value) {
  FAllowKeyEdit = value;
  setAcceptDrops(value);
}

QString TRzSpinEdit::FormatValue(double value) const {
  if (value == 0) value = 0;  // no "-0"
  return QLocale::c().toString(value, 'f', FDecimals);
}

double TRzSpinEdit::GetValue() {
  double v;
  if (!text().isEmpty()) return ParseFloat(text(), v) ? v : FMin;
  if (FAllowBlank) return FBlankValue;
  setText(FloatToStr(FMin));
  return ParseFloat(text(), v) ? v : FMin;
}

double TRzSpinEdit::CheckValue(double value) const {
  if (FMin != FMax || FCheckRange) {
    if (value < FMin) return FMin;
    if (value > FMax) return FMax;
  }
  return value;
}

void TRzSpinEdit::SetValue(double value) {
  const bool noSelection = !hasSelectedText();
  const int caret = cursorPosition();
  const qsizetype length = text().size();
  setText(FormatValue(CheckValue(value)));
  if (noSelection && parentWidget()) {
    const qsizetype now = text().size();
    const int pos = now == length ? caret : now > length ? caret + 1 : caret - 1;
    setCursorPosition(std::max(0, pos));
  }
}

int64_t TRzSpinEdit::GetIntValue() { return static_cast<int64_t>(std::nearbyint(GetValue())); }

void TRzSpinEdit::SetIntValue(int64_t value) { SetValue(static_cast<double>(value)); }

void TRzSpinEdit::SetMin(double value) {
  if (FMin == value) return;
  FMin = value;
  if (value > FMax) FMax = value;
  SetValue(GetValue());
  update();
}

void TRzSpinEdit::SetMax(double value) {
  if (FMax == value) return;
  FMax = value;
  if (!(value >= FMin)) FMin = value;
  SetValue(GetValue());
  update();
}

void TRzSpinEdit::SetCheckRange(bool value) {
  if (FCheckRange == value) return;
  FCheckRange = value;
  SetValue(GetValue());
}

void TRzSpinEdit::SetDecimals(int value) {
  value = std::clamp(value, 0, 255);
  if (FDecimals == value) return;
  FDecimals = value;
  SetValue(GetValue());
}

void TRzSpinEdit::SetIntegersOnly(bool value) {
  if (FIntegersOnly == value) return;
  FIntegersOnly = value;
  if (value) {
    SetDecimals(0);
    SetValue(std::nearbyint(GetValue()));
  }
}

TSpinDirection TRzSpinEdit::GetDirection() const { return FButtons->Direction(); }
void TRzSpinEdit::SetDirection(TSpinDirection value) { FButtons->SetDirection(value); }
TOrientation TRzSpinEdit::GetOrientation() const { return FButtons->Orientation(); }
void TRzSpinEdit::SetOrientation(TOrientation value) {
  FButtons->SetOrientation(value);
  FitHeightAndButtons();
  update();
}
QImage TRzSpinEdit::ButtonUpGlyph() const { return FButtons->GetGlyphUpRight(); }
void TRzSpinEdit::SetButtonUpGlyph(const QImage& value) { FButtons->SetGlyphUpRight(value); }
QImage TRzSpinEdit::ButtonDownGlyph() const { return FButtons->GetGlyphDownLeft(); }
void TRzSpinEdit::SetButtonDownGlyph(const QImage& value) { FButtons->SetGlyphDownLeft(value); }
int TRzSpinEdit::ButtonUpNumGlyphs() const { return FButtons->GetNumGlyphsUpRight(); }
void TRzSpinEdit::SetButtonUpNumGlyphs(int value) { FButtons->SetNumGlyphsUpRight(value); }
int TRzSpinEdit::ButtonDownNumGlyphs() const { return FButtons->GetNumGlyphsDownLeft(); }
void TRzSpinEdit::SetButtonDownNumGlyphs(int value) { FButtons->SetNumGlyphsDownLeft(value); }

void TRzSpinEdit::SetButtonWidth(int value) {
  value = std::max(value, 0);
  if (FButtonWidth == value) return;
  FButtonWidth = value;
  FButtons->resize(FButtons->Orientation() == orVertical ? value : 2 * value, FButtons->height());
  FitHeightAndButtons();
  update();
}

bool TRzSpinEdit::DoSpinChanging(double newValue) {
  bool allow = true;
  if (OnChanging) OnChanging(this, newValue, allow);
  return allow;
}

void TRzSpinEdit::DoSpinButtonClick(TSpinButtonType button) {
  if (OnButtonClick) OnButtonClick(this, button);
}

void TRzSpinEdit::StepUp(double amount) {
  if (isReadOnly()) {
    InvalidKeyPressed();
    return;
  }
  const double n = GetValue() + amount;
  // OnChanging and OnChange may free the edit.
  const QPointer<TRzSpinEdit> alive(this);
  const bool allowed = DoSpinChanging(n);
  if (!alive || !allowed) return;
  SetValue(n);
  if (alive) DoSpinButtonClick(sbUp);
}

void TRzSpinEdit::StepDown(double amount) {
  if (isReadOnly()) {
    InvalidKeyPressed();
    return;
  }
  const double n = GetValue() - amount;
  const QPointer<TRzSpinEdit> alive(this);
  const bool allowed = DoSpinChanging(n);
  if (!alive || !allowed) return;
  SetValue(n);
  if (alive) DoSpinButtonClick(sbDown);
}

void TRzSpinEdit::UpRightClicked(QObject*) { StepUp(FIncrement); }
void TRzSpinEdit::DownLeftClicked(QObject*) { StepDown(FIncrement); }

bool TRzSpinEdit::AcceptsChar(QChar key) const {
  const QChar separator = QLatin1Char('.');
  const bool isSeparator = !FIntegersOnly && key == separator;
  const bool inSet = key == QLatin1Char('+') || key == QLatin1Char('-') || (key.isDigit() && key.unicode() < 128) ||
                     isSeparator;
  bool accepted = inSet || (key.unicode() < 32 && key != QLatin1Char('\r'));
  const QString t = text();
  if (accepted && isSeparator) {
    accepted = !hasSelectedText() ? !t.contains(separator) : !t.contains(separator) || selectedText().contains(separator);
  }
  if (accepted && (key == QLatin1Char('+') || key == QLatin1Char('-'))) {
    const int selStart = hasSelectedText() ? selectionStart() : cursorPosition();
    accepted = (selStart == 0 && !t.contains(QLatin1Char('+')) && !t.contains(QLatin1Char('-'))) ||
               selectedText().size() == t.size();
  }
  if (!FAllowKeyEdit && accepted && (key.unicode() >= 32 || key == QLatin1Char('\b'))) accepted = false;
  return accepted;
}

void TRzSpinEdit::UpdateEditMargins() {
  if (isReadOnly()) {
    SetEditMargins(0, 0);
  } else if (UseRightToLeftLayout()) {
    SetEditMargins(FButtons->width() + 2, 0);
  } else {
    SetEditMargins(0, FButtons->width() + 2);
  }
}

void TRzSpinEdit::FitHeightAndButtons() {
  const int lineHeight = FontLineHeight(ControlCanvasFont(this));
  if (height() < lineHeight) {
    resize(width(), lineHeight);
    return;  // the resize comes back here
  }
  // Placed as in the client area of a window, whose origin lies inside the border.
  const int b = BorderStyle() == bsSingle ? (Ctl3D() ? 2 : 1) : 0;
  const int bw = FButtons->width();
  if (UseRightToLeftLayout())
    FButtons->setGeometry(b, b, bw, height() - 4);
  else if (FrameVisible() || Ctl3D())
    FButtons->setGeometry(b + width() - bw - 4, b, bw, height() - 4);
  else
    FButtons->setGeometry(b + width() - bw - 1, b + 1, bw, height() - 2);
  UpdateEditMargins();
}

TRect TRzSpinEdit::GetEditRect() const {
  TRect r = TRzCustomEdit::GetEditRect();
  if (!isReadOnly()) r.Right -= FButtons->width() + 2;
  return r;
}

void TRzSpinEdit::ReadOnlyChanged() {
  TRzCustomEdit::ReadOnlyChanged();
  FButtons->setVisible(!isReadOnly());
  FitHeightAndButtons();
}

void TRzSpinEdit::UpdateFrame(bool viaMouse, bool value) {
  TRzCustomEdit::UpdateFrame(viaMouse, value);
  if (FlatButtons()) FButtons->SetColor(value || InControl() ? FlatButtonColor() : Color());
}

void TRzSpinEdit::SetFlatButtons(bool value) {
  TRzCustomEdit::SetFlatButtons(value);
  FButtons->SetFlat(value);
  // Flat buttons lie on the edit's colour until the edit is hot.
  if (value) FButtons->SetColor(Color());
  FitHeightAndButtons();
}

void TRzSpinEdit::SetFrameStyle(TFrameStyle value) {
  TRzCustomEdit::SetFrameStyle(value);
  FitHeightAndButtons();
}

// The pair sits inside the border: a border of another width moves it.
void TRzSpinEdit::BorderChanged() {
  TRzCustomEdit::BorderChanged();
  if (FButtons) FitHeightAndButtons();
}

void TRzSpinEdit::ColorChanged() {
  TRzCustomEdit::ColorChanged();
  if (FButtons) FButtons->SetColor(Color());
}

void TRzSpinEdit::keyPressEvent(QKeyEvent* event) {
  // Keys come to the focused edit: what they type waits for the edit to be left.
  const QScopedValueRollback<bool> typing(FTyping, true);
  const int key = event->key();
  // Deleting by any key, a word (Ctrl+Backspace) included, is key editing.
  if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && !FAllowKeyEdit) {
    InvalidKeyPressed();
    event->accept();
    return;
  }
  switch (key) {
    case Qt::Key_PageUp: StepUp(FPageSize); break;
    case Qt::Key_PageDown: StepDown(FPageSize); break;
    case Qt::Key_Up: StepUp(FIncrement); break;
    case Qt::Key_Down: StepDown(FIncrement); break;
    default: {
      if ((event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)) &&
          (!FAllowKeyEdit || isReadOnly())) {
        event->accept();
        return;
      }
      // What the key typed, not its X11 text: Delete's "\x7f" and Ctrl+ö's "ö" type nothing.
      const QString typed = KeyTypedText(event);
      // Enter goes on to the form (its default button), as the system passes it; Ctrl combinations are
      // the clipboard's and the edit's own keys, not typing.
      const bool shortcut = (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) &&
                            !(event->modifiers() & Qt::AltModifier);
      if (!shortcut && !typed.isEmpty() && typed[0] != QLatin1Char('\r') && !AcceptsChar(typed[0])) {
        InvalidKeyPressed();
        event->accept();
        return;
      }
      // The edit types only what the filter saw typed: not Alt+a's "a".
      QKeyEvent asTyped = KeyEventAsTyped(*event);
      TRzCustomEdit::keyPressEvent(&asTyped);
      event->setAccepted(asTyped.isAccepted());
      return;
    }
  }
  event->accept();
}

void TRzSpinEdit::inputMethodEvent(QInputMethodEvent* event) {
  const QScopedValueRollback<bool> typing(FTyping, true);
  const QString commit = event->commitString();
  if (commit.isEmpty() && event->replacementLength() == 0) {
    // A composition going on is shown only where typing is allowed.
    if (FAllowKeyEdit || event->preeditString().isEmpty()) TRzCustomEdit::inputMethodEvent(event);
    event->accept();
    return;
  }
  // What an input method commits is typed a character at a time through the key filter; text it
  // replaces around the caret is deleted only where key editing is allowed.
  QInputMethodEvent endComposition;
  if (FAllowKeyEdit) endComposition.setCommitString(QString(), event->replacementStart(), event->replacementLength());
  TRzCustomEdit::inputMethodEvent(&endComposition);
  TypeCommittedText(commit, [this](QKeyEvent* key) { keyPressEvent(key); });
  if (FAllowKeyEdit && !event->preeditString().isEmpty()) {
    QInputMethodEvent composing(event->preeditString(), event->attributes());
    TRzCustomEdit::inputMethodEvent(&composing);
  }
  event->accept();
}

void TRzSpinEdit::wheelEvent(QWheelEvent* event) {
  FWheelDelta += event->angleDelta().y();
  const double amount = event->modifiers() & Qt::ControlModifier ? FPageSize : FIncrement;
  // A step's handlers may free the edit.
  const QPointer<TRzSpinEdit> alive(this);
  for (; FWheelDelta >= 120; FWheelDelta -= 120) {
    StepUp(amount);
    if (!alive) return;
  }
  for (; FWheelDelta <= -120; FWheelDelta += 120) {
    StepDown(amount);
    if (!alive) return;
  }
  event->accept();
}

// The middle click pastes the X11 selection: a paste, which only key editing allows.
void TRzSpinEdit::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton && !FAllowKeyEdit) {
    event->accept();
    return;
  }
  TRzCustomEdit::mouseReleaseEvent(event);
}

void TRzSpinEdit::focusInEvent(QFocusEvent* event) {
  TRzCustomEdit::focusInEvent(event);
  UpdateEditMargins();
  if (AutoSelect() && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) selectAll();
}

void TRzSpinEdit::focusOutEvent(QFocusEvent* event) {
  TRzCustomEdit::focusOutEvent(event);
  UpdateEditMargins();
  if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
  // Leaving normalises, clamps and formats the text.
  Normalise();
}

void TRzSpinEdit::changeEvent(QEvent* event) {
  TRzCustomEdit::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) {
    UpdateEditMargins();
    if (FlatButtons()) FButtons->SetColor(Color());
  }
  if (event->type() == QEvent::FontChange) {
    UpdateEditMargins();
    FitHeightAndButtons();
  }
  // The pair sits at the left in right-to-left layout, and the text keeps clear of it there.
  if (event->type() == QEvent::LayoutDirectionChange) FitHeightAndButtons();
}

void TRzSpinEdit::resizeEvent(QResizeEvent* event) {
  TRzCustomEdit::resizeEvent(event);
  FitHeightAndButtons();
}

void TRzSpinEdit::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createStandardContextMenu();
  // The menu may only change the text when the keyboard may.
  if (!FAllowKeyEdit || isReadOnly())
    for (QAction* action : menu->actions()) {
      const TEditMenuCommand command = EditMenuCommand(*action);
      if (command == TEditMenuCommand::Cut || command == TEditMenuCommand::Paste || command == TEditMenuCommand::Delete)
        action->setEnabled(false);
    }
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // A command chosen runs before the menu is deleted, and the focus has gone back by then.
  FMenu = menu;
  connect(menu, &QObject::destroyed, this, [this] {
    if (!hasFocus()) Normalise();
  });
  menu->popup(event->globalPos());
}

}  // namespace tavrino::rz
