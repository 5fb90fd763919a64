#pragma once

// The files `linkloom watch` writes: whether the page and the export are one
// file, and how the watch knows them again so that it never reads what it
// writes.

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace linkloom {

// Whether the absolute, normal paths `a` and `b` name one file: the same
// path, the same name in one folder reached by two paths (by the folder's
// device and inode), or, when both exist, the same device and inode.
bool SameFile(const std::string& a, const std::string& b);

// The page at `page_path` and, unless empty, the export at `export_path`,
// as they are now, for the walk to skip and the watch to ignore.
std::vector<FileInFolder> OwnFiles(const std::string& page_path, const std::string& export_path);

}  // namespace linkloom
