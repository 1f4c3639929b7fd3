// The custom caret: the program's callbacks measure and draw it. The paint draws it over the document, so a
// repaint of its old place is all it takes to remove it; nothing of the screen is saved.
#include "richtext/base/rvcanvas.h"
#include "richtext/edit/rvedit.h"
#include "richtext/edit/rveditrvdata.h"

namespace tavrino::rv {

namespace {

// Where the caret is to be drawn now, client coordinates; empty when it is not to be drawn.
QRect MeasureCustomCaret(TRVEditRVData& data) {
  TCustomDaruZadeEdit* editor = data.Editor();
  TCustomDaruZadeEdit* root = data.RootEditor();
  if (!editor || !root || !editor->OnDrawCustomCaret || data.CaretHeight <= 0 || data.GetInplaceEditor() ||
      !data.IsControlFocused() || data.FResizer || data.FPartialSelectedItem || data.GetDragDropCaretInfo())
    return {};
  // A read-only editor told to hide its caret hides this one too.
  if (editor->GetReadOnly() && (editor->EditorOptions & rvoHideReadOnlyCaret)) return {};
  // Where the control's own caret stands: across turned text it lies down.
  QRect rect = editor->CaretClientRect();
  try {
    if (editor->OnMeasureCustomCaret) editor->OnMeasureCustomCaret(root, rect);
  } catch (...) {
    // A failing callback only leaves the caret undrawn.
    return {};
  }
  return rect.isValid() ? rect : QRect();
}

}  // namespace

void TRVEditRVData::ActivateCustomCaretTimer() {
  TCustomDaruZadeEdit* editor = Editor();
  if (FCustomCaretActive || !editor || editor->CustomCaretInterval <= 0) return;
  if (!FCustomCaretTimer) {
    FCustomCaretTimer = std::make_unique<QTimer>();
    QObject::connect(FCustomCaretTimer.get(), &QTimer::timeout, editor, [editor] { editor->CustomCaretTimerTick(); });
  }
  FCustomCaretTimer->start(editor->CustomCaretInterval);
  FCustomCaretActive = true;
}

void TRVEditRVData::DeactivateCustomCaretTimer() {
  if (!FCustomCaretActive) return;
  if (FCustomCaretTimer) FCustomCaretTimer->stop();
  FCustomCaretActive = false;
}

void TRVEditRVData::DrawCustomCaret() {
  ClearCustomCaret();
  // lifetime: a drawing handler: freeing the style or control while it draws is the caller's error by Qt's convention
  FCustomCaretDrawnRect = MeasureCustomCaret(*this);
  if (!FCustomCaretDrawnRect.isNull()) InvalidateRect(FCustomCaretDrawnRect, false);
}

void TRVEditRVData::ClearCustomCaret() {
  if (FCustomCaretDrawnRect.isNull()) return;
  InvalidateRect(FCustomCaretDrawnRect, false);
  FCustomCaretDrawnRect = QRect();
}

void TRVEditRVData::PaintBuffered(TCanvas& canvas, const QRect& clip) {
  TDaruZadeRVData::PaintBuffered(canvas, clip);
  if (XorImageDrawn && FResizer && FResizer->Dragging()) {
    TRVStoreDocTransform oldState;
    PrepareTransform(canvas, oldState, 0, 0, rvtrbAbsRoot, -1);
    FResizer->XorDrawing(canvas, GetHOffs(), GetVOffs());
    RestoreTransform(canvas, oldState);
  }
  if (!FCustomCaretActive) return;
  // The caret may have moved since it was last measured: its old place is painted again without it.
  // lifetime: a drawing handler: freeing the style or control while it draws is the caller's error by Qt's convention
  const QRect rect = MeasureCustomCaret(*this);
  if (rect != FCustomCaretDrawnRect) ClearCustomCaret();
  FCustomCaretDrawnRect = rect;
  if (rect.isNull()) return;
  TCustomDaruZadeEdit* editor = Editor();
  const int saved = canvas.SaveDC();
  try {
    editor->OnDrawCustomCaret(RootEditor(), canvas, rect);
  } catch (...) {
    // A failing callback only leaves the caret undrawn.
  }
  canvas.RestoreDC(saved);
}

void TRVEditRVData::FormatCompleted() {
  TDaruZadeRVData::FormatCompleted();
  ActivateCustomCaretTimer();
}

void TCustomDaruZadeEdit::CustomCaretTimerTick() {
  Guarded([this] { EditData().DrawCustomCaret(); });
}

}  // namespace tavrino::rv
