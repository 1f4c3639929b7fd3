/*
 * Supplies the clock-like areas with the time, sample readings and a one-second timer. The time
 * and random sources are shared by the whole program and made on first use.
 */
#include "ledscreen/base/areasupport.h"

#include <QTimer>
#include <random>

namespace tavrino {
namespace {

// Main thread only, like every area.
std::function<QDateTime()>& NowSource() {
  static std::function<QDateTime()> source;
  return source;
}

std::mt19937& SampleEngine() {
  static std::mt19937 engine{std::random_device{}()};
  return engine;
}

}  // namespace

QDateTime AreaNow() { return NowSource() ? NowSource()() : QDateTime::currentDateTime(); }

void SetAreaNowSource(std::function<QDateTime()> ASource) { NowSource() = std::move(ASource); }

// From 23:00 to 01:00 the next day this is 86400000 + 3600000 - 82800000 = 7200000, two hours.
qint64 CalendarMSecsBetween(const QDateTime& AFrom, const QDateTime& ATo) {
  return AFrom.date().daysTo(ATo.date()) * kMSecsPerDay + ATo.time().msecsSinceStartOfDay() -
         AFrom.time().msecsSinceStartOfDay();
}

int AreaSampleRandom(int AUpper) {
  if (AUpper <= 1) return 0;
  return std::uniform_int_distribution<int>(0, AUpper - 1)(SampleEngine());
}

void SetAreaSampleSeed(uint32_t ASeed) { SampleEngine().seed(ASeed); }

std::unique_ptr<QTimer> MakeSecondTimer(std::function<void()> AOnTick) {
  auto timer = std::make_unique<QTimer>();
  timer->setInterval(1000);
  // The connection belongs to the timer and ends with it; whatever AOnTick captures must live as
  // long.
  QObject::connect(timer.get(), &QTimer::timeout, std::move(AOnTick));
  return timer;
}

void SetTimerRunning(QTimer& ATimer, bool ARunning) {
  if (ARunning)
    ATimer.start();
  else
    ATimer.stop();
}

}  // namespace tavrino
