// The program packet built from program nodes, read back the way a card reads it.
#include "protocol/content/programstream.h"

#include <gtest/gtest.h>

#include "cardside/cardside.h"
#include "contentdoc.h"
#include "../connection/mgrtestsupport.h"
#include "platform/system/dmservices.h"
#include "protocol/base/protocolerror.h"
#include "testsupport.h"

using namespace tavrino;
using test::AreaNode;
using test::ErrorOf;
using test::ProgramNode;

namespace {

// Runs the whole path from node to bytes in one call: Init, then LoadFromXML, then Memory, which
// returns the finished frame. The result is hex text with two digits and a blank per byte, so byte
// n starts at character 3 * n. Errors are thrown out of here and caught by the tests with ErrorOf.
QString Built(const IFreeNode& program, int screenType = 1, int programID = 5) {
  TProgramStream p;
  p.Init(screenType, 0, programID);
  p.LoadFromXML(program);
  return test::ToHex(p.Memory());
}

}  // namespace

// Whole frames are compared, so a changed field also shows in the two that depend on it: byte 3
// holds the frame's length (36 hex is 54 bytes), and the two bytes before the closing AE hold the
// sum of all bytes before them, low byte first (3F 03 for 33F hex).
TEST(ProgramStream, WholeFramesFromTheDocument) {
  IFreeNode always = ProgramNode();
  AreaNode(always, TAreaKind::akSubtitle, 0, 0, 64, 16);

  // Dates go out as year, month and day, with the year counted from 2000: 2024-12-31 becomes 18 0C
  // 1F. The period sets the count to 01 and adds four bytes, 08 00 12 1E, which makes this frame
  // 58 bytes long instead of 54.
  IFreeNode timed = ProgramNode({{dockey::EnablePlayTime, QStringLiteral("true")},
                                 {dockey::FromDate, QStringLiteral("2024-01-01")},
                                 {dockey::ToDate, QStringLiteral("2024-12-31")},
                                 {dockey::Periods, QStringLiteral("8:00-18:30")}});
  // A border of 1 takes one dot off each side, so 64 x 32 at 0, 0 goes out as 62 x 30 at 1, 1.
  AreaNode(timed, TAreaKind::akPicture, 0, 0, 64, 32, {}, {{dockey::BorderSize, QStringLiteral("1")}});

  // The custom text is a plane count, then width and height with the high byte first, then the
  // dots: 1 plane, 8 x 1, F0. For screen type 2 a second plane is added, so the dots go out as F0
  // 00 with their length, 02, in front.
  IFreeNode custom = ProgramNode({{dockey::BorderStyle, QStringLiteral("3")},
                                  {dockey::BorderCustom, QStringLiteral("01 00 08 00 01 F0")}});
  AreaNode(custom, TAreaKind::akSubtitle, 0, 0, 64, 16);

  // Has the same period as the timed program, yet must give the bytes of the first case: the
  // switch decides, not the presence of Periods.
  IFreeNode disabled = ProgramNode({{dockey::EnablePlayTime, QStringLiteral("false")},
                                    {dockey::Periods, QStringLiteral("8:00-18:30")}});
  AreaNode(disabled, TAreaKind::akSubtitle, 0, 0, 64, 16);

  const struct {
    const char* Name;
    IFreeNode Program;
    int ScreenType;
    const char* Frame;
  } cases[] = {
      {"no play time: the card's always values", always, 1,
       "A5 00 00 36 00 00 00 00 00 00 00 00 01 00 4A 05 00 00 01 00 00 00 01 B3 06 05 FF 00 00 02 00 00 00 00 00 00 "
       "00 00 00 00 01 01 00 00 00 00 40 00 10 00 01 3F 03 AE"},
      {"dates, all days and one period; area inside its border", timed, 1,
       "A5 00 00 3A 00 00 00 00 00 00 00 00 01 00 4A 05 00 00 01 00 18 01 01 18 0C 1F FF 01 08 00 12 1E 00 02 00 00 "
       "00 00 00 00 00 00 00 00 01 01 01 00 01 00 3E 00 1E 00 01 28 03 AE"},
      {"custom border re-encoded for a dual-colour screen", custom, 2,
       "A5 00 00 38 00 00 00 00 00 00 00 00 01 00 4A 05 00 00 01 00 00 00 01 B3 06 05 FF 00 03 02 00 00 00 00 01 02 "
       "F0 00 00 00 00 00 01 01 00 00 00 00 40 00 10 00 01 37 04 AE"},
      {"play time switched off sends the always values", disabled, 1,
       "A5 00 00 36 00 00 00 00 00 00 00 00 01 00 4A 05 00 00 01 00 00 00 01 B3 06 05 FF 00 00 02 00 00 00 00 00 00 "
       "00 00 00 00 01 01 00 00 00 00 40 00 10 00 01 3F 03 AE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString frame = Built(c.Program, c.ScreenType);
    EXPECT_EQ(frame, QString::fromLatin1(c.Frame));
    // Reads the expected text, not the built one. The comparison above ties the two together, so
    // this shows that the frames written out in the table are readable on the card side.
    const auto card = cardside::ReadProgramFrame(test::FromHex(c.Frame));
    ASSERT_TRUE(card.has_value());
    EXPECT_EQ(card->ProgramID, 5);
    ASSERT_EQ(card->Areas.size(), 1u);
  }
  const auto card = cardside::ReadProgramFrame(test::FromHex(Built(timed).toLatin1().constData()));
  ASSERT_TRUE(card.has_value());
  EXPECT_EQ(card->Periods, 1);
  EXPECT_EQ(card->Areas[0].X, 1);
  EXPECT_EQ(card->Areas[0].Width, 62);
  EXPECT_EQ(card->Areas[0].Height, 30);
}

// The first character must be 1, and the next seven run from Monday to Sunday. In the byte, Monday
// is bit 0, Sunday is bit 6 and bit 7 is set as well. So 10101010 sets bits 1, 3 and 5, which is
// 2A hex, and bit 7 makes it AA.
TEST(ProgramStream, WeekdayBytes) {
  TDMServices dm(test::TempRoot() + QStringLiteral("/programstream.ini"));  // the Chinese texts
  const struct {
    const char* Text;
    uint8_t Byte;
  } cases[] = {
      {"11111111", 0xFF},
      {"10000001", 0xC0},  // Sunday only
      {"11000000", 0x81},  // Monday only
      {"10101010", 0xAA},  // Tuesday, Thursday, Saturday
      {"1111111", 0xFF},   // not 8 characters: every day
      {"01000000", 0xFF},  // not beginning with 1: every day
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    IFreeNode program = ProgramNode({{dockey::EnablePlayTime, QStringLiteral("True")},
                                     {dockey::Weeks, QString::fromLatin1(c.Text)}});
    const QByteArray frame = test::FromHex(Built(program).toLatin1().constData());
    // The program record starts at byte 15 with the program number; the weekday byte follows 11
    // further on, after the play count and the two dates. Without the cast, a signed char would
    // turn FF into -1 and the comparison would fail.
    EXPECT_EQ(uint8_t(frame.at(15 + 11)), c.Byte);
  }
  // Blanks alone are an error, unlike the text of wrong length above, which falls back to every
  // day.
  IFreeNode empty = ProgramNode({{dockey::Weeks, QStringLiteral("  ")}});
  EXPECT_EQ(ErrorOf([&] { Built(empty); }), LangText(QStringLiteral("配置参数/播放时间限制")));
}

// Limits are tried at the last value allowed and the first one refused. ErrorOf gives an empty
// string when nothing is thrown, hence QString() for the allowed value.
TEST(ProgramStream, RangeChecksFailWithTheirOwnTexts) {
  TDMServices dm(test::TempRoot() + QStringLiteral("/programstream.ini"));  // the Chinese texts
  const QString eightAreas = LangText(QStringLiteral("提示框/最多只能八个分区"));
  for (int areas : {8, 9}) {
    IFreeNode program = ProgramNode();
    for (int i = 0; i < areas; ++i) AreaNode(program, TAreaKind::akPicture, 8 * i, 0, 8, 8);
    EXPECT_EQ(ErrorOf([&] { Built(program); }), areas == 8 ? QString() : eightAreas) << areas;
  }

  const QString tenPeriods = LangText(QStringLiteral("提示框/添加10个时间段"));
  for (int periods : {10, 11}) {
    QStringList list;
    // arg replaces both %1 marks with the same hour, giving 0:00-0:30, 1:00-1:30 and so on, so the
    // periods stay valid and distinct.
    for (int i = 0; i < periods; ++i) list << QStringLiteral("%1:00-%1:30").arg(i);
    IFreeNode program = ProgramNode({{dockey::EnablePlayTime, QStringLiteral("True")},
                                     {dockey::Periods, list.join(u',')}});
    EXPECT_EQ(ErrorOf([&] { Built(program); }), periods == 10 ? QString() : tenPeriods) << periods;
  }

  TProgramStream p;
  // A refused number must leave the earlier one in place, which the last check on p confirms.
  p.SetProgramID(100);
  EXPECT_EQ(ErrorOf([&] { p.SetProgramID(101); }), LangText(QStringLiteral("提示框/节目号只能在100之间")));
  EXPECT_EQ(p.ProgramID(), 100);

  // An inserted program is always program 1 on the card.
  IFreeNode inserted = ProgramNode({{dockey::IsInsert, QStringLiteral("True")}});
  EXPECT_EQ(Built(inserted, 1, 9).mid(15 * 3, 2), QStringLiteral("01"));
}

TEST(ProgramStream, BadSettingsNameTheProgramOrAreaAndBuildNothing) {
  TDMServices dm(test::TempRoot() + QStringLiteral("/programstream.ini"));  // the Chinese texts
  const QString program = LangText(QStringLiteral("提示框/节目数据错误"));
  const QString area = LangText(QStringLiteral("提示框/分区数据错误"));
  // 1 plane, 8 x 300 and 16 x 200: too high, and too long for the pattern's length byte.
  auto pattern = [](int w, int h) {
    // Same layout as a BorderCustom text, with rows padded to whole bytes. 16 x 200 takes 2 * 200
    // = 400 bytes, beyond the 255 that one length byte can hold.
    QByteArray bytes = QByteArray::fromHex("01");
    for (int v : {w, h}) bytes.append(char(v >> 8)).append(char(v & 0xFF));
    bytes.append(QByteArray((w + 7) / 8 * h, char(0x81)));
    return QString::fromLatin1(bytes.toHex(' '));
  };
  // AreaNamed tells whose name the message must carry. The first pattern claims 16 x 4 dots, which
  // takes 8 bytes, but brings one. A border of 5 would leave the 8-dot area 8 - 2 * 5 = -2 dots.
  const struct {
    const char* Name;
    test::TAttrs Program;
    test::TAttrs Area;
    bool AreaNamed;
  } cases[] = {
      {"pattern that is no bit-plane stream",
       {{dockey::BorderStyle, QStringLiteral("3")}, {dockey::BorderCustom, QStringLiteral("01 00 10 00 04 FF")}},
       {},
       false},
      {"pattern that is no hex", {{dockey::BorderStyle, QStringLiteral("3")}, {dockey::BorderCustom, "01 zz"}}, {}, false},
      {"pattern 300 dots high", {{dockey::BorderStyle, "3"}, {dockey::BorderCustom, pattern(8, 300)}}, {}, false},
      {"pattern of 400 bytes", {{dockey::BorderStyle, "3"}, {dockey::BorderCustom, pattern(16, 200)}}, {}, false},
      {"play mode that is no number", {{dockey::PlayMode, QStringLiteral("x")}}, {}, false},
      {"play count beyond two bytes", {{dockey::PlayModeValue, QStringLiteral("65536")}}, {}, false},
      {"negative play duration", {{dockey::PlayMode, "1"}, {dockey::PlayModeValue, QStringLiteral("-1")}}, {}, false},
      {"border wider than its area", {}, {{dockey::BorderSize, QStringLiteral("5")}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    IFreeNode node = ProgramNode(c.Program);
    AreaNode(node, TAreaKind::akPicture, 0, 0, 8, 8, {}, c.Area);
    const QString error = ErrorOf([&] { Built(node); });
    const QString name = c.AreaNamed ? QStringLiteral("分区1") : QStringLiteral("节目1");
    // The message has two slots, name and reason. Leaving the reason empty gives the part that
    // must come first; the size check then demands some reason after it without fixing its
    // wording.
    const QString prefix = (c.AreaNamed ? area : program).arg(name, QString());
    EXPECT_TRUE(error.startsWith(prefix) && error.size() > prefix.size()) << error.toStdString();
  }
  IFreeNode longest = ProgramNode({{dockey::PlayModeValue, QStringLiteral("65535")}});
  // Bytes 18 and 19 carry the count; five characters cover both and the blank between them.
  EXPECT_EQ(Built(longest).mid(18 * 3, 5), QStringLiteral("FF FF"));
}

TEST(ProgramStream, DumpNamesEveryField) {
  IFreeNode program = ProgramNode({{dockey::EnablePlayTime, QStringLiteral("True")},
                                   {dockey::Periods, QStringLiteral("8:00-9:00,20:15-23:59")},
                                   {dockey::BorderStyle, QStringLiteral("3")},
                                   {dockey::BorderCustom, QStringLiteral("01 00 08 00 02 F0 0F")}});
  AreaNode(program, TAreaKind::akPicture, 0, 0, 32, 16);
  AreaNode(program, TAreaKind::akPicture, 32, 0, 32, 16);
  TProgramStream p;
  p.Init(1, 0, 6);
  p.LoadFromXML(program);
  p.BuildStream();
  const QString dump = p.RuleData();
  EXPECT_FALSE(dump.contains(QStringLiteral("解析过程出错"))) << dump.toStdString();
  // A dump line is a field's bytes in hex followed by its name. The second period ends at 23:59,
  // which is 17 and 3B.
  EXPECT_TRUE(dump.contains(QStringLiteral("17 //时段结束时\r\n3B //时段结束分")));
  EXPECT_TRUE(dump.contains(QStringLiteral("F0 0F //边框图案图案点阵点阵数据")));
  EXPECT_EQ(dump.count(QStringLiteral("//分区宽度")), 2);
  // 32 is 20 hex, sent low byte first. The first area's X is 0, so this line proves that the
  // second area is dumped with its own values.
  EXPECT_TRUE(dump.contains(QStringLiteral("20 00 //分区X")));
}
