/*
 * Checks the helpers that turn ini values into rectangles, points, flags, font styles, alignments
 * and string lists and back again, then some geometry, platform and bitmap helpers. The reading
 * tests put literal ini text in an in-memory IniFile and compare what a helper makes of a key. The
 * writing tests go the other way and look at the raw string left in the ini, so the stored format
 * is pinned as well as the round trip. Each test builds its own data, so they can run in any
 * order. The test that makes a QWidget needs a running QApplication.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>

#include "platform/base/errors.h"
#include "platform/system/inifile.h"
#include "skin/base/fbitmap.h"
#include "skin/base/skinplatform.h"
#include "skin/base/skinvalues.h"
#include "testsupport.h"

namespace tavrino::skin {
namespace {

IniFile IniOf(const char* text) {
  IniFile ini;
  ini.SetText(QString::fromUtf8(text));
  return ini;
}

TEST(SkinValues, RectAndPointValuesRead) {
  struct Case {
    const char* Name;
    const char* Value;
    TRect Expected;
  } cases[] = {
      {"plain", "10,20,30,40", {10, 20, 30, 40}},
      {"spaces after commas", "10, 20, 30, 40", {10, 20, 30, 40}},
      {"minus before the first", "-10,20,30,40", {-10, 20, 30, 40}},
      {"minus after spaces", "5, -6 ,7,-8", {5, -6, 7, -8}},
      {"letters dropped", "x1y0,2,3,4", {10, 2, 3, 4}},
      {"a minus between digits is dropped", "1-0,2,3,4", {10, 2, 3, 4}},
      {"fields past the fourth ignored", "1,2,3,4,5,,x", {1, 2, 3, 4}},
  };
  // Within a field the digits are joined and other characters dropped, so "x1y0" and "1-0" both
  // read as 10. A minus counts when it comes before the first digit, which is why " -6 " gives -6.
  for (const Case& c : cases) {
    IniFile ini = IniOf((std::string("[s]\nr=") + c.Value + "\n").c_str());
    // Starts from values that none of the cases expects, so a read that leaves r untouched fails
    // the comparison.
    TRect r{99, 99, 99, 99};
    IniReadRect(ini, "s", "r", r);
    EXPECT_EQ(r, c.Expected) << c.Name;
  }
  TPoint p{7, 7};
  IniReadPoint(IniOf("[s]\np=-3, 4, 9\n"), "s", "p", p);
  EXPECT_EQ(p, (TPoint{-3, 4}));
}

TEST(SkinValues, MissingKeysGiveZeroButEmptyOrShortValuesFail) {
  // A key that is absent reads as zeros, while a key that is present must hold enough whole
  // numbers. "1,,3,4" fails on its empty second field, and 99999999999 does not fit in 32 bits.
  IniFile ini = IniOf("[s]\nempty=\nthree=1,2,3\ntwocommas=1,,3,4\nhuge=1,99999999999,3,4\np=5\n");
  TRect r{1, 1, 1, 1};
  IniReadRect(ini, "s", "missing", r);
  EXPECT_EQ(r, TRect());
  TPoint p{1, 1};
  IniReadPoint(ini, "s", "missing", p);
  EXPECT_EQ(p, TPoint());
  for (const char* key : {"empty", "three", "twocommas", "huge"}) {
    try {
      IniReadRect(ini, "s", key, r);
      ADD_FAILURE() << key << " did not fail";
    } catch (const EPlatformError& e) {
      EXPECT_TRUE(e.Message().endsWith(" is not a valid integer value")) << key;
    }
  }
  // The loop above already proved that this key raises, so here just the text is compared: the
  // offending field, empty in this case, stands between the quotes.
  try {
    IniReadRect(ini, "s", "empty", r);
  } catch (const EPlatformError& e) {
    EXPECT_EQ(e.Message(), "'' is not a valid integer value");
  }
  EXPECT_THROW(IniReadPoint(ini, "s", "p", p), EPlatformError);
}

TEST(SkinValues, WritersRoundTripNegativeNumbers) {
  IniFile ini;
  IniWriteRect(ini, "s", "r", {-10, 20, 30, -40});
  IniWritePoint(ini, "s", "p", {-1, -2});
  EXPECT_EQ(ini.ReadString("s", "r"), "-10,20,30,-40");
  EXPECT_EQ(ini.ReadString("s", "p"), "-1,-2");
  TRect r;
  TPoint p;
  IniReadRect(ini, "s", "r", r);
  IniReadPoint(ini, "s", "p", p);
  EXPECT_EQ(r, (TRect{-10, 20, 30, -40}));
  EXPECT_EQ(p, (TPoint{-1, -2}));
}

TEST(SkinValues, FlagsFontStylesAndAlignments) {
  IniFile ini = IniOf(
      "[s]\none=1\ntwo=2\nminus=-1\nword=true\n"
      "both=fsbold,fsunderline\nglued=fsitalicfsstrikeout\ncapital=fsBold\n"
      "center=tacenter\nleft=taleftjustify\nright=tarightjustify\ncaps=TACENTER\nnone=\n");
  EXPECT_TRUE(IniReadBoolean(ini, "s", "one"));
  // Just the value 1 reads as true; other numbers, words and absent keys are false.
  for (const char* key : {"two", "minus", "word", "missing"}) EXPECT_FALSE(IniReadBoolean(ini, "s", key)) << key;

  EXPECT_EQ(IniReadFontStyles(ini, "s", "both"), fsBold | fsUnderline);
  // The names are found even without a comma between them.
  EXPECT_EQ(IniReadFontStyles(ini, "s", "glued"), fsItalic | fsStrikeOut);
  // Style names are matched with case, so "fsBold" sets nothing.
  EXPECT_EQ(IniReadFontStyles(ini, "s", "capital"), 0);
  IniWriteFontStyles(ini, "s", "both", IniReadFontStyles(ini, "s", "both"));
  IniWriteFontStyles(ini, "s", "glued", fsItalic | fsStrikeOut);
  IniWriteFontStyles(ini, "s", "empty", 0);
  EXPECT_EQ(ini.ReadString("s", "both"), "fsbold,fsunderline");
  EXPECT_EQ(ini.ReadString("s", "glued"), "fsitalic,fsstrikeout");
  // No styles are written as an empty value, not by leaving the key out. The default "x" below
  // would come back if the key were absent.
  EXPECT_TRUE(ini.ValueExists("s", "empty"));
  EXPECT_EQ(ini.ReadString("s", "empty", "x"), "");

  EXPECT_EQ(IniReadAlignment(ini, "s", "center"), taCenter);
  EXPECT_EQ(IniReadAlignment(ini, "s", "left"), taLeftJustify);
  EXPECT_EQ(IniReadAlignment(ini, "s", "right"), taRightJustify);
  // Text that is not recognised, wrong case and empty values included, falls to the right
  // alignment, but an absent key gives the centre.
  EXPECT_EQ(IniReadAlignment(ini, "s", "caps"), taRightJustify);
  EXPECT_EQ(IniReadAlignment(ini, "s", "none"), taRightJustify);
  EXPECT_EQ(IniReadAlignment(ini, "s", "missing"), taCenter);
  for (TAlignment a : {taLeftJustify, taRightJustify, taCenter}) {
    IniWriteAlignment(ini, "w", "a", a);
    EXPECT_EQ(IniReadAlignment(ini, "w", "a"), a);
  }
}

TEST(SkinValues, StringListsUseCountAndNumberKeys) {
  IniFile ini;
  IniWriteStrings(ini, "s", "Lines", {"a", "b b", "c"});
  // The item keys are bare numbers without the list's name, so two lists written to one section
  // would share them.
  EXPECT_EQ(ini.ReadSection("s"), QStringList({"Linescount", "0", "1", "2"}));
  EXPECT_EQ(ini.ReadInteger("s", "Linescount", 0), 3);
  QStringList list{"kept"};
  // The key was written as "Lines" and is found as "lines". Reading appends, so "kept" stays in
  // front.
  IniReadStrings(ini, "s", "lines", list);
  EXPECT_EQ(list, QStringList({"kept", "a", "b b", "c"}));

  // A count far beyond the section's keys stops at what the section can hold.
  QStringList bounded;
  IniReadStrings(IniOf("[s]\nnamescount=2000000000\n0=x\n"), "s", "names", bounded);
  // The section holds two keys, namescount and 0, which caps the list at two entries; the second
  // stands for key 1, which does not exist.
  EXPECT_EQ(bounded.size(), 2);
  EXPECT_EQ(bounded.front(), "x");
  QStringList negative;
  IniReadStrings(IniOf("[s]\nnamescount=-5\n"), "s", "names", negative);
  EXPECT_TRUE(negative.isEmpty());
}

TEST(SkinValues, GeometryHelpers) {
  const TRect r{0, 0, 10, 10};
  // The right and bottom edges count as inside for a point, whereas an inner rectangle that
  // reaches 10 on either of them is refused.
  EXPECT_TRUE(PointInsideRect(r, {10, 10}));
  EXPECT_FALSE(PointInsideRect(r, {11, 5}));
  EXPECT_TRUE(RectInsideRect({1, 1, 9, 9}, r));
  EXPECT_FALSE(RectInsideRect({1, 1, 10, 9}, r));
  EXPECT_FALSE(RectInsideRect({1, 1, 9, 10}, r));
  // Zero width is enough to make a rectangle null, even with a height of 4.
  EXPECT_TRUE(IsNullRect({5, 5, 5, 9}));
  EXPECT_FALSE(IsNullRect({5, 5, 6, 6}));
  EXPECT_TRUE(IsNullPoint({0, 5}));
  EXPECT_FALSE(IsNullPoint({-1, 5}));
  EXPECT_EQ(MaxOf(-3, -4), -3);
}

TEST(SkinValues, PlatformAnswers) {
  int major = 0, minor = 0;
  GetWindowsVersion(major, minor);
  EXPECT_EQ(major, 6);
  EXPECT_EQ(minor, 1);
  EXPECT_TRUE(IsWindowsXPOrNewer());
  EXPECT_TRUE(IsWindows2000OrNewer());

  QWidget window;
  SetWindowAlpha(&window, 51);
  // 51 of 255 is 0.2; the tolerance allows for rounding of the stored opacity.
  EXPECT_NEAR(window.windowOpacity(), 0.2, 0.01);
  TRect screen, monitor{1, 2, 3, 4};
  GetScreenArea(false, screen);
  GetMonitorArea(&window, false, monitor);
  EXPECT_GT(RectWidth(screen), 0);
  EXPECT_EQ(monitor, screen);
}

TEST(SkinValues, FastBitmapRowsMatchTheSource) {
  QImage source(5, 3, QImage::Format_RGB32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) source.setPixel(x, y, qRgb(x * 40, y * 80, 7));
  TbsFBitmap fb(source);
  // Five pixels of 3 bytes take 15 bytes, and rows are padded to a multiple of 4: 1 byte of gap,
  // 16 per row, 48 for three rows.
  EXPECT_EQ(fb.Gap, 1);
  EXPECT_EQ(fb.RowInc, 16);
  EXPECT_EQ(fb.Size, 48);
  EXPECT_EQ(fb.Image().bytesPerLine(), fb.RowInc);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(fb.Pixels[2]) - reinterpret_cast<uint8_t*>(fb.Pixels[0]), 2 * fb.RowInc);
  // Pixels is indexed by row, then column. Here x is 4 and y is 2, so red is 4 * 40 and green 2 *
  // 80, both 160.
  const TFBColor& c = fb.Pixels[2][4];
  EXPECT_EQ(c.r, 160);
  EXPECT_EQ(c.g, 160);
  EXPECT_EQ(c.b, 7);
}

}  // namespace
}  // namespace tavrino::skin
