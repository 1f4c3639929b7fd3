// Reading an RTF document of several MB, built from the writer's fixture, with a consumer that does
// nothing: the tokenizer, keyword lookup, group state and text collection at full speed.
#include <benchmark/benchmark.h>

#include <QFile>

#include "richtext/format/rvrtfreader.h"

using namespace tavrino::rv;

namespace {

QByteArray BigDocument() {
  QFile f(QStringLiteral(TAVRINO_SOURCE_DIR "/tests/data/richtext/rtf/writer.rtf"));
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray rtf = f.readAll();
  // The body (after the header groups) repeated inside one outer group.
  const qsizetype body = rtf.indexOf("\\pgndec\\pard");
  const QByteArray head = rtf.left(body), text = rtf.mid(body, rtf.lastIndexOf('}') - body);
  QByteArray out = head;
  while (out.size() < 4 * 1024 * 1024) out += text;
  return out + "}";
}

void BM_ReadRTF(benchmark::State& state) {
  const QByteArray rtf = BigDocument();
  for (auto _ : state) {
    TRVRTFReader reader;
    reader.OnNewText = [](TRVRTFReader&, const TRVAnsiString&, TRVRTFPosition) {};
    if (reader.ReadFromBytes(rtf) != rtf_ec_OK) state.SkipWithError("the document did not read");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * rtf.size());
}
BENCHMARK(BM_ReadRTF)->Unit(benchmark::kMillisecond);

}  // namespace
