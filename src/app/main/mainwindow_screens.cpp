// Whole screens in the main window: attaching a screen's node and design window, the default screen,
// opening, saving and closing.
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>

#include "app/main/mainhelpers.h"
#include "app/dialogs/myrichedit.h"
#include "app/main/mainwindow.h"
#include "app/main/screendesign.h"
#include "app/main/screenfiles.h"
#include "app/main/treenodedata.h"
#include "controls/composite/treeview.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/document/screendoc_areas.h"
#include "ledscreen/screen/ledscreen.h"
#include "platform/system/dmservices.h"
#include "platform/system/filechooser.h"
#include "platform/system/folders.h"
#include "platform/system/trace.h"
#include "protocol/base/packstream.h"

namespace tavrino {
namespace {

// The default screen tells the card Chinese only for exactly the stock Chinese language file.
bool ChineseLanguage() {
  TDMServices* dm = TDMServices::Instance();
  const QString chinese = QStringLiteral("Language\\Chinese.xml");
  return !dm || dm->Ini().ReadString(QStringLiteral("Setting"), QStringLiteral("Language"), chinese) == chinese;
}

int IntAttribute(const IFreeNode& Node, const QString& Name, int Default) {
  bool ok = false;
  const int v = Node->HasAttribute(Name) ? Node->GetAttribute(Name).trimmed().toInt(&ok) : 0;
  return ok ? v : Default;
}

}  // namespace

int AreaNodeImage(const QString& NodeName) {
  const std::optional<TAreaKind> kind = AreaKindOf(NodeName);
  if (!kind) return -1;
  switch (*kind) {
    case TAreaKind::akSubtitle: return 66;
    case TAreaKind::akGif: return 65;
    case TAreaKind::akClock: return 61;
    case TAreaKind::akVirtualClock: return 67;
    case TAreaKind::akBackClock:
    case TAreaKind::akCount: return 62;
    case TAreaKind::akWeather: return 63;
    case TAreaKind::akPicture: return 64;
    case TAreaKind::akText: return 6;
    case TAreaKind::akVoice: return 68;
    case TAreaKind::akAnimateWord: return 58;
  }
  return -1;
}

rz::TTreeNode* TfmMain::AttachScreen(std::unique_ptr<TScreenData> Data, const QString& Caption) {
  TScreenData* data = Data.get();
  const IFreeNode root = data->XML();
  rz::TTreeNode* node = TreeView1->Items().Add(nullptr, root->GetAttribute(dockey::DeviceName));
  node->SetOwnedData(std::move(Data));
  node->SetImageIndex(kImageScreen);
  node->SetSelectedIndex(kImageScreen);

  auto* design = new TfmScreenDesign(this, FTimerMgr);
  sbShow->addSubWindow(design);
  design->move(0, 0);
  design->ScreenGUID = data->GUID();
  design->SetScreenNode(node);
  design->OnCloseScreenEvent = [this](TfmScreenDesign* Sender, rz::TTreeNode* ScreenNode) {
    return CloseScreen(Sender, ScreenNode);
  };
  design->OnElementMoveSize = [this](TfmScreenDesign* Sender, TLEDElement* Element) { ElementMoveSize(Sender, Element); };
  design->OnElementActive = [this](TfmScreenDesign* Sender, TLEDElement* Element) { ElementActive(Sender, Element); };
  design->setWindowTitle(Caption);
  if (!root->HasAttribute(dockey::ZoomStep)) root->SetAttribute(dockey::ZoomStep, QStringLiteral("1"));
  design->SetScreenSize(IntAttribute(root, dockey::ScreenWidth, 32), IntAttribute(root, dockey::ScreenHeight, 16),
                        IntAttribute(root, dockey::ZoomStep, 1));
  design->LEDScreen1->SetScreenType(ScreenTypeOf(root));
  data->ScreenForm = design;
  design->show();
  TreeView1->SetSelected(node);
  return node;
}

void TfmMain::CreateDefaultScreenNode() {
  TLoadingScope loading(IsLoading);
  if (FbIs485Net) DefaultUserID = 1;
  auto data = std::make_unique<TScreenData>(CreateDefaultScreen(ChineseLanguage()), NewNodeID());
  const QString name = data->XML()->GetAttribute(dockey::DeviceName);
  data->SetFileName(ScreenFileName(name));
  AttachScreen(std::move(data), LangText(QStringLiteral("系统参数/显示屏")) + QStringLiteral(":") + name);
}

bool TfmMain::OpenScreenFile(const QString& FileName, bool ShowErrors) {
  AddRecentFile(FileName);
  for (rz::TTreeNode* node = TreeView1->Items().GetFirstNode(); node; node = node->getNextSibling()) {
    const TScreenData* data = ScreenDataOf(node);
    if (data && data->FileName().compare(FileName, Qt::CaseInsensitive) == 0) {
      TreeView1->SetSelected(node);
      return true;
    }
  }
  IFreeNode root;
  try {
    root = LoadScreenDocument(FileName);
  } catch (const std::exception& e) {
    // Start-up goes on silently with the next file; the open command says why nothing opened.
    DebugPrint("Open screen file:", FileName, QString::fromUtf8(e.what()));
    if (ShowErrors) ShowError(QString::fromUtf8(e.what()));
    return false;
  }
  TLoadingScope loading(IsLoading);
  auto data = std::make_unique<TScreenData>(root, EnsureScreenID(root));
  data->SetFileName(FileName);
  if (FbIs485Net) DefaultUserID = IntAttribute(root, dockey::DeviceNO, 0);
  rz::TTreeNode* screen =
      AttachScreen(std::move(data), LangText(QStringLiteral("主界面元素/屏幕名字")) + root->GetAttribute(dockey::DeviceName));
  // Tables imported into the subtitle offer the colours this screen can light.
  MyRichEdit1->ColorType = ScreenTypeOf(root);
  for (int p = 0; p < root->ChildCount(); ++p) {
    const IFreeNode program = root->ChildNodes(p);
    rz::TTreeNode* programNode = TreeView1->Items().AddChild(screen, program->GetAttribute(dockey::Name));
    programNode->SetOwnedData(std::make_unique<TNodeData>(program->GetAttribute(dockey::ID)));
    programNode->SetImageIndex(kImageProgram);
    programNode->SetSelectedIndex(kImageProgram);
    for (int a = 0; a < program->ChildCount(); ++a) {
      const IFreeNode area = program->ChildNodes(a);
      rz::TTreeNode* areaNode = TreeView1->Items().AddChild(programNode, area->GetAttribute(dockey::Name));
      areaNode->SetOwnedData(std::make_unique<TNodeData>(area->GetAttribute(dockey::ID)));
      const int image = AreaNodeImage(area->NodeName());
      if (image >= 0) {
        areaNode->SetImageIndex(image);
        areaNode->SetSelectedIndex(image);
      }
    }
  }
  screen->Expand(true);
  return true;
}

void TfmMain::O2Click() {
  QDir().mkpath(DevicesDir());
  const QString name = ChooseFile({TFileDialogKind::fdOpen, QString(), DevicesDir(), kScreenFileFilter});
  // The pages follow the opened screen at once.
  if (!name.isEmpty() && OpenScreenFile(name, true)) TreeView1Change(TreeView1->Selected());
}

void TfmMain::SaveScreen(TScreenData& Data) {
  QDir().mkpath(QFileInfo(Data.FileName()).absolutePath());
  Data.XML()->SaveToFile(Data.FileName());
}

void TfmMain::S2Click() {
  TScreenData* data = ScreenDataOf(TreeView1->Selected());
  if (!data) return;
  AddRecentFile(data->FileName());
  SaveScreen(*data);
}

void TfmMain::SaveAll() {
  for (rz::TTreeNode* node = TreeView1->Items().GetFirstNode(); node; node = node->getNextSibling())
    if (TScreenData* data = ScreenDataOf(node)) SaveScreen(*data);
}

bool TfmMain::CloseScreen(TfmScreenDesign* Sender, rz::TTreeNode* ScreenNode) {
  TScreenData* data = ScreenDataOf(ScreenNode);
  if (!data) return true;
  // The close box of a screen used to drop its unsaved edits; they are kept as closing the program keeps them.
  try {
    SaveScreen(*data);
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()));
    return false;
  }
  // A closed screen is not reopened at the next start.
  RemoveUnclosedFile(data->FileName());
  {
    TLoadingScope loading(IsLoading);
    data->ScreenForm = nullptr;
    ScreenNode->Delete();
  }
  TreeView1Change(nullptr);
  return true;
}

void TfmMain::N13Click() {
  if (TfmScreenDesign* design = DesignOf(TreeView1->Selected())) design->close();
}

void TfmMain::SelectFirstItem() {
  {
    TLoadingScope loading(IsLoading);
    rz::TTreeNode* node = TreeView1->Items().GetFirstNode();
    if (node) {
      TreeView1->setFocus();
      rz::TTreeNode* program = node->getFirstChild();
      TreeView1->SetSelected(program ? (program->getFirstChild() ? program->getFirstChild() : program) : node);
    }
  }
  TreeView1Change(TreeView1->Selected());
}

}  // namespace tavrino
