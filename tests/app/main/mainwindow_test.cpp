/*
 * Builds the main window and checks its start-up state and its answer to a language change; the
 * menu caption rule is tested without a window. The services object is created before the window,
 * so the window is also destroyed first. A language change takes two steps: loading the language
 * file, then sending kMsgLanguageChanged, after which the open window must show the new texts.
 */
#include "app/main/mainwindow.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QMenu>

#include "controls/widgets/checkbox.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/toolbutton.h"
#include "ledscreen/base/eventnotify.h"
#include "ledscreen/screen/ledscreen.h"
#include "platform/system/dmservices.h"
#include "platform/system/folders.h"
#include "testsupport.h"

using namespace tavrino;

TEST(MainWindow, TitleFollowsTheLanguage) {
  TDMServices dm(test::TempRoot() + QStringLiteral("/mainwindow.ini"));
  TfmMain window;
  EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("Tavrino 显示屏编辑软件  V")));
  dm.LoadLanguage(QStringLiteral("Language\\English.xml"));
  // The message is sent from a bus made here, so it must reach the window whichever TEventNotify
  // object sends it.
  TEventNotify bus;
  bus.NotifyEvent(kMsgLanguageChanged);
  EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("Tavrino LED Editor  V")));
}

TEST(MainWindow, ShowsTheDefaultScreen) {
  TDMServices dm(test::TempRoot() + QStringLiteral("/mainwindow2.ini"));
  // Removed so that device data left by an earlier run cannot take the place of the default 32 x
  // 16 screen.
  QDir(AppFolders::DataPath(QStringLiteral("Devices"))).removeRecursively();
  TfmMain window;
  EXPECT_FALSE(window.DesignScreen());  // until the delayed start
  window.LoadStartupScreens();
  ASSERT_TRUE(window.DesignScreen());
  EXPECT_EQ(window.ScreenDocument()->NodeName(), QStringLiteral("显示屏"));
  EXPECT_EQ(window.DesignScreen()->OriginalWidth(), 32);
  EXPECT_EQ(window.DesignScreen()->OriginalHeight(), 16);
  window.show();
  window.grab().save(test::OutputPath(QStringLiteral("mainwindow.png")));
}

TEST(MainWindow, MenuCaptionsTakeTheLetterInParenthesesAsHotKey) {
  // Both parentheses are needed: "文件F)" stays as it is, while "(F)" shows that the opening one may
  // be the very first character.
  const struct {
    const char* Text;
    const char* Caption;
  } cases[] = {{"文件(F)", "文件(&F)"}, {"文件", "文件"}, {"文件F)", "文件F)"}, {"(F)", "(&F)"}, {"F)", "F)"}};
  for (const auto& c : cases)
    EXPECT_EQ(MenuCaptionText(QString::fromUtf8(c.Text)), QString::fromUtf8(c.Caption)) << c.Text;
}

TEST(MainWindow, ALanguageChangeRelabelsMenusToolbarTreeToolsAndPages) {
  TDMServices dm(test::TempRoot() + QStringLiteral("/mainwindow3.ini"));
  TfmMain window;
  EXPECT_EQ(window.F1->title(), QStringLiteral("文件(&F)"));
  EXPECT_EQ(window.O2->text(), QStringLiteral("打开"));
  EXPECT_EQ(window.rztbProgram->Caption(), QStringLiteral("节目"));
  EXPECT_EQ(window.rztbProgram->toolTip(), QStringLiteral("节目"));
  dm.LoadLanguage(QStringLiteral("Language\\English.xml"));
  TEventNotify bus;
  bus.NotifyEvent(kMsgLanguageChanged);
  EXPECT_EQ(window.F1->title(), QStringLiteral("File(&F)"));
  EXPECT_EQ(window.L1->title(), QStringLiteral("&Language"));
  EXPECT_EQ(window.N14->text(), QStringLiteral("Move up"));
  EXPECT_EQ(window.rztbProgram->Caption(), QStringLiteral("Program"));
  // Captions and hints carry the whole text.
  EXPECT_EQ(window.rztbPreview->toolTip(), QStringLiteral("Preview"));
  EXPECT_EQ(window.btnSendProgram->Caption(), QStringLiteral("Send"));
  EXPECT_EQ(window.Label5->text(), QStringLiteral("Device name"));
  EXPECT_EQ(window.rzcbWeek[6]->Caption(), QStringLiteral("Sunday"));
  // The count catches a relabelling that appends the translated items to the old ones instead of
  // replacing them.
  EXPECT_EQ(window.edtDirect->count(), 4);
  EXPECT_EQ(window.edtDirect->itemText(0), QStringLiteral("Clockwise"));
}
