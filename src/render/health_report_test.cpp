/*
 * Checks that a report's dead and moved verdicts reach the right links and that other texts are
 * refused. ReportedTree builds a small catalog and keeps the index of each link; kReport speaks of
 * its addresses and adds items that must be passed over. The tests apply a text to that catalog
 * and then ask the marks by index. The builder stays beside the indices because they have a
 * meaning only in its catalog.
 */
#include "render/health_report.h"

#include <gtest/gtest.h>

#include "walk/catalog_builder.h"

namespace linkloom {
namespace {

using testing::CatalogBuilder;

struct Tree {
  CatalogBuilder builder;
  std::size_t gone, moved, well, secret, twin;
};

// The twin repeats gone's address inside a subfolder, and secret's address carries a user and
// password that the report shows as "***".
Tree ReportedTree() {
  Tree tree;
  tree.gone = tree.builder.Link(0, "Gone.url", "http://gone.example/");
  tree.moved = tree.builder.Link(0, "Moved.url", "http://old.example/a");
  tree.well = tree.builder.Link(0, "Well.url", "http://well.example/");
  const std::size_t folder = tree.builder.Folder(0, "Sub");
  tree.secret = tree.builder.Link(folder, "Secret.url", "http://me:pw@private.example/");
  tree.twin = tree.builder.Link(folder, "Gone again.url", "http://gone.example/");
  return tree;
}

// The last three items must mark nothing: an address the catalog lacks, an item that is no object,
// and a dead one without an address.
constexpr const char* kReport = R"({
  "links": [
    {"verdict": "dead", "status": 404, "title": "Gone", "address": "http://gone.example/",
     "file": "/elsewhere/Gone.url"},
    {"verdict": "moved", "status": 301, "title": "Moved", "address": "http://old.example/a",
     "final_address": "https://new.example/a", "file": "/x/Moved.url"},
    {"verdict": "ok", "status": 200, "title": "Well", "address": "http://well.example/"},
    {"verdict": "dead", "status": 0, "title": "Secret", "address": "http://***@private.example/",
     "detail": "could not resolve host"},
    {"verdict": "dead", "status": 410, "title": "Other", "address": "http://not-in-the-tree.example/"},
    "not an object",
    {"verdict": "dead"}
  ],
  "duplicates": [], "summary": {}, "interrupted": false, "checked": "2027-01-02T10:00:00Z"
})";

TEST(HealthReportTest, TheReportMarksTheLinksItNamesAsDeadOrMovedAndNoOthers) {
  const Tree tree = ReportedTree();
  LinkMarks marks;
  ASSERT_TRUE(ApplyHealthReport(kReport, tree.builder.catalog(), marks).ok());

  const LinkHealth* gone = marks.HealthOf(tree.gone);
  ASSERT_NE(gone, nullptr);
  EXPECT_EQ(gone->state, LinkHealth::State::kDead);
  EXPECT_EQ(gone->verdict, "dead (HTTP 404)");
  EXPECT_EQ(gone->checked, "2027-01-02T10:00:00Z");
  ASSERT_NE(marks.HealthOf(tree.twin), nullptr) << "another shortcut of the same address";

  const LinkHealth* moved = marks.HealthOf(tree.moved);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->state, LinkHealth::State::kMoved);
  EXPECT_EQ(moved->moved_to, "https://new.example/a");

  const LinkHealth* secret = marks.HealthOf(tree.secret);
  ASSERT_NE(secret, nullptr) << "matched with its user information hidden";
  EXPECT_EQ(secret->verdict, "dead: could not resolve host");

  // The report does name this address, but the verdict "ok" is skipped before any lookup.
  EXPECT_EQ(marks.HealthOf(tree.well), nullptr);
}

TEST(HealthReportTest, WhatIsNotAReportIsRefusedAndMarksNothing) {
  const Tree tree = ReportedTree();
  // These fail at different steps: the empty text, "not json" and the cut-off list do not parse,
  // "[1,2]" is no object, and the other two have no array under "links".
  for (const char* text : {"", "not json", "[1,2]", "{\"links\": 3}", "{\"duplicates\": []}",
                           "{\"links\": [{\"verdict\": \"dead\", "}) {
    LinkMarks marks;
    const Status status = ApplyHealthReport(text, tree.builder.catalog(), marks);
    EXPECT_FALSE(status.ok()) << text;
    EXPECT_FALSE(status.reason().empty()) << text;
    EXPECT_FALSE(marks.has_health()) << text;
  }
}

}  // namespace
}  // namespace linkloom
