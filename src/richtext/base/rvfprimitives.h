#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>
#include <memory>

#include "richtext/base/rvclasses.h"
#include "richtext/base/rvtypes.h"

namespace tavrino::rv {

class TGraphic;

// Byte-level building blocks of RVF shared by every writer and reader of the component.

// The line end of RVF text lines.
inline constexpr QByteArrayView RVFLineEnd{"\r\n", 2};

void WriteTextToStream(QIODevice& stream, QByteArrayView s);
void WriteLineToStream(QIODevice& stream, QByteArrayView s);
// One text line of an item: NULs become "?"; text goes as hexadecimal text (hex), or else Unicode text as
// raw UTF-16 ended by U+2029 and 8-bit text as its bytes; text lines end with CR LF.
void WriteRVFItemTextLine(QIODevice& stream, const TRVRawByteString& s, bool unicode, bool hex);
// A 4-byte little-endian size, then the whole memory stream.
void WriteSizedStream(const TRVMemoryStream& memStream, QIODevice& stream);

// A 4-byte little-endian length, then the bytes.
void WriteSizedBlock(QIODevice& stream, QByteArrayView bytes);
// A block of bytes as the last data line: sized in binary mode, hexadecimal text otherwise.
void WriteBlockLine(QIODevice& stream, QByteArrayView bytes, bool binary);

// Graphics inside RVF: the bytes of the graphic's stream, as they are, as hexadecimal text, or as a sized
// block. The loaders raise what the graphic raises on bytes that are not its picture.
QByteArray GraphicToString(const TGraphic& graphic);
void LoadGraphicFromString(const QByteArray& s, TGraphic& graphic);
QByteArray GraphicToHex(const TGraphic& graphic);
// The graphic loads what decoded even when the text is not all hexadecimal; answers whether it all was.
bool LoadGraphicFromHex(QByteArrayView s, TGraphic& graphic);
void SaveGraphicToSizedBlock(QIODevice& stream, const TGraphic& graphic);
// EStreamError when the length is negative or runs past the end of the stream.
void LoadGraphicFromSizedBlock(QIODevice& stream, TGraphic& graphic);

// Hexadecimal text: upper-case digits when written, either case when read.
// The value of one digit, or -1 when c is none.
int HexDigitValue(char c);
QByteArray MemoryStreamToHex(const TRVMemoryStream& stream);
QByteArray StringToHex(QByteArrayView s);
// False for an odd length or at the first pair that is not two hex digits (the bytes before it stay).
bool HexToMemoryStream(QByteArrayView s, TRVMemoryStream& stream);
// Empty for an odd length; stops (and ends the result) at the first invalid pair.
QByteArray HexToString(QByteArrayView s);
QByteArray UnicodeToHex4(QStringView s);
// Empty unless the length is a multiple of 4; stops (and ends the result) at the first invalid group.
QString Hex4ToUnicode(QByteArrayView s);
std::unique_ptr<TRVMemoryStream> StringToMemoryStream(QByteArrayView s);

// Header-line strings: UTF-8 with CR as byte 1, LF as byte 2, and U+0000, U+0001 and U+0002 as C0 80,
// C0 81 and C0 82, so that they stay on one line and read back as they were.
QByteArray EncodeRVFString(QStringView s);
// Without utf8 the bytes are text in the system's 8-bit code page.
QString DecodeRVFString(QByteArrayView s, bool utf8);
QByteArray EscapeRVFLineBreaks(QByteArrayView s);
QByteArray UnescapeRVFLineBreaks(QByteArrayView s);

// Integer tags as decimal numbers; string tags quoted (inner quotes doubled) and encoded, "0" for none.
QByteArray FormatRVFTag(bool tagsArePChars, const TRVTag& tag);

// Header parsers. The cursor is the rest of the line: it ends at its end or at a NUL byte, and every parser
// moves it past what it consumed and never beyond it.
bool AtRVFLineEnd(QByteArrayView p);
// Up to a space or the end of the line; the space is consumed. True when the token is not empty.
bool ReadRVFToken(QByteArrayView& p, QByteArray& s);
// An optional "-" and digits, ended by a space (consumed) or the end of the line. Anything else gives False
// with the cursor on that character; nothing is consumed when the first character is neither.
bool ParseRVFInteger(QByteArrayView& p, int32_t& value);
// A quoted string with doubled quotes standing for one; empty and nothing consumed unless the cursor is on
// the quote. Without a closing quote the string runs to the end of the line.
void ExtractQuotedStrA(QByteArrayView& p, char quote, QByteArray& s);
// ExtractQuotedStrA with double quotes, then one following space.
void ParseRVFQuotedString(QByteArrayView& p, QByteArray& s);
// A tag field: quoted (when allowed) or a token. Integer tags must be numbers; for string tags an unquoted
// "0" means none.
bool ReadRVFTag(QByteArrayView& p, bool tagsArePChars, bool allowQuoted, bool utf8, TRVTag& tag);

}  // namespace tavrino::rv
