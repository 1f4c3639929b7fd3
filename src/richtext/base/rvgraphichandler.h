#pragma once
#include <QImage>
#include <QRgb>
#include <QSize>
#include <QString>
#include <memory>
#include <vector>

#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvmetafile.h"
#include "richtext/base/rvpictures.h"

namespace tavrino::rv {

enum TRVGraphicType : uint8_t { rvgtBitmap, rvgtIcon, rvgtMetafile, rvgtJPEG, rvgtPNG, rvgtOther };

// A logical palette. Displays here are true colour: palettes are accepted and nothing is done with them.
struct TLogPalette {
  std::vector<QRgb> palPalEntry;
};

// What the rich-text component asks about pictures without naming their classes: the type of a picture,
// the class for a type or a name, loading a picture file, and what lies inside icons, bitmaps and
// metafiles. A program may derive its own and install it in place of the start-up one.
class TRVGraphicHandler {
 public:
  TRVGraphicHandler();
  virtual ~TRVGraphicHandler() = default;

  virtual TRVGraphicType GetGraphicType(const TGraphic* graphic) const;
  virtual void RegisterPngGraphic(TGraphicClass graphicClass) { FPngGraphicClass = graphicClass; }
  bool IsPngClassAssigned() const { return FPngGraphicClass != nullptr; }
  virtual QString GetGraphicExt(const TGraphic* graphic) const;
  virtual TGraphicClass GetGraphicClassByType(TRVGraphicType graphicType) const;
  virtual bool IsTransparent(const TGraphic* graphic) const;
  virtual bool IsVectorGraphic(const TGraphic* graphic) const { return GetGraphicType(graphic) == rvgtMetafile; }
  virtual bool IsResizeable(const TGraphic* graphic) const { return !dynamic_cast<const TIcon*>(graphic); }
  virtual bool IsHTMLGraphic(const TGraphic* graphic) const;
  // "TPNGObject" (the PNG class's old name, any case) gives the PNG class; other names the class registry's.
  virtual TGraphicClass GetGraphicClass(const QString& className) const;
  // Null without raising when the file has no picture class or does not load.
  virtual std::unique_ptr<TGraphic> LoadFromFile(const QString& fileName) const;
  virtual void PrepareGraphic(TGraphic*) const {}
  virtual void AfterImportGraphic(TGraphic*) const {}
  virtual void SetPalette(TGraphic*, const TLogPalette*) const {}
  virtual HICON GetIconHandle(const TGraphic* graphic) const;
  virtual HENHMETAFILE GetMetafileHandle(const TGraphic* graphic) const;
  // A Windows metafile without units per inch is taken as twips.
  virtual void AfterLoadMetafile(TGraphic* graphic) const;
  // 0.01 mm; 0 x 0 for anything but a metafile.
  virtual QSize GetMetafileMMSize(const TGraphic* graphic) const;
  virtual bool IsEnhancedMetafile(const TGraphic* graphic) const;
  virtual void SetMetafileEnhanced(TGraphic* graphic, bool enhanced) const;
  virtual void SetMetafileHandle(TGraphic* graphic, HENHMETAFILE handle) const;
  virtual void SetBitmapHandle(TGraphic* graphic, const QImage& handle) const;
  // Bytes from one scan line to the next; the width for fewer than 2 lines; 0 for anything but a bitmap.
  virtual int GetBitmapScanLineWidth(const TGraphic* graphic) const;
  // A canvas on the bitmap's pixels (the bitmap must outlive it); null for anything but a bitmap.
  virtual std::unique_ptr<TCanvas> GetBitmapCanvas(TGraphic* graphic) const;
  virtual bool IsJpegClassAssigned() const { return true; }
  virtual bool CanConvertIconToPng() const { return true; }
  // The icon as a PNG with an alpha channel: the icon's own alpha bytes when it has any, else its mask.
  virtual std::unique_ptr<TGraphic> IconToPng(const TGraphic* graphic) const;

  std::unique_ptr<TGraphic> CreateGraphic(TGraphicClass graphicClass) const;
  std::unique_ptr<TGraphic> CreateGraphicByType(TRVGraphicType graphicType) const;
  void RegisterHTMLGraphicFormat(TGraphicClass graphicClass);
  // The bitmap of a metafile that holds nothing but one embedded picture and harmless set-up records;
  // null otherwise.
  std::unique_ptr<TGraphic> ExtractBitmapFromMetafile(const TGraphic* graphic) const;

 protected:
  TGraphicClass FPngGraphicClass = nullptr;

 private:
  std::vector<TGraphicClass> FHTMLGraphicFormats;
};

// Makes pre-scaled 24-bit copies of large pictures, so that pictures and backgrounds do not stretch a huge
// picture on every paint.
class TRVThumbnailMaker {
 public:
  TRVThumbnailMaker();

  int MaxThumbnailSize = 3000;

  void AllowThumbnailsFor(TGraphicClass cls);
  void DisallowThumbnailsFor(TGraphicClass cls);
  // The exact class, not its descendants.
  bool IsAllowedFor(TGraphicClass cls) const;
  // Scales both sides so that the larger is MaxThumbnailSize; no side becomes less than 1.
  void AdjustThumbnailSize(int& width, int& height) const;
  // A copy of gr for showing it at width x height, resampled; null when none is needed, when gr has
  // see-through pixels (a copy without alpha would blacken them) or when it failed.
  std::unique_ptr<TBitmap> MakeThumbnail(const TGraphic& gr, int width, int height) const;

 private:
  std::vector<TGraphicClass> FClassList;
};

// The process-wide handler and thumbnail maker, made by the rich-text start-up.
inline std::unique_ptr<TRVGraphicHandler> RVGraphicHandler;
inline std::unique_ptr<TRVThumbnailMaker> RVThumbnailMaker;
// RVGraphicHandler, or before the start-up (and after its end) a handler of the defaults.
const TRVGraphicHandler& CurrentGraphicHandler();

// What the style sheet's and the application's graphic hooks are set to.
std::unique_ptr<TGraphic> CreateGraphicBridge(TGraphicClass graphicClass);
void AfterImportGraphicBridge(TGraphic& graphic);

}  // namespace tavrino::rv
