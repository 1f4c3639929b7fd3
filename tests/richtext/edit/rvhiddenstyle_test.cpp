// Text made hidden in the editor: it takes no room, the caret passes over it, and typing goes on where the
// caret is shown.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "realinput.h"
#include "rvedithost.h"

namespace tavrino::rv::test {
namespace {

namespace x11 = tavrino::test::x11;

constexpr int kHidden = 4;

class RVHiddenStyle : public ::testing::Test {
 protected:
  RVHiddenStyle() : ed(5, 3) {
    ed.Text(kHidden)->Options = TRVTextOptions{rvteoHidden};
    data.AddNL(QStringLiteral("first line here"), 0, 0);
    data.AddNL(QStringLiteral("second word line"), 0, 0);
    data.AddNL(QStringLiteral("third"), 0, 0);
    ed.Format();
  }
  // Every draw item stands for a shown item and the caret stands on one.
  void ExpectSound(const char* where) {
    for (int d = 0; d < data.DrawItems->Count(); ++d)
      EXPECT_FALSE(data.IsInvisibleItem((*data.DrawItems)[d]->ItemNo)) << where << ": draw item " << d;
    if (data.CaretDrawItemNo >= 0) {
      ASSERT_GE(data.CaretOffs, 0) << where;
      ASSERT_LT(data.CaretOffs, int(data.CharEnds.size())) << where;
      const int d = data.CharEnds[size_t(data.CaretOffs)].DrawItemNo;
      ASSERT_GE(d, 0) << where;
      ASSERT_LT(d, data.DrawItems->Count()) << where;
      EXPECT_FALSE(data.IsInvisibleItem(ed.CurItemNo())) << where << "\n" << ed.Dump().toStdString();
    }
  }
  QString Shown() {
    QString text;
    for (int i = 0; i < data.ItemCount(); ++i) {
      if (i > 0 && !data.GetItem(i)->SameAsPrev()) text += '\n';
      if (!data.IsInvisibleItem(i)) text += data.GetItemTextW(i);
    }
    return text;
  }

  TEditor ed;
  TRVEditRVData& data = ed.Data();
};

// A word in the middle of a paragraph, a whole paragraph, and the end of the document made hidden; then the
// caret keys and typing the fuzz run does after it.
TEST_F(RVHiddenStyle, HidingASelectionLeavesTheCaretOnShownTextAndTheKeysAndTypingWork) {
  struct Case {
    const char* name;
    int startItem, startOffs, endItem, endOffs;
  };
  const std::vector<Case> cases = {
      {"a word", 1, 8, 1, 12},
      {"a paragraph's start", 1, 0, 1, 6},
      {"a whole paragraph", 1, 0, 1, 16},
      {"the last paragraph", 2, 0, 2, 5},
      {"all", 0, 0, 2, 5},
  };
  const std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys = {
      {Qt::Key_Left, {}},  {Qt::Key_Right, {}},     {Qt::Key_Right, {}},       {Qt::Key_Up, {}},
      {Qt::Key_Down, {}},  {Qt::Key_Down, {}},      {Qt::Key_End, {}},         {Qt::Key_Home, {}},
      {Qt::Key_Right, Qt::ControlModifier},         {Qt::Key_Left, Qt::ControlModifier},
      {Qt::Key_Right, Qt::ShiftModifier},           {Qt::Key_Backspace, {}},   {Qt::Key_Delete, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data.Clear();
    data.AddNL(QStringLiteral("first line here"), 0, 0);
    data.AddNL(QStringLiteral("second word line"), 0, 0);
    data.AddNL(QStringLiteral("third"), 0, 0);
    ed.Format();
    data.SetSelectionBounds(c.startItem, c.startOffs, c.endItem, c.endOffs);
    ed.ApplyTextStyle(kHidden);
    ExpectSound("after hiding");
    for (auto [key, mods] : keys) {
      x11::Key(&ed, key, mods);
      ExpectSound("after a key");
    }
    ed.InsertText(QStringLiteral("xy"));
    ExpectSound("after typing");
    x11::Type(&ed, QStringLiteral("ab"));
    ExpectSound("after typing keys");
    ed.Format();
    ExpectSound("after a whole layout");
  }
}

// Typing in the hidden style (the current style made hidden) types nothing shown yet leaves a sound caret.
TEST_F(RVHiddenStyle, TypingInTheHiddenStyleKeepsTheCaretOnShownText) {
  ed.Caret(1, 7);
  ed.ApplyTextStyle(kHidden);
  x11::Type(&ed, QStringLiteral("abc"));
  ExpectSound("after typing hidden");
  x11::Key(&ed, Qt::Key_Right);
  x11::Key(&ed, Qt::Key_Left);
  x11::Key(&ed, Qt::Key_Backspace);
  ExpectSound("after keys");
  EXPECT_TRUE(Shown().startsWith(QStringLiteral("first line here\nsecond"))) << Shown().toStdString();
}

// With no selection the empty paragraph at the caret takes the style; a hidden one takes the paragraph out of
// the layout together with the caret's draw item, and the caret goes to the next place shown.
TEST_F(RVHiddenStyle, HidingTheEmptyParagraphAtTheCaretMovesTheCaretToShownText) {
  struct Case {
    const char* name;
    std::vector<QString> paras;
    int caretItem;
    int expectedItem, expectedOffs;
  };
  const std::vector<Case> cases = {
      {"between two paragraphs", {QStringLiteral("first"), QString(), QStringLiteral("third")}, 1, 2, 1},
      {"the first paragraph", {QString(), QStringLiteral("second"), QStringLiteral("third")}, 0, 1, 1},
      // Nothing shown after it: the end of the paragraph before.
      {"the last paragraph", {QStringLiteral("first"), QStringLiteral("second"), QString()}, 2, 1, 7},
      // Nothing shown at all: the layout's own empty paragraph after it.
      {"the only paragraph", {QString()}, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    data.Clear();
    for (const QString& p : c.paras) data.AddNL(p, 0, 0);
    ed.Format();
    ed.Caret(c.caretItem, data.GetOffsBeforeItem(c.caretItem));
    ed.ApplyTextStyle(kHidden);
    EXPECT_EQ(data.GetItem(c.caretItem)->StyleNo, kHidden);
    ExpectSound("after hiding");
    EXPECT_EQ(ed.CurItemNo(), c.expectedItem);
    EXPECT_EQ(ed.OffsetInCurItem(), c.expectedOffs);
    ASSERT_EQ(ed.UndoAction(), rvutStyleNo);
    ed.Undo();
    ExpectSound("after undo");
    EXPECT_EQ(data.GetItem(c.caretItem)->StyleNo, 0) << ed.Dump().toStdString();
    ed.Redo();
    ExpectSound("after redo");
    EXPECT_EQ(data.GetItem(c.caretItem)->StyleNo, kHidden) << ed.Dump().toStdString();
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
      x11::Key(&ed, key);
      ExpectSound("after a key");
    }
    x11::Type(&ed, QStringLiteral("ab"));
    ExpectSound("after typing");
    EXPECT_EQ(data.GetItem(c.caretItem)->StyleNo, kHidden) << ed.Dump().toStdString();
    ed.Format();
    ExpectSound("after a whole layout");
  }
}

}  // namespace
}  // namespace tavrino::rv::test
