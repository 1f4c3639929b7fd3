/*
 * Checks the run-length coder against codes written out by hand and against the decoder of the
 * card-side helpers, so an error would have to be in both to go unseen. A code byte from 01 to 7F
 * repeats the next byte that many times; from 81 to FF its low seven bits count the literal bytes
 * that follow. The block tests add that each block is coded on its own and that a refused call
 * leaves its data unchanged.
 */
#include "protocol/base/rlecompress.h"

#include <gtest/gtest.h>

#include <random>

#include "cardside/cardside.h"
#include "protocol/base/protocolerror.h"
#include "testsupport.h"

using namespace tavrino;

namespace {

// The coder replaces the array it is given, so taking the data by value keeps the caller's input
// for the comparison.
QByteArray Coded(QByteArray data) {
  RLECompressStream(data);
  return data;
}

QByteArray Distinct(int n) {
  QByteArray b;
  // The bytes run 00, 80, 01, 81, 02 and so on, so no run can form and everything is coded as
  // literals.
  for (int i = 0; i < n; ++i) b.append(char(i % 2 ? 0x80 + i / 2 : i / 2));  // no two neighbours equal
  return b;
}

// Runs and literal stretches of every length around the coder's limits (126, 127, 128, 254, 255).
QByteArray Mixed(std::mt19937& rng, int n) {
  QByteArray b;
  b.reserve(n);
  while (b.size() < n) {
    const int len = int(rng() % 300) + 1;
    if (rng() % 2) {
      // The run is cut to what is still missing, so the result has exactly n bytes.
      b.append(std::min<qsizetype>(len, n - b.size()), char(rng() % 4));
    } else {
      for (int i = 0; i < len && b.size() < n; ++i) b.append(char(rng() % (rng() % 2 ? 4 : 256)));
    }
  }
  return b;
}

}  // namespace

TEST(RLECompress, KnownCodes) {
  // 127 is the most one code can hold, so 200 equal bytes split into 7F and 49, which is 127 + 73.
  // A single byte left over, as with 128, becomes a literal.
  const QByteArray d127 = Distinct(127);
  const struct {
    const char* name;
    QByteArray input;
    QByteArray coded;
  } cases[] = {
      {"empty", {}, {}},
      {"A", "A", test::FromHex("81 41")},
      {"AA", "AA", test::FromHex("02 41")},
      {"ABB", "ABB", test::FromHex("81 41 02 42")},
      {"AAB", "AAB", test::FromHex("02 41 81 42")},
      {"ABC", "ABC", test::FromHex("83 41 42 43")},
      {"127 A", QByteArray(127, 'A'), test::FromHex("7F 41")},
      {"128 A", QByteArray(128, 'A'), test::FromHex("7F 41 81 41")},
      {"200 A", QByteArray(200, 'A'), test::FromHex("7F 41 49 41")},
      {"254 A", QByteArray(254, 'A'), test::FromHex("7F 41 7F 41")},
      {"127 distinct", d127, "\xFF" + d127},
      {"127 distinct then XXY", d127 + "XXY", "\xFF" + d127 + test::FromHex("02 58 81 59")},
      {"128 distinct", Distinct(128), "\xFF" + d127 + "\x81" + Distinct(128).right(1)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(test::ToHex(Coded(c.input)), test::ToHex(c.coded)) << c.name;
    EXPECT_EQ(cardside::RLEDecode(c.coded).value_or("<bad>"), c.input) << c.name;
  }
}

TEST(RLECompress, DecodingGivesBackEveryLength) {
  // The seed is fixed, so a length that fails does so again with the same data.
  std::mt19937 rng(1);
  for (int n = 0; n <= 4096; ++n) {
    // The length picks the kind of data: runs mixed with literals, bytes of any value, or only two
    // values, which gives many short runs.
    const QByteArray input = n % 3 == 0 ? Mixed(rng, n) : [&] {
      QByteArray b(n, Qt::Uninitialized);
      const uint32_t alphabet = n % 3 == 1 ? 256 : 2;
      for (char& c : b) c = char(rng() % alphabet);
      return b;
    }();
    const QByteArray coded = Coded(input);
    const auto decoded = cardside::RLEDecode(coded);
    ASSERT_TRUE(decoded.has_value()) << n;
    ASSERT_EQ(*decoded, input) << n;
    // The worst the greedy pass does is a lone literal before each pair (3 bytes become 4).
    ASSERT_LE(coded.size(), input.size() * 4 / 3 + 2) << n;
  }
}

TEST(RLECompress, BlocksAreCodedApart) {
  QByteArray planes = QByteArray(16, char(0xFF)) + Distinct(16) + QByteArray(16, '\0');
  const QByteArray original = planes;
  QStringList list{QStringLiteral("keep")};
  // The coded length of each block is appended to the list as text, after what is already there.
  // The 16 equal bytes take 2, the 16 distinct ones a count byte and themselves, 17.
  RLECompressBlocks(planes, 16, list);
  ASSERT_EQ(list, (QStringList{QStringLiteral("keep"), QStringLiteral("2"), QStringLiteral("17"), QStringLiteral("2")}));
  qsizetype at = 0;
  for (int k = 0; k < 3; ++k) {
    const int len = list[k + 1].toInt();
    EXPECT_EQ(cardside::RLEDecode(planes.mid(at, len)).value_or("<bad>"), original.mid(16 * k, 16)) << k;
    at += len;
  }
  EXPECT_EQ(at, planes.size());

  QStringList none;
  QByteArray empty;
  RLECompressBlocks(empty, 8, none);
  EXPECT_TRUE(none.isEmpty());
  EXPECT_TRUE(empty.isEmpty());
}

TEST(RLECompress, PartialBlocksAreRefusedWithoutLosingData) {
  // The data has 12 bytes, so blocks of 5 would leave 2 over; zero and negative sizes are refused
  // as well.
  for (int blockSize : {0, -4, 5}) {
    QByteArray data("0123456789AB");
    QStringList list;
    EXPECT_THROW(RLECompressBlocks(data, blockSize, list), EProtocolError) << blockSize;
    EXPECT_EQ(data, QByteArray("0123456789AB"));
    EXPECT_TRUE(list.isEmpty());
  }
}

TEST(RLEDecode, RejectsMalformedCodes) {
  // 00 and 80 count no bytes at all, 05 lacks the byte to repeat, and the last two promise more
  // literals than follow.
  for (const char* bad : {"00 41", "80 41", "05", "83 41 42", "81"})
    EXPECT_FALSE(cardside::RLEDecode(test::FromHex(bad)).has_value()) << bad;
}
