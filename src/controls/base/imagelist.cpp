/*
 * Keeps equal-sized ARGB pictures and paints them, greyed if disabled, over an optional background
 * or with a second picture on top. Incoming pictures pass through Split, which checks their size
 * and cuts strips into cells before the stored list is touched, so a refused picture leaves the
 * list as it was. Edits to pictures, cell size or background end in Changed(), which emits Change
 * at once or, inside a batch, leaves it to the closing EndUpdate. Draw gets its picture from the
 * virtual Rendered, which by default turns a bad index into a null image.
 */
#include "controls/base/imagelist.h"

#include <QPainter>

#include "controls/base/controlerrors.h"
#include "platform/graphics/canvas.h"

namespace tavrino::rz {

TCustomImageList::TCustomImageList(int width, int height, QObject* parent)
    : QObject(parent), FWidth(std::max(width, 1)), FHeight(std::max(height, 1)) {}

void TCustomImageList::SetSize(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (width == FWidth && height == FHeight) return;
  FWidth = width;
  FHeight = height;
  // The stored pictures still have the old size, and Rendered reads FWidth by FHeight pixels from
  // them, so they cannot stay.
  FImages.clear();
  Changed();
}

void TCustomImageList::SetBkColor(TColor color) {
  if (color == FBkColor) return;
  FBkColor = color;
  Changed();
}

std::vector<QImage> TCustomImageList::Split(const QImage& image) const {
  // The height must match exactly and the width must be a whole number of cells: with 16 by 16
  // cells, 48 by 16 gives three pictures, while 40 by 16 or a null image throws.
  if (image.isNull() || image.height() != FHeight || image.width() < FWidth || image.width() % FWidth != 0)
    throw EInvalidOperation(TControlMessage::ImageSizeMismatch);
  std::vector<QImage> parts;
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  for (int x = 0; x < argb.width(); x += FWidth) parts.push_back(argb.copy(x, 0, FWidth, FHeight));
  return parts;
}

int TCustomImageList::Add(const QImage& image, const QImage& mask) {
  std::vector<QImage> parts = Split(image);
  if (!mask.isNull()) {
    const QImage m = mask.convertToFormat(QImage::Format_RGB32);
    for (size_t i = 0; i < parts.size(); ++i)
      for (int y = 0; y < FHeight && y < m.height(); ++y)
        for (int x = 0; x < FWidth; ++x) {
          // The mask spans the whole strip, so the cell's offset is added: with 16-pixel cells, x
          // = 3 in cell 2 reads mask column 35. Pixels beyond a smaller mask keep their own alpha.
          const int mx = static_cast<int>(i) * FWidth + x;
          if (mx < m.width() && qGray(m.pixel(mx, y)) > 127) parts[i].setPixel(x, y, 0);
        }
  }
  const int first = Count();
  for (QImage& p : parts) FImages.push_back(std::move(p));
  Changed();
  return first;
}

int TCustomImageList::AddMasked(const QImage& image, TColor maskColor) {
  std::vector<QImage> parts = Split(image);
  // The alpha byte is dropped on both sides, so a pixel matches by colour alone, whatever its
  // opacity.
  const QRgb key = ToQRgb(maskColor) & 0x00FFFFFF;
  for (QImage& p : parts)
    for (int y = 0; y < FHeight; ++y) {
      auto* line = reinterpret_cast<QRgb*>(p.scanLine(y));
      for (int x = 0; x < FWidth; ++x)
        if ((line[x] & 0x00FFFFFF) == key) line[x] = 0;
    }
  const int first = Count();
  for (QImage& p : parts) FImages.push_back(std::move(p));
  Changed();
  return first;
}

void TCustomImageList::Replace(int index, const QImage& image) {
  if (index < 0 || index >= Count()) throw EInvalidOperation(TControlMessage::ImageIndexOutOfRange);
  std::vector<QImage> parts = Split(image);
  // Just the first cell is stored; further cells of a strip are dropped.
  FImages[static_cast<size_t>(index)] = parts.front();
  Changed();
}

void TCustomImageList::Delete(int index) {
  if (index < 0 || index >= Count()) throw EInvalidOperation(TControlMessage::ImageIndexOutOfRange);
  FImages.erase(FImages.begin() + index);
  // Overlay slots hold indexes, so they follow the shift: after deleting picture 2, a slot naming
  // 5 names 4, and a slot naming 2 is emptied to -1.
  for (int& o : FOverlays) {
    if (o == index)
      o = -1;
    else if (o > index)
      --o;
  }
  Changed();
}

void TCustomImageList::Clear() {
  if (FImages.empty()) return;
  FImages.clear();
  std::fill(FOverlays.begin(), FOverlays.end(), -1);
  Changed();
}

QImage TCustomImageList::Image(int index) const {
  if (index < 0 || index >= Count()) return {};
  return FImages[static_cast<size_t>(index)];
}

void TCustomImageList::Overlay(int imageIndex, int overlay) {
  if (overlay < 0 || overlay >= static_cast<int>(FOverlays.size())) return;
  // The picture index is stored unchecked; DrawOverlay looks it up through Image, which answers a
  // null image when it is out of range.
  FOverlays[static_cast<size_t>(overlay)] = imageIndex;
}

QImage TCustomImageList::Rendered(int index, bool enabled) const {
  QImage image = Image(index);
  if (image.isNull() || enabled) return image;
  // The greyed look: every visible pixel that is not white belongs to the shape.
  QImage grey(FWidth + 1, FHeight + 1, QImage::Format_ARGB32);
  // The extra column and row make room for the highlight, which is shifted by one pixel; all
  // pixels start transparent.
  grey.fill(0);
  const QRgb highlight = ToQRgb(clBtnHighlight), shadow = ToQRgb(clBtnShadow);
  auto shape = [&](int x, int y) {
    const QRgb p = image.pixel(x, y);
    return qAlpha(p) >= 128 && (p & 0x00FFFFFF) != 0x00FFFFFF;
  };
  for (int y = 0; y < FHeight; ++y)
    for (int x = 0; x < FWidth; ++x)
      if (shape(x, y)) grey.setPixel(x + 1, y + 1, highlight);
  // The shadow goes on after the highlight so that it wins where they overlap; the highlight stays
  // visible where the shape itself does not reach.
  for (int y = 0; y < FHeight; ++y)
    for (int x = 0; x < FWidth; ++x)
      if (shape(x, y)) grey.setPixel(x, y, shadow);
  return grey;
}

void TCustomImageList::Draw(TCanvas& canvas, int x, int y, int index, bool enabled) const {
  const QImage image = Rendered(index, enabled);
  if (image.isNull()) return;
  if (FBkColor != clNone) canvas.FillRect(QRect(x, y, FWidth, FHeight), FBkColor);
  canvas.DrawImage(QRect(x, y, image.width(), image.height()), image);
}

void TCustomImageList::DrawOverlay(TCanvas& canvas, int x, int y, int index, int overlay, bool enabled) const {
  Draw(canvas, x, y, index, enabled);
  // The overlay comes from Image and not from Rendered, so it keeps its colours over a greyed
  // picture.
  if (overlay >= 0 && overlay < static_cast<int>(FOverlays.size()))
    if (const QImage top = Image(FOverlays[static_cast<size_t>(overlay)]); !top.isNull())
      canvas.DrawImage(QRect(x, y, top.width(), top.height()), top);
}

void TCustomImageList::BeginUpdate() { ++FUpdateCount; }

void TCustomImageList::EndUpdate() {
  // Batches nest: the outermost EndUpdate emits, and then only if something changed. A surplus
  // call does nothing.
  if (FUpdateCount > 0 && --FUpdateCount == 0 && FChangedInUpdate) {
    // Cleared before the signal, so a handler that opens its own batch starts with no change
    // pending.
    FChangedInUpdate = false;
    emit Change();
  }
}

void TCustomImageList::Changed() {
  if (FUpdateCount > 0) {
    FChangedInUpdate = true;
    return;
  }
  emit Change();
}

}  // namespace tavrino::rz
