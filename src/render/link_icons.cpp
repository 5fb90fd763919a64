#include "render/link_icons.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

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

// Whether `path` starts at a drive ("C:\icons\a.ico", "C:a.ico") where
// paths do not: a Windows shortcut's icon read on another system, which no
// folder of this one holds.
bool IsOtherSystemsDrivePath(std::string_view path) {
  const char drive = AsciiLower(path.empty() ? '\0' : path[0]);
  return path.size() >= 2 && drive >= 'a' && drive <= 'z' && path[1] == ':' &&
         !IsAbsolutePath(path);
}

// Whether `path` is on another machine: a share ("\\server\share").
bool IsNetworkPath(std::string_view path) {
  return path.size() > 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1]);
}

}  // namespace

namespace {

// LocalIconPath, with the shortcut's path asked of `shortcut_path` only
// when the icon file's path is relative to it.
template <typename ShortcutPath>
std::string LocalIconPathFrom(std::string_view icon_file, const ShortcutPath& shortcut_path) {
  if (icon_file.empty() || !HasIconEnding(icon_file)) return {};
  std::string path;
  if (StartsWithIgnoringAsciiCase(icon_file, "file:")) {
    path = FileAddressPath(icon_file);
  } else if (icon_file.find("://") != std::string_view::npos) {
    return {};
  } else if (IsOtherSystemsDrivePath(icon_file)) {
    return {};
  } else if (IsAbsolutePath(icon_file)) {
    path = icon_file;
  } else {
    path = JoinPath(FolderOfPath(shortcut_path()), icon_file);
  }
  if (path.empty() || IsNetworkPath(path) || !IsAbsolutePath(path) || !HasIconEnding(path)) {
    return {};
  }
  return NormalPath(path);
}

}  // namespace

std::string LocalIconPath(std::string_view icon_file, std::string_view shortcut_path) {
  return LocalIconPathFrom(icon_file, [shortcut_path] { return shortcut_path; });
}

namespace {

// Cache entries read at once: enough to keep the device busy, few enough
// that a batch's bytes stay small.
constexpr std::size_t kEntriesABatch = 64;

// Reads icons once each: a shortcut's own icon file by its path, the
// cache's by site, many entries at once.
class IconReader {
 public:
  IconReader(FileSystem& fs, const std::string& cache_folder)
      : fs_(fs), cache_folder_(cache_folder) {}

  const std::optional<std::string>& FromFile(const std::string& path) {
    auto [found, added] = files_.try_emplace(path);
    if (added) found->second = ReadIcon(path);
    return found->second;
  }

  // Reads the cache's entries named `names`, kept by their place in it,
  // but for those `prefetched` read already, which are taken from it.
  void ReadSites(const std::vector<std::string>& names, IconPrefetch* prefetched) {
    sites_.assign(names.size(), std::nullopt);
    std::vector<std::size_t> unread;
    for (std::size_t i = 0; i < names.size(); ++i) {
      std::optional<std::string>* icon = prefetched ? prefetched->Find(names[i]) : nullptr;
      if (icon != nullptr) {
        sites_[i] = std::move(*icon);
      } else {
        unread.push_back(i);
      }
    }
    if (unread.empty() || cache_folder_.empty() ||
        !fs_.OpenFolder(cache_folder_, nullptr, &cache_).ok()) {
      return;
    }
    const std::unique_ptr<FileBatchReader> batch = fs_.NewBatchReader(kEntriesABatch);
    std::vector<BatchFile> files;
    for (std::size_t start = 0; start < unread.size(); start += kEntriesABatch) {
      files.clear();
      const std::size_t end = std::min(unread.size(), start + kEntriesABatch);
      for (std::size_t i = start; i < end; ++i) {
        BatchFile& file = files.emplace_back();
        file.name = names[unread[i]].c_str();
        file.most_bytes = kMostIconBytes;
      }
      batch->Read(*cache_, files);
      for (std::size_t i = start; i < end; ++i) TakeSite(files[i - start], sites_[unread[i]]);
    }
  }

  // The icon ReadSites read for the site numbered `site`.
  const std::optional<std::string>& FromCache(std::size_t site) const { return sites_[site]; }

 private:
  // Keeps the icon of an entry the batch read, or reads it the ordinary
  // way when it did not (the batch leaves alone what it cannot take whole).
  void TakeSite(BatchFile& file, std::optional<std::string>& icon) {
    if (!file.read && !fs_.ReadFileIn(*cache_, JoinPath(cache_folder_, file.name), kMostIconBytes,
                                      &file.bytes, nullptr)
                           .ok()) {
      return;
    }
    icon = IconDataAddress(file.bytes);
  }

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
  std::vector<std::optional<std::string>> sites_;  // by the site's number
  std::unique_ptr<WalkFolder> cache_;
};

// Where a link's icon is to come from: its own file's, when it has one, else
// its site's entry in the cache.
struct IconSource {
  std::size_t entry = 0;
  const std::optional<std::string>* own = nullptr;  // null when none is named
  std::optional<std::size_t> site;                  // the cache entry's, by number
};

// The cache entries' names of the links' sites, each once, numbered: a
// site is named once for all the links that share its address's start.
class SiteNames {
 public:
  explicit SiteNames(std::size_t links) { numbers_.reserve(links); }

  std::optional<std::size_t> NumberOf(std::string_view address) {
    const std::size_t scheme = address.find("://");
    const std::string_view start =
        scheme == std::string_view::npos
            ? address
            : address.substr(0, std::min(address.find_first_of("/?#", scheme + 3), address.size()));
    const auto [found, added] = numbers_.try_emplace(start);
    if (!added) return found->second;
    if (std::optional<std::string> name = IconCacheName(address)) {
      const auto [known, fresh] = by_name_.try_emplace(*name, names_.size());
      if (fresh) names_.push_back(std::move(*name));
      found->second = known->second;
    }
    return found->second;
  }
  const std::vector<std::string>& names() const { return names_; }

 private:
  std::unordered_map<std::string_view, std::optional<std::size_t>> numbers_;  // views of addresses
  std::unordered_map<std::string, std::size_t> by_name_;
  std::vector<std::string> names_;
};

}  // namespace

std::size_t FindLinkIcons(const Catalog& catalog, FileSystem& fs, const std::string& cache_folder,
                          LinkMarks& marks, IconPrefetch* prefetched) {
  IconReader reader(fs, cache_folder);
  std::vector<IconSource> sources;
  sources.reserve(catalog.size());
  SiteNames sites(catalog.size());
  for (std::size_t index = 1; index < catalog.size(); ++index) {
    const Catalog::Entry& entry = catalog[index];
    if (entry.kind != EntryKind::kLink || entry.address.empty()) continue;
    IconSource source;
    source.entry = index;
    if (const std::string path =
            LocalIconPathFrom(entry.icon_file, [&] { return catalog.PathOf(index); });
        !path.empty()) {
      source.own = &reader.FromFile(path);
    }
    if (source.own == nullptr || !source.own->has_value()) {
      source.site = sites.NumberOf(entry.address);
    }
    sources.push_back(std::move(source));
  }
  reader.ReadSites(sites.names(), prefetched);
  // Each icon read is numbered once: a site's by the site's number, a file's
  // by the one place the reader keeps it in.
  std::vector<std::optional<std::size_t>> site_numbers(sites.names().size());
  std::unordered_map<const std::optional<std::string>*, std::optional<std::size_t>> file_numbers;
  std::size_t given = 0;
  for (const IconSource& source : sources) {
    const std::optional<std::string>* icon =
        source.site ? &reader.FromCache(*source.site) : source.own;
    if (icon == nullptr || !icon->has_value()) continue;
    std::optional<std::size_t>& number =
        source.site ? site_numbers[*source.site] : file_numbers.try_emplace(icon).first->second;
    if (!number) number = marks.AddIcon(**icon);
    marks.SetIconNumber(source.entry, *number);
    ++given;
  }
  return given;
}

}  // namespace linkloom
