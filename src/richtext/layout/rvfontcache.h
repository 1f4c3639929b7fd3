#pragma once
#include <memory>
#include <vector>

#include "richtext/base/rvgdi.h"
#include "richtext/base/rvunits.h"
#include "richtext/style/rvstyletypes.h"

namespace tavrino::rv {

class TCanvas;
class TCustomRVFormattedData;
class TFontInfo;
class TRVStyle;

struct TRVExtraFontInfo {
  int ScriptHeight = 0;  // font height of a sub- or superscript
};

// The metrics of one text style that line formatting needs, on a canvas carrying that style.
class TRVFontInfoCacheItem {
 public:
  TRVBiDiMode LastBiDiMode = rvbdUnspecified;
  TCanvas* Canvas = nullptr;
  TTextMetric TextMetric;
  TRVExtraFontInfo ExtraFontInfo;
  const TFontInfo* FontInfo = nullptr;
  int VerticalOffset = 0;   // sub/superscript offset plus the vertical shift, positive upwards
  int EmptyLineHeight = 0;  // height of a line without text in this style
  int HyphenWidth = 0;
  TRVDocRotation Rotation = rvrotNone;
  std::unique_ptr<TCanvas> OwnCanvas;  // the fast cache's own canvas
};

// Text style metrics for one formatting pass, entry N for text style N; style numbers outside the style
// sheet share one entry measured with its invalid-style stand-in. When the measuring canvas is not the
// drawing canvas, measuring happens in the precision space and every metric is scaled down.
class TRVFontInfoCache {
 public:
  TRVFontInfoCache(TCustomRVFormattedData* owner, TRVStyle* rvStyle, TCanvas* canvas, TCanvas* drawCanvas,
                   bool canUseCustomPPI);
  TRVFontInfoCache(const TRVFontInfoCache&) = delete;
  TRVFontInfoCache& operator=(const TRVFontInfoCache&) = delete;
  virtual ~TRVFontInfoCache();

  TRVBiDiMode CurParaBiDiMode = rvbdUnspecified;
  bool IgnoreParaBiDiMode = false;
  int LastTextStyle = -1;
  TRVDocRotation Rotation = rvrotNone;

  virtual void Clear();
  virtual TRVFontInfoCacheItem* GetStyleMetrics(int styleNo) = 0;
  TCustomRVFormattedData* Owner() const { return FOwner; }
  TCanvas* Canvas() const { return FCanvas; }
  int Count() const { return static_cast<int>(FItems.size()); }

 protected:
  // The entry slot of a style: grows the list for styles added during the pass; the invalid slot for others.
  std::unique_ptr<TRVFontInfoCacheItem>& Slot(int styleNo);
  bool Precision() const { return FCanvas != FDrawCanvas; }
  void ApplyStyle(TCanvas& canvas, int styleNo, bool ignoreSubSuperScript, const int* scriptHeight);
  // Sub/superscript script height and offset, for the drawing canvas; False for a normal style. canvasHeight
  // is the script height on the measuring canvas, which the style is applied with.
  bool CalcSubSuperScriptMetrics(TRVFontInfoCacheItem& item, int& canvasHeight);
  void RefreshMetrics(TRVFontInfoCacheItem& item);

  TCanvas* FCanvas;
  TCanvas* FDrawCanvas;
  TRVStyle* FRVStyle;
  bool FCanUseCustomPPI;
  TCustomRVFormattedData* FOwner;
  std::unique_ptr<TRVFontInfoCacheItem> FInvalidItem;
  std::vector<std::unique_ptr<TRVFontInfoCacheItem>> FItems;
};

// One canvas per text style: switching styles costs nothing.
class TRVFontInfoCacheFast : public TRVFontInfoCache {
 public:
  using TRVFontInfoCache::TRVFontInfoCache;
  ~TRVFontInfoCacheFast() override;
  void Clear() override;
  TRVFontInfoCacheItem* GetStyleMetrics(int styleNo) override;
};

// Every style on the shared formatting canvas, re-applied when another style was applied last.
class TRVFontInfoCacheLowResource : public TRVFontInfoCache {
 public:
  using TRVFontInfoCache::TRVFontInfoCache;
  TRVFontInfoCacheItem* GetStyleMetrics(int styleNo) override;
};

}  // namespace tavrino::rv
