#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "ledscreen/render/getkeyword.h"
#include "ledscreen/screen/ledelement.h"
#include "platform/graphics/font.h"

class QTimer;

namespace tavrino {

// Areas whose text the card fills in from its own clock or sensors. On the simulated screen each
// renders its display format with the current values into a bitmap of its client size through the
// template keyword finder. The display format is also what the document stores for the card.
class TLEDClock : public TLEDElement {
 public:
  TLEDClock();
  ~TLEDClock() override;

  void PreviewChanged(bool AValue) override;
  // The one-second tick: in preview, BuildDisplayText.
  virtual void DoClockTimer();
  // Composes the display format from the area's settings; nothing here.
  virtual void BuildDisplayText() {}

  const QString& DispalyFormat() const { return FDispalyFormat; }
  void SetDispalyFormat(const QString& AValue) { FDispalyFormat = AValue; }
  const TFont& Font() const { return FFont; }
  void SetFont(const TFont& AValue);
  const QString& Text() const { return FText; }
  void SetText(const QString& AValue);
  int FontDiv() const { return FFontDiv; }
  void SetFontDiv(int AValue) { FFontDiv = AValue; }
  bool SingleLine() const { return FSingleLine; }
  void SetSingleLine(bool AValue);
  // The room the text drawn last takes in the area's font and spacing, inside the border.
  QSize ContentExtent() const;
  // Runs only in preview; tests run its handler themselves.
  QTimer& MTimer() const { return *FMTimer; }
  // While a hold lives, what the area is asked to show is laid out as text only, which ContentExtent
  // measures, and drawn once the hold ends, as it was asked for last: a new area trying setting after
  // setting to find one that fits draws only the one it keeps. The hold ends however its scope is left, so
  // a setting that raises leaves the area drawing.
  class TDrawingHold {
   public:
    explicit TDrawingHold(TLEDClock& AArea) : FArea(AArea) { FArea.HoldDrawing(true); }
    ~TDrawingHold() { FArea.HoldDrawing(false); }
    TDrawingHold(const TDrawingHold&) = delete;
    TDrawingHold& operator=(const TDrawingHold&) = delete;

   private:
    TLEDClock& FArea;
  };

 protected:
  // AText drawn by a keyword finder in the area's font and spacing on a bitmap of the client size,
  // which becomes the content.
  void ShowTemplate(TTemplateKind AKind, const TTemplateValues& AValues);

  QString FDispalyFormat = QStringLiteral("yyyy-mm-dd hh:mm:ss");
  TFont FFont;
  std::unique_ptr<QTimer> FMTimer;
  QString FText;
  int FFontDiv = 0;
  bool FSingleLine = false;
  QString FShownText;  // what ShowTemplate drew last

 private:
  // What a template is laid out of, and the values it is filled with.
  struct TTemplateShow {
    struct TLayout {
      QString Text;
      TTemplateKind Kind = tkClock;
      TFont Font;
      int FontDiv = 0;
      bool SingleLine = false;
      QSize Size;
      bool operator==(const TLayout&) const = default;
    } Layout;
    TTemplateValues Values;
  };
  void DrawTemplate(const TTemplateShow& AShow);
  void HoldDrawing(bool AHold);

  // The template and picture drawn last, with what they were drawn of: a setting set again, or a tick that
  // changes no field's value, shows them again rather than laying out and drawing the same template anew.
  std::optional<TTemplateShow> FLastShow;
  TCardTemplate FLastTemplate;
  QImage FLastShown;
  bool FDrawingHeld = false;
  std::optional<TTemplateShow> FHeldShow;  // asked for while drawing was held
};

// The digital clock: date, weekday and time parts, each enabled on its own.
class TLEDTimeClock : public TLEDClock {
 public:
  // In preview the format is built again and drawn with the current time, also when it leaves fields out
  // and so is built without drawing: the clock on the card goes on too.
  void DoClockTimer() override;
  // Replaces the fields with the current date and time and shows the result.
  void RefreshBitmap() override;
  // The whole-format text becomes the display format; with IsRefresh it is shown, otherwise the
  // per-part text (only the enabled parts) replaces it and nothing is drawn.
  void BuildDisplayText() override;

  const QString& DateFormat() const { return FDateFormat; }
  void SetDateFormat(const QString& AValue);
  const QString& TimeFormat() const { return FTimeFormat; }
  void SetTimeFormat(const QString& AValue);
  const QString& WeekFormat() const { return FWeekFormat; }
  void SetWeekFormat(const QString& AValue);
  bool DateEnable() const { return FDateEnable; }
  void SetDateEnable(bool AValue);
  bool TimeEnable() const { return FTimeEnable; }
  void SetTimeEnable(bool AValue);
  bool WeekEnable() const { return FWeekEnable; }
  void SetWeekEnable(bool AValue);
  bool YearEnable() const { return FYearEnable; }
  void SetYearEnable(bool AValue);
  bool MonthEnable() const { return FMonthEnable; }
  void SetMonthEnable(bool AValue);
  bool DayEnable() const { return FDayEnable; }
  void SetDayEnable(bool AValue);
  bool HoursEnable() const { return FHoursEnable; }
  void SetHoursEnable(bool AValue);
  bool MinuteEnable() const { return FMinuteEnable; }
  void SetMinuteEnable(bool AValue);
  bool SecondsEnable() const { return FSecondsEnable; }
  void SetSecondsEnable(bool AValue);
  // Kept for the card and the document; the simulated screen draws every part in the font colour.
  TColor DateColor() const { return FDateColor; }
  void SetDateColor(TColor AValue) { FDateColor = AValue; }
  TColor TimeColor() const { return FTimeColor; }
  void SetTimeColor(TColor AValue) { FTimeColor = AValue; }
  TColor WeekColor() const { return FWeekColor; }
  void SetWeekColor(TColor AValue) { FWeekColor = AValue; }
  // While the owner fills the properties nothing is rebuilt; clearing it builds once.
  bool IsLoading() const { return FIsLoading; }
  void SetIsLoading(bool AValue);
  bool IsRefresh() const { return FIsRefresh; }
  void SetIsRefresh(bool AValue) { FIsRefresh = AValue; }

 private:
  // Stores a changed part enable and rebuilds without showing.
  void SetPartEnable(bool& AField, bool AValue);
  // The week's field as the week format names it: "星期ww", "wwENL", else "wwENS".
  QString WeekCode() const;
  QString PerPartText() const;

  bool FTimeEnable = false, FDateEnable = false, FDayEnable = false, FHoursEnable = false, FWeekEnable = false,
       FSecondsEnable = false, FMinuteEnable = false, FYearEnable = false, FMonthEnable = false;
  QString FTimeFormat, FDateFormat, FWeekFormat;
  TColor FWeekColor = clBlack, FTimeColor = clBlack, FDateColor = clBlack;
  bool FIsLoading = false;
  bool FIsRefresh = false;
};

// The countdown: whole days between the target and today.
class TLEDBackClock : public TLEDClock {
 public:
  void RefreshBitmap() override;
  void BuildDisplayText() override;

  const QDateTime& TargetTime() const { return FTargetTime; }
  void SetTargetTime(const QDateTime& AValue);
  const QString& BackFormat() const { return FBackFormat; }
  void SetBackFormat(const QString& AValue);

 private:
  QDateTime FTargetTime{QDate(1899, 12, 30), QTime(0, 0)};
  QString FBackFormat;
};

// The temperature and humidity display: sample readings stand in for the card's sensors.
class TLEDWeatherClock : public TLEDClock {
 public:
  TLEDWeatherClock();
  void RefreshBitmap() override;
  void BuildDisplayText() override;

  const QString& WetherFormat() const { return FWetherFormat; }
  void SetWetherFormat(const QString& AValue);

  int A = 0;  // sample temperature
  int B = 0;  // sample humidity

 private:
  QString FWetherFormat;
};

// A date or time format cut into its parts: the first entry is the separator (empty when the parts
// carry their own units), then the parts; the week formats give one code entry ("CN", "ENS", "ENL").
// Unknown formats give an empty list.
QStringList SplitClockFormat(const QString& AFormat);
// The weekday as the card writes it (ADayOfWeek 0 = Sunday): kind 0 one Chinese character, kind 1 the
// short English name, kind 2 the long one, each padded with blanks to its glyph's width.
QString WeekdayText(int ADayOfWeek, int AKind);
// The countdown's display: every integer item ("%d", "%0.Nd", "%.Nd") becomes ADays with at least N
// digits; every other "%" stays as typed.
QString FormatDayCount(const QString& AFormat, int ADays);

}  // namespace tavrino
