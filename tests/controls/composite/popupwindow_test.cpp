// Every pop-up of the library driven as real input arrives: the press goes to the pop-up's own window first,
// then to the widget under it.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <functional>

#include "../base/focuswindow.h"
#include "datesettings.h"
#include "controls/composite/calendar.h"
#include "controls/composite/datetimeedit.h"
#include "controls/composite/datetimepicker.h"
#include "controls/widgets/colorbox.h"
#include "controls/base/popupmenu.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/listview.h"
#include "controls/widgets/popup.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rz;

namespace {

void WhenShown(std::function<void()> action) {
  QMetaObject::invokeMethod(qApp, std::move(action), Qt::QueuedConnection);
}

// A click at a point of Widget, given to the window that holds it.
void ClickThroughWindow(QWidget* widget, QPoint at) {
  QWidget* top = widget->window();
  QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, widget->mapTo(top, at));
}

QPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

// Where the calendar shows Date.
QPoint DayPoint(TRzCalendar& calendar, TDateTime date) {
  const TRect days = calendar.AreaRect(caDays);
  for (int y = days.Top; y < days.Bottom; y += 2)
    for (int x = days.Left; x < days.Right; x += 2)
      if (calendar.HitTest(x, y) == date) return {x, y};
  ADD_FAILURE() << "the calendar shows no such day";
  return {};
}

struct DateDropDown : ::testing::Test {
  test::DateSettingsScope dates{EncodeDate(2026, 3, 10) + 0.4};
  test::FocusWindow window;
  TRzDateTimeEdit* edit = new TRzDateTimeEdit(&window);

  DateDropDown() {
    edit->setGeometry(10, 10, 120, 21);
    edit->show();
    edit->SetDate(EncodeDate(2026, 3, 5));
    edit->setFocus();
  }
};

TEST_F(DateDropDown, TheCalendarTakesClicksThroughItsWindow) {
  const struct {
    const char* Name;
    std::function<void(TRzCalendar&)> Click;
    TDateTime Expected;
  } cases[] = {
      {"day 25", [](TRzCalendar& c) { ClickThroughWindow(&c, DayPoint(c, EncodeDate(2026, 3, 25))); },
       EncodeDate(2026, 3, 25)},
      {"Today", [](TRzCalendar& c) { ClickThroughWindow(&c, Centre(c.AreaRect(caTodayButton))); },
       EncodeDate(2026, 3, 10)},
      {"Clear", [](TRzCalendar& c) { ClickThroughWindow(&c, Centre(c.AreaRect(caClearButton))); }, 0},
      {"next month, then day 2",
       [](TRzCalendar& c) {
         ClickThroughWindow(&c, Centre(c.AreaRect(caRightArrow)));
         ClickThroughWindow(&c, DayPoint(c, EncodeDate(2026, 4, 2)));
       },
       EncodeDate(2026, 4, 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    edit->SetDate(EncodeDate(2026, 3, 5));
    bool shown = false;
    WhenShown([&] {
      TRzCalendar* calendar = edit->DropDownCalendarControl();
      ASSERT_NE(calendar, nullptr);
      shown = true;
      c.Click(*calendar);
      // Left open (the click went nowhere): end it, so that the test goes on.
      if (edit->DropDownPanel() && edit->DropDownPanel()->Active())
        QTest::keyClick(edit->DropDownPanel()->PopupWindow(), Qt::Key_Escape);
    });
    QTest::keyClick(edit, Qt::Key_F4);
    EXPECT_TRUE(shown);
    EXPECT_EQ(edit->Date(), c.Expected);
  }
}

// The date-time picker's drop-down of months is a pop-up of its own: its Today button takes a click
// through the drop-down's window.
TEST_F(DateDropDown, ThePickersDropDownTakesClicksThroughItsWindow) {
  auto* picker = new TRzDateTimePicker(&window);
  picker->setGeometry(10, 40, 120, 21);
  picker->show();
  picker->SetDate(EncodeDate(2026, 3, 5));
  picker->SetShowToday(true);
  picker->DropDown();
  ASSERT_NE(picker->DropDownWindow(), nullptr);
  auto* today = picker->DropDownWindow()->findChild<QPushButton*>(QStringLiteral("today"));
  ASSERT_NE(today, nullptr);
  ClickThroughWindow(today, today->rect().center());
  EXPECT_EQ(picker->Date(), EncodeDate(2026, 3, 10));
  EXPECT_FALSE(picker->DroppedDown());
}

struct ClickCounter : QWidget {
  using QWidget::QWidget;
  int Presses = 0;
  void mousePressEvent(QMouseEvent*) override { ++Presses; }
};

TEST(PopupThroughTheWindow, PanelButtonsListsAndOutsideClicks) {
  test::FocusWindow window;
  auto* outside = new ClickCounter(&window);
  outside->setGeometry(10, 100, 50, 50);
  outside->show();
  auto* control = new QWidget(&window);
  control->setGeometry(100, 20, 120, 21);
  control->show();
  auto* panel = new TRzPopupPanel(&window);
  auto* button = new QPushButton(QStringLiteral("OK"), panel);
  button->setGeometry(4, 4, 60, 24);
  QObject::connect(button, &QPushButton::clicked, panel, [panel] { panel->Close(); });

  auto* combo = new TRzComboBox(&window);
  combo->setGeometry(10, 40, 120, 21);
  combo->addItems({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
  combo->show();
  auto* colors = new TColorBox(&window);
  colors->setGeometry(140, 40, 120, 21);
  colors->show();

  // A list shown by its box: the click on row 2 through the list's window picks it.
  const auto pickRow = [](QComboBox* box) {
    box->setCurrentIndex(0);
    box->showPopup();
    QAbstractItemView* view = box->view();
    EXPECT_TRUE(view->isVisible());
    ClickThroughWindow(view->viewport(), view->visualRect(view->model()->index(2, 0)).center());
    EXPECT_FALSE(view->isVisible());
    return box->currentIndex();
  };

  const struct {
    const char* Name;
    std::function<bool()> Run;
  } cases[] = {
      {"a button inside the pop-up panel closes it as accepted",
       [&] {
         WhenShown([&] { ClickThroughWindow(button, QPoint(10, 10)); });
         const bool accepted = panel->Popup(control);
         return accepted && !panel->Active();
       }},
      {"a click outside the pop-up panel cancels it and reaches nothing",
       [&] {
         WhenShown([&] { ClickThroughWindow(outside, QPoint(5, 5)); });
         const bool accepted = panel->Popup(control);
         return !accepted && !panel->Active() && outside->Presses == 0;
       }},
      {"the combo box list", [&] { return pickRow(combo) == 2; }},
      {"the colour box list", [&] { return pickRow(colors) == 2; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_TRUE(c.Run());
  }
}

// A right click on the list view shows its menu through the menu's own Popup: the list view is the menu's
// popup component, and the menu's Alignment places it (its right edge at the click here).
TEST(PopupThroughTheWindow, TheListViewsMenuKnowsItsControlAndItsAlignment) {
  test::FocusWindow window;
  auto* list = new TRzCustomListView(&window);
  list->setGeometry(10, 10, 280, 150);
  list->show();
  TPopupMenu menu;
  menu.addAction(QStringLiteral("Refresh"));
  menu.SetAlignment(paRight);
  list->SetPopupMenu(&menu);
  QObject* component = nullptr;
  int right = 0;
  WhenShown([&] {
    component = menu.PopupComponent();
    right = menu.geometry().right() + 1;
    menu.close();
  });
  const QPoint at(250, 100);
  QTest::mouseClick(window.windowHandle(), Qt::RightButton, {}, list->viewport()->mapTo(&window, at));
  if (menu.isVisible()) {  // shown without its own loop
    QCoreApplication::processEvents();
    menu.close();
  }
  EXPECT_EQ(component, list);
  EXPECT_EQ(right, list->viewport()->mapToGlobal(at).x());
}

}  // namespace
