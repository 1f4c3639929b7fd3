// Screen parameters of the main window: the dialog for new and existing screens, and imported
// parameter files.
#include <algorithm>

#include "app/base/guarded.h"
#include "app/device/devicedialog.h"
#include "app/dialogs/newscreen.h"
#include "app/main/mainwindow.h"
#include "app/main/screendesign.h"
#include "app/main/screenfiles.h"
#include "app/main/treenodedata.h"
#include "controls/composite/treeview.h"
#include "ledscreen/document/areabounds.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/document/screendoc_areas.h"
#include "ledscreen/screen/ledscreen.h"
#include "platform/system/dmservices.h"

namespace tavrino {
namespace {

int IntOf(const IFreeNode& Node, const QString& Name, int Default) {
  bool ok = false;
  const int v = Node->HasAttribute(Name) ? Node->GetAttribute(Name).trimmed().toInt(&ok) : 0;
  return ok ? v : Default;
}

}  // namespace

void TfmMain::InitScreenParams() {
  EditNewScreen = [this](TScreenProps& Props) {
    // lifetime: the main window lives for the whole run; a device dialog is modal and stays up until its command ends
    TfmNewScreen& dialog = NewScreenDialog();
    dialog.NewScreen(Props.DeviceName, Props.DeviceNO);
    dialog.setWindowTitle(LangText(QStringLiteral("菜单/新建显示屏")));
    if (ShowDialog(&dialog) != QDialog::Accepted) return false;
    dialog.GetScreenProps(Props);
    return true;
  };
  connect(N3, &QAction::triggered, this, [this] { RunGuarded([this] { N3Click(); }); });
  connect(mniN32, &QAction::triggered, this, [this] { RunGuarded([this] { mniN32Click(); }); });
}

TfmNewScreen& TfmMain::NewScreenDialog() {
  if (!fmNewScreen) {
    // lifetime: only builds: the boxes are in the handlers it connects, none of which runs here
    fmNewScreen = new TfmNewScreen(this);
    fmNewScreen->OnApplyToScreen = [this] { SetScreenParam(); };
  }
  return *fmNewScreen;
}

void TfmMain::N3Click() {
  // The dialog reads and writes the card.
  CheckLinkFree();
  if (!CheckScreenParamPass()) return;
  TScreenData* data = ScreenDataOf(TreeView1->Selected());
  if (!data) return;
  // lifetime: the main window lives for the whole run; a device dialog is modal and stays up until its command ends
  TfmNewScreen& dialog = NewScreenDialog();
  dialog.LoadScreen(data->XML());
  dialog.setWindowTitle(LangText(QStringLiteral("菜单/屏参设置")));
  if (ShowDialog(&dialog) == QDialog::Accepted) SetScreenParam();
}

void TfmMain::SetScreenParam() {
  if (!TreeView1->Selected() || !fmNewScreen) return;
  ApplyScreenParams(fmNewScreen->ScreenParams());
}

void TfmMain::mniN32Click() {
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  if (const IFreeNode root = ChooseScreenParamFile()) SetScreenParamFromXML(root);
}

void TfmMain::SetScreenParamFromXML(const IFreeNode& AXML) {
  if (!TreeView1->Selected()) return;
  ApplyScreenParams(ScreenParamsFromXML(AXML));
}

void TfmMain::ApplyScreenParams(const std::vector<std::pair<QString, QString>>& Params) {
  rz::TTreeNode* screen = GetRootNode(TreeView1->Selected());
  TScreenData* data = ScreenDataOf(screen);
  if (!data) return;
  // Before the design screen is emptied: its elements are what a pending edit is drawn on.
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  FlushPendingEdits();
  const IFreeNode root = data->XML();
  const int oldColours = ScreenTypeOf(root);
  const QString oldName = root->GetAttribute(dockey::DeviceName);
  QString deviceName = oldName;
  for (const auto& [name, value] : Params)
    if (name == dockey::DeviceName) deviceName = value;
  // The file follows a new name only; a refused one is refused before the screen changes.
  const QString fileName = deviceName == oldName ? data->FileName() : RenamedScreenFile(*data, deviceName);
  CheckScreenFileFree(*data, fileName);
  for (const auto& [name, value] : Params)
    if (name != dockey::CardLanguage) root->SetAttribute(name, value);
  if (TfmScreenDesign* design = data->ScreenForm) {
    design->UpdateTitle(nullptr);
  }
  if (!root->HasAttribute(dockey::ZoomStep)) root->SetAttribute(dockey::ZoomStep, QStringLiteral("1"));
  for (const auto& [name, value] : Params)
    if (name == dockey::CardLanguage) root->SetAttribute(name, value);
  // Every program's areas, not only the shown ones, so that the screen can be sent as it stands; the
  // design screen is built again from them.
  const int width = IntOf(root, dockey::ScreenWidth, 32), height = IntOf(root, dockey::ScreenHeight, 16);
  const auto sizeOf = [](const IFreeNode& Area) {
    return QSize(Area->GetAttribute(dockey::Width).trimmed().toInt(), Area->GetAttribute(dockey::Height).trimmed().toInt());
  };
  // Areas the pull had to leave on others, where no free place was: told at once, not first at sending.
  QStringList overlaps;
  for (const IFreeNode& program : ChildElements(root)) {
    std::vector<std::pair<IFreeNode, QSize>> words;
    for (const IFreeNode& area : ChildElements(program))
      if (AreaKindOf(area->NodeName()) == TAreaKind::akAnimateWord) words.emplace_back(area, sizeOf(area));
    const auto before = OverlappingAreaPairs(program);
    PullProgramAreasIn(program, ProgramClientRect(program, width, height));
    if (const QString stacked = NewOverlapsText(program, before); !stacked.isEmpty()) overlaps << stacked;
    // The card gets a cool word's animation as built: one cut smaller is built again for its new size.
    for (const auto& [area, size] : words)
      if (sizeOf(area) != size) RebuildCoolWordArea(area, nullptr);
  }
  if (TfmScreenDesign* design = data->ScreenForm) {
    // Emptied first: its areas would otherwise be snapped on the new size and written back unpulled;
    // the dispatch below builds the selected program again from the document.
    design->LEDScreen1->Clear();
    design->ProgramID.clear();
    design->SetScreenSize(width, height, IntOf(root, dockey::ZoomStep, 1));
    design->LEDScreen1->SetScreenType(ScreenTypeOf(root));
  }
  screen->SetText(deviceName);
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  MoveScreenFile(*data, fileName);
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  RecordRecentFile(data->FileName());
  FillFormatCombos();
  TreeView1->setFocus();
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  TreeView1Change(TreeView1->Selected());
  // The card reduces pictures for the colours it has: the stored results follow, so that the design
  // screen shows what the card gets.
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  if (ScreenTypeOf(root) != oldColours) ReduceImageAreasOf(root);
  if (!overlaps.isEmpty())
    if (const TDMServices* dm = TDMServices::Instance()) dm->ShowAlert(overlaps.join(u'\n'));
}

}  // namespace tavrino
