#include "ledscreen/render/getkeyword.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <cmath>
#include <vector>

#include "areatestsupport.h"
#include "ledscreen/base/pixels.h"
#include "ledscreen/base/textout.h"
#include "testsupport.h"

using namespace tavrino;
using tavrino::test::HasLit;
using tavrino::test::MakeFinder;
using tavrino::test::MakeFont;

namespace {

// Measures as the finder's formulas use them, taken from the font itself.
struct Measure {
  explicit Measure(const TFont& AFont) : Metrics(LEDFont(AFont)) {}
  int Width(const QString& s) const { return s.isEmpty() ? 0 : Metrics.horizontalAdvance(s); }
  int LineHeight() const { return Metrics.height(); }
  // How far a text's characters, set one after the other with the spacing after each, take the next one.
  int Advance(const QString& s, int AFontDiv) const {
    int x = 0;
    for (const QChar c : s) x += Width(QString(c)) + AFontDiv;
    return x;
  }
  // The width of a line so set (no spacing after its last character).
  int Line(const QString& s, int AFontDiv) const { return s.isEmpty() ? 0 : Advance(s, AFontDiv) - AFontDiv; }
  QFontMetrics Metrics;
};

struct Found {
  QString KeyWord;
  QPoint Pos;
};

std::vector<Found> Walk(TGetKeyWord& AFinder) {
  std::vector<Found> found;
  for (bool ok = AFinder.FindFirst(); ok; ok = AFinder.FindNext()) found.push_back({AFinder.KeyWord(), AFinder.KeyPos()});
  return found;
}

const TFont kTahoma = MakeFont("Tahoma", 12);

}  // namespace

// Every letter run is reported in order; its x is where its digits start on the line measured with
// the fields as digits ("Digits" is that line written out by hand), centred with FontDiv spacing.
TEST(GetKeyWordTest, WalkReportsEveryLetterRunAtItsDigitPosition) {
  const Measure m(kTahoma);
  constexpr int W = 160, H = 32;
  struct Key {
    const char* Word;
    int Row, Col;
  };
  struct Row {
    const char* Text;
    const char* Digits;  // the reference line with its fields as digits
    int FontDiv;
    std::vector<Key> Keys;
  } rows[] = {
      // The sign takes the room of its glyph where that is wider than a digit (in this font "+" is).
      {"Temp ttt", "Temp +00", 0, {{"Temp", 0, 0}, {"ttt", 0, 5}}},
      // "yyyy" is no field: drawn and measured as written.
      {"Date:yyyy-mm-dd", "Date:yyyy-00-00", 0, {{"Date", 0, 0}, {"yyyy", 0, 5}, {"mm", 0, 10}, {"dd", 0, 13}}},
      {"bb|xx", "000xx", 0, {{"bbb", 0, 0}}},
      {"x:ab|cd", "x:ab|cd", 0, {{"x", 0, 0}, {"abb", 0, 2}}},  // "abb" is no field: measured as written
      {"12|hh", "12|00", 0, {}},  // a bar after digits repeats nothing, and the rest of the line is not read
      {"WW", "00", 0, {{"WW", 0, 0}}},
      {"hh:nn", "00:00", 3, {{"hh", 0, 0}, {"nn", 0, 3}}},
      {"T zzz%", "T +00%", 2, {{"T", 0, 0}, {"zzz", 0, 2}}},
  };
  ASSERT_GT(m.Width(QStringLiteral("+")), m.Width(QStringLiteral("0")));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Text);
    TGetKeyWord finder = MakeFinder(kTahoma, W, H, QString::fromUtf8(row.Text), row.FontDiv);
    const std::vector<Found> found = Walk(finder);
    ASSERT_EQ(found.size(), row.Keys.size());
    const QString digits = QString::fromUtf8(row.Digits);
    const int x0 = int(std::nearbyint((W - m.Line(digits, row.FontDiv)) / 2.0));
    const int posY = int(std::nearbyint((H - m.LineHeight()) / 2.0));
    for (size_t i = 0; i < found.size(); ++i) {
      const Key& k = row.Keys[i];
      EXPECT_EQ(found[i].KeyWord, QString::fromUtf8(k.Word));
      EXPECT_EQ(found[i].Pos.x(), x0 + m.Advance(digits.left(k.Col), row.FontDiv)) << k.Word;
      EXPECT_EQ(found[i].Pos.y(), posY + m.LineHeight() * k.Row) << k.Word;
    }
  }
}

// With spacing, the digits of a keyword at column 0 start where the line starts, as its first character
// would (one spacing further left, the card's digits stood off their place on the design screen).
TEST(GetKeyWordTest, KeywordAtColumnZeroStandsAtTheLinesStart) {
  const Measure m(kTahoma);
  TGetKeyWord finder = MakeFinder(kTahoma, 100, 20, QStringLiteral("ss"), 2);
  ASSERT_TRUE(finder.FindFirst());
  const int x0 = int(std::nearbyint((100 - m.Line(QStringLiteral("00"), 2)) / 2.0));
  EXPECT_EQ(finder.KeyPos().x(), x0);
}

// A run that ends a line is reported when the scan meets the next line's first letter, and the next
// search starts on that letter. Multi-line positions use the keyword's own line; single-line ones
// line 0 for x and still the keyword's row for y.
TEST(GetKeyWordTest, KeywordEndingALineIsReportedAtTheNextLine) {
  const Measure m(kTahoma);
  constexpr int W = 120, H = 64;
  const QString text = QStringLiteral("Time hh\r\nss:nn\nX");
  const int lh = m.LineHeight();
  const int posY = int(std::nearbyint((H - 3 * lh) / 2.0));
  auto x = [&](const QString& digits, int col) {
    return int(std::nearbyint((W - m.Line(digits, 0)) / 2.0)) + m.Advance(digits.left(col), 0);
  };
  for (bool single : {false, true}) {
    SCOPED_TRACE(single ? "single line" : "multi-line");
    TGetKeyWord finder = MakeFinder(kTahoma, W, H, text, 0, single);
    const std::vector<Found> found = Walk(finder);
    ASSERT_EQ(found.size(), 5u);
    const QString line0 = QStringLiteral("Time 00"), line1 = QStringLiteral("00:00");
    const QString ref1 = single ? line0 : line1;
    const QString ref2 = single ? line0 : QStringLiteral("X");
    const std::vector<Found> expected = {
        {QStringLiteral("Time"), {x(line0, 0), posY}},
        {QStringLiteral("hh"), {x(line0, 5), posY}},
        {QStringLiteral("ss"), {x(ref1, 0), posY + lh}},
        {QStringLiteral("nn"), {x(ref1, 3), posY + lh}},
        {QStringLiteral("X"), {x(ref2, 0), posY + 2 * lh}},
    };
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(found[i].KeyWord, expected[i].KeyWord);
      EXPECT_EQ(found[i].Pos, expected[i].Pos) << expected[i].KeyWord.toStdString();
    }
  }
  // The search after "hh" starts at the "s" of the next line, not past it.
  TGetKeyWord finder = MakeFinder(kTahoma, W, H, QStringLiteral("hh\nss"));
  ASSERT_TRUE(finder.FindFirst());
  EXPECT_EQ(finder.KeyWord(), QStringLiteral("hh"));
  ASSERT_TRUE(finder.FindNext());
  EXPECT_EQ(finder.KeyWord(), QStringLiteral("ss"));
  EXPECT_FALSE(finder.FindNext());
  EXPECT_TRUE(finder.KeyWord().isEmpty());
}

// Field keywords are left dark exactly where their digits stand; the static text stands where it stands
// beside the digits. Each template must draw what its twin with the fields as digits draws, with the
// fields' boxes dark (drawn as rounded counts of blanks, the words after a field moved off the digits).
TEST(GetKeyWordTest, FieldKeywordsAreLeftDarkWhereTheirDigitsStand) {
  struct Row {
    const char* Template;
    const char* Twin;  // the fields written as digits
  } rows[] = {
      {"Temp ttt", "Temp ±00"}, {"Date:yyyy-mm-dd", "Date:yyyy-00-00"}, {"bb|xx", "000xx"}, {"bbb|%", "0000%"},
      {"HH:NN", "00:00"},       {"20yy年mm月dd日", "2000年00月00日"},     {"星期ww", "星期00"},
  };
  for (const TFont& font : {kTahoma, MakeFont("宋体", 8), MakeFont("Arial", 10)}) {
    const Measure m(font);
    // A sign field takes the room of the wider of its glyphs and a digit ("±" in a twin).
    QString sign = QStringLiteral("0");
    for (const QString& s : {QStringLiteral("+"), QStringLiteral("-")})
      if (m.Width(s) > m.Width(sign)) sign = s;
    for (int fontDiv : {0, 2}) {
      for (const Row& row : rows) {
        SCOPED_TRACE(font.Name.toStdString() + " " + row.Template + " FontDiv " + std::to_string(fontDiv));
        TGetKeyWord finder = MakeFinder(font, 128, 24, QString::fromUtf8(row.Template), fontDiv);
        const QString twin = QString::fromUtf8(row.Twin).replace(QStringLiteral("±"), sign);
        QImage expected = MakeFinder(font, 128, 24, twin, fontDiv).Bitmap();
        for (const Found& f : Walk(finder)) {
          if (TemplateFieldCodes(f.KeyWord).empty()) continue;
          const bool signed_ = f.KeyWord == u"ttt";
          const int width = signed_ ? m.Advance(sign + QStringLiteral("00"), fontDiv)
                                    : int(f.KeyWord.size()) * (m.Width(QStringLiteral("0")) + fontDiv);
          for (int y = 0; y < expected.height(); ++y)
            for (int x = std::max(f.Pos.x(), 0); x < std::min(f.Pos.x() + width, expected.width()); ++x)
              expected.setPixel(x, y, qRgb(0, 0, 0));
        }
        EXPECT_TRUE(HasLit(finder.Bitmap()));
        EXPECT_EQ(finder.Bitmap(), expected);
      }
    }
  }
  EXPECT_FALSE(HasLit(MakeFinder(kTahoma, 64, 24, QStringLiteral("WW")).Bitmap())) << "WW is a field";
  EXPECT_TRUE(HasLit(MakeFinder(kTahoma, 64, 24, QStringLiteral("yyyy")).Bitmap())) << "yyyy is no field";
}

// What the card shows of a template filled in (the background, each field's glyph at its place) is the
// text written with the digits, dot for dot: dates, times, temperatures and countdowns, one line or
// several, with and without spacing. (The words drifted off the digits: blanks stood for the fields by a
// rounded count, and the glyphs sat lower than the words.)
TEST(GetKeyWordTest, AFilledTemplateIsItsTextWithTheDigits) {
  const TTemplateValues values{QDateTime(QDate(2026, 12, 16), QTime(21, 41, 58)), 15, 23, 47};
  const struct {
    const char* Name;
    const char* Template;
    TTemplateKind Kind;
    const char* Shown;
  } rows[] = {
      {"date", "20yy年mm月dd日", tkClock, "2026年12月16日"},
      {"time", "hh:nn:ss", tkClock, "21:41:58"},
      {"clock lines", "20yy年mm月dd日\r\nhh:nn:ss", tkClock, "2026年12月16日\r\n21:41:58"},
      {"clock line", "20yy-mm-dd  hh时nn分ss秒", tkClock, "2026-12-16  21时41分58秒"},
      {"temperature", "温度 ttt℃湿度 zzz%", tkTemperature, "温度 +23℃湿度 +47%"},
      {"countdown", "还有bb|天", tkCountdown, "还有015天"},
      {"countdown words", "Left bbb| days", tkCountdown, "Left 0015 days"},
  };
  TFont bold = MakeFont("Tahoma", 9);
  bold.Style = fsBold;
  for (const TFont& font : {MakeFont("宋体", 8), MakeFont("宋体", 12), kTahoma, MakeFont("Arial", 10), bold}) {
    for (int fontDiv : {0, 2})
      for (bool singleLine : {false, true})
        for (const auto& row : rows) {
          if (singleLine && QString::fromUtf8(row.Template).contains(u'\n')) continue;
          // The card sets the sign in a digit's room: as in the text only where it is as wide as a digit.
          const Measure m(font);
          if (row.Kind == tkTemperature && m.Width(QStringLiteral("+")) != m.Width(QStringLiteral("0"))) continue;
          SCOPED_TRACE(font.Name.toStdString() + " " + std::to_string(font.Size) + " " + row.Name + " FontDiv " +
                       std::to_string(fontDiv) + (singleLine ? " one line" : ""));
          const QSize area(180, 40);
          const TCardTemplate t =
              BuildCardTemplate(font, fontDiv, singleLine, area, QString::fromUtf8(row.Template), row.Kind);
          const QImage shown = FillCardTemplate(t, font, fontDiv, values);
          const QImage text =
              MakeFinder(font, area.width(), area.height(), QString::fromUtf8(row.Shown), fontDiv, singleLine).Bitmap();
          if (shown != text) {
            shown.save(test::OutputPath(QStringLiteral("getkeyword_filled_template_card.png")));
            text.save(test::OutputPath(QStringLiteral("getkeyword_filled_template_text.png")));
          }
          EXPECT_EQ(shown, text);
        }
  }
}

// The block is centred, lifted by half the empty rows above "高"; with FontDiv each character stands
// alone, FontDiv pixels after the one before.
TEST(GetKeyWordTest, LinesAreCentredAndLiftedByHalfTheGlyphTop) {
  for (const TFont& font : {kTahoma, MakeFont("宋体", 9, clLime)}) {
    SCOPED_TRACE(font.Name.toStdString());
    const Measure m(font);
    constexpr int W = 90, H = 40;
    // The first lit row of "高", found the plain way.
    QImage tall = BlackImage(m.Width(QStringLiteral("高")), m.LineHeight());
    TLEDCanvas tallCanvas(tall);
    tallCanvas.SetFont(font);
    tallCanvas.BrushClear = true;
    tallCanvas.TextOut(0, 0, QStringLiteral("高"));
    const int top = LitBounds(tall, clBlack).top();
    EXPECT_EQ(GlyphTopOffset(font), top);

    const QStringList lines = {QStringLiteral("12"), QStringLiteral("高:7")};
    const int g = int(std::nearbyint((H - 2 * m.LineHeight()) / 2.0));
    const int y0 = g - int(std::nearbyint(top / 2.0));
    for (int fontDiv : {0, 3}) {
      QImage expected = BlackImage(W, H);
      TLEDCanvas canvas(expected);
      canvas.SetFont(font);
      canvas.BrushClear = true;
      for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        int x = int(std::nearbyint((W - m.Line(line, fontDiv)) / 2.0));
        const int y = y0 + i * m.LineHeight();
        for (QChar c : line) {
          canvas.TextOut(x, y, QString(c));
          x += m.Width(QString(c)) + fontDiv;
        }
      }
      EXPECT_EQ(MakeFinder(font, W, H, lines.join(u'\n'), fontDiv).Bitmap(), expected) << "FontDiv " << fontDiv;
    }
  }
}

TEST(GetKeyWordTest, BlankTemplatesDrawAndFindNothing) {
  for (const char* text : {"", "   ", " \r\n\t "}) {
    SCOPED_TRACE(text);
    TGetKeyWord finder;
    finder.SetFont(kTahoma);
    QImage red = BlackImage(20, 10);
    red.fill(ToQColor(clRed));
    finder.SetBitmap(red);
    finder.SetSourceText(QString::fromUtf8(text));
    EXPECT_EQ(finder.Bitmap(), red) << "the bitmap keeps its content";
    EXPECT_FALSE(finder.FindFirst());
    EXPECT_TRUE(finder.KeyWord().isEmpty());
  }
  // Digits and signs alone hold no keyword; a bitmap lower than the text puts the block at the top.
  TGetKeyWord finder = MakeFinder(kTahoma, 40, 4, QStringLiteral("12:30\nss"));
  ASSERT_TRUE(finder.FindFirst());
  EXPECT_EQ(finder.KeyWord(), QStringLiteral("ss"));
  EXPECT_EQ(finder.KeyPos().y(), Measure(kTahoma).LineHeight());
  // An area with no size draws nothing.
  TGetKeyWord empty = MakeFinder(kTahoma, 0, 16, QStringLiteral("hh:nn"));
  EXPECT_TRUE(empty.Bitmap().isNull());
  EXPECT_TRUE(empty.FindFirst());
}

TEST(GetKeyWordTest, DrawsOnlyBlackAndTheFontColour) {
  for (const char* name : {"宋体", "Tahoma"})
    for (int points : {9, 12}) {
      SCOPED_TRACE(std::string(name) + " " + std::to_string(points));
      const TFont font = MakeFont(name, points, clYellow);
      const QImage img = MakeFinder(font, 120, 40, QStringLiteral("时间 hh:nn\r\nTemp 23℃"), 1).Bitmap();
      EXPECT_TRUE(HasLit(img));
      for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
          const TColor c = FromQRgb(img.pixel(x, y)) & 0xFFFFFF;
          ASSERT_TRUE(c == clBlack || c == clYellow) << x << "," << y << " " << std::hex << c;
        }
    }
}

// A line wider than the area starts at its left edge, in the drawing and in the field positions alike,
// so that the beginning stays visible instead of both ends being cut; a line that fits, even one dot
// narrower than the area or exactly as wide, stays centred. In a block, each line decides for itself.
TEST(GetKeyWordTest, ALineWiderThanTheAreaStartsAtItsLeftEdge) {
  const TFont font = MakeFont("宋体", 9);
  const Measure m(font);
  const QString line = QStringLiteral("温度 ttt℃"), digits = QStringLiteral("温度 000℃");

  constexpr int H = 16;
  for (int fontDiv : {0, 1}) {
    const int wide = m.Line(digits, fontDiv);
    struct Row {
      int Width;
      bool Fits;
    } rows[] = {{wide + 9, true}, {wide, true}, {wide / 2, false}, {8, false}};
    for (const Row& row : rows) {
      SCOPED_TRACE("width " + std::to_string(row.Width) + " FontDiv " + std::to_string(fontDiv));
      TGetKeyWord finder = MakeFinder(font, row.Width, H, line, fontDiv);
      const std::vector<Found> found = Walk(finder);
      ASSERT_EQ(found.size(), 1u);
      const int x0 = row.Fits ? int(std::nearbyint((row.Width - wide) / 2.0)) : 0;
      EXPECT_EQ(found[0].Pos.x(), x0 + m.Advance(QStringLiteral("温度 "), fontDiv));
      // Drawn as its twin with digits is, from the same start, the digits left dark.
      QImage expected = MakeFinder(font, row.Width, H, digits, fontDiv).Bitmap();
      const int fieldEnd = std::min(found[0].Pos.x() + 3 * (m.Width(QStringLiteral("0")) + fontDiv), row.Width);
      for (int y = 0; y < H; ++y)
        for (int x = found[0].Pos.x(); x < fieldEnd; ++x) expected.setPixel(x, y, qRgb(0, 0, 0));
      EXPECT_EQ(finder.Bitmap(), expected);
      if (!row.Fits) {
        EXPECT_LE(LitBounds(finder.Bitmap(), clBlack).left(), 1) << "the text's beginning is shown";
      }
    }
  }
  // Two lines: the short one stays centred, the long one starts at the left edge.
  const int W = m.Width(QStringLiteral("温度")) + 4;
  TGetKeyWord block = MakeFinder(font, W, 2 * m.LineHeight(), QStringLiteral("hh\r\n温度 ttt℃"));
  const std::vector<Found> found = Walk(block);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].Pos.x(), int(std::nearbyint((W - m.Line(QStringLiteral("00"), 0)) / 2.0)));
  EXPECT_EQ(found[1].Pos.x(), m.Advance(QStringLiteral("温度 "), 0));
}

// The card draws the countdown digits at the reported positions onto the drawn template. A run of b's
// (with or without its closing bar) is blanked as digits in the drawing, so its position must be measured
// with digits too, or the digits land off their blank and cut into the words around them
// (test-output/getkeyword_countdown_on_card.png: template above, digits written in below).
TEST(GetKeyWordTest, CountdownDigitsFillTheirBlanks) {
  // In this font a blank is exactly half a digit, so the blanks are exactly as wide as the digits.
  const TFont font = MakeFont("宋体", 12);
  const Measure m(font);
  ASSERT_EQ(m.Width(QStringLiteral("0")), 2 * m.Width(QStringLiteral(" ")));
  constexpr int W = 160, H = 20;
  struct Row {
    const char* Text;
    const char* KeyWord;
    int Digits;
  } rows[] = {
      {"还有b|天", "bb", 2},  {"还有bb|天", "bbb", 3}, {"还有bbb|天", "bbbb", 4},
      {"还有b天", "b", 1},    {"还有bbb天", "bbb", 3}, {"bb|天", "bbb", 3},
  };
  QImage sheet = BlackImage(W, H * 2 * int(std::size(rows)));
  int sheetRow = 0;
  {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.Text);
      TGetKeyWord finder = MakeFinder(font, W, H, QString::fromUtf8(row.Text));
      const std::vector<Found> found = Walk(finder);
      ASSERT_EQ(found.size(), 1u);
      EXPECT_EQ(found[0].KeyWord, QString::fromUtf8(row.KeyWord));
      // Where the drawing's blank starts: the digit-wide twin line centred, then past "还有".
      const QString text = QString::fromUtf8(row.Text);
      const qsizetype col = text.indexOf(u'b');
      const QString twin = text.left(col) + QString(row.Digits, u'0') + u'天';
      const int blankStart = int(std::nearbyint((W - m.Line(twin, 0)) / 2.0)) + m.Advance(text.left(col), 0);
      EXPECT_EQ(found[0].Pos.x(), blankStart);
      // As on the card: the digits written in at the position light no dot the template lit.
      const QImage drawn = finder.Bitmap();
      QImage digits = BlackImage(W, H);
      TLEDCanvas canvas(digits);
      canvas.SetFont(MakeFont("宋体", 12, clLime));
      canvas.BrushClear = true;
      for (int i = 0; i < row.Digits; ++i)
        canvas.TextOut(found[0].Pos.x() + i * m.Width(QStringLiteral("0")), found[0].Pos.y(), QStringLiteral("8"));
      int clashes = 0;
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          const bool lit = (FromQRgb(drawn.pixel(x, y)) & 0xFFFFFF) != clBlack;
          const bool digit = (FromQRgb(digits.pixel(x, y)) & 0xFFFFFF) != clBlack;
          clashes += lit && digit;
          if (lit || digit) sheet.setPixel(x, (sheetRow + 1) * H + y, (lit ? drawn : digits).pixel(x, y));
          if (lit && digit) sheet.setPixel(x, (sheetRow + 1) * H + y, qRgb(255, 255, 255));
        }
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) sheet.setPixel(x, sheetRow * H + y, drawn.pixel(x, y));
      sheetRow += 2;
      EXPECT_EQ(clashes, 0) << "digits cut into the template's words";
    }
  }
  sheet.save(test::OutputPath(QStringLiteral("getkeyword_countdown_on_card.png")));
}

namespace {

// A line of plain text as the finder lays it out (centred, characters FontDiv apart, lifted by half the
// glyph top), every letter drawn whatever it spells.
QImage WrittenLine(const TFont& AFont, QSize ASize, const QString& AText, int AFontDiv) {
  const Measure m(AFont);
  QImage image = BlackImage(ASize.width(), ASize.height());
  TLEDCanvas canvas(image);
  canvas.SetFont(AFont);
  canvas.BrushClear = true;
  int x = std::max(0, int(std::nearbyint((ASize.width() - m.Line(AText, AFontDiv)) / 2.0)));
  const int y = int(std::nearbyint((ASize.height() - m.LineHeight()) / 2.0)) -
                int(std::nearbyint(GlyphTopOffset(AFont) / 2.0));
  for (const QChar c : AText) {
    canvas.TextOut(x, y, QString(c));
    x += m.Width(QString(c)) + AFontDiv;
  }
  return image;
}

std::vector<uint8_t> CodesOf(const TCardTemplate& ATemplate) {
  std::vector<uint8_t> codes;
  for (const TTemplateField& f : ATemplate.Fields) codes.push_back(f.Code);
  return codes;
}

}  // namespace

// Keywords are whole letter runs of the area's kind. The user's words keep their letters and stay static
// text whatever they spell ("Pizza" reached the card as "Pizzza", "Lottery" as "Lotttery", the "B" of
// "Gate B" was a day digit, a clock's "ttt" a temperature); fields typed together or right after a word
// stay fields. The card's picture is the text written with the values.
TEST(GetKeyWordTest, TheUsersWordsStayWordsAndEveryFieldStaysAField) {
  const TTemplateValues values{QDateTime(QDate(2026, 12, 16), QTime(21, 41, 58)), 15, 23, 47};
  const struct {
    const char* Format;
    TTemplateKind Kind;
    std::vector<uint8_t> Codes;
    const char* Shown;
  } rows[] = {
      {"Pizza Butter  hh:nn:ss", tkClock, {17, 18, 19, 20, 23, 24}, "Pizza Butter  21:41:58"},
      {"Yyyyy YYYY", tkClock, {11, 12}, "Yyyyy 2026"},
      {"TodayYYYY", tkClock, {}, "TodayYYYY"},
      {"TT ttt B hh:nn", tkClock, {17, 18, 19, 20}, "TT ttt B 21:41"},
      {"YYYYMMDD HHNN", tkClock, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, "20261216 2141"},
      {"Lottery in %0.3d days", tkCountdown, {29, 30, 31}, "Lottery in 015 days"},
      {"Gate B opens in %0.3d days", tkCountdown, {29, 30, 31}, "Gate B opens in 015 days"},
      {"mm dd bbb %0.2d", tkCountdown, {30, 31}, "mm dd bbb 15"},
      {"Dday%0.2d", tkCountdown, {30, 31}, "Dday15"},
      {"%0.1ddays", tkCountdown, {31}, "5days"},
      {"Jazz bb hh TT℃ zz%", tkTemperature, {1, 2, 3, 1, 4, 5}, "Jazz bb hh +23℃ +47%"},
  };
  for (const TFont& font : {MakeFont("Tahoma", 8), MakeFont("宋体", 9)}) {
    const Measure m(font);
    const bool signAsDigit = m.Width(QStringLiteral("+")) == m.Width(QStringLiteral("0")) &&
                             m.Width(QStringLiteral("-")) <= m.Width(QStringLiteral("0"));
    for (int fontDiv : {0, 2})
      for (const auto& row : rows) {
        SCOPED_TRACE(font.Name.toStdString() + " " + row.Format + " FontDiv " + std::to_string(fontDiv));
        const QSize area(220, 20);
        const TCardTemplate t = BuildCardTemplate(font, fontDiv, true, area,
                                                  TemplateText(QString::fromUtf8(row.Format), row.Kind), row.Kind);
        EXPECT_EQ(CodesOf(t), row.Codes);
        if (row.Kind == tkTemperature && !signAsDigit) continue;
        const QImage shown = FillCardTemplate(t, font, fontDiv, values);
        const QImage written = WrittenLine(font, area, QString::fromUtf8(row.Shown), fontDiv);
        if (shown != written) {
          shown.save(test::OutputPath(QStringLiteral("getkeyword_words_card.png")));
          written.save(test::OutputPath(QStringLiteral("getkeyword_words_text.png")));
        }
        EXPECT_EQ(shown, written);
      }
  }
}

// Every field takes the room of the widest glyph the card may set in it (a digit's room at least), so
// the box of the field after it, which the card writes dark dots and all, cuts no name or sign: italic
// "THUR" lost its right edge to the hour, Tahoma's "+" ran into the first digit. Lines of digits alone
// keep their layout.
TEST(GetKeyWordTest, AFieldTakesTheRoomOfTheWidestGlyphItMayShow) {
  const struct {
    const char* Template;
    TTemplateKind Kind;
  } rows[] = {
      {"wens hh:nn", tkClock},       {"wenlonger  hh:nn:ss", tkClock}, {"星期ww hh:nn", tkClock},
      {"wens\r\nhh:nn", tkClock},    {"ttt℃ zzz%", tkTemperature},     {"温度ttt℃\r\nzzz%", tkTemperature},
  };
  int checked = 0;
  for (const char* name : {"宋体", "Tahoma", "Arial"})
    for (int size : {8, 9, 12, 16})
      for (int style : {0, int(fsItalic), int(fsBold)})
        for (bool single : {true, false})
          for (const auto& row : rows) {
            TFont font = MakeFont(name, size);
            font.Style = style;
            const int div = TemplateFontDiv(font);
            SCOPED_TRACE(std::string(name) + " " + std::to_string(size) + " style " + std::to_string(style) + " " +
                         row.Template + (single ? " one line" : ""));
            const TCardTemplate t =
                BuildCardTemplate(font, div, single, QSize(400, 60), QString::fromUtf8(row.Template), row.Kind);
            for (size_t i = 0; i + 1 < t.Fields.size(); ++i) {
              const TTemplateField& field = t.Fields[i];
              const TTemplateField& next = t.Fields[i + 1];
              if (next.Pos.y() != field.Pos.y() || next.Pos.x() < field.Pos.x()) continue;
              // The glyphs this field may show: a name, a sign, or a digit.
              std::vector<int> glyphs;
              for (int g = 0; g < t.Glyphs.size(); ++g)
                if (field.Code == 21 ? g >= 10 : (field.Code == 1 ? g >= 10 : g < 10)) glyphs.push_back(g);
              for (int g : glyphs) {
                const QImage glyph = DrawTemplateGlyph(font, div, t.Glyphs[g], t.GlyphHeight, t.GlyphTop);
                int right = -1;
                for (int y = 0; y < glyph.height(); ++y)
                  for (int x = 0; x < glyph.width(); ++x)
                    if ((glyph.pixel(x, y) & 0xFFFFFF) != 0) right = std::max(right, x);
                ++checked;
                EXPECT_LT(field.Pos.x() + right, next.Pos.x()) << "\"" << t.Glyphs[g].toStdString() << "\" is cut";
              }
            }
          }
  EXPECT_GT(checked, 1000);
}
