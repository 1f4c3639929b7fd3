#pragma once
#include "rvtestdata.h"

namespace tavrino::rv::test {

// A root document for writing RTF: Unicode text goes with its 8-bit duplicate, and a hyperlink's target
// is LinkBase followed by the item's text.
class TRTFData : public TTestRVData {
 public:
  using TTestRVData::TTestRVData;
  TRVRTFOptions RTFOptions = rvrtfDuplicateUnicode;
  QString LinkBase;
  TRVRTFOptions GetRTFOptions() override { return RTFOptions; }
  void WriteHyperlink(int, TCustomRVData* rvData, int itemNo, TRVSaveFormat, QString& target, QString&) override {
    target = LinkBase + rvData->GetItemTextW(itemNo);
  }
};

}  // namespace tavrino::rv::test
