// Runs every fuzz target once over its seeds and saved reproducers (or only the targets named on the
// command line), so that a fault once found stays fixed. Each input is named on standard error before it
// runs, so that a report says which one failed.
#include <cstdio>

#include "fuzztarget.h"

using namespace tavrino::fuzz;

int main(int argc, char** argv) {
  InitFuzzing();
  int failures = 0;
  for (const TFuzzTarget& target : FuzzTargets()) {
    bool chosen = argc < 2;
    for (int i = 1; i < argc; ++i) chosen = chosen || QLatin1String(argv[i]) == QLatin1String(target.Name);
    if (!chosen) continue;
    const auto seeds = CollectSeeds(target, QStringLiteral(TAVRINO_TEST_DATA));
    if (seeds.empty()) {
      std::fprintf(stderr, "%s: no seeds\n", target.Name);
      ++failures;
    }
    for (const auto& [name, bytes] : seeds) {
      std::fprintf(stderr, "%s %s\n", target.Name, qPrintable(name));
      target.Run(bytes);
    }
    std::printf("%s: %zu inputs\n", target.Name, seeds.size());
  }
  return failures ? 1 : 0;
}
