// The libFuzzer entry of the one target named by TAVRINO_FUZZ_TARGET. With TAVRINO_FUZZ_SEED_DIR set,
// the target first writes its seeds into that folder (scripts/fuzz starts each corpus so).
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>

#include "fuzztarget.h"

using namespace tavrino::fuzz;

namespace {
const TFuzzTarget* Target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitFuzzing();
  Target = FindFuzzTarget(QStringLiteral(TAVRINO_FUZZ_TARGET));
  if (!Target) {
    std::fprintf(stderr, "no fuzz target %s\n", TAVRINO_FUZZ_TARGET);
    std::abort();
  }
  if (const char* dir = std::getenv("TAVRINO_FUZZ_SEED_DIR")) {
    QDir().mkpath(QString::fromLocal8Bit(dir));
    for (const auto& [name, bytes] : CollectSeeds(*Target, TestDataDir())) {
      const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
      QFile out(QString::fromLocal8Bit(dir) + u'/' + QString::fromLatin1(hash));
      if (out.open(QIODevice::WriteOnly)) out.write(bytes);
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Target->Run(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
  return 0;
}
