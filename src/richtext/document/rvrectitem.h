#pragma once
#include "platform/colors.h"
#include "richtext/document/rvitem.h"
#include "richtext/style/rvstyletypes.h"

namespace tavrino::rv {

// Where an item stands on its line: on the baseline, centred on it, at the line's top, bottom or middle,
// or floating at the left or right edge with the text flowing round it.
enum TRVVAlign : uint8_t { rvvaBaseline, rvvaMiddle, rvvaAbsTop, rvvaAbsBottom, rvvaAbsMiddle, rvvaLeft, rvvaRight };

// The base of items that occupy a rectangle in a line (pictures, controls, labels): alignment, vertical
// shift, padding, border and outer spacing.
class TRVRectItemInfo : public TRVSimpleRectItemInfo {
 public:
  using TRVSimpleRectItemInfo::TRVSimpleRectItemInfo;

  TRVVAlign VAlign = rvvaBaseline;
  int VShift = 0;  // percent of the content height unless VShiftAbs, then a style length
  bool VShiftAbs = false;
  TRVStyleLength Spacing = 1;
  TRVStyleLength BorderWidth = 0;
  TRVStyleLength OuterHSpacing = 0;
  TRVStyleLength OuterVSpacing = 0;
  TColor BackgroundColor = clNone;
  TColor BorderColor = 0;

  bool GetBoolValue(TRVItemBoolProperty prop) const override {
    if (prop == rvbpFloating) return VAlign == rvvaLeft || VAlign == rvvaRight;
    return TRVSimpleRectItemInfo::GetBoolValue(prop);
  }
  int32_t GetBorderWidth() const override { return Spacing + BorderWidth + OuterHSpacing; }
  int32_t GetBorderHeight() const override { return Spacing + BorderWidth + OuterVSpacing; }

 protected:
  int FMinHeightOnPage = 0;
};

}  // namespace tavrino::rv
