#pragma once

#include <benchmark/benchmark.h>

#include <QtGlobal>

// The main of a benchmark whose code needs a Qt application object, run headless like the tests.
template <class TApplication>
int RunBenchmarksUnder(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  TApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
