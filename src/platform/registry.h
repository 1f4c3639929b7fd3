#pragma once
#include "platform/inifile.h"

namespace tavrino {

// Stands in for the registry: one ini-format file in the config folder, a section per key path
// ("HKEY_LOCAL_MACHINE\Software\Tavrino").
IniFile& SettingsStore();

}  // namespace tavrino
