#pragma once
// A fuzz target takes any bytes and either returns or stops the process: a sanitizer report, a property
// that does not hold, or an exception that is not the system's own. The libFuzzer build makes one
// program per target; the test build replays every target's seeds and saved reproducers once.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrino::fuzz {

using TFuzzRun = void (*)(QByteArrayView data);
// Seeds the code makes itself, written the way the application writes its documents; dataDir is tests/data.
using TFuzzSeeds = std::vector<QByteArray> (*)(const QString& dataDir);

struct TFuzzTarget {
  const char* Name;
  TFuzzRun Run;
  std::vector<const char*> SeedFolders;  // folders under tests/data whose files are seeds as they stand
  TFuzzSeeds Seeds = nullptr;
};

std::vector<TFuzzTarget>& FuzzTargets();
const TFuzzTarget* FindFuzzTarget(const QString& name);

struct TFuzzRegistrar {
  explicit TFuzzRegistrar(TFuzzTarget target) { FuzzTargets().push_back(std::move(target)); }
};

// Installs what every target needs once: internal errors of readers stop the run.
void InitFuzzing();
// A property of the target does not hold: prints what and the bytes concerned, and aborts.
[[noreturn]] void FuzzFailure(const char* what, QByteArrayView detail = {});

// The checkout's tests/data (fuzzpaths.cpp).
extern const char* const kTestDataDir;
inline QString TestDataDir() { return QString::fromUtf8(kTestDataDir); }

// The seed files of a target (its folders, then its saved reproducers under tests/data/fuzz/<name>),
// then the seeds it makes.
std::vector<std::pair<QString, QByteArray>> CollectSeeds(const TFuzzTarget& target, const QString& dataDir);

}  // namespace tavrino::fuzz
