#pragma once
#include <QRect>
#include <functional>
#include <memory>

#include "platform/base/colors.h"
#include "richtext/base/rvbitmap.h"
#include "richtext/document/rvdatatypes.h"
#include "richtext/document/rvlayout.h"

namespace tavrino::rv {

class TCanvas;
class TCustomRVData;
class TRVGraphicInterface;
struct TLogPalette;
struct TRVScreenAndDevice;

// Where a background picture goes: nowhere (colour only), stretched, tiled from the area's origin, tiled
// moving with the scroll offsets, centred, or in a corner.
enum TBackgroundStyle : uint8_t {
  bsNoBitmap,
  bsStretched,
  bsTiled,
  bsTiledAndScrolled,
  bsCentered,
  bsTopLeft,
  bsTopRight,
  bsBottomLeft,
  bsBottomRight,
};

// The placements a table or cell offers.
enum TRVItemBackgroundStyle : uint8_t { rvbsColor, rvbsStretched, rvbsTiled, rvbsCentered };

// What lies behind a background on a printed page; the printable document draws it onto a bitmap.
class TRVBackgroundBehind {
 public:
  virtual ~TRVBackgroundBehind() = default;
  // Positions in screen pixels.
  virtual void DrawBackToBitmap(int left, int top, TBitmap& bitmap, const TRVScreenAndDevice& sad,
                                int itemBackgroundLayer, bool relativeToItem, bool allowBitmaps,
                                bool parentAllowBitmaps) = 0;
};

// The background of a viewer, a table or a cell: the owner's colour and an optional picture in one of nine
// placements. A large picture is drawn from a thumbnail of the size shown, kept in the document's cache.
class TRVBackground : public TRVThumbnailOwner {
 public:
  // With createBitmap the background starts with an empty bitmap, else with no picture.
  explicit TRVBackground(bool createBitmap);
  TRVBackground(const TRVBackground&) = delete;
  TRVBackground& operator=(const TRVBackground&) = delete;

  TBackgroundStyle Style = bsNoBitmap;
  std::unique_ptr<TGraphic> Image;  // may be empty; null for a background without a picture
  // Told after AssignImage or FreeImage changed the picture.
  std::function<void()> OnChange;

  const TGraphic* Bitmap() const { return Image.get(); }
  const TGraphic* Thumbnail() const { return FImageCopy.get(); }
  bool HasThumbnail() const { return FImageCopy && FHasThumbnail; }
  TRVItemBackgroundStyle ItemBackStyle() const;
  void SetItemBackStyle(TRVItemBackgroundStyle value);

  // Colour only: no placement and no picture to show.
  bool Empty() const;
  // A picture shows.
  bool Visible() const;
  // Only a plain colour or tiles that move with the text can be scrolled by moving pixels.
  bool ScrollRequiresFullRedraw() const;
  bool IsSemitransparent() const;

  void FreeImage();
  void FreeThumbnail() override;
  // A copy of image becomes the picture (nothing when it is the picture already); owner is what the
  // document's thumbnail cache knows the thumbnail by.
  void AssignImage(const TGraphic* image, TCustomRVData* rvData, TRVThumbnailOwner* owner);
  // The background takes image.
  void AssignImage(std::unique_ptr<TGraphic> image, TCustomRVData* rvData, TRVThumbnailOwner* owner);
  // Drops the derived copy; this platform keeps no palette copies, so nothing else is done.
  void UpdatePaletted(TRVPaletteAction paletteAction, uintptr_t palette, const TLogPalette* logPalette);
  // Makes, keeps or drops the thumbnail for an area of width x height.
  void UpdateThumbnail(TCustomRVData* rvData, TRVThumbnailOwner* owner, int width, int height);

  // Draws the part rect (canvas coordinates) of a background covering (left, top, width, height), the
  // document scrolled by (hOffs, vOffs). Without clipping the canvas origin must be at rect's top-left.
  // printSimulation draws every copy as printing would.
  void Draw(TCanvas& canvas, const QRect& rect, int hOffs, int vOffs, int left, int top, int width, int height,
            TColor color, bool clipping, bool printSimulation, TRVGraphicInterface& gi, TCustomRVData* rvData,
            TRVThumbnailOwner* owner, bool allowThumbnails);
  // Prints the part aRect of a background covering aFullRect (device pixels); the picture is taken at
  // screen resolution and scaled by sad. behind draws the page under see-through pictures (may be null).
  void Print(TCanvas& canvas, const QRect& aRect, const QRect& aFullRect, const TRVScreenAndDevice& sad,
             TColor color, bool preview, const TLogPalette* logPalette, TRVBackgroundBehind* behind,
             int itemBackgroundLayer, TRVGraphicInterface& gi);

 private:
  void DropThumbnail(TCustomRVData* rvData, TRVThumbnailOwner* owner);

  std::unique_ptr<TGraphic> FImageCopy;  // the thumbnail
  bool FHasThumbnail = false;
};

}  // namespace tavrino::rv
