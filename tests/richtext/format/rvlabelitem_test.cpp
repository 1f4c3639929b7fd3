/*
 * Covers label items and the numbered sequence items: counting, RVF records, export to RTF, DOCX,
 * HTML and text, drawing, and mouse handling. Items are built, handed to a document that then owns
 * them, and checked through raw pointers or by their index. Sequence items get their counters from
 * a list the document keeps, so adding, loading or deleting an item changes the numbers of others.
 * Output is compared byte for byte, while drawing is judged by which pixels of an image were
 * touched.
 */
#include "richtext/document/rvlabelitem.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "../document/rvtestdata.h"
#include "rvftestio.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/document/rvstartup.h"
#include "richtext/format/rvfreader.h"
#include "richtext/format/rvfwriter.h"
#include "richtext/style/rvrtftables.h"
#include "testsupport.h"

using namespace tavrino::rv;
using namespace tavrino::rv::test;
using tavrino::clNone;
using tavrino::TColor;

namespace {

// The record of one item alone, without the stream's first line, so that its lines can be compared
// directly.
QByteArray RecordOf(TTestRVData& d, int itemNo) {
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  d.GetItem(itemNo)->SaveRVF(out, &d, itemNo, d.GetItem(itemNo)->ParaNo, d.GetItem(itemNo)->ItemText, nullptr,
                             false);
  return out.data();
}

// Appends a sequence item to the current line (ParaNo -1) with text style 0. The document owns it;
// the returned pointer is good until the item is deleted or the document is loaded anew.
TRVSeqItemInfo* AddSeq(TCustomRVData& d, const QString& name, TRVSeqType type = rvseqDecimal, int startFrom = 0,
                       bool reset = false) {
  auto seq = std::make_unique<TRVSeqItemInfo>(&d, name, type, 0, startFrom, reset);
  seq->ParaNo = -1;
  TRVSeqItemInfo* raw = seq.get();
  d.AddItem(QString(), std::move(seq));
  return raw;
}

// The counter is passed in and the list is null, so the text depends on type and format alone.
// Letters go on after z with two places: 26 is z, 27 aa, 28 ab. Zero has no Roman form and gives
// "?". A format is applied when it holds a single %s; "%d", two %s or a lone % are shown
// unchanged.
TEST(SequenceItems, NumberTextsByTypeAndFormat) {
  TTestRVData d;
  struct Case {
    TRVSeqType type;
    int counter;
    const char* format;
    const char* text;
  } cases[] = {
      {rvseqUpperRoman, 4, "", "IV"},      {rvseqLowerRoman, 9, "", "ix"},  {rvseqLowerAlpha, 28, "", "ab"},
      {rvseqUpperAlpha, 27, "", "AA"},     {rvseqDecimal, 12, "", "12"},    {rvseqUpperRoman, 0, "", "?"},
      {rvseqDecimal, 3, "Fig. %s:", "Fig. 3:"},
      // Formats come from documents: one that does not fit is shown as it is.
      {rvseqDecimal, 3, "Fig. %d", "Fig. %d"}, {rvseqDecimal, 3, "%s %s", "%s %s"}, {rvseqDecimal, 3, "100%", "100%"},
  };
  for (const Case& c : cases) {
    TRVSeqItemInfo seq(&d, "x", c.type, 0, 0, false);
    seq.FormatString = QString::fromLatin1(c.format);
    EXPECT_EQ(seq.GetDisplayString(nullptr, c.counter), QString::fromLatin1(c.text)) << c.text;
  }
  // An empty name is replaced by a default, so the item still belongs to a sequence.
  TRVSeqItemInfo unnamed(&d, QString(), rvseqDecimal, 0, 0, false);
  EXPECT_EQ(unnamed.SeqName, "tdaruzade");
  EXPECT_EQ(unnamed.StyleNo, rvsSequence);
}

// Names are compared without regard to case: "Fig" and "fig" share one counter, and "Table" starts
// again at 1.
TEST(SequenceItems, CountersRunPerNameInDocumentOrder) {
  auto style = MakeStyle(2, 1);
  TTestRVData d(style.get());
  TRVSeqItemInfo* fig1 = AddSeq(d, "Fig");
  TRVSeqItemInfo* fig2 = AddSeq(d, "fig");
  TRVSeqItemInfo* table = AddSeq(d, "Table", rvseqUpperRoman);
  EXPECT_EQ(fig1->Counter, 1);
  EXPECT_EQ(fig2->Counter, 2);
  EXPECT_EQ(table->Counter, 1);
  EXPECT_EQ(table->Text(), "I");
  ASSERT_TRUE(d.GetSeqList(false));
  EXPECT_EQ(d.GetSeqList(false)->Count(), 3);

  // The start value is the number of the resetting item itself, so 10 is followed by 11 and 12.
  TRVSeqItemInfo* reset = AddSeq(d, "Eq", rvseqDecimal, 10, true);
  TRVSeqItemInfo* next1 = AddSeq(d, "eq");
  TRVSeqItemInfo* next2 = AddSeq(d, "EQ");
  EXPECT_EQ(reset->Counter, 10);
  EXPECT_EQ(next1->Counter, 11);
  EXPECT_EQ(next2->Text(), "12");

  // The list holds Fig, fig, Table and three Eq items at 0 to 5. The last match is Table at 2; a
  // search that starts after 2 meets only Eq items and gives -1.
  EXPECT_EQ(d.FindLastSeqIndexByNames(-1, QStringList{"Fig", "Table"}), 2);
  EXPECT_EQ(d.FindLastSeqIndexByNames(2, QStringList{"Fig", "Table"}), -1);
  // Recounting from another name leaves the earlier items alone.
  fig1->Counter = 40;
  d.GetSeqList(false)->RecalcCounters(2, style.get());
  EXPECT_EQ(fig1->Counter, 40);
  // From 0 the first item is counted again too, so fig2 is 2 and not 41.
  d.GetSeqList(false)->RecalcCounters(0, style.get());
  EXPECT_EQ(fig2->Counter, 2);

  // Deleting renumbers what follows; the last one gone frees the list.
  d.DeleteItems(0, 1);
  // fig1 was destroyed by the deletion, so only fig2 may be used from here on.
  EXPECT_EQ(fig2->Counter, 1);
  d.DeleteItems(0, d.ItemCount());
  EXPECT_EQ(d.GetSeqList(false), nullptr);
}

// Fixes the order of the lines in both kinds of record, then checks that three ways of saving read
// back to the same items and the same bytes.
TEST(LabelRecords, LinesInOrderAndReadBack) {
  RVInitialize();
  auto style = MakeStyle(3, 1);
  // Distinct names, so that a style saved by name leads back to one index; the label uses 2,
  // "Caption".
  for (int i = 0; i < 3; ++i) style->TextStyles().Items(i)->StyleName = QStringLiteral("Font %1").arg(i);
  style->TextStyles().Items(2)->StyleName = "Caption";
  TTestRVData d(style.get());
  // The quotes and the character outside Latin-1 test the encoding of the text line.
  auto label = std::make_unique<TRVLabelItemInfo>(&d, 2, QStringLiteral("Hello \"宋\""));
  label->SetMinWidth(40);
  label->Alignment = taCenter;
  label->ProtectTextStyleNo = true;
  label->RemoveInternalLeading = true;
  label->ParaNo = 0;
  d.AddItem("lbl", std::move(label));
  auto seq = std::make_unique<TRVSeqItemInfo>(&d, "Fig", rvseqLowerRoman, 1, 5, true);
  seq->FormatString = "(%s)";
  seq->ParaNo = -1;
  d.AddItem("sq", std::move(seq));

  const QByteArray labelRecord = RecordOf(d, 0);
  const QList<QByteArray> labelLines = labelRecord.split('\n');
  EXPECT_TRUE(labelRecord.startsWith("-200 7 0 0 0 0 0\r\n")) << labelRecord.toStdString();
  EXPECT_EQ(labelLines.mid(2, 5),
            (QList<QByteArray>{"2\r", "40\r", "2\r", "protect\r", "lbl\r"}));
  EXPECT_EQ(labelLines.value(7), "removeinternalleading=1\r");
  const QByteArray seqRecord = RecordOf(d, 1);
  // The header's 10 counts the lines after it: sequence name, number type, reset, start value,
  // text style, minimum width, alignment, protection, item name and format. The counter itself is
  // not among them.
  EXPECT_TRUE(seqRecord.startsWith("-202 10 0 1 0 0 0\r\nFig\r\n3\r\n1\r\n5\r\n1\r\n0\r\n0\r\nno-protect\r\nsq\r\n(%s)\r\n"))
      << seqRecord.toStdString();

  for (TRVFOptions options : {TRVFOptions(0), TRVFOptions(rvfoSaveBinary), TRVFOptions(rvfoUseStyleNames)}) {
    d.RVFOptions = options;
    const QByteArray bytes = SaveRVFBytes(d);
    if (options & rvfoUseStyleNames) {
      // The style line holds the quoted name instead of 2, directly before the minimum width.
      EXPECT_TRUE(bytes.contains("\"Caption\"\r\n40\r\n"));
    }
    TTestRVData back(style.get());
    // The second save must use the same options for its bytes to match.
    back.RVFOptions = options;
    ASSERT_TRUE(LoadRVFBytes(back, bytes));
    ASSERT_EQ(back.ItemCount(), 2);
    auto* l = dynamic_cast<TRVLabelItemInfo*>(back.GetItem(0));
    auto* s = dynamic_cast<TRVSeqItemInfo*>(back.GetItem(1));
    ASSERT_TRUE(l && s);
    EXPECT_EQ(l->Text(), QStringLiteral("Hello \"宋\""));
    EXPECT_EQ(l->TextStyleNo(), 2);
    EXPECT_EQ(l->MinWidth(), 40);
    EXPECT_EQ(l->Alignment, taCenter);
    EXPECT_TRUE(l->ProtectTextStyleNo);
    EXPECT_TRUE(l->RemoveInternalLeading);
    EXPECT_EQ(l->ItemText, "lbl");
    // The owner must be the document that was read into, not the one that was saved.
    EXPECT_EQ(l->ParentRVData(), &back);
    EXPECT_EQ(s->SeqName, "Fig");
    EXPECT_EQ(s->NumberType(), rvseqLowerRoman);
    EXPECT_TRUE(s->Reset);
    EXPECT_EQ(s->StartFrom, 5);
    EXPECT_EQ(s->TextStyleNo(), 1);
    // Reset to 5 gives v in lower Roman, and the format puts the brackets around it.
    EXPECT_EQ(s->Text(), "(v)") << "counted when read";
    EXPECT_EQ(SaveRVFBytes(back), bytes);
  }
}

// In the reset line "0" means no and other text such as "yes" means yes, whereas a start value or
// width that is not a number fails the read.
TEST(LabelRecords, ResetLineAndBadLines) {
  RVInitialize();
  auto style = MakeStyle(2, 1);
  // Supplies the name and the type, so each case begins with the reset line. The header promises
  // ten lines; the case cut short has four.
  const QByteArray head = "-8 1 3 1\r\n-202 10 0 0 0 0 0\r\nS\r\n0\r\n";
  struct Case {
    const char* name;
    QByteArray rest;
    bool ok;
    bool reset;
  } cases[] = {
      {"reset 0", "0\r\n7\r\n0\r\n0\r\n0\r\nno-protect\r\n\r\n\r\n", true, false},
      {"reset other text", "yes\r\n7\r\n0\r\n0\r\n0\r\nno-protect\r\n\r\n\r\n", true, true},
      {"start not a number", "1\r\nseven\r\n0\r\n0\r\n0\r\nno-protect\r\n\r\n\r\n", false, false},
      {"min width not a number", "1\r\n7\r\n0\r\nwide\r\n0\r\nno-protect\r\n\r\n\r\n", false, false},
      {"cut short", "1\r\n7\r\n", false, false},
  };
  for (const Case& c : cases) {
    TTestRVData d(style.get());
    EXPECT_EQ(LoadRVFBytes(d, head + c.rest), c.ok) << c.name;
    if (!c.ok) continue;
    auto* s = dynamic_cast<TRVSeqItemInfo*>(d.GetItem(0));
    ASSERT_TRUE(s) << c.name;
    EXPECT_EQ(s->Reset, c.reset) << c.name;
    // With reset the count begins at the stored 7; without it the 7 is ignored and the first item
    // of the name gets 1.
    EXPECT_EQ(s->Counter, c.reset ? 7 : 1) << c.name;
  }
}

// Sequence items become SEQ fields: the number type and the reset turn into switches, and the
// current text is stored as the field's result.
TEST(LabelExports, RTFFieldsDocxFieldsAndText) {
  auto style = MakeStyle(2, 1);
  TTestRVData d(style.get());
  auto label = std::make_unique<TRVLabelItemInfo>(&d, 0, QStringLiteral("a{b}"));
  label->ParaNo = 0;
  d.AddItem("", std::move(label));
  TRVSeqItemInfo* seq = AddSeq(d, "Fig", rvseqUpperAlpha, 3, true);
  TRVSeqItemInfo* plain = AddSeq(d, "T<1>");
  TRVRTFTables tables;
  auto rtf = [&](int itemNo) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    d.GetItem(itemNo)->SaveRTF(out, {}, &d, itemNo, 0, tables, nullptr, nullptr, nullptr, false);
    return out.data().toStdString();
  };
  // Braces group text in RTF, so those in the label must be escaped.
  EXPECT_EQ(rtf(0), "a\\{b\\}");
  // A backslash of the field instruction is doubled in RTF. The reset to 3 appears as the r
  // switch, and 3 as a capital letter is C.
  EXPECT_EQ(rtf(1),
            "{\\field{\\*\\fldinst {SEQ Fig \\\\* ALPHABETIC \\\\r 3 \\\\* MERGEFORMAT }}{\\fldrslt {C}}}");
  // A decimal sequence without reset needs neither switch, and its own name makes it start at 1.
  EXPECT_EQ(rtf(2), "{\\field{\\*\\fldinst {SEQ T<1> \\\\* MERGEFORMAT }}{\\fldrslt {1}}}");
  seq->Hidden = true;
  EXPECT_TRUE(rtf(1).starts_with("{\\v{\\field"));

  QBuffer docx;
  docx.open(QIODevice::WriteOnly);
  // The three calls belong together in this order: the first opens the field element, the second
  // writes the text, the third closes it. For the plain item only the first is made, so the
  // expected string ends with an open tag.
  seq->SaveOOXMLBeforeRun(docx);
  seq->SaveOOXML(docx, &d, 1);
  seq->SaveOOXMLAfterRun(docx);
  plain->SaveOOXMLBeforeRun(docx);
  EXPECT_EQ(docx.data().toStdString(),
            "<w:fldSimple w:instr=\" SEQ Fig \\* ALPHABETIC \\r 3 \\* MERGEFORMAT \"><w:t>C</w:t></w:fldSimple>"
            "<w:fldSimple w:instr=\" SEQ T&lt;1&gt; \\* MERGEFORMAT \">");
  EXPECT_EQ(d.GetItem(0)->AsText(80, &d, {}, true, true, 0), "a{b}");
  EXPECT_EQ(plain->AsText(80, &d, {}, true, false, 936), "1");
}

// Written in the page's code page, a character outside it becomes a character reference, never "?"; a quote
// in a sequence name stays inside the DOCX field's instruction.
TEST(LabelExports, CharactersOutsideTheCodePageAndQuotesInSequenceNames) {
  auto style = MakeStyle(2, 1);
  // Code page 1252 has a byte for U+00E9 (E9) but none for the Thai letters U+0E01 and U+0E02.
  style->DefCodePage = 1252;
  TTestRVData d(style.get());
  auto label = std::make_unique<TRVLabelItemInfo>(&d, 0, QStringLiteral("a\u0E01b\u00E9"));
  label->ParaNo = 0;
  d.AddItem("", std::move(label));
  TRVSeqItemInfo* seq = AddSeq(d, QStringLiteral("say \"hi\""));
  seq->FormatString = QStringLiteral("\u0E02%s");
  // The text was made when the item was added, before the format was set, and has to be made
  // again.
  seq->CalcDisplayString(d.GetSeqList(false));
  auto html = [&](int itemNo, TRVSaveOptions options) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    static_cast<TRVLabelItemInfo*>(d.GetItem(itemNo))->SaveToHTML(out, &d, itemNo, options, false);
    return out.data().toStdString();
  };
  // U+0E01 is 3585 in decimal. With rvsoUTF8 in the next check no reference is needed.
  EXPECT_EQ(html(0, {}), "a&#3585;b\xE9");
  EXPECT_EQ(html(0, {rvsoUTF8}), QStringLiteral("a\u0E01b\u00E9").toUtf8().toStdString());
  EXPECT_EQ(html(1, {}), "&#3586;1");

  QBuffer docx;
  docx.open(QIODevice::WriteOnly);
  seq->SaveOOXMLBeforeRun(docx);
  // A bare quote would end the XML attribute early, so it is written as an entity.
  EXPECT_EQ(docx.data().toStdString(), "<w:fldSimple w:instr=\" SEQ say &quot;hi&quot; \\* MERGEFORMAT \">");
}

// With a minimum width the text keeps its natural width and is aligned in the box; with 0 its
// characters are spread over the rectangle it is painted in.
TEST(LabelDrawing, AlignedInAFixedBoxOrSpreadOverTheRectangle) {
  auto style = MakeStyle(1, 1);
  style->TextStyles().Items(0)->Size = 14;
  style->TextStyles().Items(0)->Color = tavrino::clBlack;
  TTestRVData d(style.get());
  TRVLabelItemInfo label(&d, 0, QStringLiteral("IIII"));
  const int natural = label.GetWidth(style.get());
  ASSERT_GT(natural, 0);
  EXPECT_GT(label.GetHeight(style.get()), 0);
  // Leaves 60 pixels of free space, the amount the later position checks rely on.
  label.SetMinWidth(natural + 60);
  EXPECT_EQ(label.GetWidth(style.get()), natural + 60);
  EXPECT_EQ(label.GetMinWidth(nullptr, nullptr, &d), natural + 60);

  // Columns holding ink, for where the text went.
  auto ink = [](const QImage& img) {
    // Gives the first and last column with a pixel that is not white, or -1 for both on an empty
    // image.
    int first = -1, last = -1;
    for (int x = 0; x < img.width(); ++x)
      for (int y = 0; y < img.height(); ++y)
        if (img.pixel(x, y) != qRgb(255, 255, 255)) {
          if (first < 0) first = x;
          last = x;
        }
    return std::pair(first, last);
  };
  // Fixed before drawing: the image and rectangle stay this wide even when the minimum width is
  // set to 0.
  const int w = natural + 60, h = label.GetHeight(style.get());
  auto draw = [&](TAlignment alignment, TRVStyleLength minWidth, const char* file) {
    label.SetMinWidth(minWidth);
    label.Alignment = alignment;
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    TCanvas canvas(&img);
    canvas.Brush.Style = tavrino::bsClear;
    label.PaintLabel(QRect(0, 0, w, h), canvas, &d, label.Text(), rvcmColor, 0);
    img.save(tavrino::test::OutputPath(QString::fromLatin1(file)));
    return ink(img);
  };
  // A highlight behind the text would count as ink.
  style->FieldHighlightType = rvfhNever;
  const auto left = draw(taLeftJustify, w, "label_left.png");
  const auto right = draw(taRightJustify, w, "label_right.png");
  const auto spread = draw(taLeftJustify, 0, "label_spread.png");
  // Left-aligned ink must end within the natural width, give or take two pixels. Right-aligned
  // text starts near 60, the free space, so 55 leaves some room for the shape of the glyph.
  EXPECT_LT(left.second, natural + 2);
  EXPECT_GT(right.first, 55);
  // Without a fixed box the characters are spread over the whole rectangle.
  EXPECT_LT(spread.first, 5);
  // Spreading must carry the last character through most of the 60 free pixels.
  EXPECT_GT(spread.second, left.second + 40);
}

// A selected label in an unfocused control with no inactive selection colour is drawn as unselected: no
// white box over what lies behind it.
TEST(LabelDrawing, NoInactiveSelectionColourPaintsNoBox) {
  auto style = MakeStyle(1, 1);
  style->TextStyles().Items(0)->Color = tavrino::clBlack;
  style->InactiveSelColor = tavrino::clNone;
  style->InactiveSelTextColor = tavrino::clNone;
  style->FieldHighlightType = rvfhNever;
  TTestRVData d(style.get());
  TRVLabelItemInfo label(&d, 0, QStringLiteral("ab"));
  const int w = label.GetWidth(style.get()), h = label.GetHeight(style.get());
  QImage img(w, h, QImage::Format_RGB32);
  // Green, so that a white box would stand out from the background.
  img.fill(Qt::green);
  TCanvas canvas(&img);
  // Selected but without a state for focus, which makes the inactive colours count; both are
  // clNone.
  label.PaintLabel(QRect(0, 0, w, h), canvas, &d, label.Text(), rvcmColor, rvidsSelected);
  img.save(tavrino::test::OutputPath(QStringLiteral("label_selected_unfocused.png")));
  int white = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) white += img.pixel(x, y) == qRgb(255, 255, 255);
  EXPECT_EQ(white, 0);
  // The corner lies outside the letters and would be covered by any box.
  EXPECT_EQ(img.pixel(0, 0), qRgb(0, 255, 0));
}

}  // namespace

namespace {

// A document that remembers what it was asked to show over the mouse.
class TMouseRVData : public TTestRVData {
 public:
  using TTestRVData::TTestRVData;
  // Differs from an empty hint, so a call with an empty string can be told from no call.
  QString ShownHint = QStringLiteral("<none>");
  int ShownCursor = 0;
  void SetControlHint(const QString& hint) override { ShownHint = hint; }
  void SetCursor(int cursor) override { ShownCursor = cursor; }
  // A negative index asks for the document's own hint. For an item the hint from above is put in
  // front, so the result shows whether it was passed on: "doc/label".
  QString GetItemHint(TCustomRVData* rvData, int itemNo, const QString& upperRVDataHint) override {
    if (itemNo < 0) return QStringLiteral("doc");
    return upperRVDataHint + '/' + rvData->GetItem(itemNo)->Hint;
  }
};

}  // namespace

TEST(LabelMouse, OwnCursorOverTheLabelAndTheItemHint) {
  auto style = MakeStyle(1, 1);
  TMouseRVData d(style.get());
  auto owned = std::make_unique<TRVLabelItemInfo>(&d, 0, QStringLiteral("L"));
  owned->ParaNo = 0;
  owned->Hint = QStringLiteral("label");
  // Taken before the move, which leaves the unique_ptr empty; the document owns the label
  // afterwards.
  TRVLabelItemInfo* label = owned.get();
  d.AddItem("", std::move(owned));

  // No cursor of its own: the document's stays, and hints are off.
  EXPECT_FALSE(label->MouseMove({}, {}, 1, 1, 0, &d));
  EXPECT_EQ(d.ShownCursor, 0);
  EXPECT_EQ(d.ShownHint, "<none>");

  label->Cursor = -21;
  // The result says whether the label set a cursor of its own.
  EXPECT_TRUE(label->MouseMove({}, {}, 1, 1, 0, &d));
  EXPECT_EQ(d.ShownCursor, -21);

  // With hints on, the root answers for the item, knowing the document's own hint.
  d.Options = rvoShowItemHints;
  label->Cursor = 0;
  // Clears the -21 recorded before, so the check below proves that no cursor was set this time.
  d.ShownCursor = 0;
  // Showing a hint does not change the result, which stays false without an own cursor.
  EXPECT_FALSE(label->MouseMove({}, {}, 1, 1, 0, &d));
  EXPECT_EQ(d.ShownHint, "doc/label");
  EXPECT_EQ(d.ShownCursor, 0);

  // The cursor is copied with the label.
  label->Cursor = -21;
  TRVLabelItemInfo copy(&d);
  copy.Assign(*label);
  EXPECT_EQ(copy.Cursor, -21);
}

// HTML merges neighbouring spaces, even across elements, so a label's last space is written as a
// non-breaking one when the text after it on the same line begins with a space. A new paragraph,
// text without a leading space or a following label leaves it plain.
TEST(LabelExports, HTMLKeepsATrailingSpaceBeforeALeadingOne) {
  auto style = MakeStyle(2, 1);
  // Style 1 holds 8-bit text and style 0 Unicode text, so the look at the next item is tested on
  // both.
  style->TextStyles().Items(1)->Unicode = false;
  struct Case {
    // Adds what follows the label; it runs before the export, which looks at the next item.
    const char* name;
    std::function<void(TTestRVData&)> addNext;
    const char* html;
  } cases[] = {
      {"nothing follows", [](TTestRVData&) {}, "Fig "},
      {"8-bit text with a space on the same line", [](TTestRVData& d) { d.AddNLATag(" x", 1, -1, int32_t{0}); },
       "Fig&nbsp;"},
      {"8-bit text without a space", [](TTestRVData& d) { d.AddNLATag("x ", 1, -1, int32_t{0}); }, "Fig "},
      {"text with a space in a new paragraph", [](TTestRVData& d) { d.AddNLATag(" x", 1, 0, int32_t{0}); }, "Fig "},
      {"Unicode text of one space", [](TTestRVData& d) { d.AddNL(" ", 0, -1); }, "Fig&nbsp;"},
      {"Unicode text beginning with a space", [](TTestRVData& d) { d.AddNL(" x", 0, -1); }, "Fig&nbsp;"},
      {"Unicode text without a leading space", [](TTestRVData& d) { d.AddNL("x ", 0, -1); }, "Fig "},
      {"a label with a space", [](TTestRVData& d) {
         auto next = std::make_unique<TRVLabelItemInfo>(&d, 0, QStringLiteral(" y"));
         next->ParaNo = -1;
         d.AddItem("", std::move(next));
       }, "Fig "},
  };
  for (const Case& c : cases) {
    TTestRVData d(style.get());
    auto label = std::make_unique<TRVLabelItemInfo>(&d, 0, QStringLiteral("Fig "));
    label->ParaNo = 0;
    d.AddItem("", std::move(label));
    c.addNext(d);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    static_cast<TRVLabelItemInfo*>(d.GetItem(0))->SaveToHTML(out, &d, 0, {rvsoUTF8}, false);
    EXPECT_EQ(out.data().toStdString(), c.html) << c.name;
  }
  // A floated label keeps the rule inside its div.
  TTestRVData d(style.get());
  auto label = std::make_unique<TRVLabelItemInfo>(&d, 0, QStringLiteral("a  b "));
  label->ParaNo = 0;
  // Together with the last argument of SaveToHTML below, this gives the floating div.
  label->VAlign = rvvaRight;
  d.AddItem("", std::move(label));
  d.AddNLATag(" x", 1, -1, int32_t{0});
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  static_cast<TRVLabelItemInfo*>(d.GetItem(0))->SaveToHTML(out, &d, 0, {rvsoUTF8}, true);
  // Of the two inner spaces the first becomes non-breaking, and so does the last one because " x"
  // follows.
  EXPECT_EQ(out.data().toStdString(), "<div style=\"float: right;\">a&nbsp; b&nbsp;</div>");
}
