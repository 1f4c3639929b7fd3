/*
 * Tests a drop-down box of shell folders by itself, then linked to a folder tree and a folder
 * list. The first fixture builds a small folder structure under a fake shell's root and puts
 * timers on a manual clock, so delayed work happens when a test advances time. Entry captions and
 * icons are filled in by painting, which is why many tests paint the entries into a scratch image
 * before they compare captions. The second fixture adds a tree, a list and a combo box that start
 * unlinked; each test joins the ones it needs, moves one of them and checks where the others end
 * up.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QLineEdit>
#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>

#include "../base/controlwindow.h"
#include "../base/focuswindow.h"
#include "../base/widgetimage.h"
#include "controls/shell/shellcombo.h"
#include "controls/shell/shelldata.h"
#include "controls/shell/shelllist.h"
#include "controls/shell/shelltree.h"
#include "controls/shell/shellutils.h"
#include "fakeshell.h"
#include "shelltestnodes.h"
#include "platform/base/timer.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rz;
using tavrino::test::Child;
using tavrino::test::TFakeShell;

namespace {

// One row of the drop-down as the tests compare it. The defaulted equality lets a whole vector of
// rows be checked in a single expectation.
struct TEntry {
  QString Caption;
  int Level;
  bool operator==(const TEntry&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TEntry. A failed comparison then shows {"a", 3} as 3:a instead of raw bytes.
void PrintTo(const TEntry& e, std::ostream* os) { *os << e.Level << ":" << e.Caption.toStdString(); }

// GoogleTest builds a new fixture for each test, so folders that one test renames or links do not
// carry over to the next.
class ShellCombo : public ::testing::Test {
 protected:
  ShellCombo() {
    // Set in the base constructor, before the members of a derived fixture exist, so the controls
    // in ShellLinks are created with the manual clock already running.
    TTimer::UseManualClock(true);
    // Parents come before their children. The /usb drive and the Home folder that the tests expect
    // are not made here; they come with the fake shell.
    for (const char* dir : {"/disk/a", "/disk/a/b", "/disk/a/b/c", "/disk/z", "/home/Documents/work"})
      TFakeShell::MakeDir(Shell.Root + dir);
    // The one plain file in the structure. It lets a test tell a list that hides folders from a
    // list that is simply empty.
    TFakeShell::MakeFile(Shell.Root + "/disk/a/b/c/file.txt", "x");
  }
  // Runs after a derived fixture's controls are destroyed and before Shell is, so the controls
  // live entirely under the manual clock.
  ~ShellCombo() override { TTimer::UseManualClock(false); }

  // The argument starts with a slash and is appended to the fake root as it stands.
  QString Path(const char* relative) const { return QString::fromUtf8(Shell.Root + relative); }
  // Builds the caption of a drive, a label followed by its full path in brackets: "Disk" and
  // "/disk" give "Disk (<root>/disk)".
  QString Drive(const char* label, const char* relative) const {
    return QStringLiteral("%1 (%2)").arg(QLatin1String(label), Path(relative));
  }
  // Every entry with its caption as drawing makes it (the item-data hook) and its indent level.
  std::vector<TEntry> Entries(TRzCustomShellCombo& combo) {
    std::vector<TEntry> out;
    for (int i = 0; i < combo.Count(); ++i) {
      // Reading a caption here does not paint the entry, so one that has not been drawn yet comes
      // back empty. Call DrawList first when captions matter.
      TRzImageComboBoxItem* item = combo.GetImageItem(i);
      out.push_back({item->Caption(), item->IndentLevel()});
    }
    return out;
  }
  // Draws the open list's entries, which fills their captions and icons.
  void DrawList(TRzCustomShellCombo& combo) {
    // The picture is thrown away; only the side effect of the delegate asking for each row's data
    // counts. The popup does not have to be open for this.
    QImage image(200, 20, QImage::Format_RGB32);
    for (int i = 0; i < combo.Count(); ++i) {
      QPainter painter(&image);
      combo.view()->itemDelegate()->paint(&painter, QStyleOptionViewItem(), combo.view()->model()->index(i, 0));
    }
  }
  QString SelectedCaption(TRzCustomShellCombo& combo) {
    // With no current entry the index is -1, and the null check turns a missing item into an empty
    // caption.
    TRzImageComboBoxItem* item = combo.GetImageItem(combo.currentIndex());
    return item ? item->Caption() : QString();
  }

  // Held by the base fixture, so it outlives the controls of a derived fixture as well as those
  // local to a test body.
  TFakeShell Shell;
};

TEST_F(ShellCombo, EmptyFolderListsTheDesktopItsFoldersAndTheDrives) {
  TRzCustomShellCombo combo;
  EXPECT_EQ(combo.Options(), kDefaultShellComboOptions);
  EXPECT_TRUE(combo.AutoDropDownCount());
  EXPECT_EQ(combo.ItemIndent(), 12);
  // The box is not shown in this test, so it has to be filled by hand.
  combo.FillItems();
  DrawList(combo);
  // Drives sit at level 2 below Computer, while Home returns to level 1 beside it. Later tests
  // rely on these positions: Disk is entry 3 and Stick is entry 4.
  const std::vector<TEntry> expected{{"Desktop", 0},
                                     {"Computer", 1},
                                     {"File System (/)", 2},
                                     {Drive("Disk", "/disk"), 2},
                                     {Drive("Stick", "/usb"), 2},
                                     {"Home", 1}};
  EXPECT_EQ(Entries(combo), expected);
  EXPECT_EQ(combo.currentIndex(), 0);
  // Every entry knows its folder.
  PItemIDList disk;
  ASSERT_EQ(PathToPidl(Path("/disk"), disk), S_OK);
  EXPECT_EQ(ComparePidls(combo.GetDataFromIndex(3)->AbsoluteIdList(), disk), 0);
  EXPECT_GE(combo.GetImageItem(3)->ImageIndex(), 0);
}

// An entry a program adds with its own Data is no shell entry: the box neither reads nor frees the object.
TEST_F(ShellCombo, AnEntryWithTheCallersOwnDataIsLeftToTheCaller) {
  TRzCustomShellCombo combo;
  combo.FillItems();
  struct TMine {
    int Value = 7;
  };
  auto mine = std::make_unique<TMine>();
  // The caption is left empty on purpose: if painting treated the object as shell data, a caption
  // would turn up and the check after DrawList would fail.
  TRzImageComboBoxItem* own = combo.AddItem(QString(), -1, 1);
  own->Data = mine.get();
  // Kept in a variable because the item is gone once Delete has run.
  const int index = own->Index();
  EXPECT_EQ(combo.GetDataFromIndex(index), nullptr);
  DrawList(combo);
  EXPECT_TRUE(own->Caption().isEmpty());
  combo.Delete(index);
  EXPECT_EQ(mine->Value, 7);
  // A second way for an entry to go: refilling replaces the whole content, and that too must leave
  // the caller's object alone.
  combo.AddItem(QStringLiteral("again"), -1, 1)->Data = mine.get();
  combo.FillItems();
  EXPECT_EQ(mine->Value, 7);
}

TEST_F(ShellCombo, DeepFolderShowsItsPathEachLevelFurtherIn) {
  TRzCustomShellCombo combo;
  combo.SelectedFolder().SetPathName(Path("/disk/a/b/c"));
  // The selected folder's entry is made whole; the ones above it wait until they are drawn.
  std::vector<TEntry> before = Entries(combo);
  // Nine is the six standard entries plus a, b and c, which are inserted straight after Disk at
  // entry 3 and so take entries 4 to 6.
  ASSERT_EQ(before.size(), 9u);
  EXPECT_EQ(before[4], (TEntry{"", 3}));
  EXPECT_EQ(before[5], (TEntry{"", 4}));
  EXPECT_EQ(before[6], (TEntry{"c", 5}));
  EXPECT_EQ(combo.GetImageItem(4)->ImageIndex(), -1);
  DrawList(combo);
  const std::vector<TEntry> expected{{"Desktop", 0}, {"Computer", 1},          {"File System (/)", 2},
                                     {Drive("Disk", "/disk"), 2},
                                     {"a", 3},       {"b", 4},               {"c", 5},
                                     {Drive("Stick", "/usb"), 2},            {"Home", 1}};
  EXPECT_EQ(Entries(combo), expected);
  EXPECT_NE(combo.GetImageItem(4)->ImageIndex(), -1);
  // Counting from zero: Desktop, Computer, File System, Disk, a, b, c.
  EXPECT_EQ(combo.currentIndex(), 6);
  EXPECT_EQ(SelectedCaption(combo), QStringLiteral("c"));

  // A folder below a desktop folder other than Computer shows its path there.
  PItemIDList homeList = combo.GetDataFromIndex(combo.Count() - 1)->AbsoluteIdList(), documents, work;
  std::unique_ptr<IShellFolder_NRC> folder;
  ASSERT_EQ(BindToShellFolder(homeList, folder), S_OK);
  // The resulting list is relative to Home, the folder that parses the name, so it is joined to
  // Home's absolute list before it is selected.
  ASSERT_EQ(folder->ParseDisplayName(nullptr, QStringLiteral("Documents/work"), nullptr, work, nullptr), S_OK);
  combo.SelectedFolder().SetIdList(ConcatPidls(homeList, work));
  DrawList(combo);
  const std::vector<TEntry> home = Entries(combo);
  // Searched by value, because Home's position depends on how many path entries are listed above
  // it.
  const auto at = std::find(home.begin(), home.end(), TEntry{"Home", 1});
  ASSERT_LT(at + 2, home.end()) << ::testing::PrintToString(home);
  EXPECT_EQ(*(at + 1), (TEntry{"Documents", 2}));
  EXPECT_EQ(*(at + 2), (TEntry{"work", 3}));
  EXPECT_EQ(SelectedCaption(combo), QStringLiteral("work"));
}

TEST_F(ShellCombo, ShortcutFoldersCarryTheLinkOverlay) {
  // The link points to /disk/a, so the selected path reaches the real folder b through a linked
  // parent. Just the entry for the link itself should carry the overlay.
  ASSERT_EQ(::symlink((Shell.Root + "/disk/a").constData(), (Shell.Root + "/disk/alias").constData()), 0);
  TRzCustomShellCombo combo;
  combo.SelectedFolder().SetPathName(Path("/disk/alias/b"));
  DrawList(combo);
  const int selected = combo.currentIndex();
  // Also guards the lookups of the entry before the selected one.
  ASSERT_GT(selected, 0);
  EXPECT_EQ(combo.GetImageItem(selected)->Caption(), QStringLiteral("b"));
  EXPECT_EQ(combo.GetImageItem(selected)->OverlayIndex(), -1);
  EXPECT_EQ(combo.GetImageItem(selected - 1)->Caption(), QStringLiteral("alias"));
  EXPECT_EQ(combo.GetImageItem(selected - 1)->OverlayIndex(), 1);
}

TEST_F(ShellCombo, GoUpSelectsTheFolderAbove) {
  TRzCustomShellCombo combo;
  combo.SelectedFolder().SetPathName(Path("/disk/a"));
  combo.GoUp(1);
  EXPECT_EQ(combo.SelectedFolder().PathName(), Path("/disk"));
  DrawList(combo);
  EXPECT_EQ(SelectedCaption(combo), Drive("Disk", "/disk"));
  combo.SelectedFolder().SetPathName(Path("/disk/a/b/c"));
  // The argument is a number of levels: two up from /disk/a/b/c is /disk/a.
  combo.GoUp(2);
  EXPECT_EQ(combo.SelectedFolder().PathName(), Path("/disk/a"));
  // The Desktop has nothing above it.
  combo.SelectedFolder().Clear();
  ASSERT_EQ(combo.currentIndex(), 0);
  int changes = 0;
  // Attached after Clear, so the counter sees only what GoUp does.
  combo.SelectedFolder().OnChange = [&](TRzShellLocator*) { ++changes; };
  combo.GoUp(1);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(combo.currentIndex(), 0);
}

TEST_F(ShellCombo, ChoosingAnEntrySelectsItsFolder) {
  test::ControlWindow window;
  auto* combo = new TRzCustomShellCombo(&window);
  combo->setGeometry(4, 4, 220, 24);
  window.Show();
  ASSERT_GT(combo->Count(), 0);  // filled when first shown
  combo->showPopup();
  ASSERT_TRUE(combo->DroppedDown());
  QAbstractItemView* list = combo->view();
  // Row 4 is the Stick drive of the standard list. Making it current is not enough; the Return key
  // below confirms the choice.
  list->setCurrentIndex(list->model()->index(4, 0));
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(combo->SelectedFolder().PathName(), Path("/usb"));
  EXPECT_EQ(combo->currentIndex(), 4);
  // Up in the closed box travels to the folder above in the list; Down opens the list.
  QTest::keyClick(combo, Qt::Key_Up);
  EXPECT_EQ(combo->SelectedFolder().PathName(), Path("/disk"));
  EXPECT_EQ(combo->currentIndex(), 3);
  // Down must leave the selection alone, hence the second look at the path after the list opens.
  QTest::keyClick(combo, Qt::Key_Down);
  EXPECT_TRUE(combo->DroppedDown());
  EXPECT_EQ(combo->SelectedFolder().PathName(), Path("/disk"));
  combo->hidePopup();
}

TEST_F(ShellCombo, EveryWayOfMovingTheClosedBoxSelectsItsFolder) {
  // The entry the closed box shows is the selected folder, and a linked list shows it too, whether the
  // wheel, a key or the typed search moved the box.
  test::FocusWindow window;
  // Declared after the window, so it is destroyed first and detaches itself. In the opposite order
  // the window would delete a child that lives on the stack.
  TRzCustomShellCombo combo;
  TRzCustomShellList list;
  combo.setParent(&window);
  combo.setGeometry(0, 0, 200, 24);
  combo.show();
  combo.setFocus();
  combo.SetShellList(&list);
  const struct {
    const char* name;
    std::function<void()> move;
  } rows[] = {
      {"wheel up",
       [&] {
         // An angle delta of 120 is one notch of an ordinary mouse wheel; positive turns away from
         // the user.
         QWheelEvent wheel(QPointF(5, 5), combo.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
         QApplication::sendEvent(&combo, &wheel);
       }},
      {"wheel down",
       [&] {
         QWheelEvent wheel(QPointF(5, 5), combo.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                           Qt::NoModifier, Qt::NoScrollPhase, false);
         QApplication::sendEvent(&combo, &wheel);
       }},
      {"up arrow", [&] { QTest::keyClick(&combo, Qt::Key_Up); }},
      {"home", [&] { QTest::keyClick(&combo, Qt::Key_Home); }},
      {"end", [&] { QTest::keyClick(&combo, Qt::Key_End); }},
      {"a typed letter", [&] { QTest::keyClick(&combo, Qt::Key_D); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from entry 5 of 0 to 7, which has entries on both sides, so moves up, down
    // and to either end all have somewhere to go.
    combo.SelectedFolder().SetPathName(Path("/disk/a/b"));
    ASSERT_EQ(list.Folder().PathName(), Path("/disk/a/b"));
    row.move();
    ASSERT_FALSE(combo.DroppedDown());
    TRzShellComboData* shown = combo.GetDataFromIndex(combo.currentIndex());
    ASSERT_TRUE(shown);
    // Shows that the box really moved. Without it, a key that did nothing would pass the two
    // agreement checks below.
    EXPECT_NE(PidlToPath(shown->AbsoluteIdList()), Path("/disk/a/b"));
    EXPECT_EQ(PidlToPath(shown->AbsoluteIdList()), combo.SelectedFolder().PathName());
    EXPECT_EQ(list.Folder().PathName(), combo.SelectedFolder().PathName());
  }
  combo.SetShellList(nullptr);
}

TEST_F(ShellCombo, DropDownCountFitsTheScreenBelow) {
  test::ControlWindow window;
  auto* combo = new TRzCustomShellCombo(&window);
  combo->setGeometry(4, 4, 220, 24);
  window.move(0, 0);
  window.Show();
  // Two window positions show that the count is worked out again each time the list opens.
  for (int top : {0, 200}) {
    window.move(0, top);
    // Lets the move take effect before the box's screen position is read.
    QCoreApplication::processEvents();
    combo->showPopup();
    const int screenHeight = combo->screen()->geometry().height();
    const int bottom = combo->mapToGlobal(QPoint(0, combo->height())).y();
    // The count is the number of whole rows that fit under the box. With a screen height of 800, a
    // bottom edge at 28 and rows of 16, (800 - 28 - 1) / 16 gives 48.
    EXPECT_EQ(combo->DropDownCount(), (screenHeight - bottom - 1) / combo->ItemHeight()) << top;
    combo->hidePopup();
  }
  // With the automatic count off, opening the list must keep the number that was set.
  combo->SetAutoDropDownCount(false);
  combo->SetDropDownCount(5);
  combo->showPopup();
  EXPECT_EQ(combo->DropDownCount(), 5);
  combo->hidePopup();
}

// The combo box and its open list in one picture.
TEST_F(ShellCombo, PictureOfTheOpenList) {
  test::ControlWindow window;
  auto* combo = new TRzCustomShellCombo(&window);
  combo->setGeometry(4, 4, 240, 22);
  window.Show();
  combo->SelectedFolder().SetPathName(Path("/disk/a/b"));
  combo->SetAutoDropDownCount(false);
  // The list has eight entries here, the six standard ones plus a and b, so all of them fit
  // without scrolling.
  combo->SetDropDownCount(12);
  combo->showPopup();
  ASSERT_TRUE(combo->DroppedDown());
  QWidget* popup = combo->view()->window();
  QCoreApplication::processEvents();
  QImage picture(std::max(combo->width(), popup->width()), combo->height() + popup->height(), QImage::Format_RGB32);
  picture.fill(Qt::white);
  {
    // The inner block ends the painter before the picture is saved.
    QPainter painter(&picture);
    painter.drawImage(0, 0, test::Render(*combo));
    QImage list(popup->size(), QImage::Format_RGB32);
    popup->render(&list);
    painter.drawImage(0, combo->height(), list);
  }
  // The saved file is for looking at; no check compares it. The measurements below use a separate
  // rendering of the popup.
  picture.save(test::OutputPath(QStringLiteral("shellcombo-dropped.png")));
  // Each level's image starts 12 pixels further right: Disk (2), a (3), b (4).
  QImage list(popup->size(), QImage::Format_RGB32);
  popup->render(&list);
  std::vector<int> lefts;
  for (int row : {3, 4, 5}) {
    QAbstractItemView* view = combo->view();
    const QRect r = view->visualRect(view->model()->index(row, 0));
    // visualRect answers in viewport coordinates, while the image covers the whole popup, so the
    // corner is mapped across first.
    const QPoint origin = view->viewport()->mapTo(popup, r.topLeft());
    const int y = origin.y() + r.height() / 2;
    // Scans right along the middle of the row until a pixel differs from the one at the left edge,
    // which marks where the row's image begins. A blank row ends at its full width.
    int x = origin.x();
    while (x < origin.x() + r.width() && list.pixel(x, y) == list.pixel(origin.x(), y)) ++x;
    lefts.push_back(x);
  }
  // Comparing neighbouring rows cancels the popup's border and margins, leaving the indent step.
  EXPECT_EQ(lefts[1] - lefts[0], 12);
  EXPECT_EQ(lefts[2] - lefts[1], 12);
  combo->hidePopup();
  // Drawn entries got their captions.
  EXPECT_EQ(combo->GetImageItem(4)->Caption(), QStringLiteral("a"));
}

// ---- links ----

class ShellLinks : public ShellCombo {
 protected:
  // The base constructor has already made the folders, so the tree is filled from the finished
  // structure. The handler counts the list's fills, which lets tests spot a change that reaches
  // the list twice.
  ShellLinks() {
    Tree.SetOptions(Sto(stoAutoFill));
    List.SetOptions(kDefaultShellListOptions);
    Tree.FillItems();
    List.OnFillComplete = [this](QObject*) { ++ListFills; };
  }
  // Empty when the selected folder has no path, as with Computer.
  QString TreePath() { return Tree.SelectedPathName(); }

  TRzCustomShellTree Tree;
  TRzCustomShellList List;
  TRzCustomShellCombo Combo;
  int ListFills = 0;
};

TEST_F(ShellLinks, EachFollowsTheOthersOnce) {
  // The three links form a closed ring. Each is set from one side, and the checks below read it
  // back from the other.
  Tree.SetShellList(&List);
  Combo.SetShellTree(&Tree);
  Combo.SetShellList(&List);
  EXPECT_EQ(List.ShellTree(), &Tree);
  EXPECT_EQ(List.ShellCombo(), &Combo);
  EXPECT_EQ(Tree.ShellCombo(), &Combo);

  // The steps build on one another: from /disk/z the list goes up to /disk, then the combo box
  // goes up to Computer.
  struct Step {
    const char* name;
    std::function<void()> change;
    const char* path;
  } steps[] = {
      {"combo", [&] { Combo.SelectedFolder().SetPathName(Path("/disk/a")); }, "/disk/a"},
      {"list", [&] { List.Folder().SetPathName(Path("/disk/a/b")); }, "/disk/a/b"},
      {"tree", [&] { Tree.SelectedFolder().SetPathName(Path("/disk/z")); }, "/disk/z"},
      {"list goes up", [&] { List.GoUp(1); }, "/disk"},
      {"combo goes up", [&] { Combo.GoUp(1); }, nullptr},  // Computer: no path
  };
  for (const Step& step : steps) {
    ListFills = 0;
    step.change();
    const QString path = step.path ? Path(step.path) : QString();
    EXPECT_EQ(TreePath(), path) << step.name;
    EXPECT_EQ(List.Folder().PathName(), path) << step.name;
    EXPECT_EQ(Combo.SelectedFolder().PathName(), path) << step.name;
    // One fill per step shows that a change does not travel round the ring and come back to the
    // list.
    EXPECT_EQ(ListFills, 1) << step.name;
  }
  // After the last step all the paths are empty and would match for any folder without a path, so
  // the identifier lists are compared as well.
  EXPECT_EQ(ComparePidls(List.Folder().IdList(), Combo.SelectedFolder().IdList()), 0);
  EXPECT_EQ(List.Item(0)->text(0), QStringLiteral("File System (/)"));  // Computer's items
}

// A list or tree follows one partner of each kind: linking it to another lets the first one go, so the first
// no longer drives it.
TEST_F(ShellLinks, RelinkingToASecondPartnerReleasesTheFirst) {
  TRzCustomShellTree tree2;
  tree2.SetOptions(Sto(stoAutoFill));
  tree2.FillItems();
  TRzCustomShellCombo combo2;
  Tree.SetShellList(&List);
  Combo.SetShellList(&List);
  Combo.SetShellTree(&Tree);
  // From here the second tree and combo box take over the list, and the second combo box also
  // takes over the first tree. The old partners must end with null links, not just be ignored.
  tree2.SetShellList(&List);
  combo2.SetShellList(&List);
  combo2.SetShellTree(&Tree);
  EXPECT_EQ(Tree.ShellList(), nullptr);
  EXPECT_EQ(Combo.ShellList(), nullptr);
  EXPECT_EQ(Combo.ShellTree(), nullptr);
  EXPECT_EQ(List.ShellTree(), &tree2);
  EXPECT_EQ(List.ShellCombo(), &combo2);
  EXPECT_EQ(Tree.ShellCombo(), &combo2);

  tree2.SelectedFolder().SetPathName(Path("/disk/a"));
  ASSERT_EQ(List.Folder().PathName(), Path("/disk/a"));
  // The released controls are sent to folders that differ from the list's, so a leftover link
  // would show as a changed path.
  Tree.SelectedFolder().SetPathName(Path("/disk/z"));
  Combo.SelectedFolder().SetPathName(Path("/disk/a/b"));
  EXPECT_EQ(List.Folder().PathName(), Path("/disk/a"));
  EXPECT_EQ(TreePath(), Path("/disk/z"));
}

TEST_F(ShellLinks, OpeningAFolderInTheListShowsItInTheTree) {
  Tree.SetShellList(&List);
  Tree.SelectedFolder().SetPathName(Path("/disk"));
  ASSERT_EQ(List.Folder().PathName(), Path("/disk"));
  // Selects a and clears the selection of everything else, so Return opens exactly one folder.
  for (int i = 0; i < List.Count(); ++i) List.Item(i)->setSelected(List.Item(i)->text(0) == QLatin1String("a"));
  QTest::keyClick(&List, Qt::Key_Return);
  EXPECT_EQ(TreePath(), Path("/disk/a"));
  EXPECT_EQ(List.Folder().PathName(), Path("/disk/a"));
  QTest::keyClick(&List, Qt::Key_Backspace);
  EXPECT_EQ(TreePath(), Path("/disk"));
  EXPECT_EQ(List.Folder().PathName(), Path("/disk"));
}

TEST_F(ShellLinks, KeyboardTravelInTheTreeReachesTheListAfterAPause) {
  Tree.SetShellList(&List);
  Tree.SelectedFolder().SetPathName(Path("/disk/a"));
  TTreeNode* a = Tree.Selected();
  ASSERT_NE(a, nullptr);
  // The folder /disk holds a and z, so z is the next sibling.
  TTreeNode* z = a->Parent()->Item(a->Index() + 1);
  ListFills = 0;
  // Selecting a node starts the tree's pause, whereas setting the folder through SelectedFolder
  // reaches the list without the clock moving.
  Tree.SetSelected(z);
  EXPECT_EQ(List.Folder().PathName(), Path("/disk/a"));
  TTimer::Advance(500);
  EXPECT_EQ(List.Folder().PathName(), Path("/disk/z"));
  EXPECT_EQ(ListFills, 1);
  // A pending step is carried out at once when the group is synchronised.
  Tree.SetSelected(a);
  // The clock is not advanced after the selection, so only Synchronize can have brought the list
  // to the new folder.
  List.Synchronize(true);
  EXPECT_EQ(List.Folder().PathName(), Path("/disk/a"));
}

// A click on a folder in the tree shows it at once in the linked list and combo box, as a key does after
// its pause: the view makes the node current before it selects it, and the tree tells the change in between.
TEST_F(ShellLinks, AClickInTheTreeReachesTheListAndTheCombo) {
  Tree.SetShellList(&List);
  Combo.SetShellTree(&Tree);
  Tree.SelectedFolder().SetPathName(Path("/disk"));
  // The tree needs a size and must be shown for the node to have a rectangle that can be clicked.
  Tree.resize(280, 180);
  Tree.show();
  Tree.Selected()->Expand(false);
  TTreeNode* a = Child(Tree.Selected(), "a");
  ASSERT_TRUE(a);
  // No time is advanced after the click, so the checks below fail if the change waits for the
  // keyboard pause.
  QTest::mouseClick(Tree.viewport(), Qt::LeftButton, {}, Tree.visualItemRect(a).center());
  EXPECT_EQ(TreePath(), Path("/disk/a"));
  EXPECT_EQ(List.Folder().PathName(), Path("/disk/a"));
  EXPECT_EQ(Combo.SelectedFolder().PathName(), Path("/disk/a"));
  ASSERT_EQ(List.Count(), 1);
  EXPECT_EQ(List.Item(0)->text(0), QStringLiteral("b"));
}

// The list's refresh after a change on disk brings the group up to date first; when that hands the list the
// folder the tree travelled to meanwhile, the list shows that folder's items, not the old folder's.
TEST_F(ShellLinks, ARefreshThatTakesTheTreesFolderShowsIt) {
  Tree.SetShellList(&List);
  Tree.SelectedFolder().SetPathName(Path("/disk"));
  TTreeNode* disk = Tree.Selected();
  disk->Expand(false);
  TTreeNode *a = Child(disk, "a"), *z = Child(disk, "z");
  ASSERT_TRUE(a && z);
  List.ChangeNotified();  // the list refreshes 2000 ms later
  // Keys held down: each move restarts the tree's pause, so the list's refresh comes first.
  for (int i = 0; i < 5; ++i) {
    // Even rounds pick z and odd rounds pick a, so the fifth ends on z. Moves happen at 0, 450,
    // 900, 1350 and 1800 ms; the refresh falls due at 2000 ms, 200 ms into the last pause, while
    // the tree is on z and the list has not yet been told.
    Tree.SetSelected(i % 2 ? a : z);
    TTimer::Advance(450);
  }
  EXPECT_EQ(List.Folder().PathName(), Path("/disk/z"));
  // The folder z is empty; items left over from /disk would give a count of two.
  EXPECT_EQ(List.Count(), 0);
  // Checks that ordinary following still works after the early hand-over.
  Tree.SetSelected(a);
  TTimer::Advance(500);
  ASSERT_EQ(List.Count(), 1);
  EXPECT_EQ(List.Item(0)->text(0), QStringLiteral("b"));
}

TEST_F(ShellLinks, ListHidesFoldersWhileLinkedToATree) {
  List.SetOptions(kDefaultShellListOptions | Slo(sloHideFoldersWhenLinkedToTree));
  List.Folder().SetPathName(Path("/disk/a/b"));
  // The option alone hides nothing; the folder stays visible until a tree is linked.
  ASSERT_EQ(List.Count(), 1);  // c
  Tree.SetShellList(&List);
  Tree.SelectedFolder().SetPathName(Path("/disk/a/b/c"));
  ASSERT_EQ(List.Count(), 1);
  EXPECT_EQ(List.Item(0)->text(0), QStringLiteral("file.txt"));
  List.Folder().SetPathName(Path("/disk/a"));
  // The folder /disk/a holds only the folder b, so nothing is left to list.
  EXPECT_EQ(List.Count(), 0);
  // The tree shows the folders the list leaves out.
  EXPECT_TRUE(Tree.Selected()->Expanded());
}

TEST_F(ShellLinks, RenamingInTheTreeMovesTheGroupAlong) {
  test::FocusWindow window;
  // The guard below is declared after the window and therefore runs first, also when an assertion
  // leaves the test early. It takes the tree out before the window deletes its children.
  Tree.setParent(&window);
  // The tree belongs to the fixture, not to the window.
  const std::unique_ptr<QWidget, void (*)(QWidget*)> release(&Tree, [](QWidget* w) { w->setParent(nullptr); });
  Tree.show();
  Tree.SetShellList(&List);
  Combo.SetShellTree(&Tree);
  Combo.SetShellList(&List);
  // Rename from a node's shell menu, a new name typed, Enter; the selection stays where it is.
  TRzCustomShellTree::SetMenuTrackHook([](QMenu*, QPoint) { return 1018; });
  // Returns nothing because ASSERT_NE needs a void function, and a failure there leaves only this
  // lambda, not the whole test.
  auto rename = [&](TTreeNode* node, const QString& name) {
    QPoint p = Tree.visualItemRect(node).center();
    Tree.ProcessMenu(node, p);
    auto* editor = Tree.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(name);
    QTest::keyClick(editor, Qt::Key_Return);
    test::FocusWindow::Deliver();
  };
  Tree.SelectedFolder().SetPathName(Path("/disk/a/b"));
  TTreeNode* b = Tree.Selected();
  ASSERT_NE(b, nullptr);
  TTreeNode* a = b->Parent();
  TTreeNode* z = a->Parent()->Item(a->Index() + 1);

  // Renames add up: b becomes /disk/a/bee, then a becomes ay and the path turns into /disk/ay/bee,
  // and renaming z leaves it unchanged. The node pointers are kept across all steps, so a rename
  // must keep the nodes rather than rebuild them.
  struct Step {
    const char* name;
    TTreeNode* renamed;
    const char* newName;
    const char* path;
  } steps[] = {
      {"the selected folder", b, "bee", "/disk/a/bee"},
      {"a folder above it", a, "ay", "/disk/ay/bee"},
      {"a folder beside it", z, "zed", "/disk/ay/bee"},
  };
  for (const Step& step : steps) {
    rename(step.renamed, step.newName);
    EXPECT_EQ(step.renamed->Text(), QLatin1String(step.newName)) << step.name;
    EXPECT_EQ(Tree.Selected(), b) << step.name;
    EXPECT_EQ(TreePath(), Path(step.path)) << step.name;
    EXPECT_EQ(List.Folder().PathName(), Path(step.path)) << step.name;
    EXPECT_EQ(Combo.SelectedFolder().PathName(), Path(step.path)) << step.name;
  }
  // The list shows the renamed folder's content, not a folder that no longer exists.
  ASSERT_EQ(List.Count(), 1);
  EXPECT_EQ(List.Item(0)->text(0), QStringLiteral("c"));
  // The hook belongs to the class, not to this tree, so it would otherwise stay in force for later
  // tests.
  TRzCustomShellTree::SetMenuTrackHook({});
}

TEST_F(ShellLinks, FreedControlsAreUnlinked) {
  // Created on the heap so that each can be destroyed while its partners are still alive.
  auto list = std::make_unique<TRzCustomShellList>();
  auto combo = std::make_unique<TRzCustomShellCombo>();
  Tree.SetShellList(list.get());
  combo->SetShellTree(&Tree);
  combo->SetShellList(list.get());
  list.reset();
  EXPECT_EQ(Tree.ShellList(), nullptr);
  EXPECT_EQ(combo->ShellList(), nullptr);
  // With the list gone, the link between the combo box and the tree must still work.
  combo->SelectedFolder().SetPathName(Path("/disk"));
  EXPECT_EQ(TreePath(), Path("/disk"));
  combo.reset();
  EXPECT_EQ(Tree.ShellCombo(), nullptr);
  // The tree has no partners left, and moving it must not reach for the destroyed ones.
  Tree.SelectedFolder().SetPathName(Path("/disk/a"));
  EXPECT_EQ(TreePath(), Path("/disk/a"));
}

}  // namespace
