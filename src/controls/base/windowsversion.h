#pragma once
#include "platform/system/sysinfo.h"

namespace tavrino::rz {

// Version indexes: 0 Windows 95, 1 NT 4, 2 Windows 98, 3 Me, 4 2000, 5 XP, 6 Server 2003, 7 Vista.
// The running system answers as NT 6.1; other indexes are False.
bool IsWindowsVersion(int index, const TOSVersion& os = kWindowsVersion);
bool IsWindowsVersionOrLater(int index, const TOSVersion& os = kWindowsVersion);

}  // namespace tavrino::rz
