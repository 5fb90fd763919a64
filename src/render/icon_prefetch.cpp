#include "render/icon_prefetch.h"

#include <algorithm>
#include <utility>

#include "platform/path_text.h"
#include "render/icon_cache.h"
#include "render/icon_image.h"

namespace linkloom {

IconPrefetch::IconPrefetch(FileSystem& fs, std::string cache_folder)
    : fs_(fs), cache_folder_(std::move(cache_folder)) {}

const WalkFolder* IconPrefetch::Folder() {
  std::call_once(opening_, [this] {
    if (!cache_folder_.empty() && !fs_.OpenFolder(cache_folder_, nullptr, &folder_).ok()) {
      folder_.reset();
    }
  });
  return folder_.get();
}

void IconPrefetch::Read(const std::vector<ShortcutText>& texts, FileBatchReader& batch) {
  std::vector<std::string> names;
  for (const ShortcutText& text : texts) {
    if (text.target.empty()) continue;
    std::optional<std::string> name = IconCacheName(text.target);
    if (name && std::find(names.begin(), names.end(), *name) == names.end()) {
      names.push_back(std::move(*name));
    }
  }
  if (names.empty()) return;
  const WalkFolder* folder = Folder();
  if (folder == nullptr) return;
  {
    // Each entry is read by the first reader to come to it.
    const std::lock_guard lock(mutex_);
    std::erase_if(names, [this](const std::string& name) {
      return !entries_.try_emplace(name).second;
    });
  }
  if (names.empty()) return;
  std::vector<BatchFile> files(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    files[i].name = names[i].c_str();
    files[i].most_bytes = kMostIconBytes;
  }
  batch.Read(*folder, files);
  // What the batch did not take is read the ordinary way, as FindLinkIcons
  // would: an entry that cannot be read so (none for the site) has no icon.
  std::vector<std::optional<std::string>> icons(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i].read || fs_.ReadFileIn(*folder, JoinPath(cache_folder_, names[i]), kMostIconBytes,
                                        &files[i].bytes, nullptr)
                             .ok()) {
      icons[i] = IconDataAddress(files[i].bytes);
    }
  }
  const std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < files.size(); ++i) {
    Entry& entry = entries_[names[i]];
    entry.read = true;
    entry.icon = std::move(icons[i]);
  }
}

const std::optional<std::string>* IconPrefetch::Find(const std::string& name) const {
  const auto found = entries_.find(name);
  return found == entries_.end() || !found->second.read ? nullptr : &found->second.icon;
}

}  // namespace linkloom
