/*
 * Checks two CRC-32 variants against fixed values and checks that their view and device forms
 * agree. The word variant also has a slow reference: WordOrder rearranges the bytes, Mpeg2Bits
 * runs over them bit by bit, and the result must equal what CRC32Words gives for the bytes in
 * their first order. Both device forms must read from the start and put the position back.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <random>

#include "platform/base/crc32.h"
#include "testsupport.h"

using namespace tavrino;

namespace {

// Bit-by-bit CRC-32/MPEG-2 over bytes in the order given.
uint32_t Mpeg2Bits(uint32_t crc, const QByteArray& bytes) {
  for (char ch : bytes) {
    // This CRC shifts left, so a byte enters at the top of the register: 0x61 is xored in as
    // 0x61000000.
    crc ^= uint32_t(uint8_t(ch)) << 24;
    for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : (crc << 1);
  }
  return crc;
}

// What the STM32 unit sees: every little-endian word goes in most significant byte first.
QByteArray WordOrder(const QByteArray& data) {
  QByteArray out;
  // Only whole words are reordered, 11 22 33 44 becoming 44 33 22 11. One to three bytes left over
  // are dropped, so the length must be a multiple of four.
  for (qsizetype i = 0; i + 4 <= data.size(); i += 4)
    for (int k = 3; k >= 0; --k) out.append(data[i + k]);
  return out;
}

QByteArray RandomBytes(std::mt19937& rng, int n) {
  QByteArray b(n, Qt::Uninitialized);
  for (char& c : b) c = char(rng() & 0xFF);
  return b;
}

}  // namespace

TEST(Crc32Words, KnownValuesAndPadding) {
  EXPECT_EQ(StreamCRC32Words(QByteArrayView("abc")), 0xE1208697u);
  const QByteArray abc0 = test::FromHex("61 62 63 00");
  EXPECT_EQ(CRC32Words(0xFFFFFFFFu, abc0.constData(), 4), 0xE1208697u);

  // An empty stream is one zero word; five bytes are two words, the second zero-filled at its end.
  const QByteArray zeros(4, '\0');
  EXPECT_EQ(StreamCRC32Words(QByteArrayView()), CRC32Words(0xFFFFFFFFu, zeros.constData(), 4));
  const QByteArray five = test::FromHex("01 02 03 04 05");
  // The second word is read as 0x00000005 here. Given the five bare bytes, CRC32Words would take
  // 0x05000000 instead, so the filling has to come before that call.
  const QByteArray padded = test::FromHex("01 02 03 04 05 00 00 00");
  EXPECT_EQ(StreamCRC32Words(QByteArrayView(five)), CRC32Words(0xFFFFFFFFu, padded.constData(), 8));
  EXPECT_NE(StreamCRC32Words(QByteArrayView(five)), StreamCRC32Words(QByteArrayView(five.left(4))));
}

TEST(Crc32Words, MatchesBitwiseMpeg2InWordOrder) {
  std::mt19937 rng(7);
  for (int n : {4, 8, 12, 512, 1000}) {
    const QByteArray data = RandomBytes(rng, n);
    EXPECT_EQ(CRC32Words(0xFFFFFFFFu, data.constData(), size_t(n)), Mpeg2Bits(0xFFFFFFFFu, WordOrder(data))) << n;
  }
  // A short tail sits in the high-order bytes, first byte highest.
  const struct {
    const char* name;
    const char* data;
    const char* fed;
  } tails[] = {
      {"one", "11 22 33 44 A1", "44 33 22 11 A1 00 00 00"},
      {"two", "11 22 33 44 A1 A2", "44 33 22 11 A1 A2 00 00"},
      {"three", "11 22 33 44 A1 A2 A3", "44 33 22 11 A1 A2 A3 00"},
  };
  for (const auto& t : tails) {
    const QByteArray data = test::FromHex(t.data);
    EXPECT_EQ(CRC32Words(0xFFFFFFFFu, data.constData(), size_t(data.size())),
              Mpeg2Bits(0xFFFFFFFFu, test::FromHex(t.fed)))
        << t.name;
  }
}

TEST(Crc32Words, DeviceFormReadsFromStartAndKeepsPosition) {
  QByteArray data = test::FromHex("10 20 30 40 50 60");
  QBuffer buf(&data);
  buf.open(QIODevice::ReadOnly);
  // Reading on from here would cover only 40 50 60, so a match with the whole view shows that the
  // current position is ignored.
  buf.seek(3);
  EXPECT_EQ(StreamCRC32Words(buf), StreamCRC32Words(QByteArrayView(data)));
  EXPECT_EQ(buf.pos(), 3);
}

TEST(ZnCrc, KnownValueAndLowByteOnly) {
  const uint16_t units[] = {0x0061, 0x0062, 0x0063};
  EXPECT_EQ(~CRC32UpdateUnits(0xFFFFFFFFu, units, 3), 0xD9D5C2DBu);
  // The decimal form needs an unsigned result: the value is above 2^31, and a signed one would
  // print as -640302373.
  EXPECT_EQ(QString::number(~CRC32UpdateUnits(0xFFFFFFFFu, units, 3)), QStringLiteral("3654664923"));
  const uint16_t high[] = {0x4E61, 0xFF62, 0x0163};
  EXPECT_EQ(~CRC32UpdateUnits(0xFFFFFFFFu, high, 3), 0xD9D5C2DBu);
  // Continuing over a split gives the same value as one pass.
  EXPECT_EQ(~CRC32UpdateUnits(CRC32UpdateUnits(0xFFFFFFFFu, units, 1), units + 1, 2), 0xD9D5C2DBu);
  EXPECT_EQ(StreamCRC32(QByteArrayView("abc")), 0xD9D5C2DBu);
}

TEST(ZnCrc, StreamsAcrossChunksAndTellsGuidsApart) {
  std::mt19937 rng(11);
  QByteArray data = RandomBytes(rng, 70000);  // more than two read chunks
  QBuffer buf(&data);
  buf.open(QIODevice::ReadOnly);
  buf.seek(100);
  EXPECT_EQ(StreamCRC32(buf), StreamCRC32(QByteArrayView(data)));
  EXPECT_EQ(buf.pos(), 100);

  const QByteArray a("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
  QByteArray b = a;
  // Index 36 is the last hex digit, before the brace at 37. The write detaches b, so a keeps its
  // F.
  b[37 - 1] = 'E';
  EXPECT_NE(StreamCRC32(QByteArrayView(a)), StreamCRC32(QByteArrayView(b)));
}
