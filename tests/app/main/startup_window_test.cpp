// Starts of the main window as the application makes them, on a temporary application folder and ini:
// the settings read and written back, the screens of the last run reopened or a first screen made, the
// toolbar's customise dialog, and the close that saves every screen.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <memory>

#include "../../protocol/connection/ptypair.h"
#include "../base/modaldialog.h"
#include "app/base/shutdownwatchdog.h"
#include "app/dialogs/newscreen.h"
#include "app/main/mainwindow.h"
#include "app/main/screendesign.h"
#include "app/main/screenfiles.h"
#include "app/main/treenodedata.h"
#include "app/dialogs/customborder.h"
#include "app/main/bordertable.h"
#include "controls/composite/customizetoolbar.h"
#include "controls/composite/pagecontrol.h"
#include "controls/composite/toolbarbutton.h"
#include "controls/composite/toolbar.h"
#include "controls/composite/treeview.h"
#include "controls/widgets/button.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/checklist.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/radiobutton.h"
#include "controls/widgets/toolbutton.h"
#include "ledscreen/base/mmtimer.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/document/screendoc_areas.h"
#include "ledscreen/render/bitplanes.h"
#include "ledscreen/screen/ledscreen.h"
#include "platform/system/folders.h"
#include "platform/system/inifile.h"
#include "protocol/connection/dm.h"
#include "testsupport.h"

namespace tavrino::test {
namespace {

const QString kSetting = QStringLiteral("Setting");

QByteArray ReadBytes(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Startup : public ::testing::Test {
 protected:
  void SetUp() override { NewFolder(); }
  void TearDown() override {
    window.reset();
    dm.reset();
    AppFolders::SetOverrides(SourcePath(QStringLiteral("resources")), TempRoot() + QStringLiteral("/data"),
                             TempRoot() + QStringLiteral("/config"));
    NextAnswer = false;
  }

  // A fresh application folder and ini, as on a machine the program never ran on.
  void NewFolder() {
    static int n = 0;
    Folder = TempRoot() + QStringLiteral("/startup%1").arg(++n);
    DataDir = Folder + QStringLiteral("/data");
    IniName = Folder + QStringLiteral("/settings.ini");
    QDir().mkpath(Folder);
    AppFolders::SetOverrides(SourcePath(QStringLiteral("resources")), DataDir, Folder + QStringLiteral("/config"));
  }
  // The data module on the ini, then the window; the delayed start runs through the event loop.
  void Start() {
    dm = std::make_unique<TDM>(IniName);
    window = std::make_unique<TfmMain>(nullptr, timers);
    window->SetShutdownWatchdog(&watchdog);
    window->resize(1200, 760);
    Messages().clear();
    ASSERT_TRUE(PumpUntil([&] { return !window->FDevicesFinding; }));
  }
  // The close box, then the end of the process's objects.
  void Stop() {
    window->close();
    window.reset();
    dm.reset();
  }

  IniFile Ini() const { return IniFile(IniName); }
  void WriteIni(const QString& section, const QString& key, const QString& value) {
    IniFile ini(IniName);
    ini.WriteString(section, key, value);
  }
  QString Devices(const QString& name) const { return DataDir + QStringLiteral("/Devices/") + name; }
  // A screen file of the given device name and size.
  QString MakeScreen(const QString& fileName, const QString& deviceName, int width = 64, int height = 32) {
    QDir().mkpath(QFileInfo(fileName).path());
    IFreeNode root = CreateDefaultScreen(true);
    TScreenProps props = ReadScreenProps(root);
    props.DeviceName = deviceName;
    props.ScreenWidth = width;
    props.ScreenHeight = height;
    WriteScreenProps(root, props);
    root->SaveToFile(fileName);
    return fileName;
  }

  rz::TRzCustomTreeView& Tree() { return *window->TreeView1; }
  std::vector<rz::TTreeNode*> Screens() {
    std::vector<rz::TTreeNode*> screens;
    for (rz::TTreeNode* n = Tree().Items().GetFirstNode(); n; n = n->getNextSibling()) screens.push_back(n);
    return screens;
  }
  QString FileOf(rz::TTreeNode* node) { return window->ScreenDataOf(node)->FileName(); }
  IFreeNode Doc(rz::TTreeNode* node) { return window->ScreenDataOf(node)->XML(); }
  QStringList RecentItems() {
    QStringList files;
    for (QAction* a : window->N19->actions())
      if (auto* item = qobject_cast<TLasMenuItem*>(a)) files << item->FileName;
    return files;
  }
  void SaveWindow(const QString& name) {
    QCoreApplication::processEvents();
    window->grab().save(OutputPath(name));
  }

  QString Folder, DataDir, IniName;
  std::shared_ptr<TMMTimerMgr> timers = std::make_shared<TMMTimerMgr>(false);
  TShutdownWatchdog watchdog{3000, [] {}};
  std::unique_ptr<TDM> dm;
  std::unique_ptr<TfmMain> window;
};

TEST_F(Startup, WithoutAnIniTheDefaultsApplyAndTheFirstStartSavesADefaultScreen) {
  Start();
  for (rz::TRzToolButton* b : {window->rztbCoolWord, window->rztbDownCount, window->rztbTempAndHumid, window->rztbText,
                               window->rztbClock, window->rztbSubtitle, window->rztbVirtualClock, window->rztbGraphic,
                               window->rztbGif})
    EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
  EXPECT_FALSE(window->rztbCount->isVisible());
  EXPECT_FALSE(window->miN32->isVisible());
  EXPECT_EQ(ScreenDot(), 4);
  EXPECT_EQ(ScreenSpace(), 3);
  EXPECT_FALSE(window->windowTitle().endsWith(QStringLiteral("(for 485)")));
  EXPECT_TRUE(window->S1->menuAction()->isEnabled());
  EXPECT_TRUE(window->O1->menuAction()->isEnabled());
  EXPECT_FALSE(window->IsComBusy);

  const QString file = Devices(dm->Text(QStringLiteral("系统参数/显示屏")) + QStringLiteral(".led"));
  EXPECT_EQ(ReadBytes(file), ReadBytes(DataPath(QStringLiteral("screendoc/defaultscreen.xml"))));
  const QString stored = QStringLiteral("Devices\\") + QFileInfo(file).fileName();
  EXPECT_EQ(Ini().ReadSectionValues(QStringLiteral("ReOpen")), (std::vector<std::pair<QString, QString>>{{QFileInfo(file).fileName(), stored}}));
  EXPECT_EQ(Ini().ReadSectionValues(QStringLiteral("UnCloseFile")), (std::vector<std::pair<QString, QString>>{{QFileInfo(file).fileName(), stored}}));
  ASSERT_EQ(Screens().size(), 1u);
  EXPECT_EQ(Tree().Selected(), Screens()[0]);
  EXPECT_EQ(FileOf(Screens()[0]), file);
  EXPECT_EQ(window->DesignOf(Screens()[0])->windowTitle(),
            dm->Text(QStringLiteral("主界面元素/屏幕名字")) + dm->Text(QStringLiteral("系统参数/显示屏")));
  SaveWindow(QStringLiteral("startup_first.png"));
  Stop();

  // The next start reopens it from "UnCloseFile", not the first file of the folder by name.
  MakeScreen(Devices(QStringLiteral("A.led")), QStringLiteral("A"));
  Start();
  ASSERT_EQ(Screens().size(), 1u);
  EXPECT_EQ(FileOf(Screens()[0]), file);
  Stop();

  // Without "UnCloseFile" the first file of the folder by name opens, whatever its case.
  IniFile(IniName).EraseSection(QStringLiteral("UnCloseFile"));
  MakeScreen(Devices(QStringLiteral("b.led")), QStringLiteral("b"));
  Start();
  ASSERT_EQ(Screens().size(), 1u);
  EXPECT_EQ(FileOf(Screens()[0]), Devices(QStringLiteral("A.led")));
  Stop();
  QFile::remove(Devices(QStringLiteral("A.led")));
  QFile::remove(Devices(QStringLiteral("b.led")));
  IniFile(IniName).EraseSection(QStringLiteral("UnCloseFile"));
  Start();
  ASSERT_EQ(Screens().size(), 1u);
  EXPECT_EQ(FileOf(Screens()[0]), file);
  EXPECT_EQ(QDir(DataDir + QStringLiteral("/Devices")).entryList(QDir::Files), QStringList{QFileInfo(file).fileName()});
}

// The operation menu offers no deleting of every program, no ending of an inserted program or an alarm and no
// sending of the screen's parameters past the password of "屏参设置"; the toolbar offers no voice area, which
// the card never gets. The settings keep none of them.
TEST_F(Startup, TheFormsHiddenMenuItemsAndVoiceButtonStayHidden) {
  WriteIni(kSetting, QStringLiteral("Count"), QStringLiteral("1"));  // every key the ini knows, shown
  Start();
  std::vector<std::string> offered;
  for (const QAction* a : window->O1->actions())
    if (a->isVisible() && !a->isSeparator()) offered.push_back(a->objectName().toStdString());
  EXPECT_EQ(offered, (std::vector<std::string>{"N8", "N9", "C1", "N24", "N28", "N29"}));
  for (const QAction* a : {window->N11, window->N12, window->N22, window->N27}) EXPECT_FALSE(a->isVisible());
  std::vector<std::string> tools;
  for (rz::TRzToolButton* b : window->RzToolbar1->findChildren<rz::TRzToolButton*>(Qt::FindDirectChildrenOnly))
    if (b->isVisible()) tools.push_back(b->objectName().toStdString());
  EXPECT_EQ(std::count(tools.begin(), tools.end(), "rztbAudio"), 0);
  EXPECT_EQ(std::count(tools.begin(), tools.end(), "rztbCount"), 1);
  SaveWindow(QStringLiteral("startup_hidden_items.png"));
  Stop();
  Start();
  EXPECT_FALSE(window->rztbAudio->isVisible());
  EXPECT_FALSE(window->N27->isVisible());
}

TEST_F(Startup, TheDefaultScreenTellsTheCardChineseOnlyForTheStockChineseFile) {
  const struct {
    const char* Language;  // nullptr: no key
    const char* CardLanguage;
  } cases[] = {{nullptr, "0"}, {"Language\\Chinese.xml", "0"}, {"Language\\English.xml", "1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Language ? c.Language : "(none)");
    NewFolder();
    if (c.Language) WriteIni(kSetting, QStringLiteral("Language"), QLatin1String(c.Language));
    Start();
    ASSERT_EQ(Screens().size(), 1u);
    EXPECT_EQ(Doc(Screens()[0])->GetAttribute(QStringLiteral("语言")), QLatin1String(c.CardLanguage));
    const QString file = FileOf(Screens()[0]);
    EXPECT_EQ(QFileInfo(file).fileName(), dm->Text(QStringLiteral("系统参数/显示屏")) + QStringLiteral(".led"));
    EXPECT_TRUE(QFileInfo::exists(file));
    Stop();
  }
}

TEST_F(Startup, TheListsOfTheLastRunAreCleanedAndFailingFilesSkipped) {
  const QString bad = Devices(QStringLiteral("bad.led"));
  QDir().mkpath(QFileInfo(bad).path());
  {
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a screen");
  }
  const QString good = MakeScreen(Devices(QStringLiteral("good.led")), QStringLiteral("good"));
  const QString outside = MakeScreen(Folder + QStringLiteral("/elsewhere/outside.led"), QStringLiteral("outside"));
  WriteIni(QStringLiteral("UnCloseFile"), QStringLiteral("gone.led"), QStringLiteral("Devices\\gone.led"));
  WriteIni(QStringLiteral("UnCloseFile"), QStringLiteral("bad.led"), QStringLiteral("Devices\\bad.led"));
  WriteIni(QStringLiteral("UnCloseFile"), QStringLiteral("good.led"), QStringLiteral("Devices\\good.led"));
  WriteIni(QStringLiteral("ReOpen"), QStringLiteral("missing.led"), QStringLiteral("Devices\\missing.led"));
  WriteIni(QStringLiteral("ReOpen"), QStringLiteral("outside.led"), outside);
  Start();

  ASSERT_EQ(Screens().size(), 1u);
  EXPECT_EQ(FileOf(Screens()[0]), good);
  EXPECT_EQ(ReadBytes(bad), QByteArray("not a screen"));
  EXPECT_EQ(Ini().ReadSection(QStringLiteral("UnCloseFile")), (QStringList{QStringLiteral("bad.led"), QStringLiteral("good.led")}));
  EXPECT_EQ(Ini().ReadString(QStringLiteral("ReOpen"), QStringLiteral("missing.led")), QStringLiteral("Devices\\missing.led"));
  const QStringList items = RecentItems();
  EXPECT_FALSE(items.contains(Devices(QStringLiteral("missing.led"))));
  EXPECT_TRUE(items.contains(good));
  // One message after the window shows names the file that did not open; the missing ones are no news.
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].Kind, TMsgKind::mkError);
  EXPECT_TRUE(Messages()[0].Text.contains(bad)) << Messages()[0].Text.toStdString();
  EXPECT_FALSE(Messages()[0].Text.contains(QStringLiteral("gone.led")));

  // The item of a file outside the application folder opens that file.
  ASSERT_TRUE(items.contains(outside));
  for (QAction* a : window->N19->actions())
    if (auto* item = qobject_cast<TLasMenuItem*>(a); item && item->FileName == outside) item->trigger();
  ASSERT_EQ(Screens().size(), 2u);
  EXPECT_EQ(FileOf(Screens()[1]), outside);
  EXPECT_EQ(Doc(Screens()[1])->GetAttribute(dockey::DeviceName), QStringLiteral("outside"));
}

TEST_F(Startup, TwoScreensOfTheLastRunReopenInTheirOrder) {
  MakeScreen(Devices(QStringLiteral("门口屏.led")), QStringLiteral("门口屏"), 64, 16);
  MakeScreen(Devices(QStringLiteral("大厅屏.led")), QStringLiteral("大厅屏"), 128, 32);
  WriteIni(QStringLiteral("UnCloseFile"), QStringLiteral("门口屏.led"), QStringLiteral("Devices\\门口屏.led"));
  WriteIni(QStringLiteral("UnCloseFile"), QStringLiteral("大厅屏.led"), QStringLiteral("Devices\\大厅屏.led"));
  Start();
  ASSERT_EQ(Screens().size(), 2u);
  EXPECT_EQ(Screens()[0]->Text(), QStringLiteral("门口屏"));
  EXPECT_EQ(Screens()[1]->Text(), QStringLiteral("大厅屏"));
  EXPECT_EQ(Tree().Selected(), Screens()[0]);
  EXPECT_EQ(window->DesignOf(Screens()[1])->LEDScreen1->OriginalWidth(), 128);
  EXPECT_FALSE(QFileInfo::exists(Devices(dm->Text(QStringLiteral("系统参数/显示屏")) + QStringLiteral(".led"))));
  SaveWindow(QStringLiteral("startup_two_screens.png"));
}

TEST_F(Startup, EveryReopenedScreenShowsItsFirstProgram) {
  MakeScreen(Devices(QStringLiteral("门口屏.led")), QStringLiteral("门口屏"), 64, 16);
  const QString areas = Devices(QStringLiteral("分区页屏.led"));
  ASSERT_TRUE(QFile::copy(DataPath(QStringLiteral("screendoc/areapages.led")), areas));
  QFile(areas).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  WriteIni(QStringLiteral("UnCloseFile"), QStringLiteral("门口屏.led"), QStringLiteral("Devices\\门口屏.led"));
  WriteIni(QStringLiteral("UnCloseFile"), QStringLiteral("分区页屏.led"), QStringLiteral("Devices\\分区页屏.led"));
  // The same areas on a full colour screen.
  IFreeNode full = LoadScreenDocument(areas);
  full->SetAttribute(dockey::DeviceName, QStringLiteral("全彩屏"));
  full->SetAttribute(dockey::ScreenColorIndex, QStringLiteral("2"));
  full->SaveToFile(Devices(QStringLiteral("全彩屏.led")));
  WriteIni(QStringLiteral("UnCloseFile"), QStringLiteral("全彩屏.led"), QStringLiteral("Devices\\全彩屏.led"));
  Start();
  ASSERT_EQ(Screens().size(), 3u);
  // The first screen has no program and stays selected; the second is not selected and still shows
  // its first program with every area of it.
  EXPECT_EQ(Tree().Selected(), Screens()[0]);
  rz::TTreeNode* program = Screens()[1]->getFirstChild();
  ASSERT_TRUE(program);
  TfmScreenDesign* design = window->DesignOf(Screens()[1]);
  EXPECT_EQ(design->ProgramID, NodeData(program)->GUID());
  EXPECT_EQ(design->LastProgramIndex, 0);
  EXPECT_EQ(design->LEDScreen1->ElementCount(), program->Count());
  EXPECT_GT(program->Count(), 0);
  EXPECT_EQ(design->windowTitle(), QStringLiteral("屏幕:分区页屏"));
  QCoreApplication::processEvents();
  design->grab().save(OutputPath(QStringLiteral("startup_reopened_first_program.png")));

  // The area pages offer the colours of the screen whose area is selected, though every program was
  // shown at the start.
  const auto colours = [&](const char* list) {
    return dm->Language->SelectSingleNode(QStringLiteral("配置参数/") + QString::fromUtf8(list))->ChildCount();
  };
  ASSERT_EQ(Screens().size(), 3u);
  for (const auto& [screen, list] : {std::pair{Screens()[2], "三基色文本色"}, {Screens()[1], "双基色文本色"}}) {
    SCOPED_TRACE(list);
    Tree().SetSelected(screen->getFirstChild()->getFirstChild());
    EXPECT_EQ(window->cbDate->count(), colours(list));
  }
}

// The window is on screen and painted through the event loop before the delayed start reads any screen file.
TEST_F(Startup, TheWindowIsPaintedBeforeAnyScreenFileIsRead) {
  MakeScreen(Devices(QStringLiteral("门口屏.led")), QStringLiteral("门口屏"));
  WriteIni(QStringLiteral("UnCloseFile"), QStringLiteral("门口屏.led"), QStringLiteral("Devices\\门口屏.led"));
  struct Recorder : QObject {
    QStringList Steps;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
      if (auto* w = qobject_cast<TfmMain*>(static_cast<QWidget*>(watched)->window())) {
        const QString step = QStringLiteral("paint with %1 screens").arg(w->TreeView1->topLevelItemCount());
        if (Steps.isEmpty() || Steps.last() != step) Steps << step;
      }
      return false;
    }
  } recorder;
  qApp->installEventFilter(&recorder);
  dm = std::make_unique<TDM>(IniName);
  window = std::make_unique<TfmMain>(nullptr, timers);
  recorder.Steps << QStringLiteral("created");
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->FDevicesFinding);
  EXPECT_FALSE(window->S1->menuAction()->isEnabled());
  EXPECT_FALSE(window->O1->menuAction()->isEnabled());
  ASSERT_TRUE(PumpUntil([&] { return !window->FDevicesFinding; }));
  recorder.Steps << QStringLiteral("started with %1 screens").arg(window->TreeView1->topLevelItemCount());
  qApp->removeEventFilter(&recorder);
  ASSERT_GE(recorder.Steps.size(), 3);
  EXPECT_EQ(recorder.Steps[0], QStringLiteral("created"));
  EXPECT_EQ(recorder.Steps[1], QStringLiteral("paint with 0 screens"));
  EXPECT_EQ(recorder.Steps.last(), QStringLiteral("started with 1 screens"));
}

TEST_F(Startup, SettingsOfTheIniApply) {
  WriteIni(kSetting, QStringLiteral("Is485Net"), QStringLiteral("1"));
  WriteIni(kSetting, QStringLiteral("CommandPage"), QStringLiteral("1"));
  WriteIni(kSetting, QStringLiteral("Count"), QStringLiteral("1"));
  WriteIni(kSetting, QStringLiteral("Clock"), QStringLiteral("0"));
  WriteIni(kSetting, QStringLiteral("ScreenDot"), QStringLiteral("8"));
  WriteIni(kSetting, QStringLiteral("ScreenSpace"), QStringLiteral("5"));
  WriteIni(kSetting, QStringLiteral("MultiComm"), QStringLiteral("1"));
  WriteIni(kSetting, QStringLiteral("SaveByRVE"), QStringLiteral("1"));
  WriteIni(kSetting, QStringLiteral("GifThumbnail"), QStringLiteral("0"));
  WriteIni(kSetting, QStringLiteral("LineClock"), QStringLiteral("0"));
  WriteIni(kSetting, QStringLiteral("HorizontalToVertical"), QStringLiteral("0"));
  Start();
  EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral("(for 485)")));
  EXPECT_EQ(window->mi485Net->property("ImageIndex").toInt(), 11);
  EXPECT_TRUE(window->miN32->isVisible());
  EXPECT_TRUE(window->rztbCount->isVisible());
  EXPECT_FALSE(window->rztbClock->isVisible());
  EXPECT_EQ(ScreenDot(), 8);
  EXPECT_EQ(ScreenSpace(), 5);
  EXPECT_TRUE(dm->FMultiComm);
  EXPECT_TRUE(window->FSaveByRVE);
  EXPECT_FALSE(window->FbGifThumbnail);
  EXPECT_FALSE(window->FLineClock);
  EXPECT_TRUE(window->rzrbLineClock->testAttribute(Qt::WA_ForceDisabled));
  EXPECT_TRUE(window->FLineTimeArea);
  EXPECT_FALSE(window->rzcbLine->testAttribute(Qt::WA_ForceDisabled));
  EXPECT_FALSE(window->FHorizontalToVertical);
  EXPECT_TRUE(window->cbHorizontalToVertical->isHidden());
  // The close writes them back from the controls.
  Stop();
  EXPECT_EQ(Ini().ReadString(kSetting, QStringLiteral("LineClock")), QStringLiteral("0"));
  EXPECT_EQ(Ini().ReadString(kSetting, QStringLiteral("LineTimeArea")), QStringLiteral("1"));
  EXPECT_EQ(Ini().ReadString(kSetting, QStringLiteral("HorizontalToVertical")), QStringLiteral("0"));
  EXPECT_EQ(Ini().ReadString(kSetting, QStringLiteral("SaveByRVE")), QStringLiteral("1"));
  EXPECT_EQ(Ini().ReadString(kSetting, QStringLiteral("MultiComm")), QStringLiteral("1"));
  EXPECT_EQ(Ini().ReadString(kSetting, QStringLiteral("GifThumbnail")), QStringLiteral("0"));
  EXPECT_EQ(Ini().ReadString(kSetting, QStringLiteral("ScreenDot")), QStringLiteral("8"));  // never written
  // In 485-net mode the default screen addresses device 1.
  EXPECT_EQ(DefaultUserID, 1);
  DefaultUserID = 0;
  SetScreenDotSpace(4, 3);
}

TEST_F(Startup, AButtonHiddenInTheCustomiseDialogStaysHiddenAtTheNextStart) {
  Start();
  ASSERT_EQ(window->RzToolbar1->contextMenuPolicy(), Qt::ActionsContextMenu);
  ASSERT_TRUE(window->RzToolbar1->actions().contains(window->miCustomizeToolbar));
  EXPECT_EQ(window->miCustomizeToolbar->text(), dm->Text(QStringLiteral("工具栏/自定义工具栏")));
  WhenModal([this](QDialog& dialog) {
    auto& customize = dynamic_cast<rz::TRzFrmCustomizeToolbar&>(dialog);
    EXPECT_EQ(customize.windowTitle(), dm->Text(QStringLiteral("工具栏/自定义工具栏")));
    int gif = -1;
    for (int i = 0; i < window->RzToolbar1->ToolbarControls().Count(); ++i)
      if (window->RzToolbar1->ToolbarControls().Items(i).Control == window->rztbGif) gif = i;
    ASSERT_GE(gif, 0);
    customize.LstControls->SetItemIndex(gif);
    QTest::keyClick(customize.LstControls, Qt::Key_Space);
    QTest::mouseClick(customize.BtnClose, Qt::LeftButton);
  });
  window->miCustomizeToolbar->trigger();
  EXPECT_FALSE(window->rztbGif->isVisible());
  Stop();

  // The sixteen keys, in their order.
  const QStringList expected = {QStringLiteral("SaveByRVE"),    QStringLiteral("LineClock"),    QStringLiteral("LineTimeArea"),
                                QStringLiteral("MultiComm"),    QStringLiteral("CoolWord"),     QStringLiteral("DownTiming"),
                                QStringLiteral("Count"),        QStringLiteral("TempAndHumid"), QStringLiteral("Text"),
                                QStringLiteral("Clock"),        QStringLiteral("Subtitle"),     QStringLiteral("VirtualClock"),
                                QStringLiteral("Graphic"),      QStringLiteral("Gif"),          QStringLiteral("GifThumbnail"),
                                QStringLiteral("HorizontalToVertical")};
  QStringList written;
  for (const QString& key : Ini().ReadSection(kSetting))
    if (expected.contains(key)) written << key;
  EXPECT_EQ(written, expected);
  EXPECT_EQ(Ini().ReadString(kSetting, QStringLiteral("Gif")), QStringLiteral("0"));
  EXPECT_EQ(Ini().ReadString(kSetting, QStringLiteral("Graphic")), QStringLiteral("1"));
  EXPECT_EQ(Ini().ReadString(kSetting, QStringLiteral("Count")), QStringLiteral("0"));

  Start();
  EXPECT_FALSE(window->rztbGif->isVisible());
  EXPECT_TRUE(window->rztbGraphic->isVisible());
}

TEST_F(Startup, TheCloseBoxAndExitSaveEveryScreen) {
  for (const bool viaMenu : {false, true}) {
    SCOPED_TRACE(viaMenu ? "退出" : "close box");
    TShutdownWatchdog own(3000, [] {});
    Start();
    window->SetShutdownWatchdog(&own);
    ASSERT_EQ(Screens().size(), 1u);
    const QString file = FileOf(Screens()[0]);
    const int programs = Doc(Screens()[0])->ChildCount();
    QTest::mouseClick(window->rztbProgram, Qt::LeftButton);
    ASSERT_EQ(Doc(Screens()[0])->ChildCount(), programs + 1);
    if (viaMenu)
      window->E1->trigger();
    else
      window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(own.Armed());
    EXPECT_TRUE(dm->IsCancelCheckCOM);
    EXPECT_EQ(LoadScreenDocument(file)->ChildCount(), programs + 1);
    window.reset();
    dm.reset();
  }
}

TEST_F(Startup, ScreensOfVeryLongNamesAreSavedAndReopened) {
  QString created, renamed;
  for (int i = 0; i < 34; ++i) created += QStringLiteral("东门广场");  // 136 characters, 408 bytes
  for (int i = 0; i < 26; ++i) renamed += QStringLiteral("长名");
  renamed += QString(200, u'x');
  Start();
  // "新建显示屏" with the name typed into its dialog.
  QString typed = created;
  window->ShowDialog = [&](QDialog* shown) {
    auto* dialog = qobject_cast<TfmNewScreen*>(shown);
    if (!dialog) return int(QDialog::Rejected);
    dialog->show();
    dialog->setResult(0);
    dialog->edtDeviceName->setText(typed);
    dialog->RzButton1Click();
    dialog->hide();
    return dialog->result();
  };
  window->N1->trigger();
  rz::TTreeNode* first = Tree().Selected();
  EXPECT_EQ(first->Text(), created);
  EXPECT_TRUE(QFileInfo::exists(FileOf(first)));
  // The other named by its label in the tree.
  typed = QStringLiteral("短");
  window->N1->trigger();
  rz::TTreeNode* second = Tree().Selected();
  Tree().editItem(second);
  auto* edit = Tree().viewport()->findChild<QLineEdit*>();
  ASSERT_TRUE(edit);
  edit->setText(renamed);
  QTest::keyClick(edit, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(second->Text(), renamed);
  EXPECT_TRUE(QFileInfo::exists(FileOf(second)));
  EXPECT_NE(FileOf(first), FileOf(second));
  for (const RecordedMessage& error : Errors()) ADD_FAILURE() << error.Text.toStdString();
  Stop();

  // Both come back whole at the next start.
  Start();
  QStringList names;
  for (rz::TTreeNode* screen : Screens()) names << Doc(screen)->GetAttribute(dockey::DeviceName);
  EXPECT_TRUE(names.contains(created));
  EXPECT_TRUE(names.contains(renamed));
  Stop();
}

TEST_F(Startup, AScreenThatCannotBeWrittenIsNamedAndNoKeepsTheWindow) {
  const QString blocked = MakeScreen(Folder + QStringLiteral("/locked/门口屏.led"), QStringLiteral("门口屏"));
  WriteIni(QStringLiteral("UnCloseFile"), QStringLiteral("门口屏.led"), blocked);
  Start();
  ASSERT_EQ(Screens().size(), 1u);
  // A change to write: an unchanged screen is not written at all.
  Doc(Screens()[0])->SetAttribute(dockey::Address, QStringLiteral("改过"));
  // The folder is gone and a file stands in its place: nothing can be written there.
  QDir(Folder + QStringLiteral("/locked")).removeRecursively();
  {
    QFile f(Folder + QStringLiteral("/locked"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  dm->Ini().WriteString(kSetting, QStringLiteral("Gif"), QStringLiteral("x"));
  NextAnswer = false;
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].Kind, TMsgKind::mkQuestion);
  EXPECT_TRUE(Messages()[0].Text.contains(blocked)) << Messages()[0].Text.toStdString();
  EXPECT_FALSE(watchdog.Armed());
  EXPECT_EQ(Ini().ReadString(kSetting, QStringLiteral("Gif")), QStringLiteral("x"));  // nothing written yet

  NextAnswer = true;
  window->E1->trigger();
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(watchdog.Armed());
  EXPECT_EQ(Ini().ReadString(kSetting, QStringLiteral("Gif")), QStringLiteral("1"));
}

QByteArray Sha256(const QString& file) { return QCryptographicHash::hash(ReadBytes(file), QCryptographicHash::Sha256); }

// A damaged default screen file is the user's: the start names it once and leaves it byte for byte.
TEST_F(Startup, ADamagedDefaultScreenKeepsItsBytesAndIsNamedOnce) {
  const QString damaged = Devices(QStringLiteral("显示屏.led"));
  QDir().mkpath(QFileInfo(damaged).path());
  ASSERT_TRUE(QFile::copy(DataPath(QStringLiteral("app/default-screen-truncated.led")), damaged));
  const QByteArray before = Sha256(damaged);
  Start();

  EXPECT_EQ(Sha256(damaged), before);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].Kind, TMsgKind::mkError);
  EXPECT_TRUE(Messages()[0].Text.contains(damaged)) << Messages()[0].Text.toStdString();
  // The fresh default screen lives under a name of its own.
  ASSERT_EQ(Screens().size(), 1u);
  const QString fresh = FileOf(Screens()[0]);
  EXPECT_EQ(fresh, Devices(QStringLiteral("显示屏 (2).led")));
  EXPECT_TRUE(QFileInfo::exists(fresh));
  Stop();
  EXPECT_EQ(Sha256(damaged), before);

  // The next start opens the fresh one and has nothing to say.
  Start();
  ASSERT_EQ(Screens().size(), 1u);
  EXPECT_EQ(FileOf(Screens()[0]), fresh);
  EXPECT_TRUE(Messages().empty());
  Stop();
  EXPECT_EQ(Sha256(damaged), before);
}

// A file that opens but lacks what the tree needs, or holds pictures that cannot be read: its programs
// and areas all show, each damaged area is named once, and the close asks before writing over it.
TEST_F(Startup, AScreenOpenedWithErrorsIsNotWrittenOverWithoutAsking) {
  const QString file = MakeScreen(Devices(QStringLiteral("门口屏.led")), QStringLiteral("门口屏"));
  {
    IFreeNode root = LoadScreenDocument(file);
    TNewAreaContext context;
    IFreeNode first = AddProgram(root, {}, QStringLiteral("节目1"));
    IFreeNode second = AddProgram(root, {}, QStringLiteral("节目2"));
    IFreeNode good = AddNewArea(first, TAreaKind::akPicture, {}, QStringLiteral("好图片"), context);
    WriteAreaPicture(good, dockey::Content, PictureFromBitmap(QImage(4, 4, QImage::Format_RGB32)));
    // "QUJDREVGR0g=" is "ABCDEFGH": no BMP, no GIF.
    for (const char* name : {"坏图片1", "坏图片2"}) {
      IFreeNode area = AddNewArea(first, TAreaKind::akPicture, {}, QString::fromUtf8(name), context);
      IFreeNode content = area->SelectSingleNode(dockey::Content);
      (content ? content : area->AddChild(dockey::Content))->SetText(QStringLiteral("QUJDREVGR0g="));
    }
    AddNewArea(second, TAreaKind::akClock, {}, QStringLiteral("时钟"), context);
    // The second program has lost its name.
    second->OleNode().remove_attribute(dockey::Name.toStdString().c_str());
    root->SaveToFile(file);
  }
  WriteIni(QStringLiteral("UnCloseFile"), QStringLiteral("门口屏.led"), QStringLiteral("Devices\\门口屏.led"));
  const QByteArray before = Sha256(file);
  Start();

  ASSERT_EQ(Screens().size(), 1u);
  rz::TTreeNode* screen = Screens()[0];
  ASSERT_EQ(screen->Count(), 2);
  EXPECT_EQ(screen->Item(0)->Count(), 3);
  EXPECT_EQ(screen->Item(1)->Count(), 1);
  const std::vector<RecordedMessage> errors = Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_TRUE(errors[0].Text.contains(QStringLiteral("坏图片1"))) << errors[0].Text.toStdString();
  EXPECT_TRUE(errors[1].Text.contains(QStringLiteral("坏图片2"))) << errors[1].Text.toStdString();
  // Every area's pages and the preview of the program meet nothing more to complain about.
  for (int i = 0; i < screen->Item(0)->Count(); ++i) {
    Tree().SetSelected(screen->Item(0)->Item(i));
    window->TreeView1Change(screen->Item(0)->Item(i));
  }
  EXPECT_EQ(Messages().size(), 2u);
  // Sending saves every screen first: not this one.
  window->SaveAll();
  EXPECT_EQ(Sha256(file), before);

  // Closed unchanged it is left as it is without a word.
  Messages().clear();
  Stop();
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(Sha256(file), before);

  // Changed, the close asks first.
  const auto rename = [this] {
    QString label = QStringLiteral("改过");
    window->TreeView1Edited(Screens()[0]->Item(0), label);
  };
  Start();
  rename();
  Messages().clear();
  NextAnswer = false;
  Stop();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].Kind, TMsgKind::mkQuestion);
  EXPECT_TRUE(Messages()[0].Text.contains(file)) << Messages()[0].Text.toStdString();
  EXPECT_EQ(Sha256(file), before);

  // Saying yes writes what was read, the lost name given anew.
  Start();
  rename();
  NextAnswer = true;
  Stop();
  EXPECT_NE(Sha256(file), before);
  IFreeNode saved = LoadScreenDocument(file);
  ASSERT_EQ(saved->ChildCount(), 2);
  EXPECT_TRUE(saved->ChildNodes(1)->HasAttribute(dockey::Name));
  EXPECT_EQ(saved->ChildNodes(0)->ChildCount(), 3);
}

// A save that fails on a full disk says so with the file and the reason, and the old file stays whole.
TEST_F(Startup, AScreenSaveThatFailsNamesTheReasonAndKeepsTheOldFile) {
  Start();
  ASSERT_EQ(Screens().size(), 1u);
  const QString file = FileOf(Screens()[0]);
  const QByteArray before = ReadBytes(file);
  QTest::mouseClick(window->rztbProgram, Qt::LeftButton);
  {
    FileSizeLimit limit(before.size());
    Messages().clear();
    window->S2->trigger();
  }
  EXPECT_EQ(ReadBytes(file), before);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].Kind, TMsgKind::mkError);
  EXPECT_TRUE(Messages()[0].Text.contains(file)) << Messages()[0].Text.toStdString();
  EXPECT_TRUE(Messages()[0].Text.contains(QStringLiteral("文件过大"))) << Messages()[0].Text.toStdString();
}

// A settings file that cannot be written (here larger than what the disk still takes) does not keep the save
// from writing the screen: the screen's file gets the edit, the settings failure is its own one message,
// and the settings file keeps its bytes.
TEST_F(Startup, ASaveWritesTheScreenWhenTheSettingsCannotBeWritten) {
  {
    QByteArray text = "[Padding]\n";
    for (int i = 0; i < 2000; ++i) text += "Key" + QByteArray::number(i) + '=' + QByteArray(40, 'x') + '\n';
    QFile ini(IniName);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(text);
  }
  Start();
  ASSERT_EQ(Screens().size(), 1u);
  const QString file = FileOf(Screens()[0]);
  const QByteArray iniBefore = ReadBytes(IniName);
  const int programs = Doc(Screens()[0])->ChildCount();
  QTest::mouseClick(window->rztbProgram, Qt::LeftButton);
  {
    FileSizeLimit limit(iniBefore.size() / 2);
    ASSERT_LT(Doc(Screens()[0])->XML().toUtf8().size() * 2, iniBefore.size() / 2);
    Messages().clear();
    window->S2->trigger();
  }
  EXPECT_EQ(LoadScreenDocument(file)->ChildCount(), programs + 1);
  EXPECT_EQ(ReadBytes(IniName), iniBefore);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].Kind, TMsgKind::mkError);
  EXPECT_TRUE(Messages()[0].Text.startsWith(dm->Text(QStringLiteral("提示框/设置无法保存")).section(u'%', 0, 0)))
      << Messages()[0].Text.toStdString();
  EXPECT_TRUE(Messages()[0].Text.contains(IniName)) << Messages()[0].Text.toStdString();
  EXPECT_TRUE(Messages()[0].Text.contains(QStringLiteral("文件过大"))) << Messages()[0].Text.toStdString();
}

// After a save that failed the screen's changes live only in the window: closing the screen asks before
// they are lost. No keeps the screen open; yes closes it, and its file keeps the bytes it had.
TEST_F(Startup, ClosingAScreenWhoseSaveFailsAsksBeforeItsChangesAreLost) {
  for (const char* name : {"门口屏", "大厅屏"}) {
    const QString file = MakeScreen(Devices(QString::fromUtf8(name) + QStringLiteral(".led")), QString::fromUtf8(name));
    // Larger than the ini, which is written at the close under the same size limit.
    IFreeNode root = LoadScreenDocument(file);
    for (int p = 0; p < 8; ++p) AddProgram(root);
    root->SaveToFile(file);
    WriteIni(QStringLiteral("UnCloseFile"), QFileInfo(file).fileName(), StoredPath(file));
  }
  Start();
  ASSERT_EQ(Screens().size(), 2u);
  rz::TTreeNode* screen = Screens()[0];
  const QString file = FileOf(screen);
  const QByteArray before = ReadBytes(file);
  const int programs = Doc(screen)->ChildCount();
  Tree().SetSelected(screen);
  QTest::mouseClick(window->rztbProgram, Qt::LeftButton);
  ASSERT_EQ(Doc(screen)->ChildCount(), programs + 1);
  FileSizeLimit limit(before.size());
  Messages().clear();
  window->S2->trigger();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].Kind, TMsgKind::mkError);

  for (const bool answer : {false, true}) {
    SCOPED_TRACE(answer ? "yes" : "no");
    Messages().clear();
    NextAnswer = answer;
    EXPECT_EQ(window->CloseScreen(window->DesignOf(screen), screen), answer);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].Kind, TMsgKind::mkQuestion);
    EXPECT_TRUE(Messages()[0].Text.contains(file)) << Messages()[0].Text.toStdString();
    EXPECT_TRUE(Messages()[0].Text.contains(QStringLiteral("文件过大"))) << Messages()[0].Text.toStdString();
    EXPECT_EQ(Screens().size(), answer ? 1u : 2u);
    EXPECT_EQ(ReadBytes(file), before);
  }
}

// A new user finds border patterns to choose from, and the editor opens on the one chosen.
TEST_F(Startup, AFreshDataFolderGetsTheShippedBorderTableAndItsPatternsOpenTheEditor) {
  const QString table = DataDir + QStringLiteral("/SysParams.db");
  const QByteArray shipped = ReadBytes(SourcePath(QStringLiteral("resources/SysParams.db")));
  ASSERT_FALSE(shipped.isEmpty());
  Start();
  EXPECT_EQ(ReadBytes(table), shipped);
  rz::TRzComboBox* list = window->lstCustomBorder1;
  ASSERT_GT(list->Count(), 3);
  // Every shipped pattern is what the editor writes back for it, so opening and keeping one adds nothing.
  for (int i = 1; i < list->Count(); ++i) {
    QByteArray stream;
    HexListToStream(list->itemText(i), stream);
    QImage pattern;
    DecodeBitPlanes(stream, pattern, false);
    EXPECT_EQ(pattern.width(), 8) << i;
    EXPECT_EQ(BitmapToBorderText(pattern), list->itemText(i)) << i;
  }

  Tree().SetSelected(Screens()[0]);
  QTest::mouseClick(window->rztbProgram, Qt::LeftButton);
  QTest::mouseClick(window->rztbText, Qt::LeftButton);
  ASSERT_EQ(window->PageControl1->ActivePage(), window->tbElement);
  EXPECT_FALSE(window->SpeedButton5->isEnabled());
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Down);
  ASSERT_EQ(list->ItemIndex(), 1);
  ASSERT_TRUE(window->SpeedButton5->isEnabled());
  bool opened = false;
  WhenModal([&](QDialog& dialog) {
    auto* editor = qobject_cast<TfmCustomBorderForm*>(&dialog);
    ASSERT_TRUE(editor);
    opened = true;
    EXPECT_EQ(editor->DrawPad1->MartrixWidth(), 8);
    EXPECT_EQ(editor->DrawPad1->GetCellColor(0, 0), clRed);
    editor->grab().save(OutputPath(QStringLiteral("customborder_first_use.png")));
    QTest::mouseClick(editor->SpeedButton5, Qt::LeftButton);
  });
  QTest::mouseClick(window->SpeedButton5, Qt::LeftButton);
  EXPECT_TRUE(opened);
  EXPECT_EQ(ReadBytes(table), shipped);
  Stop();

  // A table of the user's own is never replaced.
  NewFolder();
  const QByteArray own = "[CustomBorder]\r\n1=01 00 08 00 01 81\r\n";
  QDir().mkpath(DataDir);
  QFile f(DataDir + QStringLiteral("/SysParams.db"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(own);
  f.close();
  Start();
  EXPECT_EQ(ReadBytes(f.fileName()), own);
  EXPECT_EQ(window->lstCustomBorder1->Count(), 2);
}

}  // namespace
}  // namespace tavrino::test
