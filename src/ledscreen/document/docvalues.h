#pragma once
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QTime>
#include <cstdint>
#include <vector>

#include "platform/base/colors.h"
#include "platform/base/errors.h"
#include "platform/base/freenode.h"

namespace tavrino {

// Failures of reading or writing the values of a screen document (bad pictures, packed rich text,
// week texts, identities). Missing attributes stay EXmlError, the XML layer's own failure.
class EScreenDocError : public Exception {
 public:
  using Exception::Exception;
};

// ---- integers and colours ----

QString IntToText(int value);
// Decimal text; anything else fails with "'x' is not a valid integer value".
int TextToInt(const QString& text);
// 0x00BBGGRR as decimal text ("255" is pure red).
inline QString ColorToText(TColor color) { return IntToText(color); }
inline TColor TextToColor(const QString& text) { return TextToInt(text); }

// ---- Booleans ----

// Writers differ in the form they use; every reader accepts all of them.
enum class TBoolForm { bfTrueFalse, bfLowerCase, bfNumber };  // "True"/"False", "true"/"false", "-1"/"0"
QString BoolToText(bool value, TBoolForm form = TBoolForm::bfTrueFalse);
// "0" false, any other integer true, "True"/"False" in any case; anything else fails.
bool TextToBool(const QString& text);
// As TextToBool, but a text that is no Boolean gives the default.
bool TextToBoolDef(const QString& text, bool def);

// ---- dates and times ----

QString DateToText(const QDate& date);          // "yyyy-MM-dd"
QString TimeToText(const QTime& time);          // "H:mm:ss"
QString DateTimeToText(const QDateTime& time);  // "yyyy-MM-dd H:mm:ss"
// Readers take "-" and ":" as separators, hours with or without a leading zero and seconds optional;
// a text that does not parse gives the current date or time, as the stored documents expect.
QDate TextToDate(const QString& text);
QTime TextToTime(const QString& text);
// A date alone is midnight of that day.
QDateTime TextToDateTime(const QString& text);
// The same, without the fallback: an invalid value when the text does not parse.
QDate ParseDocDate(const QString& text);
QTime ParseDocTime(const QString& text);
QDateTime ParseDocDateTime(const QString& text);

// ---- Base64 data ----

// Standard alphabet with "=" padding, CR LF after every 76 characters (also after a last line of 76).
QString EncodeBase64Lines(const QByteArray& data);
// Ignores line breaks and blanks; any other character outside the alphabet or bad padding fails.
QByteArray DecodeBase64Lines(const QString& text);

// ---- pictures ----

// A picture as documents hold it: a complete BMP file or a complete GIF file.
struct TDocPicture {
  enum TKind { pkEmpty, pkBitmap, pkGif };
  TKind Kind = pkEmpty;
  QByteArray Data;  // the file bytes as stored
  QImage Bitmap;    // decoded BMP (empty for GIF: the GIF codec decodes Data)

  bool IsEmpty() const { return Kind == pkEmpty; }
  bool IsGif() const { return Kind == pkGif; }
};

// Empty text gives an empty picture; a first decoded byte "G" or "g" a GIF, anything else a BMP.
// Corrupt Base64, a BMP that does not decode or a GIF without its signature fails with a clear text.
TDocPicture Base64ToGraphic(const QString& text);
QString GraphicToBase64(const TDocPicture& picture);
// A bitmap as a complete BMP file.
QByteArray BitmapToBmpBytes(const QImage& image);
TDocPicture PictureFromBitmap(const QImage& image);
TDocPicture PictureFromGifBytes(const QByteArray& gif);
// Stores the picture as the node's text: a GIF as GIF data, anything else as BMP data.
void GraphicToXmlNode(const IFreeNode& node, const TDocPicture& picture);

// ---- packed rich text ----

// Length (4 bytes, little-endian) of the document, then the document zlib-compressed at level 1.
QByteArray PackRVF(const QByteArray& rvf);
// Inverse of PackRVF. An empty stream gives an empty document. A length above kMaxRVFSize, or a stream
// that does not inflate to exactly the stored length, fails.
QByteArray UnpackRVF(const QByteArray& packed);
inline constexpr qsizetype kMaxRVFSize = 64 * 1024 * 1024;
// The text form kept in "内容": Base64 data of the packed document.
QString RVFToBase64(const QByteArray& rvf);
QByteArray Base64ToRVF(const QString& text);

// ---- play weekdays and periods of a program ----

// Bits of the weekdays: Monday is bit 0, Sunday bit 6.
enum : uint8_t { wdMonday = 1, wdTuesday = 2, wdWednesday = 4, wdThursday = 8, wdFriday = 16, wdSaturday = 32,
                 wdSunday = 64, wdAllDays = 127 };
// Exactly 8 characters beginning with "1".
bool IsValidWeekString(const QString& text);
// Characters 2 to 8 are Monday to Sunday; a text that is not valid means every day; a text that is
// empty after trimming fails with the language text of "配置参数/播放时间限制".
uint8_t WeekTextToDays(const QString& text);
QString DaysToWeekText(uint8_t days);

struct TPlayPeriod {
  QTime From, To;
  bool operator==(const TPlayPeriod&) const = default;
};
// Comma text of "H:mm-H:mm" items; each side gets ":00" and is read as "H:mm:ss" (a side that does not
// parse is the current time of day).
std::vector<TPlayPeriod> ParsePeriodList(const QString& text);
QString PeriodListToText(const std::vector<TPlayPeriod>& periods);

// ---- identities ----

// prefix + the unsigned decimal StreamCRC32 of a GUID's registry text ("{XXXXXXXX-XXXX-...}", upper case).
QString IdentityFromGuidText(QChar prefix, const QString& guidText);
// "N" + the value of a new GUID: programs and areas.
QString NewNodeID();
// "P" + the same: a screen document opened without an identity.
QString NewScreenID();

// Only the forms the system writes ("N" or "P" followed by decimal digits) may become part of a path.
bool IsFileSafeID(const QString& id);
// "tmp\" + id + ".gif", the cool-word GIF of an area; an id of another form fails.
QString CoolWordGifName(const QString& areaID);

}  // namespace tavrino
