// The resources of the built linkloom.exe (src/winres/linkloom.rc.in), read
// back through the system's own calls: the version information that
// Explorer's Properties shows, the manifest that Windows reads when the
// program starts, and the icon group that Explorer and the window load.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "version.h"

namespace {

// The executable under test, as a Windows path (cmake/windows.cmake).
std::wstring ExecutablePath() {
  // An unset variable gives an empty path, which both tests turn into a failure of their own
  // before any system call.
  const wchar_t* path = _wgetenv(L"LINKLOOM");
  return path == nullptr ? std::wstring() : std::wstring(path);
}

// Widens byte by byte, which is right for ASCII only.
std::wstring Wide(std::string_view ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// The project's version as four numbers, the missing ones 0, as Windows
// writes file versions.
std::wstring FourPartVersion(std::string_view version) {
  std::wstring text = Wide(version);
  for (auto dots = std::count(text.begin(), text.end(), L'.'); dots < 3; ++dots) {
    text += L".0";
  }
  return text;
}

TEST(ExecutableResourcesTest, VersionInformationNamesTheProjectAndItsVersion) {
  const std::wstring path = ExecutablePath();
  ASSERT_FALSE(path.empty()) << "LINKLOOM names no executable";
  DWORD ignored = 0;
  // The size must be asked for first, as the caller provides the block; 0 means failure. The
  // second argument carries nothing of use.
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  ASSERT_NE(size, 0u) << "no version information, error " << GetLastError();
  std::vector<std::byte> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

  // Each query below points `value` into `block` instead of copying, so the block must outlive
  // every use of it.
  void* value = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", &value, &length));
  ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  const auto numbers = [](DWORD high, DWORD low) {
    return std::to_wstring(HIWORD(high)) + L"." + std::to_wstring(LOWORD(high)) + L"." +
           std::to_wstring(HIWORD(low)) + L"." + std::to_wstring(LOWORD(low));
  };
  EXPECT_EQ(numbers(fixed->dwFileVersionMS, fixed->dwFileVersionLS),
            FourPartVersion(linkloom::kVersion));
  EXPECT_EQ(numbers(fixed->dwProductVersionMS, fixed->dwProductVersionLS),
            FourPartVersion(linkloom::kVersion));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

  // U.S. English in UTF-16, the one translation whose strings follow.
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length));
  // One translation is a pair of WORDs, four bytes; a longer value would mean that further
  // languages are declared.
  ASSERT_EQ(length, 4u);
  WORD translation[2];
  std::memcpy(translation, value, sizeof translation);
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 1200);

  const std::map<std::wstring, std::wstring> expected = {
      {L"ProductName", L"Linkloom"},
      {L"ProductVersion", Wide(linkloom::kVersion)},
      {L"FileVersion", Wide(linkloom::kVersion)},
      {L"FileDescription", L"Linkloom: link pages from folders of Internet shortcuts"},
      {L"CompanyName", L"The Linkloom authors"},
      {L"LegalCopyright", L"Copyright (c) The Linkloom authors. MIT licence."},
      {L"OriginalFilename", L"linkloom.exe"},
      {L"InternalName", L"linkloom"},
  };
  for (const auto& [name, text] : expected) {
    // The key is the translation checked above in hexadecimal: language 0409, then code page 1200,
    // which is 04B0.
    const std::wstring query = L"\\StringFileInfo\\040904B0\\" + name;
    // Cleared for each name so that nothing from the previous query remains.
    value = nullptr;
    length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), query.c_str(), &value, &length))
        << "no string " << std::string(name.begin(), name.end());
    // The comparison reads up to the terminating null, so it does not depend on the length
    // returned.
    EXPECT_EQ(std::wstring(static_cast<const wchar_t*>(value)), text)
        << std::string(name.begin(), name.end());
  }
}

// One resource's bytes, from an executable loaded as data only.
std::string_view ResourceBytes(HMODULE module, const wchar_t* type, int id) {
  // The view returned points into the loaded module and lasts only until that is freed. A missing
  // resource gives an empty view, as does one that cannot be loaded; the resource handles
  // themselves need no release.
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
  if (found == nullptr) {
    return {};
  }
  HGLOBAL loaded = LoadResource(module, found);
  const void* bytes = loaded == nullptr ? nullptr : LockResource(loaded);
  if (bytes == nullptr) {
    return {};
  }
  return {static_cast<const char*>(bytes), SizeofResource(module, found)};
}

// Owns the module handle for one scope, so that a failed assertion, which returns early, still
// frees it. Copying is deleted because two owners would free the same handle. Loading as data runs
// none of the executable's code.
class LoadedAsData {
 public:
  explicit LoadedAsData(const std::wstring& path)
      : module_(LoadLibraryExW(path.c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  LoadedAsData(const LoadedAsData&) = delete;
  LoadedAsData& operator=(const LoadedAsData&) = delete;
  ~LoadedAsData() {
    if (module_ != nullptr) {
      FreeLibrary(module_);
    }
  }
  HMODULE get() const { return module_; }

 private:
  HMODULE module_;
};

// An entry of an icon group (GRPICONDIRENTRY): 14 bytes, unaligned.
struct IconEntry {
  int size;  // In pixels; the byte 0 stands for 256.
  std::uint32_t bytes;
  std::uint16_t id;
};

// Reads the group's 6-byte header, whose count is at offset 4, then the 14-byte entries behind it.
// Data too short for a header gives no entries.
std::vector<IconEntry> IconGroupEntries(std::string_view group) {
  std::vector<IconEntry> entries;
  if (group.size() < 6) {
    return entries;
  }
  std::uint16_t count = 0;
  // Copied out instead of read through a cast pointer, since the bytes have no guaranteed
  // alignment.
  std::memcpy(&count, group.data() + 4, sizeof count);
  // The size check stops a count larger than the data. With a count of 3 in 34 bytes, the second
  // entry ends at 6 + 28 = 34 and is read; the third would end at 48 and is not.
  for (std::size_t i = 0; i < count && 6 + (i + 1) * 14 <= group.size(); ++i) {
    const char* entry = group.data() + 6 + i * 14;
    // Plain char may be signed, and a width of 128 or more would then come out negative without
    // the cast.
    IconEntry read{static_cast<unsigned char>(entry[0]), 0, 0};
    read.size = read.size == 0 ? 256 : read.size;
    std::memcpy(&read.bytes, entry + 8, sizeof read.bytes);
    std::memcpy(&read.id, entry + 12, sizeof read.id);
    entries.push_back(read);
  }
  return entries;
}

// The width of the icon that the system makes of one RT_ICON resource, or 0
// when it makes none.
int DecodedIconWidth(std::string_view image) {
  // With both wanted sizes 0 and no LR_DEFAULTSIZE flag, the system keeps the image's own size, so
  // the width measured later is that of the resource and not a scaled one.
  HICON icon = CreateIconFromResourceEx(reinterpret_cast<PBYTE>(const_cast<char*>(image.data())),
                                        static_cast<DWORD>(image.size()), TRUE, 0x00030000, 0, 0,
                                        LR_DEFAULTCOLOR);
  if (icon == nullptr) {
    return 0;
  }
  int width = 0;
  ICONINFO info{};
  if (GetIconInfo(icon, &info)) {
    BITMAP bitmap{};
    // An icon without a colour bitmap leaves the width at 0, which the caller sees as a failure.
    if (info.hbmColor != nullptr && GetObjectW(info.hbmColor, sizeof bitmap, &bitmap) != 0) {
      width = bitmap.bmWidth;
    }
    // GetIconInfo hands over new copies of both bitmaps, which the caller must delete apart from
    // the icon.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
  }
  DestroyIcon(icon);
  return width;
}

// Checks the manifest as text, then as the system interprets it, and last follows the icon group
// to its images. The numeric id 1 matters throughout: Windows looks for a program's own manifest
// under it.
TEST(ExecutableResourcesTest, ManifestAndIconGroupAreTheFirstOfTheirKinds) {
  const std::wstring path = ExecutablePath();
  ASSERT_FALSE(path.empty()) << "LINKLOOM names no executable";
  LoadedAsData executable(path);
  ASSERT_NE(executable.get(), nullptr) << "cannot load it as data, error " << GetLastError();

  const std::string manifest(ResourceBytes(executable.get(), RT_MANIFEST, 1));
  ASSERT_FALSE(manifest.empty()) << "no RT_MANIFEST 1";
  // Digits and dots only, so narrowing it back to char below loses nothing.
  const std::wstring quad = FourPartVersion(linkloom::kVersion);
  const std::vector<std::string> parts = {
      "<assemblyIdentity type=\"win32\" name=\"Linkloom\" version=\"" +
          std::string(quad.begin(), quad.end()) + "\"",
      R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
      R"(processorArchitecture="*" publicKeyToken="6595b64144ccf1df")",
      R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/>)",
      R"(<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>)",
      R"(<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>)",
  };
  for (const std::string& part : parts) {
    EXPECT_NE(manifest.find(part), std::string::npos) << "the manifest lacks " << part;
  }
  EXPECT_EQ(manifest.find("activeCodePage"), std::string::npos);

  // The system reads it as a program's manifest: its assemblies resolve
  // (the common controls among them) and its DPI setting is the one asked.
  ACTCTXW request{};
  request.cbSize = sizeof request;
  // Without this flag the resource name is ignored.
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.lpSource = path.c_str();
  request.lpResourceName = MAKEINTRESOURCEW(1);
  HANDLE context = CreateActCtxW(&request);
  // Failure is INVALID_HANDLE_VALUE here, not null.
  ASSERT_NE(context, INVALID_HANDLE_VALUE) << "no activation context, error " << GetLastError();
  wchar_t setting[64] = {};
  SIZE_T written = 0;
  // A failed EXPECT lets the test go on, so the context is still released below; an ASSERT would
  // return before that.
  EXPECT_TRUE(QueryActCtxSettingsW(0, context,
                                   L"http://schemas.microsoft.com/SMI/2016/WindowsSettings",
                                   L"dpiAwareness", setting, std::size(setting), &written))
      << "error " << GetLastError();
  EXPECT_EQ(std::wstring(setting), L"PerMonitorV2, PerMonitor");
  ReleaseActCtx(context);

  const std::vector<IconEntry> entries =
      IconGroupEntries(ResourceBytes(executable.get(), RT_GROUP_ICON, 1));
  ASSERT_FALSE(entries.empty()) << "no RT_GROUP_ICON 1";
  for (const int size : {16, 32, 48, 256}) {
    // Takes the first entry of that width if several share it.
    const auto entry = std::find_if(entries.begin(), entries.end(),
                                    [size](const IconEntry& e) { return e.size == size; });
    ASSERT_NE(entry, entries.end()) << "no " << size << "-pixel icon";
    // The group holds only descriptions; each image is an RT_ICON resource of its own, found by
    // the entry's id.
    const std::string_view image = ResourceBytes(executable.get(), RT_ICON, entry->id);
    // The length recorded in the group must agree with the resource itself, and the image must
    // decode to the width the entry claims.
    EXPECT_EQ(image.size(), entry->bytes) << size << "-pixel icon";
    EXPECT_EQ(DecodedIconWidth(image), size) << size << "-pixel icon";
  }
}

}  // namespace
