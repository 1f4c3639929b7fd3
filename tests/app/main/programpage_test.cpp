// The program page: what its controls write into the selected program.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "app/dialogs/smalldialogs.h"
#include "controls/composite/datetimepicker.h"
#include "controls/widgets/button.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/listbox.h"
#include "controls/widgets/radiobutton.h"
#include "controls/widgets/spinedit.h"
#include "ledscreen/document/screendoc.h"
#include "programswindowfixture.h"

using namespace tavrino;
using namespace tavrino::test;

namespace {

class ProgramPage : public ProgramsWindowFixture {
 protected:
  void SetUp() override {
    ProgramsWindowFixture::SetUp();
    Click(first);
    ASSERT_EQ(window->PageControl1->ActivePage(), window->tbProgram);
    program = window->GetProgramXML(first);
    Messages().clear();
  }
  QString Attr(const QString& key) { return program->GetAttribute(key); }
  void SetWeek(const char* days) {
    for (int k = 0; k < 7; ++k)
      window->rzcbWeek[k]->SetChecked(days[k] == '1');
  }

  IFreeNode program;
};

TEST_F(ProgramPage, WeekdayBoxesWriteTheWeekTextAndAnInvalidTextChecksAll) {
  window->rzcbEnableTime->SetChecked(true);
  SetWeek("1111111");
  EXPECT_EQ(Attr(dockey::Weeks), QStringLiteral("11111111"));
  SetWeek("0000001");
  EXPECT_EQ(Attr(dockey::Weeks), QStringLiteral("10000001"));
  EXPECT_EQ(window->GetWeekString(), QStringLiteral("10000001"));
  window->SetWeekChecks(QStringLiteral("abc"));
  for (int k = 0; k < 7; ++k) EXPECT_TRUE(window->rzcbWeek[k]->Checked());
  window->SetWeekChecks(QStringLiteral("10100000"));
  EXPECT_EQ(window->GetWeekString(), QStringLiteral("10100000"));
}

TEST_F(ProgramPage, TheRestrictionBoxGreysTheWholePlayTimeGroup) {
  for (const bool on : {true, false, true}) {
    SCOPED_TRACE(on ? "on" : "off");
    window->rzcbEnableTime->SetChecked(on);
    EXPECT_EQ(Attr(dockey::EnablePlayTime), on ? QStringLiteral("True") : QStringLiteral("False"));
    EXPECT_EQ(window->pnl1->isEnabled(), on);
    const QColor face = window->palette().color(on ? QPalette::Base : QPalette::Button);
    for (rz::TRzCheckBox* box : window->rzcbWeek) EXPECT_EQ(box->Color(), on ? clWindow : clBtnFace);
    for (QLabel* label : {window->Label18, window->Label19, window->Label20, window->Label21})
      EXPECT_EQ(label->palette().color(QPalette::Window), face) << label->objectName().toStdString();
    EXPECT_EQ(window->rzlistbox1->palette().color(QPalette::Base), face);
  }
  SaveWindow(QStringLiteral("programpage_restriction_on.png"));
}

// The period list wears the flat frame of the page's framed controls, one colour on every side, not the
// sunken edge (dark on the left, light on the right).
TEST_F(ProgramPage, ThePeriodListHasAFlatFrame) {
  rz::TRzListBox* list = window->rzlistbox1;
  EXPECT_TRUE(list->FrameVisible());
  const QImage image = list->grab().toImage();
  const int y = image.height() / 2;
  EXPECT_EQ(image.pixel(0, y), image.pixel(image.width() - 1, y));
}

TEST_F(ProgramPage, PlayModeByCountOrSecondsAndTheSpinsIgnoreErasing) {
  window->RzRadioButton2->SetChecked(true);
  EXPECT_EQ(Attr(dockey::PlayMode), QStringLiteral("1"));
  EXPECT_EQ(Attr(dockey::PlayModeValue), QStringLiteral("30"));
  EXPECT_TRUE(window->RzSpinEdit2->isEnabled());
  EXPECT_FALSE(window->RzSpinEdit1->isEnabled());
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  window->RzSpinEdit2->setFocus();
  window->RzSpinEdit2->end(false);
  QTest::keyClick(window->RzSpinEdit2, Qt::Key_Backspace);
  window->RzSpinEdit2->home(false);
  QTest::keyClick(window->RzSpinEdit2, Qt::Key_Delete);
  EXPECT_EQ(window->RzSpinEdit2->text(), QStringLiteral("30"));
  EXPECT_EQ(Attr(dockey::PlayModeValue), QStringLiteral("30"));
  window->RzRadioButton1->SetChecked(true);
  EXPECT_EQ(Attr(dockey::PlayMode), QStringLiteral("0"));
  EXPECT_EQ(Attr(dockey::PlayModeValue), QStringLiteral("1"));
  EXPECT_TRUE(window->RzSpinEdit1->isEnabled());
  EXPECT_FALSE(window->RzSpinEdit2->isEnabled());
}

TEST_F(ProgramPage, TenPeriodsAreKeptAndTheEleventhIsRefused) {
  window->rzcbEnableTime->SetChecked(true);
  EXPECT_EQ(Attr(dockey::EnablePlayTime), QStringLiteral("True"));
  while (window->rzlistbox1->Count() > 0) window->rzlistbox1->Delete(0);
  int hour = 0;
  window->ShowDialog = [&hour](QDialog* d) {
    auto* times = qobject_cast<TfmSelectTime*>(d);
    if (!times) return int(QDialog::Rejected);
    times->tmBegin->setTime(QTime(hour, 0));
    times->tmEnd->setTime(QTime(hour + 1, 30));
    return int(QDialog::Accepted);
  };
  for (hour = 0; hour < 8; ++hour) window->rzbtAddPeriod->Click();
  hour = 8;
  window->rzbtAddPeriod->Click();
  hour = 8;
  window->rzbtAddPeriod->Click();
  ASSERT_TRUE(Errors().empty());
  ASSERT_EQ(window->rzlistbox1->Count(), 10);
  EXPECT_EQ(window->rzlistbox1->Item(9), QStringLiteral("8:00-9:30"));
  EXPECT_TRUE(Attr(dockey::Periods).endsWith(QStringLiteral(",8:00-9:30")));
  window->rzbtAddPeriod->Click();
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors().front().Text, QStringLiteral("一个节目最多只能添加10个时间段"));
  EXPECT_EQ(window->rzlistbox1->Count(), 10);
  window->rzlistbox1->SetItemIndex(0);
  window->RzButton1->Click();
  EXPECT_EQ(Attr(dockey::Periods).split(u',').size(), 9);
  EXPECT_TRUE(Attr(dockey::Periods).startsWith(QStringLiteral("1:00-2:30")));
  SaveWindow(QStringLiteral("programpage.png"));
}

// The end date typed over another one with the caret before the day, as after a click there: every
// field takes its digits and the program stores the typed date.
TEST_F(ProgramPage, ATypedEndDateIsStoredWhole) {
  window->rzcbEnableTime->SetChecked(true);
  window->dtEnd->SetDate(ToDateTime(QDateTime(QDate(2179, 6, 5), QTime(0, 0))));
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  window->dtEnd->setFocus();
  window->dtEnd->findChild<QLineEdit*>()->setCursorPosition(0);
  const QString typed = QDate(2020, 1, 1).toString(window->dtEnd->displayFormat());
  QTest::keyClicks(window->dtEnd, typed);
  window->dtBegin->setFocus();
  EXPECT_EQ(window->dtEnd->text(), typed);
  EXPECT_EQ(Attr(dockey::ToDate), QStringLiteral("2020-01-01"));
}

// The play count and play seconds take typed digits over their value, as the speed and stay boxes do;
// erasing stays swallowed.
TEST_F(ProgramPage, ThePlayCountAndSecondsTakeTypedDigits) {
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  const struct {
    rz::TRzRadioButton* Radio;
    rz::TRzSpinEdit* Spin;
    const char* Mode;
  } boxes[] = {{window->RzRadioButton1, window->RzSpinEdit1, "0"}, {window->RzRadioButton2, window->RzSpinEdit2, "1"}};
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.Mode);
    b.Radio->SetChecked(true);
    ASSERT_EQ(Attr(dockey::PlayMode), QLatin1String(b.Mode));
    b.Spin->setFocus();
    b.Spin->selectAll();
    QTest::keyClicks(b.Spin, QStringLiteral("250"));
    EXPECT_EQ(b.Spin->text(), QStringLiteral("250"));
    EXPECT_EQ(Attr(dockey::PlayModeValue), QStringLiteral("250"));
    // A digit typed at the end that takes the value past the box's range gives the range's end at once,
    // before the box is left (a send from the toolbar takes no focus from it).
    b.Spin->end(false);
    QTest::keyClick(b.Spin, Qt::Key_0);
    EXPECT_EQ(b.Spin->text(), QStringLiteral("1000"));
    EXPECT_EQ(Attr(dockey::PlayModeValue), QStringLiteral("1000"));
    window->edtDirect->setFocus();
    EXPECT_EQ(b.Spin->text(), QStringLiteral("1000"));
    EXPECT_EQ(Attr(dockey::PlayModeValue), QStringLiteral("1000"));
  }
}

// The end date typed over the whole selected text: every field takes what was typed, the day too,
// which the old month (June) lacks.
TEST_F(ProgramPage, AnEndDateTypedOverTheSelectedTextIsStoredWhole) {
  window->rzcbEnableTime->SetChecked(true);
  window->dtEnd->SetDate(ToDateTime(QDateTime(QDate(2179, 6, 5), QTime(0, 0))));
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  window->dtEnd->setFocus();
  window->dtEnd->findChild<QLineEdit*>()->selectAll();
  const QString typed = QDate(2030, 12, 31).toString(window->dtEnd->displayFormat());
  QTest::keyClicks(window->dtEnd, typed);
  window->dtBegin->setFocus();
  EXPECT_EQ(window->dtEnd->text(), typed);
  EXPECT_EQ(Attr(dockey::ToDate), QStringLiteral("2030-12-31"));
}

}  // namespace
