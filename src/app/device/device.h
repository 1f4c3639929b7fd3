#pragma once
#include <memory>

#include "app/device/devicedialog.h"

#include "protocol/connection/ledscreenmgr.h"

class QLabel;
class QProgressBar;

namespace tavrino {

namespace rz {
class TRzButton;
class TRzCheckBox;
class TRzComboBox;
class TRzPageControl;
class TRzRadioButton;
class TRzRadioGroup;
class TRzTabSheet;
}  // namespace rz

class TDeviceSearch;
class TEventNotify;
class TTimer;

// The small modal window in which the program looks for controller cards on the current connection
// type. FindConnect arms it; the search runs from its timer once the window is on screen, and leaves
// the connection manager pointed at the first card found.
class TfmDevice : public TDeviceDialog {
  Q_OBJECT
 public:
  // The search is shared with the main window.
  explicit TfmDevice(std::shared_ptr<TDeviceSearch> Search, QWidget* parent = nullptr);
  ~TfmDevice() override;

  void LoadLanguage();
  // The number of the serial port in use: skipped when ports are probed.
  void SetOldComm(int Value);
  // Prepares one search; it starts at the first timer tick on which the window is visible.
  void FindConnect();
  void tmrSearchTimer();
  void btnOKClick();
  void btnCancelClick();
  // Shows the page of the ticked connection type.
  void rzrbCommClick();

  // Ticks the radio button of a connection type; the ticked one's type.
  void SetConnectType(TLEDConnectType Type);
  TLEDConnectType CheckedConnectType() const;
  TTimer& SearchTimer() { return *tmrSearch; }
  // Closing the window is Cancel: a running search stops and keeps it open.
  void reject() override { btnCancelClick(); }

  QLabel *Label1, *Label2;
  QProgressBar* ProgressBar1;
  rz::TRzButton *btnOK, *btnCancel, *btnSearch;
  rz::TRzRadioGroup* RzRadioGroup1;
  rz::TRzRadioButton *rzrbComm, *rzrbNetPort, *rzrbWifi, *rzrbServer, *rzrbNetPortUDP;
  rz::TRzPageControl* PageControl1;
  rz::TRzTabSheet *tsComm, *tsNetPort, *tsWifi, *tsServer;
  QLabel *lbCommName, *lbBaudRate;
  rz::TRzComboBox *rzcbCommName, *rzcbBaudRate;
  rz::TRzComboBox* rzcbIPList;
  QLabel *lbNetPortIP, *lbDeviceIP, *lbWifiInfo;
  rz::TRzButton* btSetIP;
  rz::TRzCheckBox* rzcAutoSearch;

 private:
  void FormCreate();
  void FinishSearch();
  void ShowCommNames();
  void SetRadiosEnabled(bool Enabled);

  std::shared_ptr<TDeviceSearch> FSearchOwner;
  TDeviceSearch& FSearch;
  std::unique_ptr<TTimer> tmrSearch;
  int FTimerTag = 0;
  bool FArmed = false;
  TEventNotify* Event1;
};

}  // namespace tavrino
