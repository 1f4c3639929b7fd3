/*
 * Builds the item frames of areas whose content the card draws itself. LoadFromXML runs the
 * virtual LoadSettings, checks the resulting text when code-page mode is on, and builds the frame
 * at once so that errors surface during loading. WriteBody lays out one frame format for all
 * kinds, and TextBytes supplies its tail as two-byte card codes or code-page bytes, depending on
 * FbUnicode. A count text keeps that layout and writes its target over the reserved bytes
 * afterwards, so the fixed offsets and the order of the fields depend on each other.
 */
#include "protocol/content/textstream.h"

#include "ledscreen/document/screendoc.h"
#include "ledscreen/document/screendoc_areas.h"
#include "platform/system/dmservices.h"
#include "platform/base/gbk.h"
#include "protocol/base/datetimeparse.h"
#include "protocol/base/protocolerror.h"

namespace tavrino {

namespace {

constexpr uint8_t kItemCommand = 0x4A;
// Frame offsets of the reserved groups a count text fills in: the target's time of day and largest
// unit, and (after the border pattern) its date and direction.
constexpr int kCountTimeOffset = 20;
// Counts the border with an empty pattern: with an 8-byte pattern the group starts at 45. A field
// added ahead of it in TTextStream::WriteBody moves this offset, and one added before the first
// reserved group moves both.
constexpr int kCountDateOffset = 37;

// An absent attribute gives an empty string, so the front and behind texts of a count may be left
// out.
QString NodeText(const IFreeNode& AFN, const QString& AName) {
  return AFN->HasAttribute(AName) ? AFN->GetAttribute(AName) : QString();
}

}  // namespace

// Packs the used ranges of UTF-16 end to end: 0x2000..0x266F becomes 0x0100..0x076F,
// 0x3000..0x33FF continues at 0x0770, and 0x4E00..0x9FA5 fills 0x0B70..0x5D15, so 0xF900 follows
// at 0x5D16. For example, U+4E2D becomes 0x2D + 0x0B70 = 0x0B9D. Changing one range's length
// shifts the start of those behind it.
uint16_t UnicodeToCardCode(char16_t AUnit) {
  const unsigned u = AUnit;
  if (u <= 0x00FF) return uint16_t(u);
  if (u >= 0x2000 && u <= 0x266F) return uint16_t(u - 0x2000 + 0x0100);
  if (u >= 0x3000 && u <= 0x33FF) return uint16_t(u - 0x3000 + 0x0770);
  if (u >= 0x4E00 && u <= 0x9FA5) return uint16_t(u - 0x4E00 + 0x0B70);
  if (u >= 0xF900) return uint16_t(u - 0xF900 + 0x5D16);
  return uint16_t(u + 0x80);
}

// ---------------------------------------------------------------------------------------------------------------------

void TTextStream::LoadFromXML(const IFreeNode& AFN) {
  RunNamed(NodeName(AFN), true, [&] {
    // Virtual: by the time the checks below run, a clock has emptied its text and a count text has
    // put its placeholders in.
    LoadSettings(AFN);
    FbUnicode = CardTextIsUnicode();
    if (!FbUnicode) {
      // The card would show these as "?" and stop at its limit: say so rather than report success.
      if (const QString missing = CharactersNotInCodePage(FText); !missing.isEmpty())
        throw EProtocolError(LangText(QStringLiteral("提示框/字符无法显示"), {missing}));
      // Measured after conversion, because the limit is in bytes and a character can take more
      // than one.
      if (const qsizetype bytes = ToAnsi(FText).size(); bytes > kMaxCodePageText)
        throw EProtocolError(LangText(QStringLiteral("提示框/文本过长"),
                                      {QString::number(bytes), QString::number(kMaxCodePageText)}));
    }
    BuildStream();  // a frame too long fails now, with the area's name
  });
}

void TTextStream::LoadSettings(const IFreeNode& AFN) {
  TProgramShowItemStream::LoadFromXML(AFN);
  // Attributes that are absent leave the current font, colour and text unchanged.
  if (AFN->HasAttribute(dockey::FontSize)) FFont.FontSize = FontSizeCode(NodeInt(AFN, dockey::FontSize));
  // The document counts colours from 0 and the card from 1, so index 0 goes out as 1 (red) and
  // index 2 as 3 (yellow).
  if (AFN->HasAttribute(dockey::FontColorIndex)) FFont.FontColor = uint8_t(NodeInt(AFN, dockey::FontColorIndex) + 1);
  if (AFN->HasAttribute(dockey::Content)) FText = AFN->GetAttribute(dockey::Content);
}

QByteArray TTextStream::TextBytes() const {
  // Text given through SetText has not passed the checks in LoadFromXML, so the limit is handed to
  // the conversion here too.
  if (!FbUnicode) return CodePageText(FText, kMaxCodePageText);
  QByteArray bytes;
  bytes.reserve(FText.size() * 2);
  for (QChar c : FText) WriteStreamValue(bytes, UnicodeToCardCode(c.unicode()), 2);
  return bytes;
}

void TTextStream::WriteBody(TMemoryStream& Stream) {
  SetCommandID(kItemCommand);
  WriteByte(FProgramID);
  WriteByte(uint8_t(FTxtType));
  WriteByte(uint8_t(FBlockIndex));
  WriteByte(0x01);  // contents in the area
  WriteByte(0x01);  // number of this content
  // Reserved for plain text; a count text puts hour, minute, second and largest unit over these
  // four bytes.
  WriteValue(0, 4);
  WriteByte(FFont.FontSize);
  WriteByte(FFont.FontColor);
  WriteAnimate(Stream);
  FBorder.WriteTo(Stream);
  // A count text fills the first four of these five bytes with year, month, day and direction.
  WriteValue(0, 5);
  Stream.Write(TextBytes());
}

// Clock and count items use this list unchanged, since their frames keep the same layout.
void TTextStream::AddSendRules(QStringList& Rules) {
  TProgramShowItemStream::AddSendRules(Rules);
  Rules << QStringLiteral("1=N下发文本指令") << QStringLiteral("1=N当前文本所在节目的节目编号")
        << QStringLiteral("1=N文本节目属性标志 参考\"注4\"") << QStringLiteral("1=N当前文本文本所在节目中的分区")
        << QStringLiteral("1=N分区下内容数") << QStringLiteral("1=N第n条内容") << QStringLiteral("4=N预留")
        << QStringLiteral("1=N字体大小 0x02:16点宋体")
        << QStringLiteral("1=N颜色 0x01：红色 0x02：绿色 0x03：黄色 0x04：蓝色 0x05：紫色 0x06：浅绿色 0x07：白色")
        << QStringLiteral("1=N动画方式") << QStringLiteral("1=N移动速度") << QStringLiteral("1=N停留时间")
        << TBorderObject::SendRules(QStringLiteral("3=N预留")) << QStringLiteral("5=N预留")
        << QStringLiteral("1=X内容");
}

// ---------------------------------------------------------------------------------------------------------------------

void TVClockStream::LoadSettings(const IFreeNode& AFN) {
  TTextStream::LoadSettings(AFN);
  // Cleared after the base class has read the node, so font, colour, effect and border stay while
  // any content text is dropped.
  FText.clear();
}

QString TCountStream::ReplacePlaceholders(const QString& AFormat) {
  // The four-letter fields must stand before their two-letter forms: replacing "dd" first would
  // turn "dddd" into two plain day placeholders and lose the leading marker. The placeholders
  // contain no letters, so a later pass cannot match inside an earlier result.
  static const std::pair<const char*, const char*> kPlaceholders[] = {
      {"dddd", "\x1C\x1D\x0F\x10"}, {"dd", "\x0F\x10"}, {"hhhh", "\x1C\x1D\x11\x12"}, {"hh", "\x11\x12"},
      {"mmmm", "\x1C\x1D\x13\x14"}, {"mm", "\x13\x14"}, {"ssss", "\x1C\x1D\x17\x18"}, {"ss", "\x17\x18"}};
  QString text = AFormat;
  for (const auto& [field, placeholder] : kPlaceholders)
    text.replace(QLatin1String(field), QLatin1String(placeholder), Qt::CaseSensitive);
  return text;
}

// Tested from hours down, so a format with both "hhhh" and "mmmm" gives 1; one with only
// two-letter fields gives 0.
uint8_t TCountStream::LargestUnit(const QString& AFormat) {
  if (AFormat.contains(QLatin1String("hhhh"))) return 1;
  if (AFormat.contains(QLatin1String("mmmm"))) return 2;
  if (AFormat.contains(QLatin1String("ssss"))) return 3;
  return 0;
}

void TCountStream::LoadSettings(const IFreeNode& AFN) {
  TTextStream::LoadSettings(AFN);
  FTarget_dateTime = StrToDateTimeByFormat(NodeText(AFN, dockey::TargetTime), QStringLiteral("yyyy-MM-dd"),
                                           QStringLiteral("H:mm:ss"));
  FbDown = NodeBool(AFN, dockey::CountDown);
  FAppend_front = NodeText(AFN, dockey::FrontText);
  FAppend_behind = NodeText(AFN, dockey::BehindText);
  FBackFormat = NodeText(AFN, dockey::Format);
  // Taken from the raw format, because the replacement removes the letters it looks for.
  FTag_dhms = LargestUnit(FBackFormat);
  // Only the format is replaced, so an "ss" inside the front or behind text stays as typed.
  FText = FAppend_front + ReplacePlaceholders(FBackFormat) + FAppend_behind;
}

void TCountStream::WriteBody(TMemoryStream& Stream) {
  // The whole frame must exist first: the writes below overwrite bytes in place and add none.
  TTextStream::WriteBody(Stream);
  const qsizetype end = Stream.Position;
  const QTime time = FTarget_dateTime.time();
  const QDate date = FTarget_dateTime.date();
  Stream.Position = kCountTimeOffset;
  for (int v : {time.hour(), time.minute(), time.second(), int(FTag_dhms)}) Stream.WriteByte(uint8_t(v));
  Stream.Position = kCountDateOffset + FBorder.PatternLength();
  for (int v : {int(CardYearByte(date)), date.month(), date.day(), FbDown ? 1 : 0}) Stream.WriteByte(uint8_t(v));
  // Back to the end of the text, so that anything written next does not land in the middle of the
  // frame.
  Stream.Position = end;
}

}  // namespace tavrino
