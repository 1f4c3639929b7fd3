// A program's insertions at the caret: the selection is deleted and the new content inserted as one undo
// step, the style at the caret kept across the deletion.
#include <QPointer>
#include <QWidget>
#include <algorithm>

#include "richtext/base/rvfinally.h"
#include "richtext/base/rvtext.h"
#include "richtext/base/rvunits.h"
#include "richtext/document/rvbulletitem.h"
#include "richtext/document/rvcontrolitem.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/document/rvtextitem.h"
#include "richtext/edit/rvedit.h"
#include "richtext/edit/rveditrvdata.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvoutput.h"
#include "richtext/style/rvstyle.h"

namespace tavrino::rv {

// Inserts one item or one string at the caret in place of the selection. An insertion method
// passes its call to the editor of an open table cell when there is one; otherwise it gives
// InsertBracketed a callback, for items by way of InsertMadeItem. InsertBracketed checks that the
// change is allowed, and RunInsertionStep then wraps the deletion and the callback in one undo
// group. The callback builds the item only after the selection is gone, so it sees the caret's
// final state. Its result comes back through a captured variable, because InsertBracketed's own
// result tells only that the insertion was tried.
bool TCustomDaruZadeEdit::CanDelete() { return GetTopLevelEditor()->EditData().CanDelete(); }

// Locals are destroyed in reverse order, so `close` has to be declared before `rollback`. The body
// gives no result: one that records nothing simply leaves an empty step, which PopIfEmpty removes.
// Permission for the change must have been asked before the call.
void RunInsertionStep(TRVEditRVData& data, const std::function<void()>& body) {
  // Closing the step comes after the guard took back what a raising handler left.
  const auto close = RVFinally([&] {
    data.SetUndoGroupMode(false);
    data.UndoList->PopIfEmpty();
  });
  TRVEditRollback rollback(data);
  data.BeginUndoSequence(rvutInsert, true);
  // Group mode holds the records of the deletion and of the insertion together, so one undo brings
  // back the old selection's text and removes the new content.
  data.SetUndoGroupMode(true);
  body();
}

// True means that the callback ran, not that it inserted something; False means that the change
// was refused before anything was touched.
bool TCustomDaruZadeEdit::InsertBracketed(const std::function<bool()>& insert) {
  TRVEditRVData& data = EditData();
  // This test comes before BeforeChange, so no handler is asked about a change that cannot be
  // made. Only this refusal beeps here.
  if (data.FPartialSelectedItem || !data.CanDelete()) {
    // Both refusals take the flag off, so that it does not stay set for a later, unrelated change.
    data.State &= ~TRVStates(rvstDoNotClearCurTag);
    data.Beep();
    return false;
  }
  if (!BeforeChange(false)) {
    data.State &= ~TRVStates(rvstDoNotClearCurTag);
    return false;
  }
  // A handler told of the redo steps' items going, once the deletion cleared them, raises at the end.
  TRVUndoFreeErrors freeErrors;
  bool changed = false;
  RunInsertionStep(data, [&] {
    // Deleting the selection must not change the style of what is inserted after it.
    const int textStyle = data.FCurTextStyleNo;
    // The current tag is taken while the text around the caret is still there; after the deletion
    // the caret may stand beside other text.
    data.AssignCurTag();
    data.DeleteSelection_();
    data.Deselect(nullptr, true);
    data.SetCurTextStyleNo(textStyle);
    // Refused, it changed nothing (a deleted selection told of itself).
    changed = insert();
  });
  // A handler told of the change may free the editor with its form.
  const QPointer<TCustomDaruZadeEdit> alive(this);
  // Change is called only for a successful insertion, but the repaint below also follows a refused
  // one, since the selection may have been deleted by then.
  if (changed) data.Change();
  if (alive) {
    data.Refresh();
    viewport()->update();
  }
  // Rethrown last, so the view is already up to date when the error leaves. Nothing of the editor
  // is touched from here on, as it may be gone.
  freeErrors.Rethrow();
  return true;
}

namespace {

// Inserts an item made once the insertion is open; False when refused (whatever was made is freed).
template <class TMake>
bool InsertMadeItem(TCustomDaruZadeEdit& editor, const TRVRawByteString& name, TMake make) {
  // Stays false both when InsertBracketed refuses, and so never runs the callback, and when
  // InsertSomething does.
  bool inserted = false;
  editor.InsertBracketed([&] {
    TRVEditRVData& data = editor.EditData();
    std::unique_ptr<TCustomRVItemInfo> item = make(data);
    if (auto* picture = dynamic_cast<TRVGraphicItemInfo*>(item.get())) {
      // Pictures are converted when the style sheet measures in twips, so that their sizes are in
      // the same units as the rest of the document.
      if (const TRVStyle* style = data.GetRVStyle(); style && style->Units == rvstuTwips)
        picture->ConvertToDifferentUnits(rvstuTwips, const_cast<TRVStyle*>(style), false);
      picture->UpdatePaletteInfo(data.GetDoInPaletteMode(), true);
    }
    TRVRawByteString s = name, splitText;
    inserted = data.InsertSomething(std::move(item), s, splitText, false, false, true);
    return inserted;
  });
  return inserted;
}

}  // namespace

// The null check stands before the hand-over to a cell. The item is moved out only when the
// callback runs; after an earlier refusal it is still in the parameter and is freed on return.
bool TCustomDaruZadeEdit::InsertItemR(const TRVRawByteString& name, std::unique_ptr<TCustomRVItemInfo> item) {
  if (!item) RaiseRVError(TRVError::NilParameter);
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->InsertItemR(name, std::move(item));
  return InsertMadeItem(*this, name, [&](TRVEditRVData&) { return std::move(item); });
}

bool TCustomDaruZadeEdit::InsertItem(const QString& name, std::unique_ptr<TCustomRVItemInfo> item) {
  if (!item) RaiseRVError(TRVError::NilParameter);
  // The text has to be converted before `item` is moved away, because both its form, UTF-16 or
  // 8-bit, and its code page are read from the item.
  const TRVRawByteString raw = StringToItemText(name, (item->ItemOptions & rvioUnicode) != 0,
                                                RVData->GetItemCodePage2(item.get()));
  return InsertItemR(raw, std::move(item));
}

// The clamp works at both ends: 300 becomes 255, where a plain cast would give 44, and -5 becomes
// 0.
bool TCustomDaruZadeEdit::InsertBreak(TRVStyleLength width, TRVBreakStyle style, TColor color) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->InsertBreak(width, style, color);
  // A line width is one byte: a wider one is the widest, not its low byte.
  const auto lineWidth = uint8_t(std::clamp<TRVStyleLength>(width, 0, 255));
  return InsertMadeItem(*this, TRVRawByteString(), [&](TRVEditRVData& data) {
    return std::make_unique<TRVBreakItemInfo>(&data, lineWidth, style, color);
  });
}

// The image list is passed on as a plain pointer and is not freed here, unlike the graphics and
// widgets of the methods below, which are taken over.
bool TCustomDaruZadeEdit::InsertBullet(int imageIndex, TCustomImageList* imageList) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->InsertBullet(imageIndex, imageList);
  return InsertMadeItem(*this, TRVRawByteString(), [&](TRVEditRVData& data) {
    return std::make_unique<TRVBulletItemInfo>(&data, imageIndex, imageList, rvvaBaseline);
  });
}

bool TCustomDaruZadeEdit::InsertHotspot(int imageIndex, int hotImageIndex, TCustomImageList* imageList) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor())
    return cell->InsertHotspot(imageIndex, hotImageIndex, imageList);
  return InsertMadeItem(*this, TRVRawByteString(), [&](TRVEditRVData& data) {
    return std::make_unique<TRVHotspotItemInfo>(&data, imageIndex, hotImageIndex, imageList, rvvaBaseline);
  });
}

// The graphic moves into its item inside the callback, so a refusal before that point frees it
// with the parameter.
bool TCustomDaruZadeEdit::InsertPicture(const TRVAnsiString& name, std::unique_ptr<TGraphic> gr, TRVVAlign vAlign) {
  if (!gr) RaiseRVError(TRVError::NilParameter);
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->InsertPicture(name, std::move(gr), vAlign);
  return InsertMadeItem(*this, name, [&](TRVEditRVData& data) {
    return std::make_unique<TRVGraphicItemInfo>(&data, std::move(gr), vAlign);
  });
}

bool TCustomDaruZadeEdit::InsertHotPicture(const TRVAnsiString& name, std::unique_ptr<TGraphic> gr,
                                           TRVVAlign vAlign) {
  if (!gr) RaiseRVError(TRVError::NilParameter);
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->InsertHotPicture(name, std::move(gr), vAlign);
  return InsertMadeItem(*this, name, [&](TRVEditRVData& data) {
    return std::make_unique<TRVHotGraphicItemInfo>(&data, std::move(gr), vAlign);
  });
}

bool TCustomDaruZadeEdit::InsertControl(const TRVAnsiString& name, std::unique_ptr<QWidget> ctrl, TRVVAlign vAlign) {
  if (!ctrl) RaiseRVError(TRVError::NilParameter);
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->InsertControl(name, std::move(ctrl), vAlign);
  return InsertMadeItem(*this, name, [&](TRVEditRVData& data) {
    ctrl->hide();
    // The widget gets its Qt parent before release() gives up the pointer. Should making the item
    // raise after that, the editor still owns the widget as its child and deletes it.
    ctrl->setParent(this);
    return std::make_unique<TRVControlItemInfo>(&data, ctrl.release(), vAlign);
  });
}

bool TCustomDaruZadeEdit::InsertTab() {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->InsertTab();
  return InsertMadeItem(*this, TRVRawByteString(), [&](TRVEditRVData& data) {
    auto tab = std::make_unique<TRVTabItemInfo>(&data);
    // Read inside the callback, after InsertBracketed has restored the text style that the
    // deletion could have changed.
    tab->FTextStyleNo = data.FCurTextStyleNo;
    return tab;
  });
}

namespace {

// A text item of the current styles holding text (raw UTF-16 when unicode, else 8-bit), converted to the
// form its style holds.
std::unique_ptr<TCustomRVItemInfo> TaggedTextItem(TRVEditRVData& data, TRVRawByteString& text, bool unicode,
                                                  const TRVTag& tag) {
  // `text` is changed in place to match the style. For a style that is not Unicode, the UTF-16
  // bytes 41 00 of "A" become the single byte 41; the other way round, 41 becomes 41 00. A style
  // number outside the sheet counts as not Unicode.
  std::unique_ptr<TCustomRVItemInfo> item =
      data.CreateTextItem(tag, data.FCurParaStyleNo, false, false, data.FCurTextStyleNo);
  const int actual = data.GetActualStyle(item.get());
  const TRVStyle* style = data.GetRVStyle();
  const bool unicodeStyle =
      style && actual >= 0 && actual < style->TextStyles().Count() && style->TextStyles().GetItem(actual)->Unicode;
  if (unicode && !unicodeStyle) {
    text = RawUnicodeToAnsi(data.GetStyleCodePage(actual), text);
  } else if (!unicode && unicodeStyle) {
    text = AnsiToRawUnicode(data.GetStyleCodePage(actual), text);
  }
  // The option must agree with the bytes just produced, since it tells how the item's text is to
  // be read.
  if (unicodeStyle)
    item->ItemOptions |= rvioUnicode;
  else
    item->ItemOptions &= ~TRVItemOptions(rvioUnicode);
  return item;
}

int SpacesInTab(TRVEditRVData& data) {
  const TRVStyle* style = data.GetRVStyle();
  return style ? style->SpacesInTab : 0;
}

}  // namespace

// The string is passed on as one text item: tabs are expanded, but line ends are not cut into
// paragraphs here.
bool TCustomDaruZadeEdit::InsertStringWTag(const QString& s, const TRVTag& tag) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->InsertStringWTag(s, tag);
  bool inserted = false;
  InsertBracketed([&] {
    BeforeUnicode();
    TRVEditRVData& data = EditData();
    TRVRawByteString text = ExpandTabsRawW(StringToRawUnicode(s), SpacesInTab(data));
    std::unique_ptr<TCustomRVItemInfo> item = TaggedTextItem(data, text, true, tag);
    TRVRawByteString splitText;
    inserted = data.InsertSomething(std::move(item), text, splitText, false, false, true);
    return inserted;
  });
  return inserted;
}

// The 8-bit counterpart: tabs are expanded before TaggedTextItem converts the text, using the code
// page of the style.
bool TCustomDaruZadeEdit::InsertStringATag(const TRVAnsiString& s, const TRVTag& tag) {
  if (TCustomDaruZadeEdit* cell = InplaceEditEditor()) return cell->InsertStringATag(s, tag);
  bool inserted = false;
  InsertBracketed([&] {
    TRVEditRVData& data = EditData();
    TRVRawByteString text = ExpandTabsA(s, SpacesInTab(data));
    std::unique_ptr<TCustomRVItemInfo> item = TaggedTextItem(data, text, false, tag);
    TRVRawByteString splitText;
    inserted = data.InsertSomething(std::move(item), text, splitText, false, false, true);
    return inserted;
  });
  return inserted;
}

}  // namespace tavrino::rv
