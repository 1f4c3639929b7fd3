#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <functional>

#include "../base/shownwidget.h"
#include "controls/composite/checktree.h"
#include "controls/composite/datetimeedit.h"
#include "controls/composite/pagecontrol.h"
#include "controls/composite/tabsheet.h"
#include "controls/composite/trackbar.h"
#include "controls/composite/treeview.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/listbox.h"
#include "controls/widgets/listview.h"
#include "controls/widgets/memo.h"
#include "controls/widgets/panel.h"
#include "controls/widgets/spinedit.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rz;
using tavrino::test::Grab;
using tavrino::test::ShowAt;

namespace {

// A page control with pages A, B and C on a form, its events recorded.
struct Pages {
  QWidget Form;
  TRzPageControl* Control = nullptr;
  std::vector<QPointer<TRzTabSheet>> Sheets;  // closed pages become none
  QStringList Events;
  bool Refuse = false;

  explicit Pages(bool tabsVisible = true, int count = 3) {
    Form.setProperty("Color", int(clBtnFace));
    Control = new TRzPageControl(&Form);
    for (int i = 0; i < count; ++i) {
      auto* sheet = new TRzTabSheet;
      sheet->SetCaption(QString(QChar(u'A' + i)));
      sheet->SetTabVisible(tabsVisible);
      sheet->SetPageControl(Control);
      Sheets.push_back(sheet);
    }
    Control->OnChanging = [this](QObject*, int index, bool& allow) {
      Events << QStringLiteral("changing %1").arg(index);
      allow = !Refuse;
    };
    Control->OnChange = [this](QObject*) { Events << QStringLiteral("change"); };
    Control->OnPageChange = [this](QObject*) { Events << QStringLiteral("page change"); };
  }
  void Show(int w = 300, int h = 150) {
    ShowAt(Form, w, h);
    Control->setGeometry(0, 0, w, h);
    Control->UpdateLayout();
  }
  QPoint TabCentre(int index) const {
    const TRect r = Control->TabClientRect(index);
    return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  // Which pages are visible, as letters.
  QString Visible() const {
    QString out;
    for (size_t i = 0; i < Sheets.size(); ++i)
      if (Sheets[i] && !Sheets[i]->isHidden()) out += QChar(u'A' + int(i));
    return out;
  }
};

// Only the tab control's own keys turn its pages: an arrow a control on a page leaves unused goes no further
// than the form.
TEST(PageControlTabs, KeysAControlOnAPageLeavesDoNotTurnThePage) {
  Pages p;
  auto* edit = new QLineEdit(p.Sheets[1]);
  p.Show();
  QApplication::setActiveWindow(&p.Form);
  p.Control->SetActivePage(p.Sheets[1]);
  edit->setFocus();
  ASSERT_TRUE(edit->hasFocus());
  p.Events.clear();
  for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End}) {
    QTest::keyClick(edit, key);
    EXPECT_EQ(p.Control->ActivePage(), p.Sheets[1]) << key;
  }
  EXPECT_TRUE(p.Events.isEmpty());
  // Focused itself, the control still turns them.
  p.Control->setFocus();
  QTest::keyClick(p.Control, Qt::Key_Right);
  EXPECT_EQ(p.Control->ActivePage(), p.Sheets[2]);
}

// Turning the page from a control on it takes the focus into the new page, whatever turned it: keys, or a
// click on a tab with either button.
TEST(PageControlTabs, TurningThePageFromAControlOnItFocusesTheNewPage) {
  const struct {
    const char* Name;
    std::function<void(Pages&, QLineEdit*)> Turn;
  } roads[] = {
      {"Ctrl+Tab", [](Pages&, QLineEdit* from) { QTest::keyClick(from, Qt::Key_Tab, Qt::ControlModifier); }},
      {"left click", [](Pages& p, QLineEdit*) { QTest::mouseClick(p.Control, Qt::LeftButton, {}, p.TabCentre(1)); }},
      {"right click", [](Pages& p, QLineEdit*) { QTest::mouseClick(p.Control, Qt::RightButton, {}, p.TabCentre(1)); }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.Name);
    Pages p;
    std::vector<QLineEdit*> edits;
    for (auto& sheet : p.Sheets) edits.push_back(new QLineEdit(sheet));
    p.Show();
    QApplication::setActiveWindow(&p.Form);
    p.Control->SetActivePage(p.Sheets[0]);
    edits[0]->setFocus();
    ASSERT_TRUE(edits[0]->hasFocus());
    road.Turn(p, edits[0]);
    EXPECT_EQ(p.Control->ActivePage(), p.Sheets[1]);
    EXPECT_TRUE(edits[1]->hasFocus());
  }
}

// A control that wants every key (the rich-text editor types a tab on Ctrl+Tab) and says so, as Qt asks of a
// control that takes a key a shortcut could have.
struct WantsEveryKey : QWidget {
  using QWidget::QWidget;
  QStringList Typed;
  bool event(QEvent* event) override {
    if (event->type() == QEvent::ShortcutOverride) {
      event->accept();
      return true;
    }
    return QWidget::event(event);
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
      Typed << QKeySequence(event->keyCombination()).toString();
    event->accept();
  }
};

// Ctrl+Tab turns the page from the controls the application puts on pages, which leave the key unused; a
// control that takes the key keeps it.
TEST(PageControlTabs, CtrlTabTurnsThePageUnlessTheFocusedControlTakesIt) {
  const struct {
    const char* Name;
    std::function<QWidget*(QWidget*)> Make;
    bool Turns;
  } controls[] = {
      {"list combo box",
       [](QWidget* page) {
         auto* box = new TRzComboBox(page);
         box->SetStyle(csDropDownList);
         box->addItems({"one", "two"});
         return box;
       },
       true},
      {"editable combo box", [](QWidget* page) { return new TRzComboBox(page); }, true},
      {"edit", [](QWidget* page) { return new TRzEdit(page); }, true},
      {"spin edit", [](QWidget* page) { return new TRzSpinEdit(page); }, true},
      {"memo", [](QWidget* page) { return new TRzMemo(page); }, true},
      {"a control that takes the key",
       [](QWidget* page) {
         auto* w = new WantsEveryKey(page);
         w->setFocusPolicy(Qt::StrongFocus);
         return w;
       },
       false},
  };
  for (const auto& k : controls) {
    SCOPED_TRACE(k.Name);
    Pages p;
    QWidget* control = k.Make(p.Sheets[0]);
    control->setGeometry(10, 10, 100, 22);
    p.Show();
    QApplication::setActiveWindow(&p.Form);
    p.Control->SetActivePage(p.Sheets[0]);
    control->setFocus();
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused == control || control->isAncestorOf(focused));
    QTest::keyClick(focused, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(p.Control->ActivePage(), p.Sheets[k.Turns ? 1 : 0]);
    if (auto* taker = dynamic_cast<WantsEveryKey*>(control)) {
      EXPECT_EQ(taker->Typed, QStringList{"Ctrl+Tab"});
    }
  }
}

// A page control on a page of another: Ctrl+Tab turns the one that holds the focus most closely, in both
// directions, whether the outer one shows its tabs or not (the main window's area pages).
TEST(PageControlTabs, CtrlTabTurnsTheInnermostPageControl) {
  for (bool outerTabs : {true, false}) {
    SCOPED_TRACE(outerTabs ? "outer tabs shown" : "outer tabs hidden");
    Pages outer(outerTabs, 2);
    outer.Show(400, 300);
    outer.Control->SetActivePage(outer.Sheets[0]);
    auto* inner = new TRzPageControl(outer.Sheets[0]);
    std::vector<QLineEdit*> edits;
    for (int i = 0; i < 3; ++i) {
      auto* sheet = new TRzTabSheet;
      sheet->SetCaption(QString(QChar(u'a' + i)));
      sheet->SetPageControl(inner);
      edits.push_back(new QLineEdit(sheet));
    }
    inner->setGeometry(5, 5, 300, 200);
    inner->SetActivePage(inner->PageAt(0));
    inner->show();
    QApplication::setActiveWindow(&outer.Form);
    const struct {
      Qt::KeyboardModifiers Modifiers;
      int To;
    } steps[] = {{Qt::ControlModifier, 1}, {Qt::ControlModifier, 2}, {Qt::ControlModifier | Qt::ShiftModifier, 1},
                 {Qt::ControlModifier, 2}, {Qt::ControlModifier, 0}};
    for (const auto& step : steps) {
      QLineEdit* focused = edits[size_t(inner->ActivePageIndex())];
      focused->setFocus();
      ASSERT_TRUE(focused->hasFocus());
      QTest::keyClick(focused, Qt::Key_Tab, step.Modifiers);
      EXPECT_EQ(inner->ActivePageIndex(), step.To);
      EXPECT_EQ(outer.Control->ActivePage(), outer.Sheets[0]);
    }
  }
}

// The main window's way: every tab hidden, pages switched by ActivePage.
TEST(PageControlHiddenTabs, ActivePageSwapsPagesFiringOnlyPageChange) {
  Pages p(false, 2);
  p.Show(300, 150);
  p.Control->SetActivePage(p.Sheets[0]);
  EXPECT_EQ(p.Visible(), QStringLiteral("A"));
  EXPECT_EQ(p.Control->TabIndex(), -1);
  EXPECT_EQ(p.Control->Tabs().Count(), 0);
  // The page fills the card inside its frame and shadow.
  EXPECT_EQ(p.Control->DisplayRect(), (TRect{1, 1, 297, 147}));
  EXPECT_EQ(p.Sheets[0]->geometry(), QRect(1, 1, 296, 146));

  p.Events.clear();
  p.Control->SetActivePage(p.Sheets[1]);
  EXPECT_EQ(p.Visible(), QStringLiteral("B"));
  EXPECT_EQ(p.Control->ActivePage(), p.Sheets[1]);
  EXPECT_EQ(p.Control->TabIndex(), -1);
  EXPECT_EQ(p.Events, (QStringList{"page change"}));
  EXPECT_EQ(p.Sheets[1]->geometry(), QRect(1, 1, 296, 146));

  // Ctrl+Tab finds no page with a visible tab: nothing changes.
  QApplication::setActiveWindow(&p.Form);
  p.Control->setFocus();
  p.Events.clear();
  QTest::keyClick(p.Control, Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(p.Control->ActivePage(), p.Sheets[1]);
  EXPECT_TRUE(p.Events.isEmpty());
  Grab(p.Form).save(test::OutputPath(QStringLiteral("pagecontrol-hidden-tabs.png")));
}

TEST(PageControlHiddenTabs, FocusGoesIntoTheVisiblePage) {
  Pages p(false, 2);
  auto* edit = new QLineEdit(p.Sheets[1]);
  p.Show();
  p.Control->SetActivePage(p.Sheets[1]);
  QApplication::setActiveWindow(&p.Form);
  p.Control->setFocus();
  QCoreApplication::processEvents();
  EXPECT_TRUE(edit->hasFocus());
}

TEST(PageControlHiddenTabs, LoadingShowsTheStoredPageWithoutEvents) {
  Pages p(false, 3);
  p.Control->Loading = true;
  p.Control->SetActivePage(p.Sheets[2]);
  EXPECT_EQ(p.Visible(), QString());
  p.Control->Loaded();
  EXPECT_EQ(p.Visible(), QStringLiteral("C"));
  EXPECT_EQ(p.Control->ActivePage(), p.Sheets[2]);
  EXPECT_TRUE(p.Events.isEmpty());
  // A default page replaces the stored one.
  Pages q(false, 3);
  q.Control->Loading = true;
  q.Control->SetActivePage(q.Sheets[2]);
  q.Control->SetActivePageDefault(q.Sheets[0]);
  q.Control->Loaded();
  EXPECT_EQ(q.Visible(), QStringLiteral("A"));
}

TEST(PageControlTabs, ActivePageRunsTheChangeProtocol) {
  Pages p;
  p.Show();
  p.Control->SetActivePage(p.Sheets[0]);
  p.Events.clear();
  p.Control->SetActivePage(p.Sheets[2]);
  EXPECT_EQ(p.Events, (QStringList{"changing 2", "change", "page change"}));
  EXPECT_EQ(p.Control->TabIndex(), 2);
  EXPECT_EQ(p.Visible(), QStringLiteral("C"));

  // A refusal leaves one page visible, the one that was active.
  p.Refuse = true;
  p.Events.clear();
  p.Control->SetActivePage(p.Sheets[1]);
  EXPECT_EQ(p.Events, (QStringList{"changing 1"}));
  EXPECT_EQ(p.Control->ActivePage(), p.Sheets[2]);
  EXPECT_EQ(p.Control->TabIndex(), 2);
  EXPECT_EQ(p.Visible(), QStringLiteral("C"));
  p.Refuse = false;

  // ActivePageIndex outside the pages only clears TabIndex.
  p.Control->SetActivePageIndex(-1);
  EXPECT_EQ(p.Control->TabIndex(), -1);
  EXPECT_EQ(p.Control->ActivePage(), p.Sheets[2]);
  EXPECT_EQ(p.Visible(), QStringLiteral("C"));
  p.Control->SetActivePageIndex(0);
  EXPECT_EQ(p.Control->ActivePage(), p.Sheets[0]);

  // Clicking a tab switches the page.
  const TRect r = p.Control->TabClientRect(1);
  QTest::mouseClick(p.Control, Qt::LeftButton, Qt::NoModifier, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2 + 1));
  EXPECT_EQ(p.Control->ActivePage(), p.Sheets[1]);
  EXPECT_EQ(p.Visible(), QStringLiteral("B"));
}

// A page shown from outside the page control becomes its active page through the change protocol, the
// active page stays shown, and a page's Visible is its own flag, not whether it is on screen.
TEST(PageControlTabs, ShowingAPageMakesItTheActivePage) {
  Pages p;
  p.Show();
  p.Control->SetActivePage(p.Sheets[0]);
  p.Events.clear();
  p.Sheets[2]->show();
  EXPECT_EQ(p.Events, (QStringList{"changing 2", "change", "page change"}));
  EXPECT_EQ(p.Control->ActivePage(), p.Sheets[2]);
  EXPECT_EQ(p.Control->TabIndex(), 2);
  EXPECT_EQ(p.Visible(), QStringLiteral("C"));

  p.Refuse = true;
  p.Sheets[1]->show();
  EXPECT_EQ(p.Control->ActivePage(), p.Sheets[2]);
  EXPECT_EQ(p.Visible(), QStringLiteral("C"));
  p.Refuse = false;

  p.Sheets[2]->hide();
  EXPECT_EQ(p.Control->ActivePage(), p.Sheets[2]);
  EXPECT_EQ(p.Visible(), QStringLiteral("C"));

  p.Control->hide();
  EXPECT_TRUE(p.Sheets[2]->Visible());
  EXPECT_FALSE(p.Sheets[1]->Visible());
  EXPECT_FALSE(p.Sheets[2]->isVisible());
}

TEST(PageControlTabs, TabsCountOnlyPagesWithVisibleTabs) {
  Pages p(true, 4);
  p.Show();
  p.Control->SetActivePage(p.Sheets[3]);
  EXPECT_EQ(p.Sheets[3]->TabIndex(), 3);
  p.Sheets[1]->SetTabVisible(false);
  EXPECT_EQ(p.Sheets[1]->TabIndex(), -1);
  EXPECT_EQ(p.Sheets[3]->TabIndex(), 2);
  EXPECT_EQ(p.Control->Tabs().Count(), 3);
  EXPECT_EQ(p.Control->TabIndex(), 2);
  EXPECT_EQ(p.Control->ActivePage(), p.Sheets[3]);
  EXPECT_EQ(p.Control->PageForTab(1), p.Sheets[2]);
  EXPECT_EQ(p.Control->PageForTab(-1), nullptr);
  EXPECT_EQ(p.Control->Tabs()[1]->Caption, QStringLiteral("C"));

  // Renumbering is no change of page: TabIndex follows the active page's tab without asking OnChanging, so
  // a handler that refuses every change cannot leave it on another page's tab.
  for (bool refuse : {false, true}) {
    SCOPED_TRACE(refuse ? "refusing" : "allowing");
    p.Refuse = refuse;
    p.Events.clear();
    p.Sheets[0]->SetTabVisible(false);
    EXPECT_EQ(p.Control->TabIndex(), 1);
    EXPECT_EQ(p.Control->PageForTab(p.Control->TabIndex()), p.Sheets[3]);
    p.Sheets[0]->SetTabVisible(true);
    EXPECT_EQ(p.Control->TabIndex(), 2);
    EXPECT_EQ(p.Control->PageForTab(p.Control->TabIndex()), p.Sheets[3]);
    EXPECT_EQ(p.Events, QStringList{});
    p.Control->UpdateLayout();
    EXPECT_EQ(p.Control->TabIndex(), 2);
    EXPECT_EQ(p.Control->ActivePage(), p.Sheets[3]);
  }
  p.Refuse = false;

  // Ctrl+Tab and Ctrl+Shift+Tab cycle through pages with visible tabs, wrapping.
  QApplication::setActiveWindow(&p.Form);
  p.Control->setFocus();
  const struct {
    Qt::KeyboardModifiers Modifiers;
    int Expected;
  } steps[] = {{Qt::ControlModifier, 0}, {Qt::ControlModifier, 2}, {Qt::ControlModifier | Qt::ShiftModifier, 0},
               {Qt::ControlModifier | Qt::ShiftModifier, 3}};
  for (const auto& s : steps) {
    QTest::keyClick(p.Control, Qt::Key_Tab, s.Modifiers);
    EXPECT_EQ(p.Control->ActivePage(), p.Sheets[size_t(s.Expected)]) << s.Expected;
  }
}

TEST(PageControlTabs, MakeControlVisibleShowsThePageHoldingIt) {
  Pages p;
  auto* edit = new QLineEdit(p.Sheets[2]);
  p.Show();
  p.Control->SetActivePage(p.Sheets[0]);
  p.Control->MakeControlVisible(edit);
  EXPECT_EQ(p.Control->ActivePage(), p.Sheets[2]);
  QLineEdit elsewhere;
  p.Control->MakeControlVisible(&elsewhere);
  EXPECT_EQ(p.Control->ActivePage(), p.Sheets[0]);
  p.Control->HideAllTabs();
  EXPECT_EQ(p.Control->Tabs().Count(), 0);
  EXPECT_EQ(p.Control->TabIndex(), -1);
  EXPECT_EQ(p.Control->ActivePage(), p.Sheets[0]);
  p.Control->ShowAllTabs();
  EXPECT_EQ(p.Control->TabIndex(), 0);
}

TEST(PageControlTabs, PageIndexMovesPagesWithinRange) {
  Pages p(true, 2);
  std::vector<std::pair<int, int>> moves;
  p.Control->OnTabOrderChange = [&](QObject*, int from, int to) { moves.emplace_back(from, to); };
  try {
    p.Sheets[0]->SetPageIndex(5);
    FAIL() << "no error";
  } catch (const ERzTabControlError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("5 is an invalid PageIndex value. PageIndex must be between 0 and 1"));
  }
  EXPECT_EQ(p.Sheets[0]->PageIndex(), 0);
  p.Sheets[0]->SetPageIndex(1);
  EXPECT_EQ(p.Control->PageAt(0), p.Sheets[1]);
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{0, 1}}));
  EXPECT_EQ(p.Control->Tabs()[0]->Caption, QStringLiteral("B"));
  EXPECT_THROW(p.Sheets[0]->SetVisible(true), ERzTabControlError);
  TRzTabSheet loose;
  EXPECT_EQ(loose.PageIndex(), -1);
}

TEST(PageControlTabs, ClosingTheActivePageSelectsTheTabBefore) {
  Pages p(true, 3);
  p.Control->OnClose = [](QObject*, bool& allow) { allow = true; };
  p.Show();
  p.Control->SetActivePage(p.Sheets[2]);
  p.Control->CloseActiveTab();
  EXPECT_EQ(p.Control->PageCount(), 2);
  EXPECT_EQ(p.Control->ActivePage(), p.Sheets[1]);
  EXPECT_EQ(p.Control->TabIndex(), 1);
  EXPECT_EQ(p.Visible(), QStringLiteral("B"));
  p.Control->SetActivePage(p.Sheets[0]);
  p.Control->CloseActiveTab();
  EXPECT_EQ(p.Control->ActivePage(), p.Sheets[1]);
  EXPECT_EQ(p.Control->TabIndex(), 0);
}

TEST(PageControlTabs, APageColourOtherThanTheControlsTurnsColouredTabsOn) {
  Pages p;
  EXPECT_FALSE(p.Control->UseColoredTabs());
  p.Sheets[1]->SetColor(clBtnFace);
  EXPECT_FALSE(p.Control->UseColoredTabs());
  p.Sheets[1]->SetColor(clYellow);
  EXPECT_TRUE(p.Control->UseColoredTabs());
  EXPECT_EQ(p.Control->Tabs()[1]->Color, clYellow);
  // Turning it off brings every page back to the control's colour.
  p.Control->SetUseColoredTabs(false);
  EXPECT_EQ(p.Sheets[1]->Color(), p.Control->Color());
}

TEST(PageControlTabs, ThePageColourReachesWhatLiesOnThePage) {
  Pages p;
  auto* panel = new TRzPanel(p.Sheets[0]);
  panel->SetParentColor(true);
  p.Control->SetColor(clAqua);  // every page follows the control, and the panel its page
  EXPECT_EQ(p.Sheets[0]->Color(), clAqua);
  EXPECT_EQ(panel->Color(), clAqua);
  p.Sheets[0]->SetColor(clYellow);
  EXPECT_EQ(panel->Color(), clYellow);
}


// While the button that went down on a control is held, Qt hands that control the presses of the other buttons
// and gives it the focus for them, even after its page was turned away. A control on a hidden page passes
// such a focus on, as a focused control does when it is hidden, whatever its kind.
TEST(PageControlHiddenPage, AControlOnAPageTurnedAwayTakesNoFocusFromAHandedOverClick) {
  const std::vector<std::pair<const char*, std::function<QWidget*(QWidget*)>>> kinds = {
      {"check tree", [](QWidget* p) { return new TRzCheckTree(p); }},
      {"tree view", [](QWidget* p) { return new TRzCustomTreeView(p); }},
      {"list view", [](QWidget* p) { return new TRzCustomListView(p); }},
      {"list box", [](QWidget* p) { return new TRzListBox(p); }},
      {"edit", [](QWidget* p) { return new TRzEdit(p); }},
      {"memo", [](QWidget* p) { return new TRzMemo(p); }},
      {"combo box", [](QWidget* p) { return new TRzComboBox(p); }},
      {"spin edit", [](QWidget* p) { return new TRzSpinEdit(p); }},
      {"date edit", [](QWidget* p) { return new TRzDateTimeEdit(p); }},
      {"track bar", [](QWidget* p) { return new TRzTrackBar(p); }},
  };
  for (const auto& [name, make] : kinds) {
    SCOPED_TRACE(name);
    QWidget form;
    form.setGeometry(0, 0, 400, 300);
    auto* pages = new TRzPageControl(&form);
    pages->setGeometry(0, 0, 400, 250);
    TRzTabSheet* sheets[2] = {new TRzTabSheet, new TRzTabSheet};
    for (TRzTabSheet* sheet : sheets) sheet->SetPageControl(pages);
    QWidget* control = make(sheets[0]);
    control->setGeometry(10, 10, 150, 60);
    auto* other = new TRzEdit(&form);
    other->setGeometry(10, 260, 80, 21);
    pages->SetActivePage(sheets[0]);
    form.setAttribute(Qt::WA_DontShowOnScreen);
    form.show();
    QApplication::setActiveWindow(&form);
    other->setFocus();
    QWindow* w = form.windowHandle();
    const QPoint on = control->mapTo(&form, QPoint(75, 30));
    QTest::mousePress(w, Qt::LeftButton, {}, on);
    pages->SetActivePage(sheets[1]);
    QTest::mouseClick(w, Qt::MiddleButton, {}, on);
    QWidget* focus = QApplication::focusWidget();
    EXPECT_FALSE(focus && (focus == control || control->isAncestorOf(focus)))
        << (focus ? focus->metaObject()->className() : "");
    QTest::mouseRelease(w, Qt::LeftButton, {}, on);
    QApplication::closeAllWindows();
  }
}

}  // namespace
