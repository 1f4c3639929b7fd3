// The project tree: what a selection shows, the toolbar and popup items it allows, adding, moving and
// deleting programs and areas, and preview.
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <queue>

#include "app/main/mainhelpers.h"
#include "app/main/mainwindow.h"
#include "app/main/screendesign.h"
#include "app/main/treenodedata.h"
#include "controls/base/imagelist.h"
#include "controls/composite/pagecontrol.h"
#include "controls/composite/statuspane.h"
#include "controls/composite/tabsheet.h"
#include "controls/composite/toolbar.h"
#include "controls/composite/treeview.h"
#include "controls/widgets/toolbutton.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/screen/border.h"
#include "ledscreen/screen/ledelement.h"
#include "ledscreen/screen/ledscreen.h"
#include "platform/system/dmservices.h"
#include "protocol/base/packstream.h"

namespace tavrino {
namespace {

constexpr int kTreePanelMin = 180;

bool SameID(const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) == 0; }

// The child of Parent whose "编号" is the id, searched from the last to the first.
IFreeNode FindChildFromEnd(const IFreeNode& Parent, const QString& ID) {
  for (int i = Parent->ChildCount() - 1; i >= 0; --i) {
    IFreeNode child = Parent->ChildNodes(i);
    if (child->HasAttribute(dockey::ID) && SameID(child->GetAttribute(dockey::ID), ID)) return child;
  }
  return {};
}

}  // namespace

rz::TTreeNode* TfmMain::GetRootNode(rz::TTreeNode* Node) const {
  while (Node && Node->Parent()) Node = Node->Parent();
  return Node;
}

TScreenData* TfmMain::ScreenDataOf(rz::TTreeNode* Node) const {
  return dynamic_cast<TScreenData*>(NodeData(GetRootNode(Node)));
}

TfmScreenDesign* TfmMain::DesignOf(rz::TTreeNode* Node) const {
  TScreenData* data = ScreenDataOf(Node);
  return data ? data->ScreenForm.data() : nullptr;
}

IFreeNode TfmMain::ScreenDocument() const {
  rz::TTreeNode* node = TreeView1->Selected();
  if (!node) node = TreeView1->Items().GetFirstNode();
  TScreenData* data = ScreenDataOf(node);
  return data ? data->XML() : IFreeNode();
}

TLEDScreen* TfmMain::DesignScreen() const {
  rz::TTreeNode* node = TreeView1->Selected();
  if (!node) node = TreeView1->Items().GetFirstNode();
  TfmScreenDesign* design = DesignOf(node);
  return design ? design->LEDScreen1 : nullptr;
}

IFreeNode TfmMain::GetProgramXML(rz::TTreeNode* Node) const {
  if (!Node || Node->Level() != 1) throw Exception(LangText(QStringLiteral("提示框/必须为节目节点")));
  const TScreenData* screen = ScreenDataOf(Node);
  const TNodeData* data = NodeData(Node);
  if (!screen || !data) return {};
  return FindChildByID(screen->XML(), data->GUID());
}

IFreeNode TfmMain::GetElementXML(rz::TTreeNode* Node) const {
  if (!Node || Node->Level() != 2)
    throw Exception(LangText(QStringLiteral("主界面元素/GetElementXML参数必须为元素结点")));
  IFreeNode area = FindElementXML(Node);
  if (!area) throw Exception(LangText(QStringLiteral("主界面元素/GetElementXML找不到目标")));
  return area;
}

IFreeNode TfmMain::FindElementXML(rz::TTreeNode* Node) const {
  if (!Node || Node->Level() != 2) return {};
  const IFreeNode program = GetProgramXML(Node->Parent());
  const TNodeData* data = NodeData(Node);
  if (!program || !data) return {};
  return FindChildByID(program, data->GUID());
}

void TfmMain::TreeView1Change(rz::TTreeNode* Node) {
  if (IsLoading) return;
  // Whatever is still waiting for its quiet time goes into its own area now: the screen page and
  // another program empty the design screen of the elements it is drawn on.
  FlushSubtitleRender();
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  FlushImageThresholds();
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  FlushCoolWordRebuild();
  UpdateToolbar();
  if (!Node || !NodeData(Node)) return;
  IsShow = false;
  TScreenData* screen = ScreenDataOf(Node);
  if (FbIs485Net && screen) DefaultUserID = screen->XML()->GetAttribute(dockey::DeviceNO).trimmed().toInt();
  TfmScreenDesign* design = DesignOf(Node);
  switch (Node->Level()) {
    case 0:
      if (design) design->ProgramID.clear();
      ShowScreenInfo(Node);
      DeactivateArea(design);
      break;
    case 1:
      IsShow = true;
      // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
      ShowProgramOnDesignScreen(Node, true);
      DeactivateArea(design);
      break;
    case 2: {
      IsShow = false;
      const TNodeData* program = NodeData(Node->Parent());
      // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
      if (design && program && !SameID(design->ProgramID, program->GUID())) ShowProgramOnDesignScreen(Node->Parent(), false);
      // The colour lists offer what this screen lights, also when its program was shown before another
      // screen's.
      if (screen) {
        const IFreeNode root = screen->XML();
        const int colors = root->HasAttribute(dockey::ScreenColorIndex) ? root->GetAttribute(dockey::ScreenColorIndex).toInt() : 0;
        if (colors != FAreaColorIndex) FillAreaColorLists(colors);
      }
      // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
      LoadElementProperties(Node);
      if (design) design->WMUserMessage(1);
      break;
    }
    default: break;
  }
  if (design) {
    // The title follows the selection: an area's position and size only while an area is selected.
    design->UpdateTitle(Node->Level() == 2 ? design->LEDScreen1->ActiveElement() : nullptr);
    design->LastProgramIndex = Node->Level() == 0 ? -1 : Node->Level() == 1 ? Node->Index() : Node->Parent()->Index();
    SetPagePane(design->StaticText1->text());
    SetZoomPane(design->lbZoom->text());
    sbShow->setActiveSubWindow(design);
    design->raise();
  }
  TreeView1->setFocus();
}

void TfmMain::SetTbButtonsEnabled(bool Enabled) {
  for (rz::TRzToolButton* b : RzToolbar1->findChildren<rz::TRzToolButton*>(Qt::FindDirectChildrenOnly)) b->setEnabled(Enabled);
}

void TfmMain::UpdateToolbar() {
  N3->setEnabled(false);
  SetTbButtonsEnabled(false);
  btnFindCard->setEnabled(true);
  btnDelete->setEnabled(false);
  rz::TTreeNode* node = TreeView1->Selected();
  if (!node) {
    N6->setEnabled(false);
    ShowPropertyPage(nullptr);
    return;
  }
  for (rz::TRzToolButton* b : {btnSendProgram, rztbLight, rztbTiming, rztbUSB, rztbClear}) b->setEnabled(true);
  N3->setEnabled(true);
  N6->setEnabled(btnSendProgram->isEnabled());
  rztbProgram->setEnabled(true);
  if (node->Level() == 0) return;
  for (rz::TRzToolButton* b : {btnDelete, rztbSubtitle, rztbClock, rztbVirtualClock, rztbDownCount, rztbCount, rztbTempAndHumid,
                               rztbGraphic, rztbText, rztbAudio, rztbGif, rztbCoolWord, rztbPreview})
    b->setEnabled(true);
}

void TfmMain::ShowPropertyPage(rz::TRzTabSheet* Page) {
  if (Page) PageControl1->SetActivePage(Page);
  PageControl1->setVisible(Page != nullptr);
  // The page paints at once; pending events are not run here, so no queued click reenters the dispatch.
  if (!IsComBusy) PageControl1->repaint();
}

void TfmMain::ShowMaxSize(const IFreeNode& Node) {
  rzspMaxSize->SetCaption(Node->GetAttribute(dockey::MaxSize) + QStringLiteral("k"));
}

void TfmMain::ShowScreenInfo(rz::TTreeNode* Node) {
  TScreenData* screen = ScreenDataOf(Node);
  if (!screen) return;
  const IFreeNode root = screen->XML();
  TLoadingScope loading(IsLoading);
  ShowPropertyPage(tbScreen);
  try {
    const auto attr = [&root](const QString& Name) { return root->HasAttribute(Name) ? root->GetAttribute(Name) : QString(); };
    lbDeviceNO->setText(attr(dockey::DeviceNO));
    lbDeviceName->setText(attr(dockey::DeviceName));
    lbScreenWidth->setText(attr(dockey::ScreenWidth));
    lbScreenHeight->setText(attr(dockey::ScreenHeight));
    lbScreenColor->setText(LanguageListName(QStringLiteral("配置参数/屏幕颜色"), attr(dockey::ScreenColorIndex).toInt()));
    // The names of the language now on, from the stored positions; a file without them shows its text.
    const auto named = [&](const QString& List, const QString& Index, const QString& Name) {
      bool ok = false;
      const int i = attr(Index).toInt(&ok);
      const QString text = ok ? LanguageListName(List, i) : QString();
      return text.isEmpty() ? attr(Name) : text;
    };
    lbDataKind->setText(named(QStringLiteral("配置参数/数据极性"), dockey::DataPoleIndex, dockey::DataPole));
    lbOEKind->setText(named(QStringLiteral("配置参数/OE极性"), dockey::OEPoleIndex, dockey::OEPole));
    lbMemo->setText(attr(dockey::Address));
    LoadScreenPageSettings(root);
    if (TfmScreenDesign* design = screen->ScreenForm) {
      design->LEDScreen1->Clear();
      design->LEDScreen1->LEDBorder().SetBorderStyle(lbsNone);
      bool ok = false;
      const int step = attr(dockey::ZoomStep).toInt(&ok);
      design->LEDScreen1->SetStep(ok ? step : 1);
      design->FitWindow();
    }
    int maxSize = 1;
    for (int i = 0; i < root->ChildCount(); ++i) {
      const IFreeNode child = root->ChildNodes(i);
      bool ok = false;
      const int v = child->HasAttribute(dockey::MaxSize) ? child->GetAttribute(dockey::MaxSize).toInt(&ok) : 0;
      if (ok) maxSize = std::max(maxSize, v);
    }
    root->SetAttribute(dockey::MaxSize, QString::number(maxSize));
  } catch (const std::exception&) {
    if (!root->HasAttribute(dockey::MaxSize)) root->SetAttribute(dockey::MaxSize, QStringLiteral("1"));
  }
  ShowMaxSize(root);
}

void TfmMain::PopupMenu1Popup() {
  for (QAction* a : {N26, N25, N13, N14, N15, N16, N17}) a->setVisible(false);
  rz::TTreeNode* node = TreeView1->Selected();
  if (!node) return;
  switch (node->Level()) {
    case 0:
      N26->setVisible(true);
      N13->setVisible(true);
      break;
    case 1:
      for (QAction* a : {N25, N14, N15, N16, N17}) a->setVisible(true);
      N14->setEnabled(node->getPrevSibling() != nullptr);
      N15->setEnabled(node->getNextSibling() != nullptr);
      break;
    case 2: N17->setVisible(true); break;
    default: break;
  }
}

void TfmMain::rztbProgramClick() {
  rz::TTreeNode* screenNode = GetRootNode(TreeView1->Selected());
  TScreenData* screen = ScreenDataOf(screenNode);
  if (!screen) return;
  const QString base = LangText(QStringLiteral("系统参数/节目"));
  QString name;
  for (int n = 1;; ++n) {
    name = base + QString::number(n);
    bool used = false;
    for (int i = 0; i < screenNode->Count() && !used; ++i) used = screenNode->Item(i)->Text().compare(name, Qt::CaseInsensitive) == 0;
    if (!used) break;
  }
  rz::TTreeNode* node;
  {
    TLoadingScope loading(IsLoading);
    node = TreeView1->Items().AddChild(screenNode, name);
    auto data = std::make_unique<TNodeData>();
    const QString id = data->GUID();
    node->SetOwnedData(std::move(data));
    TProgramProps props;
    props.ID = id;
    props.Name = name;
    WriteProgramProps(screen->XML()->AddChild(dockey::Program), props);
    node->SetImageIndex(kImageProgram);
    node->SetSelectedIndex(kImageProgram);
    screenNode->Expand(false);
    TreeView1->SetSelected(node);
  }
  TreeView1Change(node);
  TreeView1->setFocus();
}

void TfmMain::MoveProgram(bool Up) {
  rz::TTreeNode* node = TreeView1->Selected();
  if (!node || node->Level() != 1) return;
  rz::TTreeNode* other = Up ? node->getPrevSibling() : node->getNextSibling();
  if (!other) return;
  {
    TLoadingScope loading(IsLoading);
    TScreenData* screen = ScreenDataOf(node);
    const IFreeNode a = FindChildByID(screen->XML(), NodeData(node)->GUID());
    const IFreeNode b = FindChildByID(screen->XML(), NodeData(other)->GUID());
    if (a && b) screen->XML()->SwapNode(a, b);
    rz::TTreeNode* parent = node->Parent();
    const int index = node->Index(), otherIndex = other->Index();
    const bool expanded = node->Expanded();
    QTreeWidgetItem* taken = parent->takeChild(index);
    parent->insertChild(otherIndex, taken);
    node->setExpanded(expanded);
    TreeView1->Items().ShapeChanged();
    GetRootNode(node)->Expand(false);
    TreeView1->SetSelected(node);
  }
  TreeView1Change(node);
}

void TfmMain::N14Click() { MoveProgram(true); }

void TfmMain::N15Click() { MoveProgram(false); }

void TfmMain::N17Click() {
  if (IsLoading) return;
  rz::TTreeNode* node = TreeView1->Selected();
  if (!node) return;
  if (node->Level() == 1) {
    // lifetime: the main window lives for the whole run; the box is modal, so the node stays
    if (AskQuestion(LangText(QStringLiteral("主界面元素/你确定要删除该节目"), {node->Text()}))) {
      TLoadingScope loading(IsLoading);
      TScreenData* screen = ScreenDataOf(node);
      const IFreeNode program = FindChildFromEnd(screen->XML(), NodeData(node)->GUID());
      node->Delete();
      if (program) screen->XML()->DeleteNode(program);
    }
  } else if (node->Level() == 2) {
    // lifetime: the main window lives for the whole run; the box is modal, so the node stays
    if (AskQuestion(LangText(QStringLiteral("主界面元素/你确定要删除该元素"), {node->Text()}))) {
      TLoadingScope loading(IsLoading);
      const IFreeNode program = GetProgramXML(node->Parent());
      const QString id = NodeData(node)->GUID();
      const IFreeNode area = program ? FindChildFromEnd(program, id) : IFreeNode();
      // The element that goes is the node's own, not whichever happens to be active.
      if (TfmScreenDesign* design = DesignOf(node)) {
        TLEDScreen* screen = design->LEDScreen1;
        for (int i = 0; i < screen->ElementCount(); ++i)
          if (SameID(screen->Element(i)->GUID(), id)) {
            screen->DeleteElement(screen->Element(i));
            break;
          }
      }
      node->Delete();
      if (area) program->DeleteNode(area);
    }
  }
  TreeView1->setFocus();
  TreeView1Change(TreeView1->Selected());
}

void TfmMain::SetPreviewLook(bool Previewing) {
  const QString text = LangText(Previewing ? QStringLiteral("工具栏/取消预览") : QStringLiteral("工具栏/预览"));
  rztbPreview->setToolTip(text);
  rztbPreview->SetCaption(text);
  rztbPreview->SetImageIndex(Previewing ? kImageCancelPreview : kImagePreview);
  for (QAction* a : menuBar()->actions()) a->setEnabled(!Previewing);
  PageControl1->setEnabled(!Previewing);
  TreeView1->setEnabled(!Previewing);
  // The other screens' areas take no clicks or drags meanwhile: a click would select its area in the
  // locked tree and unlock the toolbar, a drag would edit a screen while the preview runs.
  for (QMdiSubWindow* w : sbShow->subWindowList())
    if (auto* design = qobject_cast<TfmScreenDesign*>(w); design && !design->Preview())
      design->LEDScreen1->setEnabled(!Previewing);
  SetTbButtonsEnabled(TreeView1->isEnabled());
  rztbPreview->setEnabled(true);
}

void TfmMain::DeactivateArea(TfmScreenDesign* Design) {
  if (!Design) return;
  Design->LEDScreen1->SetActiveElement(nullptr);
  Design->LEDScreen1->Refresh();
  // Clearing the active area fires nothing, so the page boxes would keep the last area's pages.
  Design->UpdatePageCaption(nullptr);
}

void TfmMain::rztbPreviewClick() {
  TfmScreenDesign* design = DesignOf(TreeView1->Selected());
  if (!design) return;
  // Preview takes the areas' content as it starts (an endless scroll never looks again): what is still
  // waiting for its quiet time goes in first, as a save takes it.
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  if (!design->Preview()) FlushPendingEdits();
  design->SetPreview(!design->Preview());
  // Either way the areas went back to the page their effects start from.
  design->UpdatePageCaption(design->LEDScreen1->ActiveElement());
  SetPreviewLook(design->Preview());
  // The disabled tree hands its focus on, which may bring another screen forward: this one stays in front.
  sbShow->setActiveSubWindow(design);
}

void TfmMain::RzSizePanel1CanResize(int& NewWidth, bool& Resize) {
  if (NewWidth <= kTreePanelMin && NewWidth <= width()) {
    NewWidth = kTreePanelMin;
    Resize = true;
  }
}

void TfmMain::sbPreviousClick() {
  if (TfmScreenDesign* d = DesignOf(TreeView1->Selected())) d->SpeedButton2Click();
}

void TfmMain::sbNextClick() {
  if (TfmScreenDesign* d = DesignOf(TreeView1->Selected())) d->SpeedButton1Click();
}

void TfmMain::sbOriginalClick() {
  if (TfmScreenDesign* d = DesignOf(TreeView1->Selected())) d->SpeedButton3Click();
}

void TfmMain::sbEnlargeClick() {
  if (TfmScreenDesign* d = DesignOf(TreeView1->Selected())) d->SpeedButton4Click();
}

void TfmMain::sbNarrowClick() {
  if (TfmScreenDesign* d = DesignOf(TreeView1->Selected())) d->SpeedButton5Click();
}

}  // namespace tavrino
