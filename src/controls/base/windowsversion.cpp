/*
 * Tests a system version against a fixed list of indexes, once for an exact match and once for
 * that version or a later one.
 */
#include "controls/base/windowsversion.h"

namespace tavrino::rz {

// The minor number must match exactly: NT 6.1 is not index 7, which asks for 6.0, while
// IsWindowsVersionOrLater accepts it since 6 is above 5. An unknown index answers false.
bool IsWindowsVersion(int index, const TOSVersion& os) {
  const bool nt = os.NT, win9x = !os.NT;
  switch (index) {
    case 0: return win9x && os.Major <= 4 && os.Minor == 0;
    case 1: return nt && os.Major <= 4;
    case 2: return win9x && os.Major <= 4 && os.Minor == 10;
    case 3: return win9x && os.Major <= 4 && os.Minor == 90;
    case 4: return nt && os.Major == 5 && os.Minor == 0;
    case 5: return nt && os.Major == 5 && os.Minor == 1;
    case 6: return nt && os.Major == 5 && os.Minor == 2;
    case 7: return nt && os.Major == 6 && os.Minor == 0;
    default: return false;
  }
}

bool IsWindowsVersionOrLater(int index, const TOSVersion& os) {
  const bool nt = os.NT;
  switch (index) {
    case 0: return os.Major >= 4;
    case 1: return nt && os.Major > 3;
    case 2: return (os.Major > 3 && os.Minor >= 10) || os.Major > 4;
    case 3: return (os.Major > 3 && os.Minor >= 90) || os.Major > 4;
    case 4: return nt && os.Major > 4;
    case 5: return nt && ((os.Major == 5 && os.Minor > 0) || os.Major > 5);
    case 6: return nt && ((os.Major == 5 && os.Minor >= 2) || os.Major > 5);
    case 7: return nt && os.Major > 5;
    default: return false;
  }
}

}  // namespace tavrino::rz
