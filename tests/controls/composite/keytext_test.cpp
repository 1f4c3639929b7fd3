// Every control that reads what a key typed, given each key of the measured X11 table in its X11 form and in the
// form QTest sends: both forms leave the control alike, and the keys that type nothing (Delete, keypad keys
// without NumLock, keypad 5, Ctrl with a digit or a sign, Ctrl+ö) neither search, nor beep, nor reach OnKeyPress.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>

#include "../base/controlwindow.h"
#include "controls/composite/calendar.h"
#include "controls/composite/datetimeedit.h"
#include "controls/composite/datetimepicker.h"
#include "controls/composite/timepicker.h"
#include "controls/widgets/checklist.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/listbox.h"
#include "controls/widgets/spinedit.h"
#include "datesettings.h"
#include "realinput.h"

namespace tavrino::rz {
namespace {

// Crosses each control of kControls with each key of kKeys. For a pair, AfterKey builds the
// control twice in a fresh window, sends the key once through the X11 helper and once through
// QTest, and hands back the state text, the beeps and the OnKeyPress characters for comparison.
// Make fills the Probe that carries these results: State reads the live control, so it has to be
// called while the window still exists. Because nothing is reused between runs, one key's effect
// cannot leak into the next.
struct KeyRow {
  const char* Name;
  int Key;
  Qt::KeyboardModifiers Mods;
  // The key types nothing: no control beeps, searches or hands it to OnKeyPress.
  bool TypesNothing;
};

// Short names that keep the table readable. Qt sets the keypad flag for keys of the number pad,
// and the group switch flag stands for AltGr on X11.
constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier, kShift = Qt::ShiftModifier, kCtrl = Qt::ControlModifier,
                                kAlt = Qt::AltModifier, kPad = Qt::KeypadModifier,
                                kGroup = Qt::GroupSwitchModifier;

// Without NumLock the keypad digits arrive as navigation keys: 7 as Home, 0 as Insert, 5 as Clear.
// A false in the last column only drops the check that nothing was typed; both forms must agree
// for these keys too.
const KeyRow kKeys[] = {
    {"Delete", Qt::Key_Delete, kNone, true},
    {"Shift+Delete", Qt::Key_Delete, kShift, true},
    {"Ctrl+Delete", Qt::Key_Delete, kCtrl, true},
    {"keypad Delete, NumLock off", Qt::Key_Delete, kPad, true},
    {"keypad 5, NumLock off", Qt::Key_Clear, kPad, true},
    {"keypad 7, NumLock off", Qt::Key_Home, kPad, true},
    {"keypad 0, NumLock off", Qt::Key_Insert, kPad, true},
    {"Insert", Qt::Key_Insert, kNone, true},
    {"Backspace", Qt::Key_Backspace, kNone, false},
    {"Return", Qt::Key_Return, kNone, false},
    {"keypad Enter", Qt::Key_Enter, kPad, false},
    {"Escape", Qt::Key_Escape, kNone, false},
    {"Ctrl+A", Qt::Key_A, kCtrl, false},
    {"Ctrl+H", Qt::Key_H, kCtrl, false},
    {"Ctrl+2", Qt::Key_2, kCtrl, true},
    {"Ctrl+Space", Qt::Key_Space, kCtrl, true},
    {"Ctrl+3", Qt::Key_3, kCtrl, true},
    {"Ctrl+8", Qt::Key_8, kCtrl, true},
    {"Ctrl+[", Qt::Key_BracketLeft, kCtrl, true},
    {"Ctrl+1", Qt::Key_1, kCtrl, true},
    {"Ctrl+o umlaut", Qt::Key_Odiaeresis, kCtrl, true},
    {"Ctrl+keypad 7, NumLock on", Qt::Key_7, kCtrl | kPad, true},
    {"Ctrl+AltGr+q", Qt::Key_At, kCtrl | kGroup, true},
    {"Ctrl+Alt+q", Qt::Key_Q, kCtrl | kAlt, true},
    {"Alt+a", Qt::Key_A, kAlt, true},
    {"keypad 7, NumLock on", Qt::Key_7, kPad, false},
    {"AltGr+q", Qt::Key_At, kGroup, false},
};

// What a control under test shows: its own state plus the beeps and the OnKeyPress characters.
struct Probe {
  std::function<QString()> State;
  // Stays empty for the controls whose Make installs no OnKeyPress handler, such as the spin edits
  // and the calendar; for them the comparison rests on the state and the beeps.
  QStringList KeyPresses;
};

struct ControlRow {
  const char* Name;
  // Builds the control in the window, gives it the focus and a state the keys can change; answers the widget
  // that takes the keys.
  std::function<QWidget*(QWidget& window, Probe& probe)> Make;
};

// Hexadecimal keeps control characters readable in a failure: "b" gives 62, a backspace gives 8.
QString CodesOf(QChar c) { return QString::number(c.unicode(), 16); }

// Shared by the list box and check list rows. The handler keeps a reference to the caller's Probe,
// which must therefore stay in place while keys are sent.
template <class Box>
Box* ListWith(QWidget& window, Probe& probe, bool search) {
  auto* list = new Box(&window);
  list->setGeometry(10, 10, 150, 120);
  for (const char* s : {"apple", "abacus", "banana", "cherry"}) list->Add(QString::fromLatin1(s));
  list->SetIncrementalSearch(search);
  list->OnKeyPress = [&probe](QObject*, QChar& key) { probe.KeyPresses << CodesOf(key); };
  list->show();
  list->setFocus();
  QTest::keyClick(list, Qt::Key_B);  // a search of "b" to go on from, or a plain key without the search
  // Puts the search and non-search variants on the same item, banana, with neighbours on both
  // sides so that a move up or down shows in the index.
  list->SetItemIndex(2);
  probe.State = [list] {
    return QStringLiteral("index %1 search '%2'").arg(list->ItemIndex()).arg(list->SearchString());
  };
  return list;
}

const ControlRow kControls[] = {
    {"list box, search on", [](QWidget& w, Probe& p) { return ListWith<TRzListBox>(w, p, true); }},
    {"list box, search off", [](QWidget& w, Probe& p) { return ListWith<TRzListBox>(w, p, false); }},
    {"check list", [](QWidget& w, Probe& p) { return ListWith<TRzCheckList>(w, p, true); }},
    {"spin edit, key editing on",
     [](QWidget& w, Probe& p) -> QWidget* {
       auto* edit = new TRzSpinEdit(&w);
       edit->SetAllowKeyEdit(true);
       edit->SetValue(123);
       edit->show();
       edit->setFocus();
       // The caret stands between 1 and 2 of "123", so a Backspace that works leaves 23 and a
       // Delete that works leaves 13: the text tells which of them acted.
       edit->setCursorPosition(1);
       p.State = [edit] { return QStringLiteral("'%1' caret %2").arg(edit->text()).arg(edit->cursorPosition()); };
       return edit;
     }},
    {"spin edit, key editing off",
     [](QWidget& w, Probe& p) -> QWidget* {
       auto* edit = new TRzSpinEdit(&w);
       edit->SetValue(123);
       edit->show();
       edit->setFocus();
       edit->setCursorPosition(1);
       p.State = [edit] { return QStringLiteral("'%1' caret %2").arg(edit->text()).arg(edit->cursorPosition()); };
       return edit;
     }},
    {"drop-down list combo box",
     [](QWidget& w, Probe& p) -> QWidget* {
       auto* box = new TRzComboBox(&w);
       box->SetStyle(csDropDownList);
       for (const char* s : {"apple", "abacus", "banana", "cherry"}) box->Add(QString::fromLatin1(s));
       box->OnKeyPress = [&p](QObject*, QChar& key) { p.KeyPresses << CodesOf(key); };
       box->show();
       box->setFocus();
       // Starts a search with a real letter, so that a following key has a search to continue or
       // disturb; its own key press is then dropped.
       QTest::keyClick(box, Qt::Key_B);
       p.KeyPresses.clear();
       p.State = [box] { return QStringLiteral("index %1 '%2'").arg(box->ItemIndex()).arg(box->Text()); };
       return box;
     }},
    {"editable combo box with completion",
     [](QWidget& w, Probe& p) -> QWidget* {
       auto* box = new TRzComboBox(&w);
       box->SetStyle(csDropDown);
       box->SetAutoComplete(true);
       for (const char* s : {"apple", "abacus", "banana", "cherry"}) box->Add(QString::fromLatin1(s));
       box->OnKeyPress = [&p](QObject*, QChar& key) { p.KeyPresses << CodesOf(key); };
       box->show();
       box->setFocus();
       QTest::keyClicks(box->lineEdit(), QStringLiteral("ban"));
       // Moves the caret into the word, which also clears any marked completion. The state text
       // includes the marked part, so a key that starts completion again is noticed even if the
       // text stays the same.
       box->lineEdit()->setCursorPosition(2);
       p.KeyPresses.clear();
       p.State = [box] {
         return QStringLiteral("'%1' caret %2 marked '%3'")
             .arg(box->Text())
             .arg(box->lineEdit()->cursorPosition())
             .arg(box->lineEdit()->selectedText());
       };
       return box;
     }},
    {"date edit",
     [](QWidget& w, Probe& p) -> QWidget* {
       auto* edit = new TRzDateTimeEdit(&w);
       edit->SetDate(EncodeDate(2026, 3, 10));
       edit->show();
       edit->setFocus();
       edit->setCursorPosition(1);
       p.State = [edit] { return QStringLiteral("'%1' caret %2").arg(edit->text()).arg(edit->cursorPosition()); };
       return edit;
     }},
    {"time edit",
     [](QWidget& w, Probe& p) -> QWidget* {
       auto* edit = new TRzDateTimeEdit(&w);
       // The same class as in the row before, now holding a time, with the caret again behind the
       // first character.
       edit->SetTime(EncodeTime(10, 20, 30, 0));
       edit->show();
       edit->setFocus();
       edit->setCursorPosition(1);
       p.State = [edit] { return QStringLiteral("'%1' caret %2").arg(edit->text()).arg(edit->cursorPosition()); };
       return edit;
     }},
    {"date-time picker",
     [](QWidget& w, Probe& p) -> QWidget* {
       auto* picker = new TRzDateTimePicker(&w);
       picker->SetDate(EncodeDate(2026, 3, 10));
       picker->show();
       picker->setFocus();
       p.State = [picker] {
         // The inner editor is looked up each time the state is read; -1 stands for a picker that
         // has none.
         auto* edit = picker->findChild<QLineEdit*>();
         return QStringLiteral("'%1' caret %2").arg(picker->text()).arg(edit ? edit->cursorPosition() : -1);
       };
       return picker;
     }},
    {"calendar",
     [](QWidget& w, Probe& p) -> QWidget* {
       auto* calendar = new TRzCalendar(&w);
       // The ampersands put the buttons' letters on a and T, so the table's Alt+a row meets a
       // letter that this calendar really uses.
       calendar->SetCaptionClearBtn(QStringLiteral("Cle&ar"));
       calendar->SetCaptionTodayBtn(QStringLiteral("&Today"));
       calendar->SetDate(EncodeDate(2026, 5, 20));
       calendar->show();
       calendar->setFocus();
       p.State = [calendar] { return QStringLiteral("date %1").arg(calendar->Date()); };
       return calendar;
     }},
    {"time picker",
     [](QWidget& w, Probe& p) -> QWidget* {
       auto* picker = new TRzTimePicker(&w);
       picker->SetCaptionAM(QStringLiteral("&AM"));
       // 15:00 lies in the afternoon, so if the letter of the AM caption took effect, the time
       // would change and the state would show it.
       picker->SetTime(EncodeTime(15, 0, 0, 0));
       picker->show();
       picker->setFocus();
       p.State = [picker] { return QStringLiteral("time %1").arg(picker->Time()); };
       return picker;
     }},
};

// The state a control is left in by one key in one form, with the beeps and key presses it gave.
QString AfterKey(const ControlRow& control, const KeyRow& key, bool x11, int& beeps, QStringList& keyPresses) {
  // Set up before the control is built, so both runs start from the same moment. The fraction is a
  // part of a day: 0.4 of 24 hours is 9.6 hours, or 09:36.
  test::DateSettingsScope dates{EncodeDate(2026, 3, 10) + 0.4};
  test::ControlWindow window;
  window.Show();
  Probe probe;
  QWidget* target = control.Make(window, probe);
  // The focus may sit in an inner widget, such as the line edit of an editable combo box, and real
  // keys go there. The widget from Make is used only when nothing has the focus.
  QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : target;
  // Drops what Make's own typing recorded; the beep counter likewise starts only after the control
  // is ready.
  probe.KeyPresses.clear();
  test::BeepCounter counter;
  if (x11)
    test::x11::Key(focus, key.Key, key.Mods);
  else
    QTest::keyClick(focus, Qt::Key(key.Key), key.Mods);
  beeps = counter.Count;
  keyPresses = probe.KeyPresses;
  // Read last, while the window and the control behind the captured pointer are still alive.
  return probe.State();
}

TEST(KeyText, EveryTextReadingControlTakesTheX11AndQTestFormsAlike) {
  for (const ControlRow& control : kControls) {
    for (const KeyRow& key : kKeys) {
      // Names the pair in a failure; with 12 controls and 27 keys the loops make 324 of them, each
      // run twice.
      SCOPED_TRACE(testing::Message() << control.Name << ": " << key.Name);
      int x11Beeps = 0, qtestBeeps = 0;
      QStringList x11Presses, qtestPresses;
      const QString x11 = AfterKey(control, key, true, x11Beeps, x11Presses);
      const QString qtest = AfterKey(control, key, false, qtestBeeps, qtestPresses);
      EXPECT_EQ(x11, qtest);
      EXPECT_EQ(x11Beeps, qtestBeeps);
      EXPECT_EQ(x11Presses, qtestPresses);
      // The state is not compared with the one before the key, since a key such as Home types
      // nothing but may still move a caret. Checking the X11 results is enough, as the QTest ones
      // were just expected to equal them.
      if (key.TypesNothing) {
        EXPECT_EQ(x11Presses, QStringList());
        if (key.Key != Qt::Key_Delete) {
          EXPECT_EQ(x11Beeps, 0);  // a spin edit without key editing refuses Delete
        }
      }
    }
  }
}

}  // namespace
}  // namespace tavrino::rz
