// The cool-word effects on synthetic words: lit boxes with a hand-made layout, so that every expected
// pixel follows from the effect's rule and not from a glyph's shape. Real text is only looked at.
#include "ledscreen/render/coolwordeffects.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <random>
#include <thread>

#include "gif/gifimage.h"
#include "ledscreen/base/pixels.h"
#include "ledscreen/render/coolwordblocks.h"
#include "ledscreen/render/richedithost.h"
#include "ledscreen/render/richtextrender.h"
#include "richtext/style/rvfontinfo.h"
#include "richtext/style/rvparainfo.h"
#include "richtext/style/rvstyle.h"
#include "richtext/viewer/daruzade.h"
#include "richtext/viewer/rvrvdata.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::gif;

namespace {

constexpr QRgb kWhite = 0xFFFFFFFFu;

// A word of lit boxes on black with the layout that locates them.
struct TWord {
  QImage Bitmap;
  TTxtInfo Layout;

  TWord(int w, int h) : Bitmap(BlackImage(w, h)) { Layout.FInfo.FSize = QSize(w, h); }
  TTxtInfo& Line(const QRect& box) {
    TTxtInfo& line = Layout.AddList(QStringLiteral("line"));
    line.FInfo.FPos = box.topLeft();
    line.FInfo.FSize = box.size();
    return line;
  }
  // A character box relative to its line, filled with the colour.
  TWord& Char(TTxtInfo& line, const QRect& box, QRgb colour = kWhite) {
    TMyFontInfo& ch = line.AddBox(QStringLiteral("字"));
    ch.FPos = box.topLeft();
    ch.FSize = box.size();
    const QRect at = box.translated(line.FInfo.FPos);
    for (int y = at.top(); y <= at.bottom(); ++y)
      for (int x = at.left(); x <= at.right(); ++x) Bitmap.setPixel(x, y, colour);
    return *this;
  }
};

// 64 x 16, one line, one 8 x 8 box at (24, 4).
TWord OneBox() {
  TWord word(64, 16);
  word.Char(word.Line(QRect(0, 0, 64, 16)), QRect(24, 4, 8, 8));
  return word;
}

// 64 x 16, one line, five 8 x 12 boxes at x 0, 12, 24, 40 and 56, two rows down.
TWord FiveBoxes() {
  TWord word(64, 16);
  TTxtInfo& line = word.Line(QRect(0, 0, 64, 16));
  for (int x : {0, 12, 24, 40, 56}) word.Char(line, QRect(x, 2, 8, 12));
  return word;
}

std::vector<QImage> Frames(TGIFImage& gif) {
  std::vector<QImage> frames;
  for (int i = 0; i < gif.Images().Count(); ++i)
    frames.push_back(gif.Images()[i]->Bitmap().convertToFormat(QImage::Format_RGB32));
  return frames;
}

std::vector<QImage> Build(TWord& word, TGifMode mode, int height, const TCoolWordOptions& options = {}) {
  TGIFImage gif;
  BuildGifByMode(gif, word.Bitmap, mode, word.Layout, height, options);
  return Frames(gif);
}

QByteArray GifBytes(TWord& word, TGifMode mode, int height, const TCoolWordOptions& options = {}) {
  TGIFImage gif;
  BuildGifByMode(gif, word.Bitmap, mode, word.Layout, height, options);
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  gif.SaveToStream(buffer);
  return buffer.data();
}

// A random source of a fixed seed, as a test would inject it.
TCoolWordRandom Seeded(unsigned seed) {
  auto generator = std::make_shared<std::mt19937>(seed);
  return [generator](int count) { return std::uniform_int_distribution<int>(0, count - 1)(*generator); };
}

QRect Lit(const QImage& img) { return LitBounds(img, clBlack); }

// The leftmost lit column of row y; -1 when the row is dark.
int FirstLit(const QImage& img, int y) {
  for (int x = 0; x < img.width(); ++x)
    if ((img.pixel(x, y) & 0xFFFFFF) != 0) return x;
  return -1;
}

}  // namespace

TEST(CoolWordModes, NumbersBeyondTheEffectsAreNone) {
  EXPECT_EQ(IntToGifMode(0), TGifMode::lineSwing);
  EXPECT_EQ(IntToGifMode(14), TGifMode::Jump);
  EXPECT_EQ(IntToGifMode(26), TGifMode::VerbatimCurtainB);
  EXPECT_EQ(IntToGifMode(27), TGifMode::none);
  EXPECT_EQ(IntToGifMode(28), TGifMode::none);
  EXPECT_EQ(IntToGifMode(-1), TGifMode::none);
  EXPECT_STREQ(GifModeName(TGifMode::Jump), "Jump");
  EXPECT_STREQ(GifModeName(TGifMode(40)), "none");
}

TEST(CoolWordBlocks, ShearsAndWaves) {
  struct Shear {
    int length, angle, offset;
  };
  for (const Shear& c : std::initializer_list<Shear>{
           {16, 30, 9}, {16, 0, 0}, {16, 6, 2}, {16, 54, 2}, {16, 90, 9}, {16, 120, 0}, {16, -30, 9}, {8, 30, 5}})
    EXPECT_EQ(ShearOffset(c.length, c.angle), c.offset) << c.length << " " << c.angle;

  for (int a : {3, 7, 16}) {
    const int expected[] = {0, a, 0, -a, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(TriangleWave(a, 5 * i, 20), expected[i]) << a << " at " << 5 * i;
  }
  EXPECT_EQ(TriangleWave(8, 19, 20), -2) << "-1.6 rounds to -2";
  EXPECT_EQ(TriangleWave(5, 1, 20), 1);
  EXPECT_EQ(TriangleWave(5, -5, 20), -5) << "a negative phase counts back from the period";
  EXPECT_EQ(TriangleWave(5, 7, 2), 0) << "a period too short for quarters";

  struct Damped {
    int phase, value;
  };
  for (const Damped& c : std::initializer_list<Damped>{{5, 6}, {25, 4}, {45, 2}, {-15, 8}, {65, 0}, {85, 0}})
    EXPECT_EQ(DampedWave(6, c.phase, 20), c.value) << "phase " << c.phase;
  EXPECT_EQ(DampedWave(16, 25, 20), 11) << "two thirds of 16 round to 11";
}

TEST(CoolWordBlocks, GlyphsKeepTheirBoxes) {
  QImage box = BlackImage(8, 8);
  box.fill(kWhite);
  QImage out;
  QPoint offset;

  ZoomBitmap(out, box, true, offset, 10);
  EXPECT_EQ(out.size(), QSize(16, 16));
  EXPECT_EQ(offset, QPoint(-4, -4)) << "centred on its unscaled box";
  ZoomBitmap(out, box, true, offset, 15);
  EXPECT_EQ(out.size(), QSize(12, 12)) << "past 1 the factor falls back";
  ZoomBitmap(out, box, false, offset, 10);
  EXPECT_EQ(out.size(), QSize(8, 8)) << "not kept: 1 - x";

  GrowBitmap(out, box, offset, 5);
  EXPECT_EQ(Lit(out), QRect(1, 1, 4, 4));
  EXPECT_EQ(offset, QPoint(0, 0));
  QImage small = BlackImage(4, 4);
  small.fill(kWhite);
  GrowBitmap(out, small, offset, 1);
  EXPECT_EQ(out.size(), QSize(4, 4));
  EXPECT_TRUE(Lit(out).isEmpty()) << "a size that rounds to 0 draws nothing";

  // A box lit in its top rows and left columns only shows which way it was turned.
  QImage corner = BlackImage(8, 8);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 8; ++x) corner.setPixel(x, y, kWhite);
  FlipBitmap(out, corner, 0, true);
  EXPECT_EQ(out, corner);
  FlipBitmap(out, corner, 180, true);
  EXPECT_EQ(Lit(out), QRect(0, 5, 8, 3)) << "the back side is upside down";
  FlipBitmap(out, corner, -180, true);
  EXPECT_EQ(Lit(out), QRect(0, 5, 8, 3));
  FlipBitmap(out, box, 84, false);
  EXPECT_EQ(Lit(out), QRect(3, 0, 2, 8)) << "edge on: two columns";

  CurtainBitmap(out, box, 0, 0);
  EXPECT_EQ(Lit(out), QRect(7, 0, 1, 8));
  CurtainBitmap(out, box, 0, 2);
  EXPECT_EQ(Lit(out), QRect(0, 0, 1, 8));
  CurtainBitmap(out, box, 30, 1);
  EXPECT_EQ(Lit(out), QRect(0, 4, 8, 4));
  CurtainBitmap(out, box, 90, 3);
  EXPECT_EQ(out, box);

  QImage glyph = box;
  EXPECT_EQ(RotateOnCylinder(glyph, 0, 32), 28);
  EXPECT_EQ(glyph, box) << "facing the viewer";
  glyph = box;
  EXPECT_EQ(RotateOnCylinder(glyph, 90, 32), 0);
  EXPECT_TRUE(Lit(glyph).isEmpty()) << "edge on: no width";
  glyph = corner;
  RotateOnCylinder(glyph, 180, 32);
  EXPECT_EQ(Lit(glyph), QRect(2, 2, 4, 2)) << "far side: half the size";
}

TEST(CoolWordBlocks, LayoutsAreCutByTheirRecords) {
  TWord word(40, 20);
  TTxtInfo& first = word.Line(QRect(4, 0, 30, 10));
  word.Char(first, QRect(0, 1, 5, 8), 0xFFFF0000u).Char(first, QRect(10, 1, 5, 8), 0xFF00FF00u);
  TTxtInfo& second = word.Line(QRect(2, 10, 20, 10));
  first.AddBox(QStringLiteral(" ")).FSize = QSize(4, 8);  // a blank is never drawn
  word.Char(second, QRect(3, 0, 6, 9), 0xFF0000FFu);
  EXPECT_EQ(CountLayoutChars(word.Layout), 3);

  QImage piece;
  QPoint pos;
  EXPECT_EQ(CutLine(piece, word.Bitmap, first), QPoint(4, 0));
  EXPECT_EQ(piece.size(), QSize(30, 10));
  EXPECT_EQ(piece.pixel(10, 1), 0xFF00FF00u);
  EXPECT_EQ(CutLineChar(piece, word.Bitmap, second, *second.FItems[0].Box()), QPoint(3, 0));
  EXPECT_EQ(piece.size(), QSize(6, 9));
  EXPECT_EQ(piece.pixel(0, 0), 0xFF0000FFu);
  ASSERT_TRUE(CutNthChar(piece, pos, word.Bitmap, word.Layout, 2));
  EXPECT_EQ(pos, QPoint(5, 10)) << "line and character positions added";
  EXPECT_EQ(piece.pixel(5, 8), 0xFF0000FFu);
  EXPECT_FALSE(CutNthChar(piece, pos, word.Bitmap, word.Layout, 3));

  QImage sheared;
  ShearBitmap(sheared, QImage(word.Bitmap.copy(0, 0, 4, 4)), 2, true);
  EXPECT_EQ(sheared.size(), QSize(6, 4));
}

TEST(CoolWordEffects, FramesPerModeAndTheirSize) {
  struct Case {
    TGifMode mode;
    int frames;
    QSize size;
  };
  const QSize word(64, 16), area(64, 32);
  const Case cases[] = {
      {TGifMode::lineSwing, 21, word},       {TGifMode::lineCartoonMove, 38, word},
      {TGifMode::lineNoticeFlip, 30, word},  {TGifMode::lineFlipVX, 31, word},
      {TGifMode::lineRotate3D, 61, word},    {TGifMode::SwingAndGrow, 21, word},
      {TGifMode::Zoom, 20, area},            {TGifMode::Grow, 20, area},
      {TGifMode::MoveVX, 21, area},          {TGifMode::Tremble, 9, area},
      {TGifMode::FlipHY, 30, area},          {TGifMode::FlipSpiralX, 30, area},
      {TGifMode::FontRotateZ, 30, area},     {TGifMode::Waves, 20, area},
      {TGifMode::Jump, 70, area},            {TGifMode::FlipMoving, 31, area},
      {TGifMode::RotateMoving, 31, area},    {TGifMode::VerbatimZoom, 5 * 11, area},
      {TGifMode::VerbatimGrow, 5 * 11, area},
      // 16 columns a step from the right edge until the character's place: 5 + 5 + 4 + 3 + 2.
      {TGifMode::VerbatimMoveL, 19, area},
      // From the left edge until it has passed its own right edge: 2 + 3 + 3 + 4 + 5.
      {TGifMode::VerbatimMoveR, 17, area},
      // 8 rows a step over the 32-row frame: four steps and the last in place, for each.
      {TGifMode::VerbatimMoveT, 25, area},   {TGifMode::VerbatimMoveB, 15, area},
      {TGifMode::VerbatimCurtainL, 35, area}, {TGifMode::VerbatimCurtainR, 35, area},
      {TGifMode::VerbatimCurtainT, 35, area}, {TGifMode::VerbatimCurtainB, 35, area},
  };
  for (const Case& c : cases) {
    TWord w = FiveBoxes();
    TGIFImage gif;
    BuildGifByMode(gif, w.Bitmap, c.mode, w.Layout, 32);
    const char* name = GifModeName(c.mode);
    ASSERT_EQ(gif.Images().Count(), c.frames) << name;
    for (int i = 0; i < gif.Images().Count(); ++i) {
      TGIFSubImage& frame = *gif.Images()[i];
      EXPECT_EQ(frame.Bitmap().size(), c.size) << name << " frame " << i;
      ASSERT_NE(frame.GraphicControlExtension(), nullptr) << name;
      EXPECT_EQ(frame.GraphicControlExtension()->Delay(), 30) << name;
      EXPECT_FALSE(frame.GraphicControlExtension()->Transparent()) << name;
      int loops = 0;
      for (int e = 0; e < frame.Extensions().Count(); ++e)
        if (auto* loop = dynamic_cast<TGIFAppExtNSLoop*>(frame.Extensions()[e])) {
          ++loops;
          EXPECT_EQ(loop->Loops(), 0) << name;
        }
      EXPECT_EQ(loops, i == 0 ? 1 : 0) << name << " frame " << i;
    }
  }
  // The area's height below the word's: MoveVX is clipped to it, the others keep the word's height.
  TWord w = FiveBoxes();
  EXPECT_EQ(Build(w, TGifMode::MoveVX, 10).front().size(), QSize(64, 10));
  EXPECT_EQ(Build(w, TGifMode::Zoom, 10).front().size(), QSize(64, 16));
}

// One 8 x 8 box at (24, 4) of a 64 x 16 word: where each effect puts it in a chosen frame.
TEST(CoolWordEffects, OneBoxLandsWhereTheRuleSays) {
  struct Case {
    TGifMode mode;
    int height, frame;
    QRect lit;          // of the whole frame; empty for none
    int topRowLeft = -2;  // the leftmost lit column of the lit rectangle's top row, where it tells
  };
  const QRect home(24, 4, 8, 8), low(24, 12, 8, 8);  // low: in a 32-row frame
  const Case cases[] = {
      {TGifMode::lineSwing, 16, 0, home},
      // Sliding in leaning right: x = round(64 - 30 (64 + 4.5) / 30) = -4, the half to even.
      {TGifMode::lineCartoonMove, 16, 30, QRect(22, 4, 12, 8), 26},
      {TGifMode::lineCartoonMove, 16, 31, home},
      {TGifMode::lineCartoonMove, 16, 32, QRect(22, 4, 12, 8), 22},
      {TGifMode::lineCartoonMove, 16, 0, QRect()},
      // The last unfolding frame has the lit rows at the bottom of the line.
      {TGifMode::lineNoticeFlip, 16, 29, QRect(24, 8, 8, 8)},
      {TGifMode::lineNoticeFlip, 16, 0, QRect(24, 0, 8, 16)},
      // Nearly edge on (84 degrees): the upper half into rows 6 .. 8 from its far end, the lower into 8 .. 9.
      {TGifMode::lineFlipVX, 16, 7, QRect(24, 7, 8, 2)},
      {TGifMode::lineFlipVX, 16, 30, home},
      // The box's cylinder angle is 7: in front at frame 0, on the far side after a quarter turn.
      {TGifMode::lineRotate3D, 16, 0, home},
      {TGifMode::lineRotate3D, 16, 15, QRect(3, 5, 1, 5)},
      {TGifMode::SwingAndGrow, 16, 0, home},
      // Sheared by 5 to 13 x 8, grown by half to 20 x 12 and centred on the sheared box.
      {TGifMode::SwingAndGrow, 16, 5, QRect(19, 2, 20, 12)},
      {TGifMode::Zoom, 16, 0, home},
      {TGifMode::Zoom, 16, 10, QRect(20, 0, 16, 16)},
      {TGifMode::Zoom, 32, 10, QRect(20, 8, 16, 16)},
      {TGifMode::Grow, 16, 0, QRect()},
      {TGifMode::Grow, 16, 5, QRect(25, 5, 4, 4)},
      {TGifMode::Grow, 16, 10, home},
      // Centred in 64 x 32, then moved by round(28 / 5 x t).
      {TGifMode::MoveVX, 32, 0, QRect(28, 12, 8, 8)},
      {TGifMode::MoveVX, 32, 3, QRect(11, 12, 8, 8)},
      {TGifMode::MoveVX, 32, 5, QRect(0, 12, 8, 8)},
      {TGifMode::MoveVX, 32, 15, QRect(56, 12, 8, 8)},
      {TGifMode::MoveVX, 32, 20, QRect(28, 12, 8, 8)},
      {TGifMode::FlipHY, 16, 7, QRect(27, 4, 2, 8)},
      {TGifMode::FlipSpiralX, 16, 2, home},
      {TGifMode::FlipSpiralX, 16, 9, QRect(24, 7, 8, 2)},
      {TGifMode::FontRotateZ, 16, 15, home},
      {TGifMode::Waves, 32, 0, QRect(24, 14, 8, 8)},
      {TGifMode::Waves, 32, 6, QRect(24, 4, 8, 8)},
      {TGifMode::Waves, 32, 11, low},
      {TGifMode::Jump, 32, 7, QRect(24, 0, 8, 4)},
      {TGifMode::Jump, 32, 27, QRect(24, 1, 8, 8)},
      {TGifMode::Jump, 32, 69, low},
      // Flying in from round(5 x -16 / 30) = -3 while turned to 300 degrees: columns 2 .. 6 lit.
      {TGifMode::FlipMoving, 16, 25, QRect(23, 4, 5, 8)},
      {TGifMode::FlipMoving, 16, 30, home},
      {TGifMode::RotateMoving, 16, 15, QRect(16, 4, 8, 8)},
      {TGifMode::RotateMoving, 16, 30, home},
      {TGifMode::VerbatimZoom, 16, 0, QRect(20, 0, 16, 16)},
      {TGifMode::VerbatimZoom, 16, 10, home},
      {TGifMode::VerbatimGrow, 16, 0, QRect()},
      {TGifMode::VerbatimGrow, 16, 10, home},
      {TGifMode::VerbatimMoveL, 16, 0, QRect()},
      {TGifMode::VerbatimMoveL, 16, 1, QRect(48, 4, 8, 8)},
      {TGifMode::VerbatimMoveL, 16, 2, QRect(32, 4, 8, 8)},
      {TGifMode::VerbatimMoveL, 16, 3, home},
      {TGifMode::VerbatimMoveR, 16, 1, QRect(8, 4, 8, 8)},
      {TGifMode::VerbatimMoveR, 16, 2, home},
      {TGifMode::VerbatimMoveT, 16, 1, QRect(24, 8, 8, 8)},
      {TGifMode::VerbatimMoveT, 16, 2, home},
      {TGifMode::VerbatimMoveB, 16, 1, QRect(24, 0, 8, 8)},
      {TGifMode::VerbatimCurtainL, 16, 0, QRect(31, 4, 1, 8)},
      {TGifMode::VerbatimCurtainR, 16, 0, QRect(24, 4, 1, 8)},
      {TGifMode::VerbatimCurtainT, 16, 0, QRect(24, 11, 8, 1)},
      {TGifMode::VerbatimCurtainB, 16, 0, QRect(24, 4, 8, 1)},
      {TGifMode::VerbatimCurtainB, 16, 6, home},
  };
  for (const Case& c : cases) {
    TWord word = OneBox();
    const std::vector<QImage> frames = Build(word, c.mode, c.height);
    const QString what = QStringLiteral("%1 frame %2").arg(GifModeName(c.mode)).arg(c.frame);
    ASSERT_LT(size_t(c.frame), frames.size()) << what.toStdString();
    const QImage& frame = frames[size_t(c.frame)];
    EXPECT_EQ(Lit(frame), c.lit) << what.toStdString();
    if (c.topRowLeft != -2) {
      EXPECT_EQ(FirstLit(frame, c.lit.top()), c.topRowLeft) << what.toStdString();
    }
  }

  TWord word = OneBox();
  const std::vector<QImage> cartoon = Build(word, TGifMode::lineCartoonMove, 16);
  EXPECT_EQ(cartoon[34], cartoon[30]) << "the last sliding frame comes back";
  EXPECT_EQ(cartoon[37], word.Bitmap);
  // Turning in the plane keeps the box's middle: the rotated box is 11 x 11 about it.
  const QRect turned = Lit(Build(word, TGifMode::FontRotateZ, 16)[4]);
  EXPECT_TRUE(QRect(23, 3, 11, 11).contains(turned)) << turned.x() << "," << turned.y();
  EXPECT_GT(turned.width(), 8);
}

TEST(CoolWordEffects, LineSwingLeansMostAtFramesFiveAndFifteen) {
  TWord word(64, 16);
  word.Char(word.Line(QRect(0, 0, 64, 16)), QRect(20, 0, 8, 16));
  const std::vector<QImage> frames = Build(word, TGifMode::lineSwing, 16);
  ASSERT_EQ(frames.size(), 21u);
  // The shear is 9 = round(16 tan 30) at frames 5 and 15 and less elsewhere; leaning right moves the
  // top row by all of it, leaning left the bottom row by 15 x 9 div 16 = 8.
  for (int i = 0; i < 21; ++i) {
    const int width = Lit(frames[size_t(i)]).width();
    const int expected = i == 5 ? 17 : i == 15 ? 16 : -1;
    if (expected > 0) {
      EXPECT_EQ(width, expected) << i;
    } else {
      EXPECT_LT(width, i < 11 ? 17 : 16) << i;
    }
  }
  // Leaning right the top row moves by 9, and the piece goes back by 9 div 2; leaning left the bottom.
  EXPECT_EQ(FirstLit(frames[5], 0), 25);
  EXPECT_EQ(FirstLit(frames[5], 15), 16);
  EXPECT_EQ(FirstLit(frames[15], 0), 16);
  EXPECT_EQ(FirstLit(frames[15], 15), 24);
  EXPECT_EQ(frames[10], word.Bitmap);
}

TEST(CoolWordEffects, CylinderAnglesStayInTheLayout) {
  TWord word(64, 16);
  TTxtInfo& line = word.Line(QRect(0, 0, 64, 16));
  word.Char(line, QRect(0, 4, 8, 8)).Char(line, QRect(28, 4, 8, 8)).Char(line, QRect(56, 4, 8, 8));
  BuildGifByMode(*std::make_unique<TGIFImage>(), word.Bitmap, TGifMode::lineRotate3D, word.Layout, 16);
  EXPECT_EQ(line.FItems[0].Box()->FExpand, 50);
  EXPECT_EQ(line.FItems[1].Box()->FExpand, 0);
  EXPECT_EQ(line.FItems[2].Box()->FExpand, 310);
}

TEST(CoolWordEffects, TrembleDrawsItsOffsetsFromTheGivenSource) {
  // A source counting 0 .. 8 walks the nine offsets in order.
  auto counter = std::make_shared<int>(0);
  TCoolWordOptions counting;
  counting.Random = [counter](int count) { return (*counter)++ % count; };
  TWord word = OneBox();
  const std::vector<QImage> frames = Build(word, TGifMode::Tremble, 16, counting);
  ASSERT_EQ(frames.size(), 9u);
  for (int k = 0; k < 9; ++k)
    EXPECT_EQ(Lit(frames[size_t(k)]), QRect(24 + (k % 3 - 1) * 2, 4 + (k / 3 - 1) * 2, 8, 8)) << k;

  TCoolWordOptions first, again, other;
  first.Random = Seeded(7);
  again.Random = Seeded(7);
  other.Random = Seeded(8);
  TWord five = FiveBoxes();
  const QByteArray bytes = GifBytes(five, TGifMode::Tremble, 16, first);
  EXPECT_EQ(GifBytes(five, TGifMode::Tremble, 16, again), bytes) << "one seed repeats its frames";
  EXPECT_NE(GifBytes(five, TGifMode::Tremble, 16, other), bytes);
  // Without a source the offsets still come from the nine.
  for (const QImage& f : Build(word, TGifMode::Tremble, 16)) {
    const QRect r = Lit(f);
    EXPECT_TRUE(r.size() == QSize(8, 8) && std::abs(r.x() - 24) % 2 == 0 && std::abs(r.x() - 24) <= 2 &&
                std::abs(r.y() - 4) <= 2 && (r.y() - 4) % 2 == 0);
  }
}

TEST(CoolWordEffects, VerbatimCharactersEndInTheirPlaces) {
  // 40 wide: three steps of 16, so at most four sub-frames each.
  TWord word(40, 16);
  TTxtInfo& line = word.Line(QRect(0, 0, 40, 16));
  word.Char(line, QRect(0, 2, 8, 12), 0xFFFF0000u).Char(line, QRect(16, 2, 8, 12), 0xFF00FF00u)
      .Char(line, QRect(30, 2, 8, 12), 0xFF0000FFu);
  const std::vector<QImage> frames = Build(word, TGifMode::VerbatimMoveL, 16);
  // x 0: at 40, 24, 8, home; x 16: at 40, 24, home; x 30: at 40, home.
  ASSERT_EQ(frames.size(), 4u + 3u + 2u);
  EXPECT_EQ(Lit(frames[1]), QRect(24, 2, 8, 12));
  EXPECT_EQ(frames[3].pixel(0, 2), 0xFFFF0000u);
  EXPECT_EQ(Lit(frames[3]), QRect(0, 2, 8, 12)) << "the first in place";
  EXPECT_EQ(frames[6].pixel(16, 2), 0xFF00FF00u);
  EXPECT_EQ(frames.back(), word.Bitmap) << "every character in its place at the end";

  TWord five = FiveBoxes();
  const std::vector<QImage> curtain = Build(five, TGifMode::VerbatimCurtainB, 16);
  ASSERT_EQ(curtain.size(), 35u);
  EXPECT_EQ(Lit(curtain[7]), QRect(0, 2, 20, 12)) << "the first whole, the second's top row";
  EXPECT_EQ(Lit(curtain[7].copy(12, 0, 8, 16)), QRect(0, 2, 8, 1));
  EXPECT_EQ(curtain.back(), five.Bitmap);
}

TEST(CoolWordEffects, SameInputGivesTheSameBytes) {
  for (int mode = 0; mode < int(TGifMode::none); ++mode) {
    TCoolWordOptions a, b;
    a.Random = Seeded(3);
    b.Random = Seeded(3);
    TWord first = FiveBoxes(), second = FiveBoxes();
    const QByteArray bytes = GifBytes(first, TGifMode(mode), 24, a);
    EXPECT_GT(bytes.size(), 0) << GifModeName(TGifMode(mode));
    EXPECT_EQ(GifBytes(second, TGifMode(mode), 24, b), bytes) << GifModeName(TGifMode(mode));
  }
  // A worker thread builds the same GIF as the main thread.
  TWord here = FiveBoxes(), there = FiveBoxes();
  QByteArray threaded;
  std::thread worker([&] { threaded = GifBytes(there, TGifMode::lineRotate3D, 32); });
  worker.join();
  EXPECT_EQ(threaded, GifBytes(here, TGifMode::lineRotate3D, 32));
}

TEST(CoolWordEffects, NothingToDrawAndNoSuchMode) {
  TWord five = FiveBoxes();
  for (int mode : {27, 28, 1000, -1}) EXPECT_TRUE(Build(five, TGifMode(mode), 32).empty()) << mode;

  // A layout without characters: black frames of the usual counts, none for the verbatim effects.
  for (int mode = 0; mode < int(TGifMode::none); ++mode) {
    TWord empty(64, 16);
    if (mode % 2) empty.Line(QRect(0, 0, 64, 16));
    const std::vector<QImage> frames = Build(empty, TGifMode(mode), 32);
    if (mode >= int(TGifMode::VerbatimZoom)) {
      EXPECT_TRUE(frames.empty()) << GifModeName(TGifMode(mode));
      continue;
    }
    EXPECT_FALSE(frames.empty()) << GifModeName(TGifMode(mode));
    for (const QImage& f : frames) EXPECT_TRUE(Lit(f).isEmpty()) << GifModeName(TGifMode(mode));
  }

  TWord none(0, 0);
  EXPECT_TRUE(Build(none, TGifMode::Zoom, 32).empty()) << "a word without pixels";
  TWord flat = FiveBoxes();
  EXPECT_TRUE(Build(flat, TGifMode::MoveVX, 0).empty()) << "an area without height";
}

TEST(CoolWordEffects, ProgressHearsEveryFrameAndMayStop) {
  TWord five = FiveBoxes();
  std::vector<int> heard;
  TCoolWordOptions options;
  options.Progress = [&](int frames) {
    heard.push_back(frames);
    return frames < 12;
  };
  TGIFImage gif;
  BuildGifByMode(gif, five.Bitmap, TGifMode::Jump, five.Layout, 16, options);
  EXPECT_EQ(gif.Images().Count(), 12);
  ASSERT_EQ(heard.size(), 12u);
  EXPECT_EQ(heard.front(), 1);

  // Appending to a GIF that has frames: the loop block stays on the GIF's first frame only.
  BuildGifByMode(gif, five.Bitmap, TGifMode::Tremble, five.Layout, 16);
  EXPECT_EQ(gif.Images().Count(), 21);
  for (int e = 0; e < gif.Images()[12]->Extensions().Count(); ++e)
    EXPECT_EQ(dynamic_cast<TGIFAppExtNSLoop*>(gif.Images()[12]->Extensions()[e]), nullptr);
}

// Every effect on a real two-line word, each frame doubled, for people to look at.
TEST(CoolWordEffects, EveryModeOnRealText) {
  TRichEditHost host;
  rv::TRVStyle& style = host.rvs();
  while (style.TextStyles().Count() < 2) style.TextStyles().Add();
  const TColor colours[] = {0x0000FF, 0x00FFFF};
  for (int i = 0; i < 2; ++i) {
    rv::TFontInfo* f = style.TextStyles().Items(i);
    f->FontName = QStringLiteral("宋体");
    f->Size = 12;
    f->Charset = 134;
    f->Color = colours[i];
    f->BackColor = clBlack;
  }
  while (style.ParaStyles().Count() < 1) style.ParaStyles().Add();
  style.ParaStyles().Items(0)->Alignment = rv::rvaCenter;
  host.rve().RVData->AddNL(QStringLiteral("欢迎光临"), 0, 0);
  host.rve().RVData->AddNL(QStringLiteral("本 店"), 1, 0);
  host.rve().Format();

  QDir().mkpath(test::OutputPath(QString()));
  for (int mode = 0; mode < int(TGifMode::none); ++mode) {
    QImage word;
    TTxtInfo layout;
    DrawRichTextLines(word, layout, host.rve(), 128, false, 0);
    ASSERT_FALSE(word.isNull());
    TGIFImage gif;
    TCoolWordOptions options;
    options.Random = Seeded(1);
    BuildGifByMode(gif, word, TGifMode(mode), layout, 40, options);
    const std::vector<QImage> frames = Frames(gif);
    ASSERT_FALSE(frames.empty()) << GifModeName(TGifMode(mode));
    const int columns = 8, scale = 2, gap = 2;
    const QSize cell = frames.front().size() * scale + QSize(gap, gap);
    const int rows = (int(frames.size()) + columns - 1) / columns;
    QImage sheet(columns * cell.width() + gap, rows * cell.height() + gap, QImage::Format_RGB32);
    sheet.fill(qRgb(90, 90, 90));
    QPainter painter(&sheet);
    for (size_t i = 0; i < frames.size(); ++i) {
      const QPoint at(gap + int(i) % columns * cell.width(), gap + int(i) / columns * cell.height());
      painter.drawImage(QRect(at, frames[i].size() * scale), frames[i]);
    }
    painter.end();
    sheet.save(test::OutputPath(QStringLiteral("coolword_%1.png").arg(GifModeName(TGifMode(mode)))));
  }
}
