/*
 * Checks tabs, horizontal lines, text runs and the misspelling underline through layout, painting,
 * RVF records and RTF output. Layout calls fill a TRVDrawLineInfo, while the painting tests fill
 * one by hand and then read single pixels of a small image. A fake graphic interface gives fixed
 * text metrics, so the expected sizes and positions are exact numbers. Colours handed to the
 * library have red in the low byte but pixels are read back as 0xRRGGBB, so 0x0000FF is painted
 * and found as 0xFF0000.
 */
#include "richtext/document/rvtextitem.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvfakegraphic.h"
#include "richtext/document/rvdrawlineinfo.h"
#include "richtext/document/rvwordpaint.h"
#include "richtext/style/rvoutput.h"
#include "rvtestdata.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rv;
using tavrino::rv::test::MakeStyle;
using tavrino::rv::test::TTestRVData;

namespace {

using tavrino::rv::TCanvas;  // the rich-text canvas, not the platform one it builds on

// A document over a style sheet that measures with the fake fixed-metric interface, and a white image.
class RVTextItems : public ::testing::Test {
 protected:
  RVTextItems() : style(MakeStyle(2, 1)), data(style.get()), image(100, 30, QImage::Format_RGB32) {
    auto fake = std::make_unique<TRVFakeGraphicInterface>();
    // The raw pointer is taken before ownership moves to the style sheet. Tests use it to change
    // the metrics and to read the recorded text calls, so it is valid only while the style sheet
    // keeps this interface.
    gi = fake.get();
    style->SetGraphicInterface(std::move(fake));
    image.fill(Qt::white);
    canvas = std::make_unique<TCanvas>(&image);
  }

  // Reads one pixel as 0xRRGGBB; the mask drops the alpha byte. Each call replaces the canvas, so
  // pen settings made earlier are gone afterwards and a reference to the old canvas must not be
  // kept across it.
  QRgb Pixel(int x, int y) {
    canvas.reset();  // ends the painter so the image holds everything drawn
    QRgb p = image.pixel(x, y) & 0xFFFFFF;
    canvas = std::make_unique<TCanvas>(&image);
    return p;
  }

  // Returns the RVF record of one item: a header line, then one line for each extra property. The
  // paragraph number passed here becomes the third field of the header.
  QByteArray Saved(TCustomRVItemInfo& item, int paraNo = 0) {
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    item.SaveRVF(b, &data, 0, paraNo, {}, nullptr, false);
    return b.data();
  }

  // The order of these members matters: data is built from the raw style pointer and the canvas
  // paints on the image, so each is declared after what it uses and destroyed before it.
  std::unique_ptr<TRVStyle> style;
  TTestRVData data;
  TRVFakeGraphicInterface* gi = nullptr;
  QImage image;
  std::unique_ptr<TCanvas> canvas;
};

TEST_F(RVTextItems, HorizontalLineBand) {
  struct Case {
    const char* name;
    TRVStyleUnits units;
    int lineWidth;
    bool device;  // a 192-dpi device
    int height, desc, width;
  } cases[] = {
      {"3 pixels", rvstuPixels, 3, false, 11, 5, 190},
      {"1 pixel", rvstuPixels, 1, false, 11, 5, 190},
      {"11 pixels", rvstuPixels, 11, false, 11, 5, 190},
      {"24 pixels", rvstuPixels, 24, false, 25, 12, 190},
      {"45 twips are 3 pixels", rvstuTwips, 45, false, 11, 5, 190},
      {"360 twips are 24 pixels", rvstuTwips, 360, false, 25, 12, 190},
      {"3 pixels on a device", rvstuPixels, 3, true, 21, 10, 180},
      {"24 pixels on a device", rvstuPixels, 24, true, 49, 24, 180},
  };
  // The expected height is odd, so that the line has a middle row: 11 at least, and 25 for a
  // 24-pixel line. The descent is half of it rounded down, 25 / 2 = 12. On the 192-dpi device
  // sizes double first, so 24 becomes 48 and the height 49, while the free space taken from the
  // width of 200 grows from 10 to 20.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // LineWidth is read in the units of the style sheet. At 15 twips to the pixel, 45 twips are 3
    // pixels and 360 twips are 24.
    style->Units = c.units;
    TRVBreakItemInfo line(&data);
    line.LineWidth = c.lineWidth;
    TRVDrawLineInfo dli;
    TRVScreenAndDevice sad;
    sad.ppixDevice = sad.ppiyDevice = 192;
    // Both start at -1, so a result of 0 proves that the call wrote it.
    int hShift = -1, desc = -1;
    line.OnDocWidthChange(200, dli, false, *canvas, &data, c.device ? &sad : nullptr, hShift, desc, false, false,
                          false);
    EXPECT_EQ(dli.Height, c.height);
    EXPECT_EQ(dli.Width, c.width);
    EXPECT_EQ(desc, c.desc);
    EXPECT_EQ(hShift, 0);
  }
}

TEST_F(RVTextItems, TabTakesTheFontHeight) {
  data.AddNLATag("a", 0, 0, int32_t{0});
  data.AddTab(1, -1);
  TCustomRVItemInfo* tab = data.GetItem(1);
  TRVDrawLineInfo dli;
  // A leftover width that the layout call must overwrite with 0.
  dli.Width = 77;
  int hShift = -1, desc = -1;
  tab->OnDocWidthChange(200, dli, false, *canvas, &data, nullptr, hShift, desc, false, false, false);
  EXPECT_EQ(dli.Height, gi->Ascent + gi->Descent);
  EXPECT_EQ(desc, gi->Descent);
  EXPECT_EQ(dli.Width, 0);

  // New metrics after the first layout show that the height is measured on each call and not
  // remembered: 20 + 6 = 26.
  gi->Ascent = 20;
  gi->Descent = 6;
  tab->OnDocWidthChange(200, dli, false, *canvas, &data, nullptr, hShift, desc, false, false, false);
  EXPECT_EQ(dli.Height, 26);
  EXPECT_EQ(desc, 6);

  EXPECT_TRUE(tab->GetBoolValue(rvbpDrawingChangesFont));
  EXPECT_TRUE(tab->GetBoolValue(rvbpAlwaysInText));
  EXPECT_FALSE(tab->GetBoolValue(rvbpFullWidth));
  EXPECT_FALSE(tab->GetBoolValueEx(rvbpPrintToBMP, style.get()));
  EXPECT_EQ(tab->AsText(0, &data, {}, false, true, 0), "\t");
}

TEST_F(RVTextItems, HorizontalLinePainting) {
  TRVBreakItemInfo line(&data);
  line.LineWidth = 3;
  line.Color = clNone;  // the colour of text style 0
  style->TextStyles().Items(0)->Color = 0x0000FF;
  TRVDrawLineInfo dli;
  dli.Width = 80;
  dli.Height = 11;
  style->InactiveSelColor = clNone;
  // The box starts at row 5 and is 11 high, so its middle row is 5 + 11 / 2 = 10 and a 3-pixel
  // line covers rows 9 to 11. The right edge is exclusive: column 89 is painted and column 90 is
  // not.
  line.PaintFullWidth(10, 90, 5, *canvas, rvidsSelected, *style, QRect(), dli, 0, 0, nullptr);
  const QRgb red = 0xFF0000;
  // The band is three rows centred on the middle of the box, from the left edge up to the right one.
  EXPECT_EQ(Pixel(50, 10), red);
  EXPECT_EQ(Pixel(50, 9), red);
  EXPECT_EQ(Pixel(50, 11), red);
  EXPECT_EQ(Pixel(10, 10), red);
  EXPECT_EQ(Pixel(89, 10), red);
  EXPECT_EQ(Pixel(9, 10), 0xFFFFFFu);
  EXPECT_EQ(Pixel(90, 10), 0xFFFFFFu);
  // No selection frame in a colour of none.
  EXPECT_EQ(Pixel(50, 8), 0xFFFFFFu);
  EXPECT_EQ(Pixel(50, 12), 0xFFFFFFu);

  // Without the focus flag the selection frame takes the inactive colour. It lies just outside the
  // band, on rows 8 and 12.
  style->InactiveSelColor = 0x00FF00;
  line.PaintFullWidth(10, 90, 5, *canvas, rvidsSelected, *style, QRect(), dli, 0, 0, nullptr);
  EXPECT_EQ(Pixel(50, 8), 0x00FF00u);
  EXPECT_EQ(Pixel(50, 12), 0x00FF00u);
  style->SelColor = 0xFF0000;  // blue, used only while the control has the focus
  line.PaintFullWidth(10, 90, 5, *canvas, rvidsSelected | rvidsControlFocused, *style, QRect(), dli, 0, 0, nullptr);
  EXPECT_EQ(Pixel(50, 8), 0x0000FFu);

  // A 3-D frame: shadow on the top and left, face on the bottom and right, nothing inside.
  line.Style = rvbs3d;
  // The box below starts at row 14, so its middle is row 19 and a width of 4 puts the frame on
  // rows 17 to 20, with row 18 inside it. These rows are still white from the earlier painting, so
  // a white pixel there means that nothing was drawn.
  line.LineWidth = 4;
  TRVDrawLineInfo box;
  box.Width = 40;
  box.Height = 11;
  line.PaintFullWidth(50, 90, 14, *canvas, 0, *style, QRect(), box, 0, 0, nullptr);
  EXPECT_NE(Pixel(60, 17), 0xFFFFFFu);
  EXPECT_EQ(Pixel(60, 18), 0xFFFFFFu);
  EXPECT_NE(Pixel(60, 20), 0xFFFFFFu);
  EXPECT_NE(Pixel(60, 20), Pixel(60, 17));
  EXPECT_EQ(Pixel(60, 20), Pixel(89, 18));
  line.Style = rvbsLine;
  line.LineWidth = 3;

  // Scrolled by the extra offsets.
  line.Color = 0x000000;
  // The extra offset is subtracted from the position: 5 - (-10) = 15, which moves the middle row
  // from 10 to 20.
  line.PaintFullWidth(10, 90, 5, *canvas, 0, *style, QRect(), dli, 0, -10, nullptr);
  EXPECT_EQ(Pixel(50, 20), 0u);
}

TEST_F(RVTextItems, PrintedLineIsCentredAsOnScreen) {
  TRVBreakItemInfo line(&data, 5, rvbsLine, 0x000000);
  TRVDrawLineInfo dli;
  dli.Width = 60;
  dli.Height = 11;
  TRVScreenAndDevice sad;
  line.Print(*canvas, 20, 4, 80, false, false, &sad, dli, nullptr, rvcmColor, &data);
  // Centre 4 + 5 = 9, five rows 7 to 11.
  for (int y = 7; y <= 11; ++y) EXPECT_EQ(Pixel(40, y), 0u) << y;
  EXPECT_EQ(Pixel(40, 6), 0xFFFFFFu);
  EXPECT_EQ(Pixel(40, 12), 0xFFFFFFu);
  // The box starts at column 20 and is 60 wide, so column 79 is the last one painted.
  EXPECT_EQ(Pixel(79, 9), 0u);
  EXPECT_EQ(Pixel(80, 9), 0xFFFFFFu);
}

TEST_F(RVTextItems, TabLeaderAndBackground) {
  style->TextStyles().Items(0)->BackColor = 0x00FFFF;  // yellow
  data.AddTab(0, 0);
  auto* tab = static_cast<TRVTabItemInfo*>(data.GetItem(0));
  tab->Leader = QStringLiteral(".");
  TRVDrawLineInfo dli;
  dli.Width = 40;
  dli.Height = 13;
  tab->Paint(0, 0, *canvas, 0, dli, &data);
  // One leader width stays free at each end: copies at 8, 16 and 24 of 40.
  std::vector<int> xs;
  // The fake interface records each text call with its position. Only calls that draw the leader
  // count here.
  for (const auto& call : gi->TextCalls)
    if (call.Text == ".") xs.push_back(call.X);
  EXPECT_EQ(xs, (std::vector<int>{8, 16, 24}));
  // The background fills the whole width of the tab, including the ends that the leader leaves
  // free, and stops at column 40.
  EXPECT_EQ(Pixel(2, 5), 0xFFFF00u);
  EXPECT_EQ(Pixel(36, 5), 0xFFFF00u);
  EXPECT_EQ(Pixel(45, 5), 0xFFFFFFu);

  // A leader that measures nothing draws nothing.
  gi->TextCalls.clear();
  gi->CharWidth = 0;
  tab->Paint(0, 0, *canvas, 0, dli, &data);
  EXPECT_TRUE(gi->TextCalls.empty());
}

TEST_F(RVTextItems, TabArrowWhenSpecialCharactersShow) {
  style->TextStyles().Items(0)->Color = 0x0000FF;
  data.AddTab(0, 0);
  TRVDrawLineInfo dli;
  dli.Width = 40;
  dli.Height = 13;
  data.GetItem(0)->Paint(0, 0, *canvas, 0, dli, &data);
  EXPECT_EQ(Pixel(20, 6), 0xFFFFFFu);
  // The arrow is centred in the 40 by 13 box: (40 - 10) / 2 = 15 is its left end, 25 its right
  // end, and 13 / 2 puts it on row 6. The paint without the option, just above, left that row
  // white.
  data.GetItem(0)->Paint(0, 0, *canvas, rvidsShowSpecialCharacters, dli, &data);
  // Arrow of 10 pixels ending at x 25 on the middle row, head pointing right.
  EXPECT_EQ(Pixel(20, 6), 0xFF0000u);
  EXPECT_EQ(Pixel(24, 6), 0xFF0000u);
  EXPECT_EQ(Pixel(23, 5), 0xFF0000u);
  EXPECT_EQ(Pixel(24, 9), 0xFFFFFFu);
  EXPECT_EQ(Pixel(26, 6), 0xFFFFFFu);
}

TEST_F(RVTextItems, TabRecord) {
  style->TextStyles().Items(1)->StyleName = QStringLiteral("Heading \"1\"");
  style->ParaStyles().Items(0)->StyleName = QStringLiteral("P");
  TRVTabItemInfo tab(&data);
  tab.FTextStyleNo = 1;
  tab.Leader = QStringLiteral("-");
  tab.Hint = QStringLiteral("lost");
  tab.ItemOptions = rvioSameAsPrev;
  tab.Tag = int32_t{4};
  // The header starts with the item kind -12 and the number of extra lines, and ends with the tag
  // 4 and the text style 1. The count stays 0 because neither the hint nor the leader of a tab is
  // written to the record.
  EXPECT_EQ(Saved(tab), "-12 0 0 1 0 4 1\r\n");
  // With this option the paragraph and text styles are written as quoted names instead of numbers,
  // and a quote inside a name is doubled.
  data.RVFOptions = rvfoUseStyleNames;
  EXPECT_EQ(Saved(tab), "-12 0 \"P\" 1 0 4 \"Heading \"\"1\"\"\"\r\n");

  struct Case {
    const char* name;
    const char* tail;
    bool ok;
    int styleNo;
    bool nameUsed;
  } cases[] = {
      {"number", "1", true, 1, false},
      {"name", "\"Heading \"\"1\"\"\"", true, 1, true},
      {"unknown name", "\"Nope\"", true, 0, true},
      {"empty keeps the style", "", true, 7, false},
      {"malformed number", "1x", false, 7, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRVTabItemInfo read(&data);
    // Style 7 stands for "unchanged". It survives an empty tail, which is accepted, and a
    // malformed one, which is refused, while an unknown name is accepted and falls back to style
    // 0.
    read.FTextStyleNo = 7;
    QByteArrayView p(c.tail);
    bool nameUsed = false;
    EXPECT_EQ(read.ReadRVFHeaderTail(p, &data, true, nameUsed), c.ok);
    EXPECT_EQ(read.FTextStyleNo, c.styleNo);
    EXPECT_EQ(nameUsed, c.nameUsed);
    EXPECT_TRUE(read.Leader.isEmpty());
  }
}

TEST_F(RVTextItems, HorizontalLineRecord) {
  TRVBreakItemInfo line(&data, 3, rvbs3d, clNone);
  // The tail holds colour, line style and width: clNone is written as 536870911, rvbs3d as 2 and
  // the width as 3.
  EXPECT_EQ(Saved(line, 5), "-1 0 5 0 0 0 536870911 2 3\r\n");
  line.Hint = QStringLiteral("h");
  line.Hidden = true;
  line.ItemOptions = rvioSameAsPrev | rvioGroupWithNext;
  // The second field now counts the two property lines that follow the header. The options field
  // is 1 for rvioSameAsPrev alone; rvioGroupWithNext adds nothing to it.
  EXPECT_EQ(Saved(line), "-1 2 0 1 0 0 536870911 2 3\r\nhint=h\r\nhidden=1\r\n");

  struct Case {
    const char* name;
    TRVStyleUnits units;
    const char* tail;
    bool ok;
    TColor color;
    TRVBreakStyle lineStyle;
    int width;
  } cases[] = {
      {"three numbers", rvstuPixels, "255 4 7", true, 255, rvbsDashed, 7},
      {"empty: a 1-pixel line of text colour", rvstuPixels, "", true, clNone, rvbsLine, 1},
      {"empty in twips", rvstuTwips, "", true, clNone, rvbsLine, 15},
      {"two numbers", rvstuPixels, "255 4", false, 9, rvbsRectangle, 9},
      {"not a number", rvstuPixels, "255 x 7", false, 9, rvbsRectangle, 9},
      {"style out of range", rvstuPixels, "255 5 7", false, 9, rvbsRectangle, 9},
      {"negative style", rvstuPixels, "255 -1 7", false, 9, rvbsRectangle, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    style->Units = c.units;
    // The item starts with values that no good row expects, so a refused tail shows that nothing
    // was changed. In "255 x 7" even the valid colour before the bad field must not be kept.
    TRVBreakItemInfo read(&data, 9, rvbsRectangle, 9);
    QByteArrayView p(c.tail);
    bool nameUsed = false;
    EXPECT_EQ(read.ReadRVFHeaderTail(p, &data, true, nameUsed), c.ok);
    EXPECT_EQ(read.Color, c.color);
    EXPECT_EQ(read.Style, c.lineStyle);
    EXPECT_EQ(read.LineWidth, c.width);
  }
}

TEST_F(RVTextItems, HorizontalLineAsTextAndUnits) {
  TRVBreakItemInfo line(&data);
  line.LineWidth = 1;
  // A 1-pixel line becomes a hyphen and a thicker one an equals sign. The first argument is the
  // number of characters, and 0 still gives one.
  EXPECT_EQ(line.AsText(0, &data, {}, false, true, 0), "-");
  line.LineWidth = 2;
  EXPECT_EQ(line.AsText(10, &data, {}, false, true, 0), "==========");
  line.LineWidth = 3;
  line.ConvertToDifferentUnits(rvstuTwips, style.get(), false);
  EXPECT_EQ(line.LineWidth, 45);
  EXPECT_TRUE(line.GetBoolValue(rvbpFullWidth));
  EXPECT_TRUE(line.GetBoolValue(rvbpIgnorePara));
  EXPECT_TRUE(line.GetBoolValueEx(rvbpActualPrintSize, style.get()));
  EXPECT_FALSE(line.GetBoolValueEx(rvbpPrintToBMP, style.get()));
}

TEST_F(RVTextItems, TextRunJumpQueries) {
  // Only text style 1 is a jump, so the two runs differ in their answers through the style they
  // use and not through anything set on the items.
  style->TextStyles().Items(1)->Jump = true;
  data.AddNLATag("a", 0, 0, int32_t{0});
  data.AddNLATag("b", 1, -1, int32_t{0});
  EXPECT_FALSE(data.GetItem(0)->GetBoolValueEx(rvbpJump, style.get()));
  EXPECT_TRUE(data.GetItem(1)->GetBoolValueEx(rvbpJump, style.get()));
  EXPECT_TRUE(data.GetItem(1)->GetBoolValueEx(rvbpAllowsFocus, style.get()));
  EXPECT_TRUE(data.GetItem(0)->GetBoolValueEx(rvbpActualPrintSize, style.get()));
  EXPECT_TRUE(data.GetItem(0)->GetBoolValueEx(rvbpPrintToBMP, style.get()));

  TRVTextItemInfo text(&data);
  // The tail of a text run is its quoted hint. A doubled quote is read as one quote, and the byte
  // 1 stands for a carriage return.
  QByteArrayView p("\"a \"\"hint\"\"\x01\"");
  bool used = false;
  EXPECT_TRUE(text.ReadRVFHeaderTail(p, &data, true, used));
  EXPECT_EQ(text.Hint, "a \"hint\"\r");
}

// Colour table of RTF output: every colour gets index 3.
class TFakeRTFTables : public TCustomRVRTFTables {
 public:
  std::vector<TColor> Added;
  void ClearColors() override {}
  void ClearFonts() override {}
  void AddColor(TColor color) override { Added.push_back(color); }
  int AddFontFromStyle(const TCustomRVFontInfo&) override { return 0; }
  int AddFontFromStyleEx(const TCustomRVFontInfo&, TRVFontInfoProperties, bool) override { return 0; }
  int AddFont(const TFont&) override { return 0; }
  // The same index for whatever colour is asked, so a 0 in the output shows that the writer did
  // not take its index from the table.
  int GetColorIndex(TColor) const override { return 3; }
  int GetFontStyleIndex(const TCustomRVFontInfo&) const override { return 0; }
  int GetFontIndex(const TFont&) const override { return 0; }
};

TEST_F(RVTextItems, RTFOutput) {
  TFakeRTFTables tables;
  // Writes one item as RTF at a given table nesting level; hiddenParent says that the item lies
  // inside something hidden.
  auto rtf = [&](TCustomRVItemInfo& item, int level, bool hiddenParent) {
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    item.SaveRTF(b, {}, &data, 0, level, tables, nullptr, nullptr, nullptr, hiddenParent);
    return b.data();
  };
  TRVTabItemInfo tab(&data);
  EXPECT_EQ(rtf(tab, 0, false), "\\tab ");
  // Hidden text is put in a group with \v, whether the item or its parent is hidden. The closing
  // brace ends the control word there, so the space that follows \tab in the plain form is not
  // needed.
  EXPECT_EQ(rtf(tab, 0, true), "{\\v\\tab}");
  tab.Hidden = true;
  EXPECT_EQ(rtf(tab, 0, false), "{\\v\\tab}");

  TRVBreakItemInfo line(&data, 2, rvbsLine, 0x0000FF);
  line.FillRTFTables(tables, nullptr, &data);
  EXPECT_EQ(tables.Added, std::vector<TColor>{0x0000FF});
  // RTF has the line as the bottom border of an empty paragraph in a tiny font. The border width
  // is in twips, so 2 pixels give \brdrw30, and the last \pard keeps the border from passing to
  // the next paragraph.
  EXPECT_EQ(rtf(line, 0, false), "\\pard\\plain\\fs6\\brdrb\\brdrs\\brdrw30\\brdrcf3\\par\\pard");
  EXPECT_EQ(rtf(line, 1, true),
            "{\\v\\pard\\intbl\\itap1\\plain\\fs6\\brdrb\\brdrs\\brdrw30\\brdrcf3\\par\\pard\\intbl\\itap1}");
  line.Color = clNone;
  // A line without a colour of its own gets index 0, the automatic colour of RTF. At level 2 the
  // nesting is written as \itap2 without \intbl, unlike level 1.
  EXPECT_EQ(rtf(line, 2, false), "\\pard\\itap2\\plain\\fs6\\brdrb\\brdrs\\brdrw30\\brdrcf0\\par\\pard\\itap2");
}

TEST_F(RVTextItems, MisspelledWordZigzag) {
  style->LiveSpellingColor = 0x0000FF;
  canvas->Pen.Color = 0x00FF00;
  TRVWordMisspellPainter painter(1, 3);
  TRVDrawLineInfo dli;
  painter.Draw(*canvas, dli, &data, QRect(10, 10, 10, 5), 0);
  // This must be checked before the first call of Pixel, which replaces the canvas together with
  // its pen.
  EXPECT_EQ(canvas->Pen.Color, 0x00FF00);  // the pen is given back
  // The zigzag goes 2 pixels right and 2 down or up at each step, between rows 13 and 15: (10,
  // 13), (12, 15), (14, 13). The pixel at (10, 15), below the first peak, therefore stays white.
  EXPECT_EQ(Pixel(10, 13), 0xFF0000u);
  EXPECT_EQ(Pixel(12, 15), 0xFF0000u);
  EXPECT_EQ(Pixel(14, 13), 0xFF0000u);
  EXPECT_EQ(Pixel(10, 15), 0xFFFFFFu);
  // Too narrow for two points: nothing.
  painter.Draw(*canvas, dli, &data, QRect(40, 10, 1, 5), 0);
  EXPECT_EQ(Pixel(40, 13), 0xFFFFFFu);
}

}  // namespace
