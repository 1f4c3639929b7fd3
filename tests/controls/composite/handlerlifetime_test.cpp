// Every place of these controls where a handler, a menu, a message box or a nested loop may free the control,
// its items or its nodes: the control goes on only with what is still there. Run under the sanitizers, a
// row that touches freed memory stops the program.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "../base/focuswindow.h"
#include "../base/shownwidget.h"
#include "controls/base/popupmenu.h"
#include "controls/composite/calendar.h"
#include "controls/composite/checktree.h"
#include "controls/composite/customizetoolbar.h"
#include "controls/composite/datetimeedit.h"
#include "controls/composite/pagecontrol.h"
#include "controls/composite/tabcontrol.h"
#include "controls/composite/tabsheet.h"
#include "controls/composite/toolbar.h"
#include "controls/composite/toolbarbutton.h"
#include "controls/composite/treeview.h"
#include "controls/widgets/toolbutton.h"
#include "datesettings.h"
#include "platform/system/messagebox.h"
#include "realinput.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rz;
using tavrino::test::ShowAt;

namespace {

// Runs the rows of kRows as separate parameterised tests: a row builds a control, installs a
// handler that deletes the control or one of its nodes, tabs or pages, drives the control by
// mouse, key, focus change or direct call, and then checks what is left. QPointer turns null when
// its widget dies, so a row can ask whether the deletion happened without reading freed memory.
// Handlers are installed after the setup steps that would set them off too early. TreeForm,
// ShownPagesAB, DayPoint and InMenu provide the starting states and actions that rows share.
QPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

// A form holding a tree of nodes R { A { A1 }, B, C } that a handler may free.
template <typename View>
struct TreeForm {
  // Owns the tree as its Qt parent. A handler may still delete the tree first: Qt then takes it
  // off the form's child list, so nothing is deleted twice. Form must stay declared before Tree,
  // whose initialiser uses it.
  std::unique_ptr<QWidget> Form = std::make_unique<QWidget>();
  QPointer<View> Tree = new View(Form.get());
  // Plain pointers that nothing resets when a node is deleted. A row must not follow one after its
  // node is gone, which is why several handlers work on a local copy that they can empty.
  TTreeNode *R, *A, *A1, *B, *C;
  TreeForm() {
    TTreeNodes& items = Tree->Items();
    R = items.AddChild(nullptr, QStringLiteral("R"));
    A = items.AddChild(R, QStringLiteral("A"));
    A1 = items.AddChild(A, QStringLiteral("A1"));
    B = items.AddChild(R, QStringLiteral("B"));
    C = items.AddChild(R, QStringLiteral("C"));
    Tree->setGeometry(0, 0, 200, 150);
    ShowAt(*Form, 200, 150);
    // Opens R so that B has a rectangle on screen for the rows that click it.
    R->Expand(false);
  }
};

// A point of the calendar's day grid that picks Date; null when the grid does not show it.
QPoint DayPoint(TRzCalendar& calendar, TDateTime date) {
  // Needs a calendar that already has its size. The scan runs row by row, so the first hit lies on
  // the top edge of the day's cell, and the 2 pixels added each way move the point off the border.
  const TRect days = calendar.AreaRect(caDays);
  for (int y = days.Top; y < days.Bottom; ++y)
    for (int x = days.Left; x < days.Right; ++x)
      if (calendar.HitTest(x, y) == date) return {x + 2, y + 2};
  // A default QPoint is (0, 0), for which isNull() is true; callers assert on that before they
  // click.
  return {};
}

// Runs Action once the menu that shows next has opened (from inside its loop).
void InMenu(std::function<void(QMenu*)> action) {
  // The zero timer fires at the next turn of an event loop, which is the menu's own loop once the
  // caller has opened it. So this has to be called before the step that opens the menu. Without an
  // open popup the cast gives null and the action is dropped.
  QTimer::singleShot(0, qApp, [action = std::move(action)] {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) action(menu);
  });
}

// A shown page control of two pages, A active, with the close buttons that Show turns on.
TRzPageControl* ShownPagesAB(QWidget& form, void (TRzPageControl::*show)(bool)) {
  // The member pointer chooses which of the two close buttons is turned on, so both close button
  // rows share this setup. The form owns the control unless a handler deletes it earlier.
  auto* control = new TRzPageControl(&form);
  for (const char* caption : {"A", "B"}) {
    auto* sheet = new TRzTabSheet;
    sheet->SetCaption(QString::fromLatin1(caption));
    sheet->SetPageControl(control);
  }
  (control->*show)(true);
  control->setGeometry(0, 0, 300, 150);
  ShowAt(form, 300, 150);
  control->UpdateLayout();
  // No handler is installed yet, so making A active cannot set off the deletion under test.
  control->SetActivePageIndex(0);
  return control;
}

struct Row {
  // Becomes the test's name through the generator at the end, so it must be unique and hold only
  // letters, digits and underscores.
  const char* Name;
  std::function<void()> Run;
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it, a
// failure would show the row as raw bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.Name; }

const Row kRows[] = {
    {"TabCloseButtonOnCloseFreesTheTabControl",
     [] {
       QWidget form;
       QPointer<TRzPageControl> control = ShownPagesAB(form, &TRzPageControl::SetShowCloseButton);
       // The delete is the handler's last act, so no capture is used after it. The bool is left as
       // it came, and the control must not go back to its own members to read the answer.
       control->OnClose = [&](QObject*, bool&) { delete control.data(); };
       QWidget* button = control->CloseButton();
       ASSERT_TRUE(button && button->isVisible());
       QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
       EXPECT_TRUE(control.isNull());
     }},
    {"TabControlOnChangingRemovesTheTabBeingLeft",
     [] {
       // A page control whose handler frees the page being left: the page asked for comes up, by its tab.
       QWidget form;
       auto* control = new TRzPageControl(&form);
       // A QPointer for each page, so that after the handler has freed A its entry is null and a
       // repeated call would delete null, which does nothing.
       std::vector<QPointer<TRzTabSheet>> sheets;
       for (const char* caption : {"A", "B", "C"}) {
         auto* sheet = new TRzTabSheet;
         sheet->SetCaption(QString::fromLatin1(caption));
         sheet->SetPageControl(control);
         sheets.push_back(sheet);
       }
       control->setGeometry(0, 0, 300, 150);
       ShowAt(form, 300, 150);
       control->SetActivePage(sheets[0]);
       control->OnChanging = [&](QObject*, int, bool&) { delete sheets[0].data(); };
       // Asks for C at index 2. The handler frees A during the call, B moves to 0 and C to 1, so
       // the control must end at index 1 with C active; keeping the old number 2 would point past
       // the two tabs left.
       control->SetTabIndex(2);
       EXPECT_EQ(control->Tabs().Count(), 2);
       EXPECT_EQ(control->TabIndex(), 1);
       EXPECT_EQ(control->ActivePage(), sheets[2]);

       // A plain tab control whose handler deletes the tab being left: the tab asked for stays current.
       auto* tabs = new TRzCustomTabControl(&form);
       for (const char* caption : {"A", "B", "C"}) tabs->Tabs().Add(QString::fromLatin1(caption));
       tabs->setGeometry(0, 0, 300, 100);
       // A child added to a form that is already visible stays hidden until it is shown itself.
       tabs->show();
       tabs->SetTabIndex(0);
       // Taken before the deletion, so the later comparison checks that the very same tab object
       // is current and not just that the index fits.
       TRzTabData* wanted = tabs->Tabs()[2];
       tabs->OnChanging = [&](QObject*, int, bool&) {
         tabs->Tabs().Delete(0);
         tabs->Recalculate();
       };
       tabs->SetTabIndex(2);
       // Fatal on a wrong count, because the lines below read Tabs()[1].
       ASSERT_EQ(tabs->Tabs().Count(), 2);
       EXPECT_EQ(tabs->TabIndex(), 1);
       EXPECT_EQ(tabs->Tabs()[1], wanted);
       // One more layout pass over the two tabs left, which would run into a stale reference to
       // the deleted one.
       tabs->UpdateLayout();
     }},
    {"TreeAutoExpandOnChangeDeletesTheNodeLeft",
     [] {
       TreeForm<TRzCustomTreeView> t;
       t.Tree->SetAutoExpand(true);
       t.Tree->SetSelected(t.A);
       TTreeNode* a = t.A;
       t.Tree->OnChange = [&](QObject*, TTreeNode* node) {
         // std::exchange empties the local before Delete runs, so an OnChange raised again during
         // the deletion finds null and does not delete A twice.
         if (node == t.B && a) std::exchange(a, nullptr)->Delete();
       };
       t.Tree->SetSelected(t.B);
       EXPECT_EQ(t.Tree->Selected(), t.B);
       EXPECT_EQ(t.R->Count(), 2);
     }},
    {"TreeOnEditedDeletesTheNode",
     [] {
       TreeForm<TRzCustomTreeView> t;
       int edited = 0;
       t.Tree->OnEdited = [&](QObject*, TTreeNode* node, QString&) { ++edited, node->Delete(); };
       t.Tree->SetSelected(t.B);
       t.Tree->editItem(t.B);
       // Item views create their inline editor as a child of the viewport, so it is looked up
       // there.
       auto* editor = t.Tree->viewport()->findChild<QLineEdit*>();
       ASSERT_TRUE(editor);
       editor->setText(QStringLiteral("renamed"));
       QTest::keyClick(editor, Qt::Key_Return);
       QCoreApplication::sendPostedEvents();  // the delegate commits the edit once the key is done
       EXPECT_EQ(edited, 1);
       EXPECT_EQ(t.R->Count(), 2);
       // The children were A, B, C; with B gone, C moves from position 2 to 1. Its unchanged text
       // also shows that "renamed" did not land on the node that took B's place.
       EXPECT_EQ(t.R->Item(1)->Text(), QStringLiteral("C"));
     }},
    {"TreeFreedInsideItsOwnContextMenu",
     [] {
       // The node's menu handler frees the tree.
       {
         TreeForm<TRzCustomTreeView> t;
         TPopupMenu menu;
         menu.addAction(QStringLiteral("command"));
         t.Tree->SetPopupMenu(&menu);
         // Frees the tree before its menu opens, so no InMenu action is scheduled here to close
         // one.
         t.Tree->OnNodeContextMenu = [&](QObject*, TTreeNode*, QPoint&, QMenu*&) { delete t.Tree.data(); };
         QTest::mouseClick(t.Tree->viewport(), Qt::RightButton, {}, Centre(t.B->DisplayRect(true)));
         EXPECT_TRUE(t.Tree.isNull());
       }
       // A command of the menu frees the tree, from each of the three menu routes.
       const std::function<void(TreeForm<TRzCustomTreeView>&)> routes[] = {
           [](TreeForm<TRzCustomTreeView>& t) {
             QTest::mouseClick(t.Tree->viewport(), Qt::RightButton, {}, Centre(t.B->DisplayRect(true)));
           },
           [](TreeForm<TRzCustomTreeView>& t) {
             // With nothing selected and a click near the bottom of the 150 pixel high tree, this
             // route asks for the menu away from the nodes; the first route clicks B, and the last
             // one uses the keyboard with B selected.
             t.Tree->SetSelected(nullptr);
             QTest::mouseClick(t.Tree->viewport(), Qt::RightButton, {}, QPoint(150, 140));
           },
           [](TreeForm<TRzCustomTreeView>& t) {
             t.Tree->SetSelected(t.B);
             test::x11::MenuKey(t.Tree.data());
           },
       };
       for (const auto& route : routes) {
         TreeForm<TRzCustomTreeView> t;
         // Parented to the form and not to the tree: the menu and its action are still running
         // when the command deletes the tree, so they must not die with it.
         auto* menu = new TPopupMenu(t.Form.get());
         QAction* command = menu->addAction(QStringLiteral("close"));
         QObject::connect(command, &QAction::triggered, [&] { delete t.Tree.data(); });
         t.Tree->SetPopupMenu(menu);
         // Scheduled before the route runs, because the route does not return until the menu has
         // closed. Return on the active action triggers the command that deletes the tree.
         InMenu([command](QMenu* shown) { shown->setActiveAction(command), QTest::keyClick(shown, Qt::Key_Return); });
         route(t);
         EXPECT_TRUE(t.Tree.isNull());
       }
     }},
    {"CheckTreeOnStateChangeDeletesTheNode",
     [] {
       TreeForm<TRzCheckTree> t;
       t.Tree->SetAllNodes(csUnchecked);
       QStringList completed;
       // Deleted once: the deleted node still takes its parent's cascade on its way out.
       TTreeNode* a = t.A;
       t.Tree->OnStateChange = [&](QObject*, TTreeNode* node, TRzCheckState) {
         if (node == a) std::exchange(a, nullptr)->Delete();
       };
       t.Tree->OnCascadeComplete = [&](QObject*, TTreeNode* node) { completed << node->Text(); };
       t.Tree->SetSelected(t.A);
       QTest::keyClick(t.Tree.data(), Qt::Key_Space);
       EXPECT_EQ(t.R->Count(), 2);
       EXPECT_TRUE(completed.isEmpty());  // the node's cascade never completed
       // The same through ItemState.
       TTreeNode* b = t.B;
       t.Tree->OnStateChange = [&](QObject*, TTreeNode* node, TRzCheckState) {
         if (node == b) std::exchange(b, nullptr)->Delete();
       };
       // The index is read now, after A and A1 have gone, since their removal renumbers the nodes
       // behind them. B then deletes itself, leaving C as the only child.
       t.Tree->SetItemState(t.B->AbsoluteIndex(), csChecked);
       ASSERT_EQ(t.R->Count(), 1);
       EXPECT_EQ(t.R->Item(0), t.C);
     }},
    {"CheckTreeSubtreeHandlerDeletesASibling",
     [] {
       // B's handler deletes A, the sibling visited before it: C, now one place up, is still checked.
       TreeForm<TRzCheckTree> t;
       t.Tree->SetAllNodes(csUnchecked);
       TTreeNode* a = t.A;
       t.Tree->OnStateChange = [&](QObject*, TTreeNode* node, TRzCheckState) {
         // A, B, C stand at 0, 1, 2 when B's handler runs; deleting A moves C to 1. A walk that
         // simply went on to position 2 would find nothing there and leave C unchecked.
         if (node == t.B && a) std::exchange(a, nullptr)->Delete();
       };
       t.Tree->ToggleCheckState(t.R);
       ASSERT_EQ(t.R->Count(), 2);
       EXPECT_EQ(t.B->StateIndex(), csChecked);
       EXPECT_EQ(t.C->StateIndex(), csChecked);
       // A node's handler deletes the node itself: the rest goes on.
       t.Tree->SetAllNodes(csUnchecked);
       TTreeNode* b = t.B;
       t.Tree->OnStateChange = [&](QObject*, TTreeNode* node, TRzCheckState) {
         if (node == b) std::exchange(b, nullptr)->Delete();
       };
       t.Tree->ToggleCheckState(t.R);
       ASSERT_EQ(t.R->Count(), 1);
       EXPECT_EQ(t.C->StateIndex(), csChecked);
     }},
    {"ToolbarButtonOnClickFreesTheButton",
     [] {
       QWidget form;
       QPointer<TRzToolbarButton> button = new TRzToolbarButton(&form);
       ShowAt(form, 100, 40);
       button->OnClick = [&](QObject*) { delete button.data(); };
       QTest::mouseClick(button.data(), Qt::LeftButton, {}, QPoint(5, 5));
       EXPECT_TRUE(button.isNull());
     }},
    {"CustomizeDialogWindowFreedWhileItShows",
     [] {
       InstallToolbarCustomizeDialog();
       // Created on the heap without an owner, since the row has it destroyed from within the
       // dialog's loop.
       auto* window = new QWidget;
       window->setAttribute(Qt::WA_DontShowOnScreen);
       const QPointer<QWidget> alive(window);
       auto* toolbar = new TRzToolbar(window);
       new TRzToolButton(toolbar);
       window->show();
       // The timer fires inside the dialog's loop, and deleteLater posted there is carried out by
       // that same loop. Customize therefore returns after its window and toolbar are gone, and
       // the row touches neither again.
       QTimer::singleShot(0, window, [window] { window->deleteLater(); });
       toolbar->Customize(true);
       // A static call, so it needs no toolbar; it takes the installed dialog away again for the
       // tests that follow.
       TRzToolbar::SetCustomizeDialog({});
       EXPECT_TRUE(alive.isNull());
     }},
    {"DateEditFreedDuringItsOutOfRangeMessage",
     [] {
       test::DateSettingsScope dates{EncodeDate(2026, 3, 10)};
       test::FocusWindow window;
       QPointer<TRzDateTimeEdit> edit = new TRzDateTimeEdit(&window);
       auto* other = new QLineEdit(&window);
       edit->show();
       other->show();
       edit->SetMaxDate(EncodeDate(2026, 3, 15));
       // The message box's own loop runs the freeing, as a closing window would.
       SetMessageSink([&](TMsgKind, const QString&, const QString&) {
         delete edit.data();
         return false;
       });
       // The sink above captures this row's edit by reference, so it must not outlive the row. The
       // guard puts back one that records messages and answers with test::NextAnswer.
       const auto restore = qScopeGuard([] {
         SetMessageSink([](TMsgKind kind, const QString& caption, const QString& text) {
           test::Messages().push_back({kind, caption, text});
           return test::NextAnswer;
         });
       });
       edit->setFocus();
       edit->selectAll();
       // 20 March lies past the maximum of 15 March, so leaving the field brings up the message
       // whose sink deletes the edit. The focus must still arrive at the other field.
       QTest::keyClicks(edit.data(), QStringLiteral("20/3/2026"));
       other->setFocus();
       test::FocusWindow::Deliver();
       EXPECT_TRUE(edit.isNull());
       EXPECT_TRUE(other->hasFocus());
     }},
    {"ActiveTabCloseButtonOnCloseFreesTheTabControl",
     [] {
       QWidget form;
       QPointer<TRzPageControl> control = ShownPagesAB(form, &TRzPageControl::SetShowCloseButtonOnActiveTab);
       control->grab();
       control->OnClose = [&](QObject*, bool&) { delete control.data(); };
       QWidget* button = control->ActiveTabCloseButton();
       ASSERT_TRUE(button && button->isVisible());
       QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, 4));
       EXPECT_TRUE(control.isNull());
     }},
    {"CalendarDayPressedOnChangeFreesIt",
     [] {
       QWidget form;
       QPointer<TRzCalendar> calendar = new TRzCalendar(&form);
       calendar->setGeometry(0, 0, 240, 200);
       ShowAt(form, 240, 200);
       calendar->SetDate(EncodeDate(2026, 3, 10));
       // Found before the handler is set. The 18th differs from the current 10th, so pressing it
       // is a real change of date.
       const QPoint at = DayPoint(*calendar, EncodeDate(2026, 3, 18));
       ASSERT_FALSE(at.isNull());
       calendar->OnChange = [&](QObject*) { delete calendar.data(); };
       // A press alone, without a release, because the calendar is already deleted when the press
       // returns.
       QTest::mousePress(calendar.data(), Qt::LeftButton, {}, at);
       EXPECT_TRUE(calendar.isNull());
     }},
    {"CalendarOnTodayOrOnClearFreesIt",
     [] {
       for (const bool today : {true, false}) {
         SCOPED_TRACE(today ? "today" : "clear");
         QWidget form;
         QPointer<TRzCalendar> calendar = new TRzCalendar(&form);
         calendar->SetDate(EncodeDate(2026, 3, 10));
         // One handler serves both events, which share a signature; the trace names the branch
         // that failed.
         const auto free = [&](QObject*, bool&) { delete calendar.data(); };
         if (today) {
           calendar->OnToday = free;
           calendar->Today();
         } else {
           calendar->OnClear = free;
           calendar->Clear();
         }
         EXPECT_TRUE(calendar.isNull());
       }
     }},
    {"DateEditOnDateTimeChangeFreesIt",
     [] {
       test::DateSettingsScope dates{EncodeDate(2026, 3, 10)};
       QWidget form;
       QPointer<TRzDateTimeEdit> edit = new TRzDateTimeEdit(&form);
       edit->OnDateTimeChange = [&](QObject*, TDateTime) { delete edit.data(); };
       // The handler is already installed, so this first date given to the edit is itself the
       // change that frees it, inside the setter.
       edit->SetDate(EncodeDate(2026, 3, 12));
       EXPECT_TRUE(edit.isNull());
     }},
    {"DateEditOnInvalidDateFreesItOnLeaving",
     [] {
       test::DateSettingsScope dates{EncodeDate(2026, 3, 10)};
       test::FocusWindow window;
       QPointer<TRzDateTimeEdit> edit = new TRzDateTimeEdit(&window);
       auto* other = new QLineEdit(&window);
       edit->show();
       other->show();
       edit->OnInvalidDate = [&](QObject*, bool&, bool&, TDateTime&) { delete edit.data(); };
       edit->setFocus();
       // 40 is neither a day nor a month, so the text is no date in whichever order the two are
       // read.
       edit->setText(QStringLiteral("40/40/2026"));
       other->setFocus();
       test::FocusWindow::Deliver();
       EXPECT_TRUE(edit.isNull());
     }},
};

class CompositeHandlerLifetime : public ::testing::TestWithParam<Row> {};

TEST_P(CompositeHandlerLifetime, GoesOnOnlyWithWhatIsStillThere) { GetParam().Run(); }

// Makes one test per row, so a row that stops the program under the sanitizers is identified by
// its own name.
INSTANTIATE_TEST_SUITE_P(Sites, CompositeHandlerLifetime, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.Name); });

}  // namespace
