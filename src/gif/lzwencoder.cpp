/*
 * Turns a frame's colour indices into a GIF image data section: a code size byte, LZW codes packed
 * into length-prefixed sub-blocks, and a zero byte. CompressFrame chooses the encoder and colour
 * limits; Compress sets up the shared code state, runs CompressPixels and adds the end code. One
 * encoder looks strings up in a hash table, the other counts runs of one colour. Both must widen
 * and clear in step with the decoder, since the data does not mark a change of width.
 */
#include <cstring>
#include <utility>
#include <vector>

#include "gif/frame.h"
#include "gif/gifimage.h"
#include "gif/lzw.h"

namespace tavrino::gif {

qint64 TGIFStream::Read(void*, qint64) { throw Exception(QString::fromLatin1(sInvalidStream)); }
qint64 TGIFStream::Write(const void*, qint64) { throw Exception(QString::fromLatin1(sInvalidStream)); }
qint64 TGIFStream::Seek(qint64, int) { throw Exception(QString::fromLatin1(sInvalidStream)); }

void TGIFStream::Progress(TPersistent* Sender) {
  if (OnProgress) OnProgress(Sender);
}

TGIFWriter::~TGIFWriter() {
  if (FOutputDirty) {
    try {
      Flush();
    } catch (...) {
      // A destructor must not throw; a failing device has already refused the earlier blocks.
    }
  }
}

// Byte 0 of the buffer is kept for the length, so FBufferCount starts at 1 and a full block holds
// 255 data bytes. Lowering FOutputDirty keeps the destructor from adding an empty block after it,
// which would read as the terminator.
void TGIFWriter::Flush() {
  FBuffer[0] = static_cast<uint8_t>(FBufferCount - 1);
  WriteCheck(FStream, FBuffer, FBufferCount);
  FBufferCount = 1;
  FOutputDirty = false;
}

qint64 TGIFWriter::Write(const void* Buffer, qint64 Count) {
  FOutputDirty = true;
  const auto* p = static_cast<const uint8_t*>(Buffer);
  for (qint64 left = Count; left > 0;) {
    const int n = static_cast<int>(std::min<qint64>(left, 256 - FBufferCount));
    std::memcpy(FBuffer + FBufferCount, p, n);
    FBufferCount += n;
    // What follows a full block in the same call still has to go out.
    FOutputDirty = true;
    p += n;
    left -= n;
    if (FBufferCount == 256) Flush();
  }
  return Count;
}

void TGIFWriter::WriteByte(uint8_t Value) {
  FOutputDirty = true;
  FBuffer[FBufferCount++] = Value;
  if (FBufferCount == 256) Flush();
}

THashTable::THashTable() : FCells(new uint32_t[HashSize]) { Clear(); }

void THashTable::Clear() { std::memset(FCells.get(), 0xFF, sizeof(uint32_t) * HashSize); }

void TGIFEncoder::Compress(QIODevice& AStream, int ABitsPerPixel, int AWidth, int AHeight, bool AInterlace,
                           const uint8_t* AData, int AMaxColor) {
  Stream = &AStream;
  Width = AWidth;
  Height = AHeight;
  Interlace = AInterlace;
  Data = AData;
  MaxColor = AMaxColor;
  // The format's smallest code size is 2, even for two colours. With 8 bits, codes start 9 wide,
  // 256 clears, 257 ends and 258 is the first string.
  BitsPerPixel = static_cast<uint8_t>(std::clamp(ABitsPerPixel, 2, 8));
  InitialBitsPerCode = BitsPerPixel + 1;
  WriteStreamByte(AStream, BitsPerPixel);
  BitsPerCode = InitialBitsPerCode;
  MaxCode = (1 << BitsPerCode) - 1;
  ClearCode = 1 << (InitialBitsPerCode - 1);
  EOFCode = ClearCode + 1;
  BaseCode = ClearCode + 2;
  OutputBucket = 0;
  OutputBits = 0;
  ClearFlag = false;
  cX = Interlace ? Width : qint64(Width) * Height;
  Y = 0;
  Pass = 0;
  Pixel = Data;
  {
    // This scope must end before the terminator is written, because the writer's destructor sends
    // the last partial sub-block.
    TGIFWriter writer(AStream);
    writer.Warning = Warning;
    GIFStream = &writer;
    struct Reset {
      TGIFWriter*& w;
      ~Reset() { w = nullptr; }
    } reset{GIFStream};
    if (Data && Width > 0 && Height > 0) CompressPixels();
    EmitCode(EOFCode);
  }
  WriteStreamByte(AStream, 0);
}

// Codes fill bytes from the low bit up, and fewer than 8 bits wait between calls. At 3 bits, 4 and
// then the end code 5 give 4 | 5 << 3 = 44, pushed out as one byte padded with zeros.
void TGIFEncoder::EmitCode(int Code) {
  if (OutputBits > 0)
    OutputBucket = (OutputBucket & ((1u << OutputBits) - 1)) | (uint32_t(Code) << OutputBits);
  else
    OutputBucket = uint32_t(Code);
  OutputBits += BitsPerCode;
  while (OutputBits >= 8) {
    GIFStream->WriteByte(static_cast<uint8_t>(OutputBucket));
    OutputBucket >>= 8;
    OutputBits -= 8;
  }
  if (Code == EOFCode) {
    while (OutputBits > 0) {
      GIFStream->WriteByte(static_cast<uint8_t>(OutputBucket));
      OutputBucket >>= 8;
      OutputBits -= 8;
    }
    OutputBits = 0;
  }
}

void TGIFEncoder::EmitClear() {
  ClearFlag = true;
  EmitCode(ClearCode);
}

bool TGIFEncoder::NextPixel() {
  if (--cX > 0) {
    ++Pixel;
    return true;
  }
  if (!Interlace) return false;
  cX = Width;
  switch (Pass) {
    case 0:
    case 1: Y += 8; break;
    case 2: Y += 4; break;
    default: Y += 2; break;
  }
  // Skips passes that have no row in a low picture: with Height 3, Y goes from 0 to 8, 4 and then
  // 2, so the rows come as 0, 2, 1.
  while (Y >= Height && Pass < 3) {
    ++Pass;
    Y = Pass == 1 ? 4 : Pass == 2 ? 2 : 1;
  }
  if (Y >= Height) return false;
  Pixel = Data + qint64(Y) * Width;
  return true;
}

uint8_t TGIFEncoder::CheckedPixel() const {
  const uint8_t p = *Pixel;
  if (p >= MaxColor) RaiseGIFError(sInvalidColor);
  return p;
}

void TLZWEncoder::CompressPixels() {
  THashTable table;
  constexpr int kMaxEntry = 4095;
  int bits = BitsPerCode, maxCode = MaxCode, freeEntry = FreeEntry;
  uint64_t bucket = OutputBits > 0 ? OutputBucket & ((1u << OutputBits) - 1) : 0;
  int bucketBits = OutputBits;
  uint8_t out[4096];
  int outCount = 0;
  auto drain = [&] {
    if (outCount > 0) GIFStream->Write(out, outCount);
    outCount = 0;
  };
  auto flushBytes = [&] {
    for (; bucketBits >= 8; bucketBits -= 8, bucket >>= 8) out[outCount++] = uint8_t(bucket);
  };
  // At most 31 bits wait here, so a 12-bit code fits the bucket. Draining above 4088 bytes leaves
  // room for the next four and for the last three of flushBytes.
  auto put = [&](int code) {
    bucket |= uint64_t(code) << bucketBits;
    bucketBits += bits;
    if (bucketBits >= 32) {
      for (int i = 0; i < 4; ++i) out[outCount++] = uint8_t(bucket >> (8 * i));
      bucket >>= 32;
      bucketBits -= 32;
      if (outCount > int(sizeof(out)) - 8) drain();
    }
  };
  // The width grows once the next free code no longer fits, checked before that code is taken.
  auto putCode = [&](int code) {
    // With a 3-bit start, strings begin at 6. The third code after a clear still goes out 3 wide;
    // then freeEntry 8 exceeds 7 and the fourth takes 4 bits, just when the decoder has filled
    // entry 7.
    put(code);
    if (freeEntry > maxCode) {
      ++bits;
      maxCode = bits >= 12 ? 4096 : (1 << bits) - 1;
    }
  };
  auto clear = [&] {
    // The clear code itself still has the old width; only the codes after it start narrow.
    put(ClearCode);
    bits = InitialBitsPerCode;
    maxCode = (1 << bits) - 1;
    table.Clear();
    freeEntry = ClearCode + 2;
  };
  const int maxColor = MaxColor;
  auto checked = [maxColor](uint8_t p) -> uint32_t {
    if (p >= maxColor) RaiseGIFError(sInvalidColor);
    return p;
  };
  // Rows in the order they are stored: one run for a plain picture, the four passes when interlaced.
  std::vector<const uint8_t*> runs;
  qint64 runLength = qint64(Width) * Height;
  if (Interlace) {
    runLength = Width;
    constexpr std::pair<int, int> kPasses[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    for (const auto& [top, step] : kPasses)
      for (int y = top; y < Height; y += step) runs.push_back(Data + qint64(y) * Width);
  } else {
    runs.push_back(Data);
  }
  try {
    clear();
    uint32_t prefix = checked(*runs.front());
    bool first = true;
    for (const uint8_t* run : runs) {
      const uint8_t* p = run + (first ? 1 : 0);
      const uint8_t* const end = run + runLength;
      first = false;
      for (; p < end; ++p) {
        const uint32_t c = checked(*p);
        const uint32_t key = (prefix << 8) | c;
        uint32_t& cell = table.Cell(key);
        if (cell != THashTable::Empty) {
          prefix = cell & 0xFFF;
          continue;
        }
        putCode(int(prefix));
        prefix = c;
        // Once codes run out, the table is cleared right after the code for prefix, so the next
        // code is the root c, as a decoder requires after a clear.
        if (freeEntry < kMaxEntry) {
          cell = THashTable::Entry(key, freeEntry);
          ++freeEntry;
        } else {
          clear();
        }
      }
    }
    // The last string also goes through putCode, because the decoder may widen after it and the
    // end code must match.
    putCode(int(prefix));
  } catch (...) {
    // What was coded so far reaches the stream, as it would have byte by byte.
    flushBytes();
    drain();
    throw;
  }
  flushBytes();
  drain();
  OutputBucket = uint32_t(bucket);
  OutputBits = bucketBits;
  BitsPerCode = bits;
  MaxCode = maxCode;
  FreeEntry = freeEntry;
  ClearFlag = false;
}

// A decoder adds an entry for each code after a clear but the first, so from 9 bits it fills entry
// 511 at code 255, where OutBump starts. Widening comes before a clear at the same count, so that
// the clear code has the width the decoder expects.
void TRLEEncoder::EmitPlain(int Code) {
  ClearFlag = false;
  TGIFEncoder::EmitCode(Code);
  ++OutCount;
  if (OutCount == OutBump) {
    OutBump += 1 << BitsPerCode;
    ++BitsPerCode;
  }
  if (OutCount == OutClear) EmitClear();
}

void TRLEEncoder::EmitClear() {
  OutBump = OutBumpInit;
  OutClear = OutClearInit;
  OutCount = 0;
  RunLengthTableMax = 0;
  TGIFEncoder::EmitClear();
  BitsPerCode = InitialBitsPerCode;
}

// Newton's steps from a start above the root. For 15 they would swing between 3 and 4, so v == r +
// 1 also ends them, giving 3.
int TRLEEncoder::IntegerSqrt(int X) {
  if (X < 2) return X;
  int digits = 0;
  for (int v = X; v > 0; v >>= 2) ++digits;
  int r = 1 << digits;
  for (;;) {
    const int v = (X / r + r) / 2;
    if (v == r || v == r + 1) return r;
    r = v;
  }
}

// Counts the codes for a run right after a clear, where N codes cover 1 + 2 + ... + N pixels;
// callers add the clear. Ten pixels cost 4, as 4 * 5 / 2 = 10.
int TRLEEncoder::TriangleCost(int Count, int N) {
  int cost = 0;
  const int triangle = N * (N + 1) / 2;
  while (Count >= triangle) {
    cost += N;
    Count -= triangle;
  }
  if (Count > 0) {
    int r = IntegerSqrt(Count);
    while (r * (r + 1) >= 2 * Count) --r;
    while (r * (r + 1) < 2 * Count) ++r;
    cost += r;
  }
  return cost;
}

// The nth code after a clear stands for n pixels, an entry the decoder makes as it reads it. From
// base 258, ten pixels of colour 7 become 7, 258, 259, 260. RunLengthTableMax is set before
// EmitPlain, which may clear and zero it.
void TRLEEncoder::EmitRunFromClear(int Count) {
  OutClear = MaxCodes;
  RunLengthTablePixel = Prefix;
  int n = 1;
  while (Count > 0) {
    if (n == 1) {
      RunLengthTableMax = 1;
      EmitPlain(Prefix);
      --Count;
    } else if (Count >= n) {
      RunLengthTableMax = n;
      EmitPlain(BaseCode + n - 2);
      Count -= n;
    } else if (Count == 1) {
      ++RunLengthTableMax;
      EmitPlain(Prefix);
      Count = 0;
    } else {
      ++RunLengthTableMax;
      EmitPlain(BaseCode + Count - 2);
      Count = 0;
    }
    n = OutCount == 0 ? 1 : n + 1;
  }
  OutClear = OutClearInit;
  if (OutCount >= OutClear) EmitClear();
}

void TRLEEncoder::EmitRunClearOrRepeat(int Count) {
  // Five pixels take 1 + 3 codes with a clear and are worth one; four take 4 either way and are
  // repeated.
  if (1 + TriangleCost(Count, MaxCodes) < Count) {
    EmitClear();
    EmitRunFromClear(Count);
  } else {
    for (int i = 0; i < Count; ++i) EmitPlain(Prefix);
  }
}

void TRLEEncoder::EmitRunWithTable(int Count) {
  int repeats = Count / RunLengthTableMax;
  int left = Count % RunLengthTableMax;
  int leftCodes = left > 0 ? 1 : 0;
  // When the codes would pass MaxCodes, the repeats fill the table exactly to it, the last one
  // clears, and the rest is costed as a fresh run.
  if (OutCount + repeats + leftCodes > MaxCodes) {
    repeats = MaxCodes - OutCount;
    left = Count - repeats * RunLengthTableMax;
    leftCodes = 1 + TriangleCost(left, MaxCodes);
  }
  if (1 + TriangleCost(Count, MaxCodes) < repeats + leftCodes) {
    EmitClear();
    EmitRunFromClear(Count);
    return;
  }
  OutClear = MaxCodes;
  for (int i = 0; i < repeats; ++i) EmitPlain(BaseCode + RunLengthTableMax - 2);
  if (left > 0) {
    // ClearFlag means the last repeat cleared the table, so the entry for left is gone.
    if (ClearFlag)
      EmitRunFromClear(left);
    else if (left == 1)
      EmitPlain(Prefix);
    else
      EmitPlain(BaseCode + left - 2);
  }
  OutClear = OutClearInit;
  if (OutCount >= OutClear) EmitClear();
}

void TRLEEncoder::EmitRun(int Count) {
  if (Count == 1)
    EmitPlain(Prefix);
  else if (ClearFlag)
    EmitRunFromClear(Count);
  else if (RunLengthTableMax < 2 || RunLengthTablePixel != Prefix)
    EmitRunClearOrRepeat(Count);
  else
    EmitRunWithTable(Count);
}

void TRLEEncoder::CompressPixels() {
  OutBumpInit = ClearCode - 1;
  // From 4 bits on, the clear comes one code before the width would grow, 254 against 255 at 8
  // bits, so single colours stay narrow. Runs raise the limit to MaxCodes meanwhile.
  OutClearInit = BitsPerPixel <= 3 ? 9 : ClearCode - 2;
  MaxCodes = 4095 - BaseCode;
  EmitClear();
  Prefix = -1;
  int count = 0;
  do {
    const int c = CheckedPixel();
    if (count > 0 && c != Prefix) {
      EmitRun(count);
      count = 0;
    }
    if (c == Prefix) {
      ++count;
    } else {
      Prefix = c;
      count = 1;
    }
  } while (NextPixel());
  EmitRun(count);
}

void CompressFrame(TGIFSubImage& Frame, QIODevice& Stream) {
  int bits, colors;
  if (Frame.ColorMap().Count() > 0) {
    bits = Frame.ColorMap().BitsPerPixel();
    colors = Frame.ColorMap().Count();
  } else {
    bits = Frame.Image() ? Frame.Image()->BitsPerPixel() : 8;
    colors = 1 << bits;
  }
  std::unique_ptr<TGIFEncoder> encoder;
  if (Frame.Image() && Frame.Image()->Compression() == gcRLE)
    encoder = std::make_unique<TRLEEncoder>();
  else
    encoder = std::make_unique<TLZWEncoder>();
  if (TGIFImage* image = Frame.Image())
    encoder->Warning = [image](TPersistent* Sender, TGIFSeverity Severity, const QString& Message) {
      image->Warning(Sender, Severity, Message);
    };
  // Missing or too short pixel data is passed as null, for which Compress writes a section with
  // only the end code.
  const int pixels = Frame.Data() && Frame.DataSize() >= Frame.Width() * Frame.Height() ? 1 : 0;
  encoder->Compress(Stream, bits, Frame.Width(), Frame.Height(), Frame.Interlaced(), pixels ? Frame.Data() : nullptr,
                    colors);
}

}  // namespace tavrino::gif
