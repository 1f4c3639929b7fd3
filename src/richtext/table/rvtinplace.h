#pragma once
#include <functional>

#include "richtext/edit/rvedit.h"
#include "richtext/table/rvtable.h"
#include "richtext/viewer/rvmessages.h"

namespace tavrino::rv {

class TRVTableInplaceEdit;

// The document of a cell editor: it holds the cell's items while the cell is edited and answers for the
// cell wherever the document tree is walked.
class TRVTableInplaceRVData : public TRVEditRVData {
 public:
  explicit TRVTableInplaceRVData(TCustomDaruZade* daruZade) : TRVEditRVData(daruZade) {}
  // Set when the document area took another size; each keystroke sets the size again, mostly unchanged.
  bool resized = false;
  QSize LastAreaSize{-1, -1};
  bool DrawOnParentMode = false;
  TRVVerticalAlign VAlignment = rvveraTop;
  // The editor owning the document; null once it is being destroyed.
  TRVTableInplaceEdit* Owner = nullptr;


  TRVTableCellData* Cell() const;
  // Emptied while it edits its cell (a load, Clear), the cell's text is replaced: the steps recorded on the
  // old text, in this editor and in those holding it, go, as they do when the whole document is replaced.
  void Clear() override;
  TCustomRVData* GetSourceRVData() override;
  TCustomRVData* GetAbsoluteParentData() const override;
  TCustomRVData* GetAbsoluteRootData() override;
  void GetParentInfo(int& parentItemNo, std::unique_ptr<TRVStoreSubRVData>& location) override;
  TRVDocRotation GetRotation() override;
  // The cell's text, wherever it is held, never breaks a page: a form feed typed or pasted is plain text.
  bool SupportsPageBreaks() override { return false; }
  // The editor's margins are the cell's paddings and its direction the outer editor's: a document loaded
  // into it brings neither.
  bool CanLoadLayout() const override { return false; }
  // Paginated while the cell is open, the text keeps its row together as the cell does.
  bool KeepTogether() override;
  // The breaks pagination gave the cell show in its editor.
  TRVSoftPageBreakList* GetSoftBreakList() override;
  // A turned cell's editor paints its document turned into its box, unless the table paints it.
  void PaintTo(TCanvas& canvas, QRect clipRect, bool strictTop, bool strictBottom, bool inplaceOnMainCanvas,
               bool printMode, bool useWordPainters, int extraXOffs, int extraYOffs, int minItemNo, int maxItemNo,
               const TRVPaintItemPart* minItemPart = nullptr, const TRVPaintItemPart* maxItemPart = nullptr) override;
  QString GetItemHint(TCustomRVData* rvData, int itemNo, const QString& upperRVDataHint) override;
  void SetDocumentAreaSize(int width, int height, bool updateH) override;
  void ShowRectangle(int left, int top, int width, int height) override;
  void GetOriginEx(int& left, int& top) override;
  // Painted by the table on the outer canvas, the document stands where the cell's own would.
  int GetHOffs() override;
  int GetVOffs() override;
  TRVVerticalAlign GetVerticalAlign() override { return VAlignment; }
  // The control stands upright over the cell as drawn: the text runs along its height when the cell's turn,
  // together with the turns of the cells holding it, makes it vertical.
  int GetAreaWidthRot() override { return IsReallyVerticalText() ? GetAreaHeight() : GetAreaWidth(); }
  int GetWidthRot() override { return IsReallyVerticalText() ? GetHeight() : GetWidth(); }
  int GetHeightRot() override { return IsReallyVerticalText() ? GetWidth() : GetHeight(); }
  // A word double click is the root control's event.
  void DoRVDblClick(const TRVRawByteString& clickedWord, int styleNo) override;
  TRVBackground* GetBackground() override;
  void DrawBackground(TCanvas& canvas, const QRect& r, TRVGraphicInterface& gi, bool allowThumbnails) override;
  // The hyperlinks of the cell are numbered with the whole document's: the outer document builds them all
  // (answering -100 here) and clears them all.
  int BuildJumpsInfo(bool ignoreReadOnly) override;
  void ClearJumpsInfo() override;
  // Numbers this document's own hyperlinks from 0, whatever the editor's state; the number found.
  int ReallyBuildJumpsInfo();
};

// The editor laid over a table cell while the cell is edited: its caret leaving, Tab and its undo go to
// the table and the outer editor; the events the outer control owes its program are posted to it.
class TRVTableInplaceEdit : public TDaruZadeEdit {
 public:
  explicit TRVTableInplaceEdit(QWidget* parent = nullptr);
  ~TRVTableInplaceEdit() override;

  TRVTableInplaceRVData& InplaceData() const { return static_cast<TRVTableInplaceRVData&>(*RVData); }

  TCustomRVFormattedData* FRVData = nullptr;  // the document holding the table
  TRVTableItemInfo* FTable = nullptr;
  bool FClearing = false;
  TColor FColor = clNone;
  std::function<void(TRVTableInplaceEdit* sender, bool clearRedo)> OnChangeEx;
  bool FTransparent = false;
  // The time stamp of the press that opened the editor; 0: none.
  ulong FClickTime = 0;
  int FTableItemNo = -1;
  TRVTableCellData* FCell = nullptr;
  // Where the editor was placed in the document holding the table, before that document's turn.
  QRect FCellRect;
  int FRow = -1, FCol = -1;
  // False: the editor never scrolls itself; what it wants shown the outer document shows. Set through
  // SetNormalScrolling.
  bool NormalScrolling = false;
  // Set while the editor is being destroyed: closing it again does nothing.
  bool FBeingDestroyed = false;

  TRVTableItemInfo* Table() const { return FTable; }
  void SetParentRVData(TCustomRVFormattedData* rvData);
  void SetCell(int row, int col, TRVTableItemInfo* table, int cellHPadding, int cellVPadding);
  void SetCellPaddings(int cellHPadding, int cellVPadding);
  // The editor's width as the document holding the table lays the cell out: its height on the screen when
  // that document is drawn turned a quarter.
  int CellBoxWidth() const;
  void UpdateVerticalAlignment();
  // An editor that scrolls itself turns the wheel as the outer control does; one that does not leaves the
  // wheel to the outer control, which scrolls the document under it.
  void SetNormalScrolling(bool value);
  void SetVPos(int p, bool redraw) override;
  void SetHPos(int) override {}
  void SetClearingState() { FClearing = true; }
  // Whether the document area changed size since the last question.
  bool Resized();
  void SelectCompletely(bool select);

  // The control of the outer document; null before the editor is tied to it.
  TCustomDaruZade* OuterControl() const;
  // A point of the editor's client area in the client area of another control holding it.
  QPoint MapToControl(TCustomDaruZade* control, QPoint p) const;
  // The click, the drop of a dragged control and the end of a drag started here are the root control's
  // events, at its coordinates.
  void Click() override;
  void DragDrop(QObject* source, int x, int y) override;
  void DoEndDrag(QObject* target, int x, int y) override;
  // The RTF reading settings and the document parameters are the outer control's.
  TRVDocParameters* GetDocParameters() override;
  bool DocParametersAssigned() const override;
  TRVRTFReaderProperties* GetRTFReadProperties() override;
  bool RTFReaderAssigned() const override;

  bool GetReadOnly() const override;
  void SetReadOnly(bool value) override;
  bool BeforeChange(bool fromOutside) override;
  void DoChange(bool clearRedo) override;
  // The cell's own step when it has one, else the outer editor's.
  void Undo() override;
  void Redo() override;
  // The edit-control messages go to the outer editor.
  bool EMCanUndo();
  bool EMCanRedo();
  bool EMUndo();
  bool EMRedo();

  // The deferred requests: each runs after the current event has been handled, and not at all once the
  // editor is gone.
  void PostMoveTo(TRVCellDirection direction);
  void PostUndo(bool redo);
  void PostLeaveForCellSelection(int key);
  void PostCloseAfterCellSelection();
  // Moves the caret to the neighbouring cell, or out of the table before or after it.
  void MoveTo(TRVCellDirection direction);
  void KeyDown(int key, Qt::KeyboardModifiers shift) override;
  // The modifiers of the key being handled: the caret leaving with Shift starts a cell selection.
  Qt::KeyboardModifiers KeyShift() const { return FKeyShift; }

  // A left press starts a cell selection at this cell; while the table makes it, the moves and the release
  // with the left button go on to the outer control as well, where they grow and end it.
  void MouseDown(Qt::MouseButton button, const TRVShiftState& shift, int x, int y) override;
  void MouseMove(const TRVShiftState& shift, int x, int y) override;
  void MouseUp(Qt::MouseButton button, const TRVShiftState& shift, int x, int y) override;
  // The editor's own part of a move or release that reached the outer control (which kept the mouse after
  // the press that opened the editor): the table hands it on, and nothing goes back out.
  void TableMouseMove(const TRVShiftState& shift, int x, int y) { TDaruZadeEdit::MouseMove(shift, x, y); }
  void TableMouseUp(Qt::MouseButton button, const TRVShiftState& shift, int x, int y) {
    TDaruZadeEdit::MouseUp(button, shift, x, y);
  }
  // Set while the editor hands its own mouse to the outer control.
  bool RelayingMouse() const { return FRelayingMouse; }
  // The mouse selection started in this cell ended: one that covered the whole cell leaves a cell selection
  // and closes the editor.
  void EndCellSelection();

 protected:
  void DoVScrolled() override;
  void DoHScrolled() override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  Qt::KeyboardModifiers FKeyShift;
  bool FRelayingMouse = false;
  // The outer control gets a mouse event at the point of this editor's client area.
  void RelayMouse(const std::function<void(TCustomDaruZade& outer, QPoint at)>& send, int x, int y);
  void PostDragEvent(TRVEventType event, QObject* obj, int x, int y);
  void LeaveForCellSelection(int key);
  void CloseAfterCellSelection();
};

// The document of the hidden editor that applies one command to many cells: it belongs to the editor it
// was made under, and stands in the place of the cell whose content it holds.
class TRVTableTemporalEditorData : public TRVEditRVData {
 public:
  using TRVEditRVData::TRVEditRVData;
  TCustomDaruZadeEdit* ParentEditor = nullptr;
  // The cell whose content is here for the moment; null between cells.
  TRVTableCellData* Cell = nullptr;
  TCustomRVData* GetAbsoluteParentData() const override;
  TCustomRVData* GetAbsoluteRootData() override;
  void GetParentInfo(int& parentItemNo, std::unique_ptr<TRVStoreSubRVData>& location) override;
};

// A hidden editor that takes one cell's content at a time, so that an editor command runs on it and records
// its undo groups as the editor would.
class TRVTableTemporalEditor : public TCustomDaruZadeEdit {
 public:
  explicit TRVTableTemporalEditor(TCustomDaruZadeEdit* parent);
  ~TRVTableTemporalEditor() override;
};

// Moving on with Tab from the last cell appends a row (process-wide, on unless the program turns it off).
inline bool RVTableAppendRowOnTab = true;

// The time stamp of the last mouse press the application saw, for editors opened by that press.
ulong LastMousePressTime();

}  // namespace tavrino::rv
