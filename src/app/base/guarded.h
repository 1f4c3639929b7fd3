#pragma once
#include <QString>
#include <functional>

namespace tavrino {

// The data module's error box, or the plain one when there is no data module.
void ShowError(const QString& Text);

// Runs a user's action in a form; a failure is shown in the error box, as the class library's application
// object shows an exception that leaves an event handler.
void RunGuarded(const std::function<void()>& Action);

}  // namespace tavrino
