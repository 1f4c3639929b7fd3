// Lists of the selected paragraphs: markers applied, their levels moved within the list, removed keeping the
// text and the selection; sticking paragraphs and a list the style sheet lacks; later numbers laid out again;
// every operation one undo step, undone and redone byte for byte.
#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "richtext/base/rvwingraphic.h"
#include "richtext/document/rvmarker.h"
#include "rvedithost.h"
#include "testsupport.h"

namespace tavrino::rv::test {
namespace {

// The defaulted comparison covers every field, so StartFrom counts even where Reset is false: a
// list applied with a start of 5 expects 5 in each row, though only the first marker restarts.
struct TMarkerRow {
  int ItemNo, ListNo, Level;
  bool Reset;
  int StartFrom;
  QString Number;
  bool operator==(const TMarkerRow&) const = default;
};

// gtest prints the rows of a failed vector comparison through this operator, which it finds
// because it sits in the row type's own namespace; without it the rows would show as raw bytes.
std::ostream& operator<<(std::ostream& out, const TMarkerRow& m) {
  return out << "{item " << m.ItemNo << " list " << m.ListNo << " level " << m.Level << " reset " << m.Reset
             << " from " << m.StartFrom << " '" << m.Number.toStdString() << "'}";
}

class RVLists : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook outlives the fixture and captures it, so TearDown must clear it, or a beep in a
    // later test would count into a destroyed object.
    RVBeepHook = [this] { ++Beeps; };
    AddNumberedList(*ed.StyleSheet);
    // List 1: three numbered levels.
    TRVListInfo* nested = ed.StyleSheet->ListStyles().Add();
    for (int i = 0; i < 3; ++i) {
      TRVListLevel* level = nested->Levels.Add();
      level->ListType = rvlstDecimal;
      // arg replaces only "%1" and leaves the percent sign before it: level 0 gets "%0:s)" and
      // level 2 gets "%2:s)". Each level thus shows its own counter alone, as in "1)".
      level->FormatString = QStringLiteral("%%1:s)").arg(i);
    }
  }
  void TearDown() override { RVBeepHook = nullptr; }

  void Plain(const QStringList& paragraphs) {
    for (const QString& p : paragraphs) data.AddNL(p, 0, 0);
    ed.Format();
  }
  // ItemNo is the marker's place among all items, so it also shows where text lies between
  // markers: three list paragraphs give 0, 2 and 4.
  std::vector<TMarkerRow> Markers() {
    std::vector<TMarkerRow> out;
    for (int i = 0; i < data.ItemCount(); ++i)
      if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(data.GetItem(i)))
        out.push_back({i, m->ListNo, m->Level, m->Reset, m->StartFrom, m->DisplayString});
    return out;
  }
  // Joins the text of each paragraph and passes over items with a negative StyleNo, markers among
  // them. The result is the same with and without a list, so a test can show that an operation
  // left the text alone.
  QStringList Paragraphs() {
    QStringList out;
    for (int i = 0; i < data.ItemCount(); ++i) {
      if (data.IsParaStart(i)) out << QString();
      if (data.GetItem(i)->StyleNo >= 0) out.last() += data.GetItemTextW(i);
    }
    return out;
  }
  void SelectAll() {
    const int last = data.ItemCount() - 1;
    ed.Select(0, data.GetOffsBeforeItem(0), last, data.GetOffsAfterItem(last));
  }
  // Gives start item, start offset, end item, end offset in the order the selection was made: one
  // dragged backwards has its start after its end, and a test can check that the direction
  // survived.
  std::vector<int> Selection() {
    int s = 0, so = 0, e = 0, eo = 0;
    ed.GetSelectionBounds(s, so, e, eo, false);
    return {s, so, e, eo};
  }
  // Runs op as one list undo step and checks undo and redo byte for byte.
  void OneListStep(const std::function<void()>& op) {
    Before = ed.SaveRVF();
    // Emptied first so that the count below is of the steps op itself adds, not those of the
    // test's preparation.
    data.UndoList->Clear();
    op();
    After = ed.SaveRVF();
    // Selection and caret are taken before ExpectUndoRedo, because undo and redo move them again.
    SelectionAfter = Selection();
    CaretAfter = ed.CurItemNo();
    // A failed ASSERT leaves only this helper; the calling test goes on to its own checks.
    ASSERT_EQ(data.UndoList->Count(), 1);
    EXPECT_EQ(data.UndoList->CurrentUndoType(), rvutList);
    ExpectUndoRedo(ed, Before, After);
  }

  TEditor ed{4, 3};
  // Bound to the document inside ed, so ed must stay declared before it.
  TRVEditRVData& data = ed.Data();
  QByteArray Before, After;
  std::vector<int> SelectionAfter;
  int CaretAfter = -1;
  int Beeps = 0;
};

TEST_F(RVLists, ThreePlainParagraphsBecomeANumberedListStartingAt5) {
  Plain({"one", "two", "three"});
  // Both ends lie inside their paragraphs, yet whole paragraphs get markers. Each marker is a new
  // item before its text, so text item 0 becomes 1 and text item 2 becomes 5, with the offsets
  // unchanged.
  ed.Select(0, 2, 2, 3);
  OneListStep([&] { ed.ApplyListStyle(0, -1, 5, true); });
  EXPECT_EQ(Markers(), (std::vector<TMarkerRow>{{0, 0, 0, true, 5, "5."},
                                                {2, 0, 0, false, 5, "6."},
                                                {4, 0, 0, false, 5, "7."}}));
  EXPECT_EQ(Paragraphs(), QStringList({"one", "two", "three"}));
  // The same characters stay selected, the caret at the end.
  EXPECT_EQ(SelectionAfter, std::vector<int>({1, 2, 5, 3}));
  EXPECT_EQ(CaretAfter, 5);
  EXPECT_EQ(Beeps, 0);
}

TEST_F(RVLists, AMarkerOfAnEqualListContinuesTheNumberingOfThePreviousParagraph) {
  // List 2 looks exactly like list 0, as a list brought in with pasted text does.
  ed.StyleSheet->ListStyles().Add()->Assign(*ed.StyleSheet->ListStyles().Items(0));
  // The empty second paragraph takes the new marker. Text offsets start at 1, so 1 to 4 selects
  // all of "one", and offset 1 is the only place in an empty text.
  Plain({"one", ""});
  ed.Select(0, 1, 0, 4);
  ed.ApplyListStyle(0, -1, 1, false);
  ASSERT_EQ(data.ItemCount(), 3);
  ed.Caret(2, 1);
  // The marker asks for list 2, the copy added after the two lists of SetUp, and is expected to
  // come out in list 0, which makes it "2." and not a second "1.".
  ASSERT_TRUE(ed.InsertItem(QString(), std::make_unique<TRVMarkerItemInfo>(&data, 2, 0, 1, false)));
  const std::vector<TMarkerRow> markers = Markers();
  ASSERT_EQ(markers.size(), 2u) << ed.Dump().toStdString();
  EXPECT_EQ(markers[1].ListNo, 0);
  EXPECT_EQ(markers[1].Number, "2.");
}

TEST_F(RVLists, ANewListTakesOverTheMarkersWithTheirCheckpointsTagsAndProtection) {
  Plain({"one", "two"});
  SelectAll();
  ed.ApplyListStyle(0, -1, 1, false);
  auto* first = static_cast<TRVMarkerItemInfo*>(data.GetItem(0));
  first->DeleteProtect = true;
  data.SetCheckpointInfo(0, QStringLiteral("tag"), QStringLiteral("cp"), false);
  SelectAll();
  OneListStep([&] { ed.ApplyListStyle(1, 2, 1, false); });
  EXPECT_EQ(Markers(), (std::vector<TMarkerRow>{{0, 1, 2, false, 1, "1)"}, {2, 1, 2, false, 1, "2)"}}));
  // Fetched again because the step, its undo and its redo may each have put another object in the
  // item's place.
  first = static_cast<TRVMarkerItemInfo*>(data.GetItem(0));
  EXPECT_TRUE(first->DeleteProtect);
  ASSERT_NE(first->Checkpoint, nullptr);
  EXPECT_EQ(first->Checkpoint->Name, "cp");
  // A delete-protected marker is kept by a removal; the other goes.
  SelectAll();
  OneListStep([&] { ed.RemoveLists(); });
  EXPECT_EQ(Markers(), (std::vector<TMarkerRow>{{0, 1, 2, false, 1, "1)"}}));
  EXPECT_EQ(Paragraphs(), QStringList({"one", "two"}));
}

TEST_F(RVLists, LevelsMoveWithinTheList) {
  struct TCase {
    const char* Name;
    int From, Delta, To;
  } cases[] = {
      {"one level deeper", 0, +1, 1},
      {"deeper than the last level stays at the last", 2, +1, 2},
      {"up from level 0 stays at 0", 0, -1, 0},
      {"up two levels", 2, -2, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    data.Clear();
    Plain({"item", "plain"});
    ed.Select(0, 1, 0, 1);
    ed.ApplyListStyle(1, c.From, 1, false);
    // The plain paragraph is selected too, so the level change passes over it. With levels 0 to 2,
    // moving 2 by +1 stays at 2 and 0 by -1 stays at 0; OneListStep expects one undo step in these
    // cases as well.
    SelectAll();
    OneListStep([&] { ed.ChangeListLevels(c.Delta); });
    // The plain paragraph gets no marker from a level change.
    ASSERT_EQ(Markers().size(), 1u);
    EXPECT_EQ(Markers()[0].Level, c.To);
    EXPECT_EQ(Paragraphs(), QStringList({"item", "plain"}));
  }
}

TEST_F(RVLists, RemovingTheListsKeepsTheTextAndTheSelection) {
  Plain({"p1", "p2", "p3"});
  SelectAll();
  ed.ApplyListStyle(0, 0, 1, false);
  // From "p|1" to "p3|", backwards.
  ed.Select(5, 3, 1, 2);
  OneListStep([&] { ed.RemoveLists(); });
  EXPECT_TRUE(Markers().empty());
  EXPECT_EQ(Paragraphs(), QStringList({"p1", "p2", "p3"}));
  EXPECT_EQ(ed.Dump(), "p1|0|0|8\np2|0|0|8\np3|0|0|8\n");
  EXPECT_EQ(SelectionAfter, std::vector<int>({2, 3, 0, 2}));
}

TEST_F(RVLists, AParagraphThatSticksToThePreviousItemGetsNoMarker) {
  Plain({"a", "b", "c"});
  // "b" sticks to the end of "a"; -1 asks about the document's start.
  ed.OnCheckStickingItems = [](TCustomDaruZadeEdit*, TCustomRVData* rvData, int firstItemNo, bool& sticking) {
    // Matched by text because item numbers shift as markers are inserted. The check for -1 comes
    // first, so no item is read for the document's start.
    sticking = firstItemNo >= 0 && rvData->GetItemTextW(firstItemNo) == "a" &&
               rvData->GetItemTextW(firstItemNo + 1) == "b";
  };
  SelectAll();
  OneListStep([&] { ed.ApplyListStyle(0, 0, 1, false); });
  // "b" has no marker, so "c" has its marker at item 3 and the number "2.": a paragraph passed
  // over uses up no number.
  EXPECT_EQ(Markers(), (std::vector<TMarkerRow>{{0, 0, 0, false, 1, "1."}, {3, 0, 0, false, 1, "2."}}));
  EXPECT_EQ(Paragraphs(), QStringList({"a", "b", "c"}));
  EXPECT_EQ(Beeps, 0);
}

TEST_F(RVLists, AParagraphThatSticksToTheTopOfTheDocumentGetsNoMarker) {
  // Text style 1 may have nothing before it: a title kept first.
  ed.Text(1)->Protection = TRVProtectOptions{rvprStickToTop};
  data.AddNL(QStringLiteral("title"), 1, 0);
  data.AddNL(QStringLiteral("body"), 0, 0);
  ed.Format();
  SelectAll();
  OneListStep([&] { ed.ApplyListStyle(0, 0, 1, false); });
  EXPECT_EQ(Markers(), (std::vector<TMarkerRow>{{1, 0, 0, false, 1, "1."}}));
  EXPECT_EQ(data.GetItemTextW(0), "title");
  EXPECT_EQ(Paragraphs(), QStringList({"title", "body"}));
}

TEST_F(RVLists, AListTheStyleSheetLacksChangesNothing) {
  Plain({"a", "b"});
  SelectAll();
  const QByteArray before = ed.SaveRVF();
  // SetUp leaves lists 0 and 1, so 2 is the first number past the end and -1 lies below the range.
  // The error must come before any change, hence the empty undo list.
  for (int listNo : {2, -1}) {
    EXPECT_EQ(ErrorOf([&] { ed.ApplyListStyle(listNo, 0, 1, false); }), "Invalid value of property ListNo");
    EXPECT_EQ(ed.SaveRVF(), before);
    EXPECT_TRUE(data.UndoList->Empty());
  }
  // A removal needs no list number.
  ed.RemoveLists();
  EXPECT_EQ(ed.SaveRVF(), before);
}

// An operation that finds nothing to do leaves no undo step: Undo stays off, and the next step keeps its own
// caret to go back to.
TEST_F(RVLists, AListOperationThatChangesNothingLeavesNoUndoStep) {
  ed.Para(1)->Options.Include(rvpaoReadOnly);
  struct Case {
    const char* Name;
    int ParaNo;
    std::function<void()> Op;
  };
  const Case cases[] = {
      {"remove from plain paragraphs", 0, [&] { ed.RemoveLists(); }},
      {"level of plain paragraphs", 0, [&] { ed.ChangeListLevels(1); }},
      {"apply to read-only paragraphs", 1, [&] { ed.ApplyListStyle(0, 0, 1, false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    data.Clear();
    // Emptied for each case, so that a step found afterwards can only come from the operation.
    data.UndoList->Clear();
    data.AddNL("a", 0, c.ParaNo);
    data.AddNL("b", 0, c.ParaNo);
    ed.Format();
    SelectAll();
    const QByteArray before = ed.SaveRVF();
    c.Op();
    EXPECT_EQ(ed.SaveRVF(), before);
    EXPECT_TRUE(data.UndoList->Empty());
    EXPECT_FALSE(ed.EMCanUndo());
  }
}

TEST_F(RVLists, APageBreakStaysBeforeTheParagraph) {
  Plain({"a", "b"});
  // The break belongs to the item that starts the paragraph. Applying the list puts a marker there
  // as item 2, which takes the break over from the text, now item 3; removing the list hands it
  // back to the text.
  data.GetItem(1)->SetPageBreakBefore(true);
  SelectAll();
  OneListStep([&] { ed.ApplyListStyle(0, 0, 1, false); });
  EXPECT_TRUE(data.GetItem(2)->PageBreakBefore());
  EXPECT_FALSE(data.GetItem(3)->PageBreakBefore());
  SelectAll();
  OneListStep([&] { ed.RemoveLists(); });
  EXPECT_TRUE(data.GetItem(1)->PageBreakBefore());
}

TEST_F(RVLists, AListItemAddedBeforeAListLaysOutItsRenumberedMarkers) {
  // Ten items after the new one: "10." becomes "11.", both wider than "9.".
  data.AddNL("x", 0, 0);
  for (int i = 1; i <= 10; ++i) {
    // The marker is appended and starts the paragraph; the text added with paragraph number -1
    // continues it.
    data.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
    data.AddNL(QStringLiteral("p%1").arg(i), 0, -1);
  }
  ed.Format();
  ed.Caret(0, 1);
  OneListStep([&] { ed.ApplyListStyle(0, 0, 1, false); });
  ASSERT_EQ(Markers().size(), 11u);
  EXPECT_EQ(Markers().back().Number, "11.");
  std::vector<std::pair<int, int>> edited;
  for (int i = 0; i < data.DrawItems->Count(); ++i)
    edited.emplace_back((*data.DrawItems)[i]->Left, (*data.DrawItems)[i]->Width);
  // The edited positions are copied first because this full layout replaces them. Left and Width
  // are compared since a wider number such as "10." in place of "9." changes its own width and
  // pushes its text to the right.
  data.Format(false);
  std::vector<std::pair<int, int>> whole;
  for (int i = 0; i < data.DrawItems->Count(); ++i)
    whole.emplace_back((*data.DrawItems)[i]->Left, (*data.DrawItems)[i]->Width);
  EXPECT_EQ(edited, whole);
}

TEST(RVListPicture, ANestedListAsAPersonSeesIt) {
  TEditor ed;
  ed.StyleSheet->SetGraphicInterface(std::make_unique<TRVWinGraphicInterface>());
  ed.Text(0)->FontName = QStringLiteral("Arial");
  ed.Text(0)->Size = 12;
  TRVListInfo* list = ed.StyleSheet->ListStyles().Add();
  for (int i = 0; i < 2; ++i) {
    TRVListLevel* level = list->Levels.Add();
    level->ListType = i == 0 ? rvlstDecimal : rvlstLowerAlpha;
    level->FormatString = QStringLiteral("%%1:s.").arg(i);
    level->LeftIndent = 24 + 24 * i;
    level->MarkerIndent = 24 * i;
  }
  ed.resize(300, 160);
  TRVEditRVData& data = ed.Data();
  data.Clear();
  for (const char* p : {"Screens", "Programs", "Areas", "Text", "Pictures", "Send"}) data.AddNL(p, 0, 0);
  ed.Format();
  ed.Select(0, 1, 5, 1);
  ed.ApplyListStyle(0, 0, 1, false);
  // Paragraph p is items 2p and 2p + 1, so 7 to 9 reaches "Text" and "Pictures". They become "a."
  // and "b.", and "Send" at marker item 10 goes on from "Areas" with "4.".
  ed.Select(7, 1, 9, 1);
  ed.ChangeListLevels(1);
  EXPECT_EQ(static_cast<TRVMarkerItemInfo*>(data.GetItem(6))->DisplayString, "a.");
  EXPECT_EQ(static_cast<TRVMarkerItemInfo*>(data.GetItem(10))->DisplayString, "4.");
  ed.Caret(11, 5);
  const QImage image = ed.viewport()->grab().toImage();
  // Only the saving is checked; the picture itself is there to be looked at.
  ASSERT_TRUE(image.save(tavrino::test::OutputPath("editor_list.png")));
}

}  // namespace
}  // namespace tavrino::rv::test
