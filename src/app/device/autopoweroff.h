#pragma once
#include "app/device/devicedialog.h"

#include "platform/base/freenode.h"

class QLabel;

namespace tavrino {

namespace rz {
class TRzButton;
class TRzDateTimePicker;
class TRzGroupBox;
class TRzRadioButton;
}  // namespace rz

class TEventNotify;

// Edits a screen's daily power-on and power-off times (or none) in its document, sends them to the
// card or cancels them there, and shows what the card holds.
class TfmAutoPowerOff : public TDeviceDialog {
  Q_OBJECT
 public:
  explicit TfmAutoPowerOff(QWidget* parent = nullptr);
  ~TfmAutoPowerOff() override;

  void LoadLanguage();
  // Fills the controls from FN.
  void InitData();
  // Either radio button: stores whether timed power is in use and enables the times with it.
  void ApplyPowerMode();
  void RzDateTimePicker4Change();
  void RzDateTimePicker5Change();
  // Sends the times or the cancel command, then closes.
  void RzButton5Click();
  // Reads the card's setting; the dialog stays open.
  void RzButton6Click();
  void Rzbtn1Click() { accept(); }

  // The screen's root node.
  IFreeNode FN;

  rz::TRzGroupBox* GroupBox6;
  rz::TRzRadioButton *RzRadioButton1, *RzRadioButton2;
  QLabel *Label8, *Label10;
  rz::TRzDateTimePicker *RzDateTimePicker4, *RzDateTimePicker5;
  rz::TRzButton *RzButton5, *RzButton6, *Rzbtn1;

 private:
  void EnableTimes(bool Enabled);

  TEventNotify* Event;
};

}  // namespace tavrino
