/*
 * Identifies, creates, loads and converts graphics for the component, and makes reduced copies of
 * them for faster display. Creation runs from a type code to a class and from there to an object,
 * with null passed along where no class is known. Questions about a graphic of the wrong class get
 * a neutral answer such as null or zero instead of an error, and loading, icon conversion and
 * thumbnail making turn standard exceptions into null, so callers must test the result. The
 * functions at the end consult the global handler at the time of each call.
 */
#include "richtext/base/rvgraphichandler.h"

#include <algorithm>

#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvdraw.h"
#include "richtext/base/rvunits.h"

namespace tavrino::rv {

// The qualified call runs the base version; an override in a derived class could not be reached
// while its base is still being built.
TRVGraphicHandler::TRVGraphicHandler() { TRVGraphicHandler::RegisterPngGraphic(&TPngImage::ClassInfo); }

TRVGraphicType TRVGraphicHandler::GetGraphicType(const TGraphic* graphic) const {
  if (!graphic) return rvgtOther;
  // A TWICImage holds different formats under one class, so the image is asked before the class
  // tests. GIF and TIFF end up as rvgtOther here, although GetGraphicExt has extensions for them.
  if (const auto* wic = dynamic_cast<const TWICImage*>(graphic)) {
    switch (wic->ImageFormat()) {
      case wifBmp: return rvgtBitmap;
      case wifPng: return rvgtPNG;
      case wifJpeg: return rvgtJPEG;
      default: return rvgtOther;
    }
  }
  if (graphic->InheritsFrom(&TBitmap::ClassInfo)) return rvgtBitmap;
  if (graphic->InheritsFrom(&TIcon::ClassInfo)) return rvgtIcon;
  if (graphic->InheritsFrom(&TMetafile::ClassInfo)) return rvgtMetafile;
  if (graphic->InheritsFrom(&TJPEGImage::ClassInfo)) return rvgtJPEG;
  if (graphic->InheritsFrom(&TPngImage::ClassInfo)) return rvgtPNG;
  // The registered class may be null, and it need not descend from TPngImage, which is why it gets
  // a test of its own.
  if (FPngGraphicClass && graphic->InheritsFrom(FPngGraphicClass)) return rvgtPNG;
  return rvgtOther;
}

QString TRVGraphicHandler::GetGraphicExt(const TGraphic* graphic) const {
  // The cast gives null for a null graphic, which then falls through to the empty string. A format
  // not listed here gets the extension of the class.
  if (const auto* wic = dynamic_cast<const TWICImage*>(graphic)) {
    switch (wic->ImageFormat()) {
      case wifBmp: return QStringLiteral("bmp");
      case wifPng: return QStringLiteral("png");
      case wifJpeg: return QStringLiteral("jpg");
      case wifGif: return QStringLiteral("gif");
      case wifTiff: return QStringLiteral("tif");
      default: break;
    }
  }
  return graphic ? GraphicExtension(graphic->ClassType()) : QString();
}

TGraphicClass TRVGraphicHandler::GetGraphicClassByType(TRVGraphicType graphicType) const {
  switch (graphicType) {
    case rvgtBitmap: return &TBitmap::ClassInfo;
    case rvgtIcon: return &TIcon::ClassInfo;
    case rvgtMetafile: return &TMetafile::ClassInfo;
    case rvgtJPEG: return &TJPEGImage::ClassInfo;
    // This is the registered class rather than TPngImage itself, so it can be null; CreateGraphic
    // then answers null as well.
    case rvgtPNG: return FPngGraphicClass;
    case rvgtOther: break;
  }
  return nullptr;
}

bool TRVGraphicHandler::IsTransparent(const TGraphic* graphic) const {
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(graphic)) return bitmap->Transparent();
  if (dynamic_cast<const TJPEGImage*>(graphic)) return false;
  if (const auto* wic = dynamic_cast<const TWICImage*>(graphic))
    return wic->ImageFormat() != wifJpeg && wic->ImageFormat() != wifTiff;
  // Everything not ruled out above, such as PNG, icons and metafiles, counts as possibly letting
  // the background through, without a look at its pixels.
  return true;
}

bool TRVGraphicHandler::IsHTMLGraphic(const TGraphic* graphic) const {
  const TRVGraphicType type = GetGraphicType(graphic);
  if (type == rvgtJPEG || type == rvgtPNG) return true;
  // The list is matched on the exact class, unlike the InheritsFrom tests of GetGraphicType, so a
  // class derived from a registered one needs its own registration.
  return graphic && std::find(FHTMLGraphicFormats.begin(), FHTMLGraphicFormats.end(), graphic->ClassType()) !=
                        FHTMLGraphicFormats.end();
}

void TRVGraphicHandler::RegisterHTMLGraphicFormat(TGraphicClass graphicClass) {
  if (std::find(FHTMLGraphicFormats.begin(), FHTMLGraphicFormats.end(), graphicClass) == FHTMLGraphicFormats.end())
    FHTMLGraphicFormats.push_back(graphicClass);
}

TGraphicClass TRVGraphicHandler::GetGraphicClass(const QString& className) const {
  // This name is an alias, matched in any letter case; it has to be caught before the general
  // lookup by class name.
  if (className.compare(QLatin1String("TPNGObject"), Qt::CaseInsensitive) == 0) return &TPngImage::ClassInfo;
  return GetClass(className);
}

std::unique_ptr<TGraphic> TRVGraphicHandler::CreateGraphic(TGraphicClass graphicClass) const {
  return graphicClass ? graphicClass->Create() : nullptr;
}

std::unique_ptr<TGraphic> TRVGraphicHandler::CreateGraphicByType(TRVGraphicType graphicType) const {
  return CreateGraphic(GetGraphicClassByType(graphicType));
}

std::unique_ptr<TGraphic> TRVGraphicHandler::LoadFromFile(const QString& fileName) const {
  try {
    TPicture picture;
    picture.LoadFromFile(fileName);
    // The picture is local to this block, so its content is copied into a new graphic of the same
    // class that the caller owns.
    std::unique_ptr<TGraphic> result = CreateGraphic(picture.Graphic->ClassType());
    result->Assign(*picture.Graphic);
    if (GetGraphicType(result.get()) == rvgtMetafile) AfterLoadMetafile(result.get());
    return result;
  } catch (const std::exception&) {
    return nullptr;
  }
}

HICON TRVGraphicHandler::GetIconHandle(const TGraphic* graphic) const {
  const auto* icon = dynamic_cast<const TIcon*>(graphic);
  return icon ? icon->Handle() : nullptr;
}

HENHMETAFILE TRVGraphicHandler::GetMetafileHandle(const TGraphic* graphic) const {
  const auto* metafile = dynamic_cast<const TMetafile*>(graphic);
  return metafile ? metafile->Handle() : nullptr;
}

void TRVGraphicHandler::AfterLoadMetafile(TGraphic* graphic) const {
  auto* metafile = dynamic_cast<TMetafile*>(graphic);
  // An enhanced metafile, or one that already has an Inch value, is left alone, so calling this
  // twice changes nothing more.
  if (metafile && !metafile->Enhanced && metafile->Inch == 0) metafile->Inch = 1440;
}

QSize TRVGraphicHandler::GetMetafileMMSize(const TGraphic* graphic) const {
  const auto* metafile = dynamic_cast<const TMetafile*>(graphic);
  // The size is spelled out because a default QSize is (-1, -1), not empty at zero.
  return metafile ? QSize(metafile->MMWidth, metafile->MMHeight) : QSize(0, 0);
}

bool TRVGraphicHandler::IsEnhancedMetafile(const TGraphic* graphic) const {
  const auto* metafile = dynamic_cast<const TMetafile*>(graphic);
  return metafile && metafile->Enhanced;
}

void TRVGraphicHandler::SetMetafileEnhanced(TGraphic* graphic, bool enhanced) const {
  if (auto* metafile = dynamic_cast<TMetafile*>(graphic)) metafile->Enhanced = enhanced;
}

void TRVGraphicHandler::SetMetafileHandle(TGraphic* graphic, HENHMETAFILE handle) const {
  if (auto* metafile = dynamic_cast<TMetafile*>(graphic)) metafile->SetHandle(std::move(handle));
}

void TRVGraphicHandler::SetBitmapHandle(TGraphic* graphic, const QImage& handle) const {
  if (auto* bitmap = dynamic_cast<TBitmap*>(graphic)) bitmap->Image = handle;
}

int TRVGraphicHandler::GetBitmapScanLineWidth(const TGraphic* graphic) const {
  const auto* bitmap = dynamic_cast<const TBitmap*>(graphic);
  if (!bitmap) return 0;
  return bitmap->Height() < 2 ? bitmap->Width() : int(bitmap->Image.bytesPerLine());
}

std::unique_ptr<TCanvas> TRVGraphicHandler::GetBitmapCanvas(TGraphic* graphic) const {
  auto* bitmap = dynamic_cast<TBitmap*>(graphic);
  if (!bitmap || bitmap->Image.isNull()) return nullptr;
  // The canvas paints into the bitmap's own image through a pointer, so the graphic has to outlive
  // the canvas.
  return std::make_unique<TCanvas>(&bitmap->Image);
}

std::unique_ptr<TGraphic> TRVGraphicHandler::IconToPng(const TGraphic* graphic) const {
  const HICON handle = GetIconHandle(graphic);
  if (!handle) return nullptr;
  try {
    QImage color = handle->Color.convertToFormat(QImage::Format_ARGB32);
    // One pixel with non-zero alpha proves that the icon carries its own transparency, and the
    // scan stops there. If alpha is zero throughout, the picture would be invisible as it stands,
    // so the mask supplies it.
    bool hasAlpha = false;
    for (int y = 0; y < color.height() && !hasAlpha; ++y)
      for (int x = 0; x < color.width() && !hasAlpha; ++x) hasAlpha = qAlpha(color.pixel(x, y)) != 0;
    if (!hasAlpha) {
      const QImage mask = handle->Mask.convertToFormat(QImage::Format_RGB32);
      // The mask is inverted into alpha: white (255) gives 0, fully transparent, and black (0)
      // gives 255, opaque. Only the blue channel is read, as a black and white mask has equal
      // channels. The mask has to cover the whole colour image.
      for (int y = 0; y < color.height(); ++y)
        for (int x = 0; x < color.width(); ++x)
          color.setPixel(x, y, (color.pixel(x, y) & 0xFFFFFF) | uint32_t(255 - qBlue(mask.pixel(x, y))) << 24);
    }
    auto png = std::make_unique<TPngImage>();
    png->Assign(TBitmap(color));
    return png;
  } catch (const std::exception&) {
    return nullptr;
  }
}

// Succeeds only for a metafile that is in effect one wrapped bitmap: exactly one DIB record, with
// nothing else but records from the accepted list. A metafile without such a record leaves the
// result null.
std::unique_ptr<TGraphic> TRVGraphicHandler::ExtractBitmapFromMetafile(const TGraphic* graphic) const {
  const HENHMETAFILE handle = GetMetafileHandle(graphic);
  if (!handle) return nullptr;
  std::unique_ptr<TGraphic> result;
  bool refused = false;
  const bool read = EnumMetafileRecords(*handle, [&](const TMetafileRecord& record) {
    switch (record.Type) {
      case EMR_SETDIBITSTODEVICE:
      case EMR_STRETCHDIBITS: {
        QImage image;
        // Decoding is skipped once a result exists, so a second picture leaves the image null and
        // is refused by the same test as an undecodable one.
        if (!result) image = DIBToImage(record.BitmapInfo, record.Bits);
        if (image.isNull()) {
          refused = true;  // a second picture, or one that is not a bitmap
          return false;
        }
        result = CreateGraphicByType(rvgtBitmap);
        SetBitmapHandle(result.get(), image.convertToFormat(QImage::Format_RGB32));
        return true;
      }
      // These records neither supply the picture nor stop the search; their effect on the drawing
      // is not carried over to the bitmap.
      case EMR_HEADER:
      case EMR_SETWINDOWEXTEX:
      case EMR_SETWINDOWORGEX:
      case EMR_SETVIEWPORTEXTEX:
      case EMR_EOF:
      case EMR_SETMAPMODE:
      case EMR_SETSTRETCHBLTMODE:
      case EMR_SETTEXTCOLOR:
      case EMR_SETBKCOLOR:
      case EMR_SAVEDC:
      case EMR_RESTOREDC:
      case EMR_SELECTOBJECT:
      case EMR_SELECTPALETTE:
      case EMR_GDICOMMENT:
      case EMR_EXTSELECTCLIPRGN:
      case EMR_BITBLT:
      case EMR_SETICMMODE:
        return true;
      // Any other record might draw something that the single bitmap would lose, so the whole
      // extraction is given up.
      default:
        refused = true;
        return false;
    }
  });
  // The refusal is tested apart from the answer of EnumMetafileRecords, so a bitmap found before a
  // later refused record is dropped whatever that call reports for a stopped walk.
  if (!read || refused) return nullptr;
  return result;
}

// ---- thumbnails

namespace {
bool HasSeeThroughPixels(const QImage& image) {
  if (!image.hasAlphaChannel()) return false;
  // This format has 32 bits per pixel with alpha not multiplied into the colours, so each scan
  // line can be read as QRgb values.
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < argb.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x)
      if (qAlpha(line[x]) != 255) return true;
  }
  return false;
}
}  // namespace

// Thumbnails start out allowed for these three classes only. Matching is by exact class, so PNG
// images and derived classes have to be added through AllowThumbnailsFor.
TRVThumbnailMaker::TRVThumbnailMaker()
    : FClassList{&TBitmap::ClassInfo, &TJPEGImage::ClassInfo, &TWICImage::ClassInfo} {}

void TRVThumbnailMaker::AllowThumbnailsFor(TGraphicClass cls) {
  if (!IsAllowedFor(cls)) FClassList.push_back(cls);
}

void TRVThumbnailMaker::DisallowThumbnailsFor(TGraphicClass cls) { std::erase(FClassList, cls); }

bool TRVThumbnailMaker::IsAllowedFor(TGraphicClass cls) const {
  return std::find(FClassList.begin(), FClassList.end(), cls) != FClassList.end();
}

void TRVThumbnailMaker::AdjustThumbnailSize(int& width, int& height) const {
  const int larger = std::max(width, height);
  if (larger <= MaxThumbnailSize) return;
  // Both sides share one scale, which keeps the proportions: if the limit were 100, 400 x 200
  // would become 100 x 50. The cast avoids an integer division that would give 0.
  const double scale = double(MaxThumbnailSize) / larger;
  // A very narrow picture keeps a side of at least one pixel (rounding could leave nothing to show).
  width = std::max(1, RV_Round(width * scale));
  height = std::max(1, RV_Round(height * scale));
}

// Null means that no thumbnail is available or worthwhile and the caller should use the picture
// itself. The result can be smaller than the requested size, because the request is cut to
// MaxThumbnailSize first.
std::unique_ptr<TBitmap> TRVThumbnailMaker::MakeThumbnail(const TGraphic& gr, int width, int height) const {
  try {
    if (!IsAllowedFor(gr.ClassType())) return nullptr;
    const int grWidth = gr.Width(), grHeight = gr.Height();
    if (grWidth + grHeight == 0 || width <= 0 || height <= 0) return nullptr;
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(&gr); bitmap && bitmap->Transparent()) return nullptr;
    if (grWidth == width && grHeight == height) return nullptr;
    // Enlarging an already large picture gains nothing: if the limit were 100, a 150 x 150 picture
    // wanted at 300 x 300 would get a 100 x 100 thumbnail, with less detail than the source.
    if ((grWidth > MaxThumbnailSize || grHeight > MaxThumbnailSize) &&
        (width > MaxThumbnailSize || height > MaxThumbnailSize) && grWidth < width && grHeight < height)
      return nullptr;
    AdjustThumbnailSize(width, height);
    TBitmap copy;
    try {
      copy.Assign(gr);
      // Pixels with alpha are drawn see-through from the picture itself; a 24-bit copy would turn them black.
      if (HasSeeThroughPixels(copy.Image)) return nullptr;
      copy.Image = copy.Image.convertToFormat(QImage::Format_RGB32);
    } catch (const std::exception&) {
      // A graphic that cannot be assigned to a bitmap is drawn into one instead. SetSize must come
      // first, as the canvas paints on the image it prepares.
      copy.SetSize(grWidth, grHeight);
      TCanvas canvas(&copy.Image);
      gr.Draw(canvas, QRect(0, 0, grWidth, grHeight));
    }
    auto result = std::make_unique<TBitmap>(width, height);
    ResampleBitmap(copy, *result, 2);
    return result;
  } catch (const std::exception&) {
    return nullptr;
  }
}

const TRVGraphicHandler& CurrentGraphicHandler() {
  // Built on the first call and kept from then on; a handler installed later still takes
  // precedence, since the global is tested each time.
  static const TRVGraphicHandler defaults;
  return RVGraphicHandler ? *RVGraphicHandler : defaults;
}

std::unique_ptr<TGraphic> CreateGraphicBridge(TGraphicClass graphicClass) {
  // Unlike CurrentGraphicHandler there is no fallback to the defaults: without an installed
  // handler nothing is created.
  return RVGraphicHandler ? RVGraphicHandler->CreateGraphic(graphicClass) : nullptr;
}

void AfterImportGraphicBridge(TGraphic& graphic) {
  if (RVGraphicHandler) RVGraphicHandler->AfterImportGraphic(&graphic);
}

}  // namespace tavrino::rv
