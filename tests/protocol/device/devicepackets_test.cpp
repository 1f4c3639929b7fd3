/*
 * Checks the device command packets in both directions without a connection. Outgoing packets come
 * from tables of factories, so each case starts with a fresh object; its fields are set, the frame
 * is built and then compared with literal bytes or searched for in the dump. For incoming data,
 * ReplyTo builds the request, lets the card side answer its header, and the test loads that reply
 * into the same packet and reads the fields. Several reply tests load one object repeatedly on
 * purpose, because what a reply leaves unchanged matters as much as what it sets.
 */
#include "protocol/device/devicepackets.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "cardside/cardside.h"
#include "platform/system/dmservices.h"
#include "protocol/base/protocolerror.h"
#include "testsupport.h"

using namespace tavrino;

namespace {

using Maker = std::function<std::unique_ptr<TPackStream>()>;

// Returns a factory instead of a packet, so a table can hold different packet types and nothing is
// built before its case runs. The setter is copied into the factory; without one the packet keeps
// its initial values.
template <typename T>
Maker Make(std::function<void(T&)> set = {}) {
  return [set] {
    auto p = std::make_unique<T>();
    if (set) set(*p);
    return p;
  };
}

// The reply a card gives to request, with the data after the error code.
QByteArray ReplyTo(TPackStream& request, const char* dataHex, uint8_t err = 0) {
  // Memory() gives the request's frame, and its header goes into the reply so that the reply
  // answers this very command. A header that can't be read is recorded as a failure, and value_or
  // keeps the helper from using an empty optional.
  const auto h = cardside::ReadHeader(request.Memory());
  EXPECT_TRUE(h.has_value());
  return cardside::BuildReply(h.value_or(cardside::FrameHeader{}), err, test::FromHex(dataHex));
}

}  // namespace

// A frame has 15 bytes up to and including the command, then the data, a checksum of two bytes and
// AE. Clear screen has no data, so its length is 18, or 0x12. The checksum is the plain sum of
// what precedes it, low byte first: A5 + 12 + 01 + 45 = FD.
TEST(DevicePackets, WholeFrames) {
  const struct {
    const char* name;
    Maker make;
    const char* frame;
  } cases[] = {
      {"clear screen", Make<TClearScreenStream>(), "A5 00 00 12 00 00 00 00 00 00 00 00 01 00 45 FD 00 AE"},
      {"delete all is clear screen", Make<TDeleteProgramStream>([](auto& p) { p.ProgramStyle = psAll; }),
       "A5 00 00 12 00 00 00 00 00 00 00 00 01 00 45 FD 00 AE"},
      {"delete custom", Make<TDeleteProgramStream>([](auto& p) { p.ProgramList = {"6", "12"}; }),
       "A5 00 00 14 00 00 00 00 00 00 00 00 01 00 45 06 0C 11 01 AE"},
      {"delete inserted", Make<TDeleteProgramStream>([](auto& p) { p.ProgramStyle = psInsert; }),
       "A5 00 00 13 00 00 00 00 00 00 00 00 01 00 45 01 FF 00 AE"},
      {"delete warning", Make<TDeleteProgramStream>([](auto& p) { p.ProgramStyle = psWarn; }),
       "A5 00 00 13 00 00 00 00 00 00 00 00 01 00 45 02 00 01 AE"},
      {"screen on", Make<TSwitchScreenStream>([](auto& p) { p.SwitchState = ssOn; }),
       "A5 00 00 17 00 00 00 00 00 00 00 00 01 00 52 01 00 00 00 00 10 01 AE"},
      {"screen off", Make<TSwitchScreenStream>([](auto& p) { p.SwitchState = ssOff; }),
       "A5 00 00 17 00 00 00 00 00 00 00 00 01 00 52 00 00 00 00 00 0F 01 AE"},
      {"timed on and off", Make<TSwitchScreenStream>([](auto& p) {
         p.SwitchState = ssTimingOn;
         // The seconds are not sent: 8:30:45 goes out as 08 1E only.
         p.TimeOn = QTime(8, 30, 45);
         p.TimeOff = QTime(22, 15);
       }),
       "A5 00 00 17 00 00 00 00 00 00 00 00 01 00 52 02 08 1E 16 0F 5C 01 AE"},
      {"timing off", Make<TSwitchScreenStream>([](auto& p) { p.SwitchState = ssTimingOff; }),
       "A5 00 00 17 00 00 00 00 00 00 00 00 01 00 52 03 00 00 00 00 12 01 AE"},
      {"switch state none", Make<TSwitchScreenStream>(), "A5 00 00 12 00 00 00 00 00 00 00 00 01 00 52 0A 01 AE"},
      {"set clock", Make<TSetTimeStream>([](auto& p) { p.Time = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)); }),
       "A5 00 00 18 00 00 00 00 00 00 00 00 01 00 54 18 05 06 07 08 09 4D 01 AE"},
      {"set clock 2000", Make<TSetTimeStream>([](auto& p) { p.Time = QDateTime(QDate(2000, 1, 1), QTime(0, 0)); }),
       "A5 00 00 18 00 00 00 00 00 00 00 00 01 00 54 00 01 01 00 00 00 14 01 AE"},
      {"version query", Make<TDeviceVersionStream>(), "A5 00 00 12 00 00 00 00 00 00 00 00 01 00 5A 12 01 AE"},
      {"fixed brightness", Make<TLightScreenStream>([](auto& p) { p.LightValue = 7; }),
       "A5 00 00 1F 00 00 00 00 00 00 00 00 01 00 49 00 07 07 07 07 07 07 07 07 07 07 07 07 62 01 AE"},
      {"brightness by time", Make<TLightScreenStream>([](auto& p) {
         // The four times go first as hour and minute, then the four levels, so 23:59 is 17 3B and
         // its level 0F comes last.
         p.LightStyle = lsByTime;
         p.SetTimeLight1(QTime(6, 0), 1);
         p.SetTimeLight2(QTime(12, 0), 5);
         p.SetTimeLight3(QTime(18, 0), 9);
         p.SetTimeLight4(QTime(23, 59), 15);
       }),
       "A5 00 00 1F 00 00 00 00 00 00 00 00 01 00 49 01 06 00 0C 00 12 00 17 3B 01 05 09 0F A3 01 AE"},
      {"automatic brightness", Make<TLightScreenStream>([](auto& p) {
         p.LightStyle = lsAutoFit;
         // The level is not sent in automatic mode; the twelve bytes after the mode stay 0.
         p.LightValue = 9;
       }),
       "A5 00 00 1F 00 00 00 00 00 00 00 00 01 00 49 02 00 00 00 00 00 00 00 00 00 00 00 00 10 01 AE"},
      {"screen parameters", Make<TScreenParamStream>([](auto& p) {
         // Width and height are sent in units of 8 pixels, rounded down: 100 becomes 12 and 36
         // becomes 4. RGBType keeps only its low byte, so 0x102 goes out as 02.
         p.Width = 100;
         p.Height = 36;
         p.ColorStyle = csMutilple;
         p.DataKind = pkHigh;
         p.OEKind = pkLow;
         p.ScanType = st85;
         p.Language = 1;
         p.RGBType = 0x102;
         p.DeviceId = 9;
       }),
       "A5 00 00 24 00 00 00 00 00 00 00 00 01 00 50 0C 00 04 00 03 01 00 83 01 02 09 00 00 00 00 00 00 00 BD 01 AE"},
      {"set IP and MAC", Make<TSetIPStream>([](auto& p) {
         p.IP = QStringLiteral("192.168.1.10");
         // Hex digits are taken in either case.
         p.Mac = QStringLiteral("00-1a-2B-3C-4D-5E");
       }),
       "A5 00 00 1C 00 00 00 00 00 00 00 00 01 00 36 C0 A8 01 0A 00 1A 2B 3C 4D 5E 97 03 AE"},
      {"MAC of five parts", Make<TSetIPStream>([](auto& p) {
         p.IP = QStringLiteral("10.0.0.2");
         // A MAC without exactly six parts, as here, is sent as six zero bytes and raises no
         // error, unlike a part that isn't a valid byte, which the next test expects to be
         // refused.
         p.Mac = QStringLiteral("00-1A-2B-3C-4D");
       }),
       "A5 00 00 1C 00 00 00 00 00 00 00 00 01 00 36 0A 00 00 02 00 00 00 00 00 00 04 01 AE"},
      {"WiFi parameters", Make<TSetWifiStream>([](auto& p) {
         p.Mode = 1;
         p.SSID = QStringLiteral("AB");
         p.IP = QStringLiteral("1.2.3.4");
       }),
       "A5 00 00 21 00 00 00 00 00 00 00 00 01 00 5B 01 41 42 2C 2C 31 2E 32 2E 33 2E 34 2C 82 23 23 04 AE"},
      {"switch program", Make<TSwitchPage>(), "A5 00 00 13 00 00 00 00 00 00 00 00 01 00 30 05 EE 00 AE"},
      {"end of program", Make<TProgramEndStream>(), "A5 00 00 12 00 00 00 00 00 00 00 00 01 00 4B 03 01 AE"},
  };
  for (const auto& c : cases) {
    auto p = c.make();
    const QByteArray frame = p->Memory();
    EXPECT_EQ(test::ToHex(frame), QString::fromLatin1(c.frame)) << c.name;
    // The card side checks the frame by its own code, so a wrong literal in the table can't pass
    // unnoticed together with a wrong packet.
    EXPECT_EQ(cardside::CheckFrame(frame), cardside::FrameCheck::Ok) << c.name;
  }
}

TEST(DevicePackets, RefusedParametersFailBeforeAnythingIsBuilt) {
  TDMServices dm(test::TempRoot() + QStringLiteral("/devicepackets.ini"));
  // The message column holds only the part that must appear. One bad entry spoils a whole list, as
  // 5 does after the valid 6. 261 has to be refused and not cut to a byte, since 261 - 256 is 5, a
  // number that is itself refused.
  const struct {
    const char* name;
    Maker make;
    const char* message;
  } cases[] = {
      {"program 5", Make<TDeleteProgramStream>([](auto& p) { p.ProgramList = {"6", "5"}; }), "节目号必须大于5"},
      {"program 261 does not fit a byte", Make<TDeleteProgramStream>([](auto& p) { p.ProgramList = {"261"}; }),
       "节目号“261”无效"},
      {"program not a number", Make<TDeleteProgramStream>([](auto& p) { p.ProgramList = {"x"}; }), "节目号“x”无效"},
      {"IP of three parts", Make<TSetIPStream>([](auto& p) { p.IP = QStringLiteral("10.0.1"); }), "10.0.1"},
      {"IP of five parts", Make<TSetIPStream>([](auto& p) { p.IP = QStringLiteral("1.2.3.4.5"); }), "1.2.3.4.5"},
      {"IP part above 255", Make<TSetIPStream>([](auto& p) { p.IP = QStringLiteral("1.2.3.256"); }), "1.2.3.256"},
      {"IP part not a number", Make<TSetIPStream>([](auto& p) { p.IP = QStringLiteral("1.2.x.4"); }), "1.2.x.4"},
      {"MAC part above FF", Make<TSetIPStream>([](auto& p) { p.IP = QStringLiteral("1.2.3.4"); p.Mac = QStringLiteral("00-1A-2B-3C-4D-100"); }),
       "MAC地址“00-1A-2B-3C-4D-100”无效"},
      {"MAC part not a number", Make<TSetIPStream>([](auto& p) { p.IP = QStringLiteral("1.2.3.4"); p.Mac = QStringLiteral("00-1A-2B-3C-4D-ZZ"); }),
       "MAC地址“00-1A-2B-3C-4D-ZZ”无效"},
      // The card parts the WiFi texts at commas and takes one byte a character.
      {"WiFi password with a comma", Make<TSetWifiStream>([](auto& p) { p.SSID = QStringLiteral("AB"); p.PW = QStringLiteral("x,y"); }),
       "不能含有逗号"},
      {"WiFi name in Chinese", Make<TSetWifiStream>([](auto& p) { p.SSID = QStringLiteral("大厅"); }), "不能含有逗号"},
      {"WiFi address with a comma", Make<TSetWifiStream>([](auto& p) { p.IP = QStringLiteral("1,2.3.4"); }), "不能含有逗号"},
  };
  for (const auto& c : cases) {
    auto p = c.make();
    try {
      p->BuildStream();
      ADD_FAILURE() << c.name << ": built " << p->HexCode().toStdString();
    } catch (const EProtocolError& e) {
      EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message))) << c.name << ": " << e.what();
    } catch (const std::exception& e) {
      ADD_FAILURE() << c.name << ": not the frame layer's own error: " << e.what();
    }
    // After a refusal the packet must hold no bytes, so a half-built frame can't be picked up
    // later.
    EXPECT_EQ(p->HexCode(), QString()) << c.name;
  }
}

TEST(DevicePackets, DumpRulesCoverEveryByte) {
  // A dump that runs out of rules ends with a parse-error block; these commands describe every byte.
  const Maker makers[] = {
      Make<TClearScreenStream>(),
      Make<TDeleteProgramStream>([](auto& p) { p.ProgramList = {"6", "7", "8"}; }),
      Make<TSwitchScreenStream>([](auto& p) { p.SwitchState = ssOn; }),
      Make<TSetTimeStream>(),
      Make<TDeviceVersionStream>(),
      Make<TLightScreenStream>(),
      Make<TScreenParamStream>(),
      Make<TSetIPStream>([](auto& p) { p.IP = QStringLiteral("1.2.3.4"); }),
      Make<TProgramEndStream>(),
  };
  for (const auto& make : makers) {
    auto p = make();
    // The dump describes the built frame, so building comes first.
    p->BuildStream();
    const QString dump = p->RuleData();
    EXPECT_FALSE(dump.contains(QStringLiteral("解析过程出错"))) << dump.toStdString();
    // The closing byte must be the last one described, followed by a line of 100 dashes; leftover
    // bytes would put something else at the end.
    EXPECT_TRUE(dump.endsWith(QStringLiteral(" //包尾\r\n") + QString(100, u'-') + QStringLiteral("\r\n")));
  }
  // The program list has no fixed length, so its rule must cover three bytes on one line here.
  TDeleteProgramStream d;
  d.ProgramList = {"6", "7", "8"};
  d.BuildStream();
  EXPECT_TRUE(d.RuleData().contains(QStringLiteral("\r\n06 07 08 //删除的节目信息\r\n")));
}

TEST(DevicePackets, SwitchAndBrightnessReplies) {
  TSwitchScreenStream s;
  // The data is the mode followed by the two times as hour and minute, the same layout the command
  // sends.
  s.LoadFromBuffer(ReplyTo(s, "02 08 1E 16 0F"));
  ASSERT_TRUE(s.IsValidPacked());
  EXPECT_EQ(s.SwitchState, ssTimingOn);
  EXPECT_EQ(s.TimeOn, QTime(8, 30));
  EXPECT_EQ(s.TimeOff, QTime(22, 15));

  s.LoadFromBuffer(ReplyTo(s, "09 00 00 00 00"));  // unknown mode keeps the state
  EXPECT_EQ(s.SwitchState, ssTimingOn);
  s.LoadFromBuffer(ReplyTo(s, "00 00 00 00 00"));
  EXPECT_EQ(s.SwitchState, ssOff);

  TLightScreenStream l;
  // Mode, four times and four levels, in the order the command sends them.
  l.LoadFromBuffer(ReplyTo(l, "01 06 00 0C 00 12 00 17 3B 01 05 09 0F"));
  ASSERT_TRUE(l.IsValidPacked());
  EXPECT_EQ(l.LightStyle, lsByTime);
  EXPECT_EQ(l.Time2(), QTime(12, 0));
  EXPECT_EQ(l.Time4(), QTime(23, 59));
  EXPECT_EQ(l.LightValue1(), 1);
  EXPECT_EQ(l.LightValue4(), 15);
  // In fixed mode the byte after the mode is the level, 0x0B being 11; this shorter reply is
  // accepted as well.
  l.LoadFromBuffer(ReplyTo(l, "00 0B"));
  EXPECT_EQ(l.LightStyle, lsFixLight);
  EXPECT_EQ(l.LightValue, 11);
  l.LoadFromBuffer(ReplyTo(l, "02"));
  EXPECT_EQ(l.LightStyle, lsAutoFit);
  // A mode not known is none of the three, not the initial fixed level.
  TLightScreenStream unknown;
  // A fresh object, so that no style from the earlier replies can be mistaken for the result.
  unknown.LoadFromBuffer(ReplyTo(unknown, "03 07"));
  ASSERT_TRUE(unknown.IsValidPacked());
  EXPECT_NE(unknown.LightStyle, lsFixLight);
  EXPECT_NE(unknown.LightStyle, lsByTime);
  EXPECT_NE(unknown.LightStyle, lsAutoFit);
  // A reply cut short after the mode reads its missing levels as 0, not the checksum.
  l.LoadFromBuffer(ReplyTo(l, "00"));
  // The level was 11 before this reply, so 0 shows that it was really overwritten.
  EXPECT_EQ(l.LightValue, 0);
}

TEST(DevicePackets, ScreenParameterReplies) {
  TScreenParamStream p;
  // These three start with values other than 0, so the zeros expected below prove that a short
  // reply resets them and doesn't just leave them alone.
  p.Language = 1;
  p.RGBType = 2;
  p.DeviceId = 3;
  // Older cards: 8 bytes of data, a 27-byte frame.
  const QByteArray old = ReplyTo(p, "0C 00 04 00 02 01 01 84");
  // 15 bytes up to the command, one error code, 8 bytes of data, and 3 for the checksum and the
  // end.
  ASSERT_EQ(old.size(), 27);
  p.LoadFromBuffer(old);
  ASSERT_TRUE(p.IsValidPacked());
  // The card counts in units of 8 pixels: 0x0C is 12, which gives 96.
  EXPECT_EQ(p.Width, 96);
  EXPECT_EQ(p.Height, 32);
  EXPECT_EQ(p.ColorStyle, csDouble);
  EXPECT_EQ(p.DataKind, pkHigh);
  EXPECT_EQ(p.OEKind, pkHigh);
  EXPECT_EQ(p.ScanType, st86);
  EXPECT_EQ(p.Language, 0);
  EXPECT_EQ(p.RGBType, 0);
  EXPECT_EQ(p.DeviceId, 0);

  // The longer reply adds language, RGB type and device number after the scan byte. Its colour
  // byte 07 and polarity byte 05 are unknown, so those two fields keep the values from the reply
  // before.
  p.LoadFromBuffer(ReplyTo(p, "20 00 02 00 07 05 00 4B 01 04 11"));
  EXPECT_EQ(p.Width, 256);
  EXPECT_EQ(p.ColorStyle, csDouble);  // unknown colour byte
  EXPECT_EQ(p.DataKind, pkHigh);  // unknown polarity byte
  EXPECT_EQ(p.OEKind, pkLow);
  EXPECT_EQ(p.ScanType, st4B);
  EXPECT_EQ(p.Language, 1);
  EXPECT_EQ(p.RGBType, 4);
  EXPECT_EQ(p.DeviceId, 0x11);

  p.LoadFromBuffer(ReplyTo(p, "20 00 02 00 01 00 00 85"));  // 0x85 is no scan byte the card sends
  // An unknown scan byte keeps the previous type, while the known colour byte 01 in the same reply
  // still takes effect.
  EXPECT_EQ(p.ScanType, st4B);
  EXPECT_EQ(p.ColorStyle, csSingle);

  // Each scan type must survive the way to its byte and back; the loop relies on the enumerators
  // from st00 to st4B being consecutive.
  for (int t = st00; t <= st4B; ++t)
    EXPECT_EQ(ScanTypeFromByte(ScanTypeByte(TScanType(t))), TScanType(t)) << t;
  // For these two the name is not the byte: st85 is sent as 0x83 and st86 as 0x84, which is why
  // 0x85 was unknown above.
  EXPECT_EQ(ScanTypeByte(st85), 0x83);
  EXPECT_EQ(ScanTypeByte(st86), 0x84);
}

TEST(DevicePackets, VersionAndClockReplies) {
  TDeviceVersionStream v;
  EXPECT_EQ(v.WaiteTimeEx(), 0);
  // The data contains AE, the value that also closes a frame, so the version has to be read by
  // length and not up to the first AE.
  v.LoadFromBuffer(ReplyTo(v, "56 31 2E 30 AE 01"));
  ASSERT_TRUE(v.IsValidPacked());
  EXPECT_EQ(v.Version(), QStringLiteral("56 31 2E 30 AE 01"));
  v.LoadFromBuffer(ReplyTo(v, ""));
  // A reply without data clears the version read before.
  EXPECT_EQ(v.Version(), QString());

  TSetTimeStream t;
  const QDateTime before = QDateTime::currentDateTime();
  // The reply to setting the clock carries no time, so the packet takes the moment of loading,
  // which must lie between the two readings of the clock.
  t.LoadFromBuffer(ReplyTo(t, ""));
  EXPECT_GE(t.Time, before);
  EXPECT_LE(t.Time, QDateTime::currentDateTime());
}
