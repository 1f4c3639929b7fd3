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

// ---- program content ----

struct AreaRect {
  int X = 0, Y = 0, Width = 0, Height = 0;
};

// What a card keeps of a program frame (command 0x4A, attribute 0): its number and its areas.
struct ProgramFrame {
  uint8_t ProgramID = 0;
  uint8_t PlayMode = 0;
  uint16_t PlayValue = 0;
  QByteArray Dates;  // first and last play day: year - 2000, month, day each; 00 00 01 B3 06 05 plays always
  uint8_t Weeks = 0;
  int Periods = 0;
  uint8_t BorderStyle = 0;
  QByteArray Pattern;
  std::vector<AreaRect> Areas;
};
std::optional<ProgramFrame> ReadProgramFrame(QByteArrayView frame);

// One piece of an area's paged content (command 0x4A): dots (attribute 5), a template (2 clock,
// 3 countdown, 4 temperature) or an animated background (7).
struct ItemPiece {
  uint8_t ProgramID = 0;
  uint8_t Attribute = 0x05;
  uint8_t Block = 0;
  uint16_t PackCount = 0;
  uint16_t PackNO = 0;
  uint8_t Pages = 0;
  bool Gif = false;
  uint8_t Effect = 0, Speed = 0, Stay = 0;
  uint8_t BorderStyle = 0, BorderDirect = 0, BorderColor = 0;
  uint8_t PatternHeight = 0;
  QByteArray Pattern;
  uint16_t ValueLength = 0;
  uint8_t BackStyle = 0;  // background: its animation kind (3 animated GIF); Pages is its frame count
  QByteArray Tail;  // template: the five bytes before the content (a countdown's target date); background: six
  QByteArray Data;  // the content bytes the frame carries (none once every piece went)
};
// nullopt for a frame that fails the checks, is no dot-content item, or ends inside its fields.
std::optional<ItemPiece> ReadItemPiece(QByteArrayView frame);
// The same for a template piece (Effect, Speed, Stay and the border as in a dot piece) and for a
// background piece (Stay is its delay).
std::optional<ItemPiece> ReadTemplatePiece(QByteArrayView frame);
std::optional<ItemPiece> ReadBackgroundPiece(QByteArrayView frame);

// The content of one item: the pieces' data in packet order. nullopt when the pieces disagree on the
// item, its kind or its packet count, a number is missing, or one number came twice with different
// bytes.
std::optional<QByteArray> JoinPieces(const std::vector<ItemPiece>& pieces);

// One page or frame of dots of an area: bit 0 red, bit 1 green, bit 2 blue.
struct DotPage {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Dots;
  uint8_t At(int x, int y) const { return Dots[size_t(y) * size_t(Width) + size_t(x)]; }
};

// Reads the joined content of an item shown in area: with coding, a table of 2-byte lengths (one per
// page and plane) first and every plane run-length coded; the plane rows cover the area widened to
// byte columns of the screen. nullopt when the content is too short or a block does not decode to
// one plane.
std::optional<std::vector<DotPage>> ReadDotPages(QByteArrayView content, const AreaRect& area, int pages, int planes,
                                                 bool coded);

// A text, analog-clock or count-text item (command 0x4A, attribute 1, 8 or 0x13): the card draws the
// text in its own fonts.
struct TextItem {
  uint8_t ProgramID = 0;
  uint8_t Kind = 0;
  uint8_t Block = 0;
  QByteArray Counter;  // four bytes: a count text's target hour, minute, second and largest unit
  uint8_t FontSize = 0, Color = 0;
  uint8_t Effect = 0, Speed = 0, Stay = 0;
  uint8_t BorderStyle = 0, BorderDirect = 0, BorderColor = 0;
  uint8_t PatternHeight = 0;
  QByteArray Pattern;
  QByteArray Tail;  // five bytes: a count text's target year, month, day and direction
  QByteArray Text;  // code-page bytes, or 2-byte card codes, by the card's own setting
};
std::optional<TextItem> ReadTextItem(QByteArrayView frame);
// The height in dots of the card's built-in font a text item names by its size code (2 is its 16-dot
// font); 0 for a code the card has no font for.
int TextFontDots(uint8_t code);

// ---- templates: the card fills in the digits itself ----

struct TemplateField {
  uint8_t Code = 0;  // which digit or name goes there (17 tens of hours, 21 weekday ...)
  int X = 0, Y = 0;  // screen dots, two's complement (a field may start left of the screen)
};

struct TemplateContent {
  std::vector<TemplateField> Fields;
  int MaxWidth = 0, MaxHeight = 0;
  std::vector<DotPage> Glyphs;  // digits, then weekday names or signs, each at its own size
  DotPage Background;           // the static text of the template, over the area
};

// Reads the joined content of a template item shown in area: a table of 97 bytes holding 6-byte field
// records (code, 0, x, y; a code of 0 ends them), the glyph table (its length, the largest width and
// height, then per glyph its width, height and planes in a slot as long as the largest glyph's planes,
// rows padded to whole bytes), then the background planes over the area widened to byte columns.
// nullopt when a part is cut short or the glyph table does not add up.
std::optional<TemplateContent> ReadTemplateContent(QByteArrayView content, const AreaRect& area, int planes);

// What the card fills a template's fields with at one moment.
struct TemplateValues {
  int Year = 2000, Month = 1, Day = 1, Hour = 0, Minute = 0, Second = 0;
  int WeekDay = 1;  // 1 Monday .. 7 Sunday
  int Days = 0;     // a countdown's days to go
  int Temperature = 0, Humidity = 0;
};

// The glyph (its place in the table) the card draws for a field code; -1 for a code it does not know.
// Digits are 0..9 and come first; then the weekday names from Monday, or "+" and "-".
int GlyphOfField(uint8_t code, const TemplateValues& values);

// What the card shows of a template: its background with, for each field, the field's glyph written
// over the glyph's box (dark dots too), all cut at the area's edges.
DotPage ComposeTemplate(const TemplateContent& content, const AreaRect& area, const TemplateValues& values);

// Frames of an animated background: each the area widened to byte columns sampled at every fourth
// dot, its planes' rows running on without padding. nullopt when the content is too short.
std::optional<std::vector<DotPage>> ReadBackgroundFrames(QByteArrayView content, const AreaRect& area, int frames,
                                                         int planes);

}  // namespace tavrino::cardside
