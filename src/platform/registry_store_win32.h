#pragma once

// What the settings store on the Windows registry shows its tests: where a
// first start looks for an earlier installation's settings, and an opening
// that looks elsewhere, so that a test need not write HKEY_LOCAL_MACHINE.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/registry_store.h"

namespace linkloom::win32_store {

// A key that may hold an earlier installation's settings: `path` under
// `base`, in the registry view `view` (0, KEY_WOW64_32KEY or KEY_WOW64_64KEY).
struct EarlierKey {
  HKEY base;
  std::string path;
  REGSAM view;
};

// Where the earlier installation's settings may be, the key to take them
// from first first: its per-user VirtualStore copies, then
// HKEY_LOCAL_MACHINE, each in the 32-bit view before the 64-bit one.
std::vector<EarlierKey> EarlierInstallationKeys();

// OpenRegistryStore, taking a first start's settings from the first of
// `earlier` that exists.
Status OpenStore(const std::string& path, RegistryOpenMode mode,
                 const std::vector<EarlierKey>& earlier, std::unique_ptr<RegistryStore>* store,
                 std::string* notice);

}  // namespace linkloom::win32_store
