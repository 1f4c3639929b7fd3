/*
 * Checks how an area's background picture becomes red or black dots. The usual path is MakeScreen,
 * AddArea, then a picture and a threshold on the area's TLEDBackGround, then RefreshBitmap, which
 * prepares the image that is shown. Results are read at two levels: the prepared ShowPic or
 * ShowGif, and the dots painted on the screen, through DotAt and Lit. A setter called after
 * RefreshBitmap has no visible effect until the next refresh, so the order of calls matters, while
 * LoadPictureFromFile shows its picture without a separate refresh.
 */
#include "ledscreen/screen/background.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <functional>

#include "ledscreen/screen/ledelement.h"
#include "ledscreen/base/ledscreenerror.h"
#include "ledscreenfixture.h"
#include "platform/system/dmservices.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::test;

namespace {

class BackGroundTest : public LEDScreenFixture {};

// QImage::pixel returns alpha in the top byte, so without the mask an opaque black pixel would
// count as lit.
int LitCount(const QImage& img) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += (img.pixel(x, y) & 0xFFFFFF) != 0;
  return n;
}

TEST_F(BackGroundTest, ThresholdLightsRedDotsByBrightness) {
  MakeScreen(32, 16, 1);
  TLEDElement* e = AddArea(0, 0, 8, 8);
  // TColor keeps red in the low byte, so 0x000090 is red 144 and 0x900000 is blue 144. By the
  // usual luma weights that red is only about grey 43, under 100, yet it lights because its red
  // value of 144 counts too; the blue, about grey 16, has no such second chance. The comparison is
  // strict: green at 150 passes 100 but not 150, and nothing can exceed 255.
  struct Row {
    const char* Name;
    TColor Colour;
    int QValue;
    bool Lit;
  } rows[] = {
      {"pure green, grey level 150, above 100", clLime, 100, true},
      {"pure green, grey level 150, not above 150", clLime, 150, false},
      {"dark red passes by its red value", 0x000090, 100, true},
      {"dark blue stays dark", 0x900000, 100, false},
      {"threshold 255 never lights", clWhite, 255, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    e->BackGround().SetPicture(Filled(8, 8, row.Colour));
    e->BackGround().SetQValue(row.QValue);
    e->BackGround().RefreshBitmap();
    ASSERT_EQ(e->BackGround().ShowPic().size(), QSize(8, 8));
    // An off dot is black in the prepared picture but kUnlit on the painted screen, hence the two
    // different expectations.
    EXPECT_EQ(FromQRgb(e->BackGround().ShowPic().pixel(3, 3)), row.Lit ? TColor(clRed) : TColor(clBlack));
    EXPECT_EQ(DotAt(3, 3), row.Lit ? TColor(clRed) : kUnlit);
  }
}

TEST_F(BackGroundTest, LargePictureIsShrunkKeepingItsAspectAndThinLines) {
  MakeScreen(64, 32, 0);
  TLEDElement* e = AddArea(4, 4, 32, 16);
  QImage picture = Filled(128, 32, clBlack);
  // The line is the hard part of shrinking by four: column 61 is not a multiple of 4, so picking
  // columns 0, 4, 8 would miss it, and averaging it with three black neighbours gives about 64,
  // below the threshold of 128.
  for (int y = 0; y < 32; ++y) picture.setPixel(61, y, ToQRgb(clWhite));  // one pixel thin
  e->BackGround().SetPicture(picture);
  e->BackGround().SetQValue(128);
  e->BackGround().RefreshBitmap();
  const QImage& shown = e->BackGround().ShowPic();
  ASSERT_EQ(shown.size(), QSize(32, 16));
  // 128x32 fits into 32x16 at a quarter, as 32x8, leaving (16 - 8) / 2 = 4 black rows above. Eight
  // lit dots mean one in each picture row, so the line is neither lost nor doubled.
  EXPECT_EQ(LitCount(shown), 8) << "a quarter: 8 rows centred in 16, the line kept";
  int row0 = -1;
  for (int y = 0; y < 16 && row0 < 0; ++y)
    for (int x = 0; x < 32; ++x)
      if ((shown.pixel(x, y) & 0xFFFFFF) != 0) row0 = y;
  EXPECT_EQ(row0, 4);
}

// The prepared picture is the whole source thresholded, then fitted onto the black client rectangle.
TEST_F(BackGroundTest, PreparedPictureIsTheThresholdedSourceFitted) {
  // The sizes are chosen to meet awkward ratios: 61x61 into 61x61 needs no scaling, 300x90 into
  // 301x91 misses by one dot, and 300x90 into 3x2 shrinks a hundredfold.
  const QImage pictures[] = {Noise(300, 90, 1, 3), Noise(45, 7, 2, 6), Noise(61, 61, 3, 4), Noise(1, 1, 4, 8),
                             Noise(17, 140, 5, 2)};
  const QSize areas[] = {{61, 61}, {100, 33}, {9, 40}, {301, 91}, {3, 2}};
  // Builds the reference in two steps, threshold at full size and then fit, so a background that
  // scaled the colours first would give a different image.
  auto expected = [](const QImage& APicture, QSize AClient, int AQValue) {
    QImage reduced = APicture.convertToFormat(QImage::Format_RGB32);
    ThresholdBitmap(reduced, AQValue, 255, 255, 1);
    QImage page = Filled(AClient.width(), AClient.height(), clBlack);
    DrawBitmapFit(page, reduced);
    return page;
  };
  for (const QSize& area : areas) {
    MakeScreen(400, 200, 1);
    TLEDElement* e = AddArea(0, 0, area.width(), area.height());
    TLEDBackGround& bg = e->BackGround();
    for (int q : {0, 100, 200}) {
      for (const QImage& picture : pictures) {
        SCOPED_TRACE(testing::Message() << picture.width() << "x" << picture.height() << " into " << area.width()
                                        << "x" << area.height() << " above " << q);
        // Here the threshold goes in before the picture, in the first test after it; RefreshBitmap
        // takes up both either way.
        bg.SetQValue(q);
        bg.SetPicture(picture);
        bg.RefreshBitmap();
        EXPECT_EQ(FirstDifference(bg.ShowPic(), expected(picture, area, q)), "");
      }
      // GIF frames come as colour indices, each prepared alone.
      gif::TGIFImage animation;
      for (const QImage& picture : {Noise(70, 30, 6, 4), Noise(70, 30, 7, 1)})
        AddGifFrame(animation, picture, false, 10);
      // The threshold is still q from the loop above, as SetPicture does not reset it.
      bg.SetPicture(animation);
      bg.RefreshBitmap();
      ASSERT_EQ(bg.ShowGif().Images().Count(), 2);
      for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(testing::Message() << "GIF frame " << i << " into " << area.width() << "x" << area.height()
                                        << " above " << q);
        // The reference starts from the bitmap stored in the source GIF, not from the Noise image,
        // so a colour altered on entry to the GIF is not reported as a difference.
        EXPECT_EQ(FirstDifference(AsRGB32(bg.ShowGif().Images()[i]->Bitmap()),
                                  expected(animation.Images()[i]->Bitmap(), area, q)),
                  "");
      }
    }
  }
}

// What is changed after RefreshBitmap waits for the next one: the picture shown, on the screen and by
// ShowPic / ShowGif, is made of the source, threshold and size that RefreshBitmap saw.
TEST_F(BackGroundTest, PreparedPictureIsWhatRefreshBitmapSaw) {
  const QImage first = Noise(30, 20, 21, 4), second = Noise(30, 20, 22, 4);
  auto prepared = [](const QImage& APicture, QSize AClient, int AQValue) {
    QImage page = Filled(AClient.width(), AClient.height(), clBlack);
    DrawThresholdFit(page, APicture, TThreshold(AQValue, 255, 255, 1));
    return page;
  };
  // Computed once, from the state that RefreshBitmap sees in each pass below: first picture, 12x8,
  // threshold 100. No change applied afterwards may alter the result.
  const QImage expected = prepared(first, QSize(12, 8), 100);
  gif::TGIFImage animation;
  AddGifFrame(animation, second, false, 10);
  // Apply runs after RefreshBitmap and before the first read. The "nothing" row is the control: if
  // it fails too, the change is not to blame.
  struct Change {
    const char* Name;
    std::function<void(TLEDElement&)> Apply;
  } changes[] = {
      {"nothing", [](TLEDElement&) {}},
      {"threshold", [](TLEDElement& e) { e.BackGround().SetQValue(200); }},
      {"picture", [&](TLEDElement& e) { e.BackGround().SetPicture(second); }},
      {"size", [](TLEDElement& e) { e.SetWidth(20); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.Name);
    MakeScreen(32, 16, 0);
    TLEDElement* e = AddArea(1, 1, 12, 8);
    TLEDBackGround& bg = e->BackGround();
    bg.SetPicture(first);
    bg.SetQValue(100);
    bg.RefreshBitmap();
    change.Apply(*e);
    FScreen->SetIsPreview(true);  // no outlines over the dots
    // The area starts at (1, 1), so picture dot (x, y) is screen dot (1 + x, 1 + y). After the
    // widening to 20 only the old 12 columns are compared.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 12; ++x)
        ASSERT_EQ(Lit(1 + x, 1 + y), (expected.pixel(x, y) & 0xFFFFFF) != 0) << x << ", " << y;
    EXPECT_EQ(FirstDifference(bg.ShowPic(), expected), "");
  }
  // A GIF's frames stay those of the GIF that was refreshed, whatever source comes after.
  for (bool painted : {false, true}) {
    SCOPED_TRACE(painted ? "painted first" : "not painted");
    MakeScreen(32, 16, 0);
    TLEDElement* e = AddArea(1, 1, 12, 8);
    TLEDBackGround& bg = e->BackGround();
    bg.SetQValue(100);
    bg.SetPicture(animation);
    bg.RefreshBitmap();
    if (painted) FScreen->BackBuffer();
    bg.SetPicture(first);
    // The source is a still picture by now, yet the one prepared GIF frame must remain.
    ASSERT_EQ(bg.ShowGif().Images().Count(), 1);
    EXPECT_EQ(FirstDifference(AsRGB32(bg.ShowGif().Images()[0]->Bitmap()),
                              prepared(animation.Images()[0]->Bitmap(), QSize(12, 8), 100)),
              "");
  }
}

TEST_F(BackGroundTest, BackgroundLiesUnderTheContentAndFollowsTheDotSize) {
  for (int step : {-1, 2}) {
    SCOPED_TRACE(step);
    MakeScreen(32, 16, step);
    // Covers dots 2 to 9 across and 2 to 5 down, so (9, 5) is its last dot and (10, 5) and (9, 6)
    // lie just outside.
    TLEDElement* e = AddArea(2, 2, 8, 4);
    e->BackGround().SetPicture(Filled(8, 4, clWhite));
    e->BackGround().RefreshBitmap();
    e->SetSourceGraphic(Columns(8, 4, 0, 1, clLime));
    FScreen->SetIsPreview(true);  // no outlines over the dots
    EXPECT_EQ(DotAt(2, 3), TColor(clLime)) << "lit content covers the background";
    EXPECT_EQ(DotAt(3, 3), TColor(clRed)) << "unlit content shows it";
    EXPECT_EQ(DotAt(9, 5), TColor(clRed));
    EXPECT_FALSE(Lit(10, 5));
    EXPECT_FALSE(Lit(9, 6));
    // Only at a dot size of 1 do dot and pixel coordinates coincide, so only then can the back
    // buffer be read directly.
    if (FScreen->Size() == 1) {
      const QImage& back = FScreen->BackBuffer();
      EXPECT_EQ(FromQRgb(back.pixel(9, 5)) & 0xFFFFFF, TColor(clRed)) << "one pixel per dot";
      EXPECT_EQ(FromQRgb(back.pixel(10, 5)) & 0xFFFFFF, TColor(clBlack));
    }
  }
}

TEST_F(BackGroundTest, GifFramesStepOnTheFrameTimer) {
  MakeScreen(32, 16, 0);
  TLEDElement* e = AddArea(0, 0, 4, 4);
  gif::TGIFImage frames;
  // Frame f lights column f alone, so the lit column tells which frame is on the screen.
  for (int f = 0; f < 3; ++f) AddGifFrame(frames, Columns(4, 4, f, f + 1, clWhite), false, 10);
  TLEDBackGround& bg = e->BackGround();
  bg.SetPicture(frames);
  bg.SetDelay(100);
  bg.RefreshBitmap();
  ASSERT_EQ(bg.ShowGif().Images().Count(), 3);
  ASSERT_TRUE(bg.ShowGif().Images()[1]->GraphicControlExtension());
  EXPECT_EQ(bg.ShowGif().Images()[1]->GraphicControlExtension()->Delay(), 30);
  FScreen->SetIsPreview(true);
  EXPECT_TRUE(bg.Timer().Enabled());
  std::vector<int> shown;
  // Ticks are made by hand, and the screen is read before each one, so the first entry is the
  // frame shown before any tick. Three frames then wrap: 0, 1, 2, 0, 1.
  for (int tick = 0; tick < 5; ++tick) {
    int lit = -1;
    for (int x = 0; x < 4; ++x)
      if (Lit(x, 0)) lit = x;
    shown.push_back(lit);
    bg.DoFrameTimer();
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 0, 1}));
  // Five ticks have left the animation on frame 2, so an index of 0 here shows that leaving the
  // preview rewinds it as well as stopping the timer.
  FScreen->SetIsPreview(false);
  EXPECT_FALSE(bg.Timer().Enabled());
  EXPECT_EQ(bg.GifIndex(), 0);
  bg.SetDelay(0);
  bg.SetBackGroundPreview(true);
  EXPECT_FALSE(bg.Timer().Enabled()) << "no delay: the timer stays off";
}

TEST_F(BackGroundTest, UnreadablePictureLeavesTheAreaWithoutBackground) {
  TDMServices dm(TempRoot() + QStringLiteral("/background.ini"));
  MakeScreen(32, 16, 1);
  TLEDElement* e = AddArea(0, 0, 8, 8);
  TLEDBackGround& bg = e->BackGround();
  const QString good = TempRoot() + QStringLiteral("/bg-good.png");
  ASSERT_TRUE(Filled(8, 8, clWhite).save(good));
  bg.LoadPictureFromFile(good);
  EXPECT_TRUE(bg.HasPicture());
  EXPECT_EQ(DotAt(1, 1), TColor(clRed));

  const QString gifName = TempRoot() + QStringLiteral("/bg-good.gif");
  {
    gif::TGIFImage animation;
    AddGifFrame(animation, Columns(8, 8, 0, 2, clWhite), false, 20);
    AddGifFrame(animation, Columns(8, 8, 6, 8, clWhite), false, 20);
    animation.SaveToFile(gifName);
  }
  bg.LoadPictureFromFile(gifName);
  ASSERT_TRUE(bg.IsGifPicture());
  EXPECT_EQ(bg.GifPicture().Images().Count(), 2);
  EXPECT_EQ(bg.ShowGif().Images().Count(), 2);
  // The first frame lights columns 0 and 1, the second 6 and 7; this pair of checks therefore
  // proves that the first one is shown.
  EXPECT_TRUE(Lit(1, 1));
  EXPECT_FALSE(Lit(7, 1));

  // The QFile closes when the lambda returns, so the bytes are written out before the picture is
  // loaded.
  auto write = [](const QString& name, const QByteArray& bytes) {
    QFile file(name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  };
  const QString bad = TempRoot() + QStringLiteral("/bg-bad.png");
  // Both broken files begin with the genuine signature of their format, so looking at the first
  // bytes alone would accept them; the failure has to come from reading further.
  write(bad, QByteArray("\x89PNG\r\n\x1a\nnot really a picture"));
  const QString badGif = TempRoot() + QStringLiteral("/bg-bad.gif");
  write(badGif, QByteArray("GIF89a\x08\x00\x08\x00\xF7\x00\x00 cut short"));
  for (const QString& name : {bad, badGif, TempRoot() + QStringLiteral("/missing.bmp")}) {
    SCOPED_TRACE(name.toStdString());
    // Each pass starts from a good, lit picture, so the checks after the catch show that a failed
    // load also drops the old background.
    bg.SetPicture(Filled(8, 8, clWhite));
    bg.RefreshBitmap();
    try {
      bg.LoadPictureFromFile(name);
      // FAIL returns from the test, so the remaining names are not tried once a load succeeds by
      // mistake.
      FAIL() << "no failure";
    } catch (const ELEDScreenError& error) {
      EXPECT_TRUE(error.Message().startsWith(QStringLiteral("背景图片“") + QFileInfo(name).fileName() + "”无法读取"))
          << error.Message().toStdString();
    }
    EXPECT_FALSE(bg.HasPicture());
    EXPECT_TRUE(bg.ShowPic().isNull());
    EXPECT_FALSE(Lit(1, 1));
  }
}

}  // namespace
