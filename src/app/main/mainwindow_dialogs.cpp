// The main window's small dialogs and the key sequence that opens the serial monitor.
#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/base/coloregg.h"
#include "app/dialogs/smalldialogs.h"
#include "app/main/mainwindow.h"
#include "protocol/connection/serialmon.h"

namespace tavrino {

void TfmMain::InitDialogs() {
  ShowDialog = [](QDialog* Dialog) { return Dialog->exec(); };
  connect(N4, &QAction::triggered, this, &TfmMain::N4Click);
  ColorEgg1 = new TColorEgg(this);
  ColorEgg1->SetHotKeyList({QStringLiteral("Q"), QStringLiteral("Z"), QStringLiteral("V"), QStringLiteral("K"),
                            QStringLiteral("P")});
  ColorEgg1->OnGetEgg = [this](QObject*) { ColorEgg1GetEgg(); };
  ColorEgg1->SetActive(true);
}

void TfmMain::N4Click() {
  if (!AboutBox) AboutBox = new TAboutBox(this);
  ShowDialog(AboutBox);
}

bool TfmMain::CheckScreenParamPass() {
  if (!fmCheckPass) {
    fmCheckPass = new TfmCheckPass(this);
    fmCheckPass->SetPassWord(QStringLiteral("594"));
  }
  if (!FSetPass && ShowDialog(fmCheckPass) != QDialog::Accepted) return false;
  FSetPass = true;
  return true;
}

void TfmMain::ColorEgg1GetEgg() {
  for (QMdiSubWindow* w : sbShow->subWindowList())
    if (qobject_cast<TfmSerialMon*>(w->widget()) && w->isVisible() && w->windowTitle() == QStringLiteral("串口信息"))
      return;
  auto* monitor = new TfmSerialMon;
  fmSerialMon = monitor;
  const QSize client = monitor->size();
  QMdiSubWindow* window = sbShow->addSubWindow(monitor);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->show();
  // Shown, the frame takes the size of the content's hint; the monitor keeps its own client size.
  window->resize(window->size() - monitor->size() + client);
  window->move(0, 0);
  window->raise();
}

}  // namespace tavrino
