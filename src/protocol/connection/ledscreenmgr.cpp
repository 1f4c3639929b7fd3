/*
 * Sends frames to a controller card over a serial line, a socket or UDP and waits for the answer
 * while window messages keep running. A command fills a packet and hands it to SendStream, which
 * opens the link if needed, writes the escaped frame and pumps events. Received bytes gather in
 * one shared buffer; a frame cut from it with the awaited packet number is loaded into the packet
 * that was sent, where the caller reads the answer. Since events run during waits, shared flags
 * refuse a second send or a re-aimed link meanwhile.
 */
#include "protocol/connection/ledscreenmgr.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>
#include <QTimer>
#include <cmath>
#include <utility>

#include "platform/base/clock.h"
#include "platform/system/dmservices.h"
#include "platform/base/gbk.h"
#include "platform/system/trace.h"
#include "protocol/base/carderror.h"
#include "protocol/device/devicepackets.h"
#include "protocol/base/packstream.h"
#include "protocol/base/protocolerror.h"
#include "protocol/device/updatestream.h"

namespace tavrino {

namespace {

// Upper limit in milliseconds for a socket to connect, and again for it to finish closing.
constexpr uint32_t kConnectWaitMs = 5000;

[[noreturn]] void Fail(const QString& text) { throw EProtocolError(text); }

QString PeerText(const QHostAddress& peer) {
  bool mapped = false;
  const quint32 v4 = peer.toIPv4Address(&mapped);
  return mapped ? QHostAddress(v4).toString() : peer.toString();
}

}  // namespace

// Answers the first entry whose key matches in any letter case, or -1. Later entries with the same
// key are not reached through it.
int TDeviceList::IndexOf(const QString& key) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i].first.compare(key, Qt::CaseInsensitive) == 0) return int(i);
  return -1;
}

// Each info has its own allocation, so the returned reference stays good when later additions make
// the vector grow; it ends when the entry is removed. Duplicate keys are not looked for, that is
// up to the caller.
TDeveicInfo& TDeviceList::Add(const QString& key, TDeveicInfo info) {
  FItems.emplace_back(key, std::make_unique<TDeveicInfo>(std::move(info)));
  return *FItems.back().second;
}

// ---------------------------------------------------------------------------------------------------------------------

TLEDScreenMgr::TLEDScreenMgr()
    : FComm(std::make_unique<TComm>()),
      FClientSocket(std::make_unique<TClientSocket>()),
      FUDPServer(std::make_unique<TUDPServer>()) {
  FComm->SetDtrControl(TDtrControl::DtrDisable);
  FComm->SetCommName(FComName);
  FComm->SetBaudRate(uint32_t(FBoundRate));
  FComm->SetByteSize(TByteSize::_8);
  FComm->SetStopBits(TStopBits::_1);
  FComm->SetOutx_XonXoffFlow(false);
  FComm->OnReceiveData = [this](TComm* s, const QByteArray& b) { CommReceiveData(s, b); };

  FClientSocket->OnConnect = [this](TClientSocket* s) {
    DebugPrint("Socket connect:", s->Host(), s->Port());
    FbSocketConnect = true;
  };
  FClientSocket->OnError = [this](TClientSocket*, int& code) {
    code = 0;
    FConnectErr = true;
  };
  FClientSocket->OnRead = [this](TClientSocket* s, const QByteArray& d) { SocketRead(s, d); };

  // Nothing re-aims the link while it waits for the card there.
  FClientSocket->BeforeAim = [this] { CheckNotWaiting(); };
  FUDPServer->BeforeAim = [this] { CheckNotWaiting(); };

  FUDPServer->SetBufferSize(8192);
  FUDPServer->OnUDPRead = [this](TUDPServer* s, const QByteArray& d, const QHostAddress& ip, quint16 port) {
    UDPRead(s, d, ip, port);
  };
}

TLEDScreenMgr::~TLEDScreenMgr() {
  // CloseChannel handles the current connection type alone and leaves a server link up, so all
  // three transports are shut afterwards. An exception must not leave the destructor.
  try {
    CloseChannel();
  } catch (...) {
  }
  FComm->StopComm();
  FUDPServer->SetActive(false);
  FClientSocket->SetActive(false);
}

void TLEDScreenMgr::SetCOMName(const QString& v) {
  // Giving a closed link the name it already has is allowed even during a wait, as it changes
  // nothing. An open link is closed even for the same name, and the next send opens it again.
  if (FActive || v != FComName) CheckNotWaiting();
  if (FActive) ChangeActive(false);
  FComName = v;
  FComm->SetCommName(v);
}

void TLEDScreenMgr::SetBoundRate(int v) {
  if (FActive || v != FBoundRate) CheckNotWaiting();
  if (FActive) ChangeActive(false);
  FBoundRate = v;
  // A negative rate reaches the port as 0 instead of wrapping to a huge unsigned number;
  // FBoundRate keeps the value as given.
  FComm->SetBaudRate(uint32_t(std::max(v, 0)));
}

void TLEDScreenMgr::SetConnectType(TLEDConnectType v) {
  if (v == FConnectType) return;
  CheckNotWaiting();
  if (FActive) ChangeActive(false);
  // Closing leaves a server link connected; no other kind may find it so and send on it.
  if (FConnectType == ctByServer) FClientSocket->SetActive(false);
  FConnectType = v;
}

// Milliseconds to allow for a reply, growing with the frame's length and shrinking with the baud
// rate. 100 bytes at 57600 give 100 * 14000 / 57600 * 6 = 145.8, rounded to 146; at 9600 they give
// 875. WaiteTimeEx is added on top and may be negative.
int TLEDScreenMgr::ReplyAllowance(qsizetype EscapedLength, int BaudRate, int WaiteTimeEx) {
  // A rate of 0 (an unreadable setting) would divide by zero.
  if (BaudRate <= 0) BaudRate = 57600;
  // nearbyint rounds halves to even, as the card tools always did.
  return int(std::nearbyint(double(EscapedLength) * 14000.0 / double(BaudRate) * 6.0)) + WaiteTimeEx;
}

// Runs the event loop until done answers true or the limit has passed; an empty done waits out the
// whole limit. Handlers run in here, so a caller must expect the manager's state to have changed
// on return.
void TLEDScreenMgr::Pump(const std::function<bool()>& done, uint32_t limitMs) {
  const uint32_t start = GetTickCount();
  QTimer slice;
  // The timer wakes the loop regularly; without it WaitForMoreEvents could block past the limit on
  // a quiet line.
  slice.start(kWaitSliceMs);
  // The unsigned difference stays right when the tick counter wraps: a start of 0xFFFFFFF0 and a
  // tick of 0x10 give 32 ms.
  while (!(done && done()) && GetTickCount() - start <= limitMs)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// ---------------------------------------------------------------------------------------------------------------------

void TLEDScreenMgr::CheckFree() const {
  if (Busy()) Fail(LangText(QStringLiteral("提示框/通讯忙")));
}

// Throws while a send is under way or a channel is being opened or closed, since events run then
// and a handler could change the link under the wait.
void TLEDScreenMgr::CheckNotWaiting() const {
  if (FIsSending || FChannelWaits > 0) Fail(LangText(QStringLiteral("提示框/通讯忙")));
}

void TLEDScreenMgr::Abort() {
  FAbort = true;
  // FAbort is cleared by the next send, so it ends one wait. Under a hold FStopped stays set as
  // well and turns away the operation's remaining frames.
  if (FHolds > 0) FStopped = true;
}

void TLEDScreenMgr::ClearDevicesList() {
  // Clearing a list that is already empty changes nothing, so it is allowed during a wait.
  if (!FDeviceList.IsEmpty()) CheckNotWaiting();
  FDeviceList.Clear();
}

void TLEDScreenMgr::ClearDeviceMacList() {
  if (!FDeviceMacList.IsEmpty()) CheckNotWaiting();
  FDeviceMacList.Clear();
}

TLinkHold::TLinkHold(TLEDScreenMgr& Manager) : FManager(Manager) {
  // Checked before counting: when this throws, the destructor does not run, and the count of holds
  // stays right.
  FManager.CheckFree();
  ++FManager.FHolds;
}

TLinkHold::~TLinkHold() {
  // The stop was the operation's; the next one starts afresh.
  if (--FManager.FHolds == 0) FManager.FStopped = false;
}

// The entry for callers, which refuses during a wait. Code inside a send uses ChangeActive,
// because FIsSending is already set there and this check would turn it away.
void TLEDScreenMgr::SetActive(bool Value) {
  if (Value == FActive) return;
  CheckNotWaiting();
  ChangeActive(Value);
}

void TLEDScreenMgr::ChangeActive(bool Value) {
  if (Value == FActive) return;
  // Opening and closing a connection let events run: the link counts as waiting meanwhile.
  struct Waiting {
    // Counted by a guard object, so the number also comes down when opening the channel throws.
    int& N;
    explicit Waiting(int& n) : N(n) { ++N; }
    ~Waiting() { --N; }
  } waiting(FChannelWaits);
  if (Value) {
    // During an export the link is marked active without opening anything. WriteFrame therefore
    // looks at the network transports themselves and does not rely on FActive.
    if (!ToStream) {
      try {
        OpenChannel();
      } catch (const std::exception&) {
        Fail(LangText(QStringLiteral("主界面元素/没连接到显示屏")));
      }
    }
  } else {
    CloseChannel();
  }
  // Reached only when opening or closing did not throw, so a failed opening leaves the link marked
  // closed.
  FActive = Value;
}

void TLEDScreenMgr::OpenChannel() {
  switch (FConnectType) {
    case ctByCOMM:
      FComm->StartComm();
      Pump({}, 10);  // let the line settle; the window stays live meanwhile
      break;
    case ctByTCP:
    case ctByServer:
      if (!FClientSocket->Active()) {
        // Both flags are cleared before the attempt starts, so neither an old result nor one
        // reported right away is mistaken.
        FbSocketConnect = false;
        FConnectErr = false;
        FClientSocket->SetActive(true);
        Pump([this] { return FbSocketConnect || FConnectErr; }, kConnectWaitMs);
        if (!FbSocketConnect) {
          FClientSocket->SetActive(false);  // no half-open attempt is left to answer later
          Fail(QStringLiteral("LEDScoket connect err!"));
        }
      }
      break;
    case ctByWifi:
      if (!FClientSocket->Active()) {
        FClientSocket->SetActive(true);
        // Ends as soon as the socket is connected or has given up. A failure is not raised here;
        // WriteFrame finds the socket inactive and reports it.
        Pump([this] { return FClientSocket->Active() || !FClientSocket->Busy(); }, kConnectWaitMs);
      }
      break;
    case ctByUDP:
      if (!FUDPServer->Active()) FUDPServer->SetActive(true);
      break;
  }
}

void TLEDScreenMgr::CloseChannel() {
  switch (FConnectType) {
    case ctByCOMM: FComm->StopComm(); break;
    case ctByTCP:
    case ctByWifi:
      if (FClientSocket->Busy()) {
        FClientSocket->SetActive(false);
        // Waits for the socket to finish closing, so that the next opening does not meet the old
        // connection.
        Pump([this] { return !FClientSocket->Busy(); }, kConnectWaitMs);
      }
      break;
    case ctByServer: break;
    case ctByUDP:
      if (FUDPServer->Active()) FUDPServer->SetActive(false);
      break;
  }
}

// ---------------------------------------------------------------------------------------------------------------------

void TLEDScreenMgr::SendStream(TPackStream* S) {
  // A send started from an event handled inside another send's wait would take that send's reply.
  // An export only appends to its file and waits for nothing, so it may run while a send waits and
  // must leave that send's wait alone.
  const bool exporting = ToStream != nullptr;
  if (!exporting && FIsSending) Fail(LangText(QStringLiteral("提示框/通讯忙")));
  // Told last, the send over and its busy flag down: whoever hears it may send again.
  struct Tell {
    // Declared before the busy guard and so destroyed after it, which is what puts the news behind
    // the lowered flag. Null for an export, which has no card to report on.
    TLEDScreenMgr* M;
    ~Tell() {
      if (!M) return;
      // Taken out before the handler runs, since the handler may start a send of its own, which
      // sets FHeard anew.
      const THeard heard = std::exchange(M->FHeard, THeard::None);
      if (heard == THeard::None || !M->OnCardHeard) return;
      try {
        // lifetime: nothing of the manager is touched after the handler
        M->OnCardHeard(heard == THeard::Answered);
      } catch (const std::exception& e) {
        DebugPrint("Card heard:", QString::fromUtf8(e.what()));
      }
    }
  } tell{exporting ? nullptr : this};
  // Busy from the start: opening the channel lets events run too.
  struct Busy {
    TLEDScreenMgr* M;
    explicit Busy(TLEDScreenMgr* m) : M(m) {
      if (M) M->FIsSending = true;
    }
    ~Busy() {
      if (!M) return;
      M->FIsSending = false;
      // The awaited packet belongs to the caller and may be gone after the send, so the pointer
      // must not outlive it.
      M->FWaitObject = nullptr;
    }
  } busy(exporting ? nullptr : this);
  try {
    DoSendStream(S);
  } catch (const std::exception& e) {
    if (!exporting) FWaitObject = nullptr;
    // Half a frame left from the failed exchange would be glued to the next reply. The link is
    // closed too, so the next send starts on a fresh one.
    BufferStream.clear();
    try {
      ChangeActive(false);
    } catch (...) {
    }
    // Errors of the Exception family pass on unchanged; others are turned into EProtocolError with
    // the same text.
    if (dynamic_cast<const Exception*>(&e)) throw;
    throw EProtocolError(QString::fromUtf8(e.what()));
  }
}

QByteArray TLEDScreenMgr::PrepareFrame(TPackStream* S) {
  S->SetPacketNO(0);  // the card answers every frame with packet number 0
  S->SetCompress(FCompress);
  return S->Memory();
}

bool TLEDScreenMgr::WriteFrame(const QByteArray& escaped) {
  switch (FConnectType) {
    case ctByCOMM:
      // The length is handed on as 16 bits, where 65536 would become 0. A frame that long counts
      // as a failed write, and so does its second try.
      if (escaped.size() > 0xFFFF) return false;
      return FComm->WriteCommData(escaped.constData(), uint16_t(escaped.size()));
    case ctByTCP:
    case ctByWifi:
    case ctByServer:
      if (!FClientSocket->Active()) {
        // The socket dropped while the link still counted as active. ChangeActive(true) would
        // return at once if the flag were not lowered first.
        FActive = false;
        ChangeActive(true);
      }
      if (!FClientSocket->Active()) Fail(LangText(QStringLiteral("提示框/连接设备失败")));
      return FClientSocket->SendStream(escaped);
    case ctByUDP:
      // After an export the channel counts as open although nothing was opened.
      if (!FUDPServer->Active()) {
        FActive = false;
        ChangeActive(true);
      }
      if (!FUDPServer->Active()) Fail(LangText(QStringLiteral("提示框/连接设备失败")));
      if (FClientSocket->Host().isEmpty()) Fail(QStringLiteral("无效IP"));
      // UDP has no target of its own: the client socket's host and port serve as the address.
      return FUDPServer->SendBuffer(FClientSocket->Host(), quint16(FClientSocket->Port()), escaped);
  }
  return false;
}

void TLEDScreenMgr::DoSendStream(TPackStream* S) {
  FAbort = false;
  // The operation this frame belongs to was stopped: it goes no further. An export is no card's wait.
  if (FStopped && !ToStream) {
    // Set although nothing was sent, so that callers looking at FAbort after a send see the stop.
    FAbort = true;
    return;
  }
  // An export may run while a send waits: it leaves that send's account alone.
  if (!ToStream) FHeard = THeard::None;
  // The version request is let through with an empty list because it is how a card is first found.
  // This check comes before FHeard is set, so a refusal here is not reported as a silent card.
  if (!ToStream && !dynamic_cast<TDeviceVersionStream*>(S) && FDeviceList.IsEmpty())
    Fail(LangText(QStringLiteral("串口设置界面/请确认")));
  // From here a failure to reach the card, or its silence, is what the card said.
  if (!ToStream) FHeard = THeard::Silent;
  if (!FActive) {
    try {
      ChangeActive(true);
    } catch (const std::exception&) {
      Fail(LangText(QStringLiteral("提示框/连接设备失败")));
    }
  }
  const QByteArray frame = PrepareFrame(S);

  if (ToStream) {
    bool ok = true;
    // Frames are appended, so an export can hold several commands in a row. They are stored as
    // built, without the escaping used on the line.
    if (!ToStream->isSequential()) ok = ToStream->seek(ToStream->size());
    if (!ok || ToStream->write(frame) != frame.size()) Fail(LangText(QStringLiteral("提示框/未知错误")));
    S->Delivered();
    return;
  }

  if (OnSendStream) OnSendStream(this, S);
  QByteArray escaped = EscapeFrame(frame);
  // Set before writing, because a reply may arrive while events run and MatchReply drops frames
  // when nothing is awaited.
  FWaitObject = S;
  // The port's baud rate is used for network links as well, so a low rate lengthens their waits
  // too.
  const int allowance = ReplyAllowance(escaped.size(), int(FComm->BaudRate()), S->WaiteTimeEx());

  if (!WriteFrame(escaped)) {
    // One more try on a reopened link. The frame is built and escaped afresh, and a second failed
    // write ends the send.
    ChangeActive(false);
    try {
      ChangeActive(true);
    } catch (const std::exception&) {
      Fail(LangText(QStringLiteral("提示框/连接设备失败")));
    }
    const QByteArray again = PrepareFrame(S);
    if (OnSendStream) OnSendStream(this, S);
    escaped = EscapeFrame(again);
    FWaitObject = S;
    if (!WriteFrame(escaped)) Fail(LangText(QStringLiteral("提示框/写入数据失败")));
  }

  if (!FWaitMode) {
    FHeard = THeard::None;  // written, and no answer asked for
    // Without wait mode the link gets about half a second with events running, which an abort cuts
    // short; the packet then counts as delivered without a reply.
    Pump([this] { return FAbort; }, 499);
    if (!FAbort) S->Delivered();
    return;
  }

  // Kept aside because a matched reply is loaded into S itself, overwriting the request.
  const int packetNo = S->PacketNO();
  bool timedOut = false;
  Pump(
      [&] {
        if (!IsWaitingFor(packetNo) || FAbort) return true;
        return false;
      },
      // A negative extra wait (an ini value) must not wrap round into an endless wait.
      uint32_t(std::max(0, allowance + 300)));
  // Asked again after the pump, so a reply that came in the last slice still counts as an answer.
  timedOut = IsWaitingFor(packetNo) && !FAbort;
  FWaitObject = nullptr;
  FHeard = FAbort ? THeard::None : timedOut ? THeard::Silent : THeard::Answered;
  if (FAbort) return;

  const QString prefix = ErrorPrefix();
  if (timedOut) Fail(prefix + LangText(QStringLiteral("提示框/超时")));
  // S now holds the reply. Its validity is checked before its result, as the error code of a
  // damaged frame means nothing. A code of 10 is shown as "0A", followed by its text.
  if (!S->IsValidPacked()) Fail(prefix + LangText(QStringLiteral("提示框/无效")));
  if (!S->Success())
    Fail(prefix + LangText(QStringLiteral("提示框/错误码")) +
         QStringLiteral("%1").arg(S->ErrCode(), 2, 16, QLatin1Char('0')).toUpper() + u' ' + CardErrorText(S->ErrCode()));
  S->Delivered();
}

bool TLEDScreenMgr::IsWaitingFor(int PacketNO) const { return FWaitObject && FWaitObject->PacketNO() == PacketNO; }

QString TLEDScreenMgr::ErrorPrefix() const {
  switch (FConnectType) {
    case ctByCOMM: return FComName + QStringLiteral(":  ");
    case ctByTCP:
    case ctByWifi:
    case ctByUDP: return FClientSocket->Host() + QStringLiteral(":  ");
    case ctByServer: return {};
  }
  return {};
}

// ---------------------------------------------------------------------------------------------------------------------

void TLEDScreenMgr::AppendToBuffer(const QByteArray& bytes) { BufferStream += bytes; }

// Cuts up to maxFrames frames from the buffer, or as many as it holds when the number is negative.
// What remains stays for the next bytes, so a frame split over several reads is put together.
void TLEDScreenMgr::CutAndMatch(int maxFrames) {
  QByteArray frame;
  for (int n = 0; (maxFrames < 0 || n < maxFrames) && tavrino::ExtractFrame(BufferStream, frame); ++n) MatchReply(frame);
}

void TLEDScreenMgr::MatchReply(const QByteArray& Frame) {
  if (!FWaitMode || !FWaitObject) return;
  // Parsed into a scratch packet first: a late or foreign frame with another number must not
  // overwrite the packet still being waited for.
  TPackStream parsed;
  parsed.LoadFromBuffer(Frame);
  if (FWaitObject->PacketNO() != parsed.PacketNO()) return;
  TPackStream* awaited = FWaitObject;
  awaited->LoadFromBuffer(Frame);
  if (OnReciveStream) OnReciveStream(this, awaited);
  // Clearing the pointer is what ends the wait in DoSendStream. It comes after the hook, so the
  // monitor has seen the reply before the wait ends.
  FWaitObject = nullptr;
}

void TLEDScreenMgr::CommReceiveData(TComm*, const QByteArray& Buffer) {
  AppendToBuffer(Buffer);
  CutAndMatch(-1);
}

void TLEDScreenMgr::SocketRead(TClientSocket*, const QByteArray& Data) {
  AppendToBuffer(Data);
  CutAndMatch(-1);
}

void TLEDScreenMgr::UDPRead(TUDPServer*, const QByteArray& Data, const QHostAddress& PeerIP, quint16) {
  const QString text = FromAnsi(Data);
  const QString ip = PeerText(PeerIP);
  const bool netEasy = text == QLatin1String("NETEASY");
  if (netEasy || text.left(16) == QLatin1String("rsp_search:sn=1,")) {
    TDeveicInfo info;
    // The prefix takes the first 16 characters; the MAC is the 12 characters from position 20 to
    // 31 and serves as the name too.
    if (!netEasy) info.FMac = info.FName = text.mid(20, 12);
    else info.FName = ip;
    info.FIp = ip;
    // A "NETEASY" answer carries no MAC, so that card is listed under its address.
    const QString key = info.FMac.isEmpty() ? info.FIp : info.FMac;
    // A card that answers twice is listed once, whatever its second answer says.
    if (FDeviceList.IndexOf(ip) >= 0 || FDeviceList.IndexOf(key) >= 0) return;
    // Entries keyed by MAC are not found by looking up the address, so the stored addresses are
    // compared as well.
    for (int i = 0; i < FDeviceList.Count(); ++i)
      if (FDeviceList.Object(i).FIp == ip) return;
    FDeviceList.Add(key, std::move(info));
    return;
  }
  // Frames count only from the card being addressed: any other host could pass its reply off as ours.
  QHostAddress target;
  // setAddress takes numeric addresses and does not resolve names, so with a host name set no
  // reply frame gets past this line.
  if (!target.setAddress(FClientSocket->Host()) || PeerText(PeerIP) != PeerText(target)) return;
  AppendToBuffer(Data);
  CutAndMatch(1);
}

// ---------------------------------------------------------------------------------------------------------------------
// Card commands

template <typename Frame, typename Setup>
void TLEDScreenMgr::Command(Setup&& setup) {
  // The frame lives on the stack. That works because SendStream returns only after the wait is
  // over and the manager has let go of the pointer.
  Frame f;
  setup(f);
  SendStream(&f);
}

void TLEDScreenMgr::OpenScreen() {
  Command<TSwitchScreenStream>([](TSwitchScreenStream& f) { f.SwitchState = ssOn; });
}

void TLEDScreenMgr::CloseScreen() {
  Command<TSwitchScreenStream>([](TSwitchScreenStream& f) { f.SwitchState = ssOff; });
}

void TLEDScreenMgr::TimingScreen(const QTime& AStartTime, const QTime& AStopTime) {
  Command<TSwitchScreenStream>([&](TSwitchScreenStream& f) {
    f.SwitchState = ssTimingOn;
    f.TimeOn = AStartTime;
    f.TimeOff = AStopTime;
  });
}

void TLEDScreenMgr::CancelTimingScreen() {
  Command<TSwitchScreenStream>([](TSwitchScreenStream& f) { f.SwitchState = ssTimingOff; });
}

QString TLEDScreenMgr::ReadTimingScreenSet() {
  TSwitchScreenStream f;
  f.SwitchState = ssOn;
  f.SetReplyRead(rrReplyRead);
  SendStream(&f);
  // The reply was loaded into f, so these are the card's values, joined as state number, on time
  // and off time, such as "<state>|8:00:00|22:30:00".
  return QString::number(int(f.SwitchState)) + u'|' + f.TimeOn.toString(QStringLiteral("H:mm:ss")) + u'|' +
         f.TimeOff.toString(QStringLiteral("H:mm:ss"));
}

void TLEDScreenMgr::ClearScreen() {
  Command<TClearScreenStream>([](TClearScreenStream&) {});
}

void TLEDScreenMgr::DeleteAllProgram() {
  Command<TDeleteProgramStream>([](TDeleteProgramStream& f) { f.ProgramStyle = psAll; });
}

void TLEDScreenMgr::DeleteInsertProgram() {
  Command<TDeleteProgramStream>([](TDeleteProgramStream& f) { f.ProgramStyle = psInsert; });
}

void TLEDScreenMgr::DeleteWarnProgram() {
  Command<TDeleteProgramStream>([](TDeleteProgramStream& f) { f.ProgramStyle = psWarn; });
}

void TLEDScreenMgr::DeleteProgram(const QStringList& Programs) {
  Command<TDeleteProgramStream>([&](TDeleteProgramStream& f) {
    f.ProgramStyle = psCustom;
    f.ProgramList = Programs;
  });
}

void TLEDScreenMgr::DeleteProgram(const std::vector<uint8_t>& Programs) {
  QStringList list;
  // Numbers become decimal text: 3 and 12 are sent as "3" and "12".
  for (uint8_t p : Programs) list << QString::number(p);
  DeleteProgram(list);
}

void TLEDScreenMgr::SetLight(int Value) {
  // Checked before a frame is built: -1 or 16 raises and the card receives nothing.
  if (Value < 0 || Value > 15) Fail(LangText(QStringLiteral("提示框/亮度范围")));
  Command<TLightScreenStream>([&](TLightScreenStream& f) {
    f.SetReplyRead(rrSet);
    f.LightStyle = lsFixLight;
    f.LightValue = uint8_t(Value);
  });
}

// The caller's packet serves as request and reply, so its fields hold the card's light settings
// when this returns normally.
void TLEDScreenMgr::GetLight(TLightScreenStream* L) {
  L->SetReplyRead(rrReplyRead);
  SendStream(L);
}

void TLEDScreenMgr::SetLightAutoFit() {
  Command<TLightScreenStream>([](TLightScreenStream& f) { f.LightStyle = lsAutoFit; });
}

void TLEDScreenMgr::SetLightByTime(const QTime& ATime1, uint8_t Value1, const QTime& ATime2, uint8_t Value2,
                                   const QTime& ATime3, uint8_t Value3, const QTime& ATime4, uint8_t Value4) {
  Command<TLightScreenStream>([&](TLightScreenStream& f) {
    f.LightStyle = lsByTime;
    f.SetTimeLight1(ATime1, Value1);
    f.SetTimeLight2(ATime2, Value2);
    f.SetTimeLight3(ATime3, Value3);
    f.SetTimeLight4(ATime4, Value4);
  });
}

void TLEDScreenMgr::SetTime(const QDateTime& ATime) {
  Command<TSetTimeStream>([&](TSetTimeStream& f) { f.Time = ATime; });
}

void TLEDScreenMgr::SetScreenParam(int AWidth, int AHeight, TScreenColorStyle AColorStyle, TPoleKind ADataKind,
                                   TPoleKind AOEKind, TScanType AScanType, uint8_t ALanguage, int ARGBType,
                                   int ADeviceId) {
  Command<TScreenParamStream>([&](TScreenParamStream& f) {
    f.SetReplyRead(rrSet);
    f.Width = AWidth;
    f.Height = AHeight;
    f.ColorStyle = AColorStyle;
    f.DataKind = ADataKind;
    f.OEKind = AOEKind;
    f.ScanType = AScanType;
    f.Language = ALanguage;
    f.RGBType = ARGBType;
    f.DeviceId = ADeviceId;
  });
}

void TLEDScreenMgr::GetScreenParam(TScreenParamStream* Param) {
  TScreenParamStream f;
  f.SetReplyRead(rrReplyRead);
  SendStream(&f);
  // A read stopped by Abort has no reply: the request itself would read as parameters.
  if (FAbort) return;
  // The reply is passed on as bytes, so Param is written only after a completed exchange and keeps
  // its contents when the send throws.
  QByteArray reply;
  f.SaveToStream(reply);
  Param->LoadFromBuffer(reply);
}

QString TLEDScreenMgr::GetDeviceVersion(int AiWaitTimeEx) {
  TDeviceVersionStream f;
  f.SetWaiteTimeEx(AiWaitTimeEx);
  f.SetReplyRead(rrReplyRead);
  SendStream(&f);
  return f.Version();
}

bool TLEDScreenMgr::SetPortIP(const QString& AIP) {
  TSetIPStream f;
  f.SetWaiteTimeEx(1000);
  f.SetReplyRead(rrSet);
  f.IP = AIP;
  // The first byte stays 00, whose lowest bit marks a unicast address; the other five are random,
  // giving for example "00-3F-A2-07-9C-51". Each call makes a new one.
  QStringList mac{QStringLiteral("00")};
  for (int i = 0; i < 5; ++i)
    mac << QStringLiteral("%1").arg(QRandomGenerator::global()->bounded(256), 2, 16, QLatin1Char('0')).toUpper();
  f.Mac = mac.join(u'-');
  SendStream(&f);
  return true;
}

void TLEDScreenMgr::SetSwitchPage(int AProId) {
  Command<TSwitchPage>([&](TSwitchPage& f) { f.ProgramId = AProId; });
}

// Answers false when the transfer was stopped and true when all pieces went out; failures come as
// exceptions.
bool TLEDScreenMgr::UpdateBin(const QString& AFileName, const TOnProgress& OnUpdateProgress) {
  if (!QFileInfo::exists(AFileName)) Fail(LangText(QStringLiteral("提示框/升级文件不存在")));
  if (!TUpdateStream::CardStyleFromFileName(AFileName)) Fail(LangText(QStringLiteral("提示框/错误的升级文件名称")));
  // The whole file is read before the card is told to prepare, so a bad file leaves the card alone.
  TUpdateStream data;
  data.LoadBinFromFile(AFileName);
  TUpdateReadyStream ready;
  // Ten seconds on top of the usual allowance for the card to get ready.
  ready.SetWaiteTimeEx(10000);
  SendStream(&ready);
  // Every send clears the abort flag, so a stop is looked at after each send.
  if (FAbort) return false;
  while (!data.SendFinish()) {
    // Remembered to tell progress from standstill: if the number is the same after the send, the
    // piece did not go through, and the loop ends instead of repeating it forever.
    const int sent = data.CurrentPackNO();
    if (OnUpdateProgress) OnUpdateProgress(sent, data.PackCount());
    SendStream(&data);
    // A stop whose piece the card took anyway still ends the transfer before the next piece.
    if (FAbort || data.CurrentPackNO() == sent) return false;
    QCoreApplication::processEvents();
  }
  return true;
}

}  // namespace tavrino
