// RTF import of a document of many tables and lists (MB/s): rows whose boundaries differ and merge, nested
// list levels of two list tables, every list paragraph a marker of an added list style. And one row thousands
// of cells wide, each cell's text in groups of its own, whose time grows with the width, not its square.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>

#include "qtbenchmain.h"
#include "richtext/document/rvdata.h"
#include "richtext/format/rvrtfimport.h"
#include "richtext/style/rvstyle.h"
#include "richtext/table/rvtable.h"

using namespace tavrino::rv;

namespace {

// Generates RTF in memory and imports it into a bare document, then counts the tables, markers,
// styles or columns that came out, so that a run which lost content shows in the counters. Both
// benchmarks go through Import with a new style sheet and document in each iteration, because an
// import adds styles to the sheet and a reused one would already hold them. Building and clearing
// these objects is therefore part of the time, while generating the RTF is not.
QByteArray TablesAndListsRTF(int tables) {
  QByteArray rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fcharset2 Symbol;}}"
      "{\\colortbl;\\red255\\green255\\blue0;}"
      "{\\*\\listtable{\\list\\listtemplateid1"
      "{\\listlevel\\levelnfc0\\leveljc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}"
      "{\\listlevel\\levelnfc4\\leveljc0\\levelstartat1{\\leveltext\\'02\\'01);}{\\levelnumbers\\'01;}\\fi-360\\li1440}"
      "\\listid1}{\\list\\listtemplateid2"
      "{\\listlevel\\levelnfc23\\leveljc0\\levelstartat1{\\leveltext\\'01\\u-3913 ?;}{\\levelnumbers;}\\f1\\fi-360\\li720}"
      "\\listid2}}{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}"
      "{\\listoverride\\listid2\\listoverridecount0\\ls2}}\n";
  const QByteArray border = "\\clbrdrl\\brdrs\\brdrw10\\clbrdrt\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10";
  for (int t = 0; t < tables; ++t) {
    for (int row = 0; row < 6; ++row) {
      // Rows shift their inner boundaries, the second row merges down and across.
      const int shift = (row % 3) * 120;
      rtf += "\\trowd\\trgaph108\\trleft" + QByteArray::number(row == 4 ? 720 : 0);
      // Counting rows from 0, row 1 starts a vertical merge and row 2 continues it, though their
      // right edges differ: 1800 + 120 = 1920 against 1800 + 240 = 2040.
      rtf += border + (row == 1 ? "\\clvmgf" : row == 2 ? "\\clvmrg" : "") + "\\cellx" + QByteArray::number(1800 + shift);
      // In row 3 this cell merges with the next one, so together they reach from 1800 to 5400.
      rtf += border + (row == 3 ? "\\clmgf" : "") + "\\cellx" + QByteArray::number(3600 + shift);
      rtf += border + (row == 3 ? "\\clmrg" : "") + "\\cellx5400";
      rtf += border + "\\clcbpat1\\cellx7200\\pard\\intbl";
      // Merged cells also need their own \cell, so each row writes four, one for each \cellx.
      for (int c = 0; c < 4; ++c) rtf += " cell " + QByteArray::number(t) + "." + QByteArray::number(row) + "." +
                                         QByteArray::number(c) + "\\cell";
      rtf += "\\row\n";
    }
    for (int item = 0; item < 6; ++item) {
      // Odd tables are followed by bullets from \ls2, which defines one level, so \ilvl stays 0.
      // Even ones use \ls1 and alternate between its numbered and lettered levels.
      const bool bullets = t % 2 == 1;
      rtf += "\\pard\\ls" + QByteArray::number(bullets ? 2 : 1) + "\\ilvl" + QByteArray::number(bullets ? 0 : item % 2) +
             "\\fi-360\\li" + QByteArray::number(item % 2 ? 1440 : 720) + " list item " + QByteArray::number(item) +
             " of table " + QByteArray::number(t) + "\\par\n";
    }
  }
  // \pard drops the list and table properties, so the document ends in an ordinary paragraph.
  return rtf + "\\pard\\par}";
}

struct TImportDoc : TCustomRVData {
  explicit TImportDoc(TRVStyle* style) : Style(style) {}
  // Clearing happens here because virtual calls made from the base destructor would no longer
  // reach the overrides below.
  ~TImportDoc() override { Clear(); }
  // Not owned: the style sheet must outlive the document.
  TRVStyle* Style;
  TRVFlags Flags = rvflRoot;
  TRVStyle* GetRVStyle() override { return Style; }
  TRVFlags GetFlags() override { return Flags; }
  void SetFlags(TRVFlags value) override { Flags = value; }
};

// Reads the RTF into the document, adding the styles it needs to its style sheet.
void Import(benchmark::State& state, const QByteArray& rtf, TImportDoc& data) {
  TRVRTFReaderProperties props;
  props.SetTextStyleMode(rvrsAddIfNeeded);
  props.SetParaStyleMode(rvrsAddIfNeeded);
  QBuffer buffer;
  buffer.setData(rtf);
  buffer.open(QIODevice::ReadOnly);
  // SkipWithError marks the run as failed but does not return from the function, so the caller
  // still counts whatever was read.
  if (props.ReadFromStream(buffer, &data, false) != rtf_ec_OK) state.SkipWithError("the document did not read");
}

void BM_ImportRTFTablesAndLists(benchmark::State& state) {
  RVTableInitialize();
  const QByteArray rtf = TablesAndListsRTF(int(state.range(0)));
  for (auto _ : state) {
    TRVStyle style;
    // Declared after the style sheet, so it is destroyed first and its pointer stays valid while
    // it clears itself.
    TImportDoc data(&style);
    Import(state, rtf, data);
    int tables = 0, markers = 0;
    for (int i = 0; i < data.ItemCount(); ++i) {
      // Each comparison adds 0 or 1. A complete import of 100 tables gives 100 here and 600
      // markers, six for each table.
      tables += data.GetItemStyle(i) == rvsTable;
      markers += data.GetItemStyle(i) == rvsListMarker;
    }
    state.counters["tables"] = tables;
    state.counters["markers"] = markers;
    state.counters["list styles"] = style.ListStyles().Count();
  }
  state.counters["KB"] = rtf.size() / 1024.0;
  state.SetBytesProcessed(int64_t(state.iterations()) * rtf.size());
}
BENCHMARK(BM_ImportRTFTablesAndLists)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

QByteArray WideRowRTF(int cells) {
  QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n\\trowd\\trgaph108";
  // Right edges must grow from cell to cell. At 40 apart, 4,096 cells end at 163,840, more than 16
  // bits can hold.
  for (int c = 1; c <= cells; ++c) rtf += "\\clbrdrl\\brdrs\\brdrw10\\cellx" + QByteArray::number(c * 40);
  rtf += "\\pard\\intbl";
  for (int c = 0; c < cells; ++c) rtf += "{\\b{\\i " + QByteArray::number(c) + "}}\\cell";
  return rtf + "\\row\n\\pard\\par}";
}

void BM_ImportRTFWideRow(benchmark::State& state) {
  RVTableInitialize();
  const QByteArray rtf = WideRowRTF(int(state.range(0)));
  for (auto _ : state) {
    TRVStyle style;
    TImportDoc data(&style);
    Import(state, rtf, data);
    // An empty document, or one whose first item is not a table, gives null and reports 0 columns.
    const auto* table = data.ItemCount() ? dynamic_cast<TRVTableItemInfo*>(data.GetItem(0)) : nullptr;
    state.counters["columns"] = table ? table->ColCount() : 0;
  }
  state.SetComplexityN(state.range(0));
}
// Runs 256, 1,024 and 4,096 cells; Complexity fits a growth curve to their times, using the width
// given to SetComplexityN.
BENCHMARK(BM_ImportRTFWideRow)->RangeMultiplier(4)->Range(256, 4096)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksUnder<QApplication>(argc, argv); }
