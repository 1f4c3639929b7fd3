#pragma once
#include <QImage>
#include <QRect>
#include <QString>
#include <memory>

#include "platform/base/colors.h"

namespace tavrino {

class TLEDScreen;
class TMMTimer;
class TMMTimerMgr;

enum TLEDBorderStyle { lbsNone, lbsSingleLine, lbsDoubleLine, lbsUserCustom };
enum TLEDBorderDirect { lbdClockWise, lbdAntiClockWise, lbdStatic, lbdFlash };
enum TLEDBorderColor { lbcRed, lbcGreen, lbcYellow, lbcRedAndGreen };

// Counts the dots on the rim of a Width x Height rectangle.
class TRectCalc {
 public:
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int DotCount() const { return FDotCount; }
  void SetWidth(int AValue);
  void SetHeight(int AValue);

 private:
  int FWidth = 0;
  int FHeight = 0;
  int FDotCount = 0;
};

// A ring of LED dots drawn from a small repeating pattern around a screen or an area. In preview the
// pattern runs clockwise or anticlockwise, stands or flashes on its own millisecond timer.
class TLEDBorder {
 public:
  explicit TLEDBorder(std::shared_ptr<TMMTimerMgr> ATimerMgr = {});
  ~TLEDBorder();
  TLEDBorder(const TLEDBorder&) = delete;
  TLEDBorder& operator=(const TLEDBorder&) = delete;

  TLEDScreen* LEDScreen() const { return FLEDScreen; }
  void SetLEDScreen(TLEDScreen* AValue) { FLEDScreen = AValue; }

  TLEDBorderStyle BorderStyle() const { return FLEDBorderStyle; }
  void SetBorderStyle(TLEDBorderStyle AValue);
  // The pattern as the hex text of a bit-plane stream; an empty text changes nothing.
  const QString& BorderMatrixBmp() const { return FBorderMatrixBmp; }
  void SetBorderMatrixBmp(const QString& AText);
  TLEDBorderDirect BorderDirect() const { return FBorderDirect; }
  void SetBorderDirect(TLEDBorderDirect AValue);
  TColor BorderColor() const { return FBoderColor; }
  // 0 red .. 6 white, 7 black; other indexes keep the colour but still refresh the border.
  void SetBorderColor(int AIndex);
  const QRect& BoundRect() const { return FBoundRect; }
  void SetBoundRect(const QRect& AValue);

  // Width of the ring in dots: the pattern's height for a custom pattern, else 0.
  int BorderSize() const { return FBorderSize; }
  // The side pictures made again at the screen's dot size, after a zoom; nothing else of the border,
  // nor the screen's selected area, changes.
  void DotSizeChanged();
  void SetPreview(bool AValue);
  // False when the ring would differ in a row the screen repeats (see TLEDScreen::CanvasRepeats).
  bool Paint(QImage& ACanvas);

  // One tick of the movement timer.
  void DoTimer();

  int LastPos() const { return FLastPos; }
  const QImage& OneBlock() const { return FOneBlock; }
  const TRectCalc& RectCalc() const { return FRectCalc; }
  TMMTimer& Timer() const { return *FTimer; }
  // The pattern's border in pixels of the screen control.
  QRect PixelRect() const;

 private:
  void BuildSideBitmaps();
  void RepaintScreen();
  // What a step of the pattern changes: the four sides of the ring, not what they enclose.
  void RepaintRing();

  std::unique_ptr<TMMTimer> FTimer;
  QImage FOneBlock;
  TLEDScreen* FLEDScreen = nullptr;
  TLEDBorderStyle FLEDBorderStyle = lbsNone;
  int FBorderSize = 0;
  QString FBorderMatrixBmp;
  QRect FBoundRect;
  QImage FCapBmp, FCapBmpL, FCapBmpT, FCapBmpR;
  int FCapScale = 0;  // the dot size the side bitmaps were built for
  TRectCalc FRectCalc;
  int FLastPos = 0;
  TLEDBorderDirect FBorderDirect = lbdStatic;
  TColor FBoderColor = clBlack;
};

}  // namespace tavrino
