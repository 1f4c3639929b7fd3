#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/base/freenode.h"

class QIODevice;

namespace tavrino {

// The bytes of one frame and a position, the way a frame is written and a reply is read.
class TMemoryStream {
 public:
  QByteArray Data;
  qsizetype Position = 0;

  qsizetype Size() const { return Data.size(); }
  void Clear() {
    Data.clear();
    Position = 0;
  }
  // Writes at the position (overwriting, then growing) and moves past what was written.
  void Write(QByteArrayView bytes);
  void WriteByte(uint8_t value) { Write(QByteArrayView(reinterpret_cast<const char*>(&value), 1)); }
  // Bytes past the end read as 0 and the position stays at the end: short input is never read beyond.
  uint8_t ReadByte();
  uint32_t ReadValue(int Count);  // Count bytes, the first least significant
};

// Appends the low Count bytes of Value, least significant first.
void WriteStreamByte(QByteArray& Stream, uint8_t Value);
void WriteStreamValue(QByteArray& Stream, uint32_t Value, int Count);
// Removes the first Count bytes (all of them when Count is not below the size).
void DeleteStreamHead(QByteArray& Stream, qsizetype Count);

// Wire form of a frame: every byte but the first and the last that equals A5, AA or AE becomes AA
// followed by 05, 0A or 0E, so that A5 and AE mark frame boundaries on the line.
QByteArray EscapeFrame(QByteArrayView Frame);

enum TReplyRead : uint8_t { rrNone, rrSet, rrReplyRead };

// Copied into the user ID of every new frame: the device number in 485-net mode, else 0.
extern int DefaultUserID;

// Frame layout shared with the card.
inline constexpr uint8_t kFrameStart = 0xA5;
inline constexpr uint8_t kFrameEnd = 0xAE;
inline constexpr int kFrameHeadSize = 14;  // bytes before the command byte
inline constexpr int kFrameTrailSize = 3;  // checksum and end byte
inline constexpr int kReplyDataOffset = 16;  // after the command byte and the error code
inline constexpr int kMaxFrameLength = 0xFFFF;
inline constexpr int kMinFrameSize = 18;  // header, command, checksum and end byte

// Cuts the next complete frame off the front of a receive buffer. Bytes before a frame start are
// dropped; a start whose length or end byte does not fit is skipped to the next start; an incomplete
// frame stays for more bytes.
bool ExtractFrame(QByteArray& Buffer, QByteArray& Frame);

// One card frame: header, command byte, body, 16-bit byte sum, end byte. Each command derives from
// it and writes its body, reads its reply and describes its fields for the commented dump.
// The extra time a command waits for the card's reply unless it says otherwise.
inline constexpr int kReplyWaitMs = 5000;

class TPackStream {
 public:
  TPackStream();
  virtual ~TPackStream();
  TPackStream(const TPackStream&) = delete;
  TPackStream& operator=(const TPackStream&) = delete;

  // Builds the frame (unescaped) into Mem. A frame that would not fit the 16-bit length field, or a
  // user ID that does not fit its two bytes, fails here, so nothing half-formed is ever sent.
  void BuildStream();
  // The built frame's bytes and length; both build first.
  const QByteArray& Memory();
  int Size();

  // A received frame replaces Mem and is parsed as the reply of this frame.
  void LoadFromFile(const QString& AFileName);
  void LoadFromStream(QIODevice& AStream);
  void LoadFromBuffer(const void* Buffer, qsizetype BufferLength);
  void LoadFromBuffer(QByteArrayView Buffer) { LoadFromBuffer(Buffer.data(), Buffer.size()); }
  void SaveToFile(const QString& AFileName) const;
  void SaveToStream(QByteArray& AStream) const { AStream = Mem.Data; }
  void SetMemPos(qsizetype APos);

  QString HexCode() const;
  QString RuleData();

  virtual void LoadFromXML(const IFreeNode& /*AFN*/) {}
  // The connection manager delivered the frame last built: the card accepted it, or it went into the
  // export stream. Content sent in pieces moves on to its next piece only here, so every build before
  // (a resend after a failed write, Memory(), Size()) carries the same piece.
  virtual void Delivered() {}

  uint8_t programNO() const { return FprogramNO; }
  void SetprogramNO(uint8_t v) { FprogramNO = v; }
  int PacketNO() const { return FPacketNO; }
  void SetPacketNO(int v) { FPacketNO = v; }
  TReplyRead ReplyRead() const { return FReplyRead; }
  void SetReplyRead(TReplyRead v) { FReplyRead = v; }
  int UserID() const { return FUserId; }
  void SetUserID(int v) { FUserId = v; }
  bool IsReSend() const { return FIsReSend; }
  void SetIsReSend(bool v) { FIsReSend = v; }
  uint8_t CommandID() const { return FCommandID; }
  // While a frame is built, also writes the command byte at its place after the header.
  void SetCommandID(uint8_t v);
  // A loaded reply is valid when it is structurally sound and its checksum matches, computed either
  // with or without the two length bytes (cards differ).
  bool IsValidPacked() const;
  int PackedLength() const { return FPackedLength; }
  bool Success() const { return FReplySuccess; }
  uint8_t ErrCode() const { return FErrCode; }
  bool Compress() const { return FCompress; }
  void SetCompress(bool v) { FCompress = v; }
  int WaiteTimeEx() const { return FWaiteTimeEx; }
  void SetWaiteTimeEx(int v) { FWaiteTimeEx = v; }
  int ScreenType() const { return FScreenType <= 0 ? 1 : FScreenType; }
  virtual void SetScreenType(int Value) { FScreenType = Value; }

 protected:
  virtual void WriteBody(TMemoryStream& /*Stream*/) {}
  // Reads the header, command and error code and leaves Stream at the reply data; subclasses call it
  // first and read their data only while IsStructurallyValid() holds.
  virtual void ParseReply(TMemoryStream& Stream);
  virtual void AddSendRules(QStringList& Rules);

  void WriteByte(uint8_t Value) { Mem.WriteByte(Value); }
  void WriteValue(uint32_t Value, int Count);
  // Reply data only: bytes in the checksum and end byte, or past the end, read as 0.
  static uint8_t ReadByte(TMemoryStream& Stream);
  static uint32_t ReadValue(TMemoryStream& Stream, int Count);
  // Hex text of Mem from its position up to the checksum.
  QString GetBodyHexCode() const;
  bool IsStructurallyValid() const { return FIsValidPacked; }

  TMemoryStream Mem;

 private:
  void WriteHeader();
  void WriteTrailer();
  void Parse();

  uint8_t FprogramNO = 0;
  int FPacketNO = 0;
  int FUserId = 0;
  TReplyRead FReplyRead = rrNone;
  bool FIsReSend = false;
  bool FIsValidPacked = false;
  int FPackedLength = 0;
  uint8_t FCommandID = 0;
  bool FHasBuildStream = false;
  bool FBuilding = false;
  bool FReplySuccess = false;
  uint8_t FErrCode = 0;
  int FScreenType = 0;
  QStringList FSendRuleList;
  bool FCompress = false;
  int FWaiteTimeEx = kReplyWaitMs;
};

}  // namespace tavrino
