/*
 * Turns the fuzzer's bytes into values, checks and prints byte strings, and keeps a temporary
 * folder for the process. The FuzzInput readers all shorten the same view, so what a call returns
 * depends on the calls before it. The folder's removal is registered when it is made and runs at a
 * normal exit; Fail aborts, which skips it.
 */
#include "fuzz_support.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>

namespace linkloom::fuzz {

std::uint8_t FuzzInput::Byte() {
  if (bytes_.empty()) return 0;
  const auto byte = static_cast<std::uint8_t>(bytes_.front());
  bytes_.remove_prefix(1);
  return byte;
}

std::uint32_t FuzzInput::Uint32() {
  std::uint32_t value = 0;
  // Bytes 01 02 00 00 give 0x0201, or 513; bytes past the end count as zero.
  for (int i = 0; i < 4; ++i) value |= std::uint32_t{Byte()} << (8 * i);
  return value;
}

// With a `max_length` of 16, a length byte of 40 asks for 40 % 17 = 6 bytes.
std::string FuzzInput::Text(std::size_t max_length) { return Bytes(Byte() % (max_length + 1)); }

std::string FuzzInput::Bytes(std::size_t length) {
  const std::string_view taken = bytes_.substr(0, length);
  // Uses the size actually taken, since substr shortens `length` at the end of the input and
  // remove_prefix must not go past it.
  bytes_.remove_prefix(taken.size());
  return std::string(taken);
}

std::string FuzzInput::Rest() { return Bytes(bytes_.size()); }

void Fail(const char* file, int line, const char* condition, const std::string& detail) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n%s\n", file, line, condition, detail.c_str());
  std::abort();
}

bool IsUtf8ByTable(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length;
    std::uint32_t code_point, smallest;
    if (lead < 0x80) {
      length = 1, code_point = lead, smallest = 0;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2, code_point = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, code_point = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, code_point = lead & 0x07, smallest = 0x10000;
    } else {
      return false;
    }
    // `i` is below the size here, so the subtraction cannot wrap; a sequence cut off by the end is
    // refused before its tail is read.
    if (bytes.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto tail = static_cast<unsigned char>(bytes[i + k]);
      if ((tail & 0xC0) != 0x80) return false;
      code_point = (code_point << 6) | (tail & 0x3F);
    }
    // C0 AF has valid lead and tail bits but decodes to 0x2F, below the 0x80 that two bytes must
    // reach, so it is refused.
    if (code_point < smallest || code_point > 0x10FFFF) return false;  // overlong, too large
    if (code_point >= 0xD800 && code_point <= 0xDFFF) return false;    // surrogates
    i += length;
  }
  return true;
}

std::string Quoted(std::string_view bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      out += escaped;
    }
  }
  return out + "\"";
}

namespace {

// A new folder under `base`, or "" when none can be made there.
std::string MakeTempDir(const std::filesystem::path& base) {
  std::string pattern = (base / "linkloom-fuzz-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `pattern` then holds the real name.
  return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

void RemoveProcessTempDir() {
  std::error_code ignored;
  // With an error code a failed removal is ignored; an exception leaving an exit handler would
  // terminate the process.
  std::filesystem::remove_all(ProcessTempDir(), ignored);
}

}  // namespace

const std::string& ProcessTempDir() {
  // Never destroyed: RemoveProcessTempDir reads it at exit.
  static const std::string* const path = new std::string([] {
    std::string made = MakeTempDir("/dev/shm");
    if (made.empty()) made = MakeTempDir(std::filesystem::temp_directory_path());
    if (made.empty()) Fail(__FILE__, __LINE__, "mkdtemp", "no temporary folder");
    // Registered only once a folder exists, and once per process, as the static is initialised a
    // single time.
    std::atexit(RemoveProcessTempDir);
    return made;
  }());
  return *path;
}

}  // namespace linkloom::fuzz
