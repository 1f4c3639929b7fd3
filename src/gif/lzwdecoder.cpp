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
// the pixels; only a longer string is copied from where it was written before. The codes between two
// changes of the code width are read in one run, which checks neither the width nor the buffered bits.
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
    for (int i = 0; i < ClearCode; ++i) Table[i] = {uint64_t(i), 0, 1};
    // The clear and end codes take part in no string: their length of zero sends them off the fast path.
    Table[ClearCode] = Table[EndCode] = {0, 0, 0};
    return true;
  }

  // Decodes into [begin, end) until it is full or the data ends; answers the end of what was decoded.
  // Past that end, up to kSlack bytes may have been overwritten.
  uint8_t* Decode(uint8_t* const begin, uint8_t* const end) {
    const ptrdiff_t total = end - begin;
    TBits bits{0, 0};
    TRun r{};
    // A clear is taken as read before the first code.
    r.Code = ClearCode;
    while (r.Pos < total) {
      // A clear code and the root after it, written as a pixel; the end code, the end of data or a code
      // that cannot follow a clear ends the decoding.
      if (r.Code == EndCode) break;
      r.CodeSize = MinCodeSize + 1;
      r.Mask = (1u << r.CodeSize) - 1;
      r.MaxCode = ClearCode + 2;
      int maxCodeSize = 2 * ClearCode;
      do {
        if (bits.Cur + r.CodeSize > bits.Limit) {
          bits = Ensure(bits, r.CodeSize);
          if (bits.Cur + r.CodeSize > bits.Limit) return Ended(begin + r.Pos, bits.Cur);
        }
        r.Code = ReadCode(bits, r.CodeSize, r.Mask);
      } while (r.Code == ClearCode);
      // Right after a clear only the roots exist; a code beyond them is damage.
      if (r.Code >= EndCode) {
        if (r.Code > EndCode) Warn(QString::fromLatin1(sInvalidData));
        break;
      }
      r.OldWord = uint64_t(r.Code);
      r.OldLength = 1;
      begin[r.Pos++] = static_cast<uint8_t>(r.Code);
      for (;;) {
        if (r.Pos >= total) return Ended(end, bits.Cur);
        if (bits.Cur + r.CodeSize > bits.Limit) {
          bits = Ensure(bits, r.CodeSize);
          if (bits.Cur + r.CodeSize > bits.Limit) return Ended(begin + r.Pos, bits.Cur);
        }
        // The codes up to the next change of width, as far as the buffered bits reach.
        const int codes = (bits.Limit - bits.Cur) / r.CodeSize;
        r.Cur = bits.Cur;
        TRunEnd how;
        if (r.MaxCode < MaxTableSize) {
          how = RunCodes<true>(r, std::min(codes, std::max(maxCodeSize - r.MaxCode, 1)), begin, total);
          if (r.MaxCode >= maxCodeSize && maxCodeSize < MaxTableSize) {
            maxCodeSize *= 2;
            ++r.CodeSize;
            r.Mask = (1u << r.CodeSize) - 1;
          }
        } else {
          how = RunCodes<false>(r, codes, begin, total);
        }
        bits.Cur = r.Cur;
        if (how == reFull) return Ended(end, bits.Cur);
        if (how == reControl) break;
      }
    }
    return Ended(begin + r.Pos, bits.Cur);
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
  // Where the decoding ended, for a warning that throws; null before that.
  uint8_t* Reached = nullptr;

 private:
  struct TEntry {
    uint64_t Word;    // the first eight characters
    uint32_t Offset;  // where the string was written, from the first pixel
    uint32_t Length;  // zero for the clear and end codes
  };
  struct TBits {
    int Cur;    // the next bit to read in Buffer
    int Limit;  // the bits in Buffer that a code may use
  };

  // The first eight characters of a string of length characters (word) followed by the first
  // character of next.
  static uint64_t Appended(uint64_t word, uint32_t length, uint64_t next) {
    return length < 8 ? word | ((next & 0xFF) << (8 * length)) : word;
  }

  // The decoder's state while it reads the codes between two clear codes.
  struct TRun {
    int Cur;  // the next bit to read in Buffer
    int CodeSize;
    uint32_t Mask;
    int MaxCode;  // the next entry made
    int Code;     // the last code read
    // The last code's string, which ends at Pos.
    uint64_t OldWord;
    uint32_t OldLength;
    ptrdiff_t Pos;
  };
  enum TRunEnd { reRun, reControl, reFull };

  // Decodes up to run codes that need no change of width between them into the total pixels from
  // begin; Grow while the table grows. A clear or end code stops the run, as does the last pixel.
  // Kept apart so that the compiler holds its state in registers.
  template <bool Grow>
  [[gnu::noinline]] TRunEnd RunCodes(TRun& r, int run, uint8_t* const begin, const ptrdiff_t total) {
    // Up to here a string of at most eight characters is written as a whole word with room to spare.
    const ptrdiff_t roomy = total - 2 * kSlack;
    int cur = r.Cur;
    const int codeSize = r.CodeSize;
    const uint32_t mask = r.Mask;
    TEntry* next = Table + r.MaxCode;
    uint64_t oldWord = r.OldWord;
    uint32_t oldLength = r.OldLength;
    ptrdiff_t pos = r.Pos;
    TRunEnd how = reRun;
    // Decodes one code; false when the run stops with it.
    auto step = [&](uint32_t code) __attribute__((always_inline)) {
      cur += codeSize;
      // Not yet in the table: the previous string plus its own first character, which is also the entry
      // made now. A code further out is damage and is read the same way: entries hold whole strings, so
      // none can lead back to itself, and damage that a table of prefix chains meets as a circular entry
      // decodes here to pixels instead of failing the frame.
      const TEntry* const entry = Table + code;
      uint64_t word, added;
      uint32_t length;
      if (entry < next) [[likely]] {
        word = entry->Word;
        length = entry->Length;
        added = Appended(oldWord, oldLength, word);
      } else {
        added = word = Appended(oldWord, oldLength, oldWord);
        length = oldLength + 1;
      }
      // The entry past the last is a spare that a full table writes into and never reads, as does a
      // clear or end code, after which the entries are made anew.
      next->Word = added;
      next->Offset = uint32_t(pos) - oldLength;
      next->Length = oldLength + 1;
      bool going = true;
      if (length - 1 < 8 && pos <= roomy) [[likely]] {
        std::memcpy(begin + pos, &word, 8);
      } else {
        if (length == 0) {
          r.Code = int(code);
          how = reControl;
          return false;
        }
        const uint32_t offset = entry < next ? entry->Offset : uint32_t(pos) - oldLength;
        uint8_t* const out = begin + pos;
        if (total - pos >= ptrdiff_t(length) + kSlack) {
          // The rest of a long string lies before out, or, for a pending code, starts at least eight
          // characters back and repeats: a forward copy by words gives both.
          std::memcpy(out, &word, 8);
          for (uint32_t i = 8; i < length; i += 8) {
            uint64_t w;
            std::memcpy(&w, begin + offset + i, 8);
            std::memcpy(out + i, &w, 8);
          }
        } else {
          const uint32_t n = uint32_t(std::min<ptrdiff_t>(length, total - pos));
          for (uint32_t i = 0; i < n; ++i) out[i] = i < 8 ? uint8_t(word >> (8 * i)) : begin[offset + i];
          if (n < length) {
            how = reFull;
            return false;
          }
          going = false;  // the caller sees whether the frame is full
        }
      }
      next += Grow;
      oldWord = word;
      oldLength = length;
      pos += length;
      return going;
    };
    // Four codes of at most twelve bits come from one read of 64 bits, of which at least 57 are whole.
    for (; run >= 4; run -= 4) {
      uint64_t bits;
      std::memcpy(&bits, Buffer + (cur >> 3), 8);
      bits >>= cur & 7;
      if (!step(uint32_t(bits) & mask) || !step(uint32_t(bits >> codeSize) & mask) ||
          !step(uint32_t(bits >> 2 * codeSize) & mask) || !step(uint32_t(bits >> 3 * codeSize) & mask))
        run = 0;
    }
    for (; run > 0; --run) {
      uint64_t bits;
      std::memcpy(&bits, Buffer + (cur >> 3), 8);
      if (!step(uint32_t(bits >> (cur & 7)) & mask)) break;
    }
    r.Cur = cur;
    r.MaxCode = int(next - Table);
    r.OldWord = oldWord;
    r.OldLength = oldLength;
    r.Pos = pos;
    return how;
  }

  int ReadCode(TBits& bits, int codeSize, uint32_t mask) const {
    uint64_t word;
    std::memcpy(&word, Buffer + (bits.Cur >> 3), 8);
    const int code = static_cast<int>((word >> (bits.Cur & 7)) & mask);
    bits.Cur += codeSize;
    return code;
  }

  // Brings in further sub-blocks until a whole code lies ahead; when none does, answers bits as they
  // were, with no whole code in them.
  [[gnu::noinline]] TBits Ensure(TBits bits, int codeSize) {
    while (bits.Cur + codeSize > bits.Limit) {
      if (BlocksDone) {
        // A last code cut short before the terminator is read once, its missing bits zero.
        if (Terminated && bits.Cur < bits.Limit && !CutCode) {
          CutCode = true;
          bits.Limit = bits.Cur + codeSize;
          return bits;
        }
        DataEnded = true;
        return bits;
      }
      bits.Cur = Refill(bits.Cur);
      bits.Limit = BufferBytes * 8;
    }
    return bits;
  }

  // Names what went wrong with the data once the decoding stops at bit curBit, and answers out.
  uint8_t* Ended(uint8_t* out, int curBit) {
    Reached = out;
    // A sub-block cut short by the end of the stream is named once the codes reach into it.
    if (ShortBlockBit >= 0 && (DataEnded || BufferBit + curBit >= ShortBlockBit)) Warn(QString::fromLatin1(sOutOfData));
    if (DataEnded && Terminated) Warn(QString::fromLatin1(sDecodeTooFewBits));
    return out;
  }

  // Keeps the bytes from the one holding ABit on, appends sub-blocks while they fit, and answers where
  // ABit now lies.
  [[gnu::noinline]] int Refill(int ABit) {
    const int from = ABit >> 3;
    BufferBytes = std::max(BufferBytes - from, 0);
    std::memmove(Buffer, Buffer + from, size_t(BufferBytes));
    BufferBit += qint64(from) * 8;
    if (!Stream.isSequential())
      while (!BlocksDone && BufferBytes + 255 <= kChunk && ReadBlocksAtOnce()) {
      }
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

  // Reads the sub-blocks that fit in the buffer with one read of a stream that can seek, and goes back to
  // the end of the last whole one; false when it took none.
  bool ReadBlocksAtOnce() {
    const qint64 start = Stream.pos(), size = Stream.size();
    const qint64 want = std::min<qint64>(std::max<qint64>(size - start, 0), kChunk - BufferBytes);
    if (want <= 0) return false;
    uint8_t* const raw = Buffer + BufferBytes;
    if (Stream.read(reinterpret_cast<char*>(raw), want) != want) {
      Stream.seek(start);
      return false;
    }
    const bool rest = start + want >= size;  // raw holds all the stream has left
    qint64 at = 0;
    int bytes = BufferBytes;
    while (at < want) {
      qint64 length = raw[at];
      if (length == 0) {
        ++at;
        BlocksDone = Terminated = true;
        break;
      }
      if (at + 1 + length > want) {
        if (!rest) break;  // the next read brings it whole
        ShortBlockBit = BufferBit + qint64(bytes) * 8;
        length = want - at - 1;
        BlocksDone = true;
      }
      // Each block moves back over the length bytes before it.
      std::memmove(Buffer + bytes, raw + at + 1, size_t(length));
      bytes += int(length);
      at += 1 + length;
    }
    if (at == want && rest) BlocksDone = true;  // no length byte follows
    const bool took = bytes > BufferBytes || BlocksDone;
    BufferBytes = bytes;
    if (at < want) Stream.seek(start + at);
    return took;
  }

  static constexpr int kChunk = 8192;

  QIODevice& Stream;
  const std::function<void(const QString&)>& Warn;
  int MinCodeSize = 0, ClearCode = 0, EndCode = 0;
  int BufferBytes = 0;
  qint64 BufferBit = 0;       // the bit of the frame's data where Buffer begins
  qint64 ShortBlockBit = -1;  // where a sub-block cut short by the end of the stream begins
  bool BlocksDone = false, Terminated = false, CutCode = false, DataEnded = false;
  uint8_t Buffer[kChunk + 8];
  // Left unset beyond the roots: no entry is read before it is written.
  TEntry Table[MaxTableSize + 1];
};

// Moves every row of an interlaced frame from its place in the order of the passes to its own, in place:
// each row is moved once, along the cycles of that order.
void Deinterlace(uint8_t* Pixels, int Width, int Height) {
  // The row of the data that belongs in each row of the frame.
  std::vector<int> source(static_cast<size_t>(Height));
  int row = 0, pass = 0, step = 8;
  for (int at = 0; at < Height; ++at) {
    source[size_t(row)] = at;
    row += step;
    while (row >= Height && pass < 4) {
      if (pass > 0) step /= 2;
      ++pass;
      row = step / 2;
    }
  }
  const size_t width = size_t(Width);
  std::vector<uint8_t> held(width, 0);
  std::vector<bool> placed(static_cast<size_t>(Height));
  for (int first = 0; first < Height; ++first) {
    if (placed[size_t(first)] || source[size_t(first)] == first) continue;
    std::memcpy(held.data(), Pixels + size_t(first) * width, width);
    int to = first;
    for (int from = source[size_t(to)]; from != first; to = from, from = source[size_t(to)]) {
      std::memcpy(Pixels + size_t(to) * width, Pixels + size_t(from) * width, width);
      placed[size_t(to)] = true;
    }
    std::memcpy(Pixels + size_t(to) * width, held.data(), width);
    placed[size_t(to)] = true;
  }
}

// Decodes the frame's pixels into Pixels, whose bytes are unset: what the data does not reach gets the
// fill. The rows of an interlaced frame are decoded in the order of the passes and then moved to their
// places.
void DecodeFrame(TLZWDecoder& decoder, uint8_t* Pixels, int Width, int Height, bool Interlaced, size_t total,
                 uint8_t fill) {
  uint8_t* const end = Pixels + total;
  uint8_t* done;
  try {
    done = decoder.Decode(Pixels, end);
  } catch (...) {
    // A warning handler stopped the decoding. Rows not yet in their places are not shown; what was
    // decoded in order is kept where it is known how far it reached.
    std::fill(Interlaced || !decoder.Reached ? Pixels : decoder.Reached, end, fill);
    throw;
  }
  // Also whatever the word copies wrote past the last pixel decoded.
  std::fill(done, end, fill);
  if (Interlaced) Deinterlace(Pixels, Width, Height);
}

}  // namespace

void DecodeImageData(QIODevice& Stream, uint8_t* Pixels, int Width, int Height, bool Interlaced, uint8_t Fill,
                     const std::function<void(const QString&)>& Warn) {
  const size_t total = size_t(std::max(Width, 0)) * size_t(std::max(Height, 0));
  auto decoder = std::make_unique<TLZWDecoder>(Stream, Warn);
  if (!decoder->Start()) {
    std::fill(Pixels, Pixels + total, Fill);
    return;
  }
  if (total > 0) {
    try {
      DecodeFrame(*decoder, Pixels, Width, Height, Interlaced, total, Fill);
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
  // Every pixel is decoded or filled, so the memory is not cleared first.
  Frame.AllocateDataForOverwrite();
  const std::function<void(const QString&)> warn = [&](const QString& message) { Frame.Warning(gsWarning, message); };
  DecodeImageData(Stream, Frame.Data(), Frame.Width(), Frame.Height(), Frame.Interlaced(), Frame.FillIndex(), warn);
}

}  // namespace tavrino::gif
