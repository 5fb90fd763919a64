// The Windows file system on disk: names that are not ASCII, paths past the
// 260 characters of MAX_PATH, the drive letters, and replacing a page that
// another process holds open.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/drives.h"
#include "platform/file_system.h"
#include "platform/win32_text.h"
#include "testing/test_support.h"

namespace linkloom {
namespace {

using testing::TempDir;

// The tests run WindowsFileSystem, IdentityOf and DriveTable against real folders on disk, mostly
// in a TempDir of the test's own. Files are set up by the test helpers or by direct system calls,
// then listed, read or replaced through the code under test, and the outcome is read back.
// FileHolder stands in for another program that has the page open, and FolderEntries shows whether
// a replacement left anything behind.
std::vector<std::string> LinesOf(FileSystem& fs, const std::string& path) {
  std::vector<std::string> lines;
  EXPECT_TRUE(fs.ReadLines(path, [&](std::string_view line) { lines.emplace_back(line); }).ok())
      << path;
  return lines;
}

// Writes `content` to `path` through the system's calls, which take any
// length of path.
void WriteWithSystem(const std::string& path, std::string_view content) {
  // Sharing nothing is harmless here: the handle closes when the function returns, before the
  // caller opens the file again.
  const Handle file(::CreateFileW(SystemPath(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(file.valid()) << path;
  DWORD written = 0;
  // A failed ASSERT leaves this helper only, not the test that called it, which goes on and fails
  // at its own checks.
  ASSERT_TRUE(::WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written,
                          nullptr));
}

TEST(WindowsFileSystemTest, ListsAndReadsNamesThatAreNotAscii) {
  const TempDir dir;
  // The names are spelled as UTF-8 bytes so that the source file's encoding plays no part. They
  // cover sequences of two, three and four bytes; the last kind takes a surrogate pair in UTF-16.
  for (const char* name : {"b.url", "Caf\xC3\xA9.url", "\xE4\xB8\xAD\xE6\x96\x87.url",
                           "\xF0\x9F\x98\x80.url", "A.url", ".hidden.url", "note.txt"}) {
    testing::WriteFile(dir / name, std::string("URL=https://example.org/") + name + "\r\n");
  }
  testing::MakeFolder(dir / "\xC3\x84rger");
  testing::MakeFolder(dir / "z");
  WindowsFileSystem fs;
  std::unique_ptr<WalkFolder> folder;
  ASSERT_TRUE(fs.OpenFolder(dir.path(), nullptr, &folder).ok());
  FolderListing listing;
  ASSERT_TRUE(fs.ListFolder(*folder, dir.path(), {".url"}, &listing).ok());
  // Two files made above must be missing: ".hidden.url" because names starting with a dot are
  // skipped, "note.txt" because its ending was not asked for.
  EXPECT_EQ(listing.shortcut_files,
            (std::vector<std::string>{"A.url", "b.url", "Caf\xC3\xA9.url",
                                      "\xE4\xB8\xAD\xE6\x96\x87.url", "\xF0\x9F\x98\x80.url"}));
  // An order by language would put the second name near "a"; the listing order puts it after "z".
  EXPECT_EQ(listing.subfolders, (std::vector<std::string>{"z", "\xC3\x84rger"}));
  for (const std::string& name : listing.shortcut_files) {
    std::vector<std::string> lines;
    FileTime modified;
    ASSERT_TRUE(fs.ReadLinesIn(
                      *folder, dir / name, [&](std::string_view line) { lines.emplace_back(line); },
                      &modified)
                    .ok())
        << name;
    // Each file holds its own name, so reading the wrong one would show. The line comes without
    // its "\r\n".
    EXPECT_EQ(lines, std::vector<std::string>{"URL=https://example.org/" + name});
    EXPECT_TRUE(modified.known());
  }
  std::unique_ptr<WalkFolder> sub;
  ASSERT_TRUE(fs.OpenFolder(dir / "\xC3\x84rger", folder.get(), &sub).ok());
  EXPECT_NE(sub->id(), folder->id());
  std::unique_ptr<WalkFolder> back = fs.OpenParentAgain(*sub, folder->id());
  // Null means the parent could not be opened again as the folder with that id, so the test stops
  // before using it.
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->id(), folder->id());
}

TEST(WindowsFileSystemTest, WalksReadsAndReplacesPastMaxPath) {
  const TempDir dir;
  std::string deep = dir.path();
  // Each pass adds 40 letters and a separator: from 50 characters, nine passes reach 419. The
  // folders are made one by one because CreateDirectoryW does not make missing parents.
  while (deep.size() < 400) {
    deep = JoinPath(deep, std::string(40, 'd'));
    ASSERT_TRUE(::CreateDirectoryW(SystemPath(deep).c_str(), nullptr)) << deep.size();
  }
  const std::string shortcut = JoinPath(deep, "deep.url");
  WriteWithSystem(shortcut, "[InternetShortcut]\r\nURL=https://deep.example/\r\n");
  WindowsFileSystem fs;
  EXPECT_EQ(LinesOf(fs, shortcut),
            (std::vector<std::string>{"[InternetShortcut]", "URL=https://deep.example/"}));

  std::unique_ptr<WalkFolder> folder;
  ASSERT_TRUE(fs.OpenFolder(deep, nullptr, &folder).ok());
  FolderListing listing;
  ASSERT_TRUE(fs.ListFolder(*folder, deep, {".url"}, &listing).ok());
  EXPECT_EQ(listing.shortcut_files, std::vector<std::string>{"deep.url"});
  FolderId id;
  // A folder's id must not depend on how it was asked for, by path here and from the opened folder
  // below.
  ASSERT_TRUE(fs.EnterableFolder(deep, &id).ok());
  EXPECT_EQ(id, folder->id());

  const std::string page = JoinPath(deep, "links.htm");
  // The two passes take different ways through Commit: the first finds no page and moves the new
  // file in with MoveFileExW, the second finds one and goes through ReplaceFileW.
  for (const char* content : {"first\r\n", "second\r\n"}) {
    std::unique_ptr<ReplacementFile> file;
    ASSERT_TRUE(fs.BeginReplace(page, &file).ok());
    file->Write(content);
    ASSERT_TRUE(file->Commit().ok());
  }
  EXPECT_EQ(LinesOf(fs, page), std::vector<std::string>{"second"});
}

TEST(WindowsFileSystemTest, RelativePathsAndSlashesNameTheSameFile) {
  const TempDir dir;
  testing::WriteFile(dir / "a.url", "URL=x\r\n");
  // Declared after `dir` and so destroyed before it: Windows does not remove a folder that is
  // still a process's current one.
  testing::ScopedWorkingFolder working(dir.path());
  ASSERT_TRUE(working.entered());
  WindowsFileSystem fs;
  FolderId by_name, by_slashes;
  ASSERT_TRUE(IdentityOf("a.url", &by_name).ok());
  std::string slashed = dir / "a.url";
  // Turns "C:\x\a.url" into "C:/x/a.url"; both spellings, and the bare name, must lead to one
  // file.
  for (char& c : slashed) {
    if (c == '\\') c = '/';
  }
  ASSERT_TRUE(IdentityOf(slashed, &by_slashes).ok());
  EXPECT_EQ(by_name, by_slashes);
  EXPECT_EQ(LinesOf(fs, ".\\a.url"), std::vector<std::string>{"URL=x"});
}

TEST(DriveTableTest, HoldsTheSystemsDriveLettersAndTheirCurrentFolders) {
  const DriveTable drives;
  ASSERT_FALSE(drives.drives().empty());
  // The test expects the machine to have a drive C.
  EXPECT_TRUE(drives.IsDrive("c:"));
  for (const std::string& drive : drives.drives()) {
    ASSERT_EQ(drive.size(), 2u) << drive;
    EXPECT_EQ(drive[1], ':');
    EXPECT_TRUE(drive[0] >= 'a' && drive[0] <= 'z') << drive;
    const std::string current = drives.CurrentFolder(drive);
    EXPECT_EQ(drives.DriveOf(current), drive) << current;
  }
  // A drive comes back in lower case even when the path has it in upper case.
  EXPECT_EQ(drives.DriveOf("C:\\Windows"), "c:");
  const TempDir dir;
  const testing::ScopedWorkingFolder working(dir.path());
  // A second table, made after the working folder changed, so that the check does not depend on
  // when a table looks up the current folders.
  const DriveTable here;
  EXPECT_EQ(here.CurrentFolder(here.current_drive()), dir.path());
}

// A process that holds a file open, as a browser showing the page or an
// editor does, until it is let go: cmd.exe, given the file as an inherited
// handle, waits for a line on standard input.
class FileHolder {
 public:
  // On return this process's own handle to the file closes, and the child's inherited copy alone
  // keeps it open with the sharing given by `share`. Any failure leaves process_ invalid, which
  // started() reports.
  FileHolder(const std::string& path, DWORD share) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    Handle file(::CreateFileW(SystemPath(path).c_str(), GENERIC_READ, share, &inherit,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!file.valid() || !::CreatePipe(&read_end, &write_end, &inherit, 0)) return;
    const Handle child_input(read_end);
    // The write end is kept from being inherited: a child holding a copy of it would never see its
    // input end, and the destructor would wait forever.
    input_.reset(write_end);
    ::SetHandleInformation(write_end, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = child_input.get();
    startup.hStdOutput = file.get();  // inherited; cmd writes nothing there
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    // A std::wstring and not a literal, because CreateProcessW may write into the command line it
    // is given.
    std::wstring command = L"cmd.exe /q /c set /p line=";
    PROCESS_INFORMATION process{};
    if (::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                         &startup, &process)) {
      process_.reset(process.hProcess);
      ::CloseHandle(process.hThread);
    }
  }
  FileHolder(const FileHolder&) = delete;
  FileHolder& operator=(const FileHolder&) = delete;
  // Lets the file go: ends the child's input, and waits for it to end.
  ~FileHolder() {
    // The input must be closed before the wait, since that is what ends the child. Once the wait
    // is over the file is no longer held, so it can be read or removed.
    input_.reset();
    if (process_.valid()) ::WaitForSingleObject(process_.get(), INFINITE);
  }

  // True is enough to go on: the child has the inherited handle from its creation, even before
  // cmd.exe runs.
  bool started() const { return process_.valid(); }

 private:
  Handle input_;
  Handle process_;
};

// Every entry of `folder`, hidden ones (a temporary file left) included.
std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  // ListFolder would not do here: it skips names starting with a dot, and the temporary files are
  // named ".linkloom-" and six more characters.
  const HANDLE search = ::FindFirstFileW((SystemPath(folder) + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = WideToUtf8(found.cFileName);
    if (name != "." && name != "..") names.push_back(name);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return names;
}

TEST(WindowsFileSystemTest, ReplacesAPageAnotherProcessHoldsOpen) {
  struct Case {
    const char* holder;
    DWORD share;
    bool replaced;  // else the commit fails and the old page stays
  };
  // Without FILE_SHARE_DELETE, the probe in PutInPlace that opens the page for DELETE gets a
  // sharing violation, and Commit gives up before trying ReplaceFileW.
  const Case cases[] = {
      {"a reader that lets others delete", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
       true},
      {"a reader that locks the file against deletion", FILE_SHARE_READ | FILE_SHARE_WRITE, false},
  };
  for (const Case& c : cases) {
    const TempDir dir;
    const std::string page = dir / "links.htm";
    testing::WriteFile(page, "old\r\n");
    WindowsFileSystem fs;
    Status committed;
    {
      // The holder lives to the end of this block, so Commit runs while the page is open
      // elsewhere, and the checks below run after it is let go.
      const FileHolder holder(page, c.share);
      ASSERT_TRUE(holder.started()) << c.holder;
      std::unique_ptr<ReplacementFile> file;
      ASSERT_TRUE(fs.BeginReplace(page, &file).ok()) << c.holder;
      file->Write("new\r\n");
      committed = file->Commit();
    }
    EXPECT_EQ(committed.ok(), c.replaced) << c.holder << ": " << committed.reason();
    if (!c.replaced) {
      EXPECT_FALSE(committed.reason().empty()) << c.holder;
    }
    EXPECT_EQ(testing::ReadFile(page), c.replaced ? "new\r\n" : "old\r\n") << c.holder;
    // One entry either way: the temporary file has become the page, or the failed Commit has
    // deleted it.
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"links.htm"}) << c.holder;
  }
}

}  // namespace
}  // namespace linkloom
