#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace linkloom {

// Copies of texts, packed into large blocks that never move: a view of a
// stored text stays valid until Clear. Far fewer allocations and pages than
// one string each.
class TextBlocks {
 public:
  std::string_view Store(std::string_view text);
  void Clear();

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;  // the unused end of the newest block
  std::size_t free_size_ = 0;
};

}  // namespace linkloom
