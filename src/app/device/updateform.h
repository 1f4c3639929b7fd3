#pragma once
#include <QDialog>
#include <QStringList>
#include <functional>

#include "app/device/devicedialog.h"

class QLabel;
class QProgressBar;

namespace tavrino {

namespace rz {
class TRzButton;
class TRzComboBox;
class TRzEdit;
class TRzPageControl;
class TRzPanel;
class TRzRadioButton;
class TRzRadioGroup;
class TRzTabSheet;
}  // namespace rz

class TLEDScreenMgr;

class TEventNotify;

// Upgrades the connected card's firmware from a ".qvt" file over the serial port or UDP, with the
// transfer's progress on a bar. The port, rate and card address chosen here stay the connection
// manager's afterwards; the channel ticked is the upgrade's only.
class TfmUpdateForm : public TDeviceDialog {
  Q_OBJECT
 public:
  explicit TfmUpdateForm(QWidget* parent = nullptr);
  ~TfmUpdateForm() override;

  void LoadLanguage();
  // The computer's serial ports, then the ports numbered 1 to 9 that are not among them; the first
  // is selected.
  void FillCOMList();
  void FillCardIPList();
  void rzrbCommClick();
  void lstCOMChange();
  void cboBoundRateChange();
  void rzcbIPListChange();
  void SpeedButton3Click();
  // Checks the chosen file on every change of the path.
  void Edit1Change();
  void btnUpdateClick();
  void RzButton1Click() { reject(); }
  void ShowUpdateProgress(int Position, int MaxValue);

  // The serial ports the computer has; tests give their own.
  std::function<QStringList()> ListPorts;

  QLabel* Label1;
  rz::TRzEdit* Edit1;
  rz::TRzButton* SpeedButton3;
  rz::TRzPanel* Panel1;
  rz::TRzButton *btnUpdate, *RzButton1;
  QProgressBar* ProgressBar1;
  rz::TRzRadioGroup* RzRadioGroup1;
  rz::TRzRadioButton *rzrbComm, *rzrbNetPort, *rzrbWifi, *rzrbServer;
  rz::TRzPageControl* PageControl1;
  rz::TRzTabSheet *TabSheet1, *TabSheet2;
  QLabel *Label3, *Label8, *lbDeviceIP;
  rz::TRzComboBox *lstCOM, *cboBoundRate, *rzcbIPList;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  void ShowSerialLine(const TLEDScreenMgr& Led);
  void ShowPage(rz::TRzTabSheet* Page);
  void SetInputEnabled(bool Value);
  void RestoreControls();
  // The transfer; true once every piece went.
  bool Upgrade();

  QString FChooserFolder;  // where the file chooser opens
  TEventNotify* Event;
};

}  // namespace tavrino
