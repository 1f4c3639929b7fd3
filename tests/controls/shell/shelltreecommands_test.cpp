#include <gtest/gtest.h>

#include <QApplication>
#include <QDrag>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QUrl>
#include <QScrollBar>
#include <QTest>

#include "../base/focuswindow.h"
#include "../base/widgetimage.h"
#include "controls/shell/shelldata.h"
#include "controls/shell/shelldragdrop.h"
#include "controls/shell/shellmenu.h"
#include "controls/shell/shelltree.h"
#include "controls/shell/shellutils.h"
#include "fakeshell.h"
#include "shelltestnodes.h"
#include "platform/base/clock.h"
#include "platform/base/postedmessage.h"
#include "platform/base/timer.h"
#include "realinput.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rz;
using tavrino::test::Child;
using tavrino::test::TFakeShell;

namespace {

class ShellTreeCommands : public ::testing::Test {
 protected:
  ShellTreeCommands() {
    TTimer::UseManualClock(true);
    SetTickSource([this] { return Now; });
    for (const char* dir : {"/disk/alpha", "/disk/alpha/deep", "/disk/alpha/deep/deeper", "/disk/beta", "/disk/src"})
      TFakeShell::MakeDir(Shell.Root + dir);
    TFakeShell::MakeFile(Shell.Root + "/disk/src/one.txt", "1");
    TFakeShell::MakeDir(Shell.Root + "/disk/src/folder");
    ShellHooks().Confirm = [](const QString&) { return true; };
    TRzCustomShellTree::SetMenuTrackHook([this](QMenu* menu, QPoint) {
      MenuTexts.clear();
      for (QAction* a : menu->actions()) {
        MenuTexts << a->text();
        if (HoverId && a->data().toInt() == HoverId) a->hover();
      }
      if (WhileMenuOpen) WhileMenuOpen();
      return Choice;
    });
    TRzCustomShellTree::SetWaitHook([this](int ms) { Waits.push_back(ms); });
    Tree->setParent(&Window);
    Tree->setGeometry(0, 0, 280, 180);
    Tree->SetOptions(Sto(stoAutoFill) | Sto(stoDefaultKeyHandling) | Sto(stoContextMenus) | Sto(stoOleDrop));
    Tree->BaseFolder().SetPathName(Path("/disk"));
    Tree->show();
    Tree->setFocus();
  }
  ~ShellTreeCommands() override {
    Tree.reset();
    TRzCustomShellTree::SetMenuTrackHook({});
    TRzCustomShellTree::SetWaitHook({});
    SetDragLoopHook({});
    ShellHooks() = {};
    SetTickSource({});
    TTimer::UseManualClock(false);
  }
  QString Path(const char* relative) const { return QString::fromUtf8(Shell.Root + relative); }
  TTreeNode* Top() { return Tree->Items().GetFirstNode(); }
  QPoint ScreenOf(TTreeNode* node) {
    return Tree->viewport()->mapToGlobal(Tree->visualItemRect(node).center());
  }
  void Key(int key, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(Tree.get(), Qt::Key(key), mods); }
  QLineEdit* Editor() { return Tree->viewport()->findChild<QLineEdit*>(); }
  // Enter commits the edit through a queued call.
  void Commit() {
    QTest::keyClick(Editor(), Qt::Key_Return);
    test::FocusWindow::Deliver();
  }
  // Renames a top-level folder's node as a user does: F2, the new name, Enter.
  void Rename(const char* from, const char* to) {
    Tree->SetSelected(Child(Top(), from));
    Key(Qt::Key_F2);
    ASSERT_TRUE(Tree->IsEditing());
    Editor()->setText(to);
    Commit();
  }
  std::unique_ptr<TShellDataObject> Files(QStringList names) {
    QByteArray hDrop;
    BuildHDrop(names, hDrop);
    return std::make_unique<TShellDataObject>(QByteArray(), hDrop);
  }

  TFakeShell Shell;
  test::FocusWindow Window;
  std::unique_ptr<TRzShellTree> Tree = std::make_unique<TRzShellTree>();
  uint32_t Now = 5000;
  int Choice = 0;
  int HoverId = 0;
  std::function<void()> WhileMenuOpen;
  QStringList MenuTexts;
  std::vector<int> Waits;
};

TEST_F(ShellTreeCommands, MenuResults) {
  TTreeNode* beta = Child(Top(), "beta");
  ASSERT_TRUE(beta);
  // A right click on a node shows the shell's menu, not the tree's own popup.
  Choice = 0;
  QTest::mouseClick(Tree->viewport(), Qt::RightButton, {}, Tree->visualItemRect(beta).center());
  EXPECT_TRUE(MenuTexts.contains("Rena&me"));
  EXPECT_FALSE(Tree->IsEditing());
  EXPECT_EQ(Tree->ActiveContextMenu(), nullptr);

  QPoint p = Tree->visualItemRect(beta).center();
  // The highlighted command's help text is reported, and taken back when the menu closes.
  QStringList hints;
  Tree->OnPopupHint = [&](QObject*, const QString& hint) { hints << hint; };
  HoverId = 1000 + svDelete;
  Tree->ProcessMenu(beta, p);
  HoverId = 0;
  Tree->OnPopupHint = {};
  EXPECT_EQ(hints, (QStringList{"Moves the selected items to the trash.", ""}));

  Choice = 1000 + svNewFolder;  // a command: run, then the tree refreshes
  Tree->ProcessMenu(beta, p);
  EXPECT_TRUE(QFileInfo(Path("/disk/beta/New Folder")).isDir());
  EXPECT_TRUE(beta->HasChildren());

  // An own Send To entry (id = index + 1) gets the node.
  const QString sendTo = GetSpecialFolderPath(nullptr, 9);
  ASSERT_TRUE(QFile::link(Path("/disk/src"), sendTo + "/Sources"));
  SendToList().clear();
  Choice = 1;
  Tree->ProcessMenu(beta, p);
  EXPECT_TRUE(QFileInfo(Path("/disk/src/beta/New Folder")).isDir());

  Choice = 1018;  // the shell's rename edits in place
  Tree->ProcessMenu(beta, p);
  EXPECT_TRUE(Tree->IsEditing());
  ASSERT_TRUE(Editor());
  EXPECT_EQ(Editor()->text(), "beta");
  QTest::keyClick(Editor(), Qt::Key_Escape);
  EXPECT_FALSE(Tree->IsEditing());

  // A volume as base node has a menu; read-only trees offer no rename.
  MenuTexts.clear();
  Choice = 0;
  Tree->ProcessMenu(Top(), p);
  EXPECT_TRUE(MenuTexts.contains("&Open"));
  Tree->SetReadOnly(true);
  Choice = 0;
  Tree->ProcessMenu(beta, p);
  EXPECT_FALSE(MenuTexts.contains("Rena&me"));
  EXPECT_EQ(Tree->DoCommandForNode(nullptr, "open"), S_FALSE);
}

TEST_F(ShellTreeCommands, RenameInPlace) {
  TTreeNode* alpha = Child(Top(), "alpha");
  alpha->Expand(false);
  TTreeNode* deep = Child(alpha, "deep");
  ASSERT_TRUE(deep);
  deep->Expand(false);
  ASSERT_TRUE(Child(deep, "deeper"));

  Tree->SetSelected(Top());
  Key(Qt::Key_F2);  // the base node is not editable
  EXPECT_FALSE(Tree->IsEditing());

  QStringList edited;
  Tree->OnEdited = [&](QObject*, TTreeNode*, QString& text) { edited << text; };
  Tree->SetSelected(alpha);
  Key(Qt::Key_F2);
  ASSERT_TRUE(Tree->IsEditing());
  Editor()->setText("  gamma  ");
  Commit();
  EXPECT_EQ(edited, QStringList{"gamma"});
  EXPECT_EQ(alpha->Text(), "gamma");
  EXPECT_TRUE(QFileInfo(Path("/disk/gamma/deep/deeper")).isDir());
  EXPECT_EQ(Tree->SelectedPathName(), Path("/disk/gamma"));
  EXPECT_EQ(Tree->GetDataFromNode(deep)->PathName(), Path("/disk/gamma/deep"));
  // The subfolders built their lists anew: a refresh finds what appeared below them.
  TFakeShell::MakeDir(Shell.Root + "/disk/gamma/deep/deeper/deepest");
  TTreeNode* deeper = Child(deep, "deeper");
  EXPECT_EQ(Tree->GetDataFromNode(deeper)->PathName(), Path("/disk/gamma/deep/deeper"));
  Tree->RefreshNodes();
  deeper = Child(Child(Child(Top(), "gamma"), "deep"), "deeper");
  ASSERT_TRUE(deeper);
  deeper->Expand(false);
  EXPECT_TRUE(Child(deeper, "deepest"));

  // Rejected names keep the caption and tell the user once the edit has closed: a slash, a taken name, a
  // name longer than NAME_MAX (never cut).
  for (const QString& bad : {QStringLiteral("a/b"), QStringLiteral("beta"), QString(300, QChar('x'))}) {
    Tree->SetSelected(alpha);
    Key(Qt::Key_F2);
    ASSERT_TRUE(Tree->IsEditing());
    Editor()->setText(bad);
    test::Messages().clear();
    Commit();
    EXPECT_EQ(alpha->Text(), "gamma") << bad.left(10).toStdString();
    EXPECT_EQ(test::Messages().size(), 1u) << bad.left(10).toStdString();
  }
  // A name taken as it was says nothing.
  test::Messages().clear();
  Tree->SetSelected(alpha);
  Key(Qt::Key_F2);
  Editor()->setText("gamma");
  Commit();
  EXPECT_TRUE(test::Messages().empty());
  EXPECT_TRUE(QFileInfo(Path("/disk/gamma")).isDir());
}

// Sorting only reorders: after a refresh that adds folders, a rename (also of an open folder), a new
// folder, a paste or a sort asked for through the API, every folder that was open stays open, the
// selection stays on its node, and nothing is told of a selection change.
TEST_F(ShellTreeCommands, SortingKeepsOpenFoldersAndTheSelection) {
  const auto openAll = [&] {
    TFakeShell::MakeDir(Shell.Root + "/disk/src/folder/inner");
    for (TTreeNode* n = Top(); n; n = n->GetNext()) n->Expand(false);
  };
  const struct {
    const char* name;
    std::function<void()> step;
    const char* selectedAfter;  // the path of the node selected before the step, as it is afterwards
  } rows[] = {
      {"refresh that adds folders",
       [&] {
         for (const char* dir : {"/disk/aaa", "/disk/bz", "/disk/alpha/a0", "/disk/zz"}) TFakeShell::MakeDir(Shell.Root + dir);
         Tree->RefreshNodes();
       },
       "/disk/alpha/deep/deeper"},
      {"rename of a closed folder", [&] { Rename("beta", "aardvark"); }, "/disk/alpha/deep/deeper"},
      {"rename of the open folder holding the selection", [&] { Rename("alpha", "zulu"); }, "/disk/zulu/deep/deeper"},
      {"new folder from the menu",
       [&] {
         Choice = 1000 + svNewFolder;
         QPoint p = Tree->visualItemRect(Top()).center();
         Tree->ProcessMenu(Top(), p);
         Choice = 0;
       },
       "/disk/alpha/deep/deeper"},
      {"new folder by the button's call",
       [&] {
         Tree->SetSelected(Top());
         Tree->CreateNewFolder(false);
       },
       "/disk/alpha/deep/deeper"},
      {"paste",
       [&] {
         Tree->SetSelected(Child(Top(), "src"));
         Key(Qt::Key_C, Qt::ControlModifier);
         Tree->SetSelected(Child(Child(Child(Top(), "alpha"), "deep"), "deeper"));
         ASSERT_EQ(Tree->DoCommandForNode(Child(Top(), "alpha"), "paste"), S_OK);
       },
       "/disk/alpha/deep/deeper"},
      {"SortNode of a level and of the whole tree",
       [&] {
         Tree->SortNode(Top());
         Tree->SortNode(nullptr);
       },
       "/disk/alpha/deep/deeper"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Tree->FillItems();
    openAll();
    TTreeNode* selected = Child(Child(Child(Top(), "alpha"), "deep"), "deeper");
    ASSERT_TRUE(selected);
    Tree->SetSelected(selected);
    std::vector<TTreeNode*> open;
    for (TTreeNode* n = Top(); n; n = n->GetNext())
      if (n->Expanded()) open.push_back(n);
    ASSERT_GE(open.size(), 5u);
    int changes = 0;
    Tree->OnChange = [&](QObject*, TTreeNode*) { ++changes; };
    // The rows that select another node for their command put the selection back before it.
    row.step();
    if (Tree->Selected() != selected) Tree->SetSelected(selected);
    Tree->OnChange = {};
    for (TTreeNode* n : open) EXPECT_TRUE(n->Expanded()) << Tree->GetDataFromNode(n)->PathName().toStdString();
    EXPECT_EQ(Tree->Selected(), selected);
    EXPECT_EQ(Tree->SelectedPathName(), Path(row.selectedAfter));
    if (std::string(row.name).rfind("SortNode", 0) == 0) {
      EXPECT_EQ(changes, 0);
    }
    // The children stay in order.
    QStringList names = [&] {
      QStringList l;
      for (int i = 0; i < Top()->Count(); ++i) l << Top()->Item(i)->Text();
      return l;
    }();
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(names, sorted);
    Tree->SetSelected(Top());
    for (const char* dir : {"/disk/aaa", "/disk/bz", "/disk/zz", "/disk/alpha/a0", "/disk/alpha/src"})
      QDir(Path(dir)).removeRecursively();
    for (const char* dir : {"/disk/New Folder"}) QDir(Path(dir)).removeRecursively();
    if (QFileInfo::exists(Path("/disk/zulu"))) QDir().rename(Path("/disk/zulu"), Path("/disk/alpha"));
    if (QFileInfo::exists(Path("/disk/aardvark"))) QDir().rename(Path("/disk/aardvark"), Path("/disk/beta"));
  }
}

// The rename fires the tree view's own OnEdited, set through either type, with the trimmed text, and
// takes the text the handler leaves; a node of the tree's own (no shell data) ends its edit as any tree
// view's does.
TEST_F(ShellTreeCommands, RenamingFiresTheTreeViewsEditedEvent) {
  TRzCustomTreeView* view = Tree.get();
  QStringList edited;
  view->OnEdited = [&](QObject* sender, TTreeNode*, QString& text) {
    EXPECT_EQ(sender, Tree.get());
    edited << text;
    if (text == "delta") text = "epsilon";
  };
  Tree->SetSelected(Child(Top(), "alpha"));
  Key(Qt::Key_F2);
  ASSERT_TRUE(Tree->IsEditing());
  Editor()->setText("  delta ");
  Commit();
  EXPECT_EQ(edited, QStringList{"delta"});
  EXPECT_TRUE(QFileInfo(Path("/disk/epsilon")).isDir());
  EXPECT_TRUE(Child(Top(), "epsilon"));

  edited.clear();
  TTreeNode* own = Tree->Items().AddChild(Top(), "own");
  ASSERT_EQ(Tree->GetDataFromNode(own), nullptr);
  Tree->SetSelected(own);
  Key(Qt::Key_F2);
  ASSERT_TRUE(Tree->IsEditing());
  Editor()->setText("delta");
  Commit();
  EXPECT_EQ(edited, QStringList{"delta"});
  EXPECT_EQ(own->Text(), "epsilon");
}

TEST_F(ShellTreeCommands, ARefreshAskedForDuringARenameRunsWhenTheEditEnds) {
  // A folder appears while a name is edited; the change's refresh waits for the edit, and then shows it,
  // whether the shell took the name, refused it (taken) or the edit was cancelled.
  const struct {
    const char* name;
    const char* text;  // none: Esc
    const char* shownAfter;
  } rows[] = {{"refused", "beta", "alpha"}, {"taken", "gamma", "gamma"}, {"cancelled", nullptr, "gamma"}};
  int made = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    TTreeNode* node = Child(Top(), "alpha") ? Child(Top(), "alpha") : Child(Top(), "gamma");
    ASSERT_TRUE(node);
    Tree->SetSelected(node);
    Key(Qt::Key_F2);
    ASSERT_TRUE(Tree->IsEditing());
    const QString fresh = QString("fresh-%1").arg(++made);
    TFakeShell::MakeDir(Shell.Root + "/disk/" + fresh.toUtf8());
    Tree->RefreshNodes();
    EXPECT_FALSE(Child(Top(), fresh));
    if (row.text) {
      Editor()->setText(row.text);
      Commit();
    } else {
      QTest::keyClick(Editor(), Qt::Key_Escape);
      test::FocusWindow::Deliver();
    }
    EXPECT_FALSE(Tree->IsEditing());
    EXPECT_TRUE(Child(Top(), row.shownAfter));
    EXPECT_TRUE(Child(Top(), fresh));
  }
}

TEST_F(ShellTreeCommands, DefaultKeysRunVerbs) {
  TTreeNode* beta = Child(Top(), "beta");
  Tree->SetSelected(beta);
  Key(Qt::Key_Delete);
  EXPECT_FALSE(QFileInfo::exists(Path("/disk/beta")));
  EXPECT_TRUE(QFileInfo(Path("/home/.local/share/Trash/files/beta")).isDir());
  EXPECT_FALSE(Child(Top(), "beta"));

  TTreeNode* src = Child(Top(), "src");
  Tree->SetSelected(src);
  Key(Qt::Key_C, Qt::ControlModifier);
  Tree->SetSelected(Child(Top(), "alpha"));
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(QFile::exists(Path("/disk/alpha/src/one.txt")));
  EXPECT_TRUE(Tree->Selected()->HasChildren());

  Tree->SetSelected(Child(Top(), "src"));
  Key(Qt::Key_Delete, Qt::ShiftModifier);  // for good, after the confirmation
  EXPECT_FALSE(QFileInfo::exists(Path("/disk/src")));
  EXPECT_FALSE(QFileInfo::exists(Path("/home/.local/share/Trash/files/src")));

  TFakeShell::MakeDir(Shell.Root + "/disk/fresh");
  Key(Qt::Key_F5);
  EXPECT_TRUE(Child(Top(), "fresh"));
}

TEST_F(ShellTreeCommands, CreateNewFolderWaitsThenEdits) {
  Tree->SetSelected(Child(Top(), "beta"));
  ASSERT_TRUE(Tree->CreateNewFolder(true));
  EXPECT_EQ(Waits, std::vector<int>{1000});
  ASSERT_TRUE(Tree->Selected());
  EXPECT_EQ(Tree->Selected()->Text().toStdString(), "beta");
  ASSERT_TRUE(Child(Tree->Selected(), "New Folder"));
  EXPECT_TRUE(Tree->GetDataFromNode(Child(Tree->Selected(), "New Folder"))->Editable());
  EXPECT_TRUE(Tree->IsEditing());
  EXPECT_EQ(Editor()->text(), "New Folder");
  QTest::keyClick(Editor(), Qt::Key_Escape);
  EXPECT_TRUE(Child(Child(Top(), "beta"), "New Folder"));
  ASSERT_TRUE(Tree->CreateNewFolder(false));
  EXPECT_TRUE(QFileInfo(Path("/disk/beta/New Folder (2)")).isDir());
  EXPECT_FALSE(Tree->IsEditing());

  // Over the Desktop the wait is longer.
  Tree->BaseFolder().SetIdList(PItemIDList::Empty());
  Tree->FillItems();
  Waits.clear();
  Tree->SetSelected(Top());
  Tree->CreateNewFolder(false);
  EXPECT_EQ(Waits, std::vector<int>{2100});
}

TEST_F(ShellTreeCommands, DraggingAFolderWithEitherButtonStartsTheShellDrag) {
  Tree->SetOptions(Tree->Options() | Sto(stoOleDrag));
  struct Seen {
    QStringList names;
    uint32_t effects = 0;
    TTreeNode* dragNode = nullptr;
    TTreeNode* highlighted = nullptr;
  };
  std::vector<Seen> drags;
  SetDragLoopHook([&](QDrag* drag, Qt::DropActions supported, Qt::DropAction) {
    Seen seen;
    for (const QUrl& url : drag->mimeData()->urls()) seen.names << url.toLocalFile();
    seen.effects = EffectsOf(supported);
    seen.dragNode = Tree->DragNode();
    seen.highlighted = Tree->DropHighlight();
    drags.push_back(seen);
    // A folder appears meanwhile: the refresh it asks for waits for the drag's end.
    TFakeShell::MakeDir(Shell.Root + "/disk/made-" + QByteArray::number(int(drags.size())));
    Tree->RefreshNodes();
    EXPECT_FALSE(Child(Top(), QString("made-%1").arg(drags.size())));
    return Qt::IgnoreAction;
  });
  auto drag = [&](Qt::MouseButton button, TTreeNode* node) {
    const QPoint from = Tree->visualItemRect(node).center();
    QTest::mousePress(Tree->viewport(), button, {}, from);
    QTest::mouseMove(Tree->viewport(), from + QPoint(5, 2));
    QTest::mouseMove(Tree->viewport(), from + QPoint(30, 12));
    QTest::mouseRelease(Tree->viewport(), button, {}, from + QPoint(30, 12));
  };
  Tree->SetSelected(Top());
  const struct {
    Qt::MouseButton button;
    const char* folder;
  } rows[] = {{Qt::LeftButton, "beta"}, {Qt::RightButton, "alpha"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.folder);
    TTreeNode* node = Child(Top(), row.folder);
    ASSERT_TRUE(node);
    const size_t before = drags.size();
    MenuTexts.clear();
    drag(row.button, node);
    EXPECT_EQ(drags.size(), before + 1);
    if (drags.size() != before + 1) continue;
    const Seen& seen = drags.back();
    EXPECT_EQ(seen.names, QStringList{Path("/disk/") + row.folder});
    EXPECT_EQ(seen.effects, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
    EXPECT_EQ(seen.dragNode, node);
    EXPECT_EQ(seen.highlighted, node);
    // Cleaned up, the refresh held back ran, and a right drag shows no menu on its release.
    EXPECT_EQ(Tree->DragNode(), nullptr);
    EXPECT_EQ(Tree->DropHighlight(), nullptr);
    EXPECT_TRUE(Child(Top(), QString("made-%1").arg(drags.size())));
    EXPECT_TRUE(MenuTexts.isEmpty());
  }
  // A right click that does not move still shows the menu.
  QTest::mouseClick(Tree->viewport(), Qt::RightButton, {}, Tree->visualItemRect(Child(Top(), "beta")).center());
  EXPECT_TRUE(MenuTexts.contains("Rena&me"));
  // The base node has no parent to give it away; without stoOleDrag neither button drags.
  drag(Qt::LeftButton, Top());
  EXPECT_EQ(drags.size(), 2u);
  Tree->SetOptions(Tree->Options() & ~Sto(stoOleDrag));
  drag(Qt::LeftButton, Child(Top(), "beta"));
  drag(Qt::RightButton, Child(Top(), "beta"));
  EXPECT_EQ(drags.size(), 2u);
}

TEST_F(ShellTreeCommands, DropsCopyFilesIntoNodes) {
  TTreeNode* beta = Child(Top(), "beta");
  EXPECT_FALSE(beta->HasChildren());
  auto files = Files({Path("/disk/src/one.txt"), Path("/disk/src/folder")});
  uint32_t effect = 7;
  // Entering over the base node takes nothing, though the base node is a target later.
  EXPECT_EQ(Tree->DragEnter(files.get(), MK_LBUTTON, ScreenOf(Top()), effect), S_OK);
  EXPECT_EQ(effect, DROPEFFECT_NONE);
  effect = 7;
  Tree->DragOver(MK_LBUTTON | MK_CONTROL, ScreenOf(Top()), effect);
  EXPECT_EQ(effect, DROPEFFECT_COPY | DROPEFFECT_SCROLL);
  EXPECT_EQ(Tree->DropHighlight(), Top());
  effect = 7;
  Tree->DragOver(MK_LBUTTON | MK_CONTROL, ScreenOf(beta), effect);
  EXPECT_EQ(Tree->DropHighlight(), beta);
  {
    // The drop target's text is framed in the highlight colour.
    const QImage picture = test::Render(*Tree);
    picture.save(test::OutputPath("shelltree-drop.png"));
    const TRect r = beta->DisplayRect(true);
    const QPoint corner = Tree->viewport()->mapTo(Tree.get(), QPoint(r.Left, r.Top));
    EXPECT_EQ(QColor(picture.pixel(corner)), ToQColor(clHighlight));
  }
  effect = 7;
  ASSERT_EQ(Tree->Drop(files.get(), MK_CONTROL, ScreenOf(beta), effect), S_OK);
  EXPECT_EQ(effect, DROPEFFECT_COPY);
  EXPECT_EQ(Tree->DropHighlight(), nullptr);
  EXPECT_TRUE(QFile::exists(Path("/disk/beta/one.txt")));
  EXPECT_TRUE(QFile::exists(Path("/disk/src/one.txt")));
  beta = Child(Top(), "beta");
  EXPECT_TRUE(beta->HasChildren());
  beta->Expand(false);
  EXPECT_TRUE(Child(beta, "folder"));
}

TEST_F(ShellTreeCommands, FilesDroppedOnTheDesktopNodeGoToTheDesktopFolder) {
  Tree->BaseFolder().SetCSIDL(csidlDesktop);
  ASSERT_EQ(Top()->Text(), QStringLiteral("Desktop"));
  auto files = Files({Path("/disk/src/one.txt")});
  uint32_t effect = 7;
  Tree->DragEnter(files.get(), MK_LBUTTON, ScreenOf(Top()), effect);
  effect = 7;
  Tree->DragOver(MK_LBUTTON | MK_CONTROL, ScreenOf(Top()), effect);
  EXPECT_EQ(effect, DROPEFFECT_COPY | DROPEFFECT_SCROLL);
  EXPECT_EQ(Tree->DropHighlight(), Top());
  effect = 7;
  ASSERT_EQ(Tree->Drop(files.get(), MK_CONTROL, ScreenOf(Top()), effect), S_OK);
  EXPECT_EQ(effect, DROPEFFECT_COPY);
  EXPECT_TRUE(QFile::exists(Path("/home/Desktop/one.txt")));
  EXPECT_TRUE(QFile::exists(Path("/disk/src/one.txt")));
}

TEST_F(ShellTreeCommands, QtDropEventsReachTheFolder) {
  TTreeNode* beta = Child(Top(), "beta");
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(Path("/disk/src/one.txt"))});
  const QPointF at = Tree->visualItemRect(beta).center();
  const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  QDragEnterEvent enter(at.toPoint(), offered, &mime, Qt::LeftButton, Qt::ControlModifier);
  QApplication::sendEvent(Tree->viewport(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDragMoveEvent move(at.toPoint(), offered, &mime, Qt::LeftButton, Qt::ControlModifier);
  QApplication::sendEvent(Tree->viewport(), &move);
  EXPECT_TRUE(move.isAccepted());
  EXPECT_EQ(move.dropAction(), Qt::CopyAction);
  QDropEvent drop(at, offered, &mime, Qt::NoButton, Qt::ControlModifier);
  QApplication::sendEvent(Tree->viewport(), &drop);
  EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
  EXPECT_TRUE(QFile::exists(Path("/disk/beta/one.txt")));
  EXPECT_TRUE(QFile::exists(Path("/disk/src/one.txt")));
  // Over empty space nothing is taken.
  QDragMoveEvent nowhere(QPoint(200, 170), offered, &mime, Qt::LeftButton, {});
  QApplication::sendEvent(Tree->viewport(), &nowhere);
  EXPECT_FALSE(nowhere.isAccepted());
}

TEST_F(ShellTreeCommands, HoverOpensAndEdgesScroll) {
  TTreeNode* alpha = Child(Top(), "alpha");
  ASSERT_EQ(alpha->Count(), 0);
  auto files = Files({Path("/disk/src/one.txt")});
  const QPoint at = ScreenOf(alpha);
  uint32_t effect = 7;
  Tree->DragEnter(files.get(), MK_LBUTTON, at, effect);
  Now += 300;
  Tree->DragOver(MK_LBUTTON, at, effect);
  Now += 100;
  Tree->DragOver(MK_LBUTTON, at + QPoint(1, 1), effect);  // inside the hover rectangle: still waiting
  EXPECT_FALSE(alpha->Expanded());
  Now += 1;
  Tree->DragOver(MK_LBUTTON, at, effect);
  EXPECT_TRUE(alpha->Expanded());
  EXPECT_TRUE(Child(alpha, "deep"));
  // Moving out of the rectangle starts the wait again.
  TTreeNode* deep = Child(alpha, "deep");
  Now += 1000;
  Tree->DragOver(MK_LBUTTON, ScreenOf(deep), effect);
  EXPECT_FALSE(deep->Expanded());
  Now += 401;
  Tree->DragOver(MK_LBUTTON, ScreenOf(deep), effect);
  EXPECT_TRUE(deep->Expanded());
  Tree->DragLeave();

  for (int i = 0; i < 30; ++i) TFakeShell::MakeDir(Shell.Root + "/disk/beta/f" + QByteArray::number(100 + i));
  Tree->RefreshNodes();
  Child(Top(), "beta")->Expand(false);
  QScrollBar* bar = Tree->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 5);
  bar->setValue(5);
  const int h = Tree->viewport()->height();
  auto over = [&](int y) {
    uint32_t e = 7;
    Tree->DragOver(MK_LBUTTON, Tree->viewport()->mapToGlobal(QPoint(100, y)), e);
  };
  Tree->DragEnter(files.get(), MK_LBUTTON, Tree->viewport()->mapToGlobal(QPoint(100, 60)), effect);
  Now += 99;
  over(19);
  EXPECT_EQ(bar->value(), 5);  // not yet 100 ms since the last check
  Now += 1;
  over(19);
  EXPECT_EQ(bar->value(), 4);
  Now += 100;
  over(21);
  EXPECT_EQ(bar->value(), 4);  // outside the margin
  Now += 100;
  over(h - 19);
  EXPECT_EQ(bar->value(), 5);
  Now += 50;
  over(h - 19);
  EXPECT_EQ(bar->value(), 5);
  Tree->DragLeave();
}

// Qt sends a drag's moves only while the pointer moves: a drag resting over a collapsed folder still
// opens it after the hover time, and one resting at an edge keeps scrolling, without another move.
TEST_F(ShellTreeCommands, ARestingDragOpensAndScrolls) {
  constexpr int kRest = 50;  // a step of the clock well below the hover time
  for (int i = 0; i < 30; ++i) TFakeShell::MakeDir(Shell.Root + "/disk/beta/f" + QByteArray::number(100 + i));
  Tree->RefreshNodes();
  TTreeNode* alpha = Child(Top(), "alpha");
  ASSERT_EQ(alpha->Count(), 0);
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(Path("/disk/src/one.txt"))});
  const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
  const QPoint at = Tree->visualItemRect(alpha).center();
  QDragEnterEvent enter(at, offered, &mime, Qt::LeftButton, {});
  QApplication::sendEvent(Tree->viewport(), &enter);
  QDragMoveEvent move(at, offered, &mime, Qt::LeftButton, {});
  QApplication::sendEvent(Tree->viewport(), &move);
  for (int rest = 0; rest < 8; ++rest) {
    Now += kRest;
    TTimer::Advance(kRest);
  }
  EXPECT_FALSE(alpha->Expanded()) << "400 ms have not passed";
  for (int rest = 0; rest < 2; ++rest) {
    Now += kRest;
    TTimer::Advance(kRest);
  }
  EXPECT_TRUE(alpha->Expanded());
  EXPECT_TRUE(Child(alpha, "deep"));

  Child(Top(), "beta")->Expand(false);
  QScrollBar* bar = Tree->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 5);
  bar->setValue(5);
  QDragMoveEvent edge(QPoint(100, 10), offered, &mime, Qt::LeftButton, {});
  QApplication::sendEvent(Tree->viewport(), &edge);
  const int first = bar->value();
  for (int rest = 0; rest < 2; ++rest) {
    Now += 100;
    TTimer::Advance(100);
  }
  EXPECT_EQ(bar->value(), first - 2) << "a line every 100 ms while resting at the top";

  // Gone from the tree, the rest asks no more.
  QDragLeaveEvent leave;
  QApplication::sendEvent(Tree->viewport(), &leave);
  const int left = bar->value();
  Now += 500;
  TTimer::Advance(500);
  EXPECT_EQ(bar->value(), left);
}

TEST_F(ShellTreeCommands, ACommandThatFailsTellsTheUser) {
  TTreeNode* alpha = Child(Top(), "alpha");
  alpha->Expand(false);
  auto rightClick = [&](const char* name) {
    QTest::mouseClick(Tree->viewport(), Qt::RightButton, {}, Tree->visualItemRect(Child(Top(), name)).center());
  };
  const struct {
    const char* name;
    std::function<void()> run;
    const char* untouched;  // what the failed command leaves where it was
  } rows[] = {
      {"Ctrl+V of a folder into itself",
       [&] {
         Tree->SetSelected(Child(Top(), "alpha"));
         Key(Qt::Key_C, Qt::ControlModifier);
         Key(Qt::Key_V, Qt::ControlModifier);
       },
       "/disk/alpha/deep"},
      {"the menu's Paste of a folder into itself",
       [&] {
         Tree->SetSelected(Child(Top(), "alpha"));
         Key(Qt::Key_C, Qt::ControlModifier);
         Choice = 1000 + svPaste;
         rightClick("alpha");
       },
       "/disk/alpha/deep"},
      {"the menu's Send To entry that takes nothing",
       [&] {
         const QString sendTo = GetSpecialFolderPath(nullptr, 9);
         QDir().mkpath(sendTo);
         TFakeShell::MakeFile(QFile::encodeName(sendTo + "/notes.txt"), "x");
         SendToList().clear();
         Choice = 1;
         rightClick("beta");
       },
       "/disk/beta"},
      {"a drop of a folder into its own subfolder",
       [&] {
         QMimeData mime;
         mime.setUrls({QUrl::fromLocalFile(Path("/disk/alpha"))});
         const QPointF at = Tree->visualItemRect(Child(Child(Top(), "alpha"), "deep")).center();
         const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
         QDragEnterEvent enter(at.toPoint(), offered, &mime, Qt::LeftButton, Qt::ShiftModifier);
         QApplication::sendEvent(Tree->viewport(), &enter);
         QDropEvent drop(at, offered, &mime, Qt::NoButton, Qt::ShiftModifier);
         QApplication::sendEvent(Tree->viewport(), &drop);
         // Told after the drop, not while the drag's source waits for it.
         EXPECT_TRUE(test::Errors().empty());
       },
       "/disk/alpha/deep"},
      {"the menu's New Folder in a folder that takes none (told by the shell, once)",
       [&] {
         ::chmod((Shell.Root + "/disk/beta").constData(), 0555);
         test::TUnprivileged unprivileged;
         Choice = 1000 + svNewFolder;
         rightClick("beta");
       },
       "/disk/beta"},
      {"Del where no trash can be made",
       [&] {
         QDir().mkpath(Path("/home/.local/share"));
         TFakeShell::MakeFile(Shell.Root + "/home/.local/share/Trash", "x");
         TFakeShell::MakeFile(Shell.Root + "/disk/.Trash-" + QByteArray::number(::getuid()), "x");
         Tree->SetSelected(Child(Top(), "src"));
         Key(Qt::Key_Delete);
       },
       "/disk/src"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    test::Messages().clear();
    row.run();
    test::FocusWindow::Deliver();
    EXPECT_EQ(test::Messages().size(), 1u);
    EXPECT_TRUE(QFileInfo::exists(Path(row.untouched)));
  }
  // A command that works says nothing.
  test::Messages().clear();
  Tree->SetSelected(Child(Top(), "src"));
  Key(Qt::Key_C, Qt::ControlModifier);
  Tree->SetSelected(Child(Top(), "alpha"));
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(QFile::exists(Path("/disk/alpha/src/one.txt")));
  EXPECT_EQ(test::Messages().size(), 0u);
  EXPECT_TRUE(test::Messages().empty());
}

// The tree's own rename or new folder drops only the change messages it caused: one that caused none (a
// rename to the same name, a folder made where nothing is watched) leaves the next change on disk to show.
TEST_F(ShellTreeCommands, AnOwnOperationThatCausesNoChangeMessageDropsNoLaterChange) {
  Tree->SetOptions(Tree->Options() | Sto(stoDynamicRefresh));
  ASSERT_TRUE(Tree->ChangeHandlerThread());
  const auto settle = [&] {
    for (int i = 0; i < 10 && Tree->ChangeHandlerThread(); ++i) {
      Tree->ChangeHandlerThread()->ReportedSoFar();
      QCoreApplication::sendPostedEvents(Tree.get());
      if (!Tree->PendingAction()) break;
      TTimer::Advance(2000);
    }
  };
  const struct {
    const char* name;
    std::function<void()> operation;
    bool refreshesItself;  // the operation's own refresh shows what it did
  } rows[] = {
      {"rename to the same name", [&] { Rename("beta", "beta"); }, false},
      {"rename", [&] { Rename("beta", "beta2"); }, false},
      {"new folder in a folder not filled", [&] {
         Tree->SetSelected(Child(Child(Top(), "alpha"), "deep"));
         ASSERT_TRUE(Tree->CreateNewFolder(false));
       }, true},
  };
  int made = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Tree->FillItems();
    Child(Top(), "alpha")->Expand(false);
    settle();
    row.operation();
    settle();
    const QByteArray fresh = "outside-" + QByteArray::number(++made);
    TFakeShell::MakeDir(Shell.Root + "/disk/" + fresh);
    settle();
    EXPECT_TRUE(Child(Top(), QString::fromUtf8(fresh)));
  }
  EXPECT_TRUE(Child(Top(), "beta2"));
}

// A new base folder set while a name is edited, a menu is open or a drag runs is shown when it ends; the
// tree does not refresh the old one instead.
TEST_F(ShellTreeCommands, ABaseFolderSetDuringAnEditAMenuOrADragIsShownAfterwards) {
  Tree->SetOptions(Tree->Options() | Sto(stoOleDrag));
  const auto setBase = [&] {
    Tree->BaseFolder().SetPathName(Path("/disk/alpha"));
    EXPECT_TRUE(Child(Top(), "beta"));  // held back meanwhile
  };
  const struct {
    const char* name;
    std::function<void()> run;
  } rows[] = {
      {"edit cancelled",
       [&] {
         Tree->SetSelected(Child(Top(), "beta"));
         Key(Qt::Key_F2);
         ASSERT_TRUE(Tree->IsEditing());
         setBase();
         QTest::keyClick(Editor(), Qt::Key_Escape);
         test::FocusWindow::Deliver();
       }},
      {"menu dismissed",
       [&] {
         WhileMenuOpen = setBase;
         QPoint p = Tree->visualItemRect(Child(Top(), "beta")).center();
         Tree->ProcessMenu(Child(Top(), "beta"), p);
         WhileMenuOpen = {};
       }},
      {"drag",
       [&] {
         SetDragLoopHook([&](QDrag*, Qt::DropActions, Qt::DropAction) {
           setBase();
           return Qt::IgnoreAction;
         });
         const QPoint from = Tree->visualItemRect(Child(Top(), "beta")).center();
         QTest::mousePress(Tree->viewport(), Qt::RightButton, {}, from);
         QTest::mouseMove(Tree->viewport(), from + QPoint(5, 2));
         QTest::mouseMove(Tree->viewport(), from + QPoint(30, 12));
         QTest::mouseRelease(Tree->viewport(), Qt::RightButton, {}, from + QPoint(30, 12));
         SetDragLoopHook({});
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Tree->BaseFolder().SetPathName(Path("/disk"));
    ASSERT_TRUE(Child(Top(), "beta"));
    row.run();
    ASSERT_TRUE(Top());
    EXPECT_EQ(Tree->GetDataFromNode(Top())->PathName(), Path("/disk/alpha"));
    QStringList children;
    for (int i = 0; i < Top()->Count(); ++i) children << Top()->Item(i)->Text();
    EXPECT_EQ(children, QStringList{"deep"});
  }
}

// A right click on the expand button of a folder other than the selected one is that folder's: the menu's
// Rename edits it.
TEST_F(ShellTreeCommands, TheExpandButtonOfAFolderIsThatFolders) {
  TTreeNode* alpha = Child(Top(), "alpha");
  TTreeNode* beta = Child(Top(), "beta");
  ASSERT_TRUE(alpha && beta && alpha->HasChildren());
  Tree->SetSelected(beta);
  Choice = 1000 + svRename;
  const QRect row = Tree->visualItemRect(alpha);
  test::x11::RightClick(Tree->viewport(), QPoint(row.left() - Tree->indentation() / 2, row.center().y()));
  ASSERT_TRUE(Tree->IsEditing());
  EXPECT_EQ(Editor()->text(), QStringLiteral("alpha"));
  QTest::keyClick(Editor(), Qt::Key_Escape);
  test::FocusWindow::Deliver();
  EXPECT_FALSE(alpha->Expanded());
}

TEST_F(ShellTreeCommands, ARefreshAskedForWhileTheMenuIsOpenRunsWhenItCloses) {
  // A folder appears while the menu is open; its refresh waits for the menu, and for the edit that the
  // menu's Rename starts.
  const struct {
    const char* name;
    int choice;
    bool notified;  // the watcher's change message, else a refresh asked for
  } rows[] = {{"dismissed", 0, false}, {"dismissed, notified", 0, true}, {"rename", 1000 + svRename, false}};
  int made = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const QString fresh = QString("fresh-%1").arg(++made);
    WhileMenuOpen = [&] {
      TFakeShell::MakeDir(Shell.Root + "/disk/" + fresh.toUtf8());
      if (row.notified) {
        PostMessage(Tree.get(), WM_SHELLTREE_CHANGE, 0, 0);
        QCoreApplication::sendPostedEvents(Tree.get());
      } else {
        Tree->RefreshNodes();
      }
      EXPECT_FALSE(Child(Top(), fresh));
    };
    Choice = row.choice;
    TTreeNode* beta = Child(Top(), "beta");
    QPoint p = Tree->visualItemRect(beta).center();
    Tree->ProcessMenu(beta, p);
    if (Tree->IsEditing()) {
      EXPECT_FALSE(Child(Top(), fresh));
      QTest::keyClick(Editor(), Qt::Key_Escape);
      test::FocusWindow::Deliver();
    }
    EXPECT_TRUE(Child(Top(), fresh));
  }
}

}  // namespace
