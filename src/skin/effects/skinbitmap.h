#pragma once
#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "skin/base/skinvalues.h"

class QClipboard;
class QIODevice;
class QPainter;
class QPaintDevice;
class QPixmap;

namespace tavrino::skin {

// A pixel 0xAARRGGBB; in memory blue, green, red, alpha.
using TbsColor = uint32_t;
using PbsColorArray = TbsColor*;
using TArrayOfseColor = std::vector<TbsColor>;

// Pixels of this value are see-through in key-colour mode.
inline constexpr TbsColor bsTransparentColor = 0x007F007F;

// Pixel row routines. Counts of 0 or less do nothing; rectangles of the Rect routines are inclusive.
void CopyLine(const TbsColor* Src, TbsColor* Dst, int Count);  // overlapping rows allowed
void FillLongs(TbsColor* Dst, int Count, TbsColor Color);
void FillRectLongs(TbsColor* Bits, int RowWidth, TbsColor Color, int Left, int Top, int Right, int Bottom);
void SetAlphaLine(TbsColor* Dst, int Count, uint8_t Alpha);
void SetAlphaRect(TbsColor* Bits, int RowWidth, uint8_t Alpha, int Left, int Top, int Right, int Bottom);
// Non-key source pixels land with alpha 255; key-coloured ones leave the destination.
void TransparentLine(const TbsColor* Src, TbsColor* Dst, int Count);
// Source alpha 0 leaves the destination, 255 replaces it, anything between blends.
void BlendLine(const TbsColor* Src, TbsColor* Dst, int Count);
TbsColor BlendPixel(TbsColor Fore, TbsColor Back);

// The blends come in two variants that differ by up to one step per channel. The MMX one, the
// default: every channel, alpha included, is (B * (256 - a) + F * a) >> 8, and its BlendPixel has no
// special cases. The plain one: colours (F * a + B * (255 - a)) >> 8, alpha 255.
enum class TbsBlendVariant { Mmx, Plain };
void SetBlendVariant(TbsBlendVariant Variant);
TbsBlendVariant BlendVariant();

class TbsBitmapLink;

// A 32-bit top-down picture with an alpha byte per pixel: a Format_ARGB32 image, whose rows have no
// padding, so pixel (x, y) is Bits()[x + y * Width()]. Its paint device stands for the memory device
// context: a painter on DC() (Canvas(), for one) draws straight into the pixels when this bitmap's Draw
// targets it.
class TbsBitmap {
 public:
  TbsBitmap();
  virtual ~TbsBitmap();
  TbsBitmap(const TbsBitmap&) = delete;
  TbsBitmap& operator=(const TbsBitmap&) = delete;

  const QImage& Handle() const { return FImage; }
  // The paint device of the pixels; null while empty.
  QPaintDevice* DC();
  // A painter on the pixels, made on first use and kept across resizes.
  QPainter* Canvas();
  // The first pixel; null while empty.
  PbsColorArray Bits();
  const TbsColor* Bits() const;
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  TbsColor Pixel(int X, int Y) const { return Bits()[X + Y * FWidth]; }

  bool AlphaBlend = false;   // pixels carry partial alpha: drawing blends
  bool Transparent = false;  // key-coloured pixels are see-through
  QString Name;
  bool NewFormat = false;

  // Negative sizes count as positive; 0 or the present size changes nothing. The old pixels go.
  void SetSize(int AWidth, int AHeight);
  bool Empty() const { return FImage.isNull(); }
  void Clear(TbsColor Color);

  void Assign(const TbsBitmap& Source);
  // A picture with an alpha channel keeps its alpha (and AlphaBlend follows it); any other is opaque.
  void Assign(const QImage& Source);
  // Any other graphic: drawn at this size, opaque.
  void Assign(const QPixmap& Source);
  // A 32-bit picture of this size with this bitmap drawn on it.
  void AssignTo(QImage& Dest) const;
  void AssignTo(QClipboard& Dest) const;

  // Name record, Width, Height, then the pixels top row first as blue, green, red, alpha. A height of
  // 0 or less means rows stored bottom row first. Sizes that the stream cannot hold raise.
  void LoadFromStream(QIODevice& Stream);
  void SaveToStream(QIODevice& Stream) const;
  // The bitmap ResName of the resource file ResFileName (a compiled Qt resource file; empty: the
  // program's own resources). Nothing happens when there is no such bitmap.
  void LoadFromResource(const QString& ResFileName, const QString& ResName);
  // A PCX picture, opaque. A file of another kind changes nothing; a damaged one raises.
  void LoadFromPcxStream(QIODevice& Stream);

  void SetAlpha(uint8_t Alpha);
  void SetAlpha(uint8_t Alpha, TRect Rect);
  // Colours above a pixel's alpha are lowered to it.
  void CheckRGBA();
  void CheckingAlphaBlend();
  // Pixels within 5 of Color in each channel become the key colour.
  void CheckingTransparent(TbsColor Color);
  void CheckingAlphaBlend(const TRect& ARect);
  void CheckingTransparent(const TRect& ARect, TbsColor Color);

  // Colour changes of every pixel whose alpha is not 0.
  void ChangeBitmapBrightness(int DeltaBrightness);
  void SetBitmapHue(int Hue);
  void ChangeBitmapSat(int DeltaSat);
  void ChangeBitmapHue(int DeltaHue);

  void FlipVert();
  // A fading mirror image: flipped, alpha falling to 0 at half height, divided by 3, 4 and 2.
  void Reflection();
  void Reflection2();
  void Reflection3();

  void FillRect(TRect R, TbsColor Color);
  // Graphic stretched into DstRect; pure magenta pixels of the drawing leave this bitmap's pixels.
  void DrawGraphic(const QImage& Graphic, const TRect& DstRect);

  // Links to a rectangle of this bitmap; the caller owns them. The text is "Left, Top, Right, Bottom";
  // text that does not read as four integers gives 0, 0, 0, 0.
  std::unique_ptr<TbsBitmapLink> GetBitmapLink(const TRect& Rect);
  std::unique_ptr<TbsBitmapLink> GetBitmapLink(const QString& Rect);

  // Drawing onto painters and other bitmaps in the mode the flags give: alpha (AlphaBlend), key
  // (Transparent) or copy. A source rectangle that does not lie inside this bitmap draws nothing.
  void Draw(QPainter& DC, int X, int Y) const;
  void Draw(QPainter& DC, int X, int Y, const TRect& SrcRect) const;
  void Draw(QPainter& DC, const TRect& DstRect) const;
  void Draw(QPainter& DC, const TRect& DstRect, const TRect& SrcRect) const;
  void Draw(TbsBitmap& Bitmap, int X, int Y) const;
  void Draw(TbsBitmap& Bitmap, int X, int Y, const TRect& SrcRect) const;
  void Draw(TbsBitmap& Bitmap, const TRect& DstRect) const;
  void Draw(TbsBitmap& Bitmap, const TRect& DstRect, const TRect& SrcRect) const;
  // DstRect filled with copies of SrcRect.
  void Tile(QPainter& DC, const TRect& DstRect, const TRect& SrcRect) const;
  void Tile(TbsBitmap& Bitmap, const TRect& DstRect, const TRect& SrcRect) const;
  // Only the tiles that meet DstClip (all of them when it is empty).
  void TileClip(QPainter& DC, const TRect& DstRect, const TRect& DstClip, const TRect& SrcRect) const;
  void TileClip(TbsBitmap& Bitmap, const TRect& DstRect, const TRect& DstClip, const TRect& SrcRect) const;
  // Bitmap's pixels under this one's translucent ones: alpha 0 takes Bitmap's pixel, 1 to 254 blends
  // this over it, 255 stays.
  void MergeDraw(const TbsBitmap& Bitmap, int X, int Y, const TRect& SrcRect);

  // Declared for the interface and inert: they draw nothing and measure 0.
  void MoveTo(int, int) {}
  void LineTo(int, int, TbsColor) {}
  void DrawLine(const TRect&, TbsColor) {}
  void DrawRect(const TRect&, TbsColor) {}
  void DrawFocusRect(const TRect&, TbsColor) {}
  void DrawRoundRect(const TRect&, int, TbsColor) {}
  void DrawEllipse(const TRect&, TbsColor) {}
  void DrawEdge(const TRect&, TbsColor, TbsColor) {}
  void DrawBevel(const TRect&, TbsColor, int, bool) {}
  void DrawPolygon() {}
  void FillEllipse(const TRect&, TbsColor) {}
  void FillRoundRect(const TRect&, int, TbsColor) {}
  void FillHalftoneRect(const TRect&, TbsColor, TbsColor) {}
  void FillGradientRect(const TRect&, TbsColor, TbsColor, bool) {}
  void FillRadialGradientRect(const TRect&, TbsColor, TbsColor, TPoint) {}
  void FillPolygon() {}
  void FillHalftonePolygon() {}
  int DrawText(const QString&, TRect&, int) { return 0; }
  int DrawText(const QString&, int, int) { return 0; }
  int DrawVerticalText(const QString&, const TRect&, int, bool) { return 0; }
  int TextWidth(const QString&, int) { return 0; }
  int TextHeight(const QString&) { return 0; }

  // The bitmap whose paint device Device is, if any.
  static TbsBitmap* FindByDC(const QPaintDevice* Device);

 private:
  template <typename F>
  void ChangeColors(F Change);
  void Reflect(int Divisor);
  // Both checks limited to a rectangle already inside the bitmap.
  void CheckAlphaBlendIn(const TRect& R);
  void CheckTransparentIn(const TRect& R, TbsColor Color);

  QImage FImage;  // Format_ARGB32; a copy taken of it shares the pixels until either changes
  int FWidth = 0, FHeight = 0;
  std::unique_ptr<QPainter> FCanvas;
};

// A rectangle of a TbsBitmap (not owned) and whether it has see-through pixels.
class TbsBitmapLink {
 public:
  TbsBitmapLink() = default;
  void Assign(const TbsBitmapLink& Source);

  TbsBitmap* Image = nullptr;
  TRect Rect;
  QString Name;
  bool Masked = false, MaskedBorder = false, MaskedAngles = false;

  int Left() const { return Rect.Left; }
  int Top() const { return Rect.Top; }
  int Right() const { return Rect.Right; }
  int Bottom() const { return Rect.Bottom; }
  // An image and a rectangle of positive area (the product taken in 32 bits).
  bool Assigned() const;

  // The name record, then Left, Top, Right, Bottom.
  void LoadFromStream(QIODevice& Stream);
  void SaveToStream(QIODevice& Stream) const;
  // Masked pixels are key-coloured or not opaque (0x33333333 never counts); outside Image counts as
  // masked. Without margins: Masked. With them: corners set MaskedAngles, edge bands MaskedBorder and
  // the centre Masked.
  void CheckingMasked(const TRect& Margin);
  void CheckingMasked() { CheckingMasked(TRect()); }
  void Draw(QPainter& Canvas, int X, int Y);
  void Draw(TbsBitmap& Bitmap, int X, int Y);
};

// The rectangle reader of bitmap links: four decimal integers, each ended by one of " ():,;=".
TRect ReadLinkRect(const QString& Text);

// Tiling's direct draw into a painter's 32-bit picture (Format_ARGB32 or Format_RGB32): like a draw
// between bitmaps, but stretching rounds to the nearest source pixel instead of truncating.
void DrawIntoPixelBuffer(const TbsBitmap& Source, QImage& Buffer, const TRect& DstRect, const TRect& SrcRect);

}  // namespace tavrino::skin
