#pragma once
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "platform/system/inifile.h"
#include "protocol/connection/ledscreenmgr.h"

namespace tavrino {

class TDM;

// Serial ports are numbered as the settings and the old-port skip count them: "/dev/ttyS<N>" is
// port N + 1; a name stored as "COM<N>" is port N. Anything else is port Fallback.
int SerialPortNumber(const QString& Name, int Fallback = 1);
QString SerialPortName(int Number);
// True when the port opens for this program alone; it is closed again at once.
bool ProbeSerialPort(const QString& Name);
// A baud rate as typed or stored: a speed a serial line runs at, or none ("abc", "0", "12345").
std::optional<int> BaudRateOf(const QString& Text);
// The serial speed saved in the settings, as every reader of the key takes it: where none is stored, or
// no rate, the line runs at 57600.
int SavedBaudRate(const IniFile& Ini);

// The computer's IPv4 addresses in the order the system lists them.
QStringList LocalIPv4Addresses();

// The search for controller cards on the manager's connection type: a scan of the serial ports, a
// broadcast search on the network or over WiFi. It leaves the manager's device list filled and the
// manager pointed at the first card found; a search that finds nothing (or is cancelled) leaves the
// connection as it was before, so the card in use still takes commands. Texts and progress go out through the callbacks, so a
// dialog can show them; everything runs on the main thread and lets window messages run meanwhile.
class TDeviceSearch {
 public:
  explicit TDeviceSearch(TDM& DM);

  // The dialog's state at creation: the port list, the baud rate and the connection type from the
  // settings. Answers the connection type.
  TLEDConnectType LoadFromIni();
  // What a search takes from the settings, read again for every search: the rate saved last and the
  // ports the system lists now (probed when it lists none), with the port in use and the port the user
  // saved first where the system does not list them.
  void ReadSettings();
  // Number of the serial port in use; it is skipped when ports have to be probed. The port list is made
  // by ReadSettings.
  void SetOldComm(int Value);
  int OldComm() const { return FOldComm; }

  // Arms a search: clears the cancel flag and sets the baud rate. Search then runs it once.
  void FindConnect();
  // Runs the search of the manager's connection type, then the finishing step, also after a failure
  // (whose text goes to the error box).
  void Search();
  // Stops a running search at its next check and makes pending connection checks give up. True when
  // no search was running.
  bool Cancel();
  bool IsSearching() const { return FIsSearching; }
  // The last search found nothing and gave the manager back the connection it had.
  bool KeptConnection() const { return FKeptConnection; }
  // The last search found a card and left the manager pointed at it.
  bool Found() const { return FFound; }

  // The connection type the search is for (the dialog's ticked kind).
  TLEDConnectType ConnectType = ctByCOMM;
  // The port list (first the listed ports, else the probed ones) and the one selected.
  QStringList CommNames;
  int CommIndex = -1;
  QString BaudRate = QStringLiteral("57600");
  // Keys of the cards a network search kept, last found first, and the one selected.
  QStringList IPList;
  int IPIndex = -1;

  // Where the searches go; tests point them at simulated cards on the loopback.
  quint16 NetPort = 120;
  quint16 WifiSearchPort = 25000;
  QList<QHostAddress> BroadcastAddresses{QHostAddress(QHostAddress::Broadcast)};
  uint32_t AnswerWaitMs = 2000;
  // When set, the answer wait ends as soon as this many cards have answered. Tests that know how many
  // answer set it with a long wait, so a process starved of CPU still hears them all.
  int AnswersExpected = 0;
  uint32_t PassLimitMs = 3000;
  std::function<QStringList()> ListLocalAddresses = LocalIPv4Addresses;
  std::function<QStringList()> ListPorts;
  std::function<bool(const QString&)> ProbePort = ProbeSerialPort;

  std::function<void(int Position)> OnProgress;
  std::function<void(const QString&)> OnLabel1;
  std::function<void(const QString&)> OnLabel2;
  std::function<void(const QString&)> OnNetPortIP;
  // The main window's status pane: shown texts, and the caption read back after a card was found.
  std::function<void(const QString&)> OnStatusPane;
  std::function<QString()> StatusPaneCaption;
  // Shows a card's version text the way the main window does.
  std::function<void(const QString&)> OnDisplayVersion;
  std::function<void()> OnFinished;

 private:
  void ListCommNames();
  int IndexOfPort(const QString& Name) const;  // by device, whatever the spelling; -1 when not listed
  void PutKnownPortFirst(const QString& Name);
  void SearchSerialPorts();
  void SearchNetwork(bool Wifi);
  void SearchServer() {}
  void FinishSearch();
  void RestoreConnection();
  bool StopWhenCancelled();
  void Progress(int Position) const;
  void Label1(const QString& s) const;
  void Label2(const QString& s) const;
  void NetPortIP(const QString& s) const;
  QString PaneCaption() const;

  TDM& FDM;
  int FOldComm = 0;
  bool FCommNamesListed = false;  // ReadSettings made the port list for the next search
  bool FIsSearching = false;
  bool FCancelled = false;
  bool FKeptConnection = false;
  bool FFound = false;
  std::optional<int> FBaudRateBefore;  // the manager's rate before arming set the search's
  // The manager's connection when the search started.
  struct TConnection {
    TDeviceList Devices, Macs;
    QString COMName;
    int BaudRate = 0;
    QString Host;
    int Port = 0;
    QHostAddress Binding;
    quint16 BindingPort = 0;
    bool Compress = false;
  };
  std::optional<TConnection> FBefore;
};

}  // namespace tavrino
