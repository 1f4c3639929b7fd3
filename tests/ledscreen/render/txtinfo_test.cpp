// Character layouts written to strings and read back.
#include "ledscreen/render/txtinfo.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "ledscreen/base/ledscreenerror.h"

using namespace tavrino;

namespace {

QString Boxes(const TTxtInfo& list) {
  QStringList out;
  for (const TTxtEntry& e : list.FItems) out << e.Name + u'=' + (e.Box() ? e.Box()->SaveToString() : QStringLiteral("list"));
  return out.join(u' ');
}

}  // namespace

TEST(TxtInfo, LineOfTwoCharactersIsWrittenAsTwoRecords) {
  TTxtInfo line;
  line.FInfo.FSize = QSize(14, 12);  // the list's own box is not written
  TMyFontInfo& a = line.AddBox(QStringLiteral("a"));
  a.FPos = QPoint(0, 3);
  a.FSize = QSize(7, 12);
  TMyFontInfo& b = line.AddBox(QStringLiteral("b"));
  b.FPos = QPoint(8, 3);
  b.FSize = QSize(6, 12);
  EXPECT_EQ(line.SaveToString(), QStringLiteral("L0F3F7F12F0L8F3F6F12F0"));

  TTxtInfo root;
  root.AddList(QStringLiteral("ab")).LoadFromString(line.SaveToString());
  EXPECT_EQ(root.SaveToString(), QStringLiteral(",L0F0F0F0F0L0F3F7F12F0L8F3F6F12F0"));

  // Loading gives the records back behind one record of zeros; a list of lists behind an empty list.
  TTxtInfo back;
  back.LoadFromString(line.SaveToString());
  EXPECT_EQ(Boxes(back), QStringLiteral("0=0F0F0F0F0 1=0F3F7F12F0 2=8F3F6F12F0"));
  TTxtInfo backRoot;
  backRoot.LoadFromString(QStringLiteral(",L1F2F3F4F0,L5F6F7F8F1"));
  ASSERT_EQ(backRoot.FItems.size(), 3u);
  EXPECT_EQ(backRoot.FItems[0].List()->FItems.size(), 1u) << "the empty piece reads as one zero record";
  EXPECT_EQ(Boxes(*backRoot.FItems[2].List()), QStringLiteral("0=0F0F0F0F0 1=5F6F7F8F1"));
}

TEST(TxtInfo, RecordStringsLoadAsTheGrammarSays) {
  struct Case {
    const char* name;
    QString text;
    QString records;
  };
  const Case cases[] = {
      {"empty: one zero record", QString(), QStringLiteral("0=0F0F0F0F0")},
      {"leading separator", QStringLiteral("L1F2F3F4F5"), QStringLiteral("0=0F0F0F0F0 1=1F2F3F4F5")},
      {"four fields change nothing", QStringLiteral("1F2F3F4"), QStringLiteral("0=0F0F0F0F0")},
      {"six fields change nothing", QStringLiteral("1F2F3F4F5F6"), QStringLiteral("0=0F0F0F0F0")},
      {"negative values", QStringLiteral("-3F0F5F9F0"), QStringLiteral("0=-3F0F5F9F0")},
      {"blanks end pieces", QStringLiteral(" 1F2F3F4F5 L 6F7F8F9F1"), QStringLiteral("0=1F2F3F4F5 1=6F7F8F9F1")},
      {"trailing separator", QStringLiteral("1F2F3F4F5L"), QStringLiteral("0=1F2F3F4F5 1=0F0F0F0F0")},
  };
  for (const Case& c : cases) {
    TTxtInfo list;
    list.LoadFromString(c.text);
    EXPECT_EQ(Boxes(list), c.records) << c.name;
  }

  TMyFontInfo quoted;
  quoted.LoadFromString(QStringLiteral("\"1\"F2F3F4F5"));
  EXPECT_EQ(quoted.SaveToString(), QStringLiteral("1F2F3F4F5"));
}

TEST(TxtInfo, NonNumericFieldEndsTheLoadKeepingEarlierEntries) {
  TTxtInfo list;
  list.AddBox(QStringLiteral("kept"));
  try {
    list.LoadFromString(QStringLiteral("1F2F3F4F5Lx1F2F3F4F5L6F7F8F9F0"));
    ADD_FAILURE() << "no conversion error";
  } catch (const ELEDScreenError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("'x1' is not a valid integer value"));
  }
  EXPECT_EQ(Boxes(list), QStringLiteral("kept=0F0F0F0F0 0=1F2F3F4F5")) << "loading appends";
}

TEST(TxtInfo, ClearKeepsPositionAndExpansion) {
  TTxtInfo line;
  line.FInfo.FPos = QPoint(4, 9);
  line.FInfo.FSize = QSize(30, 16);
  line.FInfo.FExpand = 2;
  line.AddBox(QStringLiteral("a"));
  line.AddList(QStringLiteral("b")).AddBox(QStringLiteral("c"));
  line.clear();
  EXPECT_TRUE(line.FItems.empty());
  EXPECT_EQ(line.FInfo.FPos, QPoint(4, 9));
  EXPECT_EQ(line.FInfo.FSize, QSize(0, 0));
  EXPECT_EQ(line.FInfo.FExpand, 2);
}
