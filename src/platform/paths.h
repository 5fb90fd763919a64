#pragma once

// Questions about a path asked of the system directly, not through a
// FileSystem, for the command line's and the settings' own decisions; and
// a fresh folder for temporary files.

#include <string>
#include <string_view>

#include "platform/status.h"

namespace linkloom {

// `path` made absolute against the working folder, and normal (see
// NormalPath); as it is, made normal, when that cannot be done.
std::string AbsolutePath(const std::string& path);

// Whether `path` names a folder (links followed).
bool IsFolder(const std::string& path);

// Whether something is at `path` (links followed).
bool PathExists(const std::string& path);

// Whether the system says that nothing is at `path`; false when something
// is, and when that cannot be told (a folder on the way that may not be
// searched, for one).
bool PathIsMissing(const std::string& path);

// Succeeds when the process may write the file or folder at `path`;
// otherwise the system's reason.
Status CheckWritable(const std::string& path);

// Whether `path` names a character device or a pipe (links followed),
// written to as a stream instead of being replaced.
bool IsDeviceOrPipe(const std::string& path);

// Makes `folder` and the missing folders above it, that only the user may
// enter (mode 0700 whatever the file mask; on Windows, the rights the
// user's own folder above gives, as the local application data folder's
// are the user's alone). Succeeds when `folder` is a folder already.
Status MakePrivateFolders(const std::string& folder);

// Makes a new folder, of a name that starts with `prefix` and that nothing
// else has, in the system's folder for temporary files, and puts its path
// in *folder. On failure *folder is empty.
Status MakeTemporaryFolder(std::string_view prefix, std::string* folder);

}  // namespace linkloom
