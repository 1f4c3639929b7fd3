#pragma once
// The controller card's side of the frame protocol, written independently of the application's
// packet classes so that tests (and the simulated card) check them against a second reading.
#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <optional>
#include <vector>

namespace tavrino::cardside {

// Undoes the wire escaping (AA 05 -> A5, AA 0A -> AA, AA 0E -> AE). nullopt for an AA followed by
// anything else or by nothing.
std::optional<QByteArray> UnescapeFrame(QByteArrayView wire);

// Cuts every complete wire frame (A5 .. AE, still escaped) from the front of buffer. Bytes before a
// start byte are dropped; an unfinished frame stays in buffer for more bytes to arrive.
std::vector<QByteArray> SplitFrames(QByteArray& buffer);

struct FrameHeader {
  uint16_t ProgramNO = 0;
  uint16_t Length = 0;
  uint32_t PacketNO = 0;
  uint16_t UserID = 0;
  uint8_t ReplyRead = 0;
  uint8_t Resend = 0;
  uint8_t Reserved = 0;
  uint8_t Command = 0;
};

enum class FrameCheck { Ok, TooShort, BadStart, BadEnd, BadLength, BadChecksum };

// The checks a card makes on an unescaped frame: at least 18 bytes, A5 first, AE last, the length
// field equal to the size and the 16-bit sum of every byte before the checksum equal to it.
FrameCheck CheckFrame(QByteArrayView frame);
// Header fields of a frame that passes CheckFrame, else nullopt.
std::optional<FrameHeader> ReadHeader(QByteArrayView frame);
// The bytes between the command byte and the checksum (empty for a frame shorter than 18 bytes).
QByteArrayView FrameBody(QByteArrayView frame);

// 16-bit sum of bytes, as the checksum is formed.
uint16_t ByteSum(QByteArrayView bytes);

// A reply frame as the card sends it: the request's header and command, the error code, the data.
// Some cards leave the two length bytes out of the checksum (sumWithLength false).
QByteArray BuildReply(const FrameHeader& request, uint8_t errCode, QByteArrayView data, bool sumWithLength = true);

// Run-length decoding: control 1..127 repeats the next byte, 129..255 copies the next c - 128 bytes.
// nullopt for a control byte 0 or 128 or a packet cut short.
std::optional<QByteArray> RLEDecode(QByteArrayView coded);

}  // namespace tavrino::cardside
