// Whole runs of the generation command on inputs of awkward size: 50,000
// shortcuts in one folder, and a shortcut whose one line is 200 MB long.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "testing/fault_support.h"
#include "testing/test_support.h"
#include "window/generation_fixture.h"
#include "window/generator.h"

namespace linkloom {
namespace {

using testing::Generation;
using testing::InChild;
using testing::MakeFolder;
using testing::ReadFile;
using testing::TempDir;

// Writes `size` bytes to `path`: `head`, then the letters a to z over and
// over, with no line end.
void WriteLongLine(const std::string& path, const std::string& head, std::size_t size) {
  // The chunk grows to 40,330 whole alphabets, 1,048,580 bytes, the first multiple of 26 to reach
  // 1 MiB. Since it ends in z, the letters run on unbroken from one chunk to the next.
  std::string chunk;
  while (chunk.size() < (1u << 20)) chunk += "abcdefghijklmnopqrstuvwxyz";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(head.data(), 1, head.size(), file);
  // The head counts towards `size`, which must be at least as large: the subtraction is unsigned
  // and would wrap.
  for (std::size_t left = size - head.size(); left > 0;) {
    const std::size_t n = std::min(left, chunk.size());
    ASSERT_EQ(std::fwrite(chunk.data(), 1, n, file), n);
    left -= n;
  }
  ASSERT_EQ(std::fclose(file), 0);
}

TEST(BigInputTest, FiftyThousandShortcutsInOneFolder) {
  constexpr int kFiles = 50000;
  TempDir dir;
  MakeFolder(dir / "in");
  MakeFolder(dir / "out");
  // Each file is created relative to this descriptor, so the folder's whole path is not resolved
  // 50,000 times.
  const int folder = ::open((dir / "in").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  for (int i = 0; i < kFiles; ++i) {
    char name[32], text[64];
    // Even numbers get a small s and odd ones a capital S. Compared by bytes, all the capitals
    // would come first; compared without case, the number alone decides, so site 00000, Site 00001
    // and site 00002 follow one another.
    std::snprintf(name, sizeof name, "%s %05d.url", i % 2 ? "Site" : "site", i);
    const int length =
        std::snprintf(text, sizeof text, "[InternetShortcut]\r\nURL=http://s%05d.example/\r\n", i);
    const int file = ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(file, 0) << name;
    ASSERT_EQ(::write(file, text, length), length);
    ::close(file);
  }
  ::close(folder);

  Generation run(dir / "in", dir / "out");
  const RunReport report = run.generator.Run();
  ASSERT_TRUE(report.page_written) << report.write_error;
  EXPECT_EQ(report.links, std::size_t{kFiles});
  EXPECT_EQ(report.sections, 0u);
  EXPECT_TRUE(report.unreadable.empty());

  // In name order, letters compared without case, each with its address.
  const LinkList& links = run.generator.links();
  ASSERT_EQ(links.iURLCount(), std::size_t{kFiles});
  std::size_t wrong = 0;
  std::string first_wrong;
  for (int i = 0; i < kFiles; ++i) {
    char title[32], target[32];
    std::snprintf(title, sizeof title, "%s %05d", i % 2 ? "Site" : "site", i);
    std::snprintf(target, sizeof target, "http://s%05d.example/", i);
    // The list counts from 1, so file 0 is entry 1.
    const std::size_t index = static_cast<std::size_t>(i) + 1;
    if (links.strNameList(index) != title || links.strURLList(index) != target) {
      // Only the count and the first mismatch are kept: one misplaced entry can shift thousands
      // after it.
      if (wrong++ == 0) first_wrong = std::string(links.strNameList(index)) + " at " + title;
    }
  }
  EXPECT_EQ(wrong, 0u) << "first: " << first_wrong;

  const std::string page = ReadFile(dir / "out/links.htm");
  // Counted in the page itself, since a correct list does not prove that each entry was written.
  std::size_t link_lines = 0;
  for (std::size_t at = page.find("<A  HREF=\""); at != std::string::npos;
       at = page.find("<A  HREF=\"", at + 1)) {
    ++link_lines;
  }
  EXPECT_EQ(link_lines, std::size_t{kFiles});
}

TEST(BigInputTest, AShortcutOfOne200MegabyteLineNeedsAtMostTwiceThatInMemory) {
  constexpr std::size_t kLine = 200u << 20;
  constexpr std::size_t kSlack = 16u << 20;  // the program itself, the rest of the page
  struct Row {
    const char* what;
    std::string head;
    bool link;  // whether the line is the shortcut's address
  };
  const Row rows[] = {
      {"the line is the address", "URL=http://long.example/", true},
      {"the line holds no address", "IconFile=", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    MakeFolder(dir / "in");
    MakeFolder(dir / "out");
    WriteLongLine(dir / "in/Long.url", row.head, kLine);

    // The run has a process of its own, so the memory it takes does not raise the peak from which
    // the next row starts. An empty string means success; other text shows up as the failure.
    EXPECT_EQ(InChild([&]() -> std::string {
                const std::size_t before = testing::PeakResidentBytes();
                Generation run(dir / "in", dir / "out");
                const RunReport report = run.generator.Run();
                const std::size_t grew = testing::PeakResidentBytes() - before;
                std::fprintf(stderr, "%s: peak memory grew by %zu MiB for a line of %zu MiB\n",
                             row.what, grew >> 20, kLine >> 20);
                if (!report.page_written) return "page not written: " + report.write_error;
                // Both rows give one entry. In the first its address has 209,715,200 - 4 =
                // 209,715,196 bytes; in the second it is empty.
                const std::size_t target = run.generator.links().strURLList(1).size();
                const std::size_t expected = row.link ? kLine - 4 : 0;  // all but "URL="
                if (target != expected) return "target of " + std::to_string(target) + " bytes";
                // The limit is 2 * 200 + 16 = 416 MiB. Sanitized builds skip it, as sanitizers add
                // memory of their own, but the checks above still apply to them.
                if (!testing::kSanitized && grew > 2 * kLine + kSlack) {
                  return "peak grew by " + std::to_string(grew >> 20) + " MiB";
                }
                return "";
              }),
              "");
    // The page lies on disk, so the parent can measure what the child wrote. It outgrows the line
    // only when the line is an address.
    const auto page_size = std::filesystem::file_size(dir / "out/links.htm");
    EXPECT_EQ(page_size > kLine, row.link) << page_size;
  }
}

}  // namespace
}  // namespace linkloom
