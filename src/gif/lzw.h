#pragma once
#include <QIODevice>
#include <cstdint>
#include <functional>
#include <memory>

#include "gif/giferrors.h"

namespace tavrino::gif {

class TGIFSubImage;

// Decodes one image data section (code size byte, sub-blocks, terminator) into Width x Height
// pixels, whose bytes need hold nothing: what the data does not reach gets Fill, also when Warn throws.
// Damaged data ends the decoding with a warning. Nothing is ever written outside Pixels.
void DecodeImageData(QIODevice& Stream, uint8_t* Pixels, int Width, int Height, bool Interlaced, uint8_t Fill,
                     const std::function<void(const QString&)>& Warn);

// Allocates the frame's pixels for its size and decodes its image data into them.
void DecompressFrame(TGIFSubImage& Frame, QIODevice& Stream);

// Writes the image data of a frame with the encoder the image asks for.
void CompressFrame(TGIFSubImage& Frame, QIODevice& Stream);

// A stream that buffers one data sub-block; it can only be written through TGIFWriter.
class TGIFStream {
 public:
  explicit TGIFStream(QIODevice& Stream) : FStream(Stream) {}
  virtual ~TGIFStream() = default;
  TGIFStream(const TGIFStream&) = delete;
  TGIFStream& operator=(const TGIFStream&) = delete;

  virtual qint64 Read(void* Buffer, qint64 Count);
  virtual qint64 Write(const void* Buffer, qint64 Count);
  virtual qint64 Seek(qint64 Offset, int Origin);
  void Progress(TPersistent* Sender);

  TGIFWarning Warning;
  std::function<void(TPersistent*)> OnProgress;

 protected:
  QIODevice& FStream;
  uint8_t FBuffer[256] = {};
  int FBufferCount = 1;
};

// Cuts what is written into sub-blocks of at most 255 bytes; the last one goes out on destruction.
class TGIFWriter : public TGIFStream {
 public:
  explicit TGIFWriter(QIODevice& Stream) : TGIFStream(Stream) {}
  ~TGIFWriter() override;
  qint64 Write(const void* Buffer, qint64 Count) override;
  void WriteByte(uint8_t Value);
  void Flush();

 private:
  bool FOutputDirty = false;
};

// Open-addressing table of (prefix code x 256 + pixel) -> code, for the LZW encoder: linear probing
// in a power-of-two table at most half full and small enough to stay in the first-level cache; a
// string not yet known usually ends on an empty cell soon, which is where it then goes.
class THashTable {
 public:
  static constexpr int HashSize = 8192;
  static constexpr uint32_t Empty = 0xFFFFFFFFu;  // no key reaches prefix 4095 with pixel 255
  THashTable();
  void Clear();
  // The cell holding Key (key x 4096 + code), or the empty cell where Key belongs.
  uint32_t& Cell(uint32_t Key) {
    uint32_t i = (Key ^ (Key >> 12)) & (HashSize - 1);
    for (;;) {
      const uint32_t v = FCells[i];
      if (v == Empty || (v >> 12) == Key) return FCells[i];
      i = (i + 1) & (HashSize - 1);
    }
  }
  static uint32_t Entry(uint32_t Key, int Code) { return (Key << 12) | (uint32_t(Code) & 0xFFF); }

 private:
  std::unique_ptr<uint32_t[]> FCells;
};

class TGIFEncoder {
 public:
  virtual ~TGIFEncoder() = default;
  // Writes one complete image data section: code size byte, sub-blocks, terminator.
  void Compress(QIODevice& AStream, int ABitsPerPixel, int AWidth, int AHeight, bool AInterlace, const uint8_t* AData,
                int AMaxColor);

  TGIFWarning Warning;

 protected:
  virtual void EmitCode(int Code);
  virtual void EmitClear();
  virtual void CompressPixels() = 0;
  bool NextPixel();
  uint8_t CheckedPixel() const;

  int MaxColor = 0;
  uint8_t BitsPerPixel = 0;
  QIODevice* Stream = nullptr;
  int Width = 0, Height = 0;
  bool Interlace = false;
  const uint8_t* Data = nullptr;
  TGIFWriter* GIFStream = nullptr;
  uint32_t OutputBucket = 0;
  int OutputBits = 0;
  bool ClearFlag = false;
  int BitsPerCode = 0;
  int InitialBitsPerCode = 0;
  int MaxCode = 0;
  int ClearCode = 0, EOFCode = 0, BaseCode = 0;
  const uint8_t* Pixel = nullptr;
  qint64 cX = 0;
  int Y = 0;
  int Pass = 0;
};

// Packs codes straight into a 64-bit bucket and hands the bytes to the block writer in large pieces.
class TLZWEncoder : public TGIFEncoder {
 protected:
  void CompressPixels() override;

 private:
  int FreeEntry = 0;
};

// Writes only clear codes, single colours and runs of one colour, which any decoder reads back.
class TRLEEncoder : public TGIFEncoder {
 protected:
  void EmitClear() override;
  void CompressPixels() override;

 private:
  void EmitPlain(int Code);
  static int IntegerSqrt(int X);
  static int TriangleCost(int Count, int N);
  void EmitRunFromClear(int Count);
  void EmitRunClearOrRepeat(int Count);
  void EmitRunWithTable(int Count);
  void EmitRun(int Count);

  int MaxCodes = 0, OutBumpInit = 0, OutClearInit = 0, Prefix = 0, RunLengthTableMax = 0, RunLengthTablePixel = 0,
      OutCount = 0, OutClear = 0, OutBump = 0;
};

}  // namespace tavrino::gif
