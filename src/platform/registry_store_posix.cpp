/*
 * Turns SQLite result codes into the store's error numbers, and finds and opens the folder that
 * processes lock for their turns.
 */
#include "platform/registry_store_posix.h"

#include <fcntl.h>

namespace linkloom::sqlite_store {

std::int32_t ErrorFromSqlite(int rc) {
  // The low byte is the primary code, so extended codes count as their family: 1032 & 0xFF is 8,
  // SQLITE_READONLY.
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

int OpenFolder(const std::string& folder) {
  return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

std::string ParentFolder(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace linkloom::sqlite_store
