#pragma once

// Reading a small file whole, the part every system shares: the refusal of
// a file too large, and the loop that reads to the end through the
// system's own read.

#include <cstddef>
#include <functional>
#include <string>

#include "platform/status.h"

namespace linkloom {

// Why a file of more than `most_bytes` bytes is not read whole.
Status FileTooLargeToReadWhole(std::size_t most_bytes);

// Reads into `into` up to `size` bytes, setting *read to how many came (0
// at the end of the file); a failure is the system's.
using ReadSome = std::function<Status(char* into, std::size_t size, std::size_t* read)>;

// Reads a file to its end into *bytes through `read_some`, refusing more
// than `most_bytes` bytes; `expected` is the size the file had when opened.
// On failure *bytes holds what was read before it.
Status ReadToEnd(std::size_t expected, std::size_t most_bytes, const ReadSome& read_some,
                 std::string* bytes);

}  // namespace linkloom
