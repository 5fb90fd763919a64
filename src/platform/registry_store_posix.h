#pragma once

// What the SQLite settings store's files share: SQLite handles and
// statements, the turns processes take at the store, and the store itself,
// made from an opened database.

#include <sqlite3.h>
#include <sys/file.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_descriptor_posix.h"
#include "platform/registry_store.h"

namespace linkloom::sqlite_store {

inline constexpr std::int64_t kRootRow = 1;  // the row of HKEY_LOCAL_MACHINE

// The Windows error number for an SQLite result code. SQL errors can only
// come from a file whose tables are not ours, so they count as corruption.
std::int32_t ErrorFromSqlite(int rc);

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

// Opens a folder for turns; -1 when it cannot be opened.
int OpenFolder(const std::string& folder);

// The folder of `path`: "." for a bare name, "/" for one at the root.
std::string ParentFolder(const std::string& path);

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

// The store over `db`, a sound store file opened by OpenRegistryStore.
std::unique_ptr<RegistryStore> MakeStore(Database db, bool read_only);

}  // namespace linkloom::sqlite_store
