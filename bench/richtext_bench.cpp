// Line breaking, code-page conversion and HTML escaping of rich-text item text, in characters per second.
#include <benchmark/benchmark.h>

#include <QString>

#include "richtext/base/rvlinebreak.h"
#include "richtext/base/rvtext.h"

using namespace tavrino::rv;

namespace {

// Feeds mixed Latin and Chinese text to the line breaker, the GBK decoder and the HTML escaper.
// MixedText repeats one pattern and cuts it to exactly n UTF-16 units. Each benchmark prepares its
// input before the loop, so only the conversion or the breaking is timed.
QString MixedText(int n) {
  const QString pattern = QStringLiteral("LED 显示屏 screen (P10), 1.5 m; 欢迎光临！ ");
  QString s;
  while (s.size() < n) s += pattern;
  return s.left(n);
}

void BM_LineBreakForward(benchmark::State& state) {
  const QString text = MixedText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    int pos = 0, breaks = 0;
    char16_t prev = 0, last = 0;
    while (pos < text.size()) {
      int n = FindLineBreakForward(QStringView(text).mid(pos), prev, false, last);
      // A result of 0 or less would leave pos where it is and the loop would never end, so at
      // least one character is taken.
      if (n <= 0) n = 1;
      // The next call gets the character just before its piece, since the view it receives starts
      // after it.
      prev = text[pos + n - 1].unicode();
      pos += n;
      ++breaks;
    }
    benchmark::DoNotOptimize(breaks);
  }
  state.SetItemsProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_LineBreakForward)->Arg(4096);

void BM_GbkToRawUnicode(benchmark::State& state) {
  const QByteArray gbk = RawUnicodeToAnsi(936, StringToRawUnicode(MixedText(static_cast<int>(state.range(0)))));
  for (auto _ : state) benchmark::DoNotOptimize(AnsiToRawUnicode(936, gbk));
  state.SetBytesProcessed(state.iterations() * gbk.size());
}
BENCHMARK(BM_GbkToRawUnicode)->Arg(65536);

void BM_HTMLEntities(benchmark::State& state) {
  const TRVRawByteString raw = StringToRawUnicode(MixedText(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(RawUnicodeToHTMLEntities(raw, false, false));
  // Raw text holds two bytes per UTF-16 unit, so half its size is the character count.
  state.SetItemsProcessed(state.iterations() * raw.size() / 2);
}
BENCHMARK(BM_HTMLEntities)->Arg(65536);

}  // namespace
