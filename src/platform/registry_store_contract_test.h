#pragma once

// The rows every settings store must pass, whatever keeps its keys: each
// system's tests instantiate RegistryStoreContractTest with the stores it
// has (SQLite on Linux, the registry on Windows; memory on both), and the
// helpers the rows and the stores' own tests share.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry_store.h"

namespace linkloom::testing {

inline constexpr char kLinkloomKey[] = "Software\\Orrisdale\\Linkloom";

// A 32-bit number as its four little-endian bytes.
std::string Dword(std::uint32_t number);

std::int32_t SetBytes(RegistryStore& store, RegistryKey key, std::string_view name,
                      std::string_view bytes, std::uint32_t type = kRegString);

// Reads a whole value the way callers should: its size first, then its
// bytes, again when another process has made it longer meanwhile.
std::int32_t ReadBytes(RegistryStore& store, RegistryKey key, std::string_view name,
                       std::string* bytes, std::uint32_t* type = nullptr);

// Checks a store holding kLinkloomKey's "Folder" = "C:\Links" that may be
// read but not written: it reads, and refuses every writing right and every
// new key. Returns what is wrong, or "".
std::string ReadOnlyProblem(RegistryStore& store);

// One store's keys, opened afresh as often as a row asks, and looked at
// from outside the store.
class StoreUnderTest {
 public:
  virtual ~StoreUnderTest() = default;
  // A store over the same keys each time; null (with a failed expectation)
  // when it cannot be opened.
  virtual std::unique_ptr<RegistryStore> Open(RegistryOpenMode mode) = 0;
  // Every key below the root as its path, names spelt as kept; any order.
  virtual std::vector<std::string> KeyPaths() = 0;
  // The names of the values of the key at `path` below the root; any order.
  virtual std::vector<std::string> ValueNames(const std::string& path) = 0;
  // Deletes the key at `path` below the root from outside the store, as
  // another process would.
  virtual void DeleteKey(const std::string& path) = 0;
  // Whether names fold letters beyond ASCII (the Windows registry does).
  virtual bool FoldsOtherLetters() const { return false; }
};

struct StoreKind {
  std::string name;
  std::function<std::unique_ptr<StoreUnderTest>()> make;
};

class RegistryStoreContractTest : public ::testing::TestWithParam<StoreKind> {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens the store afresh, to see what it kept.
  void Reopen();
  RegistryKey Create(std::string_view sub_key, std::uint32_t access = kKeyAllAccess,
                     std::uint32_t* disposition = nullptr);
  // KeyPaths, sorted.
  std::vector<std::string> SortedKeyPaths();

  std::unique_ptr<StoreUnderTest> under_test_;
  std::unique_ptr<RegistryStore> store_;
};

inline void PrintTo(const StoreKind& kind, std::ostream* out) { *out << kind.name; }

// Names an instantiation's single store kind.
inline std::string StoreKindName(const ::testing::TestParamInfo<StoreKind>& info) {
  return info.param.name;
}

}  // namespace linkloom::testing
