#pragma once
#include "platform/base/errors.h"

namespace tavrino {

// Failures of the card protocol: frames that cannot be built, refused parameters, failed exchanges.
class EProtocolError : public Exception {
 public:
  using Exception::Exception;
};

}  // namespace tavrino
