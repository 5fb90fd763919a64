#pragma once

// The settings store held in memory, with the contract of registry_store.h
// and no file or system call behind it: the stand-in a settings session
// works on when the real store cannot be used, and a store for tests. Its
// keys live in a MemoryRegistry, and every store opened on one sees the same
// keys, as processes that open one store file do; stores on one registry may
// serve different threads.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry_store.h"

namespace linkloom {

namespace memory_store {
struct Tree;
}

class MemoryRegistry {
 public:
  MemoryRegistry();

  // A store over these keys; it keeps them alive after this object has
  // gone. With kReadOnly every writing right, every value set and every key
  // that would have to be made is refused with 5.
  std::unique_ptr<RegistryStore> Open(RegistryOpenMode mode) const;

  // Removes the key at `path` below the root, and everything below it, as
  // another process might; calls through handles to them then give 1018.
  // False when there is no such key.
  bool DeleteKey(std::string_view path);

  // Every key below the root as its path from the root, names spelt as
  // first made, in the order of their lowered names.
  std::vector<std::string> KeyPaths() const;

  // The names of the values of the key at `path` ("" for the root), spelt
  // as first set; none when there is no such key.
  std::vector<std::string> ValueNames(std::string_view path) const;

 private:
  std::shared_ptr<memory_store::Tree> tree_;
};

// A writable store over keys of its own.
std::unique_ptr<RegistryStore> MakeMemoryRegistryStore();

}  // namespace linkloom
