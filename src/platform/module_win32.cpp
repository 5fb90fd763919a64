#include <windows.h>

#include <string>

#include "platform/module.h"
#include "platform/win32_text.h"

namespace linkloom {
namespace {

// The folder of the running executable, "" when it cannot be told.
std::wstring ExecutableFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (size == 0) return std::wstring();
    if (size < path.size()) {
      path.resize(size);
      return path.substr(0, path.find_last_of(L"\\/"));
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

// Modules lie beside the executable, as "name.dll".
Status LoadModuleEntryAddress(std::string_view name, const char* entry, void** address) {
  *address = nullptr;
  const std::wstring path = ExecutableFolder() + L"\\" + Utf8ToWide(name) + L".dll";
  const HMODULE module = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module == nullptr) {
    return Status::Error(WideToUtf8(path) + ": " + LastWindowsError().reason());
  }
  *address = reinterpret_cast<void*>(::GetProcAddress(module, entry));
  if (*address == nullptr)
    return Status::Error(std::string(entry) + ": " + LastWindowsError().reason());
  return Status();
}

}  // namespace linkloom
