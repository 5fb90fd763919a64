// Windows has no signals; a console tells its programs of Ctrl+C, Ctrl+Break
// and its closing through console control handlers, which run on a thread
// of their own. A stop wake is an event those set. Nothing asks a Windows
// program to read its settings again, so a reload wake is never set.

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "platform/signals.h"
#include "platform/win32_text.h"

namespace linkloom {
namespace {

std::mutex g_stop_mutex;
std::vector<HANDLE> g_stop_events;  // those of the stop wakes alive

bool IsStopEvent(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT || event == CTRL_CLOSE_EVENT;
}

// Sets every stop wake; the event is taken as handled while one lives.
BOOL WINAPI SetStopEvents(DWORD event) {
  if (!IsStopEvent(event)) return FALSE;
  const std::lock_guard lock(g_stop_mutex);
  for (const HANDLE stop : g_stop_events) ::SetEvent(stop);
  return g_stop_events.empty() ? FALSE : TRUE;
}

std::atomic<bool> g_interrupted{false};

BOOL WINAPI NoteInterrupt(DWORD event) {
  if (event != CTRL_C_EVENT) return FALSE;
  g_interrupted = true;
  return TRUE;
}

std::atomic<int> g_interrupted_status{0};

// The first handler set, and so the last asked: the handlers of a stop
// wake, a catcher and a replacement file's temporary files come before it.
BOOL WINAPI EndWithStatus(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  ::ExitProcess(static_cast<UINT>(g_interrupted_status.load()));
}

}  // namespace

SignalWake::~SignalWake() {
  if (handle_ == -1) return;
  const auto event = reinterpret_cast<HANDLE>(handle_);
  {
    const std::lock_guard lock(g_stop_mutex);
    std::erase(g_stop_events, event);
  }
  ::CloseHandle(event);
}

Status SignalWake::Open(SignalKind kind) {
  const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (event == nullptr) return LastWindowsError();
  if (kind == SignalKind::kStop) {
    const std::lock_guard lock(g_stop_mutex);
    static const bool installed = ::SetConsoleCtrlHandler(SetStopEvents, TRUE) != 0;
    if (!installed) {
      ::CloseHandle(event);
      return LastWindowsError();
    }
    g_stop_events.push_back(event);
  }
  handle_ = reinterpret_cast<WakeHandle>(event);
  return Status();
}

struct InterruptCatcher::Previous {};

InterruptCatcher::InterruptCatcher() {
  g_interrupted = false;
  ::SetConsoleCtrlHandler(NoteInterrupt, TRUE);
}

InterruptCatcher::~InterruptCatcher() { ::SetConsoleCtrlHandler(NoteInterrupt, FALSE); }

bool InterruptCatcher::interrupted() const { return g_interrupted; }

void EndUnhandledInterruptsWith(int status) {
  g_interrupted_status = status;
  ::SetConsoleCtrlHandler(EndWithStatus, TRUE);
}

// Windows ends no process for writing past a limit: the write fails.
void LetWritesPastFileSizeLimitFail() {}

}  // namespace linkloom
