/*
 * Checks how pictures are recognised, loaded, converted, saved and shrunk. Most tests build the
 * bytes of a picture in memory, load them through Loaded or the handler, and compare types, sizes,
 * pixels or saved bytes with fixed expectations. The fixture tests go through a TRVGraphicHandler,
 * the Pictures tests use the graphic classes directly, and the ThumbnailMaker tests each set up
 * their own TRVThumbnailMaker. Tables of cases run in loops that name the failing row.
 */
#include "richtext/base/rvgraphichandler.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QtEndian>

#include "richtext/base/rvcanvas.h"
#include "richtext/base/rvstrings.h"
#include "rvpicturedata.h"
#include "testsupport.h"

using tavrino::clBlack;
using namespace tavrino::rv;
using namespace tavrino::rv::test;

namespace {

// Makes an empty graphic of class T and fills it from the bytes. The caller owns the result, which
// is not null; an exception from LoadFromBytes passes through, so bad bytes fail the test that
// asked for them.
template <class T>
std::unique_ptr<T> Loaded(const QByteArray& bytes) {
  auto graphic = std::make_unique<T>();
  graphic->LoadFromBytes(bytes);
  return graphic;
}

// Puts the bytes under the test root and returns the path for LoadFromFile. The folder is made on
// demand, and truncating replaces what an earlier run left. The local QFile closes on return, so
// the data is flushed before a test opens the path.
QString WriteFile(const QString& name, const QByteArray& bytes) {
  const QString path = tavrino::test::TempRoot() + QStringLiteral("/pictures/") + name;
  QDir().mkpath(tavrino::test::TempRoot() + QStringLiteral("/pictures"));
  QFile file(path);
  file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  file.write(bytes);
  return path;
}

// Google Test builds a new fixture object for each TEST_F, so a test that registers a format on
// the handler does so on its own instance.
class GraphicHandlerTest : public ::testing::Test {
 protected:
  TRVGraphicHandler handler;
  // The sides differ, so a swapped width and height would show up.
  const QImage red = Filled(6, 4, qRgb(255, 0, 0));
};

TEST_F(GraphicHandlerTest, ClassesByNameAndType) {
  // The lookup ignores case and accepts a name other than the class's own: this class reports
  // itself as TPngImage.
  EXPECT_EQ(handler.GetGraphicClass(QStringLiteral("tpngobject")), &TPngImage::ClassInfo);
  EXPECT_EQ(handler.GetGraphicClass(QStringLiteral("TNoSuchPicture")), nullptr);
  EXPECT_EQ(handler.GetGraphicClassByType(rvgtPNG), &TPngImage::ClassInfo);
  // rvgtOther stands for several formats, GIF and TIFF among them in the next test, so it leads to
  // no single class and nothing can be created from it.
  EXPECT_EQ(handler.GetGraphicClassByType(rvgtOther), nullptr);
  EXPECT_EQ(handler.CreateGraphicByType(rvgtOther), nullptr);
  EXPECT_EQ(handler.CreateGraphicByType(rvgtJPEG)->ClassName(), QStringLiteral("TJPEGImage"));
  EXPECT_TRUE(handler.IsPngClassAssigned());
}

TEST_F(GraphicHandlerTest, TypesExtensionsAndTraitsOfEveryClass) {
  TBitmap bitmap(red);
  // A TWICImage is one class for many formats. Its type and extension must follow the bytes it
  // holds, so the same class is loaded five times with different content.
  auto wicPng = Loaded<TWICImage>(Encoded(red, "png"));
  auto wicGif = Loaded<TWICImage>(GifBytes(red));
  auto wicBmp = Loaded<TWICImage>(Encoded(red, "bmp"));
  auto wicJpeg = Loaded<TWICImage>(Encoded(red, "jpeg"));
  auto wicTiff = Loaded<TWICImage>(TiffBytes(640, 480));
  auto png = Loaded<TPngImage>(Encoded(red, "png"));
  auto jpeg = Loaded<TJPEGImage>(Encoded(red, "jpeg"));
  auto gifImage = Loaded<TGIFImage>(GifBytes(red));
  auto icon = Loaded<TIcon>(IcoBytes(red, Filled(6, 4, qRgb(0, 0, 0)), 24));
  auto metafile = Loaded<TMetafile>(Emf({EmfSetMapMode(1)}));
  // The rows borrow pointers from the graphics above, which must stay alive until the loop is
  // done.
  struct Case {
    const char* name;
    const TGraphic* graphic;
    TRVGraphicType type;
    const char* ext;
    // The flags do not simply follow the type: a WIC bitmap counts as transparent while a plain
    // TBitmap does not. The icon is the one row that cannot be resized, and the metafile the one
    // vector row.
    bool transparent, html, vector, resizeable;
  } cases[] = {
      {"bitmap", &bitmap, rvgtBitmap, "bmp", false, false, false, true},
      {"WIC PNG", wicPng.get(), rvgtPNG, "png", true, true, false, true},
      {"WIC GIF", wicGif.get(), rvgtOther, "gif", true, false, false, true},
      {"WIC bitmap", wicBmp.get(), rvgtBitmap, "bmp", true, false, false, true},
      {"WIC JPEG", wicJpeg.get(), rvgtJPEG, "jpg", false, true, false, true},
      {"WIC TIFF", wicTiff.get(), rvgtOther, "tif", false, false, false, true},
      {"PNG", png.get(), rvgtPNG, "png", true, true, false, true},
      {"JPEG", jpeg.get(), rvgtJPEG, "jpg", false, true, false, true},
      {"GIF", gifImage.get(), rvgtOther, "gif", true, false, false, true},
      {"icon", icon.get(), rvgtIcon, "ico", true, false, false, false},
      {"metafile", metafile.get(), rvgtMetafile, "emf", true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(handler.GetGraphicType(c.graphic), c.type);
    EXPECT_EQ(handler.GetGraphicExt(c.graphic), QString::fromLatin1(c.ext));
    EXPECT_EQ(handler.IsTransparent(c.graphic), c.transparent);
    EXPECT_EQ(handler.IsHTMLGraphic(c.graphic), c.html);
    EXPECT_EQ(handler.IsVectorGraphic(c.graphic), c.vector);
    EXPECT_EQ(handler.IsResizeable(c.graphic), c.resizeable);
  }
  // A class registered as an HTML format counts too, once.
  handler.RegisterHTMLGraphicFormat(&TGIFImage::ClassInfo);
  handler.RegisterHTMLGraphicFormat(&TGIFImage::ClassInfo);
  // The GIF row in the table expected false for the same object, so the true here comes from the
  // registration.
  EXPECT_TRUE(handler.IsHTMLGraphic(gifImage.get()));
}

TEST_F(GraphicHandlerTest, LoadFromFileTakesTheClassOfTheExtension) {
  // The extension picks the PNG class, whose loader then rejects the text. LoadFromFile turns that
  // into null instead of letting the exception out; an extension without a class and a missing
  // file end the same way.
  EXPECT_EQ(handler.LoadFromFile(WriteFile(QStringLiteral("notes.png"), "just some text")), nullptr);
  EXPECT_EQ(handler.LoadFromFile(WriteFile(QStringLiteral("notes.txt"), "just some text")), nullptr);
  EXPECT_EQ(handler.LoadFromFile(tavrino::test::TempRoot() + QStringLiteral("/missing.png")), nullptr);

  // The extension is matched without regard to case, and further down .jpeg works as well as the
  // jpg that GetGraphicExt reports.
  auto png = handler.LoadFromFile(WriteFile(QStringLiteral("red.PNG"), Encoded(red, "png")));
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->ClassName(), QStringLiteral("TPngImage"));
  EXPECT_EQ(png->Width(), 6);
  auto jpeg = handler.LoadFromFile(WriteFile(QStringLiteral("red.jpeg"), Encoded(red, "jpeg")));
  ASSERT_NE(jpeg, nullptr);
  EXPECT_EQ(jpeg->ClassName(), QStringLiteral("TJPEGImage"));

  // A Windows metafile without units per inch is taken as twips once loaded from a file.
  auto wmf = handler.LoadFromFile(WriteFile(QStringLiteral("plain.wmf"), PlaceableWmf({}, 1440, 720, 0)));
  ASSERT_NE(wmf, nullptr);
  // The cast only borrows the object; wmf still owns it.
  auto* metafile = dynamic_cast<TMetafile*>(wmf.get());
  ASSERT_NE(metafile, nullptr);
  EXPECT_FALSE(metafile->Enhanced);
  EXPECT_EQ(metafile->Inch, 1440);
  // Sizes are in hundredths of a millimetre: 1440 units at 1440 per inch are one inch, or 25.40
  // mm, giving 2540, and 720 units give 1270. At 96 pixels per inch the width is then 96.
  EXPECT_EQ(handler.GetMetafileMMSize(metafile), QSize(2540, 1270));
  EXPECT_EQ(metafile->Width(), 96);
}

TEST_F(GraphicHandlerTest, MetafileHoldingOnlyOneBitmapGivesThatBitmap) {
  // Two opposite corners get their own colours, so a picture that comes back upside down, mirrored
  // or with swapped colour channels no longer compares equal.
  QImage picture = Filled(5, 3, qRgb(0, 128, 255));
  picture.setPixel(0, 0, qRgb(255, 255, 0));
  picture.setPixel(4, 2, qRgb(10, 20, 30));
  struct Case {
    const char* name;
    QByteArray data;
    // Whether a bitmap should come out. A record that only sets the mapping mode does not stand in
    // the way, but a line or a second picture does, since one bitmap could no longer replace the
    // whole drawing.
    bool bitmap;
  } cases[] = {
      {"stretched DIB", Emf({EmfSetMapMode(1), EmfStretchDib(picture)}), true},
      {"with a line", Emf({EmfStretchDib(picture), EmfLineTo(3, 3)}), false},
      {"two pictures", Emf({EmfStretchDib(picture), EmfStretchDib(picture)}), false},
      {"no picture", Emf({EmfSetMapMode(1)}), false},
      {"Windows metafile", PlaceableWmf({WmfStretchDib(picture)}, 500, 300, 1000), true},
      {"Windows metafile with a line", PlaceableWmf({WmfStretchDib(picture), WmfRecord(0x0213, Bytes().u16(1).u16(1).b)}, 500, 300, 1000), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto metafile = Loaded<TMetafile>(c.data);
    std::unique_ptr<TGraphic> result = handler.ExtractBitmapFromMetafile(metafile.get());
    ASSERT_EQ(result != nullptr, c.bitmap);
    if (!c.bitmap) continue;
    auto* bitmap = dynamic_cast<TBitmap*>(result.get());
    ASSERT_NE(bitmap, nullptr);
    // QImage equality also compares the pixel format, so both sides are brought to RGB32 first.
    EXPECT_EQ(bitmap->Image.convertToFormat(QImage::Format_RGB32), picture);
  }
  TBitmap notAMetafile(red);
  // A graphic of another class gives null, not an exception.
  EXPECT_EQ(handler.ExtractBitmapFromMetafile(&notAMetafile), nullptr);
}

// A metafile made around a picture: a placeable Windows metafile of fixed records, or an enhanced one,
// that readers size from its header and that give the picture back.
TEST_F(GraphicHandlerTest, MetafileOfBitmapHoldsThePictureStretchedOverItsSize) {
  QImage picture(5, 3, QImage::Format_ARGB32);
  picture.fill(qRgb(0, 128, 255));
  picture.setPixel(0, 0, qRgb(255, 255, 0));
  picture.setPixel(4, 2, qRgb(10, 20, 30));
  picture.setPixel(2, 1, qRgba(0, 0, 0, 0));  // see-through: white in the metafile
  // Dropping the alpha channel alone would leave the see-through pixel black, so it is set to
  // white by hand.
  QImage expected = picture.convertToFormat(QImage::Format_RGB32);
  expected.setPixel(2, 1, qRgb(255, 255, 255));
  // The readers take byte offsets and decode little-endian values on any host. They do not check
  // bounds, so the size has to be asserted before fixed offsets are read.
  auto u16 = [](const QByteArray& b, int at) { return qFromLittleEndian<uint16_t>(b.constData() + at); };
  // Coordinates are signed 16-bit values, unlike the counts and function numbers.
  auto s16 = [](const QByteArray& b, int at) { return qFromLittleEndian<int16_t>(b.constData() + at); };
  auto u32 = [](const QByteArray& b, int at) { return qFromLittleEndian<uint32_t>(b.constData() + at); };

  // The 5 x 3 picture is asked to fill 10 x 6, so source and destination sizes differ and cannot
  // be mixed up unnoticed below.
  const std::unique_ptr<TMetafile> wmf = MetafileOfBitmap(picture, false, QSize(10, 6));
  EXPECT_FALSE(handler.IsEnhancedMetafile(wmf.get()));
  EXPECT_EQ(wmf->Width(), 10);
  EXPECT_EQ(wmf->Height(), 6);
  const QByteArray bytes = wmf->SaveToBytes();
  // 22 bytes of placeable header and 18 bytes of metafile header come before the first record; the
  // reads that follow rely on them being there.
  ASSERT_GT(bytes.size(), 22 + 18);
  // The placeable header: key, no handle, bounds 0,0-10,6 at 96 units an inch, no reserved bits, and the
  // XOR of its first ten words.
  EXPECT_EQ(u32(bytes, 0), 0x9AC6CDD7u);
  EXPECT_EQ(u16(bytes, 4), 0);
  EXPECT_EQ(QRect(QPoint(s16(bytes, 6), s16(bytes, 8)), QPoint(s16(bytes, 10), s16(bytes, 12))),
            QRect(QPoint(0, 0), QPoint(10, 6)));
  EXPECT_EQ(u16(bytes, 14), 96);
  EXPECT_EQ(u32(bytes, 16), 0u);
  uint16_t checksum = 0;
  // Ten words are bytes 0 to 19; the checksum itself sits at byte 20 and is left out of the sum.
  for (int i = 0; i < 10; ++i) checksum ^= u16(bytes, i * 2);
  EXPECT_EQ(u16(bytes, 20), checksum);
  // The Windows metafile header: in memory, 9 words, version 3, the file's size in words.
  EXPECT_EQ(u16(bytes, 22), 1);
  EXPECT_EQ(u16(bytes, 24), 9);
  EXPECT_EQ(u16(bytes, 26), 0x0300);
  // The size field counts 16-bit words from the metafile header on, so the 22 placeable bytes are
  // taken off.
  EXPECT_EQ(qsizetype(u32(bytes, 28)) * 2, bytes.size() - 22);
  // The records: window origin and extent, the picture over the whole window, the end; sizes add up.
  std::vector<uint16_t> functions;
  uint32_t largest = 0;
  qsizetype at = 22 + 18;
  // Each record starts with its size in words as 32 bits, then a 16-bit function number;
  // parameters begin at byte 6. The walk needs those 6 bytes to be present before it reads on.
  while (at + 6 <= bytes.size()) {
    const uint32_t words = u32(bytes, int(at));
    // The size includes the record's own 3-word head. A size of zero would keep the walk in place
    // for ever, so this must stop the test.
    ASSERT_GE(words, 3u);
    functions.push_back(u16(bytes, int(at) + 4));
    largest = std::max(largest, words);
    if (functions.back() == 0x020C) {
      EXPECT_EQ(s16(bytes, int(at) + 6), 6);  // y extent first
      EXPECT_EQ(s16(bytes, int(at) + 8), 10);
    }
    if (functions.back() == 0x0F43) {
      EXPECT_EQ(u32(bytes, int(at) + 6), 0x00CC0020u) << "copied as it is";
      const int16_t params[] = {3, 5, 0, 0, 6, 10, 0, 0};  // source h, w, y, x; destination h, w, y, x
      // The parameters start at byte 12, after the 4-byte copy operation at 6 and one more word at
      // 10.
      for (int i = 0; i < 8; ++i) EXPECT_EQ(s16(bytes, int(at) + 12 + 2 * i), params[i]) << i;
    }
    at += qsizetype(words) * 2;
  }
  // The sizes must lead exactly to the end: a record that claims too much would overshoot, and
  // stray bytes after the last one would leave a gap.
  EXPECT_EQ(at, bytes.size());
  EXPECT_EQ(functions, (std::vector<uint16_t>{0x020B, 0x020C, 0x0F43, 0x0000}));
  // The header also states the largest record in words, 12 bytes into the metafile header.
  EXPECT_EQ(u32(bytes, 22 + 12), largest);

  // Read back as a file: the same size, and nothing but the picture in it.
  auto loaded = Loaded<TMetafile>(bytes);
  EXPECT_EQ(loaded->Width(), 10);
  EXPECT_EQ(loaded->Height(), 6);
  std::unique_ptr<TGraphic> inside = handler.ExtractBitmapFromMetafile(loaded.get());
  ASSERT_NE(inside, nullptr);
  EXPECT_EQ(inside->ToImage().convertToFormat(QImage::Format_RGB32), expected);

  // Without a size the metafile takes that of the picture, 5 x 3.
  const std::unique_ptr<TMetafile> emf = MetafileOfBitmap(picture, true);
  EXPECT_TRUE(handler.IsEnhancedMetafile(emf.get()));
  EXPECT_EQ(emf->Width(), 5);
  EXPECT_EQ(emf->Height(), 3);
  const QByteArray emfBytes = emf->SaveToBytes();
  EXPECT_EQ(qsizetype(u32(emfBytes, 48)), emfBytes.size()) << "the header's byte count";
  EXPECT_EQ(u32(emfBytes, 52), 3u) << "header, picture, end";
  // The temporary metafile is gone after this statement, while the extracted picture is still used
  // below.
  inside = handler.ExtractBitmapFromMetafile(Loaded<TMetafile>(emfBytes).get());
  ASSERT_NE(inside, nullptr);
  EXPECT_EQ(inside->ToImage().convertToFormat(QImage::Format_RGB32), expected);
}

TEST_F(GraphicHandlerTest, MetafileKeepsItsBytesAndDrawsTheInvalidPicture) {
  // The size is given in hundredths of a millimetre: 5080 is two inches, so 192 pixels at 96 per
  // inch, and 2540 is one inch, so 96.
  const QByteArray emf = Emf({EmfLineTo(3, 3)}, 5080, 2540);
  auto metafile = Loaded<TMetafile>(emf);
  EXPECT_TRUE(metafile->Enhanced);
  EXPECT_EQ(metafile->Width(), 192);
  EXPECT_EQ(metafile->Height(), 96);
  EXPECT_EQ(metafile->SaveToBytes(), emf);
  // The canvas has the size of the placeholder, as images of different sizes never compare equal.
  QImage canvasImage = Filled(32, 32, qRgb(255, 255, 255));
  {
    TCanvas canvas(&canvasImage);
    metafile->Draw(canvas, QRect(0, 0, 32, 32));
  }
  // The line record is not rendered: drawing gives the placeholder pixel for pixel.
  EXPECT_EQ(canvasImage, RVBadPictureImage());
  // A handle from elsewhere (a picture read from RTF) is saved with a placeable header.
  TMetafile fromHandle;
  // The handle is that of an enhanced metafile, so saving gives back the original bytes with no
  // header added.
  handler.SetMetafileHandle(&fromHandle, metafile->Handle());
  EXPECT_TRUE(handler.IsEnhancedMetafile(&fromHandle));
  EXPECT_EQ(fromHandle.SaveToBytes(), emf);
}

TEST_F(GraphicHandlerTest, IconToPngTakesAlphaOrTheMask) {
  QImage color = Filled(4, 2, qRgb(0, 0, 255));
  QImage mask = Filled(4, 2, qRgb(0, 0, 0));
  // White in the mask means see-through and black means opaque. A 24-bit icon has no alpha of its
  // own, so the mask decides.
  mask.setPixel(1, 0, qRgb(255, 255, 255));
  auto fromMask = handler.IconToPng(Loaded<TIcon>(IcoBytes(color, mask, 24)).get());
  ASSERT_NE(fromMask, nullptr);
  EXPECT_EQ(fromMask->ClassName(), QStringLiteral("TPngImage"));
  QImage image = fromMask->ToImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(qAlpha(image.pixel(1, 0)), 0);
  EXPECT_EQ(image.pixel(0, 0), qRgba(0, 0, 255, 255));
  EXPECT_EQ(image.pixel(3, 1), qRgba(0, 0, 255, 255));

  // The same mask still marks pixel 1,0 as see-through, but 32-bit colour brings its own alpha of
  // 128, which must win.
  QImage withAlpha(4, 2, QImage::Format_ARGB32);
  withAlpha.fill(qRgba(255, 0, 0, 128));
  auto fromAlpha = handler.IconToPng(Loaded<TIcon>(IcoBytes(withAlpha, mask, 32)).get());
  ASSERT_NE(fromAlpha, nullptr);
  EXPECT_EQ(qAlpha(fromAlpha->ToImage().pixel(1, 0)), 128);  // the mask plays no part

  TBitmap bitmap(red);
  // A graphic that is not an icon gives null.
  EXPECT_EQ(handler.IconToPng(&bitmap), nullptr);
}

TEST(Pictures, BytesLoadedAreSavedUnchanged) {
  const QImage picture = Filled(7, 5, qRgb(30, 60, 90));
  QImage mask = Filled(7, 5, qRgb(0, 0, 0));
  struct Case {
    const char* name;
    TGraphicClass cls;
    QByteArray bytes;
  } cases[] = {
      {"JPEG", &TJPEGImage::ClassInfo, Encoded(picture, "jpeg", 75)},
      {"PNG", &TPngImage::ClassInfo, Encoded(picture, "png")},
      {"GIF", &TGIFImage::ClassInfo, GifBytes(picture)},
      {"icon", &TIcon::ClassInfo, IcoBytes(picture, mask, 24)},
      {"enhanced metafile", &TMetafile::ClassInfo, Emf({EmfSetMapMode(1)})},
      {"Windows metafile", &TMetafile::ClassInfo, PlaceableWmf({}, 100, 100, 1440)},
      {"WIC PNG", &TWICImage::ClassInfo, Encoded(picture, "png")},
      {"WIC TIFF", &TWICImage::ClassInfo, TiffBytes(300, 200)},
      {"WIC of unknown bytes", &TWICImage::ClassInfo, QByteArray("II\xBC\x01 not decodable here")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TGraphic> graphic = c.cls->Create();
    graphic->LoadFromBytes(c.bytes);
    // The loaded bytes are kept and written back, not encoded again, which for a JPEG would cost
    // quality. Bytes that WIC cannot decode are kept too, and such an image does not count as
    // empty.
    EXPECT_EQ(graphic->SaveToBytes(), c.bytes);
    EXPECT_FALSE(graphic->Empty());
    std::unique_ptr<TGraphic> copy = graphic->NewOfSameClass();
    // Assign has to carry the original bytes over, not only the pixels.
    copy->Assign(*graphic);
    EXPECT_EQ(copy->SaveToBytes(), c.bytes);
  }
  // A bitmap is saved as it is now; its BMP bytes read back to the same pixels.
  TBitmap bitmap(picture);
  TBitmap again;
  again.LoadFromBytes(bitmap.SaveToBytes());
  EXPECT_EQ(again.Image, picture);
  // A TIFF keeps the size its header tells.
  auto tiff = Loaded<TWICImage>(TiffBytes(300, 200));
  EXPECT_EQ(QSize(tiff->Width(), tiff->Height()), QSize(300, 200));
}

TEST(Pictures, CorruptBytesRaiseForEveryClassThatReadsThem) {
  // The length is 8 bytes of genuine PNG signature plus 27 of text. The PNG class therefore cannot
  // reject it on the signature alone and has to fail on what follows.
  const QByteArray garbage("\x89PNG\r\n\x1A\nnot really a picture at all", 35);
  // TWICImage is left out because it accepts unknown bytes, as checked below.
  for (TGraphicClass cls : {&TBitmap::ClassInfo, &TJPEGImage::ClassInfo, &TPngImage::ClassInfo, &TGIFImage::ClassInfo,
                            &TIcon::ClassInfo, &TMetafile::ClassInfo}) {
    SCOPED_TRACE(cls->Name);
    EXPECT_THROW(cls->Create()->LoadFromBytes(garbage), EInvalidGraphic);
    // Empty input is an error as well, not an empty picture.
    EXPECT_THROW(cls->Create()->LoadFromBytes(QByteArray()), EInvalidGraphic);
  }
  // A WIC image never loses what it was given.
  auto wic = Loaded<TWICImage>(garbage);
  EXPECT_EQ(wic->SaveToBytes(), garbage);
  // Pictures of other classes are refused where the class cannot take them.
  TIcon icon;
  EXPECT_THROW(icon.Assign(TBitmap(Filled(2, 2, 0))), EConvertError);
}

TEST(Pictures, TransparentBitmapLeavesOutItsColour) {
  QImage image = Filled(3, 2, qRgb(0, 255, 0));
  image.setPixel(1, 0, qRgb(0, 0, 0));
  TBitmap bitmap(image);
  // With no colour set, the bottom-left pixel gives the see-through colour: green here, leaving
  // only the black pixel at 1,0 to be drawn.
  bitmap.SetTransparent(true);
  QImage target = Filled(3, 2, qRgb(255, 255, 255));
  {
    TCanvas canvas(&target);
    bitmap.Draw(canvas, QRect(0, 0, 3, 2));
  }
  EXPECT_EQ(target.pixel(0, 1), qRgb(255, 255, 255));  // the bottom-left colour is see-through
  EXPECT_EQ(target.pixel(1, 0), qRgb(0, 0, 0));
  // Naming a colour switches the bitmap to a fixed one, so the roles swap: black becomes
  // see-through and green opaque.
  bitmap.SetTransparentColor(clBlack);
  EXPECT_EQ(bitmap.TransparentMode, tmFixed);
  EXPECT_EQ(qAlpha(bitmap.ToImage().pixel(1, 0)), 0);
  EXPECT_EQ(qAlpha(bitmap.ToImage().pixel(0, 1)), 255);
}

TEST(ThumbnailMaker, AdjustsTheLargerSideToTheLimit) {
  TRVThumbnailMaker maker;
  struct Case {
    // Given and expected sizes. The larger side is capped at 3000 and the other follows in
    // proportion: 6000 x 1500 halves to 3000 x 750. A side never drops below 1, so 6000 x 1 gives
    // 3000 x 1, and sizes within the limit stay as they are.
    int w, h, ew, eh;
  } cases[] = {
      {6000, 1500, 3000, 750}, {2000, 1000, 2000, 1000}, {6000, 1, 3000, 1},
      {1, 6000, 1, 3000},      {3001, 3001, 3000, 3000}, {3000, 3000, 3000, 3000},
  };
  for (const Case& c : cases) {
    // AdjustThumbnailSize changes its arguments in place, so it works on copies and the row stays
    // intact for the failure message.
    int w = c.w, h = c.h;
    maker.AdjustThumbnailSize(w, h);
    EXPECT_EQ(QSize(w, h), QSize(c.ew, c.eh)) << c.w << " x " << c.h;
  }
}

TEST(ThumbnailMaker, MakesThumbnailsOnlyWhereTheyHelp) {
  TRVThumbnailMaker maker;
  auto jpeg = Loaded<TJPEGImage>(Encoded(Filled(4000, 3000, qRgb(200, 100, 50)), "jpeg", 90));
  std::unique_ptr<TBitmap> thumbnail = maker.MakeThumbnail(*jpeg, 400, 300);
  ASSERT_NE(thumbnail, nullptr);
  EXPECT_EQ(thumbnail->Image.size(), QSize(400, 300));
  const QRgb centre = thumbnail->Image.pixel(200, 150);
  // JPEG is lossy and scaling rounds, so the colour may be off by a few steps.
  EXPECT_NEAR(qRed(centre), 200, 3);
  EXPECT_NEAR(qGreen(centre), 100, 3);
  EXPECT_NEAR(qBlue(centre), 50, 3);

  // All pixels have the same colour here; it is the transparent flag that makes the maker refuse
  // this bitmap while it accepts the opaque one.
  TBitmap transparent(Filled(50, 50, 0));
  transparent.SetTransparent(true);
  TBitmap opaque(Filled(50, 50, 0));
  auto icon = Loaded<TIcon>(IcoBytes(Filled(16, 16, 0), Filled(16, 16, 0), 24));
  EXPECT_EQ(maker.MakeThumbnail(transparent, 20, 20), nullptr);
  EXPECT_EQ(maker.MakeThumbnail(*icon, 8, 8), nullptr);
  EXPECT_EQ(maker.MakeThumbnail(opaque, 50, 50), nullptr);  // already that size
  // A side of zero gives null.
  EXPECT_EQ(maker.MakeThumbnail(opaque, 0, 20), nullptr);
  ASSERT_NE(maker.MakeThumbnail(opaque, 20, 10), nullptr);
  // A huge request is limited to the largest thumbnail.
  std::unique_ptr<TBitmap> limited = maker.MakeThumbnail(opaque, 6000, 1);
  ASSERT_NE(limited, nullptr);
  EXPECT_EQ(limited->Image.size(), QSize(3000, 1));

  maker.DisallowThumbnailsFor(&TBitmap::ClassInfo);
  // The same request succeeded above, so the null comes from disallowing the class.
  EXPECT_EQ(maker.MakeThumbnail(opaque, 20, 10), nullptr);
  maker.AllowThumbnailsFor(&TIcon::ClassInfo);
  EXPECT_TRUE(maker.IsAllowedFor(&TIcon::ClassInfo));
}

// A thumbnail is a 24-bit copy: a picture with see-through pixels keeps being drawn itself, or its see-through
// parts would turn black once it is shown at another size.
TEST(ThumbnailMaker, PicturesWithSeeThroughPixelsAreDrawnThemselves) {
  TRVThumbnailMaker maker;
  QImage seeThrough(400, 300, QImage::Format_ARGB32);
  seeThrough.fill(qRgba(0, 0, 0, 0));
  // One opaque pixel among see-through ones: a partly visible picture must be refused too.
  seeThrough.setPixel(0, 0, qRgba(255, 0, 0, 255));
  QImage opaque(400, 300, QImage::Format_ARGB32);
  opaque.fill(qRgba(0, 0, 255, 255));
  TBitmap alphaBitmap(seeThrough);
  TBitmap opaqueAlphaBitmap(opaque);
  auto wicPng = Loaded<TWICImage>(Encoded(seeThrough, "png"));
  // A bitmap file with an alpha mask (a version 4 header), as drawing programs write see-through bitmaps.
  Bytes alphaBmp;
  // The shift binds tighter than the bar, so the little-endian word is written as the letters BM.
  // The file has 14 + 108 + 16 bytes, and the pixels start at 122.
  alphaBmp.u16('B' | 'M' << 8).u32(14 + 108 + 16).u32(0).u32(14 + 108);
  // A 2 x 2 picture of 32 bits takes 16 bytes. The value 3 says that colour masks follow; the
  // fourth mask below gives the alpha bits.
  alphaBmp.u32(108).u32(2).u32(2).u16(1).u16(32).u32(3).u32(16).u32(2835).u32(2835).u32(0).u32(0);
  alphaBmp.u32(0x00FF0000).u32(0x0000FF00).u32(0x000000FF).u32(0xFF000000).u32(0x73524742);
  // The fields so far take 60 bytes; 48 zeros fill the header up to its 108.
  alphaBmp.raw(QByteArray(48, '\0'));
  alphaBmp.u32(0xFF0000FF).u32(0).u32(0).u32(0xFF0000FF);  // blue corners, see-through between
  auto bmpFile = Loaded<TBitmap>(alphaBmp.b);
  // If loading dropped the alpha channel, the row for this file would no longer test what its name
  // says.
  ASSERT_TRUE(bmpFile->Image.hasAlphaChannel());
  struct Case {
    const char* name;
    const TGraphic* graphic;
    // The decision rests on the pixels, not on the format: an alpha channel whose values are all
    // 255 still allows a thumbnail.
    bool thumbnail;
  } cases[] = {
      {"bitmap with alpha", &alphaBitmap, false},
      {"bitmap file with an alpha mask", bmpFile.get(), false},
      {"PNG held by a WIC image", wicPng.get(), false},
      {"bitmap with an opaque alpha channel", &opaqueAlphaBitmap, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TBitmap> thumbnail = maker.MakeThumbnail(*c.graphic, 40, 30);
    EXPECT_EQ(thumbnail != nullptr, c.thumbnail);
    // The check above does not end the test on failure, so a missing thumbnail must not be
    // dereferenced here.
    if (thumbnail) {
      EXPECT_EQ(thumbnail->Image.pixel(20, 15), qRgb(0, 0, 255));
    }
  }
}

}  // namespace
