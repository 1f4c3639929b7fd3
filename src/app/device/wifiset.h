#pragma once
#include <QDialog>
#include <QStringList>
#include <functional>

#include "app/device/devicedialog.h"

class QLabel;

namespace tavrino {

namespace rz {
class TRzButton;
class TRzCheckBox;
class TRzComboBox;
class TRzEdit;
class TRzPageControl;
class TRzRadioButton;
class TRzTabSheet;
}  // namespace rz

class TEventNotify;

// How the program reaches the card (serial port, network port or WiFi) and with which parameters,
// kept in [Setting] for the next start-up connection; also sets the card's IP address over a direct
// network link. One instance lives for the whole run; the USB-disk export reads its WiFi controls.
class TfmSetWifi : public TDeviceDialog {
  Q_OBJECT
 public:
  explicit TfmSetWifi(QWidget* parent = nullptr);
  ~TfmSetWifi() override;

  void LoadLanguage();
  void ReadIni();
  // Writes the WiFi keys; the port edit must hold a port number (see PortValid).
  void WriteIni();
  void RzBtOKClick();
  void RzBtCancelClick() { reject(); }
  void RzBtSetIpClick();
  void RzBtSetWifiClick();
  void rbAPClick();
  void rbSTAClick();
  void chkSetIpClick();
  void chkSetWifiClick();

  // Four parts of 0 to 255 parted by dots; anything else, a part that is no number included, is no
  // address.
  static bool IsValidIPv4(const QString& Text);
  // The WiFi mode the radio buttons choose: 0 AP (also when neither is ticked), 1 STA.
  int WifiMode() const;
  // The port edit holds a port number; otherwise the user is told and false comes back.
  bool PortValid() const;
  // The rate box holds a speed the serial line runs at; otherwise says so and answers false.
  bool RateValid() const;
  // The edit holds (after trimming, written back) a card address other than the computer's own;
  // otherwise the user is told as the "Set IP" button tells and false comes back.
  bool CardAddressValid(rz::TRzEdit* Edit);

  // The computer's own addresses and serial ports; tests give their own.
  std::function<QStringList()> ListLocalAddresses;
  std::function<QStringList()> ListPorts;
  // The computer's address the duplicate check refuses (the last one listed).
  QString str;

  rz::TRzRadioButton *rbCom, *rbNet, *rbWifi;
  rz::TRzPageControl* PageControl1;
  rz::TRzTabSheet *tsSetCom, *tsSetNet, *tsSetWifi;
  QLabel *lblCom, *lblBort;
  rz::TRzComboBox *RzCbCom, *RzCbRate;
  QLabel* LbIp;
  rz::TRzEdit* edtNetIp;
  rz::TRzButton* RzBtSetIp;
  rz::TRzCheckBox* chkSetIp;
  QLabel *lblMode, *lblSSID, *lblPsw, *lblIP, *lblPort;
  rz::TRzRadioButton *rbSTA, *rbAP;
  rz::TRzEdit *edtSSID, *edtpw, *edtIP, *edtPort;
  rz::TRzButton* RzBtSetWifi;
  rz::TRzCheckBox* chkSetWifi;
  rz::TRzCheckBox* RzCheckbRzCkbAuto;
  rz::TRzButton *RzBtOK, *RzBtCancel;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FillPortList();
  void FormShow();
  // Brings a field Save refused into sight and gives it the focus.
  void ShowRefused(QWidget* Field);
  void ShowSettingsPage(rz::TRzTabSheet* Page);

  TEventNotify* EventNotify1;
};

}  // namespace tavrino
