/*
 * Checks a bitmap of 32-bit pixels (alpha in the top byte, then red, green, blue) and the links
 * that name a rectangle of it. The tests mostly fill a small bitmap with known pixels, run one
 * operation and compare the exact values. Stream and PCX input is built byte by byte, and a
 * refused load has to leave the bitmap as it was. The blend variant is shared by the whole
 * program, so expected values outside a TVariant scope rely on Mmx being set.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QClipboard>
#include <QPixmap>
#include <QtEndian>

#include "skin/base/skinerror.h"
#include "skin/effects/skinbitmap.h"
#include "testsupport.h"

namespace tavrino::skin {
namespace {

QByteArray Int32(int32_t v) {
  char c[4];
  qToLittleEndian(v, c);
  return QByteArray(c, 4);
}

// A bitmap of W x H whose pixels are given row by row.
void Fill(TbsBitmap& b, int W, int H, std::initializer_list<TbsColor> Pixels) {
  // Sizing comes first because it allocates the pixels that Bits() points to. Pixels has to hold
  // exactly W * H values: the copy goes by the list's length, and an unchanged size would keep old
  // pixels where the list is short.
  b.SetSize(W, H);
  std::copy(Pixels.begin(), Pixels.end(), b.Bits());
}

std::vector<TbsColor> PixelsOf(const TbsBitmap& b) {
  return std::vector<TbsColor>(b.Bits(), b.Bits() + b.Width() * b.Height());
}

uint8_t AlphaOf(TbsColor c) { return uint8_t(c >> 24); }

// Blends run in the MMX variant unless a test picks the plain one; each test leaves the default.
struct TVariant {
  explicit TVariant(TbsBlendVariant v) { SetBlendVariant(v); }
  // Goes back to Mmx, not to the variant that was set before, so nesting two of these would lose
  // the outer choice.
  ~TVariant() { SetBlendVariant(TbsBlendVariant::Mmx); }
};

TEST(SkinBitmap, SizingKeepsToPositiveNewSizes) {
  TbsBitmap b;
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.DC(), nullptr);
  // A negative size counts by its absolute value: -10 makes a width of 10, and the height of -5
  // further down equals the present 5.
  b.SetSize(-10, 5);
  EXPECT_EQ(b.Width(), 10);
  EXPECT_EQ(b.Height(), 5);
  EXPECT_EQ(b.Pixel(9, 4), 0u) << "new pixels are 0";
  b.Clear(0x11223344);
  b.SetSize(0, 5);
  b.SetSize(10, -5);
  EXPECT_EQ(b.Width(), 10);
  EXPECT_EQ(b.Pixel(3, 3), 0x11223344u) << "no size or the same size changes nothing";
  b.SetSize(2, 2);
  EXPECT_EQ(b.Pixel(1, 1), 0u) << "a new size loses the old pixels";
  EXPECT_EQ(TbsBitmap::FindByDC(b.DC()), &b);
  EXPECT_THROW(b.SetSize(INT_MAX, INT_MAX), ESkinError);
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.Bits(), nullptr);
  b.Clear(1);  // operations on a bitmap left empty by a failed sizing visit no pixels
  b.FlipVert();
  b.Reflection();
  b.FillRect({0, 0, 5, 5}, 1);
  b.CheckingAlphaBlend();
}

TEST(SkinBitmap, StreamRecordIsNameSizeAndTopDownPixels) {
  TbsBitmap b;
  Fill(b, 2, 2, {0x44332211, 0x88776655, 0xCCBBAA99, 0x00FFEEDD});
  b.Name = "AB";
  QByteArray bytes;
  QBuffer out(&bytes);
  out.open(QIODevice::WriteOnly);
  b.SaveToStream(out);
  // The length field says 2 characters, but only 2 bytes follow, 41 00, which is 'A' in UTF-16.
  // Width and height come next, then the pixels, each little-endian: 0x44332211 is stored as 11 22
  // 33 44.
  EXPECT_EQ(tavrino::test::ToHex(bytes),
            "02 00 00 00 41 00 02 00 00 00 02 00 00 00 "
            "11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF 00");

  TbsBitmap back;
  QBuffer in(&bytes);
  in.open(QIODevice::ReadOnly);
  back.LoadFromStream(in);
  EXPECT_EQ(PixelsOf(back), PixelsOf(b));
  EXPECT_EQ(back.Name, "A") << "the record holds only the first half of the name";

  // A height of -3: rows stored bottom row first.
  QByteArray flipped = Int32(0) + Int32(1) + Int32(-3) + Int32(1) + Int32(2) + Int32(3);
  QBuffer f(&flipped);
  f.open(QIODevice::ReadOnly);
  back.LoadFromStream(f);
  EXPECT_EQ(PixelsOf(back), (std::vector<TbsColor>{3, 2, 1}));
}

TEST(SkinBitmap, DamagedStreamRecordsRaiseAndKeepTheBitmap) {
  const struct {
    const char* Name;
    QByteArray Record;
  } cases[] = {
      {"pixels cut short", Int32(0) + Int32(2) + Int32(2) + QByteArray(15, 'x')},
      {"height INT_MIN", Int32(0) + Int32(1) + Int32(INT32_MIN) + QByteArray(16, 'x')},
      {"huge size", Int32(0) + Int32(INT32_MAX) + Int32(INT32_MAX) + QByteArray(16, 'x')},
      {"negative name length", Int32(-1) + Int32(1) + Int32(1) + QByteArray(4, 'x')},
      {"name past the end", Int32(1000) + "ab"},
      {"no size", Int32(0) + Int32(1)},
  };
  // The records break at different points: 2 x 2 pixels need 16 bytes and get 15, INT32_MIN has no
  // positive counterpart in 32 bits, 1000 characters are announced and 2 bytes follow. Size and
  // name must both survive, so a load may change the bitmap only once the record has proved good.
  for (const auto& c : cases) {
    TbsBitmap b;
    Fill(b, 1, 1, {0x12345678});
    b.Name = "kept";
    QByteArray bytes = c.Record;
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    EXPECT_THROW(b.LoadFromStream(in), ESkinError) << c.Name;
    EXPECT_EQ(b.Width(), 1) << c.Name;
    EXPECT_EQ(b.Name, "kept") << c.Name;
  }
}

TEST(SkinBitmap, BlendVariantsDifferByOneStep) {
  const TbsColor opaqueGrey = 0xFF808080, black = 0xFF000000;
  // The Mmx results fit dst + (src - dst) * alpha / 256, rounded down, in all four channels: 255 *
  // 255 / 256 gives 254, and alpha 0x80 over 0xFF gives 255 - 63.5, hence 191 or 0xBF.
  EXPECT_EQ(BlendPixel(0xFFFFFFFF, black), 0xFFFEFEFEu) << "MMX: alpha 255 over black gives 254";
  EXPECT_EQ(BlendPixel(0x00FFFFFF, opaqueGrey), 0xFF808080u) << "MMX: alpha 0 still runs the formula";
  EXPECT_EQ(BlendPixel(0x80FF0000, black), 0xBF7F0000u) << "the alpha channel is blended too";
  {
    TVariant plain(TbsBlendVariant::Plain);
    EXPECT_EQ(BlendPixel(0xFFFFFFFF, black), 0xFFFFFFFFu);
    EXPECT_EQ(BlendPixel(0x00FFFFFF, opaqueGrey), opaqueGrey);
    EXPECT_EQ(BlendPixel(0x80FF0000, black), 0xFF7F0000u);
  }
  // Lines skip alpha 0 and copy alpha 255 in both variants.
  for (TbsBlendVariant v : {TbsBlendVariant::Mmx, TbsBlendVariant::Plain}) {
    TVariant variant(v);
    const TbsColor src[] = {0x00FFFFFF, 0xFF123456, 0x80FF0000};
    TbsColor dst[] = {opaqueGrey, opaqueGrey, black};
    BlendLine(src, dst, 3);
    EXPECT_EQ(dst[0], opaqueGrey);
    EXPECT_EQ(dst[1], 0xFF123456u);
    EXPECT_EQ(dst[2], BlendPixel(src[2], black));
  }
}

TEST(SkinBitmap, ColourChangesSpareClearPixels) {
  const TbsColor clear = 0x00643232;
  const struct {
    const char* Name;
    std::function<void(TbsBitmap&)> Change;
    // Brightness adds to each colour channel and stops at the ends: 100 turns C8 1E 64 into FF 82
    // C8, and the alpha stays. Hues divide the circle into 255 steps: 85 is a third of the way,
    // green; 170 is blue; 999 is held at 255, which is red again.
    TbsColor From, To;
  } cases[] = {
      // Saturation 250/255 raised by 10 wraps to 5/255 instead of stopping at 255.
      {"saturation wraps", [](TbsBitmap& b) { b.ChangeBitmapSat(10); }, 0xFF650101, 0xFF343232},
      {"saturation 0", [](TbsBitmap& b) { b.ChangeBitmapSat(0); }, 0xFF650101, 0xFF650101},
      {"brightness clamps", [](TbsBitmap& b) { b.ChangeBitmapBrightness(100); }, 0x80C81E64, 0x80FF82C8},
      {"darkness clamps", [](TbsBitmap& b) { b.ChangeBitmapBrightness(-50); }, 0xFF283C64, 0xFF000A32},
      {"hue set to green", [](TbsBitmap& b) { b.SetBitmapHue(85); }, 0xFFFF0000, 0xFF00FF00},
      {"hue clamped", [](TbsBitmap& b) { b.SetBitmapHue(999); }, 0xFF00FF00, 0xFFFF0000},
      {"hue turned", [](TbsBitmap& b) { b.ChangeBitmapHue(170); }, 0xFFFF0000, 0xFF0000FF},
      {"grey has no hue", [](TbsBitmap& b) { b.ChangeBitmapHue(40); }, 0xFF808080, 0xFF808080},
  };
  for (const auto& c : cases) {
    TbsBitmap b;
    Fill(b, 2, 1, {c.From, clear});
    c.Change(b);
    EXPECT_EQ(b.Pixel(0, 0), c.To) << c.Name << std::hex << " got " << b.Pixel(0, 0);
    EXPECT_EQ(b.Pixel(1, 0), clear) << c.Name;
  }
}

TEST(SkinBitmap, AlphaAndKeyColourChecks) {
  TbsBitmap b;
  Fill(b, 4, 1, {0xFF000000, 0x00FFFFFF, 0xFF0A141E, 0xFF09141E});
  b.CheckingAlphaBlend();
  EXPECT_FALSE(b.AlphaBlend) << "only 0 and 255";
  // Each channel 5 away from the colour is see-through; 6 away in one channel is not.
  b.CheckingTransparent(0x000F1419);
  EXPECT_TRUE(b.Transparent);
  // 0xFF0A141E differs from 0F 14 19 by 5, 0 and 5, so the key colour replaces it; in 0xFF09141E
  // the red is 6 off, so it stays.
  EXPECT_EQ(b.Pixel(2, 0), bsTransparentColor);
  EXPECT_EQ(b.Pixel(3, 0), 0xFF09141Eu);
  b.CheckingTransparent(0x00123456);
  EXPECT_FALSE(b.Transparent);

  Fill(b, 3, 1, {0x80FF4020, 0xFF102030, 0x00FFFFFF});
  // Lowers each colour channel to the pixel's alpha where it is higher: FF under alpha 80 becomes
  // 80, 40 and 20 stay, and alpha 0 gives 0 throughout.
  b.CheckRGBA();
  EXPECT_EQ(PixelsOf(b), (std::vector<TbsColor>{0x80804020, 0xFF102030, 0x00000000}));
  b.CheckingAlphaBlend();
  EXPECT_TRUE(b.AlphaBlend);
  b.CheckingAlphaBlend({1, 0, 3, 1});
  EXPECT_FALSE(b.AlphaBlend) << "the rectangle overload looks at its rectangle only";

  // The rectangle is cut to the bitmap, leaving column 2 of the single row. SetAlpha() writes the
  // alpha byte alone and leaves the colours, even where they exceed the new alpha.
  b.SetAlpha(7, {2, -5, 99, 99});
  EXPECT_EQ(AlphaOf(b.Pixel(1, 0)), 0xFF);
  EXPECT_EQ(AlphaOf(b.Pixel(2, 0)), 7);
  b.SetAlpha(9);
  EXPECT_EQ(PixelsOf(b), (std::vector<TbsColor>{0x09804020, 0x09102030, 0x09000000}));
}

TEST(SkinBitmap, ReflectionsFadeToHalfHeight) {
  const struct {
    void (TbsBitmap::*Reflect)();
    // Alpha of each row from the top. With 4 rows the fade ends after 2: Reflection starts at 255
    // / 3 = 85 and halves to 42.
    std::vector<int> Alphas;
  } cases[] = {
      {&TbsBitmap::Reflection, {85, 42, 0, 0}},
      {&TbsBitmap::Reflection2, {63, 32, 0, 0}},
      {&TbsBitmap::Reflection3, {127, 64, 0, 0}},
  };
  for (const auto& c : cases) {
    TbsBitmap b;
    Fill(b, 1, 4, {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004});
    (b.*c.Reflect)();
    std::vector<int> alphas;
    for (int y = 0; y < 4; ++y) {
      alphas.push_back(AlphaOf(b.Pixel(0, y)));
      EXPECT_EQ(b.Pixel(0, y) & 0xFF, 4u - y) << "flipped";
    }
    EXPECT_EQ(alphas, c.Alphas);
  }
}

TEST(SkinBitmap, FillRectBlendsOnlyWhenTheBitmapDoes) {
  TbsBitmap b;
  b.SetSize(3, 2);
  b.Clear(0xFF102030);
  b.AlphaBlend = true;
  b.FillRect({1, 0, 9, 9}, 0x00FFFFFF);
  EXPECT_EQ(b.Pixel(2, 1), 0xFF102030u) << "alpha 0 blends to nothing";
  b.FillRect({1, 0, 9, 9}, 0xFFFFFFFF);
  // Exactly 0xFFFFFFFF, although BlendPixel in the Mmx variant would stop at 254 per colour
  // channel here: an opaque colour is copied.
  EXPECT_EQ(b.Pixel(2, 1), 0xFFFFFFFFu);
  EXPECT_EQ(b.Pixel(0, 1), 0xFF102030u);
  b.AlphaBlend = false;
  b.FillRect({-3, -3, 1, 1}, 0x00ABCDEF);
  EXPECT_EQ(b.Pixel(0, 0), 0x00ABCDEFu) << "written as it is";
  EXPECT_EQ(b.Pixel(0, 1), 0xFF102030u);
}

TEST(SkinBitmap, LinksReadTheirRectangleAndFindMaskedParts) {
  const struct {
    // The text has to begin with a number: a leading space or bracket, a letter in place of a
    // number or a missing fourth number gives the empty rectangle as a whole, while several kinds
    // of separator are accepted.
    const char* Text;
    TRect Rect;
  } texts[] = {
      {"1, 2, 3, 4", {1, 2, 3, 4}}, {" 1, 2, 3, 4", {}},     {"1 2 3 4", {1, 2, 3, 4}},
      {"5:6;7=8", {5, 6, 7, 8}},    {"1, 2, 3", {}},         {"1, x, 3, 4", {}},
      {"-1,-2,30,40", {-1, -2, 30, 40}}, {"(1, 2, 3, 4)", {}},
  };
  TbsBitmap b;
  b.Name = "pic";
  for (const auto& t : texts) EXPECT_EQ(b.GetBitmapLink(QString(t.Text))->Rect, t.Rect) << t.Text;

  auto link = b.GetBitmapLink(TRect{0, 0, 4, 4});
  EXPECT_EQ(link->Image, &b);
  EXPECT_EQ(link->Name, "pic");
  EXPECT_TRUE(link->Assigned());
  // 65536 * 65536 is 2^32, which is 0 in 32 bits, so the link looks as if it had no area.
  link->Rect = {0, 0, 65536, 65536};
  EXPECT_FALSE(link->Assigned()) << "the area overflows 32 bits";

  // A 4 x 4 picture, opaque but for one translucent pixel in the bottom-left corner.
  b.SetSize(4, 4);
  b.Clear(0xFF000000);
  b.Bits()[0 + 3 * 4] = 0x80000000;
  b.Bits()[1 + 1 * 4] = 0x33333333;  // never counts as masked
  link->Rect = {0, 0, 4, 4};
  link->CheckingMasked();
  EXPECT_TRUE(link->Masked);
  // Margins: the translucent pixel lies in the bottom band, or, with a left margin, in a corner.
  link->CheckingMasked({0, 0, 0, 1});
  // Without a left margin the bottom band covers the entire last row, so (0, 3) counts as border.
  // With the left margin of 1 below, the same pixel is the bottom-left corner and counts as an
  // angle. Masked speaks only for the middle that the margins leave.
  EXPECT_FALSE(link->Masked);
  EXPECT_FALSE(link->MaskedAngles);
  EXPECT_TRUE(link->MaskedBorder);
  link->CheckingMasked({1, 0, 0, 1});
  EXPECT_FALSE(link->Masked);
  EXPECT_TRUE(link->MaskedAngles);
  EXPECT_FALSE(link->MaskedBorder);
  // This rectangle leaves out (0, 3) but contains (1, 1), so an unmasked result shows that
  // 0x33333333 is passed over.
  link->Rect = {1, 1, 3, 3};
  link->CheckingMasked();
  EXPECT_FALSE(link->Masked);
  link->Rect = {2, 2, 5, 3};
  link->CheckingMasked();
  EXPECT_TRUE(link->Masked) << "outside the image counts as masked";

  QByteArray bytes;
  QBuffer io(&bytes);
  io.open(QIODevice::ReadWrite);
  link->SaveToStream(io);
  io.seek(0);
  TbsBitmapLink back;
  back.LoadFromStream(io);
  EXPECT_EQ(back.Rect, link->Rect);
  EXPECT_EQ(back.Name, "pi") << "the record holds the name's first 3 bytes";
  back.Assign(*link);
  EXPECT_EQ(back.Image, &b);
}

// A PCX file: 128-byte header, run-length lines, the palette marker and 768 palette bytes.
QByteArray Pcx(int Version, int XMax, int YMax, int BytesPerLine, const QByteArray& Lines, bool Palette = true) {
  // The zeros leave Xmin and Ymin at 0. XMax and YMax are inclusive, so 2 and 1 describe a 3 x 2
  // picture.
  QByteArray h(128, '\0');
  h[0] = 10;
  h[1] = char(Version);
  h[2] = 1;
  h[3] = 8;
  qToLittleEndian<uint16_t>(uint16_t(XMax), h.data() + 8);
  qToLittleEndian<uint16_t>(uint16_t(YMax), h.data() + 10);
  h[65] = 1;
  qToLittleEndian<uint16_t>(uint16_t(BytesPerLine), h.data() + 66);
  QByteArray palette(769, '\0');
  palette[0] = 12;
  for (int i = 0; i < 256; ++i) {
    // Index i becomes red i, green 255 - i, blue i / 2, so a wrong index or a swapped channel
    // shows: index 5 is 05 FA 02.
    palette[1 + 3 * i] = char(i);
    palette[2 + 3 * i] = char(255 - i);
    palette[3 + 3 * i] = char(i / 2);
  }
  return h + Lines + (Palette ? palette : QByteArray());
}

TEST(SkinBitmap, PcxPicturesAreDecodedOrRefused) {
  // Row 0: three 5s by a run of count 3 (0xC3), a literal 7. Row 1: 0xC4 runs four 9s; 0xFF would be
  // a run of 63 and is cut at the end of the picture.
  const QByteArray lines("\xC3\x05\x07\xC4\x09\xFF\x01", 7);
  // Lines are 4 bytes long for a width of 3: the literal 7 fills the padding byte and doesn't
  // reach the picture.
  QByteArray good = Pcx(5, 2, 1, 4, lines);
  QBuffer in(&good);
  in.open(QIODevice::ReadOnly);
  TbsBitmap b;
  b.LoadFromPcxStream(in);
  ASSERT_EQ(b.Width(), 3);
  ASSERT_EQ(b.Height(), 2);
  EXPECT_EQ(PixelsOf(b), (std::vector<TbsColor>{0xFF05FA02, 0xFF05FA02, 0xFF05FA02, 0xFF09F604, 0xFF09F604,
                                               0xFF09F604}));

  QByteArray ega = Pcx(3, 1, 0, 2, QByteArray("\x09\x0C", 2), false);
  QBuffer egaIn(&ega);
  egaIn.open(QIODevice::ReadOnly);
  b.LoadFromPcxStream(egaIn);
  EXPECT_EQ(PixelsOf(b), (std::vector<TbsColor>{0xFFFF0000, 0xFF0000FF})) << "the 16-colour system palette";

  QByteArray other = good;
  other[0] = 'B';
  QByteArray reversed = good;
  reversed[4] = 5;  // Xmin 5, Xmax 2
  const struct {
    const char* Name;
    QByteArray File;
    // Bytes that aren't a PCX file at all are ignored without an exception, while a PCX file with
    // impossible numbers raises: Xmax 5, for example, needs 6 bytes a line and has 4. The bitmap
    // stays as it was either way.
    bool Raises;
  } cases[] = {
      {"not a PCX file", other, false},
      {"shorter than a header", good.left(100), false},
      {"Xmax below Xmin", reversed, true},
      {"lines shorter than the width", Pcx(5, 5, 1, 4, lines), true},
      {"no room for the palette", Pcx(5, 2, 1, 4, lines, false), true},
      {"too large", Pcx(5, 0xFFFE, 0xFFFE, 0xFFFF, lines), true},
  };
  for (const auto& c : cases) {
    TbsBitmap kept;
    Fill(kept, 1, 1, {0x01020304});
    QByteArray bytes = c.File;
    QBuffer io(&bytes);
    io.open(QIODevice::ReadOnly);
    if (c.Raises)
      EXPECT_THROW(kept.LoadFromPcxStream(io), ESkinError) << c.Name;
    else
      kept.LoadFromPcxStream(io);
    EXPECT_EQ(kept.Pixel(0, 0), 0x01020304u) << c.Name;
  }
}

TEST(SkinBitmap, AssignmentsAndResources) {
  QImage withAlpha(2, 1, QImage::Format_ARGB32);
  withAlpha.setPixel(0, 0, 0x80102030);
  withAlpha.setPixel(1, 0, 0xFF405060);
  TbsBitmap b;
  b.Assign(withAlpha);
  EXPECT_EQ(PixelsOf(b), (std::vector<TbsColor>{0x80102030, 0xFF405060}));
  EXPECT_TRUE(b.AlphaBlend);

  TbsBitmap copy;
  copy.Name = "x";
  copy.Assign(b);
  EXPECT_EQ(PixelsOf(copy), PixelsOf(b));
  EXPECT_TRUE(copy.AlphaBlend);
  EXPECT_EQ(copy.Name, "");

  QImage opaque(1, 1, QImage::Format_RGB888);
  opaque.setPixel(0, 0, qRgb(1, 2, 3));
  b.Assign(opaque);
  EXPECT_EQ(PixelsOf(b), (std::vector<TbsColor>{0xFF010203}));

  QPixmap pixmap(2, 2);
  pixmap.fill(QColor(9, 8, 7));
  b.Assign(pixmap);
  EXPECT_EQ(b.Pixel(1, 1), 0xFF090807u);

  // Drawn onto a new 32-bit picture: the translucent pixel blends over transparent black.
  QImage out;
  copy.AssignTo(out);
  EXPECT_EQ(out.format(), QImage::Format_ARGB32);
  EXPECT_EQ(out.pixel(1, 0), 0xFF405060u);
  // In the default Mmx variant 0x80102030 over 0 is 0x40081018: each channel, alpha included, is
  // multiplied by 128 / 256.
  EXPECT_EQ(out.pixel(0, 0), BlendPixel(0x80102030, 0));
  if (QClipboard* clipboard = QGuiApplication::clipboard()) {
    copy.AssignTo(*clipboard);
    EXPECT_EQ(clipboard->image().size(), QSize(2, 1));
  }

  // A resource file of two bitmaps: a 32-bit one whose alpha is kept, a 24-bit one made opaque.
  const QString rcc = tavrino::test::DataPath("skin/bitmaps.rcc");
  TbsBitmap r;
  r.LoadFromResource(rcc, "alpha.bmp");
  ASSERT_EQ(r.Width(), 2);
  EXPECT_EQ(PixelsOf(r), (std::vector<TbsColor>{0x80FF0000, 0x00000000, 0xFF00FF00, 0x400000FF}));
  EXPECT_TRUE(r.AlphaBlend);
  r.LoadFromResource(rcc, "plain.bmp");
  EXPECT_EQ(r.Width(), 3);
  EXPECT_EQ(r.Pixel(2, 0), 0xFF0000FFu);
  EXPECT_EQ(r.Pixel(0, 0), 0xFFFFFFFFu);
  // Neither an unknown name nor a missing file raises; the 3-wide picture loaded before stays.
  r.LoadFromResource(rcc, "none.bmp");
  r.LoadFromResource(tavrino::test::DataPath("skin/missing.rcc"), "plain.bmp");
  EXPECT_EQ(r.Width(), 3) << "no such bitmap: nothing changes";
}

}  // namespace
}  // namespace tavrino::skin
