#pragma once
#include <QImage>
#include <QRect>
#include <vector>

namespace tavrino::rv {

class TCanvas;

// Anything a canvas can draw: pictures of every format derive from it.
class TGraphic {
 public:
  virtual ~TGraphic() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual bool Empty() const { return Width() <= 0 || Height() <= 0; }
  virtual void Draw(TCanvas& canvas, const QRect& rect) const = 0;
};

// A raster picture; documents draw and print it through the graphic interface.
class TBitmap : public TGraphic {
 public:
  TBitmap() = default;
  explicit TBitmap(QImage image) : Image(std::move(image)) {}
  TBitmap(int width, int height) : Image(width, height, QImage::Format_RGB32) { Image.fill(Qt::white); }

  int Width() const override { return Image.width(); }
  int Height() const override { return Image.height(); }
  void Draw(TCanvas& canvas, const QRect& rect) const override;

  QImage Image;
};

// Images of one size, drawn with their alpha channel as the mask.
class TCustomImageList {
 public:
  TCustomImageList(int width, int height) : FWidth(width), FHeight(height) {}
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int Count() const { return static_cast<int>(FImages.size()); }
  int Add(const QImage& image);
  const QImage& Image(int index) const { return FImages.at(static_cast<size_t>(index)); }

 private:
  int FWidth, FHeight;
  std::vector<QImage> FImages;
};

}  // namespace tavrino::rv
