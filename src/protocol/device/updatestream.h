#pragma once
// Firmware upgrade: a ready command, then the firmware file in 512-byte pieces, each with the piece
// count, the card model, its number and its CRC.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

#include "protocol/base/packstream.h"

namespace tavrino {

inline constexpr int kUpdatePieceSize = 512;
inline constexpr int kMaxUpdatePieces = 0xFFFF;

// 0x47 without a body: the card prepares for the firmware; it needs a long time to answer.
class TUpdateReadyStream : public TPackStream {
 protected:
  void WriteBody(TMemoryStream& Stream) override;
  void AddSendRules(QStringList& Rules) override;
};

// 0x46: one piece of the firmware. Each build carries the current piece; the next one follows only
// once the connection manager delivered this one, so a resend carries the same piece again.
class TUpdateStream : public TPackStream {
 public:
  // The card model of a firmware file name (folder ignored): the hexadecimal number between the
  // leading "EX" (any case) and the first "_", its low byte. Nothing when the name is not of that form.
  static std::optional<uint8_t> CardStyleFromFileName(const QString& AFileName);

  // Loads the whole file and takes the card model from its name; a name not of the firmware form or a
  // file that cannot be read fails.
  void LoadBinFromFile(const QString& AFileName);
  // The firmware and the card model, as a loaded file gives them.
  void SetBin(const QByteArray& ABin, uint8_t ACardStyle);

  int PackCount() const;
  int CurrentPackNO() const { return FCurrentPackNO; }
  uint8_t CardStyle() const { return FCardStyle; }
  uint32_t CRCValue() const { return FCRCValue; }
  bool SendFinish() const { return FCurrentPackNO >= PackCount(); }
  void Delivered() override;

 protected:
  void WriteBody(TMemoryStream& Stream) override;
  void AddSendRules(QStringList& Rules) override;

 private:
  int FCurrentPackNO = 0;
  uint8_t FCardStyle = 0;
  uint32_t FCRCValue = 0;
  QByteArray BinStream = QByteArray(1, '\0');
  bool FBuiltPiece = false;
};

}  // namespace tavrino
