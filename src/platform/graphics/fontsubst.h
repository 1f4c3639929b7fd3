#pragma once

namespace tavrino {

// Maps the font names that documents store ("宋体", "Tahoma", the stored spelling "Tohoma" ...)
// onto the fonts the install script brings, so that text measures the same on every machine.
void RegisterFontSubstitutions();

}  // namespace tavrino
