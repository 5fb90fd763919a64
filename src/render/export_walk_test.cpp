#include "render/export_walk.h"

#include <gtest/gtest.h>

#include "walk/catalog_builder.h"

namespace linkloom {
namespace {

using testing::CatalogBuilder;

// The walk as text: "(" name for a folder's start, ")" for its end, the
// title of each link, all separated by spaces.
class Recorder : public BookmarkVisitor {
 public:
  void StartFolder(const Catalog::Entry& folder) override { Add("(" + std::string(folder.title)); }
  void EndFolder(const Catalog::Entry& folder) override { Add(std::string(folder.title) + ")"); }
  void Link(std::size_t, const Catalog::Entry& link) override { Add(std::string(link.title)); }
  std::string walk;

 private:
  void Add(const std::string& step) { walk += (walk.empty() ? "" : " ") + step; }
};

std::string Walk(const Catalog& catalog) {
  Recorder recorder;
  WalkBookmarks(catalog, recorder);
  return recorder.walk;
}

TEST(BookmarkWalkTest, FoldersEndAfterEverythingBelowThemAndLinksWithoutAddressAreLeftOut) {
  EXPECT_EQ(Walk(testing::ExampleTree().catalog()),
            "Alpha (News & <Views> Daily \"Quote\" (Empty Empty) News & <Views>) (Z Z)");

  // Several folders end at once, within the tree and at its end.
  CatalogBuilder deep;
  const std::size_t a = deep.Folder(0, "a");
  const std::size_t b = deep.Folder(a, "b");
  deep.Link(b, "none.url", "");
  deep.Link(deep.Folder(b, "c"), "in c.url", "http://c.example/");
  deep.Folder(0, "d");
  deep.Folder(deep.Folder(0, "e"), "f");
  EXPECT_EQ(Walk(deep.catalog()), "(a (b (c in c c) b) a) (d d) (e (f f) e)");

  EXPECT_EQ(Walk(CatalogBuilder().catalog()), "");
  EXPECT_EQ(Walk(Catalog()), "");
}

TEST(BookmarkWalkTest, CountsWhatTheWalkGives) {
  const BookmarkCounts counts = CountBookmarks(testing::ExampleTree().catalog());
  EXPECT_EQ(counts.links, 2u);    // Alpha and Daily; Blank has no address
  EXPECT_EQ(counts.folders, 3u);  // News & <Views>, Empty, Z
}

}  // namespace
}  // namespace linkloom
