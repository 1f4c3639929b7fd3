#include "controls/composite/datetimeedit.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScopeGuard>

#include "controls/base/liverollback.h"
#include "controls/composite/datetimeparse.h"
#include "controls/widgets/popup.h"
#include "platform/system/messagebox.h"
#include "platform/base/keychar.h"

namespace tavrino::rz {

TRzDateTimeEdit::TRzDateTimeEdit(QWidget* parent) : TRzCustomEdit(parent) {
  SetDropButtonVisible(true);
  connect(this, &QLineEdit::textChanged, this, [this] { TextChanged(); });
}

TRzDateTimeEdit::~TRzDateTimeEdit() = default;

namespace {

// A date all of whose fields the text gives: it reads the same whatever day today is.
bool WholeDate(const QString& text, TDateTime& value) {
  const TDateTime today = Today();
  const TFormatSettings& fs = FormatSettings();
  int y, m, d;
  DecodeDate(today, y, m, d);
  TDateTime other = 0;
  return ParseDateText(text, value, fs, today) && value != 0 &&
         ParseDateText(text, other, fs, EncodeDate(y + 1, m % 12 + 1, d % 28 + 1)) && other == value;
}

}  // namespace

bool TRzDateTimeEdit::Parse(const QString& text, TDateTime& value) const {
  // Home (or End) and a new value typed leave the value shown beside it, often run together with it
  // ("1 Jan 202731 Dec 2026", "08:3007:15"): a whole new date, or a time that reads, is what is meant.
  const QString& shown = FWrittenText;
  if (!shown.isEmpty() && text.size() > shown.size() && (text.endsWith(shown) || text.startsWith(shown))) {
    const QString typed =
        text.endsWith(shown) ? text.left(text.size() - shown.size()) : text.mid(shown.size());
    TDateTime typedValue = 0;
    if (FEditType == etTime ? ParseTimeText(typed, typedValue) && !typed.trimmed().isEmpty()
                            : WholeDate(typed, typedValue)) {
      value = typedValue;
      return true;
    }
  }
  return FEditType == etTime ? ParseTimeText(text, value) : ParseDateText(text, value);
}

void TRzDateTimeEdit::CheckChange() {
  const bool changed = FEditType == etTime ? TimeOf(FDateTime) != TimeOf(FLastDateTime)
                                           : DateOf(FDateTime) != DateOf(FLastDateTime);
  if (!changed) return;
  const QPointer<TRzDateTimeEdit> alive(this);
  DoDateTimeChange();
  if (alive) FLastDateTime = FDateTime;
}

void TRzDateTimeEdit::DoDateTimeChange() {
  if (OnDateTimeChange) OnDateTimeChange(this, FDateTime);
}

void TRzDateTimeEdit::DoInvalidDate(bool& keepFocused, bool& keepInvalidText, TDateTime& newDate) {
  if (OnInvalidDate) OnInvalidDate(this, keepFocused, keepInvalidText, newDate);
}

void TRzDateTimeEdit::DoInvalidTime(bool& keepFocused, bool& keepInvalidText, TDateTime& newTime) {
  if (OnInvalidTime) OnInvalidTime(this, keepFocused, keepInvalidText, newTime);
}

void TRzDateTimeEdit::TextChanged() {
  if (!FUpdating) ReadText();
  if (OnChange) OnChange(this);
}

void TRzDateTimeEdit::ReadText() {
  if (!isModified()) return;
  setModified(false);
  try {
    TDateTime value = 0;
    Parse(text(), value);
    FDateTime = value;
    (FEditType == etTime ? FTimeHasBeenSet : FDateHasBeenSet) = true;
    CheckChange();
  } catch (...) {
    // Half-typed text is no error; leaving the edit judges it.
  }
}

void TRzDateTimeEdit::WriteText() {
  const QString format =
      !FFormat.isEmpty() ? FFormat : FEditType == etTime ? QStringLiteral("t") : QStringLiteral("ddddd");
  const bool hasBeenSet = FEditType == etTime ? FTimeHasBeenSet : FDateHasBeenSet;
  bool empty = false;
  if (!FSettingTime && !FSettingDate && FDateTime == 0)
    empty = !hasBeenSet || (text().isEmpty() && !FTimePicked && !FDatePicked);
  FWrittenText = empty ? QString() : FormatDateTime(format, FDateTime);
  {
    const TLiveRollback<bool> updating(this, FUpdating, true);
    setText(FWrittenText);
  }
  setModified(false);
}

void TRzDateTimeEdit::SetDate(TDateTime value) {
  if (FMaxDate != 0 && DateOf(value) > FMaxDate) RaiseDateExceedsMaximum(FMaxDate);
  if (FMinDate != 0 && DateOf(value) < FMinDate) RaiseDateLessThanMinimum(FMinDate);
  FDateTime = value;
  FDateHasBeenSet = true;
  FEditType = etDate;
  const QPointer<TRzDateTimeEdit> alive(this);
  CheckChange();
  if (!alive) return;
  const TLiveRollback<bool> setting(this, FSettingDate, true);
  WriteText();
}

void TRzDateTimeEdit::SetTime(TDateTime value) {
  FDateTime = value;
  FTimeHasBeenSet = true;
  FEditType = etTime;
  const QPointer<TRzDateTimeEdit> alive(this);
  CheckChange();
  if (!alive) return;
  const TLiveRollback<bool> setting(this, FSettingTime, true);
  WriteText();
}

void TRzDateTimeEdit::SetMinDate(TDateTime value) {
  value = DateOf(value);
  if (value != 0 && FMaxDate != 0 && value > FMaxDate) RaiseDateExceedsMaximum(FMaxDate);
  if (value == FMinDate) return;
  if (FEditType == etDate && Date() != 0 && value != 0 && Date() < value) SetDate(value);
  FMinDate = value;
}

void TRzDateTimeEdit::SetMaxDate(TDateTime value) {
  value = DateOf(value);
  if (value != 0 && FMinDate != 0 && value < FMinDate) RaiseDateLessThanMinimum(FMinDate);
  if (value == FMaxDate) return;
  if (FEditType == etDate && Date() != 0 && value != 0 && Date() > value) SetDate(value);
  FMaxDate = value;
}

void TRzDateTimeEdit::SetEditType(TRzDTEditType value) {
  if (value == FEditType) return;
  FEditType = value;
  ReformatDateTime();
}

void TRzDateTimeEdit::SetFormat(const QString& value) {
  if (value == FFormat) return;
  ReadText();
  FFormat = value;
  WriteText();
}

void TRzDateTimeEdit::Clear() {
  {
    const TLiveRollback<bool> updating(this, FUpdating, true);
    clear();
  }
  FDateTime = 0;
  const QPointer<TRzDateTimeEdit> alive(this);
  CheckChange();
  if (!alive) return;
  FTimeHasBeenSet = FDateHasBeenSet = false;
  WriteText();
}

void TRzDateTimeEdit::AdjustYear(int delta) { AdjustDate(IncYear(FDateTime == 0 ? rz::Today() : FDateTime, delta)); }

void TRzDateTimeEdit::AdjustMonth(int delta) { AdjustDate(IncMonth(FDateTime == 0 ? rz::Today() : FDateTime, delta)); }

void TRzDateTimeEdit::AdjustDay(int delta) { AdjustDate((FDateTime == 0 ? rz::Today() : FDateTime) + delta); }

void TRzDateTimeEdit::AdjustDate(TDateTime value) {
  // A step past the last or before the first date there is (9999-12-31, 0001-01-01) is refused: the text would
  // show a year the edit cannot read back.
  if (!IsInDateRange(value)) {
    InvalidKeyPressed();
    return;
  }
  FDateTime = value;
  const QPointer<TRzDateTimeEdit> alive(this);
  CheckChange();
  if (alive) WriteText();
}

void TRzDateTimeEdit::AdjustHour(int delta) {
  if (FDateTime == 0) FDateTime = rz::Now();
  FDateTime += delta / 24.0;
  if (FDateTime < 0) FDateTime += 1;
  CheckChange();
  WriteText();
}

void TRzDateTimeEdit::AdjustMinute(int delta) {
  if (FDateTime == 0) FDateTime = rz::Now();
  FDateTime += delta / 1440.0;
  if (FDateTime < 0) FDateTime += 1;
  CheckChange();
  WriteText();
}

void TRzDateTimeEdit::StepDay(int delta) {
  if (FEditType == etDate)
    AdjustDay(delta);
  else
    AdjustHour(delta);
}

void TRzDateTimeEdit::ReformatDateTime() {
  const QString kept = text();
  ReadText();
  TDateTime parsed = 0;
  bool keepFocused = false, keepInvalidText = false;
  if (!Parse(text(), parsed)) {
    TDateTime newValue = FEditType == etDate ? 0 : parsed;
    const QPointer<TRzDateTimeEdit> alive(this);
    if (FEditType == etDate)
      DoInvalidDate(keepFocused, keepInvalidText, newValue);
    else
      DoInvalidTime(keepFocused, keepInvalidText, newValue);
    if (!alive) return;
    FDateTime = newValue;
    // Unreadable text that leaves another value (none, unless the handler chose one) is a change like any other.
    CheckChange();
    if (!alive) return;
    if (keepFocused || keepInvalidText) {
      // Leaving is undone: the focus comes back without the text being written anew.
      FRefocusing = true;
      QMetaObject::invokeMethod(this, [this] { setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
    }
    {
      const TLiveRollback<bool> updating(this, FUpdating, true);
      if (keepInvalidText)
        setText(kept);
      else if (FDateTime == 0)
        setText(QString());
    }
    (FEditType == etTime ? FTimeHasBeenSet : FDateHasBeenSet) = false;
  }
  if (FEditType == etDate && DateOf(FDateTime) != 0) {
    if (FMaxDate != 0 && DateOf(FDateTime) > FMaxDate) RaiseDateExceedsMaximum(FMaxDate);
    if (FMinDate != 0 && DateOf(FDateTime) < FMinDate) RaiseDateLessThanMinimum(FMinDate);
  }
  if (!keepFocused && !keepInvalidText) WriteText();
}

void TRzDateTimeEdit::focusInEvent(QFocusEvent* event) {
  TRzCustomEdit::focusInEvent(event);
  if (FRefocusing) {
    FRefocusing = false;
    return;
  }
  if (!FValidating) WriteText();
}

void TRzDateTimeEdit::focusOutEvent(QFocusEvent* event) {
  TRzCustomEdit::focusOutEvent(event);
  const bool leaves = event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
  if (!leaves || FValidating) return;
  // The message box runs a loop of its own, in which the edit may be freed.
  const QPointer<TRzDateTimeEdit> alive(this);
  FValidating = true;
  const auto validated = qScopeGuard([this, alive] {
    if (alive) FValidating = false;
  });
  try {
    ReformatDateTime();
  } catch (...) {
    // A date beyond the limits, or anything else reading the text raised: the user must mend it here.
    ShowMessage(TMsgKind::mkError, QCoreApplication::applicationName(),
                ControlMessage(TControlMessage::DateBeyondRange));
    if (!alive) return;
    FRefocusing = true;
    QMetaObject::invokeMethod(this, [this] { setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
  }
}

void TRzDateTimeEdit::keyPressEvent(QKeyEvent* event) {
  const QString typed = KeyPrintableText(event);
  const QChar c = typed.size() == 1 ? typed[0] : QChar();
  if (!c.isNull() && c.isPrint()) {
    static const QString kSteppers = QStringLiteral("+-=_");
    if (isReadOnly() && kSteppers.contains(c)) {
      event->accept();
      return;
    }
    if (FEditType == etTime && c.isLetter() && !QStringLiteral("AMPamp").contains(c)) {
      InvalidKeyPressed();
      event->accept();
      return;
    }
    const QChar separator =
        FEditType == etDate ? FormatSettings().DateSeparator : FormatSettings().TimeSeparator;
    if (c != separator && kSteppers.contains(c) && !isReadOnly()) {
      StepDay(c == u'+' || c == u'=' ? 1 : -1);
      event->accept();
      return;
    }
  }
  {
    // The edit types only what the key typed: not Alt+a's "a" in a time edit that refuses letters.
    QKeyEvent asTyped = KeyEventAsTyped(*event);
    TRzCustomEdit::keyPressEvent(&asTyped);
    event->setAccepted(asTyped.isAccepted());
  }
  if (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) return;
  const int key = event->key();
  if (key != Qt::Key_PageUp && key != Qt::Key_PageDown && key != Qt::Key_Up && key != Qt::Key_Down) return;
  // The step keys are the edit's, also while read-only: going on to the parent, they would turn a tabbed
  // page or scroll a form as well.
  event->accept();
  if (isReadOnly()) return;
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
      const int delta = event->key() == Qt::Key_PageUp ? 1 : -1;
      if (FEditType == etTime)
        AdjustHour(delta);
      else if (shift)
        AdjustYear(delta);
      else
        AdjustMonth(delta);
      break;
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
      const int delta = event->key() == Qt::Key_Up ? 1 : -1;
      if (FEditType == etTime)
        AdjustMinute(delta);
      else
        AdjustDay(delta);
      break;
    }
    default: break;
  }
}

void TRzDateTimeEdit::DropDown() {
  if (isReadOnly()) return;
  const QPointer<TRzDateTimeEdit> alive(this);
  TRzCustomEdit::DropDown();
  if (!alive) return;
  try {
    if (FEditType == etTime)
      DropDownTimePicker();
    else
      DropDownCalendar();
  } catch (...) {
    // A failing handler of the drop-down leaves the value as it was.
  }
}

void TRzDateTimeEdit::PrepareDropDown(TRzCustomPanel& control) {
  // The edit's flat frames carry over to the drop-down.
  if ((FrameVisible() && !UseThemes() && FrameStyle() == fsFlat) || FrameStyle() == fsFlatBold) {
    control.SetBorderOuter(fsFlat);
    control.SetFlatColor(FrameColor());
  }
  control.show();
}

// The drop-down's panel lives on the heap and goes at the end: a handler run while it shows may free the
// edit, the panel or the form holding both, and nothing freed is touched then.
struct TRzDateTimeEdit::TDropDownScope {
  explicit TDropDownScope(TRzDateTimeEdit* edit)
      : edit(edit), panel(new TRzPopupPanel(edit->parentWidget())), autoSelect(edit->AutoSelect()) {
    edit->SetAutoSelect(false);
    panel->setFont(edit->font());
  }
  ~TDropDownScope() {
    delete panel.data();
    if (!edit) return;
    edit->FValidating = false;
    edit->FDropDownPanel = nullptr;
    edit->FDropCalendar = nullptr;
    edit->FDropTimePicker = nullptr;
    edit->SetAutoSelect(autoSelect);
  }
  TDropDownScope(const TDropDownScope&) = delete;
  TDropDownScope& operator=(const TDropDownScope&) = delete;

  // Shows the panel under the edit; true when accepted and the edit is still there.
  bool Popup() {
    edit->FDropDownPanel = panel;
    edit->FValidating = true;
    const bool accepted = panel->Popup(edit);
    return accepted && edit;
  }

  QPointer<TRzDateTimeEdit> edit;
  QPointer<TRzPopupPanel> panel;
  bool autoSelect;
};

void TRzDateTimeEdit::DropDownCalendar() {
  if (!parentWidget()) return;
  TDropDownScope scope(this);
  auto* calendar = new TRzCalendar(scope.panel);
  calendar->setFont(font());
  calendar->SetIsPopup(true);
  calendar->SetThemeAware(UseThemes());
  calendar->SetColor(Color());
  calendar->SetButtonColor(PopupButtonColor);
  calendar->SetButtonFontColor(PopupButtonFontColor);
  calendar->SetElements(FCalendarElements);
  calendar->SetFirstDayOfWeek(FirstDayOfWeek);
  calendar->SetCaptionClearBtn(CaptionClearBtn);
  calendar->SetCaptionTodayBtn(CaptionTodayBtn);
  calendar->OnGetBoldDays = OnGetBoldDays;
  calendar->OnGetDayFormat = OnGetDayFormat;
  calendar->OnGetWeekNumber = OnGetWeekNumber;
  calendar->OnViewDateChange = OnViewDateChange;
  calendar->SetMinDate(FMinDate);
  calendar->SetMaxDate(FMaxDate);
  // Today, shown for an empty edit, may lie outside the limits as well: the calendar opens on the nearest
  // day they allow instead of refusing to open.
  TDateTime date = Date() != 0 ? Date() : rz::Today();
  if (FMaxDate != 0 && date > FMaxDate) date = FMaxDate;
  if (FMinDate != 0 && date < FMinDate) date = FMinDate;
  calendar->SetDate(date);
  PrepareDropDown(*calendar);
  calendar->SetCalendarColors(FCalendarColors);
  calendar->OnClick = [panel = scope.panel](QObject*) {
    if (panel) panel->Close();
  };

  FDropCalendar = calendar;
  const QPointer<TRzCalendar> picked(calendar);
  if (!scope.Popup() || !picked) return;
  // A calendar cleared by its Clear accelerator and then confirmed holds no date, as after the button.
  if (calendar->ClearClicked() || calendar->IsClear()) {
    Clear();
  } else {
    const TLiveRollback<bool> pickedDate(this, FDatePicked, true);
    SetDate(calendar->Date());
  }
}

void TRzDateTimeEdit::DropDownTimePicker() {
  if (!parentWidget()) return;
  TDropDownScope scope(this);
  auto* picker = new TRzTimePicker(scope.panel);
  picker->setFont(font());
  picker->SetIsPopup(true);
  picker->SetThemeAware(UseThemes());
  picker->SetColor(Color());
  picker->SetButtonColor(PopupButtonColor);
  picker->SetButtonFontColor(PopupButtonFontColor);
  picker->SetCaptionAM(CaptionAM);
  picker->SetCaptionPM(CaptionPM);
  picker->SetCaptionSet(CaptionSet);
  picker->SetTime(Time());
  PrepareDropDown(*picker);
  picker->SetClockFaceColors(FClockFaceColors);
  picker->SetFormat(FFormat);
  picker->SetShowSetButton(true);
  picker->SetShowHowToUseHint(ShowHowToUseHint);
  picker->SetHowToUseMsg(HowToUseMsg);
  picker->SetRestrictMinutes(RestrictMinutes);
  picker->OnSetBtnClick = [panel = scope.panel](QObject*) {
    if (panel) panel->Close();
  };

  FDropTimePicker = picker;
  const QPointer<TRzTimePicker> picked(picker);
  if (!scope.Popup() || !picked) return;
  const TLiveRollback<bool> pickedTime(this, FTimePicked, true);
  SetTime(picker->Time());
}

}  // namespace tavrino::rz
