#pragma once
#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/base/freenode.h"

class QLabel;
class QTimer;

namespace tavrino {

class TDeviceSearch;
class TEventNotify;
class TLEDScreen;
class TShutdownWatchdog;

// The main window. It relabels itself when the language changes (bus message 2), shows the card's
// version when a connection succeeds (bus message 3) and shows the design screen of the current
// screen document. Shortly after it first shows it connects to the card with the saved settings.
class TfmMain : public QMainWindow {
  Q_OBJECT
 public:
  explicit TfmMain(QWidget* parent = nullptr);
  ~TfmMain() override;

  void LoadLanguage();

  const IFreeNode& ScreenDocument() const { return FScreenDoc; }
  TLEDScreen* DesignScreen() const { return FScreen; }

  // The delayed start, 100 ms after the window first shows.
  void LoadStartupScreens();
  // The one-shot update check, 3000 ms after creation.
  void tmr1Timer();
  QTimer* UpdateTimer() const { return tmr1; }
  // Messages of the external updater: 9998 gives its window, 9999 its verdict on future updates.
  void WMUserMessage(int WParam, qintptr LParam);
  // The close routine of the close box and of "退出".
  void FormCloseQuery(bool& CanClose);
  void E1Click();
  // The watchdog the close arms; not owned. None by default, so that a window closed inside a test
  // cannot end the test program; the application gives it the process's own.
  void SetShutdownWatchdog(TShutdownWatchdog* Watchdog) { FWatchdog = Watchdog; }

  void ConnectFromIni();
  void DoSetConnect(bool AutoSet);
  void btnFindCardClick() { DoSetConnect(false); }
  // Shows a version reply ("01 01 02 0A 01" or the text form starting with "45") in the status pane
  // and switches picture compression as the card asks.
  void DisplayVersionToStatusBar(const QString& V);
  // The entry effects the card model offers; the model it was last given.
  void LoadAnimateTypes(const QString& Model);
  const QString& CardModel() const { return FCardModel; }
  // The device search of the connect command, created on first use.
  TDeviceSearch& DeviceSearch();

  QString StatusPaneCaption() const;
  void SetStatusPaneCaption(const QString& Text);

  bool ConnectOK = false;
  bool IsComBusy = false;
  bool FDevicesFinding = false;
  uint32_t Fautoupdatehandl = 0;

  // Replaceable for tests: the updater launch and the connection check of the data module.
  std::function<void(int CallType, uint32_t ParentHandle, int Language, const QString& Folder)> StartUpdater;
  std::function<bool(const QString& ACOM)> ConnectCard;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildStatusBar();
  void InitConnection();

  TEventNotify* FEventNotify;
  IFreeNode FScreenDoc;
  TLEDScreen* FScreen;
  QLabel* RzStatusPane1 = nullptr;
  QTimer* tmr1 = nullptr;
  TShutdownWatchdog* FWatchdog;
  // Shared only so that this header and the window's creation need not see the search's definition.
  std::shared_ptr<TDeviceSearch> FDeviceSearch;
  bool FStartScheduled = false;
  QString FCardModel;
};

}  // namespace tavrino
