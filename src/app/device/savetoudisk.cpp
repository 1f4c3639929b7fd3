#include "app/device/savetoudisk.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <deque>
#include <utility>

#include "app/base/followlanguage.h"
#include "app/device/formbuild.h"
#include "controls/composite/checktree.h"
#include "controls/shell/shelldialogs.h"
#include "controls/widgets/button.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/combobox.h"
#include "platform/base/errors.h"
#include "platform/shellns/mountwatcher.h"
#include "platform/shellns/shellenv.h"
#include "platform/system/dmservices.h"
#include "protocol/connection/dm.h"
#include "protocol/send/sendprogram.h"
#include "protocol/send/udiskexport.h"

namespace tavrino {
namespace {

const QString kSetting = QStringLiteral("Setting");

struct TRememberedBox {
  rz::TRzCheckBox* TfmSaveToUDisk::*Box;
  const char* Key;
  bool Default;
};
// Kept on purpose from one export to the next and across runs; the WiFi box is not among them.
const TRememberedBox kRemembered[] = {
    {&TfmSaveToUDisk::cbScreenParam, "USBScreenParam", true},
    {&TfmSaveToUDisk::cbLightSet, "USBLightSet", false},
    {&TfmSaveToUDisk::cbStateSet, "USBStateSet", false},
    {&TfmSaveToUDisk::cbTimeSet, "USBTimeSet", false},
    {&TfmSaveToUDisk::cbClearScreen, "USBClearScreen", true},
};

QString MountText(const QByteArray& Path) { return QFile::decodeName(Path); }

}  // namespace

TfmSaveToUDisk::TfmSaveToUDisk(QWidget* parent) : TDeviceDialog(parent) {
  setObjectName(QStringLiteral("fmSaveToUDisk"));
  setWindowTitle(QStringLiteral("保存到U盘"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
  setFixedSize(352, 380);

  Label1 = MakeLabel(this, "Label1", 12, 14, 90);
  ComboBox1 = MakeControl<rz::TRzComboBox>(this, "ComboBox1", 104, 12, 236, 22);
  ckTreeView = MakeCheckTree(this, "ckTreeView", 12, 44, 328, 204, true);
  cbScreenParam = MakeControl<rz::TRzCheckBox>(this, "cbScreenParam", 16, 258, 150, 20);
  cbLightSet = MakeControl<rz::TRzCheckBox>(this, "cbLightSet", 184, 258, 150, 20);
  cbStateSet = MakeControl<rz::TRzCheckBox>(this, "cbStateSet", 16, 282, 150, 20);
  cbTimeSet = MakeControl<rz::TRzCheckBox>(this, "cbTimeSet", 184, 282, 150, 20);
  cbClearScreen = MakeControl<rz::TRzCheckBox>(this, "cbClearScreen", 16, 306, 150, 20);
  RzCbSetWifi = MakeControl<rz::TRzCheckBox>(this, "RzCbSetWifi", 184, 306, 150, 20);
  RzButton1 = MakeControl<rz::TRzButton>(this, "RzButton1", 168, 342, 80, 27);
  RzButton2 = MakeControl<rz::TRzButton>(this, "RzButton2", 260, 342, 80, 27);
  RzSelectFolderDialog1 = new rz::TRzSelectFolderDialog(this);
  RzSelectFolderDialog1->setObjectName(QStringLiteral("RzSelectFolderDialog1"));

  RzButton1->OnClick = Guarded([this] { RzButton1Click(); });
  RzButton2->OnClick = Guarded([this] { RzButton2Click(); });
  connect(&shellns::TMountWatcher::Instance(), &shellns::TMountWatcher::DeviceChange, this,
          [this](uint32_t event, const QByteArray&) { WMDeviceChange(event); });

  Event1 = FollowLanguage(this, [this] { LoadLanguage(); });
  ListRemovableDrives();
  cbScreenParam->SetChecked(true);
  if (TDMServices* dm = TDMServices::Instance())
    for (const TRememberedBox& r : kRemembered)
      (this->*r.Box)->SetChecked(dm->Ini().ReadBool(kSetting, QLatin1String(r.Key), r.Default));
}

TfmSaveToUDisk::~TfmSaveToUDisk() = default;

void TfmSaveToUDisk::LoadLanguage() {
  setWindowTitle(LangText(QStringLiteral("保存到U盘界面/标题")));
  RzButton1->SetCaption(LangText(QStringLiteral("保存到U盘界面/确定按钮")));
  RzButton2->SetCaption(LangText(QStringLiteral("保存到U盘界面/取消按钮")));
  Label1->setText(LangText(QStringLiteral("保存到U盘界面/请选择U盘")));
  cbScreenParam->SetCaption(LangText(QStringLiteral("保存到U盘界面/屏参")));
  cbLightSet->SetCaption(LangText(QStringLiteral("保存到U盘界面/亮度设置")));
  cbStateSet->SetCaption(LangText(QStringLiteral("保存到U盘界面/定时开关机")));
  cbTimeSet->SetCaption(LangText(QStringLiteral("保存到U盘界面/校时")));
  cbClearScreen->SetCaption(LangText(QStringLiteral("保存到U盘界面/节目清除")));
  RzCbSetWifi->SetCaption(LangText(QStringLiteral("通讯设置界面/wifi设置")));
  // The "none found" text follows the language too.
  if (ComboBox1->Count() == 0) ShowNoDrive();
}

void TfmSaveToUDisk::ShowNoDrive() {
  FNoDriveNote = LangText(QStringLiteral("保存到U盘界面/未找到U盘"));
  ComboBox1->ForceText(FNoDriveNote);
}

void TfmSaveToUDisk::ListRemovableDrives() {
  ComboBox1->Clear();
  for (const shellns::TShellMount& m : shellns::ShellEnvironment().Mounts()) {
    if (m.Type != shellns::TDriveType::Removable) continue;
    const QString label =
        m.Label.isEmpty() ? LangText(QStringLiteral("保存到U盘界面/可移动磁盘")) : m.Label.toUpper();
    ComboBox1->Add(label + u'(' + MountText(m.Path) + u')');
  }
  if (ComboBox1->Count() == 0)
    ShowNoDrive();
  else
    ComboBox1->SetItemIndex(0);
}

void TfmSaveToUDisk::WMDeviceChange(uint32_t Event) {
  if (Event == shellns::DBT_DEVICEARRIVAL || Event == shellns::DBT_DEVICEREMOVECOMPLETE) ListRemovableDrives();
}

QString TfmSaveToUDisk::GetDriveFromItem(const QString& Item) const {
  // A mount point is absolute: the item's last part from "(/" on, without the closing ")".
  if (!Item.endsWith(u')')) return {};
  const qsizetype at = Item.indexOf(QStringLiteral("(/"));
  if (at < 0) return {};
  return Item.mid(at + 1, Item.size() - at - 2);
}

void TfmSaveToUDisk::SetTreeView(rz::TRzCustomTreeView* Value) {
  FTreeView = Value;
  ckTreeView->Items().Clear();
  if (!Value) return;
  ckTreeView->SetImages(Value->Images());
  rz::TTreeNode* screen = Value->Selected() ? Value->Selected() : Value->Items().GetFirstNode();
  if (!screen) return;
  while (screen->Parent()) screen = screen->Parent();
  rz::TTreeNodes& items = ckTreeView->Items();
  items.BeginUpdate();
  const auto copy = [&items](rz::TTreeNode* parent, rz::TTreeNode* source) {
    rz::TTreeNode* node = items.AddChildObject(parent, source->Text(), source);
    node->SetImageIndex(source->ImageIndex());
    node->SetSelectedIndex(source->SelectedIndex());
    return node;
  };
  rz::TTreeNode* root = copy(nullptr, screen);
  std::deque<std::pair<rz::TTreeNode*, rz::TTreeNode*>> pending{{screen, root}};
  while (!pending.empty()) {
    const auto [source, target] = pending.front();
    pending.pop_front();
    for (int i = 0; i < source->Count(); ++i) pending.emplace_back(source->Item(i), copy(target, source->Item(i)));
  }
  items.EndUpdate();
  root->Expand(true);
  ckTreeView->SetAllNodes(rz::csChecked);
}

TWifiSettings TfmSaveToUDisk::WifiSettings() const {
  // As 通讯设置 saved them, or a WiFi search stored them: not what its boxes hold unsaved.
  const TWifiSettings w = WifiSettingsFromIni();
  if (w.Port < 0 || w.Port > 0xFFFF) throw Exception(LangText(QStringLiteral("通讯设置界面/端口无效")));
  return w;
}

void TfmSaveToUDisk::RzButton1Click() {
  TUDiskExportOptions options;
  for (rz::TTreeNode* node : ckTreeView->Items().Flat()) {
    // A program with an area left out is not written at all.
    if (node->StateIndex() != rz::csChecked || node->Level() != 1) continue;
    // The program by its "编号", not by its place among the screen's children, which may hold more.
    auto* program = static_cast<rz::TTreeNode*>(node->Data);
    const IFreeNode xml = program && ProgramXML ? ProgramXML(program) : IFreeNode();
    if (xml) options.Programs.push_back({xml, node->Index()});
  }
  options.ScreenParam = cbScreenParam->Checked();
  options.LightSet = cbLightSet->Checked();
  options.StateSet = cbStateSet->Checked();
  options.TimeSet = cbTimeSet->Checked();
  options.ClearScreen = cbClearScreen->Checked();
  options.SetWifi = RzCbSetWifi->Checked();
  TDMServices* dm = TDMServices::Instance();
  // Ticked areas of a program ticked only in part write nothing: such a choice is no choice, rather than
  // an empty file reported as exported.
  if (options.Programs.empty() && !options.ScreenParam && !options.LightSet && !options.StateSet &&
      !options.TimeSet && !options.ClearScreen && !options.SetWifi) {
    if (dm) dm->ShowAlert(LangText(QStringLiteral("保存到U盘界面/至少应该选择一个节目")));
    return;
  }
  if (!ScreenXML || !Sender) return;
  if (options.SetWifi) options.Wifi = WifiSettings();

  struct TEnableSave {
    rz::TRzButton* Button;
    ~TEnableSave() { Button->setEnabled(true); }
  } enableSave{RzButton1};
  // lifetime: the main window keeps this modal dialog for the whole run
  if (SaveAll) SaveAll();
  RzButton1->setEnabled(false);

  QString target = GetDriveFromItem(ComboBox1->Text());
  // A folder typed into the box is where the file goes; the picker is for an empty box or its own note.
  const QString typed = ComboBox1->Text().trimmed();
  if (target.isEmpty() && !typed.isEmpty() && ComboBox1->IndexOf(ComboBox1->Text()) < 0 &&
      ComboBox1->Text() != FNoDriveNote)
    target = typed;
  if (target.isEmpty()) {
    if (!RzSelectFolderDialog1->Execute()) return;
    target = RzSelectFolderDialog1->SelectedPathName();
    if (target.isEmpty()) return;
  }
  // A volume pulled out after it was listed: say so rather than end without a word.
  if (!QFileInfo(target).isDir()) {
    if (dm) dm->ShowAlert(LangText(QStringLiteral("保存到U盘界面/目标不存在"), {target}));
    return;
  }
  QString file;
  {
    // Every frame built goes to the file until the export ends: the link is the export's meanwhile.
    const TCommand command(*this);
    file = SaveToUDisk(*Sender, ScreenXML, target, options);
  }
  if (file.isEmpty()) {
    if (dm) dm->ShowAlert(LangText(QStringLiteral("保存到U盘界面/目标不存在"), {target}));
    return;
  }
  if (dm) {
    // lifetime: a dialog the main window keeps for the whole run; modal, nothing frees it while the box shows
    dm->ShowInfo(LangText(QStringLiteral("保存到U盘界面/U盘文件")) + file +
                 LangText(QStringLiteral("保存到U盘界面/导出成功")));
  }
  RzButton1->setEnabled(true);
  done(1);
}

void TfmSaveToUDisk::RzButton2Click() {
  if (TDM* dm = TDM::Instance()) dm->LED().Abort();
  done(2);
}

void TfmSaveToUDisk::FormClose() {
  TDMServices* dm = TDMServices::Instance();
  if (!dm) return;
  // Only the boxes the user changed: a box left as stored, or at its default, is not written.
  for (const TRememberedBox& r : kRemembered) {
    const bool checked = (this->*r.Box)->Checked();
    if (checked != dm->Ini().ReadBool(kSetting, QLatin1String(r.Key), r.Default))
      dm->Ini().WriteBool(kSetting, QLatin1String(r.Key), checked);
  }
}

void TfmSaveToUDisk::done(int r) {
  // Closed only once the export has ended: the boxes are written then.
  if (!Busy()) FormClose();
  TDeviceDialog::done(r);
}

}  // namespace tavrino
