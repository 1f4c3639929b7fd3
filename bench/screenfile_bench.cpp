// Opening screen files: an ordinary big screen file opens quickly; a file that is no screen at all is
// refused at once, whatever its size, and one that starts like XML but is broken about as fast as the
// parser finds the fault, holding the file's bytes once.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <vector>

#include "ledscreen/document/screendoc.h"
#include "residentmemory.h"

using namespace tavrino;
using tavrino::bench::ResetResidentPeak;
using tavrino::bench::StatusBytes;

namespace {

QTemporaryDir& Folder() {
  static QTemporaryDir dir;
  return dir;
}

// A screen of 20 programs of 8 picture areas, each picture 64 KB of Base64 text, saved as the program
// saves screens (UTF-16 with byte-order mark): about 20 MB.
QString ScreenFile() {
  const QString file = Folder().filePath(QStringLiteral("big.led"));
  if (QFile::exists(file)) return file;
  IFreeNode root = CreateDefaultScreen(true);
  QRandomGenerator random(7);
  std::vector<quint32> picture(12 * 1024);
  for (int p = 0; p < 20; ++p) {
    IFreeNode program = root->AddChild(dockey::Program);
    program->SetAttribute(dockey::Name, QStringLiteral("节目%1").arg(p + 1));
    for (int a = 0; a < 8; ++a) {
      IFreeNode area = program->AddChild(QStringLiteral("图片"));
      area->SetAttribute(dockey::Name, QStringLiteral("图片%1").arg(a + 1));
      random.fillRange(picture.data(), qsizetype(picture.size()));
      area->SetText(QString::fromLatin1(
          QByteArray(reinterpret_cast<const char*>(picture.data()), qsizetype(picture.size() * 4)).toBase64()));
    }
  }
  root->SaveToFile(file);
  return file;
}

// A file of 256 MB, made once: Head, then blocks of Block's bytes.
QString BigFile(const QString& name, const QByteArray& head, const std::function<QByteArray()>& block) {
  const QString file = Folder().filePath(name);
  const qint64 size = qint64(256) << 20;
  if (QFile(file).size() == size) return file;
  QFile out(file);
  out.open(QIODevice::WriteOnly | QIODevice::Truncate);
  out.write(head);
  for (qint64 written = head.size(); written < size;) {
    const QByteArray bytes = block();
    written += out.write(bytes.constData(), std::min<qint64>(bytes.size(), size - written));
  }
  return file;
}

QString RandomFile() {
  QRandomGenerator random(91);
  std::vector<quint32> block(1 << 18);
  return BigFile(QStringLiteral("random.led"), {}, [&] {
    random.fillRange(block.data(), qsizetype(block.size()));
    return QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size() * 4));
  });
}

// Starts like a screen file: a declaration, then an attribute that never ends.
QString EndlessAttributeFile() {
  return BigFile(QStringLiteral("endless.led"), "<?xml version=\"1.0\"?>\n<Screen Name=\"",
                 [] { return QByteArray(1 << 20, 'A'); });
}

// Runs Open once per iteration; reports the most memory an opening took on top of what was held before.
template <typename Open>
void MeasureOpening(benchmark::State& state, const QString& file, Open open) {
  double peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ResetResidentPeak();
    const double before = StatusBytes("VmRSS");
    state.ResumeTiming();
    open(file);
    state.PauseTiming();
    peak = std::max(peak, StatusBytes("VmHWM") - before);
    state.ResumeTiming();
  }
  state.counters["peak_MiB"] = peak / (1024 * 1024);
  state.counters["file_MiB"] = double(QFile(file).size()) / (1024 * 1024);
}

void BM_OpenScreenFile(benchmark::State& state) {
  MeasureOpening(state, ScreenFile(), [&](const QString& file) {
    IFreeNode root = LoadScreenDocument(file);
    if (root->ChildCount() < 20) state.SkipWithError("the screen lost its programs");
  });
}

// Opens a file that is no screen; an error when it is taken for one.
void Refuse(benchmark::State& state, const QString& file) {
  try {
    LoadScreenDocument(file);
  } catch (const std::exception&) {
    return;
  }
  state.SkipWithError("a broken file was taken for a screen");
}

// Refused at its first bytes, not read whole.
void BM_RefuseRandomScreenFile(benchmark::State& state) {
  MeasureOpening(state, RandomFile(), [&](const QString& file) { Refuse(state, file); });
}

void BM_RefuseEndlessAttribute(benchmark::State& state) {
  MeasureOpening(state, EndlessAttributeFile(), [&](const QString& file) { Refuse(state, file); });
}

}  // namespace

BENCHMARK(BM_OpenScreenFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefuseRandomScreenFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefuseEndlessAttribute)->Unit(benchmark::kMillisecond);
