#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>

#include "../base/focuswindow.h"
#include "../base/widgetimage.h"
#include "controls/base/beep.h"
#include "controls/base/imagelist.h"
#include "controls/shell/changethread.h"
#include "controls/shell/shelldata.h"
#include "controls/shell/shelllist.h"
#include "controls/shell/shelltree.h"
#include "fakeshell.h"
#include "shelltestnodes.h"
#include "platform/base/postedmessage.h"
#include "platform/base/timer.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rz;
using tavrino::test::Child;
using tavrino::test::TFakeShell;

namespace {

QStringList Children(TTreeNode* node) {
  QStringList names;
  for (int i = 0; node && i < node->Count(); ++i) names << node->Item(i)->Text();
  return names;
}

// The tree shown in an active window for as long as this lives; the tree stays the test's.
struct THosted {
  explicit THosted(QWidget* tree) : Tree(tree) { Tree->setParent(&Window); }
  ~THosted() { Tree->setParent(nullptr); }
  test::FocusWindow Window;
  QWidget* Tree;
};

class ShellTree : public ::testing::Test {
 protected:
  ShellTree() {
    TTimer::UseManualClock(true);
    // The watching worker is a real thread: on a loaded machine it may answer later than the controls wait.
    TChangeHandlerThread::SetDefaultWait([](TAutoResetEvent& event, int64_t) { return event.WaitFor(60000); });
    test::Messages().clear();
    SetBeepHook([this] { ++Beeps; });
    for (const char* dir : {"/disk/empty", "/disk/full", "/disk/full/sub", "/disk/locked", "/disk/locked/in",
                            "/disk/.hidden", "/home/Desktop/project"})
      TFakeShell::MakeDir(Shell.Root + dir);
    TFakeShell::MakeFile(Shell.Root + "/disk/file.txt", "x");
    TFakeShell::MakeFile(Shell.Root + "/home/Desktop/notes.txt", "x");
  }
  ~ShellTree() override {
    ::chmod((Shell.Root + "/disk/locked").constData(), 0755);
    SetBeepHook({});
    TTimer::UseManualClock(false);
    TChangeHandlerThread::SetDefaultWait({});
  }
  QString Path(const char* relative) const { return QString::fromUtf8(Shell.Root + relative); }
  // A tree over the "disk" volume with the folder dialog's options.
  void FillDisk(TRzShellTreeOptions options) {
    Tree.SetOptions(options);
    Tree.BaseFolder().SetPathName(Path("/disk"));
    if (!(options & Sto(stoAutoFill))) Tree.FillItems();
  }
  TTreeNode* Top() { return Tree.Items().GetFirstNode(); }

  TFakeShell Shell;
  TRzShellTree Tree;
  int Beeps = 0;
};

TEST_F(ShellTree, Defaults) {
  EXPECT_EQ(Tree.Options(), 955u);
  EXPECT_FALSE(Tree.ShowRoot());
  EXPECT_EQ(Tree.width(), 150);
  EXPECT_EQ(Tree.height(), 150);
  EXPECT_EQ(Tree.Images(), GetSystemImageList(0));
  EXPECT_EQ(Tree.Items().Count(), 0);
  EXPECT_EQ(Tree.SelectedPathName(), QString());
}

TEST_F(ShellTree, FirstShowFillsFromTheEventLoop) {
  Tree.SetOptions(Sto(stoAutoFill));
  THosted hosted(&Tree);
  Tree.show();
  EXPECT_EQ(Tree.Items().Count(), 0);
  QCoreApplication::sendPostedEvents(&Tree);
  ASSERT_NE(Top(), nullptr);
  EXPECT_EQ(Top()->Text(), QStringLiteral("Desktop"));
  Tree.hide();
  Tree.show();
  QCoreApplication::sendPostedEvents(&Tree);
  EXPECT_EQ(Tree.Items().Count(), 4);  // filled once: Desktop, Computer, Home, project
}

TEST_F(ShellTree, FoldersOnlyFillLazilyWithButtonsWhereSubfoldersAre) {
  int starts = 0, completes = 0;
  std::vector<QString> deleted;
  Tree.OnFillStart = [&](QObject*) { ++starts; };
  Tree.OnFillComplete = [&](QObject*) { ++completes; };
  Tree.OnDeleteItem = [&](QObject*, TTreeNode* node, TRzShellTreeData* data) {
    EXPECT_EQ(data, Tree.GetDataFromNode(node));
    deleted.push_back(node->Text());
  };
  {
    test::TUnprivileged unprivileged;
    FillDisk(Sto(stoAutoFill));
  }
  ASSERT_EQ(Tree.Items().Count(), 4);
  EXPECT_EQ(Top()->Text(), QStringLiteral("Disk (%1)").arg(Path("/disk")));
  EXPECT_TRUE(Top()->Expanded());
  EXPECT_EQ(Children(Top()), (QStringList{"empty", "full", "locked"}));
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(completes, 1);
  EXPECT_TRUE(Top()->Selected());
  EXPECT_EQ(Tree.SelectedPathName(), Path("/disk"));

  TTreeNode* empty = Child(Top(), "empty");
  TTreeNode* full = Child(Top(), "full");
  TTreeNode* locked = Child(Top(), "locked");
  EXPECT_FALSE(empty->HasChildren());
  EXPECT_TRUE(full->HasChildren());
  EXPECT_EQ(full->Count(), 0);  // filled when first expanded
  full->Expand(false);
  EXPECT_EQ(Children(full), QStringList{"sub"});
  EXPECT_EQ(starts, 2);

  ::chmod((Shell.Root + "/disk/locked").constData(), 0);
  {
    test::TUnprivileged unprivileged;
    locked->Expand(false);
  }
  EXPECT_TRUE(locked->HasChildren());
  EXPECT_EQ(locked->Count(), 0);
  EXPECT_TRUE(test::Messages().empty());

  // Hidden folders and files come with their options.
  Tree.SetOptions(Sto(stoAutoFill) | Sto(stoShowHidden) | Sto(stoIncludeNonFolders));
  Tree.FillItems();
  EXPECT_EQ(Children(Top()), (QStringList{".hidden", "empty", "full", "locked", "file.txt"}));
  EXPECT_FALSE(Child(Top(), "file.txt")->HasChildren());
  EXPECT_EQ(deleted.size(), 5u);  // the base node, its three folders and "sub"
  Tree.OnDeleteItem = {};
  Tree.OnFillStart = Tree.OnFillComplete = {};
}

// A folder the user may list but not enter (r--): its names can be read, none of its entries looked up. It
// shows nothing and keeps its button, as a folder that cannot be listed does, without a box at each expansion.
TEST_F(ShellTree, AFolderListedButNotEnteredKeepsItsButtonAndSaysNothing) {
  FillDisk(Sto(stoAutoFill));
  TTreeNode* locked = Child(Top(), "locked");
  ASSERT_TRUE(locked->HasChildren());
  ::chmod((Shell.Root + "/disk/locked").constData(), 0444);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    {
      test::TUnprivileged unprivileged;
      locked->Expand(false);
      locked->Collapse(false);
      Tree.RefreshNodes();
    }
    EXPECT_TRUE(locked->HasChildren());
    EXPECT_EQ(locked->Count(), 0);
    EXPECT_TRUE(test::Messages().empty());
    EXPECT_EQ(Beeps, 0);
  }
}

// Selecting the base folder again shows it expanded, also after the user collapsed it.
TEST_F(ShellTree, SelectingTheBaseFolderAgainExpandsIt) {
  FillDisk(Sto(stoAutoFill));
  ASSERT_TRUE(Top()->Expanded());
  Tree.SetSelected(Child(Top(), "full"));
  Top()->Collapse(false);
  Tree.SetSelectedPathName(Path("/disk"));
  EXPECT_TRUE(Top()->Selected());
  EXPECT_TRUE(Top()->Expanded());
  // Already selected there: asked for again, it opens again.
  Top()->Collapse(false);
  Tree.SetSelectedPathName(Path("/disk"));
  EXPECT_TRUE(Top()->Selected());
  EXPECT_TRUE(Top()->Expanded());
}

TEST_F(ShellTree, LinksShowTheirOverlayAndHiddenFoldersLookDimmed) {
  ASSERT_EQ(::symlink((Shell.Root + "/disk/full").constData(), (Shell.Root + "/disk/shortcut").constData()), 0);
  FillDisk(Sto(stoAutoFill) | Sto(stoShowHidden));
  struct Case {
    const char* name;
    int overlay;
    bool cut;
  } cases[] = {{"full", -1, false}, {"shortcut", 1, false}, {".hidden", -1, true}};
  for (const Case& c : cases) {
    TTreeNode* node = Child(Top(), c.name);
    ASSERT_NE(node, nullptr) << c.name;
    EXPECT_EQ(node->OverlayIndex(), c.overlay) << c.name;
    EXPECT_EQ(node->Cut(), c.cut) << c.name;
  }
  // The overlay is drawn over the link's folder image, and the hidden folder's image is faint.
  THosted hosted(&Tree);
  Tree.resize(200, 150);
  Tree.show();
  const QImage picture = test::Render(Tree);
  picture.save(test::OutputPath("shelltree-overlays.png"));
  auto imageOf = [&](const char* name) {
    const TRect r = Child(Top(), name)->DisplayRect(true);
    const QPoint at = Tree.viewport()->mapTo(&Tree, QPoint(r.Left - 16, r.Top + (r.Bottom - r.Top - 16) / 2));
    return picture.copy(at.x(), at.y(), 16, 16);
  };
  EXPECT_NE(imageOf("shortcut"), imageOf("full"));
  EXPECT_NE(imageOf(".hidden"), imageOf("empty"));
}

TEST_F(ShellTree, DesktopListsComputerHomeAndDesktopFolders) {
  Tree.SetOptions(Sto(stoAutoFill));
  Tree.FillItems();
  EXPECT_EQ(Top()->Text(), QStringLiteral("Desktop"));
  EXPECT_EQ(Children(Top()), (QStringList{"Computer", "Home", "project"}));
  TTreeNode* computer = Child(Top(), "Computer");
  computer->Expand(false);
  EXPECT_EQ(Children(computer),
            (QStringList{"File System (/)", "Disk (" + Path("/disk") + ")", "Stick (" + Path("/usb") + ")"}));

  // Selecting a folder by its place walks down from the base, filling what it passes.
  Tree.SelectedFolder().SetPathName(Path("/disk/full/sub"));
  ASSERT_NE(Tree.Selected(), nullptr);
  EXPECT_EQ(Tree.Selected()->Text(), QStringLiteral("sub"));
  EXPECT_EQ(Tree.SelectedPathName(), Path("/disk/full/sub"));
  EXPECT_EQ(Tree.Selected()->Level(), 4);

  // A hidden folder that the options leave out is added on the way.
  Tree.SelectedFolder().SetPathName(Path("/disk/.hidden"));
  EXPECT_EQ(Tree.Selected()->Text(), QStringLiteral(".hidden"));
  EXPECT_EQ(Beeps, 0);

  Tree.GoUp(2);
  EXPECT_EQ(Tree.Selected(), computer);
  EXPECT_EQ(ComparePidls(Tree.SelectedFolder().IdList(), Tree.GetDataFromNode(computer)->AbsoluteIdList()), 0);
  EXPECT_TRUE(Tree.SelectedPathName().isEmpty());
  Tree.GoUp(5);
  EXPECT_EQ(Tree.Selected(), Top());

  QApplication::setActiveWindow(&Tree);
  Tree.resize(320, 240);
  Tree.SelectedFolder().SetPathName(Path("/disk/full"));
  test::SavePicture(Tree, QStringLiteral("shelltree.png"));
}

TEST_F(ShellTree, ClickPublishesTheSelection) {
  THosted hosted(&Tree);
  Tree.setGeometry(0, 0, 300, 200);
  Tree.show();
  FillDisk(Sto(stoAutoFill));
  QCoreApplication::processEvents();
  TTreeNode* full = Child(Top(), "full");
  const QRect rect = Tree.visualItemRect(full);
  QTest::mouseClick(Tree.viewport(), Qt::LeftButton, {}, rect.center());
  EXPECT_EQ(Tree.Selected(), full);
  EXPECT_EQ(Tree.SelectedFolder().PathName(), Path("/disk/full"));
}

// Folding the folder that holds the selection moves the selection to it, as the platform's tree does, and
// publishes it: OK then returns the folder the user sees selected. Folding another folder moves nothing.
TEST_F(ShellTree, FoldingTheSelectionsFolderSelectsIt) {
  TRzCustomShellList list;
  THosted hosted(&Tree);
  Tree.setGeometry(0, 0, 300, 200);
  Tree.show();
  FillDisk(Sto(stoAutoFill));
  Tree.SetShellList(&list);
  const struct {
    const char* name;
    std::function<void(TTreeNode*)> fold;
  } rows[] = {
      {"API", [](TTreeNode* node) { node->Collapse(false); }},
      {"click on the button",
       [&](TTreeNode* node) {
         const QRect rect = Tree.visualItemRect(node);
         QTest::mouseClick(Tree.viewport(), Qt::LeftButton, {}, QPoint(rect.left() - Tree.indentation() / 2, rect.center().y()));
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TTreeNode* full = Child(Top(), "full");
    full->Expand(false);
    Child(Top(), "locked")->Expand(false);
    Tree.SelectedFolder().SetPathName(Path("/disk/full/sub"));
    ASSERT_EQ(Tree.SelectedPathName(), Path("/disk/full/sub"));
    row.fold(Child(Top(), "locked"));
    EXPECT_EQ(Tree.SelectedPathName(), Path("/disk/full/sub"));
    row.fold(full);
    EXPECT_FALSE(full->Expanded());
    EXPECT_EQ(Tree.Selected(), full);
    TTimer::Advance(500);
    EXPECT_EQ(Tree.SelectedFolder().PathName(), Path("/disk/full"));
    EXPECT_EQ(list.Folder().PathName(), Path("/disk/full"));
  }
}

// A click publishes the selection it makes at once. One that selects nothing new (on the selected node)
// leaves the next key's pause as it is: the linked list follows the keyboard only after the pause.
TEST_F(ShellTree, AClickThatSelectsNothingNewKeepsTheNextKeysPause) {
  TRzCustomShellList list;
  THosted hosted(&Tree);
  Tree.setGeometry(0, 0, 300, 200);
  Tree.show();
  Tree.setFocus();
  FillDisk(Sto(stoAutoFill));
  Tree.SetShellList(&list);
  QCoreApplication::processEvents();
  const QPoint empty = Tree.visualItemRect(Child(Top(), "empty")).center();
  QTest::mouseClick(Tree.viewport(), Qt::LeftButton, {}, empty);
  EXPECT_EQ(list.Folder().PathName(), Path("/disk/empty"));
  QTest::mouseClick(Tree.viewport(), Qt::LeftButton, {}, empty);
  QTest::keyClick(&Tree, Qt::Key_Down);
  ASSERT_EQ(Tree.Selected(), Child(Top(), "full"));
  EXPECT_EQ(list.Folder().PathName(), Path("/disk/empty"));
  TTimer::Advance(500);
  EXPECT_EQ(list.Folder().PathName(), Path("/disk/full"));
}

// A hidden folder that SelectIdList reached though the tree lists no hidden folders stays through later
// refreshes while it exists, with the selection on it; once gone, the selection goes to its parent.
TEST_F(ShellTree, AHiddenFolderReachedBySelectIdListStaysThroughRefreshes) {
  FillDisk(Sto(stoAutoFill));
  ASSERT_FALSE(Child(Top(), ".hidden"));
  Tree.SelectedFolder().SetPathName(Path("/disk/.hidden"));
  ASSERT_EQ(Tree.SelectedPathName(), Path("/disk/.hidden"));
  TFakeShell::MakeDir(Shell.Root + "/disk/more");
  Tree.RefreshNodes();
  EXPECT_TRUE(Child(Top(), "more"));
  EXPECT_TRUE(Child(Top(), ".hidden"));
  EXPECT_EQ(Tree.SelectedPathName(), Path("/disk/.hidden"));
  ::rmdir((Shell.Root + "/disk/.hidden").constData());
  Tree.RefreshNodes();
  EXPECT_FALSE(Child(Top(), ".hidden"));
  EXPECT_EQ(Tree.SelectedPathName(), Path("/disk"));
}

// A node a program adds with its own Data is no shell node: the tree neither reads nor frees the program's
// object, also when the node or the whole tree goes.
TEST_F(ShellTree, ANodeWithTheCallersOwnDataIsLeftToTheCaller) {
  FillDisk(Sto(stoAutoFill));
  struct TMine {
    int Value = 7;
  };
  auto mine = std::make_unique<TMine>();
  auto other = std::make_unique<TMine>();
  int deleted = 0;
  Tree.OnDeleteItem = [&](QObject*, TTreeNode* node, TRzShellTreeData* data) {
    if (node->Data == mine.get() || node->Data == other.get()) {
      EXPECT_EQ(data, nullptr);
    }
    ++deleted;
  };
  TTreeNode* own = Tree.Items().AddChild(Top(), QStringLiteral("mine"));
  own->Data = mine.get();
  EXPECT_FALSE(Tree.IsShellNode(own));
  EXPECT_EQ(Tree.GetDataFromNode(own), nullptr);
  Tree.SetSelected(own);
  EXPECT_EQ(Tree.SelectedItem(), nullptr);
  EXPECT_EQ(Tree.SelectedPathName(), QString());
  Tree.SortNode(Top());
  own->SetHasChildren(true);
  own->Expand(false);
  EXPECT_EQ(own->Count(), 0);
  own->Delete();
  EXPECT_EQ(mine->Value, 7);
  EXPECT_EQ(deleted, 1);

  Tree.Items().AddChild(Child(Top(), "full"), QStringLiteral("other"))->Data = other.get();
  Tree.RefreshNodes();
  Tree.FillItems();
  EXPECT_EQ(other->Value, 7);
  Tree.OnDeleteItem = {};
}

// A program's Items().Clear() runs as the tree's own: no OnChange for the nodes going, and a linked list
// is not sent to their folders.
TEST_F(ShellTree, ClearingTheItemsPublishesNothing) {
  FillDisk(Sto(stoAutoFill));
  TRzCustomShellList list;
  Tree.SetShellList(&list);
  Child(Top(), "full")->Expand(false);
  Tree.SelectedFolder().SetPathName(Path("/disk/full/sub"));
  ASSERT_EQ(list.Folder().PathName(), Path("/disk/full/sub"));
  int changes = 0;
  Tree.OnChange = [&](QObject*, TTreeNode*) { ++changes; };
  Tree.Items().Clear();
  EXPECT_EQ(Tree.Items().Count(), 0);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(list.Folder().PathName(), Path("/disk/full/sub"));
  Tree.SetShellList(nullptr);
}

TEST_F(ShellTree, RefreshFollowsTheFolders) {
  FillDisk(Sto(stoAutoFill));
  TTreeNode* full = Child(Top(), "full");
  full->Expand(false);
  Tree.SelectedFolder().SetPathName(Path("/disk/full/sub"));
  ASSERT_EQ(Tree.Selected()->Text(), QStringLiteral("sub"));
  ::rmdir((Shell.Root + "/disk/full/sub").constData());
  TFakeShell::MakeDir(Shell.Root + "/disk/new");
  TFakeShell::MakeDir(Shell.Root + "/disk/empty/inner");
  TFakeShell::MakeDir(Shell.Root + "/disk/locked/second");
  Tree.RefreshNodes();
  EXPECT_EQ(Children(Top()), (QStringList{"empty", "full", "locked", "new"}));
  EXPECT_EQ(Children(Child(Top(), "empty")), QStringList{"inner"});  // it showed nothing: filled again
  EXPECT_EQ(Child(Top(), "locked")->Count(), 0);                      // not filled yet: left alone
  EXPECT_EQ(Tree.Selected(), full);
  EXPECT_EQ(Tree.SelectedPathName(), Path("/disk/full"));
  EXPECT_FALSE(full->HasChildren());

  // A filled folder that can no longer be read loses its nodes.
  Child(Top(), "locked")->Expand(false);
  EXPECT_EQ(Children(Child(Top(), "locked")), (QStringList{"in", "second"}));
  ::chmod((Shell.Root + "/disk/locked").constData(), 0);
  {
    test::TUnprivileged unprivileged;
    Tree.RefreshNodes();
  }
  EXPECT_EQ(Child(Top(), "locked")->Count(), 0);
}

// A refresh awaited after a change notice is not given up for the pause that keyboard travel in a linked
// tree waits: the refresh comes, and it brings the list to the node reached.
TEST_F(ShellTree, KeyboardTravelKeepsAnAwaitedRefresh) {
  TRzCustomShellList list;
  THosted hosted(&Tree);
  Tree.show();
  Tree.setFocus();
  FillDisk(Sto(stoAutoFill));
  Tree.SetShellList(&list);
  ASSERT_EQ(list.Folder().PathName(), Path("/disk"));
  TFakeShell::MakeDir(Shell.Root + "/disk/new");
  PostMessage(&Tree, WM_SHELLTREE_CHANGE, 0, 0);
  QCoreApplication::sendPostedEvents(&Tree);
  ASSERT_EQ(Tree.PendingAction(), 2);
  QTest::keyClick(&Tree, Qt::Key_Down);
  ASSERT_EQ(Tree.Selected(), Child(Top(), "empty"));
  TTimer::Advance(499);
  EXPECT_EQ(list.Folder().PathName(), Path("/disk"));
  TTimer::Advance(1);
  EXPECT_EQ(Children(Top()), (QStringList{"empty", "full", "locked", "new"}));
  EXPECT_EQ(Tree.Selected(), Child(Top(), "empty"));
  EXPECT_EQ(list.Folder().PathName(), Path("/disk/empty"));
  // With nothing awaited, travel waits its pause again.
  QTest::keyClick(&Tree, Qt::Key_Down);
  EXPECT_EQ(Tree.PendingAction(), 1);
  EXPECT_EQ(list.Folder().PathName(), Path("/disk/empty"));
  TTimer::Advance(500);
  EXPECT_EQ(list.Folder().PathName(), Path("/disk/full"));
  Tree.SetShellList(nullptr);
}

// A handler that raises during a refresh or a walk to a folder: the failure reaches the caller, and the
// tree still paints, the refresh still completes and the selection stays where it was.
TEST_F(ShellTree, AHandlerThatRaisesLeavesNothingHalfDone) {
  bool raise = false;
  int starts = 0, completes = 0;
  Tree.OnFillStart = [&](QObject*) { ++starts; };
  Tree.OnFillComplete = [&](QObject*) { ++completes; };
  Tree.OnAddItem = [&](QObject*, IShellFolder_NRC*, const PItemIDList&, const PItemIDList&, uint32_t, bool&) {
    if (raise) throw EControlError(QStringLiteral("refused"));
  };
  FillDisk(Sto(stoAutoFill));
  TTreeNode* full = Child(Top(), "full");
  Tree.SetSelected(full);
  TFakeShell::MakeDir(Shell.Root + "/disk/new");
  raise = true;
  starts = completes = 0;
  EXPECT_THROW(Tree.RefreshNodes(), EControlError);
  EXPECT_TRUE(Tree.updatesEnabled());
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(Tree.Selected(), full);
  EXPECT_EQ(Tree.SelectedPathName(), Path("/disk/full"));
  // A hidden folder is added on the way to it, through the handler.
  EXPECT_THROW(Tree.SelectedFolder().SetPathName(Path("/disk/.hidden")), EControlError);
  EXPECT_TRUE(Tree.updatesEnabled());
  raise = false;
  Tree.RefreshNodes();
  EXPECT_EQ(Children(Top()), (QStringList{"empty", "full", "locked", "new"}));
  Tree.OnAddItem = {};
  Tree.OnFillStart = Tree.OnFillComplete = {};
}

class ShellTreeWatching : public ShellTree, public ::testing::WithParamInterface<bool> {};

TEST_P(ShellTreeWatching, SelectedFolderDeletedOutsideMovesTheSelectionToItsParent) {
  const bool focused = GetParam();
  THosted hosted(&Tree);
  Tree.show();
  if (focused) Tree.setFocus();
  ASSERT_EQ(Tree.hasFocus(), focused);
  FillDisk(Sto(stoAutoFill) | Sto(stoDynamicRefresh));
  Tree.SelectedFolder().SetPathName(Path("/disk/full/sub"));
  ASSERT_EQ(Tree.SelectedPathName(), Path("/disk/full/sub"));
  ASSERT_NE(Tree.ChangeHandlerThread(), nullptr);

  ::rmdir((Shell.Root + "/disk/full/sub").constData());
  // An answered request means the worker has read the change before it.
  Tree.ChangeHandlerThread()->RemoveHandler(-1);
  QCoreApplication::sendPostedEvents(&Tree);
  EXPECT_EQ(Tree.PendingAction(), 2);
  const int delay = focused ? 400 : 2000;
  TTimer::Advance(delay - 1);
  EXPECT_EQ(Tree.SelectedPathName(), Path("/disk/full/sub"));
  TTimer::Advance(1);
  EXPECT_EQ(Tree.PendingAction(), 0);
  EXPECT_EQ(Tree.SelectedPathName(), Path("/disk/full"));
  EXPECT_EQ(Tree.SelectedFolder().PathName(), Path("/disk/full"));
}

INSTANTIATE_TEST_SUITE_P(Focus, ShellTreeWatching, ::testing::Bool());

// A folder without subfolders shows no button and cannot be expanded: a folder made in it is seen all the
// same, as is one made in a folder that a refresh brought.
TEST_F(ShellTree, AFolderMadeInAFolderWithoutSubfoldersIsSeen) {
  FillDisk(Sto(stoAutoFill) | Sto(stoDynamicRefresh));
  ASSERT_NE(Tree.ChangeHandlerThread(), nullptr);
  ASSERT_FALSE(Child(Top(), "empty")->HasChildren());
  auto changed = [&](const char* made) {
    TFakeShell::MakeDir(Shell.Root + made);
    // An answered request means the worker has read the change before it.
    Tree.ChangeHandlerThread()->RemoveHandler(-1);
    QCoreApplication::sendPostedEvents(&Tree);
    EXPECT_EQ(Tree.PendingAction(), 2) << made;
    TTimer::Advance(2000);
  };
  changed("/disk/empty/inner");
  ASSERT_EQ(Children(Child(Top(), "empty")), QStringList{"inner"});
  changed("/disk/empty/inner/deeper");
  EXPECT_EQ(Children(Child(Child(Top(), "empty"), "inner")), QStringList{"deeper"});
}

TEST_F(ShellTree, NewVolumeAppearsUnderComputer) {
  Tree.SetOptions(Sto(stoAutoFill));
  Tree.FillItems();
  TTreeNode* computer = Child(Top(), "Computer");
  computer->Expand(false);
  ASSERT_EQ(computer->Count(), 3);
  TFakeShell::MakeDir(Shell.Root + "/card");
  Shell.Env->MountList.push_back({Shell.Root + "/card", QStringLiteral("Card"), shellns::TDriveType::Removable, false});
  Shell.MountsChanged();
  EXPECT_EQ(computer->Count(), 3);  // the device change is handled from the event loop
  QCoreApplication::processEvents();
  EXPECT_TRUE(Children(computer).contains(QStringLiteral("Card (%1)").arg(Path("/card")))) << Children(computer).join(u',').toStdString();
  EXPECT_EQ(computer->Count(), 4);
  Shell.Env->MountList.pop_back();
  Shell.MountsChanged();
  QCoreApplication::processEvents();
  EXPECT_EQ(computer->Count(), 3);
}

}  // namespace
