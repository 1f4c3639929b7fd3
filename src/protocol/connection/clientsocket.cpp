/*
 * Wraps a QTcpSocket and passes its signals on to optional callbacks. The owner sets host and
 * port, then activates the socket; data can be queued only once it is connected.
 */
#include "protocol/connection/clientsocket.h"

#include <QTcpSocket>

namespace tavrino {

TClientSocket::TClientSocket() : FSocket(std::make_unique<QTcpSocket>()) {
  QObject::connect(FSocket.get(), &QTcpSocket::connected, [this] {
    if (OnConnect) OnConnect(this);
  });
  QObject::connect(FSocket.get(), &QTcpSocket::disconnected, [this] {
    if (OnDisconnect) OnDisconnect(this);
  });
  QObject::connect(FSocket.get(), &QTcpSocket::errorOccurred, [this](QAbstractSocket::SocketError e) {
    int code = int(e);
    if (OnError) OnError(this, code);
  });
  QObject::connect(FSocket.get(), &QTcpSocket::readyRead, [this] {
    const QByteArray data = FSocket->readAll();
    if (!data.isEmpty() && OnRead) OnRead(this, data);
  });
}

TClientSocket::~TClientSocket() {
  // No event may reach an owner that is going away.
  FSocket->disconnect();
  FSocket->abort();
}

bool TClientSocket::Active() const { return FSocket->state() == QAbstractSocket::ConnectedState; }

bool TClientSocket::Busy() const { return FSocket->state() != QAbstractSocket::UnconnectedState; }

void TClientSocket::SetActive(bool value) {
  if (value) {
    // A new host or port takes effect only here, on an unconnected socket; during an attempt or a
    // connection the call does nothing.
    if (!Busy()) FSocket->connectToHost(FHost, quint16(FPort));
  } else if (Busy()) {
    FSocket->abort();
  }
}

bool TClientSocket::SendStream(const QByteArray& data) {
  if (!Active()) return false;
  // True means the bytes were accepted into the socket's buffer, not that the card has received
  // them.
  return FSocket->write(data) == data.size();
}

}  // namespace tavrino
