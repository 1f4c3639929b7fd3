// Frame bounds, pixel access, rendering and drawing.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <set>
#include <vector>

#include "frame_support.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::gif;
using namespace tavrino::gif::testing;

namespace {

// Builds small frames from a few colours and palette indexes and checks their bounds, pixels,
// rendered bitmap, mask and drawn result. Rendering is lazy: Bitmap() and Mask() produce their
// pictures on request, and a change to the colour map or the dithering drops a bitmap that no
// longer fits. Many tests therefore render once, change something and render again, since a stale
// picture would show only then. The drawing tests paint onto a canvas of a colour that no frame
// uses, so untouched pixels can be told from painted ones.
constexpr TColor kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

// The first bounds end at column 10 + 20 = 30, inside the 40 of the screen. With the width 50 the
// frame ends at 60, so the image is widened to 60 and warns twice.
TEST(FrameBounds, GrowingBeyondTheLogicalScreenWarns) {
  WarnedImage w;
  w.Image.SetWidth(40);
  w.Image.SetHeight(10);
  TGIFSubImage frame(&w.Image);
  frame.SetBounds(10, 0, 20, 5);
  EXPECT_TRUE(w.Warnings.isEmpty());
  frame.SetWidth(50);
  EXPECT_EQ(w.Image.Width(), 60);
  EXPECT_EQ(w.Warnings,
            QStringList({"Image width too small for contained frames", "Image exceeds Logical Screen size"}));
  EXPECT_EQ(frame.DataSize(), 50 * 5);

  // An image whose size was never set grows to fit its frame without a warning: 10 + 50 = 60 wide
  // and 3 + 4 = 7 high.
  WarnedImage empty;
  TGIFSubImage quiet(&empty.Image);
  quiet.SetBounds(10, 3, 50, 4);
  EXPECT_EQ(empty.Image.Width(), 60);
  EXPECT_EQ(empty.Image.Height(), 7);
  EXPECT_TRUE(empty.Warnings.isEmpty());
}

TEST(FrameBounds, SameBoundsKeepThePixelsANewSizeClearsThem) {
  TGIFImage image;
  auto frame = MakeFrame(image, 2, 2, {kRed, kGreen}, {0, 1, 1, 0});
  // Setting equal bounds must not reallocate the pixels, or pixel (1, 0) would lose its 1.
  frame->SetBoundsRect(frame->BoundsRect());
  EXPECT_EQ(frame->GetPixel(1, 0), 1);
  frame->SetLeft(5);  // moving keeps them too
  EXPECT_EQ(frame->GetPixel(1, 0), 1);
  // The new size 2 × 3 needs 6 bytes, and the old contents are not carried over: pixel (1, 0) goes
  // from 1 to 0.
  frame->SetHeight(3);
  EXPECT_EQ(frame->DataSize(), 6);
  EXPECT_EQ(frame->GetPixel(1, 0), 0);
}

TEST(FramePixels, CoordinatesOutsideRaise) {
  TGIFImage image;
  auto frame = MakeFrame(image, 3, 2, {kRed, kGreen}, {0, 1, 0, 1, 1, 1});
  EXPECT_EQ(frame->GetPixel(2, 1), 1);
  // The valid range is 0 to 2 across and 0 to 1 down, so these four points lie one step beyond
  // each edge.
  for (auto [x, y] : {std::pair{3, 0}, std::pair{-1, 0}, std::pair{0, 2}, std::pair{0, -1}}) {
    try {
      frame->GetPixel(x, y);
      // Reached only if GetPixel returned instead of raising.
      ADD_FAILURE() << x << "," << y;
    } catch (const GIFException& e) {
      EXPECT_EQ(e.Message(), "Invalid pixel coordinates");
    }
  }
}

// With a minimum code size of 2 the codes are 3 bits wide, read from the low end. The data byte 2C
// is binary 00 101 100, which gives 4, the clear code, and then 5, the end code, so the frame's
// size cannot come from its pixels.
TEST(FrameLoading, ZeroSizedDescriptorTakesTheLogicalScreen) {
  // GIF89a, screen 10 × 8 without a global table, one frame of 0 × 0 with a 2-entry local table whose data
  // is a clear code and the end code.
  const QByteArray file = test::FromHex(
      "47 49 46 38 39 61 0A 00 08 00 00 00 00"
      "2C 00 00 00 00 00 00 00 00 80 FF 00 00 00 FF 00"
      "02 01 2C 00 3B");
  WarnedImage w;
  QBuffer buffer;
  buffer.setData(file);
  buffer.open(QIODevice::ReadOnly);
  w.Image.LoadFromStream(buffer);
  ASSERT_EQ(w.Image.Images().Count(), 1);
  TGIFSubImage* frame = w.Image.Images()[0];
  EXPECT_EQ(frame->Width(), 10);
  EXPECT_EQ(frame->Height(), 8);
  // The warning is expected although the frame ends up exactly as large as the screen. Other
  // warnings are allowed beside it.
  EXPECT_TRUE(w.Warnings.contains("Image exceeds Logical Screen size"));
}

TEST(FrameRendering, PlainBitmapHasTheMapsColours) {
  TGIFImage image;
  auto frame = MakeFrame(image, 3, 1, {kRed, kGreen, kBlue}, {2, 0, 1});
  const QImage& bitmap = frame->Bitmap();
  ASSERT_EQ(bitmap.format(), QImage::Format_Indexed8);
  EXPECT_EQ(bitmap.size(), QSize(3, 1));
  // Pixel 0 holds index 2, kBlue. TColor keeps red in its lowest byte, so 0xFF0000 is blue and has
  // to come out as qRgb(0, 0, 255).
  EXPECT_EQ(bitmap.pixel(0, 0), qRgb(0, 0, 255));
  EXPECT_EQ(bitmap.pixel(1, 0), qRgb(255, 0, 0));
  EXPECT_EQ(bitmap.pixel(2, 0), qRgb(0, 255, 0));
  EXPECT_TRUE(frame->Mask().isNull());
  // A change of the colour map drops the rendering.
  frame->ColorMap()[0] = {0, 0, 0};
  frame->ColorMap().Changed();
  EXPECT_FALSE(frame->HasBitmap());
  // Pixel (1, 0) holds index 0, the entry that was just made black.
  EXPECT_EQ(frame->Bitmap().pixel(1, 0), qRgb(0, 0, 0));
}

// The palette change leaves a mark in PaletteModified. The next rendering reads it, passes redraw
// as true, reports one more change and clears it, so the rendering after that is an ordinary one
// again.
TEST(FrameRendering, APaletteChangeUnderTheBitmapAsksTheNextRenderingForARedraw) {
  TGIFImage image;
  auto frame = MakeFrame(image, 3, 1, {kRed, kGreen, kBlue}, {2, 0, 1});
  std::vector<TPersistent*> changes;
  std::vector<bool> redraws;
  // The handlers are installed after MakeFrame, so changes made while building the frame are not
  // counted.
  image.OnChange = [&](TPersistent* sender) { changes.push_back(sender); };
  image.OnProgress = [&](TPersistent*, TProgressStage stage, int, bool redraw, const QString&) {
    // Keeping just the ending stage leaves one entry for each rendering.
    if (stage == psEnding) redraws.push_back(redraw);
  };
  frame->Bitmap();
  frame->ColorMap().Changed();  // under the rendered bitmap
  EXPECT_EQ(changes, std::vector<TPersistent*>{frame.get()});
  EXPECT_TRUE(image.PaletteModified);
  frame->Bitmap();
  EXPECT_EQ(changes, (std::vector<TPersistent*>{frame.get(), frame.get()}));
  EXPECT_FALSE(image.PaletteModified);
  // Dropping the bitmap by hand forces a third rendering but does not set PaletteModified, hence
  // the final false and still two changes.
  frame->SetHasBitmap(false);  // rendered again without a palette change: no redraw asked
  frame->Bitmap();
  EXPECT_EQ(redraws, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(changes.size(), 2u);
}

// In the mask, index 1 marks a transparent pixel and 0 an opaque one.
TEST(FrameRendering, TransparentPixelsMakeTheMask) {
  TGIFImage image;
  auto frame = MakeFrame(image, 10, 2, {kRed, kGreen}, {0, 1, 0, 0, 0, 0, 0, 0, 0, 1,  //
                                                        1, 1, 1, 1, 1, 1, 1, 1, 1, 0});
  MakeTransparent(*frame, 1);
  ASSERT_TRUE(frame->HasMask());
  const QImage& mask = frame->Mask();
  EXPECT_EQ(mask.size(), QSize(10, 2));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 10; ++x) EXPECT_EQ(mask.pixelIndex(x, y), frame->GetPixel(x, y) == 1 ? 1 : 0) << x << "," << y;

  // Index 2 is a valid transparent colour, but no pixel uses it, so there is nothing to mask and
  // the mask stays null.
  auto never = MakeFrame(image, 2, 1, {kRed, kGreen, kBlue}, {0, 1});
  MakeTransparent(*never, 2);
  EXPECT_FALSE(never->HasMask());
  EXPECT_TRUE(never->Mask().isNull());
}

TEST(FrameRendering, DitheredToTheWebPalette) {
  TGIFImage image;
  // A grey that is not a web colour, and a transparent white.
  std::initializer_list<uint8_t> pixels = {0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  auto made = MakeFrame(image, 4, 4, {0x606060, clWhite}, pixels);
  MakeTransparent(*made, 1);
  // The plain pointer is taken before the frame's ownership moves to the image.
  TGIFSubImage* frame = made.get();
  image.Add(std::move(made));
  EXPECT_EQ(frame->Bitmap().pixel(3, 3), qRgb(0x60, 0x60, 0x60));

  // Switching dithering on drops the plain rendering.
  TGIFDrawOptions options = image.DrawOptions();
  options.Exclude(goAutoDither);
  image.SetDrawOptions(options);
  // Without goAutoDither the image reports that it dithers, so the bitmap rendered above no longer
  // fits.
  ASSERT_TRUE(image.UseDithering());
  EXPECT_FALSE(frame->HasBitmap());
  const QImage& bitmap = frame->Bitmap();
  ASSERT_EQ(bitmap.format(), QImage::Format_Indexed8);
  std::set<QRgb> colours;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      if (!(x == 0 && y == 1)) colours.insert(bitmap.pixel(x, y));
  // The web palette has steps of 51 for each channel. The grey 0x60 is 96 and lies between 51 and
  // 102, so dithering mixes these two. The transparent pixel at (0, 1) is left out because its
  // colour says nothing about the grey.
  EXPECT_EQ(colours, (std::set<QRgb>{qRgb(102, 102, 102), qRgb(51, 51, 51)}));
  // The mask of the first rendering still holds.
  EXPECT_EQ(frame->Mask().pixelIndex(0, 1), 1);

  // Rendered dithered first, the transparent pixel keeps the fill index (216 for white) and is masked.
  auto fresh = MakeFrame(image, 4, 4, {0x606060, clWhite}, pixels);
  MakeTransparent(*fresh, 1);
  EXPECT_EQ(fresh->Bitmap().pixelIndex(0, 1), 216);
  EXPECT_EQ(fresh->Mask().pixelIndex(0, 1), 1);
  EXPECT_EQ(fresh->Mask().pixelIndex(1, 1), 0);
}

TEST(FrameRendering, LargeFramesStayEightBit) {
  TGIFImage image;
  TGIFSubImage frame(&image);
  frame.SetBounds(0, 0, 800, 700);
  frame.ColorMap().Add(kRed);
  frame.ColorMap().Add(kBlue);
  // This sets the very last pixel of 800 × 700, so a wrong row length or a cut frame shows at the
  // far corner.
  frame.RowAddress(699)[799] = 1;
  const QImage& bitmap = frame.Bitmap();
  EXPECT_EQ(bitmap.format(), QImage::Format_Indexed8);
  EXPECT_EQ(bitmap.pixel(799, 699), qRgb(0, 0, 255));
  EXPECT_EQ(bitmap.pixel(0, 0), qRgb(255, 0, 0));
}

TEST(FrameRendering, UsesTheGlobalMapWithoutALocalOne) {
  TGIFImage image;
  image.GlobalColorMap().Add(kGreen);
  image.GlobalColorMap().Add(kBlue);
  // The empty colour list leaves the frame without a local map, and its indexes 1 and 0 are looked
  // up in the global one.
  auto frame = MakeFrame(image, 2, 1, {}, {1, 0});
  EXPECT_EQ(frame->Bitmap().pixel(0, 0), qRgb(0, 0, 255));
  EXPECT_EQ(frame->Bitmap().pixel(1, 0), qRgb(0, 255, 0));
}

// A picture rendered from a colour map shows the map's new colours once it changes: the frames that
// use the global map and the image's composed bitmap as well as a frame whose map is its own, also when
// its bitmap is the one it was imported from.
TEST(FrameRendering, AColourMapChangeReachesEveryPictureMadeWithIt) {
  // This map belongs to no frame and serves as the source for both Assign calls. Index 0 is blue
  // and index 1 green.
  TGIFLocalColorMap blueGreen(nullptr);
  blueGreen.Add(kBlue);
  blueGreen.Add(kGreen);
  {
    SCOPED_TRACE("global map");
    TGIFImage image;
    image.GlobalColorMap().Add(kRed);
    image.GlobalColorMap().Add(kGreen);
    TGIFSubImage* frame = image.Images()[image.Add(MakeFrame(image, 2, 1, {}, {0, 1}))];
    // Both pictures are rendered before the map changes; without that there would be no old
    // picture to replace.
    EXPECT_EQ(frame->Bitmap().pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.Bitmap().pixel(0, 0), qRgb(255, 0, 0));
    image.GlobalColorMap().Assign(blueGreen);
    EXPECT_EQ(frame->Bitmap().pixel(0, 0), qRgb(0, 0, 255));
    EXPECT_EQ(image.Bitmap().pixel(0, 0), qRgb(0, 0, 255));
    // Removing blue moves green down to index 0, which is the index pixel (0, 0) holds.
    image.GlobalColorMap().Delete(0);
    EXPECT_EQ(image.Bitmap().pixel(0, 0), qRgb(0, 255, 0));
  }
  {
    SCOPED_TRACE("imported bitmap");
    TGIFImage image;
    QImage source(2, 1, QImage::Format_Indexed8);
    source.setColorTable({qRgb(255, 0, 0), qRgb(0, 255, 0)});
    // For an indexed QImage, setPixel takes a palette index, not a colour.
    source.setPixel(0, 0, 0);
    source.setPixel(1, 0, 1);
    TGIFSubImage* frame = image.Images()[image.Add(source)];
    EXPECT_EQ(frame->Bitmap().pixel(0, 0), qRgb(255, 0, 0));
    frame->ColorMap().Assign(blueGreen);
    EXPECT_EQ(frame->Bitmap().pixel(0, 0), qRgb(0, 0, 255));
  }
}

// The purple fill appears in none of the frames' maps, so a pixel that still has it was not
// painted.
QImage Canvas(int w, int h) {
  QImage canvas(w, h, QImage::Format_RGB32);
  canvas.fill(qRgb(200, 0, 200));
  return canvas;
}

TEST(FrameDrawing, TransparentStretchedAndTiled) {
  TGIFImage image;
  image.SetWidth(4);
  image.SetHeight(2);
  auto frame = MakeFrame(image, 2, 2, {kRed, kGreen}, {0, 1, 1, 0});
  // The frame now covers columns 2 and 3 of a screen 4 wide. Drawn into a rectangle 8 wide, its
  // place doubles to columns 4 to 7 and each of its pixels covers 2 × 2.
  frame->SetLeft(2);
  MakeTransparent(*frame, 1);
  const QRgb background = qRgb(200, 0, 200), red = qRgb(255, 0, 0), green = qRgb(0, 255, 0);

  // Scaled to its place in a rectangle twice the logical screen: columns 4..7.
  QImage canvas = Canvas(8, 4);
  {
    // The inner scope ends the painter before the canvas is read and later replaced; a QImage must
    // not be replaced while a painter is active on it.
    QPainter p(&canvas);
    frame->Draw(p, QRect(0, 0, 8, 4), true, false);
  }
  EXPECT_EQ(canvas.pixel(3, 0), background);
  EXPECT_EQ(canvas.pixel(4, 0), red);
  EXPECT_EQ(canvas.pixel(5, 1), red);
  EXPECT_EQ(canvas.pixel(6, 0), background);  // transparent
  EXPECT_EQ(canvas.pixel(7, 3), red);

  canvas = Canvas(8, 4);
  {
    QPainter p(&canvas);
    frame->Draw(p, QRect(0, 0, 8, 4), false, false);
  }
  // With transparency turned off in the call, the same pixel is painted in its own green.
  EXPECT_EQ(canvas.pixel(6, 0), green);

  // Tiled into three times the screen's width: the frame repeats every 4 columns, unscaled.
  canvas = Canvas(12, 2);
  {
    QPainter p(&canvas);
    frame->Draw(p, QRect(0, 0, 12, 2), true, true);
  }
  for (int cell = 0; cell < 3; ++cell) {
    SCOPED_TRACE(cell);
    EXPECT_EQ(canvas.pixel(cell * 4 + 1, 0), background);
    EXPECT_EQ(canvas.pixel(cell * 4 + 2, 0), red);
    EXPECT_EQ(canvas.pixel(cell * 4 + 3, 0), background);
    // In the second row the indexes are 1 and 0, so here column 3 is the red one.
    EXPECT_EQ(canvas.pixel(cell * 4 + 3, 1), red);
  }
}

TEST(FrameDrawing, TransparencyChangedAfterDrawingShowsAtTheNextDrawing) {
  TGIFImage image;
  auto frame = MakeFrame(image, 2, 1, {kRed, kGreen}, {0, 1});
  const QRgb background = qRgb(200, 0, 200), red = qRgb(255, 0, 0), green = qRgb(0, 255, 0);
  // The lambda captures frame by reference, so it also draws the frame that is assigned to the
  // variable further down. Each call starts with a fresh canvas, and p.end() finishes the painting
  // before the pixels are read.
  auto drawn = [&] {
    QImage canvas = Canvas(2, 1);
    QPainter p(&canvas);
    frame->Draw(p, QRect(0, 0, 2, 1), true, false);
    p.end();
    return std::vector<QRgb>{canvas.pixel(0, 0), canvas.pixel(1, 0)};
  };
  EXPECT_EQ(drawn(), (std::vector<QRgb>{red, green}));
  MakeTransparent(*frame, 1);
  EXPECT_EQ(drawn(), (std::vector<QRgb>{red, background}));
  // Index 0 is red, so now the first pixel lets the canvas through and the second is green again.
  frame->GraphicControlExtension()->SetTransparentColorIndex(0);
  EXPECT_EQ(drawn(), (std::vector<QRgb>{background, green}));
  // Green is already in the map at index 1, so this brings back the earlier picture.
  frame->GraphicControlExtension()->SetTransparentColor(kGreen);
  EXPECT_EQ(drawn(), (std::vector<QRgb>{red, background}));
  frame->GraphicControlExtension()->SetTransparent(false);
  EXPECT_EQ(drawn(), (std::vector<QRgb>{red, green}));

  // Dithered, a transparent pixel is rendered with a fill colour; opaque again, it shows its own.
  image.SetDrawOptions({goDither});
  ASSERT_TRUE(image.UseDithering());
  // Red and green are both web colours, so dithering leaves them exact and the same colours can be
  // expected as before.
  frame = MakeFrame(image, 2, 1, {kRed, kGreen}, {0, 1});
  MakeTransparent(*frame, 1);
  EXPECT_EQ(drawn(), (std::vector<QRgb>{red, background}));
  // The fill colour put in place of the transparent pixel must not survive this switch, so the
  // bitmap has to be rendered anew.
  frame->GraphicControlExtension()->SetTransparent(false);
  EXPECT_EQ(drawn(), (std::vector<QRgb>{red, green}));
}

TEST(FrameDrawing, WithoutTransparentPixelsDrawsPlain) {
  TGIFImage image;
  auto frame = MakeFrame(image, 2, 1, {kRed, kGreen, kBlue}, {0, 1});
  MakeTransparent(*frame, 2);
  QImage canvas = Canvas(2, 1);
  {
    QPainter p(&canvas);
    // Transparent drawing is asked for while the frame has no mask, as no pixel uses index 2. The
    // frame has to be painted in full all the same.
    frame->Draw(p, QRect(0, 0, 2, 1), true, false);
  }
  EXPECT_EQ(canvas.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(canvas.pixel(1, 0), qRgb(0, 255, 0));
}

}  // namespace
