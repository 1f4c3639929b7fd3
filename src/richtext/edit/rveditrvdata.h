#pragma once
#include <QByteArray>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "richtext/edit/rvitemresizer.h"
#include "richtext/edit/rvundorecords.h"
#include "richtext/viewer/rvrvdata.h"

namespace tavrino::rv {

class TCustomDaruZadeEdit;
class TRVEditRollback;
class TRVStyleTemplateCollection;

// A caret stop of the caret's line.
class TRVCharPos {
 public:
  int X = 0;
  int DrawItemNo = -1;
  // Text: 1-based character position inside the draw item; other draw items 0 (before) or 1 (after).
  int Offset = -1;
  // The caret is drawn at X + MoveRightTo - 1.
  int MoveRightTo = 0;
  void Assign(const TRVCharPos& source) {
    X = source.X;
    DrawItemNo = source.DrawItemNo;
    Offset = source.Offset;
  }
};
using TRVCharPosCollection = std::vector<TRVCharPos>;

enum TRVUndoDest : uint8_t { udNone, udUndo, udRedo };

// How a paragraph or text style is applied: a style number, or a conversion asked of the editor's handler.
enum TRVEStyleConversionType : uint8_t {
  rvscParaStyle,
  rvscParaStyleConversion,
  rvscTextStyle,
  rvscTextStyleConversion,
  rvscParaStyleTemplateReset,
  rvscParaStyleTemplateNoReset,
  rvscTextStyleTemplateReset,
  rvscTextStyleTemplateNoReset,
};

// What ApplyListStyle does to the paragraphs of the selection.
enum TRVParaListOperation : uint8_t { rvplopChange, rvplopRemove, rvplopLevel };

// The document of an editor: the caret, the current text and paragraph styles, the current tag, and the two
// undo lists. Every change of the items goes through the Do_ primitives, which record their inverse.
class TRVEditRVData : public TDaruZadeRVData {
 public:
  explicit TRVEditRVData(TCustomDaruZade* daruZade);
  ~TRVEditRVData() override;

  int FPrevTextStyleNo = 0;
  TRVTag FCurTag = int32_t{0};
  int FCurTagStyleNo = -1;
  int FUpDownMovingX = 2147483647;
  int FCurTextStyleNo = 0;
  int FCurParaStyleNo = 0;
  std::unique_ptr<TRVUndoList> UndoList;
  std::unique_ptr<TRVUndoList> RedoList;
  TRVUndoDest UndoDest = udNone;
  int CaretDrawItemNo = -1;
  int CaretOffs = -1;
  TRVCharPosCollection CharEnds;
  int CaretHeight = 0;
  QRect CaretRect;  // where the caret is drawn, document coordinates
  bool FRVFInserted = false;
  // Set when a text insertion was refused at the caret before anything went in.
  bool FTextRefused = false;
  // The innermost guard of the editing operations running on this document.
  TRVEditRollback* FRollback = nullptr;

  // The editor control, null while the document belongs to none.
  TCustomDaruZadeEdit* Editor() const;
  TCustomDaruZadeEdit* RootEditor();

  void Clear() override;
  void ClearTemporal() override;
  // While an undo or redo step is performed, a raising handler's error waits until the step is through.
  void ItemAction(TRVItemAction action, TCustomRVItemInfo* item, TRVRawByteString& text,
                  TCustomRVData* rvData) override;
  void ControlAction2(TCustomRVData* rvData, TRVControlAction action, int itemNo, QObject*& control) override;

  // ---- undo sequences
  TRVUndoList* GetUndoList();
  void BeginUndoSequence(TRVUndoType undoType, bool allowFinalize);
  void BeginNamedUndoSequence(TRVUndoType undoType, const QString& caption, bool allowFinalize);
  void BeginRedoSequence(TRVUndoType undoType, const QString& caption);
  void EndUndoSequence();
  void SetUndoGroupMode(bool groupUndo);
  void FinalizeUndoGroup();

  // ---- caret and current styles
  int GetCurItemNo();
  int GetOffsetInCurItem();
  int GetActualCurStyleNo();
  void SetCurTextStyleNo(int value);
  void SetCurParaStyleNo(int value);
  int GetUpDownMovingX();
  void SetUpDownMovingX(int value);
  void ResetUpDownMovingX();
  // The item character offset of caret stop stopIndex.
  int GetCaretItemOffs(int stopIndex) const;
  void OnChangeCaretLine(int dlOffs);
  void ChangeCaret(bool forceCreate, bool scrollToCaret, bool dontChangeStyle, bool refreshBefore);
  // The caret at an item position (a hidden position taken as the next shown one), its stops rebuilt.
  void SetCaretToItem(int itemNo, int offs);
  void SkipListMarkerPos(int& itemNo, int& offs, bool forward);
  void SkipListMarkerCaret(bool forward, int& offs);
  bool CaretAtStart(bool paraStart);
  bool CaretAtEnd(bool paraEnd);
  bool CaretOnLastLine() const;
  bool CaretAtLineStart() const { return CaretOffs == 0; }
  bool CaretAtLineEnd() const { return CaretOffs == int(CharEnds.size()) - 1; }
  bool HasPersistentCheckpoint(int itemNo) const;
  bool ParaHasPersistentCheckpoint(int itemNo) const;
  bool MovePersistentCheckpoint(int itemNo, bool notForward);

  // ---- selection hooks: without a selection the caret answers
  void GetSelStart(int& diNo, int& diOffs) override;
  void GetSelBounds(int& startNo, int& endNo, int& startOffs, int& endOffs, bool normalize) override;
  void GetSelectionBoundsEx(int& startItemNo, int& startItemOffs, int& endItemNo, int& endItemOffs, bool normalize);
  void DoOnSelection(bool allowScrolling) override;
  // With the selection go the handles of the picture it held.
  void Deselect(TCustomRVItemInfo* newPartiallySelected, bool makeEvent) override;
  void SetPartialSelectedItem(TCustomRVItemInfo* item) override;
  void DeselectPartiallySelectedItem(TCustomRVItemInfo* item) override;
  // Sticking neighbours may not be separated; the editor's callback may add its own pairs.
  bool IsSticking(int firstItemNo, bool noSound) override;
  bool AllowChanging() override;
  // Where an input method writes: the caret's left edge at the top of its draw item, in client coordinates.
  QPoint GetIMEWinCoord();
  // A search starts at the caret; a hit becomes the selection with the caret at its end (its start going up).
  void SrchStart(bool down, bool fromStart, bool smartStart, int& strt, int& offs) override;
  void SrchSelectIt(int startItemNo, int startOffs, int endItemNo, int endOffs, bool invert) override;

  // The caret is drawn over the document while the control has the focus.
  void PaintCarets(TCanvas& canvas) override;

  // ---- formatting
  bool Format_(bool onlyResized, bool forceFormat, bool noScroll, int depth, TCanvas* canvas, bool onlyTail,
               bool noCaching, bool reformatting, bool callOnFormat, bool absRotation) override;
  void AfterFormat(int startItemNo, int endItemNo, bool partial) override;
  void PrepareForEdit();
  bool NotFormatted() const { return !DrawItems || DrawItems->Count() == 0; }
  void Reformat(bool fullFormat, bool forceFormat, bool noScroll, int itemNo, bool updateView);
  void ReformatEx(bool fullFormat, bool forceFormat, bool noScroll, int itemNo, bool updateView, int selStartNo,
                  int selStartOffs, int selEndNo, int selEndOffs);
  // True when the whole document was laid out: a full layout is asked for, but the paragraphs alone are laid
  // out again when the document's width stays.
  bool Reformat_(bool fullFormat, int startDrawItem, int endDrawItem, int itemsAdded);
  void DoAfterFormatAndCaretPositioning(bool updateControl);
  void Change() { ChangeEx(true); }
  void ChangeEx(bool clearRedo);

  // ---- tags and text-edit notification
  void ClearCurTag();
  void AssignCurTag();
  bool CanInheritTag(int styleA, int styleB);
  bool CallItemTextEditEvent(const TRVRawByteString& oldText, int itemNo);
  // The same for an edit whose undo sequence is not open yet: when the handler changes something, a sequence
  // of undoType opens before its answer is recorded.
  bool CallItemTextEditEventUndoable(const TRVRawByteString& oldText, int itemNo, TRVUndoType undoType);
  // Asks the editor's text-edit handler about item itemNo, whose text was oldText; True when the handler
  // gave it another tag or style (newTag, newStyleNo). Changes nothing itself.
  bool AskItemTextEdit(const TRVRawByteString& oldText, int itemNo, TRVTag& newTag, int& newStyleNo);
  void LaterSetBackLiveSpellingTo(int itemNo, int offs, bool clearPainters);
  // Asks live spelling to check the word typed into the current item of the top-level editor now.
  void LiveSpellingCheckCurrentItem();
  // A click, the program's selection or Select All leaves the word typed into: it is checked now, as after a key.
  void BeforeCaretMove() override { LiveSpellingCheckCurrentItem(); }

  // ---- primitives
  void Do_DeleteItem(int itemNo, bool& fullReformat);
  void Do_DeleteItems(int startItemNo, int endItemNo, bool& fullReformat);
  void Do_InsertItem(int itemNo, const TRVRawByteString& s, std::unique_ptr<TCustomRVItemInfo> item, bool fromUndo,
                     bool& fullReformat);
  // sl holds the items in reverse document order; it is left empty.
  void Do_InsertItems(int itemNo, TRVUndoItemList& sl, bool fromUndo, bool& fullReformat);
  TRVUndoInsertItemsInfo* Do_InsertItems(int itemNo, int count);
  void Do_InsertItems(int itemNo, int count, TRVUndoInsertItemsInfo* ui, bool& fullReformat);
  // fromUndo: the item comes back from an undo record and is told so once it is in place.
  void Do_ModifyItem(int itemNo, const TRVRawByteString& s, std::unique_ptr<TCustomRVItemInfo> item,
                     bool fromUndo = false);
  void Do_ReplaceItem(int itemNo, std::unique_ptr<TCustomRVItemInfo> item, bool fromUndo = false);
  void Do_InsertSubstring(int itemNo, int index, const TRVRawByteString& s);
  void Do_DeleteSubstring(int itemNo, int index, int aLength);
  void Do_ChangeTextR(int itemNo, const TRVRawByteString& s);
  void Do_StyleNo(int itemNo, int styleNo);
  void Do_AssociatedTextStyleNo(int itemNo, int textStyleNo);
  void ModifyStyleNoByTemplate(TCustomRVItemInfo* item, int newStyleNo) override;
  bool Do_Para(int firstItemNo, int endItemNo, int paraNo, bool& fullReformat);
  bool Do_ParaList(int firstItemNo, const TRVIntegerList& paraList, bool& fullReformat);
  void Do_NewLine(int itemNo, bool sameAsPrev, int paraNo, bool& fullReformat);
  void Do_BR(int itemNo, bool br, bool& fullReformat);
  void Do_PageBreak(int itemNo, bool pageBreak);
  void Do_ClearTextFlow(int itemNo, bool left, bool right);
  void Do_Tag(int itemNo, const TRVTag& tag, bool assignAsIs);
  void Do_ChangeVAlign(int itemNo, TRVVAlign vAlign);
  void Do_Resize(int itemNo, int width, int height, bool reformat);
  void Do_ExtraIntProperty(int itemNo, TRVExtraItemProperty prop, int value);
  void Do_ExtraStrProperty(int itemNo, TRVExtraItemStrProperty prop, const QString& value);
  TRVUndoModifyItemProps* Do_ModifyItemIntProperty(int itemNo, TRVSubObject* subObject, const QString& propertyName,
                                                   int value, bool affectSize, bool affectWidth,
                                                   TRVUndoInfoClass undoInfoClass);
  TRVUndoModifyItemProps* Do_ModifyItemStrProperty(int itemNo, TRVSubObject* subObject, const QString& propertyName,
                                                   const QString& value, TRVUndoInfoClass undoInfoClass);
  TRVUndoModifyItemProps* Do_ModifyItemIntProperties(int itemNo, TRVSubObject* subObject,
                                                     const TRVIntPropertyList& propList, bool affectSize,
                                                     bool affectWidth, TRVUndoInfoClass undoInfoClass);
  // itemNo -1: the checkpoint after the last item.
  void Do_AddCP(int itemNo, std::unique_ptr<TRVCPInfo> checkpoint);
  void Do_DeleteCP(int itemNo);
  void Do_MoveCP(int srcItemNo, int destItemNo);
  void Do_Concate(int firstItemNo);
  void Do_ChangeSubDoc(const QByteArray& stream, TCustomRVData* subDoc);
  void RememberSubDoc(const QByteArray& stream, TCustomRVData* subDoc);
  // subDocs: numbers inside sub-documents of the range changed, so undo lays them out afresh too.
  void Do_ReformateRange(int startNo, int endNo, bool superReformat, bool subDocs = false);
  void Do_ItemModifyTerminator(int itemNo, bool opening);
  void Do_ChangeAllParas(const TRVIntegerList* paraMapList, TCustomRVData* subDoc, TRVUndoList* list,
                         const TRVIntegerList* newIndices);
  void Do_ChangeAllTextStyles(const TRVIntegerList* styleMapList, TCustomRVData* subDoc, TRVUndoList* list,
                              const TRVIntegerList* newIndices);
  void Do_RememberStyles(TCustomRVData* subDoc, TRVUndoList* list);
  bool Do_ChangeStyleTemplates(const TRVStyleTemplateCollection& newStyleTemplates);

  // ---- style templates
  // Replaces the templates as one change of the current undo group: every style of this document and of
  // the extra documents sharing the templates is derived again, hand-made changes kept, equal styles merged.
  // False, after a beep, when the document uses no templates or its style sheet takes them from another.
  bool ChangeStyleTemplates(const TRVStyleTemplateCollection& newStyleTemplates);
  bool ApplyChangedStyleTemplatesToParagraphs(const TRVStyleTemplateCollection& newStyleTemplates,
                                              TCustomRVData* subDoc, TRVUndoList* list);
  bool ApplyChangedStyleTemplatesToText(const TRVStyleTemplateCollection& newStyleTemplates, TCustomRVData* subDoc,
                                        TRVUndoList* list);
  void ChangeParagraphStyles(const TRVIntegerList* paraMapList, const TRVIntegerList* newIndices,
                             TRVIntegerList* oldIndices, int& index) override;
  void ChangeTextStyles(const TRVIntegerList* textMapList, const TRVIntegerList* newIndices,
                        TRVIntegerList* oldIndices, int& index) override;
  void MarkOwnStylesInUse(TRVDeleteUnusedStylesData& data) override;
  // The styles the next typed text takes are in use (also for a cell editor's document, marked by its table).
  void MarkCurStylesInUse(TRVDeleteUnusedStylesData& data);
  void AfterDeleteStyles(TRVDeleteUnusedStylesData& data) override;
  // Raises the current-style callbacks even when the numbers did not change.
  void CallStyleChangeEvents();
  // The extra documents shown with this document's style sheet or with one that takes its templates from it,
  // whose styles changed with this document's: their editors raise the current-style callbacks, and with
  // `reformat` they are laid out again, keeping their carets.
  void RefreshStyleSharingDocuments(bool reformat);

  // ---- insertion and deletion at the caret
  // A refused item is destroyed; the result is then False.
  bool InsertSomething(std::unique_ptr<TCustomRVItemInfo> info, TRVRawByteString& s, TRVRawByteString& splitText,
                       bool autoTag, bool caretBefore, bool callTEEvent);
  // Changes the items only. info is empty afterwards when it was consumed or discarded.
  bool InsertItemAtCaret(std::unique_ptr<TCustomRVItemInfo>& info, TRVRawByteString& s, bool newPara,
                         int& newListNo, bool& fullReformat, int& itemsAdded, int& itemNo, bool callTEEvent,
                         bool autoTag, TRVRawByteString& splitText);
  std::unique_ptr<TCustomRVItemInfo> CreateTextItem(const TRVTag& tag, int paraNo, bool br, bool sameAsPrev,
                                                    int styleNo);
  std::unique_ptr<TCustomRVItemInfo> CreateTextItemLike(const TRVTag& tag, const TCustomRVItemInfo& source, bool br,
                                                        bool sameAsPrev);
  void InsertNewTextItem(int itemNo, const TRVRawByteString& s, const TRVTag& tag, int paraNo, bool br,
                         bool sameAsPrev, int styleNo, bool& fullReformat);
  void InsertTextItemLike(int itemNo, const TRVRawByteString& s, const TRVTag& tag, const TCustomRVItemInfo& source,
                          bool br, bool sameAsPrev, bool& fullReformat);
  void InsertEmptyTextItem(int itemNo, const TRVTag& tag, bool br, bool sameAsPrev, int styleNo, int paraNo,
                           bool& fullReformat);
  std::unique_ptr<TCustomRVItemInfo> CopyTextItemForSplit(const TCustomRVItemInfo& item);
  bool CanDelete();
  bool DeleteSelection_();
  // A persistent checkpoint that deleting the selection would take goes to the item that keeps the
  // paragraph's start.
  // Whether list style otherListNo has numbering and equals list style listNo (by their content).
  bool SameNumberedList(int listNo, int otherListNo);
  void KeepPersistentCheckpoint(int startNo, int startOffs, int endNo, int endOffs);
  int GetNextParaNo(int paraNo);
  int GetNextStyleNo(int styleNo, int paraNo, bool newLine);

  // ---- list and sequence numbers after edits
  // Before an edit of startNo..endNo: the variable-width lists and the sequence names the range's paragraphs
  // hold, and the index of the last (with forDeletion: the one before the first) of their markers and items.
  void PrepareForUpdateRangeAfterMarkersOrSeq(int startNo, int endNo, bool forDeletion, int& firstItemNo,
                                              int& lastMarkerIndex, int& lastSeqIndex, TRVIntegerList& listNos,
                                              QStringList& seqNames);
  // After the edit: lays out again from firstItemNo + 1 up to the last marker or sequence item renumbered,
  // or the whole root when that one lies in another of its documents.
  void UpdateAfterMarkersOrSeq(int firstItemNo, int lastMarkerIndex, int lastSeqIndex,
                               const TRVIntegerList& listNos, const QStringList& seqNames);
  void UpdateRangeAfterMarkersOrSeq(int startNo, int endNo);
  // A copy of the marker that starts paraItemNo's paragraph, inserted at index as a new list item's marker.
  bool InsertMarkerCopy(int paraItemNo, int index, bool skipHidden, bool undoable, bool& fullReformat);
  // The selection's paragraphs become items of list aListNo (rvplopChange), lose their markers (rvplopRemove)
  // or move aListLevel levels (rvplopLevel), as one undo step. A list the style sheet lacks raises
  // "Invalid value of property ListNo" before anything changes.
  void ApplyListStyle(int aListNo, int aListLevel, int aStartFrom, bool aUseStartFrom, bool aRecursive,
                      TRVParaListOperation operation);
  // The work on the paragraphs of startNo..endNo (widened to whole paragraphs), keeping the selection's item
  // positions valid; listNos gets the variable-width lists whose numbers may have changed.
  void ApplyListStyle_(int aListNo, int aListLevel, int aStartFrom, bool aUseStartFrom, bool aRecursive,
                       TRVParaListOperation operation, int& itemsAdded, int& startNo, int& endNo, int& selStartNo,
                       int& selStartOffs, int& selEndNo, int& selEndOffs, TRVIntegerList& listNos,
                       int& lastVWMarkerIndex);

  // ---- items changing in place, embedded controls, hyperlinks
  // The bracket around a change of an item's size: the document is laid out again as far as needed.
  void BeginItemModify(int itemNo, int& modifyData);
  void EndItemModify(int itemNo, int modifyData);
  void EndItemModifyEx(int itemNo, int modifyData, int selStartNo, int selStartOffs, int selEndNo, int selEndOffs);
  // Control items only ("Can't get or set this kind of information for this item" for others).
  void AdjustControlPlacement(int itemNo);
  void ResizeControl(int itemNo, int newWidth, int newHeight, bool reformat);
  QWidget* ResizingControl = nullptr;
  // Hyperlinks live in the editor (numbered, rvflUseJumps on the root): the number built.
  virtual int BuildJumpsInfo(bool ignoreReadOnly);
  virtual void ClearJumpsInfo();
  // Saves of the root editor's document number its hyperlinks for the output.
  bool SaveRTFToStream(QIODevice& stream, const QString& path, bool selectionOnly, int level, TColor color,
                       const TRVBackground* background, TCustomRVRTFTables* rtfTables, TRVIntegerList* styleToFont,
                       TRVIntegerList* listOverrideOffsetsList1, TRVIntegerList* listOverrideOffsetsList2,
                       bool completeDocument, bool hiddenParent, TCustomRVData* header = nullptr,
                       TCustomRVData* footer = nullptr, TCustomRVData* firstPageHeader = nullptr,
                       TCustomRVData* firstPageFooter = nullptr, TCustomRVData* evenPagesHeader = nullptr,
                       TCustomRVData* evenPagesFooter = nullptr) override;
  bool SaveHTMLToStream(QIODevice& stream, const QString& path, const QString& title, const QString& imagesPrefix,
                        TRVSaveOptions options, TColor color, int& imgSaveNo, int leftMargin, int topMargin,
                        int rightMargin, int bottomMargin, const TRVBackground* background,
                        TRVHTMLBulletList* bullets) override;
  bool SaveHTMLToStreamEx(QIODevice& stream, const QString& path, const QString& title, const QString& imagesPrefix,
                          const QString& extraStyles, const QString& externalCSS, const QString& cpPrefix,
                          TRVSaveOptions options, TColor color, TColor& currentFileColor, int& imgSaveNo,
                          int leftMargin, int topMargin, int rightMargin, int bottomMargin,
                          const TRVBackground* background, TRVHTMLBulletList* bullets,
                          TRVHTMLListCSSList* listBullets) override;

  // ---- Enter
  // A paragraph break at the caret, with shift a line break; True when the document changed.
  bool OnEnterPress_(bool shift, bool recursive);

  // ---- typing
  // One typed character (a surrogate pair is one), in the current style.
  void KeyPress(const QString& key);
  // text: the character as item text of the current style.
  void InsertTextTyping(const TRVRawByteString& text, const QString& key);

  // ---- text at the caret, cut into items and paragraphs; one undoable insertion
  void InsertTextA_(const TRVAnsiString& text, bool autoTag, bool caretBefore, TRVCodePage codePage);
  // text: UTF-16 code units; an odd byte count raises "Can't perform Unicode operation" before any change.
  void InsertTextW_(const TRVRawByteString& text, bool autoTag, bool caretBefore);
  // From the stream's position to its end; False when reading or inserting failed.
  bool InsertTextFromStream(QIODevice& stream, bool oem, bool autoTag, TRVCodePage codePage);
  bool InsertTextFromStreamW(QIODevice& stream, bool autoTag);
  bool InsertTextFromFile(const QString& fileName, bool oem, bool autoTag, TRVCodePage codePage);
  bool InsertTextFromFileW(const QString& fileName, bool autoTag);
  // The caret's text item cut in two at the caret.
  void SplitAtCaret();
  void InsertPageBreak();
  void SelectCurrentWord();

  // ---- text styles through the editor's FCurStyleConversion: the selection's text items (split at its
  // ends, joined where alike afterwards) and the current style, as one undoable step
  void ApplyStyleConversion_(int userData, TRVEStyleConversionType convType, bool recursive);
  void DoCurrentTextStyleConversion(int& styleNo, int paraStyleNo, int itemNo, int userData,
                                    bool toWholeParagraphs) override;

  // ---- Backspace and Delete without a selection
  // ctrl: a word part; multiDelete: a whole character (a surrogate pair or a combining sequence).
  // True when the document changed; False when the key only beeped or moved the caret. The steps below answer
  // the same.
  bool OnBackSpacePress_(bool ctrl, bool multiDelete, bool fromNextLine);
  bool OnDeletePress_(bool ctrl, bool movedFromLineEnd);
  bool IsCharOffsAtTheLineStartAndItemStart(int offs) const;
  bool IsCharOffsAtTheLineEndAndItemEnd(int offs) const;

  // ---- caret keys; True when the caret already stood at the document's edge (Home and End: ctrl)
  bool OnHomePress(bool shift, bool ctrl);
  bool OnEndPress(bool shift, bool ctrl);
  bool OnLeftPress(bool shift, bool ctrl);
  bool OnRightPress(bool shift, bool ctrl);
  bool OnUpPress(bool shift, bool ctrl);
  bool OnDownPress(bool shift, bool ctrl);
  bool OnPgUpPress(bool shift);
  bool OnPgDownPress(bool shift);
  void UpdateSelectionEnd();
  void MoveCaretToTheBeginningOfThePrevParagraph(bool select);
  void MoveCaretToTheEndOfTheNextParagraph(bool select);
  // The bracket around a Shift move: the selection starts at the caret and ends where it went.
  void StartShiftMoving();
  void EndShiftMoving();
  // The caret at an item position (off a list marker); applyPara gives its paragraph the current style.
  void CaretToItemPos(int itemNo, int offs, bool applyPara);

  // ---- paragraph styles
  void ApplyParaStyle(int paraStyleNo, TRVEStyleConversionType convType, bool recursive, bool callOnChange);

  // ---- document fragments at the caret (RVF, RTF, pasted text and pictures), one undo group each
  bool InsertFirstRVFItem(int& index, TRVRawByteString& s, std::unique_ptr<TCustomRVItemInfo>& li, bool editFlag,
                          bool& fullReformat, int& newListNo) override;
  bool InsertRVFFromStreamEd_(QIODevice& stream);
  bool InsertRTFFromStreamEd_(QIODevice& stream);
  // An empty document in this editor's style sheet and reading modes, and its items put in at the caret;
  // result is what the caller answers.
  std::unique_ptr<TCustomRVData> CreateFragment();
  bool InsertFragmentEd_(TCustomRVData& fragment, bool result);
  void ConcateAfterAdding(int& insertPoint, int& lastInserted, int& offs, int& itemsAdded);

  // ---- the item resizer: handles around the one resizable item the selection covers whole
  std::unique_ptr<TRVItemResizer> FResizer;
  void CreateResizer();
  void DestroyResizer();
  // Recreated when its draw item is gone or another one stands at its index.
  void UpdateResizer();
  // Ends a handle drag without resizing; False when none runs.
  bool CancelResize();
  // width, height: the outer size in pixels, borders included; one undo step.
  void ResizeItem(int itemNo, int width, int height);
  void PaintOverlay(TCanvas& canvas, int xShift, int yShift, int firstDrawItemNo, int lastDrawItemNo, bool printMode,
                    bool strictTop, bool strictBottom) override;
  void StartPartialFormatting() override;

  // ---- the mouse: the resizer's handles first, a click on an object selects it
  void MouseDown(Qt::MouseButton button, const TRVShiftState& shift, int x, int y) override;
  void MouseMove(const TRVShiftState& shift, int x, int y) override;
  void MouseUp(Qt::MouseButton button, const TRVShiftState& shift, int x, int y) override;
  void XorDrawing() override;
  int GetNormalCursor() override;
  void AdjustMouseUpSelection() override;
  // The caret of something dragged over the editor, counted: the absolute root keeps it.
  void CreateDragDropCaretInfo();
  void ReleaseDragDropCaretInfo();
  TRVDragDropCaretInfo* GetDragDropCaretInfo() override;
  // A drag of the selection out of an editor that may change may move it.
  bool PrepareOleDrag(QObject*& dropSource, int& effects) override;
  void FinishOleDrag(bool moveDone) override;

  // ---- the custom caret: the editor's callbacks measure and draw it in the paint, on a timer
  bool FCustomCaretActive = false;
  // Where the paint draws it (client coordinates); empty while it is not shown.
  QRect FCustomCaretDrawnRect;
  void ActivateCustomCaretTimer();
  void DeactivateCustomCaretTimer();
  const QTimer* CustomCaretTimer() const { return FCustomCaretTimer.get(); }
  void DrawCustomCaret();
  void ClearCustomCaret();
  void PaintBuffered(TCanvas& canvas, const QRect& clip) override;
  void FormatCompleted() override;

 private:
  friend class TRVTextInserter;
  friend class TRVStyleConverter;
  void OpenSequence(TRVUndoList& list, TRVUndoType undoType, const QString& caption, TRVUndoDest dest);
  int LastItemOfPara(int itemNo);
  // The whole minimum width of the items and their paragraph indents; the width rule compares them.
  bool WidthRule(int oldWidth, int newWidth);
  // Takes out count items from first on that an operation put in without a record, telling the handler they
  // go: a raising handler stopped the operation before it recorded them. A handler raising here is not heard.
  void DropUnrecordedItems(int first, int count);
  // Puts an item that heard of its insertion (Inserting, with text) into the list and tells it it is in.
  void PlaceAnnouncedItem(int itemNo, const TRVRawByteString& text, std::unique_ptr<TCustomRVItemInfo> item,
                          bool fromUndo);
  std::unique_ptr<TCustomRVItemInfo> TakeItem(int itemNo, TRVRawByteString& text);
  bool InsertAtNonText(std::unique_ptr<TCustomRVItemInfo>& info, int c, int p, int& r, int& at, bool& fr,
                       int& itemsAdded);
  bool InsertAtEmptyText(std::unique_ptr<TCustomRVItemInfo>& info, int c, bool newPara, int& r, int& at, bool& fr,
                         int& itemsAdded, int& newListNo);
  bool InsertInText(std::unique_ptr<TCustomRVItemInfo>& info, TRVRawByteString& s, int c, int p, bool newPara,
                    int& r, int& at, bool& fr, int& itemsAdded, bool callTEEvent, bool autoTag,
                    TRVRawByteString& splitText);
  void TakeOverParaStart(TCustomRVItemInfo& info, int c, int& r, bool& fr);
  bool ItemPassesDeleteTest(int itemNo, int a, int b);
  // Right to left from the system's character placement: False (nothing usable added) when it cannot place
  // the text. Left to right it always succeeds.
  bool AddDrawItemStops(int d, bool firstOfLine, int dlOffs, bool rightToLeft);
  template <class TMeasure>
  bool MeasureDrawItemText(int d, TMeasure&& measure);
  // The caret at the start of its draw item (off a list marker), its stops rebuilt and shown.
  void CaretToDrawItemStart();
  void CaretToItemStart(int itemNo);
  bool NewParaAtLineEdge(int itemNo, bool lineEnd, bool shift, bool recursive);
  bool BreakBeforeItem(int itemNo, int drawItemNo, bool shift, bool wide);
  bool BreakBeforeNextItem(bool shift, bool wide);
  bool SplitTextAtCaret(int itemNo, int offs, bool shift, bool wide);
  // The draw items to lay out again after a change at the caret: its line's paragraphs and their neighbours.
  void CaretParaDrawItems(int& firstDI, int& lastDI) const;
  // Deletes item x (a marker, a non-text item or a whole text item) before the caret.
  bool DeleteItemBeforeCaret(int x);
  // Backspace and Delete steps.
  bool IsEmptyTextItem(int itemNo) const;
  bool GateChange(bool keyPress);
  int BackspaceCharCount(int itemNo, int a, bool ctrl, bool multiDelete) const;
  // The characters Ctrl+Delete takes from character a of a text item on: the word with the spaces after it.
  int WordForwardCharCount(int itemNo, int a) const;
  bool BackspaceInsideLine(int itemNo, int p, bool ctrl, bool multiDelete);
  // A whole item before the caret: replaced by an empty text item when alone on its line, else deleted.
  bool RemoveWholeItemBeforeCaret(int itemNo);
  // Ctrl+Delete with the caret just past the first character to go; False when the plain Delete serves.
  // changed: whether the document changed (a protected word beeps and stays).
  bool DeleteWordForward(bool& changed);
  bool BackspaceAtLineStart(int itemNo);
  bool DeleteCharacters(int itemNo, int a, int n);
  bool DeleteEmptyItemAtCaret(int itemNo);
  bool DeleteEmptyPrevItem(int e, int itemNo);
  bool JoinWithPrevItem(int itemNo);
  bool JoinParaToPrevious(int itemNo);
  bool ReplaceByEmptyTextItem(int x);
  bool DeleteByBackspace(bool ctrl, bool movedFromLineEnd);
  bool DeleteAtLineEnd(int itemNo, int next);
  bool DeleteEmptyItemForward(int e, bool caretAfter);
  bool JoinWithNextItem(int itemNo);
  bool JoinNextParagraph(int j);
  // Caret key steps.
  bool CaretKeysReady();
  // Shift with a partially selected item: the arrow is that item's; True when it took it.
  bool PartialSelectedKey(bool shift, int key);
  void FinishCaretMove(bool shift);
  void CaretToDrawItemOffs(int drawItemNo, int drawOffs);
  void CaretToItemOffs(int itemNo, int offs, bool forward);
  int CaretStopItemNo() const;
  bool ParagraphSelectionGrows(bool shift);
  int MovingX(bool ctrl);
  // The draw item's item is offered the caret when x lies inside it; True when it took it.
  bool OfferCaretAt(int drawItemNo, int x, int direction);
  int PageStep();
  bool IsWordBoundaryBefore(int itemNo, int pos) const;
  bool IsWordStartAt(int itemNo, int pos) const;
  void CaretToParaStartUp();
  void CaretToParaStartDown();
  void ReformatForSizeChange(int itemNo, int oldWidth, int newWidth);
  // A hyperlink under the caret is shown hovered; leaving it takes the hover away.
  // The states in which this document shows no caret and leaves the current styles alone.
  bool CaretSuppressed();
  // The item under the caret shows itself as the current one when it can.
  void SetActiveItem(int itemNo);
  // The item whose style the current text style follows with a selection.
  int SelectionEndStyleItem();
  void ShowCaretHyperlink(int itemNo);
  // Hyperlink numbering is left alone: read-only without rvoNoReadOnlyJumps, or an item holds the mouse.
  bool JumpsInfoLocked(bool ignoreReadOnly);
  template <class TWrite>
  bool WithJumpsNumbered(TWrite write);
  std::unique_ptr<QTimer> FCustomCaretTimer;
  std::unique_ptr<TRVDragDropCaretInfo> FDragDropCaretInfo;
};

// An editing operation that tells a caller's handler part-way (the text-edit handler, most often) is taken back
// when the handler raises: what it recorded since this point is undone, the document laid out again and the
// selection put back, so the error reaches the caller with the document as it was and no undo step. The
// operation dismisses it once its change is whole; a handler that raises after that, or one told of a finished
// change (the change itself, the caret, the styles: KeepDone) leaves what was done. Operations nest: only the
// outermost guard still active takes back, once, what the inner ones did. The records are kept while a guard
// lives also when the undo list takes none (limit 0), and dropped when the outermost one goes.
class TRVEditRollback {
 public:
  // rolledBack, when given, is set once the operation was taken back (by this guard or one around it).
  explicit TRVEditRollback(TRVEditRVData& data, bool* rolledBack = nullptr);
  TRVEditRollback(const TRVEditRollback&) = delete;
  TRVEditRollback& operator=(const TRVEditRollback&) = delete;
  ~TRVEditRollback();
  void Dismiss() { FActive = false; }
  // A handler told of a finished change raised: what the running operations of data did stays.
  static void KeepDone(TRVEditRVData& data);
  // A change clears the redo steps; inside an operation that may still be taken back they wait in its guard.
  static void ClearRedo(TRVEditRVData& data);

 private:
  bool OuterTakesBack() const;
  // Moves the records made since this guard began out of the undo list.
  void TakeRecords(TRVUndoInfos& taken);
  void RollBack();
  TRVEditRVData& FData;
  TRVEditRollback* FOuter;
  TRVUndoInfos* FGroup = nullptr;
  int FRecords = 0;
  int FGroups = 0;
  int FStartNo = -1, FStartOffs = 0, FEndNo = -1, FEndOffs = 0;
  int FTextStyleNo = 0, FParaStyleNo = 0;
  int FExceptions = 0;
  bool* FRolledBack;
  bool FActive = true;
  bool FModified = false;
  std::vector<std::unique_ptr<TRVUndoInfos>> FRedo;
};

// Runs the deletion of a selection and what is inserted over it as one insertion step: a handler raising in
// either takes both back, and a step that recorded nothing (a refused insertion) is not kept.
void RunInsertionStep(TRVEditRVData& data, const std::function<void()>& body);

}  // namespace tavrino::rv
