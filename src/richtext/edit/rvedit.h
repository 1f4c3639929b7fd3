#pragma once
#include <QTimer>
#include <exception>
#include <functional>
#include <memory>

#include "richtext/document/rvrectitem.h"
#include "richtext/edit/rveditrvdata.h"
#include "richtext/viewer/daruzade.h"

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

// The direction in which the caret tried to leave the document.
enum TRVGetOutDirection : uint8_t { rvdLeft, rvdUp, rvdRight, rvdDown, rvdTop, rvdBottom };

// The rich-text editor: a viewer whose document changes through undoable edits. Every change passes the
// gate BeforeChange and ends with the notification DoChange.
class TCustomDaruZadeEdit : public TCustomDaruZade {
 public:
  explicit TCustomDaruZadeEdit(QWidget* parent = nullptr);
  ~TCustomDaruZadeEdit() override;

  TRVEditRVData& EditData() const { return static_cast<TRVEditRVData&>(*RVData); }

  bool Modified = false;
  TRVEditorOptions EditorOptions = rvoCtrlJumps | rvoWantTabs;
  TRVDragDropFormats AcceptDragDropFormats = 191, AcceptPasteFormats = 191;
  // Milliseconds between blinks of a caret the program draws itself; 0: the control's own caret.
  int CustomCaretInterval = 0;
  TRVVAlign DefaultPictureVAlign = rvvaBaseline;

  virtual bool GetReadOnly() const { return FReadOnly; }
  virtual void SetReadOnly(bool value);
  int UndoLimit() const { return EditData().UndoList->Limit; }
  void SetUndoLimit(int value) { EditData().UndoList->Limit = value; }

  int CurTextStyleNo() const { return EditData().FCurTextStyleNo; }
  void SetCurTextStyleNo(int value);
  int CurParaStyleNo() const { return EditData().FCurParaStyleNo; }
  void SetCurParaStyleNo(int value);
  int CurItemNo() { return EditData().GetCurItemNo(); }
  int OffsetInCurItem() { return EditData().GetOffsetInCurItem(); }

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

  // The caret blinks at the platform's cursor flash time; a move shows it at once.
  bool CaretBlinkShown() const { return FCaretBlinkShown; }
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
  virtual void CurTextStyleChange();
  virtual void CurParaStyleChange();

  // Deletes the selection as one undoable step; False when nothing could be deleted.
  virtual bool DeleteSelection();
  // The page break before the caret's paragraph goes, undoably.
  void RemoveCurrentPageBreak();
  // Backspace, Delete and the caret keys with Shift and Ctrl; False for any other key.
  bool CaretOrDeletionKeyDown(int key, Qt::KeyboardModifiers shift);
  // The arrow that moves the caret as drawn in a turned or right-to-left document.
  int RemapArrowKey(int key);
  // Replays the last undo (redo) group; a beep when there is none or the editor is read-only.
  virtual void Undo();
  virtual void Redo();
  // A new paragraph style for the selected paragraphs (or the caret's), undoable.
  void ApplyParaStyle(int paraStyleNo);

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
  std::function<void(TCustomDaruZadeEdit* sender, int styleNo, int userData, bool appliedToText, int& newStyleNo)>
      FCurStyleConversion;

  // Characters typed at the caret, replacing the selection.
  void TypeText(const QString& text);
  void KeyDown(int key, Qt::KeyboardModifiers shift) override;
  void KeyUp(int key, Qt::KeyboardModifiers shift);

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void BeforeScroll() override;
  void DoVScrolled() override;
  void DoHScrolled() override;

 private:
  // A component error raised by a handler of the event loop: a beep and a trace line, never a crash.
  void ReportHandlerError(const std::exception& e);
  void Guarded(const std::function<void()>& handler);
  bool FReadOnly = false;
  int FLockCount = 0;
  bool FCaretBlinkShown = true;
  std::unique_ptr<QTimer> FCaretTimer;
};

class TDaruZadeEdit : public TCustomDaruZadeEdit {
 public:
  explicit TDaruZadeEdit(QWidget* parent = nullptr);
  // An editor moves its caret with Tab: only rvtnNone ("Not supported in editor" for the others).
  void SetTabNavigation(TRVTabNavigationType value);
};

}  // namespace tavrino::rv
