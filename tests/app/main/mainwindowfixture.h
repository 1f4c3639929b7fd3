#pragma once
// A main window on its own settings, language and timer manager, started on an empty Devices folder (so
// the default screen is its first screen), with helpers that act on it as a user does.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMdiArea>
#include <QTest>
#include <memory>

#include "app/main/mainwindow.h"
#include "app/main/previewhelpers.h"
#include "app/main/screendesign.h"
#include "app/main/treenodedata.h"
#include "controls/base/popupmenu.h"
#include "controls/composite/pagecontrol.h"
#include "controls/composite/statuspane.h"
#include "controls/composite/tabsheet.h"
#include "controls/composite/toolbar.h"
#include "controls/composite/treeview.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/radiobutton.h"
#include "controls/widgets/sizepanel.h"
#include "controls/widgets/toolbutton.h"
#include "skin/controls/skinspeedbutton.h"
#include "skin/controls/skintoolbar.h"
#include "ledscreen/base/mmtimer.h"
#include "ledscreen/screen/ledscreen.h"
#include "platform/system/dmservices.h"
#include "platform/system/folders.h"
#include "testsupport.h"

namespace tavrino::test {

// Types text over everything an edit box holds, as a user does, and ends with the key (Tab leaves the box).
inline void Retype(QLineEdit* edit, const QString& text, Qt::Key end) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
  QTest::keyClick(edit, end);
}

class MainWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    FolderName = TempRoot() + QStringLiteral("/mainwindow%1").arg(++n);
    QDir().mkpath(FolderName);
    dm = std::make_unique<TDMServices>(FolderName + QStringLiteral("/settings.ini"));
    // The start opens the first screen file it finds there, so that no test sees an earlier one's.
    QDir(AppFolders::DataPath(QStringLiteral("Devices"))).removeRecursively();
    window = std::make_unique<TfmMain>(nullptr, timers);
    window->resize(1200, 760);
    window->show();
    // The delayed start at once: with no screen file it makes and saves the default screen.
    window->LoadStartupScreens();
    Messages().clear();
    NextAnswer = false;
  }
  void TearDown() override {
    window.reset();
    dm.reset();
    NextAnswer = false;
    NextFiles().clear();
  }

  // A copy of a file of tests/data in this test's folder.
  QString CopyOfData(const QString& relative) {
    const QString copy = FolderName + u'/' + QFileInfo(relative).fileName();
    QFile::remove(copy);
    QFile::copy(DataPath(relative), copy);
    QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return copy;
  }
  // Opens a file through "打开" as the user picks it.
  void OpenThroughMenu(const QString& fileName) {
    NextFiles() = {fileName};
    window->O2->trigger();
  }

  rz::TRzCustomTreeView& Tree() { return *window->TreeView1; }
  rz::TTreeNode* TopNode(int index) { return Tree().NodeOf(Tree().topLevelItem(index)); }
  // Clicks a node as a user does.
  void Click(rz::TTreeNode* node) {
    Tree().scrollToItem(node);
    const QRect r = Tree().visualItemRect(node);
    QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, r.center());
  }
  TfmScreenDesign* Design(rz::TTreeNode* node) { return window->DesignOf(node); }
  QString GUID(rz::TTreeNode* node) { return NodeData(node)->GUID(); }
  void SaveWindow(const QString& name) {
    QCoreApplication::processEvents();
    window->grab().save(OutputPath(name));
  }
  // Chooses English in the language menu, as a user does.
  void ChooseEnglish() {
    TLanguageMenuItem* english = nullptr;
    for (TLanguageMenuItem* item : window->LanguageMenuItems())
      if (item->FileName.endsWith(QStringLiteral("English.xml"))) english = item;
    ASSERT_TRUE(english);
    window->LanguageMenuClick(english);
  }

  QString FolderName;
  std::unique_ptr<TDMServices> dm;
  std::shared_ptr<TMMTimerMgr> timers = std::make_shared<TMMTimerMgr>(false);
  std::unique_ptr<TfmMain> window;
};

// The same on an application data folder of the test's own, so that Devices and DevSet start empty.
class OwnDataFolderFixture : public MainWindowFixture {
 protected:
  void SetUp() override {
    static int n = 0;
    DataDir = TempRoot() + QStringLiteral("/appdata%1").arg(++n);
    AppFolders::SetOverrides(SourcePath(QStringLiteral("resources")), DataDir, TempRoot() + QStringLiteral("/config"));
    MainWindowFixture::SetUp();
  }
  void TearDown() override {
    MainWindowFixture::TearDown();
    AppFolders::SetOverrides(SourcePath(QStringLiteral("resources")), TempRoot() + QStringLiteral("/data"),
                             TempRoot() + QStringLiteral("/config"));
  }
  QString Devices(const QString& name) const { return DataDir + QStringLiteral("/Devices/") + name; }
  IFreeNode Root(rz::TTreeNode* node) { return window->ScreenDataOf(node)->XML(); }
  QString FileOf(rz::TTreeNode* node) { return window->ScreenDataOf(node)->FileName(); }

  QString DataDir;
};

}  // namespace tavrino::test
