#pragma once
#include <QPoint>
#include <array>
#include <functional>
#include <memory>

#include "controls/base/events.h"
#include "controls/composite/datetimeutils.h"
#include "controls/widgets/panel.h"

class QLabel;

namespace tavrino {
class TTimer;
}

namespace tavrino::rz {

// The five colours of a clock face; every change repaints the time picker.
class TRzClockFaceColors {
 public:
  enum Index { Face, Hands, Numbers, HourTicks, MinuteTicks };
  explicit TRzClockFaceColors(QWidget* timePicker = nullptr) : FTimePicker(timePicker) {}
  virtual ~TRzClockFaceColors() = default;
  virtual TColor GetColor(int index) const;
  virtual void SetColor(int index, TColor value);
  void Assign(const TRzClockFaceColors& source);
  QWidget* TimePicker() const { return FTimePicker; }

 private:
  QWidget* FTimePicker;
  std::array<TColor, 5> FColors{clBtnFace, clWindowText, clWindowText, clBtnShadow, clWindowText};
};

// A clock face on which the mouse sets a time of day: the left button points the hour, the right button
// the minute (snapped to steps with Ctrl or RestrictMinutes); AM and PM items choose the half of the
// day; an optional Set button confirms. The time is kept in whole minutes.
class TRzTimePicker : public TRzCustomPanel {
  Q_OBJECT
 public:
  explicit TRzTimePicker(QWidget* parent = nullptr);
  ~TRzTimePicker() override;

  TDateTime Time() const { return FTime; }
  virtual void SetTime(TDateTime value);
  void AdjustHour(int delta);
  void AdjustMinute(int delta);
  void Clear() { SetTime(0); }
  bool IsClear() const { return FTime == 0; }
  bool TimeIsPM() const { return FTimeIsPM; }
  void SelectAM();
  void SelectPM();

  bool RestrictMinutes() const { return FRestrictMinutes; }
  void SetRestrictMinutes(bool value) { FRestrictMinutes = value; }
  int RestrictMinutesBy() const { return FRestrictMinutesBy; }
  void SetRestrictMinutesBy(int value) { FRestrictMinutesBy = value > 0 ? value : 1; }
  // A drop-down: a click leaves the focus where it is (the pop-up hands it the keys).
  void SetIsPopup(bool value);
  const QString& Format() const { return FFormat; }
  virtual void SetFormat(const QString& value);
  const QString& CaptionAM() const { return FCaptionAM; }
  virtual void SetCaptionAM(const QString& value);
  const QString& CaptionPM() const { return FCaptionPM; }
  virtual void SetCaptionPM(const QString& value);
  const QString& CaptionSet() const { return FCaptionSet; }
  virtual void SetCaptionSet(const QString& value);
  // What the Set button shows: its own caption, or the default text in the application's language.
  QString SetCaption() const { return CaptionOrDefault(FCaptionSet, "Set"); }
  TColor ButtonColor() const { return FButtonColor; }
  virtual void SetButtonColor(TColor value);
  TColor ButtonFontColor() const { return FButtonFontColor; }
  virtual void SetButtonFontColor(TColor value);
  TRzClockFaceColors& ClockFaceColors() { return FClockFaceColors; }
  virtual void SetClockFaceColors(const TRzClockFaceColors& value) { FClockFaceColors.Assign(value); }
  bool ShowSetButton() const { return FShowSetButton; }
  virtual void SetShowSetButton(bool value);
  bool ShowTime() const { return FShowTime; }
  virtual void SetShowTime(bool value);
  bool ShowHowToUseHint() const { return FShowHowToUseHint; }
  void SetShowHowToUseHint(bool value) { FShowHowToUseHint = value; }
  const QString& HowToUseMsg() const { return FHowToUseMsg; }
  void SetHowToUseMsg(const QString& value) { FHowToUseMsg = value; }
  bool ThemeAware() const { return FThemeAware; }
  virtual void SetThemeAware(bool value);

  // The layout of the last paint (computed afresh by each call).
  void CalcLayout();
  QPoint ClockCenter() const { return FClockCenter; }
  int Radius() const { return FRadius; }
  TRect AMRect() const { return FAMRect; }
  TRect PMRect() const { return FPMRect; }
  TRect SetRect() const { return FSetRect; }
  TRect ClockRect() const { return FClockRect; }
  QSize CanAutoSize() const;
  // The hour (1..12) and minute (0..59) pointed at from the centre; Restrict snaps the minute to steps.
  int HourAt(QPoint p) const;
  int MinuteAt(QPoint p, bool restrict) const;
  // The point at an angle and radius from the centre, as the face draws it.
  QPoint PointAt(double angle, double radius) const;
  // The hint text: HowToUseMsg or the default with the minute step; shown or not.
  QString HowToUseText() const;
  bool HintShowing() const;

  TNotifyEvent OnChange, OnSetBtnClick, OnSetTime;

 protected:
  virtual void DrawClockFace(TCanvas& canvas, const TRect& rect, QPoint center, int radius);
  virtual void Change();
  virtual void SetBtnClick();

  void Paint(TCanvas& canvas) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 public:
  void AdjustClientRect(TRect& rect) const override;

 private:
  void Measure();
  void UpdateAccelerators();
  void SetHour(int hour);
  void SetMinute(int minute);
  void UpdateHint(QPoint p);
  void HideHint();
  bool InClock(QPoint p) const;
  QString CaptionOrDefault(const QString& caption, const char* fallback) const;

  TDateTime FTime = 0;
  bool FTimeIsPM = false;
  bool FRestrictMinutes = false;
  int FRestrictMinutesBy = 5;
  bool FForceUpdate = false;
  bool FIsPopup = false;
  TRect FTimeRect, FClockRect, FAMRect, FPMRect, FSetRect;
  int FRadius = 0;
  QPoint FClockCenter;
  QPoint FCharSize;
  bool FMouseOverAM = false, FMouseOverPM = false, FMouseOverSet = false, FMouseOverClock = false;
  bool FPressingLeft = false, FPressingRight = false;
  QString FFormat;
  QString FCaptionAM, FCaptionPM, FCaptionSet;
  std::array<int, 3> FShortcutIds{};  // of the AM, PM and Set captions' accelerators
  TColor FButtonColor = clBtnFace, FButtonFontColor = clWindowText;
  TRzClockFaceColors FClockFaceColors;
  bool FShowSetButton = false;
  bool FShowTime = true;
  bool FShowHowToUseHint = true;
  QString FHowToUseMsg;
  QLabel* FHintWnd = nullptr;
  std::unique_ptr<TTimer> FTimer;
  int FLastMinute = 0;
  bool FThemeAware = true;
  QPoint FMousePos;
};

}  // namespace tavrino::rz
