/*
 * Checks where a background puts its picture and which colours reach the canvas, on screen and in
 * print. A recording graphic interface notes each picture and fill rectangle and then passes the
 * call on, so one drawing can be judged both by its placements and by its pixels. Tests that draw
 * more than once clear the recorded lists or refill the target in between, since both pile up over
 * calls. The thumbnail tests add a document data object and watch its cache along with the
 * background's own thumbnail.
 */
#include "richtext/document/rvback.h"

#include <gtest/gtest.h>

#include <QPainter>

#include "../base/rvpicturedata.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvgraphichandler.h"
#include "richtext/base/rvunits.h"
#include "richtext/base/rvwingraphic.h"
#include "rvtestdata.h"
#include "testsupport.h"

using namespace tavrino::rv;
using namespace tavrino::rv::test;
using tavrino::clNone;
using tavrino::TColor;

namespace {

// Draws as the real interface does, and records where each picture went (canvas coordinates).
class TRecordingGraphic : public TRVWinGraphicInterface {
 public:
  // The five picture calls below append here in call order, so front() is the first picture drawn
  // and back() the last.
  std::vector<QRect> Pictures;
  // Kept apart from the pictures, so that a test can tell that no colour was laid at all.
  std::vector<QRect> Fills;
  // This call carries no target rectangle, so one is built from the bitmap's own size; the
  // stretching calls record the rectangle they are given.
  void DrawBitmap(TCanvas& canvas, int x, int y, const TBitmap& bmp) override {
    Pictures.push_back(QRect(x, y, bmp.Width(), bmp.Height()));
    TRVWinGraphicInterface::DrawBitmap(canvas, x, y, bmp);
  }
  void StretchDrawBitmap(TCanvas& canvas, const QRect& r, const TBitmap& bmp) override {
    Pictures.push_back(r);
    TRVWinGraphicInterface::StretchDrawBitmap(canvas, r, bmp);
  }
  void DrawGraphic(TCanvas& canvas, int x, int y, const TGraphic& g) override {
    Pictures.push_back(QRect(x, y, g.Width(), g.Height()));
    TRVWinGraphicInterface::DrawGraphic(canvas, x, y, g);
  }
  void StretchDrawGraphic(TCanvas& canvas, const QRect& r, const TGraphic& g) override {
    Pictures.push_back(r);
    TRVWinGraphicInterface::StretchDrawGraphic(canvas, r, g);
  }
  void PrintBitmap(TCanvas& canvas, const QRect& r, const TBitmap& bmp) override {
    Pictures.push_back(r);
    TRVWinGraphicInterface::PrintBitmap(canvas, r, bmp);
  }
  void FillColorRect(TCanvas& canvas, const QRect& r, TColor color) override {
    Fills.push_back(r);
    TRVWinGraphicInterface::FillColorRect(canvas, r, color);
  }
};

// A picture with a dark frame and a light inside, so that placements show in the pictures saved.
QImage Framed(int w, int h) {
  // The loops below start at 2 and stop 2 short of each edge, which leaves a frame two pixels
  // wide. At 4 x 4 nothing light is left: the whole picture is dark.
  QImage image = Filled(w, h, qRgb(40, 40, 160));
  for (int y = 2; y < h - 2; ++y)
    for (int x = 2; x < w - 2; ++x) image.setPixel(x, y, qRgb(250, 200, 60));
  return image;
}

// The shift turns canvas coordinates into area coordinates: with the canvas origin at (130, 40), a
// tile recorded at (-30, -40) comes back as (100, 0).
std::vector<QPoint> TopLefts(const std::vector<QRect>& rects, QPoint shift = {}) {
  std::vector<QPoint> points;
  for (const QRect& r : rects) points.push_back(r.topLeft() + shift);
  return points;
}

// Google Test builds a new fixture for each test, so the lists start empty and the target white.
class BackgroundTest : public ::testing::Test {
 protected:
  TRecordingGraphic gi;
  QImage target = Filled(400, 300, qRgb(255, 255, 255));

  // Draws rect of an area at (0, 0) of 400 x 300, the canvas origin at rect's top-left (no clipping).
  void Draw(TRVBackground& back, const QRect& rect, int hOffs = 0, int vOffs = 0, TColor color = clNone) {
    // The canvas lives only for this call, so no canvas is left on the target when a test reads or
    // refills it.
    TCanvas canvas(&target);
    back.Draw(canvas, rect, hOffs, vOffs, 0, 0, 400, 300, color, false, false, gi, nullptr, nullptr, false);
  }
};

TEST_F(BackgroundTest, TilesCoverOnlyThePartDrawn) {
  TRVBackground back(false);
  back.Image = std::make_unique<TBitmap>(Framed(100, 50));
  back.Style = bsTiled;
  // Right and bottom are exclusive: x runs from 130 to 259 and y from 40 to 119. Tiles of 100 x 50
  // meet that in columns 100 and 200 and in rows 0, 50 and 100.
  const QRect part = RectLTRB(130, 40, 260, 120);
  Draw(back, part);
  // In area coordinates: columns 1 and 2, rows 0 to 2, from (100, 0).
  const std::vector<QPoint> expected = {{100, 0}, {200, 0}, {100, 50}, {200, 50}, {100, 100}, {200, 100}};
  // The order is compared too: row by row, each from left to right.
  EXPECT_EQ(TopLefts(gi.Pictures, part.topLeft()), expected);

  // Without this, front() below would still be a tile of the first drawing.
  gi.Pictures.clear();
  back.Style = bsTiledAndScrolled;
  Draw(back, RectLTRB(0, 0, 100, 60), 0, 30);
  ASSERT_FALSE(gi.Pictures.empty());
  EXPECT_EQ(gi.Pictures.front().topLeft(), QPoint(0, -30));
  // Scrolled by 30, the rows start at -30 and 20, and the next at 70 would lie below the part. The
  // column starting at x = 100, right at the part's edge, is expected as well.
  EXPECT_EQ(gi.Pictures.back().topLeft(), QPoint(100, 20));
}

TEST_F(BackgroundTest, SinglePicturesArePlacedByStyle) {
  TRVBackground back(false);
  // The odd width shows the rounding: (200 - 101) / 2 is 49.5 and the centred picture goes to 49.
  // At the right it starts at 200 - 101 = 99, at the bottom at 100 - 40 = 60.
  back.Image = std::make_unique<TBitmap>(Framed(101, 40));
  struct Case {
    TBackgroundStyle style;
    QRect expected;  // in a 200 x 100 area
  } cases[] = {
      {bsCentered, QRect(49, 30, 101, 40)},   {bsTopLeft, QRect(0, 0, 101, 40)},
      {bsTopRight, QRect(99, 0, 101, 40)},    {bsBottomLeft, QRect(0, 60, 101, 40)},
      {bsBottomRight, QRect(99, 60, 101, 40)}, {bsStretched, QRect(0, 0, 200, 100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.style));
    back.Style = c.style;
    gi.Pictures.clear();
    TCanvas canvas(&target);
    // Called directly, because the area here is 200 x 100 and the fixture's helper fixes it at 400
    // x 300.
    back.Draw(canvas, QRect(0, 0, 200, 100), 0, 0, 0, 0, 200, 100, clNone, false, false, gi, nullptr, nullptr,
              false);
    ASSERT_EQ(gi.Pictures.size(), 1u);
    EXPECT_EQ(gi.Pictures[0], c.expected);
  }
}

TEST_F(BackgroundTest, StateQueriesAndItemStyles) {
  TRVBackground back(false);
  back.Style = bsTiled;
  // The style alone keeps the background from being empty, while being visible also takes a
  // picture.
  EXPECT_FALSE(back.Empty());
  EXPECT_FALSE(back.Visible());
  EXPECT_FALSE(back.IsSemitransparent());
  back.Image = std::make_unique<TBitmap>(Framed(4, 4));
  EXPECT_TRUE(back.Visible());
  // A plainly tiled picture needs a full redraw after scrolling; the scrolled kind moves with the
  // offset, as the tile at y = -30 in the first test shows.
  EXPECT_TRUE(back.ScrollRequiresFullRedraw());
  back.Style = bsTiledAndScrolled;
  EXPECT_FALSE(back.ScrollRequiresFullRedraw());
  back.Style = bsBottomLeft;
  // A small picture in one corner leaves the rest of the area uncovered, so the background counts
  // as see-through although the picture's colours are opaque.
  EXPECT_TRUE(back.IsSemitransparent());
  // Items know fewer styles: the corner placement is reported as centred, and setting that value
  // gives bsCentered. A round trip through the item style therefore loses the corner.
  EXPECT_EQ(back.ItemBackStyle(), rvbsCentered);
  back.SetItemBackStyle(rvbsCentered);
  EXPECT_EQ(back.Style, bsCentered);
  back.SetItemBackStyle(rvbsTiled);
  EXPECT_EQ(back.Style, bsTiled);
  back.SetItemBackStyle(rvbsColor);
  EXPECT_EQ(back.Style, bsNoBitmap);
  EXPECT_FALSE(back.Empty());  // a picture, though not shown
  TRVBackground fresh(true);
  EXPECT_TRUE(fresh.Empty());

  // Assigning a background its own picture must leave the object in place; freeing the old picture
  // first would leave nothing to copy from.
  TGraphic* picture = back.Image.get();
  back.AssignImage(back.Image.get(), nullptr, nullptr);
  EXPECT_EQ(back.Image.get(), picture);
  TBitmap other(Framed(6, 6));
  back.AssignImage(&other, nullptr, nullptr);
  // The background holds its picture in a unique_ptr, so it has to make its own copy: taking over
  // a local object would end in deleting it twice.
  EXPECT_NE(back.Image.get(), &other);
  EXPECT_EQ(back.Image->Width(), 6);
}

TEST_F(BackgroundTest, ColourFillsWhereThePictureLeavesGaps) {
  TRVBackground back(false);
  QImage seeThrough(20, 20, QImage::Format_ARGB32);
  seeThrough.fill(qRgba(0, 0, 0, 0));
  // Stretched from 20 x 20 to 40 x 40, this one red pixel lands near (10, 10). The pixel tested at
  // (30, 30) comes from about (15, 15), which is clear.
  seeThrough.setPixel(5, 5, qRgba(255, 0, 0, 255));
  auto png = std::make_unique<TPngImage>();
  png->Assign(TBitmap(seeThrough));
  back.Image = std::move(png);
  back.Style = bsStretched;
  Draw(back, QRect(0, 0, 40, 40), 0, 0, 0x00FF00);  // green
  EXPECT_EQ(gi.Fills.size(), 1u);
  EXPECT_EQ(target.pixel(30, 30), qRgb(0, 255, 0));
  gi.Fills.clear();
  // Wipes the green of the first drawing, which would otherwise still show at (30, 30).
  target.fill(Qt::white);
  Draw(back, QRect(0, 0, 40, 40));
  EXPECT_TRUE(gi.Fills.empty());
  EXPECT_EQ(target.pixel(30, 30), qRgb(255, 255, 255));

  // An opaque picture covering everything needs no colour.
  back.Image = std::make_unique<TBitmap>(Framed(10, 10));
  back.Style = bsTiled;
  Draw(back, QRect(0, 0, 40, 40), 0, 0, 0x00FF00);
  EXPECT_TRUE(gi.Fills.empty());
}

// Drawn as printing draws it (pages, reports and the LED areas), a see-through picture shows what the screen
// shows in its clear parts: the colour, or without one what the canvas holds there, never black.
TEST_F(BackgroundTest, PrintSimulationShowsWhatTheScreenShows) {
  QImage seeThrough(10, 10, QImage::Format_ARGB32);
  seeThrough.fill(qRgba(0, 0, 0, 0));
  // The left five columns are opaque red and the right five stay clear, so each row holds both
  // kinds of pixel.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 5; ++x) seeThrough.setPixel(x, y, qRgba(200, 0, 0, 255));
  // Two kinds of picture, three styles, and a colour or none make 12 cases.
  for (const bool png : {false, true})
    for (const TBackgroundStyle style : {bsStretched, bsTiled, bsCentered})
      for (const TColor color : {TColor(0x00FF00), TColor(clNone)}) {
        SCOPED_TRACE(QStringLiteral("%1, style %2, colour %3").arg(png ? "PNG" : "bitmap").arg(int(style)).arg(color).toStdString());
        TRVBackground back(false);
        if (png) {
          auto picture = std::make_unique<TPngImage>();
          picture->Assign(TBitmap(seeThrough));
          back.Image = std::move(picture);
        } else {
          back.Image = std::make_unique<TBitmap>(seeThrough);
        }
        back.Style = style;
        QImage screen, printed;
        // The two runs differ only in the printing flag, so any difference between the images
        // comes from it.
        for (const bool printing : {false, true}) {
          QImage& out = printing ? printed : screen;
          // Blue is neither the picture's red, nor the fill's green, nor black, so a clear part
          // blackened in one run makes the two images differ.
          out = Filled(40, 30, qRgb(0, 0, 255));
          TCanvas canvas(&out);
          back.Draw(canvas, QRect(0, 0, 40, 30), 0, 0, 0, 0, 40, 30, color, false, printing, gi, nullptr, nullptr,
                    false);
        }
        ASSERT_EQ(printed, screen);
        if (png && style == bsTiled && color == clNone) {
          // One case is also saved to look at: two images 40 wide with a grey gap of 4 make 84,
          // and the printed one starts at 44.
          QImage both = Filled(84, 30, qRgb(128, 128, 128));
          QPainter painter(&both);
          painter.drawImage(0, 0, screen);
          painter.drawImage(44, 0, printed);
          painter.end();
          ASSERT_TRUE(both.scaled(84 * 8, 30 * 8)
                          .save(tavrino::test::OutputPath(QStringLiteral("background_seethrough_printed.png"))));
        }
      }
}

TEST_F(BackgroundTest, ClippingDrawsOnlyInsideThePart) {
  TRVBackground back(false);
  back.Image = std::make_unique<TBitmap>(Framed(30, 30));
  back.Style = bsTiled;
  TCanvas canvas(&target);
  // With clipping on, the canvas has the area's own coordinates and the part starts at (50, 50) on
  // the target. Tiles of 30 stick out on each side: the one from x = 30 begins 20 pixels to the
  // left of the part, the one from x = 90 ends at 119.
  back.Draw(canvas, RectLTRB(50, 50, 100, 80), 0, 0, 0, 0, 400, 300, clNone, true, false, gi, nullptr, nullptr,
            false);
  EXPECT_EQ(target.pixel(49, 60), qRgb(255, 255, 255));
  EXPECT_EQ(target.pixel(100, 60), qRgb(255, 255, 255));
  EXPECT_EQ(target.pixel(60, 79), qRgb(40, 40, 160));  // the frame of the tile at (60, 60)
  EXPECT_EQ(target.pixel(75, 70), qRgb(250, 200, 60));
  EXPECT_EQ(target.pixel(75, 80), qRgb(255, 255, 255));
}

TEST_F(BackgroundTest, LargePicturesAreDrawnFromACachedThumbnail) {
  auto style = MakeStyle(1, 1);
  // The data object gets a bare pointer, so the style is declared first and destroyed last. The
  // backgrounds come after it, so its cache outlives them.
  TTestRVData d(style.get());
  TRVBackground back(false);
  back.Image = std::make_unique<TBitmap>(Framed(1200, 800));
  back.Style = bsStretched;
  TCanvas canvas(&target);
  back.Draw(canvas, QRect(0, 0, 300, 200), 0, 0, 0, 0, 300, 200, clNone, false, false, gi, &d, &back, true);
  ASSERT_NE(back.Thumbnail(), nullptr);
  EXPECT_EQ(QSize(back.Thumbnail()->Width(), back.Thumbnail()->Height()), QSize(300, 200));
  EXPECT_EQ(d.ThumbnailCache.Count(), 1);
  EXPECT_EQ(gi.Pictures.back(), QRect(0, 0, 300, 200));
  const TGraphic* thumbnail = back.Thumbnail();
  back.Draw(canvas, QRect(0, 0, 300, 200), 0, 0, 0, 0, 300, 200, clNone, false, false, gi, &d, &back, true);
  // The same size asked for again reuses the thumbnail.
  EXPECT_EQ(back.Thumbnail(), thumbnail);
  // At its own size the picture needs none: the thumbnail goes, and leaves the cache.
  back.Draw(canvas, QRect(0, 0, 300, 200), 0, 0, 0, 0, 1200, 800, clNone, false, false, gi, &d, &back, true);
  // The area decides the size, not the part drawn: here the area was 1200 x 800 while the part
  // stayed 300 x 200.
  EXPECT_EQ(back.Thumbnail(), nullptr);
  EXPECT_EQ(d.ThumbnailCache.Count(), 0);
  // The cache frees what it has to give up.
  back.Draw(canvas, QRect(0, 0, 300, 200), 0, 0, 0, 0, 300, 200, clNone, false, false, gi, &d, &back, true);
  // The cache already holds one thumbnail, so the second background's pushes out the first, and
  // the first background must see its own as gone.
  d.ThumbnailCache.MaxCount = 1;
  TRVBackground other(false);
  other.Image = std::make_unique<TBitmap>(Framed(600, 600));
  other.Style = bsStretched;
  other.Draw(canvas, QRect(0, 0, 30, 30), 0, 0, 0, 0, 30, 30, clNone, false, false, gi, &d, &other, true);
  EXPECT_EQ(back.Thumbnail(), nullptr);
  EXPECT_NE(other.Thumbnail(), nullptr);
}

// A stretched see-through picture shows what lies behind it: no 24-bit thumbnail blackens it.
TEST_F(BackgroundTest, AStretchedSeeThroughPictureShowsWhatLiesBehindIt) {
  auto style = MakeStyle(1, 1);
  TTestRVData d(style.get());
  TRVBackground back(false);
  QImage clear(1200, 800, QImage::Format_ARGB32);
  // Picture and area have the sizes of the test above, so only the transparency accounts for the
  // missing thumbnail.
  clear.fill(qRgba(0, 0, 0, 0));
  back.Image = std::make_unique<TBitmap>(clear);
  back.Style = bsStretched;
  TCanvas canvas(&target);
  back.Draw(canvas, QRect(0, 0, 300, 200), 0, 0, 0, 0, 300, 200, clNone, false, false, gi, &d, &back, true);
  EXPECT_EQ(back.Thumbnail(), nullptr);
  EXPECT_EQ(d.ThumbnailCache.Count(), 0);
  EXPECT_EQ(target.pixel(150, 100), qRgb(255, 255, 255));
}

// Stands for whatever lies under a background: it notes the place asked for and answers in plain
// green, which tells it apart from the white page.
class TBehind : public TRVBackgroundBehind {
 public:
  std::vector<QPoint> Asked;
  void DrawBackToBitmap(int left, int top, TBitmap& bitmap, const TRVScreenAndDevice&, int, bool, bool,
                        bool) override {
    Asked.push_back(QPoint(left, top));
    bitmap.Image.fill(qRgb(0, 255, 0));
  }
};

TEST_F(BackgroundTest, PrintingPlacesPicturesInTheWholeAreaAndCutsTilesAtThePart) {
  // Equal resolutions mean no scaling, so the expected numbers are plain pixels.
  TRVScreenAndDevice sad;  // screen and device at 96 dpi
  TRVBackground back(false);
  back.Image = std::make_unique<TBitmap>(Framed(40, 30));
  back.Style = bsTopLeft;
  {
    TCanvas canvas(&target);
    back.Print(canvas, QRect(50, 40, 200, 100), QRect(50, 40, 200, 100), sad, clNone, false, nullptr, nullptr, 0, gi);
  }
  ASSERT_EQ(gi.Pictures.size(), 1u);
  EXPECT_EQ(target.pixel(50, 40), qRgb(40, 40, 160));  // the area's own corner
  EXPECT_EQ(target.pixel(60, 50), qRgb(250, 200, 60));
  EXPECT_EQ(target.pixel(49, 39), qRgb(255, 255, 255));

  // Tiles over a part of the area: anchored at the area, the last ones cut at the part's edge.
  gi.Pictures.clear();
  back.Style = bsTiled;
  target.fill(Qt::white);
  {
    TCanvas canvas(&target);
    back.Print(canvas, QRect(70, 40, 50, 45), QRect(50, 40, 200, 100), sad, clNone, false, nullptr, nullptr, 0, gi);
  }
  // Recorded rectangles count from the part's corner. The tile from x = 50 would begin at -20 and
  // the one from x = 90 would end at 60, so both must be cut to fit the 50 x 45 part. The pixels
  // below show that tiles were drawn at all.
  for (const QRect& r : gi.Pictures) EXPECT_TRUE(QRect(0, 0, 50, 45).contains(r)) << r.x() << "," << r.y();
  EXPECT_EQ(target.pixel(70, 40), qRgb(40, 40, 160));   // the tile from 50 reaches in at its row 0
  EXPECT_EQ(target.pixel(91, 45), qRgb(40, 40, 160));   // the next tile's frame at x = 90..91
  EXPECT_EQ(target.pixel(120, 50), qRgb(255, 255, 255));
  EXPECT_EQ(target.pixel(69, 50), qRgb(255, 255, 255));

  // A see-through picture without a colour is printed over what lies behind it on the page.
  QImage seeThrough(10, 10, QImage::Format_ARGB32);
  seeThrough.fill(qRgba(0, 0, 0, 0));
  auto png = std::make_unique<TPngImage>();
  png->Assign(TBitmap(seeThrough));
  back.Image = std::move(png);
  back.Style = bsCentered;
  TBehind behind;
  target.fill(Qt::white);
  {
    TCanvas canvas(&target);
    back.Print(canvas, QRect(0, 0, 30, 30), QRect(0, 0, 30, 30), sad, clNone, false, nullptr, &behind, 0, gi);
  }
  // Centred, the 10 x 10 picture lies at (30 - 10) / 2 = 10. Only that place is asked for, so (5,
  // 5) stays white.
  EXPECT_EQ(behind.Asked, std::vector<QPoint>({{10, 10}}));
  EXPECT_EQ(target.pixel(15, 15), qRgb(0, 255, 0));
  EXPECT_EQ(target.pixel(5, 5), qRgb(255, 255, 255));
}

// A see-through stretched picture printed on a later part of its area (a cell continued on the next page) is
// laid over what lies behind the picture's own place, the area's origin, where it is drawn from.
TEST_F(BackgroundTest, AStretchedSeeThroughPictureOnALaterPartTakesTheBackgroundBehindItsOwnPlace) {
  TRVScreenAndDevice sad;
  QImage seeThrough(10, 10, QImage::Format_ARGB32);
  seeThrough.fill(qRgba(0, 0, 0, 0));
  auto png = std::make_unique<TPngImage>();
  png->Assign(TBitmap(seeThrough));
  TRVBackground back(false);
  back.Image = std::move(png);
  back.Style = bsStretched;
  // The parts are the top of the 30 x 50 area, the rest below it, and one that is also moved in
  // from the left.
  const struct {
    QRect part;
  } cases[] = {{QRect(0, 0, 30, 20)}, {QRect(0, 20, 30, 30)}, {QRect(5, 35, 25, 15)}};
  for (const auto& c : cases) {
    // A new object for each case, so that Asked holds this case's request alone.
    TBehind behind;
    gi.Pictures.clear();
    target.fill(Qt::white);
    {
      TCanvas canvas(&target);
      back.Print(canvas, c.part, QRect(0, 0, 30, 50), sad, clNone, false, nullptr, &behind, 0, gi);
    }
    EXPECT_EQ(behind.Asked, std::vector<QPoint>({{0, 0}})) << c.part.y();
    ASSERT_FALSE(gi.Pictures.empty());
    // For the part at (5, 35) the picture is recorded at (-5, -35), which is the area's origin
    // seen from the part's corner.
    EXPECT_EQ(gi.Pictures.back().topLeft(), -(c.part.topLeft())) << "drawn from the area's origin";
    EXPECT_EQ(target.pixel(c.part.x() + 2, c.part.y() + 2), qRgb(0, 255, 0)) << "over what lies behind";
  }
}

TEST_F(BackgroundTest, NinePlacementsForPeopleToLookAt) {
  // Indexed by the style's number, so the names must follow the enum's order from zero; a style
  // added between the two ends needs a name here.
  const char* names[] = {"nobitmap", "stretched", "tiled", "tiledandscrolled", "centered",
                         "topleft",  "topright",  "bottomleft", "bottomright"};
  for (int style = bsNoBitmap; style <= bsBottomRight; ++style) {
    TRVBackground back(false);
    back.Image = std::make_unique<TBitmap>(Framed(36, 24));
    back.Style = TBackgroundStyle(style);
    QImage image = Filled(160, 100, qRgb(255, 255, 255));
    TCanvas canvas(&image);
    // The vertical offset of 10 moves the scrolled tiles up. Nothing but the saving is asserted;
    // the placements are left to the eye.
    back.Draw(canvas, QRect(0, 0, 160, 100), 0, 10, 0, 0, 160, 100, 0xE0E0E0, false, false, gi, nullptr, nullptr,
              false);
    ASSERT_TRUE(image.save(tavrino::test::OutputPath(QStringLiteral("background_%1.png").arg(names[style]))));
  }
}

}  // namespace
