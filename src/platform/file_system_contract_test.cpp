// What the walk and the renderers rely on from a FileSystem, checked on the
// POSIX file system over a temporary folder and on the memory one, from one
// source. A check that the POSIX one cannot be set up for here says why and
// runs on memory only.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/file_system.h"
#include "testing/memory_file_system.h"
#include "testing/test_support.h"

namespace linkloom {
namespace {

using Names = std::vector<std::string>;
using namespace std::string_view_literals;

// A tree to check a file system on, made through one set of calls on either.
// Paths given are relative to the tree's folder; targets of links are whole.
class Tree {
 public:
  virtual ~Tree() = default;
  virtual FileSystem& fs() = 0;
  // The absolute path of `relative` in the tree ("" gives the tree's folder).
  virtual std::string Path(std::string_view relative) const = 0;
  // Tests name files such as "top/sub/s.url" without making the folders first, and the line test
  // adds "f.url" anew for each case, so an implementation has to make missing parents and replace
  // an existing file.
  virtual void AddFile(const std::string& relative, std::string_view bytes) = 0;
  virtual void AddFolder(const std::string& relative) = 0;
  // The target need not exist and may be the link itself: tests make dangling links and a "loop"
  // that leads to its own path.
  virtual void AddLink(const std::string& relative, const std::string& target) = 0;
  virtual void AddFifo(const std::string& relative) = 0;
  // On a real disk, adding or removing an entry also updates its folder's time, so set a folder's
  // time after its contents are in place.
  virtual void SetModified(const std::string& relative, FileTime modified) = 0;
  // The file's bytes; none when there is no file.
  virtual std::optional<std::string> Contents(const std::string& relative) = 0;
  // Every name in the folder, hidden ones included, in byte order.
  virtual Names Entries(const std::string& relative) = 0;

  // Each of these makes its failure and gives "", or says why it cannot.
  virtual std::string FailEntering(const std::string& relative) = 0;
  virtual std::string FailReading(const std::string& relative) = 0;
  // The one caller arranges this before BeginReplace, so that the failure is already waiting when
  // the replacement starts.
  virtual std::string FailCommit(const std::string& relative) = 0;
  // A folder on a pseudo file system, holding the folder "sys"; "" when
  // there is none.
  virtual std::string PseudoFolder() = 0;
};

// Builds the tree with real system calls in a temporary folder. Failures come from taking
// permissions away, so some checks depend on who runs the tests, and the Fail methods may return a
// reason to skip.
class DiskTree : public Tree {
 public:
  // A destructor's body runs before its members are destroyed, so the locked paths are still there
  // and open up again before dir_ goes. Without this, an ordinary user could not empty a folder
  // left with mode 0.
  ~DiskTree() override {
    for (const std::string& path : locked_) ::chmod(path.c_str(), 0700);
  }
  FileSystem& fs() override { return fs_; }
  std::string Path(std::string_view relative) const override {
    return relative.empty() ? dir_.path() : dir_ / relative;
  }
  void AddFile(const std::string& relative, std::string_view bytes) override {
    testing::WriteFile(Path(relative), bytes);
  }
  void AddFolder(const std::string& relative) override { testing::MakeFolder(Path(relative)); }
  void AddLink(const std::string& relative, const std::string& target) override {
    std::filesystem::create_symlink(target, Path(relative));
  }
  void AddFifo(const std::string& relative) override {
    // ASSERT_EQ returns from this function alone. The test that called it is marked as failed but
    // runs on, so later failures in the same test may only follow from this one.
    ASSERT_EQ(::mkfifo(Path(relative).c_str(), 0600), 0);
  }
  void SetModified(const std::string& relative, FileTime modified) override {
    // utimensat takes the access time first and the modification time second; both get the same
    // value. The flag 0 makes it follow links, so naming a link sets its target's time.
    const timespec times[2] = {{modified.seconds, modified.nanoseconds},
                               {modified.seconds, modified.nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Path(relative).c_str(), times, 0), 0);
  }
  std::optional<std::string> Contents(const std::string& relative) override {
    // This follows links and is false for a missing path, which lets a test tell "no file"
    // (nullopt) from an empty file ("").
    if (!std::filesystem::is_regular_file(Path(relative))) return std::nullopt;
    return testing::ReadFile(Path(relative));
  }
  Names Entries(const std::string& relative) override {
    Names names;
    for (const auto& entry : std::filesystem::directory_iterator(Path(relative))) {
      names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives entries in no set order, though it leaves out "." and "..". Sorting
    // std::string compares bytes as unsigned values, so the result can be compared with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string FailEntering(const std::string& relative) override {
    return Lock(relative, "root enters a folder whatever its mode");
  }
  std::string FailReading(const std::string& relative) override {
    return Lock(relative, "root reads a file whatever its mode");
  }
  // The reason is returned without touching the file, so the commit failure test skips itself on
  // the POSIX file system and runs only on the memory one.
  std::string FailCommit(const std::string&) override {
    return "a commit fails for real only under a file size limit in a child process, which "
           "ReplacementTest.AWriteThatFailsForRealKeepsTheOldFile does";
  }
  std::string PseudoFolder() override {
    // Where there is no /proc/sys, as on systems without Linux's proc, the empty result makes the
    // pseudo file system test skip.
    return std::filesystem::is_directory("/proc/sys") ? "/proc" : "";
  }

 private:
  // Takes every permission from `relative`, unless permissions bind no one.
  std::string Lock(const std::string& relative, const char* as_root) {
    // Mode bits do not stop root, so a chmod to 0 would cause no failure and the test would
    // wrongly expect "Permission denied". Returning the reason makes the test skip instead.
    if (::geteuid() == 0) return as_root;
    // The path is recorded before the chmod, so the destructor restores it however the chmod turns
    // out; restoring a path that was never locked does no harm.
    locked_.push_back(Path(relative));
    return ::chmod(locked_.back().c_str(), 0) == 0 ? "" : "chmod failed";
  }

  testing::TempDir dir_;
  PosixFileSystem fs_;
  Names locked_;  // given their permissions back before the folder goes
};

// Builds the same tree in a MemoryFileSystem, where failures are injected by path. The Fail
// methods therefore return "" whoever runs the tests, and no check is skipped on this side.
class MemoryTree : public Tree {
 public:
  FileSystem& fs() override { return fs_; }
  std::string Path(std::string_view relative) const override {
    return relative.empty() ? dir_.path() : dir_ / relative;
  }
  void AddFile(const std::string& relative, std::string_view bytes) override {
    fs_.AddFile(Path(relative), bytes);
  }
  void AddFolder(const std::string& relative) override { fs_.AddFolder(Path(relative)); }
  void AddLink(const std::string& relative, const std::string& target) override {
    fs_.AddLink(Path(relative), target);
  }
  void AddFifo(const std::string& relative) override { fs_.AddFifo(Path(relative)); }
  void SetModified(const std::string& relative, FileTime modified) override {
    fs_.SetModified(Path(relative), modified);
  }
  std::optional<std::string> Contents(const std::string& relative) override {
    return fs_.Contents(Path(relative));
  }
  Names Entries(const std::string& relative) override { return fs_.Entries(Path(relative)); }
  std::string FailEntering(const std::string& relative) override {
    fs_.FailEntering(Path(relative));
    return "";
  }
  std::string FailReading(const std::string& relative) override {
    fs_.FailReading(Path(relative));
    return "";
  }
  std::string FailCommit(const std::string& relative) override {
    fs_.FailCommit(Path(relative));
    return "";
  }
  std::string PseudoFolder() override {
    // These paths are absolute and lie outside the tree's folder /tmp/tree, just as /proc lies
    // outside the temporary folder on disk.
    fs_.AddFolder("/proc/sys");
    fs_.MarkPseudo("/proc");
    return "/proc";
  }

 private:
  // Must be declared before dir_, which is built from it: members are initialised in declaration
  // order and destroyed in reverse, so the file system outlives the folder made in it.
  testing::MemoryFileSystem fs_;
  testing::MemoryDir dir_{fs_, "/tmp/tree"};
};

// The test parameter: which file system a run of each test uses.
enum class Kind { kPosix, kMemory };

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of Kind. Without it a failure would show the value in a less readable form.
void PrintTo(Kind kind, std::ostream* out) { *out << (kind == Kind::kPosix ? "POSIX" : "memory"); }

// Runs each test once per Kind. GoogleTest makes a new fixture for every run, so each starts from
// an empty tree and no test sees another's files or injected failures. Tests set things up through
// tree_ and check them through fs().
class FileSystemContractTest : public ::testing::TestWithParam<Kind> {
 protected:
  FileSystemContractTest() {
    if (GetParam() == Kind::kPosix) {
      tree_ = std::make_unique<DiskTree>();
    } else {
      tree_ = std::make_unique<MemoryTree>();
    }
  }

  FileSystem& fs() { return tree_->fs(); }
  std::string Path(std::string_view relative) const { return tree_->Path(relative); }

  // The folder at `relative`, opened by its whole path; null when it cannot be.
  std::unique_ptr<WalkFolder> Open(const std::string& relative, Status* status = nullptr) {
    std::unique_ptr<WalkFolder> folder;
    // The null parent makes the whole path be looked up. Tests that want the lookup inside an open
    // folder call OpenFolder themselves.
    const Status opened = fs().OpenFolder(Path(relative), nullptr, &folder);
    if (status != nullptr) *status = opened;
    return folder;
  }

  // One reading of the folder at `relative`, for files ending in `endings`.
  FolderListing List(const std::string& relative, const Names& endings = {".url"}) {
    FolderListing listing;
    const std::unique_ptr<WalkFolder> folder = Open(relative);
    EXPECT_NE(folder, nullptr) << relative;
    // ASSERT macros cannot be used in a function that returns a value, so a failed open is
    // recorded by EXPECT_NE and this test keeps the null folder from being used. The caller then
    // gets an empty listing.
    if (folder != nullptr) {
      EXPECT_TRUE(fs().ListFolder(*folder, Path(relative), endings, &listing).ok()) << relative;
    }
    return listing;
  }

  // The lines of the file at `relative`, read by its whole path; the same
  // read in its open folder must give the same.
  Names Lines(const std::string& relative, Status* status) {
    Names lines, in_folder;
    *status = fs().ReadLines(Path(relative), [&](std::string_view l) { lines.emplace_back(l); });
    // The open folder is always the tree's own, and ReadLinesIn looks up only the last component
    // in it. So `relative` must name a file directly in the tree: for "a/b.url" the second reading
    // would look for "b.url" at the top.
    const std::unique_ptr<WalkFolder> folder = Open("");
    const Status read_in = fs().ReadLinesIn(
        *folder, Path(relative), [&](std::string_view l) { in_folder.emplace_back(l); }, nullptr);
    // Both readings have to fail for the same reason as well as give the same lines, so every test
    // that uses this helper covers both ways of reading.
    EXPECT_EQ(read_in.reason(), status->reason()) << relative;
    EXPECT_EQ(in_folder, lines) << relative;
    return lines;
  }

  std::unique_ptr<Tree> tree_;
};

TEST_P(FileSystemContractTest, ShortcutFilesByEndingInAnyCaseInNameOrder) {
  // Beside the matching names are near misses: "url" has no dot, so it does not end in ".url", and
  // ".hidden.url" has the right ending but is a hidden name.
  for (const char* name : {"beta.url", "Alpha.URL", "alpha.url", "_x.url", "Zed.Url", "b.WEBLOC",
                           "c.desktop", "notes.txt", "url", ".hidden.url", "~tilde.url"}) {
    tree_->AddFile(name, "URL=http://x/\r\n");
  }
  struct Case {
    Names endings;
    Names files;
  };
  // Letters fold to lower case, so "_" (0x5F) sorts before them and "~" after;
  // names equal but for case go by their bytes.
  const Case cases[] = {
      {{".url"}, {"_x.url", "Alpha.URL", "alpha.url", "beta.url", "Zed.Url", "~tilde.url"}},
      {{".webloc", ".desktop"}, {"b.WEBLOC", "c.desktop"}},
      {{}, {}},
  };
  // For ".url", "Alpha.URL" and "alpha.url" are equal without case, so bytes decide: "A" (0x41)
  // comes before "a" (0x61). With no endings asked for, no file matches and the list is empty.
  for (const Case& c : cases) {
    EXPECT_EQ(List("", c.endings).shortcut_files, c.files) << ::testing::PrintToString(c.endings);
  }
}

// Links count as what they lead to; a link that leads nowhere, a FIFO and
// hidden names are neither file nor folder.
TEST_P(FileSystemContractTest, ListingTakesLinksAsWhatTheyLeadToAndLeavesOutTheRest) {
  tree_->AddFile("real.url", "");
  tree_->AddFile("elsewhere/target.txt", "");
  // A folder whose name has a shortcut ending must still be listed as a subfolder, since the kind
  // of entry counts before its name.
  tree_->AddFolder("folder.url");
  tree_->AddFolder("News");
  tree_->AddFolder("news");
  tree_->AddFolder(".hidden");
  tree_->AddFile(".hidden.url", "");
  // The link's own name decides the ending, not its target's: "link.url" is a shortcut file
  // although it leads to "target.txt".
  tree_->AddLink("link.url", Path("elsewhere/target.txt"));
  tree_->AddLink("dangling.url", Path("missing"));
  tree_->AddLink("linkdir.url", Path("elsewhere"));
  tree_->AddLink("loop", Path("loop"));
  tree_->AddFifo("pipe.url");

  const FolderListing listing = List("");
  EXPECT_EQ(listing.shortcut_files, (Names{"link.url", "real.url"}));
  EXPECT_EQ(listing.subfolders, (Names{"elsewhere", "folder.url", "linkdir.url", "News", "news"}));
  // The name already in the vector must be gone afterwards: ListSubfolders replaces what the
  // vector held instead of adding to it.
  Names names{"stale"};
  ASSERT_TRUE(fs().ListSubfolders(Path(""), &names).ok());
  EXPECT_EQ(names, listing.subfolders);
}

TEST_P(FileSystemContractTest, WhatIsNoFolderCannotBeOpenedOrListed) {
  tree_->AddFile("file", "");
  tree_->AddFifo("pipe");
  tree_->AddLink("dangling", Path("missing"));
  tree_->AddLink("loop", Path("loop"));
  struct Case {
    const char* name;
    const char* reason;
  };
  const Case cases[] = {{"gone", "No such file or directory"},
                        {"dangling", "No such file or directory"},
                        {"file", "Not a directory"},
                        {"pipe", "Not a directory"},
                        {"loop", "Too many levels of symbolic links"},
                        {"file/below", "Not a directory"}};
  const std::unique_ptr<WalkFolder> parent = Open("");
  ASSERT_NE(parent, nullptr);
  for (const Case& c : cases) {
    Status status;
    EXPECT_EQ(Open(c.name, &status), nullptr) << c.name;
    EXPECT_EQ(status.reason(), c.reason) << c.name;
    std::unique_ptr<WalkFolder> folder;
    // "file/below" is left out because with a parent only the last component is looked up. That
    // would search the tree's folder for "below" and give "No such file or directory" instead of
    // "Not a directory".
    if (std::string_view(c.name).find('/') == std::string_view::npos) {
      EXPECT_EQ(fs().OpenFolder(Path(c.name), parent.get(), &folder).reason(), c.reason)
          << c.name << " in its parent";
      EXPECT_EQ(folder, nullptr) << c.name;
    }
    Names names{"stale"};
    // On failure the old name must be cleared too, so a caller that overlooks the status cannot
    // take earlier names for this folder's.
    EXPECT_EQ(fs().ListSubfolders(Path(c.name), &names).reason(), c.reason) << c.name;
    EXPECT_TRUE(names.empty()) << c.name;
    FolderId id;
    EXPECT_EQ(fs().EnterableFolder(Path(c.name), &id).reason(), c.reason) << c.name;
  }
}

// One folder reached by its own path and through two links has one
// identity, whichever way it is asked for; another folder has another. A
// folder keeps the time it was modified.
TEST_P(FileSystemContractTest, TwoLinksToOneFolderGiveOneIdentity) {
  tree_->AddFolder("real");
  tree_->AddFolder("other");
  tree_->AddLink("one", Path("real"));
  tree_->AddLink("other/two", Path("real"));
  // Set after the links are made. Those add entries to the tree's folder and to "other", not to
  // "real", so this time stays until it is checked. The 5 nanoseconds show that the part below a
  // second is kept.
  tree_->SetModified("real", FileTime{1600000000, 5});
  FolderId real, other;
  ASSERT_TRUE(fs().EnterableFolder(Path("real"), &real).ok());
  ASSERT_TRUE(fs().EnterableFolder(Path("other"), &other).ok());
  EXPECT_FALSE(real == other);
  for (const char* path : {"real", "one", "other/two"}) {
    FolderId id;
    ASSERT_TRUE(fs().EnterableFolder(Path(path), &id).ok()) << path;
    EXPECT_TRUE(id == real) << path;
    const std::unique_ptr<WalkFolder> folder = Open(path);
    ASSERT_NE(folder, nullptr) << path;
    EXPECT_TRUE(folder->id() == real) << path;
    // For "one" and "other/two" this has to be the time of the folder they lead to, not that of
    // the link itself.
    EXPECT_EQ(folder->modified(), (FileTime{1600000000, 5})) << path;
    EXPECT_FALSE(folder->pseudo()) << path;
  }
}

// A walk opens a subfolder by its name in its open parent, and finds the
// parent again only where that leads back to it.
TEST_P(FileSystemContractTest, SubfoldersOpenInTheirParentAndLeadBackOnlyToIt) {
  tree_->AddFile("top/sub/s.url", "");
  tree_->AddFile("elsewhere/e.url", "");
  tree_->AddLink("top/link", Path("elsewhere"));
  const std::unique_ptr<WalkFolder> top = Open("top");
  ASSERT_NE(top, nullptr);
  std::unique_ptr<WalkFolder> sub, linked;
  ASSERT_TRUE(fs().OpenFolder(Path("top/sub"), top.get(), &sub).ok());
  ASSERT_TRUE(fs().OpenFolder(Path("top/link"), top.get(), &linked).ok());
  FolderListing listing;
  ASSERT_TRUE(fs().ListFolder(*linked, Path("top/link"), {".url"}, &listing).ok());
  EXPECT_EQ(listing.shortcut_files, Names{"e.url"});

  // The ".." of "top/sub" is "top", whose identity is the one asked for, so the parent is opened
  // again although `top` is still open.
  const std::unique_ptr<WalkFolder> up = fs().OpenParentAgain(*sub, top->id());
  ASSERT_NE(up, nullptr);
  EXPECT_TRUE(up->id() == top->id());
  // The listing is used a second time, but "elsewhere" has no subfolders, so the names checked
  // next can only have come from "top".
  ASSERT_TRUE(fs().ListFolder(*up, Path("top"), {".url"}, &listing).ok());
  EXPECT_EQ(listing.subfolders, (Names{"link", "sub"}));
  EXPECT_EQ(fs().OpenParentAgain(*sub, sub->id()), nullptr);     // not the folder asked for
  // "top/link" leads to "elsewhere", whose ".." is the tree's folder. Its identity differs from
  // that of "top", so the result is null and a walk cannot climb to the wrong parent.
  EXPECT_EQ(fs().OpenParentAgain(*linked, top->id()), nullptr);  // ".." is the target's
}

TEST_P(FileSystemContractTest, FoldersOnAPseudoFileSystemSaySo) {
  const std::string pseudo = tree_->PseudoFolder();
  if (pseudo.empty()) GTEST_SKIP() << "this system has no /proc/sys";
  // The link itself lies in the ordinary tree, so opening "p" shows that the file system of the
  // target decides, not that of the link.
  tree_->AddLink("p", pseudo);
  for (const std::string& path : {pseudo, pseudo + "/sys", Path("p")}) {
    std::unique_ptr<WalkFolder> folder;
    ASSERT_TRUE(fs().OpenFolder(path, nullptr, &folder).ok()) << path;
    EXPECT_TRUE(folder->pseudo()) << path;
  }
  // The counterpart: without it, an implementation that called every folder pseudo would pass.
  EXPECT_FALSE(Open("")->pseudo());
}

TEST_P(FileSystemContractTest, AFolderThatCannotBeEnteredIsListedButNotOpened) {
  tree_->AddFile("locked/inner/a.url", "URL=http://a/\r\n");
  tree_->AddFolder("open");
  // The contents were made first, because on disk nothing can be added below "locked" once it has
  // no permissions.
  if (const std::string why = tree_->FailEntering("locked"); !why.empty()) GTEST_SKIP() << why;
  // Listing a folder needs no access to the subfolders it names, so "locked" still appears; the
  // failure comes only when it is opened.
  EXPECT_EQ(List("").subfolders, (Names{"locked", "open"}));
  Status status;
  EXPECT_EQ(Open("locked", &status), nullptr);
  EXPECT_EQ(status.reason(), "Permission denied");
  FolderId id;
  EXPECT_EQ(fs().EnterableFolder(Path("locked"), &id).reason(), "Permission denied");
  // Neither the file nor "inner" was changed. The reading fails because a path lookup has to pass
  // through "locked" on the way.
  EXPECT_EQ(fs().ReadLines(Path("locked/inner/a.url"), [](std::string_view) {}).reason(),
            "Permission denied");
}

TEST_P(FileSystemContractTest, LinesEndAtCrLfLoneCrOrLoneLfAfterTheByteOrderMark) {
  using testing::Utf16File;
  struct Case {
    const char* what;
    std::string bytes;
    Names lines;
  };
  // In "mixed", LF ends "a", a lone CR ends an empty line, CR ends "b", CR LF ends another empty
  // line, and "c" ends with the file: five lines. In "NUL dropped" the length 14 keeps the
  // embedded NULs, and the one after CR LF starts a last line that is empty once it is dropped.
  // The UTF-16 cases include U+1F600, a surrogate pair that becomes four UTF-8 bytes.
  const Case cases[] = {
      {"empty", "", {}},
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}},
      {"LF", "one\ntwo", {"one", "two"}},
      {"CR", "one\rtwo\r", {"one", "two"}},
      {"mixed", "a\n\rb\r\r\nc", {"a", "", "b", "", "c"}},
      {"NUL dropped", std::string("nul\0in\0side\r\n\0", 14), {"nulinside", ""}},
      {"UTF-8 mark", "\xEF\xBB\xBF[a]\r\nb", {"[a]", "b"}},
      {"UTF-8 mark not at the start", "a\n\xEF\xBB\xBF", {"a", "\xEF\xBB\xBF"}},
      {"UTF-16 little-endian",
       Utf16File(u"[a]\r\nb=caf\u00E9\rc\n\U0001F600", false),
       {"[a]", "b=caf\xC3\xA9", "c", "\xF0\x9F\x98\x80"}},
      {"UTF-16 big-endian, NUL dropped", Utf16File(u"a\0b\r\n\u010D"sv, true), {"ab", "\xC4\x8D"}},
  };
  for (const Case& c : cases) {
    tree_->AddFile("f.url", c.bytes);
    Status status;
    EXPECT_EQ(Lines("f.url", &status), c.lines) << c.what;
    EXPECT_TRUE(status.ok()) << c.what << ": " << status.reason();
  }
}

// Small files of a walked folder are read whole, with their times, singly
// or in a batch; what is too large or not a regular file is refused, and a
// batch leaves it for the single reading to tell why.
TEST_P(FileSystemContractTest, SmallRegularFilesAreReadWholeOthersRefused) {
  // The length is given because the text holds a NUL. Reading a file whole must keep the NUL and
  // the CR LF, both of which ReadLines would take out.
  const std::string small("a\0b\r\nc", 6);
  tree_->AddFile("small", small);
  tree_->AddFile("empty", "");
  // The limit is inclusive: with a limit of 100, a file of 100 bytes is read and one of 101 is
  // refused.
  tree_->AddFile("at-limit", std::string(100, 'x'));
  tree_->AddFile("over-limit", std::string(101, 'x'));
  tree_->AddLink("link", Path("small"));
  tree_->AddFolder("folder");
  tree_->AddFifo("pipe");
  tree_->SetModified("small", FileTime{1600000000, 5});
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;  // nullptr: read
  };
  const Case cases[] = {
      {"small", small, nullptr},
      {"link", small, nullptr},
      {"empty", "", nullptr},
      {"at-limit", std::string(100, 'x'), nullptr},
      {"over-limit", "", "File too large to read whole (more than 100 bytes)"},
      {"folder", "", "Not a regular file"},
      {"pipe", "", "Not a regular file"},
      {"missing", "", "No such file or directory"},
  };
  const std::unique_ptr<WalkFolder> folder = Open("");
  ASSERT_NE(folder, nullptr);
  std::vector<BatchFile> batch;
  for (const Case& c : cases) {
    // The old text shows that a refused file leaves the string empty, not merely unchanged.
    std::string bytes = "stale";
    FileTime modified;
    const Status status = fs().ReadFileIn(*folder, Path(c.name), 100, &bytes, &modified);
    EXPECT_EQ(status.ok() ? "" : status.reason(), c.reason != nullptr ? c.reason : "") << c.name;
    EXPECT_EQ(bytes, c.bytes) << c.name;
    // BatchFile keeps only a pointer to the name. The names are string literals, so they outlive
    // the batch.
    batch.push_back({c.name, 100, false, "", {}});
  }
  FileTime modified;
  std::string bytes;
  ASSERT_TRUE(fs().ReadFileIn(*folder, Path("link"), 100, &bytes, &modified).ok());
  EXPECT_EQ(modified, (FileTime{1600000000, 5}));
  ASSERT_TRUE(fs().ReadLinesIn(
                      *folder, Path("small"), [](std::string_view) {}, &modified)
                  .ok());
  EXPECT_EQ(modified, (FileTime{1600000000, 5}));

  // The batch holds eight files but allows four reads in flight, so a reader has to go on past its
  // first group. The temporary reader lives until the end of this statement, and the results stay
  // in `batch`.
  fs().NewBatchReader(4)->Read(*folder, batch);
  for (std::size_t i = 0; i < batch.size(); ++i) {
    EXPECT_EQ(batch[i].read, cases[i].reason == nullptr) << cases[i].name;
    if (batch[i].read) {
      EXPECT_EQ(batch[i].bytes, cases[i].bytes) << cases[i].name;
    }
  }
  // Entry 0 is "small". Its time started out unknown, so a match means that the batch reader
  // filled it in.
  EXPECT_EQ(batch[0].modified, (FileTime{1600000000, 5}));
}

TEST_P(FileSystemContractTest, AFileThatCannotBeReadIsListedButGivesNoLine) {
  tree_->AddFile("a.url", "URL=http://a/\r\n");
  if (const std::string why = tree_->FailReading("a.url"); !why.empty()) GTEST_SKIP() << why;
  // The name and kind of the entry are enough for a listing, so the file is found even though its
  // contents cannot be read.
  EXPECT_EQ(List("").shortcut_files, Names{"a.url"});
  Status status;
  EXPECT_TRUE(Lines("a.url", &status).empty());
  EXPECT_EQ(status.reason(), "Permission denied");
  const std::unique_ptr<WalkFolder> folder = Open("");
  std::string bytes = "stale";
  EXPECT_EQ(fs().ReadFileIn(*folder, Path("a.url"), 100, &bytes, nullptr).reason(),
            "Permission denied");
  EXPECT_EQ(bytes, "");
  std::vector<BatchFile> batch = {{"a.url", 100, false, "", {}}};
  fs().NewBatchReader(4)->Read(*folder, batch);
  EXPECT_FALSE(batch[0].read);
}

// Nothing shows at the target path, nor in a listing, before Commit; then
// the new file is there whole and nothing else is left. An abandoned file
// leaves the old one.
TEST_P(FileSystemContractTest, AReplacementShowsOnlyOnceCommitted) {
  tree_->AddFile("out/links.htm", "old page");
  const std::string page = Path("out/links.htm"), fresh = Path("out/new.htm");
  // The 4 bytes of "new " and 204800 of "p" make 204804 bytes, written below in two pieces to show
  // that Write appends.
  const std::string text = "new " + std::string(200 * 1024, 'p');
  std::unique_ptr<ReplacementFile> replacing, making;
  ASSERT_TRUE(fs().BeginReplace(page, &replacing).ok());
  // Two replacements are under way in one folder at once, so their partial files must not get in
  // each other's way.
  ASSERT_TRUE(fs().BeginReplace(fresh, &making).ok());
  replacing->Write("new ");
  replacing->Write(std::string(200 * 1024, 'p'));
  making->Write("made");
  EXPECT_EQ(tree_->Contents("out/links.htm"), "old page");
  EXPECT_EQ(tree_->Contents("out/new.htm"), std::nullopt);
  // A partial file must not match ".htm" in a listing, or a walk made during the writing could
  // pick it up.
  EXPECT_EQ(List("out", {".htm"}).shortcut_files, Names{"links.htm"});
  ASSERT_TRUE(replacing->Commit().ok());
  ASSERT_TRUE(making->Commit().ok());
  // Destroying a file after a successful Commit must leave the target alone; only an uncommitted
  // one is cleaned up.
  replacing.reset();
  making.reset();
  EXPECT_EQ(tree_->Contents("out/links.htm"), text);
  EXPECT_EQ(tree_->Contents("out/new.htm"), "made");
  // Entries also shows hidden names, so a partial file left behind under a dotted name would be
  // noticed.
  EXPECT_EQ(tree_->Entries("out"), (Names{"links.htm", "new.htm"}));

  ASSERT_TRUE(fs().BeginReplace(page, &replacing).ok());
  replacing->Write("half a page");
  // Destroying the file without Commit abandons it: the page from the earlier commit stays and the
  // half page disappears.
  replacing.reset();
  EXPECT_EQ(tree_->Contents("out/links.htm"), text);
  EXPECT_EQ(tree_->Entries("out"), (Names{"links.htm", "new.htm"}));
}

TEST_P(FileSystemContractTest, AReplacementFailsBeforeWritingWhereNoFileCanGo) {
  tree_->AddFolder("out/links.htm");
  tree_->AddFile("file", "");
  struct Case {
    const char* path;
    const char* reason;
  };
  const Case cases[] = {{"out/links.htm", "Is a directory"},
                        {"no/such/folder/x.htm", "No such file or directory"},
                        {"file/x.htm", "Not a directory"}};
  for (const Case& c : cases) {
    std::unique_ptr<ReplacementFile> file;
    // The failure has to come from BeginReplace, not from Commit, so a caller learns that the
    // target is unusable before producing any output.
    EXPECT_EQ(fs().BeginReplace(Path(c.path), &file).reason(), c.reason) << c.path;
    EXPECT_EQ(file, nullptr) << c.path;
  }
}

TEST_P(FileSystemContractTest, ACommitThatFailsKeepsTheOldFile) {
  tree_->AddFile("out/links.htm", "old page");
  if (const std::string why = tree_->FailCommit("out/links.htm"); !why.empty()) {
    GTEST_SKIP() << why;
  }
  std::unique_ptr<ReplacementFile> file;
  ASSERT_TRUE(fs().BeginReplace(Path("out/links.htm"), &file).ok());
  file->Write("new page");
  // Only failure itself is checked, not its reason. Write returns nothing, so Commit is where the
  // caller hears of it.
  EXPECT_FALSE(file->Commit().ok());
  file.reset();
  EXPECT_EQ(tree_->Contents("out/links.htm"), "old page");
  EXPECT_EQ(tree_->Entries("out"), Names{"links.htm"});
}

INSTANTIATE_TEST_SUITE_P(BothFileSystems, FileSystemContractTest,
                         ::testing::Values(Kind::kPosix, Kind::kMemory),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                           // This becomes the last part of the test's name, as in "/Posix".
                           // GoogleTest accepts only letters, digits and underscores there, and
                           // each parameter needs a different name.
                           return info.param == Kind::kPosix ? "Posix" : "Memory";
                         });

}  // namespace
}  // namespace linkloom
