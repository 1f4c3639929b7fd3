#pragma once
#include <cstdint>
#include <functional>

namespace tavrino {

// Milliseconds of a monotonic clock, wrapping at 2^32 like the system tick count.
uint32_t GetTickCount();

// Tests replace the clock; an empty function restores the real one.
void SetTickSource(std::function<uint32_t()> source);

}  // namespace tavrino
