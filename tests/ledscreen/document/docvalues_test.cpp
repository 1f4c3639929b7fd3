/*
 * Checks the conversions between the text a screen document stores and the values in memory:
 * booleans, numbers, dates, Base64 data, pictures, packed rich text, week and period lists, and
 * identities. Most tests either write a value and read it back or run a table of named cases,
 * where SCOPED_TRACE puts the case name into a failure message. Damaged input is expected to end
 * in EScreenDocError, while the date and time readers fall back to the current moment instead. The
 * tests share no state and can run in whatever order; the week text test creates a TDMServices
 * because its error message comes from the language texts.
 */
#include "ledscreen/document/docvalues.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageWriter>

#include "platform/base/crc32.h"
#include "platform/system/dmservices.h"
#include "testsupport.h"

using namespace tavrino;

namespace {

// The value field counts only where valid is true; for a rejected text the table test checks the
// exception and both defaults instead.
struct BoolCase {
  const char* name;
  const char* text;
  bool valid;
  bool value;
};

// Numbers other than 0 read as true, words match in whatever case and blanks around them are
// dropped. A fraction such as 1.0 is rejected although it is numeric.
const BoolCase kBoolCases[] = {
    {"zero", "0", true, false},         {"minus_one", "-1", true, true},   {"one", "1", true, true},
    {"TrueFalse_false", "False", true, false}, {"lower_true", "true", true, true}, {"upper_TRUE", "TRUE", true, true},
    {"mixed_fAlSe", "fAlSe", true, false},     {"blanks", " 0 ", true, false},   {"other_number", "7", true, true},
    {"word", "yes", false, false},      {"empty", "", false, false},       {"float", "1.0", false, false},
};

}  // namespace

TEST(DocValues, BooleanReaderTable) {
  for (const BoolCase& c : kBoolCases) {
    SCOPED_TRACE(c.name);
    const QString text = QString::fromUtf8(c.text);
    if (c.valid) {
      EXPECT_EQ(TextToBool(text), c.value);
      // The default is the opposite of the expected result, so a reader that wrongly fell back to
      // it would show. For " 0 " the default is true and the answer must still be false.
      EXPECT_EQ(TextToBoolDef(text, !c.value), c.value);
    } else {
      EXPECT_THROW(TextToBool(text), EScreenDocError);
      // Both defaults are tried, because a function that returned a constant would pass one of
      // these two lines.
      EXPECT_FALSE(TextToBoolDef(text, false));
      EXPECT_TRUE(TextToBoolDef(text, true));
    }
  }
  EXPECT_EQ(BoolToText(true), QStringLiteral("True"));
  EXPECT_EQ(BoolToText(false, TBoolForm::bfLowerCase), QStringLiteral("false"));
  EXPECT_EQ(BoolToText(true, TBoolForm::bfNumber), QStringLiteral("-1"));
  EXPECT_EQ(BoolToText(false, TBoolForm::bfNumber), QStringLiteral("0"));
}

TEST(DocValues, IntegersAreStrictDecimal) {
  EXPECT_EQ(TextToInt(QStringLiteral("-1")), -1);
  EXPECT_EQ(TextToInt(QStringLiteral("64")), 64);
  try {
    TextToInt(QStringLiteral("6x"));
    // FAIL returns from the test without throwing, so the handler below does not swallow a missing
    // exception.
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("'6x' is not a valid integer value"));
  }
  // A colour is stored as a plain decimal with red in the lowest byte: pure red is 255, pure blue
  // is 255 * 65536 = 16711680.
  EXPECT_EQ(ColorToText(clRed), QStringLiteral("255"));
  EXPECT_EQ(TextToColor(QStringLiteral("16711680")), clBlue);
}

TEST(DocValues, DatesAndTimes) {
  EXPECT_EQ(DateToText(QDate(2179, 6, 5)), QStringLiteral("2179-06-05"));
  // The hour is written without a leading zero, minutes and seconds with two digits.
  EXPECT_EQ(TimeToText(QTime(8, 0, 5)), QStringLiteral("8:00:05"));
  EXPECT_EQ(DateTimeToText(QDateTime(QDate(2024, 1, 2), QTime(9, 5, 7))), QStringLiteral("2024-01-02 9:05:07"));

  // The readers take more forms than the writers produce: one-digit months and days, a padded
  // hour, a time without seconds, and a date alone, which means midnight.
  EXPECT_EQ(TextToDate(QStringLiteral("2024-1-2")), QDate(2024, 1, 2));
  EXPECT_EQ(TextToTime(QStringLiteral("06:30:00")), QTime(6, 30));
  EXPECT_EQ(TextToTime(QStringLiteral("6:30:00")), QTime(6, 30));
  EXPECT_EQ(TextToTime(QStringLiteral("13:30")), QTime(13, 30));
  EXPECT_EQ(TextToDateTime(QStringLiteral("2024-05-31")), QDateTime(QDate(2024, 5, 31), QTime(0, 0)));
  EXPECT_EQ(TextToDateTime(QStringLiteral("2024-05-31 17:30:05")), QDateTime(QDate(2024, 5, 31), QTime(17, 30, 5)));

  // What does not parse is the current moment; the strict parsers say so by an invalid value.
  for (const char* bad : {"", "2024/05/31", "31-05-2024x", "2024-13-01"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ParseDocDate(QString::fromUtf8(bad)).isValid());
  }
  EXPECT_FALSE(ParseDocTime(QStringLiteral("25:00:00")).isValid());
  EXPECT_FALSE(ParseDocDateTime(QStringLiteral("2024-05-31 x")).isValid());
  // Taken before the call under test. If midnight passes between the two, the fallback is already
  // tomorrow, so the check accepts that day too.
  const QDate today = QDate::currentDate();
  const QDate fallback = TextToDate(QStringLiteral("garbage"));
  EXPECT_TRUE(fallback == today || fallback == today.addDays(1));
  // The fallback moment is whole seconds, as documents store it, so it writes and reads back the same.
  const QTime now = TextToTime(QStringLiteral("garbage"));
  EXPECT_EQ(TextToTime(TimeToText(now)), now);
  const QDateTime moment = TextToDateTime(QStringLiteral("garbage"));
  EXPECT_EQ(TextToDateTime(DateTimeToText(moment)), moment);
}

TEST(DocValues, Base64LinesBreakAfter76Characters) {
  QByteArray data;
  // 200 bytes make 67 groups of three, the last one padded, and so 67 * 4 = 268 characters: three
  // lines of 76 and one of 40. The values 0 to 199 also cover zero bytes and bytes above 127.
  for (int i = 0; i < 200; ++i) data.append(static_cast<char>(i));
  const QString text = EncodeBase64Lines(data);
  const QStringList lines = text.split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 4);  // 268 characters
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lines[i].size(), 76);
  EXPECT_EQ(lines[3].size(), 268 - 3 * 76);
  EXPECT_FALSE(text.endsWith(u'\n'));
  EXPECT_EQ(DecodeBase64Lines(text), data);
  // Readers take bare LF and blanks as well.
  EXPECT_EQ(DecodeBase64Lines(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n "))), data);
  EXPECT_EQ(EncodeBase64Lines({}), QString());
  // A break follows every 76th character, so a last line of exactly 76 ends with one too.
  EXPECT_EQ(EncodeBase64Lines(QByteArray(57, 'x')).size(), 78);
  EXPECT_TRUE(EncodeBase64Lines(QByteArray(57, 'x')).endsWith(QStringLiteral("\r\n")));
  // 114 bytes encode to 152 characters, two full lines, and both get their break.
  EXPECT_EQ(EncodeBase64Lines(QByteArray(114, 'x')).count(QStringLiteral("\r\n")), 2);
  EXPECT_EQ(EncodeBase64Lines(QByteArray(56, 'x')).size(), 78);  // padded to 76 characters
  // 54 bytes give 72 characters, which do not fill a line, so no break follows.
  EXPECT_EQ(EncodeBase64Lines(QByteArray(54, 'x')).size(), 72);
  EXPECT_EQ(DecodeBase64Lines(EncodeBase64Lines(QByteArray(57, 'x'))), QByteArray(57, 'x'));

  // The three ways to fail are a character outside the alphabet, seven characters where groups of
  // four are needed, and padding before the final group. Each must raise an error and not return
  // shortened data.
  struct Bad {
    const char* name;
    const char* text;
  } bad[] = {{"foreign_character", "QUJD*REVG"}, {"cut_short", "QUJDREV"}, {"padding_inside", "QU==REVG"}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    EXPECT_THROW(DecodeBase64Lines(QString::fromLatin1(b.text)), EScreenDocError);
  }
}

namespace {
// Marks two opposite corners in different colours and uses unequal sides, so a flipped, mirrored
// or transposed picture would compare as different. Turned upside down, for example, the red dot
// would move from (0, 0) to (0, 2).
QImage PurePicture() {
  QImage image(5, 3, QImage::Format_RGB32);
  image.fill(qRgb(0, 0, 0));
  image.setPixel(0, 0, qRgb(255, 0, 0));
  image.setPixel(4, 2, qRgb(0, 255, 255));
  return image;
}
}  // namespace

TEST(DocValues, PicturesAreBmpOrGifByTheirFirstByte) {
  const QImage image = PurePicture();
  const QString text = GraphicToBase64(PictureFromBitmap(image));
  ASSERT_TRUE(DecodeBase64Lines(text).startsWith("BM"));
  const TDocPicture bmp = Base64ToGraphic(text);
  ASSERT_EQ(bmp.Kind, TDocPicture::pkBitmap);
  // QImage's comparison also looks at the pixel format, so the decoded picture is brought to the
  // format of the source first.
  EXPECT_EQ(bmp.Bitmap.convertToFormat(QImage::Format_RGB32), image);

  // The length is given explicitly because the data holds zero bytes; without it the array would
  // end at the first one.
  const QByteArray gif("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14);
  const TDocPicture g = Base64ToGraphic(EncodeBase64Lines(gif));
  EXPECT_TRUE(g.IsGif());
  EXPECT_EQ(g.Data, gif);
  EXPECT_EQ(DecodeBase64Lines(GraphicToBase64(g)), gif);  // a GIF stays a GIF

  EXPECT_TRUE(Base64ToGraphic(QString()).IsEmpty());
  EXPECT_EQ(GraphicToBase64(TDocPicture{}), QString());

  // The first case fails while decoding Base64. The other two decode well and fail afterwards as
  // the kind their first byte selects; a lower-case g is enough to be judged as a GIF.
  struct Bad {
    const char* name;
    QString text;
    const char* message;
  } bad[] = {
      {"corrupt_base64", QStringLiteral("Qk0*AAAA"), "The picture data is corrupt"},
      {"not_a_bmp", EncodeBase64Lines("BM not really a bitmap"), "The picture data is no BMP file"},
      {"not_a_gif", EncodeBase64Lines("gx"), "The picture data is no GIF file"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    try {
      Base64ToGraphic(b.text);
      // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would leave the test.
      ADD_FAILURE() << "no error";
    } catch (const EScreenDocError& e) {
      EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(b.message))) << e.what();
    }
  }
}

TEST(DocValues, GraphicToXmlNodeStoresTheNodeText) {
  IFreeNode node = CreateRootFreeNode(QStringLiteral("ShowPic"));
  GraphicToXmlNode(node, PictureFromBitmap(PurePicture()));
  EXPECT_EQ(Base64ToGraphic(node->Text()).Bitmap.convertToFormat(QImage::Format_RGB32), PurePicture());
  // Storing an empty picture must clear the text left by the first call, not leave the old picture
  // in place.
  GraphicToXmlNode(node, TDocPicture{});
  EXPECT_EQ(node->Text(), QString());
}

TEST(DocValues, PackedRichTextIsLengthThenZlibLevelOne) {
  QByteArray rvf;
  // Each line is 8 bytes long, so 300 of them make 2400 = 0x0960, the bytes 60 09 00 00 checked
  // below.
  for (int i = 0; i < 300; ++i) rvf.append("-8 1 3\r\n");
  const QByteArray packed = PackRVF(rvf);
  EXPECT_EQ(test::ToHex(packed.left(4)), QStringLiteral("60 09 00 00"));  // 2400, little-endian
  EXPECT_EQ(test::ToHex(packed.mid(4, 2)), QStringLiteral("78 01"));     // zlib header of level 1
  EXPECT_EQ(UnpackRVF(packed), rvf);
  EXPECT_EQ(Base64ToRVF(RVFToBase64(rvf)), rvf);
  // Empty data is valid without a length field, whereas the three bytes of header_only further
  // down are an error.
  EXPECT_EQ(UnpackRVF({}), QByteArray());
  EXPECT_EQ(RVFToBase64({}), QString());

  QByteArray large;  // more than one inflate step
  for (int i = 0; large.size() < 700 * 1024; ++i) large.append(QByteArray::number(i * 7919));
  EXPECT_EQ(UnpackRVF(PackRVF(large)), large);
}

TEST(DocValues, PackedRichTextWithAWrongLengthFails) {
  const QByteArray rvf("a small rich-text document");
  const QByteArray packed = PackRVF(rvf);
  // Replaces the four length bytes, lowest first, and keeps the zlib stream, so that the stored
  // length alone is wrong. A length of 5 becomes 05 00 00 00.
  auto withLength = [&](uint32_t n) {
    QByteArray p = packed;
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return p;
  };
  // The document has 26 bytes, so the first two cases claim 25 and 27. A stored length must match
  // what the stream unpacks to exactly, and zero is accepted only if no data follows.
  struct Bad {
    const char* name;
    QByteArray packed;
  } bad[] = {
      {"length_too_small", withLength(static_cast<uint32_t>(rvf.size() - 1))},
      {"length_too_large", withLength(static_cast<uint32_t>(rvf.size() + 1))},
      {"length_over_the_cap", withLength(0xFFFFFFF0u)},
      {"false_length_under_the_cap", withLength(60u * 1024 * 1024)},
      {"zero_length_with_data", withLength(0)},
      {"cut_short", packed.left(packed.size() - 3)},
      {"no_zlib_stream", withLength(5).left(4) + QByteArray("12345")},
      {"header_only", packed.left(3)},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    EXPECT_THROW(UnpackRVF(b.packed), EScreenDocError);
  }
  try {
    // The text already fails as Base64, yet the message speaks of the rich text, as it does for a
    // damaged stream.
    Base64ToRVF(QStringLiteral("AAAA*"));
    FAIL();
  } catch (const EScreenDocError& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("The rich text data is corrupt"))) << e.what();
  }
}

TEST(DocValues, WeekTextRules) {
  // A week text has eight characters: a fixed 1, then Monday to Sunday. 11000000 is therefore
  // Monday alone and 10000001 Sunday alone. Another length or another first character means every
  // day.
  struct Case {
    const char* name;
    const char* text;
    uint8_t days;
  } cases[] = {
      {"every_day", "11111111", wdAllDays},
      {"sunday_only", "10000001", wdSunday},
      {"monday_only", "11000000", wdMonday},
      {"weekdays", "11111100", wdAllDays & ~(wdSaturday | wdSunday)},
      {"seven_characters", "1000000", wdAllDays},
      {"first_not_one", "00000001", wdAllDays},
      {"nine_characters", "100000011", wdAllDays},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WeekTextToDays(QString::fromLatin1(c.text)), c.days);
  }
  EXPECT_EQ(DaysToWeekText(wdSunday), QStringLiteral("10000001"));
  EXPECT_EQ(DaysToWeekText(wdAllDays), QStringLiteral("11111111"));

  TDMServices dm;
  try {
    // A text of blanks is refused, unlike the wrong lengths above, which read as every day.
    WeekTextToDays(QStringLiteral("  "));
    FAIL();
  } catch (const EScreenDocError& e) {
    EXPECT_EQ(e.Message(), LangText(QStringLiteral("配置参数/播放时间限制")));
    // Rules out that both sides are merely the key, which would make the comparison above hold
    // without a translated message.
    EXPECT_NE(e.Message(), QStringLiteral("配置参数/播放时间限制"));
  }
}

TEST(DocValues, PeriodList) {
  const auto periods = ParsePeriodList(QStringLiteral("8:00-12:00,13:30-18:00"));
  ASSERT_EQ(periods.size(), 2u);
  // The extra parentheses keep the macro from taking the comma inside the braces as a separator of
  // its arguments.
  EXPECT_EQ(periods[0], (TPlayPeriod{QTime(8, 0, 0), QTime(12, 0, 0)}));
  EXPECT_EQ(periods[1], (TPlayPeriod{QTime(13, 30, 0), QTime(18, 0, 0)}));
  EXPECT_EQ(PeriodListToText(periods), QStringLiteral("8:00-12:00,13:30-18:00"));
  EXPECT_TRUE(ParsePeriodList(QString()).empty());
  // Quoted items of the comma text are one period each.
  EXPECT_EQ(ParsePeriodList(QStringLiteral("\"0:00-1:15\"")).front(), (TPlayPeriod{QTime(0, 0), QTime(1, 15)}));
}

// An identity becomes part of a file name, so the accepted form is narrow: a capital N or P and
// then decimal digits. Ten digits pass, enough for the largest 32-bit number, and eleven do not.
// The trailing newline has its own case because a pattern ending in a plain $ would let it
// through.
TEST(DocValues, OnlyTheSystemsIdentitiesNameFiles) {
  struct Case {
    const char* name;
    const char* id;
    bool safe;
  } cases[] = {
      {"node", "N3735928559", true},      {"screen", "P42", true},        {"lower_case", "n42", false},
      {"letters", "N12a", false},         {"path", "N1\\..\\..\\x", false}, {"slash", "N1/2", false},
      {"trailing_newline", "N1\n", false}, {"empty", "", false},           {"prefix_only", "N", false},
      {"too_long", "N12345678901", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString id = QString::fromLatin1(c.id);
    EXPECT_EQ(IsFileSafeID(id), c.safe);
    if (c.safe)
      EXPECT_EQ(CoolWordGifName(id), QStringLiteral("tmp\\") + id + QStringLiteral(".gif"));
    else
      EXPECT_THROW(CoolWordGifName(id), EScreenDocError);
  }
}

TEST(DocValues, IdentitiesAreThePrefixAndTheDecimalCrcOfAGuidText) {
  const QString guid = QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
  const QString id = IdentityFromGuidText(u'N', guid);
  // The checksum covers the whole text including braces and dashes, one byte per character, and is
  // written in decimal after the prefix.
  EXPECT_EQ(id, QStringLiteral("N") + QString::number(StreamCRC32(guid.toLatin1())));
  EXPECT_TRUE(IsFileSafeID(id));
  EXPECT_NE(IdentityFromGuidText(u'N', QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FE}")), id);

  const QString a = NewNodeID(), b = NewNodeID(), screen = NewScreenID();
  EXPECT_NE(a, b);
  for (const QString& made : {a, b, screen}) EXPECT_TRUE(IsFileSafeID(made)) << made.toStdString();
  EXPECT_TRUE(a.startsWith(u'N'));
  EXPECT_TRUE(screen.startsWith(u'P'));
}
