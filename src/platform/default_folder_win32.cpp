#include <windows.h>
// After windows.h, which they need:
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/default_folder.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/win32_text.h"

namespace linkloom {
namespace {

// The known folder `id` of the user; empty when the system has none.
std::string KnownFolder(REFKNOWNFOLDERID id) {
  wchar_t* path = nullptr;
  std::string folder;
  if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path))) {
    folder = WideToUtf8(path);
  }
  ::CoTaskMemFree(path);
  return folder;
}

std::string EnvironmentValue(const wchar_t* name) {
  const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return std::string();
  std::wstring value(size, L'\0');
  value.resize(::GetEnvironmentVariableW(name, value.data(), size));
  return WideToUtf8(value);
}

}  // namespace

// The profile folder: the system's known folder, else %USERPROFILE%, else
// the root of drive C.
std::string HomeFolder() {
  for (std::string folder : {KnownFolder(FOLDERID_Profile), EnvironmentValue(L"USERPROFILE")}) {
    if (!folder.empty()) return folder;
  }
  return "C:\\";
}

// c:\windows\favorites when it is a folder, where the first Windows kept
// the favourites; else the user's Favorites known folder; else the profile.
std::string DefaultFolder() {
  const std::string first_favorites = "c:\\windows\\favorites";
  if (IsFolder(first_favorites)) return first_favorites;
  if (const std::string favorites = KnownFolder(FOLDERID_Favorites);
      !favorites.empty() && IsFolder(favorites)) {
    return favorites;
  }
  return HomeFolder();
}

std::string CacheFolder() {
  std::string base = KnownFolder(FOLDERID_LocalAppData);
  if (base.empty()) base = EnvironmentValue(L"LOCALAPPDATA");
  if (base.empty()) base = HomeFolder();
  return JoinPath(base, "linkloom");
}

}  // namespace linkloom
