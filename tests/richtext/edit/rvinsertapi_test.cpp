/*
 * Drives the editor's own insertion commands, from pictures, controls and tagged strings to text
 * files, along with the related page break removal and splitting at the caret. A test builds a
 * document, lays it out with Format, places the caret or a selection, runs a command and then
 * looks at the items, the caret and the undo list. Refusals are judged by comparing the saved RVF
 * bytes before and after, together with the beeps and change notices that the fixture counts.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <functional>

#include "rvedithost.h"
#include "richtext/base/rvtext.h"
#include "richtext/base/rvunits.h"
#include "richtext/document/rvbulletitem.h"
#include "richtext/document/rvcontrolitem.h"
#include "richtext/document/rvtextitem.h"

namespace tavrino::rv::test {
namespace {

// A picture that tells when it is freed.
class TProbeGraphic : public TBitmap {
 public:
  // The flag is written only by the destructor, so the caller sets it to false first and keeps it
  // alive longer than the graphic.
  explicit TProbeGraphic(bool* freed) : TBitmap(QImage(8, 8, QImage::Format_RGB32)), FFreed(freed) {}
  ~TProbeGraphic() override { *FFreed = true; }

 private:
  bool* FFreed;
};

// The beep hook and OnChange feed two counters, so a test can tell a silent success from a refusal
// that was announced.
class RVInsertApi : public ::testing::Test {
 protected:
  void SetUp() override {
    ed.StyleSheet->UseSound = true;
    RVBeepHook = [this] { ++Beeps; };
    ed.OnChange = [this](TCustomDaruZadeEdit*) { ++Changes; };
  }
  // The hook is not a member of the fixture and holds its address, so it has to be cleared before
  // the counters are gone.
  void TearDown() override { RVBeepHook = nullptr; }

  TEditor ed;
  // Refers into ed and must stay declared after it, because members are initialised in order of
  // declaration.
  TRVEditRVData& data = ed.Data();
  int Beeps = 0, Changes = 0;
};

TEST_F(RVInsertApi, InsertingOverASelectionIsOneUndoStep) {
  data.AddNL("abcdef", 0, 0);
  data.AddNL("ghi", 0, 0);
  ed.Format();
  // Text offsets count from 1, so offset 2 lies after the first character: "bcdef" and "g" are
  // selected, and "a" and "hi" are what remains around the picture.
  ed.Select(0, 2, 1, 2);
  const QByteArray before = ed.SaveRVF();
  ASSERT_TRUE(ed.InsertPicture("p", Picture(10, 10), rvvaBaseline));
  EXPECT_EQ(ed.Dump(), "a|0|0|8\n<obj>|-3|0|1\nhi|0|0|9\n");
  // Deleting the selection and inserting the picture share one group, which carries the
  // insertion's type.
  EXPECT_EQ(data.UndoList->Count(), 1);
  EXPECT_EQ(data.UndoList->Last()->UndoType, rvutInsert);
  EXPECT_EQ(ed.CurItemNo(), 1);
  EXPECT_EQ(ed.OffsetInCurItem(), 1);
  const QByteArray after = ed.SaveRVF();
  ed.Undo();
  EXPECT_EQ(ed.SaveRVF(), before);
  ed.Redo();
  EXPECT_EQ(ed.SaveRVF(), after);
}

TEST_F(RVInsertApi, ATaggedStringIsOneItemWithItsTabsAsSpaces) {
  struct Case {
    const char* name;
    bool unicodeStyle;
  };
  for (const Case& c : {Case{"unicode", true}, Case{"8-bit", false}}) {
    SCOPED_TRACE(c.name);
    TEditor editor;
    editor.Options &= ~TRVOptions(rvoTagsArePChars);
    editor.StyleSheet->SpacesInTab = 2;
    editor.Text(1)->Unicode = c.unicodeStyle;
    editor.Data().AddNL("xy", 0, 0);
    editor.Format();
    editor.Caret(0, 2);
    editor.SetCurTextStyleNo(1);
    ASSERT_TRUE(editor.InsertStringTag(QStringLiteral("a\tb"), int32_t{7}));
    // The caret stood between "x" and "y", so the new string splits them: "x", "a  b", "y".
    ASSERT_EQ(editor.ItemCount(), 3) << editor.Dump().toStdString();
    TCustomRVItemInfo* item = editor.GetItem(1);
    EXPECT_EQ(editor.Data().GetItemTextW(1), "a  b");
    EXPECT_EQ(item->Tag, TRVTag(int32_t{7}));
    EXPECT_EQ(item->StyleNo, 1);
    EXPECT_EQ(item->ParaNo, 0);
    EXPECT_EQ((item->ItemOptions & rvioUnicode) != 0, c.unicodeStyle);
    // With two spaces for the tab the string has four characters: eight bytes as UTF-16, low byte
    // first, or four in an 8-bit style. The length 8 is given because the literal holds zero
    // bytes.
    EXPECT_EQ(item->ItemText, c.unicodeStyle ? QByteArray("a\0 \0 \0b\0", 8) : QByteArray("a  b"));
  }
}

TEST_F(RVInsertApi, AnAnsiTaggedStringGoesIntoAUnicodeStyleAsUtf16) {
  data.AddNL("", 0, 0);
  ed.Format();
  // The two bytes are a single GBK character, so the result is one UTF-16 character and not two.
  // It lands in item 0 because the empty text there takes the string.
  ASSERT_TRUE(ed.InsertStringATag(QByteArray("\xCF\xD4"), QStringLiteral("t")));
  EXPECT_EQ(data.GetItemTextW(0), QString::fromUtf8("显"));
  EXPECT_TRUE(data.GetItem(0)->ItemOptions & rvioUnicode);
}

// The insertion commands take ownership through unique_ptr, so a refused object must already be
// gone when the call returns. A leak would show as a flag still false.
TEST_F(RVInsertApi, AReadOnlyEditorRefusesAndFreesWhatItWasGiven) {
  data.AddNL("abc", 0, 0);
  ed.Format();
  ed.SetReadOnly(true);
  const QByteArray before = ed.SaveRVF();
  bool freed = false;
  EXPECT_FALSE(ed.InsertPicture("p", std::make_unique<TProbeGraphic>(&freed), rvvaBaseline));
  EXPECT_TRUE(freed);
  freed = false;
  EXPECT_FALSE(ed.InsertHotPicture("p", std::make_unique<TProbeGraphic>(&freed), rvvaBaseline));
  EXPECT_TRUE(freed);
  auto control = std::make_unique<QWidget>();
  // A QPointer turns null when its widget is destroyed, which lets the test ask about the control
  // after ownership has moved away.
  QPointer<QWidget> watch = control.get();
  EXPECT_FALSE(ed.InsertControl("c", std::move(control), rvvaBaseline));
  EXPECT_TRUE(watch.isNull());
  bool itemFreed = false;
  EXPECT_FALSE(ed.InsertItem("i", std::make_unique<TProbePicture>(&data, &itemFreed)));
  EXPECT_TRUE(itemFreed);
  EXPECT_FALSE(ed.InsertBreak(1, rvbsLine, clNone));
  EXPECT_FALSE(ed.InsertStringTag("x", int32_t{1}));
  EXPECT_EQ(ed.SaveRVF(), before);
  EXPECT_TRUE(data.UndoList->Empty());
  EXPECT_EQ(Changes, 0);
  // Six commands were refused above, so at least six beeps are due; more than one for a command is
  // accepted.
  EXPECT_GE(Beeps, 6);
}

TEST_F(RVInsertApi, AProtectedPlaceRefusesTheItemAndFreesIt) {
  data.AddNL("abc", 0, 0);
  ed.Format();
  ed.Para(0)->Options.Include(rvpaoReadOnly);
  ed.Caret(0, 2);
  bool freed = false;
  EXPECT_FALSE(ed.InsertPicture("p", std::make_unique<TProbeGraphic>(&freed), rvvaBaseline));
  EXPECT_TRUE(freed);
  // Offset 2 is inside "abc", so an insertion that split the text before noticing the protection
  // would leave "a" and "bc" behind.
  EXPECT_EQ(ed.ItemCount(), 1);
}

// Whatever the program inserts at a place inside protected text is refused with a beep and changes nothing: no
// undo step, no change notice, the document not modified and the redo steps kept.
TEST_F(RVInsertApi, AnInsertionRefusedInsideProtectedTextTellsNoChange) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("a.txt"));
  {
    // The inner block closes the file, which writes out its bytes, before a command opens it for
    // reading.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("text");
  }
  struct Case {
    const char* name;
    std::function<bool()> insert;
    bool answer;  // the file operations answer True for a refusal: only a failed read answers False
  };
  // Commands that return nothing are wrapped to answer false, so a single comparison with the
  // expected answer serves the whole table.
  const Case cases[] = {
      {"picture", [&] { return ed.InsertPicture("p", Picture(4, 4), rvvaBaseline); }, false},
      {"item", [&] { return ed.InsertItem("i", std::make_unique<TRVGraphicItemInfo>(&data, Picture(4, 4), rvvaBaseline)); },
       false},
      {"tab", [&] { return ed.InsertTab(); }, false},
      {"tagged string", [&] { return ed.InsertStringTag("x", int32_t{1}); }, false},
      {"8-bit tagged string", [&] { return ed.InsertStringATag("x", int32_t{1}); }, false},
      {"text", [&] { ed.InsertText(QStringLiteral("x\ny")); return false; }, false},
      {"8-bit text", [&] { ed.InsertTextA("x\ny"); return false; }, false},
      {"raw text", [&] { ed.InsertRawUnicodeText(StringToRawUnicode(QStringLiteral("xy"))); return false; }, false},
      {"text file", [&] { return ed.InsertTextFromFile(file, 0); }, true},
      {"OEM text file", [&] { return ed.InsertOEMTextFromFile(file); }, true},
      {"UTF-16 text file", [&] { return ed.InsertTextFromFileW(file); }, true},
  };
  data.AddNL("abcdef", 0, 0);
  data.AddNL("ghi", 1, 0);
  // Only style 0 is protected. The second paragraph uses style 1 and stays editable, which is
  // where the redo step below is made.
  ed.Text(0)->Protection.Include(rvprModifyProtect);
  ed.Format();
  ed.Caret(1, 4);
  // Typing and undoing leaves an empty undo list and one typing step to redo. A refused command
  // that still recorded something would fill the first or lose the second.
  QTest::keyClicks(&ed, "x");
  ed.Undo();
  ASSERT_EQ(ed.RedoAction(), rvutTyping);
  // Taken once for the whole table: no case may change the document, so damage done by one would
  // also show in those after it.
  const QByteArray before = ed.SaveRVF();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ed.Modified = false;
    Changes = Beeps = 0;
    // Offset 3 is between "b" and "c", with protected text on both sides.
    ed.Caret(0, 3);
    EXPECT_EQ(c.insert(), c.answer);
    EXPECT_EQ(ed.SaveRVF(), before) << ed.Dump().toStdString();
    EXPECT_GE(Beeps, 1);
    EXPECT_TRUE(data.UndoList->Empty());
    EXPECT_EQ(ed.RedoAction(), rvutTyping);
    EXPECT_FALSE(ed.Modified);
    EXPECT_EQ(Changes, 0);
  }
}

TEST_F(RVInsertApi, ABreakWiderThanAByteIsTheWidest) {
  data.AddNL("ab", 0, 0);
  ed.Format();
  ed.Caret(0, 3);
  // The width is held at 255, the most a byte can hold. Cut down to a byte instead, 300 would come
  // out as 44.
  ASSERT_TRUE(ed.InsertBreak(300, rvbsLine, clNone));
  // Width and style start with values other than the expected ones, so the checks below pass only
  // if GetBreakInfo fills them in.
  TRVStyleLength width = 0;
  TRVBreakStyle style = rvbsDotted;
  TColor color = 0;
  TRVTag tag;
  ed.GetBreakInfo(1, width, style, color, tag);
  EXPECT_EQ(width, 255);
  EXPECT_EQ(style, rvbsLine);
}

TEST_F(RVInsertApi, ItemsOfEveryKind) {
  TCustomImageList images(4, 4);
  data.AddNL("ab", 0, 0);
  ed.Format();
  ed.Caret(0, 2);
  // The tab has no text of its own to show a style, so the current style 2 is looked for as its
  // associated text style.
  ed.SetCurTextStyleNo(2);
  const QByteArray before = ed.SaveRVF();
  ASSERT_TRUE(ed.InsertTab());
  ASSERT_TRUE(ed.InsertBullet(1, &images));
  ASSERT_TRUE(ed.InsertHotspot(1, 2, &images));
  auto control = std::make_unique<QWidget>();
  control->resize(30, 12);
  // Ownership moves into the editor on the next line, so a plain pointer is kept to check that the
  // widget became its descendant.
  QWidget* placed = control.get();
  ASSERT_TRUE(ed.InsertControl("ctl", std::move(control), rvvaMiddle));
  ASSERT_TRUE(ed.InsertHotPicture("hot", Picture(6, 6), rvvaBaseline));
  // The caret follows the item just inserted, so the five new items stand in call order between
  // "a" and "b": 1 + 5 + 1 = 7.
  ASSERT_EQ(ed.ItemCount(), 7) << ed.Dump().toStdString();
  EXPECT_EQ(data.GetItem(1)->StyleNo, rvsTab);
  EXPECT_EQ(data.GetItem(1)->GetAssociatedTextStyleNo(), 2);
  EXPECT_EQ(data.GetItem(2)->StyleNo, rvsBullet);
  EXPECT_EQ(data.GetItem(3)->StyleNo, rvsHotspot);
  EXPECT_EQ(dynamic_cast<TRVBulletItemInfo*>(data.GetItem(2))->VAlign, rvvaBaseline);
  EXPECT_EQ(data.GetItem(4)->StyleNo, rvsComponent);
  EXPECT_TRUE(ed.isAncestorOf(placed));
  EXPECT_EQ(data.GetItemTextA(4), "ctl");
  EXPECT_EQ(data.GetItem(5)->StyleNo, rvsHotPicture);
  EXPECT_EQ(ed.CurItemNo(), 5);
  EXPECT_EQ(data.UndoList->Count(), 5);
  ExpectUndoRedo(ed, before, ed.SaveRVF());
}

TEST_F(RVInsertApi, TheNameFollowsTheItemsTextForm) {
  data.AddNL("ab", 0, 0);
  ed.Format();
  ed.Caret(0, 3);
  auto unicodeItem = std::make_unique<TRVGraphicItemInfo>(&data, Picture(4, 4), rvvaBaseline);
  unicodeItem->ItemOptions |= rvioUnicode;
  ASSERT_TRUE(ed.InsertItem(QString::fromUtf8("图"), std::move(unicodeItem)));
  // The character is U+56FE, stored low byte first as FE 56. The second item lacks the Unicode
  // flag and gets the GBK bytes CD BC for the same name.
  EXPECT_EQ(data.GetItem(1)->ItemText, QByteArray("\xFE\x56", 2));
  ASSERT_TRUE(ed.InsertItem(QString::fromUtf8("图"), std::make_unique<TRVGraphicItemInfo>(&data, Picture(4, 4),
                                                                                           rvvaBaseline)));
  EXPECT_EQ(data.GetItem(2)->ItemText, QByteArray("\xCD\xBC"));
}

TEST_F(RVInsertApi, TheStyleAtTheCaretSurvivesTheDeletedSelection) {
  data.AddNL("ab", 0, 0);
  data.AddNL("cd", 1, -1);
  ed.Format();
  ed.Select(0, 1, 1, 3);
  // Set after the selection, and different from the styles 0 and 1 of the deleted texts, so a 3 on
  // the new item can only come from the current style.
  ed.SetCurTextStyleNo(3);
  ASSERT_TRUE(ed.InsertStringTag("Z", int32_t{0}));
  EXPECT_EQ(data.GetItem(ed.CurItemNo())->StyleNo, 3) << ed.Dump().toStdString();
}

// The page break belongs to the caret's paragraph, which a list paragraph's marker starts: removing it works
// with the caret anywhere in the paragraph, and one undo puts it back.
TEST_F(RVInsertApi, RemovingThePageBreakTakesTheCaretParagraphsBreak) {
  AddNumberedList(*ed.StyleSheet);
  data.AddNL("ab", 0, 0);
  // The index -1 appends the marker. The items are then "ab" 0, marker 1, "cd" 2, "ef" 3 and "gh"
  // 4; paragraph number -1 keeps "cd" and "ef" in the marker's paragraph.
  data.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  data.AddNL("cd", 0, -1);
  data.AddNL("ef", 1, -1);
  data.AddNL("gh", 0, 0);
  data.GetItem(1)->SetPageBreakBefore(true);
  data.GetItem(4)->SetPageBreakBefore(true);
  ASSERT_EQ(data.GetItemStyle(1), rvsListMarker);
  ed.Format();
  // The caret, and the item that holds its paragraph's break.
  struct Case {
    int itemNo, offs, breakItem;
  } cases[] = {{2, 2, 1}, {3, 2, 1}, {4, 1, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.itemNo);
    ed.Caret(c.itemNo, c.offs);
    const QByteArray before = ed.SaveRVF();
    ed.RemoveCurrentPageBreak();
    EXPECT_FALSE(data.GetItem(c.breakItem)->PageBreakBefore());
    // The caret stays where it was.
    EXPECT_EQ(ed.CurItemNo(), c.itemNo);
    EXPECT_EQ(ed.OffsetInCurItem(), c.offs);
    // Shows that the page break is part of the saved bytes; otherwise the comparison after the
    // undo would prove nothing.
    EXPECT_NE(ed.SaveRVF(), before);
    ed.Undo();
    EXPECT_EQ(ed.SaveRVF(), before);
  }
}

// Removing the page break of a paragraph that has none, and splitting at an item's edge or inside protected text,
// change nothing: no undo step, no change notice, the redo steps kept.
TEST_F(RVInsertApi, APageBreakRemovalOrASplitThatFindsNothingTellsNoChange) {
  data.AddNL("abcdef", 0, 0);
  data.AddNL("ghi", 1, 0);
  ed.Text(1)->Protection.Include(rvprModifyProtect);
  ed.Format();
  ed.Caret(0, 4);
  QTest::keyClicks(&ed, "x");
  ed.Undo();
  ASSERT_EQ(ed.RedoAction(), rvutTyping);
  const QByteArray before = ed.SaveRVF();
  struct Case {
    const char* name;
    int itemNo, offs;
    std::function<void()> command;
  };
  // The offsets in "abcdef" run from 1 to 7, so 1 and 7 are its edges, where a split would only
  // produce an empty piece.
  const Case cases[] = {
      {"no page break", 1, 2, [&] { ed.RemoveCurrentPageBreak(); }},
      {"split at the start", 0, 1, [&] { ed.SplitAtCaret(); }},
      {"split at the end", 0, 7, [&] { ed.SplitAtCaret(); }},
      {"split in protected text", 1, 2, [&] { ed.SplitAtCaret(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ed.Modified = false;
    Changes = 0;
    ed.Caret(c.itemNo, c.offs);
    c.command();
    EXPECT_EQ(ed.SaveRVF(), before);
    EXPECT_TRUE(data.UndoList->Empty());
    EXPECT_EQ(ed.RedoAction(), rvutTyping);
    EXPECT_FALSE(ed.Modified);
    EXPECT_EQ(Changes, 0);
  }
  // A split inside the text still splits and is told.
  ed.Caret(0, 3);
  // "ab", "cdef" and "ghi" make three items. Changes was set to zero by the last case and stayed
  // there, so the one notice belongs to this split.
  ed.SplitAtCaret();
  EXPECT_EQ(ed.ItemCount(), 3);
  EXPECT_EQ(Changes, 1);
}

}  // namespace
}  // namespace tavrino::rv::test
