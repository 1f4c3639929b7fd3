#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <vector>

#include "../base/controlwindow.h"
#include "../base/widgetimage.h"
#include "controls/base/framecontroller.h"
#include "controls/base/texthelpers.h"
#include "controls/widgets/combobox.h"
#include "platform/graphics/canvas.h"

namespace tavrino::rz {
namespace {

using test::BeepCounter;
using test::PixelAt;

// A combo box with Apple, Banana and Blueberry on an active window, beside an edit to take the focus.
class ComboBoxTest : public ::testing::Test {
 protected:
  ComboBoxTest() {
    Combo = new TRzComboBox(&Window);
    Combo->setGeometry(10, 10, 120, 21);
    Other = new QLineEdit(&Window);
    Other->setGeometry(10, 60, 80, 21);
    for (const char* item : {"Apple", "Banana", "Blueberry"}) Combo->Add(QString::fromLatin1(item));
    Combo->OnClick = [this](QObject*) { Events.push_back("click"); };
    Combo->OnChange = [this](QObject*) { Events.push_back("change"); };
  }

  void Show(TComboBoxStyle style) {
    Combo->SetStyle(style);
    Window.Show();
    Combo->setFocus();
    QCoreApplication::processEvents();
  }
  void Type(const QString& keys) {
    for (QChar c : keys) QTest::keyClick(Combo, c.toLatin1());
  }
  void Wheel(int delta) {
    QWheelEvent wheel(QPointF(5, 5), Combo->mapToGlobal(QPointF(5, 5)), {}, {0, delta}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(Combo, &wheel);
  }
  int Count(const char* event) const { return static_cast<int>(std::count(Events.begin(), Events.end(), event)); }

  test::ControlWindow Window;
  TRzComboBox* Combo;
  QLineEdit* Other;
  BeepCounter Beeps;
  std::vector<std::string> Events;
};

TEST_F(ComboBoxTest, SearchesTheListAsTheUserTypes) {
  Show(csDropDownList);
  Type(QStringLiteral("b"));
  EXPECT_EQ(Combo->ItemIndex(), 1);
  Type(QStringLiteral("l"));
  EXPECT_EQ(Combo->ItemIndex(), 2);
  EXPECT_EQ(Combo->SearchString(), QStringLiteral("bl"));
  EXPECT_EQ(Count("click"), 2);
  EXPECT_EQ(Count("change"), 2);

  // Within the pause the letters still add up; after it a search starts afresh.
  TTimer::Advance(1499);
  Type(QStringLiteral("u"));
  EXPECT_EQ(Combo->SearchString(), QStringLiteral("blu"));
  TTimer::Advance(1500);
  EXPECT_EQ(Combo->SearchString(), QString());
  Type(QStringLiteral("a"));
  EXPECT_EQ(Combo->ItemIndex(), 0);
  EXPECT_EQ(Beeps.Count, 0);
}

TEST_F(ComboBoxTest, SearchRefusesALetterThatBeginsNothing) {
  Show(csDropDownList);
  Type(QStringLiteral("b"));
  Events.clear();
  Type(QStringLiteral("x"));
  EXPECT_EQ(Beeps.Count, 1);
  EXPECT_EQ(Combo->ItemIndex(), 1);
  EXPECT_EQ(Combo->SearchString(), QStringLiteral("b"));
  EXPECT_TRUE(Events.empty());

  Combo->SetBeepOnInvalidKey(false);
  Type(QStringLiteral("x"));
  EXPECT_EQ(Beeps.Count, 1);
}

TEST_F(ComboBoxTest, BackspaceShortensTheSearch) {
  Show(csDropDownList);
  Type(QStringLiteral("bl"));
  QTest::keyClick(Combo, Qt::Key_Backspace);
  EXPECT_EQ(Combo->ItemIndex(), 1);  // "b": Banana
  EXPECT_EQ(Combo->SearchString(), QStringLiteral("b"));
  QTest::keyClick(Combo, Qt::Key_Backspace);
  EXPECT_EQ(Combo->ItemIndex(), 0);
  EXPECT_EQ(Combo->SearchString(), QString());
  QTest::keyClick(Combo, Qt::Key_Backspace);
  EXPECT_EQ(Beeps.Count, 1);
}

TEST_F(ComboBoxTest, NavigationKeysAndFocusLossEndTheSearch) {
  Show(csDropDownList);
  Type(QStringLiteral("b"));
  QTest::keyClick(Combo, Qt::Key_Down);
  EXPECT_EQ(Combo->ItemIndex(), 2);
  EXPECT_EQ(Combo->SearchString(), QString());
  Type(QStringLiteral("a"));
  Other->setFocus();
  EXPECT_EQ(Combo->SearchString(), QString());
}

// A choice by the wheel or from the open list ends the search as one by the arrow keys does: the next
// letter searches afresh instead of adding to the letters typed before the choice.
TEST_F(ComboBoxTest, AChoiceByTheWheelOrTheListEndsTheSearch) {
  const struct {
    const char* Name;
    std::function<void()> Choose;
  } routes[] = {
      {"the wheel", [this] { Wheel(120); }},
      {"a pick from the list",
       [this] {
         Combo->showPopup();
         QAbstractItemView* list = Combo->view();
         QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
       }},
  };
  Show(csDropDownList);
  for (const auto& r : routes) {
    SCOPED_TRACE(r.Name);
    Combo->SetItemIndex(-1);
    Combo->ClearSearchString();
    Type(QStringLiteral("b"));
    ASSERT_EQ(Combo->ItemIndex(), 1);
    r.Choose();
    ASSERT_EQ(Combo->ItemIndex(), 0);
    EXPECT_EQ(Combo->SearchString(), QString());
    Beeps.Count = 0;
    Type(QStringLiteral("l"));  // no item begins with "l"; "bl" would be Blueberry
    EXPECT_EQ(Combo->ItemIndex(), 0);
    EXPECT_EQ(Beeps.Count, 1);
  }
}

TEST_F(ComboBoxTest, WideCharactersAreLeftToTheSystem) {
  Show(csDropDownList);
  Combo->Add(QStringLiteral("中文"));
  QKeyEvent chinese(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("中"));
  QApplication::sendEvent(Combo, &chinese);
  EXPECT_EQ(Combo->SearchString(), QString());
  EXPECT_EQ(Beeps.Count, 0);
}

TEST_F(ComboBoxTest, CompletionInTheEditableStyle) {
  struct Case {
    const char* Name;
    bool AllowEdit, KeepSearchCase;
    const char* Typed;
    const char* Text;
    const char* Selected;
    int Beeps;
  } cases[] = {
      {"completes from the item", true, false, "bl", "Blueberry", "ueberry", 0},
      {"keeps the typed case", true, true, "bl", "blueberry", "ueberry", 0},
      {"inserts an unmatched letter", true, false, "x", "x", "", 0},
      {"refuses an unmatched letter", false, false, "x", "", "", 1},
      {"refuses a letter after a completion", false, false, "bx", "Banana", "anana", 1},
  };
  Show(csDropDown);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Combo->SetAllowEdit(c.AllowEdit);
    Combo->SetKeepSearchCase(c.KeepSearchCase);
    Combo->ForceText(QString());
    Combo->SetItemIndex(-1);
    Combo->ClearSearchString();
    Beeps.Count = 0;
    Type(QString::fromLatin1(c.Typed));
    EXPECT_EQ(Combo->Text(), QString::fromLatin1(c.Text));
    EXPECT_EQ(Combo->lineEdit()->selectedText(), QString::fromLatin1(c.Selected));
    EXPECT_EQ(Beeps.Count, c.Beeps);
  }
}

// Text composed by an input method goes through the same gates as typed characters: completed from the
// items, refused without AllowEdit, dropped while read-only.
TEST_F(ComboBoxTest, TextFromAnInputMethodIsTypedText) {
  Combo->ClearItems();
  for (const char* s : {"中国", "英国"}) Combo->Add(QString::fromUtf8(s));
  auto commit = [this](const char* text) {
    QInputMethodEvent composed(QString(), {});
    composed.setCommitString(QString::fromUtf8(text));
    QApplication::sendEvent(Combo, &composed);
  };
  Show(csDropDown);
  ASSERT_TRUE(Combo->testAttribute(Qt::WA_InputMethodEnabled));
  commit("英");
  EXPECT_EQ(Combo->Text(), QString::fromUtf8("英国"));
  EXPECT_EQ(Combo->lineEdit()->selectedText(), QString::fromUtf8("国"));
  EXPECT_EQ(Combo->ItemIndex(), 1);

  Combo->SetAllowEdit(false);
  Combo->ForceText(QString());
  Combo->SetItemIndex(-1);
  Combo->ClearSearchString();
  commit("法");
  EXPECT_EQ(Combo->Text(), QString());
  EXPECT_EQ(Beeps.Count, 1);

  Combo->SetAllowEdit(true);
  Combo->SetReadOnly(true);
  commit("中");
  EXPECT_EQ(Combo->Text(), QString());
}

// Read-only holds against every key route whether or not the box completes what is typed.
// The edit's context menu, by the mouse on the edit or by the menu key on the box, is a paste route like
// the keys: without AllowEdit its editing commands are off, and with it a paste is completed.
TEST_F(ComboBoxTest, TheEditsMenuPastesOnlyWhenEditingIsAllowedAndCompletes) {
  const struct {
    const char* Name;
    bool Keyboard;
    bool AllowEdit;
    bool PasteEnabled;
    const char* Text;
  } cases[] = {{"mouse, no editing", false, false, false, "B"},
               {"menu key, no editing", true, false, false, "B"},
               {"mouse", false, true, true, "Blueberry"},
               {"menu key", true, true, true, "Blueberry"}};
  Show(csDropDown);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Combo->SetAllowEdit(c.AllowEdit);
    Combo->ForceText(QStringLiteral("B"));
    Combo->lineEdit()->end(false);
    QGuiApplication::clipboard()->setText(QStringLiteral("lu"));
    int menus = 0, editingCommands = 0, enabledEditingCommands = 0;
    bool pasteEnabled = false;
    // Read from inside the menu's loop, then the paste is picked when it can be.
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      ++menus;
      QAction* paste = nullptr;
      for (QAction* action : menu->actions()) {
        const TEditMenuCommand command = EditMenuCommand(*action);
        if (command == TEditMenuCommand::Cut || command == TEditMenuCommand::Paste ||
            command == TEditMenuCommand::Delete) {
          ++editingCommands;
          if (action->isEnabled()) ++enabledEditingCommands;
        }
        if (command == TEditMenuCommand::Paste) paste = action;
      }
      pasteEnabled = paste && paste->isEnabled();
      if (pasteEnabled) {
        menu->setActiveAction(paste);
        QTest::keyClick(menu, Qt::Key_Return);
      } else {
        menu->close();
      }
    });
    QWidget* target = c.Keyboard ? static_cast<QWidget*>(Combo) : Combo->lineEdit();
    QContextMenuEvent event(c.Keyboard ? QContextMenuEvent::Keyboard : QContextMenuEvent::Mouse, QPoint(5, 5),
                            target->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(target, &event);
    QCoreApplication::processEvents();
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(editingCommands, 3);
    EXPECT_EQ(pasteEnabled, c.PasteEnabled);
    if (!c.AllowEdit) {
      EXPECT_EQ(enabledEditingCommands, 0);
    }
    EXPECT_EQ(Combo->Text(), QString::fromLatin1(c.Text));
  }
}

TEST_F(ComboBoxTest, ReadOnlyEditableBoxKeepsItsItemUnderEveryKey) {
  for (const bool autoComplete : {true, false}) {
    SCOPED_TRACE(autoComplete ? "auto-complete" : "no auto-complete");
    Combo->SetReadOnly(false);
    Combo->SetAutoComplete(autoComplete);
    Show(csDropDown);
    Combo->SetItemIndex(1);
    Combo->SetReadOnly(true);
    Events.clear();
    for (const int key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Home, Qt::Key_End}) {
      QTest::keyClick(Combo, static_cast<Qt::Key>(key));
      EXPECT_EQ(Combo->ItemIndex(), 1) << "key " << key;
    }
    QTest::keyClick(Combo, Qt::Key_F4);
    QTest::keyClick(Combo, Qt::Key_Down, Qt::AltModifier);
    EXPECT_FALSE(Combo->DroppedDown());
    Type(QStringLiteral("a"));
    EXPECT_EQ(Combo->Text(), QStringLiteral("Banana"));
    EXPECT_TRUE(Events.empty());
  }
}

TEST_F(ComboBoxTest, CompletionReportsTheMatchAndBackspaceGoesBack) {
  Show(csDropDown);
  int matches = 0;
  Combo->OnMatch = [&](QObject*) { ++matches; };
  Type(QStringLiteral("b"));
  EXPECT_EQ(Combo->ItemIndex(), 1);
  EXPECT_EQ(matches, 1);
  Type(QStringLiteral("l"));
  EXPECT_EQ(Combo->ItemIndex(), 2);
  EXPECT_EQ(matches, 2);
  QTest::keyClick(Combo, Qt::Key_Backspace);
  EXPECT_EQ(Combo->Text(), QStringLiteral("Banana"));
  EXPECT_EQ(Combo->lineEdit()->selectedText(), QStringLiteral("anana"));
  QTest::keyClick(Combo, Qt::Key_Backspace);
  EXPECT_EQ(Combo->Text(), QString());
  EXPECT_EQ(Combo->ItemIndex(), -1);
}

// Backspace over a mark takes the mark out and nothing more, wherever the mark lies and however the
// search came to the text; without AllowEdit Backspace takes nothing from inside the text, as Delete does.
TEST_F(ComboBoxTest, BackspaceOverAMarkTakesOutTheMarkAndNothingMore) {
  const struct {
    const char* Name;
    const char* Text;
    bool ByMouse;  // the caret came by a click into the text, else by End
    bool AllowEdit;
    int SelStart, SelLength;
    const char* Left;
  } cases[] = {
      {"a mark in the middle", "192.168.1.100", false, true, 4, 3, "192..1.100"},
      {"a mark in the middle, after a click", "192.168.1.100", true, true, 4, 3, "192..1.100"},
      {"a mark at the start", "192.168.1.100", false, true, 0, 4, "168.1.100"},
      // What is left begins an item: it is not completed back into what was taken out.
      {"a mark at the end, leaving an item's beginning", "Apple", false, true, 2, 3, "Ap"},
      {"a mark at the end after a click, leaving an item's beginning", "Apple", true, true, 2, 3, "Ap"},
      {"a caret inside", "Kiwi", false, true, 2, 0, "Kwi"},
      {"a mark without AllowEdit", "Kiwi", false, false, 1, 2, "Kiwi"},
      {"a caret inside without AllowEdit", "Kiwi", false, false, 2, 0, "Kiwi"},
  };
  Show(csDropDown);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Combo->SetAllowEdit(c.AllowEdit);
    Combo->SetItemIndex(-1);
    Combo->ForceText(QString::fromLatin1(c.Text));
    if (c.ByMouse)
      QTest::mouseClick(Combo->lineEdit(), Qt::LeftButton, {}, QPoint(5, 5));
    else
      QTest::keyClick(Combo, Qt::Key_End);
    Combo->lineEdit()->setSelection(c.SelStart, c.SelLength);
    Beeps.Count = 0;
    QTest::keyClick(Combo, Qt::Key_Backspace);
    EXPECT_EQ(Combo->Text(), QString::fromLatin1(c.Left));
    EXPECT_EQ(Combo->SearchString(), Combo->Text());
    EXPECT_EQ(Beeps.Count, 0);
  }
}

// However an item comes into the edit (a key, the wheel, a pick from the list, the program) and whatever
// happens to the search afterwards (Escape, the focus going and coming back), a letter that completes
// nothing is added to the text shown.
TEST_F(ComboBoxTest, ALetterAfterAChoiceAddsToTheChosenText) {
  const struct {
    const char* Name;
    std::function<void()> Choose;
  } routes[] = {
      {"Down", [this] { Combo->SetItemIndex(0); QTest::keyClick(Combo, Qt::Key_Down); }},
      {"Up", [this] { Combo->SetItemIndex(2); QTest::keyClick(Combo, Qt::Key_Up); }},
      {"the wheel", [this] { Combo->SetItemIndex(0); Wheel(-120); }},
      {"a pick from the list",
       [this] {
         Combo->showPopup();
         QAbstractItemView* list = Combo->view();
         QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
       }},
      {"the program", [this] { Combo->SetItemIndex(1); }},
      {"Down, then Escape", [this] { Combo->SetItemIndex(0); QTest::keyClick(Combo, Qt::Key_Down); QTest::keyClick(Combo, Qt::Key_Escape); }},
      {"the program, then the focus away and back",
       [this] {
         Combo->SetItemIndex(1);
         Other->setFocus();
         Combo->setFocus();
       }},
  };
  Show(csDropDown);
  for (const auto& r : routes) {
    SCOPED_TRACE(r.Name);
    Combo->ForceText(QString());
    Combo->SetItemIndex(-1);
    Combo->setFocus();
    r.Choose();
    ASSERT_EQ(Combo->Text(), QStringLiteral("Banana"));
    ASSERT_FALSE(Combo->DroppedDown());
    Combo->lineEdit()->end(false);
    Type(QStringLiteral("x"));
    EXPECT_EQ(Combo->Text(), QStringLiteral("Bananax"));
    EXPECT_EQ(Combo->SearchString(), QStringLiteral("Bananax"));
  }
}

// What the edit does to its text by itself (a letter typed with Alt, a word deleted with Ctrl+Backspace)
// moves the search along, so the next Backspace or letter acts on the text shown.
TEST_F(ComboBoxTest, TheSearchFollowsWhatTheEditChangesByItself) {
  const auto key = [this](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    return [this, k, m] { QTest::keyClick(Combo, k, m); };
  };
  const struct {
    const char* Name;
    std::vector<std::function<void()>> Steps;
    const char* Text;
  } cases[] = {
      {"an accelerator, then Backspace",
       {[this] { QTest::mouseDClick(Combo->lineEdit(), Qt::LeftButton, {}, QPoint(5, 5)); }, key(Qt::Key_1),
        key(Qt::Key_C, Qt::AltModifier), key(Qt::Key_Backspace)},
       ""},  // an accelerator types nothing, so Backspace takes the 1
      {"a word deleted, then a letter",
       {key(Qt::Key_1), key(Qt::Key_2), key(Qt::Key_Space), key(Qt::Key_3), key(Qt::Key_4),
        key(Qt::Key_Backspace, Qt::ControlModifier), key(Qt::Key_5)},
       "12 5"},
  };
  Show(csDropDown);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Combo->SetItemIndex(-1);
    Combo->ForceText(QString());
    for (const auto& step : c.Steps) step();
    EXPECT_EQ(Combo->Text(), QString::fromLatin1(c.Text));
    EXPECT_EQ(Combo->SearchString(), Combo->Text());
  }
}

// A key refused without AllowEdit (Delete inside the text, a letter over a mark that completes nothing)
// changes neither the text nor the search, which stays at the text shown.
TEST_F(ComboBoxTest, AKeyRefusedWithoutAllowEditLeavesTheSearchAtTheText) {
  const struct {
    const char* Name;
    Qt::Key Key;
    int SelStart, SelLength;
  } cases[] = {{"Delete inside the text", Qt::Key_Delete, 2, 0}, {"a letter over a mark", Qt::Key_X, 1, 2}};
  Show(csDropDown);
  Combo->SetAllowEdit(false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Combo->SetItemIndex(0);
    QTest::keyClick(Combo, Qt::Key_Down);
    ASSERT_EQ(Combo->Text(), QStringLiteral("Banana"));
    Combo->lineEdit()->setSelection(c.SelStart, c.SelLength);
    QTest::keyClick(Combo, c.Key);
    EXPECT_EQ(Combo->Text(), QStringLiteral("Banana"));
    EXPECT_EQ(Combo->SearchString(), QStringLiteral("Banana"));
  }
}

// Backspace over a completion takes back the letter typed last together with the completion, whose
// letters the user did not type: after the only letter the box is empty again. Delete takes out only the
// marked completion and leaves what was typed.
TEST_F(ComboBoxTest, BackspaceTakesBackTheTypedLetterDeleteOnlyTheCompletion) {
  const struct {
    Qt::Key Key;
    const char* Text;
    int ItemIndex;
  } cases[] = {{Qt::Key_Backspace, "", -1}, {Qt::Key_Delete, "A", 0}};
  Show(csDropDown);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Key);
    Combo->SetItemIndex(-1);
    Combo->ForceText(QString());
    Type(QStringLiteral("a"));
    ASSERT_EQ(Combo->Text(), QStringLiteral("Apple"));
    ASSERT_EQ(Combo->lineEdit()->selectedText(), QStringLiteral("pple"));
    QTest::keyClick(Combo, c.Key);
    EXPECT_EQ(Combo->Text(), QString::fromLatin1(c.Text));
    EXPECT_EQ(Combo->SearchString(), Combo->Text());
  }
}

// The box may be freed while the menu of its text shows (by a timer or a message of the program): the
// menu goes with it and nothing of either is touched afterwards.
TEST_F(ComboBoxTest, FreedWhileItsTextsMenuShows) {
  Show(csDropDown);
  const QPointer<TRzComboBox> combo = Combo;
  QLineEdit* edit = Combo->lineEdit();
  bool menuShown = false;
  QTimer::singleShot(0, [&] {
    menuShown = qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr;
    delete combo.data();
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(edit, &event);
  EXPECT_TRUE(menuShown);
  EXPECT_TRUE(combo.isNull());
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(ComboBoxTest, TextSetByTheProgramIsCompletedUnlessForced) {
  Show(csDropDown);
  Combo->SetText(QStringLiteral("ban"));
  EXPECT_EQ(Combo->Text(), QStringLiteral("Banana"));
  EXPECT_EQ(Combo->ItemIndex(), 1);
  Combo->ForceText(QStringLiteral("app"));
  EXPECT_EQ(Combo->Text(), QStringLiteral("app"));
  Combo->SetText(QString());
  EXPECT_EQ(Combo->Text(), QString());
}

TEST_F(ComboBoxTest, ItemValues) {
  Combo->ClearItems();
  Combo->AddItemValue(QStringLiteral("Chinese"), QStringLiteral("zh"));
  Combo->AddItemValue(QStringLiteral("English"), QStringLiteral("en"));
  Combo->AddItemValue(QStringLiteral("Other"), QString());
  Show(csDropDownList);

  // The user's choice.
  QTest::keyClick(Combo, Qt::Key_Down);
  QTest::keyClick(Combo, Qt::Key_Down);
  EXPECT_EQ(Combo->ItemIndex(), 1);
  EXPECT_EQ(Combo->Value(), QStringLiteral("en"));

  const struct {
    const char* Value;
    int Index;
    const char* Reported;
  } cases[] = {{"zh", 0, "zh"}, {"en", 1, "en"}, {"Other", 2, "Other"}, {"fr", -1, ""}, {"ZH", -1, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    Combo->SetValue(QString::fromLatin1(c.Value));
    EXPECT_EQ(Combo->ItemIndex(), c.Index);
    EXPECT_EQ(Combo->Value(), QString::fromLatin1(c.Reported));
  }

  // A selection moved by the program since is still moved back by the same value.
  Combo->SetValue(QStringLiteral("zh"));
  Combo->SetItemIndex(1);
  Combo->SetValue(QStringLiteral("zh"));
  EXPECT_EQ(Combo->ItemIndex(), 0);
}

TEST_F(ComboBoxTest, ValueOfAnEditableBoxFollowsItsText) {
  Combo->ClearItems();
  Combo->AddItemValue(QStringLiteral("Chinese"), QStringLiteral("zh"));
  Show(csDropDown);
  Combo->ForceText(QStringLiteral("chinese"));
  EXPECT_EQ(Combo->Value(), QStringLiteral("zh"));
  Combo->ForceText(QStringLiteral("Klingon"));
  EXPECT_EQ(Combo->Value(), QStringLiteral("Klingon"));
}

// Once an item is chosen it stays selected while the user edits its text; the value follows the
// selection without choosing the item again, which would put its text back over every edit.
TEST_F(ComboBoxTest, EditingTheChosenItemsTextKeepsTheEdit) {
  Combo->ClearItems();
  for (const char* item : {"Apple", "Banana", "Blueberry"})
    Combo->AddItemValue(QString::fromLatin1(item), QString::fromLatin1(item).toLower());
  Show(csDropDown);
  const auto choose = [this] {
    Combo->ForceText(QString());
    Combo->SetItemIndex(-1);
    QTest::keyClick(Combo, Qt::Key_Down);
    QTest::keyClick(Combo, Qt::Key_Down);
    ASSERT_EQ(Combo->Text(), QStringLiteral("Banana"));
    ASSERT_EQ(Combo->Value(), QStringLiteral("banana"));
  };

  choose();
  QGuiApplication::clipboard()->setText(QStringLiteral("Kiwi"));
  Combo->lineEdit()->selectAll();
  QTest::keyClick(Combo, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Combo->Text(), QStringLiteral("Kiwi"));
  EXPECT_EQ(Combo->Value(), QStringLiteral("Kiwi"));

  choose();
  Combo->lineEdit()->setCursorPosition(1);
  QTest::keyClick(Combo, Qt::Key_Backspace);
  EXPECT_EQ(Combo->Text(), QStringLiteral("anana"));

  choose();
  Combo->lineEdit()->setSelection(1, 2);
  QTest::keyClick(Combo, Qt::Key_Delete);
  EXPECT_EQ(Combo->Text(), QStringLiteral("Bana"));

  // The next pick still reports its value.
  QTest::keyClick(Combo, Qt::Key_Down);
  EXPECT_EQ(Combo->Text(), QStringLiteral("Blueberry"));
  EXPECT_EQ(Combo->Value(), QStringLiteral("blueberry"));
}

TEST_F(ComboBoxTest, DropDownWidthFitsTheWidestItem) {
  Show(csDropDownList);
  auto measure = TCanvas::CreateMeasuringCanvas();
  Combo->setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
  measure->Font.Name = QStringLiteral("DejaVu Sans");
  measure->Font.SetSize(8);
  const QString wide = QStringLiteral("A rather long item that is wider than the box");
  Combo->Add(wide);
  const int widest = measure->TextWidth(wide);

  Combo->showPopup();
  EXPECT_EQ(Combo->ActualDropDownWidth(), widest + 8);
  EXPECT_EQ(Combo->view()->window()->width(), widest + 8);
  Combo->hidePopup();

  Combo->SetDropDownCount(3);  // four items now need a scroll bar
  Combo->showPopup();
  EXPECT_EQ(Combo->ActualDropDownWidth(), widest + 8 + ScrollBarWidth);
  Combo->hidePopup();

  Combo->Delete(3);
  Combo->showPopup();
  EXPECT_EQ(Combo->ActualDropDownWidth(), Combo->width());
  Combo->hidePopup();

  Combo->ClearItems();
  Combo->showPopup();
  EXPECT_EQ(Combo->ActualDropDownWidth(), Combo->width());

  Combo->SetDropDownWidth(300);
  Combo->Add(wide);
  Combo->showPopup();
  EXPECT_EQ(Combo->view()->window()->width(), 300);
  Combo->hidePopup();
}

TEST_F(ComboBoxTest, ReadOnlyListIgnoresTheUser) {
  Combo->SetColor(clYellow);
  Combo->SetReadOnly(true);
  Combo->SetFlatButtons(true);
  Show(csDropDownList);
  Combo->SetItemIndex(1);
  Events.clear();
  QTest::mouseClick(Combo, Qt::LeftButton, {}, QPoint(110, 10));
  QTest::keyClick(Combo, Qt::Key_F4);
  QTest::keyClick(Combo, Qt::Key_Down, Qt::AltModifier);
  EXPECT_FALSE(Combo->DroppedDown());
  Type(QStringLiteral("a"));
  QTest::keyClick(Combo, Qt::Key_Down);
  Wheel(-120);
  EXPECT_EQ(Combo->ItemIndex(), 1);
  EXPECT_TRUE(Events.empty());

  // Focused it keeps the focus colour (which followed the box's own); the button area shows the colour.
  EXPECT_EQ(Combo->Color(), clYellow);
  Other->setFocus();
  EXPECT_EQ(Combo->Color(), clInfoBk);
  const QImage image = test::Render(*Combo);
  EXPECT_EQ(PixelAt(image, 110, 10), ColorToRGB(clInfoBk));
  EXPECT_EQ(PixelAt(image, 109, 11), ColorToRGB(clInfoBk));  // where the arrow was
  test::SavePicture(*Combo, QStringLiteral("combobox-readonly.png"));
  Combo->SetReadOnlyColorOnFocus(true);
  Combo->setFocus();
  EXPECT_EQ(Combo->Color(), clInfoBk);
}

TEST_F(ComboBoxTest, WheelOverTheClosedList) {
  Show(csDropDownList);
  Wheel(-120);
  EXPECT_EQ(Combo->ItemIndex(), 0);
  EXPECT_EQ(Events, (std::vector<std::string>{"click", "change"}));
  Events.clear();
  Wheel(120);
  EXPECT_EQ(Combo->ItemIndex(), 0);
  EXPECT_TRUE(Events.empty());
  Combo->SetItemIndex(2);
  Wheel(-120);
  EXPECT_EQ(Combo->ItemIndex(), 2);
  EXPECT_TRUE(Events.empty());
  Wheel(120);
  EXPECT_EQ(Combo->ItemIndex(), 1);
  EXPECT_EQ(Count("click"), 1);
  Combo->SetItemIndex(-1);
  Events.clear();
  Wheel(120);
  EXPECT_EQ(Combo->ItemIndex(), 0);
  EXPECT_TRUE(Events.empty());
}

TEST_F(ComboBoxTest, LeavingWithATextThatIsNoItem) {
  int notInList = 0;
  Combo->OnNotInList = [&](QObject*) { ++notInList; };
  const struct {
    const char* Text;
    int Fired;
  } cases[] = {{"Cherry", 1}, {"", 0}, {"banana", 0}};
  Show(csDropDown);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    notInList = 0;
    Combo->setFocus();
    Combo->ForceText(QString::fromLatin1(c.Text));
    Other->setFocus();
    EXPECT_EQ(notInList, c.Fired);
  }
}

TEST_F(ComboBoxTest, UserChoiceFromTheOpenList) {
  std::vector<std::string> order;
  Combo->OnSelEndOk = [&](QObject*) { order.push_back("selendok"); };
  Combo->OnSelEndCancel = [&](QObject*) { order.push_back("selendcancel"); };
  Combo->OnCloseUp = [&](QObject*) { order.push_back("closeup"); };
  Combo->OnChange = [&](QObject*) { order.push_back("change"); };
  Show(csDropDownList);
  Combo->showPopup();
  ASSERT_TRUE(Combo->DroppedDown());
  QAbstractItemView* list = Combo->view();
  list->setCurrentIndex(list->model()->index(2, 0));
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_FALSE(Combo->DroppedDown());
  EXPECT_EQ(Combo->ItemIndex(), 2);
  EXPECT_EQ(order, (std::vector<std::string>{"selendok", "closeup", "change"}));

  order.clear();
  Combo->showPopup();
  QTest::keyClick(Combo->view(), Qt::Key_Escape);
  EXPECT_EQ(order, (std::vector<std::string>{"selendcancel", "closeup"}));

  // An arrow key in the closed box chooses too; a letter's search only moves the selection.
  order.clear();
  QTest::keyClick(Combo, Qt::Key_Up);
  EXPECT_EQ(Combo->ItemIndex(), 1);
  EXPECT_EQ(order, (std::vector<std::string>{"selendok", "change"}));
  order.clear();
  QTest::keyClick(Combo, Qt::Key_A);
  EXPECT_EQ(order, (std::vector<std::string>{"change"}));
}

// However the open list goes (picked, cancelled, or closed by the system when the window loses its
// activation), the drop-down ends with OnCloseUp and the box opens again at the next click.
TEST_F(ComboBoxTest, ADropDownAlwaysEndsWithACloseUp) {
  std::vector<std::string> order;
  Combo->OnDropDown = [&](QObject*) { order.push_back("dropdown"); };
  Combo->OnSelEndCancel = [&](QObject*) { order.push_back("selendcancel"); };
  Combo->OnCloseUp = [&](QObject*) { order.push_back("closeup"); };
  Show(csDropDownList);
  Combo->showPopup();
  ASSERT_TRUE(Combo->view()->isVisible());
  QWidget elsewhere;
  elsewhere.setAttribute(Qt::WA_DontShowOnScreen);
  elsewhere.show();
  QApplication::setActiveWindow(&elsewhere);
  QCoreApplication::processEvents();
  ASSERT_FALSE(Combo->view()->isVisible());
  EXPECT_FALSE(Combo->DroppedDown());
  EXPECT_EQ(order, (std::vector<std::string>{"dropdown", "selendcancel", "closeup"}));
  Window.Show();
  QTest::mouseClick(Combo, Qt::LeftButton, {}, QPoint(110, 10));
  EXPECT_TRUE(Combo->DroppedDown());
  EXPECT_TRUE(Combo->view()->isVisible());
  Combo->hidePopup();

  // An empty list has no list to show here; its drop-down ends at once.
  order.clear();
  Combo->ClearItems();
  Combo->showPopup();
  EXPECT_FALSE(Combo->DroppedDown());
  EXPECT_EQ(order, (std::vector<std::string>{"dropdown", "selendcancel", "closeup"}));
}

// Tab and Shift+Tab leave a box whose list is open as they leave it closed: the list closes as when the
// focus goes elsewhere, the item moved to in the list is not taken, and the focus moves on.
TEST_F(ComboBoxTest, TabLeavesTheBoxWithItsListOpen) {
  auto* last = new QLineEdit(&Window);
  last->setGeometry(10, 90, 80, 21);
  std::vector<std::string> order;
  Combo->OnSelEndOk = [&](QObject*) { order.push_back("selendok"); };
  Combo->OnSelEndCancel = [&](QObject*) { order.push_back("selendcancel"); };
  Combo->OnCloseUp = [&](QObject*) { order.push_back("closeup"); };
  const struct {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    QWidget* Next;
  } keys[] = {{Qt::Key_Tab, Qt::NoModifier, Other}, {Qt::Key_Backtab, Qt::ShiftModifier, last}};
  for (TComboBoxStyle style : {csDropDownList, csDropDown})
    for (const auto& k : keys) {
      SCOPED_TRACE(testing::Message() << "style " << style << " key " << k.Key);
      Show(style);
      Combo->SetItemIndex(0);
      Combo->showPopup();
      ASSERT_TRUE(Combo->view()->isVisible());
      order.clear();
      QTest::keyClick(Combo->view(), Qt::Key_Down);
      QTest::keyClick(Combo->view(), k.Key, k.Modifiers);
      EXPECT_FALSE(Combo->view()->isVisible());
      EXPECT_FALSE(Combo->DroppedDown());
      EXPECT_TRUE(k.Next->hasFocus());
      EXPECT_EQ(order, (std::vector<std::string>{"selendcancel", "closeup"}));
      EXPECT_EQ(Combo->ItemIndex(), 0);
    }
}

// While the list is open the box keeps hearing what is typed: a drop-down list searches and moves the
// list's highlight with it, an editable box completes the text, also where the first letter opened the list.
TEST_F(ComboBoxTest, KeysTypedWithTheListOpenReachTheBox) {
  int ok = 0;
  Combo->OnSelEndOk = [&](QObject*) { ++ok; };
  Show(csDropDownList);
  Combo->SetItemIndex(0);
  Combo->showPopup();
  Events.clear();
  QTest::keyClick(Combo->view(), Qt::Key_B);
  QTest::keyClick(Combo->view(), Qt::Key_L);
  EXPECT_EQ(Combo->ItemIndex(), 2);
  EXPECT_EQ(Combo->SearchString(), QStringLiteral("bl"));
  EXPECT_EQ(Count("click"), 2);
  EXPECT_EQ(Combo->view()->currentIndex().row(), 2);
  QTest::keyClick(Combo->view(), Qt::Key_Backspace);
  EXPECT_EQ(Combo->ItemIndex(), 1);
  EXPECT_EQ(Combo->view()->currentIndex().row(), 1);
  EXPECT_TRUE(Combo->DroppedDown());
  QTest::keyClick(Combo->view(), Qt::Key_Return);
  EXPECT_FALSE(Combo->DroppedDown());
  EXPECT_EQ(Combo->ItemIndex(), 1);
  EXPECT_EQ(ok, 1);
  // The list's own keys start a new search, as they do with the list closed.
  for (Qt::Key key : {Qt::Key_Down, Qt::Key_Escape}) {
    Combo->showPopup();
    QTest::keyClick(Combo->view(), Qt::Key_B);
    QTest::keyClick(Combo->view(), key);
    EXPECT_EQ(Combo->SearchString(), QString()) << key;
  }

  Combo->SetAutoDropDown(true);
  Show(csDropDown);
  Combo->SetText(QString());
  QTest::keyClick(Combo, Qt::Key_B);
  ASSERT_TRUE(Combo->DroppedDown());
  QTest::keyClick(Combo->view(), Qt::Key_L);
  EXPECT_EQ(Combo->Text(), QStringLiteral("Blueberry"));
  EXPECT_EQ(Combo->lineEdit()->selectedText(), QStringLiteral("ueberry"));
  EXPECT_EQ(Combo->view()->currentIndex().row(), 2);
  QTest::keyClick(Combo->view(), Qt::Key_Return);
  EXPECT_FALSE(Combo->DroppedDown());
  EXPECT_EQ(Combo->Text(), QStringLiteral("Blueberry"));
  EXPECT_EQ(ok, 2);

  // A text that is no item: Enter still ends the drop-down as a choice and keeps what was typed.
  Combo->SetText(QString());
  QTest::keyClick(Combo, Qt::Key_Z);
  ASSERT_TRUE(Combo->DroppedDown());
  QTest::keyClick(Combo->view(), Qt::Key_Q);
  QTest::keyClick(Combo->view(), Qt::Key_Left);
  QTest::keyClick(Combo->view(), Qt::Key_Backspace);
  EXPECT_EQ(Combo->Text(), QStringLiteral("q"));
  EXPECT_EQ(Combo->ItemIndex(), -1);
  QTest::keyClick(Combo->view(), Qt::Key_Return);
  EXPECT_FALSE(Combo->DroppedDown());
  EXPECT_EQ(Combo->Text(), QStringLiteral("q"));
  EXPECT_EQ(ok, 3);
}

TEST_F(ComboBoxTest, TabOnEnterMovesTheFocusFromTheClosedList) {
  Combo->SetTabOnEnter(true);
  int ok = 0;
  Combo->OnSelEndOk = [&](QObject*) { ++ok; };
  Show(csDropDownList);
  Combo->showPopup();
  QTest::keyClick(Combo->view(), Qt::Key_Return);
  EXPECT_EQ(ok, 1);
  EXPECT_TRUE(Combo->hasFocus());
  QTest::keyClick(Combo, Qt::Key_Return);
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(Other->hasFocus());
}

TEST_F(ComboBoxTest, OwnerDrawnItemsAndTheEditField) {
  struct Drawn {
    int Index;
    TOwnerDrawState State;
  };
  std::vector<Drawn> drawn;
  Combo->OnDrawItem = [&](QObject*, TCanvas& canvas, int index, const TRect& rect, TOwnerDrawState state) {
    drawn.push_back({index, state});
    canvas.FillRect(rect.ToQRect(), clRed);
  };
  Combo->OnMeasureItem = [](QObject*, int index, int& height) { height = 20 + index; };
  Show(csOwnerDrawVariable);
  Combo->SetItemIndex(1);
  drawn.clear();
  const QImage image = test::Render(*Combo);
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(drawn.back().Index, 1);
  EXPECT_TRUE(drawn.back().State & odComboBoxEdit);
  EXPECT_TRUE(drawn.back().State & odSelected);  // focused
  EXPECT_EQ(PixelAt(image, 20, 10), ColorToRGB(clRed));

  drawn.clear();
  Combo->showPopup();
  QWidget* viewport = Combo->view()->viewport();
  QImage list(viewport->size(), QImage::Format_RGB32);
  viewport->render(&list);
  ASSERT_EQ(drawn.size(), 3u);
  for (const Drawn& item : drawn) EXPECT_FALSE(item.State & odComboBoxEdit);
  EXPECT_EQ(Combo->view()->visualRect(Combo->view()->model()->index(2, 0)).height(), 22);
  Combo->hidePopup();

  // Without a handler the items write their text.
  Combo->OnDrawItem = nullptr;
  EXPECT_NO_THROW(test::Render(*Combo));
}

// The selected item deleted, no item is selected, as in the system's list: no neighbour the user never
// chose shows as chosen. An item deleted before the selected one leaves that one selected.
TEST_F(ComboBoxTest, DeletingTheSelectedItemLeavesNoneSelected) {
  const struct {
    TComboBoxStyle Style;
    const char* TextLeft;
  } cases[] = {{csDropDownList, ""}, {csDropDown, "Banana"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Style));
    Show(c.Style);
    Combo->ClearItems();
    for (const char* item : {"Apple", "Banana", "Blueberry"}) Combo->Add(QString::fromLatin1(item));
    Combo->SetItemIndex(1);
    Events.clear();
    Combo->Delete(0);
    EXPECT_EQ(Combo->ItemIndex(), 0);
    EXPECT_EQ(Combo->Text(), QStringLiteral("Banana"));
    Combo->Delete(0);
    EXPECT_EQ(Combo->ItemIndex(), -1);
    EXPECT_EQ(Combo->Text(), QString::fromLatin1(c.TextLeft));
    EXPECT_EQ(Combo->Value(), QString::fromLatin1(c.TextLeft));
    EXPECT_TRUE(Events.empty());
  }
  // Emptying the list takes the selected item's text with it.
  Combo->Add(QStringLiteral("Cherry"));
  Combo->SetItemIndex(1);
  Combo->ClearItems();
  EXPECT_EQ(Combo->Count(), 0);
  EXPECT_EQ(Combo->Text(), QString());
}

TEST_F(ComboBoxTest, DeletingItemsReportsTheirObjects) {
  std::vector<quintptr> deleted;
  Combo->OnDeleteItem = [&](QObject*, quintptr obj) { deleted.push_back(obj); };
  Combo->ClearItems();
  Combo->AddObject(QStringLiteral("one"), 11);
  Combo->Add(QStringLiteral("two"));
  Combo->AddObject(QStringLiteral("three"), 33);
  Combo->AddObject(QStringLiteral("four"), 44);
  EXPECT_EQ(Combo->Object(2), quintptr(33));
  Combo->Delete(3);
  EXPECT_EQ(deleted, (std::vector<quintptr>{44}));
  Combo->ClearItems();
  EXPECT_EQ(deleted, (std::vector<quintptr>{44, 33, 11}));
  EXPECT_EQ(Combo->Count(), 0);

  // The items still listed when the box goes are reported as they go with it.
  deleted.clear();
  Combo->AddObject(QStringLiteral("one"), 11);
  Combo->Add(QStringLiteral("two"));
  Combo->AddObject(QStringLiteral("three"), 33);
  delete Combo;
  Combo = nullptr;
  EXPECT_EQ(deleted, (std::vector<quintptr>{33, 11}));
}

TEST_F(ComboBoxTest, ColourStates) {
  Combo->SetFocusColor(clAqua);
  Combo->SetDisabledColor(clGray);
  Show(csDropDownList);
  EXPECT_EQ(Combo->Color(), clAqua);
  Other->setFocus();
  EXPECT_EQ(Combo->Color(), clWindow);
  Combo->SetReadOnly(true);
  EXPECT_EQ(Combo->Color(), clInfoBk);
  Combo->setEnabled(false);
  EXPECT_EQ(Combo->Color(), clGray);
  Combo->setEnabled(true);
  Combo->SetReadOnly(false);

  // A colour set from outside is the normal one; a focus colour equal to it moves along.
  Combo->SetFocusColor(clWindow);
  Combo->SetColor(clYellow);
  Combo->setFocus();
  EXPECT_EQ(Combo->Color(), clYellow);
}

TEST_F(ComboBoxTest, FrameControllerSettingsReachTheBox) {
  TRzFrameController controller;
  controller.SetFrameVisible(true);
  controller.SetFrameColor(clRed);
  controller.SetFlatButtons(true);
  Combo->SetFrameController(&controller);
  EXPECT_TRUE(Combo->FrameVisible());
  EXPECT_TRUE(Combo->FlatButtons());
  EXPECT_EQ(Combo->FrameColor(), clRed);
  Combo->SetFrameControllerNotifications(fcpAllNotifications & ~(1u << fcpFrameColor));
  controller.SetFrameColor(clBlue);
  EXPECT_EQ(Combo->FrameColor(), clRed);
  Combo->SetFrameController(nullptr);
  EXPECT_EQ(controller.ControlCount(), 0);
}

// The frame, the flat button and the hot frame over the classic box.
class ComboBoxPaintTest : public ComboBoxTest {
 protected:
  void SetUp() override {
    Combo->SetColor(clYellow);
    Combo->SetFrameVisible(true);
    Show(csDropDownList);
    Other->setFocus();
  }
  QImage Picture(const char* name) {
    const QImage image = test::Render(*Combo);
    image.save(test::OutputPath(QString::fromLatin1(name)));
    return image;
  }
  // The button: (Width - 17 - 2, 2) to (Width - 2, Height - 2).
  int BtnLeft() const { return Combo->width() - ScrollBarWidth - 2; }
  int BtnRight() const { return Combo->width() - 3; }
  int BtnBottom() const { return Combo->height() - 3; }
};

TEST_F(ComboBoxPaintTest, FlatFrameOnOneSide) {
  Combo->SetFrameSides(SideBit(sdBottom));
  Combo->SetFrameColor(clRed);
  const QImage image = Picture("combobox-bottom-frame.png");
  const int w = Combo->width(), h = Combo->height();
  for (int x : {0, 1, 40, w - 1}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(PixelAt(image, x, 0), ColorToRGB(clYellow));
    EXPECT_EQ(PixelAt(image, x, 1), ColorToRGB(clYellow));
    EXPECT_EQ(PixelAt(image, x, h - 2), ColorToRGB(clYellow));
    EXPECT_EQ(PixelAt(image, x, h - 1), ColorToRGB(clRed));
  }
  EXPECT_EQ(PixelAt(image, 0, 10), ColorToRGB(clYellow));
  EXPECT_EQ(PixelAt(image, w - 1, 10), ColorToRGB(clYellow));
}

TEST_F(ComboBoxPaintTest, FlatButtonIsRaisedWhileHotAndSunkenWhileOpen) {
  Combo->SetFlatButtons(true);
  QImage image = Picture("combobox-flat.png");
  EXPECT_EQ(PixelAt(image, BtnLeft(), 2), ColorToRGB(clYellow));
  EXPECT_EQ(PixelAt(image, BtnRight(), BtnBottom()), ColorToRGB(clYellow));

  test::Hover(*Combo, true);
  image = Picture("combobox-flat-hot.png");
  EXPECT_EQ(PixelAt(image, BtnLeft(), 2), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(PixelAt(image, BtnLeft(), BtnBottom() - 1), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(PixelAt(image, BtnRight(), BtnBottom()), ColorToRGB(clBtnShadow));
  EXPECT_EQ(PixelAt(image, BtnRight(), 3), ColorToRGB(clBtnShadow));
  EXPECT_EQ(PixelAt(image, BtnLeft() + 1, 3), ColorToRGB(clBtnFace));

  Combo->showPopup();
  image = Picture("combobox-flat-pressed.png");
  EXPECT_EQ(PixelAt(image, BtnLeft(), 2), ColorToRGB(clBtnShadow));
  EXPECT_EQ(PixelAt(image, BtnRight(), BtnBottom()), ColorToRGB(clBtnHighlight));
  Combo->hidePopup();

  // A coloured flat button takes a popup border of its own colour.
  Combo->SetFlatButtonColor(clTeal);
  image = Picture("combobox-flat-colored.png");
  EXPECT_EQ(PixelAt(image, BtnLeft() + 1, 3), ColorToRGB(clTeal));
}

TEST_F(ComboBoxPaintTest, HotFrameOnlyWhileHot) {
  Combo->SetFrameHotTrack(true);
  Combo->SetFrameColor(clRed);
  Combo->SetFrameHotColor(clBlue);
  QImage image = Picture("combobox-hotframe.png");
  EXPECT_EQ(PixelAt(image, 0, 10), ColorToRGB(clRed));
  EXPECT_EQ(PixelAt(image, 1, 10), ColorToRGB(clYellow));
  test::Hover(*Combo, true);
  image = Picture("combobox-hotframe-hot.png");
  EXPECT_EQ(PixelAt(image, 0, 10), ColorToRGB(clBlue));  // fsFlatBold: two lines
  EXPECT_EQ(PixelAt(image, 1, 10), ColorToRGB(clBlue));
  test::Hover(*Combo, false);
  Combo->setFocus();
  image = Picture("combobox-hotframe-focused.png");
  EXPECT_EQ(PixelAt(image, 1, 10), ColorToRGB(clBlue));
}

TEST_F(ComboBoxPaintTest, LooksSavedForReview) {
  Combo->SetFrameVisible(false);
  Combo->SetColor(clWindow);
  Combo->SetItemIndex(1);
  Picture("combobox-normal.png");
  Combo->setFocus();
  const QImage focused = Picture("combobox-focused.png");
  EXPECT_EQ(PixelAt(focused, BtnLeft() - 4, 10), ColorToRGB(clHighlight));
  Combo->showPopup();
  Picture("combobox-pressed.png");
  Combo->hidePopup();
  Combo->setEnabled(false);
  const QImage disabled = Picture("combobox-disabled.png");
  EXPECT_EQ(PixelAt(disabled, BtnLeft() - 4, 10), ColorToRGB(clBtnFace));
  Combo->setEnabled(true);
  Combo->SetStyle(csDropDown);
  Combo->ForceText(QStringLiteral("Blueberry"));
  Picture("combobox-editable.png");
}

}  // namespace
}  // namespace tavrino::rz
