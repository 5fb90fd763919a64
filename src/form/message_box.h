#pragma once

#include <string>

namespace linkloom {

// The buttons and icon of a message box, by the numbers the window's
// message boxes are known by.
enum class MessageCode : int {
  kWarning = 48,        // OK, exclamation icon
  kQuestionYesNo = 52,  // Yes (the default) and No, exclamation icon
  kInformation = 64,    // OK, information icon
};

// What the user answered; kNone when the box was dismissed otherwise.
enum class MessageAnswer : int { kNone = 0, kOk = 1, kYes = 6, kNo = 7 };

// Shows a message and waits for the answer. The window shows a dialog; the
// command line and tests give the answers themselves.
class MessageBoxService {
 public:
  virtual ~MessageBoxService() = default;
  virtual MessageAnswer Show(const std::string& text, MessageCode code,
                             const std::string& caption) = 0;
};

}  // namespace linkloom
