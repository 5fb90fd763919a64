#pragma once

// Helpers for the fault tests: checks run in a child process (InChild, as
// another user, or to measure memory), and trees deeper than a path can name.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "testing/processes.h"
#include "testing/test_support.h"

namespace linkloom::testing {

// Whether this build runs under AddressSanitizer or ThreadSanitizer, whose
// bookkeeping slows the program down and swamps the memory it holds: such a
// build allows more time and does not measure memory.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

// In a child run as root: drops every group and becomes nobody (65534),
// member of `groups` besides its own. Elsewhere does nothing, since the
// permission checks hold for any user but root. False when the user could
// not be changed.
bool BecomeNobodyIfRoot(const std::vector<gid_t>& groups = {});

// Whether this process runs as root, so that a check can act as nobody.
bool IsRoot();

// Gives `path` to nobody (65534), when run as root; its mode stays.
void GiveToNobody(const std::string& path);

// The most memory the process has held so far, in bytes.
std::size_t PeakResidentBytes();

// Makes the chain `root`/names[0]/names[1]/... with `file_name` in every
// folder of it holding `content(level)`, level 0 being names[0]. Works
// through folder descriptors, so the chain may be longer than a path can be.
void MakeFolderChain(const std::string& root, const std::vector<std::string>& names,
                     const std::string& file_name, const std::function<std::string(int)>& content);

// Removes `path` and everything below it, however deep.
void RemoveTree(const std::string& path);

// A TempDir whose removal copes with trees deeper than a path can name.
class DeepTempDir {
 public:
  ~DeepTempDir() { RemoveTree(dir_.path()); }
  const std::string& path() const { return dir_.path(); }
  std::string operator/(std::string_view relative) const { return dir_ / relative; }

 private:
  TempDir dir_;
};

}  // namespace linkloom::testing
