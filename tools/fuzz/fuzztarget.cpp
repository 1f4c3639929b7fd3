#include "fuzztarget.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <cstdio>
#include <cstdlib>

#include "platform/base/errors.h"

namespace tavrino::fuzz {

std::vector<TFuzzTarget>& FuzzTargets() {
  static std::vector<TFuzzTarget> targets;
  return targets;
}

const TFuzzTarget* FindFuzzTarget(const QString& name) {
  for (const TFuzzTarget& t : FuzzTargets())
    if (name == QLatin1String(t.Name)) return &t;
  return nullptr;
}

void InitFuzzing() {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // A picture may claim millions of pixels in a few bytes; decoding and saving it again takes long under
  // the sanitizers and tests nothing small pictures do not.
  QImageReader::setAllocationLimit(4);
  InternalErrorHook = [](const char* what) {
    std::fprintf(stderr, "internal error swallowed by a reader: %s\n", what);
    std::abort();
  };
}

void FuzzFailure(const char* what, QByteArrayView detail) {
  std::fprintf(stderr, "fuzz property failed: %s\n", what);
  // Control bytes and DEL as \xNN, line ends and every other byte as they are.
  QByteArray shown;
  for (char c : detail.first(std::min<qsizetype>(detail.size(), 4096))) {
    if ((uint8_t(c) >= 32 && c != 127 && c != '\\') || c == '\n')
      shown += c;
    else
      shown += "\\x" + QByteArray::number(uint8_t(c), 16).rightJustified(2, '0');
  }
  if (!shown.isEmpty()) std::fprintf(stderr, "%s\n", shown.constData());
  std::abort();
}

std::vector<std::pair<QString, QByteArray>> CollectSeeds(const TFuzzTarget& target, const QString& dataDir) {
  std::vector<std::pair<QString, QByteArray>> seeds;
  std::vector<QString> folders;
  for (const char* f : target.SeedFolders) folders.push_back(dataDir + u'/' + QLatin1String(f));
  folders.push_back(dataDir + QStringLiteral("/fuzz/") + QLatin1String(target.Name));
  for (const QString& folder : folders) {
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
      QFile file(dir.filePath(name));
      if (file.open(QIODevice::ReadOnly)) seeds.emplace_back(file.fileName(), file.readAll());
    }
  }
  if (target.Seeds) {
    int n = 0;
    for (QByteArray& s : target.Seeds(dataDir))
      seeds.emplace_back(QStringLiteral("made/%1").arg(++n), std::move(s));
  }
  return seeds;
}

}  // namespace tavrino::fuzz
