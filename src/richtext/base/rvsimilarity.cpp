#include "richtext/base/rvsimilarity.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tavrino::rv {

namespace {

// Far apart values score no better than this; the bound keeps the casts defined and lets a style's score,
// a sum of a few dozen such terms, stay inside an int.
constexpr double kCompareIntsLimit = 1 << 26;

int ClampScore(double v) { return static_cast<int>(std::clamp(v, -kCompareIntsLimit, kCompareIntsLimit)); }

}  // namespace

int CompareInts(int a, int b, int weight) {
  if (a != 0) {
    const double v = (1.0 - std::abs(double(a) - double(b)) / std::abs(double(a))) * weight;
    return ClampScore(std::nearbyint(v));
  }
  return ClampScore((1.0 - std::abs(double(b))) * weight);
}

int CompareColors(TColor color1, TColor color2, int weight1, int weight2) {
  if (color1 == clNone || color2 == clNone) return (color1 == clNone && color2 == clNone) ? 3 * weight1 + weight2 : 0;
  const TColor c1 = ColorToRGB(color1), c2 = ColorToRGB(color2);
  int score = 0, bright1 = 0, bright2 = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    int v1 = (c1 >> shift) & 0xFF, v2 = (c2 >> shift) & 0xFF;
    score -= std::abs(v1 - v2) * weight1 / 255;
    bright1 += v1 > 64;
    bright2 += v2 > 64;
  }
  if ((bright1 == 0) == (bright2 == 0)) score += weight2;
  return score;
}

}  // namespace tavrino::rv
