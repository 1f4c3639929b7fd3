// RTF import of a multi-MB document into fixed and added styles (MB/s), and a 1 MB RVF fragment pasted into
// the middle of the 1 MB document of the editor benchmarks.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>

#include "qtbenchmain.h"
#include "rvbencheditor.h"
#include "richtext/edit/rvedit.h"
#include "richtext/format/rvrtfimport.h"
#include "richtext/style/rvfontinfo.h"

using namespace tavrino::rv;

namespace {

// Paragraphs of runs in several fonts, sizes, colours and styles, Latin and Chinese.
QByteArray BigRTF() {
  QByteArray rtf =
      "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}"
      "{\\f2\\fnil\\fcharset134 SimSun;}}{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\n";
  for (int p = 0; rtf.size() < 4 * 1024 * 1024; ++p) {
    rtf += "\\pard";
    rtf += p % 3 == 0 ? "\\qc" : p % 3 == 1 ? "\\li720\\fi-360" : "\\qj\\sb120";
    rtf += "\\f0\\fs24 The LED screen shows {\\b bold} and {\\i\\cf1 red italic} text, ";
    rtf += "{\\f1\\fs" + QByteArray::number(20 + 2 * (p % 5)) + " in a serif face} ";
    rtf += "{\\f2 \\'cf\\'d4\\'ca\\'be\\'c6\\'c1\\uc1\\u25991?\\u23383?} ";
    rtf += "{\\cf2\\ul underlined blue} x{\\up6 2} number " + QByteArray::number(p) + "\\par\n";
  }
  return rtf + "}";
}

struct TImportDoc : TCustomRVData {
  explicit TImportDoc(TRVStyle* style) : Style(style) {}
  ~TImportDoc() override { Clear(); }
  TRVStyle* Style;
  TRVFlags Flags = rvflRoot;
  TRVStyle* GetRVStyle() override { return Style; }
  TRVFlags GetFlags() override { return Flags; }
  void SetFlags(TRVFlags value) override { Flags = value; }
};

void ImportRTF(benchmark::State& state, TRVReaderStyleMode mode) {
  const QByteArray rtf = BigRTF();
  for (auto _ : state) {
    TRVStyle style;
    TImportDoc data(&style);
    TRVRTFReaderProperties props;
    props.SetTextStyleMode(mode);
    props.SetParaStyleMode(mode);
    QBuffer buffer;
    buffer.setData(rtf);
    buffer.open(QIODevice::ReadOnly);
    if (props.ReadFromStream(buffer, &data, false) != rtf_ec_OK) state.SkipWithError("the document did not read");
    state.counters["items"] = data.ItemCount();
    state.counters["text styles"] = style.TextStyles().Count();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * rtf.size());
}

void BM_ImportRTFFixedStyles(benchmark::State& state) { ImportRTF(state, rvrsUseSpecified); }
void BM_ImportRTFAddedStyles(benchmark::State& state) { ImportRTF(state, rvrsAddIfNeeded); }
BENCHMARK(BM_ImportRTFFixedStyles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportRTFAddedStyles)->Unit(benchmark::kMillisecond);

struct TEditorSetup : bench::TBenchEditor {
  TEditorSetup()
      : TBenchEditor(4, [](TRVStyle&, TDaruZadeEdit& ed) {
          ed.RVFOptions = ed.RVFOptions | rvfoSaveTextStyles | rvfoSaveParaStyles;
        }) {}
};

// The whole 1 MB document as the fragment, pasted into paragraph 5,000 and undone outside the timing.
void BM_InsertRVFFragment(benchmark::State& state) {
  TEditorSetup setup;
  QByteArray rvf;
  {
    QBuffer out(&rvf);
    out.open(QIODevice::WriteOnly);
    setup.Editor->SaveRVFToStream(out, false);
  }
  TRVEditRVData& data = setup.Editor->EditData();
  for (auto _ : state) {
    data.SetSelectionBounds(10000, 3, 10000, 3);
    QBuffer in(&rvf);
    in.open(QIODevice::ReadOnly);
    if (!setup.Editor->InsertRVFFromStreamEd(in)) state.SkipWithError("the fragment did not insert");
    state.PauseTiming();
    setup.Editor->Undo();
    state.ResumeTiming();
  }
  state.counters["fragment bytes"] = double(rvf.size());
}
BENCHMARK(BM_InsertRVFFragment)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksUnder<QApplication>(argc, argv); }
