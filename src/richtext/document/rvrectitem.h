#pragma once
#include "platform/base/colors.h"
#include "richtext/document/rvitem.h"
#include "richtext/style/rvstyletypes.h"

namespace tavrino::rv {

// Where an item stands on its line: on the baseline, centred on it, at the line's top, bottom or middle,
// or floating at the left or right edge with the text flowing round it.
enum TRVVAlign : uint8_t { rvvaBaseline, rvvaMiddle, rvvaAbsTop, rvvaAbsBottom, rvvaAbsMiddle, rvvaLeft, rvvaRight };

// The base of items that occupy a rectangle in a line (pictures, image-list images, controls, labels):
// alignment, vertical shift, padding, border, background and outer spacing.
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
  int MinHeightOnPage() const { return FMinHeightOnPage; }

  void Assign(const TCustomRVItemInfo& source) override;
  void ConvertToDifferentUnits(TRVStyleUnits newUnits, TRVStyle* rvStyle, bool recursive) override;
  bool SetExtraIntProperty(TRVExtraItemProperty prop, int value) override;
  bool GetExtraIntProperty(TRVExtraItemProperty prop, int& value) const override;
  int GetRVFExtraPropertyCount() const override;
  void SaveRVFExtraProperties(QIODevice& stream) const override;
  // The header tail is the alignment's ordinal; none reads as baseline.
  QByteArray SaveRVFHeaderTail(TCustomRVData* rvData) const override;
  bool ReadRVFHeaderTail(QByteArrayView& p, TCustomRVData* rvData, bool utf8Strings,
                         bool& assStyleNameUsed) override;
  // Background (or the selection), border, the current-item frame and the hidden-item line.
  void Paint(int x, int y, TCanvas& canvas, TRVItemDrawStates state, const TRVDrawLineInfo& dli,
             TCustomRVData* rvData) override;

 protected:
  // Starts the record of an item whose body (a picture, a control) is saved only with bodyOption: the
  // header and the name, and without the body the extra properties too. Answers the body mode: 1 no body
  // (the record is whole), 2 a binary block, 0 hexadecimal text.
  int WriteRVFBodyRecordStart(QIODevice& stream, TCustomRVData* rvData, int paraNo, const QByteArray& name,
                              TRVFOption bodyOption, bool forceSameAsPrev) const;

  int FMinHeightOnPage = 0;  // 0: never split between pages; else the least height of a piece, pixels
};

}  // namespace tavrino::rv
