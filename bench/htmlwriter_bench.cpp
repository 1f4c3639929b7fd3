// Writing a document of about 1 MB (UTF-16 text in several styles, list paragraphs and pictures) as classic
// HTML and as HTML with CSS, in UTF-8 and in the GBK code page; the pictures go to files beside the page.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QTemporaryDir>

#include "rvexportfixture.h"

using namespace tavrino;
using namespace tavrino::rv;
using tavrino::rv::bench::Fixture;
using tavrino::rv::bench::Shared;

namespace {

// The pictures are written beside the page into a folder of their own.
const QString& PictureFolder() {
  static QTemporaryDir dir;
  static const QString path = dir.path() + u'/';
  return path;
}

// Arguments: 0 classic, 1 CSS; 0 GBK, 1 UTF-8.
void BM_WriteHTML(benchmark::State& state) {
  Fixture& f = Shared();
  const bool css = state.range(0) != 0;
  TRVSaveOptions options{rvsoOverrideImages};
  if (state.range(1)) options.Include(rvsoUTF8);
  const QString& path = PictureFolder();
  int64_t bytes = 0, written = 0;
  for (auto _ : state) {
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    int imgSaveNo = 0;
    TColor fileColor = clNone;
    const bool ok = css ? f.Data.SaveHTMLToStreamEx(b, path, QStringLiteral("bench"), QStringLiteral("img"), {}, {}, {},
                                                    options, clWhite, fileColor, imgSaveNo, 5, 5, 5, 5, nullptr,
                                                    nullptr, nullptr)
                        : f.Data.SaveHTMLToStream(b, path, QStringLiteral("bench"), QStringLiteral("img"), options,
                                                  clWhite, imgSaveNo, 5, 5, 5, 5, nullptr, nullptr);
    if (!ok) state.SkipWithError("write failed");
    written = b.data().size();
    bytes += f.ContentBytes;
  }
  state.SetBytesProcessed(bytes);
  state.SetLabel(QStringLiteral("%1, %2, %3 bytes of HTML")
                     .arg(css ? "CSS" : "classic")
                     .arg(state.range(1) ? "UTF-8" : "GBK")
                     .arg(written)
                     .toStdString());
}

}  // namespace

BENCHMARK(BM_WriteHTML)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);
