// Bookmark files in a real browser: Debian's firefox-esr, headless, imports a
// Netscape bookmark file at its first start, and the tree it stored (folders,
// titles, addresses, dates, order) must be the tree the file was made from.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "testing/firefox_import.h"
#include "testing/processes.h"
#include "testing/test_support.h"

namespace linkloom {
namespace {

using testing::Bookmark;
using testing::FirefoxBookmarks;
using testing::TempDir;
using testing::WriteFile;

constexpr auto kImportTimeLimit = std::chrono::seconds(90);
constexpr auto kExportTimeLimit = std::chrono::seconds(30);

// A tree with nesting five levels deep, an empty folder, markup and both
// quotes in names, "&" in addresses (one of them spelling "&amp;"), titles
// in French, German and Japanese, and a link added at 1970-01-01T00:00:00Z. Every name is a file
// name (no
// "/") with nothing to trim, and each folder lists its links first, then its
// subfolders, each sorted by name as the walk lists a shortcut tree; every
// address is in the form Firefox stores it.
std::vector<Bookmark> SampleTree() {
  using B = Bookmark;
  const B deep =
      B::Folder("Deep 'end'", {B::Link("Bottom", "https://bottom.example/", 1600518400)});
  const B europe = B::Folder(
      "Europe",
      {B::Link("Z\u00fcrich & Gen\u00e8ve", "https://europe.example/?city=z&lang=fr", 1600432000),
       deep});
  const B world =
      B::Folder("World", {B::Link("\u00dcberblick", "https://world.example/", 1600345600), europe});
  return {
      B::Link("\"Quoted\" & 'single'", "https://quotes.example/", 1600000000),
      B::Link("<b>Bold news", "https://bold.example/?a=1&b=2", 1600086400),
      B::Link("Caf\u00e9 cr\u00e8me", "https://cafe.example/caf%C3%A9", 1600172800),
      B::Link("Epoch", "https://epoch.example/", 0),
      B::Folder("Empty"),
      B::Folder("News <i>\"daily\"",
                {B::Link("Headlines", "https://news.example/?page=1&sort=new", 1600259200), world}),
      B::Folder("\u65e5\u672c", {B::Link("\u6771\u4eac <tokyo>",
                                         "https://tokyo.example/?a=1&amp;b=2", 1600604800)}),
  };
}

// `text` escaped for HTML text and attribute values.
std::string Escaped(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

void WriteEntries(const std::vector<Bookmark>& entries, const std::string& indent,
                  std::string* file) {
  *file += indent + "<DL><p>\n";
  for (const Bookmark& entry : entries) {
    const std::string date =
        std::to_string(entry.kind == Bookmark::Kind::kLink ? entry.added : 1600000000);
    const std::string dates = " ADD_DATE=\"" + date + "\" LAST_MODIFIED=\"" + date + "\"";
    if (entry.kind == Bookmark::Kind::kFolder) {
      *file += indent + "    <DT><H3" + dates + ">" + Escaped(entry.title) + "</H3>\n";
      WriteEntries(entry.children, indent + "    ", file);
    } else {
      *file += indent + "    <DT><A HREF=\"" + Escaped(entry.url) + "\"" + dates + ">" +
               Escaped(entry.title) + "</A>\n";
    }
  }
  *file += indent + "</DL><p>\n";
}

// `tree` as a Netscape bookmark file, written as the browsers write theirs.
std::string NetscapeFile(const std::vector<Bookmark>& tree) {
  std::string file =
      "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
      "<!-- This is an automatically generated file.\n"
      "     It will be read and overwritten.\n"
      "     DO NOT EDIT! -->\n"
      "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
      "<TITLE>Bookmarks</TITLE>\n"
      "<H1>Bookmarks</H1>\n";
  WriteEntries(tree, "", &file);
  return file;
}

// `tree` as folders of shortcut files under `folder`, each shortcut named by
// its title and modified when its link was added.
void MakeShortcutTree(const std::string& folder, const std::vector<Bookmark>& tree) {
  testing::MakeFolder(folder);
  for (const Bookmark& entry : tree) {
    const std::string path = folder + "/" + entry.title;
    if (entry.kind == Bookmark::Kind::kFolder) {
      MakeShortcutTree(path, entry.children);
      continue;
    }
    WriteFile(path + ".url", "[InternetShortcut]\r\nURL=" + entry.url + "\r\n");
    const timespec times[2] = {{entry.added, 0}, {entry.added, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (path + ".url").c_str(), times, 0), 0) << path;
  }
}

class BookmarksInFirefoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    firefox_ = testing::FindFirefox();
    ASSERT_FALSE(firefox_.empty())
        << "firefox-esr is not installed: the browser tests need Debian's firefox-esr package, "
           "which scripts/setup (make test) installs";
  }

  // Writes `tree` as shortcut files and exports them with the program to a
  // bookmark file, whose path it gives.
  std::string Export(const std::vector<Bookmark>& tree) {
    // A home of its own, so that no stored setting of the user's reaches the run.
    testing::ProgramRun run;
    run.environment = {{"HOME", dir_ / "home"}, {"XDG_CONFIG_HOME", dir_ / "home/.config"}};
    run.time_limit = kExportTimeLimit;
    testing::MakeFolder(dir_ / "home");
    MakeShortcutTree(dir_ / "tree", tree);
    const std::string file = dir_ / "bookmarks.html";
    const testing::ProgramResult exported = testing::RunLinkloom(
        {"export", dir_ / "tree", "--format", "netscape", "--subdirs", "-o", file}, run);
    EXPECT_EQ(exported.exit_code, 0) << exported.ending << exported.err;
    return file;
  }

  // Imports `file` into Firefox and checks that it stored exactly `expected`,
  // all of it in the bookmarks menu, where Firefox puts a file's top level.
  void ExpectImportedAs(const std::string& file, const std::vector<Bookmark>& expected) {
    FirefoxBookmarks imported;
    const Status status =
        testing::ImportIntoFirefox(firefox_, file, dir_ / "firefox", kImportTimeLimit, &imported);
    ASSERT_TRUE(status.ok()) << status.reason();
    EXPECT_EQ(testing::Describe(imported.menu), testing::Describe(expected));
    EXPECT_EQ(testing::Describe(imported.toolbar), "");
    EXPECT_EQ(testing::Describe(imported.unfiled), "");
  }

  TempDir dir_;
  std::string firefox_;
};

TEST_F(BookmarksInFirefoxTest, AHandWrittenFileImportsWithEveryFolderTitleAndAddress) {
  WriteFile(dir_ / "bookmarks.html", NetscapeFile(SampleTree()));
  ExpectImportedAs(dir_ / "bookmarks.html", SampleTree());
}

// A shortcut tree exported by the program imports as that tree.
TEST_F(BookmarksInFirefoxTest, AnExportedShortcutTreeImportsAsTheTree) {
  const std::string file = Export(SampleTree());
  ASSERT_FALSE(HasFailure());
  ExpectImportedAs(file, SampleTree());
}

// Names holding an escape sequence, a right-to-left override, an isolate
// and a tab import without them (the tab as a space between words), and an
// address keeps them percent-encoded.
TEST_F(BookmarksInFirefoxTest, ControlAndBidiCharactersDoNotReachTheBookmarks) {
  using B = Bookmark;
  const std::string file = Export({B::Folder(
      "Tab\tfolder\u2066",
      {B::Link("esc\x1B[31m \u202Eexe.txt", "https://c.example/\x1B\u202E", 1600000000)})});
  ASSERT_FALSE(HasFailure());
  ExpectImportedAs(
      file, {B::Folder("Tab folder", {B::Link("esc[31m exe.txt", "https://c.example/%1B%E2%80%AE",
                                              1600000000)})});
}

}  // namespace
}  // namespace linkloom
