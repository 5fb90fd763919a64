#include "walk/text_blocks.h"

#include <algorithm>
#include <cstring>

namespace linkloom {

std::string_view TextBlocks::Store(std::string_view text) {
  if (text.empty()) return {};
  if (text.size() > free_size_) {
    // A text longer than a block gets a block of its own size.
    constexpr std::size_t kBlockSize = 64 * 1024;
    const std::size_t size = std::max(kBlockSize, text.size());
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    free_ = blocks_.back().get();
    free_size_ = size;
  }
  std::memcpy(free_, text.data(), text.size());
  const std::string_view stored(free_, text.size());
  free_ += text.size();
  free_size_ -= text.size();
  return stored;
}

void TextBlocks::Clear() {
  blocks_.clear();
  free_ = nullptr;
  free_size_ = 0;
}

}  // namespace linkloom
