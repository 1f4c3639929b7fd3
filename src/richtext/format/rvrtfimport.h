#pragma once
// The settings through which a document reads RTF, and the handlers that turn the parser's events into items
// and styles of the document.
#include <QIODevice>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "richtext/base/rvtypes.h"
#include "richtext/format/rvrtfreader.h"
#include "richtext/format/rvrtfsubdata.h"
#include "richtext/style/rvstyletypes.h"

namespace tavrino::rv {

class TCustomRVData;
class TCustomRVItemInfo;
class TCustomRVFontInfo;
class TFontInfo;
class TParaInfo;
class TRVBorder;
class TRVListLevel;
class TRVMarkerItemInfo;
class TRVStyle;
class TRVStyleTemplate;
class TRVStyleTemplateCollection;

enum TRVReaderUnicode : uint8_t { rvruMixed, rvruNoUnicode, rvruOnlyUnicode };
enum TRVReaderStyleMode : uint8_t { rvrsUseSpecified, rvrsUseClosest, rvrsAddIfNeeded };
enum TRVRTFHighlight : uint8_t { rtfhlIgnore, rtfhlFixedColors, rtfhlColorTable };
enum TRVHFType : uint8_t { rvhftNormal, rvhftFirstPage, rvhftEvenPages };

// Lets an application match text styles on properties it keeps in its own style classes.
class TRVRTFStyleComparer {
 public:
  virtual ~TRVRTFStyleComparer() = default;
  virtual bool AreMatched(const TFontInfo& textStyle, const TRVRTFCharProperties& rtfCharProps) = 0;
  virtual int SimilarityValue(const TCustomRVFontInfo& textStyle, const TRVRTFCharProperties& rtfCharProps) = 0;
  virtual void AssignFromRTF(TCustomRVFontInfo& textStyle, const TRVRTFCharProperties& rtfCharProps) = 0;
};

class TRVRTFReaderProperties;
// Tables are items of a higher layer: it registers the handler of the parser's table events here.
using TRVRTFTableEventHandler = void (*)(TRVRTFReaderProperties& props, TRVRTFTableEventKind kind,
                                         bool& processed);
void SetRVRTFTableEventHandler(TRVRTFTableEventHandler handler);

class TRVRTFReaderProperties {
 public:
  TRVRTFReaderProperties();
  TRVRTFReaderProperties(const TRVRTFReaderProperties&) = delete;
  TRVRTFReaderProperties& operator=(const TRVRTFReaderProperties&) = delete;
  virtual ~TRVRTFReaderProperties();

  // Copies the mapping settings only, without Changed.
  virtual void Assign(const TRVRTFReaderProperties& source);
  virtual void Changed() {}
  virtual std::unique_ptr<TRVRTFReader> CreateRVRTFReader() const { return std::make_unique<TRVRTFReader>(); }
  // Bound to the parser's keyword translation; a derived class maps keywords it does not handle to text.
  virtual void TranslateKeyword(TRVRTFReader&, const TRVAnsiString& /*keyword*/, int /*param*/, bool /*fParam*/,
                                TRVAnsiString& /*text*/, bool& /*doDefault*/) {}

  TRVReaderUnicode UnicodeMode() const { return FUnicodeMode; }
  void SetUnicodeMode(TRVReaderUnicode v) { Store(FUnicodeMode, v); }
  TRVReaderStyleMode TextStyleMode() const { return FTextStyleMode; }
  void SetTextStyleMode(TRVReaderStyleMode v) { Store(FTextStyleMode, v); }
  TRVReaderStyleMode ParaStyleMode() const { return FParaStyleMode; }
  void SetParaStyleMode(TRVReaderStyleMode v) { Store(FParaStyleMode, v); }
  bool IgnorePictures() const { return FIgnorePictures; }
  void SetIgnorePictures(bool v) { Store(FIgnorePictures, v); }
  bool IgnoreNotes() const { return FIgnoreNotes; }
  void SetIgnoreNotes(bool v) { Store(FIgnoreNotes, v); }
  bool IgnoreSequences() const { return FIgnoreSequences; }
  void SetIgnoreSequences(bool v) { Store(FIgnoreSequences, v); }
  bool IgnoreTables() const { return FIgnoreTables; }
  void SetIgnoreTables(bool v) { Store(FIgnoreTables, v); }
  bool IgnoreBookmarks() const { return FIgnoreBookmarks; }
  void SetIgnoreBookmarks(bool v) { Store(FIgnoreBookmarks, v); }
  bool UseHypertextStyles() const { return FUseHypertextStyles; }
  void SetUseHypertextStyles(bool v) { Store(FUseHypertextStyles, v); }
  int TextStyleNo() const { return FTextStyleNo; }
  // Raise "Value must not be negative" for a negative value, keeping the old one.
  void SetTextStyleNo(int v);
  int ParaStyleNo() const { return FParaStyleNo; }
  void SetParaStyleNo(int v);
  bool SkipHiddenText() const { return FSkipHiddenText; }
  void SetSkipHiddenText(bool v) { Store(FSkipHiddenText, v); }
  bool AutoHideTableGridLines() const { return FAutoHideTableGridLines; }
  void SetAutoHideTableGridLines(bool v) { Store(FAutoHideTableGridLines, v); }
  bool LineBreaksAsParagraphs() const { return FLineBreaksAsParagraphs; }
  void SetLineBreaksAsParagraphs(bool v) { Store(FLineBreaksAsParagraphs, v); }
  bool ReadDocParameters() const { return FReadDocParameters; }
  void SetReadDocParameters(bool v) { Store(FReadDocParameters, v); }
  bool UseSingleCellPadding() const { return FUseSingleCellPadding; }
  void SetUseSingleCellPadding(bool v) { Store(FUseSingleCellPadding, v); }
  bool ExtractMetafileBitmaps() const { return FExtractMetafileBitmaps; }
  void SetExtractMetafileBitmaps(bool v) { Store(FExtractMetafileBitmaps, v); }
  TRVRTFHighlight ConvertHighlight() const { return FConvertHighlight; }
  void SetConvertHighlight(TRVRTFHighlight v) { Store(FConvertHighlight, v); }
  bool StoreImagesFileNames() const { return FStoreImagesFileNames; }
  void SetStoreImagesFileNames(bool v) { Store(FStoreImagesFileNames, v); }
  bool BasePathLinks() const { return FBasePathLinks; }
  void SetBasePathLinks(bool v) { Store(FBasePathLinks, v); }
  bool UseCharsetForUnicode() const { return FUseCharsetForUnicode; }
  void SetUseCharsetForUnicode(bool v) { Store(FUseCharsetForUnicode, v); }
  int CharsetForUnicode() const { return FCharsetForUnicode; }
  void SetCharsetForUnicode(int v) { Store(FCharsetForUnicode, v); }

  bool ExplicitTableWidth = false;
  // Folder of relative links and linked pictures; the file loaders set it for the duration of a read.
  QString BasePath;
  TRVRTFStyleComparer* StyleComparer() const { return FStyleComparer.get(); }
  void SetStyleComparer(std::unique_ptr<TRVRTFStyleComparer> comparer) { FStyleComparer = std::move(comparer); }
  TRVRTFReader* RTFReader() const { return FReader; }
  int HeaderYMM() const { return FHeaderYMM; }
  int FooterYMM() const { return FFooterYMM; }
  TCustomRVData* HeaderRVData() const { return FHFData[rtf_hf_Header]; }
  TCustomRVData* FooterRVData() const { return FHFData[rtf_hf_Footer]; }
  TCustomRVData* FirstPageHeaderRVData() const { return FHFData[rtf_hf_HeaderF]; }
  TCustomRVData* FirstPageFooterRVData() const { return FHFData[rtf_hf_FooterF]; }
  TCustomRVData* EvenPagesHeaderRVData() const { return FHFData[rtf_hf_HeaderL]; }
  TCustomRVData* EvenPagesFooterRVData() const { return FHFData[rtf_hf_FooterL]; }
  // The documents stay the caller's; null clears.
  void SetHeader(TCustomRVData* rvData, TRVHFType headerType);
  void SetFooter(TCustomRVData* rvData, TRVHFType footerType);
  TCustomRVData* GetHFRVData(TRVRTFHeaderFooterType hfType) const {
    return hfType == rtf_hf_MainText ? nullptr : FHFData[hfType];
  }

  // Results and switches of the current read.
  bool EditFlag = false;
  bool InsertFlag = false;
  TRVRTFErrorCode ErrorCode = rtf_ec_OK;
  bool FailedBecauseOfProtect = false;
  bool FullReformat = false;
  int NonFirstItemsAdded = 0;
  bool AllowNewPara = true;
  int Index = -1;
  // Asked for every existing style before the closest-style search scores it.
  std::function<void(int styleNo, bool textStyle, bool& allow)> OnAllowUseStyle;
  // When set, every picture is offered here instead of becoming a picture item; the item text goes to name.
  std::function<void(TCustomRVData* rvData, std::unique_ptr<TGraphic>& graphic, bool hypertext,
                     std::unique_ptr<TCustomRVItemInfo>& item, TRVRTFPicture* rtfPicture, const QString& fileName,
                     TRVRawByteString& name)>
      OnCustomImageItem;

  // Appends the RTF to rvData; errors (exceptions included) come back as the code.
  TRVRTFErrorCode ReadFromFile(const QString& fileName, TCustomRVData* rvData, bool insertMode);
  TRVRTFErrorCode ReadFromStream(QIODevice& stream, TCustomRVData* rvData, bool insertMode);
  // The editor's insertion before item index; on return index is the first inserted item, -1 when none.
  // Exceptions of the preparation reach the caller.
  TRVRTFErrorCode InsertFromStreamEd(QIODevice& stream, TCustomRVData* rvData, int& index);

  // The style choice of the current run and paragraph (public for the table and list handlers).
  int GetCurrentTextStyleNo(bool unicode, bool isProtected, int paraNo);
  int GetCurrentParaNo();
  int GetDefaultTextStyleNo() const { return FTextStyleMode == rvrsUseSpecified ? FTextStyleNo : 0; }
  int GetSimpleParaNo(TRVRTFAlignment alignment, int leftTw);

  // The style conversions, also used by the tests of the border table.
  void CharPropsToStyle(TCustomRVFontInfo& style, const TRVRTFCharProperties& props, bool unicode, int paraNo);
  void ParaPropsToStyle(TParaInfo& style, const TRVRTFParaProperties& props);
  // RTF border type and width in twips as a border style, width and internal width in style units.
  static void ConvertRTFBorder(const TRVStyle& rvStyle, TRVRTFBorderType type, int widthTw, bool rightOrBottom,
                               TRVBorderStyle& style, int& width, int& internalWidth);

 private:
  template <class T>
  void Store(T& field, T value) {
    if (field == value) return;
    field = value;
    Changed();
  }

  TRVRTFErrorCode Read(const std::function<TRVRTFErrorCode(TRVRTFReader&)>& run, TCustomRVData* rvData,
                       bool insertMode);
  void PrepareReader(TRVRTFReader& reader);
  void Finish();

  // Handlers.
  void NewText(TRVRTFReader& reader, const TRVAnsiString& text, TRVRTFPosition position);
  void NewUnicodeText(TRVRTFReader& reader, const TRVUnicodeString& text, TRVRTFPosition position);
  void AddTextRun(const TRVRawByteString& text, bool unicodeRun, TRVRTFPosition position);
  void NewPicture(TRVRTFReader& reader, TRVRTFPicture* picture, std::unique_ptr<TGraphic>& graphic,
                  TRVRTFPosition position, const QString& fileName, bool& inserted);
  void ImportLinkedPicture(const QString& location, std::unique_ptr<TGraphic>& graphic, bool& invalid);
  void NewSeq(TRVRTFPosition position, const QString& seqName, TRVRTFSeqType type, bool reset, int startFrom);
  void HeaderFooterEvent(TRVRTFHeaderFooterType hfType, bool starting, bool& supported);
  void BookmarkStart(const QString& name) { FPendingBookmark = name; }
  void RequiredPageBreak();
  void EndParsing();
  void Progress(TRVRTFProgressStage stage, uint8_t percent);

  TRVRTFPosition AdjustPosition(TRVRTFPosition position) const;
  int GetParaNoFor(TRVRTFPosition position);
  // Inserts the item where the read puts items now; False when the read must stop.
  void InsertItem(TRVRawByteString& text, std::unique_ptr<TCustomRVItemInfo> item, TRVRTFPosition position);
  // The hyperlink the current run lies in: target (absolute as the settings ask), extras and hint.
  bool ParseHyperlinkField(QString& target, QString& extras, QString& hint);
  void ReadHyperlink(const QString& target, const QString& extras, int& styleNo, TRVTag& tag,
                     TRVRawByteString& itemText);
  bool InHyperlink();

  // Style choice.
  TRVRTFCharProperties& CharProps();
  TRVRTFParaProperties& ParaProps();
  QString RunFontName(const TRVRTFCharProperties& props) const;
  int RunCharset(const TRVRTFCharProperties& props, bool unicode) const;
  TRVBiDiMode RunBiDiMode(const TRVRTFCharProperties& props, int paraNo) const;
  bool AllowStyle(int styleNo, bool textStyle) const;
  void FillTextStyle(TFontInfo& style, bool unicode, bool isProtected, bool jump, int paraNo);
  // Style templates from the RTF style sheet, when the document uses them.
  void StyleSheetRead(TRVRTFReader& reader);
  void BuildStyleTemplates(TRVRTFReader& reader, TRVStyleTemplateCollection& templates, std::vector<int>& map);
  // The document template an RTF style-sheet entry stands for; nullptr when none.
  TRVStyleTemplate* MappedStyleTemplate(int styleSheetIndex) const;
  // The RTF's own template of an entry while inserting; nullptr when none or while loading.
  const TRVStyleTemplate* RTFStyleTemplate(int styleSheetIndex) const;
  // Whether inserted styles are reset to the document's templates (the RTF's templates are kept for that).
  bool ResetsToTargetFormatting() const;
  // Whether an insertion leaves the RTF's style sheet out (its text keeps its look without templates).
  bool LeavesSourceTemplatesOut() const;
  // The end of every read, failed or not: a document using style templates learns that they may have changed.
  void NotifyStyleTemplatesChange();
  // The RTF's and the document's template of the current paragraph (Normal when its entry has none).
  void ParagraphTemplates(const TRVStyleTemplate*& rtf, const TRVStyleTemplate*& doc);
  void FillParaStyleTemplate(TParaInfo& style);
  int FindClosestTextStyle(bool unicode, bool isProtected, bool jump, int paraNo);
  int FindSameTextStyle(bool unicode, bool isProtected, bool jump, int paraNo);
  int FindClosestParaStyle();
  int FindSameParaStyle();
  void GetParaBorder(const TRVRTFParaProperties& props, TRVBorder& border) const;
  static void ExtendByBorderOffsets(const TRVBorder& border, TRVStyleLength& left, TRVStyleLength& top,
                                    TRVStyleLength& right, TRVStyleLength& bottom);

  TRVReaderUnicode FUnicodeMode = rvruOnlyUnicode;
  TRVReaderStyleMode FTextStyleMode = rvrsUseClosest;
  TRVReaderStyleMode FParaStyleMode = rvrsUseClosest;
  bool FIgnorePictures = false, FIgnoreNotes = false, FIgnoreSequences = false, FIgnoreTables = false,
       FIgnoreBookmarks = false, FUseHypertextStyles = false;
  int FTextStyleNo = 0, FParaStyleNo = 0;
  bool FSkipHiddenText = true, FAutoHideTableGridLines = false, FLineBreaksAsParagraphs = false,
       FReadDocParameters = false, FUseSingleCellPadding = false, FExtractMetafileBitmaps = true;
  TRVRTFHighlight FConvertHighlight = rtfhlColorTable;
  bool FStoreImagesFileNames = false, FBasePathLinks = true, FUseCharsetForUnicode = false;
  int FCharsetForUnicode = 1;
  std::unique_ptr<TRVRTFStyleComparer> FStyleComparer;
  // RTF style-sheet entry -> index of the document's template (-1: none); set while templates are read.
  std::unique_ptr<std::vector<int>> FStyleSheetMap;
  // While inserting: the RTF's templates and entry -> index among them (-1: none).
  std::unique_ptr<TRVStyleTemplateCollection> FRTFTemplates;
  std::vector<int> FRTFStyleSheetMap;
  int FStyleSheetsRead = 0;
  int FHeaderYMM = -1, FFooterYMM = -1;

  // State of one read.
  TRVRTFHeaderFooterType FCurrentKind = rtf_hf_MainText;
  std::array<TCustomRVData*, 7> FHFData{};
  QString FPendingBookmark;
  int FSimpleParaNo = -1;
  TCustomRVData* FRVData = nullptr;
  TCustomRVData* FCurrentRVData = nullptr;
  TRVStyle* FRVStyle = nullptr;
  bool FPageBreak = false;
  TCustomRVData* FPageBreakRVData = nullptr;
  // The last item inserted when it is an empty paragraph that a bare paragraph mark made right after a table,
  // taking a pending page break: the form of the paragraph a writer puts between two tables when the second
  // starts a new page. A table starting right after it takes the break and the paragraph goes.
  TCustomRVData* FTableSeparatorRVData = nullptr;
  int FTableSeparatorIndex = -1;
  // Removes that paragraph when it is still the last item inserted; true when it did.
  bool DropTableSeparator();
  double FPixelsPerTwip = 96.0 / 1440;
  TRVRTFReader* FReader = nullptr;
  bool FFirstTime = true;
  int FInsertPoint = 0;
  bool FAborted = false;

  // Tables (built by the table layer's importer) and the records of the cells and notes read into.
  friend class TRVRTFTableImport;
  std::vector<std::unique_ptr<TSubDataInfo>> FSubDataList;
  int FCurrentRow = -1, FCurrentCol = -1;

  // Lists and list markers.
  // True when a marker now starts the paragraph.
  bool InsertMarkerIfNeeded(int paraNo);
  // Whether the paragraph being read is a list item that gets a marker.
  bool ParaIsListItem();
  bool InsertMarker(std::unique_ptr<TRVMarkerItemInfo> marker, int paraNo);
  void UpdateMarker();
  void UpdateListMarker97(TRVMarkerItemInfo& marker);
  int GetOldMarkerListNo(const TRVRTFMarkerProperties& props);
  void MapListTable97();
  int FindListStyle97(TRVRTFList97& list, const std::vector<int>& used);
  void AssignListLevel97(TRVListLevel& level, const TRVRTFListLevel97& rtfLevel);
  void AddMissingListLevels(int listNo, TRVRTFList97& list);
  bool FIgnoreLists = false;
  TCustomRVData* FLastMarkerRVData = nullptr;
  int FLastMarkerIndex = -1;
  bool FLastMarkerIsList97 = false;
  std::vector<int> FOldLevelMap;  // RTF levels 1 to 11; empty until needed
  std::array<std::vector<int>, 7> FListTableMaps;
  std::array<bool, 7> FListTableMapped{};
  // Per style sheet (a header or footer may have its own): its list styles before its first list table mapping.
  std::vector<std::pair<const TRVStyle*, int>> FListStylesBefore;
  int FMappedListTables = 0;   // the list table the maps are of (the reader's count)

  // Notes: the mark made last (the note once its text began); a note's text is read in as a sub-document.
  void NoteEvent(TRVRTFNoteEventType what, TRVRTFPosition position);
  void InsertNoteReference(TRVRTFPosition position, int textStyleNo);
  bool TakeNoteMarkFromText(QString& mark, int& textStyleNo);
  TCustomRVItemInfo* ReplaceNoteItem(TCustomRVData& holder, TCustomRVItemInfo& old, int styleNo,
                                     const QString& formatString);
  TCustomRVItemInfo* FLastNoteRef = nullptr;
};

}  // namespace tavrino::rv

namespace tavrino::rv {

// The document's RTF loading: appends through the settings of its control (default settings without one).
// A file's folder is the base path of its relative links for the duration of the read.
TRVRTFErrorCode LoadRTFFromStream(TCustomRVData& data, QIODevice& stream);
TRVRTFErrorCode LoadRTF(TCustomRVData& data, const QString& fileName);

}  // namespace tavrino::rv
