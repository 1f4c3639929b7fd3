#pragma once
// A simulated controller card for tests and manual trials. It listens on TCP, on UDP (answering the
// search broadcasts as a card does) and on a pseudo-terminal, takes escaped frames off each channel,
// keeps what it received and answers with the command echoed and an error code.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;
class QUdpSocket;
class QSocketNotifier;

namespace tavrino::cardsim {

enum class TSimChannel { Serial, Tcp, Udp };

enum class TReplyMode {
  Normal,       // answer at once
  Late,         // answer after DelayMs
  Never,        // keep the frame, answer nothing
  BadChecksum,  // answer with a checksum that does not add up
  CardError,    // answer with ErrorCode
  Fragments,    // answer in pieces of FragmentSize bytes, FragmentGapMs apart
  Drop,         // close the connection instead of answering (TCP; other channels answer nothing)
  Held,         // keep the reply until ReleaseHeld: a test decides when the card answers
};

struct TBehaviour {
  TReplyMode Mode = TReplyMode::Normal;
  int DelayMs = 0;
  uint8_t ErrorCode = 0x03;
  int FragmentSize = 1;
  int FragmentGapMs = 0;
  // Bytes sent before the reply, to try the receiver's resynchronisation.
  QByteArray Garbage;
  // Cards differ in whether the length field enters the checksum.
  bool SumWithLength = true;
};

struct TReceivedFrame {
  TSimChannel Channel;
  QByteArray Wire;   // as it came over the channel, escaped
  QByteArray Frame;  // unescaped
  bool ChecksumOK = false;  // unescaped cleanly and passed the card's frame checks
};

class TCardSim : public QObject {
  Q_OBJECT
 public:
  explicit TCardSim(QObject* parent = nullptr);
  ~TCardSim() override;

  // Each returns false when the endpoint cannot be opened; port 0 takes an ephemeral port.
  bool ListenTcp(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
  bool ListenUdp(const QHostAddress& address = QHostAddress::LocalHost, quint16 port = 0);
  bool OpenPty();
  quint16 TcpPort() const;
  quint16 UdpPort() const;
  const QString& PtyPath() const { return FPtyPath; }
  int TcpConnections() const;

  TBehaviour Behaviour;
  // The card's identity in search answers ("rsp_search:sn=1,mac=" + 12 characters).
  QString CardId = QStringLiteral("A1B2C3D4E5F6");
  // Reply data of the version command: model 01, version 1.2.3, coded pictures accepted.
  QByteArray VersionData = QByteArray::fromHex("0101020301");

  const QList<TReceivedFrame>& Received() const { return FReceived; }
  void ClearReceived() { FReceived.clear(); }
  // Sends the replies kept in Held mode, oldest first.
  void ReleaseHeld();
  // Search datagrams received (their text).
  const QStringList& Searches() const { return FSearches; }

  // The reply the card gives to a checked frame with this error code; empty when the card does not
  // answer the command. Set commands are remembered here for later read-back.
  QByteArray ReplyTo(const QByteArray& frame, uint8_t errorCode);

  // Called with every frame taken off a channel, after it was stored.
  std::function<void(const TReceivedFrame&)> OnFrame;

 private:
  struct TStream;
  // Where a reply goes: a TCP connection, the pty, or a UDP peer.
  struct TTarget {
    TSimChannel Channel;
    QPointer<QTcpSocket> Socket;
    QHostAddress Host;
    quint16 Port = 0;
  };
  void Feed(TStream& stream, const QByteArray& bytes);
  void HandleWireFrame(const TTarget& target, const QByteArray& wire);
  void HandleDatagram(const QByteArray& data, const QHostAddress& sender, quint16 port);
  void Send(const TTarget& target, const QByteArray& bytes);
  void SendInPieces(const TTarget& target, const QByteArray& bytes, int size, int gapMs);
  void ReadPty();

  std::unique_ptr<QTcpServer> FTcpServer;
  std::vector<std::unique_ptr<TStream>> FStreams;
  std::unique_ptr<QUdpSocket> FUdp;
  int FPtyMaster = -1;
  int FPtySlave = -1;
  QString FPtyPath;
  std::unique_ptr<QSocketNotifier> FPtyNotifier;
  std::unique_ptr<TStream> FPtyStream;
  QList<TReceivedFrame> FReceived;
  QList<std::pair<TTarget, QByteArray>> FHeld;
  QStringList FSearches;
  // Settings the card keeps, by command byte: the body of the last set frame, answered on read-back.
  QMap<uint8_t, QByteArray> FStored;
};

}  // namespace tavrino::cardsim
