/*
 * Checks how skin pictures are cut, tiled and stretched into faces, how black-and-white masks
 * become regions, and how glyphs, captions and parent backgrounds are painted, by reading single
 * pixels or region contents of the results. The SkinPaint tests start from CodedPicture, whose
 * colours encode coordinates, so SourceX and SourceY tell which source pixel landed where. For a
 * face of a new size, NewSkinParts first moves the points, and the builder then gets both the old
 * and the moved parts. Where a test draws through a QPainter, the painter must end before the
 * pixels are read. The tests share only constants, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <QBitmap>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QWidget>
#include <QtEndian>

#include "skin/base/glyphpaint.h"
#include "skin/base/skinpaint.h"
#include "testsupport.h"

namespace tavrino::skin {
namespace {

// Every pixel tells where it came from: red is its column, green its row.
QImage CodedPicture(int W, int H) {
  // RGB32 pixels read back as fully opaque and so compare equal to qRgb values. Coordinates must
  // stay below 256 to fit a colour byte. Blue is fixed at 128, so no coded pixel can be mistaken
  // for white or black.
  QImage img(W, H, QImage::Format_RGB32);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) img.setPixel(x, y, qRgb(x, y, 128));
  return img;
}
// The result counts from the picture's edge, not the face's, so expectations add Face.Left: column
// 0 of the face reads 5.
int SourceX(const QImage& img, int x, int y) { return qRed(img.pixel(x, y)); }
int SourceY(const QImage& img, int x, int y) { return qGreen(img.pixel(x, y)); }

// A 40 x 30 face at (5, 7) of the picture: frame 6 left, 5 top, 6 right, 5 bottom, corners cut further in.
const TRect Face{5, 7, 45, 37};
// Points and client rectangle count from the face's own corner: (8, 6) here is (13, 13) of the
// picture. The points leave a 22-pixel edge at top and bottom and a 16-pixel edge at the sides,
// which are the tile lengths used below.
const TbsSkinParts FaceParts{{8, 6}, {30, 6}, {8, 22}, {30, 22}, {6, 5, 34, 25}};

// Stretch is handed to four consecutive flags of BuildSkinImage at once, so these cases never mix
// them. StretchEffect and Type are passed separately, which lets the last case stretch only
// through them.
struct TFlags {
  const char* Name;
  bool Stretch, StretchEffect;
  TbsStretchType Type;
};
// Other tests pick cases by index (0 tiled, 1 stretched full, 2 stretched horizontally), so new
// cases belong at the end.
const TFlags FlagCases[] = {
    {"tiled", false, false, bsstFull},
    {"stretched full", true, true, bsstFull},
    {"stretched horizontally", true, true, bsstHorz},
    {"stretched vertically", false, true, bsstVert},
};

QImage PaintFace(int W, int H, const TFlags& f, const QImage& picture) {
  QImage dest;
  BuildSkinImage(FaceParts, NewSkinParts(FaceParts, 40, 30, W, H), dest, picture, Face, W, H, true, f.Stretch,
                 f.Stretch, f.Stretch, f.Stretch, f.StretchEffect, f.Type);
  return dest;
}

// With a target of 40 x 30 each span is as long as its source. Tiling then lays one whole tile and
// stretching scales by one, so all modes must give the same picture.
TEST(SkinPaint, PictureAtItsOwnSizeIsCopiedPixelForPixel) {
  const QImage picture = CodedPicture(60, 50);
  const QImage expected = picture.copy(Face.ToQRect());
  for (const TFlags& f : FlagCases) {
    const QImage dest = PaintFace(40, 30, f, picture);
    // QImage's comparison covers size and format as well as pixels, so the built face must be
    // RGB32 like the picture.
    EXPECT_EQ(dest, expected) << f.Name;
  }
}

TEST(SkinPaint, TiledEdgesRepeatTheirSpanAndCutTheLastTile) {
  const QImage picture = CodedPicture(60, 50);
  // The top edge runs from x 8 to 30 of the face: 22 pixels; over 22 + 25 pixels two whole tiles and
  // one of 3. Rows keep their source rows.
  const QImage dest = PaintFace(40 + 25, 30, FlagCases[0], picture);
  // Row 2 lies above the client, which starts at 5, so this reads the top edge alone. Column 52
  // begins the cut tile: (52 - 8) % 22 = 0 gives source column 13 again, and column 54 ends it at
  // 15.
  for (int x = 8; x < 8 + 47; ++x) {
    EXPECT_EQ(SourceX(dest, x, 2), Face.Left + 8 + (x - 8) % 22) << x;
    EXPECT_EQ(SourceY(dest, x, 2), Face.Top + 2);
  }
  // The corner after the edge is copied whole.
  EXPECT_EQ(SourceX(dest, 55, 0), Face.Left + 30);

  // A 10-pixel edge over 25 pixels: tiles of 10, 10 and 5; over 20 pixels two whole tiles.
  const TbsSkinParts p{{10, 6}, {20, 6}, {10, 22}, {20, 22}, {6, 5, 34, 25}};
  // 25 leaves a remainder and 20 does not. The second length guards the case where a cut tile of
  // zero width must not be drawn or push the corner along.
  for (int span : {25, 20}) {
    QImage d;
    // The edge takes all the growth: span 25 makes the face 40 + 25 - 10 = 55 wide and puts the
    // right corner at column 35.
    BuildSkinImage(p, NewSkinParts(p, 40, 30, 40 + span - 10, 30), d, picture, Face, 40 + span - 10, 30, true,
                   false, false, false, false, false, bsstFull);
    QList<int> starts;
    // Source column 10 of the face occurs once per tile, so the columns that show it are exactly
    // the tile starts.
    for (int x = 10; x < 10 + span; ++x)
      if (SourceX(d, x, 1) == Face.Left + 10) starts << x;
    EXPECT_EQ(starts, span == 25 ? QList<int>({10, 20, 30}) : QList<int>({10, 20})) << span;
    // The last edge pixel tells how much of the last tile was used: 24 % 10 = 4 gives column 14
    // for the cut tile, 19 % 10 = 9 gives column 19 for a whole one.
    EXPECT_EQ(SourceX(d, 10 + span - 1, 1), Face.Left + (span == 25 ? 14 : 19)) << span;
    EXPECT_EQ(SourceX(d, 10 + span, 1), Face.Left + 20) << "the right corner follows at once";
  }
}

TEST(SkinPaint, HorizontallyStretchedMiddleRepeatsAtItsOwnWidth) {
  const QImage picture = CodedPicture(60, 50);
  // Middle 16 wide (client 4..20 of a 24 x 20 face) over a 40-pixel client, twice as high.
  const TRect face{2, 3, 26, 23};
  const TbsSkinParts p{{4, 4}, {20, 4}, {4, 16}, {20, 16}, {4, 4, 20, 16}};
  QImage d;
  // The borders stay 4 pixels, so the new client is 4..44 across and 4..28 down. The 12 source
  // rows become 24, while the 16 source columns are repeated as 16, 16 and 8.
  BuildSkinImage(p, NewSkinParts(p, 24, 20, 48, 32), d, picture, face, 48, 32, true, true, true, true, true, true,
                 bsstHorz);
  for (int x = 4; x < 44; ++x) {
    // Column 43 shows the cut: (43 - 4) % 16 = 7, so the third copy stops halfway. Stretching
    // across instead would give source columns that never go back.
    EXPECT_EQ(SourceX(d, x, 10), face.Left + 4 + (x - 4) % 16) << x;
  }
  EXPECT_EQ(SourceX(d, 44, 10), face.Left + 20) << "clipped at the client's right edge";
  // Stretched to the new height: the client's first and last rows come from the middle's first and last.
  EXPECT_EQ(SourceY(d, 10, 4), face.Top + 4);
  // Row 27 is the client's last row, since 28 is exclusive, and 15 is the last row of the source
  // middle, which ends at 16.
  EXPECT_EQ(SourceY(d, 10, 27), face.Top + 15);
}

TEST(SkinPaint, SpansWithoutLengthDrawNothingInsteadOfDividing) {
  const QImage picture = CodedPicture(60, 50);
  // The top points meet (no top edge) and the client has no width: edges and middle stay as they were.
  const TbsSkinParts p{{8, 6}, {8, 6}, {8, 22}, {30, 22}, {6, 5, 6, 25}};
  QImage d;
  // The left points still span 16 rows, so only the top edge and the client are degenerate. A tile
  // length of zero must be caught before it is used as a step or a divisor.
  BuildSkinImage(p, NewSkinParts(p, 40, 30, 80, 60), d, picture, Face, 80, 60, true, false, false, false, false,
                 false, bsstFull);
  ASSERT_EQ(d.size(), QSize(80, 60));
  // White is what a built image holds where nothing was drawn on it, so it marks the missing top
  // edge.
  EXPECT_EQ(d.pixel(20, 2), qRgb(255, 255, 255));
  EXPECT_EQ(SourceX(d, 0, 0), Face.Left) << "corners are still copied";

  QImage h;
  // End parts of 5 and 5 use up the 10-pixel picture and leave a middle of zero width. The ends
  // are still placed at both sides of the 30 pixels and the gap stays white.
  BuildHorzSkinImage(5, 5, h, picture, {0, 0, 10, 8}, 30, 0, false);
  EXPECT_EQ(h.size(), QSize(30, 8));
  EXPECT_EQ(SourceX(h, 29, 0), 9);
  EXPECT_EQ(h.pixel(15, 0), qRgb(255, 255, 255));
}

TEST(SkinPaint, ThreePartPictures) {
  const QImage picture = CodedPicture(60, 50);
  QImage h;
  // The picture's height of 6 decides the result, not the 99 passed in. The parts are source
  // columns 10..12, 13..15 and 16..19.
  BuildHorzSkinImage(3, 4, h, picture, {10, 10, 20, 16}, 25, 99, false);
  ASSERT_EQ(h.size(), QSize(25, 6));
  const int expectedX[] = {10, 11, 12, 13, 14, 15, 13, 14, 15, 13};  // middle 13..15 tiled from x 3
  for (int x = 0; x < 10; ++x) EXPECT_EQ(SourceX(h, x, 0), expectedX[x]) << x;
  // The right part is 4 wide and starts at 25 - 4 = 21. The middle fills columns 3..20, and (20 -
  // 3) % 3 = 2 gives source column 15.
  EXPECT_EQ(SourceX(h, 20, 0), 15) << "the tile before the right end is cut";
  EXPECT_EQ(SourceX(h, 21, 0), 16);

  QImage v;
  // Here the width argument gives way to the picture's 4. The six middle rows 12..17 are stretched
  // over rows 2..27; tiled, row 27 would show 12 + 25 % 6 = 13 instead of 17.
  BuildVertSkinImage(2, 2, v, picture, {10, 10, 14, 20}, 99, 30, true);
  ASSERT_EQ(v.size(), QSize(4, 30));
  EXPECT_EQ(SourceY(v, 0, 1), 11);
  EXPECT_EQ(SourceY(v, 0, 2), 12);
  EXPECT_EQ(SourceY(v, 0, 27), 17);
  EXPECT_EQ(SourceY(v, 0, 28), 18);

  QImage fill;
  // Only the middle is used and the end parts are left out, so seven columns read 13, 14, 15, 13,
  // 14, 15, 13.
  BuildHorzFillImage(3, 4, fill, picture, {10, 10, 20, 16}, 7, 0, false);
  for (int x = 0; x < 7; ++x) EXPECT_EQ(SourceX(fill, x, 0), 13 + x % 3) << x;
}

// A 32-bit skin picture whose pixels carry partial alpha paints faces without alpha in its own colours,
// as a plain copy leaves them, not darkened by the alpha on the way.
TEST(SkinPaint, TranslucentPicturesPaintFacesWithoutAlphaInTheirOwnColours) {
  const QImage opaque = CodedPicture(60, 50);
  // ARGB32 stores colours without multiplying them by alpha, so the loop below can set alpha to
  // 0x80 and leave red, green and blue exactly as in the opaque picture.
  QImage translucent = opaque.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < translucent.height(); ++y)
    for (int x = 0; x < translucent.width(); ++x) translucent.setPixel(x, y, (opaque.pixel(x, y) & 0xFFFFFF) | 0x80000000);
  const struct {
    const char* Name;
    // Takes the picture as an argument so that the same build runs on the opaque and the
    // translucent one; the opaque result is the reference.
    std::function<QImage(const QImage&)> Build;
  } cases[] = {
      {"tiled face", [](const QImage& p) { return PaintFace(70, 50, FlagCases[0], p); }},
      {"stretched face", [](const QImage& p) { return PaintFace(70, 50, FlagCases[1], p); }},
      {"middle repeated across", [](const QImage& p) { return PaintFace(70, 50, FlagCases[2], p); }},
      {"three parts",
       [](const QImage& p) {
         QImage h;
         BuildHorzSkinImage(3, 4, h, p, {10, 10, 20, 16}, 25, 0, true);
         return h;
       }},
      {"top band",
       [](const QImage& p) {
         QImage left, top, right, bottom;
         BuildBorderStrips(FaceParts, NewSkinParts(FaceParts, 40, 30, 70, 50), left, top, right, bottom, p, Face, 70,
                           50, false, false, false, false);
         return top;
       }},
  };
  for (const auto& c : cases) {
    // The loop below compares the whole QRgb value, so a result that kept the picture's alpha
    // counts as wrong, not just one with darker colours.
    const QImage want = c.Build(opaque), got = c.Build(translucent);
    ASSERT_EQ(got.size(), want.size()) << c.Name;
    // Counted rather than checked one by one, so a failure gives one line per case instead of
    // thousands.
    int wrong = 0;
    for (int y = 0; y < got.height(); ++y)
      for (int x = 0; x < got.width(); ++x) wrong += got.pixel(x, y) != want.pixel(x, y);
    EXPECT_EQ(wrong, 0) << c.Name;
  }
}

TEST(SkinPaint, BorderStripsHoldTheFourBands) {
  const QImage picture = CodedPicture(60, 50);
  QImage left, top, right, bottom;
  const int W = 60, H = 40;
  // Band sizes follow from the client rectangle: 6 wide at the sides, 5 high at top and bottom.
  // Top and bottom take the full width, so the side bands hold only the 40 - 5 - 5 = 30 rows
  // between them.
  BuildBorderStrips(FaceParts, NewSkinParts(FaceParts, 40, 30, W, H), left, top, right, bottom, picture, Face, W, H,
                    false, false, false, false);
  EXPECT_EQ(top.size(), QSize(W, 5));
  EXPECT_EQ(bottom.size(), QSize(W, 5));
  EXPECT_EQ(left.size(), QSize(6, H - 10));
  EXPECT_EQ(right.size(), QSize(6, H - 10));
  // Side bands tile their middle from their own top, then put the rows above and below the points
  // over it; the top and bottom bands tile from x = 0 under their corners.
  const int L = Face.Left, T = Face.Top;
  EXPECT_EQ(SourceX(left, 0, 0), L);
  // Row 0 of the side band is row 5 of the face. The tile starting at source row 6 is laid there
  // first, then covered by the single row between client top 5 and point 6.
  EXPECT_EQ(SourceY(left, 0, 0), T + 5);
  EXPECT_EQ(SourceY(left, 0, 1), T + 7);
  // The tile is the 16 rows 6..21, so row 16 starts its second copy at source row 6.
  EXPECT_EQ(SourceY(left, 0, 16), T + 6);
  // The three rows 22..24 below the lower point sit at the band's end, in rows 27..29.
  EXPECT_EQ(SourceY(left, 0, 27), T + 22);
  EXPECT_EQ(SourceY(left, 0, 29), T + 24);
  EXPECT_EQ(SourceX(right, 0, 3), L + 34);
  EXPECT_EQ(SourceY(right, 0, 0), T + 5);
  EXPECT_EQ(SourceY(bottom, 0, 0), T + 25);
  EXPECT_EQ(SourceX(bottom, 0, 0), L);
  // The 22-pixel tile starts at x = 0, not after the corner: column 10 is 8 + 10 = 18. Started
  // after the 8-pixel corner it would be 8 + 2 = 10.
  EXPECT_EQ(SourceX(bottom, 10, 0), L + 18);
  // The right corner is 40 - 30 = 10 wide and so begins at 60 - 10 = 50, over whatever tile lay
  // there.
  EXPECT_EQ(SourceX(bottom, 50, 0), L + 30);
  EXPECT_EQ(SourceX(top, 0, 0), L);
  EXPECT_EQ(SourceX(top, W - 1, 0), Face.Right - 1);

  // A band whose condition fails keeps what it had.
  QImage keep(3, 3, QImage::Format_RGB32);
  keep.fill(Qt::red);
  QImage t2, r2, b2;
  BuildBorderStrips(FaceParts, NewSkinParts(FaceParts, 40, 30, W, H), keep, t2, r2, b2, picture, Face, W, H, false,
                    false, false, false);
  // With valid points the red 3 x 3 image is replaced, size included, so the unchanged image
  // further down is due to the points alone.
  EXPECT_EQ(keep.size(), QSize(6, H - 10));
  QImage kept = keep;
  TbsSkinParts flat = FaceParts;
  // Both left points now share one row, so the left edge has no length and its band is not built.
  flat.LBPoint.Y = flat.LTPoint.Y;
  BuildBorderStrips(flat, NewSkinParts(flat, 40, 30, W, H), kept, t2, r2, b2, picture, Face, W, H, false, false,
                    false, false);
  EXPECT_EQ(kept, keep);
}

// Reads the region data block back as numbers.
std::vector<int32_t> Words(const QByteArray& data) {
  std::vector<int32_t> w;
  // Reads little-endian words whatever the host's byte order. Bytes after the last whole word are
  // ignored.
  for (qsizetype i = 0; i + 4 <= data.size(); i += 4) w.push_back(qFromLittleEndian<int32_t>(data.constData() + i));
  return w;
}

TEST(SkinRegion, DataBlockHoldsOneRectanglePerBlackRun) {
  QImage black(7, 3, QImage::Format_RGB32);
  black.fill(Qt::black);
  QByteArray data;
  // A 32-byte header is followed by 16 bytes for each rectangle. One run in each of three rows
  // makes 80 bytes.
  ASSERT_EQ(BuildMaskRegionData(black, 2, 5, data), 32 + 16 * 3);
  const std::vector<int32_t> w = Words(data);
  // The third word is the number of rectangles and the last four are their bounds, moved by the
  // offset: 2 + 7 = 9 and 5 + 3 = 8, right and bottom exclusive.
  EXPECT_EQ(std::vector<int32_t>(w.begin(), w.begin() + 8), (std::vector<int32_t>{32, 1, 3, 0, 2, 5, 9, 8}));
  // Rectangles start at word 8 and take four words each. Equal runs in neighbouring rows are not
  // joined, so the full block gives three rectangles one row high.
  for (int y = 0; y < 3; ++y)
    EXPECT_EQ(std::vector<int32_t>(w.begin() + 8 + 4 * y, w.begin() + 12 + 4 * y),
              (std::vector<int32_t>{2, 5 + y, 9, 6 + y}));

  QImage white(7, 3, QImage::Format_RGB32);
  white.fill(Qt::white);
  // The block from before is overwritten, not extended. A mask without black still gives a valid
  // header with a count of 0, which reads back as an empty region.
  ASSERT_EQ(BuildMaskRegionData(white, 0, 0, data), 32);
  EXPECT_EQ(Words(data)[2], 0);
  EXPECT_TRUE(RegionFromData(data).isEmpty());

  QByteArray untouched("x");
  // A null mask differs from a white one: the result is 0, the caller's block is left alone, and
  // CreateRegionFromMask gives no value instead of an empty region.
  EXPECT_EQ(BuildMaskRegionData(QImage(), 0, 0, untouched), 0);
  EXPECT_EQ(untouched, "x");
  EXPECT_FALSE(CreateRegionFromMask(QImage()).has_value());
}

// The region's pixels are exactly the mask's black ones, also past 10000 runs.
TEST(SkinRegion, RegionFromMaskMatchesBlackPixels) {
  struct Case {
    const char* Name;
    int W, H;
    // Called once to draw the mask and again to check the region, so it must answer the same both
    // times. The random case therefore seeds a new generator from the coordinates on each call.
    std::function<bool(int, int)> Black;
  } cases[] = {
      {"checkerboard, 15000 runs", 300, 100, [](int x, int y) { return (x + y) % 2 == 0; }},
      {"rounded box", 40, 30, [](int x, int y) { return !((x < 3 || x > 36) && (y < 3 || y > 26)); }},
      {"random", 64, 48, [](int x, int y) { return QRandomGenerator(uint(x * 131 + y)).bounded(3) == 0; }},
      {"bands that repeat", 50, 40, [](int x, int) { return x % 10 < 6; }},
  };
  for (const Case& c : cases) {
    QImage mask(c.W, c.H, QImage::Format_RGB32);
    for (int y = 0; y < c.H; ++y)
      for (int x = 0; x < c.W; ++x) mask.setPixel(x, y, c.Black(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    const std::optional<QRegion> rgn = CreateRegionFromMask(mask);
    ASSERT_TRUE(rgn.has_value()) << c.Name;
    int wrong = 0;
    for (int y = 0; y < c.H; ++y)
      for (int x = 0; x < c.W; ++x) wrong += rgn->contains(QPoint(x, y)) != c.Black(x, y);
    EXPECT_EQ(wrong, 0) << c.Name;
    // The loop above looks only inside the mask. The exclusive-or with Qt's own region of the same
    // black bits also finds area that lies outside it.
    QBitmap bits = QBitmap::fromImage(mask.convertToFormat(QImage::Format_Mono));
    EXPECT_TRUE((*rgn ^ QRegion(bits)).isEmpty()) << c.Name;
  }
}

TEST(SkinRegion, WindowRegionFollowsTheMaskAtAnySize) {
  // A 40 x 30 mask whose three-pixel corners are white: the window keeps its rounded corners at
  // 100 x 70 and everything else is inside.
  QImage mask(40, 30, QImage::Format_RGB32);
  mask.fill(Qt::black);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      if ((x < 3 || x > 36) && (y < 3 || y > 26)) mask.setPixel(x, y, qRgb(255, 255, 255));
  const TbsSkinParts p{{6, 6}, {34, 6}, {6, 24}, {34, 24}, {5, 5, 35, 25}};
  // The three-pixel corners lie within the 6-pixel corner parts, so they are carried over unscaled
  // while the edges grow from 40 x 30 to 100 x 70.
  const std::optional<QRegion> rgn = CreateSkinRegion(p, NewSkinParts(p, 40, 30, 100, 70), mask, 100, 70);
  ASSERT_TRUE(rgn.has_value());
  int outside = 0, wrong = 0;
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 100; ++x) {
      const bool corner = (x < 3 || x > 96) && (y < 3 || y > 66);
      // A pixel is wrong when both sides agree: a corner pixel inside the region, or any other
      // pixel outside it.
      wrong += rgn->contains(QPoint(x, y)) == corner;
      outside += !rgn->contains(QPoint(x, y));
    }
  EXPECT_EQ(wrong, 0);
  // Four corners of 3 x 3 pixels.
  EXPECT_EQ(outside, 36);

  TbsSkinParts crossed = NewSkinParts(p, 40, 30, 100, 70);
  // The right top point now lies left of the left one, which leaves no top edge to build, and the
  // whole region is refused.
  crossed.RTPoint.X = crossed.LTPoint.X - 1;
  EXPECT_FALSE(CreateSkinRegion(p, crossed, mask, 100, 70).has_value());
  // The client keeps borders of 5 on both sides, so a width of 10 leaves it 10 - 5 - 5 = 0 wide.
  EXPECT_FALSE(CreateSkinRegion(p, NewSkinParts(p, 40, 30, 10, 70), mask, 10, 70).has_value())
      << "a client without width gives no region";
}

TEST(SkinGlyphs, LayoutPlacesGlyphAndCaption) {
  struct Case {
    const char* Name;
    TbsButtonLayout Layout;
    // A margin of -1 centres glyph, spacing and caption as one block: 16 + 4 + 40 = 60 in 100
    // starts at 20, with the caption at 40. A margin of 3 is measured from the glyph's side
    // instead: on the right the glyph is at 100 - 3 - 16 = 81 and the caption at 81 - 4 - 40 = 37.
    int GW, GH, TW, TH, Spacing, Margin;
    int TX, TY, GX, GY;
  } cases[] = {
      {"left, centred as a block", blGlyphLeft, 16, 16, 40, 10, 4, -1, 40, 45, 20, 42},
      {"right, centred as a block", blGlyphRight, 16, 16, 40, 10, 4, -1, 20, 45, 64, 42},
      {"top, centred as a block", blGlyphTop, 16, 16, 40, 10, 4, -1, 30, 55, 42, 35},
      {"bottom, centred as a block", blGlyphBottom, 16, 16, 40, 10, 4, -1, 30, 35, 42, 49},
      {"caption alone: spacing dropped, odd pixel left", blGlyphLeft, 0, 0, 41, 10, 4, -1, 29, 45, 30, 50},
      {"left with margin", blGlyphLeft, 16, 16, 40, 10, 4, 3, 23, 45, 3, 42},
      {"right with margin", blGlyphRight, 16, 16, 40, 10, 4, 3, 37, 45, 81, 42},
      {"top with margin", blGlyphTop, 16, 16, 40, 10, 4, 3, 30, 23, 42, 3},
      {"bottom with margin", blGlyphBottom, 16, 16, 40, 10, 4, 3, 30, 67, 42, 81},
  };
  for (const Case& c : cases) {
    int tx, ty, gx, gy;
    LayoutGlyphAndText(c.Layout, {0, 0, 100, 100}, c.GW, c.GH, c.TW, c.TH, c.Spacing, c.Margin, tx, ty, gx, gy);
    EXPECT_EQ((std::vector<int>{tx, ty, gx, gy}), (std::vector<int>{c.TX, c.TY, c.GX, c.GY})) << c.Name;
  }
}

TEST(SkinGlyphs, StripCellIsDrawnWithItsKeyColourSeeThrough) {
  // Two 4 x 3 cells: cell 1 red, cell 2 green with a blue key in its bottom-left corner and row.
  QImage strip(8, 3, QImage::Format_RGB32);
  strip.fill(qRgb(255, 0, 0));
  for (int y = 0; y < 3; ++y)
    for (int x = 4; x < 8; ++x) strip.setPixel(x, y, y == 2 ? qRgb(0, 0, 255) : qRgb(0, 255, 0));
  QImage canvas(6, 5, QImage::Format_RGB32);
  canvas.fill(qRgb(9, 9, 9));
  {
    QPainter p(&canvas);
    // Cells count from 1. The 4 x 3 cell lands on columns 1..4 and rows 1..3; red anywhere would
    // mean the wrong cell was taken.
    DrawGlyphFromStrip(p, 1, 1, strip, 2, 2);
    // A null strip draws nothing, so the pixels of the call before must survive.
    DrawGlyphFromStrip(p, 0, 0, QImage(), 2, 1);
  }
  EXPECT_EQ(canvas.pixel(1, 1), qRgb(0, 255, 0));
  EXPECT_EQ(canvas.pixel(4, 2), qRgb(0, 255, 0));
  EXPECT_EQ(canvas.pixel(1, 3), qRgb(9, 9, 9)) << "key colour";
  EXPECT_EQ(canvas.pixel(5, 1), qRgb(9, 9, 9)) << "outside the cell";
}

// An image list of solid cells: image i is filled with grey 100 + i.
class TSolidImages : public TbsImageList {
 public:
  int Width() const override { return 10; }
  int Height() const override { return 6; }
  int Count() const override { return 3; }
  void Draw(QPainter& Canvas, int X, int Y, int Index, bool) const override {
    // Draws for whatever index it is given, even past Count, so keeping a bad index out is left to
    // the caller.
    Canvas.fillRect(X, Y, 10, 6, QColor(100 + Index, 100 + Index, 100 + Index));
  }
};

TEST(SkinGlyphs, GlyphOrImageWithColourBar) {
  const QRgb back = qRgb(255, 255, 255), red = qRgb(255, 0, 0), green = qRgb(0, 255, 0);
  QImage strip(16, 8, QImage::Format_RGB32);
  strip.fill(red);
  // The blue bottom row is the key colour of both 8 x 8 cells, so a glyph shows only its upper
  // seven rows.
  for (int x = 0; x < 16; ++x) strip.setPixel(x, 7, qRgb(0, 0, 255));
  struct Case {
    const char* Name;
    std::function<void(QPainter&)> Paint;
    // Many samples come in pairs astride an edge. In the first case red at (14, 11) beside
    // background at (13, 11) fixes the glyph's left side at (40 - 8 - 4) / 2 = 14: the spacing
    // counts even with an empty caption.
    std::vector<std::pair<QPoint, QRgb>> Pixels;
  } cases[] = {
      {"glyph centred with its spacing",
       [&](QPainter& p) { PaintGlyphAndText(p, {0, 0, 40, 30}, -1, 4, blGlyphLeft, "", strip, 2, 1, false, true, clLime); },
       {{{14, 11}, red}, {{13, 11}, back}, {{21, 16}, red}, {{21, 17}, green}, {{29, 19}, green}, {{30, 19}, back},
        {{14, 20}, back}}},
      {"down moves the glyph by one",
       [&](QPainter& p) { PaintGlyphAndText(p, {0, 0, 40, 30}, -1, 4, blGlyphLeft, "", strip, 2, 1, true, false, 0); },
       {{{15, 12}, red}, {{14, 11}, back}, {{22, 18}, red}, {{15, 19}, back}}},
      {"neither glyph nor caption fills the face, lower when down",
       [&](QPainter& p) { PaintGlyphAndText(p, {0, 0, 40, 30}, -1, 4, blGlyphLeft, "", QImage(), 1, 1, true, true, clLime); },
       {{{4, 5}, green}, {{4, 4}, back}, {{37, 26}, green}, {{37, 27}, back}, {{38, 10}, back}}},
      {"image at its margin on the right",
       [&](QPainter& p) {
         TSolidImages images;
         // The image stands at 40 - 2 - 10 = 28 and (30 - 6) / 2 = 12, and index 1 gives grey 101.
         // The bar is painted over it: (28, 16) is within the image yet must be green.
         PaintListImageAndText(p, {0, 0, 40, 30}, 2, 4, blGlyphRight, "", 1, &images, false, true, true, clLime);
       },
       {{{28, 12}, qRgb(101, 101, 101)}, {{27, 12}, back}, {{28, 16}, green}, {{37, 18}, green}, {{38, 18}, back}}},
      {"an index outside the list draws no image",
       [&](QPainter& p) {
         TSolidImages images;
         // Index 5 of 3 images counts as having no image, so the bar fills the face from (4, 4) to
         // (37, 25), as it does without glyph and caption.
         PaintListImageAndText(p, {0, 0, 40, 30}, 2, 4, blGlyphRight, "", 5, &images, false, true, true, clLime);
       },
       {{{4, 4}, green}, {{37, 25}, green}, {{37, 26}, back}}},
  };
  for (const Case& c : cases) {
    QImage canvas(40, 30, QImage::Format_RGB32);
    canvas.fill(back);
    {
      QPainter p(&canvas);
      c.Paint(p);
    }
    for (const auto& [pt, colour] : c.Pixels) EXPECT_EQ(canvas.pixel(pt), colour) << c.Name << " at " << pt.x() << "," << pt.y();
  }
}

// A caption's "&" is not drawn: it underlines the accelerator that follows it, and "&&" draws one "&".
TEST(SkinGlyphs, CaptionsShowTheirAcceleratorUnderlined) {
  // The ink of a caption painted alone in a wide face.
  auto ink = [](const QString& Caption, bool Glyph) {
    QImage canvas(120, 40, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
      QPainter p(&canvas);
      // Family and pixel size are fixed because the checks below expect widths in pixels.
      QFont font(QStringLiteral("DejaVu Sans"));
      font.setPixelSize(14);
      p.setFont(font);
      p.setPen(Qt::black);
      if (Glyph)
        PaintGlyphAndText(p, {0, 0, 120, 40}, -1, 4, blGlyphLeft, Caption, QImage(), 1, 1, false, false, 0);
      else
        PaintListImageAndText(p, {0, 0, 120, 40}, -1, 4, blGlyphLeft, Caption, 0, nullptr, false, true, false, 0);
    }
    // A null rectangle united with another gives the other, so the box grows from the first inked
    // pixel and stays null for a blank canvas.
    QRect box;
    for (int y = 0; y < canvas.height(); ++y)
      for (int x = 0; x < canvas.width(); ++x)
        if (canvas.pixel(x, y) != qRgb(255, 255, 255)) box |= QRect(x, y, 1, 1);
    return std::make_pair(box, canvas);
  };
  for (bool glyph : {true, false}) {
    SCOPED_TRACE(glyph ? "glyph painter" : "image-list painter");
    const auto [plain, plainCanvas] = ink(QStringLiteral("Zoom"), glyph);
    const auto [marked, markedCanvas] = ink(QStringLiteral("&Zoom"), glyph);
    // A drawn ampersand would add far more than one pixel; the bounds below put it between 5 and
    // 13.
    EXPECT_LE(std::abs(marked.width() - plain.width()), 1) << "no room taken by the ampersand";
    // No letter of "Zoom" reaches below the baseline, so lower ink can only be the underline.
    EXPECT_GT(marked.bottom(), plain.bottom()) << "the accelerator is underlined";
    // "A&&B" draws "A&B": wider than "AB" by one ampersand, not two, and nothing underlined.
    const auto [doubled, doubledCanvas] = ink(QStringLiteral("A&&B"), glyph);
    const auto [twoLetters, twoLettersCanvas] = ink(QStringLiteral("AB"), glyph);
    const int ampersand = doubled.width() - twoLetters.width();
    EXPECT_GE(ampersand, 5);
    EXPECT_LE(ampersand, 13);
    // "A&B" has no descender either, so its ink must end on the same row as the plain caption's.
    EXPECT_EQ(doubled.bottom(), plain.bottom());
  }
}

TEST(SkinGlyphs, ArrowsAndTick) {
  auto draw = [](const std::function<void(QPainter&)>& f) {
    QImage img(16, 16, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    f(p);
    // Painter and image share a scope here, so the painter is ended by hand before the pixels are
    // read.
    p.end();
    QStringList rows;
    for (int y = 0; y < 16; ++y) {
      QString row;
      // Only exact black counts as ink, so a smoothed, grey edge would show up as a missing pixel.
      for (int x = 0; x < 16; ++x) row += img.pixel(x, y) == qRgb(0, 0, 0) ? u'#' : u'.';
      rows << row;
    }
    return rows;
  };
  // Colour 0 is black here and direction 1 points left: the seven rows 5..11 narrow to a tip at
  // column 6.
  const QStringList left = draw([](QPainter& p) { DrawSmallArrow(p, {0, 0, 16, 16}, 0, 1); });
  EXPECT_EQ(left.mid(5, 7), QStringList({".........#......", "........##......", ".......###......",
                                          "......####......", ".......###......", "........##......",
                                          ".........#......"}));
  // Direction 4 points down: seven pixels in row 7 shrink by two per row to the tip in row 10.
  const QStringList down = draw([](QPainter& p) { DrawSmallArrow(p, {0, 0, 16, 16}, 0, 4); });
  EXPECT_EQ(down.mid(7, 4), QStringList({".....#######....", "......#####.....", ".......###......",
                                          "........#......."}));
  // A direction of 5 is not an error; it draws nothing.
  EXPECT_EQ(draw([](QPainter& p) { DrawSmallArrow(p, {0, 0, 16, 16}, 0, 5); }).join("").count(u'#'), 0);
  // Drawn at (2, 2), the tick spans columns 2..8 but rows 3..9: its ink begins one row below the
  // given y. The blank first and last rows of the comparison hold it to that height.
  const QStringList tick = draw([](QPainter& p) { DrawCheckGlyph(p, 2, 2, 0); });
  EXPECT_EQ(tick.mid(2, 9), QStringList({"................", "........#.......", ".......##.......",
                                          "..#...###.......", "..##.###........", "..#####.........",
                                          "...###..........", "....#...........", "................"}));
}

// A widget that fills itself with one colour.
class TColourWidget : public QWidget {
 public:
  TColourWidget(QWidget* parent, QColor colour, const QRect& geometry) : QWidget(parent), FColour(colour) {
    setGeometry(geometry);
  }
  // The painter is a temporary that ends with the statement, before the paint event returns, as Qt
  // requires.
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), FColour); }

 private:
  QColor FColour;
};

TEST(SkinGlyphs, ParentImageShowsWhatLiesBehindTheControl) {
  for (bool panelParent : {false, true}) {
    QWidget form;
    form.resize(100, 80);
    QPalette pal = form.palette();
    pal.setColor(QPalette::Window, QColor(10, 20, 30));
    form.setPalette(pal);
    QWidget* parent = &form;
    // The panel covers the whole form, so its red must show and not the form's palette colour. Qt
    // deletes it together with the form.
    if (panelParent) parent = new TColourWidget(&form, QColor(200, 0, 0), QRect(0, 0, 100, 80));
    // The form paints itself too, but only its background may show.
    auto* below = new TColourWidget(parent, QColor(0, 200, 0), QRect(30, 30, 20, 20));
    auto* control = new QWidget(parent);
    // Siblings created later lie higher, so creation order makes the stacking. The control covers
    // 40..69 by 40..59: the widget below overlaps its first 10 x 10 pixels, the one above starts
    // at its column 20.
    control->setGeometry(40, 40, 30, 20);
    auto* above = new TColourWidget(parent, QColor(0, 0, 200), QRect(60, 40, 20, 20));
    (void)below;
    (void)above;
    // Child widgets count as visible only once their window is shown.
    form.show();

    QImage canvas(30, 20, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
      QPainter p(&canvas);
      // The painter's origin stands for the control's corner, so form position (40, 40) is canvas
      // pixel (0, 0).
      PaintParentImage(control, p);
    }
    const QRgb back = panelParent ? qRgb(200, 0, 0) : qRgb(10, 20, 30);
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(0, 200, 0)) << "sibling below shows";
    EXPECT_EQ(canvas.pixel(9, 9), qRgb(0, 200, 0));
    // First pixel past the lower sibling, which ends at 49 on the form and so at 9 here.
    EXPECT_EQ(canvas.pixel(10, 10), back) << panelParent;
    EXPECT_EQ(canvas.pixel(25, 5), back) << "sibling above does not show";
    canvas.save(tavrino::test::OutputPath(panelParent ? "skin_parentimage_panel.png" : "skin_parentimage_form.png"));
  }
}

}  // namespace
}  // namespace tavrino::skin
