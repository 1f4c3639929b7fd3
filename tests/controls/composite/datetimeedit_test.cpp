#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>

#include "../base/focuswindow.h"
#include "../base/widgetimage.h"
#include "controls/base/beep.h"
#include "controls/composite/datetimeedit.h"
#include "datesettings.h"
#include "platform/system/messagebox.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rz;

namespace {

void WhenShown(std::function<void()> action) {
  QMetaObject::invokeMethod(qApp, std::move(action), Qt::QueuedConnection);
}

QPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

struct DateEditFixture : ::testing::Test {
  test::DateSettingsScope dates{EncodeDate(2026, 3, 10) + 0.4};
  test::FocusWindow window;
  TRzDateTimeEdit* edit = new TRzDateTimeEdit(&window);
  QLineEdit* other = new QLineEdit(&window);
  int beeps = 0;
  DateEditFixture() {
    test::Messages().clear();
    SetBeepHook([this] { ++beeps; });
    edit->setGeometry(10, 10, 120, 21);
    other->setGeometry(10, 60, 120, 21);
    edit->show();
    other->show();
  }
  ~DateEditFixture() override { SetBeepHook({}); }
  // The message boxes shown, as "caption: text".
  static std::vector<QString> Shown() {
    std::vector<QString> shown;
    for (const auto& m : test::Messages()) shown.push_back(m.Caption + QStringLiteral(": ") + m.Text);
    return shown;
  }
  void TypeAndLeave(const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    other->setFocus();
    test::FocusWindow::Deliver();
  }
};

TEST_F(DateEditFixture, PointerLeftOverTheButtonComesBackAsTheTextCursor) {
  const auto moveTo = [this](QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, edit->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &move);
  };
  moveTo(Centre(edit->DropButtonRect()));
  EXPECT_EQ(edit->cursor().shape(), Qt::ArrowCursor);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(edit, &leave);
  QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), edit->mapToGlobal(QPointF(10, 10)));
  QApplication::sendEvent(edit, &enter);
  moveTo(QPoint(10, 10));
  EXPECT_EQ(edit->cursor().shape(), Qt::IBeamCursor);
}

TEST_F(DateEditFixture, EmptyUntilSetAndZeroIsAValueOnceSet) {
  EXPECT_TRUE(edit->text().isEmpty());
  EXPECT_EQ(edit->Date(), 0);
  edit->SetDate(0);
  EXPECT_EQ(edit->text(), QStringLiteral("30/12/1899"));
  edit->Clear();
  EXPECT_TRUE(edit->text().isEmpty());
  edit->SetDate(EncodeDate(2026, 5, 4) + 0.25);
  EXPECT_EQ(edit->text(), QStringLiteral("04/05/2026"));
  EXPECT_EQ(edit->Date(), EncodeDate(2026, 5, 4));
  edit->SetFormat(QStringLiteral("d mmmm yyyy"));
  EXPECT_EQ(edit->text(), QStringLiteral("4 May 2026"));
}

TEST_F(DateEditFixture, TypedTextIsReadWhileTypingAndRewrittenOnLeaving) {
  std::vector<TDateTime> changes;
  edit->OnDateTimeChange = [&](QObject*, TDateTime value) { changes.push_back(value); };
  edit->setFocus();
  QTest::keyClicks(edit, QStringLiteral("15"));
  EXPECT_EQ(edit->Date(), EncodeDate(2026, 3, 15)) << "read while typing";
  other->setFocus();
  EXPECT_EQ(edit->text(), QStringLiteral("15/03/2026"));
  EXPECT_EQ(changes, (std::vector<TDateTime>{EncodeDate(2026, 3, 1), EncodeDate(2026, 3, 15)}));

  TypeAndLeave(QStringLiteral("99/99"));
  EXPECT_TRUE(edit->text().isEmpty());
  EXPECT_EQ(edit->Date(), 0);
  EXPECT_TRUE(other->hasFocus());

  edit->OnInvalidDate = [](QObject*, bool&, bool& keepInvalidText, TDateTime&) { keepInvalidText = true; };
  TypeAndLeave(QStringLiteral("99/99"));
  EXPECT_EQ(edit->text(), QStringLiteral("99/99"));
  EXPECT_TRUE(edit->hasFocus());
  EXPECT_TRUE(test::Messages().empty());
}

// Home (or End) and a new date typed leave the date shown in the text beside it, digits run together: a
// whole new date is taken, a part of one is not; so is a new time.
TEST_F(DateEditFixture, AWholeValueTypedBesideTheShownOneIsTaken) {
  const struct {
    Qt::Key Key;
    const char* Typed;
    TDateTime Expected;
    const char* Shown;
  } cases[] = {
      {Qt::Key_Home, "1 Jan 2027", EncodeDate(2027, 1, 1), "01/01/2027"},
      {Qt::Key_Home, "1/1/2027", EncodeDate(2027, 1, 1), "01/01/2027"},
      {Qt::Key_End, "1 Jan 2027", EncodeDate(2027, 1, 1), "01/01/2027"},
      // Typed after the date shown, apart from it: the new date, not the first three numbers.
      {Qt::Key_End, " 1 Jan 2027", EncodeDate(2027, 1, 1), "01/01/2027"},
      // The day or the month and year alone are no whole date: the text does not read.
      {Qt::Key_Home, "5", 0, ""},
      {Qt::Key_Home, "Jan 2027", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Key == Qt::Key_Home ? "Home " : "End ") + c.Typed);
    edit->SetDate(EncodeDate(2026, 12, 31));
    edit->setFocus();
    QTest::keyClick(edit, c.Key);
    QTest::keyClicks(edit, QString::fromUtf8(c.Typed));
    EXPECT_EQ(edit->Date(), c.Expected) << "read while typing";
    QTest::keyClick(edit, Qt::Key_Return);
    other->setFocus();
    test::FocusWindow::Deliver();
    EXPECT_EQ(edit->Date(), c.Expected);
    EXPECT_EQ(edit->text(), QString::fromUtf8(c.Shown));
  }
  // The time edit beside it: "08:3007:15" is 08:30, not 08:30:07.
  edit->SetTime(EncodeTime(7, 15, 0, 0));
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Home);
  QTest::keyClicks(edit, QStringLiteral("08:30"));
  QTest::keyClick(edit, Qt::Key_Return);
  other->setFocus();
  test::FocusWindow::Deliver();
  EXPECT_EQ(edit->Time(), EncodeTime(8, 30, 0, 0));
  EXPECT_EQ(edit->text(), QStringLiteral("08:30"));
}

TEST_F(DateEditFixture, DatesBeyondTheLimits) {
  edit->SetMaxDate(EncodeDate(2026, 3, 15));
  try {
    edit->SetDate(EncodeDate(2026, 3, 16));
    ADD_FAILURE() << "no error";
  } catch (const ERzCalendarError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Date exceeds maximum of 15/03/2026"));
  }
  TypeAndLeave(QStringLiteral("20/3/2026"));
  EXPECT_EQ(Shown(), (std::vector<QString>{QCoreApplication::applicationName() +
                                            QStringLiteral(": Date is beyond valid date range")}));
  EXPECT_EQ(test::Messages()[0].Kind, TMsgKind::mkError);
  EXPECT_TRUE(edit->hasFocus());
  EXPECT_EQ(edit->text(), QStringLiteral("20/3/2026"));

  edit->SetDate(EncodeDate(2026, 3, 12));
  edit->SetMinDate(EncodeDate(2026, 3, 14));
  EXPECT_EQ(edit->Date(), EncodeDate(2026, 3, 14)) << "the value follows a new minimum";
}

TEST_F(DateEditFixture, KeysStepTheValue) {
  edit->SetDate(EncodeDate(2026, 1, 31));
  edit->setFocus();
  const struct {
    Qt::Key Key;
    Qt::KeyboardModifiers Mods;
    const char* Expected;
  } cases[] = {
      {Qt::Key_PageDown, {}, "31/12/2025"}, {Qt::Key_PageUp, Qt::ShiftModifier, "31/12/2026"},
      {Qt::Key_Up, {}, "01/01/2027"},       {Qt::Key_Plus, {}, "02/01/2027"},
      {Qt::Key_Underscore, {}, "01/01/2027"}, {Qt::Key_Down, {}, "31/12/2026"},
  };
  for (const auto& c : cases) {
    QTest::keyClick(edit, c.Key, c.Mods);
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.Expected)) << c.Key;
  }
  QTest::keyClick(edit, Qt::Key_Slash);
  EXPECT_EQ(edit->text().right(1), QStringLiteral("/")) << "the date separator is typed";
}

// A step past 31/12/9999 or before 01/01/0001 is refused with the beep and leaves the value, the text and the
// change event alone: PgUp at 30/12/9999 once showed 30/01/10000, which leaving the edit turned into 30/12/1899
// with no change event.
TEST_F(DateEditFixture, AStepPastTheLastOrBeforeTheFirstDateIsRefused) {
  std::vector<TDateTime> changes;
  edit->OnDateTimeChange = [&](QObject*, TDateTime value) { changes.push_back(value); };
  const struct {
    TDateTime From;
    Qt::Key Key;
    Qt::KeyboardModifiers Mods;
    const char* Shown;
  } cases[] = {
      {EncodeDate(9999, 12, 30), Qt::Key_PageUp, {}, "30/12/9999"},
      {EncodeDate(9999, 6, 30), Qt::Key_PageUp, Qt::ShiftModifier, "30/06/9999"},
      {EncodeDate(9999, 12, 31), Qt::Key_Up, {}, "31/12/9999"},
      {EncodeDate(9999, 12, 31), Qt::Key_Plus, {}, "31/12/9999"},
      {EncodeDate(1, 1, 31), Qt::Key_PageDown, {}, "31/01/0001"},
      {EncodeDate(1, 1, 1), Qt::Key_Down, {}, "01/01/0001"},
      {EncodeDate(1, 1, 1), Qt::Key_Minus, {}, "01/01/0001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Shown);
    edit->SetDate(c.From);
    edit->setFocus();
    changes.clear();
    beeps = 0;
    QTest::keyClick(edit, c.Key, c.Mods);
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.Shown));
    EXPECT_EQ(beeps, 1);
    other->setFocus();
    test::FocusWindow::Deliver();
    EXPECT_EQ(edit->Date(), c.From);
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.Shown));
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(Shown().empty());
  }
  // The step before the last one still goes.
  edit->SetDate(EncodeDate(9999, 11, 30));
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_PageUp);
  EXPECT_EQ(edit->text(), QStringLiteral("30/12/9999"));
}

// Text that leaves the edit unreadable gives the value the handler chooses (none by default) and says so by the
// change event, as any other change of the value does.
TEST_F(DateEditFixture, UnreadableTextLeftChangesTheValueWithTheChangeEvent) {
  std::vector<TDateTime> changes;
  edit->OnDateTimeChange = [&](QObject*, TDateTime value) { changes.push_back(value); };
  edit->SetDate(EncodeDate(2026, 3, 10));
  changes.clear();
  edit->setFocus();
  edit->setText(QStringLiteral("30/01/10000"));  // set, not typed: nothing reads it before leaving
  other->setFocus();
  test::FocusWindow::Deliver();
  EXPECT_EQ(edit->Date(), 0);
  EXPECT_EQ(edit->text(), QString());
  EXPECT_EQ(changes, std::vector<TDateTime>{0});
}

TEST_F(DateEditFixture, TimeEditStepsAndRefusesLetters) {
  edit->SetTime(EncodeTime(10, 30, 0, 0));
  EXPECT_EQ(edit->EditType(), etTime);
  EXPECT_EQ(edit->text(), QStringLiteral("10:30"));
  edit->setFocus();
  edit->setCursorPosition(5);
  QTest::keyClick(edit, Qt::Key_Plus);
  EXPECT_EQ(edit->text(), QStringLiteral("11:30"));
  QTest::keyClick(edit, Qt::Key_Down);
  EXPECT_EQ(edit->text(), QStringLiteral("11:29"));
  QTest::keyClick(edit, Qt::Key_X);
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(edit->text(), QStringLiteral("11:29"));
  edit->selectAll();
  QTest::keyClicks(edit, QStringLiteral("2:05 pm"));
  EXPECT_EQ(edit->text(), QStringLiteral("2:05 pm")) << "':' and the AM/PM letters are typed";
  other->setFocus();
  EXPECT_EQ(edit->text(), QStringLiteral("14:05"));

  edit->SetTime(EncodeTime(0, 20, 0, 0));
  edit->AdjustHour(-1);
  EXPECT_EQ(edit->text(), QStringLiteral("23:20")) << "wraps round midnight";
}

// Characters an input method commits step the value or are refused as typed ones are.
TEST_F(DateEditFixture, InputMethodTextIsFilteredAsTypedCharacters) {
  const struct {
    bool Time;
    const char* Commit;
    const char* Expected;
    int Beeps;
  } cases[] = {
      {false, "+", "06/03/2026", 0}, {false, "_", "04/03/2026", 0}, {false, "/", "05/03/2026/", 0},
      {true, "x", "10:30", 1},       {true, "=", "11:30", 0},       {true, "pm", "10:30pm", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Commit);
    beeps = 0;
    if (c.Time)
      edit->SetTime(EncodeTime(10, 30, 0, 0));
    else
      edit->SetDate(EncodeDate(2026, 3, 5));
    edit->setFocus();
    edit->setCursorPosition(edit->text().size());
    QInputMethodEvent event;
    event.setCommitString(QString::fromLatin1(c.Commit));
    QApplication::sendEvent(edit, &event);
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.Expected));
    EXPECT_EQ(beeps, c.Beeps);
  }
}

// The step keys belong to the edit, also read-only: none goes on to the parent, where a tabbed page
// would turn or a scrolled form scroll as well.
TEST_F(DateEditFixture, StepKeysStayWithTheEdit) {
  struct KeyRecorder : QWidget {
    using QWidget::QWidget;
    std::vector<int> Keys;
    void keyPressEvent(QKeyEvent* event) override {
      if (event->key() != Qt::Key_Shift) Keys.push_back(event->key());
      event->accept();
    }
  };
  auto* parent = new KeyRecorder(&window);
  parent->setGeometry(0, 100, 200, 60);
  parent->show();
  auto* stepped = new TRzDateTimeEdit(parent);
  stepped->show();
  const struct {
    const char* Name;
    bool Time, ReadOnly;
    const char* Expected;
  } cases[] = {
      {"date", false, false, "06/04/2027"},
      {"time", true, false, "12:31"},
      {"read-only date", false, true, "05/03/2026"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    stepped->setReadOnly(false);
    if (c.Time)
      stepped->SetTime(EncodeTime(10, 30, 0, 0));
    else
      stepped->SetDate(EncodeDate(2026, 3, 5));
    stepped->setReadOnly(c.ReadOnly);
    stepped->setFocus();
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Up, Qt::Key_PageUp}) QTest::keyClick(stepped, key);
    QTest::keyClick(stepped, Qt::Key_PageDown, Qt::ShiftModifier);
    QTest::keyClick(stepped, Qt::Key_PageUp, Qt::ShiftModifier);
    QTest::keyClick(stepped, Qt::Key_PageUp, Qt::ShiftModifier);
    EXPECT_EQ(stepped->text(), QString::fromLatin1(c.Expected));
    EXPECT_TRUE(parent->Keys.empty()) << parent->Keys.size() << " keys went on to the parent";
    parent->Keys.clear();
  }
}

TEST_F(DateEditFixture, ReadOnlyHasNoButtonAndNoDropDown) {
  bool dropped = false;
  edit->OnDropDown = [&](QObject*) { dropped = true; };
  edit->SetDate(EncodeDate(2026, 3, 1));
  edit->setReadOnly(true);
  EXPECT_FALSE(edit->ShowingDropButton());
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_F4);
  QTest::keyClick(edit, Qt::Key_Plus);
  QTest::keyClick(edit, Qt::Key_Up);
  EXPECT_FALSE(dropped);
  EXPECT_EQ(edit->Date(), EncodeDate(2026, 3, 1));
}

TEST_F(DateEditFixture, PickingInTheDropDownCalendar) {
  edit->SetDate(EncodeDate(2026, 3, 5));
  edit->setFocus();
  WhenShown([this] {
    TRzCalendar* calendar = edit->DropDownCalendarControl();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->Date(), EncodeDate(2026, 3, 5));
    test::SavePicture(*edit->DropDownPanel()->PopupWindow(), QStringLiteral("datetimeedit-calendar.png"));
    calendar->setFocus();
    QTest::keyClick(calendar, Qt::Key_Right);
    QTest::keyClick(calendar, Qt::Key_Return);
  });
  QTest::keyClick(edit, Qt::Key_F4);
  EXPECT_EQ(edit->Date(), EncodeDate(2026, 3, 6));
  EXPECT_EQ(edit->text(), QStringLiteral("06/03/2026"));

  WhenShown([this] {
    TRzCalendar* calendar = edit->DropDownCalendarControl();
    QTest::keyClick(calendar, Qt::Key_Right);
    QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(3, 3));
  });
  QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(edit->Date(), EncodeDate(2026, 3, 6)) << "an outside click keeps the old date";

  WhenShown([this] {
    TRzCalendar* calendar = edit->DropDownCalendarControl();
    QTest::mouseClick(calendar, Qt::LeftButton, {}, Centre(calendar->AreaRect(caClearButton)));
  });
  QTest::keyClick(edit, Qt::Key_F4);
  EXPECT_TRUE(edit->text().isEmpty());
  EXPECT_EQ(edit->Date(), 0);
  EXPECT_EQ(edit->DropDownPanel(), nullptr);
}

// A handler run while the drop-down shows may free the edit (here just after a day was chosen, so the
// drop-down ends accepted): nothing of the freed edit is touched and the drop-down goes.
TEST_F(DateEditFixture, FreeingTheEditWhileItsDropDownShows) {
  for (const TRzDTEditType type : {etDate, etTime}) {
    SCOPED_TRACE(type == etDate ? "calendar" : "clock");
    auto* freed = new TRzDateTimeEdit(&window);
    freed->setGeometry(10, 30, 120, 21);
    freed->SetEditType(type);
    freed->show();
    freed->setFocus();
    QPointer<TRzPopupPanel> panel;
    WhenShown([&] {
      panel = freed->DropDownPanel();
      ASSERT_NE(panel, nullptr);
      panel->Close();
      delete freed;
    });
    // Only the press: the key's release would go to the freed edit.
    QTest::keyPress(freed, Qt::Key_F4);
    EXPECT_TRUE(panel.isNull());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// An empty edit opens its calendar on today; when its limits leave today out, on the nearest day they
// allow, rather than not at all.
TEST_F(DateEditFixture, TheDropDownOfAnEmptyEditOpensWithinTheLimits) {
  const struct {
    const char* Name;
    TDateTime Min, Max;
  } cases[] = {
      {"today", 0, 0},
      {"minimum after today", EncodeDate(2026, 4, 1), 0},
      {"maximum before today", 0, EncodeDate(2026, 2, 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    edit->Clear();
    edit->SetMinDate(0);
    edit->SetMaxDate(0);
    edit->SetMinDate(c.Min);
    edit->SetMaxDate(c.Max);
    edit->setFocus();
    TDateTime shown = 0;
    WhenShown([&] {
      if (TRzCalendar* calendar = edit->DropDownCalendarControl()) {
        shown = calendar->Date();
        QTest::keyClick(calendar, Qt::Key_Return);
      }
    });
    QTest::keyClick(edit, Qt::Key_F4);
    const TDateTime expected = c.Min ? c.Min : c.Max ? c.Max : EncodeDate(2026, 3, 10);
    EXPECT_EQ(shown, expected) << "the calendar showed";
    EXPECT_EQ(edit->Date(), expected) << "picked with Enter";
  }
}

// The drop-down's Clear accelerator clears the calendar without closing it; confirming with Enter then
// empties the edit as the Clear button does, instead of writing the zero date 30 December 1899.
TEST_F(DateEditFixture, ClearAcceleratorInTheDropDownEmptiesTheEdit) {
  edit->SetDate(EncodeDate(2026, 3, 5));
  edit->CaptionClearBtn = QStringLiteral("C&lear");
  edit->setFocus();
  WhenShown([this] {
    TRzCalendar* calendar = edit->DropDownCalendarControl();
    calendar->setFocus();
    QTest::keyClick(calendar, Qt::Key_L);
    EXPECT_TRUE(calendar->IsClear());
    QTest::keyClick(calendar, Qt::Key_Return);
  });
  QTest::keyClick(edit, Qt::Key_F4);
  EXPECT_EQ(edit->text(), QString());
  EXPECT_EQ(edit->Date(), 0);
}

// In the drop-down, a press while the year spinner is shown only hides the spinner: no day is picked
// and the drop-down stays open.
TEST_F(DateEditFixture, APressOnTheDropDownWhileTheYearSpinnerIsShownOnlyHidesIt) {
  edit->SetDate(EncodeDate(2026, 3, 5));
  edit->setFocus();
  bool open = false, spinnerHidden = false;
  WhenShown([&] {
    TRzCalendar* calendar = edit->DropDownCalendarControl();
    QTest::mouseClick(calendar, Qt::LeftButton, {}, Centre(calendar->AreaRect(caYear)) + QPoint(30, 0));
    ASSERT_TRUE(calendar->YearSpinnerVisible());
    const TRect days = calendar->AreaRect(caDays);
    QTest::mouseClick(calendar, Qt::LeftButton, {}, QPoint(days.Left + 4, days.Top + 3 * days.Height() / 6));
    spinnerHidden = !calendar->YearSpinnerVisible();
    open = edit->DropDownPanel() && edit->DropDownPanel()->PopupWindow() &&
           edit->DropDownPanel()->PopupWindow()->isVisible();
    QTest::keyClick(calendar, Qt::Key_Escape);
  });
  QTest::keyClick(edit, Qt::Key_F4);
  EXPECT_TRUE(spinnerHidden);
  EXPECT_TRUE(open) << "the drop-down stays open";
  EXPECT_EQ(edit->Date(), EncodeDate(2026, 3, 5)) << "no day is picked";
}

// In the drop-down, the month menu opened on the month's name and the year spinner opened on the year take
// their own keys, as they do on a calendar of its own: Down and Enter in the menu choose a month instead
// of moving the day under it and closing the drop-down with that day, and Up on the spinner is a year on,
// not a week back.
TEST_F(DateEditFixture, TheDropDownsMonthMenuAndYearSpinnerTakeTheirOwnKeys) {
  edit->SetDate(EncodeDate(2026, 3, 5));
  edit->setFocus();
  TDateTime view = 0, date = 0;
  WhenShown([&] {
    TRzCalendar* calendar = edit->DropDownCalendarControl();
    WhenShown([&, calendar] {
      // The menu runs its own loop on top of the drop-down's: its first item is January.
      QWidget* menu = QApplication::activePopupWidget();
      ASSERT_NE(menu, nullptr);
      for (int i = 0; i < 4; ++i) QTest::keyClick(menu, Qt::Key_Down);
      QTest::keyClick(menu, Qt::Key_Return);
      WhenShown([&, calendar, menu] {
        view = calendar->ViewDate();
        date = calendar->Date();
        // A menu that never got its keys is still open.
        if (menu->isVisible()) menu->close();
        QTest::keyClick(calendar, Qt::Key_Escape);
      });
    });
    QTest::mouseClick(calendar, Qt::LeftButton, {}, Centre(calendar->AreaRect(caMonth)));
  });
  QTest::keyClick(edit, Qt::Key_F4);
  EXPECT_EQ(DateToStr(view), DateToStr(EncodeDate(2026, 4, 1)));
  EXPECT_EQ(DateToStr(date), DateToStr(EncodeDate(2026, 3, 5)));
  EXPECT_EQ(DateToStr(edit->Date()), DateToStr(EncodeDate(2026, 3, 5)));

  view = date = 0;
  WhenShown([&] {
    TRzCalendar* calendar = edit->DropDownCalendarControl();
    QTest::mouseClick(calendar, Qt::LeftButton, {}, Centre(calendar->AreaRect(caYear)) + QPoint(30, 0));
    ASSERT_TRUE(calendar->YearSpinnerVisible());
    QTest::keyClick(calendar->YearSpinner(), Qt::Key_Up);
    view = calendar->ViewDate();
    date = calendar->Date();
    QTest::keyClick(calendar, Qt::Key_Escape);
  });
  QTest::keyClick(edit, Qt::Key_F4);
  EXPECT_EQ(DateToStr(view), DateToStr(EncodeDate(2027, 3, 1)));
  EXPECT_EQ(DateToStr(date), DateToStr(EncodeDate(2026, 3, 5)));
  EXPECT_EQ(DateToStr(edit->Date()), DateToStr(EncodeDate(2026, 3, 5)));
}

// A month typed by its name as the user writes it on its own, or as it stands inside a date, gives that
// month under the locale's own settings; an unknown word would have been skipped and another date
// taken as typed.
TEST_F(DateEditFixture, MonthNamesTypedUnderTheLocale) {
  const struct {
    const char* Locale;
    std::vector<std::pair<QString, int>> Typed;
  } cases[] = {
      {"en_GB",
       {{QStringLiteral("5 Sep 2026"), 9}, {QStringLiteral("5 Sept 2026"), 9}, {QStringLiteral("5 jan 2026"), 1},
        {QStringLiteral("5 December 2026"), 12}}},
      {"de_DE",
       {{QStringLiteral("5 Sep 2026"), 9}, {QStringLiteral("5 Jan 2026"), 1}, {QStringLiteral("5 Okt 2026"), 10},
        {QStringLiteral("5. Okt. 2026"), 10}, {QStringLiteral("5 März 2026"), 3}, {QStringLiteral("5 Dezember 2026"), 12}}},
      {"ru_RU",
       {{QString::fromUtf8("5 март 2026"), 3}, {QString::fromUtf8("5 марта 2026"), 3}, {QString::fromUtf8("5 мар 2026"), 3},
        {QString::fromUtf8("5 сент 2026"), 9}, {QString::fromUtf8("5 сентябрь 2026"), 9}, {QString::fromUtf8("5 май 2026"), 5},
        {QString::fromUtf8("5 мая 2026"), 5}, {QStringLiteral("5 Sep 2026"), 9}}},
  };
  for (const auto& c : cases) {
    SetFormatSettings(TFormatSettings::FromLocale(QLocale(QString::fromLatin1(c.Locale))));
    for (const auto& [text, month] : c.Typed) {
      SCOPED_TRACE(QStringLiteral("%1: %2").arg(QString::fromLatin1(c.Locale), text).toStdString());
      // Typed as key presses carrying their text: QTest knows no keys for letters beyond ASCII.
      edit->setFocus();
      edit->selectAll();
      for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_unknown, Qt::NoModifier,
                        QString(c));
        QApplication::sendEvent(edit, &press);
      }
      other->setFocus();
      test::FocusWindow::Deliver();
      EXPECT_EQ(edit->Date(), EncodeDate(2026, month, 5));
    }
  }
}

TEST_F(DateEditFixture, PickingOnTheDropDownClock) {
  edit->SetTime(EncodeTime(9, 15, 0, 0));
  edit->setFocus();
  WhenShown([this] {
    TRzTimePicker* picker = edit->DropDownTimePickerControl();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->ShowSetButton());
    QTest::keyClick(picker, Qt::Key_PageUp);
    picker->CalcLayout();
    test::SavePicture(*edit->DropDownPanel()->PopupWindow(), QStringLiteral("datetimeedit-clock.png"));
    QTest::mouseClick(picker, Qt::LeftButton, {}, Centre(picker->SetRect()));
  });
  QTest::keyClick(edit, Qt::Key_F4);
  EXPECT_EQ(edit->text(), QStringLiteral("10:15"));
}

}  // namespace
