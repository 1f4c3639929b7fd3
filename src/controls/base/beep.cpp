/*
 * Routes the beep through one process-wide hook, held in a function-local static, with
 * QApplication's beep as fallback.
 */
#include "controls/base/beep.h"

#include <QApplication>

namespace tavrino::rz {
namespace {
std::function<void()>& Hook() {
  static std::function<void()> hook;
  return hook;
}
}  // namespace

void Beep() {
  if (Hook())
    Hook()();
  else
    QApplication::beep();
}

void SetBeepHook(std::function<void()> hook) { Hook() = std::move(hook); }

}  // namespace tavrino::rz
