/*
 * Drives a shell list control with keys, clicks, menus, drags and drops over a real directory tree
 * below a fake shell root, then checks the list's rows, the files on disk and the messages raised.
 * A fixture replaces the points where the control would reach the desktop, such as opening,
 * confirming, tracking a menu and choosing a drop effect, with hooks that log the request and
 * answer from fixture fields. A test sets those fields, acts, and reads the log. Time stands still
 * until a test moves it, on two separate clocks: the fixture's tick count and the timers' manual
 * clock. The hooks are global, so they are put in before a test and taken out after it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <filesystem>

#include <sys/stat.h>

#include "../base/focuswindow.h"
#include "../base/widgetimage.h"
#include "controls/shell/shelldragdrop.h"
#include "controls/shell/shelllist.h"
#include "controls/shell/shellmenu.h"
#include "controls/shell/shelltree.h"
#include "controls/shell/shellutils.h"
#include "fakeshell.h"
#include "platform/base/clock.h"
#include "platform/base/postedmessage.h"
#include "platform/base/timer.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rz;
using tavrino::test::TFakeShell;

namespace {

// Fixture around one visible, focused list that shows /disk/dir. /disk/src lies beside it as a
// source of files from outside, and Reset() leaves that folder alone, so what a test moves out of
// /disk/src stays gone for the rest of that test.
class ShellListCommands : public ::testing::Test {
 protected:
  // The hooks go in before the list is filled and used, and Reset() comes near the end because it
  // needs the options and geometry set up above it. Messages are cleared last, so a test counts
  // just those it caused itself.
  ShellListCommands() {
    TTimer::UseManualClock(true);
    // This tick count is not the clock that fires TTimer. Moving Now does not run a timer, and
    // TTimer::Advance does not change Now, so a test that depends on both has to move both.
    SetTickSource([this] { return Now; });
    SetShellListColumnWidths({});
    for (const char* dir : {"/disk/src", "/disk/src/folder"}) TFakeShell::MakeDir(Shell.Root + dir);
    TFakeShell::MakeFile(Shell.Root + "/disk/src/one.txt", "1");
    // The return value tells the list whether the desktop could open the URL. The URL is logged in
    // either case, so a failed opening still counts in Opened.
    ShellHooks().Open = [this](const QString& url) {
      Opened << url;
      return OpenWorks;
    };
    // The answer is yes to whatever is asked, so a destructive command goes through, and the size
    // of Questions shows whether the user was asked at all.
    ShellHooks().Confirm = [this](const QString& question) {
      Questions << question;
      return true;
    };
    // Stands in for the menu loop: it returns at once with the chosen command's number, 0 meaning
    // that nothing was chosen. A test that puts in its own track hook replaces this one, so Menus
    // and MenuTexts then stop counting unless that hook does it.
    SetShellMenuTrackHook([this](QMenu* menu, QPoint) {
      MenuTexts.clear();
      for (QAction* a : menu->actions()) {
        MenuTexts << a->text();
        // An action without data converts to 0, so HoverId is tested first; otherwise the idle
        // value 0 would hover such actions, separators included.
        if (HoverId && a->data().toInt() == HoverId) a->hover();
      }
      // Recorded while the menu is open, since the list has no active context menu again by the
      // time ProcessMenu returns.
      MenuWasActive = List->ActiveContextMenu() != nullptr;
      ++Menus;
      return Choice;
    });
    SetDropMenuHook([this](uint32_t allowed, QPoint) {
      DropMenuOffers.push_back(allowed);
      return DropMenuChoice;
    });
    // The window becomes the Qt parent while the unique_ptr stays the owner. Deleting the list
    // first takes it out of the window's children, so it is not deleted twice.
    List->setParent(&Window);
    List->setGeometry(0, 0, 300, 200);
    List->SetOptions(List->Options() & ~Slo(sloShowHidden));
    List->show();
    List->setFocus();
    Reset();
    test::Messages().clear();
  }
  // The controls go first, the tree before the list it may be linked to, while the hooks they
  // could call are still in place. The hooks hold this fixture's address and live in globals, so
  // leaving one behind would make a later test call into a destroyed object.
  ~ShellListCommands() override {
    Tree.reset();
    List.reset();
    SetShellMenuTrackHook({});
    SetDropMenuHook({});
    SetDragLoopHook({});
    ShellHooks() = {};
    SetShellListColumnWidths({});
    SetTickSource({});
    TTimer::UseManualClock(false);
  }

  // The relative part is appended as it is, so it has to begin with a slash.
  QString Path(const char* relative) const { return QString::fromUtf8(Shell.Root + relative); }
  // /disk/dir with two folders and three files, shown in the list.
  void Reset(TRzShellListOptions options = kDefaultShellListOptions & ~Slo(sloShowHidden)) {
    // Tests rename, trash and move these files, so the folder is rebuilt from nothing; removing a
    // folder that does not exist yet, as in the constructor's call, is no error. The trash, the
    // view style, the hooks and the open/question logs are not touched here, so a test that
    // changes those sees them carried over to its next row.
    std::filesystem::remove_all((Shell.Root + "/disk/dir").toStdString());
    for (const char* dir : {"/disk/dir", "/disk/dir/sub", "/disk/dir/other"}) TFakeShell::MakeDir(Shell.Root + dir);
    for (const char* file : {"/disk/dir/a.txt", "/disk/dir/b.txt", "/disk/dir/c.png"})
      TFakeShell::MakeFile(Shell.Root + file, "x");
    List->SetOptions(options);
    List->SetReadOnly(false);
    List->Folder().SetPathName(Path("/disk/dir"));
    // The path may be the one already set, so the fill is requested outright to make the rows
    // match the files just rebuilt.
    List->FillItems();
  }
  // The captions come in display order, so comparing the whole list also checks the sorting:
  // folders first, then files, as in other, sub, a.txt, b.txt, c.png.
  QStringList Names() const {
    QStringList out;
    for (int i = 0; i < List->Count(); ++i) out << List->Item(i)->text(0);
    return out;
  }
  // Returns null for a name that is not shown. A refresh can replace the items, so look a name up
  // again after one instead of keeping the pointer.
  TListItem* Find(const QString& name) const {
    for (int i = 0; i < List->Count(); ++i)
      if (List->Item(i)->text(0) == name) return List->Item(i);
    return nullptr;
  }
  // Selects Names; the first becomes the focused item.
  void Select(const QStringList& names) {
    // An empty list of names just clears the selection. Focus goes to the first name alone and
    // later names are added with setSelected, which leaves the focus where it is: Select({"b.txt",
    // "a.txt"}) selects both files, and a rename then edits b.txt.
    List->clearSelection();
    bool first = true;
    for (const QString& name : names) {
      TListItem* item = Find(name);
      // A fatal assertion in a helper leaves the helper, not the test that called it, so the test
      // goes on with what was selected up to here.
      ASSERT_TRUE(item) << name.toStdString();
      if (first) List->setCurrentItem(item);
      item->setSelected(true);
      first = false;
    }
  }
  QPoint ScreenOf(TListItem* item) const { return List->viewport()->mapToGlobal(List->visualItemRect(item).center()); }
  // A screen point 30 pixels above the viewport's bottom. It is free of items while the list has
  // its few standard rows; a list filled with dozens of files has an item there.
  QPoint EmptySpace() const { return List->viewport()->mapToGlobal(QPoint(150, List->viewport()->height() - 30)); }
  // Null while no name is being edited. It looks in the rows' viewport, so it serves the report
  // view; in the grid views the editor is a child of the grid's viewport instead.
  QLineEdit* Editor() const { return List->viewport()->findChild<QLineEdit*>(); }
  // Types the name and presses Return, then lets the event loop deliver what the end of the edit
  // has left for later, such as a message about a refused name, so the caller can check at once.
  void Commit(const QString& text) {
    ASSERT_TRUE(Editor());
    Editor()->setText(text);
    QTest::keyClick(Editor(), Qt::Key_Return);
    test::FocusWindow::Deliver();
  }
  // QFileInfo::exists is true for folders too, so this serves trashed folders as well as files.
  // The trash outlives Reset(), so a check that a name is absent needs a name that no earlier row
  // of the same test has trashed.
  bool InTrash(const char* name) const { return QFileInfo::exists(Path("/home/.local/share/Trash/files/") + name); }
  // The drop calls take a plain pointer, so the caller keeps the returned object alive until its
  // last call with it.
  std::unique_ptr<TShellDataObject> Files(const QStringList& names) {
    QByteArray hDrop;
    BuildHDrop(names, hDrop);
    return std::make_unique<TShellDataObject>(QByteArray(), hDrop);
  }

  // Members are destroyed in reverse order, so the shell's root is made before the window and
  // controls that use it and goes after them.
  TFakeShell Shell;
  test::FocusWindow Window;
  std::unique_ptr<TRzCustomShellList> List = std::make_unique<TRzCustomShellList>();
  std::unique_ptr<TRzCustomShellTree> Tree;
  // In milliseconds, as the scrolling tests use it: they add to it to pass, or just miss, the 100
  // ms limit between two scroll steps.
  uint32_t Now = 5000;
  bool OpenWorks = true;  // whether the desktop has a program for what is opened
  QStringList Opened, Questions, MenuTexts;
  int Menus = 0;
  // The number the menu hook returns: 0 for a dismissed menu, a Send To entry below 1000, and 1000
  // plus the verb for a shell command.
  int Choice = 0;
  int HoverId = 0;
  bool MenuWasActive = false;
  std::vector<uint32_t> DropMenuOffers;
  uint32_t DropMenuChoice = DROPEFFECT_NONE;
};

// Each row starts from a fresh folder, selects names, runs its optional step, sends one key to the
// list and checks the outcome. The rows share one fixture and one trash, which is why the row for
// deleting for good uses b.txt and not a.txt, trashed one row earlier.
TEST_F(ShellListCommands, KeyTable) {
  const TRzShellListOptions normal = kDefaultShellListOptions & ~Slo(sloShowHidden);
  int dblClickOpens = 0;
  // Counts how often the list asks before it opens something. The handler leaves its bool argument
  // alone, so the opening goes ahead.
  List->OnDblClickOpen = [&](QObject*, bool&) { ++dblClickOpens; };
  struct Row {
    const char* name;
    bool linked;  // to a tree that shows the list's folder
    TRzShellListOptions options;
    QStringList selected;
    // Runs after the selection is made and just before the key, for whatever has to happen between
    // the two.
    std::function<void()> before;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    std::function<void()> check;
  } rows[] = {
      {"Enter on a folder shows it", false, normal, {"sub"}, {}, Qt::Key_Return, {},
       [&] { EXPECT_EQ(List->Folder().PathName(), Path("/disk/dir/sub")); }},
      {"Enter on a folder shows it in the linked tree", true, normal, {"sub"}, {}, Qt::Key_Return, {},
       [&] {
         EXPECT_EQ(Tree->SelectedPathName(), Path("/disk/dir/sub"));
         EXPECT_EQ(List->Folder().PathName(), Path("/disk/dir/sub"));
       }},
      {"Backspace goes up in the linked tree", true, normal, {}, {}, Qt::Key_Backspace, {},
       [&] {
         EXPECT_EQ(Tree->SelectedPathName(), Path("/disk"));
         EXPECT_EQ(List->Folder().PathName(), Path("/disk"));
       }},
      {"sloDontChangeFolder stops Enter in the linked tree", true, normal | Slo(sloDontChangeFolder), {"sub"}, {},
       Qt::Key_Return, {},
       [&] {
         EXPECT_EQ(Tree->SelectedPathName(), Path("/disk/dir"));
         EXPECT_EQ(List->Folder().PathName(), Path("/disk/dir"));
       }},
      {"Enter on two files runs one default command", false, normal, {"a.txt", "c.png"}, {}, Qt::Key_Return, {},
       [&] {
         // The question comes once for the whole selection although two files are opened, so the
         // counter is 1 while Opened holds two URLs.
         EXPECT_EQ(dblClickOpens, 1);
         EXPECT_EQ(Opened, (QStringList{QUrl::fromLocalFile(Path("/disk/dir/a.txt")).toString(),
                                        QUrl::fromLocalFile(Path("/disk/dir/c.png")).toString()}));
         EXPECT_EQ(List->Folder().PathName(), Path("/disk/dir"));
       }},
      {"Keypad Enter on one file opens it", false, normal, {"b.txt"}, {}, Qt::Key_Enter, Qt::KeypadModifier,
       [&] { EXPECT_EQ(Opened, QStringList{QUrl::fromLocalFile(Path("/disk/dir/b.txt")).toString()}); }},
      {"Backspace goes up", false, normal, {}, {}, Qt::Key_Backspace, {},
       [&] { EXPECT_EQ(List->Folder().PathName(), Path("/disk")); }},
      {"sloDontChangeFolder stops Enter", false, normal | Slo(sloDontChangeFolder), {"sub"}, {}, Qt::Key_Return, {},
       [&] { EXPECT_EQ(List->Folder().PathName(), Path("/disk/dir")); }},
      {"sloDontChangeFolder stops Backspace", false, normal | Slo(sloDontChangeFolder), {}, {}, Qt::Key_Backspace, {},
       [&] { EXPECT_EQ(List->Folder().PathName(), Path("/disk/dir")); }},
      {"Del trashes, then refresh", false, normal, {"a.txt", "sub"}, {}, Qt::Key_Delete, {},
       [&] {
         EXPECT_TRUE(InTrash("a.txt"));
         EXPECT_TRUE(InTrash("sub"));
         // Both names are gone from the list without a manual refresh, so the command itself has
         // to bring the rows up to date. Trashing asks nothing, unlike deleting for good in the
         // next row.
         EXPECT_EQ(Names(), (QStringList{"other", "b.txt", "c.png"}));
         EXPECT_TRUE(Questions.isEmpty());
       }},
      {"Shift+Del deletes for good after asking, then refresh", false, normal, {"b.txt"}, {}, Qt::Key_Delete,
       Qt::ShiftModifier,
       [&] {
         EXPECT_FALSE(QFileInfo::exists(Path("/disk/dir/b.txt")));
         EXPECT_FALSE(InTrash("b.txt"));
         EXPECT_EQ(Questions.size(), 1);
         EXPECT_EQ(Names(), (QStringList{"other", "sub", "a.txt", "c.png"}));
       }},
      {"Ctrl+A selects every item", false, normal, {"a.txt"}, {}, Qt::Key_A, Qt::ControlModifier,
       [&] { EXPECT_EQ(List->SelCount(), List->Count()); }},
      {"Ctrl+C copies, Ctrl+V pastes into the folder", false, normal, {"a.txt"},
       [&] { QTest::keyClick(List.get(), Qt::Key_C, Qt::ControlModifier); }, Qt::Key_V, Qt::ControlModifier,
       [&] {
         // The paste goes into the folder the file was copied from, where a.txt exists, so the
         // copy gets a numbered name instead of overwriting the original.
         EXPECT_TRUE(QFile::exists(Path("/disk/dir/a (2).txt")));
         EXPECT_TRUE(Names().contains("a (2).txt"));
       }},
      {"Ctrl+X cuts, Ctrl+V in another folder moves", false, normal, {"c.png"},
       [&] {
         // The cut has to survive the change of folder: the same list is moved to the target
         // folder and then receives the paste key.
         QTest::keyClick(List.get(), Qt::Key_X, Qt::ControlModifier);
         List->Folder().SetPathName(Path("/disk/dir/other"));
       },
       Qt::Key_V, Qt::ControlModifier,
       [&] {
         EXPECT_TRUE(QFile::exists(Path("/disk/dir/other/c.png")));
         EXPECT_FALSE(QFile::exists(Path("/disk/dir/c.png")));
         EXPECT_EQ(Names(), QStringList{"c.png"});
       }},
      {"F5 refills", false, normal, {}, [&] { TFakeShell::MakeFile(Shell.Root + "/disk/dir/new.txt", "n"); }, Qt::Key_F5, {},
       [&] { EXPECT_TRUE(Names().contains("new.txt")); }},
      {"F2 edits the focused item's name", false, normal, {"b.txt"}, {}, Qt::Key_F2, {},
       [&] {
         ASSERT_TRUE(List->IsEditing());
         EXPECT_EQ(Editor()->text(), "b.txt");
         // Closes the editor so that the next row does not begin in the middle of an edit.
         QTest::keyClick(Editor(), Qt::Key_Escape);
       }},
      {"Without default key handling Del does nothing", false, normal & ~Slo(sloDefaultKeyHandling), {"a.txt"}, {},
       Qt::Key_Delete, {}, [&] { EXPECT_TRUE(QFile::exists(Path("/disk/dir/a.txt"))); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The tree of an earlier linked row goes before the list is reset, so that it takes no part in
    // a row that is meant to run unlinked.
    Tree.reset();
    Reset(row.options);
    if (row.linked) {
      Tree = std::make_unique<TRzCustomShellTree>();
      Tree->SetOptions(Sto(stoAutoFill));
      Tree->FillItems();
      // The tree is filled before it is linked, and its folder is chosen after that, so the choice
      // has to travel through the link. The assertion below makes sure that tree and list agree
      // before the key is sent.
      Tree->SetShellList(List.get());
      Tree->SelectedFolder().SetPathName(Path("/disk/dir"));
      ASSERT_EQ(List->Folder().PathName(), Path("/disk/dir"));
    }
    // Cleared after the setup, so that the row's checks count just what its key caused.
    Opened.clear();
    Questions.clear();
    dblClickOpens = 0;
    Select(row.selected);
    if (row.before) row.before();
    QTest::keyClick(List.get(), row.key, row.mods);
    row.check();
  }
}

// In a dialog, Enter on a file belongs to the default button, while Enter on a folder still
// belongs to the list, which shows that folder. The click counter staying at 1 is what tells the
// two apart.
TEST_F(ShellListCommands, InADialogEnterOnAFileIsTheDefaultButtons) {
  QDialog dialog;
  auto* ok = new QPushButton("OK", &dialog);
  ok->setDefault(true);
  int clicks = 0;
  QObject::connect(ok, &QPushButton::clicked, [&] { ++clicks; });
  List->setParent(&dialog);
  List->setGeometry(0, 40, 300, 200);
  dialog.show();
  List->setFocus();
  Select({"a.txt"});
  QTest::keyClick(List.get(), Qt::Key_Return);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(Opened.isEmpty());
  Select({"sub"});
  QTest::keyClick(List.get(), Qt::Key_Return);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(List->Folder().PathName(), Path("/disk/dir/sub"));
  // Without a default button the list opens the file itself.
  ok->setDefault(false);
  // A push button in a dialog is an auto-default button from the start and could take Enter even
  // when it is no longer the default, so both properties have to be turned off.
  ok->setAutoDefault(false);
  Reset();
  Select({"a.txt"});
  QTest::keyClick(List.get(), Qt::Key_Return);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(Opened.size(), 1);
  // Back to the fixture's window before the dialog goes out of scope: a QWidget deletes its
  // children, and the list is still owned by the unique_ptr.
  List->setParent(&Window);
}

TEST_F(ShellListCommands, OpeningRunsAPendingRefreshFirst) {
  // The file went meanwhile and the refresh waits on its timer: opening refreshes first and so opens
  // nothing, neither the gone item nor a freed one.
  ::remove((Shell.Root + "/disk/dir/a.txt").constData());
  // Taken before the refresh on purpose. The refresh that OpenItem runs may free this item, so the
  // test hands the pointer over and does not read it again.
  TListItem* gone = Find("a.txt");
  List->ChangeNotified();
  List->OpenItem(gone);
  EXPECT_TRUE(Opened.isEmpty());
  EXPECT_FALSE(Find("a.txt"));
  ::remove((Shell.Root + "/disk/dir/b.txt").constData());
  Select({"b.txt"});
  // The same case by way of the key: the selection was made on an item whose file is already gone,
  // and the pending refresh has to drop it before Enter looks at what is selected.
  List->ChangeNotified();
  QTest::keyClick(List.get(), Qt::Key_Return);
  EXPECT_TRUE(Opened.isEmpty());
  EXPECT_EQ(Names(), (QStringList{"other", "sub", "c.png"}));
}

TEST_F(ShellListCommands, RenameGoesThroughTheShell) {
  QStringList edited;
  // The handler sees the name after the surrounding spaces are cut off: "  renamed.txt  " arrives
  // as "renamed.txt", and that is also the file's name on disk.
  List->OnEdited = [&](QObject*, TListItem*, QString& text) { edited << text; };
  Select({"a.txt"});
  QTest::keyClick(List.get(), Qt::Key_F2);
  ASSERT_TRUE(List->IsEditing());
  Commit("  renamed.txt  ");
  EXPECT_EQ(edited, QStringList{"renamed.txt"});
  EXPECT_TRUE(QFile::exists(Path("/disk/dir/renamed.txt")));
  EXPECT_FALSE(QFile::exists(Path("/disk/dir/a.txt")));
  TListItem* item = Find("renamed.txt");
  ASSERT_TRUE(item);
  // The item's shell data has to follow the rename, or the next command on this item would address
  // the old path.
  EXPECT_EQ(List->GetDataFromItem(item)->PathName(), Path("/disk/dir/renamed.txt"));

  // Rejected names keep the caption and tell the user why once the edit has closed: a slash, a taken name, a
  // name longer than a file name may be.
  for (const QString& bad : {QStringLiteral("a/b"), QStringLiteral("c.png"), QString(300, QChar('x'))}) {
    SCOPED_TRACE(bad.left(10).toStdString());
    Select({"renamed.txt"});
    QTest::keyClick(List.get(), Qt::Key_F2);
    ASSERT_TRUE(List->IsEditing());
    // Cleared after the editor has opened, so that the one message counted below comes from
    // refusing this name.
    test::Messages().clear();
    Commit(bad);
    // The item pointer found before the loop is read again after each refusal, so a refused name
    // has to leave the row in place and not rebuild it.
    EXPECT_EQ(item->text(0), "renamed.txt");
    EXPECT_TRUE(QFile::exists(Path("/disk/dir/renamed.txt")));
    EXPECT_EQ(test::Messages().size(), 1u);
  }
  // The file whose name was asked for still exists. Together with renamed.txt still being there,
  // this shows that neither file replaced the other.
  EXPECT_TRUE(QFile::exists(Path("/disk/dir/c.png")));

  List->SetReadOnly(true);
  QTest::keyClick(List.get(), Qt::Key_F2);
  EXPECT_FALSE(List->IsEditing());
}

TEST_F(ShellListCommands, AnEditEndedAnyWayRunsTheRefreshItHeldBack) {
  // A file comes while a name is edited: the refresh waits for the edit, and runs when it ends, whether
  // the name was taken or the edit cancelled, in every view.
  int n = 0;
  for (TViewStyle style : {vsReport, vsIcon, vsSmallIcon, vsList}) {
    for (bool cancel : {true, false}) {
      SCOPED_TRACE(testing::Message() << "style " << int(style) << (cancel ? " Esc" : " Enter"));
      // A closed editor lives on until its deferred deletion is delivered, and processing other
      // events does not necessarily do that. Without this call findChild below could return the
      // editor of an earlier pass.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // earlier editors
      List->SetViewStyle(style);
      Reset();
      ASSERT_TRUE(List->EditItemCaption(Find("a.txt")));
      const QString came = QStringLiteral("new%1.txt").arg(++n);
      TFakeShell::MakeFile(Shell.Root + "/disk/dir/" + came.toUtf8(), "n");
      List->RefreshItems();
      EXPECT_FALSE(Names().contains(came));
      // The editor sits in the rows' viewport in the report view and in the grid's viewport in the
      // other three, so Editor() would not find it there.
      QWidget* site = style == vsReport ? List->viewport() : List->IconView()->viewport();
      auto* editor = site->findChild<QLineEdit*>();
      ASSERT_TRUE(editor);
      if (!cancel) editor->setText(QStringLiteral("renamed%1.txt").arg(n));
      QTest::keyClick(editor, cancel ? Qt::Key_Escape : Qt::Key_Return);
      test::FocusWindow::Deliver();
      EXPECT_FALSE(List->IsEditing());
      EXPECT_TRUE(Names().contains(came));
      // After Esc the file keeps its name and exists, after Enter it has been renamed and does
      // not, so the expected value is the cancel flag itself.
      EXPECT_EQ(QFile::exists(Path("/disk/dir/a.txt")), cancel);
    }
  }
  List->SetViewStyle(vsReport);
}

TEST_F(ShellListCommands, AFolderChosenDuringAnEditOrAMenuIsShownAfterIt) {
  // The fill of the new folder waits for the edit or the menu, and then runs as a fill: a refresh would
  // keep showing the old folder's items, now and at every later refresh.
  for (bool menu : {false, true}) {
    SCOPED_TRACE(menu ? "menu" : "edit");
    Reset();
    if (menu) {
      // Changes the folder from inside the open menu and then dismisses it with 0, so no command
      // runs that could refresh the list by itself.
      SetShellMenuTrackHook([this](QMenu*, QPoint) {
        List->Folder().SetPathName(Path("/disk/dir/sub"));
        return 0;
      });
      List->ProcessMenu(Find("a.txt"), QPoint(5, 5));
    } else {
      ASSERT_TRUE(List->EditItemCaption(Find("a.txt")));
      List->Folder().SetPathName(Path("/disk/dir/sub"));
      QTest::keyClick(Editor(), Qt::Key_Escape);
      test::FocusWindow::Deliver();
    }
    // The file is made after the edit or menu has ended, so it can show up just by the refresh
    // below, and just if the list has really gone over to the new folder.
    TFakeShell::MakeFile(Shell.Root + "/disk/dir/sub/in-sub.txt", "n");
    List->RefreshItems();
    EXPECT_EQ(List->Folder().PathName(), Path("/disk/dir/sub"));
    EXPECT_EQ(Names(), QStringList{"in-sub.txt"});
  }
}

// The list's own rename or new folder drops only the change messages it caused: a rename to the same name
// causes none, so the next change on disk shows.
TEST_F(ShellListCommands, AnOwnRenameThatChangesNothingDropsNoLaterChange) {
  // Both are conditions for the test to mean something: without the option and its watching thread
  // no outside change would reach the list.
  ASSERT_TRUE(List->HasOption(sloDynamicRefresh));
  ASSERT_TRUE(List->ChangeHandlerThread());
  // Follows a change along its way: the watching thread, the message it sends to the list, the
  // refresh timer that the manual clock has to move, and at last whatever the refresh itself
  // posted. Leaving out a step could let the change turn up later, in the wrong part of the test.
  const auto settle = [&] {
    List->ChangeHandlerThread()->ReportedSoFar();
    test::FocusWindow::Deliver();
    TTimer::Advance(2000);
    test::FocusWindow::Deliver();
  };
  const struct {
    const char* name;
    const char* to;
  } rows[] = {{"same name", "a.txt"}, {"new name", "a2.txt"}};
  int made = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    // Rebuilding the folder causes change reports of its own. They are used up here so that they
    // can't be taken for the outside change made later.
    settle();
    Select({"a.txt"});
    QTest::keyClick(List.get(), Qt::Key_F2);
    ASSERT_TRUE(List->IsEditing());
    Commit(row.to);
    settle();
    const QString fresh = QString("outside-%1.txt").arg(++made);
    // Made after the list's own rename has settled. If the same-name rename left the list waiting
    // to drop a change it never caused, this file's change would be the one dropped and the file
    // would not show.
    TFakeShell::MakeFile(Shell.Root + "/disk/dir/" + fresh.toUtf8(), "n");
    settle();
    EXPECT_TRUE(Find(fresh));
    EXPECT_TRUE(Find(row.to));
  }
}

// A file another program makes while the list's own drag or single-item menu is open shows once it ends, also
// when nothing was dropped or chosen: the change message is held back, not dropped.
TEST_F(ShellListCommands, AChangeSeenDuringADragOrMenuShowsWhenItEnds) {
  const char* made = "made-meanwhile.txt";
  // Posts the change message itself and delivers it at once, so the list gets it while the drag or
  // menu is still open and the test does not depend on when the watching thread reports.
  const auto changeOnDisk = [&] {
    TFakeShell::MakeFile(Shell.Root + "/disk/dir/" + made, "n");
    PostMessage(List.get(), WM_SHELLLIST_CHANGE, 0, 0);
    QCoreApplication::sendPostedEvents(List.get());
  };
  const struct {
    const char* name;
    std::function<void()> run;
  } rows[] = {
      {"drag cancelled",
       [&] {
         SetDragLoopHook([&](QDrag*, Qt::DropActions, Qt::DropAction) {
           changeOnDisk();
           // Reports that nothing was dropped. No transfer follows that might refresh the list, so
           // the new file can show just through the change that was held back.
           return Qt::IgnoreAction;
         });
         Select({"a.txt"});
         List->StartOleDrag(TMouseButton::mbLeft);
       }},
      {"menu dismissed",
       [&] {
         SetShellMenuTrackHook([&](QMenu*, QPoint) {
           changeOnDisk();
           return 0;
         });
         List->ProcessMenu(Find("a.txt"), QPoint(5, 5));
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    row.run();
    // The manual clock moves after the drag or menu has ended, which gives a refresh that waits on
    // its timer the chance to run.
    TTimer::Advance(2000);
    EXPECT_TRUE(Find(made));
  }
}

// The menu of the selection holds the list still as the one-item menu does: a change on disk while it is open
// waits until it closes, so the items the menu was opened on stay for its command and its rename.
TEST_F(ShellListCommands, TheSelectionsMenuHoldsItsItemsThoughTheFolderChangesMeanwhile) {
  SetShellMenuTrackHook([&](QMenu*, QPoint) {
    // The change happens inside the open menu, and the clock is moved there as well, so a refresh
    // that was not held back would run now. b.txt is gone from disk but has to stay in the list,
    // because the menu was opened on it.
    QFile::remove(Path("/disk/dir/b.txt"));
    TFakeShell::MakeFile(Shell.Root + "/disk/dir/made.txt", "n");
    PostMessage(List.get(), WM_SHELLLIST_CHANGE, 0, 0);
    QCoreApplication::sendPostedEvents(List.get());
    TTimer::Advance(2000);
    EXPECT_TRUE(Find("b.txt")) << "refreshed under the open menu";
    return int(kFirstShellCommand + svRename);
  });
  Select({"a.txt", "b.txt"});
  List->ProcessMenuForAllSelected(List->visualItemRect(Find("a.txt")).center());
  ASSERT_TRUE(List->IsEditing());
  EXPECT_EQ(Editor()->text(), "a.txt");
  // The rename started from the menu holds the refresh back a second time. Ending the edit
  // releases it, and then the list shows what is on disk.
  QTest::keyClick(Editor(), Qt::Key_Escape);
  QCoreApplication::sendPostedEvents(List.get());
  EXPECT_FALSE(Find("b.txt"));
  EXPECT_TRUE(Find("made.txt"));
}

// Each case fails in a different place, by key, by menu or by opening, yet has to end in exactly
// one error message. The folder is made read-only because deleting a file needs write permission
// on the folder that holds it, not on the file.
TEST_F(ShellListCommands, CommandsThatCannotRunTellTheUser) {
  // Used by the menu row alone; the other two rows open no menu.
  Choice = int(kFirstShellCommand + svDelete);
  const struct {
    const char* name;
    std::function<void()> act;
    std::function<void()> check;
  } rows[] = {
      {"Del in a folder that keeps its items", [&] { QTest::keyClick(List.get(), Qt::Key_Delete); },
       [&] { EXPECT_TRUE(QFile::exists(Path("/disk/dir/a.txt"))); }},
      {"the shell menu's Delete there",
       [&] {
         // A context menu event with the keyboard as its reason, so the menu is for the selection
         // and not for whatever lies below the point.
         QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(5, 5), List->mapToGlobal(QPoint(5, 5)));
         QApplication::sendEvent(List.get(), &menu);
       },
       [&] {
         EXPECT_EQ(Menus, 1);
         EXPECT_TRUE(QFile::exists(Path("/disk/dir/a.txt")));
       }},
      {"Enter on a file no program opens",
       [&] {
         OpenWorks = false;
         QTest::keyClick(List.get(), Qt::Key_Return);
       },
       [&] { EXPECT_EQ(Opened.size(), 1); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    Select({"a.txt"});
    test::Messages().clear();
    Menus = 0;
    ::chmod((Shell.Root + "/disk/dir").constData(), 0555);
    {
      // Root ignores permission bits, so privileges are given up for the action. The inner scope
      // brings them back before the folder is made writable again, which the next Reset() needs in
      // order to empty it.
      test::TUnprivileged unprivileged;
      row.act();
    }
    ::chmod((Shell.Root + "/disk/dir").constData(), 0755);
    ASSERT_EQ(test::Messages().size(), 1u);
    EXPECT_EQ(test::Messages()[0].Kind, TMsgKind::mkError);
    row.check();
    // Just one row turns this off; it is restored for whatever opens files after it.
    OpenWorks = true;
  }
  // Del with nothing selected has nothing to tell.
  Reset();
  List->clearSelection();
  test::Messages().clear();
  QTest::keyClick(List.get(), Qt::Key_Delete);
  EXPECT_TRUE(test::Messages().empty());
}

TEST_F(ShellListCommands, MenuCommandNumbers) {
  QStringList hints;
  List->OnPopupHint = [&](QObject*, const QString& hint) { hints << hint; };
  // b.txt comes first and so has the focus. The rename chosen from the menu therefore edits b.txt
  // although both files are selected.
  Select({"b.txt", "a.txt"});
  // A right click shows the shell's menu of the selection, the framed list's item menu event first.
  int itemMenus = 0;
  List->OnItemContextMenu = [&](QObject*, TListItem*, QPoint&, QMenu*&) { ++itemMenus; };
  Choice = 1000 + svRename;  // the shell's rename edits the focused item in place
  HoverId = 1000 + svDelete;  // the highlighted command's help text is reported
  QTest::mouseClick(List->viewport(), Qt::RightButton, {}, List->visualItemRect(Find("b.txt")).center());
  HoverId = 0;
  EXPECT_EQ(itemMenus, 1);
  EXPECT_EQ(Menus, 1);
  EXPECT_TRUE(MenuWasActive);
  // The closed menu highlights nothing, so its help text goes.
  EXPECT_EQ(hints, (QStringList{"Moves the selected items to the trash.", ""}));
  EXPECT_TRUE(MenuTexts.contains("&Delete"));
  EXPECT_EQ(List->ActiveContextMenu(), nullptr);
  ASSERT_TRUE(List->IsEditing());
  EXPECT_EQ(Editor()->text(), "b.txt");
  Commit("bee.txt");
  EXPECT_TRUE(QFile::exists(Path("/disk/dir/bee.txt")));

  // A command number runs the command, then the list refreshes.
  Select({"a.txt", "c.png"});
  Choice = 1000 + svDelete;
  List->ProcessMenuForAllSelected(List->visualItemRect(Find("a.txt")).center());
  EXPECT_TRUE(InTrash("a.txt"));
  EXPECT_TRUE(InTrash("c.png"));
  EXPECT_EQ(Names(), (QStringList{"other", "sub", "bee.txt"}));

  // Ids below 1000 are the Send To entries.
  const QString sendTo = GetSpecialFolderPath(nullptr, 9);
  // The link is the folder's entry that Choice = 1 picks below. The entries already held are
  // cleared so that the menu takes up the new one, and the copy then lands in /disk/src, where the
  // link points, while the original stays in the list's folder.
  ASSERT_TRUE(QFile::link(Path("/disk/src"), sendTo + "/Sources"));
  SendToList().clear();
  Select({"bee.txt"});
  Choice = 1;
  List->ProcessMenu(Find("bee.txt"), QPoint(5, 5));
  EXPECT_TRUE(QFile::exists(Path("/disk/src/bee.txt")));
  EXPECT_TRUE(QFile::exists(Path("/disk/dir/bee.txt")));

  // Nothing chosen: nothing happens; a read-only list offers no rename.
  Choice = 0;
  List->ProcessMenu(Find("bee.txt"), QPoint(5, 5));
  EXPECT_TRUE(MenuTexts.contains("Rena&me"));
  EXPECT_FALSE(List->IsEditing());
  List->SetReadOnly(true);
  List->ProcessMenu(Find("bee.txt"), QPoint(5, 5));
  EXPECT_FALSE(MenuTexts.contains("Rena&me"));
  List->SetReadOnly(false);

  // Empty space without a selection: the list's own popup menu, no shell menu.
  QMenu popup;
  popup.addAction("Own");
  List->SetPopupMenu(&popup);
  // The list's own popup does not go through the track hook, so an unchanged count shows that no
  // shell menu was opened.
  const int before = Menus;
  // EmptySpace() gives a screen point, while the simulated click expects one in the viewport,
  // hence the mapping back.
  QTest::mouseClick(List->viewport(), Qt::RightButton, {}, List->viewport()->mapFromGlobal(EmptySpace()));
  EXPECT_EQ(List->SelCount(), 0);
  EXPECT_EQ(Menus, before);
  EXPECT_TRUE(popup.isVisible());
  popup.hide();
  // Without sloContextMenus an item gets the list's popup menu too.
  List->SetOptions(List->Options() & ~Slo(sloContextMenus));
  QTest::mouseClick(List->viewport(), Qt::RightButton, {}, List->visualItemRect(Find("sub")).center());
  EXPECT_EQ(Menus, before);
  EXPECT_TRUE(popup.isVisible());
  popup.hide();
  // The popup is a local object, so the list has to let go of it before it is destroyed at the end
  // of the test.
  List->SetPopupMenu(nullptr);
}

TEST_F(ShellListCommands, ItemsAnnounceTheirDeletion) {
  QStringList gone;
  // The handler reads both the caption and the shell data, so the data must still exist at the
  // moment the deletion is announced.
  List->OnDeleteItem = [&](QObject* sender, TListItem* item, TRzShellListData* data) {
    EXPECT_EQ(sender, List.get());
    ASSERT_TRUE(data);
    gone << item->text(0) + "=" + data->PathName();
  };
  Select({"a.txt"});
  QTest::keyClick(List.get(), Qt::Key_Delete);
  EXPECT_EQ(gone, QStringList{"a.txt=" + Path("/disk/dir/a.txt")});
  gone.clear();
  QTest::keyClick(List.get(), Qt::Key_F5);
  // Five standard items less the deleted a.txt leave four, and a refill announces those four old
  // items as it replaces them.
  EXPECT_EQ(gone.size(), 4);
  List->AddItem("plain");  // an item without shell data is no shell item
  gone.clear();
  List->FillItems();
  // The list now has five rows, but the added one has no shell data, so the count stays at four.
  // If it were announced, the handler's check for data would fail too.
  EXPECT_EQ(gone.size(), 4);
  // The list outlives this function, and destroying it deletes its items. The handler refers to
  // the local list of names, so it has to be taken off before that list is gone.
  List->OnDeleteItem = {};
}

TEST_F(ShellListCommands, UnknownVerbDoesNothingAndFails) {
  // Counts fills as a sign of a refresh: a command that fails must not cause one, and the open
  // command that works further down causes exactly one.
  int fills = 0;
  List->OnFillComplete = [&](QObject*) { ++fills; };
  Select({"a.txt"});
  // The commands on items report failure by their result, while the folder's commands throw.
  // Callers have to handle both ways.
  EXPECT_EQ(List->DoCommandForAllSelected("properties"), E_FAIL);
  EXPECT_EQ(List->DoCommandForItem(Find("a.txt"), "frobnicate"), E_FAIL);
  EXPECT_THROW(List->DoCommandForFolder("properties"), EShellError);  // the folder's own commands fail loudly
  EXPECT_EQ(fills, 0);
  EXPECT_TRUE(QFile::exists(Path("/disk/dir/a.txt")));
  EXPECT_TRUE(Opened.isEmpty());
  // No item, or no selection: nothing to run.
  EXPECT_EQ(List->DoCommandForItem(nullptr, "open"), E_INVALIDARG);
  List->clearSelection();
  EXPECT_EQ(List->DoCommandForAllSelected("open"), E_FAIL);
  // A known verb runs and refreshes.
  Select({"a.txt"});
  EXPECT_EQ(List->DoCommandForItem(Find("a.txt"), "open"), S_OK);
  EXPECT_EQ(Opened.size(), 1);
  EXPECT_EQ(fills, 1);
  // Computer has no menu of its own: the folder command fails loudly, the key reports it.
  PItemIDList computer;
  ASSERT_EQ(GetSpecialFolderPidl(nullptr, csidlDrives, computer), S_OK);
  List->Folder().SetIdList(computer);
  EXPECT_THROW(List->DoCommandForFolder("paste"), EShellError);
  QTest::keyClick(List.get(), Qt::Key_V, Qt::ControlModifier);
  // One message, though the paste was tried twice: the direct call just threw, and the key turned
  // the same failure into something the user sees.
  ASSERT_EQ(test::Messages().size(), 1u);
  EXPECT_EQ(test::Messages()[0].Kind, TMsgKind::mkError);
}

TEST_F(ShellListCommands, APasteThatCannotRunTellsTheUser) {
  const struct {
    const char* name;
    QStringList copied;
    // Runs between copying and pasting, which is when the copied file disappears or the target
    // folder comes into being.
    std::function<void()> meanwhile;
    const char* pasteIn;
    std::function<void()> check;
  } rows[] = {
      {"a copied file deleted meanwhile", {"a.txt"},
       [&] { ASSERT_TRUE(QFile::remove(Path("/disk/dir/a.txt"))); }, "/disk/dir/other",
       [&] { EXPECT_FALSE(QFile::exists(Path("/disk/dir/other/a.txt"))); }},
      {"a folder into itself", {"sub"}, {}, "/disk/dir/sub",
       [&] { EXPECT_FALSE(QFileInfo::exists(Path("/disk/dir/sub/sub"))); }},
      {"a folder below itself", {"sub"}, [&] { TFakeShell::MakeDir(Shell.Root + "/disk/dir/sub/inner"); },
       "/disk/dir/sub/inner", [&] { EXPECT_FALSE(QFileInfo::exists(Path("/disk/dir/sub/inner/sub"))); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Reset();
    test::Messages().clear();
    Select(row.copied);
    QTest::keyClick(List.get(), Qt::Key_C, Qt::ControlModifier);
    if (row.meanwhile) row.meanwhile();
    List->Folder().SetPathName(Path(row.pasteIn));
    // The paste is tried by call and by key on the same clipboard. The call throws and shows
    // nothing, the key shows one message, so the total has to be 1, and the check afterwards holds
    // for both tries.
    EXPECT_THROW(List->DoCommandForFolder("paste"), EShellError);
    QTest::keyClick(List.get(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(test::Messages().size(), 1u);
    EXPECT_EQ(test::Messages()[0].Kind, TMsgKind::mkError);
    row.check();
  }
  // A paste that works says nothing.
  Reset();
  test::Messages().clear();
  Select({"b.txt"});
  QTest::keyClick(List.get(), Qt::Key_C, Qt::ControlModifier);
  List->Folder().SetPathName(Path("/disk/dir/other"));
  QTest::keyClick(List.get(), Qt::Key_V, Qt::ControlModifier);
  EXPECT_TRUE(test::Messages().empty());
  EXPECT_EQ(Names(), QStringList{"b.txt"});
}

// A paste that fails for one of the files copied has copied the others: the list shows them, also without
// watching the folder, and the user is told of the failure.
TEST_F(ShellListCommands, APasteThatFailsPartWayShowsWhatItCopied) {
  // Watching is turned off so that the rows checked at the end can come just from the refresh that
  // the failed paste runs itself.
  Reset(kDefaultShellListOptions & ~Slo(sloShowHidden) & ~Slo(sloDynamicRefresh));
  Select({"a.txt", "b.txt"});
  QTest::keyClick(List.get(), Qt::Key_C, Qt::ControlModifier);
  // The clipboard refers to the file by its path, so removing the file after the copy makes that
  // one item fail while b.txt can still be copied.
  ASSERT_TRUE(QFile::remove(Path("/disk/dir/a.txt")));
  List->Folder().SetPathName(Path("/disk/dir/other"));
  // Shows that the target starts out empty, so the b.txt found later was put there by the paste.
  ASSERT_TRUE(Names().isEmpty());
  QTest::keyClick(List.get(), Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(test::Messages().size(), 1u);
  EXPECT_EQ(test::Messages()[0].Kind, TMsgKind::mkError);
  EXPECT_TRUE(QFile::exists(Path("/disk/dir/other/b.txt")));
  EXPECT_EQ(Names(), QStringList{"b.txt"});
}

TEST_F(ShellListCommands, OpeningAnItemTheProgramAddedAsksOnDblClickOpen) {
  int asked = 0;
  // The counter goes up for an item without shell data, which has nothing to open by itself, as
  // well as for a shell item. Each pass expects 1 for Enter, 2 after the double click, 3 for
  // OpenSelectedItems, and 4 when a.txt is opened.
  List->OnDblClickOpen = [&](QObject*, bool&) { ++asked; };
  for (TViewStyle style : {vsReport, vsIcon}) {
    SCOPED_TRACE(int(style));
    Reset();
    List->SetViewStyle(style);
    TListItem* plain = List->AddItem("plain");
    QCoreApplication::processEvents();  // the grid lays its items out
    asked = 0;
    Select({"plain"});
    QTest::keyClick(List.get(), Qt::Key_Return);
    EXPECT_EQ(asked, 1);
    // In the icon view the mouse goes to the grid, not to the rows, so the click has to be sent to
    // the viewport that is showing.
    QWidget* site = List->IconView() ? List->IconView()->viewport() : List->viewport();
    List->clearSelection();  // the click selects it
    QTest::mouseClick(site, Qt::LeftButton, {}, List->ItemRect(plain).center());
    QTest::mouseDClick(site, Qt::LeftButton, {}, List->ItemRect(plain).center());
    EXPECT_EQ(asked, 2);
    List->OpenSelectedItems();
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(Opened.isEmpty());
    EXPECT_EQ(List->Folder().PathName(), Path("/disk/dir"));
    // One shell item and nothing else selected still opens that item.
    Select({"a.txt"});
    List->OpenSelectedItems();
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(Opened.size(), 1);
    Opened.clear();
  }
  List->SetViewStyle(vsReport);
}

TEST_F(ShellListCommands, NewFolderIsEditedWhenShown) {
  // In a folder of a volume: no wait, the name goes into editing from the event loop.
  const uint64_t start = TTimer::ManualTime();
  ASSERT_TRUE(List->CreateNewFolder(true));
  EXPECT_EQ(TTimer::ManualTime(), start);
  ASSERT_TRUE(Find("New Folder"));
  // Right after the call the folder is listed but not yet edited; the edit begins when the event
  // loop runs, which Deliver() does.
  EXPECT_FALSE(List->IsEditing());
  test::FocusWindow::Deliver();
  ASSERT_TRUE(List->IsEditing());
  EXPECT_EQ(List->ItemFocused(), Find("New Folder"));
  EXPECT_EQ(Editor()->text(), "New Folder");
  Commit("Made");
  EXPECT_TRUE(QFileInfo(Path("/disk/dir/Made")).isDir());
  // The name New Folder is free again because the first one was renamed to Made, so this folder
  // gets the plain name too.
  ASSERT_TRUE(List->CreateNewFolder(false));
  test::FocusWindow::Deliver();
  EXPECT_FALSE(List->IsEditing());
  EXPECT_TRUE(Find("New Folder"));

  // On the Desktop the list waits 2.1 s before it looks for the folder.
  List->Folder().SetIdList(PItemIDList::Empty());
  ASSERT_FALSE(Find("New Folder"));
  std::vector<uint64_t> refreshedAt;
  // Set after the Desktop has been filled, so the fill for the new folder is the sole one
  // recorded. The manual clock had not moved before, which is why exactly 2100 is expected.
  List->OnFillComplete = [&](QObject*) { refreshedAt.push_back(TTimer::ManualTime() - start); };
  ASSERT_TRUE(List->CreateNewFolder(true));
  EXPECT_EQ(refreshedAt, std::vector<uint64_t>{2100});
  EXPECT_TRUE(QFileInfo(Path("/home/Desktop/New Folder")).isDir());
  ASSERT_TRUE(Find("New Folder"));
  test::FocusWindow::Deliver();
  ASSERT_TRUE(List->IsEditing());
  EXPECT_EQ(Editor()->text(), "New Folder");
  QTest::keyClick(Editor(), Qt::Key_Escape);

  // Computer has no file-system path: refused with the warning, nothing made in the current directory.
  PItemIDList computer;
  ASSERT_EQ(GetSpecialFolderPidl(nullptr, csidlDrives, computer), S_OK);
  List->Folder().SetIdList(computer);
  const QString cwd = QDir::currentPath();
  // If the name were used without a folder path, the new folder would land in the current
  // directory. This points that directory at a place the test can look into, and it is put back
  // straight after the call because it applies to the whole process.
  QDir::setCurrent(Path("/disk/src"));
  test::Messages().clear();
  EXPECT_FALSE(List->CreateNewFolder(true));
  QDir::setCurrent(cwd);
  EXPECT_FALSE(QFileInfo::exists(Path("/disk/src/New Folder")));
  ASSERT_EQ(test::Messages().size(), 1u);
  EXPECT_TRUE(test::Messages()[0].Text.startsWith("Unable to create the folder 'New Folder'"));
}

TEST_F(ShellListCommands, DragOntoOwnEmptySpace) {
  // The drag loop drops the dragged data back onto the list, at a point the row picks.
  struct Drop {
    uint32_t enter = 0, over = 0, dropped = 0;
  } seen;
  QPoint target;
  uint32_t button = MK_LBUTTON;
  int drags = 0;
  // Plays both sides of a drag: the list starts it, and the hook feeds the same data back through
  // enter, over and drop. The effect goes in as what the source allows and comes back as the
  // list's answer, so it is set anew before each call.
  SetDragLoopHook([&](QDrag* drag, Qt::DropActions supported, Qt::DropAction) {
    ++drags;
    EXPECT_TRUE(List->SkipRButtonUp());
    auto data = MimeToDataObject(drag->mimeData());
    uint32_t effect = EffectsOf(supported);
    List->DropTargetDragEnter(data.get(), button, target, effect);
    seen.enter = effect;
    effect = EffectsOf(supported);
    List->DropTargetDragOver(button, target, effect);
    seen.over = effect;
    effect = EffectsOf(supported);
    // The drop comes with key state 0, since the button is up by then. The list has to remember
    // from the earlier calls which button did the dragging, because a right-button drop asks with
    // a menu.
    List->DropTargetDrop(data.get(), 0, target, effect);
    seen.dropped = effect;
    // A change seen meanwhile waits for the drag's end.
    List->RefreshItems();
    return effect ? ActionOf(effect) : Qt::IgnoreAction;
  });
  Select({"a.txt"});
  target = EmptySpace();
  // The point has to be free of items, or the drop would test an item as target instead of the
  // empty space.
  ASSERT_EQ(List->GetItemAt(List->viewport()->mapFromGlobal(target).x(), List->viewport()->mapFromGlobal(target).y()),
            nullptr);

  // Left: refused, nothing asked, nothing copied. The drag starts from the mouse.
  const QPoint from = List->visualItemRect(Find("a.txt")).center();
  QTest::mousePress(List->viewport(), Qt::LeftButton, {}, from);
  // The first move of 5 pixels is below Qt's usual drag distance of 10, the second of 40 is beyond
  // it, so the drag starts as it would under a real hand.
  QTest::mouseMove(List->viewport(), from + QPoint(5, 0));
  QTest::mouseMove(List->viewport(), from + QPoint(40, 0));
  QTest::mouseRelease(List->viewport(), Qt::LeftButton, {}, from + QPoint(40, 0));
  EXPECT_EQ(seen.enter, DROPEFFECT_NONE);
  // While dragging over, the list adds the scroll flag to its answer, so that flag alone means the
  // drop is refused.
  EXPECT_EQ(seen.over, DROPEFFECT_SCROLL);
  EXPECT_EQ(seen.dropped, DROPEFFECT_NONE);
  EXPECT_TRUE(DropMenuOffers.empty());
  EXPECT_EQ(Names(), (QStringList{"other", "sub", "a.txt", "b.txt", "c.png"}));
  EXPECT_FALSE(List->SkipRButtonUp());

  // Right: copy while over the list, and the drop menu offers no move.
  button = MK_RBUTTON;
  DropMenuChoice = DROPEFFECT_COPY;
  List->StartOleDrag(TMouseButton::mbRight);
  EXPECT_EQ(seen.enter, DROPEFFECT_COPY);
  EXPECT_EQ(seen.over, DROPEFFECT_COPY | DROPEFFECT_SCROLL);
  ASSERT_EQ(DropMenuOffers.size(), 1u);
  // Move is missing from the offer because the items already lie in this folder; copying and
  // linking are still possible.
  EXPECT_EQ(DropMenuOffers[0], DROPEFFECT_COPY | DROPEFFECT_LINK);
  EXPECT_EQ(seen.dropped, DROPEFFECT_COPY);
  EXPECT_TRUE(QFile::exists(Path("/disk/dir/a (2).txt")));
  EXPECT_TRUE(Names().contains("a (2).txt"));  // the refresh ran once the drag was over

  // The drag is over: right-button releases show the menu again.
  EXPECT_FALSE(List->SkipRButtonUp());
  Choice = 0;
  const int before = Menus;
  QTest::mouseClick(List->viewport(), Qt::RightButton, {}, List->visualItemRect(Find("b.txt")).center());
  EXPECT_EQ(Menus, before + 1);

  // Onto an item of the list: its folder takes the items.
  target = ScreenOf(Find("sub"));
  button = MK_LBUTTON;
  Select({"b.txt"});
  List->StartOleDrag(TMouseButton::mbLeft);
  EXPECT_EQ(seen.dropped, DROPEFFECT_MOVE);
  EXPECT_TRUE(QFile::exists(Path("/disk/dir/sub/b.txt")));
  EXPECT_FALSE(Names().contains("b.txt"));

  // Without sloOleDrag the mouse starts no drag.
  EXPECT_EQ(drags, 3);
  List->SetOptions(List->Options() & ~Slo(sloOleDrag));
  Select({"c.png"});
  const QPoint at = List->visualItemRect(Find("c.png")).center();
  QTest::mousePress(List->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseMove(List->viewport(), at + QPoint(5, 0));
  QTest::mouseMove(List->viewport(), at + QPoint(40, 0));
  QTest::mouseRelease(List->viewport(), Qt::LeftButton, {}, at + QPoint(40, 0));
  EXPECT_EQ(drags, 3);
}

TEST_F(ShellListCommands, DropsFromOutside) {
  auto files = Files({Path("/disk/src/one.txt"), Path("/disk/src/folder")});
  // Effect is both input and output: the allowed effects go in and the chosen one replaces them.
  // It therefore has to be set again before the next call, or that call would be offered just the
  // previous answer.
  uint32_t effect = 7;
  TListItem* sub = Find("sub");
  EXPECT_EQ(List->DropTargetDragEnter(files.get(), MK_LBUTTON | MK_CONTROL, ScreenOf(sub), effect), S_OK);
  EXPECT_EQ(effect, DROPEFFECT_COPY);
  EXPECT_EQ(List->DropHighlight(), sub);
  {
    const QImage picture = test::Render(*List);
    picture.save(test::OutputPath("shelllist-drop.png"));
    const QRect r = List->visualItemRect(sub);
    // The top-left pixel of the item is enough to show that the highlight the list reports is also
    // painted.
    EXPECT_EQ(QColor(picture.pixel(List->viewport()->mapTo(List.get(), r.topLeft()))), ToQColor(clHighlight));
  }
  // A file takes no drop.
  effect = 7;
  List->DropTargetDragOver(MK_LBUTTON | MK_CONTROL, ScreenOf(Find("a.txt")), effect);
  EXPECT_EQ(effect, DROPEFFECT_SCROLL);
  EXPECT_EQ(List->DropHighlight(), nullptr);
  effect = 7;
  ASSERT_EQ(List->DropTargetDrop(files.get(), MK_CONTROL, ScreenOf(sub), effect), S_OK);
  EXPECT_EQ(effect, DROPEFFECT_COPY);
  EXPECT_TRUE(QFile::exists(Path("/disk/dir/sub/one.txt")));
  EXPECT_TRUE(QFileInfo(Path("/disk/dir/sub/folder")).isDir());
  EXPECT_TRUE(QFile::exists(Path("/disk/src/one.txt")));

  // Empty space outside an own drag: the list's folder takes them, and the list shows them.
  effect = 7;
  List->DropTargetDragEnter(files.get(), MK_LBUTTON, EmptySpace(), effect);
  EXPECT_EQ(effect, DROPEFFECT_MOVE);  // same volume
  EXPECT_EQ(List->DropHighlight(), nullptr);
  effect = 7;
  // Dropped with Ctrl so that the files are copied. one.txt has to stay in /disk/src, because the
  // Qt events below drag it once more.
  ASSERT_EQ(List->DropTargetDrop(files.get(), MK_CONTROL, EmptySpace(), effect), S_OK);
  EXPECT_TRUE(Names().contains("one.txt"));
  EXPECT_TRUE(Names().contains("folder"));

  // Qt's drag events reach the same operations.
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(Path("/disk/src/one.txt"))});
  const QPoint at = List->visualItemRect(Find("other")).center();
  const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  // Qt's drag events keep a pointer to the mime data, so that object has to live as long as the
  // events do. Ctrl is held throughout, which makes copying the expected action although moving is
  // offered as well.
  QDragEnterEvent enter(at, offered, &mime, Qt::LeftButton, Qt::ControlModifier);
  QApplication::sendEvent(List->viewport(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDragMoveEvent move(at, offered, &mime, Qt::LeftButton, Qt::ControlModifier);
  QApplication::sendEvent(List->viewport(), &move);
  EXPECT_EQ(move.dropAction(), Qt::CopyAction);
  QDropEvent drop(at, offered, &mime, Qt::NoButton, Qt::ControlModifier);
  QApplication::sendEvent(List->viewport(), &drop);
  EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
  EXPECT_TRUE(QFile::exists(Path("/disk/dir/other/one.txt")));
}

// A transfer that fails is told, once the drop is over so that no message box holds up the drag's source.
TEST_F(ShellListCommands, ADropThatFailsTellsTheUserAfterIt) {
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(Path("/disk/dir"))});  // the list's own folder, into its subfolder
  // A folder can't be moved into its own subfolder, and Shift asks for a move. Entering is still
  // accepted, so the failure shows first at the drop.
  const QPoint at = List->visualItemRect(Find("sub")).center();
  const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
  test::Messages().clear();
  QDragEnterEvent enter(at, offered, &mime, Qt::LeftButton, Qt::ShiftModifier);
  QApplication::sendEvent(List->viewport(), &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(at, offered, &mime, Qt::NoButton, Qt::ShiftModifier);
  QApplication::sendEvent(List->viewport(), &drop);
  // Nothing may be shown while the drop event is being handled; the message comes when the event
  // loop runs next.
  EXPECT_TRUE(test::Messages().empty());
  QCoreApplication::processEvents();
  ASSERT_EQ(test::Messages().size(), 1u);
  EXPECT_EQ(test::Messages()[0].Kind, TMsgKind::mkError);
  EXPECT_TRUE(QFileInfo(Path("/disk/dir/sub")).isDir());
  EXPECT_FALSE(QFileInfo::exists(Path("/disk/dir/sub/dir")));
}

// Starting from 5, entering at tick 5000 starts the wait: at 5099 nothing moves, at 5100 the bar
// goes to 4, at 5150 it is too early again, at 5200 the pointer is outside the margin, and at 5300
// near the bottom it goes back to 5. The margin's limit lies between 19, which scrolls, and 21,
// which does not.
TEST_F(ShellListCommands, EdgesScrollAtMostEvery100ms) {
  for (int i = 0; i < 40; ++i) TFakeShell::MakeFile(Shell.Root + "/disk/dir/f" + QByteArray::number(100 + i), "x");
  List->FillItems();
  QScrollBar* bar = List->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 5);
  // Starts away from both ends, so that a step up and a step down can both be seen.
  bar->setValue(5);
  auto files = Files({Path("/disk/src/one.txt")});
  const int h = List->viewport()->height();
  auto over = [&](int y) {
    uint32_t e = 7;
    List->DropTargetDragOver(MK_LBUTTON, List->viewport()->mapToGlobal(QPoint(150, y)), e);
  };
  uint32_t effect = 7;
  List->DropTargetDragEnter(files.get(), MK_LBUTTON, List->viewport()->mapToGlobal(QPoint(150, 60)), effect);
  Now += 99;
  over(19);
  EXPECT_EQ(bar->value(), 5);
  Now += 1;
  over(19);
  EXPECT_EQ(bar->value(), 4);
  Now += 50;
  over(19);
  EXPECT_EQ(bar->value(), 4);
  Now += 50;
  over(21);
  EXPECT_EQ(bar->value(), 4);  // outside the margin
  Now += 100;
  over(h - 19);
  EXPECT_EQ(bar->value(), 5);
  List->DropTargetDragLeave();
}

// A drag resting near an edge keeps scrolling without another move, until it leaves.
TEST_F(ShellListCommands, ARestingDragKeepsScrolling) {
  for (int i = 0; i < 40; ++i) TFakeShell::MakeFile(Shell.Root + "/disk/dir/f" + QByteArray::number(100 + i), "x");
  List->FillItems();
  QScrollBar* bar = List->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 5);
  bar->setValue(5);
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(Path("/disk/src/one.txt"))});
  const QPoint at(150, List->viewport()->height() - 10);
  QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
  QApplication::sendEvent(List->viewport(), &enter);
  QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, {});
  QApplication::sendEvent(List->viewport(), &move);
  // Read after the move event because entering and moving may have scrolled already; what counts
  // is what follows without further events.
  const int first = bar->value();
  for (int rest = 0; rest < 3; ++rest) {
    // Both clocks are needed: the timer has to fire, and the tick count has to show that 100 ms
    // have passed since the last step. Three rounds give three steps.
    Now += 100;
    TTimer::Advance(100);
  }
  EXPECT_EQ(bar->value(), first + 3);
  QDragLeaveEvent leave;
  QApplication::sendEvent(List->viewport(), &leave);
  // After the drag has left, time for three more steps goes by and the bar has to stay where it
  // is.
  Now += 300;
  TTimer::Advance(300);
  EXPECT_EQ(bar->value(), first + 3);
}

}  // namespace

namespace {

// The widget a drop over the list's items is delivered to: the grid of the icon and list views, else the rows.
QWidget* DropSite(TRzCustomShellList& list) {
  return list.IconView() ? list.IconView()->viewport() : list.viewport();
}

}  // namespace

TEST_F(ShellListCommands, TheGridViewsHighlightTheTargetAndScrollNearTheirEdges) {
  for (int i = 0; i < 60; ++i) TFakeShell::MakeFile(Shell.Root + "/disk/dir/f" + QByteArray::number(100 + i), "x");
  auto files = Files({Path("/disk/src/one.txt")});
  const struct {
    TViewStyle style;
    const char* picture;
    bool sideways;  // the list view flows down its columns and scrolls sideways
  } rows[] = {{vsIcon, "shelllist-drop-icon.png", false},
              {vsSmallIcon, "shelllist-drop-smallicon.png", false},
              {vsList, "shelllist-drop-list.png", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.picture);
    List->FillItems();
    // The view style is changed on the same list without a Reset(), so it is refilled for each
    // style and its scroll bar put back to 0 below.
    List->SetViewStyle(row.style);
    QCoreApplication::processEvents();  // the grid lays its items out
    QListView* grid = List->IconView();
    ASSERT_TRUE(grid);
    QWidget* site = grid->viewport();
    QScrollBar* bar = row.sideways ? grid->horizontalScrollBar() : grid->verticalScrollBar();
    bar->setValue(0);
    ASSERT_GT(bar->maximum(), 0);
    TListItem* sub = Find("sub");
    const QRect r = List->ItemRect(sub);
    // The item has to be fully visible, or the two corner pixels checked below would not both be
    // in the picture.
    ASSERT_TRUE(site->rect().contains(r)) << r.x() << "," << r.y();
    const QPoint over = site->mapToGlobal(r.center());

    // Over a folder: it is framed in the highlight colour.
    uint32_t effect = 7;
    List->DropTargetDragEnter(files.get(), MK_LBUTTON | MK_CONTROL, over, effect);
    effect = 7;
    List->DropTargetDragOver(MK_LBUTTON | MK_CONTROL, over, effect);
    EXPECT_EQ(effect, DROPEFFECT_COPY | DROPEFFECT_SCROLL);
    EXPECT_EQ(List->DropHighlight(), sub);
    {
      const QImage picture = test::Render(*List);
      picture.save(test::OutputPath(row.picture));
      // Two opposite corners are checked, which shows that the frame goes round the whole item and
      // not just its caption.
      EXPECT_EQ(QColor(picture.pixel(site->mapTo(List.get(), r.topLeft()))), ToQColor(clHighlight));
      EXPECT_EQ(QColor(picture.pixel(site->mapTo(List.get(), r.bottomRight()))), ToQColor(clHighlight));
    }

    // Near the far edge it scrolls one line, at most every 100 ms; then back near the near edge.
    const QPoint farEdge = row.sideways ? QPoint(site->width() - 10, 40) : QPoint(150, site->height() - 10);
    const QPoint nearEdge = row.sideways ? QPoint(10, 40) : QPoint(150, 10);
    // Lets 100 ms pass since the drag entered. The first call at the far edge then scrolls one
    // step, the second after 50 ms does not, and after another 50 ms the near edge brings the bar
    // back to 0.
    Now += 100;
    effect = 7;
    List->DropTargetDragOver(MK_LBUTTON, site->mapToGlobal(farEdge), effect);
    EXPECT_EQ(bar->value(), bar->singleStep());
    Now += 50;
    List->DropTargetDragOver(MK_LBUTTON, site->mapToGlobal(farEdge), effect);
    EXPECT_EQ(bar->value(), bar->singleStep());
    Now += 50;
    List->DropTargetDragOver(MK_LBUTTON, site->mapToGlobal(nearEdge), effect);
    EXPECT_EQ(bar->value(), 0);
    List->DropTargetDragLeave();
    EXPECT_EQ(List->DropHighlight(), nullptr);
  }
  List->SetViewStyle(vsReport);
}

TEST_F(ShellListCommands, OleDropAndDragOptionsSetAfterTheViewStyleHoldForTheGridToo) {
  for (TViewStyle style : {vsReport, vsIcon, vsSmallIcon, vsList}) {
    Reset();
    List->SetViewStyle(style);
    // The options change after the grid exists. The grid is a widget of its own with its own drag
    // and drop settings, so the change has to be passed on to it and not just to the rows.
    List->SetOptions(List->Options() & ~Slo(sloOleDrop) & ~Slo(sloOleDrag));
    EXPECT_FALSE(DropSite(*List)->acceptDrops()) << style;
    if (List->IconView()) {
      EXPECT_FALSE(List->IconView()->acceptDrops()) << style;
      EXPECT_FALSE(List->IconView()->dragEnabled()) << style;
    }
    List->SetOptions(List->Options() | Slo(sloOleDrop) | Slo(sloOleDrag));
    EXPECT_TRUE(DropSite(*List)->acceptDrops()) << style;
    if (List->IconView()) {
      EXPECT_TRUE(List->IconView()->dragEnabled()) << style;
    }
  }
  List->SetViewStyle(vsReport);
}

// The grid of the icon, small-icon and list views answers the mouse as the report view's rows do: a right
// click on empty space has deselected the items before the menu step asks for them, a right click on
// an item menus that item, and only the left button's double click opens.
TEST_F(ShellListCommands, EveryViewTakesRightClicksAndDoubleClicksAsTheRowsDo) {
  QStringList selectedAtMenu;
  // Notes the selection at the moment the menu opens, since that is what the menu works on. It
  // replaces the fixture's hook, so it has to count Menus itself.
  SetShellMenuTrackHook([&](QMenu*, QPoint) {
    selectedAtMenu.clear();
    for (int i = 0; i < List->Count(); ++i)
      if (List->Item(i)->isSelected()) selectedAtMenu << List->Item(i)->text(0);
    ++Menus;
    return 0;
  });
  for (TViewStyle style : {vsReport, vsIcon, vsSmallIcon, vsList}) {
    SCOPED_TRACE(style);
    Reset();
    List->SetViewStyle(style);
    QCoreApplication::processEvents();  // the grid lays its items out
    QWidget* site = DropSite(*List);
    const QPoint empty(site->width() - 5, site->height() - 5);
    // Confirms that the corner point hits no item; otherwise the click there would open an item's
    // menu.
    ASSERT_EQ(List->GetItemAt(empty.x(), empty.y()), nullptr);
    const QPoint a = List->ItemRect(Find("a.txt")).center(), b = List->ItemRect(Find("b.txt")).center();

    QTest::mouseClick(site, Qt::LeftButton, {}, a);
    Menus = 0;
    QTest::mouseClick(site, Qt::RightButton, {}, empty);
    // With nothing left selected there is no shell menu. Had the selection of a.txt still stood,
    // the hook would have run, and the failure text names what was selected.
    EXPECT_EQ(Menus, 0) << selectedAtMenu.join(',').toStdString();
    EXPECT_EQ(List->SelCount(), 0);

    QTest::mouseClick(site, Qt::LeftButton, {}, a);
    QTest::mouseClick(site, Qt::RightButton, {}, b);
    EXPECT_EQ(Menus, 1);
    // The right click replaces the selection instead of adding to it, so a.txt, selected by the
    // click before, is no longer part of the menu.
    EXPECT_EQ(selectedAtMenu, QStringList{"b.txt"});

    const QPoint sub = List->ItemRect(Find("sub")).center();
    // The right button's clicks may open menus, which the hook dismisses with 0; what matters here
    // is that the folder stays the same.
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
      QTest::mouseClick(site, button, {}, sub);
      QTest::mouseDClick(site, button, {}, sub);
      EXPECT_EQ(List->Folder().PathName(), Path("/disk/dir")) << button;
    }
    QTest::mouseClick(site, Qt::LeftButton, {}, sub);
    QTest::mouseDClick(site, Qt::LeftButton, {}, sub);
    // The list now shows the subfolder, so the next style depends on Reset() to come back to
    // /disk/dir.
    EXPECT_EQ(List->Folder().PathName(), Path("/disk/dir/sub"));
  }
  List->SetViewStyle(vsReport);
}
