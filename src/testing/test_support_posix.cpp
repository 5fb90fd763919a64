/*
 * Changes environment variables through the C library and builds a wake signal from a pipe, whose
 * read end is kept in handle_ and write end in setter_.
 */
#include <stdlib.h>
#include <unistd.h>

#include "testing/test_support.h"

namespace linkloom::testing {

void SetVariable(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

bool UnderWine() { return false; }

TestWake::TestWake() {
  int ends[2];
  if (::pipe(ends) == 0) {
    handle_ = ends[0];
    setter_ = ends[1];
  }
}

TestWake::~TestWake() {
  if (handle_ != -1) ::close(static_cast<int>(handle_));
  if (setter_ != -1) ::close(static_cast<int>(setter_));
}

// One byte makes the read end readable, and it stays so until the byte is read.
void TestWake::Set() { (void)!::write(static_cast<int>(setter_), "x", 1); }

}  // namespace linkloom::testing
