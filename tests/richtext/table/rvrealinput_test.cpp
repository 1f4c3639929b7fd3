// The viewer, the editor and a table cell's editor under a user's keyboard and mouse: each case runs again in a
// child on a virtual X display, where XTEST makes the server produce the events a real keyboard and mouse would,
// and Qt reads them from the display as it reads a user's. What the tests of single events send is held to
// what the window system sends here.
#include <gtest/gtest.h>

#include <QDrag>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "rvtableedithost.h"
#include "richtext/base/rvstrings.h"
#include "richtext/viewer/rvrvdata.h"
#include "virtualx11.h"
#include "xtestinput.h"

namespace tavrino::rv::test {
namespace {

namespace xtest = tavrino::test::xtest;
using tavrino::test::OnX11;
using tavrino::test::RunOnVirtualX11;
using xtest::WaitUntil;

// Runs the case in a child on a virtual display; true in that child, where the case goes on.
bool OnTheDisplay(const char* test) {
  if (!OnX11()) {
    RunOnVirtualX11(QString::fromLatin1(test));
    return false;
  }
  EXPECT_TRUE(xtest::Available()) << "the display has no XTEST";
  return xtest::Available();
}

// The control as a window of its own on the display, active, so the keys reach it.
bool OnScreen(QWidget& w) {
  w.hide();
  w.setAttribute(Qt::WA_DontShowOnScreen, false);
  w.move(40, 40);
  w.resize(360, 200);
  w.show();
  w.activateWindow();
  w.setFocus();
  return QTest::qWaitForWindowExposed(&w) && WaitUntil([&] { return QApplication::activeWindow() == &w; });
}

// The middle of the character ch of item itemNo in the fixed-metric sheet (8 dots a character).
QPoint CharAt(TCustomDaruZade& control, int itemNo, int ch) {
  int left = 0, top = 0;
  control.RVData->GetItemClientCoords(itemNo, left, top);
  return QPoint(left + ch * 8 + 4, top + 6);
}

QString Text(TCustomDaruZade& control) {
  QString s;
  for (int i = 0; i < control.RVData->ItemCount(); ++i) {
    if (i > 0 && control.RVData->IsParaStart(i)) s += QLatin1Char('|');
    s += control.RVData->GetItemTextW(i);
  }
  return s;
}

// Clicks at p of w as a user's mouse makes them, awaited. The pointer comes from farther than the double-click
// distance, so the clicks before are no part of these.
void ClicksAt(QWidget* w, QPoint p, int count) {
  EXPECT_TRUE(xtest::MoveToAwaited(w, p + QPoint(0, 60)));
  EXPECT_TRUE(xtest::MoveToAwaited(w, p));
  xtest::Clicks(count);
  EXPECT_TRUE(xtest::Settle());
}

void KeyAwaited(uint32_t keysym, std::initializer_list<uint32_t> held = {}) {
  xtest::Key(keysym, held);
  EXPECT_TRUE(xtest::Settle());
}

TEST(RVRealInput, TheEditorTypesSelectsWordsAndLinesAndTypesOverTheSelection) {
  if (!OnTheDisplay("RVRealInput.TheEditorTypesSelectsWordsAndLinesAndTypesOverTheSelection")) return;
  {
    TEditor ed;
    ed.Data().AddNL("", 0, 0);
    ed.Format();
    ed.Caret(0, 1);
    ASSERT_TRUE(OnScreen(ed));
    xtest::MoveTo(ed.viewport(), QPoint(300, 150));
    xtest::Type("alpha beta gamma");
    ASSERT_TRUE(WaitUntil([&] { return Text(ed) == "alpha beta gamma"; })) << Text(ed).toStdString();
    ClicksAt(ed.viewport(), CharAt(ed, 0, 7), 2);
    EXPECT_EQ(ed.GetSelTextW(), "beta") << "a double click selects the word";
    ClicksAt(ed.viewport(), CharAt(ed, 0, 7), 3);
    EXPECT_EQ(ed.GetSelTextW(), "alpha beta gamma") << "a triple click selects the paragraph";
  }
  // A word double-clicked, then a key typed over it; each in an editor of its own, since a press soon after
  // a double click is the third of a triple click.
  struct Case {
    const char* name;
    int item, ch;
    const char* word;
    uint32_t key;
    std::initializer_list<uint32_t> held;
    const char* after;
  };
  const Case cases[] = {
      {"Shift+Tab: the spaces of a tab", 0, 7, "beta", xtest::XK_Tab, {xtest::XK_Shift_L}, "alpha      gamma|one two"},
      {"Tab", 0, 12, "gamma", xtest::XK_Tab, {}, "alpha beta     |one two"},
      {"Enter: a new paragraph", 0, 1, "alpha", xtest::XK_Return, {}, "| beta gamma|one two"},
      {"keypad Enter, as Enter", 1, 5, "two", xtest::XK_KP_Enter, {}, "alpha beta gamma|one |"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEditor ed;
    ed.StyleSheet->SpacesInTab = 4;
    ed.Data().AddNL("alpha beta gamma", 0, 0);
    ed.Data().AddNL("one two", 0, 0);
    ed.Format();
    ASSERT_TRUE(OnScreen(ed));
    ClicksAt(ed.viewport(), CharAt(ed, c.item, c.ch), 2);
    ASSERT_EQ(ed.GetSelTextW(), c.word);
    KeyAwaited(c.key, c.held);
    EXPECT_EQ(Text(ed), c.after);
  }
}

TEST(RVRealInput, TheViewerSelectsWordsAndLinesAndOpensOneMenuByTheRightButtonOrTheMenuKey) {
  if (!OnTheDisplay("RVRealInput.TheViewerSelectsWordsAndLinesAndOpensOneMenuByTheRightButtonOrTheMenuKey"))
    return;
  TViewer v;
  v.Options |= rvoDblClickSelectsWord | rvoAllowSelection;
  v.AddNL(QStringLiteral("one two three"), 0, 0);
  v.AddNL(QStringLiteral("next"), 0, 0);
  v.Format();
  QMenu menu;
  v.PopupMenu = &menu;
  menu.addAction(QStringLiteral("item"));
  int shown = 0;
  QObject::connect(&menu, &QMenu::aboutToShow, [&] { ++shown; });
  QList<QPoint> asked;
  v.OnContextPopup = [&](TCustomDaruZade*, QPoint p, bool&) { asked << p; };
  ASSERT_TRUE(OnScreen(v));

  ClicksAt(v.viewport(), CharAt(v, 0, 5), 2);
  EXPECT_EQ(v.GetSelTextW(), "two");
  ClicksAt(v.viewport(), CharAt(v, 0, 5), 3);
  EXPECT_EQ(v.GetSelTextW(), "one two three");

  const QPoint at = CharAt(v, 1, 1);
  xtest::MoveTo(v.viewport(), at);
  xtest::Clicks(1, xtest::Right);
  ASSERT_TRUE(WaitUntil([&] { return menu.isVisible(); }));
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(asked, QList<QPoint>{at});
  xtest::Key(xtest::XK_Escape);
  ASSERT_TRUE(WaitUntil([&] { return !menu.isVisible(); }));

  v.activateWindow();
  ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == &v; }));
  xtest::Key(xtest::XK_Menu);
  ASSERT_TRUE(WaitUntil([&] { return menu.isVisible(); }));
  EXPECT_TRUE(xtest::Settle());
  EXPECT_EQ(shown, 2) << "one menu for the menu key";
  EXPECT_EQ(asked, (QList<QPoint>{at, QPoint(-1, -1)}));
  menu.hide();
}

class RVRealInputCell : public RVTableEdit {};

TEST_F(RVRealInputCell, ACellOpensSelectsWordsAndLinesTabsAndOpensOneMenu) {
  if (!OnTheDisplay("RVRealInputCell.ACellOpensSelectsWordsAndLinesTabsAndOpensOneMenu")) return;
  TRVTableItemInfo* t = Insert(2, 2, true, [](TRVTableItemInfo& table) {
    SetCellText(table.GetCell(0, 0), QStringLiteral("abc def"));
  });
  ed.Format();
  ASSERT_TRUE(OnScreen(ed));
  // Where "abc" stands, learnt from an editor opened on the cell and closed again.
  t->EditCell(0, 0);
  ASSERT_NE(Editor(t), nullptr);
  const QPoint at = ed.viewport()->mapFromGlobal(
      Editor(t)->viewport()->mapToGlobal(QPoint(Editor(t)->LeftMargin + 8 + 4, Editor(t)->TopMargin + 4)));
  data.DestroyInplaceEditor();
  Settle();
  ASSERT_EQ(Editor(t), nullptr);

  ClicksAt(ed.viewport(), at, 2);
  TRVTableInplaceEdit* cell = Editor(t);
  ASSERT_NE(cell, nullptr) << "the first press opened the cell";
  EXPECT_EQ(cell->GetSelTextW(), "abc") << "the second click, on the cell's editor, selected the word";
  data.DestroyInplaceEditor();
  Settle();
  ClicksAt(ed.viewport(), at, 3);
  ASSERT_NE(Editor(t), nullptr);
  EXPECT_EQ(Editor(t)->GetSelTextW(), "abc def") << "the third click selected the line";

  int r = -1, c = -1;
  KeyAwaited(xtest::XK_Tab);
  ASSERT_NE(Editor(t, &r, &c), nullptr);
  EXPECT_EQ(std::make_pair(r, c), std::make_pair(0, 1)) << "Tab went on to the next cell";
  KeyAwaited(xtest::XK_Tab, {xtest::XK_Shift_L});
  ASSERT_NE(Editor(t, &r, &c), nullptr);
  EXPECT_EQ(std::make_pair(r, c), std::make_pair(0, 0)) << "Shift+Tab went back";
  EXPECT_EQ(CellText(*t, 0, 0), "abc def");
  EXPECT_EQ(CellText(*t, 0, 1), "0.1");

  QMenu menu;
  menu.addAction(QStringLiteral("item"));
  ed.PopupMenu = &menu;
  int shown = 0;
  QObject::connect(&menu, &QMenu::aboutToShow, [&] { ++shown; });
  xtest::MoveTo(ed.viewport(), at);
  xtest::Clicks(1, xtest::Right);
  ASSERT_TRUE(WaitUntil([&] { return menu.isVisible(); }));
  EXPECT_TRUE(xtest::Settle());
  EXPECT_EQ(shown, 1);
  menu.hide();
  ed.PopupMenu = nullptr;
}

// A word dragged with the mouse to the end of the line moves there: the drag runs its own event loop, and the
// pointer goes on only once it has started.
TEST(RVRealInput, AWordDraggedToTheEndOfTheLineMovesThere) {
  if (!OnTheDisplay("RVRealInput.AWordDraggedToTheEndOfTheLineMovesThere")) return;
  TEditor ed;
  ed.Data().AddNL("alpha beta gamma", 0, 0);
  ed.Format();
  ASSERT_TRUE(OnScreen(ed));
  // Selected by the program: a press soon after a double click would be the third of a triple click.
  ed.SetSelectionBounds(0, 1, 0, 6);
  ASSERT_EQ(ed.GetSelTextW(), "alpha");
  const QPoint end = CharAt(ed, 0, 15) + QPoint(6, 0);
  // Once the drag's loop runs, the pointer goes to the end of the line and lets go.
  bool dropped = false;
  QTimer follow;
  QObject::connect(&follow, &QTimer::timeout, [&] {
    if (dropped || !ed.findChild<QDrag*>()) return;
    dropped = true;
    for (int step = 1; step <= 4; ++step)
      xtest::MoveTo(ed.viewport(), CharAt(ed, 0, 2) + (end - CharAt(ed, 0, 2)) * step / 4);
    xtest::Release(xtest::Left);
  });
  follow.start(20);
  xtest::MoveTo(ed.viewport(), CharAt(ed, 0, 2));
  xtest::Press(xtest::Left);
  xtest::MoveTo(ed.viewport(), CharAt(ed, 0, 2) + QPoint(10, 0));
  xtest::MoveTo(ed.viewport(), CharAt(ed, 0, 2) + QPoint(20, 0));
  ASSERT_TRUE(WaitUntil([&] { return Text(ed) == " beta gammaalpha"; })) << Text(ed).toStdString();
  EXPECT_TRUE(dropped);
}

}  // namespace
}  // namespace tavrino::rv::test
