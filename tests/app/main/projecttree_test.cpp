// The project tree's own commands: adding, moving and deleting, the popup and toolbar by level,
// preview, and the tree panel's least width.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>

#include "app/base/messageboxes.h"
#include "ledscreen/document/screendoc.h"
#include "ledscreen/screen/ledelement.h"
#include "mainwindowfixture.h"
#include "programsfixture.h"
#include "realinput.h"

using namespace tavrino;
using namespace tavrino::test;

namespace {

// Works on the same two-program screen as ProgramsWindowFixture, but keeps a pointer to the screen
// node alone. The programs are looked up by index when needed, and an index means another program
// once a test has moved or deleted one.
class ProjectTree : public MainWindowFixture {
 protected:
  void SetUp() override {
    MainWindowFixture::SetUp();
    OpenThroughMenu(CopyOfData(QStringLiteral("screendoc/programs.xml")));
    screen = TopNode(1);
    ASSERT_EQ(screen->Count(), 2);
  }
  // Read from the screen's node at each call, so the ID lists below show the document as a command
  // left it.
  IFreeNode Doc() { return window->ScreenDataOf(screen)->XML(); }
  // The counterpart of NodeIDs: a move or delete must change the tree and the document alike, so
  // tests compare both lists with the same expectation. Every child of the root counts as a
  // program.
  QStringList DocProgramIDs() {
    QStringList ids;
    for (int i = 0; i < Doc()->ChildCount(); ++i) ids << Doc()->ChildNodes(i)->GetAttribute(dockey::ID);
    return ids;
  }
  QStringList NodeIDs(rz::TTreeNode* parent) {
    QStringList ids;
    for (int i = 0; i < parent->Count(); ++i) ids << GUID(parent->Item(i));
    return ids;
  }
  rz::TTreeNode* screen = nullptr;
};

TEST_F(ProjectTree, ANewProgramTakesTheFirstFreeNumberAndTheDefaultAttributesInOrder) {
  // The names in use are now 1 and 3. Numbering by the count of programs plus one would give 3
  // again, while the first free number is 2.
  screen->Item(1)->SetText(QStringLiteral("节目3"));
  Click(screen);
  window->rztbProgram->Click();
  ASSERT_EQ(screen->Count(), 3);
  rz::TTreeNode* added = screen->Item(2);
  EXPECT_EQ(added->Text(), QStringLiteral("节目2"));
  EXPECT_EQ(added->ImageIndex(), 59);
  EXPECT_EQ(Tree().Selected(), added);
  const IFreeNode program = Doc()->ChildNodes(2);
  QStringList pairs;
  for (int i = 0; i < program->GetAttributeCount(); ++i)
    pairs << program->GetAttributeName(i) + u'=' + program->GetAttribute(program->GetAttributeName(i));
  // The list is compared in order, so a moved attribute fails as well as a changed value. The ID
  // is new with each program and is taken from the tree node, which also shows that node and
  // element carry the same one.
  EXPECT_EQ(pairs, (QStringList{QStringLiteral("编号=") + GUID(added), QStringLiteral("名称=节目2"), QStringLiteral("播放方式=0"),
                                QStringLiteral("播放方式值=1"), QStringLiteral("是否插播=False"), QStringLiteral("边框_类型=0"),
                                QStringLiteral("边框_尺码=0"), QStringLiteral("边框_自定义="), QStringLiteral("边框_方向=2"),
                                QStringLiteral("边框_颜色=0"), QStringLiteral("播放时间_起始日期=2000-01-01"),
                                QStringLiteral("播放时间_截至日期=2179-06-05"), QStringLiteral("播放时间_星期=11111111"),
                                QStringLiteral("播放时段="), QStringLiteral("启用播放时间=false"), QStringLiteral("MaxSize=1")}));
}

TEST_F(ProjectTree, MovingSwapsNodesAndElementsAndStopsAtTheEnds) {
  const struct {
    int Selected;
    bool UpEnabled, DownEnabled;
  } ends[] = {{0, false, true}, {1, true, false}};
  for (const auto& e : ends) {
    Click(screen->Item(e.Selected));
    // The popup handler sets which items are enabled for the selected node, so it runs again after
    // each new selection and before an item is triggered.
    window->PopupMenu1Popup();
    EXPECT_EQ(window->N14->isEnabled(), e.UpEnabled) << e.Selected;
    EXPECT_EQ(window->N15->isEnabled(), e.DownEnabled) << e.Selected;
  }
  Click(screen->Item(0));
  window->PopupMenu1Popup();
  window->N15->trigger();
  EXPECT_EQ(NodeIDs(screen), (QStringList{QStringLiteral("N1002"), QStringLiteral("N1001")}));
  EXPECT_EQ(DocProgramIDs(), (QStringList{QStringLiteral("N1002"), QStringLiteral("N1001")}));
  // The selection goes along with the moved program, so N14 below moves that same program back up
  // without another click.
  EXPECT_EQ(GUID(Tree().Selected()), QStringLiteral("N1001"));
  EXPECT_EQ(Tree().Selected()->Count(), 6);
  window->PopupMenu1Popup();
  window->N14->trigger();
  EXPECT_EQ(NodeIDs(screen), (QStringList{QStringLiteral("N1001"), QStringLiteral("N1002")}));
  EXPECT_EQ(DocProgramIDs(), (QStringList{QStringLiteral("N1001"), QStringLiteral("N1002")}));
}

TEST_F(ProjectTree, DeleteAsksWithTheNodeTextAndNoKeepsEverything) {
  Click(screen->Item(1));
  // NextAnswer is what the message sink returns to the question; false stands for "no".
  NextAnswer = false;
  window->PopupMenu1Popup();
  window->N17->trigger();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].Kind, TMsgKind::mkQuestion);
  EXPECT_EQ(Messages()[0].Text, QStringLiteral("确定要删除节目“节目2”吗？"));
  EXPECT_EQ(screen->Count(), 2);
  EXPECT_EQ(Doc()->ChildCount(), 2);

  NextAnswer = true;
  // After the refusal the program is still selected, so the toolbar button now deletes the node
  // that the menu item left in place.
  window->btnDelete->Click();
  EXPECT_EQ(screen->Count(), 1);
  EXPECT_EQ(DocProgramIDs(), QStringList{QStringLiteral("N1001")});
}

TEST_F(ProjectTree, TheMenuOfARightClickedNodeActsOnThatNode) {
  // Right-clicks the node (on its text, or on its expand button) and chooses Item in the menu that shows;
  // answers the menu's visible items.
  const auto choose = [&](rz::TTreeNode* node, QAction* item, bool onButton = false) {
    QStringList shown;
    // Queued before the click, because the menu has to be handled while RightClick is still
    // running: the lambda holds references to locals of this call and must not run after it
    // returns. If no menu shows, the list stays empty and the comparison fails.
    QTimer::singleShot(0, window->PopupMenu1, [&] {
      rz::TPopupMenu* menu = window->PopupMenu1;
      for (QAction* a : menu->actions())
        if (menu->isVisible() && a->isVisible() && !a->isSeparator()) shown << a->objectName();
      QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    });
    // Scrolling comes first, since the rectangle is in viewport coordinates and changes with the
    // scroll position.
    Tree().scrollToItem(node);
    const QRect row = Tree().visualItemRect(node);
    // The item's rectangle starts right of the indentation, so half an indentation to its left
    // hits the middle of the expand button.
    x11::RightClick(Tree().viewport(), onButton ? QPoint(row.left() - Tree().indentation() / 2, row.center().y())
                                                 : row.center());
    return shown;
  };
  // N16 is visible for a program too, as the test by level shows, but it is a separator and choose
  // leaves separators out.
  const QStringList programItems{QStringLiteral("N25"), QStringLiteral("N14"), QStringLiteral("N15"), QStringLiteral("N17")};
  // An area of the first program stays selected throughout.
  rz::TTreeNode* area = screen->Item(0)->Item(2);
  Click(area);
  rz::TTreeNode* second = screen->Item(1);
  // If the menu went by the selection, it would show the items of an area, which has no N14.
  EXPECT_EQ(choose(second, window->N14), programItems);
  EXPECT_EQ(NodeIDs(screen), (QStringList{QStringLiteral("N1002"), QStringLiteral("N1001")}));
  EXPECT_EQ(DocProgramIDs(), (QStringList{QStringLiteral("N1002"), QStringLiteral("N1001")}));

  Click(area);
  NextAnswer = false;
  Messages().clear();
  EXPECT_EQ(choose(second, window->N17), programItems);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].Text, QStringLiteral("确定要删除节目“节目2”吗？"));
  EXPECT_EQ(screen->Count(), 2);
  // The right click must not leave the selection on the clicked program, even when its command was
  // refused.
  EXPECT_EQ(Tree().Selected(), area);

  // The [+] of the other program is that program's: it moves down, and the selected area's program stays.
  Click(area);
  // After the move above this is N1002, so moving it down restores the order of the file.
  rz::TTreeNode* first = screen->Item(0);
  // A node without children has no expand button, and the click would then test nothing.
  ASSERT_TRUE(first->HasChildren());
  EXPECT_EQ(choose(first, window->N15, true), programItems);
  EXPECT_EQ(NodeIDs(screen), (QStringList{QStringLiteral("N1001"), QStringLiteral("N1002")}));
  EXPECT_EQ(DocProgramIDs(), (QStringList{QStringLiteral("N1001"), QStringLiteral("N1002")}));
}

TEST_F(ProjectTree, DeletingAnAreaRemovesItsOwnElementNotTheActiveOne) {
  rz::TTreeNode* program = screen->Item(0);
  // The third area is the text N2003. Clicking it also draws its program, which fills the design
  // screen with the six elements searched below.
  Click(program->Item(2));
  TLEDScreen* led = Design(screen)->LEDScreen1;
  ASSERT_EQ(led->ElementCount(), 6);
  TLEDElement* other = nullptr;
  for (int i = 0; i < led->ElementCount(); ++i)
    if (led->Element(i)->GUID() == QStringLiteral("N2005")) other = led->Element(i);
  ASSERT_TRUE(other);
  // An active element that is not the selected node's (the activation event would select its node).
  const auto activated = led->OnElementActive;
  led->OnElementActive = {};
  led->SetActiveElement(other);
  led->OnElementActive = activated;
  NextAnswer = true;
  window->PopupMenu1Popup();
  window->N17->trigger();
  EXPECT_EQ(Messages().back().Text, QStringLiteral("确定要删除区域“文本”吗？"));
  EXPECT_EQ(program->Count(), 5);
  // The area has to leave three places: the tree, the document and the design screen. N2005,
  // though active, must survive in the last.
  EXPECT_FALSE(FindChildByID(window->GetProgramXML(program), QStringLiteral("N2003")));
  // Elements are told apart by their GUID here, because a pointer to a deleted one could no longer
  // be followed.
  QStringList left;
  for (int i = 0; i < led->ElementCount(); ++i) left << led->Element(i)->GUID();
  EXPECT_FALSE(left.contains(QStringLiteral("N2003")));
  EXPECT_TRUE(left.contains(QStringLiteral("N2005")));
}

TEST_F(ProjectTree, PopupItemsAndToolbarFollowTheLevel) {
  struct Row {
    const char* Name;
    rz::TTreeNode* Node;
    std::vector<bool> Visible;  // N26 N25 N13 N14 N15 N16 N17
    bool Delete, AddProgram, AddArea, Preview, Send;
  };
  // An area keeps all the toolbar rights of its program, but its popup shrinks to N17. The screen
  // can be sent yet neither deleted nor previewed.
  const Row rows[] = {
      {"none", nullptr, {false, false, false, false, false, false, false}, false, false, false, false, false},
      {"screen", screen, {true, false, true, false, false, false, false}, false, true, false, false, true},
      {"program", screen->Item(0), {false, true, false, true, true, true, true}, true, true, true, true, true},
      {"area", screen->Item(0)->Item(0), {false, false, false, false, false, false, true}, true, true, true, true, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    if (r.Node)
      Click(r.Node);
    else
      Tree().setCurrentItem(nullptr);
    window->PopupMenu1Popup();
    std::vector<bool> visible;
    for (QAction* a : {window->N26, window->N25, window->N13, window->N14, window->N15, window->N16, window->N17})
      visible.push_back(a->isVisible());
    EXPECT_EQ(visible, r.Visible);
    // Called directly, so that the buttons are checked against the selection just made.
    window->UpdateToolbar();
    EXPECT_TRUE(window->btnFindCard->isEnabled());
    EXPECT_EQ(window->btnDelete->isEnabled(), r.Delete);
    EXPECT_EQ(window->rztbProgram->isEnabled(), r.AddProgram);
    for (rz::TRzToolButton* b : {window->rztbSubtitle, window->rztbClock, window->rztbVirtualClock, window->rztbDownCount,
                                 window->rztbCount, window->rztbTempAndHumid, window->rztbGraphic, window->rztbText,
                                 window->rztbAudio, window->rztbGif, window->rztbCoolWord})
      EXPECT_EQ(b->isEnabled(), r.AddArea) << b->objectName().toStdString();
    EXPECT_EQ(window->rztbPreview->isEnabled(), r.Preview);
    for (rz::TRzToolButton* b : {window->btnSendProgram, window->rztbLight, window->rztbTiming, window->rztbUSB, window->rztbClear})
      EXPECT_EQ(b->isEnabled(), r.Send) << b->objectName().toStdString();
    EXPECT_EQ(window->N3->isEnabled(), r.Send);
  }
}

// A message shown while the left button holds a toolbar button (a modal window, which takes the release)
// leaves the button up: with the mouse gone to the tree it is drawn as before the press, and the release
// adds nothing.
TEST_F(ProjectTree, AToolbarButtonHeldWhileAMessageShowsComesBackUp) {
  rz::TTreeNode* program = screen->Item(0);
  Click(program);
  // The mouse events go to the native window rather than to the button, so Qt itself finds the
  // widget under the pointer and applies the block of a modal window.
  QWindow* w = window->windowHandle();
  const QPoint away = Tree().viewport()->mapTo(window.get(), Tree().visualItemRect(program).center());
  for (rz::TRzToolButton* b : {window->rztbProgram, window->rztbClock, window->rztbSubtitle}) {
    SCOPED_TRACE(b->objectName().toStdString());
    QTest::mouseMove(w, away);
    // Taken with the pointer away from the button, so no hover drawing gets into the picture that
    // is compared at the end.
    const QImage rest = b->grab().toImage();
    const int programs = screen->Count(), areas = program->Count();
    const QPoint on = b->mapTo(window.get(), b->rect().center());
    QTest::mousePress(w, Qt::LeftButton, {}, on);
    // The usual sink merely records a message and answers at once. This one shows a real modal
    // box, which is what takes the release away from the button.
    SetMessageSink([&](TMsgKind kind, const QString& caption, const QString& text) {
      Messages().push_back({kind, caption, text});
      const std::unique_ptr<QMessageBox> box = MakeMessageBox(window.get(), kind, caption, text);
      // The timer fires inside the event loop of the box: the release comes while the box still
      // blocks the window, and done() then ends the loop, without which ExecMessageBox would wait
      // for a user.
      QTimer::singleShot(0, box.get(), [&] {
        QTest::mouseRelease(w, Qt::LeftButton, {}, on);
        box->done(QMessageBox::Ok);
      });
      return ExecMessageBox(*box);
    });
    TDMServices::Instance()->ShowAlert(QStringLiteral("未找到设备"));
    // The recording sink goes back in before the pass ends, because the one above refers to locals
    // of this pass.
    SetMessageSink([](TMsgKind kind, const QString& caption, const QString& text) {
      Messages().push_back({kind, caption, text});
      return NextAnswer;
    });
    // Checked before the pointer moves, so the button must have come up through the message itself
    // and not through the mouse leaving it.
    EXPECT_EQ(b->State(), rz::tbsUp);
    QTest::mouseMove(w, away);
    EXPECT_TRUE(b->grab().toImage() == rest) << "drawn otherwise than at rest";
    // Both counts are needed: the program button would add to the screen, the other two to the
    // program.
    EXPECT_EQ(screen->Count(), programs);
    EXPECT_EQ(program->Count(), areas);
  }
  window->RzToolbar1->grab().save(OutputPath(QStringLiteral("toolbar_after_message_during_press.png")));
}

TEST_F(ProjectTree, PreviewLocksEverythingButItsOwnButton) {
  Click(screen->Item(0));
  window->rztbPreview->Click();
  EXPECT_TRUE(Design(screen)->Preview());
  EXPECT_EQ(window->rztbPreview->ImageIndex(), 32);
  EXPECT_EQ(window->rztbPreview->toolTip(), QStringLiteral("取消预览"));
  for (QAction* a : window->menuBar()->actions()) EXPECT_FALSE(a->isEnabled());
  EXPECT_FALSE(window->PageControl1->isEnabled());
  EXPECT_FALSE(window->TreeView1->isEnabled());
  EXPECT_FALSE(window->btnFindCard->isEnabled());
  EXPECT_FALSE(window->rztbSubtitle->isEnabled());
  // With the menus, the tree and the pages locked, this button has to stay usable as the way out
  // of the preview.
  EXPECT_TRUE(window->rztbPreview->isEnabled());
  SaveWindow(QStringLiteral("mainwindow_preview_on.png"));

  window->WMUserMessage(2, 0);  // the design window's way of turning it off
  EXPECT_FALSE(Design(screen)->Preview());
  EXPECT_EQ(window->rztbPreview->ImageIndex(), 11);
  EXPECT_EQ(window->rztbPreview->toolTip(), QStringLiteral("预览"));
  for (QAction* a : window->menuBar()->actions()) EXPECT_TRUE(a->isEnabled());
  EXPECT_TRUE(window->PageControl1->isEnabled());
  EXPECT_TRUE(window->TreeView1->isEnabled());
  EXPECT_TRUE(window->btnFindCard->isEnabled());
  // The program is still selected, so the send buttons return to the state they have at that
  // level.
  EXPECT_TRUE(window->rztbClear->isEnabled());
}

TEST_F(ProjectTree, TheTreePanelStopsAt180Pixels) {
  rz::TRzSizePanel* panel = window->RzSizePanel1;
  EXPECT_EQ(panel->SizeBarStyle(), rz::ssBump);
  EXPECT_EQ(panel->SizeBarWidth(), 5);
  EXPECT_FALSE(panel->RealTimeDrag());  // a drag line follows the mouse; the panel resizes on release
  const QRect bar = panel->GetSizeBarRect().ToQRect();
  // A picture for the eye, three times enlarged with 20 pixels of the panel beside the bar; no
  // check reads it.
  panel->grab(bar.adjusted(-20, 0, 0, 0)).scaled(QSize(bar.width() + 20, bar.height()) * 3).save(OutputPath(QStringLiteral("tree_panel_bar.png")));
  const QPoint grip(bar.center().x(), panel->height() / 2);
  QTest::mousePress(panel, Qt::LeftButton, {}, grip);
  // Takes the x to 60 and keeps the y, well below the least width: without the limit the panel
  // would end up near 60 pixels wide. The release repeats the point because that is when the new
  // width is applied.
  QTest::mouseMove(panel, grip - QPoint(grip.x() - 60, 0));
  QTest::mouseRelease(panel, Qt::LeftButton, {}, grip - QPoint(grip.x() - 60, 0));
  EXPECT_EQ(panel->width(), 180);
  // The zoom bar follows the panel's edge.
  QCoreApplication::processEvents();
  EXPECT_EQ(window->rzplScreenControl->x(), 180);
  EXPECT_EQ(window->rzplScreenControl->y() + window->rzplScreenControl->height(), window->Panel1->y());
}

// The tree's page shows no tab: the tree fills the page control inside its card frame and takes the
// focus given to the page control.
TEST_F(ProjectTree, TheTreePageHasNoTabAndTheTreeFillsIt) {
  rz::TRzPageControl* pages = window->RzPageControl1;
  pages->UpdateLayout();
  EXPECT_EQ(pages->ActivePage(), window->tbTVPrograms);
  // The page is active without being reachable through a tab, so the active page cannot be worked
  // out from TabIndex here.
  EXPECT_EQ(pages->TabIndex(), -1);
  EXPECT_EQ(pages->DisplayRect(), (TRect{1, 1, pages->width() - 3, pages->height() - 3}));
  EXPECT_EQ(window->TreeView1->mapTo(pages, QPoint(0, 0)), QPoint(1, 1));
  // A widget has the focus only while its window is active, so the window is activated before the
  // focus is set.
  QApplication::setActiveWindow(window.get());
  pages->setFocus();
  QCoreApplication::processEvents();
  EXPECT_TRUE(window->TreeView1->hasFocus());
}

TEST_F(ProjectTree, OnlyAProgramNodeHasAProgramElement) {
  rz::TTreeNode* area = screen->Item(0)->Item(0);
  for (rz::TTreeNode* node : {screen, area}) {
    // Caught by hand because the text of the error matters too. ADD_FAILURE does not leave the
    // loop, so the area is still tried if the screen node gives no error.
    try {
      window->GetProgramXML(node);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("请选择一个节目"));
    }
  }
  // An area is not resolved to the program above it, so callers have to pass the program's own
  // node.
  EXPECT_EQ(window->GetProgramXML(screen->Item(1))->GetAttribute(dockey::ID), QStringLiteral("N1002"));
}

}  // namespace
