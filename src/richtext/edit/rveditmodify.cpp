// Items whose size changes in place (the modification bracket, embedded controls), and hyperlinks, which an
// editor numbers only while Ctrl is held, while it is read-only, or while it saves.
#include <QWidget>

#include "richtext/base/rvstrings.h"
#include "richtext/document/rvcontrolitem.h"
#include "richtext/edit/rvedit.h"
#include "richtext/edit/rveditrvdata.h"
#include "richtext/viewer/rvscroll.h"

namespace tavrino::rv {

namespace {

// Gives callers a reference they can use unchecked: an index out of range, an item of another kind
// or an item without a widget raises an error here.
TRVControlItemInfo& ControlItem(TRVEditRVData& data, int itemNo) {
  data.CheckItemIndex(itemNo);
  auto* item = dynamic_cast<TRVControlItemInfo*>(data.GetItem(itemNo));
  if (!item || !item->Control()) RaiseRVError(TRVError::CantGetSetItemInfo);
  return *item;
}

}  // namespace

// Call it before the item changes and hand modifyData unchanged to EndItemModify for the same
// item: this old minimum width is what tells whether a partial layout will do.
void TRVEditRVData::BeginItemModify(int itemNo, int& modifyData) { modifyData = CalculateMinItemWidthPlusEx(itemNo); }

void TRVEditRVData::EndItemModify(int itemNo, int modifyData) {
  int s = -1, e = -1, so = 0, eo = 0;
  // StoreSelBounds fills both item numbers first and then both offsets, while EndItemModifyEx
  // takes number and offset in pairs, so the order differs between the two calls.
  StoreSelBounds(s, e, so, eo, false);
  EndItemModifyEx(itemNo, modifyData, s, so, e, eo);
}

void TRVEditRVData::EndItemModifyEx(int itemNo, int modifyData, int selStartNo, int selStartOffs, int selEndNo,
                                    int selEndOffs) {
  const int width = CalculateMinItemWidthPlusEx(itemNo);
  // An unchanged width, or one that stays below the document's width, needs only a partial layout.
  // With DocumentWidth 500, going from 300 to 400 is partial, while 300 to 600 and 600 to 400 are
  // both full.
  const bool full = width != modifyData && (modifyData >= DocumentWidth || DocumentWidth < width);
  ReformatEx(full, true, false, itemNo, false, selStartNo, selStartOffs, selEndNo, selEndOffs);
}

void TRVEditRVData::ReformatForSizeChange(int itemNo, int oldWidth, int newWidth) {
  const int minWidth = CalculateMinItemWidthPlusEx(itemNo);
  // The item already has its new size when this runs, so the old minimum is worked back from the
  // new one: a minimum of 620 after growing from 500 to 600 gives 620 - 600 + 500 = 520. A change
  // of height alone gives equal widths and a partial layout.
  const int oldMinWidth = minWidth - newWidth + oldWidth;
  const bool full = oldMinWidth != minWidth && (oldMinWidth >= DocumentWidth || DocumentWidth < minWidth);
  Reformat(full, false, false, itemNo, true);
  Invalidate();
}

void TRVEditRVData::AdjustControlPlacement(int itemNo) {
  TRVControlItemInfo& item = ControlItem(*this, itemNo);
  QWidget* control = item.Control();
  if (NotFormatted()) return;
  int d = -1;
  Item2FirstDrawItem(itemNo, d);
  // While ResizeControl is setting the size, a call for the same control stops here, because
  // ResizeControl lays the item out itself or leaves that to its caller.
  if (d < 0 || control == ResizingControl) return;
  const TRVDrawLineInfo* dli = (*DrawItems)[d];
  // The draw item is one pixel larger than the control on every side, so a control of 100 by 20
  // fits a draw item of 102 by 22. Any other difference means the size changed and needs a layout.
  if (dli->Width == control->width() + 2 && dli->Height == control->height() + 2) {
    // Only the control moved: its vertical place goes through its tag, which scrolling adds to.
    control->move(dli->Left - GetHOffs() + 1, control->y());
    // Document coordinates become window ones: a top of 300 scrolled by 120 gives 300 - 120 + 1 =
    // 181.
    control->setProperty("rvTag", dli->Top - GetVOffs() + 1);
    SetControlTopFromTag(*control);
  } else {
    ReformatForSizeChange(itemNo, dli->Width - 2, control->width());
  }
  CreateResizer();
}

// An unchanged size returns early, with no layout even when reformat is true. When reformat is
// false, the new size is not laid out here and the caller has to do it.
void TRVEditRVData::ResizeControl(int itemNo, int newWidth, int newHeight, bool reformat) {
  TRVControlItemInfo& item = ControlItem(*this, itemNo);
  QWidget* control = item.Control();
  if (control->width() == newWidth && control->height() == newHeight) return;
  const int oldWidth = control->width();
  ResizingControl = control;
  control->resize(newWidth, newHeight);
  ResizingControl = nullptr;
  if (reformat) ReformatForSizeChange(itemNo, oldWidth, newWidth);
}

// When true, hyperlink numbers may be neither built nor cleared. A read-only editor keeps them
// unless rvoNoReadOnlyJumps is set; ignoreReadOnly skips that test, but a captured mouse item
// still locks them.
bool TRVEditRVData::JumpsInfoLocked(bool ignoreReadOnly) {
  TCustomDaruZadeEdit* editor = Editor();
  if (!ignoreReadOnly && editor && editor->GetReadOnly() && !(editor->EditorOptions & rvoNoReadOnlyJumps))
    return true;
  return FCaptureMouseItem != nullptr;
}

// Returns 0 both when locked and when there is nothing to number, so the result can't tell the two
// apart.
int TRVEditRVData::BuildJumpsInfo(bool ignoreReadOnly) {
  if (JumpsInfoLocked(ignoreReadOnly)) return 0;
  ClearJumps(false);
  int count = 0;
  BuildJumps(count);
  TCustomRVData* root = GetAbsoluteRootData();
  // The flag is kept on the root, where ClearJumpsInfo looks for it, even when a nested document
  // is asked.
  root->SetFlags(root->GetFlags() | rvflUseJumps);
  root->State |= rvstJumpsJustBuilt;
  State &= ~TRVStates(rvstDrawHover);
  Invalidate();
  return count;
}

// Does nothing unless the root's flag is set, so a call without a matching build is harmless. In a
// read-only editor that keeps its links, the numbers outlast a save.
void TRVEditRVData::ClearJumpsInfo() {
  TCustomRVData* root = GetAbsoluteRootData();
  if (JumpsInfoLocked(false) || !(root->GetFlags() & rvflUseJumps)) return;
  ClearJumps(false);
  root->SetFlags(root->GetFlags() & ~TRVFlags(rvflUseJumps));
  State &= ~TRVStates(rvstDrawHover);
  ChangeCaret(false, false, true, false);
  Invalidate();
}

template <class TWrite>
bool TRVEditRVData::WithJumpsNumbered(TWrite write) {
  // A document without the root editor flag writes directly; clearing here would take the numbers
  // away from the whole root.
  if (!(GetFlags() & rvflRootEditor)) return write();
  BuildJumpsInfo(false);
  bool result = false;
  try {
    result = write();
  } catch (...) {
    // A failed write must not leave the links numbered, so they are cleared before the exception
    // goes on.
    ClearJumpsInfo();
    throw;
  }
  ClearJumpsInfo();
  return result;
}

bool TRVEditRVData::SaveRTFToStream(QIODevice& stream, const QString& path, bool selectionOnly, int level,
                                    TColor color, const TRVBackground* background, TCustomRVRTFTables* rtfTables,
                                    TRVIntegerList* styleToFont, TRVIntegerList* listOverrideOffsetsList1,
                                    TRVIntegerList* listOverrideOffsetsList2, bool completeDocument,
                                    bool hiddenParent, TCustomRVData* header, TCustomRVData* footer,
                                    TCustomRVData* firstPageHeader, TCustomRVData* firstPageFooter,
                                    TCustomRVData* evenPagesHeader, TCustomRVData* evenPagesFooter) {
  return WithJumpsNumbered([&] {
    // The qualified name reaches the inherited writer; without it the call would come back to this
    // method and never end.
    return TDaruZadeRVData::SaveRTFToStream(stream, path, selectionOnly, level, color, background, rtfTables,
                                            styleToFont, listOverrideOffsetsList1, listOverrideOffsetsList2,
                                            completeDocument, hiddenParent, header, footer, firstPageHeader,
                                            firstPageFooter, evenPagesHeader, evenPagesFooter);
  });
}

bool TRVEditRVData::SaveHTMLToStream(QIODevice& stream, const QString& path, const QString& title,
                                     const QString& imagesPrefix, TRVSaveOptions options, TColor color,
                                     int& imgSaveNo, int leftMargin, int topMargin, int rightMargin, int bottomMargin,
                                     const TRVBackground* background, TRVHTMLBulletList* bullets) {
  // The lambda captures by reference and runs before this returns, so the writer's changes to
  // imgSaveNo reach the caller.
  return WithJumpsNumbered([&] {
    return TDaruZadeRVData::SaveHTMLToStream(stream, path, title, imagesPrefix, options, color, imgSaveNo,
                                             leftMargin, topMargin, rightMargin, bottomMargin, background, bullets);
  });
}

bool TRVEditRVData::SaveHTMLToStreamEx(QIODevice& stream, const QString& path, const QString& title,
                                       const QString& imagesPrefix, const QString& extraStyles,
                                       const QString& externalCSS, const QString& cpPrefix, TRVSaveOptions options,
                                       TColor color, TColor& currentFileColor, int& imgSaveNo, int leftMargin,
                                       int topMargin, int rightMargin, int bottomMargin,
                                       const TRVBackground* background, TRVHTMLBulletList* bullets,
                                       TRVHTMLListCSSList* listBullets) {
  return WithJumpsNumbered([&] {
    return TDaruZadeRVData::SaveHTMLToStreamEx(stream, path, title, imagesPrefix, extraStyles, externalCSS, cpPrefix,
                                               options, color, currentFileColor, imgSaveNo, leftMargin, topMargin,
                                               rightMargin, bottomMargin, background, bullets, listBullets);
  });
}

}  // namespace tavrino::rv
