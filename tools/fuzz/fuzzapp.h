#pragma once
// The widget application of the targets that make windows. They share the replay program, so whichever runs
// first makes it, and it suits them all.
namespace tavrino::fuzz {

// Made by the first input and never destroyed: Qt's globals made during the inputs (input devices, fonts,
// styles) end at exit before it would, and its destructor reaches into them.
void EnsureApplication();

}  // namespace tavrino::fuzz
