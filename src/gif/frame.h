#pragma once
#include <QRect>
#include <cstdint>
#include <memory>
#include <vector>

#include "gif/extensions.h"
#include "gif/gifstream.h"

namespace tavrino::gif {

class TGIFSubImage;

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

// One frame: its descriptor, local colour table, pixels (one colour index a byte, rows top to bottom)
// and extensions.
class TGIFSubImage : public TGIFItem {
 public:
  explicit TGIFSubImage(TGIFImage* GIFImage);
  ~TGIFSubImage() override;

  void Clear();
  bool Empty() const;
  TGIFVersion GetVersion() const override;
  void SaveToStream(QIODevice& Stream) override;
  void LoadFromStream(QIODevice& Stream) override;

  int Left() const { return FImageDescriptor.Left; }
  int Top() const { return FImageDescriptor.Top; }
  int Width() const { return FImageDescriptor.Width; }
  int Height() const { return FImageDescriptor.Height; }
  QRect BoundsRect() const { return QRect(Left(), Top(), Width(), Height()); }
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
  void FreeData();

  TGIFExtensionList& Extensions() { return *FExtensions; }
  bool Transparent() const { return FTransparent; }
  TGIFGraphicControlExtension* GraphicControlExtension() const { return FGCE; }
  // The pixel value a transparent frame starts from, else 0.
  uint8_t FillIndex() const;

  HPALETTE Palette() const { return FLocalPalette; }
  void SetPalette(HPALETTE Value);

 protected:
  // Stores the descriptor's position and size as they are; the pixels are not touched.
  void SetDescriptorBounds(int ALeft, int ATop, int AWidth, int AHeight);
  void PrepareDescriptor();

 private:
  friend class TGIFGraphicControlExtension;
  friend class TGIFLocalColorMap;

  std::vector<uint8_t> FData;
  std::unique_ptr<TGIFLocalColorMap> FColorMap;
  TImageDescriptor FImageDescriptor;
  std::unique_ptr<TGIFExtensionList> FExtensions;
  bool FTransparent = false;
  TGIFGraphicControlExtension* FGCE = nullptr;
  HPALETTE FLocalPalette;
};

}  // namespace tavrino::gif
