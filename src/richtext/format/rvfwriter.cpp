#include "richtext/format/rvfwriter.h"

#include <QBuffer>
#include <QFile>
#include <QScopeGuard>
#include <charconv>
#include <utility>
#include <stdexcept>

#include "platform/base/errors.h"
#include "platform/base/safefile.h"
#include "richtext/base/rvfprimitives.h"
#include "richtext/base/rvtext.h"
#include "richtext/base/rvunits.h"
#include "richtext/base/rvbitmap.h"
#include "richtext/document/rvback.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvfstylerefs.h"
#include "richtext/document/rvitemlist.h"
#include "richtext/document/rvlayout.h"
#include "richtext/document/rvmarker.h"
#include "richtext/style/rvdocparams.h"
#include "richtext/style/rvstyle.h"
#include "richtext/style/rvstylestream.h"

namespace tavrino::rv {

namespace {

QByteArray Num(int v) { return QByteArray::number(v); }

void AppendNum(QByteArray& out, int v) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof(digits), v).ptr;
  out.append(digits, end - digits);
}

// The header line of a text record, built in one buffer and written with its line end in one go:
// style, item count, paragraph, options, read type, tag and hint.
void WriteTextHeader(QIODevice& stream, const QByteArray& styleNo, int count, const QByteArray& paraNo, int options,
                     int readType, const QByteArray& tag, const QByteArray& hint) {
  QByteArray line;
  line.reserve(styleNo.size() + paraNo.size() + tag.size() + hint.size() + 40);
  line.append(styleNo);
  line.append(' ');
  AppendNum(line, count);
  line.append(' ');
  line.append(paraNo);
  line.append(' ');
  AppendNum(line, options);
  line.append(' ');
  AppendNum(line, readType);
  line.append(' ');
  line.append(tag);
  line.append(hint);
  line.append(RVFLineEnd);
  WriteTextToStream(stream, line);
}

QByteArray Fields(std::initializer_list<int> values) {
  QByteArray s;
  for (int v : values) {
    if (!s.isEmpty()) s += ' ';
    s += Num(v);
  }
  return s;
}

// The hint at the end of a text record's header: quoted, inner quotes doubled; nothing without one.
QByteArray HintField(const QString& hint) {
  if (hint.isEmpty()) return QByteArray();
  QString quoted = hint;
  quoted.replace(u'"', QStringLiteral("\"\""));
  return " \"" + EncodeRVFString(quoted) + '"';
}

class TRVFWriter {
 public:
  TRVFWriter(TCustomRVData& data, QIODevice& stream) : FData(data), FStream(stream) {
    FStyle = data.GetRVStyle();
    FOptions = data.GetRVFOptions();
    FBinary = (FOptions & rvfoSaveBinary) != 0;
    FUseNames = (FOptions & rvfoUseStyleNames) != 0;
    FTagsArePChars = data.TagsArePChars();
  }

  // False when a chosen sub-document that writes the selection fails.
  bool Write(TRVFSaveScope scope, TColor color, const TRVBackground* background, const TRVLayoutInfo* layout,
             bool root);

 private:
  struct Pending {
    std::vector<const TCustomRVItemInfo*> Items;
    int ParaNo = 0;
    int ReadType = 0;
  };

  void WriteLine(const QByteArray& s) { WriteLineToStream(FStream, s); }
  void WriteDocData(int subtype, int dataCount, int readType) {
    WriteLine(Fields({rvsDocProperty, dataCount, 0, 0, readType, 0, subtype}));
  }
  void WriteCollection(int subtype, const QByteArray& collection);
  void WriteCheckpoint(const TRVCPInfo* cp);
  void WriteBackground(TColor color, const TRVBackground& background);
  void WriteItems(TRVFSaveScope scope, int startItemNo, int startOffs, int endItemNo, int endOffs);
  void WriteNonTextItem(int itemNo, TCustomRVItemInfo* item, int paraNo, TRVFSaveScope scope);
  // One text record of one line: the characters [fromOffs, toOffs) of a text item, or no characters in the
  // associated text style of a non-text item.
  void WritePartialText(int itemNo, int fromOffs, int toOffs, bool keepParaNo);
  // A non-text item whose text style the caret takes beside it: at a selection's edge it stands for an empty
  // text in that style.
  bool CarriesTextStyle(const TCustomRVItemInfo* item) const {
    return item->StyleNo < 0 && item->GetAssociatedTextStyleNo() >= 0 && item->GetBoolValue(rvbpSwitchToAssStyleNo);
  }
  void WriteMarkerState(int startItemNo);
  void WriteExtraDocuments();
  void FillPageLayout(TRVLayoutInfo& layout, int startItemNo, int startOffs, int endItemNo, int endOffs);
  void FlushText();
  bool CanJoin(const TCustomRVItemInfo* item) const;
  int TextReadType(const QByteArray& s, bool unicode) const;
  int TextReadType(const TCustomRVItemInfo* item) const {
    return TextReadType(item->ItemText, (item->ItemOptions & rvioUnicode) != 0);
  }

  TCustomRVData& FData;
  QIODevice& FStream;
  TRVStyle* FStyle = nullptr;
  TRVFOptions FOptions = 0;
  bool FBinary = false;
  bool FUseNames = false;
  bool FTagsArePChars = false;
  Pending FPending;
  // The next record continues the line of the list marker a selection's paragraph began with.
  bool FForceSameAsPrev = false;
  int* FProgress = nullptr;  // the percentage last told, while a long save of a root document reports it
};

void TRVFWriter::WriteCollection(int subtype, const QByteArray& collection) {
  WriteDocData(subtype, 2, FBinary ? 2 : 0);
  WriteLine(QByteArray());  // the style sheet's component name; ours have none
  WriteBlockLine(FStream, collection, FBinary);
}

void TRVFWriter::WriteCheckpoint(const TRVCPInfo* cp) {
  if (!cp) return;
  WriteLine(Fields({rvsCheckpoint, 1, 0, 0, 0}) + ' ' + FormatRVFTag(FTagsArePChars, cp->Tag) + ' ' +
            Num(cp->RaiseEvent ? 1 : 0) + ' ' + Num(cp->Persistent ? 1 : 0));
  WriteLine(EncodeRVFString(cp->Name));
}

void TRVFWriter::WriteBackground(TColor color, const TRVBackground& background) {
  QByteArray bytes;
  if (background.Style != bsNoBitmap && background.Image && !background.Image->Empty())
    bytes = GraphicToString(*background.Image);
  if (bytes.isEmpty()) {
    WriteLine(Fields({rvsBack, 0, -1, 0, 0, 0, int(background.Style), int(color)}));
    return;
  }
  WriteLine(Fields({rvsBack, 2, 0, 0, FBinary ? 2 : 0, 0, int(background.Style), int(color)}));
  WriteLine(background.Image->ClassType()->Name);
  WriteBlockLine(FStream, bytes, FBinary);
}

int TRVFWriter::TextReadType(const QByteArray& s, bool unicode) const {
  // A line end would end an 8-bit line early, and U+2029 ends a binary Unicode line: such text goes as
  // hexadecimal text, which the reader takes in either mode.
  if (!unicode) return s.contains('\r') || s.contains('\n') ? 3 : 0;
  if (!FBinary) return 3;
  for (qsizetype i = 0; i + 1 < s.size(); i += 2)
    if (uint8_t(s[i]) == 0x29 && uint8_t(s[i + 1]) == 0x20) return 3;
  return 0;
}

bool TRVFWriter::CanJoin(const TCustomRVItemInfo* item) const {
  if (FPending.Items.empty() || item->StyleNo < 0 || item->SameAsPrev() || item->Checkpoint) return false;
  const TCustomRVItemInfo* first = FPending.Items.front();
  return item->StyleNo == first->StyleNo && item->ParaNo == FPending.ParaNo &&
         (item->ItemOptions & 63) == (first->ItemOptions & 63) && SameItemTags(item->Tag, first->Tag, FTagsArePChars) &&
         item->Hint == first->Hint && TextReadType(item) == FPending.ReadType;
}

void TRVFWriter::FlushText() {
  if (FPending.Items.empty()) return;
  const TCustomRVItemInfo* first = FPending.Items.front();
  WriteCheckpoint(first->Checkpoint);
  size_t from = 0;
  if (std::exchange(FForceSameAsPrev, false)) {
    // Alone, continuing the marker's line.
    WriteTextHeader(FStream, FormatRVFStyleNo(FStyle, FUseNames, first->StyleNo), 1, "-1",
                    rvioSameAsPrev | (first->ItemOptions & rvioUnicode), FPending.ReadType,
                    FormatRVFTag(FTagsArePChars, first->Tag), QByteArray());
    WriteRVFItemTextLine(FStream, first->ItemText, (first->ItemOptions & rvioUnicode) != 0, FPending.ReadType == 3);
    from = 1;
  }
  if (from < FPending.Items.size())
    WriteTextHeader(FStream, FormatRVFStyleNo(FStyle, FUseNames, first->StyleNo), int(FPending.Items.size() - from),
                    FormatRVFParaNo(FStyle, FUseNames, FPending.ParaNo), first->ItemOptions & 63, FPending.ReadType,
                    FormatRVFTag(FTagsArePChars, first->Tag), HintField(first->Hint));
  for (size_t i = from; i < FPending.Items.size(); ++i) {
    const TCustomRVItemInfo* item = FPending.Items[i];
    WriteRVFItemTextLine(FStream, item->ItemText, (item->ItemOptions & rvioUnicode) != 0, FPending.ReadType == 3);
  }
  FPending.Items.clear();
}

void TRVFWriter::WriteNonTextItem(int itemNo, TCustomRVItemInfo* item, int paraNo, TRVFSaveScope scope) {
  WriteCheckpoint(item->Checkpoint);
  auto* marker = item->StyleNo == rvsListMarker ? static_cast<TRVMarkerItemInfo*>(item) : nullptr;
  if (marker && (scope == rvfss_Page || scope == rvfss_FromPage || scope == rvfss_FullInPage)) {
    // A saved page starts its numbering where the page's markers stand.
    const int oldStart = marker->StartFrom;
    const bool oldReset = marker->Reset;
    marker->StartFrom = marker->Counter;
    marker->Reset = true;
    struct Restore {
      TRVMarkerItemInfo* M;
      int Start;
      bool Reset;
      ~Restore() {
        M->StartFrom = Start;
        M->Reset = Reset;
      }
    } restore{marker, oldStart, oldReset};
    item->SaveRVF(FStream, &FData, itemNo, paraNo, item->ItemText, nullptr, std::exchange(FForceSameAsPrev, false));
    return;
  }
  // A printed page saves only its piece of an item split over pages; from a page on, an item continued from
  // the page before is saved from its piece on.
  const TRVMultiDrawItemPart* part =
      scope == rvfss_Page || scope == rvfss_FromPage ? FData.GetSavedPagePart(itemNo) : nullptr;
  item->SaveRVF(FStream, &FData, itemNo, paraNo, item->ItemText, part, std::exchange(FForceSameAsPrev, false));
}

void TRVFWriter::WritePartialText(int itemNo, int fromOffs, int toOffs, bool keepParaNo) {
  const TCustomRVItemInfo* item = FData.GetItem(itemNo);
  const bool isText = item->StyleNo >= 0;
  const int styleNo = isText ? item->StyleNo : item->GetAssociatedTextStyleNo();
  bool unicode = (item->ItemOptions & rvioUnicode) != 0;
  if (!isText && FStyle && styleNo < FStyle->TextStyles().Count()) unicode = FStyle->TextStyles().Items(styleNo)->Unicode;
  // A piece of a text is protected from holding line ends as the whole text is.
  const TRVRawByteString text =
      isText ? ItemTextCopy(item->ItemText, fromOffs, toOffs - fromOffs, item->ItemOptions) : TRVRawByteString();
  const int readType = TextReadType(text, unicode);
  const bool cutAtStart = fromOffs > FData.GetOffsBeforeItem(itemNo);
  int paraNo = item->ParaNo;
  if (cutAtStart || item->SameAsPrev()) paraNo = keepParaNo ? item->ParaNo : -1;
  if (std::exchange(FForceSameAsPrev, false)) paraNo = -1;
  if (!cutAtStart) WriteCheckpoint(item->Checkpoint);
  int options = item->ItemOptions & 63;
  if (unicode) options |= rvioUnicode;
  else options &= ~rvioUnicode;
  if (paraNo == -1) options = (options | rvioSameAsPrev) & ~rvioBR;
  else options &= ~rvioSameAsPrev;
  WriteTextHeader(FStream, FormatRVFStyleNo(FStyle, FUseNames, styleNo), 1, FormatRVFParaNo(FStyle, FUseNames, paraNo),
                  options, readType, FormatRVFTag(FTagsArePChars, item->Tag), HintField(item->Hint));
  WriteRVFItemTextLine(FStream, text, unicode, readType == 3);
}

void TRVFWriter::WriteItems(TRVFSaveScope scope, int startItemNo, int startOffs, int endItemNo, int endOffs) {
  if (startItemNo < 0 || endItemNo < startItemNo) return;
  if (SelectionInsideItem(FData, scope == rvfss_Selection, startItemNo, endItemNo)) {
    // The selection lies inside the item: the item saves what of it is selected.
    TCustomRVItemInfo* item = FData.GetItem(startItemNo);
    WriteCheckpoint(item->Checkpoint);
    item->SaveRVFSelection(FStream, &FData, startItemNo, item->ParaNo);
    return;
  }
  const bool pageScope = scope == rvfss_Page || scope == rvfss_FromPage;
  if (startItemNo == endItemNo && FData.GetItem(startItemNo)->StyleNo >= 0 &&
      (startOffs > FData.GetOffsBeforeItem(startItemNo) || endOffs < FData.GetOffsAfterItem(endItemNo))) {
    WritePartialText(startItemNo, startOffs, endOffs, pageScope);
    return;
  }
  const bool selection = scope == rvfss_Selection;
  // The first item is written from StartOffs when it is a text, or when the selection starts after an item
  // that carries a text style at its line's end (the pasted text keeps the style the caret had there).
  const auto firstWrittenPartially = [&] {
    const TCustomRVItemInfo* item = FData.GetItem(startItemNo);
    const bool lineEnd = startItemNo + 1 >= FData.ItemCount() || FData.IsFromNewLine(startItemNo + 1);
    return (startOffs > FData.GetOffsBeforeItem(startItemNo) || pageScope) &&
           (item->StyleNo >= 0 ||
            (selection && CarriesTextStyle(item) && startOffs >= FData.GetOffsAfterItem(startItemNo) && lineEnd));
  };
  const bool firstPartial = firstWrittenPartially();
  const bool firstSkipped = !firstPartial && startOffs > FData.GetOffsBeforeItem(startItemNo);
  // A selection whose first saved item lies inside a list paragraph keeps the paragraph's marker: it is pasted
  // as a list item. A selection starting after the item that ends such a paragraph holds none of it.
  const int firstSaved = startItemNo + (firstSkipped ? 1 : 0);
  if (selection && firstSaved <= endItemNo)
    if (const int marker = FData.GetParaListMarkerBefore(firstSaved); marker >= 0) {
      WriteNonTextItem(marker, FData.GetItem(marker), FData.GetItem(marker)->ParaNo, scope);
      FForceSameAsPrev = true;
    }
  for (int i = startItemNo; i <= endItemNo; ++i) {
    if (FProgress) FData.SaveProgressRun(*FProgress, i - startItemNo, endItemNo - startItemNo + 1, rvloRVFWrite);
    TCustomRVItemInfo* item = FData.GetItem(i);
    if (i == startItemNo && firstPartial) {
      FlushText();
      WritePartialText(i, startOffs, FData.GetOffsAfterItem(i), pageScope);
      continue;
    }
    if (i == startItemNo && firstSkipped) continue;
    if (i == endItemNo && item->StyleNo >= 0 && endOffs < FData.GetOffsAfterItem(i)) {
      FlushText();
      WritePartialText(i, FData.GetOffsBeforeItem(i), endOffs, false);
      continue;
    }
    if (i == endItemNo && item->StyleNo < 0 && endOffs < 1) {
      // A selection ending before such an item at its line's start ends with an empty line in its style.
      if (selection && CarriesTextStyle(item) && FData.IsFromNewLine(i) && i > startItemNo) {
        FlushText();
        WritePartialText(i, FData.GetOffsBeforeItem(i), FData.GetOffsBeforeItem(i), false);
      }
      continue;
    }
    if (CanJoin(item)) {
      FPending.Items.push_back(item);
      continue;
    }
    FlushText();
    // The first item of a saved page keeps its paragraph: the page starts a document of its own.
    const int paraNo = item->SameAsPrev() && !(pageScope && i == startItemNo) ? -1 : item->ParaNo;
    if (item->StyleNo >= 0) {
      FPending.Items.push_back(item);
      FPending.ParaNo = paraNo;
      FPending.ReadType = TextReadType(item);
    } else {
      WriteNonTextItem(i, item, paraNo, scope);
    }
  }
  FlushText();
}

void TRVFWriter::WriteMarkerState(int startItemNo) {
  if (FData.GetRootData() != &FData || startItemNo <= 0) return;
  TRVMarkerList* markers = FData.GetMarkers(false);
  if (!markers) return;
  // The markers before the first saved item, those in tables before it included: their table lets the page
  // continue the numbering.
  TRVMarkerItemInfo* last = FData.FindPrevMarkerItem(startItemNo - 1);
  const int count = last ? last->GetIndexInList(markers) + 1 : 0;
  if (count <= 0) return;
  WriteDocData(6, 2, FBinary ? 2 : 0);
  WriteLine(QByteArray());
  if (FBinary) {
    markers->SaveToStream(FStream, count, true);
  } else {
    QBuffer text;
    text.open(QIODevice::WriteOnly);
    markers->SaveTextToStream(text, count);
    WriteLine(text.data().trimmed());
  }
}

void TRVFWriter::WriteExtraDocuments() {
  const TRVExtraDocumentList* docs = FData.GetExtraDocuments();
  if (!docs) return;
  for (const TRVExtraDocument& doc : *docs) {
    QBuffer rvf;
    rvf.open(QIODevice::WriteOnly);
    if (doc.Document && !SaveRVFToStream(*doc.Document, rvf, false, clNone, nullptr, nullptr, true))
      throw std::runtime_error("extra document not saved");
    WriteDocData(8, 2, FBinary ? 2 : 0);
    WriteLine(EncodeRVFString(doc.Name));
    WriteBlockLine(FStream, rvf.data(), FBinary);
  }
}

void TRVFWriter::FillPageLayout(TRVLayoutInfo& layout, int startItemNo, int startOffs, int endItemNo, int endOffs) {
  layout.FirstParaAborted = 0;
  layout.LastParaAborted = 0;
  layout.FirstMarkerListNo = -1;
  layout.FirstMarkerLevel = 0;
  if (startItemNo < 0) return;
  if (startOffs > FData.GetOffsBeforeItem(startItemNo) || !FData.IsParaStart(startItemNo)) {
    layout.FirstParaAborted = 1;
    int first = startItemNo;
    while (first > 0 && !FData.IsParaStart(first)) --first;
    if (FData.GetItem(first)->StyleNo == rvsListMarker) {
      const auto* marker = static_cast<const TRVMarkerItemInfo*>(FData.GetItem(first));
      layout.FirstMarkerListNo = marker->ListNo;
      layout.FirstMarkerLevel = marker->Level;
    }
  }
  if (endOffs < FData.GetOffsAfterItem(endItemNo) ||
      (endItemNo + 1 < FData.ItemCount() && !FData.IsParaStart(endItemNo + 1)))
    layout.LastParaAborted = 1;
}

bool TRVFWriter::Write(TRVFSaveScope scope, TColor color, const TRVBackground* background,
                       const TRVLayoutInfo* layout, bool root) {
  WriteLine("-8 1 3 1");
  // Not only a root tells its units: a fragment or a note's text written alone is read alone too, and its
  // lengths would be taken for pixels. Inside a read of its container the record repeats what that read knows.
  if (FStyle && FStyle->Units != rvstuPixels) {
    WriteDocData(9, 1, 0);
    WriteLine(Num(int(FStyle->Units)));
  }
  if (scope != rvfss_Selection && (FOptions & rvfoSaveBack) && background) WriteBackground(color, *background);
  if (root && FStyle) {
    const bool saveText = (FOptions & rvfoSaveTextStyles) != 0;
    const bool savePara = (FOptions & rvfoSaveParaStyles) != 0;
    const bool oldIgnore = FStyle->IgnoreStyleTemplates;
    struct Restore {
      TRVStyle* Style;
      bool Value;
      ~Restore() { Style->IgnoreStyleTemplates = Value; }
    } restore{FStyle, oldIgnore};
    FStyle->IgnoreStyleTemplates = !(saveText && savePara && FData.UseStyleTemplates());
    if (saveText && savePara && FData.UseStyleTemplates() &&
        (!FStyle->MainRVStyle() || FStyle->SaveStyleTemplatesForNonMain)) {
      WriteCollection(10, WriteStyleTemplateCollection(FStyle->StyleTemplates()));
      FStyle->UpdateModifiedProperties();
    }
    if (saveText) WriteCollection(1, WriteStyleCollection(FStyle->TextStyles()));
    if (savePara && FData.GetRootData() == &FData) {
      WriteCollection(2, WriteStyleCollection(FStyle->ParaStyles()));
      TRVListInfos& lists = FStyle->ListStyles();
      TRVFImageListSource imageLists(FData);
      TRVImageListSource* const oldSource = std::exchange(lists.FRVData, &imageLists);
      QByteArray written;
      try {
        written = WriteStyleCollection(lists);
      } catch (...) {
        lists.FRVData = oldSource;
        throw;
      }
      lists.FRVData = oldSource;
      WriteCollection(4, written);
    }
  }
  if (root && (FOptions & rvfoSaveDocProperties) && scope != rvfss_Page && scope != rvfss_FromPage) {
    if (const QStringList* props = FData.GetAbsoluteRootData()->GetDocProperties(); props && !props->isEmpty()) {
      WriteDocData(5, int(props->size()), 0);
      for (const QString& p : *props) WriteLine(EncodeRVFString(p));
    }
    const TRVDocParameters* params = FData.GetAbsoluteRootData()->GetDocParameters(false);
    WriteDocData(7, params ? params->GetRVFLineCount() : 0, 0);
    if (params) params->SaveToRVF(FStream);
  }
  int startItemNo = 0, startOffs = 0, endItemNo = -1, endOffs = 0;
  FData.GetSaveScopeBounds(scope, startItemNo, startOffs, endItemNo, endOffs);
  const bool pageScope = scope == rvfss_Page || scope == rvfss_FromPage;
  // A saved page tells whether it begins or ends inside a paragraph; the caller's layout is not changed.
  TRVLayoutInfo pageLayout;
  if (pageScope && layout) {
    pageLayout = *layout;
    FillPageLayout(pageLayout, startItemNo, startOffs, endItemNo, endOffs);
    layout = &pageLayout;
    WriteMarkerState(startItemNo);
  }
  if (scope != rvfss_Selection) WriteExtraDocuments();
  if (scope != rvfss_Selection && (FOptions & rvfoSaveLayout) && layout) {
    const bool onlyPageInfo = FData.GetRootData() != &FData;
    WriteDocData(3, 2, FBinary ? 2 : 0);
    WriteLine(QByteArray());
    if (FBinary)
      layout->SaveToStream(FStream, true, onlyPageInfo);
    else
      layout->SaveTextToStream(FStream, onlyPageInfo);
  }
  // A selection inside an item's sub-document (a cell being edited) is that document's to write.
  if (TCustomRVData* chosen = ChosenForSelection(FData, scope == rvfss_Selection))
    return SaveRVFToStreamEx(*chosen, FStream, scope, clNone, nullptr, nullptr, true);
  int progress = 0;
  const bool reportProgress =
      root && startItemNo >= 0 && FData.SaveProgressInit(progress, endItemNo - startItemNo, rvloRVFWrite);
  const auto progressEnd = qScopeGuard([&] {
    FProgress = nullptr;
    if (reportProgress) FData.SaveProgressDone(rvloRVFWrite);
  });
  FProgress = reportProgress ? &progress : nullptr;
  WriteItems(scope, startItemNo, startOffs, endItemNo, endOffs);
  if (FProgress) FData.SaveProgressRun(progress, 1, 1, rvloRVFWrite);
  // The pending checkpoint stands after the last item, when that is saved whole.
  if (FData.NotAddedCP && endItemNo == FData.ItemCount() - 1 && endOffs >= FData.GetOffsAfterItem(endItemNo))
    WriteCheckpoint(FData.NotAddedCP);
  return true;
}

}  // namespace

TRVFSaveScope GetRVFSaveScope(TCustomRVData& data, bool selectionOnly) { return SaveScopeOf(data, selectionOnly); }

bool SaveRVFToStreamEx(TCustomRVData& data, QIODevice& stream, TRVFSaveScope saveScope, TColor color,
                       const TRVBackground* background, const TRVLayoutInfo* layout, bool root) {
  if (data.ItemCount() == 0) return true;
  try {
    return TRVFWriter(data, stream).Write(saveScope, color, background, layout, root);
  } catch (const std::exception& e) {
    ReportIfInternalError(e);
    return false;
  }
}

bool SaveRVFToStream(TCustomRVData& data, QIODevice& stream, bool selectionOnly, TColor color,
                     const TRVBackground* background, const TRVLayoutInfo* layout, bool root) {
  return SaveRVFToStreamEx(data, stream, GetRVFSaveScope(data, selectionOnly), color, background, layout, root);
}

bool SaveRVF(TCustomRVData& data, const QString& fileName, bool selectionOnly, TColor color,
             const TRVBackground* background, const TRVLayoutInfo* layout, bool root) {
  TSafeFileWriter file(fileName);
  return SaveRVFToStream(data, file, selectionOnly, color, background, layout, root) && file.Commit();
}

}  // namespace tavrino::rv
