/*
 * Turns a screen's programs from document nodes into packets and sends them to the card. Preparing
 * a program checks it and builds a list: the head frame, then for each area its content packet, if
 * its kind has one, and its background. Sending walks that list in order and closes with an end
 * frame where one is due. The manager's continue-send flag and the USB flag last for one program
 * and are cleared on success, abort and exception alike.
 */
#include "protocol/send/sendprogram.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "ledscreen/areas/ledtext.h"
#include "ledscreen/document/areabounds.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/document/screendoc_areas.h"
#include "platform/system/dmservices.h"
#include "protocol/content/areastream.h"
#include "protocol/content/backgroundstream.h"
#include "protocol/base/datetimeparse.h"
#include "protocol/device/devicepackets.h"
#include "protocol/content/itemsettings.h"
#include "protocol/connection/ledscreenmgr.h"
#include "protocol/content/picturestream.h"
#include "protocol/content/programstream.h"
#include "protocol/base/protocolerror.h"
#include "protocol/content/textstream.h"

namespace tavrino {

// One packet of the program and, for content sent in pieces, its paging.
struct TProgramFrames::TFrame {
  std::unique_ptr<TPackStream> Frame;
  // Points into the object that Frame owns, so it stays valid when the list moves its entries.
  // Null means the frame goes out whole.
  TContentPieces* Pieces = nullptr;
};

// Defaulted here and not in the header, because the vector member needs the complete TFrame to
// move or destroy its elements.
TProgramFrames::TProgramFrames() = default;
TProgramFrames::TProgramFrames(TProgramFrames&&) noexcept = default;
TProgramFrames& TProgramFrames::operator=(TProgramFrames&&) noexcept = default;
TProgramFrames::~TProgramFrames() = default;

namespace {

// Climbs until the parent is no longer an element, so an area, a program and the screen itself
// lead to the same top node.
IFreeNode ScreenRoot(IFreeNode ANode) {
  while (ANode->OleNode().parent().type() == pugi::node_element) ANode = ANode->Parent();
  return ANode;
}

// An integer attribute; Default when it is missing or no number.
int IntOr(const IFreeNode& AFN, const QString& AName, int Default) {
  if (!AFN->HasAttribute(AName)) return Default;
  bool ok = false;
  // Blanks around the number are accepted; empty text or a value such as 12.5 fails the conversion
  // and gives Default.
  const int v = AFN->GetAttribute(AName).trimmed().toInt(&ok);
  return ok ? v : Default;
}

QRect AreaRect(const IFreeNode& AArea) {
  const int x = NodeInt(AArea, dockey::Left), y = NodeInt(AArea, dockey::Top);
  const int w = NodeInt(AArea, dockey::Width), h = NodeInt(AArea, dockey::Height);
  return QRect(x, y, w, h);
}

[[noreturn]] void FailProgram(const IFreeNode& AProgram, const QString& APath) {
  throw EProtocolError(LangText(QStringLiteral("提示框/节目的问题"), {NodeName(AProgram), LangText(APath)}));
}

using TOutgoing = TProgramFrames::TFrame;

// Takes ownership of the frame and returns a reference to it. The reference survives growth of the
// list, which moves only the pointers, so callers may go on filling the frame once it is listed.
template <typename T>
T& Append(std::vector<TOutgoing>& AList, std::unique_ptr<T> AFrame) {
  T& frame = *AFrame;
  TOutgoing out;
  if constexpr (std::is_base_of_v<TContentPieces, T>) out.Pieces = &frame;
  out.Frame = std::move(AFrame);
  AList.push_back(std::move(out));
  return frame;
}

// For kinds that need a rectangle. CreateStream comes last, once the numbers, the bounds and the
// area's settings are in place.
template <typename T>
void AppendTemplate(std::vector<TOutgoing>& AList, const IFreeNode& AArea, const QRect& ABound, int AScreenType,
                    int AUserID, int AProgramID, int ABlock) {
  auto& item = Append(AList, std::make_unique<T>());
  item.Init(AScreenType, AUserID, AProgramID, ABlock);
  item.SetBoundRect(ABound);
  item.LoadFromXML(AArea);
  item.CreateStream();
}

// These frames get only the numbers and the area node: no rectangle is set and CreateStream is not
// called.
template <typename T>
void AppendText(std::vector<TOutgoing>& AList, const IFreeNode& AArea, int AScreenType, int AUserID, int AProgramID,
                int ABlock) {
  auto& item = Append(AList, std::make_unique<T>());
  item.Init(AScreenType, AUserID, AProgramID, ABlock);
  item.LoadFromXML(AArea);
}

}  // namespace

int GetScreenID(const IFreeNode& ANode) { return IntOr(ScreenRoot(ANode), dockey::DeviceNO, 0); }

uint8_t GetScreenType(const IFreeNode& ANode) {
  const IFreeNode root = ScreenRoot(ANode);
  return root->HasAttribute(dockey::ScreenColorIndex) ? uint8_t(ScreenTypeOf(root)) : 255;
}

bool HasProgramWithAreas(const IFreeNode& AScreen) {
  for (const IFreeNode& program : ChildElements(AScreen))
    if (!ChildElements(program).empty()) return true;
  return false;
}

bool HasOverlappingAreas(const IFreeNode& AProgram) { return !OverlappingAreaNames(AProgram).isEmpty(); }

// Compares each pair once and marks both partners, so an area that overlaps several others is
// still listed once. An area at left 0 with width 10 covers columns 0 to 9 and does not meet one
// at left 10.
QStringList OverlappingAreaNames(const IFreeNode& AProgram) {
  const std::vector<IFreeNode> areas = ChildElements(AProgram);
  std::vector<QRect> rects;
  for (const IFreeNode& area : areas) RunNamed(NodeName(area), true, [&] { rects.push_back(AreaRect(area)); });
  std::vector<bool> overlapping(areas.size(), false);
  for (size_t i = 0; i < rects.size(); ++i)
    for (size_t j = i + 1; j < rects.size(); ++j)
      if (rects[i].intersects(rects[j])) overlapping[i] = overlapping[j] = true;
  QStringList names;
  for (size_t i = 0; i < areas.size(); ++i)
    if (overlapping[i]) names << NodeName(areas[i]);
  return names;
}

bool UsesPlayDates(const IFreeNode& AProgram) { return NodeBool(AProgram, dockey::EnablePlayTime); }

// An area without a font size gives false. With a stored size of 12, drawn 16 dots high, a height
// of 14 gives true and a height of 16 false.
bool IsFontTallerThanArea(const IFreeNode& AArea) {
  // The card draws the font of the size's code, which may be taller than the size stored.
  return AArea->HasAttribute(dockey::FontSize) &&
         NodeInt(AArea, dockey::Height) < CardFontDots(NodeInt(AArea, dockey::FontSize));
}

// The border comes off every side, so width and height lose twice its size: a 64 by 32 area at (0,
// 0) with border 2 gives 60 by 28 at (2, 2).
QRect AreaContentRect(const IFreeNode& AArea) {
  const int b = NodeIntDef(AArea, dockey::BorderSize, 0);
  return AreaRect(AArea).adjusted(b, b, -b, -b);
}

// A missing or unreadable attribute becomes -1, which none of the enum fields can hold, so it
// counts as a difference there. Language, RGBType and DeviceId are not compared, so a difference
// in them alone does not bring up the question.
bool SameScreenParams(const TScreenParamStream& AParam, const IFreeNode& AScreen) {
  return AParam.Width == IntOr(AScreen, dockey::ScreenWidth, -1) &&
         AParam.Height == IntOr(AScreen, dockey::ScreenHeight, -1) &&
         int(AParam.ColorStyle) == IntOr(AScreen, dockey::ScreenColorIndex, -1) &&
         int(AParam.DataKind) == IntOr(AScreen, dockey::DataPoleIndex, -1) &&
         int(AParam.OEKind) == IntOr(AScreen, dockey::OEPoleIndex, -1) &&
         int(AParam.ScanType) == IntOr(AScreen, dockey::ScanTypeIndex, -1);
}

void FillScreenParamFromXML(TScreenParamStream& AParam, const IFreeNode& AScreen) {
  AParam.SetReplyRead(rrSet);
  AParam.Width = NodeInt(AScreen, dockey::ScreenWidth);
  AParam.Height = NodeInt(AScreen, dockey::ScreenHeight);
  AParam.ColorStyle = TScreenColorStyle(NodeInt(AScreen, dockey::ScreenColorIndex));
  AParam.DataKind = TPoleKind(NodeInt(AScreen, dockey::DataPoleIndex));
  AParam.OEKind = TPoleKind(NodeInt(AScreen, dockey::OEPoleIndex));
  AParam.ScanType = TScanType(NodeInt(AScreen, dockey::ScanTypeIndex));
  if (AScreen->HasAttribute(dockey::CardLanguage)) {
    AParam.Language = uint8_t(NodeInt(AScreen, dockey::CardLanguage));
  } else {
    AParam.Language = 0;
    // This changes the document itself. In SendScreen it happens before SaveAll, so the added
    // attribute is present when the screens are saved.
    AScreen->SetAttribute(dockey::CardLanguage, QStringLiteral("0"));
  }
}

bool CheckScreenParam(TLEDScreenMgr& LED, const IFreeNode& AScreen, const std::function<TParamChoice()>& AAsk) {
  TScreenParamStream card;
  LED.GetScreenParam(&card);
  // The user stopped the send while the card was asked: nothing was read to compare, nothing more goes.
  if (LED.Aborted()) return false;
  if (SameScreenParams(card, AScreen)) return true;
  switch (AAsk ? AAsk() : TParamChoice::pcBack) {
    case TParamChoice::pcSendWithParams: {
      TScreenParamStream param;
      FillScreenParamFromXML(param, AScreen);
      LED.SendStream(&param);
      return true;
    }
    case TParamChoice::pcContinue: return true;
    case TParamChoice::pcBack: return false;
  }
  return false;
}

// ---------------------------------------------------------------------------------------------------------------------

TProgramFrames TProgramSender::PrepareProgram(int AScreenType, int AUserID, int ProgramID, const IFreeNode& FN) {
  const int userID = FbIs485Net ? AUserID : 0;
  QStringList names;
  RunNamed(NodeName(FN), false, [&] { names = OverlappingAreaNames(FN); });
  if (!names.isEmpty()) throw EProtocolError(OverlapsText(FN, names));
  // The dates bind only where the program frame sends them; an unticked play time plays always.
  if (UsesPlayDates(FN)) {
    const QString format = QStringLiteral("yyyy-MM-dd");
    const QDate endDate = StrToDateByFormat(FN->GetAttribute(dockey::ToDate), format);
    if (Now() > QDateTime(endDate, QTime(0, 0))) FailProgram(FN, QStringLiteral("主界面元素/节目播放时间无效"));
    if (StrToDateByFormat(FN->GetAttribute(dockey::FromDate), format) > endDate)
      FailProgram(FN, QStringLiteral("主界面元素/起始日期晚于截止日期"));
  }

  TProgramFrames result;
  std::vector<TOutgoing>& packets = result.Frames;
  auto& head = Append(packets, std::make_unique<TProgramStream>());
  head.Init(AScreenType, userID, ProgramID);
  head.LoadFromXML(FN);
  // Areas and backgrounds take the number the head frame reports, so they agree with it.
  const int pid = head.ProgramID();
  const std::vector<IFreeNode> areas = ChildElements(FN);
  for (size_t i = 0; i < areas.size(); ++i) {
    const IFreeNode& area = areas[i];
    const auto kind = AreaKindOf(area->NodeName());
    // The card draws a text or a count text in its own font, cut at the area's height.
    if ((kind == TAreaKind::akText || kind == TAreaKind::akCount) && IsFontTallerThanArea(area))
      FailProgram(FN, QStringLiteral("主界面元素/字高度超过分区高度"));
    // What an area cannot be sent as names its program too: areas of two programs may share a name.
    RunNamed(NodeName(FN), false, [&] {
      const QRect bound = AreaContentRect(area);
      // Numbers follow the area's position, and an area that adds no packet still uses one up:
      // with a voice area second, the third area is block 3.
      const int block = int(i) + 1;
      auto picture = [&](TPicType type) {
        auto& item = Append(packets, std::make_unique<TPictureStream>());
        item.Init(AScreenType, userID, pid, block);
        item.SetBoundRect(bound);
        item.SetPicType(type);
        item.LoadFromXML(area);
        // Pictures get this setting before CreateStream; the other kinds get it only in the
        // closing loop.
        item.SetCompress(LED.Compress());
        item.CreateStream();
      };
      // A node name that matches no kind is treated as voice: it adds no content packet, but its
      // background below is still handled.
      switch (kind.value_or(TAreaKind::akVoice)) {
        case TAreaKind::akText: AppendText<TTextStream>(packets, area, AScreenType, userID, pid, block); break;
        case TAreaKind::akVirtualClock: AppendText<TVClockStream>(packets, area, AScreenType, userID, pid, block); break;
        case TAreaKind::akCount: AppendText<TCountStream>(packets, area, AScreenType, userID, pid, block); break;
        case TAreaKind::akClock:
          AppendTemplate<TTimeAreaStream>(packets, area, bound, AScreenType, userID, pid, block);
          break;
        case TAreaKind::akBackClock:
          AppendTemplate<TBackAreaStream>(packets, area, bound, AScreenType, userID, pid, block);
          break;
        case TAreaKind::akWeather:
          AppendTemplate<TTempetureAreaStream>(packets, area, bound, AScreenType, userID, pid, block);
          break;
        case TAreaKind::akSubtitle: picture(ptSubtitle); break;
        case TAreaKind::akGif: picture(ptGif); break;
        case TAreaKind::akPicture: picture(ptPicture); break;
        case TAreaKind::akAnimateWord: picture(ptCoolWord); break;
        case TAreaKind::akVoice: break;  // the card speaks nothing of it
      }

      const IFreeNode back = area->SelectSingleNode(dockey::Background);
      const int backKind = back ? IntOr(back, dockey::BackKind, -1) : -1;
      // Reached with -1 when the background node is missing or its kind is no number. The return
      // leaves only the lambda, so the next area follows.
      if (backKind < 0) return;
      auto& item = Append(packets, std::make_unique<TBackGroundStream>());
      item.Init(head.ScreenType(), head.UserID(), pid, block);
      item.SetBoundRect(bound);
      item.LoadFromXML(back);
      // A stored GIF background plays its frames at the background's own pace; every other kind goes
      // as one still frame of zeros.
      if (backKind == kGifBackground) {
        item.SetAnimateStyle(kGifBackground);
        // Clamped before narrowing to one byte: 300 becomes 255, where a bare cast would give 44.
        item.SetDelay(uint8_t(std::clamp(IntOr(back, dockey::StaySeconds, 0), 0, 255)));
      }
      item.CreateStream();
    });
  }
  // Each frame is put together once as the manager will (the first piece of paged content): what the
  // frame itself refuses, such as a user ID or a length the card cannot take, is refused now too.
  for (TOutgoing& p : packets) {
    p.Frame->SetPacketNO(0);
    p.Frame->SetCompress(LED.Compress());
    p.Frame->Memory();
  }
  return result;
}

bool TProgramSender::SendPrepared(TProgramFrames& AFrames) {
  // The flags hold for this one program, whatever way it ends.
  struct Reset {
    TProgramSender* S;
    // Runs on every exit, exceptions included, but after the end-frame decision below, which still
    // has to read FUSBSaving.
    ~Reset() {
      S->LED.SetContinueSend(false);
      S->FUSBSaving = false;
    }
  } reset{this};
  LED.SetContinueSend(true);
  for (TOutgoing& p : AFrames.Frames) {
    if (p.Pieces) {
      // An abort here or after a whole frame leaves at once, so no end frame follows an unfinished
      // program.
      if (!SendContentPieces(LED, *p.Frame, *p.Pieces)) return false;
    } else {
      LED.SendStream(p.Frame.get());
      if (LED.Aborted()) return false;
    }
  }
  if (!FUSBSaving && !FSendProgramList) SendProgramEnd();
  return true;
}

bool TProgramSender::SendProgram(int AScreenType, int AUserID, int ProgramID, const IFreeNode& FN) {
  TProgramFrames frames;
  try {
    frames = PrepareProgram(AScreenType, AUserID, ProgramID, FN);
  } catch (...) {
    // A failed preparation never reaches the cleanup in SendPrepared, so both flags are cleared
    // here. A USB flag left set would hold back the end frame of the next program.
    LED.SetContinueSend(false);
    FUSBSaving = false;
    throw;
  }
  return SendPrepared(frames);
}

// The card does not answer this frame, so wait mode is switched off for it alone. The guard
// restores the caller's setting even when the send throws.
void TProgramSender::SendProgramEnd() {
  const bool wait = LED.WaitMode();
  LED.SetWaitMode(false);
  struct Restore {
    TLEDScreenMgr& M;
    bool W;
    ~Restore() { M.SetWaitMode(W); }
  } restore{LED, wait};
  TProgramEndStream end;
  LED.SendStream(&end);
}

TSendResult TProgramSender::SendScreen(const IFreeNode& AScreen, const TSendScreenOptions& AOptions) {
  if (!HasProgramWithAreas(AScreen)) return TSendResult::srNoProgram;
  if (AOptions.FlushEdits) AOptions.FlushEdits();
  // Every program is checked and built before the first frame: a refused one leaves the card as it was,
  // its clock and parameters included.
  const int type = GetScreenType(AScreen), id = GetScreenID(AScreen);
  // Read after FlushEdits, so the frames are built with the pending edits in them.
  const std::vector<IFreeNode> programs = ChildElements(AScreen);
  std::vector<TProgramFrames> ready;
  for (size_t i = 0; i < programs.size(); ++i) {
    // An empty program keeps its number: numbers on the card are positions + 5.
    if (ChildElements(programs[i]).empty()) continue;
    // Of three programs with the second one empty, the first and third go as 5 and 7.
    ready.push_back(PrepareProgram(type, id, int(i) + 5, programs[i]));
  }
  if (AOptions.CheckScreenParam && !CheckScreenParam(LED, AScreen, AOptions.AskMismatch))
    return TSendResult::srStopped;
  LED.SetTime(Now());
  if (AOptions.ShowProgress) AOptions.ShowProgress();
  LED.ToStream = nullptr;
  if (AOptions.SaveAll) AOptions.SaveAll();
  for (TProgramFrames& frames : ready)
    if (!SendPrepared(frames)) return TSendResult::srStopped;
  // Sent even when FSendProgramList held back the end frame after each program; otherwise it comes
  // on top of those.
  if (!programs.empty()) SendProgramEnd();
  return TSendResult::srSent;
}

}  // namespace tavrino
