// Rich text to LED bitmaps: pages packed one area high, strips with gap and copies, the two routes and
// the character layout of the text route.
#include "ledscreen/render/richtextrender.h"

#include <gtest/gtest.h>

#include <QDir>
#include <functional>
#include <set>

#include "ledscreen/base/pixels.h"
#include "ledscreen/base/textout.h"
#include "ledscreen/render/richedithost.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvpictures.h"
#include "richtext/document/rvrectitem.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtable.h"
#include "richtext/viewer/daruzade.h"
#include "richtext/viewer/rvrvdata.h"
#include "testsupport.h"

using namespace tavrino;

namespace {

constexpr QRgb kLit = 0xFFFFFFFFu, kDark = 0xFF000000u;

// A bitmap of full-width white bars on black, one per (top, height).
QImage Bars(int width, int height, const std::vector<std::pair<int, int>>& bars) {
  // Bars must lie inside the image, since setPixel does not clip. Bars that touch merge into one
  // run in LitRuns: (0, 16) and (16, 16) read back as "0-31".
  QImage img = BlackImage(width, height);
  for (auto [top, h] : bars)
    for (int y = top; y < top + h; ++y)
      for (int x = 0; x < width; ++x) img.setPixel(x, y, kLit);
  return img;
}

// Runs of lit rows as "first-last".
std::vector<std::string> LitRuns(const QImage& img) {
  std::vector<std::string> runs;
  int y = 0;
  // The mask drops the alpha byte, so an opaque black dot counts as dark and a dot of another
  // colour as lit.
  auto lit = [&](int row) {
    for (int x = 0; x < img.width(); ++x)
      if ((img.pixel(x, row) & 0xFFFFFF) != 0) return true;
    return false;
  };
  while (y < img.height()) {
    if (!lit(y)) {
      ++y;
      continue;
    }
    const int start = y;
    while (y < img.height() && lit(y)) ++y;
    // When the inner loop stops, y is one past the run, hence y - 1. A bar of 5 rows from row 2
    // gives "2-6".
    runs.push_back(std::to_string(start) + "-" + std::to_string(y - 1));
  }
  return runs;
}

// The hidden panel with four text styles (red, green bold, red 16 pt, blue) and the four alignments.
struct THostDoc {
  THostDoc() {
    rv::TRVStyle& s = host.rvs();
    auto& texts = s.TextStyles();
    while (texts.Count() < 4) texts.Add();
    // TColor keeps red in the low byte and blue in the high one, so 0x0000FF is red here, while
    // the QRgb values read from images have red as 0xFFFF0000.
    const TColor colours[] = {0x0000FF, 0x00FF00, 0x0000FF, 0xFF0000};
    for (int i = 0; i < 4; ++i) {
      rv::TFontInfo* f = texts.Items(i);
      f->FontName = QStringLiteral("宋体");
      f->Size = i == 2 ? 16 : 12;
      f->Charset = 134;
      f->Color = colours[i];
      f->BackColor = clBlack;
      f->Style = i == 1 ? fsBold : 0;
    }
    auto& paras = s.ParaStyles();
    while (paras.Count() < 4) paras.Add();
    // These indexes are what the tests pass to Add as para: 0 left, 1 centred, 2 right, 3
    // justified.
    paras.Items(0)->Alignment = rv::rvaLeft;
    paras.Items(1)->Alignment = rv::rvaCenter;
    paras.Items(2)->Alignment = rv::rvaRight;
    paras.Items(3)->Alignment = rv::rvaJustify;
  }
  // A para of 0 or more starts a new paragraph with that style; -1 continues the paragraph before
  // it. Returning the object lets a test chain its items.
  THostDoc& Add(const QString& text, int style, int para) {
    host.rve().RVData->AddNL(text, style, para);
    return *this;
  }
  rv::TCustomDaruZade& Formatted() {
    // Formatting runs on every call, so items added or a direction changed since the last call are
    // taken into account. Call it after the last change and before rendering.
    host.rve().Format();
    return host.rve();
  }
  QSize Extent(const QString& text, int style) {
    // One dot is enough because the image just carries a canvas to measure with. Expected sizes
    // come from here and not from constants, so the tests follow whatever font the machine
    // supplies for the style.
    QImage m = BlackImage(1, 1);
    TLEDCanvas c(m);
    ApplyFontInfo(c, *host.rvs().TextStyles().Items(style));
    return GetTextSizeW(c, text);
  }
  TRichEditHost host;
};

// QRect's right and bottom are inclusive, hence <=. Parts of the rectangle outside the image are
// skipped, and an empty rectangle gives false.
bool HasLitPixel(const QImage& img, const QRect& r) {
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (img.rect().contains(x, y) && (img.pixel(x, y) & 0xFFFFFF) != 0) return true;
  return false;
}

// The layout is a tree: the root's entries are lines, and a line's entries are its characters.
// at() throws on a bad index, but the entry must hold a list, as the pointer is dereferenced
// unchecked.
const TTxtInfo& LineOf(const TTxtInfo& root, size_t i) { return *root.FItems.at(i).List(); }

}  // namespace

TEST(RichTextPages, LineBarsArePackedIntoPagesOneAreaHigh) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> bars;  // lines filled completely
    int total, area;
    std::vector<int> pageTops;
    int rows;
    std::vector<std::string> runs;
  };
  // In the tall-line case the 10-dot lines sit in 16-dot pages with a margin of (16 - 10) / 2 = 3,
  // giving rows 3-12 and 32 + 3 = 35 to 44. The middle page is filled from 16 to 31.
  const Case cases[] = {
      // Two 32-dot lines in 40: each page holds one line, centred.
      {"two lines", {{0, 32}, {32, 32}}, 64, 40, {0, 32}, 80, {"4-35", "44-75"}},
      {"fits at once", {{0, 16}, {16, 16}}, 32, 40, {0}, 40, {"4-35"}},
      // A line taller than the area gets a page of its own, cut to the area height.
      {"tall line", {{0, 10}, {10, 40}, {50, 10}}, 60, 16, {0, 10, 50}, 48, {"3-12", "16-31", "35-44"}},
  };
  for (const Case& c : cases) {
    std::vector<int> tops;
    for (auto [top, h] : c.bars) tops.push_back(top);
    BreakLinesIntoPages(tops, c.total, c.area);
    EXPECT_EQ(tops, c.pageTops) << c.name;
    QImage bitmap = Bars(8, c.total, c.bars);
    // PackPages rewrites both arguments: the bitmap becomes whole pages and the tops become
    // positions in it. The source tops therefore have to be checked before this call.
    PackPages(tops, bitmap, c.area, clBlack);
    EXPECT_EQ(bitmap.height(), c.rows) << c.name;
    EXPECT_EQ(LitRuns(bitmap), c.runs) << c.name;
    std::vector<int> outTops;
    // After packing, page n starts at n times the area height, so the two-line case goes from
    // source tops 0 and 32 to 0 and 40.
    for (int y = 0; y < c.rows; y += c.area) outTops.push_back(y);
    EXPECT_EQ(tops, outTops) << c.name;
  }
  std::vector<int> one{0};
  BreakLinesIntoPages(one, 500, 16);
  EXPECT_EQ(one, std::vector<int>{0}) << "fewer than two lines stay as they are";
}

TEST(RichTextStrips, GapAndCopiesFollowTheStrip) {
  struct Case {
    const char* name;
    int columns, area, percent;
    int width;
  };
  // Copies are added until the strip is at least as long as the area: 20 columns grow through 40
  // and 60 to 80, the first length not below 64. The gap belongs to the repeated piece, so 36
  // columns become 72.
  const Case cases[] = {
      {"as long as the area", 64, 64, 10, 70},  // 6 black columns, no copy
      {"short, no gap", 20, 64, 0, 80},         // four copies
      {"halves to even", 65, 65, 10, 71},       // 6.5 -> 6
      {"gap then copies", 30, 64, 10, 72},      // 30 + 6 = 36, two copies
  };
  for (const Case& c : cases) {
    QImage strip = BlackImage(c.columns, 4);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < c.columns; ++x) strip.setPixel(x, y, kLit);
    // The gap is a percentage of the area, not of the strip: 10 percent of 64 is 6.4, rounded to
    // 6. The last argument makes the strip grow in width.
    AppendGapAndTile(strip, c.area, RoundHalfEven(c.area * c.percent / 100.0), true);
    EXPECT_EQ(strip.width(), c.width) << c.name;
    EXPECT_EQ(strip.height(), 4) << c.name;
  }
  QImage strip = BlackImage(64, 2);
  strip.fill(kLit);
  // A fully lit strip of the area's length gets no copy, so columns 64 to 69 are purely the gap
  // and must be black.
  AppendGapAndTile(strip, 64, 6, true);
  for (int x = 64; x < 70; ++x) EXPECT_EQ(strip.pixel(x, 0), kDark) << x;

  QImage tiled = BlackImage(20, 1);
  tiled.setPixel(0, 0, kLit);
  AppendGapAndTile(tiled, 64, 0, true);
  // With no gap, copies start 20 columns apart, so the one lit dot at column 0 comes back at 20,
  // 40 and 60.
  for (int x : {0, 20, 40, 60}) EXPECT_EQ(tiled.pixel(x, 0), kLit) << x;
  QImage empty;
  AppendGapAndTile(empty, 64, 6, true);
  EXPECT_TRUE(empty.isNull()) << "an empty strip is neither padded nor tiled";

  const QImage ten = Bars(5, 10, {{0, 10}});
  // The pairs are alignment and first lit row for a 10-row strip in 16 rows: 1 centres it at (16 -
  // 10) / 2 = 3, 2 puts it at the bottom at 16 - 10 = 6, and 0 leaves it at the top.
  for (auto [align, row] : {std::pair{1, 3}, {2, 6}, {0, 0}}) {
    QImage placed;
    PlaceStrip(placed, ten, 16, clBlack, align, true);
    EXPECT_EQ(placed.size(), QSize(5, 16));
    EXPECT_EQ(LitRuns(placed), std::vector<std::string>{std::to_string(row) + "-" + std::to_string(row + 9)})
        << "align " << align;
  }
  QImage vertical;
  // With the last argument false the area size applies to the width: 4 columns become 10 and the 7
  // rows along the strip stay.
  PlaceStrip(vertical, BlackImage(4, 7), 10, clBlack, 1, false);
  EXPECT_EQ(vertical.size(), QSize(10, 7));
}

TEST(RichTextPixels, LineGapCropsAndRightColumn) {
  // The first bar ends at row 6 and the second begins at row 11, which leaves the 4 dark rows 7 to
  // 10.
  EXPECT_EQ(MeasureLineGap(Bars(4, 30, {{2, 5}, {11, 4}})), 4);
  EXPECT_EQ(MeasureLineGap(Bars(4, 30, {{2, 5}})), 0) << "no second run";
  int f = -1, g = -1;
  EXPECT_TRUE(FindLitRows(Bars(4, 30, {{2, 5}, {11, 4}}), f, g));
  // The second value is one past the last lit row: the lower bar covers rows 11 to 14, so 15 is
  // reported. The dark gap between the bars does not end the range.
  EXPECT_EQ(std::pair(f, g), std::pair(2, 15));
  EXPECT_FALSE(FindLitRows(BlackImage(4, 4), f, g));

  QImage box = BlackImage(10, 10);
  box.setPixel(3, 4, kLit);
  box.setPixel(6, 7, kLit);
  // The copy is taken before the crop changes box, so both crops start from the same picture. The
  // dots span columns 3 to 6 and rows 4 to 7: the full crop gives 4 x 4, the row crop keeps all 10
  // columns.
  QImage rows = box;
  CropToContent(box, clBlack);
  EXPECT_EQ(box.size(), QSize(4, 4));
  CropRowsToContent(rows, clBlack);
  EXPECT_EQ(rows.size(), QSize(10, 4));

  QImage table = BlackImage(5, 3);
  // One dot at the top of the last column is lit, and ExtendRightColumn must carry its colour down
  // to the rows below.
  table.setPixel(4, 0, 0xFF0000FFu);
  ExtendRightColumn(table);
  for (int y = 0; y < 3; ++y) EXPECT_EQ(table.pixel(4, y), 0xFF0000FFu);
}

TEST(RichTextRoute, TextOnlyTakesTheTextRouteAndEverythingElseTheReport) {
  QDir().mkpath(test::OutputPath(QString()));
  auto render = [](THostDoc& d, int mode, bool force) {
    QImage out;
    RenderRichTextArea(out, d.Formatted(), 64, 32, mode, force, 0, 0, 1, false);
    return out;
  };
  // Rebuilds the text route from its separate steps: draw the lines, take their tops from the
  // layout, group them into pages, pack the pages. The 64 x 32 area must match the one in render,
  // or the images could not be equal.
  auto textRoute = [](THostDoc& d) {
    QImage out;
    TTxtInfo layout;
    DrawRichTextLines(out, layout, d.Formatted(), 64, false, 0);
    std::vector<int> tops;
    for (const TTxtEntry& e : layout.FItems) tops.push_back(e.List()->FInfo.FPos.y());
    BreakLinesIntoPages(tops, out.height(), 32);
    PackPages(tops, out, 32, clBlack);
    return out;
  };
  auto report = [](THostDoc& d) {
    QImage out;
    RenderRichTextByReport(out, d.Formatted(), 64, 32, 0, 0, 1);
    return out;
  };

  THostDoc text;
  text.Add(QStringLiteral("欢迎光临本店"), 0, 0).Add(QStringLiteral("LED"), 1, 1);
  const QImage viaText = render(text, 0, false);
  EXPECT_EQ(viaText, textRoute(text));
  // This inequality gives the other checks their meaning: if both routes drew this text alike,
  // equality with one of them would not show which was taken.
  EXPECT_NE(viaText, report(text));
  EXPECT_EQ(render(text, 0, true), report(text)) << "the force flag";

  THostDoc rtl;
  rtl.Add(QStringLiteral("abc def"), 0, 0);
  // The text itself is plain Latin, so the document's direction is the one thing here that can
  // send it to the report.
  rtl.host.rve().SetBiDiMode(rv::rvbdRightToLeft);
  EXPECT_EQ(render(rtl, 0, false), report(rtl)) << "right to left";

  THostDoc picture;
  picture.Add(QStringLiteral("图"), 0, 0);
  QImage dots(6, 6, QImage::Format_RGB32);
  dots.fill(qRgb(255, 255, 0));
  auto png = std::make_unique<rv::TPngImage>();
  png->Assign(rv::TBitmap(dots));
  // The picture is moved into the document, so png is empty afterwards. Paragraph -1 keeps the
  // picture on the line of the character before it.
  picture.host.rve().RVData->AddPictureEx("", std::move(png), -1, rv::rvvaBaseline);
  const QImage viaReport = render(picture, 0, false);
  EXPECT_EQ(viaReport, report(picture)) << "a picture";
  viaReport.save(test::OutputPath(QStringLiteral("richtext_route_picture.png")));

  // A continuous strip of a document with a picture and no table keeps its content.
  QImage strip;
  RenderRichTextArea(strip, picture.Formatted(), 64, 32, rmHorizontalStrip, false, 0, 0, 1, false);
  ASSERT_FALSE(strip.isNull());
  EXPECT_GE(strip.width(), 64);
  EXPECT_TRUE(HasLitPixel(strip, strip.rect()));
  // The picture is 6 dots wide, so lit bounds wider than that cannot come from the picture alone.
  EXPECT_TRUE(LitBounds(strip, clBlack).width() > 6) << "the picture and the text";
}

// A colour font's glyphs (emoji the fallback finds) in a subtitle or a cool word come out in the text's
// colour on every route, as every other glyph: the card and the preview get no smoothed, coloured dots.
TEST(RichTextRoute, AColourFontsGlyphsAreDrawnInTheTextColourOnEveryRoute) {
  if (test::ColourFontFamily().isEmpty())
    GTEST_SKIP() << "no colour font here: install fonts-noto-color-emoji or name a colour font file in "
                    "TAVRINO_COLOUR_FONT";
  // Each group of four escaped bytes is one character outside the basic plane, which a QString
  // stores as two QChars. Code that steps through the text by QChar must keep such a pair
  // together.
  const QString text = QString::fromUtf8("A\xF0\x9F\xA6\x84\xF0\x9F\xA7\xA1\xF0\x9F\x9A\x80");
  const auto colours = [](const QImage& img) {
    std::set<QRgb> found;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) found.insert(img.pixel(x, y) | 0xFF000000u);
    return found;
  };
  // The set must match exactly: black and the red of style 0. A third colour would mean smoothing
  // or the font's own colours, and black alone would mean that nothing was drawn.
  const std::set<QRgb> redOnBlack{0xFF000000u, 0xFFFF0000u};
  const struct {
    const char* Route;
    std::function<QImage(THostDoc&)> Render;
  } routes[] = {
      {"text", [](THostDoc& d) {
         QImage out;
         RenderRichTextArea(out, d.Formatted(), 200, 32, rmPages, false, 0, 0, 1, false);
         return out;
       }},
      {"report", [](THostDoc& d) {
         QImage out;
         RenderRichTextArea(out, d.Formatted(), 200, 32, rmPages, true, 0, 0, 1, false);
         return out;
       }},
      {"panel pages", [](THostDoc& d) {
         // SaveToBitmap takes no background argument and a new host has clWindow, so black is set
         // here to give this route the same two expected colours as the others.
         d.host.SetBackGroundColor(clBlack);
         d.Formatted();
         QImage out;
         d.host.SaveToBitmap(out, 200, 32, true);
         return out;
       }},
  };
  for (const auto& r : routes) {
    SCOPED_TRACE(r.Route);
    // A new document for each route keeps one route's settings, such as the panel's background,
    // from reaching the next.
    THostDoc d;
    d.Add(text, 0, 0);
    const QImage out = r.Render(d);
    ASSERT_FALSE(out.isNull());
    EXPECT_EQ(colours(out), redOnBlack) << colours(out).size() << " colours";
  }
}

TEST(RichTextRoute, SaveToBitmapListsLineTopsOrPageTops) {
  THostDoc text;
  text.Add(QStringLiteral("第一行"), 0, 0).Add(QStringLiteral("第二行"), 0, 0).Add(QStringLiteral("第三行"), 0, 0);
  text.host.rve().Format();
  QImage bitmap;
  // With false as the last argument the list holds the top of each line, unrelated to the area
  // height of 16: three lines of height h give 0, h and 2h.
  const QStringList lines = text.host.SaveToBitmap(bitmap, 64, 16, false);
  const int h = text.Extent(QStringLiteral("第"), 0).height();
  EXPECT_EQ(lines, (QStringList{QStringLiteral("0"), QString::number(h), QString::number(2 * h)}));

  QImage pages;
  // With true the list holds page tops in the finished bitmap, so the expected values are the
  // multiples of 16 below its height.
  const QStringList tops = text.host.SaveToBitmap(pages, 64, 16, true);
  ASSERT_FALSE(pages.isNull());
  EXPECT_EQ(pages.height() % 16, 0) << "padded to whole pages";
  QStringList expected;
  for (int y = 0; y < pages.height(); y += 16) expected << QString::number(y);
  EXPECT_EQ(tops, expected);
  // An area height of 0 has no pages, so the result must be an empty list.
  EXPECT_TRUE(text.host.SaveToBitmap(pages, 64, 0, true).isEmpty());
}

// The last page of a picture made through the report is as high as its text with the margins: the tails of
// its last line's letters stay, as a page drawn whole shows them.
TEST(RichTextRoute, SaveToBitmapKeepsTheLastLineWhole) {
  // One line makes the first page also the last; three lines put other text before the last one.
  for (const int lines : {1, 3}) {
    SCOPED_TRACE(lines);
    THostDoc text;
    for (int k = 0; k < lines; ++k) text.Add(QStringLiteral("gpqy"), 0, 0);
    text.host.SetBackGroundColor(clBlack);
    text.host.rve().Format();
    QImage pages;
    text.host.SaveToBitmap(pages, 64, 32, true);
    QImage whole;
    // The reference is drawn by force through the report on one page of 32 dots for each line, so
    // no page break can cut a letter's tail.
    RenderRichTextArea(whole, text.host.rve(), 64, 32 * lines, rmPages, true, 0, 0, 0, false);
    const std::vector<std::string> wholeRuns = LitRuns(whole);
    ASSERT_EQ(wholeRuns.size(), size_t(lines));
    const std::vector<std::string> pageRuns = LitRuns(pages);
    ASSERT_EQ(pageRuns.size(), size_t(lines));
    // Heights are compared, not positions, as the two pictures may place the lines differently. A
    // run "4-35" gives 35 - 4 + 1 = 32.
    auto height = [](const std::string& run) {
      const size_t dash = run.find('-');
      return std::stoi(run.substr(dash + 1)) - std::stoi(run.substr(0, dash)) + 1;
    };
    for (int k = 0; k < lines; ++k) EXPECT_EQ(height(pageRuns[size_t(k)]), height(wholeRuns[size_t(k)])) << k;
  }
}

TEST(RichTextLines, LinesAreAlignedAndEveryDrawnCharacterRecorded) {
  THostDoc d;
  d.Add(QStringLiteral("中 文"), 0, 1)      // centred, with a blank
      .Add(QStringLiteral("左对齐"), 1, 3)  // justified
      .Add(QStringLiteral("右"), 0, 2);     // right
  QImage bitmap;
  TTxtInfo layout;
  DrawRichTextLines(bitmap, layout, d.Formatted(), 100, false, 0);
  bitmap.save(test::OutputPath(QStringLiteral("richtext_lines.png")));
  ASSERT_EQ(layout.FItems.size(), 3u);
  EXPECT_EQ(layout.FItems[0].Name, QStringLiteral("中 文"));
  const QSize zhong = d.Extent(QStringLiteral("中"), 0), blank = d.Extent(QStringLiteral(" "), 0);
  // The blank counts towards the width, and the second character is taken to be as wide as the
  // first, both being full-width. A record for the blank is still not expected below.
  const int centredWidth = 2 * zhong.width() + blank.width();
  const TTxtInfo& centred = LineOf(layout, 0);
  EXPECT_EQ(centred.FInfo.FExpand, 1);
  EXPECT_EQ(centred.FInfo.FSize.width(), centredWidth);
  EXPECT_EQ(centred.FInfo.FPos.x(), (100 - centredWidth) / 2);
  EXPECT_EQ(centred.FItems.size(), 2u) << "the blank gets no record";
  // A justified line is recorded with 0 and starts at the left edge; centred lines have 1 and
  // right-aligned ones 2.
  EXPECT_EQ(LineOf(layout, 1).FInfo.FExpand, 0);
  EXPECT_EQ(LineOf(layout, 1).FInfo.FPos.x(), 0);
  const TTxtInfo& right = LineOf(layout, 2);
  EXPECT_EQ(right.FInfo.FExpand, 2);
  EXPECT_EQ(right.FInfo.FPos.x(), 100 - right.FInfo.FSize.width());
  EXPECT_EQ(layout.FInfo.FSize, QSize(100, bitmap.height()));

  std::set<QRgb> colours;
  for (int y = 0; y < bitmap.height(); ++y)
    for (int x = 0; x < bitmap.width(); ++x) colours.insert(bitmap.pixel(x, y));
  // Red and green are the colours of styles 0 and 1, the two used above. A blended edge dot would
  // add a fourth colour and fail the comparison.
  EXPECT_EQ(colours, (std::set<QRgb>{kDark, 0xFFFF0000u, 0xFF00FF00u})) << "no smoothing";
  for (size_t i = 0; i < layout.FItems.size(); ++i) {
    const TTxtInfo& line = LineOf(layout, i);
    for (const TTxtEntry& ch : line.FItems) {
      const TMyFontInfo& r = *ch.Box();
      // A character's position is relative to its line, so the line's own position has to be added
      // before looking in the bitmap.
      EXPECT_TRUE(HasLitPixel(bitmap, QRect(line.FInfo.FPos + r.FPos, r.FSize))) << ch.Name.toStdString();
    }
  }
}

TEST(RichTextLines, LongLinesBreakBetweenCharactersAndNewParagraphsStartLines) {
  THostDoc d;
  d.Add(QStringLiteral("一二三四五六七"), 0, 0).Add(QStringLiteral("八"), 0, 0);
  QImage bitmap;
  TTxtInfo layout;
  const int w = d.Extent(QStringLiteral("一"), 0).width();
  // Three character widths make the seven characters break as 3, 3 and 1. The eighth is a new
  // paragraph and may not fill up the short third line, hence four lines.
  DrawRichTextLines(bitmap, layout, d.Formatted(), 3 * w, false, 0);
  ASSERT_EQ(layout.FItems.size(), 4u);
  EXPECT_EQ(layout.FItems[0].Name, QStringLiteral("一二三"));
  EXPECT_EQ(layout.FItems[2].Name, QStringLiteral("七"));
  EXPECT_EQ(layout.FItems[3].Name, QStringLiteral("八"));
  const int h = d.Extent(QStringLiteral("一"), 0).height();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(LineOf(layout, i).FInfo.FPos.y(), i * h) << i;
  EXPECT_EQ(bitmap.size(), QSize(3 * w, 4 * h));
}

// An empty paragraph is a line of its font's height, as the text output measures an empty text: the
// lines after it keep their place, on the layout and on the LED pages.
TEST(RichTextLines, AnEmptyParagraphKeepsALineOfItsFontsHeight) {
  THostDoc d;
  // The empty paragraph uses the 16-point style, so its height can be told from that of its
  // 12-point neighbours.
  d.Add(QStringLiteral("国"), 0, 0).Add(QString(), 2, 0).Add(QStringLiteral("国"), 0, 0);
  const int h = d.Extent(QStringLiteral("国"), 0).height();
  const int empty = d.Extent(QString(), 2).height();
  EXPECT_EQ(empty, d.Extent(QStringLiteral("国"), 2).height());
  QImage bitmap;
  TTxtInfo layout;
  DrawRichTextLines(bitmap, layout, d.Formatted(), 100, false, 0);
  ASSERT_EQ(layout.FItems.size(), 3u);
  EXPECT_EQ(LineOf(layout, 1).FInfo.FPos.y(), h);
  EXPECT_EQ(LineOf(layout, 2).FInfo.FPos.y(), h + empty);
  EXPECT_EQ(bitmap.height(), 2 * h + empty);
  // On a page as high as the whole text the second line stays below the gap (the page's lit rows are
  // centred, which may move them by a row or two).
  QImage pages;
  // The page height equals the text height exactly, so the three lines fit on one page and their
  // rows can be compared with the layout.
  RenderRichTextArea(pages, d.Formatted(), 100, 2 * h + empty, 0, false, 0, 0, 1, false);
  ASSERT_EQ(pages.height(), 2 * h + empty);
  // Two rows are left out at both ends, from h + 2 to h + empty - 3, to allow for the shift from
  // centring.
  EXPECT_FALSE(HasLitPixel(pages, QRect(0, h + 2, 100, empty - 4)));
  EXPECT_TRUE(HasLitPixel(pages, QRect(0, h + empty, 100, h)));
}

TEST(RichTextLines, SingleLineIsBottomAlignedAndPlacedByTheFirstParagraph) {
  THostDoc d;
  d.Add(QStringLiteral("大"), 2, 1).Add(QStringLiteral("小 x"), 0, -1);
  QImage bitmap;
  TTxtInfo layout;
  // The true argument puts the document on a single line. The items have different sizes, so the
  // line takes the taller one's height.
  DrawRichTextLines(bitmap, layout, d.Formatted(), 200, true, 0);
  ASSERT_EQ(layout.FItems.size(), 1u);
  const TTxtInfo& line = LineOf(layout, 0);
  const QSize big = d.Extent(QStringLiteral("大"), 2), small = d.Extent(QStringLiteral("小"), 0);
  const int width = big.width() + small.width() + d.Extent(QStringLiteral(" "), 0).width() +
                    d.Extent(QStringLiteral("x"), 0).width();
  EXPECT_EQ(line.FInfo.FSize, QSize(width, big.height()));
  EXPECT_EQ(line.FInfo.FExpand, 1);
  EXPECT_EQ(line.FInfo.FPos.x(), (200 - width) / 2);
  ASSERT_EQ(line.FItems.size(), 3u);
  // Record 1 is the first small character: it starts where the big one ends and is lowered by the
  // height difference, so both boxes end on the same row.
  EXPECT_EQ(line.FItems[1].Box()->FPos, QPoint(big.width(), big.height() - small.height()));
  EXPECT_EQ(bitmap.size(), QSize(200, big.height()));
  EXPECT_TRUE(HasLitPixel(bitmap, QRect(line.FInfo.FPos.x(), 0, big.width(), big.height())));
}

TEST(RichTextLines, RotationTurnsEachCharacterAndCentresItInItsLine) {
  THostDoc d;
  d.Add(QStringLiteral("一二"), 0, 0);
  QImage plain, full, turned;
  TTxtInfo a, b, c;
  DrawRichTextLines(plain, a, d.Formatted(), 100, false, 0);
  DrawRichTextLines(full, b, d.Formatted(), 100, false, 360);
  EXPECT_EQ(plain, full) << "360 degrees is no rotation";
  // The records are compared as well as the dots, as a full turn must not change the layout
  // either.
  EXPECT_EQ(a.SaveToString(), b.SaveToString());
  DrawRichTextLines(turned, c, d.Formatted(), 100, false, 90);
  turned.save(test::OutputPath(QStringLiteral("richtext_rotated.png")));
  const TTxtInfo& line = LineOf(c, 0);
  ASSERT_EQ(line.FItems.size(), 2u);
  const TMyFontInfo& yi = *line.FItems[0].Box();
  // "一" is a flat stroke: turned, it stands upright and narrow.
  EXPECT_LT(yi.FSize.width(), yi.FSize.height());
  // The turned box is centred in the height of its line, rounded down by the integer division.
  EXPECT_EQ(yi.FPos.y(), (line.FInfo.FSize.height() - yi.FSize.height()) / 2);
  EXPECT_TRUE(HasLitPixel(turned, QRect(line.FInfo.FPos + yi.FPos, yi.FSize)));
}

TEST(RichTextLines, RightToLeftWordWiderThanTheLineBreaksBetweenCharacters) {
  THostDoc d;
  d.Add(QStringLiteral("abcdefghij kl"), 0, 0);
  d.host.rve().SetBiDiMode(rv::rvbdRightToLeft);
  QImage bitmap;
  TTxtInfo layout;
  // The line is as wide as four letters, so the ten-letter word cannot fit and must be broken
  // inside.
  const int w = d.Extent(QStringLiteral("abcd"), 0).width();
  DrawRichTextLines(bitmap, layout, d.Formatted(), w, false, 0);
  ASSERT_GE(layout.FItems.size(), 3u);
  QString joined;
  for (const TTxtEntry& e : layout.FItems) {
    // The pointer difference gives the entry's index, which LineOf needs; it relies on the items
    // lying in one contiguous vector.
    EXPECT_LE(LineOf(layout, &e - layout.FItems.data()).FInfo.FSize.width(), w) << e.Name.toStdString();
    EXPECT_TRUE(LineOf(layout, &e - layout.FItems.data()).FItems.empty()) << "right-to-left lines keep no records";
    joined += e.Name;
  }
  // Names are joined in layout order, so this also shows that the lines keep the reading order.
  // Blanks are removed because one at a line break may or may not be kept.
  EXPECT_EQ(joined.remove(u' '), QStringLiteral("abcdefghijkl")) << "nothing lost";
  EXPECT_TRUE(HasLitPixel(bitmap, bitmap.rect()));
}

// A moving strip is one line at every area height: paragraphs follow each other along it, never stacked, even
// where two or three of them would fit the area's height (test-output/richtext_report_strip_<height>.png).
TEST(RichTextRoute, ReportStripKeepsEveryParagraphOnOneLineAtEveryHeight) {
  for (const int height : {16, 32, 64, 96}) {
    SCOPED_TRACE(height);
    THostDoc d;
    // The middle paragraph has the green style, so its presence can be proved by colour while the
    // outer two are red.
    d.Add(QStringLiteral("一"), 0, 0).Add(QStringLiteral("二"), 1, 0).Add(QStringLiteral("三"), 0, 0);
    QImage strip;
    RenderRichTextArea(strip, d.Formatted(), 200, height, rmHorizontalStrip, true, 0, 0, 1, false);
    strip.save(test::OutputPath(QStringLiteral("richtext_report_strip_%1.png").arg(height)));
    ASSERT_FALSE(strip.isNull());
    EXPECT_EQ(strip.height(), height);
    std::set<QRgb> colours;
    for (int y = 0; y < strip.height(); ++y)
      for (int x = 0; x < strip.width(); ++x) colours.insert(strip.pixel(x, y));
    EXPECT_TRUE(colours.count(0xFF00FF00u)) << "the second paragraph is on the strip";
    const QRect lit = LitBounds(strip, clBlack);
    const QSize glyph = d.Extent(QStringLiteral("一"), 0);
    // Width and height are needed together: more than two glyph widths rules out stacking, and at
    // most one glyph height rules out a second row.
    EXPECT_GT(lit.width(), 2 * glyph.width()) << "all three characters side by side";
    EXPECT_LE(lit.height(), glyph.height()) << "one row, not the paragraphs stacked";
  }
}

// The report route draws a word broken at a soft hyphen with a hyphen at the line end, as the same word with
// a hyphen typed there (test-output/richtext_report_soft_hyphen.png).
TEST(RichTextRoute, AWordBrokenAtASoftHyphenShowsItsHyphenOnTheLEDPage) {
  auto report = [](const QString& word) {
    THostDoc d;
    d.Add(word, 0, 0);
    QImage out;
    // The word is too wide for 96 dots and has to break. Without a break the soft hyphen would
    // stay invisible and the picture would differ from the typed one.
    RenderRichTextByReport(out, d.Formatted(), 96, 64, 0, 0, 1);
    return out;
  };
  const QImage soft = report(QStringLiteral("Super\u00ADcalifragilistic"));
  const QImage hard = report(QStringLiteral("Super-califragilistic"));
  soft.save(test::OutputPath(QStringLiteral("richtext_report_soft_hyphen.png")));
  ASSERT_FALSE(soft.isNull());
  EXPECT_EQ(soft, hard);
}

TEST(RichTextRoute, StripsRunAlongTheirDirectionWithGapsByRoute) {
  THostDoc d;
  d.Add(QStringLiteral("一二"), 0, 0).Add(QStringLiteral("三"), 1, 0);
  rv::TCustomDaruZade& edit = d.Formatted();
  // All three characters are measured in style 0 to get an upper bound for the strip, so a gap of
  // half the area would show up as extra width.
  const QSize pair = d.Extent(QStringLiteral("一二三"), 0);

  QImage plain, tiled, report;
  RenderRichTextArea(plain, edit, 200, 32, rmHorizontalStrip, false, 50, 0, 1, false);
  // The same call with the last argument true: the strip now has to reach the area's width of 200.
  RenderRichTextArea(tiled, edit, 200, 32, rmHorizontalStrip, false, 50, 0, 1, true);
  RenderRichTextArea(report, edit, 200, 32, rmHorizontalStrip, true, 50, 0, 1, false);
  EXPECT_EQ(plain.height(), 32);
  EXPECT_LE(plain.width(), pair.width()) << "the text route adds no gap unless the area moves on";
  EXPECT_GE(tiled.width(), 200);
  EXPECT_GE(report.width(), 200) << "the report route always adds gap and copies";

  QImage column;
  // For a vertical strip the width stays fixed at 32 and the text runs downwards, so gap and
  // copies add rows.
  RenderRichTextArea(column, edit, 32, 64, rmVerticalStrip, true, 25, 0, 1, false);
  column.save(test::OutputPath(QStringLiteral("richtext_report_column.png")));
  EXPECT_EQ(column.width(), 32);
  EXPECT_GE(column.height(), 64);
  const QRect lit = LitBounds(column, clBlack);
  EXPECT_FALSE(lit.isEmpty());
  EXPECT_GE(column.height() - (lit.bottom() + 1), 1) << "a gap of blank rows after the text";
}

namespace {

// Runs of one colour down column x from row top to row bottom (excluded), as "colour x length".
std::vector<std::string> ColourRuns(const QImage& img, int x, int top, int bottom) {
  std::vector<std::string> runs;
  // The loop header has no step: the inner loop moves y on. It takes at least one row, since a dot
  // equals itself, so the loop ends.
  for (int y = top; y < bottom;) {
    const QRgb c = img.pixel(x, y);
    int n = 0;
    while (y < bottom && img.pixel(x, y) == c) ++y, ++n;
    // The alpha byte is masked off and the colour padded to six digits, so one green row reads
    // "00ff00 x 1" whichever image it came from.
    runs.push_back(QStringLiteral("%1 x %2").arg(c & 0xFFFFFF, 6, 16, QChar(u'0')).arg(n).toStdString());
  }
  return runs;
}

}  // namespace

// A table pasted into the rich-text panel shows on the LED as the panel shows it: a text area as high as the
// panel's text shows the table on one page, every row as high as in the panel, down to its bottom border
// (test-output/richtext_table_<rows>_panel.png beside richtext_table_<rows>_led.png).
TEST(RichTextRoute, ATableIsAsHighOnTheLEDPageAsInThePanel) {
  QDir().mkpath(test::OutputPath(QString()));
  for (const int rows : {1, 3, 8}) {
    SCOPED_TRACE(testing::Message() << rows << " rows");
    THostDoc d;
    rv::TCustomDaruZade& panel = d.host.rve();
    auto owned = std::make_unique<rv::TRVTableItemInfo>(rows, 2, panel.RVData.get());
    // The document takes ownership further down, which empties the unique_ptr. This plain pointer
    // serves to set up the table until then.
    rv::TRVTableItemInfo* t = owned.get();
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < 2; ++c) {
        // The cell is cleared first so that it holds just this one text and its height depends on
        // nothing else.
        t->Cells(r, c)->Clear();
        t->Cells(r, c)->AddNL(QStringLiteral("行%1列%2").arg(r).arg(c), 0, 0);
      }
    // A heading row is set only when another row remains below it, so the one-row table has none.
    t->SetHeadingRowCount(rows > 1 ? 1 : 0);
    t->SetBorderStyle(rv::rvtbColor);
    t->SetCellBorderStyle(rv::rvtbColor);
    t->SetBorderWidth(1);
    t->SetCellBorderWidth(1);
    // The outer border, cell border and table background get different colours, so that ColourRuns
    // can tell them apart in a column of dots.
    t->SetBorderColor(0x00FFFF00);
    t->SetCellBorderColor(0x0000FF00);
    t->SetColor(0x00800000);
    panel.RVData->AddItem(QString(), std::move(owned));
    // The document height and the draw items read next are results of formatting, so this must
    // come after the table is added.
    panel.Format();
    const int width = panel.viewport()->width(), height = panel.RVData->DocumentHeight;
    // The table is the sole item, so the first draw item is its box. This reference points into
    // the panel's own list, so the panel must not be formatted again while it is in use.
    const rv::TRVDrawLineInfo& shown = *(*panel.RVData->DrawItems)[0];
    QImage panelPicture(width, height, QImage::Format_RGB32);
    panelPicture.fill(Qt::black);
    {
      // The inner block destroys the canvas before the picture is saved and read, so that painting
      // on the image has ended by then.
      rv::TCanvas canvas(&panelPicture);
      panel.RVData->PaintTo(canvas, QRect(), false, false, false, false, true, 0, 0, 0, panel.ItemCount() - 1);
    }
    panelPicture.save(test::OutputPath(QStringLiteral("richtext_table_%1_panel.png").arg(rows)));

    QImage led;
    // The area has the panel's width and the document's full height, so the table needs no page
    // break and its rows can be compared one to one.
    RenderRichTextArea(led, panel, width, height, rmPages, false, 0, 0, 1, false);
    led.save(test::OutputPath(QStringLiteral("richtext_table_%1_led.png").arg(rows)));
    ASSERT_EQ(led.size(), QSize(width, height)) << "one page holds the table";
    const QRect table = LitBounds(led, clBlack);
    EXPECT_EQ(table.height(), shown.Height) << "as high as in the panel";
    EXPECT_EQ(table.top(), shown.Top);
    // Down the last column, right of its text: every border, cell and gap as high as in the panel.
    const int x = shown.Left + shown.Width - 6;
    EXPECT_EQ(ColourRuns(led, x, table.top(), table.top() + table.height()),
              ColourRuns(panelPicture, x, shown.Top, shown.Top + shown.Height));
  }
}
