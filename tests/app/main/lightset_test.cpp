// The brightness dialog opened from the main window: what it stores in the screen document, what it
// sends to the simulated card and what it shows of the card's setting.
#include "app/device/lightset.h"

#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTest>

#include "controls/composite/datetimepicker.h"
#include "controls/composite/pagecontrol.h"
#include "controls/composite/tabsheet.h"
#include "controls/composite/trackbar.h"
#include "controls/widgets/button.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/radiobutton.h"
#include "devicedialogsfixture.h"
#include "ledscreen/base/eventnotify.h"
#include "protocol/device/devicepackets.h"

using namespace tavrino;

namespace {

// Runs the brightness dialog against a screen document and a simulated card. A test writes the
// document's attributes, opens the dialog from the menu, works its controls inside the action
// given to Open, and then compares the attributes, the frames the card got and the messages shown.
// Edits reach the document at once, while a frame goes out only when the set or read button is
// clicked. Leaving with Escape therefore sends nothing, but it does not take back what was already
// stored.
class LightSet : public test::DeviceDialogsFixture {
 protected:
  TfmLightSet& Dialog() { return window->LightSetDialog(); }
  QString Attr(const QString& Name) const { return Screen()->GetAttribute(Name); }
  // Both texts go through UTF-8 because the attribute names and mode words are Chinese; a Latin-1
  // conversion would garble them.
  void SetAttr(const char* Name, const char* Value) {
    Screen()->SetAttribute(QString::fromUtf8(Name), QString::fromUtf8(Value));
  }
  // Periods 1 (6:30, level 5) and 3 (12:30, level 9) in use; 2 and 4 not.
  void TwoPeriods() {
    // This also sets the mode word to the schedule, so a test that wants another mode has to write
    // it after calling TwoPeriods.
    SetAttr("屏幕参数", "自定义");
    const char* uses[] = {"True", "False", "True", "False"};
    const char* times[] = {"6:30:00", "10:30:00", "12:30:00", "17:30:00"};
    const char* levels[] = {"5", "255", "9", "255"};
    for (int i = 0; i < 4; ++i) {
      Screen()->SetAttribute(QStringLiteral("屏幕参数_自定义_启用%1").arg(i + 1), QLatin1String(uses[i]));
      Screen()->SetAttribute(QStringLiteral("屏幕参数_自定义_时间%1").arg(i + 1), QLatin1String(times[i]));
      Screen()->SetAttribute(QStringLiteral("屏幕参数_自定义_亮度%1").arg(i + 1), QLatin1String(levels[i]));
    }
  }
  // The action is registered before the menu item is triggered, because the modal dialog keeps the
  // trigger from returning while it is open. A failed ASSERT leaves only the lambda, so the action
  // is then skipped and the test goes on after Open.
  void Open(const std::function<void(TfmLightSet&)>& Action) {
    test::WhenModal([&](QDialog& shown) {
      ASSERT_EQ(&shown, &Dialog());
      Action(Dialog());
    });
    window->N28->trigger();
  }
  static QString Level(int n) { return QStringLiteral("屏幕参数_自定义_亮度%1").arg(n); }
  static QString Use(int n) { return QStringLiteral("屏幕参数_自定义_启用%1").arg(n); }
};

TEST_F(LightSet, ASchedulePeriodsSendsEveryStoredTimeAnd255ForUnusedPeriods) {
  TwoPeriods();
  Open([&](TfmLightSet& d) {
    EXPECT_TRUE(d.RadioButton3->Checked());
    EXPECT_EQ(d.PageControl2->ActivePage(), d.tbCustoms);
    EXPECT_TRUE(d.tbCustoms->isVisible());
    EXPECT_FALSE(d.tbDefault->isVisible());
    const bool used[] = {true, false, true, false};
    const QTime times[] = {QTime(6, 30), QTime(10, 30), QTime(12, 30), QTime(17, 30)};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(d.PeriodBoxes[i]->Checked(), used[i]) << i;
      EXPECT_EQ(d.PeriodTimes[i]->isEnabled(), used[i]) << i;
      EXPECT_EQ(d.PeriodBars[i]->isEnabled(), used[i]) << i;
      // The times of the unused periods are shown too, although their controls are disabled.
      EXPECT_EQ(d.PeriodTimes[i]->time(), times[i]) << i;
    }
    EXPECT_EQ(d.PeriodBars[0]->Position(), 5);
    EXPECT_EQ(d.PeriodLabels[2]->text(), QStringLiteral("9"));
    d.grab().save(test::OutputPath(QStringLiteral("lightset_custom.png")));
    Click(d.RzButton3);
  });
  // After 49, the 01 stands for the schedule. Four pairs of hour and minute follow, 06 1E being
  // 6:30 and 11 1E being 17:30, and then the four levels 05 FF 09 FF, with FF (255) for the unused
  // periods. C0 03 is the sum of all bytes before it, A5 included, low byte first: 0x03C0.
  EXPECT_EQ(Frames(), QStringList{QStringLiteral(
                          "A5 00 00 1F 00 00 00 00 00 00 00 00 01 00 49 01 06 1E 0A 1E 0C 1E 11 1E 05 FF 09 FF C0 03 AE")});
  EXPECT_EQ(MessageTexts(TMsgKind::mkInfo), QStringList{Text("包返回信息/命令执行成功")});
  EXPECT_FALSE(Dialog().isVisible());
}

TEST_F(LightSet, FixedAndAutomaticLevelsAreWrittenAtOnceAndSent) {
  SetAttr("屏幕参数", "默认");
  SetAttr("屏幕参数_默认亮度", "12");
  Open([&](TfmLightSet& d) {
    EXPECT_TRUE(d.RadioButton1->Checked());
    EXPECT_EQ(d.RzTrackBar1->Position(), 12);
    d.RzTrackBar1->setFocus();
    // Home takes the slider to 0, so the seven steps to the right that follow must end at exactly
    // 7.
    QTest::keyClick(d.RzTrackBar1, Qt::Key_Home);
    EXPECT_EQ(d.RzTrackBar1->Position(), 0);
    for (int i = 0; i < 7; ++i) QTest::keyClick(d.RzTrackBar1, Qt::Key_Right);
    EXPECT_EQ(d.RzTrackBar1->Position(), 7);
    EXPECT_EQ(d.lbTrackBar->text(), QStringLiteral("7"));
    // The level is in the document while the dialog is still open and before anything has been
    // sent.
    EXPECT_EQ(Attr(QStringLiteral("屏幕参数_默认亮度")), QStringLiteral("7"));
    d.grab().save(test::OutputPath(QStringLiteral("lightset_fixed.png")));
    Click(d.RzButton3);
  });
  Open([&](TfmLightSet& d) {
    Click(d.RadioButton2);
    EXPECT_EQ(Attr(QStringLiteral("屏幕参数")), QStringLiteral("自动调节"));
    EXPECT_TRUE(d.tbAutoCalc->isVisible());
    d.grab().save(test::OutputPath(QStringLiteral("lightset_auto.png")));
    Click(d.RzButton3);
  });
  // The fixed style is 00 after the 49 and repeats level 7 twelve times; the bytes add up to
  // 0x0163, sent as 63 01. The automatic style is 02 followed by twelve zeros, with the sum
  // 0x0110.
  EXPECT_EQ(Frames(), (QStringList{QStringLiteral("A5 00 00 1F 00 00 00 00 00 00 00 01 01 00 49 00 07 07 07 07 07 07 07 07 "
                                                  "07 07 07 07 63 01 AE"),
                                   QStringLiteral("A5 00 00 1F 00 00 00 00 00 00 00 00 01 00 49 02 00 00 00 00 00 00 00 00 "
                                                  "00 00 00 00 10 01 AE")}));
  // Opening a screen in automatic mode makes its fixed level 15.
  EXPECT_EQ(Attr(QStringLiteral("屏幕参数_默认亮度")), QStringLiteral("7"));
  Open([&](TfmLightSet& d) {
    EXPECT_TRUE(d.RadioButton2->Checked());
    EXPECT_EQ(Attr(QStringLiteral("屏幕参数_默认亮度")), QStringLiteral("15"));
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  // The third opening ended with Escape, so only the two sets have reached the card.
  EXPECT_EQ(Frames().size(), 2);
}

// A mode word of none of the three (a screen file made by hand or in another language) is the fixed level,
// as the screen page shows it: the dialog shows and sends that level rather than nothing.
TEST_F(LightSet, AModeWordOfNoneOfTheThreeIsTheFixedLevel) {
  for (const char* word : {"Fixed", "abc"}) {
    SCOPED_TRACE(word);
    // Left on another mode by an earlier opening.
    SetAttr("屏幕参数", "自动调节");
    Open([&](TfmLightSet& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    // Drops the frames and messages of the previous word, since the checks below expect exactly
    // one of each.
    sim.ClearReceived();
    test::Messages().clear();
    SetAttr("屏幕参数", word);
    // Opening in automatic mode has just made the fixed level 15, so the 7 must be written after
    // that opening.
    SetAttr("屏幕参数_默认亮度", "7");
    window->LoadScreenPageSettings(Screen());
    EXPECT_TRUE(window->RadioButton1->Checked());
    Open([&](TfmLightSet& d) {
      EXPECT_TRUE(d.RadioButton1->Checked());
      EXPECT_TRUE(d.tbDefault->isVisible());
      EXPECT_EQ(d.RzTrackBar1->Position(), 7);
      Click(d.RzButton3);
    });
    EXPECT_EQ(Frames(), QStringList{QStringLiteral("A5 00 00 1F 00 00 00 00 00 00 00 01 01 00 49 00 07 07 07 07 07 07 07 "
                                                   "07 07 07 07 07 63 01 AE")});
    EXPECT_EQ(MessageTexts(TMsgKind::mkInfo), QStringList{Text("包返回信息/命令执行成功")});
    EXPECT_FALSE(Dialog().isVisible());
  }
}

TEST_F(LightSet, UntickingAPeriodStores255AndTickingItAgain15) {
  TwoPeriods();
  // TwoPeriods leaves period 2 unused. It is put in use here, so that the first click on its box
  // unticks it.
  SetAttr("屏幕参数_自定义_启用2", "True");
  SetAttr("屏幕参数_自定义_亮度2", "8");
  Open([&](TfmLightSet& d) {
    EXPECT_EQ(d.PeriodBars[1]->Position(), 8);
    Click(d.PeriodBoxes[1]);
    EXPECT_EQ(Attr(Use(2)), QStringLiteral("False"));
    EXPECT_EQ(Attr(Level(2)), QStringLiteral("255"));
    EXPECT_FALSE(d.PeriodBars[1]->isEnabled());
    Click(d.PeriodBoxes[1]);
    EXPECT_EQ(Attr(Use(2)), QStringLiteral("True"));
    // The earlier level 8 does not come back: unticking wrote 255 over it, and ticking starts
    // again from 15.
    EXPECT_EQ(Attr(Level(2)), QStringLiteral("15"));
    EXPECT_EQ(d.PeriodLabels[1]->text(), QStringLiteral("15"));
    // A picked time is stored at once, with its seconds.
    d.PeriodTimes[1]->setFocus();
    QTest::keyClick(d.PeriodTimes[1], Qt::Key_Up);
    EXPECT_EQ(Attr(QStringLiteral("屏幕参数_自定义_时间2")), TimeToText(d.PeriodTimes[1]->time()));
    EXPECT_NE(d.PeriodTimes[1]->time(), QTime(10, 30));
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  // Every edit above went into the document only; nothing was sent to the card.
  EXPECT_TRUE(sim.Received().isEmpty());
}

TEST_F(LightSet, TheModeWordsStayChineseUnderTheEnglishLanguage) {
  SetAttr("屏幕参数", "自动调节");
  dm->LoadLanguage(QStringLiteral("Language\\English.xml"));
  TEventNotify bus;
  // The change is announced after the new texts are loaded, so whoever listens reads the English
  // ones.
  bus.NotifyEvent(kMsgLanguageChanged);
  Open([&](TfmLightSet& d) {
    EXPECT_EQ(d.windowTitle(), Text("亮度设置界面/标题"));
    EXPECT_EQ(d.RadioButton1->Caption(), Text("亮度设置界面/默认"));
    Click(d.RadioButton3);
    // The mode word is data of the screen file, not a caption, so it must not follow the language.
    EXPECT_EQ(Attr(QStringLiteral("屏幕参数")), QStringLiteral("自定义"));
    Click(d.RadioButton1);
    EXPECT_EQ(Attr(QStringLiteral("屏幕参数")), QStringLiteral("默认"));
    d.grab().save(test::OutputPath(QStringLiteral("lightset_english.png")));
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  // Puts the Chinese texts back and announces them, so that the English ones do not stay loaded
  // after this test.
  dm->LoadLanguage(QStringLiteral("Language\\Chinese.xml"));
  bus.NotifyEvent(kMsgLanguageChanged);
}

TEST_F(LightSet, ReadingShowsAndStoresTheCardsScheduleWhichASetSendsBack) {
  TwoPeriods();
  // With every period marked unused beforehand, a box ticked after the read can only have been
  // ticked by the card's answer.
  for (int n = 1; n <= 4; ++n) Screen()->SetAttribute(Use(n), QStringLiteral("False"));
  TLightScreenStream card;
  card.LightStyle = lsByTime;
  card.SetTimeLight1(QTime(7, 0), 3);
  card.SetTimeLight2(QTime(9, 15), 4);
  // On the card a period has no flag of its own: level 255 is what marks it as unused.
  card.SetTimeLight3(QTime(13, 45), 255);
  card.SetTimeLight4(QTime(19, 0), 6);
  StoreOnCard(card);
  Open([&](TfmLightSet& d) {
    Click(d.RzButton4);
    EXPECT_EQ(MessageTexts(TMsgKind::mkInfo), QStringList{Text("包返回信息/读取亮度成功")});
    const bool used[] = {true, true, false, true};
    const QTime times[] = {QTime(7, 0), QTime(9, 15), QTime(13, 45), QTime(19, 0)};
    // The 0 for period 3 is only a filler. That period is unused, so its slider is not compared.
    const int levels[] = {3, 4, 0, 6};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(d.PeriodBoxes[i]->Checked(), used[i]) << i;
      EXPECT_EQ(d.PeriodTimes[i]->time(), times[i]) << i;
      if (used[i]) {
        EXPECT_EQ(d.PeriodBars[i]->Position(), levels[i]) << i;
      }
    }
    EXPECT_EQ(Attr(Use(3)), QStringLiteral("False"));
    EXPECT_EQ(Attr(Level(3)), QStringLiteral("255"));
    EXPECT_EQ(Attr(Level(4)), QStringLiteral("6"));
    EXPECT_EQ(Attr(Use(4)), QStringLiteral("True"));
    // The hour is stored without a leading zero.
    EXPECT_EQ(Attr(QStringLiteral("屏幕参数_自定义_时间1")), QStringLiteral("7:00:00"));
    EXPECT_TRUE(d.RzButton4->isEnabled());
    EXPECT_EQ(d.RzButton4->Caption(), Text("亮度设置界面/读取按钮"));
    Click(d.RzButton3);
  });
  // One frame is the read and the other the set.
  ASSERT_EQ(Frames().size(), 2);
  EXPECT_TRUE(Frames()[0].startsWith(QStringLiteral("A5 00 00 1F 00 00 00 00 00 00 00 02 01 00 49")));
  // The card's own schedule goes back: 07 00, 09 0F, 0D 2D and 13 00 are 7:00, 9:15, 13:45 and
  // 19:00, followed by the levels 03 04 FF 06. The comparison stops before the checksum.
  EXPECT_TRUE(Frames()[1].startsWith(QStringLiteral(
      "A5 00 00 1F 00 00 00 00 00 00 00 00 01 00 49 01 07 00 09 0F 0D 2D 13 00 03 04 FF 06")))
      << Frames()[1].toStdString();
}

// The card and the screen page take levels from 0: the dialog shows such a level as it is and leaves it,
// rather than writing the lowest level it could show over the user's choice.
TEST_F(LightSet, ALevelZeroIsShownAndKeptByOpeningAndSentAsIs) {
  struct TCase {
    const char* Name;
    const char* Mode;
    QString Key;
    // A function picks the slider, so that each case can name its own and the lookup happens once
    // the dialog is open.
    rz::TRzTrackBar* (*Bar)(TfmLightSet&);
  };
  const TCase cases[] = {
      {"fixed", "默认", QStringLiteral("屏幕参数_默认亮度"), [](TfmLightSet& d) { return d.RzTrackBar1; }},
      {"period 2", "自定义", Level(2), [](TfmLightSet& d) { return d.PeriodBars[1]; }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TwoPeriods();
    SetAttr("屏幕参数", c.Mode);
    // Period 2 has to be in use here, as an unused period would not show that its level 0 is kept.
    SetAttr("屏幕参数_自定义_启用2", "True");
    Screen()->SetAttribute(c.Key, QStringLiteral("0"));
    Open([&](TfmLightSet& d) {
      EXPECT_EQ(c.Bar(d)->Position(), 0);
      QTest::keyClick(&d, Qt::Key_Escape);
    });
    EXPECT_EQ(Attr(c.Key), QStringLiteral("0"));
  }
  // Set on the screen page, sent from the dialog.
  SetAttr("屏幕参数", "默认");
  // The selection itself has not changed, so the tree's handler is called directly after the mode
  // was edited behind the page's back.
  window->TreeView1Change(window->TreeView1->Selected());
  window->RzTrackBar1->SetPosition(0);
  ASSERT_EQ(Attr(QStringLiteral("屏幕参数_默认亮度")), QStringLiteral("0"));
  Open([&](TfmLightSet& d) {
    EXPECT_EQ(d.lbTrackBar->text(), QStringLiteral("0"));
    Click(d.RzButton3);
  });
  // The openings in the loop all ended with Escape, so this set is the only frame.
  ASSERT_EQ(Frames().size(), 1);
  // Fixed style, level 0 twelve times.
  EXPECT_TRUE(Frames()[0].contains(QStringLiteral(" 01 00 49 00 00 00 00 00 00 00 00 00 00 00 00 00 ")))
      << Frames()[0].toStdString();
  EXPECT_EQ(window->RzTrackBar1->Position(), 0);
}

TEST_F(LightSet, ACardAtLevelZeroIsReadAsZero) {
  SetAttr("屏幕参数", "默认");
  // Starts from 9, so a 0 seen later must come from the card.
  SetAttr("屏幕参数_默认亮度", "9");
  TLightScreenStream card;
  card.LightStyle = lsFixLight;
  card.LightValue = 0;
  StoreOnCard(card);
  Open([&](TfmLightSet& d) {
    Click(d.RzButton4);
    EXPECT_EQ(d.RzTrackBar1->Position(), 0);
    EXPECT_EQ(d.lbTrackBar->text(), QStringLiteral("0"));
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  // The level read is stored without a click on the set button, and Escape does not undo it.
  EXPECT_EQ(Attr(QStringLiteral("屏幕参数_默认亮度")), QStringLiteral("0"));
}

TEST_F(LightSet, ASilentCardChangesNothing) {
  TwoPeriods();
  sim.Behaviour.Mode = cardsim::TReplyMode::Never;
  // Speeds up the test clock, so that the wait for an answer runs out quickly.
  test::FastClock clock(100);
  Open([&](TfmLightSet& d) {
    // The whole document is compared, so a change to any attribute would show, not just one to the
    // brightness.
    const QString before = Screen()->XML();
    Click(d.RzButton4);
    EXPECT_TRUE(MessageTexts(TMsgKind::mkInfo).isEmpty());
    ASSERT_EQ(MessageTexts(TMsgKind::mkError).size(), 1);
    EXPECT_TRUE(MessageTexts(TMsgKind::mkError)[0].endsWith(Text("提示框/超时")));
    EXPECT_EQ(Screen()->XML(), before);
    EXPECT_TRUE(d.RadioButton3->Checked());
    EXPECT_TRUE(d.PeriodBoxes[0]->Checked());
    EXPECT_FALSE(d.PeriodBoxes[1]->Checked());
    EXPECT_TRUE(d.RzButton4->isEnabled());
    EXPECT_EQ(d.RzButton4->Caption(), Text("亮度设置界面/读取按钮"));
    // A failed read leaves the dialog open and its button ready for another try.
    EXPECT_TRUE(d.isVisible());
    QTest::keyClick(&d, Qt::Key_Escape);
  });
}

TEST_F(LightSet, TheOtherScreensPeriodsShowWhenTheBoxesKeepTheirState) {
  TwoPeriods();
  // This opening sets the boxes. The next one finds the same periods in use, so no box changes,
  // and the new time and level must show without such a change to prompt them.
  Open([&](TfmLightSet& d) { QTest::keyClick(&d, Qt::Key_Escape); });
  SetAttr("屏幕参数_自定义_时间1", "8:05:00");
  SetAttr("屏幕参数_自定义_亮度1", "11");
  Open([&](TfmLightSet& d) {
    EXPECT_EQ(d.PeriodTimes[0]->time(), QTime(8, 5));
    EXPECT_EQ(d.PeriodBars[0]->Position(), 11);
    QTest::keyClick(&d, Qt::Key_Escape);
  });
}

// Another screen's rows never show for this one, whatever its mode: choosing the schedule shows and sends
// this screen's periods.
TEST_F(LightSet, ChoosingTheScheduleShowsAndSendsThisScreensPeriods) {
  TwoPeriods();
  // Leaves periods 1 and 3 of the first schedule in the dialog's controls. Below, only period 2 is
  // in use, so a row left over from here would be noticed.
  Open([&](TfmLightSet& d) { QTest::keyClick(&d, Qt::Key_Escape); });
  SetAttr("屏幕参数", "默认");
  SetAttr("屏幕参数_默认亮度", "12");
  const char* uses[] = {"False", "True", "False", "False"};
  const char* times[] = {"6:30:00", "8:00:00", "12:30:00", "17:30:00"};
  const char* levels[] = {"255", "7", "255", "255"};
  for (int i = 0; i < 4; ++i) {
    Screen()->SetAttribute(Use(i + 1), QLatin1String(uses[i]));
    Screen()->SetAttribute(QStringLiteral("屏幕参数_自定义_时间%1").arg(i + 1), QLatin1String(times[i]));
    Screen()->SetAttribute(Level(i + 1), QLatin1String(levels[i]));
  }
  const QString stored = Screen()->XML();
  Open([&](TfmLightSet& d) {
    EXPECT_TRUE(d.RadioButton1->Checked());
    // Shown, not written.
    EXPECT_EQ(Screen()->XML(), stored);
    Click(d.RadioButton3);
    const bool used[] = {false, true, false, false};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(d.PeriodBoxes[i]->Checked(), used[i]) << i;
      EXPECT_EQ(d.PeriodBars[i]->isEnabled(), used[i]) << i;
      // Choosing the schedule fills the boxes from the document and must not write their former
      // state back into it.
      EXPECT_EQ(Attr(Use(i + 1)), QLatin1String(uses[i])) << i;
    }
    EXPECT_EQ(d.PeriodTimes[1]->time(), QTime(8, 0));
    EXPECT_EQ(d.PeriodBars[1]->Position(), 7);
    EXPECT_EQ(d.PeriodLabels[1]->text(), QStringLiteral("7"));
    Click(d.RzButton3);
  });
  ASSERT_EQ(Frames().size(), 1);
  // Period 2 goes out as 08 00 with level 07. The unused periods keep their times in the frame,
  // and only their levels become FF.
  EXPECT_TRUE(Frames()[0].startsWith(QStringLiteral(
      "A5 00 00 1F 00 00 00 00 00 00 00 00 01 00 49 01 06 1E 08 00 0C 1E 11 1E FF 07 FF FF")))
      << Frames()[0].toStdString();
}

// A period marked unused in a screen file made by hand keeps a level of its own. Opened on the fixed level,
// the dialog shows the periods without storing them; once the schedule is chosen, its set sends such a
// period as unused (255), as the group command and the USB-disk file do.
TEST_F(LightSet, APeriodNotInUseGoesAsUnusedWhateverLevelItKeeps) {
  TwoPeriods();
  SetAttr("屏幕参数", "默认");
  SetAttr("屏幕参数_自定义_亮度2", "7");
  SetAttr("屏幕参数_自定义_亮度4", "0");
  Open([&](TfmLightSet& d) {
    Click(d.RadioButton3);
    EXPECT_FALSE(d.PeriodBoxes[1]->Checked());
    // The document keeps the 7 for the unused period; the 255 is put in only when the frame is
    // built.
    EXPECT_EQ(Attr(Level(2)), QStringLiteral("7"));
    Click(d.RzButton3);
  });
  // The stored levels 7 and 0 of periods 2 and 4 leave no trace: the frame equals the one sent
  // when both hold 255.
  EXPECT_EQ(Frames(), QStringList{QStringLiteral(
                          "A5 00 00 1F 00 00 00 00 00 00 00 00 01 00 49 01 06 1E 0A 1E 0C 1E 11 1E 05 FF 09 FF C0 03 AE")});
}

// Typed with the caret before the hour, as after a click there: the hour takes its digits, and an hour
// or minute that does not fit refuses the digit instead of storing another time.
TEST_F(LightSet, PeriodTimesTypedBeforeTheHourAreStoredWhole) {
  TwoPeriods();
  Open([&](TfmLightSet& d) {
    // In 99:99 the first 9 makes the hour 09 and the second is refused, since 99 is no hour. The
    // minutes go the same way, which gives 09:09.
    for (auto [i, typed] : {std::pair{0, "12:34"}, std::pair{2, "99:99"}}) {
      d.PeriodTimes[i]->setFocus();
      d.PeriodTimes[i]->findChild<QLineEdit*>()->setCursorPosition(0);
      QTest::keyClicks(d.PeriodTimes[i], QLatin1String(typed));
    }
    // Moves the focus away from period 3, where the typing ended, before both times are read.
    d.PeriodTimes[0]->setFocus();
    EXPECT_EQ(d.PeriodTimes[0]->text(), QStringLiteral("12:34"));
    EXPECT_EQ(d.PeriodTimes[2]->text(), QStringLiteral("09:09"));
    EXPECT_EQ(Attr(QStringLiteral("屏幕参数_自定义_时间1")), QStringLiteral("12:34:00"));
    // The field shows 09:09, while the stored text has no leading zero in the hour and carries the
    // seconds.
    EXPECT_EQ(Attr(QStringLiteral("屏幕参数_自定义_时间3")), QStringLiteral("9:09:00"));
    QTest::keyClick(&d, Qt::Key_Escape);
  });
}

// All seventeen sliders, the main window's brightness and threshold bars and the dialog's level bars,
// show a box thumb over a bare track, the whole thumb inside the bar; the red channel's track is red.
TEST_F(LightSet, EverySliderShowsItsWholeThumbOverABareTrack) {
  // A set counts a slider once even if both searches find it, as they would if the dialog is a
  // child of the main window.
  QSet<rz::TRzTrackBar*> bars;
  for (rz::TRzTrackBar* bar : window->findChildren<rz::TRzTrackBar*>()) bars.insert(bar);
  for (rz::TRzTrackBar* bar : Dialog().findChildren<rz::TRzTrackBar*>()) bars.insert(bar);
  EXPECT_EQ(bars.size(), 17);
  for (rz::TRzTrackBar* bar : bars) {
    SCOPED_TRACE(bar->objectName().toStdString());
    EXPECT_EQ(bar->ThumbStyle(), rz::tsXPBox);
    EXPECT_FALSE(bar->ShowTicks());
    // The two ends are where a thumb would stick out of the bar.
    for (int position : {bar->Min(), bar->Max()}) {
      bar->SetPosition(position);
      EXPECT_TRUE(bar->rect().contains(bar->ThumbRect())) << bar->ThumbRect().top() << ".." << bar->ThumbRect().bottom();
    }
  }
  EXPECT_EQ(window->tbQValue->TrackColor(), clRed);
  EXPECT_EQ(window->tbQValueGif->TrackColor(), clRed);
  EXPECT_EQ(window->tbQValueGreen->TrackColor(), cl3DLight);
}

}  // namespace
