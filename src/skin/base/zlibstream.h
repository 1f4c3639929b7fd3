#pragma once
#include <QtGlobal>
#include <array>
#include <functional>
#include <memory>

#include "skin/base/skinerror.h"

class QIODevice;

namespace tavrino::skin {

class EZlibError : public ESkinError {
 public:
  using ESkinError::ESkinError;
};
class ECompressionError : public EZlibError {
 public:
  using EZlibError::EZlibError;
};
class EDecompressionError : public EZlibError {
 public:
  using EZlibError::EZlibError;
};

enum TCompressionLevel { clNone, clFastest, clDefault, clMax };

// Origins of Seek.
inline constexpr int soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2;

// A zlib stream (window bits 15, memory level 8) over an underlying device that it does not own. The
// device may be moved by others between two calls: each call puts it back where this stream left it.
class TCustomZlibStream {
 public:
  TCustomZlibStream(const TCustomZlibStream&) = delete;
  TCustomZlibStream& operator=(const TCustomZlibStream&) = delete;
  virtual ~TCustomZlibStream();

  virtual qint64 Read(void* Buffer, qint64 Count) = 0;
  virtual qint64 Write(const void* Buffer, qint64 Count) = 0;
  virtual qint64 Seek(qint64 Offset, int Origin) = 0;
  // Read that must deliver all Count bytes, else "Stream read error".
  void ReadBuffer(void* Buffer, qint64 Count);
  qint64 Position() { return Seek(0, soFromCurrent); }
  void SetPosition(qint64 Value) { Seek(Value, soFromBeginning); }

  std::function<void(TCustomZlibStream* Sender)> OnProgress;

 protected:
  explicit TCustomZlibStream(QIODevice& Strm);
  void RestorePosition();
  void Progress();

  struct TZRec;
  QIODevice& FStrm;
  qint64 FStrmPos;
  std::unique_ptr<TZRec> FZRec;
  std::array<char, 8192> FBuffer;
};

// Deflates what is written into Dest. The data is complete once Finish has run; the destructor finishes
// a stream that was not finished (a failure there cannot be reported: call Finish to see it).
class TCompressionStream : public TCustomZlibStream {
 public:
  TCompressionStream(TCompressionLevel CompressionLevel, QIODevice& Dest);
  ~TCompressionStream() override;

  qint64 Read(void* Buffer, qint64 Count) override;  // raises
  qint64 Write(const void* Buffer, qint64 Count) override;
  // Only Seek(0, soFromCurrent), the bytes taken in so far.
  qint64 Seek(qint64 Offset, int Origin) override;
  void Finish();
  // Percent saved: (1 - out / in) * 100; 0 before anything was taken in.
  float CompressionRate() const;

 private:
  void WriteBuffer(qint64 Count);
  bool FFinished = false;
};

// Inflates Source as it is read. A read stops at the end of the compressed data or of Source.
class TDecompressionStream : public TCustomZlibStream {
 public:
  explicit TDecompressionStream(QIODevice& Source);
  ~TDecompressionStream() override;

  qint64 Read(void* Buffer, qint64 Count) override;
  qint64 Write(const void* Buffer, qint64 Count) override;  // raises
  // Seek(0, soFromBeginning) restarts at position 0 of Source; forward seeks read and drop bytes.
  qint64 Seek(qint64 Offset, int Origin) override;
  // The compressed data has reached its end.
  bool Ended() const { return FEnded; }

 private:
  bool FEnded = false;
};

// The whole of Source, compressed at clMax into Dest at Dest's position.
void CompressSkinStream(QIODevice& Source, QIODevice& Dest);
// Source from its start, inflated into Dest at Dest's position. False when Source ended before the
// compressed data did (what there was is written).
bool DecompressSkinStream(QIODevice& Dest, QIODevice& Source);

}  // namespace tavrino::skin
