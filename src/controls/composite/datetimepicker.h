#pragma once
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QPointer>
#include <array>
#include <vector>

#include "controls/base/controltypes.h"
#include "controls/base/events.h"
#include "controls/base/framecontroller.h"
#include "controls/base/framedstate.h"
#include "controls/base/parentcolor.h"
#include "platform/base/colors.h"
#include "platform/base/datetime.h"
#include "platform/graphics/gdi.h"

namespace tavrino {
class TCanvas;
}

namespace tavrino::rz {

class TRzDateTimePicker;

enum TDateTimeKind : uint8_t { dtkDate, dtkTime };
enum TDTDateMode : uint8_t { dmComboBox, dmUpDown };
enum TCalDayOfWeek : uint8_t { dowMonday, dowTuesday, dowWednesday, dowThursday, dowFriday, dowSaturday, dowSunday,
                               dowLocaleDefault };

// The six colours of a picker's drop-down month calendar.
class TRzMonthCalColors {
 public:
  enum Index { BackColor, TextColor, TitleBackColor, TitleTextColor, MonthBackColor, TrailingTextColor };
  explicit TRzMonthCalColors(TRzDateTimePicker* owner = nullptr) : FOwner(owner) {}
  TColor GetColor(int index) const;
  // Stores the colour and hands it to a shown drop-down at once.
  void SetColor(int index, TColor value);
  void SetAllColors();
  // Copies the colours without handing them on: they reach the next drop-down.
  void Assign(const TRzMonthCalColors& source) { FColors = source.FColors; }
  TRzDateTimePicker* Owner() const { return FOwner; }

 private:
  TRzDateTimePicker* FOwner;
  std::array<TColor, 6> FColors{clWindow, clWindowText, clActiveCaption, clCaptionText, clWindow, clGray};
};

// One month of the drop-down, today outlined on request.
class TRzMonthCalendar : public QCalendarWidget {
  Q_OBJECT
 public:
  explicit TRzMonthCalendar(QWidget* parent = nullptr);
  void ApplyColors(const TRzMonthCalColors& colors);
  bool ShowTodayCircle = false;

 protected:
  void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;
};

// The class library's date-time picker with the framed controls' look: state colours, a frame of its
// own with hot tracking, a flat drop-down button, and a drop-down of DropColumns by DropRows months with
// the calendar colours, first day of the week, week numbers and today outlined. A value written by the
// program fires no OnChange; one changed by the user does.
class TRzDateTimePicker : public QDateTimeEdit, public IParentColorClient {
  Q_OBJECT
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
  Q_PROPERTY(int FocusColor READ FocusColor WRITE SetFocusColor)
  Q_PROPERTY(int DisabledColor READ DisabledColor WRITE SetDisabledColor)
  Q_PROPERTY(int FlatButtonColor READ FlatButtonColor WRITE SetFlatButtonColor)
  Q_PROPERTY(bool FlatButtons READ FlatButtons WRITE SetFlatButtons)
  Q_PROPERTY(int FrameColor READ FrameColor WRITE SetFrameColor)
  Q_PROPERTY(int FrameHotColor READ FrameHotColor WRITE SetFrameHotColor)
  Q_PROPERTY(bool FrameHotTrack READ FrameHotTrack WRITE SetFrameHotTrack)
  Q_PROPERTY(int FrameHotStyle READ FrameHotStyleProperty WRITE SetFrameHotStyleProperty)
  Q_PROPERTY(int FrameSides READ FrameSidesProperty WRITE SetFrameSidesProperty)
  Q_PROPERTY(int FrameStyle READ FrameStyleProperty WRITE SetFrameStyleProperty)
  Q_PROPERTY(bool FrameVisible READ FrameVisible WRITE SetFrameVisible)
  Q_PROPERTY(int FramingPreference READ FramingPreferenceProperty WRITE SetFramingPreferenceProperty)

 public:
  explicit TRzDateTimePicker(QWidget* parent = nullptr);
  ~TRzDateTimePicker() override;

  TDateTimeKind Kind() const { return FKind; }
  void SetKind(TDateTimeKind value);
  TDTDateMode DateMode() const { return FDateMode; }
  void SetDateMode(TDTDateMode value);
  // A display format in the date-time picker's letters ("HH:mm", "dd/MM/yyyy", "h:mm tt"); empty for
  // the locale's short date or long time format.
  const QString& Format() const { return FFormat; }
  virtual void SetFormat(const QString& value);
  // Written by the program: no OnChange.
  TDateTime DateTime() const;
  void SetDateTime(TDateTime value);
  TDateTime Date() const;
  void SetDate(TDateTime value);
  TDateTime Time() const;
  void SetTime(TDateTime value);
  TDateTime MinDate() const { return FMinDate; }
  void SetMinDate(TDateTime value);
  TDateTime MaxDate() const { return FMaxDate; }
  void SetMaxDate(TDateTime value);

  TColor Color() const { return FFrame.NormalColor(); }
  void SetColor(TColor value);
  TColor FocusColor() const { return FFrame.FocusColor(); }
  virtual void SetFocusColor(TColor value);
  TColor DisabledColor() const { return FFrame.DisabledColor(); }
  virtual void SetDisabledColor(TColor value);
  bool FlatButtons() const { return FFlatButtons; }
  virtual void SetFlatButtons(bool value);
  TColor FlatButtonColor() const { return FFlatButtonColor; }
  virtual void SetFlatButtonColor(TColor value);
  TColor FrameColor() const { return FFrame.FrameColor(); }
  virtual void SetFrameColor(TColor value) { FFrame.SetFrameColor(value); }
  TColor FrameHotColor() const { return FFrame.FrameHotColor(); }
  virtual void SetFrameHotColor(TColor value) { FFrame.SetFrameHotColor(value); }
  bool FrameHotTrack() const { return FFrame.FrameHotTrack(); }
  virtual void SetFrameHotTrack(bool value);
  TFrameStyle FrameHotStyle() const { return FFrame.FrameHotStyle(); }
  virtual void SetFrameHotStyle(TFrameStyle value) { FFrame.SetFrameHotStyle(value); }
  TSides FrameSides() const { return FFrame.FrameSides(); }
  virtual void SetFrameSides(TSides value) { FFrame.SetFrameSides(value); }
  TFrameStyle FrameStyle() const { return FFrame.FrameStyle(); }
  virtual void SetFrameStyle(TFrameStyle value) { FFrame.SetFrameStyle(value); }
  bool FrameVisible() const { return FFrame.FrameVisible(); }
  virtual void SetFrameVisible(bool value) { FFrame.SetFrameVisible(value); }
  TFramingPreference FramingPreference() const { return FFrame.FramingPreference(); }
  virtual void SetFramingPreference(TFramingPreference value) { FFrame.SetFramingPreference(value); }
  // The parent's colour as the normal one, followed while it changes; a colour set from outside ends it.
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool value);
  void ParentColorChanged() override;
  TRzFrameController* FrameController() const { return FFrame.FrameController(); }
  virtual void SetFrameController(TRzFrameController* value);
  bool UseThemes() const;

  TRzMonthCalColors& CalColors() { return FInternalCalColors; }
  void SetCalColors(const TRzMonthCalColors& value) { FInternalCalColors.Assign(value); }
  // Hands a colour to the shown drop-down; true also without one.
  bool UpdateCalColors(int colorIndex, TColor colorValue);
  TCalDayOfWeek FirstDayOfWeek() const { return FFirstDayOfWeek; }
  void SetFirstDayOfWeek(TCalDayOfWeek value) { FFirstDayOfWeek = value; }
  bool ShowToday() const { return FShowToday; }
  void SetShowToday(bool value) { FShowToday = value; }
  bool ShowTodayCircle() const { return FShowTodayCircle; }
  void SetShowTodayCircle(bool value) { FShowTodayCircle = value; }
  bool ShowWeekNumbers() const { return FShowWeekNumbers; }
  void SetShowWeekNumbers(bool value) { FShowWeekNumbers = value; }
  int DropColumns() const { return FDropColumns; }
  void SetDropColumns(int value) { FDropColumns = std::clamp(value, 1, 12); }
  int DropRows() const { return FDropRows; }
  void SetDropRows(int value) { FDropRows = std::clamp(value, 1, 12); }

  // The drop-down of months: opened by the button, Alt+Down or F4.
  void DropDown();
  void CloseUp();
  // Whether the picker drops a month calendar down: a date picker in dmComboBox.
  bool HasDropDown() const;
  bool DroppedDown() const;
  const std::vector<TRzMonthCalendar*>& DropDownCalendars() const { return FCalendars; }
  QWidget* DropDownWindow() const { return FDropDown; }
  // Paints the control's look onto another canvas with its top-left at (X, Y), clipped to its size: a copy
  // shows the resting frame, never the hot one.
  void PaintTo(TCanvas& canvas, int X, int Y);
  // The flat button in widget coordinates, and whether it is painted now.
  TRect FlatButtonRect() const;
  bool PaintsFlatButton() const;

  // A change made by the user (typing, stepping, picking a day).
  TNotifyEvent OnChange;

 protected:
  virtual void UpdateColors();
  TColor ShownColor() const;
  virtual void UpdateFrame(bool viaMouse, bool value);
  virtual void DrawFlatButton(TCanvas& canvas);

  void paintEvent(QPaintEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void ApplyFormat();
  void ApplyDateRange();
  void ValueChanged();
  void TypeDayDigit(QChar Digit);
  int FrameHotStyleProperty() const { return FFrame.FrameHotStyle(); }
  void SetFrameHotStyleProperty(int value) { SetFrameHotStyle(TFrameStyle(value)); }
  int FrameSidesProperty() const { return FFrame.FrameSides(); }
  void SetFrameSidesProperty(int value) { SetFrameSides(TSides(value)); }
  int FrameStyleProperty() const { return FFrame.FrameStyle(); }
  void SetFrameStyleProperty(int value) { SetFrameStyle(TFrameStyle(value)); }
  int FramingPreferenceProperty() const { return FFrame.FramingPreference(); }
  void SetFramingPreferenceProperty(int value) { SetFramingPreference(TFramingPreference(value)); }

  TDateTimeKind FKind = dtkDate;
  TDTDateMode FDateMode = dmComboBox;
  bool FFlatButtons = false;
  bool FParentColor = false;
  TColor FFlatButtonColor = clBtnFace;
  TRzFramedState FFrame{this, [this] { update(); }};
  bool FShowToday = false, FShowTodayCircle = false, FShowWeekNumbers = false;
  int FDropColumns = 1, FDropRows = 1;
  QString FFormat;
  TRzMonthCalColors FInternalCalColors;
  TCalDayOfWeek FFirstDayOfWeek = dowLocaleDefault;
  TDateTime FMinDate = 0, FMaxDate = 0;
  bool FInControl = false, FOverControl = false;
  bool FSettingByProgram = false;
  bool FPaintingCopy = false;
  // Where the caret stood after the last typed digit or letter that stayed in its field; -1 for none.
  int FTypedTo = -1;
  // The last typed digit or letter filled its field and the caret went on to the next.
  bool FMovedOn = false;
  // The digits typed into the day field so far, and a typed day the shown month lacks, to be taken
  // once a month or year that has it is typed; 0 for none.
  QString FDayTyped;
  int FPendingDay = 0;
  QPointer<QWidget> FDropDown;
  std::vector<TRzMonthCalendar*> FCalendars;
};

}  // namespace tavrino::rz
