// Skins. Skin files: an ini text (up to the first NUL byte) and the bytes of the picture "x.bmp" after
// it, in a folder that also holds the sample skin's pictures; a skin that loads stores to disk, loads
// again and stores the same files. Stored skins: a compressed skin record as it stands, or a payload
// (pictures and ini text) packed here; a record that reads (versions 1 to 3; below 1 is damaged) writes
// the same bytes under version 3, and a stored skin that loads into a skin packs again to one that loads
// and packs the same.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include "fuzztarget.h"
#include "skin/base/skinerror.h"
#include "skin/base/zlibstream.h"
#include "skin/data/skindata.h"
#include "skin/data/storedskin.h"

namespace tavrino::fuzz {
namespace {

using namespace tavrino::skin;

QByteArray ReadFileBytes(const QString& name) {
  QFile f(name);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteFileBytes(const QString& name, const QByteArray& bytes) {
  QFile f(name);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) FuzzFailure("cannot write a file");
}

// Every file of a folder, by name.
std::map<QString, QByteArray> Folder(const QString& path) {
  std::map<QString, QByteArray> files;
  const QDir dir(path);
  for (const QString& name : dir.entryList(QDir::Files)) files[name] = ReadFileBytes(dir.filePath(name));
  return files;
}

void EmptyFolder(const QString& path) {
  QDir(path).removeRecursively();
  QDir().mkpath(path);
}

struct TSkinFolders {
  QTemporaryDir Root;
  QString In = Root.filePath(QStringLiteral("in")), Out = Root.filePath(QStringLiteral("out")),
          Again = Root.filePath(QStringLiteral("again"));
  TSkinFolders() {
    QDir().mkpath(In);
    const QDir sample(TestDataDir() + QStringLiteral("/skin/sample"));
    for (const QString& name : sample.entryList({QStringLiteral("*.bmp")}, QDir::Files))
      QFile::copy(sample.filePath(name), QDir(In).filePath(name));
  }
};

// False when the skin does not load (an error the reader names) or is no skin.
bool LoadSkin(TbsSkinData& skin, const QString& file) {
  try {
    skin.LoadFromFile(file);
  } catch (const Exception&) {
    return false;
  }
  return !skin.Empty;
}

void RunFiles(QByteArrayView input) {
  static TSkinFolders folders;
  const qsizetype nul = input.indexOf('\0');
  const QByteArrayView ini = nul < 0 ? input : input.first(nul);
  WriteFileBytes(folders.In + QStringLiteral("/skin.ini"), ini.toByteArray());
  const QString picture = folders.In + QStringLiteral("/x.bmp");
  if (nul < 0)
    QFile::remove(picture);
  else
    WriteFileBytes(picture, input.sliced(nul + 1).toByteArray());
  TbsSkinData first;
  if (!LoadSkin(first, folders.In + QStringLiteral("/skin.ini"))) return;
  EmptyFolder(folders.Out);
  EmptyFolder(folders.Again);
  first.StoreToDisk(folders.Out + QStringLiteral("/skin.ini"));
  TbsSkinData second;
  if (!LoadSkin(second, folders.Out + QStringLiteral("/skin.ini")))
    FuzzFailure("a stored skin does not load", ReadFileBytes(folders.Out + QStringLiteral("/skin.ini")));
  second.StoreToDisk(folders.Again + QStringLiteral("/skin.ini"));
  const auto out = Folder(folders.Out), again = Folder(folders.Again);
  for (const auto& [name, bytes] : out)
    if (!again.contains(name) || again.at(name) != bytes)
      FuzzFailure("a stored skin loads and stores other files", (name + u'\n').toUtf8() + out.at(QStringLiteral("skin.ini")));
  if (again.size() != out.size()) FuzzFailure("a stored skin loads and stores more files");
}

QByteArray Record(const TbsCompressedStoredSkin& stored) {
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  stored.SaveToCompressStream(out);
  return out.data();
}

QByteArray Payload(const TbsCompressedStoredSkin& stored) {
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  if (!stored.DeCompressToStream(out)) FuzzFailure("a packed skin does not unpack");
  return out.data();
}

void RunStored(QByteArrayView input, bool packHere) {
  QByteArray record;
  if (packHere) {
    QByteArray payload = input.toByteArray(), compressed;
    QBuffer source(&payload), dest(&compressed);
    source.open(QIODevice::ReadOnly);
    dest.open(QIODevice::WriteOnly);
    CompressSkinStream(source, dest);
    char head[8];
    qToLittleEndian<int32_t>(3, head);
    qToLittleEndian<int32_t>(int32_t(compressed.size()), head + 4);
    record = QByteArray(head, 8) + compressed;
  } else {
    record = input.toByteArray();
  }
  TbsCompressedStoredSkin stored;
  QBuffer in(&record);
  in.open(QIODevice::ReadOnly);
  if (!stored.LoadFromCompressStream(in)) return;
  if (!stored.Empty()) {
    if (record.size() < 4 || qFromLittleEndian<int32_t>(record.constData()) < 1)
      FuzzFailure("a stored skin record of a version below 1 reads", record);
    // The writer upgrades an older version to its own.
    QByteArray upgraded = record;
    qToLittleEndian<int32_t>(3, upgraded.data());
    const QByteArray written = Record(stored);
    if (!upgraded.startsWith(written)) FuzzFailure("a stored skin record writes other bytes", written);
  }
  QBuffer sink;
  sink.open(QIODevice::WriteOnly);
  try {
    (void)stored.DeCompressToStream(sink);
  } catch (const ESkinError&) {
  }

  TbsSkinData skin;
  try {
    skin.LoadCompressedStoredSkin(&stored);
  } catch (const Exception&) {  // damaged data or a value of the ini text that does not read
    return;
  }
  if (skin.Empty) return;
  TbsCompressedStoredSkin packed;
  packed.LoadFromSkinData(skin);
  TbsSkinData again;
  try {
    again.LoadCompressedStoredSkin(&packed);
  } catch (const Exception& e) {
    FuzzFailure(qPrintable(QStringLiteral("a packed skin does not load: ") + e.Message()), Payload(packed));
  }
  TbsCompressedStoredSkin repacked;
  repacked.LoadFromSkinData(again);
  if (Payload(repacked) != Payload(packed))
    FuzzFailure("a packed skin loads and packs other bytes", Payload(packed) + "\n----\n" + Payload(repacked));
}

// The first byte picks the kind: 0 skin files, 1 a stored skin record, 2 a payload packed here.
void FuzzSkin(QByteArrayView data) {
  if (data.isEmpty()) return;
  switch (uint8_t(data[0]) % 3) {
    case 0:
      return RunFiles(data.sliced(1));
    case 1:
      return RunStored(data.sliced(1), false);
    default:
      return RunStored(data.sliced(1), true);
  }
}

std::vector<QByteArray> SkinSeeds(const QString& dataDir) {
  const QByteArray ini = ReadFileBytes(dataDir + QStringLiteral("/skin/sample/skin.ini"));
  const QByteArray form = ReadFileBytes(dataDir + QStringLiteral("/skin/sample/form.bmp"));
  QByteArray withX = ini;
  withX.replace("picture=form.bmp", "picture=x.bmp");
  std::vector<QByteArray> seeds{char(0) + ini, char(0) + withX + '\0' + form};
  const QByteArray record = ReadFileBytes(dataDir + QStringLiteral("/skin/sample.skn"));
  seeds.push_back(char(1) + record);
  TbsCompressedStoredSkin stored;
  QByteArray copy = record;
  QBuffer in(&copy);
  in.open(QIODevice::ReadOnly);
  if (stored.LoadFromCompressStream(in) && !stored.Empty()) seeds.push_back(char(2) + Payload(stored));
  return seeds;
}

const TFuzzRegistrar kSkin{{"skin", FuzzSkin, {}, SkinSeeds}};

}  // namespace
}  // namespace tavrino::fuzz
