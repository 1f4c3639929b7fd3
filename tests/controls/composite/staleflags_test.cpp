// Every flag these controls set for the length of an operation, and every value they keep from another
// object: a raising handler, a refusal, a lost release or a change of that object leaves nothing stale.
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <functional>
#include <memory>
#include <stdexcept>

#include "../base/shownwidget.h"
#include "controls/composite/pagecontrol.h"
#include "controls/composite/tabcontrol.h"
#include "controls/composite/tabsheet.h"
#include "controls/composite/toolbarbutton.h"
#include "controls/composite/treeview.h"
#include "platform/base/timer.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rz;
using tavrino::test::ShowAt;

namespace {

// Integer midpoint of a rectangle, used to aim mouse events: Left 10 and Right 85 give x = 47,
// since halves are cut off.
QPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

// A tab control whose key handler a test calls, with tabs A, B and C, OnChange raising on demand and
// OnChanging refusing on demand.
struct KeyTabs : TRzCustomTabControl {
  using TRzCustomTabControl::keyPressEvent;
  // The handlers below capture this and read both flags when they are called, so a test can flip
  // them at any time after construction.
  bool Raise = false, Refuse = false;
  explicit KeyTabs(QWidget* parent) : TRzCustomTabControl(parent) {
    // The tabs go in before the handlers are assigned, so nothing that happens while adding them
    // can reach OnChanging or OnChange.
    for (const char* caption : {"A", "B", "C"}) Tabs().Add(QString::fromLatin1(caption));
    OnChanging = [this](QObject*, int, bool& allow) { allow = !Refuse; };
    OnChange = [this](QObject*) {
      if (Raise) throw std::runtime_error("handler failed");
    };
    setGeometry(0, 0, 300, 100);
  }
  // After the raising change: a refused change is refused again.
  void ExpectChangesAskedAgain() {
    // Raise is cleared first, so a change that wrongly goes through shows up as a failed
    // comparison and not as another exception.
    Raise = false;
    Refuse = true;
    const int current = TabIndex();
    // The target must differ from the current tab, or nothing would be asked: from tab 1 it is 2,
    // from tab 2 it is 0. OnChanging now refuses, so the index can only move if the control
    // skipped asking.
    SetTabIndex(current == 2 ? 0 : 2);
    EXPECT_EQ(TabIndex(), current) << "a refused tab became current";
  }
};

// Delivers one mouse event synchronously to the widget itself. A move names no button as its
// cause; buttons tells which ones are held during the event, so a drag passes LeftButton there and
// a release passes NoButton.
void Send(QWidget* to, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  QMouseEvent event(type, at, to->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                    Qt::NoModifier);
  QApplication::sendEvent(to, &event);
}

// Hover is simulated by events alone, so the result does not depend on where the real pointer is.
void Enter(QWidget* w) {
  QEnterEvent event(QPointF(2, 2), QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)));
  QApplication::sendEvent(w, &event);
}

void Leave(QWidget* w) {
  QEvent event(QEvent::Leave);
  QApplication::sendEvent(w, &event);
}

QImage Strip(Qt::GlobalColor color) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(color);
  return image;
}

struct Row {
  const char* Name;
  std::function<void()> Run;
};
// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of Row.
// Without it a failing parameter would be printed as raw bytes.
void PrintTo(const Row& row, std::ostream* os) { *os << row.Name; }

// Each row builds its own form on the stack, and the controls parented to it die with it. A
// failing ASSERT inside a row returns from that lambda only. Name becomes part of the test's name,
// so it must be unique and hold only letters, digits and underscores.
const Row kRows[] = {
    {"TabControlLayoutReselectionHandlerRaises",
     [] {
       QWidget form;
       auto* tabs = new KeyTabs(&form);
       ShowAt(form, 300, 100);
       tabs->UpdateLayout();
       tabs->SetTabIndex(0);
       // The current tab hidden: the layout passes the selection on, and OnChange raises.
       tabs->Raise = true;
       tabs->Tabs()[0]->Visible = false;
       tabs->Recalculate();
       EXPECT_THROW(tabs->UpdateLayout(), std::runtime_error);
       // The selection has already moved from the hidden tab 0 to tab 1 when OnChange raises, and
       // the exception does not take it back.
       EXPECT_EQ(tabs->TabIndex(), 1);
       tabs->ExpectChangesAskedAgain();
     }},
    {"TabControlKeySelectionHandlerRaises",
     [] {
       QWidget form;
       auto* tabs = new KeyTabs(&form);
       ShowAt(form, 300, 100);
       tabs->SetTabIndex(0);
       tabs->Raise = true;
       QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
       // The handler is called directly because Qt does not support exceptions thrown through its
       // event delivery.
       EXPECT_THROW(tabs->keyPressEvent(&right), std::runtime_error);
       EXPECT_EQ(tabs->TabIndex(), 1);
       tabs->ExpectChangesAskedAgain();
     }},
    {"ToolbarButtonHotGlyph",
     [] {
       const QImage normal = Strip(Qt::blue), hot = Strip(Qt::red), other = Strip(Qt::green);
       const struct {
         const char* Name;
         std::function<void(TRzToolbarButton&)> WhileHot;
         QImage After;  // the glyph once the pointer has left
       } cases[] = {
           {"disabled", [](TRzToolbarButton& b) { b.setEnabled(false); }, normal},
           {"glyph set", [&](TRzToolbarButton& b) { b.SetGlyph(other); }, other},
           {"hot glyph off", [](TRzToolbarButton& b) { b.SetUseHotGlyph(false); }, normal},
       };
       for (const auto& c : cases) {
         SCOPED_TRACE(c.Name);
         QWidget form;
         auto* button = new TRzToolbarButton(&form);
         button->SetGlyph(normal);
         button->SetHotGlyph(hot);
         ShowAt(form, 100, 40);
         Enter(button);
         // Proves that the hot glyph is really showing before the action; otherwise a button that
         // never swapped glyphs could pass.
         ASSERT_EQ(button->Glyph(), hot);
         c.WhileHot(*button);
         Leave(button);
         // For "glyph set" the button goes from blue to red on entry, is given green while red
         // shows, and must end green, not the blue it had before the hover.
         EXPECT_EQ(button->Glyph(), c.After);
         // And the next hover shows the hot glyph over the right one again.
         button->setEnabled(true);
         // Together with the enabling above, this undoes what the "disabled" and "hot glyph off"
         // cases changed, so every case goes through the second hover in the same state.
         button->SetUseHotGlyph(true);
         Enter(button);
         Leave(button);
         EXPECT_EQ(button->Glyph(), c.After);
       }
     }},
    {"TabControlDragWhoseReleaseWasLost",
     [] {
       // A drag of page A whose release never came: the next drag asks OnTabDragging again, which refuses.
       QWidget form;
       auto* control = new TRzPageControl(&form);
       std::vector<TRzTabSheet*> sheets;
       for (const char* caption : {"Alpha", "Beta", "Gamma"}) {
         auto* sheet = new TRzTabSheet;
         sheet->SetCaption(QString::fromLatin1(caption));
         sheet->SetPageControl(control);
         sheets.push_back(sheet);
       }
       control->setGeometry(0, 0, 300, 150);
       ShowAt(form, 300, 150);
       control->UpdateLayout();
       control->SetAllowTabDragging(true);
       control->SetActivePage(sheets[0]);
       int asked = 0;
       // The counter rises before the comparison: the first call gives 1 and allows the drag, the
       // second gives 2 and refuses it.
       control->OnTabDragging = [&](QObject*, int, bool& allow) { allow = ++asked == 1; };
       const QPoint a = Centre(control->TabClientRect(0)), c = Centre(control->TabClientRect(2));
       Send(control, QEvent::MouseButtonPress, a, Qt::LeftButton);
       Send(control, QEvent::MouseMove, c, Qt::LeftButton);
       ASSERT_EQ(asked, 1);
       // No release: the pointer came back with the button up. The user drags again.
       Send(control, QEvent::MouseButtonPress, a, Qt::LeftButton);
       Send(control, QEvent::MouseMove, c, Qt::LeftButton);
       Send(control, QEvent::MouseButtonRelease, c, Qt::NoButton);
       // A drag state left from the first press would let the second move go on without a
       // question, leaving the count at 1.
       EXPECT_EQ(asked, 2);
       EXPECT_EQ(control->PageAt(0), sheets[0]) << "the refused drag moved the page";
     }},
    {"TabScrollerHiddenWhileHeld",
     [] {
       TTimer::UseManualClock(true);
       // The manual clock is a static switch that outlives this row. The guard turns it off even
       // when the ASSERT below returns early, and it needs a name to live until the end of the
       // lambda.
       const auto manual = qScopeGuard([] { TTimer::UseManualClock(false); });
       QWidget form;
       auto* tabs = new TRzCustomTabControl(&form);
       // Twelve tabs are far too many for a width of 200, which is what brings up the scroller.
       for (int i = 0; i < 12; ++i) tabs->Tabs().Add(QStringLiteral("Tab %1").arg(i));
       tabs->setGeometry(0, 0, 200, 100);
       ShowAt(form, 200, 100);
       tabs->UpdateLayout();
       QWidget* scroller = tabs->Scroller();
       ASSERT_TRUE(scroller && scroller->isVisible());
       const QPoint upRight(scroller->width() - 3, scroller->height() / 2);
       Send(scroller, QEvent::MouseButtonPress, upRight, Qt::LeftButton);
       // Read after the press, so a step made by the press itself does not count; only scrolling
       // after the hide can change the value.
       const int first = tabs->FirstInView();
       scroller->hide();
       TTimer::Advance(2000);
       EXPECT_EQ(tabs->FirstInView(), first) << "the hidden scroller went on scrolling";
     }},
    {"TreeMenuAlreadyHandledWithoutPopupMenu",
     [] {
       QWidget form;
       auto* tree = new TRzCustomTreeView(&form);
       TTreeNode* node = tree->Items().AddChild(nullptr, QStringLiteral("node"));
       tree->setGeometry(0, 0, 200, 150);
       ShowAt(form, 200, 150);
       tree->SetSelected(nullptr);
       QStringList asked;
       tree->OnNodeContextMenu = [&](QObject*, TTreeNode* n, QPoint&, QMenu*&) {
         asked << (n ? n->Text() : QStringLiteral("background"));
       };
       QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, Centre(node->DisplayRect(true)));
       // The click on the node may have selected it. With the selection cleared, the background
       // clicks start without a node to report.
       tree->SetSelected(nullptr);
       QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, QPoint(150, 130));
       // The same click again: a mark left by the previous one, which ended without any menu being
       // shown, would swallow this question and leave two entries instead of three.
       QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, QPoint(150, 130));
       EXPECT_EQ(asked, (QStringList{QStringLiteral("node"), QStringLiteral("background"),
                                     QStringLiteral("background")}));
     }},
};

class CompositeStaleFlags : public ::testing::TestWithParam<Row> {};

TEST_P(CompositeStaleFlags, NothingOutlivesItsOperationOrItsSource) { GetParam().Run(); }

INSTANTIATE_TEST_SUITE_P(Sites, CompositeStaleFlags, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.Name); });

}  // namespace
