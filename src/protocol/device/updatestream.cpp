/*
 * Cuts a firmware image into numbered 512-byte pieces and builds a packet for each, after a ready
 * command without a body. Loading an image sets the card model and rewinds to piece 0; a build
 * then writes the current piece and marks it built, and Delivered moves on only when that mark is
 * set. A build past the last piece carries just the count, model and number.
 */
#include "protocol/device/updatestream.h"

#include <QFile>
#include <QFileInfo>

#include "platform/base/crc32.h"
#include "platform/base/safefile.h"
#include "platform/system/dmservices.h"
#include "platform/system/trace.h"
#include "protocol/base/protocolerror.h"

namespace tavrino {

void TUpdateReadyStream::WriteBody(TMemoryStream& Stream) { SetCommandID(0x47); }

void TUpdateReadyStream::AddSendRules(QStringList& Rules) {
  TPackStream::AddSendRules(Rules);
  Rules << QStringLiteral("1=N下发升级准备指令");
}

// "EX1A4_v2.bin" parses as 0x1A4 and gives 0xA4; "EX_v2.bin" has no digits to parse and gives
// nothing.
std::optional<uint8_t> TUpdateStream::CardStyleFromFileName(const QString& AFileName) {
  const QString name = QFileInfo(AFileName).fileName();
  const qsizetype bar = name.indexOf(u'_');
  if (!name.startsWith(QLatin1String("EX"), Qt::CaseInsensitive) || bar < 0) return std::nullopt;
  bool ok = false;
  const qulonglong model = name.mid(2, bar - 2).toULongLong(&ok, 16);
  if (!ok) return std::nullopt;
  return uint8_t(model & 0xFF);
}

void TUpdateStream::LoadBinFromFile(const QString& AFileName) {
  const auto style = CardStyleFromFileName(AFileName);
  if (!style) throw EProtocolError(LangText(QStringLiteral("提示框/错误的升级文件名称")));
  QFile file(AFileName);
  if (!file.open(QIODevice::ReadOnly)) throw EProtocolError(FileReadErrorText(AFileName, file.errorString()));
  const QByteArray bin = file.readAll();
  // readAll does not report a failure itself, so the error state is checked before a partial image
  // can be taken.
  if (file.error() != QFileDevice::NoError) throw EProtocolError(FileReadErrorText(AFileName, file.errorString()));
  SetBin(bin, *style);
}

void TUpdateStream::SetBin(const QByteArray& ABin, uint8_t ACardStyle) {
  // Rounds up: 513 bytes give (513 + 511) / 512 = 2 pieces.
  const qsizetype pieces = (ABin.size() + kUpdatePieceSize - 1) / kUpdatePieceSize;
  // The piece fields hold two bytes: a longer file would wrap its count and numbers.
  if (pieces > kMaxUpdatePieces)
    throw EProtocolError(LangText(QStringLiteral("提示框/升级文件过大"), {QString::number(pieces)}));
  // Nothing is changed before the size check, so a refused image leaves the previous one and its
  // progress in place.
  BinStream = ABin;
  FCardStyle = ACardStyle;
  FCurrentPackNO = 0;
  FBuiltPiece = false;
}

int TUpdateStream::PackCount() const { return int((BinStream.size() + kUpdatePieceSize - 1) / kUpdatePieceSize); }

void TUpdateStream::Delivered() {
  if (FBuiltPiece) ++FCurrentPackNO;
  // With the mark cleared, a second call without a new build cannot skip a piece.
  FBuiltPiece = false;
}

void TUpdateStream::WriteBody(TMemoryStream& Stream) {
  SetCommandID(0x46);
  const int count = PackCount();
  WriteValue(uint32_t(count), 2);
  WriteByte(FCardStyle);
  WriteValue(uint32_t(FCurrentPackNO), 2);
  FBuiltPiece = FCurrentPackNO < count;
  if (!FBuiltPiece) return;
  DebugPrint("Update piece", FCurrentPackNO, "of", count);
  QByteArray piece = BinStream.mid(qsizetype(FCurrentPackNO) * kUpdatePieceSize, kUpdatePieceSize);
  // In a 1000-byte image piece 1 holds 488 bytes and gets 24 zeros. The CRC is taken after the
  // padding, so it covers all 512 bytes sent.
  piece.append(kUpdatePieceSize - piece.size(), '\0');
  FCRCValue = StreamCRC32Words(piece);
  WriteValue(FCRCValue, 4);
  Stream.Write(piece);
}

void TUpdateStream::AddSendRules(QStringList& Rules) {
  TPackStream::AddSendRules(Rules);
  Rules << QStringLiteral("1=N下发升级数据指令") << QStringLiteral("2=N总包数") << QStringLiteral("1=N控制卡型号")
        << QStringLiteral("2=N当前包号") << QStringLiteral("4=NCRC校验值") << QStringLiteral("512=N升级数据");
}

}  // namespace tavrino
