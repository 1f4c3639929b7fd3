/*
 * Implements footnote and endnote marks that own a nested document with the note text, and the
 * reference items inside that text which repeat the mark's number. A mark gets its number from its
 * kind's sequence, while a reference finds it by walking up from its own document to the one
 * holding the note text and asking that document's owner. The nested document points at the root
 * of the tree its mark stands in, and this has to be set again whenever the mark changes parent.
 * Saving and loading pass the item's own data and the nested text together, in RVF, RTF, HTML,
 * plain text and OOXML. Per-page footnote numbers exist only in printing and come from the
 * printable document, not from the sequence.
 */
#include "richtext/layout/rvnote.h"

#include <QBuffer>
#include <QScopeGuard>

#include "richtext/base/rvclasses.h"
#include "richtext/base/rvfprimitives.h"
#include "richtext/base/rvstrings.h"
#include "richtext/base/rvtext.h"
#include "richtext/document/rvdocxsaving.h"
#include "richtext/format/rvfreader.h"
#include "richtext/format/rvfwriter.h"
#include "richtext/style/rvoutput.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

// SaveRVFExtraProperties writes under this key and SetExtraCustomProperty compares against it, so
// changing it would stop the format in existing files from being recognised here.
const QByteArray kNoteFormatProperty = QByteArrayLiteral("format");

// The note text as RVF, not as a root document.
QByteArray NoteTextRVF(TRVNoteData& document) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  document.SaveRVFToStream(buffer, false);
  return bytes;
}

TRVStyle* StyleOf(TCustomRVData* rvData) { return rvData ? rvData->GetRVStyle() : nullptr; }

// The note's text that holds rvData, also through the tables in it: a cell alone asks the main document for
// the note's number, which it does not have. rvData itself when no note holds it.
TCustomRVData* HoldingNoteText(TCustomRVData* rvData) {
  // The walk begins with rvData itself and stops at the innermost match, so a note inside another
  // note's text answers with its own number. A null rvData skips the loop and comes back as null.
  for (TCustomRVData* d = rvData; d; d = d->GetParentData())
    if (dynamic_cast<TRVSubData*>(d)) return d;
  return rvData;
}

QString NoteNumberFor(TCustomRVData* rvData) { return rvData ? HoldingNoteText(rvData)->GetNoteText() : QString(); }

}  // namespace

// ---- note text

TRVNoteData::TRVNoteData(TCustomRVNoteItemInfo* owner, TCustomRVData* mainRVData) : TRVSubData(owner, mainRVData) {}

// The cast rests on the constructor, which accepts only a note item as owner.
TCustomRVNoteItemInfo* TRVNoteData::Note() const { return static_cast<TCustomRVNoteItemInfo*>(Owner()); }

QString TRVNoteData::GetNoteText() { return Note() ? Note()->Text() : QString(); }

QString TRVNoteData::GetNoteTextForPrinting() {
  return FNoteTextForPrinting.isEmpty() ? GetNoteText() : FNoteTextForPrinting;
}

TRVNoteEditHooks& RVNoteEditHooks() {
  // Built on the first call, so hooks can be installed whatever the order of static
  // initialisation. Both pointers start as null, and callers test them before use.
  static TRVNoteEditHooks hooks;
  return hooks;
}

// ---- notes

TCustomRVNoteItemInfo::TCustomRVNoteItemInfo(TCustomRVData* rvData, const TRVNoteKind& kind)
    : TRVSeqItemInfo(rvData), FKind(&kind) {
  // The nested document must exist before RepointDocument, which writes into it and replaces the
  // rvData given here by the root of its tree.
  FDocument = std::make_unique<TRVNoteData>(this, rvData);
  RepointDocument();
  // StyleNo is what later tells the kinds apart in AsText, SaveOOXML and FindNextNoteOfClass, so
  // it must agree with FKind.
  StyleNo = kind.StyleNo;
  SeqName = *kind.SeqName;
}

TCustomRVNoteItemInfo::TCustomRVNoteItemInfo(TCustomRVData* rvData, const TRVNoteKind& kind, int textStyleNo,
                                             int startFrom, bool reset)
    : TRVSeqItemInfo(rvData, *kind.SeqName, kind.DefaultNumberType, textStyleNo, startFrom, reset), FKind(&kind) {
  FDocument = std::make_unique<TRVNoteData>(this, rvData);
  RepointDocument();
  StyleNo = kind.StyleNo;
  SeqName = *kind.SeqName;
}

TCustomRVNoteItemInfo::~TCustomRVNoteItemInfo() = default;

// The kind holds a pointer to a TRVStyle member, so one expression reads the footnote or the
// endnote numbering. Without a style sheet the kind's default applies: decimal for footnotes,
// lower roman for endnotes.
TRVSeqType TCustomRVNoteItemInfo::NumberType() const {
  const TRVStyle* style = RVStyle();
  return style ? style->*FKind->StyleNumberType : FKind->DefaultNumberType;
}

QString TCustomRVNoteItemInfo::GetHTMLAnchorName() const {
  // A cached index of 2 gives "footnote2" or "endnote2". The number is the place in the list, not
  // the displayed number, so a restarted numbering does not produce the same anchor twice.
  return QLatin1String(FKind->HTMLAnchorPrefix) + QString::number(FCachedIndexInList);
}

// Reads FParentRVData, so it has to run after each change of that field. An item without a parent
// leaves its text without a main document.
void TCustomRVNoteItemInfo::RepointDocument() {
  FDocument->MainRVData = FParentRVData ? FParentRVData->GetAbsoluteRootData() : nullptr;
}

bool TCustomRVNoteItemInfo::GetBoolValue(TRVItemBoolProperty prop) const {
  switch (prop) {
    case rvbpFloating:
      return false;
    case rvbpKeepWithPrior:
      return true;
    default:
      return TRVSeqItemInfo::GetBoolValue(prop);
  }
}

void TCustomRVNoteItemInfo::Inserted(TCustomRVData* rvData, int itemNo) {
  TRVSeqItemInfo::Inserted(rvData, itemNo);
  // Comes after the base call, which may change the parent this reads.
  RepointDocument();
}

void TCustomRVNoteItemInfo::MovingToUndoList(int itemNo, TCustomRVData* rvData, TRVUndoInfo* containerUndoItem) {
  TRVSeqItemInfo::MovingToUndoList(itemNo, rvData, containerUndoItem);
  FDocument->MovingToUndoList(containerUndoItem);
}

void TCustomRVNoteItemInfo::MovingFromUndoList(int itemNo, TCustomRVData* rvData) {
  TRVSeqItemInfo::MovingFromUndoList(itemNo, rvData);
  // The text gets its main document back before it is told that it leaves the undo list.
  RepointDocument();
  FDocument->MovingFromUndoList();
}

void TCustomRVNoteItemInfo::MarkStylesInUse(TRVDeleteUnusedStylesData& data) {
  TRVSeqItemInfo::MarkStylesInUse(data);
  // A style used only inside the note text is marked through this call; without it the style would
  // count as unused. UpdateStyles is the matching second step and has to reach the same text.
  FDocument->DoMarkStylesInUse(data);
}

void TCustomRVNoteItemInfo::UpdateStyles(TRVDeleteUnusedStylesData& data) {
  TRVSeqItemInfo::UpdateStyles(data);
  FDocument->DoUpdateStyles(data);
}

void TCustomRVNoteItemInfo::ChangeParagraphStyles(const TRVIntegerList* paraMapList, const TRVIntegerList* newIndices,
                                                  TRVIntegerList* oldIndices, int& index) {
  TRVSeqItemInfo::ChangeParagraphStyles(paraMapList, newIndices, oldIndices, index);
  // index is passed by reference and runs on from the item into its text, so the order of the two
  // calls decides which entry of the index lists belongs to which. Recording and replaying must
  // both take the item first; ChangeTextStyles works the same way.
  FDocument->ChangeParagraphStyles(paraMapList, newIndices, oldIndices, index);
}

void TCustomRVNoteItemInfo::ChangeTextStyles(const TRVIntegerList* textMapList, const TRVIntegerList* newIndices,
                                             TRVIntegerList* oldIndices, int& index) {
  TRVSeqItemInfo::ChangeTextStyles(textMapList, newIndices, oldIndices, index);
  FDocument->ChangeTextStyles(textMapList, newIndices, oldIndices, index);
}

void TCustomRVNoteItemInfo::FillRTFTables(TCustomRVRTFTables& rtfTables, TRVIntegerList* listOverrideCountList,
                                          TCustomRVData* rvData) {
  TRVSeqItemInfo::FillRTFTables(rtfTables, listOverrideCountList, rvData);
  // The note text adds what it needs to the shared tables here, because SaveRTF later writes that
  // text against the tables it is given.
  FDocument->FillRTFTables(rtfTables, listOverrideCountList);
}

void TCustomRVNoteItemInfo::ConvertToDifferentUnits(TRVStyleUnits newUnits, TRVStyle* rvStyle, bool recursive) {
  TRVSeqItemInfo::ConvertToDifferentUnits(newUnits, rvStyle, recursive);
  if (recursive) FDocument->ConvertToDifferentUnits(newUnits, rvStyle, true);
}

void TCustomRVNoteItemInfo::Assign(const TCustomRVItemInfo& source) {
  // The text is copied through an RVF round trip, so the two notes share no document. Assigning a
  // note to itself skips this step, and a source that is not a note passes only what the base
  // class copies.
  if (const auto* note = dynamic_cast<const TCustomRVNoteItemInfo*>(&source); note && note != this) {
    QByteArray bytes = NoteTextRVF(*note->FDocument);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    FDocument->LoadRVFFromStream(buffer);
  }
  TRVSeqItemInfo::Assign(source);
}

int TCustomRVNoteItemInfo::GetRVFExtraPropertyCount() const {
  // Must count exactly what SaveRVFExtraProperties writes, since SaveRVF puts the sum in the
  // record header and the reader finds the note text by it. Both go straight to the label class,
  // past TRVSeqItemInfo, because SaveRVF writes Reset and StartFrom as lines of their own.
  return TRVLabelItemInfo::GetRVFExtraPropertyCount() + (FormatString.isEmpty() ? 0 : 1);
}

void TCustomRVNoteItemInfo::SaveRVFExtraProperties(QIODevice& stream) const {
  TRVLabelItemInfo::SaveRVFExtraProperties(stream);
  if (!FormatString.isEmpty()) WriteRVFExtraCustomProperty(stream, kNoteFormatProperty, FormatString);
}

bool TCustomRVNoteItemInfo::SetExtraCustomProperty(const QByteArray& name, const QString& value) {
  if (name == kNoteFormatProperty) {
    FormatString = value;
    return true;
  }
  return TRVLabelItemInfo::SetExtraCustomProperty(name, value);
}

void TCustomRVNoteItemInfo::SaveRVF(QIODevice& stream, TCustomRVData* rvData, int, int paraNo,
                                    const QByteArray& name, const TRVMultiDrawItemPart*, bool forceSameAsPrev) {
  const bool binary = rvData && (rvData->GetRVFOptions() & rvfoSaveBinary);
  WriteRVFHeader(stream, rvData, GetRVFExtraPropertyCount() + 8, paraNo, binary ? 2 : 0, forceSameAsPrev);
  WriteLabelLines(stream, rvData);
  WriteLineToStream(stream, Reset ? "1" : "0");
  WriteLineToStream(stream, IntToStrA(StartFrom));
  WriteLineToStream(stream, name);
  SaveRVFExtraProperties(stream);
  WriteBlockLine(stream, NoteTextRVF(*FDocument), binary);
}

bool TCustomRVNoteItemInfo::ReadRVFLine(const QByteArray& s, TCustomRVData* rvData, int readType, int lineNo,
                                        int lineCount, QByteArray& name, TRVFReadMode& readMode, TRVFReadState&,
                                        bool utf8Strings, bool& assStyleNameUsed) {
  // Tested first because the text's line number moves with the extra properties: it is 7 without
  // any and 8 with one. The fixed numbers below would otherwise take it for a property.
  if (lineNo == lineCount - 1) {
    TRVMemoryStream ms;
    if (readType == 2) {
      ms.Write(s);
    } else {
      HexToMemoryStream(s, ms);  // what did not decode shows only through the read below
    }
    QByteArray bytes = ms.Bytes();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The text is inserted at position 0 of an emptied document, so nothing from before the read
    // stays. The loading flag is set only around the insertion and is removed whether or not it
    // succeeded, as the result is kept in ok until then.
    FDocument->Clear();
    FDocument->State |= rvstLoadingAsSubDoc;
    TColor color = clNone;
    const bool ok = InsertRVFFromStream(*FDocument, buffer, 0, color, nullptr, nullptr, false);
    FDocument->State &= ~TRVStates(rvstLoadingAsSubDoc);
    return ok;
  }
  if (lineNo <= 3) {
    ReadLabelLine(s, rvData, lineNo, utf8Strings, assStyleNameUsed);
  } else if (lineNo == 4) {
    Reset = s != "0";
  } else if (lineNo == 5) {
    StartFrom = StrToIntA(s);
  } else if (lineNo == 6) {
    name = s;
    // The parent is known from the name line on, which comes before the note text, so the nested
    // document already has its main document when the text is read into it.
    FParentRVData = rvData;
    RepointDocument();
  } else {
    ReadRVFExtraProperty(s, utf8Strings);
  }
  if (readType == 2 && lineNo == lineCount - 2) readMode = rmBeforeBinary;
  return true;
}

void TCustomRVNoteItemInfo::SaveRTF(QIODevice& stream, const QString& path, TCustomRVData* rvData, int, int,
                                    TCustomRVRTFTables& rtfTables, const TRVIntegerList* styleToFont,
                                    TRVIntegerList* listOverrideOffsetsList1,
                                    TRVIntegerList* listOverrideOffsetsList2, bool hiddenParent) {
  const bool hidden = hiddenParent || Hidden;
  QByteArray head = hidden ? "{\\v" : "";
  // Exactly one character in FormatString means a custom mark, written as literal text. An empty
  // or longer format is written as \chftn, the automatic number, so the reading program does the
  // numbering.
  if (FormatString.size() == 1) {
    const TRVCodePage codePage = rvData ? rvData->GetStyleCodePage(rvData->GetActualTextStyle(this)) : 0;
    const bool duplicate = rvData && (rvData->GetRTFOptions() & rvrtfDuplicateUnicode);
    // The keyword's space ends it: a mark that is a letter or a digit would otherwise extend the keyword.
    if (hidden) head += ' ';
    head += EscapeRTFTextW(Text(), codePage, false, false, duplicate, true);
  } else {
    head += "\\chftn";
  }
  // The kind's code also ends the \footnote keyword: "{}" for a footnote, "\ftnalt " for an
  // endnote. Without it, letters at the start of the note text could run into the keyword.
  head += QByteArray("{\\footnote") + FKind->RTFCode;
  WriteTextToStream(stream, head);
  FDocument->SaveRTFToStream(stream, path, false, 0, clNone, nullptr, &rtfTables,
                             const_cast<TRVIntegerList*>(styleToFont), listOverrideOffsetsList1,
                             listOverrideOffsetsList2, false, false);
  // The first brace closes the \footnote group. A hidden note has a second one open, the "{\v"
  // that head started with, around both mark and text.
  WriteTextToStream(stream, hidden ? "}}" : "}");
}

void TCustomRVNoteItemInfo::SaveToHTML(QIODevice& stream, TCustomRVData* rvData, int itemNo,
                                       const TRVRawByteString&, const QString&, const QString&, int&, TColor,
                                       TRVSaveOptions saveOptions, bool useCSS, TRVHTMLBulletList&,
                                       const TRVHTMLListCSSList*) {
  // The notes section names each note by its place as it is now; an earlier note that came or went since the
  // last numbering moved this one.
  if (TCustomRVData* data = rvData ? rvData : FParentRVData) GetIndexInList(data->GetSeqList(false));
  // The link target uses the index refreshed just above, so this line must stay after it. The
  // third footnote in the list links to its place there, whatever number its mark shows.
  WriteTextToStream(stream, "<a href=\"#" + GetHTMLAnchorName().toUtf8() + "\">");
  TRVLabelItemInfo::SaveToHTML(stream, rvData, itemNo, saveOptions, useCSS);
  WriteTextToStream(stream, "</a>");
}

QString TCustomRVNoteItemInfo::AsText(int lineWidth, TCustomRVData* rvData, const TRVRawByteString& text,
                                      bool textOnly, bool unicode, TRVCodePage codePage) const {
  if (textOnly) return {};
  const QString mark = TRVLabelItemInfo::AsText(lineWidth, rvData, text, textOnly, unicode, codePage);
  // An endnote gives only its mark in brackets, such as "[iv]", without its text. A footnote
  // marked 3 whose text saves as "See" gives "3 [See]".
  if (StyleNo == rvsEndnote) return u'[' + mark + u']';
  if (StyleNo != rvsFootnote) return mark;
  // The note text in UTF-16 whatever the output: the caller converts the whole line once.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  FDocument->SaveTextToStream(QString(), buffer, 0, false, false, true, false, codePage, false);
  return mark + QStringLiteral(" [") + RawUnicodeToString(bytes) + u']';
}

bool TCustomRVNoteItemInfo::ReplaceDocumentEd(QIODevice* stream) {
  bool result = false;
  // The hook's return value says whether an editor took the job, and result says whether the
  // replacement worked. Only when no editor took it does the text get replaced directly, with -1
  // as the unknown item index.
  if (RVNoteEditHooks().ReplaceInEditor && RVNoteEditHooks().ReplaceInEditor(*this, stream, result)) return result;
  return ReplaceDocument(stream, -1);
}

bool TCustomRVNoteItemInfo::ReplaceDocument(QIODevice* stream, int itemNo) {
  // The old text must be recorded before Clear, or there would be nothing left for undo to bring
  // back.
  if (RVNoteEditHooks().RecordOldText) RVNoteEditHooks().RecordOldText(*this, itemNo);
  FDocument->Clear();
  if (!stream) return true;
  // The stream is read from its start wherever the caller left it, so it has to be seekable.
  stream->seek(0);
  return FDocument->LoadRVFFromStream(*stream);
}

// ---- footnotes and endnotes

const TRVNoteKind TRVFootnoteItemInfo::NoteKind{rvsFootnote, &kFootnoteSeqName, rvseqDecimal,
                                                &TRVStyle::FootnoteNumbering, "footnote", "{}"};

void TRVFootnoteItemInfo::CalcDisplayString(const TRVSeqList* list) {
  // Any counter from 0 up replaces the number from the sequence; a negative one leaves the
  // numbering to the base class.
  if (SRVCounter < 0) {
    TCustomRVNoteItemInfo::CalcDisplayString(list);
    return;
  }
  SetText(GetDisplayString(list, SRVCounter));
}

void TRVFootnoteItemInfo::OnDocWidthChange(int docWidth, TRVDrawLineInfo& dli, bool printing, TCanvas& canvas,
                                           TCustomRVData* rvData, const TRVScreenAndDevice* sad, int& hShift,
                                           int& desc, bool noCaching, bool reformatting, bool useFormatCanvas) {
  // A counter set from outside lasts only until the next layout. It is dropped before the base
  // call, so that call does not work with the old counter.
  SRVCounter = -1;
  TCustomRVNoteItemInfo::OnDocWidthChange(docWidth, dli, printing, canvas, rvData, sad, hShift, desc, noCaching,
                                          reformatting, useFormatCanvas);
}

QString TRVFootnoteItemInfo::GetMeasuredText(TCustomRVData* rvData) const {
  const TRVStyle* style = StyleOf(rvData);
  // Per-page numbers are known only after pagination: room is kept for a typical one.
  if (style && style->FootnotePageReset) return GetDisplayString(rvData->GetSeqList(false), 4);
  return TCustomRVNoteItemInfo::GetMeasuredText(rvData);
}

// The number on the page is used only if the draw item is of the footnote class and pagination has
// filled in its document. In other cases, as with numbering that runs through the document, the
// base class supplies the text.
QString TRVFootnoteItemInfo::GetPrintedText(TCustomRVData* rvData, const TRVDrawLineInfo* dli) const {
  if (const auto* drawItem = dynamic_cast<const TRVFootnoteDrawItem*>(dli); drawItem && drawItem->DocumentRVData)
    return GetDisplayString(nullptr, drawItem->DocumentRVData->GetIndexOnPage());
  return TCustomRVNoteItemInfo::GetPrintedText(rvData, dli);
}

std::unique_ptr<TRVDrawLineInfo> TRVFootnoteItemInfo::CreatePrintingDrawItem(TCustomRVData* rvData, const TParaInfo*,
                                                                             const TRVScreenAndDevice*) {
  const TRVStyle* style = StyleOf(rvData);
  // The draw item starts without a document, and GetPrintedText falls back to the ordinary number
  // until one is set. The null result below leaves such an item out when numbers do not restart on
  // each page.
  if (style && style->FootnotePageReset) return std::make_unique<TRVFootnoteDrawItem>();
  return nullptr;
}

const TRVNoteKind TRVEndnoteItemInfo::NoteKind{rvsEndnote, &kEndnoteSeqName, rvseqLowerRoman,
                                               &TRVStyle::EndnoteNumbering, "endnote", "\\ftnalt "};

// ---- note references

TRVNoteReferenceItemInfo::TRVNoteReferenceItemInfo(TCustomRVData* rvData, int textStyleNo)
    : TRVLabelItemInfo(rvData, textStyleNo, NoteNumberFor(rvData)) {
  StyleNo = rvsNoteReference;
}

void TRVNoteReferenceItemInfo::RefreshText() {
  if (!FParentRVData) return;
  const QString text = NoteNumberFor(FParentRVData);
  // SetText runs only on a real change. An item without a parent returns earlier and keeps the
  // text it was made or read with.
  if (text != Text()) SetText(text);
}

void TRVNoteReferenceItemInfo::OnDocWidthChange(int docWidth, TRVDrawLineInfo& dli, bool printing, TCanvas& canvas,
                                                TCustomRVData* rvData, const TRVScreenAndDevice* sad, int& hShift,
                                                int& desc, bool noCaching, bool reformatting, bool useFormatCanvas) {
  // Must precede the base call, so that the layout is done with the present number: a change from
  // 9 to 10 needs more width.
  RefreshText();
  TRVLabelItemInfo::OnDocWidthChange(docWidth, dli, printing, canvas, rvData, sad, hShift, desc, noCaching,
                                     reformatting, useFormatCanvas);
}

QString TRVNoteReferenceItemInfo::GetPrintedText(TCustomRVData* rvData, const TRVDrawLineInfo*) const {
  const TRVStyle* style = StyleOf(rvData);
  // A reference in a table cell of the note's text is printed by the cell's document, inside the note's.
  if (style && style->FootnotePageReset)
    for (TCustomRVData* data = rvData; data; data = data->GetAbsoluteParentData())
      if (const auto* printData = dynamic_cast<const IRVFootnotePrintData*>(data)) {
        // Formats the same index on the page with the same footnote as the mark's own
        // GetPrintedText, so mark and reference agree on paper.
        if (printData->GetFootnote())
          return printData->GetFootnote()->GetDisplayString(nullptr, printData->GetIndexOnPage());
        // The nearest printable document settles the matter: if it has no footnote, outer ones are
        // not asked, and the number comes from the holding note below.
        break;
      }
  return FParentRVData ? NoteNumberFor(FParentRVData) : Text();
}

QString TRVNoteReferenceItemInfo::AsText(int, TCustomRVData*, const TRVRawByteString&, bool, bool,
                                        TRVCodePage) const {
  return FParentRVData ? NoteNumberFor(FParentRVData) : Text();
}

void TRVNoteReferenceItemInfo::SaveRVF(QIODevice& stream, TCustomRVData* rvData, int, int paraNo,
                                       const QByteArray& name, const TRVMultiDrawItemPart*, bool forceSameAsPrev) {
  WriteRVFHeader(stream, rvData, GetRVFExtraPropertyCount() + 5, paraNo, 0, forceSameAsPrev);
  WriteLabelLines(stream, rvData);
  WriteLineToStream(stream, name);
  SaveRVFExtraProperties(stream);
}

bool TRVNoteReferenceItemInfo::ReadRVFLine(const QByteArray& s, TCustomRVData* rvData, int, int lineNo, int,
                                           QByteArray& name, TRVFReadMode&, TRVFReadState&, bool utf8Strings,
                                           bool& assStyleNameUsed) {
  if (lineNo <= 3) {
    ReadLabelLine(s, rvData, lineNo, utf8Strings, assStyleNameUsed);
  } else if (lineNo == 4) {
    name = s;
    FParentRVData = rvData;
    // With the parent now known, the number that was stored in the file gives way to the one the
    // holding note has at this moment.
    RefreshText();
  } else {
    ReadRVFExtraProperty(s, utf8Strings);
  }
  return true;
}

void TRVNoteReferenceItemInfo::SaveRTF(QIODevice& stream, const QString&, TCustomRVData*, int, int,
                                       TCustomRVRTFTables&, const TRVIntegerList*, TRVIntegerList*, TRVIntegerList*,
                                       bool hiddenParent) {
  // Within a footnote group \chftn stands for that note's own number. The keyword has to be ended
  // before further text: the space does so in the visible form, the closing brace in the hidden
  // one.
  WriteTextToStream(stream, hiddenParent || Hidden ? "{\\v\\chftn}" : "\\chftn ");
}

void TRVNoteReferenceItemInfo::SaveToHTML(QIODevice& stream, TCustomRVData* rvData, int itemNo,
                                          const TRVRawByteString&, const QString&, const QString&, int&, TColor,
                                          TRVSaveOptions saveOptions, bool useCSS, TRVHTMLBulletList&,
                                          const TRVHTMLListCSSList*) {
  RefreshText();
  TRVLabelItemInfo::SaveToHTML(stream, rvData, itemNo, saveOptions, useCSS);
}

// ---- finders

TCustomRVNoteItemInfo* FindNextNoteOfClass(TCustomRVData* rvData, TCustomRVNoteItemInfo* after, int styleNo,
                                           bool allowHidden) {
  if (!rvData) return nullptr;
  const TRVSeqList* list = rvData->GetSeqList(false);
  if (!list) return nullptr;
  int start = 0;
  if (after) {
    const int index = after->GetIndexInList(list);
    // An item that is not in the list has no successor. Going on with -1 would make start 0 and
    // return the first note again, so a caller stepping through the notes might not come to an
    // end.
    if (index < 0) return nullptr;
    start = index + 1;
  }
  const bool showHidden = allowHidden || (rvData->GetOptions() & rvoShowHiddenText);
  for (int i = start; i < list->Count(); ++i) {
    TRVSeqItemInfo* item = list->Items(i);
    // The list can hold items of other sequences too, so the style number picks the kind. Hidden
    // notes are passed over unless the caller or the document's options admit them.
    if (item->StyleNo != styleNo || (item->Hidden && !showHidden)) continue;
    if (auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(item)) return note;
  }
  return nullptr;
}

void TCustomRVNoteItemInfo::SaveOOXML(QIODevice& stream, TCustomRVData*, int, TRVDocXSavingData& savingData,
                                      bool) {
  const bool footnote = StyleNo == rvsFootnote;
  if (!footnote && StyleNo != rvsEndnote) return;
  const QByteArray kind = footnote ? "footnote" : "endnote";
  // The id is taken before the note text is written. With the counter at 0, an outer footnote gets
  // 1 and a footnote inside its text gets 2, though the inner entry is added to the part first.
  // Footnotes and endnotes count separately.
  const QByteArray id = QByteArray::number(++(footnote ? savingData.FootnoteIndex : savingData.EndnoteIndex));
  WriteTextToStream(stream, "<w:" + kind + "Reference w:id=\"" + id + "\"/>");
  // The text goes through a buffer of its own: a note inside it adds its entry to the part first, so
  // entries never nest.
  QBuffer body;
  body.open(QIODevice::WriteOnly);
  {
    const TRVDocXPart oldPart = savingData.CurPart;
    // Content of the note text must see the notes part as current. The guard puts the former part
    // back on leaving the block, also by an exception; for a nested note that is the outer note's
    // part.
    const auto restore = qScopeGuard([&] { savingData.CurPart = oldPart; });
    savingData.CurPart = footnote ? rvdocxpFootnotes : rvdocxpEndnotes;
    FDocument->SaveOOXMLDocumentToStream(body, QString(), false, false, false, false, clNone, nullptr, savingData);
  }
  QByteArray& part = footnote ? savingData.FootnotesStream : savingData.EndnotesStream;
  part += "<w:" + kind + " w:id=\"" + id + "\">" + body.data() + "</w:" + kind + ">";
}

void TRVNoteReferenceItemInfo::SaveOOXML(QIODevice& stream, TCustomRVData* rvData, int, TRVDocXSavingData&, bool) {
  // Outside a note HoldingNoteText returns the document it was given. Unless that is a subdocument
  // with an owner, nothing is written, and an owner that is neither kind of note writes nothing
  // either.
  const auto* sub = dynamic_cast<const TRVSubData*>(HoldingNoteText(rvData));
  const TCustomRVItemInfo* owner = sub ? sub->Owner() : nullptr;
  if (!owner) return;
  if (owner->StyleNo == rvsFootnote)
    WriteTextToStream(stream, "<w:footnoteRef/>");
  else if (owner->StyleNo == rvsEndnote)
    WriteTextToStream(stream, "<w:endnoteRef/>");
}

TRVEndnoteItemInfo* FindFirstEndnoteInRVData(TCustomRVData* rvData, bool allowHidden) {
  // The cast relies on the style number: a note gets rvsEndnote from the endnote kind, so the
  // search by that number returns an endnote or null. The footnote finder below relies on
  // rvsFootnote in the same way.
  return static_cast<TRVEndnoteItemInfo*>(FindNextNoteOfClass(rvData, nullptr, rvsEndnote, allowHidden));
}

TRVFootnoteItemInfo* FindFirstFootnoteInRVData(TCustomRVData* rvData, bool allowHidden) {
  return static_cast<TRVFootnoteItemInfo*>(FindNextNoteOfClass(rvData, nullptr, rvsFootnote, allowHidden));
}

}  // namespace tavrino::rv
