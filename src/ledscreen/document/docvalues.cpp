/*
 * Converts between the texts a screen document stores and the values the program works with, and
 * makes the identities of nodes and screens. Bad input is met in one of three ways: the ParseDoc
 * functions return an invalid value, the TextTo functions for dates and times put the clock in its
 * place, and damaged Base64, pictures or rich text throw EScreenDocError. Pictures and rich text
 * share one pair of Base64 functions; rich text is also compressed before encoding and unpacked
 * after decoding. A change to a writer must keep its reader in step, since stored texts pass
 * through both.
 */
#include "ledscreen/document/docvalues.h"

#include <zlib.h>

#include <algorithm>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>
#include <QUuid>

#include "platform/base/crc32.h"
#include "platform/system/dmservices.h"
#include "platform/base/strutils.h"

namespace tavrino {

// ---- integers ----

QString IntToText(int value) { return QString::number(value); }

int TextToInt(const QString& text) { return StrToInt(text); }

// ---- Booleans ----

QString BoolToText(bool value, TBoolForm form) {
  // TryTextToBool reads all three forms back, -1 included, because any number other than 0 counts
  // as true.
  switch (form) {
    case TBoolForm::bfLowerCase:
      return value ? QStringLiteral("true") : QStringLiteral("false");
    case TBoolForm::bfNumber:
      return value ? QStringLiteral("-1") : QStringLiteral("0");
    case TBoolForm::bfTrueFalse:
      break;
  }
  return value ? QStringLiteral("True") : QStringLiteral("False");
}

namespace {
// Leaves value alone when it returns false. An empty text is neither a word nor a number, so it
// fails too.
bool TryTextToBool(const QString& text, bool& value) {
  const QString t = text.trimmed();
  if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
    value = true;
    return true;
  }
  if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
    value = false;
    return true;
  }
  bool ok = false;
  const qlonglong n = t.toLongLong(&ok, 10);
  if (!ok) return false;
  value = n != 0;
  return true;
}
}  // namespace

bool TextToBool(const QString& text) {
  bool value = false;
  if (!TryTextToBool(text, value))
    throw EScreenDocError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
  return value;
}

bool TextToBoolDef(const QString& text, bool def) {
  bool value = def;
  return TryTextToBool(text, value) ? value : def;
}

// ---- dates and times ----

QString DateToText(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

// The hour has no leading zero, as in 7:05:09; ParseDocTime takes one or two digits.
QString TimeToText(const QTime& time) { return time.toString(QStringLiteral("H:mm:ss")); }

QString DateTimeToText(const QDateTime& time) { return time.toString(QStringLiteral("yyyy-MM-dd H:mm:ss")); }

QDate ParseDocDate(const QString& text) {
  static const QRegularExpression re(QStringLiteral(R"(^\s*(\d{1,4})-(\d{1,2})-(\d{1,2})\s*$)"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return {};
  // The pattern checks only the shape. QDate checks the calendar, so 2024-02-30 matches and still
  // comes back invalid.
  return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

// Seconds may be left out and count as 0. As with dates, the range is left to the Qt type: 24:00
// fits the pattern but gives an invalid time.
QTime ParseDocTime(const QString& text) {
  static const QRegularExpression re(QStringLiteral(R"(^\s*(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?\s*$)"));
  const auto m = re.match(text);
  if (!m.hasMatch()) return {};
  return QTime(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
}

QDateTime ParseDocDateTime(const QString& text) {
  const QString t = text.trimmed();
  const qsizetype blank = t.indexOf(u' ');
  const QDate date = ParseDocDate(blank < 0 ? t : t.left(blank));
  if (!date.isValid()) return {};
  // A date alone means midnight, but a date followed by a time that does not parse makes the whole
  // value invalid.
  if (blank < 0) return QDateTime(date, QTime(0, 0));
  const QTime time = ParseDocTime(t.mid(blank + 1));
  if (!time.isValid()) return {};
  return QDateTime(date, time);
}

QDate TextToDate(const QString& text) {
  const QDate d = ParseDocDate(text);
  return d.isValid() ? d : QDate::currentDate();
}

// The clock stands in for a value that does not parse; in whole seconds, as documents store times, so
// that what is read writes and reads back the same.
QTime TextToTime(const QString& text) {
  const QTime t = ParseDocTime(text);
  if (t.isValid()) return t;
  const QTime now = QTime::currentTime();
  return QTime(now.hour(), now.minute(), now.second());
}

QDateTime TextToDateTime(const QString& text) {
  const QDateTime t = ParseDocDateTime(text);
  // TextToTime without a text falls back to the clock in whole seconds, which keeps milliseconds
  // out of this value as well.
  return t.isValid() ? t : QDateTime(QDate::currentDate(), TextToTime({}));
}

// ---- Base64 ----

QString EncodeBase64Lines(const QByteArray& data) {
  // 100 bytes become 136 characters: a line of 76 with its break, then 60 without one. 57 bytes
  // fill exactly one line, so that text ends with a break.
  const QByteArray plain = data.toBase64();
  QString out;
  out.reserve(plain.size() + plain.size() / 76 * 2);
  // Every full line ends with its break, the last one too; a short last line has none.
  for (qsizetype i = 0; i < plain.size(); i += 76) {
    out += QString::fromLatin1(plain.mid(i, 76));
    if (plain.size() - i >= 76) out += QStringLiteral("\r\n");
  }
  return out;
}

// Stricter than Qt's default decoding, which skips characters it does not know: only blanks, tabs
// and line breaks are passed over, and anything else outside the alphabet throws. An empty text
// gives empty data.
QByteArray DecodeBase64Lines(const QString& text) {
  QByteArray compact;
  compact.reserve(text.size());
  for (QChar c : text) {
    if (c == u'\r' || c == u'\n' || c == u' ' || c == u'\t') continue;
    const char16_t u = c.unicode();
    // Tested on the full 16-bit character, before the cast to char; U+0141 would otherwise be
    // narrowed to an A and accepted.
    const bool inAlphabet = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
                            u == u'+' || u == u'/' || u == u'=';
    if (!inAlphabet) throw EScreenDocError(QStringLiteral("The Base64 data holds the character '%1'").arg(c));
    compact.append(static_cast<char>(u));
  }
  if (compact.size() % 4 != 0)
    throw EScreenDocError(QStringLiteral("The Base64 data is cut short (%1 characters)").arg(compact.size()));
  // The alphabet test lets an equals sign through anywhere; one in the wrong place is caught here.
  auto result = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
  if (!result) throw EScreenDocError(QStringLiteral("The Base64 data is not well formed"));
  return *result;
}

// ---- pictures ----

TDocPicture Base64ToGraphic(const QString& text) {
  TDocPicture picture;
  QByteArray data;
  try {
    data = DecodeBase64Lines(text);
  } catch (const EScreenDocError& e) {
    throw EScreenDocError(QStringLiteral("The picture data is corrupt: ") + e.Message());
  }
  if (data.isEmpty()) return picture;
  // The first byte decides which format is expected, and so which error a damaged picture reports.
  // A GIF is kept as bytes and not decoded, so its Bitmap stays unset.
  if (data[0] == 'G' || data[0] == 'g') {
    if (data.size() < 6 || data.left(3).toUpper() != "GIF")
      throw EScreenDocError(QStringLiteral("The picture data is no GIF file"));
    picture.Kind = TDocPicture::pkGif;
    picture.Data = data;
    return picture;
  }
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "BMP");
  QImage image;
  if (data.size() < 14 || data[0] != 'B' || data[1] != 'M' || !reader.read(&image))
    throw EScreenDocError(QStringLiteral("The picture data is no BMP file"));
  picture.Kind = TDocPicture::pkBitmap;
  // The stored bytes are kept beside the decoded image, so that GraphicToBase64 writes an
  // unchanged picture back byte for byte.
  picture.Data = data;
  picture.Bitmap = image;
  return picture;
}

QString GraphicToBase64(const TDocPicture& picture) {
  switch (picture.Kind) {
    case TDocPicture::pkEmpty:
      return {};
    case TDocPicture::pkGif:
      return EncodeBase64Lines(picture.Data);
    case TDocPicture::pkBitmap:
      break;
  }
  // Data wins over Bitmap. Code that changes the Bitmap of a picture must also clear or renew
  // Data, or the old picture is stored.
  return EncodeBase64Lines(picture.Data.isEmpty() ? BitmapToBmpBytes(picture.Bitmap) : picture.Data);
}

QByteArray BitmapToBmpBytes(const QImage& image) {
  if (image.isNull()) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "BMP");
  // LED pictures have no alpha; a 24-bit file is what every reader of the stored documents takes.
  if (!writer.write(image.convertToFormat(QImage::Format_RGB888)))
    throw EScreenDocError(QStringLiteral("The picture cannot be written as BMP: ") + writer.errorString());
  return bytes;
}

TDocPicture PictureFromBitmap(const QImage& image) {
  TDocPicture picture;
  if (image.isNull()) return picture;
  picture.Kind = TDocPicture::pkBitmap;
  picture.Bitmap = image;
  picture.Data = BitmapToBmpBytes(image);
  return picture;
}

// The caller must pass the bytes of a GIF file. They are not examined here, and Base64ToGraphic
// refuses them later if the signature is missing.
TDocPicture PictureFromGifBytes(const QByteArray& gif) {
  TDocPicture picture;
  if (gif.isEmpty()) return picture;
  picture.Kind = TDocPicture::pkGif;
  picture.Data = gif;
  return picture;
}

void GraphicToXmlNode(const IFreeNode& node, const TDocPicture& picture) {
  if (!node) throw EScreenDocError(QStringLiteral("There is no node to store the picture in"));
  // An empty picture sets an empty text, which replaces a picture the node held before.
  node->SetText(GraphicToBase64(picture));
}

// ---- packed rich text ----

QByteArray PackRVF(const QByteArray& rvf) {
  // UnpackRVF applies the same limit to the stored length, so whatever is packed here passes that
  // test when it is read.
  if (rvf.size() > kMaxRVFSize)
    throw EScreenDocError(QStringLiteral("The rich text is too large to store (%1 bytes)").arg(rvf.size()));
  uLongf bound = compressBound(static_cast<uLong>(rvf.size()));
  QByteArray out(4 + static_cast<qsizetype>(bound), Qt::Uninitialized);
  const uint32_t n = static_cast<uint32_t>(rvf.size());
  // The length goes first, lowest byte first: 1000 bytes are stored as E8 03 00 00, followed by
  // the zlib stream.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
  if (compress2(reinterpret_cast<Bytef*>(out.data() + 4), &bound, reinterpret_cast<const Bytef*>(rvf.constData()),
                static_cast<uLong>(rvf.size()), 1) != Z_OK)
    throw EScreenDocError(QStringLiteral("The rich text cannot be packed"));
  // compress2 has replaced the upper estimate in bound with the real size, so the unused end is
  // dropped.
  out.resize(4 + static_cast<qsizetype>(bound));
  return out;
}

QByteArray UnpackRVF(const QByteArray& packed) {
  if (packed.isEmpty()) return {};
  if (packed.size() < 4) throw EScreenDocError(QStringLiteral("The packed rich text is cut short"));
  uint32_t n = 0;
  // Without the step through unsigned char, a byte such as E8 could be sign-extended and set all
  // the higher bits of n.
  for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(static_cast<unsigned char>(packed[i])) << (8 * i);
  if (n > static_cast<uint32_t>(kMaxRVFSize))
    throw EScreenDocError(QStringLiteral("The packed rich text claims %1 bytes, more than can be right").arg(n));
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw EScreenDocError(QStringLiteral("The packed rich text cannot be unpacked"));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData() + 4));
  z.avail_in = static_cast<uInt>(packed.size() - 4);
  // The output grows with what inflate really yields, never past the stored length plus one byte
  // (which shows a stream holding more than its length says), so a false length costs nothing.
  QByteArray out;
  constexpr qsizetype kChunk = 256 * 1024;
  int rc = Z_OK;
  while (rc == Z_OK && out.size() <= static_cast<qsizetype>(n)) {
    const qsizetype have = out.size();
    // For a stored length of 600000 the rooms are 262144, 262144 and 75713 if each is filled. The
    // room is at least 1, since the loop runs only while out holds no more than n bytes; even with
    // n bytes reached, inflate can still get to the end of its stream.
    const qsizetype room = std::min<qsizetype>(kChunk, static_cast<qsizetype>(n) + 1 - have);
    out.resize(have + room);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + have);
    z.avail_out = static_cast<uInt>(room);
    rc = inflate(&z, Z_NO_FLUSH);
    out.resize(have + room - static_cast<qsizetype>(z.avail_out));
    if (rc == Z_BUF_ERROR && z.avail_in == 0) break;  // cut short
  }
  // Comes before the checks below, because they throw and zlib's state has to be released first.
  inflateEnd(&z);
  const qsizetype produced = out.size();
  if (produced > static_cast<qsizetype>(n))
    throw EScreenDocError(QStringLiteral("The packed rich text holds more than its stored length"));
  if (rc != Z_STREAM_END) throw EScreenDocError(QStringLiteral("The packed rich text is corrupt"));
  if (produced != static_cast<qsizetype>(n))
    throw EScreenDocError(QStringLiteral("The packed rich text holds %1 bytes instead of %2").arg(produced).arg(n));
  return out;
}

// Empty rich text is stored as an empty text, without a length header, and UnpackRVF turns empty
// data back into empty rich text.
QString RVFToBase64(const QByteArray& rvf) { return rvf.isEmpty() ? QString() : EncodeBase64Lines(PackRVF(rvf)); }

QByteArray Base64ToRVF(const QString& text) {
  try {
    return UnpackRVF(DecodeBase64Lines(text));
  } catch (const EScreenDocError& e) {
    throw EScreenDocError(QStringLiteral("The rich text data is corrupt: ") + e.Message());
  }
}

// ---- weekdays and periods ----

bool IsValidWeekString(const QString& text) { return text.size() == 8 && text[0] == u'1'; }

// The leading 1 is only a marker; the seven characters after it map to bits 0 to 6. 11000001 sets
// bits 0 and 6 and gives 65. A blank text throws, while one of another length or without the
// marker counts as all days.
uint8_t WeekTextToDays(const QString& text) {
  if (text.trimmed().isEmpty()) throw EScreenDocError(LangText(QStringLiteral("配置参数/播放时间限制")));
  if (!IsValidWeekString(text)) return wdAllDays;
  uint8_t days = 0;
  for (int i = 0; i < 7; ++i)
    if (text[i + 1] == u'1') days |= static_cast<uint8_t>(1u << i);
  return days;
}

// The inverse of WeekTextToDays: 65 gives 11000001. Bit 7 is ignored.
QString DaysToWeekText(uint8_t days) {
  QString text(QStringLiteral("1"));
  for (int i = 0; i < 7; ++i) text += (days & (1u << i)) ? u'1' : u'0';
  return text;
}

std::vector<TPlayPeriod> ParsePeriodList(const QString& text) {
  std::vector<TPlayPeriod> periods;
  for (const QString& item : CommaTextSplit(text)) {
    const qsizetype dash = item.indexOf(u'-');
    const QString from = dash < 0 ? item : item.left(dash);
    const QString to = dash < 0 ? QString() : item.mid(dash + 1);
    // Items carry hours and minutes only, so 8:00-17:30 is parsed as 8:00:00 and 17:30:00. An end
    // that is missing or does not parse becomes the current time. The two ends are not put in
    // order.
    periods.push_back({TextToTime(from + QStringLiteral(":00")), TextToTime(to + QStringLiteral(":00"))});
  }
  return periods;
}

// Seconds are dropped, so a period survives writing and reading only to the minute: 8:00:30 comes
// back as 8:00:00.
QString PeriodListToText(const std::vector<TPlayPeriod>& periods) {
  QStringList items;
  for (const TPlayPeriod& p : periods)
    items << p.From.toString(QStringLiteral("H:mm")) + u'-' + p.To.toString(QStringLiteral("H:mm"));
  return CommaTextJoin(items);
}

// ---- identities ----

QString IdentityFromGuidText(QChar prefix, const QString& guidText) {
  return prefix + QString::number(StreamCRC32(guidText.toLatin1()));
}

namespace {
// The checksum covers the exact text, so the braces and capitals count; the same GUID written
// otherwise would give another identity.
QString NewGuidText() { return QUuid::createUuid().toString(QUuid::WithBraces).toUpper(); }
}  // namespace

QString NewNodeID() { return IdentityFromGuidText(u'N', NewGuidText()); }

QString NewScreenID() { return IdentityFromGuidText(u'P', NewGuidText()); }

bool IsFileSafeID(const QString& id) {
  // N and P are the prefixes given out above, and ten digits are enough for any 32-bit number (at
  // most 4294967295). \z rather than $ refuses a line break at the end.
  static const QRegularExpression re(QStringLiteral("\\A[NP][0-9]{1,10}\\z"));
  return re.match(id).hasMatch();
}

QString CoolWordGifName(const QString& areaID) {
  // The identity becomes part of a path, so the check comes first; it leaves no room for
  // separators or dots.
  if (!IsFileSafeID(areaID))
    throw EScreenDocError(QStringLiteral("'%1' is no area identity that can name a file").arg(areaID));
  return QStringLiteral("tmp\\") + areaID + QStringLiteral(".gif");
}

}  // namespace tavrino
