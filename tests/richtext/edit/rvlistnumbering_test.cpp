// Numbered lists under edits: deleting list paragraphs lays out the renumbered markers after them, and a new
// list item's marker is copied from its paragraph's.
#include <gtest/gtest.h>

#include <QTest>
#include <tuple>
#include <vector>

#include "rvedithost.h"
#include "richtext/document/rvlabelitem.h"
#include "richtext/document/rvmarker.h"

namespace tavrino::rv::test {
namespace {

class RVListNumbering : public ::testing::Test {
 protected:
  // count numbered paragraphs "p1", "p2" ...: items marker, text, marker, text ...
  void AddList(int count) {
    AddNumberedList(*ed.StyleSheet);
    for (int i = 1; i <= count; ++i) {
      data.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
      data.AddNL(QStringLiteral("p%1").arg(i), 0, -1);
    }
    ed.Format();
  }
  using TLayout = std::vector<std::tuple<int, int, int, int, int, int>>;
  TLayout Layout() {
    TLayout out;
    for (int i = 0; i < data.DrawItems->Count(); ++i) {
      const TRVDrawLineInfo* d = (*data.DrawItems)[i];
      out.emplace_back(d->ItemNo, d->Offs, d->Left, d->Top, d->Width, d->Height);
    }
    return out;
  }
  // The layout the edit left equals a full layout of the same items.
  void ExpectLaidOutAsAWhole(const char* when) {
    const TLayout edited = Layout();
    data.Format(false);
    EXPECT_EQ(edited, Layout()) << when << "\n" << ed.Dump().toStdString();
  }
  // Undo and redo give the states back byte for byte, each laid out as a whole layout would.
  void ExpectUndoRedoLaidOutAsAWhole(const QByteArray& before, const QByteArray& after) {
    ed.Undo();
    EXPECT_EQ(ed.SaveRVF(), before);
    ExpectLaidOutAsAWhole("after undo");
    ed.Redo();
    EXPECT_EQ(ed.SaveRVF(), after);
    ExpectLaidOutAsAWhole("after redo");
  }
  QStringList Numbers() {
    QStringList out;
    for (int i = 0; i < data.ItemCount(); ++i)
      if (auto* marker = dynamic_cast<TRVMarkerItemInfo*>(data.GetItem(i))) out << marker->DisplayString;
    return out;
  }

  TEditor ed{4, 3};
  TRVEditRVData& data = ed.Data();
};

TEST_F(RVListNumbering, DeletingAListParagraphLaysOutTheRenumberedMarkersAfterIt) {
  // Ten items make "10." one character wider than "9.": the last text moves left when the second goes.
  AddList(10);
  const int lastText = data.ItemCount() - 1;
  const int leftBefore = (*data.DrawItems)[data.DrawItems->Count() - 1]->Left;
  const QByteArray before = ed.SaveRVF();
  ed.Drag(3, 1, 5, 1);
  QTest::keyClick(&ed, Qt::Key_Delete);
  ASSERT_EQ(data.ItemCount(), lastText - 1) << ed.Dump().toStdString();
  EXPECT_EQ(Numbers(), QStringList({"1.", "2.", "3.", "4.", "5.", "6.", "7.", "8.", "9."}));
  EXPECT_EQ((*data.DrawItems)[data.DrawItems->Count() - 1]->Left, leftBefore - 8);
  ExpectLaidOutAsAWhole("after the deletion");
  const QByteArray after = ed.SaveRVF();
  ed.Undo();
  EXPECT_EQ(ed.SaveRVF(), before);
  EXPECT_EQ(Numbers().last(), "10.");
  ExpectLaidOutAsAWhole("after undo");
  ed.Redo();
  EXPECT_EQ(ed.SaveRVF(), after);
  ExpectLaidOutAsAWhole("after redo");
}

// Moving list paragraphs levels in and out, range after range, renumbers them once per step: the numbers
// then are those of the whole list numbered afresh, the layout is a full layout's, and undo and redo give
// each state back byte for byte.
TEST_F(RVListNumbering, ChangingLevelsOfRangesNumbersAsTheWholeListWould) {
  AddList(40);
  TRVListInfo* list = ed.StyleSheet->ListStyles().Items(0);
  for (const char* format : {"%0:s.%1:s.", "%0:s.%1:s.%2:s."}) {
    TRVListLevel* level = list->Levels.Add();
    level->ListType = rvlstDecimal;
    level->FormatString = QString::fromLatin1(format);
  }
  list->Levels.Items(2)->Options = TRVListLevelOptions{rvloContinuous};
  ed.Format();
  const struct {
    int first, last, delta;
  } steps[] = {{3, 30, 1}, {10, 12, 1}, {5, 38, 1}, {0, 39, -1}, {20, 25, -1}, {14, 33, 1}};
  // The numbers equal those of the whole list numbered afresh, and the layout a full layout's.
  const auto expectNumberedAsAWhole = [&](const char* when) {
    const QStringList numbers = Numbers();
    TRVMarkerList* markers = data.GetMarkers(false);
    ASSERT_NE(markers, nullptr);
    markers->RecalcListCounters(0, 0, ed.StyleSheet.get());
    EXPECT_EQ(numbers, Numbers()) << when;
    ExpectLaidOutAsAWhole(when);
  };
  std::vector<QByteArray> states{ed.SaveRVF()};
  std::vector<QStringList> numbers{Numbers()};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.first);
    // Paragraph p is items 2p (its marker) and 2p + 1.
    data.SetSelectionBounds(2 * step.first + 1, 1, 2 * step.last + 1, 1);
    ed.ChangeListLevels(step.delta);
    expectNumberedAsAWhole("after the step");
    states.push_back(ed.SaveRVF());
    numbers.push_back(Numbers());
  }
  // Undo and redo put every marker back at once and number them once.
  for (size_t i = states.size() - 1; i > 0; --i) {
    ed.Undo();
    EXPECT_EQ(ed.SaveRVF(), states[i - 1]) << "undo to state " << i - 1;
    EXPECT_EQ(Numbers(), numbers[i - 1]) << "undo to state " << i - 1;
    expectNumberedAsAWhole("after undo");
  }
  for (size_t i = 1; i < states.size(); ++i) {
    ed.Redo();
    EXPECT_EQ(ed.SaveRVF(), states[i]) << "redo to state " << i;
    EXPECT_EQ(Numbers(), numbers[i]) << "redo to state " << i;
    expectNumberedAsAWhole("after redo");
  }
}

TEST_F(RVListNumbering, TextDeletedInsideOneListParagraphKeepsTheNumbers) {
  AddList(3);
  ed.Drag(3, 1, 3, 2);
  QTest::keyClick(&ed, Qt::Key_Delete);
  EXPECT_EQ(data.GetItemTextW(3), "2");
  EXPECT_EQ(Numbers(), QStringList({"1.", "2.", "3."}));
  ExpectLaidOutAsAWhole("after the deletion");
}

// A list paragraph as wide as the document asks for a whole new layout when its marker goes, but a second one
// as wide keeps the document's width, so only the paragraphs are laid out: the markers renumbered after them
// must still get their new widths.
TEST_F(RVListNumbering, KeysRemovingAMarkerBesideAnEquallyWideParagraphLayOutTheRenumberedMarkers) {
  struct TCase {
    const char* Name;
    bool ShortFirst;  // a short list paragraph before the two wide ones
    int ItemNo, Offs;
    Qt::Key Key;
  };
  const TCase cases[] = {
      {"delete joining the wide paragraph to the one above", true, 1, 2, Qt::Key_Delete},
      {"backspace after the wide paragraph's marker", false, 1, 0, Qt::Key_Backspace},
  };
  AddNumberedList(*ed.StyleSheet);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    data.Clear();
    auto listPara = [&] { data.SetListMarkerInfo(-1, 0, 0, 1, 0, false); };
    if (c.ShortFirst) {
      listPara();
      data.AddNL("a", 0, -1);
    }
    for (int i = 0; i < 2; ++i) {
      listPara();
      data.AddPictureEx("", Picture(300, 16), -1, rvvaBaseline);
    }
    for (int i = c.ShortFirst ? 4 : 3; i <= 10; ++i) {
      listPara();
      data.AddNL(QStringLiteral("p%1").arg(i), 0, -1);
    }
    ed.Format();
    ASSERT_EQ(Numbers().last(), "10.");
    const int leftBefore = (*data.DrawItems)[data.DrawItems->Count() - 1]->Left;
    const QByteArray before = ed.SaveRVF();
    ed.Caret(c.ItemNo, c.Offs);
    QTest::keyClick(&ed, c.Key);
    EXPECT_EQ(Numbers().last(), "9.");
    EXPECT_EQ((*data.DrawItems)[data.DrawItems->Count() - 1]->Left, leftBefore - 8) << "the last text moves left";
    ExpectLaidOutAsAWhole("after the key");
    ExpectUndoRedoLaidOutAsAWhole(before, ed.SaveRVF());
  }
}

TEST_F(RVListNumbering, DeletingASequenceItemLaysOutTheRenumberedOnesAfterIt) {
  // "Fig 1 a" .. "Fig 10 a": the number's width moves the text after it.
  for (int i = 1; i <= 10; ++i) {
    data.AddNL("Fig ", 0, 0);
    data.AddItem(QString(), std::make_unique<TRVSeqItemInfo>(&data, QStringLiteral("Fig"), rvseqDecimal, 0, 0, false));
    data.AddNL(" a", 0, -1);
  }
  ed.Format();
  const QByteArray before = ed.SaveRVF();
  ed.Drag(3, 1, 6, 1);
  QTest::keyClick(&ed, Qt::Key_Delete);
  ASSERT_EQ(data.ItemCount(), 27) << ed.Dump().toStdString();
  EXPECT_EQ(static_cast<TRVSeqItemInfo*>(data.GetItem(25))->Counter, 9);
  ExpectLaidOutAsAWhole("after the deletion");
  ExpectUndoRedoLaidOutAsAWhole(before, ed.SaveRVF());
}

TEST_F(RVListNumbering, AMarkerCopyStartsANewListItemWithoutTheOriginalsProtectionRestartOrHiding) {
  AddList(2);
  data.SetListMarkerInfo(0, 0, 0, 4, 0, true);
  auto* first = static_cast<TRVMarkerItemInfo*>(data.GetItem(0));
  first->DeleteProtect = true;
  first->Tag = QStringLiteral("tagged");
  ed.Format();
  const QByteArray before = ed.SaveRVF();
  bool fullReformat = false;
  data.BeginUndoSequence(rvutInsert, true);
  // From an item inside the paragraph: the marker that starts it is copied.
  ASSERT_TRUE(data.InsertMarkerCopy(1, 2, true, true, fullReformat));
  data.EndUndoSequence();
  auto* copy = dynamic_cast<TRVMarkerItemInfo*>(data.GetItem(2));
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, first);
  EXPECT_EQ(copy->ListNo, 0);
  EXPECT_EQ(copy->Level, 0);
  EXPECT_FALSE(copy->DeleteProtect || copy->Reset || copy->Hidden);
  EXPECT_EQ(copy->Tag, TRVTag(QStringLiteral("tagged")));
  EXPECT_EQ(copy->Counter, 5);
  EXPECT_EQ(data.GetMarkers(false)->Count(), 3);
  data.Change();
  ExpectUndoRedo(ed, before, ed.SaveRVF());
}

TEST_F(RVListNumbering, NoMarkerCopyWithoutAVisibleMarker) {
  AddList(1);
  data.AddNL("plain", 0, 0);
  ed.Format();
  const int count = data.ItemCount();
  bool fullReformat = false;
  EXPECT_FALSE(data.InsertMarkerCopy(-1, 0, false, true, fullReformat));
  EXPECT_FALSE(data.InsertMarkerCopy(2, 3, false, true, fullReformat)) << "a paragraph without a marker";
  static_cast<TRVMarkerItemInfo*>(data.GetItem(0))->Hidden = true;
  EXPECT_FALSE(data.InsertMarkerCopy(1, 2, true, true, fullReformat)) << "a hidden marker skipped";
  EXPECT_EQ(data.ItemCount(), count);
  EXPECT_TRUE(data.InsertMarkerCopy(1, 2, false, true, fullReformat)) << "a hidden marker copied";
  EXPECT_FALSE(static_cast<TRVMarkerItemInfo*>(data.GetItem(2))->Hidden);
}

}  // namespace
}  // namespace tavrino::rv::test
