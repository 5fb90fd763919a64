/*
 * Runs the shared store contract against the Windows registry, then checks what is particular to
 * this store: taking over earlier settings, read-only access, UTF-16 values and writes from
 * several threads. A PrivateKey holds all that a test writes, so the keys standing for an earlier
 * installation are under HKEY_CURRENT_USER too. Tests lay out raw values through it, open a store
 * on its sub-key "Root" (or on the empty path, in one test), and compare what the store reports
 * with what the registry then holds. Earlier values have to be written before the store is opened,
 * because the takeover is expected to be complete once opening returns.
 */
#include "platform/registry_store_win32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <thread>

#include "platform/registry_store_contract_test.h"

namespace linkloom {
namespace {

using testing::Dword;
using testing::kLinkloomKey;
using testing::ReadBytes;
using testing::RegistryStoreContractTest;
using testing::SetBytes;
using Paths = std::vector<std::string>;

constexpr char kSettingsKey[] = "Software\\Orrisdale\\Linkloom\\Data";

// UTF-8 never has fewer bytes than the same text has UTF-16 units, so one unit per byte is room
// enough; the result is then cut to the length written. The two bytes C3 84 become one unit. Empty
// text gives length 0 and so an empty string.
std::wstring Wide(std::string_view utf8) {
  std::wstring wide(utf8.size(), L'\0');
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                           wide.data(), static_cast<int>(wide.size()));
  wide.resize(static_cast<std::size_t>(length));
  return wide;
}

// One UTF-16 unit needs at most three bytes of UTF-8, and a surrogate pair needs four for its two
// units, so three bytes per unit always suffice.
std::string Utf8(std::wstring_view wide) {
  std::string utf8(wide.size() * 3, '\0');
  const int length =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(),
                            static_cast<int>(utf8.size()), nullptr, nullptr);
  utf8.resize(static_cast<std::size_t>(length));
  return utf8;
}

// A value as the registry holds it, read past the store.
struct RawValue {
  DWORD type = 0;
  std::string bytes;
  // Compares the type along with the bytes, so a value taken over with the right bytes but another
  // type still counts as different.
  bool operator==(const RawValue&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it when a comparison of values or of
// whole maps fails.
void PrintTo(const RawValue& value, std::ostream* out) {
  *out << "type " << value.type << ", " << ::testing::PrintToString(value.bytes);
}

// `text` as a NUL-ended REG_SZ value, as Windows programs write one.
RawValue Utf16Value(std::wstring_view text) {
  // A wchar_t is two bytes on Windows, hence the doubled size; the last two zero bytes are the
  // terminating NUL. L"Mine" gives 8 + 2 = 10 bytes. The length is passed explicitly because the
  // bytes contain zeros.
  return {REG_SZ, std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2) +
                      std::string(2, '\0')};
}

// A private key under HKEY_CURRENT_USER for one test, deleted at its end.
// No two tests share a key below Software, not even an empty parent: tests
// run in processes side by side, and one deleting a parent the moment
// another creates a key in it makes that creation fail.
class PrivateKey {
 public:
  PrivateKey() {
    // The process ID separates test processes running side by side, and the counter separates keys
    // made within one process, on whichever thread.
    static std::atomic<int> counter{0};
    path_ = "Software\\LinkloomTests-" + std::to_string(::GetCurrentProcessId()) + "-" +
            std::to_string(counter++);
  }
  // The second call removes the key itself should the first have left it. Results are ignored,
  // since a test may never have created the key.
  ~PrivateKey() {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, Wide(path_).c_str());
    ::RegDeleteKeyW(HKEY_CURRENT_USER, Wide(path_).c_str());
  }
  // A copy would delete the key at its own end while the other object still uses it.
  PrivateKey(const PrivateKey&) = delete;
  PrivateKey& operator=(const PrivateKey&) = delete;

  // The path of `below` under HKEY_CURRENT_USER.
  std::string operator/(std::string_view below) const {
    // An empty `below` means the private key itself, so no trailing backslash is added.
    return below.empty() ? path_ : path_ + "\\" + std::string(below);
  }

  // Creates whatever keys are missing on the way to `below`. A failed ASSERT_EQ leaves only this
  // method, not the test that called it.
  void Write(const std::string& below, const std::string& name, const RawValue& value) const {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, Wide(*this / below).c_str(), 0, nullptr, 0,
                                KEY_ALL_ACCESS, nullptr, &key, nullptr),
              0);
    // The bytes go in exactly as given, with no terminator added; Utf16Value supplies its own. An
    // empty name sets the key's default value.
    EXPECT_EQ(::RegSetValueExW(key, Wide(name).c_str(), 0, value.type,
                               reinterpret_cast<const BYTE*>(value.bytes.data()),
                               static_cast<DWORD>(value.bytes.size())),
              0);
    ::RegCloseKey(key);
  }

  // Every value of the key at `below`, by name; nothing when it is missing.
  std::map<std::string, RawValue> Values(const std::string& below) const {
    std::map<std::string, RawValue> values;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, Wide(*this / below).c_str(), 0, KEY_READ, &key) != 0) {
      return values;
    }
    // These sizes bound what tests may store: names up to 255 characters and data up to 4096
    // bytes. Any error ends the loop below, a buffer that is too small as well as the end of the
    // values.
    wchar_t name[256];
    BYTE data[4096];
    for (DWORD index = 0;; ++index) {
      // The call takes the buffer sizes in `length` and `size` and overwrites them with the actual
      // sizes, so they are set afresh for each value.
      DWORD length = 256, size = sizeof data, type = 0;
      if (::RegEnumValueW(key, index, name, &length, nullptr, &type, data, &size) != 0) break;
      values[Utf8({name, length})] = {type, std::string(reinterpret_cast<char*>(data), size)};
    }
    ::RegCloseKey(key);
    return values;
  }

  // Every key below `below` as its path from there.
  Paths KeyPaths(const std::string& below) const {
    Paths paths;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_CURRENT_USER, Wide(*this / below).c_str(), 0, KEY_READ, &key) != 0) {
      return paths;
    }
    wchar_t name[256];
    for (DWORD index = 0;; ++index) {
      DWORD length = 256;
      if (::RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != 0) {
        break;
      }
      const std::string child = Utf8({name, length});
      paths.push_back(child);
      // Goes depth first, listing a key before those below it: Software\Race under "Root" gives
      // "Software", then "Software\Race".
      for (const std::string& deeper : KeyPaths(below + "\\" + child)) {
        paths.push_back(child + "\\" + deeper);
      }
    }
    ::RegCloseKey(key);
    return paths;
  }

  // Deletes the key at `below` and everything under it; 0, or 2 when it
  // was missing.
  LONG Delete(const std::string& below) const {
    // Only this call's result is returned: after it succeeds, the second deletion may find nothing
    // left, and that is no error.
    const LONG error = ::RegDeleteTreeW(HKEY_CURRENT_USER, Wide(*this / below).c_str());
    ::RegDeleteKeyW(HKEY_CURRENT_USER, Wide(*this / below).c_str());
    return error;
  }

 private:
  std::string path_;
};

// Opens a store that is expected to open without a notice. A failure is recorded but does not stop
// the test, so callers check the result for null; a test that expects an error calls
// win32_store::OpenStore itself. By default there are no earlier keys, so nothing is taken over.
std::unique_ptr<RegistryStore> OpenAt(const std::string& path, RegistryOpenMode mode,
                                      const std::vector<win32_store::EarlierKey>& earlier = {}) {
  std::unique_ptr<RegistryStore> store;
  std::string notice;
  const Status status = win32_store::OpenStore(path, mode, earlier, &store, &notice);
  EXPECT_TRUE(status.ok()) << status.reason();
  EXPECT_EQ(notice, "");
  return store;
}

// The registry, under a private key whose sub-key "Root" serves as the root.
class RegistryUnderTest : public testing::StoreUnderTest {
 public:
  std::unique_ptr<RegistryStore> Open(RegistryOpenMode mode) override {
    return OpenAt(key_ / "Root", mode);
  }
  std::vector<std::string> KeyPaths() override { return key_.KeyPaths("Root"); }
  std::vector<std::string> ValueNames(const std::string& path) override {
    std::vector<std::string> names;
    for (const auto& [name, value] : key_.Values("Root\\" + path)) names.push_back(name);
    return names;
  }
  void DeleteKey(const std::string& path) override { EXPECT_EQ(key_.Delete("Root\\" + path), 0); }
  bool FoldsOtherLetters() const override { return true; }

 private:
  PrivateKey key_;
};

// The kind carries a function that makes the store, not a store, so each call starts with a new
// private key and no "Root" in it.
INSTANTIATE_TEST_SUITE_P(Registry, RegistryStoreContractTest,
                         ::testing::Values(testing::StoreKind{
                             "Registry", [] { return std::make_unique<RegistryUnderTest>(); }}),
                         testing::StoreKindName);

// A root of its own, and two places an earlier installation may have left
// its settings in, as the machine's key and the per-user VirtualStore copy.
class Win32StoreTest : public ::testing::Test {
 protected:
  std::vector<win32_store::EarlierKey> Earlier() const {
    // The order matters: the first key that exists is the one used, so the VirtualStore copy wins
    // over the machine's key.
    return {{HKEY_CURRENT_USER, key_ / kVirtualStore, 0}, {HKEY_CURRENT_USER, key_ / kMachine, 0}};
  }
  std::unique_ptr<RegistryStore> Open(RegistryOpenMode mode) {
    return OpenAt(key_ / "Root", mode, Earlier());
  }
  std::string ReadSetting(RegistryStore& store, std::string_view name) {
    RegistryKey key = 0;
    // Stays as the answer when the key cannot be opened. The test that expects "Extra" to be
    // missing also relies on a failed ReadBytes leaving it alone.
    std::string bytes = "(missing)";
    if (store.OpenKey(kHkeyLocalMachine, kSettingsKey, kKeyRead, &key) == 0) {
      (void)ReadBytes(store, key, name, &bytes);
      store.CloseKey(key);
    }
    return bytes;
  }

  static constexpr char kMachine[] = "Machine\\Software\\Orrisdale\\Linkloom\\Data";
  static constexpr char kVirtualStore[] = "VirtualStore\\Software\\Orrisdale\\Linkloom\\Data";
  // The store's HKEY_LOCAL_MACHINE is its root itself, so kSettingsKey opened there is found
  // directly below "Root", with no level in between.
  static constexpr char kRootSettings[] = "Root\\Software\\Orrisdale\\Linkloom\\Data";
  PrivateKey key_;
};

TEST_F(Win32StoreTest, AFirstStartTakesOverTheEarlierInstallationsValuesWithTheirTypes) {
  // One value of each kind that has to survive unchanged: text beyond ASCII, a number, binary data
  // starting with a zero byte (hence the explicit length), and the key's unnamed default value.
  const std::map<std::string, RawValue> machine = {
      {"Title", Utf16Value(L"Meine Links \u2013 Gr\u00FC\u00DFe")},
      {"Target", {REG_DWORD, Dword(1)}},
      {"Picture", {REG_BINARY, std::string("\x00\xFF", 2)}},
      {"", Utf16Value(L"default")},
  };
  const std::map<std::string, RawValue> virtual_store = {{"Title", Utf16Value(L"Mine")}};
  struct Row {
    const char* name;
    bool in_machine, in_virtual_store;
    const std::map<std::string, RawValue>* taken;
  };
  for (const Row& row : {Row{"machine's key", true, false, &machine},
                         Row{"VirtualStore copy", false, true, &virtual_store},
                         Row{"both: the copy the program last saw", true, true, &virtual_store}}) {
    SCOPED_TRACE(row.name);
    // Without this, the "Root" filled by the row before would keep the next opening from being a
    // first start. On the first row the keys are missing, so the results are ignored.
    for (const char* below : {"Root", "Machine", "VirtualStore"}) (void)key_.Delete(below);
    for (const auto& [name, value] : machine) {
      if (row.in_machine) key_.Write(kMachine, name, value);
    }
    if (row.in_virtual_store) key_.Write(kVirtualStore, "Title", virtual_store.at("Title"));

    const std::unique_ptr<RegistryStore> store = Open(RegistryOpenMode::kReadWrite);
    ASSERT_NE(store, nullptr);
    // Compares the whole key, which shows that the two places are not merged: with both present,
    // only "Title" from the VirtualStore copy may appear, and not "Target" or "Picture" from the
    // machine's key.
    EXPECT_EQ(key_.Values(kRootSettings), *row.taken);
    // The store hands out UTF-8 without the terminator. The literal is split before its last "e"
    // because that letter would otherwise be read as part of the hex escape.
    EXPECT_EQ(ReadSetting(*store, "Title"), row.in_virtual_store
                                                ? "Mine"
                                                : "Meine Links \xE2\x80\x93 Gr\xC3\xBC\xC3\x9F"
                                                  "e");
    if (row.in_machine) {
      EXPECT_EQ(key_.Values(kMachine), machine);  // left as it was
    }
  }
}

TEST_F(Win32StoreTest, SettingsOfTheirOwnAreNotTakenOverAgain) {
  key_.Write(kMachine, "Title", Utf16Value(L"theirs"));
  key_.Write(kMachine, "Extra", Utf16Value(L"theirs too"));
  key_.Write(kRootSettings, "Title", Utf16Value(L"mine"));
  const std::unique_ptr<RegistryStore> store = Open(RegistryOpenMode::kReadWrite);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(ReadSetting(*store, "Title"), "mine");
  // "Extra" exists only in the earlier key, so finding it here would mean that values were filled
  // in one by one beside settings already present.
  EXPECT_EQ(ReadSetting(*store, "Extra"), "(missing)");
  EXPECT_EQ(key_.Values(kRootSettings).size(), 1u);
}

TEST_F(Win32StoreTest, ReadOnlyModeReadsTheEarlierValuesInPlaceAndWritesNothing) {
  key_.Write(kMachine, "Title", Utf16Value(L"theirs"));
  std::unique_ptr<RegistryStore> store;
  std::string notice;
  // Called directly because OpenAt would record the expected error as a test failure.
  const Status missing_root = win32_store::OpenStore(key_ / "Root", RegistryOpenMode::kReadOnly,
                                                     Earlier(), &store, &notice);
  EXPECT_EQ(missing_root.code(), kErrorFileNotFound);  // and is not made
  EXPECT_EQ(store, nullptr);
  const Paths made = key_.KeyPaths("");
  EXPECT_EQ(std::count(made.begin(), made.end(), "Root"), 0);

  // Gives the store a root to open while the settings key below it is still missing, which is the
  // case where reads go to the earlier key.
  key_.Write("Root", "Other", Utf16Value(L"x"));
  store = Open(RegistryOpenMode::kReadOnly);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(ReadSetting(*store, "Title"), "theirs");
  RegistryKey key = 77;
  EXPECT_EQ(store->OpenKey(kHkeyLocalMachine, kSettingsKey, kKeyAllAccess, &key),
            kErrorAccessDenied);
  std::uint32_t disposition = 0;
  // Creating succeeds here because the earlier key stands in for the settings key, so it counts as
  // existing and nothing has to be made. Writing through the handle is still refused.
  ASSERT_EQ(store->CreateKey(kHkeyLocalMachine, kSettingsKey, kKeyRead, &key, &disposition), 0);
  EXPECT_EQ(disposition, kOpenedExistingKey);
  EXPECT_EQ(SetBytes(*store, key, "Title", "mine"), kErrorAccessDenied);
  // Only the settings key itself is answered from the earlier place; its parent is looked up under
  // "Root", where it does not exist.
  EXPECT_EQ(store->OpenKey(kHkeyLocalMachine, "Software\\Orrisdale", kKeyRead, &key),
            kErrorFileNotFound);
  EXPECT_EQ(key_.KeyPaths("Root"), Paths{});
  EXPECT_EQ(key_.Values(kMachine),
            (std::map<std::string, RawValue>{{"Title", Utf16Value(L"theirs")}}));
}

TEST_F(Win32StoreTest, NamesAndStringsAreUtf16InTheRegistry) {
  const std::unique_ptr<RegistryStore> store = Open(RegistryOpenMode::kReadWrite);
  ASSERT_NE(store, nullptr);
  RegistryKey key = 0;
  ASSERT_EQ(
      store->CreateKey(kHkeyLocalMachine, "Software\\\xC3\x84rger", kKeyAllAccess, &key, nullptr),
      0);
  ASSERT_EQ(SetBytes(*store, key,
                     "Gr\xC3\xBC\xC3\x9F"
                     "e",
                     "Stra\xC3\x9F"
                     "e \xF0\x9F\x94\x97"),
            0);
  // Read past the store to see the stored form: the text's 12 bytes of UTF-8 become 9 UTF-16
  // units, the last character taking two, and with the NUL 20 bytes.
  EXPECT_EQ(key_.Values("Root\\Software\\\xC3\x84rger"),
            (std::map<std::string, RawValue>{{"Gr\xC3\xBC\xC3\x9F"
                                              "e",
                                              Utf16Value(L"Stra\u00DFe \U0001F517")}}));
  // Neither byte can occur in UTF-8, so this has no UTF-16 form. It is refused as a key name, a
  // value name and a text, but accepted as binary data, which is not converted.
  const std::string not_utf8 = "\xFF\xFE";
  RegistryKey other = 77;
  EXPECT_EQ(store->CreateKey(kHkeyLocalMachine, not_utf8, kKeyAllAccess, &other, nullptr),
            kErrorInvalidParameter);
  EXPECT_EQ(SetBytes(*store, key, not_utf8, "x"), kErrorInvalidParameter);
  EXPECT_EQ(SetBytes(*store, key, "Text", not_utf8), kErrorInvalidParameter);
  EXPECT_EQ(SetBytes(*store, key, "Bytes", not_utf8, kRegBinary), 0);
  // The first value and "Bytes"; the refused writes left nothing behind.
  EXPECT_EQ(key_.Values("Root\\Software\\\xC3\x84rger").size(), 2u);
}

TEST_F(Win32StoreTest, TheEmptyPathIsHkeyCurrentUserItself) {
  EXPECT_EQ(DefaultRegistryPath(), "");
  key_.Write("Probe", "Folder", Utf16Value(L"C:\\Links"));
  std::unique_ptr<RegistryStore> store;
  std::string notice;
  // Read-only, because this store's root is the user's real HKEY_CURRENT_USER rather than a
  // private key.
  ASSERT_TRUE(OpenRegistryStore("", RegistryOpenMode::kReadOnly, &store, &notice).ok());
  RegistryKey key = 0;
  // Reaching the probe by its full path from HKEY_CURRENT_USER shows that the empty path adds no
  // level of its own.
  ASSERT_EQ(store->OpenKey(kHkeyLocalMachine, key_ / "Probe", kKeyRead, &key), 0);
  std::string bytes;
  EXPECT_EQ(ReadBytes(*store, key, "Folder", &bytes), 0);
  EXPECT_EQ(bytes, "C:\\Links");
}

TEST_F(Win32StoreTest, StoresWritingOnSeveralThreadsLoseNothing) {
  constexpr int kWriters = 4;
  constexpr int kRounds = 200;
  // Each thread writes only its own element, so no lock is needed; an empty string means no
  // problem.
  std::vector<std::string> problems(kWriters);
  std::vector<std::thread> writers;
  for (int writer = 0; writer < kWriters; ++writer) {
    writers.emplace_back([&, writer] {
      // Each thread opens a store of its own on the same "Root", so the first opening and the
      // creation of the key are raced as well as the writes.
      const std::unique_ptr<RegistryStore> store = Open(RegistryOpenMode::kReadWrite);
      RegistryKey key = 0;
      if (store == nullptr || store->CreateKey(kHkeyLocalMachine, "Software\\Race", kKeyAllAccess,
                                               &key, nullptr) != 0) {
        problems[writer] = "open";
        return;
      }
      const std::string own = "Writer" + std::to_string(writer);
      for (int round = 0; round < kRounds && problems[writer].empty(); ++round) {
        std::string bytes;
        // All threads compete for "Shared", while a thread's own value has one writer and must
        // read back at once as written.
        if (SetBytes(*store, key, "Shared", own) != 0 ||
            SetBytes(*store, key, own, Dword(round), kRegDword) != 0 ||
            ReadBytes(*store, key, own, &bytes) != 0 || bytes != Dword(round)) {
          problems[writer] = "round " + std::to_string(round);
        }
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  EXPECT_EQ(problems, std::vector<std::string>(kWriters));
  const std::unique_ptr<RegistryStore> store = Open(RegistryOpenMode::kReadOnly);
  RegistryKey key = 0;
  ASSERT_EQ(store->OpenKey(kHkeyLocalMachine, "Software\\Race", kKeyRead, &key), 0);
  std::set<std::string> writer_names;
  for (int writer = 0; writer < kWriters; ++writer) {
    const std::string own = "Writer" + std::to_string(writer);
    writer_names.insert(own);
    std::string bytes;
    EXPECT_EQ(ReadBytes(*store, key, own, &bytes), 0);
    // Rounds count from 0, so the last number each thread wrote is 199.
    EXPECT_EQ(bytes, Dword(kRounds - 1)) << own;
  }
  std::string shared;
  EXPECT_EQ(ReadBytes(*store, key, "Shared", &shared), 0);
  // Any thread may have written last, but the value has to be one whole name, not a mixture or a
  // leftover.
  EXPECT_EQ(writer_names.count(shared), 1u) << shared;
}

}  // namespace
}  // namespace linkloom
