#pragma once
#include <QPointer>

#include "controls/base/events.h"
#include "controls/widgets/panel.h"

class QEventLoop;

namespace tavrino::rz {

class TRzPopup;

// The common base of the pop-up panel and its window: a popup border, children kept inside it.
class TRzCustomPopup : public TRzCustomPanel {
  Q_OBJECT
 public:
  explicit TRzCustomPopup(QWidget* parent = nullptr);

  QWidget* PopupControl() const { return FPopupControl; }
  void AdjustClientRect(TRect& rect) const override;

 protected:
  QPointer<QWidget> FPopupControl;
};

// Holds child controls that Popup shows, on demand, in a borderless pop-up window under or over another
// control. Popup returns when the pop-up is gone: true when Close ended it, false when it was cancelled
// (Esc, a click outside, the application losing the focus).
class TRzPopupPanel : public TRzCustomPopup {
  Q_OBJECT
 public:
  explicit TRzPopupPanel(QWidget* parent = nullptr);
  ~TRzPopupPanel() override;

  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value) { FAutoSize = value; }
  bool Active() const { return FPopup != nullptr; }
  TRzPopup* PopupWindow() const { return FPopup.data(); }
  // The size that fits the children where they are (the panel's own without AutoSize).
  QSize FittedSize() const;

  bool Popup(QWidget* popupControl);
  // X and Y place the pop-up relative to the control's top-left; -1, -1 puts it under the control by
  // the panel's Alignment.
  bool Popup(QWidget* popupControl, int x, int y);
  // Ends the shown pop-up as accepted.
  void Close(QObject* sender = nullptr);

  // Where a pop-up of Size goes for a control at ControlRect (both in screen coordinates), kept inside
  // the work area.
  static QPoint PopupPosition(const QRect& controlRect, QSize size, TAlignment alignment, int x, int y,
                              const QRect& workArea);

  TNotifyEvent OnPopup, OnClose;

 protected:
  virtual void DoPopup();
  virtual void DoClose();

 private:
  QPointer<TRzPopup> FPopup;
  bool FAutoSize = true;
};

// The pop-up window: it eats clicks outside itself, sends every key to its target (the first enabled,
// visible child) and is cancelled by Esc.
class TRzPopup : public TRzCustomPopup {
  Q_OBJECT
 public:
  TRzPopup(TRzPopupPanel* popupPanel, QWidget* parentForm);
  ~TRzPopup() override;

  QWidget* Target() const { return FTarget; }
  bool Cancel() const { return FCancel; }
  // Shows the panel's children next to the control and runs until the pop-up ends; true when accepted.
  bool Popup(QWidget* popupControl, int x, int y);
  // Ends the local loop; Accept clears the cancel flag first.
  void PostClose(bool accept);
  // The panel is being freed: the pop-up ends as cancelled and keeps the children it shows.
  void PanelFreed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  bool Inside(QObject* object) const;
  void LeaveLoop();
  // Sends a key on to the target.
  void ForwardKey(QKeyEvent* event);

  QPointer<TRzPopupPanel> FPopupPanel;
  QPointer<QWidget> FTarget;
  bool FCancel = true;
  QEventLoop* FLoop = nullptr;
  bool FForwarding = false;
};

}  // namespace tavrino::rz
