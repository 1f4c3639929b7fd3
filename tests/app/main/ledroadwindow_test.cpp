// The screen file "ledroad.xml" opened in the main window, its nodes clicked one after another.
#include <gtest/gtest.h>

#include "controls/composite/pagecontrol.h"
#include "controls/composite/statuspane.h"
#include "controls/composite/tabsheet.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/screen/ledelement.h"
#include "mainwindowfixture.h"

using namespace tavrino;
using namespace tavrino::test;

namespace {

// Opens screen files through the main window's menu and checks what the tree, the pages and the
// design window show. The first test is one long sequence: screen, program and area are clicked in
// turn, then the preview is switched on and off, and each step starts from the state the one
// before left. The other two tests cover a file that cannot be parsed and a file that is opened
// twice.
class LedRoadWindow : public MainWindowFixture {};

TEST_F(LedRoadWindow, OpeningAndClickingShowsScreenProgramAndAreas) {
  OpenThroughMenu(CopyOfData(QStringLiteral("screendoc/ledroad.xml")));
  EXPECT_TRUE(Errors().empty());
  ASSERT_EQ(Tree().topLevelItemCount(), 2);  // the default screen and the opened one
  rz::TTreeNode* screen = TopNode(1);
  ASSERT_EQ(screen->Count(), 1);
  rz::TTreeNode* program = screen->Item(0);
  ASSERT_EQ(program->Count(), 3);
  // Screen, program and areas go into one list, so a single comparison checks all five icons and a
  // failure prints the whole list.
  std::vector<int> images{screen->ImageIndex(), program->ImageIndex()};
  for (int i = 0; i < 3; ++i) images.push_back(program->Item(i)->ImageIndex());
  EXPECT_EQ(images, (std::vector<int>{0, 59, 66, 66, 66}));
  EXPECT_EQ(GUID(program), QStringLiteral("N1001"));

  Click(screen);
  EXPECT_EQ(window->PageControl1->ActivePage(), window->tbScreen);
  EXPECT_EQ(window->lbScreenWidth->text(), QStringLiteral("128"));
  EXPECT_EQ(window->lbScreenHeight->text(), QStringLiteral("32"));
  EXPECT_EQ(window->lbDeviceName->text(), window->ScreenDocument()->GetAttribute(dockey::DeviceName));
  EXPECT_EQ(window->lbScreenColor->text(), QStringLiteral("双色"));
  SaveWindow(QStringLiteral("mainwindow_ledroad_screen.png"));

  Click(program);
  TfmScreenDesign* design = Design(program);
  ASSERT_TRUE(design);
  TLEDScreen* led = design->LEDScreen1;
  ASSERT_EQ(led->ElementCount(), 3);
  EXPECT_EQ(design->ProgramID, QStringLiteral("N1001"));
  EXPECT_EQ(window->PageControl1->ActivePage(), window->tbProgram);
  EXPECT_TRUE(window->RzRadioButton1->Checked());
  EXPECT_EQ(window->rzspMaxSize->Caption(), window->GetProgramXML(program)->GetAttribute(dockey::MaxSize) + u'k');
  // The expected size is worked out from the elements themselves, with 1 as the lowest value it
  // can take.
  int largest = 1;
  for (int i = 0; i < led->ElementCount(); ++i) largest = std::max(largest, led->Element(i)->GetElementSize());
  EXPECT_EQ(window->GetProgramXML(program)->GetAttribute(dockey::MaxSize), QString::number(largest));
  SaveWindow(QStringLiteral("mainwindow_ledroad_program.png"));

  // The area's program is on show: nothing is rebuilt, the area's own element becomes active.
  std::vector<const TLEDElement*> before;
  for (int i = 0; i < led->ElementCount(); ++i) before.push_back(led->Element(i));
  Click(program->Item(1));
  std::vector<const TLEDElement*> after;
  for (int i = 0; i < led->ElementCount(); ++i) after.push_back(led->Element(i));
  // Sorting leaves the order of the elements out of the check: only a deleted or newly built
  // element changes the set of addresses.
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(before, after);
  ASSERT_TRUE(led->ActiveElement());
  EXPECT_EQ(led->ActiveElement()->GUID(), GUID(program->Item(1)));
  SaveWindow(QStringLiteral("mainwindow_ledroad_area.png"));

  window->rztbPreview->Click();
  EXPECT_TRUE(design->Preview());
  EXPECT_EQ(window->sbShow->activeSubWindow(), design);
  SaveWindow(QStringLiteral("mainwindow_ledroad_preview.png"));
  // The same button leaves the preview again, and the area clicked before it must still be the
  // selected node.
  window->rztbPreview->Click();
  EXPECT_EQ(Tree().Selected(), program->Item(1));
  EXPECT_FALSE(design->Preview());
}

TEST_F(LedRoadWindow, AFileThatDoesNotLoadIsReportedAndAddsNoNode) {
  const QString bad = FolderName + QStringLiteral("/broken.led");
  QFile f(bad);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // The text breaks off before the attribute's value, so it is not well-formed XML.
  f.write("<显示屏 设备名称=");
  f.close();
  OpenThroughMenu(bad);
  EXPECT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Tree().topLevelItemCount(), 1);
  // The start-up path stays silent.
  Messages().clear();
  // The direct call tells of the failure by its return value alone, while the menu showed one
  // error for the same file.
  EXPECT_FALSE(window->OpenScreenFile(bad));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(LedRoadWindow, OpeningAnOpenFileSelectsItsScreen) {
  const QString file = CopyOfData(QStringLiteral("screendoc/ledroad.xml"));
  OpenThroughMenu(file);
  // Moves the selection away first; otherwise the last check would pass even if the second opening
  // selected nothing.
  Click(TopNode(0));
  OpenThroughMenu(file.toUpper() == file ? file : file);
  EXPECT_EQ(Tree().topLevelItemCount(), 2);
  EXPECT_EQ(Tree().Selected(), TopNode(1));
}

}  // namespace
