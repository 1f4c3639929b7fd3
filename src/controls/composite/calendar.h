#pragma once
#include <QPointer>
#include <array>
#include <functional>
#include <memory>

#include "controls/base/controlerrors.h"
#include "controls/base/events.h"
#include "controls/composite/datetimeutils.h"
#include "controls/widgets/panel.h"
#include "controls/widgets/spinner.h"
#include "platform/graphics/font.h"

namespace tavrino {
class TTimer;
}

namespace tavrino::rz {

class TPopupMenu;
class TRzCalendar;

enum TRzCalendarElement : uint8_t {
  ceYear,
  ceMonth,
  ceArrows,
  ceWeekNumbers,
  ceDaysOfWeek,
  ceFillDays,
  ceTodayButton,
  ceClearButton
};
// A set of TRzCalendarElement, bit n = element n.
using TRzCalendarElements = uint8_t;
inline constexpr TRzCalendarElements CalendarElement(TRzCalendarElement e) {
  return static_cast<TRzCalendarElements>(1u << e);
}
inline constexpr TRzCalendarElements ceAllElements = 0xFF;
inline constexpr TRzCalendarElements ceDefaultElements = ceAllElements & ~(1u << ceWeekNumbers);

// The parts of a calendar; caFillDays also stands for "no part".
enum TRzCalendarArea : uint8_t {
  caYear,
  caMonth,
  caLeftArrow,
  caRightArrow,
  caWeekNumbers,
  caDays,
  caDaysOfWeek,
  caFillDays,
  caTodayButton,
  caClearButton
};

enum TRzFirstDayOfWeek : uint8_t {
  fdowMonday,
  fdowTuesday,
  fdowWednesday,
  fdowThursday,
  fdowFriday,
  fdowSaturday,
  fdowSunday,
  fdowLocale
};

// A date set outside a calendar's or date edit's limits.
class ERzCalendarError : public EControlError {
 public:
  using EControlError::EControlError;
};
// "Date exceeds maximum of %s" / "Date is less than minimum of %s" with the limit in the short date format.
[[noreturn]] void RaiseDateExceedsMaximum(TDateTime limit);
[[noreturn]] void RaiseDateLessThanMinimum(TDateTime limit);
// Bit D-1 for every day D from 1 to 31 among Days; other numbers are ignored.
uint32_t DaysToBitmask(std::initializer_list<int> days);

// The seven colours of a calendar; every change repaints it.
class TRzCalendarColors {
 public:
  enum Index { Days, FillDays, DaysOfWeek, Lines, SelectedDateBack, SelectedDateFore, TodaysDateFrame };
  explicit TRzCalendarColors(QWidget* calendar = nullptr) : FCalendar(calendar) {}
  virtual ~TRzCalendarColors() = default;
  virtual TColor GetColor(int index) const;
  virtual void SetColor(int index, TColor value);
  void Assign(const TRzCalendarColors& source);
  QWidget* Calendar() const { return FCalendar; }

 private:
  QWidget* FCalendar;
  std::array<TColor, 7> FColors{clWindowText, clBtnShadow, clWindowText, clBtnShadow,
                                clHighlight,  clHighlightText, clMaroon};
};

// The spinner the calendar shows over the year in its header.
class TRzYearSpinner : public TRzSpinner {
  Q_OBJECT
 public:
  explicit TRzYearSpinner(TRzCalendar* calendar);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  TRzCalendar* FCalendar;
};

// A month calendar painted by itself: a header with month, year and arrows, day names, six weeks of
// days, optional ISO week numbers, and Today and Clear buttons. Date 0 means no date. Limits of 0 are
// no limits.
class TRzCalendar : public TRzCustomPanel {
  Q_OBJECT
 public:
  explicit TRzCalendar(QWidget* parent = nullptr);
  ~TRzCalendar() override;

  TDateTime Date() const { return FDate; }
  // Raises ERzCalendarError outside the limits.
  virtual void SetDate(TDateTime value);
  TDateTime MinDate() const { return FMinDate; }
  virtual void SetMinDate(TDateTime value);
  TDateTime MaxDate() const { return FMaxDate; }
  virtual void SetMaxDate(TDateTime value);
  TDateTime ViewDate() const { return FViewDate; }
  void SetViewDate(TDateTime value) { SetViewDateForced(value, false); }
  TDateTime FirstDateInGrid() const { return FFirstDateInGrid; }
  TRzFirstDayOfWeek FirstDayOfWeek() const { return FFirstDayOfWeek; }
  virtual void SetFirstDayOfWeek(TRzFirstDayOfWeek value);
  // 0 Monday .. 6 Sunday.
  int FirstDay() const { return FFirstDay; }
  TRzCalendarElements Elements() const { return FElements; }
  virtual void SetElements(TRzCalendarElements value);
  bool ShowDays() const { return FShowDays; }
  virtual void SetShowDays(bool value);
  // A drop-down: a click leaves the focus where it is (the pop-up hands it the keys).
  void SetIsPopup(bool value);
  bool ClearClicked() const { return FClearClicked; }
  TColor ButtonColor() const { return FButtonColor; }
  virtual void SetButtonColor(TColor value);
  TColor ButtonFontColor() const { return FButtonFontColor; }
  virtual void SetButtonFontColor(TColor value);
  const QString& CaptionClearBtn() const { return FCaptionClearBtn; }
  virtual void SetCaptionClearBtn(const QString& value);
  const QString& CaptionTodayBtn() const { return FCaptionTodayBtn; }
  virtual void SetCaptionTodayBtn(const QString& value);
  // What the buttons show: their own captions, or the default texts in the application's language.
  QString TodayCaption() const;
  QString ClearCaption() const;
  TRzCalendarColors& CalendarColors() { return FCalendarColors; }
  virtual void SetCalendarColors(const TRzCalendarColors& value) { FCalendarColors.Assign(value); }
  bool ThemeAware() const { return FThemeAware; }
  virtual void SetThemeAware(bool value);
  TRzCalendarArea PressedArea() const { return FPressedArea; }
  TRzCalendarArea OverArea() const { return FOverArea; }
  TRzYearSpinner* YearSpinner() const { return FYearSpinner; }
  bool YearSpinnerVisible() const { return FYearSpinnerVisible; }
  TPopupMenu* MonthPopupMenu() const { return FMonthPopupMenu; }

  void Clear();
  bool IsClear() const { return DateOf(FDate) == 0; }
  void Today();
  // The date of the selectable cell at a client point, or 0.
  TDateTime HitTest(int x, int y);
  // The part at a client point (caFillDays for none).
  TRzCalendarArea AreaAt(int x, int y);
  TRect AreaRect(TRzCalendarArea area);
  QSize CanAutoSize() const;
  // Runs the today check of the once-a-second timer.
  void CheckToday();
  // Moves the view by a number of months, as the month menu's items do.
  void ViewMonthsOn(int months);
  void ShowYearSpinner();
  void HideYearSpinner();

  TNotifyEvent OnChange;
  TNotifyEvent OnClick, OnDblClick;
  std::function<void(QObject* Sender, uint16_t Year, uint16_t Month, uint32_t& Bitmask)> OnGetBoldDays;
  std::function<void(QObject* Sender, TDateTime DayDate, uint16_t Year, uint16_t Month, uint16_t Day,
                     TColor& DayColor, TColor& DayFontColor, TFontStyles& DayFontStyle)>
      OnGetDayFormat;
  std::function<void(QObject* Sender, TDateTime WeekDate, int& WeekNumber)> OnGetWeekNumber;
  std::function<void(QObject* Sender, TDateTime ViewDate)> OnViewDateChange;
  std::function<void(QObject* Sender, bool& AllowChange)> OnToday;
  std::function<void(QObject* Sender, bool& AllowClear)> OnClear;

  void AdjustClientRect(TRect& rect) const override;

 protected:
  virtual void InternalSetDate(TDateTime value);
  virtual void SetOverArea(TRzCalendarArea value);
  virtual void SetPressedArea(TRzCalendarArea value);
  virtual void Change();
  virtual uint32_t DoGetBoldDays(int year, int month);
  virtual bool DoGetDayFormat(TDateTime date, int year, int month, int day, TColor& color, TColor& fontColor,
                              TFontStyles& style);
  virtual void DoViewDateChange();
  virtual bool DoClear();
  virtual bool DoToday();

  void Paint(TCanvas& canvas) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  friend class TRzYearSpinner;
  void SetViewDateForced(TDateTime value, bool force);
  void Measure();
  void CalcLayout();
  void ApplyFirstDay();
  // The top-left cell from the month shown and the first weekday.
  void RebuildGrid();
  void ArrowStep();
  void YearSpinnerStep(int years);
  void PaintDays(TCanvas& canvas);
  void DrawLine(TCanvas& canvas, int x1, int y1, int x2, int y2);
  bool InMonthShown(TDateTime date) const;
  bool HasElement(TRzCalendarElement e) const { return FElements & CalendarElement(e); }
  bool HasButtons() const { return HasElement(ceTodayButton) || HasElement(ceClearButton); }
  void UpdateAccelerators();

  int FFirstDay = 0;
  TRzFirstDayOfWeek FFirstDayOfWeek = fdowLocale;
  TRzCalendarElements FElements = ceDefaultElements;
  TRzCalendarArea FPressedArea = caFillDays, FOverArea = caFillDays;
  bool FShowDays = true;
  bool FIsPopup = false;
  TRect FMouseOverRect;
  QPoint FCharSize;
  QPoint FCellSize;
  TDateTime FDate = 0;
  TDateTime FMinDate = 0, FMaxDate = 0;
  std::unique_ptr<TTimer> FTodayTimer;
  TDateTime FToday = 0;
  TDateTime FViewDate = 0;
  TDateTime FFirstDateInGrid = 0;
  bool FForceUpdate = false;
  bool FClearClicked = false;
  bool FIgnoreClick = false;
  TColor FButtonColor = clBtnFace, FButtonFontColor = clWindowText;
  QString FCaptionClearBtn, FCaptionTodayBtn;
  int FClearBtnWidth = 0, FTodayBtnWidth = 0;
  int FClearShortcutId = 0, FTodayShortcutId = 0;
  TRzCalendarColors FCalendarColors;
  int FCounter = 0;
  std::unique_ptr<TTimer> FRepeatTimer;
  TPopupMenu* FMonthPopupMenu = nullptr;
  TRzYearSpinner* FYearSpinner = nullptr;
  bool FYearSpinnerVisible = false;
  // The spinner lost the focus to a press on the calendar, which is that press's whole effect.
  bool FSpinnerHiddenByPress = false;
  bool FThemeAware = true;
  std::array<TRect, 10> FAreas{};
};

// The "flat" look of the calendar and the time picker: a flat outer border.
bool IsFlatBorder(TFrameStyleEx style);
// The character after a caption's "&", upper-cased; a null character without one.
QChar AcceleratorOf(const QString& caption);
// Whether a button of Control's window takes Enter (its default button): the calendar and the time picker
// leave Enter to it, and act on Enter themselves only without one.
bool WindowTakesEnter(const QWidget* control);
// Draws a Today, Clear or Set button of the calendar and the time picker.
void DrawPopupButton(TCanvas& canvas, TRect rect, const QString& caption, bool themeAware, bool pressed, bool flat,
                     TColor fontColor, TColor buttonColor);

}  // namespace tavrino::rz
