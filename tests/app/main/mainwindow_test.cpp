#include "app/main/mainwindow.h"

#include <gtest/gtest.h>

#include "ledscreen/base/eventnotify.h"
#include "ledscreen/screen/ledscreen.h"
#include "platform/system/dmservices.h"
#include "testsupport.h"

using namespace tavrino;

TEST(MainWindow, TitleFollowsTheLanguage) {
  TDMServices dm(test::TempRoot() + QStringLiteral("/mainwindow.ini"));
  TfmMain window;
  EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("Tavrino 显示屏编辑软件  V")));
  dm.LoadLanguage(QStringLiteral("Language\\English.xml"));
  TEventNotify bus;
  bus.NotifyEvent(kMsgLanguageChanged);
  EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("Tavrino LED Editor  V")));
}

TEST(MainWindow, ShowsTheDefaultScreen) {
  TDMServices dm(test::TempRoot() + QStringLiteral("/mainwindow2.ini"));
  TfmMain window;
  ASSERT_TRUE(window.DesignScreen());
  EXPECT_EQ(window.ScreenDocument()->NodeName(), QStringLiteral("显示屏"));
  EXPECT_EQ(window.DesignScreen()->OriginalWidth(), 32);
  EXPECT_EQ(window.DesignScreen()->OriginalHeight(), 16);
  window.show();
  window.grab().save(test::OutputPath(QStringLiteral("mainwindow.png")));
}
