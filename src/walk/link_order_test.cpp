#include "walk/link_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace linkloom {
namespace {

// The catalog's entries after the scanned folder, each a shortcut's name
// or a folder's name with a "/" after it.
std::vector<std::string> Order(const Catalog& catalog) {
  std::vector<std::string> names;
  for (std::size_t i = 1; i < catalog.size(); ++i) {
    names.push_back(std::string(catalog[i].name) +
                    (catalog[i].kind == EntryKind::kSection ? "/" : ""));
  }
  return names;
}

// In name order, as the walk lists them: b and c modified at once, d's time
// unknown, e a nanosecond after a; the folders Sub (with its own shortcuts)
// and Empty.
Catalog Tree() {
  Catalog catalog;
  catalog.Start("/links");
  const auto link = [&](std::size_t parent, const char* name, FileTime modified) {
    catalog.AddShortcut(parent, name, name, "http://x.example/", "", modified);
  };
  link(0, "a", {100, 0});
  link(0, "b", {300, 0});
  link(0, "c", {300, 0});
  link(0, "d", {});
  link(0, "e", {100, 1});
  const std::size_t sub = catalog.AddFolder(0, "Sub", "Sub");
  link(sub, "x", {});
  link(sub, "y", {50, 0});
  link(sub, "z", {-10, 0});  // before 1970: a time like any other
  catalog.AddFolder(sub, "Deep", "Deep");
  catalog.AddFolder(0, "Empty", "Empty");
  return catalog;
}

TEST(LinkOrderTest, EachFolderSortsItsOwnShortcutsAndTheFoldersStay) {
  struct Row {
    LinkOrder order;
    std::vector<std::string> expected;
  };
  const Row rows[] = {
      {LinkOrder::kName, {"a", "b", "c", "d", "e", "Sub/", "x", "y", "z", "Deep/", "Empty/"}},
      {LinkOrder::kNewest, {"b", "c", "e", "a", "d", "Sub/", "y", "z", "x", "Deep/", "Empty/"}},
      {LinkOrder::kOldest, {"a", "e", "b", "c", "d", "Sub/", "z", "y", "x", "Deep/", "Empty/"}},
  };
  for (const Row& row : rows) {
    Catalog catalog = Tree();
    OrderLinks(row.order, &catalog);
    EXPECT_EQ(Order(catalog), row.expected) << LinkOrderName(row.order);
    // Every shortcut is still in its own folder.
    for (std::size_t i = 1; i < catalog.size(); ++i) {
      const bool in_sub = catalog[i].name.size() == 1 && catalog[i].name[0] >= 'x';
      if (catalog[i].kind == EntryKind::kLink) {
        EXPECT_EQ(catalog[catalog[i].parent].name, in_sub ? "Sub" : "links") << catalog[i].name;
      }
    }
  }
}

TEST(LinkOrderTest, NamesAreWordsInAnyLetterCase) {
  EXPECT_EQ(LinkOrderNamed("name"), LinkOrder::kName);
  EXPECT_EQ(LinkOrderNamed("Newest"), LinkOrder::kNewest);
  EXPECT_EQ(LinkOrderNamed("OLDEST"), LinkOrder::kOldest);
  for (const char* other : {"", "new", "oldest ", "date"}) {
    EXPECT_EQ(LinkOrderNamed(other), std::nullopt) << other;
  }
  for (const LinkOrder order : {LinkOrder::kName, LinkOrder::kNewest, LinkOrder::kOldest}) {
    EXPECT_EQ(LinkOrderNamed(LinkOrderName(order)), order);
  }
}

}  // namespace
}  // namespace linkloom
