#pragma once
#include <exception>
#include <utility>

namespace tavrino::rv {

// Runs a closing step when its scope ends, as a scope guard does, but lets the step fail: the closing steps of
// the editor's operations tell the application's handlers, and a handler that raises ends the operation with
// its error instead of ending the program. When the scope is left by an exception already, the step still runs
// and its own failure gives way to the first one.
template <class F>
class TRVFinally {
 public:
  explicit TRVFinally(F step) : FStep(std::move(step)), FExceptions(std::uncaught_exceptions()) {}
  TRVFinally(const TRVFinally&) = delete;
  TRVFinally& operator=(const TRVFinally&) = delete;
  ~TRVFinally() noexcept(false) {
    if (std::uncaught_exceptions() > FExceptions) {
      try {
        FStep();
      } catch (...) {
      }
      return;
    }
    FStep();
  }

 private:
  F FStep;
  int FExceptions;
};

template <class F>
[[nodiscard]] TRVFinally<F> RVFinally(F step) {
  return TRVFinally<F>(std::move(step));
}

}  // namespace tavrino::rv
