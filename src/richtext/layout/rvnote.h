#pragma once
#include <QIODevice>
#include <QString>
#include <memory>

#include "richtext/document/rvlabelitem.h"
#include "richtext/format/rvsubdata.h"
#include "richtext/layout/rvdrawlines.h"

namespace tavrino::rv {

class TCustomRVNoteItemInfo;
class TRVFootnoteItemInfo;
class TRVStyle;

// Every footnote, and every endnote, of a document tree is one sequence of these names.
inline const QString kFootnoteSeqName = QStringLiteral("@footnote@");
inline const QString kEndnoteSeqName = QStringLiteral("@endnote@");

// The text of a footnote or endnote; its owner is the note item.
class TRVNoteData : public TRVSubData {
 public:
  TRVNoteData(TCustomRVNoteItemInfo* owner, TCustomRVData* mainRVData);

  int SRVHeight = 0;              // for a page-layout extension
  QString FNoteTextForPrinting;   // a number printing shows instead of the note's own

  TCustomRVNoteItemInfo* Note() const;
  // The note's number.
  QString GetNoteText() override;
  QString GetNoteTextForPrinting();
};

// What a footnote's printed number needs of the printable document the footnote is laid out in.
class IRVFootnotePrintData {
 public:
  virtual ~IRVFootnotePrintData() = default;
  virtual int GetIndexOnPage() const = 0;
  virtual TRVFootnoteItemInfo* GetFootnote() const = 0;
};

// A footnote reference in a printed document whose footnotes are numbered per page.
class TRVFootnoteDrawItem : public TRVComplexLineHeightDrawLineInfo {
 public:
  IRVFootnotePrintData* DocumentRVData = nullptr;  // set when pagination meets the reference
};

// What sets footnotes and endnotes apart.
struct TRVNoteKind {
  int StyleNo;                           // rvsFootnote or rvsEndnote
  const QString* SeqName;                // the sequence every note of the kind is numbered in
  TRVSeqType DefaultNumberType;          // without a style sheet
  TRVSeqType TRVStyle::*StyleNumberType; // the style sheet's numbering of the kind
  const char* HTMLAnchorPrefix;          // followed by the place in the sequence
  const char* RTFCode;                   // between the mark and the note text
};

// A note mark in the text, numbered in its kind's sequence, owning the note's text.
class TCustomRVNoteItemInfo : public TRVSeqItemInfo {
 public:
  TCustomRVNoteItemInfo(TCustomRVData* rvData, const TRVNoteKind& kind);
  // Numbered with the kind's default numbering.
  TCustomRVNoteItemInfo(TCustomRVData* rvData, const TRVNoteKind& kind, int textStyleNo, int startFrom,
                        bool reset);
  ~TCustomRVNoteItemInfo() override;

  TRVNoteData* Document() const { return FDocument.get(); }
  TCustomRVData* GetNoteDocument() const override { return FDocument.get(); }
  const TRVNoteKind& Kind() const { return *FKind; }
  // The style sheet's numbering of the kind; the number type of the item itself is not used.
  TRVSeqType NumberType() const override;
  void SetNumberType(TRVSeqType) override {}
  // From its place in the sequence list as the last numbering left it.
  QString GetHTMLAnchorName() const override;

  bool GetBoolValue(TRVItemBoolProperty prop) const override;
  void Inserted(TCustomRVData* rvData, int itemNo) override;
  void MovingToUndoList(int itemNo, TCustomRVData* rvData, TRVUndoInfo* containerUndoItem) override;
  void MovingFromUndoList(int itemNo, TCustomRVData* rvData) override;
  void MarkStylesInUse(TRVDeleteUnusedStylesData& data) override;
  void UpdateStyles(TRVDeleteUnusedStylesData& data) override;
  void ChangeParagraphStyles(const TRVIntegerList* paraMapList, const TRVIntegerList* newIndices,
                             TRVIntegerList* oldIndices, int& index) override;
  void ChangeTextStyles(const TRVIntegerList* textMapList, const TRVIntegerList* newIndices,
                        TRVIntegerList* oldIndices, int& index) override;
  void FillRTFTables(TCustomRVRTFTables& rtfTables, TRVIntegerList* listOverrideCountList,
                     TCustomRVData* rvData) override;
  // The note text's lengths follow when asked for recursively (a change of the document's units); an item read
  // from a file of other units has had its text converted by that read.
  void ConvertToDifferentUnits(TRVStyleUnits newUnits, TRVStyle* rvStyle, bool recursive) override;
  void Assign(const TCustomRVItemInfo& source) override;
  int GetRVFExtraPropertyCount() const override;
  void SaveRVFExtraProperties(QIODevice& stream) const override;
  bool SetExtraCustomProperty(const QByteArray& name, const QString& value) override;
  void SaveRVF(QIODevice& stream, TCustomRVData* rvData, int itemNo, int paraNo, const QByteArray& name,
               const TRVMultiDrawItemPart* part, bool forceSameAsPrev) override;
  bool ReadRVFLine(const QByteArray& s, TCustomRVData* rvData, int readType, int lineNo, int lineCount,
                   QByteArray& name, TRVFReadMode& readMode, TRVFReadState& readState, bool utf8Strings,
                   bool& assStyleNameUsed) override;
  void SaveRTF(QIODevice& stream, const QString& path, TCustomRVData* rvData, int itemNo, int level,
               TCustomRVRTFTables& rtfTables, const TRVIntegerList* styleToFont,
               TRVIntegerList* listOverrideOffsetsList1, TRVIntegerList* listOverrideOffsetsList2,
               bool hiddenParent) override;
  void SaveToHTML(QIODevice& stream, TCustomRVData* rvData, int itemNo, const TRVRawByteString& text,
                  const QString& path, const QString& imgSavePrefix, int& imgSaveNo, TColor currentFileColor,
                  TRVSaveOptions saveOptions, bool useCSS, TRVHTMLBulletList& bullets,
                  const TRVHTMLListCSSList* listBullets) override;
  QString AsText(int lineWidth, TCustomRVData* rvData, const TRVRawByteString& text, bool textOnly, bool unicode,
                 TRVCodePage codePage) const override;
  // The reference in the run; the note text goes to the notes part, numbered in the order of writing.
  using TRVSeqItemInfo::SaveOOXML;
  void SaveOOXML(QIODevice& stream, TCustomRVData* rvData, int itemNo, TRVDocXSavingData& savingData,
                 bool hiddenParent) override;
  // A note is a reference of its own, never a field.
  void SaveOOXMLBeforeRun(QIODevice&, TCustomRVData*, int, TRVDocXSavingData&) override {}
  void SaveOOXMLAfterRun(QIODevice&, TCustomRVData*, int, TRVDocXSavingData&) override {}

  // Replaces the note text by the RVF in stream (none: empties it); in an editor one undoable step.
  bool ReplaceDocumentEd(QIODevice* stream);
  // The same with the item's index known (-1: looked up); undo replays it. The editor records the old text.
  bool ReplaceDocument(QIODevice* stream, int itemNo);

 protected:
  // The note text follows its item into whichever document holds the item now.
  void RepointDocument();

  const TRVNoteKind* FKind;
  std::unique_ptr<TRVNoteData> FDocument;
};

// A note of one kind: Self names the kind (Self::NoteKind) and is the class of its copies.
template <class Self>
class TRVNoteItemInfoOf : public TCustomRVNoteItemInfo {
 public:
  explicit TRVNoteItemInfoOf(TCustomRVData* rvData) : TCustomRVNoteItemInfo(rvData, Self::NoteKind) {}
  TRVNoteItemInfoOf(TCustomRVData* rvData, int textStyleNo, int startFrom, bool reset)
      : TCustomRVNoteItemInfo(rvData, Self::NoteKind, textStyleNo, startFrom, reset) {}
  std::unique_ptr<TCustomRVItemInfo> NewOfSameClass(TCustomRVData* rvData) const override {
    return std::make_unique<Self>(rvData);
  }
};

class TRVFootnoteItemInfo : public TRVNoteItemInfoOf<TRVFootnoteItemInfo> {
 public:
  static const TRVNoteKind NoteKind;
  using TRVNoteItemInfoOf::TRVNoteItemInfoOf;

  // Set by a page-layout extension; -1: none.
  int32_t SRVCounter = -1;
  int32_t SRVOldCounter = -1;

  void CalcDisplayString(const TRVSeqList* list) override;
  void OnDocWidthChange(int docWidth, TRVDrawLineInfo& dli, bool printing, TCanvas& canvas, TCustomRVData* rvData,
                        const TRVScreenAndDevice* sad, int& hShift, int& desc, bool noCaching, bool reformatting,
                        bool useFormatCanvas) override;
  QString GetMeasuredText(TCustomRVData* rvData) const override;
  QString GetPrintedText(TCustomRVData* rvData, const TRVDrawLineInfo* dli = nullptr) const override;
  std::unique_ptr<TRVDrawLineInfo> CreatePrintingDrawItem(TCustomRVData* rvData, const TParaInfo* para,
                                                          const TRVScreenAndDevice* sad) override;
};

class TRVEndnoteItemInfo : public TRVNoteItemInfoOf<TRVEndnoteItemInfo> {
 public:
  static const TRVNoteKind NoteKind;
  using TRVNoteItemInfoOf::TRVNoteItemInfoOf;
};

// Inside a note's text: repeats the note's number.
class TRVNoteReferenceItemInfo : public TRVLabelItemInfo {
 public:
  explicit TRVNoteReferenceItemInfo(TCustomRVData* rvData, int textStyleNo = 0);
  std::unique_ptr<TCustomRVItemInfo> NewOfSameClass(TCustomRVData* rvData) const override {
    return std::make_unique<TRVNoteReferenceItemInfo>(rvData);
  }

  void OnDocWidthChange(int docWidth, TRVDrawLineInfo& dli, bool printing, TCanvas& canvas, TCustomRVData* rvData,
                        const TRVScreenAndDevice* sad, int& hShift, int& desc, bool noCaching, bool reformatting,
                        bool useFormatCanvas) override;
  QString GetPrintedText(TCustomRVData* rvData, const TRVDrawLineInfo* dli = nullptr) const override;
  void SaveRVF(QIODevice& stream, TCustomRVData* rvData, int itemNo, int paraNo, const QByteArray& name,
               const TRVMultiDrawItemPart* part, bool forceSameAsPrev) override;
  bool ReadRVFLine(const QByteArray& s, TCustomRVData* rvData, int readType, int lineNo, int lineCount,
                   QByteArray& name, TRVFReadMode& readMode, TRVFReadState& readState, bool utf8Strings,
                   bool& assStyleNameUsed) override;
  void SaveRTF(QIODevice& stream, const QString& path, TCustomRVData* rvData, int itemNo, int level,
               TCustomRVRTFTables& rtfTables, const TRVIntegerList* styleToFont,
               TRVIntegerList* listOverrideOffsetsList1, TRVIntegerList* listOverrideOffsetsList2,
               bool hiddenParent) override;
  void SaveToHTML(QIODevice& stream, TCustomRVData* rvData, int itemNo, const TRVRawByteString& text,
                  const QString& path, const QString& imgSavePrefix, int& imgSaveNo, TColor currentFileColor,
                  TRVSaveOptions saveOptions, bool useCSS, TRVHTMLBulletList& bullets,
                  const TRVHTMLListCSSList* listBullets) override;
  // The note's number as it is now: the stored text may predate the note's numbering (a note read or made
  // before it joined its document).
  QString AsText(int lineWidth, TCustomRVData* rvData, const TRVRawByteString& text, bool textOnly, bool unicode,
                 TRVCodePage codePage) const override;
  // Inside a note's text the note's own mark; elsewhere nothing.
  using TRVLabelItemInfo::SaveOOXML;
  void SaveOOXML(QIODevice& stream, TCustomRVData* rvData, int itemNo, TRVDocXSavingData& savingData,
                 bool hiddenParent) override;

 private:
  void RefreshText();
};

// The editor's part in replacing a note's text, installed when the editor layer starts up.
struct TRVNoteEditHooks {
  // The whole replacement as one undoable step of the editor holding the note; False when none holds it.
  bool (*ReplaceInEditor)(TCustomRVNoteItemInfo& note, QIODevice* stream, bool& result) = nullptr;
  // Just before the text is replaced: the old text goes into the editor's undo list.
  void (*RecordOldText)(TCustomRVNoteItemInfo& note, int itemNo) = nullptr;
};
TRVNoteEditHooks& RVNoteEditHooks();

// The notes of a document tree in sequence order: the first of the kind (StyleNo rvsFootnote or rvsEndnote)
// after `after` (none: from the start), hidden ones only when allowed or shown; none at the end.
TCustomRVNoteItemInfo* FindNextNoteOfClass(TCustomRVData* rvData, TCustomRVNoteItemInfo* after, int styleNo,
                                           bool allowHidden);
TRVEndnoteItemInfo* FindFirstEndnoteInRVData(TCustomRVData* rvData, bool allowHidden);
TRVFootnoteItemInfo* FindFirstFootnoteInRVData(TCustomRVData* rvData, bool allowHidden);

}  // namespace tavrino::rv
