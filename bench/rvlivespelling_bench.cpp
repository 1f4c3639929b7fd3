// Live spelling of the 1 MB document while nothing is edited: the word thread walks every item, asks a
// word-list callback about each word and marks the misspelt ones (one Latin word in every other paragraph)
// on the main thread.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSet>
#include <atomic>

#include "qtbenchmain.h"
#include "rvbencheditor.h"
#include "richtext/viewer/rvthread.h"

using namespace tavrino::rv;

namespace {

void BM_LiveSpellingWholeDocument(benchmark::State& state) {
  bench::TBenchEditor setup;
  const QSet<QString> known{"the", "led", "screen", "shows", "text", "line", "by"};
  std::atomic<int64_t> words{0};
  setup.Editor->OnSpellingCheck = [&](TCustomDaruZade*, const QString& word, int, bool& misspelled) {
    words.fetch_add(1, std::memory_order_relaxed);
    // Digits and Chinese pass; "rich" is the misspelt word.
    misspelled = word.at(0).isLetter() && word.at(0).unicode() < 0x80 && !known.contains(word.toLower());
  };
  for (auto _ : state) {
    setup.Editor->StartLiveSpelling();
    if (!setup.Editor->WordEnumThread()->WaitUntilIdle(600000)) state.SkipWithError("the thread did not finish");
  }
  state.SetItemsProcessed(words.load());
  state.SetBytesProcessed(state.iterations() * setup.Bytes);
  state.counters["words_per_second"] = benchmark::Counter(double(words.load()), benchmark::Counter::kIsRate);
  setup.Editor->ClearLiveSpellingResults();
}
BENCHMARK(BM_LiveSpellingWholeDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunBenchmarksUnder<QApplication>(argc, argv); }
