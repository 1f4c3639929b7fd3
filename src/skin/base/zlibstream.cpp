/*
 * Compresses and expands zlib data between memory and a QIODevice, passing it through one 8 KB
 * buffer per stream. The base class remembers where the stream left the device: Read, Write and
 * Finish go back there before they work, and Progress records the new place after each transfer.
 * The compressor writes the buffer out when it is full and once more in Finish, while the expander
 * refills it when zlib has used up its input. Failures raise exceptions. The two functions at the
 * end run a whole device through such a stream.
 */
#include "skin/base/zlibstream.h"

#include <QIODevice>
#include <zlib.h>

namespace tavrino::skin {

// make_unique value-initialises this record, so zlib finds null allocator hooks and uses its own
// defaults.
struct TCustomZlibStream::TZRec : z_stream {};

namespace {

// Must match the size of FBuffer in the class, because zlib is told it may fill this many bytes.
constexpr uInt kBufferSize = 8192;

// zlib reports errors as negative codes; Z_OK and Z_STREAM_END pass through for the caller to
// test.
int CCheck(int Code) {
  if (Code < 0) throw ECompressionError(ZlibErrorCompression());
  return Code;
}

int DCheck(int Code) {
  // A stream that asks for a preset dictionary cannot go on: without this it would ask for ever.
  if (Code < 0 || Code == Z_NEED_DICT) throw EDecompressionError(ZlibErrorDecompression());
  return Code;
}

int ZlibLevel(TCompressionLevel Level) {
  switch (Level) {
    case clNone: return Z_NO_COMPRESSION;
    case clFastest: return Z_BEST_SPEED;
    case clDefault: return Z_DEFAULT_COMPRESSION;
    case clMax: return Z_BEST_COMPRESSION;
  }
  return Z_DEFAULT_COMPRESSION;
}

}  // namespace

// The device's present position is the starting point, so compressed data may begin in the middle
// of a device.
TCustomZlibStream::TCustomZlibStream(QIODevice& Strm)
    : FStrm(Strm), FStrmPos(Strm.pos()), FZRec(std::make_unique<TZRec>()) {}

TCustomZlibStream::~TCustomZlibStream() = default;

void TCustomZlibStream::RestorePosition() {
  if (!FStrm.isSequential() && FStrm.pos() != FStrmPos) FStrm.seek(FStrmPos);
}

void TCustomZlibStream::Progress() {
  // Recorded before the handler runs. The position is restored only at the start of a call, so a
  // handler must leave the device where it found it.
  FStrmPos = FStrm.pos();
  if (OnProgress) OnProgress(this);
}

void TCustomZlibStream::ReadBuffer(void* Buffer, qint64 Count) {
  if (Count > 0 && Read(Buffer, Count) != Count) throw ESkinError(SkinErrorStreamRead());
}

TCompressionStream::TCompressionStream(TCompressionLevel CompressionLevel, QIODevice& Dest) : TCustomZlibStream(Dest) {
  FZRec->next_out = reinterpret_cast<Bytef*>(FBuffer.data());
  FZRec->avail_out = kBufferSize;
  CCheck(deflateInit2(FZRec.get(), ZlibLevel(CompressionLevel), Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY));
}

TCompressionStream::~TCompressionStream() {
  try {
    Finish();
  } catch (...) {
    // Destructors cannot raise; callers that need to know call Finish themselves.
  }
  deflateEnd(FZRec.get());
}

void TCompressionStream::WriteBuffer(qint64 Count) {
  // The buffer is handed back to zlib only after a complete write; a short write raises first.
  if (FStrm.write(FBuffer.data(), Count) != Count) throw ESkinError(SkinErrorStreamWrite());
  FZRec->next_out = reinterpret_cast<Bytef*>(FBuffer.data());
  FZRec->avail_out = kBufferSize;
  Progress();
}

qint64 TCompressionStream::Read(void*, qint64) { throw ECompressionError(ZlibErrorInvalidOperation()); }

qint64 TCompressionStream::Write(const void* Buffer, qint64 Count) {
  if (FFinished) throw ECompressionError(ZlibErrorInvalidOperation());
  RestorePosition();
  const Bytef* next = static_cast<const Bytef*>(Buffer);
  qint64 left = Count;
  while (left > 0) {
    // zlib counts its input in 32 bits.
    const uInt chunk = uInt(std::min<qint64>(left, 1 << 30));
    FZRec->next_in = const_cast<Bytef*>(next);
    FZRec->avail_in = chunk;
    while (FZRec->avail_in > 0) {
      CCheck(deflate(FZRec.get(), Z_NO_FLUSH));
      // Emptying the full buffer at once gives the next deflate call room to work. Without room it
      // would return Z_BUF_ERROR, which CCheck raises.
      if (FZRec->avail_out == 0) WriteBuffer(kBufferSize);
    }
    next += chunk;
    left -= chunk;
  }
  // The input belongs to the caller, so no pointer to it is kept past the call.
  FZRec->next_in = nullptr;
  return Count;
}

void TCompressionStream::Finish() {
  if (FFinished) return;
  // Set before the work, so that the destructor does not try again after a Finish that raised.
  FFinished = true;
  FZRec->next_in = nullptr;
  FZRec->avail_in = 0;
  // The loop below runs until zlib reports the end, writing out each full buffer. If the end falls
  // exactly on a full buffer, the loop stops with avail_out at 0 and the last line writes all 8192
  // bytes.
  RestorePosition();
  while (CCheck(deflate(FZRec.get(), Z_FINISH)) != Z_STREAM_END && FZRec->avail_out == 0) WriteBuffer(kBufferSize);
  if (FZRec->avail_out < kBufferSize) WriteBuffer(kBufferSize - FZRec->avail_out);
}

qint64 TCompressionStream::Seek(qint64 Offset, int Origin) {
  if (Offset == 0 && Origin == soFromCurrent) return qint64(FZRec->total_in);
  throw ECompressionError(ZlibErrorInvalidOperation());
}

float TCompressionStream::CompressionRate() const {
  if (FZRec->total_in == 0) return 0;
  // 1000 bytes in and 250 out give 75; output larger than the input gives a negative rate.
  return (1.0f - float(FZRec->total_out) / float(FZRec->total_in)) * 100.0f;
}

TDecompressionStream::TDecompressionStream(QIODevice& Source) : TCustomZlibStream(Source) {
  FZRec->next_in = reinterpret_cast<Bytef*>(FBuffer.data());
  FZRec->avail_in = 0;
  DCheck(inflateInit2(FZRec.get(), 15));
}

TDecompressionStream::~TDecompressionStream() { inflateEnd(FZRec.get()); }

qint64 TDecompressionStream::Read(void* Buffer, qint64 Count) {
  // After the end mark nothing more is read, even if the device holds further bytes.
  if (Count <= 0 || FEnded) return 0;
  RestorePosition();
  Bytef* out = static_cast<Bytef*>(Buffer);
  qint64 delivered = 0;
  while (delivered < Count) {
    // zlib counts its output in 32 bits.
    const uInt chunk = uInt(std::min<qint64>(Count - delivered, 1 << 30));
    FZRec->next_out = out + delivered;
    FZRec->avail_out = chunk;
    while (FZRec->avail_out > 0) {
      if (FZRec->avail_in == 0) {
        const qint64 got = FStrm.read(FBuffer.data(), kBufferSize);
        if (got < 0) throw ESkinError(SkinErrorStreamRead());
        // Source has run dry: chunk - avail_out is what this round produced. FEnded stays false,
        // which is how Ended tells a cut-off stream from a complete one.
        if (got == 0) return delivered + (chunk - FZRec->avail_out);
        FZRec->next_in = reinterpret_cast<Bytef*>(FBuffer.data());
        FZRec->avail_in = uInt(got);
        Progress();
      }
      // The compressed data may end before Source does: what was delivered is the whole answer.
      if (DCheck(inflate(FZRec.get(), Z_NO_FLUSH)) == Z_STREAM_END) {
        FEnded = true;
        return delivered + (chunk - FZRec->avail_out);
      }
    }
    delivered += chunk;
  }
  return Count;
}

qint64 TDecompressionStream::Write(const void*, qint64) { throw EDecompressionError(ZlibErrorInvalidOperation()); }

qint64 TDecompressionStream::Seek(qint64 Offset, int Origin) {
  const qint64 delivered = qint64(FZRec->total_out);
  if (Offset == 0 && Origin == soFromBeginning) {
    // Resets the decoder and its totals without allocating again; the buffered input is then
    // dropped, since it belongs to the old position.
    DCheck(inflateReset(FZRec.get()));
    FEnded = false;
    FZRec->next_in = reinterpret_cast<Bytef*>(FBuffer.data());
    FZRec->avail_in = 0;
    FStrm.seek(0);
    FStrmPos = 0;
    return 0;
  }
  if ((Origin == soFromCurrent && Offset >= 0) || (Origin == soFromBeginning && Offset > delivered)) {
    if (Origin == soFromBeginning) Offset -= delivered;
    std::array<char, kBufferSize> scratch;
    // Skips forward by expanding into scratch. From 10000 to 30000, Offset becomes 20000: two
    // blocks of 8192 and a rest of 3616. Running out of data on the way raises. Offset 0 from the
    // current place reads nothing and just reports the position.
    for (qint64 i = 0; i < Offset / kBufferSize; ++i) ReadBuffer(scratch.data(), kBufferSize);
    ReadBuffer(scratch.data(), Offset % kBufferSize);
    return qint64(FZRec->total_out);
  }
  throw EDecompressionError(ZlibErrorInvalidOperation());
}

void CompressSkinStream(QIODevice& Source, QIODevice& Dest) {
  TCompressionStream compressor(clMax, Dest);
  Source.seek(0);
  std::array<char, 65536> block;
  for (;;) {
    const qint64 got = Source.read(block.data(), block.size());
    if (got < 0) throw ESkinError(SkinErrorStreamRead());
    if (got == 0) break;
    compressor.Write(block.data(), got);
  }
  // Called here so that a failed last write reaches the caller; the destructor would swallow it.
  compressor.Finish();
}

bool DecompressSkinStream(QIODevice& Dest, QIODevice& Source) {
  // Must come before the expander is built, as its constructor takes the current position as the
  // place to read from.
  Source.seek(0);
  TDecompressionStream expander(Source);
  std::array<char, 4096> block;
  for (;;) {
    const qint64 got = expander.Read(block.data(), block.size());
    if (got == 0) break;
    if (Dest.write(block.data(), got) != got) throw ESkinError(SkinErrorStreamWrite());
  }
  return expander.Ended();
}

}  // namespace tavrino::skin
