#pragma once

namespace tavrino {

// Routes the program's message boxes to modal Qt boxes owned by the active window.
void InstallMessageBoxes();

}  // namespace tavrino
