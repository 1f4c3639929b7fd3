#pragma once
#include <QByteArray>
#include <QIODevice>
#include <QRect>
#include <QString>
#include <cstdint>
#include <memory>
#include <typeindex>
#include <vector>

#include "richtext/base/rvstrings.h"
#include "richtext/base/rvtypes.h"
#include "richtext/base/rvunits.h"
#include "richtext/document/rvdatatypes.h"
#include "richtext/document/rvdrawlineinfo.h"
#include "richtext/style/rvstyletypes.h"

namespace tavrino::rv {

class TBitmap;
class TCanvas;
class TCustomRVData;
class TCustomRVRTFTables;
class TCustomRVItemInfo;
class TGraphic;
class TRVCPInfo;
class TRVDeleteUnusedStylesData;
class TRVDocXSavingData;
class TRVGraphicInterface;
struct TRVHTMLBulletList;
class TRVHTMLListCSSList;
class TParaInfo;
class TRVIntegerList;
class TRVStyle;
class TRVUndoInfo;
class TRVWordPainterList;
enum TRVStyleUnits : uint8_t;

// Item kinds by StyleNo; 0 and above is a text run in that text style.
inline constexpr int rvsBreak = -1;
inline constexpr int rvsCheckpoint = -2;  // RVF record, not an item
inline constexpr int rvsPicture = -3;
inline constexpr int rvsHotspot = -4;
inline constexpr int rvsComponent = -5;
inline constexpr int rvsBullet = -6;
inline constexpr int rvsBack = -7;        // RVF record
inline constexpr int rvsVersionInfo = -8; // RVF record
inline constexpr int rvsDocProperty = -9; // RVF record
inline constexpr int rvsHotPicture = -10;
inline constexpr int rvsListMarker = -11;
inline constexpr int rvsTab = -12;
inline constexpr int rvsTable = -60;
inline constexpr int rvsLabel = -200;
inline constexpr int rvsSequence = -202;
inline constexpr int rvsFootnote = -203;
inline constexpr int rvsEndnote = -204;
inline constexpr int rvsNoteReference = -205;
// As a text StyleNo: the default text style of the item's paragraph.
inline constexpr int rvsDefStyle = 2147483647;

enum TRVItemState : uint8_t { rvisSpellChecked = 1 };
using TRVItemStates = uint8_t;

enum TRVItemBoolProperty : uint8_t {
  rvbpIgnorePara,
  rvbpFullWidth,
  rvbpValid,
  rvbpRequiresRVFLines,
  rvbpDrawingChangesFont,
  rvbpCanSaveUnicode,
  rvbpAlwaysInText,
  rvbpImmediateControlOwner,
  rvbpResizable,
  rvbpResizeHandlesOutside,
  rvbpHasSubRVData,
  rvbpClickSelect,
  rvbpNoHTML_P,
  rvbpSwitchToAssStyleNo,
  rvbpFloating,
  rvbpKeepWithPrior,
  rvbpDocXInRun,
};

enum TRVItemBoolPropertyEx : uint8_t {
  rvbpDisplayActiveState,
  rvbpPrintToBMP,
  rvbpJump,
  rvbpAllowsFocus,
  rvbpHotColdJump,
  rvbpXORFocus,
  rvbpActualPrintSize,
};

enum TRVExtraItemProperty : uint8_t {
  rvepUnknown,
  rvepVShift,
  rvepVShiftAbs,
  rvepImageWidth,
  rvepImageHeight,
  rvepTransparent,
  rvepTransparentMode,
  rvepTransparentColor,
  rvepMinHeightOnPage,
  rvepSpacing,
  rvepResizable,
  rvepDeleteProtect,
  rvepNoHTMLImageSize,
  rvepAnimationInterval,
  rvepVisible,
  rvepHidden,
  rvepShared,
  rvepBorderWidth,
  rvepColor,
  rvepBorderColor,
  rvepOuterHSpacing,
  rvepOuterVSpacing,
  rvepVAlign,
};

enum TRVExtraItemStrProperty : uint8_t { rvespUnknown, rvespHint, rvespAlt, rvespImageFileName };

// The RVF names of the extra properties ("" for the unknown ones); lookups are exact and case-sensitive.
QByteArray RVFExtraItemPropertyName(TRVExtraItemProperty prop);
QByteArray RVFExtraItemStrPropertyName(TRVExtraItemStrProperty prop);
TRVExtraItemProperty FindRVFExtraItemProperty(QByteArrayView name);
TRVExtraItemStrProperty FindRVFExtraItemStrProperty(QByteArrayView name);

// How an item is drawn, as a bit mask.
enum TRVItemDrawState : uint32_t {
  rvidsSelected = 1u << 0,
  rvidsCurrent = 1u << 1,
  rvidsHover = 1u << 2,
  rvidsPrinting = 1u << 3,
  rvidsPreview = 1u << 4,
  rvidsPreviewCorrection = 1u << 5,
  rvidsControlFocused = 1u << 6,
  rvidsCanUseCustomPPI = 1u << 7,
  rvidsRTL = 1u << 8,
  rvidsShowSpecialCharacters = 1u << 9,
  rvidsDrawInplaceOnMainCanvas = 1u << 10,
  rvidsControlDisabled = 1u << 11,
  rvidsUseWordPainters = 1u << 12,  // painting on screen: pictures may use thumbnails
};
using TRVItemDrawStates = uint32_t;

// The states of the RVF reader that an item's record sees.
enum TRVFReadState : uint8_t { rstHeader, rstData, rstSkip };
enum TRVFReadMode : uint8_t { rmText, rmBeforeBinary, rmBinary, rmBeforeUnicode, rmUnicode, rmAfterUnicode };

// The part of an item being painted, for items painted in parts.
class TRVPaintItemPart {
 public:
  virtual ~TRVPaintItemPart() = default;
};

// Which sub-document of an item GetSubRVData answers.
enum TRVSubRVDataPos : uint8_t { rvdFirst, rvdLast, rvdChosenUp, rvdChosenDown, rvdNext, rvdPrev };

// A position inside an item's sub-documents.
class TRVStoreSubRVData {
 public:
  virtual ~TRVStoreSubRVData() = default;
  virtual std::unique_ptr<TRVStoreSubRVData> Duplicate() const { return nullptr; }
  virtual int Compare(const TRVStoreSubRVData&) const { return 0; }
};

// One page part of an item split over pages.
class TRVMultiDrawItemPart {
 public:
  virtual ~TRVMultiDrawItemPart() = default;
  int Height = 0;  // on the page, device pixels
  virtual int GetImageHeight() const { return 0; }
  // A piece of a split picture answers where it starts inside the picture.
  virtual int GetSoftPageBreakInfo() const { return -1; }
  virtual bool IsComplexSoftPageBreak(TRVDrawLineInfo*) const { return false; }
  virtual void AssignSoftPageBreaksToItem(TRVDrawLineInfo*, TCustomRVItemInfo*) {}
};

// The class of an item: how to make one, and its identity for "the same class" comparisons.
struct TCustomRVItemInfoClass {
  std::type_index Type;
  std::unique_ptr<TCustomRVItemInfo> (*Create)(TCustomRVData* rvData);

  template <class T>
  static TCustomRVItemInfoClass Of() {
    return {std::type_index(typeid(T)),
            [](TCustomRVData* rvData) -> std::unique_ptr<TCustomRVItemInfo> { return std::make_unique<T>(rvData); }};
  }
  bool operator==(const TCustomRVItemInfoClass& other) const { return Type == other.Type; }
};

// The side from which the caret enters an item that takes it (a table).
enum TRVEnterDirection : uint8_t { rvedLeft, rvedRight, rvedTop, rvedBottom };

// An item of a document: a text run (StyleNo 0 and above) or a non-text object (negative StyleNo). Every
// operation has a default here; item classes override what differs.
class TCustomRVItemInfo {
 public:
  explicit TCustomRVItemInfo(TCustomRVData* rvData);
  TCustomRVItemInfo(const TCustomRVItemInfo&) = delete;
  TCustomRVItemInfo& operator=(const TCustomRVItemInfo&) = delete;
  virtual ~TCustomRVItemInfo();

  TRVRawByteString ItemText;  // text of a text item, name of another item
  int StyleNo = 0;
  int ParaNo = 0;
  TRVItemOptions ItemOptions = 0;
  TRVItemStates ItemState = 0;
  std::unique_ptr<TRVWordPainterList> WordPaintList;  // live-spelling painters; null when there are none
  TRVCPInfo* Checkpoint = nullptr;  // owned by the document's checkpoint chain
  int JumpID = 0;
  TRVTag Tag = int32_t{0};
  int DrawItemNo = -1;
  QString Hint;

  // A new, empty item of this object's own class.
  virtual std::unique_ptr<TCustomRVItemInfo> NewOfSameClass(TCustomRVData* rvData) const = 0;

  virtual int GetAssociatedTextStyleNo() const { return -1; }
  virtual void SetAssociatedTextStyleNo(int) {}
  virtual int GetMinWidth(const TRVScreenAndDevice* sad, TCanvas* canvas, TCustomRVData* rvData) const;
  virtual const TGraphic* AsImage() const { return nullptr; }
  virtual bool GetBoolValue(TRVItemBoolProperty prop) const;
  virtual bool GetBoolValueEx(TRVItemBoolPropertyEx prop, const TRVStyle* rvStyle) const;
  virtual void PaintFullWidth(int left, int right, int top, TCanvas& canvas, TRVItemDrawStates state,
                              TRVStyle& style, const QRect& clipRect, const TRVDrawLineInfo& dli, int extraX,
                              int extraY, const TRVPaintItemPart* paintPart);
  virtual void Paint(int x, int y, TCanvas& canvas, TRVItemDrawStates state, const TRVDrawLineInfo& dli,
                     TCustomRVData* rvData);
  virtual void Print(TCanvas& canvas, int x, int y, int x2, bool preview, bool correction,
                     const TRVScreenAndDevice* sad, const TRVDrawLineInfo& dli, const TRVMultiDrawItemPart* part,
                     TRVColorMode colorMode, TCustomRVData* rvData);
  // Draws the item for printing onto bkgnd, which holds the page behind it; part is the piece of an item
  // split over pages (null: all of it); rvData is the document printing it (may be null). False when the item
  // cannot.
  virtual bool PrintToBitmap(TBitmap& bkgnd, bool preview, const TRVDrawLineInfo& dli,
                             const TRVMultiDrawItemPart* part, TRVColorMode colorMode, TCustomRVData* rvData) {
    return false;
  }
  // Paints the item's own background under rect of a printed page's bitmap, the item filling fullRect (both
  // in the bitmap's screen pixels). Layer 0 asks for nothing.
  virtual void DrawBackgroundForPrinting(TCanvas&, const QRect& /*rect*/, const QRect& /*fullRect*/,
                                         TRVColorMode, int /*itemBackgroundLayer*/, TRVGraphicInterface&,
                                         bool /*allowBitmaps*/) {}
  // The draw item a printed document lays the item out in; null: the layout's standard one.
  virtual std::unique_ptr<TRVDrawLineInfo> CreatePrintingDrawItem(TCustomRVData*, const TParaInfo*,
                                                                  const TRVScreenAndDevice*) {
    return nullptr;
  }
  virtual int GetImageWidth(const TRVStyle* rvStyle) const;
  virtual int GetImageHeight(const TRVStyle* rvStyle) const;
  virtual int GetImageWidthEx(const TRVStyle* rvStyle, const TRVScreenAndDevice* sad) const;
  virtual int GetImageHeightEx(const TRVStyle* rvStyle, const TRVScreenAndDevice* sad) const;
  virtual int32_t GetBorderWidth() const { return 0; }
  virtual int32_t GetBorderHeight() const { return 0; }
  virtual void Inserting(TCustomRVData* rvData, TRVRawByteString& text, bool safe);
  virtual void Inserted(TCustomRVData* rvData, int itemNo);
  virtual void OnDocWidthChange(int docWidth, TRVDrawLineInfo& dli, bool printing, TCanvas& canvas,
                                TCustomRVData* rvData, const TRVScreenAndDevice* sad, int& hShift, int& desc,
                                bool noCaching, bool reformatting, bool useFormatCanvas);

  virtual QByteArray SaveRVFHeaderTail(TCustomRVData* rvData) const;
  virtual int GetRVFExtraPropertyCount() const;
  virtual void SaveRVFExtraProperties(QIODevice& stream) const;
  virtual void Assign(const TCustomRVItemInfo& source);
  virtual void TransferProperties(const TCustomRVItemInfo&, TCustomRVData*) {}
  virtual QString AsText(int lineWidth, TCustomRVData* rvData, const TRVRawByteString& text, bool textOnly,
                         bool unicode, TRVCodePage codePage) const;
  virtual void UpdatePaletteInfo(TRVPaletteAction, bool) {}
  // The last field of the header line at the cursor.
  virtual bool ReadRVFHeaderTail(QByteArrayView& p, TCustomRVData* rvData, bool utf8Strings,
                                 bool& assStyleNameUsed);
  // One line of the item's record; the default reads it as an extra-property line.
  virtual bool ReadRVFLine(const QByteArray& s, TCustomRVData* rvData, int readType, int lineNo, int lineCount,
                           QByteArray& name, TRVFReadMode& readMode, TRVFReadState& readState, bool utf8Strings,
                           bool& assStyleNameUsed);
  virtual void SaveRVF(QIODevice& stream, TCustomRVData* rvData, int itemNo, int paraNo, const QByteArray& name,
                       const TRVMultiDrawItemPart* part, bool forceSameAsPrev);
  // The part of the item that a selection inside it covers; the whole item by default.
  virtual void SaveRVFSelection(QIODevice& stream, TCustomRVData* rvData, int itemNo, int paraNo) {
    SaveRVF(stream, rvData, itemNo, paraNo, ItemText, nullptr, false);
  }
  // The selected part of an item holding sub-documents, as plain text; nothing by default.
  virtual void SaveTextSelection(QIODevice& stream, TCustomRVData* rvData, int lineWidth, const QString& path,
                                 bool textOnly, bool unicode, TRVCodePage codePage) {}
  // RTF output and the colours and fonts it needs; level is the table nesting level.
  virtual void SaveRTF(QIODevice& stream, const QString& path, TCustomRVData* rvData, int itemNo, int level,
                       TCustomRVRTFTables& rtfTables, const TRVIntegerList* styleToFont,
                       TRVIntegerList* listOverrideOffsetsList1, TRVIntegerList* listOverrideOffsetsList2,
                       bool hiddenParent) {}
  virtual void FillRTFTables(TCustomRVRTFTables& rtfTables, TRVIntegerList* listOverrideCountList,
                             TCustomRVData* rvData) {}
  // HTML output at the writer's position; pictures go to files beside the page. useCSS: the CSS writer
  // calls. An item kind without an HTML form writes nothing.
  virtual void SaveToHTML(QIODevice& stream, TCustomRVData* rvData, int itemNo, const TRVRawByteString& text,
                          const QString& path, const QString& imgSavePrefix, int& imgSaveNo, TColor currentFileColor,
                          TRVSaveOptions saveOptions, bool useCSS, TRVHTMLBulletList& bullets,
                          const TRVHTMLListCSSList* listBullets) {}
  // DOCX output: inside the run the document writer opens (rvbpDocXInRun), or as a block of its own. The
  // base writes nothing, so an item kind without a DOCX form leaves an empty run.
  virtual void SaveOOXML(QIODevice& stream, TCustomRVData* rvData, int itemNo, TRVDocXSavingData& savingData,
                         bool hiddenParent) {}
  virtual void SaveOOXMLBeforeRun(QIODevice& stream, TCustomRVData* rvData, int itemNo,
                                  TRVDocXSavingData& savingData) {}
  virtual void SaveOOXMLAfterRun(QIODevice& stream, TCustomRVData* rvData, int itemNo,
                                 TRVDocXSavingData& savingData) {}
  // containerUndoItem: the record the item leaves for, handed on to the documents the item owns.
  virtual void MovingToUndoList(int itemNo, TCustomRVData* rvData, TRVUndoInfo* containerUndoItem);
  virtual void MovingFromUndoList(int, TCustomRVData*) {}
  virtual void Hiding() {}
  virtual void Unhiding(TCustomRVData*) {}
  virtual void FinalizeUndoGroup() {}
  virtual void BeforeUndoChangeProperty() {}
  virtual void AfterUndoChangeProperty() {}
  virtual void Execute(TCustomRVData*) {}
  // Selection inside items that hold sub-documents.
  virtual void DeselectPartial() {}
  virtual bool PartiallySelected() const { return false; }
  virtual bool CanDeletePartiallySelected() const { return false; }
  virtual void DeletePartiallySelected() {}
  virtual void StartExport() {}
  virtual void EndExport() {}
  // The caret offered from a side (a TRVEnterDirection) at a coordinate; True when the item took it.
  virtual bool EnterItem(int, int) { return false; }
  // An arrow (Qt key) with Shift while the item is partially selected, as by a table's cell selection.
  virtual void KeyDown(int /*key*/, bool /*shift*/) {}
  virtual int GetHypertextCursor(const TRVStyle* rvStyle) const;
  // Focus and hyperlinks inside items.
  virtual void BuildJumps(int&) {}
  virtual void Focusing() {}
  virtual bool MoveFocus(bool, TCustomRVData*&, int&) { return false; }
  virtual void ClearFocus() {}
  // Whether a control lies in the item, itself or somewhere inside it.
  virtual bool OwnsControl(const QObject*) const { return false; }
  // The focus came back from a control inside the item: the item focuses what holds it and names the
  // innermost focused item and its document. False when the control is none of the item's.
  virtual bool AdjustFocusToControl(const QObject*, TCustomRVData*&, int&) { return false; }
  // Sub-documents owned by the item.
  virtual TCustomRVData* GetSubRVDataAt(int, int, bool) { return nullptr; }
  virtual TCustomRVData* GetSubRVData(std::unique_ptr<TRVStoreSubRVData>& storeState, int) {
    storeState.reset();
    return nullptr;
  }
  virtual void ChooseSubRVData(const TRVStoreSubRVData*) {}
  virtual void CleanUpChosen() {}
  virtual void ResetSubCoords() {}
  virtual int GetSoftPageBreakDY(int data) const { return data; }
  virtual void ClearSoftPageBreaks() {}
  virtual void RemoveLinkToAnimator() {}
  virtual void MouseLeave() {}
  // The mouse moved over the item, with these keys and buttons down: shows the item's hint when the document
  // shows hints. True when the item took care of the cursor.
  virtual bool MouseMove(Qt::KeyboardModifiers shift, Qt::MouseButtons buttons, int x, int y, int itemNo,
                         TCustomRVData* rvData);
  // A button pressed or released over the item (x, y relative to its draw item); True when it handled it.
  virtual bool MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int /*x*/, int /*y*/, int /*itemNo*/,
                         TCustomRVData*) {
    return false;
  }
  virtual bool MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int /*x*/, int /*y*/, int /*itemNo*/, TCustomRVData*) {
    return false;
  }
  // Whether the in-place editor (of a table cell) belongs to this item.
  virtual bool OwnsInplaceEditor(const QObject*) const { return false; }
  virtual void ApplyStyleConversion(TCustomRVData* rvData, int itemNo, int userData, int convType,
                                    bool recursive);
  virtual void ApplyStyleConversionToSubRVDatas(int, bool, int) {}
  virtual void MarkStylesInUse(TRVDeleteUnusedStylesData& data);
  virtual void UpdateStyles(TRVDeleteUnusedStylesData& data);
  virtual bool SetExtraIntProperty(TRVExtraItemProperty, int) { return false; }
  virtual bool GetExtraIntProperty(TRVExtraItemProperty, int&) const { return false; }
  virtual bool SetExtraStrProperty(TRVExtraItemStrProperty prop, const QString& value);
  virtual bool GetExtraStrProperty(TRVExtraItemStrProperty prop, QString& value) const;
  virtual bool SetExtraCustomProperty(const QByteArray&, const QString&) { return false; }
  virtual void UpdateAnimator(TCustomRVData*) {}
  virtual void ConvertToDifferentUnits(TRVStyleUnits, TRVStyle*, bool) {}
  virtual void ChangeParagraphStyles(const TRVIntegerList* paraMapList, const TRVIntegerList* newIndices,
                                     TRVIntegerList* oldIndices, int& index);
  virtual void ChangeTextStyles(const TRVIntegerList* textMapList, const TRVIntegerList* newIndices,
                                TRVIntegerList* oldIndices, int& index);

  // Live spelling. Positions are 1-based characters of the item text.
  void ClearLiveSpellingResult();
  void ClearWordPainters(int index);
  // After ch was inserted at index of text: shifts or drops the painters it touched; True when the text
  // must be checked again.
  bool AdjustWordPaintersOnInsert(int index, const QString& text, QChar ch, TCustomRVData* rvData);
  bool AdjustWordPaintersOnDelete(int index, int count);
  bool GetMisspelling(int offs, int& misOffs, int& misLength) const;
  void AddMisspelling(int startOffs, int length);
  bool IsMisspelled(int index) const;
  bool ValidateMisspelledWord(const QString& aItemText, const QString& aWord);

  void AssignParaProperties(const TCustomRVItemInfo& source);
  bool CanBeBorderStart() const { return (ItemOptions & (rvioSameAsPrev | rvioBR)) == 0; }
  bool ParaStart(bool countBR) const;
  // The text style of the item; with a document or a style sheet the paragraph default is resolved.
  int GetActualTextStyleNo(const TCustomRVData* rvData) const;
  int GetActualTextStyleNo(const TRVStyle* rvStyle) const;
  int GetActualTextStyleNo() const;

  bool SameAsPrev() const { return (ItemOptions & rvioSameAsPrev) != 0; }
  void SetSameAsPrev(bool value);
  bool BR() const { return (ItemOptions & rvioBR) != 0; }
  void SetBR(bool value);
  bool PageBreakBefore() const { return (ItemOptions & rvioPageBreakBefore) != 0; }
  void SetPageBreakBefore(bool value);
  bool ClearLeft() const { return (ItemOptions & rvioClearLeft) != 0; }
  void SetClearLeft(bool value);
  bool ClearRight() const { return (ItemOptions & rvioClearRight) != 0; }
  void SetClearRight(bool value);

 protected:
  // The header line "StyleNo LineCount ParaNo Options BodyMode Tag HeaderTail" of an item's own record.
  void WriteRVFHeader(QIODevice& stream, TCustomRVData* rvData, int lineCount, int paraNo, int bodyMode,
                      bool forceSameAsPrev) const;
  // Options as an item's header carries them: forced onto the previous line, six low bits only.
  static int RVFHeaderOptions(TRVItemOptions options, bool forceSameAsPrev);
  // Reads "name=value" into the matching extra property; malformed and unknown lines are dropped.
  void ReadRVFExtraProperty(const QByteArray& line, bool utf8Strings);
  static void WriteRVFExtraIntProperty(QIODevice& stream, TRVExtraItemProperty prop, int value);
  static void WriteRVFExtraStrProperty(QIODevice& stream, TRVExtraItemStrProperty prop, const QString& value);
  static void WriteRVFExtraCustomProperty(QIODevice& stream, const QByteArray& name, const QString& value);

  friend class TCustomRVData;
  friend std::unique_ptr<TCustomRVItemInfo> CloneItem(const TCustomRVItemInfo&, TCustomRVData*, bool);

 private:
  void DeleteWordPainter(int index);
  // A checkpoint copied with the item and not yet in a document; the document adding the item replaces it.
  std::unique_ptr<TRVCPInfo> FCopiedCheckpoint;
};

// Every item that is not a text run.
class TRVNonTextItemInfo : public TCustomRVItemInfo {
 public:
  using TCustomRVItemInfo::TCustomRVItemInfo;

  bool DeleteProtect = false;
  bool Hidden = false;

  virtual int GetLeftOverhang() const { return 0; }
  virtual void AdjustInserted(int, int, bool, TCustomRVData*) {}
  virtual int GetHeight(const TRVStyle*) const { return 0; }
  virtual int GetWidth(const TRVStyle*) const { return 0; }
  virtual int GetHeightEx(const TRVStyle* rvStyle, const TRVScreenAndDevice* sad) const;
  virtual int GetWidthEx(const TRVStyle* rvStyle, const TRVScreenAndDevice* sad) const;
  virtual bool HasThumbnail() const { return false; }
  virtual void FreeThumbnail() {}

  void Assign(const TCustomRVItemInfo& source) override;
  bool SetExtraIntProperty(TRVExtraItemProperty prop, int value) override;
  bool GetExtraIntProperty(TRVExtraItemProperty prop, int& value) const override;
  int GetRVFExtraPropertyCount() const override;
  void SaveRVFExtraProperties(QIODevice& stream) const override;
};

// Items that fill a line by themselves.
class TRVFullLineItemInfo : public TRVNonTextItemInfo {
 public:
  using TRVNonTextItemInfo::TRVNonTextItemInfo;
  bool GetBoolValue(TRVItemBoolProperty prop) const override;
};

// The common parent of rectangular items, tabs and list markers.
class TRVSimpleRectItemInfo : public TRVNonTextItemInfo {
 public:
  using TRVNonTextItemInfo::TRVNonTextItemInfo;
};

// A registry entry: the class made for a StyleNo.
struct TDaruZadeItemTypeInfo {
  int StyleNo;
  TCustomRVItemInfoClass ItemClass;
};

// The class through which text items are made.
TCustomRVItemInfoClass& TextItemClass();

// A new empty item of the kind StyleNo names, or null when there is none (the RVF record kinds -2, -7, -8
// and -9, and unregistered kinds).
std::unique_ptr<TCustomRVItemInfo> CreateItemByStyleNo(TCustomRVData* rvData, int styleNo);
// Adds an item kind; raises EDaruZadeError for StyleNo -9 and above, and for a StyleNo another class has.
void RegisterItemClassForStyleNo(int styleNo, const TCustomRVItemInfoClass& itemClass);
const std::vector<TDaruZadeItemTypeInfo>& ItemTypeRegistry();
// A copy of source for rvData, with its tag and optionally its checkpoint; the text is the caller's.
std::unique_ptr<TCustomRVItemInfo> CloneItem(const TCustomRVItemInfo& source, TCustomRVData* rvData,
                                             bool copyCheckpointToo);

}  // namespace tavrino::rv
