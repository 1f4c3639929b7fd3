/*
 * Turns the events an RTF reader raises into items of a TCustomRVData document, its headers and
 * footers, and its page parameters. Read and InsertFromStreamEd create the reader, let
 * PrepareReader reset the state and bind the handlers, run the parse, and call Finish. During the
 * parse, the text, picture and sequence handlers build an item and pass it to InsertItem, which
 * settles paragraph flags, pending page break and bookmark, then places it. FCurrentRVData says
 * which document receives items, while FInsertPoint tracks the place in the main one. The two load
 * functions at the end append to a document through its own reader properties and then merge what
 * can be joined.
 */
#include "richtext/format/rvrtfimport.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <functional>

#include "richtext/base/rvcodepage.h"
#include "richtext/base/rvgraphic.h"
#include "richtext/base/rvgraphichandler.h"
#include "richtext/base/rvstrings.h"
#include "richtext/base/rvtext.h"
#include "richtext/base/rvunits.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/document/rvlabelitem.h"
#include "richtext/document/rvmarker.h"
#include "richtext/document/rvtextitem.h"
#include "richtext/style/rvdocparams.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

// Thrown by a handler to end the read when the document refused the first item.
struct TRVRTFReadAbandoned {};

// Null counts as not full width, so callers may pass the missing neighbour of a first item.
bool IsFullWidth(const TCustomRVItemInfo* item) { return item && item->GetBoolValue(rvbpFullWidth); }

// With both flags clear an item opens a new paragraph. rvioSameAsPrev would continue the previous
// line and rvioBR would start a new line inside the same paragraph.
void StartParagraph(TCustomRVItemInfo& item) { item.ItemOptions &= ~TRVItemOptions(rvioSameAsPrev | rvioBR); }

// One handler shared by all reads in the process. While it is null, PrepareReader binds no table
// event.
TRVRTFTableEventHandler TableEventHandler = nullptr;

}  // namespace

// PrepareReader tests the handler once, when a read starts, but the bound event calls it through
// this variable later, so it has to stay set until that read has ended.
void SetRVRTFTableEventHandler(TRVRTFTableEventHandler handler) { TableEventHandler = handler; }

TRVRTFReaderProperties::TRVRTFReaderProperties() = default;
TRVRTFReaderProperties::~TRVRTFReaderProperties() = default;

// Copies the conversion settings field by field, so a newly added setting needs its own line here.
// The header and footer documents and the state of a running read are not taken over.
void TRVRTFReaderProperties::Assign(const TRVRTFReaderProperties& source) {
  FUnicodeMode = source.FUnicodeMode;
  FTextStyleMode = source.FTextStyleMode;
  FParaStyleMode = source.FParaStyleMode;
  FIgnorePictures = source.FIgnorePictures;
  FIgnoreNotes = source.FIgnoreNotes;
  FIgnoreSequences = source.FIgnoreSequences;
  FIgnoreTables = source.FIgnoreTables;
  FSkipHiddenText = source.FSkipHiddenText;
  FParaStyleNo = source.FParaStyleNo;
  FTextStyleNo = source.FTextStyleNo;
  FUseHypertextStyles = source.FUseHypertextStyles;
  FLineBreaksAsParagraphs = source.FLineBreaksAsParagraphs;
  FExtractMetafileBitmaps = source.FExtractMetafileBitmaps;
  FConvertHighlight = source.FConvertHighlight;
}

void TRVRTFReaderProperties::SetTextStyleNo(int v) {
  // The check comes before Store, so a rejected value leaves the old style number in place.
  if (v < 0) throw Exception(QStringLiteral("Value must not be negative"));
  Store(FTextStyleNo, v);
}

void TRVRTFReaderProperties::SetParaStyleNo(int v) {
  if (v < 0) throw Exception(QStringLiteral("Value must not be negative"));
  Store(FParaStyleNo, v);
}

void TRVRTFReaderProperties::SetHeader(TCustomRVData* rvData, TRVHFType headerType) {
  // The header type is used as the index, so the order of this array must follow the order of
  // TRVHFType. The same holds for the array in SetFooter.
  static constexpr TRVRTFHeaderFooterType kinds[] = {rtf_hf_Header, rtf_hf_HeaderF, rtf_hf_HeaderL};
  FHFData[kinds[headerType]] = rvData;
}

void TRVRTFReaderProperties::SetFooter(TCustomRVData* rvData, TRVHFType footerType) {
  static constexpr TRVRTFHeaderFooterType kinds[] = {rtf_hf_Footer, rtf_hf_FooterF, rtf_hf_FooterL};
  FHFData[kinds[footerType]] = rvData;
}

// ---------------------------------------------------------------------------------------------------------
// Reading

TRVRTFErrorCode TRVRTFReaderProperties::ReadFromFile(const QString& fileName, TCustomRVData* rvData, bool insertMode) {
  return Read([&](TRVRTFReader& reader) { return reader.ReadFromFile(fileName); }, rvData, insertMode);
}

TRVRTFErrorCode TRVRTFReaderProperties::ReadFromStream(QIODevice& stream, TCustomRVData* rvData, bool insertMode) {
  return Read([&](TRVRTFReader& reader) { return reader.ReadFromStream(stream); }, rvData, insertMode);
}

// Shared body of the file and stream reads; run holds the one call that differs. Exceptions from
// preparing or parsing do not leave this method but become rtf_ec_Exception, whereas
// InsertFromStreamEd passes them on.
TRVRTFErrorCode TRVRTFReaderProperties::Read(const std::function<TRVRTFErrorCode(TRVRTFReader&)>& run,
                                             TCustomRVData* rvData, bool insertMode) {
  FRVData = rvData;
  EditFlag = false;
  // A document that already has items counts as an insertion even if the caller did not ask for
  // one. EndParsing then leaves its page parameters and footnote setting alone.
  InsertFlag = insertMode || rvData->ItemCount() > 0;
  // New items always go after the existing ones here, in insert mode too; only InsertFromStreamEd
  // starts at a given index.
  FInsertPoint = rvData->ItemCount();
  Index = -1;
  std::unique_ptr<TRVRTFReader> reader = CreateRVRTFReader();
  FReader = reader.get();
  try {
    PrepareReader(*reader);
    ErrorCode = run(*reader);
  } catch (...) {
    ErrorCode = rtf_ec_Exception;
  }
  // Finish must run before FReader is cleared, because it updates the last list marker only while
  // a reader is set.
  Finish();
  FReader = nullptr;
  // A refused first item counts as a failure whatever code the reader itself returned.
  if (FAborted) ErrorCode = rtf_ec_Exception;
  NotifyStyleTemplatesChange();
  return ErrorCode;
}

void TRVRTFReaderProperties::NotifyStyleTemplatesChange() {
  if (FRVData->UseStyleTemplates() && !LeavesSourceTemplatesOut()) FRVData->DoStyleTemplatesChange();
}

// On entry index is the place to insert at. On return it is the index of the first item placed as
// an item of its own, or -1 if there was none, for example when the document merged the content
// into existing text.
TRVRTFErrorCode TRVRTFReaderProperties::InsertFromStreamEd(QIODevice& stream, TCustomRVData* rvData, int& index) {
  FRVData = rvData;
  EditFlag = true;
  InsertFlag = true;
  FInsertPoint = index;
  Index = -1;
  std::unique_ptr<TRVRTFReader> reader = CreateRVRTFReader();
  FReader = reader.get();
  // Also when the read fails: the editor gets the failure, and the document its notification.
  auto cleanUp = [&] {
    reader.reset();
    FReader = nullptr;
    Finish();
    index = Index;
    NotifyStyleTemplatesChange();
  };
  try {
    PrepareReader(*reader);
    ErrorCode = reader->ReadFromStream(stream);
  } catch (...) {
    cleanUp();
    // The state is already cleaned up and index is set when the caller receives the exception.
    throw;
  }
  cleanUp();
  if (FAborted) ErrorCode = rtf_ec_Exception;
  return ErrorCode;
}

// Resets the state of the previous read and binds the reader's events. A feature is switched off
// by leaving its event unbound, so the handlers need not test these settings again. It throws if
// the document has no style sheet, since the steps below and the handlers use FRVStyle without a
// null check.
void TRVRTFReaderProperties::PrepareReader(TRVRTFReader& reader) {
  const int ppi = GetScreenPixelsPerInch();
  // A twip is 1/1440 inch, so at 96 pixels per inch one twip is 96 / 1440, about 0.067 pixels.
  FPixelsPerTwip = ppi / 1440.0;
  FRVStyle = FRVData->GetRVStyle();
  if (!FRVStyle) throw EDaruZadeError(QStringLiteral("RTF needs a style sheet"));
  reader.PixelsPerInch = ppi;
  reader.ConvertHighlight = TRVRTFHighlightConvert(FConvertHighlight);
  reader.BasePath = BasePath;
  reader.ExtractMetafileBitmaps = FExtractMetafileBitmaps;
  reader.DefCodePage = FRVStyle->DefCodePage;
  // The reader delivers tabs as separate runs under the same condition, SpacesInTab == 0, that
  // AddTextRun tests before it makes a tab item. The two tests must stay alike.
  reader.TabAsSeparateChar = FRVStyle->SpacesInTab == 0;
  FCurrentKind = rtf_hf_MainText;

  using namespace std::placeholders;
  if (!FIgnoreSequences)
    reader.OnNewSeq = [this](TRVRTFReader&, TRVRTFPosition pos, const QString& name, TRVRTFSeqType type, bool reset,
                             int startFrom) { NewSeq(pos, name, type, reset, startFrom); };
  if (!FIgnoreNotes)
    reader.OnNote = [this](TRVRTFReader&, TRVRTFNoteEventType what, TRVRTFPosition pos) { NoteEvent(what, pos); };
  FLastNoteRef = nullptr;
  // Tables and list markers are read by their own handlers, bound where they are built.
  reader.OnNewText = [this](TRVRTFReader& r, const TRVAnsiString& s, TRVRTFPosition p) { NewText(r, s, p); };
  // Without this handler, Unicode runs do not reach NewUnicodeText at all.
  if (FUnicodeMode != rvruNoUnicode)
    reader.OnNewUnicodeText = [this](TRVRTFReader& r, const TRVUnicodeString& s, TRVRTFPosition p) {
      NewUnicodeText(r, s, p);
    };
  if (!FIgnorePictures) {
    reader.OnNewPicture = [this](TRVRTFReader& r, TRVRTFPicture* pic, std::unique_ptr<TGraphic>& g, TRVRTFPosition p,
                                 const QString& fileName, bool& inserted) {
      NewPicture(r, pic, g, p, fileName, inserted);
    };
    reader.OnImportPicture = [this](TRVRTFReader&, const QString& location, std::unique_ptr<TGraphic>& g,
                                    bool& invalid) { ImportLinkedPicture(location, g, invalid); };
  }
  if (FRVData->IsAssignedOnProgress())
    reader.OnProgress = [this](TRVRTFReader&, TRVRTFProgressStage stage, uint8_t percent) { Progress(stage, percent); };
  else
    reader.OnProgress = nullptr;
  reader.OnTranslateKeyword = [this](TRVRTFReader& r, const TRVAnsiString& kw, int param, bool fParam,
                                     TRVAnsiString& text, bool& doDefault) {
    TranslateKeyword(r, kw, param, fParam, text, doDefault);
  };
  reader.OnRequiredPageBreak = [this](TRVRTFReader&) { RequiredPageBreak(); };
  reader.OnEndParsing = [this](TRVRTFReader&) { EndParsing(); };
  if (!FIgnoreBookmarks) reader.OnBookmarkStart = [this](TRVRTFReader&, const QString& name) { BookmarkStart(name); };
  if (!FIgnoreTables && TableEventHandler)
    reader.OnTable = [this](TRVRTFReader&, TRVRTFTableEventKind kind, bool& processed) {
      TableEventHandler(*this, kind, processed);
    };
  reader.OnUpdateMarker = [this](TRVRTFReader&) { UpdateMarker(); };
  FStyleSheetsRead = 0;
  FStyleSheetMap.reset();
  FRTFTemplates.reset();
  FRTFStyleSheetMap.clear();
  // The source's style templates are collected only when both text and paragraph styles may be
  // added. FStyleSheetMap being non-null marks that this mapping is in use.
  if (FRVData->UseStyleTemplates() && FTextStyleMode == rvrsAddIfNeeded && FParaStyleMode == rvrsAddIfNeeded &&
      !LeavesSourceTemplatesOut()) {
    FStyleSheetMap = std::make_unique<std::vector<int>>();
    reader.OnStyleSheet = [this](TRVRTFReader& r) { StyleSheetRead(r); };
  }
  FLastMarkerRVData = nullptr;
  FLastMarkerIndex = -1;
  FLastMarkerIsList97 = false;
  FOldLevelMap.clear();
  for (std::vector<int>& map : FListTableMaps) map.clear();
  FListTableMapped.fill(false);
  FListStylesBefore.clear();
  FMappedListTables = 0;
  FIgnoreLists = false;
  FSubDataList.clear();
  // -1 means that no table row or cell is being read.
  FCurrentRow = FCurrentCol = -1;

  FPageBreak = false;
  FPageBreakRVData = nullptr;
  NonFirstItemsAdded = 0;
  // The first item goes through InsertFirstRVFItem, which may refuse it or merge it; later ones
  // are inserted directly. InsertItem clears the flag once an item has really been placed.
  FFirstTime = true;
  FailedBecauseOfProtect = false;
  FullReformat = false;
  FAborted = false;
  FCurrentRVData = FRVData;
  FSimpleParaNo = -1;
  // -1 stands for "not given in the RTF"; HeaderFooterEvent replaces it when a default header or
  // footer starts.
  FHeaderYMM = FFooterYMM = -1;
  FPendingBookmark.clear();

  // Headers and footers belong to a load of the main document, not of a cell's or a note's text.
  if (!EditFlag && FRVData->GetAbsoluteRootData() == FRVData) {
    // All targets are checked before the first one is cleared, so a mismatch throws while the
    // headers and footers still have their old content.
    bool any = false;
    for (TCustomRVData* hf : FHFData) {
      if (!hf) continue;
      any = true;
      // With style templates in use, a header must share the main document's templates and, by the
      // next test, its insert mode as well.
      if (FRVData->UseStyleTemplates() && !SharesStyleTemplates(*hf, *FRVData))
        throw EDaruZadeError(TRVError::HeaderStyleTemplates);
      if (FRVData->UseStyleTemplates() != hf->UseStyleTemplates() ||
          (FRVData->UseStyleTemplates() && FRVData->StyleTemplateInsertMode() != hf->StyleTemplateInsertMode()))
        throw EDaruZadeError(TRVError::HeaderStyleTemplateMismatch);
    }
    // Without a target document the event stays unbound, and then the header and footer distances
    // are not read either.
    if (any) {
      for (TCustomRVData* hf : FHFData)
        if (hf) hf->Clear();
      reader.OnHeaderFooter = [this](TRVRTFReader&, TRVRTFHeaderFooterType t, bool starting, bool& supported) {
        HeaderFooterEvent(t, starting, supported);
      };
    }
  }
}

// Drops what was needed only during the read and places a bookmark that is still waiting. It runs
// after failed reads too, so it must cope with half-built state and must not let the marker update
// throw.
void TRVRTFReaderProperties::Finish() {
  if (FReader) {
    try {
      UpdateMarker();
    } catch (...) {
      // The read has failed already; the marker keeps the values it was made with.
    }
  }
  FLastMarkerRVData = nullptr;
  FLastMarkerIndex = -1;
  FOldLevelMap.clear();
  for (std::vector<int>& map : FListTableMaps) map.clear();
  FStyleSheetMap.reset();
  FRTFTemplates.reset();
  FRTFStyleSheetMap.clear();
  FCurrentRVData = FRVData;
  // Innermost first: a nested table's scratch rows hang on a cell of the table around it.
  while (!FSubDataList.empty()) FSubDataList.pop_back();
  FCurrentRow = FCurrentCol = -1;
  FCurrentKind = rtf_hf_MainText;
  // A bookmark after the last text marks the place after it: the next item, or the end of the document.
  if (!FPendingBookmark.isEmpty() && !EditFlag && FRVData && !FAborted) {
    // If the text was inserted before an existing item, that item takes the bookmark, unless it
    // already has a checkpoint, which is kept. With nothing after the insertion point the bookmark
    // goes to the end of the document.
    if (FInsertPoint >= 0 && FInsertPoint < FRVData->ItemCount()) {
      if (!FRVData->GetItem(FInsertPoint)->Checkpoint)
        FRVData->SetCheckpointInfo(FInsertPoint, int32_t{0}, FPendingBookmark, false);
    } else {
      FRVData->AddNamedCheckpointExTag(FPendingBookmark, false, int32_t{0});
    }
  }
  FPendingBookmark.clear();
}

// ---------------------------------------------------------------------------------------------------------
// Items

TRVRTFPosition TRVRTFReaderProperties::AdjustPosition(TRVRTFPosition position) const {
  // Handlers that look up a paragraph style call this before GetParaNoFor, because a line break
  // turned into a paragraph must take the current paragraph style and not that of the item before
  // it.
  return FLineBreaksAsParagraphs && position == rtf_ts_NewLine ? rtf_ts_NewPara : position;
}

// Items that do not open a paragraph belong to the paragraph before them, so they take its number
// from the preceding item. In the main document that is the item before FInsertPoint, since
// existing content may follow; elsewhere it is the last item. Style 0 is used when nothing
// precedes.
int TRVRTFReaderProperties::GetParaNoFor(TRVRTFPosition position) {
  if (position == rtf_ts_NewPara) return GetCurrentParaNo();
  if (FCurrentRVData == FRVData) {
    if (FInsertPoint > 0 && FInsertPoint <= FRVData->ItemCount()) return FRVData->GetItem(FInsertPoint - 1)->ParaNo;
    return 0;
  }
  const int count = FCurrentRVData->ItemCount();
  return count > 0 ? FCurrentRVData->GetItem(count - 1)->ParaNo : 0;
}

void TRVRTFReaderProperties::InsertItem(TRVRawByteString& text, std::unique_ptr<TCustomRVItemInfo> item,
                                        TRVRTFPosition position) {
  // After the document has refused the first item, nothing more may be added, even if further
  // handlers still run.
  if (FAborted) return;
  position = AdjustPosition(position);
  // The record refers to the last item placed, so each new item cancels it before possibly setting
  // it again.
  FTableSeparatorRVData = nullptr;
  FTableSeparatorIndex = -1;
  const auto lastIsTable = [this] {
    if (FCurrentRVData == FRVData)
      return FInsertPoint > 0 && FInsertPoint <= FRVData->ItemCount() &&
             FRVData->GetItem(FInsertPoint - 1)->StyleNo == rvsTable;
    const int count = FCurrentRVData->ItemCount();
    return count > 0 && FCurrentRVData->GetItem(count - 1)->StyleNo == rvsTable;
  };
  // A separator is the empty text item that carries a page break directly after a table. This is
  // tested here because FPageBreak is cleared further down, and the table stops being the last
  // item once this one is in.
  const bool separator = position == rtf_ts_NewPara && item->StyleNo >= 0 && text.isEmpty() && FReader &&
                         FReader->BareAfterTable() && FPageBreak && FPageBreakRVData == FCurrentRVData &&
                         lastIsTable();
  // Runs on every way out, after the item has its final index. In the main document FInsertPoint
  // has by then moved past the item, hence the - 1.
  const auto recordSeparator = qScopeGuard([&] {
    if (!separator || FAborted) return;
    FTableSeparatorRVData = FCurrentRVData;
    FTableSeparatorIndex = FCurrentRVData == FRVData ? FInsertPoint - 1 : FCurrentRVData->ItemCount() - 1;
  });
  // The two flags exclude each other: continuing sets rvioSameAsPrev, a line break sets rvioBR,
  // and a new paragraph has neither. Where AllowNewPara is false, a new paragraph is reduced to a
  // line break.
  if (position == rtf_ts_ContinuePara) {
    item->ItemOptions = (item->ItemOptions | rvioSameAsPrev) & ~TRVItemOptions(rvioBR);
  } else if (position == rtf_ts_NewLine || !AllowNewPara) {
    item->ItemOptions = (item->ItemOptions | rvioBR) & ~TRVItemOptions(rvioSameAsPrev);
  } else {
    StartParagraph(*item);
    // A list marker has to stand before the first item of its paragraph, so it is inserted first.
    // Markers and tables do not get one themselves.
    if (item->StyleNo != rvsListMarker && item->StyleNo != rvsTable && !FIgnoreLists) {
      const bool marked = InsertMarkerIfNeeded(item->ParaNo);
      if (FAborted) return;
      // The item continues the paragraph its marker started.
      if (marked) item->ItemOptions = (item->ItemOptions | rvioSameAsPrev) & ~TRVItemOptions(rvioBR);
    }
  }
  // A table carries the hidden state of its rows.
  if (auto* nonText = dynamic_cast<TRVNonTextItemInfo*>(item.get());
      nonText && item->StyleNo != rvsTable && CharProps().Hidden)
    nonText->Hidden = true;
  // Taken out of the field at once, so that the name is placed on one item and not repeated on the
  // next.
  const QString bookmark = FPendingBookmark;
  FPendingBookmark.clear();
  // The break waits for an item of the same document in which it was read. One met in the body is
  // therefore not used up by a header or a table cell read in between.
  if (FPageBreak && FPageBreakRVData == FCurrentRVData) {
    // A document that breaks no page (an open table cell's) reads "\page" as nothing.
    if (FCurrentRVData && FCurrentRVData->SupportsPageBreaks()) item->SetPageBreakBefore(true);
    FPageBreak = false;
    FPageBreakRVData = nullptr;
  }
  auto placeBookmark = [&](TCustomRVData* data, int itemNo) {
    if (!bookmark.isEmpty()) data->SetCheckpointInfo(itemNo, int32_t{0}, bookmark, false);
  };

  if (FCurrentRVData != FRVData) {
    TCustomRVData* data = FCurrentRVData;
    const int count = data->ItemCount();
    // The first item of a document, and one after a full-width item such as a table, cannot
    // continue a line. This overrides the flags chosen from the position above.
    if (count == 0 || IsFullWidth(data->GetItem(count - 1))) StartParagraph(*item);
    // Read before the move below, after which item is empty.
    const bool marker = item->StyleNo == rvsListMarker;
    data->AddItemR(text, std::move(item), false);
    placeBookmark(data, data->ItemCount() - 1);
    if (marker) {
      FLastMarkerRVData = data;
      FLastMarkerIndex = data->ItemCount() - 1;
    }
    // The innermost open table data is told that it has received an item.
    if (!FSubDataList.empty()) FSubDataList.back()->ItemAdded();
    return;
  }

  if (FFirstTime) {
    // Only a load forces a new paragraph here. When editing, the item keeps the flags it got from
    // its position, so it can continue the text at the insertion point.
    if (!EditFlag && (FInsertPoint == 0 || IsFullWidth(FInsertPoint > 0 && FInsertPoint <= FRVData->ItemCount()
                                                            ? FRVData->GetItem(FInsertPoint - 1)
                                                            : nullptr)))
      StartParagraph(*item);
    int newListNo = -1;
    int index = FInsertPoint;
    const bool marker = item->StyleNo == rvsListMarker;
    bool fullReformat = false;
    if (!FRVData->InsertFirstRVFItem(index, text, item, EditFlag, fullReformat, newListNo)) {
      // Both flags are set before the throw: recordSeparator and the callers' error code depend on
      // FAborted, and FailedBecauseOfProtect tells the reason.
      FailedBecauseOfProtect = true;
      FAborted = true;
      throw TRVRTFReadAbandoned{};
    }
    FullReformat = FullReformat || fullReformat;
    // index -1: the document took the item into the text at the insertion point.
    if (index >= 0 && index < FRVData->ItemCount()) {
      if (!EditFlag) placeBookmark(FRVData, index);
      FInsertPoint = index;
      // Index stays at the first item while FInsertPoint moves on. If the first item lands at 7,
      // Index is 7 and FInsertPoint 8; two more items bring FInsertPoint to 10 and
      // NonFirstItemsAdded to 2.
      Index = index;
      ++FInsertPoint;
      // When the document merged the item into its text, this is not reached, so the next item is
      // again offered as the first one.
      FFirstTime = false;
      if (marker) {
        FLastMarkerRVData = FRVData;
        FLastMarkerIndex = index;
      }
    }
    return;
  }

  const bool atStart = FInsertPoint == 0;
  // The atStart test must come first, since there is no item before index 0 to look at.
  if (atStart || IsFullWidth(FRVData->GetItem(FInsertPoint - 1))) StartParagraph(*item);
  const bool marker = item->StyleNo == rvsListMarker;
  FRVData->InsertItemAsIsR(FInsertPoint, text, std::move(item), false);
  if (!EditFlag) placeBookmark(FRVData, FInsertPoint);
  if (marker) {
    FLastMarkerRVData = FRVData;
    FLastMarkerIndex = FInsertPoint;
  }
  ++FInsertPoint;
  ++NonFirstItemsAdded;
}

// Removes the page-break item that InsertItem recorded after a table, and returns whether it did.
// The record is cleared first, so it serves for one attempt. The item goes only if it is still the
// last one read into the current document, has no text and no checkpoint, still carries its page
// break and follows a table; otherwise something would be lost.
bool TRVRTFReaderProperties::DropTableSeparator() {
  TCustomRVData* const data = FTableSeparatorRVData;
  const int index = FTableSeparatorIndex;
  FTableSeparatorRVData = nullptr;
  FTableSeparatorIndex = -1;
  if (!data || data != FCurrentRVData || index < 1) return false;
  const bool main = data == FRVData;
  if (index != (main ? FInsertPoint - 1 : data->ItemCount() - 1) || index >= data->ItemCount()) return false;
  const TCustomRVItemInfo* item = data->GetItem(index);
  if (item->StyleNo < 0 || data->ItemLength(index) > 0 || !item->PageBreakBefore() || item->Checkpoint ||
      data->GetItem(index - 1)->StyleNo != rvsTable)
    return false;
  // Only the item goes: the document is being read into, its layout and selection wait for the read to end.
  data->TCustomRVData::DeleteItems(index, 1);
  // The removed item was counted when it was placed, so the insertion point and the count step
  // back with it.
  if (main) {
    --FInsertPoint;
    --NonFirstItemsAdded;
  }
  return true;
}

void TRVRTFReaderProperties::NewText(TRVRTFReader& reader, const TRVAnsiString& text, TRVRTFPosition position) {
  if (FSkipHiddenText && CharProps().Hidden) return;
  // The paragraph the cell's end closes after a nested table is RTF's own, unless it shows something: a
  // bordered one is a line drawn there (a break line is written so), a list item its marker.
  if (text.isEmpty() && FCurrentRVData != FRVData && reader.EndingCell() && !ParaProps().HasBorder() &&
      !ParaIsListItem()) {
    const int count = FCurrentRVData->ItemCount();
    // The full-width item has already ended its paragraph, so an empty item here would show as an
    // extra blank line in the cell.
    if (count > 0 && IsFullWidth(FCurrentRVData->GetItem(count - 1))) return;
  }
  AddTextRun(text, false, position);
}

void TRVRTFReaderProperties::NewUnicodeText(TRVRTFReader& reader, const TRVUnicodeString& text,
                                            TRVRTFPosition position) {
  if (FSkipHiddenText && CharProps().Hidden) return;
  // In mixed mode a run is stored in the font's code page when that loses nothing. Converting
  // there and back must give the same text, because a character replaced by a look-alike would
  // otherwise pass as a success. Other runs stay Unicode.
  if (FUnicodeMode == rvruMixed) {
    const int fontIndex = CharProps().FontIndex;
    if (fontIndex >= 0 && fontIndex < reader.FontTable().Count()) {
      const TRVCodePage cp = reader.GetCurrentCodePage();
      bool ok = false;
      const QByteArray ansi = UnicodeToCodePage(cp, text, &ok);
      if (ok && CodePageToUnicode(cp, ansi) == text) {
        AddTextRun(ansi, false, position);
        return;
      }
    }
  }
  AddTextRun(StringToRawUnicode(text), true, position);
}

// Turns a run into a tab or text item. unicodeRun tells how the bytes in run are encoded, while
// the style found for it decides how they are stored; the two can differ, and the text is then
// converted.
void TRVRTFReaderProperties::AddTextRun(const TRVRawByteString& run, bool unicodeRun, TRVRTFPosition position) {
  position = AdjustPosition(position);
  const int paraNo = GetParaNoFor(position);
  const bool unicode = unicodeRun ? true : FUnicodeMode == rvruOnlyUnicode;
  int styleNo = GetCurrentTextStyleNo(unicode, false, paraNo);
  const bool styleUnicode = FRVStyle->TextStyles().GetItem(styleNo)->Unicode;
  // A raw Unicode tab is the two bytes 09 00. The length is given explicitly because the literal
  // contains a zero byte that would otherwise end it.
  const bool isTab = unicodeRun ? run == QByteArray("\t\0", 2) : run == "\t";
  if (FRVStyle->SpacesInTab == 0 && isTab) {
    auto tab = std::make_unique<TRVTabItemInfo>(FCurrentRVData);
    tab->FTextStyleNo = styleNo;
    tab->ParaNo = paraNo;
    TRVRawByteString empty;
    InsertItem(empty, std::move(tab), position);
    return;
  }
  TRVRawByteString text;
  if (unicodeRun) {
    // Four cases: equal encodings keep the bytes, a Unicode run for a non-Unicode style is
    // narrowed by the reader, and a code page run for a Unicode style is widened with the reader's
    // current code page.
    text = styleUnicode ? run : FReader->UnicodeToAnsi(RawUnicodeToString(run));
  } else if (styleUnicode) {
    text = AnsiToRawUnicode(FReader->GetCurrentCodePage(), run);
  } else {
    text = run;
  }
  auto item = TextItemClass().Create(FCurrentRVData);
  if (styleUnicode) item->ItemOptions |= rvioUnicode;
  text = FCurrentRVData->ReplaceTabs(text, styleNo, styleUnicode);
  QString target, extras, hint;
  if (ParseHyperlinkField(target, extras, hint)) {
    TRVTag tag = int32_t{0};
    int linkStyle = styleNo;
    ReadHyperlink(target, extras, linkStyle, tag, text);
    // The document may return any number as the link's style. One outside the style sheet is
    // ignored and the run keeps its own style, as a text item needs a valid index.
    if (linkStyle >= 0 && linkStyle < FRVStyle->TextStyles().Count()) styleNo = linkStyle;
    item->Tag = tag;
    item->Hint = hint;
  }
  item->StyleNo = styleNo;
  item->ParaNo = paraNo;
  InsertItem(text, std::move(item), position);
}

void TRVRTFReaderProperties::ReadHyperlink(const QString& target, const QString& extras, int& styleNo, TRVTag& tag,
                                           TRVRawByteString& itemText) {
  FCurrentRVData->ReadHyperlink(target, extras, rvlfRTF, styleNo, tag, itemText);
}

bool TRVRTFReaderProperties::InHyperlink() {
  QString target, extras, hint;
  return ParseHyperlinkField(target, extras, hint);
}

// The switch letter after a backslash outside quotes, followed by one space; its argument quoted or not.
static QString HyperlinkSwitch(const QString& extras, QChar letter) {
  // Quotes are tracked so that a backslash inside a quoted argument is not taken for a switch. For
  // \o "Tip" \l x, the letter o gives Tip, and the letter l skips the quoted part and gives x.
  bool inQuotes = false;
  for (qsizetype i = 0; i < extras.size(); ++i) {
    const QChar c = extras[i];
    if (c == u'"' && (i == 0 || extras[i - 1] != u'\\')) inQuotes = !inQuotes;
    if (inQuotes || c != u'\\' || i + 2 >= extras.size()) continue;
    if (extras[i + 1].toLower() != letter || extras[i + 2] != u' ') continue;
    qsizetype p = i + 3;
    QString value;
    if (p < extras.size() && extras[p] == u'"') {
      for (++p; p < extras.size(); ++p) {
        // An escaped quote belongs to the value and does not end it.
        if (extras[p] == u'\\' && p + 1 < extras.size() && extras[p + 1] == u'"') {
          value += u'"';
          ++p;
          continue;
        }
        if (extras[p] == u'"') break;
        value += extras[p];
      }
    } else {
      // An unquoted argument runs to the next space, or to the end if there is none.
      const qsizetype end = extras.indexOf(u' ', p);
      value = extras.mid(p, end < 0 ? -1 : end - p);
    }
    return value;
  }
  return {};
}

// Finds the hyperlink field around the current position and splits it into target, remaining
// switches and hint. It returns false outside a link. The handlers call it for each item, because
// a link is a property of the surrounding field and not an event of its own.
bool TRVRTFReaderProperties::ParseHyperlinkField(QString& target, QString& extras, QString& hint) {
  if (!FReader) return false;
  QString code;
  auto isLink = [](const QString& c) {
    QString t = c.trimmed();
    if (t.startsWith(u'\\')) t.remove(0, 1);
    return t.toUpper().startsWith(u"HYPERLINK");
  };
  const TRVRTFReaderState& current = FReader->RTFState();
  if (current.FieldCode.isEmpty()) return false;
  if (isLink(current.FieldCode)) {
    code = current.FieldCode;
  } else {
    // The current field may be nested in a hyperlink's result, so the enclosing states are
    // searched from the inside out. A state without a field code ends the search.
    for (int i = FReader->SavedStateCount() - 1; i >= 0; --i) {
      const QString& c = FReader->SavedState(i).FieldCode;
      if (c.isEmpty()) return false;
      if (isLink(c)) {
        code = c;
        break;
      }
    }
  }
  if (code.isEmpty()) return false;
  code = code.trimmed();
  if (code.startsWith(u'\\')) code.remove(0, 1);
  if (!code.toUpper().startsWith(u"HYPERLINK")) return false;
  int start = 0, len = 0;
  // A switch before any argument ends the search: "HYPERLINK \l x" has no target but its location.
  target = TRVRTFReader::GetFieldCommandValueEx(code, start, len, false);
  QString rest = code;
  if (len > 0) rest.remove(start - 1, len);  // the position is 1-based
  // The keyword HYPERLINK has nine letters; what follows it, less the target, is the list of
  // switches.
  extras = rest.mid(9).trimmed();
  // Doubled backslashes collapse, scanning from the end.
  for (qsizetype i = target.size() - 1; i > 0; --i) {
    if (target[i] == u'\\' && target[i - 1] == u'\\') {
      target.remove(i, 1);
      // The extra step skips the backslash that was kept, so it cannot pair with the one before
      // it. Four in a row thus become two, not one.
      --i;
    }
  }
  hint = HyperlinkSwitch(extras, u'o');
  QString location = HyperlinkSwitch(extras, u'l');
  // The location is joined to the target as a fragment: with an empty target, \l x gives #x. This
  // comes before the base path step, so that a link within the document is recognised by its # and
  // gets no path.
  if (!location.isEmpty()) {
    if (!location.startsWith(u'#')) location.prepend(u'#');
    target += location;
  }
  target = DecodeURLPercent(target, false);
  if (FBasePathLinks && !target.isEmpty() && !target.startsWith(u'#')) {
    const bool uncLike = target.size() >= 2 && (target[0] == u'\\' || target[0] == u'/') && target[1] == target[0];
    // A colon alone does not make a target absolute. It must also look like a URL or have the
    // colon in second place, as a drive letter does.
    const bool absolute = target.contains(u':') && (LooksLikeURL(target) || (target.size() > 1 && target[1] == u':'));
    if (!uncLike && !absolute) {
      // A target starting with a single slash is relative to the root of the base path, others to
      // the base path itself. With C:/docs/ as base path, a.rtf becomes C:/docs/a.rtf.
      if (target.startsWith(u'\\') || target.startsWith(u'/'))
        target.prepend(GetPathRoot(BasePath));
      else
        target.prepend(BasePath);
    }
  }
  return true;
}

// Makes an item from a picture, through the application's OnCustomImageItem if set, and then
// applies link, size and paragraph. inserted is set only after the item has been placed; the early
// returns leave it as the caller had it.
void TRVRTFReaderProperties::NewPicture(TRVRTFReader&, TRVRTFPicture* picture, std::unique_ptr<TGraphic>& graphic,
                                        TRVRTFPosition position, const QString& fileName, bool& inserted) {
  if (FSkipHiddenText && CharProps().Hidden) return;
  position = AdjustPosition(position);
  QString target, extras, hint;
  const bool link = ParseHyperlinkField(target, extras, hint);
  std::unique_ptr<TCustomRVItemInfo> item;
  TRVRawByteString name;
  if (OnCustomImageItem) {
    // lifetime: the reader's handlers are its importing document's, which holds the reader till the read ends
    OnCustomImageItem(FCurrentRVData, graphic, link, item, picture, fileName, name);
    graphic.reset();
    // The application decides alone here: returning no item drops the picture, without a
    // substitute.
    if (!item) return;
    if (link) {
      int styleNo = item->StyleNo;
      TRVTag tag = item->Tag;
      ReadHyperlink(target, extras, styleNo, tag, name);
      item->StyleNo = styleNo;
      item->Tag = tag;
    }
  } else {
    // A group without picture data (a linked picture not stored) leaves an empty graphic: it is missing too.
    if (graphic && graphic->Empty()) graphic.reset();
    if (!graphic) {
      // For a missing picture marked ShpPict nothing is shown; others get the style sheet's
      // invalid-picture image in their place.
      if (picture && picture->ShpPict) return;
      graphic = CurrentGraphicHandler().CreateGraphicByType(rvgtBitmap);
      if (graphic) graphic->Assign(FRVStyle->InvalidPicture());
      if (!graphic) return;
    }
    if (link) {
      int styleNo = rvsPicture;
      TRVTag tag = int32_t{0};
      ReadHyperlink(target, extras, styleNo, tag, name);
      // ReadHyperlink may have changed the style number, so the item type is made from the result.
      // If that is not a graphic item, it is discarded and a plain picture without the link is
      // used below.
      std::unique_ptr<TCustomRVItemInfo> made = CreateItemByStyleNo(FCurrentRVData, styleNo);
      if (auto* gi = dynamic_cast<TRVGraphicItemInfo*>(made.get())) {
        made.release();
        item.reset(gi);
        gi->SetImage(std::move(graphic), FCurrentRVData);
        gi->Tag = tag;
      }
    }
    if (!item) item = std::make_unique<TRVGraphicItemInfo>(FCurrentRVData, std::move(graphic), rvvaBaseline);
  }
  // The application's item too takes the document's units and the size the RTF gives.
  if (FRVStyle->Units == rvstuTwips) item->ConvertToDifferentUnits(rvstuTwips, FRVStyle, false);
  auto* pictureItem = dynamic_cast<TRVGraphicItemInfo*>(item.get());
  if (picture && pictureItem && pictureItem->Image()) {
    const TGraphic* g = pictureItem->Image();
    const bool meta = CurrentGraphicHandler().IsVectorGraphic(g);
    const bool scaled = meta || picture->PicScaleX != 100 || picture->PicScaleY != 100;
    // A size is stored only if the RTF asks for one or the graphic is a vector image. An unscaled
    // bitmap without a suggested size keeps its natural size.
    if (scaled || picture->SuggestedWidthTw > 0 || picture->SuggestedHeightTw > 0) {
      const int gw = FRVStyle->PixelsToUnits(g->Width()), gh = FRVStyle->PixelsToUnits(g->Height());
      const int w = picture->SuggestedWidthTw > 0 ? FRVStyle->TwipsToUnits(picture->SuggestedWidthTw) : gw;
      const int h = picture->SuggestedHeightTw > 0 ? FRVStyle->TwipsToUnits(picture->SuggestedHeightTw) : gh;
      // The scale is a percentage of the suggested or natural size: a width of 200 with PicScaleX
      // 50 gives 100. At 100 percent a side is set only when it differs from the natural one.
      if (scaled || w != gw) pictureItem->ImageWidth = RV_Round(w / 100.0 * picture->PicScaleX);
      if (scaled || h != gh) pictureItem->ImageHeight = RV_Round(h / 100.0 * picture->PicScaleY);
    }
  }
  item->ParaNo = GetParaNoFor(position);
  item->Hint = hint;
  if (FStoreImagesFileNames && !fileName.isEmpty()) item->SetExtraStrProperty(rvespImageFileName, fileName);
  InsertItem(name, std::move(item), position);
  inserted = true;
}

void TRVRTFReaderProperties::ImportLinkedPicture(const QString& location, std::unique_ptr<TGraphic>& graphic,
                                                 bool& invalid) {
  graphic = FCurrentRVData->ImportPicture(location, 0, 0, invalid);
}

void TRVRTFReaderProperties::NewSeq(TRVRTFPosition position, const QString& seqName, TRVRTFSeqType type, bool reset,
                                    int startFrom) {
  if (FSkipHiddenText && CharProps().Hidden) return;
  position = AdjustPosition(position);
  QString name = seqName;
  // A sequence in the RTF with one of these two names, in any letter case, gets a leading
  // underscore, so it cannot coincide with the name itself: @footnote@ becomes _@footnote@.
  if (name.compare(u"@footnote@", Qt::CaseInsensitive) == 0 || name.compare(u"@endnote@", Qt::CaseInsensitive) == 0)
    name.prepend(u'_');
  const int paraNo = GetParaNoFor(position);
  const int styleNo = GetCurrentTextStyleNo(FUnicodeMode != rvruNoUnicode, false, paraNo);
  // The cast keeps the number, so TRVRTFSeqType and TRVSeqType must list their values in the same
  // order.
  auto item = std::make_unique<TRVSeqItemInfo>(FCurrentRVData, name, TRVSeqType(type), styleNo, startFrom, reset);
  TRVRawByteString text;
  QString target, extras, hint;
  if (ParseHyperlinkField(target, extras, hint)) {
    item->Hint = hint;
    int linkStyle = item->GetAssociatedTextStyleNo();
    TRVTag tag = int32_t{0};
    ReadHyperlink(target, extras, linkStyle, tag, text);
    if (linkStyle >= 0 && linkStyle < FRVStyle->TextStyles().Count()) item->SetAssociatedTextStyleNo(linkStyle);
    item->Tag = tag;
  }
  item->ParaNo = paraNo;
  InsertItem(text, std::move(item), position);
}

// Redirects items to a header or footer document when one starts and back to the main document
// when it ends. Without a document for this kind, FCurrentKind stays at the main text and the
// matching end event changes nothing.
void TRVRTFReaderProperties::HeaderFooterEvent(TRVRTFHeaderFooterType hfType, bool starting, bool& supported) {
  if (starting) {
    // The distances are the document's, read also when only the other part has a document to receive it.
    const TRVRTFSectionProperties& sect = FReader->RTFState().SectProps;
    // Converts twips to millimetres: 1440 twips, one inch, give 1440 * 127 / 7200 = 25.4 before
    // rounding. The first-page and left-page kinds do not change these values.
    if (hfType == rtf_hf_Header) FHeaderYMM = RV_Round(sect.HeaderYTw * 127.0 / 7200);
    if (hfType == rtf_hf_Footer) FFooterYMM = RV_Round(sect.FooterYTw * 127.0 / 7200);
    if (TCustomRVData* data = GetHFRVData(hfType)) {
      FCurrentRVData = data;
      // Cleared at each start, so when a kind occurs again, for example in a later section, the
      // last one read remains.
      data->Clear();
      supported = true;
      FCurrentKind = hfType;
    }
  } else if (FCurrentKind != rtf_hf_MainText) {
    // Must run before FCurrentRVData is switched back, as it joins the items of the header or
    // footer just finished.
    FCurrentRVData->MassSimpleConcateAll();
    FCurrentRVData = FRVData;
    FCurrentKind = rtf_hf_MainText;
  }
  // Style lookups in the handlers go through FRVStyle, so it follows the current document. If that
  // has no style sheet, the previous one stays in use.
  if (TRVStyle* style = FCurrentRVData->GetRVStyle()) FRVStyle = style;
}

// Only notes the request. InsertItem puts the break on the next item added to this same document.
void TRVRTFReaderProperties::RequiredPageBreak() {
  FPageBreak = true;
  FPageBreakRVData = FCurrentRVData;
}

void TRVRTFReaderProperties::EndParsing() {
  // Page setup is taken over only by a load into an empty document; inserted RTF must not change
  // the page of the document around it.
  if (EditFlag || InsertFlag || !FReader) return;
  // A cell's or a note's text loaded from RTF is not the whole document: the page and the footnote
  // numbering stay the main document's own.
  if (FRVData->GetAbsoluteRootData() != FRVData) return;
  if (FReadDocParameters) {
    if (TRVDocParameters* params = FRVData->GetAbsoluteRootData()->GetDocParameters(true)) {
      const TRVRTFDocProperties& doc = FReader->DocProps();
      params->PageWidth = params->FromTwips(doc.PaperWidthTw);
      params->PageHeight = params->FromTwips(doc.PaperHeightTw);
      params->LeftMargin = params->FromTwips(doc.LeftMarginTw);
      params->RightMargin = params->FromTwips(doc.RightMarginTw);
      params->TopMargin = params->FromTwips(doc.TopMarginTw);
      params->BottomMargin = params->FromTwips(doc.BottomMarginTw);
      params->ZoomPercent = doc.ViewScale;
      params->FacingPages = doc.FacingPages;
      params->MirrorMargins = doc.MirrorMargins;
      params->Author = doc.Author;
      params->Title = doc.Title;
      params->Comments = doc.Comments;
      params->ZoomMode = doc.ZoomKind == rtf_zk_FullPage  ? rvzmFullPage
                         : doc.ZoomKind == rtf_zk_BestFit ? rvzmPageWidth
                                                          : rvzmCustom;
      params->Orientation = doc.Landscape ? poLandscape : poPortrait;
      // These are the section properties in force at the end of the parse.
      const TRVRTFSectionProperties& sect = FReader->RTFState().SectProps;
      // Zero or less counts as not given, and the document then keeps its own distance.
      if (sect.FooterYTw > 0) params->FooterY = params->FromTwips(sect.FooterYTw);
      if (sect.HeaderYTw > 0) params->HeaderY = params->FromTwips(sect.HeaderYTw);
      params->TitlePage = sect.HasTitlePage;
    }
  }
  if (!FIgnoreNotes) FRVStyle->FootnotePageReset = FReader->DocProps().FootnotePageRestart;
}

void TRVRTFReaderProperties::Progress(TRVRTFProgressStage stage, uint8_t percent) {
  // The stage is passed on by number, so both stage enums must have the same order.
  FRVData->DoProgress(rvloRTFRead, TRVProgressStage(stage), percent);
}

}  // namespace tavrino::rv

namespace tavrino::rv {

namespace {

// Appends through the control's reader settings, then joins what the read left apart (runs of one style in
// groups of their own): from the item before the first new one to the end.
TRVRTFErrorCode AppendRTF(TCustomRVData& data,
                          const std::function<TRVRTFErrorCode(TRVRTFReaderProperties&)>& read) {
  // A document without reader properties cannot be read into; it is left untouched and the error
  // code reports it.
  TRVRTFReaderProperties* props = data.GetRTFReadProperties();
  if (!props) return rtf_ec_Assertion;
  // Index of the last old item, so that the first new text can join it: with five items it is 4.
  // For an empty document it is -1, which is raised to 0 below.
  const int before = data.ItemCount() - 1;
  const TRVRTFErrorCode result = read(*props);
  data.MergeAdjacentItemsInRange(std::max(before, 0), data.ItemCount() - 1);
  return result;
}

}  // namespace

TRVRTFErrorCode LoadRTFFromStream(TCustomRVData& data, QIODevice& stream) {
  return AppendRTF(data, [&](TRVRTFReaderProperties& props) { return props.ReadFromStream(stream, &data, false); });
}

TRVRTFErrorCode LoadRTF(TCustomRVData& data, const QString& fileName) {
  return AppendRTF(data, [&](TRVRTFReaderProperties& props) {
    const QString dir = QFileInfo(fileName).absolutePath();
    // ParseHyperlinkField puts the base path directly before a relative target, so it must end in
    // a slash. A root directory already does and gets no second one.
    props.BasePath = dir.endsWith(u'/') ? dir : dir + u'/';
    // Cleared on every way out, so a later read from a stream does not resolve its links against
    // this file's folder.
    const auto clear = qScopeGuard([&] { props.BasePath.clear(); });
    return props.ReadFromFile(fileName, &data, false);
  });
}

}  // namespace tavrino::rv
