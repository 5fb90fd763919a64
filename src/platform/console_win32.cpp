// The program's arguments and standard streams on Windows. Arguments are
// read again from the system as UTF-16; std::cout and std::cerr write
// through a stream buffer of their own, which sends text to a console as
// UTF-16 and anything else (a file, a pipe) the bytes as they are, without
// the C runtime's text mode turning "\n" into "\r\n".

#include <windows.h>
// After windows.h, which it needs:
#include <shellapi.h>

#include <cerrno>
#include <iostream>
#include <streambuf>
#include <string>

#include "platform/console.h"
#include "platform/encoding.h"
#include "platform/win32_text.h"

namespace linkloom {
namespace {

// The errno value closest to a failed write's Windows error, for the
// program's report of a lost standard output.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    default:
      return EIO;
  }
}

// The length of `bytes` without a UTF-8 sequence cut short at its end,
// which waits for the rest of its bytes.
std::size_t WholeSequences(std::string_view bytes) {
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if (byte < 0x80) return bytes.size();
    if (byte >= 0xC0) {
      const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
      return length > back ? bytes.size() - back : bytes.size();
    }
  }
  return bytes.size();
}

class StandardStreamBuffer : public std::streambuf {
 public:
  explicit StandardStreamBuffer(DWORD which) : handle_(::GetStdHandle(which)) {
    DWORD mode = 0;
    console_ = ::GetConsoleMode(handle_, &mode) != 0;
    setp(buffer_, buffer_ + sizeof buffer_);
  }

 protected:
  int_type overflow(int_type c) override {
    if (!Flush()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(c);
      pbump(1);
    }
    return traits_type::not_eof(c);
  }

  int sync() override { return Flush() ? 0 : -1; }

 private:
  bool Flush() {
    const std::string_view bytes(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    const bool written = console_ ? WriteToConsole(bytes) : WriteBytes(bytes);
    setp(buffer_, buffer_ + sizeof buffer_);
    return written;
  }

  bool WriteBytes(std::string_view bytes) {
    while (!bytes.empty()) {
      DWORD written = 0;
      if (!::WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                       nullptr)) {
        errno = ErrnoOf(::GetLastError());
        return false;
      }
      bytes.remove_prefix(written);
    }
    return true;
  }

  bool WriteToConsole(std::string_view bytes) {
    waiting_.append(bytes);
    const std::size_t whole = WholeSequences(waiting_);
    std::wstring text = Utf8ToWide(std::string_view(waiting_).substr(0, whole));
    waiting_.erase(0, whole);
    std::wstring_view rest = text;
    while (!rest.empty()) {
      DWORD written = 0;
      if (!::WriteConsoleW(handle_, rest.data(), static_cast<DWORD>(rest.size()), &written,
                           nullptr)) {
        errno = ErrnoOf(::GetLastError());
        return false;
      }
      rest.remove_prefix(written);
    }
    return true;
  }

  HANDLE handle_;
  bool console_ = false;
  char buffer_[4096];
  std::string waiting_;  // the start of a UTF-8 sequence whose rest is to come
};

}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(WideToUtf8(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

void SetUpStandardStreams() {
  // Kept for the whole run: the streams may be written to until the end.
  std::cout.rdbuf(new StandardStreamBuffer(STD_OUTPUT_HANDLE));
  std::cerr.rdbuf(new StandardStreamBuffer(STD_ERROR_HANDLE));
}

}  // namespace linkloom
