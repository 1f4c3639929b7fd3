// The password prompt, the period picker, the about box, delayed calls and the key sequence.
#include "app/dialogs/smalldialogs.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include "app/base/coloregg.h"
#include "app/base/delaycall.h"
#include "controls/composite/datetimepicker.h"
#include "controls/widgets/button.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/label.h"
#include "platform/system/dmservices.h"
#include "testsupport.h"

namespace tavrino::test {
namespace {

// Case is ignored, but the whole text has to match: 59 is refused against 594. The row of two
// empty texts is false, so a password that was never set cannot be met by leaving the edit blank.
TEST(SmallDialogs, PasswordIgnoresCaseAndNeverTakesAnEmptyText) {
  const struct {
    const char *Typed, *PassWord;
    bool Match;
  } cases[] = {{"aBc", "ABC", true}, {"594", "594", true}, {"", "594", false}, {"", "", false}, {"59", "594", false}};
  for (const auto& c : cases)
    EXPECT_EQ(PasswordMatches(QLatin1String(c.Typed), QLatin1String(c.PassWord)), c.Match) << c.Typed;
}

TEST(SmallDialogs, APasswordPromptStaysOpenOnAWrongText) {
  // Declared before the dialog, so it is destroyed after it.
  TDMServices dm(TempRoot() + QStringLiteral("/checkpass.ini"));
  TfmCheckPass dialog;
  dialog.SetPassWord(QStringLiteral("594"));
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("密码认证"));
  dialog.edtPassWord->setText(QStringLiteral("123"));
  dialog.RzButton1Click();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(dialog.lbTip->isVisible());
  dialog.grab().save(OutputPath(QStringLiteral("checkpass.png")));
  QTest::keyClick(dialog.edtPassWord, Qt::Key_5);  // typing hides the error
  EXPECT_FALSE(dialog.lbTip->isVisible());
  // setText replaces the whole content, so neither the wrong 123 nor the 5 typed after it takes
  // part in the second comparison.
  dialog.edtPassWord->setText(QStringLiteral("594"));
  dialog.RzButton1Click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  dialog.show();  // each showing starts empty
  EXPECT_TRUE(dialog.edtPassWord->text().isEmpty());
}

TEST(SmallDialogs, APeriodMayNotEndBeforeItBegins) {
  TDMServices dm(TempRoot() + QStringLiteral("/selecttime.ini"));
  TfmSelectTime dialog;
  dialog.show();
  EXPECT_EQ(dialog.Begin(), QTime(0, 0, 0));
  EXPECT_EQ(dialog.End(), QTime(23, 59, 59));
  dialog.grab().save(OutputPath(QStringLiteral("selecttime.png")));
  // The recorded messages are shared, so they are cleared before the counts below are taken.
  Messages().clear();
  dialog.tmBegin->setTime(QTime(9, 0));
  dialog.tmEnd->setTime(QTime(8, 0));
  dialog.Button1Click();
  EXPECT_TRUE(dialog.isVisible());
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].Text, QStringLiteral("节目时段错误"));
  // Begin and end are now both 8:00. An equal pair is accepted, so only an end earlier than the
  // begin is refused.
  dialog.tmBegin->setTime(QTime(8, 0));
  dialog.Button1Click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Still the one message from the refused click: accepting the period reports nothing.
  EXPECT_EQ(Messages().size(), 1u);
}

TEST(SmallDialogs, TheAboutBoxShowsThreeCharactersOfTheVersion) {
  EXPECT_EQ(AboutVersionText(QStringLiteral("1.25.0.3")), QStringLiteral("V 1.2"));
  EXPECT_EQ(AboutVersionText(QString()), QStringLiteral("V "));
  TDMServices dm(TempRoot() + QStringLiteral("/about.ini"));
  TAboutBox box;
  box.show();
  EXPECT_EQ(box.windowTitle(), QStringLiteral("关于"));
  EXPECT_TRUE(box.Version->Caption().startsWith(QStringLiteral("V ")));
  box.grab().save(OutputPath(QStringLiteral("aboutbox.png")));
}

TEST(SmallDialogs, ADelayedCallHappensOnce) {
  int calls = 0;
  QObject sender;
  QObject* seen = nullptr;
  // The lambda holds references to locals of this test, so the event loop below has to run until
  // the call has been made.
  DelayCall(100, &sender, [&](QObject* s) {
    ++calls;
    seen = s;
  });
  // The call is never made from inside DelayCall itself; it waits for an event loop, and none has
  // run yet.
  EXPECT_EQ(calls, 0);
  QEventLoop loop;
  // Due 50 ms after the call under test, so that one comes first. It also shows that a null sender
  // is accepted.
  DelayCall(150, nullptr, [&](QObject*) { loop.quit(); });
  loop.exec();
  QCoreApplication::processEvents();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, &sender);
}

TEST(SmallDialogs, KeyTextsBecomeShortCuts) {
  // Spaces around the plus are skipped, and Num5 becomes the plain digit key with the keypad
  // modifier.
  EXPECT_EQ(HotKeyTextToShortCut(QStringLiteral("Ctrl + Num5")),
            QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_5));
  EXPECT_EQ(HotKeyTextToShortCut(QStringLiteral("Q")), QKeyCombination(Qt::Key_Q));
  EXPECT_EQ(HotKeyTextToShortCut(QStringLiteral("Ctrl+Shift+A")),
            QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_A));
  EXPECT_EQ(HotKeyTextToShortCut(QStringLiteral("num1")), QKeyCombination(Qt::KeypadModifier, Qt::Key_1));
}

TEST(SmallDialogs, TheKeySequenceDetector) {
  const struct {
    // Released in this order; "^" is Shift, "#" Ctrl, "@" Alt alone. A wrong key restarts the sequence
    // without counting as its first key.
    const char* Keys;
    // How often the full sequence is reported. QZVKPQZVKP gives 2 because the detector starts over
    // after a hit; QZVKQZVKP gives 0 because its second Q stands where P is due and ZVKP alone
    // completes nothing.
    int Eggs;
  } cases[] = {{"QZVKP", 1}, {"QQZVKP", 1}, {"QZXVKP", 0}, {"Q^Z#V@KP", 1}, {"QZVKPQZVKP", 2}, {"QZVKQZVKP", 0}};
  for (const auto& c : cases) {
    // A new detector for each row, so a half-finished sequence cannot carry over into the next.
    TColorEgg egg;
    egg.SetHotKeyList({QStringLiteral("Q"), QStringLiteral("Z"), QStringLiteral("V"), QStringLiteral("K"),
                       QStringLiteral("P")});
    int eggs = 0;
    egg.OnGetEgg = [&](QObject*) { ++eggs; };
    for (const char* k = c.Keys; *k; ++k) {
      // Qt's codes for the letter keys equal upper-case ASCII, so the cast works only while the
      // rows use capitals.
      const Qt::Key key = *k == '^' ? Qt::Key_Shift : *k == '#' ? Qt::Key_Control : *k == '@' ? Qt::Key_Alt : Qt::Key(*k);
      egg.KeyReleased(QKeyCombination(key));
    }
    EXPECT_EQ(eggs, c.Eggs) << c.Keys;
  }
  // An expected modifier that is not held restarts; one the key does not ask for is ignored.
  TColorEgg egg;
  egg.SetHotKeyList({QStringLiteral("Ctrl+Num5"), QStringLiteral("A")});
  int eggs = 0;
  egg.OnGetEgg = [&](QObject*) { ++eggs; };
  // Num5 without Ctrl does not match the first key, so the A that follows has nothing to complete.
  egg.KeyReleased(QKeyCombination(Qt::KeypadModifier, Qt::Key_5));
  egg.KeyReleased(QKeyCombination(Qt::ShiftModifier, Qt::Key_A));
  EXPECT_EQ(eggs, 0);
  egg.KeyReleased(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_5));
  // The list asks for a plain A, so the extra Shift does no harm and the sequence completes.
  egg.KeyReleased(QKeyCombination(Qt::ShiftModifier, Qt::Key_A));
  EXPECT_EQ(eggs, 1);
}

}  // namespace
}  // namespace tavrino::test
