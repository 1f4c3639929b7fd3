#pragma once
#include <QImage>
#include <QRect>
#include <cstdint>
#include <vector>

#include "ledscreen/screen/animateclass.h"

namespace tavrino {

// A rectangle by its edges, right and bottom exclusive, as the effects step them one edge at a time.
struct TEdgeRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool Empty() const { return Right <= Left || Bottom <= Top; }
  QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
  bool operator==(const TEdgeRect&) const = default;
};

// 26: another effect, drawn at random for every page, plays the page.
class TAnimateRandom : public TAnimateBase {
 public:
  void OnAnimateExecute(TLEDElement* Element) override;
  void OnDrawExecute(TLEDElement* Element) override;
  void Reset(TLEDElement* Element) override;
  void ContentChanged(TLEDElement* Element) override;

  TAnimateIntfPtr FInf;
};

// 1: the page at once.
class TAnimateShow : public TAnimateBase {
 public:
  void OnAnimateExecute(TLEDElement* Element) override;
  void Reset(TLEDElement* Element) override;
};

// 2 to 5 and 27: the new frame pushes the old one out, one dot a tick; on a continuous area the whole
// content runs through.
class TAnimateMove : public TAnimateBase {
 public:
  void OnAnimateExecute(TLEDElement* Element) override;
  void Reset(TLEDElement* Element) override;

  TEdgeRect FRCD, FRCS;          // destination and source of the new frame's visible part
  TEdgeRect FRClastD, FRClastS;  // destination and source of the old frame's visible part

 protected:
  enum TMoveDir { mdLeftIn, mdRightIn, mdUpIn, mdDownIn };
  explicit TAnimateMove(TMoveDir ADir) : FDir(ADir) {}
  void StepPaged();
  void StepContinuous(TLEDElement* Element);

  TMoveDir FDir;
  int FTick = 0;     // ticks of a continuous run
  int FLastOrg = 0;  // where the old content's visible window starts
};

class TAnimateMoveLeftIn : public TAnimateMove {
 public:
  TAnimateMoveLeftIn() : TAnimateMove(mdLeftIn) {}
};
class TAnimateMoveRightIn : public TAnimateMove {
 public:
  TAnimateMoveRightIn() : TAnimateMove(mdRightIn) {}
};
class TAnimateMoveUpIn : public TAnimateMove {
 public:
  TAnimateMoveUpIn() : TAnimateMove(mdUpIn) {}
};
class TAnimateMoveDownIn : public TAnimateMove {
 public:
  TAnimateMoveDownIn() : TAnimateMove(mdDownIn) {}
};
// 27: as 3, pages played from the last to the first.
class TAnimateArabRight : public TAnimateMoveRightIn {
 public:
  void OnInitAnimateData(TLEDElement* Element) override;
};

// The reveal family: every frame is the old frame with rectangles of the new one copied over it,
// stretched where source and destination differ.
class TAnimateOpen : public TAnimateBase {
 public:
  void OnInitAnimateData(TLEDElement* Element) override;
  void OnAnimateExecute(TLEDElement* Element) override;
  // Every rectangle empty, as many as RectCount gives, step 0; subclasses then place their rectangles.
  void Reset(TLEDElement* Element) override;

  int FStep = 0;
  std::vector<TEdgeRect> DestRectArr;
  std::vector<TEdgeRect> SrcRectArr;
  int FCount = 0;

 protected:
  // The number of rectangles the effect moves.
  virtual int RectCount(TLEDElement*) const { return 1; }
  // One tick of the rectangles; sets FPageChange at the end.
  virtual void Advance() = 0;
  // Painted on the area's dot image after the frame (the bars of 16 to 19).
  virtual void AfterFrame(TLEDElement*) {}
  void SetRect(int AIndex, const TEdgeRect& ARect);
  void StartRects(int ACount);
};

class TAnimateOpenEx : public TAnimateOpen {
 protected:
  int RectCount(TLEDElement*) const override { return 2; }
};

// 6
class TAnimateOpenLeft : public TAnimateOpen {
 public:
  void Reset(TLEDElement* Element) override;

 protected:
  void Advance() override;
};
// 8
class TAnimateOpenRight : public TAnimateOpen {
 public:
  void Reset(TLEDElement* Element) override;

 protected:
  void Advance() override;
};
// 7
class TAnimateOpenUp : public TAnimateOpen {
 public:
  void Reset(TLEDElement* Element) override;

 protected:
  void Advance() override;
};
// 23
class TAnimateOpenHorizontal : public TAnimateOpen {
 public:
  void Reset(TLEDElement* Element) override;

 protected:
  void Advance() override;
};
// 25
class TAnimateOpenVertical : public TAnimateOpen {
 public:
  void Reset(TLEDElement* Element) override;

 protected:
  void Advance() override;
};
// 28: vertical slats 8 dots apart, each widening by the step.
class TAnimateShutterHorizontal : public TAnimateOpen {
 public:
  void Reset(TLEDElement* Element) override;

 protected:
  int RectCount(TLEDElement* Element) const override;
  void Advance() override;
};
// 29: horizontal slats.
class TAnimateShutterVertical : public TAnimateOpen {
 public:
  void Reset(TLEDElement* Element) override;

 protected:
  int RectCount(TLEDElement* Element) const override;
  void Advance() override;
};
// 22
class TAnimateCloseHorizontal : public TAnimateOpenEx {
 public:
  void Reset(TLEDElement* Element) override;

 protected:
  void Advance() override;
};
// 24
class TAnimateCloseVertical : public TAnimateOpenEx {
 public:
  void Reset(TLEDElement* Element) override;

 protected:
  void Advance() override;
};
// 12: the bottom of the new frame stretched threefold, then settling.
class TAnimateExtrudeDown : public TAnimateOpenEx {
 protected:
  void Advance() override;
};
// 15: one column of the new frame smeared over the part not yet reached.
class TAnimateLaserLeft : public TAnimateOpenEx {
 public:
  void Reset(TLEDElement* Element) override;

 protected:
  void Advance() override;
};
// 13: a row beam from the top.
class TAnimateLaserUp : public TAnimateOpenEx {
 public:
  void Reset(TLEDElement* Element) override;

 protected:
  void Advance() override;
};
// 14: a row beam from the bottom.
class TAnimateLaserDown : public TAnimateOpenEx {
 public:
  void Reset(TLEDElement* Element) override;

 protected:
  void Advance() override;
};

// 18, 19, 16, 17: reveals with solid bars in the screen's line colour at the moving edges.
class TAnimatePictureLeft : public TAnimateOpenLeft {
 protected:
  void AfterFrame(TLEDElement* Element) override;
};
class TAnimatePictureRight : public TAnimateOpenRight {
 protected:
  void AfterFrame(TLEDElement* Element) override;
};
class TAnimatePictureClose : public TAnimateCloseHorizontal {
 protected:
  void AfterFrame(TLEDElement* Element) override;
};
class TAnimatePictureOpen : public TAnimateOpenHorizontal {
 protected:
  void AfterFrame(TLEDElement* Element) override;
};

// 41, 42: diagonal wipe.
class TAnimateMoveLine : public TAnimateBase {
 public:
  void OnAnimateExecute(TLEDElement* Element) override;
  void Reset(TLEDElement* Element) override;

  int FStep = 0;
  bool FTagLeft = true;
};
class TAnimateObliqueLeft : public TAnimateMoveLine {
 public:
  TAnimateObliqueLeft() { FTagLeft = true; }
};
class TAnimateObliqueRight : public TAnimateMoveLine {
 public:
  TAnimateObliqueRight() { FTagLeft = false; }
};

// 9, 10, 11: the new frame spread into dotted lines that travel in and settle on their dots.
class TAnimatePoint : public TAnimateBase {
 public:
  void OnAnimateExecute(TLEDElement* Element) override;
  void Reset(TLEDElement* Element) override;

  int FStep = 0;
  int FTagToDir = 0;
  QImage FBmpTmp;  // the spread picture
};
class TAnimateSnow : public TAnimatePoint {
 public:
  TAnimateSnow() { FTagToDir = 3; }
};
class TAnimatebubble : public TAnimatePoint {
 public:
  TAnimatebubble() { FTagToDir = 1; }
};
class TAnimatePointToLeft : public TAnimatePoint {
 public:
  TAnimatePointToLeft() { FTagToDir = 0; }
};

// 20, 21: two sets of lines slide in from opposite sides, 2 dots a tick.
class TAnimateInterlace : public TAnimateBase {
 public:
  void OnAnimateExecute(TLEDElement* Element) override;
  void Reset(TLEDElement* Element) override;

  int FStep = 0;
  QImage FBmpTmp1, FBmpTmp2;
  bool FIsHorize = true;
};
class TAnimateInterlaceHorizontal : public TAnimateInterlace {
 public:
  TAnimateInterlaceHorizontal() { FIsHorize = true; }
};
class TAnimateInterlaceUpDown : public TAnimateInterlace {
 public:
  TAnimateInterlaceUpDown() { FIsHorize = false; }
};

// 30, 31: finished at once; during the stay the page alternates with black or its inverse every 500 ms.
class TAnimateFlicker : public TAnimateBase {
 public:
  void OnAnimateExecute(TLEDElement* Element) override;
  void Reset(TLEDElement* Element) override;

  bool FFlicker = false;
  bool FIsMask = false;
  uint32_t FLastTime = 0;

 protected:
  explicit TAnimateFlicker(bool AIsMask) : FInverse(AIsMask) {}
  bool FInverse;
};
class TAnimateFlickerBlack : public TAnimateFlicker {
 public:
  TAnimateFlickerBlack() : TAnimateFlicker(false) {}
};
class TAnimateFlickerLight : public TAnimateFlicker {
 public:
  TAnimateFlickerLight() : TAnimateFlicker(true) {}
};

// 35, 36: the new frame outside a shrinking or inside a growing circle.
class TAnimateCircle : public TAnimateBase {
 public:
  void OnAnimateExecute(TLEDElement* Element) override;
  void Reset(TLEDElement* Element) override;

  int FStep = 0;
  bool FTag = false;
  int FRadius = 0;

 protected:
  explicit TAnimateCircle(bool AClosing) : FClosing(AClosing) {}
  bool FClosing;
};
class TAnimateCircleClose : public TAnimateCircle {
 public:
  TAnimateCircleClose() : TAnimateCircle(true) {}
};
class TAnimateCircleOpen : public TAnimateCircle {
 public:
  TAnimateCircleOpen() : TAnimateCircle(false) {}
};

// 37, 38: a ray turns about a bottom corner, the new frame behind it.
class TAnimateAnger : public TAnimateBase {
 public:
  void OnAnimateExecute(TLEDElement* Element) override;
  void Reset(TLEDElement* Element) override;

  int FStep = 0;
  int FAngerHead = 0, FAngerTail = 0;
  bool FLineShow = false;
};
class TAnimateTurnPageLeft : public TAnimateAnger {
 public:
  TAnimateTurnPageLeft() {
    FAngerHead = 90;
    FAngerTail = 0;
  }
};
class TAnimateTurnPageRight : public TAnimateAnger {
 public:
  TAnimateTurnPageRight() {
    FAngerHead = 270;
    FAngerTail = 360;
  }
};

// 43, 44: two opposite sectors sweep round the centre, 3 degrees a tick.
class TAnimateAngerEx : public TAnimateBase {
 public:
  void OnAnimateExecute(TLEDElement* Element) override;
  void Reset(TLEDElement* Element) override;

  int FStep = 0;
  int FAngerHead = 0, FAngerTail = 0;
};
class TAnimateClockwiseEx : public TAnimateAngerEx {
 public:
  TAnimateClockwiseEx() {
    FAngerHead = 0;
    FAngerTail = 180;
  }
};
class TAnimateCounterclockwiseEx : public TAnimateAngerEx {
 public:
  TAnimateCounterclockwiseEx() {
    FAngerHead = 180;
    FAngerTail = 0;
  }
};

// 39, 40: a fan above the bottom centre opens from the vertical or closes towards it.
class TAnimateSector : public TAnimateBase {
 public:
  void OnAnimateExecute(TLEDElement* Element) override;
  void Reset(TLEDElement* Element) override;

  int FStep = 0;
  int FAngerHead = 0, FAngerTail = 0;
};
class TAnimateSectorOpen : public TAnimateSector {
 public:
  TAnimateSectorOpen() {
    FAngerHead = 0;
    FAngerTail = 90;
  }
};
class TAnimateSectorClose : public TAnimateSector {
 public:
  TAnimateSectorClose() {
    FAngerHead = 90;
    FAngerTail = 0;
  }
};

// 45: one random 4 x 4 tile a tick.
class TAnimateMosaics : public TAnimateBase {
 public:
  void OnAnimateExecute(TLEDElement* Element) override;
  void Reset(TLEDElement* Element) override;
  // A tile not taken yet, now taken; -1 once every tile is.
  int GetRandom();

  std::vector<bool> FSelect;
  int FCountW = 0, FCountH = 0, FCount = 0;
  int FNumbersUsed = 0;

 private:
  // The frame shown last and the tiles in it, so that a tick copies only the tiles taken since; made
  // again whole when a tile was given back or the pictures changed under it.
  QImage FFrame;
  std::vector<bool> FDrawn;
  qint64 FFormatKey = 0, FLastKey = 0;
};

// 33, 34: the page squeezed into a band that grows from the top or the bottom.
class TAnimateRangle : public TAnimateBase {
 public:
  void OnAnimateExecute(TLEDElement* Element) override;
  void Reset(TLEDElement* Element) override;

  int FStep = 0;
  int FDirect = 1;
};
class TAnimateRangleUp : public TAnimateRangle {
 public:
  TAnimateRangleUp() { FDirect = 1; }
};
class TAnimateRangleDown : public TAnimateRangle {
 public:
  TAnimateRangleDown() { FDirect = 3; }
};

// 32: the page turns once about its horizontal axis, a degree a tick.
class TAnimateTurn : public TAnimateBase {
 public:
  void OnAnimateExecute(TLEDElement* Element) override;
  void Reset(TLEDElement* Element) override;

  int FStep = 0;
  int FDirect = 0;
  QImage FBmpTmp;  // the new frame upside down
};

}  // namespace tavrino
