#include "richtext/base/rvbitmap.h"

#include "richtext/base/rvcanvas.h"

namespace tavrino::rv {

void TBitmap::Draw(TCanvas& canvas, const QRect& rect) const {
  if (!Image.isNull()) canvas.DrawImage(rect, Image);
}

int TCustomImageList::Add(const QImage& image) {
  QImage scaled = image.size() == QSize(FWidth, FHeight) ? image : image.scaled(FWidth, FHeight);
  FImages.push_back(scaled.convertToFormat(QImage::Format_ARGB32));
  return Count() - 1;
}

}  // namespace tavrino::rv
