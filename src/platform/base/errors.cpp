#include "platform/base/errors.h"

namespace tavrino {

TInternalErrorHook InternalErrorHook = nullptr;

void ReportIfInternalError(const std::exception& e) {
  if (InternalErrorHook && !dynamic_cast<const Exception*>(&e)) InternalErrorHook(e.what());
}

}  // namespace tavrino
