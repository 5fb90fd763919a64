#include "render/link_icons.h"

#include <memory>
#include <optional>
#include <unordered_map>

#include "platform/ascii.h"
#include "platform/path_text.h"
#include "render/icon_cache.h"
#include "render/icon_image.h"

namespace linkloom {
namespace {

bool HasIconEnding(std::string_view path) {
  for (const std::string_view ending : {".ico", ".png", ".gif"}) {
    if (EndsWithIgnoringAsciiCase(path, ending)) return true;
  }
  return false;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = AsciiLower(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// `text` with its %XX escapes decoded; nothing when one is malformed or
// decodes to NUL.
std::optional<std::string> PercentDecoded(std::string_view text) {
  std::string decoded;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '%') {
      decoded += text[at];
      continue;
    }
    if (at + 2 >= text.size()) return std::nullopt;
    const int high = HexValue(text[at + 1]);
    const int low = HexValue(text[at + 2]);
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return std::nullopt;
    decoded += static_cast<char>(high * 16 + low);
    at += 2;
  }
  return decoded;
}

// The path of a file: address without a host ("file:///x", "file://localhost/x");
// empty for any other.
std::string FileAddressPath(std::string_view address) {
  address.remove_prefix(5);  // "file:"
  if (!address.starts_with("//")) return {};
  address.remove_prefix(2);
  if (StartsWithIgnoringAsciiCase(address, "localhost/")) address.remove_prefix(9);
  if (!address.starts_with('/')) return {};  // a host: another machine's file
  const std::optional<std::string> path = PercentDecoded(address);
  if (!path) return {};
  // "/C:/icons/a.ico" names C:/icons/a.ico where paths start at a drive.
  if (IsAbsolutePath(std::string_view(*path).substr(1))) return path->substr(1);
  return *path;
}

// Whether `path` is on another machine: a share ("\\server\share").
bool IsNetworkPath(std::string_view path) {
  return path.size() > 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1]);
}

}  // namespace

std::string LocalIconPath(std::string_view icon_file, std::string_view shortcut_path) {
  if (icon_file.empty()) return {};
  std::string path;
  if (StartsWithIgnoringAsciiCase(icon_file, "file:")) {
    path = FileAddressPath(icon_file);
  } else if (icon_file.find("://") != std::string_view::npos) {
    return {};
  } else if (IsAbsolutePath(icon_file)) {
    path = icon_file;
  } else {
    path = JoinPath(FolderOfPath(shortcut_path), icon_file);
  }
  if (path.empty() || IsNetworkPath(path) || !IsAbsolutePath(path) || !HasIconEnding(path)) {
    return {};
  }
  return NormalPath(path);
}

namespace {

// Reads icons once each, by path or by site.
class IconReader {
 public:
  IconReader(FileSystem& fs, const std::string& cache_folder)
      : fs_(fs), cache_folder_(cache_folder) {}

  const std::optional<std::string>& FromFile(const std::string& path) {
    auto [found, added] = files_.try_emplace(path);
    if (added) found->second = ReadIcon(path);
    return found->second;
  }

  const std::optional<std::string>& FromCache(std::string_view address) {
    static const std::optional<std::string> kNone;
    const std::optional<std::string> name = IconCacheName(address);
    if (cache_folder_.empty() || !name) return kNone;
    auto [found, added] = sites_.try_emplace(*name);
    if (added) {
      if (const std::optional<CachedIcon> cached = ReadCachedIcon(fs_, cache_folder_, address)) {
        found->second = IconDataAddress(cached->bytes);
      }
    }
    return found->second;
  }

 private:
  std::optional<std::string> ReadIcon(const std::string& path) {
    std::unique_ptr<WalkFolder> folder;
    if (!fs_.OpenFolder(std::string(FolderOfPath(path)), nullptr, &folder).ok()) {
      return std::nullopt;
    }
    std::string bytes;
    if (!fs_.ReadFileIn(*folder, path, kMostIconBytes, &bytes, nullptr).ok()) return std::nullopt;
    return IconDataAddress(bytes);
  }

  FileSystem& fs_;
  const std::string& cache_folder_;
  std::unordered_map<std::string, std::optional<std::string>> files_;
  std::unordered_map<std::string, std::optional<std::string>> sites_;
};

}  // namespace

std::size_t FindLinkIcons(const Catalog& catalog, FileSystem& fs, const std::string& cache_folder,
                          LinkMarks& marks) {
  IconReader reader(fs, cache_folder);
  std::size_t given = 0;
  for (std::size_t index = 1; index < catalog.size(); ++index) {
    const Catalog::Entry& entry = catalog[index];
    if (entry.kind != EntryKind::kLink || entry.address.empty()) continue;
    const std::optional<std::string>* icon = nullptr;
    if (const std::string path = LocalIconPath(entry.icon_file, catalog.PathOf(index));
        !path.empty()) {
      icon = &reader.FromFile(path);
    }
    if (icon == nullptr || !icon->has_value()) icon = &reader.FromCache(entry.address);
    if (icon->has_value()) {
      marks.SetIcon(index, **icon);
      ++given;
    }
  }
  return given;
}

}  // namespace linkloom
