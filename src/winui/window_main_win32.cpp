// The program's window on Windows: the desktop's drives and files, the real
// clock and message boxes, and the window's messages until it is gone.

#include <iostream>
#include <optional>

#include "cli/exit_status.h"
#include "platform/clock.h"
#include "platform/drives.h"
#include "platform/file_system.h"
#include "platform/win32_text.h"
#include "winui/frm_url_win32.h"
#include "winui/win32_api.h"
#include "winui/win32_message_boxes.h"

namespace linkloom {
namespace {

// Started from the Start menu or Explorer, the program has a console of its
// own, which only gets in the way of the window: it goes. A console that
// the program shares with a shell that started it stays.
void LeaveOwnConsole() {
  DWORD processes[2] = {};
  if (::GetConsoleProcessList(processes, 2) == 1) ::FreeConsole();
}

}  // namespace

int RunWin32Window() {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_TAB_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  SystemFileSystem fs;
  DriveTable drives;
  Win32MessageBoxes message_boxes;
  // A SOURCE_DATE_EPOCH that is no time is quietly left aside.
  std::optional<std::int64_t> fixed_time;
  if (!SourceDateEpoch(&fixed_time).ok()) fixed_time.reset();
  SystemClock clock(fixed_time);
  FrmUrlWin32 window(WindowServices{fs, drives, message_boxes, clock, {}});
  if (!window.created()) {
    std::cerr << "linkloom: cannot open the window: "
              << WindowsError(window.creation_error()).reason() << '\n';
    return kExitUsage;
  }
  LeaveOwnConsole();
  message_boxes.set_owner(window.hwnd());
  window.set_on_closed([] { ::PostQuitMessage(0); });
  MSG message{};
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (window.HandleKey(message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return 0;
}

}  // namespace linkloom
