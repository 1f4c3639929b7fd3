#pragma once
#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class QTcpSocket;

namespace tavrino {

class TClientSocket;
using TSocketNotifyEvent = std::function<void(TClientSocket* Sender)>;
// ErrorCode may be set to 0 by the handler: the error is then considered dealt with.
using TSocketErrorEvent = std::function<void(TClientSocket* Sender, int& ErrorCode)>;
using TSocketReadEvent = std::function<void(TClientSocket* Sender, const QByteArray& Data)>;

// The TCP connection to a card, non-blocking: connecting, errors and received bytes arrive as events
// on the main thread.
class TClientSocket {
 public:
  TClientSocket();
  ~TClientSocket();
  TClientSocket(const TClientSocket&) = delete;
  TClientSocket& operator=(const TClientSocket&) = delete;

  const QString& Host() const { return FHost; }
  void SetHost(const QString& host) {
    if (host != FHost && BeforeAim) BeforeAim();
    FHost = host;
  }
  int Port() const { return FPort; }
  void SetPort(int port) {
    if (port != FPort && BeforeAim) BeforeAim();
    FPort = port;
  }
  // Asked before the host or the port changes; it may refuse the change by raising.
  std::function<void()> BeforeAim;

  // True while connected. Activating starts connecting; OnConnect or OnError follows.
  bool Active() const;
  void SetActive(bool value);
  // True while a connection attempt or a connection exists.
  bool Busy() const;

  // Queues the whole buffer on the connection; false when there is no connection.
  bool SendStream(const QByteArray& data);

  TSocketNotifyEvent OnConnect;
  TSocketNotifyEvent OnDisconnect;
  TSocketErrorEvent OnError;
  TSocketReadEvent OnRead;

 private:
  QString FHost;
  int FPort = 0;
  std::unique_ptr<QTcpSocket> FSocket;
};

}  // namespace tavrino
