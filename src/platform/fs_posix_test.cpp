/*
 * Runs PosixFileSystem against real files, folders, links, pipes and mounts, and checks the name
 * order and path helpers directly. Folder access starts with OpenFolder, whose WalkFolder is then
 * handed to ListFolder, ReadFileIn or a batch reader. Replacement goes from BeginReplace through
 * Write to Commit, and dropping the object before Commit abandons it. Expected results are written
 * out as tables of cases, with output variables often filled with stale values first to show that
 * they are overwritten. The file mask and resource limits belong to the whole process, so the
 * tests that change them restore the mask or work in a child.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "platform/file_system.h"
#include "testing/processes.h"
#include "testing/test_support.h"

namespace linkloom {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;
using Names = std::vector<std::string>;
using namespace std::string_view_literals;

// Sorted because a directory iterator gives entries in no fixed order. Hidden names are included,
// so a temporary file left behind by a replacement shows up under whatever name it has.
std::vector<std::string> FolderContents(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

const Names kUrl = {".url"};

// One reading of `folder`, opened by its whole path, for files whose names
// end in one of `endings`.
FolderListing ListFolder(FileSystem& fs, const std::string& folder, const Names& endings = kUrl) {
  std::unique_ptr<WalkFolder> open;
  const Status status = fs.OpenFolder(folder, nullptr, &open);
  FolderListing listing;
  // An EXPECT, since the fatal ASSERT macros need a function that returns void. After a failed
  // open the test is marked failed and the caller gets an empty listing.
  EXPECT_NE(open, nullptr) << folder << ": " << status.reason();
  if (open != nullptr) {
    EXPECT_TRUE(fs.ListFolder(*open, folder, endings, &listing).ok()) << folder;
  }
  return listing;
}

TEST(ListingTest, ShortcutFilesInNameOrderWithoutCase) {
  TempDir dir;
  // "Alpha.URL" and "alpha.url" are equal without case, so their bytes decide: "A" (0x41) comes
  // before "a" (0x61). Both must exist side by side, which takes a file system that tells case
  // apart. "url" has no dot and ".hidden.url" is hidden, so neither is listed.
  for (const char* name : {"beta.url", "Alpha.URL", "alpha.url", "_x.url", "Zed.Url", "a b.url",
                           "notes.txt", "url", ".hidden.url", "~tilde.url"}) {
    WriteFile(dir / name, "URL=http://x/\r\n");
  }
  PosixFileSystem fs;
  // Letters fold to lower case, so "_" (0x5F) sorts before them and "~" after.
  EXPECT_EQ(
      ListFolder(fs, dir.path()).shortcut_files,
      (Names{"_x.url", "a b.url", "Alpha.URL", "alpha.url", "beta.url", "Zed.Url", "~tilde.url"}));
}

// Files of every ending asked for come in one list, in name order, whatever
// the letter case of their ending.
TEST(ListingTest, FilesOfEveryEndingAskedForInOneListInNameOrder) {
  TempDir dir;
  // "f.webloc.bak" holds a wanted ending in its middle, and "url" and "website" lack the dot; none
  // of them may match.
  for (const char* name : {"b.WEBLOC", "a.url", "A.Website", "c.desktop", "D.Desktop", "e.URL",
                           "notes.txt", "f.webloc.bak", "url", "website", ".hidden.webloc"}) {
    WriteFile(dir / name, "");
  }
  struct Case {
    Names endings;
    Names files;
  };
  // The order of the endings asked for must not group the result: ".webloc" is named before
  // ".desktop", yet the files come out by whole name. No endings at all give no files, not every
  // file.
  const Case cases[] = {
      {{".url"}, {"a.url", "e.URL"}},
      {{".webloc", ".desktop"}, {"b.WEBLOC", "c.desktop", "D.Desktop"}},
      {{".url", ".website", ".webloc", ".desktop"},
       {"a.url", "A.Website", "b.WEBLOC", "c.desktop", "D.Desktop", "e.URL"}},
      {{}, {}},
  };
  PosixFileSystem fs;
  for (const Case& c : cases) {
    EXPECT_EQ(ListFolder(fs, dir.path(), c.endings).shortcut_files, c.files)
        << ::testing::PrintToString(c.endings);
  }
}

TEST(ListingTest, OnlyRegularFilesAndLinksToThemAreShortcuts) {
  TempDir dir;
  WriteFile(dir / "real.url", "");
  WriteFile(dir / "elsewhere/target.txt", "");
  std::filesystem::create_directory(dir / "folder.url");
  // The link's own name supplies the ending, and its target supplies the kind: "target.txt" would
  // not be listed by name, but "link.url" is.
  std::filesystem::create_symlink(dir / "elsewhere/target.txt", dir / "link.url");
  std::filesystem::create_symlink(dir / "missing", dir / "dangling.url");
  std::filesystem::create_symlink(dir / "elsewhere", dir / "linkdir.url");
  ASSERT_EQ(::mkfifo((dir / "pipe.url").c_str(), 0600), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = dir / "sock.url";
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
  // Binding is what creates the entry "sock.url", and the entry outlives the closing of the
  // socket. The path has to fit into sun_path for the entry to get that name.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(sock);

  PosixFileSystem fs;
  const FolderListing listing = ListFolder(fs, dir.path());
  EXPECT_EQ(listing.shortcut_files, (Names{"link.url", "real.url"}));
  // An ending does not make a folder a shortcut, and a link to a folder counts as a folder. The
  // dangling link, the pipe and the socket belong in neither list.
  EXPECT_EQ(listing.subfolders, (Names{"elsewhere", "folder.url", "linkdir.url"}));
  // The two ways of asking for subfolders, through an open folder and by path, must agree.
  Names names;
  ASSERT_TRUE(fs.ListSubfolders(dir.path(), &names).ok());
  EXPECT_EQ(names, listing.subfolders);
}

TEST(ListingTest, SubfoldersSkipHiddenAndSortWithTiesByBytes) {
  TempDir dir;
  // "News" and "news" tie without case and are then ordered by bytes, "N" (0x4E) before "n"
  // (0x6E). ".git" is left out as hidden.
  for (const char* name : {"news", "News", ".git", "Archive", "b"}) {
    std::filesystem::create_directory(dir / name);
  }
  PosixFileSystem fs;
  Names names;
  ASSERT_TRUE(fs.ListSubfolders(dir.path(), &names).ok());
  EXPECT_EQ(names, (Names{"Archive", "b", "News", "news"}));
  EXPECT_EQ(ListFolder(fs, dir.path()).subfolders, names);
}

TEST(ListingTest, WhatIsNoFolderCannotBeOpenedOrListed) {
  TempDir dir;
  WriteFile(dir / "file", "");
  std::filesystem::create_symlink(dir / "missing", dir / "dangling");
  struct Case {
    const char* name;
    const char* reason;
  };
  const Case cases[] = {{"gone", "No such file or directory"},
                        {"dangling", "No such file or directory"},
                        {"file", "Not a directory"}};
  PosixFileSystem fs;
  for (const Case& c : cases) {
    std::unique_ptr<WalkFolder> folder;
    EXPECT_EQ(fs.OpenFolder(dir / c.name, nullptr, &folder).reason(), c.reason) << c.name;
    EXPECT_EQ(folder, nullptr) << c.name;
    // The same name is tried again relative to its open parent, which must give the same reason
    // and leave the result null just as the whole path does.
    std::unique_ptr<WalkFolder> parent;
    ASSERT_TRUE(fs.OpenFolder(dir.path(), nullptr, &parent).ok());
    EXPECT_EQ(fs.OpenFolder(dir / c.name, parent.get(), &folder).reason(), c.reason)
        << c.name << " in its parent";
    EXPECT_EQ(folder, nullptr) << c.name;
    // Filled beforehand, so that a failed listing has to clear the output and not merely leave it
    // alone.
    Names names{"stale"};
    const Status status = fs.ListSubfolders(dir / c.name, &names);
    EXPECT_EQ(status.reason(), c.reason) << c.name;
    EXPECT_TRUE(names.empty());
  }
}

// A walk opens a subfolder by its name in its open parent, and finds the
// parent again by "..", only where that leads back to it.
TEST(ListingTest, SubfoldersOpenInTheirParentAndLeadBackOnlyToIt) {
  TempDir dir;
  WriteFile(dir / "top/sub/s.url", "");
  WriteFile(dir / "elsewhere/e.url", "");
  std::filesystem::create_directory_symlink(dir / "elsewhere", dir / "top/link");
  PosixFileSystem fs;
  std::unique_ptr<WalkFolder> top, sub, linked;
  Status status = fs.OpenFolder(dir / "top", nullptr, &top);
  ASSERT_TRUE(status.ok()) << status.reason();
  // The identity found by path must equal the one the open folder carries, since a walk compares
  // the two kinds to recognize a folder.
  FolderId id;
  ASSERT_TRUE(fs.EnterableFolder(dir / "top", &id).ok());
  EXPECT_EQ(top->id(), id);
  EXPECT_FALSE(top->pseudo());

  // The parent's own descriptor decides, not the path: "top" renamed meanwhile.
  std::filesystem::rename(dir / "top", dir / "moved");
  // No "top/sub" exists by now, so this succeeds only if the last component, "sub", is looked up
  // in the descriptor of `top`.
  status = fs.OpenFolder(dir / "top/sub", top.get(), &sub);
  ASSERT_TRUE(status.ok()) << status.reason();
  FolderListing listing;
  ASSERT_TRUE(fs.ListFolder(*sub, dir / "top/sub", kUrl, &listing).ok());
  EXPECT_EQ(listing.shortcut_files, Names{"s.url"});
  // The ".." of "sub" now leads to "moved", which is the same folder under another name, so the
  // identities still match.
  const std::unique_ptr<WalkFolder> up = fs.OpenParentAgain(*sub, top->id());
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(up->id(), top->id());
  EXPECT_EQ(fs.OpenParentAgain(*sub, sub->id()), nullptr);  // not the folder asked for

  // The link holds a path to "elsewhere", which was not renamed, so it still resolves although the
  // folder containing it moved.
  status = fs.OpenFolder(dir / "top/link", top.get(), &linked);
  ASSERT_TRUE(status.ok()) << status.reason();
  // `listing` still holds "s.url" from before; finding just "e.url" afterwards shows that a
  // listing replaces what was there and does not add to it.
  ASSERT_TRUE(fs.ListFolder(*linked, dir / "top/link", kUrl, &listing).ok());
  EXPECT_EQ(listing.shortcut_files, Names{"e.url"});
  EXPECT_EQ(fs.OpenParentAgain(*linked, top->id()), nullptr);  // ".." is the link target's
}

// The test's own list of expectations, kept apart from how the file system decides. A type not
// named here counts as storage, so tmpfs gives false, and a further pseudo type met on a test
// system has to be added.
bool IsPseudoType(const std::string& type) {
  static const std::set<std::string> kPseudo = {
      "proc",      "sysfs",      "cgroup",     "cgroup2",     "devpts",   "debugfs",
      "tracefs",   "securityfs", "bpf",        "pstore",      "configfs", "fusectl",
      "mqueue",    "hugetlbfs",  "autofs",     "binfmt_misc", "devtmpfs", "efivarfs",
      "selinuxfs", "smackfs",    "rpc_pipefs", "nsfs"};
  return kPseudo.count(type) != 0;
}

// Each mount point of this system that can be opened as a folder, told
// pseudo or not by the type its mount table names: devtmpfs apart from the
// tmpfs it shares its magic number with, proc, sysfs, cgroup and the rest
// apart from storage.
TEST(ListingTest, PseudoFileSystemsAreToldApartByTheirType) {
  std::map<std::string, std::string> types;  // mount point -> type of the last mount there
  std::istringstream table(ReadFile("/proc/self/mounts"));
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string device, point, type;
    // The mount table writes spaces and similar characters in a path as backslash escapes. Such
    // points are skipped, as the escaped text is not the real path.
    if (fields >> device >> point >> type && point.find('\\') == std::string::npos) {
      // Assigning overwrites an earlier entry: a later mount at the same point covers the one
      // before it, and the covered one cannot be reached by path.
      types[point] = type;
    }
  }
  PosixFileSystem fs;
  std::set<bool> seen;
  for (const auto& [point, type] : types) {
    std::unique_ptr<WalkFolder> folder;
    // Some mount points are single files or closed to this user; they say nothing about telling
    // types apart and are passed over.
    if (!fs.OpenFolder(point, nullptr, &folder).ok()) continue;
    struct stat info;
    // The device seen by path must be the one the folder was opened on. Otherwise the type from
    // the table might describe a different mount than `folder`.
    if (::stat(point.c_str(), &info) != 0 ||
        static_cast<std::uint64_t>(info.st_dev) != folder->id().volume) {
      continue;
    }
    EXPECT_EQ(folder->pseudo(), IsPseudoType(type)) << point << " (" << type << ")";
    seen.insert(folder->pseudo());
  }
  // Both answers must have occurred. Without this check the test would also pass if every mount
  // point had been skipped.
  EXPECT_EQ(seen, (std::set<bool>{false, true})) << "proc and a storage file system at least";
}

// The lines of the file at `path`. A file that can be read gives the same
// lines from its bytes in memory, as a file read ahead is split.
Names ReadAllLines(const std::string& path, Status* status = nullptr) {
  PosixFileSystem fs;
  Names lines;
  // Each view is copied into a string of its own, so the collected lines do not depend on the
  // reader's buffer after the callback returns.
  const Status read = fs.ReadLines(path, [&](std::string_view line) { lines.emplace_back(line); });
  if (status != nullptr) *status = read;
  // The comparison is limited to successful reads, so callers passing a pipe, a folder or a
  // missing path get their status without a second attempt at the file.
  if (read.ok()) {
    Names from_memory;
    ReadLinesOf(ReadFile(path), [&](std::string_view line) { from_memory.emplace_back(line); });
    EXPECT_EQ(from_memory, lines) << path << " from memory";
  }
  return lines;
}

TEST(LineReadingTest, LinesEndAtCrLfLoneCrOrLoneLf) {
  struct Case {
    std::string content;
    Names lines;
  };
  // A final line end opens no further line, so "one\r\n" is one line, while "\n\r" is two ends
  // with an empty line between them. In the NUL case the length 16 takes in the literal's own
  // terminator: the two NULs after the CR LF are dropped, yet having bytes there still yields a
  // last, empty line.
  const Case cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo\n", {"one", "two"}},
      {"one\rtwo\r", {"one", "two"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"\r\n", {""}},
      {std::string("nul\0in\0side\0\r\n\0", 16), {"nulinside", ""}},
      {"tab\tkept \r\n", {"tab\tkept "}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    WriteFile(dir / "f.url", c.content);
    EXPECT_EQ(ReadAllLines(dir / "f.url"), c.lines) << ::testing::PrintToString(c.content);
  }
}

// How the start of a file says it is encoded: a UTF-16 file comes out as
// UTF-8 lines, a UTF-8 byte-order mark is dropped; any other bytes stand.
TEST(LineReadingTest, ByteOrderMarksAtTheStartChooseTheEncoding) {
  using testing::Utf16File;
  struct Case {
    const char* what;
    std::string content;
    Names lines;
  };
  // U+FFFD, in UTF-8 EF BF BD, stands for whatever cannot be decoded: an unpaired surrogate or an
  // odd last byte. A valid pair such as U+1F600 becomes one four-byte sequence. Some literals are
  // split before "b" because a hexadecimal escape would otherwise take that letter as another
  // digit.
  const Case cases[] = {
      {"UTF-8 mark", "\xEF\xBB\xBF[a]\r\nb", {"[a]", "b"}},
      {"UTF-8 mark alone", "\xEF\xBB\xBF", {}},
      {"UTF-8 mark, then a line end", "\xEF\xBB\xBF\r\n", {""}},
      {"UTF-8 mark not at the start",
       "a\r\n\xEF\xBB\xBF"
       "b",
       {"a",
        "\xEF\xBB\xBF"
        "b"}},
      {"UTF-16 little-endian",
       Utf16File(u"[a]\r\nb=caf\u00E9\rc\n\u65E5\U0001F600", false),
       {"[a]", "b=caf\xC3\xA9", "c", "\xE6\x97\xA5\xF0\x9F\x98\x80"}},
      {"UTF-16 big-endian",
       Utf16File(u"[a]\r\nb=\u010D\u0D0A\r\n", true),
       {"[a]", "b=\xC4\x8D\xE0\xB4\x8A"}},  // units holding the bytes of CR and LF
      {"UTF-16 NUL characters", Utf16File(u"a\0b\r\n"sv, false), {"ab"}},
      {"UTF-16 mark alone", "\xFF\xFE", {}},
      {"UTF-16 unpaired surrogates",
       Utf16File(u"a\xD800"
                 u"b\xDC00",
                 false),
       {"a\xEF\xBF\xBD"
        "b\xEF\xBF\xBD"}},
      {"UTF-16 high surrogate at the end", Utf16File(u"a\xD83D", true), {"a\xEF\xBF\xBD"}},
      {"UTF-16 lone byte at the end", Utf16File(u"a", false) + "b", {"a\xEF\xBF\xBD"}},
      {"marks of UTF-16 not at the start",
       "a\xFF\xFE"
       "b",
       {"a\xFF\xFE"
        "b"}},
      {"one byte of a mark", "\xFF", {"\xFF"}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    WriteFile(dir / "f.url", c.content);
    EXPECT_EQ(ReadAllLines(dir / "f.url"), c.lines) << c.what;
  }
}

// A UTF-16 file is decoded a piece at a time: lines longer than the pieces,
// and pieces longer than the room left, must come out whole.
TEST(LineReadingTest, LongUtf16Lines) {
  TempDir dir;
  // 102400 units make 200 KiB in the file, and as each becomes the two bytes C3 A9, 200 KiB of
  // UTF-8 as well. The second long line has no end of its own and must still be delivered at the
  // end of the file.
  const std::u16string long_line(100 * 1024, u'\u00E9');
  WriteFile(dir / "f.url", testing::Utf16File(long_line + u"\r\nz\r\n" + long_line, false));
  std::string utf8;
  for (std::size_t i = 0; i < long_line.size(); ++i) utf8 += "\xC3\xA9";
  EXPECT_EQ(ReadAllLines(dir / "f.url"), (Names{utf8, "z", utf8}));
}

TEST(LineReadingTest, LinesLongerThanTheBufferAndCrLfAcrossItsEdge) {
  TempDir dir;
  const std::string long_line(300 * 1024, 'x');
  // 65535 bytes and the CR fill 64 KiB exactly, leaving the LF for the next piece. If that LF were
  // taken as an end of its own, an empty line would appear before "z".
  const std::string edge(64 * 1024 - 1, 'y');  // its CR is the buffer's last byte
  WriteFile(dir / "f.url", long_line + "\r\n" + edge + "\r\nz\r\n");
  EXPECT_EQ(ReadAllLines(dir / "f.url"), (Names{long_line, edge, "z"}));
}

// Lines are searched for their end eight bytes at a time: the end must be
// found wherever it stands, and bytes close to CR and LF (0x0C, 0x0E, 0x8A,
// 0x8D) must not be taken for them.
TEST(LineReadingTest, LineEndsAreFoundAtEveryPlaceInALongLine) {
  // Seven bytes long, so that over a longer line the lookalike bytes shift against the groups of
  // eight and stand at different places within them.
  const std::string filler = "x\x0C\x0E\x8A\x8D y";
  TempDir dir;
  for (const std::string end : {"\r\n", "\r", "\n"}) {
    // Lengths 0 to 20 put the first end at each place in a group of eight, and past two whole
    // groups. The empty line at length 0 must be reported too.
    for (std::size_t length = 0; length <= 20; ++length) {
      std::string line;
      for (std::size_t i = 0; i < length; ++i) line += filler[i % filler.size()];
      // The second line is one byte longer than the first, which also tests a search that begins
      // just after a line end and not at the start of the file.
      WriteFile(dir / "f.url", line + end + line + "z" + end);
      EXPECT_EQ(ReadAllLines(dir / "f.url"), (Names{line, line + "z"}))
          << length << ::testing::PrintToString(end);
    }
  }
}

TEST(LineReadingTest, NonRegularFilesAndMissingFilesAreErrors) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe.url").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder.url");
  Status status;
  EXPECT_TRUE(ReadAllLines(dir / "pipe.url", &status).empty());  // must not block
  EXPECT_EQ(status.reason(), "Not a regular file");
  // Just the failure is checked for a folder, not its wording, unlike the pipe and the missing
  // file.
  ReadAllLines(dir / "folder.url", &status);
  EXPECT_FALSE(status.ok());
  ReadAllLines(dir / "missing.url", &status);
  EXPECT_EQ(status.reason(), "No such file or directory");
}

// Files small and large for a limit of 100 bytes, a link to one, a folder
// and a pipe; "small" was last modified at 1600000000.000000005.
void MakeFilesToReadWhole(const TempDir& dir) {
  // The length is given because the text holds a NUL, at which a plain literal would be cut to
  // "a".
  WriteFile(dir / "small", std::string("a\0b\r\nc", 6));
  WriteFile(dir / "empty", "");
  WriteFile(dir / "at-limit", std::string(100, 'x'));
  WriteFile(dir / "over-limit", std::string(101, 'x'));
  std::filesystem::create_symlink(dir / "small", dir / "link");
  std::filesystem::create_directory(dir / "folder");
  // A failed ASSERT here leaves this helper, not the test that called it; the test is marked
  // failed but runs on.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  // The first entry is the access time, the second the modification time. The 5 nanoseconds show
  // whether the fraction of a second survives.
  const timespec when[2] = {{1600000000, 5}, {1600000000, 5}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "small").c_str(), when, 0), 0);
}

// A small file of a walked folder is read whole, with its time; what is too
// large, or not a regular file, is refused without being read.
TEST(WholeFileTest, SmallRegularFilesAreReadWholeOthersRefused) {
  TempDir dir;
  MakeFilesToReadWhole(dir);
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;  // nullptr: read
  };
  // The limit is inclusive: 100 bytes are read and 101 refused. A link is judged by the file it
  // leads to.
  const Case cases[] = {
      {"small", std::string("a\0b\r\nc", 6), nullptr},
      {"link", std::string("a\0b\r\nc", 6), nullptr},
      {"empty", "", nullptr},
      {"at-limit", std::string(100, 'x'), nullptr},
      {"over-limit", "", "File too large to read whole (more than 100 bytes)"},
      {"folder", "", "Not a regular file"},
      {"pipe", "", "Not a regular file"},  // must not block
      {"missing", "", "No such file or directory"},
  };
  PosixFileSystem fs;
  std::unique_ptr<WalkFolder> folder;
  ASSERT_TRUE(fs.OpenFolder(dir.path(), nullptr, &folder).ok());
  for (const Case& c : cases) {
    // A refused or failed read must leave this empty, so that old contents are not mistaken for
    // those of the file.
    std::string bytes = "stale";
    FileTime modified;
    const Status status = fs.ReadFileIn(*folder, dir / c.name, 100, &bytes, &modified);
    EXPECT_EQ(status.ok() ? "" : status.reason(), c.reason != nullptr ? c.reason : "") << c.name;
    EXPECT_EQ(bytes, c.bytes) << c.name;
  }
  FileTime modified;
  std::string bytes;
  // Read once more for the time alone, since "small" is the one file whose modification time was
  // set to a known value.
  ASSERT_TRUE(fs.ReadFileIn(*folder, dir / "small", 100, &bytes, &modified).ok());
  EXPECT_EQ(modified, (FileTime{1600000000, 5}));
}

// The count includes the descriptor that lists the folder itself. That adds the same to each call,
// so two counts can be compared but one says little alone.
std::size_t OpenDescriptors() {
  const auto fds = std::filesystem::directory_iterator("/proc/self/fd");
  return static_cast<std::size_t>(std::distance(begin(fds), end(fds)));
}

// A batch reads the small regular files whole, with their times, and leaves
// anything else unread for the ordinary reading to tell why; a batch larger
// than the reads kept in flight is read in rounds.
TEST(BatchReadingTest, SmallRegularFilesAreReadWholeOthersLeftUnread) {
  TempDir dir;
  MakeFilesToReadWhole(dir);
  std::filesystem::create_symlink("/dev/zero", dir / "device");
  struct Case {
    const char* name;
    bool read;
    std::string bytes;
  };
  // Unreadable files stand between readable ones, so a result stored at the wrong index is
  // noticed. "small" must stay first, as its time is checked by index below.
  const Case cases[] = {
      {"small", true, std::string("a\0b\r\nc", 6)},
      {"over-limit", false, ""},
      {"link", true, std::string("a\0b\r\nc", 6)},
      {"device", false, ""},
      {"empty", true, ""},
      {"folder", false, ""},
      {"pipe", false, ""},  // must not block
      {"missing", false, ""},
      {"at-limit", true, std::string(100, 'x')},
  };
  PosixFileSystem fs;
  std::unique_ptr<WalkFolder> folder;
  ASSERT_TRUE(fs.OpenFolder(dir.path(), nullptr, &folder).ok());
  // Taken after the folder is opened, so that its descriptor is part of both counts.
  const std::size_t open_before = OpenDescriptors();
  // The nine files exceed 1 and 4 reads in flight, which forces several rounds, and fit into 16 at
  // once.
  for (const unsigned in_flight : {1u, 4u, 16u}) {
    std::vector<BatchFile> files;
    for (const Case& c : cases) files.push_back({c.name, 100, false, "stale", {}});
    // The reader is a temporary destroyed at the end of this statement, so whatever descriptors it
    // holds itself must also be gone by the final count.
    fs.NewBatchReader(in_flight)->Read(*folder, files);
    for (std::size_t i = 0; i < files.size(); ++i) {
      EXPECT_EQ(files[i].read, cases[i].read) << cases[i].name << ", " << in_flight;
      if (files[i].read) {
        EXPECT_EQ(files[i].bytes, cases[i].bytes) << cases[i].name;
      }
    }
    EXPECT_EQ(files[0].modified, (FileTime{1600000000, 5}));
  }
  EXPECT_EQ(OpenDescriptors(), open_before) << "every file a batch opened is closed again";
}

mode_t ModeOf(const std::string& path) {
  struct stat info;
  EXPECT_EQ(::stat(path.c_str(), &info), 0);
  // Keeps the set-ID and sticky bits along with the permissions and drops the file type, so
  // results compare directly with octal modes.
  return info.st_mode & 07777;
}

TEST(ReplacementTest, ReplacesOnlyOnCommitAndKeepsTheOldMode) {
  TempDir dir;
  const std::string page = dir / "links.htm";
  WriteFile(page, "old page");
  ASSERT_EQ(::chmod(page.c_str(), 0640), 0);
  PosixFileSystem fs;
  std::unique_ptr<ReplacementFile> file;
  ASSERT_TRUE(fs.BeginReplace(page, &file).ok());
  file->Write("new ");
  file->Write(std::string(200 * 1024, 'p'));
  // More than 200 KiB have been handed over by now, yet a reader of the page must still see the
  // old contents in full.
  EXPECT_EQ(ReadFile(page), "old page");
  ASSERT_TRUE(file->Commit().ok());
  // Destroying the object after a commit must neither undo the replacement nor leave a second file
  // in the folder.
  file.reset();
  EXPECT_EQ(ReadFile(page), "new " + std::string(200 * 1024, 'p'));
  EXPECT_EQ(ModeOf(page), 0640u);
  EXPECT_EQ(FolderContents(dir.path()), (Names{"links.htm"}));
}

TEST(ReplacementTest, AReplacedFileKeepsOnlyItsPermissionBits) {
  struct Case {
    const char* name;
    mode_t old_mode;
    mode_t new_mode;
  };
  const Case cases[] = {
      {"set-user-ID", 04755, 0755}, {"set-group-ID", 02750, 0750}, {"sticky", 01644, 0644},
      {"all three", 07777, 0777},   {"none", 0604, 0604},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string page = dir / "links.htm";
    WriteFile(page, "old page");
    ASSERT_EQ(::chmod(page.c_str(), c.old_mode), 0);
    // A system may drop a set-group-ID bit from a chmod without an error. Without this check such
    // a case would pass with nothing having been removed.
    ASSERT_EQ(ModeOf(page), c.old_mode);
    PosixFileSystem fs;
    std::unique_ptr<ReplacementFile> file;
    ASSERT_TRUE(fs.BeginReplace(page, &file).ok());
    file->Write("new page");
    ASSERT_TRUE(file->Commit().ok());
    EXPECT_EQ(ModeOf(page), c.new_mode) << std::oct << ModeOf(page);
    EXPECT_EQ(ReadFile(page), "new page");
  }
}

TEST(ReplacementTest, ANewFileTakesTheFileMask) {
  TempDir dir;
  // The mask is put back before any assertion can leave the test, so later tests do not inherit
  // 027. Commit runs under the old mask, hence the mask in force at BeginReplace has to decide the
  // mode: 0666 without 027 is 0640.
  const mode_t old_mask = ::umask(027);
  PosixFileSystem fs;
  std::unique_ptr<ReplacementFile> file;
  const Status status = fs.BeginReplace(dir / "new.htm", &file);
  ::umask(old_mask);
  ASSERT_TRUE(status.ok());
  ASSERT_TRUE(file->Commit().ok());
  EXPECT_EQ(ModeOf(dir / "new.htm"), 0666u & ~027u) << std::oct << ModeOf(dir / "new.htm");
}

TEST(ReplacementTest, AnAbandonedFileLeavesNothingBehind) {
  TempDir dir;
  WriteFile(dir / "links.htm", "old page");
  PosixFileSystem fs;
  std::unique_ptr<ReplacementFile> file;
  ASSERT_TRUE(fs.BeginReplace(dir / "links.htm", &file).ok());
  file->Write("half a page");
  // Destruction without a commit is the way to abandon a replacement; the half-written data must
  // go with it.
  file.reset();
  EXPECT_EQ(ReadFile(dir / "links.htm"), "old page");
  EXPECT_EQ(FolderContents(dir.path()), (Names{"links.htm"}));
}

TEST(ReplacementTest, FailsBeforeWritingWhenThePathCannotTakeAFile) {
  TempDir dir;
  std::filesystem::create_directory(dir / "links.htm");
  PosixFileSystem fs;
  std::unique_ptr<ReplacementFile> file;
  // The refusal must come from BeginReplace, before a caller has produced a whole page that could
  // not be put in place.
  EXPECT_EQ(fs.BeginReplace(dir / "links.htm", &file).reason(), "Is a directory");
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(fs.BeginReplace(dir / "no/such/folder/x.htm", &file).reason(),
            "No such file or directory");
  EXPECT_EQ(file, nullptr);
}

TEST(ReplacementTest, AWriteThatFailsForRealKeepsTheOldFile) {
  TempDir dir;
  const std::string page = dir / "links.htm";
  WriteFile(page, "old page");
  // An ordinary process cannot raise a lowered hard limit again, and signal handling is shared by
  // the whole process, so both changes are confined to a child. Its outcome comes back as text,
  // which makes an early failure visible in the comparison.
  EXPECT_EQ(testing::InChild([&]() -> std::string {
              // By default this signal ends the process. Once it is ignored, a write beyond the
              // limit fails with an error that can be reported.
              std::signal(SIGXFSZ, SIG_IGN);
              const rlimit limit{4096, 4096};
              ::setrlimit(RLIMIT_FSIZE, &limit);
              PosixFileSystem fs;
              std::unique_ptr<ReplacementFile> file;
              Status status = fs.BeginReplace(page, &file);
              if (!status.ok()) return "cannot begin: " + status.reason();
              // 100 KiB against a limit of 4096 bytes. Write reports nothing here; the failure has
              // to be remembered and returned by Commit.
              file->Write(std::string(100 * 1024, 'p'));
              status = file->Commit();
              return status.ok() ? "the commit passed" : status.reason();
            }),
            "File too large");
  EXPECT_EQ(ReadFile(page), "old page");
  EXPECT_EQ(FolderContents(dir.path()), (Names{"links.htm"}));
}

TEST(NameOrderTest, LettersWithoutCaseThenExactBytes) {
  struct Case {
    const char* a;
    const char* b;
    bool a_first;
  };
  // "Z" (0x5A) lies before "_" (0x5F) as a byte but after it once folded to "z" (0x7A), so "SITE
  // 00012Zx" is not first. Equal names give false both ways, as sorting requires of a strict
  // order.
  const Case cases[] = {
      {"apple", "Banana", true},
      {"Banana", "apple", false},
      {"Site 000123 b", "site 000123 a", false},  // the case of a shared start counts last
      {"site 000123 a", "Site 000123 b", true},
      {"Site 000123 A", "Site 000123 a", true},  // equal without case: by bytes
      {"Site 000123 a", "Site 000123 A", false},
      {"Site 000123", "Site 0001234", true},  // a start of the other comes first
      {"Site 0001234", "Site 000123", false},
      {"Site 00012_x", "Site 00012ax", true},  // "_" (0x5F) before letters
      {"SITE 00012Zx", "site 00012_x", false},
      {"same long name", "same long name", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameLess(c.a, c.b), c.a_first) << c.a << " / " << c.b;
  }
}

TEST(PathTest, JoinsAndSplitsPaths) {
  // A folder path that already ends in a slash, the root included, gets no second one.
  EXPECT_EQ(JoinPath("/", "a"), "/a");
  EXPECT_EQ(JoinPath("/home", "a"), "/home/a");
  EXPECT_EQ(JoinPath("/home/", "a"), "/home/a");
  EXPECT_EQ(LastComponent("/home/ann"), "ann");
  EXPECT_EQ(LastComponent("/"), "/");
}

}  // namespace
}  // namespace linkloom
