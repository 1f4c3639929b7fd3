#pragma once
// The main window with "programs.xml" opened: the screen and its two programs at hand.
#include <QFile>

#include "mainwindowfixture.h"
#include "programsfixture.h"

namespace tavrino::test {

class ProgramsWindowFixture : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    if (RegenerateGolden()) {
      QFile::remove(ProgramsPath());
      BuildProgramsScreen()->SaveToFile(ProgramsPath());
    }
    OpenThroughMenu(CopyOfData(QStringLiteral("screendoc/programs.xml")));
    ASSERT_EQ(Tree().topLevelItemCount(), 2);
    screen = TopNode(1);
    ASSERT_EQ(screen->Count(), 2);
    first = screen->Item(0);
    second = screen->Item(1);
  }

  rz::TTreeNode *screen = nullptr, *first = nullptr, *second = nullptr;
};

}  // namespace tavrino::test
