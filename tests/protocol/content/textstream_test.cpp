// Text, analog-clock and count-text items: their frames byte for byte, the card's codes and the
// count placeholders.
#include "protocol/content/textstream.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <memory>

#include "cardside/cardside.h"
#include "contentdoc.h"
#include "../connection/mgrtestsupport.h"
#include "platform/system/dmservices.h"
#include "platform/base/gbk.h"
#include "protocol/content/picturestream.h"
#include "testsupport.h"

using namespace tavrino;
using test::AreaNode;
using test::ErrorOf;
using test::FromHex;
using test::ProgramNode;
using test::ToHex;

namespace {

// The text area of the examples: size 16, colour index 0 (effect 1, speed 10, stay 3, direction 2).
const test::TAttrs kTextAttrs = {{dockey::FontSize, "16"}, {dockey::FontColorIndex, "0"}};

// Appends without looking for duplicates, so a repeated key is in the list twice and the tests
// rely on the later value winning. For example, kCountAttrs holds CountDown 1, and adding
// CountDown 0 must give an item that counts up.
test::TAttrs With(test::TAttrs attrs, const test::TAttrs& more) {
  attrs.insert(attrs.end(), more.begin(), more.end());
  return attrs;
}

// Loads one item from an area of 64 by 32 in a fresh program. An error from LoadFromXML is not
// caught here, so tests that expect a refusal wrap the call in ErrorOf. The setting IsUnicode has
// to be written before this call, since the load picks it up.
template <typename T>
std::unique_ptr<T> LoadItem(TAreaKind kind, const test::TAttrs& attrs, int block = 1) {
  IFreeNode area = AreaNode(ProgramNode(), kind, 0, 0, 64, 32, {}, attrs);
  auto item = std::make_unique<T>();
  item->Init(1, 0, 5, block);
  item->LoadFromXML(area);
  return item;
}

// The data module of a test with [Setting] IsUnicode as given.
struct UnicodeSetting {
  explicit UnicodeSetting(bool on) : dm(test::TempRoot() + QStringLiteral("/textstream.ini")) {
    dm.Ini().WriteBool(QStringLiteral("Setting"), QStringLiteral("IsUnicode"), on);
  }
  TDMServices dm;
};

// The length byte 0x35 is 53: 42 bytes before the text, 8 bytes of text, and 3 for the checksum
// and the closing AE. The checksum is the sum of the bytes before it, low byte first, here 0x0504.
// Bytes 20 to 22 hold the target's time, 37 to 39 its date, and 40 the direction of counting.
const char* const kCountFrame =
    "A5 00 00 35 00 00 00 00 00 00 00 00 01 00 4A 05 13 01 01 01 07 08 09 00 02 01 01 0A 03 00 02 00 00 00 00 "
    "00 00 18 05 06 01 00 0F 10 CC EC 11 12 CA B1 04 05 AE";

// Written out in full so that the frame above doesn't depend on defaults. The empty front and
// behind texts leave only the format in the text bytes.
const test::TAttrs kCountAttrs = {{dockey::Format, "dd天hh时"},
                                  {dockey::FrontText, ""},
                                  {dockey::BehindText, ""},
                                  {dockey::TargetTime, "2024-05-06 7:08:09"},
                                  {dockey::CountDown, "1"}};

}  // namespace

TEST(TextStream, FramesOfTheThreeKindsByteForByte) {
  {
    // The inner block ends this data module before the Unicode one below is made on the same ini
    // file.
    UnicodeSetting codePage(false);
    // Size 16 becomes code 2 at byte 24 and colour index 0 becomes 1 at byte 25. Two text bytes on
    // top of the 45 of an empty item give the length 0x2F, which is 47.
    auto text = LoadItem<TTextStream>(TAreaKind::akText, With(kTextAttrs, {{dockey::Content, "AB"}}));
    EXPECT_EQ(ToHex(text->Memory()),
              "A5 00 00 2F 00 00 00 00 00 00 00 00 01 00 4A 05 01 01 01 01 00 00 00 00 02 01 01 0A 03 00 02 00 00 00 "
              "00 00 00 00 00 00 00 00 41 42 BE 01 AE");
    auto count = LoadItem<TCountStream>(TAreaKind::akCount, With(kTextAttrs, kCountAttrs));
    EXPECT_EQ(ToHex(count->Memory()), kCountFrame);
  }
  UnicodeSetting unicode(true);
  auto text = LoadItem<TTextStream>(TAreaKind::akText, With(kTextAttrs, {{dockey::Content, "中A"}}));
  EXPECT_TRUE(text->FbUnicode);
  // Two characters at two bytes each plus the 45 bytes of an item without text.
  EXPECT_EQ(text->Size(), 49);
  // Card codes go low byte first: 中 is 0x0B9D and is sent as 9D 0B, A is sent as 41 00. The
  // checksum 0x0226 and the closing AE follow.
  EXPECT_TRUE(ToHex(text->Memory()).endsWith("00 9D 0B 41 00 26 02 AE")) << ToHex(text->Memory()).toStdString();

  // The analog clock uses the same layout with kind 8 and no text, which makes its frame exactly
  // the 45 bytes that the other kinds add to their text.
  auto clock = LoadItem<TVClockStream>(TAreaKind::akVirtualClock, {{dockey::FontColorIndex, "2"}});
  const QByteArray frame = clock->Memory();
  ASSERT_EQ(frame.size(), 45);
  EXPECT_EQ(uint8_t(frame[16]), 0x08);
  EXPECT_EQ(uint8_t(frame[25]), 0x03);  // colour index 2 + 1
  EXPECT_EQ(frame.mid(37, 5), QByteArray(5, '\0'));  // the reserved bytes end the body
  const auto read = cardside::ReadTextItem(frame);
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(read->Text.isEmpty());
}

TEST(TextStream, FontSizeCodes) {
  // Sizes from 12 to 18 share code 2. The last two cases, 0 and 72, lie outside the sizes with a
  // code of their own and also get 2.
  const std::pair<int, int> cases[] = {{9, 1},  {12, 2}, {16, 2}, {18, 2}, {20, 3}, {24, 3},
                                       {32, 4}, {48, 5}, {64, 6}, {0, 2},  {72, 2}};
  for (const auto& [size, code] : cases) EXPECT_EQ(FontSizeCode(size), code) << size;
}

TEST(TextStream, CardCodesAtEveryRangeEdge) {
  // Four ranges are packed one after another from 0x0100: 2000 to 266F, 3000 to 33FF, 4E00 to 9FA5
  // and F900 to FFFF. So 0x4E2D becomes 0x0B70 + 0x2D = 0x0B9D. Units up to 0xFF stay as they are,
  // and the gaps between the ranges are moved up by 0x80, as 0x0100 to 0x0180.
  const std::pair<char16_t, uint16_t> cases[] = {
      {0x0000, 0x0000}, {0x0041, 0x0041}, {0x00FF, 0x00FF}, {0x0100, 0x0180}, {0x1FFF, 0x207F},
      {0x2000, 0x0100}, {0x266F, 0x076F}, {0x2670, 0x26F0}, {0x2FFF, 0x307F}, {0x3000, 0x0770},
      {0x33FF, 0x0B6F}, {0x3400, 0x3480}, {0x4DFF, 0x4E7F}, {0x4E00, 0x0B70}, {0x4E2D, 0x0B9D},
      {0x9FA5, 0x5D15}, {0x9FA6, 0xA026}, {0xF8FF, 0xF97F}, {0xF900, 0x5D16}, {0xFFFF, 0x6415}};
  for (const auto& [unit, code] : cases)
    EXPECT_EQ(UnicodeToCardCode(unit), code) << std::hex << unsigned(unit);
}

// The limit is 1458 bytes. After 1456 single bytes a double-byte character just fits; after 1457
// it would end at 1459, so it is dropped whole and 1457 bytes are left.
TEST(TextStream, CodePageTextIsCutAtACharacterBoundary) {
  struct Case {
    const char* name;
    QString text;
    qsizetype sent;
  };
  const QString ascii(2000, u'a');
  const Case cases[] = {
      {"2000 single bytes", ascii, 1458},
      {"double-byte character ending at byte 1458", QString(1456, u'a') + QStringLiteral("中中中"), 1458},
      {"double-byte character starting at byte 1458", QString(1457, u'a') + QStringLiteral("中中中"), 1457},
      {"double-byte characters only", QString(1000, u'中'), 1458},
      {"short text", QStringLiteral("a中"), 3},
  };
  for (const Case& c : cases) {
    const QByteArray bytes = CodePageText(c.text, kMaxCodePageText);
    EXPECT_EQ(bytes.size(), c.sent) << c.name;
    // Decoding the cut bytes must give a true prefix of the text; half a character at the end
    // would decode to something else.
    EXPECT_EQ(FromAnsi(bytes), c.text.left(FromAnsi(bytes).size())) << c.name;  // no broken character at the end
  }

}

// In code-page mode the card would cut a longer text and show "?" for what its code page cannot hold: the
// item refuses such a text, naming the area, where it used to send it cut; Unicode mode takes both.
TEST(TextStream, ACodePageTextTheCardWouldCutOrGarbleFailsNamingTheArea) {
  // The limit counts bytes, not characters: 729 double-byte characters make exactly 1458, and 800
  // make 1600. In the last case the message lists each character the code page lacks once, in
  // order of appearance, although £ occurs twice in the text.
  struct Case {
    const char* name;
    QString text;
    QStringList said;  // empty: loads, and the card reads the text back whole
  } const cases[] = {
      {"at the limit", QString(1458, u'a'), {}},
      {"double-byte at the limit", QString(729, u'中'), {}},
      {"one byte over", QString(1459, u'a'), {QStringLiteral("1459"), QStringLiteral("1458")}},
      {"2000 single bytes", QString(2000, u'a'), {QStringLiteral("2000"), QStringLiteral("1458")}},
      {"800 double-byte characters", QString(800, u'中'), {QStringLiteral("1600"), QStringLiteral("1458")}},
      {"characters outside the code page", QStringLiteral("a£b😀中£"), {QStringLiteral("£😀")}},
  };
  UnicodeSetting setting(false);
  // Changes the setting while the data module lives on; the next load takes the new value.
  const auto unicode = [&](bool on) { setting.dm.Ini().WriteBool(QStringLiteral("Setting"), QStringLiteral("IsUnicode"), on); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous round may have left Unicode mode on, so each case switches back first.
    unicode(false);
    // A lambda, since a case loads its text twice: once to see whether it is refused, and once
    // more to read it back or to try it in Unicode mode.
    const auto load = [&] {
      return LoadItem<TTextStream>(TAreaKind::akText, With(kTextAttrs, {{dockey::Content, c.text}}));
    };
    const QString error = ErrorOf([&] { load(); });
    if (c.said.isEmpty()) {
      EXPECT_EQ(error, QString());
      EXPECT_EQ(FromAnsi(cardside::ReadTextItem(load()->Memory())->Text), c.text);
      continue;
    }
    EXPECT_TRUE(error.startsWith(QStringLiteral("分区“分区1”："))) << error.toStdString();
    for (const QString& s : c.said) EXPECT_TRUE(error.contains(s)) << error.toStdString();
    // The same text must load in Unicode mode: even the longest here, 2000 characters, makes 4045
    // bytes and fits one frame.
    unicode(true);
    EXPECT_EQ(ErrorOf([&] { load(); }), QString());
  }
}

// A pair of letters becomes two placeholder bytes, such as 0F 10 for dd and 11 12 for hh. Four
// letters put 1C 1D in front of the same pair, so the long form has to be recognised before the
// short one. The tag is the largest unit found, from 0 for days to 3 for seconds; a format without
// placeholders gets 0 too.
TEST(TextStream, CountFormatsBecomeThePlaceholdersAndTheLargestUnit) {
  struct Case {
    const char* format;
    const char* text;
    int tag;
  };
  const Case cases[] = {
      {"dddd天hh时", "1C 1D 0F 10 CC EC 11 12 CA B1", 0},
      {"dd天hh时", "0F 10 CC EC 11 12 CA B1", 0},
      {"hhhh:mm", "1C 1D 11 12 3A 13 14", 1},
      {"mmmm:ss", "1C 1D 13 14 3A 17 18", 2},
      {"ssss", "1C 1D 17 18", 3},
      {"hhhhmmmm", "1C 1D 11 12 1C 1D 13 14", 1},
      {"DD HH", "44 44 20 48 48", 0},  // case-sensitive
  };
  UnicodeSetting codePage(false);
  for (const Case& c : cases) {
    auto count = LoadItem<TCountStream>(TAreaKind::akCount, With(kCountAttrs, {{dockey::Format, c.format}}));
    EXPECT_EQ(ToHex(count->TextBytes()), c.text) << c.format;
    EXPECT_EQ(count->Tag_dhms(), c.tag) << c.format;
    // Byte 23, right after the target's hour, minute and second, carries the tag to the card.
    EXPECT_EQ(uint8_t(count->Memory()[23]), c.tag) << c.format;
  }
  auto count = LoadItem<TCountStream>(
      TAreaKind::akCount, With(kCountAttrs, {{dockey::FrontText, "还有"}, {dockey::BehindText, "!"}}));
  // The front text, the converted format and the behind text are joined in this order.
  EXPECT_EQ(count->Text(), QStringLiteral("还有\x0F\x10天\x11\x12时!"));
}

TEST(TextStream, ACustomBorderMovesTheCountDateByItsPatternLength) {
  UnicodeSetting codePage(false);
  const test::TAttrs border = {{dockey::BorderStyle, "3"}, {dockey::BorderCustom, "01 00 10 00 02 FF 0F F0 00"}};
  auto count = LoadItem<TCountStream>(TAreaKind::akCount, With(With(kTextAttrs, kCountAttrs), border));
  const QByteArray frame = count->Memory();
  // The pattern is the last four bytes of BorderCustom. It sits between the fixed fields and the
  // date, so the date starts at 37 + 4 = 41 instead of 37.
  const int n = count->Border().PatternLength();
  ASSERT_EQ(n, 4);
  // The time lies before the border fields and therefore doesn't move with the pattern.
  EXPECT_EQ(ToHex(frame.mid(20, 4)), "07 08 09 00");
  EXPECT_EQ(ToHex(frame.mid(35, 2 + n)), "02 04 FF 0F F0 00");  // the pattern stays whole
  EXPECT_EQ(ToHex(frame.mid(37 + n, 5)), "18 05 06 01 00");
  // The card's reader must find the moved date and the text by the pattern length in the frame.
  const auto read = cardside::ReadTextItem(frame);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(ToHex(read->Tail), "18 05 06 01 00");
  EXPECT_EQ(ToHex(read->Text), "0F 10 CC EC 11 12 CA B1");
}

TEST(TextStream, CountingUpAndAnUnreadableTargetCountingFromNow) {
  UnicodeSetting codePage(false);
  auto up = LoadItem<TCountStream>(TAreaKind::akCount, With(kCountAttrs, {{dockey::CountDown, "0"}}));
  // Byte 40 is the fourth of the five bytes from 37 on, the one after the date.
  EXPECT_EQ(uint8_t(up->Memory()[40]), 0);

  // A target that can't be read falls back to the present time. The window is a second wider on
  // both sides, so a time cut to whole seconds still lies inside it.
  const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
  auto now = LoadItem<TCountStream>(TAreaKind::akCount, With(kCountAttrs, {{dockey::TargetTime, "tomorrow"}}));
  const QDateTime after = QDateTime::currentDateTime().addSecs(1);
  EXPECT_GE(now->TargetDateTime(), before);
  EXPECT_LE(now->TargetDateTime(), after);
}

TEST(TextStream, AUnicodeTextTooLongForOneFrameFailsNamingTheArea) {
  TDMServices dm(test::TempRoot() + QStringLiteral("/textstream-long.ini"));
  dm.Ini().WriteBool(QStringLiteral("Setting"), QStringLiteral("IsUnicode"), true);
  const QString text(40000, u'中');
  const QString error =
      ErrorOf([&] { LoadItem<TTextStream>(TAreaKind::akText, With(kTextAttrs, {{dockey::Content, text}})); });
  EXPECT_TRUE(error.startsWith(QStringLiteral("分区“分区1”："))) << error.toStdString();
  // 40000 characters of two bytes plus the 45 bytes of frame.
  EXPECT_TRUE(error.contains(QStringLiteral("80045"))) << error.toStdString();

  // In code-page mode the card's own limit refuses it first.
  dm.Ini().WriteBool(QStringLiteral("Setting"), QStringLiteral("IsUnicode"), false);
  EXPECT_TRUE(ErrorOf([&] { LoadItem<TTextStream>(TAreaKind::akText, With(kTextAttrs, {{dockey::Content, text}})); })
                  .contains(QStringLiteral("1458")));
}

// The property page offers stays far above 255 seconds; the card's byte would keep only their low byte. A
// speed goes as the speed box and the file check take it (1 to 15); a hand-edited file may hold any number.
TEST(TextStream, AStayOrSpeedTheCardCannotTakeFailsNamingTheArea) {
  UnicodeSetting codePage(false);  // the Chinese texts
  const QString named = LangText(QStringLiteral("提示框/分区数据错误"));
  const QString stayTooLong = LangText(QStringLiteral("提示框/停留时间超范围"));
  const QString noSpeed = LangText(QStringLiteral("提示框/移动速度超范围"));
  // Refusal points to one of the texts above, and the loop compares the pointer with &noSpeed to
  // choose how to fill it in. The edges are 0 and 255 for the stay, 1 and 15 for the speed.
  const struct {
    const QString& Key;
    const char* Value;
    const QString* Refusal;  // null: it fits
  } values[] = {{dockey::StaySeconds, "0", nullptr},          {dockey::StaySeconds, "255", nullptr},
                {dockey::StaySeconds, "256", &stayTooLong},   {dockey::StaySeconds, "300", &stayTooLong},
                {dockey::StaySeconds, "-1", &stayTooLong},    {dockey::AnimateSpeed, "1", nullptr},
                {dockey::AnimateSpeed, "15", nullptr},        {dockey::AnimateSpeed, "16", &noSpeed},
                {dockey::AnimateSpeed, "0", &noSpeed},
                {dockey::AnimateSpeed, "17", &noSpeed},       {dockey::AnimateSpeed, "99", &noSpeed},
                {dockey::AnimateSpeed, "-3", &noSpeed}};
  for (const auto& v : values) {
    SCOPED_TRACE(v.Key.toStdString() + " " + v.Value);
    const test::TAttrs attrs = With(With(kTextAttrs, kCountAttrs), {{v.Key, v.Value}});
    // The speed text takes the value and both limits, the stay text only the value. A null Refusal
    // gives an empty string, which is what ErrorOf returns when nothing is thrown.
    const QString refusal = v.Refusal == &noSpeed ? FillArgs(noSpeed, {QString::fromLatin1(v.Value), "1", "15"})
                            : v.Refusal                ? v.Refusal->arg(v.Value)
                                                       : QString();
    const QString expected = v.Refusal ? named.arg(QStringLiteral("分区1"), refusal) : QString();
    EXPECT_EQ(ErrorOf([&] { LoadItem<TTextStream>(TAreaKind::akText, attrs); }), expected);
    EXPECT_EQ(ErrorOf([&] { LoadItem<TCountStream>(TAreaKind::akCount, attrs); }), expected);
    EXPECT_EQ(ErrorOf([&] { LoadItem<TVClockStream>(TAreaKind::akVirtualClock, attrs); }), expected);
    // Pictures load through a different class that also needs a rectangle and a picture type
    // first, yet they must refuse the same values with the same words.
    IFreeNode picture = AreaNode(ProgramNode(), TAreaKind::akPicture, 0, 0, 8, 8, {}, {{v.Key, v.Value}});
    TPictureStream item;
    item.Init(1, 0, 5, 1);
    item.SetBoundRect(QRect(0, 0, 8, 8));
    item.SetPicType(ptPicture);
    EXPECT_EQ(ErrorOf([&] { item.LoadFromXML(picture); }), expected);
  }
  auto fits = LoadItem<TTextStream>(TAreaKind::akText, With(kTextAttrs, {{dockey::StaySeconds, "255"}}));
  // The item's body starts at byte 15, right after the command byte, and the stay is 13 bytes
  // further on.
  EXPECT_EQ(uint8_t(fits->Memory()[15 + 13]), 0xFF);
}

TEST(TextStream, TheDumpNamesEveryField) {
  UnicodeSetting codePage(false);
  const test::TAttrs border = {{dockey::BorderStyle, "3"}, {dockey::BorderCustom, "01 00 10 00 02 FF 0F F0 00"}};
  auto count = LoadItem<TCountStream>(TAreaKind::akCount, With(With(kTextAttrs, kCountAttrs), border));
  // Builds the frame, which the dump then describes.
  count->Memory();
  const QString dump = count->RuleData();
  EXPECT_FALSE(dump.contains(QStringLiteral("解析过程出错"))) << dump.toStdString();
  // The pattern has a variable length, so the dump has to take its size from the frame to keep the
  // four bytes together and the text after them in step.
  EXPECT_TRUE(dump.contains(QStringLiteral("FF 0F F0 00 //环绕边框图案点阵数据"))) << dump.toStdString();
  EXPECT_TRUE(dump.contains(QStringLiteral("0F 10 CC EC 11 12 CA B1 //内容"))) << dump.toStdString();
}
