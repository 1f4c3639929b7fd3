/*
 * Checks the RVF writer and reader against each other and against streams spelled out by hand. A
 * typical test gets a style sheet from MakeStyle, puts a TTestRVData on top of it, adds items,
 * turns the document into bytes with Save and reads them into a second document, then compares
 * item dumps, serialized styles or the bytes of another save. RVFOptions of the document decide
 * what is written and what is accepted, so they are set before the call they should affect. A
 * document works on a plain pointer to its style sheet, which the test owns and keeps alive
 * longer. The random round trip and the mutation test share one seeded document generator.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QRandomGenerator>

#include "../document/rvtestdata.h"
#include "richtext/document/rvlayout.h"
#include "richtext/base/rvpictures.h"
#include "richtext/document/rvback.h"
#include "richtext/document/rvbulletitem.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/document/rvcontrolitem.h"
#include "richtext/document/rvlabelitem.h"
#include "richtext/document/rvstartup.h"
#include "richtext/document/rvtextitem.h"
#include "richtext/format/rvfreader.h"
#include "richtext/format/rvfwriter.h"
#include "richtext/style/rvstylestream.h"
#include "richtext/style/rvstyletemplate.h"
#include "testsupport.h"

#include <QFile>
#include <QLineEdit>

#include "platform/base/componentstream.h"

using namespace tavrino;
using namespace tavrino::rv;
using tavrino::rv::test::MakeStyle;
using tavrino::rv::test::TTestRVData;

namespace {

// Builds the text item by hand, so style, paragraph and options are exactly the ones given. The
// bytes must suit the options: UTF-16 with rvioUnicode, 8-bit text without it. The document takes
// ownership; the returned pointer is borrowed, and is fetched before the move because item gives
// its pointer away there.
TCustomRVItemInfo* AddText(TTestRVData& d, const QByteArray& text, int styleNo, int paraNo, int options = 0) {
  auto item = TextItemClass().Create(&d);
  item->StyleNo = styleNo;
  item->ParaNo = paraNo;
  item->ItemOptions = TRVItemOptions(options);
  TCustomRVItemInfo* raw = item.get();
  d.AddItemAsIsR(text, std::move(item));
  return raw;
}

// Takes the code units in the byte order of the machine, two bytes each and without the
// terminating zero. "A" becomes 41 00 on a little-endian machine, which is what the expected
// streams below hold.
QByteArray Utf16(const QString& s) { return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2); }

// Writes the whole document as a root. A failed save is recorded as a test failure but does not
// stop the caller, which then goes on with whatever bytes there are. The colour matters where a
// background record is written.
QByteArray Save(TTestRVData& d, const TRVBackground* back = nullptr, const TRVLayoutInfo* layout = nullptr,
                TColor color = clWhite) {
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  EXPECT_TRUE(SaveRVFToStreamEx(d, b, rvfss_Full, color, back, layout, true));
  return b.data();
}

// QBuffer wants a modifiable array, hence the copy, which is declared first so that it outlives
// the buffer. The colour read is thrown away; tests interested in it call LoadRVFFromStream
// themselves.
bool Load(TTestRVData& d, const QByteArray& bytes, TRVLayoutInfo* layout = nullptr, TRVBackground* back = nullptr) {
  QByteArray copy = bytes;
  QBuffer b(&copy);
  b.open(QIODevice::ReadOnly);
  TColor color = clNone;
  return LoadRVFFromStream(d, b, color, back, layout);
}

}  // namespace

// In a text record header the first number is the text style, the second the count of lines that
// follow, the third the paragraph style, the fourth the item options and the fifth how the lines
// are stored. So "0 2 0 0 0 0" announces two lines in style 0, paragraph style 0, with no options,
// stored plainly.
TEST(RVFWriter, ExactBytes) {
  struct Case {
    const char* name;
    // Gets the style sheet as well as the document, because the units belong to the style sheet.
    std::function<void(TTestRVData&, TRVStyle&)> build;
    // For 8-bit text with a line end, the fifth header number becomes 3 and the bytes are written
    // as hexadecimal digits. In that case a zero byte inside the text comes out as 3F: a, CR, LF,
    // b, 0, c gives 610D0A623F63. A document holding nothing but a pending checkpoint gives no
    // bytes at all, not even the "-8" line.
    QByteArray expected;
  } cases[] = {
      {"empty document", [](TTestRVData& d, TRVStyle&) { d.AddNamedCheckpointExTag("cp", false, 0); }, QByteArray()},
      {"Hi", [](TTestRVData& d, TRVStyle&) { AddText(d, "Hi", 0, 0); }, "-8 1 3 1\r\n0 1 0 0 0 0\r\nHi\r\n"},
      {"two equal paragraphs share one record",
       [](TTestRVData& d, TRVStyle&) {
         // Both items agree in style, paragraph and options, so one header with a line count of 2
         // serves them, and each line is a paragraph of its own.
         AddText(d, "A", 0, 0);
         AddText(d, "B", 0, 0);
       },
       "-8 1 3 1\r\n0 2 0 0 0 0\r\nA\r\nB\r\n"},
      {"continuing the line makes a second record",
       [](TTestRVData& d, TRVStyle&) {
         AddText(d, "A", 0, 0);
         // The differing option breaks the shared record. The continuing item has -1 where the
         // paragraph number stood and 1, the value of rvioSameAsPrev, in the options field.
         AddText(d, "B", 0, 0, rvioSameAsPrev);
       },
       "-8 1 3 1\r\n0 1 0 0 0 0\r\nA\r\n0 1 -1 1 0 0\r\nB\r\n"},
      {"Unicode in text mode", [](TTestRVData& d, TRVStyle&) { AddText(d, Utf16("A"), 0, 0, rvioUnicode); },
       "-8 1 3 1\r\n0 1 0 8 3 0\r\n4100\r\n"},
      {"Unicode in binary mode",
       [](TTestRVData& d, TRVStyle&) {
         // Binary Unicode goes out raw, with the bytes 29 20 (U+2029) closing the line in place of
         // CR LF. The expected array needs its length of 27 spelled out, 10 + 13 + 4 bytes, since
         // a plain literal would end at the zero byte after "A".
         d.RVFOptions = rvfoSaveBinary;
         AddText(d, Utf16("A"), 0, 0, rvioUnicode);
       },
       QByteArray("-8 1 3 1\r\n0 1 0 8 0 0\r\nA\x00\x29\x20", 27)},
      {"twips",
       [](TTestRVData& d, TRVStyle& s) {
         // Twips add a "-9" record ending in 9, whose single line holds 1. The pixel documents in
         // this table get no such record.
         s.Units = rvstuTwips;
         AddText(d, "Hi", 0, 0);
       },
       "-8 1 3 1\r\n-9 1 0 0 0 0 9\r\n1\r\n0 1 0 0 0 0\r\nHi\r\n"},
      {"background without picture",
       [](TTestRVData& d, TRVStyle&) {
         // Every case passes a background to Save, but this option is what makes the "-7" record
         // appear. Its last number is the colour, 16777215 being the 0xFFFFFF of clWhite, the
         // default in Save.
         d.RVFOptions = rvfoSaveBack;
         AddText(d, "Hi", 0, 0);
       },
       "-8 1 3 1\r\n-7 0 -1 0 0 0 0 16777215\r\n0 1 0 0 0 0\r\nHi\r\n"},
      {"checkpoint before its item and pending at the end",
       [](TTestRVData& d, TRVStyle&) {
         // The tag is the sixth header number and the raise-event flag the seventh: "C1" with true
         // and 0 gives "0 1", while "End" with false and 5 gives "5 0". A checkpoint that no item
         // follows is written after the last item.
         d.AddNamedCheckpointExTag("C1", true, 0);
         AddText(d, "Hi", 0, 0);
         d.AddNamedCheckpointExTag("End", false, 5);
       },
       "-8 1 3 1\r\n-2 1 0 0 0 0 1 0\r\nC1\r\n0 1 0 0 0 0\r\nHi\r\n-2 1 0 0 0 5 0 0\r\nEnd\r\n"},
      {"line ends inside 8-bit text go as hexadecimal text",
       [](TTestRVData& d, TRVStyle&) { AddText(d, QByteArray("a\r\nb\0c", 6), 0, 0); },
       "-8 1 3 1\r\n0 1 0 0 3 0\r\n610D0A623F63\r\n"},
      {"bytes 1 and 2 inside 8-bit text stay as they are",
       [](TTestRVData& d, TRVStyle&) { AddText(d, "a\x01\x02", 0, 0); },
       "-8 1 3 1\r\n0 1 0 0 0 0\r\na\x01\x02\r\n"},
      {"U+2029 in binary mode goes as hexadecimal text",
       [](TTestRVData& d, TRVStyle&) {
         // U+2029 closes a line of binary Unicode, so text containing it has to go as hexadecimal
         // digits even though binary mode was asked for.
         d.RVFOptions = rvfoSaveBinary;
         AddText(d, Utf16(QString::fromUtf16(u"a\u2029")), 0, 0, rvioUnicode);
       },
       "-8 1 3 1\r\n0 1 0 8 3 0\r\n61002920\r\n"},
  };
  for (const auto& c : cases) {
    // A fresh style sheet for each case, because a builder may change it, as the twips case does.
    auto style = MakeStyle(2, 1);
    TTestRVData d(style.get());
    c.build(d, *style);
    TRVBackground back(true);
    // Compared as hexadecimal so that a failure shows control bytes and zeros legibly.
    EXPECT_EQ(tavrino::test::ToHex(Save(d, &back)), tavrino::test::ToHex(c.expected)) << c.name;
  }
}

// The same layout is stored as raw bytes behind a 4-byte size in binary mode, and as bare
// hexadecimal digits in text mode. Both forms must give the left margin back.
TEST(RVFWriter, LayoutBlockInBothModes) {
  auto style = MakeStyle(1, 1);
  TTestRVData d(style.get());
  AddText(d, "x", 0, 0);
  TRVLayoutInfo layout;
  layout.LeftMargin = 7;
  for (bool binary : {false, true}) {
    // The load option has no bearing on the save; it is there because the reading document below
    // copies these options.
    d.RVFOptions = rvfoSaveLayout | rvfoLoadLayout | (binary ? TRVFOptions(rvfoSaveBinary) : 0u);
    const QByteArray bytes = Save(d, nullptr, &layout);
    const QByteArray head = binary ? "-9 2 0 0 2 0 3\r\n\r\n" : "-9 2 0 0 0 0 3\r\n\r\n";
    // Has to stop the test on failure: the block position below is worked out from indexOf, which
    // would be -1.
    ASSERT_TRUE(bytes.contains(head)) << binary;
    // The block has 33 bytes. Binary mode puts a 4-byte size in front, 21 00 00 00 being 33, so 37
    // bytes; text mode needs two digits a byte, so 66 characters. The margin 7 is the third 4-byte
    // number of the block's content.
    const QByteArray block = bytes.mid(bytes.indexOf(head) + head.size(), binary ? 37 : 66);
    if (binary)
      EXPECT_EQ(tavrino::test::ToHex(block.first(16)), "21 00 00 00 00 00 00 00 19 00 00 00 07 00 00 00");
    else
      EXPECT_EQ(block.first(24), "000000001900000007000000");
    TTestRVData back(style.get());
    back.RVFOptions = d.RVFOptions;
    TRVLayoutInfo read;
    ASSERT_TRUE(Load(back, bytes, &read)) << binary;
    EXPECT_TRUE(read.Loaded);
    EXPECT_EQ(read.LeftMargin, 7);
  }
}

namespace {

// A document whose selection is a range it is told, as a viewer's selection of part of a text is.
class TRangeRVData : public TTestRVData {
 public:
  using TTestRVData::TTestRVData;
  // Offsets count characters from 1 and the end offset lies just behind the last character taken.
  // The test leaves StartItemNo at 0, so its selections begin in the first item.
  int StartItemNo = 0, StartOffs = 0, EndItemNo = 0, EndOffs = 0;
  // The writer asks here which part of the document to save. Answering just for the selection
  // scope leaves full saves with the base class's bounds.
  void GetSaveScopeBounds(TRVFSaveScope scope, int& startItemNo, int& startOffs, int& endItemNo,
                          int& endOffs) override {
    if (scope != rvfss_Selection)
      return TTestRVData::GetSaveScopeBounds(scope, startItemNo, startOffs, endItemNo, endOffs);
    startItemNo = StartItemNo;
    startOffs = StartOffs;
    endItemNo = EndItemNo;
    endOffs = EndOffs;
  }
};

}  // namespace

// A piece of a text holding a line end (8-bit) or U+2029 (binary Unicode) is written as hexadecimal text,
// as the whole text is: written as it is, the line would end early and the copy would not read back.
TEST(RVFWriter, APieceOfATextWithLineEndsReadsBack) {
  // Example: characters 2 to 5 of "xa\r\nby" are a, CR, LF and b, so from = 2 and to = 6 must read
  // back as "a\r\nb".
  struct Case {
    const char* name;
    QString text;
    bool unicode, binary;
    int from, to;       // character positions in the first item, 1-based, the end excluded
    bool throughNext;   // the selection goes on over the whole next item "z"
    QString expected;   // the texts read back, one per item, joined by "|"
  } cases[] = {
      {"8-bit, text mode, cut at both ends", "xa\r\nby", false, false, 2, 6, false, "a\r\nb"},
      {"8-bit, binary mode, cut at the end", "a\nby", false, true, 1, 4, false, "a\nb"},
      {"8-bit, first of two items", "xa\nb", false, true, 2, 5, true, "a\nb|z"},
      {"Unicode, binary mode, cut at the start", QString::fromUtf16(u"xa\u2029by"), true, true, 2, 6, false,
       QString::fromUtf16(u"a\u2029by")},
      {"Unicode, binary mode, cut at both ends", QString::fromUtf16(u"xa\u2029by"), true, true, 2, 5, false,
       QString::fromUtf16(u"a\u2029b")},
      {"Unicode, binary mode, first of two items", QString::fromUtf16(u"xa\u2029b"), true, true, 2, 5, true,
       QString::fromUtf16(u"a\u2029b|z")},
  };
  for (const auto& c : cases) {
    auto style = MakeStyle(1, 1);
    // The style has to agree with the kind of text stored in the items, as the reader converts
    // text that differs from its style. The reading document uses this same style sheet.
    style->TextStyles().Items(0)->Unicode = c.unicode;
    TRangeRVData d(style.get());
    d.RVFOptions = c.binary ? TRVFOptions(rvfoSaveBinary) : TRVFOptions(0);
    AddText(d, c.unicode ? Utf16(c.text) : c.text.toLatin1(), 0, 0, c.unicode ? rvioUnicode : 0);
    AddText(d, c.unicode ? Utf16("z") : QByteArray("z"), 0, 0, c.unicode ? rvioUnicode : 0);
    d.StartOffs = c.from;
    d.EndItemNo = c.throughNext ? 1 : 0;
    // "z" is one character long, so end offset 2 lies behind it and takes in the whole item.
    d.EndOffs = c.throughNext ? 2 : c.to;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(SaveRVFToStreamEx(d, out, rvfss_Selection, clNone, nullptr, nullptr, true)) << c.name;
    TTestRVData back(style.get());
    back.RVFOptions = d.RVFOptions;
    // A failed load does not end the case, so the texts that did arrive are still shown by the
    // comparison below.
    EXPECT_TRUE(Load(back, out.data())) << c.name;
    QStringList texts;
    // GetItemTextW gives 8-bit and Unicode items in one form. As the texts are joined with "|", a
    // piece broken in two by an early line end would show as an extra bar.
    for (int i = 0; i < back.ItemCount(); ++i) texts << back.GetItemTextW(i);
    EXPECT_EQ(texts.join('|'), c.expected) << c.name;
  }
}

namespace {

// The control class random documents hold.
void RegisterFuzzEdit() {
  // The registration gives the stream's class name, the Qt meta-object, a factory, and a pair of
  // callbacks for the properties. The callbacks deal with Text alone, yet DumpItems also compares
  // width and height, so the size has to survive apart from them.
  RegisterRVControlClass({"TFuzzEdit", &QLineEdit::staticMetaObject, [] { return std::make_unique<QLineEdit>(); },
                          [](const QWidget& w, TComponentWriter& writer) {
                            // The name goes first and its value directly after; the reading
                            // callback is handed the name and then fetches the value.
                            writer.WritePropName("Text");
                            writer.WriteString(static_cast<const QLineEdit&>(w).text());
                          },
                          [](QWidget& w, TComponentReader& r, QByteArrayView name) {
                            // Refuses a name before touching its value, so the reader still stands
                            // in front of that value when false is returned.
                            if (name != "Text") return false;
                            static_cast<QLineEdit&>(w).setText(r.ReadString(name));
                            return true;
                          }});
}

// Makes style sheets and documents from one random sequence, so a seed identifies a document.
// Adding, removing or reordering a draw changes everything drawn after it, for every seed.
// FillStyles goes first: Fill picks style numbers from the counts it left and looks up which
// styles are Unicode.
struct RandomDoc {
  QRandomGenerator rng;
  bool Pictures = false;  // pictures and image-list images too, the list being Bullets (tag 3)
  // Borrowed, and allowed to be null: Fill then makes a PNG picture where it would have made an
  // image-list item.
  TCustomImageList* Bullets = nullptr;
  bool Fields = false;  // labels and sequence numbers too
  // Both ends are included: Int(2, 5) draws from 0 to 3 and adds 2. hi must not be below lo.
  int Int(int lo, int hi) { return lo + int(rng.bounded(uint32_t(hi - lo + 1))); }

  void FillStyles(TRVStyle& s) {
    // Cleared first so that the counts are exactly the ones drawn, whatever a new style sheet
    // starts with.
    s.TextStyles().Clear();
    s.ParaStyles().Clear();
    // With at least two fonts, style 0 (Unicode) and style 1 (8-bit) both exist in every document.
    // The red one needs four fonts and the one with a back colour five.
    const int fonts = Int(2, 5);
    for (int i = 0; i < fonts; ++i) {
      TFontInfo* f = s.TextStyles().Add();
      f->Unicode = i % 2 == 0;
      f->FontName = i == 1 ? QStringLiteral("Tahoma") : QString::fromUtf8("宋体");
      f->Size = 8 + i;
      // The index serves as a set of flags: 3 turns on the two lowest at once. Protection below is
      // filled in the same way.
      f->Style = i;
      f->Color = i == 3 ? clRed : clWindowText;
      f->BackColor = i == 4 ? 0x123456 : clNone;
      f->Charset = i == 1 ? 0 : 134;
      f->CharSpacing = i;
      f->Protection = TRVProtectOptions::FromBits(i);
      // The round-trip test searches the stream for "Font " behind a quote mark, so a new name
      // here has to be changed there too.
      f->StyleName = QStringLiteral("Font %1").arg(i);
    }
    for (int i = 0, n = Int(1, 3); i < n; ++i) {
      TParaInfo* p = s.ParaStyles().Add();
      p->StyleName = QStringLiteral("Para %1").arg(i);
      p->Alignment = TRVAlignment(i % 4);
      p->LeftIndent = i * 10;
      p->SetSpaceBefore(i);
      p->Border.Style = TRVBorderStyle(i % 3);
      p->Background.Color = i ? clYellow : clNone;
      // Paragraph style 0 keeps no tabs; styles 1 and 2 get one at 100 and at 200.
      if (i) p->Tabs.Add()->SetPosition(100 * i);
    }
  }

  QByteArray Text(bool unicode) {
    // The samples aim at the awkward cases: a line end, U+2029, an empty text, quote marks, a tab
    // character and characters outside Latin-1. The bound of the draw below must equal the number
    // of samples, 8.
    static const char16_t* samples[] = {u"Hi", u"A", u"宋体字", u"tab\there", u"a\r\nb", u"x\u2029y", u"", u"\"q\""};
    const QString s = QString::fromUtf16(samples[rng.bounded(8)]);
    // toLatin1 loses what Latin-1 lacks, but it does so before the text enters the document, so
    // the comparison after a round trip is not affected.
    return unicode ? Utf16(s) : s.toLatin1();
  }

  // Adds 1 to 40 draws' worth of items. Each branch finishes its item, with paragraph number and
  // options, before handing it over, because the document owns it from then on.
  void Fill(TTestRVData& d, TRVStyle& s) {
    const int fonts = s.TextStyles().Count(), paras = s.ParaStyles().Count();
    for (int i = 0, n = Int(1, 40); i < n; ++i) {
      // Stays pending until the next item is added, which takes it. One pass in eight, on average,
      // adds one.
      if (rng.bounded(8) == 0) d.AddNamedCheckpointExTag(QStringLiteral("cp%1").arg(i), rng.bounded(2), Int(0, 3));
      // 0 is a tab, 1 a horizontal line, 2 to 9 text, 10 to 12 pictures and 13 a control, label or
      // sequence. With Fields off, the first draw is skipped altogether.
      const int kind = Fields && rng.bounded(4) == 0 ? 13 : rng.bounded(Pictures ? 13 : 10);
      // Nothing can continue the line of a full-width item, so what follows one starts a
      // paragraph, as the first item of the document does.
      const bool afterLine = d.ItemCount() > 0 && d.GetItem(d.ItemCount() - 1)->GetBoolValue(rvbpFullWidth);
      // The kind decides how an item joins the one before: remainder 0 continues the line, 1
      // starts a new line in the paragraph, 2 starts a paragraph. Kind 12 thus continues the line,
      // kind 13 starts a line and kind 11 a paragraph.
      int options = d.ItemCount() == 0 || afterLine ? 0 : (kind % 3 == 0 ? rvioSameAsPrev : kind % 3 == 1 ? rvioBR : 0);
      if (kind == 0) {
        auto tab = std::make_unique<TRVTabItemInfo>(&d);
        tab->FTextStyleNo = Int(0, fonts - 1);
        tab->ParaNo = Int(0, paras - 1);
        tab->ItemOptions = TRVItemOptions(options == rvioBR ? 0 : options);
        d.AddItemAsIsR("", std::move(tab));
      } else if (kind == 1) {
        // The computed options are not applied here; the line keeps the ones its constructor gave
        // it.
        auto line = std::make_unique<TRVBreakItemInfo>(&d, uint8_t(Int(1, 5)), TRVBreakStyle(Int(0, 4)), clBlue);
        line->ParaNo = Int(0, paras - 1);
        d.AddItemAsIsR("", std::move(line));
      } else if (kind == 13 && rng.bounded(3) == 0) {
        auto* edit = new QLineEdit;
        // The running number makes each control's text unique in the document, so controls that
        // changed places show up in the dump.
        edit->setText(QStringLiteral("edit %1").arg(i));
        edit->resize(Int(20, 80), Int(10, 30));
        auto control = std::make_unique<TRVControlItemInfo>(&d, edit, TRVVAlign(Int(0, 4)));
        if (rng.bounded(3) == 0) control->SetExtraIntProperty(rvepResizable, 1);
        control->ParaNo = Int(0, paras - 1);
        control->ItemOptions = TRVItemOptions(options);
        d.AddItemAsIsR(QByteArray("c") + QByteArray::number(i), std::move(control));
      } else if (kind == 13) {
        // A sequence is a kind of label, so both are held through the label type and their common
        // properties are set once, below.
        std::unique_ptr<TRVLabelItemInfo> label;
        if (rng.bounded(2)) {
          // Two names that differ in case alone and an empty one, to see that each comes back
          // exactly as it was.
          const QString names[] = {"Fig", "fig", "Table", ""};
          auto seq = std::make_unique<TRVSeqItemInfo>(&d, names[rng.bounded(4)], TRVSeqType(Int(0, 4)),
                                                      Int(0, fonts - 1), Int(-3, 30), rng.bounded(3) == 0);
          // The second format ends in a lone percent sign, which has to survive as plain
          // characters.
          if (rng.bounded(3) == 0) seq->FormatString = rng.bounded(2) ? QStringLiteral("(%s)") : QStringLiteral("%d%");
          label = std::move(seq);
        } else {
          label = std::make_unique<TRVLabelItemInfo>(&d, Int(0, fonts - 1), QString::fromUtf8("标签 \"%1\"").arg(i));
        }
        label->SetMinWidth(Int(0, 2) * 20);
        label->Alignment = TAlignment(Int(0, 2));
        label->ProtectTextStyleNo = rng.bounded(2);
        label->RemoveInternalLeading = rng.bounded(3) == 0;
        label->ParaNo = Int(0, paras - 1);
        label->ItemOptions = TRVItemOptions(options);
        d.AddItemAsIsR(QByteArray("f") + QByteArray::number(i), std::move(label));
      } else if (kind >= 10) {
        // Image-list items and pictures share this base, so spacing, border, paragraph and options
        // are set in one place after the branches.
        std::unique_ptr<TRVRectItemInfo> item;
        if (kind == 10 && Bullets) {
          item = std::make_unique<TRVHotspotItemInfo>(&d, Int(0, Bullets->Count() - 1), Int(0, 1), Bullets,
                                                      rvvaBaseline);
        } else {
          QImage image(Int(1, 9), Int(1, 9), QImage::Format_RGB32);
          // Red varies from picture to picture, which lets the hash in the dump tell most of them
          // apart.
          image.fill(qRgb(Int(0, 255), 40, 90));
          std::unique_ptr<TGraphic> g;
          if (kind == 11) {
            g = std::make_unique<TBitmap>(image);
          } else {
            g = std::make_unique<TPngImage>();
            g->Assign(TBitmap(image));
          }
          auto picture = std::make_unique<TRVGraphicItemInfo>(&d, std::move(g), TRVVAlign(Int(0, 4)));
          if (rng.bounded(2)) picture->ImageWidth = Int(1, 30);
          // The line end inside the text must not end a line of the stream.
          if (rng.bounded(3) == 0) picture->Alt = QStringLiteral("alt\r\n%1").arg(i);
          item = std::move(picture);
        }
        item->Spacing = Int(0, 3);
        if (rng.bounded(3) == 0) item->BorderWidth = Int(1, 2);
        item->ParaNo = Int(0, paras - 1);
        item->ItemOptions = TRVItemOptions(options);
        d.AddItemAsIsR(QByteArray("pic") + QByteArray::number(i), std::move(item));
      } else {
        const int styleNo = Int(0, fonts - 1);
        // The text is made in the form its style asks for. A mismatch would be converted on
        // reading and raise a warning, and the round-trip test expects none.
        const bool unicode = s.TextStyles().Items(styleNo)->Unicode;
        TCustomRVItemInfo* item =
            AddText(d, Text(unicode), styleNo, Int(0, paras - 1), options | (unicode ? rvioUnicode : 0));
        if (rng.bounded(5) == 0) item->Tag = int32_t(Int(1, 100));
        // The quote marks in the hint must not be taken for the end of a field.
        if (rng.bounded(7) == 0) item->Hint = QStringLiteral("hint \"%1\"").arg(i);
      }
      // Fetched back from the document, since the branches above have given their pointers away.
      TCustomRVItemInfo* last = d.GetItem(d.ItemCount() - 1);
      // A paragraph keeps one paragraph style over its lines.
      if (!last->ParaStart(false) && d.ItemCount() > 1) last->ParaNo = d.GetItem(d.ItemCount() - 2)->ParaNo;
    }
    // Leaves a checkpoint that no item takes, so the stream ends in a checkpoint record; DumpItems
    // shows it as "pending".
    if (rng.bounded(4) == 0) d.AddNamedCheckpointExTag("tail", false, 0);
  }
};

// Gives one line of text per item, so a failed comparison points at the item and field that
// differ. Each dynamic_cast that succeeds adds its part: a picture gets the rectangle part and the
// picture part, a sequence the label part and its own.
QString DumpItems(TCustomRVData& d) {
  QStringList out;
  for (int i = 0; i < d.ItemCount(); ++i) {
    const TCustomRVItemInfo* it = d.GetItem(i);
    // The options are masked with 63, the low six bits, which include same-line (1), new line (4)
    // and Unicode (8). The tag must hold an integer: std::get throws for a variant holding another
    // type.
    QString s = QStringLiteral("%1 p%2 o%3 [%4] t%5 h%6")
                    .arg(it->StyleNo)
                    .arg(it->ParaNo)
                    .arg(it->ItemOptions & 63)
                    .arg(QString::fromLatin1(it->ItemText.toHex()))
                    .arg(std::get<int32_t>(it->Tag))
                    .arg(it->Hint);
    // Name and raise-event flag are shown, but not the checkpoint's tag; the tag is covered by the
    // comparison of saved bytes.
    if (it->Checkpoint) s += QStringLiteral(" cp=%1/%2").arg(it->Checkpoint->Name).arg(it->Checkpoint->RaiseEvent);
    if (auto* tab = dynamic_cast<const TRVTabItemInfo*>(it)) s += QStringLiteral(" ts%1").arg(tab->FTextStyleNo);
    if (auto* line = dynamic_cast<const TRVBreakItemInfo*>(it))
      s += QStringLiteral(" w%1 s%2").arg(line->LineWidth).arg(int(line->Style));
    if (auto* rect = dynamic_cast<const TRVRectItemInfo*>(it))
      s += QStringLiteral(" va%1 sp%2 bw%3").arg(int(rect->VAlign)).arg(rect->Spacing).arg(rect->BorderWidth);
    if (auto* picture = dynamic_cast<const TRVGraphicItemInfo*>(it))
      s += QStringLiteral(" %1 %2 iw%3 alt%4")
               .arg(picture->Image()->ClassName(), QString::number(qHash(picture->Image()->SaveToBytes())))
               .arg(picture->ImageWidth)
               .arg(picture->Alt);
    // The control pointer is tested because an item may be without its control. The cast to
    // QLineEdit holds for the documents of RandomDoc, which makes no other control.
    if (auto* control = dynamic_cast<const TRVControlItemInfo*>(it); control && control->Control())
      s += QStringLiteral(" ctl %1 %2x%3 r%4")
               .arg(static_cast<const QLineEdit*>(control->Control())->text())
               .arg(control->Control()->width())
               .arg(control->Control()->height())
               .arg(control->Resizable());
    if (auto* label = dynamic_cast<const TRVLabelItemInfo*>(it))
      s += QStringLiteral(" [%1] ts%2 mw%3 a%4 p%5 r%6")
               .arg(label->Text())
               .arg(label->TextStyleNo())
               .arg(label->MinWidth())
               .arg(int(label->Alignment))
               .arg(label->ProtectTextStyleNo)
               .arg(label->RemoveInternalLeading);
    if (auto* seq = dynamic_cast<const TRVSeqItemInfo*>(it))
      s += QStringLiteral(" %1 n%2 c%3 r%4/%5 f%6")
               .arg(seq->SeqName)
               .arg(int(seq->NumberType()))
               .arg(seq->Counter)
               .arg(seq->Reset)
               .arg(seq->StartFrom)
               .arg(seq->FormatString);
    if (auto* hotspot = dynamic_cast<const TRVHotspotItemInfo*>(it))
      s += QStringLiteral(" i%1/%2").arg(hotspot->ImageIndex).arg(hotspot->HotImageIndex);
    out << s;
  }
  // A pending checkpoint belongs to no item and would otherwise be missing from the comparison.
  if (d.NotAddedCP) out << "pending " + d.NotAddedCP->Name;
  return out.join('\n');
}

}  // namespace

// For each seed the test compares three things after reading: the items, both style collections,
// and the bytes of a second save. The last one catches properties that the dump leaves out.
TEST(RVFRoundTrip, RandomDocumentsInTextAndBinaryMode) {
  RVInitialize();
  RegisterFuzzEdit();
  // Shared by all documents of the loop and declared outside it, because the documents hold just a
  // pointer.
  TCustomImageList bullets(4, 4);
  bullets.Add(QImage(4, 4, QImage::Format_RGB32));
  bullets.Add(QImage(4, 4, QImage::Format_RGB32));
  // The tag stands for the list in the stream. It has to equal the key used for ImageLists in both
  // documents, or the list is not found again.
  bullets.Tag = 3;
  for (int seed = 1; seed <= 100; ++seed) {
    RandomDoc r{QRandomGenerator(seed)};
    // Every second document holds pictures and image-list images; the last ones labels and sequences.
    r.Pictures = seed % 2 == 0;
    // Seeds 81 to 100; the earlier ones make the same draws as if labels and controls did not
    // exist.
    r.Fields = seed > 80;
    r.Bullets = &bullets;
    auto style = std::make_unique<TRVStyle>();
    r.FillStyles(*style);
    TTestRVData d(style.get());
    d.ImageLists[3] = &bullets;
    r.Fill(d, *style);
    for (bool binary : {false, true}) {
      // Every third document refers to its styles by name.
      d.RVFOptions = rvfoSaveTextStyles | rvfoSaveParaStyles | rvfoSavePicturesBody | rvfoSaveControlsBody |
                     (binary ? TRVFOptions(rvfoSaveBinary) : 0u) | (seed % 3 == 0 ? TRVFOptions(rvfoUseStyleNames) : 0u);
      const QByteArray bytes = Save(d);
      // Confirms that the option had its effect: the records hold a quoted style name where a
      // number would stand.
      if (seed % 3 == 0) {
        EXPECT_TRUE(bytes.contains("\"Font ")) << seed;
      }
      // Starts with one text and one paragraph style, so the equal collections checked below can
      // come from the stream alone.
      auto otherStyle = MakeStyle(1, 1);
      TTestRVData back(otherStyle.get());
      back.ImageLists[3] = &bullets;
      back.RVFOptions = d.RVFOptions;
      // Stops at the first stream refused, since the dumps and bytes below would say nothing more.
      ASSERT_TRUE(Load(back, bytes)) << "seed " << seed << " binary " << binary;
      EXPECT_EQ(back.RVFWarnings, 0u) << "seed " << seed;
      EXPECT_EQ(DumpItems(back), DumpItems(d)) << "seed " << seed << " binary " << binary;
      EXPECT_EQ(WriteStyleCollection(otherStyle->TextStyles()), WriteStyleCollection(style->TextStyles()));
      EXPECT_EQ(WriteStyleCollection(otherStyle->ParaStyles()), WriteStyleCollection(style->ParaStyles()));
      // What was read writes the same bytes again.
      EXPECT_EQ(Save(back), bytes) << "seed " << seed;
    }
  }
}

// A list level's image list is stored as the list's Tag and found again through the reading document;
// a document that does not know the tag leaves the level without a list.
TEST(RVFRoundTrip, ImageListListStyleKeepsItsImageList) {
  RVInitialize();
  TCustomImageList images(8, 8);
  images.Add(QImage(8, 8, QImage::Format_RGB32));
  images.Add(QImage(8, 8, QImage::Format_RGB32));
  // Must match the ImageLists key 7 of the reading document below.
  images.Tag = 7;
  auto style = MakeStyle(1, 1);
  TRVListInfo& list = *style->ListStyles().Add();
  TRVListLevel& pictured = *list.Levels.Add();
  pictured.ListType = rvlstImageListCounter;
  pictured.SetImageList(&images);
  // Picks the second image, so that an index lost on the way and replaced by 0 would be noticed.
  pictured.ImageIndex = 1;
  list.Levels.Add()->ListType = rvlstDecimal;  // a level without a list stores no tag
  TTestRVData d(style.get());
  AddText(d, Utf16(QStringLiteral("item")), 0, 0, rvioUnicode);
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    d.RVFOptions = rvfoSaveTextStyles | rvfoSaveParaStyles | (binary ? TRVFOptions(rvfoSaveBinary) : 0u);
    const QByteArray bytes = Save(d);
    // Property names can be searched for in binary mode; in text mode the block is hexadecimal
    // digits. One occurrence means that the decimal level stored no tag.
    if (binary) {
      EXPECT_EQ(bytes.count("ILTag"), 1);
    }
    auto otherStyle = MakeStyle(1, 1);
    TTestRVData back(otherStyle.get());
    back.ImageLists[7] = &images;
    back.RVFOptions = d.RVFOptions;
    ASSERT_TRUE(Load(back, bytes));
    ASSERT_EQ(otherStyle->ListStyles().Count(), 1);
    const TRVListLevelCollection& levels = otherStyle->ListStyles().Items(0)->Levels;
    ASSERT_EQ(levels.Count(), 2);
    // Compares pointers: the level must refer to the very list the reading document registered.
    EXPECT_EQ(levels.Items(0)->ImageList(), &images);
    EXPECT_EQ(levels.Items(0)->ImageIndex, 1);
    EXPECT_EQ(levels.Items(1)->ImageList(), nullptr);
    EXPECT_EQ(tavrino::test::ToHex(Save(back)), tavrino::test::ToHex(bytes));

    // This document has no entry for tag 7. The load still succeeds without a warning, the level
    // is kept, and its list is null.
    auto strangerStyle = MakeStyle(1, 1);
    TTestRVData stranger(strangerStyle.get());
    stranger.RVFOptions = d.RVFOptions;
    ASSERT_TRUE(Load(stranger, bytes));
    EXPECT_EQ(stranger.RVFWarnings, 0u);
    ASSERT_EQ(strangerStyle->ListStyles().Count(), 1);
    EXPECT_EQ(strangerStyle->ListStyles().Items(0)->Levels.Items(0)->ImageList(), nullptr);
  }
}

// Streams that once lost what they held or did not read back as they were written: each loads, saves,
// loads again and saves the same bytes, in text and in binary mode.
TEST(RVFRoundTrip, StoredReproducers) {
  // Options go to the document and rvfOptions to both its reading and its saving. The exact
  // warnings are compared for the first load; reloads are judged by check and by their bytes.
  struct Case {
    const char* file;
    TRVOptions options;
    TRVFOptions rvfOptions;
    bool ok;
    TRVFWarnings warnings;
    bool savedAsRead;  // the first save in text mode gives the file's own bytes
    // Runs after the first load, even a refused one, and again after every reload. An ASSERT
    // inside ends just the function it stands in, so the loop carries on.
    std::function<void(TTestRVData&, TRVStyle&)> check;
  } cases[] = {
      {"list-ids.rvf", 0, rvfoSaveTextStyles | rvfoSaveParaStyles, true, 0, false,
       [](TTestRVData&, TRVStyle& s) {
         ASSERT_EQ(s.ListStyles().Count(), 1);
         EXPECT_EQ(s.ListStyles().Items(0)->ListID(), 12345);
       }},
      // A text style block after items that name a style it lacks: refused, the style sheet kept.
      {"styles-after-items.rvf", 0, 0, false, rvfwConvUnknownStyles, false,
       [](TTestRVData& d, TRVStyle& s) {
         // The count is still the two styles of makeStyle, and the two items read before the
         // refused block stay in the document with their numbers.
         EXPECT_EQ(s.TextStyles().Count(), 2);
         ASSERT_EQ(d.ItemCount(), 2);
         EXPECT_EQ(d.GetItem(1)->StyleNo, 1);
       }},
      // ... or taken with the items mapped onto its styles and their text made Unicode like its style.
      {"styles-after-items.rvf", 0, rvfoConvUnknownStylesToZero | rvfoSaveTextStyles, true, rvfwConvUnknownStyles | rvfwConvToUnicode,
       false,
       [](TTestRVData& d, TRVStyle& s) {
         // The stream's single style has replaced the two the sheet began with, so an item with
         // style number 1 has nothing to refer to and goes to 0.
         ASSERT_EQ(s.TextStyles().Count(), 1);
         ASSERT_EQ(d.ItemCount(), 2);
         for (int i = 0; i < 2; ++i) {
           EXPECT_EQ(d.GetItem(i)->StyleNo, 0);
           EXPECT_TRUE(d.GetItem(i)->ItemOptions & rvioUnicode);
         }
         EXPECT_EQ(d.GetItem(1)->ItemText, Utf16("B"));
       }},
      {"empty-tag.rvf", rvoTagsArePChars, 0, true, 0, false,
       [](TTestRVData& d, TRVStyle&) {
         ASSERT_EQ(d.ItemCount(), 2);
         // An empty string tag must equal a freshly made empty one, and the two items' tags each
         // other.
         EXPECT_TRUE(SameItemTags(d.GetItem(0)->Tag, TRVTag(QString()), true));
         EXPECT_TRUE(SameItemTags(d.GetItem(0)->Tag, d.GetItem(1)->Tag, true));
       }},
      {"docprop-nul.rvf", 0, rvfoSaveDocProperties | rvfoLoadDocProperties, true, 0, true,
       [](TTestRVData& d, TRVStyle&) { EXPECT_EQ(d.DocProperties, QStringList{QString::fromUtf16(u"a\0b", 3)}); }},
      {"ansi-bytes-1-2.rvf", 0, 0, true, 0, true,
       [](TTestRVData& d, TRVStyle&) {
         ASSERT_EQ(d.ItemCount(), 1);
         // The literal is split because a hexadecimal escape takes in every hexadecimal digit that
         // follows: "\x01b" would be a single character.
         EXPECT_EQ(d.GetItem(0)->ItemText, "a\x01" "b\x02" "c");
       }},
  };
  // Both text styles are made 8-bit, so 8-bit text from the files stays as it is unless the stream
  // brings styles of its own.
  auto makeStyle = [] {
    auto style = MakeStyle(2, 1);
    for (int i = 0; i < 2; ++i) style->TextStyles().Items(i)->Unicode = false;
    return style;
  };
  for (const auto& c : cases) {
    QFile file(tavrino::test::DataPath(QStringLiteral("rvf/") + c.file));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.file;
    const QByteArray bytes = file.readAll();
    auto style = makeStyle();
    TTestRVData d(style.get());
    d.Options = c.options;
    d.RVFOptions = c.rvfOptions;
    EXPECT_EQ(Load(d, bytes), c.ok) << c.file;
    EXPECT_EQ(d.RVFWarnings, c.warnings) << c.file;
    c.check(d, *style);
    // After a refused load the document holds just a part of the stream, so there is nothing to
    // save and compare.
    if (!c.ok) continue;
    for (bool binary : {false, true}) {
      d.RVFOptions = c.rvfOptions | (binary ? TRVFOptions(rvfoSaveBinary) : 0u);
      const QByteArray saved = Save(d);
      // Limited to text mode, the form in which those files are stored; a binary save of the same
      // document may differ.
      if (c.savedAsRead && !binary) {
        EXPECT_EQ(tavrino::test::ToHex(saved), tavrino::test::ToHex(bytes)) << c.file;
      }
      // A second, untouched style sheet, so that nothing left over from the first load can help
      // the reload.
      auto style2 = makeStyle();
      TTestRVData again(style2.get());
      again.Options = c.options;
      again.RVFOptions = d.RVFOptions;
      ASSERT_TRUE(Load(again, saved)) << c.file << " binary " << binary;
      c.check(again, *style2);
      // One save settles the form: reading it and saving again must not change a byte.
      EXPECT_EQ(tavrino::test::ToHex(Save(again)), tavrino::test::ToHex(saved)) << c.file << " binary " << binary;
    }
  }
}

// Pins the result, the number of items and the exact set of warnings together. A refused stream
// may leave items behind: with two lines announced and one present, the load fails but "A" stays.
// With 2000000000 announced, it fails with no item at all.
TEST(RVFReader, ResultsAndWarningsOnBadInput) {
  struct Case {
    const char* name;
    QByteArray bytes;
    TRVFOptions options;
    bool ok;
    // Counted after the load whether it succeeded or not.
    int items;
    // Compared as a whole set, so an unexpected extra warning fails the case too. Most malformed
    // streams are refused with no warning, as warnings tell of content that did not fit the
    // document.
    TRVFWarnings warnings;
  } cases[] = {
      {"empty stream", "", 0, true, 0, 0},
      {"cut after the first of two lines", "-8 1 3 1\r\n0 2 0 0 0 0\r\nA\r\n", 0, false, 1, 0},
      {"cut inside a header", "-8 1 3 1\r\n0 1 0", 0, false, 0, 0},
      {"unknown style number", "-8 1 3 1\r\n7 1 0 0 0 0\r\nA\r\n", 0, false, 0, rvfwConvUnknownStyles},
      {"unknown style number made 0", "-8 1 3 1\r\n7 1 0 0 0 0\r\nA\r\n", rvfoConvUnknownStylesToZero, true, 1,
       rvfwConvUnknownStyles},
      {"unknown paragraph number", "-8 1 3 1\r\n0 1 5 0 0 0\r\nA\r\n", 0, false, 0, rvfwConvUnknownStyles},
      {"unregistered kind skipped with its lines", "-8 1 3 1\r\n-150 2 0 0 0 0\r\nx\r\ny\r\n0 1 0 0 0 0\r\nHi\r\n", 0,
       true, 1, 0},
      {"three lines make three paragraphs", "-8 1 3 1\r\n0 3 0 0 0 0\r\na\r\nb\r\nc\r\n", 0, true, 3, 0},
      {"line count beyond the data", "-8 1 3 1\r\n0 2000000000 0 0 0 0\r\nA\r\n", 0, false, 0, 0},
      {"negative line count", "-8 1 3 1\r\n0 -3 0 0 0 0\r\n", 0, false, 0, 0},
      {"sized block beyond the data", QByteArray("-8 1 3 1\r\n-9 2 0 0 2 0 1\r\n\r\n\xff\xff\x00\x00\x0e", 31), 0,
       false, 0, 0},
      {"collection without its marker", "-8 1 3 1\r\n-9 2 0 0 0 0 1\r\n\r\n0100\r\n", 0, false, 0, 0},
      {"bad hexadecimal block", "-8 1 3 1\r\n-9 2 0 0 0 0 1\r\n\r\n0E0\r\n", 0, false, 0, 0},
      {"Unicode part without CR LF", "-8 1 3 1\r\n0 1 0 8 0 0\nA\x00", 0, false, 0, 0},
      {"paragraph number below -1", "-8 1 3 1\r\n0 1 -7 0 0 0\r\nA\r\n", 0, false, 0, 0},
      {"8-bit text into a Unicode style", "-8 1 3 1\r\n1 1 0 0 0 0\r\nA\r\n", 0, true, 1, rvfwConvToUnicode},
      {"Unicode text into an 8-bit style", "-8 1 3 1\r\n0 1 0 8 3 0\r\n4100\r\n", 0, true, 1, rvfwConvFromUnicode},
      {"garbage", "\x01\x02\x03 zz", 0, false, 0, 0},
  };
  for (const auto& c : cases) {
    auto style = MakeStyle(3, 1);
    // Style 0 is 8-bit and style 1 Unicode, which the two conversion cases depend on. With three
    // styles, the number 7 in the table is out of range.
    style->TextStyles().Items(0)->Unicode = false;
    style->TextStyles().Items(1)->Unicode = true;
    TTestRVData d(style.get());
    d.RVFOptions = c.options;
    EXPECT_EQ(Load(d, c.bytes), c.ok) << c.name;
    EXPECT_EQ(d.ItemCount(), c.items) << c.name;
    EXPECT_EQ(d.RVFWarnings, c.warnings) << c.name;
  }
}

TEST(RVFReader, ParagraphsCheckpointsAndConversions) {
  auto style = MakeStyle(2, 2);
  style->TextStyles().Items(1)->Unicode = true;
  TTestRVData d(style.get());
  // The first header announces three lines in paragraph style 1. The trailing checkpoint has 1 and
  // 1 as its last two numbers, the raise-event and persistent flags, and stays pending because no
  // item follows.
  ASSERT_TRUE(Load(d, "-8 1 3 1\r\n0 3 1 0 0 0\r\na\r\nb\r\nc\r\n-2 1 0 0 0 0 1 1\r\nlast\r\n"));
  ASSERT_EQ(d.ItemCount(), 3);
  // Starts at the second item: what matters is that the later lines of one record start paragraphs
  // of their own and keep its paragraph number.
  for (int i = 1; i < 3; ++i) {
    EXPECT_FALSE(d.GetItem(i)->SameAsPrev());
    EXPECT_EQ(d.GetItem(i)->ParaNo, 1);
  }
  ASSERT_NE(d.NotAddedCP, nullptr);
  EXPECT_EQ(d.NotAddedCP->Name, "last");
  EXPECT_TRUE(d.NotAddedCP->Persistent);

  // 8-bit text read into a Unicode style is converted and marked.
  ASSERT_TRUE(Load(d, "-8 1 3 1\r\n1 1 0 0 0 0\r\nAB\r\n"));
  EXPECT_TRUE(d.GetItem(0)->ItemOptions & rvioUnicode);
  // Two 8-bit characters must have become four bytes of UTF-16.
  EXPECT_EQ(d.GetItem(0)->ItemText, Utf16("AB"));

  // Appending with -1 continues the last paragraph.
  QByteArray more = "-8 1 3 1\r\n0 1 0 0 0 0\r\nC\r\n";
  // Goes to the reader directly, since the Load helper replaces the content of the document.
  QBuffer b(&more);
  b.open(QIODevice::ReadOnly);
  TColor color = clNone;
  ASSERT_TRUE(AppendRVFFromStream(d, b, -1, color, nullptr));
  ASSERT_EQ(d.ItemCount(), 2);
  // The record's own paragraph number is 0, which would start a paragraph; the -1 given to the
  // call overrides that for the first item.
  EXPECT_TRUE(d.GetItem(1)->SameAsPrev());

  // A checkpoint before a skipped record is dropped with it.
  ASSERT_TRUE(Load(d, "-8 1 3 1\r\n-2 1 0 0 0 0\r\ngone\r\n-150 1 0 0 0 0\r\nx\r\n0 1 0 0 0 0\r\nHi\r\n"));
  ASSERT_EQ(d.ItemCount(), 1);
  // "Hi" must not inherit the checkpoint "gone", which belonged to the skipped record.
  EXPECT_EQ(d.GetItem(0)->Checkpoint, nullptr);
}

TEST(RVFReader, AppendedStylesAreMergedAndMapped) {
  // The stream's text style 1 (bold) is new to the document; its style 0 equals the document's style 0.
  auto source = MakeStyle(2, 1);
  // Made 8-bit here and in the target, so that style 0 is equal in both and can be shared.
  source->TextStyles().Items(0)->Unicode = false;
  source->TextStyles().Items(1)->Unicode = false;
  source->TextStyles().Items(1)->Style = fsBold;
  TTestRVData s(source.get());
  s.RVFOptions = rvfoSaveTextStyles | rvfoSaveParaStyles;
  AddText(s, "plain", 0, 0);
  AddText(s, "bold", 1, 0);
  const QByteArray bytes = Save(s);

  auto target = MakeStyle(2, 1);
  target->TextStyles().Items(0)->Unicode = false;
  target->TextStyles().Items(1)->Unicode = false;
  // Style 1 is bold in the stream and red here. The numbers agree but the styles do not, so number
  // 1 must not simply be reused.
  target->TextStyles().Items(1)->Color = clRed;
  TTestRVData d(target.get());
  AddText(d, "first", 1, 0);
  QByteArray copy = bytes;
  QBuffer b(&copy);
  b.open(QIODevice::ReadOnly);
  TColor color = clNone;
  ASSERT_TRUE(AppendRVFFromStream(d, b, 0, color, nullptr));
  ASSERT_EQ(d.ItemCount(), 3);
  // Three styles: the shared 0, the document's red 1, and the bold one added as 2.
  ASSERT_EQ(target->TextStyles().Count(), 3);
  EXPECT_EQ(d.GetItem(1)->StyleNo, 0);
  // "bold" had style 1 in its stream and is moved to 2, while "plain" keeps 0.
  EXPECT_EQ(d.GetItem(2)->StyleNo, 2);
  EXPECT_EQ(target->TextStyles().Items(2)->Style, fsBold);
  EXPECT_EQ(target->TextStyles().Items(1)->Color, clRed);
}

// A subdocument is an ordinary RVF stream behind its 4-byte length. The test builds one by hand,
// then checks that a short one is reported by an exception.
TEST(RVFReader, SubdocumentReadsItsSizedBlock) {
  auto style = MakeStyle(1, 1);
  style->TextStyles().Items(0)->Unicode = false;
  TTestRVData source(style.get());
  AddText(source, "cell", 0, 0);
  QByteArray rvf = Save(source);
  QByteArray sized(4, 0);
  // Lowest byte first: a length of 300 would be stored as 2C 01 00 00.
  for (int i = 0; i < 4; ++i) sized[i] = char(uint32_t(rvf.size()) >> (8 * i));
  sized += rvf;
  TTestRVData cell(style.get());
  QBuffer b(&sized);
  b.open(QIODevice::ReadOnly);
  ReadRVFSubdocument(cell, b);
  ASSERT_EQ(cell.ItemCount(), 1);
  EXPECT_EQ(cell.GetItem(0)->ItemText, "cell");

  // Drops three bytes from the end but leaves the stored length, which now promises more than the
  // buffer has.
  QByteArray cut = sized.left(sized.size() - 3);
  QBuffer c(&cut);
  c.open(QIODevice::ReadOnly);
  // Written out instead of using EXPECT_THROW so that the message can be checked as well.
  try {
    ReadRVFSubdocument(cell, c);
    ADD_FAILURE() << "a cut sub-document was accepted";
  } catch (const EDaruZadeError& e) {
    EXPECT_EQ(e.Message(), "Error in reading RVF subdocument");
  }
}

// Makes a text and a binary stream rich in record kinds, then reads 2000 damaged variants of them.
// The result of a read is not judged: passing means that each of them came back.
TEST(RVFReader, MutatedAndRandomStreamsNeverCrash) {
  RVInitialize();
  RegisterFuzzEdit();
  TCustomImageList bullets(4, 4);
  bullets.Add(QImage(4, 4, QImage::Format_RGB32));
  bullets.Tag = 3;
  // The seed was left to chance by nothing: it fixes the document, and the two ASSERT_GE checks
  // below require that it holds labels or sequences and controls. A change to the draws in
  // RandomDoc may call for another seed.
  RandomDoc r{QRandomGenerator(99)};
  r.Pictures = true;
  r.Fields = true;
  r.Bullets = &bullets;
  auto style = std::make_unique<TRVStyle>();
  r.FillStyles(*style);
  // The streams carry a template block too, and the styles refer to its templates.
  TRVStyleTemplate* normal = style->StyleTemplates().Add();
  normal->SetName(QStringLiteral("Normal"));
  normal->ParaStyle().SetSpaceAfter(6);
  // Names the properties the template really sets; space after is the one given just above.
  normal->ValidParaProperties = {rvpiSpaceAfter};
  TRVStyleTemplate* heading = style->StyleTemplates().Add();
  // Refers to its parent and its following style by id, which gives the template block links
  // between templates that damage can break.
  heading->SetParentId(normal->GetId());
  heading->SetNextId(normal->GetId());
  heading->TextStyle().Size = 20;
  heading->ValidTextProperties = {rvfiSize};
  TRVStyleTemplate* link = style->StyleTemplates().Add();
  link->SetKind(rvstkText);
  link->TextStyle().Color = clRed;
  link->ValidTextProperties = {rvfiColor};
  for (int i = 0; i < style->ParaStyles().Count(); ++i)
    style->ParaStyles().Items(i)->StyleTemplateId = (i == 0 ? normal : heading)->GetId();
  for (int i = 0; i < style->TextStyles().Count(); ++i) {
    style->TextStyles().Items(i)->ParaStyleTemplateId = normal->GetId();
    // Style 1 exists in every document of FillStyles, so one text style refers to the text
    // template.
    if (i == 1) style->TextStyles().Items(i)->StyleTemplateId = link->GetId();
  }
  TTestRVData d(style.get());
  d.StyleTemplatesUsed = true;
  r.Fill(d, *style);
  int fields = 0;
  int controls = 0;
  for (int i = 0; i < d.ItemCount(); ++i) {
    // Adds 1 for each item that satisfies the comparison.
    fields += d.GetItem(i)->StyleNo <= rvsLabel;
    controls += d.GetItem(i)->StyleNo == rvsComponent;
  }
  ASSERT_GE(fields, 1) << "the streams hold label and sequence records";
  ASSERT_GE(controls, 1) << "and control records";
  std::vector<QByteArray> seeds;
  for (TRVFOptions o : {rvfoSaveTextStyles | rvfoSaveParaStyles | rvfoSavePicturesBody | rvfoSaveControlsBody,
                        rvfoSaveTextStyles | rvfoSaveParaStyles | rvfoSavePicturesBody | rvfoSaveControlsBody |
                            rvfoSaveBinary}) {
    // An empty layout is saved too, so the streams also contain a layout block to be damaged.
    d.RVFOptions = o | rvfoSaveLayout;
    TRVLayoutInfo layout;
    seeds.push_back(Save(d, nullptr, &layout));
    // Makes sure the template block is there: it is the "-9" record ending in 10, with storage
    // number 2 in binary mode and 0 in text mode.
    ASSERT_TRUE(seeds.back().contains(o & rvfoSaveBinary ? "-9 2 0 0 2 0 10" : "-9 2 0 0 0 0 10"));
  }
  // A fixed seed, so a failing iteration can be run again with the same bytes.
  QRandomGenerator rng(4242);
  for (int iter = 0; iter < 2000; ++iter) {
    // The remainders by 2 and by 4 move together: overwriting and inserting work on the text
    // stream, cutting on the binary one, and the fourth kind keeps none of its seed.
    QByteArray data = seeds[iter % 2];
    switch (iter % 4) {
      case 0:
        for (int f = 0, n = 1 + rng.bounded(6); f < n; ++f) data[rng.bounded(int(data.size()))] = char(rng.bounded(256));
        break;
      case 1:
        data.truncate(rng.bounded(int(data.size())));
        break;
      case 2:
        // One to four copies of the same byte shift all that follows, so that counts and sizes no
        // longer match their data.
        data.insert(rng.bounded(int(data.size())), QByteArray(1 + rng.bounded(4), char(rng.bounded(256))));
        break;
      default:
        data.resize(rng.bounded(200));
        for (auto& ch : data) ch = char(rng.bounded(256));
        // Random bytes without this line would be refused at the start; with it the reader goes on
        // to interpret them as records.
        data.prepend("-8 1 3 1\r\n");
    }
    auto s = MakeStyle(3, 2);
    TTestRVData back(s.get());
    back.ImageLists[3] = &bullets;
    // The options turn on remainders by 3, 5 and 7, and the damage and way of reading on the
    // remainder by 8. These share no factor, so every combination comes up within 840 iterations.
    back.RVFOptions = rvfoLoadLayout | (iter % 3 ? TRVFOptions(rvfoConvUnknownStylesToZero) : 0u) |
                      (iter % 5 ? 0u : TRVFOptions(rvfoIgnoreUnknownPicFmt | rvfoConvLargeImageIdxToZero)) |
                      (iter % 7 ? 0u : TRVFOptions(rvfoIgnoreUnknownCtrls | rvfoIgnoreUnknownCtrlProperties));
    // Into a document with templates of its own in every insert mode, loaded or inserted after an item.
    back.StyleTemplatesUsed = iter % 4 != 3;
    back.InsertMode = TRVStyleTemplateInsertMode(iter % 3);
    // Has the name of a template in the streams, so the reader meets a clash of names.
    s->StyleTemplates().Add()->SetName(QStringLiteral("Normal"));
    TRVLayoutInfo layout;
    // Four loads, then four insertions, so each of the four kinds of damage goes through both.
    if (iter % 8 < 4) {
      Load(back, data, &layout);  // any result; never a crash, a hang or a leak
    } else {
      // Gives the document an item to be appended to.
      back.AddNL("x", 0, 0);
      QBuffer b(&data);
      b.open(QIODevice::ReadOnly);
      TColor color = clNone;
      AppendRVFFromStream(back, b, 0, color, nullptr);
    }
  }
}

namespace {
// The reader asks the document how to treat the styles it meets; this one answers that both kinds
// are to be ignored.
class TIgnoringStylesData : public TTestRVData {
 public:
  using TTestRVData::TTestRVData;
  TRVFReaderStyleMode GetRVFTextStylesReadMode() override { return rvf_sIgnore; }
  TRVFReaderStyleMode GetRVFParaStylesReadMode() override { return rvf_sIgnore; }
};
}  // namespace

// Items are read, but the style blocks in front of them must leave the style sheet untouched. The
// item uses numbers 0 and 0, which the smaller target also has, so the load succeeds.
TEST(RVFReader, IgnoredStylesAreNotTakenOverByALoad) {
  auto source = MakeStyle(2, 2);
  source->TextStyles().Items(1)->Style = fsBold;
  source->ParaStyles().Items(1)->Alignment = rvaCenter;
  TTestRVData s(source.get());
  s.RVFOptions = rvfoSaveTextStyles | rvfoSaveParaStyles;
  AddText(s, "x", 0, 0);
  const QByteArray bytes = Save(s);

  auto target = MakeStyle(1, 1);
  target->TextStyles().Items(0)->Color = clRed;
  // The serialized collections are compared, which covers every stored property and the number of
  // styles.
  const QByteArray textBefore = WriteStyleCollection(target->TextStyles());
  const QByteArray paraBefore = WriteStyleCollection(target->ParaStyles());
  TIgnoringStylesData d(target.get());
  ASSERT_TRUE(Load(d, bytes));
  EXPECT_EQ(WriteStyleCollection(target->TextStyles()), textBefore);
  EXPECT_EQ(WriteStyleCollection(target->ParaStyles()), paraBefore);
  ASSERT_EQ(d.ItemCount(), 1);
}

TEST(RVFReader, FirstParagraphTakesTheParagraphStyleOfItsFirstItem) {
  auto style = MakeStyle(1, 2);
  style->TextStyles().Items(0)->Unicode = false;
  TTestRVData d(style.get());
  // "b" and "d" start lines (rvioBR) inside paragraphs whose first items have other paragraph styles.
  ASSERT_TRUE(Load(d, "-8 1 3 1\r\n0 1 1 0 0 0\r\na\r\n0 1 0 4 0 0\r\nb\r\n0 1 0 0 0 0\r\nc\r\n0 1 1 4 0 0\r\nd\r\n"));
  ASSERT_EQ(d.ItemCount(), 4);
  // "b" was stored with paragraph style 0 and takes the 1 of "a", the first item of its paragraph.
  EXPECT_EQ(d.GetItem(1)->ParaNo, 1);
  EXPECT_EQ(d.GetItem(3)->ParaNo, 1);  // only the paragraph the read began in

  // Appended text continuing the last paragraph follows it as well.
  QByteArray more = "-8 1 3 1\r\n0 1 -1 0 0 0\r\ne\r\n0 1 0 4 0 0\r\nf\r\n";
  QBuffer b(&more);
  b.open(QIODevice::ReadOnly);
  TColor color = clNone;
  ASSERT_TRUE(AppendRVFFromStream(d, b, -1, color, nullptr));
  ASSERT_EQ(d.ItemCount(), 6);
  EXPECT_TRUE(d.GetItem(4)->SameAsPrev());
  // Item 3 had 1 a moment ago. The appended text joins its paragraph, and the whole of it, "d"
  // included, now follows "c" with 0.
  for (int i = 3; i < 6; ++i) EXPECT_EQ(d.GetItem(i)->ParaNo, 0) << i;
}

TEST(RVFReader, AStyleValueThatDoesNotFitIsAWarning) {
  QByteArray collection;
  {
    // The writer lives in a scope of its own and is finished before its output is used below.
    TComponentWriter w(collection);
    w.WriteValueType(TValueType::vaCollection);
    w.WriteListBegin();
    w.WritePropName("UnderlineType");
    // Not a name the property accepts. The rest of the item has to be read all the same, which
    // Size shows below.
    w.WriteIdent("rvutWavy");
    w.WritePropName("Size");
    w.WriteInteger(12);
    w.WritePropName("Unicode");
    w.WriteBoolean(false);
    w.WriteListEnd();
    // The first end closes the style's properties, the second the collection.
    w.WriteListEnd();
  }
  // The record announces two lines: an empty one and the collection as upper-case hexadecimal
  // digits. The text record behind it shows that reading goes on.
  const QByteArray bytes = "-8 1 3 1\r\n-9 2 0 0 0 0 1\r\n\r\n" + collection.toHex().toUpper() + "\r\n0 1 0 0 0 0\r\nA\r\n";
  auto style = MakeStyle(3, 1);
  TTestRVData d(style.get());
  ASSERT_TRUE(Load(d, bytes));
  EXPECT_EQ(d.RVFWarnings, TRVFWarnings(rvfwUnknownStyleProperties));
  ASSERT_EQ(style->TextStyles().Count(), 1);
  EXPECT_EQ(style->TextStyles().Items(0)->Size, 12);
  // The refused value leaves the property at its default.
  EXPECT_EQ(style->TextStyles().Items(0)->UnderlineType, rvutNormal);
  ASSERT_EQ(d.ItemCount(), 1);
}

TEST(RVFReader, BackgroundPictureInBothModes) {
  auto style = MakeStyle(1, 1);
  style->TextStyles().Items(0)->Unicode = false;
  TTestRVData s(style.get());
  AddText(s, "x", 0, 0);
  TRVBackground saved(false);
  saved.Style = bsTiled;
  // Pixels whose bytes hold CR LF and the bytes of U+2029, which must not end a line in either mode.
  QImage image(3, 2, QImage::Format_RGB32);
  // A bitmap stores blue, green, red, so this colour becomes the bytes 0D 0A 20, a CR LF. The
  // pixel set below gives 20 29 20, which holds the 29 20 of U+2029.
  image.fill(qRgb(0x20, 0x0A, 0x0D));
  image.setPixel(1, 1, qRgb(0x20, 0x29, 0x20));
  auto bitmap = std::make_unique<TBitmap>(image);
  // Taken before the bitmap is moved into the background.
  const QByteArray pictureBytes = bitmap->SaveToBytes();
  // Guards the premise: without a CR LF in the data the test would prove nothing about line ends.
  ASSERT_TRUE(pictureBytes.contains("\r\n"));
  saved.Image = std::move(bitmap);
  for (bool binary : {false, true}) {
    s.RVFOptions = rvfoSaveBack | (binary ? TRVFOptions(rvfoSaveBinary) : 0u);
    const QByteArray bytes = Save(s, &saved, nullptr, clYellow);
    // After the storage number, 0 or 2, the last two numbers are the background style, 2 for
    // bsTiled, and the colour, 65535 for clYellow. The first of the two lines is the class of the
    // picture.
    EXPECT_TRUE(bytes.contains(binary ? "-7 2 0 0 2 0 2 65535\r\nTBitmap\r\n" : "-7 2 0 0 0 0 2 65535\r\nTBitmap\r\n"))
        << binary;

    TTestRVData d(style.get());
    // Given no binary flag in either pass: how the data is stored is learnt from the record
    // itself.
    d.RVFOptions = rvfoLoadBack;
    TRVBackground read(true);
    QByteArray copy = bytes;
    QBuffer b(&copy);
    b.open(QIODevice::ReadOnly);
    TColor color = clNone;
    ASSERT_TRUE(LoadRVFFromStream(d, b, color, &read, nullptr)) << binary;
    EXPECT_EQ(color, clYellow);
    EXPECT_EQ(read.Style, bsTiled);
    ASSERT_NE(read.Image, nullptr);
    EXPECT_EQ(read.Image->ClassName(), QStringLiteral("TBitmap"));
    EXPECT_EQ(read.Image->SaveToBytes(), pictureBytes);
    EXPECT_EQ(d.ItemCount(), 1);

    // Appending takes the picture, but the style and colour stay the document's.
    TRVBackground appended(false);
    appended.Style = bsCentered;
    // The load has read the buffer to its end, so it is rewound for the append.
    b.seek(0);
    // Reset so that a colour written by the append would be noticed.
    color = clNone;
    ASSERT_TRUE(AppendRVFFromStream(d, b, 0, color, &appended)) << binary;
    EXPECT_EQ(color, clNone);
    EXPECT_EQ(appended.Style, bsCentered);
    ASSERT_NE(appended.Image, nullptr);
    EXPECT_EQ(appended.Image->SaveToBytes(), pictureBytes);
  }
  // A background without a picture, or with an empty one, writes no data lines.
  s.RVFOptions = rvfoSaveBack;
  TRVBackground empty(true);
  empty.Style = bsStretched;
  // Zero data lines and -1 in the third place mark a record without a picture; 1 is bsStretched
  // and 255 is clRed.
  EXPECT_TRUE(Save(s, &empty, nullptr, clRed).contains("-7 0 -1 0 0 0 1 255\r\n"));
}

// Takes one good stream and spoils one spot in it per case. Damaged picture data costs the picture
// and a warning, an unknown class refuses the stream unless told to ignore it, and bad digits
// refuse it without a warning.
TEST(RVFReader, BadBackgroundPicturesLeaveTheDocument) {
  auto style = MakeStyle(1, 1);
  style->TextStyles().Items(0)->Unicode = false;
  TTestRVData s(style.get());
  AddText(s, "x", 0, 0);
  TRVBackground saved(false);
  saved.Style = bsCentered;
  saved.Image = std::make_unique<TBitmap>(QImage(2, 2, QImage::Format_RGB32));
  s.RVFOptions = rvfoSaveBack;
  const QByteArray bytes = Save(s, &saved);
  struct Case {
    const char* name;
    // Every occurrence of from is replaced. 424D is the "BM" that opens a bitmap file, written as
    // hexadecimal digits.
    QByteArray from, to;
    TRVFOptions options;
    bool ok;
    TRVFWarnings warnings;
  } cases[] = {
      {"damaged bytes", "424D", "0000", rvfoLoadBack, true, rvfwInvalidPicture},
      {"unknown class", "TBitmap", "TSomething", rvfoLoadBack, false, rvfwUnknownPicFmt},
      {"unknown class, ignored", "TBitmap", "TSomething", rvfoLoadBack | rvfoIgnoreUnknownPicFmt, true,
       rvfwUnknownPicFmt},
      {"not hexadecimal", "424D", "XX4D", rvfoLoadBack, false, 0},
      {"not asked for", "TBitmap", "TSomething", 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QByteArray changed = bytes;
    changed.replace(c.from, c.to);
    TTestRVData d(style.get());
    d.RVFOptions = c.options;
    TRVBackground read(false);
    EXPECT_EQ(Load(d, changed, nullptr, &read), c.ok);
    EXPECT_EQ(d.RVFWarnings, c.warnings);
    // Holds for all cases, accepted or not: no half-read picture is left in the background.
    EXPECT_EQ(read.Image, nullptr);
    if (c.ok) {
      EXPECT_EQ(d.ItemCount(), 1);
    }
  }
}

TEST(RVFReader, StylesInOtherUnitsAreConvertedOrTakeOverTheUnits) {
  auto twips = MakeStyle(1, 1);
  // Converted before the values are set, so the numbers below are twips: 1440 is one inch.
  twips->ConvertToDifferentUnits(rvstuTwips);
  twips->TextStyles().Items(0)->Unicode = false;
  twips->TextStyles().Items(0)->CharSpacing = 30;
  twips->ParaStyles().Items(0)->LeftIndent = 1440;
  twips->ParaStyles().Items(0)->SetSpaceBefore(300);
  TTestRVData s(twips.get());
  s.RVFOptions = rvfoSaveTextStyles | rvfoSaveParaStyles;
  AddText(s, "x", 0, 0);
  const QByteArray bytes = Save(s);

  // What the pixel style sheet gets: the same styles brought to pixels.
  auto expected = MakeStyle(1, 1);
  // The numbers copied next are twips, so the sheet must be in twips first; the conversion back to
  // pixels then scales them once.
  expected->ConvertToDifferentUnits(rvstuTwips);
  expected->TextStyles().AssignFrom(twips->TextStyles());
  expected->ParaStyles().AssignFrom(twips->ParaStyles());
  expected->ConvertToDifferentUnits(rvstuPixels);
  // Shows that the conversion changes the number; otherwise the two outcomes below could not be
  // told apart.
  ASSERT_NE(expected->ParaStyles().Items(0)->LeftIndent, 1440);

  for (bool canChange : {false, true}) {
    auto pixels = MakeStyle(1, 1);
    TTestRVData d(pixels.get());
    // With the option the sheet changes to the units of the stream and takes the numbers as they
    // are. Without it the sheet keeps pixels, and the numbers are converted with a warning.
    d.RVFOptions = canChange ? TRVFOptions(rvfoCanChangeUnits) : 0u;
    ASSERT_TRUE(Load(d, bytes)) << canChange;
    if (canChange) {
      EXPECT_EQ(pixels->Units, rvstuTwips);
      EXPECT_EQ(d.RVFWarnings, 0u);
      EXPECT_EQ(WriteStyleCollection(pixels->ParaStyles()), WriteStyleCollection(twips->ParaStyles()));
      EXPECT_EQ(WriteStyleCollection(pixels->TextStyles()), WriteStyleCollection(twips->TextStyles()));
    } else {
      EXPECT_EQ(pixels->Units, rvstuPixels);
      EXPECT_EQ(d.RVFWarnings, TRVFWarnings(rvfwConvUnits));
      EXPECT_EQ(WriteStyleCollection(pixels->ParaStyles()), WriteStyleCollection(expected->ParaStyles()));
      EXPECT_EQ(WriteStyleCollection(pixels->TextStyles()), WriteStyleCollection(expected->TextStyles()));
    }
  }
}

// Items carry lengths in the units of the stream they were written in; read into a style sheet of the other
// units, a picture, a line and a label come back the size they were, both ways. A document written not as a
// root (a fragment, a note's text) tells its units as well, so that it reads back on its own at its size.
TEST(RVFReader, ItemLengthsAreBroughtToTheStyleSheetsUnits) {
  auto twips = MakeStyle(1, 1);
  twips->ConvertToDifferentUnits(rvstuTwips);
  auto pixels = MakeStyle(1, 1);
  struct Lengths {
    int ImageWidth, Spacing, LineWidth, MinWidth;
  };
  // Adds a picture, a line and a label in this order; the read function below casts items 0, 1 and
  // 2 by position.
  auto fill = [](TTestRVData& d, const Lengths& l) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    auto picture = std::make_unique<TRVGraphicItemInfo>(&d, std::make_unique<TBitmap>(image), rvvaBaseline);
    picture->ImageWidth = l.ImageWidth;
    picture->Spacing = l.Spacing;
    picture->ParaNo = 0;
    d.AddItemAsIsR("p", std::move(picture));
    d.AddBreakEx(l.LineWidth, rvbsLine, clBlue);
    auto label = std::make_unique<TRVLabelItemInfo>(&d, 0, QStringLiteral("label"));
    label->SetMinWidth(l.MinWidth);
    label->ParaNo = 0;
    d.AddItemAsIsR("l", std::move(label));
    d.RVFOptions = rvfoSavePicturesBody;
  };
  // The casts are unchecked, so the caller first makes sure that there are three items.
  auto read = [](TTestRVData& d) {
    return Lengths{static_cast<TRVGraphicItemInfo*>(d.GetItem(0))->ImageWidth,
                   static_cast<TRVGraphicItemInfo*>(d.GetItem(0))->Spacing,
                   static_cast<TRVBreakItemInfo*>(d.GetItem(1))->LineWidth,
                   static_cast<TRVLabelItemInfo*>(d.GetItem(2))->MinWidth()};
  };
  // At 96 pixels an inch a pixel is 1440 / 96 = 15 twips: 150 / 15 = 10, 45 / 15 = 3 and 720 / 15
  // = 48. All are whole multiples, so neither direction has to round.
  const Lengths inTwips{1440, 150, 45, 720}, inPixels{96, 10, 3, 48};
  struct Case {
    const char* name;
    TRVStyle* from;
    Lengths written;
    TRVStyle* to;
    Lengths expected;
    bool root = true;
  } cases[] = {
      {"twips into pixels", twips.get(), inTwips, pixels.get(), inPixels},
      {"pixels into twips", pixels.get(), inPixels, twips.get(), inTwips},
      {"twips into twips", twips.get(), inTwips, twips.get(), inTwips},
      {"twips not as root into twips", twips.get(), inTwips, twips.get(), inTwips, false},
      {"twips not as root into pixels", twips.get(), inTwips, pixels.get(), inPixels, false},
  };
  // The expected pixels are worked out for this resolution, so the test stops here on another one.
  ASSERT_EQ(TRVStyle::GetAsDifferentUnitsOf(twips.get(), 1440, rvstuPixels), 96) << "a screen of 96 pixels an inch";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTestRVData source(c.from);
    fill(source, c.written);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(SaveRVFToStreamEx(source, out, rvfss_Full, clNone, nullptr, nullptr, c.root));
    const QByteArray bytes = out.data();
    TTestRVData target(c.to);
    ASSERT_TRUE(Load(target, bytes));
    ASSERT_EQ(target.ItemCount(), 3);
    const Lengths got = read(target);
    EXPECT_EQ(got.ImageWidth, c.expected.ImageWidth);
    EXPECT_EQ(got.Spacing, c.expected.Spacing);
    EXPECT_EQ(got.LineWidth, c.expected.LineWidth);
    EXPECT_EQ(got.MinWidth, c.expected.MinWidth);
    // The warning tells of a conversion, so it must be absent where both sheets use the same
    // units. Other warnings are masked out.
    EXPECT_EQ(target.RVFWarnings & rvfwConvUnits, c.from == c.to ? 0u : uint32_t(rvfwConvUnits));
  }
}

// A horizontal line whose header ends before its colour, style and width (as older streams wrote it) is a
// line of one pixel in the colour of text style 0, whatever units the stream and the style sheet are in.
TEST(RVFReader, AHorizontalLineWithoutItsTailIsOnePixelThickInEveryUnits) {
  const struct {
    const char* name;
    // Spells out the units record: 0 for pixels and 1 for twips.
    QByteArray unitsRecord;
  } streams[] = {{"no units record", ""}, {"pixels", "-9 1 0 0 0 0 9\r\n0\r\n"}, {"twips", "-9 1 0 0 0 0 9\r\n1\r\n"}};
  for (const auto& s : streams)
    for (const TRVStyleUnits units : {rvstuPixels, rvstuTwips}) {
      SCOPED_TRACE(testing::Message() << s.name << " into " << (units == rvstuPixels ? "pixels" : "twips"));
      auto style = MakeStyle(1, 1);
      style->ConvertToDifferentUnits(units);
      TTestRVData d(style.get());
      // The header stops after six numbers and announces no lines, so thickness, colour and style
      // all have to come from defaults.
      ASSERT_TRUE(Load(d, "-8 1 3 1\r\n" + s.unitsRecord + "-1 0 0 0 0 0\r\n"));
      ASSERT_EQ(d.ItemCount(), 1);
      const auto* line = static_cast<const TRVBreakItemInfo*>(d.GetItem(0));
      EXPECT_EQ(style->GetAsPixels(line->LineWidth), 1);
      // The thickness is kept in the units of the sheet: a sheet in twips must hold one pixel's
      // worth of twips, not the number 1.
      EXPECT_EQ(line->LineWidth, style->PixelsToUnits(1));
      EXPECT_EQ(line->Color, clNone);
      EXPECT_EQ(line->Style, rvbsLine);
    }
}

// Checkpoints of a read: a -2 record waits for the next item read; what is left after the last item stays
// pending only where the read ended the document; a document's own pending checkpoint stays its last.
TEST(RVFReader, CheckpointsOfAReadStayWhereTheyWereRead) {
  // Paired with the next stream, it puts the checkpoint behind or in front of the one item, which
  // is what decides who may take it.
  const QByteArray xThenCheckpoint = "-8 1 3 1\r\n0 1 0 0 0 0\r\nx\r\n-2 1 0 0 0 0\r\nafter\r\n";
  const QByteArray checkpointThenX = "-8 1 3 1\r\n-2 1 0 0 0 0\r\nbefore\r\n0 1 0 0 0 0\r\nx\r\n";
  struct Case {
    const char* name;
    QByteArray stream;
    // Chooses insertion behind both existing items instead of between them.
    bool atEnd;
    bool ownPending;  // the document has a pending checkpoint "own" before the read
    const char* onX;  // the checkpoint the read item got ("" none)
    const char* pending;  // the document's pending checkpoint afterwards ("" none)
    // Counts attached and pending checkpoints together. In the fourth case "own" was waiting at
    // the end and goes to "x", so "before" finds no place and the count is 1.
    int cpCount;
  } cases[] = {
      {"trailing record mid-document", xThenCheckpoint, false, false, "", "", 0},
      {"trailing record at the end", xThenCheckpoint, true, false, "", "after", 1},
      {"record mid-document with one of the document's own", checkpointThenX, false, true, "before", "own", 2},
      {"record at the end with one of the document's own", checkpointThenX, true, true, "own", "", 1},
      {"trailing record at the end with one of the document's own", xThenCheckpoint, true, true, "own", "after",
       2},
      {"trailing record mid-document with one of the document's own", xThenCheckpoint, false, true, "", "own",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto style = MakeStyle(1, 1);
    TTestRVData d(style.get());
    d.AddNLATag("A", 0, 0, int32_t{0});
    d.AddNLATag("B", 0, 0, int32_t{0});
    // Added after "A" and "B", so it has no item yet and stays pending.
    if (c.ownPending) d.AddNamedCheckpointExTag(QStringLiteral("own"), false, int32_t{0});
    QByteArray bytes = c.stream;
    QBuffer b(&bytes);
    b.open(QIODevice::ReadOnly);
    TColor color = clNone;
    // 1 lies between "A" and "B", 2 behind both; the item read ends up at this same index.
    const int index = c.atEnd ? 2 : 1;
    ASSERT_TRUE(InsertRVFFromStream(d, b, index, color, nullptr, nullptr, false));
    ASSERT_EQ(d.ItemCount(), 3);
    ASSERT_EQ(d.GetItemTextA(index), "x");
    const TRVCPInfo* onX = d.GetItem(index)->Checkpoint;
    EXPECT_EQ(onX ? onX->Name : QString(), QLatin1String(c.onX));
    EXPECT_EQ(d.NotAddedCP ? d.NotAddedCP->Name : QString(), QLatin1String(c.pending));
    EXPECT_EQ(d.CPCount, c.cpCount);
    // The chain holds the attached checkpoints in item order.
    int chained = 0;
    for (const TRVCPInfo* cp = d.FirstCP; cp; cp = cp->Next) ++chained;
    // The chain holds attached checkpoints and NotAddedCP is kept outside it, so the two together
    // must agree with CPCount.
    EXPECT_EQ(chained + (d.NotAddedCP ? 1 : 0), c.cpCount);
    // The next appended item takes what is pending, and nothing else.
    d.AddNLATag("C", 0, 0, int32_t{0});
    const TRVCPInfo* onC = d.GetItem(3)->Checkpoint;
    EXPECT_EQ(onC ? onC->Name : QString(), QLatin1String(c.pending));
  }
}

// Text of a style protected against RVF insertion stays out of what an editor inserts; other reads take it.
TEST(RVFReader, ProtectedTextStaysOutOfAnEditorsInsertion) {
  // The first record uses style 0 and the second style 1, the one to be protected below.
  const QByteArray stream = "-8 1 3 1\r\n0 1 0 0 0 0\r\nfree\r\n1 1 0 0 0 0\r\nkept out\r\n";
  for (bool editFlag : {false, true}) {
    SCOPED_TRACE(editFlag ? "editor's insertion" : "insertion");
    auto style = MakeStyle(2, 1);
    style->TextStyles().Items(1)->Protection = {rvprRVFInsertProtect};
    TTestRVData d(style.get());
    QByteArray bytes = stream;
    QBuffer b(&bytes);
    b.open(QIODevice::ReadOnly);
    TColor color = clNone;
    // The last argument says that an editor is inserting. The call succeeds in both passes:
    // leaving protected text out is not an error.
    ASSERT_TRUE(InsertRVFFromStream(d, b, 0, color, nullptr, nullptr, false, editFlag));
    QStringList texts;
    for (int i = 0; i < d.ItemCount(); ++i) texts << d.GetItemTextW(i);
    EXPECT_EQ(texts, editFlag ? QStringList{"free"} : QStringList({"free", "kept out"}));
  }
}

// Tab stops are kept sorted by position: every copy, merge and load must keep them so, or Find, the next tab
// and the comparison of equal styles go wrong.
TEST(RVFReader, TabStopsComeBackSortedFromASaveAndReload) {
  auto source = MakeStyle(1, 2);
  TParaInfo* para = source->ParaStyles().Items(1);
  for (int pos : {10, 20, 30}) para->Tabs.Add()->SetPosition(pos);
  TTestRVData s(source.get());
  s.RVFOptions = rvfoSaveTextStyles | rvfoSaveParaStyles;
  // Uses paragraph style 1, the one with the tabs.
  AddText(s, "x", 0, 1);
  const QByteArray bytes = Save(s);

  for (TRVFReaderStyleMode mode : {rvf_sInsertMerge, rvf_sInsertMap}) {
    SCOPED_TRACE(int(mode));
    class TModeData : public TTestRVData {
     public:
      using TTestRVData::TTestRVData;
      TRVFReaderStyleMode Mode = rvf_sInsertMerge;
      // Overrides the paragraph styles alone; the text styles are read in the base class's mode.
      TRVFReaderStyleMode GetRVFParaStylesReadMode() override { return Mode; }
    };
    auto target = MakeStyle(1, 1);
    TModeData d(target.get());
    d.Mode = mode;
    ASSERT_TRUE(Load(d, bytes));
    ASSERT_EQ(d.ItemCount(), 1);
    // Looked up through the item, because the two modes may put the style under different numbers.
    const TParaInfo* read = target->ParaStyles().Items(d.GetItem(0)->ParaNo);
    ASSERT_EQ(read->Tabs.Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(read->Tabs.Items(i)->Position(), 10 * (i + 1));
    // Find gives the index of a position, which relies on the sorted order.
    EXPECT_EQ(read->Tabs.Find(10), 0);
    EXPECT_TRUE(read->Tabs.IsEqual(para->Tabs));
  }

  // The copies the style sheet makes by itself: Assign, AddFrom into a list with tabs of its own.
  TRVTabInfos copy;
  copy.Assign(para->Tabs);
  EXPECT_TRUE(copy.IsEqual(para->Tabs));
  TRVTabInfos merged;
  // 25 falls between two of the copied stops, so adding them at the end would give 25, 10, 20, 30
  // where 10, 20, 25, 30 is wanted.
  merged.Add()->SetPosition(25);
  merged.AddFrom(para->Tabs);
  ASSERT_EQ(merged.Count(), 4);
  // Strictly rising, so a position held twice would fail as well.
  for (int i = 1; i < 4; ++i) EXPECT_LT(merged.Items(i - 1)->Position(), merged.Items(i)->Position());
}
