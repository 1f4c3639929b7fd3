#pragma once
#include <QDateTime>
#include <cmath>
#include <cstdint>
#include <functional>

namespace tavrino {

// What the clock-like areas share: the local date and time they show, the sample readings of the
// temperature display, and rounding with halves to even.

// The current local date and time; tests fix it with SetAreaNowSource (an empty function restores
// the system clock).
QDateTime AreaNow();
void SetAreaNowSource(std::function<QDateTime()> ASource);

// A sample reading 0 .. AUpper - 1; tests seed the source for repeatable values.
int AreaSampleRandom(int AUpper);
void SetAreaSampleSeed(uint32_t ASeed);

// To the nearest integer, halves to the even neighbour (2.5 gives 2, 7.5 gives 8).
inline int RoundHalfEven(double AValue) { return static_cast<int>(std::nearbyint(AValue)); }

}  // namespace tavrino
