#pragma once

#include <benchmark/benchmark.h>

namespace tavrino::rv::bench {

// Pages made per run, and the time each page took.
inline void CountPages(benchmark::State& state, int pages) {
  state.counters["pages"] = pages;
  state.counters["per_page"] =
      benchmark::Counter(double(pages), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace tavrino::rv::bench
