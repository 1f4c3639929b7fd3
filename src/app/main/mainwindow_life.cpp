// The main window's part in the life of the process: the update check, the updater's messages and
// the close.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>

#include <QMdiArea>
#include <queue>

#include "app/base/shutdownwatchdog.h"
#include "app/main/mainhelpers.h"
#include "app/main/mainwindow.h"
#include "app/main/screendesign.h"
#include "app/main/treenodedata.h"
#include "controls/composite/treeview.h"
#include "platform/system/trace.h"
#include "protocol/connection/dm.h"

namespace tavrino {
namespace {

const QString kSetting = QStringLiteral("Setting");

}  // namespace

void TfmMain::tmr1Timer() {
  tmr1->stop();
  TDMServices* dm = TDMServices::Instance();
  if (!dm) return;
  const auto handle = uint32_t(winId());
  if (dm->Ini().ReadBool(kSetting, QStringLiteral("AutoUpdate"), true)) StartUpdater(4, handle, 0, QString());
  if (dm->Ini().ReadBool(kSetting, QStringLiteral("DefaultUpgrade"), false)) StartUpdater(1, handle, 0, QString());
}

void TfmMain::WMUserMessage(int WParam, qintptr LParam) {
  TDMServices* dm = TDMServices::Instance();
  switch (WParam) {
    case 1: {
      // The design window that was clicked: select the program it shows.
      TfmScreenDesign* design = nullptr;
      for (QMdiSubWindow* w : sbShow->subWindowList())
        if (reinterpret_cast<qintptr>(w) == LParam) design = qobject_cast<TfmScreenDesign*>(w);
      // While a screen previews the tree is locked on it: a click on another screen moves nothing, or the
      // preview button would follow that screen and unlock the editing with the preview still running.
      if (!design || design->Preview() || !design->ScreenNode() || !TreeView1->isEnabled()) break;
      std::queue<rz::TTreeNode*> pending;
      pending.push(design->ScreenNode());
      while (!pending.empty()) {
        rz::TTreeNode* node = pending.front();
        pending.pop();
        const TNodeData* data = NodeData(node);
        if (node->Level() == 1 && data && data->GUID().compare(design->ProgramID, Qt::CaseInsensitive) == 0) {
          TreeView1->SetSelected(node);
          break;
        }
        for (int i = 0; i < node->Count(); ++i) pending.push(node->Item(i));
      }
      break;
    }
    case 2: rztbPreviewClick(); break;
    case 9998: Fautoupdatehandl = uint32_t(LParam); break;
    case 9999:
      if (!dm || (LParam != 0 && LParam != 1)) break;
      dm->Ini().WriteString(kSetting, QStringLiteral("DefaultUpgrade"), LParam == 0 ? QStringLiteral("1") : QStringLiteral("0"));
      dm->Ini().WriteString(kSetting, QStringLiteral("autoupdate"), QStringLiteral("0"));
      break;
    default: break;
  }
}

void TfmMain::FormCloseQuery(bool& CanClose) {
  // A screen that cannot be written would lose its edits without a word: the user decides.
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  const QStringList failed = SaveAllForClose();
  if (!failed.isEmpty()) {
    const QString question =
        LangText(QStringLiteral("提示框/保存失败仍关闭"), {QStringLiteral("\n\n") + failed.join(QLatin1Char('\n'))});
    // lifetime: the main window lives for the whole run
    if (!AskQuestion(question)) {
      CanClose = false;
      return;
    }
  }
  if (TDM* dm = TDM::Instance()) {
    dm->IsCancelCheckCOM = true;  // connection checks still pending give up
    dm->LED().Abort();
  }
  // Settings that cannot be written are not worth the user's screens or the close itself: one message,
  // then the close goes on.
  try {
    WriteSettings();
  } catch (const std::exception& e) {
    // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
    ShowSettingsFailure(e);
  }
  CanClose = true;
  // The updater would be told here through the window it reported (Fautoupdatehandl); no updater
  // runs on this platform, so there is never one to tell.
  if (FWatchdog) FWatchdog->Arm();
}

void TfmMain::closeEvent(QCloseEvent* event) {
  bool canClose = true;
  FormCloseQuery(canClose);
  if (canClose)
    event->accept();
  else
    event->ignore();
}

void TfmMain::E1Click() {
  // Exiting from the menu saves and closes exactly like the close box.
  if (close()) QCoreApplication::quit();
}

}  // namespace tavrino
