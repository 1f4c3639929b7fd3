/*
 * Measures text styles for line formatting and hands out, per style, a canvas carrying its font
 * together with the metrics taken on it. GetStyleMetrics picks the entry through Slot, applies the
 * style in full size, lets CalcSubSuperScriptMetrics derive the script height, applies the style
 * again at that height and ends in RefreshMetrics. That order matters, as the script sizes are
 * read from the font currently on the canvas. The fast cache keeps a canvas per entry, while the
 * low-resource one puts each requested style on the one shared canvas. CurParaBiDiMode and
 * Rotation are inputs the caller sets before asking.
 */
#include "richtext/layout/rvfontcache.h"

#include <cstdlib>

#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvdraw.h"
#include "richtext/base/rvgraphic.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

TRVFontInfoCache::TRVFontInfoCache(TCustomRVFormattedData* owner, TRVStyle* rvStyle, TCanvas* canvas,
                                   TCanvas* drawCanvas, bool canUseCustomPPI)
    : FCanvas(canvas), FDrawCanvas(drawCanvas), FRVStyle(rvStyle), FCanUseCustomPPI(canUseCustomPPI), FOwner(owner) {
  FItems.resize(static_cast<size_t>(rvStyle->TextStyles().Count()));
}

TRVFontInfoCache::~TRVFontInfoCache() = default;

void TRVFontInfoCache::Clear() {
  FItems.clear();
  FInvalidItem.reset();
}

// With 3 entries and 8 styles, style 5 grows the list to 6 and style 9 gets the shared invalid
// entry. The reference points into the vector, so a later call that grows the list invalidates it;
// the entries themselves stay where they are.
std::unique_ptr<TRVFontInfoCacheItem>& TRVFontInfoCache::Slot(int styleNo) {
  if (styleNo >= Count() && styleNo < FRVStyle->TextStyles().Count()) FItems.resize(static_cast<size_t>(styleNo) + 1);
  if (styleNo < 0 || styleNo >= Count()) return FInvalidItem;
  return FItems[static_cast<size_t>(styleNo)];
}

void TRVFontInfoCache::ApplyStyle(TCanvas& canvas, int styleNo, bool ignoreSubSuperScript, const int* scriptHeight) {
  FRVStyle->ApplyStyle(canvas, styleNo, CurParaBiDiMode, FCanUseCustomPPI, FCanUseCustomPPI, scriptHeight,
                       ignoreSubSuperScript, Precision());
}

// The canvas must carry the full-sized font on entry, because both the outline metrics and the
// fallback read the current font.
bool TRVFontInfoCache::CalcSubSuperScriptMetrics(TRVFontInfoCacheItem& item, int& canvasHeight) {
  const TRVSubSuperScriptType type = item.FontInfo->SubSuperScriptType;
  if (type == rvsssNormal) {
    item.VerticalOffset = 0;
    return false;
  }
  TRVGraphicInterface& gi = FRVStyle->GraphicInterface();
  int height = 0;
  if (auto otm = GetOutlineTextMetricsAlloc(*item.Canvas, gi)) {
    if (type == rvsssSubscript) {
      height = otm->otmptSubscriptSizeY;
      item.VerticalOffset = -otm->otmptSubscriptOffsetY;
    } else {
      height = otm->otmptSuperscriptSizeY;
      item.VerticalOffset = otm->otmptSuperscriptOffsetY;
      const int ascent = otm->otmTextMetrics.tmAscent;
      // A superscript may not rise above the ascent: with offset 10, height 12 and ascent 20 the
      // offset becomes 8.
      if (item.VerticalOffset + height > ascent) item.VerticalOffset = ascent - height;
    }
  } else {
    // Without outline metrics the sizes are fractions of the font height, whose sign is dropped: a
    // height of -60 gives a script height of 40 and an offset of -15 for a subscript or 27 for a
    // superscript.
    const int h = item.Canvas->Font.Height;
    height = std::abs(RV_Round(h * 2.0 / 3.0));
    item.VerticalOffset = type == rvsssSubscript ? -std::abs(RV_Round(h * 0.25)) : std::abs(RV_Round(h * 0.45));
  }
  canvasHeight = height;
  item.ExtraFontInfo.ScriptHeight = ScaleDownFromPrecision(height, Precision());
  item.VerticalOffset = ScaleDownFromPrecision(item.VerticalOffset, Precision());
  return true;
}

// Adds to VerticalOffset instead of setting it, so each call needs the offset reset by the script
// step first.
void TRVFontInfoCache::RefreshMetrics(TRVFontInfoCacheItem& item) {
  TRVGraphicInterface& gi = FRVStyle->GraphicInterface();
  gi.GetTextMetrics(*item.Canvas, item.TextMetric);
  QSize size;
  gi.GetTextExtentPoint32_A(*item.Canvas, "-", size);
  item.EmptyLineHeight = size.height();
  item.HyphenWidth = size.width();
  if (Precision()) {
    TTextMetric& tm = item.TextMetric;
    tm.tmAscent = ScaleDownFromPrecision(tm.tmAscent, true);
    tm.tmHeight = ScaleDownFromPrecision(tm.tmHeight, true);
    item.EmptyLineHeight = ScaleDownFromPrecision(item.EmptyLineHeight, true);
    item.HyphenWidth = ScaleDownFromPrecision(item.HyphenWidth, true);
    // Derived from the two scaled values, so that ascent and descent still add up to the line
    // height after rounding.
    tm.tmDescent = item.EmptyLineHeight - tm.tmAscent;
  }
  item.VerticalOffset += RV_MulDiv(item.TextMetric.tmHeight, item.FontInfo->VShift, 100);
}

// The base destructor cannot reach this override, so the own canvases are handed back to the
// graphics interface here.
TRVFontInfoCacheFast::~TRVFontInfoCacheFast() { TRVFontInfoCacheFast::Clear(); }

void TRVFontInfoCacheFast::Clear() {
  TRVGraphicInterface& gi = FRVStyle->GraphicInterface();
  auto release = [&gi](std::unique_ptr<TRVFontInfoCacheItem>& item) {
    if (item && item->OwnCanvas) gi.DestroyCompatibleCanvas(std::move(item->OwnCanvas));
  };
  release(FInvalidItem);
  for (auto& item : FItems) release(item);
  TRVFontInfoCache::Clear();
}

TRVFontInfoCacheItem* TRVFontInfoCacheFast::GetStyleMetrics(int styleNo) {
  std::unique_ptr<TRVFontInfoCacheItem>& slot = Slot(styleNo);
  TRVGraphicInterface& gi = FRVStyle->GraphicInterface();
  if (!slot || slot->Rotation != Rotation) {
    if (!slot) {
      auto item = std::make_unique<TRVFontInfoCacheItem>();
      item->OwnCanvas = gi.CreateCompatibleCanvas(*FCanvas);
      item->Canvas = item->OwnCanvas.get();
      // The new canvas takes over the window and viewport extents, so both canvases measure in the
      // same logical units.
      if (Precision() && gi.GetMapMode(*FCanvas) == MM_ANISOTROPIC) {
        QSize ext;
        gi.SetMapMode(*item->Canvas, MM_ANISOTROPIC);
        gi.GetWindowExtEx(*FCanvas, ext);
        gi.SetWindowExtEx(*item->Canvas, ext.width(), ext.height(), nullptr);
        gi.GetViewportExtEx(*FCanvas, ext);
        gi.SetViewportExtEx(*item->Canvas, ext.width(), ext.height(), nullptr);
      }
      item->FontInfo = FRVStyle->TextStyles().GetItem(styleNo);
      ApplyStyle(*item->Canvas, styleNo, true, nullptr);
      item->LastBiDiMode = CurParaBiDiMode;
      slot = std::move(item);
    } else if (slot->FontInfo->SubSuperScriptType != rvsssNormal) {
      // The canvas still carries the script's smaller font: the script sizes come from the full-sized one.
      ApplyStyle(*slot->Canvas, styleNo, true, nullptr);
      slot->LastBiDiMode = CurParaBiDiMode;
    }
    TRVFontInfoCacheItem& item = *slot;
    if (gi.IsAdvancedGraphicsMode(*FCanvas)) {
      TXForm xform;
      gi.GetWorldTransform(*FCanvas, xform);
      gi.SetGraphicsMode(*item.Canvas, true);
      gi.SetWorldTransform(*item.Canvas, xform);
    } else {
      gi.SetGraphicsMode(*item.Canvas, false);
    }
    item.Rotation = Rotation;
    if (int scriptHeight = 0; CalcSubSuperScriptMetrics(item, scriptHeight))
      ApplyStyle(*item.Canvas, styleNo, false, &scriptHeight);
    RefreshMetrics(item);
  }
  TRVFontInfoCacheItem& item = *slot;
  // Just the direction is renewed on the canvas here; the stored metrics are kept.
  if (CurParaBiDiMode != item.LastBiDiMode) {
    item.FontInfo->ApplyBiDiMode(*item.Canvas, CurParaBiDiMode, Precision(), *FRVStyle);
    item.LastBiDiMode = CurParaBiDiMode;
  }
  return &item;
}

// All entries point at FCanvas, so the style is applied before a cached entry is returned, and the
// canvas carries it just until another style is asked for.
TRVFontInfoCacheItem* TRVFontInfoCacheLowResource::GetStyleMetrics(int styleNo) {
  std::unique_ptr<TRVFontInfoCacheItem>& slot = Slot(styleNo);
  const bool existed = slot != nullptr;
  if (!existed) {
    slot = std::make_unique<TRVFontInfoCacheItem>();
    slot->Canvas = FCanvas;
    slot->FontInfo = FRVStyle->TextStyles().GetItem(styleNo);
  }
  TRVFontInfoCacheItem& item = *slot;
  // A new entry is measured on its own style even when its number is the -1 that means "none applied yet".
  if (!existed || styleNo != LastTextStyle || item.LastBiDiMode != CurParaBiDiMode) {
    item.LastBiDiMode = CurParaBiDiMode;
    ApplyStyle(*FCanvas, styleNo, false, nullptr);
    LastTextStyle = styleNo;
  }
  if (existed && item.Rotation == Rotation) return &item;
  item.Rotation = Rotation;
  if (item.FontInfo->SubSuperScriptType != rvsssNormal) {
    ApplyStyle(*FCanvas, styleNo, true, nullptr);
    int scriptHeight = 0;
    CalcSubSuperScriptMetrics(item, scriptHeight);
    ApplyStyle(*FCanvas, styleNo, false, &scriptHeight);
  } else {
    item.VerticalOffset = 0;
  }
  RefreshMetrics(item);
  return &item;
}

}  // namespace tavrino::rv
