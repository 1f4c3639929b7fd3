/*
 * Converts packed colours to hue, saturation and luminance and back, and derives the shades that
 * the controls paint with. Darkening and lightening split a colour, shift its luminance and
 * rebuild it. The gradient getters choose between a fixed scheme table and shades computed from
 * system colours. Display depth and scheme index are determined on first use and then kept in two
 * globals, so later changes on the system go unnoticed.
 */
#include "controls/base/colormath.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/system/registry.h"
#include "platform/system/sysinfo.h"

namespace tavrino::rz {
namespace {

// Red sits in the lowest byte. Nothing is masked, so each component must already be within 0..255.
constexpr TColor Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }
int Red(TColor c) { return c & 0xFF; }
int Green(TColor c) { return (c >> 8) & 0xFF; }
int Blue(TColor c) { return (c >> 16) & 0xFF; }

// Rounds to the nearest, ties to even, as the class library's Round does.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// Rows are indexed by the scheme number, columns by the slot that the getters below pass to
// SchemeColor.
constexpr TColor kXPSchemeColors[3][8] = {
    {0x00800000, 0x00C2EEFF, 0x00A0D9FF, 0x00FFEFE3, 0x00EABB99, 0x00BF7F57, 0x00E7A27B, 0x00D67563},
    {0x00385D3F, 0x00C2EEFF, 0x00A0D9FF, 0x00EDFFFF, 0x0092C7B8, 0x0077A17F, 0x00ADD9CC, 0x0084BDA5},
    {0x006F4B4B, 0x00C2EEFF, 0x00A0D9FF, 0x00FFF9F9, 0x00D0BCBD, 0x00B19F9F, 0x00D4C8C4, 0x00C8B3B1},
};

// An empty optional means that the value has not been determined yet.
std::optional<bool> gFullColorDisplay;
std::optional<uint8_t> gXPColorScheme;

// gcsCustom is not themed, so it gets the same system-derived shades as gcsSystem.
bool Themed(TRzGradientColorStyle style) { return style == gcsMSOffice && ThemesEnabled(); }
TColor SchemeColor(int slot) { return kXPSchemeColors[XPColorScheme()][slot]; }

}  // namespace

void ColorToHueSatLum(TColor color, uint8_t& hue, uint8_t& saturation, uint8_t& luminance) {
  const TColor c = ColorToRGB(color);
  const double r = Red(c) / 255.0, g = Green(c) / 255.0, b = Blue(c) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const double l = (mx + mn) / 2;
  double h = 0, s = 0;
  // Greys skip this block, which would divide by zero, and keep hue and saturation 0. Pure red has
  // mx 1, mn 0 and l 0.5, and ends as 0, 240, 120.
  if (mx != mn) {
    const double d = mx - mn;
    s = l < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    // The exact comparison is sound because mx is a copy of one of the three components.
    if (r == mx)
      h = (g - b) / d;
    else if (g == mx)
      h = (b - r) / d + 2;
    else
      h = (r - g) / d + 4;
    h /= 6;
    // Hue goes negative when red leads and blue exceeds green: (255, 0, 128) gives about -0.084,
    // which wraps to 0.916 and is stored as 220.
    if (h < 0) h += 1;
  }
  hue = static_cast<uint8_t>(RoundEven(h * 240));
  saturation = static_cast<uint8_t>(RoundEven(s * 240));
  luminance = static_cast<uint8_t>(RoundEven(l * 240));
}

uint8_t HueOfColor(TColor color) {
  uint8_t h, s, l;
  ColorToHueSatLum(color, h, s, l);
  return h;
}

TColor HueSatLumToColor(uint8_t hue, uint8_t saturation, uint8_t luminance) {
  // Pure green arrives as 80, 240, 120. Then 80 / 239 * 6 is about 2.008, so sextant 2 applies
  // with a fraction of 0.008, and the result is (0, 255, 2).
  const double h = hue / 239.0, s = saturation / 240.0, l = luminance / 240.0;
  const double v = l < 0.5 ? l * (1 + s) : l + s - l * s;
  // Black leaves here, before the division by v below.
  if (v <= 0) return clBlack;
  // v is the highest component and m the lowest, and their mean is l. The two mid values move
  // between them with the position inside the sextant.
  const double m = 2 * l - v;
  const int sextant = static_cast<int>(h * 6);
  const double fract = h * 6 - sextant;
  const double vsf = v * ((v - m) / v) * fract;
  const double mid1 = m + vsf, mid2 = v - vsf;
  double r, g, b;
  switch (sextant) {
    case 1: r = mid2, g = v, b = m; break;
    case 2: r = m, g = v, b = mid1; break;
    case 3: r = m, g = mid2, b = v; break;
    case 4: r = mid1, g = m, b = v; break;
    case 5: r = v, g = m, b = mid2; break;
    default: r = v, g = mid1, b = m; break;  // 0, and hue 239 and above
  }
  // A saturation beyond the scale's 240 can take the lowest component below 0: it stays at 0, or its
  // sign would spread into the other bytes and make the colour read as a system colour.
  auto byte = [](double x) { return RoundEven(std::clamp(x, 0.0, 1.0) * 255); };
  return Rgb(byte(r), byte(g), byte(b));
}

TColor DarkenColor(TColor color, uint8_t amount) {
  uint8_t h, s, l;
  ColorToHueSatLum(color, h, s, l);
  // The subtraction is done in int, so 10 - 20 stops at 0 instead of wrapping to a bright 246.
  return HueSatLumToColor(h, s, static_cast<uint8_t>(std::max(0, l - amount)));
}

TColor LightenColor(TColor color, uint8_t amount) {
  uint8_t h, s, l;
  ColorToHueSatLum(color, h, s, l);
  // A luminance above 240 comes out white, because each component then reaches at least 1 and is
  // clamped.
  return HueSatLumToColor(h, s, static_cast<uint8_t>(std::min(255, l + amount)));
}

TColor AdjustColorLightness(TColor color, int amount) {
  // The limit comes before the cast, or an amount of -300 would be narrowed to 44.
  if (amount < 0) return DarkenColor(color, static_cast<uint8_t>(std::min(255, -amount)));
  if (amount > 0) return LightenColor(color, static_cast<uint8_t>(std::min(255, amount)));
  return color;
}

// Alpha is the weight of color1: 255 gives color1 and 0 gives color2. With 77, components 0 and
// 255 mix to 178.
TColor BlendColors(TColor color1, TColor color2, uint8_t alpha) {
  const TColor c1 = ColorToRGB(color1), c2 = ColorToRGB(color2);
  const double a = static_cast<float>(alpha / 255.0f);  // the weight is a single, the sum is not
  auto mix = [a](int x, int y) { return RoundEven(x * a + y * (1 - a)); };
  return Rgb(mix(Red(c1), Red(c2)), mix(Green(c1), Green(c2)), mix(Blue(c1), Blue(c2)));
}

// The mask keeps the result within the three colour bytes, so it cannot read as a system colour.
TColor XorColors(TColor color1, TColor color2) { return (ColorToRGB(color1) ^ ColorToRGB(color2)) & 0x00FFFFFF; }

// Saturation plays no part: a mid grey and pure red, both with hue 0 and luminance 120, count as
// similar.
bool ColorsAreSimilar(TColor color1, TColor color2) {
  uint8_t h1, s1, l1, h2, s2, l2;
  ColorToHueSatLum(color1, h1, s1, l1);
  ColorToHueSatLum(color2, h2, s2, l2);
  return std::abs(h1 - h2) < 20 && std::abs(l1 - l2) < 60;
}

TColor ComplementaryColor(TColor color, uint8_t luminance) {
  uint8_t h = HueOfColor(color);
  // Half a turn on the 240 scale, at full saturation. Choosing the direction by h keeps the sum
  // within a byte: red at 0 becomes 120, and 200 becomes 80.
  return HueSatLumToColor(static_cast<uint8_t>(h < 120 ? h + 120 : h - 120), 240, luminance);
}

bool FullColorDisplay() {
  if (!gFullColorDisplay) {
    // The screen is asked for only when a GUI application exists. Without one, or without a
    // screen, full colour is assumed.
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    gFullColorDisplay = !screen || screen->depth() > 8;
  }
  return *gFullColorDisplay;
}

void SetFullColorDisplay(bool value) { gFullColorDisplay = value; }

// Reads the store on each call, while XPColorScheme keeps the first answer. Names are compared in
// upper case, and an unknown one falls back to 0, so the result is a valid table row.
uint8_t GetXPColorScheme() {
  TRegistryKey key(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\ThemeManager"));
  const QString name = key.ReadString(QStringLiteral("ColorName")).toUpper();
  if (name == QLatin1String("HOMESTEAD")) return 1;
  if (name == QLatin1String("METALLIC")) return 2;
  return 0;
}

uint8_t XPColorScheme() {
  if (!gXPColorScheme) gXPColorScheme = GetXPColorScheme();
  return *gXPColorScheme;
}

void GetHotTrackColors(TRzGradientColorStyle style, TColor& frame, TColor& start, TColor& stop) {
  if (Themed(style)) {
    frame = SchemeColor(0);
    start = SchemeColor(1);
    stop = SchemeColor(2);
  } else {
    frame = clHighlight;
    // stop has to be computed first, since start is a lighter version of it.
    stop = BlendColors(clHighlight, clWindow, 77);
    start = LightenColor(stop, 20);
  }
  // Equal ends turn the gradient into a plain fill.
  if (!FullColorDisplay()) start = stop;
}

void GetGradientPanelColors(TRzGradientColorStyle style, TColor& light, TColor& dark) {
  if (Themed(style)) {
    light = SchemeColor(3);
    dark = SchemeColor(4);
  } else {
    light = clWindow;
    dark = DarkenColor(clBtnFace, 10);
  }
}

TColor GetGradientFlatColor(TRzGradientColorStyle style) {
  return Themed(style) ? SchemeColor(5) : LightenColor(clBtnShadow, 30);
}

void GetGradientGroupColors(TRzGradientColorStyle style, TColor& first, TColor& second, TColor& third) {
  if (Themed(style)) {
    first = SchemeColor(4);
    second = SchemeColor(3);
    third = SchemeColor(4);
  } else {
    // The outer shades differ here, with the third darker than the first, while the themed branch
    // uses one slot for both.
    first = DarkenColor(clBtnFace, 20);
    second = clWindow;
    third = DarkenColor(clBtnFace, 40);
  }
}

void GetGroupBarGradientColors(TRzGradientColorStyle style, TColor& start, TColor& stop) {
  if (Themed(style)) {
    start = SchemeColor(6);
    stop = SchemeColor(7);
  } else {
    // The weights apply to black, about 16% for start and 31% for stop, so the band darkens
    // towards its end.
    start = BlendColors(clBlack, clBtnFace, 40);
    stop = BlendColors(clBlack, clBtnFace, 80);
  }
}

// Themes are never active here, so the theme's own colours are never asked for.
TColor GetXPThemeColor(uint8_t kind) { return ThemesEnabled() ? clWhite : clBtnFace; }

}  // namespace tavrino::rz
