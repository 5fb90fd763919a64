// link_server.py under Wine: the Windows test starts the Linux python3 the
// same way it would start a Windows program, and Wine runs it. Such a
// program cannot write into a handle of ours, and Wine gives no handle on
// it that says when it ends, so it is given the Linux path of its log file
// and ends by itself once a file beside its log appears. (Ending it with a
// signal from here can end this process too under Wine, now and then.)

// winsock2.h before windows.h, which would bring the old winsock.h.
#include <winsock2.h>
//
#include <windows.h>

#include <optional>

#include "testing/link_server_process.h"
#include "testing/test_support.h"

namespace linkloom::testing {
namespace {

// The Linux path of the Windows path `path`, through Wine's own export.
std::optional<std::string> LinuxPath(const std::string& path) {
  using ToUnix = char* (*)(const wchar_t*);
  // Through void*, as a function's address from GetProcAddress must go.
  const auto to_unix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (to_unix == nullptr) return std::nullopt;
  const std::wstring wide(path.begin(), path.end());
  char* unix_path = to_unix(wide.c_str());
  if (unix_path == nullptr) return std::nullopt;
  std::string copy(unix_path);
  ::HeapFree(::GetProcessHeap(), 0, unix_path);
  return copy;
}

// Starts a Linux program through Wine, which gives no handle on it that
// tells when it ends; false when it could not be started.
bool RunLinux(const wchar_t* program, std::wstring command) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    return false;
  }
  if (process.hThread != nullptr) ::CloseHandle(process.hThread);
  if (process.hProcess != nullptr) ::CloseHandle(process.hProcess);
  return true;
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

}  // namespace

struct LinkServer::Process::State {
  std::string stop_file;
  bool started = false;
};

LinkServer::Process::Process(const std::string& log, int ports) : state_(new State) {
  const std::optional<std::string> linux_log = LinuxPath(log);
  if (!linux_log) return;
  state_->stop_file = log + ".stop";
  state_->started = RunLinux(L"Z:\\usr\\bin\\python3", L"python3 " + Wide(LINKLOOM_LINK_SERVER) +
                                                           L" " + std::to_wstring(ports) +
                                                           L" --log " + Wide(*linux_log));
}

LinkServer::Process::~Process() {
  if (state_->started) WriteFile(state_->stop_file, "");
  delete state_;
}

// Only a server that could not be started at all is known to have ended.
bool LinkServer::Process::Ended() { return !state_->started; }

int ClosedLoopbackPort() {
  WSADATA data;
  ::WSAStartup(MAKEWORD(2, 2), &data);
  const SOCKET socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  ::bind(socket, reinterpret_cast<sockaddr*>(&address), size);
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
  ::closesocket(socket);
  ::WSACleanup();
  return ntohs(address.sin_port);
}

}  // namespace linkloom::testing
