// SHA-256 through Nettle, which uses the processor's SHA instructions where
// it has them: the page's style, which holds its icons, is hashed at every
// run.

#include <nettle/sha2.h>

#include "platform/sha256.h"

namespace linkloom {

std::array<std::uint8_t, 32> Sha256(std::string_view bytes) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()));
  std::array<std::uint8_t, 32> digest{};
  sha256_digest(&context, digest.size(), digest.data());
  return digest;
}

}  // namespace linkloom
