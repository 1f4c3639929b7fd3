/*
 * Turns a program node into the packet that gives the card a program's play mode, schedule, border
 * and area rectangles. LoadFromXML fills the fields, partly through setters and adders that
 * enforce the limits, and WriteBody later writes them in a fixed order, so everything must be set
 * before the frame is built. Loading clears the period and area lists first, while a missing
 * schedule flag leaves the current one standing. That flag decides in WriteBody whether the loaded
 * dates or a fixed block goes out.
 */
#include "protocol/content/programstream.h"

#include "ledscreen/document/docvalues.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/document/screendoc_areas.h"
#include "platform/system/dmservices.h"
#include "platform/base/strutils.h"
#include "protocol/base/datetimeparse.h"
#include "protocol/base/protocolerror.h"

namespace tavrino {

namespace {

// Text items go out under the same command value. The byte after the program number is 0 here,
// while a text item puts its content kind there.
constexpr uint8_t kProgramCommand = 0x4A;

// Start of a time of day as "H:mm" with ":00" appended, read as "H:mm:ss".
QTime PeriodSide(const QString& text) {
  return StrToTimeByFormat(text.trimmed() + QStringLiteral(":00"), QStringLiteral("H:mm:ss"));
}

}  // namespace

// The program number is checked last, so a refused one leaves the new screen type and user ID in
// place.
void TProgramStream::Init(int AScreenType, int AUserID, int AProgramID) {
  SetScreenType(AScreenType);
  SetUserID(AUserID);
  SetProgramID(AProgramID);
}

void TProgramStream::SetScreenType(int Value) {
  TPackStream::SetScreenType(Value);
  // Read back from the base class instead of passing Value on, so the border follows whatever the
  // base class kept.
  FBorder.SetScreenType(ScreenType());
}

void TProgramStream::SetProgramID(int Value) {
  // Compared as an int before the cast: 256 cast first would become 0 and pass.
  if (Value < 0 || Value > kMaxProgramID) throw EProtocolError(LangText(QStringLiteral("提示框/节目号只能在100之间")));
  FProgramID = uint8_t(Value);
}

void TProgramStream::AddHours(const QTime& AFromTime, const QTime& AToTime) {
  // Checked before the push, so a refused period leaves the ten earlier ones as they were.
  if (int(FHoursList.size()) >= kMaxHours) throw EProtocolError(LangText(QStringLiteral("提示框/添加10个时间段")));
  FHoursList.push_back({AFromTime, AToTime});
}

void TProgramStream::AddBlocks(TLEDWaitMode AWaitMode, const TBlockRect& ARect, int AContentCount) {
  if (int(FBlockList.size()) >= kMaxBlocks) throw EProtocolError(LangText(QStringLiteral("提示框/最多只能八个分区")));
  FBlockList.push_back({AWaitMode, ARect, AContentCount});
}

// The namespace qualifier selects the free function; without it this member would call itself
// without end.
bool TProgramStream::IsValidWeekString(const QString& Text) { return tavrino::IsValidWeekString(Text); }

// Monday and Sunday (0x41) go out as 0xC1, and no day at all as 0x80.
uint8_t TProgramStream::WeeksToByte(TWeeks Weeks) { return uint8_t(0x80 | (Weeks & wdAllDays)); }

void TProgramStream::LoadFromXML(const IFreeNode& AFN) {
  // An insert program takes number 1 whatever was set before; other programs keep the number they
  // already have.
  if (NodeBool(AFN, dockey::IsInsert)) SetProgramID(1);
  RunNamed(NodeName(AFN), false, [&] {
    FPlayMode = TPlayMode(NodeInt(AFN, dockey::PlayMode));
    FPlayModeValue = NodeInt(AFN, dockey::PlayModeValue);
    // Sent in two bytes: a larger count or duration would play as its low 16 bits.
    CheckFieldFits(FPlayModeValue, 2, LangText(QStringLiteral("提示框/播放方式值超范围")));
  });
  if (AFN->HasAttribute(dockey::EnablePlayTime))
    FbDateDefault = TextToBoolDef(AFN->GetAttribute(dockey::EnablePlayTime), false);
  QString weeks, periods;
  RunNamed(NodeName(AFN), false, [&] {
    const QString dateFormat = QStringLiteral("yyyy-MM-dd");
    FFromDate = StrToDateByFormat(AFN->GetAttribute(dockey::FromDate), dateFormat);
    FToDate = StrToDateByFormat(AFN->GetAttribute(dockey::ToDate), dateFormat);
    weeks = AFN->GetAttribute(dockey::Weeks);
    periods = AFN->GetAttribute(dockey::Periods);
  });
  // Kept outside RunNamed so that a bad weekday text fails with its own message, without the
  // program's name.
  FWeeks = WeekTextToDays(weeks);

  // Without this, a second load would add to the old periods and soon reach the limit of ten.
  ClearHours();
  for (const QString& item : CommaTextSplit(periods)) {
    // "8:00-12:30" has its dash at index 4 and gives "8:00" and "12:30".
    const qsizetype dash = item.indexOf(u'-');
    AddHours(PeriodSide(item.left(dash)), PeriodSide(dash < 0 ? QString() : item.mid(dash + 1)));
  }

  RunNamed(NodeName(AFN), false, [&] { FBorder.LoadFromXML(AFN); });

  ClearBlocks();
  for (const IFreeNode& area : ChildElements(AFN)) {
    TBlockRect r;
    RunNamed(NodeName(area), true, [&] {
      const int b = NodeIntDef(area, dockey::BorderSize, 0);
      // The area's own border is taken off both sides: with a border of 2, left 0 and width 64
      // become 2 and 60. Right and Bottom hold the width and height here.
      r = {NodeInt(area, dockey::Left) + b, NodeInt(area, dockey::Top) + b, NodeInt(area, dockey::Width) - 2 * b,
           NodeInt(area, dockey::Height) - 2 * b};
      const QString tooLarge = LangText(QStringLiteral("提示框/分区尺寸超范围"));
      for (int v : {r.Left, r.Top, r.Right, r.Bottom}) CheckFieldFits(v, 2, tooLarge);
    });
    AddBlocks(wmStatic, r, 1);
  }
}

void TProgramStream::WriteBody(TMemoryStream& Stream) {
  SetCommandID(kProgramCommand);
  WriteByte(FProgramID);
  WriteByte(0);  // program attribute flag
  WriteByte(FPlayMode);
  WriteValue(uint32_t(FPlayModeValue), 2);
  if (FbDateDefault) {
    for (const QDate& d : {FFromDate, FToDate}) {
      WriteByte(CardYearByte(d));
      WriteByte(uint8_t(d.month()));
      WriteByte(uint8_t(d.day()));
    }
    WriteByte(WeeksToByte(FWeeks));
    // The count comes first because the list has no end mark; four bytes follow for each period.
    WriteByte(uint8_t(FHoursList.size()));
    for (const TPlayHours& h : FHoursList)
      for (const QTime& t : {h.From, h.To}) {
        WriteByte(uint8_t(t.hour()));
        WriteByte(uint8_t(t.minute()));
      }
  } else {
    // Eight bytes, as many as the other branch writes without periods (two three-byte dates,
    // weekdays, count), so the border that follows starts at the same place.
    Stream.Write(QByteArray::fromHex("000001B30605FF00"));  // always
  }
  FBorder.WriteTo(Stream);
  WriteValue(0, 4);
  WriteByte(uint8_t(FBlockList.size()));
  for (const TProgramBlock& b : FBlockList) {
    WriteByte(b.WaitMode);
    for (int v : {b.Rect.Left, b.Rect.Top, b.Rect.Right, b.Rect.Bottom}) WriteValue(uint32_t(v), 2);
    WriteByte(uint8_t(b.ContentCount));
  }
}

// The entries follow the writes in WriteBody, with the size in bytes in front, so a field added or
// resized there needs the same change here.
void TProgramStream::AddSendRules(QStringList& Rules) {
  TPackStream::AddSendRules(Rules);
  Rules << QStringLiteral("1=N下发节目属性指令") << QStringLiteral("1=N节目号") << QStringLiteral("1=N节目属性标记")
        << QStringLiteral("1=N播放方式 0x00：指定循环次数；0x01：指定播放时长，单位为s")
        << QStringLiteral("2=N播放方式对应的次数或时间") << QStringLiteral("6=N节目的起始、终止日期")
        << QStringLiteral("1=N星期") << QStringLiteral("1=C最大时段数为48，当为插播节目时为插播时长，单位为分钟")
        << QStringLiteral("1=S时段开始时") << QStringLiteral("1=S时段开始分") << QStringLiteral("1=S时段结束时")
        << QStringLiteral("1=S时段结束分") << QStringLiteral("1=N环绕边框类型0.无环绕1.单线2.双线3.自定义")
        << QStringLiteral("1=N环绕边框特效 0x00 顺时针环绕0x01 逆时针环绕0x02 静止0x03 闪烁")
        << QStringLiteral("1=N环绕边框颜色 0x00 红色 0x01 绿色 0x02 黄色 0x03 花色(红绿相间)")
        << QStringLiteral("3=N预留") << QStringLiteral("1=N环绕边框图案高度 单位为：点数。")
        << QStringLiteral("1=L边框图案图案点阵长度") << QStringLiteral("1=S边框图案图案点阵点阵数据")
        << QStringLiteral("4=N预留") << QStringLiteral("1=C分区数")
        << QStringLiteral("1=S分区等待方式 0x00：循环播放 0x01：静止 0x02：隐藏") << QStringLiteral("2=S分区X")
        << QStringLiteral("2=S分区Y") << QStringLiteral("2=S分区宽度") << QStringLiteral("2=S分区高度")
        << QStringLiteral("1=S分区内容数");
}

}  // namespace tavrino
