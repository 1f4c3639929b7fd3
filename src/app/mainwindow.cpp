/*
 * Builds the main window around a default screen document chosen to suit the language in use. The
 * constructor creates the event notifier and the document first, then copies the document's type,
 * size and zoom step into a new design screen and puts that into a scroll area. LoadLanguage sets
 * the title, once at the end of construction and again on each language message.
 */
#include "app/mainwindow.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QScrollArea>

#include "ledscreen/eventnotify.h"
#include "ledscreen/ledscreen.h"
#include "ledscreen/screendoc.h"
#include "platform/dmservices.h"
#include "platform/folders.h"
#include "platform/sysinfo.h"

namespace tavrino {
namespace {

bool ChineseLanguage() {
  const TDMServices* dm = TDMServices::Instance();
  // With no services instance the answer is Chinese. Otherwise only the file's own name counts, so
  // a folder called Chinese does not decide it.
  return !dm || QFileInfo(AppFolders::ToNativeSeparators(dm->LanguageFile())).fileName().contains(QLatin1String("Chinese"));
}

}  // namespace

TfmMain::TfmMain(QWidget* parent)
    : QMainWindow(parent),
      FEventNotify(new TEventNotify(this)),
      FScreenDoc(CreateDefaultScreen(ChineseLanguage())),
      FScreen(nullptr) {
  resize(1024, 700);
  FEventNotify->SetOnEventNotify([this](TEventNotify*, int MsgNum, const QVariantList&) {
    if (MsgNum == kMsgLanguageChanged) LoadLanguage();
  });

  // Without a screen file the program starts with the default screen of 32 by 16 dots.
  auto* scroll = new QScrollArea(this);
  scroll->setAlignment(Qt::AlignCenter);
  scroll->setBackgroundRole(QPalette::Dark);
  FScreen = new TLEDScreen;
  const TScreenProps props = ReadScreenProps(FScreenDoc);
  FScreen->SetScreenType(ScreenTypeOf(FScreenDoc));
  FScreen->SetOriginalWidth(props.ScreenWidth);
  FScreen->SetOriginalHeight(props.ScreenHeight);
  FScreen->SetStep(props.ZoomStep);
  scroll->setWidget(FScreen);
  setCentralWidget(scroll);

  LoadLanguage();
}

void TfmMain::LoadLanguage() {
  const QString version = GetVersionInfoValue(QCoreApplication::applicationFilePath(), QStringLiteral("FileVersion"));
  setWindowTitle(LangText(QStringLiteral("标题/软件名字")) + QStringLiteral("  V") + version);
}

}  // namespace tavrino
