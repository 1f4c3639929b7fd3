/*
 * Builds the application object first, then returns RunApplication's result as the exit code.
 */
#include "app/base/guarded.h"
#include "app/main/application.h"

int main(int argc, char* argv[]) {
  tavrino::TApplication app(argc, argv);
  return tavrino::RunApplication();
}
