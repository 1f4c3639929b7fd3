#pragma once
// Small helpers shared by the frame tests.
#include <QImage>
#include <QStringList>
#include <initializer_list>
#include <memory>

#include "gif/frame.h"
#include "gif/gifimage.h"

namespace tavrino::gif::testing {

// An image that records its warnings.
struct WarnedImage {
  TGIFImage Image;
  QStringList Warnings;
  WarnedImage() {
    Image.OnWarning = [this](TPersistent*, TGIFSeverity, const QString& message) { Warnings << message; };
  }
};

// A frame of the image with the given local colours and pixels (row by row); not yet in the image's list.
inline std::unique_ptr<TGIFSubImage> MakeFrame(TGIFImage& image, int width, int height,
                                               std::initializer_list<TColor> colours,
                                               std::initializer_list<uint8_t> pixels) {
  auto frame = std::make_unique<TGIFSubImage>(&image);
  frame->SetBounds(0, 0, width, height);
  for (TColor c : colours) frame->ColorMap().Add(c);
  int i = 0;
  for (uint8_t p : pixels) {
    frame->RowAddress(i / width)[i % width] = p;
    ++i;
  }
  return frame;
}

inline void MakeTransparent(TGIFSubImage& frame, uint8_t index) {
  auto gce = std::make_unique<TGIFGraphicControlExtension>(&frame);
  gce->SetTransparent(true);
  gce->SetTransparentColorIndex(index);
  frame.Extensions().Add(std::move(gce));
}

}  // namespace tavrino::gif::testing
