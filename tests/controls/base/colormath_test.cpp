/*
 * Checks colour arithmetic against fixed values: conversion between RGB and hue, saturation and
 * luminance, then lightening, darkening and blending, and the lookups that build gradient colours
 * from those. Colours hold red in the low byte, and system colours such as clBtnFace are resolved
 * to RGB before the arithmetic. Two tests also depend on state outside their arguments, the
 * full-colour switch and a registry value, and set it before they read a result.
 */
#include <gtest/gtest.h>

#include "controls/base/colormath.h"
#include "platform/system/registry.h"
#include "testsupport.h"

using namespace tavrino;
using namespace tavrino::rz;

namespace {

// H, S and L are on a scale of 0 to 240, so a pure primary has saturation 240 and luminance 120.
struct HslCase {
  const char* Name;
  TColor Color;
  int H, S, L;
};

TEST(ColorMath, HueSatLumOfKnownColours) {
  // Greys have hue and saturation 0. clBtnFace resolves to 0xF0F0F0, so its luminance is 240 * 240
  // / 255 = 225.9, rounded to 226.
  const HslCase cases[] = {
      {"red", 0x0000FF, 0, 240, 120},      {"green", 0x00FF00, 80, 240, 120}, {"blue", 0xFF0000, 160, 240, 120},
      {"white", 0xFFFFFF, 0, 0, 240},      {"black", 0x000000, 0, 0, 0},       {"btnface", clBtnFace, 0, 0, 226},
      {"highlight", clHighlight, 140, 240, 144},
  };
  for (const HslCase& c : cases) {
    uint8_t h, s, l;
    ColorToHueSatLum(c.Color, h, s, l);
    EXPECT_EQ(h, c.H) << c.Name;
    EXPECT_EQ(s, c.S) << c.Name;
    EXPECT_EQ(l, c.L) << c.Name;
  }
  EXPECT_EQ(HueOfColor(0x00FF00), 80);
}

TEST(ColorMath, HueSatLumBackToColour) {
  EXPECT_EQ(HueSatLumToColor(0, 240, 120), 0x0000FF);
  EXPECT_EQ(HueSatLumToColor(0, 0, 0), clBlack);
  // Hue runs over 239 steps here: 120 lands just short of pure cyan, and 239 wraps to red.
  EXPECT_EQ(HueSatLumToColor(120, 240, 120), 0xFFFC00);
  EXPECT_EQ(HueSatLumToColor(239, 240, 120), HueSatLumToColor(0, 240, 120));
  EXPECT_EQ(ComplementaryColor(0x0000FF, 120), 0xFFFC00);
  // A saturation past the scale's 240 takes the weakest component below 0; it stays 0 and the result a
  // plain RGB colour, never one that reads as a system colour.
  const struct {
    uint8_t Hue, Saturation, Luminance;
    // In the first case luminance 100/240 and saturation 255/240 put red at about 219 (0xDB) and
    // the other two at about -7, held at 0. In the last case blue also passes 255 and is held
    // there.
    TColor Expected;
  } beyond[] = {{0, 255, 100, 0x0000DB}, {80, 255, 60, 0x008300}, {160, 250, 119, 0xFF0000}};
  for (const auto& c : beyond)
    EXPECT_EQ(HueSatLumToColor(c.Hue, c.Saturation, c.Luminance), c.Expected) << int(c.Hue);
}

TEST(ColorMath, DarkenAndLightenStayInRange) {
  // The luminance must clamp, not wrap around as a byte would.
  EXPECT_EQ(LightenColor(clWhite, 100), clWhite);
  // 120 + 200 = 320 is held at 240; wrapped to a byte it would be 64, a dark red.
  EXPECT_EQ(LightenColor(0x0000FF, 200), clWhite);
  EXPECT_EQ(DarkenColor(0x0000FF, 200), clBlack);
  // Luminance 230 + 20 works with 250, above the 240 of white: clipped to white.
  EXPECT_EQ(LightenColor(HueSatLumToColor(20, 100, 230), 20), clWhite);
  // Amount 0 still resolves and round-trips; AdjustColorLightness(c, 0) returns c itself.
  EXPECT_EQ(DarkenColor(clBtnFace, 0), 0xF0F0F0);
  EXPECT_EQ(LightenColor(clBtnFace, 0), 0xF0F0F0);
  EXPECT_EQ(AdjustColorLightness(clBtnFace, 0), clBtnFace);
  EXPECT_EQ(AdjustColorLightness(clBtnFace, -10), DarkenColor(clBtnFace, 10));
  EXPECT_EQ(AdjustColorLightness(clBtnFace, 10), LightenColor(clBtnFace, 10));
  // Cut to a byte, an amount of 300 would be 44 and leave luminance 76 instead of black.
  EXPECT_EQ(AdjustColorLightness(0x0000FF, -300), clBlack);
}

TEST(ColorMath, BlendXorAndSimilarity) {
  // The last argument is the weight of the first colour out of 255: 255 gives the first colour, 0
  // the second, and 128 of black over white leaves 255 * 127 / 255 = 127 (0x7F).
  EXPECT_EQ(BlendColors(clHighlight, clWindow, 77), 0xFFE0C1);
  EXPECT_EQ(BlendColors(0x102030, 0xFFFFFF, 255), 0x102030);
  EXPECT_EQ(BlendColors(0x102030, 0xFFFFFF, 0), 0xFFFFFF);
  EXPECT_EQ(BlendColors(clBlack, clWhite, 128), 0x7F7F7F);
  EXPECT_EQ(XorColors(0x0000FF, clWindow), 0xFFFF00);
  EXPECT_TRUE(ColorsAreSimilar(clWindow, clWindow));
  EXPECT_FALSE(ColorsAreSimilar(clBlack, clWhite));
  EXPECT_TRUE(ColorsAreSimilar(0x0000FF, 0x0000E0));  // saturation is not compared
  EXPECT_FALSE(ColorsAreSimilar(0x0000FF, 0x00FF00));
}

TEST(ColorMath, ClassicColourLookups) {
  SetFullColorDisplay(true);
  for (TRzGradientColorStyle style : {gcsSystem, gcsMSOffice}) {
    TColor frame, start, stop;
    GetHotTrackColors(style, frame, start, stop);
    EXPECT_EQ(frame, clHighlight);
    EXPECT_EQ(stop, BlendColors(clHighlight, clWindow, 77));
    EXPECT_EQ(start, LightenColor(stop, 20));
    EXPECT_NE(start, stop);
  }
  // Without full colour the hot-track gradient is flat. The switch is not tied to this test's
  // scope, so it is turned on again afterwards.
  SetFullColorDisplay(false);
  TColor frame, start, stop;
  GetHotTrackColors(gcsSystem, frame, start, stop);
  EXPECT_EQ(start, stop);
  SetFullColorDisplay(true);

  TColor light, dark, first, second, third;
  GetGradientPanelColors(gcsMSOffice, light, dark);
  EXPECT_EQ(light, clWindow);
  EXPECT_EQ(dark, DarkenColor(clBtnFace, 10));
  EXPECT_EQ(GetGradientFlatColor(gcsSystem), LightenColor(clBtnShadow, 30));
  GetGradientGroupColors(gcsSystem, first, second, third);
  EXPECT_EQ(first, DarkenColor(clBtnFace, 20));
  EXPECT_EQ(second, clWindow);
  EXPECT_EQ(third, DarkenColor(clBtnFace, 40));
  GetGroupBarGradientColors(gcsSystem, start, stop);
  EXPECT_EQ(start, BlendColors(clBlack, clBtnFace, 40));
  EXPECT_EQ(stop, BlendColors(clBlack, clBtnFace, 80));
  EXPECT_EQ(GetXPThemeColor(0), clBtnFace);
}

TEST(ColorMath, XPSchemeFromTheStoredThemeName) {
  TRegistryKey key(HKEY_CURRENT_USER, QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager"));
  const struct {
    const char* Name;
    uint8_t Scheme;
  } cases[] = {{"HomeStead", 1}, {"metallic", 2}, {"NormalColor", 0}, {nullptr, 0}};
  // GetXPColorScheme takes no name and must follow the stored value on each call, so every case
  // writes or deletes it first. A missing value counts as scheme 0.
  for (const auto& c : cases) {
    if (c.Name)
      key.WriteString(QStringLiteral("ColorName"), QString::fromLatin1(c.Name));
    else
      key.DeleteValue(QStringLiteral("ColorName"));
    EXPECT_EQ(GetXPColorScheme(), c.Scheme) << (c.Name ? c.Name : "missing");
  }
}

}  // namespace
