// Writing a document of about 1 MB (UTF-16 text in several styles, list paragraphs and pictures) as RTF,
// with hexadecimal and with binary pictures, and as plain 8-bit and UTF-16 text.
#include <benchmark/benchmark.h>

#include <QBuffer>

#include "rvexportfixture.h"

using namespace tavrino;
using namespace tavrino::rv;
using tavrino::rv::bench::Fixture;
using tavrino::rv::bench::Shared;

namespace {

// Saves one shared document repeatedly into a new memory buffer, as RTF or as text. Speed is
// measured over the fixture's content bytes and not over the output, so that formats of different
// size can be compared; the output size goes into the label. A failed save marks the run as an
// error.
void BM_WriteRTF(benchmark::State& state) {
  Fixture& f = Shared();
  // The fixture is shared, so the options are assigned whole: nothing set for an earlier argument
  // carries over to this one.
  f.Data.RTFOptions = rvrtfDuplicateUnicode | (state.range(0) ? rvrtfSavePicturesBinary : 0u);
  int64_t bytes = 0, written = 0;
  for (auto _ : state) {
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    if (!f.Data.SaveRTFToStream(b, QString(), false, 0, clNone, nullptr, nullptr, nullptr, nullptr, nullptr, true,
                                false))
      state.SkipWithError("write failed");
    written = b.data().size();
    bytes += f.ContentBytes;
  }
  state.SetBytesProcessed(bytes);
  state.SetLabel(QStringLiteral("%1 pictures, %2 bytes of RTF")
                     .arg(state.range(0) ? "binary" : "hexadecimal")
                     .arg(written)
                     .toStdString());
}

void BM_SaveText(benchmark::State& state) {
  Fixture& f = Shared();
  // Argument 0 writes 8-bit text, labelled GBK, and any other value UTF-16.
  const bool unicode = state.range(0) != 0;
  int64_t bytes = 0, written = 0;
  for (auto _ : state) {
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    if (!f.Data.SaveTextToStream(QString(), b, 80, false, false, unicode, unicode, 0, true))
      state.SkipWithError("write failed");
    // Holds the size of the last save only, while bytes adds up over the iterations.
    written = b.data().size();
    bytes += f.ContentBytes;
  }
  state.SetBytesProcessed(bytes);
  state.SetLabel(QStringLiteral("%1, %2 bytes").arg(unicode ? "UTF-16" : "GBK").arg(written).toStdString());
}

}  // namespace

BENCHMARK(BM_WriteRTF)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
