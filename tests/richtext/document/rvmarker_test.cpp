/*
 * Checks list markers from counting to output: counters and display texts, the stored marker
 * table, header parsing, plain text, layout, painting, HTML list tags and RTF overrides. The
 * fixture builds a style, a document and a marker list; a test changes levels of the style, adds
 * markers and calls RecalcCounters before it reads counters or texts. A second, slower way of
 * numbering is kept here as the reference for the fast one and compared with it on random lists.
 */
#include "richtext/document/rvmarker.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QtEndian>
#include <array>
#include <random>

#include "../base/rvpicturedata.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/document/rvdrawlineinfo.h"
#include "richtext/style/rvlistinfo.h"
#include "richtext/style/rvrtftables.h"
#include "rvtestdata.h"
#include "testsupport.h"

using namespace tavrino::rv;
using namespace tavrino::rv::test;
using tavrino::clNone;
using tavrino::TColor;

// Googletest finds PrintTo by argument-dependent lookup, so it has to sit in the namespace of
// QByteArray. The macros open that namespace when Qt is built with one and do nothing otherwise.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << '"' << b.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// The style comes first because d takes its pointer on construction. markers owns the items while
// list gets raw pointers, so list.Clear() in the middle of a test leaves the old items alive until
// the fixture ends.
class MarkerTest : public ::testing::Test {
 protected:
  std::unique_ptr<TRVStyle> style = MakeListStyle();
  TTestRVData d{style.get()};
  TRVMarkerList list;
  std::vector<std::unique_ptr<TRVMarkerItemInfo>> markers;

  // Takes the level first and the list number second, the reverse of the item's constructor, as
  // most tests vary the level. The counter is not computed here.
  TRVMarkerItemInfo* Add(int level, int listNo = 0, bool reset = false, int startFrom = 1) {
    markers.push_back(std::make_unique<TRVMarkerItemInfo>(&d, listNo, level, startFrom, reset));
    list.Add(markers.back().get());
    return markers.back().get();
  }
  std::vector<int> Counters() const {
    std::vector<int> counters;
    for (int i = 0; i < list.Count(); ++i) counters.push_back(list.Items(i)->Counter);
    return counters;
  }
  QStringList Strings() const {
    QStringList strings;
    for (int i = 0; i < list.Count(); ++i) strings << list.Items(i)->DisplayString;
    return strings;
  }
  // Gives the live level of the fixture's own style. Changes to it last for the rest of the test,
  // so a table case inherits whatever an earlier one set and did not overwrite.
  TRVListLevel* Level(int listNo, int level) { return style->ListStyles().Items(listNo)->Levels.Items(level); }
};

// Levels 0, 1, 1, 0, 1 show the effect of level reset: the last marker starts again at 1 under the
// second outer marker, giving "2.1", but without the option it follows the earlier 2 and gives
// "2.3".
TEST_F(MarkerTest, CountersFollowLevelsAndResets) {
  struct Case {
    const char* name;
    bool levelReset;
    std::vector<int> levels;
    std::vector<int> counters;
    QStringList strings;
  } cases[] = {
      {"outer level continues after a nested one", true, {0, 0, 0, 1, 0}, {1, 2, 3, 1, 4},
       {"1.", "2.", "3.", "3.1", "4."}},
      {"nested level restarts under each outer marker", true, {0, 1, 1, 0, 1}, {1, 1, 2, 2, 1},
       {"1.", "1.1", "1.2", "2.", "2.1"}},
      {"without level reset the nested level goes on", false, {0, 1, 1, 0, 1}, {1, 1, 2, 2, 3},
       {"1.", "1.1", "1.2", "2.", "2.3"}},
      {"a skipped level counts from its start", true, {0, 2}, {1, 1}, {"1.", "1.1.1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list.Clear();
    Level(0, 1)->Options = c.levelReset ? TRVListLevelOptions{rvloContinuous, rvloLevelReset}
                                        : TRVListLevelOptions{rvloContinuous};
    for (int level : c.levels) Add(level);
    list.RecalcCounters(0, style.get());
    EXPECT_EQ(Counters(), c.counters);
    EXPECT_EQ(Strings(), c.strings);
  }
}

// Renumbering by walking back from each marker to the last of its level and to its parents, marker by marker:
// the meaning of a list's counters and texts, which the one pass over the list must give exactly.
void RenumberByWalkingBack(TRVMarkerList& list, int startFrom, const TRVStyle* style) {
  // Only markers of the list that the starting marker belongs to are renumbered; the others keep
  // their counters and texts.
  const int listNo = list.Items(startFrom)->ListNo;
  for (int i = startFrom; i < list.Count(); ++i) {
    TRVMarkerItemInfo* m = list.Items(i);
    if (m->ListNo != listNo) continue;
    const TRVListLevel* level = m->GetLevelInfo(style);
    // Tested before the level, so a restarting marker takes its own StartFrom even when it has no
    // level.
    if (m->Reset) {
      m->Counter = m->StartFrom;
    } else if (!level) {
      m->Counter = 0;
    } else {
      // Stands if the walk back meets nothing that changes it, as for the first marker of a list.
      m->Counter = level->StartFrom;
      for (int j = i - 1; j >= 0; --j) {
        const TRVMarkerItemInfo* p = list.Items(j);
        if (p->ListNo != listNo) continue;
        // The nearest marker of the same level settles the counter. Its own counter is already
        // right, because the outer loop goes from front to back.
        if (p->Level == m->Level) {
          m->Counter = p->Counter + 1;
          break;
        }
        if (p->Level > m->Level) {
          // A deeper marker implies an unnumbered one of this level before it, so counting goes on
          // from the second number: levels 1, 0 with StartFrom 1 give the outer marker 2. The walk
          // continues, as an earlier marker of the same level takes precedence.
          m->Counter = level->StartFrom + 1;
        } else if (level->Options.Has(rvloLevelReset)) {
          // Undoes the StartFrom + 1 that a deeper marker may have set on the way: levels 0, 2, 1,
          // each starting from 1, give the last marker 1. Without level reset the shallower marker
          // is passed over and the walk goes on.
          m->Counter = level->StartFrom;
          break;
        }
      }
    }
    // Comes after the counter is set, since the text shows it together with the counters of the
    // parents before it.
    m->CalcDisplayString(style, list, i);
  }
}

// Long random lists of two list styles, of levels in and beyond the styles' (and none), restarts, levels
// that restart under their parent or not, legal numbering and parents in a preceding part: renumbering from
// any marker gives what walking back from every marker gives.
TEST_F(MarkerTest, OnePassRenumberingGivesWhatWalkingBackGives) {
  // The fixed seed makes a failing round repeat. Taking the remainder of the raw value, not a
  // standard distribution, keeps the sequence the same across standard libraries.
  std::mt19937 rng(97);
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    for (int l = 0; l < 3; ++l) {
      TRVListLevel* level = Level(0, l);
      level->Options =
          pick(2) ? TRVListLevelOptions{rvloContinuous, rvloLevelReset} : TRVListLevelOptions{rvloContinuous};
      if (pick(3) == 0) level->Options.Include(rvloLegalStyleNumbering);
      level->ListType = pick(3) == 0 ? rvlstLowerRoman : rvlstDecimal;
      level->StartFrom = pick(3);
    }
    // Two copies of the same markers: one renumbered each way.
    std::vector<std::unique_ptr<TRVMarkerItemInfo>> own[2];
    // before[k] plays the preceding part of the document and is linked through PrevMarkerList. own
    // is declared ahead of both, so the items outlive the lists that point to them.
    TRVMarkerList lists[2], before[2];
    const int count = 1 + pick(120), prior = pick(3);
    std::vector<std::array<int, 4>> spec;
    for (int i = 0; i < prior + count; ++i) {
      const int kind = pick(20);
      // The fields are list number, level, restart flag and start value. One marker in five goes
      // to list 1, and one kind in twenty each gives level 7, past the style's last, and level -1,
      // none. Braced initialisers are evaluated left to right, so the calls to pick keep a fixed
      // order.
      spec.push_back({pick(5) == 0 ? 1 : 0, kind == 0 ? 7 : kind == 1 ? -1 : pick(3), pick(15) == 0 ? 1 : 0, pick(5)});
    }
    for (int k = 0; k < 2; ++k) {
      lists[k].PrevMarkerList = &before[k];
      for (size_t i = 0; i < spec.size(); ++i) {
        // The start value, field 3, is passed before the restart flag, field 2, to suit the
        // constructor. Both copies come from the same spec and so start out equal.
        own[k].push_back(std::make_unique<TRVMarkerItemInfo>(&d, spec[i][0], spec[i][1], spec[i][3], spec[i][2] != 0));
        (int(i) < prior ? before[k] : lists[k]).Add(own[k].back().get());
      }
      // Both copies are first numbered by the reference method, so that only the renumbering after
      // the change can tell them apart. The test of prior is needed because that method reads the
      // item it starts from, and an empty list has none.
      if (prior > 0) RenumberByWalkingBack(before[k], 0, style.get());
      RenumberByWalkingBack(lists[k], 0, style.get());
    }
    // A change anywhere: some markers move a level, then the list is renumbered from the first moved.
    const int from = pick(count);
    for (int i = from; i < count; ++i)
      if (pick(3) == 0) {
        // Drawn once per marker, outside the loop over the copies, so both get the same move. The
        // lower bound of 0 also turns a marker without a level into one of level 0.
        const int delta = pick(2) ? 1 : -1;
        for (int k = 0; k < 2; ++k) lists[k].Items(i)->Level = std::max(0, lists[k].Items(i)->Level + delta);
      }
    if (lists[0].Items(from)->ListNo < 0) continue;
    RenumberByWalkingBack(lists[0], from, style.get());
    lists[1].RecalcCounters(from, style.get());
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(lists[1].Items(i)->Counter, lists[0].Items(i)->Counter) << "marker " << i;
      EXPECT_EQ(lists[1].Items(i)->DisplayString, lists[0].Items(i)->DisplayString) << "marker " << i;
    }
    // Texts of markers before from or of the other list may be out of date after the moves. Both
    // copies now rebuild them all from the current counters, which tests RecalcDisplayStrings by
    // itself.
    for (int i = 0; i < count; ++i) lists[0].Items(i)->CalcDisplayString(style.get(), lists[0], i);
    lists[1].RecalcDisplayStrings(style.get());
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(lists[1].Items(i)->DisplayString, lists[0].Items(i)->DisplayString) << "marker " << i;
  }
}

TEST_F(MarkerTest, ResetsOtherListsAndMissingLevels) {
  Add(0);
  Add(0, 1);            // a marker of another list is left alone
  Add(0, 0, true, 10);  // restarts at 10
  Add(0);
  Add(7);  // beyond the last level: the last level counts it
  TRVMarkerItemInfo* none = Add(0);
  // A value that no rule would produce, so the expected 0 must have been written by the
  // recalculation.
  none->Counter = 99;
  none->Level = -1;  // no level: counter 0
  list.RecalcCounters(0, style.get());
  EXPECT_EQ(Counters(), (std::vector<int>{1, 1, 10, 11, 1, 0}));
  // Level 7 is counted by the last level; the levels between it and its parent count from their start.
  EXPECT_EQ(list.Items(4)->DisplayString, "11.1.1");
}

TEST_F(MarkerTest, DisplayStringsOfNumberTypes) {
  // Argument 0 is the number of the outer level and argument 1 the marker's own. Two outer markers
  // and one nested give 2 and 1, so "2.1" in decimal.
  Level(0, 1)->FormatString = QStringLiteral("%0:s.%1:s");
  struct Case {
    const char* name;
    TRVListType outer;
    bool legal;
    const char* expected;
  } cases[] = {
      {"decimal", rvlstDecimal, false, "2.1"},
      {"roman outer level", rvlstUpperRoman, false, "II.1"},
      {"legal numbering makes outer levels decimal", rvlstUpperRoman, true, "2.1"},
      {"lower letters", rvlstLowerAlpha, false, "b.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list.Clear();
    Level(0, 0)->ListType = c.outer;
    // The option is set on the nested level but changes how the outer number is shown in its text:
    // II becomes 2.
    Level(0, 1)->Options = c.legal ? TRVListLevelOptions{rvloLevelReset, rvloLegalStyleNumbering}
                                   : TRVListLevelOptions{rvloLevelReset};
    Add(0);
    Add(0);
    Add(1);
    list.RecalcCounters(0, style.get());
    EXPECT_EQ(list.Items(2)->DisplayString, c.expected);
  }
}

TEST_F(MarkerTest, BulletTextsAndFormatFailures) {
  // A bullet has no number to insert, so "%s" comes out empty, and a format that cannot be applied
  // ("%d", "50%", argument 300) is returned as it stands. "%0:-4s" pads on the right to four
  // characters. The last two types leave DisplayString empty.
  struct Case {
    TRVListType type;
    QString format;
    QString expected;
  } cases[] = {
      {rvlstBullet, QString(QChar(0x00B7)), QString(QChar(0x00B7))},
      {rvlstBullet, QStringLiteral("%s>"), QStringLiteral(">")},
      {rvlstBullet, QStringLiteral("%d"), QStringLiteral("%d")},
      {rvlstBullet, QStringLiteral("50%"), QStringLiteral("50%")},
      {rvlstDecimal, QStringLiteral("(%0:s)"), QStringLiteral("(1)")},
      {rvlstDecimal, QStringLiteral("%0:-4s|"), QStringLiteral("1   |")},
      {rvlstDecimal, QStringLiteral("%300:s"), QStringLiteral("%300:s")},
      {rvlstUnicodeBullet, QStringLiteral("x"), QString()},
      {rvlstImageListCounter, QStringLiteral("%0:s"), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format.toStdString());
    list.Clear();
    // The changed level belongs to list style 1, which is why the marker is added with Add(0, 1).
    Level(1, 0)->ListType = c.type;
    Level(1, 0)->FormatString = c.format;
    Add(0, 1);
    list.RecalcCounters(0, style.get());
    EXPECT_EQ(list.Items(0)->DisplayString, c.expected);
  }
}

TEST_F(MarkerTest, ParentsAreFoundInThePrecedingPart) {
  Add(0);
  Add(0);
  list.RecalcCounters(0, style.get());
  TRVMarkerList next;
  // The nested marker has no parent in its own list, so the search continues at the end of the
  // previous one and stops at its second marker, whose counter is 2.
  next.PrevMarkerList = &list;
  TRVMarkerItemInfo nested(&d, 0, 1, 1, false);
  next.Add(&nested);
  const TRVMarkerList* parentList = nullptr;
  int parentIndex = -1;
  ASSERT_TRUE(next.FindParentMarker(0, nullptr, parentList, parentIndex));
  EXPECT_EQ(parentList, &list);
  EXPECT_EQ(parentIndex, 1);
  next.RecalcDisplayStrings(style.get());
  EXPECT_EQ(nested.DisplayString, "2.1");

  TRVMarkerItemInfo otherList(&d, 1, 1, 1, false);
  // This marker is passed in without being in the list, with the position it would take. No marker
  // of list 1 comes before it, and the failed search resets both outputs from the values found
  // above.
  EXPECT_FALSE(next.FindParentMarker(1, &otherList, parentList, parentIndex));
  EXPECT_EQ(parentList, nullptr);
  EXPECT_EQ(parentIndex, -1);
}

TEST_F(MarkerTest, IndexInListIsCachedAndChecked) {
  TRVMarkerItemInfo* a = Add(0);
  TRVMarkerItemInfo* b = Add(0);
  EXPECT_EQ(b->GetIndexInList(&list), 1);
  TRVMarkerItemInfo inserted(&d, 0, 0, 1, false);
  // A null predecessor means the front of the list, hence index 0.
  EXPECT_EQ(list.InsertAfter(&inserted, nullptr), 0);
  EXPECT_EQ(b->GetIndexInList(&list), 2);  // the cached 1 no longer points at it
  // emplace_back returns the new unique_ptr, so markers owns the item before the list sees it. The
  // order is now inserted, a, the new marker, b.
  EXPECT_EQ(list.InsertAfter(markers.emplace_back(std::make_unique<TRVMarkerItemInfo>(&d)).get(), a), 2);
  EXPECT_EQ(b->GetIndexInList(&list), 3);
  EXPECT_EQ(b->GetIndexInList(nullptr), -1);
}

TEST_F(MarkerTest, MarkerTableBinaryAndText) {
  // Counters are set by hand and not recalculated, so the values read back can only come from the
  // table. 0x01020304 has four different bytes, which would show a wrong byte order.
  Add(0)->Counter = 5;
  Add(2, 1, true, -3)->Counter = 0x01020304;
  QBuffer withSize, withoutSize;
  withSize.open(QIODevice::WriteOnly);
  withoutSize.open(QIODevice::WriteOnly);
  list.SaveToStream(withSize, list.Count(), true);
  list.SaveToStream(withoutSize, list.Count(), false);
  // An 8-byte head with the count in its second half, and 17 bytes per marker (four integers and a
  // one-byte flag), make 8 + 2 * 17 = 42. The leading size adds 4 and does not count itself.
  ASSERT_EQ(withSize.data().size(), 46);
  EXPECT_EQ(qFromLittleEndian<int32_t>(withSize.data().constData()), 42);
  EXPECT_EQ(withoutSize.data(), withSize.data().mid(4));

  QBuffer text;
  text.open(QIODevice::WriteOnly);
  // The count limits what is saved: only the first of the two markers. The expected literal is
  // split before its counter, 5.
  list.SaveTextToStream(text, 1);
  EXPECT_EQ(text.data(), "000000000100000000000000000000000001000000" "05000000");

  for (bool includeSize : {true, false}) {
    TRVMarkerList back;
    QBuffer in;
    in.setData(includeSize ? withSize.data() : withoutSize.data());
    in.open(QIODevice::ReadOnly);
    ASSERT_TRUE(back.LoadFromStream(in, &d, includeSize));
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Items(1)->ListNo, 1);
    EXPECT_EQ(back.Items(1)->Level, 2);
    EXPECT_TRUE(back.Items(1)->Reset);
    EXPECT_EQ(back.Items(1)->StartFrom, -3);
    EXPECT_EQ(back.Items(1)->Counter, 0x01020304);
    EXPECT_EQ(back.Items(0)->Counter, 5);
  }
  TRVMarkerList fromText;
  ASSERT_TRUE(fromText.LoadText(withoutSize.data().toHex(), &d));
  EXPECT_EQ(fromText.Count(), 2);
}

TEST_F(MarkerTest, MarkerTablesThatPromiseMoreThanTheyHoldAreRefused) {
  Add(0);
  QBuffer good;
  good.open(QIODevice::WriteOnly);
  list.SaveToStream(good, 1, false);
  QByteArray huge = good.data();
  // Offset 4 holds the marker count. The table claims a hundred million markers but has the bytes
  // of one, and has to be refused.
  qToLittleEndian<int32_t>(100000000, huge.data() + 4);
  QByteArray negative = good.data();
  qToLittleEndian<int32_t>(-1, negative.data() + 4);
  for (const QByteArray& bytes : {huge, negative, good.data().chopped(1), QByteArray("\0\0\0", 3)}) {
    TRVMarkerList back;
    // The list starts with a marker in it, so a count of 0 proves that a failed load also empties
    // it.
    back.Add(list.Items(0));
    EXPECT_FALSE(back.LoadBinary(bytes, &d));
    EXPECT_EQ(back.Count(), 0);
  }
  TRVMarkerList back;
  // One text has a character that is not a hex digit, the other an odd number of digits.
  EXPECT_FALSE(back.LoadText("0G", &d));
  EXPECT_FALSE(back.LoadText("000", &d));
}

// A tail has four fields, the first being a list number or a quoted style name. An unknown name is
// not an error: it falls back to list 0 and still reports that a name was used. Tails with fewer
// fields or a first field that is no number fail.
TEST_F(MarkerTest, HeaderTails) {
  struct Case {
    QByteArray tail;
    bool ok;
    int listNo;
    bool nameUsed;
  } cases[] = {
      {"1 2 3 0", true, 1, false},
      {"\"Bullets\" 0 1 1", true, 1, true},
      {"\"Missing\" 0 1 1", true, 0, true},
      {"1 2 3", false, 1, false},
      {"3", false, 3, false},
      {"x 1 1 1", false, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail.toStdString());
    TRVMarkerItemInfo marker(&d);
    QByteArrayView p(c.tail);
    bool nameUsed = false;
    EXPECT_EQ(marker.ReadRVFHeaderTail(p, &d, true, nameUsed), c.ok);
    EXPECT_EQ(nameUsed, c.nameUsed);
    // The list number is compared only after a successful read; what a failed one leaves in the
    // marker is not checked.
    if (c.ok) {
      EXPECT_EQ(marker.ListNo, c.listNo);
    }
  }
}

// Sizes relative to the width W of the marker text: the alignment splits W around the marker position, and
// the part after it reaches at least to the text (FirstIndent + LeftIndent - MarkerIndent).
// Plain text of markers: numbers and bullets with a space, Symbol arrows and bullets as plain characters,
// pictures as "* ", and in ANSI output a character the code page cannot hold as "*".
TEST_F(MarkerTest, PlainTextOfMarkers) {
  struct Case {
    const char* name;
    TRVListType type;
    QString font;
    QString format;
    // Tells Unicode output from output in code page 1252. That code page has U+00E9 but neither
    // U+25CF nor U+2192, so these two turn into an asterisk.
    bool unicode;
    QString expected;
  } cases[] = {
      {"number", rvlstDecimal, {}, QStringLiteral("%0:s."), false, QStringLiteral("1. ")},
      {"Symbol bullet and arrows", rvlstBullet, QStringLiteral("Symbol"),
       QString(QChar(183)) + QChar(222) + QChar(171), true, QStringLiteral("*=><-> ")},
      {"picture", rvlstPicture, {}, {}, true, QStringLiteral("* ")},
      {"Unicode bullet", rvlstUnicodeBullet, {}, QString(QChar(0x25CF)), true, QString(QChar(0x25CF)) + u' '},
      {"Unicode bullet in ANSI", rvlstUnicodeBullet, {}, QString(QChar(0x25CF)), false, QStringLiteral("* ")},
      {"bullet outside the code page", rvlstBullet, {}, QString(QChar(0x2192)) + u'a', false,
       QStringLiteral("*a ")},
      {"bullet inside the code page", rvlstBullet, {}, QString(QChar(0xE9)), false, QString(QChar(0xE9)) + u' '},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list.Clear();
    TRVListLevel* level = Level(1, 0);
    level->ListType = c.type;
    // Set in every case, because the level is shared and the Symbol font would otherwise carry
    // over and turn later bullets into its replacements.
    level->Font().Name = c.font.isEmpty() ? QStringLiteral("Arial") : c.font;
    level->FormatString = c.format;
    // Both format fields get the text, so a case works whichever of them its marker type reads.
    level->FormatStringW = c.format;
    TRVMarkerItemInfo* m = Add(0, 1);
    list.RecalcCounters(0, style.get());
    EXPECT_EQ(m->AsText(80, &d, {}, false, c.unicode, 1252), c.expected);
  }
}

TEST_F(MarkerTest, SizesSplitByAlignmentAndReachTheText) {
  QImage image(10, 10, QImage::Format_RGB32);
  TCanvas canvas(&image);
  TRVListLevel* level = Level(0, 0);
  level->FormatString = QStringLiteral("%0:s");
  // With the indents at 0 the text starts at the marker position, so the first layout gives the
  // bare text width W. It is measured because it depends on the fonts of the machine.
  level->LeftIndent = level->FirstIndent = level->MarkerIndent = 0;
  TRVMarkerItemInfo* m = Add(0);
  list.RecalcCounters(0, style.get());
  auto layout = [&](int& hShift, int& spaceAtLeft) {
    TRVDrawLineInfo dli;
    int desc = 0;
    m->OnDocWidthChange(500, dli, false, canvas, &d, nullptr, hShift, desc, false, false, false);
    spaceAtLeft = dli.GetSpaceAtLeft();
    return dli.Width;
  };
  int shift = 0, space = 0;
  const int w = layout(shift, space);
  ASSERT_GT(w, 0);
  EXPECT_GT(m->GetHeight(style.get()), 0);

  // With W = 7, right alignment puts all 7 before the position and reaches 7 + 24 after it: width
  // 38, shift -7. Centring puts 7 - 7 / 2 = 4 before it, so a gap of 30 gives 4 + 7 + 30 = 41 and
  // shift -4. The odd pixel goes to the left part.
  struct Case {
    const char* name;
    TRVMarkerAlignment alignment;
    int gap;  // LeftIndent beyond W
    int width, shift;
  } cases[] = {
      {"left: the gap is the width", rvmaLeft, 10, w + 10, 0},
      {"right: text before the position", rvmaRight, 24, w + w + 24, -w},
      {"centre: half on each side", rvmaCenter, 0, w, -(w - w / 2)},
      {"centre with a gap", rvmaCenter, 30, (w - w / 2) + w + 30, -(w - w / 2)},
      // A value outside the enumeration (set through the API) lays out as left, not from unset values.
      {"unknown: as left", TRVMarkerAlignment(7), 10, w + 10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    level->MarkerAlignment = c.alignment;
    // A gap of 0 leaves the indent at 0, so the text's own width decides.
    level->LeftIndent = c.gap > 0 ? w + c.gap : 0;
    EXPECT_EQ(layout(shift, space), c.width);
    EXPECT_EQ(shift, c.shift);
    // These getters return what the layout just made has stored, so they are read after it.
    EXPECT_EQ(m->GetWidth(style.get()), c.width);
    EXPECT_EQ(m->GetLeftOverhang(), c.shift);
  }
}

// Markers of three levels painted at their layout positions: each draws inside its own box only.
TEST_F(MarkerTest, PaintedMarkersStayInTheirBoxes) {
  QImage image(160, 60, QImage::Format_RGB32);
  // A new QImage has undefined pixels; the search for ink below needs a plain white start.
  image.fill(Qt::white);
  TCanvas canvas(&image);
  for (int level : {0, 1, 2}) Add(level);
  list.RecalcCounters(0, style.get());
  std::vector<QRect> boxes;
  for (int i = 0; i < list.Count(); ++i) {
    TRVMarkerItemInfo* m = list.Items(i);
    TRVDrawLineInfo dli;
    int shift = 0, desc = 0;
    m->OnDocWidthChange(160, dli, false, canvas, &d, nullptr, shift, desc, false, false, false);
    // Paint gets the same corner as the recorded box, whose size comes from the layout. Each
    // marker is 50 pixels further right and 15 lower.
    const QPoint at(5 + 50 * i, 10 + 15 * i);
    boxes.emplace_back(at, QSize(dli.Width, dli.Height));
    m->Paint(at.x(), at.y(), canvas, 0, dli, &d);
  }
  // Written for looking at; the test does not compare it with a stored picture.
  image.save(tavrino::test::OutputPath(QStringLiteral("markers_levels.png")));
  EXPECT_EQ(Strings(), (QStringList{"1.", "1.1", "1.1.1"}));
  std::vector<int> inked(boxes.size());
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      // Any pixel that is not pure white counts as ink, including the soft edges of antialiased
      // letters.
      if (image.pixel(x, y) == qRgb(255, 255, 255)) continue;
      int box = -1;
      for (size_t b = 0; b < boxes.size(); ++b)
        if (boxes[b].contains(x, y)) box = int(b);
      ASSERT_GE(box, 0) << "ink outside every marker at " << x << "," << y;
      ++inked[box];
    }
  // Staying inside a box would also hold for a marker that drew nothing, so each must have left
  // ink.
  for (int n : inked) EXPECT_GT(n, 0);
}

}  // namespace

namespace {

// Returns only the list tags written ahead of a marker. A null prev stands for no marker before
// it.
QByteArray HTMLBetween(const TRVMarkerItemInfo* prev, const TRVMarkerItemInfo& marker, const TRVStyle* style) {
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  marker.SaveHTMLSpecial(b, prev, style, false, {}, nullptr);
  return b.data();
}

// The list tags HTML needs between consecutive markers: levels opened and closed, lists switched.
TEST_F(MarkerTest, HTMLListTagsBetweenMarkers) {
  // The types decide the expected tags: decimal gives a plain ol and lower roman an ol with type
  // i.
  Level(0, 0)->ListType = rvlstDecimal;
  Level(0, 1)->ListType = rvlstLowerRoman;
  TRVMarkerItemInfo* first = Add(0);
  TRVMarkerItemInfo* nested = Add(1);
  TRVMarkerItemInfo* deep = Add(2);
  TRVMarkerItemInfo* back = Add(0);
  TRVMarkerItemInfo* other = Add(0, 1);
  // Markers are paired freely, not by their order in the list. From level 2 to level 0 two lists
  // close and none opens, as level 0 is still open; switching to list 1 from level 1 closes both
  // levels and then opens the new list.
  struct Case {
    const char* name;
    const TRVMarkerItemInfo* prev;
    const TRVMarkerItemInfo* marker;
    QByteArray html;
  } cases[] = {
      {"first marker opens its level", nullptr, first, "<ol>\r\n"},
      {"same level: nothing", first, first, ""},
      {"one level deeper", first, nested, "<ol type=\"i\">\r\n"},
      {"two levels up", deep, back, "</ol></ol>\r\n"},
      {"another list closes this one first", nested, other, "</ol></ol>\r\n<ul type=\"disc\">\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HTMLBetween(c.prev, *c.marker, style.get()).toStdString(), c.html.toStdString());
  }
}

TEST_F(MarkerTest, RestartingNumberedMarkersCountRTFOverrides) {
  TRVRTFTables tables;
  TRVIntegerList overrides;
  // One entry per list style of the fixture. Only the restarting marker of the numbered list
  // raises its entry; the one that continues and the restarting bullet add nothing, which leaves 1
  // and 0.
  overrides.Add(0);
  overrides.Add(0);
  Add(0, 0, true)->FillRTFTables(tables, &overrides, &d);
  Add(0, 0, false)->FillRTFTables(tables, &overrides, &d);
  Add(0, 1, true)->FillRTFTables(tables, &overrides, &d);  // a bullet list
  EXPECT_EQ(overrides.Values(), (std::vector<int32_t>{1, 0}));
}

}  // namespace
