// Windows sets no limit on the handles a process holds that the program
// could meet: files and sockets are handles, limited only by memory.

#include <winsock2.h>

#include <cerrno>
#include <cstdint>
#include <mutex>

#include "platform/descriptors.h"

namespace linkloom {

std::optional<std::size_t> DescriptorLimit() { return std::nullopt; }

std::size_t DescriptorsLeft() { return SIZE_MAX; }

int OpenSocket(int family, int type, int protocol, int* error) {
  static std::once_flag started;
  std::call_once(started, [] {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
  });
  const SOCKET socket = ::WSASocketW(family, type, protocol, nullptr, 0,
                                     WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (socket == INVALID_SOCKET) {
    *error = ::WSAGetLastError() == WSAEMFILE ? EMFILE : EIO;
    return -1;
  }
  *error = 0;
  return static_cast<int>(socket);
}

}  // namespace linkloom
