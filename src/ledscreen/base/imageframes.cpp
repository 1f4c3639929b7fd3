/*
 * Turns a picture file into a GIF: frames are read in order, thinned and scaled if asked, and
 * handed to AddGifFrame.
 */
#include "ledscreen/base/imageframes.h"

#include <QImageReader>
#include <cmath>

#include "ledscreen/base/areasupport.h"
#include "ledscreen/base/graphicsaid.h"

namespace tavrino {

std::unique_ptr<gif::TGIFImage> LoadImageFramesAsGif(const QString& AFileName, bool ALimit,
                                                     const std::function<void(int Done, int Total)>& AProgress) {
  auto result = std::make_unique<gif::TGIFImage>();
  QImageReader reader(AFileName);
  const int n = reader.imageCount();
  if (n <= 0) return result;
  QSize size = reader.size();
  if (!size.isValid()) return result;
  int w = size.width(), h = size.height();
  int step = 1;
  if (ALimit) {
    if (double(w) * h <= 16384) {
      // 524288 is 32 pictures of 16384 pixels: 320 frames of 128 x 128 give step 10, so about 32
      // frames stay.
      step = RoundHalfEven(double(w) * h * n / 524288.0);
    } else {
      // A long thin picture would round its short side to nothing.
      if (w >= h) {
        h = std::max(1, RoundHalfEven(h * 128.0 / w));
        w = 128;
      } else {
        w = std::max(1, RoundHalfEven(w * 128.0 / h));
        h = 128;
      }
      step = RoundHalfEven(n / 32.0);
    }
  }
  step = std::max(1, step);
  for (int i = 0; i < n; ++i) {
    QImage frame;
    // A failed read ends the loop; the frames gathered so far are still returned.
    if (!reader.read(&frame)) break;
    if (AProgress) AProgress(i + 1, n);
    // Skipped frames are still read, since the reader only moves forward by reading.
    if (i != n - 1 && i % step != 0) continue;
    QImage scaled = frame.convertToFormat(QImage::Format_RGB32).scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    AddGifFrame(*result, scaled, false, 30);
  }
  return result;
}

}  // namespace tavrino
