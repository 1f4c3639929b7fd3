#include <algorithm>
#include <cstring>

#include "gif/frame.h"
#include "gif/gifimage.h"
#include "gif/lzw.h"

namespace tavrino::gif {
namespace {

constexpr int MaxTableSize = 4096;
// The longest string is one root plus one character per table entry; anything longer loops.
constexpr int StackSize = MaxTableSize + 2;

// Frames up to this size are decoded even when their data is cut short.
constexpr qint64 LargeFramePixels = qint64(1) << 24;

// The most pixels that the remaining bytes can encode: codes are at least 2 bits wide, and each code
// adds at most one pixel to the previous string, whose length the table size caps.
qint64 MostPixelsIn(qint64 bytes) {
  const qint64 codes = bytes * 4 + 1;
  if (codes <= MaxTableSize) return codes * (codes + 1) / 2;
  return qint64(MaxTableSize) * (MaxTableSize + 1) / 2 + (codes - MaxTableSize) * MaxTableSize;
}

class TLZWDecoder {
 public:
  TLZWDecoder(QIODevice& stream, const std::function<void(const QString&)>& warn) : Stream(stream), Warn(warn) {}

  // False when the stream has no code size byte.
  bool Start() {
    uint8_t size;
    if (!TryReadStreamByte(Stream, size)) return false;
    MinCodeSize = std::min<int>(size, 8);
    ClearCode = 1 << MinCodeSize;
    EndCode = ClearCode + 1;
    CodeSize = MinCodeSize + 1;
    MaxCodeSize = 2 * ClearCode;
    MaxCode = ClearCode + 2;
    return true;
  }

  inline int NextIndex() {
    if (Sp > Stack) return *--Sp;
    uint8_t pixel;
    const int n = DecodeNext(&pixel, 1);
    return n < 0 ? n : pixel;
  }

  // Moves as many decoded pixels as are ready (at least one, at most count) into out; negative at the
  // end of data.
  inline int Fill(uint8_t* out, int count) {
    if (Sp == Stack) return DecodeNext(out, count);
    const int n = std::min<int>(count, static_cast<int>(Sp - Stack));
    for (int i = 0; i < n; ++i) out[i] = *--Sp;
    return n;
  }

 private:
  inline int ReadCode() {
    if (Pending) [[unlikely]] {
      Pending = false;
      return ClearCode;
    }
    if (CurBit + CodeSize >= LastBit) [[unlikely]] {
      if (!Refill()) return -1;
    }
    const int at = CurBit >> 3;
    const uint32_t bits = Buffer[at] | (uint32_t(Buffer[at + 1]) << 8) | (uint32_t(Buffer[at + 2]) << 16);
    const int code = static_cast<int>((bits >> (CurBit & 7)) & ((1u << CodeSize) - 1));
    CurBit += CodeSize;
    return code;
  }

  // Brings in the next sub-block behind the two bytes carried over; false when no more codes come.
  [[gnu::noinline]] bool Refill() {
    if (GetDone) {
      if (CurBit >= LastBit) Warn(QString::fromLatin1(sDecodeTooFewBits));
      return false;
    }
    Buffer[0] = Buffer[LastByte - 2];
    Buffer[1] = Buffer[LastByte - 1];
    uint8_t length;
    if (!TryReadStreamByte(Stream, length)) return false;
    if (length == 0) {
      ZeroDataBlock = true;
      GetDone = true;
    } else {
      const qint64 left = BytesLeft(Stream);
      if (left < length) {
        Warn(QString::fromLatin1(sOutOfData));
        length = static_cast<uint8_t>(std::max<qint64>(left, 0));
      }
      ReadCheck(Stream, Buffer + 2, length);
    }
    LastByte = 2 + length;
    CurBit = CurBit - LastBit + 16;
    LastBit = LastByte * 8;
    return true;
  }

  void SkipRest() {
    uint8_t length;
    while (TryReadStreamByte(Stream, length) && length != 0) {
      const qint64 left = BytesLeft(Stream);
      Stream.seek(Stream.pos() + std::min<qint64>(length, left));
    }
  }

  void ResetTable() {
    for (int i = 0; i < ClearCode; ++i) {
      Prefix[i] = 0;
      Suffix[i] = static_cast<uint8_t>(i);
      Length[i] = 1;
    }
    // Clear and end codes take part in no string; their length only keeps the table defined.
    std::fill(Length + ClearCode, Length + MaxTableSize, uint16_t(1));
    std::memset(Prefix + ClearCode, 0, sizeof(Prefix[0]) * (MaxTableSize - ClearCode));
    std::memset(Suffix + ClearCode, 0, sizeof(Suffix[0]) * (MaxTableSize - ClearCode));
    CodeSize = MinCodeSize + 1;
    MaxCodeSize = 2 * ClearCode;
    MaxCode = ClearCode + 2;
    // A damaged code right after the clear must not leave a code of the old table as the previous one.
    FirstCode = OldCode = 0;
    Sp = Stack;
  }

  // Past the terminator lies the next block of the file, which no later code may pull in.
  int EndOfData() {
    Finish();
    return -2;
  }

 public:
  // Codes left after the last pixel may fill further sub-blocks: the frame's data ends only at the terminator.
  void Finish() {
    if (!ZeroDataBlock) SkipRest();
    ZeroDataBlock = GetDone = true;
  }

 private:
  // Decodes one code. Its string goes straight into out when it fits in room, else onto the stack, from
  // which the first pixel is taken. Answers the pixels written, or negative at the end of data.
  [[gnu::always_inline]] inline int DecodeNext(uint8_t* out, int room) {
    int code = ReadCode();
    if (code < 0) [[unlikely]]
      return code;
    if (code >= ClearCode && code <= EndCode) [[unlikely]]
      return DecodeControl(code, out);
    return DecodeString(code, out, room);
  }

  [[gnu::noinline]] int DecodeControl(int code, uint8_t* out) {
    if (code == ClearCode) {
      ResetTable();
      do code = ReadCode();
      while (code == ClearCode);
      if (code < 0) return code;
      if (code == EndCode) return EndOfData();
      // Right after a clear only the roots exist; a code beyond them is damage.
      if (code > EndCode) return -1;
      FirstCode = OldCode = code;
      *out = static_cast<uint8_t>(code);
      return 1;
    }
    return EndOfData();
  }

  inline int DecodeString(int code, uint8_t* out, int room) {
    int inCode = code;
    // Not yet in the table: the previous string plus its own first character. A code further out is
    // damage and is read the same way, so that no entry ever refers forward and every chain ends.
    const bool pending = code >= MaxCode;
    if (pending) {
      inCode = MaxCode < MaxTableSize ? MaxCode : OldCode;
      code = OldCode;
    }
    const int length = Length[code] + (pending ? 1 : 0);
    int written;
    if (length <= room) {
      uint8_t* p = out + length - 1;
      if (pending) *p-- = static_cast<uint8_t>(FirstCode);
      while (code >= ClearCode) {
        // The lengths follow the chains by construction; never trust that past the first pixel.
        if (p == out) RaiseGIFError(sDecodeCircular);
        *p-- = Suffix[code];
        code = Prefix[code];
      }
      *p = static_cast<uint8_t>(code);
      written = length;
    } else {
      if (pending) Push(static_cast<uint8_t>(FirstCode));
      while (code >= ClearCode) {
        Push(Suffix[code]);
        if (Prefix[code] == code) RaiseGIFError(sDecodeCircular);
        code = Prefix[code];
      }
      Push(static_cast<uint8_t>(code));
      written = -1;
    }
    FirstCode = code;
    if (MaxCode < MaxTableSize) {
      Prefix[MaxCode] = static_cast<uint16_t>(OldCode);
      Suffix[MaxCode] = static_cast<uint8_t>(FirstCode);
      Length[MaxCode] = static_cast<uint16_t>(Length[OldCode] + 1);
      ++MaxCode;
      if (MaxCode >= MaxCodeSize && MaxCodeSize < MaxTableSize) {
        MaxCodeSize *= 2;
        ++CodeSize;
      }
    }
    OldCode = inCode;
    if (written > 0) return written;
    *out = *--Sp;
    return 1;
  }

  inline void Push(uint8_t value) {
    if (Sp == Stack + StackSize) RaiseGIFError(sDecodeCircular);
    *Sp++ = value;
  }

  QIODevice& Stream;
  const std::function<void(const QString&)>& Warn;
  int MinCodeSize = 0, CodeSize = 0, ClearCode = 0, EndCode = 0, MaxCode = 0, MaxCodeSize = 0;
  int FirstCode = 0, OldCode = 0;
  uint16_t Prefix[MaxTableSize];
  uint8_t Suffix[MaxTableSize];
  uint16_t Length[MaxTableSize];
  uint8_t Stack[StackSize];
  uint8_t* Sp = Stack;
  // Two carried bytes, one sub-block, and slack so that a three-byte read never leaves the buffer.
  uint8_t Buffer[2 + 255 + 15] = {};
  int CurBit = 0, LastBit = 0, LastByte = 2;
  bool ZeroDataBlock = false, GetDone = false;
  bool Pending = true;
};

}  // namespace

void DecodeImageData(QIODevice& Stream, uint8_t* Pixels, int Width, int Height, bool Interlaced,
                     const std::function<void(const QString&)>& Warn) {
  auto decoder = std::make_unique<TLZWDecoder>(Stream, Warn);
  if (!decoder->Start()) return;
  const qint64 total = qint64(std::max(Width, 0)) * std::max(Height, 0);
  try {
    if (!Interlaced) {
      for (qint64 at = 0; at < total;) {
        const int n = decoder->Fill(Pixels + at, static_cast<int>(std::min<qint64>(total - at, 1 << 30)));
        if (n < 0) break;
        at += n;
      }
    } else if (total > 0) {
      int row = 0, pass = 0, step = 8;
      bool done = false;
      for (int y = 0; y < Height && !done; ++y) {
        uint8_t* line = Pixels + qint64(row) * Width;
        for (int x = 0; x < Width;) {
          const int n = decoder->Fill(line + x, Width - x);
          if (n < 0) {
            done = true;
            break;
          }
          x += n;
        }
        row += step;
        while (row >= Height && pass < 4) {
          if (pass > 0) step /= 2;
          ++pass;
          row = step / 2;
        }
        if (row >= Height) break;
      }
    }
  } catch (...) {
    decoder->Finish();
    throw;
  }
  decoder->Finish();
}

void DecompressFrame(TGIFSubImage& Frame, QIODevice& Stream) {
  const qint64 pixels = qint64(Frame.Width()) * Frame.Height();
  // A cut-off file still shows what it holds; only sizes no data could fill are refused, so that a few
  // bytes cannot claim gigabytes.
  if (pixels > LargeFramePixels && pixels > MostPixelsIn(BytesLeft(Stream))) RaiseGIFError(sOutOfData);
  Frame.AllocateData();
  if (Frame.DataSize() > 0) std::memset(Frame.Data(), Frame.FillIndex(), Frame.DataSize());
  const std::function<void(const QString&)> warn = [&](const QString& message) { Frame.Warning(gsWarning, message); };
  DecodeImageData(Stream, Frame.Data(), Frame.Width(), Frame.Height(), Frame.Interlaced(), warn);
}

}  // namespace tavrino::gif
