#pragma once

namespace tavrino::rv {

// Sets up what the rich-text component shares process-wide, once, before any document is made: clipboard
// formats, precision values, the default text item class, the graphic handler and thumbnail maker with
// the graphic hooks, and the picture classes found by name. The application and the tests call it; a
// second call does nothing.
void RVInitialize();
// Frees what RVInitialize made, in reverse order; the next RVInitialize starts again.
void RVFinalize();

}  // namespace tavrino::rv
