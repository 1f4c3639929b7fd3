// Dithering engines and colour reduction.
#include <gtest/gtest.h>

#include <QDir>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "gif/dither.h"
#include "gif/reduction.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::gif;

namespace {

QImage Flat(int w, int h, QRgb colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// Something like a photograph: smooth colour ramps with a bright disc and a dark diagonal.
QImage PhotoLike(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      // The disc is centred 65% across and 35% down. Its brightness falls evenly to zero at a
      // distance of 0.3 times the width.
      const double dx = x - w * 0.65, dy = y - h * 0.35;
      const double disc = std::max(0.0, 1.0 - std::sqrt(dx * dx + dy * dy) / (w * 0.3));
      // The diagonal halves the brightness. For widths below 20 the integer division w / 20 gives
      // 0 and the diagonal disappears.
      const double band = std::abs(x - y) < w / 20 ? 0.5 : 1.0;
      const int r = int((255.0 * x / w * 0.8 + 200 * disc) * band);
      const int g = int((255.0 * y / h * 0.7 + 120 * disc) * band);
      const int b = int((180.0 * (1.0 - double(x) / w) + 60 * std::sin(y * 0.05)) * band);
      // Clamping is needed at both ends: near the centre of the disc red reaches about 332, and
      // blue falls below zero towards the right edge where the sine is negative.
      line[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
    }
  }
  return image;
}

// Counts pure white only, so on a black and white result this is the average brightness between 0
// and 1.
double WhiteShare(const QImage& image) {
  int white = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) white += image.pixel(x, y) == qRgb(255, 255, 255);
  return double(white) / (image.width() * image.height());
}

struct ModeName {
  TDitherMode Mode;
  const char* Name;
};
constexpr ModeName kModes[] = {
    {TDitherMode::dmNearest, "nearest"},        {TDitherMode::dmFloydSteinberg, "floyd-steinberg"},
    {TDitherMode::dmStucki, "stucki"},          {TDitherMode::dmSierra, "sierra"},
    {TDitherMode::dmJaJuNI, "jarvis-judice-ninke"}, {TDitherMode::dmSteveArche, "stevenson-arce"},
    {TDitherMode::dmBurkes, "burkes"},
};

// Delivers every colour exactly, except the marked one, which it answers with black: so only the marked
// pixel has an error, and what its neighbours ask for shows how that error was spread.
class OneErrorLookup : public TColorLookup {
 public:
  // The base class is given no palette, so the number of colours is set by hand here.
  explicit OneErrorLookup(uint8_t marked) : TColorLookup(nullptr), FMarked(marked) { FColors = 256; }
  uint8_t Lookup(uint8_t Red, uint8_t Green, uint8_t Blue, uint8_t& R, uint8_t& G, uint8_t& B) override {
    // The flag limits the wrong answer to the first request. A neighbour that later asks for the
    // same value gets it exactly and does not start a second error. Since the answer is black, the
    // error equals the whole marked value.
    if (Red == FMarked && !FFired) {
      FFired = true;
      R = G = B = 0;
      return 0;
    }
    R = Red, G = Green, B = Blue;
    // Returning red as the index is enough, because the callers of this lookup pass three equal
    // channels.
    return Red;
  }

 private:
  uint8_t FMarked;
  bool FFired = false;
};

struct Spread {
  TDitherMode Mode;
  int Divisor;
  // {line, columns ahead, weight}
  std::vector<std::array<int, 3>> Weights;
};

// The weights of a filter add up to its divisor, for example 7 + 3 + 5 + 1 = 16 for
// Floyd-Steinberg, so the whole error is passed on except for shares that fall outside the line.
// "Ahead" is meant in the direction of travel and is mirrored on lines that run right to left.
const Spread kSpreads[] = {
    {TDitherMode::dmFloydSteinberg, 16, {{0, 1, 7}, {1, -1, 3}, {1, 0, 5}, {1, 1, 1}}},
    {TDitherMode::dmStucki, 42, {{0, 1, 8}, {0, 2, 4}, {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2},
                                 {2, -2, 1}, {2, -1, 2}, {2, 0, 4}, {2, 1, 2}, {2, 2, 1}}},
    {TDitherMode::dmSierra, 32, {{0, 1, 5}, {0, 2, 3}, {1, -2, 2}, {1, -1, 4}, {1, 0, 5}, {1, 1, 4}, {1, 2, 2},
                                 {2, -1, 2}, {2, 0, 3}, {2, 1, 2}}},
    {TDitherMode::dmJaJuNI, 48, {{0, 1, 7}, {0, 2, 5}, {1, -2, 3}, {1, -1, 5}, {1, 0, 7}, {1, 1, 5}, {1, 2, 3},
                                 {2, -2, 1}, {2, -1, 3}, {2, 0, 5}, {2, 1, 3}, {2, 2, 1}}},
    {TDitherMode::dmSteveArche, 200, {{0, 2, 32}, {1, -3, 12}, {1, -1, 26}, {1, 1, 30}, {1, 3, 16},
                                      {2, -2, 12}, {2, 0, 26}, {2, 2, 12},
                                      {3, -3, 5}, {3, -1, 12}, {3, 1, 12}, {3, 3, 5}}},
    {TDitherMode::dmBurkes, 32, {{0, 1, 8}, {0, 2, 4}, {1, -2, 2}, {1, -1, 4}, {1, 0, 8}, {1, 1, 4}, {1, 2, 2}}},
};

// Runs the ditherer over a picture that is black except one pixel of value Divisor × k at (column, 0) and
// records what every pixel asked the lookup for.
std::map<std::pair<int, int>, int> Asked(const Spread& s, int width, int column, int height) {
  // k is the largest factor that keeps divisor × k within 240 and so within a byte: 15 for a
  // divisor of 16 (240), 5 for 42 (210), 1 for 200. A multiple of the divisor makes the shares
  // whole numbers, with no rounding involved.
  const int k = 240 / s.Divisor;
  const auto marked = uint8_t(s.Divisor * k);
  // The engine is handed a plain pointer to the lookup. Declared first, the lookup is destroyed
  // after the engine.
  OneErrorLookup lookup(marked);
  std::unique_ptr<TDitherEngine> engine = CreateDitherEngine(s.Mode, width, &lookup);
  std::map<std::pair<int, int>, int> asked;
  for (int y = 0; y < height; ++y) {
    // Lines alternate in direction: even ones start at column 0, odd ones at the last column.
    EXPECT_EQ(engine->Direction(), y % 2 == 0 ? 1 : -1);
    EXPECT_EQ(engine->Column(), y % 2 == 0 ? 0 : width - 1);
    // The loop has no step of its own, because Dither moves on to the next column. Depending on
    // the direction it ends at the width or at -1.
    while (engine->Column() >= 0 && engine->Column() < width) {
      const int x = engine->Column();
      const uint8_t value = (y == 0 && x == column) ? marked : 0;
      uint8_t r, g, b;
      engine->Dither(value, value, value, r, g, b);
      // The lookup returns what it was asked for, so r is the share of the error that arrived. The
      // marked pixel and those that received nothing are left out, to match the expected map.
      if (!(y == 0 && x == column) && r != 0) asked[{x, y}] = r;
    }
    engine->NextLine();
  }
  return asked;
}

TEST(DitherEngine, EachFilterSpreadsTheErrorWithItsWeights) {
  for (const Spread& s : kSpreads) {
    const int k = 240 / s.Divisor;
    // In a line of 11 the middle column has room for the widest reach of three on both sides. In a
    // line of one pixel the sideways shares fall off, and only those straight below remain.
    for (const auto& [width, column] : {std::pair{11, 5}, std::pair{1, 0}}) {
      SCOPED_TRACE(::testing::Message() << "mode " << int(s.Mode) << ", width " << width);
      std::map<std::pair<int, int>, int> expected;
      // With Floyd-Steinberg the marked value is 240 and k is 15. The right neighbour must ask for
      // 7 × 15 = 105, and the line below for 45, 75 and 15.
      for (const auto& [line, ahead, weight] : s.Weights) {
        const int x = column + ahead;
        // The share e × weight comes back as (share + divisor / 2) div divisor = k × weight.
        if (x >= 0 && x < width) expected[{x, line}] = k * weight;
      }
      // Five lines are run although no filter reaches beyond the third line below, so error that
      // lingered too long would appear as an extra entry.
      EXPECT_EQ(Asked(s, width, column, 5), expected);
    }
  }
}

// A pixel the caller passes over (a transparent one) neither takes the error meant for it nor passes any on,
// with every filter: the indexes are those of whole error rows in which the passed pixels add nothing.
TEST(DitherEngine, PixelsPassedOverTakeAndGiveNoError) {
  const int width = 17, height = 9;
  const QImage picture = PhotoLike(width, height);
  auto passed = [](int x, int y) { return (x * 7 + y * 3) % 5 == 0 || (y >= 3 && y <= 4) || x == 0; };
  for (const Spread& s : kSpreads) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(s.Mode));
    TNetscapeColorLookup lookup;
    std::unique_ptr<TDitherEngine> engine = CreateDitherEngine(s.Mode, width, &lookup);
    // Three columns is the furthest any of the filters reaches sideways, so with this margin
    // shares beyond the ends of a line need no range check. They land in the margin and are not
    // read.
    constexpr int kMargin = 3;
    // A plain model of the error rows: row 0 belongs to the current line and the other three to
    // the lines below, as deep as the largest filter goes. Sums are kept undivided.
    std::vector<std::vector<std::array<int, 3>>> rows(4, std::vector<std::array<int, 3>>(width + 2 * kMargin));
    int direction = 1;
    for (int y = 0; y < height; ++y) {
      for (int i = 0; i < width; ++i) {
        const int x = direction == 1 ? i : width - 1 - i;
        ASSERT_EQ(engine->Column(), x);
        if (passed(x, y)) {
          // Passing over a pixel still has to move the engine one column, or all later pixels of
          // the line would be out of step.
          engine->NextColumn();
          continue;
        }
        const QRgb p = picture.pixel(x, y);
        const int wanted[3] = {qRed(p), qGreen(p), qBlue(p)};
        int corrected[3];
        // The sum is divided only when it is used, after adding half the divisor, and integer
        // division truncates toward zero. With a divisor of 16 a sum of -30 becomes -22 / 16 = -1,
        // and -20 becomes 0.
        for (int c = 0; c < 3; ++c)
          corrected[c] = std::clamp(wanted[c] + (rows[0][x + kMargin][c] + s.Divisor / 2) / s.Divisor, 0, 255);
        uint8_t r, g, b, er, eg, eb;
        const int expected = lookup.Lookup(uint8_t(corrected[0]), uint8_t(corrected[1]), uint8_t(corrected[2]), er, eg, eb);
        ASSERT_EQ(engine->Dither(uint8_t(wanted[0]), uint8_t(wanted[1]), uint8_t(wanted[2]), r, g, b), expected)
            << x << "," << y;
        // The error is measured from the corrected and clamped value, not from the picture's own,
        // so whatever the clamping cut off is not passed on.
        const int error[3] = {corrected[0] - er, corrected[1] - eg, corrected[2] - eb};
        // Multiplying by the direction mirrors the filter on lines that run right to left.
        for (const auto& [line, ahead, weight] : s.Weights)
          for (int c = 0; c < 3; ++c) rows[line][x + kMargin + ahead * direction][c] += error[c] * weight;
      }
      engine->NextLine();
      // The rows move up by one, and the finished row becomes the furthest one. It must be cleared
      // before use, as it still holds the sums of the line just done.
      std::rotate(rows.begin(), rows.begin() + 1, rows.end());
      rows.back().assign(rows.back().size(), {0, 0, 0});
      direction = -direction;
    }
  }
}

TEST(DitherEngine, FloydSteinbergSerpentineOnMonochrome) {
  // Worked by hand: errors are carried left to right on the first line, right to left on the second,
  // and negative sums are truncated toward zero after adding 8.
  TMonochromeLookup lookup;
  TFloydSteinbergDitherer engine(4, &lookup);
  std::string rows[2];
  for (std::string& row : rows) {
    // The dots would remain in any column the engine failed to visit, and the comparison would
    // then fail.
    row = "....";
    while (engine.Column() >= 0 && engine.Column() < 4) {
      const int x = engine.Column();
      uint8_t r, g, b;
      // On the first line pixel 0 turns black with error 100. Pixel 1 gets (700 + 8) / 16 = 44,
      // reaches 144 and turns white, leaving 144 - 255 = -111. Pixel 2 gets (-777 + 8) / 16 = -48,
      // which makes 52 and black again.
      row[x] = engine.Dither(100, 100, 100, r, g, b) ? '1' : '0';
    }
    engine.NextLine();
  }
  EXPECT_EQ(rows[0], "0100");
  EXPECT_EQ(rows[1], "1001");
}

TEST(DitherEngine, NearestOnlyLooksUp) {
  TMonochromeLookup lookup;
  TDitherEngine engine(3, &lookup);
  uint8_t r, g, b;
  EXPECT_EQ(engine.Dither(128, 128, 128, r, g, b), 1);
  // The same value gives the same index a second time. A spreading filter would have carried the
  // error of 128 against 255 into this pixel.
  EXPECT_EQ(engine.Dither(128, 128, 128, r, g, b), 1);
  EXPECT_EQ(r, 255);
  engine.NextColumn();
  // Two calls to Dither and one to NextColumn make three steps, which is just past the end of the
  // line.
  EXPECT_EQ(engine.Column(), 3);
  engine.NextLine();
  EXPECT_EQ(engine.Column(), 2);
  EXPECT_EQ(engine.Direction(), -1);
}

TEST(ReduceColors, MonochromeFlatGrey) {
  const QImage grey = Flat(64, 64, qRgb(128, 128, 128));
  for (const ModeName& m : kModes) {
    SCOPED_TRACE(m.Name);
    const QImage result = ReduceColors(grey, TColorReduction::rmMonochrome, m.Mode, 8, nullptr);
    ASSERT_EQ(result.format(), QImage::Format_Indexed8);
    ASSERT_EQ(result.size(), grey.size());
    // Nearest turns 128 into white, so the whole picture is white. The spreading filters keep the
    // mean brightness instead: 128 / 255 is about half, with a small tolerance for errors lost at
    // the edges.
    if (m.Mode == TDitherMode::dmNearest)
      EXPECT_EQ(WhiteShare(result), 1.0);
    else
      EXPECT_NEAR(WhiteShare(result), 0.5, 0.03);
  }
}

TEST(ReduceColors, EveryPixelTakesAColourOfTheReductionsPalette) {
  const QImage photo = PhotoLike(48, 40);
  // The returned predicate captures the palette handle by value. The handle is shared, so the
  // palette lives as long as the predicate, even when it was created just for the call.
  auto inPalette = [](const HPALETTE& p) {
    return [p](QRgb c) {
      for (const TPaletteEntry& e : p->Entries)
        if (qRgb(e.peRed, e.peGreen, e.peBlue) == c) return true;
      return false;
    };
  };
  TPalette custom({{255, 0, 0, 0}, {0, 0, 255, 0}, {255, 255, 255, 0}});
  struct Case {
    const char* Name;
    TColorReduction Reduction;
    std::function<bool(QRgb)> Allowed;
    // A lower bound on the colours used, without which a picture that collapsed to a single
    // allowed colour would pass.
    int MinColours;
  } cases[] = {
      {"windows 20", TColorReduction::rmWindows20, inPalette(DefaultPalette()), 5},
      {"halftone", TColorReduction::rmWindows256, inPalette(CreateScreenHalftonePalette()), 20},
      {"windows grey", TColorReduction::rmWindowsGray, inPalette(CreateWindowsGrayPalette()), 3},
      {"grey scale", TColorReduction::rmGrayScale, [](QRgb c) { return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c); }, 50},
      {"web", TColorReduction::rmNetscape,
       [](QRgb c) { return qRed(c) % 51 == 0 && qGreen(c) % 51 == 0 && qBlue(c) % 51 == 0; }, 20},
      {"custom", TColorReduction::rmPalette, inPalette(std::make_shared<TPalette>(custom)), 3},
  };
  for (const Case& c : cases) {
    for (TDitherMode mode : {TDitherMode::dmNearest, TDitherMode::dmStucki}) {
      SCOPED_TRACE(::testing::Message() << c.Name << " " << int(mode));
      // The custom palette is passed in all cases, so the other reductions also have to show that
      // they do not draw from it.
      const QImage result = ReduceColors(photo, c.Reduction, mode, 8, &custom);
      ASSERT_EQ(result.format(), QImage::Format_Indexed8);
      std::set<QRgb> used;
      for (int y = 0; y < result.height(); ++y)
        for (int x = 0; x < result.width(); ++x) used.insert(result.pixel(x, y));
      for (QRgb u : used) EXPECT_TRUE(c.Allowed(u)) << std::hex << u;
      EXPECT_GE(int(used.size()), c.MinColours);
    }
  }
}

TEST(ReduceColors, QuantisingToFourBitsGivesAtMostSixteenColours) {
  const QImage photo = PhotoLike(80, 60);
  for (TDitherMode mode : {TDitherMode::dmNearest, TDitherMode::dmFloydSteinberg}) {
    const QImage result = ReduceColors(photo, TColorReduction::rmQuantize, mode, 4, nullptr);
    ASSERT_EQ(result.format(), QImage::Format_Indexed8);
    std::set<int> indexes;
    for (int y = 0; y < result.height(); ++y)
      for (int x = 0; x < result.width(); ++x) indexes.insert(result.pixelIndex(x, y));
    EXPECT_LE(indexes.size(), 16u);
    // The lower bound rules out a result that keeps the limit merely by wasting most of the
    // sixteen colours.
    EXPECT_GE(indexes.size(), 8u);
    // Counting the indexes is not enough: they must also fit in four bits, so the highest one is
    // checked. Table entries from 16 on are only black filler.
    EXPECT_LT(*indexes.rbegin(), 16);
    for (int i = 16; i < result.colorCount(); ++i) ASSERT_EQ(result.color(i), qRgb(0, 0, 0)) << i;
  }
  // With the system colours the stock colours frame the quantised ones.
  const QImage windows = ReduceColors(photo, TColorReduction::rmQuantizeWindows, TDitherMode::dmNearest, 8, nullptr);
  EXPECT_EQ(windows.color(255), qRgb(255, 255, 255));
  EXPECT_EQ(windows.color(0), qRgb(0, 0, 0));
}

TEST(ReduceColors, NoneGivesATrueColourCopy) {
  const QImage photo = PhotoLike(20, 10);
  const QImage result = ReduceColors(photo, TColorReduction::rmNone, TDitherMode::dmFloydSteinberg, 3, nullptr);
  EXPECT_EQ(GetBitmapPixelFormat(result), pf24bit);
  // The result has 24 bits per pixel, and QImage treats pictures of different formats as unequal,
  // so it is converted first. The dither mode and the bit count of 3 leave no trace in it.
  EXPECT_EQ(result.convertToFormat(QImage::Format_RGB32), photo);
}

TEST(ReduceColors, EmptyCustomPaletteDrawsNothing) {
  const TPalette empty;
  EXPECT_TRUE(ReduceColors(Flat(4, 4, qRgb(1, 2, 3)), TColorReduction::rmPalette, TDitherMode::dmNearest, 8, &empty)
                  .isNull());
  // A missing palette is handled like an empty one: the result is a null picture, which callers
  // have to check for, and not an exception.
  EXPECT_TRUE(ReduceColors(Flat(4, 4, qRgb(1, 2, 3)), TColorReduction::rmPalette, TDitherMode::dmNearest, 8, nullptr)
                  .isNull());
}

// Pictures for people to compare: the same gradient reduced to 8 quantised colours by every engine,
// and to the four Windows greys.
TEST(ReduceColors, WritesComparisonPictures) {
  const QImage photo = PhotoLike(320, 240);
  ASSERT_TRUE(photo.save(test::OutputPath("dither_source.png")));
  for (const ModeName& m : kModes) {
    for (const auto& [reduction, tag] : {std::pair{TColorReduction::rmQuantize, "quantize8"},
                                        std::pair{TColorReduction::rmWindowsGray, "grey4"}}) {
      const QImage result = ReduceColors(photo, reduction, m.Mode, 3, nullptr);
      const QString name = QStringLiteral("dither_%1_%2.png").arg(QLatin1String(tag), QLatin1String(m.Name));
      // QImage refuses to save a null picture, so this also catches a reduction that produced
      // nothing.
      ASSERT_TRUE(result.save(test::OutputPath(name))) << name.toStdString();
    }
  }
}

}  // namespace

// ReduceColors walks whole lines at once; pixel by pixel through Dither the same ditherer over the same
// lookup must give the same indexes, whichever lookup and filter, on lines of any width.
TEST(DitherEngine, WholeLinesDitherAsPixelByPixel) {
  const HPALETTE palette = CreateScreenHalftonePalette();
  // The widths 1 and 2 are narrower than the reach of most filters, so shares fall off both ends;
  // 37 leaves room for whole filters in the middle of a line.
  for (const int width : {1, 2, 5, 37}) {
    // This format stores blue first, which is why the pixel loop below takes red from offset 2 and
    // blue from offset 0.
    QImage picture = PhotoLike(width, 9).convertToFormat(QImage::Format_BGR888);
    for (const ModeName& m : kModes) {
      for (int kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(::testing::Message() << m.Name << " lookup " << kind << " width " << width);
        // The return type is spelled out because the three branches create different classes, from
        // which no common type could be deduced.
        auto makeLookup = [&]() -> std::unique_ptr<TColorLookup> {
          if (kind == 0) return std::make_unique<TFastColorLookup>(palette.get());
          if (kind == 1) return std::make_unique<TSlowColorLookup>(palette.get());
          return std::make_unique<TNetscapeColorLookup>();
        };
        // Each engine gets a lookup of its own, so anything one of them might remember between
        // calls cannot affect the other.
        auto lineLookup = makeLookup(), pixelLookup = makeLookup();
        auto byLine = CreateDitherEngine(m.Mode, width, lineLookup.get());
        auto byPixel = CreateDitherEngine(m.Mode, width, pixelLookup.get());
        for (int y = 0; y < picture.height(); ++y) {
          const uint8_t* line = picture.constScanLine(y);
          std::vector<uint8_t> lineIndexes(size_t(width), 0), pixelIndexes(size_t(width), 0);
          // DitherLine handles the line in the engine's current direction but stores the indexes
          // by column, so lines running right to left can be compared directly too.
          byLine->DitherLine(line, lineIndexes.data());
          while (byPixel->Column() >= 0 && byPixel->Column() < width) {
            const int x = byPixel->Column();
            uint8_t r, g, b;
            pixelIndexes[size_t(x)] = byPixel->Dither(line[3 * x + 2], line[3 * x + 1], line[3 * x], r, g, b);
          }
          ASSERT_EQ(lineIndexes, pixelIndexes) << "line " << y;
          // Both ways must leave the engine just past the same end of the line, from where
          // NextLine turns it round. The errors carried into the following lines are compared
          // through their indexes.
          EXPECT_EQ(byLine->Column(), byPixel->Column());
          byLine->NextLine();
          byPixel->NextLine();
        }
      }
    }
  }
}
