/*
 * Drives footnote, endnote and note-reference items through building, numbering and the trip out
 * to RVF, RTF, plain text and HTML and, for RVF and RTF, back again. Small helpers build notes and
 * hand back what a writer produced as bytes or text; the fixture gives each test a fresh style
 * sheet and an empty document tied to it. A note carries a sub-document of its own with its text,
 * while its number comes from the sequence list of the document it stands in, so most tests build
 * the main document first and then look into both. Item types have to be registered before a
 * reader can make them, which is why the fixture registers the notes and the tests that read
 * tables back register tables as well.
 */
#include "richtext/layout/rvnote.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <map>

#include "../document/rvreadbackcheck.h"
#include "../document/rvtestdata.h"
#include "../format/rvftestio.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvfprimitives.h"
#include "richtext/base/rvtext.h"
#include "richtext/document/rvtextitem.h"
#include "richtext/edit/rvnoteundo.h"
#include "richtext/format/rvfreader.h"
#include "richtext/document/rvmarker.h"
#include "richtext/format/rvrtfimport.h"
#include "testsupport.h"
#include "richtext/style/rvlistinfo.h"
#include "richtext/style/rvrtftables.h"
#include "richtext/style/rvstyletemplate.h"
#include "richtext/table/rvtable.h"
#include "richtext/table/rvtablestartup.h"

using namespace tavrino::rv;
using namespace tavrino::rv::test;
using tavrino::clNone;
using tavrino::TColor;

namespace {

// Appends a note with the given text to the end of d and returns a plain pointer to it. The
// document owns the note, so the pointer holds until the item is deleted, replaced by a load or
// cleared away with the document; callers must not delete it.
template <class T>
T* AddNote(TCustomRVData& d, const QString& text, bool hidden = false) {
  auto note = std::make_unique<T>(&d, 0, 1, false);
  note->Hidden = hidden;
  note->Document()->AddNLWTag(text, 0, 0, int32_t{0});
  // With paragraph number -1 the note continues the paragraph of the item before it instead of
  // starting one of its own. That is what makes "Body" and its mark come out as "Body1" on one
  // line in the plain-text tests.
  note->ParaNo = -1;
  // Taken before the move, since the unique_ptr is empty once AddItem has been called.
  T* raw = note.get();
  d.AddItem(QString(), std::move(note));
  return raw;
}

// A note as word processors write it: its text starts with the note's own mark.
template <class T>
void AddNoteWithMark(TCustomRVData& d, const QString& text) {
  auto note = std::make_unique<T>(&d, 0, 1, false);
  // The reference is created with the note's own text as its parent, because it shows the number
  // of the note that holds it. At this point the note is in no document yet and has no number, so
  // the reference has to pick it up later, when the note joins d.
  note->Document()->AddItem(QString(), std::make_unique<TRVNoteReferenceItemInfo>(note->Document()));
  // The leading space parts the mark from the text, and the -1 keeps both in one paragraph: "foot
  // text" is stored as a reference followed by " foot text" and reads "1 foot text" once the note
  // is numbered.
  note->Document()->AddNLWTag(u' ' + text, 0, -1, int32_t{0});
  note->ParaNo = -1;
  d.AddItem(QString(), std::move(note));
}

// The builder below takes these by index: 0 in the body, 1 in the cell, 2 in the nested table and
// 3 in the endnote. No text is part of another one, so a search for one can't be satisfied by its
// neighbour.
const QStringList kCellNoteTexts = {QStringLiteral("body note"), QStringLiteral("cell note"),
                                QStringLiteral("nested note"), QStringLiteral("end note")};

// Notes in the body, in a cell and in a table nested in a cell, and an endnote: through the RTF and DOCX
// read-back runs of LibreOffice and every page of the HTML readers' option matrix.
[[maybe_unused]] const bool kCellNotesRegistered = [] {
  // The lambda is called to initialize the constant, so the entry is made during static
  // initialization; the value true itself carries nothing. An entry is a pair of functions: the
  // first fills a document, the second checks what another program read from its export.
  RegisteredReadBackDocuments()[QStringLiteral("cellnotes")] = {
      [](TCustomRVData& data, TRVStyle&) {
        // The builder is called from outside the RVNotes fixture, so it can't count on SetUp and
        // registers notes and tables itself.
        RVNoteInitialize();
        RVTableInitialize();
        data.AddNL(QStringLiteral("Noted"), 0, 0);
        AddNoteWithMark<TRVFootnoteItemInfo>(data, kCellNoteTexts[0]);
        auto outer = std::make_unique<TRVTableItemInfo>(1, 2, &data);
        TRVTableCellData* cell = outer->Cells(0, 0);
        cell->Clear();
        cell->AddNL(QStringLiteral("Cell"), 0, 0);
        AddNoteWithMark<TRVFootnoteItemInfo>(*cell, kCellNoteTexts[1]);
        TRVTableCellData* host = outer->Cells(0, 1);
        host->Clear();
        host->AddNL(QStringLiteral("Host"), 0, 0);
        // The inner table gets the cell as its parent, not the main document, just as the outer
        // one gets data. Both tables are filled while a unique_ptr still owns them and handed over
        // afterwards, the inner one before the outer one.
        auto inner = std::make_unique<TRVTableItemInfo>(1, 1, host);
        TRVTableCellData* innerCell = inner->Cells(0, 0);
        innerCell->Clear();
        innerCell->AddNL(QStringLiteral("Inner"), 0, 0);
        AddNoteWithMark<TRVFootnoteItemInfo>(*innerCell, kCellNoteTexts[2]);
        host->AddItem(QString(), std::move(inner));
        data.AddItem(QString(), std::move(outer));
        data.AddNL(QStringLiteral("End"), 0, 0);
        AddNoteWithMark<TRVEndnoteItemInfo>(data, kCellNoteTexts[3]);
      },
      [](const tavrino::test::FlatOdt& odt) {
        // The bar keeps the end of one note and the start of the next from forming a match
        // together. The check asks for containment, not equality, since a note's text also carries
        // its mark and a space before the words.
        const QString notes = odt.NoteTexts().join(u'|');
        for (const QString& text : kCellNoteTexts) EXPECT_TRUE(notes.contains(text)) << notes.toStdString();
      }};
  return true;
}();

// Writes the record of a single item, without the rest of a document's stream round it, so that a
// test can check the very first and last bytes of the record. The item number must be valid.
QByteArray ItemRVF(TCustomRVData& d, int itemNo) {
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  d.GetItem(itemNo)->SaveRVF(out, &d, itemNo, d.GetItem(itemNo)->ParaNo, "", nullptr, false);
  return out.data();
}

// Writes the RTF of a single item. The font table is made first because the item's writer needs
// the map from text styles to font numbers that MakeFontTable fills. With hiddenParent the item is
// written as if the note holding it were hidden, which puts a reference into a hidden group of its
// own.
QByteArray ItemRTF(TCustomRVData& d, int itemNo, bool hiddenParent = false) {
  TRVRTFTables tables;
  TRVIntegerList styleToFont;
  d.MakeFontTable(tables, &styleToFont);
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  d.GetItem(itemNo)->SaveRTF(out, QString(), &d, itemNo, 0, tables, &styleToFont, nullptr, nullptr, hiddenParent);
  return out.data();
}

// The page of the CSS or the classic HTML writer; empty when the writer fails.
QByteArray HTMLPage(TCustomRVData& d, bool css) {
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  int imgNo = 0;
  TColor fileColor = clNone;
  const bool ok = css ? d.SaveHTMLToStreamEx(out, QString(), "t", "img", QString(), QString(), QString(), {}, clNone,
                                             fileColor, imgNo, 0, 0, 0, 0, nullptr, nullptr, nullptr)
                      : d.SaveHTMLToStream(out, QString(), "t", "img", {}, clNone, imgNo, 0, 0, 0, 0, nullptr, nullptr);
  return ok ? out.data() : QByteArray();
}

// The document as our RTF writer writes it; empty when the writer fails.
QByteArray DocumentRTF(TCustomRVData& d) {
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  if (!d.SaveRTFToStream(out, QString(), false, 0, clNone, nullptr, nullptr, nullptr, nullptr, nullptr, true, false))
    return {};
  return out.data();
}

// Saves as Unicode text, chosen by the sixth argument of SaveTextToStream, and decodes the bytes
// again. The line width matters to documents with endnotes: 12 puts a rule of dashes before their
// texts, 0 leaves the rule out.
QString PlainText(TCustomRVData& d, int lineWidth = 0) {
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  d.SaveTextToStream(QString(), out, lineWidth, false, false, true, false, 0, true);
  return RawUnicodeToString(out.data());
}

// Base of the tests here: a style sheet with two text styles and one paragraph style, and an empty
// document using it. The order of the two members matters, because the document is built with a
// pointer to the style sheet: members are constructed from top to bottom and destroyed the other
// way round, so the style sheet outlives the document.
class RVNotes : public ::testing::Test {
 protected:
  void SetUp() override { RVNoteInitialize(); }
  std::unique_ptr<TRVStyle> style = MakeStyle(2, 1);
  TTestRVData d{style.get()};
};

// Picks the entries between the reference and the footnote out of the registry and compares their
// order. The style numbers are negative, with the footnote as the highest of the three and the
// reference as the lowest, so the two bounds of the filter take in the endnote between them.
TEST_F(RVNotes, RegisteredForTheirStyleNumbersInOrder) {
  std::vector<int> order;
  for (const TDaruZadeItemTypeInfo& entry : ItemTypeRegistry())
    if (entry.StyleNo <= rvsFootnote && entry.StyleNo >= rvsNoteReference) order.push_back(entry.StyleNo);
  EXPECT_EQ(order, (std::vector<int>{rvsEndnote, rvsFootnote, rvsNoteReference}));
  auto footnote = CreateItemByStyleNo(&d, rvsFootnote);
  auto endnote = CreateItemByStyleNo(&d, rvsEndnote);
  auto reference = CreateItemByStyleNo(&d, rvsNoteReference);
  ASSERT_TRUE(dynamic_cast<TRVFootnoteItemInfo*>(footnote.get()));
  ASSERT_TRUE(dynamic_cast<TRVEndnoteItemInfo*>(endnote.get()));
  ASSERT_TRUE(dynamic_cast<TRVNoteReferenceItemInfo*>(reference.get()));
  auto* f = static_cast<TRVFootnoteItemInfo*>(footnote.get());
  EXPECT_EQ(f->SeqName, "@footnote@");
  // -1 stands for "no outside counter": the note then shows its place in the sequence.
  EXPECT_EQ(f->SRVCounter, -1);
  EXPECT_EQ(f->Document()->Owner(), f);
  EXPECT_EQ(static_cast<TRVEndnoteItemInfo*>(endnote.get())->SeqName, "@endnote@");
}

// Footnotes and endnotes count apart although they stand mixed in one document: the four notes
// added in turn show 1, i, 2 and ii. The number format belongs to the style sheet, one for each
// kind, so a change there reaches all the footnotes and leaves the endnotes alone.
TEST_F(RVNotes, NumberingComesFromTheStyleSheet) {
  auto* f1 = AddNote<TRVFootnoteItemInfo>(d, "one");
  auto* e1 = AddNote<TRVEndnoteItemInfo>(d, "end one");
  auto* f2 = AddNote<TRVFootnoteItemInfo>(d, "two");
  auto* e2 = AddNote<TRVEndnoteItemInfo>(d, "end two");
  EXPECT_EQ(f1->Text(), "1");
  EXPECT_EQ(f2->Text(), "2");
  EXPECT_EQ(e1->Text(), "i");
  EXPECT_EQ(e2->Text(), "ii");
  // Every footnote follows a change of the style sheet's numbering; setting a note's own type does nothing.
  style->FootnoteNumbering = rvseqUpperAlpha;
  f1->SetNumberType(rvseqDecimal);
  // Makes the list work out the shown texts again from the style sheet. The second footnote turns
  // from "2" into "B", while the second endnote keeps "ii".
  d.GetSeqList(false)->RecalcDisplayStrings(style.get());
  EXPECT_EQ(f1->Text(), "A");
  EXPECT_EQ(f2->Text(), "B");
  EXPECT_EQ(e2->Text(), "ii");
  // The note's text knows its number; a reference inside it shows it.
  EXPECT_EQ(f2->Document()->GetNoteText(), "B");
  // This reference is never added to the document. Having the note's text as its parent is enough
  // for it to find the number.
  auto ref = std::make_unique<TRVNoteReferenceItemInfo>(f2->Document());
  EXPECT_EQ(ref->Text(), "B");
  EXPECT_EQ(ref->StyleNo, rvsNoteReference);
  f2->Document()->FNoteTextForPrinting = "7";
  EXPECT_EQ(f2->Document()->GetNoteTextForPrinting(), "7");
  EXPECT_TRUE(f1->GetBoolValue(rvbpKeepWithPrior));
  EXPECT_FALSE(f1->GetBoolValue(rvbpFloating));
}

// SRVCounter lets code outside the document give a note its number. While it is set it wins over
// the sequence: the second footnote shows 3 instead of 2. A change of the layout width puts it
// back to -1, and the next CalcDisplayString shows the place in the sequence again.
TEST_F(RVNotes, AnOutsideCounterShowsUntilTheWidthChanges) {
  AddNote<TRVFootnoteItemInfo>(d, "one");
  auto* f = AddNote<TRVFootnoteItemInfo>(d, "two");
  f->SRVCounter = 3;
  f->CalcDisplayString(d.GetSeqList(false));
  EXPECT_EQ(f->Text(), "3");
  // OnDocWidthChange takes a canvas to measure with; a measuring canvas serves here, as nothing is
  // drawn.
  auto canvas = TCanvas::CreateMeasuringCanvas();
  TRVDrawLineInfo dli;
  int hShift = 0, desc = 0;
  f->OnDocWidthChange(200, dli, false, *canvas, &d, nullptr, hShift, desc, false, false, false);
  EXPECT_EQ(f->SRVCounter, -1);
  f->CalcDisplayString(d.GetSeqList(false));
  EXPECT_EQ(f->Text(), "2");
}

// A note's text is a document in its own right when it counts sequences and loads or saves, yet it
// answers the main document when asked for its parent or root, even from a note inside a note.
// Code that climbs from a note's text therefore reaches the main document in one step and not by
// way of the outer note.
TEST_F(RVNotes, SubDocumentsAnswerOneRootAndNumberOnTheirOwn) {
  auto* outer = AddNote<TRVFootnoteItemInfo>(d, "outer");
  // A note inside the note: its text's parent and root are the main document, however deep.
  auto inner = std::make_unique<TRVFootnoteItemInfo>(outer->Document(), 0, 1, false);
  inner->ParaNo = -1;
  TRVFootnoteItemInfo* innerRaw = inner.get();
  outer->Document()->AddItem(QString(), std::move(inner));
  TRVNoteData* deep = innerRaw->Document();
  EXPECT_EQ(deep->GetParentData(), &d);
  EXPECT_EQ(deep->GetRootData(), &d);
  EXPECT_EQ(deep->GetAbsoluteParentData(), &d);
  EXPECT_EQ(deep->GetAbsoluteRootData(), &d);
  EXPECT_EQ(deep->GetRVStyle(), style.get());
  // Sequences inside a note's text count there, apart from the main document's.
  d.AddItem(QString(), std::make_unique<TRVSeqItemInfo>(&d, "Fig", rvseqDecimal, 0, 0, false));
  auto seq = std::make_unique<TRVSeqItemInfo>(outer->Document(), "Fig", rvseqDecimal, 0, 0, false);
  TRVSeqItemInfo* seqRaw = seq.get();
  outer->Document()->AddItem(QString(), std::move(seq));
  EXPECT_EQ(seqRaw->Counter, 1);
  EXPECT_EQ(outer->Document()->GetSeqList(false)->Count(), 2);  // the inner note and the figure
  EXPECT_EQ(d.GetSeqList(false)->Count(), 2);                   // the outer note and the figure
  EXPECT_EQ(innerRaw->Text(), "1");
  // Loading replaces, appending keeps.
  QByteArray rvf;
  {
    // The inner block closes this buffer before another one is opened on the same byte array
    // below.
    QBuffer b(&rvf);
    b.open(QIODevice::WriteOnly);
    ASSERT_TRUE(deep->SaveRVFToStream(b, false));
  }
  // Added after the save, so the stream in rvf still holds an empty text. Loading it must give a
  // document without items, not one with this "x".
  deep->AddNLWTag("x", 0, 0, int32_t{0});
  QBuffer in(&rvf);
  in.open(QIODevice::ReadOnly);
  // The load empties the outer note's text first, which destroys the inner note and the figure in
  // it. From here on innerRaw, deep and seqRaw point to destroyed objects and must not be used.
  ASSERT_TRUE(outer->Document()->LoadRVFFromStream(in));
  EXPECT_EQ(outer->Document()->ItemCount(), 0) << "the inner note's text was empty";
  AddNote<TRVEndnoteItemInfo>(*outer->Document(), "e");
  QByteArray two;
  {
    QBuffer b(&two);
    b.open(QIODevice::WriteOnly);
    ASSERT_TRUE(outer->Document()->SaveRVFToStream(b, false));
  }
  QBuffer again(&two);
  again.open(QIODevice::ReadOnly);
  // The text holds one endnote and the stream another, so appending gives two items where a load
  // would have given one.
  ASSERT_TRUE(outer->Document()->AppendRVFFromStream(again, 0));
  EXPECT_EQ(outer->Document()->ItemCount(), 2);
}

// Checks how a note's text is stored at the end of its record in both modes of RVF, then reads the
// whole document into a fresh one and writes it again. The second writing must equal the first
// byte for byte, which also covers properties that have no check of their own.
TEST_F(RVNotes, RVFRecordsEndWithTheNoteTextInTextAndBinaryMode) {
  auto* f = AddNote<TRVFootnoteItemInfo>(d, QString::fromUtf8("脚注 text"));
  f->FormatString = "*";
  f->Document()->AddItem(QString(), std::make_unique<TRVNoteReferenceItemInfo>(f->Document()));
  AddNote<TRVEndnoteItemInfo>(d, "end", true);
  for (bool binary : {false, true}) {
    d.RVFOptions = rvfoSaveTextStyles | rvfoSaveParaStyles | (binary ? TRVFOptions(rvfoSaveBinary) : 0u);
    const QByteArray record = ItemRVF(d, 0);
    QByteArray noteText;
    {
      QBuffer b(&noteText);
      b.open(QIODevice::WriteOnly);
      f->Document()->SaveRVFToStream(b, false);
    }
    if (binary) {
      // In binary mode the text follows its length, stored in four bytes with the lowest first. A
      // text of 300 bytes, 0x012C, is announced by 2C 01 00 00. The expected bytes are put
      // together by hand so that they don't depend on the writer under test.
      QByteArray sized(4, '\0');
      const int n = int(noteText.size());
      sized[0] = char(n), sized[1] = char(n >> 8), sized[2] = char(n >> 16), sized[3] = char(n >> 24);
      EXPECT_TRUE(record.endsWith(sized + noteText)) << record.toHex().toStdString();
    } else {
      // In text mode the same bytes stand as hexadecimal digits on one line closed by CR LF, with
      // no length before them.
      EXPECT_TRUE(record.endsWith(StringToHex(noteText) + "\r\n")) << record.toStdString();
    }
    EXPECT_TRUE(record.startsWith("-203 9 ")) << record.toStdString();  // 8 lines and the format line
    EXPECT_TRUE(record.contains("format=*")) << record.toStdString();
    const QByteArray all = SaveRVFBytes(d);
    // The copy gets a style sheet of its own, declared before the document that points to it.
    // Reading into the fixture's style could hide styles that were not saved.
    auto other = MakeStyle(2, 1);
    TTestRVData back(other.get());
    back.RVFOptions = d.RVFOptions;
    ASSERT_TRUE(LoadRVFBytes(back, all));
    ASSERT_EQ(back.ItemCount(), 2);
    auto* bf = dynamic_cast<TRVFootnoteItemInfo*>(back.GetItem(0));
    auto* be = dynamic_cast<TRVEndnoteItemInfo*>(back.GetItem(1));
    ASSERT_TRUE(bf && be);
    EXPECT_EQ(bf->FormatString, "*");
    EXPECT_TRUE(be->Hidden);
    ASSERT_EQ(bf->Document()->ItemCount(), 2);
    EXPECT_EQ(bf->Document()->GetItemTextW(0), QString::fromUtf8("脚注 text"));
    // The note read back must belong to the document it was read into. Numbering and styles are
    // looked up through this link.
    EXPECT_EQ(bf->Document()->MainRVData, &back);
    EXPECT_TRUE(dynamic_cast<TRVNoteReferenceItemInfo*>(bf->Document()->GetItem(1)));
    EXPECT_EQ(SaveRVFBytes(back), all);
  }
}

// Damages a good stream in three ways and expects each read to report failure instead of quietly
// giving a document with a broken note.
TEST_F(RVNotes, BrokenNoteRecordsFailTheRead) {
  AddNote<TRVFootnoteItemInfo>(d, "note");
  const QByteArray good = SaveRVFBytes(d);
  const qsizetype start = good.indexOf("-203 ");
  ASSERT_GE(start, 0);
  // The first case drops the last line and puts another in its place: the search starts before the
  // closing CR LF, so it finds the break in front of that line, and +2 keeps this break. The new
  // line is valid hexadecimal but no RVF. The second case relies on two neighbouring lines "0" and
  // "1" in the record; if the record's layout changes, the replacement finds nothing and the
  // stream stays good. The third ends twelve bytes into the record.
  struct Case {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"note text not RVF", good.left(good.lastIndexOf("\r\n", good.size() - 3) + 2) + "41424344\r\n"},
      {"start not a number", QByteArray(good).replace("\r\n0\r\n1\r\n", "\r\n0\r\nx1\r\n")},
      {"cut inside the record", good.left(start + 12)},
  };
  for (const Case& c : cases) {
    auto other = MakeStyle(2, 1);
    TTestRVData back(other.get());
    EXPECT_FALSE(LoadRVFBytes(back, c.bytes)) << c.name;
  }
}

// Follows the RTF of a note through its forms: visible or hidden, with the automatic number or a
// mark of its own. A note with the automatic number is written as \chftn, so the reading program
// numbers it; a note with its own mark writes that mark as text.
TEST_F(RVNotes, RTFOfNotesAndReferences) {
  AddNote<TRVEndnoteItemInfo>(d, "hidden end", true);
  auto* f = AddNote<TRVFootnoteItemInfo>(d, "foot");
  const QByteArray endnote = ItemRTF(d, 0);
  EXPECT_TRUE(endnote.startsWith("{\\v\\chftn{\\footnote\\ftnalt ")) << endnote.toStdString();
  // A hidden note stands in a group opened by \v, so its end shows two braces, one for the note
  // and one for the hidden group. The visible footnote further down must not end that way.
  EXPECT_TRUE(endnote.endsWith("}}")) << endnote.toStdString();
  EXPECT_TRUE(endnote.contains("hidden end")) << endnote.toStdString();
  const QByteArray footnote = ItemRTF(d, 1);
  EXPECT_TRUE(footnote.startsWith("\\chftn{\\footnote{}")) << footnote.toStdString();
  EXPECT_FALSE(footnote.endsWith("}}")) << footnote.toStdString();
  f->FormatString = "*";
  d.GetSeqList(false)->RecalcDisplayStrings(style.get());
  EXPECT_TRUE(ItemRTF(d, 1).startsWith("*{\\footnote{}")) << ItemRTF(d, 1).toStdString();
  // A hidden note's own mark stays text after the hidden-text keyword, a letter too.
  f->FormatString = "a";
  d.GetSeqList(false)->RecalcDisplayStrings(style.get());
  f->Hidden = true;
  // The space after \v ends the keyword. Without it the letter would run into it and be read as
  // the keyword \va, which loses both the mark and the hiding; a mark such as "*" can't continue a
  // keyword and would not show the mistake.
  EXPECT_TRUE(ItemRTF(d, 1).startsWith("{\\v a{\\footnote{}")) << ItemRTF(d, 1).toStdString();
  f->Hidden = false;
  f->FormatString = "*";
  d.GetSeqList(false)->RecalcDisplayStrings(style.get());
  TRVNoteReferenceItemInfo ref(f->Document());
  f->Document()->AddItem(QString(), std::make_unique<TRVNoteReferenceItemInfo>(f->Document()));
  // The space ends the keyword, so text that follows is not swallowed by it. In the hidden form
  // the closing brace does the same job and no space is needed.
  EXPECT_EQ(ItemRTF(*f->Document(), 1), "\\chftn ");
  EXPECT_EQ(ItemRTF(*f->Document(), 1, true), "{\\v\\chftn}");
  // A complete document announces both kinds of notes.
  const QByteArray saved = DocumentRTF(d);
  ASSERT_FALSE(saved.isEmpty());
  EXPECT_TRUE(saved.contains("\\fet2{\\*\\aftnsep\\pard\\plain\\chftnsep }{\\*\\aftnsepc\\pard\\plain\\chftnsepc}"));
  EXPECT_TRUE(saved.contains("\\fet2{\\*\\ftnsep\\pard\\plain\\chftnsep }{\\*\\ftnsepc\\pard\\plain\\chftnsepc}"));
  // The note's text alone as a complete document.
  QBuffer alone;
  alone.open(QIODevice::WriteOnly);
  ASSERT_TRUE(f->Document()->SaveRTFToStream(alone, QString()));
  EXPECT_TRUE(alone.data().startsWith("{\\rtf1")) << alone.data().toStdString();
  EXPECT_FALSE(alone.data().contains("\\fet2"));
}

// A list restarted inside a footnote gets its own list override, in the order the RTF body meets the markers:
// the lists after it keep theirs, and every "\ls" number the body uses is defined.
TEST_F(RVNotes, ARestartedListInANoteKeepsTheListOverridesInStep) {
  auto lists = MakeListStyle();
  // Makes the second list a numbered one, so that its paragraph is written with a list override to
  // check.
  lists->ListStyles().Items(1)->Levels.Items(0)->ListType = rvlstDecimal;
  lists->ListStyles().Items(1)->Levels.Items(0)->FormatString = QStringLiteral("%0:s)");
  TTestRVData doc(lists.get());
  // The second argument picks the list. The fourth is the number to start from and takes effect
  // when the last argument is true: the first list starts plainly, restarts at 7 inside the note
  // and at 5 after it.
  doc.SetListMarkerInfo(-1, 0, 0, 1, 0, false);
  doc.AddNL(QStringLiteral("first"), 0, -1);
  auto* note = AddNote<TRVFootnoteItemInfo>(doc, "x");
  // Drops the placeholder text "x", so that the marker opens the note's first paragraph.
  note->Document()->Clear();
  note->Document()->SetListMarkerInfo(-1, 0, 0, 7, 0, true);
  note->Document()->AddNL(QStringLiteral("noted"), 0, -1);
  doc.SetListMarkerInfo(-1, 0, 0, 5, 0, true);
  doc.AddNL(QStringLiteral("second"), 0, -1);
  doc.SetListMarkerInfo(-1, 1, 0, 1, 0, false);
  doc.AddNL(QStringLiteral("other list"), 0, -1);
  const QByteArray saved = DocumentRTF(doc);
  ASSERT_FALSE(saved.isEmpty());
  const QString rtf = QString::fromLatin1(saved);
  // The identifiers of the list table in the order it is written. The pattern wants a closing
  // brace right after the number, as at the end of a list's definition; in an override more
  // keywords follow the number, so overrides are not counted here.
  std::vector<QString> listIds;
  for (auto it = QRegularExpression(QStringLiteral("\\\\listid(\\d+)\\}")).globalMatch(rtf); it.hasNext();)
    listIds.push_back(it.next().captured(1));
  ASSERT_EQ(listIds.size(), 2u);
  // Both maps are keyed by the \ls number: the first tells which list an override stands for, the
  // second its start number, or an empty string when the override does not restart the list.
  std::map<int, QString> overrideList, overrideStart;
  for (auto it = QRegularExpression(QStringLiteral("\\{\\\\listoverride\\\\listid(\\d+)([^\\r\\n]*)\\\\ls(\\d+)\\}"))
                     .globalMatch(rtf);
       it.hasNext();) {
    const auto m = it.next();
    overrideList[m.captured(3).toInt()] = m.captured(1);
    const auto start = QRegularExpression(QStringLiteral("levelstartat(\\d+)")).match(m.captured(2));
    overrideStart[m.captured(3).toInt()] = start.hasMatch() ? start.captured(1) : QString();
  }
  // The override each paragraph's text follows.
  auto overrideOf = [&](const QString& text) {
    // Finds the text in the body and goes back to the nearest \ls before it, which is the override
    // in force there. This needs the text to occur nowhere earlier in the file, so the paragraphs
    // have distinct words.
    const qsizetype at = rtf.indexOf(text);
    const qsizetype ls = rtf.lastIndexOf(QStringLiteral("\\ls"), at);
    EXPECT_GE(ls, 0) << text.toStdString();
    return QRegularExpression(QStringLiteral("^\\\\ls(\\d+)")).match(rtf.mid(ls)).captured(1).toInt();
  };
  // Looks the numbers up with count, because operator[] would add an entry for an undefined
  // override and hide it. For the same reason this loop runs before the lookups below, which do
  // use operator[].
  for (auto it = QRegularExpression(QStringLiteral("\\\\ls(\\d+)\\\\ilvl")).globalMatch(rtf); it.hasNext();)
    EXPECT_TRUE(overrideList.count(it.next().captured(1).toInt())) << "an undefined list override is used";
  EXPECT_EQ(overrideList[overrideOf(QStringLiteral("noted"))], listIds[0]);
  EXPECT_EQ(overrideStart[overrideOf(QStringLiteral("noted"))], QStringLiteral("7"));
  EXPECT_EQ(overrideStart[overrideOf(QStringLiteral("second"))], QStringLiteral("5"));
  EXPECT_EQ(overrideList[overrideOf(QStringLiteral("other list"))], listIds[1]);
}

TEST_F(RVNotes, PlainTextShowsFootnotesInlineAndEndnotesAtTheEnd) {
  d.AddNLWTag("Body", 0, 0, int32_t{0});
  AddNote<TRVFootnoteItemInfo>(d, "foot text");
  AddNote<TRVEndnoteItemInfo>(d, "first end");
  AddNote<TRVEndnoteItemInfo>(d, "second end");
  // A footnote gives its number and then its text in brackets at the place of the mark. An endnote
  // gives just its number in brackets there, and its text follows after the body, one to a line in
  // the order of the marks.
  EXPECT_EQ(PlainText(d, 12), "Body1 [foot text][i][ii]\r\n----\r\nfirst end\r\nsecond end");
  EXPECT_EQ(PlainText(d, 0), "Body1 [foot text][i][ii]\r\nfirst end\r\nsecond end");
  // Text only: the marks and the endnotes are left out.
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  d.SaveTextToStream(QString(), out, 0, false, true, false, false, 0, true);
  EXPECT_EQ(out.data(), "Body");
}

// The mark a note's text starts with shows the note's number in plain text, also when the note was numbered only
// after its text was made or read.
TEST_F(RVNotes, PlainTextShowsTheNoteMarksInsideNoteTexts) {
  d.AddNLWTag("Body", 0, 0, int32_t{0});
  AddNoteWithMark<TRVFootnoteItemInfo>(d, "foot text");
  AddNoteWithMark<TRVEndnoteItemInfo>(d, "end text");
  // The "1" inside the brackets and the "i" before "end text" come from the reference items that
  // open the notes' texts; the marks in the body are written by the notes themselves.
  const QString expected = "Body1 [1 foot text][i]\r\ni end text";
  EXPECT_EQ(PlainText(d), expected);
  TTestRVData back(style.get());
  ASSERT_TRUE(LoadRVFBytes(back, SaveRVFBytes(d)));
  EXPECT_EQ(PlainText(back), expected);
}

// A change of the document's units reaches the lengths of what the notes' texts hold, as it does the main text's.
TEST_F(RVNotes, ConvertingTheUnitsConvertsTheNoteTexts) {
  d.AddNLWTag("Body", 0, 0, int32_t{0});
  d.AddPictureEx("", MakePicture("bmp", 4, 4, Qt::blue), -1, rvvaBaseline);
  // Three pictures are watched: index 0 in the main text, 1 in the footnote and 2 in the endnote.
  // In each place the picture is item 1, after a run of text.
  std::vector<TRVRectItemInfo*> pictures = {dynamic_cast<TRVRectItemInfo*>(d.GetItem(1))};
  for (bool foot : {true, false}) {
    // The cast gives the two branches of the conditional a common type, as pointers to two
    // different note classes have none by themselves.
    TCustomRVNoteItemInfo* note = foot ? static_cast<TCustomRVNoteItemInfo*>(AddNote<TRVFootnoteItemInfo>(d, "f"))
                                       : AddNote<TRVEndnoteItemInfo>(d, "e");
    note->Document()->AddPictureEx("", MakePicture("bmp", 4, 4, Qt::blue), -1, rvvaBaseline);
    pictures.push_back(dynamic_cast<TRVRectItemInfo*>(note->Document()->GetItem(1)));
  }
  for (TRVRectItemInfo* picture : pictures) {
    ASSERT_TRUE(picture);
    picture->Spacing = 4;
  }
  // The document goes first, while the style sheet passed to it still has the old units. Four
  // pixels become 60 twips: an inch is 1440 twips or 96 pixels, so a pixel is 15 twips.
  d.ConvertToDifferentUnits(rvstuTwips, style.get(), true);
  style->ConvertToDifferentUnits(rvstuTwips);
  for (TRVRectItemInfo* picture : pictures) EXPECT_EQ(picture->Spacing, 60);
  // Only the note itself when its text is not asked for (an item read from a file of other units).
  d.GetItem(2)->ConvertToDifferentUnits(rvstuPixels, style.get(), false);
  // Item 2 is the footnote and pictures[1] stands in its text. Converting the note without its
  // text leaves the picture at 60; had the call gone into the text, the spacing would be back at
  // 4.
  EXPECT_EQ(pictures[1]->Spacing, 60);
}

// Both HTML writers put the marks in the body, then a rule, then the notes' texts, each under an
// anchor its mark links to. The comparisons of positions check this order from the first mark to
// the last anchor.
TEST_F(RVNotes, HTMLLinksMarksToTheNotesSection) {
  d.AddNLWTag("Body", 0, 0, int32_t{0});
  AddNote<TRVFootnoteItemInfo>(d, "foot text");
  AddNote<TRVEndnoteItemInfo>(d, "end text");
  for (bool css : {false, true}) {
    const QByteArray html = HTMLPage(d, css);
    ASSERT_FALSE(html.isEmpty());
    const qsizetype mark = html.indexOf("<a href=\"#footnote0\">1</a>");
    // The number in an anchor's name starts at 0 and counts footnotes and endnotes together, while
    // the shown number counts each kind apart. The endnote is the second note of the document and
    // the first of its kind, so it is "endnote1" but shows "i".
    const qsizetype endMark = html.indexOf("<a href=\"#endnote1\">i</a>");
    const qsizetype rule = html.indexOf("width=\"30%\" align=\"left\" size=\"2\"");
    const qsizetype anchor = html.indexOf("<a name=\"footnote0\"></a>");
    const qsizetype text = html.indexOf("foot text");
    const qsizetype endAnchor = html.indexOf("<a name=\"endnote1\"></a>");
    ASSERT_GE(mark, 0) << html.toStdString();
    EXPECT_GT(endMark, mark);
    EXPECT_GT(rule, endMark);
    EXPECT_GT(anchor, rule);
    EXPECT_GT(text, anchor);
    EXPECT_GT(endAnchor, text);
    // The notes' texts are documents written within the page; none of them may close the page
    // itself.
    EXPECT_EQ(html.count("</html>"), 1);
    EXPECT_TRUE(html.contains(css ? "style= \"color : #C0C0C0\"" : "color=\"#C0C0C0\"")) << css;
  }
}

// A mark links to the anchor its note is written under after an earlier note came or went: both take the
// note's place in the sequence as it is now.
TEST_F(RVNotes, HTMLMarksFollowTheNotesAfterAnEarlierNoteComesOrGoes) {
  // One pattern collects the targets of the links, the other the anchors, whether a writer names
  // them by name or by id.
  const QRegularExpression hrefs(QStringLiteral("<a href=\"#([a-z]+[0-9]+)\">")),
      names(QStringLiteral("<a (?:name|id)=\"([a-z]+[0-9]+)\"></a>"));
  for (const bool inserted : {false, true})
    for (const bool css : {false, true}) {
      SCOPED_TRACE(std::string(inserted ? "a note inserted before" : "the first note deleted") + (css ? ", CSS" : ""));
      d.Clear();
      d.AddNL(QStringLiteral("Body"), 0, 0);
      AddNote<TRVFootnoteItemInfo>(d, QStringLiteral("first"));
      AddNote<TRVEndnoteItemInfo>(d, QStringLiteral("second"));
      AddNote<TRVFootnoteItemInfo>(d, QStringLiteral("third"));
      if (inserted) {
        auto note = std::make_unique<TRVFootnoteItemInfo>(&d, 0, 1, false);
        note->Document()->AddNL(QStringLiteral("zeroth"), 0, 0);
        // Item 0 is "Body", so position 1 puts the new note before the three others. DeleteItems
        // in the other branch removes the note "first" from the same position.
        d.InsertItemAsIsR(1, TRVRawByteString(), std::move(note), false);
      } else {
        d.DeleteItems(1, 1);
      }
      const QString html = QString::fromUtf8(HTMLPage(d, css));
      QStringList linked, anchored;
      for (auto it = hrefs.globalMatch(html); it.hasNext();) linked << it.next().captured(1);
      for (auto it = names.globalMatch(html); it.hasNext();) anchored << it.next().captured(1);
      // With a note inserted, the names run footnote0, footnote1, endnote2, footnote3; with the
      // first one deleted, endnote0 and footnote1 are left. A link still written with its old
      // number would have no anchor of that name. The count guards against two empty lists
      // comparing equal.
      ASSERT_EQ(linked.size(), inserted ? 4 : 2) << html.toStdString();
      // Marks and texts need not come in the same order on the page, so the names are compared as
      // sorted lists.
      linked.sort();
      anchored.sort();
      EXPECT_EQ(linked, anchored) << html.toStdString();
    }
}

// The last argument of the finders lets hidden notes in. The footnote after f1 is hidden, so
// without it the search ends with null, and with it gives f2. When the document shows hidden text,
// hidden notes are found without the argument too.
TEST_F(RVNotes, FindersWalkTheSequenceSkippingHiddenNotes) {
  auto* f1 = AddNote<TRVFootnoteItemInfo>(d, "1");
  auto* e1 = AddNote<TRVEndnoteItemInfo>(d, "e1", true);
  auto* f2 = AddNote<TRVFootnoteItemInfo>(d, "2", true);
  auto* e2 = AddNote<TRVEndnoteItemInfo>(d, "e2");
  EXPECT_EQ(FindFirstFootnoteInRVData(&d, false), f1);
  EXPECT_EQ(FindNextNoteOfClass(&d, f1, rvsFootnote, false), nullptr);
  EXPECT_EQ(FindNextNoteOfClass(&d, f1, rvsFootnote, true), f2);
  EXPECT_EQ(FindFirstEndnoteInRVData(&d, false), e2);
  EXPECT_EQ(FindFirstEndnoteInRVData(&d, true), e1);
  d.Options = rvoShowHiddenText;
  EXPECT_EQ(FindFirstEndnoteInRVData(&d, false), e1);
  EXPECT_EQ(FindNextNoteOfClass(&d, e1, rvsEndnote, false), e2);
  EXPECT_EQ(FindNextNoteOfClass(&d, e2, rvsEndnote, false), nullptr);
  TTestRVData empty(style.get());
  EXPECT_EQ(FindFirstFootnoteInRVData(&empty, true), nullptr);
}

TEST_F(RVNotes, CopiesCarryTheirTextAndReplacingOutsideAnEditorRecordsNothing) {
  auto* f = AddNote<TRVFootnoteItemInfo>(d, "original");
  // The copy is made for d but not added to it. It has a sub-document of its own with the same
  // text, so changing or destroying one note leaves the other's text alone.
  std::unique_ptr<TCustomRVItemInfo> copy = CloneItem(*f, &d, false);
  auto* note = dynamic_cast<TRVFootnoteItemInfo*>(copy.get());
  ASSERT_TRUE(note);
  ASSERT_EQ(note->Document()->ItemCount(), 1);
  EXPECT_EQ(note->Document()->GetItemTextW(0), "original");
  EXPECT_NE(note->Document(), f->Document());
  TTestRVData source(style.get());
  source.AddNLWTag("replacement", 0, 0, int32_t{0});
  QByteArray rvf = SaveRVFBytes(source);
  QBuffer in(&rvf);
  in.open(QIODevice::ReadOnly);
  EXPECT_TRUE(f->ReplaceDocumentEd(&in));
  ASSERT_EQ(f->Document()->ItemCount(), 1);
  EXPECT_EQ(f->Document()->GetItemTextW(0), "replacement");
  // A null stream stands for an empty text: the note stays in the document and its own text loses
  // all its items.
  EXPECT_TRUE(f->ReplaceDocumentEd(nullptr));
  EXPECT_EQ(f->Document()->ItemCount(), 0);
}

}  // namespace

namespace {

// Reads RTF with default reader properties and returns the reader's result code. The bytes are
// taken by value because QBuffer needs an array it may write to, and callers pass literals.
TRVRTFErrorCode ReadRTF(TTestRVData& d, QByteArray rtf) {
  QBuffer in(&rtf);
  in.open(QIODevice::ReadOnly);
  TRVRTFReaderProperties props;
  d.RTFReadProperties = &props;
  const TRVRTFErrorCode result = LoadRTFFromStream(d, in);
  // The properties live on this function's stack, so the document must let go of them before the
  // function returns.
  d.RTFReadProperties = nullptr;
  return result;
}

// A note's text loaded from RTF is not a whole document: the main document's page settings, headers and
// the style sheet's footnote numbering stay as they are, while a load of the main document takes them.
TEST_F(RVNotes, RTFLoadedIntoANoteLeavesTheDocumentsPageAlone) {
  auto* note = AddNote<TRVFootnoteItemInfo>(d, "old");
  TRVRTFReaderProperties props;
  props.SetReadDocParameters(true);
  TTestRVData header(style.get());
  header.AddNL(QStringLiteral("page header"), 0, 0);
  props.SetHeader(&header, rvhftNormal);
  // The properties hang on the main document and ask for page settings and a header, so a reader
  // that took the note for a whole document would have somewhere to put both. FootnotePageReset
  // starts as false so that \ftnrstpg in the stream would show.
  d.RTFReadProperties = &props;
  style->FootnotePageReset = false;
  QByteArray rtf =
      "{\\rtf1\\ansi\\landscape\\paperw16838\\paperh11906\\ftnrstpg{\\header RTF header\\par}note text}";
  QBuffer in(&rtf);
  in.open(QIODevice::ReadOnly);
  note->Document()->Clear();
  EXPECT_TRUE(note->Document()->LoadRTFFromStream(in));
  EXPECT_EQ(note->Document()->GetItemTextW(0), u"note text");
  EXPECT_EQ(d.DocParameters, nullptr);
  EXPECT_FALSE(style->FootnotePageReset);
  ASSERT_EQ(header.ItemCount(), 1);
  EXPECT_EQ(header.GetItemTextW(0), u"page header");

  // The counterpart: the same bytes and properties read into a main document do take effect. The
  // page becomes landscape, the header's text is replaced, not added to, and the flag changes in
  // the style sheet that both documents share. Without this half, the checks above would also pass
  // with a reader that ignores these keywords altogether.
  TTestRVData whole(style.get());
  whole.RTFReadProperties = &props;
  QBuffer again(&rtf);
  again.open(QIODevice::ReadOnly);
  EXPECT_EQ(LoadRTFFromStream(whole, again), rtf_ec_OK);
  ASSERT_NE(whole.DocParameters, nullptr);
  EXPECT_EQ(whole.DocParameters->Orientation, poLandscape);
  EXPECT_TRUE(style->FootnotePageReset);
  ASSERT_EQ(header.ItemCount(), 1);
  EXPECT_EQ(header.GetItemTextW(0), u"RTF header");
  d.RTFReadProperties = nullptr;
}

// A note's last numbered paragraph ends with the note's group: its marker is finished with that paragraph's
// indents and size, not with those of the text the note stands in.
TEST_F(RVNotes, ANotesLastMarkerIsFinishedWhenTheNoteEnds) {
  const QByteArray level =
      "{\\listlevel\\levelnfc0\\leveljc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}";
  // The main paragraph uses the second list with an indent of 720, the note uses the first with
  // 2160 and a size of 40 half-points. In the list table both levels have the same indent of 720,
  // so a difference between them afterwards must come from the paragraphs. The note closes without
  // \par, leaving the end of its group as the only sign that its paragraph is over.
  QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\*\\listtable{\\list\\listtemplateid1" + level +
                   "\\listid1}{\\list\\listtemplateid2" + level +
                   "\\listid2}}{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}"
                   "{\\listoverride\\listid2\\listoverridecount0\\ls2}}"
                   "\\pard\\ls2\\fi-360\\li720 text{\\footnote\\pard\\ls1\\fi-360\\li2160\\fs40 note} more\\par}";
  TRVRTFReaderProperties props;
  props.SetTextStyleMode(rvrsAddIfNeeded);
  props.SetParaStyleMode(rvrsAddIfNeeded);
  d.RTFReadProperties = &props;
  QBuffer in(&rtf);
  in.open(QIODevice::ReadOnly);
  EXPECT_EQ(LoadRTFFromStream(d, in), rtf_ec_OK);
  d.RTFReadProperties = nullptr;
  TRVFootnoteItemInfo* note = nullptr;
  for (int i = 0; i < d.ItemCount() && !note; ++i) note = dynamic_cast<TRVFootnoteItemInfo*>(d.GetItem(i));
  ASSERT_NE(note, nullptr);
  auto* noteMarker = dynamic_cast<TRVMarkerItemInfo*>(note->Document()->GetItem(0));
  auto* mainMarker = dynamic_cast<TRVMarkerItemInfo*>(d.GetItem(0));
  ASSERT_NE(noteMarker, nullptr);
  ASSERT_NE(mainMarker, nullptr);
  // The two markers must belong to different lists; with one list the checks below would compare a
  // level with itself.
  ASSERT_NE(noteMarker->ListNo, mainMarker->ListNo);
  const TRVListLevel& inNote = *style->ListStyles().Items(noteMarker->ListNo)->Levels.Items(0);
  const TRVListLevel& inMain = *style->ListStyles().Items(mainMarker->ListNo)->Levels.Items(0);
  // 2160 is three times 720. Comparing the two levels with each other keeps the check independent
  // of the units the style sheet measures in. The size is 20 because \fs counts half-points.
  EXPECT_EQ(inNote.LeftIndent, 3 * inMain.LeftIndent);
  ASSERT_NE(inNote.FontIfAny(), nullptr);
  EXPECT_EQ(inNote.FontIfAny()->Size, 20);
}

// The same for the style sheet the note shares with the main document: an RTF style sheet read into a note
// is merged into the templates, and the main document's text and paragraph styles stay.
TEST_F(RVNotes, RTFLoadedIntoANoteKeepsTheStylesOfTheMainDocument) {
  d.StyleTemplatesUsed = true;
  // Gives the second text style and a new second paragraph style values that stand out, and uses
  // both in the main text. Styles brought in by the note's RTF must be added after them, not
  // written over them.
  style->TextStyles().Items(1)->Size = 20;
  style->ParaStyles().Add()->Alignment = rvaCenter;
  d.AddNL(QStringLiteral("big"), 1, 1);
  auto* note = AddNote<TRVFootnoteItemInfo>(d, "old");
  TRVRTFReaderProperties props;
  props.SetTextStyleMode(rvrsAddIfNeeded);
  props.SetParaStyleMode(rvrsAddIfNeeded);
  d.RTFReadProperties = &props;
  QByteArray rtf = "{\\rtf1\\ansi{\\stylesheet{\\s0 Normal;}{\\s1\\sbasedon0\\qr\\b\\fs32 Title;}}"
                   "\\pard\\s1\\qr\\b\\fs32 note text\\par}";
  QBuffer in(&rtf);
  in.open(QIODevice::ReadOnly);
  note->Document()->Clear();
  EXPECT_TRUE(note->Document()->LoadRTFFromStream(in));
  d.RTFReadProperties = nullptr;
  ASSERT_EQ(note->Document()->ItemCount(), 1);
  EXPECT_EQ(note->Document()->GetItemTextW(0), u"note text");
  ASSERT_GE(style->TextStyles().Count(), 2);
  ASSERT_GE(style->ParaStyles().Count(), 2);
  EXPECT_EQ(style->TextStyles().Items(1)->Size, 20);
  EXPECT_EQ(style->ParaStyles().Items(1)->Alignment, rvaCenter);
  const TCustomRVItemInfo* read = note->Document()->GetItem(0);
  ASSERT_LT(read->StyleNo, style->TextStyles().Count());
  ASSERT_LT(read->ParaNo, style->ParaStyles().Count());
  // The note's text gets the look of the RTF paragraph: \fs32 is 16 points and \qr is right
  // alignment. The indexes are checked against the counts first, since a wrong one would make
  // Items read past the end.
  EXPECT_EQ(style->TextStyles().Items(read->StyleNo)->Size, 16);
  EXPECT_EQ(style->ParaStyles().Items(read->ParaNo)->Alignment, rvaRight);
  EXPECT_NE(style->StyleTemplates().FindItemByName(QStringLiteral("Title")), nullptr);
}

// RTF has a mark in the text and then a group with the note; the reader makes one item of the two.
// The \chftn in the body becomes the note's number and leaves no item behind, and the \chftn
// inside the group becomes a reference item.
TEST_F(RVNotes, RTFNotesBecomeNoteItems) {
  // A mark, then an endnote whose text repeats it.
  ASSERT_EQ(ReadRTF(d, "{\\rtf1\\ansi Body{\\super\\chftn}{\\footnote\\ftnalt\\chftn  note}. End}"), rtf_ec_OK);
  ASSERT_EQ(d.ItemCount(), 3);
  EXPECT_EQ(d.GetItemTextW(0), "Body");
  auto* endnote = dynamic_cast<TRVEndnoteItemInfo*>(d.GetItem(1));
  ASSERT_TRUE(endnote);
  EXPECT_EQ(endnote->SeqName, "@endnote@");
  EXPECT_EQ(endnote->Text(), "i");
  EXPECT_EQ(d.GetItemTextW(2), ". End");
  TRVNoteData* text = endnote->Document();
  ASSERT_EQ(text->ItemCount(), 2);
  auto* ref = dynamic_cast<TRVNoteReferenceItemInfo*>(text->GetItem(0));
  ASSERT_TRUE(ref);
  EXPECT_EQ(ref->Text(), "i");
  // Two spaces follow \chftn in the stream. The first ends the keyword and the second belongs to
  // the text.
  EXPECT_EQ(text->GetItemTextW(1), " note");
  EXPECT_TRUE(d.GetSeqList(false) && d.GetSeqList(false)->Count() == 1);

  // A note without a mark takes the last character before it as its mark.
  TTestRVData taken(style.get());
  ASSERT_EQ(ReadRTF(taken, "{\\rtf1\\ansi First\\par Text*{\\footnote The note.} after}"), rtf_ec_OK);
  ASSERT_GE(taken.ItemCount(), 3);
  // The star was cut from the end of the run "Text*" and became the note's own mark. The text
  // "First" is item 0, so the shortened run is item 1 and the note item 2.
  EXPECT_EQ(taken.GetItemTextW(1), "Text");
  auto* footnote = dynamic_cast<TRVFootnoteItemInfo*>(taken.GetItem(2));
  ASSERT_TRUE(footnote);
  EXPECT_EQ(footnote->FormatString, "*");
  EXPECT_EQ(footnote->Text(), "*");
  ASSERT_EQ(footnote->Document()->ItemCount(), 1);
  EXPECT_EQ(footnote->Document()->GetItemTextW(0), "The note.");
}

// A note's text may end with a table, which our writer closes right after its last row: the table comes back
// in the note, and the text after the note stays in the main text. Another writer's note with text after its
// last row keeps that text too.
TEST_F(RVNotes, RTFNoteEndingWithATableKeepsItAndTheTextAfterIt) {
  RVTableInitialize();
  // Each item as "text", a table as [its cells], a note as {its text}.
  std::function<QString(TCustomRVData&)> content = [&](TCustomRVData& data) {
    // The function calls itself for cells and notes, so the result shows the nesting: a note "N"
    // with a table of one cell "X" gives {N [X]}. Text items are those with a style number of 0 or
    // more; other items that are neither table nor note are left out.
    QStringList parts;
    for (int i = 0; i < data.ItemCount(); ++i) {
      TCustomRVItemInfo* item = data.GetItem(i);
      if (auto* table = dynamic_cast<TRVTableItemInfo*>(item)) {
        QStringList cells;
        for (int r = 0; r < table->RowCount(); ++r)
          for (int c = 0; c < table->ColCount(); ++c)
            if (TRVTableCellData* cell = table->GetCell(r, c)) cells << content(*cell);
        parts << u'[' + cells.join(u',') + u']';
      } else if (auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(item)) {
        parts << u'{' + content(*note->Document()) + u'}';
      } else if (item->StyleNo >= 0) {
        parts << data.GetItemTextW(i);
      }
    }
    return parts.join(u' ');
  };
  d.AddNL(QStringLiteral("x"), 0, 0);
  auto* note = AddNote<TRVFootnoteItemInfo>(d, "N");
  auto table = std::make_unique<TRVTableItemInfo>(1, 1, note->Document());
  table->Cells(0, 0)->Clear();
  table->Cells(0, 0)->AddNL(QStringLiteral("X"), 0, 0);
  table->ParaNo = 0;
  note->Document()->AddItem(QString(), std::move(table));
  // The -1 makes "y" go on in the paragraph of the note's mark, while "z" starts a new one. Text
  // directly after the note is the difficult part, as it must not slip into the note behind the
  // table.
  d.AddNL(QStringLiteral("y"), 0, -1);
  d.AddNL(QStringLiteral("z"), 0, 0);
  // Checks the document as built, so that a mismatch further down points to the writer or the
  // reader.
  ASSERT_EQ(content(d), "x {N [X]} y z");
  const QByteArray saved = DocumentRTF(d);
  ASSERT_FALSE(saved.isEmpty());
  TTestRVData back(style.get());
  ASSERT_EQ(ReadRTF(back, saved), rtf_ec_OK);
  EXPECT_EQ(content(back), "x {N [X]} y z") << saved.constData();

  TTestRVData other(style.get());
  ASSERT_EQ(ReadRTF(other, "{\\rtf1\\ansi x{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn}"
                           "\\trowd\\cellx1000\\intbl X\\cell\\row after}y}"),
            rtf_ec_OK);
  // The word "after" follows \row within the note's group and stays in the note; "y" follows the
  // group's closing brace and belongs to the main text.
  EXPECT_EQ(content(other), "x {[X] after} y");

  // A table nested in the note's last table ends with it.
  TTestRVData nested(style.get());
  ASSERT_EQ(ReadRTF(nested, "{\\rtf1\\ansi x\\chftn{\\footnote N\\par\\trowd\\cellx2000\\pard\\intbl\\itap2 X\\nestcell"
                            "{\\*\\nesttableprops\\trowd\\cellx500\\nestrow}\\pard\\intbl\\itap1\\cell\\row}\\par y\\par}"),
            rtf_ec_OK);
  // The double brackets are the outer table's only cell holding the inner table. Both must be
  // finished when the note's group closes, before "y" is read.
  EXPECT_EQ(content(nested), "x {N [[X]]} y");
}

// A bookmark at a note's mark belongs to the note the mark becomes: as our writer writes a checkpoint of a
// footnote or endnote item, and for a footnote turned into an endnote.
TEST_F(RVNotes, RTFBookmarkAtANoteMarkStaysOnTheNote) {
  // The document is nothing but the two notes, so there is no text a bookmark could attach itself
  // to instead. The count of two items after the read also shows that a bookmark leaves no empty
  // item beside its note.
  AddNote<TRVFootnoteItemInfo>(d, "foot");
  AddNote<TRVEndnoteItemInfo>(d, "end");
  d.SetCheckpointInfo(0, int32_t{0}, QStringLiteral("atFoot"), false);
  d.SetCheckpointInfo(1, int32_t{0}, QStringLiteral("atEnd"), false);
  const QByteArray saved = DocumentRTF(d);
  ASSERT_FALSE(saved.isEmpty());
  TTestRVData back(style.get());
  ASSERT_EQ(ReadRTF(back, saved), rtf_ec_OK);
  ASSERT_EQ(back.ItemCount(), 2) << saved.constData();
  ASSERT_TRUE(dynamic_cast<TRVFootnoteItemInfo*>(back.GetItem(0)));
  ASSERT_TRUE(dynamic_cast<TRVEndnoteItemInfo*>(back.GetItem(1)));
  for (auto [name, itemNo] : {std::pair{"atFoot", 0}, {"atEnd", 1}}) {
    SCOPED_TRACE(name);
    TRVCPInfo* cp = back.FindCheckpointByName(QString::fromLatin1(name));
    ASSERT_NE(cp, nullptr) << saved.constData();
    EXPECT_EQ(back.GetCheckpointItemNo(cp), itemNo);
  }
}

// The text a mark-less note follows may be the first run the read made: loaded alone, or read after the text
// a document already has.
TEST_F(RVNotes, RTFNoteWithoutAMarkAfterTheFirstRunTakesItsMark) {
  const QByteArray rtf = "{\\rtf1\\ansi Text*{\\footnote The note.} after}";
  for (bool before : {false, true}) {
    SCOPED_TRACE(before);
    TTestRVData doc(style.get());
    if (before) doc.AddNL(QStringLiteral("Earlier"), 0, 0);
    ASSERT_EQ(ReadRTF(doc, rtf), rtf_ec_OK);
    // Text already in the document moves the items read by one place. The three read are "Text",
    // the note and " after"; the exact count shows that cutting the star leaves no empty run
    // behind.
    const int first = before ? 1 : 0;
    ASSERT_EQ(doc.ItemCount(), first + 3);
    EXPECT_EQ(doc.GetItemTextW(first), "Text");
    auto* footnote = dynamic_cast<TRVFootnoteItemInfo*>(doc.GetItem(first + 1));
    ASSERT_TRUE(footnote);
    EXPECT_EQ(footnote->FormatString, "*");
    ASSERT_EQ(footnote->Document()->ItemCount(), 1);
    EXPECT_EQ(footnote->Document()->GetItemTextW(0), "The note.");
    EXPECT_EQ(doc.GetItemTextW(first + 2), " after");
  }
}

// Notes whose mark stands in a cell, of a table or of a table nested in one, count with the others, and both
// HTML writers link each mark to its text in the notes section.
// Generated anchor names are unique on the page: the checkpoints of a cell's and a note's text, written by
// nested calls, go on counting after those of the main text.
TEST_F(RVNotes, CheckpointAnchorsOfNoteTextsDoNotRepeatThoseOfTheMainText) {
  // The checkpoints have empty names, so the writer makes names up from a counter. There is one
  // each in the main text, the note and the cell, and each of the numbers 0, 1 and 2 must turn up
  // once on the page.
  d.AddNamedCheckpointExTag(QString(), false, int32_t{0});
  d.AddNL(QStringLiteral("main"), 0, 0);
  auto* note = AddNote<TRVFootnoteItemInfo>(d, "");
  note->Document()->Clear();
  note->Document()->AddNamedCheckpointExTag(QString(), false, int32_t{0});
  note->Document()->AddNL(QStringLiteral("note"), 0, 0);
  auto table = std::make_unique<TRVTableItemInfo>(1, 1, &d);
  table->Cells(0, 0)->Clear();
  table->Cells(0, 0)->AddNamedCheckpointExTag(QString(), false, int32_t{0});
  table->Cells(0, 0)->AddNL(QStringLiteral("cell"), 0, 0);
  d.AddItem(QString(), std::move(table));
  for (bool css : {false, true}) {
    SCOPED_TRACE(css);
    const QByteArray html = HTMLPage(d, css);
    // The closing quote is part of the search, so that a longer number starting with the same
    // digit is not counted as a match.
    for (const char* name : {"DaruZadeCheckpoint0\"", "DaruZadeCheckpoint1\"", "DaruZadeCheckpoint2\""})
      EXPECT_EQ(html.count(name), 1) << name << html.constData();
  }
}

// The prefix given for the page names the anchors of its cells and notes too: they go on in the page's series.
TEST_F(RVNotes, CheckpointAnchorsOfCellsAndNotesTakeThePagesPrefix) {
  d.AddNamedCheckpointExTag(QString(), false, int32_t{0});
  d.AddNL(QStringLiteral("main"), 0, 0);
  auto table = std::make_unique<TRVTableItemInfo>(1, 1, &d);
  table->Cells(0, 0)->Clear();
  table->Cells(0, 0)->AddNamedCheckpointExTag(QString(), false, int32_t{0});
  table->Cells(0, 0)->AddNL(QStringLiteral("cell"), 0, 0);
  d.AddItem(QString(), std::move(table));
  auto* note = AddNote<TRVFootnoteItemInfo>(d, "");
  note->Document()->Clear();
  note->Document()->AddNamedCheckpointExTag(QString(), false, int32_t{0});
  note->Document()->AddNL(QStringLiteral("note"), 0, 0);
  // Runs the writer with plain options and for XHTML. The searches below start at the equals sign,
  // so they hold whichever attribute carries the name.
  for (const TRVSaveOptions options : {TRVSaveOptions{}, TRVSaveOptions{rvsoXHTML}}) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    int imgNo = 0;
    TColor fileColor = clNone;
    ASSERT_TRUE(d.SaveHTMLToStreamEx(out, QString(), "t", "img", QString(), QString(), QStringLiteral("cp"), options,
                                     clNone, fileColor, imgNo, 0, 0, 0, 0, nullptr, nullptr, nullptr));
    const QByteArray html = out.data();
    for (const char* name : {"=\"cp0\"", "=\"cp1\"", "=\"cp2\""}) EXPECT_EQ(html.count(name), 1) << name << html.constData();
    EXPECT_FALSE(html.contains("DaruZadeCheckpoint")) << html.constData();
  }
  // A page of its own after it starts the default series again.
  EXPECT_TRUE(HTMLPage(d, true).contains("\"DaruZadeCheckpoint1\""));
}

// Reads four footnotes, in the body, in a cell, in a table nested in a cell and after the table,
// and expects them numbered 1 to 4 in the order of the text, in the document as read and in its
// copy through RVF. Both HTML writers must then link them like notes of the body.
TEST_F(RVNotes, NotesInCellsAreNumberedAndWrittenByBothHTMLWriters) {
  RVTableInitialize();
  ASSERT_EQ(ReadRTF(d, "{\\rtf1\\ansi Body{\\super\\chftn}{\\footnote\\chftn  body note}\\par"
                       "\\trowd\\cellx3000\\cellx6000"
                       "\\pard\\intbl Cell{\\super\\chftn}{\\footnote\\chftn  cell note}\\cell"
                       "\\pard\\intbl\\itap2 Inner{\\super\\chftn}{\\footnote\\chftn  nested note}\\nestcell"
                       "{\\*\\nesttableprops\\trowd\\cellx2000\\nestrow}{\\nonesttables\\par}"
                       "\\pard\\intbl\\itap1\\cell\\trowd\\cellx3000\\cellx6000\\row"
                       "\\pard After{\\super\\chftn}{\\footnote\\chftn  last note}\\par}"),
            rtf_ec_OK);
  // Walks the footnotes with the finders, hidden ones included, and collects the marks they show.
  // It asks the main document alone, so notes in cells turn up only if they are counted in its
  // sequence.
  auto marks = [](TCustomRVData& doc) {
    QStringList out;
    for (TCustomRVNoteItemInfo* n = FindFirstFootnoteInRVData(&doc, true); n;
         n = FindNextNoteOfClass(&doc, n, rvsFootnote, true))
      out << n->Text();
    return out;
  };
  EXPECT_EQ(marks(d), QStringList({"1", "2", "3", "4"}));
  // The same document read back from RVF.
  TTestRVData copy(style.get());
  ASSERT_TRUE(LoadRVFBytes(copy, SaveRVFBytes(d)));
  EXPECT_EQ(marks(copy), QStringList({"1", "2", "3", "4"}));

  const char* const texts[] = {"body note", "cell note", "nested note", "last note"};
  for (bool css : {false, true}) {
    SCOPED_TRACE(css ? "css" : "classic");
    const QByteArray html = HTMLPage(d, css);
    ASSERT_FALSE(html.isEmpty());
    const qsizetype rule = html.indexOf("<hr ");
    ASSERT_GE(rule, 0) << html.toStdString();
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(texts[i]);
      // Anchors count from 0 and marks from 1, so the note in the nested cell, index 2, is linked
      // as "footnote2" and shows 3.
      const QByteArray name = "footnote" + QByteArray::number(i);
      const qsizetype mark = html.indexOf("<a href=\"#" + name + "\">" + QByteArray::number(i + 1) + "</a>");
      const qsizetype anchor = html.indexOf("<a name=\"" + name + "\"></a>", rule);
      EXPECT_GE(mark, 0) << html.toStdString();
      EXPECT_LT(mark, rule);
      ASSERT_GT(anchor, rule);
      EXPECT_GT(html.indexOf(texts[i], anchor), anchor);
      // Once on the page means in the notes section and not a second time inside the cell that
      // holds the mark.
      EXPECT_EQ(html.count(texts[i]), 1);
    }
    EXPECT_FALSE(html.contains(">?</a>"));
  }
}

TEST_F(RVNotes, TheFootnoteOfAnotherWritersDocumentImports) {
  QFile file(tavrino::test::DataPath("rtf/document.rtf"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  auto big = MakeStyle(1, 1);
  TTestRVData doc(big.get());
  ASSERT_EQ(ReadRTF(doc, file.readAll()), rtf_ec_OK);
  TRVFootnoteItemInfo* footnote = FindFirstFootnoteInRVData(&doc, true);
  ASSERT_TRUE(footnote);
  const int itemNo = doc.GetItemNo(footnote);
  // The text before the note is read next, so the note must not be item 0.
  ASSERT_GT(itemNo, 0);
  EXPECT_TRUE(doc.GetItemTextW(itemNo - 1).endsWith("Noted"));
  EXPECT_TRUE(doc.GetItemTextW(itemNo + 1).startsWith(" text"));
  EXPECT_EQ(footnote->Text(), "1");
  QString all;
  // Collects the text items alone. The note's own mark, if it was read as a reference, is not one
  // of them, and trimming takes off the space that followed it.
  for (int i = 0; i < footnote->Document()->ItemCount(); ++i)
    if (footnote->Document()->GetItem(i)->StyleNo >= 0) all += footnote->Document()->GetItemTextW(i);
  EXPECT_EQ(all.trimmed(), "The footnote.");
  EXPECT_EQ(FindNextNoteOfClass(&doc, footnote, rvsFootnote, true), nullptr);
}

// A note whose text ends with a break line is read back without an empty paragraph after it; the line itself
// comes back as the empty paragraph RTF holds it as, also right after a table.
TEST_F(RVNotes, ABreakLineEndingANoteComesBackWithoutAParagraphAfterIt) {
  for (const bool table : {false, true}) {
    SCOPED_TRACE(table ? "after a table" : "after text");
    RVTableInitialize();
    d.Clear();
    d.AddNL(QStringLiteral("body"), 0, 0);
    auto* note = AddNote<TRVFootnoteItemInfo>(d, "x");
    // The table goes between "x" and the break line, so the line comes right after a table's last
    // row in the RTF.
    if (table) note->Document()->AddItem(QString(), std::make_unique<TRVTableItemInfo>(1, 1, note->Document()));
    note->Document()->AddBreakEx(1, rvbsLine, clNone);
    const QByteArray rtf = DocumentRTF(d);
    TTestRVData read(style.get());
    ASSERT_EQ(ReadRTF(read, rtf), rtf_ec_OK);
    TRVFootnoteItemInfo* back = nullptr;
    for (int i = 0; i < read.ItemCount(); ++i)
      if (auto* n = dynamic_cast<TRVFootnoteItemInfo*>(read.GetItem(i))) back = n;
    ASSERT_NE(back, nullptr) << rtf.constData();
    QStringList items;
    for (int i = 0; i < back->Document()->ItemCount(); ++i)
      items << (back->Document()->GetItemStyle(i) == rvsTable ? QStringLiteral("<table>")
                                                               : back->Document()->GetItemTextW(i));
    // One empty string at the end is the break line. A second would be a paragraph added when the
    // note closed, and none would mean that the line was lost.
    EXPECT_EQ(items, table ? QStringList({"x", "<table>", ""}) : QStringList({"x", ""})) << rtf.constData();
  }
}

}  // namespace

namespace {

// Note records in mutated and random streams: a read may fail, never crash.
TEST_F(RVNotes, MutatedNoteRecordsNeverCrash) {
  // The seed document has a reference and an endnote inside a footnote's text and a hidden endnote
  // after it, so damage can land in nested records as well as outer ones.
  auto* f = AddNote<TRVFootnoteItemInfo>(d, "note");
  f->Document()->AddItem(QString(), std::make_unique<TRVNoteReferenceItemInfo>(f->Document()));
  AddNote<TRVEndnoteItemInfo>(*f->Document(), "inner");
  AddNote<TRVEndnoteItemInfo>(d, "end", true);
  std::vector<QByteArray> seeds;
  for (TRVFOptions o : {TRVFOptions(0), TRVFOptions(rvfoSaveBinary)}) {
    d.RVFOptions = o;
    seeds.push_back(SaveRVFBytes(d));
  }
  // The generator has a fixed seed, so each run tries the same streams and a failure can be
  // repeated.
  QRandomGenerator rng(2020);
  for (int iter = 0; iter < 1500; ++iter) {
    // The seed is picked by iter % 2 and the damage by iter % 3. As 2 and 3 share no factor, all
    // six pairs come up, 250 times each in 1500 rounds. The array is copied, so the seeds stay
    // whole for the next round.
    QByteArray data = seeds[iter % 2];
    switch (iter % 3) {
      case 0:
        // Overwrites one to six bytes at random places. Some may fall on the same place, and a
        // byte may get the value it already had.
        for (int k = 0, n = 1 + rng.bounded(6); k < n; ++k) data[rng.bounded(int(data.size()))] = char(rng.bounded(256));
        break;
      case 1:
        // Keeps from 0 to size - 1 bytes, so the stream is always cut short and may be empty.
        data.truncate(rng.bounded(int(data.size())));
        break;
      default:
        // Inserts one to four copies of a byte, which shifts the rest of the stream, so that
        // stored lengths and counts no longer agree with what follows.
        data.insert(rng.bounded(int(data.size())), QByteArray(1 + rng.bounded(4), char(rng.bounded(256))));
    }
    auto other = MakeStyle(2, 1);
    TTestRVData back(other.get());
    // The result is not checked, as some damage still leaves a readable stream. The document and
    // its style sheet are destroyed at the end of each round, so clearing up after a broken read
    // is tried as well.
    LoadRVFBytes(back, data);  // any result
  }
}

}  // namespace
