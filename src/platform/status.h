#pragma once

#include <cstdint>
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
  // A failure of the settings store, with its Windows error number
  // (registry_store.h), which must not be 0.
  static Status StoreError(std::int32_t code, std::string reason) {
    Status status = Error(std::move(reason));
    status.code_ = code;
    return status;
  }

  bool ok() const { return ok_; }
  const std::string& reason() const { return reason_; }
  // The store's Windows error number; 0 when ok or when the failure did not
  // come from the store.
  std::int32_t code() const { return code_; }

 private:
  bool ok_ = true;
  std::string reason_;
  std::int32_t code_ = 0;
};

}  // namespace linkloom
