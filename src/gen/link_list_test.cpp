#include "gen/link_list.h"

#include <gtest/gtest.h>

#include <string>

namespace linkloom {
namespace {

TEST(LinkListTest, IsOneBasedAndEmptiedByClear) {
  LinkList links;
  EXPECT_EQ(links.iURLCount(), 0u);
  const std::size_t first = links.Append(EntryKind::kLink);
  links.SetTarget(first, "http://x");
  links.SetTitle(first, "X");
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(links.Append(EntryKind::kSection), 2u);
  EXPECT_EQ(links.strURLList(2), "");
  links.Clear();
  EXPECT_EQ(links.iURLCount(), 0u);
  EXPECT_EQ(links.Append(EntryKind::kLink), 1u);
  EXPECT_EQ(links.strNameList(1), "");
}

// An entry is what it was made as; its text, set before or after, and set
// again, never changes that.
TEST(LinkListTest, AnEntryKeepsItsKindWhateverItsText) {
  struct Case {
    EntryKind kind;
    const char* target;
  };
  const Case cases[] = {
      {EntryKind::kLink, "http://x"},
      {EntryKind::kLink, "steam://rungameid/1"},
      {EntryKind::kLink, "mailto:a@b.example"},
      {EntryKind::kLink, ""},
      {EntryKind::kSection, "https stuff"},
      {EntryKind::kSection, "http://x"},
      {EntryKind::kSection, "News"},
  };
  LinkList links;
  for (const Case& c : cases) {
    const std::size_t index = links.Append(c.kind);
    links.SetTarget(index, "ftp://first");
    links.SetTarget(index, c.target);
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(links.Kind(i + 1), c.kind) << c.target;
    EXPECT_EQ(links.IsLinkEntry(i + 1), c.kind == EntryKind::kLink) << c.target;
    EXPECT_EQ(links.strURLList(i + 1), c.target);
  }
}

// The texts are packed into shared blocks: each must stay as it was set
// while the list grows past a block, takes a text longer than a block, has an
// entry set again, and is moved.
TEST(LinkListTest, TextsStayAsTheyWereSetAsTheListGrows) {
  constexpr int kEntries = 5000;
  const std::string huge(100 * 1024, 'h');
  auto title = [&](int i) { return i == 2500 ? huge : "Site " + std::to_string(i); };
  LinkList links;
  for (int i = 1; i <= kEntries; ++i) {
    const std::size_t index = links.Append(i % 7 == 0 ? EntryKind::kSection : EntryKind::kLink);
    links.SetTarget(index, "http://site" + std::to_string(i) + ".example/");
    links.SetTitle(index, i == 7 ? "first" : title(i));
  }
  links.SetTitle(7, title(7));
  const LinkList moved = std::move(links);
  ASSERT_EQ(moved.iURLCount(), std::size_t{kEntries});
  int wrong = 0;
  for (int i = 1; i <= kEntries; ++i) {
    const std::size_t index = static_cast<std::size_t>(i);
    if (moved.strURLList(index) != "http://site" + std::to_string(i) + ".example/" ||
        moved.strNameList(index) != title(i) || moved.IsLinkEntry(index) != (i % 7 != 0)) {
      ADD_FAILURE() << "entry " << i;
      if (++wrong == 5) break;
    }
  }
}

}  // namespace
}  // namespace linkloom
