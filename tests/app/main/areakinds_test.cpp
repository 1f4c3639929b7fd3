// The kind pages of the area property pages on "areapages.led": what each area shows, what editing
// its page writes into the document and onto the design screen, and the subtitle's debounced render.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QKeyEvent>
#include <QKeySequence>
#include <QTest>
#include <QTransform>
#include <QLabel>
#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <functional>

#include "app/dialogs/myrichedit.h"
#include "app/dialogs/fontpanel.h"
#include "areapagesfixture.h"
#include "controls/composite/calendar.h"
#include "controls/composite/datetimeedit.h"
#include "controls/composite/datetimeutils.h"
#include "controls/composite/pagecontrol.h"
#include "controls/composite/tabsheet.h"
#include "controls/composite/timepicker.h"
#include "controls/widgets/button.h"
#include "controls/widgets/custombutton.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/colorbox.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/groupbox.h"
#include "controls/widgets/memo.h"
#include "controls/widgets/radiobutton.h"
#include "controls/widgets/spinedit.h"
#include "controls/widgets/toolbutton.h"
#include "ledscreen/areas/ledclock.h"
#include "ledscreen/areas/ledtext.h"
#include "ledscreen/areas/virtualclock.h"
#include "ledscreen/base/areasupport.h"
#include "ledscreen/document/docvalues.h"
#include "ledscreen/render/richedithost.h"
#include "ledscreen/render/richtextrender.h"
#include "ledscreen/screen/animateclass.h"
#include "ledscreen/screen/ledelement.h"
#include "ledscreen/screen/ledscreen.h"
#include "platform/base/datetime.h"
#include "platform/base/timer.h"
#include "realinput.h"
#include "richtext/edit/rvedit.h"

using namespace tavrino;
using namespace tavrino::test;

namespace {

class AreaKinds : public AreaPagesWindowFixture {
 protected:
  void SetUp() override {
    TTimer::UseManualClock(true);
    AreaPagesWindowFixture::SetUp();
    // Buttons take a click only with the focus, which an inactive window does not give.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  void TearDown() override {
    AreaPagesWindowFixture::TearDown();
    TTimer::UseManualClock(false);
  }
  IFreeNode Area(TAreaPagesArea a) { return window->GetElementXML(Node(a)); }
  TLEDElement* Active() { return Design(screen)->LEDScreen1->ActiveElement(); }
  QByteArray DocumentBytes() {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    window->ScreenDataOf(screen)->XML()->SaveToStream(buffer);
    return buffer.data();
  }
  void TypeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    // Characters outside Latin-1 go in as typed text, as an input method hands them over.
    for (QChar c : text) {
      QKeyEvent press(QEvent::KeyPress, c.unicode() < 128 ? QKeySequence(c)[0].key() : Qt::Key_unknown, Qt::NoModifier,
                      QString(c));
      QCoreApplication::sendEvent(edit, &press);
    }
  }
  void Select(rz::TRzComboBox* combo, const QString& text) {
    combo->setFocus();
    const int target = combo->findText(text);
    ASSERT_GE(target, 0) << text.toStdString();
    // As many steps as the distance: a handler may move the selection elsewhere.
    const int steps = target - combo->ItemIndex();
    for (int i = 0; i < std::abs(steps); ++i) QTest::keyClick(combo, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
  }
  void Toggle(QWidget* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }
  bool HasShowStream(TAreaPagesArea a) {
    const IFreeNode stream = Area(a)->SelectSingleNode(dockey::ShowStream);
    return stream && !stream->Text().isEmpty();
  }
  void ClearShowStream(TAreaPagesArea a) { Area(a)->SelectSingleNode(dockey::ShowStream)->SetText(QString()); }
};

TEST_F(AreaKinds, EachAreaShowsItsKindPageAndClickingAgainChangesNothing) {
  const struct {
    TAreaPagesArea Area;
    const char* File;
    rz::TRzTabSheet* TfmMain::*Page;
  } kinds[] = {{apSubtitle, "subtitle", &TfmMain::tbWordShowEdit},   {apText, "text", &TfmMain::tbTextEdit},
               {apVoice, "voice", &TfmMain::tbTextEdit},            {apClock, "clock", &TfmMain::tbClockEdit},
               {apCountdown, "countdown", &TfmMain::tbCOMEdit},     {apWeather, "weather", &TfmMain::tbCOMEdit},
               {apCount, "count", &TfmMain::tbCount},               {apAnalogClock, "analogclock", &TfmMain::tbVirutClock}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.File);
    Click(Node(k.Area));
    ASSERT_TRUE(Errors().empty()) << Errors()[0].Text.toStdString();
    const IFreeNode area = Area(k.Area);
    EXPECT_EQ(window->PageControl1->ActivePage(), window->tbElement);
    EXPECT_EQ(window->PageControl4->ActivePage(), window->TabSheet1);
    EXPECT_EQ(window->PageControl3->ActivePage(), window.get()->*k.Page);
    EXPECT_EQ(window->edtMoveSpeed->Text(), area->GetAttribute(dockey::AnimateSpeed));
    EXPECT_EQ(window->edtStayTime->Text(), area->GetAttribute(dockey::StaySeconds));
    EXPECT_EQ(window->edtPW->Text(), area->GetAttribute(dockey::Width));
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(Active()->GUID(), area->GetAttribute(dockey::ID));
    EXPECT_EQ(window->chkSingleLine->isVisible(), k.Area == apSubtitle);
    EXPECT_EQ(window->gbVoice->isVisible(), k.Area == apVoice);
    SaveWindow(QStringLiteral("areapage_%1.png").arg(QLatin1String(k.File)));
  }
  // What the pages show of each kind.
  Click(Node(apText));
  EXPECT_EQ(window->RzMemo2->Text(), QStringLiteral("文本"));
  EXPECT_EQ(window->RzComboBox1->currentText(), QStringLiteral("16"));
  Click(Node(apClock));
  EXPECT_EQ(FontToString(window->FontPanel1->Font()), Area(apClock)->GetAttribute(dockey::Font));
  EXPECT_TRUE(window->RzCheckBox9->Checked());
  EXPECT_EQ(window->dtFormats->currentText(), Area(apClock)->GetAttribute(dockey::DateFormat));
  Click(Node(apCountdown));
  EXPECT_TRUE(window->edtTargetDate->isVisible());
  EXPECT_EQ(FromDateTime(window->edtTargetDate->Date()).date(), QDate(2024, 2, 29));
  Click(Node(apWeather));
  EXPECT_FALSE(window->edtTargetDate->isVisible());
  EXPECT_EQ(window->EdtTimeFormat->Count(), 5);  // with the two formats without words

  const QByteArray once = DocumentBytes();
  for (int i = 0; i < program->Count(); ++i) Click(program->Item(i));
  EXPECT_EQ(DocumentBytes(), once);
}

TEST_F(AreaKinds, TextEditsWriteTheAreaAndTheDesignScreen) {
  Click(Node(apText));
  const IFreeNode area = Area(apText);
  auto* text = dynamic_cast<TLEDText*>(Active());
  ASSERT_TRUE(text);
  const QImage before = Design(screen)->LEDScreen1->grab().toImage();
  window->RzMemo2->setFocus();
  window->RzMemo2->selectAll();
  QTest::keyClicks(window->RzMemo2, QStringLiteral("AB"));
  EXPECT_EQ(area->GetAttribute(dockey::Content), QStringLiteral("AB"));
  EXPECT_EQ(text->Text(), QStringLiteral("AB"));
  EXPECT_NE(Design(screen)->LEDScreen1->grab().toImage(), before);

  // "24" is taller than the 16 dots of the area: refused, back to the list's second size.
  Select(window->RzComboBox1, QStringLiteral("24"));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].Text, LangText(QStringLiteral("主界面元素/字高度超过分区高度")));
  EXPECT_EQ(window->RzComboBox1->ItemIndex(), 1);
  EXPECT_EQ(area->GetAttribute(dockey::FontSize), window->RzComboBox1->itemText(1));
  EXPECT_EQ(area->GetAttribute(dockey::FontSizeIndex), QStringLiteral("1"));
  EXPECT_EQ(window->RzMemo2->font().pointSize(), 12);

  Select(window->edtTextColor, QStringLiteral("绿"));
  EXPECT_EQ(area->GetAttribute(dockey::FontColor), QStringLiteral("65280"));
  EXPECT_EQ(area->GetAttribute(dockey::FontColorIndex), QStringLiteral("1"));
  EXPECT_EQ(text->FontColor(), TColor(65280));
}

// The count text's size list refuses a size taller than its area as the text's does: the card would cut it.
TEST_F(AreaKinds, ACountTextSizeTallerThanItsAreaIsRefused) {
  Click(Node(apCount));
  const IFreeNode area = Area(apCount);
  auto* count = dynamic_cast<TLEDCount*>(Active());
  ASSERT_TRUE(count);
  ASSERT_EQ(area->GetAttribute(dockey::Height), QStringLiteral("16"));
  Select(window->rzcbCount_size, QStringLiteral("16"));
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(area->GetAttribute(dockey::FontSize), QStringLiteral("16"));

  Select(window->rzcbCount_size, QStringLiteral("24"));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].Text, LangText(QStringLiteral("主界面元素/字高度超过分区高度")));
  EXPECT_EQ(window->rzcbCount_size->ItemIndex(), 1);
  EXPECT_EQ(area->GetAttribute(dockey::FontSize), QStringLiteral("16"));
  EXPECT_EQ(area->GetAttribute(dockey::FontSizeIndex), QStringLiteral("1"));
  EXPECT_EQ(count->FontSize(), 12);  // in points
}

// A size taller than its area is refused and falls back to the list's second size, 16, but never to a
// larger size than the one chosen: the card draws a 12 in its 16-dot font, so a 12 refused stays 12.
TEST_F(AreaKinds, ARefusedSizeFallsBackToNoLargerSize) {
  const struct {
    TAreaPagesArea Area;
    rz::TRzComboBox* TfmMain::*Sizes;
    const char* Height;
    const char* Chosen;
    const char* Stored;
  } cases[] = {{apText, &TfmMain::RzComboBox1, "16", "24", "16"},  {apText, &TfmMain::RzComboBox1, "15", "12", "12"},
               {apText, &TfmMain::RzComboBox1, "15", "32", "16"},  {apCount, &TfmMain::rzcbCount_size, "15", "12", "12"},
               {apCount, &TfmMain::rzcbCount_size, "16", "32", "16"}};
  for (const auto& c : cases) {
    rz::TRzComboBox* sizes = window.get()->*c.Sizes;
    SCOPED_TRACE(sizes->objectName().toStdString() + " " + c.Chosen + " in " + c.Height);
    Click(Node(c.Area));
    const IFreeNode area = Area(c.Area);
    // From the next size, which fits: one step to the size chosen.
    area->SetAttribute(dockey::Height, QStringLiteral("64"));
    const int chosen = sizes->findText(QString::fromLatin1(c.Chosen));
    Select(sizes, sizes->itemText(chosen + 1 < sizes->Count() ? chosen + 1 : chosen - 1));
    area->SetAttribute(dockey::Height, QString::fromLatin1(c.Height));
    Messages().clear();
    Select(sizes, QString::fromLatin1(c.Chosen));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].Text, LangText(QStringLiteral("主界面元素/字高度超过分区高度")));
    const QString stored = QString::fromLatin1(c.Stored);
    EXPECT_EQ(sizes->currentText(), stored);
    EXPECT_EQ(area->GetAttribute(dockey::FontSize), stored);
    EXPECT_EQ(area->GetAttribute(dockey::FontSizeIndex), QString::number(sizes->findText(stored)));
    auto* text = dynamic_cast<TLEDText*>(Active());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->FontSize(), 12);  // 16 dots, in points, for a 12 as for a 16
    if (c.Area == apText) {
      EXPECT_EQ(window->RzMemo2->font().pointSize(), std::lround(stored.toInt() * 3 / 4.0));
    }
  }
}

TEST_F(AreaKinds, VoiceSyncOffDisablesItsListsAndTheListsWrite) {
  // Disabled lists show the face colour in their fields, not white ones that look editable, whatever
  // brought the page up.
  auto expectFaceFields = [&](const char* step) {
    SCOPED_TRACE(step);
    const QImage group = window->gbVoice->grab().toImage();
    group.save(OutputPath(QStringLiteral("voice_group_%1.png").arg(QString::fromLatin1(step))));
    for (rz::TRzComboBox* c : {window->RzComboBox2, window->RzComboBox3, window->RzComboBox4, window->RzComboBox5}) {
      SCOPED_TRACE(c->objectName().toStdString());
      EXPECT_FALSE(c->isEnabled());
      EXPECT_EQ(c->Color(), clBtnFace);
      // Right of the text, left of the button, in the field's top rows.
      EXPECT_EQ(group.pixelColor(c->geometry().topRight() + QPoint(-24, 4)), ToQColor(clBtnFace));
    }
  };
  const IFreeNode area = Area(apVoice);
  area->SetAttribute(dockey::SyncSpeak, QStringLiteral("False"));
  Click(Node(apVoice));
  expectFaceFields("first");
  Click(program);
  QTest::mouseClick(window->rztbAudio, Qt::LeftButton);
  expectFaceFields("new");
  Click(Node(apVoice));
  if (!window->RzCheckBox6->Checked()) Toggle(window->RzCheckBox6);
  EXPECT_EQ(area->GetAttribute(dockey::SyncSpeak), QStringLiteral("True"));
  Select(window->RzComboBox3, QStringLiteral("5"));
  EXPECT_EQ(area->GetAttribute(dockey::SpeakSpeed), QStringLiteral("5"));
  Select(window->RzComboBox4, QStringLiteral("12"));
  EXPECT_EQ(area->GetAttribute(dockey::SpeakCount), QStringLiteral("12"));
  Select(window->RzComboBox2, window->RzComboBox2->itemText(1));
  EXPECT_EQ(area->GetAttribute(dockey::Speaker), window->RzComboBox2->GetItemValue(1));
  Toggle(window->RzCheckBox6);
  EXPECT_EQ(area->GetAttribute(dockey::SyncSpeak), QStringLiteral("False"));
  for (QWidget* w : std::initializer_list<QWidget*>{window->RzComboBox2, window->RzComboBox3, window->RzComboBox4,
                                                   window->RzComboBox5})
    EXPECT_FALSE(w->isEnabled());
  expectFaceFields("unticked");
  // Loading shows what was stored, the lists following the box.
  Click(Node(apText));
  Click(Node(apVoice));
  EXPECT_FALSE(window->RzCheckBox6->Checked());
  EXPECT_FALSE(window->RzComboBox3->isEnabled());
  EXPECT_EQ(window->RzComboBox3->currentText(), QStringLiteral("5"));
  EXPECT_EQ(window->RzComboBox4->currentText(), QStringLiteral("12"));
  expectFaceFields("reloaded");
  ASSERT_NO_FATAL_FAILURE(ChooseEnglish());
  expectFaceFields("english");
}

TEST_F(AreaKinds, ClockEditsWriteTheAreaAndTheDisplayFormat) {
  Click(Node(apClock));
  const IFreeNode area = Area(apClock);
  auto* clock = dynamic_cast<TLEDTimeClock*>(Active());
  ASSERT_TRUE(clock);

  // A font whose "高" is taller than the 16 dots of the area.
  TFontPanel* panel = window->FontPanel1;
  panel->FontSizes()->setFocus();
  QTest::keyClick(panel->FontSizes(), Qt::Key_End);
  ASSERT_EQ(panel->FontSizes()->currentText(), QStringLiteral("8"));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].Text, LangText(QStringLiteral("主界面元素/字高度超过分区高度")));
  EXPECT_EQ(panel->Font().Size, 8);
  TFont stored;
  StringToFont(area->GetAttribute(dockey::Font), stored);
  EXPECT_EQ(stored.Size, 8);
  EXPECT_EQ(clock->Font().Size, 8);

  Toggle(window->RzCheckBox9);
  EXPECT_EQ(area->GetAttribute(dockey::DateEnabled), QStringLiteral("False"));
  EXPECT_FALSE(window->dtFormats->isEnabled());
  for (rz::TRzCheckBox* b : {window->RzCheckBox12, window->RzCheckBox13, window->RzCheckBox14}) {
    EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(b->Checked());
  }
  EXPECT_FALSE(clock->DateEnable());
  EXPECT_EQ(area->GetAttribute(dockey::DisplayFormat), clock->DispalyFormat());
  // Each part's box switches its own format list.
  const struct {
    rz::TRzCheckBox* Box;
    rz::TRzComboBox* Formats;
    const QString& Key;
  } parts[] = {{window->RzCheckBox10, window->tmFormats, dockey::TimeEnabled},
               {window->RzCheckBox11, window->wkFormats, dockey::WeekEnabled}};
  for (const auto& p : parts) {
    SCOPED_TRACE(p.Key.toStdString());
    Toggle(p.Box);
    EXPECT_EQ(area->GetAttribute(p.Key), QStringLiteral("False"));
    EXPECT_FALSE(p.Formats->isEnabled());
    Toggle(p.Box);
    EXPECT_EQ(area->GetAttribute(p.Key), QStringLiteral("True"));
    EXPECT_TRUE(p.Formats->isEnabled());
  }

  Toggle(window->RzCheckBox17);
  EXPECT_EQ(area->GetAttribute(dockey::SecondEnabled), QStringLiteral("False"));
  EXPECT_EQ(area->GetAttribute(dockey::DisplayFormat), clock->DispalyFormat());
  TypeInto(window->RzEdit1, QStringLiteral("今"));
  EXPECT_EQ(area->GetAttribute(dockey::ExtraText), QStringLiteral("今"));
  EXPECT_EQ(area->GetAttribute(dockey::DisplayFormat), clock->DispalyFormat());
  QTest::mouseClick(window->rzrbLineClock, Qt::LeftButton, {}, QPoint(6, 8));
  EXPECT_EQ(area->GetAttribute(dockey::SingleLine), QStringLiteral("True"));
  QTest::mouseClick(window->RzRadioButton4, Qt::LeftButton, {}, QPoint(6, 8));
  EXPECT_EQ(area->GetAttribute(dockey::SingleLine), QStringLiteral("False"));
  EXPECT_FALSE(clock->SingleLine());
}

// A field box draws the format it leaves for the card; the format changes after it are drawn again.
TEST_F(AreaKinds, ClockFormatChangesAfterAFieldBoxAreDrawn) {
  SetAreaNowSource([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 25, 36)); });
  Click(Node(apClock));
  auto* clock = dynamic_cast<TLEDTimeClock*>(Active());
  ASSERT_TRUE(clock);
  ASSERT_TRUE(window->RzCheckBox10->Checked());
  // A week format of the page's list: the week is then one of the fields shown.
  Select(window->wkFormats, QStringLiteral("星期日"));
  // The first click of a field box acts: the clock leaves its whole formats.
  Toggle(window->RzCheckBox17);
  ASSERT_FALSE(clock->IsRefresh());
  struct Step {
    const char* What;
    std::function<void()> Do;
  } steps[] = {
      {"date part", [&] { Toggle(window->RzCheckBox9); }},
      {"week part", [&] { Toggle(window->RzCheckBox11); }},
      {"date part again", [&] { Toggle(window->RzCheckBox9); }},
      {"extra text", [&] { TypeInto(window->RzEdit1, QStringLiteral("A")); }},
      {"one line", [&] { QTest::mouseClick(window->rzrbLineClock, Qt::LeftButton, {}, QPoint(6, 8)); }},
      {"lines", [&] { QTest::mouseClick(window->RzRadioButton4, Qt::LeftButton, {}, QPoint(6, 8)); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.What);
    const QImage before = clock->BmpShow();
    step.Do();
    EXPECT_NE(clock->BmpShow(), before);
  }
  SetAreaNowSource({});
}

// A field left out by its box stays out of what the card gets and of what the design screen shows, whatever
// is changed on the page after it; the format is then the one the clock shown again from its area builds.
TEST_F(AreaKinds, AClockFieldLeftOutStaysOutWhenOtherClockSettingsChange) {
  SetAreaNowSource([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 25, 36)); });
  Click(Node(apClock));
  auto* clock = dynamic_cast<TLEDTimeClock*>(Active());
  ASSERT_TRUE(clock);
  const IFreeNode area = Area(apClock);
  const auto format = [&] { return area->GetAttribute(dockey::DisplayFormat); };
  const auto showAgain = [&] {
    Click(screen);
    Click(Node(apClock));
    clock = dynamic_cast<TLEDTimeClock*>(Active());
  };
  Toggle(window->RzCheckBox17);
  ASSERT_EQ(area->GetAttribute(dockey::SecondEnabled), QStringLiteral("False"));
  struct Step {
    const char* What;
    std::function<void()> Do;
  } steps[] = {
      {"extra text", [&] { TypeInto(window->RzEdit1, QStringLiteral("A")); }},
      {"one line", [&] { QTest::mouseClick(window->rzrbLineClock, Qt::LeftButton, {}, QPoint(6, 8)); }},
      {"week format", [&] { Select(window->wkFormats, QStringLiteral("星期日")); }},
      {"week part", [&] { Toggle(window->RzCheckBox11); }},
      {"lines", [&] { QTest::mouseClick(window->RzRadioButton4, Qt::LeftButton, {}, QPoint(6, 8)); }},
      {"date part", [&] { Toggle(window->RzCheckBox9); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.What);
    step.Do();
    ASSERT_TRUE(Errors().empty());
    EXPECT_FALSE(format().contains(QLatin1String("ss"), Qt::CaseInsensitive)) << format().toStdString();
    EXPECT_EQ(format(), clock->DispalyFormat());
    const QImage shown = clock->BmpShow();
    showAgain();
    ASSERT_TRUE(clock);
    EXPECT_EQ(format(), clock->DispalyFormat()) << "showing the program again changes nothing";
    EXPECT_EQ(clock->BmpShow(), shown);
    EXPECT_FALSE(window->RzCheckBox17->Checked());
  }
  // All fields shown again: the whole formats, as the clock shown again builds them.
  Toggle(window->RzCheckBox17);
  EXPECT_TRUE(format().contains(QLatin1String("ss"), Qt::CaseInsensitive)) << format().toStdString();
  const QString whole = format();
  showAgain();
  ASSERT_TRUE(clock);
  EXPECT_EQ(format(), whole);
  SetAreaNowSource({});
}

// In preview a clock whose seconds are left out goes on as the card's does, before and after its program is
// shown again.
TEST_F(AreaKinds, AClockLeavingItsSecondsOutGoesOnInPreview) {
  QDateTime now(QDate(2024, 3, 5), QTime(14, 25, 36));
  SetAreaNowSource([&now] { return now; });
  Click(Node(apClock));
  Toggle(window->RzCheckBox17);
  ASSERT_EQ(Area(apClock)->GetAttribute(dockey::SecondEnabled), QStringLiteral("False"));
  for (const bool again : {false, true}) {
    SCOPED_TRACE(again ? "shown again" : "as unticked");
    if (again) {
      Click(screen);
      Click(Node(apClock));
    }
    auto* clock = dynamic_cast<TLEDTimeClock*>(Active());
    ASSERT_TRUE(clock);
    window->rztbPreview->Click();
    ASSERT_TRUE(Design(screen)->Preview());
    clock->DoClockTimer();
    const QImage before = clock->BmpShow();
    // A new year: the area, too small for the whole clock, shows the year.
    now = now.addYears(1);
    clock->DoClockTimer();
    EXPECT_NE(clock->BmpShow(), before);
    EXPECT_FALSE(clock->DispalyFormat().contains(QLatin1String("ss"), Qt::CaseInsensitive));
    window->rztbPreview->Click();
  }
  SetAreaNowSource({});
}

// A clock built from its document takes the field switches stored there: a field left out stays out of
// what the card gets when the program is shown again, the page's field boxes show the stored switches,
// and their first click acts.
TEST_F(AreaKinds, AClockShownAgainKeepsItsFieldsLeftOutAndItsFieldBoxesActAtOnce) {
  const IFreeNode area = Area(apClock);
  const auto showAgain = [&] {
    Click(screen);  // the screen page empties the design screen: the program is built again from the document
    Click(Node(apClock));
    return dynamic_cast<TLEDTimeClock*>(Active());
  };
  const auto format = [&] { return area->GetAttribute(dockey::DisplayFormat); };
  // As a file saved with the year left out and a green date holds it.
  area->SetAttribute(dockey::YearEnabled, QStringLiteral("False"));
  area->SetAttribute(dockey::DateColor, QString::number(clLime));
  TLEDTimeClock* clock = showAgain();
  ASSERT_TRUE(clock);
  EXPECT_FALSE(clock->YearEnable());
  EXPECT_FALSE(window->RzCheckBox12->Checked());
  EXPECT_EQ(clock->DateColor(), clLime);
  EXPECT_EQ(window->cbDate->Selected(), clLime);
  EXPECT_FALSE(format().contains(QLatin1String("YYYY"), Qt::CaseInsensitive)) << format().toStdString();
  EXPECT_EQ(format(), clock->DispalyFormat());

  const struct {
    rz::TRzCheckBox* TfmMain::*Box;
    const QString& Key;
    const char* Field;
    bool (TLEDTimeClock::*Enabled)() const;
  } fields[] = {{&TfmMain::RzCheckBox12, dockey::YearEnabled, "YYYY", &TLEDTimeClock::YearEnable},
                {&TfmMain::RzCheckBox13, dockey::MonthEnabled, "MM", &TLEDTimeClock::MonthEnable},
                {&TfmMain::RzCheckBox14, dockey::DayEnabled, "DD", &TLEDTimeClock::DayEnable},
                {&TfmMain::RzCheckBox15, dockey::HourEnabled, "HH", &TLEDTimeClock::HoursEnable},
                {&TfmMain::RzCheckBox16, dockey::MinuteEnabled, "NN", &TLEDTimeClock::MinuteEnable},
                {&TfmMain::RzCheckBox17, dockey::SecondEnabled, "SS", &TLEDTimeClock::SecondsEnable}};
  for (const auto& f : fields) {
    SCOPED_TRACE(f.Field);
    rz::TRzCheckBox* box = (*window).*f.Box;
    const bool on = !box->Checked();
    Toggle(box);
    ASSERT_EQ(box->Checked(), on);
    EXPECT_EQ(area->GetAttribute(f.Key), on ? QStringLiteral("True") : QStringLiteral("False"));
    EXPECT_EQ(format().contains(QLatin1String(f.Field), Qt::CaseInsensitive), on) << format().toStdString();
    EXPECT_EQ(format(), clock->DispalyFormat());
    clock = showAgain();
    ASSERT_TRUE(clock);
    EXPECT_EQ(format().contains(QLatin1String(f.Field), Qt::CaseInsensitive), on) << format().toStdString();
    EXPECT_EQ(format(), clock->DispalyFormat());
    EXPECT_EQ((clock->*f.Enabled)(), on);
    EXPECT_EQ(((*window).*f.Box)->Checked(), on);
  }
}

// A countdown's or a temperature area's own text runs into its format on one line: a word of a script that
// spaces its words gets a blank before the count ("Closing in 0015 days", not "Closing in0015 days"); Chinese
// runs on; a text already ending in a blank gets no second one. The card takes the same format.
TEST_F(AreaKinds, TheTextOfACountdownOrTemperatureIsSetOffFromItsFormatWhereTheLanguageSpacesWords) {
  const struct {
    TAreaPagesArea Area;
    const char* Text;
    bool Blank;
  } cases[] = {{apCountdown, "Closing in", true},  {apCountdown, "离月末", false}, {apCountdown, "Closing in ", false},
               {apCountdown, "Noch 12", true},     {apWeather, "Hall", true},     {apWeather, "大厅", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    Click(Node(c.Area));
    IFreeNode area = Area(c.Area);
    if (TextToBool(area->GetAttribute(dockey::SingleLine)) != true) Toggle(window->rzcbLine);
    ASSERT_TRUE(TextToBool(area->GetAttribute(dockey::SingleLine)));
    TypeInto(window->RzEdit2, QString::fromUtf8(c.Text));
    const QString text = QString::fromUtf8(c.Text);
    const QString format = area->GetAttribute(dockey::Format);
    ASSERT_FALSE(format.isEmpty());
    EXPECT_EQ(area->GetAttribute(dockey::DisplayFormat), text + (c.Blank ? QStringLiteral(" ") : QString()) + format);
  }
}

// A list box whose entries are the only values its area can store shows nothing else: what the user types
// there is either one of its entries, stored as chosen, or not taken, so the box never shows a value that
// the document, the design screen and the card do not have and that is gone when the area is shown again.
TEST_F(AreaKinds, TypingIntoAListShowsOnlyWhatTheAreaStores) {
  enum TStored { stIndex, stText, stValue };
  const struct {
    TAreaPagesArea Area;
    rz::TRzComboBox* TfmMain::*Box;
    const char* Typed;
    QString Key;
    TStored Stored;
  } cases[] = {
      {apText, &TfmMain::RzComboBox1, "72", dockey::FontSizeIndex, stIndex},
      {apText, &TfmMain::RzComboBox1, "end", dockey::FontSizeIndex, stIndex},
      {apCount, &TfmMain::rzcbCount_size, "72", dockey::FontSizeIndex, stIndex},
      {apCountdown, &TfmMain::EdtTimeFormat, "hh:nn left", dockey::FormatIndex, stIndex},
      {apWeather, &TfmMain::EdtTimeFormat, "TT degrees", dockey::FormatIndex, stIndex},
      {apCount, &TfmMain::rzcbCount_format, "hh:nn left", dockey::FormatIndex, stIndex},
      {apVoice, &TfmMain::RzComboBox3, "12", dockey::SpeakSpeed, stText},
      {apVoice, &TfmMain::RzComboBox4, "99", dockey::SpeakCount, stText},
      {apVoice, &TfmMain::RzComboBox2, "nobody", dockey::Speaker, stValue},
      {apVoice, &TfmMain::RzComboBox5, "bell", dockey::PromptTone, stValue},
      {apText, &TfmMain::edtAnimateStyle, "spin", dockey::AnimateStyle, stValue},
      {apClock, &TfmMain::edtDirect1, "up", dockey::BorderDirect, stValue},
      {apClock, &TfmMain::edtBorderColor1, "pink", dockey::BorderColor, stValue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Typed) + " into " + (window.get()->*c.Box)->objectName().toStdString());
    rz::TRzComboBox* box = window.get()->*c.Box;
    Click(Node(c.Area));
    box->setEnabled(true);
    box->setFocus();
    QTest::keyClicks(box, QString::fromUtf8(c.Typed));
    QTest::keyClick(box, Qt::Key_Tab);
    const QString shown = box->currentText();
    const int position = box->findText(shown);
    EXPECT_GE(position, 0) << shown.toStdString();
    const IFreeNode area = Area(c.Area);
    const QString stored = area->GetAttribute(c.Key);
    switch (c.Stored) {
      case stIndex: EXPECT_EQ(stored, QString::number(position)); break;
      case stText: EXPECT_EQ(stored, shown); break;
      case stValue: EXPECT_EQ(stored, box->GetItemValue(position)); break;
    }
    if (c.Box == &TfmMain::RzComboBox1) {
      auto* text = dynamic_cast<TLEDText*>(Active());
      ASSERT_TRUE(text);
      EXPECT_EQ(area->GetAttribute(dockey::FontSize), shown);
      EXPECT_EQ(text->FontSize(), std::lround(shown.toInt() * 3 / 4.0));
    }
    // Shown again, the area's page shows what it showed.
    Click(Node(c.Area == apText ? apCount : apText));
    Click(Node(c.Area));
    EXPECT_EQ(box->currentText(), shown);
  }
}

// A clock format typed shorter than a listed format it begins: typing completes it and Tab keeps the
// completion; Delete takes the completion away and the shorter format is stored. Shown again (another area
// and back, as after a save and a new start) the box shows what the area stores, not its completion.
TEST_F(AreaKinds, AClockFormatShowsAsStoredAndOnlyTypingCompletesIt) {
  namespace x11 = tavrino::test::x11;
  const struct {
    rz::TRzComboBox* TfmMain::*Box;
    const QString& Key;
    bool Delete;
  } cases[] = {{&TfmMain::tmFormats, dockey::TimeFormat, true},  {&TfmMain::tmFormats, dockey::TimeFormat, false},
               {&TfmMain::dtFormats, dockey::DateFormat, true},  {&TfmMain::wkFormats, dockey::WeekFormat, true}};
  for (const auto& c : cases) {
    rz::TRzComboBox* box = window.get()->*c.Box;
    SCOPED_TRACE(box->objectName().toStdString() + (c.Delete ? " with Delete" : " without Delete"));
    Click(Node(apClock));
    ASSERT_GT(box->Count(), 0);
    const QString listed = box->itemText(0);
    ASSERT_GE(listed.size(), 2);
    // "hh:nn" of "hh:nn:ss": all but the last field, or the first half of a format without one.
    const qsizetype cut = listed.lastIndexOf(QRegularExpression(QStringLiteral("[^\\w]")));
    const QString typed = listed.left(cut > 0 ? cut : listed.size() / 2);
    box->setFocus();
    ASSERT_TRUE(box->lineEdit());
    // The box is the focus widget: it hands the keys to its edit.
    x11::Key(box, Qt::Key_A, Qt::ControlModifier);
    x11::Type(box, typed);
    EXPECT_EQ(box->currentText(), listed);
    if (c.Delete) x11::Key(box, Qt::Key_Delete);
    x11::Key(box, Qt::Key_Tab);
    const QString stored = c.Delete ? typed : listed;
    const IFreeNode area = Area(apClock);
    EXPECT_EQ(area->GetAttribute(c.Key), stored);
    auto* clock = dynamic_cast<TLEDTimeClock*>(Active());
    ASSERT_TRUE(clock);
    EXPECT_EQ(area->GetAttribute(dockey::DisplayFormat), clock->DispalyFormat());

    Click(Node(apText));
    Click(Node(apClock));
    EXPECT_EQ(box->currentText(), stored);
    EXPECT_EQ(area->GetAttribute(c.Key), stored);
    EXPECT_EQ(dynamic_cast<TLEDTimeClock*>(Active())->DispalyFormat(), area->GetAttribute(dockey::DisplayFormat));
    // Back to the listed format for the next case.
    Select(box, listed);
    EXPECT_EQ(area->GetAttribute(c.Key), listed);
  }
}

TEST_F(AreaKinds, CountdownCountAndDialEditsWrite) {
  Click(Node(apCountdown));
  IFreeNode area = Area(apCountdown);
  auto* countdown = dynamic_cast<TLEDBackClock*>(Active());
  ASSERT_TRUE(countdown);
  // A format entry holding "BBB" becomes the card's three-digit item.
  window->EdtTimeFormat->AddItemValue(QStringLiteral("还有BBB天"), QStringLiteral("3"));
  Select(window->EdtTimeFormat, QStringLiteral("还有BBB天"));
  EXPECT_EQ(area->GetAttribute(dockey::Format), QStringLiteral("还有%0.3d天"));
  EXPECT_EQ(area->GetAttribute(dockey::FormatIndex), QStringLiteral("3"));
  EXPECT_EQ(countdown->BackFormat(), QStringLiteral("还有%0.3d天"));
  EXPECT_EQ(area->GetAttribute(dockey::DisplayFormat), countdown->DispalyFormat());
  window->edtTargetDate->SetDate(ToDateTime(QDateTime(QDate(2024, 12, 31), QTime(0, 0))));
  window->edtTargetTime->SetTime(ToDateTime(QDateTime(QDate(1899, 12, 30), QTime(8, 5, 0))));
  EXPECT_EQ(area->GetAttribute(dockey::TargetTime), QStringLiteral("2024-12-31 8:05:00"));
  EXPECT_EQ(countdown->TargetTime(), QDateTime(QDate(2024, 12, 31), QTime(8, 5, 0)));
  Toggle(window->rzcbLine);
  EXPECT_EQ(area->GetAttribute(dockey::SingleLine), window->rzcbLine->Checked() ? QStringLiteral("-1") : QStringLiteral("0"));

  Click(Node(apCount));
  area = Area(apCount);
  auto* count = dynamic_cast<TLEDCount*>(Active());
  ASSERT_TRUE(count);
  ASSERT_FALSE(window->cbCount_notDown->Checked());
  Toggle(window->cbCount_notDown);
  EXPECT_EQ(area->GetAttribute(dockey::CountDown), QStringLiteral("0"));
  EXPECT_FALSE(count->Down());
  TypeInto(window->edtCount_append_front, QStringLiteral("距"));
  EXPECT_EQ(area->GetAttribute(dockey::FrontText), QStringLiteral("距"));
  EXPECT_EQ(count->AppendFront(), QStringLiteral("距"));
  window->rzdtCount_target_date->SetDate(ToDateTime(QDateTime(QDate(2025, 1, 2), QTime(0, 0))));
  EXPECT_EQ(area->GetAttribute(dockey::TargetTime), DateTimeToText(count->Target_dateTime()));
  EXPECT_EQ(count->Target_dateTime().date(), QDate(2025, 1, 2));

  Click(Node(apAnalogClock));
  area = Area(apAnalogClock);
  auto* dial = dynamic_cast<TLEDVirtualClock*>(Active());
  ASSERT_TRUE(dial);
  Select(window->virtuClock, QStringLiteral("黄"));
  EXPECT_EQ(area->GetAttribute(dockey::FontColor), QStringLiteral("65535"));
  EXPECT_EQ(area->GetAttribute(dockey::FontColorIndex), QStringLiteral("2"));
  EXPECT_EQ(dial->Color(), TColor(65535));
}

// Before the first preview the count text goes on every second: the page turned to with the page buttons
// stays on show, as both page boxes name it.
TEST_F(AreaKinds, ACountTextStaysOnThePageTurnedToWhileItCounts) {
  Click(program);
  QTest::mouseClick(window->rztbProgram, Qt::LeftButton);  // the program has its eight areas
  window->rztbCount->Click();
  auto* count = dynamic_cast<TLEDCount*>(Active());
  ASSERT_TRUE(count);
  TypeInto(window->edtCount_append_front, QStringLiteral("距离活动开始还有"));
  // A new count text counts from the start, before any preview.
  ASSERT_TRUE(count->Timer().isActive());
  const int pages = count->PageCount();
  ASSERT_GE(pages, 2);
  TfmScreenDesign* design = Design(screen);
  QTest::mouseClick(window->sbNext, Qt::LeftButton);
  const QString second = QStringLiteral("2/%1页").arg(pages);
  ASSERT_EQ(window->stPage->text(), second);
  const QImage dots = count->MartrixBitmap().copy();
  for (int i = 0; i < 2; ++i) QMetaObject::invokeMethod(&count->Timer(), "timeout", Qt::DirectConnection);
  EXPECT_EQ(count->ActivePageIndex(), 1);
  EXPECT_EQ(window->stPage->text(), second);
  EXPECT_EQ(design->StaticText1->text(), second);
  // The dots on show are still those of the second page, closer to it than to the first (the count's
  // seconds may have moved on).
  const QImage now = count->MartrixBitmap().copy();
  QTest::mouseClick(window->sbPrevious, Qt::LeftButton);
  const QImage first = count->MartrixBitmap();
  const auto differing = [](const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
      for (int x = 0; x < std::min(a.width(), b.width()); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
  };
  ASSERT_EQ(now.size(), dots.size());
  EXPECT_LT(differing(now, dots), differing(now, first));
}

TEST_F(AreaKinds, ATargetTypedThatDoesNotReadKeepsTheOldValue) {
  const QDateTime newTarget(QDate(2025, 1, 2), QTime(7, 30, 0));
  const QString newDate = rz::FormatDateTime(QStringLiteral("ddddd"), ToDateTime(QDateTime(newTarget.date(), QTime(0, 0))));
  const QString newTime = rz::FormatDateTime(QStringLiteral("t"), ToDateTime(QDateTime(QDate(1899, 12, 30), newTarget.time())));
  const struct {
    TAreaPagesArea Area;
    bool Time;  // typed into the time edit, else the date edit
    const char* Typed;
    bool Reads;
  } cases[] = {
      {apCountdown, false, "14 Dec 20265", false},
      {apCountdown, false, "abc", false},
      {apCountdown, false, "", false},
      {apCountdown, true, "99:99", false},
      {apCountdown, false, nullptr, true},  // the edit's own form of a new date
      {apCountdown, true, nullptr, true},
      {apCount, false, "14 Dec 20265", false},
      {apCount, true, "99:99", false},
      {apCount, false, nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Area == apCountdown ? "countdown " : "count text ") + (c.Time ? "time " : "date ") +
                 (c.Typed ? c.Typed : "(valid)"));
    Click(Node(c.Area));
    rz::TRzDateTimeEdit* edit = c.Area == apCountdown ? (c.Time ? window->edtTargetTime : window->edtTargetDate)
                                                      : (c.Time ? window->rzdtCount_target_time : window->rzdtCount_target_date);
    const QString stored = Area(c.Area)->GetAttribute(dockey::TargetTime);
    const QString shown = edit->text();
    const QString typed = c.Typed ? QString::fromUtf8(c.Typed) : c.Time ? newTime : newDate;
    TypeInto(edit, typed);
    if (typed.isEmpty()) QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Tab);
    ASSERT_FALSE(edit->hasFocus());
    const QString now = Area(c.Area)->GetAttribute(dockey::TargetTime);
    EXPECT_FALSE(now.startsWith(QStringLiteral("1899"))) << now.toStdString();
    if (c.Reads) {
      EXPECT_EQ(edit->text(), typed);
      const QDateTime read = TextToDateTime(now);
      EXPECT_EQ(c.Time ? QVariant(read.time()) : QVariant(read.date()),
                c.Time ? QVariant(newTarget.time()) : QVariant(newTarget.date()));
    } else {
      EXPECT_EQ(TextToDateTime(now), TextToDateTime(stored)) << now.toStdString();
      EXPECT_EQ(edit->text(), shown);
    }
    if (c.Area == apCountdown) {
      EXPECT_EQ(dynamic_cast<TLEDBackClock*>(Active())->TargetTime(), TextToDateTime(now));
    }
  }
}

// A new user puts the caret before the date shown and types another, which runs into the old one's digits
// ("1 Jan 202731 Dec 2026"), then presses Enter: the new date is the target; and so with the time.
TEST_F(AreaKinds, AWholeDateTypedBeforeTheShownTargetIsTaken) {
  for (const TAreaPagesArea kind : {apCountdown, apCount}) {
    SCOPED_TRACE(kind == apCountdown ? "countdown" : "count text");
    Click(Node(kind));
    rz::TRzDateTimeEdit* edit = kind == apCountdown ? window->edtTargetDate : window->rzdtCount_target_date;
    edit->SetDate(ToDateTime(QDateTime(QDate(2026, 12, 31), QTime(0, 0))));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClicks(edit, QStringLiteral("1 Jan 2027"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(TextToDateTime(Area(kind)->GetAttribute(dockey::TargetTime)).date(), QDate(2027, 1, 1));
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(TextToDateTime(Area(kind)->GetAttribute(dockey::TargetTime)).date(), QDate(2027, 1, 1));
    EXPECT_EQ(FromDateTime(edit->Date()).date(), QDate(2027, 1, 1));
    // The same in the time box: the new time, not one with seconds from the old one's digits.
    rz::TRzDateTimeEdit* time = kind == apCountdown ? window->edtTargetTime : window->rzdtCount_target_time;
    time->SetTime(ToDateTime(QDateTime(QDate(1899, 12, 30), QTime(7, 15, 0))));
    time->setFocus();
    QTest::keyClick(time, Qt::Key_Home);
    QTest::keyClicks(time, QStringLiteral("08:30"));
    QTest::keyClick(time, Qt::Key_Return);
    QTest::keyClick(time, Qt::Key_Tab);
    EXPECT_EQ(TextToDateTime(Area(kind)->GetAttribute(dockey::TargetTime)), QDateTime(QDate(2027, 1, 1), QTime(8, 30, 0)));
  }
}

TEST_F(AreaKinds, ContinuousMovementAndTheGap) {
  Click(Node(apSubtitle));
  const IFreeNode area = Area(apSubtitle);
  auto* subtitle = dynamic_cast<TLEDWordShow*>(Active());
  ASSERT_TRUE(subtitle);
  const QString listed = QString::number(window->GetComboValue(window->edtAnimateStyle));
  QTest::mouseClick(window->rzrbContinueToTop, Qt::LeftButton, {}, QPoint(6, 8));
  Toggle(window->rzcbContinue);
  EXPECT_EQ(area->GetAttribute(dockey::AnimateStyle), QStringLiteral("4"));
  EXPECT_EQ(area->GetAttribute(dockey::StaySeconds), QStringLiteral("0"));
  EXPECT_EQ(area->GetAttribute(dockey::Continuous), QStringLiteral("True"));
  EXPECT_TRUE(window->tbContinueEffect->TabVisible());
  EXPECT_TRUE(subtitle->FbContinue);
  Toggle(window->rzcbContinue);
  EXPECT_EQ(area->GetAttribute(dockey::AnimateStyle), listed);
  EXPECT_EQ(area->GetAttribute(dockey::Continuous), QStringLiteral("False"));
  EXPECT_FALSE(window->tbContinueEffect->TabVisible());

  Toggle(window->rzcbContinue);
  QTest::mouseClick(window->rzrbContinueToLeft, Qt::LeftButton, {}, QPoint(6, 8));
  EXPECT_EQ(area->GetAttribute(dockey::AnimateStyle), QStringLiteral("0"));
  const struct {
    const char* Typed;
    const char* Shown;
    const char* Stored;
  } gaps[] = {{"200", "64", "100"}, {"16", "16", "25"}, {"-5", "0", "0"}, {"x", "0", "0"}};
  for (const auto& g : gaps) {
    SCOPED_TRACE(g.Typed);
    TypeInto(window->rzedtInsetLen, QString::fromLatin1(g.Typed));
    QTest::keyClick(window->rzedtInsetLen, Qt::Key_Return);
    EXPECT_EQ(window->rzedtInsetLen->Text(), QString::fromLatin1(g.Shown));
    EXPECT_EQ(area->GetAttribute(dockey::HeadTailGap), QString::fromLatin1(g.Stored));
    EXPECT_EQ(subtitle->FInsertLength, QString::fromLatin1(g.Stored).toInt());
  }
  // Typing alone applies the gap once the typing stops.
  TypeInto(window->rzedtInsetLen, QStringLiteral("32"));
  TTimer::Advance(299);
  EXPECT_EQ(area->GetAttribute(dockey::HeadTailGap), QStringLiteral("0"));
  TTimer::Advance(1);
  EXPECT_EQ(area->GetAttribute(dockey::HeadTailGap), QStringLiteral("50"));
  // Typed and saved at once: the save takes the gap.
  TypeInto(window->rzedtInsetLen, QStringLiteral("16"));
  window->S2->trigger();
  EXPECT_EQ(area->GetAttribute(dockey::HeadTailGap), QStringLiteral("25"));
  TypeInto(window->rzedtInsetLen, QStringLiteral("32"));
  TTimer::Advance(300);

  // Reloaded, the continuous tab and the gap in dots come back.
  Click(Node(apText));
  EXPECT_EQ(window->rzedtInsetLen->Text(), QStringLiteral("0"));
  Click(Node(apSubtitle));
  EXPECT_TRUE(window->rzcbContinue->Checked());
  EXPECT_TRUE(window->rzrbContinueToLeft->Checked());
  EXPECT_EQ(window->rzedtInsetLen->Text(), QStringLiteral("32"));
}

// A continuous subtitle leaves the effect list alone when it is shown; unticked, it takes the effect a
// window that showed nothing before gives it, not the effect of the area shown just before it.
TEST_F(AreaKinds, AContinuousSubtitleUntickedTakesNoEffectOfTheAreaShownBefore) {
  QString effects[2];
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Click(Node(apSubtitle));
    if (!window->rzcbContinue->Checked()) Toggle(window->rzcbContinue);
    ASSERT_TRUE(window->rzcbContinue->Checked());
    // The text area before it plays the last effect of the list, then the second.
    Click(Node(apText));
    const int count = window->edtAnimateStyle->Count();
    ASSERT_GT(count, 3);
    Select(window->edtAnimateStyle, window->edtAnimateStyle->Item(round == 0 ? count - 1 : 2));
    Click(Node(apSubtitle));
    ASSERT_TRUE(window->rzcbContinue->Checked());
    Toggle(window->rzcbContinue);
    ASSERT_FALSE(window->rzcbContinue->Checked());
    effects[round] = Area(apSubtitle)->GetAttribute(dockey::AnimateStyle);
    EXPECT_EQ(QString::number(Active()->AnimateStyle()), effects[round]);
    EXPECT_NE(effects[round], Area(apText)->GetAttribute(dockey::AnimateStyle));
  }
  EXPECT_EQ(effects[0], effects[1]);
}

// The gap is stored as a share of the room the strip moves through: when that room changes, by any
// route, the box shows the share in dots of the new room, and confirming it unchanged keeps the share.
TEST_F(AreaKinds, TheGapShownFollowsEveryChangeOfTheSubtitlesRoom) {
  Click(Node(apSubtitle));
  const IFreeNode area = Area(apSubtitle);
  auto* subtitle = dynamic_cast<TLEDWordShow*>(Active());
  ASSERT_TRUE(subtitle);
  Toggle(window->rzcbContinue);
  ASSERT_TRUE(window->rzcbContinue->Checked());
  const auto confirm = [&] {
    window->rzedtInsetLen->setFocus();
    QTest::keyClick(window->rzedtInsetLen, Qt::Key_Return);
  };
  const auto treeKey = [&](Qt::Key Key, Qt::KeyboardModifiers Shift) {
    window->TreeView1->setFocus();
    QTest::keyClick(window->TreeView1, Key, Shift);
  };
  bool up = false;
  const struct {
    const char* Route;
    std::function<void()> Change;
  } routes[] = {
      {"position edit", [&] {
         rz::TRzEdit* edit = up ? window->edtPH : window->edtPW;
         edit->SetText(QString::number((up ? subtitle->Height() : subtitle->Width()) - 4));
         up ? window->edtPHExit() : window->edtPWExit();
       }},
      {"mouse", [&] {
         TLEDScreen* led = Design(screen)->LEDScreen1;
         up ? subtitle->SetHeight(subtitle->Height() + 2) : subtitle->SetWidth(subtitle->Width() + 2);
         led->CheckPosition(subtitle);
         led->OnElementMoveSize(led, subtitle);
       }},
      {"Shift+arrow on the tree", [&] { treeKey(up ? Qt::Key_Down : Qt::Key_Right, Qt::ShiftModifier); }},
      {"spin button", [&] { up ? window->RzSpinButtons4DownLeftClick() : window->RzSpinButtons3DownLeftClick(); }},
      {"border pattern", [&] {
         ASSERT_GT(window->lstCustomBorder1->Count(), 1);
         window->lstCustomBorder1->SetItemIndex(1);
         window->lstCustomBorder1->OnChange(window->lstCustomBorder1);
       }},
      {"no border", [&] {
         window->lstCustomBorder1->SetItemIndex(0);
         window->lstCustomBorder1->OnChange(window->lstCustomBorder1);
       }},
  };
  for (const bool vertical : {false, true}) {
    up = vertical;
    QTest::mouseClick(up ? window->rzrbContinueToTop : window->rzrbContinueToLeft, Qt::LeftButton, {}, QPoint(6, 8));
    const auto room = [&] { return up ? subtitle->ClientHeight() : subtitle->ClientWidth(); };
    TypeInto(window->rzedtInsetLen, QString::number(room() / 2));
    QTest::keyClick(window->rzedtInsetLen, Qt::Key_Return);
    ASSERT_EQ(area->GetAttribute(dockey::HeadTailGap), QStringLiteral("50"));
    for (const auto& r : routes) {
      SCOPED_TRACE(std::string(r.Route) + (up ? ", up" : ", left"));
      const int before = room();
      r.Change();
      TTimer::Advance(300);
      ASSERT_NE(room(), before);
      EXPECT_EQ(window->rzedtInsetLen->Text(), QString::number(int(std::nearbyint(room() * 0.5))));
      confirm();
      EXPECT_EQ(area->GetAttribute(dockey::HeadTailGap), QStringLiteral("50"));
      EXPECT_EQ(subtitle->FInsertLength, 50);
    }
  }
  TTimer::Advance(300);
  EXPECT_TRUE(Errors().empty());
}

// The window goes while the gap box has the focus: the box losing it then edits nothing.
TEST_F(AreaKinds, TheWindowGoesWithTheFocusInTheGapBox) {
  Click(Node(apSubtitle));
  Toggle(window->rzcbContinue);
  window->rzedtInsetLen->setFocus();
  TypeInto(window->rzedtInsetLen, QStringLiteral("16"));
  ASSERT_TRUE(window->rzedtInsetLen->hasFocus());
  window.reset();
}

TEST_F(AreaKinds, SettingChangesRenderTheSubtitleOnceAfterTheyStop) {
  Click(Node(apSubtitle));
  const IFreeNode area = Area(apSubtitle);
  ASSERT_FALSE(HasShowStream(apSubtitle));
  for (int i = 0; i < 5; ++i) {
    Toggle(window->chkSingleLine);
    TTimer::Advance(50);
  }
  EXPECT_EQ(area->GetAttribute(dockey::SingleLine), QStringLiteral("True"));
  TTimer::Advance(249);
  EXPECT_FALSE(HasShowStream(apSubtitle));
  TTimer::Advance(1);
  ASSERT_TRUE(HasShowStream(apSubtitle));

  // The stored picture is the renderer's own result for the stored text.
  TRichEditHost host;
  host.LoadRVF(ReadAreaRichText(area));
  QImage expected;
  RenderRichTextArea(expected, host.rve(), 64, 16, rmHorizontalStrip, false, 0, 0, 1, false);
  const TDocPicture stored = ReadAreaPicture(area, dockey::ShowStream);
  EXPECT_EQ(stored.Bitmap.convertToFormat(QImage::Format_RGB32), expected.convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(area->GetAttribute(dockey::ControlWidth), QString::number(TRichEditHost::PanelWidth));
  EXPECT_EQ(area->GetAttribute(dockey::Angle), QStringLiteral("0"));
  EXPECT_EQ(area->GetAttribute(dockey::MaxSize), QString::number(Active()->GetElementSize()));
  EXPECT_EQ(window->rzspMaxSize->Caption(), area->GetAttribute(dockey::MaxSize) + u'k');
  // Once only.
  ClearShowStream(apSubtitle);
  TTimer::Advance(1000);
  EXPECT_FALSE(HasShowStream(apSubtitle));
}

TEST_F(AreaKinds, APendingRenderRunsForItsOwnAreaWhenAnotherIsSelected) {
  Click(Node(apSubtitle));
  Toggle(window->chkSingleLine);
  Click(Node(apText));
  // At once, for the subtitle that was edited.
  EXPECT_TRUE(HasShowStream(apSubtitle));
  EXPECT_EQ(Area(apSubtitle)->GetAttribute(dockey::SingleLine), QStringLiteral("True"));
  ClearShowStream(apSubtitle);
  TTimer::Advance(1000);
  EXPECT_FALSE(HasShowStream(apSubtitle));
  EXPECT_FALSE(HasShowStream(apText));
  EXPECT_EQ(Area(apText)->GetAttribute(dockey::Content), QStringLiteral("文本"));
}

TEST_F(AreaKinds, AStoredNumberThatIsNoneShowsTheErrorAndLeavesThePagesWorking) {
  Area(apText)->SetAttribute(dockey::FontSizeIndex, QStringLiteral("x"));
  Click(Node(apText));
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(window->PageControl1->ActivePage(), window->tbElement);
  EXPECT_EQ(window->PageControl3->ActivePage(), window->tbTextEdit);
  EXPECT_FALSE(window->IsLoading);
  TypeInto(window->edtStayTime, QStringLiteral("9"));
  EXPECT_EQ(Area(apText)->GetAttribute(dockey::StaySeconds), QStringLiteral("9"));
}

TEST_F(AreaKinds, TheVerticalTurnRendersAtOnceTurnedAQuarter) {
  Click(Node(apSubtitle));
  const IFreeNode area = Area(apSubtitle);
  Toggle(window->cbHorizontalToVertical);
  EXPECT_EQ(area->GetAttribute(dockey::Vertical), QStringLiteral("True"));
  EXPECT_EQ(window->MyRichEdit1->Rotate(), 270);
  ASSERT_TRUE(HasShowStream(apSubtitle));
  EXPECT_EQ(area->GetAttribute(dockey::Angle), QStringLiteral("270"));
  // Pages of a 16 x 64 area, turned to lie in the 64 x 16 one.
  TRichEditHost host;
  host.LoadRVF(ReadAreaRichText(area));
  host.Rotate = 270;
  QImage expected;
  RenderRichTextArea(expected, host.rve(), 16, 64, rmPages, false, 0, 270, 1, false);
  expected = expected.transformed(QTransform().rotate(90));
  EXPECT_EQ(ReadAreaPicture(area, dockey::ShowStream).Bitmap.convertToFormat(QImage::Format_RGB32),
            expected.convertToFormat(QImage::Format_RGB32));
  // Reloaded, the box and the rotation come back.
  Click(Node(apText));
  Click(Node(apSubtitle));
  EXPECT_TRUE(window->cbHorizontalToVertical->Checked());
  EXPECT_EQ(window->MyRichEdit1->Rotate(), 270);
}

// Preview started right after typing, before the quiet time has passed: the endless scroll of a subtitle
// moving left takes its content when preview starts, so it must be the text as typed, not the one before.
TEST_F(AreaKinds, PreviewRightAfterTypingScrollsTheTypedText) {
  Click(Node(apSubtitle));
  auto* subtitle = dynamic_cast<TLEDWordShow*>(Active());
  ASSERT_TRUE(subtitle);
  Toggle(window->rzcbContinue);
  QTest::mouseClick(window->rzrbContinueToLeft, Qt::LeftButton, {}, QPoint(6, 8));
  TTimer::Advance(300);
  ASSERT_EQ(subtitle->AnimateStyle(), 0);
  const int before = subtitle->BmpShow().width();
  window->MyRichEdit1->rve->setFocus();
  QTest::keyClick(window->MyRichEdit1->rve, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(window->MyRichEdit1->rve, QStringLiteral("WXYZ"));
  window->rztbPreview->Click();
  ASSERT_TRUE(Design(screen)->Preview());
  TTimer::Advance(300);
  const int typed = subtitle->BmpShow().width();
  ASSERT_NE(typed, before);
  auto* scroll = dynamic_cast<TAnimateMoveToLeft*>(subtitle->AnimateIntf());
  ASSERT_TRUE(scroll);
  EXPECT_EQ(scroll->FLen, typed);
  window->rztbPreview->Click();
}

TEST_F(AreaKinds, EditedAreasPlayInPreviewAndAreSavedWithCtrlS) {
  Click(Node(apSubtitle));
  Toggle(window->chkSingleLine);
  TTimer::Advance(300);
  Click(Node(apText));
  window->RzMemo2->setFocus();
  window->RzMemo2->selectAll();
  QTest::keyClicks(window->RzMemo2, QStringLiteral("AB"));
  TypeInto(window->edtMoveSpeed, QStringLiteral("5"));
  Click(Node(apCount));
  Toggle(window->cbCount_notDown);
  Click(Node(apAnalogClock));
  Select(window->virtuClock, QStringLiteral("绿"));
  Click(Node(apClock));
  Toggle(window->RzCheckBox11);

  TfmScreenDesign* design = Design(screen);
  window->rztbPreview->Click();
  ASSERT_TRUE(design->Preview());
  for (int i = 0; i < 5; ++i) timers->ProcessSyncTimers();
  SaveWindow(QStringLiteral("areapages_preview.png"));
  window->rztbPreview->Click();
  EXPECT_FALSE(design->Preview());

  const QString file = window->ScreenDataOf(screen)->FileName();
  QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
  IFreeNode saved = CreateRootFreeNode(QStringLiteral("显示屏"));
  saved->LoadFromFile(file);
  const IFreeNode areas = saved->ChildNodes(0);
  const auto attribute = [&areas](TAreaPagesArea a, const QString& key) {
    return areas->ChildNodes(a)->GetAttribute(key);
  };
  EXPECT_EQ(attribute(apSubtitle, dockey::SingleLine), QStringLiteral("True"));
  EXPECT_FALSE(areas->ChildNodes(apSubtitle)->SelectSingleNode(dockey::ShowStream)->Text().isEmpty());
  EXPECT_EQ(attribute(apText, dockey::Content), QStringLiteral("AB"));
  EXPECT_EQ(attribute(apText, dockey::AnimateSpeed), QStringLiteral("5"));
  EXPECT_EQ(attribute(apCount, dockey::CountDown), QStringLiteral("0"));
  EXPECT_EQ(attribute(apAnalogClock, dockey::FontColor), QStringLiteral("65280"));
  EXPECT_EQ(attribute(apClock, dockey::WeekEnabled), QStringLiteral("False"));
  EXPECT_EQ(attribute(apClock, dockey::DisplayFormat), Area(apClock)->GetAttribute(dockey::DisplayFormat));
}

TEST_F(AreaKinds, SmallHandlersOfThePages) {
  // The font panels speak the language file's words.
  EXPECT_EQ(window->FontPanel1->btnBold->Caption(), LangText(QStringLiteral("FontPanel/粗体")));
  EXPECT_EQ(window->FontPanel2->btnStricline->Caption(), LangText(QStringLiteral("FontPanel/删除线")));
  EXPECT_EQ(window->FontPanel2->btnUnderline->Caption(), LangText(QStringLiteral("FontPanel/下划线")));
  Click(Node(apClock));
  EXPECT_FALSE(window->FontPanel1->btnItalic->isEnabled());
  // The device menus follow the device search.
  window->SetDeviceMenusEnabled(false);
  EXPECT_FALSE(window->S1->isEnabled());
  EXPECT_FALSE(window->O1->isEnabled());
  EXPECT_TRUE(window->FDevicesFinding);
  window->SetDeviceMenusEnabled(true);
  EXPECT_TRUE(window->S1->isEnabled());
  EXPECT_TRUE(window->O1->isEnabled());
  EXPECT_FALSE(window->FDevicesFinding);
  for (rz::TTreeNode* node : {screen, program, Node(apClock)}) EXPECT_TRUE(window->TreeView1Editing(node));
}

TEST_F(AreaKinds, ALanguageSwitchRelabelsThePagesAndKeepsTheArea) {
  Click(Node(apClock));
  ASSERT_NO_FATAL_FAILURE(ChooseEnglish());
  EXPECT_EQ(Tree().Selected(), Node(apClock));
  EXPECT_EQ(window->PageControl3->ActivePage(), window->tbClockEdit);
  EXPECT_EQ(window->RzCheckBox9->Caption(), QStringLiteral("Date"));
  EXPECT_EQ(window->FontPanel1->btnBold->Caption(), QStringLiteral("Bold"));
  EXPECT_EQ(window->chkSingleLine->Caption(), QStringLiteral("Single line"));
  EXPECT_EQ(window->RzCheckBox6->Caption(), QStringLiteral("Speak along"));
  EXPECT_EQ(window->lbPromptTone->text(), QStringLiteral("Tone"));
  // The voice group's lists move right of their new, shorter labels.
  EXPECT_EQ(window->RzComboBox2->x(), window->lbSpeaker->x() + 46);
  // The lists are the new language's, and the area still shows its own values.
  EXPECT_EQ(window->dtFormats->itemText(0), QStringLiteral("yyyy-mm-dd"));
  EXPECT_EQ(window->rzcbCount_size->Count(), 4);
  for (rz::TColorBox* colours : {window->cbDate, window->FontPanel1->FontColors()})
    EXPECT_EQ(colours->itemText(0), QStringLiteral("Red"));
  SaveWindow(QStringLiteral("areapage_clock_english.png"));
}

// Every caption a user sees on the kind pages of each area in English: labels, buttons, boxes, group
// boxes and tabs (lists hold the user's fonts and the language's own entries, so they are left out). The
// subtitle is also seen with continuous movement on, whose tab has its own button.
TEST_F(AreaKinds, EveryKindPageSpeaksTheChosenLanguage) {
  ASSERT_NO_FATAL_FAILURE(ChooseEnglish());
  static const QRegularExpression han(QStringLiteral("\\p{Han}"));
  const auto expectEnglish = [&](const char* Where) {
    QCoreApplication::processEvents();
    for (QWidget* w : window->findChildren<QWidget*>()) {
      if (!w->isVisible()) continue;
      QString text;
      if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
      else if (auto* b = dynamic_cast<rz::TRzCustomButton*>(w)) text = b->Caption();
      else if (auto* t = dynamic_cast<rz::TRzToolButton*>(w)) text = t->Caption();
      else if (auto* g = dynamic_cast<rz::TRzCustomGroupBox*>(w)) text = g->Caption();
      else if (auto* s = dynamic_cast<rz::TRzTabSheet*>(w)) text = s->TabVisible() ? s->Caption() : QString();
      if (w == window->lbDeviceName) continue;  // the screen's name is the user's
      EXPECT_FALSE(han.match(text).hasMatch()) << Where << ": " << w->objectName().toStdString() << " \""
                                               << text.toStdString() << "\"";
    }
  };
  const std::pair<TAreaPagesArea, const char*> areas[] = {
      {apSubtitle, "subtitle"}, {apText, "text"},   {apVoice, "voice"},         {apClock, "clock"},
      {apCountdown, "countdown"}, {apWeather, "temperature"}, {apCount, "count text"}, {apAnalogClock, "analog clock"}};
  for (const auto& [area, name] : areas) {
    Click(Node(area));
    expectEnglish(name);
  }
  Click(Node(apSubtitle));
  Toggle(window->rzcbContinue);
  ASSERT_TRUE(window->rzcbContinue->Checked());
  ASSERT_TRUE(window->RzButton2->isVisible());
  EXPECT_EQ(window->RzButton2->Caption(), QStringLiteral("OK"));
  expectEnglish("continuous subtitle");
  SaveWindow(QStringLiteral("areapage_continuous_subtitle_english.png"));
}

// The countdown's drop-down calendar and clock name their buttons in the interface's language.
TEST_F(AreaKinds, TheCountdownsDropDownsSpeakTheChosenLanguage) {
  const struct {
    const char* Language;
    const char *Today, *Clear, *Set;
  } cases[] = {{"Chinese", "今天", "清除", "确定"}, {"English", "Today", "Clear", "Set"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Language);
    if (QLatin1String(c.Language) == QLatin1String("English")) {
      ASSERT_NO_FATAL_FAILURE(ChooseEnglish());
    }
    Click(Node(apCountdown));
    QString today, clear;
    window->edtTargetDate->setFocus();
    QMetaObject::invokeMethod(qApp, [&] {
      rz::TRzCalendar* calendar = window->edtTargetDate->DropDownCalendarControl();
      ASSERT_TRUE(calendar);
      today = calendar->TodayCaption();
      clear = calendar->ClearCaption();
      window->edtTargetDate->DropDownPanel()->PopupWindow()->grab().save(
          OutputPath(QStringLiteral("countdown_calendar_%1.png").arg(QLatin1String(c.Language))));
      QTest::keyClick(calendar, Qt::Key_Escape);
    }, Qt::QueuedConnection);
    QTest::keyClick(window->edtTargetDate, Qt::Key_F4);
    EXPECT_EQ(today, QString::fromUtf8(c.Today));
    EXPECT_EQ(clear, QString::fromUtf8(c.Clear));
    EXPECT_EQ(window->edtTargetDate->DropDownPanel(), nullptr);
    QString set;
    window->edtTargetTime->setFocus();
    QMetaObject::invokeMethod(qApp, [&] {
      rz::TRzTimePicker* clock = window->edtTargetTime->DropDownTimePickerControl();
      ASSERT_TRUE(clock);
      set = clock->SetCaption();
      QTest::keyClick(clock, Qt::Key_Escape);
    }, Qt::QueuedConnection);
    QTest::keyClick(window->edtTargetTime, Qt::Key_F4);
    EXPECT_EQ(set, QString::fromUtf8(c.Set));
  }
}

// The pages offer no italic for these fonts, but a screen file may hold one: the design screen spaces
// an italic clock, countdown or temperature font alike when the program is shown and after a font
// change that keeps it italic (as the card does).
TEST_F(AreaKinds, AnItalicTemplateFontIsSpacedAlikeWhenShownAndAfterAFontChange) {
  SetAreaNowSource([] { return QDateTime(QDate(2026, 12, 15), QTime(14, 25, 36)); });
  const std::pair<TAreaPagesArea, TFontPanel*> areas[] = {
      {apClock, window->FontPanel1}, {apCountdown, window->FontPanel2}, {apWeather, window->FontPanel2}};
  for (const auto& [a, panel] : areas) {
    SCOPED_TRACE(int(a));
    TFont font;
    StringToFont(Area(a)->GetAttribute(dockey::Font), font);
    font.Style = fsItalic;
    font.Size = 9;
    Area(a)->SetAttribute(dockey::Font, FontToString(font));
    // Shown again from the document.
    Click(screen);
    Click(Node(a));
    ASSERT_TRUE(Active());
    ASSERT_EQ(panel->FontSizes()->currentText(), QStringLiteral("9"));
    const QImage shown = Active()->ActivePage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shown.isNull());
    // One size down and back again.
    Select(panel->FontSizes(), QStringLiteral("8"));
    Select(panel->FontSizes(), QStringLiteral("9"));
    TFont stored;
    StringToFont(Area(a)->GetAttribute(dockey::Font), stored);
    ASSERT_EQ(stored, font);
    EXPECT_EQ(Active()->ActivePage().convertToFormat(QImage::Format_RGB32), shown);
  }
  EXPECT_TRUE(Messages().empty());
  SetAreaNowSource({});
}

// The clock's and the countdown's size lists name each size once.
TEST_F(AreaKinds, TheClockAndCountdownSizeListsNameEachSizeOnce) {
  for (const auto& [area, panel] : {std::pair{apClock, window->FontPanel1}, std::pair{apCountdown, window->FontPanel2}}) {
    Click(Node(area));
    QStringList sizes;
    for (int i = 0; i < panel->FontSizes()->Count(); ++i) sizes << panel->FontSizes()->itemText(i);
    EXPECT_EQ(QSet<QString>(sizes.begin(), sizes.end()).size(), sizes.size()) << sizes.join(u' ').toStdString();
    EXPECT_EQ(sizes.count(QStringLiteral("12")), 1);
  }
}

}  // namespace
