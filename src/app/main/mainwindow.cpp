#include "app/main/mainwindow.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QScrollArea>
#include <QStatusBar>
#include <QTimer>

#include "ledscreen/base/eventnotify.h"
#include "ledscreen/screen/ledscreen.h"
#include "ledscreen/document/screendoc.h"
#include "platform/system/dmservices.h"
#include "platform/system/folders.h"
#include "platform/system/sysinfo.h"
#include "protocol/base/callthread.h"

namespace tavrino {
namespace {

constexpr int kUpdateCheckMs = 3000;

bool ChineseLanguage() {
  const TDMServices* dm = TDMServices::Instance();
  return !dm || QFileInfo(AppFolders::ToNativeSeparators(dm->LanguageFile())).fileName().contains(QLatin1String("Chinese"));
}

}  // namespace

TfmMain::TfmMain(QWidget* parent)
    : QMainWindow(parent),
      FEventNotify(new TEventNotify(this)),
      FScreenDoc(CreateDefaultScreen(ChineseLanguage())),
      FScreen(nullptr),
      FWatchdog(nullptr) {
  resize(1024, 700);
  StartUpdater = StartCallThread;
  InitConnection();
  FEventNotify->SetOnEventNotify([this](TEventNotify*, int MsgNum, const QVariantList& Params) {
    if (MsgNum == kMsgLanguageChanged) LoadLanguage();
    if (MsgNum == kMsgCardVersion) DisplayVersionToStatusBar(Params.value(0).toString());
  });
  // Device commands wait until the delayed start has connected.
  FDevicesFinding = true;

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
  BuildStatusBar();

  LoadLanguage();
  IsComBusy = true;

  tmr1 = new QTimer(this);
  tmr1->setSingleShot(true);
  tmr1->setInterval(kUpdateCheckMs);
  connect(tmr1, &QTimer::timeout, this, &TfmMain::tmr1Timer);
  tmr1->start();
}

TfmMain::~TfmMain() = default;

void TfmMain::BuildStatusBar() {
  RzStatusPane1 = new QLabel(this);
  RzStatusPane1->setObjectName(QStringLiteral("RzStatusPane1"));
  statusBar()->addWidget(RzStatusPane1, 1);
}

QString TfmMain::StatusPaneCaption() const { return RzStatusPane1->text(); }

void TfmMain::SetStatusPaneCaption(const QString& Text) { RzStatusPane1->setText(Text); }

void TfmMain::LoadLanguage() {
  const QString version = GetVersionInfoValue(QCoreApplication::applicationFilePath(), QStringLiteral("FileVersion"));
  setWindowTitle(LangText(QStringLiteral("标题/软件名字")) + QStringLiteral("  V") + version);
}

}  // namespace tavrino
