// Runs every fuzz target once over its seeds and saved reproducers (or only the targets named on the
// command line), so that a fault once found stays fixed. Each input is named on standard error before it
// runs, so that a report says which one failed. "fuzz_replay TARGET FILE..." runs one target over the files
// given instead, to look at what a fuzzing run found.
#include <QFile>
#include <QFileInfo>
#include <clocale>
#include <cstdio>
#include <string>

#include "fuzztarget.h"

using namespace tavrino::fuzz;

int main(int argc, char** argv) {
  // The locale of the environment, as the application takes it (Qt does at start-up): numbers that files and
  // streams keep must not follow it. TAVRINO_COMMA_LOCALE says the run is meant to be under decimal commas.
  std::setlocale(LC_ALL, "");
  if (qEnvironmentVariableIsSet("TAVRINO_COMMA_LOCALE") && std::localeconv()->decimal_point != std::string(",")) {
    std::fprintf(stderr, "the comma locale did not load (LOCPATH %s, LC_ALL %s)\n", qgetenv("LOCPATH").constData(),
                 qgetenv("LC_ALL").constData());
    return 1;
  }
  InitFuzzing();
  // Files after a target's name: a second name that is no target is a file, so a mistyped one is said.
  const auto isTarget = [](const char* name) { return FindFuzzTarget(QString::fromLocal8Bit(name)) != nullptr; };
  if (argc > 2 && (QFileInfo(QString::fromLocal8Bit(argv[2])).isFile() || !isTarget(argv[2]))) {
    const TFuzzTarget* target = FindFuzzTarget(QString::fromLocal8Bit(argv[1]));
    if (!target) {
      std::fprintf(stderr, "no fuzz target %s\n", argv[1]);
      return 1;
    }
    for (int i = 2; i < argc; ++i) {
      QFile file(QString::fromLocal8Bit(argv[i]));
      if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[i]);
        return 1;
      }
      std::fprintf(stderr, "%s %s\n", target->Name, argv[i]);
      target->Run(file.readAll());
    }
    return 0;
  }
  int failures = 0;
  for (int i = 1; i < argc; ++i)
    if (!isTarget(argv[i])) {
      std::fprintf(stderr, "no fuzz target %s\n", argv[i]);
      ++failures;
    }
  for (const TFuzzTarget& target : FuzzTargets()) {
    bool chosen = argc < 2;
    for (int i = 1; i < argc; ++i) chosen = chosen || QLatin1String(argv[i]) == QLatin1String(target.Name);
    if (!chosen) continue;
    const auto seeds = CollectSeeds(target, TestDataDir());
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
