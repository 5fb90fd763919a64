// Opening the settings store: making its file and folder, checking that the
// file is a sound store, and setting a bad one aside for a fresh one.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/default_folder.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "platform/registry_store_posix.h"

namespace linkloom {
namespace {

using sqlite_store::Database;
using sqlite_store::ErrorFromSqlite;
using sqlite_store::OpeningTurn;
using sqlite_store::ParentFolder;
using sqlite_store::Statement;
using sqlite_store::WriteTransaction;

// SQLite's default rollback journal is kept: journal files take the store
// file's mode, and a reader needs no write access to anything.
constexpr int kBusyTimeoutMs = 10000;  // how long a busy store is waited for

// A new store, made in one transaction. 1280070227 ("LLRS") marks the file
// as ours.
constexpr const char* kSchema[] = {
    "CREATE TABLE registry_keys ("
    "  id INTEGER PRIMARY KEY,"
    "  parent INTEGER NOT NULL,"
    "  name TEXT NOT NULL COLLATE NOCASE,"
    "  UNIQUE (parent, name))",
    "CREATE TABLE registry_values ("
    "  key INTEGER NOT NULL,"
    "  name TEXT NOT NULL COLLATE NOCASE,"
    "  type INTEGER NOT NULL,"
    "  data BLOB NOT NULL,"
    "  PRIMARY KEY (key, name)) WITHOUT ROWID",
    "INSERT INTO registry_keys (id, parent, name) VALUES (1, 0, 'HKEY_LOCAL_MACHINE')",
    "PRAGMA application_id = 1280070227",
    "PRAGMA user_version = 1",
};

// Each must give a row in a sound store; a missing table or column already
// fails to prepare. NOCASE folds ASCII letters only, as names must.
constexpr const char* kStoreChecks[] = {
    "SELECT 1 FROM pragma_application_id WHERE application_id = 1280070227",
    "SELECT 1 FROM pragma_user_version WHERE user_version = 1",
    "SELECT 1 FROM registry_keys WHERE id = 1 AND parent = 0 AND name = 'HKEY_LOCAL_MACHINE'",
    "SELECT count(type), count(data) FROM registry_values WHERE key = 1 AND name = ''",
    "SELECT 1 FROM pragma_quick_check WHERE quick_check = 'ok'",
};

// Makes an empty store file with mode 0600 (whatever the file mask) and the
// folders it needs, unless the file is there.
Status MakeFileIfMissing(const std::string& path) {
  const Status folders = MakePrivateFolders(ParentFolder(path));
  if (!folders.ok()) return folders;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return errno == EEXIST ? Status() : Status::FromErrno(errno);
  const int error = ::fchmod(fd, 0600) == 0 ? 0 : errno;
  ::close(fd);
  return error == 0 ? Status() : Status::FromErrno(error);
}

// True when the file has no pages at all (0 bytes).
bool IsEmpty(sqlite3* db, int* rc) {
  Statement pages(db, "PRAGMA page_count");
  const bool empty = pages.Step() && pages.Integer(0) == 0;
  *rc = pages.rc();
  return empty;
}

// Sets up the tables in a file that has none yet (0 bytes), unless another
// process does so first. No statement may be left holding a read lock when
// the write transaction begins: SQLite would refuse the upgrade at once
// rather than wait. A write transaction on an empty file already gives it a
// first page, so inside one the test is for tables instead.
int SetUpIfEmpty(sqlite3* db) {
  int rc = SQLITE_OK;
  if (!IsEmpty(db, &rc)) return rc;
  WriteTransaction transaction(db, -1);  // in an opening turn already
  if (transaction.rc() != SQLITE_OK) return transaction.rc();
  Statement tables(db, "SELECT count(*) FROM sqlite_schema");
  if (!tables.Step() || tables.Integer(0) != 0) return tables.rc();
  for (const char* sql : kSchema) {
    const int rc = Statement(db, sql).Run();
    if (rc != SQLITE_OK) return rc;
  }
  return transaction.Commit();
}

// Opens `path` with SQLite into *db and checks that it holds a sound store.
// A file that is not one fails with kErrorRegistryCorrupt; a file that could
// not be read fails with the store's number for SQLite's reason.
Status OpenStore(const std::string& path, RegistryOpenMode mode, Database* db) {
  const int flags =
      mode == RegistryOpenMode::kReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  sqlite3* opened = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &opened, flags, nullptr);
  db->reset(opened);
  if (rc == SQLITE_OK) rc = sqlite3_busy_timeout(opened, kBusyTimeoutMs);
  if (rc == SQLITE_OK) rc = SetUpIfEmpty(opened);
  bool sound = rc == SQLITE_OK;
  for (const char* check : kStoreChecks) {
    if (!sound) break;
    Statement statement(opened, check);
    sound = statement.Step();
    rc = statement.rc();
  }
  if (sound) {
    // SQLite reads the missing end of a file cut short inside its last page
    // as zeros, and every check passes: the bytes lost were a value's.
    Statement pages(opened,
                    "SELECT page_count * page_size FROM pragma_page_count, pragma_page_size");
    struct stat file;
    sound = pages.Step() && ::stat(path.c_str(), &file) == 0 && file.st_size >= pages.Integer(0);
    rc = pages.rc();
  }
  if (sound) return Status();
  if (rc == SQLITE_OK)
    return Status::StoreError(kErrorRegistryCorrupt, "Not a Linkloom settings store");
  return Status::StoreError(ErrorFromSqlite(rc), sqlite3_errstr(rc));
}

bool IsNotAStore(const Status& status) { return status.code() == kErrorRegistryCorrupt; }

std::string UtcStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char text[32];
  return std::string(text, std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc));
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// OpenStore in a shared opening turn (when it can be had: a reader may lack
// the right to open the folder). *examined is the file checked; a bad one is
// closed before the turn ends.
Status ExamineStore(const std::string& path, RegistryOpenMode mode, Database* db,
                    struct stat* examined) {
  const OpeningTurn turn(ParentFolder(path), LOCK_SH);
  *examined = {};
  (void)::stat(path.c_str(), examined);
  Status status = OpenStore(path, mode, db);
  if (!status.ok()) db->reset();
  return status;
}

// Gives the file at `path` a second name, `path` + ".corrupt-" + UTC time,
// with "-2", "-3"... added when that is taken.
Status LinkAside(const std::string& path, std::string* aside) {
  const std::string base = path + ".corrupt-" + UtcStamp();
  for (int n = 1;; ++n) {
    const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
    if (::link(path.c_str(), name.c_str()) == 0) {
      *aside = name;
      return Status();
    }
    if (errno != EEXIST) return Status::FromErrno(errno);
  }
}

// Puts an empty file at `path` in place of the bad one, which keeps its bytes
// under the name *aside. The path is never missing meanwhile: SQLite would
// fall back to read-only when it found it gone. In an exclusive opening
// turn, and only when nobody has replaced the file since it was `examined`;
// otherwise *aside stays empty.
Status ReplaceBadFile(const std::string& path, const struct stat& examined, std::string* aside) {
  aside->clear();
  const OpeningTurn turn(ParentFolder(path), LOCK_EX);
  if (turn.error() != 0) return Status::FromErrno(turn.error());
  struct stat now;
  if (::stat(path.c_str(), &now) != 0 || !SameFile(now, examined)) return MakeFileIfMissing(path);
  const std::string fresh = path + ".new";
  ::unlink(fresh.c_str());  // left by a process that stopped here
  Status status = MakeFileIfMissing(fresh);
  if (status.ok()) status = LinkAside(path, aside);
  if (status.ok() && ::rename(fresh.c_str(), path.c_str()) != 0) {
    status = Status::FromErrno(errno);
    ::unlink(aside->c_str());
    aside->clear();
  }
  if (!status.ok()) ::unlink(fresh.c_str());
  return status;
}

// Only a regular file, or none yet, may hold the store: SQLite would make its
// journal beside whatever the path names, so a link to a device or to a
// missing file would create files outside the configuration folder.
Status CheckStoreFileKind(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0) {
    return errno == ENOENT ? Status() : Status::FromErrno(errno);
  }
  if (S_ISLNK(info.st_mode) && ::stat(path.c_str(), &info) != 0) {
    return Status::StoreError(kErrorRegistryIoFailed, "it is a link to nothing");
  }
  if (S_ISREG(info.st_mode)) return Status();
  return Status::StoreError(kErrorRegistryIoFailed, "it is not a regular file");
}

}  // namespace

std::string DefaultRegistryPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string base =
      config != nullptr && config[0] == '/' ? config : JoinPath(HomeFolder(), ".config");
  return JoinPath(JoinPath(base, "linkloom"), "registry.db");
}

Status OpenRegistryStore(const std::string& path, RegistryOpenMode mode,
                         std::unique_ptr<RegistryStore>* store, std::string* notice) {
  store->reset();
  notice->clear();
  const bool read_only = mode == RegistryOpenMode::kReadOnly;
  if (const Status kind = CheckStoreFileKind(path); !kind.ok()) return kind;
  if (!read_only) {
    const Status made = MakeFileIfMissing(path);
    if (!made.ok()) return made;
  }
  Database db;
  struct stat examined;
  Status status = ExamineStore(path, mode, &db, &examined);
  if (IsNotAStore(status) && !read_only) {
    std::string aside;
    const Status replaced = ReplaceBadFile(path, examined, &aside);
    if (!replaced.ok()) return replaced;
    status = ExamineStore(path, mode, &db, &examined);
    if (status.ok() && !aside.empty()) {
      *notice = "The settings store " + path +
                " was damaged or not Linkloom's, so it was moved to " + aside +
                " and a new, empty one was made.";
    }
  }
  if (!status.ok()) return status;
  *store = sqlite_store::MakeStore(std::move(db), read_only);
  return Status();
}

}  // namespace linkloom
