// Frames made from bitmaps of every pixel format and from other frames.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>

#include "frame_support.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::gif;
using namespace tavrino::gif::testing;

namespace {

// Checks how a frame takes its pixels, colour table and transparency from a QImage or from another
// frame. Pictures with known pixel values go through Assign or SetBitmap, and the resulting
// indices, colour map and graphic control extension are compared with values worked out
// beforehand. The frame is built on a TGIFImage, whose reduction and dither settings must be in
// place before the Assign they are to govern. ColourOf resolves an index through the active map,
// for checks where the colour matters and not its position. The last test goes on through saving
// and decoding by Qt.
TColor ColourOf(TGIFSubImage& frame, int x, int y) { return frame.ActiveColorMap().ColorAt(frame.GetPixel(x, y)); }

// A 4-bit BMP file of one line, as a Windows program would have stored it.
QByteArray FourBitBmp(const QByteArray& pixels, int width) {
  QByteArray bmp;
  // Appends the low bytes of v, lowest first, because BMP header fields are little-endian.
  auto put = [&bmp](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp.append(char(v >> (8 * i)));
  };
  // BMP lines are padded to a multiple of four bytes: three bytes of pixels give (3 + 3) / 4 * 4 =
  // 4.
  const int lineBytes = (pixels.size() + 3) / 4 * 4;
  bmp.append("BM");
  put(14 + 40 + 64 + lineBytes, 4);
  put(0, 4);
  // Offset of the pixels: 14 bytes of file header, 40 of info header and 16 table entries of 4
  // bytes, 118 in all.
  put(14 + 40 + 64, 4);
  put(40, 4), put(width, 4), put(1, 4), put(1, 2), put(4, 2), put(0, 4), put(lineBytes, 4), put(0, 4), put(0, 4);
  put(16, 4), put(0, 4);
  // Table entries are stored blue, green, red, reserved. Entry 3 becomes blue 48, green 24, red
  // 252.
  for (int i = 0; i < 16; ++i) put(uint32_t(i * 16) | (uint32_t(i * 8) << 8) | (uint32_t(255 - i) << 16), 4);
  bmp.append(pixels);
  bmp.append(QByteArray(lineBytes - pixels.size(), 0));
  return bmp;
}

TEST(FrameImport, FourBitPixelsAreUnpackedHighNibbleFirst) {
  QImage bitmap;
  ASSERT_TRUE(bitmap.loadFromData(FourBitBmp(test::FromHex("12 34 5F"), 6), "BMP"));
  ASSERT_EQ(GetBitmapPixelFormat(bitmap), pf4bit);
  TGIFImage image;
  TGIFSubImage frame(&image);
  frame.Assign(bitmap);
  ASSERT_EQ(frame.Width(), 6);
  // Each byte gives two pixels, the high nibble on the left: 0x5F ends the line with 5 and then
  // 15.
  const uint8_t expected[] = {1, 2, 3, 4, 5, 15};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(frame.GetPixel(x, 0), expected[x]) << x;
  EXPECT_EQ(frame.ColorMap().Count(), 16);
  // Pixel 2 has index 3. TColor keeps red in the lowest byte, so red 252, green 24 and blue 48
  // read 0x3018FC.
  EXPECT_EQ(ColourOf(frame, 2, 0), TColor(0x3018FC));  // red 252, green 24, blue 48
}

TEST(FrameImport, IndexedBitmapsKeepTheirColourTable) {
  QImage eight(16, 16, QImage::Format_Indexed8);
  QList<QRgb> table;
  for (int i = 0; i < 256; ++i) table << qRgb(i, 255 - i, i / 2);
  eight.setColorTable(table);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) eight.setPixel(x, y, (x * 16 + y * 7) % 256);
  TGIFImage image;
  TGIFSubImage frame(&image);
  frame.Assign(eight);
  EXPECT_EQ(frame.ColorMap().Count(), 256);
  // Indices are compared here, not just colours, so a reordered table would fail even if the
  // picture looked the same.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(frame.GetPixel(x, y), eight.pixelIndex(x, y));
  EXPECT_EQ(frame.ColorMap()[200], (TGIFColor{200, 55, 100}));

  // Ten pixels do not fill whole bytes, so x = 9 lies in the second byte of its line and the
  // second line starts on a new one.
  QImage mono(10, 2, QImage::Format_Mono);
  mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 128)});
  // A new QImage has uninitialised pixels; without the fill the zeros expected below would be
  // chance.
  mono.fill(0);
  mono.setPixel(0, 0, 1);
  mono.setPixel(9, 1, 1);
  TGIFSubImage one(&image);
  one.SetBitmap(mono);
  EXPECT_EQ(one.ColorMap().Count(), 2);
  EXPECT_EQ(one.GetPixel(0, 0), 1);
  EXPECT_EQ(one.GetPixel(1, 0), 0);
  EXPECT_EQ(one.GetPixel(9, 1), 1);
  EXPECT_EQ(ColourOf(one, 9, 1), TColor(0x800000));
}

TEST(FrameImport, TrueColourWithoutReductionCollectsColoursInOrder) {
  QImage bitmap(4, 2, QImage::Format_RGB888);
  const QRgb green = qRgb(0, 255, 0), red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
  // Read line by line from the left, the colours first appear as green, red, blue, which fixes the
  // indices 0, 1 and 2 checked below.
  const QRgb pixels[2][4] = {{green, green, red, green}, {blue, red, green, blue}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) bitmap.setPixel(x, y, pixels[y][x]);
  TGIFImage image;
  image.SetColorReduction(TColorReduction::rmNone);
  TGIFSubImage frame(&image);
  frame.Assign(bitmap);
  ASSERT_EQ(frame.ColorMap().Count(), 3);
  EXPECT_EQ(frame.ColorMap()[0], (TGIFColor{0, 255, 0}));
  EXPECT_EQ(frame.ColorMap()[1], (TGIFColor{255, 0, 0}));
  EXPECT_EQ(frame.ColorMap()[2], (TGIFColor{0, 0, 255}));
  EXPECT_EQ(frame.GetPixel(0, 1), 2);
  EXPECT_EQ(frame.GetPixel(1, 1), 1);

  // An alpha channel without see-through pixels leaves the colours as collected.
  QImage opaque(6, 1, QImage::Format_ARGB32);
  // Red is used once, green twice and blue three times. A map sorted by use would start with blue,
  // so red at entry 0 shows that no sorting took place.
  const QRgb row[6] = {red, green, green, blue, blue, blue};
  for (int x = 0; x < 6; ++x) opaque.setPixel(x, 0, row[x]);
  TGIFSubImage plain(&image);
  plain.Assign(opaque);
  ASSERT_EQ(plain.ColorMap().Count(), 3);
  EXPECT_EQ(plain.ColorMap()[0], (TGIFColor{255, 0, 0}));
  EXPECT_FALSE(plain.ColorMap().Optimized());
  EXPECT_EQ(plain.GraphicControlExtension(), nullptr);

  // More than 256 colours cannot be collected.
  QImage many(300, 1, QImage::Format_RGB32);
  // Columns 0 to 255 differ in red; from 256 on red starts again with green at 1, so all 300
  // colours are distinct.
  for (int x = 0; x < 300; ++x) many.setPixel(x, 0, qRgb(x % 256, x / 256, 0));
  TGIFSubImage overflow(&image);
  try {
    overflow.Assign(many);
    // Reached only if Assign did not throw, so a silent success fails the test as well.
    FAIL();
  } catch (const GIFException& e) {
    EXPECT_EQ(e.Message(), "Color table overflow");
  }
}

TEST(FrameImport, TrueColourIsReducedByTheImagesSettings) {
  QImage bitmap(30, 20, QImage::Format_RGB32);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) bitmap.setPixel(x, y, qRgb(x * 8, y * 12, 128));
  TGIFImage image;  // the web palette, nearest colour; the reduced bitmap's 256-entry table is kept
  TGIFSubImage frame(&image);
  frame.Assign(bitmap);
  EXPECT_EQ(frame.ColorMap().Count(), 256);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) {
      const TColor c = ColourOf(frame, x, y);
      // The web palette has steps of 51, and the expected values round up from 48: x = 5 gives (40
      // + 3) / 51 * 51 = 0, x = 6 gives (48 + 3) / 51 * 51 = 51. Blue is 128 throughout and
      // becomes 131 / 51 * 51 = 102.
      const int want = (x * 8 + 3) / 51 * 51 | ((y * 12 + 3) / 51 * 51) << 8 | (131 / 51 * 51) << 16;
      ASSERT_EQ(c, want) << x << "," << y;
    }
  EXPECT_FALSE(frame.Transparent());

  image.SetColorReduction(TColorReduction::rmQuantize);
  image.SetReductionBits(4);
  image.SetDitherMode(TDitherMode::dmFloydSteinberg);
  // The same frame is assigned again, now under the new settings.
  frame.Assign(bitmap);
  EXPECT_LE(frame.ColorMap().Count(), 256);
  // The map may have more entries than the picture uses, so the 4-bit limit is checked on the
  // distinct indices found in the pixels: at most 2^4 = 16.
  std::set<int> used;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x) used.insert(frame.GetPixel(x, y));
  EXPECT_LE(used.size(), 16u);
}

// 20 × 10 pixels, each of the 200 colours once; colour 5 is see-through when Alpha5 is 0.
QImage TwoHundredColours(int alpha5, int tableSize = 200) {
  QImage bitmap(20, 10, QImage::Format_Indexed8);
  QList<QRgb> table;
  for (int i = 0; i < tableSize; ++i) table << qRgba(i, 200 - i % 200, 7, i == 5 ? alpha5 : 255);
  bitmap.setColorTable(table);
  // Index i lands at column i % 20 of line i / 20, so colour 5 is the single pixel (5, 0).
  for (int i = 0; i < 200; ++i) bitmap.setPixel(i % 20, i / 20, i);
  return bitmap;
}

TEST(FrameImport, MaskBecomesATransparentColour) {
  TGIFImage image;
  TGIFSubImage frame(&image);
  frame.Assign(TwoHundredColours(0));
  // The 200 colours stay and one entry is added for the see-through pixel, which therefore gets
  // index 200, the last.
  ASSERT_EQ(frame.ColorMap().Count(), 201);
  ASSERT_NE(frame.GraphicControlExtension(), nullptr);
  EXPECT_TRUE(frame.Transparent());
  EXPECT_TRUE(frame.GraphicControlExtension()->Transparent());
  EXPECT_EQ(frame.GraphicControlExtension()->TransparentColorIndex(), 200);
  EXPECT_EQ(frame.ColorMap()[200], (TGIFColor{0, 0, 0}));
  EXPECT_EQ(frame.GetPixel(5, 0), 200);
  for (int i = 0; i < 200; ++i)
    if (i != 5) {
      // Compares colours and not indices, so the other 199 pixels must look unchanged wherever
      // their entries ended up.
      ASSERT_EQ(ColourOf(frame, i % 20, i / 20), TColor(i | (200 - i) << 8 | 7 << 16)) << i;
    }
  ASSERT_TRUE(frame.HasMask());
  EXPECT_EQ(frame.Mask().pixelIndex(5, 0), 1);
  EXPECT_EQ(frame.Mask().pixelIndex(6, 0), 0);
}

TEST(FrameImport, MaskWithoutPixelsOrAFullMapAddsNothing) {
  TGIFImage image;
  TGIFSubImage unused(&image);
  // A see-through entry 200 that no pixel uses.
  QImage bitmap = TwoHundredColours(255, 201);
  // Only the table entry is see-through. The pixels use indices 0 to 199, so the mask stays empty
  // and no transparent colour is needed.
  bitmap.setColor(200, qRgba(1, 2, 3, 0));
  unused.Assign(bitmap);
  // Sorting by use left the order as it was, so the unused entry stays.
  EXPECT_EQ(unused.ColorMap().Count(), 201);
  EXPECT_EQ(unused.GraphicControlExtension(), nullptr);
  EXPECT_EQ(unused.Extensions().Count(), 0);

  QImage full(16, 16, QImage::Format_Indexed8);
  QList<QRgb> table;
  // Entry 0 is see-through and pixel (0, 0) uses it, but all 256 entries are taken. A GIF colour
  // table holds no more, so there is no room for a transparent one.
  for (int i = 0; i < 256; ++i) table << qRgba(i, i, 0, i == 0 ? 0 : 255);
  full.setColorTable(table);
  for (int i = 0; i < 256; ++i) full.setPixel(i % 16, i / 16, i);
  TGIFSubImage frame(&image);
  frame.Assign(full);
  EXPECT_EQ(frame.ColorMap().Count(), 256);
  EXPECT_EQ(frame.GraphicControlExtension(), nullptr);
  EXPECT_FALSE(frame.Transparent());
}

TEST(FrameImport, SeeThroughPixelsStayTransparentWhateverTheReduction) {
  // Black on a clear ground: reduced, both are the first entry of a 256-entry table, already in order of use.
  QImage picture(6, 4, QImage::Format_ARGB32);
  // The clear ground has the same red, green and blue as the drawn pixels; alpha alone tells them
  // apart.
  picture.fill(qRgba(0, 0, 0, 0));
  picture.setPixel(1, 1, qRgb(0, 0, 0));
  picture.setPixel(4, 2, qRgb(0, 0, 0));
  for (TColorReduction reduction : {TColorReduction::rmNone, TColorReduction::rmNetscape, TColorReduction::rmQuantize,
                                    TColorReduction::rmWindows256, TColorReduction::rmGrayScale}) {
    SCOPED_TRACE(int(reduction));
    TGIFImage image;
    image.SetColorReduction(reduction);
    TGIFSubImage frame(&image);
    frame.Assign(picture);
    ASSERT_TRUE(frame.Transparent());
    ASSERT_NE(frame.GraphicControlExtension(), nullptr);
    const int t = frame.GraphicControlExtension()->TransparentColorIndex();
    // Whatever size the reduced table had, the transparent entry is expected at its end.
    EXPECT_EQ(t, frame.ColorMap().Count() - 1);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) {
        if (qAlpha(picture.pixel(x, y)) == 0) {
          EXPECT_EQ(frame.GetPixel(x, y), t) << x << "," << y;
        } else {
          // The index must differ from t as well as the colour being black, since the transparent
          // entry may itself be black and a colour check alone would miss a lost pixel.
          EXPECT_NE(frame.GetPixel(x, y), t) << x << "," << y;
          EXPECT_EQ(ColourOf(frame, x, y), clBlack) << x << "," << y;
        }
      }
  }
}

TEST(FrameAssign, CopiesEverythingAsNewObjects) {
  TGIFImage image;
  auto source = MakeFrame(image, 3, 2, {0x0000FF, 0x00FF00, 0xFF0000}, {0, 1, 2, 2, 1, 0});
  source->SetLeft(4);
  source->SetInterlaced(true);
  MakeTransparent(*source, 2);
  source->GraphicControlExtension()->SetDelay(25);
  // Renders the source so that it holds a bitmap when copied; HasBitmap on the copy below depends
  // on it.
  source->Bitmap();
  TGIFSubImage copy(&image);
  copy.Assign(source.get());
  EXPECT_EQ(copy.BoundsRect(), source->BoundsRect());
  EXPECT_TRUE(copy.Interlaced());
  EXPECT_EQ(copy.ColorMap().Count(), 3);
  EXPECT_EQ(copy.GetPixel(2, 1), 0);
  ASSERT_EQ(copy.Extensions().Count(), 1);
  ASSERT_NE(copy.GraphicControlExtension(), nullptr);
  EXPECT_NE(copy.GraphicControlExtension(), source->GraphicControlExtension());
  EXPECT_EQ(copy.GraphicControlExtension()->Delay(), 25);
  EXPECT_TRUE(copy.Transparent());
  EXPECT_TRUE(copy.HasBitmap());
  // Changes the source after the copy. The copy still reads 0 at this pixel, so the two share no
  // pixel memory.
  source->RowAddress(0)[0] = 1;
  EXPECT_EQ(copy.GetPixel(0, 0), 0);

  TGIFSubImage empty(&image);
  // Assigning an empty frame must also clear what the copy held before: pixels, extensions,
  // colours and transparency.
  copy.Assign(&empty);
  EXPECT_TRUE(copy.Empty());
  EXPECT_EQ(copy.Extensions().Count(), 0);
  EXPECT_EQ(copy.ColorMap().Count(), 0);
  EXPECT_FALSE(copy.Transparent());
}

TEST(FrameImport, FramesFromBitmapsSurviveAGIFFile) {
  // The application's road: bitmaps in, frames with transparency, a file another decoder reads.
  QImage picture(40, 30, QImage::Format_ARGB32);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) picture.setPixel(x, y, qRgba(x * 6, y * 8, 255 - x * 3, x < 5 ? 0 : 255));
  TGIFImage image;
  image.SetColorReduction(TColorReduction::rmQuantize);
  image.SetDitherMode(TDitherMode::dmFloydSteinberg);
  auto frame = std::make_unique<TGIFSubImage>(&image);
  frame->Assign(picture);
  // The image takes ownership in the next step and leaves the unique_ptr null, so the plain
  // pointer is taken first.
  TGIFSubImage* added = frame.get();
  image.Add(std::move(frame));
  ASSERT_TRUE(added->Transparent());
  EXPECT_EQ(image.Width(), 40);
  EXPECT_EQ(image.Height(), 30);

  QBuffer file;
  file.open(QIODevice::ReadWrite);
  image.SaveToStream(file);
  // Saving leaves the buffer at its end; the reader has to start from the first byte.
  file.seek(0);
  QImageReader reader(&file, "gif");
  const QImage decoded = reader.read();
  ASSERT_FALSE(decoded.isNull()) << reader.errorString().toStdString();
  const QImage& rendered = added->Bitmap();
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      if (x < 5) {
        ASSERT_EQ(qAlpha(decoded.pixel(x, y)), 0) << x << "," << y;
      } else {
        // Quantizing and dithering change the colours, so the decoded file is compared with the
        // frame's own rendering and not with the picture.
        ASSERT_EQ(decoded.pixel(x, y) | 0xFF000000, rendered.pixel(x, y)) << x << "," << y;
      }
    }
}

}  // namespace
