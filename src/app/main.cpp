#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <memory>

#include "app/main/mainwindow.h"
#include "app/base/filedialogs.h"
#include "app/base/messageboxes.h"
#include "app/base/shutdownwatchdog.h"
#include "app/base/singleinstance.h"
#include "protocol/base/callthread.h"
#include "protocol/connection/dm.h"
#include "platform/graphics/fontsubst.h"
#include "platform/system/trace.h"
#include "richtext/table/rvtablestartup.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  // No organisation name: Qt would put it in front of the application's folders a second time
  // ("~/.config/tavrino/tavrino").
  QCoreApplication::setApplicationName(QStringLiteral("tavrino"));
  tavrino::InitDebugMode();

  QPointer<tavrino::TfmMain> window;
  tavrino::TSingleInstance instance;
  instance.OnShowRequest = [&window] {
    if (!window) return;
    window->showNormal();
    window->raise();
    window->activateWindow();
  };
  if (instance.Start() == tavrino::TSingleInstance::TStart::Raised) return 0;
  tavrino::StartCallThread(3, 1, 0, QString());

  tavrino::RegisterFontSubstitutions();
  tavrino::rv::RVTableInitialize();
  tavrino::InstallMessageBoxes();
  tavrino::InstallFileDialogs();

  std::unique_ptr<tavrino::TDM> dm;
  try {
    dm = std::make_unique<tavrino::TDM>();
  } catch (const tavrino::Exception& e) {
    QMessageBox::critical(nullptr, QStringLiteral("Tavrino"), e.Message());
    return 1;
  }
  // The main window shows itself at creation; the communication settings dialog comes after it.
  tavrino::TfmMain main;
  window = &main;
  main.SetShutdownWatchdog(&tavrino::TShutdownWatchdog::Process());
  main.SetWifiDialog();
  if (!dm->FLanguageLoadError.isEmpty()) dm->ShowErr(dm->FLanguageLoadError);
  return app.exec();
}
