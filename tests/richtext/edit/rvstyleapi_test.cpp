// The editor's formatting API: a fixed text style sparing protected text, the panel's bold conversion over a
// keyboard selection and for the next typed letter, the operations without their handlers, paragraph
// conversions; the current-style notifications and their listeners, which leave when they are destroyed.
#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "rvedithost.h"

namespace tavrino::rv::test {
namespace {

// The editing panel's text code 1: the style made bold, an equal style reused or a non-standard copy added.
void PanelBold(TCustomDaruZadeEdit* sender, int styleNo, int userData, bool, int& newStyleNo) {
  // Text conversions get a void handler, so a failed assertion leaves through a plain return and
  // newStyleNo stays as the caller set it.
  ASSERT_EQ(userData, 1);
  TFontInfos& styles = sender->Style()->TextStyles();
  newStyleNo = styles.FindStyleWithFontStyle(styleNo, fsBold, fsBold);
  if (newStyleNo >= 0) return;
  // The source style is fetched by number only after Add has grown the list, so no pointer taken
  // before the insertion is used.
  TFontInfo* bold = styles.Add();
  bold->Assign(*styles.GetItem(styleNo));
  bold->Style |= fsBold;
  bold->Standard = false;
  // Add appends, so the copy is the last style: with N styles before, its number is N.
  newStyleNo = styles.Count() - 1;
}

// Text style 1 is prepared as the bold twin of style 0, so PanelBold answers 1 for style 0 without
// adding a style. Styles without such a twin exercise its adding branch.
class RVStyleApi : public ::testing::Test {
 protected:
  void SetUp() override {
    ed.StyleSheet->UseSound = true;
    // The hook is global and captures this fixture, so TearDown has to clear it before the fixture
    // goes away.
    RVBeepHook = [this] { ++Beeps; };
    ed.Text(1)->Assign(*ed.Text(0));
    // Bold is set after Assign, which would otherwise overwrite it with the plain style's value.
    ed.Text(1)->Style = fsBold;
  }
  void TearDown() override { RVBeepHook = nullptr; }
  void PanelBoldAfterFirstLetterOf(const char* text) {
    ed.OnStyleConversion = PanelBold;
    data.AddNL(text, 0, 0);
    ed.Format();
    ed.setFocus();
    // Offsets count from 1 and name the gap before a character, so 2 stands between the first and
    // second letters.
    ed.Caret(0, 2);
  }
  // Gives the items in document order as text:style pairs, so one string comparison checks both
  // how the text was split and which style each piece got.
  QString Items() {
    QStringList out;
    for (int i = 0; i < data.ItemCount(); ++i)
      out << QStringLiteral("%1:%2").arg(data.GetItemTextW(i)).arg(data.GetItem(i)->StyleNo);
    return out.join(' ');
  }

  TEditor ed{6, 3};
  // Bound to the document inside ed, so ed must stay declared above it.
  TRVEditRVData& data = ed.Data();
  int Beeps = 0;
};

TEST_F(RVStyleApi, AFixedTextStyleLeavesStyleProtectedTextAlone) {
  ed.Text(2)->Protection.Include(rvprStyleProtect);
  data.AddNL("aa", 0, 0);
  // Paragraph number -1 continues the current paragraph, so the three items are neighbours in one
  // paragraph.
  data.AddNL("bb", 2, -1);
  data.AddNL("cc", 3, -1);
  ed.Format();
  const QByteArray before = ed.SaveRVF();
  // Offset 3 is the end of a two-letter item, so all three items are wholly selected and only the
  // protection can spare "bb".
  ed.Select(0, 1, 2, 3);
  ed.ApplyTextStyle(5);
  EXPECT_EQ(Items(), "aa:5 bb:2 cc:5");
  // Two items changed on either side of the protected one, yet a single undo entry covers both.
  ASSERT_EQ(data.UndoList->Count(), 1);
  ExpectUndoRedo(ed, before, ed.SaveRVF());
}

TEST_F(RVStyleApi, ThePanelsBoldCodeBoldsAShiftArrowSelection) {
  PanelBoldAfterFirstLetterOf("abcdef");
  // Three steps from offset 2 reach offset 5 and select "bcd"; the conversion then has to split
  // the item into three.
  for (int i = 0; i < 3; ++i) QTest::keyClick(&ed, Qt::Key_Right, Qt::ShiftModifier);
  const QByteArray before = ed.SaveRVF();
  ed.ApplyStyleConversion(1);
  EXPECT_EQ(Items(), "a:0 bcd:1 ef:0");
  ASSERT_EQ(data.UndoList->Count(), 1);
  EXPECT_EQ(data.UndoList->CurrentUndoType(), rvutStyleNo);
  ExpectUndoRedo(ed, before, ed.SaveRVF());
  // Bold again on a style that has no bold twin adds one copy, then reuses it.
  ed.Select(0, 1, 0, 2);
  ed.ApplyTextStyle(3);
  // Counted after "a" got style 3 and before its bold copy exists, so this number is also the
  // index the copy will receive.
  const int styles = ed.StyleSheet->TextStyles().Count();
  ed.Select(0, 1, 0, 2);
  ed.ApplyStyleConversion(1);
  ed.Select(2, 2, 2, 3);
  ed.ApplyTextStyle(3);
  ed.Select(2, 2, 2, 3);
  ed.ApplyStyleConversion(1);
  EXPECT_EQ(ed.StyleSheet->TextStyles().Count(), styles + 1);
  EXPECT_EQ(data.GetItem(0)->StyleNo, styles);
}

TEST_F(RVStyleApi, WithoutASelectionTheNextTypedLetterComesOutBold) {
  PanelBoldAfterFirstLetterOf("ab");
  const QByteArray before = ed.SaveRVF();
  // The handler is asked about the current text style, 0, and its answer, 1, becomes the style for
  // typing; no item is touched and nothing is recorded for undo.
  ed.ApplyStyleConversion(1);
  EXPECT_EQ(ed.SaveRVF(), before) << "the document itself is unchanged";
  EXPECT_TRUE(data.UndoList->Empty());
  EXPECT_EQ(ed.CurTextStyleNo(), 1);
  QTest::keyClicks(&ed, "x");
  // Typing in the middle with a different style splits "ab" around the new letter.
  EXPECT_EQ(Items(), "a:0 x:1 b:0");
  EXPECT_EQ(Beeps, 0);
}

TEST_F(RVStyleApi, WithoutHandlersTheConversionsChangeNothing) {
  data.AddNL("abc", 0, 0);
  ed.Format();
  const QByteArray before = ed.SaveRVF();
  ed.Caret(0, 2);
  ed.ApplyParaStyleConversion(1);
  ed.ApplyStyleConversion(1);
  EXPECT_EQ(Beeps, 0);
  ed.SetReadOnly(true);
  ed.ApplyParaStyleConversion(1);
  ed.ApplyStyleConversion(1);
  EXPECT_EQ(Beeps, 0) << "no selection: no gate to ask";
  ed.Select(0, 1, 0, 3);
  // The paragraph conversion looks for its handler before the read-only gate, while the text
  // conversion below meets the gate first when there is a selection. Hence 0 beeps here and 1
  // after the next call.
  ed.ApplyParaStyleConversion(1);
  EXPECT_EQ(Beeps, 0) << "no handler: nothing at all";
  ed.ApplyStyleConversion(1);
  EXPECT_EQ(Beeps, 1) << "a selection asks the read-only gate first";
  EXPECT_EQ(ed.SaveRVF(), before);
  EXPECT_TRUE(data.UndoList->Empty());
  EXPECT_EQ(ed.CurTextStyleNo(), 0);
}

TEST_F(RVStyleApi, AParagraphConversionAsksForEachParagraphStyleAsOneStep) {
  ed.OnParaStyleConversion = [](TCustomDaruZadeEdit*, int styleNo, int userData, bool appliedToText,
                                int& newStyleNo) {
    EXPECT_FALSE(appliedToText);
    // With user data 1, style 0 becomes 1 and style 1 becomes 2, so the result shows that the
    // handler was given each paragraph's own style.
    newStyleNo = styleNo + userData;
  };
  data.AddNL("a", 0, 0);
  data.AddNL("b", 0, 1);
  data.AddNL("c", 0, 0);
  ed.Format();
  const QByteArray before = ed.SaveRVF();
  // The selection ends in the second paragraph; "c" lies outside it and must keep paragraph style
  // 0.
  ed.Select(0, 1, 1, 2);
  ed.ApplyParaStyleConversion(1);
  EXPECT_EQ(ed.Dump(), "a|0|1|8\nb|0|2|8\nc|0|0|8\n");
  ASSERT_EQ(data.UndoList->Count(), 1);
  EXPECT_EQ(data.UndoList->CurrentUndoType(), rvutPara);
  ExpectUndoRedo(ed, before, ed.SaveRVF());
}

TEST_F(RVStyleApi, AClickFromPlainIntoBoldTextTellsTheRootEditor) {
  std::vector<TCustomDaruZadeEdit*> senders;
  ed.OnCurTextStyleChanged = [&](TCustomDaruZadeEdit* sender) { senders.push_back(sender); };
  data.AddNL("aaaa", 0, 0);
  data.AddNL("bbbb", 1, -1);
  ed.Format();
  ed.Caret(0, 2);
  ASSERT_EQ(ed.CurTextStyleNo(), 0);
  // Drops whatever the caret placement reported, so the list holds the click's notifications only.
  senders.clear();
  QTest::mouseClick(ed.viewport(), Qt::LeftButton, {}, ed.PointOf(1, 3));
  EXPECT_EQ(ed.CurTextStyleNo(), 1);
  EXPECT_EQ(senders, std::vector<TCustomDaruZadeEdit*>({&ed}));
  // The callback refers to the local vector, while ed belongs to the fixture and outlives it.
  ed.OnCurTextStyleChanged = nullptr;
}

TEST_F(RVStyleApi, ListenersAreCalledOnceEachAndLeaveWhenDestroyed) {
  data.AddNL("aaaa", 0, 0);
  data.AddNL("bbbb", 1, -1);
  ed.Format();
  QStringList calls;
  auto first = std::make_unique<QObject>();
  auto second = std::make_unique<QObject>();
  ed.RegisterCurTextStyleChangeHandler(first.get(), [&](TCustomDaruZadeEdit*) { calls << "old"; });
  // Registering the same object again replaces its callback, so "old" never shows up in the calls.
  ed.RegisterCurTextStyleChangeHandler(first.get(), [&](TCustomDaruZadeEdit* sender) {
    EXPECT_EQ(sender, &ed);
    calls << "first";
  });
  ed.RegisterCurTextStyleChangeHandler(second.get(), [&](TCustomDaruZadeEdit*) { calls << "second"; });
  ed.RegisterCurParaStyleChangeHandler(second.get(), [&](TCustomDaruZadeEdit*) { calls << "para"; });
  ed.SetCurTextStyleNo(1);
  EXPECT_EQ(calls, QStringList({"second", "first"})) << "the last registered first, each once";
  // A listener destroyed without unregistering is gone from the list and never called.
  second.reset();
  // The list exists only while it has listeners: here first remains, whereas the paragraph list
  // lost its only one with second and is null.
  ASSERT_NE(ed.CurTextStyleChangeHandlers(), nullptr);
  EXPECT_EQ(ed.CurTextStyleChangeHandlers()->Count(), 1);
  EXPECT_EQ(ed.CurParaStyleChangeHandlers(), nullptr);
  calls.clear();
  // Going back to 0 is a real change from 1, so the remaining listener must hear of it.
  ed.SetCurTextStyleNo(0);
  EXPECT_EQ(calls, QStringList({"first"}));
  ed.UnregisterCurTextStyleChangeHandler(first.get());
  EXPECT_EQ(ed.CurTextStyleChangeHandlers(), nullptr);
  calls.clear();
  ed.SetCurTextStyleNo(1);
  EXPECT_TRUE(calls.isEmpty());
  // Unregistering what is not listed is harmless.
  ed.UnregisterCurTextStyleChangeHandler(first.get());
}

}  // namespace
}  // namespace tavrino::rv::test
