#pragma once

// Dropping the kernel's page cache, so that a run reads the tree from the
// disk: root only, through /proc/sys/vm/drop_caches. It empties the cache of
// the whole machine, so only `make bench` does it.

#include <string>

namespace linkloom::bench {

// Whether this process may drop the page cache; when not, `reason` says why
// ("not root", or why drop_caches cannot be opened for writing).
bool CanDropCaches(std::string* reason);

// Writes dirty pages back (sync), then drops the page cache, dentries and
// inodes. Returns false, with `error` saying why, when the write fails.
bool DropCaches(std::string* error);

}  // namespace linkloom::bench
