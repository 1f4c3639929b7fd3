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

// Codes are read from many sub-blocks gathered in a row, so that a code is one unaligned read. A table
// entry holds the first eight characters of its string, made from the previous entry without touching
// the pixels; only a longer string is copied from where it was written before.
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
    // Clear and end codes take part in no string; their entries only keep the table defined.
    for (int i = 0; i <= EndCode; ++i) {
      Word[i] = i < ClearCode ? uint64_t(i) : 0;
      Length[i] = 1;
      Offset[i] = 0;
    }
    return true;
  }

  // Decodes into [begin, end) until it is full or the data ends; answers the end of what was decoded.
  // Past that end, up to kSlack bytes may have been overwritten.
  uint8_t* Decode(uint8_t* const begin, uint8_t* const end) {
    uint8_t* out = begin;
    const int clearCode = ClearCode;
    int curBit = 0;  // in Buffer
    int limitBits = 0;
    int codeSize = MinCodeSize + 1, maxCode = 0, maxCodeSize = 0, oldCode = 0, oldLength = 1;
    uint32_t mask = (1u << codeSize) - 1;
    uint64_t oldWord = 0;
    uint32_t prevOffset = 0;  // where the string of the last code was written
    bool dataEnded = false;
    // Whether a whole code lies ahead, bringing in further sub-blocks when not.
    bool cutCode = false;
    auto ensure = [&] {
      while (curBit + codeSize > limitBits) {
        if (BlocksDone) {
          // A last code cut short before the terminator is read once, its missing bits zero.
          if (Terminated && curBit < limitBits && !cutCode) {
            cutCode = true;
            limitBits = curBit + codeSize;
            return true;
          }
          dataEnded = true;
          return false;
        }
        curBit = Refill(curBit);
        limitBits = BufferBytes * 8;
      }
      return true;
    };
    auto readCode = [&] {
      if (!ensure()) return -1;
      uint64_t bits;
      std::memcpy(&bits, Buffer + (curBit >> 3), 8);
      const int code = static_cast<int>((bits >> (curBit & 7)) & mask);
      curBit += codeSize;
      return code;
    };
    // A clear code and the root after it, written as a pixel; false at the end code, at the end of data
    // or on a code that cannot follow a clear.
    auto control = [&](int code) {
      if (code == EndCode) return false;
      codeSize = MinCodeSize + 1;
      mask = (1u << codeSize) - 1;
      maxCodeSize = 2 * clearCode;
      maxCode = clearCode + 2;
      do code = readCode();
      while (code == clearCode);
      // Right after a clear only the roots exist; a code beyond them is damage.
      if (code < 0 || code >= EndCode) return false;
      oldCode = code;
      oldWord = uint64_t(code);
      oldLength = 1;
      *out = static_cast<uint8_t>(code);
      prevOffset = uint32_t(out - begin);
      ++out;
      return true;
    };
    // A clear is taken as read before the first code.
    bool going = out < end && control(clearCode);
    while (going && out < end) {
      if (curBit + codeSize > limitBits && !ensure()) [[unlikely]]
        break;
      uint64_t bits;
      std::memcpy(&bits, Buffer + (curBit >> 3), 8);
      const int code = static_cast<int>((bits >> (curBit & 7)) & mask);
      curBit += codeSize;
      if (unsigned(code - clearCode) <= 1) [[unlikely]] {
        going = control(code);
        continue;
      }
      // Not yet in the table: the previous string plus its own first character, which is also the entry
      // made now. A code further out is damage and is read the same way.
      const bool pending = code >= maxCode;
      const int c = pending ? oldCode : code;
      uint64_t word = Word[c];
      int length = Length[c];
      uint32_t offset = Offset[c];
      const uint64_t first = word & 0xFF;
      const uint64_t newWord = oldLength < 8 ? oldWord | (first << (8 * oldLength)) : oldWord;
      const int newLength = oldLength + 1;
      // The entry past the last is a spare that a full table writes into and never reads.
      Word[maxCode] = newWord;
      Length[maxCode] = static_cast<uint16_t>(newLength);
      Offset[maxCode] = prevOffset;
      if (pending) word = newWord, length = newLength, offset = prevOffset;
      if (end - out >= length + kSlack) [[likely]] {
        std::memcpy(out, &word, 8);
        // The rest of a long string lies before out, or, for a pending code, starts at least eight
        // characters back and repeats: a forward copy by words gives both.
        for (int i = 8; i < length; i += 8) {
          uint64_t w;
          std::memcpy(&w, begin + offset + i, 8);
          std::memcpy(out + i, &w, 8);
        }
      } else {
        const int n = int(std::min<ptrdiff_t>(length, end - out));
        std::memcpy(out, &word, size_t(std::min(n, 8)));
        for (int i = 8; i < n; ++i) out[i] = begin[offset + i];
        if (n < length) {
          out = end;  // the frame is full
          break;
        }
      }
      const bool full = maxCode >= MaxTableSize;
      if (!full) {
        ++maxCode;
        if (maxCode >= maxCodeSize && maxCodeSize < MaxTableSize) {
          maxCodeSize *= 2;
          ++codeSize;
          mask = (1u << codeSize) - 1;
        }
      }
      if (!pending) {
        oldCode = code, oldWord = word, oldLength = length;
      } else if (!full) {
        oldCode = maxCode - 1, oldWord = word, oldLength = length;
      }
      prevOffset = uint32_t(out - begin);
      out += length;
    }
    // A sub-block cut short by the end of the stream is named once the codes reach into it.
    if (ShortBlockBit >= 0 && (dataEnded || BufferBit + curBit >= ShortBlockBit)) Warn(QString::fromLatin1(sOutOfData));
    if (dataEnded && Terminated) Warn(QString::fromLatin1(sDecodeTooFewBits));
    return out;
  }

  // Codes left after the last pixel may fill further sub-blocks: the frame's data ends only at the
  // terminator. Past it lies the next block of the file, which nothing here reads.
  void Finish() {
    uint8_t length;
    while (!BlocksDone && TryReadStreamByte(Stream, length) && length != 0) {
      const qint64 left = BytesLeft(Stream);
      Stream.seek(Stream.pos() + std::min<qint64>(length, left));
    }
    BlocksDone = true;
  }

  static constexpr int kSlack = 8;

 private:
  // Keeps the bytes from the one holding ABit on, appends sub-blocks while they fit, and answers where
  // ABit now lies.
  [[gnu::noinline]] int Refill(int ABit) {
    const int from = ABit >> 3;
    BufferBytes = std::max(BufferBytes - from, 0);
    std::memmove(Buffer, Buffer + from, size_t(BufferBytes));
    BufferBit += qint64(from) * 8;
    while (!BlocksDone && BufferBytes + 255 <= kChunk) {
      uint8_t length;
      if (!TryReadStreamByte(Stream, length)) {
        BlocksDone = true;
        break;
      }
      if (length == 0) {
        BlocksDone = Terminated = true;
        break;
      }
      const qint64 left = BytesLeft(Stream);
      if (left < length) {
        ShortBlockBit = BufferBit + qint64(BufferBytes) * 8;
        length = static_cast<uint8_t>(std::max<qint64>(left, 0));
        BlocksDone = true;
      }
      ReadCheck(Stream, Buffer + BufferBytes, length);
      BufferBytes += length;
    }
    std::memset(Buffer + BufferBytes, 0, 8);  // a code is read as a whole word
    return ABit & 7;
  }

  static constexpr int kChunk = 8192;

  QIODevice& Stream;
  const std::function<void(const QString&)>& Warn;
  int MinCodeSize = 0, ClearCode = 0, EndCode = 0;
  int BufferBytes = 0;
  qint64 BufferBit = 0;       // the bit of the frame's data where Buffer begins
  qint64 ShortBlockBit = -1;  // where a sub-block cut short by the end of the stream begins
  bool BlocksDone = false, Terminated = false;
  uint8_t Buffer[kChunk + 8];
  // Left unset: no entry is read before it is written.
  uint64_t Word[MaxTableSize + 1];
  uint16_t Length[MaxTableSize + 1];
  uint32_t Offset[MaxTableSize + 1];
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
  if (total > 0) {
    try {
      DecodeFrame(*decoder, Pixels, Width, Height, Interlaced, total);
    } catch (...) {
      decoder->Finish();
      throw;
    }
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
