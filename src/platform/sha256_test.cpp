/*
 * Checks Sha256, Sha256Base64 and Base64 against fixed expected values. Digests are compared as
 * lowercase hex, so that a mismatch prints readably; Base64 results are compared as they come. The
 * tests share no state and can run in any order.
 */
#include "platform/sha256.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace linkloom {
namespace {

std::string Hex(const std::array<std::uint8_t, 32>& digest) {
  std::string text;
  char pair[3];
  for (std::uint8_t byte : digest) {
    // The padded width keeps leading zeros: byte 0x0a gives "0a", so 32 bytes make 64 digits.
    std::snprintf(pair, sizeof pair, "%02x", byte);
    text += pair;
  }
  return text;
}

// The FIPS 180-4 examples and lengths around the block and padding edges.
TEST(Sha256Test, KnownDigests) {
  struct Case {
    std::string text;
    const char* hex;
  };
  // Padding adds at least nine bytes, 0x80 and an eight-byte length: 55 bytes fill one 64-byte
  // block exactly, 56 spill into a second.
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrl"
       "mnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Hex(Sha256(c.text)), c.hex) << c.text.size() << " bytes";
  }
}

TEST(Sha256Test, Base64AsAContentSecurityPolicyNamesIt) {
  // 32 digest bytes are ten groups of three and two over: 44 characters, the last one '='.
  EXPECT_EQ(Sha256Base64(""), "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
  EXPECT_EQ(Sha256Base64("abc"), "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
}

TEST(Sha256Test, Base64MatchesTheStandardsVectors) {
  // The last row's bytes have their high bit set: FF FE FD splits into 63, 63, 59, 61.
  const std::pair<const char*, const char*> rows[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xFF\xFE\xFD", "//79"},
  };
  for (const auto& [bytes, encoded] : rows) EXPECT_EQ(Base64(bytes), encoded) << bytes;
}

}  // namespace
}  // namespace linkloom
