#pragma once
#include <QDateTime>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

class QTimer;

namespace tavrino {

// What the clock-like areas share: the local date and time they show, the sample readings of the
// temperature display, and rounding with halves to even.

// The current local date and time; tests fix it with SetAreaNowSource (an empty function restores
// the system clock).
QDateTime AreaNow();
void SetAreaNowSource(std::function<QDateTime()> ASource);

inline constexpr qint64 kMSecsPerDay = 86400000;
// AFrom to ATo in milliseconds as calendar and wall-clock time, each day 24 hours whatever the
// daylight-saving changes between them.
qint64 CalendarMSecsBetween(const QDateTime& AFrom, const QDateTime& ATo);

// A sample reading 0 .. AUpper - 1; tests seed the source for repeatable values.
int AreaSampleRandom(int AUpper);
void SetAreaSampleSeed(uint32_t ASeed);

// The one-second window timer of the clock-like areas, stopped; it runs AOnTick on the main thread.
std::unique_ptr<QTimer> MakeSecondTimer(std::function<void()> AOnTick);
void SetTimerRunning(QTimer& ATimer, bool ARunning);

// To the nearest integer, halves to the even neighbour (2.5 gives 2, 7.5 gives 8).
inline int RoundHalfEven(double AValue) { return static_cast<int>(std::nearbyint(AValue)); }

}  // namespace tavrino
