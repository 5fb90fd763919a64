#pragma once

// How this system writes paths: the separator between components, which
// paths are absolute, and where a path's root ends. POSIX systems write "/"
// and start every absolute path at "/"; Windows writes "\" (and takes "/"
// too), and starts an absolute path at a drive ("C:\") or at a server's
// share ("\\server\share\"). Only a root ends in a separator.

#include <cstddef>
#include <string>
#include <string_view>

namespace linkloom {

// The separator the system writes between components.
char PathSeparator();

// Whether `c` separates components.
bool IsPathSeparator(char c);

// The length of the root that `path` starts with: 1 for "/", 3 for "C:\",
// the whole "\\server\share\" for a share; 0 for a relative path.
std::size_t RootLength(std::string_view path);

// Whether `path` starts at a root, and so names the same file whatever the
// working folder.
bool IsAbsolutePath(std::string_view path);

// Appends a separator to `path` unless it ends in one.
void EndWithSeparator(std::string& path);

// `folder` + name with one separator between them.
std::string JoinPath(std::string_view folder, std::string_view name);

// The last component of a path; a root is its own last component ("/").
std::string_view LastComponent(std::string_view path);

// `path` without "." components, with each ".." taking away the component
// before it (never the root), and without doubled separators or one at the
// end (a root keeps its own); written with the system's separator.
std::string NormalPath(std::string_view path);

// The folder that holds the last component of `path`: the text before its
// last separator, or the root when that is all there is ("/" for "/name");
// empty when `path` has no separator.
std::string_view FolderOfPath(std::string_view path);

}  // namespace linkloom
