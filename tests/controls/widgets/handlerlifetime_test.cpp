// A handler, a menu's or pop-up's loop or a message box may free the control that called it (with its window),
// or change its items: afterwards the control touches nothing freed and acts on the items as they are now.
// A row that breaks this shows under the address sanitizer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "../base/focuswindow.h"
#include "realinput.h"
#include "controls/base/popupmenu.h"
#include "controls/widgets/button.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/checklist.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/controlbutton.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/listbox.h"
#include "controls/widgets/listview.h"
#include "controls/widgets/memo.h"
#include "controls/widgets/popup.h"
#include "controls/widgets/spinbuttons.h"
#include "controls/widgets/spinedit.h"
#include "controls/widgets/spinner.h"
#include "controls/widgets/toolbutton.h"
#include "platform/system/messagebox.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rz;

namespace {

// Posts the action to the application's event queue, so it does not run here but when an event
// loop next turns. The rows queue it just before the call that blocks in a pop-up's or menu's own
// loop, and that loop then runs it. Queued after such a call, it would come too late. The actions
// may capture a row's locals by reference because the row is still waiting inside that call.
void WhenShown(std::function<void()> action) {
  QMetaObject::invokeMethod(qApp, std::move(action), Qt::QueuedConnection);
}

// Sends an event that lives on the stack, so that nothing of the test touches a receiver freed by it.
void Send(QObject* receiver, QEvent&& event) { QCoreApplication::sendEvent(receiver, &event); }

// Qt reports the button that changed and the buttons still held separately. A press counts its own
// button as held, while a release no longer does, so the held set is empty for a release.
QMouseEvent Mouse(QEvent::Type type, QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
  return QMouseEvent(type, at, w->mapToGlobal(at), button, held, Qt::NoModifier);
}

// A left press and release at one point of the control.
void Click(QWidget* w, QPoint at) {
  Send(w, Mouse(QEvent::MouseButtonPress, w, at));
  // The control is used again here, both to map the point and as receiver, so its press must leave
  // it alive. Rows whose handler frees the control on the press send that one event themselves.
  Send(w, Mouse(QEvent::MouseButtonRelease, w, at));
}

// The delta is a vertical angle in eighths of a degree: 120 is one notch away from the user, -120
// one notch towards them.
QWheelEvent Wheel(QWidget* w, int delta) {
  const QPoint at(5, 5);
  return QWheelEvent(at, w->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
}

// Qt does not derive the text from the key code in an event built by hand, so a row that needs a
// typed character passes it as well.
QKeyEvent Key(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
  return QKeyEvent(type, key, modifiers, text);
}

// The window of one row; its handlers free it.
struct Form {
  // The pointer turns null when the window is deleted by whatever route. The rows use that as
  // proof that their handler ran.
  QPointer<test::FocusWindow> Window = new test::FocusWindow;
  // Takes the sender argument, so it can be assigned directly to the plain notification handlers;
  // the others wrap it in a lambda. It captures the Form's address, and copies stored in controls
  // keep referring to that Form, so a Form must not be copied or moved.
  std::function<void(QObject*)> Free = [this](QObject*) { delete Window.data(); };
  // Deletes the window only if no handler did, since deleting a null pointer does nothing.
  ~Form() { delete Window.data(); }
};

// A control of the form's, placed and shown.
template <class T>
T* Shown(Form& f, QRect rect) {
  // The window owns the control as its parent, so freeing the window frees the control too and the
  // returned pointer then dangles.
  auto* control = new T(f.Window);
  control->setGeometry(rect);
  control->show();
  return control;
}

// A line edit that hands each key press to OnKey and does nothing afterwards, so it touches none
// of its own members once the handler has freed it. OnKey must be set before a key arrives, as
// calling an empty std::function throws.
struct KeyFreer : QLineEdit {
  using QLineEdit::QLineEdit;
  std::function<void()> OnKey;
  void keyPressEvent(QKeyEvent*) override { OnKey(); }
};

// One row: Name becomes the test's name, Run is its whole body.
struct Case {
  const char* Name;
  std::function<void()> Run;
};

// One test per row, so that a row stopped by the sanitizers names itself and leaves the others to run.
const std::vector<Case>& Cases() {
  // Built on the first call and kept for the whole run. Building it creates no widget, because
  // each body waits for Run; this matters since the rows are counted and named before any test
  // starts.
  static const std::vector<Case> cases = {
      {"pop-up panel: a child it shows is freed meanwhile",
       [] {
         Form f;
         auto* control = new QLineEdit(f.Window);
         auto* panel = new TRzPopupPanel(f.Window);
         auto* child = new QLineEdit(panel);
         auto* other = new QLineEdit(panel);
         other->move(0, 30);
         WhenShown([&] {
           delete child;
           // Ends the panel's loop; without it Popup would not return.
           panel->Close();
         });
         EXPECT_TRUE(panel->Popup(control));
         // The child that was not freed must belong to the panel once the pop-up is over.
         EXPECT_EQ(other->parentWidget(), panel);
       }},
      {"pop-up panel: the target's key handler frees the form",
       [] {
         Form f;
         auto* control = new QLineEdit(f.Window);
         // A guarded pointer, because the panel is asked about after the form that owns it is
         // gone.
         const QPointer<TRzPopupPanel> panel = new TRzPopupPanel(f.Window);
         auto* child = new KeyFreer(panel);
         child->OnKey = [&f] { f.Free(nullptr); };
         // The key goes to the pop-up's window and not to the child, so the panel's own forwarding
         // is on the call stack when the child's handler frees everything.
         WhenShown([&] { Send(panel->PopupWindow(), Key(QEvent::KeyPress, Qt::Key_A, {}, QStringLiteral("a"))); });
         // Popup has to report false when the panel did not survive its own loop.
         EXPECT_FALSE(panel->Popup(control));
         EXPECT_TRUE(panel.isNull());
       }},
      {"combo box: OnDropDown frees the box",
       [] {
         Form f;
         auto* combo = new TRzComboBox(f.Window);
         combo->addItems({QStringLiteral("One"), QStringLiteral("Two")});
         combo->show();
         combo->OnDropDown = f.Free;
         combo->showPopup();
         EXPECT_TRUE(f.Window.isNull());
       }},
      {"combo box: OnSelEndOk frees the box (Enter on a text that is no item)",
       [] {
         Form f;
         auto* combo = new TRzComboBox(f.Window);
         combo->SetStyle(csDropDown);
         combo->addItems({QStringLiteral("One"), QStringLiteral("Two")});
         combo->show();
         int closeUps = 0;
         combo->OnCloseUp = [&](QObject*) { ++closeUps; };
         combo->OnSelEndOk = f.Free;
         combo->setEditText(QStringLiteral("zz"));
         combo->showPopup();
         // Clears the list's current row, so Enter confirms the typed "zz" and not one of the
         // items.
         combo->view()->setCurrentIndex({});
         Send(combo->view(), Key(QEvent::KeyPress, Qt::Key_Return));
         EXPECT_TRUE(f.Window.isNull());
         // Once OnSelEndOk has freed the box, no further handler may be called. The counter is a
         // local of the row, so it can still be read.
         EXPECT_EQ(closeUps, 0);
       }},
      {"combo box: OnCloseUp frees the box",
       [] {
         Form f;
         auto* combo = new TRzComboBox(f.Window);
         combo->addItems({QStringLiteral("One"), QStringLiteral("Two")});
         combo->show();
         combo->OnCloseUp = f.Free;
         combo->showPopup();
         combo->hidePopup();
         EXPECT_TRUE(f.Window.isNull());
       }},
      {"button: OnClick frees the dialog holding it",
       [] {
         QPointer<QDialog> dialog = new QDialog;
         auto* button = new TRzButton(dialog);
         button->SetModalResult(1);
         button->OnClick = [&](QObject*) { delete dialog.data(); };
         dialog->show();
         button->show();
         QApplication::setActiveWindow(dialog);
         Click(button, {5, 5});
         EXPECT_TRUE(dialog.isNull());
       }},
      {"button: Esc on its dialog clicks it and the click frees the dialog",
       [] {
         QPointer<QDialog> dialog = new QDialog;
         auto* button = new TRzButton(dialog);
         button->SetModalResult(2);
         // This ties Esc on the dialog to the button.
         button->SetCancel(true);
         button->OnClick = [&](QObject*) { delete dialog.data(); };
         dialog->show();
         button->show();
         // Sent to the dialog, not the button. QDialog's own answer to Esc only hides a dialog
         // like this one, so a null pointer afterwards shows that the button's click ran.
         Send(dialog, Key(QEvent::KeyPress, Qt::Key_Escape));
         EXPECT_TRUE(dialog.isNull());
       }},
      {"check box: a click frees it",
       [] {
         Form f;
         auto* box = Shown<TRzCheckBox>(f, {0, 0, 80, 20});
         box->OnClick = f.Free;
         Click(box, {5, 5});
         EXPECT_TRUE(f.Window.isNull());
       }},
      {"check box: the space key's click frees it",
       [] {
         Form f;
         auto* box = Shown<TRzCheckBox>(f, {0, 0, 80, 20});
         box->setFocus();
         box->OnClick = f.Free;
         Send(box, Key(QEvent::KeyPress, Qt::Key_Space, {}, QStringLiteral(" ")));
         // The click has to come with the release: the same pointer is used again here, so the
         // press must leave the box alive.
         Send(box, Key(QEvent::KeyRelease, Qt::Key_Space, {}, QStringLiteral(" ")));
         EXPECT_TRUE(f.Window.isNull());
       }},
      {"control button: OnClick frees it",
       [] {
         Form f;
         auto* button = Shown<TRzControlButton>(f, {0, 0, 20, 20});
         button->OnClick = f.Free;
         Click(button, {5, 5});
         EXPECT_TRUE(f.Window.isNull());
       }},
      {"control button: OnMouseDown frees it",
       [] {
         Form f;
         auto* button = Shown<TRzControlButton>(f, {0, 0, 20, 20});
         button->OnMouseDown = [&](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int, bool&) { f.Free(nullptr); };
         // Only the press is sent, as the button no longer exists afterwards.
         Send(button, Mouse(QEvent::MouseButtonPress, button, {5, 5}));
         EXPECT_TRUE(f.Window.isNull());
       }},
      {"list view: OnContextPopup frees it",
       [] {
         Form f;
         auto* list = Shown<TRzCustomListView>(f, {0, 0, 200, 100});
         list->OnContextPopup = [&](QObject*, QPoint, bool&) { f.Free(nullptr); };
         test::x11::MenuKey(list);
         EXPECT_TRUE(f.Window.isNull());
       }},
      {"list view: OnItemContextMenu frees it",
       [] {
         Form f;
         auto* list = new TRzCustomListView(f.Window);
         list->setGeometry(0, 0, 200, 100);
         list->AddColumn(QStringLiteral("Name"), 100);
         list->AddItem(QStringLiteral("a"), {});
         list->show();
         list->OnItemContextMenu = [&](QObject*, TListItem*, QPoint&, QMenu*&) { f.Free(nullptr); };
         const QPoint at = list->visualItemRect(list->Item(0)).center();
         QWidget* viewport = list->viewport();
         // The item's rectangle is in viewport coordinates, so the event goes to the viewport and
         // not to the list itself.
         Send(viewport, QContextMenuEvent(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at)));
         EXPECT_TRUE(f.Window.isNull());
       }},
      {"check list: OnChanging frees it",
       [] {
         Form f;
         auto* list = new TRzCheckList(f.Window);
         list->setGeometry(0, 0, 160, 100);
         list->Add(QStringLiteral("One"));
         list->show();
         list->SetItemIndex(0);
         list->OnChanging = [&](QObject*, int, TCheckBoxState, bool&) { f.Free(nullptr); };
         Send(list, Key(QEvent::KeyPress, Qt::Key_Space, {}, QStringLiteral(" ")));
         Send(list, Key(QEvent::KeyRelease, Qt::Key_Space, {}, QStringLiteral(" ")));
         EXPECT_TRUE(f.Window.isNull());
       }},
      {"check list: OnChanging removes an item above the one toggled",
       [] {
         Form f;
         auto* list = new TRzCheckList(f.Window);
         list->setGeometry(0, 0, 160, 100);
         for (const char* s : {"One", "Two", "Three"}) list->Add(QString::fromLatin1(s));
         list->show();
         list->SetItemIndex(1);
         std::vector<int> changed;
         // takeItem passes ownership to the caller, hence the delete. The toggle starts at index
         // 1, "Two"; with "One" gone, "Two" is at 0 and "Three" at 1. A list that went on with the
         // old index would check "Three".
         list->OnChanging = [&](QObject*, int, TCheckBoxState, bool&) { delete list->takeItem(0); };
         list->OnChange = [&](QObject*, int index, TCheckBoxState) { changed.push_back(index); };
         Send(list, Key(QEvent::KeyPress, Qt::Key_Space, {}, QStringLiteral(" ")));
         Send(list, Key(QEvent::KeyRelease, Qt::Key_Space, {}, QStringLiteral(" ")));
         ASSERT_EQ(list->count(), 2);
         EXPECT_EQ(list->ItemState(0), cbChecked) << "\"Two\", the item asked about, is toggled";
         EXPECT_EQ(list->ItemState(1), cbUnchecked) << "\"Three\" is left alone";
         // OnChange comes once and carries the item's index after the removal, 0 and not 1.
         EXPECT_EQ(changed, std::vector<int>{0});
       }},
      {"tool button: OnClick frees it",
       [] {
         Form f;
         auto* button = Shown<TRzToolButton>(f, {0, 0, 30, 30});
         button->OnClick = f.Free;
         Click(button, {5, 5});
         EXPECT_TRUE(f.Window.isNull());
       }},
      {"tool button: a command of its drop-down menu frees it",
       [] {
         Form f;
         // The menu has no parent, so it outlives the form that its command frees and can still be
         // closed.
         TPopupMenu menu;
         QAction* command = menu.addAction(QStringLiteral("Close"));
         QObject::connect(command, &QAction::triggered, [&f] { f.Free(nullptr); });
         auto* button = new TRzToolButton(f.Window);
         button->setGeometry(0, 0, 40, 30);
         button->SetToolStyle(tsDropDown);
         button->SetDropDownMenu(&menu);
         button->show();
         WhenShown([&] {
           command->trigger();
           // Ends the menu's loop, so that the press that opened it returns into the button's code
           // with the button already freed.
           menu.close();
         });
         // At x 35 of a width of 40 the press lands near the right edge, where it opens the menu.
         Send(button, Mouse(QEvent::MouseButtonPress, button, {35, 5}));
         EXPECT_TRUE(f.Window.isNull());
       }},
      {"tool button: its accelerator opens the menu, whose command frees it",
       [] {
         Form f;
         TPopupMenu menu;
         QAction* command = menu.addAction(QStringLiteral("Close"));
         QObject::connect(command, &QAction::triggered, [&f] { f.Free(nullptr); });
         auto* button = new TRzToolButton(f.Window);
         button->setGeometry(0, 0, 40, 30);
         button->SetToolStyle(tsDropDown);
         button->SetDropDownMenu(&menu);
         button->SetCaption(QStringLiteral("&Tools"));
         button->show();
         QApplication::setActiveWindow(f.Window);
         bool shown = false;
         WhenShown([&] {
           // Read before the command runs. Triggering the command frees the form whether or not a
           // menu is open, so without this the row would pass even if the accelerator opened
           // nothing.
           shown = menu.isVisible();
           command->trigger();
           menu.close();
         });
         QTest::keyPress(f.Window.data(), Qt::Key_T, Qt::AltModifier);
         EXPECT_TRUE(shown);
         EXPECT_TRUE(f.Window.isNull());
       }},
      {"edit: the form freed while its out-of-range message shows",
       [] {
         Form f;
         auto* edit = new TRzEdit(f.Window);
         edit->SetEditMask(QStringLiteral("99"));
         edit->show();
         edit->setText(QStringLiteral("1"));
         // Takes the place of the message box: the form is freed while the edit waits for the
         // answer, and false is then returned into its code.
         SetMessageSink([&f](TMsgKind, const QString&, const QString&) {
           f.Free(nullptr);
           return false;
         });
         Send(edit, QFocusEvent(QEvent::FocusOut, Qt::TabFocusReason));
         // The sink is shared by the whole process and the one above refers to this row's form, so
         // it must be replaced before the row ends. This one records messages and gives the
         // prepared answer.
         SetMessageSink([](TMsgKind kind, const QString& caption, const QString& text) {
           test::Messages().push_back({kind, caption, text});
           return test::NextAnswer;
         });
         EXPECT_TRUE(f.Window.isNull());
       }},
      {"combo box: a wheel choice's OnClick frees it",
       [] {
         Form f;
         auto* combo = Shown<TRzComboBox>(f, {0, 0, 120, 24});
         combo->addItems({QStringLiteral("One"), QStringLiteral("Two")});
         combo->setCurrentIndex(0);
         // Set after the first item is chosen, so that only the wheel's move from "One" to "Two"
         // can call it.
         combo->OnClick = f.Free;
         Send(combo, Wheel(combo, -120));
         EXPECT_TRUE(f.Window.isNull());
       }},
      {"combo box: OnKeyPress frees it",
       [] {
         Form f;
         auto* combo = Shown<TRzComboBox>(f, {0, 0, 120, 24});
         combo->addItems({QStringLiteral("One"), QStringLiteral("Two")});
         combo->setFocus();
         combo->OnKeyPress = [&f](QObject*, QChar&) { f.Free(nullptr); };
         Send(combo, Key(QEvent::KeyPress, Qt::Key_O, {}, QStringLiteral("o")));
         EXPECT_TRUE(f.Window.isNull());
       }},
      {"memo: OnLineColChange frees it",
       [] {
         Form f;
         auto* memo = Shown<TRzMemo>(f, {0, 0, 120, 60});
         memo->setPlainText(QStringLiteral("ab"));
         memo->OnLineColChange = [&f](QObject*, int, int) { f.Free(nullptr); };
         // The text was set before the handler, so the caret's move to the end of "ab" is what
         // calls it.
         memo->SetColumn(2);
         EXPECT_TRUE(f.Window.isNull());
       }},
      {"memo: OnMouseWheel frees it",
       [] {
         Form f;
         auto* memo = Shown<TRzMemo>(f, {0, 0, 120, 60});
         memo->OnMouseWheel = [&f](QObject*, Qt::KeyboardModifiers, int, QPoint, bool&) { f.Free(nullptr); };
         Send(memo->viewport(), Wheel(memo->viewport(), -120));
         EXPECT_TRUE(f.Window.isNull());
       }},
      {"spin edit: a wheel step's OnChanging frees it",
       [] {
         Form f;
         auto* spin = Shown<TRzSpinEdit>(f, {0, 0, 80, 24});
         spin->OnChanging = [&f](QObject*, double, bool&) { f.Free(nullptr); };
         Send(spin, Wheel(spin, 120));
         EXPECT_TRUE(f.Window.isNull());
       }},
      {"list box: Backspace ending the search clicks, and OnClick frees it",
       [] {
         Form f;
         auto* list = Shown<TRzListBox>(f, {0, 0, 120, 80});
         list->addItems({QStringLiteral("One"), QStringLiteral("Two")});
         list->setFocus();
         Send(list, Key(QEvent::KeyPress, Qt::Key_T, {}, QStringLiteral("t")));
         // Set only after the "t", which starts the search: a click caused by that key must not
         // free the list before Backspace is sent.
         list->OnClick = f.Free;
         Send(list, Key(QEvent::KeyPress, Qt::Key_Backspace, {}, QStringLiteral("\b")));
         EXPECT_TRUE(f.Window.isNull());
       }},
      {"spin buttons: the arrow key clicks a button, whose handler frees them",
       [] {
         Form f;
         auto* buttons = Shown<TRzSpinButtons>(f, {0, 0, 20, 30});
         buttons->OnUpRightClick = f.Free;
         Send(buttons, Key(QEvent::KeyPress, Qt::Key_Up));
         EXPECT_TRUE(f.Window.isNull());
       }},
      {"spinner: the release's step frees it",
       [] {
         Form f;
         auto* spinner = Shown<TRzSpinner>(f, {10, 10, 85, 21});
         spinner->OnChange = f.Free;
         // The spinner is 85 wide, so x 80 falls at its right end.
         Click(spinner, {80, 10});
         EXPECT_TRUE(f.Window.isNull());
       }},
  };
  return cases;
}

// The parameter is an index into Cases().
class HandlerLifetime : public ::testing::TestWithParam<int> {};

TEST_P(HandlerLifetime, FreedOrChangedFromInsideTheHandlerOrLoop) { Cases()[size_t(GetParam())].Run(); }

// The range excludes its upper end, so it covers each index once, and a row added to the list
// becomes a test by itself.
INSTANTIATE_TEST_SUITE_P(Rows, HandlerLifetime, ::testing::Range(0, int(Cases().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                           std::string name = Cases()[size_t(info.param)].Name;
                           // GoogleTest accepts only letters, digits and underscores here, so
                           // "check box: a click frees it" becomes "check_box__a_click_frees_it".
                           // Names must also be unique, so two rows may not differ in punctuation
                           // alone.
                           for (char& c : name)
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
