#pragma once

#include <string>

namespace linkloom {

// Button-and-icon codes of a message box.
enum MessageCode : int {
  kMessageWarning = 48,        // OK, exclamation icon
  kMessageQuestionYesNo = 52,  // Yes (the default) and No, exclamation icon
  kMessageInformation = 64,    // OK, information icon
};

// What the user answered; kAnswerNone when the box was dismissed otherwise.
enum MessageAnswer : int { kAnswerNone = 0, kAnswerOk = 1, kAnswerYes = 6, kAnswerNo = 7 };

// Shows a message and waits for the answer. The window shows a dialog; the
// command line and tests give the answers themselves.
class MessageBoxService {
 public:
  virtual ~MessageBoxService() = default;
  virtual int Show(const std::string& text, int code, const std::string& caption) = 0;
};

}  // namespace linkloom
