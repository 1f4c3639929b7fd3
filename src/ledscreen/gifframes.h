#pragma once
#include <QImage>
#include <QList>

namespace tavrino {

// The frames of an animated picture, already decoded, with their delays in hundredths of a second.
// GIF areas and GIF backgrounds hold their content in this form.
struct TGifFrames {
  struct Frame {
    QImage Bitmap;
    int Delay = 0;
  };
  QList<Frame> Images;

  bool Empty() const { return Images.isEmpty(); }
  int Count() const { return int(Images.size()); }
  void Clear() { Images.clear(); }
  int Add(const QImage& ABitmap, int ADelay) {
    Images.append({ABitmap, ADelay});
    return Count() - 1;
  }
};

}  // namespace tavrino
