/*
 * Cuts built content into pieces of equal size and sends them one frame at a time, and loads the
 * entry effect and border shown with it. A piece is written into a frame first and counted when
 * that frame is delivered, so two numbers are kept: the piece due and the piece last built. The
 * content has to be built and counted before a head is written or the send loop is asked whether
 * it is finished.
 */
#include "protocol/content/itemstream.h"

#include <QCoreApplication>

#include "ledscreen/document/screendoc_areas.h"
#include "platform/system/dmservices.h"
#include "protocol/base/protocolerror.h"
#include "protocol/connection/ledscreenmgr.h"

namespace tavrino {

void TProgramBaseItemStream::Init(int AScreenType, int AUserID, int AProgramID, int ABlockIndex) {
  // SetScreenType is virtual, so a derived item also passes the type on to its border here, ahead
  // of any loading.
  SetScreenType(AScreenType);
  SetUserID(AUserID);
  FProgramID = uint8_t(AProgramID);
  FBlockIndex = ABlockIndex;
}

void TProgramShowItemStream::SetScreenType(int Value) {
  // The base runs first because the border takes the value read back through ScreenType().
  TProgramBaseItemStream::SetScreenType(Value);
  FBorder.SetScreenType(ScreenType());
}

void TProgramShowItemStream::LoadFromXML(const IFreeNode& AFN) {
  FAnimate.AnimateStyle = NodeInt(AFN, dockey::AnimateStyle);
  FAnimate.AnimateSpeed = NodeInt(AFN, dockey::AnimateSpeed);
  FAnimate.PauseSeconds = NodeInt(AFN, dockey::StaySeconds);
  // The card takes the stay in one byte: a longer stay would reach it cut short, not refused.
  CheckFieldFits(FAnimate.PauseSeconds, 1, LangText(QStringLiteral("提示框/停留时间超范围")));
  // A speed goes as the area pages and the file check take it; any other number would go to the card as it
  // stands.
  if (FAnimate.AnimateSpeed < kMinAnimateSpeed || FAnimate.AnimateSpeed > kMaxAnimateSpeed)
    throw EProtocolError(FillArgs(LangText(QStringLiteral("提示框/移动速度超范围")),
                                  {QString::number(FAnimate.AnimateSpeed), QString::number(kMinAnimateSpeed),
                                   QString::number(kMaxAnimateSpeed)}));
  FBorder.LoadFromXML(AFN);
}

void TProgramShowItemStream::WriteAnimate(TMemoryStream& Stream) const {
  Stream.WriteByte(uint8_t(FAnimate.AnimateStyle));
  Stream.WriteByte(uint8_t(FAnimate.AnimateSpeed));
  Stream.WriteByte(uint8_t(FAnimate.PauseSeconds));
}

QByteArray TContentPieces::GetPackData(const QByteArray& Stream, int Index) {
  // For 2500 bytes and Index 2, the piece starts at 2048, holds 452 bytes and gets 572 zeros. An
  // index past the end gives a piece of zeros.
  QByteArray piece = Stream.mid(qsizetype(Index) * kPackDataSize, kPackDataSize);
  piece.append(kPackDataSize - piece.size(), '\0');
  return piece;
}

void TContentPieces::CalcPackCount() {
  // 1024 bytes make 1 piece and 1025 make 2. Empty content makes 0, so SendFinish is true at once;
  // 65535 pieces is the most that passes.
  const qint64 count = (qint64(FStream.size()) + kPackDataSize - 1) / kPackDataSize;
  CheckFieldFits(count, 2, LangText(QStringLiteral("提示框/包数超范围")));
  FPackCount = int(count);
}

void TContentPieces::WritePieceHead(TMemoryStream& Stream, uint8_t AProgramID, uint8_t AAttribute,
                                    int ABlockIndex) const {
  Stream.WriteByte(AProgramID);
  Stream.WriteByte(AAttribute);
  Stream.WriteByte(uint8_t(ABlockIndex));
  Stream.WriteByte(0x01);  // contents in the area
  Stream.WriteByte(0x01);  // number of this content
  QByteArray counts;
  WriteStreamValue(counts, uint32_t(FPackCount), 2);
  WriteStreamValue(counts, uint32_t(FCurrentPackNO), 2);
  Stream.Write(counts);
}

void TContentPieces::WriteNextPack(TMemoryStream& Stream) {
  if (SendFinish()) return;
  Stream.Write(GetPackData(FStream, FCurrentPackNO));
  // Not advanced here: a frame built again before delivery must carry the same piece.
  FBuiltPackNO = FCurrentPackNO;
}

void TContentPieces::PieceDelivered() {
  // Counts a delivery just when this piece was built since the last one; the reset to -1 keeps a
  // repeated call from skipping a piece.
  if (FBuiltPackNO == FCurrentPackNO && !SendFinish()) ++FCurrentPackNO;
  FBuiltPackNO = -1;
}

bool SendContentPieces(TLEDScreenMgr& LED, TPackStream& AFrame, TContentPieces& APieces) {
  APieces.CreateStream();
  while (!APieces.SendFinish()) {
    // LED.SendStream gives no result that is used here, so progress is read from the piece number.
    // Without this test an aborted send would repeat the same piece endlessly.
    const int before = APieces.CurrentPackNO();
    LED.SendStream(&AFrame);
    if (APieces.CurrentPackNO() == before) return false;  // aborted: the piece was not delivered
    QCoreApplication::processEvents();
  }
  return true;
}

}  // namespace tavrino
