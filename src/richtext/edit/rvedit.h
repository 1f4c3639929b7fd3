#pragma once
#include <QLocale>
#include <QTimer>
#include <exception>
#include <functional>
#include <memory>

#include "richtext/document/rvrectitem.h"
#include "richtext/edit/rveditrvdata.h"
#include "richtext/viewer/daruzade.h"
#include "richtext/viewer/rveventhandlerlist.h"

namespace tavrino::rv {

enum TRVEditorOption : uint16_t {
  rvoClearTagOnStyleApp = 1u << 0,
  rvoCtrlJumps = 1u << 1,
  rvoDoNotWantReturns = 1u << 2,
  rvoDoNotWantShiftReturns = 1u << 3,
  rvoWantTabs = 1u << 4,
  rvoAutoSwitchLang = 1u << 5,
  rvoHideReadOnlyCaret = 1u << 6,
  rvoNoImageResize = 1u << 7,
  rvoNoCaretHighlightJumps = 1u << 8,
  rvoNoReadOnlyJumps = 1u << 9,
};
using TRVEditorOptions = uint16_t;

// What pasting and dropping accept.
enum TRVDragDropFormat : uint16_t {
  rvddRVF = 1u << 0,
  rvddRTF = 1u << 1,
  rvddText = 1u << 2,
  rvddUnicodeText = 1u << 3,
  rvddBitmap = 1u << 4,
  rvddMetafile = 1u << 5,
  rvddURL = 1u << 6,
  rvddFiles = 1u << 7,
  rvddHTML = 1u << 8,
};
using TRVDragDropFormats = uint16_t;

// Drop effects as callbacks see them; a set holds 1 << effect.
enum TRVOleDropEffect : uint8_t { rvdeNone, rvdeCopy, rvdeMove, rvdeLink };
using TRVOleDropEffects = uint8_t;
// What an OnDropFiles handler did with the files.
enum TRVDropFileAction : uint8_t { rvdfNone, rvdfInsert, rvdfLink };
TRVOleDropEffects RVOleDropEffectsOf(Qt::DropActions actions);
// Copy, move and link each by its own value; anything else is none.
TRVOleDropEffect RVOleDropEffectOf(Qt::DropAction action);
Qt::DropAction RVDropActionOf(TRVOleDropEffect effect);
// The URL a clipboard or drag object holds in the URL format, UTF-16 or 8-bit; empty when it holds none.
QString RVURLOfMimeData(const QMimeData* data);

enum TRVESearchOption : uint8_t {
  rvseoMatchCase = 1u << 0,
  rvseoDown = 1u << 1,
  rvseoWholeWord = 1u << 2,
  rvseoMultiItem = 1u << 3,
  rvseoSmartStart = 1u << 4,
};
using TRVESearchOptions = uint8_t;

// The direction in which the caret tried to leave the document.
enum TRVGetOutDirection : uint8_t { rvdLeft, rvdUp, rvdRight, rvdDown, rvdTop, rvdBottom };

// The rich-text editor: a viewer whose document changes through undoable edits. Every change passes the
// gate BeforeChange and ends with the notification DoChange.
class TRVDropTarget;

class TCustomDaruZadeEdit : public TCustomDaruZade {
 public:
  explicit TCustomDaruZadeEdit(QWidget* parent = nullptr);
  ~TCustomDaruZadeEdit() override;

  TRVEditRVData& EditData() const { return static_cast<TRVEditRVData&>(*RVData); }
  // An editor keeps no hyperlink numbers while editing: they are made for the save and dropped after it.
  bool SaveDocXToStream(QIODevice& stream, bool selectionOnly) override;

  bool Modified = false;
  // Change notifications heard so far (a cell's reach its document's editor too): a drop learns from it whether
  // its insertion changed anything.
  unsigned ChangeCount = 0;
  TRVEditorOptions EditorOptions = rvoCtrlJumps | rvoWantTabs;
  TRVDragDropFormats AcceptDragDropFormats = 191, AcceptPasteFormats = 191;
  // Milliseconds between blinks of a caret the program draws itself; 0: the control's own caret.
  int CustomCaretInterval = 0;
  TRVVAlign DefaultPictureVAlign = rvvaBaseline;

  virtual bool GetReadOnly() const { return FReadOnly; }
  virtual void SetReadOnly(bool value);
  int UndoLimit() const { return EditData().UndoList->Limit; }
  void SetUndoLimit(int value) { EditData().UndoList->Limit = value; }

  // ---- the current position, styles and item (the getters answer for the cell being edited, if any)
  // The innermost editor's text style, resolved for its paragraph style and the style templates.
  int CurTextStyleNo();
  // The innermost editor's stored text style, unresolved.
  int ActualCurTextStyleNo();
  // Both forward to the cell being edited; the event comes when the value differs or the document's state
  // forces it.
  void SetCurTextStyleNo(int value);
  void SetActualCurTextStyleNo(int value) { SetCurTextStyleNo(value); }
  int CurParaStyleNo();
  void SetCurParaStyleNo(int value);
  // This document's own, whatever cell is edited.
  void StoreCurTextStyleNo(int value);
  void StoreCurParaStyleNo(int value);
  int CurItemNo() { return EditData().GetCurItemNo(); }
  int OffsetInCurItem() { return EditData().GetOffsetInCurItem(); }
  int CurItemStyle();
  // The style sheet's Unicode default becomes the current text style when the current one is not Unicode.
  void BeforeUnicode();

  TCustomRVItemInfo* GetCurrentItem();
  TRVTag GetCurrentTag();
  TRVVAlign GetCurrentItemVAlign();
  TRVRawByteString GetCurrentItemTextR();
  TRVAnsiString GetCurrentItemTextA();
  QString GetCurrentItemTextW();
  QString GetCurrentItemText() { return GetCurrentItemTextW(); }
  void GetCurrentBreakInfo(TRVStyleLength& width, TRVBreakStyle& style, TColor& color, TRVTag& tag);
  void GetCurrentBulletInfo(TRVAnsiString& name, int& imageIndex, TCustomImageList*& imageList, TRVTag& tag);
  void GetCurrentHotspotInfo(TRVAnsiString& name, int& imageIndex, int& hotImageIndex, TCustomImageList*& imageList,
                             TRVTag& tag);
  void GetCurrentPictureInfo(TRVAnsiString& name, TGraphic*& gr, TRVVAlign& vAlign, TRVTag& tag);
  void GetCurrentControlInfo(TRVAnsiString& name, QWidget*& ctrl, TRVVAlign& vAlign, TRVTag& tag);
  void GetCurrentTextInfo(QString& text, TRVTag& tag);
  bool GetCurrentItemExtraIntProperty(TRVExtraItemProperty prop, int& value);
  bool GetCurrentItemExtraStrProperty(TRVExtraItemStrProperty prop, QString& value);
  // Line: the document's line of the caret; Column: the caret's stop on it, both from 1.
  void GetCurrentLineCol(int& line, int& column);
  // The misspelled word at the caret (or at the start of the text after an object), selected if asked.
  bool GetCurrentMisspelling(bool selectIt, QString& word, int& styleNo);
  // The item at the caret that passes isOfClass, the innermost cell's winning; its editor with it.
  bool GetCurrentItemEx(const std::function<bool(const TCustomRVItemInfo*)>& isOfClass,
                        TCustomDaruZadeEdit*& itemEditor, TCustomRVItemInfo*& item);
  template <class TItem>
  bool GetCurrentItemEx(TCustomDaruZadeEdit*& itemEditor, TItem*& item) {
    TCustomRVItemInfo* found = nullptr;
    GetCurrentItemEx([](const TCustomRVItemInfo* i) { return dynamic_cast<const TItem*>(i) != nullptr; },
                     itemEditor, found);
    item = dynamic_cast<TItem*>(found);
    return item != nullptr;
  }
  void SelectCurrentLine();
  void SelectCurrentWord();
  // Splits the text item at the caret, so that the caret stands between two items.
  void SplitAtCaret();

  // ---- undoable changes of one item (a refused gate changes nothing); the class checks raise
  // "Can't get or set this kind of information for this item"
  void SetItemTextEdR(int itemNo, const TRVRawByteString& s);
  void SetItemTextEdA(int itemNo, const TRVAnsiString& s);
  void SetItemTextEdW(int itemNo, const QString& s);
  void SetItemTextEd(int itemNo, const QString& s) { SetItemTextEdW(itemNo, s); }
  // Tags compare by value: an equal tag (an equal string too) is no change.
  void SetItemTagEd(int itemNo, const TRVTag& tag);
  void SetItemVAlignEd(int itemNo, TRVVAlign vAlign);
  void SetItemExtraIntPropertyEd(int itemNo, TRVExtraItemProperty prop, int value, bool autoReformat);
  void SetItemExtraStrPropertyEd(int itemNo, TRVExtraItemStrProperty prop, const QString& value, bool autoReformat);
  // The width is a line width of 0 to 255.
  void SetBreakInfoEd(int itemNo, TRVStyleLength width, TRVBreakStyle style, TColor color, const TRVTag& tag);
  // The item keeps its image list; imageList is not used.
  void SetBulletInfoEd(int itemNo, const TRVAnsiString& name, int imageIndex, TCustomImageList* imageList,
                       const TRVTag& tag);
  void SetHotspotInfoEd(int itemNo, const TRVAnsiString& name, int imageIndex, int hotImageIndex,
                        TCustomImageList* imageList, const TRVTag& tag);
  // gr: the item's own picture (the item then gets a copy, the old one stays for undo), or a new picture the
  // document takes over; a refusal frees a new picture.
  void SetPictureInfoEd(int itemNo, const TRVAnsiString& name, TGraphic* gr, TRVVAlign vAlign, const TRVTag& tag);
  void SetControlInfoEd(int itemNo, const TRVAnsiString& name, TRVVAlign vAlign, const TRVTag& tag);
  // Passes no gate: also in a read-only editor.
  void ResizeControl(int itemNo, int newWidth, int newHeight);
  // itemNo < 0: the caret's item (in the cell being edited, if any).
  void ConvertToPicture(int itemNo);
  void ConvertToHotPicture(int itemNo);
  // The selected paragraphs stop flowing around floating objects on the sides given.
  void ClearTextFlow(bool left, bool right);
  void AdjustControlPlacement(int itemNo);
  void AdjustControlPlacement2(QWidget* control);

  void SetCurrentItemTextR(const TRVRawByteString& s);
  void SetCurrentItemText(const QString& s);
  void SetCurrentItemTextA(const TRVAnsiString& s);
  void SetCurrentItemTextW(const QString& s);
  void SetCurrentTag(const TRVTag& tag);
  void SetCurrentItemVAlign(TRVVAlign vAlign);
  void SetCurrentItemExtraIntProperty(TRVExtraItemProperty prop, int value, bool autoReformat);
  void SetCurrentItemExtraStrProperty(TRVExtraItemStrProperty prop, const QString& value, bool autoReformat);
  void SetCurrentBreakInfo(TRVStyleLength width, TRVBreakStyle style, TColor color, const TRVTag& tag);
  void SetCurrentBulletInfo(const TRVAnsiString& name, int imageIndex, TCustomImageList* imageList,
                            const TRVTag& tag);
  void SetCurrentHotspotInfo(const TRVAnsiString& name, int imageIndex, int hotImageIndex,
                             TCustomImageList* imageList, const TRVTag& tag);
  void SetCurrentPictureInfo(const TRVAnsiString& name, TGraphic* gr, TRVVAlign vAlign, const TRVTag& tag);
  void SetCurrentControlInfo(const TRVAnsiString& name, TRVVAlign vAlign, const TRVTag& tag);
  void ResizeCurrentControl(int newWidth, int newHeight);

  // The bracket around a program's direct change of an item: the document is laid out again as far as the
  // item's size asks.
  void BeginItemModify(int itemNo, int& modifyData);
  void EndItemModify(int itemNo, int modifyData);
  void BeginCurrentItemModify(int& modifyData);
  void EndCurrentItemModify(int modifyData);

  // ---- insertion at the caret (in the cell being edited, if any): the selection is replaced, one undo step,
  // the caret after what went in. Items, pictures and controls are the document's once given, also when the
  // insertion is refused (they are then freed).
  // Runs insert, which answers whether it changed the document (False: refused, nothing went in), after the
  // selection went, as one undo step; a handler raising in either takes both back. False (with a beep) when the
  // selection may not go or the change is refused: insert did not run.
  bool InsertBracketed(const std::function<bool()>& insert);
  bool InsertItemR(const TRVRawByteString& name, std::unique_ptr<TCustomRVItemInfo> item);
  // The name in the item's raw form: UTF-16 with rvioUnicode, else 8-bit in the item's code page.
  bool InsertItem(const QString& name, std::unique_ptr<TCustomRVItemInfo> item);
  // The line width is taken as 0 to 255.
  bool InsertBreak(TRVStyleLength width, TRVBreakStyle style, TColor color);
  bool InsertBullet(int imageIndex, TCustomImageList* imageList);
  bool InsertHotspot(int imageIndex, int hotImageIndex, TCustomImageList* imageList);
  bool InsertPicture(const TRVAnsiString& name, std::unique_ptr<TGraphic> gr, TRVVAlign vAlign);
  bool InsertHotPicture(const TRVAnsiString& name, std::unique_ptr<TGraphic> gr, TRVVAlign vAlign);
  // The control becomes a hidden child of the editor until it is placed.
  bool InsertControl(const TRVAnsiString& name, std::unique_ptr<QWidget> ctrl, TRVVAlign vAlign);
  bool InsertTab();
  // One text item with the tag, tabs as the style sheet's SpacesInTab spaces.
  bool InsertStringWTag(const QString& s, const TRVTag& tag);
  bool InsertStringTag(const QString& s, const TRVTag& tag) { return InsertStringWTag(s, tag); }
  bool InsertStringATag(const TRVAnsiString& s, const TRVTag& tag);

  // Text that may span paragraphs; CaretBefore leaves the caret before it.
  void InsertTextA(const TRVAnsiString& text, bool caretBefore = false);
  void InsertTextW(const QString& text, bool caretBefore = false);
  void InsertText(const QString& text, bool caretBefore = false) { InsertTextW(text, caretBefore); }
  // Raw UTF-16 bytes; acts on this control even when a cell is being edited (its callers forwarded already).
  void InsertRawUnicodeText(const TRVRawByteString& text);
  // Text files: False only when reading failed (a refused change answers True).
  bool InsertTextFromFile(const QString& fileName, TRVCodePage codePage);
  bool InsertOEMTextFromFile(const QString& fileName);
  bool InsertTextFromFileW(const QString& fileName);
  bool InsertTextFromFileUTF8(const QString& fileName);
  bool InsertTextFileAutoEncoding(const QString& fileName);

  // Stores the flag only (table undo).
  void SetFReadOnly(bool value) { FReadOnly = value; }
  // The editor of the table cell being edited here, if any.
  TCustomDaruZadeEdit* InplaceEditEditor() const;
  // The innermost cell editor down the chain (this control without one).
  TCustomDaruZadeEdit* GetTopLevelEditor();
  // The editor owning the absolute root document.
  TCustomDaruZadeEdit* GetRootEditor();
  // No page-layout extension exists: the root editor.
  TCustomDaruZadeEdit* SRVGetActiveEditor(bool mainDoc);
  // The viewer's callbacks, then the editor's but OnChange and OnCaretGetOut.
  void AssignEvents(const TCustomDaruZade& source);

  // Nesting redraw lock: the outermost EndUpdate repaints everything.
  void BeginUpdate();
  void EndUpdate();
  int UpdateLockCount() const { return FLockCount; }
  // Repaints every document of the cell-editor chain and shows embedded controls again.
  void RefreshAll();
  // Below a misspelled word at the caret.
  void AdjustPopupMenuPos(QPoint& pt) override;
  bool WantsReturn() override { return true; }

  // The caret blinks at the platform's cursor flash time; a move shows it at once.
  bool CaretBlinkShown() const { return FCaretBlinkShown; }
  // The caret's box in the client area, turned with a turned document (a turned cell's editor).
  QRect CaretClientRect() const;
  // Any caret box of the document in the client area.
  QRect CaretClientRect(const QRect& caretRect) const;
  bool CaretTimerActive() const;
  // A positive CustomCaretInterval hands the caret to the program's drawing callbacks.
  bool HasCustomCaret() const { return CustomCaretInterval >= 1; }
  void CaretBlinkTick();
  void RestartCaretBlink();

  // The gate of every change: False (with a beep) when the editor is read-only, has no style sheet, an
  // item holds the mouse, or OnChanging refuses.
  virtual bool BeforeChange(bool fromOutside);
  bool CanChange() { return BeforeChange(true); }
  virtual bool DoChanging();
  virtual void DoChange(bool clearRedo);
  void Change() { DoChange(true); }
  void AfterCaretMove();

  // ---- Drops: the drop target's hooks (client points) and what the application is told
  bool OleCanAcceptFormat(uint16_t format) override;
  bool OleDragEnter(int x, int y) override;
  void CallOleDragEnterEvent(const QMimeData* dataObj, const TRVShiftState& keyState, Qt::DropAction& effect,
                             Qt::DropActions allowed, QPoint pt) override;
  bool OleDragOver(int x, int y) override;
  void CallOleDragOverEvent(const TRVShiftState& keyState, QPoint pt, Qt::DropAction& effect,
                            Qt::DropActions allowed) override;
  void OleDragLeave() override;
  Qt::DropAction OleDrop(const QMimeData* dataObj, bool move, const TRVShiftState& keyState, QPoint pt,
                         Qt::DropActions allowed) override;
  void ReleaseOleDropTargetObject() override;
  // The format a drag inside this document travels in; 0 for none.
  uint16_t GetInternalDragFormat();
  TRVDropTarget* DropTarget() const { return FDropTarget.get(); }
  // Points in the root editor's client coordinates.
  std::function<void(TCustomDaruZadeEdit* sender, const QMimeData* data, Qt::KeyboardModifiers shift, int x, int y,
                     TRVOleDropEffects possible, TRVOleDropEffect& effect)>
      OnOleDragEnter;
  std::function<void(TCustomDaruZadeEdit* sender, Qt::KeyboardModifiers shift, int x, int y,
                     TRVOleDropEffects possible, TRVOleDropEffect& effect)>
      OnOleDragOver;
  std::function<void(TCustomDaruZadeEdit* sender)> OnOleDragLeave;
  std::function<void(TCustomDaruZadeEdit* sender, const QMimeData* data, Qt::KeyboardModifiers shift, int x, int y,
                     TRVOleDropEffects possible, TRVOleDropEffect& effect, bool& doDefault)>
      OnOleDrop;
  std::function<void(TCustomDaruZadeEdit* sender, const QStringList& files, TRVDropFileAction& fileAction,
                     bool& doDefault)>
      OnDropFiles;
  // The smart popup stands at the item of the top-level editor's caret.
  void SetSmartPopupTarget() override;
  virtual void CurTextStyleChange();
  virtual void CurParaStyleChange();

  // A document fragment at the caret as one undoable step; True without a change when the gate refuses. The
  // file forms answer False (RTF: ErrorCode rtf_ec_FileOpenError) for a file that does not open.
  bool InsertRVFFromStreamEd(QIODevice& stream);
  bool InsertRVFFromFileEd(const QString& fileName);
  bool InsertRTFFromStreamEd(QIODevice& stream);
  bool InsertRTFFromFileEd(const QString& fileName);

  // Clipboard paste: RVF, RTF, URL, Unicode or 8-bit text, picture files, a bitmap, in that order.
  std::function<void(TCustomDaruZadeEdit* sender, bool& doDefault)> OnPaste;
  virtual void Paste();
  // Copies the selection in the default formats, then deletes it, if the change gate allows.
  void CutDef();
  virtual bool CanPaste();
  bool CanPasteRVF();
  bool CanPasteRTF();
  // False (the format is passed over) when the block is shorter than its length prefix says.
  bool PasteRVF();
  bool PasteRTF();
  bool PasteURL();
  void PasteTextW();
  void PasteText() { PasteTextW(); }
  void PasteTextA();
  bool PasteBitmap(bool textAsName);
  bool PasteMetafile(bool textAsName);
  bool PasteGraphicFiles(bool fileNamesAsNames, bool storeFileNames);
  void InsertHyperlinkText(const QString& url, const QString& title);
  QString GetHTMLClipboardBasePath();
  // The answer to EM_CANPASTE for a clipboard format number (0: any accepted format).
  int EMCanPaste(int format);

  // Deletes the selection as one undoable step; False when nothing could be deleted.
  virtual bool DeleteSelection();
  // Whether the selection of the innermost editor may be deleted (protected text, read-only paragraphs).
  bool CanDelete();
  // The page break before the caret's paragraph goes, undoably.
  void RemoveCurrentPageBreak();
  // The arrow that moves the caret as drawn in a turned or right-to-left document.
  int RemapArrowKey(int key);
  // Replays the last undo (redo) group; a beep when there is none or the editor is read-only.
  virtual void Undo();
  virtual void Redo();
  // What Undo (Redo) would take back: the cell editor's group when it has one, else this document's.
  TRVUndoType UndoAction();
  TRVUndoType RedoAction();
  QString UndoName();
  QString RedoName();
  void ClearUndo();
  // Opens a group; with SetUndoGroupMode(true) the following edits join it until the mode is counted off. A group
  // that is still empty when the last bracket ends is dropped.
  void BeginUndoGroup(TRVUndoType undoType);
  void BeginUndoCustomGroup(const QString& name);
  void SetUndoGroupMode(bool groupUndo);
  // The edit-control messages: can undo (redo); WM_UNDO and EM_UNDO undo in any case, EM_REDO only when it can.
  bool EMCanUndo() { return UndoAction() != rvutNone; }
  bool EMCanRedo() { return RedoAction() != rvutNone; }
  bool EMUndo();
  bool WMUndo() { return EMUndo(); }
  bool EMRedo();

  // Searches from the caret (from the selection with rvseoSmartStart), never from the document's start.
  bool SearchTextA(const TRVAnsiString& s, TRVESearchOptions options);
  bool SearchTextW(const QString& s, TRVESearchOptions options);
  bool SearchText(const QString& s, TRVESearchOptions options) { return SearchTextW(s, options); }

  // Checkpoints, undoable. The current ones forward to the cell being edited.
  void SetCheckpointInfoEd(int itemNo, const TRVTag& tag, const QString& name, bool raiseEvent);
  void RemoveCheckpointEd(int itemNo);
  void SetCurrentCheckpointInfo(const TRVTag& tag, const QString& name, bool raiseEvent);
  // At the caret, splitting the text there; False (with a beep, nothing changed) at the document's end.
  bool InsertCheckpoint(const TRVTag& tag, const QString& name, bool raiseEvent);
  TRVCPInfo* GetCurrentCheckpoint();
  TRVCPInfo* GetCheckpointAtCaret();
  void RemoveCurrentCheckpoint();
  void RemoveCheckpointAtCaret();

  // ---- formatting of the selection (in the cell being edited, if any), undoable. The conversions ask
  // OnStyleConversion / OnParaStyleConversion for each style; without a selection the text conversion changes
  // the current text style, which the next typed text takes.
  void ApplyTextStyle(int textStyleNo);
  void ApplyStyleConversion(int userData, bool recursive = true);
  // A new paragraph style for the selected paragraphs (or the caret's).
  void ApplyParaStyle(int paraStyleNo);
  void ApplyParaStyleConversion(int userData, bool recursive = true);
  // Style templates by index in the style sheet's templates (a negative number removes template formatting).
  // With reset the hand-made changes of the styles go; without they stay. A template of the wrong kind, or
  // any template while UseStyleTemplates is off, only beeps.
  void ApplyParaStyleTemplate(int templateNo, bool resetAdditionalFormatting, bool recursive = true);
  void ApplyTextStyleTemplate(int templateNo, bool resetAdditionalFormatting, bool recursive = true);
  // Paragraph mode for paragraph templates and for selections that are empty, span or cover paragraphs;
  // else the selected text. One undo step.
  void ApplyStyleTemplate(int templateNo, bool recursive = true);
  void ChangeStyleTemplates(const TRVStyleTemplateCollection& newStyleTemplates);

  // ---- lists: the selected paragraphs of the innermost editor, one undo step each; a list number the style
  // sheet lacks raises "Invalid value of property ListNo" before any change
  void ApplyListStyle(int aListNo, int aListLevel, int aStartFrom, bool aUseStartFrom, bool aRecursive = false);
  void RemoveLists(bool aRecursive = false);
  // Levels stay within the list's levels.
  void ChangeListLevels(int levelDelta);

  // ---- listeners of the current-style notifications, kept by the root editor: one per component, called
  // with the root editor after its own callback; a destroyed component drops out by itself
  using TRVCurStyleChangeEvent = std::function<void(TCustomDaruZadeEdit* sender)>;
  void RegisterCurTextStyleChangeHandler(QObject* component, TRVCurStyleChangeEvent event);
  void RegisterCurParaStyleChangeHandler(QObject* component, TRVCurStyleChangeEvent event);
  void UnregisterCurTextStyleChangeHandler(QObject* component);
  void UnregisterCurParaStyleChangeHandler(QObject* component);
  // Null while nobody listens.
  const TRVEventHandlerList* CurTextStyleChangeHandlers() const { return FCurTextStyleChangeHandlers.get(); }
  const TRVEventHandlerList* CurParaStyleChangeHandlers() const { return FCurParaStyleChangeHandlers.get(); }

  // ---- input methods
  // Asks the input method to finish its composition; what it had composed goes in.
  void CompleteComposition();
  // Tells the input method where the caret is and in which font it writes.
  void UpdateCompositionWindow();
  bool Composing() const { return !FPreedit.isEmpty(); }
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
  // The keyboard's input language; with rvoAutoSwitchLang its character set follows into the current style.
  std::function<QLocale()> InputLocale;
  // The keyboard switched to a language of this character set.
  void InputLangChange(int charset);
  // InputLangChange with the character set of the input language now.
  void KeyboardLayoutChange();
  // A page break before the caret's paragraph (splitting it when the caret is inside); a beep in a table cell.
  void InsertPageBreak();

  // Callbacks; Sender is the root editor except for OnChange, which gets this control.
  std::function<void(TCustomDaruZadeEdit* sender)> OnChange, OnCaretMove, OnCurTextStyleChanged,
      OnCurParaStyleChanged;
  std::function<void(TCustomDaruZadeEdit* sender, bool& canEdit)> OnChanging;
  std::function<void(TCustomDaruZadeEdit* sender, bool& canDelete)> OnDeleting;
  std::function<void(TCustomDaruZadeEdit* sender, const TRVRawByteString& oldText, TCustomRVData* rvData,
                     int itemNo, TRVTag& newTag, int& newStyleNo)>
      OnItemTextEdit;
  std::function<void(TCustomDaruZadeEdit* sender, TCustomRVData* rvData, int firstItemNo, bool& sticking)>
      OnCheckStickingItems;
  std::function<void(TCustomDaruZadeEdit* sender, TRVGetOutDirection direction)> OnCaretGetOut;
  std::function<void(TCustomDaruZadeEdit* sender, TCustomRVData* rvData, int itemNo, int val1, int val2)>
      OnItemResize;
  std::function<void(TCustomDaruZadeEdit* sender, int styleNo, int userData, bool appliedToText, int& newStyleNo)>
      OnStyleConversion;
  std::function<void(TCustomDaruZadeEdit* sender, int styleNo, int userData, bool appliedToText, int& newStyleNo)>
      OnParaStyleConversion;
  // The per-style handler the style operation in progress installs for the document.
  std::function<void(TCustomDaruZadeEdit* sender, int styleNo, int paraStyleNo, int userData, bool appliedToText,
                     int& newStyleNo)>
      FCurStyleConversion;

  // The custom caret: measured (the rectangle may be changed) and drawn by the program, in the paint.
  std::function<void(TCustomDaruZadeEdit* sender, QRect& rect)> OnMeasureCustomCaret;
  std::function<void(TCustomDaruZadeEdit* sender, TCanvas& canvas, const QRect& rect)> OnDrawCustomCaret;
  // A tick of the custom caret's timer: the caret is drawn where it is now.
  void CustomCaretTimerTick();
  void MouseDown(Qt::MouseButton button, const TRVShiftState& shift, int x, int y) override;

  // Characters typed at the caret, replacing the selection.
  void TypeText(const QString& text);
  void KeyDown(int key, Qt::KeyboardModifiers shift) override;
  void KeyUp(int key, Qt::KeyboardModifiers shift);
  // The cut and paste requests of the keys, run after the key from the event loop.
  virtual void WMCut();
  virtual void WMPaste();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void BeforeScroll() override;
  void DoVScrolled() override;
  void DoHScrolled() override;

 public:
  // An error a handler raised where no caller waits for it (the event loop, a posted step): a beep and a trace
  // line, never a crash.
  void ReportHandlerError(const std::exception& e);

 private:
  void Guarded(const std::function<void()>& handler);
  void KeepingDone(const std::function<void()>& tell);
  // The drag over the editor ends here: no scrolling, no drop caret.
  void EndDragOver();
  void PostCut();
  void PostPaste();
  bool FReadOnly = false;
  int FLockCount = 0;
  bool FCaretBlinkShown = true;
  // Where the caret was last asked to be painted, in document coordinates (which scrolling keeps): a caret
  // that moves without a change of the text there repaints its old place, or it would stay on the screen.
  QRect FCaretPaintedRect;
  std::unique_ptr<QTimer> FCaretTimer;
  std::unique_ptr<TRVEventHandlerList> FCurTextStyleChangeHandlers, FCurParaStyleChangeHandlers;
  void RegisterCurStyleChangeHandler(std::unique_ptr<TRVEventHandlerList> TCustomDaruZadeEdit::*list,
                                     QObject* component, TRVCurStyleChangeEvent event);
  void UnregisterCurStyleChangeHandler(std::unique_ptr<TRVEventHandlerList> TCustomDaruZadeEdit::*list,
                                       QObject* component);
  void CurStyleChange(const TRVCurStyleChangeEvent& own,
                      std::unique_ptr<TRVEventHandlerList> TCustomDaruZadeEdit::*list);
  // The composition the input method shows at the caret; the document does not hold it.
  QString FPreedit;

  // Drops. Per drop: the format of a drag from this document into itself (0 for none), whether the
  // insertion opened its own undo group and has begun, and where it began.
  std::unique_ptr<TRVDropTarget> FDropTarget;
  uint16_t FDropFormat = 0;
  bool FDropGroupOpened = false, FDropBegun = false;
  int FDropItemNo = -1, FDropOffs = 0;
  bool FDropAtItemStart = false, FDropItemWasText = false;
  void CreateDropTarget();
  TRVEditRVData& DropRootData();
  QPoint ToRootEditorPoint(QPoint pt);
  void BeginDropInsertion();
  void EndDropInsertion(bool notify);
  Qt::DropAction DropHere(const QMimeData* dataObj, bool move, const TRVShiftState& keyState, QPoint pt,
                          Qt::DropActions allowed);
  bool DropData(const QMimeData* dataObj, bool move, const TRVShiftState& keyState, QPoint pt,
                Qt::DropActions allowed, TRVOleDropEffect& effect);
  bool DropByFormat(const QMimeData* dataObj);
  bool DropFormat(const QMimeData* dataObj, uint16_t format);
  bool DropFile(const QString& fileName);
};

class TDaruZadeEdit : public TCustomDaruZadeEdit {
 public:
  explicit TDaruZadeEdit(QWidget* parent = nullptr);
  // An editor moves its caret with Tab: only rvtnNone ("Not supported in editor" for the others).
  void SetTabNavigation(TRVTabNavigationType value);
};

}  // namespace tavrino::rv
