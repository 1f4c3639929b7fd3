// The LZW decoder on hand-made code streams, and the encoders' code streams read back code by code.
#include <gtest/gtest.h>

#include <QBuffer>

#include "gif/frame.h"
#include "gif/lzw.h"
#include "giflibpeer.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::gif;

namespace {

struct Code {
  int Value, Width;
};

QString ErrorText(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message();
  }
  return {};
}

// Packs codes least significant bit first and wraps them as image data with the given code size byte.
QByteArray ImageData(int codeSize, const std::vector<Code>& codes, bool terminator = true, int blockSize = 255) {
  QByteArray packed;
  uint32_t bucket = 0;
  int bits = 0;
  for (const Code& c : codes) {
    bucket |= uint32_t(c.Value) << bits;
    bits += c.Width;
    while (bits >= 8) {
      packed.append(char(bucket & 0xFF));
      bucket >>= 8;
      bits -= 8;
    }
  }
  if (bits > 0) packed.append(char(bucket & 0xFF));
  QByteArray data(1, char(codeSize));
  for (qsizetype at = 0; at < packed.size(); at += blockSize) {
    const qsizetype n = std::min<qsizetype>(blockSize, packed.size() - at);
    data.append(char(n));
    data.append(packed.mid(at, n));
  }
  if (terminator) data.append(char(0));
  return data;
}

struct Decoded {
  std::vector<uint8_t> Pixels;
  QStringList Warnings;
  qint64 StreamPos = 0;
};

// The pixels start as bytes that are neither the fill nor what the tests decode, so that one the decoder
// leaves unset shows.
constexpr uint8_t kUnset = 0xA5;

Decoded Decode(QByteArray data, int width, int height, bool interlaced = false, uint8_t fill = 0) {
  Decoded d;
  d.Pixels.assign(size_t(width) * height, kUnset);
  QBuffer in(&data);
  in.open(QIODevice::ReadOnly);
  DecodeImageData(in, d.Pixels.data(), width, height, interlaced, fill, [&](const QString& m) { d.Warnings << m; });
  d.StreamPos = in.pos();
  return d;
}

QByteArray Encode(TGIFEncoder&& encoder, int bits, int width, int height, bool interlaced,
                  const std::vector<uint8_t>& pixels, int colors) {
  QByteArray bytes;
  QBuffer out(&bytes);
  out.open(QIODevice::WriteOnly);
  encoder.Compress(out, bits, width, height, interlaced, pixels.empty() ? nullptr : pixels.data(), colors);
  return bytes;
}

// Reads an image data section back as its codes, following the code width the way a decoder does.
struct CodeWalk {
  std::vector<int> Codes;
  int MaxWidth = 0;
  int MaxNextEntry = 0;
  int Clears = 0;
};

CodeWalk Walk(const QByteArray& data) {
  CodeWalk walk;
  const int minSize = uint8_t(data[0]);
  QByteArray packed;
  for (qsizetype at = 1; at < data.size() && data[at] != 0; at += 1 + uint8_t(data[at]))
    packed.append(data.mid(at + 1, uint8_t(data[at])));
  const int clear = 1 << minSize, end = clear + 1;
  int width = minSize + 1, next = clear + 2;
  bool first = true;
  for (qint64 bit = 0; bit + width <= packed.size() * 8;) {
    int code = 0;
    for (int i = 0; i < width; ++i, ++bit) code |= ((uint8_t(packed[bit / 8]) >> (bit % 8)) & 1) << i;
    walk.Codes.push_back(code);
    walk.MaxWidth = std::max(walk.MaxWidth, width);
    if (code == end) break;
    if (code == clear) {
      ++walk.Clears;
      width = minSize + 1;
      next = clear + 2;
      first = true;
      continue;
    }
    if (!first && next < 4096) {
      ++next;
      walk.MaxNextEntry = std::max(walk.MaxNextEntry, next);
      if (next == (1 << width) && width < 12) ++width;
    }
    first = false;
  }
  return walk;
}

TEST(LzwDecoder, KwKwKCodeIsTheStringPlusItsFirstCharacter) {
  // Code 6 is not in the table yet when it arrives: it stands for "0" + "0".
  const Decoded d = Decode(ImageData(2, {{4, 3}, {0, 3}, {6, 3}, {5, 3}}), 3, 1);
  EXPECT_EQ(d.Pixels, (std::vector<uint8_t>{0, 0, 0}));
  EXPECT_TRUE(d.Warnings.isEmpty());

  // 1, 2, then "1 2" (code 6), then "1 2 1" (code 8, the next free entry).
  const Decoded e = Decode(ImageData(2, {{4, 3}, {1, 3}, {2, 3}, {6, 3}, {8, 4}, {5, 4}}), 8, 1);
  EXPECT_EQ(e.Pixels, (std::vector<uint8_t>{1, 2, 1, 2, 1, 2, 1, 0}));
}

TEST(LzwDecoder, StartsWithoutClearCodeAndCapsCodeSize) {
  EXPECT_EQ(Decode(ImageData(2, {{3, 3}, {1, 3}, {5, 3}}), 2, 1).Pixels, (std::vector<uint8_t>{3, 1}));
  // A code size byte of 9 or more is read as 8: clear 256, end 257, codes of 9 bits.
  for (int size : {9, 12, 255}) {
    const Decoded d = Decode(ImageData(size, {{256, 9}, {200, 9}, {7, 9}, {257, 9}}), 2, 1);
    EXPECT_EQ(d.Pixels, (std::vector<uint8_t>{200, 7})) << size;
  }
}

TEST(LzwDecoder, ShortDataLeavesFillAndWarns) {
  // A 10 x 3 frame whose data holds 12 pixels: the rest keeps the transparent index.
  const std::vector<Code> codes = {{4, 3}, {1, 3}, {1, 3}, {1, 3}, {1, 4}, {1, 4}, {1, 4}, {1, 4}, {1, 4}, {1, 4}, {1, 4}, {1, 4}, {1, 4}};
  const Decoded d = Decode(ImageData(2, codes), 10, 3, false, 3);
  EXPECT_EQ(std::count(d.Pixels.begin(), d.Pixels.begin() + 12, 1), 12);
  EXPECT_EQ(std::count(d.Pixels.begin() + 12, d.Pixels.end(), 3), 18);
  EXPECT_TRUE(d.Warnings.contains(QStringLiteral("Decoder bit buffer under-run")));

  // The stream ends inside a sub-block.
  QByteArray cut = ImageData(2, codes, false);
  cut[1] = char(40);
  const Decoded e = Decode(cut, 10, 3, false, 3);
  EXPECT_TRUE(e.Warnings.contains(QStringLiteral("Premature end of data")));
  EXPECT_EQ(std::count(e.Pixels.begin() + 12, e.Pixels.end(), 3), 18);

  // No code size byte at all.
  EXPECT_EQ(Decode(QByteArray(), 4, 1, false, 2).Pixels, (std::vector<uint8_t>(4, 2)));
}

TEST(LzwDecoder, EndCodeSkipsTheRestOfTheImageData) {
  QByteArray data = ImageData(2, {{4, 3}, {1, 3}, {5, 3}}, false);
  data.append(test::FromHex("03 AA BB CC 02 DD EE 00 3B"));
  const Decoded d = Decode(data, 1, 1);
  EXPECT_EQ(d.Pixels, (std::vector<uint8_t>{1}));
  EXPECT_EQ(d.StreamPos, data.size() - 1);  // on the trailer
}

TEST(LzwDecoder, NothingIsReadBeyondTheImageDataAfterItsEndCode) {
  // The end code comes before the frame is full and leaves fewer bits than a code in its sub-block.
  QByteArray data = ImageData(3, {{8, 4}, {1, 4}, {9, 4}});
  ASSERT_EQ(data.size(), 5);
  data.append(test::FromHex("21 FE 01 41 00 3B"));
  const Decoded d = Decode(data, 10, 1);
  EXPECT_EQ(d.Pixels, (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(d.StreamPos, 5);
}

TEST(LzwDecoder, FullTableStopsGrowingAndStaysAt12Bits) {
  // 5000 codes of 0 without a clear: the table fills at 4096 entries and codes stay 12 bits wide.
  std::vector<Code> codes{{4, 3}};
  int width = 3, next = 6;
  for (int i = 0; i < 5000; ++i) {
    codes.push_back({0, width});
    if (i > 0 && next < 4096) {
      ++next;
      if (next == (1 << width) && width < 12) ++width;
    }
  }
  codes.push_back({5, width});
  EXPECT_EQ(width, 12);
  const Decoded d = Decode(ImageData(2, codes), 5000, 1, false, 9);
  EXPECT_EQ(std::count(d.Pixels.begin(), d.Pixels.end(), 0), 5000);
  EXPECT_TRUE(d.Warnings.isEmpty());
}

TEST(LzwDecoder, DamagedCodesStayInsideTheFrame) {
  // Codes far beyond the table, a non-root right after a clear, and strings longer than the frame.
  const std::vector<std::vector<Code>> cases = {
      {{4, 3}, {1, 3}, {7, 3}, {7, 3}, {15, 4}, {15, 4}, {5, 4}},
      {{4, 3}, {7, 3}, {1, 3}, {5, 3}},
      {{4, 3}, {0, 3}, {6, 3}, {7, 3}, {8, 4}, {9, 4}, {10, 4}, {11, 4}, {12, 4}, {13, 4}, {5, 4}},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    for (bool interlaced : {false, true}) {
      const Decoded d = Decode(ImageData(2, cases[i]), 3, 2, interlaced, 0);
      EXPECT_EQ(d.Pixels.size(), 6u) << i;
      for (uint8_t p : d.Pixels) EXPECT_LT(p, 4) << i;
    }
  }
}

TEST(LzwDecoder, NonRootCodeRightAfterAClearEndsWithAWarning) {
  const QStringList damaged{QStringLiteral("Invalid GIF data")};
  const struct {
    const char* Name;
    std::vector<Code> Codes;
    std::vector<uint8_t> Pixels;
    QStringList Warnings;
  } cases[] = {
      {"at the start", {{4, 3}, {7, 3}, {1, 3}, {5, 3}}, {2, 2, 2}, damaged},
      {"after a clear inside the data", {{4, 3}, {1, 3}, {4, 3}, {6, 3}, {1, 3}, {5, 3}}, {1, 2, 2}, damaged},
      {"the end code is no damage", {{4, 3}, {1, 3}, {4, 3}, {5, 3}}, {1, 2, 2}, {}},
  };
  for (const auto& c : cases) {
    const Decoded d = Decode(ImageData(2, c.Codes), 3, 1, false, 2);
    EXPECT_EQ(d.Pixels, c.Pixels) << c.Name;
    EXPECT_EQ(d.Warnings, c.Warnings) << c.Name;
  }
}

// Data that stops without its terminator gives exactly the whole codes it holds: the last one even when
// it ends on the last bit, and nothing made from bits of earlier sub-blocks when a sub-block is cut short.
TEST(LzwDecoder, CutDataGivesTheWholeCodesItHolds) {
  // Clear, 1, 1, 1 in 3 bits and 1 in 4 bits: sixteen bits, two bytes, one sub-block.
  const std::vector<Code> codes = {{4, 3}, {1, 3}, {1, 3}, {1, 3}, {1, 4}};
  const QByteArray whole = ImageData(2, codes, false);
  ASSERT_EQ(whole.size(), 4);
  const std::vector<uint8_t> four = {1, 1, 1, 1, 3, 3, 3, 3, 3, 3};
  struct Case {
    const char* Name;
    QByteArray Data;
    std::vector<uint8_t> Pixels;
  } cases[] = {
      {"the stream ends with the sub-block", whole, four},
      {"a further sub-block says 5 bytes and has none", whole + QByteArray(1, char(5)), four},
      // Its one byte holds two whole 4-bit codes of 0.
      {"a further sub-block is cut after one byte", whole + test::FromHex("05 00"), {1, 1, 1, 1, 0, 0, 3, 3, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Decode(c.Data, 10, 1, false, 3).Pixels, c.Pixels);
  }
  // Sub-blocks of a single byte carry the codes like any others.
  std::vector<Code> many = {{4, 3}};
  for (int i = 0; i < 40; ++i) many.push_back({i % 4, i < 2 ? 3 : i < 6 ? 4 : i < 14 ? 5 : 6});
  many.push_back({5, 6});
  const Decoded blocks255 = Decode(ImageData(2, many), 200, 1, false, 9);
  const Decoded blocks1 = Decode(ImageData(2, many, true, 1), 200, 1, false, 9);
  EXPECT_EQ(blocks1.Pixels, blocks255.Pixels);
  EXPECT_EQ(blocks1.Warnings, blocks255.Warnings);
}

// A stream that cannot seek, over bytes in memory.
class OneWayStream : public QIODevice {
 public:
  explicit OneWayStream(QByteArray bytes) : Bytes(std::move(bytes)) { open(QIODevice::ReadOnly); }
  bool isSequential() const override { return true; }
  qint64 bytesAvailable() const override { return Bytes.size() - At + QIODevice::bytesAvailable(); }
  qint64 Consumed() const { return At - QIODevice::bytesAvailable(); }

 protected:
  qint64 readData(char* data, qint64 size) override {
    const qint64 n = std::min<qint64>(size, Bytes.size() - At);
    std::memcpy(data, Bytes.constData() + At, size_t(n));
    At += n;
    return n;
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QByteArray Bytes;
  qint64 At = 0;
};

// The image data's payload cut into sub-blocks of the given size.
QByteArray Reblocked(const QByteArray& data, int blockSize) {
  QByteArray packed;
  for (qsizetype at = 1; at < data.size() && data[at] != 0; at += 1 + uint8_t(data[at]))
    packed.append(data.mid(at + 1, uint8_t(data[at])));
  QByteArray out(1, data[0]);
  for (qsizetype at = 0; at < packed.size(); at += blockSize) {
    out.append(char(std::min<qsizetype>(blockSize, packed.size() - at)));
    out.append(packed.mid(at, blockSize));
  }
  out.append(char(0));
  return out;
}

// Data many buffer loads long, in sub-blocks of every size, with the file going on after it: a stream
// that can seek and one that cannot give the same pixels and warnings and are both left right after the
// terminator, or at the end of data cut short.
TEST(LzwDecoder, StreamsThatCanAndCannotSeekReadTheSameSubBlocks) {
  const int width = 160, height = 120;
  std::vector<uint8_t> pixels(size_t(width) * height);
  uint32_t seed = 5;
  for (uint8_t& p : pixels) p = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
  const QByteArray encoded = Encode(TLZWEncoder(), 8, width, height, false, pixels, 256);
  const QByteArray after = test::FromHex("21 FE 03 41 42 43 00 3B");
  for (int blockSize : {255, 254, 128, 7, 1}) {
    const QByteArray data = Reblocked(encoded, blockSize);
    ASSERT_GT(data.size(), 3 * 8192);
    for (const qsizetype cut : {data.size() + after.size(), data.size() / 2 + 3, qsizetype(100)}) {
      SCOPED_TRACE(testing::Message() << "blocks of " << blockSize << ", cut at " << cut);
      const QByteArray file = (data + after).left(cut);
      const Decoded seekable = Decode(file, width, height, false, 7);
      Decoded oneWay;
      oneWay.Pixels.assign(pixels.size(), kUnset);
      OneWayStream in(file);
      DecodeImageData(in, oneWay.Pixels.data(), width, height, false, 7, [&](const QString& m) { oneWay.Warnings << m; });
      EXPECT_EQ(seekable.Pixels, oneWay.Pixels);
      EXPECT_EQ(seekable.Warnings, oneWay.Warnings);
      EXPECT_EQ(seekable.StreamPos, in.Consumed());
      if (cut > data.size()) {
        EXPECT_EQ(seekable.Pixels, pixels);
        EXPECT_TRUE(seekable.Warnings.isEmpty());
        EXPECT_EQ(seekable.StreamPos, data.size());
      } else {
        EXPECT_NE(seekable.Pixels, pixels);
        EXPECT_EQ(seekable.StreamPos, cut);
      }
    }
  }
}

// Long strings are copied a word at a time: what lies past the last pixel the data reaches keeps the
// fill, however the data or the frame ends.
TEST(LzwDecoder, LongStringsEndExactlyWhereTheDataOrTheFrameEnds) {
  std::vector<uint8_t> pixels(3000, 1);
  for (size_t i = 1500; i < pixels.size(); ++i) pixels[i] = 2;
  const QByteArray whole = Encode(TLZWEncoder(), 2, 3000, 1, false, pixels, 4);
  for (bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced);
    const Decoded exact = Decode(whole, 3000, 1, interlaced, 3);
    EXPECT_EQ(exact.Pixels, pixels);
    const Decoded taller = Decode(whole, 1000, 4, interlaced, 3);  // the data ends before the frame
    if (!interlaced) {
      EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), taller.Pixels.begin()));
      EXPECT_EQ(std::count(taller.Pixels.begin() + 3000, taller.Pixels.end(), 3), 1000);
    }
    const Decoded smaller = Decode(whole, 1499, 1, interlaced, 3);  // the frame ends inside a string
    EXPECT_EQ(smaller.Pixels, std::vector<uint8_t>(1499, 1));
  }
  // Data cut short in the middle of the run: decoded pixels, then nothing but the fill.
  QByteArray cut = whole.left(12);
  cut[1] = char(10);
  const Decoded d = Decode(cut, 3000, 1, false, 3);
  const auto firstFill = std::find(d.Pixels.begin(), d.Pixels.end(), 3);
  EXPECT_GT(firstFill - d.Pixels.begin(), 10);
  EXPECT_TRUE(std::all_of(d.Pixels.begin(), firstFill, [](uint8_t p) { return p == 1; }));
  EXPECT_TRUE(std::all_of(firstFill, d.Pixels.end(), [](uint8_t p) { return p == 3; }));
}

// A warning handler may throw to stop the loading: no pixel is left unset then either. A plain frame keeps
// what was decoded before the data ran out; an interlaced one shows only the fill, its rows not being in
// their places yet.
TEST(LzwDecoder, WarningThatThrowsLeavesNoPixelUnset) {
  const std::vector<Code> codes = {{4, 3}, {1, 3}, {1, 3}, {1, 3}, {1, 4}, {1, 4}, {1, 4}, {1, 4}, {1, 4}, {1, 4}, {1, 4}, {1, 4}, {1, 4}};
  for (bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced);
    QByteArray data = ImageData(2, codes);
    QBuffer in(&data);
    in.open(QIODevice::ReadOnly);
    std::vector<uint8_t> pixels(30, kUnset);
    EXPECT_THROW(DecodeImageData(in, pixels.data(), 10, 3, interlaced, 3, [](const QString&) { throw EAbort(); }),
                 EAbort);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 3), interlaced ? 30 : 18);
    EXPECT_EQ(std::count(pixels.begin(), pixels.end(), 1), interlaced ? 0 : 12);
  }
}

TEST(LzwEncoder, OnePixelOfTwoColours) {
  // Code size 2, then clear (4), pixel 1 and end (5) at 3 bits each, then the terminator.
  const QByteArray data = Encode(TLZWEncoder(), 1, 1, 1, false, {1}, 2);
  EXPECT_EQ(test::ToHex(data), QStringLiteral("02 02 4C 01 00"));
  const CodeWalk walk = Walk(data);
  EXPECT_EQ(walk.Codes, (std::vector<int>{4, 1, 5}));
}

TEST(LzwEncoder, FrameWithoutPixelsWritesOnlyTheEndCode) {
  EXPECT_EQ(test::ToHex(Encode(TLZWEncoder(), 4, 0, 0, false, {}, 16)), QStringLiteral("04 01 11 00"));
  EXPECT_EQ(Walk(Encode(TRLEEncoder(), 4, 0, 0, false, {}, 16)).Codes, (std::vector<int>{17}));
}

TEST(LzwEncoder, PixelBeyondTheColourCountRaises) {
  for (bool rle : {false, true}) {
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    const std::vector<uint8_t> pixels{0, 1, 2, 3, 4};
    try {
      if (rle)
        TRLEEncoder().Compress(out, 3, 5, 1, false, pixels.data(), 4);
      else
        TLZWEncoder().Compress(out, 3, 5, 1, false, pixels.data(), 4);
      ADD_FAILURE() << "no exception";
    } catch (const GIFException& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Color not in color table"));
    }
  }
}

TEST(LzwEncoder, FullTableClearsAndWidthNeverPasses12Bits) {
  std::vector<uint8_t> noise(200000);
  uint32_t x = 12345;
  for (uint8_t& p : noise) p = uint8_t((x = x * 1103515245 + 12345) >> 16);
  const QByteArray data = Encode(TLZWEncoder(), 8, 500, 400, false, noise, 256);
  const CodeWalk walk = Walk(data);
  EXPECT_GE(walk.Clears, 2);
  EXPECT_EQ(walk.MaxWidth, 12);
  EXPECT_LE(walk.MaxNextEntry, 4096);
  // The encoder's own table never goes past entry 4094 before it clears.
  int sinceClear = 0, most = 0;
  for (int c : walk.Codes) {
    if (c == 256) {
      most = std::max(most, sinceClear);
      sinceClear = 0;
    } else {
      ++sinceClear;
    }
  }
  EXPECT_EQ(most, 4095 - 258 + 1);
  const Decoded d = Decode(data, 500, 400);
  EXPECT_EQ(d.Pixels, noise);
}

TEST(RleEncoder, ClearsAfterTheCodeBudget) {
  struct Case {
    const char* Name;
    int Bits, Clear, Codes;
  };
  // Alternating colours give one code per pixel, so clears come every OutClearInit codes.
  for (const Case& c : {Case{"4 bits", 4, 16, 14}, Case{"3 bits", 3, 8, 9}}) {
    SCOPED_TRACE(c.Name);
    std::vector<uint8_t> pixels(100);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i % 2);
    const CodeWalk walk = Walk(Encode(TRLEEncoder(), c.Bits, 100, 1, false, pixels, 1 << c.Bits));
    ASSERT_EQ(walk.Codes.front(), c.Clear);
    int run = 0;
    for (size_t i = 1; i < walk.Codes.size(); ++i) {
      if (walk.Codes[i] == c.Clear) {
        EXPECT_EQ(run, c.Codes);
        run = 0;
      } else {
        ++run;
      }
    }
  }
}

TEST(Interlace, RowsOfEveryHeightRoundTrip) {
  for (int height : {1, 2, 3, 4, 5, 6, 7, 8, 9, 17}) {
    SCOPED_TRACE(height);
    const int width = 3;
    std::vector<uint8_t> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) pixels[size_t(y) * width + x] = uint8_t(y * 8 + x);
    for (bool rle : {false, true}) {
      const QByteArray data = rle ? Encode(TRLEEncoder(), 8, width, height, true, pixels, 256)
                                  : Encode(TLZWEncoder(), 8, width, height, true, pixels, 256);
      // The stream holds the rows in pass order: 0, 8, ...; 4, 12, ...; 2, 6, ...; 1, 3, ...
      const Decoded flat = Decode(data, width, height, false);
      std::vector<int> order;
      for (int start : {0, 4, 2, 1})
        for (int y = start; y < height; y += start == 0 ? 8 : start * 2) order.push_back(y);
      ASSERT_EQ(int(order.size()), height);
      for (int i = 0; i < height; ++i) EXPECT_EQ(flat.Pixels[size_t(i) * width], uint8_t(order[i] * 8));
      EXPECT_EQ(Decode(data, width, height, true).Pixels, pixels);
    }
  }
}

// Data cut anywhere fills an interlaced frame exactly as it fills a plain one, only with the rows
// moved to their places: the rows it does not reach and the rest of a row it stops in keep the fill.
TEST(Interlace, CutDataFillsTheRowsOfThePassesItReaches) {
  const int width = 7;
  for (int height : {1, 2, 3, 5, 8, 9, 17, 30}) {
    std::vector<uint8_t> pixels(size_t(width) * height);
    uint32_t seed = uint32_t(height);
    for (uint8_t& p : pixels) p = uint8_t((seed = seed * 1664525u + 1013904223u) >> 27);
    const QByteArray whole = Encode(TLZWEncoder(), 5, width, height, true, pixels, 32);
    std::vector<int> order;
    for (int start : {0, 4, 2, 1})
      for (int y = start; y < height; y += start == 0 ? 8 : start * 2) order.push_back(y);
    for (int cut : {3, 5, 9, 17, 40, int(whole.size()) - 1, int(whole.size())}) {
      if (cut > whole.size()) continue;
      SCOPED_TRACE(testing::Message() << "height " << height << " cut " << cut);
      const QByteArray data = whole.left(cut);
      const Decoded flat = Decode(data, width, height, false, 0xEE);
      std::vector<uint8_t> expected(flat.Pixels.size());
      for (int i = 0; i < height; ++i)
        std::copy_n(flat.Pixels.begin() + i * width, width, expected.begin() + order[size_t(i)] * width);
      const Decoded interlaced = Decode(data, width, height, true, 0xEE);
      EXPECT_EQ(interlaced.Pixels, expected);
      EXPECT_EQ(interlaced.Warnings, flat.Warnings);
      if (cut == whole.size()) {
        EXPECT_EQ(interlaced.Pixels, pixels);
      }
    }
  }
}

}  // namespace

namespace {

TEST(GifWriter, CutsSubBlocksAndFlushesOnDestruction) {
  QByteArray bytes;
  QBuffer out(&bytes);
  out.open(QIODevice::WriteOnly);
  {
    TGIFWriter writer(out);
    const QByteArray data(300, 'x');
    EXPECT_EQ(writer.Write(data.constData(), 299), 299);
    writer.WriteByte('y');
    EXPECT_EQ(bytes.size(), 256);  // one full block so far
    char c;
    EXPECT_EQ(ErrorText([&] { writer.Read(&c, 1); }), QStringLiteral("Invalid stream operation"));
    EXPECT_EQ(ErrorText([&] { writer.Seek(0, 0); }), QStringLiteral("Invalid stream operation"));
  }
  ASSERT_EQ(bytes.size(), 256 + 46);
  EXPECT_EQ(uint8_t(bytes[0]), 255);
  EXPECT_EQ(uint8_t(bytes[256]), 45);
  EXPECT_EQ(bytes.back(), 'y');

  TGIFStream bare(out);
  EXPECT_EQ(ErrorText([&] { bare.Write("a", 1); }), QStringLiteral("Invalid stream operation"));

  // One write of more than a block, nothing after it: the rest goes out on destruction too.
  for (const int size : {255, 256, 600}) {
    QByteArray once;
    QBuffer to(&once);
    to.open(QIODevice::WriteOnly);
    {
      TGIFWriter writer(to);
      const QByteArray data(size, 'z');
      writer.Write(data.constData(), size);
    }
    QByteArray expected;
    for (int at = 0; at < size; at += 255) {
      const int n = std::min(255, size - at);
      expected.append(char(n)).append(QByteArray(n, 'z'));
    }
    EXPECT_EQ(once.toHex(' ').toStdString(), expected.toHex(' ').toStdString()) << size;
  }
}

}  // namespace
