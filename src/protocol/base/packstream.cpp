/*
 * Builds the frames sent to a card, cuts frames out of received bytes and reads the replies.
 * BuildStream writes header, body and trailer into Mem, and the trailer goes back to fill in the
 * length; loading puts foreign bytes into the same Mem and parses them instead. So a stream holds
 * either a built frame or a loaded one, and FHasBuildStream tells which. RuleData prints a built
 * frame field by field, guided by rule texts that must follow the order of the written fields.
 */
#include "protocol/base/packstream.h"

#include <QFile>
#include <QIODevice>

#include "platform/base/safefile.h"
#include "platform/system/dmservices.h"
#include "protocol/base/protocolerror.h"

namespace tavrino {

// Taken over when a TPackStream is constructed; a later change does not reach existing ones.
int DefaultUserID = 0;

// Overwrites from Position on and grows the data only when needed, which is how the length and
// command are filled in afterwards.
void TMemoryStream::Write(QByteArrayView bytes) {
  const qsizetype end = Position + bytes.size();
  if (end > Data.size()) Data.resize(end);
  std::copy(bytes.begin(), bytes.end(), Data.begin() + Position);
  Position = end;
}

// Past the end it gives 0 without moving, so short input reads as zeros.
uint8_t TMemoryStream::ReadByte() {
  if (Position >= Data.size()) return 0;
  return uint8_t(Data[Position++]);
}

// Lowest byte first: 34 12 reads as 0x1234. Bytes after the fourth are consumed but do not enter
// the value.
uint32_t TMemoryStream::ReadValue(int Count) {
  uint32_t v = 0;
  for (int i = 0; i < Count; ++i) {
    const uint32_t b = ReadByte();
    if (i < 4) v |= b << (8 * i);
  }
  return v;
}

void WriteStreamByte(QByteArray& Stream, uint8_t Value) { Stream.append(char(Value)); }

void WriteStreamValue(QByteArray& Stream, uint32_t Value, int Count) {
  // Bytes after the fourth are written as 0, because shifting a 32-bit value by 32 or more is
  // undefined.
  for (int i = 0; i < Count; ++i) Stream.append(char(i < 4 ? (Value >> (8 * i)) & 0xFF : 0));
}

void DeleteStreamHead(QByteArray& Stream, qsizetype Count) {
  if (Count >= Stream.size())
    Stream.clear();
  else if (Count > 0)
    Stream.remove(0, Count);
}

// Replaces marker bytes inside a frame by pairs, while its first and last byte stay as they are:
// A5 01 A5 AE becomes A5 01 AA 05 AE.
QByteArray EscapeFrame(QByteArrayView Frame) {
  const auto* in = reinterpret_cast<const uint8_t*>(Frame.data());
  const qsizetype n = Frame.size();
  auto special = [](uint8_t b) { return b == 0xA5 || b == 0xAA || b == 0xAE; };
  qsizetype extra = 0;
  // Counts with the same bounds and test as the loop below, which writes without checking; the two
  // must change together.
  for (qsizetype i = 1; i < n - 1; ++i) extra += special(in[i]);
  QByteArray out(n + extra, Qt::Uninitialized);
  auto* o = reinterpret_cast<uint8_t*>(out.data());
  for (qsizetype i = 0; i < n; ++i) {
    const uint8_t b = in[i];
    if (i == 0 || i == n - 1 || !special(b)) {
      *o++ = b;
    } else {
      *o++ = 0xAA;
      *o++ = b & 0x0F;  // A5 -> 05, AA -> 0A, AE -> 0E
    }
  }
  return out;
}

// Moves the first whole frame from Buffer to Frame. False means more bytes are needed, and an
// incomplete frame stays in Buffer, so append what arrives and call again until it returns false.
bool ExtractFrame(QByteArray& Buffer, QByteArray& Frame) {
  for (;;) {
    if (Buffer.size() < kMinFrameSize) return false;
    const qsizetype start = Buffer.indexOf(char(kFrameStart));
    if (start < 0) {
      Buffer.clear();
      return false;
    }
    Buffer.remove(0, start);  // what may still start a frame is kept
    if (Buffer.size() < kMinFrameSize) return false;
    // The length is stored low byte first at offsets 3 and 4 and counts the whole frame, end byte
    // included.
    const int length = uint8_t(Buffer[3]) | (uint8_t(Buffer[4]) << 8);
    if (length < kMinFrameSize) {
      Buffer.remove(0, 1);  // not a frame start after all: look for the next one
      continue;
    }
    if (Buffer.size() < length) return false;
    if (uint8_t(Buffer[length - 1]) != kFrameEnd) {
      // Only the start byte is dropped, since a real frame may begin within the bytes it seemed to
      // cover.
      Buffer.remove(0, 1);
      continue;
    }
    Frame = Buffer.left(length);
    Buffer.remove(0, length);
    return true;
  }
}

TPackStream::TPackStream() : FUserId(DefaultUserID) {}

TPackStream::~TPackStream() = default;

void TPackStream::WriteValue(uint32_t Value, int Count) {
  for (int i = 0; i < Count; ++i) WriteByte(i < 4 ? uint8_t(Value >> (8 * i)) : 0);
}

// Called while the body is being written, it also puts the command into the frame as the first
// byte after the header and leaves Position behind it. At other times only the field changes.
void TPackStream::SetCommandID(uint8_t v) {
  FCommandID = v;
  if (FBuilding) {
    Mem.Position = kFrameHeadSize;
    Mem.WriteByte(v);
  }
}

void TPackStream::WriteHeader() {
  // Tested first because the ID goes out in two bytes and would otherwise lose its upper part.
  if (FUserId < 0 || FUserId > 0xFFFF)
    throw EProtocolError(LangText(QStringLiteral("提示框/用户ID超范围"), {QString::number(FUserId)}));
  // The fields add up to 14 bytes; ParseReply reads them back in this order, so change both
  // together.
  WriteByte(kFrameStart);
  WriteValue(FprogramNO, 2);
  WriteValue(0, 2);  // length, known once the body is written
  WriteValue(uint32_t(FPacketNO), 4);
  WriteValue(uint32_t(FUserId), 2);
  WriteByte(uint8_t(FReplyRead));
  WriteByte(FIsReSend ? 2 : 1);
  WriteByte(0);
}

void TPackStream::WriteTrailer() {
  // The trailer is not written yet, so its size is added by hand.
  const qsizetype length = Mem.Size() + kFrameTrailSize;
  if (length > kMaxFrameLength)
    throw EProtocolError(LangText(QStringLiteral("提示框/数据包过长"), {QString::number(length), QString::number(kMaxFrameLength)}));
  // The length lies behind the start byte and the two bytes of the programme number. It must be in
  // place before the sum is taken, because the sum covers it.
  Mem.Position = 3;
  WriteValue(uint32_t(length), 2);
  uint32_t sum = 0;
  for (char c : std::as_const(Mem.Data)) sum += uint8_t(c);
  Mem.Position = Mem.Size();
  WriteByte(uint8_t(sum));
  // Only the low 16 bits are kept, low byte first: a sum of 0x1234 is stored as 34 12.
  WriteByte(uint8_t(sum >> 8));
  WriteByte(kFrameEnd);
}

void TPackStream::BuildStream() {
  Mem.Clear();
  FHasBuildStream = false;
  FBuilding = true;
  try {
    WriteHeader();
    WriteBody(Mem);
    Mem.Position = Mem.Size();
    WriteTrailer();
  } catch (...) {
    // A half-written frame is thrown away, so that no later read or save can pick it up.
    FBuilding = false;
    Mem.Clear();
    throw;
  }
  FBuilding = false;
  FHasBuildStream = true;
  FIsValidPacked = true;
}

// Builds anew on each call, which also replaces a loaded reply. The reference shows Mem itself and
// changes with the next build or load.
const QByteArray& TPackStream::Memory() {
  BuildStream();
  return Mem.Data;
}

int TPackStream::Size() {
  BuildStream();
  return int(Mem.Size());
}

void TPackStream::Parse() {
  // Whatever comes in, Mem no longer holds a built frame.
  FHasBuildStream = false;
  Mem.Position = 0;
  ParseReply(Mem);
}

void TPackStream::LoadFromFile(const QString& AFileName) {
  QFile f(AFileName);
  if (!f.open(QIODevice::ReadOnly)) throw EProtocolError(FileReadErrorText(AFileName, f.errorString()));
  Mem.Data = f.readAll();
  Parse();
}

void TPackStream::LoadFromStream(QIODevice& AStream) {
  // Reads from the start, wherever the caller had left the stream.
  AStream.seek(0);
  Mem.Data = AStream.readAll();
  Parse();
}

void TPackStream::LoadFromBuffer(const void* Buffer, qsizetype BufferLength) {
  // Takes a copy, so the caller may reuse its buffer at once; a negative length counts as empty.
  Mem.Data = QByteArray(static_cast<const char*>(Buffer), BufferLength > 0 ? BufferLength : 0);
  Parse();
}

// Writes Mem as it stands, without building a frame first.
void TPackStream::SaveToFile(const QString& AFileName) const {
  QString reason;
  if (!WriteFileSafely(AFileName, Mem.Data, &reason)) throw EProtocolError(AFileName + QStringLiteral(": ") + reason);
}

void TPackStream::SetMemPos(qsizetype APos) {
  // A position outside the data is ignored and the old one stays; the end itself counts as
  // outside.
  if (APos >= 0 && APos < Mem.Size()) Mem.Position = APos;
}

void TPackStream::ParseReply(TMemoryStream& Stream) {
  Stream.Position = 0;
  // After an early return the error code is 0 but FReplySuccess is false, so the code alone does
  // not prove success.
  FErrCode = 0;
  FReplySuccess = false;
  FIsValidPacked = Stream.ReadByte() == kFrameStart;
  if (!FIsValidPacked) return;
  Stream.ReadValue(2);
  FPackedLength = int(Stream.ReadValue(2));
  // The stated length must match exactly: one byte missing or left over makes the reply invalid.
  if (FPackedLength != Stream.Size()) {
    FIsValidPacked = false;
    return;
  }
  FPacketNO = int(Stream.ReadValue(4));
  FUserId = int(Stream.ReadValue(2));
  // A value beyond the last known one leaves the previous setting in place.
  if (const uint8_t rr = Stream.ReadByte(); rr <= rrReplyRead) FReplyRead = TReplyRead(rr);
  Stream.ReadValue(2);
  FCommandID = Stream.ReadByte();
  FErrCode = Stream.ReadByte();
  FReplySuccess = FErrCode == 0;
}

uint8_t TPackStream::ReadByte(TMemoryStream& Stream) {
  // Stops before the checksum, so reading past a short body gives zeros and not trailer bytes.
  if (Stream.Position >= Stream.Size() - kFrameTrailSize) return 0;
  return Stream.ReadByte();
}

uint32_t TPackStream::ReadValue(TMemoryStream& Stream, int Count) {
  uint32_t v = 0;
  for (int i = 0; i < Count; ++i) {
    const uint32_t b = ReadByte(Stream);
    if (i < 4) v |= b << (8 * i);
  }
  return v;
}

bool TPackStream::IsValidPacked() const {
  // A reply holds at least the header, command, error code, checksum and end byte.
  const qsizetype n = Mem.Size();
  // The size test comes before the last byte is looked at; it also covers the fixed offsets used
  // below.
  if (!FIsValidPacked || n < kReplyDataOffset + kFrameTrailSize || uint8_t(Mem.Data[n - 1]) != kFrameEnd) return false;
  uint32_t sum = 0;
  for (qsizetype i = 0; i < n - kFrameTrailSize; ++i) sum += uint8_t(Mem.Data[i]);
  const uint32_t stored = uint32_t(uint8_t(Mem.Data[n - 3])) | uint32_t(uint8_t(Mem.Data[n - 2])) << 8;
  const uint32_t lengthBytes = uint32_t(uint8_t(Mem.Data[3])) + uint8_t(Mem.Data[4]);
  sum &= 0xFFFF;
  // Accepts a sum taken with or without the two length bytes. With a length of 0x0014 and a
  // computed sum of 0x0214, both 0x0214 and 0x0200 pass.
  return sum == stored || sum == ((stored + lengthBytes) & 0xFFFF);
}

namespace {

const char kHex[] = "0123456789ABCDEF";

QString HexText(QByteArrayView bytes) {
  QString s;
  s.reserve(bytes.size() * 3);
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    if (i) s.append(u' ');
    const auto b = uint8_t(bytes[i]);
    s.append(QChar(kHex[b >> 4])).append(QChar(kHex[b & 15]));
  }
  return s;
}

}  // namespace

QString TPackStream::HexCode() const { return HexText(Mem.Data); }

QString TPackStream::GetBodyHexCode() const {
  // Runs from the current position up to the trailer; right after ParseReply that is the data
  // behind the error code.
  const qsizetype end = Mem.Size() - kFrameTrailSize;
  if (Mem.Position >= end) return {};
  return HexText(QByteArrayView(Mem.Data).sliced(Mem.Position, end - Mem.Position));
}

void TPackStream::AddSendRules(QStringList& Rules) {
  Rules << QStringLiteral("1=N包头") << QStringLiteral("2=N节目流水号") << QStringLiteral("2=N包长")
        << QStringLiteral("4=N包流水号") << QStringLiteral("2=N用户ID") << QStringLiteral("1=N设置/回读")
        << QStringLiteral("1=N预留/Morvane的特殊标志/重发标记") << QStringLiteral("1=N预留");
}

namespace {

struct TRule {
  int Count = 0;
  QChar Kind;
  QString Name;
};

// "2=N包长" gives count 2, kind N and name 包长. Without "=" the kind and name stay empty, and a count
// that is no number becomes 0.
TRule ParseRule(const QString& rule) {
  TRule r;
  const qsizetype eq = rule.indexOf(u'=');
  r.Count = rule.left(eq).toInt();
  const QString rest = eq < 0 ? QString() : rule.mid(eq + 1);
  if (!rest.isEmpty()) {
    r.Kind = rest[0];
    r.Name = rest.mid(1);
  }
  return r;
}

}  // namespace

QString TPackStream::RuleData() {
  // A loaded reply gives no text either, as Parse clears the flag.
  if (!FHasBuildStream) return {};
  FSendRuleList.clear();
  AddSendRules(FSendRuleList);
  FSendRuleList << QStringLiteral("2=N校验和") << QStringLiteral("1=N包尾");
  std::vector<TRule> rules;
  rules.reserve(FSendRuleList.size());
  for (const QString& r : std::as_const(FSendRuleList)) rules.push_back(ParseRule(r));

  const QStringList tokens = HexCode().split(u' ', Qt::SkipEmptyParts);
  const QString crlf = QStringLiteral("\r\n");
  const QString hyphens = QString(100, u'-') + crlf;
  QString out = hyphens + QStringLiteral("发送数据解析:") + crlf;
  qsizetype t = 0;

  // Writes up to count tokens, each followed by a blank; returns their little-endian value.
  auto take = [&](int count) {
    uint64_t value = 0;
    // Stops quietly when the tokens run out, so a rule may ask for more bytes than are left.
    for (int k = 0; k < count && t < tokens.size(); ++k, ++t) {
      out += tokens[t] + u' ';
      if (k < 8) value |= uint64_t(tokens[t].toUInt(nullptr, 16)) << (8 * k);
    }
    return value;
  };
  auto endLine = [&](const QString& name) { out += QStringLiteral("//") + name + crlf; };

  size_t i = 0;
  while (i < rules.size() && t < tokens.size()) {
    const TRule& r = rules[i++];
    // N, like a kind not tested here, takes its fixed count. X takes everything up to the trailer,
    // which leaves the checksum and end byte to the two rules appended above.
    const QChar kind = r.Kind;
    if (kind == u'C' || kind == u'L') {
      // The field's own value says how often the S rules behind it repeat. With a one-byte count,
      // two-byte S fields and 02 11 22 33 44, C prints 11 22 and 33 44 on separate lines, L all
      // four on one.
      const uint64_t repeat = take(r.Count);
      endLine(r.Name);
      const size_t groupStart = i;
      while (i < rules.size() && rules[i].Kind == u'S') ++i;
      // The S rules are already passed over here, so a count of 0 skips the group.
      if (repeat == 0 || groupStart == i) continue;
      if (kind == u'C') {
        for (uint64_t n = 0; n < repeat && t < tokens.size(); ++n)
          for (size_t s = groupStart; s < i && t < tokens.size(); ++s) {
            take(rules[s].Count);
            endLine(rules[s].Name);
          }
      } else {
        for (uint64_t n = 0; n < repeat && t < tokens.size(); ++n)
          for (size_t s = groupStart; s < i; ++s) take(rules[s].Count);
        endLine(rules[groupStart].Name);
      }
    } else if (kind == u'X') {
      while (t < tokens.size() - kFrameTrailSize) take(1);
      endLine(r.Name);
    } else {
      take(r.Count);
      endLine(r.Name);
    }
  }
  // Bytes left over mean the rules describe less than the frame holds; they are printed raw.
  if (t < tokens.size()) {
    out += crlf + hyphens + QStringLiteral("解析过程出错") + crlf + tokens.mid(t).join(u' ') + crlf + hyphens;
  }
  out += hyphens;
  return out;
}

}  // namespace tavrino
