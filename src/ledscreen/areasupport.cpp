/*
 * Gives the clock-like areas their current time and their sample readings, each from one shared
 * source that tests can replace or seed.
 */
#include "ledscreen/areasupport.h"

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

// A replaced source is asked again on every call, so a test's clock may advance.
QDateTime AreaNow() { return NowSource() ? NowSource()() : QDateTime::currentDateTime(); }

void SetAreaNowSource(std::function<QDateTime()> ASource) { NowSource() = std::move(ASource); }

int AreaSampleRandom(int AUpper) {
  if (AUpper <= 1) return 0;
  return std::uniform_int_distribution<int>(0, AUpper - 1)(SampleEngine());
}

void SetAreaSampleSeed(uint32_t ASeed) { SampleEngine().seed(ASeed); }

}  // namespace tavrino
