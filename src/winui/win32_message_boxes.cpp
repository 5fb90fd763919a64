#include "winui/win32_message_boxes.h"

#include "platform/win32_text.h"

namespace linkloom {

MessageAnswer Win32MessageBoxes::Show(const std::string& text, MessageCode code,
                                      const std::string& caption) {
  // Yes is the first button, and so the default, of MB_YESNO.
  const int answer =
      ::MessageBoxW(owner_ != nullptr && ::IsWindow(owner_) ? owner_ : nullptr,
                    Utf8ToWide(text).c_str(), Utf8ToWide(caption).c_str(), static_cast<UINT>(code));
  switch (answer) {
    case IDOK:
      return MessageAnswer::kOk;
    case IDYES:
      return MessageAnswer::kYes;
    case IDNO:
      return MessageAnswer::kNo;
    default:
      return MessageAnswer::kNone;
  }
}

}  // namespace linkloom
