#pragma once

namespace tavrino {

// Routes the program's file dialogs to modal Qt file dialogs owned by the active window.
void InstallFileDialogs();

}  // namespace tavrino
