// A 100 x 100 table (short Chinese and Latin cell texts, a merged cell every seventh slot) written as
// RTF, DOCX document part, classic HTML, CSS HTML and plain text; throughput in bytes written. The table lies
// in a document that is not laid out, so every RTF and DOCX export lays it out first.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>

#include "richtext/base/rvzip.h"
#include "richtext/document/rvdocxsaving.h"
#include "richtext/table/rvtable.h"
#include "richtext/table/rvtablestartup.h"
#include "qtbenchmain.h"
#include "rvexportfixture.h"

using namespace tavrino;
using namespace tavrino::rv;
using tavrino::rv::bench::BenchData;

namespace {

// Fills the table slot by slot and merges as it goes, so the merges made at one slot decide which
// later slots still have a cell.
struct TableFixture {
  // Declared before Data, which is given its address: the style is thus built first and destroyed
  // last.
  TRVStyle Style;
  BenchData Data{&Style};
  qint64 ContentBytes = 0;
  TableFixture() {
    RVTableInitialize();
    while (Style.TextStyles().Count() < 2) Style.TextStyles().Add();
    Style.TextStyles().Items(1)->FontName = QStringLiteral("SimSun");
    Style.TextStyles().Items(1)->Charset = 134;
    Data.AddNL(QStringLiteral("before"), 0, 0);
    auto table = std::make_unique<TRVTableItemInfo>(100, 100, &Data);
    table->SetCellBorderWidth(1);
    table->SetBorderWidth(1);
    for (int r = 0; r < 100; ++r)
      for (int c = 0; c < 100; ++c) {
        TRVTableCellData* cell = table->Cells(r, c);
        // A slot swallowed by an earlier merge has no cell of its own and gets no text.
        if (!cell) continue;
        // Odd sums of row and column give Latin text in style 0, even sums Chinese text in style
        // 1. Row 2, column 3 becomes "Cell 2,3".
        const QString text = (r + c) % 2 ? QStringLiteral("Cell %1,%2").arg(r).arg(c)
                                         : QString::fromUtf8("单元格%1行%2列").arg(r).arg(c);
        cell->Clear();
        cell->AddNL(text, (r + c) % 2 ? 0 : 1, 0);
        // QString holds UTF-16, two bytes a unit, so "Cell 2,3" counts as 16 bytes. Merges take in
        // only slots not yet visited, so no counted text is lost to them.
        ContentBytes += 2 * text.size();
        // The 2 x 2 block must lie inside the table and have all its cells still present. Slot 7
        // of row 0 takes in (0,8), (1,7) and (1,8), which the null test above then skips.
        if ((r * 100 + c) % 7 == 0 && r + 1 < 100 && c + 1 < 100 && table->Cells(r, c + 1) &&
            table->Cells(r + 1, c) && table->Cells(r + 1, c + 1))
          table->MergeCells(r, c, 2, 2, false);
      }
    // The document takes over the table here, and the local pointer is empty afterwards.
    Data.AddItem(QString(), std::move(table));
    Data.AddNL(QStringLiteral("after"), 0, 0);
  }
};

// Built on first use and then shared by all five exports, so they write the same document. Measure
// asks for it before its loop, which keeps the building out of the timing.
TableFixture& Shared() {
  static TableFixture f;
  return f;
}

// Runs one export per pass. The write function returns false to report a failure, which marks the
// benchmark as failed and ends the loop after the current pass.
template <class TWrite>
void Measure(benchmark::State& state, TWrite write) {
  TableFixture& f = Shared();
  qint64 bytes = 0, written = 0;
  for (auto _ : state) {
    // A fresh buffer for each pass makes its size the length of one export, while the sum over all
    // passes goes into the throughput.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    if (!write(f, out)) state.SkipWithError("write failed");
    written = out.data().size();
    bytes += written;
  }
  state.SetBytesProcessed(bytes);
  // Sets the size of the last export beside the raw cell text, to show how much the markup adds.
  state.SetLabel(QStringLiteral("%1 bytes written for %2 bytes of cell text").arg(written).arg(f.ContentBytes).toStdString());
}

void BM_TableRTF(benchmark::State& state) {
  Measure(state, [](TableFixture& f, QIODevice& out) {
    return f.Data.SaveRTFToStream(out, QString(), false, 0, clNone, nullptr, nullptr, nullptr, nullptr, nullptr, true,
                                  false);
  });
}

void BM_TableDocX(benchmark::State& state) {
  Measure(state, [](TableFixture& f, QIODevice& out) {
    // The packer writes to a buffer of its own, so the bytes measured are those of the document
    // part in out and not of the zip.
    QBuffer zipOut;
    zipOut.open(QIODevice::WriteOnly);
    TRVZipPacker zip;
    zip.CreateZipInStream(zipOut);
    TRVDocXSavingData saving(&zip);
    f.Data.SaveOOXMLDocumentToStream(out, QString(), false, true, false, false, clNone, nullptr, saving);
    return true;
  });
}

void BM_TableHTML(benchmark::State& state) {
  Measure(state, [](TableFixture& f, QIODevice& out) {
    int no = 0;
    return f.Data.SaveHTMLToStream(out, QString(), QStringLiteral("t"), QStringLiteral("img"), {rvsoUTF8}, clNone, no,
                                   0, 0, 0, 0, nullptr, nullptr);
  });
}

void BM_TableHTMLCSS(benchmark::State& state) {
  Measure(state, [](TableFixture& f, QIODevice& out) {
    // Both variables are made anew in every pass, so no export starts from values left by the one
    // before.
    int no = 0;
    TColor fileColor = clNone;
    return f.Data.SaveHTMLToStreamEx(out, QString(), QStringLiteral("t"), QStringLiteral("img"), {}, {}, {},
                                     {rvsoUTF8, rvsoXHTML}, clNone, fileColor, no, 0, 0, 0, 0, nullptr, nullptr,
                                     nullptr);
  });
}

void BM_TableText(benchmark::State& state) {
  Measure(state, [](TableFixture& f, QIODevice& out) {
    return f.Data.SaveTextToStream(QString(), out, 80, false, false, true, false, 0, true);
  });
}

}  // namespace

BENCHMARK(BM_TableRTF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableDocX)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableHTML)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableHTMLCSS)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableText)->Unit(benchmark::kMillisecond);

// Laying the table out for export measures its cell texts with fonts.
int main(int argc, char** argv) { return RunBenchmarksUnder<QGuiApplication>(argc, argv); }
