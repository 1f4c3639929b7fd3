/*
 * Reads picture, bullet and hotspot records of RVF and writes them back. A fixture holds a style,
 * a document and one small image list that the records refer to by number. Hand-written records
 * and documents built in memory both end up in Load, after which the tests look at the items, the
 * warning flags and, for pictures, the exact bytes. Options and warnings live on the shared
 * document, so a test sets the options before it loads or saves and reads the warnings straight
 * after.
 */
#include <gtest/gtest.h>

#include <QBuffer>

#include "../base/rvpicturedata.h"
#include "../document/rvtestdata.h"
#include "rvftestio.h"
#include "richtext/base/rvgraphichandler.h"
#include "richtext/document/rvbulletitem.h"
#include "richtext/document/rvgraphicitem.h"
#include "richtext/format/rvfreader.h"
#include "richtext/format/rvfwriter.h"

using namespace tavrino::rv;
using namespace tavrino::rv::test;
using tavrino::clNone;
using tavrino::TColor;

namespace {

std::unique_ptr<TBitmap> Picture(int w, int h, QRgb color = qRgb(255, 0, 0)) {
  return std::make_unique<TBitmap>(Filled(w, h, color));
}

class RecordReadingTest : public ::testing::Test {
 protected:
  // Declared before d, whose constructor takes the raw pointer; members are built in this order.
  std::unique_ptr<TRVStyle> style = MakeStyle(1, 1);
  TTestRVData d{style.get()};
  TCustomImageList list{4, 4};
  void SetUp() override {
    // Red, green and blue get the indexes 0, 1 and 2, so the 9 in the records below lies beyond
    // the list.
    for (QRgb c : {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}) list.Add(Filled(4, 4, c));
    list.Tag = 7;
    // Registered under the number that records carry in their tail: "7 2" means this list and its
    // image 2.
    d.ImageLists[7] = &list;
  }
  // Puts the ten-byte first line in front (eight characters, CR and LF). A whole saved stream
  // already has such a line and must lose it first, hence the mid(10) at the callers.
  bool Load(const QByteArray& records) { return LoadRVFBytes(d, "-8 1 3 1\r\n" + records); }
  QByteArray Save() { return SaveRVFBytes(d, clNone); }
};


// The second number of a header counts the lines after it, so "-6 2" covers the name and one
// property line. A hotspot tail "7 1" has no hot image and takes image 1 for it. In "7 1 9" the 9
// is out of range: the read fails, or 9 becomes 0 when the option is set, with the same warning
// either way. One document serves all cases, so the item counts also show that a load replaces the
// earlier items, even when it fails.
TEST_F(RecordReadingTest, HeaderTailsAndPropertyLines) {
  struct Case {
    const char* name;
    TRVFOptions options;
    QByteArray records;
    bool ok;
    int items;
    TRVFWarnings warnings;
    // Null in the cases that leave no item, since it is handed item 0.
    std::function<void(TCustomRVItemInfo*)> check;
  } cases[] = {
      {"negative spacing reads 0", 0, "-6 2 0 0 0 0 7 1\r\nb\r\nspacing=-4\r\n", true, 1, 0,
       [](TCustomRVItemInfo* i) { EXPECT_EQ(static_cast<TRVBulletItemInfo*>(i)->Spacing, 0); }},
      {"bullet in the middle", 0, "-6 2 0 0 0 0 7 2\r\nb\r\nvalign=1\r\n", true, 1, 0,
       [&](TCustomRVItemInfo* i) {
         auto* b = static_cast<TRVBulletItemInfo*>(i);
         EXPECT_EQ(b->VAlign, rvvaMiddle);
         EXPECT_EQ(b->ImageList, &list);
         EXPECT_EQ(b->ImageIndex, 2);
         EXPECT_EQ(d.GetItemTextR(0), "b");
       }},
      {"bullet tail of one number", 0, "-6 1 0 0 0 0 3\r\nb\r\n", false, 0, 0, nullptr},
      {"hotspot without a hot image", 0, "-4 1 0 0 0 0 7 1\r\nh\r\n", true, 1, 0,
       [](TCustomRVItemInfo* i) { EXPECT_EQ(static_cast<TRVHotspotItemInfo*>(i)->HotImageIndex, 1); }},
      {"hotspot image beyond the list", 0, "-4 1 0 0 0 0 7 1 9\r\nh\r\n", false, 0, rvfwConvLargeImageIdx, nullptr},
      {"hotspot image beyond the list, made 0", rvfoConvLargeImageIdxToZero, "-4 1 0 0 0 0 7 1 9\r\nh\r\n", true, 1,
       rvfwConvLargeImageIdx, [](TCustomRVItemInfo* i) { EXPECT_EQ(static_cast<TRVHotspotItemInfo*>(i)->HotImageIndex, 0); }},
      {"bullet of a list the application lacks", 0, "-6 1 0 0 0 0 5 9\r\nb\r\n", true, 0, 0, nullptr},
      {"picture with alignment beyond the known ones", 0, "-3 1 0 0 1 0 42\r\np\r\n", true, 1, 0,
       [](TCustomRVItemInfo* i) { EXPECT_EQ(static_cast<TRVGraphicItemInfo*>(i)->VAlign, rvvaBaseline); }},
  };
  // Needed by the last case, whose record has a name but no picture data.
  d.PictureNeeded = [](const QString&) { return Picture(3, 3); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d.RVFOptions = c.options;
    EXPECT_EQ(Load(c.records), c.ok);
    // Compared as a whole, so a flag left from the case before would show: the case after the one
    // made 0 expects no warnings.
    EXPECT_EQ(d.RVFWarnings, c.warnings);
    // Must stop the test on a mismatch, because the check reads item 0.
    ASSERT_EQ(d.ItemCount(), c.items);
    if (c.check) c.check(d.GetItem(0));
  }
}

// A picture record without data makes the reader ask PictureNeeded by name; a null answer drops
// the item without failing the read.
TEST_F(RecordReadingTest, PictureWithoutItsBodyIsAskedForAfterTheName) {
  d.PictureNeeded = [](const QString& name) { return name == "logo" ? Picture(5, 6) : nullptr; };
  // The second header counts two lines, so "resizable=0" still has to be consumed although its
  // picture is dropped.
  ASSERT_TRUE(Load("-3 1 0 0 1 0 0\r\nlogo\r\n-3 2 0 0 1 0 0\r\nnone\r\nresizable=0\r\n"));
  EXPECT_EQ(d.PicturesAsked, QStringList({"logo", "none"}));
  ASSERT_EQ(d.ItemCount(), 1);  // the one nobody supplied is dropped
  auto* picture = dynamic_cast<TRVGraphicItemInfo*>(d.GetItem(0));
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->Image()->Width(), 5);
}

TEST_F(RecordReadingTest, WrittenBulletsAndHotspotsReadBack) {
  d.AddBulletEx("b", 2, &list, 0);
  static_cast<TRVBulletItemInfo*>(d.GetItem(0))->VAlign = rvvaMiddle;
  static_cast<TRVBulletItemInfo*>(d.GetItem(0))->Alt = QStringLiteral("Alt text");
  d.AddHotspotEx("h", 0, 1, &list, -1);
  static_cast<TRVHotspotItemInfo*>(d.GetItem(1))->VAlign = rvvaMiddle;
  QBuffer b;
  b.open(QIODevice::WriteOnly);
  // Items written one by one have no first line, so the buffer goes to Load uncut. The paragraph
  // argument is 0 for the bullet and -1 for the hotspot, which keeps the hotspot on the bullet's
  // line; SameAsPrev checks that below.
  for (int i = 0; i < 2; ++i) d.GetItem(i)->SaveRVF(b, &d, i, i ? -1 : 0, d.GetItemTextR(i), nullptr, false);
  ASSERT_TRUE(Load(b.data()));
  ASSERT_EQ(d.ItemCount(), 2);
  auto* bullet = static_cast<TRVBulletItemInfo*>(d.GetItem(0));
  auto* hotspot = static_cast<TRVHotspotItemInfo*>(d.GetItem(1));
  EXPECT_EQ(bullet->VAlign, rvvaMiddle);
  EXPECT_EQ(bullet->Alt, QStringLiteral("Alt text"));
  EXPECT_EQ(hotspot->VAlign, rvvaMiddle);  // kept like a bullet's, not lost on the way
  EXPECT_EQ(hotspot->HotImageIndex, 1);
  EXPECT_TRUE(hotspot->SameAsPrev());
  // True while the hot image (1) differs from the normal one (0); setting both to 0 turns it off.
  EXPECT_TRUE(hotspot->GetBoolValueEx(rvbpHotColdJump, nullptr));
  hotspot->HotImageIndex = 0;
  EXPECT_FALSE(hotspot->GetBoolValueEx(rvbpHotColdJump, nullptr));
}

// Every picture class, written with its data and read back, gives the same picture bytes; what was read
// writes the same stream again.
TEST_F(RecordReadingTest, PicturesOfEveryClassRoundTripInTextAndBinaryMode) {
  const QImage picture = Filled(9, 7, qRgb(40, 80, 120));
  const QImage mask = Filled(9, 7, 0);
  // Two classes appear twice with different data, TMetafile with EMF and WMF and TWICImage with
  // PNG and TIFF, so the class alone does not settle the format.
  struct Case {
    TGraphicClass cls;
    QByteArray bytes;
  } cases[] = {
      {&TBitmap::ClassInfo, TBitmap(picture).SaveToBytes()},
      {&TJPEGImage::ClassInfo, Encoded(picture, "jpeg", 80)},
      {&TPngImage::ClassInfo, Encoded(picture, "png")},
      {&TGIFImage::ClassInfo, GifBytes(picture)},
      {&TIcon::ClassInfo, IcoBytes(picture, mask, 24)},
      {&TMetafile::ClassInfo, Emf({EmfStretchDib(picture)})},
      {&TMetafile::ClassInfo, PlaceableWmf({WmfStretchDib(picture)}, 900, 700, 1440)},
      {&TWICImage::ClassInfo, Encoded(picture, "png")},
      {&TWICImage::ClassInfo, TiffBytes(90, 70)},
  };
  for (bool binary : {false, true}) {
    // The second pass would otherwise add its nine pictures to the nine loaded by the first.
    d.Clear();
    for (const Case& c : cases) {
      std::unique_ptr<TGraphic> g = c.cls->Create();
      g->LoadFromBytes(c.bytes);
      d.AddPictureEx(c.cls->Name, std::move(g), 0, rvvaMiddle);
    }
    // The data has to be in the stream, as this test sets no PictureNeeded to supply a picture by
    // name.
    d.RVFOptions = rvfoSavePicturesBody | (binary ? TRVFOptions(rvfoSaveBinary) : 0u);
    const QByteArray saved = Save();
    ASSERT_TRUE(Load(saved.mid(10))) << binary;
    EXPECT_EQ(d.RVFWarnings, 0u);
    ASSERT_EQ(d.ItemCount(), int(std::size(cases)));
    for (int i = 0; i < d.ItemCount(); ++i) {
      SCOPED_TRACE(cases[i].cls->Name);
      auto* item = dynamic_cast<TRVGraphicItemInfo*>(d.GetItem(i));
      ASSERT_NE(item, nullptr);
      // The class comes from the record and not from the data: PNG bytes saved by TWICImage must
      // not return as TPngImage.
      EXPECT_EQ(item->Image()->ClassType(), cases[i].cls);
      EXPECT_EQ(item->Image()->SaveToBytes(), cases[i].bytes);
      EXPECT_EQ(item->VAlign, rvvaMiddle);
    }
    EXPECT_EQ(Save(), saved);
  }
}

TEST_F(RecordReadingTest, CorruptOrUnknownPicturesLeaveTheRestOfTheDocument) {
  d.RVFOptions = rvfoSavePicturesBody;
  d.AddPictureEx("first", Picture(2, 2), 0, rvvaBaseline);
  d.AddNL(QStringLiteral("after"), 0, 0);
  QByteArray saved = Save();
  // The picture's bytes damaged: the invalid picture stands in, the text after it is there.
  QByteArray corrupt = saved;
  // The hex digits of "BM", the signature of a BMP file. The offset is used again below on another
  // copy of the same stream.
  const qsizetype data = corrupt.indexOf("424D");
  // Eight digits for eight, so the length of the data and all that follows stay as they were.
  corrupt.replace(data, 8, "00000000");
  ASSERT_TRUE(Load(corrupt.mid(10)));
  EXPECT_EQ(d.RVFWarnings, rvfwInvalidPicture);
  ASSERT_EQ(d.ItemCount(), 2);
  auto* picture = static_cast<TRVGraphicItemInfo*>(d.GetItem(0));
  EXPECT_EQ(static_cast<TBitmap*>(picture->Image())->Image, style->InvalidPicture().Image);
  EXPECT_EQ(d.GetItemTextW(1), QStringLiteral("after"));

  // A class nobody knows fails the read, unless told to go on without the picture.
  QByteArray unknown = saved;
  unknown.replace("TBitmap", "TFancyPicture");
  EXPECT_FALSE(Load(unknown.mid(10)));
  EXPECT_EQ(d.RVFWarnings, rvfwUnknownPicFmt);
  d.RVFOptions |= rvfoIgnoreUnknownPicFmt;
  ASSERT_TRUE(Load(unknown.mid(10)));
  // The option lets the read go on but does not silence the warning. The text moves up to index 0.
  EXPECT_EQ(d.RVFWarnings, rvfwUnknownPicFmt);
  ASSERT_EQ(d.ItemCount(), 1);
  EXPECT_EQ(d.GetItemTextW(0), QStringLiteral("after"));

  // Hexadecimal text that is not hexadecimal fails the read.
  QByteArray notHex = saved;
  // The option to ignore unknown classes is still on here and does not cover bad digits.
  notHex.replace(data, 2, "ZZ");
  EXPECT_FALSE(Load(notHex.mid(10)));
}

}  // namespace
