// The editor's formatting API: fixed styles and the program's conversions applied to the selection, the list
// operations, and the listeners of the current-style notifications.
#include "richtext/base/rvfinally.h"
#include "richtext/edit/rvedit.h"
#include "richtext/edit/rveditrvdata.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

void TCustomDaruZadeEdit::ApplyTextStyle(int textStyleNo) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->ApplyTextStyle(textStyleNo);
  if (!BeforeChange(false)) return;
  // The conversion must be stored before ApplyStyleConversion_ runs; textStyleNo comes back to it
  // as userData. It captures nothing and reads the style sheet through sender.
  FCurStyleConversion = [](TCustomDaruZadeEdit* sender, int styleNo, int, int userData, bool appliedToText,
                           int& newStyleNo) {
    const TRVStyle* style = sender->Style();
    // Style protection counts only where text is being restyled. If text has protected style 4 and
    // style 7 is applied, the text keeps 4; when only the current style is converted,
    // appliedToText is false and 7 is taken.
    const bool styleProtected = appliedToText && style && styleNo >= 0 &&
                                styleNo < style->TextStyles().Count() &&
                                style->TextStyles().GetItem(styleNo)->Protection.Has(rvprStyleProtect);
    newStyleNo = styleProtected ? styleNo : userData;
  };
  EditData().ApplyStyleConversion_(textStyleNo, rvscTextStyle, true);
}

void TCustomDaruZadeEdit::ApplyStyleConversion(int userData, bool recursive) {
  // lifetime: returns at once: nothing of the control is touched after
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->ApplyStyleConversion(userData, recursive);
  // Without a selection only the current style changes, which needs no gate.
  if (RVData->SelectionExists(true, false) && !BeforeChange(false)) return;
  // A program that set no handler gets no conversion, and the one stored earlier in
  // FCurStyleConversion is left as it was.
  if (!OnStyleConversion) return;
  FCurStyleConversion = [](TCustomDaruZadeEdit* sender, int styleNo, int, int data, bool appliedToText,
                           int& newStyleNo) {
    // lifetime: a conversion asked mid-edit: freeing the editor here is the caller's error by Qt's convention
    if (sender->OnStyleConversion) sender->OnStyleConversion(sender, styleNo, data, appliedToText, newStyleNo);
  };
  EditData().ApplyStyleConversion_(userData, rvscTextStyleConversion, recursive);
}

void TCustomDaruZadeEdit::ApplyParaStyle(int paraStyleNo) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->ApplyParaStyle(paraStyleNo);
  if (!BeforeChange(false)) return;
  TRVEditRVData& data = EditData();
  // The undo sequence is opened before the styles change and closed by the RVFinally guard, so it
  // is also closed when ApplyParaStyle throws.
  data.BeginUndoSequence(rvutPara, true);
  const auto end = RVFinally([&] { data.EndUndoSequence(); });
  data.ApplyParaStyle(paraStyleNo, rvscParaStyle, true, true);
}

void TCustomDaruZadeEdit::ApplyParaStyleConversion(int userData, bool recursive) {
  // lifetime: returns at once: nothing of the control is touched after
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->ApplyParaStyleConversion(userData, recursive);
  // The handler is tested first: without one the call ends before BeforeChange is asked. A cell
  // being edited has already taken the call above, so the handler that counts is the cell editor's
  // own.
  if (!OnParaStyleConversion || !BeforeChange(false)) return;
  FCurStyleConversion = [](TCustomDaruZadeEdit* sender, int styleNo, int, int data, bool appliedToText,
                           int& newStyleNo) {
    // The handler is looked up anew for each style, since it could be cleared while the conversion
    // runs; newStyleNo then stays as the caller set it.
    if (sender->OnParaStyleConversion)
      // lifetime: a conversion asked mid-edit: freeing the editor here is the caller's error by Qt's convention
      sender->OnParaStyleConversion(sender, styleNo, data, appliedToText, newStyleNo);
  };
  TRVEditRVData& editData = EditData();
  editData.BeginUndoSequence(rvutPara, true);
  // A handler that raises before anything changed leaves no empty step for Ctrl+Z to take.
  const auto end = RVFinally([&] { editData.EndUndoSequence(); });
  // userData travels in the place of a style number; the rvscParaStyleConversion mode makes the
  // difference from ApplyParaStyle, which passes a real one.
  editData.ApplyParaStyle(userData, rvscParaStyleConversion, recursive, true);
}

// ---- lists

void TCustomDaruZadeEdit::ApplyListStyle(int aListNo, int aListLevel, int aStartFrom, bool aUseStartFrom,
                                         bool aRecursive) {
  if (!BeforeChange(false)) return;
  TCustomDaruZadeEdit* editor = GetTopLevelEditor();
  // List commands go straight to the top-level editor's data instead of being forwarded to the
  // cell editor first, as the style commands are. The BeforeChange gate, however, is asked of the
  // editor that was called.
  editor->EditData().ApplyListStyle(aListNo, aListLevel, aStartFrom, aUseStartFrom, aRecursive, rvplopChange);
  editor->viewport()->update();
}

void TCustomDaruZadeEdit::RemoveLists(bool aRecursive) {
  if (!BeforeChange(false)) return;
  TCustomDaruZadeEdit* editor = GetTopLevelEditor();
  // Removal names no list, level or start value, hence the three -1 arguments; rvplopRemove
  // selects the operation.
  editor->EditData().ApplyListStyle(-1, -1, -1, false, aRecursive, rvplopRemove);
  editor->viewport()->update();
}

void TCustomDaruZadeEdit::ChangeListLevels(int levelDelta) {
  if (!BeforeChange(false)) return;
  TCustomDaruZadeEdit* editor = GetTopLevelEditor();
  // The level argument carries a difference here, not a level: with rvplopLevel, 1 asks for one
  // level deeper and -1 for one level back. The list number stays -1 because no other list is
  // being chosen.
  editor->EditData().ApplyListStyle(-1, levelDelta, -1, false, false, rvplopLevel);
  editor->viewport()->update();
}

// ---- current-style notifications

void TCustomDaruZadeEdit::CurStyleChange(const TRVCurStyleChangeEvent& own,
                                         std::unique_ptr<TRVEventHandlerList> TCustomDaruZadeEdit::*list) {
  // Nothing is announced without a style sheet or while the editor tree is being torn down, when
  // the root and its listeners may be half gone.
  if (!Style() || TreeDestroying()) return;
  TCustomDaruZadeEdit* root = GetRootEditor();
  KeepingDone([&] {
    // The event belongs to this editor but gets the root as its argument, as the registered
    // listeners do. The root's list is read only after the event has returned, so a listener that
    // the event registers there is called too.
    if (own) own(root);
    if (root && (root->*list)) (root->*list)->Execute(root);
  });
}

void TCustomDaruZadeEdit::CurTextStyleChange() {
  CurStyleChange(OnCurTextStyleChanged, &TCustomDaruZadeEdit::FCurTextStyleChangeHandlers);
}

void TCustomDaruZadeEdit::CurParaStyleChange() {
  CurStyleChange(OnCurParaStyleChanged, &TCustomDaruZadeEdit::FCurParaStyleChangeHandlers);
}

void TCustomDaruZadeEdit::RegisterCurStyleChangeHandler(
    std::unique_ptr<TRVEventHandlerList> TCustomDaruZadeEdit::*list, QObject* component,
    TRVCurStyleChangeEvent event) {
  // Handlers are kept on the root editor whichever nested editor is asked, because CurStyleChange
  // runs only the root's list. An editor without its data cannot find a root, and the call then
  // does nothing.
  TCustomDaruZadeEdit* root = RVData ? GetRootEditor() : nullptr;
  if (!root || !component) return;
  std::unique_ptr<TRVEventHandlerList>& handlers = root->*list;
  if (!handlers) handlers = std::make_unique<TRVEventHandlerList>();
  // The item holds the connection that watches the component. It is made only if the item has
  // none, so an item that is already watched gets no second one. With root as the context object,
  // Qt drops the connection when root is destroyed, and the captured pointer is not used after
  // that.
  TRVEventHandlerList::TRVEventHandlerItem& item =
      handlers->RegisterHandler(component, [event = std::move(event)](TCustomDaruZade* sender) {
        if (event) event(static_cast<TCustomDaruZadeEdit*>(sender));
      });
  // A component that goes without unregistering would otherwise be called after it is gone.
  if (!item.Watch)
    item.Watch = QObject::connect(component, &QObject::destroyed, root, [root, list, component] {
      root->UnregisterCurStyleChangeHandler(list, component);
    });
}

void TCustomDaruZadeEdit::UnregisterCurStyleChangeHandler(
    std::unique_ptr<TRVEventHandlerList> TCustomDaruZadeEdit::*list, QObject* component) {
  TCustomDaruZadeEdit* root = RVData ? GetRootEditor() : nullptr;
  if (!root || !(root->*list)) return;
  std::unique_ptr<TRVEventHandlerList>& handlers = root->*list;
  handlers->UnregisterHandler(component);
  // An empty list is freed; CurStyleChange takes a null list as having no listeners, and the next
  // registration creates a new one.
  if (handlers->Count() == 0) handlers.reset();
}

void TCustomDaruZadeEdit::RegisterCurTextStyleChangeHandler(QObject* component, TRVCurStyleChangeEvent event) {
  RegisterCurStyleChangeHandler(&TCustomDaruZadeEdit::FCurTextStyleChangeHandlers, component, std::move(event));
}

void TCustomDaruZadeEdit::RegisterCurParaStyleChangeHandler(QObject* component, TRVCurStyleChangeEvent event) {
  RegisterCurStyleChangeHandler(&TCustomDaruZadeEdit::FCurParaStyleChangeHandlers, component, std::move(event));
}

void TCustomDaruZadeEdit::UnregisterCurTextStyleChangeHandler(QObject* component) {
  UnregisterCurStyleChangeHandler(&TCustomDaruZadeEdit::FCurTextStyleChangeHandlers, component);
}

void TCustomDaruZadeEdit::UnregisterCurParaStyleChangeHandler(QObject* component) {
  UnregisterCurStyleChangeHandler(&TCustomDaruZadeEdit::FCurParaStyleChangeHandlers, component);
}

}  // namespace tavrino::rv
