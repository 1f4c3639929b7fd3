/*
 * Feeds RTF to the reader and checks the events, result codes and tables that come out. Recorder
 * hooks the reader's handlers and turns what they report into lines of a log, with copies of the
 * character, paragraph and row properties of that moment; Read makes a reader, attaches a recorder
 * and runs it. Text is held back until something forces it out, so a document's last text may come
 * after the end event. The tests go from single keywords through tables, fields and pictures to
 * whole files and damaged input.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRandomGenerator>

#include "richtext/base/rvbitmap.h"
#include "richtext/base/rvgraphichandler.h"
#include "../base/rvpicturedata.h"
#include "richtext/format/rvrtfreader.h"
#include "testsupport.h"

namespace tavrino::rv {
namespace {

// Records every event of a reader as one line of text, with what the owner would read in it.
struct Recorder {
  // Each T or U line here has one entry in TextChars and one in TextParas, in the same order.
  // PropsAt depends on this to get from a line to its properties, so text lines must be added
  // through Text only.
  std::vector<QString> Log;
  std::vector<TRVRTFCharProperties> TextChars;  // the character properties of each text report
  std::vector<TRVRTFParaProperties> TextParas;
  std::vector<TRVRTFRowProperties> Rows;  // at each row end
  // An invalid QSize stands for a picture event that came without a graphic.
  std::vector<QSize> Pictures;
  // Filled only when the event passes a TRVRTFPicture, so this list and PicturesShownTw can be
  // shorter than Pictures.
  std::vector<int> PictureGoals;
  std::vector<QSize> PicturesShownTw;  // the size the owner shows: goal scaled by \picscalex/y

  // The position's value is the index: 0 gives C for text that continues, 1 gives L for text after
  // a line break and 2 gives P for text that starts a paragraph.
  static char Pos(TRVRTFPosition p) { return "CLP"[p]; }

  // With unicode false the Unicode handler stays unset and the reader must bring such characters
  // through OnNewText, as bytes of a code page or as the fallback character. The handlers keep
  // this recorder's address, so it must neither move nor go away while the reader runs.
  void Attach(TRVRTFReader& r, bool unicode = true) {
    r.OnNewText = [this](TRVRTFReader& rd, const TRVAnsiString& text, TRVRTFPosition pos) {
      // The bytes are decoded at once, while the reader's current code page is still the one they
      // were written in.
      Text(rd, QStringLiteral("T%1:").arg(Pos(pos)) + rd.AnsiToUnicode(text, rd.GetCurrentCodePage()));
    };
    if (unicode)
      r.OnNewUnicodeText = [this](TRVRTFReader& rd, const TRVUnicodeString& text, TRVRTFPosition pos) {
        Text(rd, QStringLiteral("U%1:").arg(Pos(pos)) + text);
      };
    r.OnTable = [this](TRVRTFReader& rd, TRVRTFTableEventKind k, bool&) {
      // The event kind is the index, so the names must stay in the order of the enumerators.
      static const char* const kNames[] = {"start", "end", "forced", "row", "cell"};
      Log.push_back(QStringLiteral("tbl:") + QLatin1String(kNames[k]));
      if (k == rvf_tbl_RowEnd) Rows.push_back(rd.RTFState().RowProps());
    };
    r.OnNote = [this](TRVRTFReader&, TRVRTFNoteEventType k, TRVRTFPosition) {
      static const char* const kNames[] = {"char", "start", "endnote", "end"};
      Log.push_back(QStringLiteral("note:") + QLatin1String(kNames[k]));
    };
    r.OnHeaderFooter = [this](TRVRTFReader&, TRVRTFHeaderFooterType t, bool starting, bool& supported) {
      // Accepts headers and footers of any type; their text then comes through the same text
      // handlers, between the start and end lines.
      supported = true;
      Log.push_back(QStringLiteral("hf%1:%2").arg(int(t)).arg(starting ? "start" : "end"));
    };
    r.OnNewPicture = [this](TRVRTFReader&, TRVRTFPicture* pic, std::unique_ptr<TGraphic>& g, TRVRTFPosition,
                            const QString& name, bool& inserted) {
      Pictures.push_back(g ? QSize(g->Width(), g->Height()) : QSize());
      if (pic) {
        PictureGoals.push_back(pic->SuggestedWidthTw);
        // Multiplying before dividing by 100 keeps the loss from integer division under one twip.
        PicturesShownTw.push_back(QSize(pic->SuggestedWidthTw * pic->PicScaleX / 100,
                                        pic->SuggestedHeightTw * pic->PicScaleY / 100));
      }
      // Only the file name goes into the log, so the expected strings do not depend on where the
      // temporary folder is.
      Log.push_back(QStringLiteral("pict:") + (g ? QStringLiteral("%1x%2").arg(g->Width()).arg(g->Height())
                                                 : QStringLiteral("none")) +
                    (name.isEmpty() ? QString() : u':' + QFileInfo(name).fileName()));
      // A picture without a graphic is reported back as not inserted.
      inserted = g != nullptr;
    };
    r.OnNewSeq = [this](TRVRTFReader&, TRVRTFPosition, const QString& name, TRVRTFSeqType t, bool reset, int from) {
      Log.push_back(QStringLiteral("seq:%1:%2:%3:%4").arg(name).arg(int(t)).arg(reset).arg(from));
    };
    r.OnBookmarkStart = [this](TRVRTFReader&, const QString& name) { Log.push_back(QStringLiteral("bkmk:") + name); };
    r.OnEndParsing = [this](TRVRTFReader&) { Log.push_back(QStringLiteral("end")); };
    r.OnStyleSheet = [](TRVRTFReader&) {};
  }

  void Text(TRVRTFReader& rd, const QString& line) {
    Log.push_back(line);
    TextChars.push_back(rd.RTFState().CharProps);
    TextParas.push_back(rd.RTFState().ParaProps);
  }

  // The character and paragraph properties of the text report logged as `line` (its nth occurrence).
  std::pair<TRVRTFCharProperties, TRVRTFParaProperties> PropsAt(const char* line, int nth = 0) const {
    // Looks for the first match, then nth more, each time starting one past the last. A line that
    // is logged twice, such as the two "TC:2" runs of the LibreOffice document, is told apart this
    // way.
    auto it = std::find(Log.begin(), Log.end(), QString::fromUtf8(line));
    for (; nth > 0 && it != Log.end(); --nth) it = std::find(it + 1, Log.end(), QString::fromUtf8(line));
    // If the line is missing the test fails here. The count below then equals the number of all
    // texts, so at() throws instead of giving the properties of some other run.
    EXPECT_NE(it, Log.end()) << line;
    // Counts the text lines before the match. In a log of hf1:start, TP:a, tbl:start, TC:b the
    // line TC:b has one text line before it, so its properties are at index 1.
    const auto texts = std::count_if(Log.begin(), it, [](const QString& l) {
      return l.startsWith(u'T') || l.startsWith(u'U');
    });
    return std::pair(TextChars.at(size_t(texts)), TextParas.at(size_t(texts)));
  }

  // Only the text reports, for comparing content.
  QStringList Texts() const {
    // The other log lines begin with a small letter, so a capital T or U is enough to pick out the
    // text reports.
    QStringList out;
    for (const QString& l : Log)
      if (l.startsWith(u'T') || l.startsWith(u'U')) out << l;
    return out;
  }
};

TRVRTFErrorCode Read(const QByteArray& rtf, Recorder& rec, bool unicode = true,
                     const std::function<void(TRVRTFReader&)>& setup = {}) {
  // Each call has a reader of its own, so fonts, styles and settings of one read cannot reach the
  // next.
  TRVRTFReader reader;
  // Fixes the page for bytes whose font gives none, so that results do not change with the
  // system's page.
  reader.DefCodePage = 1252;
  rec.Attach(reader, unicode);
  // Runs after Attach, so a test can replace a recorder handler or wrap it.
  if (setup) setup(reader);
  return reader.ReadFromBytes(rtf);
}

QString Joined(const Recorder& rec) { return QStringList(rec.Log.begin(), rec.Log.end()).join(u'|'); }

// Unicode says whether the Unicode handler is set; Log is the recorder's lines joined with a bar,
// in UTF-8.
struct CoreCase {
  const char* Rtf;
  bool Unicode;
  TRVRTFErrorCode Result;
  const char* Log;
};

// Text waits until a format change, a break or the end of the input forces it out. In "{\rtf1
// Hello}" nothing does so before the end event, hence end|TP:Hello; with \par behind it the text
// leaves first. In the failing cases here the read stops with the text still held, so neither the
// text nor the end event appears.
TEST(RTFReaderCore, TextEventsAndResults) {
  const CoreCase cases[] = {
      {"{\\rtf1 Hello}", true, rtf_ec_OK, "end|TP:Hello"},
      {"{\\rtf1 Hello\\par\\par}", true, rtf_ec_OK, "TP:Hello|TP:|end"},
      {"{\\rtf1\\par Hello}", true, rtf_ec_OK, "TP:|end|TP:Hello"},
      // A format change reports the text; a break with nothing pending then reports nothing.
      {"{\\rtf1 a{\\b b}\\par c}", true, rtf_ec_OK, "TP:a|TC:b|end|TP:c"},
      {"{\\rtf1 a\\line b}", true, rtf_ec_OK, "TP:a|end|TL:b"},
      {"{\\rtf1 \\u8364?}", true, rtf_ec_OK, "end|UP:\u20AC"},
      {"{\\rtf1 \\u8364?}", false, rtf_ec_OK, "end|TP:?"},
      {"{\\rtf1 \\uc0\\u8364?}", true, rtf_ec_OK, "UP:\u20AC|end|TC:?"},
      {"{\\rtf1 \\uc2\\u8364\\'80\\'81x}", true, rtf_ec_OK, "UP:\u20AC|end|TC:x"},
      {"{\\rtf1 a\\u8364?b}", true, rtf_ec_OK, "TP:a|UC:\u20AC|end|TC:b"},
      {"{\\rtf1 \\u-3913?}", true, rtf_ec_OK, "end|UP:\uF0B7"},
      {"{\\rtf1 \\'41\\'42}", true, rtf_ec_OK, "end|TP:AB"},
      {"{\\rtf1 a\\~b\\{\\}\\\\}", true, rtf_ec_OK, "end|TP:a\u00A0b{}\\"},
      {"{\\rtf1 \\bullet}", true, rtf_ec_OK, "end|UP:\u2022"},
      {"{\\rtf1 \\emdash}", false, rtf_ec_OK, "end|TP:\u2014"},
      {"{\\rtf1 a\\foo b}", true, rtf_ec_OK, "end|TP:ab"},
      {"{\\rtf1 a{\\*\\foo hidden}b}", true, rtf_ec_OK, "end|TP:ab"},
      {"{\\rtf1 a{\\foo shown}b}", true, rtf_ec_OK, "TP:ashown|end|TC:b"},
      {"{\\rtf1 a}}", true, rtf_ec_OK, "end|TP:a"},  // text after the last brace is not read
      {"{\\rtf1 a}\\'4G", true, rtf_ec_OK, "end|TP:a"},
      {"{\\rtf1 a}}{", true, rtf_ec_OK, "end|TP:a"},
      {"}", true, rtf_ec_StackUnderflow, ""},
      {"{\\rtf1 a", true, rtf_ec_UnmatchedBrace, ""},
      {"{\\rtf1 \\'4G}", true, rtf_ec_InvalidHex, ""},
      {"{\\rtf1 a\\", true, rtf_ec_EndOfFile, ""},
      {"{\\rtf1 {\\*\\pict}}", true, rtf_ec_OK, "pict:none|end"},
      {"{\\rtf1 a\\bin3 {}}b}", true, rtf_ec_OK, "end|TP:a{}}b"},
      {"{\\rtf1 a\\tab b}", true, rtf_ec_OK, "end|TP:a\tb"},
      // The break pending before hidden text is reported as an empty hidden text.
      {"{\\rtf1 {\\v hid}vis}", true, rtf_ec_OK, "TP:|TC:hid|end|TC:vis"},
  };
  for (const CoreCase& c : cases) {
    Recorder rec;
    EXPECT_EQ(Read(c.Rtf, rec, c.Unicode), c.Result) << c.Rtf;
    EXPECT_EQ(Joined(rec), QString::fromUtf8(c.Log)) << c.Rtf;
  }
}

TEST(RTFReaderCore, TabAsSeparateCharAndPageBreak) {
  Recorder rec;
  bool pageBreak = false;
  ASSERT_EQ(Read("{\\rtf1 a\\tab b\\page c}", rec, true,
                 [&](TRVRTFReader& r) {
                   // The tab then becomes a report of its own and splits the text around it into
                   // three; in the cases above, without this setting, it stays inside the run as
                   // a\tb.
                   r.TabAsSeparateChar = true;
                   // The recorder does not log this event, so a flag catches it. The text after
                   // the break still continues the paragraph, which is why "c" comes as TC.
                   r.OnRequiredPageBreak = [&](TRVRTFReader&) { pageBreak = true; };
                 }),
            rtf_ec_OK);
  EXPECT_EQ(Joined(rec), "TP:a|TC:\t|TC:b|end|TC:c");
  EXPECT_TRUE(pageBreak);
}

TEST(RTFReaderCore, TranslatedKeywordsFilesAndHighlightModes) {
  Recorder rec;
  ASSERT_EQ(Read("{\\rtf1 a\\mine b\\par c}", rec, true,
                 [](TRVRTFReader& r) {
                   // A text given for a keyword joins the running text. With doDefault false the
                   // reader leaves out its own action, so \par starts no paragraph and the whole
                   // a[x]bc comes as one report.
                   r.OnTranslateKeyword = [](TRVRTFReader&, const TRVAnsiString& kw, int, bool, TRVAnsiString& text,
                                             bool& doDefault) {
                     if (kw == "mine") text = "[x]";
                     if (kw == "par") doDefault = false;  // the owner swallows paragraph breaks
                   };
                 }),
            rtf_ec_OK);
  EXPECT_EQ(Joined(rec), "end|TP:a[x]bc");

  TRVRTFReader reader;
  // A file that cannot be opened is told through the result code, not by an exception.
  EXPECT_EQ(reader.ReadFromFile(tavrino::test::TempRoot() + "/no such file.rtf"), rtf_ec_FileOpenError);

  // In this mode \highlight1 means entry 1 of the document's colour table instead of the fixed
  // palette. Colours are stored as 0x00BBGGRR, so red 1, green 2, blue 3 is 0x030201.
  Recorder table;
  ASSERT_EQ(Read("{\\rtf1{\\colortbl;\\red1\\green2\\blue3;}{\\highlight1 a}{\\highlight0 b}}", table, true,
                 [](TRVRTFReader& r) { r.ConvertHighlight = rtf_hl_ColorTable; }),
            rtf_ec_OK);
  ASSERT_EQ(table.TextChars.size(), 2u);
  EXPECT_EQ(table.TextChars[0].BackColor, 0x030201);
  EXPECT_EQ(table.TextChars[1].BackColor, clNone);  // the automatic colour
}

TEST(RTFReaderCore, CodePagesOfFonts) {
  // Charset 254 maps through PC 437 (0x82 is e acute), 77 through the Macintosh set (0x8E is e acute);
  // charset 134 is GBK.
  Recorder rec;
  // The same kind of hex bytes must be decoded by the font in force, which changes with each
  // group: one byte for the first two fonts, two bytes for the GBK one.
  ASSERT_EQ(Read("{\\rtf1{\\fonttbl{\\f0\\fcharset254 Term;}{\\f1\\fcharset77 Mac;}{\\f2\\fcharset134 Song;}}"
                 "\\f0 \\'82{\\f1 \\'8e}{\\f2 \\'d6\\'d0}}",
                 rec),
            rtf_ec_OK);
  // Every change of font sends out the text so far, so there are three reports; only the first
  // starts the paragraph.
  EXPECT_EQ(rec.Texts(), QStringList({"TP:\u00E9", "TC:\u00E9", "TC:\u4E2D"}));
}

// A control symbol that stands for a character gives that character whole. In a double-byte page its byte
// would pair with the next one (0xA0 then "b" is one GBK character), and in a PC 437 or Macintosh font the
// table would turn it into another letter; the other ways in (font names, field codes) map those fonts too.
TEST(RTFReaderCore, ControlSymbolsAreWholeCharactersInEveryFont) {
  // The group stays open; each case adds its text and the closing brace.
  const char* const gbk = "{\\rtf1{\\fonttbl{\\f0\\fcharset134 SimSun;}}\\f0 ";
  // Texts holds the reports in order. Where a symbol has no place in the font's page and the owner
  // takes Unicode, the run splits in three: "a", the no-break space as a U line, "b". Without the
  // Unicode handler it stays one run.
  const struct {
    QByteArray Rtf;
    bool Unicode;
    TRVCodePage DefCodePage;
    QStringList Texts;
  } cases[] = {
      // GBK has no no-break space: Unicode where the owner takes it, a plain space where it does not.
      {QByteArray(gbk) + "a\\~b}", true, 1252, {"TP:a", "UC:\u00A0", "TC:b"}},
      {QByteArray(gbk) + "a\\~b}", false, 1252, {"TP:a b"}},
      {"{\\rtf1 a\\~b}", true, 0, {"TP:a", "UC:\u00A0", "TC:b"}},
      // What GBK holds comes as its two bytes; the bullet it lacks is "?", the optional hyphen nothing.
      {QByteArray(gbk) + "\\lquote x\\rquote\\emdash y\\bullet z\\-w}", false, 1252,
       {"TP:\u2018x\u2019\u2014y?zw"}},
      // Single-byte pages keep their byte.
      {"{\\rtf1 a\\~b\\emdash c}", true, 1252, {"TP:a\u00A0b", "UC:\u2014", "TC:c"}},
      {"{\\rtf1 a\\~b\\emdash c}", false, 1252, {"TP:a\u00A0b\u2014c"}},
      // Through the Macintosh and PC 437 pages, then their tables.
      {"{\\rtf1{\\fonttbl{\\f0\\fcharset77 Helvetica;}}\\f0 a\\~b\\emdash c\\bullet}", false, 1252,
       {"TP:a\u00A0b\u2014c\u2022"}},
      {"{\\rtf1{\\fonttbl{\\f0\\fcharset254 Terminal;}}\\f0 a\\~b}", false, 1252, {"TP:a\u00A0b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Rtf.constData());
    Recorder rec;
    // The setup runs after Read has set 1252, so the page of the case wins.
    ASSERT_EQ(Read(c.Rtf, rec, c.Unicode, [&](TRVRTFReader& r) { r.DefCodePage = c.DefCodePage; }), rtf_ec_OK);
    EXPECT_EQ(rec.Texts(), c.Texts);
  }

  // A hyperlink's field code in the font's code page: a double-byte letter is decoded from both its bytes,
  // also across a nested group and next to \\u letters.
  const struct {
    const char* Font;
    const char* Instruction;
    const char16_t* Code;
  } fields[] = {
      {"\\fcharset77 Helvetica", "HYPERLINK \"caf\\'8e\"", u"HYPERLINK \"caf\u00E9\""},
      {"\\fcharset134 SimSun", "HYPERLINK \"\\'d6\\'d0.htm\"", u"HYPERLINK \"中.htm\""},
      {"\\fcharset134 SimSun", "HYPERLINK \"\\'d6{\\'d0}\\u25991?\\'ce\\'c4\"", u"HYPERLINK \"中文文\""},
  };
  for (const auto& f : fields) {
    SCOPED_TRACE(f.Instruction);
    TRVRTFReader reader;
    QString code;
    reader.OnNewText = [&](TRVRTFReader& r, const TRVAnsiString&, TRVRTFPosition) {
      // The code is taken from the reader's state while the field's result text is being reported;
      // the check for an empty string keeps the first one seen.
      if (code.isEmpty()) code = r.RTFState().FieldCode;
    };
    const QByteArray rtf = QByteArray("{\\rtf1{\\fonttbl{\\f0") + f.Font + ";}}\\f0 {\\field{\\*\\fldinst " +
                           f.Instruction + "}{\\fldrslt link}}}";
    ASSERT_EQ(reader.ReadFromBytes(rtf), rtf_ec_OK);
    EXPECT_EQ(code, QString::fromUtf16(f.Code));
  }
}

TEST(RTFReaderCore, KeywordTableIsSortedAndComplete) {
  const auto& table = RTFKeywordTable();
  // An exact size: it has to be changed together with the table when a keyword is added or taken
  // out.
  EXPECT_EQ(table.size(), 394u);
  // Each keyword must be strictly greater than the one before, which rules out duplicates as well
  // as a wrong order.
  for (size_t i = 1; i < table.size(); ++i) EXPECT_LT(std::strcmp(table[i - 1].Keyword, table[i].Keyword), 0);
  // The lookup must return the table's own entry, not a copy, so addresses are compared.
  for (const TRVRTFsymbol& s : table) EXPECT_EQ(FindRTFKeyword(s.Keyword), &s) << s.Keyword;
  // A longer word must not match the keyword it begins with, and the lookup tells capitals from
  // small letters.
  EXPECT_EQ(FindRTFKeyword("pardx"), nullptr);
  EXPECT_EQ(FindRTFKeyword("PAR"), nullptr);
}

TEST(RTFReaderCore, ProgressOnLargeInput) {
  // The text grows to at least 4096 * 1200 = 4915200 bytes, which must be enough for one or more
  // running reports between the starting and the ending one.
  QByteArray rtf = "{\\rtf1 ";
  while (rtf.size() < 4096 * 1200) rtf += "Some text of a long document\\par ";
  rtf += "}";
  std::vector<int> stages, percents;
  TRVRTFReader reader;
  reader.OnProgress = [&](TRVRTFReader&, TRVRTFProgressStage s, uint8_t p) {
    stages.push_back(s);
    percents.push_back(p);
  };
  ASSERT_EQ(reader.ReadFromBytes(rtf), rtf_ec_OK);
  ASSERT_GE(stages.size(), 3u);
  EXPECT_EQ(stages.front(), rvprtfprStarting);
  EXPECT_EQ(stages.back(), rvprtfprEnding);
  EXPECT_EQ(stages[1], rvprtfprRunning);
  // The first running report must show real progress: more than 0 and less than 100 percent.
  EXPECT_GT(percents[1], 0);
  EXPECT_LT(percents[1], 100);
}

// ---------------------------------------------------------------------------------------------------------

TEST(RTFReaderProps, CharacterAndParagraphValues) {
  Recorder rec;
  ASSERT_EQ(Read("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}"
                 "{\\fs21 a}{\\fs23 b}{\\li99999999999 c}{\\li-720\\fi360\\qc\\sb100\\sa200\\sl360\\slmult1 d}"
                 "{\\b\\i\\strike\\ul\\cf1\\highlight7 e}{\\b\\b0 f}{\\uldb g}{\\outlinelevel0 h}{\\up4 i}{\\dn j}}",
                 rec),
            rtf_ec_OK);
  // Each letter from a to j sits in a group with its own formatting and gives one report, so the
  // index is the letter's place: c is 2, e is 4, j is 9.
  ASSERT_EQ(rec.TextChars.size(), 10u);
  // \fs is in half-points: 21 is 10.5 and gives 10, 23 is 11.5 and gives 12, so a half goes to the
  // even number.
  EXPECT_EQ(rec.TextChars[0].Size, 10);
  EXPECT_EQ(rec.TextChars[1].Size, 12);
  // 99999999999 does not fit an int; the indent is expected to be 0, not a cut-off value.
  EXPECT_EQ(rec.TextParas[2].LeftIndentTw, 0);
  const TRVRTFParaProperties& d = rec.TextParas[3];
  EXPECT_EQ(d.LeftIndentTw, -720);
  EXPECT_EQ(d.FirstIndentTw, 360);
  EXPECT_EQ(d.Alignment, rtf_al_Center);
  EXPECT_EQ(d.SpaceBeforeTw, 100);
  EXPECT_EQ(d.SpaceAfterTw, 200);
  EXPECT_EQ(d.LineSpacing, 360);
  EXPECT_TRUE(d.LineSpacingMulti);
  const TRVRTFCharProperties& e = rec.TextChars[4];
  EXPECT_EQ(e.Style, fsBold | fsItalic | fsStrikeOut | fsUnderline);
  // \cf1 is the red entry and \highlight7 the yellow of the fixed palette; in 0x00BBGGRR order
  // these are 0x0000FF and 0x00FFFF.
  EXPECT_EQ(e.Color, 0x0000FF);
  EXPECT_EQ(e.BackColor, 0x00FFFF);
  EXPECT_EQ(rec.TextChars[5].Style, 0);
  EXPECT_EQ(rec.TextChars[6].UnderlineType, rtf_rvut_Double);
  // RTF counts outline levels from 0, this property from 1, so \outlinelevel0 gives 1.
  EXPECT_EQ(rec.TextParas[7].OutlineLevel, 1);
  EXPECT_EQ(rec.TextChars[8].VShiftPt, 4);
  // \dn without a number means 6, and a shift down is stored as a negative value.
  EXPECT_EQ(rec.TextChars[9].VShiftPt, -6);
}

TEST(RTFReaderProps, HighlightTable) {
  const TColor expected[] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0xFF00FF, 0x0000FF, 0x00FFFF, 0xFFFFFF,
                             0x800000, 0x808000, 0x008000, 0x800080, 0x000080, 0x008080, 0x808080, 0xC0C0C0};
  // The palette is numbered from 1 while the array starts at 0, hence i - 1. The numbers just
  // outside, 0 and 17, give no colour.
  for (int i = 1; i <= 16; ++i) EXPECT_EQ(RTFHighlightColor(i), expected[i - 1]) << i;
  EXPECT_EQ(RTFHighlightColor(0), clNone);
  EXPECT_EQ(RTFHighlightColor(17), clNone);
}

TEST(RTFReaderProps, BordersShadingAndTabs) {
  Recorder rec;
  ASSERT_EQ(Read("{\\rtf1{\\colortbl;\\red0\\green0\\blue0;\\red0\\green255\\blue0;}"
                 "\\brdrb\\brdrs\\brdrdb\\brdrw20 a\\par\\pard\\brdrb\\brdrdb b\\par"
                 "\\pard\\brdrl\\brdrcf2 c\\par\\pard\\shading5000\\cfpat1 d\\par"
                 "\\pard\\tqr\\tx1000\\tx2000 e\\par\\pard\\jclisttab\\tx360\\tx720 f}",
                 rec),
            rtf_ec_OK);
  ASSERT_EQ(rec.TextParas.size(), 6u);
  const TRVRTFBorderSide* bottom = rec.TextParas[0].FindBorder()->FindSide(rtf_side_Bottom);
  // \brdrs and \brdrdb both stand on this side; the first one given stays. In paragraph b, where
  // \brdrdb stands alone, it counts.
  EXPECT_EQ(bottom->BorderType, rtf_brdr_SingleThickness);
  EXPECT_EQ(bottom->WidthTw, 20);
  EXPECT_EQ(rec.TextParas[1].FindBorder()->FindSide(rtf_side_Bottom)->BorderType, rtf_brdr_Double);
  const TRVRTFBorderSide* left = rec.TextParas[2].FindBorder()->FindSide(rtf_side_Left);
  // \brdrcf2 gives the side a colour but no line type, and a side without a type makes no border,
  // so HasBorder is false although the side can be found.
  EXPECT_EQ(left->BorderType, rtf_brdr_None);
  EXPECT_EQ(left->Color, 0x00FF00);
  EXPECT_FALSE(rec.TextParas[2].HasBorder());
  // \shading5000 is 50 percent: black over white at half strength gives 7F in each channel. The
  // mixed colour is stored as the paragraph's colour and Shading reads 0, so the shading must not
  // be applied a second time.
  EXPECT_EQ(rec.TextParas[3].Color, 0x7F7F7F);
  EXPECT_EQ(rec.TextParas[3].Shading, 0);
  const TRVRTFParaProperties& e = rec.TextParas[4];
  ASSERT_TRUE(e.HasTabs());
  // Tabs() cannot be called on a const object, hence the casts; HasTabs was asserted first.
  ASSERT_EQ(const_cast<TRVRTFParaProperties&>(e).Tabs().size(), 2u);
  // \tqr holds for the next \tx only: the stop at 1000 is right-aligned and the one at 2000 is
  // left-aligned again.
  EXPECT_EQ(const_cast<TRVRTFParaProperties&>(e).Tabs()[0].Align, rtf_tab_Right);
  EXPECT_EQ(const_cast<TRVRTFParaProperties&>(e).Tabs()[0].PositionTW, 1000);
  EXPECT_EQ(const_cast<TRVRTFParaProperties&>(e).Tabs()[1].Align, rtf_tab_Left);
  EXPECT_EQ(const_cast<TRVRTFParaProperties&>(e).Tabs()[1].PositionTW, 2000);
  TRVRTFParaProperties f = rec.TextParas[5];
  // With \jclisttab the first stop, 360, belongs to the list marker and is kept apart in
  // MarkerTabTw, so only 720 is left among the tabs.
  EXPECT_EQ(f.MarkerTabTw, 360);
  ASSERT_EQ(f.Tabs().size(), 1u);
  EXPECT_EQ(f.Tabs()[0].PositionTW, 720);
}

TEST(RTFReaderProps, FontIndexFallsBack) {
  // GetFontIndex turns a font number of the RTF into a place in the list. With fonts 3 and 7,
  // number 7 is at 1. An unknown 9 falls back to the second argument, so 7 again gives 1. When
  // both are unknown, or the list is empty, the answer is 0, so a caller must not take 0 as proof
  // that a font exists.
  TRVRTFFontList fonts;
  EXPECT_EQ(fonts.GetFontIndex(5, 0), 0);
  fonts.Add(3);
  fonts.Add(7);
  EXPECT_EQ(fonts.GetFontIndex(7, 3), 1);
  EXPECT_EQ(fonts.GetFontIndex(9, 7), 1);
  EXPECT_EQ(fonts.GetFontIndex(9, 8), 0);
}

TEST(RTFReaderProps, MarkerDefaultsKeepFixedValues) {
  TRVRTFMarkerProperties defaults;
  defaults.FontIndex = 4;
  defaults.Color = 0x123456;
  defaults.FontStyle = fsBold;
  defaults.ListType = rtf_pn_UpperRoman;
  defaults.Level = 3;
  TRVRTFMarkerProperties m;
  m.FontIndex = 1;
  m.Level = 9;
  // Bold is marked as fixed on the target before Assign, to show that such a mark does not hold
  // the defaults back in this call.
  m.FixedProperties = rtfmp_Bold;
  m.Assign(defaults, true);
  EXPECT_EQ(m.ListType, rtf_pn_UpperRoman);
  EXPECT_EQ(m.FontIndex, 4);  // the defaults' fixed set (empty) is copied first
  EXPECT_EQ(m.FontStyle, fsBold);
  // Unlike the type, font and style above, the level is not taken from the defaults: 9 stays, not
  // 3.
  EXPECT_EQ(m.Level, 9);
  TRVRTFCharProperties chars;
  chars.Style = fsItalic | fsUnderline;
  chars.Size = 20;
  m.FixedProperties = rtfmp_Size;
  m.UpdateFrom(chars);
  EXPECT_EQ(m.FontStyle, fsItalic);  // underline is never taken
  // rtfmp_Size marks the size as fixed, so UpdateFrom does not take the 20 of the text.
  EXPECT_EQ(m.FontSize, 12);
}

TEST(RTFReaderProps, SectionDocumentAndGroupsRestore) {
  TRVRTFReader reader;
  Recorder rec;
  rec.Attach(reader);
  // Bold and centring are set inside a group and must be gone after its closing brace, while page
  // size, margin and view scale belong to the document and stay on the reader after the read.
  ASSERT_EQ(reader.ReadFromBytes("{\\rtf1\\paperw11906\\paperh\\margl1134\\landscape\\viewscale80"
                                 "{\\b\\qc in}\\sectd\\cols2 out}"),
            rtf_ec_OK);
  EXPECT_EQ(reader.DocProps().PaperWidthTw, 11906);
  EXPECT_EQ(reader.DocProps().PaperHeightTw, 15840);  // 11 inches when \paperh has no number
  EXPECT_EQ(reader.DocProps().LeftMarginTw, 1134);
  EXPECT_TRUE(reader.DocProps().Landscape);
  EXPECT_EQ(reader.DocProps().ViewScale, 80);
  ASSERT_EQ(rec.TextChars.size(), 2u);
  EXPECT_EQ(rec.TextChars[0].Style, fsBold);
  EXPECT_EQ(rec.TextParas[0].Alignment, rtf_al_Center);
  EXPECT_EQ(rec.TextChars[1].Style, 0);
  EXPECT_EQ(rec.TextParas[1].Alignment, rtf_al_Left);
}

// ---------------------------------------------------------------------------------------------------------

TEST(RTFReaderTables, RowsCellsAndMerges) {
  Recorder rec;
  // Each \cellx closes the definition of one cell, and the merge words before it belong to that
  // cell. Three \cellx make three cells, while the row's text has three \cell and one more piece
  // of text.
  ASSERT_EQ(Read("{\\rtf1\\trowd\\trrh-500\\trgaph108\\clvmgf\\clvmrg\\cellx1000\\clmgf\\cellx2000\\clmrg\\cellx3000"
                 "\\intbl A\\cell B\\cell\\cell lost\\row\\pard after}",
                 rec),
            rtf_ec_OK);
  // The second \cell in a row gives an empty cell text. "lost" stands after the third and last
  // cell, has no cell to go to and is not reported. The table ends only when text outside it
  // arrives.
  EXPECT_EQ(Joined(rec), "tbl:start|TP:A|tbl:cell|TP:B|tbl:cell|TP:|tbl:cell|tbl:row|tbl:end|end|TP:after");
  ASSERT_EQ(rec.Rows.size(), 1u);
  const TRVRTFRowProperties& row = rec.Rows[0];
  // In RTF a negative \trrh asks for an exact height; HeightTw holds the size without the sign.
  EXPECT_EQ(row.HeightTw, 500);
  EXPECT_EQ(row.GapHTw, 108);
  ASSERT_EQ(row.CellProps.size(), 3u);
  // \clvmgf and \clvmrg both stand before the first \cellx; the first one given counts.
  EXPECT_EQ(row.CellProps[0].VMerge, rtf_cm_First);
  EXPECT_EQ(row.CellProps[1].HMerge, rtf_cm_First);
  EXPECT_EQ(row.CellProps[2].HMerge, rtf_cm_Merged);
  EXPECT_EQ(row.CellProps[2].RightBoundaryTw, 3000);
}

TEST(RTFReaderTables, WidthsShadingAndUnclosedTable) {
  Recorder rec;
  ASSERT_EQ(Read("{\\rtf1{\\colortbl;\\red0\\green0\\blue0;}\\trowd\\trwWidth5000\\trftsWidth2"
                 "\\clshdng5000\\clcfpat1\\clwWidth100\\clftsWidth3\\cellx1000\\intbl x\\cell\\row\\intbl y}",
                 rec),
            rtf_ec_OK);
  ASSERT_EQ(rec.Rows.size(), 1u);
  // Width type 2 means fiftieths of a percent, and such widths are stored as negative numbers:
  // 5000 is 100 percent and becomes -5000. The cell's type 3 means twips and stays positive, 100.
  EXPECT_EQ(rec.Rows[0].BestWidth, -5000);
  EXPECT_EQ(rec.Rows[0].CellProps[0].BestWidth, 100);
  // 50 percent shading with the black pattern colour of entry 1 is mixed into one grey, as for
  // paragraphs.
  EXPECT_EQ(rec.Rows[0].CellProps[0].Color, 0x7F7F7F);
  // The input ends with "y" still in a table paragraph and no row end after it, so the table is
  // closed by the forced end.
  EXPECT_EQ(rec.Log.back(), "tbl:forced");
}

// What a group does to the row and its cells ends with the group; what the row's level does stays.
TEST(RTFReaderTables, GroupsUndoTheirRowChanges) {
  struct Case {
    const char* Definition;  // between \trowd and the row's one cell text
    std::vector<int> Boundaries;
    std::vector<int> VAligns;
    int GapH;
  };
  const int top = rtf_val_Top, center = rtf_val_Center;
  // In "\cellx1000{\cellx2000}\cellx3000" the cell closed inside the group goes with it, leaving
  // 1000 and 3000. In "\clvertalc{\clvertalb}\cellx1000" the brace brings the centre alignment
  // back before the cell is closed. In "{\trgaph300{\cellx700}\cellx900}\cellx1000" both levels
  // are undone, so one cell at 1000 and a gap of 0 remain. Even a \trowd inside a group must not
  // clear the cells defined outside it.
  const Case cases[] = {
      {"\\trgaph100\\cellx1000\\clvertalc\\cellx2000", {1000, 2000}, {top, center}, 100},
      {"\\trgaph100{\\trgaph300}\\cellx1000", {1000}, {top}, 100},
      {"\\cellx1000{\\cellx2000}\\cellx3000", {1000, 3000}, {top, top}, 0},
      {"{\\cellx1000}\\cellx3000", {3000}, {top}, 0},
      {"\\clvertalc{\\clvertalb}\\cellx1000", {1000}, {center}, 0},
      {"\\cellx1000{\\clvertalc}\\cellx2000", {1000, 2000}, {top, top}, 0},
      {"\\cellx1000{\\b}\\clvertalc\\cellx2000{\\i}", {1000, 2000}, {top, center}, 0},
      {"\\cellx1000\\cellx2000{\\trowd\\trgaph50\\cellx500}", {1000, 2000}, {top, top}, 0},
      {"{\\trgaph300{\\cellx700}\\cellx900}\\cellx1000", {1000}, {top}, 0},
      {"{{{\\trgaph300}}}\\trgaph200{}\\cellx1000", {1000}, {top}, 200},
  };
  for (const Case& c : cases) {
    Recorder rec;
    const QByteArray rtf = QByteArray("{\\rtf1\\trowd") + c.Definition + "\\intbl a\\cell\\row}";
    ASSERT_EQ(Read(rtf, rec), rtf_ec_OK) << rtf.constData();
    ASSERT_EQ(rec.Rows.size(), 1u) << rtf.constData();
    const TRVRTFRowProperties& row = rec.Rows[0];
    std::vector<int> boundaries, valigns;
    for (const TRVRTFCellProperties& cell : row.CellProps) {
      boundaries.push_back(cell.RightBoundaryTw);
      valigns.push_back(cell.VAlign);
    }
    EXPECT_EQ(boundaries, c.Boundaries) << rtf.constData();
    EXPECT_EQ(valigns, c.VAligns) << rtf.constData();
    EXPECT_EQ(row.GapHTw, c.GapH) << rtf.constData();
  }
}

// A group's state takes the row from the state around it without a copy of its own until it changes it, and
// changing it leaves the state around it as it was. A row's cell list is copied otherwise at every "{" and a
// row a few thousand cells wide takes minutes to read.
TEST(RTFReaderTables, GroupsShareTheRowUntilTheyChangeIt) {
  constexpr int kCells = 40;
  QByteArray rtf = "{\\rtf1\\trowd\\trgaph100";
  // Cell i ends at i * 100 twips, counted from 1, so element 0 of the row is expected at 100 and
  // the last at 4000.
  for (int i = 1; i <= kCells; ++i) rtf += "\\clvertalc\\cellx" + QByteArray::number(i * 100);
  // Each cell text sits in two nested groups that change character formatting only, so several
  // saved states must still point to one row when the text is reported.
  for (int i = 0; i < kCells; ++i) rtf += "\\intbl{\\b{\\i k" + QByteArray::number(i) + "}}\\cell";
  // The last group does change the row, which must give its state a row of its own and leave the
  // gap outside at 100.
  rtf += "\\row\\pard{\\trgaph300 changed}}";
  struct Seen {
    QString Text;
    bool Shared;   // the state and every saved state hold the same row
    int GapH, OuterGapH;
  };
  std::vector<Seen> seen;
  Recorder rec;
  ASSERT_EQ(Read(rtf, rec, true,
                 [&](TRVRTFReader& reader) {
                   // Takes the place of the recorder's text handler; the rows still come in
                   // through its table handler.
                   reader.OnNewText = [&](TRVRTFReader& rd, const TRVAnsiString& text, TRVRTFPosition) {
                     // Rows are compared by address, not by content, because equal copies would
                     // hide the copying that this test is about.
                     const TRVRTFRowProperties* row = rd.RTFState().FindRowProps();
                     bool shared = row != nullptr;
                     // Index 0 is left out: the state saved at the outermost brace is older than
                     // the \trowd and so has no part in this row.
                     for (int i = 1; i < rd.SavedStateCount(); ++i)
                       shared = shared && rd.SavedState(i).FindRowProps() == row;
                     // The last saved state is the one just outside the current group.
                     const TRVRTFRowProperties* outer = rd.SavedState(rd.SavedStateCount() - 1).FindRowProps();
                     seen.push_back({rd.AnsiToUnicode(text, rd.GetCurrentCodePage()), shared,
                                     row ? row->GapHTw : -1, outer ? outer->GapHTw : -1});
                   };
                 }),
            rtf_ec_OK);
  ASSERT_EQ(rec.Rows.size(), 1u);
  ASSERT_EQ(rec.Rows[0].CellProps.size(), size_t(kCells));
  for (int i = 0; i < kCells; ++i) {
    EXPECT_EQ(rec.Rows[0].CellProps[size_t(i)].RightBoundaryTw, (i + 1) * 100);
    EXPECT_EQ(rec.Rows[0].CellProps[size_t(i)].VAlign, rtf_val_Center);
  }
  int cells = 0;
  for (const Seen& s : seen) {
    if (s.Text.startsWith(u'k')) {
      ++cells;
      EXPECT_TRUE(s.Shared) << s.Text.toStdString();
      EXPECT_EQ(s.GapH, 100) << s.Text.toStdString();
    }
    if (s.Text == u"changed") {
      EXPECT_FALSE(s.Shared);
      EXPECT_EQ(s.GapH, 300);
      EXPECT_EQ(s.OuterGapH, 100);
    }
  }
  // Makes sure that the checks in the loop ran for every cell; without any matching text the loop
  // would pass with nothing checked.
  EXPECT_EQ(cells, kCells);
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const Seen& s) { return s.Text == u"changed"; }));
}

// ---------------------------------------------------------------------------------------------------------

TEST(RTFReaderDest, TablesOfFontsColoursStylesAndInfo) {
  TRVRTFReader reader;
  Recorder rec;
  rec.Attach(reader);
  ASSERT_EQ(reader.ReadFromBytes("{\\rtf1{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial Cyr;}{\\f1\\fcharset300 X;}}"
                                 "{\\colortbl;\\red255\\green0\\blue0;}"
                                 "{\\stylesheet{\\s0 Normal;}{\\s1\\sbasedon0\\snext0\\b\\qc Heading;}"
                                 "{\\*\\cs2\\additive\\i Emphasis;}}"
                                 "{\\info{\\title My title}{\\author Me}{\\doccomm Note}}"
                                 "{\\*\\bkmkstart mark}\\s1 x}"),
            rtf_ec_OK);
  ASSERT_EQ(reader.FontTable().Count(), 2);
  // "Cyr" only repeats the charset, 204, and is cut off the name.
  EXPECT_EQ(reader.FontTable()[0].Name, "Arial");
  EXPECT_EQ(reader.FontTable()[0].Family, rtf_ff_Swiss);
  // 300 is no charset number that fits in a byte; the font is expected to get 77, the Macintosh
  // charset.
  EXPECT_EQ(reader.FontTable()[1].Charset, 77);
  ASSERT_EQ(reader.ColorTable().size(), 2u);
  // The entry before the first semicolon is empty. It is the automatic colour, here the window
  // text colour, and keeps \cf1 at index 1.
  EXPECT_EQ(reader.ColorTable()[0], clWindowText);
  EXPECT_EQ(reader.ColorTable()[1], 0x0000FF);
  TRVRTFStyleSheet& ss = reader.StyleSheet();
  ASSERT_EQ(ss.Count(), 3);
  EXPECT_EQ(ss[1].Name, "Heading");
  // \sbasedon gives a style's number, BasedOnIndex its place in the sheet; here both are 0.
  EXPECT_EQ(ss[1].BasedOnIndex, 0);
  EXPECT_EQ(ss[1].CharProps.Style, fsBold);
  EXPECT_EQ(ss[1].ParaProps.Alignment, rtf_al_Center);
  EXPECT_EQ(ss[2].StyleType, rtf_sst_Char);
  // An additive character style adds its formatting to the text's own, so the flag has to be kept
  // for whoever applies the style.
  EXPECT_TRUE(ss[2].Additive);
  EXPECT_EQ(reader.DocProps().Title, "My title");
  EXPECT_EQ(reader.DocProps().Author, "Me");
  EXPECT_EQ(reader.DocProps().Comments, "Note");
  EXPECT_EQ(rec.Log.front(), "bkmk:mark");
  ASSERT_EQ(rec.TextParas.size(), 1u);
  // \s1 in the text is turned into the place of that style in the sheet, which is 1.
  EXPECT_EQ(rec.TextParas[0].StyleSheetIndex, 1);
}

// Word writes each font's name in the font's own charset; the first font's charset would garble the others.
TEST(RTFReaderDest, FontNamesReadInTheirOwnCharsets) {
  TRVRTFReader reader;
  // 1252 is set so that only each font's own charset can explain a name in another script.
  reader.DefCodePage = 1252;
  ASSERT_EQ(reader.ReadFromBytes("{\\rtf1{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
                                 "{\\f2\\fcharset204 \\'c0\\'f0\\'e8\\'e0\\'eb;}"
                                 "{\\f3\\fswiss\\fcharset136 \\'b7\\'73\\'b2\\'d3\\'a9\\'fa\\'c5\\'e9;}"
                                 "{\\f4\\fcharset134 \\'cb\\'ce\\u20307?;}{\\f5\\fcharset0 Caf\\'e9;}}x}"),
            rtf_ec_OK);
  const QStringList expected = {"Arial", "宋体", "Ариал", "新細明體", "宋体", "Café"};
  ASSERT_EQ(reader.FontTable().Count(), expected.size());
  for (int i = 0; i < reader.FontTable().Count(); ++i) EXPECT_EQ(reader.FontTable()[i].Name, expected[i]) << i;
}

TEST(RTFReaderDest, HeadersFootersAndNotes) {
  Recorder rec;
  ASSERT_EQ(Read("{\\rtf1{\\header H1\\par}{\\header H2\\par}{\\footerl F\\par}"
                 "Body{\\super\\chftn}{\\footnote\\ftnalt\\chftn note}. End}",
                 rec),
            rtf_ec_OK);
  // H2 does not appear: a second header of the same type is passed over. \ftnalt makes the note an
  // endnote, which is told by an event of its own after the start. The text after the note goes on
  // with the paragraph, hence TC.
  EXPECT_EQ(Joined(rec),
            "hf1:start|TP:H1|hf1:end|hf4:start|TP:F|hf4:end|TP:Body|note:char|note:start|note:endnote|note:char|"
            "TC:note|note:end|end|TC:. End");
}

// A note's or a header's text ends with its tables: a note that ends right after a row ends with the table, not
// with an empty line in a row after it, and a table whose owner would keep it open (text after the last row)
// still ends there, as at the end of the input.
TEST(RTFReaderDest, NotesAndHeadersEndWithTheirTables) {
  const struct {
    const char* Rtf;
    bool Refuse;  // the owner refuses to end a table (a row has not ended)
    const char* Log;
  } cases[] = {
      {"{\\rtf1 x{\\footnote\\pard\\trowd\\cellx1000\\intbl X\\cell\\row}y}", false,
       "TP:x|note:start|tbl:start|TP:X|tbl:cell|tbl:row|tbl:end|note:end|end|TC:y"},
      {"{\\rtf1 x{\\footnote{\\pard\\intbl\\trowd\\cellx1000 X\\cell\\row}}y}", false,
       "TP:x|note:start|tbl:start|TP:X|tbl:cell|tbl:row|tbl:end|note:end|end|TC:y"},
      // An empty last line after text still comes.
      {"{\\rtf1 x{\\footnote N\\par}y}", false, "TP:x|note:start|TP:N|TP:|note:end|end|TC:y"},
      {"{\\rtf1 x{\\footnote\\pard\\trowd\\cellx1000\\intbl X\\cell\\row z}y}", true,
       "TP:x|note:start|tbl:start|TP:X|tbl:cell|tbl:row|TP:z|tbl:end|tbl:forced|note:end|end|TC:y"},
      // The main text had not begun when the header came: its first paragraph starts after it.
      {"{\\rtf1{\\header\\trowd\\cellx1000\\intbl X\\cell\\row z}y}", true,
       "hf1:start|tbl:start|TP:X|tbl:cell|tbl:row|TP:z|tbl:end|tbl:forced|hf1:end|end|TP:y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Rtf);
    Recorder rec;
    int level = 0;
    // True when text has come since the last row ended, which is the case in which the owner of
    // this test refuses to end a table.
    bool textSinceRow = false;
    ASSERT_EQ(Read(c.Rtf, rec, true,
                   [&](TRVRTFReader& r) {
                     // The capture copies the recorder's handler before the assignment replaces
                     // it, so the new handler can count and still pass the event on for the log.
                     r.OnNewText = [&, inner = r.OnNewText](TRVRTFReader& rd, const TRVAnsiString& t, TRVRTFPosition p) {
                       textSinceRow = true;
                       inner(rd, t, p);
                     };
                     r.OnTable = [&, inner = r.OnTable](TRVRTFReader& rd, TRVRTFTableEventKind k, bool& processed) {
                       inner(rd, k, processed);
                       if (k == rvf_tbl_TableStart) ++level;
                       if (k == rvf_tbl_RowEnd) textSinceRow = false;
                       // processed false tells the reader that the owner keeps the table open. At
                       // the end of the note or header the reader must then send a forced end,
                       // which cannot be refused.
                       if (k == rvf_tbl_TableEnd) processed = !(c.Refuse && textSinceRow);
                       // Counts a table out once: at the end the owner accepts, or at the forced
                       // end that follows a refusal. Counting both events would bring the level
                       // below 0.
                       if (k == rvf_tbl_TableForcedEnd || (k == rvf_tbl_TableEnd && processed)) --level;
                     };
                   }),
              rtf_ec_OK);
    EXPECT_EQ(Joined(rec), QString::fromUtf8(c.Log));
    EXPECT_EQ(level, 0);  // every table the owner was told of has ended
  }
}

// A note's mark or text after a table's last row, in a paragraph out of the table, ends the table as text there
// would; in a cell the table goes on around the note.
TEST(RTFReaderDest, ANoteAfterATableEndsTheTable) {
  const struct {
    const char* Rtf;
    const char* Log;
  } cases[] = {
      {"{\\rtf1\\trowd\\cellx1000\\pard\\intbl X\\cell\\row\\pard\\chftn{\\footnote N}\\par y}",
       "tbl:start|TP:X|tbl:cell|tbl:row|tbl:end|note:char|note:start|TP:N|note:end|end|TP:y"},
      {"{\\rtf1\\trowd\\cellx1000\\pard\\intbl X\\cell\\row\\pard{\\footnote N}\\par y}",
       "tbl:start|TP:X|tbl:cell|tbl:row|tbl:end|note:start|TP:N|note:end|end|TP:y"},
      {"{\\rtf1\\trowd\\cellx1000\\pard\\intbl X\\chftn{\\footnote N}\\cell\\row\\pard y\\par}",
       "tbl:start|TP:X|note:char|note:start|TP:N|note:end|tbl:cell|tbl:row|tbl:end|TP:y|end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Rtf);
    Recorder rec;
    ASSERT_EQ(Read(c.Rtf, rec), rtf_ec_OK);
    // In the third row the note's lines stand between X and tbl:cell, and tbl:end comes only
    // before y; in the first two tbl:end comes before the note's first line.
    EXPECT_EQ(Joined(rec), QString::fromUtf8(c.Log));
  }
}

TEST(RTFReaderDest, ListTables) {
  TRVRTFReader reader;
  Recorder rec;
  rec.Attach(reader);
  ASSERT_EQ(reader.ReadFromBytes("{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc4\\leveljc1\\levelstartat3"
                                 "{\\leveltext \\'04\\'00.\\'01.;}{\\levelnumbers\\'01\\'03;}\\fi-360\\li720}"
                                 "{\\listname Outline;}\\listid77}}"
                                 "{\\*\\listoverridetable{\\listoverride\\listid77\\listoverridecount1"
                                 "{\\lfolevel\\listoverridestartat\\levelstartat5}\\ls2}}\\ls2\\ilvl1 item}"),
            rtf_ec_OK);
  ASSERT_EQ(reader.ListTable().Count(), 1);
  TRVRTFList97& list = reader.ListTable()[0];
  EXPECT_EQ(list.Id, 77);
  // The list's name keeps its semicolon, unlike the names in the font table and the style sheet.
  EXPECT_EQ(list.Name, "Outline;");
  TRVRTFListLevel97& level = list.Items(0);
  EXPECT_EQ(level.ListType, rtf_pn_LowerLetter);
  EXPECT_EQ(level.Alignment, rtf_al_Center);
  EXPECT_EQ(level.Start, 3);
  // The length 4 comes first, then the placeholder of level 0, a dot, the placeholder of level 1
  // and a dot. The count 5 is passed because the text contains a zero character that would
  // otherwise end it.
  EXPECT_EQ(level.Text, QString::fromUtf16(u"\x04\x00.\x01.", 5));
  EXPECT_EQ(level.Numbers, QByteArray("\x01\x03"));  // every placeholder position is kept
  EXPECT_EQ(level.LeftIndentTw, 720);
  // The RTF defines one level only. Asking for level 2 adds the missing ones, each 720 further in:
  // 720 + 2 * 720 = 2160.
  EXPECT_EQ(list.Items(2).LeftIndentTw, 720 + 2 * 720);
  ASSERT_EQ(reader.ListOverrideTable().Count(), 1);
  // The override names its list by id, 77; ListIndex is that list's place in the table.
  EXPECT_EQ(reader.ListOverrideTable()[0].ListIndex, 0);
  // The override's own start, 5, is kept beside the list's 3, and UseStart says that it is to be
  // used.
  EXPECT_EQ(reader.ListOverrideTable()[0][0].Start, 5);
  EXPECT_TRUE(reader.ListOverrideTable()[0][0].UseStart);
  ASSERT_EQ(rec.TextParas.size(), 1u);
  // \ls2 is matched with the number the override carries, and the paragraph stores the override's
  // place in the table, 0.
  EXPECT_EQ(rec.TextParas[0].ListOverrideIndex, 0);
  EXPECT_EQ(rec.TextParas[0].ListLevel, 1);
}

TEST(RTFReaderDest, OldStyleNumbering) {
  Recorder rec;
  // \pnseclvl3 sets defaults for level 3, and \pn with \pnlvl3 starts from them: number type,
  // start and indent come from there. Bold, the size and the text before the number come from the
  // \pn group itself; \pnfs20 is in half-points and gives 10.
  ASSERT_EQ(Read("{\\rtf1{\\*\\pnseclvl3\\pnucrm\\pnstart2\\pnindent720{\\pntxta )}}"
                 "{\\pn\\pnlvl3\\pnb\\pnfs20{\\pntxtb (}{\\pntxta )}}x}",
                 rec),
            rtf_ec_OK);
  ASSERT_EQ(rec.TextParas.size(), 1u);
  const TRVRTFMarkerProperties* m = rec.TextParas[0].FindMarkerProps();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Level, 3);
  EXPECT_EQ(m->ListType, rtf_pn_UpperRoman);
  EXPECT_EQ(m->Start, 2);
  EXPECT_EQ(m->IndentTw, 720);
  EXPECT_EQ(m->TextAfter, ")");
  EXPECT_EQ(m->TextBefore, "(");
  EXPECT_EQ(m->FontStyle, fsBold);
  EXPECT_EQ(m->FontSize, 10);
}

TEST(RTFReaderDest, ObjectsAndUnicodeAlternatives) {
  TRVRTFReader reader;
  Recorder rec;
  rec.Attach(reader);
  QByteArray data;
  TRVRTFObjectType type = rtf_obj_Emb;
  int width = 0;
  // The data is read inside the handler, since the object is only lent for the call; inserted true
  // makes the reader leave out the \result text, so "shown" is not reported.
  reader.OnNewObject = [&](TRVRTFReader&, TRVRTFObject& obj, TRVRTFPosition, bool& inserted) {
    data = obj.Data->readAll();
    type = obj.ObjType;
    width = obj.WidthTw;
    inserted = true;
  };
  ASSERT_EQ(reader.ReadFromBytes("{\\rtf1{\\object\\objlink\\objw300{\\*\\objdata 0a0B}{\\result shown}}"
                                 "{\\upr{ansi}{\\*\\ud{uni}}}}"),
            rtf_ec_OK);
  // Hex digits may be small or capital: 0a0B is the two bytes 0A and 0B.
  EXPECT_EQ(data, QByteArray("\x0a\x0b"));
  EXPECT_EQ(type, rtf_obj_Link);
  EXPECT_EQ(width, 300);
  EXPECT_EQ(rec.Texts(), QStringList({"TC:uni"}));
  // Here a space stands between the two bytes, which is an error in object data and ends the read.
  EXPECT_EQ(reader.ReadFromBytes("{\\rtf1{\\object{\\*\\objdata 0a 0b}}}"), rtf_ec_InvalidPicture);
}

TEST(RTFReaderFields, InstructionArguments) {
  // IgnorePrefixes settles what happens when a switch stands before the argument: with true, \l is
  // skipped and "anchor" is found, with false there is no value. A quoted argument may contain
  // spaces, an unquoted one ends at the first space.
  struct Case {
    const char* Code;
    bool IgnorePrefixes;
    const char* Value;
  } cases[] = {
      {"INCLUDEPICTURE \"my picture.png\" \\* MERGEFORMAT", true, "my picture.png"},
      {"HYPERLINK \"http://example.org/a b\"", true, "http://example.org/a b"},
      {"HYPERLINK \\l \"anchor\"", true, "anchor"},
      {"HYPERLINK \\l \"anchor\"", false, ""},
      {"SEQ Figure \\* ARABIC", true, "Figure"},
      {"PAGE", true, ""},
  };
  for (const Case& c : cases) {
    int start = 0, len = 0;
    EXPECT_EQ(TRVRTFReader::GetFieldCommandValueEx(QString::fromUtf8(c.Code), start, len, c.IgnorePrefixes),
              QString::fromUtf8(c.Value))
        << c.Code;
  }
}

TEST(RTFReaderFields, SequencesSymbolsAndResults) {
  Recorder rec;
  ASSERT_EQ(Read("{\\rtf1 a{\\field{\\*\\fldinst SEQ Figure \\\\* ALPHABETIC \\\\r 3}{\\fldrslt C}}"
                 "{\\field{\\*\\fldinst SEQ Table}{\\fldrslt 1}}"
                 "{\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\" \\\\s 10}{\\fldrslt x}}"
                 "{\\field{\\*\\fldinst SYMBOL 8364 \\\\u}{\\fldrslt x}}"
                 "{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link}}b}",
                 rec),
            rtf_ec_OK);
  // The sequence line gives name, number type, reset flag and start: ALPHABETIC is type 2, and \r
  // 3 resets to 3. The results "C" and "1" of the two SEQ fields are not reported, while the
  // results of the SYMBOL and HYPERLINK fields come after what the field itself gives.
  EXPECT_EQ(Joined(rec), "TP:a|seq:Figure:2:1:3|seq:Table:0:0:0|TC:\u00B7|TC:x|UC:\u20AC|TC:x|TC:link|end|TC:b");
  ASSERT_EQ(rec.TextChars.size(), 7u);
  // \f and \s in the field give the symbol its own font and size; \s is in points, so 10 stays 10.
  EXPECT_EQ(rec.TextChars[1].FontName, "Symbol");
  EXPECT_EQ(rec.TextChars[1].Size, 10);
  EXPECT_EQ(rec.TextChars[2].FontName, "");
  Recorder bad;
  // "1x3" is not a number, and the failed conversion ends the read with the exception result.
  EXPECT_EQ(Read("{\\rtf1{\\field{\\*\\fldinst SYMBOL 1x3 \\\\f \"Symbol\"}}}", bad), rtf_ec_Exception);
}

TEST(RTFReaderFields, IncludePictureOnlyInsideBasePath) {
  const QString base = tavrino::test::TempRoot() + "/rtfbase";
  QDir().mkpath(base + "/sub");
  // The size 4 x 5 appears in the log, which shows that this very file was loaded.
  QImage image(4, 5, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(base + "/sub/my pic.png"));
  ASSERT_TRUE(image.save(tavrino::test::TempRoot() + "/outside.png"));
  // A link left by an earlier run is removed first, because QFile::link does not replace an
  // existing file.
  QFile::remove(base + "/link.png");
  // The link itself lies inside the base folder but leads out of it; the expected log shows that
  // its target decides.
  QFile::link(tavrino::test::TempRoot() + "/outside.png", base + "/link.png");
  auto field = [](const char* name) {
    return QByteArray("{\\rtf1{\\field{\\*\\fldinst INCLUDEPICTURE \"") + name +
           "\" \\\\* MERGEFORMAT}{\\fldrslt x}}}";
  };
  // The same path with a slash, with backslashes and with %20 for the space must find the same
  // file. A loaded picture starts the paragraph, so the result "x" follows as TC; with no picture
  // there is no event at all and "x" starts the paragraph as TP.
  struct Case {
    const char* Name;
    const char* Log;
  } cases[] = {
      {"sub/my pic.png", "pict:4x5:my pic.png|TC:x|end"},
      {"sub\\\\\\\\my pic.png", "pict:4x5:my pic.png|TC:x|end"},
      {"sub/my%20pic.png", "pict:4x5:my pic.png|TC:x|end"},
      {"../outside.png", "TP:x|end"},
      {"link.png", "TP:x|end"},
      {"sub/missing.png", "TP:x|end"},
  };
  for (const Case& c : cases) {
    Recorder rec;
    EXPECT_EQ(Read(field(c.Name), rec, true, [&](TRVRTFReader& r) { r.BasePath = base + "/"; }), rtf_ec_OK)
        << c.Name;
    EXPECT_EQ(Joined(rec), c.Log) << c.Name;
  }
  // A full path to a file outside the base gives the same result as a relative one that climbs out
  // of it.
  Recorder absolute;
  const QByteArray outside = (tavrino::test::TempRoot() + "/outside.png").toUtf8();
  EXPECT_EQ(Read(field(outside.constData()), absolute, true, [&](TRVRTFReader& r) { r.BasePath = base; }),
            rtf_ec_OK);
  EXPECT_EQ(Joined(absolute), "TP:x|end");
}

// An owner's handler that raises ends the read with the error its event has: a picture or object handler gives
// "aborted" wherever the picture comes from, the other events the read's exception; only a field's picture
// file and a sequence field are read on without what failed.
TEST(RTFReaderHandlers, AHandlerThatRaisesEndsTheReadWithItsError) {
  const QString base = tavrino::test::TempRoot() + "/rtfhandlers";
  QDir().mkpath(base);
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(Qt::blue);
  ASSERT_TRUE(image.save(base + "/pic.png"));
  QByteArray png;
  {
    // The block ends the buffer's life before the bytes in png are used.
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
  }
  const QByteArray pict = "{\\pict\\pngblip\\picw3\\pich2 " + png.toHex() + "}";
  // The field is left open inside its result group; each row adds the result and the two closing
  // braces.
  const QByteArray field = "{\\field{\\*\\fldinst INCLUDEPICTURE \"pic.png\"}{\\fldrslt ";
  const auto raise = [] { throw std::runtime_error("handler failed"); };
  using Setup = std::function<void(TRVRTFReader&)>;
  // The field's picture file is taken as invalid: it waits for the end of the field.
  const auto invalidFile = [&](TRVRTFReader& r) {
    r.BasePath = base + "/";
    r.OnImportPicture = [](TRVRTFReader&, const QString& path, std::unique_ptr<TGraphic>& g, bool& invalid) {
      g = CurrentGraphicHandler().LoadFromFile(path);
      invalid = true;
    };
  };
  // LastText shows how far the read came: "TP:a" means that it stopped before "b", "TC:b" that it
  // went on after the handler raised.
  const struct {
    const char* Name;
    QByteArray Rtf;
    Setup Install;
    TRVRTFErrorCode Result;
    const char* LastText;  // what the read got to
  } rows[] = {
      {"picture", "{\\rtf1 a" + pict + "b\\par}",
       [&](TRVRTFReader& r) { r.OnNewPicture = [&](auto&&...) { raise(); }; }, rtf_ec_Aborted, "TP:a"},
      {"invalid field picture at the field's end", "{\\rtf1 a" + field + "x}}b\\par}",
       [&](TRVRTFReader& r) {
         invalidFile(r);
         r.OnNewPicture = [&](auto&&...) { raise(); };
       },
       rtf_ec_Aborted, "TC:x"},
      {"invalid field picture after a refused picture", "{\\rtf1 a" + field + pict + "}}b\\par}",
       [&](TRVRTFReader& r) {
         invalidFile(r);
         r.OnNewPicture = [&](TRVRTFReader&, TRVRTFPicture* pic, std::unique_ptr<TGraphic>&, TRVRTFPosition,
                              const QString&, bool& inserted) {
           // The embedded picture comes first, with its data, and is refused. The field's waiting
           // file then comes with a null pic, and only that second call raises.
           if (!pic) raise();
           inserted = false;
         };
       },
       rtf_ec_Aborted, "TP:a"},
      {"object", "{\\rtf1 a{\\object{\\*\\objdata 0102}}b\\par}",
       [&](TRVRTFReader& r) { r.OnNewObject = [&](auto&&...) { raise(); }; }, rtf_ec_Aborted, "TP:a"},
      {"text", "{\\rtf1 a\\par b\\par}",
       [&](TRVRTFReader& r) {
         // Both text handlers raise, so it does not matter through which one the first text comes.
         r.OnNewText = [&](auto&&...) { raise(); };
         r.OnNewUnicodeText = [&](auto&&...) { raise(); };
       },
       rtf_ec_Aborted, ""},
      {"table", "{\\rtf1 a\\par\\trowd\\cellx1000\\intbl X\\cell\\row b\\par}",
       [&](TRVRTFReader& r) { r.OnTable = [&](auto&&...) { raise(); }; }, rtf_ec_Exception, "TP:a"},
      {"note", "{\\rtf1 a{\\footnote n}b\\par}",
       [&](TRVRTFReader& r) { r.OnNote = [&](auto&&...) { raise(); }; }, rtf_ec_Exception, "TP:a"},
      {"header", "{\\rtf1 a{\\header h}b\\par}",
       [&](TRVRTFReader& r) { r.OnHeaderFooter = [&](auto&&...) { raise(); }; }, rtf_ec_Exception, "TP:a"},
      {"bookmark", "{\\rtf1 a{\\*\\bkmkstart m}b\\par}",
       [&](TRVRTFReader& r) { r.OnBookmarkStart = [&](auto&&...) { raise(); }; }, rtf_ec_Exception, "TP:a"},
      {"style sheet", "{\\rtf1{\\stylesheet{\\s0 Normal;}}a\\par}",
       [&](TRVRTFReader& r) { r.OnStyleSheet = [&](auto&&...) { raise(); }; }, rtf_ec_Exception, ""},
      // Read on: the field reports nothing.
      {"picture file of a field", "{\\rtf1 a" + field + "x}}b\\par}",
       [&](TRVRTFReader& r) {
         r.BasePath = base + "/";
         r.OnNewPicture = [&](auto&&...) { raise(); };
       },
       rtf_ec_OK, "TC:b"},
      {"sequence field", "{\\rtf1 a{\\field{\\*\\fldinst SEQ Figure}{\\fldrslt 1}}b\\par}",
       [&](TRVRTFReader& r) { r.OnNewSeq = [&](auto&&...) { raise(); }; }, rtf_ec_OK, "TC:b"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    Recorder rec;
    // Without the recorder's Unicode handler all text comes through OnNewText, apart from the row
    // that sets its own.
    EXPECT_EQ(Read(row.Rtf, rec, false, row.Install), row.Result) << Joined(rec).toStdString();
    const QStringList texts = rec.Texts();
    // A read that stopped before any text has no last line and is compared as an empty string.
    EXPECT_EQ(texts.isEmpty() ? QString() : texts.last(), QString::fromUtf8(row.LastText))
        << Joined(rec).toStdString();
  }
}

TEST(RTFReaderPictures, KindsOfPictureData) {
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QByteArray png;
  {
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
  }
  QByteArray bmp;
  {
    QBuffer b(&bmp);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "BMP");
  }
  // A BMP file begins with a file header of 14 bytes; \dibitmap holds only what comes after it.
  const QByteArray dib = bmp.mid(14);
  // \wmetafile holds the metafile without the 22-byte placeable header, so that is cut off.
  const QByteArray wmf = test::PlaceableWmf({test::WmfStretchDib(image)}, 3, 2, 96).mid(22);
  const QByteArray emf = test::Emf({test::EmfStretchDib(image)});
  // With \bin the data is raw, and the number after it is the only sign of where the picture ends,
  // so it must be the exact size. In the \wbitmap case 8 pixels at 1 bit fill one byte and each
  // row is padded to \wbmwidthbytes2, so the two rows take the four bytes ff00ff00.
  struct Case {
    QByteArray Rtf;
    TRVRTFErrorCode Result;
    const char* Log;
  } cases[] = {
      {"{\\rtf1{\\pict\\pngblip\\picw3\\pich2 " + png.toHex() + "}}", rtf_ec_OK, "pict:3x2|end"},
      {"{\\rtf1{\\pict\\pngblip\\picw3\\pich2\\bin" + QByteArray::number(png.size()) + " " + png + "}}", rtf_ec_OK,
       "pict:3x2|end"},
      {"{\\rtf1{\\pict\\dibitmap0\\picw3\\pich2 " + dib.toHex() + "}}", rtf_ec_OK, "pict:3x2|end"},
      {"{\\rtf1{\\pict\\wbitmap0\\picw8\\pich2\\wbmbitspixel1\\wbmplanes1\\wbmwidthbytes2 ff00ff00}}", rtf_ec_OK,
       "pict:8x2|end"},
      {"{\\rtf1{\\pict\\wmetafile8\\picw100\\pich100 0100090000}}", rtf_ec_OK, "pict:none|end"},
      // A metafile that wraps one bitmap gives the bitmap.
      {"{\\rtf1{\\pict\\wmetafile8\\picw3\\pich2 " + wmf.toHex() + "}}", rtf_ec_OK, "pict:3x2|end"},
      {"{\\rtf1{\\pict\\emfblip " + emf.toHex() + "}}", rtf_ec_OK, "pict:3x2|end"},
      {"{\\rtf1{\\pict\\emfblip 01000000}}", rtf_ec_OK, "pict:none|end"},
      // Data that does not decode gives the picture without a graphic (and a warning); bad syntax ends the read.
      {"{\\rtf1{\\pict\\pngblip 0011}}", rtf_ec_OK, "pict:none|end"},
      {"{\\rtf1{\\pict\\pngblip ;}}", rtf_ec_InvalidPicture, ""},
      {"{\\rtf1{\\pict{\\pict}}}", rtf_ec_InvalidPicture, ""},
  };
  for (const Case& c : cases) {
    Recorder rec;
    EXPECT_EQ(Read(c.Rtf, rec), c.Result) << c.Rtf.left(60).constData();
    EXPECT_EQ(Joined(rec), c.Log) << c.Rtf.left(60).constData();
  }  // Without the picture event picture groups are passed over, whatever they hold.
  // This reader has no handlers, so the stray characters in the picture group, an error in the
  // cases above, do no harm here.
  TRVRTFReader reader;
  EXPECT_EQ(reader.ReadFromBytes("{\\rtf1{\\pict\\pngblip ;zz}x}"), rtf_ec_OK);
}

// ---------------------------------------------------------------------------------------------------------

// Hand-written files are under richtext/rtf, those written by LibreOffice and pandoc under rtf.
QByteArray Fixture(const char* name, const char* folder = "richtext/rtf/") {
  QFile f(tavrino::test::DataPath(QLatin1String(folder) + QLatin1String(name)));
  // A file that cannot be opened gives no bytes; the callers assert that the result is not empty
  // before they read it.
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(RTFReaderFiles, WriterDocument) {
  const QByteArray rtf = Fixture("writer.rtf");
  ASSERT_FALSE(rtf.isEmpty());
  TRVRTFReader reader;
  Recorder rec;
  rec.Attach(reader);
  ASSERT_EQ(reader.ReadFromBytes(rtf), rtf_ec_OK);
  // The empty "TP:" in the second row belongs to the cell that continues A1 downwards. The picture
  // continues its paragraph, so the text behind it comes as TC.
  EXPECT_EQ(rec.Log, std::vector<QString>({
                         "hf1:start", "TP:Header text", "hf1:end",
                         "TP:Fonts and colours",
                         "TP:Plain ", "TC:bold ", "TC:italic ", "TC:underline ", "TC:red ", "TC:Arial14 ", "TC:sup",
                         "TC: ", "TC:sub", "TC: ", "UC:\u4E2D\u6587",
                         "TP:Centred", "TP:Right indented", "TP:A\tB\tC\tD", "TP:Bullet one", "TP:Numbered one",
                         "TP:Numbered two", "note:char", "note:start", "note:char", "note:char",
                         "TC: Footnote text.", "note:end",
                         "tbl:start", "TP:A1", "tbl:cell", "TP:B1", "tbl:cell", "TP:C1", "tbl:cell", "tbl:row",
                         "TP:", "tbl:cell", "TP:B2 and C2", "tbl:cell", "tbl:row",
                         "TP:A3", "tbl:cell", "TP:B3", "tbl:cell", "TP:C3", "tbl:cell", "tbl:row",
                         "tbl:end", "pict:3x2", "TC: after picture", "end",
                     }));
  // Fonts, colours and page.
  ASSERT_EQ(reader.FontTable().Count(), 7);
  EXPECT_EQ(reader.FontTable()[3].Name, "Liberation Serif");
  EXPECT_EQ(reader.FontTable()[5].Charset, 134);
  EXPECT_EQ(reader.ColorTable().size(), 6u);
  EXPECT_EQ(reader.ColorTable()[4], 0x008000);
  EXPECT_EQ(reader.DocProps().PaperWidthTw, 11906);
  EXPECT_EQ(reader.DocProps().Title, "Sample document");
  // Character formatting of the runs.
  auto chars = [&](const char* line) { return rec.PropsAt(line); };
  EXPECT_EQ(chars("TP:Fonts and colours").first.Size, 18);
  EXPECT_EQ(chars("TP:Fonts and colours").first.FontIndex, 4);
  EXPECT_EQ(chars("TP:Fonts and colours").second.OutlineLevel, 1);
  EXPECT_TRUE(chars("TP:Fonts and colours").second.KeepWithNext);
  EXPECT_EQ(chars("TC:bold ").first.Style, fsBold);
  EXPECT_EQ(chars("TC:italic ").first.Style, fsItalic);
  EXPECT_EQ(chars("TC:underline ").first.Style, fsUnderline);
  EXPECT_EQ(chars("TC:red ").first.Color, 0x0000FF);
  EXPECT_EQ(chars("TC:Arial14 ").first.Size, 14);
  EXPECT_EQ(chars("TC:Arial14 ").first.FontIndex, 2);
  EXPECT_EQ(chars("TC:sup").first.SScriptType, rtf_ss_Superscript);
  EXPECT_EQ(chars("TC:sub").first.SScriptType, rtf_ss_Subscript);
  EXPECT_EQ(chars("TP:Centred").second.Alignment, rtf_al_Center);
  const TRVRTFParaProperties indented = chars("TP:Right indented").second;
  EXPECT_EQ(indented.Alignment, rtf_al_Right);
  // With 567 twips to the centimetre these are 2 cm on the left and 1 cm on the right; the
  // negative first indent makes the first line hang out to the left.
  EXPECT_EQ(indented.LeftIndentTw, 1134);
  EXPECT_EQ(indented.RightIndentTw, 567);
  EXPECT_EQ(indented.FirstIndentTw, -283);
  EXPECT_EQ(indented.SpaceBeforeTw, 113);
  EXPECT_EQ(indented.LineSpacing, 360);
  EXPECT_FALSE(indented.LineSpacingMulti);
  TRVRTFParaProperties tabs = chars("TP:A\tB\tC\tD").second;
  ASSERT_EQ(tabs.Tabs().size(), 3u);
  EXPECT_EQ(tabs.Tabs()[0].Align, rtf_tab_Right);
  EXPECT_EQ(tabs.Tabs()[1].Align, rtf_tab_Center);
  EXPECT_EQ(tabs.Tabs()[2].PositionTW, 8000);
  EXPECT_EQ(chars("TP:Bullet one").second.ListOverrideIndex, 0);
  EXPECT_EQ(chars("TP:Numbered two").second.ListOverrideIndex, 1);
  EXPECT_EQ(chars("TP:Numbered two").second.ListLevel, 1);
  EXPECT_EQ(reader.ListTable()[0].Items(0).ListType, rtf_pn_Bullet);
  // The first character of a level text is its length: 1, then the bullet. Level texts are
  // compared with an explicit length throughout, since a placeholder may be a zero character.
  EXPECT_EQ(reader.ListTable()[0].Items(0).Text, QString::fromUtf16(u"\x01\u2022", 2));
  // The second level shows two numbers, so both placeholder positions, 1 and 3, are listed.
  EXPECT_EQ(reader.ListTable()[1].Items(1).Numbers, QByteArray("\x01\x03"));
  // Table rows.
  ASSERT_EQ(rec.Rows.size(), 3u);
  ASSERT_EQ(rec.Rows[0].CellProps.size(), 3u);
  EXPECT_EQ(rec.Rows[0].CellProps[0].VMerge, rtf_cm_First);
  EXPECT_EQ(rec.Rows[0].CellProps[2].RightBoundaryTw, 9638);
  EXPECT_EQ(rec.Rows[0].CellProps[2].Color, 0x00FFFF);
  EXPECT_EQ(rec.Rows[0].CellProps[0].Border.FindSide(rtf_side_Top)->BorderType, rtf_brdr_SingleThickness);
  // B2 and C2 are one cell here, so the row has two cells, and the second ends at 9638, where the
  // third cell of the first row ends.
  ASSERT_EQ(rec.Rows[1].CellProps.size(), 2u);
  EXPECT_EQ(rec.Rows[1].CellProps[0].VMerge, rtf_cm_Merged);
  EXPECT_EQ(rec.Rows[1].CellProps[1].RightBoundaryTw, 9638);
  EXPECT_EQ(rec.Rows[2].FPaddingTw[rtf_side_Left], 55);
  EXPECT_TRUE(rec.Rows[2].FUsePadding[rtf_side_Left]);
  // The picture's size.
  ASSERT_EQ(rec.PictureGoals.size(), 1u);
  // 45 twips are 3 pixels of 15 twips, the size of a pixel at 96 dpi.
  EXPECT_EQ(rec.PictureGoals[0], 45);
}

// Files from other writers that once lost text, read as the application reads them (the system page 936 for
// fonts without a charset): paragraphs on lines of their own, a picture without a graphic as "[invalid]".
TEST(RTFReaderFiles, FaultFixtures) {
  const struct {
    const char* File;
    QString Text;
    TRVRTFErrorCode Result;
    QStringList Warnings;  // the start of each warning
  } cases[] = {
      // A font without a charset is in the page the document declares; without a declaration, or with
      // 936, it stays in the system page, and a font that names its charset keeps it.
      {"declared-1252-default-charset.rtf", QStringLiteral("10\u201DFlour Tortilla"), rtf_ec_OK, {}},
      {"declared-1252-no-charset.rtf", QStringLiteral("\u00B7 item \u2018quoted\u2019 caf\u00E9"), rtf_ec_OK, {}},
      {"undeclared-default-charset.rtf", QStringLiteral("10\u64E3lour Tortilla"), rtf_ec_OK, {}},
      {"undeclared-no-charset.rtf", QStringLiteral("? item \u6185uoted? caf?"), rtf_ec_OK, {}},
      {"declared-936-no-charset.rtf", QStringLiteral("\u4E2D\u6587"), rtf_ec_OK, {}},
      {"declared-1252-gbk-font.rtf", QStringLiteral("\u4E2D\u6587"), rtf_ec_OK, {}},
      // Macintosh charsets: Japanese through the nearest Windows page, Cyrillic through its own table.
      {"mac-japanese.rtf", QStringLiteral("\u30B7\u30F3\u30BB"), rtf_ec_OK, {}},
      {"mac-cyrillic.rtf", QStringLiteral("\u041C\u043E\u0441\u043A\u0432\u0430"), rtf_ec_OK, {}},
      // Picture data that does not decode loses that picture only; broken syntax keeps its result.
      {"damaged-picture.rtf", QStringLiteral("Before the picture.\n[invalid]\nAfter the picture."), rtf_ec_OK,
       {QStringLiteral("Picture 1 (PNG, 16 bytes) does not decode and is read as an invalid picture")}},
      {"damaged-picture-unmatched-brace.rtf", QStringLiteral("Before the picture.\n[invalid]\nAfter the picture."),
       rtf_ec_UnmatchedBrace,
       {QStringLiteral("Picture 1 (PNG, 16 bytes) does not decode and is read as an invalid picture")}},
      {"damaged-picture-bad-hex.rtf", QStringLiteral("Before the picture.\n[invalid]"), rtf_ec_InvalidHex,
       {QStringLiteral("Picture 1 (PNG, 16 bytes) does not decode and is read as an invalid picture")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    const QByteArray rtf = Fixture(c.File, "rtf/faults/");
    ASSERT_FALSE(rtf.isEmpty());
    // Unlike in Read, no default page is set, so these files are read with the reader's own
    // default.
    TRVRTFReader reader;
    QString text;
    auto add = [&](const QString& t, TRVRTFPosition pos) {
      // A new paragraph adds a line feed only when there is already some text, so the result has
      // none at its start; continued text and line breaks add nothing.
      if (pos == rtf_ts_NewPara && !text.isEmpty()) text += u'\n';
      text += t;
    };
    reader.OnNewText = [&](TRVRTFReader& r, const TRVAnsiString& t, TRVRTFPosition pos) {
      add(r.AnsiToUnicode(t, r.GetCurrentCodePage()), pos);
    };
    reader.OnNewUnicodeText = [&](TRVRTFReader&, const TRVUnicodeString& t, TRVRTFPosition pos) { add(t, pos); };
    reader.OnNewPicture = [&](TRVRTFReader&, TRVRTFPicture*, std::unique_ptr<TGraphic>& g, TRVRTFPosition pos,
                              const QString&, bool& inserted) {
      add(g ? QStringLiteral("[picture]") : QStringLiteral("[invalid]"), pos);
      // The picture counts as taken even without a graphic, so the paragraph goes on after
      // "[invalid]".
      inserted = true;
    };
    EXPECT_EQ(reader.ReadFromBytes(rtf), c.Result);
    EXPECT_EQ(text, c.Text);
    // The counts are asserted first, so the loop below cannot go past the end of the reader's
    // warnings.
    ASSERT_EQ(reader.Warnings().size(), c.Warnings.size()) << reader.Warnings().join(u'|').toStdString();
    for (qsizetype i = 0; i < c.Warnings.size(); ++i)
      EXPECT_TRUE(reader.Warnings()[i].startsWith(c.Warnings[i])) << reader.Warnings()[i].toStdString();
  }
}

// Pandoc's form: no style sheet, every paragraph in a group of its own, and table cells whose paragraphs end
// with \par before \cell (which reports an empty paragraph at the cell's end).
TEST(RTFReaderFiles, PandocDocument) {
  const QByteArray rtf = Fixture("pandoc.rtf");
  ASSERT_FALSE(rtf.isEmpty());
  TRVRTFReader reader;
  Recorder rec;
  rec.Attach(reader);
  ASSERT_EQ(reader.ReadFromBytes(rtf), rtf_ec_OK);
  // The list markers are ordinary text in this form: the bullet comes as a Unicode report with a
  // tab and the item behind it, and "2." stands in the same run as its item.
  EXPECT_EQ(rec.Log, std::vector<QString>({
                         "TP:Title", "TP:Some ", "TC:emph", "TC: and ", "TC:strong", "TC: with ", "UC:\u201C",
                         "TC:quotes", "UC:\u201D", "TC:.", "UP:\u2022", "TC:\tOne", "TP:2.\tTwo ", "TC:code",
                         "tbl:start", "TP:A", "TP:", "tbl:cell", "TP:B", "TP:", "tbl:cell", "tbl:row",
                         "TP:1", "TP:", "tbl:cell", "UP:\u4F60\u597D", "TP:", "tbl:cell", "tbl:row",
                         "tbl:end", "TP:After", "end",
                     }));
  // The indices count the T and U lines of the log only: 0 is "Title", 2 is "emph", 11 the text
  // behind the first bullet, 13 is "code" and 14 is "A".
  EXPECT_EQ(rec.TextChars[0].Size, 18);
  EXPECT_EQ(rec.TextChars[0].Style, fsBold);
  EXPECT_EQ(rec.TextParas[0].Alignment, rtf_al_Center);
  EXPECT_EQ(rec.TextParas[0].OutlineLevel, 1);
  EXPECT_EQ(rec.TextChars[2].Style, fsItalic);
  EXPECT_EQ(rec.TextChars[13].FontIndex, 1);
  EXPECT_EQ(rec.TextParas[11].LeftIndentTw, 360);
  EXPECT_EQ(rec.TextParas[11].FirstIndentTw, -360);
  EXPECT_EQ(rec.TextChars[14].Style, fsBold);  // "A", a heading cell
  ASSERT_EQ(rec.Rows.size(), 2u);
  ASSERT_EQ(rec.Rows[0].CellProps.size(), 2u);
  EXPECT_EQ(rec.Rows[0].CellProps[1].RightBoundaryTw, 8640);
  EXPECT_EQ(rec.Rows[0].CellProps[0].Border.FindSide(rtf_side_Bottom)->BorderType, rtf_brdr_SingleThickness);
  EXPECT_TRUE(rec.Rows[0].KeepTogether);
}

// Files written by LibreOffice and pandoc from tests/data/rtf/src/document.fodt (scripts/make-rtf-fixtures):
// what the source defines must come out of the reader.
struct RTFReaderConverted : testing::Test {
  // The reader is a member so that its font, colour and list tables can still be looked at after
  // the read.
  TRVRTFReader reader;
  Recorder rec;

  // A failed ASSERT leaves only this function, so the tests call it inside ASSERT_NO_FATAL_FAILURE
  // to stop as well.
  void Load(const char* name) {
    const QByteArray rtf = Fixture(name, "rtf/");
    ASSERT_FALSE(rtf.isEmpty()) << name;
    reader.DefCodePage = 1252;
    rec.Attach(reader);
    ASSERT_EQ(reader.ReadFromBytes(rtf), rtf_ec_OK);
  }
};

TEST_F(RTFReaderConverted, LibreOfficeDocument) {
  ASSERT_NO_FATAL_FAILURE(Load("document.rtf"));
  // For the note, the first note:char is the mark in the body and the one after note:start is the
  // mark repeated in the note's own text. The note's end leads back into the same paragraph, so "
  // text" comes as TC.
  EXPECT_EQ(rec.Log, std::vector<QString>({
                         "hf1:start", "TP:Page header", "hf1:end",
                         "TP:Converted heading",
                         "TP:Plain ", "TC:bold", "TC: ", "TC:italic", "TC: ", "TC:underlined", "TC: ", "TC:red", "TC: ",
                         "TC:blue", "TC: ", "TC:sans14", "TC: ", "TC:mono9", "TC: E=mc", "TC:2", "TC: H", "TC:2", "TC:O",
                         "UP:\u4E2D\u6587\u6D4B\u8BD5",
                         "TP:Centred line", "TP:Right aligned and indented", "TP:Justified line",
                         "TP:left\tcentre\tright",
                         "TP:First bullet", "TP:Second bullet", "TP:First number", "TP:Second number",
                         "TP:Noted", "note:char", "note:start", "note:char", "TC:The footnote.", "note:end", "TC: text",
                         "tbl:start", "TP:A1 and A2", "tbl:cell", "TP:B1", "tbl:cell", "TP:C1", "tbl:cell", "tbl:row",
                         "TP:", "tbl:cell", "TP:B2 and C2", "tbl:cell", "tbl:row",
                         "TP:A3", "tbl:cell", "TP:B3", "tbl:cell", "TP:C3", "tbl:cell", "tbl:row", "tbl:end",
                         "TP:Picture ", "pict:4x2", "TC: after", "end",
                     }));
  EXPECT_EQ(reader.DocProps().Title, "Converter sample");
  EXPECT_EQ(reader.DocProps().PaperWidthTw, 11906);  // 21 cm
  EXPECT_EQ(reader.DocProps().PaperHeightTw, 16838);
  auto fontOf = [&](const char* line) {
    const int i = rec.PropsAt(line).first.FontIndex;
    // FontIndex is a place in the font table; one outside it gives an empty name, so the
    // comparison fails instead of reading past the table.
    return i >= 0 && i < reader.FontTable().Count() ? reader.FontTable()[i].Name : QString();
  };

  // Characters: font, size, style, colour and position of each run, as the source's text styles give them.
  struct CharCase {
    const char* Line;
    const char* Font;
    int Size;
    TFontStyles Style;
    TColor Color;  // 0x00BBGGRR; the source's automatic colour is the window text colour
    TRVRTFSScriptType Script;
  };
  const CharCase charCases[] = {
      {"TP:Converted heading", "Liberation Sans", 18, fsBold, clWindowText, rtf_ss_Normal},
      {"TP:Plain ", "Liberation Serif", 12, {}, clWindowText, rtf_ss_Normal},
      {"TC:bold", "Liberation Serif", 12, fsBold, clWindowText, rtf_ss_Normal},
      {"TC:italic", "Liberation Serif", 12, fsItalic, clWindowText, rtf_ss_Normal},
      {"TC:underlined", "Liberation Serif", 12, fsUnderline, clWindowText, rtf_ss_Normal},
      {"TC:red", "Liberation Serif", 12, {}, 0x0000FF, rtf_ss_Normal},
      {"TC:blue", "Liberation Serif", 12, {}, 0xFF0000, rtf_ss_Normal},
      {"TC:sans14", "Liberation Sans", 14, {}, clWindowText, rtf_ss_Normal},
      {"TC:mono9", "DejaVu Sans Mono", 9, {}, clWindowText, rtf_ss_Normal},
      {"TC: H", "Liberation Serif", 12, {}, clWindowText, rtf_ss_Normal},
      {"TC:The footnote.", "Liberation Serif", 10, {}, clWindowText, rtf_ss_Normal},
      {"TP:A1 and A2", "Liberation Serif", 12, {}, clWindowText, rtf_ss_Normal},
  };
  for (const CharCase& c : charCases) {
    // PropsAt takes the first report with this text, so the lines chosen for the table must not
    // have an earlier twin with other formatting.
    const TRVRTFCharProperties ch = rec.PropsAt(c.Line).first;
    EXPECT_EQ(fontOf(c.Line), QString::fromUtf8(c.Font)) << c.Line;
    EXPECT_EQ(ch.Size, c.Size) << c.Line;
    EXPECT_EQ(ch.Style, c.Style) << c.Line;
    EXPECT_EQ(ch.Color, c.Color) << c.Line;
    EXPECT_EQ(ch.SScriptType, c.Script) << c.Line;
  }
  // The two "2" runs: superscript after "E=mc", subscript after " H".
  EXPECT_EQ(rec.PropsAt("TC:2", 0).first.SScriptType, rtf_ss_Superscript);
  // Both runs log the same line, so the second argument picks the first or the second of them.
  EXPECT_EQ(rec.PropsAt("TC:2", 1).first.SScriptType, rtf_ss_Subscript);
  // The Chinese run comes as Unicode in the paragraph's size; its East Asian font is named only through
  // \dbch\af, which the reader does not know, so the font table is all that shows it.
  EXPECT_EQ(rec.PropsAt("UP:\u4E2D\u6587\u6D4B\u8BD5").first.Size, 12);
  EXPECT_EQ(reader.FontTable()[8].Name, "WenQuanYi Zen Hei");

  // Paragraphs: alignment, indents (1 cm = 567 twips), spacing and list membership.
  struct ParaCase {
    const char* Line;
    TRVRTFAlignment Align;
    int Left, Right, First, Before, After;
  };
  const ParaCase paraCases[] = {
      {"TP:Plain ", rtf_al_Left, 0, 0, 0, 0, 0},
      {"TP:Centred line", rtf_al_Center, 0, 0, 0, 0, 0},
      {"TP:Right aligned and indented", rtf_al_Right, 1134, 567, -283, 113, 227},
      {"TP:Justified line", rtf_al_Justify, 0, 0, 0, 0, 0},
      {"TP:First bullet", rtf_al_Left, 720, 0, -360, 0, 0},
      {"TP:Second number", rtf_al_Left, 720, 0, -360, 0, 0},
  };
  for (const ParaCase& c : paraCases) {
    const TRVRTFParaProperties p = rec.PropsAt(c.Line).second;
    EXPECT_EQ(p.Alignment, c.Align) << c.Line;
    EXPECT_EQ(p.LeftIndentTw, c.Left) << c.Line;
    EXPECT_EQ(p.RightIndentTw, c.Right) << c.Line;
    EXPECT_EQ(p.FirstIndentTw, c.First) << c.Line;
    EXPECT_EQ(p.SpaceBeforeTw, c.Before) << c.Line;
    EXPECT_EQ(p.SpaceAfterTw, c.After) << c.Line;
  }
  const TRVRTFParaProperties indented = rec.PropsAt("TP:Right aligned and indented").second;
  // 240 stands for single spacing when the spacing is a multiple, so 480 is twice that.
  EXPECT_EQ(indented.LineSpacing, 480);  // 200 %
  EXPECT_TRUE(indented.LineSpacingMulti);
  EXPECT_EQ(rec.PropsAt("TP:Converted heading").second.OutlineLevel, 1);
  // Tab stops at 2, 8 and 14 cm: left, centre, right.
  TRVRTFParaProperties tabbed = rec.PropsAt("TP:left\tcentre\tright").second;
  ASSERT_EQ(tabbed.Tabs().size(), 3u);
  // A centimetre is 1440 / 2.54 = 566.9 twips: 2 cm give 1134, 8 cm 4535 and 14 cm 7937.
  EXPECT_EQ(tabbed.Tabs()[0].PositionTW, 1134);
  EXPECT_EQ(tabbed.Tabs()[0].Align, rtf_tab_Left);
  EXPECT_EQ(tabbed.Tabs()[1].PositionTW, 4535);
  EXPECT_EQ(tabbed.Tabs()[1].Align, rtf_tab_Center);
  EXPECT_EQ(tabbed.Tabs()[2].PositionTW, 7937);
  EXPECT_EQ(tabbed.Tabs()[2].Align, rtf_tab_Right);
  // Bullets and numbers: two lists, each item of its own list; the list levels say what the marker is.
  const TRVRTFParaProperties bullet = rec.PropsAt("TP:Second bullet").second;
  const TRVRTFParaProperties number = rec.PropsAt("TP:First number").second;
  // Both indices are used below to look into the override table, so a paragraph without a list,
  // which has -1, must stop the test here.
  ASSERT_GE(bullet.ListOverrideIndex, 0);
  ASSERT_GE(number.ListOverrideIndex, 0);
  EXPECT_NE(bullet.ListOverrideIndex, number.ListOverrideIndex);
  EXPECT_EQ(rec.PropsAt("TP:First bullet").second.ListOverrideIndex, bullet.ListOverrideIndex);
  EXPECT_EQ(rec.PropsAt("TP:Second number").second.ListOverrideIndex, number.ListOverrideIndex);
  EXPECT_EQ(bullet.ListLevel, 0);
  // It takes two steps from a paragraph to its list: the paragraph names an override, and the
  // override names the list.
  const int bulletList = reader.ListOverrideTable()[bullet.ListOverrideIndex].ListIndex;
  const int numberList = reader.ListOverrideTable()[number.ListOverrideIndex].ListIndex;
  EXPECT_EQ(reader.ListTable()[bulletList].Items(0).ListType, rtf_pn_Bullet);
  EXPECT_EQ(reader.ListTable()[bulletList].Items(0).Text, QString::fromUtf16(u"\x01\u2022", 2));
  EXPECT_EQ(reader.ListTable()[numberList].Items(0).ListType, rtf_pn_Decimal);
  EXPECT_EQ(reader.ListTable()[numberList].Items(0).Text, QString::fromUtf16(u"\x02\x00.", 3));
  EXPECT_EQ(reader.ListTable()[numberList].Items(0).Start, 1);
  // One placeholder at position 1, right behind the length character.
  EXPECT_EQ(reader.ListTable()[numberList].Items(0).Numbers, QByteArray("\x01"));
  EXPECT_EQ(reader.ListTable()[numberList].Items(0).LeftIndentTw, 720);
  EXPECT_EQ(rec.PropsAt("TP:Plain ").second.ListOverrideIndex, -1);

  // The table: three 5 cm columns, A1 merged down into A2, B2 spanning two columns, C1 yellow,
  // 0.5 pt borders on every cell.
  ASSERT_EQ(rec.Rows.size(), 3u);
  // These are the right edges of the cells, not their widths; the columns are about 2835 twips
  // wide each.
  const int bounds[] = {2834, 5668, 8504};
  // The middle row is left out because B2 spans two columns, which leaves two cells there; they
  // are checked after the loop.
  for (size_t r : {size_t(0), size_t(2)}) {
    ASSERT_EQ(rec.Rows[r].CellProps.size(), 3u);
    for (size_t c = 0; c < 3; ++c) EXPECT_EQ(rec.Rows[r].CellProps[c].RightBoundaryTw, bounds[c]) << r << c;
  }
  ASSERT_EQ(rec.Rows[1].CellProps.size(), 2u);
  EXPECT_EQ(rec.Rows[1].CellProps[0].RightBoundaryTw, 2834);
  // The spanning cell ends at the right edge of the third column, so no horizontal merge flag is
  // needed to place it.
  EXPECT_EQ(rec.Rows[1].CellProps[1].RightBoundaryTw, 8504);
  EXPECT_EQ(rec.Rows[0].CellProps[0].VMerge, rtf_cm_First);
  EXPECT_EQ(rec.Rows[1].CellProps[0].VMerge, rtf_cm_Merged);
  EXPECT_EQ(rec.Rows[2].CellProps[0].VMerge, rtf_cm_None);
  EXPECT_EQ(rec.Rows[0].CellProps[2].Color, 0x00FFFF);
  EXPECT_EQ(rec.Rows[0].CellProps[1].Color, clNone);
  for (const TRVRTFRowProperties& row : rec.Rows)
    for (const TRVRTFCellProperties& cell : row.CellProps)
      for (TRVRTFSide side : {rtf_side_Left, rtf_side_Top, rtf_side_Right, rtf_side_Bottom}) {
        ASSERT_NE(cell.Border.FindSide(side), nullptr);
        EXPECT_EQ(cell.Border.FindSide(side)->BorderType, rtf_brdr_SingleThickness);
        // 20 twips make a point, so 0.5 pt is 10.
        EXPECT_EQ(cell.Border.FindSide(side)->WidthTw, 10);
      }

  // The picture: 4 x 2 pixels shown 2 x 1 cm.
  ASSERT_EQ(rec.PicturesShownTw.size(), 1u);
  // One twip of tolerance, because the shown size comes from a scale in whole percent and an
  // integer division.
  EXPECT_NEAR(rec.PicturesShownTw[0].width(), 1134, 1);
  EXPECT_NEAR(rec.PicturesShownTw[0].height(), 567, 1);
}

// A nested list: LibreOffice names the level and the start value only in the \listtext it writes before
// each item (which the reader skips) and tells the levels apart by indent.
TEST_F(RTFReaderConverted, LibreOfficeNestedListAndTabLeader) {
  ASSERT_NO_FATAL_FAILURE(Load("lists.rtf"));
  EXPECT_EQ(rec.Texts(), QStringList({"TP:Chapter\t7", "TP:Third letter", "TP:Roman one", "TP:Roman two",
                                      "TP:Fourth letter", "TP:End"}));
  EXPECT_EQ(reader.DocProps().Title, "Lists sample");
  TRVRTFParaProperties chapter = rec.PropsAt("TP:Chapter\t7").second;
  ASSERT_EQ(chapter.Tabs().size(), 1u);
  EXPECT_EQ(chapter.Tabs()[0].PositionTW, 8504);  // 15 cm
  EXPECT_EQ(chapter.Tabs()[0].Align, rtf_tab_Right);
  EXPECT_EQ(chapter.Tabs()[0].Leader, rtf_tl_Dot);
  EXPECT_EQ(chapter.ListOverrideIndex, -1);
  const struct {
    const char* Line;
    int Left;
  } items[] = {{"TP:Third letter", 567}, {"TP:Roman one", 1134}, {"TP:Roman two", 1134}, {"TP:Fourth letter", 567}};
  for (const auto& item : items) {
    // All four items are on the same override; only the left indent, 567 or 1134, tells the outer
    // items from the inner ones.
    const TRVRTFParaProperties p = rec.PropsAt(item.Line).second;
    EXPECT_EQ(p.ListOverrideIndex, 0) << item.Line;
    EXPECT_EQ(p.LeftIndentTw, item.Left) << item.Line;
    EXPECT_EQ(p.FirstIndentTw, -283) << item.Line;
  }
  EXPECT_EQ(rec.PropsAt("TP:End").second.ListOverrideIndex, -1);
  const int list = reader.ListOverrideTable()[0].ListIndex;
  EXPECT_EQ(reader.ListTable()[list].Items(0).ListType, rtf_pn_LowerLetter);
  EXPECT_EQ(reader.ListTable()[list].Items(0).Text, QString::fromUtf16(u"\x02\x00)", 3));
  EXPECT_EQ(reader.ListTable()[list].Items(0).LeftIndentTw, 567);
  EXPECT_EQ(reader.ListTable()[list].Items(1).ListType, rtf_pn_UpperRoman);
  // The placeholder is 01, the second level's own number, so an inner item shows its roman number
  // and a dot without the outer letter.
  EXPECT_EQ(reader.ListTable()[list].Items(1).Text, QString::fromUtf16(u"\x02\x01.", 3));
  EXPECT_EQ(reader.ListTable()[list].Items(1).LeftIndentTw, 1134);
}

// Pandoc keeps less of the source (no fonts, colours, alignments, merges), but what it keeps must be read.
TEST_F(RTFReaderConverted, PandocDocument) {
  ASSERT_NO_FATAL_FAILURE(Load("document-pandoc.rtf"));
  // Only chosen lines are looked up, without regard to their order, so this test does not notice
  // extra or moved text.
  const QStringList texts = rec.Texts();
  for (const char* t : {"TP:Converted heading", "TC:bold", "TC:italic", "UP:\u4E2D\u6587\u6D4B\u8BD5",
                        "TP:Right aligned and indented", "TC:\tFirst bullet", "TP:2.\tSecond number",
                        "TC:The footnote.", "TP:A1 and A2", "TP:B2 and C2", "TP:C3", "TC: after"})
    EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
  EXPECT_EQ(rec.PropsAt("TP:Converted heading").first.Size, 18);
  EXPECT_EQ(rec.PropsAt("TP:Converted heading").first.Style, fsBold);
  EXPECT_EQ(rec.PropsAt("TC:italic").first.Style, fsItalic);
  // The indents of a list item come as plain paragraph indents: the first line starts 360 to the
  // left of the rest, at 0.
  EXPECT_EQ(rec.PropsAt("TC:\tFirst bullet").second.LeftIndentTw, 360);
  EXPECT_EQ(rec.PropsAt("TC:\tFirst bullet").second.FirstIndentTw, -360);
  EXPECT_EQ(std::count(rec.Log.begin(), rec.Log.end(), QStringLiteral("note:start")), 1);
  ASSERT_EQ(rec.Rows.size(), 3u);
  // No merge is kept, so each row has the full three cells, also the one that has two in
  // LibreOffice's version.
  for (const TRVRTFRowProperties& row : rec.Rows) {
    ASSERT_EQ(row.CellProps.size(), 3u);
    EXPECT_EQ(row.CellProps[2].RightBoundaryTw, 8640);
  }
  ASSERT_EQ(rec.Pictures.size(), 1u);
  EXPECT_EQ(rec.Pictures[0], QSize(4, 2));
  ASSERT_EQ(rec.PicturesShownTw.size(), 1u);
  EXPECT_NEAR(rec.PicturesShownTw[0].width(), 1134, 1);
  EXPECT_NEAR(rec.PicturesShownTw[0].height(), 567, 1);
}

// ---------------------------------------------------------------------------------------------------------

TEST(RTFReaderBadInput, NeverCrashes) {
  const QByteArray rtf = Fixture("writer.rtf");
  ASSERT_FALSE(rtf.isEmpty());
  // Every truncation.
  for (qsizetype n = 0; n < rtf.size(); n += 7) {
    Recorder rec;
    // The text is cut at every seventh byte. Any result code up to rtf_ec_Aborted will do, as a
    // cut may fall anywhere; what counts is that the read returns.
    const TRVRTFErrorCode ec = Read(rtf.left(n), rec);
    EXPECT_LE(int(ec), int(rtf_ec_Aborted));
  }
  // Corrupted copies: bytes replaced by syntax characters and random bytes.
  QRandomGenerator random(18);
  // The generator above has a fixed seed, so the same damage is made in every run and a failure
  // can be repeated.
  const char syntax[] = "{}\\'*0aZ;\"-9 ";
  for (int i = 0; i < 300; ++i) {
    QByteArray copy = rtf;
    // Between 1 and 8 bytes are replaced, depending on the round; two of them may hit the same
    // place.
    for (int k = 0; k < 1 + i % 8; ++k) {
      const qsizetype at = random.bounded(copy.size());
      // Odd rounds put in characters that mean something in RTF, even rounds any byte value. The
      // size of the array less one keeps its closing zero out of the choice.
      copy[at] = i % 2 ? syntax[random.bounded(int(sizeof syntax) - 1)] : char(random.bounded(256));
    }
    Recorder rec;
    // The result is not checked, since damaged text may still be valid RTF; the read only has to
    // come back.
    Read(copy, rec);
  }
  // 100000 open braces go beyond the allowed nesting, even when all of them are closed again.
  // \bin2147483647 asks for more bytes than there are, and the read ends with open groups. A
  // negative \bin count and numbers too large for an int are read over, while \pnseclvl99 names a
  // level that does not exist and ends the read. The last case is one run of 70000 letters, more
  // than a 16-bit length can hold.
  struct Case {
    QByteArray Rtf;
    TRVRTFErrorCode Result;
  } cases[] = {
      {QByteArray(100000, '{'), rtf_ec_StackOverflow},
      {"{\\rtf1" + QByteArray(100000, '{') + QByteArray(100000, '}') + "}", rtf_ec_StackOverflow},
      {"{\\rtf1{\\pict\\pngblip\\bin2147483647 abc}}", rtf_ec_UnmatchedBrace},
      {"{\\rtf1\\bin-5 x}", rtf_ec_OK},
      {"{\\rtf1\\fs99999999999999999999 a\\li-2147483648 b\\cellx2147483647\\trrh-2147483647\\u99999999}", rtf_ec_OK},
      {"{\\rtf1\\pnseclvl99}", rtf_ec_Exception},
      {"{\\rtf1" + QByteArray(70000, 'a') + "}", rtf_ec_OK},
  };
  for (const Case& c : cases) {
    Recorder rec;
    EXPECT_EQ(Read(c.Rtf, rec), c.Result) << c.Rtf.left(40).constData();
  }
}

}  // namespace
}  // namespace tavrino::rv
