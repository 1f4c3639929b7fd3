#pragma once
#include <QString>

namespace tavrino {

// The user's text for an error code in a card's reply (unknown codes get the generic text).
QString CardErrorText(int Code);

}  // namespace tavrino
