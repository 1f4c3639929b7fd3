/*
 * Checks the compressing and expanding streams and the two skin helpers built for whole buffers.
 * Data is written through TCompressionStream into a QBuffer, completed by Finish or the
 * destructor, and read back through TDecompressionStream. Plain zlib calls serve as an independent
 * check of the output and build one special input. The rest covers which seeks each stream allows,
 * and which input raises an error and which just ends the read.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QRandomGenerator>
#include <zlib.h>

#include "skin/base/zlibstream.h"
#include "testsupport.h"

namespace tavrino::skin {
namespace {

// Text-like bytes that compress, with some noise so that the output spans several buffers.
QByteArray Sample(int size, quint32 seed = 7) {
  // The same seed gives the same bytes, so a test can rebuild its data and compare.
  QRandomGenerator rnd(seed);
  QByteArray b(size, '\0');
  // About one byte in eight is random. The others follow the alphabet, with the letter changing
  // every 7 positions.
  for (int i = 0; i < size; ++i) b[i] = char(rnd.bounded(8) == 0 ? rnd.bounded(256) : 'a' + (i / 7) % 26);
  return b;
}

QByteArray Compress(const QByteArray& data, int chunk = 1 << 20, TCompressionLevel level = clMax) {
  QByteArray out;
  QBuffer dest(&out);
  dest.open(QIODevice::WriteOnly);
  TCompressionStream c(level, dest);
  // The last piece is shorter when the size is no multiple of the chunk: 100000 bytes in chunks of
  // 8192 make 12 full writes and one of 1696.
  for (int at = 0; at < data.size(); at += chunk) c.Write(data.constData() + at, std::min<qsizetype>(chunk, data.size() - at));
  // The compressor still holds data at this point, so the stream must be completed before out is
  // returned.
  c.Finish();
  return out;
}

// Checks both the type and the exact text of the error. An exception of another type passes
// through and fails the test in gtest.
template <class E, class F>
void ExpectError(F f, const char* message) {
  try {
    f();
    ADD_FAILURE() << "no error, expected " << message;
  } catch (const E& e) {
    EXPECT_EQ(e.Message(), QString::fromUtf8(message));
  }
}

TEST(ZlibStream, NothingWrittenStillGivesACompleteStream) {
  QByteArray out;
  QBuffer dest(&out);
  dest.open(QIODevice::WriteOnly);
  { TCompressionStream c(clMax, dest); }
  // The destructor completed the stream at the closing brace. The bytes are the zlib header 78 DA,
  // an empty final block 03 00, and the checksum of no data, which is 1.
  EXPECT_EQ(tavrino::test::ToHex(out), "78 DA 03 00 00 00 00 01");
}

TEST(ZlibStream, CompressedDataExpandsToTheSameBytes) {
  const QByteArray data = Sample(100000);
  struct Case {
    const char* Name;
    int WriteChunk, ReadChunk;
    TCompressionLevel Level;
  } cases[] = {
      {"one write, one read", 1 << 20, 1 << 20, clMax},
      {"small writes and reads", 7, 13, clMax},
      {"buffer-sized pieces", 8192, 8192, clDefault},
      {"stored blocks", 1000, 4096, clNone},
      {"fastest", 50000, 1, clFastest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    QByteArray packed = Compress(data, c.WriteChunk, c.Level);
    // On entry this is the room in check, and zlib replaces it with the number of bytes expanded.
    uLongf size = data.size();
    QByteArray check(data.size(), '\0');
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(check.data()), &size, reinterpret_cast<const Bytef*>(packed.constData()),
                         packed.size()),
              Z_OK)
        << "zlib itself reads it";
    EXPECT_EQ(check, data);
    QBuffer source(&packed);
    source.open(QIODevice::ReadOnly);
    TDecompressionStream d(source);
    QByteArray back;
    QByteArray block(c.ReadChunk, '\0');
    while (qint64 got = d.Read(block.data(), block.size())) back.append(block.constData(), got);
    // The loop ends on the first read of 0 bytes, which marks the end of the data; shorter reads
    // before that are accepted.
    EXPECT_EQ(back, data);
    // The position counts expanded bytes, not those taken from the source.
    EXPECT_EQ(d.Position(), data.size());
  }
}

TEST(ZlibStream, CompressionStreamOnlyTellsItsPosition) {
  QByteArray out;
  QBuffer dest(&out);
  dest.open(QIODevice::WriteOnly);
  TCompressionStream c(clMax, dest);
  // Must give 0 before the first write, when there is no input to relate the output to.
  EXPECT_EQ(c.CompressionRate(), 0);
  int progress = 0;
  c.OnProgress = [&](TCustomZlibStream* s) {
    EXPECT_EQ(s, &c);
    ++progress;
  };
  const QByteArray data = Sample(100);
  c.Write(data.constData(), data.size());
  EXPECT_EQ(c.Position(), 100);
  // Even the current position, 100, is refused.
  for (qint64 p : {0, 100, 5}) ExpectError<ECompressionError>([&] { c.SetPosition(p); }, "Invalid stream operation");
  ExpectError<ECompressionError>([&] { c.Seek(0, soFromEnd); }, "Invalid stream operation");
  char b[4];
  ExpectError<ECompressionError>([&] { c.Read(b, 4); }, "Invalid stream operation");
  const QByteArray more(300000, 'x');
  c.Write(more.constData(), more.size());
  // So far 300100 bytes went in and no full buffer came out, so the rate, a percentage saved, is
  // close to its top.
  EXPECT_GT(c.CompressionRate(), 90);
  EXPECT_EQ(progress, 0) << "nothing went out yet";
  // Random bytes hardly compress, so 20000 of them are enough to fill the output buffer and start
  // the progress calls. The size is a multiple of 4 because the generator fills 32-bit numbers.
  QByteArray noise(20000, '\0');
  QRandomGenerator(1).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
  c.Write(noise.constData(), noise.size());
  EXPECT_GT(progress, 0) << "a full buffer went out";
}

TEST(ZlibStream, DecompressionSeeksForwardOrRestarts) {
  const QByteArray data = Sample(30000);
  // The compressed data lies after 5 bytes of something else, and the reader starts there.
  QByteArray file = "HEAD!" + Compress(data);
  QBuffer source(&file);
  source.open(QIODevice::ReadOnly);
  source.seek(5);
  TDecompressionStream d(source);
  char b[100];
  d.ReadBuffer(b, 100);
  EXPECT_EQ(QByteArray(b, 100), data.left(100));
  // A move of 0 from the current place is how the position is asked for.
  EXPECT_EQ(d.Seek(0, soFromCurrent), 100);
  // The position is already 100, and an absolute target must lie beyond it or be 0.
  ExpectError<EDecompressionError>([&] { d.Seek(100, soFromBeginning); }, "Invalid stream operation");
  ExpectError<EDecompressionError>([&] { d.Seek(-1, soFromCurrent); }, "Invalid stream operation");
  ExpectError<EDecompressionError>([&] { d.Seek(0, soFromEnd); }, "Invalid stream operation");
  ExpectError<EDecompressionError>([&] { d.Write(b, 1); }, "Invalid stream operation");
  // Compressed data has no entry points, so going forward means expanding everything in between.
  EXPECT_EQ(d.Seek(20000, soFromBeginning), 20000);
  d.ReadBuffer(b, 10);
  EXPECT_EQ(QByteArray(b, 10), data.mid(20000, 10));
  // The read above moved from 20000 to 20010, and 10 more make 20020.
  EXPECT_EQ(d.Seek(10, soFromCurrent), 20020);

  // Someone else moves the device between two reads: the stream goes on where it was.
  source.seek(1);
  d.ReadBuffer(b, 10);
  EXPECT_EQ(QByteArray(b, 10), data.mid(20020, 10));

  // A restart goes to position 0 of the device, where this data has its 5 foreign bytes.
  EXPECT_EQ(d.Seek(0, soFromBeginning), 0);
  EXPECT_EQ(source.pos(), 0);
  ExpectError<EDecompressionError>([&] { d.Read(b, 10); }, "compression error");

  source.seek(5);
  TDecompressionStream past(source);
  // The data ends at 30000, far short of 1048576, so the seek runs out of bytes and reports a read
  // error instead of a compression error.
  ExpectError<ESkinError>([&] { past.Seek(1 << 20, soFromCurrent); }, "Stream read error");
}

TEST(ZlibStream, BadDataRaisesOrEndsTheRead) {
  const QByteArray data = Sample(20000);
  const QByteArray packed = Compress(data);
  QByteArray dict;
  {
    // A stream that needs a preset dictionary: zlib asks for it again and again.
    z_stream z{};
    deflateInit(&z, 9);
    // The dictionary has to be set before the first deflate call, which writes its checksum into
    // the header.
    deflateSetDictionary(&z, reinterpret_cast<const Bytef*>("abc"), 3);
    QByteArray out(1000, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>("abcabcabc"));
    z.avail_in = 9;
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = out.size();
    deflate(&z, Z_FINISH);
    // avail_out is the room left over, so the difference is the length of the stream.
    dict = out.left(out.size() - z.avail_out);
    deflateEnd(&z);
  }
  QByteArray corrupt = packed;
  // Flips bits in the middle, which leaves the zlib header intact and puts the error in the body.
  corrupt[corrupt.size() / 2] = char(corrupt[corrupt.size() / 2] ^ 0x55);
  struct Case {
    const char* Name;
    QByteArray Input;
    // A value of -2 means that some bytes, but fewer than all, arrive without an error.
    qint64 Delivered;  // -1: raises "compression error"
  } cases[] = {
      {"corrupt body", corrupt, -1},
      {"not zlib at all", QByteArray("hello, world"), -1},
      {"needs a dictionary", dict, -1},
      {"truncated", packed.left(packed.size() / 2), -2},
      {"empty", QByteArray(), 0},
      {"more bytes after the end", packed + QByteArray(100000, 'z'), data.size()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    QByteArray input = c.Input;
    QBuffer source(&input);
    source.open(QIODevice::ReadOnly);
    TDecompressionStream d(source);
    // Twice the expected size, so a read ends because the data does and not because the buffer is
    // full.
    QByteArray out(data.size() * 2, '\0');
    if (c.Delivered == -1) {
      ExpectError<EDecompressionError>([&] { d.Read(out.data(), out.size()); }, "compression error");
      continue;
    }
    const qint64 got = d.Read(out.data(), out.size());
    if (c.Delivered == -2) {
      EXPECT_GT(got, 0);
      EXPECT_LT(got, data.size());
      EXPECT_EQ(out.left(got), data.left(got));
    } else {
      EXPECT_EQ(got, c.Delivered);
    }
    // The end is lasting: neither a truncated source nor one with foreign bytes after the stream
    // delivers anything more.
    EXPECT_EQ(d.Read(out.data(), 10), 0) << "the next read delivers nothing";
  }
}

TEST(ZlibStream, SkinStreamHelpers) {
  const QByteArray data = Sample(50000, 3);
  QByteArray payload = data;
  QBuffer source(&payload);
  source.open(QIODevice::ReadOnly);
  source.seek(1234);  // the whole of it is taken all the same
  QByteArray packed = "xy";
  QBuffer dest(&packed);
  dest.open(QIODevice::ReadWrite);
  // Writing starts at the destination's current position, so the two bytes before it must survive.
  dest.seek(2);
  CompressSkinStream(source, dest);
  EXPECT_EQ(packed.left(4), QByteArray("xy\x78\xDA"));

  QByteArray back;
  QBuffer out(&back);
  out.open(QIODevice::WriteOnly);
  QByteArray compressed = packed.mid(2);
  QBuffer in(&compressed);
  in.open(QIODevice::ReadOnly);
  in.seek(10);
  // The destination comes first here, the reverse of CompressSkinStream. The source is again taken
  // from its start, although it stands at 10.
  EXPECT_TRUE(DecompressSkinStream(out, in));
  EXPECT_EQ(back, data);

  // Data cut short: what there was, and the helper says the data did not end.
  QByteArray cut = compressed.left(compressed.size() / 2), part;
  QBuffer cutIn(&cut), partOut(&part);
  cutIn.open(QIODevice::ReadOnly);
  partOut.open(QIODevice::WriteOnly);
  EXPECT_FALSE(DecompressSkinStream(partOut, cutIn));
  EXPECT_TRUE(data.startsWith(part));

  QByteArray nothing, written;
  QBuffer empty(&nothing), sink(&written);
  empty.open(QIODevice::ReadOnly);
  sink.open(QIODevice::WriteOnly);
  // An empty source counts as data that did not end: the result is false, with no error raised.
  EXPECT_FALSE(DecompressSkinStream(sink, empty));
  EXPECT_TRUE(written.isEmpty());
}

}  // namespace
}  // namespace tavrino::skin
