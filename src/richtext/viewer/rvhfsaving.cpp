#include "richtext/viewer/rvhfsaving.h"

#include "richtext/base/rvstrings.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvmarker.h"
#include "richtext/format/rvrtfimport.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvlistinfo.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

// A copy of a header or footer whose items use the main style sheet. What the writers ask of a document the
// header itself answers, as it would when it shares the main sheet (its links, the code and files its owner
// adds, its options); the formats' own settings and the style templates are the main document's. Its
// tables' cells ask it in turn.
class THFCopy : public TCustomRVData {
 public:
  THFCopy(TRVStyle* style, TCustomRVData* source, TCustomRVData* main)
      : FStyle(style), FSource(source), FMain(main) {
    FFirstJumpNo = source->FFirstJumpNo;
  }
  ~THFCopy() override { Clear(); }
  TRVStyle* GetRVStyle() override { return FStyle; }
  TRVFlags GetFlags() override { return FFlags; }
  void SetFlags(TRVFlags value) override { FFlags = value; }

  TRVOptions GetOptions() override { return FSource->GetOptions(); }
  TRVFOptions GetRVFOptions() override { return FSource->GetRVFOptions(); }
  TRVRTFOptions GetRTFOptions() override { return FMain->GetRTFOptions(); }
  bool UseStyleTemplates() override { return FMain->UseStyleTemplates(); }
  TRVStyleTemplateInsertMode StyleTemplateInsertMode() override { return FMain->StyleTemplateInsertMode(); }
  QString GetNoteText() override { return FSource->GetNoteText(); }
  void WriteHyperlink(int id, TCustomRVData* rvData, int itemNo, TRVSaveFormat saveFormat, QString& target,
                      QString& extras) override {
    FSource->WriteHyperlink(id, rvData, itemNo, saveFormat, target, extras);
  }
  TRVAnsiString GetExtraRTFCode(TRVRTFSaveArea area, const void* obj, int index1, int index2,
                                bool inStyleSheet) override {
    return FSource->GetExtraRTFCode(area, obj, index1, index2, inStyleSheet);
  }
  TRVAnsiString GetExtraDocXCode(TRVDocXSaveArea area, const void* obj, int index1, int index2) override {
    return FSource->GetExtraDocXCode(area, obj, index1, index2);
  }
  bool SaveItemToFile(const QString& path, TCustomRVData* rvData, int itemNo, TRVSaveFormat saveFormat, bool unicode,
                      TRVRawByteString& text) override {
    return FSource->SaveItemToFile(path, rvData, itemNo, saveFormat, unicode, text);
  }
  QString SaveComponentToFile(const QString& path, QObject* saveMe, TRVSaveFormat saveFormat) override {
    return FSource->SaveComponentToFile(path, saveMe, saveFormat);
  }
  void SaveImage2(TCustomRVData* rvData, int itemNo, const TGraphic* graphic, TRVSaveFormat saveFormat,
                  const QString& path, const QString& imagePrefix, int& imageSaveNo, QString& location,
                  bool& doDefault) override {
    FSource->SaveImage2(rvData, itemNo, graphic, saveFormat, path, imagePrefix, imageSaveNo, location, doDefault);
  }
  std::unique_ptr<TBitmap> PrintComponentImage(QWidget& control, bool& supplied) override {
    return FSource->PrintComponentImage(control, supplied);
  }

 private:
  TRVStyle* FStyle;
  TCustomRVData* FSource;
  TCustomRVData* FMain;
  TRVFlags FFlags = 0;
};

// The copy's links keep the numbers the header's layout gave them, so an owner that answers by number
// (OnURLNeeded) names the same targets; a table's cells number theirs from their own first number.
void CarryJumps(const TCustomRVItemInfo& from, TCustomRVItemInfo& to) {
  to.JumpID = from.JumpID;
  auto& source = const_cast<TCustomRVItemInfo&>(from);
  std::unique_ptr<TRVStoreSubRVData> fromStore, toStore;
  TCustomRVData* a = source.GetSubRVData(fromStore, rvdFirst);
  TCustomRVData* b = to.GetSubRVData(toStore, rvdFirst);
  for (; a && b; a = source.GetSubRVData(fromStore, rvdNext), b = to.GetSubRVData(toStore, rvdNext)) {
    TCustomRVData* fromDoc = a->GetRVData();
    TCustomRVData* toDoc = b->GetRVData();
    toDoc->FFirstJumpNo = fromDoc->FFirstJumpNo;
    for (int i = 0; i < std::min(fromDoc->ItemCount(), toDoc->ItemCount()); ++i)
      CarryJumps(*fromDoc->GetItem(i), *toDoc->GetItem(i));
  }
}

// An item copied from a document of the sheet `from` takes the matching styles of the copy's sheet: text,
// associated text, paragraph and list styles, and so do the items of its sub-documents (cells of a table).
void MoveItemStyles(TCustomRVItemInfo& item, TRVStyle& from, TCustomRVData& onto) {
  if (item.StyleNo >= 0) item.StyleNo = onto.GetOrAddTextStyle(*from.TextStyles().GetItem(item.StyleNo));
  if (const int assoc = item.GetAssociatedTextStyleNo(); assoc >= 0)
    item.SetAssociatedTextStyleNo(onto.GetOrAddTextStyle(*from.TextStyles().GetItem(assoc)));
  const int paraNo = std::clamp(item.ParaNo, 0, from.ParaStyles().Count() - 1);
  item.ParaNo = onto.GetOrAddParaStyle(*from.ParaStyles().Items(paraNo));
  if (auto* marker = dynamic_cast<TRVMarkerItemInfo*>(&item);
      marker && marker->ListNo >= 0 && marker->ListNo < from.ListStyles().Count())
    marker->ListNo = onto.GetRVStyle()->ListStyles().FindSuchStyle(*from.ListStyles().Items(marker->ListNo), true);
  std::unique_ptr<TRVStoreSubRVData> store;
  for (TCustomRVData* sub = item.GetSubRVData(store, rvdFirst); sub; sub = item.GetSubRVData(store, rvdNext)) {
    TCustomRVData* doc = sub->GetRVData();
    for (int i = 0; i < doc->ItemCount(); ++i) MoveItemStyles(*doc->GetItem(i), from, onto);
  }
}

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
  auto copy = std::make_unique<THFCopy>(FStyle, rvData, mainData);
  for (int i = 0; i < rvData->ItemCount(); ++i) {
    const TCustomRVItemInfo* item = rvData->GetItem(i);
    // Copied in the header's own sheet, so that a table's cells are read with the styles they name; the
    // copy's sheet takes over below, and adding the item moves it into the copy. Its bookmark goes with it.
    auto clone = CloneItem(*item, rvData, true);
    MoveItemStyles(*clone, *own, *copy);
    CarryJumps(*item, *clone);
    copy->AddItemR(rvData->GetItemTextR(i), std::move(clone), false);
  }
  // So does the bookmark after the header's last item.
  if (rvData->NotAddedCP) {
    copy->NotAddedCP = rvData->NotAddedCP->CreateCopy(rvData->TagsArePChars()).release();
    ++copy->CPCount;
  }
  FCopies.push_back(std::move(copy));
  return FCopies.back().get();
}

}  // namespace tavrino::rv
