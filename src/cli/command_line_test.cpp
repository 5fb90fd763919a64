/*
 * Checks the command line in two ways: CommandLineTest calls RunCommandLine in this process
 * through RunInProcess, and ExecutableTest starts the built program, where the window module, a
 * process limit or the real standard output matters. The fixture gives each test its own HOME,
 * settings folder and working folder. Runs within one test share the stored settings, so a test
 * that needs a first start deletes them. Entries, taken before and after a run, shows what files
 * it left. The working folder and the environment belong to the whole process, so these tests
 * cannot run side by side in threads.
 */
#include "cli/command_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/command_line_run.h"
#include "platform/drives.h"
#include "platform/registry_store.h"
#include "testing/processes.h"
#include "testing/test_support.h"

namespace linkloom {
namespace {

using linkloom::testing::MakeFolder;
using linkloom::testing::ProgramResult;
using linkloom::testing::ProgramRun;
using linkloom::testing::ReadFile;
using linkloom::testing::RunLinkloom;
using linkloom::testing::TempDir;
using linkloom::testing::WriteFile;

// The gap of two spaces is where a target would stand: with --target the same link reads <A
// TARGET="_top" HREF=...>. A test that uses this constant therefore also expects a page without
// targets.
constexpr const char* kLinkA = "<A  HREF=\"http://a.example/\">A</A><BR>";
constexpr const char* kLinkD = "<A  HREF=\"ftp://d.example/\">D</A><BR>";
constexpr const char* kNoFileName =
    "linkloom: Sorry, you need to enter a filename for the HTML file!\n";

using Outcome = testing::CommandOutcome;

// Every path under `folder`, relative to it, links not followed.
std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> entries;
  // The set makes the result independent of the order in which the folder is read. It holds names
  // only, so a file rewritten in place does not show; tests that care about that compare contents
  // too.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    entries.insert(std::filesystem::relative(entry.path(), folder).string());
  }
  return entries;
}

::testing::AssertionResult Contains(const std::string& text, const std::string& part) {
  if (text.find(part) != std::string::npos) {
    // A success carries the text as well, because EXPECT_FALSE(Contains(...)) prints this message
    // when it fails.
    return ::testing::AssertionSuccess() << "\"" << part << "\" is in:\n" << text;
  }
  return ::testing::AssertionFailure() << "\"" << part << "\" is not in:\n" << text;
}

// A page with its creation time taken out, to compare pages made a second
// apart.
std::string WithoutCreationTime(std::string page) {
  const std::string start = "This document created: ";
  const std::size_t from = page.find(start);
  // When the first search fails, `from` is npos and this search gives npos too, so one check
  // afterwards covers both. "This document created: X<BR>" becomes "This document created: <BR>";
  // a page lacking either mark comes back unchanged and two such pages compare in full.
  const std::size_t to = page.find("<BR>", from);
  if (from == std::string::npos || to == std::string::npos) return page;
  return page.erase(from + start.size(), to - from - start.size());
}

// A temporary folder that is also HOME and the working folder for the length
// of a test, holding the shortcut tree "tree" and the output folder "out".
class CommandLineTest : public ::testing::Test {
 protected:
  CommandLineTest() {
    std::array<char, 4096> cwd{};
    // The old working folder has to be read before the chdir below. If getcwd fails, saved_cwd_
    // stays empty and the destructor does not try to go back.
    if (::getcwd(cwd.data(), cwd.size()) != nullptr) saved_cwd_ = cwd.data();
    // tree_ is deliberately not made here: tests fill it themselves, and some need it to be
    // absent.
    MakeFolder(home_);
    MakeFolder(out_);
    // Relative names such as "out/page" in the tests resolve against this folder. ADD_FAILURE is
    // used because the ASSERT macros return from the function, which a constructor does not allow.
    if (::chdir(root_.path().c_str()) != 0) ADD_FAILURE() << "cannot enter " << root_.path();
  }

  ~CommandLineTest() override {
    // This body runs before the members are destroyed, so the process has left root_ by the time
    // its TempDir goes away.
    if (!saved_cwd_.empty() && ::chdir(saved_cwd_.c_str()) != 0) ADD_FAILURE() << "cannot go back";
  }

  // Three links (A, D in the subfolder News, and the mail address of
  // Note.url) and one section, News.
  static void MakeSmallTree(const std::string& folder) {
    // A.url and Note.url lie at the top and D.url in News, so a run with subfolders counts 3 links
    // in 1 section and one without them 2 links in 0 sections. The counts expected throughout the
    // tests rest on this.
    WriteFile(folder + "/A.url", "[InternetShortcut]\r\nURL=http://a.example/\r\n");
    WriteFile(folder + "/News/D.url", "[InternetShortcut]\r\nURL=ftp://d.example/\r\n");
    WriteFile(folder + "/Note.url", "[InternetShortcut]\r\nURL=mailto:note@example.org\r\n");
  }

  // The whole standard output of a run that wrote a file, so tests compare it for equality. `page`
  // has to be given as the program prints it: with the full path, the ending added and control
  // characters escaped.
  static std::string Wrote(const std::string& page, const std::string& counts) {
    return "Wrote " + page + ": " + counts + "\n";
  }

  // Members are initialised in the order of declaration: the two temporary folders come first
  // because the paths below and environment_ are built from them. Moving them down would read
  // folders that do not exist yet.
  TempDir root_;
  TempDir config_;  // the settings store lives here, apart from the tree
  const std::string home_ = root_ / "home";
  const std::string tree_ = root_ / "tree";
  const std::string out_ = root_ / "out";

 private:
  // Set before the constructor's body and kept as a member, so that HOME and the settings folder
  // point into the test's own folders during the whole test.
  const testing::ScopedEnvironment environment_{
      {{"HOME", home_}, {"XDG_CONFIG_HOME", config_.path()}}};
  std::string saved_cwd_;
};

TEST_F(CommandLineTest, WritesThePageWithItsLinksAndReportsTheCounts) {
  MakeSmallTree(tree_);
  const Outcome run = testing::RunInProcess({"generate", tree_, "-o", out_ + "/page"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Wrote(out_ + "/page.htm", "3 links in 1 section"));
  EXPECT_EQ(run.err, "");
  const std::string page = ReadFile(out_ + "/page.htm");
  EXPECT_TRUE(Contains(page, kLinkA));
  EXPECT_TRUE(Contains(page, kLinkD));
  // A subfolder's heading doubles as the anchor that bears its name.
  EXPECT_TRUE(Contains(page, "<a name=\"News\"><B>News</B></a>"));
}

TEST_F(CommandLineTest, SubfolderSwitchesDecideTheCountsAndTheLastOneWins) {
  struct Case {
    std::vector<std::string> switches;
    const char* counts;
  };
  // The rows with three switches tell "the last one wins" from adding them up. Two --subdirs and
  // one --no-subdirs sum to 1, which would mean on, yet off is expected; the opposite row sums to
  // -1 and expects on.
  const Case cases[] = {
      {{}, "3 links in 1 section"},
      {{"--subdirs"}, "3 links in 1 section"},
      {{"--no-subdirs"}, "2 links in 0 sections"},
      {{"--subdirs", "--no-subdirs"}, "2 links in 0 sections"},
      {{"--no-subdirs", "--subdirs"}, "3 links in 1 section"},
      {{"--no-subdirs", "--no-subdirs", "--subdirs"}, "3 links in 1 section"},
      {{"--subdirs", "--subdirs", "--no-subdirs"}, "2 links in 0 sections"},
  };
  MakeSmallTree(tree_);
  for (const Case& c : cases) {
    std::vector<std::string> args{"generate", tree_, "-o", out_ + "/page"};
    args.insert(args.end(), c.switches.begin(), c.switches.end());
    const Outcome run = testing::RunInProcess(args);
    SCOPED_TRACE(::testing::PrintToString(c.switches));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, Wrote(out_ + "/page.htm", c.counts));
    EXPECT_EQ(run.err, "");
  }
}

// The window appends ".htm" unless the name ends in exactly ".htm"; the
// command line keeps any name that ends in ".htm" or ".html".
TEST_F(CommandLineTest, OutputNameGetsHtmUnlessItEndsInHtmOrHtml) {
  struct Case {
    std::string output;  // as given to -o
    std::string page;    // where the page goes, relative to the temporary folder
  };
  // The ending is compared without regard to case and the name keeps its own spelling, as X.HTM
  // shows. Another ending is not replaced: notes.txt becomes notes.txt.htm. Relative names are
  // resolved against the working folder, and the report gives the full path in each row.
  const Case cases[] = {
      {"out/page", "out/page.htm"},
      {"out/page.html", "out/page.html"},
      {"out/x.htm", "out/x.htm"},
      {"out/X.HTM", "out/X.HTM"},
      {"out/Y.Html", "out/Y.Html"},
      {"out/notes.txt", "out/notes.txt.htm"},
      {root_ / "out/absolute", "out/absolute.htm"},
      {"page", "page.htm"},  // in the working folder
  };
  MakeSmallTree(tree_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const Outcome run = testing::RunInProcess({"generate", tree_, "-o", c.output});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, Wrote(root_ / c.page, "3 links in 1 section"));
    EXPECT_TRUE(Contains(ReadFile(root_ / c.page), kLinkA));
  }
}

TEST_F(CommandLineTest, DefaultsComeFromHome) {
  struct Case {
    const char* name;
    // A plain function pointer suffices because the lambdas capture nothing; that is why the two
    // paths are handed in as arguments. MakeSmallTree can be called from them as it is static.
    void (*prepare)(const std::string& home, const std::string& tree);
    bool folder_given;
    const char* page;  // relative to HOME
  };
  // No row gives -o, so each one tests the default page as well. In the third row the file named
  // Favorites lies in the scanned folder and must not add to the count of three. In the last row
  // Favorites is empty, so the three links can only come from the given tree.
  const Case cases[] = {
      {"Favorites is scanned and gets the page",
       [](const std::string& home, const std::string&) { MakeSmallTree(home + "/Favorites"); },
       false, "Favorites/links.htm"},
      {"without Favorites, HOME is scanned and gets the page",
       [](const std::string& home, const std::string&) { MakeSmallTree(home); }, false,
       "links.htm"},
      {"a file named Favorites is not the folder",
       [](const std::string& home, const std::string&) {
         MakeSmallTree(home);
         WriteFile(home + "/Favorites", "not a folder");
       },
       false, "links.htm"},
      {"a given folder still writes to Favorites",
       [](const std::string& home, const std::string& tree) {
         MakeSmallTree(tree);
         MakeFolder(home + "/Favorites");
       },
       true, "Favorites/links.htm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A Favorites folder or a page left by the row before would change what the next one finds, so
    // both trees are cleared and only HOME is made again.
    std::filesystem::remove_all(home_);
    std::filesystem::remove_all(tree_);
    std::filesystem::remove_all(config_ / "linkloom");  // each row is a first start
    MakeFolder(home_);
    c.prepare(home_, tree_);
    const Outcome run = c.folder_given ? testing::RunInProcess({"generate", tree_})
                                       : testing::RunInProcess({"generate"});
    const std::string page = home_ + "/" + c.page;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, Wrote(page, "3 links in 1 section"));
    // D lies in the subfolder News, so finding it also shows that subfolders are scanned by
    // default.
    EXPECT_TRUE(Contains(ReadFile(page), kLinkD));
  }
}

TEST_F(CommandLineTest, PageOptionsReachThePage) {
  struct Case {
    std::vector<std::string> options;
    std::string fragment;
    bool present;
  };
  // The rows with no options pin the defaults. An empty title gives no TITLE element at all rather
  // than an empty one. The row of six two-byte characters fills twelve bytes and must still pass
  // the limit of six on colours.
  const Case cases[] = {
      {{"--title", "My Links"}, "<TITLE>My Links</TITLE>", true},
      {{"--title", ""}, "<HEAD></HEAD>", true},
      {{"--picture", "back.gif"}, "background=\"back.gif\"", true},
      {{"--bgcolor", "FFFFFF"}, " bgcolor=\"FFFFFF\"", true},
      {{"--text-color", "000000"}, " text=\"000000\"", true},
      {{"--link-color", "0000FF"}, " link=\"0000FF\"", true},
      {{"--vlink-color", "800080"}, " vlink=\"800080\"", true},
      {{"--bgcolor", "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4"},  // six characters
       " bgcolor=\"\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\"",
       true},
      {{"--target"}, "<A TARGET=\"_top\" HREF=\"http://a.example/\">A</A><BR>", true},
      {{"--no-target", "--target"}, "TARGET=\"_top\"", true},
      {{"--target", "--no-target"}, "TARGET=\"_top\"", false},
      {{}, "TARGET=\"_top\"", false},
      {{"--index"}, "Click on a topic", true},
      {{"--index", "--no-index"}, "Click on a topic", false},
      {{}, "Click on a topic", false},
      {{"--table"}, "<center><table width=100%>", true},
      {{"--table", "--no-table"}, "<table", false},
      {{}, "<table", false},
  };
  MakeSmallTree(tree_);
  // No row passes --save, so the options of one row must not reach the next: the rows without
  // options follow ones with --target, --index and --table and still expect none of them.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    std::vector<std::string> args{"generate", tree_, "-o", out_ + "/page"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Outcome run = testing::RunInProcess(args);
    // ASSERT rather than EXPECT: after a failed run the page read below could be the one of the
    // row before.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Wrote(out_ + "/page.htm", "3 links in 1 section"));
    const std::string page = ReadFile(out_ + "/page.htm");
    // The text starts at HREF so that it matches whether or not a target precedes it. It also
    // shows that an option changes the page without losing its links.
    EXPECT_TRUE(Contains(page, "HREF=\"ftp://d.example/\">D</A>"));
    if (c.present) {
      EXPECT_TRUE(Contains(page, c.fragment));
    } else {
      EXPECT_FALSE(Contains(page, c.fragment));
    }
  }
}

TEST_F(CommandLineTest, QuietPrintsNothingOnSuccess) {
  MakeSmallTree(tree_);
  for (const char* quiet : {"-q", "--quiet"}) {
    SCOPED_TRACE(quiet);
    // The page is deleted first, so that the second round cannot pass on the page which the first
    // one wrote.
    std::filesystem::remove(out_ + "/page.htm");
    const Outcome run = testing::RunInProcess({"generate", tree_, quiet, "-o", out_ + "/page"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(Contains(ReadFile(out_ + "/page.htm"), kLinkA));
  }
}

// Runs that stop before writing anything: usage errors, an empty file name,
// a shortcut folder or an output folder that cannot be used.
TEST_F(CommandLineTest, RefusedRunsWriteNothing) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;  // all of it, or a part when `err_part`
    bool err_part;
  };
  // Errors found by the parser are compared in part, since the hint to use --help follows them.
  // Runs refused after the parse print just their one line and are compared whole. A shortcut
  // folder that cannot be read gives 2, but an output folder that does not exist gives 1.
  const Case cases[] = {
      {{"generate", "tree", "--bogus"}, 2, "--bogus", true},
      {{"generate", "tree", "surplus"}, 2, "surplus", true},
      {{"bogus"}, 2, "bogus", true},
      {{"generate", "tree", "-o"}, 2, "--output", true},
      {{"generate", "tree", "--bgcolor", "1234567"}, 2, "at most 6 characters", true},
      {{"generate", "tree", "--text-color", "1234567"}, 2, "at most 6 characters", true},
      {{"generate", "tree", "--link-color", "1234567"}, 2, "at most 6 characters", true},
      {{"generate", "tree", "--vlink-color", "1234567"}, 2, "at most 6 characters", true},
      {{"generate", "tree", "--jobs", "0x10"},
       2,
       "linkloom: --jobs needs a whole number from 1 to 64, not \"0x10\"\n",
       true},
      {{"generate", "tree", "--jobs", " 2"}, 2, "from 1 to 64, not \" 2\"\n", true},
      {{"export", "tree", "--jobs", "x"}, 2, "from 1 to 64, not \"x\"\n", true},
      {{"watch", "tree", "--jobs", "65"}, 2, "from 1 to 64, not \"65\"\n", true},
      {{"check", "tree", "--per-host", "1e1"},
       2,
       "linkloom: --per-host needs a whole number from 1 to 1000, not \"1e1\"\n",
       true},
      {{"generate", "tree", "-o", ""}, 2, kNoFileName, false},
      {{"generate", "tree", "-o", "out/"},
       2,
       "linkloom: out/ is a folder; give a file name\n",
       false},
      {{"generate", "tree", "-o", "out"},
       2,
       "linkloom: out is a folder; give a file name\n",
       false},
      {{"export", "tree", "-o", ""}, 2, "linkloom: --output: needs a file name\n", true},
      {{"check", "tree", "-o", ""}, 2, "linkloom: --output: needs a file name\n", true},
      {{"watch", "tree", "-o", "out/page", "--export", "out"},
       2,
       "linkloom: out is a folder; give a file name\n",
       false},
      {{"watch", "tree", "-o", "out/page", "--export", ""},
       2,
       "linkloom: --export: needs a file name\n",
       true},
      {{"generate", "missing", "-o", "out/page"},
       2,
       "linkloom: cannot read shortcut folder " + (root_ / "missing") +
           ": No such file or directory\n",
       false},
      {{"generate", "tree/A.url", "-o", "out/page"},
       2,
       "linkloom: cannot read shortcut folder " + (root_ / "tree/A.url") + ": Not a directory\n",
       false},
      {{"generate", "missing"},  // the default page is not written either
       2,
       "linkloom: cannot read shortcut folder " + (root_ / "missing") +
           ": No such file or directory\n",
       false},
      {{"generate", "tree", "-o", "nofolder/page"},
       1,
       "linkloom: cannot write to folder " + (root_ / "nofolder") + ": No such file or directory\n",
       false},
  };
  MakeSmallTree(tree_);
  // The settings store lies in config_, outside root_, so what a first start stores does not
  // disturb this comparison.
  const std::set<std::string> before = Entries(root_.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Outcome run = testing::RunInProcess(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    if (c.err_part) {
      EXPECT_TRUE(Contains(run.err, c.err));
    } else {
      EXPECT_EQ(run.err, c.err);
    }
    // Compared after each row, not once at the end, so that the trace names the run which left a
    // file.
    EXPECT_EQ(Entries(root_.path()), before);
  }
}

TEST_F(CommandLineTest, PageThatCannotBeWrittenLeavesTheFolderAsItWas) {
  MakeSmallTree(tree_);
  MakeFolder(out_ + "/taken.htm/inside");  // a folder where the page should go
  // The snapshot covers the inner folder too: after the failure it must still be there, and no
  // temporary file may remain beside it.
  const std::set<std::string> before = Entries(out_);
  const Outcome run = testing::RunInProcess({"generate", tree_, "-o", out_ + "/taken"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "linkloom: cannot write " + out_ + "/taken.htm: Is a directory\n");
  EXPECT_EQ(Entries(out_), before);
}

// A shortcut without an address still makes its link, HREF="", and is
// named once on standard error, also with --quiet.
TEST_F(CommandLineTest, AShortcutWithoutAnAddressIsWarnedAbout) {
  MakeSmallTree(tree_);
  WriteFile(tree_ + "/Blank.url", "[InternetShortcut]\r\nURL=\r\n");
  WriteFile(tree_ + "/News/Script.url", "[InternetShortcut]\r\nURL=javascript:alert(1)\r\n");
  // Compared as the whole of standard error, so a warning printed twice or in another order fails
  // as well. The two shortcuts give different reasons: one has an empty address, the other one
  // that is left out of the page.
  const std::string warnings = "linkloom: warning: " + tree_ + "/Blank.url: no address\n" +
                               "linkloom: warning: " + tree_ +
                               "/News/Script.url: script address left out\n";
  for (const char* quiet : {"", "-q"}) {
    SCOPED_TRACE(quiet);
    std::vector<std::string> args = {"generate", tree_, "-o", out_ + "/page"};
    // The empty entry stands for a run without the switch; pushed as it is, it would be an
    // argument of its own.
    if (*quiet != '\0') args.push_back(quiet);
    const Outcome run = testing::RunInProcess(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, warnings);
    EXPECT_TRUE(Contains(ReadFile(out_ + "/page.htm"), "<A  HREF=\"\">Blank</A><BR>"));
  }
}

TEST_F(CommandLineTest, UnreadableShortcutIsWarnedAboutAndTheRunGoesOn) {
  // Root can open nearly any file, but not a write-only kernel setting: a
  // link to one is a listed shortcut file that cannot be read.
  const char* const write_only = "/proc/sys/vm/drop_caches";
  struct stat info;
  const int fd = ::open(write_only, O_RDONLY | O_NONBLOCK);
  // Saved at once, because close and stat below may overwrite errno, and the expected warning
  // needs the reason of this open.
  const int open_error = errno;
  if (fd >= 0) ::close(fd);
  // The test needs a regular file that exists and yet refuses to be opened for reading. Where the
  // file is missing, is of another kind or did open, the warning could not be provoked, so the
  // test is skipped rather than failed.
  if (::stat(write_only, &info) != 0 || !S_ISREG(info.st_mode) || fd >= 0) {
    GTEST_SKIP() << "no regular file here that cannot be opened for reading";
  }
  MakeSmallTree(tree_);
  const std::string locked = tree_ + "/Locked.url";
  // The link's own name ends in .url, which gets it listed with the shortcuts, while opening it
  // reaches the file that cannot be read. The small tree's three links and this one make the four
  // expected below.
  ASSERT_EQ(::symlink(write_only, locked.c_str()), 0);
  const std::string warning =
      "linkloom: warning: cannot read " + locked + ": " + std::strerror(open_error) + "\n";

  const Outcome run = testing::RunInProcess({"generate", tree_, "-o", out_ + "/page"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, warning);
  // The unread shortcut is a link with no address, already warned about.
  EXPECT_EQ(run.out, Wrote(out_ + "/page.htm", "4 links in 1 section"));
  EXPECT_TRUE(Contains(ReadFile(out_ + "/page.htm"), kLinkA));

  // Quiet silences the report on standard output but not the warning, and the unread file does not
  // change the exit status in either run.
  const Outcome quiet = testing::RunInProcess({"generate", tree_, "-q", "-o", out_ + "/page"});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, warning);
  EXPECT_EQ(quiet.out, "");
}

TEST_F(CommandLineTest, HelpAndVersionExitZero) {
  struct Case {
    std::vector<std::string> args;
    const char* fragment;
  };
  // The first row has no arguments: in this process that prints the usage and succeeds, while the
  // executable tries to open its window instead, as ExecutableTest shows.
  const Case cases[] = {
      {{}, "generate"},
      {{"--help"}, "generate"},
      {{"generate", "--help"}, "--no-subdirs"},
      {{"generate", "--help"}, "--output"},
      {{"--version"}, "linkloom 2.0\n"},
  };
  const std::set<std::string> before = Entries(root_.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Outcome run = testing::RunInProcess(c.args);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(Contains(run.out, c.fragment));
    EXPECT_EQ(run.err, "");
  }
  // The loop looks for a part only; this shows that the version is the whole output.
  EXPECT_EQ(testing::RunInProcess({"--version"}).out, "linkloom 2.0\n");
  EXPECT_EQ(Entries(root_.path()), before);
}

// The usage names every option with its value, says where the rest comes
// from and what each exit status means, and shows nothing of the parser's.
TEST_F(CommandLineTest, GenerateHelpReadsLikeAUsage) {
  const std::string help = testing::RunInProcess({"generate", "--help"}).out;
  // The exit statuses begin with a line break and two spaces, so they match only at the start of a
  // line in the list and not in running text. The last one ends in a line break too, which ties
  // down the end of its line.
  const char* const parts[] = {
      "Usage: linkloom generate [FOLDER] [-o FILE] [options]",
      "comes from the stored settings",
      "-o, --output FILE",
      "--subdirs, --no-subdirs",
      "--title TEXT",
      "--picture FILE",
      "--bgcolor COLOUR",
      "--text-color COLOUR",
      "--link-color COLOUR",
      "--vlink-color COLOUR",
      "--target, --no-target",
      "--index, --no-index",
      "--table, --no-table",
      "--save",
      "-q, --quiet",
      "-h, --help",
      "\"-\" or /dev/stdout",
      "\n  0  the page was written",
      "\n  1  the page was not written",
      "\n  2  bad usage",
      "\n  3  the page was written, but --save could not store the settings\n",
  };
  for (const char* part : parts) EXPECT_TRUE(Contains(help, part));
  // These are marks of a help text that the parser builds from the options. Finding one would mean
  // that its text was printed in place of the hand-written usage.
  for (const char* leftover : {"{false}", "TEXT:", "OPTIONS:", "[Option Group"}) {
    EXPECT_FALSE(Contains(help, leftover));
  }
}

// Each help tells the truth for its own command: no other command's exit
// statuses, no output that the command refuses.
TEST_F(CommandLineTest, EachHelpDescribesItsOwnCommand) {
  struct Row {
    std::vector<std::string> args;
    std::vector<std::string> says;
    std::vector<std::string> never;
  };
  // The help of watch shares its page options with that of generate, so a sentence added there
  // that holds for generate alone, such as one about standard output, would turn up in the `never`
  // column here.
  const Row rows[] = {
      {{"--help"},
       {"Each command's --help tells its options and its exit statuses"},
       {"Exit status:", "the page was written"}},
      {{"watch", "--help"},
       {"the page to write, a file", "  1  the page or the export could not be written"},
       {"standard output", "/dev/stdout", "--save could not store"}},
      {{"export", "--help"}, {"threads: read the shortcut files"}, {"the page was written"}},
      {{"check", "--help"}, {"requests, not threads"}, {"the page was written"}},
      {{"settings", "--help"}, {"then Kinds,", "  1  they could not be written"}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    const Outcome help = testing::RunInProcess(row.args);
    EXPECT_EQ(help.status, 0);
    for (const std::string& part : row.says) EXPECT_TRUE(Contains(help.out, part));
    for (const std::string& part : row.never) EXPECT_FALSE(Contains(help.out, part));
  }
}

// The real executable, for what only a separate process shows.
// The sixteen settings as `linkloom settings` prints them.
std::string SettingsListing(const std::vector<std::pair<const char*, std::string>>& values) {
  // The order of the lines is part of what is compared, hence a vector of pairs and not a map. The
  // values must be given as printed, already escaped.
  std::string listing;
  for (const auto& [name, value] : values) listing += std::string(name) + "=" + value + "\n";
  return listing;
}

// A start of the program is a first start whatever it is asked to do.
TEST_F(CommandLineTest, TheFirstRunWritesTheDefaultSettings) {
  MakeSmallTree(tree_);
  // Asked of DriveTable rather than written out, so that the expected text does not depend on
  // where the temporary folder lies.
  const std::string drive = DriveTable().DriveOf(home_);
  // HOME has no Favorites folder here, so both directories fall back to HOME itself. The
  // comparison is of the whole listing: sixteen lines, without the Kinds and later lines that
  // appear once --save was used.
  const std::string defaults = SettingsListing({{"Background Color", ""},
                                                {"Background Graphic", ""},
                                                {"Text Color", ""},
                                                {"Title", ""},
                                                {"Link Color", ""},
                                                {"Visited Link Color", ""},
                                                {"URL Directory", home_},
                                                {"HTML Directory", home_},
                                                {"DriveH", drive},
                                                {"DriveU", drive},
                                                {"Filename", "links.htm"},
                                                {"Target", "0"},
                                                {"Name List", "0"},
                                                {"Build Table", "0"},
                                                {"SubDir", "1"},
                                                {"Save", "1"}});
  // In the first round generate is given its own folder and output but no --save. The listing must
  // still show the defaults, so the arguments of a single run do not slip into the store. In the
  // second round the settings command is itself the first start.
  for (const bool generate_first : {true, false}) {
    SCOPED_TRACE(generate_first ? "generate first" : "settings first");
    std::filesystem::remove_all(config_ / "linkloom");
    if (generate_first) {
      ASSERT_EQ(testing::RunInProcess({"generate", tree_, "-o", out_ + "/page"}).status, 0);
    }
    const Outcome listed = testing::RunInProcess({"settings"});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.err, "");
    EXPECT_EQ(listed.out, defaults);
  }
}

TEST_F(CommandLineTest, SaveStoresEveryFieldAndTheNextRunUsesThem) {
  MakeSmallTree(tree_);
  // The values differ from those of a first start, down to --no-subdirs against the default
  // SubDir=1. A field that was not stored would therefore show its default in the listing and
  // fail.
  const Outcome saved = testing::RunInProcess(
      {"generate",     tree_,       "-o",           out_ + "/page", "--title",
       "My links",     "--picture", "bg.gif",       "--bgcolor",    "FFFFFF",
       "--text-color", "000000",    "--link-color", "0000FF",       "--vlink-color",
       "800080",       "--target",  "--index",      "--table",      "--no-subdirs",
       "--save"});
  ASSERT_EQ(saved.status, 0) << saved.err;
  // tree_ and out_ both lie under root_, so one drive is expected for both entries.
  const std::string drive = DriveTable().DriveOf(tree_);
  // The path given to -o is stored in two parts: the folder, and the file name with its ending
  // already added. The eight lines from Kinds on hold defaults, as no option for them was given,
  // yet --save stores them too.
  EXPECT_EQ(testing::RunInProcess({"settings"}).out,
            SettingsListing({{"Background Color", "FFFFFF"},
                             {"Background Graphic", "bg.gif"},
                             {"Text Color", "000000"},
                             {"Title", "My links"},
                             {"Link Color", "0000FF"},
                             {"Visited Link Color", "800080"},
                             {"URL Directory", tree_},
                             {"HTML Directory", out_},
                             {"DriveH", drive},
                             {"DriveU", drive},
                             {"Filename", "page.htm"},
                             {"Target", "1"},
                             {"Name List", "1"},
                             {"Build Table", "1"},
                             {"SubDir", "0"},
                             {"Save", "1"},
                             {"Kinds", "url"},
                             {"Style", "classic"},
                             {"Sort", "name"},
                             {"Exclude", ""},
                             {"MaxDepth", ""},
                             {"Columns", "auto"},
                             {"Css", ""},
                             {"Icons", "cache"}}));

  // With the page gone, a bare generate has to make it again from the store alone. Two links in 0
  // sections show the stored SubDir=0 at work, and the heading shows the stored title.
  std::filesystem::remove(out_ + "/page.htm");
  const Outcome again = testing::RunInProcess({"generate"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, Wrote(out_ + "/page.htm", "2 links in 0 sections"));
  EXPECT_TRUE(Contains(ReadFile(out_ + "/page.htm"), "<h1>My links</h1>"));
}

// Without a folder given, the stored one is used; when it is gone the run
// stops, rather than scan or write the working folder.
TEST_F(CommandLineTest, AStoredFolderThatIsGoneStopsTheRunBeforeAnythingIsWritten) {
  struct Row {
    const char* what;
    std::string gone;  // removed after the settings are saved
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const std::string elsewhere = root_ / "elsewhere";
  const std::string choose = "; choose another with: linkloom generate FOLDER -o FILE --save\n";
  // In the last two rows the same folders are gone but the command line names a replacement, so
  // the stored folder is not needed and the run succeeds. The other stored folder is still used
  // there.
  const Row rows[] = {
      {"the shortcut folder",
       tree_,
       {"generate"},
       2,
       "linkloom: the stored shortcut folder " + tree_ +
           " cannot be used: No such file or directory" + choose},
      {"the output folder",
       out_,
       {"generate"},
       2,
       "linkloom: the stored output folder " + out_ + " cannot be used: No such file or directory" +
           choose},
      {"the shortcut folder, another given", tree_, {"generate", elsewhere}, 0, ""},
      {"the output folder, another given", out_, {"generate", "-o", elsewhere + "/page"}, 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The row before removed tree_ or out_ and may have written a page into `elsewhere`, so
    // everything is built anew before the settings are saved.
    std::filesystem::remove_all(elsewhere);
    MakeSmallTree(tree_);
    MakeSmallTree(elsewhere);
    MakeFolder(out_);
    // The folders have to exist for this run, which stores them; only afterwards is one of them
    // removed.
    ASSERT_EQ(
        testing::RunInProcess({"generate", tree_, "-o", out_ + "/page", "--save", "-q"}).status, 0);
    std::filesystem::remove_all(row.gone);
    // Bears the stored file name, so a run that fell back to the working folder would write over
    // it. Entries sees names only and would miss that, which is why the contents are compared at
    // the end.
    WriteFile(root_ / "page.htm", "old page in the working folder");
    const std::set<std::string> before = Entries(root_.path());

    const Outcome run = testing::RunInProcess(row.args);
    EXPECT_EQ(run.status, row.status);
    EXPECT_EQ(run.err, row.err);
    if (row.status != 0) {
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(Entries(root_.path()), before);
    }
    EXPECT_EQ(ReadFile(root_ / "page.htm"), "old page in the working folder");
  }
}

TEST_F(CommandLineTest, SettingsNotStoredAreNoted) {
  // A store that holds the mark of an earlier start but no settings.
  std::string notice;
  std::unique_ptr<RegistryStore> store;
  // The path is the one under XDG_CONFIG_HOME at which the program keeps its store, so the runs
  // below find what is written here.
  const Status status = OpenRegistryStore(config_ / "linkloom/registry.db",
                                          RegistryOpenMode::kReadWrite, &store, &notice);
  ASSERT_TRUE(status.ok()) << status.reason();
  RegistryKey key = 0;
  // ASSERT is used for the preparation steps because `key` has no meaning for the next call unless
  // this one succeeded.
  ASSERT_EQ(store->CreateKey(kHkeyLocalMachine, "Software\\Orrisdale\\Linkloom", kKeyAllAccess,
                             &key, nullptr),
            kErrorSuccess);
  ASSERT_EQ(store->SetValue(key, "Install", kRegString,
                            reinterpret_cast<const unsigned char*>("Eagles"), 6),
            kErrorSuccess);
  store->CloseKey(key);

  const Outcome listed = testing::RunInProcess({"settings"});
  EXPECT_EQ(listed.status, 0);
  // A setting that is missing still gets its line, with an empty value; the notes about it go to
  // standard error, so the listing keeps its form.
  EXPECT_TRUE(Contains(listed.out, "Title=\nLink Color=\n"));
  EXPECT_TRUE(Contains(listed.err, "linkloom: note: Title is not set\n"));
  std::size_t notes = 0;
  // Each round starts one character after the last hit; without the ++at the search would find the
  // same note for ever.
  for (std::size_t at = 0; (at = listed.err.find("is not set\n", at)) != std::string::npos; ++at) {
    ++notes;
  }
  // Sixteen is also the number of settings that a first start stores, so Kinds and the others
  // after it get no note when missing.
  EXPECT_EQ(notes, 16u) << listed.err;
}

// Text from outside could otherwise move the cursor, or print a line that
// looks like one of the program's own.
TEST_F(CommandLineTest, PathsAndValuesArePrintedEscaped) {
  MakeSmallTree(tree_);
  // Printed raw, this title would put a line "Target=1" into the settings listing, just like one
  // of its own. The tab in the file name tests the same for the report and for a stored path.
  const Outcome saved = testing::RunInProcess(
      {"generate", tree_, "-o", out_ + "/a\tb", "--title", "Mine\nTarget=1", "--save"});
  EXPECT_EQ(saved.status, 0);
  EXPECT_EQ(saved.out, Wrote(out_ + "/a\\tb.htm", "3 links in 1 section"));
  // Escaping belongs to the printing alone: the file on disk has a real tab in its name, and the
  // page holds the title with its real line break.
  EXPECT_TRUE(Contains(ReadFile(out_ + "/a\tb.htm"), "<h1>Mine\nTarget=1</h1>"));

  const Outcome listed = testing::RunInProcess({"settings"});
  EXPECT_TRUE(Contains(listed.out, "\nTitle=Mine\\nTarget=1\n"));
  EXPECT_TRUE(Contains(listed.out, "\nFilename=a\\tb.htm\n"));
  // The true setting keeps its value, and the count below fixes the number of lines at 24: an
  // unescaped line break in the title would make it 25.
  EXPECT_TRUE(Contains(listed.out, "\nTarget=0\n"));
  // With Kinds, Style, Sort, Exclude, MaxDepth, Columns, Css and Icons.
  EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 24);

  // The name holds an escape character that starts a terminal command. The expected message shows
  // it as the four characters \x1B, followed by the harmless rest.
  const Outcome missing = testing::RunInProcess({"generate", "gone\x1B[2J", "-o", out_ + "/page"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "linkloom: cannot read shortcut folder " + (root_ / "gone") +
                             "\\x1B[2J: No such file or directory\n");
}

TEST_F(CommandLineTest, DashWritesThePageToStandardOutputAndNothingElse) {
  MakeSmallTree(tree_);
  const std::vector<std::string> options{"--title", "Caf\xC3\xA9", "--index"};  // a byte-order mark
  std::vector<std::string> args{"generate", tree_, "-o", out_ + "/page"};
  args.insert(args.end(), options.begin(), options.end());
  ASSERT_EQ(testing::RunInProcess(args).status, 0);
  const std::string file_form = ReadFile(out_ + "/page.htm");
  // Makes sure that the reference page begins with the UTF-8 byte-order mark, which the accented
  // title brings about. Only then does the comparison below show that standard output gets the
  // mark as well.
  ASSERT_EQ(file_form.substr(0, 3), "\xEF\xBB\xBF");
  const std::set<std::string> before = Entries(root_.path());

  args = {"generate", tree_, "-o", "-", "--save"};
  args.insert(args.end(), options.begin(), options.end());
  const Outcome run = testing::RunInProcess(args);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(WithoutCreationTime(run.out), WithoutCreationTime(file_form));
  // Standard output carries the page, so the report moves to standard error, where it cannot end
  // up in the page.
  EXPECT_EQ(run.err, "Wrote the page to standard output: 3 links in 1 section\n");
  EXPECT_EQ(Entries(root_.path()), before);

  // The page went to no file, so the stored output folder and name stay.
  const std::string listed = testing::RunInProcess({"settings"}).out;
  // The run that wrote a file had no --save, so this title can only have been stored by the run to
  // standard output: --save works there for what does apply.
  EXPECT_TRUE(Contains(listed, "\nTitle=Caf\xC3\xA9\n"));
  EXPECT_TRUE(Contains(listed, "\nURL Directory=" + tree_ + "\n"));
  EXPECT_TRUE(Contains(listed, "\nHTML Directory=" + home_ + "\n"));
  EXPECT_TRUE(Contains(listed, "\nFilename=links.htm\n"));
}

TEST_F(CommandLineTest, APipeGetsThePageAsItIs) {
  MakeSmallTree(tree_);
  ASSERT_EQ(testing::RunInProcess({"generate", tree_, "-o", out_ + "/page"}).status, 0);
  const std::string fifo = root_ / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  // Opening a pipe waits until its other end is opened too, so reading and writing need two
  // threads. `received` belongs to the reader until the join below, and is looked at only after
  // it.
  std::thread reader([&] { received = ReadFile(fifo); });
  const Outcome run = testing::RunInProcess({"generate", tree_, "-o", fifo});
  // Lets the reader go should the run have stopped before opening the pipe.
  const int unblock = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  // A non-blocking open for writing fails when nobody is reading, which is the usual case, as the
  // reader has finished by then. If it is still waiting, opening and closing gives it an empty
  // input to end on.
  if (unblock >= 0) ::close(unblock);
  reader.join();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, Wrote(fifo, "3 links in 1 section"));
  EXPECT_EQ(WithoutCreationTime(received), WithoutCreationTime(ReadFile(out_ + "/page.htm")));
  // The name is used as given: a pipe gets no .htm ending and no file beside it.
  EXPECT_FALSE(std::filesystem::exists(fifo + ".htm"));
}

// A store that cannot be opened is stood in for by one that is thrown away:
// the page is made, but what --save stores is lost, and the user hears so.
TEST_F(CommandLineTest, SaveThatCannotStoreTheSettingsWritesThePageAndExitsThree) {
  MakeSmallTree(tree_);
  // A regular file in the place of a folder makes opening anything beneath it fail with "Not a
  // directory". Missing permissions would not do, as they do not stop root.
  const std::string not_a_folder = config_ / "file";
  WriteFile(not_a_folder, "a file where the settings folder should be");
  const testing::ScopedEnvironment environment({{"XDG_CONFIG_HOME", not_a_folder}});
  const std::string store = not_a_folder + "/linkloom/registry.db";
  const Outcome run = testing::RunInProcess({"generate", tree_, "-o", out_ + "/page", "--save"});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, Wrote(out_ + "/page.htm", "3 links in 1 section"));
  // Two messages are expected in this order: one when the store cannot be opened, which holds for
  // any run, and one after the page is written, since --save asked for something that could not be
  // done.
  EXPECT_EQ(run.err, "linkloom: cannot open the settings store " + store +
                         ": Not a directory; the settings will not be kept\n"
                         "linkloom: the page was written, but the settings were not saved: the "
                         "settings store " +
                         store + " could not be opened: Not a directory\n");
  EXPECT_TRUE(Contains(ReadFile(out_ + "/page.htm"), kLinkA));

  // The store still cannot be opened, but without --save nothing that was asked for is lost, so
  // the run counts as a success.
  const Outcome without_save = testing::RunInProcess({"generate", tree_, "-o", out_ + "/page"});
  EXPECT_EQ(without_save.status, 0);
}

TEST_F(CommandLineTest, ADamagedStoreIsSetAsideAndAFreshOneUsed) {
  MakeSmallTree(tree_);
  const std::string store = config_ / "linkloom/registry.db";
  // Written before the first run, so the program meets this text where it expects its store.
  WriteFile(store, "this is not a settings store, just some text that is long enough");
  const Outcome run = testing::RunInProcess({"generate", tree_, "-o", out_ + "/page"});
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(Contains(run.err, "was damaged or not Linkloom's"));
  std::vector<std::string> aside;
  for (const auto& entry : std::filesystem::directory_iterator(config_ / "linkloom")) {
    const std::string name = entry.path().filename().string();
    // Only the start of the name is compared; what follows the dash is left open. Exactly one such
    // file is required below, so a single damaged store must not be set aside twice.
    if (name.rfind("registry.db.corrupt-", 0) == 0) aside.push_back(entry.path().string());
  }
  ASSERT_EQ(aside.size(), 1u);
  // The old file is kept with its contents unchanged rather than deleted.
  EXPECT_EQ(ReadFile(aside[0]), "this is not a settings store, just some text that is long enough");
  // This second run opens the fresh store and finds the defaults in it.
  EXPECT_TRUE(Contains(testing::RunInProcess({"settings"}).out, "Filename=links.htm\n"));
}

// Runs the executable itself, with HOME and the working folder of the test.
class ExecutableTest : public CommandLineTest {};

// No display to open the window on.
const testing::EnvironmentChanges kNoDisplay = {{"DISPLAY", std::nullopt},
                                                {"WAYLAND_DISPLAY", std::nullopt},
                                                {"QT_QPA_PLATFORM", std::nullopt}};

TEST_F(ExecutableTest, HelpAndVersion) {
  // The same texts are tested in process above; here they must come through the program's own
  // start, with nothing added on either output.
  const ProgramResult version = RunLinkloom({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "linkloom 2.0\n");
  EXPECT_EQ(version.err, "");

  const ProgramResult help = RunLinkloom({"generate", "--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_TRUE(Contains(help.out, "--output"));
  EXPECT_EQ(help.err, "");
}

// Only Qt's options open the window, which the executable loads as a module:
// an option left over after Qt's shows the module was found and ran. Qt's
// -platform option is a place to open it, display or not.
TEST_F(ExecutableTest, TheWindowModuleLoadsAndRefusesWhatIsNotQts) {
  for (const bool display_variables : {true, false}) {
    SCOPED_TRACE(display_variables ? "as the tests run" : "without display variables");
    ProgramRun run;
    if (!display_variables) run.environment = kNoDisplay;
    // Qt takes -platform and its value for itself, which leaves --bogus as the argument to be
    // refused. Exit status 2 matches that of bad usage on the command line.
    const ProgramResult outcome = RunLinkloom({"-platform", "offscreen", "--bogus"}, run);
    EXPECT_EQ(outcome.exit_code, 2);
    EXPECT_TRUE(Contains(outcome.err, "linkloom: unknown option --bogus")) << outcome.err;
  }
}

// Qt would abort with nowhere to show the window.
TEST_F(ExecutableTest, WithoutADisplayTheWindowIsNotTriedAndTheCommandLineIsNamed) {
  // An empty argument list asks for the window, unlike in RunInProcess, where it prints the usage.
  // The messages are compared whole, so no text of Qt's own may appear among them.
  const ProgramResult outcome = RunLinkloom({}, {.environment = kNoDisplay});
  EXPECT_EQ(outcome.exit_code, 2);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err,
            "linkloom: no display was found to open the window on (neither DISPLAY nor "
            "WAYLAND_DISPLAY is set)\n"
            "linkloom: to make a page without the window, use the command line: see "
            "'linkloom generate --help'\n");
}

// Output that cannot be written is a failure, whatever the command: a full
// disk behind standard output must not pass for success.
TEST_F(ExecutableTest, AStandardOutputThatCannotBeWrittenFailsTheRun) {
  MakeSmallTree(tree_);
  // The list mixes texts short enough to stay in the output buffer until the end, such as the
  // version, with longer ones that may meet the error while being written. FinishStandardOutput
  // has to notice the loss in both cases.
  const std::vector<std::vector<std::string>> commands = {
      {"settings"},
      {"--help"},
      {"--version"},
      {"watch", "--help"},
      {"generate", tree_, "-o", "-"},
      {"export", tree_},
      {"check", "--duplicates-only", tree_},
  };
  ProgramRun run;
  // Writes to /dev/full fail with "No space left on device". dup2 makes standard output a copy
  // without the close-on-exec mark, so it survives the start of the program while `full` itself is
  // closed.
  run.before_start = [] {
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    return full >= 0 && ::dup2(full, STDOUT_FILENO) == STDOUT_FILENO;
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command.front());
    const ProgramResult outcome = RunLinkloom(command, run);
    // Even the help and the version, which otherwise exit with 0, must fail here, since their text
    // did not arrive.
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_TRUE(Contains(outcome.err, "No space left on device"));
  }
}

TEST_F(ExecutableTest, StandardOutputAndDevicesGetThePageAsItIs) {
  MakeSmallTree(tree_);
  ASSERT_EQ(RunLinkloom({"generate", tree_, "-o", out_ + "/page"}).exit_code, 0);
  const std::string file_form = WithoutCreationTime(ReadFile(out_ + "/page.htm"));
  const std::set<std::string> before = Entries(root_.path());
  // /dev/stdout is treated like "-": the page is the only thing on standard output, and the report
  // goes to standard error.
  for (const char* output : {"-", "/dev/stdout"}) {
    SCOPED_TRACE(output);
    const ProgramResult run = RunLinkloom({"generate", tree_, "-o", output});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(WithoutCreationTime(run.out), file_form);
    EXPECT_EQ(run.err, "Wrote the page to standard output: 3 links in 1 section\n");
  }
  // Here the page goes to a device that is not standard output, so the report appears on standard
  // output as for a file.
  const ProgramResult null = RunLinkloom({"generate", tree_, "-o", "/dev/null"});
  EXPECT_EQ(null.exit_code, 0);
  EXPECT_EQ(null.out, "Wrote /dev/null: 3 links in 1 section\n");
  EXPECT_EQ(Entries(root_.path()), before);
  // The .htm ending is for ordinary files. Added to a device's name it would have made a new file
  // in /dev, outside the folder that Entries looks at.
  EXPECT_FALSE(std::filesystem::exists("/dev/stdout.htm"));
  EXPECT_FALSE(std::filesystem::exists("/dev/null.htm"));
}

TEST_F(ExecutableTest, WriteCutShortByTheFileSizeLimitKeepsTheOldPage) {
  constexpr rlim_t kLimit = 2048;
  for (int i = 0; i < 100; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Site %03d", i);
    WriteFile(tree_ + "/" + name + ".url",
              std::string("[InternetShortcut]\r\nURL=http://") + name + ".example/\r\n");
  }
  // The page this tree gives is larger than the limit.
  const std::string unlimited_out = root_ / "unlimited";
  // A folder of its own, so that out_ holds nothing but the old page when the limited run starts.
  MakeFolder(unlimited_out);
  ASSERT_EQ(RunLinkloom({"generate", tree_, "-q", "-o", unlimited_out + "/page"}).exit_code, 0);
  // Guards the test itself: were the page to fit within 2048 bytes, the limited run would succeed
  // and prove nothing. Asking for more than 4096 leaves a clear margin.
  ASSERT_GT(std::filesystem::file_size(unlimited_out + "/page.htm"), 2 * kLimit);

  const std::string page = out_ + "/page.htm";
  const std::string old_page = "<HTML>old page</HTML>\r\n";
  WriteFile(page, old_page);
  // The limit is set before the program starts and is inherited by it. By default a write beyond
  // it ends a process with the signal SIGXFSZ; the test expects the run to survive, report EFBIG
  // and exit with 1.
  const ProgramResult run = RunLinkloom({"generate", tree_, "-o", page}, {.before_start = [] {
                                          const rlimit limit{kLimit, kLimit};
                                          return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
                                        }});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "linkloom: cannot write " + page + ": " + std::strerror(EFBIG) + "\n");
  // The old page must be whole, not shortened or half replaced, which rules out writing the new
  // page directly over it.
  EXPECT_EQ(ReadFile(page), old_page);
  EXPECT_EQ(Entries(out_), std::set<std::string>{"page.htm"});  // no .linkloom- file left
}

}  // namespace
}  // namespace linkloom
