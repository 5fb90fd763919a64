#pragma once

// Splitting a file's text into lines, for every system's file system: the
// system only reads the bytes (FileBytesSource), and the rules of
// FileSystem::ReadLines (line ends, byte-order marks, NUL characters) are
// kept here once.

#include <cstddef>

#include "platform/file_system.h"
#include "platform/status.h"

namespace linkloom {

// An open file's bytes, as the system reads them.
class FileBytesSource {
 public:
  virtual ~FileBytesSource() = default;
  // Reads up to `capacity` bytes into `to`: their count, 0 at the end of
  // the file, or -1 at an error, whose reason goes to *error.
  virtual std::ptrdiff_t ReadSome(char* to, std::size_t capacity, Status* error) = 0;
};

// Reads the text of `source`, a file of `size` bytes when it was opened,
// line by line as FileSystem::ReadLines says; the lines passed before a
// read error stand.
Status ReadLinesFrom(FileBytesSource& source, std::size_t size, const LineHandler& on_line);

}  // namespace linkloom
