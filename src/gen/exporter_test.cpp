/*
 * Runs the exporter on an in-memory file system and checks both its report and the file it leaves.
 * The expected bytes come from rendering the exporter's own catalog a second time, so these tests
 * tie the file to the catalog and leave the details of each format aside. The last test skips the
 * scan and renders a very deep, hand-built tree on a small stack.
 */
#include "gen/exporter.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <nlohmann/json.hpp>

#include "testing/catalog_builder.h"
#include "testing/memory_file_system.h"
#include "testing/test_support.h"

namespace linkloom {
namespace {

using testing::MemoryDir;
using testing::MemoryFileSystem;

// The match is exact: another case, a trailing space or an empty name gives no format rather than
// a default.
TEST(BookmarkFormatTest, NamesAreTakenAsWritten) {
  EXPECT_EQ(BookmarkFormatNamed("netscape"), BookmarkFormat::kNetscape);
  EXPECT_EQ(BookmarkFormatNamed("json"), BookmarkFormat::kJson);
  EXPECT_EQ(BookmarkFormatNamed("markdown"), BookmarkFormat::kMarkdown);
  for (const char* other : {"", "Netscape", "JSON", "html", "md", "json "}) {
    EXPECT_EQ(BookmarkFormatNamed(other), std::nullopt) << other;
  }
}

// Shortcuts under dir/in, the export in dir/out.
class ExporterTest : public ::testing::Test {
 protected:
  ExporterTest()
      : drives_({}, dir_.path()), fields_(fs_, drives_, boxes_), exporter_(fields_, fs_, drives_) {
    fs_.AddFile(dir_ / "in/a.url", "[InternetShortcut]\r\nURL=http://a.example/\r\n");
    fs_.AddFile(dir_ / "in/sub/b.url", "[InternetShortcut]\r\nURL=http://b.example/\r\n");
    // Without a URL line this file has no address, so it belongs in no_address and not among the
    // links.
    fs_.AddFile(dir_ / "in/sub/note.url", "nothing here\r\n");
    fs_.AddFolder(dir_ / "out");
    EXPECT_TRUE(fields_.dirURL.SetPath(dir_ / "in").ok());
    EXPECT_TRUE(fields_.chkSubDir.SetValue(1).ok());
  }

  // Members are built in this order, whatever the initializer list says: drives_ needs dir_,
  // fields_ needs fs_, drives_ and boxes_, and exporter_ needs fields_.
  MemoryFileSystem fs_;
  MemoryDir dir_{fs_, "/home/tester/links"};
  DriveTable drives_;
  testing::ScriptedMessageBoxes boxes_;
  Fields fields_;
  Exporter exporter_;
};

TEST_F(ExporterTest, EachFormatHoldsTheLinksWithAnAddressAndReplacesTheOldFile) {
  const std::string path = dir_ / "out/bookmarks";
  for (const BookmarkFormat format :
       {BookmarkFormat::kNetscape, BookmarkFormat::kJson, BookmarkFormat::kMarkdown}) {
    SCOPED_TRACE(static_cast<int>(format));
    // Put back on every round, so that each format has an old file to replace.
    fs_.AddFile(path, "old bookmarks");
    const ExportReport report = exporter_.Run(format, path, FileTime{});
    ASSERT_TRUE(report.status.ok()) << report.status.reason();
    EXPECT_EQ(report.path, path);
    EXPECT_EQ(report.links, 2u);
    EXPECT_EQ(report.folders, 1u);
    EXPECT_TRUE(report.unreadable.empty());
    EXPECT_EQ(report.no_address, std::vector<NoAddress>{{dir_ / "in/sub/note.url"}});
    std::string written;
    // The same catalog and the same FileTime as in the run, so the two renderings must agree byte
    // for byte.
    RenderBookmarks(format, exporter_.catalog(), FileTime{},
                    [&](std::string_view bytes) { written.append(bytes); });
    EXPECT_EQ(fs_.Contents(path), written);
    EXPECT_NE(written.find("http://a.example/"), std::string::npos);
    EXPECT_NE(written.find("http://b.example/"), std::string::npos);
    EXPECT_EQ(written.find("note"), std::string::npos);
  }
  // Three exports leave one entry in the folder, so no temporary file stays behind.
  EXPECT_EQ(fs_.Entries(dir_ / "out"), std::vector<std::string>{"bookmarks"});

  (void)fields_.chkSubDir.SetValue(0);
  // With subfolders off only a.url is left, and the address from sub must be gone from the file
  // that held it before.
  const ExportReport top = exporter_.Run(BookmarkFormat::kNetscape, path, FileTime{});
  EXPECT_EQ(top.links, 1u);
  EXPECT_EQ(top.folders, 0u);
  EXPECT_EQ(fs_.Contents(path).value_or("").find("http://b.example/"), std::string::npos);
}

TEST_F(ExporterTest, AFileThatCannotBeWrittenIsReportedAfterTheScan) {
  const ExportReport report =
      exporter_.Run(BookmarkFormat::kNetscape, dir_ / "missing/bookmarks.html", FileTime{});
  EXPECT_FALSE(report.status.ok());
  EXPECT_EQ(report.status.reason(), "No such file or directory");
  EXPECT_EQ(report.links, 2u);
  EXPECT_EQ(report.no_address.size(), 1u);
  // The missing folder is not created by the failed export.
  EXPECT_EQ(fs_.Entries(dir_.path()), (std::vector<std::string>{"in", "out"}));
}

// Runs `work` on a thread whose stack is far smaller than a main thread's.
void OnSmallStack(const std::function<void()>& work) {
  pthread_attr_t attributes;
  ASSERT_EQ(::pthread_attr_init(&attributes), 0);
  ASSERT_EQ(::pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
  pthread_t thread;
  // A lambda without captures converts to the plain function pointer that pthread_create takes.
  // The work itself travels through the void pointer and stays alive because the thread is joined
  // before this function returns.
  const auto run = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(::pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)),
            0);
  ::pthread_join(thread, nullptr);
  ::pthread_attr_destroy(&attributes);
}

TEST(DeepExportTest, AChainOf1500FoldersIsWrittenInEveryFormatOnASmallStack) {
  // On a stack of 256 KiB, 1500 levels leave about 174 bytes for each, too little for a writer
  // that calls itself once per folder.
  constexpr int kLevels = 1500;
  testing::CatalogBuilder tree;
  std::size_t folder = 0;
  for (int level = 0; level < kLevels; ++level) {
    // The link goes in before the folder, which is why the JSON check below finds the link at
    // child 0 and the next folder at child 1.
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
  // One list for each of the 1500 folders and one for the root: 1501.
  EXPECT_EQ(count(netscape, "<DL><p>\n"), kLevels + 1u);
  EXPECT_EQ(count(netscape, "</DL><p>\n"), kLevels + 1u);
  EXPECT_EQ(count(netscape, "<DT><A HREF"), std::size_t{kLevels});
  // A single space per level on one line per folder would already add 1500 * 1501 / 2 = 1,125,750
  // bytes, over the limit of 750,000.
  EXPECT_LT(netscape.size(), 500u * kLevels);  // indentation stops growing, so no square

  // With exceptions turned off, a parse error gives a discarded value, which the next line checks.
  const nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
  ASSERT_FALSE(document.is_discarded());
  const nlohmann::json* children = &document["children"];
  for (int level = 0; level < kLevels; ++level) {
    ASSERT_EQ(children->size(), 2u) << level;
    EXPECT_EQ((*children)[0]["url"], "http://s.example/");
    children = &(*children)[1]["children"];
  }
  EXPECT_TRUE(children->empty());

  // The root is heading level 1 and the first five folders are levels 2 to 6; the other 1495 are
  // too deep for a heading and are written in bold.
  EXPECT_EQ(count(markdown, "\n**f**\n"), kLevels - 5u);
  EXPECT_EQ(count(markdown, "- [s](http://s.example/)\n"), std::size_t{kLevels});
}

}  // namespace
}  // namespace linkloom
