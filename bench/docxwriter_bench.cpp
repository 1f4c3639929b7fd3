// Writing the document of about 1 MB with pictures as a DOCX package: the numbering, document, font and
// style parts deflated into the ZIP packer, the pictures as media.
#include <benchmark/benchmark.h>

#include <QBuffer>

#include "richtext/base/rvzip.h"
#include "richtext/document/rvdocxsaving.h"
#include "rvexportfixture.h"

using namespace tavrino;
using namespace tavrino::rv;
using tavrino::rv::bench::Fixture;
using tavrino::rv::bench::Shared;

namespace {

// Runs write against an in-memory buffer and returns what it wrote, since a part is handed to the
// packer as one finished block of bytes.
template <class TWrite>
QByteArray PartBytes(TWrite write) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  write(buffer);
  return bytes;
}

void BM_WriteDocX(benchmark::State& state) {
  Fixture& f = Shared();
  int64_t bytes = 0, written = 0;
  for (auto _ : state) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TRVZipPacker zip;
    zip.CreateZipInStream(out);
    TRVDocXSavingData saving(&zip);
    // The list offsets are put into saving before the numbering part is written from it. The
    // document part then receives the same object, so keep one per package and this order.
    f.Data.MakeDocXListOverrideCounts(saving.ListOverrideOffsetsList1, {&f.Data});
    // Once one Add fails, the && chain skips the remaining parts, which are then not even
    // generated.
    bool ok = zip.Add("word/numbering.xml", PartBytes([&](QIODevice& s) { f.Data.SaveOOXMLListTable(s, saving, {}); }));
    ok = ok && zip.Add("word/document.xml", PartBytes([&](QIODevice& s) {
                         f.Data.SaveOOXMLDocumentToStream(s, QString(), false, true, false, false, clNone, nullptr,
                                                          saving);
                       }));
    ok = ok && zip.Add("word/fontTable.xml", PartBytes([&](QIODevice& s) { f.Data.SaveOOXMLFontTableToStream(s); }));
    ok = ok && zip.Add("word/styles.xml", PartBytes([&](QIODevice& s) { f.Data.SaveOOXMLStylesToStream(s); }));
    if (!ok || !zip.Close()) state.SkipWithError("write failed");
    // Read after Close, because a ZIP file's central directory is written at its end.
    written = out.data().size();
    // Throughput counts the fixture's content bytes, not the packed size; the label shows the size
    // of the last package.
    bytes += f.ContentBytes;
  }
  state.SetBytesProcessed(bytes);
  state.SetLabel(QStringLiteral("%1 bytes of DOCX").arg(written).toStdString());
}

void BM_ZipDeflate(benchmark::State& state) {
  // 77 bytes repeated 12,000 times make 924,000 bytes. Such regular text deflates very well, so
  // this rate is not that of ordinary documents.
  const QByteArray text = QByteArray("<w:p><w:r><w:t>The quick brown fox jumps over the lazy dog.</w:t></w:r></w:p>")
                              .repeated(12000);
  for (auto _ : state) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TRVZipPacker zip;
    zip.CreateZipInStream(out);
    if (!zip.Add("word/document.xml", text) || !zip.Close()) state.SkipWithError("zip failed");
  }
  // The rate is in bytes before compression.
  state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}

}  // namespace

BENCHMARK(BM_WriteDocX)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZipDeflate)->Unit(benchmark::kMillisecond);
