// Text inserted at the caret: separators make paragraphs, line breaks, tab items and page breaks; the ends
// join the split item; byte-order marks; list paragraphs; the readers; SplitAtCaret, InsertPageBreak and
// SelectCurrentWord. Every change is undone and redone byte for byte.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QTemporaryDir>

#include "richtext/base/rvtext.h"
#include "richtext/document/rvmarker.h"
#include "richtext/document/rvtextitem.h"
#include "rvedithost.h"

namespace tavrino::rv::test {
namespace {

// Every test follows one cycle: fill the document, call At to place the caret and take the Before
// snapshot, change the document through Insert, which takes After, then replay undo and redo
// against the two. A test that edits without Insert has to fill After itself before
// ExpectUndoRedoOfInsertion.
class RVInsertText : public ::testing::Test {
 protected:
  void SetUp() override {
    ed.StyleSheet->UseSound = true;
    RVBeepHook = [this] { ++Beeps; };
  }
  // The hook outlives the fixture and its lambda holds this, so a beep after the test would count
  // into a destroyed object if the hook stayed set.
  void TearDown() override { RVBeepHook = nullptr; }

  // Offsets count gaps from 1: in "abcd" offset 1 is before the a, 3 is between b and c, and 5 is
  // after the d. The snapshot comes last, so Before holds the document just as the insertion will
  // find it.
  void At(int itemNo, int offs) {
    ed.Format();
    ed.Caret(itemNo, offs);
    data.ChangeCaret(false, false, false, false);
    Before = ed.SaveRVF();
  }
  // As the control's insertion bracket does it.
  template <class F>
  void Insert(F insert) {
    // The sequence is opened before the first piece goes in and group mode stays on until the
    // last, so an insertion that makes several items still counts as one undo step.
    data.BeginUndoSequence(rvutInsert, true);
    data.SetUndoGroupMode(true);
    insert();
    data.SetUndoGroupMode(false);
    data.Change();
    After = ed.SaveRVF();
  }
  void InsertA(const QByteArray& text, bool caretBefore = false) {
    Insert([&] { data.InsertTextA_(text, false, caretBefore, 0); });
  }
  // InsertTextW_ takes the raw bytes of the UTF-16 units, not a QString, so the length it sees is
  // twice the number of units.
  void InsertW(const QString& text, bool caretBefore = false) {
    Insert([&] { data.InsertTextW_(StringToRawUnicode(text), false, caretBefore); });
  }
  // Paragraphs as lists of item texts ("<tab>", "<marker>", "<obj>"), with "|" before a line break item.
  QStringList Paras() {
    // Items of one paragraph are joined by "/", or by "|" when the item starts a new line: a, a
    // tab and b in one paragraph read "a/<tab>/b", while a and b around a line break read "a|b".
    QStringList paras;
    for (int i = 0; i < data.ItemCount(); ++i) {
      const TCustomRVItemInfo* item = data.GetItem(i);
      QString text = item->StyleNo >= 0                   ? data.GetItemTextW(i)
                     : item->StyleNo == rvsTab            ? QStringLiteral("<tab>")
                     : item->StyleNo == rvsListMarker     ? QStringLiteral("<marker>")
                                                          : QStringLiteral("<obj>");
      // The isEmpty test lets the first item open a list entry whatever its paragraph flag says;
      // without it paras.last() could be called on an empty list.
      if (data.IsParaStart(i) || paras.isEmpty())
        paras << text;
      else
        paras.last() += (item->BR() ? "|" : "/") + text;
    }
    return paras;
  }
  void ExpectUndoRedoOfInsertion() { ExpectUndoRedo(ed, Before, After); }

  TEditor ed;
  TRVEditRVData& data = ed.Data();
  QByteArray Before, After;
  int Beeps = 0;
};

// The text separators of both forms, inserted into an empty paragraph.
struct TSeparatorCase {
  const char* Name;
  bool Wide;
  QByteArray Bytes;  // 8-bit text, or UTF-8 of the UTF-16 text
  QStringList Paras;
};

TEST_F(RVInsertText, SeparatorsMakeParagraphsLineBreaksAndStayInTheText) {
  // A CR LF or LF CR pair counts as one break, so "a\r\n\r\nb" holds two breaks and gives three
  // paragraphs with an empty one in the middle. A trailing break also leaves an empty last
  // paragraph. VT is where the two forms differ: plain text in 8-bit, a line break in UTF-16.
  const QList<TSeparatorCase> cases = {
      {"CR LF twice", false, "a\r\n\r\nb", {"a", "", "b"}},
      {"LF CR is one break", false, "a\n\rb", {"a", "b"}},
      {"lone CR and lone LF", false, "a\rb\nc", {"a", "b", "c"}},
      {"VT stays in 8-bit text", false, "a\vb", {"a\vb"}},
      {"trailing break", false, "a\r\n", {"a", ""}},
      {"VT breaks the line in UTF-16", true, "a\vb", {"a|b"}},
      {"U+2028 breaks the line", true, "a\u2028b", {"a|b"}},
      {"U+2029 starts a paragraph", true, "a\u2029b", {"a", "b"}},
      {"CR LF in UTF-16", true, "a\r\n\r\nb", {"a", "", "b"}},
  };
  for (const TSeparatorCase& c : cases) {
    SCOPED_TRACE(c.Name);
    data.Clear();
    // One empty item gives the caret a place to stand; offset 1 is its only position.
    data.AddNL("", 0, 0);
    At(0, 1);
    if (c.Wide)
      InsertW(QString::fromUtf8(c.Bytes));
    else
      InsertA(c.Bytes);
    EXPECT_EQ(Paras(), c.Paras) << ed.Dump().toStdString();
    EXPECT_EQ(data.UndoList->Count(), 1);
    ExpectUndoRedoOfInsertion();
    // The next round rebuilds the document with Clear, so steps kept from this one would refer to
    // items that are gone and would spoil the count of one.
    data.UndoList->Clear();
    data.RedoList->Clear();
  }
}

TEST_F(RVInsertText, TabsBecomeSpacesOrTabItems) {
  ed.StyleSheet->SpacesInTab = 4;
  data.AddNL("", 0, 0);
  At(0, 1);
  InsertA("a\tb");
  EXPECT_EQ(Paras(), QStringList({"a    b"}));
  ExpectUndoRedoOfInsertion();

  ed.StyleSheet->SpacesInTab = 0;
  data.Clear();
  data.UndoList->Clear();
  data.RedoList->Clear();
  // Style 2 rather than the default 0 shows that the tab item takes the current text style; with 0
  // the check on FTextStyleNo could pass by accident.
  data.AddNL("", 2, 0);
  data.SetCurTextStyleNo(2);
  At(0, 1);
  InsertW("a\tb");
  ASSERT_EQ(Paras(), QStringList({"a/<tab>/b"})) << ed.Dump().toStdString();
  // The cast relies on the ASSERT above, which has already shown item 1 to be a tab and ends the
  // test otherwise.
  EXPECT_EQ(static_cast<TRVTabItemInfo*>(data.GetItem(1))->FTextStyleNo, 2);
  ExpectUndoRedoOfInsertion();
}

TEST_F(RVInsertText, AFormFeedPutsAPageBreakOnTheNextParagraph) {
  data.AddNL("", 0, 0);
  At(0, 1);
  // The form feed acts as a paragraph break and is not kept as a character; the flag goes to the
  // paragraph after it, so only "two" starts a page.
  InsertA("one\ftwo");
  ASSERT_EQ(Paras(), QStringList({"one", "two"}));
  EXPECT_FALSE(data.GetItem(0)->PageBreakBefore());
  EXPECT_TRUE(data.GetItem(1)->PageBreakBefore());
  ExpectUndoRedoOfInsertion();
}

TEST_F(RVInsertText, OddUTF16LengthIsRefusedBeforeAnyChange) {
  data.AddNL("abc", 0, 0);
  At(0, 2);
  QString message;
  try {
    // Three bytes cannot be whole UTF-16 units. The length is given because the literal has a zero
    // byte inside. The call does not go through Insert, whose closing steps an exception would
    // skip.
    data.InsertTextW_(QByteArray("a\0b", 3), false, false);
  } catch (const EDaruZadeError& e) {
    message = e.Message();
  }
  EXPECT_EQ(message, "Can't perform Unicode operation");
  EXPECT_EQ(ed.SaveRVF(), Before);
  EXPECT_TRUE(data.UndoList->Empty());
}

TEST_F(RVInsertText, ByteOrderMarksAreSkippedOrSwapTheText) {
  data.AddNL("", 0, 0);
  At(0, 1);
  InsertW(QString(QChar(0xFEFF)) + "ab");
  EXPECT_EQ(Paras(), QStringList({"ab"}));
  // U+FFFE: the rest is big-endian.
  const QByteArray swapped("\xFE\xFF\x00x\x00y", 6);
  Insert([&] { data.InsertTextW_(swapped, false, false); });
  EXPECT_EQ(Paras(), QStringList({"abxy"}));
}

TEST_F(RVInsertText, TextOfTheSameStyleInsideAnItemStaysOneItem) {
  data.AddNL("left right", 0, 0);
  At(0, 6);
  InsertA("middle ");
  ASSERT_EQ(data.ItemCount(), 1) << ed.Dump().toStdString();
  EXPECT_EQ(data.GetItemTextW(0), "left middle right");
  EXPECT_EQ(ed.CurItemNo(), 0);
  // The caret stood at 6, after "left ", and "middle " has seven characters, so it ends at 6 + 7 =
  // 13.
  EXPECT_EQ(ed.OffsetInCurItem(), 13);
  ExpectUndoRedoOfInsertion();

  data.UndoList->Clear();
  data.RedoList->Clear();
  At(0, 6);
  InsertW("two\r\nlines ", true);
  EXPECT_EQ(Paras(), QStringList({"left two", "lines middle right"}));
  EXPECT_EQ(ed.CurItemNo(), 0);
  EXPECT_EQ(ed.OffsetInCurItem(), 6) << "the caret stays before the text";
  ExpectUndoRedoOfInsertion();
}

TEST_F(RVInsertText, AnotherStyleMakesItsOwnItemsAndTheSplitTailContinuesTheLastParagraph) {
  data.AddNL("abcd", 0, 0);
  data.AddNL("next", 0, 0);
  At(0, 3);
  data.SetCurTextStyleNo(1);
  // The split gives "ab" and "cd". X joins the paragraph of "ab", the break starts a paragraph
  // with Y, and "cd" follows Y there instead of getting a paragraph of its own. The caret ends
  // after Y, which is item 2.
  InsertA("X\r\nY");
  ASSERT_EQ(Paras(), QStringList({"ab/X", "Y/cd", "next"})) << ed.Dump().toStdString();
  EXPECT_EQ(data.GetItem(1)->StyleNo, 1);
  EXPECT_EQ(data.GetItem(2)->StyleNo, 1);
  EXPECT_EQ(data.GetItem(3)->StyleNo, 0);
  EXPECT_EQ(ed.CurItemNo(), 2);
  EXPECT_EQ(ed.OffsetInCurItem(), 2);
  ExpectUndoRedoOfInsertion();
}

TEST_F(RVInsertText, ANewParagraphInANumberedListStartsWithAMarkerCopy) {
  AddNumberedList(*ed.StyleSheet);
  data.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  // Paragraph number -1 makes the text continue the marker's paragraph, so the marker is item 0
  // and the text is item 1. Offset 4 falls between "one" and "four".
  data.AddNL("onefour", 0, -1);
  At(1, 4);
  // Three breaks give four paragraphs. The text ends with a break, so the split tail "four" starts
  // a paragraph and needs a marker too; the numbers then have to run on to 4.
  InsertA("\r\ntwo\r\nthree\r\n");
  ASSERT_EQ(Paras(), QStringList({"<marker>/one", "<marker>/two", "<marker>/three", "<marker>/four"}))
      << ed.Dump().toStdString();
  QStringList numbers;
  for (int i = 0; i < data.ItemCount(); ++i)
    if (auto* marker = dynamic_cast<TRVMarkerItemInfo*>(data.GetItem(i))) numbers << marker->DisplayString;
  EXPECT_EQ(numbers, QStringList({"1.", "2.", "3.", "4."}));
  ExpectUndoRedoOfInsertion();
}

TEST_F(RVInsertText, ANonUnicodeStyleTakesTheTextInItsCodePage) {
  ed.Text(1)->Unicode = false;
  ed.Text(1)->Charset = 134;  // GB2312
  data.AddNL("", 1, 0);
  data.SetCurTextStyleNo(1);
  At(0, 1);
  InsertW(QString::fromUtf8("显示"));
  // GetItemTextR gives the stored bytes: two characters take four bytes in this code page, which
  // shows that the UTF-16 input was converted before it was stored.
  EXPECT_EQ(data.GetItemTextR(0), QByteArray("\xCF\xD4\xCA\xBE"));
  InsertA("\xC6\xC1");  // "屏" in the style's code page
  EXPECT_EQ(data.GetItemTextW(0), QString::fromUtf8("显示屏"));
}

TEST_F(RVInsertText, ARefusedFirstPieceBeepsAndInsertsNothing) {
  ed.Para(1)->Options.Include(rvpaoReadOnly);
  data.AddNL("locked", 0, 1);
  data.SetCurParaStyleNo(1);
  At(0, 3);
  // The text has two pieces. When "x" is refused, the break and "y" must not be tried: the
  // document stays equal to Before, and a second attempt would show as a second beep.
  InsertA("x\r\ny");
  EXPECT_EQ(ed.SaveRVF(), Before);
  EXPECT_EQ(Beeps, 1);
}

TEST_F(RVInsertText, StreamsAndFilesReadToTheEnd) {
  data.AddNL("", 0, 0);
  At(0, 1);
  QByteArray bytes("skip:one\0two", 12);
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  // Reading starts at the stream's position, not at its beginning, so "skip:" must not appear in
  // the document. The zero byte between the words arrives as a question mark.
  buffer.seek(5);
  bool ok = false;
  Insert([&] { ok = data.InsertTextFromStream(buffer, false, false, 0); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(Paras(), QStringList({"one?two"}));

  QByteArray odd("abc", 3);
  QBuffer oddBuffer(&odd);
  oddBuffer.open(QIODevice::ReadOnly);
  const QByteArray unchanged = ed.SaveRVF();
  // Three bytes are no whole number of UTF-16 units, so the reader answers false and puts nothing
  // in.
  Insert([&] { ok = data.InsertTextFromStreamW(oddBuffer, false); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(ed.SaveRVF(), unchanged);

  QTemporaryDir dir;
  const QString path = dir.filePath("text.txt");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(StringToRawUnicode(QString::fromUtf8("\uFEFF!显")));
  // Closing writes out the buffered bytes before the editor opens the same path.
  file.close();
  Insert([&] { ok = data.InsertTextFromFileW(path, false); });
  EXPECT_TRUE(ok);
  EXPECT_EQ(Paras(), QStringList({QString::fromUtf8("one?two!显")}));
  Insert([&] { ok = data.InsertTextFromFile(dir.filePath("missing.txt"), false, false, 0); });
  EXPECT_FALSE(ok);
}

TEST_F(RVInsertText, SplitAtCaretCutsOnlyInsideAnItem) {
  data.AddNL("abcd", 0, 0);
  At(0, 1);
  data.SplitAtCaret();
  At(0, 5);
  data.SplitAtCaret();
  EXPECT_EQ(ed.SaveRVF(), Before);
  EXPECT_TRUE(data.UndoList->Empty());
  // The caret is still at offset 5, so this repeats the refused split at the end of the item. At
  // then takes a new Before for the split that does cut.
  data.SplitAtCaret();
  At(0, 3);
  data.SplitAtCaret();
  After = ed.SaveRVF();
  ASSERT_EQ(Paras(), QStringList({"ab/cd"}));
  ExpectUndoRedoOfInsertion();
}

// The control's split goes through the editor's change gate, as its other edits do: a read-only editor, or an
// owner that refuses the change, keeps the item whole, unmodified and with nothing to undo.
TEST_F(RVInsertText, SplitAtCaretOfTheControlIsRefusedWhereChangesAre) {
  for (const bool readOnly : {true, false}) {
    SCOPED_TRACE(readOnly ? "read-only" : "refused by the owner");
    TEditor e;
    e.StyleSheet->UseSound = true;
    e.Data().AddNL("abcd", 0, 0);
    e.Format();
    e.Caret(0, 3);
    e.Data().ChangeCaret(false, false, false, false);
    if (readOnly)
      e.SetReadOnly(true);
    else
      e.OnChanging = [](TCustomDaruZadeEdit*, bool& allow) { allow = false; };
    int changes = 0;
    e.OnChange = [&](TCustomDaruZadeEdit*) { ++changes; };
    const QByteArray before = e.SaveRVF();
    // Beeps runs on through both rounds, so the check is for one more than at this point. The
    // fixture's hook hears this separate editor as well.
    const int beeps = Beeps;
    e.SplitAtCaret();
    EXPECT_EQ(e.SaveRVF(), before);
    EXPECT_EQ(e.ItemCount(), 1);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(e.Modified);
    EXPECT_TRUE(e.Data().UndoList->Empty());
    EXPECT_EQ(Beeps, beeps + 1);
  }
}

TEST_F(RVInsertText, APageBreakSplitsAParagraphOrMarksItsStart) {
  data.AddNL("first", 0, 0);
  data.AddNL("second", 0, 0);
  At(1, 4);
  ed.InsertPageBreak();
  After = ed.SaveRVF();
  ASSERT_EQ(Paras(), QStringList({"first", "sec", "ond"})) << ed.Dump().toStdString();
  EXPECT_FALSE(data.GetItem(1)->PageBreakBefore());
  EXPECT_TRUE(data.GetItem(2)->PageBreakBefore());
  ExpectUndoRedoOfInsertion();

  data.Clear();
  data.UndoList->Clear();
  data.RedoList->Clear();
  data.AddNL("first", 0, 0);
  data.AddNL("second", 0, 0);
  At(1, 1);
  ed.InsertPageBreak();
  After = ed.SaveRVF();
  ASSERT_EQ(Paras(), QStringList({"first", "second"})) << ed.Dump().toStdString();
  EXPECT_TRUE(data.GetItem(1)->PageBreakBefore());
  EXPECT_EQ(data.UndoList->Count(), 1);
  ExpectUndoRedoOfInsertion();

  // At the document's start the first paragraph moves down to a page of its own.
  data.UndoList->Clear();
  data.RedoList->Clear();
  // The document is still the "first" and "second" of the step before, with the break flag on
  // "second". An empty paragraph stays behind on the first page, so that the flag can go on
  // "first".
  At(0, 1);
  ed.InsertPageBreak();
  After = ed.SaveRVF();
  ASSERT_EQ(Paras(), QStringList({"", "first", "second"})) << ed.Dump().toStdString();
  EXPECT_FALSE(data.GetItem(0)->PageBreakBefore());
  EXPECT_TRUE(data.GetItem(1)->PageBreakBefore());
  EXPECT_EQ(data.UndoList->Count(), 1);
  ExpectUndoRedoOfInsertion();
}

// A page break refused where the paragraph may not be broken changes nothing and leaves no undo step.
TEST_F(RVInsertText, APageBreakRefusedLeavesNoUndoStep) {
  ed.Para(1)->Options.Include(rvpaoReadOnly);
  ed.Text(1)->Protection.Include(rvprModifyProtect);
  // Each pair is text style and paragraph style, in the order AddNL takes them: {0, 1} puts the
  // text in the read-only paragraph, {1, 0} gives it the protected text style.
  const std::pair<const char*, std::pair<int, int>> cases[] = {{"read-only paragraph", {0, 1}},
                                                               {"modify-protected text", {1, 0}}};
  for (const auto& [name, styles] : cases) {
    SCOPED_TRACE(name);
    data.Clear();
    data.UndoList->Clear();
    data.AddNL("first", 0, 0);
    data.AddNL("second", styles.first, styles.second);
    At(1, 4);
    ed.InsertPageBreak();
    EXPECT_EQ(ed.SaveRVF(), Before) << ed.Dump().toStdString();
    EXPECT_TRUE(data.UndoList->Empty());
    EXPECT_FALSE(ed.EMCanUndo());
  }
}

TEST_F(RVInsertText, SelectCurrentWordStopsAtDelimiters) {
  data.AddNL("one two,three", 0, 0);
  // In "one two,three" the word "two" lies between offsets 5 and 8, so the cases cover its start,
  // its inside and its end before the comma; 12 is inside "three".
  for (const auto& [offs, word] : std::vector<std::pair<int, QString>>{{6, "two"}, {5, "two"}, {8, "two"}, {12, "three"}}) {
    At(0, offs);
    data.SelectCurrentWord();
    EXPECT_EQ(ed.GetSelText(), word) << offs;
  }
}

}  // namespace
}  // namespace tavrino::rv::test
