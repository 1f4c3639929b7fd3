#pragma once
#include "platform/base/errors.h"

namespace tavrino {

// Failures of the LED screen engine (bad stored pictures and patterns, sizes the card cannot take).
class ELEDScreenError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace tavrino
