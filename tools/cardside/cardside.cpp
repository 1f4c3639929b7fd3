#include "cardside/cardside.h"

namespace tavrino::cardside {

namespace {

constexpr uint8_t kStart = 0xA5, kEnd = 0xAE, kEscape = 0xAA;
constexpr int kMinFrame = 18;

uint8_t At(QByteArrayView b, qsizetype i) { return uint8_t(b[i]); }

}  // namespace

std::optional<QByteArray> UnescapeFrame(QByteArrayView wire) {
  QByteArray out;
  out.reserve(wire.size());
  for (qsizetype i = 0; i < wire.size(); ++i) {
    const uint8_t b = At(wire, i);
    if (b != kEscape) {
      out.append(char(b));
      continue;
    }
    if (++i >= wire.size()) return std::nullopt;
    switch (At(wire, i)) {
      case 0x05: out.append(char(0xA5)); break;
      case 0x0A: out.append(char(0xAA)); break;
      case 0x0E: out.append(char(0xAE)); break;
      default: return std::nullopt;
    }
  }
  return out;
}

std::vector<QByteArray> SplitFrames(QByteArray& buffer) {
  std::vector<QByteArray> frames;
  qsizetype pos = 0;
  for (;;) {
    const qsizetype start = buffer.indexOf(char(kStart), pos);
    if (start < 0) {
      pos = buffer.size();
      break;
    }
    const qsizetype end = buffer.indexOf(char(kEnd), start + 1);
    if (end < 0) {
      pos = start;
      break;
    }
    frames.push_back(buffer.mid(start, end - start + 1));
    pos = end + 1;
  }
  buffer.remove(0, pos);
  return frames;
}

uint16_t ByteSum(QByteArrayView bytes) {
  uint32_t sum = 0;
  for (char c : bytes) sum += uint8_t(c);
  return uint16_t(sum);
}

FrameCheck CheckFrame(QByteArrayView frame) {
  const qsizetype n = frame.size();
  if (n < kMinFrame) return FrameCheck::TooShort;
  if (At(frame, 0) != kStart) return FrameCheck::BadStart;
  if (At(frame, n - 1) != kEnd) return FrameCheck::BadEnd;
  if ((At(frame, 3) | At(frame, 4) << 8) != n) return FrameCheck::BadLength;
  const uint16_t stored = uint16_t(At(frame, n - 3) | At(frame, n - 2) << 8);
  if (ByteSum(frame.first(n - 3)) != stored) return FrameCheck::BadChecksum;
  return FrameCheck::Ok;
}

std::optional<FrameHeader> ReadHeader(QByteArrayView frame) {
  if (CheckFrame(frame) != FrameCheck::Ok) return std::nullopt;
  FrameHeader h;
  h.ProgramNO = uint16_t(At(frame, 1) | At(frame, 2) << 8);
  h.Length = uint16_t(At(frame, 3) | At(frame, 4) << 8);
  h.PacketNO = uint32_t(At(frame, 5)) | uint32_t(At(frame, 6)) << 8 | uint32_t(At(frame, 7)) << 16 |
               uint32_t(At(frame, 8)) << 24;
  h.UserID = uint16_t(At(frame, 9) | At(frame, 10) << 8);
  h.ReplyRead = At(frame, 11);
  h.Resend = At(frame, 12);
  h.Reserved = At(frame, 13);
  h.Command = At(frame, 14);
  return h;
}

QByteArrayView FrameBody(QByteArrayView frame) {
  if (frame.size() < kMinFrame) return {};
  return frame.sliced(15, frame.size() - kMinFrame);
}

QByteArray BuildReply(const FrameHeader& request, uint8_t errCode, QByteArrayView data, bool sumWithLength) {
  QByteArray f;
  auto put = [&f](uint32_t v, int count) {
    for (int i = 0; i < count; ++i) f.append(char((v >> (8 * i)) & 0xFF));
  };
  const auto length = uint32_t(kMinFrame + 1 + data.size());
  put(kStart, 1);
  put(request.ProgramNO, 2);
  put(length, 2);
  put(request.PacketNO, 4);
  put(request.UserID, 2);
  put(request.ReplyRead, 1);
  put(request.Resend, 1);
  put(request.Reserved, 1);
  put(request.Command, 1);
  put(errCode, 1);
  f.append(data.data(), data.size());
  uint16_t sum = ByteSum(f);
  if (!sumWithLength) sum = uint16_t(sum - (length & 0xFF) - (length >> 8 & 0xFF));
  put(sum, 2);
  put(kEnd, 1);
  return f;
}

std::optional<QByteArray> RLEDecode(QByteArrayView coded) {
  QByteArray out;
  out.reserve(coded.size() * 2);
  qsizetype i = 0;
  while (i < coded.size()) {
    const uint8_t c = At(coded, i++);
    if (c == 0 || c == 128) return std::nullopt;
    if (c < 128) {
      if (i >= coded.size()) return std::nullopt;
      out.append(qsizetype(c), char(At(coded, i++)));
    } else {
      const qsizetype n = c - 128;
      if (coded.size() - i < n) return std::nullopt;
      out.append(coded.data() + i, n);
      i += n;
    }
  }
  return out;
}

}  // namespace tavrino::cardside
