/*
 * Runs the renderers on a file system held in memory and on catalogs built by hand. The fixture's
 * tests scan a small tree, write through WriteFileWith and look at what the output folder then
 * holds. The others collect bytes in strings: the beginnings of pages, for the byte-order mark,
 * and exports of a very deep chain of folders, rendered on a thread with a small stack.
 */
#include "render/render.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <nlohmann/json.hpp>

#include "testing/memory_file_system.h"
#include "testing/test_support.h"
#include "walk/catalog_builder.h"
#include "walk/scan.h"

namespace linkloom {
namespace {

using testing::MemoryDir;
using testing::MemoryFileSystem;

TEST(BookmarkFormatTest, NamesAreTakenAsWritten) {
  EXPECT_EQ(BookmarkFormatNamed("netscape"), BookmarkFormat::kNetscape);
  EXPECT_EQ(BookmarkFormatNamed("json"), BookmarkFormat::kJson);
  EXPECT_EQ(BookmarkFormatNamed("markdown"), BookmarkFormat::kMarkdown);
  // Near misses: other letter case, a shortened name and a trailing space all have to fail, as
  // names are neither folded nor trimmed.
  for (const char* other : {"", "Netscape", "JSON", "html", "md", "json "}) {
    EXPECT_EQ(BookmarkFormatNamed(other), std::nullopt) << other;
  }
}

// Shortcuts under dir/in, scanned; what is written goes to dir/out.
class RenderTest : public ::testing::Test {
 protected:
  RenderTest() {
    fs_.AddFile(dir_ / "in/a.url", "[InternetShortcut]\r\nURL=http://a.example/\r\n");
    fs_.AddFile(dir_ / "in/sub/b.url", "[InternetShortcut]\r\nURL=http://b.example/\r\n");
    // A shortcut by its extension but without a URL line: the scan counts it among the 3 links and
    // also lists it in no_address.
    fs_.AddFile(dir_ / "in/sub/note.url", "nothing here\r\n");
    fs_.AddFolder(dir_ / "out");
  }

  ScanResult ScanTree(bool subfolders) {
    ScanRequest request;
    request.folder = dir_ / "in";
    request.subfolders = subfolders;
    return Scan(request, fs_);
  }

  // Declared before dir_, which is constructed from it: members are initialised in the order of
  // declaration.
  MemoryFileSystem fs_;
  MemoryDir dir_{fs_, "/home/tester/links"};
};

TEST_F(RenderTest, EachFormatHoldsTheLinksWithAnAddressAndReplacesTheOldFile) {
  const std::string path = dir_ / "out/bookmarks";
  const ScanResult scan = ScanTree(true);
  EXPECT_EQ(scan.links, 3u);
  EXPECT_EQ(scan.sections, 1u);
  EXPECT_TRUE(scan.problems.empty());
  EXPECT_EQ(scan.no_address, std::vector<NoAddress>{{dir_ / "in/sub/note.url"}});
  for (const BookmarkFormat format :
       {BookmarkFormat::kNetscape, BookmarkFormat::kJson, BookmarkFormat::kMarkdown}) {
    SCOPED_TRACE(static_cast<int>(format));
    // Put back on each turn, so that every format replaces old content and not the export of the
    // turn before.
    fs_.AddFile(path, "old bookmarks");
    const Status written = WriteFileWith(fs_, path, [&](const ByteSink& sink) {
      RenderBookmarks(format, scan.catalog, FileTime{}, sink);
    });
    ASSERT_TRUE(written.ok()) << written.reason();
    const std::string held = fs_.Contents(path).value_or("");
    EXPECT_NE(held.find("http://a.example/"), std::string::npos);
    EXPECT_NE(held.find("http://b.example/"), std::string::npos);
    EXPECT_EQ(held.find("note"), std::string::npos);
    EXPECT_EQ(held.find("old bookmarks"), std::string::npos);
  }
  // Three replacements leave one entry, so no temporary file stays behind.
  EXPECT_EQ(fs_.Entries(dir_ / "out"), std::vector<std::string>{"bookmarks"});

  std::string top;
  RenderBookmarks(BookmarkFormat::kNetscape, ScanTree(false).catalog, FileTime{},
                  [&](std::string_view bytes) { top.append(bytes); });
  EXPECT_NE(top.find("http://a.example/"), std::string::npos);
  EXPECT_EQ(top.find("http://b.example/"), std::string::npos);
}

// What a renderer writes lands whole or not at all: a file that cannot be
// begun or completed leaves the old one and nothing else.
TEST_F(RenderTest, AFileThatCannotBeWrittenLeavesTheOldOneAndNothingElse) {
  const Rendering render = [](const ByteSink& sink) { sink("new"); };
  EXPECT_EQ(WriteFileWith(fs_, dir_ / "missing/bookmarks.html", render).reason(),
            "No such file or directory");
  fs_.AddFile(dir_ / "out/kept.html", "old");
  // Here the failure comes at the commit, after render has handed over "new", and the old text
  // must still stand.
  fs_.FailCommit(dir_ / "out/kept.html", "No space left on device");
  EXPECT_EQ(WriteFileWith(fs_, dir_ / "out/kept.html", render).reason(), "No space left on device");
  EXPECT_EQ(fs_.Contents(dir_ / "out/kept.html"), "old");
  EXPECT_EQ(fs_.Entries(dir_.path()), (std::vector<std::string>{"in", "out"}));
  EXPECT_EQ(fs_.Entries(dir_ / "out"), std::vector<std::string>{"kept.html"});
}

// The classic page starts with a byte-order mark exactly when it holds a
// byte of 0x80 or above; the modern page never does.
TEST(RenderPageTest, OnlyAClassicPageWithNonAsciiStartsWithAByteOrderMark) {
  testing::CatalogBuilder ascii, accented;
  // The two catalogs differ only in the last letter of one name, so the mark can come from nothing
  // else.
  ascii.Link(0, "Cafe.url", "http://a.example/");
  accented.Link(0, "Caf\xC3\xA9.url", "http://a.example/");
  const auto page = [](PageStyle style, const Catalog& catalog) {
    std::string bytes;
    RenderPage(style, PageOptions{}, catalog, "1/2/26 3:04:05",
               [&](std::string_view part) { bytes.append(part); });
    return bytes;
  };
  EXPECT_TRUE(page(PageStyle::kClassic, ascii.catalog()).starts_with("<HTML>"));
  EXPECT_TRUE(page(PageStyle::kClassic, accented.catalog()).starts_with("\xEF\xBB\xBF<HTML>"));
  EXPECT_TRUE(page(PageStyle::kModern, accented.catalog()).starts_with("<!DOCTYPE html>"));
}

// Runs `work` on a thread whose stack is far smaller than a main thread's.
void OnSmallStack(const std::function<void()>& work) {
  pthread_attr_t attributes;
  ASSERT_EQ(::pthread_attr_init(&attributes), 0);
  // 256 KiB leaves about 174 bytes for each of 1500 levels, so a renderer that called itself once
  // per folder would have to fit each call in that.
  ASSERT_EQ(::pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
  pthread_t thread;
  const auto run = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  // The thread gets the address of work, which stays valid because the join below comes before the
  // return. The cast only removes const for the void pointer, and run puts it back.
  ASSERT_EQ(::pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)),
            0);
  ::pthread_join(thread, nullptr);
  ::pthread_attr_destroy(&attributes);
}

TEST(DeepExportTest, AChainOf1500FoldersIsWrittenInEveryFormatOnASmallStack) {
  constexpr int kLevels = 1500;
  testing::CatalogBuilder tree;
  std::size_t folder = 0;
  // Each turn adds a link and then a folder beside it, which becomes the next parent. The last
  // folder stays empty.
  for (int level = 0; level < kLevels; ++level) {
    tree.Link(folder, "s.url", "http://s.example/");
    folder = tree.Folder(folder, "f");
  }
  std::string netscape, json, markdown;
  OnSmallStack([&] {
    for (auto [format, text] :
         {std::pair{BookmarkFormat::kNetscape, &netscape}, std::pair{BookmarkFormat::kJson, &json},
          std::pair{BookmarkFormat::kMarkdown, &markdown}}) {
      RenderBookmarks(format, tree.catalog(), FileTime{},
                      [text](std::string_view bytes) { text->append(bytes); });
    }
  });
  const auto count = [](const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) {
      ++found;
    }
    return found;
  };
  // One list for the root and one for each folder, the empty last one included: 1501.
  EXPECT_EQ(count(netscape, "<DL><p>\n"), kLevels + 1u);
  EXPECT_EQ(count(netscape, "</DL><p>\n"), kLevels + 1u);
  EXPECT_EQ(count(netscape, "<DT><A HREF"), std::size_t{kLevels});
  // The limit is 750,000 bytes. Indenting just one line per level by one more space each time
  // would alone add 0 + 1 + ... + 1499 = 1,124,250.
  EXPECT_LT(netscape.size(), 500u * kLevels);  // indentation stops growing, so no square

  const nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
  ASSERT_FALSE(document.is_discarded());
  const nlohmann::json* children = &document["children"];
  for (int level = 0; level < kLevels; ++level) {
    // Ends the test if an entry is missing, since the lines below index entries 0 and 1.
    ASSERT_EQ(children->size(), 2u) << level;
    EXPECT_EQ((*children)[0]["url"], "http://s.example/");
    children = &(*children)[1]["children"];
  }
  EXPECT_TRUE(children->empty());

  // 1495 of the 1500 folders are expected as a bold line of their own; the outcome for the other
  // five is not checked here.
  EXPECT_EQ(count(markdown, "\n**f**\n"), kLevels - 5u);
  EXPECT_EQ(count(markdown, "- [s](http://s.example/)\n"), std::size_t{kLevels});
}

}  // namespace
}  // namespace linkloom
