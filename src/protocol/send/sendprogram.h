#pragma once
// The road of a program from the screen document to the card: the checks a program must pass, one
// packet per area by its kind, the area backgrounds, the end-of-program frames, and the comparison of
// the screen's hardware parameters with the card's before a send. The windows around it (progress,
// the mismatch dialog, the messages) belong to the main window; they come in as callbacks.
#include <QDateTime>
#include <QRect>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/base/freenode.h"

namespace tavrino {

class TLEDScreenMgr;
class TScreenParamStream;

// The user's answer when the card's screen parameters differ from the document's.
enum class TParamChoice { pcSendWithParams, pcContinue, pcBack };

enum class TSendResult {
  srSent,       // every program with areas went out
  srNoProgram,  // no program has areas: nothing was sent ("主界面元素/未找到有效节目")
  srStopped,    // the user went back at the parameter check, or the send was aborted
};

// Device number ("设备编号") of the screen the node belongs to; 0 when it is no number.
int GetScreenID(const IFreeNode& ANode);
// Colour index of that screen + 1; 255 when it is no number.
uint8_t GetScreenType(const IFreeNode& ANode);
// Some program of the screen has an area.
bool HasProgramWithAreas(const IFreeNode& AScreen);
// Two areas of the program overlap (borders included; areas that only touch do not).
bool HasOverlappingAreas(const IFreeNode& AProgram);
// Names ("名称") of the areas that overlap another, in document order.
QStringList OverlappingAreaNames(const IFreeNode& AProgram);
// The program's play dates, weekdays and periods restrict its playing ("启用播放时间" ticked), so its
// program frame sends them.
bool UsesPlayDates(const IFreeNode& AProgram);
// The area's "区域高度" is less than the card's font for its "字体大小" (a stored 12 is drawn 16 dots high).
bool IsFontTallerThanArea(const IFreeNode& AArea);
// The area's content rectangle (x, y, width, height) inside its border "边框_尺码".
QRect AreaContentRect(const IFreeNode& AArea);

// The card's width, height, colours, polarities and scan type equal the screen's.
bool SameScreenParams(const TScreenParamStream& AParam, const IFreeNode& AScreen);
// Makes AParam the set command of the screen's parameters. A screen without "语言" sends language 0
// and gains "语言" = "0".
void FillScreenParamFromXML(TScreenParamStream& AParam, const IFreeNode& AScreen);
// Reads the card's parameters (a silent card raises); when they differ, AAsk chooses: send the
// document's parameters and go on, go on, or go back (false). No AAsk counts as going back.
bool CheckScreenParam(TLEDScreenMgr& LED, const IFreeNode& AScreen, const std::function<TParamChoice()>& AAsk);

// A program's frames, checked and built, waiting to go to the card.
class TProgramFrames {
 public:
  TProgramFrames();
  TProgramFrames(TProgramFrames&&) noexcept;
  TProgramFrames& operator=(TProgramFrames&&) noexcept;
  ~TProgramFrames();
  struct TFrame;  // one frame and its paging; known to the sender only

 private:
  friend class TProgramSender;
  std::vector<TFrame> Frames;
};

struct TSendScreenOptions {
  bool CheckScreenParam = true;              // [Setting] ScreenParamCheck
  std::function<void()> FlushEdits;           // puts edits still pending into the document, first of all
  std::function<TParamChoice()> AskMismatch;  // the mismatch dialog
  std::function<void()> ShowProgress;         // once the card's clock is set, before anything is saved
  std::function<void()> SaveAll;              // saves every open screen before the programs go
};

class TProgramSender {
 public:
  explicit TProgramSender(TLEDScreenMgr& ALED) : LED(ALED) {}
  TLEDScreenMgr& Manager() { return LED; }

  // The clock of the card-clock command and of the end-date check.
  std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };
  // 485-net mode: the screen's device number goes into every frame's user ID.
  bool FbIs485Net = false;
  // Set by the USB-disk export for one SendProgram: no end-of-program frame; cleared after it.
  bool FUSBSaving = false;
  // Set by the multi-card send, which ends a card's programs once after the last.
  bool FSendProgramList = false;

  // Checks the program and builds every frame of it as the manager would send it now: a refused
  // program (overlapping areas, an end date passed, a font taller than its area, any value the card
  // cannot take) raises here, before anything goes out.
  TProgramFrames PrepareProgram(int AScreenType, int AUserID, int ProgramID, const IFreeNode& FN);
  // Sends the frames in order, each awaited, content in pieces; ends with an end-of-program frame
  // unless exporting or sending to several cards. False when the send was aborted.
  bool SendPrepared(TProgramFrames& AFrames);
  // PrepareProgram, then SendPrepared.
  bool SendProgram(int AScreenType, int AUserID, int ProgramID, const IFreeNode& FN);
  // The end-of-program frame, sent without waiting for a reply.
  void SendProgramEnd();
  // The send button after its windows: every program with areas checked and built (number = position
  // + 5), the optional parameter check, the card clock, saving, the programs, one more end frame.
  TSendResult SendScreen(const IFreeNode& AScreen, const TSendScreenOptions& AOptions);

 private:
  TLEDScreenMgr& LED;
};

}  // namespace tavrino
