#pragma once
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "richtext/base/rvclasses.h"
#include "richtext/base/rvtypes.h"
#include "richtext/base/rvunits.h"
#include "richtext/document/rvdatatypes.h"
#include "richtext/document/rvitem.h"
#include "richtext/document/rvitemlist.h"
#include "richtext/style/rvstyletypes.h"

class QObject;
class QWidget;

namespace tavrino::rv {
class TCustomImageList;
class TBitmap;
class TGraphic;
class TRVMarkerItemInfo;
class TRVMarkerList;
class TRVSeqItemInfo;
class TRVSeqList;
class TRVStyle;
class TRVThumbnailCache;
class TFontInfo;
class TParaInfo;
class TCustomRVInfo;
class TRVDeleteUnusedStylesData;
class TRVDocXSavingData;
class TRVBackground;
class TCustomRVRTFTables;
class TRVIntegerList;
struct TRVHTMLBulletList;
class TRVHTMLListCSSList;
struct TLogPalette;
class IRVScaleDaruZadeInterface;
class TRVDocParameters;
class TRVRTFReaderProperties;
enum TRVBreakStyle : uint8_t;
enum TRVVAlign : uint8_t;

// A named document saved and read together with another one; the list does not own the documents.
struct TRVExtraDocument {
  QString Name;
  TCustomRVData* Document = nullptr;
  bool operator==(const TRVExtraDocument&) const = default;
};
using TRVExtraDocumentList = std::vector<TRVExtraDocument>;

// The style mappings of one running read of the component's own format (index in the stream -> index in
// the style sheet; null until a style block is merged) and the units of the stream.
struct TRVFGlobalReadData {
  std::unique_ptr<TRVIntegerList> RVFTextStylesMapping, RVFParaStylesMapping, RVFListStylesMapping;
  TRVStyleUnits Units = rvstuPixels;
};

// A document: items in order with their paragraph structure and the checkpoints attached to them. It does
// no layout; what belongs to the control showing it (options, style sheet, events) it asks its root for.
class TCustomRVData {
 public:
  TCustomRVData();
  TCustomRVData(const TCustomRVData&) = delete;
  TCustomRVData& operator=(const TCustomRVData&) = delete;
  virtual ~TCustomRVData();

  int FFirstJumpNo = 0;
  bool FAllowNewPara = true;
  TRVCPInfo* FirstCP = nullptr;
  TRVCPInfo* LastCP = nullptr;
  // Created for the next item to be added; a document may end with one.
  TRVCPInfo* NotAddedCP = nullptr;
  TRVStates State = 0;
  int FFirstParaListNo = -1;
  int FFirstParaLevel = -1;
  int CPCount = 0;  // the pending checkpoint included

  // The tree of documents: the base document stands alone and is its own root.
  virtual TCustomRVData* GetParentData() const { return nullptr; }
  virtual TCustomRVData* GetRootData() { return this; }
  virtual TCustomRVData* GetAbsoluteParentData() const { return nullptr; }
  virtual TCustomRVData* GetAbsoluteRootData() { return this; }
  virtual TCustomRVData* GetRVData() { return this; }
  virtual TCustomRVData* GetSourceRVData() { return this; }
  // The item of the parent that holds this document (-1 in the base) and where inside it.
  virtual void GetParentInfo(int& parentItemNo, std::unique_ptr<TRVStoreSubRVData>& location);
  virtual TCustomRVData* Edit() { return this; }
  virtual TCustomRVData* GetChosenRVData() { return nullptr; }
  virtual TCustomRVItemInfo* GetChosenItem() { return nullptr; }
  virtual TColor GetColor() { return clNone; }
  virtual bool KeepTogether() { return false; }
  virtual bool SupportsPageBreaks() { return true; }
  // A non-text item's own text style through the conversion in progress (an editor's); nothing here.
  virtual void DoCurrentTextStyleConversion(int& /*styleNo*/, int /*paraStyleNo*/, int /*itemNo*/, int /*userData*/,
                                            bool /*toWholeParagraphs*/) {}
  virtual QString GetNoteText();
  // In RTF the end of a document closes its last paragraph, whatever writes it: the closing paragraph mark
  // of a whole document or of a header or footer, a cell's end, a note's closing brace. An item that ends its
  // paragraph itself (a break line) leaves that paragraph to the end when it is the last item: a mark of its
  // own there would be read as one more empty paragraph.
  bool RTFEndClosesParagraphOf(int itemNo) const { return itemNo == ItemCount() - 1; }
  virtual TRVDocParameters* GetDocParameters(bool allowCreate);
  virtual TRVRTFReaderProperties* GetRTFReadProperties();

  // Settings of the control, asked of the root; a document that is its own root has none.
  virtual bool GetWordWrap();
  virtual TRVOptions GetOptions();
  virtual void SetOptions(TRVOptions value);
  virtual TRVFOptions GetRVFOptions();
  virtual void SetRVFOptions(TRVFOptions value);
  virtual TRVFWarnings GetRVFWarnings();
  virtual void SetRVFWarnings(TRVFWarnings value);
  virtual TRVFReaderStyleMode GetRVFTextStylesReadMode();
  virtual TRVFReaderStyleMode GetRVFParaStylesReadMode();
  virtual TRVFlags GetFlags() = 0;
  virtual void SetFlags(TRVFlags value) = 0;
  virtual int GetMaxLength();
  virtual TRVStyle* GetRVStyle();
  // The control's reading direction, which a cell or a note follows; the document's own rotation, none in the
  // base.
  virtual TRVBiDiMode GetBiDiMode();
  virtual TRVDocRotation GetRotation() { return rvrotNone; }
  // The format canvas of high-precision formatting; null when the document is formatted in pixels.
  virtual TCanvas* GetHighPrecisionCanvas() { return nullptr; }
  virtual TRVPaletteAction GetDoInPaletteMode();
  virtual QString GetDelimiters();
  virtual bool UseStyleTemplates();
  virtual TRVStyleTemplateInsertMode StyleTemplateInsertMode();
  virtual QStringList* GetDocProperties() { return nullptr; }
  virtual TRVExtraDocumentList* GetExtraDocuments() { return nullptr; }
  // The items a writer of the scope saves, from startOffs in startItemNo to endOffs in endItemNo (item
  // positions); the base saves the whole document for every scope. startItemNo -1: nothing.
  // While a printed page is saved: the piece of the item split over pages that the page shows; none else.
  virtual const TRVMultiDrawItemPart* GetSavedPagePart(int /*itemNo*/) { return nullptr; }
  virtual void GetSaveScopeBounds(TRVFSaveScope scope, int& startItemNo, int& startOffs, int& endItemNo,
                                  int& endOffs);
  virtual TRVThumbnailCache* GetThumbnailCache();
  bool TagsArePChars() { return (GetOptions() & rvoTagsArePChars) != 0; }
  virtual TRVRTFOptions GetRTFOptions();
  virtual void SetRTFOptions(TRVRTFOptions value);
  // This platform has no palette displays: the root answers none.
  virtual uintptr_t GetRVPalette();
  virtual const TLogPalette* GetRVLogPalette();
  virtual QObject* GetParentControl();
  // Nothing attaches a page-layout extension here.
  virtual IRVScaleDaruZadeInterface* GetScaleDaruZadeInterface();

  // What the control's events answer, asked of the root (or absolute root). The base root answers as a
  // control without handlers does.
  // The picture of an item whose RVF record does not hold it; the item takes it. Null: none.
  virtual std::unique_ptr<TGraphic> RVFPictureNeeded(const QString& itemName, TCustomRVItemInfo* item, int index1,
                                                     int index2, bool pictureInsideRVF);
  virtual QObject* RVFControlNeeded(const QString& itemName, const TRVTag& itemTag);
  virtual TCustomImageList* RVFImageListNeeded(int imageListTag);
  virtual void ReadHyperlink(const QString& target, const QString& extras, TRVLoadFormat docFormat, int& styleNo,
                             TRVTag& itemTag, TRVRawByteString& itemName);
  virtual void WriteHyperlink(int id, TCustomRVData* rvData, int itemNo, TRVSaveFormat saveFormat, QString& target,
                              QString& extras);
  virtual std::unique_ptr<TGraphic> ImportPicture(const QString& location, int width, int height, bool& invalid);
  virtual QString GetItemHint(TCustomRVData* rvData, int itemNo, const QString& upperRVDataHint);
  virtual void HTMLSaveImage(TCustomRVData* rvData, int itemNo, const QString& path, TColor backgroundColor,
                             QString& location, bool& doDefault);
  virtual void SaveImage2(TCustomRVData* rvData, int itemNo, const TGraphic* graphic, TRVSaveFormat saveFormat,
                          const QString& path, const QString& imagePrefix, int& imageSaveNo, QString& location,
                          bool& doDefault);
  virtual bool SaveItemToFile(const QString& path, TCustomRVData* rvData, int itemNo, TRVSaveFormat saveFormat,
                              bool unicode, TRVRawByteString& text);
  virtual QString SaveComponentToFile(const QString& path, QObject* saveMe, TRVSaveFormat saveFormat);
  // The picture the application supplies for a control being printed; supplied stays false when none is
  // asked for (the control's own picture is printed then).
  virtual std::unique_ptr<TBitmap> PrintComponentImage(QWidget& control, bool& supplied);
  virtual void DoStyleTemplatesChange();
  // A formatted document follows hyperlink id; the base has none to follow.
  virtual void DoJump(int) {}
  // The tooltip and the mouse cursor of the formatted document's control; a document without one shows
  // neither.
  virtual void SetControlHint(const QString&) {}
  virtual void SetCursor(int) {}
  // The background's thumbnail of a formatted document; the base has no background.
  virtual void FreeBackgroundThumbnail() {}

  // Notifications the control reacts to; nothing in the base.
  virtual void ItemAction(TRVItemAction, TCustomRVItemInfo*, TRVRawByteString&, TCustomRVData*) {}
  // What happens to an item's control goes to the absolute root's ControlAction2, which tells the control's
  // owner; items without a control have nothing to tell.
  virtual void ControlAction(TCustomRVData* rvData, TRVControlAction action, int itemNo, TCustomRVItemInfo* item);
  virtual void ControlAction2(TCustomRVData*, TRVControlAction, int, QObject*&) {}
  // The page-layout extension is told about notes read and whole-document saves; none is attached here.
  void AfterReadNote(TCustomRVData* rvData, int itemNo);
  void DoBeforeSaving();

  // Items of several documents.
  // Pictures follow the document's palette; displays here have none, so items keep what they have.
  void UpdateItemsPaletteInfo();
  // Only a document that shares items (a printable one) takes Source's list; it never frees it.
  void ShareItemsFrom(TCustomRVData& source);
  // Uses Source's item list as it is; Source stays the owner that frees its items.
  void AssignItemsFrom(TCustomRVData& source);
  // Appends copies of Source's items; invalid copies are dropped. Raises EDaruZadeError "Can't assign
  // DaruZade to DaruZade - tags types mismatch" before anything changes when the tag kinds differ.
  void AppendFrom(TCustomRVData& source);
  // Moves every item of Victim here (same error as AppendFrom); Victim is left empty.
  void DrainFrom(TCustomRVData* victim);
  // Tells every item that this document is being inserted into rvData.
  void Inserting(TCustomRVData* rvData, bool safe);
  void Beep();
  // Walks the items in order, each before the items of its sub-documents, until proc clears continueEnum.
  using TRVEnumItemsProc =
      std::function<void(TCustomRVData* rvData, int itemNo, int& userData1, const QString& userData2,
                         bool& continueEnum)>;
  bool EnumItems(const TRVEnumItemsProc& proc, int& userData1, const QString& userData2);
  // Negative, 0 or positive as (this, itemNo) lies before, at or after (other, otherItemNo) in the tree.
  // Raises "Error when comparing positions in the document" for positions of two trees.
  int ComparePositions(int itemNo, TCustomRVData* otherRVData, int otherItemNo);

  // Joining adjacent text items.
  bool CanMergeAdjacentItems(int itemNo, TCustomRVItemInfo* item, TCustomRVItemInfo* nextItem, bool acrossParagraph,
                             bool allowNonText) const;
  void MergeAdjacentItems(int itemNo, TCustomRVItemInfo* item, TCustomRVItemInfo* nextItem);
  void MergeAdjacentItemsInRange(int first, int last);
  void MassSimpleConcateAll() { MergeAdjacentItemsInRange(0, ItemCount() - 1); }
  void MassSimpleConcateInItem(int itemNo);

  // Pictures written as files for export. The location the exported document refers to; the viewer may
  // supply it (SaveImage2), else SavePicture writes the file.
  QString SavePicture(TRVSaveFormat documentSaveFormat, const QString& imgSavePrefix, const QString& path,
                      int& imgSaveNo, bool overrideFiles, TColor currentFileColor, const TGraphic& gr);
  virtual QString DoSavePicture(TRVSaveFormat documentSaveFormat, TCustomRVData* rvData, int itemNo,
                                const QString& imgSavePrefix, const QString& path, int& imgSaveNo,
                                bool overrideFiles, TColor currentFileColor, const TGraphic& gr);
  // The next numbered file name that does not exist (or may be overwritten): prefix and number and ext,
  // under path unless the prefix is a full path.
  virtual QString GetNextFileName(const QString& imagesPrefix, const QString& path, const QString& ext,
                                  int& imgSaveNo, bool overrideFiles);

  // List markers of the whole tree, in document order: the top-level document keeps the list, made on first
  // registration and freed when its last marker leaves; nested documents ask their absolute parent.
  virtual TRVMarkerList* GetMarkers(bool allowCreate);
  // The markers of a preceding document part whose numbering this one continues; none in the base.
  virtual TRVMarkerList* GetPrevMarkers() { return nullptr; }
  virtual void FreeMarkerList();
  // Registers the marker at itemNo after the marker before it and renumbers; other items are ignored.
  void AddMarkerInList(int itemNo);
  // Unregisters a marker (EListError when it is not in the list); renumbers unless the document is clearing.
  void DeleteMarkerFromList(TCustomRVItemInfo* item, bool clearing);
  void RecalcMarker(int itemNo, bool allowCreateList);
  // Makes the paragraph of itemNo (or, outside the items, a new last paragraph) a list paragraph: the
  // marker's index, or -1 for a full-width item.
  int SetListMarkerInfo(int itemNo, int listNo, int listLevel, int startFrom, int paraNo, bool useStartFrom);
  void RemoveListMarker(int itemNo);
  // The marker's index and settings for the paragraph of itemNo; -1 (settings untouched) without one.
  int GetListMarkerInfo(int itemNo, int& listNo, int& listLevel, int& startFrom, bool& useStartFrom);
  // The nearest marker at or before itemNo in document order, looking into sub-documents and up the tree.
  TRVMarkerItemInfo* FindPrevMarkerItem(int itemNo);
  // The first item at or after startItemNo that is item or holds it in a sub-document; -1 when none.
  int FindItemOrHolder(int startItemNo, const TCustomRVItemInfo* item);
  // From the end of the marker list down to afterIndex + 1: the first marker of one of the lists; -1 when none.
  int FindLastMarkerIndexByListNos(int afterIndex, const TRVIntegerList& listNos);

  // Sequence items of the whole tree in document order, kept as the markers are.
  virtual TRVSeqList* GetSeqList(bool allowCreate);
  virtual void FreeSeqList();
  // Registers the sequence item at itemNo after the one before it and recounts its name.
  void AddSeqInList(int itemNo);
  // Unregisters a sequence item (EListError when it is not in the list); recounts unless clearing.
  void DeleteSeqFromList(TCustomRVItemInfo* item, bool clearing);
  TRVSeqItemInfo* FindPrevSeqItem(int itemNo);
  // From the end of the sequence list down to afterIndex + 1: the first item with one of the names (in any
  // case); -1 when none.
  int FindLastSeqIndexByNames(int afterIndex, const QStringList& names);

  virtual bool ShareItems() const { return false; }
  // Whether an RVF read into this document takes the margins and direction stored with it.
  virtual bool CanLoadLayout() const { return true; }
  virtual void DestroyItemObject(TCustomRVItemInfo* item, bool clearing);

  // Items.
  int ItemCount() const { return FItems->Count(); }
  TCustomRVItemInfo* GetItem(int itemNo) const;
  int GetItemNo(const TCustomRVItemInfo* item) const { return FItems->IndexOfObject(item); }
  const TRVItemList& Items() const { return *FItems; }
  // Raises "Item index is out of bounds" unless 0 <= itemNo < ItemCount.
  void CheckItemIndex(int itemNo) const;
  TRVRawByteString GetItemTextR(int itemNo) const;
  void SetItemTextR(int itemNo, const TRVRawByteString& s);

  // Emptying.
  virtual void Clear();
  virtual void DeleteItems(int firstItemNo, int count);
  void DeleteSection(const QString& cpName);
  void FreeItem(int itemNo, bool clearing);
  void SetAddParagraphMode(bool allowNewPara) { FAllowNewPara = allowNewPara; }

  // Places the first item an RTF or RVF insertion reads before item index and takes it from item; index is
  // then its position, or -1 when the item merged into the text there. False: refused (protection).
  virtual bool InsertFirstRVFItem(int& index, TRVRawByteString& text, std::unique_ptr<TCustomRVItemInfo>& item,
                                  bool editFlag, bool& fullReformat, int& newListNo);

  // Adding at the end; a negative StyleNo of a text item stands for the paragraph's default style, and
  // ParaNo -1 continues the current paragraph.
  void AddItemR(const TRVRawByteString& text, std::unique_ptr<TCustomRVItemInfo> item, bool adjustPara = true);
  void AddItem(const QString& text, std::unique_ptr<TCustomRVItemInfo> item);
  void AddItemAsIsR(const TRVRawByteString& text, std::unique_ptr<TCustomRVItemInfo> item);
  // Inserts an item before item index, as it is; it takes the pending checkpoint when takePendingCP.
  void InsertItemAsIsR(int index, const TRVRawByteString& text, std::unique_ptr<TCustomRVItemInfo> item,
                       bool takePendingCP);
  void AddNLRTag(const TRVRawByteString& s, int styleNo, int paraNo, const TRVTag& tag);
  void AddNLR(const TRVRawByteString& s, int styleNo, int paraNo) { AddNLRTag(s, styleNo, paraNo, int32_t{0}); }
  void AddNLATag(const TRVAnsiString& s, int styleNo, int paraNo, const TRVTag& tag);
  void AddNLWTagRaw(const TRVRawByteString& s, int styleNo, int paraNo, const TRVTag& tag);
  void AddNLWTag(const TRVUnicodeString& s, int styleNo, int paraNo, const TRVTag& tag);
  void AddNLTag(const QString& s, int styleNo, int paraNo, const TRVTag& tag) { AddNLWTag(s, styleNo, paraNo, tag); }
  void AddNL(const QString& s, int styleNo, int paraNo) { AddNLWTag(s, styleNo, paraNo, int32_t{0}); }
  // The adders of several lines of text use these: no tab replacement.
  void AddNLRTagNoTabs(const TRVRawByteString& s, int styleNo, int paraNo, const TRVTag& tag);
  void AddNLATagNoTabs(const TRVAnsiString& s, int styleNo, int paraNo, const TRVTag& tag);
  void AddTab(int textStyleNo, int paraNo);
  void AddBreakExTag(int32_t width, TRVBreakStyle style, TColor color, const TRVTag& tag);
  void AddBreakEx(int32_t width, TRVBreakStyle style, TColor color);
  void AddBreakTag(const TRVTag& tag);
  void AddBreak();
  // A live control in the text; the item owns it (the name is the item's text).
  void AddControlExTag(const TRVAnsiString& name, QWidget* control, int paraNo, TRVVAlign vAlign,
                       const TRVTag& tag);
  void AddControlEx(const TRVAnsiString& name, QWidget* control, int paraNo, TRVVAlign vAlign);
  // Pictures and image-list images; the name is the item's text, ParaNo -1 continues the paragraph.
  void AddPictureExTag(const TRVAnsiString& name, std::unique_ptr<TGraphic> gr, int paraNo, TRVVAlign vAlign,
                       const TRVTag& tag);
  void AddPictureEx(const TRVAnsiString& name, std::unique_ptr<TGraphic> gr, int paraNo, TRVVAlign vAlign);
  void AddHotPictureTag(const TRVAnsiString& name, std::unique_ptr<TGraphic> gr, int paraNo, TRVVAlign vAlign,
                        const TRVTag& tag);
  void AddHotPicture(const TRVAnsiString& name, std::unique_ptr<TGraphic> gr, int paraNo, TRVVAlign vAlign);
  void AddBulletExTag(const TRVAnsiString& name, int imageIndex, TCustomImageList* imageList, int paraNo,
                      const TRVTag& tag);
  void AddBulletEx(const TRVAnsiString& name, int imageIndex, TCustomImageList* imageList, int paraNo);
  void AddHotspotExTag(const TRVAnsiString& name, int imageIndex, int hotImageIndex, TCustomImageList* imageList,
                       int paraNo, const TRVTag& tag);
  void AddHotspotEx(const TRVAnsiString& name, int imageIndex, int hotImageIndex, TCustomImageList* imageList,
                    int paraNo);
  // The pending checkpoint the next item takes; its number. A pending one is kept as it is.
  int AddNamedCheckpointExTag(const QString& cpName, bool raiseEvent, const TRVTag& tag);

  // Plain text. Loading splits at line ends (CR LF or LF CR count once) into paragraphs of one text style;
  // tabs become tab items when the style sheet's SpacesInTab is 0 or less; a form feed breaks the page.
  // The loaders answer False on any failure, keeping the items added before it.
  bool LoadText(const QString& fileName, int styleNo, int paraNo, bool asSingleParagraph, TRVCodePage codePage);
  bool LoadTextFromStream(QIODevice& stream, int styleNo, int paraNo, bool asSingleParagraph, TRVCodePage codePage);
  void AddTextNLR(const TRVRawByteString& s, int styleNo, int firstParaNo, int otherParaNo, const TRVTag& tag);
  void AddTextNLA(const TRVAnsiString& s, int styleNo, int firstParaNo, int otherParaNo, const TRVTag& tag);
  void AddTextBlockNLA(const TRVAnsiString& s, int styleNo, int paraNo, const TRVTag& tag);
  bool LoadTextW(const QString& fileName, int styleNo, int paraNo, bool defAsSingleParagraph);
  bool LoadTextFromStreamW(QIODevice& stream, int styleNo, int paraNo, bool defAsSingleParagraph);
  // Raw UTF-16LE with an optional byte-order mark; an odd byte count raises "Can't perform Unicode operation".
  void AddTextNLWRaw(const TRVRawByteString& s, int styleNo, int firstParaNo, int otherParaNo,
                     bool defAsSingleParagraph);
  void AddTextNLW(const QString& s, int styleNo, int firstParaNo, int otherParaNo, bool defAsSingleParagraph);
  void AddTextNL(const QString& s, int styleNo, int firstParaNo, int otherParaNo, const TRVTag&) {
    AddTextNLW(s, styleNo, firstParaNo, otherParaNo, false);
  }
  // Lines end with CR LF (UTF-16 in Unicode output); codePage 0 is the style sheet's default.
  bool SaveText(const QString& fileName, int lineWidth, bool unicode, TRVCodePage codePage);
  bool SaveTextToStream(const QString& path, QIODevice& stream, int lineWidth, bool selectionOnly, bool textOnly,
                        bool unicode, bool unicodeWriteSignature, TRVCodePage codePage, bool root);

  // RTF. A complete document (level 0, completeDocument) makes its own tables and writes the header, the
  // font, colour, style and list tables and the closing "\par}"; other calls write the body with the
  // caller's tables. An empty range writes nothing. False when anything failed; what was written stays.
  bool SaveRTF(const QString& fileName, bool selectionOnly, TColor color, const TRVBackground* background);
  virtual bool SaveRTFToStream(QIODevice& stream, const QString& path, bool selectionOnly, int level, TColor color,
                               const TRVBackground* background, TCustomRVRTFTables* rtfTables,
                               TRVIntegerList* styleToFont, TRVIntegerList* listOverrideOffsetsList1,
                               TRVIntegerList* listOverrideOffsetsList2, bool completeDocument, bool hiddenParent,
                               TCustomRVData* header = nullptr, TCustomRVData* footer = nullptr,
                               TCustomRVData* firstPageHeader = nullptr, TCustomRVData* firstPageFooter = nullptr,
                               TCustomRVData* evenPagesHeader = nullptr, TCustomRVData* evenPagesFooter = nullptr);
  // HTML, classic (font tags and presentation attributes) or with CSS (HTML 4.01 or XHTML 1.1). The head,
  // the body and the end, or only the part rvsoFirstOnly, rvsoMiddleOnly or rvsoLastOnly names; pictures go
  // to files beside the page, numbered by imgSaveNo over the whole page, and each image of a list once per
  // bullet list. False without a style sheet (nothing is written) and when anything failed (what was
  // written stays).
  bool SaveHTML(const QString& fileName, const QString& title, const QString& imagesPrefix, TRVSaveOptions options,
                TColor color, int& imgSaveNo, int leftMargin, int topMargin, int rightMargin, int bottomMargin,
                const TRVBackground* background);
  virtual bool SaveHTMLToStream(QIODevice& stream, const QString& path, const QString& title,
                                const QString& imagesPrefix, TRVSaveOptions options, TColor color, int& imgSaveNo,
                                int leftMargin, int topMargin, int rightMargin, int bottomMargin,
                                const TRVBackground* background, TRVHTMLBulletList* bullets);
  // currentFileColor follows the background of the paragraph being written. externalCSS names a style
  // sheet linked instead of the class rules; cpPrefix starts generated anchor names.
  bool SaveHTMLEx(const QString& fileName, const QString& title, const QString& imagesPrefix,
                  const QString& extraStyles, const QString& externalCSS, const QString& cpPrefix,
                  TRVSaveOptions options, TColor color, TColor& currentFileColor, int& imgSaveNo, int leftMargin,
                  int topMargin, int rightMargin, int bottomMargin, const TRVBackground* background);
  virtual bool SaveHTMLToStreamEx(QIODevice& stream, const QString& path, const QString& title,
                                  const QString& imagesPrefix, const QString& extraStyles, const QString& externalCSS,
                                  const QString& cpPrefix, TRVSaveOptions options, TColor color,
                                  TColor& currentFileColor, int& imgSaveNo, int leftMargin, int topMargin,
                                  int rightMargin, int bottomMargin, const TRVBackground* background,
                                  TRVHTMLBulletList* bullets, TRVHTMLListCSSList* listBullets);
  // The location of the background picture's file (the owner may supply it); empty when none was written.
  QString SaveBackgroundToHTML(const TGraphic& bmp, TColor color, const QString& path, const QString& imagesPrefix,
                               int& imgSaveNo, TRVSaveOptions saveOptions);

  // The fonts of every text style and list level; styleToFont (optional) gets each text style's index.
  // The fonts of the text styles, of the style templates when they are used (styleTemplateToFont gets one
  // index per template, -1 for a template that sets no font), and of the list markers.
  void MakeFontTable(TCustomRVRTFTables& rtfTables, TRVIntegerList* styleToFont,
                     std::vector<int>* styleTemplateToFont = nullptr);
  // The colours of the styles (clWindowText first with addDefColors); one override per list style counted.
  void MakeRTFTables(TCustomRVRTFTables* rtfTables, TRVIntegerList* listOverrideCountList, bool addDefColors);
  // What the items add: their colours and fonts, and an override for each list marker that restarts.
  void FillRTFTables(TCustomRVRTFTables& rtfTables, TRVIntegerList* listOverrideCountList);
  // The list and list-override tables; the counts become the number of each list's first override.
  void SaveRTFListTable97(QIODevice& stream, TCustomRVRTFTables& rtfTables, TRVIntegerList& listOverrideOffsetsList,
                          const std::vector<TCustomRVData*>& headersAndFooters);

  // DOCX. The document or its selection as WordprocessingML; with rootDocument the whole part that
  // savingData.CurPart names (main, header or footer). Failures raise; the package writer catches them.
  virtual void SaveOOXMLDocumentToStream(QIODevice& stream, const QString& path, bool selectionOnly,
                                         bool rootDocument, bool inCell, bool hiddenParent, TColor color,
                                         const TRVBackground* background, TRVDocXSavingData& savingData);
  // The bookmark of a named checkpoint; empty for an unnamed one.
  QByteArray GetOOXMLCheckpointStr(const TRVCPInfo* cp, TRVDocXSavingData& savingData);
  // The restart counts of the lists (1 per list, one more per restarting marker of these documents),
  // the way the numbering part writes and the paragraphs consume them.
  void MakeDocXListOverrideCounts(TRVIntegerList& counts, const std::vector<TCustomRVData*>& documents);
  // The numbering part: the counts in ListOverrideOffsetsList1 become each list's base instance number.
  void SaveOOXMLListTable(QIODevice& stream, TRVDocXSavingData& savingData,
                          const std::vector<TCustomRVData*>& headersAndFooters);
  void SaveOOXMLFontTableToStream(QIODevice& stream);
  void SaveOOXMLStylesToStream(QIODevice& stream);
  bool SaveOOXMLDocumentSettingsToStream(QIODevice& stream);
  // Writes only when there is something to write; answers whether it wrote.
  bool SaveOOXMLCorePropertiesToStream(QIODevice& stream);

  // Item text.
  QString GetItemTextW(int itemNo) const;
  QString GetItemText(int itemNo) const { return GetItemTextW(itemNo); }
  QString GetItemTextEx(int itemNo, TRVCodePage) const { return GetItemTextW(itemNo); }
  QString GetItemTextExW(int itemNo, const TRVRawByteString& sourceStr) const;
  TRVAnsiString GetItemTextA(int itemNo) const;
  TRVAnsiString GetItemTextExA(int itemNo, TRVCodePage codePage) const;
  void SetItemTextW(int itemNo, const QString& s);
  void SetItemText(int itemNo, const QString& s) { SetItemTextW(itemNo, s); }
  void SetItemTextA(int itemNo, const TRVAnsiString& s);
  TRVRawByteString GetTextInItemFormatW(int itemNo, const QString& s) const;
  TRVRawByteString GetTextInItemFormatA(int itemNo, const TRVAnsiString& s) const;
  int ItemLength(int itemNo) const;
  int GetOffsBeforeItem(int itemNo) const;
  int GetOffsAfterItem(int itemNo) const;
  TRVItemOptions GetItemOptions(int itemNo) const;
  int GetItemPara(int itemNo) const { return GetItem(itemNo)->ParaNo; }
  int GetItemStyle(int itemNo) const { return GetActualStyle(GetItem(itemNo)); }

  // Clamps to 0 .. ItemCount - 1 (0 for an empty document).
  void AdjustInItemsRange(int& itemNo) const;
  // The nearest paragraph start (line start) at or before itemNo, or 0.
  int GetFirstParaItem(int itemNo) const;
  // The list marker starting the paragraph of itemNo, when itemNo is not that marker; -1 otherwise. A
  // selection starting there is written with the marker first, so that it stays a list item.
  int GetParaListMarkerBefore(int itemNo) const;
  int GetFirstParaSectionItem(int itemNo) const;
  // From the paragraph (line) start at or before itemNo1 to the item before the next one after itemNo2.
  void ExpandToPara(int itemNo1, int itemNo2, int& firstItemNo, int& lastItemNo) const;
  void ExpandToParaSection(int itemNo1, int itemNo2, int& firstItemNo, int& lastItemNo) const;
  // A text item of a hidden style, another item marked hidden, or a list marker before nothing visible.
  bool IsHiddenItem(int itemNo) const;
  // Whether the last item of the paragraph that begins at or after firstItemNo is hidden.
  bool IsHiddenParaEnd(int firstItemNo) const;
  // 1-based positions in the item's text; Unicode items step over whole characters (surrogate pairs,
  // combining sequences).
  int NextCharPosInItem(const TRVRawByteString& s, int itemNo, int pos) const;
  int PrevCharPosInItem(const TRVRawByteString& s, int itemNo, int pos) const;

  // Paragraph structure: an item starts a line unless it continues the previous one, and a paragraph
  // unless it continues it or is an explicit line break.
  bool IsFromNewLine(int itemNo) const { return !(GetItem(itemNo)->ItemOptions & rvioSameAsPrev); }
  // The item after itemNo continues its line with a text starting with a space (a Unicode text must be that
  // one space): a trailing space written to HTML before it must not collapse.
  bool NextItemFromSpace(int itemNo) const;
  bool IsParaStart(int itemNo) const { return !(GetItem(itemNo)->ItemOptions & (rvioSameAsPrev | rvioBR)); }
  // The text style's direction when it has one, else the paragraph's, else the control's.
  TRVBiDiMode GetItemBiDiMode(int itemNo);
  TRVBiDiMode GetParaBiDiMode(int paraNo);
  // fromAbsRoot: the rotations of every absolute parent are added; otherwise a document with a parent
  // answers its own.
  TRVDocRotation GetRealRotation(bool fromAbsRoot);
  bool IsVerticalText() { return GetRotation() == rvrot90 || GetRotation() == rvrot270; }
  bool IsReallyVerticalText();
  bool IsRotationUsed();
  TRVRawByteString ReplaceTabs(const TRVRawByteString& s, int styleNo, bool unicodeDef) const;

  // Code pages and characters.
  TRVCodePage GetStyleCodePage(int styleNo) const;
  TRVCodePage GetItemCodePage(int itemNo) const;
  TRVCodePage GetItemCodePage2(const TCustomRVItemInfo* item) const;
  bool IsSymbolCharset(int itemNo) const;
  uint32_t GetStyleLocale(int styleNo) const;
  TRVCodePage GetDefaultCodePage() const;
  bool IsDelimiterW(char16_t ch) const;
  bool IsDelimiterA(char ch, TRVCodePage codePage) const;
  bool IsItemTextDelimiter(const TRVRawByteString& s, int pos, TRVCodePage codePage, TRVItemOptions options) const;
  bool IsTextStyleSavedIn(int styleNo, int codeOption) const;

  // Actual styles: the paragraph default resolved for StyleNo 2147483647.
  // Where style templates map the style to another, a text item (not one of the paragraph default) takes it.
  int GetActualStyle(TCustomRVItemInfo* item) const;
  int GetActualTextStyle(TCustomRVItemInfo* item) const;
  int GetActualStyleEx(int styleNo, int paraNo) const;
  int GetStyleFromStyleTemplate(int styleNo, int paraNo) const;
  virtual void ModifyStyleNoByTemplate(TCustomRVItemInfo* item, int newStyleNo);

  // Checkpoints.
  void SetCP(TCustomRVItemInfo* item, TRVCPInfo*& prevCP, TRVCPInfo*& cp);
  void DetachCheckpoint(TRVCPInfo* cp, bool decCPCount);
  void FreeCheckpoint(TRVCPInfo*& cp, bool adjustLinks, bool decCPCount);
  void UpdateCPPos(TRVCPInfo* cp, int itemNo);
  void UpdateCPItemNos();
  void AddCheckpointToItem(int itemNo, const TRVTag& tag, const QString& name, bool raiseEvent);

  // Styles. The index of an equal style, or of a copy added at the end (AfterAddStyle is then called).
  int GetOrAddTextStyle(const TFontInfo& textStyle);
  int GetOrAddParaStyle(const TParaInfo& paraStyle);
  // Tells the control a style was added; asked of the absolute root, which knows no control here.
  virtual void AfterAddStyle(TCustomRVInfo* styleInfo);
  // The style mappings and units of the running RVF read, kept by the root and made on first request, so
  // that the documents read inside that read (cells, notes) map their styles as it does. Done releases
  // them after a read that was not nested in another (asSubDoc false); a root releases them whenever asked.
  virtual void InitStyleMappings(std::unique_ptr<TRVIntegerList>*& textStylesMapping,
                                 std::unique_ptr<TRVIntegerList>*& paraStylesMapping,
                                 std::unique_ptr<TRVIntegerList>*& listStylesMapping, TRVStyleUnits*& units);
  virtual void DoneStyleMappings(bool asSubDoc);
  // Whether a read into this document's root is running, so that a read starting now is nested in it.
  bool StyleMappingsInUse();
  const TRVFGlobalReadData* GlobalReadData() const { return FRVFGlobalReadData.get(); }
  // Deletes the styles of the chosen kinds that no item of this document (with its sub-documents), of its extra
  // documents laid out with the same style sheet (a header or footer) and no kept style needs, and renumbers
  // the rest in all of them.
  void DeleteUnusedStyles(bool textStyles, bool paraStyles, bool listStyles);
  virtual void MarkStylesInUse(TRVDeleteUnusedStylesData& data);
  // What one document of the style sheet uses: its items; an editor also the styles the next typed text takes.
  virtual void MarkOwnStylesInUse(TRVDeleteUnusedStylesData& data) { DoMarkStylesInUse(data); }
  void DoMarkStylesInUse(TRVDeleteUnusedStylesData& data);
  void DeleteMarkedStyles(TRVDeleteUnusedStylesData& data);
  // This document and its extra documents that are laid out with the style sheet `style` itself.
  std::vector<TCustomRVData*> DocumentsOnStyleSheet(const TRVStyle* style);
  void DoUpdateStyles(TRVDeleteUnusedStylesData& data);
  // After the items were renumbered; formatted documents and editors refresh what they keep.
  virtual void AfterDeleteStyles(TRVDeleteUnusedStylesData&) {}
  // With a map list, each number becomes the map's entry at it; else the next entry of newIndices.
  virtual void ChangeParagraphStyles(const TRVIntegerList* paraMapList, const TRVIntegerList* newIndices,
                                     TRVIntegerList* oldIndices, int& index);
  virtual void ChangeTextStyles(const TRVIntegerList* textMapList, const TRVIntegerList* newIndices,
                                TRVIntegerList* oldIndices, int& index);
  // Every item but horizontal lines.
  void SetParagraphStyleToAll(int paraNo);
  virtual void ConvertToDifferentUnits(TRVStyleUnits newUnits, TRVStyle* rvStyle, bool convertItems);

  // Code the control adds to exports and its progress reports, asked of the absolute root; the base root
  // adds nothing and reports nothing.
  virtual TRVAnsiString GetExtraRTFCode(TRVRTFSaveArea area, const void* obj, int index1, int index2,
                                        bool inStyleSheet);
  virtual TRVAnsiString GetExtraDocXCode(TRVDocXSaveArea area, const void* obj, int index1, int index2);
  virtual QString GetExtraHTMLCode(TRVHTMLSaveArea area, bool cssVersion);
  virtual QString GetParaHTMLCode(TCustomRVData* rvData, int itemNo, bool paraStart, bool cssVersion);
  // GetParaHTMLCode as the bytes an HTML file holds: UTF-8 with rvsoUTF8, else the default code page.
  TRVRawByteString GetParaHTMLCode2(TCustomRVData* rvData, int itemNo, bool paraStart, bool cssVersion,
                                    TRVSaveOptions options, const TRVStyle* rvStyle);
  virtual bool IsAssignedOnProgress();
  virtual void DoProgress(TRVLongOperation operation, TRVProgressStage stage, uint8_t percentDone);
  // Progress of a save: reported only for more than 1000 steps and only when someone listens.
  bool SaveProgressInit(int& progress, int max, TRVLongOperation operation);
  void SaveProgressRun(int& progress, int position, int max, TRVLongOperation operation);
  void SaveProgressDone(TRVLongOperation operation);

  // Item properties by kind. Each raises "Can't get or set this kind of information for this item" unless
  // the item at itemNo is of the kind (or, for text, has a text style).
  void GetBreakInfo(int itemNo, TRVStyleLength& aWidth, TRVBreakStyle& aStyle, TColor& aColor, TRVTag& aTag) const;
  void SetBreakInfo(int itemNo, TRVStyleLength aWidth, TRVBreakStyle aStyle, TColor aColor, const TRVTag& aTag);
  void GetBulletInfo(int itemNo, TRVAnsiString& aName, int& aImageIndex, TCustomImageList*& aImageList,
                     TRVTag& aTag) const;
  // The item keeps its image list.
  void SetBulletInfo(int itemNo, const TRVAnsiString& aName, int aImageIndex, TCustomImageList* aImageList,
                     const TRVTag& aTag);
  void GetHotspotInfo(int itemNo, TRVAnsiString& aName, int& aImageIndex, int& aHotImageIndex,
                      TCustomImageList*& aImageList, TRVTag& aTag) const;
  void SetHotspotInfo(int itemNo, const TRVAnsiString& aName, int aImageIndex, int aHotImageIndex,
                      TCustomImageList* aImageList, const TRVTag& aTag);
  void GetControlInfo(int itemNo, TRVAnsiString& aName, QWidget*& aCtrl, TRVVAlign& aVAlign, TRVTag& aTag) const;
  // True when the alignment changed (the caller then reformats).
  bool SetControlInfo(int itemNo, const TRVAnsiString& aName, TRVVAlign aVAlign, const TRVTag& aTag);
  // The first item holding the control; -1 when none.
  int FindControlItemNo(const QObject* control) const;
  void GetPictureInfo(int itemNo, TRVAnsiString& aName, TGraphic*& aGr, TRVVAlign& aVAlign, TRVTag& aTag) const;
  // The item takes aGr (its own picture given back stays as it is); True unless the picture keeps its size and
  // alignment (no reformatting needed).
  bool SetPictureInfo(int itemNo, const TRVAnsiString& aName, std::unique_ptr<TGraphic> aGr, TRVVAlign aVAlign,
                      const TRVTag& aTag);
  void GetTextInfo(int itemNo, QString& aText, TRVTag& aTag) const;
  TRVTag GetItemTag(int itemNo) const { return GetItem(itemNo)->Tag; }
  void SetItemTag(int itemNo, const TRVTag& aTag);
  TRVVAlign GetItemVAlign(int itemNo) const;
  void SetItemVAlign(int itemNo, TRVVAlign aVAlign);
  bool SetItemExtraIntProperty(int itemNo, TRVExtraItemProperty prop, int value);
  bool GetItemExtraIntProperty(int itemNo, TRVExtraItemProperty prop, int& value) const;
  bool SetItemExtraStrProperty(int itemNo, TRVExtraItemStrProperty prop, const QString& value);
  bool GetItemExtraStrProperty(int itemNo, TRVExtraItemStrProperty prop, QString& value) const;
  void SetGrouped(int itemNo, bool grouped);
  bool GetItemPageBreakBefore(int itemNo) const;
  // A list paragraph carries the option on its marker.
  void SetItemPageBreakBefore(int itemNo, bool value);
  // Gives the paragraph start's ParaNo at or before itemNo to every item up to the next paragraph start.
  void NormalizeParagraphParaNo(int itemNo);

  // Checkpoints in document order; the pending one counts as the last.
  TRVCPInfo* GetFirstCheckpoint() const { return FirstCP ? FirstCP : NotAddedCP; }
  TRVCPInfo* GetLastCheckpoint() const { return NotAddedCP ? NotAddedCP : LastCP; }
  TRVCPInfo* GetNextCheckpoint(const TRVCPInfo* cp) const;
  TRVCPInfo* GetPrevCheckpoint(const TRVCPInfo* cp) const;
  TRVCPInfo* GetCheckpointByNo(int no) const;
  int GetCheckpointNo(const TRVCPInfo* cp) const;
  // -1 for the pending checkpoint.
  int GetCheckpointItemNo(const TRVCPInfo* cp) const;
  TRVCPInfo* GetItemCheckpoint(int itemNo) const { return GetItem(itemNo)->Checkpoint; }
  void GetCheckpointInfo(const TRVCPInfo* cp, TRVTag& tag, QString& name, bool& raiseEvent) const;
  TRVCPInfo* FindCheckpointByName(const QString& name) const;
  TRVCPInfo* FindCheckpointByTag(const TRVTag& tag);
  void SetCheckpointInfo(int itemNo, const TRVTag& aTag, const QString& aName, bool aRaiseEvent);
  bool RemoveCheckpoint(int itemNo);
  TRVCPInfo* FindCheckpointBeforeItem(int itemNo);

 protected:
  void AdjustPara(TCustomRVItemInfo* item);
  // A list marker or sequence item just placed at itemNo joins the tree's numbering; the one step every
  // path that places an item (appending or inserting) takes.
  void RegisterNumberedItem(int itemNo);
  // A text item of StyleNo (negative: the paragraph default) with the Unicode option its style asks for.
  std::unique_ptr<TCustomRVItemInfo> NewTextItem(int styleNo, int paraNo, const TRVTag& tag);
  // The text style AddNLATag-like adders look at before the item exists.
  int PendingTextStyle(int styleNo, int paraNo) const;
  bool IsUnicodeStyle(int styleNo) const;
  TRVItemList& ItemList() { return *FItems; }

 private:
  std::unique_ptr<TRVMarkerList> FMarkers;
  std::unique_ptr<TRVSeqList> FSeqList;
  std::unique_ptr<TRVFGlobalReadData> FRVFGlobalReadData;
  std::unique_ptr<TRVItemList> FOwnItems;
  TRVItemList* FItems;
};

// What the text and RTF writers save: the selection, a page being saved, or the whole document.
TRVFSaveScope SaveScopeOf(TCustomRVData& data, bool selectionOnly);
// The sub-document (a cell being edited) that writes a selection of data in its place; null when data
// writes its own.
TCustomRVData* ChosenForSelection(TCustomRVData& data, bool selectionOnly);
// A selection lying inside the one item of the range [first, last] (cells of a table): the forms with a
// writer of an item's selected part (RVF, text) let the item write it, the others write nothing.
bool SelectionInsideItem(TCustomRVData& data, bool selectionOnly, int first, int last);

// Text conversions shared by the export writers.
[[noreturn]] void RaiseUnicodeError();
// UTF-8 with rvsoUTF8, else 8-bit text in the style sheet's default code page.
QByteArray UnicodeToHTMLText(const QString& s, TRVSaveOptions saveOptions, const TRVStyle* rvStyle);
QByteArray UnicodeToHTMLTextCP(const QString& s, TRVSaveOptions saveOptions, TRVCodePage codePage);
QByteArray UnicodeToUTF8OrAnsi(const QString& s, bool utf8, TRVCodePage codePage);
// "page.htm#top" -> "page.htm" and "top": the first "#" after a part holding a "." splits; a target
// starting with "#" is all anchor.
void SplitURLAnchor(QString& target, QString& anchor);
// Whether a marker gets a numbering instance of its own in DOCX: it restarts a numbered level (image-list
// counters included).
bool DocXMarkerRestartsNumbering(const TRVMarkerItemInfo& marker, const TRVStyle* style);

// Whether a header or footer document formats with the same style templates as its main document (a style
// sheet of its own must take them from the main one).
bool SharesStyleTemplates(TCustomRVData& part, TCustomRVData& main);

}  // namespace tavrino::rv
