#pragma once

// What the fuzz targets share: reading the fuzzer's bytes as values, a check
// that ends the run with a message (so that the fuzzer keeps the input), an
// independent UTF-8 test, and one temporary folder per process.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace linkloom::fuzz {

// Takes values from the front of the fuzzer's input. Past its end every
// value is zero or empty, so any input is a valid one.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size)
      : bytes_(reinterpret_cast<const char*>(data), size) {}

  bool empty() const { return bytes_.empty(); }
  std::uint8_t Byte();
  std::uint32_t Uint32();  // four bytes, little-endian
  // A length byte (at most `max_length`), then that many bytes.
  std::string Text(std::size_t max_length = 255);
  // Exactly `length` bytes, fewer when the input runs out.
  std::string Bytes(std::size_t length);
  std::string Rest();

 private:
  std::string_view bytes_;
};

// Reports a broken invariant on standard error and aborts.
[[noreturn]] void Fail(const char* file, int line, const char* condition,
                       const std::string& detail);

#define FUZZ_CHECK(condition, detail)                                                 \
  do {                                                                                \
    if (!(condition)) ::linkloom::fuzz::Fail(__FILE__, __LINE__, #condition, detail); \
  } while (false)

// Whether `bytes` are well-formed UTF-8, decoded by the table of RFC 3629
// section 4; written apart from the program's own test so that each checks
// the other.
bool IsUtf8ByTable(std::string_view bytes);

// `bytes` printed with C escapes, for failure messages.
std::string Quoted(std::string_view bytes);

// A folder made at the first call and removed when the process exits
// normally; on /dev/shm when there is one, since the store syncs its file at
// every write.
const std::string& ProcessTempDir();

}  // namespace linkloom::fuzz
