#include <algorithm>
#include <cstring>
#include <vector>

#include "gif/frame.h"
#include "gif/gifimage.h"
#include "gif/lzw.h"

namespace tavrino::gif {
namespace {

constexpr int MaxTableSize = 4096;

// Frames up to this size are decoded even when their data is cut short.
constexpr qint64 LargeFramePixels = qint64(1) << 24;

// The most pixels that the remaining bytes can encode: codes are at least 2 bits wide, and each code
// adds at most one pixel to the previous string, whose length the table size caps.
qint64 MostPixelsIn(qint64 bytes) {
  const qint64 codes = bytes * 4 + 1;
  if (codes <= MaxTableSize) return codes * (codes + 1) / 2;
  return qint64(MaxTableSize) * (MaxTableSize + 1) / 2 + (codes - MaxTableSize) * MaxTableSize;
}

// Every string of the table lies in the pixels decoded before it: an entry is where its string was
// written and how long it is, so that a code is one copy instead of a walk down a chain of entries.
class TLZWDecoder {
 public:
  TLZWDecoder(QIODevice& stream, const std::function<void(const QString&)>& warn) : Stream(stream), Warn(warn) {
    for (int i = 0; i < 256; ++i) Roots[i] = static_cast<uint8_t>(i);
  }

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

  // Decodes into [out, end) until it is full or the data ends; answers the end of what was decoded.
  // Past that end, up to kSlack bytes may have been overwritten.
  uint8_t* Decode(uint8_t* out, uint8_t* const end) {
    // The state of the loop lives in locals: a pixel written may alias any member, which the compiler
    // would otherwise read again after every pixel. The members follow only around the rare calls.
    int curBit = CurBit, codeSize = CodeSize, maxCode = MaxCode, maxCodeSize = MaxCodeSize, oldCode = OldCode;
    int lastBit = LastBit;
    bool slow = Pending;
    const uint8_t* prevOut = PrevOut;
    const auto save = [&] {
      CurBit = curBit, CodeSize = codeSize, MaxCode = maxCode, MaxCodeSize = maxCodeSize, OldCode = oldCode;
      PrevOut = prevOut;
    };
    const auto load = [&] {
      curBit = CurBit, codeSize = CodeSize, maxCode = MaxCode, maxCodeSize = MaxCodeSize, oldCode = OldCode;
      lastBit = LastBit, slow = Pending;
      prevOut = PrevOut;
    };
    const int clearCode = ClearCode;
    while (out < end) {
      int code;
      if (slow || curBit + codeSize >= lastBit) [[unlikely]] {
        save();
        code = ReadCode();
        load();
        if (code < 0) break;
      } else {
        const int at = curBit >> 3;
        const uint32_t bits = Buffer[at] | (uint32_t(Buffer[at + 1]) << 8) | (uint32_t(Buffer[at + 2]) << 16);
        code = static_cast<int>((bits >> (curBit & 7)) & ((1u << codeSize) - 1));
        curBit += codeSize;
      }
      if (unsigned(code - clearCode) <= 1) [[unlikely]] {
        save();
        const bool more = DecodeControl(code);
        load();
        if (!more) break;
        *out = static_cast<uint8_t>(code);
        prevOut = out++;
        continue;
      }
      int inCode = code;
      // Not yet in the table: the previous string plus its own first character. A code further out is
      // damage and is read the same way.
      const bool pending = code >= maxCode;
      if (pending) {
        inCode = maxCode < MaxTableSize ? maxCode : oldCode;
        code = oldCode;
      }
      const uint8_t* from = Where[code];
      const int length = Length[code];
      const int written = length + (pending ? 1 : 0);
      if (end - out >= written + kSlack) [[likely]] {
        // Whole words: the string lies wholly before out (or among the roots), and what is copied past
        // its end is written over by the strings that follow or is the slack.
        for (int i = 0; i < length; i += 8) {
          uint64_t word;
          std::memcpy(&word, from + i, 8);
          std::memcpy(out + i, &word, 8);
        }
      } else if (end - out < written) {
        std::memcpy(out, from, size_t(end - out));  // the frame is full
        save();
        return end;
      } else {
        std::memcpy(out, from, size_t(length));
      }
      if (pending) out[length] = *from;
      if (maxCode < MaxTableSize) {
        // The previous string and the first character of this one, which follows it.
        Where[maxCode] = prevOut;
        Length[maxCode] = static_cast<uint16_t>(Length[oldCode] + 1);
        ++maxCode;
        if (maxCode >= maxCodeSize && maxCodeSize < MaxTableSize) {
          maxCodeSize *= 2;
          ++codeSize;
        }
      }
      oldCode = inCode;
      prevOut = out;
      out += written;
    }
    save();
    return out;
  }

  // Codes left after the last pixel may fill further sub-blocks: the frame's data ends only at the terminator.
  void Finish() {
    if (!ZeroDataBlock) SkipRest();
    ZeroDataBlock = GetDone = true;
  }

  static constexpr int kSlack = 8;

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
    // Clear and end codes take part in no string; their entries only keep the table defined.
    for (int i = 0; i < MaxTableSize; ++i) {
      Where[i] = Roots + (i < ClearCode ? i : 0);
      Length[i] = 1;
    }
    CodeSize = MinCodeSize + 1;
    MaxCodeSize = 2 * ClearCode;
    MaxCode = ClearCode + 2;
    OldCode = 0;
  }

  // A clear code and the root after it, which goes into code; false at the end of data or on a code
  // that cannot follow a clear. Past the terminator lies the next block of the file, which no later
  // code may pull in.
  [[gnu::noinline]] bool DecodeControl(int& code) {
    if (code == EndCode) {
      Finish();
      return false;
    }
    ResetTable();
    do code = ReadCode();
    while (code == ClearCode);
    if (code < 0) return false;
    if (code == EndCode) {
      Finish();
      return false;
    }
    // Right after a clear only the roots exist; a code beyond them is damage.
    if (code > EndCode) return false;
    OldCode = code;
    return true;
  }

  QIODevice& Stream;
  const std::function<void(const QString&)>& Warn;
  int MinCodeSize = 0, CodeSize = 0, ClearCode = 0, EndCode = 0, MaxCode = 0, MaxCodeSize = 0;
  int OldCode = 0;
  const uint8_t* PrevOut = nullptr;  // where the string of OldCode was written
  const uint8_t* Where[MaxTableSize] = {};  // where each string was written
  uint16_t Length[MaxTableSize] = {};
  // The single characters, with room for a whole word read from the last of them.
  uint8_t Roots[256 + 8] = {};
  // Two carried bytes, one sub-block, and slack so that a three-byte read never leaves the buffer.
  uint8_t Buffer[2 + 255 + 15] = {};
  int CurBit = 0, LastBit = 0, LastByte = 2;
  bool ZeroDataBlock = false, GetDone = false;
  bool Pending = true;
};

// Decodes the frame's pixels into Pixels, which hold the fill.
void DecodeFrame(TLZWDecoder& decoder, uint8_t* Pixels, int Width, int Height, bool Interlaced, size_t total) {
  if (!Interlaced) {
    // Whatever the word copies wrote past the last pixel decoded gets the fill back.
    const uint8_t fill = Pixels[total - 1];
    uint8_t* const end = Pixels + total;
    uint8_t* const done = decoder.Decode(Pixels, end);
    std::fill(done, std::min(done + TLZWDecoder::kSlack, end), fill);
    return;
  }
  // The rows come in the order of the passes: decoded in a row, then each to its place.
  std::vector<uint8_t> rows(total);
  const size_t decoded = size_t(decoder.Decode(rows.data(), rows.data() + total) - rows.data());
  int row = 0, pass = 0, step = 8;
  for (size_t at = 0; at < decoded; at += size_t(Width)) {
    std::memcpy(Pixels + size_t(row) * size_t(Width), rows.data() + at, std::min(decoded - at, size_t(Width)));
    row += step;
    while (row >= Height && pass < 4) {
      if (pass > 0) step /= 2;
      ++pass;
      row = step / 2;
    }
    if (row >= Height) break;
  }
}

}  // namespace

void DecodeImageData(QIODevice& Stream, uint8_t* Pixels, int Width, int Height, bool Interlaced,
                     const std::function<void(const QString&)>& Warn) {
  auto decoder = std::make_unique<TLZWDecoder>(Stream, Warn);
  if (!decoder->Start()) return;
  const size_t total = size_t(std::max(Width, 0)) * size_t(std::max(Height, 0));
  if (total == 0) {
    decoder->Finish();
    return;
  }
  try {
    DecodeFrame(*decoder, Pixels, Width, Height, Interlaced, total);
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
