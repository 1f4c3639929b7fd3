// A document's use of the style sheet: finding or adding styles, deleting the styles no item needs and
// renumbering what refers to the others, and remapping style numbers wholesale.
#include <algorithm>

#include "richtext/base/rvclasses.h"
#include "richtext/document/rvdata.h"
#include "richtext/style/rvlistinfo.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

// Marks every style reachable from a used one through its base and next references; a reference that
// leads outside the collection is repaired to -1 on the way.
template <class Styles, class NextOf>
void MarkReferences(Styles& styles, TRVIntegerList& used, NextOf nextOf) {
  // The flags and the collection may differ in length; the shorter one bounds every index used
  // below.
  const int count = std::min(used.Count(), styles.Count());
  std::vector<bool> visited(size_t(count), false);
  // A recursive walk. The visited flags end it when styles refer to each other in a circle, such
  // as two styles that are each other's next style.
  std::function<void(int)> visit = [&](int i) {
    if (visited[size_t(i)]) return;
    visited[size_t(i)] = true;
    used[i] = 1;
    auto* style = styles.Items(i);
    if (style->BaseStyleNo >= 0) {
      if (style->BaseStyleNo < count)
        visit(style->BaseStyleNo);
      else
        style->BaseStyleNo = -1;
    }
    if (int* next = nextOf(style); next && *next >= 0) {
      if (*next < count)
        visit(*next);
      else
        *next = -1;
    }
  };
  // With style 4 in use, based on 2, whose next style is 6, all three end up marked.
  for (int i = 0; i < count; ++i)
    if (used[i] == 1) visit(i);
}

}  // namespace

// Returns the index of a matching text style, adding one when there is none. Requires a style
// sheet, since the pointer is not checked.
int TCustomRVData::GetOrAddTextStyle(const TFontInfo& textStyle) {
  TRVStyle* style = GetRVStyle();
  const int before = style->TextStyles().Count();
  const int index = style->FindTextStyle(textStyle);
  // A new style goes to the end, so the result equals the old count only when one was added: with
  // 5 styles, index 5 is new while 0 to 4 existed.
  if (index == before) AfterAddStyle(style->TextStyles().Items(index));
  return index;
}

// Works as GetOrAddTextStyle does, for paragraph styles, and tells a new style by the same
// comparison with the old count.
int TCustomRVData::GetOrAddParaStyle(const TParaInfo& paraStyle) {
  TRVStyle* style = GetRVStyle();
  const int before = style->ParaStyles().Count();
  const int index = style->FindParaStyle(paraStyle);
  if (index == before) AfterAddStyle(style->ParaStyles().Items(index));
  return index;
}

// Passes the notice to the topmost document; for that document itself this implementation does
// nothing.
void TCustomRVData::AfterAddStyle(TCustomRVInfo* styleInfo) {
  if (TCustomRVData* root = GetAbsoluteRootData(); root != this) root->AfterAddStyle(styleInfo);
}

// Points the caller at the mappings kept by the root document, creating them on first use, so
// nested documents read with the same ones. The pointers go stale once DoneStyleMappings has run
// on the root.
void TCustomRVData::InitStyleMappings(std::unique_ptr<TRVIntegerList>*& textStylesMapping,
                                      std::unique_ptr<TRVIntegerList>*& paraStylesMapping,
                                      std::unique_ptr<TRVIntegerList>*& listStylesMapping, TRVStyleUnits*& units) {
  if (TCustomRVData* root = GetRootData(); root && root != this)
    return root->InitStyleMappings(textStylesMapping, paraStylesMapping, listStylesMapping, units);
  if (!FRVFGlobalReadData) FRVFGlobalReadData = std::make_unique<TRVFGlobalReadData>();
  textStylesMapping = &FRVFGlobalReadData->RVFTextStylesMapping;
  paraStylesMapping = &FRVFGlobalReadData->RVFParaStylesMapping;
  listStylesMapping = &FRVFGlobalReadData->RVFListStylesMapping;
  units = &FRVFGlobalReadData->Units;
}

// Drops the mappings of the root. A nested document loaded as a part of a larger one passes
// asSubDoc true and leaves them in place for the rest of the load.
void TCustomRVData::DoneStyleMappings(bool asSubDoc) {
  if (TCustomRVData* root = GetRootData(); root && root != this) {
    if (!asSubDoc) root->DoneStyleMappings(false);
    return;
  }
  FRVFGlobalReadData.reset();
}

// True between InitStyleMappings and the DoneStyleMappings that frees the data, whichever document
// of the tree is asked.
bool TCustomRVData::StyleMappingsInUse() {
  if (TCustomRVData* root = GetRootData(); root && root != this) return root->StyleMappingsInUse();
  return FRVFGlobalReadData != nullptr;
}

// Works in two passes: mark everything in use, then delete the rest and renumber the references.
// The three switches choose which collections take part.
void TCustomRVData::DeleteUnusedStyles(bool textStyles, bool paraStyles, bool listStyles) {
  TRVStyle* style = GetRVStyle();
  if (!style) return;
  TRVDeleteUnusedStylesData data(textStyles, paraStyles, listStyles);
  MarkStylesInUse(data);
  DeleteMarkedStyles(data);
  // This number belongs to the style sheet, not to an item, so it is shifted here. A kept style
  // moves to number - shift + 1: style 7 with shift 3 becomes 5.
  if (textStyles && style->DefUnicodeStyle >= 0) {
    const TRVIntegerList& shifts = data.UsedTextStyles();
    style->DefUnicodeStyle = style->DefUnicodeStyle < shifts.Count()
                                 ? style->DefUnicodeStyle - shifts[style->DefUnicodeStyle] + 1
                                 : -1;
  }
}

// The order matters. Paragraph styles are completed first, because each one in use adds its
// default text style; only then are the text styles followed through their own references.
void TCustomRVData::MarkStylesInUse(TRVDeleteUnusedStylesData& data) {
  TRVStyle& style = *GetRVStyle();
  data.Init(style);
  // A header or footer on this sheet refers to it by number as this document does.
  for (TCustomRVData* doc : DocumentsOnStyleSheet(&style)) doc->MarkOwnStylesInUse(data);
  if (data.ParaStyles())
    MarkReferences(style.ParaStyles(), data.UsedParaStyles(), [](TParaInfo* p) { return &p->NextParaNo; });
  if (data.TextStyles()) {
    TRVIntegerList& usedText = data.UsedTextStyles();
    const TRVIntegerList& usedPara = data.UsedParaStyles();
    TParaInfos& paras = style.ParaStyles();
    for (int i = 0; i < std::min(paras.Count(), usedPara.Count()); ++i) {
      TParaInfo* para = paras.Items(i);
      // Only paragraph styles in use count, so the default text style of an unused one may still
      // be deleted.
      if (usedPara[i] == 0 || para->DefStyleNo < 0) continue;
      // A default text style outside the collection is repaired like any other reference.
      if (para->DefStyleNo < usedText.Count())
        usedText[para->DefStyleNo] = 1;
      else
        para->DefStyleNo = -1;
    }
    // The sheet's default Unicode style is kept even when no item uses it.
    if (style.DefUnicodeStyle >= 0) {
      if (style.DefUnicodeStyle < usedText.Count())
        usedText[style.DefUnicodeStyle] = 1;
      else
        style.DefUnicodeStyle = -1;
    }
    MarkReferences(style.TextStyles(), usedText, [](TFontInfo* f) { return &f->NextStyleNo; });
  }
  // List styles are followed through their base styles only; the null result says that they have
  // no next style.
  if (data.ListStyles())
    MarkReferences(style.ListStyles(), data.UsedListStyles(), [](TRVListInfo*) -> int* { return nullptr; });
}

void TCustomRVData::DoMarkStylesInUse(TRVDeleteUnusedStylesData& data) {
  for (int i = 0; i < ItemCount(); ++i) GetItem(i)->MarkStylesInUse(data);
}

// Expects the flags that MarkStylesInUse has set. They become shifts before any document is
// updated, and AfterDeleteStyles runs only when every document has its new numbers.
void TCustomRVData::DeleteMarkedStyles(TRVDeleteUnusedStylesData& data) {
  TRVStyle& style = *GetRVStyle();
  const std::vector<TCustomRVData*> docs = DocumentsOnStyleSheet(&style);
  data.ConvertFlagsToShifts(style);
  for (TCustomRVData* doc : docs) doc->DoUpdateStyles(data);
  for (TCustomRVData* doc : docs) doc->AfterDeleteStyles(data);
}

// Collects this document and the extra documents that use the given sheet, each one once, even if
// the extra list names a document twice. Renumbering a document twice would shift its styles
// twice.
std::vector<TCustomRVData*> TCustomRVData::DocumentsOnStyleSheet(const TRVStyle* style) {
  std::vector<TCustomRVData*> docs;
  if (GetRVStyle() == style) docs.push_back(this);
  if (TRVExtraDocumentList* extra = GetExtraDocuments())
    for (const TRVExtraDocument& doc : *extra)
      if (doc.Document && doc.Document != this && doc.Document->GetRVStyle() == style &&
          std::find(docs.begin(), docs.end(), doc.Document) == docs.end())
        docs.push_back(doc.Document);
  return docs;
}

void TCustomRVData::DoUpdateStyles(TRVDeleteUnusedStylesData& data) {
  for (int i = 0; i < ItemCount(); ++i) GetItem(i)->UpdateStyles(data);
}

// The same index variable is handed from item to item, so the items must be visited in document
// order. ChangeTextStyles works the same way.
void TCustomRVData::ChangeParagraphStyles(const TRVIntegerList* paraMapList, const TRVIntegerList* newIndices,
                                          TRVIntegerList* oldIndices, int& index) {
  for (int i = 0; i < ItemCount(); ++i) GetItem(i)->ChangeParagraphStyles(paraMapList, newIndices, oldIndices, index);
}

void TCustomRVData::ChangeTextStyles(const TRVIntegerList* textMapList, const TRVIntegerList* newIndices,
                                     TRVIntegerList* oldIndices, int& index) {
  for (int i = 0; i < ItemCount(); ++i) GetItem(i)->ChangeTextStyles(textMapList, newIndices, oldIndices, index);
}

// Breaks keep their own paragraph style. Only the items of this document are changed, not those
// nested in them.
void TCustomRVData::SetParagraphStyleToAll(int paraNo) {
  for (int i = 0; i < ItemCount(); ++i) {
    TCustomRVItemInfo* item = GetItem(i);
    if (GetActualStyle(item) != rvsBreak) item->ParaNo = paraNo;
  }
}

// Converts the items of the document that GetRVData returns, which may be another than this one.
// With convertItems false nothing is done here.
void TCustomRVData::ConvertToDifferentUnits(TRVStyleUnits newUnits, TRVStyle* rvStyle, bool convertItems) {
  if (!convertItems) return;
  TCustomRVData* data = GetRVData();
  for (int i = 0; i < data->ItemCount(); ++i) data->GetItem(i)->ConvertToDifferentUnits(newUnits, rvStyle, true);
}

}  // namespace tavrino::rv
