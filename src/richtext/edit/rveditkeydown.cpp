// The editor's key routing: undo and redo shortcuts, scrolling, the selection around caret moves, what a
// key does to a selection (cut, paste, replace), then Enter, deletion, caret moves and Ctrl+Tab; and the
// character input that follows a key.
#include <QKeyEvent>
#include <QMetaObject>
#include <QPointer>
#include <QScopeGuard>
#include <optional>

#include "platform/base/keychar.h"
#include "richtext/edit/rvedit.h"
#include "richtext/edit/rveditrvdata.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

namespace {

bool Has(Qt::KeyboardModifiers shift, Qt::KeyboardModifier modifier) { return (shift & modifier) != 0; }

bool UndoOrRedoKey(Qt::KeyboardModifiers shift, int key) {
  return (key == Qt::Key_Z && Has(shift, Qt::ControlModifier) && !Has(shift, Qt::AltModifier)) ||
         (key == Qt::Key_Backspace && Has(shift, Qt::AltModifier));
}

bool CopyKey(Qt::KeyboardModifiers shift, int key) {
  return (key == Qt::Key_C || key == Qt::Key_Insert) && Has(shift, Qt::ControlModifier) &&
         !Has(shift, Qt::AltModifier);
}

bool CutKey(Qt::KeyboardModifiers shift, int key) {
  return (key == Qt::Key_X && Has(shift, Qt::ControlModifier) && !Has(shift, Qt::AltModifier)) ||
         (key == Qt::Key_Delete && Has(shift, Qt::ShiftModifier));
}

bool PasteKey(Qt::KeyboardModifiers shift, int key) {
  return (key == Qt::Key_V && Has(shift, Qt::ControlModifier) && !Has(shift, Qt::AltModifier)) ||
         (key == Qt::Key_Insert && Has(shift, Qt::ShiftModifier));
}

bool KeepsUpDownMovingX(Qt::KeyboardModifiers shift, int key) {
  return !Has(shift, Qt::AltModifier) && !Has(shift, Qt::ControlModifier) &&
         (key == Qt::Key_Shift || key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Up ||
          key == Qt::Key_Down);
}

bool MovementKey(int key) {
  switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
      return true;
    default:
      return false;
  }
}

// Modifiers, locks, function keys and the keys that type nothing (browser, volume, media, launch and input
// method keys and the like): they never touch the selection.
bool InertKey(int key) {
  switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Menu:
    case Qt::Key_Pause:
    case Qt::Key_CapsLock:
    case Qt::Key_Escape:
    case Qt::Key_Print:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_unknown:
      return true;
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
      return true;
    default:
      return (key >= Qt::Key_F1 && key <= Qt::Key_F24) || key >= Qt::Key_Back;
  }
}

// A key that types a character replaces the selection: a character key, Enter, Tab and Shift+Tab. Keypad 5
// without NumLock (Key_Clear), dead keys and other special keys type nothing and leave it.
bool TypingKey(int key) {
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return true;
    default: return key < Qt::Key_Escape;
  }
}

}  // namespace

void TCustomDaruZadeEdit::KeyDown(int key, Qt::KeyboardModifiers shift) {
  TRVEditRVData& data = EditData();
  // What a key runs (a handler, a box asking about the change) may free the editor: nothing of it, its
  // document included, is touched once it is gone.
  QPointer<TCustomDaruZadeEdit> alive(this);
  data.PrepareForEdit();
  TCustomDaruZade::KeyDown(key, shift);
  if (!alive) return;
  const bool withShift = Has(shift, Qt::ShiftModifier), ctrl = Has(shift, Qt::ControlModifier),
             alt = Has(shift, Qt::AltModifier);
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if ((enter && (EditorOptions & rvoDoNotWantReturns)) || key == 0) return;
  // A refused Shift+Enter does nothing at all, as a refused Enter: it does not even delete the selection.
  if (enter && withShift && (EditorOptions & rvoDoNotWantShiftReturns)) return;
  if (UndoOrRedoKey(shift, key)) {
    if (withShift)
      Redo();
    else
      Undo();
    return;
  }
  // Escape first ends a picture's resizing, keeping its size.
  if (key == Qt::Key_Escape && data.CancelResize()) return;
  if ((key == Qt::Key_Up || key == Qt::Key_Down) && ctrl && !withShift) {
    // Ctrl+Up and Ctrl+Down scroll the view a step; the caret stays.
    if (TCustomDaruZadeEdit* root = GetRootEditor())
      root->SetVScrollPos(root->VScrollPos() + (key == Qt::Key_Up ? -1 : 1));
    return;
  }
  if (!KeepsUpDownMovingX(shift, key)) data.ResetUpDownMovingX();

  bool selectionChanged = false;
  if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
    if (data.SelectionExists(false, true)) {
      if (CutKey(shift, key)) return PostCut();  // lifetime: the cut is only posted
      if (BeforeChange(false)) {
        data.DeleteSelection_();
        if (!alive) return;
        // A selection that removed nothing (a paragraph end before a break) leaves no empty step for Undo.
        if (TRVUndoList* list = data.GetUndoList()) list->EndItem();
        viewport()->update();
      }
      return;
    }
  } else if (key == Qt::Key_Control) {
    TCustomRVData* root = data.GetAbsoluteRootData();
    if ((EditorOptions & rvoCtrlJumps) && !(root->GetFlags() & rvflUseJumps)) {
      data.BuildJumpsInfo(false);
      SimulateMouseMove();
    }
    return;
  } else if (InertKey(key)) {
    return;
  } else if (MovementKey(key)) {
    // Leaving a word that was typed into: it is checked now, not when the next change comes.
    data.LiveSpellingCheckCurrentItem();
    if (withShift) {
      data.StartShiftMoving();
      selectionChanged = true;
    } else if (data.SelectionExists(false, false)) {
      selectionChanged = true;
      data.Deselect(nullptr, true);
    }
  } else {
    if (CopyKey(shift, key)) return;  // the viewer copied
    if (CutKey(shift, key)) return PostCut();      // lifetime: the cut is only posted
    if (PasteKey(shift, key)) return PostPaste();  // lifetime: the paste is only posted
    // The character that follows replaces the selection; Insert alone, and any key that types nothing, changes
    // nothing.
    if (!alt && !ctrl && TypingKey(key) && !data.FPartialSelectedItem && data.SelectionExists(false, false)) {
      selectionChanged = true;
      if (!BeforeChange(false)) return;
      data.DeleteSelection_();
      if (!alive) return;
    }
  }

  const int mapped = RemapArrowKey(key);
  bool out = false;
  TRVGetOutDirection direction = rvdLeft;
  switch (mapped) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (BeforeChange(false)) {
        const bool changed = data.OnEnterPress_(withShift, false);
        if (!alive) return;
        if (changed) {
          data.Change();
          viewport()->update();
        }
      }
      return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete: {
      const bool changed = mapped == Qt::Key_Backspace ? data.OnBackSpacePress_(ctrl, false, false)
                                                       : data.OnDeletePress_(ctrl, false);
      if (!alive) return;
      // A refused key leaves no empty step for Undo to swallow.
      if (TRVUndoList* list = data.GetUndoList()) list->EndItem();
      // A key that changed nothing (at the document's edge, on a protected item) keeps the redo list and leaves
      // the document unmodified.
      if (changed && !GetReadOnly()) data.Change();
      return;
    }
    case Qt::Key_Home:
      out = data.OnHomePress(withShift, ctrl);
      direction = rvdTop;
      break;
    case Qt::Key_End:
      out = data.OnEndPress(withShift, ctrl);
      direction = rvdBottom;
      break;
    case Qt::Key_Left:
      out = data.OnLeftPress(withShift, ctrl);
      direction = rvdLeft;
      break;
    case Qt::Key_Right:
      out = data.OnRightPress(withShift, ctrl);
      direction = rvdRight;
      break;
    case Qt::Key_Up:
      out = data.OnUpPress(withShift, ctrl);
      direction = rvdUp;
      break;
    case Qt::Key_Down:
      out = data.OnDownPress(withShift, ctrl);
      direction = rvdDown;
      break;
    case Qt::Key_PageUp:
      data.OnPgUpPress(withShift);
      break;
    case Qt::Key_PageDown:
      data.OnPgDownPress(withShift);
      break;
    case Qt::Key_Tab:
      // A plain Tab arrives as a character; Ctrl+Tab brings none, so it is typed here.
      if (ctrl)
        QMetaObject::invokeMethod(
            this, [this] { Guarded([this] { TypeText(QStringLiteral("\t")); }); }, Qt::QueuedConnection);
      break;
    default:
      if (selectionChanged) viewport()->update();
      return;
  }
  if (!alive) return;
  if (out && OnCaretGetOut) {
    // The handler may free the editor (a cell editor closes as the caret leaves it).
    OnCaretGetOut(this, direction);
    if (!alive) return;
  }
  if (withShift) data.EndShiftMoving();
  if (selectionChanged) {
    data.DoOnSelection(true);
    viewport()->update();
  }
  if (CustomCaretInterval > 0) data.DrawCustomCaret();
}

void TCustomDaruZadeEdit::KeyUp(int key, Qt::KeyboardModifiers) {
  if (key != Qt::Key_Control) return;
  // Hyperlinks lit by Ctrl go dark at once.
  QPointer<TCustomDaruZadeEdit> alive(this);
  EditData().ClearJumpsInfo();
  if (alive) SimulateMouseMove();
}

void TCustomDaruZadeEdit::PostCut() {
  QMetaObject::invokeMethod(this, [this] { Guarded([this] { WMCut(); }); }, Qt::QueuedConnection);
}

void TCustomDaruZadeEdit::PostPaste() {
  QMetaObject::invokeMethod(this, [this] { Guarded([this] { WMPaste(); }); }, Qt::QueuedConnection);
}

// The clipboard commands answer these.
void TCustomDaruZadeEdit::WMCut() { CutDef(); }
void TCustomDaruZadeEdit::WMPaste() { Paste(); }

void TCustomDaruZadeEdit::CutDef() {
  if (BeforeChange(false) && CopyDef()) DeleteSelection();
}

void TCustomDaruZadeEdit::keyPressEvent(QKeyEvent* event) {
  Guarded([&] {
    // A character that deletes the selection and takes its place is one edit: a handler raising takes both back.
    // What the key typed, not the text X11 puts on it (Delete's "\x7f", Ctrl+3's "\x1b"); Shift+Tab, which comes
    // as Backtab with no text, types the tab that Tab types.
    const QString typed = KeyTypedText(event);
    std::optional<TRVEditRollback> rollback;
    if (!KeyPrintableText(event).isEmpty() && RVData->SelectionExists(false, false)) rollback.emplace(EditData());
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (EditorOptions & rvoDoNotWantReturns)) {
      // Left to the dialog: its default button takes Enter.
      event->ignore();
      return;
    }
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) && !(EditorOptions & rvoWantTabs) &&
        !(event->modifiers() & Qt::ControlModifier)) {
      // Left to the focus chain.
      event->ignore();
      return;
    }
    // A key's handler may free the editor (the caret leaving a cell closes the cell's editor).
    QPointer<TCustomDaruZadeEdit> alive(this);
    TCustomDaruZade::keyPressEvent(event);
    if (!alive) return;
    // The editor wants every key, so Escape does not close the dialog that holds it; only an editor that leaves
    // Enter to the dialog leaves it Escape as well.
    if (event->key() == Qt::Key_Escape && !(EditorOptions & rvoDoNotWantReturns)) event->accept();
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return;
    if (typed.isEmpty()) return;
    // Enter, Backspace and the other control characters did their work as keys.
    if (typed.at(0).unicode() < 32 && typed.at(0) != u'\t') return;
    TypeText(typed);
  });
}

void TCustomDaruZadeEdit::TypeText(const QString& text) {
  TRVEditRVData& data = EditData();
  if (data.State & rvstIgnoreNextChar) return;
  // Typing keeps live spelling's pending place while the gate stops it.
  bool allowed = false;
  {
    const bool hadKeyPress = (data.State & rvstKeyPress) != 0;
    const auto restore = qScopeGuard([&data, hadKeyPress] {
      if (!hadKeyPress) data.State &= ~TRVStates(rvstKeyPress);
    });
    data.State |= rvstKeyPress;
    allowed = BeforeChange(false);
  }
  if (!allowed) return;
  if (data.FPartialSelectedItem) {
    data.Beep();
    return;
  }
  if (data.SelectionExists(false, false)) {
    QPointer<TCustomDaruZadeEdit> alive(this);
    const bool deleted = DeleteSelection();
    if (!alive || !deleted) return;
  }
  if (text == QStringLiteral("\t")) {
    const TRVStyle* style = Style();
    const int spaces = style ? style->SpacesInTab : 0;
    if (spaces <= 0)
      InsertTab();
    else
      InsertText(QString(spaces, QLatin1Char(' ')));
    return;
  }
  data.KeyPress(text);
}

}  // namespace tavrino::rv
