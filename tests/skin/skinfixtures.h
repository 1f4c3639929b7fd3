#pragma once
#include <QImage>
#include <QWidget>
#include <memory>

#include "platform/base/colors.h"
#include "skin/data/skindata.h"

namespace tavrino::skin::test {

// The widget as it shows on screen, children included.
inline QImage Render(QWidget* W) { return W->grab().toImage().convertToFormat(QImage::Format_RGB32); }
inline TColor PixelAt(const QImage& Image, int X, int Y) { return FromQRgb(Image.pixel(X, Y)) & 0xFFFFFF; }
inline TColor Rgb(TColor C) { return ColorToRGB(C) & 0xFFFFFF; }

// A loaded skin built in memory: one active picture and the records a test adds.
inline std::unique_ptr<TbsSkinData> MemorySkin(const QImage& Picture) {
  auto data = std::make_unique<TbsSkinData>();
  data->FActivePictures.push_back(Picture.convertToFormat(QImage::Format_RGB32));
  data->Empty = false;
  return data;
}

template <class R>
R& AddRecord(TbsSkinData& Data, const QString& Name) {
  auto record = std::make_unique<R>(Name);
  R& result = *record;
  Data.CtrlList.push_back(std::move(record));
  return result;
}

// A picture whose every pixel tells its position: red x, green y.
inline QImage PositionPicture(int W, int H) {
  QImage image(W, H, QImage::Format_RGB32);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) image.setPixel(x, y, qRgb(x, y, 77));
  return image;
}

}  // namespace tavrino::skin::test
