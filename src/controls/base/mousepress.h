#pragma once
#include <QObject>
#include <QPoint>
#include <Qt>
#include <functional>

class QWidget;

namespace tavrino::rz {

// Whether a press reached a control only because another mouse button, pressed on it before and still
// held, keeps the mouse there: Qt then hands the control every press, wherever it is, also after the
// control or its page was hidden. Outside or hidden, such a press is not on the control.
bool PressHandedOver(const QWidget* control, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint pos);

// Whether a pop-up other than one the control lies in holds the mouse now, as a menu or a drop-down list
// does from its showing on: a control pressed before no longer has it.
bool PopupHoldsTheMouse(const QWidget* control);

// Watches a left press held on a control for the release that never reaches it: a pop-up opened while it was
// held (a context menu, a drop-down list) takes the release, a modal window opened meanwhile blocks it, or Qt
// hands the release to no widget, and so the press would stay on for good. Lost runs when the left button
// comes up on any other widget, or just after it came up on none, or as soon as a modal window blocks the
// control's window; the watch then ends.
class TPressWatch : public QObject {
 public:
  TPressWatch(QWidget* control, std::function<void()> lost);
  ~TPressWatch() override;
  // The left button went down on the control.
  void Start();
  // The press ended on the control, or otherwise.
  void Stop();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The press ended elsewhere: the control hears of it.
  void Lose();

  QWidget* FControl;
  std::function<void()> FLost;
  bool FWatching = false;
  bool FCheckPosted = false;
};

}  // namespace tavrino::rz
