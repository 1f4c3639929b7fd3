/*
 * Implements the picture item, plain and hypertext: it keeps the picture, measures, draws and
 * prints it, and saves it to RVF, RTF and HTML. FImage is the picture in use, and FOwnedImage
 * holds it only when the item owns it. The thumbnail and the animator are derived from the
 * picture, so replacing the picture drops the first and updates the second. Measuring and drawing
 * share the same size functions, so the space reserved matches what is drawn. Extra properties are
 * counted, written and read back by methods that must agree with each other.
 */
#include "richtext/document/rvgraphicitem.h"

#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvfprimitives.h"
#include "richtext/base/rvgraphic.h"
#include "richtext/base/rvgraphichandler.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvdrawlineinfo.h"
#include "richtext/document/rvhtml.h"
#include "richtext/document/rvmultidraw.h"
#include "richtext/document/rvrtfout.h"
#include "richtext/style/rvoutput.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

// With no style sheet the length is taken to be in pixels already.
int Pixels(const TRVStyle* style, TRVStyleLength value) { return style ? style->GetAsPixels(value) : value; }

// Without a style the value counts as screen pixels and is scaled to the device: 48 at 96 pixels
// per inch on screen becomes 300 on a device with 600. With no device data it stays as it is.
int DevicePixelsX(const TRVStyle* style, TRVStyleLength value, const TRVScreenAndDevice* sad) {
  if (style) return style->GetAsDevicePixelsX(value, sad);
  return sad ? RV_MulDiv(value, sad->ppixDevice, sad->ppixScreen) : value;
}

int DevicePixelsY(const TRVStyle* style, TRVStyleLength value, const TRVScreenAndDevice* sad) {
  if (style) return style->GetAsDevicePixelsY(value, sad);
  return sad ? RV_MulDiv(value, sad->ppiyDevice, sad->ppiyScreen) : value;
}

// Makes a separate picture of the same class. Transparency is set after Assign, so the copy
// matches the source whatever Assign itself carries over.
std::unique_ptr<TGraphic> CopyOf(const TGraphic& source) {
  std::unique_ptr<TGraphic> copy = source.NewOfSameClass();
  copy->Assign(source);
  copy->SetTransparent(source.Transparent());
  return copy;
}

}  // namespace

TRVGraphicItemInfo::TRVGraphicItemInfo(TCustomRVData* rvData) : TRVRectItemInfo(rvData) { StyleNo = rvsPicture; }

// Sets the fields directly rather than through SetImage: a new item has no thumbnail to drop, and
// no animator is made here.
TRVGraphicItemInfo::TRVGraphicItemInfo(TCustomRVData* rvData, std::unique_ptr<TGraphic> image, TRVVAlign vAlign)
    : TRVGraphicItemInfo(rvData) {
  FOwnedImage = std::move(image);
  FImage = FOwnedImage.get();
  VAlign = vAlign;
}

TRVGraphicItemInfo::~TRVGraphicItemInfo() = default;

// The item leaves the cache before FreeThumbnail clears the flag, so the cache does not keep an
// item whose thumbnail is gone. Without document data only the item's own copy is freed.
void TRVGraphicItemInfo::DropThumbnail(TCustomRVData* rvData) {
  if (HasThumbnail() && rvData)
    if (TRVThumbnailCache* cache = rvData->GetThumbnailCache()) cache->RemoveThumbnail(this);
  FreeThumbnail();
}

void TRVGraphicItemInfo::SetImage(std::unique_ptr<TGraphic> image, TCustomRVData* rvData) {
  // The caller passed the very picture the item uses. Letting the argument go out of scope would
  // delete it while FImage still points at it, so ownership is released instead.
  if (image.get() == FImage) {
    (void)image.release();  // already held
    return;
  }
  FOwnedImage = std::move(image);
  FImage = FOwnedImage.get();
  // The new picture must be in place first: the old thumbnail no longer shows it, and
  // UpdateAnimator looks at FImage.
  DropThumbnail(rvData);
  UpdateAnimator(rvData);
}

// The item does not own this picture, so the caller must keep it alive for as long as the item
// uses it. The early return also keeps the reset below from freeing the picture that was just
// passed in.
void TRVGraphicItemInfo::SetSharedImage(TGraphic* image, TCustomRVData* rvData) {
  if (image == FImage) return;
  FOwnedImage.reset();
  FImage = image;
  FShared = true;
  DropThumbnail(rvData);
  UpdateAnimator(rvData);
}

// Frees only the item's side and does not tell the thumbnail cache; DropThumbnail does both.
void TRVGraphicItemInfo::FreeThumbnail() {
  FImageCopy.reset();
  FHasThumbnail = false;
}

bool TRVGraphicItemInfo::GetBoolValue(TRVItemBoolProperty prop) const {
  switch (prop) {
    case rvbpValid: return FImage != nullptr;
    case rvbpDrawingChangesFont: return true;
    // Three conditions must hold: there is a picture, its format allows resizing and the item
    // itself has not switched it off.
    case rvbpResizable: return FImage && CurrentGraphicHandler().IsResizeable(FImage) && FResizable;
    case rvbpResizeHandlesOutside: return FAnimator != nullptr;
    default: return TRVRectItemInfo::GetBoolValue(prop);
  }
}

bool TRVGraphicItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx prop, const TRVStyle* rvStyle) const {
  switch (prop) {
    case rvbpDisplayActiveState: return true;
    case rvbpPrintToBMP: return !CurrentGraphicHandler().IsVectorGraphic(FImage);
    default: return TRVRectItemInfo::GetBoolValueEx(prop, rvStyle);
  }
}

// A size set on the item wins and is converted from style units. Otherwise the picture's own size
// is used, after PrepareGraphic has had a chance to make it ready. With no picture and no size set
// the answer is 0.
int TRVGraphicItemInfo::GetImageWidth(const TRVStyle* rvStyle) const {
  if (ImageWidth > 0) return Pixels(rvStyle, ImageWidth);
  if (!FImage) return 0;
  CurrentGraphicHandler().PrepareGraphic(FImage);
  return FImage->Width();
}

int TRVGraphicItemInfo::GetImageHeight(const TRVStyle* rvStyle) const {
  if (ImageHeight > 0) return Pixels(rvStyle, ImageHeight);
  if (!FImage) return 0;
  CurrentGraphicHandler().PrepareGraphic(FImage);
  return FImage->Height();
}

// A size set on the item converts straight to device pixels, while the picture's own size counts
// as screen pixels and is scaled: 96 pixels at 96 per inch become 300 on a device with 300.
int TRVGraphicItemInfo::GetImageWidthEx(const TRVStyle* rvStyle, const TRVScreenAndDevice* sad) const {
  if (ImageWidth > 0) return DevicePixelsX(rvStyle, ImageWidth, sad);
  const int w = FImage ? FImage->Width() : 0;
  return sad ? RV_MulDiv(w, sad->ppixDevice, sad->ppixScreen) : w;
}

int TRVGraphicItemInfo::GetImageHeightEx(const TRVStyle* rvStyle, const TRVScreenAndDevice* sad) const {
  if (ImageHeight > 0) return DevicePixelsY(rvStyle, ImageHeight, sad);
  const int h = FImage ? FImage->Height() : 0;
  return sad ? RV_MulDiv(h, sad->ppiyDevice, sad->ppiyScreen) : h;
}

// The border counts on both sides: a picture 100 pixels wide with a border width of 5 takes 110.
int TRVGraphicItemInfo::GetWidth(const TRVStyle* rvStyle) const {
  return GetImageWidth(rvStyle) + 2 * Pixels(rvStyle, GetBorderWidth());
}

int TRVGraphicItemInfo::GetHeight(const TRVStyle* rvStyle) const {
  return GetImageHeight(rvStyle) + 2 * Pixels(rvStyle, GetBorderHeight());
}

// Picture and border are converted separately, just as Print converts them, so rounding gives the
// same box in both places.
int TRVGraphicItemInfo::GetWidthEx(const TRVStyle* rvStyle, const TRVScreenAndDevice* sad) const {
  return GetImageWidthEx(rvStyle, sad) + 2 * DevicePixelsX(rvStyle, GetBorderWidth(), sad);
}

int TRVGraphicItemInfo::GetHeightEx(const TRVStyle* rvStyle, const TRVScreenAndDevice* sad) const {
  return GetImageHeightEx(rvStyle, sad) + 2 * DevicePixelsY(rvStyle, GetBorderHeight(), sad);
}

// A picture cannot be wrapped, so its minimum width is its full width with borders.
int TRVGraphicItemInfo::GetMinWidth(const TRVScreenAndDevice* sad, TCanvas*, TCustomRVData* rvData) const {
  return GetWidthEx(rvData ? rvData->GetRVStyle() : nullptr, sad);
}

// Returns a draw item that can be split across pages, or null when the picture gets none. That
// takes a picture printed through a bitmap and a nonzero minimum height on a page.
std::unique_ptr<TRVDrawLineInfo> TRVGraphicItemInfo::CreatePrintingDrawItem(TCustomRVData* rvData, const TParaInfo*,
                                                                            const TRVScreenAndDevice* sad) {
  const TRVStyle* style = rvData ? rvData->GetRVStyle() : nullptr;
  if (!GetBoolValueEx(rvbpPrintToBMP, style) || FMinHeightOnPage == 0 || !FImage) return nullptr;
  // A picture stretched in height is not split, because PrintToBitmap cuts its slices at the
  // picture's own height. A 100 pixel picture set to 200 gives null, while one set to exactly 100
  // can still be split.
  if (ImageHeight > 0 && Pixels(style, ImageHeight) != FImage->Height()) return nullptr;
  auto dli = std::make_unique<TRVMultiImagePrintInfo>(this, rvData);
  dli->SetSize(GetWidthEx(style, sad), GetHeightEx(style, sad));
  return dli;
}

void TRVGraphicItemInfo::ConvertToDifferentUnits(TRVStyleUnits newUnits, TRVStyle* rvStyle, bool recursive) {
  TRVRectItemInfo::ConvertToDifferentUnits(newUnits, rvStyle, recursive);
  // Without a style there is nothing to convert by, so the picture's sizes keep their numbers.
  if (!rvStyle) return;
  ImageWidth = rvStyle->GetAsDifferentUnits(ImageWidth, newUnits);
  ImageHeight = rvStyle->GetAsDifferentUnits(ImageHeight, newUnits);
}

void TRVGraphicItemInfo::Assign(const TCustomRVItemInfo& source) {
  // An item of another kind supplies only the properties the base class copies at the end, and
  // this item keeps its picture.
  if (const auto* picture = dynamic_cast<const TRVGraphicItemInfo*>(&source); picture && picture != this) {
    Alt = picture->Alt;
    FResizable = picture->FResizable;
    ImageFileName = picture->ImageFileName;
    ImageWidth = picture->ImageWidth;
    ImageHeight = picture->ImageHeight;
    NoHTMLImageSize = picture->NoHTMLImageSize;
    Interval = picture->Interval;
    FShared = picture->FShared;
    // A copy always has a picture of its own, even of a shared one, so that it can free what it holds.
    FOwnedImage = picture->FImage ? CopyOf(*picture->FImage) : nullptr;
    FImage = FOwnedImage.get();
    FImageCopy = picture->FImageCopy ? CopyOf(*picture->FImageCopy) : nullptr;
    // The copied thumbnail is not entered in any cache here; Paint adds it when it next draws with
    // thumbnails. The animator is not copied.
    FHasThumbnail = picture->FHasThumbnail;
  }
  TRVRectItemInfo::Assign(source);
}

// Moves a running animator from the item being replaced into this one. The source is changed
// despite the const reference: it loses its animator. Nothing happens when this item already has
// one.
void TRVGraphicItemInfo::TransferProperties(const TCustomRVItemInfo& source, TCustomRVData* rvData) {
  auto* picture = dynamic_cast<TRVGraphicItemInfo*>(const_cast<TCustomRVItemInfo*>(&source));
  if (FAnimator || !picture || !picture->FAnimator) return;
  FAnimator = std::move(picture->FAnimator);
  // The animator was serving the source item, so it is given this one before UpdateAnimator checks
  // it against the current picture.
  FAnimator->Update(nullptr, this);
  UpdateAnimator(rvData);
}

// The maker is an optional hook. It receives the current animator along with the item; without the
// hook, or without a picture, any animator is dropped.
void TRVGraphicItemInfo::UpdateAnimator(TCustomRVData* rvData) {
  if (RVAnimatorMaker && FImage)
    RVAnimatorMaker(*this, rvData, FAnimator);
  else
    FAnimator.reset();
}

// Both derived objects go before the item is stored for undo. The thumbnail is dropped while the
// document data is at hand, since that is how the cache is reached; Paint can make it again later.
void TRVGraphicItemInfo::MovingToUndoList(int itemNo, TCustomRVData* rvData, TRVUndoInfo* containerUndoItem) {
  DropThumbnail(rvData);
  FAnimator.reset();
  TRVRectItemInfo::MovingToUndoList(itemNo, rvData, containerUndoItem);
}

// Returns whether the property was accepted. Properties not handled here go to the base class.
bool TRVGraphicItemInfo::SetExtraIntProperty(TRVExtraItemProperty prop, int value) {
  auto* bitmap = dynamic_cast<TBitmap*>(FImage);
  switch (prop) {
    case rvepResizable: FResizable = value != 0; return true;
    case rvepImageWidth: ImageWidth = value; return true;
    case rvepImageHeight: ImageHeight = value; return true;
    // Negative values are stored as 0, and 0 keeps CreatePrintingDrawItem from making a draw item
    // that can be split.
    case rvepMinHeightOnPage: FMinHeightOnPage = std::max(value, 0); return true;
    case rvepNoHTMLImageSize: NoHTMLImageSize = value != 0; return true;
    case rvepAnimationInterval: Interval = value; return true;
    case rvepShared: FShared = value != 0; return true;
    // The transparency of a bitmap; for other pictures the value is dropped.
    case rvepTransparent:
      // The three transparency properties are kept in the bitmap and not in the item, so the
      // bitmap must exist before they are set. SaveRVF writes the class name ahead of the
      // properties, and the reader creates the picture from it in time.
      if (bitmap) bitmap->SetTransparent(value != 0);
      return bitmap != nullptr;
    case rvepTransparentMode:
      // Any value other than tmFixed is read as tmAuto.
      if (bitmap) bitmap->TransparentMode = value == tmFixed ? tmFixed : tmAuto;
      return bitmap != nullptr;
    case rvepTransparentColor:
      if (bitmap) bitmap->SetTransparentColor(value);
      return bitmap != nullptr;
    default: return TRVRectItemInfo::SetExtraIntProperty(prop, value);
  }
}

// When the answer is false for a transparency property, value is left as the caller had it.
bool TRVGraphicItemInfo::GetExtraIntProperty(TRVExtraItemProperty prop, int& value) const {
  const auto* bitmap = dynamic_cast<const TBitmap*>(FImage);
  switch (prop) {
    case rvepResizable: value = FResizable; return true;
    case rvepImageWidth: value = ImageWidth; return true;
    case rvepImageHeight: value = ImageHeight; return true;
    case rvepMinHeightOnPage: value = FMinHeightOnPage; return true;
    case rvepNoHTMLImageSize: value = NoHTMLImageSize; return true;
    case rvepAnimationInterval: value = Interval; return true;
    case rvepShared: value = FShared; return true;
    case rvepTransparent:
      if (bitmap) value = bitmap->Transparent();
      return bitmap != nullptr;
    case rvepTransparentMode:
      if (bitmap) value = bitmap->TransparentMode;
      return bitmap != nullptr;
    case rvepTransparentColor:
      if (bitmap) value = bitmap->TransparentColor();
      return bitmap != nullptr;
    default: return TRVRectItemInfo::GetExtraIntProperty(prop, value);
  }
}

bool TRVGraphicItemInfo::SetExtraStrProperty(TRVExtraItemStrProperty prop, const QString& value) {
  switch (prop) {
    case rvespAlt: Alt = value; return true;
    case rvespImageFileName: ImageFileName = value; return true;
    default: return TRVRectItemInfo::SetExtraStrProperty(prop, value);
  }
}

bool TRVGraphicItemInfo::GetExtraStrProperty(TRVExtraItemStrProperty prop, QString& value) const {
  switch (prop) {
    case rvespAlt: value = Alt; return true;
    case rvespImageFileName: value = ImageFileName; return true;
    default: return TRVRectItemInfo::GetExtraStrProperty(prop, value);
  }
}

namespace {

// The lines that tell a transparent bitmap's colour: 2, or 3 with a fixed colour.
int TransparencyLines(const TGraphic* image) {
  const auto* bitmap = dynamic_cast<const TBitmap*>(image);
  if (!bitmap || !bitmap->Transparent()) return 0;
  return bitmap->TransparentMode == tmFixed ? 3 : 2;
}

}  // namespace

// The sum must equal the number of lines SaveRVFExtraProperties writes, so a change to a condition
// in one needs the same change in the other. A resizable picture with width, height and Alt set,
// and nothing else, adds 3 to the base count.
int TRVGraphicItemInfo::GetRVFExtraPropertyCount() const {
  return TRVRectItemInfo::GetRVFExtraPropertyCount() + !FResizable + (ImageWidth > 0) + (ImageHeight > 0) +
         (FMinHeightOnPage > 0) + NoHTMLImageSize + (Interval > 0) + FShared + TransparencyLines(FImage) +
         !ImageFileName.isEmpty() + !Alt.isEmpty();
}

// Only values that differ from the defaults are written, under the conditions counted above. The
// base class writes its lines first.
void TRVGraphicItemInfo::SaveRVFExtraProperties(QIODevice& stream) const {
  TRVRectItemInfo::SaveRVFExtraProperties(stream);
  if (!FResizable) WriteRVFExtraIntProperty(stream, rvepResizable, 0);
  if (ImageWidth > 0) WriteRVFExtraIntProperty(stream, rvepImageWidth, ImageWidth);
  if (ImageHeight > 0) WriteRVFExtraIntProperty(stream, rvepImageHeight, ImageHeight);
  if (FMinHeightOnPage > 0) WriteRVFExtraIntProperty(stream, rvepMinHeightOnPage, FMinHeightOnPage);
  if (NoHTMLImageSize) WriteRVFExtraIntProperty(stream, rvepNoHTMLImageSize, 1);
  if (Interval > 0) WriteRVFExtraIntProperty(stream, rvepAnimationInterval, Interval);
  if (FShared) WriteRVFExtraIntProperty(stream, rvepShared, 1);
  if (const int lines = TransparencyLines(FImage)) {
    // The cast holds because TransparencyLines gives a nonzero count only for a TBitmap.
    const auto* bitmap = static_cast<const TBitmap*>(FImage);
    WriteRVFExtraIntProperty(stream, rvepTransparent, 1);
    WriteRVFExtraIntProperty(stream, rvepTransparentMode, bitmap->TransparentMode);
    if (lines == 3) WriteRVFExtraIntProperty(stream, rvepTransparentColor, bitmap->TransparentColor());
  }
  if (!ImageFileName.isEmpty()) WriteRVFExtraStrProperty(stream, rvespImageFileName, ImageFileName);
  if (!Alt.isEmpty()) WriteRVFExtraStrProperty(stream, rvespAlt, Alt);
}

void TRVGraphicItemInfo::SaveRVF(QIODevice& stream, TCustomRVData* rvData, int, int paraNo, const QByteArray& name,
                                 const TRVMultiDrawItemPart*, bool forceSameAsPrev) {
  // Mode 1 means there is no body to write, so the method ends here. Mode 2 asks for the picture's
  // bytes in binary form.
  const int mode = WriteRVFBodyRecordStart(stream, rvData, paraNo, name, rvfoSavePicturesBody, forceSameAsPrev);
  if (mode == 1) return;
  // The picture's bytes are made before anything is written, so a picture that cannot save itself is
  // written as the invalid picture and the stream stays whole.
  const TGraphic* graphic = FImage;
  QByteArray bytes;
  try {
    if (graphic) bytes = GraphicToString(*graphic);
  } catch (const std::exception&) {
    bytes.clear();
  }
  // No bytes would read back as no picture at all.
  if (bytes.isEmpty()) graphic = nullptr;
  std::unique_ptr<TBitmap> invalid;
  // The invalid picture comes from the style sheet, or is the built-in one without a style. Only
  // the class name and the bytes are taken from it; the extra properties written are still the
  // item's own, so its size and Alt text survive.
  if (!graphic) {
    TRVStyle* style = rvData->GetRVStyle();
    invalid = std::make_unique<TBitmap>(style ? style->InvalidPicture().Image : RVBadPictureImage());
    graphic = invalid.get();
    bytes = GraphicToString(*graphic);
  }
  // The class name goes first, because the reader has to create the picture before it can take
  // properties or data.
  WriteLineToStream(stream, graphic->ClassType()->Name);
  SaveRVFExtraProperties(stream);
  WriteBlockLine(stream, bytes, mode == 2);
}

// Called once for each line of a record. With readType 1 the lines are the name and then
// properties, and the document supplies the picture. Otherwise they are the name, the class name,
// properties and, last, the data. False rejects the record.
bool TRVGraphicItemInfo::ReadRVFLine(const QByteArray& s, TCustomRVData* rvData, int readType, int lineNo,
                                     int lineCount, QByteArray& name, TRVFReadMode& readMode,
                                     TRVFReadState& readState, bool utf8Strings, bool&) {
  auto warn = [rvData](TRVFWarning w) { rvData->SetRVFWarnings(rvData->GetRVFWarnings() | w); };
  if (readType == 1) {
    if (lineNo == 0)
      name = s;
    else
      ReadRVFExtraProperty(s, utf8Strings);
    // This test stands apart from the name test because a record of one line has its name on the
    // last line too.
    if (lineNo == lineCount - 1)
      SetImage(rvData->RVFPictureNeeded(QString::fromLatin1(name), this, -1, -1, false), nullptr);
    return true;
  }
  if (lineNo == 0) {
    name = s;
  } else if (lineNo == 1) {
    const TRVGraphicHandler& handler = CurrentGraphicHandler();
    TGraphicClass cls = handler.GetGraphicClass(QString::fromLatin1(s));
    // An unknown class is reported as a warning in either case. Reading goes on only with
    // rvfoIgnoreUnknownPicFmt; no picture is created then, and the data line is passed over below.
    if (!cls) {
      warn(rvfwUnknownPicFmt);
      if (!(rvData->GetRVFOptions() & rvfoIgnoreUnknownPicFmt)) return false;
    } else {
      std::unique_ptr<TGraphic> graphic = handler.CreateGraphic(cls);
      // Formats other than bitmaps start out transparent, while a bitmap gets its transparency
      // from the property lines that follow.
      if (!dynamic_cast<TBitmap*>(graphic.get())) graphic->SetTransparent(true);
      SetImage(std::move(graphic), nullptr);
    }
  } else if (lineNo == lineCount - 1) {
    QByteArray bytes;
    // Binary records hand over the bytes as they are; other records hold them as hexadecimal text,
    // and text that cannot be converted rejects the record.
    if (readType == 2) {
      bytes = s;
    } else {
      TRVMemoryStream ms;
      if (!HexToMemoryStream(s, ms)) return false;
      bytes = ms.Bytes();
    }
    if (FImage) {
      // Data that fails to load costs only this picture: the invalid picture takes its place, a
      // warning is set and the document goes on loading.
      try {
        LoadGraphicFromString(bytes, *FImage);
        if (CurrentGraphicHandler().GetGraphicType(FImage) == rvgtMetafile)
          CurrentGraphicHandler().AfterLoadMetafile(FImage);
      } catch (const std::exception&) {
        TRVStyle* style = rvData->GetRVStyle();
        const TBitmap invalid(style ? style->InvalidPicture().Image : RVBadPictureImage());
        SetImage(CopyOf(invalid), nullptr);
        warn(rvfwInvalidPicture);
      }
    }
    readState = rstSkip;
  } else {
    ReadRVFExtraProperty(s, utf8Strings);
  }
  if (readType == 2 && lineCount == lineNo + 2) readMode = rmBeforeBinary;
  return true;
}

void TRVGraphicItemInfo::DrawGraphic(const TGraphic& graphic, int x, int y, int w, int h, TCanvas& canvas,
                                     TRVGraphicInterface& gi) {
  const int saved = gi.SaveCanvasState(canvas);
  try {
    // Setting either dimension is enough to stretch the picture into w by h. Otherwise it is drawn
    // at its own size, and w and h are not used.
    if (ImageWidth != 0 || ImageHeight != 0) {
      gi.IntersectClipRect(canvas, x, y, x + w, y + h);
      gi.StretchDrawGraphic(canvas, QRect(x, y, w, h), graphic);
    } else {
      gi.IntersectClipRect(canvas, x, y, x + graphic.Width(), y + graphic.Height());
      gi.DrawGraphic(canvas, x, y, graphic);
    }
  } catch (const std::exception&) {
    // A picture that fails to draw leaves the rest of the document drawn.
  }
  // The exception is caught above, so the clip is undone after a failed draw too and does not cut
  // off what is painted next.
  gi.RestoreCanvasState(canvas, saved);
}

void TRVGraphicItemInfo::Paint(int x, int y, TCanvas& canvas, TRVItemDrawStates state, const TRVDrawLineInfo& dli,
                               TCustomRVData* rvData) {
  TRVRectItemInfo::Paint(x, y, canvas, state, dli, rvData);
  TRVStyle* style = rvData ? rvData->GetRVStyle() : nullptr;
  if (!style || !FImage) return;
  TRVGraphicInterface& gi = style->GraphicInterface();
  const int w = GetImageWidth(style), h = GetImageHeight(style);
  // The base class has painted with the item's outer corner; from here on x and y mean the corner
  // of the picture inside the border.
  x += style->GetAsPixels(GetBorderWidth());
  y += style->GetAsPixels(GetBorderHeight());
  // An animated picture draws itself and bypasses the thumbnail, which holds one still image.
  if (FAnimator) {
    FAnimator->Draw(x, y, canvas);
    return;
  }
  // Thumbnails serve only drawing with word painters and never printing, which uses the full
  // picture.
  const bool thumbnails = (state & rvidsUseWordPainters) && !(state & rvidsPrinting);
  if (thumbnails && RVThumbnailMaker) {
    TRVThumbnailCache* cache = rvData->GetThumbnailCache();
    bool needed = false;
    // A cache limit of 0 turns off making thumbnails.
    if (cache && cache->MaxCount != 0) {
      if (!FImageCopy) {
        // A picture already shown at its own size needs no thumbnail.
        needed = FImage->Width() != w || FImage->Height() != h;
      } else if (HasThumbnail()) {
        int tw = w, th = h;
        // The maker may change the size it was asked for, so the old thumbnail is compared with
        // the adjusted size. Compared with w and h, one of a different size would be made again at
        // each paint.
        RVThumbnailMaker->AdjustThumbnailSize(tw, th);
        needed = FImageCopy->Width() != tw || FImageCopy->Height() != th;
      }
    }
    if (needed) {
      FImageCopy = RVThumbnailMaker->MakeThumbnail(*FImage, w, h);
      // The maker may return null; the flag then stays false and the picture itself is drawn.
      FHasThumbnail = FImageCopy != nullptr;
    }
    // This runs whenever a thumbnail is at hand and not just when one was made, so one received
    // through Assign enters the cache as well.
    if (HasThumbnail() && cache) cache->AddThumbnail(this);
  }
  if (!thumbnails || !FImageCopy) {
    DrawGraphic(*FImage, x, y, w, h, canvas, gi);
  } else if (const auto* bitmap = dynamic_cast<const TBitmap*>(FImageCopy.get())) {
    // A thumbnail of another size than the display area is stretched to fill it.
    if (bitmap->Width() == w && bitmap->Height() == h)
      gi.DrawBitmap(canvas, x, y, *bitmap);
    else
      gi.StretchDrawBitmap(canvas, QRect(x, y, w, h), *bitmap);
  } else {
    DrawGraphic(*FImageCopy, x, y, w, h, canvas, gi);
  }
}

// Prints from the picture itself at device resolution, with no thumbnail or animator involved. As
// on screen, a failing picture is skipped and the canvas state is restored for what follows.
void TRVGraphicItemInfo::Print(TCanvas& canvas, int x, int y, int, bool, bool, const TRVScreenAndDevice* sad,
                               const TRVDrawLineInfo&, const TRVMultiDrawItemPart*, TRVColorMode,
                               TCustomRVData* rvData) {
  TRVStyle* style = rvData ? rvData->GetRVStyle() : nullptr;
  if (!style || !FImage) return;
  TRVGraphicInterface& gi = style->GraphicInterface();
  const int saved = gi.SaveCanvasState(canvas);
  const QRect r(x + DevicePixelsX(style, GetBorderWidth(), sad), y + DevicePixelsY(style, GetBorderHeight(), sad),
                GetImageWidthEx(style, sad), GetImageHeightEx(style, sad));
  try {
    gi.IntersectClipRect(canvas, r.left(), r.top(), RectRight(r), RectBottom(r));
    gi.StretchDrawGraphic(canvas, r, *FImage);
  } catch (const std::exception&) {
  }
  gi.RestoreCanvasState(canvas, saved);
}

bool TRVGraphicItemInfo::PrintToBitmap(TBitmap& bkgnd, bool, const TRVDrawLineInfo&,
                                       const TRVMultiDrawItemPart* part, TRVColorMode, TCustomRVData*) {
  if (!FImage) return false;
  const TGraphic& g = *FImage;
  const bool whole = part == nullptr;
  // Without a background colour the bitmap is rebuilt at the picture's own size. For a slice of a
  // split picture only the width has to match, since its height is that of the slice.
  if (BackgroundColor == clNone &&
      (bkgnd.Width() != g.Width() || (whole && bkgnd.Height() != g.Height()))) {
    // The page behind a see-through picture is kept, brought to the picture's size.
    const QImage behind = CurrentGraphicHandler().IsTransparent(&g) ? bkgnd.Image : QImage();
    QImage resized(g.Width(), whole ? g.Height() : bkgnd.Height(), QImage::Format_RGB32);
    resized.fill(Qt::white);
    if (!behind.isNull()) {
      QPainter painter(&resized);
      painter.drawImage(resized.rect(), behind);
    }
    bkgnd.Image = resized;
  }
  // With a background colour the bitmap keeps its size, and the fill covers whatever was behind
  // the picture.
  if (BackgroundColor != clNone) bkgnd.Image.fill(ToQColor(BackgroundColor));
  try {
    TCanvas canvas(&bkgnd.Image);
    // A slice is drawn by moving the whole picture up: at an offset of 300 in a picture 500 high
    // it spans -300 to 200, so row 300 lands at the top and the bitmap's edge cuts off the rest.
    if (!whole)
      canvas.StretchDraw(QRect(0, -part->GetSoftPageBreakInfo(), bkgnd.Width(), g.Height()), g);
    else
      canvas.StretchDraw(QRect(0, 0, bkgnd.Width(), bkgnd.Height()), g);
  } catch (const std::exception&) {
  }
  // The answer is true even when drawing failed; the bitmap then keeps its background.
  return true;
}

// ---- hypertext pictures

TRVHotGraphicItemInfo::TRVHotGraphicItemInfo(TCustomRVData* rvData) : TRVGraphicItemInfo(rvData) {
  StyleNo = rvsHotPicture;
}

TRVHotGraphicItemInfo::TRVHotGraphicItemInfo(TCustomRVData* rvData, std::unique_ptr<TGraphic> image,
                                             TRVVAlign vAlign)
    : TRVGraphicItemInfo(rvData, std::move(image), vAlign) {
  // The base constructor has already set rvsPicture, so the kind is changed here, after it has
  // run.
  StyleNo = rvsHotPicture;
}

bool TRVHotGraphicItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx prop, const TRVStyle* rvStyle) const {
  // Answering true for rvbpJump is what makes the DOCX writer's UpdateHyperlink wrap this picture
  // in a link.
  if (prop == rvbpJump || prop == rvbpAllowsFocus || prop == rvbpXORFocus) return true;
  return TRVGraphicItemInfo::GetBoolValueEx(prop, rvStyle);
}

void TRVHotGraphicItemInfo::Execute(TCustomRVData* rvData) {
  // JumpID counts within this document's data, so the first number is added: with a first number
  // of 10, JumpID 2 becomes jump 12.
  if (rvData) rvData->DoJump(rvData->FFirstJumpNo + JumpID);
}

void TRVGraphicItemInfo::SaveRTF(QIODevice& stream, const QString&, TCustomRVData* rvData, int, int,
                                 TCustomRVRTFTables&, const TRVIntegerList*, TRVIntegerList*, TRVIntegerList*,
                                 bool hiddenParent) {
  const bool hidden = hiddenParent || Hidden;
  // Hidden text is switched on inside a group of its own, so the setting ends with the closing
  // brace and does not reach the content after the picture.
  if (hidden) stream.write("{\\v");
  WriteRTFPicture(stream, rvData ? rvData->GetRVStyle() : nullptr, Image(), Animator(),
                  rvData ? rvData->GetRTFOptions() : 0, ImageHeight, ImageWidth);
  if (hidden) stream.write("}");
}

}  // namespace tavrino::rv

namespace tavrino::rv {

void TRVGraphicItemInfo::SaveToHTML(QIODevice& stream, TCustomRVData* rvData, int itemNo, const TRVRawByteString&,
                                    const QString& path, const QString& imgSavePrefix, int& imgSaveNo,
                                    TColor currentFileColor, TRVSaveOptions saveOptions, bool useCSS,
                                    TRVHTMLBulletList&, const TRVHTMLListCSSList*) {
  const TRVStyle* style = rvData->GetRVStyle();
  const TRVCodePage codePage = style ? style->DefCodePage : 0;
  // The item's own file name counts only when the option asks for it, and it is made relative to
  // the output path.
  auto ownFile = [&]() {
    return !ImageFileName.isEmpty() && saveOptions.Has(rvsoUseItemImageFileNames)
               ? MakeRelativePath(path, ImageFileName)
               : QString();
  };
  QString location = ownFile();
  bool doDefault = true;
  // The application may supply the location and clear doDefault. If it leaves doDefault set, the
  // location is worked out again, so a change it made there is lost.
  rvData->HTMLSaveImage(rvData, itemNo, path, currentFileColor, location, doDefault);
  if (doDefault) {
    location = ownFile();
    // The picture is saved to a file only when no name of its own applies. The item's background
    // colour is passed along, or the page's when it has none.
    if (location.isEmpty() && FImage)
      location = rvData->DoSavePicture(rvsfHTML, rvData, itemNo, imgSavePrefix, path, imgSaveNo,
                                       saveOptions.Has(rvsoOverrideImages),
                                       BackgroundColor == clNone ? currentFileColor : BackgroundColor, *FImage);
  }
  // Without a location there would be nothing to show, so no element is written.
  if (location.isEmpty()) return;
  QByteArray align;
  if (!useCSS) {
    // The table is indexed by VAlign, so its order must follow the enumeration and VAlign must
    // stay within 0 to 6. The null first entry means no align attribute.
    static const char* const kAlign[] = {nullptr, "middle", "top", "absbottom", "absmiddle", "left", "right"};
    if (const char* value = kAlign[VAlign]) align = " align=" + QuoteHTMLAttribute(value, saveOptions);
  }
  auto px = [&](TRVStyleLength v) { return style ? style->GetAsPixels(v) : v; };
  QByteArray attributes;
  auto add = [&](const QByteArray& a) { AppendWithSpaceA(attributes, a); };
  // With rvsoNoHypertextImageBorders the attribute is written even for a zero width, since
  // browsers may otherwise frame a linked picture.
  if (!useCSS && (BorderWidth > 0 || saveOptions.Has(rvsoNoHypertextImageBorders)))
    add("border=" + HTMLIntAttributeA(px(BorderWidth), saveOptions));
  // A size set on the item is written in any case; NoHTMLImageSize suppresses only the picture's
  // natural size. Both dimensions are always given together.
  if ((saveOptions.Has(rvsoImageSizes) && !NoHTMLImageSize) || ImageWidth > 0 || ImageHeight > 0)
    add("width=" + HTMLIntAttributeA(GetImageWidth(style), saveOptions) +
        " height=" + HTMLIntAttributeA(GetImageHeight(style), saveOptions));
  // With CSS an empty alt is written too, because the strict document types require the attribute.
  if (!Alt.isEmpty() || useCSS) add("alt=\"" + UnicodeToHTMLTextRef(EscapeHTMLTextW(Alt), saveOptions, codePage) + '"');
  if (!useCSS && Spacing > 0)
    add("hspace=" + HTMLIntAttributeA(px(Spacing + OuterHSpacing), saveOptions) +
        " vspace=" + HTMLIntAttributeA(px(Spacing + OuterVSpacing), saveOptions));
  if (!Hint.isEmpty()) add(UnicodeToHTMLTextRef(FormatHintAttribute(rvsfHTML, Hint), saveOptions, codePage));
  // The style attribute carries the layout that the plain align, border and spacing attributes,
  // skipped above in this mode, would give.
  if (useCSS) {
    const QByteArray css = RectItemCSS(*this, style, GetImageHeight(style));
    if (!css.isEmpty()) add("style=\"" + css + '"');
  }
  // The align text brings its own leading space, and the space after the attributes is added only
  // when there are some. Backslashes become slashes, since the location is written as a URL.
  stream.write("<img" + align + ' ' + attributes + (attributes.isEmpty() ? "" : " ") + "src=\"" +
               UnicodeToHTMLTextRef(EscapeHTMLTextW(BackslashToSlash(location)), saveOptions, codePage) + '"' +
               XHTMLEmptyTagEnd(saveOptions) + '>');
}

}  // namespace tavrino::rv
