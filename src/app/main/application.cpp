#include "app/main/application.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <memory>

#include "app/base/filedialogs.h"
#include "app/base/messageboxes.h"
#include "app/base/shutdownwatchdog.h"
#include "app/base/singleinstance.h"
#include "app/main/mainwindow.h"
#include "controls/base/beep.h"
#include "platform/graphics/fontsubst.h"
#include "platform/system/trace.h"
#include "protocol/base/callthread.h"
#include "protocol/connection/dm.h"
#include "richtext/base/rvunits.h"
#include "richtext/table/rvtablestartup.h"

namespace tavrino {

void ConnectRichTextBeep() {
  rv::RVBeepHook = [] { rz::Beep(); };
}

int RunApplication(const TRunOptions& Options) {
  // No organisation name: Qt would put it in front of the application's folders a second time
  // ("~/.config/tavrino/tavrino").
  QCoreApplication::setApplicationName(QStringLiteral("tavrino"));
  InitDebugMode();

  QPointer<TfmMain> window;
  TSingleInstance instance(Options.LockFile, Options.ServerName);
  instance.OnShowRequest = [&window] {
    if (!window) return;
    window->showNormal();
    window->raise();
    window->activateWindow();
  };
  if (instance.Start() != TSingleInstance::TStart::First) return 0;
  StartCallThread(3, 1, 0, QString());

  RegisterFontSubstitutions();
  rv::RVTableInitialize();
  ConnectRichTextBeep();
  if (Options.Messages)
    SetMessageSink(Options.Messages);
  else
    InstallMessageBoxes();
  InstallFileDialogs();

  std::unique_ptr<TDM> dm;
  try {
    dm = std::make_unique<TDM>();
  } catch (const Exception& e) {
    if (Options.Messages)
      Options.Messages(TMsgKind::mkError, QStringLiteral("Tavrino"), e.Message());
    else
      QMessageBox::critical(nullptr, QStringLiteral("Tavrino"), e.Message());
    return 1;
  }
  // The main window shows itself at creation; the communication settings dialog comes after it.
  TfmMain main;
  window = &main;
  main.SetShutdownWatchdog(&TShutdownWatchdog::Process());
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  main.SetWifiDialog();
  if (!dm->FLanguageLoadError.isEmpty()) dm->ShowErr(dm->FLanguageLoadError);
  if (Options.Started) Options.Started(main);
  return QApplication::exec();
}

}  // namespace tavrino
