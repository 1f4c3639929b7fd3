#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "../base/controlwindow.h"
#include "../base/focuswindow.h"
#include "../base/virtualx11.h"
#include "../base/widgetimage.h"
#include "controls/base/actions.h"
#include "controls/base/beep.h"
#include "controls/base/imagelist.h"
#include "controls/base/texthelpers.h"
#include "controls/widgets/controlbutton.h"
#include "controls/widgets/listbox.h"
#include "controls/widgets/spinbuttons.h"
#include "controls/widgets/spinedit.h"
#include "platform/base/timer.h"
#include "realinput.h"

using namespace tavrino;
using namespace tavrino::rz;
using tavrino::test::FocusWindow;
using tavrino::test::PixelAt;
using tavrino::test::Render;

namespace {

struct ManualClock {
  ManualClock() { TTimer::UseManualClock(true); }
  ~ManualClock() { TTimer::UseManualClock(false); }
};

struct BeepCounter {
  int Count = 0;
  BeepCounter() {
    SetBeepHook([this] { ++Count; });
  }
  ~BeepCounter() { SetBeepHook({}); }
};

// Click times on the manual clock, relative to the press.
struct ClickLog {
  uint64_t Start = TTimer::ManualTime();
  std::vector<int> Times;
  void Attach(TRzControlButton& button) {
    button.OnClick = [this](QObject*) { Times.push_back(static_cast<int>(TTimer::ManualTime() - Start)); };
  }
};

TEST(ControlButton, HeldItRepeatsAndClicksOnceMoreOnReleaseInside) {
  ManualClock clock;
  TRzControlButton button;
  button.SetRepeatClicks(true);
  ClickLog log;
  log.Attach(button);
  QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
  TTimer::Advance(1000);
  EXPECT_EQ(log.Times, (std::vector<int>{400, 500, 600, 700, 800, 900, 1000}));
  QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(log.Times.size(), 8u);
  EXPECT_EQ(log.Times.back(), 1000);
  TTimer::Advance(1000);  // the release stopped the repeat
  EXPECT_EQ(log.Times.size(), 8u);
}

TEST(ControlButton, DraggedOutItRepeatsWhileCapturedWithoutAFinalClick) {
  ManualClock clock;
  TRzControlButton button;
  button.SetRepeatClicks(true);
  ClickLog log;
  log.Attach(button);
  QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseMove(&button, QPoint(60, 60));
  TTimer::Advance(500);
  EXPECT_TRUE(button.Down());
  EXPECT_EQ(log.Times, (std::vector<int>{400, 500}));
  QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(60, 60));
  EXPECT_FALSE(button.Down());
  EXPECT_EQ(log.Times.size(), 2u);
}

// A button disabled or hidden while held never sees its release (the window system gives it to no
// one): the press ends there, and the repeat with it.
TEST(ControlButton, DisabledOrHiddenWhileHeldStopsRepeating) {
  ManualClock clock;
  const struct {
    const char* Name;
    std::function<void(TRzControlButton&)> Take;
  } cases[] = {
      {"disabled", [](TRzControlButton& b) { b.setEnabled(false); }},
      {"hidden", [](TRzControlButton& b) { b.hide(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    auto* button = new TRzControlButton(&window);
    button->SetRepeatClicks(true);
    window.show();
    ClickLog log;
    log.Attach(*button);
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    TTimer::Advance(400);
    c.Take(*button);
    TTimer::Advance(1000);
    EXPECT_EQ(log.Times, (std::vector<int>{400}));
    EXPECT_FALSE(button->Down());
    button->setEnabled(true);
    button->show();
    TTimer::Advance(1000);
    EXPECT_EQ(log.Times.size(), 1u);
    EXPECT_FALSE(button->Down());
  }
}

// A held arrow whose repeated click shows a message (a modal window, which takes the release) stops repeating
// there instead of showing the message again and again.
TEST(ControlButton, AModalWindowOpenedByARepeatedClickStopsTheRepeat) {
  ManualClock clock;
  QWidget window;
  window.setAttribute(Qt::WA_DontShowOnScreen);
  auto* button = new TRzControlButton(&window);
  button->SetRepeatClicks(true);
  window.show();
  const QPoint on = button->geometry().center();
  int messages = 0;
  button->OnClick = [&](QObject*) {
    ++messages;
    QDialog dialog(&window);
    QTimer::singleShot(0, &dialog, [&] {
      QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, on);
      dialog.reject();
    });
    dialog.exec();
  };
  QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, on);
  TTimer::Advance(1000);
  EXPECT_EQ(messages, 1);
  EXPECT_FALSE(button->Down());
}

// A left press outside that Qt hands to a repeating button only because the right button went down on it
// first is no press on the button: it neither shows down nor clicks while held.
TEST(ControlButton, ALeftPressHandedOverByTheRightButtonsHoldDoesNotRepeat) {
  test::ControlWindow window;
  auto* button = new TRzControlButton(&window);
  button->setGeometry(10, 10, 17, 21);
  button->SetRepeatClicks(true);
  ClickLog log;
  log.Attach(*button);
  window.Show();
  QWindow* w = window.windowHandle();
  const QPoint on(15, 15), outside(300, 250);
  QTest::mousePress(w, Qt::RightButton, {}, on);
  QTest::mousePress(w, Qt::LeftButton, {}, outside);
  EXPECT_FALSE(button->Down());
  TTimer::Advance(1000);
  QTest::mouseRelease(w, Qt::RightButton, {}, on);
  QTest::mouseRelease(w, Qt::LeftButton, {}, outside);
  EXPECT_TRUE(log.Times.empty());
}

TEST(ControlButton, GlyphStripCountsItsImagesAndShowsTheDisabledOne) {
  QImage strip(34, 17, QImage::Format_RGB32);
  strip.fill(ToQRgb(clFuchsia));  // the bottom-left colour is the transparent one
  for (int y = 4; y < 13; ++y)
    for (int x = 4; x < 13; ++x) {
      strip.setPixel(x, y, ToQRgb(clRed));
      strip.setPixel(17 + x, y, ToQRgb(clBlue));
    }
  TRzControlButton button;
  button.resize(25, 25);
  button.SetGlyph(strip);
  EXPECT_EQ(button.NumGlyphs(), 2);
  QImage image = Render(button);
  EXPECT_EQ(PixelAt(image, 12, 12), clRed);
  EXPECT_EQ(PixelAt(image, 6, 6), ColorToRGB(clBtnFace));  // transparent glyph pixels show the face
  button.setEnabled(false);
  image = Render(button);
  EXPECT_EQ(PixelAt(image, 12, 12), clBlue);
}

// A control button linked to an action takes its state and image, and a click without an own OnClick
// runs the action; an own glyph is kept, and a repeating press runs the action on every tick.
TEST(ControlButton, AnActionGivesItsStateAndImageAndRunsOnTheClick) {
  // A glyph's bottom-left pixel names its see-through colour: the images keep theirs white.
  const auto square = [](TColor c) {
    QImage image(9, 9, QImage::Format_RGB32);
    image.fill(ToQColor(c));
    image.setPixel(0, 8, ToQRgb(clWhite));
    return image;
  };
  TCustomImageList list(9, 9);
  for (TColor c : {clRed, clBlue}) list.Add(square(c));
  QAction up(QStringLiteral("Up"));
  up.setToolTip(QStringLiteral("One more"));
  SetActionImages(&up, &list);
  SetActionImageIndex(&up, 1);
  int runs = 0;
  QObject::connect(&up, &QAction::triggered, [&] { ++runs; });

  TRzControlButton button;
  button.resize(25, 25);
  button.SetAction(&up);
  EXPECT_EQ(button.Caption(), QStringLiteral("Up"));
  EXPECT_EQ(button.toolTip(), QStringLiteral("One more"));
  EXPECT_EQ(button.NumGlyphs(), 1);
  QImage image = Render(button);
  image.save(tavrino::test::OutputPath(QStringLiteral("controlbutton-action.png")));
  EXPECT_EQ(PixelAt(image, 12, 12), clBlue);
  // Later changes of the action reach the button.
  SetActionImageIndex(&up, 0);
  EXPECT_EQ(PixelAt(Render(button), 12, 12), clRed);
  up.setEnabled(false);
  EXPECT_FALSE(button.isEnabled());
  up.setEnabled(true);

  QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(runs, 1);
  {
    ManualClock clock;
    button.SetRepeatClicks(true);
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    TTimer::Advance(500);  // ticks at 400 and 500
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(runs, 4);
  }
  int ownClicks = 0;
  button.OnClick = [&](QObject*) { ++ownClicks; };
  QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(ownClicks, 1);
  EXPECT_EQ(runs, 4) << "an own OnClick comes instead of the action";

  // A glyph of the button's own stays whatever image the action brings.
  TRzControlButton owned;
  owned.resize(25, 25);
  owned.SetGlyph(square(clLime));
  owned.SetAction(&up);
  EXPECT_EQ(PixelAt(Render(owned), 12, 12), clLime);
}

TEST(SpinButtons, ArrangementDirectionAndCustomGlyphs) {
  TRzSpinButtons pair;
  EXPECT_EQ(pair.size(), QSize(16, 25));
  EXPECT_EQ(pair.UpRightButton()->geometry(), QRect(0, 0, 16, 12));
  EXPECT_EQ(pair.DownLeftButton()->geometry(), QRect(0, 12, 16, 13));
  EXPECT_EQ(pair.UpRightButton()->Style(), cbsUp);
  EXPECT_EQ(pair.DownLeftButton()->Style(), cbsDown);

  pair.SetOrientation(orHorizontal);
  EXPECT_EQ(pair.width(), 32);
  EXPECT_EQ(pair.DownLeftButton()->geometry(), QRect(0, 0, 16, 25));
  EXPECT_EQ(pair.UpRightButton()->geometry(), QRect(16, 0, 16, 25));

  QImage glyph(8, 8, QImage::Format_RGB32);
  glyph.fill(Qt::red);
  pair.SetGlyphUpRight(glyph);
  EXPECT_TRUE(pair.CustomUpRightGlyph());
  EXPECT_EQ(pair.UpRightButton()->Style(), cbsNone);
  pair.SetDirection(sdLeftRight);  // discards the glyph
  EXPECT_FALSE(pair.CustomUpRightGlyph());
  EXPECT_EQ(pair.UpRightButton()->Style(), cbsRight);
  EXPECT_EQ(pair.DownLeftButton()->Style(), cbsLeft);

  int up = 0, down = 0;
  pair.OnUpRightClick = [&up](QObject*) { ++up; };
  pair.OnDownLeftClick = [&down](QObject*) { ++down; };
  pair.SetTabStop(true);
  QTest::keyClick(&pair, Qt::Key_Up);
  QTest::keyClick(&pair, Qt::Key_Down);
  QTest::keyClick(&pair, Qt::Key_Down);
  EXPECT_EQ(up, 1);
  EXPECT_EQ(down, 2);
}

// Up and Down are the pair's own keys: a parent that acts on them (a page control turning its page, a
// scroll area) does not see them too; other keys (Escape for the dialog) still go on.
TEST(SpinButtons, ArrowKeysStayWithThePair) {
  struct KeyCounter : QWidget {
    std::vector<int> Keys;
    void keyPressEvent(QKeyEvent* event) override { Keys.push_back(event->key()); }
  };
  FocusWindow window;
  auto* parent = new KeyCounter;
  parent->setParent(&window);
  parent->show();
  auto* pair = new TRzSpinButtons(parent);
  pair->SetTabStop(true);
  pair->show();
  pair->setFocus();
  int up = 0, down = 0;
  pair->OnUpRightClick = [&up](QObject*) { ++up; };
  pair->OnDownLeftClick = [&down](QObject*) { ++down; };
  QTest::keyClick(pair, Qt::Key_Up);
  QTest::keyClick(pair, Qt::Key_Down);
  QTest::keyClick(pair, Qt::Key_Escape);
  EXPECT_EQ(up, 1);
  EXPECT_EQ(down, 1);
  EXPECT_EQ(parent->Keys, (std::vector<int>{Qt::Key_Escape}));
}

// The pair shows the arrow pointer, also inside a spin edit whose text shows the I-beam.
TEST(SpinButtons, ThePointerOverTheButtonsIsTheArrow) {
  TRzSpinEdit edit;
  EXPECT_EQ(edit.cursor().shape(), Qt::IBeamCursor);
  for (QWidget* w : std::initializer_list<QWidget*>{edit.Buttons(), edit.UpRightButton(), edit.DownLeftButton()})
    EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor) << w->metaObject()->className();
}

TEST(SpinButtons, PressFocusesTheFocusControlFirstAndIsDroppedWhenItCannot) {
  FocusWindow active;
  QWidget other;  // a window that is not the active one: its controls cannot take the focus
  other.resize(100, 60);
  auto* target = new QWidget(&other);
  target->setFocusPolicy(Qt::StrongFocus);
  auto* pair = new TRzSpinButtons(&other);
  pair->SetFocusControl(target);
  other.show();
  QApplication::setActiveWindow(&active);
  int clicks = 0;
  pair->OnUpRightClick = [&clicks](QObject*) { ++clicks; };
  QTest::mouseClick(pair->UpRightButton(), Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_EQ(clicks, 0);
  target->setEnabled(false);  // a control that cannot be focused is not asked
  QTest::mouseClick(pair->UpRightButton(), Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_EQ(clicks, 1);
  target->setEnabled(true);
  QApplication::setActiveWindow(&other);
  QTest::mouseClick(pair->UpRightButton(), Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_TRUE(target->hasFocus());
  EXPECT_EQ(clicks, 2);
}

TEST(SpinEdit, StepsStayInsideMinAndMax) {
  TRzSpinEdit edit;
  EXPECT_EQ(edit.text(), QStringLiteral("0"));
  QTest::keyClick(&edit, Qt::Key_Up);
  EXPECT_EQ(edit.text(), QStringLiteral("1"));
  edit.SetValue(95);
  QTest::keyClick(&edit, Qt::Key_PageUp);
  EXPECT_EQ(edit.text(), QStringLiteral("100"));
  QTest::keyClick(&edit, Qt::Key_Up);
  EXPECT_EQ(edit.text(), QStringLiteral("100"));
  QTest::keyClick(&edit, Qt::Key_PageDown);
  QTest::keyClick(&edit, Qt::Key_Down);
  EXPECT_EQ(edit.GetValue(), 89);

  // Equal bounds without CheckRange leave the value free; CheckRange fixes it.
  edit.SetMax(0);
  edit.SetValue(500);
  EXPECT_EQ(edit.GetValue(), 500);
  edit.SetValue(-3);
  EXPECT_EQ(edit.text(), QStringLiteral("-3"));
  edit.SetCheckRange(true);
  EXPECT_EQ(edit.text(), QStringLiteral("0"));
}

TEST(SpinEdit, BoundsMoveEachOtherAndEqualBoundsLeaveTheValueFree) {
  TRzSpinEdit edit;
  edit.SetValue(50);
  edit.SetMin(60);
  EXPECT_EQ(edit.GetValue(), 60);
  edit.SetMin(300);  // the maximum follows; equal bounds do not clamp
  EXPECT_EQ(edit.Max(), 300);
  EXPECT_EQ(edit.GetValue(), 60);
  edit.SetMax(-5);
  EXPECT_EQ(edit.Min(), -5);
  EXPECT_EQ(edit.GetValue(), 60);
  edit.SetMin(-10);
  EXPECT_EQ(edit.GetValue(), -5);
}

TEST(SpinEdit, DecimalsAndIntegerRounding) {
  TRzSpinEdit edit;
  edit.SetIntegersOnly(false);
  edit.SetDecimals(2);
  edit.SetValue(1.5);
  EXPECT_EQ(edit.text(), QStringLiteral("1.50"));
  const struct {
    double Value;
    int64_t Int;
  } rounding[] = {{2.5, 2}, {3.5, 4}, {2.49, 2}, {-0.5, 0}};
  edit.SetMin(-10);
  for (const auto& r : rounding) {
    edit.SetValue(r.Value);
    EXPECT_EQ(edit.GetIntValue(), r.Int) << r.Value;
  }
  edit.SetValue(7.25);
  edit.SetIntegersOnly(true);
  EXPECT_EQ(edit.Decimals(), 0);
  EXPECT_EQ(edit.text(), QStringLiteral("7"));
}

TEST(SpinEdit, TypingIsRefusedWithABeepUnlessAllowed) {
  BeepCounter beeps;
  TRzSpinEdit edit;
  edit.setText(QStringLiteral("12"));
  edit.setCursorPosition(2);
  QTest::keyClick(&edit, Qt::Key_5);
  QTest::keyClick(&edit, Qt::Key_Backspace);
  QTest::keyClick(&edit, Qt::Key_Delete);
  EXPECT_EQ(edit.text(), QStringLiteral("12"));
  EXPECT_EQ(beeps.Count, 3);
  QApplication::clipboard()->setText(QStringLiteral("99"));
  QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(edit.text(), QStringLiteral("12"));
  edit.selectAll();
  QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("12"));  // copying still works

  edit.SetAllowKeyEdit(true);
  edit.setCursorPosition(2);
  QTest::keyClick(&edit, Qt::Key_5);
  EXPECT_EQ(edit.text(), QStringLiteral("125"));
  QTest::keyClick(&edit, Qt::Key_A);
  EXPECT_EQ(edit.text(), QStringLiteral("125"));
  EXPECT_EQ(beeps.Count, 4);
}

// Keys that delete or paste with a modifier are key editing too: without it they change nothing.
TEST(SpinEdit, NoModifiedKeyEditsTheTextWithoutKeyEditing) {
  FocusWindow window;
  auto* edit = new TRzSpinEdit(&window);
  edit->show();
  edit->setFocus();
  QApplication::clipboard()->setText(QStringLiteral("99"));
  const struct {
    const char* Name;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    bool SelectAll;
  } cases[] = {
      {"ctrl+backspace", Qt::Key_Backspace, Qt::ControlModifier, false},
      {"ctrl+shift+backspace", Qt::Key_Backspace, Qt::ControlModifier | Qt::ShiftModifier, false},
      {"shift+backspace", Qt::Key_Backspace, Qt::ShiftModifier, false},
      {"ctrl+delete", Qt::Key_Delete, Qt::ControlModifier, false},
      {"shift+delete", Qt::Key_Delete, Qt::ShiftModifier, true},
      {"shift+insert", Qt::Key_Insert, Qt::ShiftModifier, true},
      {"ctrl+x", Qt::Key_X, Qt::ControlModifier, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    edit->SetValue(12);
    if (c.SelectAll)
      edit->selectAll();
    else
      edit->setCursorPosition(c.Key == Qt::Key_Delete ? 0 : 2);
    QTest::keyClick(edit, c.Key, c.Modifiers);
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
  }
  edit->SetAllowKeyEdit(true);
  edit->SetValue(12);
  edit->setCursorPosition(2);
  QTest::keyClick(edit, Qt::Key_Backspace, Qt::ControlModifier);
  EXPECT_EQ(edit->text(), QString());
}

// The context menu edits the text only where the keys may: its cut, paste and delete are off without
// key editing and on with it.
TEST(SpinEdit, TheMenuEditsOnlyWithKeyEditing) {
  FocusWindow window;
  auto* edit = new TRzSpinEdit(&window);
  edit->show();
  edit->setFocus();
  QApplication::clipboard()->setText(QStringLiteral("99"));
  for (bool allowKeyEdit : {false, true}) {
    SCOPED_TRACE(allowKeyEdit);
    edit->SetAllowKeyEdit(allowKeyEdit);
    edit->SetValue(12);
    edit->selectAll();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    int editing = 0, enabled = 0;
    for (QAction* action : menu->actions()) {
      const TEditMenuCommand command = EditMenuCommand(*action);
      if (command != TEditMenuCommand::Cut && command != TEditMenuCommand::Paste && command != TEditMenuCommand::Delete)
        continue;
      ++editing;
      if (action->isEnabled()) ++enabled;
    }
    menu->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(editing, 3);
    EXPECT_EQ(enabled, allowKeyEdit ? 3 : 0);
  }
}

// Text an input method commits (composed Chinese, a dead-key accent) goes through the same filter as
// typed keys.
TEST(SpinEdit, InputMethodTextPassesTheKeyFilter) {
  BeepCounter beeps;
  FocusWindow window;
  auto* edit = new TRzSpinEdit(&window);
  edit->show();
  edit->setFocus();
  const struct {
    const char* Name;
    bool AllowKeyEdit;
    const char* Commit;
    int ReplaceFrom, ReplaceLength;
    const char* Result;
    int Beeps;
  } cases[] = {
      {"digit without key editing", false, "5", 0, 0, "12", 1},
      {"digit and letter with key editing", true, "5x", 0, 0, "125", 1},
      {"replacing without key editing", false, "", -1, 1, "12", 0},
      {"replacing with key editing", true, "7", -1, 1, "17", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    beeps.Count = 0;
    edit->SetAllowKeyEdit(c.AllowKeyEdit);
    edit->SetValue(12);
    edit->setCursorPosition(2);
    QInputMethodEvent committed(QString(), {});
    committed.setCommitString(QString::fromLatin1(c.Commit), c.ReplaceFrom, c.ReplaceLength);
    QApplication::sendEvent(edit, &committed);
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.Result));
    EXPECT_EQ(beeps.Count, c.Beeps);
  }
}

TEST(SpinEdit, WhichCharactersAreAccepted) {
  TRzSpinEdit edit;
  edit.SetAllowKeyEdit(true);
  edit.SetIntegersOnly(false);
  const struct {
    const char* Name;
    const char* Text;
    int SelStart, SelLength;
    char Key;
    bool Accepted;
  } cases[] = {
      {"digit", "12", 1, 0, '7', true},
      {"letter", "12", 1, 0, 'x', false},
      {"minus in the middle", "12", 1, 0, '-', false},
      {"minus in front", "12", 0, 0, '-', true},
      {"minus in front of a sign", "-12", 0, 0, '+', false},
      {"minus over the whole text", "12", 0, 2, '-', true},
      {"second point", "1.5", 3, 0, '.', false},
      {"point over the selected point", "1.5", 1, 2, '.', true},
      {"point over digits only", "1.25", 2, 2, '.', false},
      {"control character", "1", 1, 0, '\x03', true},
      {"enter", "1", 1, 0, '\r', false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    edit.setText(QString::fromLatin1(c.Text));
    if (c.SelLength)
      edit.setSelection(c.SelStart, c.SelLength);
    else
      edit.setCursorPosition(c.SelStart);
    EXPECT_EQ(edit.AcceptsChar(QLatin1Char(c.Key)), c.Accepted);
  }
  edit.SetIntegersOnly(true);
  edit.setText(QStringLiteral("1"));
  EXPECT_FALSE(edit.AcceptsChar(QLatin1Char('.')));
}

TEST(SpinEdit, LeavingNormalisesTheText) {
  FocusWindow window;
  auto* edit = new TRzSpinEdit(&window);
  auto* other = new TRzSpinEdit(&window);
  edit->show();
  other->show();
  edit->SetIntegersOnly(false);
  edit->SetDecimals(1);
  edit->SetMin(5);
  const struct {
    const char* Typed;
    const char* Shown;
  } cases[] = {{"garbage", "5.0"}, {"", "5.0"}, {"150", "100.0"}, {" 7.25 ", "7.3"}, {"nan", "5.0"}, {"1e400", "5.0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Typed);
    edit->setFocus();
    edit->setText(QString::fromLatin1(c.Typed));
    other->setFocus();
    EXPECT_EQ(edit->text(), QString::fromLatin1(c.Shown));
  }
  edit->SetAllowBlank(true);
  edit->SetBlankValue(42);
  edit->setFocus();
  edit->setText(QString());
  other->setFocus();
  EXPECT_EQ(edit->text(), QString());
  EXPECT_EQ(edit->GetValue(), 42);
  edit->SetAllowBlank(false);
  EXPECT_EQ(edit->GetValue(), 5);  // reading writes the minimum in
  EXPECT_EQ(edit->text(), QStringLiteral("5"));
}

TEST(SpinEdit, ReadOnlyHidesTheButtonsAndBeepsOnSteps) {
  BeepCounter beeps;
  TRzSpinEdit edit;
  edit.resize(60, 21);
  edit.show();
  EXPECT_TRUE(edit.DropButtonRect().IsEmpty());
  EXPECT_FALSE(edit.Buttons()->isHidden());
  EXPECT_EQ(edit.Buttons()->geometry(), QRect(60 - 17 - 2, 2, 17, 17));
  edit.SetReadOnly(true);
  EXPECT_TRUE(edit.Buttons()->isHidden());
  QTest::keyClick(&edit, Qt::Key_Up);
  EXPECT_EQ(edit.text(), QStringLiteral("0"));
  EXPECT_EQ(beeps.Count, 1);
}

// Turning the layout direction at run time moves the pair to the other edge and the text off it.
TEST(SpinEdit, ButtonsFollowTheLayoutDirection) {
  FocusWindow window;
  auto* edit = new TRzSpinEdit(&window);
  edit->setGeometry(10, 10, 80, 21);
  edit->show();
  const int right = edit->Buttons()->x();
  EXPECT_GT(right, 40);
  EXPECT_GT(edit->textMargins().right(), 17);
  edit->setLayoutDirection(Qt::RightToLeft);
  EXPECT_LT(edit->Buttons()->x(), 4);
  EXPECT_GT(edit->textMargins().left(), 17);
  edit->setLayoutDirection(Qt::LeftToRight);
  EXPECT_EQ(edit->Buttons()->x(), right);
  EXPECT_GT(edit->textMargins().right(), 17);
}

// The pair sits inside the border: changing the border's style, the 3-D look or the frame of a shown
// edit places it where an edit made with that border has it, not over the border or off the text.
TEST(SpinEdit, ButtonsFollowABorderChangedAtRunTime) {
  FocusWindow window;
  const struct {
    const char* Name;
    std::function<void(TRzSpinEdit&)> Before, Change;
  } cases[] = {
      {"3-D look on", [](TRzSpinEdit& e) { e.SetCtl3D(false); }, [](TRzSpinEdit& e) { e.SetCtl3D(true); }},
      {"3-D look off", [](TRzSpinEdit&) {}, [](TRzSpinEdit& e) { e.SetCtl3D(false); }},
      {"frame shown", [](TRzSpinEdit& e) { e.SetCtl3D(false); }, [](TRzSpinEdit& e) { e.SetFrameVisible(true); }},
      {"no border", [](TRzSpinEdit&) {}, [](TRzSpinEdit& e) { e.SetBorderStyle(bsNone); }},
      {"single border", [](TRzSpinEdit& e) { e.SetBorderStyle(bsNone); },
       [](TRzSpinEdit& e) { e.SetBorderStyle(bsSingle); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRzSpinEdit changed(&window), made(&window);
    for (TRzSpinEdit* e : {&changed, &made}) {
      e->setGeometry(10, 10, 80, 21);
      c.Before(*e);
    }
    changed.show();
    c.Change(changed);
    c.Change(made);
    made.resize(80, 22);  // placed by a resize, as every made edit is
    made.resize(80, 21);
    made.show();
    EXPECT_EQ(changed.Buttons()->geometry(), made.Buttons()->geometry());
    EXPECT_EQ(changed.textMargins(), made.textMargins());
  }
}

TEST(SpinEdit, ButtonsWheelAndChangingVeto) {
  ManualClock clock;
  FocusWindow window;
  auto* edit = new TRzSpinEdit(&window);
  edit->show();
  std::vector<TSpinButtonType> clicks;
  edit->OnButtonClick = [&clicks](QObject*, TSpinButtonType b) { clicks.push_back(b); };
  QTest::mouseClick(edit->UpRightButton(), Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_TRUE(edit->hasFocus());  // the press gave the edit the focus first
  EXPECT_EQ(edit->text(), QStringLiteral("1"));
  QTest::mousePress(edit->DownLeftButton(), Qt::LeftButton, {}, QPoint(3, 3));
  edit->SetValue(10);
  TTimer::Advance(600);  // repeats at 400, 500 and 600
  QTest::mouseRelease(edit->DownLeftButton(), Qt::LeftButton, {}, QPoint(3, 3));
  EXPECT_EQ(edit->text(), QStringLiteral("6"));
  EXPECT_EQ(clicks, (std::vector<TSpinButtonType>{sbUp, sbDown, sbDown, sbDown, sbDown}));

  QWheelEvent up(QPointF(5, 5), QPointF(5, 5), {}, QPoint(0, 120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
  QApplication::sendEvent(edit, &up);
  EXPECT_EQ(edit->text(), QStringLiteral("7"));
  QWheelEvent ctrlDown(QPointF(5, 5), QPointF(5, 5), {}, QPoint(0, -120), Qt::NoButton, Qt::ControlModifier,
                       Qt::NoScrollPhase, false);
  QApplication::sendEvent(edit, &ctrlDown);
  EXPECT_EQ(edit->text(), QStringLiteral("0"));

  double asked = -1;
  edit->OnChanging = [&asked](QObject*, double value, bool& allow) {
    asked = value;
    allow = false;
  };
  QTest::keyClick(edit, Qt::Key_Up);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(edit->text(), QStringLiteral("0"));
}

// The up arrow held, a right press elsewhere that Qt hands to the arrow opens the edit's menu, which takes
// both releases: the arrow comes back up and the value stays where the menu found it.
TEST(SpinEdit, AnArrowWhoseReleaseAMenuTookStopsRepeating) {
  ManualClock clock;
  test::ControlWindow window;
  auto* edit = new TRzSpinEdit(&window);
  edit->setGeometry(10, 10, 80, 21);
  edit->SetMax(50);
  edit->SetValue(20);
  auto* other = new QLineEdit(&window);
  other->setGeometry(10, 60, 80, 21);
  window.Show();
  QWindow* w = window.windowHandle();
  TRzControlButton* up = edit->UpRightButton();
  const QPoint onUp = up->mapTo(&window, up->rect().center()), elsewhere = other->geometry().center();
  QTest::mousePress(w, Qt::LeftButton, {}, onUp);
  QTest::mousePress(w, Qt::RightButton, {}, elsewhere);
  ASSERT_TRUE(QApplication::activePopupWidget()) << "the edit's menu";
  QTest::mouseRelease(w, Qt::LeftButton, {}, elsewhere);
  QTest::mouseRelease(w, Qt::RightButton, {}, elsewhere);
  const double shown = edit->GetValue();
  QApplication::activePopupWidget()->close();
  QCoreApplication::processEvents();
  EXPECT_FALSE(up->Down());
  TTimer::Advance(2000);
  EXPECT_EQ(edit->GetValue(), shown);
}

// A text edited while another control has the focus has no leaving ahead of it: the edit shows its value
// at once. Here the arrow is held while the focus goes to another control; a right press over a list box
// then reaches the held arrow, whose context-menu event opens the edit's menu, and "p" is its Paste.
TEST(SpinEdit, ATextEditedWithoutTheFocusIsShownAsTheValue) {
  ManualClock clock;
  for (const char* pasted : {"-", "12", "x"}) {
    SCOPED_TRACE(pasted);
    test::ControlWindow window;
    auto* edit = new TRzSpinEdit(&window);
    edit->setGeometry(10, 10, 80, 21);
    edit->SetAllowKeyEdit(true);
    auto* other = new QLineEdit(&window);
    other->setGeometry(10, 60, 80, 21);
    auto* list = new TRzListBox(&window);
    list->setGeometry(100, 10, 80, 80);
    window.Show();
    QApplication::clipboard()->setText(QString::fromLatin1(pasted));
    QWindow* w = window.windowHandle();
    TRzControlButton* down = edit->DownLeftButton();
    const QPoint onArrow = down->mapTo(&window, down->rect().center()), overList = list->geometry().center();
    QTest::mousePress(w, Qt::LeftButton, {}, onArrow);
    other->setFocus();
    QTest::mousePress(w, Qt::RightButton, {}, overList);
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_TRUE(menu) << "the edit's menu";
    test::x11::Key(menu, Qt::Key_P, Qt::NoModifier, QStringLiteral("p"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::mouseRelease(w, Qt::LeftButton, {}, overList);
    QTest::mouseRelease(w, Qt::RightButton, {}, overList);
    EXPECT_FALSE(QApplication::activePopupWidget());
    EXPECT_FALSE(edit->hasFocus());
    // Decimals 0: the value's own text.
    EXPECT_EQ(edit->text(), QString::number(edit->GetIntValue()));
    if (std::string(pasted) != "12") {
      EXPECT_EQ(edit->text(), QStringLiteral("0"));
    }
  }
  // Focused, a paste stays as typed until the edit is left.
  FocusWindow window;
  auto* edit = new TRzSpinEdit(&window);
  auto* other = new QLineEdit(&window);
  edit->SetAllowKeyEdit(true);
  edit->show();
  other->show();
  edit->setFocus();
  edit->setCursorPosition(1);
  QApplication::clipboard()->setText(QStringLiteral("-"));
  edit->paste();
  EXPECT_EQ(edit->text(), QStringLiteral("0-"));
  other->setFocus();
  EXPECT_EQ(edit->text(), QStringLiteral("0"));
}

TEST(SpinEdit, CaretKeepsItsPlaceAsTheTextGrows) {
  TRzSpinEdit edit;
  QWidget parent;
  edit.setParent(&parent);
  edit.SetValue(9);
  edit.setCursorPosition(1);
  edit.StepUp(1);
  EXPECT_EQ(edit.text(), QStringLiteral("10"));
  EXPECT_EQ(edit.cursorPosition(), 2);
  edit.setCursorPosition(1);
  edit.StepDown(1);
  EXPECT_EQ(edit.cursorPosition(), 0);
  edit.setParent(nullptr);
}

TEST(SpinEdit, PicturesOfTheLooks) {
  FocusWindow window;
  window.resize(200, 120);
  const char* const names[] = {"plain", "framed", "flat buttons", "read-only", "disabled"};
  for (int i = 0; i < 5; ++i) {
    auto* edit = new TRzSpinEdit(&window);
    edit->setGeometry(4, 4 + i * 24, 80, 21);
    edit->show();
    if (i >= 1) edit->SetFrameVisible(true);
    if (i == 2) edit->SetFlatButtons(true);
    if (i == 3) edit->SetReadOnly(true);
    if (i == 4) edit->setEnabled(false);
    edit->SetValue(i * 10);
    (void)names;
  }
  auto* pair = new TRzSpinButtons(&window);
  pair->move(120, 4);
  pair->show();
  auto* sideways = new TRzSpinButtons(&window);
  sideways->SetDirection(sdLeftRight);
  sideways->SetOrientation(orHorizontal);
  sideways->move(120, 40);
  sideways->show();
  tavrino::test::SavePicture(window, QStringLiteral("spinedit-looks.png"));
}

// The held arrow, the menu its right press opens and the key that pastes, on a real X11 display.
TEST(SpinEdit, ATextEditedWithoutTheFocusOnAVirtualDisplay) {
  if (tavrino::test::OnX11()) return;  // the child runs the case itself
  tavrino::test::RunOnVirtualX11(QStringLiteral("SpinEdit.ATextEditedWithoutTheFocusIsShownAsTheValue"));
}

}  // namespace
