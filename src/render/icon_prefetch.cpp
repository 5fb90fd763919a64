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

void IconPrefetch::Note(const std::vector<ShortcutText>& texts) {
  std::vector<std::string> names;
  for (const ShortcutText& text : texts) {
    if (text.target.empty()) continue;
    std::optional<std::string> name = IconCacheName(text.target);
    if (name && std::find(names.begin(), names.end(), *name) == names.end()) {
      names.push_back(std::move(*name));
    }
  }
  if (names.empty() || Folder() == nullptr) return;
  {
    // Each entry is queued by the first reader to come to it.
    const std::lock_guard lock(mutex_);
    for (std::string& name : names) {
      if (entries_.try_emplace(name).second) waiting_.push_back(std::move(name));
    }
  }
}

void IconPrefetch::Read(FileBatchReader& batch) {
  if (Folder() == nullptr) return;
  // One reader at a time reads what is queued, while the others go on with
  // the shortcuts: the cache is one folder, and many threads opening files
  // in one folder at once mostly wait on each other in the kernel. A reader
  // that finds another at it leaves it the entries it queued; the one at it
  // looks for more once it has let go, so that none is left behind.
  for (;;) {
    std::unique_lock reading(reading_, std::try_to_lock);
    if (!reading.owns_lock()) return;
    while (ReadWaiting(batch)) {
    }
    reading.unlock();
    const std::lock_guard lock(mutex_);
    if (waiting_.empty()) return;
  }
}

bool IconPrefetch::ReadWaiting(FileBatchReader& batch) {
  std::vector<std::string> names;
  {
    const std::lock_guard lock(mutex_);
    names.swap(waiting_);
  }
  if (names.empty()) return false;
  std::vector<BatchFile> files(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    files[i].name = names[i].c_str();
    files[i].most_bytes = kMostIconBytes;
  }
  batch.Read(*folder_, files);
  // What the batch did not take is read the ordinary way, as FindLinkIcons
  // would: an entry that cannot be read so (none for the site) has no icon.
  std::vector<std::optional<std::string>> icons(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (files[i].read || fs_.ReadFileIn(*folder_, JoinPath(cache_folder_, names[i]), kMostIconBytes,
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
  return true;
}

std::optional<std::string>* IconPrefetch::Find(const std::string& name) {
  const auto found = entries_.find(name);
  return found == entries_.end() || !found->second.read ? nullptr : &found->second.icon;
}

}  // namespace linkloom
