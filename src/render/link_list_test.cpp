/*
 * Fills lists through Append alone and checks that indexes, texts and kinds come back as given; no
 * catalog is viewed, so lookups read the list's own entries.
 */
#include "render/link_list.h"

#include <gtest/gtest.h>

#include <string>

namespace linkloom {
namespace {

TEST(LinkListTest, IsOneBasedAndEmptiedByClear) {
  LinkList links;
  EXPECT_EQ(links.iURLCount(), 0u);
  EXPECT_EQ(links.Append(EntryKind::kLink, "X", "http://x"), 1u);
  EXPECT_EQ(links.Append(EntryKind::kSection, " ", ""), 2u);
  EXPECT_EQ(links.strNameList(1), "X");
  EXPECT_EQ(links.strURLList(2), "");
  links.Clear();
  EXPECT_EQ(links.iURLCount(), 0u);
  // Clear leaves just the unused entry 0, so numbering starts over: this entry is 1, not 3, and
  // counts although both its texts are empty.
  EXPECT_EQ(links.Append(EntryKind::kLink, "", ""), 1u);
  EXPECT_EQ(links.strNameList(1), "");
}

// An entry is what it was made as, whatever its text.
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
  // The list keeps views of these texts; string literals outlive it.
  for (const Case& c : cases) links.Append(c.kind, "t", c.target);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    // cases[0] is entry 1, hence i + 1.
    EXPECT_EQ(links.Kind(i + 1), c.kind) << c.target;
    EXPECT_EQ(links.IsLinkEntry(i + 1), c.kind == EntryKind::kLink) << c.target;
    EXPECT_EQ(links.strURLList(i + 1), c.target);
  }
}

}  // namespace
}  // namespace linkloom
