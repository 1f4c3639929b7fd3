#pragma once
#include <QByteArrayView>
#include <cstddef>
#include <cstdint>

class QIODevice;

namespace tavrino {

// CRC-32/MPEG-2 fed the way the STM32 CRC unit takes 32-bit words (each group of four bytes read
// little-endian). A tail of 1 to 3 bytes fills the high-order bytes of a zero word, first byte highest.
uint32_t CRC32Words(uint32_t Crc, const void* Data, size_t Length);

// The card's check of a firmware packet: the whole data zero-padded to a multiple of 4 (at least one
// word), start value 0xFFFFFFFF, no final inversion.
uint32_t StreamCRC32Words(QByteArrayView Stream);
// Reads the device from position 0 and puts its position back.
uint32_t StreamCRC32Words(QIODevice& Stream);

// The 16-bit-unit CRC behind node identities: MSB-first table with the LSB-first update step, so only
// the low byte of each unit counts. Start with 0xFFFFFFFF and complement the finished value.
uint32_t CRC32UpdateUnits(uint32_t Crc, const uint16_t* Units, size_t Count);

// The finished 16-bit-unit CRC of a byte stream, each byte one unit ("abc" gives 0xD9D5C2DB).
uint32_t StreamCRC32(QByteArrayView Stream);
// Reads the device from position 0 in chunks of 32768 bytes and puts its position back.
uint32_t StreamCRC32(QIODevice& Stream);

}  // namespace tavrino
