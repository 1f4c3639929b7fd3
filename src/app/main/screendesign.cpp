/*
 * Runs one screen's design window: it hosts the simulated screen, sizes itself around it, and
 * keeps the page text, zoom text and title in step with the active area. Events from the simulated
 * screen arrive through the callbacks set in the constructor; they refresh the captions here and
 * are passed on to the owner's handlers. Clicks reach the main window through a queued call, so
 * its selection work runs after the mouse event has finished. Zoom changes follow one order: set
 * the step, refit the window, then store the step in the document. Closing sets a flag that holds
 * back further clicks while the question is open.
 */
#include "app/main/screendesign.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <algorithm>

#include "app/base/messageboxes.h"
#include "app/main/mainhelpers.h"
#include "app/main/mainwindow.h"
#include "app/main/treenodedata.h"
#include "controls/composite/toolbarbutton.h"
#include "controls/composite/treeview.h"
#include "controls/widgets/panel.h"
#include "ledscreen/areas/ledpicture.h"
#include "ledscreen/areas/ledtext.h"
#include "ledscreen/base/eventnotify.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/screen/ledscreen.h"
#include "platform/system/dmservices.h"

namespace tavrino {
namespace {

constexpr int kStatusHeight = 24;
// Bounds of the zoom step; the lower one is also what the original-size button sets.
constexpr int kMinStep = -1, kMaxStep = 4;

QString PageText(int Index, int Count) {
  return LangText(QStringLiteral("设计预览界面/分页显示格式"), {QString::number(Index), QString::number(Count)});
}

}  // namespace

TfmScreenDesign::TfmScreenDesign(TfmMain* AMain, std::shared_ptr<TMMTimerMgr> ATimerMgr)
    : FMain(AMain), FClient(new QWidget) {
  // An accepted close deletes the window, so code that may outlive it holds a QPointer instead of
  // a bare pointer.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("屏幕"));
  setWidget(FClient);
  LEDScreen1 = new TLEDScreen(FClient, std::move(ATimerMgr));
  LEDScreen1->move(0, 0);
  // A 1x1 placeholder until SetScreenSize supplies the real size and step.
  LEDScreen1->SetStep(1);
  LEDScreen1->SetOriginalWidth(1);
  LEDScreen1->SetOriginalHeight(1);
  LEDScreen1->OnElementActive = [this](TLEDScreen*, TLEDElement* e) { ElementActive(e); };
  LEDScreen1->OnElementMoveSize = [this](TLEDScreen*, TLEDElement* e) { ElementMoveSize(e); };
  LEDScreen1->OnClick = [this](TLEDScreen*) { LEDScreen1Click(); };

  RzPanel1 = new rz::TRzPanel(FClient);
  RzPanel1->resize(200, kStatusHeight);
  // The pictures of the main window's zoom and page bar, with the same hints.
  TPictureImageList* images = MakeZoomPageImages(this);
  // Builds one bar button; the click handler is passed as a member pointer and called on this
  // window. Positions are left to UpdatePageCaption, which lays out the whole row.
  const auto button = [this, images](int Image, const QString& Hint, void (TfmScreenDesign::*Click)()) {
    auto* b = new rz::TRzToolbarButton(RzPanel1);
    b->SetGlyph(images->Image(Image));
    b->setToolTip(Hint);
    b->resize(kZoomPageImageSize + 2, kZoomPageImageSize);
    b->OnClick = [this, Click](QObject*) { (this->*Click)(); };
    return b;
  };
  SpeedButton2 = button(zpPrevPage, QStringLiteral("前一页"), &TfmScreenDesign::SpeedButton2Click);
  StaticText1 = new QLabel(QStringLiteral("0/0页"), RzPanel1);
  StaticText1->setStyleSheet(QStringLiteral("color: red"));
  SpeedButton1 = button(zpNextPage, QStringLiteral("后一页"), &TfmScreenDesign::SpeedButton1Click);
  SpeedButton3 = button(zpOriginal, QStringLiteral("原始大小"), &TfmScreenDesign::SpeedButton3Click);
  SpeedButton4 = button(zpZoomIn, QStringLiteral("放大"), &TfmScreenDesign::SpeedButton4Click);
  SpeedButton5 = button(zpZoomOut, QStringLiteral("缩小"), &TfmScreenDesign::SpeedButton5Click);
  lbZoom = new QLabel(QStringLiteral("300%"), RzPanel1);
  // While the bar is hidden, FitWindow reserves no height for it.
  RzPanel1->hide();

  Event1 = new TEventNotify(this);
  // Both texts are composed from translated pieces, so a language switch has to build them again
  // from the active area.
  Event1->SetOnEventNotify([this](TEventNotify*, int MsgNum, const QVariantList&) {
    if (MsgNum != kMsgLanguageChanged) return;
    UpdatePageCaption(LEDScreen1->ActiveElement());
    UpdateTitle(LEDScreen1->ActiveElement());
  });
  UpdatePageCaption(nullptr);
  FitWindow();
}

TfmScreenDesign::~TfmScreenDesign() = default;

void TfmScreenDesign::changeEvent(QEvent* event) {
  QMdiSubWindow::changeEvent(event);
  if (event->type() == QEvent::WindowTitleChange) FitTitle();
}

void TfmScreenDesign::FitTitle() {
  // The window is only widened here: with a title needing 500, a 300 wide window grows to 420,
  // while a 600 wide one stays as it is.
  const int wanted = std::min(TitleBarWidth(windowTitle()), kMaxTitleWidth);
  if (width() < wanted) resize(wanted, height());
}

bool TfmScreenDesign::Preview() const { return LEDScreen1->IsPreview(); }

void TfmScreenDesign::SetPreview(bool AValue) { LEDScreen1->SetIsPreview(AValue); }

// Size and step must be in place before the controls adapt and FitWindow runs, as FitWindow
// measures the resulting LEDScreen1.
void TfmScreenDesign::SetScreenSize(int dwX, int dwY, int AStep) {
  LEDScreen1->move(0, 0);
  LEDScreen1->SetOriginalWidth(dwX);
  LEDScreen1->SetOriginalHeight(dwY);
  LEDScreen1->SetStep(AStep);
  LEDScreen1->AdaptControlItems();
  FitWindow();
}

// Sizes the client around the simulated screen with one spare pixel each way: a 128x64 widget
// gives 129x65, or 129x89 with the bar showing. Call it after anything that changes the step, the
// screen size or the bar's visibility.
void TfmScreenDesign::FitWindow() {
  const int w = LEDScreen1->width() < 2 ? 1 : LEDScreen1->width() + 1;
  LEDScreen1->move(LEDScreen1->width() < 2 ? (w - LEDScreen1->width()) / 2 : 0, 0);
  const int h = LEDScreen1->height() + 1 + (RzPanel1->isVisible() ? kStatusHeight : 0);
  RzPanel1->setGeometry(0, LEDScreen1->height() + 1, w, kStatusHeight);
  FClient->setFixedSize(w, h);
  // adjustSize pulls the window back to its contents, so widening for the title has to come after
  // it.
  adjustSize();
  FitTitle();
  // The zoom factor is a whole number with two zeros appended: a Size of 3 reads "300%". The bar's
  // label and the main window's pane get the same text.
  const QString zoom = QString::number(LEDScreen1->Size()) + QStringLiteral("00%");
  lbZoom->setText(zoom);
  FMain->SetZoomPane(zoom);
}

// Writes the step to the main window's current screen document; without one, nothing is stored.
void TfmScreenDesign::StoreStep() {
  const IFreeNode root = FMain->ScreenDocument();
  if (root) root->SetAttribute(dockey::ZoomStep, QString::number(LEDScreen1->Step()));
}

void TfmScreenDesign::SpeedButton3Click() {
  LEDScreen1->SetStep(kMinStep);
  FitWindow();
  StoreStep();
}

void TfmScreenDesign::SpeedButton4Click() {
  if (LEDScreen1->Step() >= kMaxStep) return;
  LEDScreen1->SetStep(LEDScreen1->Step() + 1);
  FitWindow();
  StoreStep();
}

void TfmScreenDesign::SpeedButton5Click() {
  // Step 0 still passes and becomes -1, the lowest step; from there the button does nothing.
  if (LEDScreen1->Step() < 0) return;
  LEDScreen1->SetStep(LEDScreen1->Step() - 1);
  FitWindow();
  StoreStep();
}

// The index is not checked here: both callers test it against the first or last page beforehand.
void TfmScreenDesign::TurnPage(TLEDElement* Element, int AIndex) {
  // In preview the area's effect brings the page in, and its pages go on from there; set behind the
  // effect's back, the page would be skipped and the next one shown under its number.
  if (Preview() && Element->AnimateIntf())
    Element->AnimateIntf()->SetActivePage(Element, AIndex);
  else
    Element->SetActivePageIndex(AIndex);
}

void TfmScreenDesign::SpeedButton2Click() {
  TLEDElement* e = LEDScreen1->ActiveElement();
  if (!e) return;
  if (e->ActivePageIndex() > 0) TurnPage(e, e->ActivePageIndex() - 1);
  UpdatePageCaption(e);
}

void TfmScreenDesign::SpeedButton1Click() {
  TLEDElement* e = LEDScreen1->ActiveElement();
  if (!e) return;
  // Page indexes start at 0, so with 3 pages index 2 is the last and the button leaves it alone;
  // the caption is refreshed either way.
  if (e->ActivePageIndex() < e->PageCount() - 1) TurnPage(e, e->ActivePageIndex() + 1);
  UpdatePageCaption(e);
}

// Takes null for "no area selected", which shows as 0 of 0. The text goes to this window's bar and
// to the main window's page pane, and the bar is then laid out again because the label's width may
// have changed.
void TfmScreenDesign::UpdatePageCaption(TLEDElement* Element) {
  // An area without pages (a GIF area before its picture) is on no page: "0/0", not "1/0".
  const int count = Element ? Element->PageCount() : 0;
  const QString text = PageText(count > 0 ? Element->ActivePageIndex() + 1 : 0, count);
  StaticText1->setText(text);
  FMain->SetPagePane(text);
  // The bar makes room for the page text of any language and count.
  StaticText1->resize(std::max(50, StaticText1->sizeHint().width() + 4), 22);
  lbZoom->resize(std::max(50, lbZoom->sizeHint().width() + 4), 22);
  // Places the row from left to right with 2 pixels before each widget, so a wider page text
  // pushes the zoom buttons along instead of covering them.
  int x = 2;
  for (QWidget* w : std::initializer_list<QWidget*>{SpeedButton2, StaticText1, SpeedButton1, SpeedButton3, SpeedButton4,
                                                    SpeedButton5, lbZoom}) {
    w->move(x, 1);
    x += w->width() + 2;
  }
}

void TfmScreenDesign::UpdateTitle(TLEDElement* Element) {
  // The name is read from the node's data on each call, so a rename shows at the next update; a
  // node whose data is not a screen's gives an empty name.
  const auto* screen = dynamic_cast<const TScreenData*>(NodeData(FScreenNode));
  const QString name = screen ? screen->XML()->GetAttribute(dockey::DeviceName) : QString();
  if (!Element) {
    setWindowTitle(LangText(QStringLiteral("主界面元素/屏幕名字")) + name);
    return;
  }
  setWindowTitle(LangText(QStringLiteral("主界面元素/屏幕名字")) + name + QStringLiteral("  ") +
                 LangText(QStringLiteral("主界面元素/坐标")) +
                 QStringLiteral(":%1x%2  ").arg(Element->Left()).arg(Element->Top()) +
                 LangText(QStringLiteral("主界面元素/宽高")) +
                 QStringLiteral(":%1x%2").arg(Element->Width()).arg(Element->Height()));
}

void TfmScreenDesign::ElementActive(TLEDElement* Element) {
  UpdatePageCaption(Element);
  if (OnElementActive) OnElementActive(this, Element);
}

void TfmScreenDesign::ElementMoveSize(TLEDElement* Element) {
  // These kinds rebuild expensively: they follow once the button is released.
  const bool costly = dynamic_cast<TLEDAnimateWord*>(Element) || dynamic_cast<TLEDWordShow*>(Element) ||
                      dynamic_cast<TLEDGIFAnimate*>(Element);
  // While the button is held, the costly kinds get neither a new caption nor the owner's handler.
  if (LEDScreen1->MouseDowning && costly) return;
  UpdatePageCaption(Element);
  if (OnElementMoveSize) OnElementMoveSize(this, Element);
}

// Queues message 1 to the main window with this window as its argument. The window may be deleted
// before the queue is served, so the pointer is tested again inside the call; using the main
// window as context drops the call if that window goes first.
void TfmScreenDesign::PostClick() {
  if (FClosing) return;
  QPointer<TfmScreenDesign> self(this);
  TfmMain* main = FMain;
  QMetaObject::invokeMethod(
      main, [self, main] { if (self) main->WMUserMessage(1, reinterpret_cast<qintptr>(self.data())); },
      Qt::QueuedConnection);
}

// The page text falls back to 0 of 0 at once, ahead of the queued selection.
void TfmScreenDesign::LEDScreen1Click() {
  UpdatePageCaption(nullptr);
  PostClick();
}

void TfmScreenDesign::mousePressEvent(QMouseEvent* event) {
  QMdiSubWindow::mousePressEvent(event);
  // A press outside the client is one on the title bar or the frame.
  if (event->button() == Qt::LeftButton && !FClient->geometry().contains(event->position().toPoint())) PostClick();
}

void TfmScreenDesign::WMUserMessage(int WParam) {
  if (WParam == 1) UpdatePageCaption(LEDScreen1->ActiveElement());
}

// Brings the tree's selection to this window's screen. If the selection already lies under that
// screen it is kept, so activating the window does not throw the user off the node they chose.
void TfmScreenDesign::FormActivate() {
  if (ScreenGUID.isEmpty()) return;
  rz::TTreeNode* selected = FMain->TreeView1->Selected();
  if (!selected) return;
  const TNodeData* root = NodeData(FMain->GetRootNode(selected));
  if (root && root->GUID().compare(ScreenGUID, Qt::CaseInsensitive) == 0) return;
  for (rz::TTreeNode* node = FMain->TreeView1->Items().GetFirstNode(); node; node = node->getNextSibling()) {
    const TNodeData* data = NodeData(node);
    if (!data || data->GUID() != ScreenGUID) continue;
    // Returns to the program last used if the index still exists: with 3 children, 1 selects the
    // second, while -1 or 5 selects the screen node itself.
    FMain->TreeView1->SetSelected(LastProgramIndex >= 0 && LastProgramIndex < node->Count() ? node->Item(LastProgramIndex)
                                                                                           : node);
    break;
  }
  FitWindow();
}

// The last screen in the tree cannot be closed, since more than one top-level item is required.
bool TfmScreenDesign::FormCloseQuery() const {
  // The tree is locked while any screen previews: closing another screen then would end that lock (its
  // menu item is off then too).
  return !Preview() && FMain->TreeView1->isEnabled() && FMain->TreeView1->topLevelItemCount() > 1;
}

void TfmScreenDesign::closeEvent(QCloseEvent* event) {
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  // Kept only by a close that goes through: a refused one, or one whose saving raises, leaves the window
  // posting its clicks again.
  FClosing = true;  // flag: cleared by the scope guard below unless the window closes
  auto reopen = qScopeGuard([this] { FClosing = false; });
  // The question names the screen: the caption also carries the selected area's place and size.
  QString name = FScreenNode ? FScreenNode->Text() : windowTitle();
  if (const TScreenData* data = FScreenNode ? FMain->ScreenDataOf(FScreenNode) : nullptr;
      data && data->XML() && data->XML()->HasAttribute(dockey::DeviceName))
    name = data->XML()->GetAttribute(dockey::DeviceName);
  const QPointer<TfmScreenDesign> self(this);
  const bool yes = AskQuestion(LangText(QStringLiteral("设计预览界面/关闭窗口提示"), {name}));
  // The window can be destroyed while the question is open. The guard would then write to a dead
  // object, so it is dismissed before returning, and no member is touched.
  if (!self) {
    reopen.dismiss();
    return;
  }
  // The handler is asked only after a yes, and without a handler the yes is enough. It may destroy
  // the window as well, hence the second test below.
  const bool closed = yes && (!OnCloseScreenEvent || OnCloseScreenEvent(this, FScreenNode));
  if (!self) {
    reopen.dismiss();
    return;
  }
  if (closed) {
    // Dismissing the guard leaves the flag set for the rest of the window's life, so clicks stay
    // blocked until it is deleted.
    reopen.dismiss();
    QMdiSubWindow::closeEvent(event);
    return;
  }
  // A no, or a handler returning false, keeps the window open; the guard clears the flag on the
  // way out.
  event->ignore();
}

}  // namespace tavrino
