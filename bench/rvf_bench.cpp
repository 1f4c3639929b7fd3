// Writing and reading a document of about 1 MB of RVF in text and in binary mode.
#include <benchmark/benchmark.h>

#include <QBuffer>

#include "richtext/document/rvdata.h"
#include "richtext/document/rvtextitem.h"
#include "richtext/format/rvfreader.h"
#include "richtext/format/rvfwriter.h"
#include "richtext/style/rvstyle.h"

using namespace tavrino;
using namespace tavrino::rv;

namespace {

// Keeps the RVF options and warnings in fields, so the writer and reader get and set them through
// the overrides.
class BenchData : public TCustomRVData {
 public:
  explicit BenchData(TRVStyle* style) : Style(style) {}
  // Must run here, before the overrides are gone: the base destructor can no longer call them.
  ~BenchData() override { Clear(); }
  TRVStyle* Style;
  TRVFOptions Options = 0;
  TRVFWarnings Warnings = 0;
  TRVFlags Flags = rvflRoot;
  TRVFlags GetFlags() override { return Flags; }
  void SetFlags(TRVFlags value) override { Flags = value; }
  TRVStyle* GetRVStyle() override { return Style; }
  TRVFOptions GetRVFOptions() override { return Options; }
  void SetRVFOptions(TRVFOptions value) override { Options = value; }
  TRVFWarnings GetRVFWarnings() override { return Warnings; }
  void SetRVFWarnings(TRVFWarnings value) override { Warnings = value; }
};

struct Fixture {
  // Declared before Data so that it is destroyed after the document that points to it.
  TRVStyle Style;
  BenchData Data{&Style};
  Fixture() {
    while (Style.TextStyles().Count() < 4) Style.TextStyles().Add();
    // Style 1 is the one non-Unicode style; the loop below must give its items single-byte text.
    Style.TextStyles().Items(1)->Unicode = false;
    Style.TextStyles().Items(2)->Style = 1;
    const QString sentence = QString::fromUtf8("The quick brown fox jumps over the lazy dog 敏捷的狐狸 ");
    // The 50 UTF-16 units of the sentence as 100 raw bytes, in the machine's byte order.
    const QByteArray raw(reinterpret_cast<const char*>(sentence.utf16()), sentence.size() * 2);
    // Styles repeat every four items, paragraphs every three: items 0, 3, 6 and so on start one,
    // the others continue it. Item 4 thus has style 0 and continues the paragraph of item 3.
    for (int i = 0; i < 10000; ++i) {
      auto item = TextItemClass().Create(&Data);
      item->StyleNo = i % 4;
      item->ParaNo = 0;
      if (i % 4 == 1) {
        item->ItemOptions = i % 3 ? rvioSameAsPrev : 0;
        Data.AddItemAsIsR(sentence.toLatin1(), std::move(item));
      } else {
        // The rvioUnicode flag has to go with the two-byte text; the style 1 branch leaves it out.
        item->ItemOptions = TRVItemOptions(rvioUnicode | (i % 3 ? rvioSameAsPrev : 0));
        Data.AddItemAsIsR(raw, std::move(item));
      }
    }
  }
  // Sets the options anew on each call, so a text save after a binary one carries nothing over.
  // Both modes include the text and paragraph styles.
  QByteArray Save(bool binary) {
    Data.Options = rvfoSaveTextStyles | rvfoSaveParaStyles | (binary ? TRVFOptions(rvfoSaveBinary) : 0u);
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    SaveRVFToStreamEx(Data, b, rvfss_Full, clWhite, nullptr, nullptr, true);
    return b.data();
  }
};

// Built on the first call, ahead of the timed loops, and reused by both benchmarks in both modes.
Fixture& Shared() {
  static Fixture f;
  return f;
}

// Adds up the bytes really written, so the throughput of each mode refers to its own output size.
void BM_WriteRVF(benchmark::State& state) {
  Fixture& f = Shared();
  const bool binary = state.range(0) != 0;
  int64_t bytes = 0;
  for (auto _ : state) bytes += f.Save(binary).size();
  state.SetBytesProcessed(bytes);
  state.SetLabel(binary ? "binary" : "text");
}

// Saves once before the loop, then times loading only. The target has its own style sheet, so
// reading leaves the fixture's untouched.
void BM_ReadRVF(benchmark::State& state) {
  Fixture& f = Shared();
  const bool binary = state.range(0) != 0;
  QByteArray rvf = f.Save(binary);
  TRVStyle style;
  BenchData data(&style);
  int64_t bytes = 0;
  for (auto _ : state) {
    // A new buffer over the same bytes starts each round at position 0.
    QBuffer b(&rvf);
    b.open(QIODevice::ReadOnly);
    TColor color = clNone;
    if (!LoadRVFFromStream(data, b, color, nullptr, nullptr)) state.SkipWithError("read failed");
    bytes += rvf.size();
  }
  state.SetBytesProcessed(bytes);
  state.SetLabel(QStringLiteral("%1, %2 bytes").arg(binary ? "binary" : "text").arg(rvf.size()).toStdString());
}

}  // namespace

// The argument picks the mode through state.range(0): 0 is text, 1 is binary.
BENCHMARK(BM_WriteRVF)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRVF)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
