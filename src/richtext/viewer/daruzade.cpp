/*
 * Ties a document to a scrolling widget: the control owns the document and its background, and
 * lays out, paints, animates, loads and saves the text through them. Layout needs a style sheet, a
 * canvas and a nonzero scroll step; without them a formatting request lays nothing out, and
 * without a style sheet painting shows a message instead. A resize lays the text out again, and a
 * background change decides whether scrolling must redraw everything. Handlers of style template
 * changes gather at the root control, so nested controls share one list. An HTML export leaves its
 * prefix, options and picture counter in fields that picture saving reads.
 */
#include "richtext/viewer/daruzade.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPaintEvent>
#include <QScopeGuard>
#include <QResizeEvent>
#include <QTimer>

#include "platform/base/colors.h"

#include "richtext/base/rvcanvas.h"
#include "richtext/document/rvback.h"
#include "richtext/document/rvitem.h"
#include "richtext/document/rvlayout.h"
#include "richtext/format/rvfreader.h"
#include "richtext/format/rvfwriter.h"
#include "richtext/format/rvrtfimport.h"
#include "richtext/style/rvdocparams.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/rvpopup.h"
#include "richtext/viewer/rvrvdata.h"
#include "richtext/viewer/rvthread.h"

namespace tavrino::rv {

void TrackFocusWidgets();

// The hyphen, the no-break space and the curly apostrophe U+2019 are in the set, the straight
// apostrophe is not. Split at these characters, "don't" stays whole with the straight apostrophe
// and falls in two with the curly one.
const QString TCustomDaruZade::DefaultDelimiters = QString::fromUtf16(
    u" .;,:(){}\"/\\<>!?[]\u2018\u2019\u201C\u201D-+*=\u00A0\u201E\u00AB\u00BB\u2026");

TCustomDaruZade::TCustomDaruZade(QWidget* parent)
    : TRVScroller(parent),
      Flags(rvflUseJumps | rvflTrim | rvflRoot | rvflCanUseCustomPPI | rvflCanProcessGetText),
      Color(clNone),
      Options(rvoAllowSelection | rvoScrollToEnd | rvoShowPageBreaks | rvoAutoCopyUnicodeText | rvoAutoCopyRVF |
              rvoAutoCopyImage | rvoAutoCopyRTF | rvoFormatInvalidate | rvoDblClickSelectsWord | rvoRClickDeselects |
              rvoShowGridLines | rvoFastFormatting),
      RVFOptions(rvfoSavePicturesBody | rvfoSaveControlsBody | rvfoSaveBinary | rvfoSaveDocProperties |
                 rvfoLoadDocProperties),
      RTFOptions(rvrtfDuplicateUnicode | rvrtfSaveEMFAsWMF | rvrtfSaveJpegAsJpeg | rvrtfSavePngAsPng) {
  // The document is made before the background, whose change handler works on the document and
  // returns at once when there is none.
  RVData = std::make_unique<TDaruZadeRVData>(this);
  Background = std::make_unique<TRVBackground>(false);
  Background->OnChange = [this] { DoOnBackBitmapChange(); };
  SetBorderStyle(bsSingle);
  resize(100, 40);
  // Without tracking, Qt reports mouse moves only while a button is held, and the document could
  // not follow a pointer that merely hovers.
  viewport()->setMouseTracking(true);
  TrackFocusWidgets();
}

TCustomDaruZade::~TCustomDaruZade() {
  // Set before anything is torn down: from here on Format and the background's change handler
  // return at once instead of working on a half-destroyed control.
  FDestroying = true;
  DeactivateScrollTimer();
  ClearLiveSpellingResults();
  // Calls posted to this control may hold undo steps whose items tell the document when freed: they go while
  // the document lives rather than in QObject's destructor after it.
  QCoreApplication::removePostedEvents(this);
  // The document's thumbnail cache may still refer to the background: clear the document first.
  RVData->Clear();
  RVData.reset();
  Background.reset();
  if (FStyle) FStyle->RemoveFreeNotification(this);
}

void TCustomDaruZade::SetStyle(TRVStyle* value) {
  if (value == FStyle) return;
  if (FStyle) FStyle->RemoveFreeNotification(this);
  FStyle = value;
  // The control does not own the style sheet. A sheet freed first clears the pointer through this
  // notification, and the destructor withdraws it so that a sheet living longer does not call into
  // a dead control.
  if (FStyle) FStyle->FreeNotification(this, [this] { FStyle = nullptr; });
}

TBackgroundStyle TCustomDaruZade::BackgroundStyle() const { return Background->Style; }

void TCustomDaruZade::SetBackgroundStyle(TBackgroundStyle value) {
  Background->Style = value;
  // Style is a plain field that reports nothing when written, so the change is announced by hand.
  DoOnBackBitmapChange();
}

const TGraphic* TCustomDaruZade::BackgroundBitmap() const { return Background->Bitmap(); }

void TCustomDaruZade::SetBackgroundBitmap(const TGraphic* value) {
  Background->AssignImage(value, RVData.get(), nullptr);
}

// A background that stays where it is while the text moves (or one drawn from under the control) cannot be
// scrolled by moving pixels: the moved pixels would carry the picture along.
void TCustomDaruZade::DoOnBackBitmapChange() {
  // There may be no document yet or any more, and a change reported while the document updates the
  // background's palette is passed over, as this routine is what asks for that update.
  if (!RVData || FDestroying || RVData->UpdatingBackgroundPalette()) return;
  FullRedraw = Background->ScrollRequiresFullRedraw() || IsTransparent();
  RVData->UpdateBackgroundPaletteInfo(*Background);
  if (Options & rvoFormatInvalidate) viewport()->update();
  RVData->ResetAniBackground();
}

TColor TCustomDaruZade::GetEffectiveColor() const {
  // The control's own color wins, then the style sheet's, then the system window color. The last
  // one lets paintEvent fill the window before a style sheet is assigned.
  if (Color != clNone) return Color;
  return FStyle ? FStyle->Color : clWindow;
}

TRVDocParameters* TCustomDaruZade::GetDocParameters() {
  // Created on the first request, so merely asking for the parameters makes them exist;
  // SetDocParameters with null drops them again.
  if (!FDocParameters) FDocParameters = std::make_unique<TRVDocParameters>();
  return FDocParameters.get();
}

void TCustomDaruZade::SetDocParameters(const TRVDocParameters* value) {
  if (!value) {
    FDocParameters.reset();
    return;
  }
  // The values are copied and the caller keeps its object. Passing the control's own parameters
  // back changes nothing.
  if (value != FDocParameters.get()) GetDocParameters()->Assign(*value);
}

int TCustomDaruZade::DocumentHeight() const { return RVData->DocumentHeight; }
int TCustomDaruZade::ItemCount() const { return RVData->ItemCount(); }

void TCustomDaruZade::RunFormat(bool onlyResized, bool forceFormat, bool onlyTail, bool noCaching,
                                bool reformatting) {
  // The shared gate of the formatting calls: with no scroll step, style sheet or canvas the
  // document keeps the layout it had, and no error is reported.
  if (VSmallStep() == 0 || !FStyle || !FCanvas) return;
  RVData->Format_(onlyResized, forceFormat, false, 0, GetFormatCanvas(FCanvas), onlyTail, noCaching, reformatting,
                  true, false);
}

void TCustomDaruZade::Format() {
  if (FDestroying || VSmallStep() == 0) return;
  RunFormat(false, true, false, true, false);
  if (Options & rvoFormatInvalidate) viewport()->update();
  // In this mode each Format starts the animation, since laying out may have brought in animated
  // items; StartAnimation leaves a running one alone.
  if (AnimationMode == rvaniOnFormat) StartAnimation();
}

void TCustomDaruZade::Reformat() {
  // Reformat builds on an existing layout. An editor marked as unformatted has none to build on,
  // so the full Format runs instead.
  if (RVData->State & rvstEditorUnformatted) return Format();
  RunFormat(true, true, false, true, true);
  if (Options & rvoFormatInvalidate) viewport()->update();
}

void TCustomDaruZade::FormatTail() {
  // Lays out only the tail of the document, so what stands before it must already be formatted.
  RunFormat(false, true, true, true, false);
  if (Options & rvoFormatInvalidate) viewport()->update();
}

void TCustomDaruZade::Clear() { RVData->Clear(); }

namespace {

// The viewers of a document's extra documents, in list order.
std::vector<TCustomDaruZade*> ExtraDocumentViewers(TDaruZadeRVData& data) {
  std::vector<TCustomDaruZade*> viewers;
  if (const TRVExtraDocumentList* extra = data.GetExtraDocuments())
    for (const TRVExtraDocument& doc : *extra)
      if (auto* d = dynamic_cast<TDaruZadeRVData*>(doc.Document); d && d->DaruZade()) viewers.push_back(d->DaruZade());
  return viewers;
}

}  // namespace

void TCustomDaruZade::FormatAll() {
  for (TCustomDaruZade* viewer : ExtraDocumentViewers(*RVData)) viewer->Format();
  Format();
}

void TCustomDaruZade::ReformatAll() {
  for (TCustomDaruZade* viewer : ExtraDocumentViewers(*RVData)) viewer->Reformat();
  Reformat();
}

void TCustomDaruZade::ClearAll() {
  // Walks the list itself rather than the viewers, so that an extra document without a control is
  // cleared too.
  if (const TRVExtraDocumentList* extra = RVData->GetExtraDocuments())
    for (const TRVExtraDocument& doc : *extra)
      if (doc.Document) doc.Document->Clear();
  Clear();
}

void TCustomDaruZade::SelectAll() {
  RVData->SelectAll();
  viewport()->update();
}

void TCustomDaruZade::Deselect() {
  RVData->Deselect(nullptr, true);
  viewport()->update();
}

void TCustomDaruZade::ConvertDocToDifferentUnits(TRVStyleUnits newUnits) {
  if (!FStyle || FStyle->Units == newUnits) return;
  // The items convert from the sheet's old units, so the sheet changes last; a header or footer on the same
  // sheet measures its items in its units too.
  for (TCustomRVData* doc : RVData->DocumentsOnStyleSheet(FStyle))
    doc->ConvertToDifferentUnits(newUnits, FStyle, true);
  FStyle->ConvertToDifferentUnits(newUnits);
}

void TCustomDaruZade::ClearTemporalData() {
  DeactivateScrollTimer();
  RVData->ClearTemporal();
}

void TCustomDaruZade::RefreshAfterScroll(bool refresh) {
  if (refresh) RVData->Refresh();
  // With FullRedraw set, the picture behind a cell editor does not move along with the text, so
  // the editor laid over the document must be drawn again as well. The call passes down through
  // editors nested in editors for as long as each one also needs full redraws.
  if (FullRedraw)
    if (auto* editor = dynamic_cast<TCustomDaruZade*>(RVData->GetInplaceEditor())) editor->RefreshAfterScroll(true);
}

void TCustomDaruZade::AppendFrom(TCustomDaruZade& source) { RVData->AppendFrom(*source.RVData); }

void TCustomDaruZade::SetAddParagraphMode(bool allowNewPara) { RVData->SetAddParagraphMode(allowNewPara); }

void TCustomDaruZade::SetVSmallStep(int value) {
  if (value <= 0) return;
  // Keeps the document's height at no more than 32000 scroll steps while the scroll bar is shown.
  // At a height of 100000 a step of 3 gives 33333 and is refused, a step of 4 gives 25000 and is
  // taken. A refused value leaves the old step in force, without notice.
  if (VScrollVisible() && RVData && RVData->DocumentHeight / value > 32000) return;
  TRVScroller::SetVSmallStep(value);
}

void TCustomDaruZade::SetBiDiMode(TRVBiDiMode value) {
  if (value == BiDiMode()) return;
  TRVScroller::SetBiDiMode(value);
  // A selection made in the old direction would be drawn and copied wrongly in the new one.
  RVData->Deselect(nullptr, true);
  // ApplyLayoutInfo sets this state to change the direction without a layout pass; otherwise the
  // lines must be laid out anew for the new direction.
  if (!(RVData->State & rvstSkipFormatting)) Format();
}

std::unique_ptr<TRVLayoutInfo> TCustomDaruZade::CreateLayoutInfo() const {
  // Mirrors ApplyLayoutInfo: a setting added to one must be added to the other, or it will not
  // survive saving and loading.
  auto layout = std::make_unique<TRVLayoutInfo>();
  layout->LeftMargin = LeftMargin;
  layout->RightMargin = RightMargin;
  layout->TopMargin = TopMargin;
  layout->BottomMargin = BottomMargin;
  layout->MinTextWidth = MinTextWidth;
  layout->MaxTextWidth = MaxTextWidth;
  layout->BiDiMode = BiDiMode();
  return layout;
}

void TCustomDaruZade::ApplyLayoutInfo(const TRVLayoutInfo& layout) {
  LeftMargin = layout.LeftMargin;
  RightMargin = layout.RightMargin;
  TopMargin = layout.TopMargin;
  BottomMargin = layout.BottomMargin;
  MinTextWidth = layout.MinTextWidth;
  MaxTextWidth = layout.MaxTextWidth;
  // Keeps SetBiDiMode below from formatting. The state is cleared afterwards only if it was clear
  // on entry, so a caller that is itself holding formatting back keeps it held.
  const bool wasSkipping = (RVData->State & rvstSkipFormatting) != 0;
  RVData->State |= rvstSkipFormatting;
  struct Restore {
    TDaruZadeRVData& data;
    bool keep;
    ~Restore() {
      if (!keep) data.State &= ~rvstSkipFormatting;
    }
  } restore{*RVData, wasSkipping};
  SetBiDiMode(layout.BiDiMode);
}

bool TCustomDaruZade::LoadRVFFromStream(QIODevice& stream) {
  // The reader works on a copy of the color, which is stored once the layout has been applied.
  // Layout and color are taken over whatever the result says, so a failed load can still change
  // them. The text is not formatted here: the caller does that.
  TColor color = Color;
  TRVLayoutInfo layout;
  const bool ok = rv::LoadRVFFromStream(*RVData, stream, color, Background.get(), &layout);
  if (layout.Loaded) ApplyLayoutInfo(layout);
  Color = color;
  return ok;
}

bool TCustomDaruZade::LoadRVF(const QString& fileName) {
  TColor color = Color;
  TRVLayoutInfo layout;
  const bool ok = rv::LoadRVF(*RVData, fileName, color, Background.get(), &layout);
  if (layout.Loaded) ApplyLayoutInfo(layout);
  Color = color;
  return ok;
}

bool TCustomDaruZade::InsertRVFFromStream(QIODevice& stream, int index) {
  // Inserted content brings no layout with it: the margins and the direction stay those of the
  // control, while the color may be changed by the reader.
  TColor color = Color;
  const bool ok = rv::InsertRVFFromStream(*RVData, stream, index, color, Background.get(), nullptr, false);
  Color = color;
  return ok;
}

bool TCustomDaruZade::AppendRVFFromStream(QIODevice& stream, int paraNo) {
  TColor color = Color;
  const bool ok = rv::AppendRVFFromStream(*RVData, stream, paraNo, color, Background.get());
  Color = color;
  return ok;
}

bool TCustomDaruZade::SaveRVFToStream(QIODevice& stream, bool selectionOnly) {
  // The layout is gathered at the moment of saving, so the file carries the current margins, text
  // width limits and direction even when only the selection is saved.
  const auto layout = CreateLayoutInfo();
  return rv::SaveRVFToStream(*RVData, stream, selectionOnly, Color, Background.get(), layout.get(), true);
}

bool TCustomDaruZade::SaveRVF(const QString& fileName, bool selectionOnly) {
  const auto layout = CreateLayoutInfo();
  return rv::SaveRVF(*RVData, fileName, selectionOnly, Color, Background.get(), layout.get(), true);
}

// Each event is copied by name, so a new one must be added here to reach the target. An event
// without a handler in the source clears the target's, and the handlers registered for style
// template changes are not copied.
void TCustomDaruZade::AssignEvents(const TCustomDaruZade& source) {
  OnSaveComponentToFile = source.OnSaveComponentToFile;
  OnSaveItemToFile = source.OnSaveItemToFile;
  OnURLNeeded = source.OnURLNeeded;
  OnImportPicture = source.OnImportPicture;
  OnRVFPictureNeeded = source.OnRVFPictureNeeded;
  OnRVFImageListNeeded = source.OnRVFImageListNeeded;
  OnRVFControlNeeded = source.OnRVFControlNeeded;
  OnJump = source.OnJump;
  OnRVMouseMove = source.OnRVMouseMove;
  OnRVMouseDown = source.OnRVMouseDown;
  OnRVMouseUp = source.OnRVMouseUp;
  OnControlAction = source.OnControlAction;
  OnItemAction = source.OnItemAction;
  OnHTMLSaveImage = source.OnHTMLSaveImage;
  OnSaveHTMLExtra = source.OnSaveHTMLExtra;
  OnSaveRTFExtra = source.OnSaveRTFExtra;
  OnSaveDocXExtra = source.OnSaveDocXExtra;
  OnSaveParaToHTML = source.OnSaveParaToHTML;
  OnSaveImage2 = source.OnSaveImage2;
  OnStyleTemplatesChange = source.OnStyleTemplatesChange;
  OnItemHint = source.OnItemHint;
  OnReadHyperlink = source.OnReadHyperlink;
  OnWriteHyperlink = source.OnWriteHyperlink;
  OnSelect = source.OnSelect;
  OnPaint = source.OnPaint;
  OnRVRightClick = source.OnRVRightClick;
  OnRVDblClick = source.OnRVDblClick;
  OnCopy = source.OnCopy;
  OnClick = source.OnClick;
  OnDblClick = source.OnDblClick;
}

void TCustomDaruZade::RegisterStyleTemplatesChangeHandler(QObject* component, std::function<void(QObject*)> event) {
  // A nested control passes the registration to its root, where StyleTemplatesChange looks for it;
  // kept here it would never be called.
  TCustomDaruZade* root = RootControl();
  if (root != this) return root->RegisterStyleTemplatesChangeHandler(component, std::move(event));
  for (THandler& h : FStyleTemplatesChangeHandlers) {
    // One handler for each component: registering again replaces the event but keeps the
    // component's place in the calling order.
    if (h.Component == component) {
      h.Event = std::move(event);
      return;
    }
  }
  FStyleTemplatesChangeHandlers.push_back({component, std::move(event)});
}

void TCustomDaruZade::UnregisterStyleTemplatesChangeHandler(QObject* component) {
  TCustomDaruZade* root = RootControl();
  if (root != this) return root->UnregisterStyleTemplatesChangeHandler(component);
  std::erase_if(FStyleTemplatesChangeHandlers, [component](const THandler& h) { return h.Component == component; });
}

void TCustomDaruZade::StyleTemplatesChange() {
  TCustomDaruZade* root = RootControl();
  // lifetime: told mid-read or mid-edit: freeing the control here is the caller's error by Qt's convention
  if (root->OnStyleTemplatesChange) root->OnStyleTemplatesChange(this);
  // The last registered first; a handler may unregister itself.
  const std::vector<THandler> handlers = root->FStyleTemplatesChangeHandlers;
  for (auto it = handlers.rbegin(); it != handlers.rend(); ++it)
    if (it->Event) it->Event(root);
}

void TCustomDaruZade::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  if (!FStyle) {
    painter.fillRect(viewport()->rect(), tavrino::ToQColor(GetEffectiveColor()));
    painter.setPen(tavrino::ToQColor(clWindowText));
    const QString text = QStringLiteral("Style is not defined\rCreate a TRVStyle object and assign it to %1.Style")
                             .arg(objectName());
    // The text separates its two lines with a carriage return; it becomes the newline at which
    // QPainter breaks lines.
    painter.drawText(viewport()->rect(), Qt::TextWordWrap, QString(text).replace(u'\r', u'\n'));
    return;
  }
  TCanvas canvas(&painter);
  Paint(canvas, event->rect());
}

void TCustomDaruZade::Paint(TCanvas& canvas, const QRect& clip) {
  if (!FStyle) return;
  // The document goes first and the program's handler after it, so what the handler draws lies
  // over the text.
  RVData->PaintBuffered(canvas, clip);
  // lifetime: a drawing handler: by Qt's convention nothing may free the control while it paints
  if (OnPaint) OnPaint(this, canvas, false);
  // The XOR image is shown: its routine draws on the canvas being painted, in the document's coordinates,
  // which a turned cell's editor turns.
  if (RVData->XorImageDrawn && RVData->FXORDrawing) {
    TCanvas* saved = FCanvas;
    FCanvas = &canvas;
    TRVStoreDocTransform oldState;
    RVData->PrepareTransform(canvas, oldState, 0, 0, rvtrbAbsRoot, -1);
    const auto restore = qScopeGuard([&] {
      RVData->RestoreTransform(canvas, oldState);
      FCanvas = saved;
    });
    RVData->FXORDrawing(RVData.get(), 0, RVData->MouseX, RVData->MouseY);
  }
}

void TCustomDaruZade::InvalidateRect(const QRect* rect) {
  // A null pointer asks for the whole window and is remembered as a null rectangle, which tells it
  // from any real area.
  LastInvalidRect = rect ? *rect : QRect();
  if (rect) viewport()->update(*rect);
  else viewport()->update();
}

void TCustomDaruZade::StartAnimation() {
  // Both flags are raised even when there is nothing to animate yet: they record that animation is
  // wanted, while the list's Active tells that the timer was started for it.
  RVData->FPlayingAnimation = true;
  FAnimationRunning = true;
  TRVAnimatorList* list = RVData->AnimatorList();
  if (!list || list->Count() == 0 || list->Active) return;
  list->Active = true;
  // Remembered so that the timer event can tell when the shortest interval has changed.
  list->LastMinInterval = list->MinInterval;
  if (!FAnimationTimer) {
    FAnimationTimer = std::make_unique<QTimer>();
    QObject::connect(FAnimationTimer.get(), &QTimer::timeout, viewport(), [this] { AnimationTimerEvent(); });
  }
  // At least one millisecond: a QTimer with interval 0 would fire on every pass of the event loop
  // and keep the processor busy.
  FAnimationTimer->start(std::max(list->MinInterval, 1));
}

void TCustomDaruZade::StopAnimation() {
  FAnimationRunning = false;
  // The document is tested here, unlike in StartAnimation, so stopping also works when it is
  // already gone.
  if (RVData) RVData->FPlayingAnimation = false;
  TRVAnimatorList* list = RVData ? RVData->AnimatorList() : nullptr;
  if (list && list->Active) list->Active = false;
  if (FAnimationTimer) FAnimationTimer->stop();
}

void TCustomDaruZade::ResetAnimation() {
  if (TRVAnimatorList* list = RVData->AnimatorList()) list->Reset();
}

bool TCustomDaruZade::AnimationTimerActive() const { return FAnimationTimer && FAnimationTimer->isActive(); }
int TCustomDaruZade::AnimationTimerInterval() const { return FAnimationTimer ? FAnimationTimer->interval() : -1; }

void TCustomDaruZade::AnimationTimerEvent() {
  TRVAnimatorList* list = RVData->AnimatorList();
  if (!list || list->Count() == 0) {
    if (FAnimationTimer) FAnimationTimer->stop();
    return;
  }
  list->TimerEvent();
  // The list is counted again because handling the event can empty it; the timer would then go on
  // firing for nothing.
  if (list->Count() == 0) {
    if (FAnimationTimer) FAnimationTimer->stop();
    return;
  }
  // Starting a running QTimer begins its wait anew, so it is restarted only for a different
  // interval: 100 followed by 100 leaves it alone, 100 followed by 40 restarts it at 40.
  if (list->MinInterval != list->LastMinInterval) {
    if (FAnimationTimer) FAnimationTimer->start(std::max(list->MinInterval, 1));
    list->LastMinInterval = list->MinInterval;
  }
}

void TCustomDaruZade::SetAnimationMode(TRVAnimationMode value) {
  if (value == AnimationMode) return;
  AnimationMode = value;
  if (value == rvaniDisabled) {
    // The timer stops before the animators go, so no tick comes to a list being taken apart.
    StopAnimation();
    RVData->DestroyAnimators();
    return;
  }
  // EnumItems wants a counter to hand to its callback; this one carries nothing. Each item is
  // visited to bring its animator in line with the new mode, and with rvaniOnFormat it is the next
  // Format that calls StartAnimation.
  int userData = 0;
  RVData->EnumItems(
      [](TCustomRVData* rvData, int itemNo, int&, const QString&, bool&) { rvData->GetItem(itemNo)->UpdateAnimator(rvData); },
      userData, QString());
}

void TCustomDaruZade::DoVScrolled() {
  TRVScroller::DoVScrolled();
  // The text has moved under a pointer that may be standing still, for which Qt sends no mouse
  // move; a simulated one brings the cursor and hover state up to date. It comes after the base
  // class, when the new position is in force.
  SimulateMouseMove();
  RVData->AfterVScroll();
  RefreshAfterScroll(false);
}

void TCustomDaruZade::DoHScrolled() {
  TRVScroller::DoHScrolled();
  SimulateMouseMove();
  RefreshAfterScroll(false);
}

void TCustomDaruZade::resizeEvent(QResizeEvent* event) {
  // The layout is adapted to the new size without being forced, and before the base class handles
  // the resize. While the control serves printing, its window size must not disturb the layout.
  if (!(Flags & rvflPrinting) && RVData) RunFormat(true, false, false, false, false);
  TRVScroller::resizeEvent(event);
}

// ---- HTML

bool TCustomDaruZade::SaveHTML(const QString& fileName, const QString& title, const QString& imagesPrefix,
                               TRVSaveOptions options) {
  // These fields are set before the export starts because SavePicture reads them when a picture
  // has to be written. The counter goes back to 0, so each export numbers its pictures from the
  // beginning.
  imgSavePrefix = imagesPrefix;
  CurrentFileColor = GetEffectiveColor();
  SaveOptions = options;
  imgSaveNo = 0;
  return RVData->SaveHTML(fileName, title, imagesPrefix, options, GetEffectiveColor(), imgSaveNo, LeftMargin,
                          TopMargin, RightMargin, BottomMargin, Background.get());
}

bool TCustomDaruZade::SaveHTMLToStream(QIODevice& stream, const QString& path, const QString& title,
                                       const QString& imagesPrefix, TRVSaveOptions options) {
  imgSavePrefix = imagesPrefix;
  CurrentFileColor = GetEffectiveColor();
  SaveOptions = options;
  imgSaveNo = 0;
  return RVData->SaveHTMLToStream(stream, path, title, imagesPrefix, options, GetEffectiveColor(), imgSaveNo,
                                  LeftMargin, TopMargin, RightMargin, BottomMargin, Background.get(), nullptr);
}

bool TCustomDaruZade::SaveHTMLEx(const QString& fileName, const QString& title, const QString& imagesPrefix,
                                 const QString& extraStyles, const QString& externalCSS, const QString& cpPrefix,
                                 TRVSaveOptions options) {
  imgSavePrefix = imagesPrefix;
  SaveOptions = options;
  imgSaveNo = 0;
  return RVData->SaveHTMLEx(fileName, title, imagesPrefix, extraStyles, externalCSS, cpPrefix, options,
                            GetEffectiveColor(), CurrentFileColor, imgSaveNo, LeftMargin, TopMargin, RightMargin,
                            BottomMargin, Background.get());
}

bool TCustomDaruZade::SaveHTMLToStreamEx(QIODevice& stream, const QString& path, const QString& title,
                                         const QString& imagesPrefix, const QString& extraStyles,
                                         const QString& externalCSS, const QString& cpPrefix,
                                         TRVSaveOptions options) {
  imgSavePrefix = imagesPrefix;
  SaveOptions = options;
  imgSaveNo = 0;
  return RVData->SaveHTMLToStreamEx(stream, path, title, imagesPrefix, extraStyles, externalCSS, cpPrefix, options,
                                    GetEffectiveColor(), CurrentFileColor, imgSaveNo, LeftMargin, TopMargin,
                                    RightMargin, BottomMargin, Background.get(), nullptr, nullptr);
}

QString TCustomDaruZade::SavePicture(TRVSaveFormat documentSaveFormat, const QString& path, const TGraphic& gr) {
  // Relies on the prefix, options and counter that the HTML exports put in the fields, so called
  // without an export it works with whatever they last held. With rvsoOverrideImages among the
  // options, the document is told that existing picture files may be overwritten.
  return RVData->SavePicture(documentSaveFormat, imgSavePrefix, path, imgSaveNo, SaveOptions.Has(rvsoOverrideImages),
                             CurrentFileColor, gr);
}

}  // namespace tavrino::rv
