/*
 * Converts the pieces of RVF text and data between memory and their stored form: hex digits, sized
 * binary blocks, escaped strings, tags and graphics. Writers send bytes to a QIODevice, while the
 * parsers take a view by reference and move its start past what they have read, so calls must
 * follow the order of the fields in the line. The end of the view and a zero byte both end a line
 * for the parsers. Strings are therefore encoded so that they hold no line break or zero byte, and
 * decoding undoes this. Failures are reported by a false result or a shortened text, but a broken
 * sized block throws.
 */
#include "richtext/base/rvfprimitives.h"

#include <QtEndian>
#include <array>

#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvcodepage.h"
#include "richtext/base/rvstrings.h"
#include "richtext/base/rvtext.h"

namespace tavrino::rv {

// Returns -1 for a character that is no digit, so callers can test for a negative value. Both
// letter cases are read, though the writers here use capitals.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

// The value of every byte as a hexadecimal digit, -1 for the bytes that are none.
const std::array<int8_t, 256> kHexValues = [] {
  std::array<int8_t, 256> values{};
  for (int c = 0; c < 256; ++c) values[size_t(c)] = static_cast<int8_t>(HexDigitValue(static_cast<char>(c)));
  return values;
}();

// The byte of two hex digits, or -1.
int HexPair(char hi, char lo) {
  // The casts matter: where char is signed, a byte above 127 would give a negative index into the
  // table.
  const int h = kHexValues[static_cast<unsigned char>(hi)], l = kHexValues[static_cast<unsigned char>(lo)];
  return h < 0 || l < 0 ? -1 : h * 16 + l;
}

// The two digits of every byte value, so that a byte costs one lookup and two stores.
const std::array<std::array<char, 2>, 256> kHexPairs = [] {
  std::array<std::array<char, 2>, 256> pairs{};
  for (int b = 0; b < 256; ++b) pairs[size_t(b)] = {kHexDigits[b >> 4], kHexDigits[b & 15]};
  return pairs;
}();

// Adds to what out already holds and grows it only once. Byte 2F becomes the characters 2 and F.
void AppendHex(QByteArray& out, const char* data, qsizetype size) {
  const qsizetype at = out.size();
  out.resize(at + size * 2);
  char* p = out.data() + at;
  for (qsizetype i = 0; i < size; ++i, p += 2) {
    const std::array<char, 2>& pair = kHexPairs[static_cast<unsigned char>(data[i])];
    p[0] = pair[0];
    p[1] = pair[1];
  }
}

// This must be tested before front() is used, as an empty view has no first character.
bool AtLineEnd(QByteArrayView p) { return p.isEmpty() || p.front() == '\0'; }

}  // namespace

void WriteTextToStream(QIODevice& stream, QByteArrayView s) {
  if (!s.isEmpty()) stream.write(s.data(), s.size());
}

void WriteLineToStream(QIODevice& stream, QByteArrayView s) {
  WriteTextToStream(stream, s);
  WriteTextToStream(stream, RVFLineEnd);
}

// With unicode set, s holds the bytes of 16-bit units. Zero characters are replaced by a question
// mark, because a zero ends the line for a reader. Only raw Unicode text gets a different line
// end; the other three forms end with RVFLineEnd.
void WriteRVFItemTextLine(QIODevice& stream, const TRVRawByteString& s, bool unicode, bool hex) {
  QByteArray text = s;
  if (unicode) {
    // Whole code units only; an odd trailing byte is not a character. The text is copied only when it
    // holds such a unit.
    const char* c = s.constData();
    // A unit is zero only when both its bytes are: 41 00 is a letter and stays, while 00 00
    // becomes 3F 00. Stepping by 2 keeps the zero half of one unit from pairing with the next.
    for (qsizetype i = 0; i + 1 < s.size(); i += 2)
      if (c[i] == '\0' && c[i + 1] == '\0') text[i] = '?';
    if (hex) {
      // The digits and the line end go out in one write.
      QByteArray line;
      line.reserve(text.size() * 2 + RVFLineEnd.size());
      AppendHex(line, text.constData(), text.size());
      line.append(RVFLineEnd);
      WriteTextToStream(stream, line);
    } else {
      WriteTextToStream(stream, text);
      // The line end is a 16-bit unit too, U+2029 with its low byte first, so the text stays
      // readable in whole units.
      WriteTextToStream(stream, QByteArrayView("\x29\x20", 2));
    }
  } else {
    text.replace('\0', '?');
    WriteLineToStream(stream, hex ? StringToHex(text) : text);
  }
}

// The size goes first as four bytes, low byte first on every machine, so that a reader knows how
// much follows.
void WriteSizedStream(const TRVMemoryStream& memStream, QIODevice& stream) {
  const qint32 size = qToLittleEndian<qint32>(memStream.Size());
  stream.write(reinterpret_cast<const char*>(&size), 4);
  WriteTextToStream(stream, QByteArrayView(memStream.Memory(), memStream.Size()));
}

QByteArray MemoryStreamToHex(const TRVMemoryStream& stream) {
  QByteArray out;
  AppendHex(out, stream.Memory(), stream.Size());
  return out;
}

QByteArray StringToHex(QByteArrayView s) {
  QByteArray out;
  AppendHex(out, s.data(), s.size());
  return out;
}

// An odd length is refused before the stream is touched. A bad digit is found only on the way,
// when the stream already has its new size and the bytes before it, so its content must not be
// relied on after false.
bool HexToMemoryStream(QByteArrayView s, TRVMemoryStream& stream) {
  if (s.size() % 2 != 0) return false;
  const auto count = static_cast<int32_t>(s.size() / 2);
  stream.SetSize(count);
  char* out = stream.Memory();
  for (int32_t i = 0; i < count; ++i) {
    const int b = HexPair(s[2 * i], s[2 * i + 1]);
    if (b < 0) return false;
    out[i] = static_cast<char>(b);
  }
  return true;
}

// Unlike HexToMemoryStream this keeps what came before a bad pair: "41ZZ42" gives the single byte
// 41. An odd length gives an empty result, so the caller cannot tell it from empty input.
QByteArray HexToString(QByteArrayView s) {
  QByteArray out;
  if (s.size() % 2 != 0) return out;
  // Decoded straight into place; a pair that is no byte ends the text there.
  out.resize(s.size() / 2);
  char* o = out.data();
  const char* p = s.data();
  qsizetype n = 0;
  for (; n < out.size(); ++n) {
    const int b = HexPair(p[2 * n], p[2 * n + 1]);
    if (b < 0) break;
    o[n] = static_cast<char>(b);
  }
  out.truncate(n);
  return out;
}

// Four digits per UTF-16 unit, highest first: U+00E9 becomes 00E9. Characters outside the basic
// plane take eight digits, as two surrogates.
QByteArray UnicodeToHex4(QStringView s) {
  QByteArray out;
  out.reserve(s.size() * 4);
  for (QChar c : s) {
    const char16_t u = c.unicode();
    for (int shift = 12; shift >= 0; shift -= 4) out.append(kHexDigits[(u >> shift) & 15]);
  }
  return out;
}

// The reverse of UnicodeToHex4. A length that is no multiple of 4 gives an empty string, and a
// group with a bad digit ends the text before it.
QString Hex4ToUnicode(QByteArrayView s) {
  QString out;
  if (s.size() % 4 != 0) return out;
  out.reserve(s.size() / 4);
  for (qsizetype i = 0; i + 3 < s.size(); i += 4) {
    const int hi = HexPair(s[i], s[i + 1]), lo = HexPair(s[i + 2], s[i + 3]);
    if (hi < 0 || lo < 0) break;
    out.append(QChar(static_cast<char16_t>(hi << 8 | lo)));
  }
  return out;
}

std::unique_ptr<TRVMemoryStream> StringToMemoryStream(QByteArrayView s) {
  auto stream = std::make_unique<TRVMemoryStream>();
  if (!s.isEmpty()) stream->Write(s.data(), static_cast<int32_t>(s.size()));
  // Writing leaves the position at the end; it is set back so that the caller can read from the
  // start.
  stream->SetPosition(0);
  return stream;
}

// Replaces byte for byte, so the length stays the same and the text fits on one line.
QByteArray EscapeRVFLineBreaks(QByteArrayView s) {
  QByteArray out = s.toByteArray();
  for (char& c : out) {
    if (c == '\r') c = '\x01';
    else if (c == '\n') c = '\x02';
  }
  return out;
}

QByteArray UnescapeRVFLineBreaks(QByteArrayView s) {
  QByteArray out = s.toByteArray();
  for (char& c : out) {
    if (c == '\x01') c = '\r';
    else if (c == '\x02') c = '\n';
  }
  return out;
}

// CR and LF go as the bytes 1 and 2. U+0000 would end the line as well, and U+0001 and U+0002 would read
// back as line ends: these three go as C0 80, C0 81 and C0 82, which no UTF-8 text holds otherwise.
QByteArray EncodeRVFString(QStringView s) {
  QByteArray out;
  // The test for c >= 0 is needed where char is signed, as the bytes of non-ASCII characters are
  // negative there and would pass c <= 2. The value picks its pair from the six bytes: 1 takes the
  // two at offset 2, C0 81.
  for (char c : ToUtf8Checked(s)) {
    if (c == '\r')
      out += '\x01';
    else if (c == '\n')
      out += '\x02';
    else if (c >= 0 && c <= 2)
      out += QByteArrayView("\xC0\x80\xC0\x81\xC0\x82", 6).sliced(2 * c, 2);
    else
      out += c;
  }
  return out;
}

// The utf8 flag must match how the text was written. Without it the bytes are taken as text in the
// system's ANSI code page, with only the line breaks restored.
QString DecodeRVFString(QByteArrayView s, bool utf8) {
  if (!utf8) return CodePageToUnicode(CP_ACP, UnescapeRVFLineBreaks(s));
  QByteArray bytes;
  bytes.reserve(s.size());
  // The C0 pairs are turned back before the UTF-8 conversion, which would treat them as invalid:
  // C0 81 becomes the byte 01. Because this is one pass, a restored 01 is not mistaken for a line
  // break. A C0 followed by something else is copied as it is.
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\x01')
      bytes += '\r';
    else if (c == '\x02')
      bytes += '\n';
    else if (uint8_t(c) == 0xC0 && i + 1 < s.size() && uint8_t(s[i + 1]) >= 0x80 && uint8_t(s[i + 1]) <= 0x82)
      bytes += char(s[++i] - char(0x80));
    else
      bytes += c;
  }
  return QString::fromUtf8(bytes);
}

// A tag whose type does not match the mode is written as 0. Strings are put in quotes, which lets
// spaces and a text of "0" survive reading.
QByteArray FormatRVFTag(bool tagsArePChars, const TRVTag& tag) {
  if (const auto* number = std::get_if<int32_t>(&tag)) {
    // A string tag of nothing is written as "0" as well.
    return IntToStrA(tagsArePChars ? 0 : *number);
  }
  const QString& text = std::get<QString>(tag);
  if (!tagsArePChars) return IntToStrA(0);
  if (text.isEmpty()) return QByteArray("0");
  // Quotes inside the text are doubled, so a"b is written as "a""b". ExtractQuotedStrA turns them
  // back.
  QString quoted = text;
  quoted.replace(u'"', QStringLiteral("\"\""));
  return EncodeRVFString(QStringLiteral("\"%1\"").arg(quoted));
}

bool AtRVFLineEnd(QByteArrayView p) { return AtLineEnd(p); }

// Reads up to a space or the line end and skips a single space after it: from "12 ab" it takes 12
// and leaves "ab". A zero byte is not skipped, so later calls still see the line end. The result
// is false for an empty token, as with two spaces in a row.
bool ReadRVFToken(QByteArrayView& p, QByteArray& s) {
  qsizetype n = 0;
  while (n < p.size() && p[n] != ' ' && p[n] != '\0') ++n;
  s = p.first(n).toByteArray();
  p = p.sliced(n);
  if (!p.isEmpty() && p.front() == ' ') p = p.sliced(1);
  return !s.isEmpty();
}

// Skips one space after the number, so the next field can be read directly: "-12 7" gives -12 and
// leaves "7". If another character follows the digits, the result is false and value is unchanged,
// but p has already moved.
bool ParseRVFInteger(QByteArrayView& p, int32_t& value) {
  if (AtLineEnd(p) || (p.front() != '-' && (p.front() < '0' || p.front() > '9'))) return false;
  const bool negative = p.front() == '-';
  if (negative) p = p.sliced(1);
  // Wraps around on overflow, as the stored numbers are never that long.
  uint32_t v = 0;
  while (!AtLineEnd(p)) {
    const char c = p.front();
    if (c == ' ') {
      p = p.sliced(1);
      break;
    }
    if (c < '0' || c > '9') return false;
    v = v * 10u + static_cast<uint32_t>(c - '0');
    p = p.sliced(1);
  }
  // The sign is applied in unsigned arithmetic, which wraps in a defined way; this also lets
  // 2147483648 with a minus become the smallest int32_t.
  value = static_cast<int32_t>(negative ? 0u - v : v);
  return true;
}

// If the text does not start with the quote, s is empty and p stays. Otherwise p ends just after
// the closing quote, or at the line end when there is none. From "a""b" c it takes a"b and leaves
// the space before c.
void ExtractQuotedStrA(QByteArrayView& p, char quote, QByteArray& s) {
  s.clear();
  if (AtLineEnd(p) || p.front() != quote) return;
  qsizetype i = 1;
  while (i < p.size() && p[i] != '\0') {
    if (p[i] == quote) {
      if (i + 1 < p.size() && p[i + 1] == quote) {
        s.append(quote);
        i += 2;
        continue;
      }
      p = p.sliced(i + 1);
      return;
    }
    s.append(p[i]);
    ++i;
  }
  p = p.sliced(i);
}

// Skips the separating space as ReadRVFToken does, so quoted and plain fields can follow each
// other.
void ParseRVFQuotedString(QByteArrayView& p, QByteArray& s) {
  ExtractQuotedStrA(p, '"', s);
  if (!p.isEmpty() && p.front() == ' ') p = p.sliced(1);
}

// With tagsArePChars the tag becomes a string, or the integer 0 for no tag; otherwise it becomes
// an integer. On false the tag keeps its old value, though p may have moved.
bool ReadRVFTag(QByteArrayView& p, bool tagsArePChars, bool allowQuoted, bool utf8, TRVTag& tag) {
  if (!tagsArePChars) {
    // A plain decimal number, as integer tags are written, reads the same in every encoding.
    qsizetype n = 0;
    if (n < p.size() && p[n] == '-') ++n;
    // At most nine digits are taken here, as 999999999 still fits an int32_t. A longer number
    // stops at a digit instead of a space or line end, fails the test below and goes through the
    // general conversion.
    const qsizetype firstDigit = n;
    while (n < p.size() && n - firstDigit < 9 && p[n] >= '0' && p[n] <= '9') ++n;
    if (n > firstDigit && (n == p.size() || p[n] == ' ' || p[n] == '\0')) {
      int32_t value = 0;
      for (qsizetype i = firstDigit; i < n; ++i) value = value * 10 + (p[i] - '0');
      tag = p[0] == '-' ? -value : value;
      p = p.sliced(n);
      if (!p.isEmpty() && p.front() == ' ') p = p.sliced(1);
      return true;
    }
  }
  QByteArray text;
  bool quoted = false;
  if (allowQuoted && !AtLineEnd(p) && p.front() == '"') {
    ParseRVFQuotedString(p, text);
    // Remembered because only an unquoted 0 means no tag; a quoted "0" is a real text and is kept
    // as a string.
    quoted = true;
  } else if (!ReadRVFToken(p, text)) {
    return false;
  }
  const QString decoded = DecodeRVFString(text, utf8);
  if (!tagsArePChars) {
    try {
      // Text that is no number makes the conversion throw, which is reported as a plain false to
      // match the other failures.
      tag = StrToIntA(decoded.toUtf8());
    } catch (const EConvertError&) {
      return false;
    }
    return true;
  }
  // An empty string is no tag, as an unquoted 0 is.
  if (decoded.isEmpty() || (!quoted && decoded == u"0"))
    tag = int32_t{0};
  else
    tag = decoded;
  return true;
}

// Three bytes are written as 03 00 00 00 followed by the bytes themselves. An empty block still
// gets its size of 0, which the reader needs.
void WriteSizedBlock(QIODevice& stream, QByteArrayView bytes) {
  char size[4];
  qToLittleEndian<qint32>(static_cast<qint32>(bytes.size()), size);
  stream.write(size, 4);
  stream.write(bytes.data(), bytes.size());
}

// The binary form has no line end, as its size says where it stops; the hex form is an ordinary
// line.
void WriteBlockLine(QIODevice& stream, QByteArrayView bytes, bool binary) {
  if (binary) {
    WriteSizedBlock(stream, bytes);
  } else {
    WriteLineToStream(stream, StringToHex(bytes));
  }
}

QByteArray GraphicToString(const TGraphic& graphic) { return graphic.SaveToBytes(); }

void LoadGraphicFromString(const QByteArray& s, TGraphic& graphic) { graphic.LoadFromBytes(s); }

QByteArray GraphicToHex(const TGraphic& graphic) { return StringToHex(graphic.SaveToBytes()); }

// The graphic is loaded even when the decoding failed, with whatever the stream then holds, so the
// caller has to check the result.
bool LoadGraphicFromHex(QByteArrayView s, TGraphic& graphic) {
  TRVMemoryStream ms;
  const bool decoded = HexToMemoryStream(s, ms);
  graphic.LoadFromBytes(ms.Bytes());
  return decoded;
}

void SaveGraphicToSizedBlock(QIODevice& stream, const TGraphic& graphic) { WriteSizedBlock(stream, graphic.SaveToBytes()); }

void LoadGraphicFromSizedBlock(QIODevice& stream, TGraphic& graphic) {
  char size[4];
  if (stream.read(size, 4) != 4) throw EStreamError(QStringLiteral("Stream read error"));
  const qint32 n = qFromLittleEndian<qint32>(size);
  // The size is checked against what is left before the read, so a damaged one cannot ask for a
  // huge buffer. Sequential devices cannot tell how much will still come, so for them only the
  // length check after the read applies.
  if (n < 0 || (!stream.isSequential() && n > stream.bytesAvailable()))
    throw EStreamError(QStringLiteral("Stream read error"));
  const QByteArray bytes = stream.read(n);
  if (bytes.size() != n) throw EStreamError(QStringLiteral("Stream read error"));
  // Reached only with the complete block, so the graphic is not touched when the stream is cut
  // short.
  graphic.LoadFromBytes(bytes);
}

}  // namespace tavrino::rv
