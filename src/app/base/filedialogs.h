#pragma once

namespace tavrino {

// Routes the program's file, colour and font dialogs to modal Qt dialogs owned by the active window.
void InstallFileDialogs();

}  // namespace tavrino
