/*
 * Checks how RTF list definitions become list styles in the sheet and marker items in the
 * document. The fixture holds one sheet, one document and one set of reader properties; a test
 * joins RTF fragments, reads them, then compares the markers with the list styles that were added.
 * Reads append to the same document and sheet, so counts are compared with one taken before the
 * read, and loops clear the document or build their own.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>

#include "rvrtfimporthost.h"
#include "richtext/document/rvmarker.h"
#include "richtext/style/rvlistinfo.h"
#include "testsupport.h"

namespace tavrino::rv::test {
namespace {

class RTFListImport : public ::testing::Test {
 protected:
  void SetUp() override {
    // With the sheet in twips its indents equal the numbers written in the RTF: \li720 is expected
    // as 720.
    style->ConvertToDifferentUnits(rvstuTwips);
    props.SetTextStyleMode(rvrsAddIfNeeded);
    // Markers need this paragraph mode; OnlyAddIfNeededMakesMarkers switches to the other two and
    // expects none.
    props.SetParaStyleMode(rvrsAddIfNeeded);
  }
  // Reads into the shared document without clearing it, so the items of a second call follow those
  // of the first.
  TRVRTFErrorCode Read(const QByteArray& rtf) {
    QBuffer buffer;
    buffer.setData(rtf);
    buffer.open(QIODevice::ReadOnly);
    return props.ReadFromStream(buffer, &data, false);
  }
  TRVRTFErrorCode ReadFile(const QString& name) {
    QFile file(tavrino::test::DataPath(QStringLiteral("rtf/") + name));
    // An unreadable file gives the open error, so a test that asserts rtf_ec_OK stops here instead
    // of checking an empty document.
    if (!file.open(QIODevice::ReadOnly)) return rtf_ec_FileOpenError;
    return Read(file.readAll());
  }
  // Goes through the items in document order, so index 0 is the first numbered paragraph; the list
  // is a snapshot and must be fetched again after another read.
  std::vector<TRVMarkerItemInfo*> Markers() {
    std::vector<TRVMarkerItemInfo*> result;
    for (int i = 0; i < data.ItemCount(); ++i)
      if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(data.GetItem(i))) result.push_back(m);
    return result;
  }
  // The text of the paragraph a marker starts.
  QString ParaText(const TRVMarkerItemInfo* marker) {
    QString s;
    // Stops at the next paragraph start, so the text of a following paragraph is never added, and
    // a marker with nothing behind it gives an empty string.
    for (int i = data.GetItemNo(marker) + 1; i < data.ItemCount() && !data.IsParaStart(i); ++i)
      s += data.GetItemTextW(i);
    return s;
  }
  const TRVListLevel& Level(int listNo, int level) { return *style->ListStyles().Items(listNo)->Levels.Items(level); }

  // Declared before data, which holds its raw pointer: members are destroyed in reverse order, so
  // the document is cleared while the sheet still exists.
  std::unique_ptr<TRVStyle> style = MakeImportStyle();
  TImportRVData data{style.get()};
  TRVRTFReaderProperties props;
};

// The outermost group is left open here; each test's own text closes it. Font 1 has the symbol
// charset, which the bullet tests need.
const QByteArray kHead = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}";
// In \leveltext the first byte, 02, is the length, 00 is the placeholder for the number of level 0
// and the dot follows it, so the format becomes "%s."; \levelnumbers says that the placeholder is
// character 1.
const QByteArray kDecimalLevel =
    "{\\listlevel\\levelnfc0\\leveljc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}";

// The list defines one level but \ilvl2 asks for the third. The two levels in between and at the
// end are made up with 720 more left indent each, giving 720, 1440 and 2160. The marker's place is
// the left indent plus the first-line indent: 2160 - 360 = 1800.
TEST_F(RTFListImport, DeeperLevelThanTheListDefinesAddsIndentedLevels) {
  const QByteArray rtf = kHead + "{\\*\\listtable{\\list\\listtemplateid1" + kDecimalLevel +
                         "\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}"
                         "\\pard\\ls1\\ilvl2\\fi-360\\li2160 deep\\par}";
  const int before = style->ListStyles().Count();
  ASSERT_EQ(Read(rtf), rtf_ec_OK);
  ASSERT_EQ(style->ListStyles().Count(), before + 1);
  const std::vector<TRVMarkerItemInfo*> markers = Markers();
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0]->ListNo, before);
  EXPECT_EQ(markers[0]->Level, 2);
  EXPECT_EQ(ParaText(markers[0]), "deep");
  ASSERT_EQ(style->ListStyles().Items(before)->Levels.Count(), 3);
  EXPECT_EQ(Level(before, 0).LeftIndent, 720);
  EXPECT_EQ(Level(before, 1).LeftIndent, 720 + 720);
  EXPECT_EQ(Level(before, 2).LeftIndent, 720 + 1440);
  EXPECT_EQ(Level(before, 2).MarkerIndent, 2160 - 360);
  EXPECT_EQ(Level(before, 0).FormatString, "%s.");
}

// A list this read adds takes the indents of its first paragraph also when a header read before the text, into
// a document with a style sheet of its own, had lists added to that sheet.
TEST_F(RTFListImport, AListAddedAfterAHeaderOnItsOwnStyleSheetTakesItsParagraphsIndents) {
  const QByteArray rtf =
      kHead + "{\\*\\listtable{\\list\\listtemplateid1" + kDecimalLevel + "\\listid1}{\\list\\listtemplateid2" +
      kDecimalLevel + "\\listid2}}{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}"
                      "{\\listoverride\\listid2\\listoverridecount0\\ls2}}"
                      "{\\header\\pard\\ls1\\fi-360\\li720 head\\par}\\pard\\ls2\\fi-360\\li1440 text\\par}";
  // The pass without a header document shows the plain result; the pass with one must give the
  // same indents.
  for (const bool header : {false, true}) {
    SCOPED_TRACE(header);
    data.Clear();
    auto headerStyle = MakeImportStyle();
    headerStyle->ConvertToDifferentUnits(rvstuTwips);
    // Three lists in the header's sheet push its numbering away from that of the main sheet: the
    // header's own list becomes number 3. An index or count taken from the wrong sheet would then
    // point to another list.
    for (int i = 0; i < 3; ++i) headerStyle->ListStyles().Add()->Levels.Add();
    TImportRVData headerData(headerStyle.get());
    props.SetHeader(header ? &headerData : nullptr, rvhftNormal);
    ASSERT_EQ(Read(rtf), rtf_ec_OK);
    const std::vector<TRVMarkerItemInfo*> markers = Markers();
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(ParaText(markers[0]), "text");
    EXPECT_EQ(Level(markers[0]->ListNo, 0).LeftIndent, 1440);
    EXPECT_EQ(Level(markers[0]->ListNo, 0).MarkerIndent, 1440 - 360);
    if (header) {
      ASSERT_EQ(headerData.ItemCount(), 2);
      auto* marker = dynamic_cast<TRVMarkerItemInfo*>(headerData.GetItem(0));
      ASSERT_NE(marker, nullptr);
      EXPECT_EQ(marker->ListNo, 3) << "a list of the header's own sheet";
    }
    // headerData is destroyed at the end of this pass, so the properties must let go of its
    // address.
    props.SetHeader(nullptr, rvhftNormal);
  }
}

// A header's or footer's last numbered paragraph without a closing paragraph mark still finishes its marker
// with that paragraph's indents and size, and the numbered text right after it keeps its own marker.
TEST_F(RTFListImport, AHeadersLastMarkerIsFinishedWhenItsGroupEnds) {
  const QByteArray lists =
      kHead + "{\\*\\listtable{\\list\\listtemplateid1" + kDecimalLevel + "\\listid1}{\\list\\listtemplateid2" +
      kDecimalLevel + "\\listid2}}{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}"
                      "{\\listoverride\\listid2\\listoverridecount0\\ls2}}";
  for (const char* kind : {"header", "footer"}) {
    SCOPED_TRACE(kind);
    // The part's group closes without \par, so the brace itself has to finish the marker. \fs40 is
    // in half-points and gives a marker font of 20 points.
    const QByteArray rtf = lists + "{\\" + kind + "\\pard\\ls1\\fi-360\\li2160\\fs40 head}" +
                           "\\pard\\ls2\\fi-360\\li720 text\\par}";
    // A style sheet of its own each time: a read reuses the lists an earlier one added.
    auto sheet = MakeImportStyle();
    sheet->ConvertToDifferentUnits(rvstuTwips);
    // Both documents use one sheet, so the part's list and the main text's list must show up under
    // different numbers in the same collection.
    TImportRVData main(sheet.get()), part(sheet.get());
    TRVRTFReaderProperties reader;
    reader.SetTextStyleMode(rvrsAddIfNeeded);
    reader.SetParaStyleMode(rvrsAddIfNeeded);
    if (kind[0] == 'h')
      reader.SetHeader(&part, rvhftNormal);
    else
      reader.SetFooter(&part, rvhftNormal);
    QBuffer buffer;
    buffer.setData(rtf);
    buffer.open(QIODevice::ReadOnly);
    ASSERT_EQ(reader.ReadFromStream(buffer, &main, false), rtf_ec_OK);
    const auto level = [&](int listNo) -> const TRVListLevel& {
      return *sheet->ListStyles().Items(listNo)->Levels.Items(0);
    };
    ASSERT_EQ(part.ItemCount(), 2);
    auto* marker = dynamic_cast<TRVMarkerItemInfo*>(part.GetItem(0));
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(level(marker->ListNo).LeftIndent, 2160);
    EXPECT_EQ(level(marker->ListNo).MarkerIndent, 2160 - 360);
    ASSERT_NE(level(marker->ListNo).FontIfAny(), nullptr);
    EXPECT_EQ(level(marker->ListNo).FontIfAny()->Size, 20);
    ASSERT_EQ(main.ItemCount(), 2);
    auto* mainMarker = dynamic_cast<TRVMarkerItemInfo*>(main.GetItem(0));
    ASSERT_NE(mainMarker, nullptr) << "the numbered text right after the " << kind;
    EXPECT_EQ(main.GetItemTextW(1), "text");
    EXPECT_NE(mainMarker->ListNo, marker->ListNo);
    EXPECT_EQ(level(mainMarker->ListNo).LeftIndent, 720);
  }
}

// The two lists differ only in \listid, yet each gets a list style of its own. The second read
// must match both again in the same order: the sheet stays at before + 2 styles while the document
// grows to four markers.
TEST_F(RTFListImport, IdenticalListsMapToTwoStylesAndAReadAgainReusesThem) {
  const QByteArray list = "{\\list\\listtemplateid1" + kDecimalLevel;
  const QByteArray rtf = kHead + "{\\*\\listtable" + list + "\\listid1}" + list +
                         "\\listid2}}{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}"
                         "{\\listoverride\\listid2\\listoverridecount0\\ls2}}"
                         "\\pard\\ls1\\fi-360\\li720 one\\par\\pard\\ls2\\fi-360\\li720 two\\par}";
  const int before = style->ListStyles().Count();
  ASSERT_EQ(Read(rtf), rtf_ec_OK);
  ASSERT_EQ(style->ListStyles().Count(), before + 2);
  std::vector<TRVMarkerItemInfo*> markers = Markers();
  ASSERT_EQ(markers.size(), 2u);
  EXPECT_EQ(markers[0]->ListNo, before);
  EXPECT_EQ(markers[1]->ListNo, before + 1);
  EXPECT_EQ(ParaText(markers[1]), "two");

  ASSERT_EQ(Read(rtf), rtf_ec_OK);
  EXPECT_EQ(style->ListStyles().Count(), before + 2);
  markers = Markers();
  ASSERT_EQ(markers.size(), 4u);
  EXPECT_EQ(markers[2]->ListNo, before);
  EXPECT_EQ(markers[3]->ListNo, before + 1);
}

// A list whose level gives no font size takes its marker's look from its first paragraph's text; reading
// the same RTF again must find that list again, whatever that text looked like.
TEST_F(RTFListImport, AReadAgainReusesAListThatTookItsLookFromTheText) {
  // level is the list level's definition, run the character formatting put in front of both
  // paragraph texts.
  const struct {
    const char* name;
    QByteArray level, run;
  } cases[] = {
      {"11 pt text", kDecimalLevel, "\\fs22 "},
      {"bold text", kDecimalLevel, "\\b "},
      {"coloured text", kDecimalLevel, "\\cf1 "},
      {"italic text in a bold level",
       "{\\listlevel\\levelnfc0\\leveljc0\\levelstartat1\\b{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360"
       "\\li720}",
       "\\i\\fs20\\cf1 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A sheet of its own for each case, so a list added by one case cannot be matched by the next.
    auto own = MakeImportStyle();
    own->ConvertToDifferentUnits(rvstuTwips);
    TImportRVData doc{own.get()};
    const QByteArray rtf = kHead + "{\\colortbl;\\red255\\green0\\blue0;}{\\*\\listtable{\\list\\listtemplateid1" +
                           c.level + "\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}"
                           "\\pard\\ls1\\fi-360\\li720\\tx720 " + c.run + "one\\par\\pard\\ls1\\fi-360\\li720\\tx720 " + c.run +
                           "two\\par}";
    auto read = [&] {
      QBuffer buffer;
      buffer.setData(rtf);
      buffer.open(QIODevice::ReadOnly);
      return props.ReadFromStream(buffer, &doc, false);
    };
    const int before = own->ListStyles().Count();
    ASSERT_EQ(read(), rtf_ec_OK);
    ASSERT_EQ(own->ListStyles().Count(), before + 1);
    ASSERT_EQ(read(), rtf_ec_OK);
    EXPECT_EQ(own->ListStyles().Count(), before + 1) << "a second list style restarts the numbering";
    std::vector<int> lists, counters;
    for (int i = 0; i < doc.ItemCount(); ++i)
      if (auto* m = dynamic_cast<TRVMarkerItemInfo*>(doc.GetItem(i))) {
        lists.push_back(m->ListNo);
        counters.push_back(m->Counter);
      }
    // Two paragraphs in each of two reads give four markers. On one shared list they count 1, 2,
    // 3, 4; a list added by the second read would start at 1 again.
    EXPECT_EQ(lists, std::vector<int>(4, before));
    EXPECT_EQ(counters, (std::vector<int>{1, 2, 3, 4}));
  }
}

// A second list table in the input (two RTF texts joined) replaces the first: the paragraphs after it are
// numbered by its lists, not by the lists the first one was mapped to.
TEST_F(RTFListImport, ASecondListTableIsMappedAfresh) {
  // The level text has length 1 and holds only U+2022, with ? as the fallback character; there is
  // no placeholder, so \levelnumbers is empty.
  const QByteArray bulletLevel =
      "{\\listlevel\\levelnfc23\\leveljc0\\levelstartat1{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}\\fi-360\\li720}";
  // Both override tables define \ls1, first for list 1 and then for list 2, so the same \ls1 in
  // the text must lead to a different list after the second table.
  const QByteArray rtf = kHead + "{\\*\\listtable{\\list\\listtemplateid1" + kDecimalLevel +
                         "\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}"
                         "\\pard\\ls1\\fi-360\\li720 numbered\\par"
                         "{\\*\\listtable{\\list\\listtemplateid2" + bulletLevel +
                         "\\listid2}}{\\*\\listoverridetable{\\listoverride\\listid2\\listoverridecount0\\ls1}}"
                         "\\pard\\ls1\\fi-360\\li720 bullet\\par}";
  const int before = style->ListStyles().Count();
  ASSERT_EQ(Read(rtf), rtf_ec_OK);
  std::vector<TRVMarkerItemInfo*> markers = Markers();
  ASSERT_EQ(markers.size(), 2u);
  ASSERT_EQ(style->ListStyles().Count(), before + 2);
  EXPECT_EQ(markers[0]->ListNo, before);
  EXPECT_EQ(markers[1]->ListNo, before + 1);
  EXPECT_EQ(Level(before, 0).ListType, rvlstDecimal);
  EXPECT_NE(Level(markers[1]->ListNo, 0).ListType, rvlstDecimal);
  EXPECT_EQ(ParaText(markers[1]), "bullet");
}

TEST_F(RTFListImport, BulletTexts) {
  const struct {
    const char* Name;
    QByteArray LevelText;
    TRVListType Type;
    QString Format, FormatW;
  } cases[] = {
      {"private Symbol character", "\\f1{\\leveltext\\'01\\u-3913 ?;}", rvlstBullet, QString(QChar(0xB7)), ""},
      {"Unicode bullet", "{\\leveltext\\'01\\u8226 ?;}", rvlstUnicodeBullet, "", QString(QChar(0x2022))},
      {"8-bit bullet", "{\\leveltext\\'01o;}", rvlstBullet, "o", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    data.Clear();
    const QByteArray rtf = kHead + "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23" + c.LevelText +
                           "{\\levelnumbers;}\\fi-360\\li720}\\listid7}}"
                           "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}"
                           "\\pard\\ls1\\fi-360\\li720 item\\par}";
    ASSERT_EQ(Read(rtf), rtf_ec_OK);
    const std::vector<TRVMarkerItemInfo*> markers = Markers();
    ASSERT_EQ(markers.size(), 1u);
    const TRVListLevel& level = Level(markers[0]->ListNo, 0);
    EXPECT_EQ(level.ListType, c.Type);
    // FormatString is compared only for 8-bit bullets, whose character it holds; FormatStringW is
    // compared in every case.
    if (c.Type == rvlstBullet) {
      EXPECT_EQ(level.FormatString, c.Format);
    }
    EXPECT_EQ(level.FormatStringW, c.FormatW);
  }
}

// The text has one paragraph numbered through the list table and one with an old-style \pn group.
// In the other two modes neither may add a marker or a list style, which leaves just the two text
// items.
TEST_F(RTFListImport, OnlyAddIfNeededMakesMarkers) {
  const QByteArray rtf = kHead + "{\\*\\listtable{\\list\\listtemplateid1" + kDecimalLevel +
                         "\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}"
                         "\\pard\\ls1\\fi-360\\li720 one\\par"
                         "{\\pntext\\'b7\\tab}\\pard{\\*\\pn\\pnlvlblt\\pnf1\\pnindent360{\\pntxtb\\'b7}}\\fi-360\\li720 two\\par}";
  for (TRVReaderStyleMode mode : {rvrsUseClosest, rvrsUseSpecified}) {
    SCOPED_TRACE(int(mode));
    data.Clear();
    const int before = style->ListStyles().Count();
    props.SetParaStyleMode(mode);
    ASSERT_EQ(Read(rtf), rtf_ec_OK);
    EXPECT_TRUE(Markers().empty());
    EXPECT_EQ(style->ListStyles().Count(), before);
    EXPECT_EQ(data.ItemCount(), 2);
  }
}

TEST_F(RTFListImport, OldStyleBulletsShareOneList) {
  // \pntext holds a ready-made bullet for readers that do not know \pn; it must not end up in the
  // paragraph's text. \pnf1 picks font 1, so the level's font is expected to be Symbol.
  const QByteArray para = "{\\pntext\\f1\\'b7\\tab}\\pard{\\*\\pn\\pnlvlblt\\pnf1\\pnindent360{\\pntxtb\\'b7}}\\fi-360\\li720 ";
  // The same \pn definition is repeated for each paragraph, and equal definitions must meet in one
  // list style. The third paragraph, after a plain \pard, gets no marker.
  const QByteArray rtf = kHead + para + "one\\par" + para + "two\\par\\pard plain\\par}";
  const int before = style->ListStyles().Count();
  ASSERT_EQ(Read(rtf), rtf_ec_OK);
  const std::vector<TRVMarkerItemInfo*> markers = Markers();
  ASSERT_EQ(markers.size(), 2u);
  EXPECT_EQ(style->ListStyles().Count(), before + 1);
  EXPECT_EQ(markers[0]->ListNo, before);
  EXPECT_EQ(markers[1]->ListNo, before);
  EXPECT_EQ(ParaText(markers[1]), "two");
  const TRVListLevel& level = Level(before, 0);
  EXPECT_EQ(level.ListType, rvlstBullet);
  EXPECT_EQ(level.FormatString, QString(QChar(0xB7)));
  EXPECT_EQ(level.LeftIndent, 720);
  ASSERT_TRUE(level.FontIfAny());
  EXPECT_EQ(level.FontIfAny()->Name, "Symbol");
}

// LibreOffice writes no \ilvl: it tells nested items apart by their indents only, so every item is on the
// list's first level; the levels themselves come through.
TEST_F(RTFListImport, LibreOfficeNestedList) {
  ASSERT_EQ(ReadFile("lists.rtf"), rtf_ec_OK);
  const std::vector<TRVMarkerItemInfo*> markers = Markers();
  ASSERT_EQ(markers.size(), 4u);
  const QStringList texts = {"Third letter", "Roman one", "Roman two", "Fourth letter"};
  for (size_t i = 0; i < markers.size(); ++i) {
    EXPECT_EQ(ParaText(markers[i]), texts[int(i)]);
    EXPECT_EQ(markers[i]->ListNo, markers[0]->ListNo);
    EXPECT_EQ(markers[i]->Level, 0);
  }
  EXPECT_EQ(Level(markers[0]->ListNo, 0).ListType, rvlstLowerAlpha);
  EXPECT_EQ(Level(markers[0]->ListNo, 0).FormatString, "%s)");
  EXPECT_EQ(Level(markers[0]->ListNo, 0).LeftIndent, 567);
  EXPECT_EQ(Level(markers[0]->ListNo, 1).ListType, rvlstUpperRoman);
  // The format counts levels from 0, so %1:s is the number of the second level itself; the number
  // of the first level is left out.
  EXPECT_EQ(Level(markers[0]->ListNo, 1).FormatString, "%1:s.");
}

TEST_F(RTFListImport, LibreOfficeBulletsAndNumbers) {
  ASSERT_EQ(ReadFile("document.rtf"), rtf_ec_OK);
  std::vector<TRVMarkerItemInfo*> items;
  // Keeps the markers whose text names a bullet or a number, so that indices 0 and 1 are the two
  // bullets and 2 and 3 the two numbers.
  for (TRVMarkerItemInfo* m : Markers())
    if (ParaText(m).contains("bullet") || ParaText(m).contains("number")) items.push_back(m);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(ParaText(items[0]), "First bullet");
  EXPECT_EQ(items[0]->ListNo, items[1]->ListNo);
  EXPECT_EQ(ParaText(items[2]), "First number");
  EXPECT_EQ(items[2]->ListNo, items[3]->ListNo);
  EXPECT_NE(items[0]->ListNo, items[2]->ListNo);
  const TRVListLevel& bullet = Level(items[0]->ListNo, 0);
  EXPECT_EQ(bullet.ListType, rvlstUnicodeBullet);
  EXPECT_EQ(bullet.FormatStringW, QString(QChar(0x2022)));
  const TRVListLevel& number = Level(items[2]->ListNo, 0);
  EXPECT_EQ(number.ListType, rvlstDecimal);
  EXPECT_EQ(number.FormatString, "%s.");
  // Counters start at 1, so the second item of the numbered list has 2.
  EXPECT_EQ(items[3]->Counter, 2);
}

}  // namespace
}  // namespace tavrino::rv::test
