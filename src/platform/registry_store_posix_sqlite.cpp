// The settings store's keys and values in SQLite: handles, key paths and
// the five calls.

#include <sys/file.h>
#include <unistd.h>

#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/registry_store_posix.h"
#include "platform/registry_store_rules.h"

namespace linkloom::sqlite_store {
namespace {

using registry_rules::CopyOut;
using registry_rules::HasNul;
using registry_rules::kWritingRights;
using registry_rules::SplitKeyPath;
using KeyPath = std::vector<std::string_view>;

// 0 when the key at `row` exists, 2 when not, else the failure.
std::int32_t KeyExists(sqlite3* db, std::int64_t row) {
  Statement key(db, "SELECT 1 FROM registry_keys WHERE id = ?1");
  if (key.Bind(1, row).Step()) return kErrorSuccess;
  // A step without a row leaves the statement ok, so ok() tells a missing key from a query that
  // failed.
  return key.ok() ? kErrorFileNotFound : key.error();
}

// 0 when the key a handle holds at `row` exists, 1018 when it was deleted,
// else the failure.
std::int32_t HandleKeyExists(sqlite3* db, std::int64_t row) {
  // Only "not found" is translated; a corrupt or unreadable store keeps its own error number.
  const std::int32_t error = KeyExists(db, row);
  return error == kErrorFileNotFound ? kErrorKeyDeleted : error;
}

// Walks `names` down from the key at *row, which must exist (1018 when it
// was deleted). *row becomes the deepest key reached and *found the number
// of names matched.
std::int32_t FollowPath(sqlite3* db, const KeyPath& names, std::int64_t* row, std::size_t* found) {
  *found = 0;
  // The start is checked even when there are no names, so an empty sub-key cannot give a new
  // handle to a deleted key.
  const std::int32_t start = HandleKeyExists(db, *row);
  if (start != kErrorSuccess) return start;
  for (; *found < names.size(); ++*found) {
    Statement child(db, "SELECT id FROM registry_keys WHERE parent = ?1 AND name = ?2");
    // A name that is not there ends the walk with error() still 0, so success does not mean the
    // whole path was found; callers compare *found with the number of names. With A\B\C and only A
    // present, the result is 0, *found is 1 and *row is A's row.
    if (!child.Bind(1, *row).Bind(2, names[*found]).Step()) return child.error();
    *row = child.Integer(0);
  }
  return kErrorSuccess;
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
  // A handle remembers a row, not a path, so whether its key still exists is asked again when it
  // is used.
  struct Handle {
    std::int64_t row;  // in registry_keys
    std::uint32_t access;
  };

  std::optional<Handle> Find(RegistryKey key) const;
  RegistryKey Issue(const Handle& handle);
  bool Writable() const;
  // The views put in names point into sub_key's text and must not outlive it.
  std::int32_t BeginOpen(RegistryKey root, std::string_view sub_key, std::uint32_t access,
                         KeyPath* names, std::int64_t* row);
  std::int32_t MakeKeys(const KeyPath& names, std::int64_t* row, std::uint32_t* disposition);

  // Fields are initialised in the order declared here: path_ asks db_ for its file name and
  // folder_ is derived from path_, so these must not be reordered.
  Database db_;
  std::string path_;
  bool read_only_;
  FileDescriptor folder_;  // for turns; -1 when it cannot be opened
  std::unordered_map<RegistryKey, Handle> handles_;
  RegistryKey next_handle_ = 1;
};

std::optional<SqliteRegistryStore::Handle> SqliteRegistryStore::Find(RegistryKey key) const {
  // The root has no entry in handles_. All access bits are set, so the rights checks pass and
  // Writable() alone decides whether it can be written through.
  if (key == kHkeyLocalMachine) return Handle{kRootRow, ~0u};
  const auto it = handles_.find(key);
  if (it == handles_.end()) return std::nullopt;
  return it->second;
}

RegistryKey SqliteRegistryStore::Issue(const Handle& handle) {
  // 0 is what CreateKey and OpenKey leave in *key on failure, so it cannot name a key; the root's
  // number and those still open are passed over too.
  while (next_handle_ == 0 || next_handle_ == kHkeyLocalMachine || handles_.count(next_handle_)) {
    ++next_handle_;
  }
  handles_.emplace(next_handle_, handle);
  return next_handle_++;
}

// SQLite may have opened the file read-only; a writable file in a folder
// that is not cannot take a journal either.
bool SqliteRegistryStore::Writable() const {
  // SQLite answers 1 for read-only and -1 for an unknown database name; both count as not
  // writable.
  if (read_only_ || sqlite3_db_readonly(db_.get(), "main") != 0) return false;
  // Asked afresh on each call, so permissions changed while the store is open are noticed.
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
  // The shared turn ends on return, before MakeKeys asks for an exclusive one on the same
  // descriptor. Other processes may change the keys in between.
  const Turn turn(folder_.get(), LOCK_SH);
  const std::int32_t error = FollowPath(db_.get(), *names, row, &found);
  names->erase(names->begin(), names->begin() + static_cast<std::ptrdiff_t>(found));
  return error;
}

// Makes the keys of `names` below the key at *row in one transaction, first
// following any that another process has made meanwhile.
std::int32_t SqliteRegistryStore::MakeKeys(const KeyPath& names, std::int64_t* row,
                                           std::uint32_t* disposition) {
  // BeginOpen tests this only when writing rights are requested; creating a key with reading
  // rights alone still writes to the store.
  if (!Writable()) return kErrorAccessDenied;
  WriteTransaction transaction(db_.get(), folder_.get());
  if (transaction.rc() != SQLITE_OK) return ErrorFromSqlite(transaction.rc());
  std::size_t found = 0;
  // The earlier walk may be out of date. If B and C were missing and another process has since
  // made B, found becomes 1 and only C is inserted; inserting B again would break the table's
  // unique (parent, name) rule.
  const std::int32_t error = FollowPath(db_.get(), names, row, &found);
  if (error != kErrorSuccess) return error;
  for (; found < names.size(); ++found) {
    Statement insert(db_.get(), "INSERT INTO registry_keys (parent, name) VALUES (?1, ?2)");
    // Returning here lets the transaction's destructor roll back, so no partly made path remains.
    if (insert.Bind(1, *row).Bind(2, names[found]).Run() != SQLITE_OK) return insert.error();
    *row = sqlite3_last_insert_rowid(db_.get());
    *disposition = kCreatedNewKey;
  }
  // When every key turned up meanwhile, nothing was inserted and *disposition keeps the caller's
  // value.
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
  // A path that exists in full needs no write transaction, so this call can also open keys in a
  // read-only store.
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
    if (!value.ok()) return value.error();
    // No row means either no such value or no such key; this second query tells 2 from 1018.
    const std::int32_t exists = HandleKeyExists(db_.get(), handle->row);
    return exists == kErrorSuccess ? kErrorFileNotFound : exists;
  }
  if (type != nullptr) *type = static_cast<std::uint32_t>(value.Integer(0));
  // The bytes belong to the statement and must be copied before it is finalized. For a 5-byte
  // value, a null buffer gets success and *size 5; a 3-byte buffer gets kErrorMoreData, *size 5
  // and no bytes, though *type is already set.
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
  // The values table has no foreign key, so inserting under a deleted key would succeed. Checking
  // inside the transaction keeps the key from vanishing before the write.
  const std::int32_t exists = HandleKeyExists(db_.get(), handle->row);
  if (exists != kErrorSuccess) return exists;
  // Names compare without ASCII case, so setting "port" after "Port" replaces that value's type
  // and data and keeps the spelling "Port".
  Statement upsert(
      db_.get(),
      "INSERT INTO registry_values (key, name, type, data) VALUES (?1, ?2, ?3, ?4)"
      " ON CONFLICT (key, name) DO UPDATE SET type = excluded.type, data = excluded.data");
  // The type is widened to 64 bits so that large unsigned values stay positive. Null data with
  // size 0 is stored as an empty blob, as the column refuses NULL.
  upsert.Bind(1, handle->row).Bind(2, name).Bind(3, std::int64_t{type}).BindBytes(4, data, size);
  if (upsert.Run() != SQLITE_OK) return upsert.error();
  return ErrorFromSqlite(transaction.Commit());
}

std::int32_t SqliteRegistryStore::CloseKey(RegistryKey key) {
  if (key == kHkeyLocalMachine) return kErrorSuccess;
  // A second close of the same handle removes nothing and is reported as invalid.
  return handles_.erase(key) == 1 ? kErrorSuccess : kErrorInvalidHandle;
}

}  // namespace

// The store takes ownership of the connection, which must be open because the constructor asks it
// for its file name.
std::unique_ptr<RegistryStore> MakeStore(Database db, bool read_only) {
  return std::make_unique<SqliteRegistryStore>(std::move(db), read_only);
}

}  // namespace linkloom::sqlite_store
