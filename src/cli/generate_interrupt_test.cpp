// Ctrl+C while `linkloom generate` writes its page, run as a program: the
// page is the old one or the whole new one, never a part of it, and no
// temporary file is left beside it. The program ends as an interrupted one
// does: by SIGINT on POSIX systems (which a shell reports as 130), with
// kExitInterrupted (130) on Windows.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "cli/exit_status.h"
#include "platform/path_text.h"
#include "testing/processes.h"
#include "testing/test_support.h"

namespace linkloom {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(testing::NativePath(folder))) {
    names.insert(testing::Utf8Path(entry.path().filename()));
  }
  return names;
}

bool HoldsTemporaryFile(const std::string& folder) {
  for (const std::string& name : Entries(folder)) {
    if (name.starts_with(".linkloom-")) return true;
  }
  return false;
}

// A page that takes long enough to write that the test sees its temporary
// file while it is written: a few hundred shortcuts whose addresses are
// long, some 100 MB of page in all.
void MakeLargeTree(const std::string& tree) {
  const std::string long_path(400 * 1024, 'p');
  for (int i = 0; i < 250; ++i) {
    const std::string name = "Site " + std::to_string(i);
    WriteFile(JoinPath(tree, name + ".url"), "[InternetShortcut]\r\nURL=http://site" +
                                                 std::to_string(i) + ".example/" + long_path +
                                                 "\r\n");
  }
}

TEST(GenerateInterruptTest, CtrlCDuringTheWriteLeavesTheOldPageOrTheWholeNewOne) {
  TempDir root;
  const std::string tree = root / "tree", out = root / "out", config = root / "config";
  MakeLargeTree(tree);
  testing::MakeFolder(out);
  const testing::EnvironmentChanges environment = {{"HOME", root.path()},
                                                   {"XDG_CONFIG_HOME", config}};
  const std::string page = JoinPath(out, "page.htm");
  const std::string old_page = "<HTML>old page</HTML>\r\n";
  WriteFile(page, old_page);
  testing::RunningProgram run(
      {.command = {std::getenv("LINKLOOM"), "generate", tree, "-o", page, "-q"},
       .environment = environment});
  ASSERT_TRUE(testing::WaitUntil([&] { return HoldsTemporaryFile(out) || run.Ended(); }));
  ASSERT_FALSE(run.Ended()) << "the write ended before it was seen: " << run.Finish().err;
  ASSERT_TRUE(run.Interrupt());
  const testing::ProgramResult result = run.Finish();
  // On a machine busy enough that the write ended between the look and the
  // interrupt, there was nothing to interrupt: that says nothing either way.
  if (result.ending.empty() && result.exit_code == 0 && !HoldsTemporaryFile(out) &&
      ReadFile(page).ends_with("</HTML>\r\n")) {
    GTEST_SKIP() << "the write ended before the interrupt came";
  }
#ifdef _WIN32
  EXPECT_EQ(result.ending, "");
  EXPECT_EQ(result.exit_code, kExitInterrupted) << result.err;
#else
  EXPECT_EQ(result.ending, "killed by signal 2") << result.err;
#endif
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(Entries(out), std::set<std::string>{"page.htm"});
  const std::string left = ReadFile(page);
  if (left != old_page) {
    // The whole new page, as an uninterrupted run writes it.
    EXPECT_TRUE(left.ends_with("</HTML>\r\n")) << left.size();
    EXPECT_NE(left.find("http://site249.example/"), std::string::npos);
  }
}

}  // namespace
}  // namespace linkloom
