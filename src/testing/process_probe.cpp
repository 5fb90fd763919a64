// A program for the tests of running programs (program_run_test.cpp) that
// shows what it was given:
//
//   process_probe EXIT-CODE VARIABLE [ARGUMENT...]
//
// prints its working folder and a line, the value of the environment
// variable VARIABLE (or "unset") and a line, then each ARGUMENT followed by
// a null byte; copies its standard input to standard error; and exits with
// EXIT-CODE. On Windows its arguments are read back from its command line
// by CommandLineToArgvW, in UTF-16, so that they show how it was quoted.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "platform/win32_text.h"
#endif

namespace {

std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::vector<std::string> Arguments(int argc, char** argv) {
#ifdef _WIN32
  (void)argc;
  (void)argv;
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(linkloom::WideToUtf8(wide[i]));
  ::LocalFree(wide);
  return arguments;
#else
  return std::vector<std::string>(argv, argv + argc);
#endif
}

std::string Variable(const std::string& name) {
#ifdef _WIN32
  const std::wstring wide_name = linkloom::Utf8ToWide(name);
  const DWORD size = ::GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (size == 0) return "unset";
  std::wstring value(size, L'\0');
  value.resize(::GetEnvironmentVariableW(wide_name.c_str(), value.data(), size));
  return linkloom::WideToUtf8(value);
#else
  const char* value = std::getenv(name.c_str());
  return value != nullptr ? value : "unset";
#endif
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  for (int stream = 0; stream < 3; ++stream) ::_setmode(stream, _O_BINARY);
#endif
  const std::vector<std::string> arguments = Arguments(argc, argv);
  if (arguments.size() < 3) {
    std::fputs("usage: process_probe EXIT-CODE VARIABLE [ARGUMENT...]\n", stderr);
    return 125;
  }
  std::string shown = Utf8(std::filesystem::current_path()) + "\n" + Variable(arguments[2]) + "\n";
  for (std::size_t i = 3; i < arguments.size(); ++i) shown += arguments[i] + '\0';
  std::fwrite(shown.data(), 1, shown.size(), stdout);
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;) {
    std::fwrite(buffer, 1, n, stderr);
  }
  return std::atoi(arguments[1].c_str());
}
