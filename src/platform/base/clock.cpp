/*
 * Gives millisecond ticks from the steady clock or from a replacement source, which a mutex
 * guards.
 */
#include "platform/base/clock.h"

#include <chrono>
#include <mutex>

namespace tavrino {
namespace {
std::mutex gTickMutex;
std::function<uint32_t()> gTickSource;
}  // namespace

uint32_t GetTickCount() {
  {
    std::lock_guard lock(gTickMutex);
    // The source runs with the mutex held, so it must not call GetTickCount or SetTickSource
    // itself.
    if (gTickSource) return gTickSource();
  }
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SetTickSource(std::function<uint32_t()> source) {
  std::lock_guard lock(gTickMutex);
  gTickSource = std::move(source);
}

}  // namespace tavrino
