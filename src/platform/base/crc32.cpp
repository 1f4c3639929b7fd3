/*
 * Computes two different checksums from one 256-entry table built at compile time. The word form
 * feeds 32-bit words through the top byte of the running value, the unit form feeds single bytes
 * through its low byte, so their results are not interchangeable. The device overloads rewind,
 * read to the end and put the position back.
 */
#include "platform/base/crc32.h"

#include <QIODevice>
#include <array>
#include <vector>

namespace tavrino {

namespace {

constexpr uint32_t kPoly = 0x04C11DB7;

constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i << 24;
    // For i = 1 seven shifts bring the bit to 0x80000000, and the eighth drops it and leaves
    // 0x04C11DB7 as t[1].
    for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ kPoly : (c << 1);
    t[i] = c;
  }
  return t;
}

constexpr std::array<uint32_t, 256> T = MakeTable();

inline uint32_t FeedWord(uint32_t crc, uint32_t word) {
  crc ^= word;
  for (int k = 0; k < 4; ++k) crc = (crc << 8) ^ T[crc >> 24];
  return crc;
}

inline uint32_t FeedUnit(uint32_t crc, uint16_t unit) { return T[(crc ^ unit) & 0xFF] ^ (crc >> 8); }

constexpr qint64 kChunk = 32768;

// Reads the whole device from position 0, chunk by chunk, and restores its position.
template <typename F>
void ReadChunks(QIODevice& stream, F&& consume) {
  const qint64 pos = stream.pos();
  stream.seek(0);
  std::vector<char> buf(kChunk);
  for (;;) {
    const qint64 n = stream.read(buf.data(), kChunk);
    if (n <= 0) break;
    // The view points into the buffer that the next read overwrites, so the callback must not keep
    // it.
    consume(QByteArrayView(buf.data(), n));
  }
  stream.seek(pos);
}

}  // namespace

uint32_t CRC32Words(uint32_t Crc, const void* Data, size_t Length) {
  const auto* p = static_cast<const uint8_t*>(Data);
  size_t i = 0;
  for (; i + 4 <= Length; i += 4)
    Crc = FeedWord(Crc, uint32_t(p[i]) | uint32_t(p[i + 1]) << 8 | uint32_t(p[i + 2]) << 16 | uint32_t(p[i + 3]) << 24);
  if (const size_t rest = Length - i) {
    uint32_t word = 0;
    // Two left-over bytes 01 02 give 0x01020000. Because of this padding, only a call whose length
    // is a multiple of 4 can be continued by another.
    for (size_t k = 0; k < rest; ++k) word |= uint32_t(p[i + k]) << (24 - 8 * k);
    Crc = FeedWord(Crc, word);
  }
  return Crc;
}

uint32_t StreamCRC32Words(QByteArrayView Stream) {
  const size_t whole = size_t(Stream.size()) & ~size_t(3);
  uint32_t crc = CRC32Words(0xFFFFFFFFu, Stream.data(), whole);
  // The padded tail is a little-endian word with zeros on top, unlike CRC32Words' own tail.
  uint8_t tail[4] = {0, 0, 0, 0};
  const size_t rest = size_t(Stream.size()) - whole;
  for (size_t k = 0; k < rest; ++k) tail[k] = uint8_t(Stream[qsizetype(whole + k)]);
  // Empty input still feeds one zero word; a tail of 01 02 goes in as 0x00000201.
  if (rest || whole == 0) crc = CRC32Words(crc, tail, 4);
  return crc;
}

uint32_t StreamCRC32Words(QIODevice& Stream) {
  const qint64 pos = Stream.pos();
  Stream.seek(0);
  const QByteArray all = Stream.readAll();
  Stream.seek(pos);
  return StreamCRC32Words(QByteArrayView(all));
}

uint32_t CRC32UpdateUnits(uint32_t Crc, const uint16_t* Units, size_t Count) {
  for (size_t i = 0; i < Count; ++i) Crc = FeedUnit(Crc, Units[i]);
  return Crc;
}

uint32_t StreamCRC32(QByteArrayView Stream) {
  uint32_t crc = 0xFFFFFFFFu;
  for (char c : Stream) crc = FeedUnit(crc, uint8_t(c));
  return ~crc;
}

uint32_t StreamCRC32(QIODevice& Stream) {
  uint32_t crc = 0xFFFFFFFFu;
  // The running value carries over between chunks, so their borders do not affect the result.
  ReadChunks(Stream, [&](QByteArrayView chunk) {
    for (char c : chunk) crc = FeedUnit(crc, uint8_t(c));
  });
  return ~crc;
}

}  // namespace tavrino
