#pragma once
#include <functional>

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

// The rich-text editor: a viewer whose document changes through undoable edits. Every change passes the
// gate BeforeChange and ends with the notification DoChange.
class TCustomDaruZadeEdit : public TCustomDaruZade {
 public:
  explicit TCustomDaruZadeEdit(QWidget* parent = nullptr);
  ~TCustomDaruZadeEdit() override;

  TRVEditRVData& EditData() const { return static_cast<TRVEditRVData&>(*RVData); }

  bool Modified = false;
  TRVEditorOptions EditorOptions = rvoCtrlJumps | rvoWantTabs;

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

  TCustomDaruZadeEdit* GetTopLevelEditor();
  TCustomDaruZadeEdit* GetRootEditor();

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
  std::function<void(TCustomDaruZadeEdit* sender, int styleNo, int userData, bool appliedToText, int& newStyleNo)>
      OnParaStyleConversion;
  // The per-style handler the style operation in progress installs for the document.
  std::function<void(TCustomDaruZadeEdit* sender, int styleNo, int userData, bool appliedToText, int& newStyleNo)>
      FCurStyleConversion;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  bool FReadOnly = false;
};

class TDaruZadeEdit : public TCustomDaruZadeEdit {
 public:
  using TCustomDaruZadeEdit::TCustomDaruZadeEdit;
};

}  // namespace tavrino::rv
