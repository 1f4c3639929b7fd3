/*
 * Connects a document to the TCustomDaruZade control that shows it: settings, sizes and scroll
 * positions are read from the control, and document events go out through the control's callbacks.
 * Many methods ask IsRoot first and take the inherited path when the root flag is missing. The
 * object also keeps state of its own between calls: the chosen cell and its editor, the drag
 * source, the font and thumbnail caches and the animators. Many methods use FDaruZade without a
 * test, so the control has to be alive when they are called.
 */
#include "richtext/viewer/rvrvdata.h"

#include <QApplication>
#include <QPointer>
#include <QStyleHints>
#include <QToolTip>
#include <cstdlib>

#include "richtext/base/rvgraphic.h"
#include "richtext/document/rvitem.h"
#include "richtext/document/rvlayout.h"
#include "richtext/layout/rvanimate.h"
#include "richtext/layout/rvfontcache.h"
#include "richtext/style/rvoutput.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/daruzade.h"
#include "richtext/viewer/rvdragdrop.h"

namespace tavrino::rv {

namespace {
constexpr int kMaxVScrollUnits = 32000;
}

TDaruZadeRVData::TDaruZadeRVData(TCustomDaruZade* daruZade) : FDaruZade(daruZade) { InstallBitmapAnimator(); }

// The control stops playing before the animators are freed, so that no frame is asked of a freed
// one. The font cache is a raw pointer and has to be deleted by hand, unlike the members held by
// unique_ptr.
TDaruZadeRVData::~TDaruZadeRVData() {
  if (FDaruZade) FDaruZade->StopAnimation();
  DestroyAnimators();
  delete FFontInfoCache;
  FFontInfoCache = nullptr;
}

// The flag is read from the control at each call, so a change of the control's Flags switches the
// branches of the other methods at once.
bool TDaruZadeRVData::IsRoot() { return (GetFlags() & rvflRoot) != 0; }

// The root creates its cache on the first request and keeps it afterwards. Clear empties that
// cache but does not destroy it, so a pointer returned here stays valid across Clear.
TRVThumbnailCache* TDaruZadeRVData::GetThumbnailCache() {
  if (!IsRoot()) return TRVControlData::GetThumbnailCache();
  if (!FThumbnailCache) FThumbnailCache = std::make_unique<TRVThumbnailCache>();
  return FThumbnailCache.get();
}

void TDaruZadeRVData::Clear() {
  if (FDaruZade) FDaruZade->ClearLiveSpellingResults();
  // Clearing stops the animation only in the rvaniOnFormat mode. In the other modes this method
  // leaves the control's playing state as it is.
  if (FDaruZade && FDaruZade->AnimationMode == rvaniOnFormat) FDaruZade->StopAnimation();
  FreeSmartPopupButton();
  if (FThumbnailCache && IsRoot()) FThumbnailCache->Clear();
  TCustomRVFormattedData::Clear();
  // The chosen cell went with its item.
  FChosenRVData = nullptr;
  FChosenItem = nullptr;
}

TCustomRVData* TDaruZadeRVData::GetChosenRVData() { return FChosenRVData ? FChosenRVData->GetRVData() : nullptr; }

// Choosing another cell closes the old cell's editor first. Closing it can already let the old
// cell go, so FChosenRVData is tested again before it is unassigned. When the same cell is chosen
// again, the stored item is kept and only the inherited call runs.
void TDaruZadeRVData::AssignChosenRVData(TCustomRVFormattedData* rvData, TCustomRVItemInfo* item) {
  if (rvData != FChosenRVData) {
    DestroyInplaceEditor();
    if (FChosenRVData) UnassignChosenRVData(FChosenRVData);
    FChosenRVData = rvData;
    FChosenItem = item;
  }
  TRVControlData::AssignChosenRVData(rvData, item);
}

// Swaps the pointer without deselecting the old cell or calling the item's CleanUpChosen. A
// non-null replacement leaves FChosenItem alone, so it has to belong to the same item as the cell
// it replaces.
void TDaruZadeRVData::SilentReplaceChosenRVData(TCustomRVFormattedData* rvData) {
  FChosenRVData = rvData;
  if (!rvData) FChosenItem = nullptr;
}

void TDaruZadeRVData::UnassignChosenRVData(TCustomRVFormattedData* rvData) {
  // A nested call returns at once, should deselecting the cell or cleaning up its item lead back
  // here.
  if (State & rvstUnAssigningChosen) return;
  State |= rvstUnAssigningChosen;
  // The destructor clears the flag on every way out, the early return below included. A flag left
  // set would turn later calls into no-ops and the cell could not be let go.
  struct TRestore {
    TDaruZadeRVData* data;
    ~TRestore() { data->State &= ~TRVStates(rvstUnAssigningChosen); }
  } restore{this};
  TRVControlData::UnassignChosenRVData(rvData);
  // The caller may name the chosen cell either by the stored pointer or by the document that its
  // GetRVData returns. Any other document leaves the choice untouched.
  if (!FChosenRVData || !rvData || (rvData != FChosenRVData && rvData != FChosenRVData->GetRVData())) return;
  if (auto* chosen = dynamic_cast<TCustomRVFormattedData*>(FChosenRVData->GetRVData())) chosen->Deselect(nullptr, false);
  FChosenRVData = nullptr;
  // The item is copied and both members are cleared before CleanUpChosen runs, so code reached
  // from there already finds no chosen cell.
  TCustomRVItemInfo* item = FChosenItem;
  FChosenItem = nullptr;
  if (item) item->CleanUpChosen();
}

QWidget* TDaruZadeRVData::GetInplaceEditor() { return FChosenRVData ? FChosenRVData->GetEditor() : nullptr; }

QRect TDaruZadeRVData::GetSelectionRect() {
  // While a cell is edited in a control of this same kind, the selection lives in the editor's
  // document, so the question goes there. Without an editor, or with one of another class, the
  // cast gives null and the inherited answer is used.
  if (auto* editor = dynamic_cast<TCustomDaruZade*>(GetInplaceEditor())) return editor->RVData->GetSelectionRect();
  return TRVControlData::GetSelectionRect();
}

void TDaruZadeRVData::AfterDeleteStyles(TRVDeleteUnusedStylesData& data) {
  if (auto* editor = dynamic_cast<TCustomDaruZade*>(GetInplaceEditor())) editor->RVData->AfterDeleteStyles(data);
}

void TDaruZadeRVData::DestroyInplaceEditor() {
  // The editor's item hears of it from the editor and lets the cell go.
  delete GetInplaceEditor();
}

TRVOptions TDaruZadeRVData::GetOptions() { return FDaruZade->Options; }
void TDaruZadeRVData::SetOptions(TRVOptions value) { FDaruZade->Options = value; }
TRVFOptions TDaruZadeRVData::GetRVFOptions() { return FDaruZade->RVFOptions; }
void TDaruZadeRVData::SetRVFOptions(TRVFOptions value) { FDaruZade->RVFOptions = value; }
TRVRTFOptions TDaruZadeRVData::GetRTFOptions() { return FDaruZade->RTFOptions; }
void TDaruZadeRVData::SetRTFOptions(TRVRTFOptions value) { FDaruZade->RTFOptions = value; }
TRVFWarnings TDaruZadeRVData::GetRVFWarnings() { return FDaruZade->RVFWarnings; }
void TDaruZadeRVData::SetRVFWarnings(TRVFWarnings value) { FDaruZade->RVFWarnings = value; }
TRVFlags TDaruZadeRVData::GetFlags() { return FDaruZade->Flags; }
void TDaruZadeRVData::SetFlags(TRVFlags value) { FDaruZade->Flags = value; }
QObject* TDaruZadeRVData::GetParentControl() { return FDaruZade; }
TRVStyle* TDaruZadeRVData::GetRVStyle() { return FDaruZade->Style(); }
TRVBackground* TDaruZadeRVData::GetBackground() { return FDaruZade->Background.get(); }
TCanvas* TDaruZadeRVData::GetCanvas() { return FDaruZade->Canvas(); }
int TDaruZadeRVData::GetWidth() { return FDaruZade->viewport()->width(); }
int TDaruZadeRVData::GetHeight() { return FDaruZade->viewport()->height(); }
int TDaruZadeRVData::GetAreaWidth() { return FDaruZade->AreaWidth(); }
int TDaruZadeRVData::GetAreaHeight() { return FDaruZade->AreaHeight(); }
int TDaruZadeRVData::GetLeftMargin() { return FDaruZade->LeftMargin; }
int TDaruZadeRVData::GetRightMargin() { return FDaruZade->RightMargin; }
int TDaruZadeRVData::GetTopMargin() { return FDaruZade->TopMargin; }
int TDaruZadeRVData::GetBottomMargin() { return FDaruZade->BottomMargin; }
int TDaruZadeRVData::GetMinTextWidth() { return FDaruZade->MinTextWidth; }
int TDaruZadeRVData::GetMaxTextWidth() { return FDaruZade->MaxTextWidth; }
int TDaruZadeRVData::GetHOffs() { return FDaruZade->HScrollPos(); }
int TDaruZadeRVData::GetVSmallStep() { return FDaruZade->VSmallStep(); }
QString TDaruZadeRVData::GetDelimiters() { return FDaruZade->Delimiters; }
TRVBiDiMode TDaruZadeRVData::GetBiDiMode() { return FDaruZade->BiDiMode(); }
TRVFReaderStyleMode TDaruZadeRVData::GetRVFTextStylesReadMode() { return FDaruZade->RVFTextStylesReadMode; }
TRVFReaderStyleMode TDaruZadeRVData::GetRVFParaStylesReadMode() { return FDaruZade->RVFParaStylesReadMode; }
TCanvas* TDaruZadeRVData::GetFormatCanvasEx(TCanvas* defCanvas) { return FDaruZade->GetFormatCanvas(defCanvas); }
TRVVerticalAlign TDaruZadeRVData::GetVerticalAlign() { return FDaruZade->VAlign; }

TRVDocParameters* TDaruZadeRVData::GetDocParameters(bool allowCreate) {
  // With allowCreate false the result is null when no parameters were assigned. The control's
  // getter is not called in that case, so a mere question does not bring parameters into being.
  if (!allowCreate && !FDaruZade->DocParametersAssigned()) return nullptr;
  return FDaruZade->GetDocParameters();
}

TColor TDaruZadeRVData::GetColor() {
  // The control's own colour wins. clNone there means that the style's colour applies, and without
  // a style the result is clNone too, so callers have to be ready for it.
  if (FDaruZade->Color != clNone) return FDaruZade->Color;
  TRVStyle* style = GetRVStyle();
  return style ? style->Color : clNone;
}

bool TDaruZadeRVData::GetWordWrap() { return IsRoot() ? FDaruZade->WordWrap : TCustomRVFormattedData::GetWordWrap(); }
int TDaruZadeRVData::GetMaxLength() { return IsRoot() ? FDaruZade->MaxLength : TCustomRVFormattedData::GetMaxLength(); }
bool TDaruZadeRVData::UseStyleTemplates() {
  return IsRoot() ? FDaruZade->UseStyleTemplates : TCustomRVFormattedData::UseStyleTemplates();
}
TRVStyleTemplateInsertMode TDaruZadeRVData::StyleTemplateInsertMode() {
  return IsRoot() ? FDaruZade->StyleTemplateInsertMode : TCustomRVFormattedData::StyleTemplateInsertMode();
}
QString TDaruZadeRVData::GetNoteText() { return IsRoot() ? FDaruZade->NoteText : TCustomRVFormattedData::GetNoteText(); }
QStringList* TDaruZadeRVData::GetDocProperties() { return IsRoot() ? &FDaruZade->DocProperties : nullptr; }
void TDaruZadeRVData::DoStyleTemplatesChange() {
  if (!IsRoot()) return TCustomRVFormattedData::DoStyleTemplatesChange();
  FDaruZade->StyleTemplatesChange();
}

// ---------------------------------------------------------------------------------------------------------------
// Scrolling

int TDaruZadeRVData::GetRVDataExtraVOffs() {
  // The free space above a document that is shorter than the view. With a view of 600 and a
  // document of 400, rvveraMiddle gives 100 and rvveraBottom 200. A document taller than the view
  // would give a negative number, which becomes 0.
  int extra = 0;
  switch (FDaruZade->VAlign) {
    case rvveraTop: break;
    case rvveraMiddle: extra = (GetHeight() - DocumentHeight) / 2; break;
    case rvveraBottom: extra = GetHeight() - DocumentHeight; break;
  }
  return extra < 0 ? 0 : extra;
}

// Scroll position in pixels, less the space above a short document. Position 3 at a step of 10
// gives 30. At position 0 with 100 pixels of space above, the result is -100, which moves the
// document down by 100 when the offset is subtracted.
int TDaruZadeRVData::GetVOffs() { return FDaruZade->VScrollPos() * GetVSmallStep() - GetRVDataExtraVOffs(); }

void TDaruZadeRVData::GetOrigin(int& left, int& top) {
  left = 0;
  top = GetRVDataExtraVOffs();
}

void TDaruZadeRVData::SetDocumentAreaSize(int width, int height, bool updateH) {
  const int step = GetVSmallStep();
  // The division rounds up: a height of 1005 at a step of 10 gives 101 units. With 100 units the
  // last 5 pixels would be out of the scroll range.
  const int units = height / step + (height % step ? 1 : 0);
  FDaruZade->UpdateScrollBars(width, units, updateH, true);
}

// Keeps the number of scroll units within kMaxVScrollUnits by making the step larger. At step 10 a
// height of 400000 needs 40000 units, so 400000 / 32000 gives 12. That still needs 33333 units, so
// the step becomes 13, which needs 30769. The bar's range is not set here, so SetDocumentAreaSize
// has to run after a change of step.
void TDaruZadeRVData::AdjustVScrollUnits() {
  const int step = GetVSmallStep();
  if (FDaruZade->VScrollVisible() && DocumentHeight / step > kMaxVScrollUnits) {
    int newStep = DocumentHeight / kMaxVScrollUnits;
    if (DocumentHeight / newStep > kMaxVScrollUnits) ++newStep;
    FDaruZade->SetVSmallStep(newStep);
  } else if (step > 10 && DocumentHeight / 10 <= kMaxVScrollUnits) {
    // A document that has become short enough returns to the finer step. At step 13 a height of
    // 320000 comes here, since 320000 / 10 is exactly 32000 and the limit itself is allowed.
    FDaruZade->SetVSmallStep(10);
  }
}

void TDaruZadeRVData::ScrollTo(int y, bool redraw) {
  // While rvstNoScroll is set, requests are dropped and not remembered, so the view does not catch
  // up when the flag is cleared. HScrollTo keeps the same rule.
  if (State & rvstNoScroll) return;
  if (redraw)
    FDaruZade->ScrollTo(y);
  else
    FDaruZade->ScrollToNoRedraw(y);
}

void TDaruZadeRVData::HScrollTo(int x) {
  if (State & rvstNoScroll) return;
  FDaruZade->SetHPos(x);
}

// ---------------------------------------------------------------------------------------------------------------
// Hyperlinks and callbacks

void TDaruZadeRVData::ReadHyperlink(const QString& target, const QString& extras, TRVLoadFormat docFormat,
                                    int& styleNo, TRVTag& itemTag, TRVRawByteString& itemName) {
  // Bullets and pictures take their hyperlink kinds before the callback runs, so the handler sees
  // the final style number and can still change it. Other styles reach the handler as they came.
  if (styleNo == rvsBullet) styleNo = rvsHotspot;
  else if (styleNo == rvsPicture) styleNo = rvsHotPicture;
  if (FDaruZade->OnReadHyperlink)
    FDaruZade->OnReadHyperlink(FDaruZade, target, extras, docFormat, styleNo, itemTag, itemName);
}

QString TDaruZadeRVData::GetURL(int id) {
  QString url;
  if (FDaruZade->OnURLNeeded) FDaruZade->OnURLNeeded(FDaruZade, id, url);
  return url;
}

void TDaruZadeRVData::WriteHyperlink(int id, TCustomRVData* rvData, int itemNo, TRVSaveFormat saveFormat,
                                     QString& target, QString& extras) {
  // Both outputs are cleared first, so a caller's old values can't leak into the export when no
  // callback fills them.
  target.clear();
  extras.clear();
  if (!IsRoot()) return TCustomRVFormattedData::WriteHyperlink(id, rvData, itemNo, saveFormat, target, extras);
  extras = FormatHintAttribute(saveFormat, rvData->GetItem(itemNo)->Hint);
  // OnWriteHyperlink, when set, decides alone and receives the item's hint already formatted in
  // extras. OnURLNeeded supplies the target only when that callback is unset. With neither of them
  // the target stays empty and the hint is still written.
  if (FDaruZade->OnWriteHyperlink) {
    FDaruZade->OnWriteHyperlink(FDaruZade, id, rvData, itemNo, saveFormat, target, extras);
    return;
  }
  if (FDaruZade->OnURLNeeded) target = GetURL(id);
}

void TDaruZadeRVData::DoJump(int id) {
  auto* root = dynamic_cast<TDaruZadeRVData*>(GetAbsoluteRootData());
  // The jump is posted, not called, so its handler runs from the event loop after the present
  // mouse handling has returned. Qt's event queue takes ownership of the event and deletes it. A
  // nested document posts to the control of the absolute root.
  if (root) QCoreApplication::postEvent(root->FDaruZade, new TRVJumpMessageData(id));
}

void TDaruZadeRVData::DoRVMouseMove(int id) {
  if (FDaruZade->OnRVMouseMove) FDaruZade->OnRVMouseMove(FDaruZade, id);
}
void TDaruZadeRVData::DoRVMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int itemNo, int x, int y) {
  if (FDaruZade->OnRVMouseDown) FDaruZade->OnRVMouseDown(FDaruZade, button, shift, itemNo, x, y);
}
void TDaruZadeRVData::DoRVMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int itemNo, int x, int y) {
  if (IsAssignedRVMouseUp()) FDaruZade->OnRVMouseUp(FDaruZade, button, shift, itemNo, x, y);
}
bool TDaruZadeRVData::IsAssignedRVMouseUp() { return bool(FDaruZade->OnRVMouseUp); }
bool TDaruZadeRVData::IsAssignedRVMouseDown() { return bool(FDaruZade->OnRVMouseDown); }
bool TDaruZadeRVData::IsAssignedJump() { return bool(FDaruZade->OnJump); }
bool TDaruZadeRVData::IsAssignedRVDblClick() { return bool(FDaruZade->OnRVDblClick); }
void TDaruZadeRVData::DoRVDblClick(const TRVRawByteString& clickedWord, int styleNo) {
  if (FDaruZade->OnRVDblClick) FDaruZade->OnRVDblClick(FDaruZade, clickedWord, styleNo);
}
bool TDaruZadeRVData::IsAssignedRVRightClick() { return bool(FDaruZade->OnRVRightClick); }
void TDaruZadeRVData::DoRVRightClick(const TRVRawByteString& clickedWord, int styleNo, int x, int y) {
  if (FDaruZade->OnRVRightClick) FDaruZade->OnRVRightClick(FDaruZade, clickedWord, styleNo, x, y);
}
void TDaruZadeRVData::DoGetItemCursor(TCustomRVFormattedData* rvData, int itemNo, int& cursor) {
  if (!IsRoot()) return TRVControlData::DoGetItemCursor(rvData, itemNo, cursor);
  if (FDaruZade->OnGetItemCursor) FDaruZade->OnGetItemCursor(FDaruZade, rvData, itemNo, cursor);
}
int TDaruZadeRVData::GetNormalCursor() { return FDaruZade->Cursor; }
bool TDaruZadeRVData::IsAssignedCheckpointVisible() { return bool(FDaruZade->OnCheckpointVisible); }
void TDaruZadeRVData::DoCheckpointVisible(TRVCPInfo* checkpointData) {
  if (FDaruZade->OnCheckpointVisible) FDaruZade->OnCheckpointVisible(FDaruZade, checkpointData);
}
TCPEventKind TDaruZadeRVData::GetCPEventKind() { return FDaruZade->CPEventKind; }

QString TDaruZadeRVData::GetItemHint(TCustomRVData* rvData, int itemNo, const QString& upperRVDataHint) {
  QString hint;
  // The item's own hint is shown to OnItemHint, which may replace it. If the result is empty, the
  // hint of the enclosing level is used. A negative itemNo stands for no item and goes straight to
  // that fallback.
  if (itemNo >= 0) {
    hint = rvData->GetItem(itemNo)->Hint;
    if (FDaruZade->OnItemHint) FDaruZade->OnItemHint(FDaruZade, rvData, itemNo, hint);
  }
  return hint.isEmpty() ? upperRVDataHint : hint;
}

std::unique_ptr<TGraphic> TDaruZadeRVData::ImportPicture(const QString& location, int width, int height,
                                                         bool& invalid) {
  if (!FDaruZade->OnImportPicture) return nullptr;
  // The handler reports a bad picture through this flag on the control. It is cleared before the
  // call, so that an earlier failure is not taken for this picture's, and again after it has been
  // copied to the caller. Without a handler the method returns null and leaves the caller's
  // invalid unchanged.
  FDaruZade->CurPictureInvalid = false;
  // lifetime: asked mid-read: freeing the control here is the caller's error by Qt's convention (deleteLater)
  auto graphic = FDaruZade->OnImportPicture(FDaruZade, location, width, height);
  invalid = FDaruZade->CurPictureInvalid;
  FDaruZade->CurPictureInvalid = false;
  return graphic;
}

std::unique_ptr<TGraphic> TDaruZadeRVData::RVFPictureNeeded(const QString& itemName, TCustomRVItemInfo* item,
                                                            int index1, int index2, bool) {
  if (!FDaruZade->OnRVFPictureNeeded) return nullptr;
  return FDaruZade->OnRVFPictureNeeded(FDaruZade, itemName, item, index1, index2);
}

QObject* TDaruZadeRVData::RVFControlNeeded(const QString& itemName, const TRVTag& itemTag) {
  return FDaruZade->OnRVFControlNeeded ? FDaruZade->OnRVFControlNeeded(FDaruZade, itemName, itemTag) : nullptr;
}

TCustomImageList* TDaruZadeRVData::RVFImageListNeeded(int imageListTag) {
  return FDaruZade->OnRVFImageListNeeded ? FDaruZade->OnRVFImageListNeeded(FDaruZade, imageListTag) : nullptr;
}

QString TDaruZadeRVData::SaveComponentToFile(const QString& path, QObject* saveMe, TRVSaveFormat saveFormat) {
  QString out;
  if (FDaruZade->OnSaveComponentToFile) FDaruZade->OnSaveComponentToFile(FDaruZade, path, saveMe, saveFormat, out);
  return out;
}

bool TDaruZadeRVData::SaveItemToFile(const QString& path, TCustomRVData* rvData, int itemNo,
                                     TRVSaveFormat saveFormat, bool unicode, TRVRawByteString& text) {
  if (!FDaruZade->OnSaveItemToFile) return false;
  // A handler that does not touch doDefault leaves the normal saving in force, and the method
  // returns false. True means that the handler has saved the item itself and the text it gave is
  // to be used.
  bool doDefault = true;
  FDaruZade->OnSaveItemToFile(FDaruZade, path, rvData, itemNo, saveFormat, unicode, text, doDefault);
  return !doDefault;
}

void TDaruZadeRVData::HTMLSaveImage(TCustomRVData* rvData, int itemNo, const QString& path, TColor backgroundColor,
                                    QString& location, bool& doDefault) {
  doDefault = true;
  if (FDaruZade->OnHTMLSaveImage)
    FDaruZade->OnHTMLSaveImage(FDaruZade, rvData, itemNo, path, backgroundColor, location, doDefault);
}

void TDaruZadeRVData::SaveImage2(TCustomRVData* rvData, int itemNo, const TGraphic* graphic,
                                 TRVSaveFormat saveFormat, const QString& path, const QString& imagePrefix,
                                 int& imageSaveNo, QString& location, bool& doDefault) {
  // Set before the test for a handler, so the caller falls back to the default saving when none is
  // assigned.
  doDefault = true;
  if (!FDaruZade->OnSaveImage2) return;
  TRVStyle* style = GetRVStyle();
  // The style carries the picture's document and item number during the callback, for handlers
  // that need to know which item is saved. On exit, an exception included, they become null and
  // -1, not the values they had before.
  struct Reset {
    TRVStyle* s;
    ~Reset() {
      if (s) {
        s->RVData = nullptr;
        s->ItemNo = -1;
      }
    }
  } reset{style};
  if (style) {
    style->RVData = rvData;
    style->ItemNo = itemNo;
  }
  FDaruZade->OnSaveImage2(FDaruZade, graphic, saveFormat, path, imagePrefix, imageSaveNo, location, doDefault);
}

// On the root the callback is asked first, and its location is used if it turns doDefault off.
// Otherwise the picture goes to the control's SavePicture or to the document's own. The choice
// compares the address of imgSaveNo, not its value, since two separate exports may well stand at
// the same number.
QString TDaruZadeRVData::DoSavePicture(TRVSaveFormat documentSaveFormat, TCustomRVData* rvData, int itemNo,
                                       const QString& imgSavePrefix, const QString& path, int& imgSaveNo,
                                       bool overrideFiles, TColor currentFileColor, const TGraphic& gr) {
  if (!IsRoot())
    return TCustomRVFormattedData::DoSavePicture(documentSaveFormat, rvData, itemNo, imgSavePrefix, path, imgSaveNo,
                                                 overrideFiles, currentFileColor, gr);
  QString location;
  bool doDefault = true;
  // lifetime: asked mid-save: freeing the control here is the caller's error by Qt's convention
  SaveImage2(rvData, itemNo, &gr, documentSaveFormat, path, imgSavePrefix, imgSaveNo, location, doDefault);
  if (!doDefault) return location;
  // The viewer's own export state names and numbers the files; an export of the document alone keeps its own.
  if (FDaruZade->imgSavePrefix == imgSavePrefix && &FDaruZade->imgSaveNo == &imgSaveNo) {
    // A picture with a background of its own is drawn on it, not on the page's colour.
    const TColor pageColor = std::exchange(FDaruZade->CurrentFileColor, currentFileColor);
    struct Restore {
      TColor& target;
      TColor value;
      ~Restore() { target = value; }
    } restore{FDaruZade->CurrentFileColor, pageColor};
    return FDaruZade->SavePicture(documentSaveFormat, path, gr);
  }
  return SavePicture(documentSaveFormat, imgSavePrefix, path, imgSaveNo, overrideFiles, currentFileColor, gr);
}

QString TDaruZadeRVData::GetExtraHTMLCode(TRVHTMLSaveArea area, bool cssVersion) {
  if (!IsRoot()) return TCustomRVFormattedData::GetExtraHTMLCode(area, cssVersion);
  QString code;
  // Without a handler the code stays empty and nothing is added to the export. The RTF and DocX
  // variants below follow the same pattern.
  if (FDaruZade->OnSaveHTMLExtra) FDaruZade->OnSaveHTMLExtra(FDaruZade, area, cssVersion, code);
  return code;
}

TRVAnsiString TDaruZadeRVData::GetExtraRTFCode(TRVRTFSaveArea area, const void* obj, int index1, int index2,
                                               bool inStyleSheet) {
  if (!IsRoot()) return TCustomRVFormattedData::GetExtraRTFCode(area, obj, index1, index2, inStyleSheet);
  TRVAnsiString code;
  if (FDaruZade->OnSaveRTFExtra) FDaruZade->OnSaveRTFExtra(FDaruZade, area, obj, index1, index2, inStyleSheet, code);
  return code;
}

TRVAnsiString TDaruZadeRVData::GetExtraDocXCode(TRVDocXSaveArea area, const void* obj, int index1, int index2) {
  if (!IsRoot()) return TCustomRVFormattedData::GetExtraDocXCode(area, obj, index1, index2);
  TRVAnsiString code;
  if (FDaruZade->OnSaveDocXExtra) FDaruZade->OnSaveDocXExtra(FDaruZade, area, obj, index1, index2, code);
  return code;
}

void TDaruZadeRVData::AfterAddStyle(TCustomRVInfo* styleInfo) {
  if (!IsRoot()) return TCustomRVFormattedData::AfterAddStyle(styleInfo);
  if (FDaruZade->OnAddStyle) FDaruZade->OnAddStyle(FDaruZade, styleInfo);
}

bool TDaruZadeRVData::IsAssignedOnProgress() {
  if (!IsRoot()) return TCustomRVFormattedData::IsAssignedOnProgress();
  return bool(FDaruZade->OnProgress);
}

void TDaruZadeRVData::DoProgress(TRVLongOperation operation, TRVProgressStage stage, uint8_t percentDone) {
  if (!IsRoot()) return TCustomRVFormattedData::DoProgress(operation, stage, percentDone);
  if (FDaruZade->OnProgress) FDaruZade->OnProgress(FDaruZade, operation, stage, percentDone);
}

QString TDaruZadeRVData::GetParaHTMLCode(TCustomRVData* rvData, int itemNo, bool paraStart, bool cssVersion) {
  if (!IsRoot()) return TCustomRVFormattedData::GetParaHTMLCode(rvData, itemNo, paraStart, cssVersion);
  QString code;
  if (FDaruZade->OnSaveParaToHTML) FDaruZade->OnSaveParaToHTML(FDaruZade, rvData, itemNo, paraStart, cssVersion, code);
  return code;
}

void TDaruZadeRVData::ItemAction(TRVItemAction action, TCustomRVItemInfo* item, TRVRawByteString& text,
                                 TCustomRVData* rvData) {
  if (FDaruZade->OnItemAction) FDaruZade->OnItemAction(FDaruZade, action, item, text, rvData);
}

void TDaruZadeRVData::ControlAction2(TCustomRVData* rvData, TRVControlAction action, int itemNo, QObject*& control) {
  if (!IsRoot()) return TCustomRVFormattedData::ControlAction2(rvData, action, itemNo, control);
  if (!FDaruZade->OnControlAction) return;
  if (TRVStyle* style = GetRVStyle()) style->RVData = rvData;
  FDaruZade->OnControlAction(FDaruZade, action, itemNo, control);
}

// ---------------------------------------------------------------------------------------------------------------
// Dragging

bool TDaruZadeRVData::CanStartDragging() { return !(GetOptions() & rvoDisallowDrag) && !FDropSource; }

// The root allows a drag if the options permit it and no drop source exists. An existing source
// therefore blocks a second drag until FinishOleDrag clears it.
bool TDaruZadeRVData::CanStartDrag() { return IsRoot() ? CanStartDragging() : TRVControlData::CanStartDrag(); }

void TDaruZadeRVData::InitDragging(int x, int y) {
  if (!IsRoot()) return TRVControlData::InitDragging(x, y);
  // The press point is the one from which IsDragDistanceReached measures, so this has to run at
  // the mouse press, before the threshold is asked for.
  FClickX = x;
  FClickY = y;
}

bool TDaruZadeRVData::IsDragThresholdExceeded(int x, int y) {
  return IsRoot() ? IsDragDistanceReached(x, y) : TRVControlData::IsDragThresholdExceeded(x, y);
}

bool TDaruZadeRVData::IsDragging() { return IsRoot() ? FDropSource != nullptr : TRVControlData::IsDragging(); }

void TDaruZadeRVData::BeginOleDrag() {
  if (!IsRoot()) return TRVControlData::BeginOleDrag();
  FDaruZade->BeginOleDrag();
}

void TDaruZadeRVData::FinishOleDrag(bool moveDone) {
  if (!IsRoot()) return TRVControlData::FinishOleDrag(moveDone);
  // The raw pointer is cleared before the object it may point to is freed, so IsDragging and
  // DropSource can't see a dead source. On the root moveDone has no effect here.
  FDropSource = nullptr;
  FOwnDropSource.reset();
}

QMimeData* TDaruZadeRVData::CreateDragData() {
  TRVDropSource* source = DropSource();
  // The drop source builds the data only when a drag is prepared and something is selected. In the
  // other cases the inherited method provides it.
  if (!source || !SelectionExists(false, true)) return TRVControlData::CreateDragData();
  return source->CreateMimeData();
}

TRVDropSource* TDaruZadeRVData::DropSource() {
  if (!IsRoot()) {
    auto* root = dynamic_cast<TDaruZadeRVData*>(GetAbsoluteRootData());
    // A nested document has no source of its own and asks the absolute root. The comparison with
    // this ends the search when the document is its own absolute root, where the call would
    // otherwise repeat without end.
    return root && root != this ? root->DropSource() : nullptr;
  }
  return dynamic_cast<TRVDropSource*>(FDropSource);
}

bool TDaruZadeRVData::IsDragDistanceReached(int x, int y) const {
  // Qt has one drag distance for both directions.
  const int distance = QApplication::startDragDistance();
  // Half of Qt's distance, rounded up, counts in each direction. With a distance of 10 the half is
  // 5: a move of 4 across and 4 down is still a click, while 5 in either direction starts a drag.
  const int half = (distance + 1) / 2;
  return !(std::abs(x - FClickX) < half && std::abs(y - FClickY) < half);
}

// Returns true only when this call created the source. If one already exists, the caller still
// receives it in dropSource, but the result is false and effects is unchanged. When dragging is
// disallowed, neither output is written.
bool TDaruZadeRVData::PrepareOleDrag(QObject*& dropSource, int& effects) {
  if (!IsRoot()) return TRVControlData::PrepareOleDrag(dropSource, effects);
  if (GetOptions() & rvoDisallowDrag) return false;
  bool started = false;
  if (!FDropSource) {
    FOwnDropSource = std::make_unique<TRVDropSource>(FDaruZade);
    // Ownership stays with FOwnDropSource. FDropSource and the caller's dropSource merely point to
    // the object and end with FinishOleDrag.
    FDropSource = FOwnDropSource.get();
    effects = 1;
    started = true;
  }
  dropSource = FDropSource;
  return started;
}

// ---------------------------------------------------------------------------------------------------------------
// Reading, extra documents, font cache, hints

TRVExtraDocumentList* TDaruZadeRVData::GetExtraDocumentsList() {
  // The list is made on the first request, so callers get a usable list and not null.
  if (!FExtraDocuments) FExtraDocuments = std::make_unique<TRVExtraDocumentList>();
  return FExtraDocuments.get();
}

void TDaruZadeRVData::SetExtraDocumentsList(const TRVExtraDocumentList* value) {
  // Null empties the list but keeps the object, so pointers from GetExtraDocumentsList stay valid.
  // Passing the document's own list changes nothing.
  if (!value) {
    if (FExtraDocuments) FExtraDocuments->clear();
    return;
  }
  if (value == FExtraDocuments.get()) return;
  *GetExtraDocumentsList() = *value;
}

void TDaruZadeRVData::CreateFontInfoCache(TCanvas* canvas, TCanvas* formatCanvas) {
  // The old cache goes first, so a pointer obtained earlier from GetFontInfoCache is dead after
  // this call. Note the order of arguments below: the cache constructors take the format canvas
  // before the drawing canvas, the reverse of this method.
  delete FFontInfoCache;
  const bool customPPI = (GetFlags() & rvflCanUseCustomPPI) != 0;
  if (GetOptions() & rvoFastFormatting)
    FFontInfoCache = new TRVFontInfoCacheFast(this, GetRVStyle(), formatCanvas, canvas, customPPI);
  else
    FFontInfoCache = new TRVFontInfoCacheLowResource(this, GetRVStyle(), formatCanvas, canvas, customPPI);
}

TRVFontInfoCache* TDaruZadeRVData::GetFontInfoCache(TCanvas* canvas, TCanvas* formatCanvas,
                                                    TCustomRVFormattedData* rvData) {
  // The shared cache answers as long as it exists, whatever canvases or document are passed. Those
  // arguments matter only on the inherited path, so after a change of canvas CreateFontInfoCache
  // has to be called again.
  if (FFontInfoCache) return FFontInfoCache;
  return TCustomRVFormattedData::GetFontInfoCache(canvas, formatCanvas, rvData);
}

void TDaruZadeRVData::DestroyFontInfoCache(TRVFontInfoCache*& cache) {
  // The member is dropped before the cache is handed on for destruction. Otherwise
  // GetFontInfoCache would go on returning it, and the destructor would delete it a second time.
  if (cache && cache == FFontInfoCache) FFontInfoCache = nullptr;
  TCustomRVFormattedData::DestroyFontInfoCache(cache);
}

void TDaruZadeRVData::SetControlHint(const QString& hint) {
  if (!IsRoot()) return TCustomRVFormattedData::SetControlHint(hint);
  // The old tooltip is read before it is replaced, because the popup opens only for a new text.
  // Repeated calls with the same hint while the mouse moves therefore do not open it again. An
  // empty hint hides the popup at once.
  const QString old = FDaruZade->toolTip();
  FDaruZade->setToolTip(hint);
  if (hint.isEmpty()) {
    FShownHint.clear();
    QToolTip::hideText();
  } else if (hint != old) {
    FShownHint = hint;
    ++FHintShows;
    QToolTip::showText(QCursor::pos(), hint, FDaruZade);
  }
}

void TDaruZadeRVData::SetCursor(int cursor) {
  if (!IsRoot()) return TCustomRVFormattedData::SetCursor(cursor);
  FDaruZade->SetShownCursor(cursor);
}

// ---------------------------------------------------------------------------------------------------------------
// Painting, selection and animation

bool TDaruZadeRVData::IsControlFocused() { return FDaruZade->FocusedEx(); }
bool TDaruZadeRVData::IsControlEnabled() { return FDaruZade->EnabledEx(); }
// A missing control counts as one being destroyed. The null test has to come first, since the
// second part calls the control.
bool TDaruZadeRVData::IsControlDestroying() { return !FDaruZade || FDaruZade->Destroying(); }
// QWidget::update only schedules a paint event, and Qt merges several requests into one. Nothing
// has been drawn yet when this or Refresh returns.
void TDaruZadeRVData::Invalidate() { FDaruZade->viewport()->update(); }
void TDaruZadeRVData::Refresh() { FDaruZade->viewport()->update(); }
TRVInvalidateTarget* TDaruZadeRVData::GetInvalidateTarget() { return FDaruZade; }

void TDaruZadeRVData::DoDrawHyperlink(TCustomRVData* rvData, int itemNo, const QRect& r) {
  if (!IsRoot()) return TCustomRVFormattedData::DoDrawHyperlink(rvData, itemNo, r);
  if (FDaruZade->OnDrawHyperlink) FDaruZade->OnDrawHyperlink(FDaruZade, rvData, itemNo, QRect(r));
}

void TDaruZadeRVData::DoSelect() {
  auto* root = dynamic_cast<TDaruZadeRVData*>(GetAbsoluteRootData());
  // lifetime: returns at once: nothing of the control is touched after
  if (root && root != this) return root->DoSelect();
  // While a hold is counted, the event is dropped and not stored, so code that ends a hold has to
  // call DoSelect itself if the handler should hear of the change. The holds that matter are those
  // of the root, because nested documents have already passed the call on.
  if (FSelectNewsHolds > 0) return;
  if (FDaruZade->OnSelect && !FDaruZade->Destroying()) FDaruZade->OnSelect(FDaruZade);
}

bool TDaruZadeRVData::AllowAnimation() {
  if (!IsRoot()) return TCustomRVFormattedData::AllowAnimation();
  return FDaruZade->AnimationMode != rvaniDisabled;
}

void TDaruZadeRVData::InsertAnimator(TRVAnimator*& animator) {
  if (!IsRoot()) return TCustomRVFormattedData::InsertAnimator(animator);
  // The list is made with the first animator. Its callback captures this, so the list must not
  // outlive the document, which the destructor ensures through DestroyAnimators.
  if (!FAnimatorList) {
    FAnimatorList = std::make_unique<TRVAnimatorList>();
    FAnimatorList->OnFrameChanged = [this](TRVAnimator& a) { FrameChanged(a); };
  }
  FAnimatorList->Add(animator);
  // Starting again while playing lets an animator that was added late join in. If nothing plays,
  // adding one does not start the animation.
  if (FPlayingAnimation) FDaruZade->StartAnimation();
}

void TDaruZadeRVData::ResetAniBackground() {
  if (!IsRoot()) return TCustomRVFormattedData::ResetAniBackground();
  if (FAnimatorList) FAnimatorList->ResetBackground();
}

void TDaruZadeRVData::DestroyAnimators() {
  if (!FAnimatorList) return;
  // The animators are freed before the list that holds them. With the list gone, a second call
  // returns at the test above.
  FAnimatorList->FreeAnimators();
  FAnimatorList.reset();
}

QRect TDaruZadeRVData::RectInRootDocument(TCustomRVFormattedData& data, QRect r) {
  // The turn to the absolute root already moves a sub-document's rectangle by its origin in the root.
  data.RotateRectFromDocToScreen(r, rvtrbAbsRoot);
  return r;
}

// Gives the picture's box in viewport coordinates, or an empty rectangle when its item has no
// place in the layout or lies above or below the view. FRVRVDataRect keeps the box in its own
// document and FRVClientRect the box in the viewport. Both are updated before the visibility test,
// so Moved also notices pictures that have scrolled out of view.
QRect TDaruZadeRVData::AnimatorClientRect(TRVAnimator& animator) {
  auto* data = dynamic_cast<TCustomRVFormattedData*>(animator.RVData);
  if (!data || !data->DrawItems || !animator.Item) return {};
  const int n = animator.Item->DrawItemNo;
  // The item's number is checked against the present drawing list before it is used as an index,
  // because the list may be shorter than it was when the number was set, or the item may not be
  // laid out.
  if (n < 0 || n >= data->DrawItems->Count()) return {};
  const TRVDrawLineInfo* d = (*data->DrawItems)[n];
  QRect r(d->ObjectLeft(), d->ObjectTop(), d->ObjectWidth(), d->ObjectHeight());
  animator.FRVRVDataRect = r;
  r = RectInRootDocument(*data, r).translated(-GetHOffs(), -GetVOffs());
  animator.Moved = r != animator.FRVClientRect;
  animator.FRVClientRect = r;
  // QRect's bottom is the last row inside the box, hence the + 1. A box at top -20 with a height
  // of 20 has bottom -1, so the sum is 0 and the box is out of view. At top -19 the sum is 1 and
  // one row still shows. The horizontal position is not tested.
  if (r.bottom() + 1 < 1 || r.top() >= GetHeight()) return {};
  return r;
}

void TDaruZadeRVData::FrameChanged(TRVAnimator& animator) {
  // Qt paints the window: the new frame shows when only the picture's box is repainted.
  const QRect r = AnimatorClientRect(animator);
  if (r.isEmpty()) {
    // A picture out of view needs no repaint. Its saved background is dropped, so an outdated one
    // is not used when the picture comes back into view.
    animator.ResetBackground();
    return;
  }
  InvalidateRect(r, false);
}

}  // namespace tavrino::rv
