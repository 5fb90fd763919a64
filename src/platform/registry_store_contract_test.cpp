/*
 * Holds a RegistryStore to its contract, running each test against the store that the test
 * parameter makes. The fixture opens that store as store_ for the calls being checked and uses
 * under_test_ to look at, or delete, keys from outside it. Byte-string helpers wrap the
 * pointer-and-size calls, and Create makes the keys that most tests begin with. The memory store
 * is registered at the end as one kind to run.
 */
#include "platform/registry_store_contract_test.h"

#include <algorithm>
#include <set>

#include "platform/registry_store_memory.h"

namespace linkloom::testing {

// Lays the number out lowest byte first whatever the machine's own order: 0x12345678 becomes 78 56
// 34 12.
std::string Dword(std::uint32_t number) {
  const char bytes[] = {static_cast<char>(number), static_cast<char>(number >> 8),
                        static_cast<char>(number >> 16), static_cast<char>(number >> 24)};
  return std::string(bytes, 4);
}

// The size comes from the view, not from a terminator, so NUL bytes inside or at the end are
// stored too.
std::int32_t SetBytes(RegistryStore& store, RegistryKey key, std::string_view name,
                      std::string_view bytes, std::uint32_t type) {
  return store.SetValue(key, name, type, reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<std::uint32_t>(bytes.size()));
}

// Asks for the size first, then reads into a buffer of that size. When the first question fails,
// *bytes is left as it was.
std::int32_t ReadBytes(RegistryStore& store, RegistryKey key, std::string_view name,
                       std::string* bytes, std::uint32_t* type) {
  std::uint32_t size = 0;
  std::int32_t error = store.QueryValue(key, name, type, nullptr, &size);
  if (error != kErrorSuccess) return error;
  // The value may grow between the two calls. The store then answers 234 and puts the new size
  // into `size`, so the next round has room for it.
  do {
    // data() is not null even for an empty string, so a value of size 0 is still read and not
    // taken for another question about its size.
    bytes->assign(size, '\0');
    error =
        store.QueryValue(key, name, type, reinterpret_cast<unsigned char*>(bytes->data()), &size);
  } while (error == kErrorMoreData);
  // The value may also have shrunk since its size was asked; this drops the unused zeros.
  if (error == kErrorSuccess) bytes->resize(size);
  return error;
}

// Returns the first broken rule in words, or "" when all hold. The store must already hold
// kLinkloomKey with "Folder" set to "C:\Links", and must have been opened read-only.
std::string ReadOnlyProblem(RegistryStore& store) {
  RegistryKey key = 0;
  std::string bytes;
  if (store.OpenKey(kHkeyLocalMachine, kLinkloomKey, kKeyRead, &key) != 0) return "open key";
  if (ReadBytes(store, key, "Folder", &bytes) != 0 || bytes != "C:\\Links") return "read";
  if (SetBytes(store, key, "Folder", "x") != kErrorAccessDenied) return "set a value";
  // Each of these includes at least one writing right. 0x3F is all six single rights together, and
  // kKeyAllAccess contains the same six bits.
  for (const std::uint32_t access :
       {kKeySetValue, kKeyCreateSubKey, kKeyCreateLink, 0x3Fu, kKeyAllAccess}) {
    const std::string what = " with access " + std::to_string(access);
    // 77 is a marker that a refused call has to overwrite with 0; starting from 0 would hide a
    // call that leaves *key alone.
    key = 77;
    if (store.OpenKey(kHkeyLocalMachine, kLinkloomKey, access, &key) != kErrorAccessDenied ||
        key != 0) {
      return "open key" + what;
    }
    key = 77;
    if (store.CreateKey(kHkeyLocalMachine, kLinkloomKey, access, &key, nullptr) !=
            kErrorAccessDenied ||
        key != 0) {
      return "create key" + what;
    }
  }
  // kKeyRead holds no writing right, so the refusal here can only come from the key having to be
  // made.
  if (store.CreateKey(kHkeyLocalMachine, "Software\\New", kKeyRead, &key, nullptr) !=
      kErrorAccessDenied) {
    return "create a new key for reading";
  }
  std::uint32_t disposition = 0;
  // Creating a key that exists changes nothing, so it has to work in a read-only store when only
  // reading rights are asked for.
  if (store.CreateKey(kHkeyLocalMachine, kLinkloomKey, kKeyRead, &key, &disposition) != 0 ||
      disposition != kOpenedExistingKey) {
    return "create an existing key for reading";
  }
  // The root handle is never opened with chosen rights, so the refusal must come from the store's
  // mode.
  if (SetBytes(store, kHkeyLocalMachine, "Folder", "x") != kErrorAccessDenied) {
    return "set a value on the root";
  }
  return "";
}

// The store under test has to exist before it can open anything. A failed assertion ends the
// set-up here, before a null pointer is used.
void RegistryStoreContractTest::SetUp() {
  under_test_ = GetParam().make();
  ASSERT_NE(under_test_, nullptr);
  store_ = under_test_->Open(RegistryOpenMode::kReadWrite);
  ASSERT_NE(store_, nullptr);
}

// The open store goes first, while the object that opened it is still there.
void RegistryStoreContractTest::TearDown() {
  store_.reset();
  under_test_.reset();
}

// Closes the store before opening it again, so what is read afterwards comes from what was kept,
// not from the old object. Handles issued before this call belong to the old object and must not
// be used on the new one.
void RegistryStoreContractTest::Reopen() {
  store_.reset();
  store_ = under_test_->Open(RegistryOpenMode::kReadWrite);
  ASSERT_NE(store_, nullptr);
}

RegistryKey RegistryStoreContractTest::Create(std::string_view sub_key, std::uint32_t access,
                                              std::uint32_t* disposition) {
  RegistryKey key = 0;
  // A fatal assertion needs a function returning void, so a failure is only recorded here and the
  // caller goes on with the key it got.
  EXPECT_EQ(store_->CreateKey(kHkeyLocalMachine, sub_key, access, &key, disposition), 0);
  return key;
}

// The order in which keys are listed is not part of the contract, so tests compare sorted lists.
std::vector<std::string> RegistryStoreContractTest::SortedKeyPaths() {
  std::vector<std::string> paths = under_test_->KeyPaths();
  std::sort(paths.begin(), paths.end());
  return paths;
}

namespace {

using Paths = std::vector<std::string>;

TEST_P(RegistryStoreContractTest, ValuesKeepTheirTypeAndExactBytes) {
  struct Row {
    std::string name;
    std::uint32_t type;
    std::string bytes;
  };
  // Strings with a NUL state their length, since the literal would otherwise end there:
  // "links.htm" and its NUL make 10. "Words" is written in two pieces because the "e" after \x9F
  // would be read as one more hex digit.
  const Row rows[] = {
      {"Folder", kRegString, "C:\\Links"},
      {"Page", kRegString, std::string("links.htm\0", 10)},  // trailing NUL kept
      {"Empty", kRegString, ""},
      {"Words", kRegString,
       "Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x82\xAC \xF0\x9F\x94\x97"},
      {"Count", kRegDword, Dword(0x12345678)},
      {"Blob", kRegBinary, std::string("\x00\xFF\x00\x80", 4)},
      {"", kRegString, "the default value"},
      {"Odd type", 0x7FFF0011, "x"},
  };
  const RegistryKey key = Create(kLinkloomKey);
  for (const Row& row : rows) ASSERT_EQ(SetBytes(*store_, key, row.name, row.bytes, row.type), 0);
  // Everything is read back through a newly opened store, so values that lived only in the first
  // object would be found missing.
  Reopen();
  RegistryKey reopened = 0;
  ASSERT_EQ(store_->OpenKey(kHkeyLocalMachine, kLinkloomKey, kKeyQueryValue, &reopened), 0);
  for (const Row& row : rows) {
    // Old text in the buffer shows that reading the empty value really empties it.
    std::string bytes = "stale";
    std::uint32_t type = 0;
    EXPECT_EQ(ReadBytes(*store_, reopened, row.name, &bytes, &type), 0) << row.name;
    EXPECT_EQ(type, row.type) << row.name;
    EXPECT_EQ(bytes, row.bytes) << row.name;
  }
}

TEST_P(RegistryStoreContractTest, SettingAValueReplacesItsTypeAndData) {
  const RegistryKey key = Create(kLinkloomKey);
  std::string bytes;
  std::uint32_t type = 0;
  ASSERT_EQ(SetBytes(*store_, key, "Depth", "a long string value"), 0);
  // The new value is shorter and of another type, so leftovers of the old text or its type would
  // show.
  ASSERT_EQ(SetBytes(*store_, key, "Depth", Dword(3), kRegDword), 0);
  EXPECT_EQ(ReadBytes(*store_, key, "Depth", &bytes, &type), 0);
  EXPECT_EQ(type, kRegDword);
  EXPECT_EQ(bytes, Dword(3));
  // Null data is allowed with size 0 and stores an empty value; with size 1, as below, there is
  // nothing to copy from and the answer is 87.
  ASSERT_EQ(store_->SetValue(key, "Depth", kRegString, nullptr, 0), 0);
  EXPECT_EQ(ReadBytes(*store_, key, "Depth", &bytes, &type), 0);
  EXPECT_EQ(type, kRegString);
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(store_->SetValue(key, "Depth", kRegString, nullptr, 1), kErrorInvalidParameter);
}

TEST_P(RegistryStoreContractTest, MissingKeysAndValuesAreNotFound) {
  const RegistryKey linkloom = Create(kLinkloomKey);
  const RegistryKey other = Create("Software\\Other");
  ASSERT_EQ(SetBytes(*store_, linkloom, "Folder", "C:\\Links"), 0);
  std::string bytes;
  EXPECT_EQ(ReadBytes(*store_, linkloom, "Missing", &bytes), kErrorFileNotFound);
  EXPECT_EQ(ReadBytes(*store_, other, "Folder", &bytes), kErrorFileNotFound);  // another key's
  EXPECT_EQ(ReadBytes(*store_, kHkeyLocalMachine, "Folder", &bytes), kErrorFileNotFound);
  // The third path exists only below Software. It must not be found from the root, as paths start
  // at the handle's key and are not searched for deeper down.
  for (const char* missing : {"Software\\Orrisdale\\Linkloom\\Deeper", "Software\\Missing",
                              "Orrisdale\\Linkloom", "Nothing"}) {
    RegistryKey key = 77;
    EXPECT_EQ(store_->OpenKey(kHkeyLocalMachine, missing, kKeyRead, &key), kErrorFileNotFound)
        << missing;
    EXPECT_EQ(key, 0u) << missing;
  }
}

TEST_P(RegistryStoreContractTest, CreatingMakesEveryMissingKeyOnThePathOnce) {
  std::uint32_t disposition = 0;
  const RegistryKey created = Create(kLinkloomKey, kKeyAllAccess, &disposition);
  EXPECT_EQ(disposition, kCreatedNewKey);
  RegistryKey key = 0;
  EXPECT_EQ(store_->OpenKey(kHkeyLocalMachine, "Software\\Orrisdale", kKeyRead, &key), 0);
  // One variable is both the parent handle and the result. The handle is passed by value, so the
  // store has it before the new one is written.
  EXPECT_EQ(store_->CreateKey(key, "Linkloom", kKeyAllAccess, &key, &disposition), 0);
  EXPECT_EQ(disposition, kOpenedExistingKey);
  ASSERT_EQ(SetBytes(*store_, created, "Folder", "C:\\Links"), 0);
  std::string bytes;
  EXPECT_EQ(ReadBytes(*store_, key, "Folder", &bytes), 0);  // the same key
  // One call made all three levels, and the later opening and creating added none.
  EXPECT_EQ(SortedKeyPaths(), (Paths{"Software", "Software\\Orrisdale", kLinkloomKey}));
}

TEST_P(RegistryStoreContractTest, NamesIgnoreTheCaseOfAsciiLettersAndKeepTheFirstSpelling) {
  const RegistryKey key = Create(kLinkloomKey);
  std::uint32_t disposition = 0;
  Create("SOFTWARE\\orrisdale\\LINKLOOM", kKeyAllAccess, &disposition);
  EXPECT_EQ(disposition, kOpenedExistingKey);
  // The two names differ only in the case of a letter outside ASCII. The first is new in either
  // kind of store; the second is new only where such letters are told apart.
  Create("Software\\\xC3\x84rger", kKeyAllAccess, &disposition);  // "Ä"
  EXPECT_EQ(disposition, kCreatedNewKey);
  Create("Software\\\xC3\xA4rger", kKeyAllAccess, &disposition);  // "ä"
  const bool folds = under_test_->FoldsOtherLetters();
  EXPECT_EQ(disposition, folds ? kOpenedExistingKey : kCreatedNewKey);

  ASSERT_EQ(SetBytes(*store_, key, "Folder", "first"), 0);
  ASSERT_EQ(SetBytes(*store_, key, "FOLDER", "second"), 0);
  std::string bytes;
  EXPECT_EQ(ReadBytes(*store_, key, "folder", &bytes), 0);
  EXPECT_EQ(bytes, "second");
  // Lists each key by its first spelling, so the all-capitals path used above must not appear. A
  // store that folds other letters has one key fewer.
  Paths expected = {"Software", "Software\\Orrisdale", kLinkloomKey, "Software\\\xC3\x84rger"};
  if (!folds) expected.push_back("Software\\\xC3\xA4rger");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(SortedKeyPaths(), expected);
  EXPECT_EQ(under_test_->ValueNames(kLinkloomKey), Paths{"Folder"});
}

TEST_P(RegistryStoreContractTest, PathsWithEmptyNamesAreInvalid) {
  // With Software in place, a bad path cannot pass the test merely because its first key is
  // missing.
  Create("Software");
  const std::string bad_paths[] = {"\\Software", "Software\\", "Software\\\\Orrisdale",
                                   "\\",         "\\\\",       std::string("Soft\0ware", 9)};
  for (const std::string& bad : bad_paths) {
    RegistryKey key = 77;
    EXPECT_EQ(store_->OpenKey(kHkeyLocalMachine, bad, kKeyRead, &key), kErrorInvalidParameter)
        << ::testing::PrintToString(bad);
    EXPECT_EQ(key, 0u);
    key = 77;
    EXPECT_EQ(store_->CreateKey(kHkeyLocalMachine, bad, kKeyAllAccess, &key, nullptr),
              kErrorInvalidParameter)
        << ::testing::PrintToString(bad);
    EXPECT_EQ(key, 0u);
  }
  // "Software\\Orrisdale" with its doubled separator starts with a valid name, so this also shows
  // that a path is checked whole before any part of it is made.
  EXPECT_EQ(SortedKeyPaths(), Paths{"Software"});
}

TEST_P(RegistryStoreContractTest, AnEmptyPathOpensTheSameKeyUnderANewHandle) {
  const RegistryKey first = Create(kLinkloomKey);
  RegistryKey second = 0;
  ASSERT_EQ(store_->OpenKey(first, "", kKeyRead, &second), 0);
  EXPECT_NE(second, first);
  ASSERT_EQ(SetBytes(*store_, first, "Folder", "C:\\Links"), 0);
  // Each handle ends on its own: closing the first must leave the second usable, though both stand
  // for one key.
  EXPECT_EQ(store_->CloseKey(first), 0);
  std::string bytes;
  EXPECT_EQ(ReadBytes(*store_, second, "Folder", &bytes), 0);
  EXPECT_EQ(bytes, "C:\\Links");
}

TEST_P(RegistryStoreContractTest, OnlyOpenHandlesAndTheRootAreValid) {
  const RegistryKey closed = Create(kLinkloomKey);
  ASSERT_EQ(store_->CloseKey(closed), 0);
  std::set<RegistryKey> issued;
  // All 100 handles stay open on the same key, so each needs its own number, which may be neither
  // 0 nor the root's.
  for (int i = 0; i < 100; ++i) issued.insert(Create("Software"));
  EXPECT_EQ(issued.size(), 100u);
  EXPECT_EQ(issued.count(0), 0u);
  EXPECT_EQ(issued.count(kHkeyLocalMachine), 0u);

  // The bad handles are zero, one already closed, the number just below the root's, and one past
  // the highest issued. The closed one must still be refused after 100 more openings, so its
  // number may not have been given out again.
  for (const RegistryKey bad :
       {RegistryKey{0}, closed, RegistryKey{0x80000001}, *issued.rbegin() + 1}) {
    SCOPED_TRACE(bad);
    RegistryKey key = 77;
    std::string bytes;
    EXPECT_EQ(store_->OpenKey(bad, "", kKeyRead, &key), kErrorInvalidHandle);
    EXPECT_EQ(key, 0u);
    EXPECT_EQ(store_->CreateKey(bad, "Sub", kKeyAllAccess, &key, nullptr), kErrorInvalidHandle);
    EXPECT_EQ(ReadBytes(*store_, bad, "Folder", &bytes), kErrorInvalidHandle);
    EXPECT_EQ(SetBytes(*store_, bad, "Folder", "x"), kErrorInvalidHandle);
    EXPECT_EQ(store_->CloseKey(bad), kErrorInvalidHandle);
  }
  // Closing the root twice succeeds and has no effect, as the write that follows shows.
  EXPECT_EQ(store_->CloseKey(kHkeyLocalMachine), 0);
  EXPECT_EQ(store_->CloseKey(kHkeyLocalMachine), 0);
  EXPECT_EQ(SetBytes(*store_, kHkeyLocalMachine, "Root", "still open"), 0);
}

TEST_P(RegistryStoreContractTest, EachHandleAllowsOnlyWhatItWasOpenedFor) {
  struct Row {
    std::uint32_t access;
    std::int32_t query, set;
  };
  // The middle row has three rights but neither query nor set-value, so both calls are refused.
  // kKeyRead contains 0x1 but not 0x2, and therefore reads without writing.
  const Row rows[] = {
      {kKeyQueryValue, 0, kErrorAccessDenied},
      {kKeySetValue, kErrorAccessDenied, 0},
      {kKeyEnumerateSubKeys | kKeyNotify | kKeyCreateSubKey, kErrorAccessDenied,
       kErrorAccessDenied},
      {kKeyRead, 0, kErrorAccessDenied},
      {0x3F, 0, 0},
      {kKeyAllAccess, 0, 0},
  };
  // Written through a separate handle, so a refusal in the rows below cannot be confused with a
  // missing value.
  ASSERT_EQ(SetBytes(*store_, Create(kLinkloomKey), "Folder", "C:\\Links"), 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.access);
    RegistryKey key = 0;
    ASSERT_EQ(store_->OpenKey(kHkeyLocalMachine, kLinkloomKey, row.access, &key), 0);
    std::string bytes;
    EXPECT_EQ(ReadBytes(*store_, key, "Folder", &bytes), row.query);
    EXPECT_EQ(SetBytes(*store_, key, "Folder", "D:\\Links"), row.set);
  }
}

TEST_P(RegistryStoreContractTest, ASmallBufferGetsMoreDataAndTheSizeNeeded) {
  const RegistryKey key = Create(kLinkloomKey);
  struct Row {
    std::uint32_t buffer_size;
    std::int32_t error;
    std::uint32_t size_after;
  };
  // A string's size counts its UTF-8 bytes, also where the registry holds
  // it as UTF-16.
  for (const std::uint32_t type : {kRegString, kRegBinary}) {
    // Seven bytes: "h", two for the accented letter, "llo" and the NUL. In UTF-16 the same text
    // takes 12 bytes, so a store that reports its inner size fails here.
    const std::string value("h\xC3\xA9llo\0", 7);
    ASSERT_EQ(SetBytes(*store_, key, "Greeting", value, type), 0);
    // Buffer sizes 0 and 6 are too small and must report the 7 bytes needed; 7 fits exactly; 64
    // must come back as 7, the bytes copied. The type is reported in all four cases.
    for (const Row& row :
         {Row{0, kErrorMoreData, 7}, Row{6, kErrorMoreData, 7}, Row{7, 0, 7}, Row{64, 0, 7}}) {
      SCOPED_TRACE(::testing::Message() << "type " << type << ", buffer " << row.buffer_size);
      unsigned char buffer[64] = {};
      std::uint32_t size = row.buffer_size;
      std::uint32_t read_type = 0;
      EXPECT_EQ(store_->QueryValue(key, "Greeting", &read_type, buffer, &size), row.error);
      EXPECT_EQ(size, row.size_after);
      EXPECT_EQ(read_type, type);
      if (row.error == 0) {
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), size), value);
      }
    }
  }
  unsigned char buffer[8];
  // A buffer without a size cannot be filled within bounds, so it gives 87. With both null the
  // call only asks whether the value exists, and succeeds.
  EXPECT_EQ(store_->QueryValue(key, "Greeting", nullptr, buffer, nullptr), kErrorInvalidParameter);
  EXPECT_EQ(store_->QueryValue(key, "Greeting", nullptr, nullptr, nullptr), 0);
}

TEST_P(RegistryStoreContractTest, AKeyDeletedUnderAHandleGivesKeyDeleted) {
  const RegistryKey key = Create(kLinkloomKey);
  ASSERT_EQ(SetBytes(*store_, key, "Folder", "C:\\Links"), 0);
  // Deletes the key behind the store's back, as another process would, while the handle is still
  // open.
  under_test_->DeleteKey(kLinkloomKey);
  std::string bytes;
  RegistryKey sub = 77;
  EXPECT_EQ(ReadBytes(*store_, key, "Folder", &bytes), kErrorKeyDeleted);
  // The deleted key is reported before the value is looked for: 1018 here, not the 2 that a
  // missing value gives under a living key.
  EXPECT_EQ(ReadBytes(*store_, key, "Missing", &bytes), kErrorKeyDeleted);
  EXPECT_EQ(SetBytes(*store_, key, "Folder", "D:\\Links"), kErrorKeyDeleted);
  EXPECT_EQ(store_->OpenKey(key, "", kKeyRead, &sub), kErrorKeyDeleted);
  // Creating below a deleted key must fail rather than bring the key back, which the list of paths
  // at the end confirms.
  EXPECT_EQ(store_->CreateKey(key, "Sub", kKeyAllAccess, &sub, nullptr), kErrorKeyDeleted);
  EXPECT_EQ(sub, 0u);
  EXPECT_EQ(store_->CloseKey(key), 0);
  EXPECT_EQ(SortedKeyPaths(), (Paths{"Software", "Software\\Orrisdale"}));
}

TEST_P(RegistryStoreContractTest, ReadOnlyModeReadsAndChangesNothing) {
  ASSERT_EQ(SetBytes(*store_, Create(kLinkloomKey), "Folder", "C:\\Links"), 0);
  // The writing store is closed before the reading one opens, so what the reader finds was kept
  // outside the first object.
  store_.reset();
  std::unique_ptr<RegistryStore> reader = under_test_->Open(RegistryOpenMode::kReadOnly);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(ReadOnlyProblem(*reader), "");
  // Looks from outside after all the refused calls: "Software\New" must be absent and "Folder"
  // still the only value.
  EXPECT_EQ(SortedKeyPaths(), (Paths{"Software", "Software\\Orrisdale", kLinkloomKey}));
  EXPECT_EQ(under_test_->ValueNames(kLinkloomKey), Paths{"Folder"});
}

// The memory store, on every system.
class MemoryStore : public StoreUnderTest {
 public:
  std::unique_ptr<RegistryStore> Open(RegistryOpenMode mode) override {
    return registry_.Open(mode);
  }
  std::vector<std::string> KeyPaths() override { return registry_.KeyPaths(); }
  std::vector<std::string> ValueNames(const std::string& path) override {
    return registry_.ValueNames(path);
  }
  // Deleting a key that is not there fails the test, since its later checks would then prove
  // nothing.
  void DeleteKey(const std::string& path) override { EXPECT_TRUE(registry_.DeleteKey(path)); }

 private:
  // Lives as long as the object under test and is used for each opening, so keys and values last
  // from one opened store to the next.
  MemoryRegistry registry_;
};

// SetUp calls the factory for each test, so each starts with a registry of its own and sees
// nothing left by another.
INSTANTIATE_TEST_SUITE_P(Memory, RegistryStoreContractTest,
                         ::testing::Values(StoreKind{
                             "Memory", [] { return std::make_unique<MemoryStore>(); }}),
                         StoreKindName);

}  // namespace
}  // namespace linkloom::testing
