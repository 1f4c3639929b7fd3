// Answers to the card search on the network: datagrams from four hosts, each a byte naming its host
// (the first host is the card being addressed) and a byte of length before its bytes. Whatever they
// say, each card host is listed once, under its MAC text when it gave one and its address otherwise;
// the addressed card's frames go to the reply matcher without a fault.
#include <QHostAddress>
#include <set>

#include "fuzztarget.h"
#include "protocol/connection/ledscreenmgr.h"
#include "protocol/connection/udpserver.h"

namespace tavrino::fuzz {
namespace {

const QHostAddress kHosts[] = {QHostAddress(QStringLiteral("192.168.1.10")),
                               QHostAddress(QStringLiteral("192.168.1.11")),
                               QHostAddress(QStringLiteral("::ffff:192.168.1.12")),
                               QHostAddress(QStringLiteral("10.0.0.1"))};

void FuzzSearchReply(QByteArrayView data) {
  TLEDScreenMgr mgr;
  mgr.ClientSocket().SetHost(kHosts[0].toString());
  TUDPServer& udp = mgr.UDPServer();
  qsizetype at = 0;
  while (at + 2 <= data.size()) {
    const QHostAddress& host = kHosts[uint8_t(data[at]) % 4];
    const qsizetype length = std::min<qsizetype>(uint8_t(data[at + 1]), data.size() - at - 2);
    udp.OnUDPRead(&udp, data.sliced(at + 2, length).toByteArray(), host, 25000);
    at += 2 + length;
  }
  std::set<QString> keys, addresses;
  const TDeviceList& list = mgr.FDeviceList;
  for (int i = 0; i < list.Count(); ++i) {
    const TDeveicInfo& card = list.Object(i);
    if (!addresses.insert(card.FIp).second) FuzzFailure("a card is listed twice", card.FIp.toUtf8());
    if (!keys.insert(list.Key(i)).second) FuzzFailure("a key is listed twice", list.Key(i).toUtf8());
    if (list.Key(i) != (card.FMac.isEmpty() ? card.FIp : card.FMac))
      FuzzFailure("a card is listed under another key", list.Key(i).toUtf8());
    if (card.FMac.size() > 12) FuzzFailure("a MAC text is longer than a MAC", card.FMac.toUtf8());
  }
}

QByteArray Datagram(int host, const QByteArray& bytes) { return QByteArray(1, char(host)) + char(bytes.size()) + bytes; }

std::vector<QByteArray> SearchReplySeeds(const QString&) {
  const QByteArray wifi("rsp_search:sn=1,mac=A1B2C3D4E5F6,ip=192.168.1.11,ver=3");
  return {Datagram(1, "NETEASY") + Datagram(2, "NETEASY") + Datagram(1, "NETEASY"),
          Datagram(1, wifi) + Datagram(2, wifi) + Datagram(3, "rsp_search:sn=1,"),
          Datagram(0, QByteArray::fromHex("a5000000120001000000000000000000ae")) + Datagram(3, "NETEASY")};
}

const TFuzzRegistrar kSearchReply{{"searchreply", FuzzSearchReply, {}, SearchReplySeeds}};

}  // namespace
}  // namespace tavrino::fuzz
