#pragma once
#include <functional>

namespace tavrino {

// Runs a user's action in a form; a failure is shown in the error box, as the class library's application
// object shows an exception that leaves an event handler.
void RunGuarded(const std::function<void()>& Action);

}  // namespace tavrino
