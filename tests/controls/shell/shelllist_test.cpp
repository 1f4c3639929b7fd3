/*
 * Drives the shell list view through its life: filling from a folder, filtering, sorting, sizing
 * columns, opening, renaming and following changes on disk. Setting the folder's path fills the
 * rows at once, while a reported change only starts the refresh timer, whose expiry updates the
 * rows in place. Timers run on a manual clock that the tests advance, but the folder watcher is a
 * real thread whose reports arrive as posted events. Clock, watcher wait, stored column widths and
 * shell hooks are shared by the process, so they are put back after use.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QLineEdit>
#include <QListView>

#include "../base/focuswindow.h"
#include "controls/shell/changethread.h"
#include "controls/shell/shellcombo.h"
#include "controls/shell/shellapi.h"
#include "controls/shell/shelllist.h"
#include "controls/shell/shellmenu.h"
#include "controls/shell/shellutils.h"
#include "fakeshell.h"
#include "platform/base/timer.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rz;
using tavrino::test::TFakeShell;

namespace {

class ShellList : public ::testing::Test {
 protected:
  ShellList() {
    // Refresh delays pass through TTimer::Advance instead of real waiting, which makes exact
    // limits such as 399 and 400 ms testable.
    TTimer::UseManualClock(true);
    // The watching worker is a real thread: on a loaded machine it may answer later than the controls wait.
    TChangeHandlerThread::SetDefaultWait([](TAutoResetEvent& event, int64_t) { return event.WaitFor(60000); });
    // Lists of one process share their widths, so those set by an earlier test would otherwise
    // upset the expected defaults.
    SetShellListColumnWidths({});
    for (const char* dir : {"/disk/dir", "/disk/dir/sub", "/disk/dir/Zeta", "/disk/dir/.hidden"})
      TFakeShell::MakeDir(Shell.Root + dir);
    for (const char* file : {"/disk/dir/a.txt", "/disk/dir/B.TXT", "/disk/dir/c.png", "/disk/dir/d.txt.bak"})
      TFakeShell::MakeFile(Shell.Root + file, "x");
    // The only file larger than one byte, which gives sorting by size one definite extreme.
    TFakeShell::MakeFile(Shell.Root + "/disk/dir/big.bin", QByteArray(5000, 'x'));
  }
  // List is a member and is destroyed only after this body. Widths it might still store then are
  // cleared by the next fixture's constructor.
  ~ShellList() override {
    SetShellListColumnWidths({});
    TTimer::UseManualClock(false);
    TChangeHandlerThread::SetDefaultWait({});
  }
  std::vector<int> Widths(const TRzCustomListView& list) const {
    std::vector<int> out;
    for (int c = 0; c < list.ColumnCount(); ++c) out.push_back(list.ColumnWidth(c));
    return out;
  }
  QString Path(const char* relative) const { return QString::fromUtf8(Shell.Root + relative); }
  QStringList Names() const {
    QStringList out;
    for (int i = 0; i < List.Count(); ++i) out << List.Item(i)->text(0);
    return out;
  }
  // The count is checked right after the path is set, so the fill must be synchronous. A failing
  // ASSERT leaves only this helper, not the test that called it.
  void Show(const char* folder) {
    List.Folder().SetPathName(Path(folder));
    ASSERT_GT(List.Count(), 0);
  }

  // Declared before List and therefore destroyed after it, so the list never outlives the fake
  // shell it reads from.
  TFakeShell Shell;
  TRzCustomShellList List;
};

TEST_F(ShellList, DefaultsAndTheDesktopForNoFolder) {
  EXPECT_EQ(List.Options(), 0x3E9B);
  // Sort columns count from 1 and carry the direction in their sign; 1 is the Name column,
  // ascending.
  EXPECT_EQ(List.SortColumn(), 1);
  EXPECT_FALSE(List.FillLastColumn());
  List.FillItems();
  EXPECT_EQ(Names(), (QStringList{"Computer", "Home"}));
  // A folder that does not exist has no item list: the Desktop again.
  List.Folder().SetPathName(Path("/disk/missing"));
  EXPECT_EQ(Names(), (QStringList{"Computer", "Home"}));
}

TEST_F(ShellList, FolderItemsWithColumnsFoldersFirst) {
  Show("/disk/dir");
  // Hidden items show by default; folders come before files, case ignored.
  EXPECT_EQ(Names(), (QStringList{".hidden", "sub", "Zeta", "a.txt", "B.TXT", "big.bin", "c.png", "d.txt.bak"}));
  ASSERT_EQ(List.ColumnCount(), 4);
  const QStringList captions{"Name", "Size", "Type", "Modified"};
  const int widths[] = {200, 60, 100, 120};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(List.ColumnCaption(c), captions[c]);
    EXPECT_EQ(List.ColumnWidth(c), widths[c]);
  }
  EXPECT_EQ(List.ColumnAlignment(1), Qt::AlignRight);
  // Row 5 is big.bin in the order checked above.
  TListItem* big = List.Item(5);
  ASSERT_NE(List.GetDataFromItem(big), nullptr);
  EXPECT_EQ(big->text(1), List.GetDataFromItem(big)->Size());
  EXPECT_FALSE(big->text(1).isEmpty());
  EXPECT_FALSE(big->text(3).isEmpty());

  // The option is one bit of a set. The refill applies it to the rows already shown.
  List.SetOptions(List.Options() & ~Slo(sloShowHidden));
  List.FillItems();
  EXPECT_FALSE(Names().contains(".hidden"));
}

TEST_F(ShellList, AFillThatFailsTakesItsHourglassAway) {
  // The handler throws when the fill has only just begun, the moment at which a pushed wait cursor
  // could be left behind.
  List.OnFillStart = [](QObject*) { throw std::runtime_error("no fill"); };
  EXPECT_THROW(List.FillItems(), std::runtime_error);
  // Qt keeps override cursors on a stack, and null means it is empty. A cursor left there would
  // cover the whole application.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  List.OnFillStart = {};
  List.FillItems();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// A mask is matched against the whole file name with case ignored, so *.txt takes B.TXT but not
// d.txt.bak. Semicolons separate alternatives, ? stands for one character, and an empty mask lets
// everything through. Folders are not tested against it.
TEST_F(ShellList, FileMasksKeepFolders) {
  struct Case {
    const char* filter;
    QStringList names;
  } cases[] = {
      {"*.txt", {"sub", "Zeta", "a.txt", "B.TXT"}},
      {"*.png;a*", {"sub", "Zeta", "a.txt", "c.png"}},
      {"?.txt", {"sub", "Zeta", "a.txt", "B.TXT"}},
      {"*", {"sub", "Zeta", "a.txt", "B.TXT", "big.bin", "c.png", "d.txt.bak"}},
      {"*.*", {"sub", "Zeta", "a.txt", "B.TXT", "big.bin", "c.png", "d.txt.bak"}},
      {"", {"sub", "Zeta", "a.txt", "B.TXT", "big.bin", "c.png", "d.txt.bak"}},
  };
  List.SetOptions(List.Options() & ~Slo(sloShowHidden));
  for (const auto& c : cases) {
    List.SetFileFilter(QString::fromUtf8(c.filter));
    List.Folder().SetPathName(Path("/disk/dir"));
    // From the second round on the path is the same as before, so an explicit fill makes sure that
    // the new mask is applied.
    List.FillItems();
    EXPECT_EQ(Names(), c.names) << c.filter;
  }
}

TEST_F(ShellList, SortColumnSignGivesTheDirection) {
  List.SetOptions(List.Options() & ~Slo(sloShowHidden));
  Show("/disk/dir");
  // The header's arrow follows every sort the program sets.
  const auto arrow = [this] { return std::make_pair(List.HeaderSortColumn(), List.HeaderSortDirection()); };
  // The sign is the direction and the magnitude less one is the header section, so -1 puts a
  // descending arrow on section 0.
  List.SetSortColumn(-1);
  // Descending is the exact reverse of ascending, so the folders come last.
  EXPECT_EQ(Names(), (QStringList{"d.txt.bak", "c.png", "big.bin", "B.TXT", "a.txt", "Zeta", "sub"}));
  EXPECT_EQ(arrow(), std::make_pair(0, sdDescending));
  // Size: folders first, then files by size.
  List.SetSortColumn(2);
  EXPECT_EQ(Names().last(), QStringLiteral("big.bin"));
  EXPECT_EQ(arrow(), std::make_pair(1, sdAscending));
  List.SetSortColumn(-2);
  EXPECT_EQ(Names().first(), QStringLiteral("big.bin"));
  EXPECT_EQ(arrow(), std::make_pair(1, sdDescending));
  // A header click sorts by that column, a second one turns the direction.
  List.show();
  std::vector<int> clicked;
  List.OnColumnClick = [&](QObject*, int c) { clicked.push_back(c); };
  const auto clickHeader = [this](int column) {
    auto* h = List.Header();
    // The middle of the section keeps clear of its edges, where a press would start resizing
    // instead of a click.
    const int x = h->sectionViewportPosition(column) + h->sectionSize(column) / 2;
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(x, h->height() / 2));
  };
  clickHeader(0);
  // The list was sorted by -2. Clicking another column starts ascending, and clicking the same one
  // again flips the sign.
  EXPECT_EQ(List.SortColumn(), 1);
  EXPECT_EQ(Names().first(), QStringLiteral("sub"));
  clickHeader(0);
  EXPECT_EQ(List.SortColumn(), -1);
  EXPECT_EQ(List.HeaderSortDirection(), sdDescending);
  // SortByColumn sorts in the direction it is given, however often it is called.
  for (int twice = 0; twice < 2; ++twice) {
    List.SortByColumn(1, sdDescending);
    // The zero-based column 1 with a descending direction becomes the signed, one-based -2.
    // Repeating the call must not toggle it as a second click would.
    EXPECT_EQ(List.SortColumn(), -2);
    EXPECT_EQ(List.HeaderSortColumn(), 1);
    EXPECT_EQ(List.HeaderSortDirection(), sdDescending);
    EXPECT_EQ(Names().first(), QStringLiteral("big.bin"));
  }
  for (int twice = 0; twice < 2; ++twice) {
    List.SortByColumn(0, sdAscending);
    EXPECT_EQ(List.SortColumn(), 1);
    EXPECT_EQ(List.HeaderSortColumn(), 0);
    EXPECT_EQ(List.HeaderSortDirection(), sdAscending);
    EXPECT_EQ(Names().first(), QStringLiteral("sub"));
  }
  // SortByColumn reports a column click as well: two real clicks on 0 are followed by two calls
  // for column 1 and two for column 0.
  EXPECT_EQ(clicked, (std::vector<int>{0, 0, 1, 1, 0, 0}));
  // The handler refers to a local vector that is gone before List is.
  List.OnColumnClick = nullptr;
  // Column 0 is the list view's own sort, by caption, folders among the files.
  List.SetSortColumn(0);
  // No section carries the arrow, since this order belongs to none of the shell's columns.
  EXPECT_EQ(List.HeaderSortColumn(), -1);
  QStringList byCaption = Names();
  std::sort(byCaption.begin(), byCaption.end(), [](const QString& a, const QString& b) { return a.localeAwareCompare(b) < 0; });
  EXPECT_EQ(Names(), byCaption);
  // A folder no longer leads, which tells this order from the sort by name in column 1.
  EXPECT_NE(Names().first(), QStringLiteral("sub"));
}

// Sorting by type follows the type names the column shows, folders first, both ways.
TEST_F(ShellList, TheTypeColumnSortsByTheTypesItShows) {
  // A file without an extension and one with an uncommon extension add further type names for the
  // sort to place.
  TFakeShell::MakeFile(Shell.Root + "/disk/dir/noext", "x");
  TFakeShell::MakeFile(Shell.Root + "/disk/dir/x.abc", "x");
  List.SetOptions(List.Options() & ~Slo(sloShowHidden));
  Show("/disk/dir");
  for (int sortColumn : {3, -3}) {
    SCOPED_TRACE(sortColumn);
    List.SetSortColumn(sortColumn);
    QStringList types;
    for (int i = 0; i < List.Count(); ++i) types << List.Item(i)->text(2);
    // The expected order is derived from the texts on display, so the test does not depend on how
    // the shell words its types.
    QStringList expected = types;
    std::stable_sort(expected.begin(), expected.end(), [&](const QString& a, const QString& b) {
      const bool folderA = a == QLatin1String("File Folder"), folderB = b == QLatin1String("File Folder");
      // A folder beats any file before the names are compared. For -3 the whole comparison is
      // mirrored, so the folders go to the end.
      const int c = folderA != folderB ? (folderA ? -1 : 1) : QString::compare(a, b, Qt::CaseInsensitive);
      return sortColumn > 0 ? c < 0 : c > 0;
    });
    EXPECT_EQ(types, expected);
  }
  // Equal types go by name.
  List.SetSortColumn(3);
  // Both files have the same type, so the name decides, with case ignored.
  EXPECT_LT(Names().indexOf("a.txt"), Names().indexOf("B.TXT"));
}

TEST_F(ShellList, AFailedFillOrRefreshLeavesNothingHalfDone) {
  // A handler that fails: painting comes back, a begun fill or refresh completes, and the list still
  // pushes its later folders to the linked combo box.
  TRzCustomShellCombo combo;
  // The combo box is the witness: if a failure left the list in a state where it no longer passes
  // its folder on, the combo would stay behind.
  List.SetShellCombo(&combo);
  List.SetOptions(List.Options() & ~Slo(sloShowHidden));
  Show("/disk/dir");
  int completes = 0;
  bool fail = true;
  List.OnFillComplete = [&](QObject*) { ++completes; };
  List.OnAddItem = [&](QObject*, IShellFolder_NRC*, const PItemIDList&, const PItemIDList&, uint32_t, bool&) {
    if (fail) throw std::runtime_error("handler fails");
  };
  // The exception reaches the caller, yet painting is switched on again and OnFillComplete fires
  // exactly once.
  EXPECT_THROW(List.FillItems(), std::runtime_error);
  EXPECT_TRUE(List.updatesEnabled());
  EXPECT_EQ(completes, 1);

  fail = false;
  // A clean fill puts the rows back, so the refresh that follows starts from a complete list.
  List.FillItems();
  completes = 0;
  // The refresh needs something new to add, as that is what brings it to the failing handler.
  TFakeShell::MakeFile(Shell.Root + "/disk/dir/e.txt", "x");
  fail = true;
  EXPECT_THROW(List.RefreshItems(), std::runtime_error);
  EXPECT_EQ(completes, 1);

  // This time the failure hits a change of folder. The next change must reach the combo box again.
  EXPECT_THROW(List.Folder().SetPathName(Path("/disk")), std::runtime_error);
  fail = false;
  List.Folder().SetPathName(Path("/disk/dir/Zeta"));
  EXPECT_EQ(combo.SelectedFolder().PathName(), Path("/disk/dir/Zeta"));
  // The refresh after a change on disk, too.
  fail = true;
  TFakeShell::MakeFile(Shell.Root + "/disk/dir/Zeta/f.txt", "x");
  List.ChangeNotified();
  // The timer fires inside Advance on this thread, so the handler's exception comes out here.
  EXPECT_THROW(TTimer::Advance(2000), std::runtime_error);
  fail = false;
  List.Folder().SetPathName(Path("/disk/dir"));
  EXPECT_EQ(combo.SelectedFolder().PathName(), Path("/disk/dir"));
  EXPECT_TRUE(List.updatesEnabled());
  // The combo box is a local and dies before List, so the link is cut first.
  List.SetShellCombo(nullptr);
}

TEST_F(ShellList, AFolderThatCannotBeListedKeepsThePreviousOne) {
  Show("/disk/dir");
  IShellFolder_NRC* before = List.ShellFolder();
  TFakeShell::MakeDir(Shell.Root + "/disk/closed");
  ::chmod((Shell.Root + "/disk/closed").constData(), 0);
  // Mode 0 does not keep root from reading a directory, so the refusal depends on running without
  // privileges here.
  test::TUnprivileged unprivileged;
  int completes = 0;
  List.OnFillComplete = [&](QObject*) { ++completes; };
  List.Folder().SetPathName(Path("/disk/closed"));
  EXPECT_EQ(completes, 1);  // the fill ended quietly
  EXPECT_EQ(List.Count(), 0);
  // The rows are cleared, but the list holds on to the very folder object it had before, compared
  // here by address.
  EXPECT_EQ(List.ShellFolder(), before);
  ::chmod((Shell.Root + "/disk/closed").constData(), 0755);
}

TEST_F(ShellList, BurstOfChangesGivesOneRefreshThatKeepsItems) {
  List.SetOptions(List.Options() & ~Slo(sloShowHidden));
  Show("/disk/dir");
  // The address of a row, kept to show later that the refresh changed the list in place.
  TListItem* kept = List.Item(0);
  int fills = 0;
  List.OnFillComplete = [&](QObject*) { ++fills; };
  ::remove((Shell.Root + "/disk/dir/c.png").constData());
  TFakeShell::MakeFile(Shell.Root + "/disk/dir/e.txt", "x");
  for (int i = 0; i < 3; ++i) {
    List.ChangeNotified();
    TTimer::Advance(1000);  // the list has no focus: 2000 ms, restarted by each report
  }
  EXPECT_EQ(fills, 0);
  EXPECT_EQ(List.RefreshTimer().Interval(), 2000);
  // The reports came at 0, 1000 and 2000 ms, each starting the 2000 ms anew, so the timer is due
  // at 4000. The loop stopped at 3000 without a fill, and this last step reaches the limit.
  TTimer::Advance(1000);
  EXPECT_EQ(fills, 1);
  // The timer runs once per burst; only a new report starts it again.
  EXPECT_FALSE(List.RefreshTimer().Enabled());
  // One refresh takes in both changes: c.png is gone and e.txt stands in its sorted place.
  EXPECT_EQ(Names(), (QStringList{"sub", "Zeta", "a.txt", "B.TXT", "big.bin", "d.txt.bak", "e.txt"}));
  EXPECT_EQ(List.Item(0), kept);  // not rebuilt
}

TEST_F(ShellList, WidthsCarryBetweenFileSystemFoldersOnly) {
  Show("/disk/dir");
  List.SetColumnWidth(0, 150);
  List.SetColumnWidth(2, 80);
  List.Folder().SetPathName(Path("/disk/dir/sub"));
  // Columns 0 and 2 carry their new widths into the next folder, while 1 and 3 keep their defaults
  // of 60 and 120.
  EXPECT_EQ(Widths(List), (std::vector<int>{150, 60, 80, 120}));
  // The length is given because the data contains zero bytes, at the first of which a plain C
  // string would end.
  const QByteArray le("\x04\0\0\0\x96\0\0\0\x3c\0\0\0\x50\0\0\0\x78\0\0\0", 20);
  EXPECT_EQ(ShellListColumnWidths(), le);

  // Computer has no path: it describes its own columns (seven pixels a character) and keeps no
  // stored widths.
  PItemIDList computer;
  ASSERT_EQ(GetSpecialFolderPidl(nullptr, csidlDrives, computer), S_OK);
  List.Folder().SetIdList(computer);
  ASSERT_EQ(List.ColumnCount(), 4);
  EXPECT_EQ(List.ColumnCaption(0), QStringLiteral("Name"));
  // At seven pixels a character these are 30, 12, 12 and 18 characters.
  EXPECT_EQ(Widths(List), (std::vector<int>{210, 84, 84, 126}));
  // This width must not reach the shared store, or the other list below would show 33 instead of
  // 60 in column 1.
  List.SetColumnWidth(1, 33);
  // Another list of the process picks up the file-system widths, not Computer's.
  TRzCustomShellList other;
  other.Folder().SetPathName(Path("/disk"));
  EXPECT_EQ(Widths(other), (std::vector<int>{150, 60, 80, 120}));
  List.Folder().SetPathName(Path("/disk/dir"));
  EXPECT_EQ(Widths(List), (std::vector<int>{150, 60, 80, 120}));
}

TEST_F(ShellList, EnterOpensAndBackspaceGoesUp) {
  QStringList opened;
  // Catches what would be opened, so no program starts and the calls can be counted.
  ShellHooks().Open = [&](const QString& url) {
    opened << url;
    return true;
  };
  auto select = [&](const QStringList& names) {
    List.clearSelection();
    for (int i = 0; i < List.Count(); ++i)
      if (names.contains(List.Item(i)->text(0))) List.Item(i)->setSelected(true);
  };
  // Enter on a folder goes into it and opens nothing, while Enter on files opens each of them.
  // With sloDontChangeFolder neither Enter nor Backspace leaves the folder, and without
  // sloDefaultKeyHandling Enter has no effect.
  struct Case {
    TRzShellListOptions options;
    QStringList selected;
    Qt::Key key;
    const char* folderAfter;
    int opens;
  } cases[] = {
      {kDefaultShellListOptions, {"sub"}, Qt::Key_Return, "/disk/dir/sub", 0},
      {kDefaultShellListOptions, {"a.txt", "c.png"}, Qt::Key_Return, "/disk/dir", 2},
      {kDefaultShellListOptions, {}, Qt::Key_Backspace, "/disk", 0},
      {kDefaultShellListOptions | Slo(sloDontChangeFolder), {"sub"}, Qt::Key_Return, "/disk/dir", 0},
      {kDefaultShellListOptions | Slo(sloDontChangeFolder), {}, Qt::Key_Backspace, "/disk/dir", 0},
      {TRzShellListOptions(kDefaultShellListOptions & ~Slo(sloDefaultKeyHandling)), {"sub"}, Qt::Key_Return,
       "/disk/dir", 0},
  };
  for (const auto& c : cases) {
    opened.clear();
    List.SetOptions(c.options);
    // The previous round may have ended in another folder, so each one goes back to the same
    // start.
    List.Folder().SetPathName(Path("/disk/dir"));
    List.FillItems();
    select(c.selected);
    QTest::keyClick(&List, c.key);
    EXPECT_EQ(List.Folder().PathName(), Path(c.folderAfter)) << c.selected.join(",").toStdString() << " " << c.key;
    EXPECT_EQ(opened.size(), c.opens) << c.selected.join(",").toStdString();
  }
  // OnDblClickOpen may take the opening of files over.
  List.SetOptions(kDefaultShellListOptions);
  List.Folder().SetPathName(Path("/disk/dir"));
  // Despite its name the event is raised for the Enter key too, and setting handled keeps the file
  // from being opened.
  List.OnDblClickOpen = [](QObject*, bool& handled) { handled = true; };
  opened.clear();
  select({"a.txt"});
  QTest::keyClick(&List, Qt::Key_Return);
  EXPECT_TRUE(opened.isEmpty());
  // The hook refers to the local list of opened names and must be gone before the test ends.
  ShellHooks().Open = {};
}

TEST_F(ShellList, ChangesWaitLessWithTheFocus) {
  Show("/disk/dir");
  List.show();
  QApplication::setActiveWindow(&List);
  List.setFocus();
  // The short delay applies only with the focus, which not every platform plugin grants, so the
  // test is skipped there instead of failing.
  if (!List.hasFocus()) GTEST_SKIP() << "no focus offscreen";
  int fills = 0;
  List.OnFillComplete = [&](QObject*) { ++fills; };
  List.ChangeNotified();
  EXPECT_EQ(List.RefreshTimer().Interval(), 400);
  // One millisecond short of the 400 ms interval, so the following step pins the exact limit.
  TTimer::Advance(399);
  EXPECT_EQ(fills, 0);
  TTimer::Advance(1);
  EXPECT_EQ(fills, 1);
}


TEST_F(ShellList, ItemsShowSystemIconsWithLinkOverlayAndDimmedHiddenItems) {
  // The link has to exist before the folder is shown, since rows are made during the fill.
  ASSERT_EQ(::symlink((Shell.Root + "/disk/dir/a.txt").constData(), (Shell.Root + "/disk/dir/link.txt").constData()), 0);
  Show("/disk/dir");
  EXPECT_EQ(List.SmallImages(), GetSystemImageList(0));
  EXPECT_EQ(List.LargeImages(), GetSystemImageList(1));
  auto item = [&](const char* name) {
    for (int i = 0; i < List.Count(); ++i)
      if (List.Item(i)->text(0) == QLatin1String(name)) return List.Item(i);
    // Both returns of a lambda must deduce the same type, and a bare nullptr would not be a
    // TListItem pointer.
    return static_cast<TListItem*>(nullptr);
  };
  struct Case {
    const char* name;
    // Overlay -1 means none and 1 marks a link; cut is the dimmed look that hidden items share.
    int overlay;
    bool cut;
  } cases[] = {{"sub", -1, false}, {"a.txt", -1, false}, {"link.txt", 1, false}, {".hidden", -1, true}};
  for (const Case& c : cases) {
    TListItem* it = item(c.name);
    ASSERT_NE(it, nullptr) << c.name;
    EXPECT_EQ(it->OverlayIndex(), c.overlay) << c.name;
    EXPECT_EQ(it->Cut(), c.cut) << c.name;
    EXPECT_FALSE(it->data(0, Qt::DecorationRole).value<QIcon>().isNull()) << c.name;
  }
  // The folder's icon is the system's folder image, in both sizes.
  const QIcon folder = item("sub")->data(0, Qt::DecorationRole).value<QIcon>();
  // QImage's comparison also takes the pixel format into account, so the pixmap is converted
  // before it is compared.
  EXPECT_EQ(folder.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32),
            GetSystemImageList(0)->Image(int(TSystemIcon::Folder)));
  EXPECT_EQ(folder.availableSizes().size(), 2);
}

TEST_F(ShellList, WatchesItsFolderAndRefreshesAfterChanges) {
  List.SetOptions(List.Options() & ~Slo(sloShowHidden));
  Show("/disk/dir");
  ASSERT_NE(List.ChangeHandlerThread(), nullptr);
  // One watched folder takes one slot. The count stays at 1 after the change to another folder
  // below, so the old watch is given up.
  EXPECT_EQ(List.ChangeHandlerThread()->UsedSlots(), 1);
  TFakeShell::MakeFile(Shell.Root + "/disk/dir/new.txt", "x");
  // An answered request means the worker has read the change before it.
  List.ChangeHandlerThread()->RemoveHandler(-1);
  // The worker's report is an event posted to the list. Delivering it here starts the timer
  // without running a whole event loop.
  QCoreApplication::sendPostedEvents(&List);
  EXPECT_TRUE(List.RefreshTimer().Enabled());
  TTimer::Advance(2000);
  EXPECT_TRUE(Names().contains(QStringLiteral("new.txt")));
  // Another folder is watched instead; without sloDynamicRefresh nothing is.
  List.Folder().SetPathName(Path("/disk/dir/sub"));
  EXPECT_EQ(List.ChangeHandlerThread()->UsedSlots(), 1);
  List.SetOptions(List.Options() & ~Slo(sloDynamicRefresh));
  TRzCustomShellList quiet;
  // The options are copied before the folder is set, so the list never has a reason to start a
  // watcher thread.
  quiet.SetOptions(List.Options());
  quiet.Folder().SetPathName(Path("/disk/dir"));
  EXPECT_EQ(quiet.ChangeHandlerThread(), nullptr);
}

TEST_F(ShellList, ComputerFollowsDrivesComingAndGoing) {
  PItemIDList computer;
  ASSERT_EQ(GetSpecialFolderPidl(nullptr, csidlDrives, computer), S_OK);
  List.Folder().SetIdList(computer);
  ASSERT_EQ(List.Count(), 3);
  TFakeShell::MakeDir(Shell.Root + "/card");
  // The entry holds the path, the label, the drive type and the read-only flag. The label and the
  // path make up the caption checked below.
  Shell.Env->MountList.push_back({Shell.Root + "/card", QStringLiteral("Card"), shellns::TDriveType::Removable, false});
  Shell.MountsChanged();
  // The list follows a change of mounts through the event loop, so its events must run before the
  // rows are counted.
  QCoreApplication::processEvents();
  EXPECT_EQ(List.Count(), 4);
  EXPECT_TRUE(Names().contains(QStringLiteral("Card (%1)").arg(Path("/card"))));
  Shell.Env->MountList.pop_back();
  Shell.MountsChanged();
  QCoreApplication::processEvents();
  EXPECT_EQ(List.Count(), 3);
  // A list showing a folder is left alone.
  Show("/disk/dir");
  const int count = List.Count();
  TListItem* first = List.Item(0);
  Shell.MountsChanged();
  QCoreApplication::processEvents();
  EXPECT_EQ(List.Count(), count);
  // The same address shows that the rows were not rebuilt; an equal count alone would not.
  EXPECT_EQ(List.Item(0), first);
}

TEST_F(ShellList, AutoFillOnceShown) {
  for (bool autoFill : {true, false}) {
    test::FocusWindow window;
    // The window is the parent and deletes the list at the end of each round.
    auto* list = new TRzCustomShellList(&window);
    list->SetOptions(autoFill ? kDefaultShellListOptions : TRzShellListOptions(kDefaultShellListOptions & ~Slo(sloAutoFill)));
    list->show();
    EXPECT_EQ(list->Count(), 0);  // the fill is posted
    test::FocusWindow::Deliver();
    // Only the posted events fill the list, and without sloAutoFill it stays empty even after they
    // have been delivered.
    EXPECT_EQ(list->Count() > 0, autoFill);
  }
}

TEST_F(ShellList, DoubleClickInTheIconViewOpensTheFolder) {
  test::FocusWindow window;
  List.setParent(&window);
  List.setGeometry(0, 0, 300, 200);
  List.show();
  List.SetViewStyle(vsIcon);
  Show("/disk/dir");
  QCoreApplication::processEvents();
  TListItem* sub = nullptr;
  for (int i = 0; i < List.Count(); ++i)
    if (List.Item(i)->text(0) == QLatin1String("sub")) sub = List.Item(i);
  ASSERT_NE(sub, nullptr);
  const QPoint at = List.ItemRect(sub).center();
  // A plain click comes first, as in a real double click, so the item is already current when the
  // double click arrives.
  QTest::mouseClick(List.IconView()->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(List.IconView()->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(List.Folder().PathName(), Path("/disk/dir/sub"));
  // A Qt parent deletes its children. List is a member of the fixture, so it must leave the window
  // before the window is destroyed.
  List.setParent(nullptr);
}

TEST_F(ShellList, IconViewMenusAndRenamingGoThroughTheShell) {
  int menus = 0;
  // Stands in for the popup menu and answers as if Rename had been chosen: menu commands are the
  // verb plus 1000.
  SetShellMenuTrackHook([&](QMenu*, QPoint) {
    ++menus;
    return 1000 + int(svRename);
  });
  test::FocusWindow window;
  List.setParent(&window);
  List.setGeometry(0, 0, 300, 200);
  List.show();
  List.setFocus();
  List.SetViewStyle(vsSmallIcon);
  Show("/disk/dir");
  QCoreApplication::processEvents();
  TListItem* file = nullptr;
  for (int i = 0; i < List.Count(); ++i)
    if (List.Item(i)->text(0) == QLatin1String("c.png")) file = List.Item(i);
  ASSERT_NE(file, nullptr);
  const QPoint at = List.ItemRect(file).center();
  // The left click selects the file, and the right click then opens the menu for it.
  QTest::mouseClick(List.IconView()->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseClick(List.IconView()->viewport(), Qt::RightButton, {}, at);
  EXPECT_EQ(menus, 1);
  ASSERT_TRUE(List.IsEditing());
  // In icon view the caption editor is a child of the icon view's viewport; in report view,
  // further down, it sits in the list's own.
  auto* editor = List.IconView()->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText(QStringLiteral("see.png"));
  QTest::keyClick(editor, Qt::Key_Return);
  // Posted events are delivered before the disk is checked, so that work queued by the edit is
  // finished.
  test::FocusWindow::Deliver();
  // The file itself must have its new name, not just the caption.
  EXPECT_TRUE(QFile::exists(Path("/disk/dir/see.png")));
  EXPECT_FALSE(QFile::exists(Path("/disk/dir/c.png")));
  // Back in report view the rows' edits rename again.
  List.SetViewStyle(vsReport);
  for (int i = 0; i < List.Count(); ++i)
    if (List.Item(i)->text(0) == QLatin1String("see.png")) List.setCurrentItem(List.Item(i));
  ASSERT_TRUE(List.EditItemCaption(List.ItemFocused()));
  editor = List.viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText(QStringLiteral("sea.png"));
  QTest::keyClick(editor, Qt::Key_Return);
  test::FocusWindow::Deliver();
  EXPECT_TRUE(QFile::exists(Path("/disk/dir/sea.png")));
  SetShellMenuTrackHook({});
  List.setParent(nullptr);
}


// A folder that describes six columns, the first five shown by default.
class TFiveColumnFolder : public IShellFolder2_NRC {
 public:
  // Only the two column methods further down give real answers. The others refuse, since the test
  // hands the folder straight to the column code.
  HRESULT QueryInterface(TInterfaceId, std::unique_ptr<IUnknown_NRC>&) override { return E_NOINTERFACE; }
  HRESULT ParseDisplayName(QWidget*, const QString&, uint32_t*, PItemIDList&, uint32_t*) override { return E_NOTIMPL; }
  HRESULT EnumObjects(QWidget*, uint32_t, std::unique_ptr<IEnumIDList_NRC>&) override { return E_NOTIMPL; }
  HRESULT BindToObject(const PItemIDList&, TInterfaceId, std::unique_ptr<IUnknown_NRC>&) override { return E_NOTIMPL; }
  HRESULT BindToStorage(const PItemIDList&, TInterfaceId, std::unique_ptr<IUnknown_NRC>&) override { return E_NOTIMPL; }
  HRESULT CompareIDs(intptr_t, const PItemIDList&, const PItemIDList&) override { return E_NOTIMPL; }
  HRESULT CreateViewObject(QWidget*, TInterfaceId, std::unique_ptr<IUnknown_NRC>&) override { return E_NOTIMPL; }
  HRESULT GetAttributesOf(uint32_t, const PItemIDList*, uint32_t&) override { return E_NOTIMPL; }
  HRESULT GetUIObjectOf(QWidget*, uint32_t, const PItemIDList*, TInterfaceId, std::unique_ptr<IUnknown_NRC>&) override {
    return E_NOTIMPL;
  }
  HRESULT GetDisplayNameOf(const PItemIDList&, uint32_t, TStrRet&) override { return E_NOTIMPL; }
  HRESULT SetNameOf(QWidget*, const PItemIDList&, const QString&, uint32_t, PItemIDList*) override { return E_NOTIMPL; }
  HRESULT GetDefaultColumnState(uint32_t column, uint32_t& flags) override {
    // Columns 0 to 4 are on by default. Column 5 exists but is off, and from 6 on the error marks
    // the end of the columns.
    flags = column < 5 ? SHCOLSTATE_ONBYDEFAULT : 0;
    return column < 6 ? S_OK : E_INVALIDARG;
  }
  HRESULT GetDetailsOf(const PItemIDList*, uint32_t column, TShColInfo& info) override {
    static const char* titles[] = {"Title", "Artist", "Length", "Rating", "Year", "Hidden"};
    // Checked before the title table is indexed, which has six entries.
    if (column >= 6) return E_INVALIDARG;
    info.text.uType = STRRET_WSTR;
    info.text.pOleStr = QString::fromLatin1(titles[column]);
    // Widths are in characters: column 0 has 10 and column 4 has 30, which the list turns into 70
    // and 210 pixels.
    info.width = int(10 + 5 * column);
    info.justify = column == 2 ? 1 : 0;
    return S_OK;
  }
};

// The using-declaration makes the method public here, so the test can pass in a folder that has no
// place in the shell.
struct TColumnsList : TRzCustomShellList {
  using TRzCustomShellList::AddFolderColumns;
};

TEST_F(ShellList, FiveReportedColumnsAreSevenPixelsACharacter) {
  TColumnsList list;
  TFiveColumnFolder folder;
  list.AddFolderColumns(&folder);
  // Six columns are described, but the one that is off by default is left out.
  ASSERT_EQ(list.ColumnCount(), 5);
  const char* titles[] = {"Title", "Artist", "Length", "Rating", "Year"};
  for (int c = 0; c < 5; ++c) {
    EXPECT_EQ(list.ColumnCaption(c), QLatin1String(titles[c]));
    EXPECT_EQ(list.ColumnWidth(c), 7 * (10 + 5 * c));
  }
  EXPECT_EQ(list.ColumnAlignment(2), Qt::AlignRight);
}


TEST_F(ShellList, OnAddItemVetoesAndAGoneListKeepsItsWidths) {
  List.SetOptions(List.Options() & ~Slo(sloShowHidden));
  List.OnAddItem = [](QObject*, IShellFolder_NRC* folder, const PItemIDList& parent, const PItemIDList& item,
                      uint32_t attribs, bool& allow) {
    QString name;
    GetPidlDisplayName(folder, item, 1, name);
    // Drops B.TXT and big.bin, as the first letter is compared without case. The second condition
    // also requires that the handler is given a real parent list.
    allow = !name.startsWith(QLatin1Char('b'), Qt::CaseInsensitive) && !parent.IsNoneOrEmpty();
  };
  Show("/disk/dir");
  EXPECT_EQ(Names(), (QStringList{"sub", "Zeta", "a.txt", "c.png", "d.txt.bak"}));
  {
    // Lives only inside this block, so the width read afterwards cannot come from a list that
    // still exists.
    TRzCustomShellList gone;
    gone.Folder().SetPathName(Path("/disk/dir"));
    gone.SetColumnWidth(0, 77);
  }
  TRzCustomShellList next;
  next.Folder().SetPathName(Path("/disk"));
  // The width of 77 has outlived its list and applies to a different folder.
  EXPECT_EQ(next.ColumnWidth(0), 77);
}

}  // namespace
