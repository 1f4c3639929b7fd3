#include "fuzzapp.h"

#include <QApplication>

namespace tavrino::fuzz {

void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "tavrino_fuzz";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

}  // namespace tavrino::fuzz

// With the application left standing at exit, the font configuration it loaded is never given back; the
// library keeps it where the leak check does not look. Every program that makes the application meets it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
