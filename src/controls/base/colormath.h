#pragma once
#include <cstdint>

#include "controls/base/controltypes.h"
#include "platform/base/colors.h"

namespace tavrino::rz {

// Hue, saturation and luminance on a 0..240 scale. System colours are resolved first.
void ColorToHueSatLum(TColor color, uint8_t& hue, uint8_t& saturation, uint8_t& luminance);
uint8_t HueOfColor(TColor color);
// Hue is taken over 239 steps, so a round trip may shift the hue slightly; luminance may exceed 240.
TColor HueSatLumToColor(uint8_t hue, uint8_t saturation, uint8_t luminance);

TColor DarkenColor(TColor color, uint8_t amount);
TColor LightenColor(TColor color, uint8_t amount);  // luminance capped at 255, not 240
// 0 gives the colour itself, unresolved.
TColor AdjustColorLightness(TColor color, int amount);
TColor BlendColors(TColor color1, TColor color2, uint8_t alpha);
TColor XorColors(TColor color1, TColor color2);
bool ColorsAreSimilar(TColor color1, TColor color2);
TColor ComplementaryColor(TColor color, uint8_t luminance);

// More than 256 colours on the screen; without it gradients and smoothed glyph edges become plain.
// Taken from the screen on first use; tests switch it.
bool FullColorDisplay();
void SetFullColorDisplay(bool value);

// The XP colour scheme (0 blue, 1 olive, 2 silver), read once from the settings store.
uint8_t XPColorScheme();
uint8_t GetXPColorScheme();

void GetHotTrackColors(TRzGradientColorStyle style, TColor& frame, TColor& start, TColor& stop);
void GetGradientPanelColors(TRzGradientColorStyle style, TColor& light, TColor& dark);
TColor GetGradientFlatColor(TRzGradientColorStyle style);
void GetGradientGroupColors(TRzGradientColorStyle style, TColor& first, TColor& second, TColor& third);
void GetGroupBarGradientColors(TRzGradientColorStyle style, TColor& start, TColor& stop);
TColor GetXPThemeColor(uint8_t kind);

}  // namespace tavrino::rz
