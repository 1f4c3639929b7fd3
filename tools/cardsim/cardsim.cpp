/*
 * Plays a controller card over TCP, UDP and a pseudo-terminal. Stream bytes collect per connection
 * in Feed, while a datagram stands on its own; both end in HandleWireFrame, which records the
 * frame, checks it, asks ReplyTo for an answer and lets Behaviour spoil, delay, hold or split it
 * before Send. FStored keeps the last accepted body of a command for later read-backs. Qt signals
 * and timers drive the work, so an event loop must run.
 */
#include "cardsim.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <utility>

#include <QNetworkDatagram>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include "cardside/cardside.h"

namespace tavrino::cardsim {

// One byte stream (a TCP connection or the pty) with the bytes of a frame not yet complete.
struct TCardSim::TStream {
  TTarget Target;
  QByteArray Pending;
};

namespace {

constexpr uint8_t kCmdSwitchScreen = 0x52;
constexpr uint8_t kCmdLight = 0x49;
constexpr uint8_t kCmdScreenParam = 0x50;
constexpr uint8_t kCmdVersion = 0x5A;
constexpr uint8_t kCmdProgramEnd = 0x4B;
constexpr uint8_t kReadBack = 2;

// Reply data sizes of the commands a card reads back.
int ReadBackSize(uint8_t command) {
  switch (command) {
    case kCmdSwitchScreen: return 5;
    case kCmdLight: return 13;
    case kCmdScreenParam: return 11;
    default: return 0;
  }
}

}  // namespace

TCardSim::TCardSim(QObject* parent) : QObject(parent) {}

TCardSim::~TCardSim() {
  // The notifier has to go before its descriptor is closed.
  FPtyNotifier.reset();
  if (FPtyMaster >= 0) ::close(FPtyMaster);
  if (FPtySlave >= 0) ::close(FPtySlave);
  // The sockets are children of this object and outlive FStreams, while their handlers hold raw
  // stream pointers, so the connections are cut here.
  for (auto& s : FStreams)
    if (s->Target.Socket) s->Target.Socket->disconnect(this);
}

bool TCardSim::ListenTcp(const QHostAddress& address, quint16 port) {
  FTcpServer = std::make_unique<QTcpServer>();
  if (!FTcpServer->listen(address, port)) return false;
  connect(FTcpServer.get(), &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = FTcpServer->nextPendingConnection()) {
      // A pending socket belongs to the server; as a child of this object it no longer dies with
      // FTcpServer.
      socket->setParent(this);
      auto stream = std::make_unique<TStream>();
      stream->Target = {TSimChannel::Tcp, socket, {}, 0};
      // The stream lives on the heap, so this pointer stays good when FStreams grows. Entries stay
      // after a disconnect, which is why TcpConnections looks at the socket's state.
      TStream* raw = stream.get();
      FStreams.push_back(std::move(stream));
      connect(socket, &QTcpSocket::readyRead, this, [this, raw, socket] { Feed(*raw, socket->readAll()); });
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
  return true;
}

quint16 TCardSim::TcpPort() const { return FTcpServer ? FTcpServer->serverPort() : 0; }

int TCardSim::TcpConnections() const {
  int n = 0;
  for (const auto& s : FStreams)
    if (s->Target.Socket && s->Target.Socket->state() == QAbstractSocket::ConnectedState) ++n;
  return n;
}

bool TCardSim::ListenUdp(const QHostAddress& address, quint16 port) {
  FUdp = std::make_unique<QUdpSocket>();
  if (!FUdp->bind(address, port)) return false;
  connect(FUdp.get(), &QUdpSocket::readyRead, this, [this] {
    while (FUdp->hasPendingDatagrams()) {
      const QNetworkDatagram d = FUdp->receiveDatagram();
      HandleDatagram(d.data(), d.senderAddress(), quint16(d.senderPort()));
    }
  });
  return true;
}

quint16 TCardSim::UdpPort() const { return FUdp ? FUdp->localPort() : 0; }

// The slave end is kept open here too, since on Linux reads from the master fail once no slave is
// open.
bool TCardSim::OpenPty() {
  char name[128] = {};
  if (::openpty(&FPtyMaster, &FPtySlave, name, nullptr, nullptr) != 0) return false;
  // The card reads raw bytes; the program on the other side sets its own end.
  termios t{};
  ::tcgetattr(FPtyMaster, &t);
  ::cfmakeraw(&t);
  ::tcsetattr(FPtyMaster, TCSANOW, &t);
  ::fcntl(FPtyMaster, F_SETFL, ::fcntl(FPtyMaster, F_GETFL) | O_NONBLOCK);
  FPtyPath = QString::fromLocal8Bit(name);
  FPtyStream = std::make_unique<TStream>();
  FPtyStream->Target.Channel = TSimChannel::Serial;
  FPtyNotifier = std::make_unique<QSocketNotifier>(FPtyMaster, QSocketNotifier::Read);
  connect(FPtyNotifier.get(), &QSocketNotifier::activated, this, [this] { ReadPty(); });
  return true;
}

void TCardSim::ReadPty() {
  // The descriptor is non-blocking, so the loop ends when the line is drained instead of waiting
  // for more.
  char buf[4096];
  ssize_t n;
  QByteArray bytes;
  while ((n = ::read(FPtyMaster, buf, sizeof buf)) > 0) bytes.append(buf, n);
  if (!bytes.isEmpty()) Feed(*FPtyStream, bytes);
}

void TCardSim::Feed(TStream& stream, const QByteArray& bytes) {
  stream.Pending += bytes;
  for (const QByteArray& wire : cardside::SplitFrames(stream.Pending)) HandleWireFrame(stream.Target, wire);
}

void TCardSim::HandleDatagram(const QByteArray& data, const QHostAddress& sender, quint16 port) {
  const TTarget peer{TSimChannel::Udp, nullptr, sender, port};
  if (data == "EASYNET") {
    FSearches << QString::fromLatin1(data);
    Send(peer, QByteArrayLiteral("NETEASY"));
    return;
  }
  if (data.startsWith("req_search:sn=1,")) {
    FSearches << QString::fromLatin1(data);
    Send(peer, "rsp_search:sn=1,mac=" + CardId.toLatin1() + ',');
    return;
  }
  // SplitFrames needs a buffer to cut from; what it leaves there is dropped, so a frame must fit
  // in one datagram.
  QByteArray pending = data;
  for (const QByteArray& wire : cardside::SplitFrames(pending)) HandleWireFrame(peer, wire);
}

// A body is stored only with error code 0, and a later request with ReplyRead 2 gets it back, cut
// or zero-filled to the command's size: a 3-byte light setting returns with ten zeros after it. An
// empty result means no answer.
QByteArray TCardSim::ReplyTo(const QByteArray& frame, uint8_t errorCode) {
  const std::optional<cardside::FrameHeader> head = cardside::ReadHeader(frame);
  if (!head || head->Command == kCmdProgramEnd) return {};
  const QByteArray body = cardside::FrameBody(frame).toByteArray();
  QByteArray data;
  if (head->Command == kCmdVersion) {
    data = VersionData;
  } else if (head->ReplyRead == kReadBack) {
    const int size = ReadBackSize(head->Command);
    data = FStored.value(head->Command).left(size);
    data.append(size - data.size(), '\0');
  } else if (!body.isEmpty() && errorCode == 0) {
    FStored[head->Command] = body;
  }
  return cardside::BuildReply(*head, errorCode, data, Behaviour.SumWithLength);
}

void TCardSim::HandleWireFrame(const TTarget& target, const QByteArray& wire) {
  TReceivedFrame got{target.Channel, wire, {}, false};
  if (const std::optional<QByteArray> frame = cardside::UnescapeFrame(wire)) {
    got.Frame = *frame;
    got.ChecksumOK = cardside::CheckFrame(*frame) == cardside::FrameCheck::Ok;
  }
  // Recorded before anything is refused, so frames with bad escapes are seen too. ChecksumOK
  // stands for all of CheckFrame, not only the sum.
  FReceived << got;
  if (OnFrame) OnFrame(got);
  if (!got.ChecksumOK) return;  // a card ignores what it cannot read

  // Copied after OnFrame, so a callback can still change how this very frame is answered.
  const TBehaviour b = Behaviour;
  switch (b.Mode) {
    case TReplyMode::Never: return;
    case TReplyMode::Drop:
      if (target.Socket) target.Socket->abort();
      return;
    default: break;
  }
  // Never and Drop have returned by now and store nothing, while a held or late reply has already
  // had its effect on FStored.
  QByteArray reply = ReplyTo(got.Frame, b.Mode == TReplyMode::CardError ? b.ErrorCode : 0);
  if (reply.isEmpty()) return;
  // The low checksum byte sits third from the end; adding 1 always makes it differ, as FF wraps to
  // 00.
  if (b.Mode == TReplyMode::BadChecksum) reply[reply.size() - 3] = char(uint8_t(reply[reply.size() - 3]) + 1);
  reply.prepend(b.Garbage);
  if (b.Mode == TReplyMode::Held) {
    FHeld.append({target, reply});
    return;
  }
  if (b.Mode == TReplyMode::Late) {
    QTimer::singleShot(b.DelayMs, this, [this, target, reply] { Send(target, reply); });
    return;
  }
  if (b.Mode == TReplyMode::Fragments) {
    // At least 1, as pieces of no length would never use up the reply.
    SendInPieces(target, reply, std::max(1, b.FragmentSize), b.FragmentGapMs);
    return;
  }
  Send(target, reply);
}

void TCardSim::ReleaseHeld() {
  const auto held = std::exchange(FHeld, {});
  for (const auto& [target, reply] : held) Send(target, reply);
}

// Each piece is timed only once the one before it is out: timers of different lengths started together
// may fire out of order when a loaded machine holds the process up (one of no length is a posted call).
void TCardSim::SendInPieces(const TTarget& target, const QByteArray& bytes, int size, int gapMs) {
  // A 19-byte reply with size 8 leaves as 8, 8 and 3 bytes, the first at once.
  Send(target, bytes.left(size));
  if (bytes.size() <= size) return;
  const QByteArray rest = bytes.mid(size);
  QTimer::singleShot(gapMs, this, [this, target, rest, size, gapMs] { SendInPieces(target, rest, size, gapMs); });
}

void TCardSim::Send(const TTarget& target, const QByteArray& bytes) {
  switch (target.Channel) {
    case TSimChannel::Tcp:
      if (target.Socket) target.Socket->write(bytes);
      break;
    case TSimChannel::Udp:
      if (FUdp) FUdp->writeDatagram(bytes, target.Host, target.Port);
      break;
    case TSimChannel::Serial:
      // The non-blocking master may take only part of the bytes, so the loop goes on from what was
      // written.
      for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(FPtyMaster, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0) break;  // the far end stopped reading: the rest is lost, as on a line
        done += n;
      }
      break;
  }
}

}  // namespace tavrino::cardsim
