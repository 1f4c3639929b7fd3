#include "protocol/connection/udpserver.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

#include "protocol/base/protocolerror.h"

namespace tavrino {

TUDPServer::TUDPServer() : FSocket(std::make_unique<QUdpSocket>()) {
  QObject::connect(FSocket.get(), &QUdpSocket::readyRead, [this] {
    while (FSocket->hasPendingDatagrams()) {
      const QNetworkDatagram d = FSocket->receiveDatagram(FBufferSize);
      if (OnUDPRead) OnUDPRead(this, d.data(), d.senderAddress(), quint16(d.senderPort()));
    }
  });
}

TUDPServer::~TUDPServer() {
  FSocket->disconnect();
  FSocket->close();
}

bool TUDPServer::Active() const { return FSocket->state() == QAbstractSocket::BoundState; }

void TUDPServer::SetActive(bool value) {
  if (value == Active()) return;
  if (!value) {
    FSocket->close();
    return;
  }
  if (!FSocket->bind(FBinding, FBindingPort))
    throw EProtocolError(QStringLiteral("UDP bind %1: %2").arg(FBinding.toString(), FSocket->errorString()));
  // The buffer size bounds one datagram, not the queue of those not yet read: the system's queue is
  // left as it is, so a burst (many cards answering a search, a reply in pieces) that comes while
  // the main thread is busy is not dropped.
}

void TUDPServer::SetBinding(const QHostAddress& address, quint16 port) {
  if ((address != FBinding || port != FBindingPort) && BeforeAim) BeforeAim();
  FBinding = address;
  FBindingPort = port;
}

quint16 TUDPServer::LocalPort() const { return FSocket->localPort(); }

bool TUDPServer::SendBuffer(const QString& host, quint16 port, const QByteArray& data) {
  QHostAddress address;
  if (!address.setAddress(host)) return false;
  return SendBuffer(address, port, data);
}

bool TUDPServer::SendBuffer(const QHostAddress& host, quint16 port, const QByteArray& data) {
  if (!Active()) return false;
  return FSocket->writeDatagram(data, host, port) == data.size();
}

bool TUDPServer::Broadcast(quint16 port, const QByteArray& data) {
  return SendBuffer(QHostAddress(QHostAddress::Broadcast), port, data);
}

}  // namespace tavrino
