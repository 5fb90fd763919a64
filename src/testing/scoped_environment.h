#pragma once

// Environment variables and the working folder set for the length of a
// test, then put back as they were.

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>

namespace linkloom::testing {

class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Makes `folder` the working folder; `entered()` tells whether it is.
class ScopedWorkingFolder {
 public:
  explicit ScopedWorkingFolder(const std::string& folder) {
    std::array<char, 4096> old{};
    if (::getcwd(old.data(), old.size()) != nullptr) old_ = old.data();
    entered_ = ::chdir(folder.c_str()) == 0;
  }
  ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
  ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;
  ~ScopedWorkingFolder() {
    if (!old_.empty() && ::chdir(old_.c_str()) != 0) std::abort();  // nowhere sound to go on
  }
  bool entered() const { return entered_; }

 private:
  std::string old_;
  bool entered_ = false;
};

}  // namespace linkloom::testing
