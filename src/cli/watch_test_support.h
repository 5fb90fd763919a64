#pragma once

// What the tests of `linkloom watch` share, whether they run it in this
// process or as a program.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "testing/test_support.h"

namespace linkloom::watch_testing {

// Waits for what the watch does: generous, so that a loaded machine does
// not fail a test.
inline bool WaitFor(const std::function<bool()>& condition) {
  return testing::WaitUntil(condition);
}

inline bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

inline std::size_t CountOf(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

inline void AddShortcut(const std::string& path, const std::string& address) {
  testing::WriteFile(path, "[InternetShortcut]\r\nURL=" + address + "\r\n");
}

}  // namespace linkloom::watch_testing
