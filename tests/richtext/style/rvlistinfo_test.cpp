/*
 * Checks list styles end to end: the HTML and CSS written for a level, the rules by which two
 * lists count as the same, merging between style sheets, and storage in INI text and component
 * streams. A typical test fills a sheet's list collection with levels and compares exact bytes, or
 * the index that a look-up or merge returns. Storage tests save a collection, read it into a
 * second one, compare the two, and then give the same reader damaged input. Within a test the
 * order of steps matters, since later indexes count on the lists added before.
 */
#include "richtext/style/rvlistinfo.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include "richtext/base/rvpictures.h"
#include "richtext/style/rvstyle.h"
#include "richtext/style/rvstylestream.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rv;

// GoogleTest finds PrintTo by argument-dependent lookup, so the overload has to be in the
// namespace of QByteArray, which these macros open when Qt is built with one. Failed comparisons
// then show the text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << '"' << b.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

// Joins the opening and closing tags of a level, so one comparison also proves that both name the
// same element. With useCSS on, a filled rule list in bullets gives a class reference, while null
// puts the declarations into a style attribute.
QByteArray OpenTag(const TRVListLevel& level, bool useCSS, const TRVStyle* st,
                   const TRVHTMLListCSSList* bullets = nullptr, TRVSaveOptions options = {}) {
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  level.HTMLOpenTag(b, useCSS, st, options, bullets);
  level.HTMLCloseTag(b, useCSS);
  return b.data();
}

}  // namespace

TEST(ListLevel, DefaultsAndMarkup) {
  TRVStyle sheet;
  TRVListInfo* list = sheet.ListStyles().Add();
  TRVListLevel* level = list->Levels.Add();
  EXPECT_EQ(level->ListType, rvlstBullet);
  EXPECT_EQ(level->FormatString, QString(QChar(0xB7)));
  EXPECT_EQ(level->FirstIndent, 10);
  EXPECT_EQ(level->StartFrom, 1);
  EXPECT_EQ(level->Options, (TRVListLevelOptions{rvloContinuous, rvloLevelReset}));
  EXPECT_FALSE(level->HasFont());
  EXPECT_EQ(level->GetDisplayName(), QStringLiteral("bullet 0/0/10"));

  struct Case {
    const char* Name;
    TRVListType Type;
    QString Format;
    const char* FontName;
    const char* Html;
  };
  // Without CSS a bullet gets a type attribute only if its one character, read in the level's
  // font, is a known disc, circle or square. The letter o is a circle without a font but nothing
  // known in Symbol, and the letter l is a disc in Wingdings, whose name is matched without regard
  // to case.
  const Case cases[] = {
      {"disc bullet", rvlstBullet, QString(QChar(0xB7)), nullptr, "<ul type=\"disc\"></ul>"},
      {"circle bullet", rvlstBullet, QStringLiteral("o"), nullptr, "<ul type=\"circle\"></ul>"},
      {"square bullet", rvlstBullet, QString(QChar(0x25A0)), nullptr, "<ul type=\"square\"></ul>"},
      {"two characters", rvlstBullet, QStringLiteral("oo"), nullptr, "<ul></ul>"},
      {"wingdings disc", rvlstBullet, QString(QChar(0xF06C)), "Wingdings", "<ul type=\"disc\"></ul>"},
      {"wingdings byte l", rvlstBullet, QStringLiteral("l"), "wingdings", "<ul type=\"disc\"></ul>"},
      {"symbol non-disc", rvlstBullet, QStringLiteral("o"), "Symbol", "<ul></ul>"},
      {"decimal", rvlstDecimal, QStringLiteral("%0:s."), nullptr, "<ol></ol>"},
      {"lower alpha", rvlstLowerAlpha, {}, nullptr, "<ol type=\"a\"></ol>"},
      {"upper roman", rvlstUpperRoman, {}, nullptr, "<ol type=\"I\"></ol>"},
      {"picture", rvlstPicture, {}, nullptr, "<ul></ul>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    level->ListType = c.Type;
    level->FormatString = c.Format;
    // One level serves all rows, so a row without a font has to drop the font left by the row
    // before it. Otherwise the rows after the Symbol one would still carry Symbol.
    if (c.FontName)
      level->Font().Name = QLatin1String(c.FontName);
    else
      level->SetFont(nullptr);
    EXPECT_EQ(OpenTag(*level, false, &sheet), QByteArray(c.Html));
  }
  // This type takes its character from FormatStringW, not FormatString, and the level works
  // without belonging to a list.
  TRVListLevel unicode;
  unicode.ListType = rvlstUnicodeBullet;
  unicode.FormatStringW = QString(QChar(0x2022));
  EXPECT_EQ(OpenTag(unicode, false, &sheet), QByteArray("<ul type=\"disc\"></ul>"));
}

TEST(ListLevel, CSSAndSharedRules) {
  TRVStyle sheet;
  TRVListInfo* list = sheet.ListStyles().Add();
  TRVListLevel* outer = list->Levels.Add();
  outer->LeftIndent = 24;
  EXPECT_EQ(outer->GetHTMLOpenCSS(&sheet),
            QByteArray("text-indent: 10px; margin-left: 24px; list-style-position: outside; list-style-type: disc;"));
  // The margin is relative to the level before: 48 - 24 = 24. With the marker indent equal to the
  // left indent, the position becomes inside and the text indent 0, although the first indent is
  // still the default 10.
  TRVListLevel* inner = list->Levels.Add();
  inner->ListType = rvlstDecimal;
  inner->LeftIndent = 48;
  inner->MarkerIndent = 48;
  EXPECT_EQ(inner->GetHTMLOpenCSS(&sheet),
            QByteArray("text-indent: 0px; margin-left: 24px; list-style-position: inside; list-style-type: decimal;"));

  // A second list whose levels make the same CSS shares the rules: each is written once.
  sheet.ListStyles().Add()->Levels.Assign(list->Levels);
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  // SaveCSSToStream fills this list, and OpenTag below looks a level's class up in it, so saving
  // has to come first. Four levels in two lists leave two entries.
  TRVHTMLListCSSList bullets;
  sheet.ListStyles().SaveCSSToStream(&b, bullets, {}, "/* lists */");
  EXPECT_EQ(bullets.Count(), 2);
  EXPECT_EQ(b.data(), QByteArray("/* lists */\r\n.list0 {") + outer->GetHTMLOpenCSS(&sheet) + "}\r\n.list1 {" +
                          inner->GetHTMLOpenCSS(&sheet) + "}\r\n");
  // XHTML output needs quotes around the class name, plain HTML goes without them. With no rule
  // list there is no class to name, so the same declarations go inline.
  EXPECT_EQ(OpenTag(*inner, true, &sheet, &bullets, {rvsoXHTML}), QByteArray("<ol class=\"list1\"></ol>"));
  EXPECT_EQ(OpenTag(*inner, true, &sheet, &bullets), QByteArray("<ol class=list1></ol>"));
  EXPECT_EQ(OpenTag(*inner, true, &sheet),
            "<ol style=\"" + inner->GetHTMLOpenCSS(&sheet) + "\"></ol>");
}

TEST(ListStyle, IdentityEqualityAndFind) {
  TRVStyle sheet;
  TRVListInfos& lists = sheet.ListStyles();
  TRVListInfo* a = lists.Add();
  a->Levels.Add();
  const int id = a->ListID();
  EXPECT_NE(id, 0);
  EXPECT_EQ(a->ListID(), id);

  TRVListInfo b;
  b.Levels.Add();
  EXPECT_NE(b.ListID(), id);
  EXPECT_EQ(lists.FindSuchStyle(b, false), 0);  // ids are not compared

  // Copying into a collection that does not allow it keeps the target's own id.
  TRVListInfo* c = lists.Add();
  // The id is read before the copy, because the test needs to know that Assign left it alone.
  const int cid = c->ListID();
  c->Assign(b);
  EXPECT_EQ(c->ListID(), cid);
  lists.FDaruZadeAllowAssignListID = true;
  c->Assign(b);
  EXPECT_EQ(c->ListID(), b.ListID());

  // With no levels, "all are numbered" holds vacuously while "some are numbered" does not, so
  // neither answer can be derived from the other.
  TRVListInfo empty;
  EXPECT_TRUE(empty.AllNumbered());
  EXPECT_FALSE(empty.HasNumbering());

  // The list c holds its own copy of the levels, so changing b leaves nothing in the collection
  // equal to it. The search then appends a copy, whose index is the former count, and marks it as
  // not standard.
  b.Levels.Items(0)->ListType = rvlstDecimal;
  const int before = lists.Count();
  EXPECT_EQ(lists.FindSuchStyle(b, true), before);
  EXPECT_FALSE(lists.Items(before)->Standard);
  EXPECT_EQ(lists.FindStyleWithLevels(b.Levels, QStringLiteral("x"), false), before);
  TRVListLevelCollection two;
  two.Add();
  two.Add();
  // No list has two levels yet, so one is added under the given name, right after the list added
  // above.
  EXPECT_EQ(lists.FindStyleWithLevels(two, QStringLiteral("Added"), true), before + 1);
  EXPECT_EQ(lists.Items(before + 1)->StyleName, QStringLiteral("Added"));
  EXPECT_TRUE(lists.Items(before + 1)->OneLevelPreview);
}

TEST(ListStyle, LevelEqualityIgnoresStartFromWithoutNumberingAndDefaultFonts) {
  TRVListLevel a, b;
  b.StartFrom = 5;
  EXPECT_TRUE(a.IsEqual(b));
  b.Font();  // a default font counts as none
  EXPECT_TRUE(a.IsEqual(b));
  b.Font().Size = 12;
  EXPECT_FALSE(a.IsEqual(b));
  // StartFrom counts once both levels are numbered. Removing the font leaves 1 against 5 as the
  // only difference, so the result does not hang on the font.
  a.ListType = b.ListType = rvlstDecimal;
  b.SetFont(nullptr);
  EXPECT_FALSE(a.IsEqual(b));
  EXPECT_EQ(a.SimilarityValue(b), 5000 + 11 * 100);
}

TEST(ListStyle, NumberedListsAreNotSharedWhenAsked) {
  TRVStyle target, source;
  for (TRVStyle* s : {&target, &source}) {
    TRVListInfo* l = s->ListStyles().Add();
    l->Levels.Add()->ListType = rvlstDecimal;
  }
  // Both source lists now have equal levels but separate ids. If a merge let them share one target
  // list, both mapping entries would be 1; the entries 1 and 2 below show that they stay apart.
  source.ListStyles().Add()->Levels.Assign(source.ListStyles().Items(0)->Levels);
  TRVIntegerList mapping;
  target.ListStyles().MergeWith(source.ListStyles(), rvs_merge_SmartMerge, mapping, nullptr);
  // Ids differ, so nothing is equal: both are appended with their own ids.
  ASSERT_EQ(mapping.Count(), 2);
  EXPECT_EQ(mapping[0], 1);
  EXPECT_EQ(target.ListStyles().Items(1)->ListID(), source.ListStyles().Items(0)->ListID());
  // Merging the same lists again maps onto the copies, each numbered list onto its own.
  target.ListStyles().MergeWith(source.ListStyles(), rvs_merge_SmartMerge, mapping, nullptr);
  EXPECT_EQ(mapping[0], 1);
  EXPECT_EQ(mapping[1], 2);
  EXPECT_EQ(target.ListStyles().Count(), 3);
}

TEST(ListStyleIni, RoundTripAndBadValues) {
  TRVStyle sheet;
  TRVListInfo* list = sheet.ListStyles().Add();
  list->OneLevelPreview = true;
  list->ListID();
  TRVListLevel* l0 = list->Levels.Add();
  l0->ListType = rvlstUnicodeBullet;
  l0->FormatStringW = QStringLiteral("\u2022\U0001F600");
  l0->Font().Name = QStringLiteral("Symbol");
  l0->Font().Size = 12;
  l0->Font().Style = fsBold | fsStrikeOut;
  l0->Font().Color = 0x123456;
  l0->Font().Charset = 2;
  l0->Font().Pitch = fpFixed;
  l0->MarkerAlignment = rvmaCenter;
  l0->Options = {};
  TRVListLevel* l1 = list->Levels.Add();
  l1->ListType = rvlstLowerRoman;
  l1->FormatString = QStringLiteral("%1:s)");
  l1->LeftIndent = 30;
  l1->FirstIndent = -5;
  l1->MarkerIndent = 2;
  l1->ImageIndex = 3;
  l1->StartFrom = 5;
  IniFile ini;
  sheet.ListStyles().SaveToINI(ini, QStringLiteral("S"));
  // Enumerations are stored as numbers. The list index stands before "Lvl" and the level index
  // ends the key.
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("List0LvlListType1")), QStringLiteral("6"));
  // Each UTF-16 unit is written as four hexadecimal digits, low byte first: U+2022 gives 2220, and
  // the surrogate pair D83D DE00 of the second character gives 3DD8 00DE.
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("List0LvlFormatStringW0")),
            QStringLiteral("22203DD800DE"));
  // The size is stored as a negative height in pixels at 96 per inch: 12 * 96 / 72 = 16.
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("List0LvlFont0")),
            QStringLiteral("Symbol,-16,BS,2,$00123456,2"));
  TRVListInfos back(nullptr);
  back.LoadFromINI(ini, QStringLiteral("S"));
  ASSERT_EQ(back.Count(), 1);
  EXPECT_TRUE(back.Items(0)->IsSimpleEqual(*list, false, false));
  EXPECT_EQ(back.Items(0)->Levels.Items(0)->FontIfAny()->Pitch, fpFixed);
  // A numbered level keeps the number it starts from.
  EXPECT_EQ(back.Items(0)->Levels.Items(1)->StartFrom, 5);
  EXPECT_EQ(back.Items(0)->Levels.Items(0)->StartFrom, 1);

  // Each bad value falls back on its own and does not stop the load. Negative and huge level
  // counts give no levels, unknown enumeration numbers give the defaults, text that is not
  // hexadecimal gives an empty string, and a negative id gives 0. "No" is a valid value and
  // removes just that one option.
  IniFile bad;
  bad.SetText(QStringLiteral("[S]\nListCount=3\nListLevelsCount0=-2\nListLevelsCount1=2000000\n"
                             "ListLevelsCount2=1\nList2LvlListType0=42\nList2LvlMarkerAlignment0=7\n"
                             "List2LvlFormatStringW0=zz12\nList2LvlContinuous0=No\nListListId2=-8\n"));
  // Loading replaces the old content: the count is 3, not 4.
  back.LoadFromINI(bad, QStringLiteral("S"));
  ASSERT_EQ(back.Count(), 3);
  EXPECT_EQ(back.Items(0)->Levels.Count(), 0);
  EXPECT_EQ(back.Items(1)->Levels.Count(), 0);
  const TRVListLevel& l = *back.Items(2)->Levels.Items(0);
  EXPECT_EQ(l.ListType, rvlstBullet);
  EXPECT_EQ(l.MarkerAlignment, rvmaLeft);
  EXPECT_TRUE(l.FormatStringW.isEmpty());
  EXPECT_EQ(l.Options, TRVListLevelOptions{rvloLevelReset});
  EXPECT_EQ(back.Items(2)->StoredListID(), 0);
}

TEST(ListLevelPicture, CopiedComparedAndStoredInIniAndStreams) {
  QImage red(6, 4, QImage::Format_RGB32);
  red.fill(qRgb(255, 0, 0));
  TPngImage png;
  png.Assign(TBitmap(red));
  TRVStyle sheet;
  TRVListInfo* list = sheet.ListStyles().Add();
  TRVListLevel* level = list->Levels.Add();
  level->ListType = rvlstPicture;
  level->SetPicture(&png);
  ASSERT_TRUE(level->HasPicture());
  EXPECT_NE(level->Picture(), &png);  // a copy, made see-through
  EXPECT_TRUE(level->Picture()->Transparent());

  TRVListLevel other;
  other.Assign(*level);
  EXPECT_TRUE(other.IsEqual(*level));
  EXPECT_EQ(other.SimilarityValue(*level), level->SimilarityValue(*level));
  QImage blue = red;
  blue.fill(qRgb(0, 0, 255));
  TPngImage bluePng;
  bluePng.Assign(TBitmap(blue));
  other.SetPicture(&bluePng);
  EXPECT_FALSE(other.IsEqual(*level));  // same class and size, other bytes
  other.SetPicture(nullptr);
  EXPECT_FALSE(other.HasPicture());
  EXPECT_FALSE(other.IsEqual(*level));

  // Ini: class name and hexadecimal bytes; a class nobody knows leaves the level without a picture.
  IniFile ini;
  sheet.ListStyles().SaveToINI(ini, QStringLiteral("S"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("List0LvlGraphicClass0")), QStringLiteral("TPngImage"));
  TRVListInfos fromIni(nullptr);
  fromIni.LoadFromINI(ini, QStringLiteral("S"));
  ASSERT_TRUE(fromIni.Items(0)->Levels.Items(0)->HasPicture());
  // The bytes equal those of the source picture, so making the level's copy transparent does not
  // alter what is stored.
  EXPECT_EQ(fromIni.Items(0)->Levels.Items(0)->Picture()->SaveToBytes(), png.SaveToBytes());
  ini.WriteString(QStringLiteral("S"), QStringLiteral("List0LvlGraphicClass0"), QStringLiteral("TNothing"));
  fromIni.LoadFromINI(ini, QStringLiteral("S"));
  EXPECT_FALSE(fromIni.Items(0)->Levels.Items(0)->HasPicture());

  // Component stream: "Picture.Data" holds the class name and the picture.
  const QByteArray stream = WriteStyleCollection(sheet.ListStyles());
  EXPECT_TRUE(stream.contains("Picture.Data"));
  TRVStyle back;
  QStringList warnings;
  ReadStyleCollection(stream, back.ListStyles(), [&](const QString& m) { warnings << m; });
  EXPECT_TRUE(warnings.isEmpty());
  ASSERT_TRUE(back.ListStyles().Items(0)->Levels.Items(0)->HasPicture());
  EXPECT_EQ(back.ListStyles().Items(0)->Levels.Items(0)->Picture()->SaveToBytes(), png.SaveToBytes());
  // Both class names have nine letters, so nothing after the name shifts and a length stored with
  // it stays right. The reader therefore fails on the name alone.
  QByteArray unknown = stream;
  unknown.replace("TPngImage", "TPngThing");
  TRVStyle lenient;
  ReadStyleCollection(unknown, lenient.ListStyles(), [&](const QString& m) { warnings << m; });
  // The list was empty after the first read, so this one warning comes from the unknown class. The
  // rest of the level is still read, including its type.
  EXPECT_EQ(warnings.size(), 1);
  ASSERT_EQ(lenient.ListStyles().Count(), 1);
  EXPECT_FALSE(lenient.ListStyles().Items(0)->Levels.Items(0)->HasPicture());
  EXPECT_EQ(lenient.ListStyles().Items(0)->Levels.Items(0)->ListType, rvlstPicture);
}
