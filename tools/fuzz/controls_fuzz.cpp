// The controls under sequences of events: a form of the library's controls is sent mouse presses, moves,
// releases and double clicks of each button, the wheel, keys, focus changes and program calls (enabled,
// visible, values, freeing a control, a pop-up menu shown and closed), all as the window system gives
// them to the window, so that Qt's mouse grab, pop-ups and shortcuts take part. After every event:
// - no control shows pressed, holds a repeating arrow, or slides or pages its thumb once no mouse
//   button is held;
// - one mouse event clicks at most one control, and a press or release of the right or middle button
//   clicks none;
// - values stay within their limits, the arrows and the thumb do not move on their own, and the track
//   bar announces every change of its position;
// - Backspace or Delete in an edit takes out the mark, or one character, and nothing else;
// - the focus is never on a hidden or disabled control.
// The form is built afresh for every input; timers run on the manual clock, so a run is repeatable.
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>

#include "controls/composite/checktree.h"
#include "controls/composite/datetimeedit.h"
#include "controls/composite/datetimeutils.h"
#include "controls/composite/pagecontrol.h"
#include "controls/composite/tabsheet.h"
#include "controls/composite/trackbar.h"
#include "controls/widgets/bitbtn.h"
#include "controls/widgets/checkbox.h"
#include "controls/widgets/combobox.h"
#include "controls/widgets/controlbutton.h"
#include "controls/widgets/edit.h"
#include "controls/widgets/listbox.h"
#include "controls/widgets/listview.h"
#include "controls/widgets/panel.h"
#include "controls/widgets/radiobutton.h"
#include "controls/widgets/spinedit.h"
#include "controls/widgets/toolbutton.h"
#include "fuzzapp.h"
#include "fuzztarget.h"
#include "platform/base/timer.h"

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString& text, bool autorep, ushort count);
QT_END_NAMESPACE

namespace tavrino::fuzz {
namespace {

using namespace tavrino::rz;

// Windowed buttons with the pressed state they keep for themselves in view.
template <class T>
struct TSeen : T {
  using T::T;
  bool Held() const { return this->FDragging || this->FShowDownVersion; }
};
using TBit = TSeen<TRzBitBtn>;
using TCheck = TSeen<TRzCheckBox>;
using TRadio = TSeen<TRzRadioButton>;

struct TForm {
  std::unique_ptr<QWidget> Window = std::make_unique<QWidget>();
  QPointer<TRzToolButton> Tool;
  QPointer<TBit> Bit, PageBit;
  QPointer<TCheck> Check, PageCheck;
  QPointer<TRadio> Radio1, Radio2;
  QPointer<TRzEdit> Edit;
  QPointer<TRzSpinEdit> Spin;
  QPointer<TRzComboBox> Combo;
  QPointer<TRzListBox> List;
  QPointer<TRzPageControl> Pages;
  QPointer<TRzTrackBar> Track;
  QPointer<TRzPanel> Panel;
  QPointer<TRzDateTimeEdit> Date;
  QPointer<TRzCheckTree> Tree;
  QPointer<TRzCustomListView> Files;
  int TrackChanges = 0;
  std::vector<QPointer<QWidget>> Controls;  // what events aim at, in a fixed order
  std::vector<QPointer<QMenu>> Menus;       // pop-ups the program showed
  int Clicks = 0;

  template <class T>
  T* Add(QPointer<T>& slot, T* control, QRect place) {
    control->setGeometry(place);
    slot = control;
    Controls.emplace_back(control);
    return control;
  }
  void Counted(TRzCustomButton* b) {
    b->OnClick = [this](QObject*) { ++Clicks; };
  }

  explicit TForm(uint8_t variant) {
    QWidget* w = Window.get();
    w->setGeometry(0, 0, 480, 320);
    Add(Tool, new TRzToolButton(w), {10, 10, 60, 24})->SetCaption(QStringLiteral("&Tool"));
    Tool->OnClick = [this](QObject*) { ++Clicks; };
    Add(Bit, new TBit(w), {80, 10, 75, 25})->SetCaption(QStringLiteral("&Bit"));
    Counted(Bit);
    Add(Check, new TCheck(w), {170, 10, 90, 20})->SetCaption(QStringLiteral("&Check"));
    Counted(Check);
    Add(Radio1, new TRadio(w), {270, 10, 80, 20})->SetCaption(QStringLiteral("&Radio"));
    Counted(Radio1);
    Add(Radio2, new TRadio(w), {270, 34, 80, 20})->SetCaption(QStringLiteral("R&adio 2"));
    Counted(Radio2);
    Add(Edit, new TRzEdit(w), {10, 50, 120, 21})->SetText(QStringLiteral("192.168.1.100"));
    Add(Spin, new TRzSpinEdit(w), {140, 50, 80, 21});
    Spin->SetMin(0);
    Spin->SetMax(50);
    Spin->SetValue(20);
    Add(Combo, new TRzComboBox(w), {230, 50, 120, 21});
    Combo->SetStyle((variant & 1) ? csDropDownList : csDropDown);
    for (const char* item : {"Apple", "Banana", "Blueberry", "Cherry"}) Combo->Add(QString::fromLatin1(item));
    Combo->SetAutoComplete(!(variant & 2));
    Add(List, new TRzListBox(w), {10, 80, 120, 80});
    for (const char* item : {"apple", "abacus", "banana", "cherry"}) List->Add(QString::fromLatin1(item));
    Add(Panel, new TRzPanel(w), {10, 170, 120, 60})->SetCaption(QStringLiteral("Panel"));
    Add(Pages, new TRzPageControl(w), {140, 110, 330, 200});
    for (const char* caption : {"&First", "&Second"}) {
      auto* sheet = new TRzTabSheet;
      sheet->SetCaption(QString::fromLatin1(caption));
      sheet->SetPageControl(Pages);
    }
    QWidget* first = Pages->PageAt(0);
    QWidget* second = Pages->PageAt(1);
    Add(PageCheck, new TCheck(first), {10, 10, 100, 20})->SetCaption(QStringLiteral("C&heck 2"));
    Counted(PageCheck);
    Add(PageBit, new TBit(first), {120, 10, 75, 25})->SetCaption(QStringLiteral("B&utton"));
    Counted(PageBit);
    Add(Track, new TRzTrackBar(second), {10, 10, 200, 40});
    Track->SetMin(0);
    Track->SetMax(10);
    Track->SetPosition(5);
    Track->OnChange = [this](QObject*) { ++TrackChanges; };
    Add(Date, new TRzDateTimeEdit(w), {10, 240, 120, 21});
    Date->SetDate(EncodeDate(2026, 12, 31));
    Add(Tree, new TRzCheckTree(first), {10, 40, 150, 120});
    TTreeNode* root = Tree->Items().AddChild(nullptr, QStringLiteral("screen"));
    Tree->Items().AddChild(Tree->Items().AddChild(root, QStringLiteral("program")), QStringLiteral("area"));
    Tree->Items().AddChild(nullptr, QStringLiteral("other"));
    Add(Files, new TRzCustomListView(second), {10, 60, 200, 100});
    Files->AddColumn(QStringLiteral("Name"), 90);
    Files->AddColumn(QStringLiteral("Size"), 60, Qt::AlignRight);
    for (const char* name : {"one.txt", "two.png", "three.c"}) Files->AddItem(QString::fromUtf8(name), {"1 KB"});
    Pages->SetActivePage(Pages->PageAt(0));
    w->setAttribute(Qt::WA_DontShowOnScreen);
    w->show();
    QApplication::setActiveWindow(w);
    QCoreApplication::processEvents();
  }
};

// Reads the input a byte at a time; past its end every byte is 0.
struct TBytes {
  QByteArrayView Data;
  qsizetype At = 0;
  bool More() const { return At < Data.size(); }
  uint8_t Next() { return At < Data.size() ? uint8_t(Data[At++]) : 0; }
};

const Qt::MouseButton kButtons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton, Qt::LeftButton};

struct TKey {
  Qt::Key Key;
  Qt::KeyboardModifiers Modifiers;
};
const TKey kKeys[] = {
    {Qt::Key_Left, {}},          {Qt::Key_Right, {}},        {Qt::Key_Up, {}},
    {Qt::Key_Down, {}},          {Qt::Key_Home, {}},         {Qt::Key_End, {}},
    {Qt::Key_Backspace, {}},     {Qt::Key_Delete, {}},       {Qt::Key_Return, {}},
    {Qt::Key_Escape, {}},        {Qt::Key_Tab, {}},          {Qt::Key_Space, {}},
    {Qt::Key_Tab, Qt::ControlModifier}, {Qt::Key_Down, Qt::AltModifier}, {Qt::Key_PageUp, {}},
    {Qt::Key_PageDown, {}},      {Qt::Key_Left, Qt::ShiftModifier}, {Qt::Key_Right, Qt::ShiftModifier},
    {Qt::Key_Home, Qt::ShiftModifier}, {Qt::Key_End, Qt::ShiftModifier}, {Qt::Key_A, Qt::ControlModifier},
    {Qt::Key_Z, Qt::ControlModifier},
};
// Letters of the captions' accelerators and of the items, digits and a dot, typed plain or with Alt.
const char kLetters[] = "tbcrahfsu1c2b.0x";

class TRun {
 public:
  TRun(QByteArrayView data) : In{data}, Form(In.Next()) {}

  void Go() {
    QEventLoop loop;
    Loop = &loop;
    QTimer::singleShot(0, [this] { Step(); });
    loop.exec();
    Loop = nullptr;
    Finish();
  }

 private:
  // Each step schedules the next before it acts, so that a menu's own event loop, started by an event,
  // takes the following events as the window system would give them to it. A step first waits its turn
  // once more behind what the last event posted (a press a closing pop-up gives back to the control under
  // the mouse, a control's own settling), which the window system's next event would come after; then
  // the last event is judged.
  void Step(bool settled = false) {
    if (!settled) {
      QTimer::singleShot(0, [this] { Step(true); });
      return;
    }
    if (Judging) {
      Judging = false;
      Check(Before);
    }
    if ((!In.More() && Pending.empty()) || ++Steps > 400) {
      Unwind();
      return;
    }
    QTimer::singleShot(0, [this] { Step(); });
    Before = Snapshot();
    TrackBefore = Form.Track ? Form.Track->Position() : 0;
    Form.TrackChanges = 0;
    Judging = true;
    if (!Pending.empty()) {
      const std::function<void()> next = std::move(Pending.front());
      Pending.pop_front();
      next();
    } else {
      Act();
    }
  }

  QWindow* Handle() const { return Form.Window->windowHandle(); }

  // The window system's events, delivered at once; the loop runs what they post before the next step.
  void Mouse(QEvent::Type type, Qt::MouseButton button, QPoint at) {
    if (type == QEvent::MouseButtonPress) Held |= button;
    if (type == QEvent::MouseButtonRelease) Held &= ~button;
    // A press long after the last one, unless it is the second of a double click.
    if (type == QEvent::MouseButtonPress && !SecondPress) Time += 10000;
    Time += 1;
    qt_handleMouseEvent(Handle(), at, Handle()->mapToGlobal(at), Held, button, type, Qt::NoModifier, int(Time));
  }
  void Press(Qt::MouseButton b, QPoint p) { Mouse(QEvent::MouseButtonPress, b, p); }
  // The rest of a click, each an event of its own step.
  void Later(Qt::MouseButton b, QPoint p) {
    Pending.push_back([this, b, p] {
      if (!(Held & b)) return;
      MouseEvent = b;
      Release(b, p);
    });
  }
  void Release(Qt::MouseButton b, QPoint p) { Mouse(QEvent::MouseButtonRelease, b, p); }

  // A point in window coordinates: inside a control when one is chosen, anywhere on the form otherwise.
  QPoint Point() {
    const uint8_t which = In.Next(), where = In.Next();
    const double fx = ((where & 15) + 0.5) / 16, fy = ((where >> 4) + 0.5) / 16;
    QWidget* target = which < Form.Controls.size() * 12 ? Form.Controls[which % Form.Controls.size()].data() : nullptr;
    if (target && target->isVisible()) {
      const QPoint local(int(target->width() * fx), int(target->height() * fy));
      return target->mapTo(Form.Window.get(), local);
    }
    return {int(Form.Window->width() * fx), int(Form.Window->height() * fy)};
  }

  QWidget* Control() {
    return Form.Controls[In.Next() % Form.Controls.size()].data();
  }

  void Act() {
    const uint8_t op = In.Next();
    LastOp = op % 16;
    switch (LastOp) {
      case 0: Mouse(QEvent::MouseMove, Qt::NoButton, Point()); break;
      case 1: {
        const Qt::MouseButton b = kButtons[In.Next() % 4];
        const QPoint p = Point();
        if (Held & b) break;
        MouseEvent = b;
        Press(b, p);
        break;
      }
      case 2: {
        const Qt::MouseButton b = kButtons[In.Next() % 4];
        const QPoint p = Point();
        if (!(Held & b)) break;
        MouseEvent = b;
        Release(b, p);
        break;
      }
      case 3: {
        const Qt::MouseButton b = kButtons[In.Next() % 4];
        const QPoint p = Point();
        if (Held & b) break;
        MouseEvent = b;
        Press(b, p);
        Later(b, p);
        break;
      }
      case 4: {
        const QPoint p = Point();
        if (Held & Qt::LeftButton) break;
        MouseEvent = Qt::LeftButton;
        Press(Qt::LeftButton, p);
        Later(Qt::LeftButton, p);
        Pending.push_back([this, p] {
          MouseEvent = Qt::LeftButton;
          SecondPress = true;
          Press(Qt::LeftButton, p);
          SecondPress = false;
        });
        Later(Qt::LeftButton, p);
        break;
      }
      case 5: Wheel(Point(), In.Next() & 1 ? 120 : -120); break;
      case 6: Key(kKeys[In.Next() % std::size(kKeys)]); break;
      case 7: {
        const uint8_t c = In.Next();
        const char letter = kLetters[c % (sizeof kLetters - 1)];
        Key({Qt::Key(QChar::fromLatin1(letter).toUpper().unicode()), c & 0x80 ? Qt::AltModifier : Qt::NoModifier},
            QString(QChar::fromLatin1(letter)));
        break;
      }
      case 8:
        // As a program does: Qt would put the focus on a hidden control too, where the class library refuses.
        if (QWidget* c = Control(); c && c->isVisible() && c->isEnabled()) c->setFocus(Qt::OtherFocusReason);
        break;
      case 9:
        if (QWidget* c = Control()) c->setEnabled(!c->isEnabled());
        break;
      case 10:
        if (QWidget* c = Control()) c->setVisible(c->isHidden());
        break;
      case 11: SetValue(); break;
      case 12:
        if (QWidget* c = Control(); c && In.Next() < 64) delete c;
        break;
      case 13: TTimer::Advance(50 * (In.Next() % 32 + 1)); break;
      case 14: Popup(); break;
      case 15:
        if (Form.Pages) Form.Pages->SetActivePageIndex(In.Next() % 2);
        break;
    }
  }

  void Wheel(QPoint at, int delta) {
    QWidget* target = QApplication::activePopupWidget();
    const QPoint global = Form.Window->mapToGlobal(at);
    if (!target) target = QApplication::widgetAt(global);
    if (!target) return;
    QWheelEvent wheel(target->mapFromGlobal(QPointF(global)), QPointF(global), {}, {0, delta}, Held, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
  }

  void Key(TKey key, QString text = {}) {
    if (key.Key == Qt::Key_Space) text = QStringLiteral(" ");
    KeyEvent = key.Key;
    KeyModifiers = key.Modifiers;
    qt_handleKeyEvent(Handle(), QEvent::KeyPress, key.Key, key.Modifiers, text, false, 1);
    qt_handleKeyEvent(Handle(), QEvent::KeyRelease, key.Key, key.Modifiers, text, false, 1);
  }

  void SetValue() {
    const uint8_t which = In.Next(), value = In.Next();
    switch (which % 7) {
      case 0:
        if (Form.Spin) Form.Spin->SetValue(value % 70 - 10);
        break;
      case 1:
        if (Form.Track) Form.Track->SetPosition(value % 14 - 2);
        break;
      case 2:
        if (Form.Check) Form.Check->SetChecked(value & 1);
        break;
      case 3:
        if (Form.Combo) Form.Combo->SetItemIndex(value % 6 - 1);
        break;
      case 4:
        if (Form.List) Form.List->SetItemIndex(value % 6 - 1);
        break;
      case 5:
        if (Form.Edit) Form.Edit->SetText(QStringLiteral("192.168.1.100").left(value % 14));
        break;
      case 6:
        if (Form.Radio2) Form.Radio2->SetChecked(value & 1);
        break;
    }
  }

  // A pop-up the program shows at a point, or the one showing closed, or freed.
  void Popup() {
    const uint8_t how = In.Next();
    if (QWidget* popup = QApplication::activePopupWidget()) {
      if (how & 1)
        popup->close();
      else if (QMenu* menu = qobject_cast<QMenu*>(popup); menu && std::find(Form.Menus.begin(), Form.Menus.end(), menu) != Form.Menus.end())
        delete menu;
      else
        popup->close();
      return;
    }
    auto* menu = new QMenu(Form.Window.get());
    menu->addAction(QStringLiteral("One"));
    menu->addAction(QStringLiteral("Two"));
    Form.Menus.emplace_back(menu);
    menu->popup(Form.Window->mapToGlobal(Point()));
  }

  // What the focused edit shows before an event, to judge its Backspace and Delete.
  struct TEditState {
    QPointer<QLineEdit> Edit;
    QPointer<QWidget> Focus;  // a combo box keeps the focus and hands its keys to its edit
    QString Text;
    int Cursor = 0, SelStart = -1, SelLength = 0;
    bool ReadOnly = false;
    // A combo box's Backspace at or after the end of what was typed takes the last typed character (with a
    // completion's mark), and the shorter search may complete to an item again.
    bool AtSearchEnd = false;
    QString Search;
  };
  TEditState Snapshot() const {
    TEditState s;
    QWidget* focus = QApplication::focusWidget();
    QLineEdit* edit = Form.Edit;
    // Keys go to a pop-up while one shows.
    if (QApplication::activePopupWidget()) return s;
    if (!focus) return s;
    if (Form.Combo && (focus == Form.Combo || focus == Form.Combo->lineEdit()))
      edit = Form.Combo->lineEdit();
    else if (focus != edit)
      return s;
    if (!edit) return s;
    s = {edit, focus, edit->text(), edit->cursorPosition(), edit->selectionStart(),
         int(edit->selectedText().size()), edit->isReadOnly()};
    if (Form.Combo && edit == Form.Combo->lineEdit() && Form.Combo->AutoComplete()) {
      s.Search = Form.Combo->SearchString();
      s.AtSearchEnd = !s.Search.isEmpty() && (s.SelLength > 0 ? s.SelStart : s.Cursor) >= s.Search.size();
    }
    return s;
  }

  void CheckEditKey(const TEditState& before) {
    if (!before.Edit || KeyModifiers != Qt::NoModifier) return;
    
    if (KeyEvent != Qt::Key_Backspace && KeyEvent != Qt::Key_Delete) return;
    if (!before.Focus || QApplication::focusWidget() != before.Focus.data()) return;
    QString expected = before.Text;
    if (before.ReadOnly)
      ;
    else if (before.AtSearchEnd && KeyEvent == Qt::Key_Backspace) {
      // Only what was typed before the last character is sure to stay, in the case of the item it completes to.
      const QString kept = before.Search.left(before.Search.size() - 1);
      if (!before.Edit->text().startsWith(kept, Qt::CaseInsensitive))
        FuzzFailure("Backspace at the end of the search takes out more than the last typed character",
                    (before.Text + QStringLiteral(" -> ") + before.Edit->text()).toUtf8());
      return;
    } else if (before.SelLength > 0)
      expected.remove(before.SelStart, before.SelLength);
    else if (KeyEvent == Qt::Key_Backspace && before.Cursor > 0)
      expected.remove(before.Cursor - 1, 1);
    else if (KeyEvent == Qt::Key_Delete && before.Cursor < expected.size())
      expected.remove(before.Cursor, 1);
    // A combo box completes what is left to an item beginning with it, as it does a typed text.
    const QString after = before.Edit->text();
    if (!before.Search.isEmpty() && KeyEvent == Qt::Key_Backspace && Form.Combo &&
        Form.Combo->IndexOf(after) >= 0 && after.size() > expected.size() &&
        after.startsWith(expected.left(before.SelLength > 0 ? before.SelStart : before.Cursor - 1), Qt::CaseInsensitive))
      return;
    if (after != expected)
      FuzzFailure(KeyEvent == Qt::Key_Backspace ? "Backspace takes out other than the mark or one character"
                                               : "Delete takes out other than the mark or one character",
                  (before.Text + QStringLiteral(" -> ") + before.Edit->text()).toUtf8());
  }

  void Check(const TEditState& edit) {
    CheckEditKey(edit);
    // Pressed state and clicks.
    const bool leftHeld = Held & Qt::LeftButton;
    auto notHeld = [&](auto* b, const char* what) {
      if (!b) return;
      if (b->Held() && (!leftHeld || !b->isVisible() || !b->isEnabled())) Fail(what);
    };
    notHeld(Form.Bit.data(), "a bit button stays pressed");
    notHeld(Form.PageBit.data(), "a bit button stays pressed");
    notHeld(Form.Check.data(), "a check box stays pressed");
    notHeld(Form.PageCheck.data(), "a check box stays pressed");
    notHeld(Form.Radio1.data(), "a radio button stays pressed");
    notHeld(Form.Radio2.data(), "a radio button stays pressed");
    if (Form.Tool && Form.Tool->State() == tbsDown && (!leftHeld || !Form.Tool->isVisible() || !Form.Tool->isEnabled()))
      Fail("a tool button stays pressed");
    if (Form.Spin && !leftHeld)
      for (auto* arrow : Form.Spin->findChildren<TRzControlButton*>())
        if (arrow->Down()) Fail("a spin arrow stays down");
    const int clicks = Form.Clicks - ClicksBefore;
    ClicksBefore = Form.Clicks;
    if (MouseEvent != Qt::NoButton) {
      if (clicks > 1) Fail("one mouse event clicks more than once");
      if (clicks > 0 && MouseEvent != Qt::LeftButton) Fail("a right or middle button clicks");
    }
    MouseEvent = Qt::NoButton;
    KeyEvent = Qt::Key_unknown;

    // The track bar's change event fires whenever its position changed; a mouse that holds nothing moves
    // no thumb. (It may also fire with no change: a position past a limit, from the program, Page Up or
    // paging, is clamped after the test for an equal value, and then stored and announced.)
    if (Form.Track) {
      const bool moved = Form.Track->Position() != TrackBefore;
      if (moved && Form.TrackChanges == 0) Fail("the track bar's position changed without its change event");
      if (moved && LastOp == 0 && Held == Qt::NoButton) Fail("the track bar's thumb follows a mouse that holds nothing");
    }

    // Values within their limits, and nothing moving on its own once no button is held.
    if (Form.Spin && (Form.Spin->GetValue() < 0 || Form.Spin->GetValue() > 50)) Fail("the spin edit's value is out of range");
    if (Form.Track && (Form.Track->Position() < 0 || Form.Track->Position() > 10)) Fail("the track bar's position is out of range");
    if (Form.List && (Form.List->ItemIndex() < -1 || Form.List->ItemIndex() >= Form.List->Count()))
      Fail("the list box's item index is out of range");
    if (Held == Qt::NoButton && !QApplication::activePopupWidget()) {
      const double spin = Form.Spin ? Form.Spin->GetValue() : 0;
      const int track = Form.Track ? Form.Track->Position() : 0;
      TTimer::Advance(1000);
      Form.TrackChanges = 0;
      if (Form.Spin && Form.Spin->GetValue() != spin) Fail("the spin edit's value runs on with no button held");
      if (Form.Track && Form.Track->Position() != track) Fail("the track bar's thumb moves with no button held");
    }

    // The focus.
    if (QWidget* focus = QApplication::focusWidget(); focus && focus->window() == Form.Window.get())
      if (!focus->isVisible() || !focus->isEnabled()) Fail("the focus is on a hidden or disabled control");
  }

  [[noreturn]] void Fail(const char* what) {
    FuzzFailure(what, QByteArray::number(LastOp));
  }

  // Closes what shows, then leaves the outer loop once every menu's own loop has returned.
  void Unwind() {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      popup->close();
      QTimer::singleShot(0, [this] { Unwind(); });
      return;
    }
    if (Loop) Loop->quit();
  }

  // Releases what is still held and takes the form down, so that the next input starts as this one did.
  void Finish() {
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
      if (Held & b) {
        Release(b, QPoint(470, 310));
      }
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    Form.Window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }

  TBytes In;
  TForm Form;
  QEventLoop* Loop = nullptr;
  Qt::MouseButtons Held;
  Qt::MouseButton MouseEvent = Qt::NoButton;
  Qt::Key KeyEvent = Qt::Key_unknown;
  Qt::KeyboardModifiers KeyModifiers;
  int ClicksBefore = 0;
  int TrackBefore = 0;
  int LastOp = 0;
  int Steps = 0;
  bool SecondPress = false;
  bool Judging = false;
  TEditState Before;
  std::deque<std::function<void()>> Pending;
  static inline uint64_t Time = 0;
};

void FuzzControls(QByteArrayView data) {
  EnsureApplication();
  TTimer::UseManualClock(true);
  TRun run(data);
  run.Go();
}

// Writes event sequences in the target's bytes.
struct TSequence {
  QByteArray Bytes{1, '\0'};  // the form's variant
  enum TControl {
    Tool, Bit, Check, Radio1, Radio2, Edit, Spin, Combo, List, Panel, Pages, PageCheck, PageBit, Track, Date, Tree, Files
  };
  enum TButton { Left, Right, Middle };
  TSequence& Put(std::initializer_list<int> bytes) {
    for (int b : bytes) Bytes += char(b);
    return *this;
  }
  // Where: the low four bits step across the control, the high four down it.
  TSequence& Press(TButton b, TControl c, int where = 0x88) { return Put({1, b, c, where}); }
  TSequence& Release(TButton b, TControl c, int where = 0x88) { return Put({2, b, c, where}); }
  TSequence& Click(TButton b, TControl c, int where = 0x88) { return Put({3, b, c, where}); }
  TSequence& DoubleClick(TControl c, int where = 0x88) { return Put({4, c, where}); }
  TSequence& Key(int index) { return Put({6, index}); }
  TSequence& AltLetter(int index) { return Put({7, 0x80 | index}); }
  TSequence& Focus(TControl c) { return Put({8, c}); }
  TSequence& Clock(int steps) { return Put({13, steps}); }
};

// A walk over every kind of event, and a sequence of ordinary use.
std::vector<QByteArray> ControlSeeds(const QString&) {
  using S = TSequence;
  std::vector<QByteArray> seeds;
  QByteArray walk(1, '\0');
  for (int op = 0; op < 16; ++op)
    for (int c = 0; c < 14; c += 3)
      for (int b : {op, c, c, 0x77, c}) walk += char(b);
  seeds.push_back(walk);
  // Ordinary use: a click on each control, typing and erasing in the edits, the arrows and the thumb held.
  S use;
  for (int c = S::Tool; c <= S::Files; ++c)
    use.Put({15, c == S::Track || c == S::Files ? 1 : 0}).Click(S::Left, S::TControl(c));
  use.Focus(S::Edit).Key(5).Key(16).Key(6).Key(7).Put({7, 9}).Focus(S::Combo).Put({7, 1}).Key(6).Key(3);
  use.Press(S::Left, S::Spin, 0x3F).Clock(10).Release(S::Left, S::Spin, 0x3F);
  use.Put({15, 1}).Press(S::Left, S::Track, 0x80).Clock(10).Release(S::Left, S::Track, 0x80);
  seeds.push_back(use.Bytes);
  return seeds;
}

const TFuzzRegistrar kControls{{"controls", FuzzControls, {}, ControlSeeds}};

}  // namespace
}  // namespace tavrino::fuzz
