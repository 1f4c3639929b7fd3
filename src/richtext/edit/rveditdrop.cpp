// Drops into the editor: the drop target's hooks, the drag-and-drop caret and auto-scrolling while a drag
// is over the editor, and the dropped data inserted in its first acceptable format as one undo step that
// ends selected.
#include <QBuffer>
#include <QFileInfo>
#include <QMimeData>
#include <QPointer>

#include "richtext/base/rvfinally.h"
#include "richtext/base/rvgraphic.h"
#include "richtext/base/rvgraphichandler.h"
#include "richtext/base/rvstrings.h"
#include "richtext/base/rvtext.h"
#include "richtext/edit/rvedit.h"
#include "richtext/edit/rveditrvdata.h"
#include "richtext/edit/rvundo.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/rvdragdrop.h"
#include "richtext/viewer/rvlinear.h"

namespace tavrino::rv {

TRVOleDropEffects RVOleDropEffectsOf(Qt::DropActions actions) {
  TRVOleDropEffects effects = 0;
  if (actions & Qt::CopyAction) effects |= 1u << rvdeCopy;
  if (actions & Qt::MoveAction) effects |= 1u << rvdeMove;
  if (actions & Qt::LinkAction) effects |= 1u << rvdeLink;
  return effects;
}

TRVOleDropEffect RVOleDropEffectOf(Qt::DropAction action) {
  // Each effect by its own value: a combination or an unknown value is no effect.
  switch (action) {
    case Qt::CopyAction: return rvdeCopy;
    case Qt::MoveAction: return rvdeMove;
    case Qt::LinkAction: return rvdeLink;
    default: return rvdeNone;
  }
}

Qt::DropAction RVDropActionOf(TRVOleDropEffect effect) {
  switch (effect) {
    case rvdeCopy: return Qt::CopyAction;
    case rvdeMove: return Qt::MoveAction;
    case rvdeLink: return Qt::LinkAction;
    case rvdeNone: break;
  }
  return Qt::IgnoreAction;
}

void TCustomDaruZadeEdit::CreateDropTarget() {
  FDropTarget = std::make_unique<TRVDropTarget>(this);
  FDropTarget->RegisterDragDropWindow();
}

void TCustomDaruZadeEdit::ReleaseOleDropTargetObject() {
  // The target goes away by itself: it is not ours to free any more.
  (void)FDropTarget.release();
}

bool TCustomDaruZadeEdit::OleCanAcceptFormat(uint16_t format) {
  TRVDragDropFormats member = 0;
  switch (format) {
    case CF_TEXT: member = rvddText; break;
    case CF_BITMAP:
    case CF_DIB: member = rvddBitmap; break;
    case CF_UNICODETEXT: member = rvddUnicodeText; break;
    case CF_ENHMETAFILE: member = rvddMetafile; break;
    case CF_HDROP: member = rvddFiles; break;
    default:
      if (format == RVClipboardFormatRTF()) member = rvddRTF;
      else if (format == RVClipboardFormatRVF()) member = rvddRVF;
      else if (format == RVClipboardFormatURL()) member = rvddURL;
  }
  return member && (AcceptDragDropFormats & member);
}

TRVEditRVData& TCustomDaruZadeEdit::DropRootData() { return GetRootEditor()->EditData(); }

bool TCustomDaruZadeEdit::OleDragEnter(int x, int y) {
  if (!Style() || !EditData().AllowChanging()) return false;
  DropRootData().CreateDragDropCaretInfo();
  // A drag event arrives as a Qt event: a handler's error (the caret's events) refuses the drag, which goes on
  // with no drop caret, as an exception leaving the event would end the program.
  try {
    ActivateScrollTimer(false);
    OleDragOver(x, y);
    GetTopLevelEditor()->EditData().ChangeCaret(false, false, false, true);
  } catch (const std::exception& e) {
    ReportHandlerError(e);
    Guarded([&] { EndDragOver(); });
    return false;
  }
  return true;
}

void TCustomDaruZadeEdit::EndDragOver() {
  DeactivateScrollTimer();
  RVData->RemoveDragDropCaret();
  TRVEditRVData& root = DropRootData();
  root.ReleaseDragDropCaretInfo();
  if (!root.GetDragDropCaretInfo()) GetTopLevelEditor()->EditData().ChangeCaret(false, false, false, true);
}

bool TCustomDaruZadeEdit::OleDragOver(int x, int y) {
  // Auto-scrolling in a band of 20 pixels at the top and the bottom.
  VScrollDelta = y < 20 ? -1 : y > viewport()->height() - 20 ? 1 : 0;
  if (!RVData->GetDragDropCaretInfo()) return false;
  // A handler's error while the drop caret moves (the caret's events) refuses the drop here; the drag goes on.
  try {
    RVData->SetDragDropCaretTo(x, y);
  } catch (const std::exception& e) {
    ReportHandlerError(e);
    return false;
  }
  const TRVDragDropCaretInfo* info = RVData->GetDragDropCaretInfo();
  return info && info->RVData && info->RVData->CanInsertHere(info->ItemNo, info->ItemOffs);
}

void TCustomDaruZadeEdit::OleDragLeave() {
  // The drag ends cleanly whatever a handler raises: the error is reported once the drop caret is gone.
  Guarded([&] { EndDragOver(); });
  TCustomDaruZadeEdit* rootEditor = GetRootEditor();
  if (rootEditor->OnOleDragLeave) Guarded([&] { rootEditor->OnOleDragLeave(rootEditor); });
}

QPoint TCustomDaruZadeEdit::ToRootEditorPoint(QPoint pt) {
  TCustomDaruZadeEdit* root = GetRootEditor();
  return root == this ? pt : root->viewport()->mapFromGlobal(viewport()->mapToGlobal(pt));
}

void TCustomDaruZadeEdit::CallOleDragEnterEvent(const QMimeData* dataObj, const TRVShiftState& keyState,
                                                Qt::DropAction& effect, Qt::DropActions allowed, QPoint pt) {
  TCustomDaruZadeEdit* root = GetRootEditor();
  if (!root->OnOleDragEnter) return;
  const QPoint p = ToRootEditorPoint(pt);
  TRVOleDropEffect e = RVOleDropEffectOf(effect);
  // A handler that raises refuses the drag (reported, as a drop's error is).
  try {
    root->OnOleDragEnter(root, dataObj, keyState.Keys, p.x(), p.y(), RVOleDropEffectsOf(allowed), e);
  } catch (const std::exception& error) {
    ReportHandlerError(error);
    e = rvdeNone;
  }
  effect = RVDropActionOf(e);
}

void TCustomDaruZadeEdit::CallOleDragOverEvent(const TRVShiftState& keyState, QPoint pt, Qt::DropAction& effect,
                                               Qt::DropActions allowed) {
  TCustomDaruZadeEdit* root = GetRootEditor();
  if (!root->OnOleDragOver) return;
  const QPoint p = ToRootEditorPoint(pt);
  TRVOleDropEffect e = RVOleDropEffectOf(effect);
  // A handler that raises refuses the drop at this point; the drag goes on.
  try {
    root->OnOleDragOver(root, keyState.Keys, p.x(), p.y(), RVOleDropEffectsOf(allowed), e);
  } catch (const std::exception& error) {
    ReportHandlerError(error);
    e = rvdeNone;
  }
  effect = RVDropActionOf(e);
}

uint16_t TCustomDaruZadeEdit::GetInternalDragFormat() {
  if (AcceptDragDropFormats & rvddRVF) return RVClipboardFormatRVF();
  if (AcceptDragDropFormats & rvddRTF) return RVClipboardFormatRTF();
  if (const TGraphic* picture = RVData->GetSelectedImage()) {
    const TRVGraphicType type = CurrentGraphicHandler().GetGraphicType(picture);
    if (type == rvgtBitmap && (AcceptDragDropFormats & rvddBitmap)) return CF_BITMAP;
    if (type == rvgtMetafile && (AcceptDragDropFormats & rvddMetafile)) return CF_ENHMETAFILE;
  }
  if (AcceptDragDropFormats & rvddUnicodeText) return CF_UNICODETEXT;
  if (AcceptDragDropFormats & rvddText) return CF_TEXT;
  return 0;
}

namespace {

// Characters between two positions of one document, as plain text counts them.
int LinearOf(TCustomRVData* data, int itemNo, int offs) {
  int pos = 0;
  GetLinearPosition(data, data, pos, offs, itemNo);
  return pos;
}

// The position of a linear index in the document itself (not in a sub-document), checked against the
// forward conversion.
bool PositionOfLinear(TCustomRVData* data, int linear, int& itemNo, int& offs) {
  for (const int tryPos : {linear, linear + 1, linear - 1}) {
    int pos = tryPos, o = 0, i = -1;
    TCustomRVData* target = nullptr;
    if (tryPos < 0 || !LinearToRVDataPos(data, pos, o, i, target) || target != data) continue;
    if (LinearOf(data, i, o) != linear) continue;
    itemNo = i;
    offs = o;
    return true;
  }
  return false;
}

// The editor whose undo list takes a drop's insertion: the open cell's when a move inside it grouped its
// deletion there (a group opened in the document would close the cell's steps into a step of their own),
// else the document's.
TCustomDaruZadeEdit* DropGroupEditor(TCustomDaruZadeEdit* top, TCustomDaruZadeEdit* root) {
  if (top != root && top->EditData().GetUndoList() && top->EditData().GetUndoList()->GroupModeCount > 0) return top;
  return root;
}

}  // namespace

Qt::DropAction TCustomDaruZadeEdit::OleDrop(const QMimeData* dataObj, bool move, const TRVShiftState& keyState,
                                            QPoint pt, Qt::DropActions allowed) {
  // A drop arrives as a Qt event: a handler's error (the drop's own, or one a moved selection's deletion took
  // back) is reported and the drop refused, as an exception leaving the event would end the program.
  Qt::DropAction result = Qt::IgnoreAction;
  Guarded([&] { result = DropHere(dataObj, move, keyState, pt, allowed); });
  return result;
}

Qt::DropAction TCustomDaruZadeEdit::DropHere(const QMimeData* dataObj, bool move, const TRVShiftState& keyState,
                                             QPoint pt, Qt::DropActions allowed) {
  DeactivateScrollTimer();
  RVData->RemoveDragDropCaret();
  TRVEditRVData& root = DropRootData();
  TCustomDaruZadeEdit* rootEditor = GetRootEditor();
  const TRVDragDropCaretInfo* info = RVData->GetDragDropCaretInfo();
  if (!info || !info->RVData) {
    root.ReleaseDragDropCaretInfo();
    return Qt::IgnoreAction;
  }
  TCustomRVFormattedData* target = info->RVData;
  int itemNo = info->ItemNo, offs = info->ItemOffs;
  // A move is one undo step in the editor holding the dragged text: a cell editor keeps its own undo list.
  bool moveGroup = false;
  QPointer<TCustomDaruZadeEdit> holder;
  // A drop handler may free the editor with its form (and the document with it).
  const QPointer<TCustomDaruZadeEdit> self(this);
  const auto finish = RVFinally([&] {
    if (!self) return;
    root.ReleaseDragDropCaretInfo();
    if (moveGroup) {
      // A move into another editor's text (an open cell) leaves the insertion in that editor's own list: it
      // joins the document's step, which holds the deletion, so one Ctrl+Z takes the whole move back.
      if (holder && holder == rootEditor && GetTopLevelEditor() != rootEditor)
        rootEditor->EditData().FinalizeUndoGroup();
      if (holder) {
        holder->SetUndoGroupMode(false);
        // A move whose deletion was taken back leaves no empty step.
        holder->EditData().UndoList->PopIfEmpty();
      }
      rootEditor->EndUpdate();
      rootEditor->RefreshAll();
    }
    GetTopLevelEditor()->EditData().ChangeCaret(false, false, true, true);
  });
  if (target->Item_InsideSelection(itemNo, offs, move)) {
    if (auto* data = dynamic_cast<TRVEditRVData*>(target->Edit())) data->SetSelectionBounds(itemNo, offs, itemNo, offs);
    target->Invalidate();
    return Qt::IgnoreAction;
  }
  if (!target->CanInsertHere(itemNo, offs)) return Qt::IgnoreAction;
  FDropFormat = 0;
  if (root.IsDragging()) {
    FDropFormat = GetInternalDragFormat();
    TRVDropSource* source = root.DropSource();
    if (FDropFormat && !(source && source->StoreData(FDropFormat))) FDropFormat = 0;
    if (move) {
      TRVEditRVData& dragged = GetTopLevelEditor()->EditData();
      // Deleting the dragged text shifts a drop point behind it in the same document.
      int shift = -1;
      if (dragged.GetSourceRVData() == target->GetSourceRVData() && dragged.SelectionExists(true, false)) {
        int sNo = 0, eNo = 0, sOffs = 0, eOffs = 0;
        dragged.GetSelBounds(sNo, eNo, sOffs, eOffs, true);
        const int end = LinearOf(target, eNo, eOffs), drop = LinearOf(target, itemNo, offs);
        if (drop >= end) shift = drop - end;
      }
      holder = dragged.GetSourceRVData() == target->GetSourceRVData() ? GetTopLevelEditor() : rootEditor;
      rootEditor->BeginUpdate();
      holder->BeginUndoGroup(rvutInsert);
      holder->SetUndoGroupMode(true);
      moveGroup = true;
      root.State |= rvstNoDBExitUpdate;
      {
        const auto restore = RVFinally([&] { root.State &= ~TRVStates(rvstNoDBExitUpdate); });
        holder->DeleteSelection();
      }
      root.State &= ~TRVStates(rvstCanDragDropDeleteSelection);
      if (shift >= 0) {
        const int caret = LinearOf(target, dragged.GetCurItemNo(), dragged.GetOffsetInCurItem());
        PositionOfLinear(target, caret + shift, itemNo, offs);
      }
    }
  }
  auto* data = dynamic_cast<TRVEditRVData*>(target->Edit());
  if (!data) {
    target->Beep();
    return Qt::IgnoreAction;
  }
  data->SetSelectionBounds(itemNo, offs, itemNo, offs);
  root.ReleaseDragDropCaretInfo();
  TRVOleDropEffect effect = rvdeNone;
  const bool dropped = DropData(dataObj, move, keyState, pt, allowed, effect);
  // Freed by a handler: only its own effect counts, so that a moving source does not delete what it dragged.
  if (!self) return dropped && effect != rvdeNone ? RVDropActionOf(effect) : Qt::IgnoreAction;
  if (!dropped) return Qt::IgnoreAction;
  if (effect != rvdeNone) return RVDropActionOf(effect);
  return move ? Qt::MoveAction : Qt::CopyAction;
}

void TCustomDaruZadeEdit::BeginDropInsertion() {
  if (FDropBegun) return;
  FDropBegun = true;
  TCustomDaruZadeEdit* rootEditor = GetRootEditor();
  TCustomDaruZadeEdit* top = GetTopLevelEditor();
  if (!FDropGroupOpened) {
    TCustomDaruZadeEdit* group = DropGroupEditor(top, rootEditor);
    group->BeginUndoGroup(rvutInsert);
    group->SetUndoGroupMode(true);
    rootEditor->BeginUpdate();
    FDropGroupOpened = true;
  }
  TRVEditRVData& data = top->EditData();
  FDropItemNo = data.GetCurItemNo();
  FDropOffs = data.GetOffsetInCurItem();
  FDropAtItemStart = FDropItemNo >= 0 && FDropOffs <= data.GetOffsBeforeItem(FDropItemNo);
  FDropItemWasText = FDropAtItemStart && data.GetItemStyle(FDropItemNo) >= 0;
}

void TCustomDaruZadeEdit::EndDropInsertion(bool notify) {
  if (!FDropBegun) return;
  FDropBegun = false;
  TCustomDaruZadeEdit* top = GetTopLevelEditor();
  TRVEditRVData& data = top->EditData();
  TCustomDaruZadeEdit* rootEditor = GetRootEditor();
  if (FDropGroupOpened) {
    TCustomDaruZadeEdit* group = DropGroupEditor(top, rootEditor);
    group->SetUndoGroupMode(false);
    if (TRVUndoList* list = group->EditData().GetUndoList()) list->EndItem();
    if (notify) top->Change();
  }
  int offs = FDropOffs;
  if (FDropItemNo >= 0 && FDropItemNo < data.ItemCount()) {
    const bool text = data.GetItemStyle(FDropItemNo) >= 0;
    if (FDropAtItemStart && FDropItemWasText && !text) offs = 0;
    if (text && offs == 0) offs = 1;
    data.SetSelectionBounds(FDropItemNo, offs, data.GetCurItemNo(), data.GetOffsetInCurItem());
  }
  if (FDropGroupOpened) {
    FDropGroupOpened = false;
    rootEditor->EndUpdate();
    rootEditor->RefreshAll();
  }
}

bool TCustomDaruZadeEdit::DropData(const QMimeData* dataObj, bool move, const TRVShiftState& keyState, QPoint pt,
                                   Qt::DropActions allowed, TRVOleDropEffect& effect) {
  TCustomDaruZadeEdit* rootEditor = GetRootEditor();
  FDropBegun = false;
  if (!rootEditor->OnOleDrop) return DropByFormat(dataObj);
  effect = move ? rvdeMove : rvdeCopy;
  BeginDropInsertion();
  bool doDefault = true;
  const QPoint p = ToRootEditorPoint(pt);
  const QPointer<TCustomDaruZadeEdit> alive(this);
  try {
    rootEditor->OnOleDrop(rootEditor, dataObj, keyState.Keys, p.x(), p.y(), RVOleDropEffectsOf(allowed), effect,
                          doDefault);
  } catch (...) {
    if (alive) EndDropInsertion(false);
    throw;
  }
  // Freed by the handler: it took the drop, or nothing took it.
  if (!alive) return !doDefault;
  if (!doDefault) {
    EndDropInsertion(true);
    return true;
  }
  if (DropByFormat(dataObj)) return true;
  if (!alive) return false;
  EndDropInsertion(false);
  return false;
}

bool TCustomDaruZadeEdit::DropByFormat(const QMimeData* dataObj) {
  const uint16_t rvf = RVClipboardFormatRVF(), rtf = RVClipboardFormatRTF();
  if (FDropFormat == 0) {
    const int style = CurTextStyleNo();
    const bool unicodeFirst = Style() && style >= 0 && style < Style()->TextStyles().Count() &&
                              Style()->TextStyles().GetItem(style)->Unicode;
    const uint16_t texts[2] = {uint16_t(unicodeFirst ? CF_UNICODETEXT : CF_TEXT),
                               uint16_t(unicodeFirst ? CF_TEXT : CF_UNICODETEXT)};
    for (const uint16_t format : {rvf, rtf, RVClipboardFormatURL(), texts[0], texts[1], uint16_t(CF_BITMAP),
                                  uint16_t(CF_ENHMETAFILE), uint16_t(CF_HDROP)})
      if (DropFormat(dataObj, format)) return true;
    return false;
  }
  if (FDropFormat == CF_TEXT || FDropFormat == CF_BITMAP || FDropFormat == CF_UNICODETEXT ||
      FDropFormat == CF_ENHMETAFILE || FDropFormat == rvf || FDropFormat == rtf)
    return DropFormat(dataObj, FDropFormat);
  return false;
}

bool TCustomDaruZadeEdit::DropFormat(const QMimeData* dataObj, uint16_t format) {
  const bool bitmap = format == CF_BITMAP;
  if (!OleCanAcceptFormat(format)) return false;
  if (bitmap ? !(TRVDropTarget::HasFormat(dataObj, CF_BITMAP) || TRVDropTarget::HasFormat(dataObj, CF_DIB))
             : !TRVDropTarget::HasFormat(dataObj, format))
    return false;
  // Runs one insertion between the beginning and the end of the drop insertion, also on an exception. An
  // insertion the editor refused dropped nothing: no change is told, and the drag's source keeps its data.
  // A handler the insertion tells (of a link's text, of the change) may free the editor: the drop ends there,
  // answered as taken so that no other format is tried on it.
  const QPointer<TCustomDaruZadeEdit> alive(this);
  auto insert = [&](const std::function<void()>& f) {
    BeginDropInsertion();
    TCustomDaruZadeEdit* root = GetRootEditor();
    const unsigned before = root->ChangeCount;
    const auto end = RVFinally([&] {
      if (alive) EndDropInsertion(root->ChangeCount != before);
    });
    f();
    return !alive || root->ChangeCount != before;
  };
  if (format == RVClipboardFormatRVF() || format == RVClipboardFormatRTF()) {
    std::unique_ptr<QBuffer> stream = TRVDropTarget::GetAsStream(dataObj, format);
    if (!stream) return false;
    return insert([&] {
      if (format == RVClipboardFormatRVF())
        InsertRVFFromStreamEd(*stream);
      else
        InsertRTFFromStreamEd(*stream);
    });
  }
  if (format == RVClipboardFormatURL()) {
    // Read as a pasted URL is: a browser's is UTF-16.
    const QString url = RVURLOfMimeData(dataObj);
    if (url.isEmpty()) return false;
    return insert([&] { InsertHyperlinkText(url, url); });
  }
  if (format == CF_TEXT) {
    TRVAnsiString text;
    if (!TRVDropTarget::GetAsTextA(dataObj, CF_TEXT, text)) return false;
    return insert([&] { InsertTextA(text, false); });
  }
  if (format == CF_UNICODETEXT) {
    QString text;
    if (!TRVDropTarget::GetAsTextW(dataObj, CF_UNICODETEXT, text)) return false;
    // The raw insertion does not pass itself on to a cell editor, and the drop may just have opened one.
    return insert([&] { GetTopLevelEditor()->InsertRawUnicodeText(StringToRawUnicode(text)); });
  }
  if (bitmap || format == CF_ENHMETAFILE) {
    std::unique_ptr<TGraphic> picture =
        bitmap ? TRVDropTarget::GetAsBitmap(dataObj, FDropFormat != CF_BITMAP) : TRVDropTarget::GetAsMetafile(dataObj);
    if (!picture || picture->Empty()) return false;
    return insert([&] { InsertPicture(TRVAnsiString(), std::move(picture), DefaultPictureVAlign); });
  }
  if (format == CF_HDROP) {
    const std::optional<QStringList> files = TRVDropTarget::GetAsFiles(dataObj);
    if (!files) return false;
    BeginDropInsertion();
    bool inserted = false;
    {
      const auto end = RVFinally([&] {
        if (alive) EndDropInsertion(inserted);
      });
      bool doDefault = true;
      TRVDropFileAction action = rvdfNone;
      TCustomDaruZadeEdit* rootEditor = GetRootEditor();
      if (rootEditor->OnDropFiles) rootEditor->OnDropFiles(rootEditor, *files, action, doDefault);
      if (!alive) return true;
      if (doDefault) {
        for (const QString& file : *files) {
          if (DropFile(file)) inserted = true;
          if (!alive) return true;
        }
      } else {
        inserted = action != rvdfNone;
      }
    }
    return inserted;
  }
  return false;
}

bool TCustomDaruZadeEdit::DropFile(const QString& fileName) {
  try {
    if (std::unique_ptr<TGraphic> picture = CurrentGraphicHandler().LoadFromFile(fileName)) {
      InsertPicture(TRVAnsiString(), std::move(picture), DefaultPictureVAlign);
      return true;
    }
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == u"rtf") {
      InsertRTFFromFileEd(fileName);
      return true;
    }
    if (ext == u"rvf") {
      InsertRVFFromFileEd(fileName);
      return true;
    }
    if (ext == u"txt") return InsertTextFileAutoEncoding(fileName);
  } catch (...) {
    // A file that cannot be dropped leaves the others to be dropped.
  }
  return false;
}

}  // namespace tavrino::rv
