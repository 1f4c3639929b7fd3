/*
 * Exercises the integer and colour lists, the owning pointer list, the memory stream and the
 * number and text conversions that the rich-text code is built on. The list tests build small
 * lists, change them and compare the raw values or a count of destroyed objects. The stream tests
 * follow how size, position and capacity change separately, so the order of the calls inside a
 * test matters: a step often starts from the position that the step before it left. The conversion
 * tests pin exact texts, accepted inputs and error messages, with the float cases run under two
 * numeric locales.
 */
#include "richtext/base/rvclasses.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <optional>

#include "richtext/base/rvstrings.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rv;

namespace {

TEST(RVIntegerList, MapsAndUniqueValues) {
  TRVIntegerList empty;
  EXPECT_TRUE(empty.IsIdentityMap());
  // With no element to contradict them, both checks hold for an empty list, whatever value is
  // asked about.
  EXPECT_TRUE(empty.AreAllEqualTo(7));

  TRVIntegerList list = TRVIntegerList::CreateEx(3, 5);
  EXPECT_EQ(list.Values(), (std::vector<int32_t>{5, 5, 5}));
  EXPECT_TRUE(list.AreAllEqualTo(5));
  // AddUnique returns the index of the value, found or added. The first 5 is at index 0, so
  // nothing is appended; 9 is new and lands at index 3.
  EXPECT_EQ(list.AddUnique(5), 0);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.AddUnique(9), 3);
  EXPECT_FALSE(list.AreAllEqualTo(5));

  TRVIntegerList map;
  for (int v : {2, 0, 1}) map.Add(v);
  EXPECT_FALSE(map.IsIdentityMap());
  TRVIntegerList reverse = TRVIntegerList::CreateEx(3, -1);
  // For each index i the reverse map gets i at position map[i]: map {2, 0, 1} gives reverse[2] =
  // 0, reverse[0] = 1 and reverse[1] = 2, so {1, 2, 0}. The target must already have room for
  // these positions, which is why it is created with three elements.
  map.FillReverseMap(reverse);
  EXPECT_EQ(reverse.Values(), (std::vector<int32_t>{1, 2, 0}));
  TRVIntegerList copy = TRVIntegerList::CreateCopy(map);
  copy.Sort();
  EXPECT_TRUE(copy.IsIdentityMap());
  copy.Fill(4);
  EXPECT_TRUE(copy.AreAllEqualTo(4));
  // InitWith takes the value first and the count second, the other way round from CreateEx, and
  // drops the four-filled contents.
  copy.InitWith(-2, 2);
  EXPECT_EQ(copy.Values(), (std::vector<int32_t>{-2, -2}));
  EXPECT_THROW(copy.Insert(5, 1), EDaruZadeError);
  // The list now holds two elements, so index 2 is the first one out of range.
  EXPECT_THROW(copy[2], EDaruZadeError);
  EXPECT_THROW(copy.Delete(-1), EDaruZadeError);
  TRVIntegerList tooShort;
  EXPECT_THROW(map.FillReverseMap(tooShort), EDaruZadeError);
}

TEST(RVColorList, KeepsNoDuplicatesAndNoNone) {
  TRVColorList colors;
  colors.AddUnique(clRed);
  colors.AddUnique(clNone);
  colors.AddUnique(clRed);
  colors.AddUnique(clWindow);
  EXPECT_EQ(colors.Values(), (std::vector<int32_t>{clRed, clWindow}));
}

// Counts destructions through a pointer to the test's own counter, so the counter must be declared
// before the list and outlive it.
struct Tracked {
  explicit Tracked(int v, int* freed) : Value(v), Freed(freed) {}
  ~Tracked() { ++*Freed; }
  int Value;
  int* Freed;
};

TEST(RVList, OwnsItsObjects) {
  int freed = 0;
  {
    TRVList<Tracked> list;
    for (int v : {30, 10, 20}) list.Add(std::make_unique<Tracked>(v, &freed));
    // Deleting index 0 destroys 30. DeleteAsPointer(0) then takes 10 out without destroying it,
    // which leaves 20 as the one element in the list.
    list.Delete(0);
    EXPECT_EQ(freed, 1);
    std::unique_ptr<Tracked> kept = list.DeleteAsPointer(0);
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(kept->Value, 10);
    EXPECT_EQ(list.Count(), 1);
    // A failed deletion must leave the list alone: the counter is still 1 after both exceptions.
    EXPECT_THROW(list.Delete(1), EDaruZadeError);
    EXPECT_THROW(list.DeleteAsPointer(-1), EDaruZadeError);
    EXPECT_EQ(freed, 1);
  }
  EXPECT_EQ(freed, 3);  // the kept one and the one the list still held
}

TEST(RVList, FindsInASortedList) {
  int freed = 0;
  TRVList<Tracked> list;
  for (int v : {1, 3, 5, 7, 9}) list.Add(std::make_unique<Tracked>(v, &freed));
  // The sign tells on which side of the key an element lies. For key 4 the results are -3, -1, 1,
  // 3 and 5, never zero, so Find answers -1.
  std::function<int(const Tracked*, const int&)> cmp = [](const Tracked* t, const int& key) { return t->Value - key; };
  EXPECT_EQ(list.Find(7, cmp), 3);
  EXPECT_EQ(list.Find(1, cmp), 0);
  EXPECT_EQ(list.Find(4, cmp), -1);
  // The searches come before this call, while the values still stand in ascending order;
  // afterwards just the number of elements is compared.
  list.SortPointers();
  EXPECT_EQ(list.Count(), 5);
  list.Clear();
  EXPECT_EQ(freed, 5);
}

TEST(RVMemoryStream, GrowsInQuarterMegabyteSteps) {
  TRVMemoryStream s;
  const char byte = 'x';
  EXPECT_EQ(s.Write(&byte, 1), 1);
  EXPECT_EQ(s.Capacity(), 262144);
  s.Clear();
  EXPECT_EQ(s.Capacity(), 0);
  // One byte more than a single step of 262144 needs a second step, so the capacity becomes
  // 524288.
  std::vector<char> block(262145, 'a');
  EXPECT_EQ(s.Write(block.data(), static_cast<int32_t>(block.size())), 262145);
  EXPECT_EQ(s.Capacity(), 524288);
  // Setting the size it already has reallocates to exactly that size.
  s.SetSize(s.Size());
  EXPECT_EQ(s.Capacity(), 262145);
  s.SetSize(0);
  EXPECT_EQ(s.Capacity(), 0);
  EXPECT_EQ(s.Memory(), nullptr);
  EXPECT_EQ(s.Position(), 0);
}

TEST(RVMemoryStream, SeeksWithoutClampingAndReadsWhatIsLeft) {
  TRVMemoryStream s;
  EXPECT_EQ(s.Seek(10, TRVMemoryStream::soBeginning), 10);
  char buf[8] = {};
  EXPECT_EQ(s.Read(buf, 1), 0);
  // The position may lie past the end. Writing one byte at 10 makes the stream 11 bytes long, with
  // the gap before it included.
  EXPECT_EQ(s.Write("z", 1), 1);
  EXPECT_EQ(s.Size(), 11);
  EXPECT_EQ(s.Seek(-3, TRVMemoryStream::soEnd), 8);
  // From position 8 of 11 just three bytes are left, so the read is short and the z from offset 10
  // ends up in buf[2].
  EXPECT_EQ(s.Read(buf, 8), 3);
  EXPECT_EQ(buf[2], 'z');
  // The read left the position at 11, and 11 - 20 = -9 is kept as it is. Reads and writes at a
  // negative position transfer nothing.
  EXPECT_EQ(s.Seek(-20, TRVMemoryStream::soCurrent), -9);
  EXPECT_EQ(s.Read(buf, 1), 0);
  EXPECT_EQ(s.Write("q", 1), 0);
  EXPECT_EQ(s.Seek(0, 7), -9);  // unknown origin leaves the position
  s.SetPosition(0);
  EXPECT_EQ(s.Write("ab", -1), 0);
  EXPECT_EQ(s.Write("", 0), 0);
}

// Writing past the end leaves a gap that becomes part of the stream: it holds zeros, never the bytes a
// shrunk stream or the heap had there before, which would otherwise go into the saved file.
TEST(RVMemoryStream, AGapLeftByWritingPastTheEndHoldsZeros) {
  TRVMemoryStream s;
  const QByteArray old(20, 'x');
  s.Write(old);
  s.SetSize(5);
  // Offsets 5 to 9 held x before the stream was shrunk to 5, so stale bytes would show up here.
  s.Seek(10, TRVMemoryStream::soBeginning);
  ASSERT_EQ(s.Write("z", 1), 1);
  EXPECT_EQ(s.Bytes(), QByteArray("xxxxx") + QByteArray(5, '\0') + 'z');
  // Growing through SetSize likewise.
  s.SetSize(2);
  s.SetSize(8);
  EXPECT_EQ(s.Bytes(), QByteArray("xx") + QByteArray(6, '\0'));
  TRVMemoryStream fresh;
  // The gap is longer than one capacity step of 262144 bytes, so the zeros have to reach into the
  // second step too.
  fresh.Seek(300000, TRVMemoryStream::soBeginning);
  ASSERT_EQ(fresh.Write("z", 1), 1);
  EXPECT_EQ(fresh.Bytes().left(300000), QByteArray(300000, '\0'));
}

TEST(RVMemoryStream, LoadsAndSavesKeepingThePosition) {
  QByteArray bytes("hello");
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  // The source stands at 3, yet all five bytes arrive: loading starts from the beginning of the
  // source.
  in.seek(3);
  TRVMemoryStream s;
  s.Seek(2, TRVMemoryStream::soBeginning);
  s.LoadFromStream(in);
  EXPECT_EQ(s.Bytes(), QByteArray("hello"));
  EXPECT_EQ(s.Position(), 2);
  s.Seek(9, TRVMemoryStream::soBeginning);
  QByteArray shorter("ab");
  QBuffer in2(&shorter);
  in2.open(QIODevice::ReadOnly);
  s.LoadFromStream(in2);
  EXPECT_EQ(s.Position(), 2);  // moved to the new end

  const QString file = tavrino::test::TempRoot() + QStringLiteral("/memstream.bin");
  s.SaveToFile(file);
  TRVMemoryStream back;
  back.LoadFromFile(file);
  EXPECT_EQ(back.Bytes(), QByteArray("ab"));
  EXPECT_THROW(back.LoadFromFile(file + QStringLiteral(".missing")), EStreamError);
}

TEST(NumberText, FormatsForTheTextFormats) {
  EXPECT_EQ(IntToHexA(255, 4), QByteArray("00FF"));
  // The second argument is a minimum number of digits. A negative number is written as its 32
  // bits, and the eight digits are not cut down to two.
  EXPECT_EQ(IntToHexA(-1, 2), QByteArray("FFFFFFFF"));
  EXPECT_EQ(IntToHexA(0xABC, 40), QByteArray("ABC"));
  EXPECT_EQ(IntToHexA(0, 0), QByteArray("0"));
  EXPECT_EQ(IntToStrA(-12), QByteArray("-12"));
  EXPECT_EQ(IntToStrA(0), QByteArray("0"));
  // The values sit on both sides of the switch to an exponent: 15 digits before the point are
  // written out while 1E15 is not, and 0.00001 is written out while 1.5E-7 is not. A third shows
  // the limit of 15 significant digits.
  struct Case {
    double value;
    const char* text;
  } floats[] = {{0, "0"},           {1.5, "1.5"},         {-0.25, "-0.25"},     {100, "100"},
                {1e20, "1E20"},     {1.5e-7, "1.5E-7"},   {0.00001, "0.00001"}, {123456789012345, "123456789012345"},
                {1e15, "1E15"},     {1.0 / 3, "0.333333333333333"}};
  // The same under a locale of decimal commas, which the application takes from its environment.
  for (const bool comma : {false, true}) {
    SCOPED_TRACE(comma ? "comma locale" : "C locale");
    // The optional lets the comma pass alone create the locale object, which is destroyed at the
    // end of that pass.
    std::optional<tavrino::test::CommaNumericLocale> locale;
    if (comma) locale.emplace();
    for (const Case& c : floats) {
      EXPECT_EQ(FloatToStrA(c.value), QByteArray(c.text)) << c.text;
      EXPECT_EQ(FloatToStrA(StrToFloatA(c.text)), QByteArray(c.text)) << c.text;
    }
  }
}

TEST(NumberText, ParsesOrFailsLikeTheRunTimeLibrary) {
  EXPECT_EQ(StrToIntA("42"), 42);
  EXPECT_EQ(StrToIntA(" -7"), -7);
  EXPECT_EQ(StrToIntA("$FF"), 255);
  EXPECT_EQ(StrToIntA("-2147483648"), INT32_MIN);
  // 2147483648 is one above the largest 32-bit value. A trailing space is an error although a
  // leading one is accepted above.
  for (const char* bad : {"", "12a", "2147483648", "1 ", "-", "$"}) {
    EXPECT_THROW(StrToIntA(bad), EConvertError) << bad;
    EXPECT_EQ(StrToIntDefA(bad, -5), -5) << bad;
  }
  try {
    StrToIntA("x1");
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("'x1' is not a valid integer value"));
  }
  EXPECT_DOUBLE_EQ(StrToFloatA("1.5"), 1.5);
  // Floats take spaces on both sides, unlike integers.
  EXPECT_DOUBLE_EQ(StrToFloatA(" -2e3 "), -2000);
  for (const char* bad : {"", "1,5", "inf", "nan", "0x10", "1.2.3"}) EXPECT_THROW(StrToFloatA(bad), EConvertError) << bad;
  try {
    StrToFloatA("abc");
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("'abc' is not a valid floating point value"));
  }
}

TEST(NumberText, PosStopsAtTheFirstNul) {
  // The length is given because the constructor would otherwise stop at the embedded NUL and keep
  // just two characters.
  const QByteArray withNul("ab\0cd", 5);
  struct Case {
    const char* name;
    QByteArray sub, s;
    int pos;
  } cases[] = {
      {"one char", "b", "abc", 2},
      {"absent", "z", "abc", 0},
      {"substring", "bc", "abcbc", 2},
      {"after nul not found", "c", withNul, 0},
      {"substring after nul", "cd", withNul, 0},
      {"nul finds embedded nul", QByteArray("\0", 1), withNul, 3},
      {"nul without embedded nul", QByteArray("\0", 1), "abc", 0},
      {"empty pattern", "", "abc", 0},
  };
  // Positions count from 1, and 0 means not found. In the five-byte text the search ends at the
  // NUL in position 3, which can itself be found, while the c behind it cannot.
  for (const Case& c : cases) EXPECT_EQ(PosA(c.sub, c.s), c.pos) << c.name;
}

}  // namespace
