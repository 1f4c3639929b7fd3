#pragma once
#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QRect>
#include <QString>
#include <memory>
#include <vector>

#include "platform/base/colors.h"
#include "platform/base/errors.h"
#include "richtext/base/rvclasses.h"

namespace tavrino::rv {

class TCanvas;
class TGraphic;

// A picture whose bytes are not a picture of its class.
class EInvalidGraphic : public Exception {
 public:
  using Exception::Exception;
};

// The class of a graphic: the name documents store, the virtual constructor, and the parent class, so
// that "is a bitmap or a descendant" can be asked without an object.
struct TGraphicClassInfo {
  const char* Name;
  const TGraphicClassInfo* Parent;
  std::unique_ptr<TGraphic> (*Create)();

  bool InheritsFrom(const TGraphicClassInfo* ancestor) const;
};
using TGraphicClass = const TGraphicClassInfo*;

// Anything a canvas can draw: pictures of every format derive from it.
class TGraphic {
 public:
  TGraphic() = default;
  TGraphic(const TGraphic&) = delete;
  TGraphic& operator=(const TGraphic&) = delete;
  virtual ~TGraphic() = default;

  virtual TGraphicClass ClassType() const = 0;
  QString ClassName() const { return QString::fromLatin1(ClassType()->Name); }
  bool InheritsFrom(TGraphicClass ancestor) const { return ClassType()->InheritsFrom(ancestor); }
  // A new, empty graphic of this object's own class.
  std::unique_ptr<TGraphic> NewOfSameClass() const { return ClassType()->Create(); }

  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual bool Empty() const { return Width() <= 0 || Height() <= 0; }
  virtual bool Transparent() const { return FTransparent; }
  virtual void SetTransparent(bool value) { FTransparent = value; }

  // Copies source; a class that cannot take the other one raises EConvertError.
  virtual void Assign(const TGraphic& source);
  // Raise EInvalidGraphic on data that is not a picture of the class.
  virtual void LoadFromStream(QIODevice& stream) = 0;
  virtual void SaveToStream(QIODevice& stream) const = 0;
  void LoadFromBytes(const QByteArray& bytes);
  QByteArray SaveToBytes() const;
  void LoadFromFile(const QString& fileName);
  // How the class stores itself inside a picture property of a component stream; by default its stream.
  virtual void ReadData(QIODevice& stream) { LoadFromStream(stream); }
  virtual void WriteData(QIODevice& stream) const { SaveToStream(stream); }

  virtual void Draw(TCanvas& canvas, const QRect& rect) const = 0;
  // The picture at its own size, see-through parts with alpha 0; null when there are no pixels to give.
  virtual QImage ToImage() const = 0;

 protected:
  bool FTransparent = false;
};

enum TTransparentMode : uint8_t { tmAuto, tmFixed };

// A raster picture; documents draw and print it through the graphic interface. A transparent bitmap
// leaves out the pixels of its transparent colour: in tmAuto mode the colour of the bottom-left pixel.
class TBitmap : public TGraphic {
 public:
  static const TGraphicClassInfo ClassInfo;

  TBitmap() = default;
  explicit TBitmap(QImage image) : Image(std::move(image)) {}
  TBitmap(int width, int height) : Image(width, height, QImage::Format_RGB32) { Image.fill(Qt::white); }

  TGraphicClass ClassType() const override { return &ClassInfo; }
  int Width() const override { return Image.width(); }
  int Height() const override { return Image.height(); }
  void Assign(const TGraphic& source) override;
  void LoadFromStream(QIODevice& stream) override;
  void SaveToStream(QIODevice& stream) const override;
  void ReadData(QIODevice& stream) override;
  void WriteData(QIODevice& stream) const override;
  void Draw(TCanvas& canvas, const QRect& rect) const override;
  QImage ToImage() const override;

  // An empty bitmap of the size, 24 bits per pixel, white.
  void SetSize(int width, int height);
  TColor TransparentColor() const;
  void SetTransparentColor(TColor color);

  QImage Image;
  TTransparentMode TransparentMode = tmAuto;
  bool IgnorePalette = false;  // kept for the writers; this platform has no palette displays

 private:
  TColor FTransparentColor = clDefault;
};

// Images of one size, drawn with their alpha channel as the mask. What shows one registers to be told when
// it is destroyed.
class TCustomImageList : public TRVFreeNotifier {
 public:
  TCustomImageList(int width, int height) : FWidth(width), FHeight(height) {}
  virtual ~TCustomImageList() { NotifyFree(); }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int Count() const { return static_cast<int>(FImages.size()); }
  int Add(const QImage& image);
  const QImage& Image(int index) const { return FImages.at(static_cast<size_t>(index)); }
  int Tag = 0;  // what documents store to find the list again

 private:
  int FWidth, FHeight;
  std::vector<QImage> FImages;
};

// A device-independent bitmap (a BITMAPINFO block and its bits, as metafiles and icons hold them) as an
// image; null when the header is not one. 32-bit pixels keep their fourth byte as alpha.
QImage DIBToImage(QByteArrayView info, QByteArrayView bits);
// The length of the BITMAPINFO block (header, colour masks and palette) at the start of a packed DIB;
// -1 when the header is not one or the block is longer than the data.
qsizetype PackedDIBInfoSize(QByteArrayView dib);

}  // namespace tavrino::rv
