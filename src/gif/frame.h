#pragma once
#include <QImage>
#include <QRect>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "gif/dib.h"
#include "gif/extensions.h"
#include "gif/gifstream.h"

class QPainter;

namespace tavrino::gif {

class TGIFSubImage;

// The silent exception that cancels a long operation (a progress handler may throw it).
class EAbort : public Exception {
 public:
  EAbort() : Exception(QString()) {}
};

// A frame's own colour table; its pixels are the frame's.
class TGIFLocalColorMap : public TGIFColorMap {
 public:
  explicit TGIFLocalColorMap(TGIFSubImage* SubImage) : FSubImage(SubImage) {}
  ~TGIFLocalColorMap() override;
  void Warning(TGIFSeverity Severity, const QString& Message) override;
  void CountColorUse(TColormapHistogram& Histogram) override;
  void RemapPixels(const TColormapReverse& Map) override;
  bool Optimize() override;
  void Changed() override;

 private:
  TGIFSubImage* FSubImage;
};

// Bytes that a resize leaves unset where the caller writes every one of them anyway.
template <class T>
struct TForOverwriteAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = TForOverwriteAllocator<U>;
  };
  TForOverwriteAllocator() = default;
  template <class U>
  TForOverwriteAllocator(const TForOverwriteAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* At) noexcept {
    ::new (static_cast<void*>(At)) U;
  }
  template <class U, class... A>
  void construct(U* At, A&&... Args) {
    ::new (static_cast<void*>(At)) U(std::forward<A>(Args)...);
  }
};
using TFrameData = std::vector<uint8_t, TForOverwriteAllocator<uint8_t>>;

// One frame: its descriptor, local colour table, pixels (one colour index a byte, rows top to bottom)
// and extensions.
class TGIFSubImage : public TGIFItem {
 public:
  explicit TGIFSubImage(TGIFImage* GIFImage);
  ~TGIFSubImage() override;

  void Clear();
  bool Empty() const;
  // Adds each pixel to the use count of its colour index.
  void CountIndexUse(TColormapHistogram& Histogram) const;
  // Rewrites the pixels, and the transparent index of a transparent frame, through Map.
  void RemapIndexes(const TColormapReverse& Map);
  TGIFVersion GetVersion() const override;
  void SaveToStream(QIODevice& Stream) override;
  void LoadFromStream(QIODevice& Stream) override;

  int Left() const { return FImageDescriptor.Left; }
  int Top() const { return FImageDescriptor.Top; }
  int Width() const { return FImageDescriptor.Width; }
  int Height() const { return FImageDescriptor.Height; }
  QRect BoundsRect() const { return QRect(Left(), Top(), Width(), Height()); }
  QRect ClientRect() const { return QRect(0, 0, Width(), Height()); }
  // A new size frees the rendering and makes fresh zero pixels; the logical screen grows to hold the frame.
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  void SetBoundsRect(const QRect& Value) { SetBounds(Value.left(), Value.top(), Value.width(), Value.height()); }
  void SetLeft(int Value) { SetBounds(Value, Top(), Width(), Height()); }
  void SetTop(int Value) { SetBounds(Left(), Value, Width(), Height()); }
  void SetWidth(int Value) { SetBounds(Left(), Top(), Value, Height()); }
  void SetHeight(int Value) { SetBounds(Left(), Top(), Width(), Value); }
  uint8_t GetPixel(int X, int Y);
  uint8_t* RowAddress(int Y);
  bool Interlaced() const { return FImageDescriptor.PackedFields & 0x40; }
  void SetInterlaced(bool Value);
  const TImageDescriptor& ImageDescriptor() const { return FImageDescriptor; }

  TGIFLocalColorMap& ColorMap() { return *FColorMap; }
  TGIFColorMap& ActiveColorMap();
  int BitsPerPixel() const { return FColorMap->BitsPerPixel(); }
  int ColorResolution() const { return FColorMap->BitsPerPixel() - 1; }

  uint8_t* Data() { return FData.data(); }
  const uint8_t* Data() const { return FData.data(); }
  int DataSize() const { return static_cast<int>(FData.size()); }
  // Frees the pixels and makes Width x Height zero bytes (none when the product is 0).
  void AllocateData();
  // The same bytes left unset, for a caller that writes every one before anything reads them.
  void AllocateDataForOverwrite();
  void FreeData();

  TGIFExtensionList& Extensions() { return *FExtensions; }
  bool Transparent() const { return FTransparent; }
  TGIFGraphicControlExtension* GraphicControlExtension() const { return FGCE; }
  // The pixel value a transparent frame starts from, else 0.
  uint8_t FillIndex() const;

  // The palette the frame renders with: the web palette when the image dithers, else its colour map's.
  HPALETTE Palette();
  void SetPalette(HPALETTE Value);

  // The frame rendered into an 8-bit bitmap, made on first use; null for an empty frame.
  const QImage& Bitmap();
  void SetBitmap(const QImage& Value);
  bool HasBitmap() const { return !FBitmap.isNull(); }
  void SetHasBitmap(bool Value);
  // 1-bit, a set bit is a transparent pixel; null when the frame has no transparent pixel.
  const QImage& Mask() const { return FMask; }
  bool HasMask();

  // Without DoTile, ARect stands for the whole logical screen and the frame is drawn at its place in it.
  void Draw(QPainter& ACanvas, const QRect& ARect, bool DoTransparent, bool DoTile);
  void StretchDraw(QPainter& ACanvas, const QRect& ARect, bool DoTransparent, bool DoTile);

  // Shrinks the frame to the smallest rectangle holding a pixel that is not transparent; a frame without
  // one is cleared. Frames that are empty or not transparent stay as they are.
  void Crop();
  // Makes the pixels that show the colour Previous shows at the same place transparent, so that they are not
  // drawn again. Changes nothing after a frame whose disposal clears or restores its area.
  void Merge(TGIFSubImage* Previous);
  // The part of the frame (in frame coordinates) holding a pixel that is not its transparent index; empty when
  // every pixel is transparent, the whole frame when it is not transparent.
  QRect OpaqueRect() const;

  void Assign(TGIFSubImage* Source);
  // A bitmap of any format; an alpha channel becomes the frame's transparency.
  void Assign(const QImage& Source);
  void AssignTo(QImage& Dest) { Dest = Bitmap(); }

 protected:
  // Stores the descriptor's position and size as they are; the pixels are not touched.
  void SetDescriptorBounds(int ALeft, int ATop, int AWidth, int AHeight);
  void PrepareDescriptor();

 private:
  void FreeBitmap();
  void FreeMask();
  QRect ScaleRect(const QRect& ARect) const;
  QImage RenderPlain();
  QImage RenderDithered();
  void ImportBitmap(const QImage& Source);
  void Import8Bit(TDIBReader& DIB, const QImage& Bitmap);
  void Import4Bit(TDIBReader& DIB, const QImage& Bitmap);
  void Import1Bit(TDIBReader& DIB, const QImage& Bitmap);
  void Import24Bit(TDIBReader& DIB);
  void ImportMaskBitmap(QImage Mask);
  void ConvertProgress(int Row);
  bool CanAddColor();
  uint8_t AllocateTransparentIndex();
  void RenderProgress(int Row);

 private:
  friend class TGIFGraphicControlExtension;
  friend class TGIFLocalColorMap;

  TFrameData FData;
  std::unique_ptr<TGIFLocalColorMap> FColorMap;
  TImageDescriptor FImageDescriptor;
  std::unique_ptr<TGIFExtensionList> FExtensions;
  bool FTransparent = false;
  TGIFGraphicControlExtension* FGCE = nullptr;
  HPALETTE FLocalPalette;
  QImage FBitmap;
  QImage FMask;
  bool FNeedMask = true;
};

}  // namespace tavrino::gif
