/*
 * Hands out one shared settings store, replaced when the config folder changes, which ends
 * references returned earlier.
 */
#include "platform/registry.h"

#include <memory>

#include "platform/folders.h"

namespace tavrino {

IniFile& SettingsStore() {
  static std::unique_ptr<IniFile> store;
  QString name = AppFolders::ConfigDir() + QStringLiteral("/registry.ini");
  if (!store || store->FileName() != name) store = std::make_unique<IniFile>(name);
  return *store;
}

}  // namespace tavrino
