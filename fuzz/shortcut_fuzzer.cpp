// The shortcut reader on any bytes as a file's content and any bytes as its
// name: never a crash, a target and title that keep the keyword and text
// rules, and both equal to a plain reading of the same bytes made here.
//
// Input: byte 0 is the name's length; bytes 1-2 (big-endian) a count of
// filler bytes written before the content, and byte 3 the filler byte, so
// that short inputs still make lines that cross the reader's 64 KiB buffer;
// then the name, then the content.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "gen/shortcut.h"
#include "platform/encoding.h"

namespace linkloom::fuzz {
namespace {

constexpr std::array<std::string_view, 4> kKeywords = {"https", "ftp:", "gopher:", "http"};

void WriteWholeFile(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  FUZZ_CHECK(fd >= 0, path);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    FUZZ_CHECK(n > 0, path);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(fd);
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The target by the keyword rules, taken straight from the file's bytes
// (before any decoding).
std::string ExpectedTarget(std::string_view file) {
  std::string target;
  while (!file.empty()) {
    std::size_t end = 0;
    while (end < file.size() && file[end] != '\r' && file[end] != '\n') ++end;
    const std::string_view line = file.substr(0, end);
    for (const std::string_view keyword : kKeywords) {
      const std::size_t at = line.find(keyword);
      if (at == std::string_view::npos) continue;
      target = Trimmed(line.substr(at));
      break;
    }
    const bool crlf = file.substr(end, 2) == "\r\n";
    file.remove_prefix(std::min(file.size(), end + (crlf ? 2 : 1)));
  }
  return target;
}

std::string AsText(std::string_view bytes, bool utf8) {
  return utf8 ? std::string(bytes) : Windows1252ToUtf8(bytes);
}

bool IsTrimmed(std::string_view text) {
  return text.empty() || (text.front() != ' ' && text.back() != ' ');
}

void CheckTarget(std::string_view file, const std::string& target) {
  const std::string expected = AsText(ExpectedTarget(file), IsUtf8ByTable(file));
  FUZZ_CHECK(target == expected, "read " + Quoted(target) + ", expected " + Quoted(expected));
  FUZZ_CHECK(IsUtf8ByTable(target), Quoted(target));
  FUZZ_CHECK(IsTrimmed(target), Quoted(target));
  FUZZ_CHECK(target.find_first_of("\r\n") == std::string::npos, Quoted(target));
  if (target.empty()) return;
  bool keyword_first = false;
  for (const std::string_view keyword : kKeywords) keyword_first |= target.starts_with(keyword);
  FUZZ_CHECK(keyword_first, Quoted(target));
}

void CheckTitle(std::string_view name) {
  const std::string title = TitleFromFileName(name);
  const std::string_view stem = name.substr(0, name.size() - std::min<std::size_t>(4, name.size()));
  const std::string expected(Trimmed(AsText(stem, IsUtf8ByTable(stem))));
  FUZZ_CHECK(title == expected, "title " + Quoted(title) + ", expected " + Quoted(expected));
  FUZZ_CHECK(IsUtf8ByTable(title), Quoted(title));
  FUZZ_CHECK(IsTrimmed(title), Quoted(title));
}

}  // namespace
}  // namespace linkloom::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace linkloom::fuzz;
  static linkloom::PosixFileSystem fs;  // keeps its read buffer from input to input
  static const std::string path = ProcessTempDir() + "/input.url";

  FuzzInput input(data, size);
  const std::size_t name_length = input.Byte();
  const std::size_t filler_length = (std::size_t{input.Byte()} << 8) | input.Byte();
  const char filler = static_cast<char>(input.Byte());
  const std::string name = input.Bytes(name_length);
  const std::string file = std::string(filler_length, filler) + input.Rest();

  WriteWholeFile(path, file);
  const linkloom::ShortcutText read = linkloom::ReadShortcutTarget(fs, path);
  FUZZ_CHECK(read.status.ok(), read.status.reason());
  CheckTarget(file, read.target);
  CheckTitle(name);
  return 0;
}
