// Frame building with escaping and the run-length coder, in bytes per second.
#include <benchmark/benchmark.h>

#include <random>

#include "platform/base/crc32.h"
#include "protocol/base/packstream.h"
#include "protocol/base/rlecompress.h"

using namespace tavrino;

namespace {

// Times two steps of sending a frame. TBodyPacket carries an arbitrary body, which BuildStream
// turns into a frame in the packet's own memory stream, and EscapeFrame then makes the wire copy
// from it. The coder and checksum benchmarks work on generated bytes alone. All input is built
// before the timed loops from fixed seeds, so runs can be compared.
class TBodyPacket : public TPackStream {
 public:
  QByteArray Body;

 protected:
  void WriteBody(TMemoryStream& Stream) override {
    SetCommandID(0x4C);
    Stream.Write(Body);
  }
};

// Every byte is below alphabet, so 2 gives only the bytes 0 and 1; alphabet must not be 0, as it
// is the divisor.
QByteArray RandomBytes(int n, uint32_t alphabet = 256) {
  std::mt19937 rng(5);
  QByteArray b(n, Qt::Uninitialized);
  for (char& c : b) c = char(rng() % alphabet);
  return b;
}

// Bit planes of text on a dark screen: long zero runs broken by short patterns.
QByteArray PlaneLike(int n) {
  std::mt19937 rng(9);
  QByteArray b(n, '\0');
  // Patterns start 8 to 31 bytes apart and fill at most 4, so at least 4 zeros follow each one
  // before the next.
  for (int i = 0; i < n; i += 8 + int(rng() % 24))
    for (int k = 0; k < 4 && i + k < n; ++k) b[i + k] = char(rng());
  return b;
}

void BM_BuildAndEscape(benchmark::State& state, QByteArray body) {
  TBodyPacket p;
  p.Body = std::move(body);
  for (auto _ : state) {
    p.BuildStream();
    QByteArray wire = EscapeFrame(p.Memory());
    benchmark::DoNotOptimize(wire.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * (p.Body.size() + 18));
}
BENCHMARK_CAPTURE(BM_BuildAndEscape, content_1k_random, RandomBytes(1024));
// The body is 65,517 bytes, and the rate counts 18 more, 65,535 per iteration.
BENCHMARK_CAPTURE(BM_BuildAndEscape, max_frame_random, RandomBytes(0xFFFF - 18));
BENCHMARK_CAPTURE(BM_BuildAndEscape, max_frame_all_escaped, QByteArray(0xFFFF - 18, char(0xA5)));

void BM_RLECompress(benchmark::State& state, QByteArray input) {
  for (auto _ : state) {
    // The coder works in place, so each iteration needs a new copy of the uncompressed input.
    QByteArray b = input;
    RLECompressStream(b);
    benchmark::DoNotOptimize(b.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * input.size());
}
BENCHMARK_CAPTURE(BM_RLECompress, random_32k, RandomBytes(32768));
BENCHMARK_CAPTURE(BM_RLECompress, planes_32k, PlaneLike(32768));
BENCHMARK_CAPTURE(BM_RLECompress, zeros_32k, QByteArray(32768, '\0'));
BENCHMARK_CAPTURE(BM_RLECompress, two_symbols_32k, RandomBytes(32768, 2));

void BM_StreamCRC32Words(benchmark::State& state) {
  const QByteArray data = RandomBytes(512);
  for (auto _ : state) benchmark::DoNotOptimize(StreamCRC32Words(QByteArrayView(data)));
  state.SetBytesProcessed(int64_t(state.iterations()) * data.size());
}
BENCHMARK(BM_StreamCRC32Words);

}  // namespace
