#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "protocol/connection/clientsocket.h"
#include "protocol/device/devicepackets.h"
#include "protocol/connection/spcomm.h"
#include "protocol/connection/udpserver.h"

class QIODevice;
class QHostAddress;

namespace tavrino {


enum TLEDConnectType { ctByCOMM = 0, ctByTCP = 1, ctByWifi = 2, ctByServer = 3, ctByUDP = 4 };

class TLEDScreenMgr;
using TOnStreamEvent = std::function<void(TLEDScreenMgr* Sender, TPackStream* Pack)>;
using TOnProgress = std::function<void(int Position, int MaxValue)>;

struct TDeveicInfo {
  QString FName;
  QString FIp;
  QString FMac;
  QString FVersion;
};

// The devices known by key (a port name, an IP address or a card id), in the order they were found.
// Keys may repeat: every successful serial connection adds an entry.
class TDeviceList {
 public:
  int Count() const { return int(FItems.size()); }
  bool IsEmpty() const { return FItems.empty(); }
  const QString& Key(int i) const { return FItems[size_t(i)].first; }
  TDeveicInfo& Object(int i) { return *FItems[size_t(i)].second; }
  const TDeveicInfo& Object(int i) const { return *FItems[size_t(i)].second; }
  // Index of the first entry with this key, -1 when there is none.
  int IndexOf(const QString& key) const;
  TDeveicInfo& Add(const QString& key, TDeveicInfo info = {});
  void Delete(int i) { FItems.erase(FItems.begin() + i); }
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::pair<QString, std::unique_ptr<TDeveicInfo>>> FItems;
};

// The one channel to the controller card: it opens the serial port or the network connection of the
// current kind, sends one frame at a time and waits for the card's reply while the user interface
// keeps running. With ToStream set it writes the frames there instead (export to a disk file).
//
// The link belongs to one operation at a time, from its start to its end: a command, a read, a send of
// programs to one card or several, an upgrade, a search, an export (TLinkHold). Events run while it
// waits, so every window stays live; but while the link is busy no other operation starts, and while
// the manager waits (for a reply, or for its connection to open or close) nothing opens, closes or
// re-aims it: each raises "提示框/通讯忙".
class TLEDScreenMgr {
 public:
  TLEDScreenMgr();
  ~TLEDScreenMgr();
  TLEDScreenMgr(const TLEDScreenMgr&) = delete;
  TLEDScreenMgr& operator=(const TLEDScreenMgr&) = delete;

  // Sends the frame and, in wait mode, waits for its reply and checks it. Every failure raises an
  // exception with the text for the user.
  void SendStream(TPackStream* S);
  // Ends the reply wait in progress; while an operation holds the link, it also keeps the operation's
  // later frames from the card, so that the operation ends stopped.
  void Abort();
  // The last send was aborted while it waited, or not sent because its operation was stopped.
  bool Aborted() const { return FAbort; }
  bool Active() const { return FActive; }
  void SetActive(bool Value);
  bool IsSending() const { return FIsSending; }
  // An operation holds the link, or the manager waits for the card or for its connection.
  bool Busy() const { return FHolds > 0 || FIsSending || FChannelWaits > 0; }
  // Raises "提示框/通讯忙" while the link is busy: what would start an operation or re-aim the link asks
  // this first.
  void CheckFree() const;

  bool WaitMode() const { return FWaitMode; }
  void SetWaitMode(bool v) { FWaitMode = v; }
  const QString& COMName() const { return FComName; }
  void SetCOMName(const QString& v);
  int BoundRate() const { return FBoundRate; }
  void SetBoundRate(int v);
  TLEDConnectType ConnectType() const { return FConnectType; }
  // Closes an open channel first, as a new port or rate does: closing acts on the kind set, so a link
  // of the kind before would stay open and take the next frames of its kind to the card it reached.
  void SetConnectType(TLEDConnectType v);
  bool Compress() const { return FCompress; }
  void SetCompress(bool v) { FCompress = v; }
  bool ContinueSend() const { return FContinueSend; }
  void SetContinueSend(bool v) { FContinueSend = v; }
  TClientSocket& ClientSocket() { return *FClientSocket; }
  TUDPServer& UDPServer() { return *FUDPServer; }
  TComm& Comm() { return *FComm; }

  TOnStreamEvent OnSendStream;
  TOnStreamEvent OnReciveStream;
  // Told after each frame sent to a card to be answered whether the card answered it (a reply came,
  // whatever it said) or was silent (no reply in time, no connection, nothing written); not for an
  // export, a refused or aborted send or a frame that waits for no reply. Told once the send is over.
  std::function<void(bool Answered)> OnCardHeard;

  // Export target; not owned.
  QIODevice* ToStream = nullptr;
  TDeviceList FDeviceList;
  TDeviceList FDeviceMacList;
  void ClearDevicesList();
  void ClearDeviceMacList();

  // Card commands.
  void OpenScreen();
  void CloseScreen();
  void TimingScreen(const QTime& AStartTime, const QTime& AStopTime);
  void CancelTimingScreen();
  QString ReadTimingScreenSet();
  void ClearScreen();
  void DeleteAllProgram();
  void DeleteInsertProgram();
  void DeleteWarnProgram();
  void DeleteProgram(const QStringList& Programs);
  void DeleteProgram(const std::vector<uint8_t>& Programs);
  // A level outside 0..15 is refused, whatever number a document held.
  void SetLight(int Value);
  void GetLight(TLightScreenStream* L);
  void SetLightAutoFit();
  void SetLightByTime(const QTime& ATime1, uint8_t Value1, const QTime& ATime2, uint8_t Value2, const QTime& ATime3,
                      uint8_t Value3, const QTime& ATime4, uint8_t Value4);
  void SetTime(const QDateTime& ATime);
  void SetScreenParam(int AWidth, int AHeight, TScreenColorStyle AColorStyle, TPoleKind ADataKind, TPoleKind AOEKind,
                      TScanType AScanType, uint8_t ALanguage, int ARGBType, int ADeviceId);
  void GetScreenParam(TScreenParamStream* Param);
  QString GetDeviceVersion(int AiWaitTimeEx);
  bool SetPortIP(const QString& AIP);
  void SetSwitchPage(int AProId);
  // Upgrades the card's firmware from a file named "EX" + hexadecimal model + "_" ...: the ready
  // command, then every piece, each awaited; OnUpdateProgress hears (pieces sent, piece count) before
  // each piece. The file and its name are checked before anything is sent; any failure ends the
  // transfer with its exception.
  // True once every piece is delivered; false when the transfer was stopped by Abort.
  bool UpdateBin(const QString& AFileName, const TOnProgress& OnUpdateProgress);

  // Milliseconds granted to the card's reply to an escaped frame of EscapedLength bytes at BaudRate,
  // plus the frame's extra wait. A rate that is no positive number counts as 57600.
  static int ReplyAllowance(qsizetype EscapedLength, int BaudRate, int WaiteTimeEx);
  // Longest pause of the reply wait between two turns of the event loop.
  static constexpr int kWaitSliceMs = 10;
  // Lets window messages run until done answers true or LimitMs of the tick clock have passed.
  static void Pump(const std::function<bool()>& done, uint32_t limitMs);

 private:
  friend class TLinkHold;
  // Raises "提示框/通讯忙" while the manager waits: nothing re-aims the link under a wait.
  void CheckNotWaiting() const;
  void ChangeActive(bool Value);
  void DoSendStream(TPackStream* S);
  bool WriteFrame(const QByteArray& escaped);
  QByteArray PrepareFrame(TPackStream* S);
  bool IsWaitingFor(int PacketNO) const;
  QString ErrorPrefix() const;
  void AppendToBuffer(const QByteArray& bytes);
  void CutAndMatch(int maxFrames);
  void MatchReply(const QByteArray& Frame);
  void CommReceiveData(TComm* Sender, const QByteArray& Buffer);
  void SocketRead(TClientSocket* Sender, const QByteArray& Data);
  void UDPRead(TUDPServer* Sender, const QByteArray& Data, const QHostAddress& PeerIP, quint16 PeerPort);
  void OpenChannel();
  void CloseChannel();
  template <typename Frame, typename Setup>
  void Command(Setup&& setup);

  QByteArray BufferStream;
  std::unique_ptr<TComm> FComm;
  bool FActive = false;
  // No port until the settings or a search name one: "COM1" names no port here.
  QString FComName;
  bool FAbort = false;
  bool FIsSending = false;
  int FBoundRate = 57600;
  bool FWaitMode = true;
  TPackStream* FWaitObject = nullptr;
  TLEDConnectType FConnectType = ctByCOMM;
  std::unique_ptr<TClientSocket> FClientSocket;
  std::unique_ptr<TUDPServer> FUDPServer;
  bool FCompress = false;
  bool FContinueSend = false;
  bool FbSocketConnect = false;
  bool FConnectErr = false;
  // What the frame being sent heard from the card, for OnCardHeard.
  enum class THeard { None, Answered, Silent };
  THeard FHeard = THeard::None;
  // Operations holding the link; the one holding it was stopped by Abort.
  int FHolds = 0;
  bool FStopped = false;
  // The connection is being opened or closed, events running meanwhile.
  int FChannelWaits = 0;
};

// One operation's claim on the link, from its start to its end. Taken while the link is busy it raises
// "提示框/通讯忙" and claims nothing.
class TLinkHold {
 public:
  explicit TLinkHold(TLEDScreenMgr& Manager);
  ~TLinkHold();
  TLinkHold(const TLinkHold&) = delete;
  TLinkHold& operator=(const TLinkHold&) = delete;

 private:
  TLEDScreenMgr& FManager;
};

}  // namespace tavrino
