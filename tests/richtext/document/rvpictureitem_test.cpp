/*
 * Tests picture, bullet and hotspot items through their life in a document: measuring, saving,
 * adding, copying, painting and printing through a bitmap. The tests build items on a small
 * document and compare mainly exact sizes, bytes or pixels. The painting tests share a helper that
 * draws one item onto a white image, and the state flags passed to it help decide whether the item
 * draws from a thumbnail. Thumbnails are counted in a cache held by the document, so the count
 * carries over from one paint to the next within a test.
 */
#include <gtest/gtest.h>

#include <QBuffer>

#include "../base/rvpicturedata.h"
#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvgraphichandler.h"
#include "richtext/document/rvbulletitem.h"
#include "richtext/document/rvdrawlineinfo.h"
#include "richtext/document/rvgraphicitem.h"
#include "rvtestdata.h"

using namespace tavrino::rv;
using namespace tavrino::rv::test;
using tavrino::clNone;
using tavrino::clRed;

namespace {

// Returns a new bitmap of one colour, owned by the caller, so it can be moved straight into an
// item.
std::unique_ptr<TBitmap> Picture(int w, int h, QRgb color = qRgb(255, 0, 0)) {
  return std::make_unique<TBitmap>(Filled(w, h, color));
}

// Saves one item into a memory buffer and returns the bytes. What is written also depends on
// d.RVFOptions, so a test sets those before calling.
QByteArray SavedRecord(TCustomRVItemInfo& item, TCustomRVData& d, const QByteArray& name) {
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  item.SaveRVF(b, &d, 0, 0, name, nullptr, false);
  return b.data();
}

class PictureItemTest : public ::testing::Test {
 protected:
  // The style must be declared before d, which is built from its pointer and is destroyed first.
  std::unique_ptr<TRVStyle> style = MakeStyle(1, 1);
  TTestRVData d{style.get()};
};

// A side grows by twice the sum of spacing, border and outer spacing. With the default spacing of
// 1, border 2 and outer spacing 3 and 1, the width is 100 + 2 * (1 + 2 + 3) = 112 and the height
// 50 + 2 * (1 + 2 + 1) = 58. Setting ImageWidth alone leaves the height as it was.
TEST_F(PictureItemTest, SizesCountSpacingBorderAndOuterSpaceOnEachSide) {
  struct Case {
    const char* name;
    std::function<void(TRVGraphicItemInfo&)> set;
    int w, h, wEx, hEx;  // wEx, hEx on a 192-dpi device
  } cases[] = {
      {"spacing 1", [](TRVGraphicItemInfo&) {}, 102, 52, 204, 104},
      {"stretched to 200", [](TRVGraphicItemInfo& p) { p.ImageWidth = 200; }, 202, 52, 404, 104},
      {"border and outer spacing",
       [](TRVGraphicItemInfo& p) {
         p.BorderWidth = 2;
         p.OuterHSpacing = 3;
         p.OuterVSpacing = 1;
       },
       112, 58, 224, 116},
      {"no spacing", [](TRVGraphicItemInfo& p) { p.Spacing = 0; }, 100, 50, 200, 100},
  };
  TRVScreenAndDevice sad;
  // At 192 dpi device lengths are twice the screen's, spacing included: 102 becomes 204.
  sad.ppixDevice = sad.ppiyDevice = 192;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRVGraphicItemInfo item(&d, Picture(100, 50), rvvaBaseline);
    c.set(item);
    EXPECT_EQ(item.GetWidth(style.get()), c.w);
    EXPECT_EQ(item.GetHeight(style.get()), c.h);
    EXPECT_EQ(item.GetWidthEx(style.get(), &sad), c.wEx);
    EXPECT_EQ(item.GetHeightEx(style.get(), &sad), c.hEx);
    // A picture cannot be wrapped, so its least width is its full width in device pixels.
    EXPECT_EQ(item.GetMinWidth(&sad, nullptr, &d), c.wEx);
  }
}

// In these records the second number counts the lines that follow the header: 1 for the name
// alone, 5 for the name and four properties. For pictures the fifth number tells how the body is
// stored: 1 for none, 0 for hex text, 2 for binary. The last number of a picture's header is its
// alignment, while bullets and hotspots end with their image indexes and write a changed alignment
// as a valign line.
TEST_F(PictureItemTest, RecordsWriteOnlyWhatDiffersFromTheDefaults) {
  const QByteArray png = Encoded(Filled(2, 2, qRgb(0, 0, 255)), "png");
  // Makes a new graphic on each call because the item takes ownership of it. The expected records
  // hold the same bytes that were loaded here, so saving must not encode the picture anew.
  auto pngPicture = [&] {
    auto g = std::make_unique<TPngImage>();
    g->LoadFromBytes(png);
    return g;
  };
  struct Case {
    const char* name;
    TRVFOptions options;
    // Builds the item inside the loop, once the document is at hand, so the table itself holds no
    // items.
    std::function<std::unique_ptr<TCustomRVItemInfo>(TCustomRVData*)> make;
    QByteArray expected;
  } cases[] = {
      {"default picture, no body", 0,
       [](TCustomRVData* d) { return std::make_unique<TRVGraphicItemInfo>(d, Picture(4, 4), rvvaBaseline); },
       "-3 1 0 0 1 0 0\r\nimg\r\n"},
      {"changed rectangle", 0,
       [](TCustomRVData* d) {
         auto p = std::make_unique<TRVGraphicItemInfo>(d, Picture(4, 4), rvvaAbsMiddle);
         p->Spacing = 3;
         p->BackgroundColor = clRed;
         p->ImageWidth = 20;
         // The line break is saved as byte 2, which keeps the property on one line. The expected
         // text closes its literal after \x02 because the following b is a hex digit and would be
         // read as part of the escape.
         p->Alt = QStringLiteral("a\nb");
         return p;
       },
       "-3 5 0 0 1 0 4\r\nimg\r\nspacing=3\r\ncolor=255\r\nwidth=20\r\nalt=a\x02" "b\r\n"},
      {"transparent bitmap, automatic colour", 0,
       [](TCustomRVData* d) {
         auto p = std::make_unique<TRVGraphicItemInfo>(d, Picture(4, 4), rvvaBaseline);
         // With no colour chosen the mode is written as 0 and there is no tcolor line.
         p->Image()->SetTransparent(true);
         return p;
       },
       "-3 3 0 0 1 0 0\r\nimg\r\ntransparent=1\r\ntmode=0\r\n"},
      {"transparent bitmap, fixed colour", 0,
       [](TCustomRVData* d) {
         auto bitmap = Picture(4, 4);
         bitmap->SetTransparent(true);
         // Choosing a colour also switches the mode to fixed, so tmode=1 and a tcolor line are
         // expected. Both settings are made before the bitmap is moved into the item.
         bitmap->SetTransparentColor(clRed);
         return std::make_unique<TRVGraphicItemInfo>(d, std::move(bitmap), rvvaBaseline);
       },
       "-3 4 0 0 1 0 0\r\nimg\r\ntransparent=1\r\ntmode=1\r\ntcolor=255\r\n"},
      {"PNG as text", rvfoSavePicturesBody,
       [&](TCustomRVData* d) { return std::make_unique<TRVGraphicItemInfo>(d, pngPicture(), rvvaBaseline); },
       "-3 3 0 0 0 0 0\r\nimg\r\nTPngImage\r\n" + png.toHex().toUpper() + "\r\n"},
      {"PNG in binary", rvfoSavePicturesBody | rvfoSaveBinary,
       [&](TCustomRVData* d) { return std::make_unique<TRVGraphicItemInfo>(d, pngPicture(), rvvaBaseline); },
       "-3 3 0 0 2 0 0\r\nimg\r\nTPngImage\r\n" + Bytes().u32(png.size()).b + png},
      {"bullet in the middle", 0,
       [](TCustomRVData* d) { return std::make_unique<TRVBulletItemInfo>(d, 3, nullptr, rvvaMiddle); },
       "-6 2 0 0 0 0 0 3\r\nimg\r\nvalign=1\r\n"},
      {"hotspot in the middle, kept as a bullet's", 0,
       [](TCustomRVData* d) { return std::make_unique<TRVHotspotItemInfo>(d, 3, 4, nullptr, rvvaMiddle); },
       "-4 2 0 0 0 0 0 3 4\r\nimg\r\nvalign=1\r\n"},
      {"hotspot on the baseline", 0,
       [](TCustomRVData* d) { return std::make_unique<TRVHotspotItemInfo>(d, 3, 4, nullptr, rvvaBaseline); },
       "-4 1 0 0 0 0 0 3 4\r\nimg\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one document, so each must set its own options, or those of the case before
    // would still hold.
    d.RVFOptions = c.options;
    auto item = c.make(&d);
    EXPECT_EQ(SavedRecord(*item, d, "img"), c.expected);
  }
}

TEST_F(PictureItemTest, PictureThatCannotSaveItselfIsWrittenAsTheInvalidPicture) {
  d.RVFOptions = rvfoSavePicturesBody;
  // The record must still have a readable body, so a replacement bitmap is written under the name
  // TBitmap. Only its start is compared: 424D is hex for BM, the letters that open a BMP file.
  TRVGraphicItemInfo item(&d, std::make_unique<TBitmap>(), rvvaBaseline);  // an empty bitmap saves nothing
  EXPECT_TRUE(SavedRecord(item, d, "x").startsWith("-3 3 0 0 0 0 0\r\nx\r\nTBitmap\r\n424D"));
}

TEST_F(PictureItemTest, AddOperationsAppendNamedItems) {
  TCustomImageList list(4, 4);
  list.Add(Filled(4, 4, 0));
  // The paragraph argument decides where an item goes: 0 starts a new paragraph, and -1 puts the
  // item after the previous one, which SameAsPrev reports below. Its place in the argument list
  // differs: third for pictures, last for bullets and hotspots.
  d.AddPictureEx("p", Picture(3, 3), 0, rvvaAbsTop);
  d.AddHotPictureTag("hp", Picture(3, 3), -1, rvvaBaseline, int32_t{5});
  d.AddBulletEx("b", 0, &list, -1);
  d.AddHotspotEx("h", 0, 0, &list, 0);
  ASSERT_EQ(d.ItemCount(), 4);
  const int styles[] = {rvsPicture, rvsHotPicture, rvsBullet, rvsHotspot};
  const char* names[] = {"p", "hp", "b", "h"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(d.GetItem(i)->StyleNo, styles[i]);
    EXPECT_EQ(d.GetItemTextR(i), names[i]);
  }
  EXPECT_EQ(static_cast<TRVGraphicItemInfo*>(d.GetItem(0))->VAlign, rvvaAbsTop);
  EXPECT_TRUE(d.GetItem(1)->SameAsPrev());
  // The tag was passed as int32_t, and std::get throws if the tag holds another type, so this
  // checks the type as well as the value.
  EXPECT_EQ(std::get<int32_t>(d.GetItem(1)->Tag), 5);
  EXPECT_TRUE(d.GetItem(2)->SameAsPrev());
  EXPECT_FALSE(d.GetItem(3)->SameAsPrev());
  // Only the hot picture counts as a jump; the plain one does not, though both hold a picture.
  EXPECT_TRUE(d.GetItem(1)->GetBoolValueEx(rvbpJump, nullptr));
  EXPECT_FALSE(d.GetItem(0)->GetBoolValueEx(rvbpJump, nullptr));
}

TEST_F(PictureItemTest, CopiesHaveTheirOwnPicture) {
  auto shared = Picture(6, 3);
  TRVGraphicItemInfo source(&d);
  // The item uses the picture without owning it, so shared has to outlive source.
  source.SetSharedImage(shared.get(), &d);
  source.ImageWidth = 12;
  source.Interval = 40;
  std::unique_ptr<TCustomRVItemInfo> copy = CloneItem(source, &d, false);
  auto* picture = dynamic_cast<TRVGraphicItemInfo*>(copy.get());
  ASSERT_NE(picture, nullptr);
  EXPECT_NE(picture->Image(), shared.get());
  // Two different objects with equal pixels: QImage compares contents, while the check above
  // compares addresses.
  EXPECT_EQ(static_cast<TBitmap*>(picture->Image())->Image, shared->Image);
  // The flag is copied along with the other properties, even though the copy holds a picture of
  // its own. It therefore does not tell whether the copy has something to free.
  EXPECT_TRUE(picture->Shared());
  EXPECT_EQ(picture->ImageWidth, 12);
  EXPECT_EQ(picture->Interval, 40);
  copy.reset();  // frees its own copy, never the shared picture
  EXPECT_EQ(shared->Width(), 6);
}

// Adds painting to the fixture. Paint expects a non-text item already in d, because it casts
// without a check.
class PictureItemPaintTest : public PictureItemTest {
 protected:
  // Paints the item of d at (x, y) on a white canvas and returns the canvas.
  QImage Paint(int itemNo, int width, int height, int x, int y, TRVItemDrawStates state = 0) {
    QImage image = Filled(width, height, qRgb(255, 255, 255));
    auto* item = static_cast<TRVNonTextItemInfo*>(d.GetItem(itemNo));
    // The line info carries the item's own size with spacing, as a layout would, at the same
    // position that is passed to Paint.
    TRVDrawLineInfo dli(x, y, item->GetWidth(style.get()), item->GetHeight(style.get()), itemNo, true);
    TCanvas canvas(&image);
    item->Paint(x, y, canvas, state, dli, &d);
    return image;
  }
};

TEST_F(PictureItemPaintTest, PicturesDrawInsideTheirSpacingAndBorder) {
  auto picture = Picture(4, 3, qRgb(255, 0, 0));
  d.AddPictureEx("p", std::move(picture), 0, rvvaBaseline);
  auto* item = static_cast<TRVGraphicItemInfo*>(d.GetItem(0));
  item->BackgroundColor = 0x00FF00;  // green
  // With spacing 1 the 4 x 3 picture takes 6 x 5 pixels from (2, 1): the background covers columns
  // 2 to 7 and rows 1 to 5, the picture columns 3 to 6 and rows 2 to 4. The points checked are the
  // corners of both areas and one point just outside.
  QImage image = Paint(0, 10, 8, 2, 1);
  EXPECT_EQ(image.pixel(2, 1), qRgb(0, 255, 0));  // the spacing shows the background
  EXPECT_EQ(image.pixel(3, 2), qRgb(255, 0, 0));  // the picture from (x + 1, y + 1)
  EXPECT_EQ(image.pixel(6, 4), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(7, 5), qRgb(0, 255, 0));
  EXPECT_EQ(image.pixel(8, 6), qRgb(255, 255, 255));

  item->ImageWidth = 8;  // stretched
  item->BackgroundColor = clNone;
  // The stretched picture covers columns 1 to 8. Column 9 is spacing, which stays white now that
  // there is no background colour.
  image = Paint(0, 12, 8, 0, 0);
  EXPECT_EQ(image.pixel(8, 1), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(9, 1), qRgb(255, 255, 255));
}

TEST_F(PictureItemPaintTest, ScreenPaintingUsesCachedThumbnails) {
  d.AddPictureEx("p", Picture(400, 300, qRgb(0, 0, 255)), 0, rvvaBaseline);
  auto* item = static_cast<TRVGraphicItemInfo*>(d.GetItem(0));
  item->ImageWidth = 40;
  item->ImageHeight = 30;
  Paint(0, 50, 40, 0, 0);  // no word painters: drawn from the picture
  EXPECT_FALSE(item->HasThumbnail());
  // This flag lets the item draw from a thumbnail, made at the size shown, 40 x 30, rather than
  // the 400 x 300 of the picture.
  QImage image = Paint(0, 50, 40, 0, 0, rvidsUseWordPainters);
  ASSERT_TRUE(item->HasThumbnail());
  EXPECT_EQ(item->ImageCopy()->Width(), 40);
  EXPECT_EQ(d.ThumbnailCache.Count(), 1);
  EXPECT_EQ(image.pixel(20, 15), qRgb(0, 0, 255));
  // Kept as an address, so a thumbnail made anew would show up even if its pixels were equal.
  const TGraphic* first = item->ImageCopy();
  Paint(0, 50, 40, 0, 0, rvidsUseWordPainters);
  EXPECT_EQ(item->ImageCopy(), first);  // made once
  // Printing neither replaces nor drops the thumbnail already made.
  Paint(0, 50, 40, 0, 0, rvidsUseWordPainters | rvidsPrinting);
  EXPECT_EQ(item->ImageCopy(), first);

  // Leaving the document leaves the cache too.
  item->MovingToUndoList(0, &d, nullptr);
  EXPECT_FALSE(item->HasThumbnail());
  EXPECT_EQ(d.ThumbnailCache.Count(), 0);
  // The item is still in d, so painting it puts a thumbnail into the cache again, which Clear must
  // then remove.
  Paint(0, 50, 40, 0, 0, rvidsUseWordPainters);
  EXPECT_EQ(d.ThumbnailCache.Count(), 1);
  // Clear destroys the item, so the pointer in item must not be used after this; the code below
  // asks d for the new one.
  d.Clear();
  EXPECT_EQ(d.ThumbnailCache.Count(), 0);

  // A cache of no thumbnails makes none.
  d.ThumbnailCache.MaxCount = 0;
  d.AddPictureEx("p", Picture(400, 300), 0, rvvaBaseline);
  // The width alone is reduced, so the picture is still scaled and would get a thumbnail if the
  // cache had room. It stays 300 high, hence the taller canvas.
  static_cast<TRVGraphicItemInfo*>(d.GetItem(0))->ImageWidth = 40;
  Paint(0, 50, 320, 0, 0, rvidsUseWordPainters);
  EXPECT_FALSE(static_cast<TRVGraphicItemInfo*>(d.GetItem(0))->HasThumbnail());
}

// A scaled picture with see-through pixels looks on screen as it prints: the page shows through, where a
// 24-bit thumbnail would have painted it black.
TEST_F(PictureItemPaintTest, AScaledSeeThroughPictureShowsThePageBehindIt) {
  // Only the top row is opaque; the rest has alpha 0. The point (20, 15) checked below falls in
  // the see-through part after scaling.
  QImage ring(400, 300, QImage::Format_ARGB32);
  ring.fill(qRgba(0, 0, 0, 0));
  for (int x = 0; x < 400; ++x) ring.setPixel(x, 0, qRgba(255, 0, 0, 255));
  d.AddPictureEx("p", std::make_unique<TBitmap>(ring), 0, rvvaBaseline);
  auto* item = static_cast<TRVGraphicItemInfo*>(d.GetItem(0));
  item->ImageWidth = 40;
  item->ImageHeight = 30;
  const QImage onScreen = Paint(0, 50, 40, 0, 0, rvidsUseWordPainters);
  const QImage printed = Paint(0, 50, 40, 0, 0, rvidsUseWordPainters | rvidsPrinting);
  EXPECT_EQ(onScreen.pixel(20, 15), qRgb(255, 255, 255));
  EXPECT_EQ(onScreen.pixel(20, 15), printed.pixel(20, 15));
  // The screen result is right because no thumbnail was made: such a picture is drawn from its
  // original even when the flag allows thumbnails.
  EXPECT_FALSE(item->HasThumbnail());
}

// The hotspot has image 0 as its normal picture and image 1 as its hot one. The point (2, 2) lies
// inside the image and (0, 0) in the spacing around it, which stays unpainted.
TEST_F(PictureItemPaintTest, BulletsDrawTheHotImageUnderTheMouse) {
  TCustomImageList list(3, 3);
  list.Add(Filled(3, 3, qRgb(255, 0, 0)));
  list.Add(Filled(3, 3, qRgb(0, 0, 255)));
  d.AddHotspotEx("h", 0, 1, &list, 0);
  EXPECT_EQ(Paint(0, 6, 6, 0, 0).pixel(2, 2), qRgb(255, 0, 0));
  EXPECT_EQ(Paint(0, 6, 6, 0, 0, rvidsHover).pixel(2, 2), qRgb(0, 0, 255));
  EXPECT_EQ(Paint(0, 6, 6, 0, 0).pixel(0, 0), qRgb(255, 255, 255));
}

TEST_F(PictureItemPaintTest, PrintingThroughABitmapKeepsThePageBehindSeeThroughPictures) {
  auto png = std::make_unique<TPngImage>();
  QImage half(4, 2, QImage::Format_ARGB32);
  // One opaque red pixel on a fully transparent picture, so the checks can tell the picture from
  // the page behind it.
  half.fill(qRgba(0, 0, 0, 0));
  half.setPixel(0, 0, qRgba(255, 0, 0, 255));
  png->Assign(TBitmap(half));
  TRVGraphicItemInfo item(&d, std::move(png), rvvaBaseline);
  TRVDrawLineInfo dli;
  TBitmap page(Filled(8, 4, qRgb(0, 255, 0)));
  // The bitmap comes in holding the page behind the item and goes out at the picture's size: 8 x 4
  // shrinks to 4 x 2, and the picture is drawn over it.
  EXPECT_TRUE(item.PrintToBitmap(page, false, dli, nullptr, rvcmColor, nullptr));
  EXPECT_EQ(page.Image.size(), QSize(4, 2));
  EXPECT_EQ(page.Image.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(page.Image.pixel(3, 1), qRgb(0, 255, 0));  // the page stretched behind it

  // Colours here keep red in the lowest byte, so 0xFF0000 is blue. With a background colour set,
  // see-through pixels show that colour and no longer the page.
  item.BackgroundColor = 0xFF0000;  // blue
  TBitmap other(Filled(4, 2, qRgb(0, 255, 0)));
  item.PrintToBitmap(other, false, dli, nullptr, rvcmColor, nullptr);
  EXPECT_EQ(other.Image.pixel(3, 1), qRgb(0, 0, 255));
  EXPECT_TRUE(item.GetBoolValueEx(rvbpPrintToBMP, nullptr));
  // A metafile is not sent through a bitmap, unlike the PNG above.
  TRVGraphicItemInfo metafile(&d, std::make_unique<TMetafile>(), rvvaBaseline);
  EXPECT_FALSE(metafile.GetBoolValueEx(rvbpPrintToBMP, nullptr));
}

}  // namespace
