#pragma once
#include <functional>

#include "controls/composite/calendar.h"
#include "controls/composite/timepicker.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/popup.h"

namespace tavrino::rz {

enum TRzDTEditType : uint8_t { etDate, etTime };

// A framed edit holding a date or a time of day. Typed text is read leniently while it changes and
// written back in the edit's format when the focus leaves; the drop button opens a calendar or a clock
// face under the edit; keys step the value. A value of 0 is shown empty until it is set explicitly.
class TRzDateTimeEdit : public TRzCustomEdit {
  Q_OBJECT
 public:
  explicit TRzDateTimeEdit(QWidget* parent = nullptr);
  ~TRzDateTimeEdit() override;

  TRzDTEditType EditType() const { return FEditType; }
  virtual void SetEditType(TRzDTEditType value);
  TDateTime DateTime() const { return FDateTime; }
  // The whole days of the value.
  TDateTime Date() const { return DateOf(FDateTime); }
  // Raises ERzCalendarError outside the limits; makes the edit a date edit.
  virtual void SetDate(TDateTime value);
  TDateTime Time() const { return TimeOf(FDateTime); }
  // Makes the edit a time edit.
  virtual void SetTime(TDateTime value);
  TDateTime MinDate() const { return FMinDate; }
  virtual void SetMinDate(TDateTime value);
  TDateTime MaxDate() const { return FMaxDate; }
  virtual void SetMaxDate(TDateTime value);
  // Empty means the short date ("ddddd") or short time ("t") format.
  const QString& Format() const { return FFormat; }
  virtual void SetFormat(const QString& value);

  void Clear();
  void AdjustYear(int delta);
  void AdjustMonth(int delta);
  void AdjustDay(int delta);
  void AdjustHour(int delta);
  void AdjustMinute(int delta);
  // Reads and checks the text as leaving the edit does; raises ERzCalendarError for a date out of range.
  void ReformatDateTime();
  // Reads text as the edit does: leniently, as a date or a time by the edit type; a whole date, or a time,
  // typed before or after the one the edit shows, which stays in the text, is that date or time.
  bool Parse(const QString& text, TDateTime& value) const;
  static uint32_t DaysToBitmask(std::initializer_list<int> days) { return rz::DaysToBitmask(days); }

  // What the drop-downs are given.
  TRzCalendarElements CalendarElements() const { return FCalendarElements; }
  void SetCalendarElements(TRzCalendarElements value) { FCalendarElements = value; }
  TRzCalendarColors& CalendarColors() { return FCalendarColors; }
  void SetCalendarColors(const TRzCalendarColors& value) { FCalendarColors.Assign(value); }
  TRzClockFaceColors& ClockFaceColors() { return FClockFaceColors; }
  void SetClockFaceColors(const TRzClockFaceColors& value) { FClockFaceColors.Assign(value); }
  QString CaptionClearBtn, CaptionTodayBtn, CaptionAM, CaptionPM, CaptionSet, HowToUseMsg;
  TRzFirstDayOfWeek FirstDayOfWeek = fdowLocale;
  bool RestrictMinutes = false;
  bool ShowHowToUseHint = true;
  TColor PopupButtonColor = clBtnFace, PopupButtonFontColor = clWindowText;

  // The pop-up panel while a drop-down is open, and the calendar or time picker in it.
  TRzPopupPanel* DropDownPanel() const { return FDropDownPanel; }
  TRzCalendar* DropDownCalendarControl() const { return FDropCalendar; }
  TRzTimePicker* DropDownTimePickerControl() const { return FDropTimePicker; }

  // After every change of the text (typed or written).
  TNotifyEvent OnChange;
  std::function<void(QObject* Sender, TDateTime DateTime)> OnDateTimeChange;
  std::function<void(QObject* Sender, bool& KeepFocused, bool& KeepInvalidText, TDateTime& NewDate)> OnInvalidDate;
  std::function<void(QObject* Sender, bool& KeepFocused, bool& KeepInvalidText, TDateTime& NewTime)> OnInvalidTime;
  // Handed to the drop-down calendar.
  decltype(TRzCalendar::OnGetBoldDays) OnGetBoldDays;
  decltype(TRzCalendar::OnGetDayFormat) OnGetDayFormat;
  decltype(TRzCalendar::OnGetWeekNumber) OnGetWeekNumber;
  decltype(TRzCalendar::OnViewDateChange) OnViewDateChange;

 protected:
  virtual void DropDownCalendar();
  virtual void DropDownTimePicker();
  virtual void DoDateTimeChange();
  virtual void DoInvalidDate(bool& keepFocused, bool& keepInvalidText, TDateTime& newDate);
  virtual void DoInvalidTime(bool& keepFocused, bool& keepInvalidText, TDateTime& newTime);
  void DropDown() override;

  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void CheckChange();
  void ReadText();
  void WriteText();
  void TextChanged();
  void StepDay(int delta);
  // Moves the value to a stepped date, or refuses one outside the years 1 to 9999 with the invalid-key beep.
  void AdjustDate(TDateTime value);
  // The pop-up panel and control of a drop-down, with the edit's look handed on.
  void PrepareDropDown(TRzCustomPanel& control);
  // Keeps the edit in its drop-down state while the panel shows, however the panel closes.
  struct TDropDownScope;

  TRzDTEditType FEditType = etDate;
  TDateTime FLastDateTime = 0;
  TDateTime FDateTime = 0;
  TDateTime FMinDate = 0, FMaxDate = 0;
  QString FFormat;
  // What the edit last wrote as its text.
  QString FWrittenText;
  bool FUpdating = false;
  bool FTimeHasBeenSet = false, FDateHasBeenSet = false;
  bool FSettingTime = false, FSettingDate = false;
  bool FTimePicked = false, FDatePicked = false;
  bool FValidating = false;
  bool FRefocusing = false;
  TRzCalendarElements FCalendarElements = ceDefaultElements;
  TRzCalendarColors FCalendarColors;
  TRzClockFaceColors FClockFaceColors;
  TRzPopupPanel* FDropDownPanel = nullptr;
  TRzCalendar* FDropCalendar = nullptr;
  TRzTimePicker* FDropTimePicker = nullptr;
};

}  // namespace tavrino::rz
