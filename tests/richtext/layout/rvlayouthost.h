/*
 * Gives the layout tests a document, an item and a style sheet that need no window or real font. A
 * test builds a sheet with MakeFakeStyle, hands its bare pointer to the document, sets the
 * document's public fields and adds items. Format then reads those fields back through the
 * overrides, so a field has to be set before the Format call it should affect. The sheet belongs
 * to the test and must outlive the document.
 */
#pragma once
#include <functional>
#include <memory>

#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvfakegraphic.h"
#include "richtext/document/rvrectitem.h"
#include "richtext/layout/rvfdata.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv::test {

// A root document laid out on a measuring canvas, answering the control's questions from plain fields.
class TTestFormattedData : public TCustomRVFormattedData {
 public:
  explicit TTestFormattedData(TRVStyle* style) : Style(style), Canvas(TCanvas::CreateMeasuringCanvas()) {}
  // Clearing here and not in the base destructor lets virtual calls made on the way still reach
  // these overrides, while Style and Canvas exist.
  ~TTestFormattedData() override { Clear(); }

  TRVStyle* Style;
  std::unique_ptr<TCanvas> Canvas;
  // Both the area getters and the control size getters answer with these two, so the area is as
  // large as the control.
  int Width = 400, Height = 300;
  int LeftMargin = 0, RightMargin = 0, TopMargin = 0, BottomMargin = 0;
  int MinTextWidth = 0, MaxTextWidth = 0;
  int MaxLength = 0;
  bool WordWrap = true;
  int VOffs = 0;
  TRVOptions Options = 0;
  TRVFlags Flags = rvflRoot;
  TRVDocRotation Rotation = rvrotNone;
  TRVVerticalAlign VAlign = rvveraTop;
  TRVBiDiMode BiDiMode = rvbdUnspecified;
  int AreaSizeCalls = 0;
  // Called with the reported size; may change Width and Height (a scroll bar appearing).
  std::function<void(int, int)> OnAreaSize;

  TRVStyle* GetRVStyle() override { return Style; }
  TRVFlags GetFlags() override { return Flags; }
  void SetFlags(TRVFlags value) override { Flags = value; }
  TRVOptions GetOptions() override { return Options; }
  void SetOptions(TRVOptions value) override { Options = value; }
  bool GetWordWrap() override { return WordWrap; }
  int GetMaxLength() override { return MaxLength; }
  TRVBiDiMode GetBiDiMode() override { return BiDiMode; }
  TRVDocRotation GetRotation() override { return Rotation; }
  int GetAreaWidth() override { return Width; }
  int GetAreaHeight() override { return Height; }
  int GetLeftMargin() override { return LeftMargin; }
  int GetRightMargin() override { return RightMargin; }
  int GetTopMargin() override { return TopMargin; }
  int GetBottomMargin() override { return BottomMargin; }
  int GetMinTextWidth() override { return MinTextWidth; }
  int GetMaxTextWidth() override { return MaxTextWidth; }
  int GetWidth() override { return Width; }
  int GetHeight() override { return Height; }
  TRVVerticalAlign GetVerticalAlign() override { return VAlign; }
  int GetVOffs() override { return VOffs; }
  // The call is counted before the hook runs, so a hook reading AreaSizeCalls sees 1 on the first
  // report. The reported size itself is not stored.
  void SetDocumentAreaSize(int width, int height, bool) override {
    ++AreaSizeCalls;
    if (OnAreaSize) OnAreaSize(width, height);
  }
  void AdjustVScrollUnits() override {}
  // The offset is kept as given, without clamping, and GetVOffs returns it from then on.
  void ScrollTo(int y, bool) override { VOffs = y; }
  void HScrollTo(int) override {}
  int GetVSmallStep() override { return 10; }
  TRVBackground* GetBackground() override { return nullptr; }
  TCanvas* GetCanvas() override { return Canvas.get(); }
  bool IsAssignedRVMouseUp() override { return false; }
  bool IsAssignedRVMouseDown() override { return false; }
  bool IsAssignedJump() override { return false; }
  bool IsAssignedCheckpointVisible() override { return false; }
  void DoRVMouseMove(int) override {}
  void DoJump(int) override {}
};

// A picture-like item of a fixed size, inline or floating.
class TFixedSizeItem : public TRVRectItemInfo {
 public:
  TFixedSizeItem(TCustomRVData* rvData, int width, int height, TRVVAlign vAlign = rvvaBaseline)
      : TRVRectItemInfo(rvData), FWidth(width), FHeight(height) {
    StyleNo = rvsPicture;
    VAlign = vAlign;
  }
  // Carries over the size and the current VAlign, which may have been changed since construction.
  // The paragraph number and the same-as-previous mark are not passed on here.
  std::unique_ptr<TCustomRVItemInfo> NewOfSameClass(TCustomRVData* rvData) const override {
    return std::make_unique<TFixedSizeItem>(rvData, FWidth, FHeight, VAlign);
  }
  int GetWidth(const TRVStyle*) const override { return FWidth; }
  int GetHeight(const TRVStyle*) const override { return FHeight; }
  // The minimum equals the full width: the item claims it cannot be narrowed.
  int GetMinWidth(const TRVScreenAndDevice*, TCanvas*, TCustomRVData*) const override { return FWidth; }

 private:
  int FWidth, FHeight;
};

// A style sheet of `count` text styles and `paraCount` paragraph styles measuring with the fixed-metric
// fake (every character 8 px, ascent 10, descent 3).
inline std::unique_ptr<TRVStyle> MakeFakeStyle(TRVFakeGraphicInterface*& fake, int count = 2, int paraCount = 1) {
  // The counts are both raised and cut, so the result has the exact number of styles whatever a
  // new sheet starts with.
  auto style = std::make_unique<TRVStyle>();
  while (style->TextStyles().Count() < count) style->TextStyles().Add();
  while (style->TextStyles().Count() > count) style->TextStyles().Delete(style->TextStyles().Count() - 1);
  while (style->ParaStyles().Count() < paraCount) style->ParaStyles().Add();
  while (style->ParaStyles().Count() > paraCount) style->ParaStyles().Delete(style->ParaStyles().Count() - 1);
  auto gi = std::make_unique<TRVFakeGraphicInterface>();
  // Taken before the move, as the sheet owns the fake afterwards. A fixture passing its own member
  // must declare it before the sheet, or the member's nullptr initializer would run later and wipe
  // the pointer.
  fake = gi.get();
  style->SetGraphicInterface(std::move(gi));
  return style;
}

}  // namespace tavrino::rv::test
