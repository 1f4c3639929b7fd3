// RTF import of a multi-MB document into fixed and added styles (MB/s), of the RTF files in the repository
// (written by LibreOffice and pandoc) one by one and as a set, of documents made of many short runs in a
// double-byte and a single-byte code page beside the tokenizer alone on them, and a 1 MB RVF fragment pasted
// into the middle of the 1 MB document of the editor benchmarks.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "qtbenchmain.h"
#include "rvbencheditor.h"
#include "richtext/edit/rvedit.h"
#include "richtext/format/rvrtfimport.h"
#include "richtext/format/rvrtfreader.h"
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

// Runs of two to five words or characters, each in a group of its own with its own formatting, as word
// processors write text that was edited a lot. In code page 936, Chinese runs (every character two escaped
// bytes) alternate with Latin ones in a Western font; in 1252, Latin text with an accented letter now and
// then, in two Western fonts and now and then a Central European one.
QByteArray ShortRunsRTF(int codePage) {
  QByteArray rtf = codePage == 936
                       ? "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}"
                         "{\\f1\\froman\\fcharset0 Times New Roman;}{\\f2\\fnil\\fcharset134 SimHei;}}\n"
                       : "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
                         "{\\f1\\froman\\fcharset0 Times New Roman;}{\\f2\\fswiss\\fcharset238 Arial CE;}}\n";
  static const char* const kGbk[] = {"\\'c4\\'e3", "\\'ba\\'c3", "\\'cf\\'d4", "\\'ca\\'be", "\\'c6\\'c1", "\\'d6\\'d0"};
  static const char* const kLatin[] = {"caf\\'e9 ", "na ", "\\'fcber ", "side ", "r\\'f4le ", "text "};
  static const char* const kCentral[] = {"\\'e8esk\\'e1 ", "\\'9akola ", "m\\'ecsto ", "p\\'f8es ", "do ", "\\'fadoli "};
  uint32_t seed = 5;
  for (int p = 0; rtf.size() < 256 * 1024; ++p) {
    rtf += "\\pard\\plain ";
    for (int run = 0; run < 24; ++run) {
      seed = seed * 1664525u + 1013904223u;
      const int font = codePage == 936 ? (run % 2 ? 1 : int(seed >> 31) * 2) : (run % 8 == 7 ? 2 : int(seed >> 31));
      rtf += "{\\f" + QByteArray::number(font) + (seed & 0x100 ? "\\b" : "") + (seed & 0x200 ? "\\i" : "") + "\\fs" +
             QByteArray::number(20 + 2 * ((seed >> 12) % 4)) + " ";
      const char* const* words = font == 1 || (codePage == 1252 && font == 0) ? kLatin : font == 2 && codePage == 1252 ? kCentral : kGbk;
      for (int c = 0, n = 2 + int((seed >> 16) % 4); c < n; ++c) rtf += words[(seed >> (20 + c)) % 6];
      rtf += "}";
    }
    rtf += "\\par\n";
  }
  return rtf + "}";
}

// The RTF files of the repository, smallest first.
const std::vector<std::pair<QString, QByteArray>>& RealFiles() {
  static const std::vector<std::pair<QString, QByteArray>> files = [] {
    std::vector<std::pair<QString, QByteArray>> list;
    for (const char* folder : {"/tests/data/rtf", "/tests/data/richtext/rtf"}) {
      QDirIterator it(QStringLiteral(TAVRINO_SOURCE_DIR) + QLatin1String(folder), {QStringLiteral("*.rtf")}, QDir::Files,
                      QDirIterator::Subdirectories);
      while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly)) list.emplace_back(QFileInfo(f).fileName(), f.readAll());
      }
    }
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.second.size() < b.second.size(); });
    return list;
  }();
  return files;
}

TRVRTFErrorCode ImportOnce(const QByteArray& rtf) {
  TRVStyle style;
  TImportDoc data(&style);
  TRVRTFReaderProperties props;
  QBuffer buffer;
  buffer.setData(rtf);
  buffer.open(QIODevice::ReadOnly);
  return props.ReadFromStream(buffer, &data, false);
}

// Argument: the code page of the document.
void BM_ImportShortRuns(benchmark::State& state) {
  const QByteArray rtf = ShortRunsRTF(int(state.range(0)));
  for (auto _ : state)
    if (ImportOnce(rtf) != rtf_ec_OK) state.SkipWithError("the document did not read");
  state.SetBytesProcessed(int64_t(state.iterations()) * rtf.size());
}
BENCHMARK(BM_ImportShortRuns)->Arg(936)->Arg(1252)->Unit(benchmark::kMillisecond);

// The same documents through the tokenizer alone, with a consumer that does nothing: the most an import
// could reach.
void BM_TokenizeShortRuns(benchmark::State& state) {
  const QByteArray rtf = ShortRunsRTF(int(state.range(0)));
  for (auto _ : state) {
    TRVRTFReader reader;
    reader.OnNewText = [](TRVRTFReader&, const TRVAnsiString&, TRVRTFPosition) {};
    if (reader.ReadFromBytes(rtf) != rtf_ec_OK) state.SkipWithError("the document did not read");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * rtf.size());
}
BENCHMARK(BM_TokenizeShortRuns)->Arg(936)->Arg(1252)->Unit(benchmark::kMillisecond);

// Each file of 2000 bytes or more alone (argument: its place among them, smallest first).
void BM_ImportRealFile(benchmark::State& state) {
  std::vector<std::pair<QString, QByteArray>> large;
  for (const auto& file : RealFiles())
    if (file.second.size() >= 2000) large.push_back(file);
  if (size_t(state.range(0)) >= large.size()) return state.SkipWithError("no such file");
  const auto& [name, rtf] = large[size_t(state.range(0))];
  for (auto _ : state) ImportOnce(rtf);
  state.SetLabel(name.toStdString());
  state.SetBytesProcessed(int64_t(state.iterations()) * rtf.size());
}
BENCHMARK(BM_ImportRealFile)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// Every file, small ones included, one after the other.
void BM_ImportRealFiles(benchmark::State& state) {
  int64_t bytes = 0;
  for (const auto& file : RealFiles()) bytes += file.second.size();
  for (auto _ : state)
    for (const auto& file : RealFiles()) ImportOnce(file.second);
  state.SetLabel(std::to_string(RealFiles().size()) + " files");
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}
BENCHMARK(BM_ImportRealFiles)->Unit(benchmark::kMicrosecond);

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
