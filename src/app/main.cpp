#include <QApplication>
#include <QMessageBox>
#include <memory>

#include "app/mainwindow.h"
#include "app/messageboxes.h"
#include "protocol/dm.h"
#include "platform/fontsubst.h"
#include "platform/trace.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("tavrino"));
  QCoreApplication::setOrganizationName(QStringLiteral("tavrino"));
  tavrino::InitDebugMode();
  tavrino::RegisterFontSubstitutions();
  tavrino::InstallMessageBoxes();

  std::unique_ptr<tavrino::TDM> dm;
  try {
    dm = std::make_unique<tavrino::TDM>();
  } catch (const tavrino::Exception& e) {
    QMessageBox::critical(nullptr, QStringLiteral("Tavrino"), e.Message());
    return 1;
  }
  tavrino::TfmMain main;
  main.show();
  if (!dm->FLanguageLoadError.isEmpty()) dm->ShowErr(dm->FLanguageLoadError);
  return app.exec();
}
