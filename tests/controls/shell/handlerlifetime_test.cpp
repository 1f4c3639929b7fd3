// The shell controls freed (or their nodes and items deleted) from inside their own menus, drags, waits,
// modal forms and edit handlers: nothing of them is touched afterwards. Run under the sanitizers, a site
// that touches what is gone fails here.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDrag>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "../base/focuswindow.h"
#include "controls/shell/selectfolderform.h"
#include "controls/shell/shellcombo.h"
#include "controls/shell/shelldata.h"
#include "controls/shell/shelldialogs.h"
#include "controls/shell/shelldragdrop.h"
#include "controls/shell/shelllist.h"
#include "controls/shell/shellmenu.h"
#include "controls/shell/shelltree.h"
#include "controls/shell/shellutils.h"
#include "fakeshell.h"
#include "platform/base/clock.h"
#include "platform/base/errors.h"
#include "platform/system/messagebox.h"
#include "platform/base/timer.h"
#include "shelltestnodes.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rz;
using tavrino::test::Child;
using tavrino::test::TFakeShell;

namespace {

// Fixture for the table in Sites. The controls are held by QPointer, which turns null when the
// object is destroyed, so a row can free a control anywhere and ask afterwards whether it is gone.
class ShellLifetime : public ::testing::TestWithParam<int> {
 public:
  ShellLifetime() {
    // With the manual clock no timer fires by the passing of real time, so the delayed steps run
    // only where a row forces them, for example with Synchronize.
    TTimer::UseManualClock(true);
    for (const char* dir : {"/disk/alpha", "/disk/beta", "/disk/src", "/home/Desktop"}) TFakeShell::MakeDir(Shell.Root + dir);
    TFakeShell::MakeFile(Shell.Root + "/disk/src/one.txt", "1");
    ShellHooks().Confirm = [](const QString&) { return true; };
  }
  ~ShellLifetime() override {
    // The controls go before the hooks are reset and before Window and Shell are destroyed. One
    // that the test has already freed reads as null here, and deleting null does nothing.
    delete Combo.data();
    delete Tree.data();
    delete List.data();
    SetShellMenuTrackHook({});
    SetWaitWithHourglassHook({});
    SetDragLoopHook({});
    SetDropMenuHook({});
    ShellHooks() = {};
    TTimer::UseManualClock(false);
  }
  QString Path(const char* relative) const { return QString::fromUtf8(Shell.Root + relative); }
  // Builds the visible tree over the fake disk, with filling always switched on beside the given
  // options. A caller may pass in a tree of a derived class; it is owned like the default one.
  // Handlers are set by the rows after this call, so the first fill does not trigger them.
  void MakeTree(TRzShellTreeOptions options, TRzShellTree* tree = nullptr) {
    Tree = tree ? tree : new TRzShellTree;
    Tree->setParent(&Window);
    Tree->setGeometry(0, 0, 280, 180);
    Tree->SetOptions(Sto(stoAutoFill) | options);
    Tree->BaseFolder().SetPathName(Path("/disk"));
    Tree->show();
    Tree->setFocus();
  }
  // Builds the visible list on the given folder. Null stands for the empty id list, the root of
  // the shell's namespace, instead of a path.
  void MakeList(const char* folder) {
    List = new TRzCustomShellList;
    List->setParent(&Window);
    List->setGeometry(0, 0, 300, 200);
    List->show();
    List->setFocus();
    if (folder)
      List->Folder().SetPathName(Path(folder));
    else
      List->Folder().SetIdList(PItemIDList::Empty());
    List->FillItems();
  }
  // Reads through Tree, so it may only be called while the tree exists. Rows that delete a node
  // and keep the tree can use it in their check, while rows that free the tree test the pointer.
  TTreeNode* Node(const char* name) { return Child(Tree->Items().GetFirstNode(), name); }
  // Compares the text of the first column and gives null when no row has that name. It needs a
  // living List, as Node needs a living Tree.
  TListItem* Item(const QString& name) {
    for (int i = 0; i < List->Count(); ++i)
      if (List->Item(i)->text(0) == name) return List->Item(i);
    return nullptr;
  }
  // Makes a data object that carries only a file list, as a drag of files from elsewhere would.
  // The id list part is left empty.
  std::unique_ptr<TShellDataObject> Files(QStringList names) {
    QByteArray hDrop;
    BuildHDrop(names, hDrop);
    return std::make_unique<TShellDataObject>(QByteArray(), hDrop);
  }
  // A right click on a row, which asks for its context menu; the view may be gone after any of its events.
  static void ContextMenuAt(QAbstractItemView* view, QRect row) {
    // Each event sent below may destroy the view and its viewport with it. The position is
    // therefore worked out beforehand, and the guarded pointer is asked again before the next
    // event.
    const QPointer<QWidget> viewport = view->viewport();
    const QPoint at = row.center(), global = viewport->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &press);
    if (!viewport) return;
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, global);
    QCoreApplication::sendEvent(viewport, &menu);
    if (!viewport) return;
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &release);
  }
  // Message boxes run Free while they show; the test's recorder comes back afterwards.
  static void WithMessagesFreeing(std::function<void()> free, std::function<void()> run) {
    // The sink keeps its own copy of the function and may call it for more than one message. That
    // is harmless with the rows' callbacks, since deleting a null QPointer's object does nothing.
    SetMessageSink([free](TMsgKind, const QString&, const QString&) {
      free();
      return false;
    });
    // The guard puts the recording sink back when the function is left, also by an exception.
    // Otherwise later tests would run a callback that refers to a fixture already gone.
    const auto restore = qScopeGuard([] {
      SetMessageSink([](TMsgKind kind, const QString& caption, const QString& text) {
        test::Messages().push_back({kind, caption, text});
        return test::NextAnswer;
      });
    });
    run();
  }
  // A right-button drag of the node out of the tree, as the mouse starts it.
  void RightDrag(TTreeNode* node) {
    // The start point is taken before the press, because the node and the tree may not survive the
    // moves.
    const QPoint from = Tree->visualItemRect(node).center();
    QPointer<QWidget> viewport = Tree->viewport();
    QTest::mousePress(viewport, Qt::RightButton, {}, from);
    // The mouse leaves in two steps, 7 and then 42 pixels from the press when both axes are added.
    // Either move can start the drag and free the tree inside it, so the viewport is checked
    // before each further event.
    QTest::mouseMove(viewport, from + QPoint(5, 2));
    if (viewport) QTest::mouseMove(viewport, from + QPoint(30, 12));
    if (viewport) QTest::mouseRelease(viewport, Qt::RightButton, {}, from + QPoint(30, 12));
  }
  // Starts an edit, types the text and confirms it with Return, then delivers what the control has
  // posted, so work put off until after the editor closes has run when this returns.
  void Edit(std::function<void()> start, const QString& text) {
    start();
    // The tree is taken when both controls exist, so a row that edits in the list must not have
    // made a tree.
    QWidget* view = Tree ? static_cast<QWidget*>(Tree->viewport()) : List->viewport();
    auto* editor = view->findChild<QLineEdit*>();
    // A failed ASSERT leaves only this helper; the calling row carries on with its own checks.
    ASSERT_TRUE(editor);
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    test::FocusWindow::Deliver();
  }

  // Members are destroyed in reverse order, so the window goes while the fake shell and its
  // folders are still there.
  TFakeShell Shell;
  test::FocusWindow Window;
  QPointer<TRzShellTree> Tree;
  QPointer<TRzCustomShellList> List;
  QPointer<TRzCustomShellCombo> Combo;
};

// The tree's change notice, called as the view calls it for a new current node; called here outside Qt's own
// selection signal, from inside which freeing the view is the caller's error by Qt's convention.
struct ChangeCallingTree : TRzShellTree {
  using TRzShellTree::Change;
};

// One row of the table: run brings the control into the call under test and frees it there, then
// gone looks at what is left. A row that frees the control must not reach through the pointer in
// gone.
struct TSite {
  const char* name;
  std::function<void(ShellLifetime& f)> run;
  std::function<bool(ShellLifetime& f)> gone;  // what the row frees is gone afterwards
};

// The table is a static inside a function, so it is built on first use. The registration of the
// tests needs its size before main starts, and the tests later index the same rows.
const std::vector<TSite>& Sites() {
  static const std::vector<TSite> sites = {
      {"tree: freed while its shell menu shows",
       [](ShellLifetime& f) {
         f.MakeTree(Sto(stoContextMenus));
         // The hook takes the place of the menu's own loop. The tree is deleted while ProcessMenu
         // is still on the stack, which then has to return without reading a member.
         SetShellMenuTrackHook([&f](QMenu*, QPoint) {
           delete f.Tree.data();
           return 0;
         });
         QPoint p(5, 5);
         f.Tree->ProcessMenu(f.Node("beta"), p);
       },
       [](ShellLifetime& f) { return !f.Tree; }},
      {"tree: freed during the new-folder wait",
       [](ShellLifetime& f) {
         f.MakeTree(0);
         f.Tree->SetSelected(f.Node("beta"));
         // The tree disappears in the middle of the creation, yet the call must still report
         // success, so the result cannot be read from the tree.
         SetWaitWithHourglassHook([&f](int) { delete f.Tree.data(); });
         EXPECT_TRUE(f.Tree->CreateNewFolder(true));
       },
       [](ShellLifetime& f) { return !f.Tree; }},
      {"tree: freed by the drop inside its own drag",
       [](ShellLifetime& f) {
         f.MakeTree(Sto(stoOleDrag));
         // The hook runs instead of the real drag loop and reports a finished move, so the code
         // after the loop has a result to deal with although its tree is gone. RightDrag then
         // finds the viewport null and sends nothing more.
         SetDragLoopHook([&f](QDrag*, Qt::DropActions, Qt::DropAction) {
           delete f.Tree.data();
           return Qt::MoveAction;
         });
         f.RightDrag(f.Node("beta"));
       },
       [](ShellLifetime& f) { return !f.Tree; }},
      {"tree: freed by the drop's effect menu",
       [](ShellLifetime& f) {
         f.MakeTree(Sto(stoOleDrop));
         // The tree is gone before the chosen effect is returned, but the copy must still happen.
         // The target folder and the files therefore have to be held apart from the tree by the
         // time the menu opens.
         SetDropMenuHook([&f](uint32_t, QPoint) {
           delete f.Tree.data();
           return uint32_t(DROPEFFECT_COPY);
         });
         auto files = f.Files({f.Path("/disk/src/one.txt")});
         uint32_t effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
         // The drop point is given in screen coordinates and has to be computed while the tree and
         // its node exist.
         const QPoint at = f.Tree->viewport()->mapToGlobal(f.Tree->visualItemRect(f.Node("beta")).center());
         f.Tree->Drop(files.get(), MK_RBUTTON, at, effect);
         EXPECT_TRUE(QFileInfo::exists(f.Path("/disk/beta/one.txt")));
       },
       [](ShellLifetime& f) { return !f.Tree; }},
      {"tree: OnEdited deletes the node it renames",
       [](ShellLifetime& f) {
         f.MakeTree(0);
         // The handler deletes the very node whose new name it is asked about. The rename is then
         // dropped: the folder keeps the name beta on disk although gamma was typed.
         f.Tree->OnEdited = [](QObject*, TTreeNode* node, QString&) { node->Delete(); };
         f.Edit([&] { f.Tree->StartEditing(f.Node("beta")); }, "gamma");
         EXPECT_TRUE(QFileInfo::exists(f.Path("/disk/beta")));
       },
       [](ShellLifetime& f) { return !f.Node("beta"); }},
      {"tree: OnEdited deletes the program's own node",
       [](ShellLifetime& f) {
         f.MakeTree(0);
         // A node added by the program has no folder behind it, so its rename takes the path
         // without the file system. Neither the old nor the new caption may be left.
         TTreeNode* own = f.Tree->Items().AddChild(f.Tree->Items().GetFirstNode(), "own");
         f.Tree->OnEdited = [](QObject*, TTreeNode* node, QString&) { node->Delete(); };
         f.Edit([&] { f.Tree->StartEditing(own); }, "mine");
       },
       [](ShellLifetime& f) { return !f.Node("own") && !f.Node("mine"); }},
      {"tree: OnNodeContextMenu deletes its node",
       [](ShellLifetime& f) {
         f.MakeTree(Sto(stoContextMenus));
         SetShellMenuTrackHook([](QMenu*, QPoint) { return 0; });
         // Only the node goes here and the tree stays, so the check first makes sure that the tree
         // exists before it looks for the node.
         f.Tree->OnNodeContextMenu = [](QObject*, TTreeNode* node, QPoint&, QMenu*&) { node->Delete(); };
         f.ContextMenuAt(f.Tree, f.Tree->visualItemRect(f.Node("beta")));
       },
       [](ShellLifetime& f) { return f.Tree && !f.Node("beta"); }},
      {"tree: OnNodeContextMenu frees the tree",
       [](ShellLifetime& f) {
         f.MakeTree(Sto(stoContextMenus));
         SetShellMenuTrackHook([](QMenu*, QPoint) { return 0; });
         f.Tree->OnNodeContextMenu = [&f](QObject*, TTreeNode*, QPoint&, QMenu*&) { delete f.Tree.data(); };
         f.ContextMenuAt(f.Tree, f.Tree->visualItemRect(f.Node("beta")));
       },
       [](ShellLifetime& f) { return !f.Tree; }},
      {"tree: freed while the Shift+Del question shows",
       [](ShellLifetime& f) {
         f.MakeTree(0);
         // The question frees the tree and is answered with no. The command must end there, with
         // the folder still on disk.
         ShellHooks().Confirm = [&f](const QString&) {
           delete f.Tree.data();
           return false;
         };
         f.Tree->DoCommandForNode(f.Node("beta"), "delete", 0, CMIC_MASK_SHIFT_DOWN);
         EXPECT_TRUE(QFileInfo::exists(f.Path("/disk/beta")));
       },
       [](ShellLifetime& f) { return !f.Tree; }},
      {"tree: freed while the new-folder warning shows",
       [](ShellLifetime& f) {
         f.MakeTree(0);
         f.Tree->SetSelected(f.Node("beta"));
         // A folder gone from the disk takes no new folder: the warning shows.
         QDir(f.Path("/disk/beta")).removeRecursively();
         f.WithMessagesFreeing([&f] { delete f.Tree.data(); }, [&f] { EXPECT_FALSE(f.Tree->CreateNewFolder(true)); });
       },
       [](ShellLifetime& f) { return !f.Tree; }},
      {"tree: OnChange frees it",
       [](ShellLifetime& f) {
         // The plain pointer is needed to call Change, which the derived type makes public. After
         // that call it dangles, so only the guarded f.Tree is looked at.
         auto* tree = new ChangeCallingTree;
         f.MakeTree(0, tree);
         f.Tree->OnChange = [&f](QObject*, TTreeNode*) { delete f.Tree.data(); };
         tree->Change(f.Node("beta"));
       },
       [](ShellLifetime& f) { return !f.Tree; }},
      {"tree: OnFillStart frees it as it fills",
       [](ShellLifetime& f) {
         f.MakeTree(0);
         // Set after MakeTree, so that the fill started explicitly on the next line is the one
         // that loses its tree.
         f.Tree->OnFillStart = [&f](QObject*) { delete f.Tree.data(); };
         f.Tree->FillItems();
       },
       [](ShellLifetime& f) { return !f.Tree; }},
      {"tree: the list's OnFolderChanged frees it as it publishes its selection",
       [](ShellLifetime& f) {
         f.MakeTree(0);
         f.MakeList("/disk");
         f.Tree->SetShellList(f.List);
         // The tree is freed by a handler of another control: its selection moves the list to a
         // new folder, the list reports this, and control returns into the deleted tree. The list
         // itself must survive.
         f.List->OnFolderChanged = [&f](QObject*) { delete f.Tree.data(); };
         f.Tree->SetSelected(f.Node("beta"));
         // The pause after the selection, cut short.
         f.Tree->Synchronize(false);
       },
       [](ShellLifetime& f) { return !f.Tree && f.List; }},
      {"combo: the tree's OnChange frees it as the tree follows it",
       [](ShellLifetime& f) {
         f.MakeTree(0);
         f.Combo = new TRzCustomShellCombo(&f.Window);
         f.Combo->SetShellTree(f.Tree);
         // Setting the combo's folder makes the tree follow, and the tree's change notice frees
         // the combo that is still busy with the assignment. Here the tree has to survive.
         f.Tree->OnChange = [&f](QObject*, TTreeNode*) { delete f.Combo.data(); };
         f.Combo->SelectedFolder().SetPathName(f.Path("/disk/beta"));
       },
       [](ShellLifetime& f) { return !f.Combo && f.Tree; }},
      {"list: OnItemContextMenu frees the list",
       [](ShellLifetime& f) {
         f.MakeList("/disk");
         SetShellMenuTrackHook([](QMenu*, QPoint) { return 0; });
         f.List->OnItemContextMenu = [&f](QObject*, TListItem*, QPoint&, QMenu*&) { delete f.List.data(); };
         f.ContextMenuAt(f.List, f.List->visualItemRect(f.Item("beta")));
       },
       [](ShellLifetime& f) { return !f.List; }},
      {"list: freed while the Shift+Del question shows",
       [](ShellLifetime& f) {
         f.MakeList("/disk");
         f.List->setCurrentItem(f.Item("beta"));
         // The command works on the selected items, so the item is selected explicitly as well as
         // made current.
         f.Item("beta")->setSelected(true);
         ShellHooks().Confirm = [&f](const QString&) {
           delete f.List.data();
           return false;
         };
         f.List->DoCommandForAllSelected("delete", 0, CMIC_MASK_SHIFT_DOWN);
         EXPECT_TRUE(QFileInfo::exists(f.Path("/disk/beta")));
       },
       [](ShellLifetime& f) { return !f.List; }},
      {"list: freed while the new-folder warning shows",
       [](ShellLifetime& f) {
         f.MakeList("/disk/beta");
         // The folder the list itself shows is removed, so creating a folder inside it fails and
         // brings up the warning.
         QDir(f.Path("/disk/beta")).removeRecursively();
         f.WithMessagesFreeing([&f] { delete f.List.data(); }, [&f] { EXPECT_FALSE(f.List->CreateNewFolder(true)); });
       },
       [](ShellLifetime& f) { return !f.List; }},
      {"list: freed while its shell menu shows",
       [](ShellLifetime& f) {
         f.MakeList("/disk");
         SetShellMenuTrackHook([&f](QMenu*, QPoint) {
           delete f.List.data();
           return 0;
         });
         f.List->ProcessMenu(f.Item("beta"), QPoint(5, 5));
       },
       [](ShellLifetime& f) { return !f.List; }},
      {"list: freed by the drop inside its own drag",
       [](ShellLifetime& f) {
         f.MakeList("/disk");
         f.List->setCurrentItem(f.Item("beta"));
         f.Item("beta")->setSelected(true);
         // The counterpart of the tree's drag row, but started directly with StartOleDrag on the
         // selected item, without mouse events.
         SetDragLoopHook([&f](QDrag*, Qt::DropActions, Qt::DropAction) {
           delete f.List.data();
           return Qt::MoveAction;
         });
         f.List->StartOleDrag(TMouseButton::mbLeft);
       },
       [](ShellLifetime& f) { return !f.List; }},
      {"list: freed by the drop's effect menu",
       [](ShellLifetime& f) {
         f.MakeList("/disk");
         // As with the tree, the list is gone when the effect comes back, and the file must arrive
         // in beta all the same.
         SetDropMenuHook([&f](uint32_t, QPoint) {
           delete f.List.data();
           return uint32_t(DROPEFFECT_COPY);
         });
         auto files = f.Files({f.Path("/disk/src/one.txt")});
         uint32_t effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
         const QPoint at = f.List->viewport()->mapToGlobal(f.List->visualItemRect(f.Item("beta")).center());
         f.List->DropTargetDrop(files.get(), MK_RBUTTON, at, effect);
         EXPECT_TRUE(QFileInfo::exists(f.Path("/disk/beta/one.txt")));
       },
       [](ShellLifetime& f) { return !f.List; }},
      {"list: freed during the new-folder wait",
       [](ShellLifetime& f) {
         f.MakeList(nullptr);
         // The list shows the root folder here, and the wait that deletes it comes within
         // CreateNewFolder, whose result must still be true.
         SetWaitWithHourglassHook([&f](int) { delete f.List.data(); });
         EXPECT_TRUE(f.List->CreateNewFolder(true));
       },
       [](ShellLifetime& f) { return !f.List; }},
      {"list: OnEdited deletes the item it renames",
       [](ShellLifetime& f) {
         f.MakeList("/disk");
         // The item is destroyed with a plain delete while its rename is being handled. The list
         // must neither write the new caption into it nor rename the folder.
         f.List->OnEdited = [](QObject*, TListItem* item, QString&) { delete item; };
         f.Edit([&] { f.List->EditItemCaption(f.Item("beta")); }, "gamma");
         EXPECT_TRUE(QFileInfo::exists(f.Path("/disk/beta")));
       },
       [](ShellLifetime& f) { return !f.Item("beta"); }},
      {"list: OnFillStart of the refresh a change awaits frees the list",
       [](ShellLifetime& f) {
         f.MakeList("/disk");
         f.List->OnFillStart = [&f](QObject*) { delete f.List.data(); };
         // The notice only schedules a refresh. Under the manual clock it would stay pending, so
         // the Synchronize call below runs it and with it the handler that frees the list.
         f.List->ChangeNotified();
         // The pause before the refresh, cut short.
         f.List->Synchronize(false);
       },
       [](ShellLifetime& f) { return !f.List; }},
      {"list: OnFillStart frees it as its folder changes",
       [](ShellLifetime& f) {
         f.MakeList("/disk");
         // Here the refill comes straight from the assignment to Folder, so the list is freed
         // while its own folder object is reporting the change.
         f.List->OnFillStart = [&f](QObject*) { delete f.List.data(); };
         f.List->Folder().SetPathName(f.Path("/disk/beta"));
       },
       [](ShellLifetime& f) { return !f.List; }},
  };
  return sites;
}

// One row per site where a shell control touched itself after what it ran could free it.
TEST_P(ShellLifetime, FreedInsideItsOwnLoopOrHandler) {
  // The parameter is an index into the table, not the row itself, which keeps the parameter type
  // simple.
  const TSite& row = Sites()[size_t(GetParam())];
  row.run(*this);
  EXPECT_TRUE(row.gone(*this));
}

INSTANTIATE_TEST_SUITE_P(Sites, ShellLifetime, ::testing::Range(0, int(Sites().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                           // Test names may hold only letters, digits and underscores, so every
                           // other character becomes an underscore: "tree: OnChange frees it"
                           // turns into "tree__OnChange_frees_it". Two rows must not end up with
                           // the same name.
                           std::string name = Sites()[size_t(info.param)].name;
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

// A suite of its own lets plain tests use the fixture without a table row. They must not call
// GetParam, which has no value outside the parameterized tests.
class ShellStaleFlags : public ShellLifetime {};

// The deletion of all nodes marks itself so that an edit closed by the nodes going away renames nothing;
// a deletion handler that raises must not leave the mark behind, refusing every later rename unsaid.
TEST_F(ShellStaleFlags, ARaisingDeletionHandlerLeavesLaterRenamesWorking) {
  MakeTree(0);
  bool raise = true;
  // The handler throws for the first deleted node only, so that later deletions, including those
  // in the clean-up, go through.
  Tree->OnDeleteItem = [&raise](QObject*, TTreeNode*, TRzShellTreeData*) {
    if (!raise) return;
    raise = false;
    throw Exception(QStringLiteral("handler failed"));
  };
  // Refilling deletes the old nodes first, so the exception passes out of the middle of that
  // deletion.
  EXPECT_THROW(Tree->FillItems(), Exception);
  Tree->OnDeleteItem = {};
  // The node is looked up anew, because a pointer taken before the interrupted refill might belong
  // to a deleted node.
  TTreeNode* beta = Node("beta");
  ASSERT_TRUE(beta);
  Edit([&] { Tree->StartEditing(beta); }, "gamma");
  EXPECT_TRUE(QFileInfo::exists(Path("/disk/gamma")));
  EXPECT_FALSE(QFileInfo::exists(Path("/disk/beta")));
}

class ShellDialogLifetime : public ::testing::Test {
 protected:
  QString Path(const char* relative) const { return QString::fromUtf8(Shell.Root + relative); }
  TFakeShell Shell;
};

// The folder dialog component freed while its form shows, alone or with the window that owns both.
TEST_F(ShellDialogLifetime, TheSelectFolderComponentFreedWhileItsFormShows) {
  // In the first row the component alone is deleted; in the second its owner is, which takes the
  // component along as a child.
  const struct {
    const char* name;
    bool withOwner;
  } rows[] = {{"component", false}, {"owner window", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto* owner = new QWidget;
    owner->show();
    owner->activateWindow();
    QApplication::setActiveWindow(owner);
    QPointer<TRzSelectFolderDialog> dialog = new TRzSelectFolderDialog(owner);
    dialog->BaseFolder().SetPathName(Path("/disk"));
    QPointer<QWidget> form;
    // The zero timer fires once Execute runs its modal loop, so the deletion happens with Execute
    // still on the stack.
    QTimer::singleShot(0, qApp, [&] {
      form = dialog->Form();
      // Everything the component owned goes with the window. The pointer is cleared so that the
      // delete after Execute does nothing in this row.
      if (row.withOwner) {
        delete owner;
        owner = nullptr;
        return;
      }
      delete dialog.data();
      // If the form has outlived its component, it is closed by hand; otherwise the modal loop
      // would have no reason to end.
      if (auto* f = qobject_cast<QDialog*>(form.data())) f->reject();
    });
    // Execute was called on an object that no longer exists when the loop ends, so it has to
    // return false without reading a member.
    EXPECT_FALSE(dialog->Execute());
    EXPECT_FALSE(dialog);
    delete owner;
    QCoreApplication::sendPostedEvents();
  }
}

}  // namespace
