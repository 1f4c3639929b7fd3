// The main window's entries to the brightness, timed power and firmware upgrade dialogs.
#include <QAction>

#include "app/base/guarded.h"
#include "app/device/autopoweroff.h"
#include "app/device/devicedialog.h"
#include "app/device/lightset.h"
#include "app/device/updateform.h"
#include "app/dialogs/smalldialogs.h"
#include "app/main/mainwindow.h"
#include "controls/widgets/toolbutton.h"

namespace tavrino {

void TfmMain::InitDeviceCommands() {
  connect(N28, &QAction::triggered, this, [this] { RunGuarded([this] { N28Click(); }); });
  rztbLight->OnClick = [this](QObject*) { RunGuarded([this] { N28Click(); }); };
  connect(N29, &QAction::triggered, this, [this] { RunGuarded([this] { N29Click(); }); });
  connect(N5, &QAction::triggered, this, [this] { RunGuarded([this] { N5Click(); }); });
}

TfmLightSet& TfmMain::LightSetDialog() {
  if (!fmLightSet) fmLightSet = new TfmLightSet(this);
  return *fmLightSet;
}

TfmAutoPowerOff& TfmMain::AutoPowerOffDialog() {
  if (!fmAutoPowerOff) fmAutoPowerOff = new TfmAutoPowerOff(this);
  return *fmAutoPowerOff;
}

TfmUpdateForm& TfmMain::UpdateFormDialog() {
  if (!fmUpdateForm) fmUpdateForm = new TfmUpdateForm(this);
  return *fmUpdateForm;
}

void TfmMain::N28Click() {
  const IFreeNode screen = ScreenDocument();
  if (!screen) return;
  // lifetime: the main window lives for the whole run; a device dialog is modal and stays up until its command ends
  TfmLightSet& dialog = LightSetDialog();
  // lifetime: the main window lives for the whole run; a device dialog is modal and stays up until its command ends
  RunDeviceDialog(dialog, [&] {
    dialog.FN = screen;
    dialog.InitData();
  });
  // The dialog writes the screen's document: the screen page shows what it wrote.
  LoadScreenPageSettings(screen);
}

void TfmMain::N29Click() {
  const IFreeNode screen = ScreenDocument();
  if (!screen) return;
  // lifetime: the main window lives for the whole run; a device dialog is modal and stays up until its command ends
  TfmAutoPowerOff& dialog = AutoPowerOffDialog();
  // lifetime: the main window lives for the whole run; a device dialog is modal and stays up until its command ends
  RunDeviceDialog(dialog, [&] {
    dialog.FN = screen;
    dialog.InitData();
  });
  LoadScreenPageSettings(screen);
}

void TfmMain::N5Click() {
  CheckLinkFree();
  // A prompt of its own: the screen parameters' prompt keeps its password and its once-per-run answer.
  if (!fmUpdatePass) {
    fmUpdatePass = new TfmCheckPass(this);
    fmUpdatePass->SetPassWord(QStringLiteral("wq4715"));
  }
  if (ShowDialog(fmUpdatePass) != QDialog::Accepted) return;
  ShowDialog(&UpdateFormDialog());
}

}  // namespace tavrino
