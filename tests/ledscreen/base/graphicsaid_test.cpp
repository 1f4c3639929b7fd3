/*
 * Checks the helpers that reduce, turn, crop, mirror and fit bitmaps for an LED screen. Most tests
 * write small pictures as rows of letters, run one helper and compare the rows it leaves, often
 * over a white destination so that untouched dots show. The two fitting helpers are also compared
 * with slow reference versions kept here, over many sizes and rectangles. DrawBitmapFitWhole
 * itself calls ShrinkKeepLit, so when both comparisons fail, ShrinkKeepLit is the place to look
 * first.
 */
#include "ledscreen/base/graphicsaid.h"

#include <gtest/gtest.h>

#include <vector>

#include "gif/gifimage.h"
#include "ledpictures.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::test;

namespace {


TEST(GraphicsAid, GreyLevelRoundsHalvesToEven) {
  // Red counts for 0.30 of the grey, so red 5 gives 1.5 and goes up to 2, while red 15 gives 4.5
  // and goes down to 4. Plain rounding up of halves would give 5 there.
  struct Case {
    TColor Color;
    int Grey;
  } cases[] = {
      {clWhite, 255}, {clBlack, 0},     {clRed, 76} /* 76.5 */, {clLime, 150}, {clBlue, 28},
      {0x000005, 2} /* 1.5 */,          {0x00000F, 4} /* 4.5 */, {0x323232, 50}, {clBtnFace, 240},
  };
  for (const Case& c : cases) EXPECT_EQ(GreyLevel(c.Color), c.Grey) << std::hex << c.Color;
}

TEST(GraphicsAid, ThresholdBitmapByColourType) {
  // Colours are written blue, green, red from the high byte down. Type 1 can light red only; in
  // type 2 a channel lights by its own value or by the grey level; in type 3 by its own value
  // alone. For r50 g150 b150 the grey is 120, above 100, so type 2 would light red as well, but
  // type 3 leaves it off.
  struct Case {
    const char* Name;
    TColor In;
    int QR, QG, QB, ColorType;
    TColor Out;
  } cases[] = {
      {"single colour: white lights red only", clWhite, 128, 255, 255, 1, clRed},
      {"single colour: dark stays black", 0x202020, 128, 255, 255, 1, clBlack},
      {"grey level lights a channel", 0x808080, 100, 100, 100, 2, clWhite},
      {"own channel lights it without the grey level", 0xC80000 /* blue 200 */, 100, 100, 100, 2, clBlue},
      {"threshold 255 never lights", clWhite, 255, 255, 255, 2, clBlack},
      {"full colour, zero thresholds: any non-zero channel", 0xC80001, 0, 0, 0, 3, clFuchsia},
      {"full colour ignores the grey level", 0x969632 /* r50 g150 b150 */, 100, 100, 100, 3, clAqua},
      {"equal to the threshold is not above it", 0x000064, 100, 100, 100, 3, clBlack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    QImage img = Filled(2, 1, c.In);
    ThresholdBitmap(img, c.QR, c.QG, c.QB, c.ColorType);
    EXPECT_EQ(At(img, 0, 0), c.Out);
    EXPECT_EQ(img.format(), QImage::Format_RGB32);
  }
}

TEST(GraphicsAid, InvertLightBackgroundOnlyWithALightCorner) {
  QImage dark = Filled(4, 4, clBlack);
  Set(dark, 1, 1, clWhite);
  const QImage before = dark;
  InvertLightBackground(dark);
  EXPECT_TRUE(dark == before);

  QImage light = Filled(4, 4, 0x303030);
  Set(light, 3, 3, 0xE9E9E9);  // grey 233 in the bottom-right corner
  Set(light, 1, 1, 0x171717);  // grey 23: becomes white
  Set(light, 2, 1, 0x181818);  // grey 24: stays
  // Only dots near the ends of the scale swap: grey 233 goes black and 23 goes white, while 24 and
  // 48 stay as they are.
  InvertLightBackground(light);
  EXPECT_EQ(At(light, 3, 3), clBlack);
  EXPECT_EQ(At(light, 1, 1), clWhite);
  EXPECT_EQ(At(light, 2, 1), 0x181818);
  EXPECT_EQ(At(light, 0, 0), 0x303030);
}

TEST(GraphicsAid, RotateBitmapByRightAngles) {
  // The picture isn't square, so a quarter turn must swap the sides too: at 90 degrees the R goes
  // from the top left to the top right. 450 acts as 90 and -90 as 270; 45 is no right angle and
  // leaves a black picture of the old size.
  const QImage src = FromRows({"R..", "..G"});
  struct Case {
    int Degrees;
    std::vector<std::string> Rows;
  } cases[] = {
      {0, {"R..", "..G"}},       {90, {".R", "..", "G."}},  {180, {"G..", "..R"}}, {270, {".G", "..", "R."}},
      {450, {".R", "..", "G."}}, {-90, {".G", "..", "R."}}, {45, {"...", "..."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Degrees);
    QImage img = src;
    RotateBitmap(img, c.Degrees);
    EXPECT_EQ(Rows(img), c.Rows);
  }
}

TEST(GraphicsAid, RotateBitmapExAnyAngle) {
  QImage img = Filled(10, 4, clBlack);
  QPoint offset;
  // The offset keeps the centre where it was: (10 - 4) / 2 = 3 across and (4 - 10) / 2 = -3 down.
  RotateBitmapEx(img, 90, clBlack, offset);
  EXPECT_EQ(img.size(), QSize(4, 10));
  EXPECT_EQ(offset, QPoint(3, -3));

  // 45 degrees: the bounding box of the turned square, the centre kept, corners on the background.
  img = Filled(10, 10, clRed);
  // The diagonal is 10 times 1.414, so 14 dots, and (10 - 14) / 2 gives the offset of -2 on both
  // axes.
  RotateBitmapEx(img, 45, clLime, offset);
  EXPECT_EQ(img.size(), QSize(14, 14));
  EXPECT_EQ(offset, QPoint(-2, -2));
  EXPECT_EQ(At(img, 7, 7), clRed);
  EXPECT_EQ(At(img, 0, 0), clLime);
  EXPECT_EQ(At(img, 13, 13), clLime);
  EXPECT_EQ(At(img, 7, 0), clRed);  // a corner now points up

  // Clockwise, as the right angles: a dot right of centre moves below it.
  img = Filled(21, 21, clBlack);
  // The centre is (10, 10), so the dot lies 8 to the right of it and must end up about 8 below.
  Set(img, 18, 10, clRed);
  RotateBitmapEx(img, 89, clBlack, offset);
  // If no dot stays lit this remains (-1, -1), and the checks below fail.
  QPoint lit(-1, -1);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (At(img, x, y) == clRed) lit = QPoint(x, y);
  EXPECT_NEAR(lit.x(), img.width() / 2, 1);
  EXPECT_GT(lit.y(), img.height() / 2 + 5);
}

TEST(GraphicsAid, CropBitmapByColor) {
  // Mode 0 crops on all sides, mode 1 only left and right, mode 2 only top and bottom. The corner
  // handed back is where the kept part began in the source.
  const QImage src = FromRows({"......", "..R...", "....G.", "......"});
  struct Case {
    int Mode;
    QPoint TopLeft;
    std::vector<std::string> Rows;
  } cases[] = {
      {0, {2, 1}, {"R..", "..G"}},
      {1, {2, 0}, {"...", "R..", "..G", "..."}},
      {2, {0, 1}, {"..R...", "....G."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Mode);
    QImage img = src;
    QPoint topLeft(9, 9);
    CropBitmapByColor(img, clBlack, c.Mode, topLeft);
    EXPECT_EQ(topLeft, c.TopLeft);
    EXPECT_EQ(Rows(img), c.Rows);
  }
  QImage blank = Filled(5, 3, clWhite);
  QPoint topLeft(9, 9);
  // With nothing but background there is no content to crop to, so the size is kept and the corner
  // is set to (0, 0).
  CropBitmapByColor(blank, clWhite, 0, topLeft);
  EXPECT_EQ(topLeft, QPoint(0, 0));
  EXPECT_EQ(blank.size(), QSize(5, 3));
}

TEST(GraphicsAid, MirrorCanvas) {
  const QImage src = FromRows({"RR.", "..G"});
  QImage dest = Filled(3, 2, clWhite);
  MirrorCanvas(dest, src, src.rect(), true);
  EXPECT_EQ(Rows(dest), (std::vector<std::string>{".RR", "G.."}));
  MirrorCanvas(dest, src, src.rect(), false);
  EXPECT_EQ(Rows(dest), (std::vector<std::string>{"..G", "RR."}));
  dest = Filled(3, 2, clWhite);
  // The rectangle holds just the two R dots of the first row, which look the same mirrored; the W
  // dots show what wasn't touched.
  MirrorCanvas(dest, src, QRect(0, 0, 2, 1), true);  // only the rectangle changes
  EXPECT_EQ(Rows(dest), (std::vector<std::string>{"RRW", "WWW"}));
}

TEST(GraphicsAid, DrawBitmapTransparentAtSkipsTheKeyAndClips) {
  const QImage src = FromRows({"RG", "GR"});
  QImage dest = Filled(4, 3, clWhite);
  // The first pair of numbers is the place in the destination, the second the start in the source.
  // Both G dots match the key and leave the white below them.
  DrawBitmapTransparentAt(dest, 1, 1, 0, 0, src, clLime);
  EXPECT_EQ(Rows(dest), (std::vector<std::string>{"WWWW", "WRWW", "WWRW"}));

  dest = Filled(4, 3, clWhite);
  DrawBitmapTransparentAt(dest, -1, 0, 0, 0, src, clBlack);  // column -1 is cut off
  EXPECT_EQ(Rows(dest), (std::vector<std::string>{"GWWW", "RWWW", "WWWW"}));

  dest = Filled(4, 3, clWhite);
  DrawBitmapTransparentAt(dest, 0, 0, 1, 1, src, clBlack);  // from source (1, 1)
  EXPECT_EQ(Rows(dest), (std::vector<std::string>{"RWWW", "WWWW", "WWWW"}));

  dest = Filled(4, 3, clWhite);
  // The clip rectangle is in destination coordinates and begins at column 1, so the source's first
  // column is lost.
  DrawBitmapTransparentAt(dest, 0, 0, 0, 0, src, clBlack, QRect(1, 0, 3, 3));
  EXPECT_EQ(Rows(dest), (std::vector<std::string>{"WGWW", "WRWW", "WWWW"}));
}

// ShrinkKeepLit dot by dot, as it was first written: every destination dot walks its source span
// until the first lit dot.
void ShrinkKeepLitDotByDot(QImage& ADest, const QImage& ASource, const QRect& ADestRect, int AMode,
                           const QRect& ASourceRect) {
  // Modes 0 and 2 scale along columns, 1 and 3 along rows; 2 and 3 walk from the far end. The rest
  // is written once in terms of "along" and "across".
  const bool byColumns = AMode == 0 || AMode == 2, backward = AMode >= 2;
  const int srcStart = byColumns ? ASourceRect.left() : ASourceRect.top();
  const int srcSpan = byColumns ? ASourceRect.width() : ASourceRect.height();
  const int dstStart = byColumns ? ADestRect.left() : ADestRect.top();
  const int dstSpan = byColumns ? ADestRect.width() : ADestRect.height();
  const int srcAcross = byColumns ? ASourceRect.top() : ASourceRect.left();
  const int dstAcross = byColumns ? ADestRect.top() : ADestRect.left();
  // Only one direction is scaled. The other is copied line for line, as far as both rectangles
  // reach.
  const int across = std::min(byColumns ? ASourceRect.height() : ASourceRect.width(),
                              byColumns ? ADestRect.height() : ADestRect.width());
  if (srcSpan <= 0 || dstSpan <= 0 || across <= 0) return;
  // A deep copy, so that drawing a picture into itself doesn't read dots already written.
  const QImage source = ASource.copy();
  // Here along is a source coordinate, while a counts from the rectangle's edge. Dots outside the
  // picture read as black, so a rectangle may stick out.
  auto pixel = [&](int along, int a) -> QRgb {
    const QPoint p = byColumns ? QPoint(along, srcAcross + a) : QPoint(srcAcross + a, along);
    return source.rect().contains(p) ? source.pixel(p) : 0xFF000000u;
  };
  auto lit = [](QRgb px) { return (px & 0xFFFFFFu) != 0; };
  auto put = [&](int o, int a, QRgb px) {
    const QPoint p = byColumns ? QPoint(dstStart + o, dstAcross + a) : QPoint(dstAcross + a, dstStart + o);
    if (ADest.rect().contains(p)) ADest.setPixel(p, px | 0xFF000000u);
  };
  const int srcLast = srcStart + srcSpan - 1;
  for (int a = 0; a < across; ++a) {
    // With equal spans black is copied too; in the other branches a black dot leaves the
    // destination as it was.
    if (srcSpan == dstSpan) {
      for (int o = 0; o < dstSpan; ++o) put(o, a, pixel(srcStart + o, a));
    } else if (srcSpan < dstSpan) {
      // Each destination dot takes one source dot: from 3 to 6 the sources are 0, 0, 1, 1, 2, 2.
      for (int o = 0; o < dstSpan; ++o)
        if (const QRgb px = pixel(srcStart + int(qint64(o) * srcSpan / dstSpan), a); lit(px)) put(o, a, px);
    } else if (!backward) {
      // Each span starts right after the last one ended, so no source dot is skipped or read
      // twice. From 10 to 3 the spans are 0-2, 3-5 and 6-9, and the first lit dot in each wins.
      int prevEnd = srcStart - 1;
      for (int o = 0; o < dstSpan; ++o) {
        const int end = std::min(srcStart + int(qint64(o + 1) * srcSpan / dstSpan) - 1, srcLast);
        for (int i = prevEnd + 1; i <= end; ++i)
          if (const QRgb px = pixel(i, a); lit(px)) {
            put(o, a, px);
            break;
          }
        prevEnd = end;
      }
    } else {
      // The spans are cut one dot lower than in the forward walk: from 10 to 2 they are 9-4 and
      // 3-0, not 5-9 and 0-4. The clamp to srcStart is needed because the last low would otherwise
      // be -1.
      int prevLow = srcLast + 1;
      for (int o = dstSpan - 1; o >= 0; --o) {
        const int low = std::max(srcStart + int(qint64(o) * srcSpan / dstSpan) - 1, srcStart);
        for (int i = prevLow - 1; i >= low; --i)
          if (const QRgb px = pixel(i, a); lit(px)) {
            put(o, a, px);
            break;
          }
        prevLow = low;
      }
    }
  }
}

// Sparse lit dots of several colours on black, with alpha bytes that are not always opaque.
QImage SparseDots(int w, int h, uint32_t seed) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Unsigned arithmetic wraps, so a seed gives the same picture on each run. The top four bits
      // light about 3 dots in 16.
      seed = seed * 1664525u + 1013904223u;
      const QRgb colours[] = {0xFFFF0000u, 0x0000FF00u, 0xFF0000FFu, 0x12FFFFFFu};
      img.setPixel(x, y, (seed >> 28) < 3 ? colours[(seed >> 8) & 3] : ((seed >> 12) & 1 ? 0xFF000000u : 0x00000000u));
    }
  return img;
}

TEST(GraphicsAid, ShrinkKeepLitMatchesTheDotByDotWalk) {
  const QImage source = SparseDots(23, 17, 5);
  const QImage under = SparseDots(19, 13, 9);
  // The rectangles cover the whole picture, a part of it, one sticking out on all sides and one
  // hanging over the bottom-right corner.
  const QRect sourceRects[] = {source.rect(), QRect(3, 2, 15, 11), QRect(-4, -3, 30, 25), QRect(20, 14, 9, 9)};
  const QRect destRects[] = {under.rect(), QRect(2, 1, 7, 5), QRect(-3, -2, 40, 30), QRect(4, 3, 15, 11),
                             QRect(17, 11, 6, 6), QRect(0, 0, 1, 1)};
  for (int mode = 0; mode < 4; ++mode)
    for (const QRect& from : sourceRects)
      for (const QRect& to : destRects) {
        SCOPED_TRACE(testing::Message() << "mode " << mode << " from " << from.x() << "," << from.y() << " "
                                        << from.width() << "x" << from.height() << " to " << to.x() << ","
                                        << to.y() << " " << to.width() << "x" << to.height());
        // Both start from the same dots, so a dot wrongly drawn over or wrongly left alone shows
        // up as well.
        QImage expected = under.copy(), actual = under.copy();
        ShrinkKeepLitDotByDot(expected, source, to, mode, from);
        ShrinkKeepLit(actual, source, to, mode, from);
        ASSERT_EQ(actual, expected);
      }
  // A picture shrunk into itself reads the source as it was.
  QImage self = source.copy();
  QImage expected = source.copy();
  ShrinkKeepLitDotByDot(expected, source, QRect(0, 0, 23, 6), 3, source.rect());
  // Source and destination are the same object here: 17 rows shrink to 6, walking from the bottom.
  ShrinkKeepLit(self, self, QRect(0, 0, 23, 6), 3, self.rect());
  EXPECT_EQ(self, expected);
}

TEST(GraphicsAid, ShrinkKeepLitKeepsThinLines) {
  struct Case {
    const char* Name;
    std::vector<std::string> Source;
    int DestWidth, Mode;
    std::vector<std::string> Rows;
  } cases[] = {
      {"forward: first lit of each span", {".....R...G", "R........."}, 3, 0, {".RG", "R.."}},
      {"backward: first lit from the right", {"R.G...R..G"}, 2, 2, {"GG"}},
      {"equal spans copy", {"R.G"}, 3, 0, {"R.G"}},
      {"wider destination takes the nearest", {"R.G"}, 6, 0, {"RR..GG"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const QImage src = FromRows(c.Source);
    // Black below, so a span without a lit dot shows as a point.
    QImage dest = Filled(c.DestWidth, src.height(), clBlack);
    ShrinkKeepLit(dest, src, dest.rect(), c.Mode, src.rect());
    EXPECT_EQ(Rows(dest), c.Rows);
  }
  // The row modes are the column modes turned.
  const QImage column = FromRows({".", ".", "R", ".", ".", "G"});
  // Six rows go into two, as spans 0-2 and 3-5, with the R and the G as the last dot of each.
  QImage dest = Filled(1, 2, clBlack);
  ShrinkKeepLit(dest, column, dest.rect(), 1, column.rect());
  EXPECT_EQ(Rows(dest), (std::vector<std::string>{"R", "G"}));
  dest = Filled(1, 2, clWhite);
  ShrinkKeepLit(dest, Filled(1, 6, clBlack), dest.rect(), 3, QRect(0, 0, 1, 6));
  EXPECT_EQ(Rows(dest), (std::vector<std::string>{"W", "W"}));  // all black: left as it was
}

TEST(GraphicsAid, DrawBitmapFit) {
  // 100 x 10 into 50 x 50: rows 22 .. 26, a one-pixel vertical line survives.
  QImage src = Filled(100, 10, clBlack);
  // Two columns share a destination dot, and 37 is the second of its pair 36 and 37. Taking just
  // the first column of each pair would lose the line.
  for (int y = 0; y < 10; ++y) Set(src, 37, y, clRed);
  QImage dest = Filled(50, 50, clWhite);
  DrawBitmapFit(dest, src);
  for (int y = 0; y < 50; ++y) {
    SCOPED_TRACE(y);
    const bool inside = y >= 22 && y <= 26;
    EXPECT_EQ(At(dest, 0, y), inside ? clBlack : clWhite);  // outside the target: not cleared
    int lit = 0;
    for (int x = 0; x < 50; ++x) lit += At(dest, x, y) == clRed;
    EXPECT_EQ(lit, inside ? 1 : 0);
  }

  // Enlarged: 2 x 1 into 8 x 8 fills rows 2 .. 5 with two 4-pixel blocks.
  dest = Filled(8, 8, clWhite);
  DrawBitmapFit(dest, FromRows({"RG"}));
  EXPECT_EQ(Rows(dest)[1], "WWWWWWWW");
  EXPECT_EQ(Rows(dest)[2], "RRRRGGGG");
  EXPECT_EQ(Rows(dest)[5], "RRRRGGGG");
  EXPECT_EQ(Rows(dest)[6], "WWWWWWWW");

  // A tall source is centred horizontally.
  dest = Filled(8, 4, clWhite);
  // The height fits as it is, so the width stays 2 and the picture starts at (8 - 2) / 2 = 3.
  DrawBitmapFit(dest, Filled(2, 4, clRed));
  EXPECT_EQ(Rows(dest)[0], "WWWRRWWW");

  dest = Filled(4, 4, clWhite);
  DrawBitmapFit(dest, QImage());
  EXPECT_EQ(At(dest, 0, 0), clWhite);
}


// DrawBitmapFit as it was first written: the target worked out apart, the picture enlarged into a
// picture of the target's size or shrunk by columns and then by rows into pictures of their own, and
// that copied onto the destination.
void DrawBitmapFitWhole(QImage& ADest, const QImage& ASource) {
  // The loops below read lines as 32-bit pixels, which a picture of colour indices doesn't have.
  const QImage src = ASource.convertToFormat(QImage::Format_RGB32);
  const long long sw = src.width(), sh = src.height(), dw = ADest.width(), dh = ADest.height();
  // Whole numbers keep the halves exact: 5 / 2 gives 2 and 7 / 2 gives 4. It holds for values that
  // aren't negative.
  const auto roundHalfEven = [](long long num, long long den) {
    long long q = num / den, r = num % den;
    return 2 * r > den || (2 * r == den && (q & 1)) ? q + 1 : q;
  };
  QRect target;
  bool enlarge;
  // Compares the proportions without dividing. A source wider in shape than the destination fills
  // the width; otherwise, equal shapes included, it fills the height.
  if (sh * dw < sw * dh) {
    // At least one row is kept: 53 x 1 into 3 x 1 would round 3 / 53 down to none.
    const int th = int(std::max(1LL, roundHalfEven(sh * dw, sw)));
    target = QRect(0, int((dh - th) / 2), int(dw), th);
    enlarge = dw >= sw;
  } else {
    const int tw = int(std::max(1LL, roundHalfEven(sw * dh, sh)));
    target = QRect(int((dw - tw) / 2), 0, tw, int(dh));
    enlarge = dh >= sh;
  }
  QImage fitted(target.size(), QImage::Format_RGB32);
  if (enlarge) {
    for (int y = 0; y < target.height(); ++y)
      for (int x = 0; x < target.width(); ++x)
        reinterpret_cast<QRgb*>(fitted.scanLine(y))[x] =
            reinterpret_cast<const QRgb*>(src.constScanLine(int(y * sh / target.height())))[x * sw / target.width()];
  } else {
    // Columns first, then rows, each time onto black, so that a span with nothing lit comes out
    // black and not undefined.
    QImage narrow = Filled(target.width(), src.height(), clBlack);
    ShrinkKeepLit(narrow, src, narrow.rect(), 0, src.rect());
    fitted = Filled(target.width(), target.height(), clBlack);
    ShrinkKeepLit(fitted, narrow, fitted.rect(), 1, narrow.rect());
  }
  // Black is copied too, so the whole target is overwritten and just the margins keep what was
  // there.
  for (int y = 0; y < target.height(); ++y)
    for (int x = 0; x < target.width(); ++x)
      reinterpret_cast<QRgb*>(ADest.scanLine(target.y() + y))[target.x() + x] =
          reinterpret_cast<const QRgb*>(fitted.constScanLine(y))[x];
}

TEST(GraphicsAid, FitsMatchTheWholePictureRule) {
  // A GIF frame comes as colour indices.
  gif::TGIFImage animation;
  AddGifFrame(animation, Noise(37, 23, 77, 3), false, 10);
  const QImage gifFrame = animation.Images()[0]->Bitmap();
  struct Source {
    const char* Name;
    QImage Picture;
  } sources[] = {
      {"sparse, wide, odd", Noise(97, 31, 1, 1)},
      {"dense, tall, odd", Noise(29, 83, 2, 6)},
      {"square", Noise(64, 64, 3, 4)},
      {"one pixel", Noise(1, 1, 4, 8)},
      {"one row", Noise(53, 1, 5, 2)},
      {"one column", Noise(1, 41, 6, 2)},
      {"all black", Noise(40, 20, 7, 0)},
      {"GIF frame", gifFrame},
  };
  // Some sizes equal a source's own, where nothing should be scaled; others are far narrower or
  // taller than the pictures.
  const QSize dests[] = {{32, 16}, {7, 9}, {97, 31}, {29, 83}, {200, 50}, {13, 300}, {1, 1}, {3, 1}, {64, 64}};
  struct Threshold {
    int QR, QG, QB, ColorType;
  } thresholds[] = {{100, 255, 255, 1}, {0, 255, 255, 1}, {180, 255, 255, 1}, {60, 120, 200, 2}, {90, 90, 90, 3}};
  for (const Source& source : sources)
    for (const QSize& size : dests) {
      SCOPED_TRACE(testing::Message() << source.Name << " " << source.Picture.width() << "x"
                                      << source.Picture.height() << " into " << size.width() << "x"
                                      << size.height());
      // Over pixels that are not black, to see that only the target is drawn.
      const QImage under = Noise(size.width(), size.height(), 11, 5);
      QImage expected = under.copy(), actual = under.copy();
      DrawBitmapFitWhole(expected, source.Picture);
      DrawBitmapFit(actual, source.Picture);
      ASSERT_EQ(FirstDifference(actual, expected), "") << "as it is";
      for (const Threshold& t : thresholds) {
        SCOPED_TRACE(testing::Message() << "threshold " << t.QR << " " << t.QG << " " << t.QB << " type "
                                        << t.ColorType);
        // The threshold goes over the full picture before the fit, so a dot too dim to light can't
        // take the place of a bright neighbour. DrawThresholdFit must come to the same result from
        // the unreduced picture.
        QImage reduced = source.Picture.convertToFormat(QImage::Format_RGB32);
        ThresholdBitmap(reduced, t.QR, t.QG, t.QB, t.ColorType);
        expected = under.copy();
        actual = under.copy();
        DrawBitmapFitWhole(expected, reduced);
        DrawThresholdFit(actual, source.Picture, TThreshold(t.QR, t.QG, t.QB, t.ColorType));
        ASSERT_EQ(FirstDifference(actual, expected), "");
      }
    }
}

}  // namespace
