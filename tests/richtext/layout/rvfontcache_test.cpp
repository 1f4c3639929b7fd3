#include "richtext/layout/rvfontcache.h"

#include <gtest/gtest.h>

#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvwingraphic.h"
#include "rvlayouthost.h"
#include "testsupport.h"

using namespace tavrino::rv;
using tavrino::rv::test::MakeFakeStyle;
using tavrino::rv::test::TTestFormattedData;

namespace {

class RVFontCache : public ::testing::TestWithParam<bool> {
 protected:
  RVFontCache() : style(MakeFakeStyle(fake, 3, 1)), data(style.get()), canvas(TCanvas::CreateMeasuringCanvas()) {}

  std::unique_ptr<TRVFontInfoCache> MakeCache() {
    if (GetParam()) return std::make_unique<TRVFontInfoCacheFast>(&data, style.get(), canvas.get(), canvas.get(), false);
    return std::make_unique<TRVFontInfoCacheLowResource>(&data, style.get(), canvas.get(), canvas.get(), false);
  }

  TRVFakeGraphicInterface* fake = nullptr;
  std::unique_ptr<TRVStyle> style;
  TTestFormattedData data;
  std::unique_ptr<TCanvas> canvas;
};

TEST_P(RVFontCache, ScriptSizesWithoutOutlineMetrics) {
  fake->NoOutlineMetrics = true;
  style->TextStyles().Items(1)->Size = 9;  // height -12 at 96 dpi
  style->TextStyles().Items(1)->SubSuperScriptType = rvsssSubscript;
  style->TextStyles().Items(2)->Size = 9;
  style->TextStyles().Items(2)->SubSuperScriptType = rvsssSuperScript;
  auto cache = MakeCache();
  TRVFontInfoCacheItem* sub = cache->GetStyleMetrics(1);
  EXPECT_EQ(sub->ExtraFontInfo.ScriptHeight, 8);
  EXPECT_EQ(sub->VerticalOffset, -3);
  TRVFontInfoCacheItem* super = cache->GetStyleMetrics(2);
  EXPECT_EQ(super->ExtraFontInfo.ScriptHeight, 8);
  EXPECT_EQ(super->VerticalOffset, 5);
  EXPECT_EQ(cache->GetStyleMetrics(0)->VerticalOffset, 0);
}

TEST_P(RVFontCache, VerticalShiftSurvivesARotationChange) {
  fake->Ascent = 16;
  fake->Descent = 4;
  style->TextStyles().Items(1)->VShift = 50;
  auto cache = MakeCache();
  TRVFontInfoCacheItem* item = cache->GetStyleMetrics(1);
  EXPECT_EQ(item->TextMetric.tmHeight, 20);
  EXPECT_EQ(item->VerticalOffset, 10);
  EXPECT_EQ(item->EmptyLineHeight, 20);
  EXPECT_EQ(item->HyphenWidth, 8);
  cache->Rotation = rvrot90;
  item = cache->GetStyleMetrics(1);
  EXPECT_EQ(item->Rotation, rvrot90);
  EXPECT_EQ(item->VerticalOffset, 10);
}

// A script entry measured again for another turn of the document keeps its sizes: they come from the style's
// full-sized font, not from the smaller script font its canvas was left with.
TEST_P(RVFontCache, ScriptSizesSurviveRotationChanges) {
  fake->NoOutlineMetrics = true;
  style->TextStyles().Items(1)->Size = 9;  // height -12 at 96 dpi
  style->TextStyles().Items(1)->SubSuperScriptType = rvsssSubscript;
  auto cache = MakeCache();
  TRVFontInfoCacheItem* item = cache->GetStyleMetrics(1);
  ASSERT_EQ(item->ExtraFontInfo.ScriptHeight, 8);
  ASSERT_EQ(item->Canvas->Font.Height, -8);
  for (const TRVDocRotation rotation : {rvrot90, rvrotNone, rvrot270}) {
    SCOPED_TRACE(int(rotation));
    cache->Rotation = rotation;
    item = cache->GetStyleMetrics(1);
    EXPECT_EQ(item->Rotation, rotation);
    EXPECT_EQ(item->ExtraFontInfo.ScriptHeight, 8);
    EXPECT_EQ(item->VerticalOffset, -3);
    EXPECT_EQ(item->Canvas->Font.Height, -8) << "the text is measured in the script font";
  }
}

TEST_P(RVFontCache, StylesOutsideTheSheetShareOneEntryAndNewStylesAreServed) {
  auto cache = MakeCache();
  TRVFontInfoCacheItem* invalid = cache->GetStyleMetrics(-1);
  EXPECT_EQ(cache->GetStyleMetrics(1000), invalid);
  EXPECT_EQ(invalid->FontInfo, style->TextStyles().GetItem(1000));
  EXPECT_NE(cache->GetStyleMetrics(0), invalid);
  style->TextStyles().Add();
  TRVFontInfoCacheItem* added = cache->GetStyleMetrics(3);
  EXPECT_NE(added, invalid);
  EXPECT_EQ(added->FontInfo, style->TextStyles().Items(3));
  EXPECT_EQ(cache->Count(), 4);
}

TEST_P(RVFontCache, ParagraphDirectionIsAppliedEachTimeItChanges) {
  auto cache = MakeCache();
  for (TRVBiDiMode mode : {rvbdLeftToRight, rvbdRightToLeft, rvbdLeftToRight}) {
    cache->CurParaBiDiMode = mode;
    TRVFontInfoCacheItem* item = cache->GetStyleMetrics(0);
    EXPECT_EQ(item->LastBiDiMode, mode);
    EXPECT_EQ((item->Canvas->State.TextAlign & TA_RTLREADING) != 0, mode == rvbdRightToLeft);
  }
}

INSTANTIATE_TEST_SUITE_P(Variants, RVFontCache, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Fast" : "LowResource"; });

}  // namespace

namespace {

// A style sheet measured through QPainter: styles 0 to 2 in DejaVu Sans of 24 pt (32 px), style 1 a
// subscript, style 2 a superscript.
void SetScriptStyles(TRVStyle& style) {
  style.SetGraphicInterface(std::make_unique<TRVWinGraphicInterface>());
  while (style.TextStyles().Count() < 3) style.TextStyles().Add();
  for (int i = 0; i < 3; ++i) {
    style.TextStyles().Items(i)->FontName = QStringLiteral("DejaVu Sans");
    style.TextStyles().Items(i)->Size = 24;
  }
  style.TextStyles().Items(1)->SubSuperScriptType = rvsssSubscript;
  style.TextStyles().Items(2)->SubSuperScriptType = rvsssSuperScript;
}

// With the QPainter interface, script sizes come from the font's own OS/2 table.
TEST(RVFontCacheOutline, ScriptMetricsOfARealFont) {
  TRVStyle style;
  SetScriptStyles(style);
  TTestFormattedData data(&style);
  auto canvas = TCanvas::CreateMeasuringCanvas();
  TRVFontInfoCacheLowResource cache(&data, &style, canvas.get(), canvas.get(), false);
  const TRVFontInfoCacheItem* normal = cache.GetStyleMetrics(0);
  const int ascent = normal->TextMetric.tmAscent;
  const TRVFontInfoCacheItem* sub = cache.GetStyleMetrics(1);
  EXPECT_GT(sub->ExtraFontInfo.ScriptHeight, 32 / 3);
  EXPECT_LT(sub->ExtraFontInfo.ScriptHeight, 32);
  EXPECT_LT(sub->VerticalOffset, 0);
  EXPECT_GT(sub->VerticalOffset, -32 / 2);
  const TRVFontInfoCacheItem* super = cache.GetStyleMetrics(2);
  EXPECT_GT(super->VerticalOffset, 0);
  EXPECT_LE(super->VerticalOffset + super->ExtraFontInfo.ScriptHeight, ascent);
  // The script is drawn in the smaller font.
  EXPECT_LT(super->TextMetric.tmHeight, normal->TextMetric.tmHeight);
}

// Measuring in the precision space (a measuring canvas other than the drawing one) gives a script style the
// metrics of its script font scaled to the drawing canvas, as measuring on the drawing canvas itself does.
TEST(RVFontCacheOutline, ScriptMetricsMeasuredInThePrecisionSpace) {
  TRVStyle style;
  SetScriptStyles(style);
  TTestFormattedData data(&style);
  auto canvas = TCanvas::CreateMeasuringCanvas();
  auto precise = TCanvas::CreateMeasuringCanvas();
  for (const bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "fast" : "low resource");
    auto make = [&](TCanvas* measuring) -> std::unique_ptr<TRVFontInfoCache> {
      if (fast) return std::make_unique<TRVFontInfoCacheFast>(&data, &style, measuring, canvas.get(), false);
      return std::make_unique<TRVFontInfoCacheLowResource>(&data, &style, measuring, canvas.get(), false);
    };
    auto direct = make(canvas.get());
    auto scaled = make(precise.get());
    for (const int styleNo : {0, 1, 2}) {
      SCOPED_TRACE(styleNo);
      const TRVFontInfoCacheItem* expected = direct->GetStyleMetrics(styleNo);
      const TRVFontInfoCacheItem* item = scaled->GetStyleMetrics(styleNo);
      EXPECT_NEAR(item->TextMetric.tmHeight, expected->TextMetric.tmHeight, 2);
      EXPECT_NEAR(item->TextMetric.tmAscent, expected->TextMetric.tmAscent, 2);
      EXPECT_NEAR(item->HyphenWidth, expected->HyphenWidth, 2);
      EXPECT_NEAR(item->ExtraFontInfo.ScriptHeight, expected->ExtraFontInfo.ScriptHeight, 1);
      EXPECT_NEAR(item->VerticalOffset, expected->VerticalOffset, 1);
    }
  }
}

}  // namespace

namespace {

// The entry of styles outside the sheet is measured in the sheet's stand-in style when -1 is the first number
// a shared-canvas cache is asked for, not in whatever font the formatting canvas still holds.
TEST(RVFontCacheOutline, AStyleOutsideTheSheetAskedFirstIsMeasuredInItsOwnFont) {
  TRVStyle style;
  style.SetGraphicInterface(std::make_unique<TRVWinGraphicInterface>());
  while (style.TextStyles().Count() < 2) style.TextStyles().Add();
  for (int i = 0; i < 2; ++i) style.TextStyles().Items(i)->FontName = QStringLiteral("DejaVu Sans");
  style.TextStyles().Items(0)->Size = 10;
  style.TextStyles().Items(1)->Size = 40;
  TTestFormattedData data(&style);
  auto canvas = TCanvas::CreateMeasuringCanvas();
  int standIn = 0;
  {
    TRVFontInfoCacheLowResource cache(&data, &style, canvas.get(), canvas.get(), false);
    cache.GetStyleMetrics(1);
    standIn = cache.GetStyleMetrics(-1)->TextMetric.tmHeight;
    cache.GetStyleMetrics(1);
  }
  // The last pass left the 40 pt font on the canvas.
  TRVFontInfoCacheLowResource cache(&data, &style, canvas.get(), canvas.get(), false);
  EXPECT_EQ(cache.GetStyleMetrics(-1)->TextMetric.tmHeight, standIn);
  EXPECT_LT(standIn, cache.GetStyleMetrics(1)->TextMetric.tmHeight);
}

}  // namespace
