#include "richtext/viewer/rvhfsaving.h"

#include "richtext/base/rvstrings.h"
#include "richtext/document/rvdata.h"
#include "richtext/format/rvrtfimport.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvlistinfo.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

// A copy of a header or footer whose items use the main style sheet.
class THFCopy : public TCustomRVData {
 public:
  explicit THFCopy(TRVStyle* style) : FStyle(style) {}
  ~THFCopy() override { Clear(); }
  TRVStyle* GetRVStyle() override { return FStyle; }
  TRVFlags GetFlags() override { return FFlags; }
  void SetFlags(TRVFlags value) override { FFlags = value; }

 private:
  TRVStyle* FStyle;
  TRVFlags FFlags = 0;
};

}  // namespace

bool AnyHeaderFooter(const TRVRTFReaderProperties& p) {
  return p.HeaderRVData() || p.FooterRVData() || p.FirstPageHeaderRVData() || p.FirstPageFooterRVData() ||
         p.EvenPagesHeaderRVData() || p.EvenPagesFooterRVData();
}

TRVHFSavingData::TRVHFSavingData(TRVStyle* mainStyle) : FStyle(mainStyle) {
  if (!FStyle) return;
  FTextCount = FStyle->TextStyles().Count();
  FParaCount = FStyle->ParaStyles().Count();
  FListCount = FStyle->ListStyles().Count();
}

TRVHFSavingData::~TRVHFSavingData() {
  FCopies.clear();
  if (!FStyle) return;
  while (FStyle->TextStyles().Count() > FTextCount) FStyle->TextStyles().Delete(FStyle->TextStyles().Count() - 1);
  while (FStyle->ParaStyles().Count() > FParaCount) FStyle->ParaStyles().Delete(FStyle->ParaStyles().Count() - 1);
  while (FStyle->ListStyles().Count() > FListCount) FStyle->ListStyles().Delete(FStyle->ListStyles().Count() - 1);
}

TCustomRVData* TRVHFSavingData::ProcessRVData(TCustomRVData* rvData, TCustomRVData* mainData) {
  if (!rvData) return nullptr;
  if (mainData->UseStyleTemplates() && !SharesStyleTemplates(*rvData, *mainData))
    throw EDaruZadeError(TRVError::HeaderStyleTemplates);
  if (mainData->UseStyleTemplates() != rvData->UseStyleTemplates() ||
      mainData->StyleTemplateInsertMode() != rvData->StyleTemplateInsertMode())
    throw EDaruZadeError(TRVError::HeaderStyleTemplateMismatch);
  TRVStyle* own = rvData->GetRVStyle();
  if (!own || own == FStyle || !FStyle) return rvData;
  auto copy = std::make_unique<THFCopy>(FStyle);
  for (int i = 0; i < rvData->ItemCount(); ++i) {
    const TCustomRVItemInfo* item = rvData->GetItem(i);
    auto clone = CloneItem(*item, copy.get(), false);
    if (item->StyleNo >= 0) clone->StyleNo = copy->GetOrAddTextStyle(*own->TextStyles().GetItem(item->StyleNo));
    if (const int assoc = item->GetAssociatedTextStyleNo(); assoc >= 0)
      clone->SetAssociatedTextStyleNo(copy->GetOrAddTextStyle(*own->TextStyles().GetItem(assoc)));
    clone->ParaNo = copy->GetOrAddParaStyle(*own->ParaStyles().Items(std::clamp(item->ParaNo, 0,
                                                                                 own->ParaStyles().Count() - 1)));
    copy->AddItemR(rvData->GetItemTextR(i), std::move(clone), false);
  }
  FCopies.push_back(std::move(copy));
  return FCopies.back().get();
}

}  // namespace tavrino::rv
