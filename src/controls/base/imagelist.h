#pragma once
#include <QImage>
#include <QObject>
#include <vector>

#include "platform/base/colors.h"

namespace tavrino {
class TCanvas;
}

namespace tavrino::rz {

// A list of images of one size, as toolbars, buttons, combo boxes and trees share them. Controls that
// use a list are told of every change through Change() and of its end through QObject::destroyed.
class TCustomImageList : public QObject {
  Q_OBJECT
 public:
  explicit TCustomImageList(int width = 16, int height = 16, QObject* parent = nullptr);

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  int Count() const { return static_cast<int>(FImages.size()); }
  // Changing the size clears the list.
  void SetSize(int width, int height);

  // The colour drawn under the images; clNone leaves what lies beneath.
  TColor BkColor() const { return FBkColor; }
  void SetBkColor(TColor color);

  // Adds an image, or a strip of images side by side when it is a multiple of Width wide; answers the
  // index of the first. A mask marks see-through pixels in white; AddMasked takes a colour instead.
  int Add(const QImage& image, const QImage& mask = {});
  int AddMasked(const QImage& image, TColor maskColor);
  void Replace(int index, const QImage& image);
  void Delete(int index);
  void Clear();
  QImage Image(int index) const;  // ARGB32, see-through pixels transparent

  // Overlay slots (0..14) name images that DrawOverlay lays over another.
  void Overlay(int imageIndex, int overlay);

  // Draws an image at (X, Y); disabled images are drawn greyed: their shape in the highlight colour one
  // pixel down and right, then in the shadow colour. Out-of-range indexes draw nothing.
  void Draw(TCanvas& canvas, int x, int y, int index, bool enabled = true) const;
  void DrawOverlay(TCanvas& canvas, int x, int y, int index, int overlay, bool enabled = true) const;

  // Batches several changes into one change notice.
  void BeginUpdate();
  void EndUpdate();

 signals:
  void Change();

 private:
  void Changed();
  std::vector<QImage> Split(const QImage& image) const;

 protected:
  // The image as Draw puts it down; disabled: the embossed shape of its non-white pixels.
  virtual QImage Rendered(int index, bool enabled) const;

 private:

  int FWidth, FHeight;
  TColor FBkColor = clNone;
  std::vector<QImage> FImages;
  std::vector<int> FOverlays = std::vector<int>(15, -1);
  int FUpdateCount = 0;
  bool FChangedInUpdate = false;
};

using TImageList = TCustomImageList;

}  // namespace tavrino::rz
