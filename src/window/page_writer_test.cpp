/*
 * Checks how the page's name is settled, how options are read from the fields, and what the writer
 * leaves in the file system, the name field and the drive table. The name rules are tested on
 * plain strings. The fixture writes a one-link catalog to a folder in memory, where the bytes of
 * the page can be compared directly.
 */
#include "window/page_writer.h"

#include <gtest/gtest.h>

#include "testing/memory_file_system.h"
#include "testing/test_support.h"
#include "walk/catalog_builder.h"

namespace linkloom {
namespace {

using testing::FixedClock;
using testing::MemoryDir;
using testing::MemoryFileSystem;
using testing::ScriptedMessageBoxes;

// The match is exact and at the very end: PAGE.HTM differs in case and "a.htm " ends in a space,
// so both get a second ending, while .htm alone already is one.
TEST(HtmExtensionTest, AppendedUnlessTheNameEndsInExactlyDotHtm) {
  struct Case {
    const char* name;
    const char* page;
  };
  const Case cases[] = {
      {"links.htm", "links.htm"},
      {"links", "links.htm"},
      {"page.html", "page.html.htm"},
      {"PAGE.HTM", "PAGE.HTM.htm"},
      {"   ", "   .htm"},
      {"a.htm ", "a.htm .htm"},
      {".htm", ".htm"},
      {"htm", "htm.htm"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithHtmExtension(c.name), c.page) << c.name;
}

TEST(HtmExtensionTest, TheCommandLineKeepsNamesEndingInHtmOrHtmlInAnyCase) {
  struct Case {
    const char* name;
    const char* page;
  };
  // The dot counts: page.xhtml ends in html but not in .html, and html alone has no dot, so both
  // are extended.
  const Case cases[] = {
      {"links.htm", "links.htm"},     {"links", "links.htm"},     {"page.html", "page.html"},
      {"PAGE.HTM", "PAGE.HTM"},       {"Page.Html", "Page.Html"}, {"page.xhtml", "page.xhtml.htm"},
      {"a.html ", "a.html .htm"},     {"html", "html.htm"},       {"page.htmx", "page.htmx.htm"},
      {"notes.txt", "notes.txt.htm"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithHtmExtension(c.name, PageNameRule::kKeepHtmlNames), c.page) << c.name;
  }
}

class PageWriterTest : public ::testing::Test {
 protected:
  PageWriterTest() : drives_({}, dir_.path()), fields_(fs_, drives_, boxes_) {
    EXPECT_TRUE(fields_.dirHTML.SetPath(dir_.path()).ok());
    tree_.Link(0, "A.url", "http://a.example/");
  }

  // Leaves the name rule at its default, which appends .htm.
  PageResult Write() {
    return BuildHTML(fields_, tree_.catalog(), PageStyle::kClassic, fs_, drives_, clock_);
  }

  MemoryFileSystem fs_;
  MemoryDir dir_{fs_, "/home/tester/pages"};
  DriveTable drives_;
  ScriptedMessageBoxes boxes_;
  FixedClock clock_;
  Fields fields_;
  testing::CatalogBuilder tree_;
};

TEST_F(PageWriterTest, WritesTheNamedFileAndKeepsTheExtendedName) {
  fields_.txtHTML.SetText("mine");
  // Moved away first, so that the check of the current folder proves that the write set it.
  drives_.SetCurrentFolder("/");
  const PageResult result = Write();
  ASSERT_TRUE(result.status.ok()) << result.status.reason();
  EXPECT_EQ(result.path, dir_ / "mine.htm");
  EXPECT_EQ(fields_.txtHTML.Text(), "mine.htm");
  EXPECT_EQ(drives_.CurrentFolder("/"), dir_.path());
  const std::string page = fs_.Contents(dir_ / "mine.htm").value_or("");
  EXPECT_EQ(page.substr(0, 8), "<HTML>\r\n");
  EXPECT_NE(page.find("<A  HREF=\"http://a.example/\">A</A><BR>\r\n"), std::string::npos);
}

TEST_F(PageWriterTest, ReplacesAnOldPageWhole) {
  fields_.txtHTML.SetText("links.htm");
  // Far longer than a one-link page, so writing over it without cutting it off would leave a tail
  // of o's.
  fs_.AddFile(dir_ / "links.htm", std::string(100000, 'o'));
  ASSERT_TRUE(Write().status.ok());
  const std::string page = fs_.Contents(dir_ / "links.htm").value_or("");
  // Looks for 21 o's in a row, which the new page has no reason to hold.
  EXPECT_EQ(page.find('o' + std::string(20, 'o')), std::string::npos);
  EXPECT_EQ(page.substr(page.size() - 9), "</HTML>\r\n");
}

TEST_F(PageWriterTest, AWildcardInTheNameTouchesOnlyThatFile) {
  fs_.AddFile(dir_ / "other.htm", "keep me");
  fields_.txtHTML.SetText("*.htm");
  ASSERT_TRUE(Write().status.ok());
  // The star is taken as part of the name, not as a pattern that would match other.htm.
  EXPECT_NE(fs_.Contents(dir_ / "*.htm"), std::nullopt);
  EXPECT_EQ(fs_.Contents(dir_ / "other.htm"), "keep me");
}

TEST_F(PageWriterTest, StartsWithAByteOrderMarkOnlyWhenNotAscii) {
  fields_.txtHTML.SetText("links.htm");
  ASSERT_TRUE(Write().status.ok());
  EXPECT_EQ(fs_.Contents(dir_ / "links.htm").value_or("").substr(0, 6), "<HTML>");
  // The two escaped bytes are one accented letter in UTF-8, enough to make the page not ASCII. The
  // mark takes 3 bytes and <HTML> 6, hence the 9 compared below.
  tree_.Link(0, "Caf\xC3\xA9.url", "http://a.example/");
  ASSERT_TRUE(Write().status.ok());
  EXPECT_EQ(fs_.Contents(dir_ / "links.htm").value_or("").substr(0, 9), "\xEF\xBB\xBF<HTML>");
}

TEST_F(PageWriterTest, ReadsTheOptionsFromTheFields) {
  fields_.txtTitle.SetText("  My  links ");
  // Trimming takes the outer spaces and keeps the two inside.
  fields_.txtPicture.SetText("");
  fields_.txtColor.SetText("   ");
  ASSERT_TRUE(fields_.chkTarget.SetValue(2).ok());
  ASSERT_TRUE(fields_.chkName.SetValue(2).ok());
  ASSERT_TRUE(fields_.chkTable.SetValue(2).ok());
  const PageOptions options = ReadPageOptions(fields_);
  EXPECT_EQ(options.title, "My  links");
  EXPECT_EQ(options.picture, std::nullopt);
  // Spaces alone give an option with empty text, unlike the empty picture field, which gives none.
  EXPECT_EQ(options.background_color, "");
  EXPECT_FALSE(options.target);  // only 1 counts for the target
  EXPECT_TRUE(options.index);
  EXPECT_TRUE(options.table);
  ASSERT_TRUE(fields_.chkTarget.SetValue(1).ok());
  EXPECT_TRUE(ReadPageOptions(fields_).target);
}

TEST_F(PageWriterTest, AFolderThatIsGoneIsReportedAndTheNameStillExtended) {
  fs_.AddFolder(dir_ / "out");
  ASSERT_TRUE(fields_.dirHTML.SetPath(dir_ / "out").ok());
  // Removed only after the field has taken it, so it is the write that meets the missing folder.
  fs_.Remove(dir_ / "out");
  fields_.txtHTML.SetText("page");
  const PageResult result = Write();
  EXPECT_EQ(result.status.reason(), "No such file or directory");
  EXPECT_EQ(result.path, dir_ / "out/page.htm");
  EXPECT_EQ(fields_.txtHTML.Text(), "page.htm");
}

}  // namespace
}  // namespace linkloom
