/*
 * Tests the settings store kept in an SQLite file: where the file lies, the modes of what an open
 * makes, what happens to a file that is no store, reading without writing, and several processes
 * at once. SqliteStore plugs the store into the shared contract tests and uses SQL as a second
 * view of the same file. The other tests open a store, then check the folder, the file's bytes or
 * the rows for effects the store's own interface does not show. Work done in child processes comes
 * back as text, with "" for success, because a failed expectation in a child would not reach the
 * parent's results.
 */
#include "platform/registry_store.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <vector>

#include "platform/registry_store_contract_test.h"
#include "testing/processes.h"
#include "testing/test_support.h"

namespace linkloom {
namespace {

using testing::Dword;
using testing::kLinkloomKey;
using testing::MakeFolder;
using testing::ReadBytes;
using testing::ReadFile;
using testing::RegistryStoreContractTest;
using testing::SetBytes;
using testing::TempDir;
using testing::WriteFile;
using Rows = std::vector<std::string>;

// A failed open is recorded but does not end the test, and the result may then be null, so callers
// that go on to use the store check it first. Without a `notice` the text goes to `ignored` and is
// not checked.
std::unique_ptr<RegistryStore> OpenOrFail(const std::string& path, std::string* notice = nullptr) {
  std::string ignored;
  std::unique_ptr<RegistryStore> store;
  const Status status = OpenRegistryStore(path, RegistryOpenMode::kReadWrite, &store,
                                          notice != nullptr ? notice : &ignored);
  EXPECT_TRUE(status.ok()) << status.reason();
  return store;
}

// Runs SQL on the store's file directly, past the store; gives the first
// column of every row.
Rows RunSql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  Rows rows;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // The lambda captures nothing, since SQLite takes a plain function pointer; the rows reach it
  // through the void pointer given to sqlite3_exec.
  const auto add_row = [](void* out, int, char** values, char**) {
    // A NULL column arrives as a null pointer, from which no std::string may be built, so it
    // becomes the word NULL. Returning anything but 0 would abort the query.
    static_cast<Rows*>(out)->push_back(values[0] != nullptr ? values[0] : "NULL");
    return 0;
  };
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, add_row, &rows, &error), SQLITE_OK) << (error ? error : "");
  // SQLite allocates the error text, so SQLite must free it, after the message above has used it.
  // Freeing null does nothing.
  sqlite3_free(error);
  sqlite3_close(db);
  return rows;
}

// Masks off the file type but keeps the setuid, setgid and sticky bits, so a comparison with 0600
// also fails when one of those is set.
mode_t ModeOf(const std::string& path) {
  struct stat info;
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// The SQLite store in a temporary folder, for the contract rows; its keys
// looked at and deleted with SQL, past the store.
class SqliteStore : public testing::StoreUnderTest {
 public:
  // Each call opens the same file, so what one store wrote is there for the next. A notice counts
  // as a failure, because the contract tests expect no file to be set aside.
  std::unique_ptr<RegistryStore> Open(RegistryOpenMode mode) override {
    std::string notice;
    std::unique_ptr<RegistryStore> store;
    const Status status = OpenRegistryStore(path_, mode, &store, &notice);
    EXPECT_TRUE(status.ok()) << status.reason();
    EXPECT_EQ(notice, "");
    return store;
  }
  std::vector<std::string> KeyPaths() override {
    // Row 1 is the root, whose path is empty, and is left out. A key "Software" below it gets the
    // path "Software", without a leading backslash, and a key "A" below that gets "Software\A".
    return RunSql(path_, (std::string(kKeyPaths) + "SELECT path FROM p WHERE id != 1").c_str());
  }
  std::vector<std::string> ValueNames(const std::string& path) override {
    return RunSql(path_, (std::string(kKeyPaths) +
                          "SELECT v.name FROM registry_values AS v JOIN p ON v.key = p.id"
                          " WHERE p.path = '" +
                          path + "'")
                             .c_str());
  }
  // Its values stay behind, unreachable.
  void DeleteKey(const std::string& path) override {
    // The path query reaches a key through its parent, so keys below the deleted one drop out of
    // KeyPaths too, whether or not their rows are still there.
    RunSql(path_,
           (std::string(kKeyPaths) +
            "DELETE FROM registry_keys WHERE id = (SELECT id FROM p WHERE path = '" + path + "')")
               .c_str());
  }

 private:
  // Every key's row and path below the root ('' for the root).
  static constexpr char kKeyPaths[] =
      "WITH RECURSIVE p (id, path) AS (SELECT 1, '' UNION ALL"
      " SELECT k.id, iif(p.path = '', k.name, p.path || '\\' || k.name)"
      " FROM registry_keys AS k JOIN p ON k.parent = p.id) ";

  // Must stay declared before path_, which is built from it: members are initialised in order of
  // declaration.
  TempDir dir_;
  const std::string path_ = dir_ / "linkloom/registry.db";
};

// Hands over a function that makes a store rather than a store, so each call starts with a folder
// and file of its own.
INSTANTIATE_TEST_SUITE_P(Sqlite, RegistryStoreContractTest,
                         ::testing::Values(testing::StoreKind{
                             "Sqlite", [] { return std::make_unique<SqliteStore>(); }}),
                         testing::StoreKindName);

TEST(RegistryPathTest, ConfigFolderFromXdgConfigHomeWhenAbsoluteElseHome) {
  // Fixes HOME so that the rows falling back to it have a known answer.
  const testing::ScopedEnvironment home({{"HOME", "/home/tester"}});
  struct Row {
    std::optional<std::string> xdg_config_home;
    std::string path;
  };
  // A trailing slash must not be doubled in the result. An empty or relative XDG_CONFIG_HOME
  // counts as unset, so those rows give the path under HOME.
  for (const Row& row : {Row{"/srv/config", "/srv/config/linkloom/registry.db"},
                         Row{"/srv/config/", "/srv/config/linkloom/registry.db"},
                         Row{std::nullopt, "/home/tester/.config/linkloom/registry.db"},
                         Row{"", "/home/tester/.config/linkloom/registry.db"},
                         Row{"relative/config", "/home/tester/.config/linkloom/registry.db"}}) {
    const testing::ScopedEnvironment xdg({{"XDG_CONFIG_HOME", row.xdg_config_home}});
    EXPECT_EQ(DefaultRegistryPath(), row.path) << row.xdg_config_home.value_or("unset");
  }
}

TEST(RegistryFileTest, NewFoldersAndFilesAreForTheOwnerOnlyWhateverTheFileMask) {
  // Mask 0000 removes nothing, so the store itself must ask for narrow modes. Mask 0277 also takes
  // the owner's write bit: 0600 would come out as 0400 and 0700 as 0500, so the modes must hold in
  // spite of it.
  for (const mode_t mask : {0000, 0022, 0277}) {
    SCOPED_TRACE(mask);
    TempDir dir;
    const std::string path = dir / "config/linkloom/registry.db";
    // Set only after the temporary folder exists; under 0277 that folder could itself be made
    // without write permission.
    const mode_t old_mask = ::umask(mask);
    auto store = OpenOrFail(path);
    // Not an ASSERT, which would leave the test with the process's file mask still changed.
    EXPECT_NE(store, nullptr);
    // SQLite gives its journal the store file's mode; hold a write open to see it.
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The journal exists only while a write is under way, so the transaction is left open until
    // its mode has been read.
    EXPECT_EQ(sqlite3_exec(
                  db, "BEGIN IMMEDIATE; INSERT INTO registry_keys (parent, name) VALUES (1, 'x')",
                  nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(ModeOf(path + "-journal"), 0600u);
    // Closing with the transaction open rolls it back, so the key 'x' is not kept.
    sqlite3_close_v2(db);
    ::umask(old_mask);
    EXPECT_EQ(ModeOf(dir / "config"), 0700u);
    EXPECT_EQ(ModeOf(dir / "config/linkloom"), 0700u);
    EXPECT_EQ(ModeOf(path), 0600u);
  }
}

TEST(RegistryFileTest, AFolderThatCannotBeMadeGivesNoStore) {
  TempDir dir;
  WriteFile(dir / "config", "a file where a folder should be");
  // Starts out filled to show that an open clears the notice even when it fails.
  std::string notice = "stale";
  std::unique_ptr<RegistryStore> store;
  const Status status = OpenRegistryStore(dir / "config/linkloom/registry.db",
                                          RegistryOpenMode::kReadWrite, &store, &notice);
  EXPECT_EQ(store, nullptr);
  // The system's text for ENOTDIR: "config" is a file, so no folder can be made below it.
  EXPECT_EQ(status.reason(), "Not a directory");
  EXPECT_EQ(notice, "");
}

// The store's path must name a regular file or nothing: SQLite would make
// its journal beside anything else, outside the configuration folder.
TEST(RegistryFileTest, APathThatIsNotARegularFileIsRefusedAndNothingIsMade) {
  struct Row {
    const char* name;
    // Returns void because an ASSERT may be used only in a function that does; a failing one ends
    // just this step, not the test.
    std::function<void(const TempDir&, const std::string& store)> make;
    const char* reason;
  };
  const Row rows[] = {
      {"link to a FIFO",
       [](const TempDir& dir, const std::string& store) {
         // Opening a FIFO can wait for its other end, so a store that opened the path before
         // looking at its type could hang here instead of failing.
         ASSERT_EQ(::mkfifo((dir / "elsewhere/fifo").c_str(), 0600), 0);
         std::filesystem::create_symlink(dir / "elsewhere/fifo", store);
       },
       "it is not a regular file"},
      {"link to a missing file",
       [](const TempDir& dir, const std::string& store) {
         // Creating a file through this link would make missing.db in `elsewhere`, which the
         // listings below would show.
         std::filesystem::create_symlink(dir / "elsewhere/missing.db", store);
       },
       "it is a link to nothing"},
      {"link to a folder",
       [](const TempDir& dir, const std::string& store) {
         std::filesystem::create_symlink(dir / "elsewhere", store);
       },
       "it is not a regular file"},
      {"folder", [](const TempDir&, const std::string& store) { MakeFolder(store); },
       "it is not a regular file"},
  };
  for (const Row& row : rows) {
    for (const RegistryOpenMode mode :
         {RegistryOpenMode::kReadWrite, RegistryOpenMode::kReadOnly}) {
      SCOPED_TRACE(row.name);
      TempDir dir;
      MakeFolder(dir / "config");
      MakeFolder(dir / "elsewhere");
      const std::string path = dir / "config/registry.db";
      row.make(dir, path);
      const auto listed = [](const std::string& folder) {
        Rows names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
          names.push_back(entry.path().filename().string());
        }
        // A directory is listed in no set order, so the names are sorted before two listings are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
      };
      // Taken after `make`, so the link or folder it put there is part of what must stay
      // unchanged.
      const Rows config_before = listed(dir / "config");
      const Rows elsewhere_before = listed(dir / "elsewhere");
      std::unique_ptr<RegistryStore> store;
      std::string notice;
      const Status status = OpenRegistryStore(path, mode, &store, &notice);
      EXPECT_EQ(store, nullptr);
      EXPECT_EQ(status.reason(), row.reason);
      EXPECT_EQ(listed(dir / "config"), config_before);
      EXPECT_EQ(listed(dir / "elsewhere"), elsewhere_before);
    }
  }
}

// Forty values of 300 bytes come to 12000 bytes, so the file is well over two blocks of 4096, and
// cutting it in half or overwriting its last 4096 bytes destroys real content. The store is closed
// on return, before callers read or change the file.
void WriteStoreWithManyKeys(const std::string& path) {
  auto store = OpenOrFail(path);
  for (int i = 0; i < 40; ++i) {
    RegistryKey key = 0;
    ASSERT_EQ(store->CreateKey(kHkeyLocalMachine, "Software\\Key" + std::to_string(i),
                               kKeyAllAccess, &key, nullptr),
              0);
    ASSERT_EQ(SetBytes(*store, key, "Value", std::string(300, static_cast<char>('a' + i % 26))), 0);
  }
}

Rows SetAsideFiles(const std::string& folder) {
  Rows names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".corrupt-") != std::string::npos) names.push_back(name);
  }
  return names;
}

TEST(RegistryFileTest, AFileThatIsNotAStoreIsSetAsideAndANewStoreMade) {
  struct Row {
    const char* what;
    std::function<void(const std::string& path)> make;
  };
  const Row rows[] = {
      {"text", [](const std::string& path) { WriteFile(path, "Not a database at all.\n"); }},
      {"garbage page", [](const std::string& path) { WriteFile(path, std::string(4096, '\xA5')); }},
      {"first half of a store",
       [](const std::string& path) {
         WriteStoreWithManyKeys(path);
         const std::string whole = ReadFile(path);
         // The start of the file, with SQLite's header, stays valid, so the file looks like a
         // database until its missing pages are noticed.
         WriteFile(path, whole.substr(0, whole.size() / 2));
       }},
      {"a store with its last page overwritten",
       [](const std::string& path) {
         WriteStoreWithManyKeys(path);
         std::string bytes = ReadFile(path);
         // Needs a file of at least 4096 bytes, which the 12000 bytes of values ensure. The size
         // and header stay right, so neither gives the damage away.
         std::fill(bytes.end() - 4096, bytes.end(), '\xA5');
         WriteFile(path, bytes);
       }},
      {"our tables without our mark",
       [](const std::string& path) {
         WriteStoreWithManyKeys(path);
         // The tables and rows stay intact; only the application id in the header changes. Having
         // the right tables is thus not enough to be taken for a store.
         RunSql(path, "PRAGMA application_id = 0");
       }},
      {"another program's database",
       [](const std::string& path) {
         // Opening a missing file creates it, so this makes a sound database that is simply not a
         // store.
         RunSql(path,
                "CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT);"
                "INSERT INTO notes (text) VALUES ('hello')");
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    const std::string path = dir / "linkloom/registry.db";
    // Some rows write the file directly, with no store open before them to make the folder.
    testing::MakeFolder(dir / "linkloom");
    row.make(path);
    const std::string old_bytes = ReadFile(path);

    std::string notice;
    auto store = OpenOrFail(path, &notice);
    ASSERT_NE(store, nullptr);
    const Rows aside = SetAsideFiles(dir / "linkloom");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(std::regex_match(aside[0], std::regex(R"(registry\.db\.corrupt-\d{8}T\d{6}Z)")))
        << aside[0];
    EXPECT_EQ(ReadFile(dir / "linkloom/" + aside[0]), old_bytes);
    // The space matters: the set-aside file's name begins with the store's whole path, so a search
    // without it would succeed on that name alone.
    EXPECT_NE(notice.find(path + " "), std::string::npos) << notice;
    EXPECT_NE(notice.find(dir / "linkloom/" + aside[0]), std::string::npos) << notice;

    RegistryKey key = 0;
    std::uint32_t disposition = 0;
    EXPECT_EQ(
        store->CreateKey(kHkeyLocalMachine, "Software\\Key1", kKeyAllAccess, &key, &disposition),
        0);
    // WriteStoreWithManyKeys makes Software\Key1 too, so "created new" shows that nothing was
    // carried over from the old file.
    EXPECT_EQ(disposition, kCreatedNewKey);
    EXPECT_EQ(SetBytes(*store, key, "Value", "fresh"), 0);
    EXPECT_EQ(ModeOf(path), 0600u);
    store.reset();
    // A second open without a notice shows that the new file is accepted as a store and not set
    // aside in turn.
    OpenOrFail(path, &notice);
    EXPECT_EQ(notice, "");
  }
}

// Opens the store at `path` and checks it holds kLinkloomKey's "Folder"
// and may be read but not written; returns what is wrong, or "".
std::string ReadOnlyProblem(const std::string& path, RegistryOpenMode mode) {
  std::string notice;
  std::unique_ptr<RegistryStore> store;
  const Status status = OpenRegistryStore(path, mode, &store, &notice);
  // A notice is a problem even when a store was opened, since this file is sound.
  if (store == nullptr || !notice.empty()) return "open: " + status.reason() + notice;
  return testing::ReadOnlyProblem(*store);
}

class RegistryReadOnlyTest : public ::testing::Test {
 protected:
  // The store is closed when this returns, so each test starts from a finished file that no one
  // holds open.
  void SetUp() override {
    auto store = OpenOrFail(path_);
    ASSERT_NE(store, nullptr);
    RegistryKey key = 0;
    ASSERT_EQ(store->CreateKey(kHkeyLocalMachine, kLinkloomKey, kKeyAllAccess, &key, nullptr), 0);
    ASSERT_EQ(SetBytes(*store, key, "Folder", "C:\\Links"), 0);
  }

  TempDir dir_;
  const std::string path_ = dir_ / "linkloom/registry.db";
};

TEST_F(RegistryReadOnlyTest, ReadOnlyModeReadsAndWritesNothing) {
  const std::string before = ReadFile(path_);
  EXPECT_EQ(ReadOnlyProblem(path_, RegistryOpenMode::kReadOnly), "");
  // Compares every byte, so the attempted writes must have left no trace.
  EXPECT_EQ(ReadFile(path_), before);

  WriteFile(path_, "Not a database at all.\n");  // is neither repaired nor set aside
  std::string notice;
  std::unique_ptr<RegistryStore> store;
  const Status status = OpenRegistryStore(path_, RegistryOpenMode::kReadOnly, &store, &notice);
  EXPECT_EQ(store, nullptr);
  EXPECT_EQ(status.code(), kErrorRegistryCorrupt);
  EXPECT_EQ(ReadFile(path_), "Not a database at all.\n");
  EXPECT_EQ(SetAsideFiles(dir_ / "linkloom"), Rows{});
}

TEST_F(RegistryReadOnlyTest, AUserWhoCannotWriteTheFileOnlyReads) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  // The store makes its folder 0700 and its file 0600, which would shut another user out. These
  // modes let that user enter and read but write neither the file nor the folder, so no journal
  // can be made there either.
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod((dir_ / "linkloom").c_str(), 0755), 0);
  ASSERT_EQ(::chmod(path_.c_str(), 0644), 0);
  const std::string before = ReadFile(path_);
  // Runs in a child because giving up root cannot be undone, and the rest of the test still needs
  // it.
  EXPECT_EQ(
      testing::InChild([&] {
        constexpr uid_t kNobody = 65534;
        // The order matters: once setuid has given up root, the groups can no longer be changed.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
          return std::string("cannot become nobody");
        }
        // Asks for read-write, yet expects a store that reads and refuses writes, not a failed
        // open.
        return ReadOnlyProblem(path_, RegistryOpenMode::kReadWrite);
      }),
      "");
  EXPECT_EQ(ReadFile(path_), before);
  // One entry, the store itself: no journal and no set-aside copy was left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "linkloom"), {}), 1);
}

std::string SharedValue(int writer, int round) {
  return "writer " + std::to_string(writer) + " round " + std::to_string(round);
}

// Opens the store and, round after round, writes its own value and a value
// every writer writes, reading both back; returns what went wrong, or "".
std::string WriterProblem(const std::string& path, int writer, int rounds,
                          const std::set<std::string>& all_shared) {
  std::string notice;
  std::unique_ptr<RegistryStore> store;
  const Status status = OpenRegistryStore(path, RegistryOpenMode::kReadWrite, &store, &notice);
  if (store == nullptr || !notice.empty()) return "open: " + status.reason() + notice;
  RegistryKey key = 0;
  const std::int32_t created =
      store->CreateKey(kHkeyLocalMachine, "Software\\Race", kKeyAllAccess, &key, nullptr);
  if (created != 0) return "create key: " + std::to_string(created);
  const std::string own = "Writer" + std::to_string(writer);
  for (int round = 0; round < rounds; ++round) {
    if (SetBytes(*store, key, "Shared", SharedValue(writer, round)) != 0) return "set shared";
    if (SetBytes(*store, key, own, Dword(round), kRegDword) != 0) return "set own";
    // Room to spare: the longest shared value, such as "writer 3 round 149", is 18 bytes.
    unsigned char buffer[64];
    std::uint32_t size = sizeof buffer;
    // One call fetches length and bytes together. Asking for the size first would let another
    // writer change the value in between, as from "writer 0 round 9" (16 bytes) to "writer 1 round
    // 10" (17).
    const std::int32_t error = store->QueryValue(key, "Shared", nullptr, buffer, &size);
    std::string bytes(reinterpret_cast<char*>(buffer), error == 0 ? size : 0);
    // Another writer may have replaced the value since it was set, so any writer's text from any
    // round will do, but it must be a whole one, not empty or mixed.
    if (error != 0 || all_shared.count(bytes) == 0) {
      return "read shared: " + std::to_string(error) + " " + bytes;
    }
    // No other process writes this name, so it must still hold what this round wrote.
    if (ReadBytes(*store, key, own, &bytes) != 0 || bytes != Dword(round)) return "read own";
  }
  return "";
}

TEST(RegistryConcurrencyTest, WritersInSeveralProcessesLoseNothing) {
  constexpr int kWriters = 4;
  constexpr int kRounds = 150;
  TempDir dir;
  const std::string path = dir / "linkloom/registry.db";  // the writers race to make it
  std::set<std::string> all_shared;
  for (int writer = 0; writer < kWriters; ++writer) {
    for (int round = 0; round < kRounds; ++round) all_shared.insert(SharedValue(writer, round));
  }
  std::vector<testing::ChildProcess> children;
  for (int writer = 0; writer < kWriters; ++writer) {
    // `writer` is captured by reference, so the child must start within the constructor, with
    // memory as it is then; run later, the lambda would find the loop variable changed or gone.
    children.emplace_back([&] { return WriterProblem(path, writer, kRounds, all_shared); });
  }
  for (testing::ChildProcess& child : children) EXPECT_EQ(child.Wait(), "");

  std::string notice;
  auto store = OpenOrFail(path, &notice);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(notice, "");  // the file passed SQLite's check
  RegistryKey key = 0;
  ASSERT_EQ(store->OpenKey(kHkeyLocalMachine, "Software\\Race", kKeyRead, &key), 0);
  std::string bytes;
  for (int writer = 0; writer < kWriters; ++writer) {
    EXPECT_EQ(ReadBytes(*store, key, "Writer" + std::to_string(writer), &bytes), 0);
    // Each writer's own value must be that of its last round, 149.
    EXPECT_EQ(bytes, Dword(kRounds - 1)) << writer;
  }
  // The last write of all was some writer's last.
  EXPECT_EQ(ReadBytes(*store, key, "Shared", &bytes), 0);
  std::set<std::string> last_rounds;
  for (int writer = 0; writer < kWriters; ++writer) {
    last_rounds.insert(SharedValue(writer, kRounds - 1));
  }
  EXPECT_EQ(last_rounds.count(bytes), 1u) << bytes;
  // The root, Software and Race: writers creating the same path at once must not leave duplicate
  // rows.
  EXPECT_EQ(RunSql(path, "SELECT count(*) FROM registry_keys"), Rows{"3"});
}

TEST(RegistryConcurrencyTest, ABadFileOpenedByManyAtOnceIsSetAsideOnce) {
  constexpr int kOpeners = 8;
  TempDir dir;
  const std::string path = dir / "linkloom/registry.db";
  WriteFile(path, std::string(4096, '\xA5'));
  std::vector<testing::ChildProcess> children;
  for (int opener = 0; opener < kOpeners; ++opener) {
    children.emplace_back([&] {
      std::string notice;
      std::unique_ptr<RegistryStore> store;
      const Status status = OpenRegistryStore(path, RegistryOpenMode::kReadWrite, &store, &notice);
      // The notice is not checked, since the opener that sets the file aside has one to give.
      if (store == nullptr) return "open: " + status.reason();
      const std::string name = "Opener" + std::to_string(opener);
      const std::int32_t error = SetBytes(*store, kHkeyLocalMachine, name, "here");
      return error == 0 ? "" : "set " + name + ": " + std::to_string(error);
    });
  }
  for (testing::ChildProcess& child : children) EXPECT_EQ(child.Wait(), "");
  // An opener that acted late on having seen the bad file would set aside the new store another
  // had just made, giving a second file here.
  EXPECT_EQ(SetAsideFiles(dir / "linkloom").size(), 1u);
  auto store = OpenOrFail(path);
  ASSERT_NE(store, nullptr);
  std::string bytes;
  for (int opener = 0; opener < kOpeners; ++opener) {  // no write went to a file set aside
    EXPECT_EQ(ReadBytes(*store, kHkeyLocalMachine, "Opener" + std::to_string(opener), &bytes), 0);
  }
}

}  // namespace
}  // namespace linkloom
