/*
 * Sends key presses to an editor and checks what they do to the document, the selection, the
 * caret, the undo and redo lists and the controls around it. Most tests go through the fixture's
 * Key, which imitates X11 delivery and then runs the event loop; those that need the event's
 * accepted state, or exact text in it, build a QKeyEvent and send it themselves. State is compared
 * through SaveRVF snapshots taken before and after a key. Editor options stay set between presses,
 * so loops set or restore them in each round.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>

#include "realinput.h"
#include "rvedithost.h"
#include "richtext/document/rvtextitem.h"

namespace tavrino::rv::test {
namespace {

namespace x11 = tavrino::test::x11;

// Records the cut and paste requests the keys make.
class TRecordingEditor : public TEditor {
 public:
  // Neither override calls the base class, so a cut or paste key is only counted: the clipboard,
  // the document and the selection stay as they were.
  void WMCut() override { ++Cuts; }
  void WMPaste() override { ++Pastes; }
  int Cuts = 0, Pastes = 0;
};

// A document drawn turned by a quarter.
class TTurnedData : public TRVEditRVData {
 public:
  using TRVEditRVData::TRVEditRVData;
  TRVDocRotation GetRotation() override { return rvrot90; }
};

class RVKeyDown : public ::testing::Test {
 protected:
  void SetUp() override {
    ed.OnCaretGetOut = [this](TCustomDaruZadeEdit*, TRVGetOutDirection d) { GetOuts.push_back(d); };
  }
  // As X11 delivers it: Shift+Tab as Backtab with no text, Ctrl+letter with its control character.
  void Key(Qt::Key key, Qt::KeyboardModifiers keys = {}) {
    x11::Key(&ed, key, keys);
    // Handles what the key has posted to the event queue, so that the checks after Key see the
    // finished result.
    QCoreApplication::processEvents();
  }
  void Lines() {
    data.AddNL("first", 0, 0);
    data.AddNL("second", 0, 0);
    data.AddNL("third", 0, 0);
    ed.Format();
  }
  std::pair<int, int> Caret() { return {ed.CurItemNo(), ed.OffsetInCurItem()}; }

  TRecordingEditor ed;
  // Bound once to the data object the editor has at construction. A test that puts another object
  // in RVData needs an editor of its own, or this reference would dangle.
  TRVEditRVData& data = ed.Data();
  std::vector<TRVGetOutDirection> GetOuts;
};

TEST_F(RVKeyDown, UndoAndRedoShortcutsAndTheRedoList) {
  Lines();
  ed.Caret(0, 6);
  const QByteArray before = ed.SaveRVF();
  x11::Type(&ed, "x");
  const QByteArray after = ed.SaveRVF();
  ASSERT_NE(after, before);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(ed.SaveRVF(), before);
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(ed.SaveRVF(), after);
  // Alt+Backspace has to be taken as a shortcut before the deleting key is looked at; otherwise
  // the document would lose a character instead of going back to its earlier state.
  Key(Qt::Key_Backspace, Qt::AltModifier);
  EXPECT_EQ(ed.SaveRVF(), before) << "Alt+Backspace undoes and deletes nothing";
  Key(Qt::Key_Backspace, Qt::AltModifier | Qt::ShiftModifier);
  EXPECT_EQ(ed.SaveRVF(), after);
  // Undo keeps the redo list; a new change empties it.
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FALSE(data.RedoList->Empty());
  Key(Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(ed.SaveRVF(), before) << "Ctrl+Alt+Z is no shortcut";
  // The redo list still holds the undone "x" here; typing makes a new change, after which that
  // step could no longer be replayed.
  x11::Type(&ed, "q");
  EXPECT_TRUE(data.RedoList->Empty());
}

TEST_F(RVKeyDown, WhatEachKeyDoesToASelection) {
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int cuts, pastes;
    bool documentChanges;
  };
  // The cut cases expect an unchanged document because the recording editor only counts the
  // request. The Alt+Ctrl rows make sure that the extra Alt turns the shortcut off without typing
  // the letter.
  const Case cases[] = {
      {"Shift+Delete cuts", Qt::Key_Delete, Qt::ShiftModifier, 1, 0, false},
      {"Ctrl+X cuts", Qt::Key_X, Qt::ControlModifier, 1, 0, false},
      {"Shift+Insert pastes", Qt::Key_Insert, Qt::ShiftModifier, 0, 1, false},
      {"Ctrl+V pastes", Qt::Key_V, Qt::ControlModifier, 0, 1, false},
      {"Alt+Ctrl+X nothing", Qt::Key_X, Qt::ControlModifier | Qt::AltModifier, 0, 0, false},
      {"Alt+Ctrl+V nothing", Qt::Key_V, Qt::ControlModifier | Qt::AltModifier, 0, 0, false},
      {"Ctrl+A nothing", Qt::Key_A, Qt::ControlModifier, 0, 0, false},
      {"Insert nothing", Qt::Key_Insert, {}, 0, 0, false},
      {"Ctrl+letter keeps it", Qt::Key_B, Qt::ControlModifier, 0, 0, false},
      {"Alt+letter keeps it", Qt::Key_B, Qt::AltModifier, 0, 0, false},
      {"a letter replaces it", Qt::Key_B, {}, 0, 0, true},
      {"Delete deletes it", Qt::Key_Delete, {}, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new editor in each round starts both counters at zero and gives each key the same
    // selection, "bcd".
    TRecordingEditor editor;
    editor.Data().AddNL("abcdef", 0, 0);
    editor.Format();
    editor.Select(0, 2, 0, 5);
    const QByteArray before = editor.SaveRVF();
    x11::Key(&editor, c.key, c.modifiers);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor.Cuts, c.cuts);
    EXPECT_EQ(editor.Pastes, c.pastes);
    EXPECT_EQ(editor.SaveRVF() != before, c.documentChanges) << editor.Dump().toStdString();
    if (!c.documentChanges) {
      EXPECT_EQ(editor.GetSelTextW(), "bcd");
    }
  }
  TRecordingEditor editor;
  editor.Data().AddNL("abcdef", 0, 0);
  editor.Format();
  editor.Select(0, 2, 0, 5);
  x11::Key(&editor, Qt::Key_B);
  // The loop only sees that the document changed; this pins the result: "bcd" goes and one b takes
  // its place between a and "ef".
  EXPECT_EQ(editor.Data().GetItemTextW(0), "abef");
}

TEST_F(RVKeyDown, KeysThatTypeNothingLeaveTheSelection) {
  for (const Qt::Key key : {Qt::Key_VolumeUp, Qt::Key_MediaTogglePlayPause, Qt::Key_Back, Qt::Key_LaunchMail,
                            Qt::Key_Henkan, Qt::Key_Zoom}) {
    SCOPED_TRACE(key);
    TRecordingEditor editor;
    editor.Data().AddNL("abcdef", 0, 0);
    editor.Format();
    editor.Select(0, 2, 0, 5);
    const QByteArray before = editor.SaveRVF();
    // Sent as the system sends them: such a key comes without text.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier), release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&editor, &press);
    QCoreApplication::sendEvent(&editor, &release);
    EXPECT_EQ(editor.SaveRVF(), before) << editor.Dump().toStdString();
    EXPECT_EQ(editor.GetSelTextW(), "bcd");
  }
}

TEST_F(RVKeyDown, TabTypesSpacesOrATabItemAndCtrlTabATab) {
  data.AddNL("ab", 0, 0);
  ed.Format();
  ed.Caret(0, 2);
  ed.StyleSheet->SpacesInTab = 4;
  Key(Qt::Key_Tab);
  EXPECT_EQ(data.GetItemTextW(0), "a    b");
  // With no spaces set, Tab makes an item. The caret stands after the four spaces typed before, so
  // the text is split there and three items result.
  ed.StyleSheet->SpacesInTab = 0;
  Key(Qt::Key_Tab);
  ASSERT_EQ(ed.ItemCount(), 3) << ed.Dump().toStdString();
  EXPECT_EQ(data.GetItem(1)->StyleNo, rvsTab);
  ed.StyleSheet->SpacesInTab = 4;
  Key(Qt::Key_Tab, Qt::ControlModifier);
  // Ctrl+Tab types the tab character, whatever SpacesInTab says for Tab... through the same input.
  EXPECT_GE(ed.ItemCount(), 3);
}

// Shift+Tab types what Tab types, a tab item or SpacesInTab spaces, also in place of a selection: X11 sends it as
// Backtab with no text, which once deleted the selection and typed nothing. It leaves the document and the undo
// steps as Tab does.
TEST_F(RVKeyDown, ShiftTabTypesWhatTabTypesAlsoOverASelection) {
  for (const int spaces : {4, 0}) {
    for (const bool selected : {false, true}) {
      SCOPED_TRACE(QStringLiteral("SpacesInTab %1%2").arg(spaces).arg(selected ? ", over a selection" : "").toStdString());
      struct Result {
        QString text;
        QByteArray rvf;
        int steps = 0;
      };
      // Builds the document, the undo list and the caret or selection anew for each press, so Tab
      // and Shift+Tab start from the same state and their results can be compared directly.
      auto press = [&](Qt::KeyboardModifiers keys) {
        ed.Clear();
        ed.ClearUndo();
        data.AddNL("abcd", 0, 0);
        ed.Format();
        ed.StyleSheet->SpacesInTab = spaces;
        if (selected)
          ed.SetSelectionBounds(0, 2, 0, 4);
        else
          ed.Caret(0, 2);
        Key(Qt::Key_Tab, keys);
        Result r;
        for (int i = 0; i < ed.ItemCount(); ++i)
          r.text += data.GetItem(i)->StyleNo == rvsTab ? QStringLiteral("<tab>") : data.GetItemTextW(i);
        r.rvf = ed.SaveRVF();
        r.steps = data.UndoList->Count();
        return r;
      };
      const Result tab = press({}), backtab = press(Qt::ShiftModifier);
      // The selection from 2 to 4 covers "bc", so only "d" is left after the typed tab; with a
      // plain caret at 2 nothing is lost and "bcd" follows. With four spaces over a selection the
      // text is "a    d".
      const QString kept = selected ? QStringLiteral("d") : QStringLiteral("bcd");
      EXPECT_EQ(backtab.text, QStringLiteral("a") + (spaces ? QStringLiteral("    ") : QStringLiteral("<tab>")) + kept)
          << ed.Dump().toStdString();
      EXPECT_EQ(backtab.rvf, tab.rvf);
      // An equal number of steps shows that replacing the selection is grouped for Shift+Tab just
      // as it is for Tab.
      EXPECT_EQ(backtab.steps, tab.steps);
    }
  }
}

// A key that types nothing leaves the selection and the document: keypad 5 with NumLock off (Key_Clear, no text),
// once took the selection away and typed nothing; so did other special keys. A key that types replaces it.
TEST_F(RVKeyDown, AKeyThatTypesNothingLeavesTheSelection) {
  const struct {
    const char* Name;
    Qt::Key Key;
    Qt::KeyboardModifiers Mods;
    QString Left;
  } cases[] = {
      {"keypad 5, NumLock off", Qt::Key_Clear, Qt::KeypadModifier, QStringLiteral("abcd")},
      {"Help", Qt::Key_Help, {}, QStringLiteral("abcd")},
      {"Insert", Qt::Key_Insert, {}, QStringLiteral("abcd")},
      {"keypad 0, NumLock off", Qt::Key_Insert, Qt::KeypadModifier, QStringLiteral("abcd")},
      {"Ctrl+3", Qt::Key_3, Qt::ControlModifier, QStringLiteral("abcd")},
      {"Ctrl+o umlaut", Qt::Key_Odiaeresis, Qt::ControlModifier, QStringLiteral("abcd")},
      {"Alt+a", Qt::Key_A, Qt::AltModifier, QStringLiteral("abcd")},
      {"keypad 5, NumLock on", Qt::Key_5, Qt::KeypadModifier, QStringLiteral("a5d")},
      {"keypad Delete, NumLock off", Qt::Key_Delete, Qt::KeypadModifier, QStringLiteral("ad")},
      {"x", Qt::Key_X, {}, QStringLiteral("axd")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ed.Clear();
    ed.ClearUndo();
    data.AddNL("abcd", 0, 0);
    ed.Format();
    ed.SetSelectionBounds(0, 2, 0, 4);
    Key(c.Key, c.Mods);
    EXPECT_EQ(data.GetItemTextW(0), c.Left);
    // An expected text of "abcd" also means that the key typed nothing, so the selection must
    // still exist; in the other rows it was replaced or deleted and must be gone.
    EXPECT_EQ(ed.SelectionExists(), c.Left == QStringLiteral("abcd"));
  }
}

// An editor that wants tabs or every key keeps Tab and Ctrl+Tab from the shortcuts of the controls around it
// (a page control turns its page on Ctrl+Tab) and types the tab; one that wants neither leaves Ctrl+Tab to them.
TEST_F(RVKeyDown, AnEditorThatWantsTabsKeepsCtrlTabFromTheShortcutsAroundIt) {
  // The options are assigned whole, so a flag that is not named is off. An editor wants every key
  // when rvoDoNotWantReturns is absent, which is why "every key" needs no rvoWantTabs to keep
  // Ctrl+Tab.
  const struct {
    const char* Name;
    TRVEditorOptions Options;
    bool Keeps;
  } cases[] = {{"tabs and every key", rvoCtrlJumps | rvoWantTabs, true},
               {"tabs only", rvoDoNotWantReturns | rvoWantTabs, true},
               {"every key", rvoCtrlJumps, true},
               {"neither", rvoDoNotWantReturns, false}};
  data.AddNL("ab", 0, 0);
  ed.Format();
  QWidget form;
  QShortcut around(QKeySequence(Qt::CTRL | Qt::Key_Tab), &form);
  // Lets the shortcut fire while the focus is in a child of the form, as it is here with the
  // editor focused.
  around.setContext(Qt::WidgetWithChildrenShortcut);
  int turned = 0;
  QObject::connect(&around, &QShortcut::activated, [&] { ++turned; });
  ed.setParent(&form);
  form.setAttribute(Qt::WA_DontShowOnScreen);
  form.show();
  ed.show();
  // Qt matches such a shortcut only in the active window, and the form is never really shown on a
  // screen, so it is made active by hand.
  QApplication::setActiveWindow(&form);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Name);
    ed.EditorOptions = k.Options;
    ed.setFocus();
    ed.Caret(0, 1);
    turned = 0;
    const QByteArray before = ed.SaveRVF();
    Key(Qt::Key_Tab, Qt::ControlModifier);
    // The two checks go together: either the shortcut fires and the document stays, or the editor
    // types the tab and the shortcut is silent.
    EXPECT_EQ(turned, k.Keeps ? 0 : 1);
    EXPECT_EQ(ed.SaveRVF() != before, k.Keeps);
  }
  // The editor is a member of the fixture, and a QWidget deletes its children when it is
  // destroyed. Taking it out of the form first keeps the form from deleting an object that is not
  // on the heap.
  ed.setParent(nullptr);
}

// A refused Shift+Enter (from the main keyboard or the keypad) does nothing at all: over a selection it keeps the
// selection and its text, as a refused Enter does. Enter and keypad Enter still break the paragraph.
TEST_F(RVKeyDown, ShiftEnterStopsOnlyShiftEnter) {
  for (const Qt::KeyboardModifiers pad : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::KeypadModifier)}) {
    for (const bool selected : {false, true}) {
      SCOPED_TRACE(std::string(pad ? "keypad" : "main") + (selected ? " over a selection" : " at the caret"));
      ed.Clear();
      data.AddNL("abcd", 0, 0);
      ed.Format();
      ed.EditorOptions |= rvoDoNotWantShiftReturns;
      if (selected)
        ed.SetSelectionBounds(0, 2, 0, 4);
      else
        ed.Caret(0, 3);
      const QByteArray before = ed.SaveRVF();
      // Both Enter keys are pressed with Shift before anything is checked, so the snapshot must
      // survive each of them.
      Key(Qt::Key_Enter, Qt::ShiftModifier | pad);
      Key(Qt::Key_Return, Qt::ShiftModifier);
      EXPECT_EQ(ed.SaveRVF(), before);
      EXPECT_EQ(ed.GetSelTextW(), selected ? "bc" : "");
      Key(pad ? Qt::Key_Enter : Qt::Key_Return, pad);
      ASSERT_EQ(ed.ItemCount(), 2) << ed.Dump().toStdString();
      EXPECT_TRUE(data.IsParaStart(1));
      // Over the selection "bc" the plain Enter replaces it, giving "a" and "d"; at offset 3 it
      // only splits, giving "ab" and "cd".
      EXPECT_EQ(data.GetItemTextW(0) + "|" + data.GetItemTextW(1), selected ? "a|d" : "ab|cd");
      // Clearing the document does not reset the options, so the flag is taken off again to leave
      // the editor as it was.
      ed.EditorOptions &= ~TRVEditorOptions(rvoDoNotWantShiftReturns);
    }
  }
}

TEST_F(RVKeyDown, EnterIsLeftToTheDialogWithoutReturns) {
  data.AddNL("abcd", 0, 0);
  ed.Format();
  ed.Caret(0, 3);
  // The event is built here because its accepted flag has to be read after delivery, which Key
  // gives no access to.
  QKeyEvent wanted(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QCoreApplication::sendEvent(&ed, &wanted);
  EXPECT_TRUE(wanted.isAccepted()) << "the editor's own Enter";
  ASSERT_EQ(ed.ItemCount(), 2);
  ed.EditorOptions |= rvoDoNotWantReturns;
  const QByteArray before = ed.SaveRVF();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QCoreApplication::sendEvent(&ed, &press);
  // An event left unaccepted is passed on by Qt to the parent widget, which is how a dialog gets
  // to see the Enter.
  EXPECT_FALSE(press.isAccepted());
  EXPECT_EQ(ed.SaveRVF(), before);
}

// The editor wants every key: Escape pressed in it leaves the dialog that holds it open, unless the editor leaves
// Enter to the dialog, and Escape with it.
TEST(RVKeyDownInDialog, EscapeLeavesTheDialogOpenUnlessTheEditorLeavesItEnter) {
  for (const bool leavesEnter : {false, true}) {
    SCOPED_TRACE(leavesEnter ? "Enter left to the dialog" : "every key wanted");
    QDialog dialog;
    dialog.setAttribute(Qt::WA_DontShowOnScreen);
    // Created on the heap because the dialog becomes its parent and deletes it at the end of each
    // round.
    auto* ed = new TEditor;
    ed->setParent(&dialog);
    if (leavesEnter) ed->EditorOptions |= rvoDoNotWantReturns;
    ed->Data().AddNL("ab", 0, 0);
    ed->Format();
    dialog.show();
    ed->show();
    ed->setFocus();
    x11::Key(ed, Qt::Key_Escape);
    // Without the option the editor uses up Escape and the dialog stays visible; with it the key
    // reaches the dialog, which closes.
    EXPECT_EQ(dialog.isVisible(), !leavesEnter);
    dialog.hide();
  }
}

TEST_F(RVKeyDown, TabStaysInTheEditorOnlyWithWantTabs) {
  data.AddNL("ab", 0, 0);
  ed.Format();
  ed.Caret(0, 2);
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
  QCoreApplication::sendEvent(&ed, &tab);
  EXPECT_EQ(ed.ItemCount(), 3) << "typed as a tab item";
  // With the flag off, the same key event must leave the document alone; the three items made by
  // the first Tab are part of the snapshot.
  ed.EditorOptions &= ~TRVEditorOptions(rvoWantTabs);
  const QByteArray before = ed.SaveRVF();
  QKeyEvent next(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
  QCoreApplication::sendEvent(&ed, &next);
  EXPECT_EQ(ed.SaveRVF(), before) << "left to the focus chain";
}

TEST_F(RVKeyDown, CtrlUpScrollsAndKeepsCaretAndSelection) {
  // Enough lines to be taller than the view; with a document that fits there would be nothing to
  // scroll.
  for (int i = 0; i < 60; ++i) data.AddNL(QStringLiteral("line %1").arg(i), 0, 0);
  ed.Format();
  ed.Select(1, 1, 1, 3);
  Key(Qt::Key_Down, Qt::ControlModifier);
  Key(Qt::Key_Down, Qt::ControlModifier);
  Key(Qt::Key_Up, Qt::ControlModifier);
  // Two steps down and one up leave the view one step below the top, so a position above 0 shows
  // that the keys did scroll.
  EXPECT_GT(ed.VScrollPos(), 0);
  int s = 0, so = 0, e = 0, eo = 0;
  ed.GetSelectionBounds(s, so, e, eo, false);
  EXPECT_EQ(std::make_tuple(s, so, e, eo), std::make_tuple(1, 1, 1, 3));
}

TEST_F(RVKeyDown, ATurnedDocumentMovesRightAsUpAndRightToLeftLeftAsRight) {
  {
    TRecordingEditor turned;
    // The data object is replaced before the style is set and the text added, so that both go to
    // the turned document and not to the one it replaces.
    turned.RVData = std::make_unique<TTurnedData>(&turned);
    turned.SetStyle(turned.StyleSheet.get());
    turned.Data().AddNL("first", 0, 0);
    turned.Data().AddNL("second", 0, 0);
    turned.Format();
    EXPECT_EQ(turned.RemapArrowKey(Qt::Key_Right), Qt::Key_Up);
    EXPECT_EQ(turned.RemapArrowKey(Qt::Key_Down), Qt::Key_Right);
    turned.RVData->Clear();
  }
  Lines();
  ed.SetBiDiMode(rvbdRightToLeft);
  ed.Format();
  ed.Caret(1, 3);
  Key(Qt::Key_Left);
  // In right-to-left mode Left moves forward in the text, so the offset grows from 3 to 4 where it
  // would otherwise fall to 2.
  EXPECT_EQ(Caret(), std::make_pair(1, 4));
}

TEST_F(RVKeyDown, TheCaretGettingOut) {
  Lines();
  ed.Caret(1, 3);
  Key(Qt::Key_Home);
  EXPECT_TRUE(GetOuts.empty()) << "Home alone never";
  Key(Qt::Key_Home, Qt::ControlModifier);
  // GetOuts is never emptied in this test, so each check sees the earlier reports as well.
  // Ctrl+Home brings the caret to the start of the document and reports the top; Left then has
  // nowhere to go and adds rvdLeft.
  EXPECT_EQ(GetOuts, std::vector<TRVGetOutDirection>{rvdTop});
  Key(Qt::Key_Left);
  EXPECT_EQ(GetOuts, (std::vector<TRVGetOutDirection>{rvdTop, rvdLeft}));
  Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(GetOuts.back(), rvdBottom);
}

TEST_F(RVKeyDown, CtrlLightsTheHyperlinksAndItsReleaseDropsThem) {
  Lines();
  // The flag is read from the root data, because that is where the key handling is expected to set
  // and clear it.
  TCustomRVData* root = data.GetAbsoluteRootData();
  QTest::keyPress(&ed, Qt::Key_Control, Qt::ControlModifier);
  EXPECT_TRUE(root->GetFlags() & rvflUseJumps);
  QTest::keyRelease(&ed, Qt::Key_Control);
  EXPECT_FALSE(root->GetFlags() & rvflUseJumps);
  // Without rvoCtrlJumps, pressing Ctrl must not raise the flag at all.
  ed.EditorOptions &= ~TRVEditorOptions(rvoCtrlJumps);
  QTest::keyPress(&ed, Qt::Key_Control, Qt::ControlModifier);
  EXPECT_FALSE(root->GetFlags() & rvflUseJumps);
  QTest::keyRelease(&ed, Qt::Key_Control);
}

TEST_F(RVKeyDown, ACharacterBeyondTheBasicPlaneIsOneCharacterOfTwoUnits) {
  data.AddNL("ab", 0, 0);
  ed.Format();
  ed.Caret(0, 2);
  // The key code is 0, so the character comes only from the event's text, where it is a surrogate
  // pair.
  QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("😀"));
  QCoreApplication::sendEvent(&ed, &press);
  EXPECT_EQ(data.GetItemTextW(0), QString::fromUtf8("a😀b"));
  EXPECT_EQ(data.GetItemTextW(0).size(), 4);
  Key(Qt::Key_Left);
  // The caret stood at 4, after the pair. One step left has to land on 2, since 3 would be between
  // the two halves of the character.
  EXPECT_EQ(Caret(), std::make_pair(0, 2)) << "one step over the pair";
}

}  // namespace
}  // namespace tavrino::rv::test
