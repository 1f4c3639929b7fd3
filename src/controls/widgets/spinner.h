/*
 * Declares a spinner widget whose appearance, limits and timing are set through properties, some
 * of which a shared frame controller can also supply. SetValue is the only writer of the value, so
 * its virtual helpers CheckValue, DoChanging and DoChange are where a descendant can alter limits
 * and notices for every kind of input. The drawing methods are virtual too and are called in a
 * fixed order by one paint event. The repeat timer is owned; the image list and the frame
 * controller are only watched and may be destroyed earlier.
 */
#pragma once
#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "controls/base/events.h"
#include "controls/base/framecontroller.h"
#include "controls/base/imagelist.h"
#include "controls/base/parentcolor.h"
#include "platform/base/colors.h"
#include "platform/graphics/gdi.h"

namespace tavrino {
class TCanvas;
class TTimer;
}  // namespace tavrino

namespace tavrino::rz {

class TCustomImageList;

// saValue is also the answer for a point outside the control, and the resting state of the hot
// area.
enum TRzSpinnerArea : uint8_t { saValue, saMinusButton, saPlusButton };

// A compact integer spinner: a minus button at the left, the value in the middle, a plus button at the
// right. Clicks (repeating while held, following the button under the cursor), keys and the wheel step
// the value within Min and Max.
class TRzSpinner : public QWidget, public IRzFrameControllerClient, public IParentColorClient {
  Q_OBJECT
  Q_PROPERTY(int Color READ Color WRITE SetColor)
  Q_PROPERTY(int FrameColor READ FrameColor WRITE SetFrameColor)
  Q_PROPERTY(uint FrameControllerNotifications READ FrameControllerNotifications WRITE SetFrameControllerNotifications)

 public:
  explicit TRzSpinner(QWidget* parent = nullptr);
  ~TRzSpinner() override;

  int Value() const { return FValue; }
  virtual void SetValue(int value);
  int Min() const { return FMin; }
  virtual void SetMin(int value);
  int Max() const { return FMax; }
  virtual void SetMax(int value);
  int Increment() const { return FIncrement; }
  // Read at each step, so a change made during a hold counts from the next tick. A negative
  // increment turns the direction of both buttons round.
  void SetIncrement(int value) { FIncrement = value; }
  int PageSize() const { return FPageSize; }
  void SetPageSize(int value) { FPageSize = value; }
  // Makes a difference only while Min equals Max; with different limits the value is limited
  // anyway.
  bool CheckRange() const { return FCheckRange; }
  virtual void SetCheckRange(bool value);
  bool TabOnEnter() const { return FTabOnEnter; }
  void SetTabOnEnter(bool value) { FTabOnEnter = value; }
  bool ShowHexValue() const { return FShowHexValue; }
  virtual void SetShowHexValue(bool value);
  const QString& HexValuePrefix() const { return FHexValuePrefix; }
  virtual void SetHexValuePrefix(const QString& value);
  TColor Color() const;
  void SetColor(TColor value);
  // With ParentColor the spinner shows its parent's colour and follows its changes.
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool value);
  void ParentColorChanged() override;
  TColor FrameColor() const { return FFrameColor; }
  virtual void SetFrameColor(TColor value);
  TColor ButtonColor() const { return FButtonColor; }
  virtual void SetButtonColor(TColor value);
  int ButtonWidth() const { return FButtonWidth; }
  virtual void SetButtonWidth(int value);
  bool ShowFocusRect() const { return FShowFocusRect; }
  void SetShowFocusRect(bool value);
  bool ThemeAware() const { return FThemeAware; }
  virtual void SetThemeAware(bool value);
  int InitialDelay() const { return FInitialDelay; }
  // Kept in 16 bits, so the value must lie between 0 and 65535. It is read when a button is
  // pressed and does not alter a hold already begun.
  void SetInitialDelay(int value) { FInitialDelay = static_cast<uint16_t>(value); }
  int Delay() const { return FDelay; }
  // The same 16-bit range applies. Each tick reads it afresh, so a change takes effect during a
  // hold.
  void SetDelay(int value) { FDelay = static_cast<uint16_t>(value); }
  TCustomImageList* Images() const { return FImages; }
  virtual void SetImages(TCustomImageList* value);
  int ImageIndexMinus() const { return GetImageIndex(1); }
  void SetImageIndexMinus(int value) { SetImageIndex(1, value); }
  int ImageIndexPlus() const { return GetImageIndex(2); }
  void SetImageIndexPlus(int value) { SetImageIndex(2, value); }
  TRzFrameController* FrameController() const { return FFrameController; }
  virtual void SetFrameController(TRzFrameController* value);
  TRzFrameControllerNotifications FrameControllerNotifications() const { return FFrameControllerNotifications; }
  // Only stores the mask; it is consulted the next time UpdateFromFrameController runs.
  void SetFrameControllerNotifications(TRzFrameControllerNotifications value) {
    FFrameControllerNotifications = value;
  }

  // The text shown for the value: decimal, or the prefix and upper-case hexadecimal digits.
  QString ValueText() const;
  TRzSpinnerArea AreaAt(int x, int y) const;
  // Adds the amount, within the limits and the range of int, then calls OnIncrement if the value
  // really changed.
  virtual void StepUp(int amount);
  virtual void StepDown(int amount);
  void UpdateFromFrameController() override;

  TNotifyEvent OnChange;
  // Called before the value is stored, with the number already limited. Setting AllowChange to
  // false keeps the old value, and OnChange is then not called.
  std::function<void(QObject* Sender, int NewValue, bool& AllowChange)> OnChanging;
  // Called after OnChange, and only for steps; a plain SetValue does not raise them.
  std::function<void(QObject* Sender, int Amount)> OnIncrement, OnDecrement;

 protected:
  virtual int CheckValue(int value) const;
  virtual void DoChange();
  virtual bool DoChanging(int newValue);
  virtual void DrawSpinnerFrame(TCanvas& canvas);
  virtual void DrawSpinnerValue(TCanvas& canvas);
  virtual void DrawSpinnerButton(TCanvas& canvas, TRzSpinnerArea area, bool down, const TRect& rect);
  // The index is 1 for the minus button and 2 for the plus button.
  virtual int GetImageIndex(int index) const;
  virtual void SetImageIndex(int index, int value);

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void RepeatTick();
  void ReleaseButtons();
  void UpdateHotArea(QPoint p);
  void GrowForImages();

  int FValue = 0;
  // Min <= Max always holds, because SetMin and SetMax each move the other limit when they pass
  // it.
  int FMin = 0;
  int FMax = 100;
  int FIncrement = 1;
  int FPageSize = 10;
  bool FCheckRange = false;
  bool FTabOnEnter = false;
  bool FShowHexValue = false;
  QString FHexValuePrefix = QStringLiteral("$");
  // Kept while the parent's colour is shown, so switching ParentColor off brings it back.
  TColor FColor = clWindow;
  bool FParentColor = false;
  TColor FFrameColor = clBtnShadow;
  TColor FButtonColor = clBtnFace;
  // Includes the separator line: of 18 pixels, the last column next to the value is the line.
  int FButtonWidth = 18;
  bool FShowFocusRect = true;
  bool FMinusBtnDown = false, FPlusBtnDown = false;
  // The area at the last mouse report, compared with the new one to avoid needless repaints.
  TRzSpinnerArea FLastHotTrackArea = saValue;
  bool FOverPlusButton = false, FOverMinusButton = false;
  bool FThemeAware = true;
  // TTimer is only forward declared here, so the spinner's destructor has to be defined where the
  // full type is known.
  std::unique_ptr<TTimer> FRepeatTimer;
  uint16_t FInitialDelay = 400;
  uint16_t FDelay = 100;
  // Becomes null when the list is destroyed, after which the buttons show arrows again.
  QPointer<TCustomImageList> FImages;
  // Minus first, then plus; -1 means no image.
  int FImageIndexes[2] = {-1, -1};
  QPointer<TRzFrameController> FFrameController;
  // One bit for each setting the controller may supply.
  TRzFrameControllerNotifications FFrameControllerNotifications = fcpAllNotifications;
  // Where the mouse was last seen over the control (the capture keeps reporting it while a button is held).
  QPoint FMousePos;
  int FWheelDelta = 0;  // wheel movement not yet turned into steps
};

}  // namespace tavrino::rz
