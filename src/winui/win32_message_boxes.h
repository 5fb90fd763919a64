#pragma once

// The window's message boxes: MessageBoxW, whose button and icon codes are
// the numbers the program's messages are known by.

#include <windows.h>

#include "form/message_box.h"

namespace linkloom {

class Win32MessageBoxes : public MessageBoxService {
 public:
  // The boxes belong to `owner` once it is set: modal to it, over it.
  void set_owner(HWND owner) { owner_ = owner; }
  MessageAnswer Show(const std::string& text, MessageCode code,
                     const std::string& caption) override;

 private:
  HWND owner_ = nullptr;
};

}  // namespace linkloom
