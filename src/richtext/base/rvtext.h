#pragma once
#include <QByteArray>
#include <QIODevice>
#include <QSize>
#include <QString>
#include <QStringView>

#include "richtext/base/rvcodepage.h"
#include "richtext/base/rvtypes.h"

namespace tavrino::rv {

class TCanvas;
class TRVGraphicInterface;

// The system answers as the platform fixes them (NT family, 6.1). Zero-width spaces and word joiners count
// as invisible only before Vista; the soft hyphen always does.
inline constexpr bool IsWinNTFamily = true;
inline bool IsVistaOrLater = true;

// Item text: raw UTF-16LE bytes for items with rvioUnicode, 8-bit text otherwise. Positions are 1-based
// and counted in characters; ranges beyond the text are cut to it.
int ItemTextLength(const TRVRawByteString& s, TRVItemOptions options);
TRVRawByteString ItemTextCopy(const TRVRawByteString& s, int from, int count, TRVItemOptions options);
void ItemTextDelete(TRVRawByteString& s, int from, int count, TRVItemOptions options);
void ItemTextInsert(const TRVRawByteString& sub, TRVRawByteString& s, int position, TRVItemOptions options);
bool ItemTextCharIsSpace(const TRVRawByteString& s, int position, TRVItemOptions options);
QString ItemTextToString(const TRVRawByteString& s, bool isUnicode, TRVCodePage codePage);
TRVRawByteString StringToItemText(const QString& s, bool isUnicode, TRVCodePage codePage);
int ItemTextWidth(const TRVRawByteString& s, TCanvas& canvas, TRVItemOptions options, TRVGraphicInterface& gi);
// How many characters fit into maxExtent pixels; pDX (optional) receives the cumulative extents.
void GetItemTextFit(TCanvas& canvas, const TRVRawByteString& s, int maxExtent, TRVGraphicInterface& gi,
                    TRVItemOptions options, int* pDX, int& fit);

// Conversions; odd-length raw UTF-16 raises EDaruZadeError "Can't perform Unicode operation".
void CheckRawUnicodeLength(const TRVRawByteString& s);
QString RawUnicodeToString(const TRVRawByteString& s);
TRVRawByteString StringToRawUnicode(QStringView s);
// An unavailable code page falls back to the ANSI one; bytes it cannot decode become "?".
TRVRawByteString AnsiToRawUnicode(TRVCodePage codePage, const TRVAnsiString& s);
TRVAnsiString RawUnicodeToAnsi(TRVCodePage codePage, const TRVRawByteString& s);
TRVRawByteString KeyboardAnsiToRawUnicode(const TRVAnsiString& s);
TRVRawByteString SymbolAnsiToRawUnicode(const TRVAnsiString& s);
QByteArray AnsiToUTF8(TRVCodePage codePage, const TRVAnsiString& s);
bool CanConvertToCodePage(TRVCodePage codePage, const TRVRawByteString& s);
void SwapByteOrder(char16_t* p, int count);
// Moves p past a byte-order mark; a reversed one also swaps the count - 1 units after it.
void ApplyUnicodeBOM(char16_t*& p, int count);
const char16_t* FindWideChar(const char16_t* p, char16_t ch, int count);
const char16_t* FindWideSubstring(const char16_t* buffer, const char16_t* sub, int bufferLength, int subLength);

TRVCodePage CharsetToCodePage(int charset);
int CharsetToLanguage(int charset);
int LocaleFromPrimaryLanguage(int language);
TRVCodePage GetKeyboardCodePage();

// HTML of Unicode item text: ASCII with numeric references, or UTF-8.
TRVAnsiString RawUnicodeToHTMLEntities(const TRVRawByteString& s, bool isHTMLCode, bool spaceAtEndIsHard);
QByteArray RawUnicodeToUTF8HTML(const TRVRawByteString& s, bool isHTMLCode, bool spaceAtEndIsHard);

// 0 odd size, 1 UTF-16, 2 not UTF-16, 3 empty, 4 error.
int TestStreamUnicode(QIODevice& stream);
int TestFileUnicode(const QString& fileName);
int TestBytesUnicode(const QByteArray& s);
bool StreamHasUTF8BOM(QIODevice& stream);
bool FileHasUTF8BOM(const QString& fileName);

// The characters of a text item as drawn: all caps applied, non-breaking hyphens as "-", soft hyphens shown
// or turned into "-" at a line end, invisible characters optionally deleted (pos1 and pos2 follow).
void PrepareDisplayTextEx(const TRVRawByteString& text, bool unicodeStyle, bool allCaps, bool atLineEnd,
                          TRVRawByteString& output, int& pos1, int& pos2, bool deleteInvisible, bool showSpecial);
TRVRawByteString PrepareDisplayText(const TRVRawByteString& text, bool unicodeStyle, bool allCaps, bool atLineEnd,
                                    bool deleteInvisible, bool showSpecial);

bool IsInvisibleChar(char16_t c);
// Extent of UTF-16 text without its invisible characters.
void GetTextWidthW(TCanvas& canvas, QStringView text, TRVGraphicInterface& gi, QSize& size);
// Fit of raw item text (8-bit or UTF-16 by options) into maxExtent, invisible characters taking no room.
void GetTextFit(TCanvas& canvas, QByteArrayView raw, TRVGraphicInterface& gi, QSize& size, TRVItemOptions options,
                int* pDX, int& fit, int maxExtent);

// The code units of raw UTF-16LE bytes (a trailing odd byte is ignored).
QString RawUnicodeView(QByteArrayView raw);
// UTF-8 in which an unpaired surrogate becomes "?".
QByteArray ToUtf8Checked(QStringView s);

}  // namespace tavrino::rv
