#pragma once
#include <QImage>
#include <cstdint>

#include "platform/base/colors.h"
#include "skin/base/skinvalues.h"

class QPainter;

namespace tavrino::skin {

// A 24-bit picture (blue, green, red; rows padded to 4 bytes, top row first) with the transitions that
// blend a second picture into it and a set of image effects. Every operation keeps inside both pictures.
class TbsEffectBmp {
 public:
  // A picture of cx x cy with undefined pixels; a size below 1 gives an empty picture. Raises when the
  // pixels cannot be allocated.
  TbsEffectBmp(int cx, int cy);
  // A 24-bit copy of any picture.
  explicit TbsEffectBmp(const QImage& Source);
  TbsEffectBmp(const TbsEffectBmp& Other);
  TbsEffectBmp& operator=(const TbsEffectBmp&) = delete;

  int Width = 0, Height = 0;
  int Size = 0;  // bytes of pixel data: row stride x Height

  uint8_t* Bits() { return FImage.isNull() ? nullptr : FImage.bits(); }
  int RowStride() const { return Width * 3 + Width % 4; }
  const QImage& Image() const { return FImage; }
  // Pixel (x, y) as 0x00BBGGRR.
  TColor Pixel(int x, int y) const;
  void SetPixel(int x, int y, TColor c);

  // Copies the Width x 3 bytes of row y into Line.
  void GetScanLine(int y, uint8_t* Line) const;
  void Draw(QPainter& Canvas, int x, int y) const;
  void Stretch(QPainter& Canvas, int x, int y, int cx, int cy) const;
  // The part (x, y, cx, cy) of the picture at (hx, hy).
  void DrawRect(QPainter& Canvas, int hx, int hy, int x, int y, int cx, int cy) const;

  // Transitions from Self to BMP by Kf (0 Self, 1 BMP). Those without a rectangle do nothing when the
  // sizes differ.
  void Morph(const TbsEffectBmp& BMP, double Kf);
  void MorphRect(const TbsEffectBmp& BMP, double Kf, const TRect& Rct, int StartX, int StartY);
  // Right and Bottom count as inside here.
  void CopyRect(const TbsEffectBmp& BMP, const TRect& Rct, int StartX, int StartY);
  void MorphHGrad(const TbsEffectBmp& BMP, double Kf);
  void MorphVGrad(const TbsEffectBmp& BMP, double Kf);
  void MorphGrad(const TbsEffectBmp& BMP, double Kf);
  void MorphLeftGrad(const TbsEffectBmp& BMP, double Kf);
  void MorphRightGrad(const TbsEffectBmp& BMP, double Kf);
  void MorphPush(const TbsEffectBmp& BMP, double Kf);
  void MorphLeftSlide(const TbsEffectBmp& BMP, double Kf);
  void MorphRightSlide(const TbsEffectBmp& BMP, double Kf);

  void ChangeBrightness(double Kf);
  void ChangeDarkness(double Kf);
  void GrayScale();
  void Invert();
  void SplitBlur(int Amount);
  void Mosaic(int ASize);
  void AddMonoNoise(int Amount);
  void AddColorNoise(int Amount);
  void Wave(int XDIV, int YDIV, int RatioVal);
  // Only where the mask (at least as high as Self, exactly as wide) is not white.
  void MaskAntialiasing(const TbsEffectBmp& Msk, int Amount);
  void MaskBlur(const TbsEffectBmp& Msk, int Amount);
  void MaskFillColor(const TbsEffectBmp& Msk, TColor C, double kf);

  // Into Dst, which should have the turned (or same) size; pixels falling outside Dst are dropped.
  void Rotate90_1(TbsEffectBmp& Dst) const;  // a quarter turn counter-clockwise
  void Rotate90_2(TbsEffectBmp& Dst) const;  // a quarter turn clockwise
  void FlipVert(TbsEffectBmp& Dst) const;
  void Resize(TbsEffectBmp& Dst) const;

  // The noise effects draw from one generator; tests seed it.
  static void SeedNoise(uint32_t Seed);

 private:
  uint8_t* Row(int y) { return FImage.scanLine(y); }
  const uint8_t* Row(int y) const { return FImage.constScanLine(y); }
  void Allocate(int cx, int cy);

  QImage FImage;  // Format_BGR888, whose row stride is RowStride()
};

}  // namespace tavrino::skin
