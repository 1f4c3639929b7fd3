/*
 * Checks the draw item classes, the list that holds them and the placing of a line beside floating
 * items. The list owns its items and can mark a run of them for deletion, which later inserts fill
 * in place until DeleteMarked removes what is left. Scans over the list find floats that reach
 * down into a given line, and TRVFloatingDrawItems collects such floats as plain pointers.
 * AdjustLineSize then uses that collection to move or narrow a line, which a table of cases covers
 * in both its deleting and its masking mode.
 */
#include "richtext/layout/rvdrawlines.h"

#include <gtest/gtest.h>

#include "richtext/base/rvclasses.h"
#include "richtext/base/rvstrings.h"
#include "testsupport.h"

using namespace tavrino::rv;

namespace {

// Only the type and the box of the floating object are filled in; the item's own position, number
// and FromNewLine keep their defaults, and a test that needs them sets them itself.
std::unique_ptr<TRVFloatingDrawLineInfo> Float(TRVDItemFloatingType type, int left, int top, int width, int height) {
  auto f = std::make_unique<TRVFloatingDrawLineInfo>();
  f->FloatType = type;
  f->FloatLeft = left;
  f->FloatTop = top;
  f->FloatWidth = width;
  f->FloatHeight = height;
  return f;
}

TEST(RVDrawItems, PropertiesWithoutAFieldReadZeroAndIgnoreWrites) {
  TRVDrawLineInfo plain(5, 6, 7, 8, 3, true);
  plain.SetSpaceAtLeft(4);
  plain.SetExtraSpaceAbove(4);
  plain.SetExtraSpaceBelow(4);
  // Each setter was given 4, so a value stored by any of the three would make the sum differ from
  // 0.
  EXPECT_EQ(plain.GetSpaceAtLeft() + plain.GetExtraSpaceAbove() + plain.GetExtraSpaceBelow(), 0);
  EXPECT_EQ(plain.ObjectLeft(), 5);
  EXPECT_EQ(plain.ObjectHeight(), 8);

  // This class has room for two of the three values, so the 9 written as extra space above is
  // dropped.
  TRVSimpleLineHeightDrawLineInfo simple;
  simple.SetSpaceAtLeft(2);
  simple.SetExtraSpaceBelow(3);
  simple.SetExtraSpaceAbove(9);
  EXPECT_EQ(simple.GetSpaceAtLeft(), 2);
  EXPECT_EQ(simple.GetExtraSpaceBelow(), 3);
  EXPECT_EQ(simple.GetExtraSpaceAbove(), 0);

  auto f = Float(rvdifRight, 50, 60, 70, 80);
  // Changing the item's own data and size must not touch the floating box: the object getters
  // still answer from the Float fields, with the right edge at 50 + 70 = 120 and the bottom at 60
  // + 80 = 140.
  f->SetData(1, 2, 0, false);
  f->SetSize(0, 1);
  EXPECT_EQ(f->ObjectLeft(), 50);
  EXPECT_EQ(f->ObjectTop(), 60);
  EXPECT_EQ(f->ObjectWidth(), 70);
  EXPECT_EQ(f->ObjectHeight(), 80);
  EXPECT_EQ(f->FloatRight(), 120);
  EXPECT_EQ(f->FloatBottom(), 140);
}

TEST(RVDrawLines, MarkedRunIsFilledInPlaceAndTheRestRemoved) {
  TRVDrawLines lines;
  for (int i = 0; i < 5; ++i) lines.Add(std::make_unique<TRVDrawLineInfo>(0, i * 10, 1, 1, i, true));
  // Both bounds are included, so items 1, 2 and 3 go. Their slots stay in the list as null, which
  // keeps the count at 5 and the index of item 4 unchanged.
  lines.MarkForDelete(1, 3);
  EXPECT_EQ(lines[1], nullptr);
  EXPECT_EQ(lines.Count(), 5);

  // The insert takes the first marked slot instead of shifting the list, so the run shrinks to
  // slots 2 and 3.
  lines.Insert(1, std::make_unique<TRVDrawLineInfo>(0, 0, 1, 1, 100, true));
  EXPECT_EQ(lines.StartDeletedIndex(), 2);
  EXPECT_EQ(lines.DeletedCount(), 2);
  try {
    // The run starts at 2, so 3 is not the slot to be filled next. The failed insert must leave
    // the run as it was, because the checks below go on from it.
    lines.Insert(3, std::make_unique<TRVDrawLineInfo>());
    FAIL() << "an insert away from the marked run must fail";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Assertion failure"));
  }
  // Deleting just before the run makes the slot part of it.
  lines.Delete(1);
  EXPECT_EQ(lines.StartDeletedIndex(), 1);
  EXPECT_EQ(lines.DeletedCount(), 3);
  // The three null slots are taken out together, which leaves the first and the last of the five
  // original items.
  lines.DeleteMarked();
  ASSERT_EQ(lines.Count(), 2);
  EXPECT_EQ(lines[0]->ItemNo, 0);
  EXPECT_EQ(lines[1]->ItemNo, 4);
  // Without a run an insert is an ordinary one.
  lines.Insert(1, std::make_unique<TRVDrawLineInfo>(0, 0, 1, 1, 7, false));
  EXPECT_EQ(lines[1]->ItemNo, 7);
  EXPECT_EQ(lines.Count(), 3);
}

TEST(RVDrawLines, FloatScansStopAtALineNoFloatReachesInto) {
  // Line 1: a float reaching y 100; line 2 (reached by it); line 3 without FloatingAboveUsed; line 4.
  TRVDrawLines lines;
  auto f = Float(rvdifLeft, 0, 0, 50, 100);
  f->FromNewLine = true;
  lines.Add(std::move(f));                                                // 0
  lines.Add(std::make_unique<TRVDrawLineInfo>(50, 0, 10, 10, 1, false));  // 1
  auto l2 = std::make_unique<TRVDrawLineInfo>(50, 20, 10, 10, 2, true);
  // The flag says that a float from above reaches into this line, and it is what lets a scan from
  // further down go on past the line towards the float.
  l2->FloatingAboveUsed = true;
  lines.Add(std::move(l2));                                               // 2
  lines.Add(std::make_unique<TRVDrawLineInfo>(0, 40, 10, 10, 3, true));   // 3
  lines.Add(std::make_unique<TRVDrawLineInfo>(0, 60, 10, 10, 4, true));   // 4

  // The result is the index of the float's draw item, or -1 when the scan finds none.
  EXPECT_EQ(lines.FindFirstFloatingAboveDrawItem(2, 0, 0, false), 0);
  EXPECT_EQ(lines.FindFirstFloatingAboveDrawItem(3, 0, 0, false), 0);  // line 3's walk passes line 2
  EXPECT_EQ(lines.FindFirstFloatingAboveDrawItem(4, 0, 0, false), -1);  // stops at line 3
  EXPECT_EQ(lines.FindFirstFloatingAboveDrawItem(3, 0, 101, true), -1);  // the float ends above 101
  EXPECT_EQ(lines.FindFirstFloatingAboveDrawItem(3, 1, 0, false), -1);  // not before minIndex

  TRVIntegerList found;
  lines.AssignFloatingCrossingY(101, 3, found);  // bottom 100 >= 101 - 1
  EXPECT_EQ(found.Values(), std::vector<int32_t>{0});
  TRVFloatingDrawItems floats;
  floats.FillFloatingAboveDrawItem(2, lines);
  ASSERT_EQ(floats.Count(), 1);
  EXPECT_EQ(floats.GetFloatBottom(), 100);
  // The float ends at 100 and is dropped at 101, though the crossing search above still accepted
  // it there with its tolerance of one pixel. An empty collection reports a bottom of 0.
  floats.RemoveNonOverlapping(101);
  EXPECT_EQ(floats.Count(), 0);
  EXPECT_EQ(floats.GetFloatBottom(), 0);
}

// The paragraph runs from x 10 to 410; the line's top is y 0.
TEST(RVFloatingItems, AdjustLineSize) {
  // With a float of 100 at the left edge, the line starts at 10 + 100 = 110 and keeps 410 - 110 =
  // 300. A minimum width of 50 fits there, but 350 does not, so the line goes one pixel below the
  // float's bottom, to 80 + 1 = 81, with the full 400.
  struct Case {
    const char* name;
    std::vector<std::tuple<TRVDItemFloatingType, int, int, int, int>> floats;  // type, left, top, width, height
    int minWidth;
    bool clearLeft, clearRight, ignoreFirst;
    int y, left, width;  // expected
  };
  const std::vector<Case> cases = {
      {"no floats", {}, 50, false, false, false, 0, 10, 400},
      {"narrow line beside a left float", {{rvdifLeft, 10, 0, 100, 80}}, 50, false, false, false, 0, 110, 300},
      {"wide line below the float", {{rvdifLeft, 10, 0, 100, 80}}, 350, false, false, false, 81, 10, 400},
      {"float ending above the line", {{rvdifLeft, 10, -90, 100, 80}}, 50, false, false, false, 0, 10, 400},
      {"right float", {{rvdifRight, 310, 0, 100, 80}}, 50, false, false, false, 0, 10, 300},
      {"right float left of the line start", {{rvdifRight, 0, 0, 100, 30}}, 0, false, false, false, 31, 10, 400},
      {"both sides", {{rvdifLeft, 10, 0, 100, 50}, {rvdifRight, 310, 0, 100, 80}}, 150, false, false, false, 0,
       110, 200},
      {"both sides, too narrow beside the right one",
       {{rvdifLeft, 10, 0, 100, 50}, {rvdifRight, 310, 0, 100, 80}},
       250, false, false, false, 81, 10, 400},
      {"clear left", {{rvdifLeft, 10, 0, 100, 80}}, 50, true, false, false, 81, 10, 400},
      {"clear left ignores a float of this line", {{rvdifLeft, 10, 0, 100, 80}}, 50, true, false, true, 0, 110, 300},
      {"clear right", {{rvdifRight, 310, 0, 100, 80}}, 50, false, true, false, 81, 10, 400},
      {"an earlier left float reaching further right",
       {{rvdifLeft, 10, 0, 200, 60}, {rvdifLeft, 10, 0, 100, 30}},
       50, false, false, false, 61, 10, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::unique_ptr<TRVFloatingDrawLineInfo>> owned;
    for (bool allowDelete : {true, false}) {
      // Both collections are rebuilt for each mode, because the call may remove entries and the
      // pointers must refer to the items just created.
      TRVFloatingDrawItems floats, ignore;
      owned.clear();
      for (auto [type, l, t, w, h] : c.floats) {
        owned.push_back(Float(type, l, t, w, h));
        floats.Add(owned.back().get());
      }
      if (c.ignoreFirst) ignore.Add(owned.front().get());
      // These three are input and output: they start as the full paragraph, 10 to 410 at y 0, and
      // come back as the place found for the line.
      int y = 0, left = 10, width = 400;
      floats.AdjustLineSize(10, c.minWidth, 410, y, left, width, allowDelete, c.clearLeft, c.clearRight, &ignore);
      EXPECT_EQ(y, c.y) << "allowDelete " << allowDelete;
      EXPECT_EQ(left, c.left) << "allowDelete " << allowDelete;
      EXPECT_EQ(width, c.width) << "allowDelete " << allowDelete;
      // Masking keeps every entry; deleting drops those ending above the line.
      if (!allowDelete) EXPECT_EQ(floats.Count(), static_cast<int>(c.floats.size()));
      else
        for (int i = 0; i < floats.Count(); ++i) EXPECT_GE(floats[i]->FloatBottom(), y);
    }
  }
}

}  // namespace
