#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/default_folder.h"
#include "platform/file_descriptor.h"
#include "platform/file_system.h"
#include "platform/registry_store.h"

namespace linkloom {
namespace {

// SQLite's default rollback journal is kept: journal files take the store
// file's mode, and a reader needs no write access to anything.
constexpr int kBusyTimeoutMs = 10000;  // how long a busy store is waited for
constexpr std::int64_t kRootRow = 1;
constexpr std::uint32_t kWritingRights = kKeySetValue | kKeyCreateSubKey | kKeyCreateLink;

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

// The Windows error number for an SQLite result code. SQL errors can only
// come from a file whose tables are not ours, so they count as corruption.
std::int32_t ErrorFromSqlite(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return kErrorSuccess;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return kErrorAccessDenied;
    case SQLITE_ERROR:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return kErrorRegistryCorrupt;
    default:
      return kErrorRegistryIoFailed;
  }
}

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, CloseDatabase>;

// One prepared statement. Every SQLite call made through it passes Keep,
// which remembers the first failure; later calls are then skipped, so a
// chain of calls is checked once at its end.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql) {
    Keep(sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr));
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement() { sqlite3_finalize(statement_); }

  Statement& Bind(int index, std::int64_t number) {
    if (ok()) Keep(sqlite3_bind_int64(statement_, index, number));
    return *this;
  }
  // A null pointer would bind NULL rather than empty text or bytes.
  Statement& Bind(int index, std::string_view text) {
    const char* bytes = text.empty() ? "" : text.data();
    if (!ok()) return *this;
    Keep(sqlite3_bind_text64(statement_, index, bytes, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
  }
  Statement& BindBytes(int index, const unsigned char* data, std::uint32_t size) {
    static const unsigned char kNoBytes = 0;
    if (!ok()) return *this;
    Keep(sqlite3_bind_blob64(statement_, index, size == 0 ? &kNoBytes : data, size,
                             SQLITE_TRANSIENT));
    return *this;
  }

  // Steps once; true when a row is there to read.
  bool Step() {
    if (!ok()) return false;
    const int rc = sqlite3_step(statement_);
    Keep(rc);
    return rc == SQLITE_ROW;
  }
  // Steps to the end; SQLITE_OK or the first failure.
  int Run() {
    while (Step()) {
    }
    return rc_;
  }

  std::int64_t Integer(int column) const { return sqlite3_column_int64(statement_, column); }
  std::string_view Bytes(int column) const {
    const void* bytes = sqlite3_column_blob(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    return {static_cast<const char*>(bytes), static_cast<std::size_t>(size)};
  }

  bool ok() const { return rc_ == SQLITE_OK; }
  int rc() const { return rc_; }
  std::int32_t error() const { return ErrorFromSqlite(rc_); }

 private:
  void Keep(int rc) {
    if (rc_ == SQLITE_OK && rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) rc_ = rc;
  }

  sqlite3_stmt* statement_ = nullptr;
  int rc_ = SQLITE_OK;
};

int OpenFolder(const std::string& folder) {
  return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Processes take turns at the store through a lock on its folder: readers
// together, each writer alone. The system hands a free turn to a waiting
// process at once, while SQLite waits for its own locks by trying ever more
// rarely and can lose every try to processes that follow one another
// closely. `folder_fd` is a descriptor of the folder, or -1 for no turn.
class Turn {
 public:
  // `operation` is LOCK_SH or LOCK_EX.
  Turn(int folder_fd, int operation) : fd_(folder_fd) {
    int rc = fd_ < 0 ? 0 : ::flock(fd_, operation);
    while (rc != 0 && errno == EINTR) rc = ::flock(fd_, operation);
    error_ = rc == 0 ? 0 : errno;
  }
  Turn(const Turn&) = delete;
  Turn& operator=(const Turn&) = delete;
  ~Turn() {
    if (fd_ >= 0 && error_ == 0) ::flock(fd_, LOCK_UN);
  }

  // 0 when the turn was had (or not asked for), else the system's reason.
  int error() const { return error_; }

 private:
  int fd_;
  int error_;
};

// A turn at the folder of a store file that is being opened: shared while a
// process opens and checks the file, exclusive while one replaces a bad
// file. SQLite names a journal after the path, not the file, so a process
// that still had the bad file open would take the new file's journal for
// its own.
class OpeningTurn {
 public:
  OpeningTurn(const std::string& folder, int operation)
      : folder_(OpenFolder(folder)),
        open_error_(folder_.get() < 0 ? errno : 0),
        turn_(folder_.get(), operation) {}

  // 0 when the turn was had, else the system's reason.
  int error() const { return open_error_ != 0 ? open_error_ : turn_.error(); }

 private:
  FileDescriptor folder_;
  int open_error_;
  Turn turn_;
};

// A writer's turn, then BEGIN IMMEDIATE, which takes SQLite's write lock at
// once so that two writers never deadlock over upgrading a read lock.
// Rolled back unless committed.
class WriteTransaction {
 public:
  WriteTransaction(sqlite3* db, int folder_fd)
      : turn_(folder_fd, LOCK_EX), db_(db), rc_(Statement(db, "BEGIN IMMEDIATE").Run()) {}
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;
  ~WriteTransaction() {
    if (rc_ == SQLITE_OK && !committed_) (void)Statement(db_, "ROLLBACK").Run();
  }

  // SQLITE_OK when the transaction began.
  int rc() const { return rc_; }
  int Commit() {
    const int rc = Statement(db_, "COMMIT").Run();
    committed_ = rc == SQLITE_OK;
    return rc;
  }

 private:
  const Turn turn_;  // let go after the rollback
  sqlite3* db_;
  int rc_;
  bool committed_ = false;
};

using KeyPath = std::vector<std::string_view>;

bool HasNul(std::string_view name) { return name.find('\0') != std::string_view::npos; }

// Splits a sub-key path at its backslashes; false when a name is empty or
// holds a NUL. The empty path has no names.
bool SplitKeyPath(std::string_view sub_key, KeyPath* names) {
  names->clear();
  if (sub_key.empty()) return true;
  for (;;) {
    const std::size_t end = sub_key.find('\\');
    const std::string_view name = sub_key.substr(0, end);
    if (name.empty() || HasNul(name)) return false;
    names->push_back(name);
    if (end == std::string_view::npos) return true;
    sub_key.remove_prefix(end + 1);
  }
}

// 0 when the key at `row` exists, 2 when not, else the failure.
std::int32_t KeyExists(sqlite3* db, std::int64_t row) {
  Statement key(db, "SELECT 1 FROM registry_keys WHERE id = ?1");
  if (key.Bind(1, row).Step()) return kErrorSuccess;
  return key.ok() ? kErrorFileNotFound : key.error();
}

// Walks `names` down from the key at *row, which must exist. *row becomes the
// deepest key reached and *found the number of names matched.
std::int32_t FollowPath(sqlite3* db, const KeyPath& names, std::int64_t* row, std::size_t* found) {
  *found = 0;
  const std::int32_t start = KeyExists(db, *row);
  if (start != kErrorSuccess) return start;
  for (; *found < names.size(); ++*found) {
    Statement child(db, "SELECT id FROM registry_keys WHERE parent = ?1 AND name = ?2");
    if (!child.Bind(1, *row).Bind(2, names[*found]).Step()) return child.error();
    *row = child.Integer(0);
  }
  return kErrorSuccess;
}

// Gives `bytes` to a caller's buffer by the size rules of QueryValue.
std::int32_t CopyOut(std::string_view bytes, unsigned char* data, std::uint32_t* size) {
  const auto needed = static_cast<std::uint32_t>(bytes.size());
  if (data != nullptr && *size < needed) {
    *size = needed;
    return kErrorMoreData;
  }
  if (data != nullptr && needed > 0) std::memcpy(data, bytes.data(), needed);
  if (size != nullptr) *size = needed;
  return kErrorSuccess;
}

std::string ParentFolder(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

class SqliteRegistryStore : public RegistryStore {
 public:
  SqliteRegistryStore(Database db, bool read_only)
      : db_(std::move(db)),
        path_(sqlite3_db_filename(db_.get(), "main")),
        read_only_(read_only),
        folder_(OpenFolder(ParentFolder(path_))) {}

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
    std::int64_t row;  // in registry_keys
    std::uint32_t access;
  };

  std::optional<Handle> Find(RegistryKey key) const;
  RegistryKey Issue(const Handle& handle);
  bool Writable() const;
  std::int32_t BeginOpen(RegistryKey root, std::string_view sub_key, std::uint32_t access,
                         KeyPath* names, std::int64_t* row);
  std::int32_t MakeKeys(const KeyPath& names, std::int64_t* row, std::uint32_t* disposition);

  Database db_;
  std::string path_;
  bool read_only_;
  FileDescriptor folder_;  // for turns; -1 when it cannot be opened
  std::unordered_map<RegistryKey, Handle> handles_;
  RegistryKey next_handle_ = 1;
};

std::optional<SqliteRegistryStore::Handle> SqliteRegistryStore::Find(RegistryKey key) const {
  if (key == kHkeyLocalMachine) return Handle{kRootRow, ~0u};
  const auto it = handles_.find(key);
  if (it == handles_.end()) return std::nullopt;
  return it->second;
}

RegistryKey SqliteRegistryStore::Issue(const Handle& handle) {
  while (next_handle_ == 0 || next_handle_ == kHkeyLocalMachine || handles_.count(next_handle_)) {
    ++next_handle_;
  }
  handles_.emplace(next_handle_, handle);
  return next_handle_++;
}

// SQLite may have opened the file read-only; a writable file in a folder
// that is not cannot take a journal either.
bool SqliteRegistryStore::Writable() const {
  if (read_only_ || sqlite3_db_readonly(db_.get(), "main") != 0) return false;
  return ::access(path_.c_str(), W_OK) == 0 && ::access(ParentFolder(path_).c_str(), W_OK) == 0;
}

// The checks CreateKey and OpenKey share, then the walk down the path: *row
// is the deepest key found, and names keeps those not found.
std::int32_t SqliteRegistryStore::BeginOpen(RegistryKey root, std::string_view sub_key,
                                            std::uint32_t access, KeyPath* names,
                                            std::int64_t* row) {
  const std::optional<Handle> parent = Find(root);
  if (!parent) return kErrorInvalidHandle;
  if (!SplitKeyPath(sub_key, names)) return kErrorInvalidParameter;
  if ((access & kWritingRights) != 0 && !Writable()) return kErrorAccessDenied;
  *row = parent->row;
  std::size_t found = 0;
  const Turn turn(folder_.get(), LOCK_SH);
  const std::int32_t error = FollowPath(db_.get(), *names, row, &found);
  names->erase(names->begin(), names->begin() + static_cast<std::ptrdiff_t>(found));
  return error;
}

// Makes the keys of `names` below the key at *row in one transaction, first
// following any that another process has made meanwhile.
std::int32_t SqliteRegistryStore::MakeKeys(const KeyPath& names, std::int64_t* row,
                                           std::uint32_t* disposition) {
  if (!Writable()) return kErrorAccessDenied;
  WriteTransaction transaction(db_.get(), folder_.get());
  if (transaction.rc() != SQLITE_OK) return ErrorFromSqlite(transaction.rc());
  std::size_t found = 0;
  const std::int32_t error = FollowPath(db_.get(), names, row, &found);
  if (error != kErrorSuccess) return error;
  for (; found < names.size(); ++found) {
    Statement insert(db_.get(), "INSERT INTO registry_keys (parent, name) VALUES (?1, ?2)");
    if (insert.Bind(1, *row).Bind(2, names[found]).Run() != SQLITE_OK) return insert.error();
    *row = sqlite3_last_insert_rowid(db_.get());
    *disposition = kCreatedNewKey;
  }
  return ErrorFromSqlite(transaction.Commit());
}

std::int32_t SqliteRegistryStore::CreateKey(RegistryKey root, std::string_view sub_key,
                                            std::uint32_t access, RegistryKey* key,
                                            std::uint32_t* disposition) {
  if (key == nullptr) return kErrorInvalidParameter;
  *key = 0;
  KeyPath missing;
  std::int64_t row = 0;
  std::int32_t error = BeginOpen(root, sub_key, access, &missing, &row);
  std::uint32_t outcome = kOpenedExistingKey;
  if (error == kErrorSuccess && !missing.empty()) error = MakeKeys(missing, &row, &outcome);
  if (error != kErrorSuccess) return error;
  *key = Issue({row, access});
  if (disposition != nullptr) *disposition = outcome;
  return kErrorSuccess;
}

std::int32_t SqliteRegistryStore::OpenKey(RegistryKey root, std::string_view sub_key,
                                          std::uint32_t access, RegistryKey* key) {
  if (key == nullptr) return kErrorInvalidParameter;
  *key = 0;
  KeyPath missing;
  std::int64_t row = 0;
  const std::int32_t error = BeginOpen(root, sub_key, access, &missing, &row);
  if (error != kErrorSuccess) return error;
  if (!missing.empty()) return kErrorFileNotFound;
  *key = Issue({row, access});
  return kErrorSuccess;
}

std::int32_t SqliteRegistryStore::QueryValue(RegistryKey key, std::string_view name,
                                             std::uint32_t* type, unsigned char* data,
                                             std::uint32_t* size) {
  const std::optional<Handle> handle = Find(key);
  if (!handle) return kErrorInvalidHandle;
  if ((handle->access & kKeyQueryValue) == 0) return kErrorAccessDenied;
  if (HasNul(name) || (data != nullptr && size == nullptr)) return kErrorInvalidParameter;
  const Turn turn(folder_.get(), LOCK_SH);
  // The join finds nothing when the key itself has gone.
  Statement value(db_.get(),
                  "SELECT v.type, v.data FROM registry_values AS v"
                  " JOIN registry_keys AS k ON k.id = v.key WHERE v.key = ?1 AND v.name = ?2");
  if (!value.Bind(1, handle->row).Bind(2, name).Step()) {
    return value.ok() ? kErrorFileNotFound : value.error();
  }
  if (type != nullptr) *type = static_cast<std::uint32_t>(value.Integer(0));
  return CopyOut(value.Bytes(1), data, size);
}

std::int32_t SqliteRegistryStore::SetValue(RegistryKey key, std::string_view name,
                                           std::uint32_t type, const unsigned char* data,
                                           std::uint32_t size) {
  const std::optional<Handle> handle = Find(key);
  if (!handle) return kErrorInvalidHandle;
  if ((handle->access & kKeySetValue) == 0 || !Writable()) return kErrorAccessDenied;
  if (HasNul(name) || (data == nullptr && size > 0)) return kErrorInvalidParameter;
  WriteTransaction transaction(db_.get(), folder_.get());
  if (transaction.rc() != SQLITE_OK) return ErrorFromSqlite(transaction.rc());
  const std::int32_t exists = KeyExists(db_.get(), handle->row);
  if (exists != kErrorSuccess) return exists;
  Statement upsert(
      db_.get(),
      "INSERT INTO registry_values (key, name, type, data) VALUES (?1, ?2, ?3, ?4)"
      " ON CONFLICT (key, name) DO UPDATE SET type = excluded.type, data = excluded.data");
  upsert.Bind(1, handle->row).Bind(2, name).Bind(3, std::int64_t{type}).BindBytes(4, data, size);
  if (upsert.Run() != SQLITE_OK) return upsert.error();
  return ErrorFromSqlite(transaction.Commit());
}

std::int32_t SqliteRegistryStore::CloseKey(RegistryKey key) {
  if (key == kHkeyLocalMachine) return kErrorSuccess;
  return handles_.erase(key) == 1 ? kErrorSuccess : kErrorInvalidHandle;
}

// ---- Opening -------------------------------------------------------------

enum class Verdict { kStore, kNotAStore, kFailed };

// Makes `folder` and the missing folders above it, each with mode 0700
// whatever the file mask.
Status MakeFolders(const std::string& folder) {
  struct stat info;
  if (::stat(folder.c_str(), &info) == 0) {
    return S_ISDIR(info.st_mode) ? Status() : Status::FromErrno(ENOTDIR);
  }
  if (errno != ENOENT) return Status::FromErrno(errno);
  const Status parent = MakeFolders(ParentFolder(folder));
  if (!parent.ok()) return parent;
  if (::mkdir(folder.c_str(), 0700) != 0)
    return errno == EEXIST ? Status() : Status::FromErrno(errno);
  return ::chmod(folder.c_str(), 0700) == 0 ? Status() : Status::FromErrno(errno);
}

// Makes an empty store file with mode 0600 (whatever the file mask) and the
// folders it needs, unless the file is there.
Status MakeFileIfMissing(const std::string& path) {
  const Status folders = MakeFolders(ParentFolder(path));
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

// Opens `path` with SQLite and tells whether it holds a sound store; *status
// says why not.
Verdict OpenStore(const std::string& path, RegistryOpenMode mode, Database* db, Status* status) {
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
  if (sound) return Verdict::kStore;
  *status = Status::Error(rc != SQLITE_OK ? sqlite3_errstr(rc) : "Not a Linkloom settings store");
  const bool corrupt = rc == SQLITE_OK || ErrorFromSqlite(rc) == kErrorRegistryCorrupt;
  return corrupt ? Verdict::kNotAStore : Verdict::kFailed;
}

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
Verdict ExamineStore(const std::string& path, RegistryOpenMode mode, Database* db,
                     struct stat* examined, Status* status) {
  const OpeningTurn turn(ParentFolder(path), LOCK_SH);
  *examined = {};
  (void)::stat(path.c_str(), examined);
  const Verdict verdict = OpenStore(path, mode, db, status);
  if (verdict != Verdict::kStore) db->reset();
  return verdict;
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

}  // namespace

std::string DefaultRegistryPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string base =
      config != nullptr && config[0] == '/' ? config : JoinPath(HomeFolder(), ".config");
  return JoinPath(JoinPath(base, "linkloom"), "registry.db");
}

std::unique_ptr<RegistryStore> OpenRegistryStore(const std::string& path, std::string* notice,
                                                 Status* status, RegistryOpenMode mode) {
  notice->clear();
  const bool read_only = mode == RegistryOpenMode::kReadOnly;
  *status = read_only ? Status() : MakeFileIfMissing(path);
  if (!status->ok()) return nullptr;
  Database db;
  struct stat examined;
  Verdict verdict = ExamineStore(path, mode, &db, &examined, status);
  if (verdict == Verdict::kNotAStore && !read_only) {
    std::string aside;
    *status = ReplaceBadFile(path, examined, &aside);
    if (!status->ok()) return nullptr;
    verdict = ExamineStore(path, mode, &db, &examined, status);
    if (verdict == Verdict::kStore && !aside.empty()) {
      *notice = "The settings store " + path +
                " was damaged or not Linkloom's, so it was moved to " + aside +
                " and a new, empty one was made.";
    }
  }
  if (verdict != Verdict::kStore) return nullptr;
  *status = Status();
  return std::make_unique<SqliteRegistryStore>(std::move(db), read_only);
}

}  // namespace linkloom
