#include <gtest/gtest.h>

#include <QInputMethodEvent>
#include <QTest>
#include <QMouseEvent>
#include <climits>
#include <cstdlib>
#include <vector>

#include "../base/controlwindow.h"
#include "../base/widgetimage.h"
#include "controls/widgets/checklist.h"
#include "controls/widgets/listbox.h"
#include "controls/widgets/tabbedlistbox.h"

namespace tavrino::rz {
namespace {

using test::BeepCounter;

QStringList Words(const char* text) { return QString::fromLatin1(text).split(QLatin1Char(' ')); }

class ListBoxTest : public ::testing::Test {
 protected:
  ListBoxTest() {
    List = new TRzListBox(&Window);
    List->setGeometry(10, 10, 150, 120);
    for (const QString& s : Words("apple abacus abc banana cherry")) List->Add(s);
    List->OnClick = [this](QObject*) { ++Clicks; };
    Window.Show();
    List->setFocus();
  }
  void Type(const char* keys) {
    for (const char* k = keys; *k; ++k) QTest::keyClick(List, *k);
  }

  test::ControlWindow Window;
  TRzListBox* List;
  BeepCounter Beeps;
  int Clicks = 0;
};

TEST_F(ListBoxTest, SearchesByTypedPrefixUntilThePauseRunsOut) {
  int matches = 0;
  List->OnMatch = [&](QObject*) { ++matches; };
  Type("ab");
  EXPECT_EQ(List->ItemIndex(), 1);
  EXPECT_EQ(List->SearchString(), QStringLiteral("ab"));
  Type("c");
  EXPECT_EQ(List->ItemIndex(), 2);
  EXPECT_EQ(matches, 3);

  Type("z");  // nothing begins with "abcz": a beep, and nothing moves
  EXPECT_EQ(Beeps.Count, 1);
  EXPECT_EQ(List->ItemIndex(), 2);
  EXPECT_EQ(List->SearchString(), QStringLiteral("abc"));

  TTimer::Advance(1499);
  EXPECT_EQ(List->SearchString(), QStringLiteral("abc"));
  TTimer::Advance(1);
  EXPECT_EQ(List->SearchString(), QString());
  Type("c");
  EXPECT_EQ(List->ItemIndex(), 4);
  EXPECT_EQ(Clicks, 0);  // a search selects without OnClick
}

// Without the incremental search a typed letter still goes to the next item it begins, as a user's choice.
// OnKeyPress sees each typed character first, and one it drops selects nothing.
TEST_F(ListBoxTest, WithoutIncrementalSearchALetterStillFindsAnItem) {
  List->SetIncrementalSearch(false);
  QString seen;
  List->OnKeyPress = [&](QObject*, QChar& key) {
    seen += key;
    if (key == QLatin1Char('b')) key = QChar();
  };
  Type("c");
  EXPECT_EQ(List->ItemIndex(), 4);
  EXPECT_EQ(List->SearchString(), QString());
  EXPECT_EQ(Clicks, 1);
  QTest::keyClick(List, Qt::Key_Home);
  Type("b");
  EXPECT_EQ(List->ItemIndex(), 0);
  EXPECT_EQ(seen, QStringLiteral("cb"));
}

TEST_F(ListBoxTest, BackspaceOverTheLastCharacterGoesToTheTopAndClicks) {
  Type("b");
  ASSERT_EQ(List->ItemIndex(), 3);
  QTest::keyClick(List, Qt::Key_Backspace);
  EXPECT_EQ(List->ItemIndex(), 0);
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(List->SearchString(), QString());
}

// Chinese and other text composed by an input method searches as typed keys do, character by character,
// and OnKeyPress sees each one.
TEST_F(ListBoxTest, TextFromAnInputMethodSearchesAsTypedKeysDo) {
  List->Clear();
  for (const char* s : {"中文", "英文", "英国"}) List->Add(QString::fromUtf8(s));
  QString seen;
  List->OnKeyPress = [&](QObject*, QChar& key) { seen += key; };
  auto commit = [this](const char* text) {
    QInputMethodEvent composed(QString(), {});
    composed.setCommitString(QString::fromUtf8(text));
    QApplication::sendEvent(List, &composed);
  };
  ASSERT_TRUE(List->testAttribute(Qt::WA_InputMethodEnabled));
  commit("英");
  EXPECT_EQ(List->ItemIndex(), 1);
  commit("国");
  EXPECT_EQ(List->ItemIndex(), 2);
  EXPECT_EQ(List->SearchString(), QString::fromUtf8("英国"));
  commit("x");
  EXPECT_EQ(Beeps.Count, 1);
  EXPECT_EQ(List->ItemIndex(), 2);
  TTimer::Advance(1500);
  commit("中文");  // one commit of two characters
  EXPECT_EQ(List->ItemIndex(), 0);
  EXPECT_EQ(List->SearchString(), QString::fromUtf8("中文"));
  EXPECT_EQ(seen, QString::fromUtf8("英国中文"));
}

TEST_F(ListBoxTest, EnterGoesToOnKeyPressOrMovesTheFocus) {
  std::vector<QChar> keys;
  List->OnKeyPress = [&](QObject*, QChar& key) { keys.push_back(key); };
  QTest::keyClick(List, Qt::Key_Return);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0], QLatin1Char('\r'));

  auto* next = new TRzListBox(&Window);
  next->show();
  List->SetTabOnEnter(true);
  QTest::keyClick(List, Qt::Key_Return);
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(next->hasFocus());
  EXPECT_EQ(keys.size(), 1u);
}

TEST_F(ListBoxTest, SpaceTogglesAMultiSelectListInsteadOfSearching) {
  List->Clear();
  for (const QString& s : Words("x y")) List->Add(s);
  List->Add(QStringLiteral(" leading"));
  List->SetMultiSelect(true);
  List->SetExtendedSelect(false);
  List->SetItemIndex(0);
  QTest::keyClick(List, Qt::Key_Space);
  EXPECT_EQ(List->SearchString(), QString());
  EXPECT_EQ(List->ItemIndex(), 0);
}

// Only a left press chooses an item and ends a search; the right and middle buttons change nothing.
TEST_F(ListBoxTest, OnlyTheLeftButtonChoosesAnItem) {
  const struct {
    Qt::MouseButton Button;
    int Index;
    int Clicks;
    const char* Search;
  } cases[] = {{Qt::RightButton, 3, 0, "b"}, {Qt::MiddleButton, 3, 0, "b"}, {Qt::LeftButton, 1, 1, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Button);
    Clicks = 0;
    List->SetItemIndex(-1);
    Type("b");
    ASSERT_EQ(List->ItemIndex(), 3);
    QTest::mouseClick(List->viewport(), c.Button, {}, List->ItemRect(1).ToQRect().center());
    EXPECT_EQ(List->ItemIndex(), c.Index);
    EXPECT_EQ(List->SelCount(), 1);
    EXPECT_EQ(Clicks, c.Clicks);
    EXPECT_EQ(List->SearchString(), QString::fromLatin1(c.Search));
    List->ClearSearchString();
  }
}

// Taking the focus with nothing selected selects nothing: ItemIndex stays -1 (a delete command acting on
// it then has nothing to delete), while a multi-select list answers its caret item.
// A press on the chosen item released away from every item (outside the list or below its last item)
// leaves the choice and runs no OnClick: only Escape or the program leave a list without one.
TEST_F(ListBoxTest, APressOnTheChosenItemReleasedAwayFromTheItemsKeepsIt) {
  const struct {
    const char* Name;
    QPoint Release;
  } cases[] = {{"outside the list", QPoint(20, 300)}, {"below the last item", QPoint(20, 100)}};
  QWidget* items = List->viewport();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_LT(List->ItemAtPos(c.Release, true), 0);
    List->SetItemIndex(1);
    Clicks = 0;
    const QPoint on = List->ItemRect(1).ToQRect().center();
    QTest::mousePress(items, Qt::LeftButton, {}, on);
    QMouseEvent move(QEvent::MouseMove, QPointF(c.Release), items->mapToGlobal(QPointF(c.Release)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(items, &move);
    QTest::mouseRelease(items, Qt::LeftButton, {}, c.Release);
    EXPECT_EQ(List->ItemIndex(), 1);
    EXPECT_EQ(Clicks, 0);
  }
}

// In an extended list a plain press on one of several chosen items chooses it alone at once, with OnClick;
// released away from the items it keeps that choice instead of leaving none.
TEST_F(ListBoxTest, APressOnOneOfSeveralChosenItemsChoosesItAloneAndKeepsIt) {
  List->SetMultiSelect(true);
  List->SetExtendedSelect(true);
  List->SetSelected(1, true);
  List->SetSelected(2, true);
  List->SetItemIndex(1);
  QWidget* items = List->viewport();
  const QPoint on = List->ItemRect(1).ToQRect().center(), away(20, 300);
  QTest::mousePress(items, Qt::LeftButton, {}, on);
  QMouseEvent move(QEvent::MouseMove, QPointF(away), items->mapToGlobal(QPointF(away)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(items, &move);
  QTest::mouseRelease(items, Qt::LeftButton, {}, away);
  EXPECT_TRUE(List->Selected(1));
  EXPECT_FALSE(List->Selected(2));
  EXPECT_EQ(List->SelCount(), 1);
  EXPECT_EQ(List->ItemIndex(), 1);
  EXPECT_EQ(Clicks, 1);
}

TEST(ListBoxFocus, TheFocusAloneChoosesNoItem) {
  test::ControlWindow window;
  auto* list = new TRzListBox(&window);
  list->setGeometry(10, 10, 150, 100);
  for (const QString& s : Words("a b c")) list->Add(s);
  window.Show();
  list->setFocus();
  EXPECT_EQ(list->ItemIndex(), -1);
  list->Add(QStringLiteral("d"));
  EXPECT_EQ(list->ItemIndex(), -1);
  QTest::keyClick(list, Qt::Key_Down);
  EXPECT_GE(list->ItemIndex(), 0);
  EXPECT_TRUE(list->Selected(list->ItemIndex()));
  list->SetMultiSelect(true);
  list->SetItemIndex(2);
  EXPECT_EQ(list->ItemIndex(), 2);
}

// Escape empties a single-select list's choice; in a multi-select list ItemIndex is the caret, and the
// items the user picked stay selected.
TEST_F(ListBoxTest, EscapeLeavesAMultipleSelectionAlone) {
  List->SetItemIndex(2);
  QTest::keyClick(List, Qt::Key_Escape);
  EXPECT_EQ(List->ItemIndex(), -1);
  EXPECT_EQ(List->SelCount(), 0);
  List->SetMultiSelect(true);
  List->SetSelected(1, true);
  List->SetSelected(3, true);
  List->SetItemIndex(3);
  QTest::keyClick(List, Qt::Key_Escape);
  EXPECT_EQ(List->SelCount(), 2);
  EXPECT_EQ(List->ItemIndex(), 3);
}

TEST_F(ListBoxTest, DeletingTheSelectedLastItemSelectsTheNewLast) {
  List->SetItemIndex(4);
  List->Delete(4);
  EXPECT_EQ(List->ItemIndex(), 3);
  EXPECT_EQ(Clicks, 1);
  List->SetItemIndex(-1);
  List->Delete(0);
  EXPECT_EQ(List->ItemIndex(), -1);
  EXPECT_EQ(Clicks, 1);
}

// The system's single-select list leaves no item selected when the chosen one (or the caret item the
// focus gave) goes; a neighbour chosen behind the user's back would be what the next command acts on.
TEST(ListBoxDeleting, RemovingTheChosenItemLeavesNoneChosen) {
  test::ControlWindow window;
  auto* list = new TRzListBox(&window);
  auto* check = new TRzCheckList(&window);
  int clicks = 0;
  for (TRzCustomListBox* l : {static_cast<TRzCustomListBox*>(list), static_cast<TRzCustomListBox*>(check)}) {
    l->setGeometry(10, 10, 150, 100);
    for (const QString& s : Words("a b c d e")) l->Add(s);
    l->OnClick = [&](QObject*) { ++clicks; };
  }
  window.Show();
  for (TRzCustomListBox* l : {static_cast<TRzCustomListBox*>(list), static_cast<TRzCustomListBox*>(check)}) {
    SCOPED_TRACE(l == list ? "list box" : "check list");
    l->SetItemIndex(2);
    l->DeleteSelectedItems();
    EXPECT_EQ(l->ItemTexts(), Words("a b d e"));
    EXPECT_EQ(l->ItemIndex(), -1);
    EXPECT_EQ(l->SelectedItem(), QString());

    l->setFocus();  // the caret goes to the top, nothing chosen
    l->Delete(0);
    EXPECT_EQ(l->ItemIndex(), -1);

    l->SetItemIndex(1);
    l->MoveItem(1, 2);
    EXPECT_EQ(l->ItemIndex(), 2);
    EXPECT_EQ(l->SelCount(), 1);
  }
  EXPECT_EQ(clicks, 0);
}

// Sorting the items in place keeps the chosen item chosen, and a check list's item its state.
TEST(ListBoxSorting, SortingKeepsTheChosenItem) {
  test::ControlWindow window;
  auto* check = new TRzCheckList(&window);
  for (const QString& s : Words("d b e a c")) check->Add(s);
  check->SetItemChecked(2, true);
  window.Show();
  check->SetItemIndex(2);
  check->SetSorted(true);
  EXPECT_EQ(check->ItemTexts(), Words("a b c d e"));
  EXPECT_EQ(check->ItemIndex(), 4);
  EXPECT_EQ(check->SelCount(), 1);
  EXPECT_TRUE(check->ItemChecked(4));
}

// Control with a click or with the space key does not take a single-select list's choice away.
TEST_F(ListBoxTest, ControlKeepsASingleChoice) {
  const TRect r = List->ItemRect(1);
  const QPoint at(r.Left + 5, (r.Top + r.Bottom) / 2);
  QTest::mouseClick(List->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  ASSERT_EQ(List->ItemIndex(), 1);
  QTest::mouseClick(List->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
  EXPECT_EQ(List->ItemIndex(), 1);
  QTest::keyClick(List, Qt::Key_Space, Qt::ControlModifier);
  EXPECT_EQ(List->ItemIndex(), 1);
  List->SetMultiSelect(true);  // a multi-select list still toggles
  QTest::mouseClick(List->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
  EXPECT_FALSE(List->Selected(1));
}

TEST(ListBoxGroups, FindsHeadersItemsAndInsertionPoints) {
  TRzListBox list;
  for (const QString& s : Words("//A x y //B z")) list.Add(s);
  EXPECT_EQ(list.ItemIndexOfGroup(1), 3);
  EXPECT_EQ(list.ItemIndexOfGroup(2), -1);
  EXPECT_EQ(list.ItemsInGroup(0), 2);
  EXPECT_EQ(list.ItemsInGroup(1), 1);
  EXPECT_EQ(list.ItemGroupIndex(2), 0);
  EXPECT_EQ(list.ItemGroupIndex(3), 3);  // a header is inside its own group
  EXPECT_EQ(list.GroupIndexOfItem(3), 1);
  EXPECT_EQ(list.GroupIndexOfItem(2), -1);
  EXPECT_EQ(list.ItemCaption(3), QStringLiteral("B"));
  EXPECT_EQ(list.InsertItemIntoGroup(0, 3, QStringLiteral("w")), -1);
  EXPECT_EQ(list.Count(), 5);
  EXPECT_EQ(list.InsertItemIntoGroup(0, 2, QStringLiteral("w")), 3);
  EXPECT_EQ(list.ItemTexts(), Words("//A x y w //B z"));

  list.SetItemIndex(1);
  list.ItemToGroup(1);
  EXPECT_EQ(list.Item(1), QStringLiteral("//x"));
  EXPECT_EQ(list.ItemIndex(), 1);
  list.GroupToItem(1);
  EXPECT_EQ(list.Item(1), QStringLiteral("x"));
}

TEST(ListBoxGroups, ShowingGroupsDrawsOwnerDrawnRowsAtLeastALineHigh) {
  TRzListBox list;
  list.SetItemHeight(5);
  list.SetShowGroups(true);
  EXPECT_EQ(list.Style(), lbOwnerDrawFixed);
  EXPECT_GE(list.ItemHeight(), 15);
}

TEST(ListBoxExtent, FollowsTheWidestItemUnlessTheItemsAreBeingUpdated) {
  TRzListBox list;
  list.resize(100, 80);
  list.SetHorzScrollBar(true);
  list.Add(QStringLiteral("short"));
  const int before = list.HorzExtent();
  list.Add(QString(60, QLatin1Char('W')));
  const int wide = list.HorzExtent();
  EXPECT_GT(wide, before + 200);
  list.BeginUpdate();
  list.Add(QString(120, QLatin1Char('W')));
  EXPECT_EQ(list.HorzExtent(), wide);
  list.EndUpdate();
  list.Add(QStringLiteral("x"));
  EXPECT_GT(list.HorzExtent(), wide + 200);
}

// A tabbed list box whose cells measure 8 pixels a character, as if the font were fixed.
class FixedTabbedList : public TRzTabbedListBox {
 public:
  FixedTabbedList() { FDialogUnits = 8; }
  void SetUnits(int units) { FDialogUnits = units; }

 protected:
  int CellWidth(const QString& cell, bool) const override { return 8 * static_cast<int>(cell.size()); }
};

TEST(TabbedListBox, AutomaticStopsFollowTheWidestCellOfEachColumn) {
  FixedTabbedList list;
  list.Add(QStringLiteral("a\tbb"));
  list.Add(QStringLiteral("ccc\td"));
  EXPECT_EQ(list.TabStops().Count(), 0);  // manual mode computes nothing
  list.SetTabStopsMode(tsmAutomatic);
  EXPECT_EQ(list.TabStops().Values(), std::vector<int>{7});  // 24 div 8 + 4
  list.Add(QStringLiteral("eeeee\tf\tg"));
  EXPECT_EQ(list.TabStops().Values(), (std::vector<int>{9, 15}));
  list.BeginUpdate();
  list.Add(QStringLiteral("h\ti\tj\tk"));
  EXPECT_EQ(list.TabStops().Count(), 2);
  list.EndUpdate();

  FixedTabbedList plain;
  plain.Add(QStringLiteral("no tabs"));
  plain.SetTabStopsMode(tsmAutomatic);
  EXPECT_EQ(plain.TabStops().Count(), 0);
}

TEST(TabbedListBox, ExpandsTabsAtLeftAndRightAlignedStops) {
  auto measure = TCanvas::CreateMeasuringCanvas();
  const int b = measure->TextWidth(QStringLiteral("b"));
  const int a = measure->TextWidth(QStringLiteral("a"));
  const struct {
    const char* Text;
    std::vector<int> Stops;
    int Width;
  } cases[] = {
      {"a\tb", {30}, 30 + b},            // left-aligned at the stop
      {"a\tb", {-50}, 50},               // right-aligned: the column ends at the stop
      {"a\tb\tb", {30}, 60 + b},        // one stop repeats
      {"a\tb\tb\tb", {10, 30}, 64 + b},// past the last of several: the default tab
      {"a", {30}, a},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TabbedTextOut(nullptr, *measure, 5, 0, QString::fromLatin1(c.Text), c.Stops, 5, 32), c.Width) << c.Text;
}

TEST(ListBoxHints, OnlyClippedItemsShowTheirWholeText) {
  test::ControlWindow window;
  auto* list = new TRzListBox(&window);
  list->setGeometry(0, 0, 80, 60);
  list->Add(QStringLiteral("short"));
  list->Add(QStringLiteral("a long\ttext that does not fit"));
  window.Show();
  QString text;
  QPoint at;
  const TRect r0 = list->ItemRect(0), r1 = list->ItemRect(1);
  EXPECT_FALSE(list->ItemHintAt(QPoint(5, r0.Top + 2), text, at));
  ASSERT_TRUE(list->ItemHintAt(QPoint(5, r1.Top + 2), text, at));
  EXPECT_EQ(text, QStringLiteral("a long        text that does not fit"));
  EXPECT_EQ(at.x(), list->viewport()->mapToGlobal(QPoint(r1.Left - 1, 0)).x());
  EXPECT_FALSE(list->ItemHintAt(QPoint(5, 55), text, at));  // below the items
}

// The hint of a clipped row lies over that row, centred on it, not a cursor's height lower over the next.
TEST(ListBoxHints, TheHintLiesOverTheClippedRow) {
  test::ControlWindow window;
  auto* list = new TRzListBox(&window);
  list->setGeometry(0, 0, 80, 80);
  list->Add(QStringLiteral("a long text that does not fit"));
  list->Add(QStringLiteral("short"));
  window.Show();
  const QRect row = list->ItemRect(0).ToQRect();
  const QPoint over(5, row.top() + 2);
  const auto moveTo = [list](QPoint p) {
    QMouseEvent move(QEvent::MouseMove, QPointF(p), list->viewport()->mapToGlobal(QPointF(p)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
  };
  moveTo(over);
  QString text;
  QPoint at;
  ASSERT_TRUE(list->ItemHintAt(over, text, at));
  QWidget* hint = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowType() == Qt::ToolTip) hint = w;
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->geometry().topLeft(), at);
  const QRect screenRow(list->viewport()->mapToGlobal(row.topLeft()), row.size());
  EXPECT_LE(std::abs(hint->geometry().center().y() - screenRow.center().y()), 2);
  // Off the clipped row it goes.
  moveTo(QPoint(5, list->ItemRect(1).Top + 2));
  EXPECT_FALSE(hint->isVisible());
}

TEST(TabbedListBox, ReadsAndWritesCells) {
  TRzTabbedListBox list;
  list.Add(QStringLiteral("a\tb\tc"));
  EXPECT_EQ(list.GetCell(0, 0), QStringLiteral("a"));
  EXPECT_EQ(list.GetCell(2, 0), QStringLiteral("c"));
  list.SetCell(1, 0, QStringLiteral("xy"));
  EXPECT_EQ(list.Item(0), QStringLiteral("a\txy\tc"));
  const auto message = [&](int col, int row) {
    try {
      list.GetCell(col, row);
    } catch (const EListError& e) {
      return e.Message();
    }
    return QString();
  };
  EXPECT_EQ(message(3, 0), QStringLiteral("Column parameter out of range"));
  EXPECT_EQ(message(-1, 0), QStringLiteral("Column parameter out of range"));
  EXPECT_EQ(message(0, 1), QStringLiteral("Row parameter out of range"));
  EXPECT_THROW(list.UpdateFromHeader(nullptr), EHeaderError);
}

// The stop list takes every 32-bit value but the lowest; scaled for the window and the painting such a
// stop saturates instead of overflowing.
TEST(TabbedListBox, TheFarthestStopsSaturate) {
  test::ControlWindow window;
  auto* list = new FixedTabbedList;
  list->setParent(&window);
  list->setGeometry(0, 0, 160, 60);
  list->SetHorzScrollBar(true);
  list->Add(QStringLiteral("a\tb\tc"));
  list->TabStops().Add(INT_MAX);
  list->TabStops().Add(-INT_MAX);
  list->Add(QStringLiteral("d\te"));
  window.Show();
  EXPECT_EQ(list->WindowTabStops(), (std::vector<int>{INT_MAX, -INT_MAX}));
  EXPECT_EQ(list->PixelTabStops(), (std::vector<int>{1 << 24, -(1 << 24)}));
  EXPECT_GE(list->HorzExtent(), 1 << 24);
  test::Render(*list->viewport());
}

TEST(TabbedListBox, PaintsAStopInAverageCharactersAndPassesItOnInQuarters) {
  test::ControlWindow window;
  auto* list = new FixedTabbedList;
  list->setParent(&window);
  list->setGeometry(0, 0, 160, 60);
  list->SetUnits(7);
  list->Add(QStringLiteral("\tI"));
  list->TabStops().Add(10);
  window.Show();
  EXPECT_EQ(list->WindowTabStops(), std::vector<int>{40});
  EXPECT_EQ(list->PixelTabStops(), std::vector<int>{70});

  const QImage image = test::Render(*list->viewport());
  int first = -1;
  // Inside the focus rectangle's dotted lines.
  for (int x = 1; x < image.width() - 1 && first < 0; ++x)
    for (int y = 1; y < list->ItemHeight() - 1; ++y)
      if (qGray(image.pixel(x, y)) < 100) {
        first = x;
        break;
      }
  EXPECT_GE(first, 70);
  EXPECT_LE(first, 72);
}

}  // namespace
}  // namespace tavrino::rz
