/*
 * Builds the card's device commands and reads the replies to some of them: power, brightness,
 * clock, deletion, panel parameters, version, network, page switching and program end. Each
 * WriteBody sets the command ID and then writes its fields in the order the card expects. Where
 * settings are read back, ParseReply lets the base class take the frame first and reads the fields
 * in the order they are written, leaving the current values alone if the frame is malformed.
 * Unusable user input throws while the body is being written.
 */
#include "protocol/device/devicepackets.h"

#include "platform/system/dmservices.h"
#include "protocol/base/datetimeparse.h"
#include "protocol/base/protocolerror.h"

namespace tavrino {

namespace {

// Indexed by TScanType, so each byte must stand at its enum value's position. The assertion below
// catches a missing or extra entry, but not two swapped ones.
const uint8_t kScanBytes[] = {0x00, 0x80, 0x81, 0x82, 0x41, 0x42, 0x43, 0x44, 0x45,
                              0x46, 0x47, 0x48, 0x10, 0x11, 0x83, 0x84, 0x4A, 0x4B};
static_assert(std::size(kScanBytes) == st4B + 1);

// An invalid time goes out as 00:00.
uint8_t Hour(const QTime& t) { return t.isValid() ? uint8_t(t.hour()) : 0; }
uint8_t Minute(const QTime& t) { return t.isValid() ? uint8_t(t.minute()) : 0; }

QTime ReplyTime(uint8_t hour, uint8_t minute) {
  return StrToTimeByFormat(QStringLiteral("%1:%2:00").arg(hour).arg(minute), QStringLiteral("H:mm:ss"));
}

}  // namespace

// A value past the table goes out as 0, which is also the byte of the first scan type.
uint8_t ScanTypeByte(TScanType Value) { return Value <= st4B ? kScanBytes[Value] : 0; }

// Byte 0 is a real match, so an unknown byte needs the empty result; TScreenParamStream then keeps
// the scan type it had.
std::optional<TScanType> ScanTypeFromByte(uint8_t Value) {
  for (int i = 0; i <= st4B; ++i)
    if (kScanBytes[i] == Value) return TScanType(i);
  return std::nullopt;
}

void TSwitchScreenStream::WriteBody(TMemoryStream& Stream) {
  SetCommandID(0x52);
  // Each state except ssNone fills five bytes, the state and four for the times, so the fixed
  // states send zeros where the hours and minutes would be. ssNone adds nothing after the command.
  switch (SwitchState) {
    case ssOn: WriteValue(0x01, 5); break;
    case ssOff: WriteValue(0x00, 5); break;
    case ssTimingOn:
      WriteByte(0x02);
      WriteByte(Hour(TimeOn));
      WriteByte(Minute(TimeOn));
      WriteByte(Hour(TimeOff));
      WriteByte(Minute(TimeOff));
      break;
    case ssTimingOff: WriteValue(0x03, 5); break;
    case ssNone: break;
  }
}

void TSwitchScreenStream::ParseReply(TMemoryStream& Stream) {
  TPackStream::ParseReply(Stream);
  if (!IsStructurallyValid()) return;
  // An unknown state byte keeps the current state, but it has been consumed, so the times after it
  // are still read from their proper places.
  switch (ReadByte(Stream)) {
    case 0: SwitchState = ssOff; break;
    case 1: SwitchState = ssOn; break;
    case 2: SwitchState = ssTimingOn; break;
    case 3: SwitchState = ssTimingOff; break;
    default: break;
  }
  // Read into locals first: as arguments of one ReplyTime call, the two reads could run in either
  // order and swap hour and minute.
  const uint8_t onH = ReadByte(Stream), onM = ReadByte(Stream);
  const uint8_t offH = ReadByte(Stream), offM = ReadByte(Stream);
  TimeOn = ReplyTime(onH, onM);
  TimeOff = ReplyTime(offH, offM);
}

void TSwitchScreenStream::AddSendRules(QStringList& Rules) {
  TPackStream::AddSendRules(Rules);
  Rules << QStringLiteral("1=N屏幕开关指令") << QStringLiteral("1=N操作开关") << QStringLiteral("1=N开小时")
        << QStringLiteral("1=N开分钟") << QStringLiteral("1=N关小时") << QStringLiteral("1=N关分钟");
}

void TLightScreenStream::WriteBody(TMemoryStream& Stream) {
  SetCommandID(0x49);
  switch (LightStyle) {
    case lsFixLight:
      WriteByte(0x00);
      // The one level is repeated over the twelve bytes that follow the mode, the same length as
      // the zeros sent for automatic brightness.
      for (int i = 0; i < 12; ++i) WriteByte(LightValue);
      break;
    case lsByTime:
      WriteByte(0x01);
      // All times go out before the first level, and ParseReply reads them back in the same two
      // passes; pairing each time with its level would break both sides.
      for (const QTime& t : FTimes) {
        WriteByte(Hour(t));
        WriteByte(Minute(t));
      }
      for (uint8_t v : FValues) WriteByte(v);
      break;
    case lsAutoFit:
      WriteByte(0x02);
      WriteValue(0, 12);
      break;
  }
}

void TLightScreenStream::ParseReply(TMemoryStream& Stream) {
  TPackStream::ParseReply(Stream);
  if (!IsStructurallyValid()) return;
  const uint8_t mode = ReadByte(Stream);
  switch (mode) {
    case 0:
      LightStyle = lsFixLight;
      // The first byte is enough, since the fixed style fills all its level bytes with the same
      // value.
      LightValue = ReadByte(Stream);
      break;
    case 1:
      LightStyle = lsByTime;
      for (QTime& t : FTimes) {
        const uint8_t h = ReadByte(Stream), m = ReadByte(Stream);
        t = ReplyTime(h, m);
      }
      for (uint8_t& v : FValues) v = ReadByte(Stream);
      break;
    case 2: LightStyle = lsAutoFit; break;
    // A mode this program does not know stays as the card gave it: read as the initial fixed style, it
    // would put a level of 0 on the page and into the screen's document.
    default: LightStyle = TLightScreenStyle(mode); break;
  }
}

// The three four-byte entries together describe the twelve bytes after the mode.
void TLightScreenStream::AddSendRules(QStringList& Rules) {
  TPackStream::AddSendRules(Rules);
  Rules << QStringLiteral("1=N亮度控制指令") << QStringLiteral("1=N亮度开关标志") << QStringLiteral("4=N分段亮度1")
        << QStringLiteral("4=N分段亮度2") << QStringLiteral("4=N分段亮度3");
}

// The bare command, the same body that TDeleteProgramStream writes for psAll.
void TClearScreenStream::WriteBody(TMemoryStream& Stream) { SetCommandID(0x45); }

void TClearScreenStream::AddSendRules(QStringList& Rules) {
  TPackStream::AddSendRules(Rules);
  Rules << QStringLiteral("1=N清屏指令");
}

void TSetTimeStream::WriteBody(TMemoryStream& Stream) {
  SetCommandID(0x54);
  const QDate d = Time.date();
  const QTime t = Time.time();
  // 2000 + 48 is 2048, a multiple of 256, so 2024 gives 2072 % 256 = 24.
  WriteByte(uint8_t((d.year() + 48) % 256));  // the year minus 2000 for 2000 to 2255
  WriteByte(uint8_t(d.month()));
  WriteByte(uint8_t(d.day()));
  WriteByte(Hour(t));
  WriteByte(Minute(t));
  WriteByte(t.isValid() ? uint8_t(t.second()) : 0);
}

void TSetTimeStream::ParseReply(TMemoryStream& Stream) {
  TPackStream::ParseReply(Stream);
  // Nothing is taken from the reply's body: Time becomes this computer's clock at the moment of
  // parsing, no longer the time that was sent.
  Time = QDateTime::currentDateTime();
}

void TSetTimeStream::AddSendRules(QStringList& Rules) {
  TPackStream::AddSendRules(Rules);
  Rules << QStringLiteral("1=N校时指令") << QStringLiteral("1=N年") << QStringLiteral("1=N月") << QStringLiteral("1=N日")
        << QStringLiteral("1=N时") << QStringLiteral("1=N分") << QStringLiteral("1=N秒");
}

void TDeleteProgramStream::WriteBody(TMemoryStream& Stream) {
  SetCommandID(0x45);
  switch (ProgramStyle) {
    case psCustom:
      for (const QString& entry : std::as_const(ProgramList)) {
        // Numbers up to 5 belong to the card's own programs; one byte carries the number.
        bool ok = false;
        // Spaces around a number are accepted. "300" is refused because it does not fit one byte
        // and "5" because it is reserved, so 6 is the lowest number that passes.
        const uint number = entry.trimmed().toUInt(&ok, 10);
        if (!ok || number > 0xFF) throw EProtocolError(LangText(QStringLiteral("提示框/节目号无效"), {entry}));
        if (number <= 5) throw EProtocolError(LangText(QStringLiteral("提示框/节目号必须大于5")));
        WriteByte(uint8_t(number));
      }
      break;
    case psAll: break;
    // These two bytes lie in the range refused for custom lists, so a listed number cannot be
    // taken for the insert or warning case.
    case psInsert: WriteByte(0x01); break;
    case psWarn: WriteByte(0x02); break;
  }
}

void TDeleteProgramStream::AddSendRules(QStringList& Rules) {
  TPackStream::AddSendRules(Rules);
  Rules << QStringLiteral("1=N删除指令") << QStringLiteral("1=X删除的节目信息");
}

void TScreenParamStream::WriteBody(TMemoryStream& Stream) {
  SetCommandID(0x50);
  // Sizes travel in units of eight dots: a width of 64 goes out as 8 and ParseReply multiplies it
  // back. Only multiples of eight survive the round trip, as 100 would go out as 12 and return as
  // 96.
  WriteValue(uint32_t(Width / 8), 2);
  WriteValue(uint32_t(Height / 8), 2);
  // Sent counting from 1; ParseReply takes 1 off again and accepts only 1 to 3.
  WriteByte(uint8_t(ColorStyle + 1));
  WriteByte(DataKind == pkHigh ? 1 : 0);
  WriteByte(OEKind == pkHigh ? 1 : 0);
  WriteByte(ScanTypeByte(ScanType));
  WriteByte(Language);
  WriteByte(uint8_t(RGBType));
  WriteByte(uint8_t(DeviceId));
  WriteValue(0, 7);
}

void TScreenParamStream::ParseReply(TMemoryStream& Stream) {
  TPackStream::ParseReply(Stream);
  if (!IsStructurallyValid()) return;
  Width = int(ReadValue(Stream, 2)) * 8;
  Height = int(ReadValue(Stream, 2)) * 8;
  // From here to the scan type, a byte out of range keeps the old setting, yet it is still
  // consumed, so the next field is read from the right place.
  if (const uint8_t c = ReadByte(Stream); c >= 1 && c <= 3) ColorStyle = TScreenColorStyle(c - 1);
  if (const uint8_t p = ReadByte(Stream); p <= 1) DataKind = TPoleKind(p);
  if (const uint8_t p = ReadByte(Stream); p <= 1) OEKind = TPoleKind(p);
  if (const auto s = ScanTypeFromByte(ReadByte(Stream))) ScanType = *s;
  // Older cards stop after the scan type.
  if (Stream.Size() < 28) {
    // Set to 0 instead of left alone, so values from an earlier reply or from the user do not pass
    // for this card's.
    Language = 0;
    RGBType = 0;
    DeviceId = 0;
    return;
  }
  if (const uint8_t l = ReadByte(Stream); l <= 1) Language = l;
  RGBType = ReadByte(Stream);
  DeviceId = ReadByte(Stream);
}

// The ten reserved bytes at the end cover the language, RGB type and device number as well as the
// seven zeros.
void TScreenParamStream::AddSendRules(QStringList& Rules) {
  TPackStream::AddSendRules(Rules);
  Rules << QStringLiteral("1=N屏幕参数指令") << QStringLiteral("2=N屏幕宽度") << QStringLiteral("2=N屏幕高度")
        << QStringLiteral("1=N屏幕色彩") << QStringLiteral("1=N数据极性") << QStringLiteral("1=NOE极性")
        << QStringLiteral("1=N扫描类型") << QStringLiteral("10=N预留");
}

void TDeviceVersionStream::WriteBody(TMemoryStream& Stream) { SetCommandID(0x5A); }

void TDeviceVersionStream::ParseReply(TMemoryStream& Stream) {
  TPackStream::ParseReply(Stream);
  // A malformed reply empties the text, so an earlier version does not linger;
  // VersionAcceptsCodedContent answers false for an empty one.
  FVersion = IsStructurallyValid() ? GetBodyHexCode() : QString();
}

void TDeviceVersionStream::AddSendRules(QStringList& Rules) {
  TPackStream::AddSendRules(Rules);
  Rules << QStringLiteral("1=N获取设备版本指令");
}

// Looks at bit 0 of the fifth hexadecimal token: with "01" or "03" there the answer is true, with
// "02" false. Fewer than five tokens, a first token of "45" or an unreadable fifth one also give
// false, so content is sent uncoded in doubtful cases.
bool VersionAcceptsCodedContent(const QString& Version) {
  const QStringList tokens = Version.split(u' ', Qt::SkipEmptyParts);
  if (tokens.size() < 5 || tokens[0] == QLatin1String("45")) return false;
  bool ok = false;
  const uint flags = tokens[4].toUInt(&ok, 16);
  return ok && (flags & 1) != 0;
}

void TSetIPStream::WriteBody(TMemoryStream& Stream) {
  SetCommandID(0x36);
  // A wrong address would cut the card off the network, so anything but four numbers 0..255 is refused.
  const QStringList parts = IP.split(u'.');
  uint8_t ip[4] = {};
  bool ok = parts.size() == 4;
  // Stops at the first bad part: an empty one fails the conversion and 256 fails the range. The
  // bytes are collected first and written only after the check, so no part of a refused address
  // enters the body.
  for (int i = 0; ok && i < 4; ++i) {
    const uint value = parts[i].trimmed().toUInt(&ok, 10);
    ok = ok && value <= 255;
    ip[i] = uint8_t(value);
  }
  if (!ok) throw EProtocolError(LangText(QStringLiteral("提示框/IP地址错误"), {IP}));
  for (uint8_t b : ip) WriteByte(b);
  const QStringList mac = Mac.split(u'-');
  // A text that does not split into six parts at dashes, an empty one included, is sent as six
  // zeros; with six parts, each must be valid or the command fails.
  if (mac.size() != 6) {
    WriteValue(0, 6);
    return;
  }
  uint8_t bytes[6] = {};
  for (int i = 0; i < 6; ++i) {
    const QString part = mac[i].trimmed();
    const uint value = part.toUInt(&ok, 16);
    // The length test also stops forms such as "0x1", which toUInt accepts in base 16.
    if (!ok || part.size() > 2 || value > 0xFF)
      throw EProtocolError(LangText(QStringLiteral("提示框/MAC地址错误"), {Mac}));
    bytes[i] = uint8_t(value);
  }
  for (uint8_t b : bytes) WriteByte(b);
}

void TSetIPStream::AddSendRules(QStringList& Rules) {
  TPackStream::AddSendRules(Rules);
  Rules << QStringLiteral("1=N设置IP命令") << QStringLiteral("4=N设置IP") << QStringLiteral("6=N设置MAC");
}

void TSetWifiStream::WriteBody(TMemoryStream& Stream) {
  SetCommandID(0x5B);
  // The card parts the texts at commas and takes one byte a character: a comma or a wider character
  // would give it another network, password or address than the one typed.
  for (const QString* text : {&SSID, &PW, &IP})
    for (QChar c : *text)
      if (c == u',' || c.unicode() > 0xFF) throw EProtocolError(LangText(QStringLiteral("提示框/WIFI参数无效")));
  // Reached only after all three texts have passed, so a refusal leaves none of them in the body.
  WriteByte(uint8_t(Mode));
  for (const QString* text : {&SSID, &PW, &IP}) {
    for (QChar c : *text) WriteByte(uint8_t(c.unicode()));
    // The third text gets its comma too, which marks where the two port bytes begin; an empty text
    // still sends its comma, so the ones after it keep their position.
    WriteByte(',');
  }
  WriteValue(uint32_t(Port), 2);
}

void TSwitchPage::WriteBody(TMemoryStream& Stream) {
  SetCommandID(0x30);
  // One byte carries the number, like the program number in the program packet.
  WriteByte(uint8_t(ProgramId));
}

void TSwitchPage::AddSendRules(QStringList& Rules) {
  TPackStream::AddSendRules(Rules);
  Rules << QStringLiteral("1=N翻页指令");
}

// The command byte is the whole message; nothing has to be set before it is built.
void TProgramEndStream::WriteBody(TMemoryStream& Stream) { SetCommandID(0x4B); }

void TProgramEndStream::AddSendRules(QStringList& Rules) {
  TPackStream::AddSendRules(Rules);
  Rules << QStringLiteral("1=N下发节目结束指令");
}

}  // namespace tavrino
