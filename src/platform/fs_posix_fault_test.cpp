// The file system's services on paths longer than the system lets one path
// be (PATH_MAX), as a deep tree of shortcuts gives; a page replaced over
// another user's, and a replacement ended by a signal.

#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "form/fields.h"
#include "platform/file_system.h"
#include "testing/fault_support.h"
#include "testing/test_support.h"

namespace linkloom {
namespace {

using Names = std::vector<std::string>;

// Names of folders that put the deepest of them at exactly `length` bytes
// below `base`: 200-byte names, the last one shorter.
Names NamesForLength(const std::string& base, std::size_t length) {
  // Each round adds a "/" and a name. While more than 255 bytes are left for names it takes 200,
  // and at 255 or fewer it takes them all, so no name passes the usual 255-byte limit and the last
  // is never empty. For a base of 20 bytes and a length of 500 the names have 200, 200 and 77
  // bytes: 20 + 201 + 201 + 78 = 500. `length` must exceed the base by at least 2.
  Names names;
  std::size_t total = base.size();
  while (total < length) {
    const std::size_t room = length - total - 1;  // after the "/"
    const std::size_t size = room > 255 ? std::min<std::size_t>(200, room - 1) : room;
    names.push_back(std::string(size, static_cast<char>('a' + names.size() % 26)));
    total += 1 + size;
  }
  return names;
}

TEST(LongPathTest, FoldersAndFilesBeyondThePathLimitAreEnteredListedAndRead) {
  // PATH_MAX counts the ending null byte, so PATH_MAX - 1 is the longest path one system call
  // takes. The lengths lie on both sides of that limit and of its double, where a path cut into
  // pieces is most easily off by one.
  const std::size_t lengths[] = {PATH_MAX - 1, PATH_MAX,         PATH_MAX + 1,     2 * PATH_MAX - 1,
                                 2 * PATH_MAX, 2 * PATH_MAX + 1, 3 * PATH_MAX + 77};
  for (const std::size_t length : lengths) {
    SCOPED_TRACE("a folder path of " + std::to_string(length) + " bytes");
    testing::DeepTempDir dir;
    const Names names = NamesForLength(dir.path(), length);
    testing::MakeFolderChain(dir.path(), names, "a.url",
                             [](int) { return std::string("URL=http://deep.example/\r\n"); });
    std::string folder = dir.path();
    for (const std::string& name : names) folder = JoinPath(folder, name);
    ASSERT_EQ(folder.size(), length);
    PosixFileSystem fs;
    FolderId id;
    EXPECT_TRUE(fs.EnterableFolder(folder, &id).ok());
    EXPECT_NE(id.file, 0u);
    // A trailing slash must lead to the same folder, with the same id.
    for (const std::string& shown : {folder, folder + "/"}) {
      std::unique_ptr<WalkFolder> open;
      Status status = fs.OpenFolder(shown, nullptr, &open);
      ASSERT_TRUE(status.ok()) << status.reason();
      EXPECT_EQ(open->id(), id);
      FolderListing listing;
      status = fs.ListFolder(*open, shown, {".url"}, &listing);
      EXPECT_TRUE(status.ok()) << status.reason();
      EXPECT_EQ(listing.shortcut_files, Names{"a.url"});
    }
    Names listed;
    // The ".." is resolved from the deepest folder, so this lists its parent, which holds just the
    // last name of the chain.
    Status status = fs.ListSubfolders(JoinPath(folder, ".."), &listed);
    EXPECT_TRUE(status.ok()) << status.reason();
    EXPECT_EQ(listed, Names{names.back()});
    Names lines;
    status = fs.ReadLines(JoinPath(folder, "a.url"),
                          [&](std::string_view line) { lines.emplace_back(line); });
    EXPECT_TRUE(status.ok()) << status.reason();
    EXPECT_EQ(lines, Names{"URL=http://deep.example/"});

    DriveTable drives({}, dir.path());
    FolderList list(fs, drives);
    // The parent of the shortest folder fits in one path while its child is at the limit, so the
    // list must cope with crossing it.
    const std::string parent = folder.substr(0, folder.rfind('/'));
    status = list.SetPath(parent);
    EXPECT_TRUE(status.ok()) << status.reason();
    EXPECT_EQ(list.Path(), parent);
    ASSERT_EQ(list.ListCount(), 1u);
    EXPECT_EQ(list.List(0), folder);
  }
}

constexpr uid_t kNobody = 65534;
constexpr gid_t kOtherGroup = 4321;  // a group only the test gives out

// The names in `folder`, sorted.
Names FolderContents(const std::string& folder) {
  // The iterator leaves out "." and ".." but gives hidden names, so a forgotten temporary file
  // shows up here. Its order is unspecified, hence the sort.
  Names names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Counts by the prefix BeginReplace gives its temporary files; the two must change together.
std::size_t TemporaryFiles(const std::string& folder) {
  const Names names = FolderContents(folder);
  return std::count_if(names.begin(), names.end(),
                       [](const std::string& name) { return name.starts_with(".linkloom-"); });
}

// Replaces `page` with "new page"; "" when that worked, else why not.
std::string ReplaceWithNewPage(const std::string& page) {
  PosixFileSystem fs;
  std::unique_ptr<ReplacementFile> file;
  Status status = fs.BeginReplace(page, &file);
  if (!status.ok()) return "begin: " + status.reason();
  // Write reports nothing itself: a failed write is remembered and comes back from Commit.
  file->Write("new page");
  status = file->Commit();
  return status.ok() ? "" : "commit: " + status.reason();
}

TEST(ReplacementOwnerTest, APageKeepsItsOwnerAndGroupWhereTheProcessMaySetThem) {
  if (!testing::IsRoot()) GTEST_SKIP() << "giving a file to another user needs root";
  struct Case {
    const char* name;
    bool as_nobody;  // else as root
    uid_t old_owner;
    gid_t old_group;
    uid_t new_owner;
    gid_t new_group;
  };
  // In the second case nobody may not give the file to root, so only the group, 4321, is taken
  // over. In the third even the group is refused, and the new file keeps nobody's own user and
  // group.
  const Case cases[] = {
      {"root over another user's page", false, kNobody, kOtherGroup, kNobody, kOtherGroup},
      {"nobody over root's page of a group it is in", true, 0, kOtherGroup, kNobody, kOtherGroup},
      {"nobody over root's page of a group it is not in", true, 0, 0, kNobody, kNobody},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    // Renaming over a page needs write permission on its folder, not on the page, so nobody must
    // own the folder to replace root's page.
    testing::GiveToNobody(dir.path());
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const std::string page = dir / "links.htm";
    testing::WriteFile(page, "old page");
    ASSERT_EQ(::chown(page.c_str(), c.old_owner, c.old_group), 0);
    // The group's write bit is one that a common file mask of 022 would clear, so 0664 shows that
    // the mode comes from the old page.
    ASSERT_EQ(::chmod(page.c_str(), 0664), 0);
    EXPECT_EQ(testing::InChild([&] {
                // Giving up root cannot be undone, so it happens in a child; this process must
                // stay root for the next case's chown.
                if (c.as_nobody && !testing::BecomeNobodyIfRoot({kOtherGroup})) {
                  return std::string("cannot become nobody");
                }
                return ReplaceWithNewPage(page);
              }),
              "");
    struct stat info;
    ASSERT_EQ(::stat(page.c_str(), &info), 0);
    EXPECT_EQ(testing::ReadFile(page), "new page");
    EXPECT_EQ(info.st_uid, c.new_owner);
    EXPECT_EQ(info.st_gid, c.new_group);
    EXPECT_EQ(info.st_mode & 07777, 0664u) << std::oct << (info.st_mode & 07777);
  }
}

TEST(ReplacementSignalTest, AnEndingSignalRemovesTheTemporaryFilesAndEndsTheProcess) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(::strsignal(signal));
    testing::TempDir dir;
    testing::WriteFile(dir / "links.htm", "old page");
    testing::WriteFile(dir / "other.htm", "old other");
    // The signal ends the process that raises it, hence the child. Two replacements are open at
    // once to show that the handler removes every temporary file, not just one.
    const std::string found = testing::InChild([&] {
      PosixFileSystem fs;
      std::unique_ptr<ReplacementFile> page, other;
      Status status = fs.BeginReplace(dir / "links.htm", &page);
      if (status.ok()) status = fs.BeginReplace(dir / "other.htm", &other);
      if (!status.ok()) return "begin: " + status.reason();
      for (ReplacementFile* file : {page.get(), other.get()}) {
        file->Write(std::string(200 * 1024, 'p'));  // past the buffer, into the file
      }
      // Without this check the test would also pass if no temporary file had ever been made.
      if (TemporaryFiles(dir.path()) != 2) return std::string("no temporary files to remove");
      ::raise(signal);
      return std::string("lived on after the signal");
    });
    EXPECT_EQ(found, "child killed by signal " + std::to_string(signal));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(FolderContents(dir.path()), (Names{"links.htm", "other.htm"}));
    EXPECT_EQ(testing::ReadFile(dir / "links.htm"), "old page");
    EXPECT_EQ(testing::ReadFile(dir / "other.htm"), "old other");
  }
}

// A type that a signal handler may write and the interrupted code may read.
volatile std::sig_atomic_t g_handled = 0;

extern "C" void NoteSignal(int signal) { g_handled = signal; }

using Handler = void (*)(int);

// A null new action makes sigaction only report the present one.
Handler HandlerOf(int signal) {
  struct sigaction action;
  ::sigaction(signal, nullptr, &action);
  return action.sa_handler;
}

// The process's own handlers hold outside a replacement, an ignored signal
// stays ignored throughout, and a handled one reaches its handler after
// the temporary file is gone.
TEST(ReplacementSignalTest, TheProcessHandlersComeBackWhenNoTemporaryFileIsLeft) {
  testing::TempDir dir;
  for (const char* name : {"a.htm", "b.htm", "c.htm"}) testing::WriteFile(dir / name, "old");
  // Signal actions belong to the whole process, so they are changed in a child.
  EXPECT_EQ(testing::InChild([&]() -> std::string {
              std::signal(SIGTERM, NoteSignal);
              std::signal(SIGHUP, SIG_IGN);
              std::signal(SIGINT, SIG_DFL);
              // SIGHUP is ignored in both states, since an ignored signal is never taken over.
              const auto ours = [] {
                return HandlerOf(SIGTERM) != NoteSignal && HandlerOf(SIGINT) != SIG_DFL &&
                       HandlerOf(SIGHUP) == SIG_IGN;
              };
              const auto theirs = [] {
                return HandlerOf(SIGTERM) == NoteSignal && HandlerOf(SIGINT) == SIG_DFL &&
                       HandlerOf(SIGHUP) == SIG_IGN;
              };
              PosixFileSystem fs;
              std::unique_ptr<ReplacementFile> a, b, c;
              if (!fs.BeginReplace(dir / "a.htm", &a).ok() || !ours()) {
                return "not ours while writing";
              }
              a->Write("new page");
              // The second file begins before the first is committed, so the number of guarded
              // files goes 1, 2, 1 and the handlers must stay in place.
              if (!fs.BeginReplace(dir / "b.htm", &b).ok() || !a->Commit().ok() || !ours()) {
                return "not ours while a second file is written";
              }
              // Dropping an uncommitted file removes its temporary file and leaves b.htm as it
              // was; as the last one guarded, it also brings the old handlers back.
              b.reset();
              if (!theirs()) return "not theirs once every file is done";

              const Status status = fs.BeginReplace(dir / "c.htm", &c);
              if (!status.ok()) return "begin: " + status.reason();
              c->Write("new");
              ::raise(SIGHUP);
              if (TemporaryFiles(dir.path()) != 1) return "an ignored signal removed the file";
              ::raise(SIGTERM);
              // The replacement's handler puts NoteSignal back and raises SIGTERM again. That
              // second signal is blocked until the handler returns, and is delivered before the
              // raise above comes back.
              if (g_handled != SIGTERM) return "the process's handler did not run";
              if (TemporaryFiles(dir.path()) != 0) return "the temporary file is still there";
              // Writing to the removed file still works through its open descriptor; it is the
              // rename that fails, so c.htm keeps its old text.
              if (c->Commit().ok()) return "a removed file was committed";
              c.reset();
              // The signal put back only SIGTERM's action; SIGINT's came back when Commit released
              // the last guarded path.
              return theirs() ? "" : "not theirs after the signal";
            }),
            "");
  EXPECT_EQ(FolderContents(dir.path()), (Names{"a.htm", "b.htm", "c.htm"}));
  EXPECT_EQ(testing::ReadFile(dir / "a.htm"), "new page");
  EXPECT_EQ(testing::ReadFile(dir / "b.htm"), "old");
  EXPECT_EQ(testing::ReadFile(dir / "c.htm"), "old");
}

}  // namespace
}  // namespace linkloom
