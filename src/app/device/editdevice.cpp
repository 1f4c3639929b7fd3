/*
 * Gives a listed card a readable name, identified by its FMac address. Each show refills the
 * address list from the connection manager's FDeviceList and takes the first card's name from
 * there; choosing another address looks its name up in the ini file. OK writes the name to both
 * places, so the list in memory and the stored section agree, and then has the device menu
 * rebuilt.
 */
#include "app/device/editdevice.h"

#include <QLabel>

#include "app/base/followlanguage.h"
#include "app/device/formbuild.h"
#include "controls/widgets/button.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/edit.h"
#include "protocol/connection/dm.h"

namespace tavrino {
namespace {

const QString kMacList = QStringLiteral("MacList");

}  // namespace

TfrmEditDevice::TfrmEditDevice(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmEditDevice"));
  setWindowTitle(QStringLiteral("添加设备备注"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
  setFixedSize(300, 140);
  lblIpList = MakeLabel(this, "lblIpList", 16, 20, 70);
  cbbWifMacList = MakeControl<rz::TRzComboBox>(this, "cbbWifMacList", 90, 18, 190, 22);
  lbl1 = MakeLabel(this, "lbl1", 16, 56, 70);
  edtWifiName = MakeControl<rz::TRzEdit>(this, "edtWifiName", 90, 54, 190, 22);
  btnOk = MakeControl<rz::TRzButton>(this, "btnOk", 112, 96, 80, 27);
  btnClose = MakeControl<rz::TRzButton>(this, "btnClose", 200, 96, 80, 27);
  cbbWifMacList->OnChange = Guarded([this] { cbbWifMacListChange(); });
  btnOk->OnClick = Guarded([this] { btnOkClick(); });
  btnClose->OnClick = [this](QObject*) { close(); };
  Event1 = FollowLanguage(this, [this] { LoadLanguage(); });
}

void TfrmEditDevice::LoadLanguage() {
  const auto text = [](const char* Key) { return LangText(QStringLiteral("添加设备备注界面/") + QString::fromUtf8(Key)); };
  setWindowTitle(text("标题"));
  lblIpList->setText(text("卡ID"));
  lbl1->setText(text("备注"));
  btnOk->SetCaption(text("确定"));
  btnClose->SetCaption(text("关闭"));
}

void TfrmEditDevice::showEvent(QShowEvent* event) {
  // Filled at every show, so the list follows cards found or dropped since the last one.
  RefreshNetPortList();
  QDialog::showEvent(event);
}

void TfrmEditDevice::RefreshNetPortList() {
  cbbWifMacList->Clear();
  TDM* dm = TDM::Instance();
  if (!dm) return;
  const TDeviceList& list = dm->LED().FDeviceList;
  for (int i = 0; i < list.Count(); ++i) cbbWifMacList->Add(list.Object(i).FMac);
  if (list.IsEmpty()) return;
  cbbWifMacList->SetItemIndex(0);
  edtWifiName->SetText(list.Object(0).FName);
}

void TfrmEditDevice::cbbWifMacListChange() {
  IniFile& ini = TDM::Instance()->Ini();
  const QStringList keys = ini.ReadSection(kMacList);
  // With no remark stored for any card the edit is emptied.
  if (keys.isEmpty()) {
    edtWifiName->SetText(QString());
    return;
  }
  for (const QString& key : keys)
    if (key == cbbWifMacList->Text()) edtWifiName->SetText(ini.ReadString(kMacList, key, QStringLiteral("LED")));
}

void TfrmEditDevice::btnOkClick() {
  TDM* dm = TDM::Instance();
  const QString remark = edtWifiName->Text();
  // An empty remark ends here, before the list or the ini file is touched.
  if (remark.isEmpty()) {
    dm->ShowAlert(LangText(QStringLiteral("添加设备备注界面/备注不能为空")));
    return;
  }
  TDeviceList& list = dm->LED().FDeviceList;
  for (int i = 0; i < list.Count(); ++i) {
    TDeveicInfo& info = list.Object(i);
    // The loop does not stop at the first match: if two entries carried the same address, both
    // would get the remark.
    if (info.FMac != cbbWifMacList->Text()) continue;
    info.FName = remark;
    dm->Ini().WriteString(kMacList, info.FMac, remark);
    // lifetime: the main window keeps this modal dialog for the whole run
    dm->ShowInfo(LangText(QStringLiteral("添加设备备注界面/设置成功")));
  }
  // With a single card the remark is stored but the menu is not rebuilt. The handler is tested
  // too, since calling an empty std::function throws.
  if (list.Count() > 1 && OnDeviceMenuChanged) OnDeviceMenuChanged();
}

}  // namespace tavrino
