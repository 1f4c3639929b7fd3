/*
 * Puts a picture from an image list into a document as an item, and adds hotspots, which are
 * bullets with a second picture index and a jump. An item holds a pointer to the list and an
 * index, so its size comes from the list, and a saved document names the list by its Tag. Saving
 * and reading mirror each other: SaveRVF writes a header with a line count, then the name, then
 * the properties, and ReadRVFHeaderTail and ReadRVFLine take them in that order. A hotspot adds
 * its HotImageIndex after the bullet's part of the header tail.
 */
#include "richtext/document/rvbulletitem.h"

#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvfprimitives.h"
#include "richtext/base/rvgraphic.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvhtml.h"
#include "richtext/document/rvrtfout.h"
#include "richtext/style/rvoutput.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

// Without a style there are no units to convert by, so the value is taken as pixels.
int Pixels(const TRVStyle* style, TRVStyleLength value) { return style ? style->GetAsPixels(value) : value; }

}  // namespace

TRVBulletItemInfo::TRVBulletItemInfo(TCustomRVData* rvData) : TRVRectItemInfo(rvData) { StyleNo = rvsBullet; }

TRVBulletItemInfo::TRVBulletItemInfo(TCustomRVData* rvData, int imageIndex, TCustomImageList* imageList,
                                     TRVVAlign vAlign)
    : TRVBulletItemInfo(rvData) {
  ImageIndex = imageIndex;
  ImageList = imageList;
  VAlign = vAlign;
}

bool TRVBulletItemInfo::GetBoolValue(TRVItemBoolProperty prop) const {
  // Without an image list the item still measures and saves, with a picture size of 0, but reports
  // itself as not valid.
  if (prop == rvbpValid) return ImageList != nullptr;
  return TRVRectItemInfo::GetBoolValue(prop);
}

bool TRVBulletItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx prop, const TRVStyle* rvStyle) const {
  if (prop == rvbpDisplayActiveState) return true;
  return TRVRectItemInfo::GetBoolValueEx(prop, rvStyle);
}

void TRVBulletItemInfo::Assign(const TCustomRVItemInfo& source) {
  // A hotspot also passes this cast, so a bullet can take its fields from one; an item of another
  // kind gives only what the base class copies. The list is shared, not duplicated.
  if (const auto* bullet = dynamic_cast<const TRVBulletItemInfo*>(&source)) {
    ImageList = bullet->ImageList;
    ImageIndex = bullet->ImageIndex;
    NoHTMLImageSize = bullet->NoHTMLImageSize;
    // Copies made for paste and for appending documents would lose the text otherwise; RVF keeps it.
    Alt = bullet->Alt;
  }
  TRVRectItemInfo::Assign(source);
}

// The size is that of the list's pictures in common, whatever ImageIndex says.
int TRVBulletItemInfo::GetImageWidth(const TRVStyle*) const { return ImageList ? ImageList->Width() : 0; }

int TRVBulletItemInfo::GetImageHeight(const TRVStyle*) const { return ImageList ? ImageList->Height() : 0; }

int TRVBulletItemInfo::GetWidth(const TRVStyle* rvStyle) const {
  // The border counts on both sides: a 16 pixel picture with a border of 2 pixels is 20 wide.
  return GetImageWidth(rvStyle) + 2 * Pixels(rvStyle, GetBorderWidth());
}

int TRVBulletItemInfo::GetHeight(const TRVStyle* rvStyle) const {
  return GetImageHeight(rvStyle) + 2 * Pixels(rvStyle, GetBorderHeight());
}

// The picture is known in screen pixels and the border in style units, so each is converted on its
// own. At 96 and 600 dpi a 16 pixel picture becomes 100 device pixels, and twice the device border
// is added. With a null sad the picture is not scaled.
int TRVBulletItemInfo::GetWidthEx(const TRVStyle* rvStyle, const TRVScreenAndDevice* sad) const {
  const int w = GetImageWidth(rvStyle);
  const int border = rvStyle ? rvStyle->GetAsDevicePixelsX(GetBorderWidth(), sad) : GetBorderWidth();
  return (sad ? RV_MulDiv(w, sad->ppixDevice, sad->ppixScreen) : w) + 2 * border;
}

int TRVBulletItemInfo::GetHeightEx(const TRVStyle* rvStyle, const TRVScreenAndDevice* sad) const {
  const int h = GetImageHeight(rvStyle);
  const int border = rvStyle ? rvStyle->GetAsDevicePixelsY(GetBorderHeight(), sad) : GetBorderHeight();
  return (sad ? RV_MulDiv(h, sad->ppiyDevice, sad->ppiyScreen) : h) + 2 * border;
}

// The picture cannot be broken across lines, so the least width is the full one.
int TRVBulletItemInfo::GetMinWidth(const TRVScreenAndDevice* sad, TCanvas*, TCustomRVData* rvData) const {
  return GetWidthEx(rvData ? rvData->GetRVStyle() : nullptr, sad);
}

bool TRVBulletItemInfo::SetExtraIntProperty(TRVExtraItemProperty prop, int value) {
  // Properties this class does not hold go to the base class; the other three accessors below
  // follow the same pattern.
  if (prop != rvepNoHTMLImageSize) return TRVRectItemInfo::SetExtraIntProperty(prop, value);
  NoHTMLImageSize = value != 0;
  return true;
}

bool TRVBulletItemInfo::GetExtraIntProperty(TRVExtraItemProperty prop, int& value) const {
  if (prop != rvepNoHTMLImageSize) return TRVRectItemInfo::GetExtraIntProperty(prop, value);
  value = NoHTMLImageSize ? 1 : 0;
  return true;
}

bool TRVBulletItemInfo::SetExtraStrProperty(TRVExtraItemStrProperty prop, const QString& value) {
  if (prop != rvespAlt) return TRVRectItemInfo::SetExtraStrProperty(prop, value);
  Alt = value;
  return true;
}

bool TRVBulletItemInfo::GetExtraStrProperty(TRVExtraItemStrProperty prop, QString& value) const {
  if (prop != rvespAlt) return TRVRectItemInfo::GetExtraStrProperty(prop, value);
  value = Alt;
  return true;
}

int TRVBulletItemInfo::GetRVFExtraPropertyCount() const {
  // Must match what SaveRVFExtraProperties writes, because SaveRVF puts this count in the header.
  // Each condition adds 0 or 1: NoHTMLImageSize set and a text in Alt add 2.
  return TRVRectItemInfo::GetRVFExtraPropertyCount() + NoHTMLImageSize + !Alt.isEmpty();
}

void TRVBulletItemInfo::SaveRVFExtraProperties(QIODevice& stream) const {
  TRVRectItemInfo::SaveRVFExtraProperties(stream);
  if (NoHTMLImageSize) WriteRVFExtraIntProperty(stream, rvepNoHTMLImageSize, 1);
  if (!Alt.isEmpty()) WriteRVFExtraStrProperty(stream, rvespAlt, Alt);
}

QByteArray TRVBulletItemInfo::SaveRVFHeaderTail(TCustomRVData*) const {
  // The Tag stands for the list, as a pointer would mean nothing in a file. Tag 2 and index 3 give
  // "2 3"; a hotspot with HotImageIndex 4 gives "2 3 4".
  return IntToStrA(ImageList ? ImageList->Tag : 0) + ' ' + IntToStrA(ImageIndex);
}

bool TRVBulletItemInfo::CheckImageIndex(int& index, TCustomRVData* rvData) const {
  // Without a list there is no count to check against, so the index is kept.
  if (!ImageList || index < ImageList->Count()) return true;
  // The warning is set whether or not the index can be mended. With 5 pictures, index 7 becomes 0
  // in the caller's field under rvfoConvLargeImageIdxToZero; without that option false makes the
  // header read fail.
  rvData->SetRVFWarnings(rvData->GetRVFWarnings() | rvfwConvLargeImageIdx);
  if (!(rvData->GetRVFOptions() & rvfoConvLargeImageIdxToZero)) return false;
  index = 0;
  return true;
}

bool TRVBulletItemInfo::ReadRVFHeaderTail(QByteArrayView& p, TCustomRVData* rvData, bool, bool&) {
  int32_t tag = 0, index = 0;
  if (!ParseRVFInteger(p, tag) || !ParseRVFInteger(p, index)) return false;
  // The list has to be looked up before the check, which compares the index with its count. rvData
  // must not be null here.
  ImageList = rvData->RVFImageListNeeded(tag);
  ImageIndex = index;
  return CheckImageIndex(ImageIndex, rvData);
}

bool TRVBulletItemInfo::ReadRVFLine(const QByteArray& s, TCustomRVData*, int, int lineNo, int, QByteArray& name,
                                    TRVFReadMode&, TRVFReadState&, bool utf8Strings, bool&) {
  if (lineNo == 0)
    name = s;
  else
    ReadRVFExtraProperty(s, utf8Strings);
  return true;
}

void TRVBulletItemInfo::SaveRVF(QIODevice& stream, TCustomRVData* rvData, int, int paraNo, const QByteArray& name,
                                const TRVMultiDrawItemPart*, bool forceSameAsPrev) {
  // A hotspot keeps its alignment as a bullet does: readers take "valign" as any other property line.
  const bool vAlignLine = VAlign != rvvaBaseline;
  // The count covers the lines after the header: the name, the optional alignment and the extra
  // properties. With Alt as the only property and baseline alignment it is 2.
  WriteRVFHeader(stream, rvData, GetRVFExtraPropertyCount() + 1 + vAlignLine, paraNo, 0, forceSameAsPrev);
  WriteLineToStream(stream, name);
  if (vAlignLine) WriteRVFExtraIntProperty(stream, rvepVAlign, VAlign);
  SaveRVFExtraProperties(stream);
}

void TRVBulletItemInfo::Paint(int x, int y, TCanvas& canvas, TRVItemDrawStates state, const TRVDrawLineInfo& dli,
                              TCustomRVData* rvData) {
  // Comes before the check, so the base class does its painting even for an item without a list.
  TRVRectItemInfo::Paint(x, y, canvas, state, dli, rvData);
  TRVStyle* style = rvData ? rvData->GetRVStyle() : nullptr;
  if (!style || !ImageList) return;
  // The blend colour stays clNone unless the item is selected; then it depends on whether the
  // control has the focus.
  TColor blend = clNone;
  if (state & rvidsSelected) blend = (state & rvidsControlFocused) ? style->SelColor : style->InactiveSelColor;
  // The picture starts inside the border, in line with GetWidth and GetHeight, which count the
  // border on both sides.
  style->GraphicInterface().DrawImageList(canvas, *ImageList, GetImageIndex((state & rvidsHover) != 0),
                                          x + style->GetAsPixels(GetBorderWidth()),
                                          y + style->GetAsPixels(GetBorderHeight()), blend);
}

bool TRVBulletItemInfo::PrintToBitmap(TBitmap& bkgnd, bool, const TRVDrawLineInfo&, const TRVMultiDrawItemPart*,
                                      TRVColorMode, TCustomRVData*) {
  // Without a colour of its own the item leaves the pixels it was given in bkgnd.
  if (BackgroundColor != clNone) bkgnd.Image.fill(ToQColor(BackgroundColor));
  // The picture is fetched by index, so both bounds are checked first. When there is none to
  // fetch, the result is still true, with only the background done.
  if (ImageList && ImageIndex >= 0 && ImageIndex < ImageList->Count()) {
    TCanvas canvas(&bkgnd.Image);
    canvas.Draw(0, 0, TBitmap(ImageList->Image(ImageIndex)));
  }
  return true;
}

// ---- hotspots

TRVHotspotItemInfo::TRVHotspotItemInfo(TCustomRVData* rvData) : TRVBulletItemInfo(rvData) { StyleNo = rvsHotspot; }

TRVHotspotItemInfo::TRVHotspotItemInfo(TCustomRVData* rvData, int imageIndex, int hotImageIndex,
                                       TCustomImageList* imageList, TRVVAlign vAlign)
    : TRVBulletItemInfo(rvData, imageIndex, imageList, vAlign) {
  // The bullet constructor has set rvsBullet by now, so the kind is set again.
  StyleNo = rvsHotspot;
  HotImageIndex = hotImageIndex;
}

bool TRVHotspotItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx prop, const TRVStyle* rvStyle) const {
  switch (prop) {
    case rvbpJump:
    case rvbpAllowsFocus:
    case rvbpXORFocus: return true;
    // With equal indexes the hot and the normal picture are the same, so hovering has no other
    // picture to show.
    case rvbpHotColdJump: return ImageIndex != HotImageIndex;
    default: return TRVBulletItemInfo::GetBoolValueEx(prop, rvStyle);
  }
}

void TRVHotspotItemInfo::Assign(const TCustomRVItemInfo& source) {
  // A plain bullet as source leaves HotImageIndex as it was.
  if (const auto* hotspot = dynamic_cast<const TRVHotspotItemInfo*>(&source)) HotImageIndex = hotspot->HotImageIndex;
  TRVBulletItemInfo::Assign(source);
}

QByteArray TRVHotspotItemInfo::SaveRVFHeaderTail(TCustomRVData* rvData) const {
  return TRVBulletItemInfo::SaveRVFHeaderTail(rvData) + ' ' + IntToStrA(HotImageIndex);
}

bool TRVHotspotItemInfo::ReadRVFHeaderTail(QByteArrayView& p, TCustomRVData* rvData, bool utf8Strings,
                                           bool& assStyleNameUsed) {
  // The bullet's part moves p past its two numbers and sets ImageList, which the check of
  // HotImageIndex below needs.
  if (!TRVBulletItemInfo::ReadRVFHeaderTail(p, rvData, utf8Strings, assStyleNameUsed)) return false;
  // A tail with only two numbers is accepted: the hot picture is then the normal one, taken after
  // any correction of ImageIndex.
  if (AtRVFLineEnd(p)) {
    HotImageIndex = ImageIndex;
    return true;
  }
  int32_t index = 0;
  if (!ParseRVFInteger(p, index)) return false;
  HotImageIndex = index;
  return CheckImageIndex(HotImageIndex, rvData);
}

void TRVHotspotItemInfo::Execute(TCustomRVData* rvData) {
  // JumpID is relative to FFirstJumpNo: with 2 and 10 the jump asked for is 12.
  if (rvData) rvData->DoJump(rvData->FFirstJumpNo + JumpID);
}

void TRVBulletItemInfo::SaveRTF(QIODevice& stream, const QString&, TCustomRVData* rvData, int, int,
                                TCustomRVRTFTables&, const TRVIntegerList*, TRVIntegerList*, TRVIntegerList*,
                                bool hiddenParent) {
  // The item may be hidden by itself or through its parent. The group opened here has to be closed
  // after the picture, or the braces of the file no longer balance.
  const bool hidden = hiddenParent || Hidden;
  if (hidden) stream.write("{\\v");
  WriteRTFImageListPicture(stream, ImageList, ImageIndex, rvData ? rvData->GetRTFOptions() : 0);
  if (hidden) stream.write("}");
}

}  // namespace tavrino::rv

namespace tavrino::rv {

void TRVBulletItemInfo::SaveToHTML(QIODevice& stream, TCustomRVData* rvData, int itemNo, const TRVRawByteString&,
                                   const QString& path, const QString& imgSavePrefix, int& imgSaveNo,
                                   TColor currentFileColor, TRVSaveOptions saveOptions, bool useCSS,
                                   TRVHTMLBulletList& bullets, const TRVHTMLListCSSList*) {
  // Unlike SaveRTF, this needs an rvData; only the style may be null, and lengths then count as
  // pixels.
  const TRVStyle* style = rvData->GetRVStyle();
  const TRVCodePage codePage = style ? style->DefCodePage : 0;
  QString location;
  bool doDefault = true;
  // The handler may fill in location and clear doDefault. Otherwise SaveHTMLBulletImage gives the
  // location, with the file's colour used when the item has no BackgroundColor.
  rvData->HTMLSaveImage(rvData, itemNo, path, currentFileColor, location, doDefault);
  if (doDefault)
    location = SaveHTMLBulletImage(ImageList, ImageIndex, nullptr, bullets, saveOptions,
                                   BackgroundColor == clNone ? currentFileColor : BackgroundColor, imgSaveNo,
                                   imgSavePrefix, path, itemNo, rvData);
  const QByteArray size = MakeHTMLImageAttributes(saveOptions, ImageList ? ImageList->Width() : 0,
                                                  ImageList ? ImageList->Height() : 0, NoHTMLImageSize);
  auto px = [&](TRVStyleLength v) { return style ? style->GetAsPixels(v) : v; };
  QByteArray other;
  auto add = [&](const QByteArray& a) { AppendWithSpaceA(other, a); };
  // With CSS the layout goes into a style attribute, and alt is written even when empty; without
  // it, spacing goes into hspace and vspace below.
  if (useCSS) {
    const QByteArray css = RectItemCSS(*this, style, ImageList ? ImageList->Height() : 0);
    if (!css.isEmpty()) add("style=\"" + css + '"');
  }
  // The alternative text is escaped as a picture's is: a quote in it would end the attribute.
  if (!Alt.isEmpty() || useCSS) add("alt=\"" + UnicodeToHTMLTextRef(EscapeHTMLTextW(Alt), saveOptions, codePage) + '"');
  if (!Hint.isEmpty()) add(UnicodeToHTMLTextRef(FormatHintAttribute(rvsfHTML, Hint), saveOptions, codePage));
  // Inner and outer spacing are added before conversion: in pixels, Spacing 2 and OuterHSpacing 1
  // give an hspace of 3.
  if (!useCSS && Spacing > 0)
    add("hspace=" + HTMLIntAttributeA(px(Spacing + OuterHSpacing), saveOptions) +
        " vspace=" + HTMLIntAttributeA(px(Spacing + OuterVSpacing), saveOptions));
  // The added spaces part these attributes from the size before them and src after them.
  if (!other.isEmpty()) other = ' ' + other + ' ';
  stream.write("<img" + size + other + "src=\"" +
               UnicodeToHTMLTextRef(EscapeHTMLTextW(location), saveOptions, codePage) + '"' +
               XHTMLEmptyTagEnd(saveOptions) + '>');
}

}  // namespace tavrino::rv
