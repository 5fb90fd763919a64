#pragma once

// The descriptors (files, sockets, pipes) a process may hold, for code that
// opens many at once and must stay within the system's limit on them.

#include <cstddef>
#include <optional>

namespace linkloom {

// The most descriptors the process may hold at once (RLIMIT_NOFILE);
// nothing when it has no limit or the limit cannot be read.
std::optional<std::size_t> DescriptorLimit();

// How many more descriptors the process may open now: its limit
// (RLIMIT_NOFILE) less those it holds below that limit. SIZE_MAX when it has
// no limit or the limit cannot be read.
std::size_t DescriptorsLeft();

// A socket of `family`, `type` and `protocol` (as socket(2) takes them),
// closed on exec. Returns its descriptor, or -1 with the system's error
// number in *error (EMFILE when the process holds all it may).
int OpenSocket(int family, int type, int protocol, int* error);

}  // namespace linkloom
