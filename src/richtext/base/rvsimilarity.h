#pragma once
#include "platform/base/colors.h"

namespace tavrino::rv {

// Similarity of b to the reference a, at most weight (not symmetric).
int CompareInts(int a, int b, int weight);
// Similarity of two colours: channel distances cost weight1 each, agreeing brightness earns weight2; two
// clNone colours score above any real pair.
int CompareColors(TColor color1, TColor color2, int weight1, int weight2);

}  // namespace tavrino::rv
