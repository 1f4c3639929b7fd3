#pragma once
#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <functional>
#include <memory>

class QUdpSocket;

namespace tavrino {

class TUDPServer;
using TUDPReadEvent =
    std::function<void(TUDPServer* Sender, const QByteArray& Data, const QHostAddress& PeerIP, quint16 PeerPort)>;

// The UDP endpoint for card frames and device searches. It binds to one local address (any by default)
// on an ephemeral port; every datagram arrives as one read event on the main thread.
class TUDPServer {
 public:
  TUDPServer();
  ~TUDPServer();
  TUDPServer(const TUDPServer&) = delete;
  TUDPServer& operator=(const TUDPServer&) = delete;

  bool Active() const;
  // Binding failures raise an exception with the socket's text.
  void SetActive(bool value);

  // The local binding used by the next activation.
  const QHostAddress& Binding() const { return FBinding; }
  void SetBinding(const QHostAddress& address, quint16 port = 0);
  // Asked before the binding changes; it may refuse the change by raising.
  std::function<void()> BeforeAim;
  quint16 BindingPort() const { return FBindingPort; }
  quint16 LocalPort() const;

  // The largest datagram read whole.
  int BufferSize() const { return FBufferSize; }
  void SetBufferSize(int size) { FBufferSize = size; }

  bool SendBuffer(const QString& host, quint16 port, const QByteArray& data);
  bool SendBuffer(const QHostAddress& host, quint16 port, const QByteArray& data);
  // To every host of the local network: the searches for cards.
  bool Broadcast(quint16 port, const QByteArray& data);

  TUDPReadEvent OnUDPRead;

 private:
  QHostAddress FBinding{QHostAddress::AnyIPv4};
  quint16 FBindingPort = 0;
  int FBufferSize = 8192;
  std::unique_ptr<QUdpSocket> FSocket;
};

}  // namespace tavrino
