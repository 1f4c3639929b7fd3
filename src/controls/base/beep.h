#pragma once
#include <functional>

namespace tavrino::rz {

// Refused user actions only beep. Tests replace the sound by a hook that counts; an empty hook
// restores the system's beep.
void Beep();
void SetBeepHook(std::function<void()> hook);

}  // namespace tavrino::rz
