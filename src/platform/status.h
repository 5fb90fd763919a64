#pragma once

#include <string>
#include <utility>

namespace linkloom {

// The outcome of an operation on the file system or a store: success, or the
// system's reason for the failure ("No such file or directory").
class [[nodiscard]] Status {
 public:
  Status() = default;

  static Status Error(std::string reason) {
    Status status;
    status.ok_ = false;
    status.reason_ = std::move(reason);
    return status;
  }
  // The system's text for an errno value.
  static Status FromErrno(int error_number);

  bool ok() const { return ok_; }
  const std::string& reason() const { return reason_; }

 private:
  bool ok_ = true;
  std::string reason_;
};

}  // namespace linkloom
