// The main window's creation and delayed start: the settings it reads and writes back at close, the
// screens of the last run reopened (or a first screen made), and the toolbar's customise dialog.
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>
#include <utility>

#include "app/base/delaycall.h"
#include "app/main/bordertable.h"
#include "app/main/mainhelpers.h"
#include "app/main/mainwindow.h"
#include "app/main/screendesign.h"
#include "app/main/screenfiles.h"
#include "app/main/treenodedata.h"
#include "controls/base/imagelist.h"
#include "controls/composite/customizetoolbar.h"
#include "controls/composite/pagecontrol.h"
#include "controls/composite/toolbar.h"
#include "controls/composite/treeview.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/radiobutton.h"
#include "controls/widgets/toolbutton.h"
#include "ledscreen/screen/ledscreen.h"
#include "platform/system/dmservices.h"
#include "platform/system/inifile.h"
#include "platform/system/trace.h"
#include "protocol/connection/dm.h"
#include "protocol/send/sendprogram.h"

namespace tavrino {
namespace {

const QString kSetting = QStringLiteral("Setting");
const QString kUnCloseFile = QStringLiteral("UnCloseFile");
const QString k485Mark = QStringLiteral("(for 485)");
constexpr int kStartDelayMs = 100;

struct TToolButtonKey {
  const char* Key;
  rz::TRzToolButton* TfmMain::*Button;
  bool Default;
};

// The tool buttons a user may hide, in the order their keys are read and written.
constexpr TToolButtonKey kToolButtonKeys[] = {
    {"CoolWord", &TfmMain::rztbCoolWord, true},         {"DownTiming", &TfmMain::rztbDownCount, true},
    {"Count", &TfmMain::rztbCount, false},              {"TempAndHumid", &TfmMain::rztbTempAndHumid, true},
    {"Text", &TfmMain::rztbText, true},                 {"Clock", &TfmMain::rztbClock, true},
    {"Subtitle", &TfmMain::rztbSubtitle, true},         {"VirtualClock", &TfmMain::rztbVirtualClock, true},
    {"Graphic", &TfmMain::rztbGraphic, true},           {"Gif", &TfmMain::rztbGif, true},
};

IniFile* SettingsIni() {
  TDMServices* dm = TDMServices::Instance();
  return dm ? &dm->Ini() : nullptr;
}

bool ReadFlag(const char* Key, bool Default) {
  const IniFile* ini = SettingsIni();
  return ini ? ini->ReadBool(kSetting, QLatin1String(Key), Default) : Default;
}

int ReadNumber(const char* Key, int Default) {
  const IniFile* ini = SettingsIni();
  return ini ? ini->ReadInteger(kSetting, QLatin1String(Key), Default) : Default;
}

}  // namespace

void TfmMain::FormCreate() {
  // Device commands and their menus wait until the delayed start has connected.
  S1->menuAction()->setEnabled(false);
  O1->menuAction()->setEnabled(false);
  FDevicesFinding = true;
  RzPageControl1->SetActivePage(tbTVPrograms);

  miCustomizeToolbar = new QAction(RzToolbar1);
  miCustomizeToolbar->setObjectName(QStringLiteral("miCustomizeToolbar"));
  RzToolbar1->addAction(miCustomizeToolbar);
  RzToolbar1->setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(miCustomizeToolbar, &QAction::triggered, this, [this] { RzToolbar1->Customize(false); });
  // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
  rz::InstallToolbarCustomizeDialog([](const rz::TRzToolbar&) {
    rz::TRzCustomizeCaptions captions;
    captions.SetCaption(rz::TRzCustomizeCaptions::ciTitle, LangText(QStringLiteral("工具栏/自定义工具栏")));
    return captions;
  });

  LoadLanguage();
  SetLanguageMenuIcons();
  SetStatusPaneCaption(QString());
  ReadSettings();
  QDir().mkpath(DevicesDir());

  ShowPropertyPage(nullptr);
  // On screen before any screen file is parsed or the card is tried: the window system exposes and
  // paints it in the event loop's first round, long before the delayed start is due.
  show();
  repaint();

  IsComBusy = true;
  ProvideStarterBorderTable();
  FillFormatCombos();
  UpdateToolbar();
  DelayCall(kStartDelayMs, this, [](QObject* Sender) {
    if (auto* window = qobject_cast<TfmMain*>(Sender)) window->LoadStartupScreens();
  });
  PlaceScreenControl();
  if (FSender) FSender->FUSBSaving = false;
}

void TfmMain::ReadSettings() {
  FSaveByRVE = ReadFlag("SaveByRVE", false);
  for (const TToolButtonKey& k : kToolButtonKeys) (this->*k.Button)->setVisible(ReadFlag(k.Key, k.Default));
  FLineClock = ReadFlag("LineClock", true);
  rzrbLineClock->setEnabled(FLineClock);
  FLineTimeArea = ReadFlag("LineTimeArea", true);
  rzcbLine->setEnabled(FLineTimeArea);
  Read485NetSetting();
  if (FbIs485Net && !windowTitle().endsWith(k485Mark)) setWindowTitle(windowTitle() + k485Mark);
  FbGifThumbnail = ReadFlag("GifThumbnail", true);
  if (TDM* dm = TDM::Instance()) dm->FMultiComm = ReadFlag("MultiComm", false);
  FHorizontalToVertical = ReadFlag("HorizontalToVertical", true);
  cbHorizontalToVertical->setVisible(FHorizontalToVertical);
  // A hand-edited step below one dot would leave the mouse no grid to move on.
  SetScreenDotSpace(std::max(1, ReadNumber("ScreenDot", 4)), std::max(0, ReadNumber("ScreenSpace", 3)));
  miN32->setVisible(ReadFlag("CommandPage", false));
}

void TfmMain::WriteSettings() {
  IniFile* ini = SettingsIni();
  if (!ini) return;
  const auto write = [ini](const char* Key, bool Value) { ini->WriteBool(kSetting, QLatin1String(Key), Value); };
  // Control states as set here or since, whatever their pages' own enabled and shown states.
  FLineClock = !rzrbLineClock->testAttribute(Qt::WA_ForceDisabled);
  FLineTimeArea = !rzcbLine->testAttribute(Qt::WA_ForceDisabled);
  FHorizontalToVertical = !cbHorizontalToVertical->isHidden();
  write("SaveByRVE", FSaveByRVE);
  write("LineClock", FLineClock);
  write("LineTimeArea", FLineTimeArea);
  const TDM* dm = TDM::Instance();
  write("MultiComm", dm ? dm->FMultiComm : ReadFlag("MultiComm", false));
  // Hidden by the user, whether or not the window is on screen now.
  for (const TToolButtonKey& k : kToolButtonKeys) write(k.Key, !(this->*k.Button)->isHidden());
  write("GifThumbnail", FbGifThumbnail);
  write("HorizontalToVertical", FHorizontalToVertical);
}

void TfmMain::LoadStartupScreens() {
  if (FStarted) return;
  FStarted = true;
  // Files that did not open, each with its reason. They are left on disk as they are.
  QStringList failed, tried;
  const auto open = [&](const QString& file) {
    if (tried.contains(file, Qt::CaseInsensitive)) return false;
    tried << file;
    QString reason;
    if (OpenScreenFile(file, false, &reason)) return true;
    // A file whose opening the user cancelled needs no word.
    if (!reason.isEmpty()) failed << FileFailureText(file, reason);
    return false;
  };
  try {
    if (IniFile* ini = SettingsIni()) {
      for (const auto& [key, value] : ini->ReadSectionValues(kUnCloseFile)) {
        const QString file = ResolveStoredPath(value);
        if (QFileInfo::exists(file))
          open(file);
        else
          ini->DeleteKey(kUnCloseFile, key);
      }
    }
    // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
    LoadRecentFiles();
    if (!TreeView1->Items().GetFirstNode()) {
      QStringList files;
      ListLedFiles(DevicesDir(), files);
      // The file system lists a folder in no fixed order; the first by name is the same on every start.
      files.sort(Qt::CaseInsensitive);
      for (const QString& file : files)
        if (open(file)) break;
    }
    if (!TreeView1->Items().GetFirstNode()) {
      // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
      CreateDefaultScreenNode();
      // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
      S2Click();
    }
  } catch (const std::exception& e) {
    DebugPrint("Start-up screens:", QString::fromUtf8(e.what()));
    failed << QString::fromUtf8(e.what());
  }
  // The window is on screen by now: one message for every file that did not open.
  if (!failed.isEmpty())
    // lifetime: the main window lives for the whole run
    ShowError(LangText(QStringLiteral("提示框/屏幕文件无法打开"), {QStringLiteral("\n\n") + failed.join(u'\n')}));
  try {
    // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
    ShowFirstPrograms();
    // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
    SelectFirstItem();
    // lifetime: the main window lives for the whole run, and its boxes and dialogs are modal
    ConnectFromIni();
  } catch (const std::exception& e) {
    DebugPrint("Start-up connection:", QString::fromUtf8(e.what()));
  }
  IsComBusy = false;
  S1->menuAction()->setEnabled(true);
  O1->menuAction()->setEnabled(true);
  FDevicesFinding = false;
}

void TfmMain::ShowFirstPrograms() {
  for (rz::TTreeNode* screen = TreeView1->Items().GetFirstNode(); screen; screen = screen->getNextSibling()) {
    rz::TTreeNode* program = screen->getFirstChild();
    TfmScreenDesign* design = DesignOf(screen);
    if (!program || !design) continue;
    ShowProgramOnDesignScreen(program, false);
    design->LastProgramIndex = 0;
  }
}

QStringList TfmMain::SaveAllForClose() {
  QStringList failed;
  for (rz::TTreeNode* node = TreeView1->Items().GetFirstNode(); node; node = node->getNextSibling()) {
    TScreenData* data = ScreenDataOf(node);
    if (!data) continue;
    try {
      SaveScreenUnlessDamaged(*data, true);
    } catch (const std::exception& e) {
      failed << FileFailureText(data->FileName(), QString::fromUtf8(e.what()));
    }
  }
  return failed;
}

}  // namespace tavrino
