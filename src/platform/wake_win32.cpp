// Wake handles on Windows are waitable handles: events that a console
// control handler sets (signals_win32.cpp) or, in tests, any event.

#include <windows.h>

#include "platform/wake.h"

namespace linkloom {

std::optional<std::size_t> WaitForWake(const std::vector<WakeHandle>& handles,
                                       std::chrono::milliseconds timeout) {
  if (handles.empty()) {
    ::Sleep(static_cast<DWORD>(timeout.count()));
    return std::nullopt;
  }
  std::vector<HANDLE> waitable;
  for (const WakeHandle handle : handles) waitable.push_back(reinterpret_cast<HANDLE>(handle));
  const DWORD result =
      ::WaitForMultipleObjects(static_cast<DWORD>(waitable.size()), waitable.data(), FALSE,
                               static_cast<DWORD>(timeout.count()));
  if (result >= WAIT_OBJECT_0 && result < WAIT_OBJECT_0 + waitable.size()) {
    return result - WAIT_OBJECT_0;
  }
  if (result >= WAIT_ABANDONED_0 && result < WAIT_ABANDONED_0 + waitable.size()) {
    return result - WAIT_ABANDONED_0;
  }
  return std::nullopt;
}

// A manual-reset event is set until it is taken; an auto-reset one was
// taken by the wait that saw it.
void DrainWake(WakeHandle handle) { ::ResetEvent(reinterpret_cast<HANDLE>(handle)); }

}  // namespace linkloom
