#pragma once

namespace tavrino {
namespace rz {
class TColorBox;
}

// Names every entry of a colour box whose colour the language file's colour list names, in the current
// language; entries of other colours keep their names.
void NameColors(rz::TColorBox* Box);

}  // namespace tavrino
