// Utf7ToUtf8 through the C library's iconv.

#include <iconv.h>

#include <cstddef>

#include "platform/encoding.h"

namespace linkloom {
namespace {

// Runs `cd` over `in` into `out`, then ends its shift state; false when
// iconv reports an error. `out` has room for any UTF-7 input: a character
// takes at least 8/3 base64 bytes and at most 3 bytes of UTF-8.
bool ConvertUtf7(iconv_t cd, std::string_view in, std::string& out) {
  // iconv never writes through its input pointer; it is declared without const.
  char* in_at = const_cast<char*>(in.data());
  std::size_t in_left = in.size();
  out.resize(in.size() + in.size() / 2 + 16);
  char* out_at = out.data();
  std::size_t out_left = out.size();
  constexpr std::size_t kFailed = static_cast<std::size_t>(-1);
  if (iconv(cd, &in_at, &in_left, &out_at, &out_left) == kFailed ||
      iconv(cd, nullptr, nullptr, &out_at, &out_left) == kFailed) {
    return false;
  }
  out.resize(out.size() - out_left);
  return true;
}

}  // namespace

std::optional<std::string> Utf7ToUtf8(std::string_view utf7) {
  const iconv_t cd = iconv_open("UTF-8", "UTF-7");
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string utf8;
  const bool converted = ConvertUtf7(cd, utf7, utf8);
  iconv_close(cd);
  if (!converted) return std::nullopt;
  return utf8;
}

}  // namespace linkloom
