#pragma once
#include <QDate>
#include <QString>
#include <QTime>
#include <cstdint>
#include <vector>

#include "protocol/content/itemsettings.h"
#include "protocol/base/packstream.h"

namespace tavrino {

enum TPlayMode : uint8_t { pmByCount, pmBySeconds };
// How the card waits in an area: the areas of a program are always sent as wmStatic.
enum TLEDWaitMode : uint8_t { wmRepeat, wmStatic, wmHide };

// Bits of the weekdays in TProgramStream::Weeks: Monday is bit 0, Sunday bit 6 (see docvalues).
using TWeeks = uint8_t;

struct TPlayHours {
  QTime From, To;
};

// Left, top, right and bottom as the caller passes them; the program packet passes left, top, width
// and height, which is what the card reads there.
struct TBlockRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct TProgramBlock {
  TLEDWaitMode WaitMode = wmStatic;
  TBlockRect Rect;
  int ContentCount = 1;
};

// 0x4A program packet: the program's number, play mode, dates, weekdays and periods, its border
// and the rectangle of each area, sent before the program's content.
class TProgramStream : public TPackStream {
 public:
  static constexpr int kMaxHours = 10;
  static constexpr int kMaxBlocks = 8;
  static constexpr int kMaxProgramID = 100;

  void Init(int AScreenType, int AUserID, int AProgramID);
  void SetScreenType(int Value) override;
  // Reads every setting from a program node and its areas. The range and weekday checks fail with
  // their own texts; an unreadable attribute or border pattern fails with the program's name in front.
  void LoadFromXML(const IFreeNode& AFN) override;

  TPlayMode PlayMode() const { return FPlayMode; }
  void SetPlayMode(TPlayMode Value) { FPlayMode = Value; }
  int PlayModeValue() const { return FPlayModeValue; }
  void SetPlayModeValue(int Value) { FPlayModeValue = Value; }
  QDate FromDate() const { return FFromDate; }
  void SetFromDate(const QDate& Value) { FFromDate = Value; }
  QDate ToDate() const { return FToDate; }
  void SetToDate(const QDate& Value) { FToDate = Value; }
  TWeeks Weeks() const { return FWeeks; }
  void SetWeeks(TWeeks Value) { FWeeks = Value; }
  // Dates, weekdays and periods are given; otherwise the card gets its fixed "always" values.
  bool bDateDefault() const { return FbDateDefault; }
  void SetbDateDefault(bool Value) { FbDateDefault = Value; }
  uint8_t ProgramID() const { return FProgramID; }
  // Above 100 fails and keeps the old number.
  void SetProgramID(int Value);
  TBorderObject& Border() { return FBorder; }

  void ClearHours() { FHoursList.clear(); }
  // The eleventh period fails.
  void AddHours(const QTime& AFromTime, const QTime& AToTime);
  const std::vector<TPlayHours>& Hours() const { return FHoursList; }
  void ClearBlocks() { FBlockList.clear(); }
  // The ninth area fails.
  void AddBlocks(TLEDWaitMode AWaitMode, const TBlockRect& ARect, int AContentCount);
  const std::vector<TProgramBlock>& Blocks() const { return FBlockList; }

  // Exactly 8 characters beginning with "1".
  static bool IsValidWeekString(const QString& Text);
  // Bit 7 always set, then Monday in bit 0 to Sunday in bit 6.
  static uint8_t WeeksToByte(TWeeks Weeks);

 protected:
  void WriteBody(TMemoryStream& Stream) override;
  void AddSendRules(QStringList& Rules) override;

 private:
  TPlayMode FPlayMode = pmByCount;
  int FPlayModeValue = 0;
  QDate FFromDate, FToDate;
  TWeeks FWeeks = 0;
  std::vector<TPlayHours> FHoursList;
  std::vector<TProgramBlock> FBlockList;
  uint8_t FProgramID = 0;
  TBorderObject FBorder;
  bool FbDateDefault = false;
};

}  // namespace tavrino
