// Typing: a keystroke goes straight into the text item at the caret when it has the current style, and
// consecutive keystrokes there make one undo record; otherwise it becomes a new text item at the caret.

#include <optional>

#include "richtext/base/rvfinally.h"
#include "richtext/base/rvtext.h"
#include "richtext/document/rvwordpaint.h"
#include "richtext/edit/rvedit.h"
#include "richtext/edit/rveditrvdata.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

void TRVEditRVData::KeyPress(const QString& key) {
  const TRVStyle* style = GetRVStyle();
  // lifetime: asked mid-edit: freeing the editor here is the caller's error by Qt's convention (deleteLater)
  if (!style || FPartialSelectedItem || !CanDelete() || key.isEmpty()) {
    Beep();
    return;
  }
  const int actual = GetActualCurStyleNo();
  const bool unicode = actual >= 0 && actual < style->TextStyles().Count() && style->TextStyles().GetItem(actual)->Unicode;
  InsertTextTyping(StringToItemText(key, unicode, unicode ? 0 : GetStyleCodePage(actual)), key);
}

void TRVEditRVData::InsertTextTyping(const TRVRawByteString& text, const QString&) {
  const TRVStyle* style = GetRVStyle();
  // lifetime: asked mid-edit: freeing the editor here is the caller's error by Qt's convention (deleteLater)
  if (!style || FPartialSelectedItem || !CanDelete() || NotFormatted() || CaretOffs < 0 ||
      CaretOffs >= int(CharEnds.size())) {
    Beep();
    return;
  }
  const int actualCur = GetActualCurStyleNo();
  const bool unicode =
      actualCur >= 0 && actualCur < style->TextStyles().Count() && style->TextStyles().GetItem(actualCur)->Unicode;
  const int length = unicode ? int(text.size() / 2) : int(text.size());
  CaretDrawItemNo = CharEnds[size_t(CaretOffs)].DrawItemNo;
  int target = (*DrawItems)[CaretDrawItemNo]->ItemNo;
  if (IsParaProtected(GetItem(target)->ParaNo, rvpaoReadOnly)) {
    Beep();
    return;
  }
  int pos = GetCaretItemOffs(CaretOffs);
  bool slow = false;
  if (GetItem(target)->StyleNo != FCurTextStyleNo) {
    if (pos < GetOffsAfterItem(target) || CaretDrawItemNo == DrawItems->Count() - 1) {
      slow = true;
    } else {
      const int next = (*DrawItems)[CaretDrawItemNo + 1]->ItemNo;
      if (next != target && GetItem(next)->SameAsPrev() && GetItem(next)->StyleNo == FCurTextStyleNo) {
        target = next;
        pos = GetOffsBeforeItem(next);
      } else {
        slow = true;
      }
    }
  }
  if (!slow) {
    const TFontInfo* targetStyle = style->TextStyles().GetItem(GetActualStyle(GetItem(target)));
    if (targetStyle->Protection.Has(rvprConcateProtect)) {
      slow = true;
    } else if (targetStyle->Protection.Has(rvprModifyProtect)) {
      if (pos > GetOffsBeforeItem(target) && pos < GetOffsAfterItem(target)) {
        Beep();
        return;
      }
      slow = true;
    }
  }
  TCustomDaruZadeEdit* editor = Editor();
  if (slow && editor && !editor->BeforeChange(false)) return;
  // A handler that raises while the keystroke goes in takes it back and leaves no undo step; told of the
  // keystroke once it is in, it leaves it there. The guard ends before the change is told, as a handler told of
  // it may free the editor and this document with it.
  std::optional<TRVEditRollback> rollback(std::in_place, *this);
  if (slow) {
    BeginUndoSequence(rvutInsert, true);
    AssignCurTag();
    std::unique_ptr<TCustomRVItemInfo> item = CreateTextItem(int32_t{0}, FCurParaStyleNo, false, false, FCurTextStyleNo);
    TRVRawByteString s = text, splitText;
    if (!InsertSomething(std::move(item), s, splitText, true, false, true)) {
      // Refused (it beeped): the keystroke leaves no undo step and keeps the redo steps.
      EndUndoSequence();
      return;
    }
    rollback->Dismiss();
    rollback.reset();
    Invalidate();
    // Told last: its handler may free the editor.
    Change();
    return;
  }
  TCustomRVItemInfo* item = GetItem(target);
  const TRVRawByteString oldText = item->ItemText;
  // Only a character that changes nothing but the item's text lets the repaint follow line by line: typing
  // into an empty item gives it the current paragraph style, the notification below may give it another
  // style, and a change of its spelling marks reaches the whole word.
  bool beyondText = ItemLength(target) == 0 || length != 1 ||
                  (item->WordPaintList && item->WordPaintList->Count() > 0);
  if (length == 1) {
    TRVRawByteString newText = oldText;
    ItemTextInsert(text, newText, pos, item->ItemOptions);
    // The notification sees the new text; the item holds it only while the handler runs, so a handler that
    // throws leaves the document as it was.
    bool changed = false;
    {
      item->ItemText = newText;
      const auto restore = RVFinally([&] { item->ItemText = oldText; });
      changed = CallItemTextEditEventUndoable(oldText, target, rvutTyping);
    }
    // Unrecorded, the paragraph style an empty item takes goes back when the item's handler refuses the text.
    const int paraNo = item->ParaNo;
    if (ItemLength(target) == 0) item->ParaNo = FCurParaStyleNo;
    const auto keepPara = RVFinally([&, exceptions = std::uncaught_exceptions()] {
      if (std::uncaught_exceptions() > exceptions) item->ParaNo = paraNo;
    });
    if (changed) {
      // Its changes of tag or style make this an ordinary insertion.
      beyondText = true;
      Do_InsertSubstring(target, pos, text);
      LaterSetBackLiveSpellingTo(target, 0, true);
    } else {
      ItemAction(rviaTextModifying, item, newText, this);
      UndoList->AddTyping(target, pos, (item->ItemOptions & rvioUnicode) != 0);
      item->ItemText = newText;
      if (editor) {
        const QString typed = GetItemTextW(target);
        if (pos >= 1 && pos <= typed.size()) editor->AdjustLiveSpellingOnKeyPress(this, target, pos, typed[pos - 1]);
      }
    }
  } else {
    BeginUndoSequence(rvutMiscTyping, true);
    Do_InsertSubstring(target, pos, text);
    LaterSetBackLiveSpellingTo(target, 0, true);
  }
  if (CalculateParaSectionMinWidthDef(target) > DocumentWidth) {
    TCustomRVFormattedData::Format_(false, true, false, 0, GetFormatCanvas(), false, false, false, false, false);
    Invalidate();
  } else {
    if (!beyondText) PendingTextChange = {target, pos, length};
    FormatParas(CharEnds.front().DrawItemNo, CharEnds.back().DrawItemNo, 0);
  }
  rollback->Dismiss();
  SetCaretToItem(target, pos + length);
  ChangeCaret(false, true, false, false);
  DoAfterFormatAndCaretPositioning(true);
  rollback.reset();
  // Told last: its handler may free the editor.
  Change();
}

}  // namespace tavrino::rv
