// A flag a control sets for the length of an operation is cleared however the operation ends (a handler
// raising, a release landing elsewhere); a value it takes from another object (a colour, an image list)
// follows that object's changes and its freeing.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <functional>
#include <stdexcept>

#include "../base/controlwindow.h"
#include "controls/base/imagelist.h"
#include "controls/composite/calendar.h"
#include "controls/composite/datetimeedit.h"
#include "controls/widgets/checklist.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/imagecombobox.h"
#include "controls/widgets/listbox.h"
#include "controls/widgets/memo.h"
#include "controls/widgets/panel.h"
#include "controls/widgets/radiogroup.h"
#include "controls/widgets/spinner.h"
#include "datesettings.h"
#include "realinput.h"
#include "platform/base/timer.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace tavrino;
using namespace tavrino::rz;

namespace {

// Hands an event to the widget's own handlers, past the application (which would catch what they raise).
void Direct(QWidget* w, QEvent&& event) { static_cast<QObject*>(w)->event(&event); }

// A release carries the left button as the one that changed but no buttons as held, since Qt
// reports the state after the event. A press carries the left button in both. The global point
// comes from the widget's current position.
QMouseEvent Mouse(QEvent::Type type, QWidget* w, QPoint at) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
  return QMouseEvent(type, at, w->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
}

// The key code does not fill in the text, so a key meant to type a character needs it passed too:
// Key_B goes with "b", while Key_Down goes without.
QKeyEvent Key(QEvent::Type type, int key, const QString& text = {}) { return QKeyEvent(type, key, Qt::NoModifier, text); }

// Fits the handlers that take only the sender; those with more arguments raise from lambdas of
// their own. The type matters, as the cases expect exactly std::runtime_error.
void Raise(QObject*) { throw std::runtime_error("handler failed"); }

// Qt's item views, built without exception support, drop what their selection step holds when a handler
// raises through it: that memory is Qt's, not the control's.
struct QtDropsItsSelectionLists {
#if defined(__SANITIZE_ADDRESS__)
  // Leak checking is off for this thread's allocations while the object lives, so it has to exist
  // before the raise. The destructor turns checking back on however the case is left. In other
  // builds the struct is empty.
  QtDropsItsSelectionLists() { __lsan_disable(); }
  ~QtDropsItsSelectionLists() { __lsan_enable(); }
#endif
};

// Likewise the line edit drops the text data its change signal holds when a handler raises through it.
struct QtDropsItsTextChange {
#if defined(__SANITIZE_ADDRESS__)
  QtDropsItsTextChange() { __lsan_disable(); }
  ~QtDropsItsTextChange() { __lsan_enable(); }
#endif
};

// The using declarations make the protected key handler public. A test can then call it directly,
// and what a handler raises comes straight back to EXPECT_THROW without passing through Qt's event
// delivery.
struct ProbeListBox : TRzListBox {
  using TRzListBox::TRzListBox;
  using TRzListBox::keyPressEvent;
};

struct ProbeComboBox : TRzComboBox {
  using TRzComboBox::keyPressEvent;
  using TRzComboBox::TRzComboBox;
};

// A point in viewport coordinates, six pixels into the row at half its height: inside the standard
// glyph, which is 13 pixels wide.
QPoint Glyph(TRzCheckList& list, int index) {
  const TRect r = list.ItemRect(index);
  return {r.Left + 6, (r.Top + r.Bottom) / 2};
}
// Sixty pixels in is well past the glyph and still inside the 160-pixel lists that use it, so a
// click here lands on the row but not on its check box.
QPoint Text(TRzCheckList& list, int index) {
  const TRect r = list.ItemRect(index);
  return {r.Left + 60, (r.Top + r.Bottom) / 2};
}

// A control with ParentColor on, moved from a yellow panel to an aqua one, shows aqua.
void MovesToTheNewParentsColour(QWidget& window, QWidget* control, std::function<TColor()> color) {
  // Both panels get their colours before the control arrives, so what is tested is the change of
  // parent and not a parent changing its colour. The window owns the panels, and the control ends
  // up owned by the aqua one.
  auto* yellow = new TRzPanel(&window);
  auto* aqua = new TRzPanel(&window);
  yellow->SetColor(clYellow);
  aqua->SetColor(clAqua);
  control->setParent(yellow);
  // The first move shows that the control takes a parent's colour at all; without it the aqua
  // check could not tell a followed colour from a lucky one.
  EXPECT_EQ(color(), clYellow);
  control->setParent(aqua);
  EXPECT_EQ(color(), clAqua);
}

// The raising cases share a pattern: let a handler raise in the middle of an operation, take the
// handler away, then do something ordinary that a leftover flag would disturb. Controls are
// created with the window as parent, so no case deletes its control.
TEST(StaleFlags, AFlagOrCachedValueFollowsHoweverTheOperationEnds) {
  const struct {
    const char* Name;
    std::function<void(test::ControlWindow&)> Run;
  } cases[] = {
      {"radio group: a click handler raising leaves the buttons taking clicks",
       [](test::ControlWindow& w) {
         auto* group = new TRzRadioGroup(&w);
         group->setGeometry(10, 10, 200, 120);
         group->SetItems({QStringLiteral("One"), QStringLiteral("Two")});
         w.Show();
         group->OnClick = Raise;
         TRzGroupButton* one = group->GetButton(0);
         const QPoint at(6, one->height() / 2);
         Direct(one, Mouse(QEvent::MouseButtonPress, one, at));
         // The press passes quietly and the release runs OnClick. Direct delivery is what lets the
         // exception reach this check.
         EXPECT_THROW(Direct(one, Mouse(QEvent::MouseButtonRelease, one, at)), std::runtime_error);
         group->OnClick = nullptr;
         TRzGroupButton* two = group->GetButton(1);
         // Two is clicked first so that the click on One has to change the choice, even if the
         // raising click had already checked One.
         QTest::mouseClick(two, Qt::LeftButton, {}, at);
         QTest::mouseClick(one, Qt::LeftButton, {}, at);
         EXPECT_EQ(group->ItemIndex(), 0);
       }},
      {"check list: a glyph press released over another item leaves no toggle armed",
       [](test::ControlWindow& w) {
         auto* list = new TRzCheckList(&w);
         list->setGeometry(10, 10, 160, 120);
         for (const char* s : {"One", "Two"}) list->Add(QString::fromLatin1(s));
         w.Show();
         // The press on the first item's glyph arms a toggle, and the release over the second
         // item's caption must disarm it without toggling.
         QTest::mousePress(list->viewport(), Qt::LeftButton, {}, Glyph(*list, 0));
         QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, Text(*list, 1));
         // This goes back to the item that was armed. If the toggle were still pending, this
         // release would check it.
         QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, Text(*list, 0));
         EXPECT_EQ(list->ItemState(0), cbUnchecked) << "a click on the caption only selects";
       }},
      {"check list: OnChanging raising leaves no toggle armed",
       [](test::ControlWindow& w) {
         auto* list = new TRzCheckList(&w);
         list->setGeometry(10, 10, 160, 120);
         list->Add(QStringLiteral("One"));
         w.Show();
         // Space acts on the current item, so one has to be chosen first.
         list->SetItemIndex(0);
         list->OnChanging = [](QObject*, int, TCheckBoxState, bool&) { throw std::runtime_error("refused"); };
         Direct(list, Key(QEvent::KeyPress, Qt::Key_Space, QStringLiteral(" ")));
         // The toggle happens when Space is released, so OnChanging raises here and not on the
         // press.
         EXPECT_THROW(Direct(list, Key(QEvent::KeyRelease, Qt::Key_Space, QStringLiteral(" "))), std::runtime_error);
         // With the handler gone, a toggle left armed would go through and show in the item's
         // state instead of raising again.
         list->OnChanging = nullptr;
         QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, Text(*list, 0));
         EXPECT_EQ(list->ItemState(0), cbUnchecked) << "a click on the caption only selects";
       }},
      {"check list: its custom glyph list freed",
       [](test::ControlWindow& w) {
         auto* list = new TRzCheckList(&w);
         list->Add(QStringLiteral("One"));
         // Measured before the images are set, as the height to which the row must return once
         // they are gone.
         const int standard = list->ItemHeight();
         auto* images = new TImageList(30, 30);
         for (int i = 0; i < 6; ++i) images->Add(QImage(30, 30, QImage::Format_RGB32));
         list->SetCustomGlyphImages(images);
         EXPECT_EQ(list->GlyphHeight(), 30);
         // The control still refers to the list at this point. It has to drop the pointer and go
         // back to its 13-pixel glyphs and the row height that belongs to them.
         delete images;
         EXPECT_EQ(list->CustomGlyphImages(), nullptr);
         EXPECT_EQ(list->GlyphWidth(), 13);
         EXPECT_EQ(list->GlyphHeight(), 13);
         EXPECT_EQ(list->ItemHeight(), standard);
       }},
      {"image combo box: its image list freed",
       [](test::ControlWindow& w) {
         auto* combo = new TRzCustomImageComboBox(&w);
         combo->AddItem(QStringLiteral("One"), 0, 0);
         const int standard = combo->ItemHeight();
         auto* images = new TImageList(40, 40);
         images->Add(QImage(40, 40, QImage::Format_RGB32));
         combo->SetImages(images);
         EXPECT_EQ(combo->ItemHeight(), 40);
         // The 40-pixel images had set the item height, so freeing them must also undo that height
         // and not just forget the list.
         delete images;
         EXPECT_EQ(combo->ItemHeight(), standard);
       }},
      {"edit: moved to another parent",
       [](test::ControlWindow& w) {
         auto* edit = new TRzEdit(&w);
         edit->SetParentColor(true);
         MovesToTheNewParentsColour(w, edit, [edit] { return edit->Color(); });
       }},
      {"memo: moved to another parent",
       [](test::ControlWindow& w) {
         auto* memo = new TRzMemo(&w);
         memo->SetParentColor(true);
         MovesToTheNewParentsColour(w, memo, [memo] { return memo->Color(); });
       }},
      {"panel: moved to another parent",
       [](test::ControlWindow& w) {
         auto* panel = new TRzPanel(&w);
         panel->SetParentColor(true);
         MovesToTheNewParentsColour(w, panel, [panel] { return panel->Color(); });
       }},
      {"list box: OnClick raising on a user's choice leaves the program's choices silent",
       [](test::ControlWindow& w) {
         const QtDropsItsSelectionLists qt;
         auto* list = new ProbeListBox(&w);
         list->setGeometry(10, 10, 160, 120);
         list->addItems({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
         w.Show();
         list->setFocus();
         // Chosen before OnClick is set, so the Down key moves from item 0 to item 1 as a user's
         // choice.
         list->SetItemIndex(0);
         list->OnClick = Raise;
         QKeyEvent down = Key(QEvent::KeyPress, Qt::Key_Down);
         EXPECT_THROW(list->keyPressEvent(&down), std::runtime_error);
         int clicks = 0;
         list->OnClick = [&clicks](QObject*) { ++clicks; };
         // Item 2 is a new choice whether or not the failed key press got as far as item 1. If the
         // control still believed a user was choosing, this would count a click.
         list->SetItemIndex(2);
         EXPECT_EQ(clicks, 0);
       }},
      {"list box: a handler raising in the search step",
       [](test::ControlWindow& w) {
         auto* list = new ProbeListBox(&w);
         list->setGeometry(10, 10, 160, 120);
         list->addItems({QStringLiteral("Apple"), QStringLiteral("Banana")});
         w.Show();
         list->setFocus();
         list->OnMatch = Raise;
         QKeyEvent b = Key(QEvent::KeyPress, Qt::Key_B, QStringLiteral("b"));
         EXPECT_THROW(list->keyPressEvent(&b), std::runtime_error);
         // The typed letter is kept although OnMatch raised, so the timer that clears the search
         // must be running as well, or "b" would stay for good.
         EXPECT_EQ(list->SearchString(), QStringLiteral("b"));
         TTimer::Advance(2000);
         EXPECT_EQ(list->SearchString(), QString()) << "the search lapses";
       }},
      {"combo box: a handler raising in the search step",
       [](test::ControlWindow& w) {
         auto* combo = new ProbeComboBox(&w);
         combo->SetStyle(csDropDownList);
         combo->addItems({QStringLiteral("Apple"), QStringLiteral("Banana")});
         w.Show();
         combo->setFocus();
         // Typing "b" picks Banana, and that choice runs OnClick in the middle of the search step.
         combo->OnClick = Raise;
         QKeyEvent b = Key(QEvent::KeyPress, Qt::Key_B, QStringLiteral("b"));
         EXPECT_THROW(combo->keyPressEvent(&b), std::runtime_error);
         EXPECT_EQ(combo->SearchString(), QStringLiteral("b"));
         TTimer::Advance(2000);
         EXPECT_EQ(combo->SearchString(), QString()) << "the search lapses";
       }},
      {"spinner: the release's step raising ends the press",
       [](test::ControlWindow& w) {
         auto* spinner = new TRzSpinner(&w);
         spinner->setGeometry(10, 10, 85, 21);
         w.Show();
         // Set before OnChange is assigned, so only the step made by the mouse raises.
         spinner->SetValue(1);
         spinner->OnChange = Raise;
         // Five pixels from the right edge of the 85-pixel spinner and about half of its 21-pixel
         // height, which is on the plus button.
         const QPoint plus(80, 10);
         Direct(spinner, Mouse(QEvent::MouseButtonPress, spinner, plus));
         EXPECT_THROW(Direct(spinner, Mouse(QEvent::MouseButtonRelease, spinner, plus)), std::runtime_error);
         spinner->OnChange = nullptr;
         // Read after the raise, because the test does not say whether the failed step counts,
         // only that the value stays put from then on.
         const int after = spinner->Value();
         TTimer::Advance(2000);
         EXPECT_EQ(spinner->Value(), after) << "no button is held: nothing repeats";
       }},
      {"calendar's year spinner: the release's step raising ends the press",
       [](test::ControlWindow& w) {
         auto* calendar = new TRzCalendar(&w);
         calendar->setGeometry(10, 10, 200, 180);
         calendar->SetDate(EncodeDate(2026, 3, 10));
         w.Show();
         calendar->ShowYearSpinner();
         TRzSpinner* spinner = calendar->YearSpinner();
         ASSERT_TRUE(spinner->isVisible());
         // Stepping the year changes the view date, so the exception starts in the calendar's
         // handler and passes out through the spinner's release.
         calendar->OnViewDateChange = [](QObject*, TDateTime) { throw std::runtime_error("handler failed"); };
         const QPoint plus(spinner->width() - 3, spinner->height() / 2);
         Direct(spinner, Mouse(QEvent::MouseButtonPress, spinner, plus));
         EXPECT_THROW(Direct(spinner, Mouse(QEvent::MouseButtonRelease, spinner, plus)), std::runtime_error);
         calendar->OnViewDateChange = nullptr;
         const TDateTime after = calendar->ViewDate();
         TTimer::Advance(2000);
         EXPECT_EQ(calendar->ViewDate(), after) << "no button is held: the year stays";
       }},
      {"date edit: OnChange raising while a date is written leaves what is typed read",
       [](test::ControlWindow& w) {
         const QtDropsItsTextChange qt;
         test::DateSettingsScope dates{EncodeDate(2026, 3, 10)};
         auto* edit = new TRzDateTimeEdit(&w);
         w.Show();
         // A first date is written with no handler set, so the next one is a real change and its
         // OnChange raises while the text is being written.
         edit->SetDate(EncodeDate(2026, 3, 12));
         edit->OnChange = Raise;
         EXPECT_THROW(edit->SetDate(EncodeDate(2026, 3, 13)), std::runtime_error);
         edit->OnChange = nullptr;
         edit->setFocus();
         // The typed characters replace the whole text instead of being added to the date already
         // there.
         edit->selectAll();
         test::x11::Type(edit, QStringLiteral("15/3/2026"));
         // The 15th differs from both dates written by the program, so the check fails if the edit
         // still ignores typing as its own writing.
         EXPECT_EQ(edit->Date(), EncodeDate(2026, 3, 15));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new window for each case, destroyed with its controls before the next one starts. An
    // ASSERT that fails inside a case leaves only that case's function, and the loop goes on.
    test::ControlWindow window;
    c.Run(window);
  }
}

}  // namespace
