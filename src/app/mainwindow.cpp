#include "app/mainwindow.h"

#include <QCoreApplication>

#include "ledscreen/eventnotify.h"
#include "platform/dmservices.h"
#include "platform/sysinfo.h"

namespace tavrino {

TfmMain::TfmMain(QWidget* parent) : QMainWindow(parent), FEventNotify(new TEventNotify(this)) {
  resize(1024, 700);
  FEventNotify->SetOnEventNotify([this](TEventNotify*, int MsgNum, const QVariantList&) {
    if (MsgNum == kMsgLanguageChanged) LoadLanguage();
  });
  LoadLanguage();
}

void TfmMain::LoadLanguage() {
  const QString version = GetVersionInfoValue(QCoreApplication::applicationFilePath(), QStringLiteral("FileVersion"));
  setWindowTitle(LangText(QStringLiteral("标题/软件名字")) + QStringLiteral("  V") + version);
}

}  // namespace tavrino
