/*
 * Runs the export command inside the test process on a small temporary tree and compares the exit
 * status and the text of both streams, mostly byte for byte. The fixture builds the tree first,
 * then points the settings variables and the working folder into temporary folders, so relative
 * arguments and the settings store resolve there. Expected system reasons are asked of the file
 * system layer at run time, not spelled out. Where a run must leave something alone, a listing or
 * the bytes taken beforehand are compared with those found afterwards.
 */
#include "cli/export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <sstream>

#include "cli/command_line_run.h"
#include "platform/file_system.h"
#include "platform/path_text.h"
#include "testing/test_support.h"

namespace linkloom {
namespace {

using testing::MakeFolder;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

using Outcome = testing::CommandOutcome;

// Every path under `folder`, relative to it.
std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> entries;
  // A folder that does not exist gives the empty set, so a caller can't tell it from an empty one;
  // without this check the iterator would throw.
  if (!std::filesystem::exists(folder)) return entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    entries.insert(std::filesystem::relative(entry.path(), folder).string());
  }
  return entries;
}

// The system's reason for a folder that is not there, as the program
// reports it, and for writing into one.
std::string NoFolderReason(const std::string& folder) {
  // Asking the real file system keeps the expected text right whatever wording the system uses.
  // The id is only there to receive a result; the reason is all that is wanted.
  SystemFileSystem fs;
  FolderId id;
  return fs.EnterableFolder(folder, &id).reason();
}

std::string NoFolderToWriteReason(const std::string& file) {
  SystemFileSystem fs;
  std::unique_ptr<ReplacementFile> replacement;
  return fs.BeginReplace(file, &replacement).reason();
}

// A document without its "generated" time, to compare exports made a second apart.
std::string WithoutTime(std::string document) {
  const std::size_t at = document.find("\"generated\":");
  // Erases from the key up to the next comma, which stays: {"generated":"T","a":1} becomes
  // {,"a":1}. The result need not be valid JSON, as it is only compared with another treated the
  // same way. With no comma after the key, the erase runs to the end; a document without the key
  // comes back unchanged.
  if (at != std::string::npos) document.erase(at, document.find(',', at) - at);
  return document;
}

// A temporary home, settings folder and working folder holding the tree
// "tree": A, the empty Blank, and News with D.
class ExportTest : public ::testing::Test {
 protected:
  ExportTest() {
    WriteFile(tree_ + "/A.url", "[InternetShortcut]\r\nURL=http://a.example/\r\n");
    WriteFile(tree_ + "/Blank.url", "[InternetShortcut]\r\n");
    WriteFile(tree_ + "/News/D.url", "[InternetShortcut]\r\nURL=ftp://d.example/\r\n");
    MakeFolder(home_);
    MakeFolder(out_);
    // A constructor can't use the ASSERT macros, which return from the function, so a failure here
    // is recorded and the test still runs.
    EXPECT_TRUE(working_folder_.entered());
  }

  // Order matters: the paths below are built from these two folders, and members are destroyed in
  // reverse, so the working folder and the environment are given up before the folders are.
  TempDir root_;
  TempDir config_;
  const std::string home_ = root_ / "home";
  const std::string tree_ = root_ / "tree";
  const std::string out_ = root_ / "out";
  const std::string blank_warning_ =
      "linkloom: warning: " + JoinPath(tree_, "Blank.url") + ": no address\n";
  testing::ScopedEnvironment environment_{{"HOME", home_}, {"XDG_CONFIG_HOME", config_.path()}};
  testing::ScopedWorkingFolder working_folder_{root_.path()};
};

TEST_F(ExportTest, StandardOutputHoldsTheExportAloneAndAFileTheSameBytes) {
  for (const char* format : {"netscape", "json", "markdown"}) {
    SCOPED_TRACE(format);
    const Outcome streamed = testing::RunInProcess({"export", tree_, "--format", format});
    EXPECT_EQ(streamed.status, 0);
    EXPECT_EQ(streamed.err, blank_warning_);
    EXPECT_NE(streamed.out.find("http://a.example/"), std::string::npos) << streamed.out;
    EXPECT_NE(streamed.out.find("ftp://d.example/"), std::string::npos) << streamed.out;
    // A shortcut without an address shows up only as a warning, not as an entry in the export.
    EXPECT_EQ(streamed.out.find("Blank"), std::string::npos) << streamed.out;
    EXPECT_EQ(
        WithoutTime(testing::RunInProcess({"export", tree_, "--format", format, "-o", "-"}).out),
        WithoutTime(streamed.out));

    const std::string file = JoinPath(out_, "bookmarks." + std::string(format));
    // The old content must be gone afterwards, which the comparison with the streamed text shows.
    WriteFile(file, "an old export");
    // The path is given relative to the working folder, yet the message expected below names it in
    // full.
    const Outcome written = testing::RunInProcess(
        {"export", tree_, "--format", format, "-o", "out/bookmarks." + std::string(format)});
    EXPECT_EQ(written.status, 0);
    EXPECT_EQ(written.out, "");
    // A and D make the 2 links and News the 1 folder; Blank is not counted.
    EXPECT_EQ(written.err, blank_warning_ + "Wrote " + file + ": 2 links in 1 folder\n");
    EXPECT_EQ(WithoutTime(ReadFile(file)), WithoutTime(streamed.out));
  }
  // The exact set also shows that no temporary file is left beside the exports.
  EXPECT_EQ(Entries(out_),
            (std::set<std::string>{"bookmarks.json", "bookmarks.markdown", "bookmarks.netscape"}));
  // Without --format the export is netscape; rfind with position 0 matches only at the very start.
  EXPECT_EQ(testing::RunInProcess({"export", tree_})
                .out.rfind("<!DOCTYPE NETSCAPE-Bookmark-file-1>\n", 0),
            0u);

  const Outcome quiet =
      testing::RunInProcess({"export", tree_, "-q", "--no-subdirs", "-o", "out/top.html"});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.err, blank_warning_);  // problems only
  EXPECT_EQ(ReadFile(out_ + "/top.html").find("ftp://d.example/"), std::string::npos);
}

TEST_F(ExportTest, WhatCannotBeDoneEndsWithAStatusAndAReason) {
  struct Row {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const std::string run_help = "Run 'linkloom export --help' for more.\n";
  // Only the row with status 1 expects the Blank warning: there the tree has been read before
  // writing fails. The rows with status 2 stop before any shortcut is reported.
  const Row rows[] = {
      {{"export", tree_, "--format", "xml"},
       2,
       "linkloom: --format: netscape, json or markdown, not xml\n" + run_help},
      {{"export", tree_, "--title", "x"},
       2,
       "linkloom: The following arguments were not expected: x --title\n" + run_help},
      {{"export", "gone"},
       2,
       "linkloom: cannot read shortcut folder " + (root_ / "gone") + ": " +
           NoFolderReason(root_ / "gone") + "\n"},
      {{"export", tree_, "-o", "missing/bookmarks.html"},
       1,
       blank_warning_ + "linkloom: cannot write " + (root_ / "missing/bookmarks.html") + ": " +
           NoFolderToWriteReason(root_ / "missing/bookmarks.html") + "\n"},
      {{"export", tree_, "-o", "out"}, 2, "linkloom: out is a folder; give a file name\n"},
  };
  WriteFile(out_ + "/kept.html", "an old export");
  const std::set<std::string> before = Entries(root_.path());
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row.args));
    const Outcome run = testing::RunInProcess(row.args);
    EXPECT_EQ(run.status, row.status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, row.err);
  }
  // This covers the whole temporary root, so it would also catch a "missing" folder made on the
  // way.
  EXPECT_EQ(Entries(root_.path()), before);
  EXPECT_EQ(ReadFile(out_ + "/kept.html"), "an old export");
}

// Export reads the settings for what the command line leaves out, and
// leaves the store exactly as it was, or as absent as it was.
TEST_F(ExportTest, TheSettingsAreReadButNeverWritten) {
  const std::string store_folder = config_ / "linkloom";
  ASSERT_EQ(testing::RunInProcess({"export", tree_}).status, 0);
  EXPECT_EQ(Entries(config_.path()), std::set<std::string>{});

  // Stores tree_ as the shortcut folder and subfolders as off, which the exports below rely on
  // when they name no folder.
  ASSERT_EQ(
      testing::RunInProcess({"generate", tree_, "-o", "out/page", "--no-subdirs", "--save", "-q"})
          .status,
      0);
  const std::string store = ReadFile(store_folder + "/registry.db");
  const std::set<std::string> stored = Entries(store_folder);
  const Outcome stored_folder = testing::RunInProcess({"export", "-o", "out/b.html"});
  EXPECT_EQ(stored_folder.status, 0);
  EXPECT_EQ(stored_folder.err, blank_warning_ + "Wrote " + JoinPath(out_, "b.html") +
                                   ": 1 link in 0 folders\n");  // SubDir=0
  // The switch outweighs the stored value for this run alone, so D counts again; the store's bytes
  // are compared next.
  const Outcome given = testing::RunInProcess({"export", "--subdirs", "-o", "out/b.html"});
  EXPECT_EQ(given.err,
            blank_warning_ + "Wrote " + JoinPath(out_, "b.html") + ": 2 links in 1 folder\n");
  EXPECT_EQ(ReadFile(store_folder + "/registry.db"), store);
  EXPECT_EQ(Entries(store_folder), stored);

  // A damaged store is neither set aside nor replaced; the defaults stand in.
  WriteFile(store_folder + "/registry.db", "not a settings store");
  // The folder has to be given here, since the stored one can no longer be read.
  const Outcome damaged = testing::RunInProcess({"export", tree_});
  EXPECT_EQ(damaged.status, 0);
  EXPECT_EQ(damaged.err, "linkloom: cannot read the settings store " + store_folder +
                             "/registry.db: file is not a database; the first-start "
                             "settings are used\n" +
                             blank_warning_);
  EXPECT_NE(damaged.out.find("ftp://d.example/"), std::string::npos);  // subfolders, as at first
  EXPECT_EQ(ReadFile(store_folder + "/registry.db"), "not a settings store");
  EXPECT_EQ(Entries(store_folder), stored);
}

TEST_F(ExportTest, AStoredFolderThatIsGoneStopsTheExport) {
  ASSERT_EQ(testing::RunInProcess({"generate", tree_, "-o", "out/page", "--save", "-q"}).status, 0);
  // The store still names the tree, so the next export finds a stored folder that no longer
  // exists.
  std::filesystem::remove_all(tree_);
  const Outcome run = testing::RunInProcess({"export", "-o", "out/b.html"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "linkloom: the stored shortcut folder " + tree_ + " cannot be used: " +
                         NoFolderReason(tree_) + "; choose another with: linkloom export FOLDER\n");
  EXPECT_FALSE(std::filesystem::exists(out_ + "/b.html"));
}

TEST_F(ExportTest, HelpNamesTheCommandAndItsOptions) {
  const Outcome program = testing::RunInProcess({"--help"});
  EXPECT_EQ(program.status, 0);
  // The leading newline and indent require the usage to stand on a line of its own in the
  // program's help.
  EXPECT_NE(program.out.find("\n  linkloom export [FOLDER] [--format F] [-o FILE] [options]\n"),
            std::string::npos);
  const Outcome help = testing::RunInProcess({"export", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  // The last three parts begin with a newline so that they match the exit status list and not a
  // stray digit elsewhere.
  for (const char* part : {"Usage: linkloom export [FOLDER] [--format F] [-o FILE] [options]",
                           "--format F", "netscape (the default)", "json", "markdown",
                           "-o, --output FILE", "--subdirs, --no-subdirs", "-q, --quiet",
                           "\n  0  the bookmarks were written\n", "\n  1  ", "\n  2  "}) {
    EXPECT_NE(help.out.find(part), std::string::npos) << part;
  }
}

}  // namespace
}  // namespace linkloom
