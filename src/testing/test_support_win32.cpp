#include <stdlib.h>
#include <windows.h>

#include "testing/test_support.h"

namespace linkloom::testing {

// The C runtime's environment, which std::getenv reads, and the process's,
// which the system's calls read: _putenv_s sets both, and unsets a
// variable given the empty text.
void SetVariable(const std::string& name, const std::optional<std::string>& value) {
  ::_putenv_s(name.c_str(), value ? value->c_str() : "");
}

bool UnderWine() {
  return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

TestWake::TestWake() {
  if (const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr); event != nullptr) {
    handle_ = reinterpret_cast<WakeHandle>(event);
  }
}

TestWake::~TestWake() {
  if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

void TestWake::Set() { ::SetEvent(reinterpret_cast<HANDLE>(handle_)); }

}  // namespace linkloom::testing
