#include "richtext/edit/rvedit.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QStyleHints>

#include "platform/system/trace.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvstrings.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/rvdragdrop.h"
#include "richtext/viewer/rvpopup.h"
#include "richtext/viewer/rvthread.h"

namespace tavrino::rv {

TCustomDaruZadeEdit::TCustomDaruZadeEdit(QWidget* parent) : TCustomDaruZade(parent) {
  RVData->Clear();
  RVData = std::make_unique<TRVEditRVData>(this);
  RVData->TabNavigation = rvtnNone;
  Flags = (Flags | rvflRootEditor) & ~TRVFlags(rvflUseJumps | rvflUseExternalLeading);
  Cursor = -4;  // the I-beam
  LiveSpellingMode = rvlspOnChange;
  KeyboardScroll = false;  // keys move the caret, not the view
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled);
  // The vertical bar stays, disabled, when nothing scrolls: the text does not jump sideways as it grows.
  SetVDisableNoScroll(true);
  FCaretTimer = std::make_unique<QTimer>();
  QObject::connect(FCaretTimer.get(), &QTimer::timeout, this, [this] { CaretBlinkTick(); });
  CreateDropTarget();
}

TCustomDaruZadeEdit::~TCustomDaruZadeEdit() {
  MarkDestroying();
  FDropTarget.reset();
  FCaretTimer->stop();
  EditData().DeactivateCustomCaretTimer();
}

void TCustomDaruZadeEdit::SetReadOnly(bool value) {
  FReadOnly = value;
  if (!(EditorOptions & rvoNoReadOnlyJumps)) {
    // A read-only editor follows its hyperlinks as a viewer does.
    if (value)
      EditData().BuildJumpsInfo(true);
    else
      EditData().ClearJumpsInfo();
  }
  // Resize handles show only while the item may change: they go with the right to change and come back with it.
  for (TCustomDaruZadeEdit* editor = this; editor; editor = editor->InplaceEditEditor()) {
    editor->EditData().CreateResizer();
    editor->viewport()->update();
  }
  GetTopLevelEditor()->EditData().ChangeCaret(false, false, false, true);
  viewport()->update();
}

void TCustomDaruZadeEdit::StoreCurTextStyleNo(int value) {
  TRVEditRVData& data = EditData();
  const bool forced = (data.State & rvstForceStyleChangeEvent) != 0;
  data.State &= ~TRVStates(rvstForceStyleChangeEvent);
  if (data.FCurTextStyleNo == value && !forced) return;
  data.FCurTextStyleNo = value;
  CurTextStyleChange();
}

void TCustomDaruZadeEdit::StoreCurParaStyleNo(int value) {
  TRVEditRVData& data = EditData();
  if (data.FCurParaStyleNo == value && !(data.State & rvstForceStyleChangeEvent)) return;
  data.FCurParaStyleNo = value;
  CurParaStyleChange();
}

TCustomDaruZadeEdit* TCustomDaruZadeEdit::InplaceEditEditor() const {
  return RVData ? dynamic_cast<TCustomDaruZadeEdit*>(RVData->GetInplaceEditor()) : nullptr;
}

TCustomDaruZadeEdit* TCustomDaruZadeEdit::GetTopLevelEditor() {
  TCustomDaruZadeEdit* editor = this;
  while (TCustomDaruZadeEdit* next = editor->InplaceEditEditor()) editor = next;
  return editor;
}

TCustomDaruZadeEdit* TCustomDaruZadeEdit::GetRootEditor() {
  if (!RVData) return nullptr;
  auto* root = dynamic_cast<TDaruZadeRVData*>(RVData->GetAbsoluteRootData());
  auto* editor = root ? dynamic_cast<TCustomDaruZadeEdit*>(root->DaruZade()) : nullptr;
  return editor ? editor : this;
}

TCustomDaruZadeEdit* TCustomDaruZadeEdit::SRVGetActiveEditor(bool) { return GetRootEditor(); }

void TCustomDaruZadeEdit::AssignEvents(const TCustomDaruZade& source) {
  TCustomDaruZade::AssignEvents(source);
  const auto* editor = dynamic_cast<const TCustomDaruZadeEdit*>(&source);
  if (!editor) return;
  OnStyleConversion = editor->OnStyleConversion;
  OnParaStyleConversion = editor->OnParaStyleConversion;
  OnPaste = editor->OnPaste;
  OnItemTextEdit = editor->OnItemTextEdit;
  OnCurParaStyleChanged = editor->OnCurParaStyleChanged;
  OnCurTextStyleChanged = editor->OnCurTextStyleChanged;
  OnCaretMove = editor->OnCaretMove;
  OnDropFiles = editor->OnDropFiles;
  OnOleDragEnter = editor->OnOleDragEnter;
  OnOleDragOver = editor->OnOleDragOver;
  OnOleDrop = editor->OnOleDrop;
  OnOleDragLeave = editor->OnOleDragLeave;
  OnDrawCustomCaret = editor->OnDrawCustomCaret;
  OnMeasureCustomCaret = editor->OnMeasureCustomCaret;
  OnItemResize = editor->OnItemResize;
  OnCheckStickingItems = editor->OnCheckStickingItems;
  OnChanging = editor->OnChanging;
  OnDeleting = editor->OnDeleting;
}

bool TCustomDaruZadeEdit::BeforeChange(bool fromOutside) {
  // lifetime: asked mid-edit: freeing the editor here is the caller's error by Qt's convention (deleteLater)
  const bool allowed = !GetReadOnly() && Style() && (fromOutside || !EditData().FCaptureMouseItem) && DoChanging();
  if (!allowed) {
    EditData().Beep();
    return false;
  }
  if (TRVWordEnumThread* thread = WordEnumThread()) {
    // While typing the thread keeps its place: the key adjusts the marks of its word itself.
    TCustomDaruZadeEdit* top = GetTopLevelEditor();
    const bool typing = (top->EditData().State & rvstKeyPress) != 0;
    thread->Stop(!typing, false);
    if (!typing) thread->SetBackToCurItem(top->RVData->GetSourceRVData(), top->EditData().GetCurItemNo());
  }
  EditData().PrepareForEdit();
  if (TCustomDaruZadeEdit* root = GetRootEditor()) root->ClearSoftPageBreaks();
  HideSmartPopup();
  return true;
}

bool TCustomDaruZadeEdit::DoChanging() {
  bool canEdit = true;
  if (TreeDestroying()) return canEdit;
  if (TCustomDaruZadeEdit* root = GetRootEditor(); root && root->OnChanging) root->OnChanging(root, canEdit);
  return canEdit;
}

void TCustomDaruZadeEdit::DoChange(bool clearRedo) {
  // A handler told of the redo steps' items going raises once the change is told in full.
  TRVUndoFreeErrors freeErrors;
  EditData().CreateResizer();
  Modified = true;
  ++ChangeCount;
  ClearSoftPageBreaks();
  EditData().ClearJumpsInfo();
  if (clearRedo) TRVEditRollback::ClearRedo(EditData());
  if (OnChange && !TreeDestroying()) {
    // The handler may free the editor with its form: told last, the change leaves nothing more to do then.
    const QPointer<TCustomDaruZadeEdit> alive(this);
    KeepingDone([&] { OnChange(this); });
    if (!alive) {
      freeErrors.Rethrow();
      return;
    }
  }
  if (TRVWordEnumThread* thread = WordEnumThread()) {
    // Inside a group of changes the thread only takes its new place; it runs on after the last of them.
    if (EditData().UndoList->GroupModeCount > 0 || GetTopLevelEditor()->EditData().UndoList->GroupModeCount > 0)
      thread->ContinueCheckWithoutResuming();
    else
      ContinueLiveSpelling();
  } else if (TCustomDaruZade* root = RootControl(); root->LiveSpellingMode == rvlspOnChange) {
    // The thread is the root control's: its mode decides, also for a change typed into a cell's editor.
    root->StartLiveSpelling();
  }
  HideSmartPopup();
  freeErrors.Rethrow();
}

void TCustomDaruZadeEdit::SetSmartPopupTarget() {
  // The button is the absolute root's, also when a cell's editor shows it.
  auto* data = dynamic_cast<TDaruZadeRVData*>(RVData->GetAbsoluteRootData());
  TRVSmartPopupButton* button = data ? data->FSmartPopupButton.data() : nullptr;
  if (!button) return;
  TCustomDaruZadeEdit* top = GetTopLevelEditor();
  TRVEditRVData& topData = top->EditData();
  button->RVData = topData.GetSourceRVData();
  button->ItemNo = topData.GetCurItemNo();
  button->Item =
      button->ItemNo >= 0 && button->ItemNo < topData.ItemCount() ? topData.GetItem(button->ItemNo) : nullptr;
  data->SetSmartPopupCoords();
}

void TCustomDaruZadeEdit::AfterCaretMove() {
  if (TreeDestroying()) return;
  RestartCaretBlink();
  UpdateCompositionWindow();
  if (TCustomDaruZadeEdit* root = GetRootEditor(); root && root->OnCaretMove)
    KeepingDone([&] { root->OnCaretMove(root); });
}

bool TCustomDaruZadeEdit::DeleteSelection() {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->DeleteSelection();
  // Nothing selected: nothing to ask the gate about, and no beep.
  if (!RVData->SelectionExists(false, true) || !BeforeChange(false)) return false;
  const bool deleted = EditData().DeleteSelection_();
  if (TRVUndoList* list = EditData().GetUndoList()) list->EndItem();
  viewport()->update();
  return deleted;
}

// ---- redraw lock and repainting

void TCustomDaruZadeEdit::BeginUpdate() {
  if (FLockCount++ == 0) setUpdatesEnabled(false);
}

void TCustomDaruZadeEdit::EndUpdate() {
  // An EndUpdate without its BeginUpdate must not leave the count below 0, where redraw never comes back.
  if (FLockCount == 0) return;
  if (--FLockCount > 0) return;
  setUpdatesEnabled(true);
  if (isVisible()) RefreshAll();
}

void TCustomDaruZadeEdit::RefreshAll() {
  for (TCustomDaruZadeEdit* editor = GetRootEditor(); editor; editor = editor->InplaceEditEditor()) {
    editor->RVData->Refresh();
    editor->viewport()->update();
    QWidget* inplace = editor->RVData->GetInplaceEditor();
    for (QObject* child : editor->viewport()->children()) {
      auto* control = qobject_cast<QWidget*>(child);
      if (!control || control == inplace || control->isHidden()) continue;
      control->hide();
      control->show();
    }
  }
}

void TCustomDaruZadeEdit::changeEvent(QEvent* event) {
  TCustomDaruZade::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) RefreshAll();
}

void TCustomDaruZadeEdit::AdjustPopupMenuPos(QPoint& pt) {
  TRVEditRVData& data = EditData();
  if (data.NotFormatted()) return;
  int itemNo = data.GetCurItemNo(), offs = data.GetOffsetInCurItem();
  if (itemNo < 0) return;
  if (data.GetItem(itemNo)->StyleNo < 0) {
    if (itemNo + 1 >= data.ItemCount() || data.IsFromNewLine(itemNo + 1) || data.GetItem(itemNo + 1)->StyleNo < 0)
      return;
    ++itemNo;
    offs = data.GetOffsBeforeItem(itemNo);
  }
  int misOffs = 0, misLength = 0;
  if (!data.GetItem(itemNo)->GetMisspelling(offs, misOffs, misLength)) return;
  int d = -1, dOffs = 0;
  data.Item2DrawItem(itemNo, misOffs, d, dOffs, rvdpBetterBelow);
  if (d < 0) return;
  const TRVDrawLineInfo* dli = (*data.DrawItems)[d];
  pt.setY(dli->Top + dli->Height - data.GetVOffs());
}

// ---- the caret

bool TCustomDaruZadeEdit::CaretTimerActive() const { return FCaretTimer->isActive(); }

void TCustomDaruZadeEdit::RestartCaretBlink() {
  FCaretBlinkShown = true;
  const int flash = QGuiApplication::styleHints()->cursorFlashTime();
  // A program-drawn caret has its own timer: this stand-in for the system caret then stays still and unseen.
  if (flash > 0 && hasFocus() && !HasCustomCaret())
    FCaretTimer->start(flash / 2);
  else
    FCaretTimer->stop();
  TRVEditRVData& data = EditData();
  if (!FCaretPaintedRect.isNull()) viewport()->update(CaretClientRect(FCaretPaintedRect).adjusted(-1, -1, 1, 1));
  FCaretPaintedRect = data.CaretHeight > 0 ? data.CaretRect : QRect();
  if (data.CaretHeight > 0)
    viewport()->update(CaretClientRect().adjusted(-1, -1, 1, 1));
}

void TCustomDaruZadeEdit::CaretBlinkTick() {
  FCaretBlinkShown = !FCaretBlinkShown;
  TRVEditRVData& data = EditData();
  if (data.CaretHeight > 0)
    viewport()->update(CaretClientRect().adjusted(-1, -1, 1, 1));
}

void TCustomDaruZadeEdit::paintEvent(QPaintEvent* event) {
  Guarded([&] { TCustomDaruZade::paintEvent(event); });
}

// ---- scrolling

void TCustomDaruZadeEdit::BeforeScroll() {
  EditData().ClearCustomCaret();
  TCustomDaruZade::BeforeScroll();
}

void TCustomDaruZadeEdit::DoVScrolled() {
  EditData().ChangeCaret(false, false, false, false);
  TCustomDaruZade::DoVScrolled();
}

void TCustomDaruZadeEdit::DoHScrolled() {
  EditData().ChangeCaret(false, false, false, false);
  TCustomDaruZade::DoHScrolled();
}

// ---- focus, keys and mouse

void TCustomDaruZadeEdit::ReportHandlerError(const std::exception& e) {
  RVData->Beep();
  DebugPrint("Rich-text editor:", QString::fromUtf8(e.what()));
}

void TCustomDaruZadeEdit::KeepingDone(const std::function<void()>& tell) {
  // Told of a finished change, a handler that raises leaves it done, also inside an operation that goes on.
  try {
    tell();
  } catch (...) {
    TRVEditRollback::KeepDone(EditData());
    throw;
  }
}

void TCustomDaruZadeEdit::Guarded(const std::function<void()>& handler) {
  // An exception leaving a Qt event handler would end the program.
  try {
    handler();
  } catch (const std::exception& e) {
    ReportHandlerError(e);
  }
}

bool TCustomDaruZadeEdit::event(QEvent* event) {
  if (event->type() == QEvent::KeyboardLayoutChange) Guarded([&] { KeyboardLayoutChange(); });
  // An editor that wants tabs or every key takes Tab and Ctrl+Tab before the shortcuts of the controls
  // around it: a page control would turn its page on Ctrl+Tab, where the editor types a tab.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
        !(key->modifiers() & (Qt::AltModifier | Qt::MetaModifier)) &&
        ((EditorOptions & rvoWantTabs) || !(EditorOptions & rvoDoNotWantReturns))) {
      event->accept();
      return true;
    }
  }
  if (event->type() == QEvent::KeyPress && RVData->TabNavigation == rvtnNone && (EditorOptions & rvoWantTabs)) {
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
        !(key->modifiers() & (Qt::AltModifier | Qt::MetaModifier))) {
      keyPressEvent(key);
      return true;
    }
  }
  return TCustomDaruZade::event(event);
}

void TCustomDaruZadeEdit::keyReleaseEvent(QKeyEvent* event) {
  Guarded([&] {
    QPointer<TCustomDaruZadeEdit> alive(this);
    if (!event->isAutoRepeat()) KeyUp(event->key(), event->modifiers());
    if (alive) TCustomDaruZade::keyReleaseEvent(event);
  });
}

void TCustomDaruZadeEdit::focusInEvent(QFocusEvent* event) {
  Guarded([&] {
    TCustomDaruZade::focusInEvent(event);
    TRVEditRVData& data = EditData();
    data.PrepareForEdit();
    if (Style() && !data.NotFormatted() && !(data.GetAbsoluteRootData()->State & rvstClearing)) {
      data.ChangeCaret(true, false, false, true);
      viewport()->update();
    }
    RestartCaretBlink();
  });
}

void TCustomDaruZadeEdit::focusOutEvent(QFocusEvent* event) {
  Guarded([&] {
    TCustomDaruZade::focusOutEvent(event);
    FCaretTimer->stop();
    TRVEditRVData& data = EditData();
    if (Destroying() || (data.GetAbsoluteRootData()->State & rvstNoKillFocusEvents)) return;
    data.ClearJumpsInfo();
    if (!GetReadOnly())
      if (auto* parent = dynamic_cast<TRVEditRVData*>(data.GetAbsoluteParentData())) {
        // A cell editor losing the focus: its table's document forgets the hyperlink it lit.
        parent->ClearJumps(true);
        parent->SetFlags(parent->GetFlags() & ~TRVFlags(rvflUseJumps));
        parent->State &= ~TRVStates(rvstDrawHover);
      }
    SimulateMouseMove();
    viewport()->update();
  });
}

void TCustomDaruZadeEdit::mousePressEvent(QMouseEvent* event) {
  Guarded([&] {
    CompleteComposition();
    TCustomDaruZade::mousePressEvent(event);
  });
}

void TCustomDaruZadeEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  Guarded([&] {
    CompleteComposition();
    TCustomDaruZade::mouseDoubleClickEvent(event);
  });
}

void TCustomDaruZadeEdit::mouseMoveEvent(QMouseEvent* event) {
  Guarded([&] { TCustomDaruZade::mouseMoveEvent(event); });
}

void TCustomDaruZadeEdit::mouseReleaseEvent(QMouseEvent* event) {
  Guarded([&] { TCustomDaruZade::mouseReleaseEvent(event); });
}

TDaruZadeEdit::TDaruZadeEdit(QWidget* parent) : TCustomDaruZadeEdit(parent) {}

void TDaruZadeEdit::SetTabNavigation(TRVTabNavigationType value) {
  if (value != rvtnNone) RaiseRVError(TRVError::NotSupportedInEditor);
  TCustomDaruZadeEdit::SetTabNavigation(value);
}

}  // namespace tavrino::rv
