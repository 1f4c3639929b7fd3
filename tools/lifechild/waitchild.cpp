// waitchild: runs until its standard input closes; a process for tests to look for.
#include <unistd.h>

int main() {
  char buffer[256];
  while (::read(0, buffer, sizeof buffer) > 0) {
  }
  return 0;
}
