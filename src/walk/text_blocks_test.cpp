#include "walk/text_blocks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace linkloom {
namespace {

// The texts are packed into shared blocks: each must stay as it was stored
// while more are stored past a block's end, including one longer than a
// block.
TEST(TextBlocksTest, StoredTextsStayAsTheyWereAsMoreAreStored) {
  constexpr int kTexts = 5000;
  const std::string huge(100 * 1024, 'h');
  auto text = [&](int i) { return i == 2500 ? huge : "Site " + std::to_string(i); };
  TextBlocks blocks;
  std::vector<std::string_view> stored;
  for (int i = 0; i < kTexts; ++i) stored.push_back(blocks.Store(text(i)));
  EXPECT_TRUE(blocks.Store("").empty());
  int wrong = 0;
  for (int i = 0; i < kTexts; ++i) {
    if (stored[static_cast<std::size_t>(i)] != text(i)) {
      ADD_FAILURE() << "text " << i;
      if (++wrong == 5) break;
    }
  }
}

}  // namespace
}  // namespace linkloom
