#include <gtest/gtest.h>

#include <QPainter>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "../base/focuswindow.h"
#include "../base/widgetimage.h"
#include "controls/composite/datetimepicker.h"
#include "datesettings.h"
#include "platform/graphics/canvas.h"

using namespace tavrino;
using namespace tavrino::rz;

namespace {

struct PickerFixture : ::testing::Test {
  test::DateSettingsScope dates{EncodeDate(2026, 3, 10) + 0.4};
  test::FocusWindow window;
  TRzDateTimePicker* picker = new TRzDateTimePicker(&window);
  int changes = 0;
  PickerFixture() {
    picker->setGeometry(10, 10, 120, 21);
    picker->OnChange = [this](QObject*) { ++changes; };
    picker->show();
  }
  // The leftmost and rightmost dark pixels of a row of the picture.
  static std::pair<int, int> DarkSpan(const QImage& image, int y) {
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(image.pixel(x, y)) < 60) {
        if (first < 0) first = x;
        last = x;
      }
    }
    return {first, last};
  }
};

TEST_F(PickerFixture, TimeFieldFiresOnChangeOnlyForTheUser) {
  picker->SetKind(dtkTime);
  picker->SetDateMode(dmUpDown);
  picker->SetFormat(QStringLiteral("HH:mm"));
  picker->SetTime(EncodeTime(10, 0, 0, 0));
  EXPECT_EQ(picker->text(), QStringLiteral("10:00"));
  EXPECT_EQ(changes, 0);
  picker->setFocus();
  QTest::keyClick(picker, Qt::Key_Up);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(picker->text(), QStringLiteral("11:00"));
  EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn"), picker->Time()), QStringLiteral("11:00"));
  picker->SetFormat(QStringLiteral("h:mm tt"));
  picker->SetTime(EncodeTime(15, 5, 0, 0));
  EXPECT_EQ(picker->text(), QStringLiteral("3:05 PM"));
  EXPECT_EQ(changes, 1);
}

TEST_F(PickerFixture, FlatButtonTriangle) {
  picker->SetFrameVisible(true);
  picker->SetFlatButtons(true);
  picker->resize(120, 24);
  const TRect button = picker->FlatButtonRect();
  EXPECT_EQ(button, (TRect{120 - ScrollBarWidth - 4, 0, 118, 22}));
  const int tipX = button.Left + ScrollBarWidth / 2, tipY = 24 / 2;

  QImage idle = test::Render(*picker);
  test::SavePicture(*picker, QStringLiteral("datetimepicker-idle.png"));
  auto [idleFirst, idleLast] = DarkSpan(idle.copy(button.ToQRect()), tipY - 3);
  EXPECT_EQ(button.Left + (idleFirst + idleLast) / 2, tipX - 1) << "idle: one pixel further left";

  picker->setFocus();
  QImage focused = test::Render(*picker);
  test::SavePicture(*picker, QStringLiteral("datetimepicker-focused.png"));
  auto [first, last] = DarkSpan(focused.copy(button.ToQRect()), tipY - 3);
  EXPECT_EQ(button.Left + (first + last) / 2, tipX);
  EXPECT_GE(last - first, 2);
  EXPECT_LE(last - first, 6);
  EXPECT_LT(qGray(focused.pixel(tipX, tipY - 1)), 200) << "the tip";
  EXPECT_EQ(DarkSpan(focused.copy(button.ToQRect()), tipY - 6).first, -1) << "nothing above the base";
  EXPECT_EQ(DarkSpan(focused.copy(button.ToQRect()), tipY + 1).first, -1) << "nothing below the tip";

  picker->SetDateMode(dmUpDown);
  EXPECT_FALSE(picker->PaintsFlatButton());
  const QImage upDown = test::Render(*picker);
  picker->SetFlatButtons(false);
  EXPECT_EQ(test::Render(*picker), upDown) << "an up-down picker paints no flat button";
}

TEST_F(PickerFixture, PaintToCopiesTheControlsOwnLookWithTheRestingFrame) {
  picker->SetFrameVisible(true);
  picker->SetFlatButtons(true);
  picker->SetFrameHotTrack(true);
  picker->SetFrameHotColor(clRed);
  picker->SetFrameHotStyle(fsFlat);
  picker->SetFrameStyle(fsFlat);
  picker->SetFrameColor(clNavy);
  picker->resize(120, 24);
  const auto copy = [&] {
    // Room around the copy shows that it stays inside the control's rectangle.
    QImage image(picker->width() + 20, picker->height() + 10, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    TCanvas canvas(&painter);
    picker->PaintTo(canvas, 7, 4);
    painter.end();
    return image;
  };
  const QImage resting = test::Render(*picker);
  QImage framed = copy();
  EXPECT_EQ(framed.copy(7, 4, picker->width(), picker->height()), resting);
  framed.save(test::OutputPath(QStringLiteral("datetimepicker-paintto.png")));
  for (int x = 0; x < framed.width(); ++x) {
    EXPECT_EQ(framed.pixel(x, 3), QColor(Qt::magenta).rgb());
    EXPECT_EQ(framed.pixel(x, 4 + picker->height()), QColor(Qt::magenta).rgb());
  }
  // Focused the control shows its hot frame, a copy of it the resting one.
  picker->setFocus();
  const QImage hot = test::Render(*picker);
  EXPECT_EQ(test::PixelAt(hot, 0, 0), clRed);
  const QImage copied = copy().copy(7, 4, picker->width(), picker->height());
  EXPECT_EQ(test::PixelAt(copied, 0, 0), clNavy);
}

// Hot tracking needs the frame it tracks: switching it on shows the frame on every side at once.
TEST_F(PickerFixture, HotTrackingShowsTheWholeFrame) {
  picker->SetFrameSides(SideBit(sdBottom));
  picker->SetFrameColor(clNavy);
  picker->SetFrameStyle(fsFlat);
  picker->SetFrameHotColor(clRed);
  picker->SetFrameHotStyle(fsFlat);
  picker->SetFrameHotTrack(true);
  EXPECT_TRUE(picker->FrameVisible());
  EXPECT_EQ(picker->FrameSides(), sdAllSides);
  const QImage resting = test::Render(*picker);
  EXPECT_EQ(test::PixelAt(resting, 0, 0), clNavy);
  EXPECT_EQ(test::PixelAt(resting, picker->width() / 2, 0), clNavy) << "the top side too";
  picker->setFocus();
  const QImage hot = test::Render(*picker);
  hot.save(test::OutputPath(QStringLiteral("datetimepicker-hottrack.png")));
  EXPECT_EQ(test::PixelAt(hot, 0, picker->height() / 2), clRed);
}

TEST_F(PickerFixture, DropDownShowsMonthsSideBySide) {
  picker->SetDate(EncodeDate(2026, 3, 18));
  picker->SetDropColumns(2);
  picker->SetFirstDayOfWeek(dowSunday);
  picker->SetShowTodayCircle(true);
  picker->CalColors().SetColor(TRzMonthCalColors::TitleBackColor, clGreen);
  picker->setFocus();
  QTest::keyClick(picker, Qt::Key_F4);
  ASSERT_TRUE(picker->DroppedDown());
  const auto& calendars = picker->DropDownCalendars();
  ASSERT_EQ(calendars.size(), 2u);
  EXPECT_EQ(calendars[0]->monthShown(), 3);
  EXPECT_EQ(calendars[1]->monthShown(), 4);
  EXPECT_EQ(calendars[0]->firstDayOfWeek(), Qt::Sunday);
  EXPECT_EQ(calendars[0]->selectedDate(), QDate(2026, 3, 18));
  const int plainWidth = picker->DropDownWindow()->width();
  test::SavePicture(*picker->DropDownWindow(), QStringLiteral("datetimepicker-dropdown.png"));
  calendars[1]->showNextMonth();
  EXPECT_EQ(calendars[0]->monthShown(), 4) << "the months move together";
  picker->CalColors().SetColor(TRzMonthCalColors::MonthBackColor, clYellow);
  EXPECT_EQ(calendars[1]->palette().color(QPalette::Base), ToQColor(clYellow));

  emit calendars[1]->clicked(QDate(2026, 5, 2));
  EXPECT_FALSE(picker->DroppedDown());
  EXPECT_EQ(picker->Date(), EncodeDate(2026, 5, 2));
  EXPECT_EQ(changes, 1) << "a picked day is the user's change";

  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  picker->SetShowWeekNumbers(true);
  picker->DropDown();
  ASSERT_TRUE(picker->DroppedDown());
  EXPECT_EQ(picker->DropDownWindow()->width(),
            plainWidth + 2 * QFontMetrics(picker->font()).horizontalAdvance(QStringLiteral(" 33   ")));
  EXPECT_EQ(picker->DropDownCalendars()[0]->verticalHeaderFormat(), QCalendarWidget::ISOWeekNumbers);
  EXPECT_EQ(picker->DropDownWindow()->findChild<QPushButton*>(QStringLiteral("today")), nullptr);
  picker->CloseUp();

  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  picker->SetShowToday(true);
  picker->DropDown();
  auto* today = picker->DropDownWindow()->findChild<QPushButton*>(QStringLiteral("today"));
  ASSERT_NE(today, nullptr);
  EXPECT_EQ(today->text(), QStringLiteral("Today: 10/03/2026"));
  today->click();
  EXPECT_EQ(picker->Date(), EncodeDate(2026, 3, 10));
  EXPECT_EQ(changes, 2);
}

// A drop-down closed goes only when the events run: one opened again before then keeps its months, which page
// together and take a calendar colour at once, when the closed one goes.
TEST_F(PickerFixture, ADropDownOpenedAgainAtOnceKeepsItsMonths) {
  picker->SetDate(EncodeDate(2026, 3, 18));
  picker->SetDropColumns(2);
  picker->DropDown();
  ASSERT_TRUE(picker->DroppedDown());
  picker->CloseUp();
  picker->DropDown();
  ASSERT_TRUE(picker->DroppedDown());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const auto& calendars = picker->DropDownCalendars();
  ASSERT_EQ(calendars.size(), 2u);
  calendars[1]->showNextMonth();
  EXPECT_EQ(calendars[0]->monthShown(), 4) << "the months move together";
  picker->CalColors().SetColor(TRzMonthCalColors::MonthBackColor, clYellow);
  EXPECT_EQ(calendars[0]->palette().color(QPalette::Base), ToQColor(clYellow));
  picker->CloseUp();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(picker->DropDownCalendars().empty());
}

}  // namespace

namespace {

// Keys typed one by one, as a user types them.
void TypeText(QWidget* w, const QString& text) {
  for (QChar c : text) QTest::keyClick(w, c.toLatin1());
}

// Typed with the caret before the first field and nothing selected, as after a click before the hour:
// every field takes its digits, a field filled by its last digit goes on to the next one, and a digit
// that does not fit its field is refused, never stored as another value.
TEST_F(PickerFixture, EveryFieldTakesTypedDigits) {
  struct Case {
    const char* format;
    TDateTime start;
    const char* typed;
    const char* shown;
    TDateTime value;
  };
  const Case cases[] = {
      {"HH:mm", EncodeTime(0, 0, 0, 0), "12:34", "12:34", EncodeTime(12, 34, 0, 0)},
      {"HH:mm", EncodeTime(0, 0, 0, 0), "99:99", "09:09", EncodeTime(9, 9, 0, 0)},
      {"HH:mm", EncodeTime(6, 0, 0, 0), "08:30", "08:30", EncodeTime(8, 30, 0, 0)},
      {"HH:mm", EncodeTime(6, 0, 0, 0), "2215", "22:15", EncodeTime(22, 15, 0, 0)},
      {"HH:mm", EncodeTime(6, 45, 0, 0), "7", "07:45", EncodeTime(7, 45, 0, 0)},
      {"HH:mm", EncodeTime(6, 45, 0, 0), "23:5", "23:05", EncodeTime(23, 5, 0, 0)},
      {"d MMM yyyy", EncodeDate(2179, 6, 5), "1 Jan 2020", "1 Jan 2020", EncodeDate(2020, 1, 1)},
      {"d MMM yyyy", EncodeDate(2179, 6, 5), "15 Mar 1999", "15 Mar 1999", EncodeDate(1999, 3, 15)},
      {"dd/MM/yyyy", EncodeDate(2179, 6, 5), "01/01/2020", "01/01/2020", EncodeDate(2020, 1, 1)},
      {"dd/MM/yyyy", EncodeDate(2179, 6, 5), "0101", "01/01/2179", EncodeDate(2179, 1, 1)},
  };
  auto* other = new QLineEdit(&window);
  other->show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const bool time = QLatin1String(c.format).contains(u'H');
    picker->SetKind(time ? dtkTime : dtkDate);
    picker->SetDateMode(time ? dmUpDown : dmComboBox);
    picker->SetFormat(QLatin1String(c.format));
    picker->SetDateTime(c.start);
    picker->setFocus();
    picker->findChild<QLineEdit*>()->setCursorPosition(0);
    const int before = changes;
    TypeText(picker, QLatin1String(c.typed));
    other->setFocus();  // leaving takes a field left half typed
    EXPECT_EQ(picker->text(), QLatin1String(c.shown));
    EXPECT_EQ(time ? FormatDateTime(QStringLiteral("hh:nn"), picker->Time()) : DateToStr(picker->Date()),
              time ? FormatDateTime(QStringLiteral("hh:nn"), c.value) : DateToStr(c.value));
    EXPECT_GT(changes, before) << "the user's change";
  }
}

// A date format after a time format reaches every date again.
TEST_F(PickerFixture, DateFormatAfterTimeFormatTakesAnyDate) {
  picker->SetKind(dtkTime);
  picker->SetFormat(QStringLiteral("HH:mm"));
  picker->SetKind(dtkDate);
  picker->SetFormat(QStringLiteral("dd/MM/yyyy"));
  picker->SetDate(EncodeDate(2179, 6, 5));
  EXPECT_EQ(picker->text(), QStringLiteral("05/06/2179"));
  picker->SetMaxDate(EncodeDate(2030, 1, 1));
  picker->SetFormat(QStringLiteral("HH:mm"));
  picker->SetFormat(QStringLiteral("dd/MM/yyyy"));
  picker->SetDate(EncodeDate(2031, 6, 5));
  EXPECT_EQ(picker->Date(), EncodeDate(2030, 1, 1)) << "the picker's own limit stays";
}

// The drop-down opened from the keyboard takes the keyboard: arrows move the day and Enter picks it.
TEST_F(PickerFixture, TheDropDownTakesTheKeyboard) {
  picker->SetDate(EncodeDate(2026, 3, 18));
  picker->setFocus();
  QTest::keyClick(picker, Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(picker->DroppedDown());
  QWidget* focused = QApplication::focusWidget();
  ASSERT_NE(focused, nullptr);
  QTest::keyClick(focused, Qt::Key_Right);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_FALSE(picker->DroppedDown());
  EXPECT_EQ(picker->Date(), EncodeDate(2026, 3, 19));
  EXPECT_EQ(changes, 1);

  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QTest::keyClick(picker, Qt::Key_F4);
  ASSERT_TRUE(picker->DroppedDown());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(picker->DroppedDown());
  EXPECT_EQ(picker->Date(), EncodeDate(2026, 3, 19)) << "Esc keeps the date";
  EXPECT_EQ(changes, 1);
}

// A time picker steps with up-down buttons whatever its DateMode: no month calendar drops down for a
// time of day, from the keyboard or from a click on its right edge.
TEST_F(PickerFixture, ATimePickerNeverDropsACalendarDown) {
  picker->SetKind(dtkTime);
  picker->SetFormat(QStringLiteral("HH:mm"));
  picker->SetTime(EncodeTime(10, 0, 0, 0));
  ASSERT_EQ(picker->DateMode(), dmComboBox);
  EXPECT_FALSE(picker->calendarPopup());
  test::SavePicture(*picker, QStringLiteral("datetimepicker-time.png"));
  picker->setFocus();
  QTest::keyClick(picker, Qt::Key_F4);
  QTest::keyClick(picker, Qt::Key_Down, Qt::AltModifier);
  QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(picker->width() - 6, picker->height() / 2));
  EXPECT_FALSE(picker->DroppedDown());
  EXPECT_EQ(picker->DropDownWindow(), nullptr);
  picker->SetFrameVisible(true);
  picker->SetFlatButtons(true);
  EXPECT_FALSE(picker->PaintsFlatButton());
  picker->SetKind(dtkDate);
  EXPECT_TRUE(picker->calendarPopup());
  EXPECT_TRUE(picker->PaintsFlatButton());
}

}  // namespace

namespace {

// How a user may have selected the text before typing over it.
enum class TSelectBy { CtrlA, MouseDrag, ShiftEnd, FromMiddle };

void SelectText(TRzDateTimePicker* picker, TSelectBy how) {
  QLineEdit* edit = picker->findChild<QLineEdit*>();
  switch (how) {
    case TSelectBy::CtrlA: QTest::keyClick(picker, Qt::Key_A, Qt::ControlModifier); break;
    case TSelectBy::MouseDrag: edit->setSelection(edit->text().size(), -edit->text().size()); break;
    case TSelectBy::ShiftEnd:
      edit->setCursorPosition(0);
      edit->cursorForward(true, int(edit->text().size()));
      break;
    case TSelectBy::FromMiddle:
      // From inside the last field back to the start.
      edit->setSelection(int(edit->text().size()) - 1, 1 - int(edit->text().size()));
      break;
  }
}

// Typing over a selected value gives what was typed, field by field, whatever was selected and however:
// the first field is typed over first, and a day typed before its month is not cut to the old month.
// A whole date typed field by field gives exactly that date when it exists, whatever date was shown and
// in whichever order the fields come: a day the month typed on the way lacks comes back with the year.
TEST_F(PickerFixture, TypingAWholeDateGivesThatDate) {
  struct Case {
    const char* format;
    TDateTime start;
    const char* typed;
    TDateTime value;
  };
  const Case cases[] = {
      {"d MMM yyyy", EncodeDate(2030, 12, 31), "29 Feb 2028", EncodeDate(2028, 2, 29)},
      {"dd/MM/yyyy", EncodeDate(2030, 12, 31), "29/02/2028", EncodeDate(2028, 2, 29)},
      {"dd/MM/yyyy", EncodeDate(2030, 12, 31), "29022028", EncodeDate(2028, 2, 29)},
      {"dd/MM/yyyy", EncodeDate(2030, 1, 31), "30/02/2030", EncodeDate(2030, 2, 28)},
      {"dd/MM/yyyy", EncodeDate(2030, 1, 15), "31/04/2031", EncodeDate(2031, 4, 30)},
      {"MM/dd/yyyy", EncodeDate(2030, 12, 31), "02/29/2028", EncodeDate(2028, 2, 29)},
      {"yyyy-MM-dd", EncodeDate(2030, 12, 31), "2028-02-29", EncodeDate(2028, 2, 29)},
      {"d MMM yyyy", EncodeDate(2028, 2, 29), "31 Mar 2029", EncodeDate(2029, 3, 31)},
  };
  auto* other = new QLineEdit(&window);
  other->show();
  picker->SetKind(dtkDate);
  picker->SetDateMode(dmComboBox);
  for (const bool selectAll : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.typed) + (selectAll ? " over all" : " from the first field"));
      picker->SetFormat(QLatin1String(c.format));
      picker->SetDateTime(c.start);
      picker->setFocus();
      if (selectAll)
        SelectText(picker, TSelectBy::CtrlA);
      else
        picker->findChild<QLineEdit*>()->setCursorPosition(0);
      TypeText(picker, QLatin1String(c.typed));
      other->setFocus();
      EXPECT_EQ(DateToStr(picker->Date()), DateToStr(c.value));
    }
  }
}

TEST_F(PickerFixture, TypingOverASelectionGivesWhatWasTyped) {
  struct Case {
    const char* format;
    TDateTime start;
    const char* typed;
    const char* shown;
  };
  const Case cases[] = {
      {"HH:mm", EncodeTime(8, 30, 0, 0), "22:45", "22:45"},
      {"HH:mm", EncodeTime(8, 30, 0, 0), "7:05", "07:05"},
      {"HH:mm", EncodeTime(8, 30, 0, 0), "0915", "09:15"},
      {"HH:mm", EncodeTime(23, 59, 0, 0), "0000", "00:00"},
      {"d MMM yyyy", EncodeDate(2179, 6, 5), "31 Dec 2030", "31 Dec 2030"},
      {"d MMM yyyy", EncodeDate(2179, 2, 5), "30 Apr 2030", "30 Apr 2030"},
      {"dd/MM/yyyy", EncodeDate(2179, 6, 5), "31/12/2030", "31/12/2030"},
      {"dd/MM/yyyy", EncodeDate(2179, 6, 5), "31122030", "31/12/2030"},
      // A day the new month does not have is cut to the month's last day once the month is typed.
      {"dd/MM/yyyy", EncodeDate(2179, 6, 5), "31/02/2030", "28/02/2030"},
  };
  auto* other = new QLineEdit(&window);
  other->show();
  for (const TSelectBy how : {TSelectBy::CtrlA, TSelectBy::MouseDrag, TSelectBy::ShiftEnd, TSelectBy::FromMiddle}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.typed) + " selected by " + std::to_string(int(how)));
      const bool time = QLatin1String(c.format).contains(u'H');
      picker->SetKind(time ? dtkTime : dtkDate);
      picker->SetDateMode(time ? dmUpDown : dmComboBox);
      picker->SetFormat(QLatin1String(c.format));
      picker->SetDateTime(c.start);
      picker->setFocus();
      SelectText(picker, how);
      TypeText(picker, QLatin1String(c.typed));
      EXPECT_EQ(picker->text(), QLatin1String(c.shown)) << "while typing";
      other->setFocus();
      EXPECT_EQ(picker->text(), QLatin1String(c.shown));
    }
  }
}

}  // namespace
