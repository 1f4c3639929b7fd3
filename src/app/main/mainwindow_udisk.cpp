// The main window's entries to the USB-disk export and to the group commands.
#include <QAction>

#include "app/base/guarded.h"
#include "app/device/devicedialog.h"
#include "app/device/savetoudisk.h"
#include "app/device/sendcommand.h"
#include "app/main/mainwindow.h"
#include "controls/composite/treeview.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/toolbutton.h"
#include "protocol/send/sendprogram.h"

namespace tavrino {

void TfmMain::InitUDiskCommands() {
  rztbUSB->OnClick = [this](QObject*) { RunGuarded([this] { rztbUSBClick(); }); };
  connect(U1, &QAction::triggered, this, [this] { RunGuarded([this] { rztbUSBClick(); }); });
  connect(miSendAllCommand, &QAction::triggered, this, [this] { RunGuarded([this] { miSendAllCommandClick(); }); });
}

TfmSaveToUDisk& TfmMain::SaveToUDiskDialog() {
  if (!fmSaveToUDisk) fmSaveToUDisk = new TfmSaveToUDisk(this);
  return *fmSaveToUDisk;
}

TfmSendCommand& TfmMain::SendCommandDialog() {
  if (!fmSendCommand) fmSendCommand = new TfmSendCommand(this);
  return *fmSendCommand;
}

void TfmMain::rztbUSBClick() {
  if (FDevicesFinding) return;
  // An export sends its frames into a file through the link: none while the link is another's.
  CheckLinkFree();
  const IFreeNode screen = ScreenDocument();
  if (!screen) return;
  TfmSaveToUDisk& dialog = SaveToUDiskDialog();
  TProgramSender& sender = Sender();
  sender.FbIs485Net = FbIs485Net;
  dialog.Sender = &sender;
  dialog.SaveAll = [this] { SaveAll(); };
  dialog.ProgramXML = [this](rz::TTreeNode* Program) { return GetProgramXML(Program); };
  dialog.ScreenXML = screen;
  dialog.SetTreeView(TreeView1);
  // The five setting boxes are remembered settings (the dialog keeps them in the ini file); the WiFi box is
  // not: every export starts without the WiFi parameters, as the first did.
  dialog.RzCbSetWifi->SetChecked(false);
  dialog.exec();
}

void TfmMain::miSendAllCommandClick() {
  // Opens without a screen too: the clock and clear-screen commands need none.
  const IFreeNode screen = ScreenDocument();
  // lifetime: the main window lives for the whole run; a device dialog is modal and stays up until its command ends
  TfmSendCommand& dialog = SendCommandDialog();
  RunDeviceDialog(dialog, [&] {
    dialog.ScreenXML = screen;
    dialog.Now = [this] { return Sender().Now(); };
    dialog.ProgressShow = &ProgressShow();
    dialog.TreeImages = TreeView1->Images();
  });
}

}  // namespace tavrino
