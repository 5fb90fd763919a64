/*
 * Keeps the keys as one tree of shared nodes behind a single mutex, while each store opened on it
 * has its own table of handles, a handle being a node and the rights it was opened with. A call
 * finds its handle, checks the rights and the arguments, and reads or changes nodes only under the
 * mutex. The mutex does not cover the handle table in every call, so one store serves one thread
 * at a time. Deleting unlinks a subtree and marks its nodes, since open handles keep them alive.
 */
#include "platform/registry_store_memory.h"

#include <map>
#include <mutex>
#include <unordered_map>

#include "platform/ascii.h"
#include "platform/registry_store_rules.h"

namespace linkloom {
namespace memory_store {

struct Value {
  std::string name;  // as first set
  std::uint32_t type = 0;
  std::string bytes;
};

// Names are looked up by their ASCII-lowered form.
struct Key {
  std::string name;  // as first made
  std::map<std::string, Value> values;
  std::map<std::string, std::shared_ptr<Key>> children;
  // Set once the key is out of the tree; a handle still holding the node has no other way to tell.
  bool deleted = false;
};

struct Tree {
  std::mutex mutex;  // held through each call, as a store file's lock would be
  // Has no name and is never marked deleted, because DeleteKey refuses an empty path.
  std::shared_ptr<Key> root = std::make_shared<Key>();
};

namespace {

using registry_rules::CopyOut;
using registry_rules::HasNul;
using registry_rules::kWritingRights;
using registry_rules::SplitKeyPath;
using KeyPath = std::vector<std::string_view>;

// The key `names` lead to from `from`, or null; *parent (may be null) is
// the key above it.
std::shared_ptr<Key> Follow(std::shared_ptr<Key> from, const KeyPath& names,
                            std::shared_ptr<Key>* parent = nullptr) {
  for (const std::string_view name : names) {
    // Set before the lookup, so after a miss it is the last key reached. With no names it is left
    // untouched and `from` itself is returned.
    if (parent != nullptr) *parent = from;
    const auto child = from->children.find(AsciiLowered(name));
    if (child == from->children.end()) return nullptr;
    from = child->second;
  }
  return from;
}

// Goes through the whole subtree because a handle may hold a key far below the one removed. The
// caller holds the mutex.
void MarkDeleted(Key& key) {
  key.deleted = true;
  for (auto& [lowered, child] : key.children) MarkDeleted(*child);
}

void AddPaths(const Key& key, const std::string& prefix, std::vector<std::string>* paths) {
  for (const auto& [lowered, child] : key.children) {
    paths->push_back(prefix + child->name);
    // The prefix is a new string, so it stays valid when the deeper calls make the vector grow. A
    // key comes before those below it: "Software", then "Software\Orrisdale".
    AddPaths(*child, paths->back() + "\\", paths);
  }
}

class MemoryRegistryStore : public RegistryStore {
 public:
  MemoryRegistryStore(std::shared_ptr<Tree> tree, bool read_only)
      : tree_(std::move(tree)), read_only_(read_only) {}

  std::int32_t CreateKey(RegistryKey root, std::string_view sub_key, std::uint32_t access,
                         RegistryKey* key, std::uint32_t* disposition) override;
  std::int32_t OpenKey(RegistryKey root, std::string_view sub_key, std::uint32_t access,
                       RegistryKey* key) override;
  std::int32_t QueryValue(RegistryKey key, std::string_view name, std::uint32_t* type,
                          unsigned char* data, std::uint32_t* size) override;
  std::int32_t SetValue(RegistryKey key, std::string_view name, std::uint32_t type,
                        const unsigned char* data, std::uint32_t size) override;
  std::int32_t CloseKey(RegistryKey key) override;

 private:
  struct Handle {
    std::shared_ptr<Key> key;
    std::uint32_t access;
  };

  const Handle* Find(RegistryKey key) const;
  RegistryKey Issue(Handle handle);
  // The checks CreateKey and OpenKey share; *parent is the handle's key.
  std::int32_t BeginOpen(RegistryKey root, std::string_view sub_key, std::uint32_t access,
                         KeyPath* names, std::shared_ptr<Key>* parent) const;

  std::shared_ptr<Tree> tree_;
  bool read_only_;
  // Declared after tree_, which its initializer reads. All access bits are set, so a rights check
  // on the root never fails and read_only_ must be tested besides.
  Handle root_{tree_->root, ~0u};
  std::unordered_map<RegistryKey, Handle> handles_;
  RegistryKey next_handle_ = 1;
};

const MemoryRegistryStore::Handle* MemoryRegistryStore::Find(RegistryKey key) const {
  if (key == kHkeyLocalMachine) return &root_;
  const auto it = handles_.find(key);
  return it == handles_.end() ? nullptr : &it->second;
}

RegistryKey MemoryRegistryStore::Issue(Handle handle) {
  // Passes over 0, which CreateKey and OpenKey leave in *key on failure, the root's fixed number,
  // and numbers still open.
  while (next_handle_ == 0 || next_handle_ == kHkeyLocalMachine || handles_.count(next_handle_)) {
    ++next_handle_;
  }
  handles_.emplace(next_handle_, std::move(handle));
  return next_handle_++;
}

// Called with the mutex held, as it reads the deleted mark. The order of the checks decides which
// error wins: a malformed path under a deleted key gives kErrorInvalidParameter, and a read-only
// store refuses writing rights whether or not the key exists.
std::int32_t MemoryRegistryStore::BeginOpen(RegistryKey root, std::string_view sub_key,
                                            std::uint32_t access, KeyPath* names,
                                            std::shared_ptr<Key>* parent) const {
  const Handle* handle = Find(root);
  if (handle == nullptr) return kErrorInvalidHandle;
  if (!SplitKeyPath(sub_key, names)) return kErrorInvalidParameter;
  if ((access & kWritingRights) != 0 && read_only_) return kErrorAccessDenied;
  if (handle->key->deleted) return kErrorKeyDeleted;
  *parent = handle->key;
  return kErrorSuccess;
}

std::int32_t MemoryRegistryStore::CreateKey(RegistryKey root, std::string_view sub_key,
                                            std::uint32_t access, RegistryKey* key,
                                            std::uint32_t* disposition) {
  if (key == nullptr) return kErrorInvalidParameter;
  *key = 0;
  const std::lock_guard lock(tree_->mutex);
  KeyPath names;
  std::shared_ptr<Key> at;
  const std::int32_t error = BeginOpen(root, sub_key, access, &names, &at);
  if (error != kErrorSuccess) return error;
  // Becomes kCreatedNewKey when at least one key on the path had to be made. An empty path makes
  // none and gives another handle to the same key.
  std::uint32_t outcome = kOpenedExistingKey;
  for (const std::string_view name : names) {
    // Finds the child or adds a null entry in one lookup. A new entry must be filled or erased
    // before returning, since the tree walks follow every child pointer. A read-only store stops
    // at the first missing name, so it leaves nothing behind.
    auto [child, made] = at->children.try_emplace(AsciiLowered(name));
    if (made && read_only_) {
      at->children.erase(child);
      return kErrorAccessDenied;
    }
    if (made) {
      child->second = std::make_shared<Key>();
      child->second->name = std::string(name);
      outcome = kCreatedNewKey;
    }
    at = child->second;
  }
  *key = Issue({at, access});
  if (disposition != nullptr) *disposition = outcome;
  return kErrorSuccess;
}

std::int32_t MemoryRegistryStore::OpenKey(RegistryKey root, std::string_view sub_key,
                                          std::uint32_t access, RegistryKey* key) {
  if (key == nullptr) return kErrorInvalidParameter;
  *key = 0;
  const std::lock_guard lock(tree_->mutex);
  KeyPath names;
  std::shared_ptr<Key> at;
  const std::int32_t error = BeginOpen(root, sub_key, access, &names, &at);
  if (error != kErrorSuccess) return error;
  at = Follow(at, names);
  if (at == nullptr) return kErrorFileNotFound;
  *key = Issue({at, access});
  return kErrorSuccess;
}

std::int32_t MemoryRegistryStore::QueryValue(RegistryKey key, std::string_view name,
                                             std::uint32_t* type, unsigned char* data,
                                             std::uint32_t* size) {
  const Handle* handle = Find(key);
  if (handle == nullptr) return kErrorInvalidHandle;
  if ((handle->access & kKeyQueryValue) == 0) return kErrorAccessDenied;
  if (HasNul(name) || (data != nullptr && size == nullptr)) return kErrorInvalidParameter;
  const std::lock_guard lock(tree_->mutex);
  // Checked under the mutex, because another store on the same tree may delete the key at any
  // moment before it.
  if (handle->key->deleted) return kErrorKeyDeleted;
  const auto value = handle->key->values.find(AsciiLowered(name));
  if (value == handle->key->values.end()) return kErrorFileNotFound;
  // Given whatever CopyOut returns.
  if (type != nullptr) *type = value->second.type;
  return CopyOut(value->second.bytes, data, size);
}

std::int32_t MemoryRegistryStore::SetValue(RegistryKey key, std::string_view name,
                                           std::uint32_t type, const unsigned char* data,
                                           std::uint32_t size) {
  const Handle* handle = Find(key);
  if (handle == nullptr) return kErrorInvalidHandle;
  // The root's handle carries every right even in a read-only store, hence the second test.
  if ((handle->access & kKeySetValue) == 0 || read_only_) return kErrorAccessDenied;
  if (HasNul(name) || (data == nullptr && size > 0)) return kErrorInvalidParameter;
  const std::lock_guard lock(tree_->mutex);
  if (handle->key->deleted) return kErrorKeyDeleted;
  // Finds the value or adds an empty one. Setting "Folder" and then "FOLDER" changes one value,
  // which keeps the name "Folder".
  Value& value = handle->key->values[AsciiLowered(name)];
  if (value.name.empty()) value.name = std::string(name);
  value.type = type;
  // With size 0 `data` may be null, and a string must not be built from a null pointer.
  value.bytes = size == 0 ? std::string() : std::string(reinterpret_cast<const char*>(data), size);
  return kErrorSuccess;
}

// The root is not in the table, so closing it succeeds and changes nothing. Closing another handle
// twice gives kErrorInvalidHandle the second time. A deleted key is freed when its last handle
// goes.
std::int32_t MemoryRegistryStore::CloseKey(RegistryKey key) {
  if (key == kHkeyLocalMachine) return kErrorSuccess;
  return handles_.erase(key) == 1 ? kErrorSuccess : kErrorInvalidHandle;
}

}  // namespace
}  // namespace memory_store

MemoryRegistry::MemoryRegistry() : tree_(std::make_shared<memory_store::Tree>()) {}

std::unique_ptr<RegistryStore> MemoryRegistry::Open(RegistryOpenMode mode) const {
  // Handle numbers start at 1 in each store, so a number means nothing to a store other than the
  // one that gave it.
  return std::make_unique<memory_store::MemoryRegistryStore>(tree_,
                                                             mode == RegistryOpenMode::kReadOnly);
}

bool MemoryRegistry::DeleteKey(std::string_view path) {
  std::vector<std::string_view> names;
  if (!registry_rules::SplitKeyPath(path, &names) || names.empty()) return false;
  const std::lock_guard lock(tree_->mutex);
  std::shared_ptr<memory_store::Key> parent;
  // This pointer keeps the key alive after the erase below, so that it can still be marked.
  // `parent` is set whenever a key is found, as `names` is not empty.
  const std::shared_ptr<memory_store::Key> key = memory_store::Follow(tree_->root, names, &parent);
  if (key == nullptr) return false;
  parent->children.erase(AsciiLowered(names.back()));
  memory_store::MarkDeleted(*key);
  return true;
}

std::vector<std::string> MemoryRegistry::KeyPaths() const {
  const std::lock_guard lock(tree_->mutex);
  std::vector<std::string> paths;
  memory_store::AddPaths(*tree_->root, "", &paths);
  return paths;
}

std::vector<std::string> MemoryRegistry::ValueNames(std::string_view path) const {
  std::vector<std::string_view> names;
  std::vector<std::string> value_names;
  if (!registry_rules::SplitKeyPath(path, &names)) return value_names;
  const std::lock_guard lock(tree_->mutex);
  const std::shared_ptr<memory_store::Key> key = memory_store::Follow(tree_->root, names);
  if (key == nullptr) return value_names;
  for (const auto& [lowered, value] : key->values) value_names.push_back(value.name);
  return value_names;
}

std::unique_ptr<RegistryStore> MakeMemoryRegistryStore() {
  // The temporary registry goes at once; the store's share of the tree keeps the keys.
  return MemoryRegistry().Open(RegistryOpenMode::kReadWrite);
}

}  // namespace linkloom
