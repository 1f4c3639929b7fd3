/*
 * Checks the integer list's rules on range, duplicates, sorting, copying and streaming, and the
 * tab-stop list's notices to its owner. A value on its way in has to pass the range and the
 * duplicate rule, and a sorted list then picks the position itself. Most tests fill a list through
 * Fill, provoke a refusal through Raised and then compare Values(), to show that the refused call
 * left nothing behind.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "controls/base/integerlist.h"

namespace tavrino::rz {
namespace {

std::vector<int> Fill(TRzIntegerList& list, std::initializer_list<int> values) {
  for (int v : values) list.Add(v);
  return list.Values();
}

// Runs f and returns the message of the E it throws. If nothing is thrown the fixed text makes the
// comparison fail readably; an exception of another type passes through and fails the test.
template <class E, class F>
QString Raised(F f) {
  try {
    f();
  } catch (const E& e) {
    return e.Message();
  }
  return QStringLiteral("nothing raised");
}

TEST(IntegerList, RangeIsOffWhileMinEqualsMaxAndChecksEveryStore) {
  TRzIntegerList list;
  // Raises Max from 0 to 5 as well, so both bounds are equal and -1 and 1000 are accepted.
  list.SetMin(5);
  list.SetMax(5);
  EXPECT_EQ(Fill(list, {-1, 1000}), (std::vector<int>{-1, 1000}));

  TRzIntegerList ranged;
  // Min is still 0, so the range becomes 0..10 and is in force, because the bounds now differ.
  ranged.SetMax(10);
  ranged.Add(3);
  EXPECT_EQ(Raised<EOutOfRange>([&] { ranged.Add(11); }), QStringLiteral("Value must be within 0..10"));
  EXPECT_EQ(Raised<EOutOfRange>([&] { ranged.Put(0, -1); }), QStringLiteral("Value must be within 0..10"));
  EXPECT_EQ(Raised<EOutOfRange>([&] { ranged.Insert(0, 12); }), QStringLiteral("Value must be within 0..10"));
  EXPECT_EQ(ranged.Values(), std::vector<int>{3});
}

TEST(IntegerList, NewBoundsDragTheOtherAlongAndRefuseHeldValues) {
  TRzIntegerList list;
  // Max was 0, below the new minimum, and is pulled up to 3. Setting Max to -1 then pulls Min down
  // the same way.
  list.SetMin(3);
  EXPECT_EQ(list.Max(), 3);
  list.SetMax(-1);
  EXPECT_EQ(list.Min(), -1);
  EXPECT_EQ(list.Max(), -1);

  TRzIntegerList held;
  Fill(held, {2, 8});
  // 2 lies below 3, and in the next call 8 lies above 7. Both calls are refused before a bound
  // changes.
  EXPECT_EQ(Raised<EOutOfRange>([&] { held.SetMin(3); }),
            QStringLiteral("Unable to set new minimum value.\rList contains values below 3"));
  EXPECT_EQ(Raised<EOutOfRange>([&] { held.SetMax(7); }),
            QStringLiteral("Unable to set new maximum value.\rList contains values above 7"));
  EXPECT_EQ(held.Min(), 0);
  EXPECT_EQ(held.Max(), 0);
}

TEST(IntegerList, DuplicateRules) {
  TRzIntegerList sorted;
  sorted.SetSorted(true);
  Fill(sorted, {1, 5, 9});
  // By default a duplicate is dropped silently, and a sorted list returns the index of the value
  // it already holds. The result of Add therefore does not show whether something was stored.
  EXPECT_EQ(sorted.Add(5), 1);
  EXPECT_EQ(sorted.Count(), 3);
  EXPECT_EQ(sorted.Add(6), 2);
  EXPECT_EQ(sorted.Values(), (std::vector<int>{1, 5, 6, 9}));

  sorted.SetDuplicates(dupError);
  EXPECT_EQ(Raised<EListError>([&] { sorted.Add(9); }), QStringLiteral("Duplicates not allowed"));
  sorted.SetDuplicates(dupAccept);
  EXPECT_EQ(sorted.Add(5), 1);  // before the equal value
  EXPECT_EQ(sorted.Values(), (std::vector<int>{1, 5, 5, 6, 9}));

  TRzIntegerList unsorted;
  Fill(unsorted, {7});
  EXPECT_EQ(unsorted.Add(7), 1);  // the former count, and nothing stored
  EXPECT_EQ(unsorted.Count(), 1);
  unsorted.SetDuplicates(dupAccept);
  unsorted.Add(7);
  EXPECT_EQ(unsorted.Values(), (std::vector<int>{7, 7}));
}

TEST(IntegerList, InsertAndSortingRules) {
  TRzIntegerList list;
  Fill(list, {9, 1, 5});
  // An index equal to the count, here 3, appends.
  list.Insert(3, 4);
  EXPECT_EQ(list.Values(), (std::vector<int>{9, 1, 5, 4}));
  // The count is now 4, so inserting at 4 would still be valid but 5 is not; for reading, 4 is
  // already out of bounds.
  EXPECT_EQ(Raised<EListError>([&] { list.Insert(5, 2); }), QStringLiteral("List index out of bounds (5)"));
  EXPECT_EQ(Raised<EListError>([&] { list.Items(4); }), QStringLiteral("List index out of bounds (4)"));

  list.SetSorted(true);
  EXPECT_EQ(list.Values(), (std::vector<int>{1, 4, 5, 9}));
  EXPECT_EQ(list.IndexOf(5), 2);
  EXPECT_EQ(list.IndexOf(6), -1);
  // A position cannot be chosen while sorting is on. Turning it off keeps the present order and
  // allows Put to break it.
  EXPECT_EQ(Raised<EListError>([&] { list.Insert(0, 2); }), QStringLiteral("Operation not allowed on sorted list"));
  list.SetSorted(false);
  list.Put(0, 20);  // no re-sorting
  EXPECT_EQ(list.Values(), (std::vector<int>{20, 4, 5, 9}));

  TRzIntegerList copy;
  copy.SetSorted(true);
  // The values arrive as 20, 4, 5, 9 and are put in order by the receiver's own sorting, so the
  // same four values stand in a different order and Equals answers False.
  copy.Assign(list);
  EXPECT_EQ(copy.Values(), (std::vector<int>{4, 5, 9, 20}));
  EXPECT_FALSE(copy.Equals(list));
  copy.Assign(copy);  // a list given itself keeps its values
  EXPECT_EQ(copy.Count(), 4);
}

// Copying values in is all or nothing: a value the receiver refuses part-way (out of its range, or a
// duplicate of a dupError list) leaves the receiver as it was, and a tab-stop list's owner hears nothing.
TEST(IntegerList, CopyingInARefusedValueLeavesTheListAsItWas) {
  TRzIntegerList ranged;
  ranged.SetMax(10);
  Fill(ranged, {1, 2});
  TRzIntegerList source;
  // 3 would fit and comes first, so this shows that values accepted before the refused 20 are
  // taken back too.
  Fill(source, {3, 20});
  EXPECT_EQ(Raised<EOutOfRange>([&] { ranged.Assign(source); }), QStringLiteral("Value must be within 0..10"));
  EXPECT_EQ(ranged.Values(), (std::vector<int>{1, 2}));
  EXPECT_THROW(ranged.AddIntegers(source), EOutOfRange);
  EXPECT_EQ(ranged.Values(), (std::vector<int>{1, 2}));

  TRzIntegerList strict;
  strict.SetSorted(true);
  strict.SetDuplicates(dupError);
  Fill(strict, {5});
  TRzIntegerList twice;
  twice.SetDuplicates(dupAccept);
  // No value clashes with the 5 already held; the second 7 clashes with the first, which has only
  // just been added.
  Fill(twice, {1, 7, 7});
  EXPECT_EQ(Raised<EListError>([&] { strict.AddIntegers(twice); }), QStringLiteral("Duplicates not allowed"));
  EXPECT_EQ(strict.Values(), std::vector<int>{5});

  TRzTabStopList stops;
  int told = 0;
  stops.Add(8);
  // Set after the 8 was added, so the counter sees only what Assign does.
  stops.OnChanged = [&] { ++told; };
  TRzIntegerList lowest;
  Fill(lowest, {16, INT_MIN});
  EXPECT_THROW(stops.Assign(lowest), EOutOfRange);
  EXPECT_EQ(stops.Values(), std::vector<int>{8});
  EXPECT_EQ(told, 0);
}

// The form stream holds "Min" and "Max" only when not 0 and "Integers" only with values; read back, the
// bounds are in force, unchecked, before the values are added under the reader's own rules.
TEST(IntegerList, StreamsItsBoundsBeforeItsValues) {
  const auto stream = [](const TRzIntegerList& list) {
    QByteArray bytes;
    TComponentWriter w(bytes);
    TRzIntegerList::StreamProperties().Write(list, w);
    return bytes;
  };
  TRzIntegerList empty;
  EXPECT_TRUE(stream(empty).isEmpty());

  TRzIntegerList plain;
  Fill(plain, {9, -3});
  // The expected bytes are written by hand with the same writer: no bounds, as both are 0, and the
  // values in list order.
  QByteArray expected;
  TComponentWriter w(expected);
  w.WritePropName("Integers");
  w.WriteListBegin();
  w.WriteInteger(9);
  w.WriteInteger(-3);
  w.WriteListEnd();
  EXPECT_EQ(stream(plain), expected);

  TRzIntegerList bounded;
  bounded.SetMax(10);
  bounded.SetMin(2);
  Fill(bounded, {10, 2, 5});
  QByteArray bytes = stream(bounded);
  // Write does not put the end mark after the properties, so it is added here for the reader,
  // which has consumed it when AtEnd is checked.
  bytes.append('\0');  // the end of the properties
  TRzIntegerList read;
  read.SetSorted(true);
  read.SetMin(-10);
  read.SetMax(-1);
  // Reading also replaces what was held: -5 is gone from the values afterwards.
  Fill(read, {-5});  // a held value the streamed minimum is not checked against
  TComponentReader r(bytes);
  TRzIntegerList::StreamProperties().Read(read, r);
  EXPECT_TRUE(r.AtEnd());
  EXPECT_EQ(read.Min(), 2);
  EXPECT_EQ(read.Max(), 10);
  EXPECT_EQ(read.Values(), (std::vector<int>{2, 5, 10})) << "added under the reader's sorting";
  EXPECT_EQ(Raised<EOutOfRange>([&] { read.Add(11); }), QStringLiteral("Value must be within 2..10"));
}

TEST(TabStopList, TakesEveryValueButTheLowestAndTellsItsListBox) {
  TRzTabStopList stops;
  int notices = 0;
  stops.OnChanged = [&] { ++notices; };
  EXPECT_EQ(Raised<EOutOfRange>([&] { stops.Add(INT_MIN); }),
            QStringLiteral("Value must be within -2147483647..2147483647"));
  // The list goes from {INT_MAX} to {-INT_MAX, INT_MAX}, then {-INT_MAX, 3}, then {3}, with one
  // notice for each step. The refused Add above gave none.
  stops.Add(INT_MAX);
  stops.Insert(0, -INT_MAX);
  stops.Put(1, 3);
  stops.Delete(0);
  EXPECT_EQ(notices, 4);
  stops.Clear();  // only the four operations tell
  EXPECT_EQ(notices, 4);
}

}  // namespace
}  // namespace tavrino::rz
