/*
 * Covers plain text going into and out of a document in 8-bit and UTF-16 form. Loads read from a
 * memory buffer, and Describe then turns the resulting items into one short string that shows
 * texts, tabs, line breaks and paragraph starts together. Saves are compared byte by byte, mostly
 * as hex, so line ends and byte-order marks count. The two loaders differ on purpose in a few
 * places, such as vertical tabs and a tab at the start of a line, and the case tables record this.
 * The last test follows the progress reports of large loads and saves.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>

#include "richtext/base/rvtext.h"
#include "richtext/document/rvdata.h"
#include "richtext/document/rvtextitem.h"
#include "rvtestdata.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rv;
using tavrino::rv::test::MakeStyle;
using tavrino::rv::test::TTestRVData;

namespace {

// Taking int values lets a test list bytes above 127 and zeros directly, without casts and without
// a string ending at the first zero.
QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray b;
  for (int v : values) b.append(static_cast<char>(v));
  return b;
}

// Each item as "<kind>:<text>" with "|" before a paragraph start and "/" before a line break.
QString Describe(TCustomRVData& data) {
  QString s;
  for (int i = 0; i < data.ItemCount(); ++i) {
    const TCustomRVItemInfo* item = data.GetItem(i);
    // The first item gets no separator. An item that continues the line is recognised first, so BR
    // is asked only for items that start a new one.
    if (i > 0) s += item->SameAsPrev() ? QStringLiteral(" ") : item->BR() ? QStringLiteral(" / ") : QStringLiteral(" | ");
    // A tab is an item of its own, known by its style number, and is shown as a word instead of
    // quoted text.
    if (item->StyleNo == rvsTab)
      s += QStringLiteral("TAB");
    else
      s += u'"' + data.GetItemTextW(i) + u'"';
  }
  return s;
}

// The buffer works directly on the caller's array, which must therefore outlive it. The caller
// also owns the returned buffer; the tests wrap it in a unique_ptr.
QBuffer* Reading(QByteArray& bytes) {
  auto* buffer = new QBuffer(&bytes);
  buffer->open(QIODevice::ReadOnly);
  return buffer;
}

TEST(RVPlainText, LoadsEightBitLines) {
  // A spacesInTab of 0 turns tabs into items, while a positive number replaces them by spaces in
  // the text. With single set, line ends become line breaks inside one paragraph. The NUL case
  // gives its length explicitly, as the literal would otherwise end after "a".
  struct Case {
    const char* name;
    QByteArray text;
    int spacesInTab;
    bool single;
    const char* expected;
  } cases[] = {
      {"CR LF", "a\r\nb", 8, false, "\"a\" | \"b\""},
      {"LF CR counts once", "a\n\rb", 8, false, "\"a\" | \"b\""},
      {"two LF are two line ends", "a\n\nb", 8, false, "\"a\" | \"\" | \"b\""},
      {"a trailing line end adds an empty paragraph", "a\r\n", 8, false, "\"a\" | \"\""},
      {"single paragraph: line breaks", "a\rb", 8, true, "\"a\" / \"b\""},
      {"tabs as items", "a\tb", 0, false, "\"a\" TAB \"b\""},
      {"tab at a line start gets an empty text first", "a\n\tb", 0, false, "\"a\" | \"\" TAB \"b\""},
      {"tabs kept in the text", "a\tb", 2, false, "\"a  b\""},
      {"vertical tab is text", "a\vb", 8, false, "\"a\vb\""},
      {"NUL becomes ?", QByteArray("a\0b", 3), 8, false, "\"a?b\""},
      {"Chinese in GBK", QByteArray("\xD6\xD0\xCE\xC4"), 8, false, "\"中文\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto style = MakeStyle(1, 2);
    // Has to be set before loading, because tabs are converted while the text is read.
    style->SpacesInTab = c.spacesInTab;
    TTestRVData data(style.get());
    QByteArray bytes = c.text;
    std::unique_ptr<QBuffer> buffer(Reading(bytes));
    // The last argument, 0, names no code page. The Chinese case shows that GBK is used then.
    ASSERT_TRUE(data.LoadTextFromStream(*buffer, 0, 0, c.single, 0));
    EXPECT_EQ(Describe(data), QString::fromUtf8(c.expected));
  }
}

// The code page a caller names decodes the text whichever way the text style is given: by number, or as the
// paragraph's default (a negative number).
TEST(RVPlainText, TheCodePageGivenDecodesTextInTheParagraphsDefaultStyle) {
  // In GBK these bytes stand for other characters, so the test cannot pass if the given code page
  // is ignored.
  const QByteArray big5("\xA4\xA4\xA4\xE5\r\n\xA4\xA4", 8);  // 中文, 中 in Big5
  for (const int styleNo : {0, -1}) {
    SCOPED_TRACE(styleNo);
    auto style = MakeStyle(1, 1);
    TTestRVData data(style.get());
    QByteArray bytes = big5;
    std::unique_ptr<QBuffer> buffer(Reading(bytes));
    // Style -1 asks for the paragraph's default text style, and 950 is the code page for Big5.
    ASSERT_TRUE(data.LoadTextFromStream(*buffer, styleNo, 0, false, 950));
    EXPECT_EQ(Describe(data), QStringLiteral("\"中文\" | \"中\""));
  }
}

// The form feed ends the paragraph like a line end and also puts a page break on the next one.
TEST(RVPlainText, FormFeedBreaksThePageAndOtherParaNoFollows) {
  auto style = MakeStyle(1, 3);
  TTestRVData data(style.get());
  // The first paragraph takes style 1 and the later ones style 2, so "a" gets 1 and "b" gets 2.
  data.AddTextNLA("a\fb\nc", 0, 1, 2, int32_t{0});
  ASSERT_EQ(data.ItemCount(), 3);
  EXPECT_EQ(data.GetItemPara(0), 1);
  EXPECT_EQ(data.GetItemPara(1), 2);
  EXPECT_TRUE(data.GetItem(1)->PageBreakBefore());
  EXPECT_FALSE(data.GetItem(2)->PageBreakBefore());
}

// A page that starts with a tab: the tab opens the paragraph after the form feed and carries the break; the
// text after it stays on its line.
TEST(RVPlainText, FormFeedBeforeATabBreaksThePageAtTheTab) {
  // The two loaders build different items here. UTF-16 starts the new paragraph with the tab
  // itself, while the 8-bit loader puts an empty text in front of it. In both forms the break is
  // on item 1, the one that opens the paragraph.
  for (const bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "UTF-16" : "8-bit");
    auto style = MakeStyle(1, 1);
    style->SpacesInTab = 0;
    TTestRVData data(style.get());
    QByteArray bytes = wide ? StringToRawUnicode(QStringLiteral("a\f\tb")) : QByteArray("a\f\tb");
    std::unique_ptr<QBuffer> buffer(Reading(bytes));
    ASSERT_TRUE(wide ? data.LoadTextFromStreamW(*buffer, 0, 0, false) : data.LoadTextFromStream(*buffer, 0, 0, false, 0));
    EXPECT_EQ(Describe(data), wide ? QStringLiteral("\"a\" | TAB \"b\"") : QStringLiteral("\"a\" | \"\" TAB \"b\""));
    // Counting over the whole document makes sure the break was not also repeated on a later item.
    int breaks = 0;
    for (int i = 0; i < data.ItemCount(); ++i) breaks += data.GetItem(i)->PageBreakBefore() ? 1 : 0;
    EXPECT_EQ(breaks, 1);
    EXPECT_TRUE(data.GetItem(1)->PageBreakBefore());
  }
}

// Unicode has its own separators: U+2028 and the vertical tab break the line, and U+2029 starts a
// paragraph even in single mode, where CR only breaks the line.
TEST(RVPlainText, LoadsUtf16) {
  struct Case {
    const char* name;
    QString text;
    bool bom;
    bool single;
    const char* expected;
  } cases[] = {
      {"CR LF", QStringLiteral("a\r\nb"), true, false, "\"a\" | \"b\""},
      {"LF CR", QStringLiteral("a\n\rb"), false, false, "\"a\" | \"b\""},
      {"U+2028 is a line break", QStringLiteral("a") + QChar(0x2028) + u'b', true, false, "\"a\" / \"b\""},
      {"VT is a line break", QStringLiteral("a\vb"), true, false, "\"a\" / \"b\""},
      {"U+2029 starts a paragraph in single mode", QStringLiteral("a\rb") + QChar(0x2029) + u'c', true, true,
       "\"a\" / \"b\" | \"c\""},
      {"tab at a line start gets no empty text", QStringLiteral("a\n\tb"), true, false, "\"a\" | TAB \"b\""},
      {"a trailing line end adds an empty paragraph", QStringLiteral("汉字\r\n"), true, false, "\"汉字\" | \"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto style = MakeStyle(1, 1);
    TTestRVData data(style.get());
    // The byte-order mark is optional. The LF CR case goes without it and is still read as
    // little-endian.
    QByteArray bytes = (c.bom ? QByteArray("\xFF\xFE") : QByteArray()) + StringToRawUnicode(c.text);
    std::unique_ptr<QBuffer> buffer(Reading(bytes));
    ASSERT_TRUE(data.LoadTextFromStreamW(*buffer, 0, 0, c.single));
    EXPECT_EQ(Describe(data), QString::fromUtf8(c.expected));
  }
}

// Each block uses a fresh document, so the item counts do not depend on the blocks before it.
TEST(RVPlainText, Utf16BadInput) {
  auto style = MakeStyle(1, 1);
  {
    SCOPED_TRACE("3 bytes fail and add nothing");
    TTestRVData data(style.get());
    // The mark is followed by a single byte, half of a UTF-16 code unit, so the length is odd.
    QByteArray bytes = Bytes({0xFF, 0xFE, 0x61});
    std::unique_ptr<QBuffer> buffer(Reading(bytes));
    EXPECT_FALSE(data.LoadTextFromStreamW(*buffer, 0, 0, false));
    EXPECT_EQ(data.ItemCount(), 0);
  }
  {
    SCOPED_TRACE("a mark alone gives one empty item");
    TTestRVData data(style.get());
    QByteArray bytes = Bytes({0xFF, 0xFE});
    std::unique_ptr<QBuffer> buffer(Reading(bytes));
    EXPECT_TRUE(data.LoadTextFromStreamW(*buffer, 0, 0, false));
    EXPECT_EQ(Describe(data), QStringLiteral("\"\""));
  }
  {
    SCOPED_TRACE("a swapped mark swaps the text");
    TTestRVData data(style.get());
    // The mark FE FF means big-endian. Swapped in pairs, the rest reads 0061, 000D, 0062: "a", a
    // line end and "b".
    QByteArray bytes = Bytes({0xFE, 0xFF, 0x00, 0x61, 0x00, 0x0D, 0x00, 0x62});
    std::unique_ptr<QBuffer> buffer(Reading(bytes));
    EXPECT_TRUE(data.LoadTextFromStreamW(*buffer, 0, 0, false));
    EXPECT_EQ(Describe(data), QStringLiteral("\"a\" | \"b\""));
  }
  {
    SCOPED_TRACE("a lone surrogate stays, the text around it too");
    TTestRVData data(style.get());
    // Without a mark this reads as 0061, D800, 0062, 000A, 0063. D800 is the first half of a
    // surrogate pair, and no second half follows it.
    QByteArray bytes = Bytes({0x61, 0x00, 0x00, 0xD8, 0x62, 0x00, 0x0A, 0x00, 0x63, 0x00});
    std::unique_ptr<QBuffer> buffer(Reading(bytes));
    EXPECT_TRUE(data.LoadTextFromStreamW(*buffer, 0, 0, false));
    ASSERT_EQ(data.ItemCount(), 2);
    // Compares the stored bytes themselves, which shows the lone surrogate was neither dropped nor
    // replaced.
    EXPECT_EQ(data.GetItem(0)->ItemText, Bytes({0x61, 0x00, 0x00, 0xD8, 0x62, 0x00}));
    EXPECT_EQ(data.GetItemTextW(1), QStringLiteral("c"));
  }
  {
    SCOPED_TRACE("files that cannot be opened");
    TTestRVData data(style.get());
    // The folder in this path does not exist, so opening fails for reading and writing alike, and
    // each call answers with false.
    EXPECT_FALSE(data.LoadTextW(tavrino::test::TempRoot() + "/missing/none.txt", 0, 0, false));
    EXPECT_FALSE(data.LoadText(tavrino::test::TempRoot() + "/missing/none.txt", 0, 0, false, 0));
    EXPECT_FALSE(data.SaveText(tavrino::test::TempRoot() + "/missing/none.txt", 80, false, 0));
  }
}

// One bad byte must cost one character and no more, neither its neighbours nor the following line.
TEST(RVPlainText, UndecodableBytesBecomeQuestionMarksOnly) {
  auto style = MakeStyle(1, 1);
  TTestRVData data(style.get());
  // 0x80 is no GBK lead byte; the lines around it survive.
  QByteArray bytes = QByteArray("x\x80y\r\n\xD6\xD0");
  std::unique_ptr<QBuffer> buffer(Reading(bytes));
  ASSERT_TRUE(data.LoadTextFromStream(*buffer, 0, 0, false, 0));
  ASSERT_EQ(data.ItemCount(), 2);
  // Three characters mean that "y" was not swallowed as the second half of a pair starting with
  // 0x80.
  EXPECT_EQ(data.GetItemTextW(0).size(), 3);
  EXPECT_EQ(data.GetItemTextW(0).front(), u'x');
  EXPECT_EQ(data.GetItemTextW(0).back(), u'y');
  EXPECT_EQ(data.GetItemTextW(1), QStringLiteral("中"));
}

// Writes the same two paragraphs in both forms, checks the files byte by byte and loads the wide
// one back.
TEST(RVPlainText, SavesBothForms) {
  auto style = MakeStyle(1, 1);
  TTestRVData data(style.get());
  data.AddNL(QStringLiteral("a"), 0, 0);
  data.AddNL(QStringLiteral("b"), 0, 0);
  const QString ansiName = tavrino::test::TempRoot() + "/plain-ansi.txt";
  const QString wideName = tavrino::test::TempRoot() + "/plain-wide.txt";
  ASSERT_TRUE(data.SaveText(ansiName, 80, false, 0));
  ASSERT_TRUE(data.SaveText(wideName, 80, true, 0));
  QFile ansi(ansiName), wide(wideName);
  ASSERT_TRUE(ansi.open(QIODevice::ReadOnly));
  ASSERT_TRUE(wide.open(QIODevice::ReadOnly));
  // The line end stands between the paragraphs and does not follow the last one. The 8-bit file
  // has no mark, while the wide one starts with FF FE.
  EXPECT_EQ(tavrino::test::ToHex(ansi.readAll()), QStringLiteral("61 0D 0A 62"));
  EXPECT_EQ(tavrino::test::ToHex(wide.readAll()), QStringLiteral("FF FE 61 00 0D 00 0A 00 62 00"));

  TTestRVData back(style.get());
  EXPECT_TRUE(back.LoadTextW(wideName, 0, 0, false));
  EXPECT_EQ(Describe(back), QStringLiteral("\"a\" | \"b\""));
}

// Saves one document three ways to show what text-only output leaves out and how each kind of item
// is written.
TEST(RVPlainText, SavesItemsAsText) {
  auto style = MakeStyle(2, 1);
  // Text style 1 is hidden and only the word "hidden" uses it; the tab next to it has style 0 and
  // therefore stays in text-only output.
  style->TextStyles().Items(1)->Options.Include(rvteoHidden);
  TTestRVData data(style.get());
  data.AddNL(QStringLiteral("中文"), 0, 0);
  data.AddTab(0, -1);
  data.AddNL(QStringLiteral("hidden"), 1, -1);
  data.AddBreak();
  data.AddNL(QStringLiteral("b"), 0, 0);
  struct Case {
    const char* name;
    bool unicode, textOnly;
    QByteArray expected;
  } cases[] = {
      {"8-bit in GBK", false, false, QByteArray("\xD6\xD0\xCE\xC4\thidden\r\n-----\r\nb")},
      // The line keeps its own line end, only its dashes go.
      {"text only drops hidden text and lines", false, true, QByteArray("\xD6\xD0\xCE\xC4\t\r\n\r\nb")},
      {"UTF-16", true, false, StringToRawUnicode(QStringLiteral("中文\thidden\r\n-----\r\nb"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // The 5 sets the length of a horizontal line, hence the five dashes in the expected text.
    ASSERT_TRUE(data.SaveTextToStream(QString(), out, 5, false, c.textOnly, c.unicode, false, 0, true));
    EXPECT_EQ(tavrino::test::ToHex(out.data()), tavrino::test::ToHex(c.expected));
  }
  TTestRVData nothing(style.get());
  QBuffer empty;
  empty.open(QIODevice::WriteOnly);
  // This call asks for the byte-order mark, which the calls in the loop above do not, and a
  // document without items still writes nothing.
  EXPECT_TRUE(nothing.SaveTextToStream(QString(), empty, 5, false, false, true, true, 0, true));
  EXPECT_TRUE(empty.data().isEmpty()) << "not even the byte-order mark";
}

// A root that listens to progress.
class TListeningData : public TTestRVData {
 public:
  using TTestRVData::TTestRVData;
  bool Listening = true;
  // Operation, stage and percentage of each report, in order of arrival.
  std::vector<std::pair<TRVLongOperation, std::pair<TRVProgressStage, int>>> Reports;
  bool IsAssignedOnProgress() override { return Listening; }
  void DoProgress(TRVLongOperation operation, TRVProgressStage stage, uint8_t percent) override {
    Reports.push_back({operation, {stage, percent}});
  }
};

// Started, told in rising whole percents up to 100, ended; all of the one operation.
void ExpectWholeReport(const TListeningData& data, TRVLongOperation operation, const char* what) {
  const auto& r = data.Reports;
  // At least a start, one running report and an end. Stopping here also keeps the index size - 2
  // below within range.
  ASSERT_GE(r.size(), 3u) << what;
  for (const auto& report : r) EXPECT_EQ(report.first, operation) << what;
  EXPECT_EQ(r.front().second, std::make_pair(rvpstgStarting, 0)) << what;
  EXPECT_EQ(r.back().second, std::make_pair(rvpstgEnding, 0)) << what;
  EXPECT_EQ(r[r.size() - 2].second, std::make_pair(rvpstgRunning, 100)) << what;
  // Starting at 0 with a strict comparison means that a running report of 0 or a repeated
  // percentage fails. The loop leaves out the first and the last entry, which are the start and
  // the end.
  int last = 0;
  for (size_t k = 1; k + 1 < r.size(); ++k) {
    EXPECT_EQ(r[k].second.first, rvpstgRunning) << what;
    EXPECT_GT(r[k].second.second, last) << what;
    last = r[k].second.second;
  }
}

// Loads are measured in bytes and must exceed a million before they report; saves are measured in
// items and must exceed a thousand.
TEST(RVPlainText, ProgressOfLongLoadsAndSaves) {
  auto style = MakeStyle(1, 1);
  // Each line is 1000 bytes with its line end, so the number of repeats gives the size in
  // thousands.
  const QByteArray line = QByteArray(999, 'x') + '\n';
  const QByteArray big = line.repeated(1001);  // just over a million bytes
  const QByteArray small = line.repeated(1000);  // exactly a million

  {
    TListeningData data(style.get());
    QByteArray bytes = small;
    // The temporary pointer lives until the end of the full expression, so the buffer is still
    // there while the load runs.
    EXPECT_TRUE(data.LoadTextFromStream(*std::unique_ptr<QBuffer>(Reading(bytes)), 0, 0, false, 0));
    EXPECT_TRUE(data.Reports.empty()) << "a million bytes load silently";
  }
  TListeningData data(style.get());
  QByteArray bytes = big;
  EXPECT_TRUE(data.LoadTextFromStream(*std::unique_ptr<QBuffer>(Reading(bytes)), 0, 0, false, 0));
  // 1001 line ends give 1002 items, because the last one is followed by an empty paragraph.
  EXPECT_EQ(data.ItemCount(), 1002);
  ExpectWholeReport(data, rvloTextRead, "8-bit load");

  TListeningData wide(style.get());
  QByteArray utf16 = StringToRawUnicode(QString::fromLatin1(big));
  EXPECT_TRUE(wide.LoadTextFromStreamW(*std::unique_ptr<QBuffer>(Reading(utf16)), 0, 0, false));
  EXPECT_EQ(wide.ItemCount(), 1002);
  ExpectWholeReport(wide, rvloTextRead, "UTF-16 load");

  // Saving: the outermost save of more than a thousand items reports; nested ones do not.
  data.Reports.clear();
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  EXPECT_TRUE(data.SaveTextToStream(QString(), out, 0, false, false, false, false, 0, true));
  // Line ends come out as CR LF. The last one is the break before the final empty item, which adds
  // no text of its own.
  EXPECT_EQ(out.data(), big.left(big.size() - 1).replace("\n", "\r\n") + "\r\n");
  ExpectWholeReport(data, rvloTextWrite, "save");
  data.Reports.clear();
  QBuffer nested;
  nested.open(QIODevice::WriteOnly);
  // The last argument is false here and marks a nested save, which stays silent although the
  // document is just as long and is listened to.
  EXPECT_TRUE(data.SaveTextToStream(QString(), nested, 0, false, false, true, false, 0, false));
  EXPECT_TRUE(data.Reports.empty());
  data.Listening = false;
  QBuffer unheard;
  unheard.open(QIODevice::WriteOnly);
  // This is an outermost save again, so the missing listener is the only reason for silence.
  EXPECT_TRUE(data.SaveTextToStream(QString(), unheard, 0, false, false, false, false, 0, true));
  EXPECT_TRUE(data.Reports.empty()) << "nobody listens";
}

}  // namespace
