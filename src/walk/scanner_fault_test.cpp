// The scanner against real faults: what another user may not read, names
// made of every byte, entries that change or vanish while the scan runs,
// and a chain of folders deeper than a path can name.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>
#include <utility>

#include "testing/fault_support.h"
#include "testing/test_support.h"
#include "walk/scanner.h"

namespace linkloom {
namespace {

using testing::BecomeNobodyIfRoot;
using testing::DeepTempDir;
using testing::FaultyFileSystem;
using testing::InChild;
using testing::MakeFolder;
using testing::TempDir;
using testing::WriteFile;

std::string Shortcut(const std::string& address) {
  return "[InternetShortcut]\r\nURL=" + address + "\r\n";
}

// An entry as the list holds it. Expected entries name their kind by their
// title: a section's is " ", which no shortcut's trimmed title can be.
struct Entry {
  Entry(const std::string& target_text, const std::string& title_text)
      : Entry(target_text, title_text, title_text != " ") {}
  Entry(std::string target_text, std::string title_text, bool is_link)
      : target(std::move(target_text)), title(std::move(title_text)), link(is_link) {}

  std::string target;
  std::string title;
  bool link;
};

// One line per entry, then one per problem: text to compare, also when it
// comes back from a child process.
std::string Render(const std::vector<Entry>& entries, const std::vector<ScanProblem>& problems) {
  std::string text;
  for (const Entry& e : entries) {
    text += (e.link ? "link [" : "section [") + e.target + "] [" + e.title + "]\n";
  }
  for (const ScanProblem& p : problems) text += "problem " + p.path + ": " + p.reason + "\n";
  return text;
}

struct Scanned {
  std::vector<Entry> entries;
  std::vector<ScanProblem> problems;
};

// The ways the scan reads shortcut files: one after another, and on
// reader threads ahead of the walk (see Scanner::set_jobs). Each must give
// the same entries and problems.
constexpr unsigned kEveryJobs[] = {1, 8};

// Scans `root` with its subfolders as the generation command does, reading
// the files as `jobs` says.
Scanned ScanEntries(const std::string& root, FileSystem& fs, unsigned jobs = 1) {
  Catalog catalog;
  Scanner scanner(fs, catalog);
  scanner.set_jobs(jobs);
  std::string strPath = root;
  scanner.SearchTheDirs(strPath);
  Scanned scanned{{}, scanner.problems()};
  for (std::size_t i = 1; i < catalog.size(); ++i) {
    const Catalog::Entry& entry = catalog[i];
    const bool link = entry.kind == EntryKind::kLink;
    scanned.entries.emplace_back(std::string(link ? entry.address : entry.title),
                                 std::string(link ? entry.title : " "), link);
  }
  return scanned;
}

std::string Scan(const std::string& root, FileSystem& fs, unsigned jobs = 1) {
  const Scanned scanned = ScanEntries(root, fs, jobs);
  return Render(scanned.entries, scanned.problems);
}

std::string Scan(const std::string& root, unsigned jobs = 1) {
  PosixFileSystem fs;
  return Scan(root, fs, jobs);
}

// Scans as nobody when run as root (else as the user we are), in a child.
std::string ScanAsNobody(const std::string& root, unsigned jobs) {
  return InChild([&] {
    if (!BecomeNobodyIfRoot()) return std::string("cannot become nobody");
    return Scan(root, jobs);
  });
}

// Trees that anyone may read, except what a test locks; the modes apply to
// every class of user, so they hold for nobody and for a user who owns them.
class PermissionTest : public ::testing::Test {
 protected:
  PermissionTest() { EXPECT_EQ(::chmod(dir_.path().c_str(), 0755), 0); }
  TempDir dir_;
};

TEST_F(PermissionTest, AShortcutThatMayNotBeReadKeepsItsTitleAndIsReported) {
  WriteFile(dir_ / "a.url", Shortcut("http://a.example/"));
  WriteFile(dir_ / "secret.url", Shortcut("http://secret.example/"));
  WriteFile(dir_ / "z.url", Shortcut("http://z.example/"));
  ASSERT_EQ(::chmod((dir_ / "secret.url").c_str(), 0), 0);
  for (const unsigned jobs : kEveryJobs) {
    EXPECT_EQ(ScanAsNobody(dir_.path(), jobs),
              Render({{"http://a.example/", "a"}, {"", "secret"}, {"http://z.example/", "z"}},
                     {{dir_ / "secret.url", std::strerror(EACCES)}}))
        << jobs << " jobs";
  }
}

TEST_F(PermissionTest, AFolderThatMayNotBeEnteredOrListedGetsItsSectionAndNothingBelow) {
  struct Row {
    const char* what;
    mode_t mode;
  };
  const Row rows[] = {{"neither", 0}, {"listed, not entered", 0444}, {"entered, not listed", 0111}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string root = dir_ / std::to_string(row.mode);
    WriteFile(root + "/a/x.url", Shortcut("http://x.example/"));
    WriteFile(root + "/locked/y.url", Shortcut("http://y.example/"));
    WriteFile(root + "/locked/inner/z.url", Shortcut("http://z.example/"));
    WriteFile(root + "/w/w.url", Shortcut("http://w.example/"));
    ASSERT_EQ(::chmod((root + "/locked").c_str(), row.mode), 0);
    for (const unsigned jobs : kEveryJobs) {
      EXPECT_EQ(ScanAsNobody(root, jobs), Render({{"a", " "},
                                                  {"http://x.example/", "x"},
                                                  {"locked", " "},
                                                  {"w", " "},
                                                  {"http://w.example/", "w"}},
                                                 {{root + "/locked", std::strerror(EACCES)}}))
          << jobs << " jobs";
    }
    ASSERT_EQ(::chmod((root + "/locked").c_str(), 0755), 0);
  }
}

std::string Utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// A name as text, written out here apart from the program's own tables:
// UTF-8 stays, anything else is read as Windows-1252.
std::string NameAsText(const std::string& name) {
  static constexpr char32_t k80To9F[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  if (std::none_of(name.begin(), name.end(), [](char c) { return c & 0x80; })) return name;
  std::string text;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    text += Utf8(byte >= 0x80 && byte < 0xA0 ? k80To9F[byte - 0x80] : byte);
  }
  return text;
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

TEST(NameTest, EveryByteButSlashInFileAndFolderNames) {
  std::vector<std::string> stems;  // a name's part before ".url"
  std::string low = "y", high = "z";
  for (int b = 1; b <= 0xFF; ++b) {
    if (b == '/') continue;
    stems.push_back("x" + std::string(1, static_cast<char>(b)));
    (b < 0x80 ? low : high) += static_cast<char>(b);
  }
  stems.push_back(low);  // every byte below 0x80 in one name, each byte of 0x80 up in another
  stems.push_back(high);

  TempDir dir;
  const std::string root = dir / "tree";
  MakeFolder(root);
  std::map<std::string, std::string, bool (*)(std::string_view, std::string_view)> files(NameLess),
      folders(NameLess);  // name -> address of its shortcut
  for (std::size_t i = 0; i < stems.size(); ++i) {
    const std::string number = std::to_string(i);
    files[stems[i] + ".url"] = "http://file.example/" + number;
    std::string folder = stems[i];
    folder[0] = 'd';
    folders[folder] = "http://folder.example/" + number;
    WriteFile(root + "/" + stems[i] + ".url", Shortcut(files[stems[i] + ".url"]));
    WriteFile(root + "/" + folder + "/in.url", Shortcut(folders[folder]));
  }
  std::vector<Entry> expected;
  for (const auto& [name, address] : files) {
    expected.push_back({address, Trimmed(NameAsText(name.substr(0, name.size() - 4)))});
  }
  for (const auto& [name, address] : folders) {
    expected.push_back({NameAsText(name), " "});
    expected.push_back({address, "in"});
  }
  for (const unsigned jobs : kEveryJobs) EXPECT_EQ(Scan(root, jobs), Render(expected, {})) << jobs;
}

// The real file system, with `change` done to the file `victim` just
// before the scan reads it (after the folder was listed).
class ChangingFileSystem : public PosixFileSystem {
 public:
  Status ReadLinesIn(const WalkFolder& folder, const std::string& path, const LineHandler& on_line,
                     FileTime* modified) override {
    if (path == victim && change) std::exchange(change, nullptr)(path);
    return PosixFileSystem::ReadLinesIn(folder, path, on_line, modified);
  }

  std::string victim;
  std::function<void(const std::string&)> change;
};

void MakeSocket(const std::string& path) {
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(sock);
}

TEST(ChangingTreeTest, AShortcutThatChangesBeforeItIsReadKeepsItsTitleAndIsReported) {
  struct Row {
    const char* what;
    std::function<void(const std::string& path)> change;
    std::string reason;
  };
  const auto replaced = [](std::function<void(const std::string&)> make) {
    return [make](const std::string& path) {
      ASSERT_EQ(::unlink(path.c_str()), 0);
      make(path);
    };
  };
  const Row rows[] = {
      {"removed", replaced([](const std::string&) {}), std::strerror(ENOENT)},
      {"a FIFO", replaced([](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }),
       "Not a regular file"},
      {"a socket", replaced(MakeSocket), std::strerror(ENXIO)},
      {"a folder", replaced([](const std::string& p) { MakeFolder(p); }), "Not a regular file"},
      {"a link to an endless device",
       replaced([](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); }),
       "Not a regular file"},
      {"a dangling link",
       replaced([](const std::string& p) { ASSERT_EQ(::symlink("missing", p.c_str()), 0); }),
       std::strerror(ENOENT)},
      {"a link to itself",
       replaced([](const std::string& p) { ASSERT_EQ(::symlink(p.c_str(), p.c_str()), 0); }),
       std::strerror(ELOOP)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    WriteFile(dir / "a.url", Shortcut("http://a.example/"));
    WriteFile(dir / "victim.url", Shortcut("http://victim.example/"));
    WriteFile(dir / "z.url", Shortcut("http://z.example/"));
    ChangingFileSystem fs;
    fs.victim = dir / "victim.url";
    fs.change = row.change;
    EXPECT_EQ(Scan(dir.path(), fs),
              Render({{"http://a.example/", "a"}, {"", "victim"}, {"http://z.example/", "z"}},
                     {{dir / "victim.url", row.reason}}));
    EXPECT_FALSE(fs.change) << "the change was not made";
  }
}

TEST(ChangingTreeTest, FoldersRemovedOrReplacedWhileTheScanRuns) {
  struct Row {
    const char* what;
    std::function<void(const std::string& root)> change;  // while "a" is listed
    std::function<std::string(const std::string& root)> expected;
  };
  const Row rows[] = {
      // It was open when it went: it reads as empty.
      {"the folder being scanned removed",
       [](const std::string& root) { std::filesystem::remove_all(root + "/a"); },
       [](const std::string&) {
         return Render({{"a", " "}, {"b", " "}, {"http://z.example/", "z"}}, {});
       }},
      {"a folder still to come replaced by a file",
       [](const std::string& root) {
         std::filesystem::remove_all(root + "/b");
         WriteFile(root + "/b", "");
       },
       [](const std::string& root) {
         return Render({{"a", " "},
                        {"http://x.example/", "x"},
                        {"sub", " "},
                        {"http://y.example/", "y"},
                        {"b", " "}},
                       {{root + "/b", std::strerror(ENOTDIR)}});
       }},
      {"a folder still to come replaced by a link to the tree",
       [](const std::string& root) {
         std::filesystem::remove_all(root + "/b");
         std::filesystem::create_directory_symlink(root, root + "/b");
       },
       [](const std::string&) {
         return Render({{"a", " "},
                        {"http://x.example/", "x"},
                        {"sub", " "},
                        {"http://y.example/", "y"},
                        {"b", " "}},
                       {});
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    const std::string root = dir / "tree";
    WriteFile(root + "/a/x.url", Shortcut("http://x.example/"));
    WriteFile(root + "/a/sub/y.url", Shortcut("http://y.example/"));
    WriteFile(root + "/b/z.url", Shortcut("http://z.example/"));
    FaultyFileSystem fs;
    fs.before_listing = [&](const std::string& folder) {
      if (folder == root + "/a") row.change(root);
    };
    EXPECT_EQ(Scan(root, fs), row.expected(root));
  }
}

TEST(ChangingTreeTest, ATreeRemovedByAnotherThreadWhileTheScanRuns) {
  constexpr int kFolders = 20, kFiles = 100;
  TempDir dir;
  const std::string root = dir / "tree";
  for (int f = 0; f < kFolders; ++f) {
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = "f" + std::to_string(f) + "-" + std::to_string(i);
      WriteFile(root + "/" + std::to_string(f) + "/" + name + ".url",
                Shortcut("http://" + name + ".example/"));
    }
  }
  // The remover starts once the scan is under way and takes the folders
  // from the last one back, file by file.
  std::atomic<bool> started = false;
  FaultyFileSystem fs;
  fs.before_listing = [&](const std::string&) { started = true; };
  std::thread remover([&] {
    while (!started) std::this_thread::yield();
    for (int f = kFolders - 1; f >= 0; --f) {
      std::error_code ignored;
      std::filesystem::remove_all(root + "/" + std::to_string(f), ignored);
    }
  });
  const Scanned scanned = ScanEntries(root, fs);
  remover.join();

  // Whatever was read belongs to its file, and whatever was not is reported.
  std::size_t links = 0, unread = 0;
  for (const Entry& entry : scanned.entries) {
    if (entry.title == " ") continue;  // a folder's section
    if (entry.target.empty()) {
      ++unread;
    } else {
      ++links;
      EXPECT_EQ(entry.target, "http://" + entry.title + ".example/");
    }
  }
  for (const ScanProblem& problem : scanned.problems) {
    EXPECT_EQ(problem.reason, std::strerror(ENOENT)) << problem.path;
  }
  EXPECT_GE(scanned.problems.size(), unread);
  EXPECT_LE(links + unread, std::size_t{kFolders * kFiles});
}

// Runs `work` on a new thread with the stack a main thread gets by default
// (the stack limit), and waits for it.
void OnThreadWithMainStack(const std::function<void()>& work) {
  rlimit limit{};
  ::getrlimit(RLIMIT_STACK, &limit);
  const std::size_t size = limit.rlim_cur == RLIM_INFINITY ? 8u << 20 : limit.rlim_cur;
  pthread_attr_t attributes;
  ::pthread_attr_init(&attributes);
  ::pthread_attr_setstacksize(&attributes, size);
  pthread_t thread;
  const auto run = [](void* argument) -> void* {
    (*static_cast<const std::function<void()>*>(argument))();
    return nullptr;
  };
  if (::pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&work)) == 0) {
    ::pthread_join(thread, nullptr);
  }
  ::pthread_attr_destroy(&attributes);
}

TEST(DeepTreeTest, AChainOf1500FoldersLongerThanAPathCanBeIsScannedWhole) {
  constexpr int kLevels = 1500;
  DeepTempDir dir;
  std::vector<std::string> names;
  std::vector<Entry> expected;
  for (int level = 0; level < kLevels; ++level) {
    char name[32];
    std::snprintf(name, sizeof name, "folder-%04d-xxxxxxxx", level);  // 20 bytes
    names.push_back(name);
    expected.push_back({name, " "});
    expected.push_back({"http://level" + std::to_string(level) + ".example/", "s"});
  }
  testing::MakeFolderChain(dir.path(), names, "s.url", [](int level) {
    return Shortcut("http://level" + std::to_string(level) + ".example/");
  });
  ASSERT_GT(kLevels * 21, 4 * 4096);  // the deepest path is four times what a path may be

  const std::string whole = Render(expected, {});
  for (const unsigned jobs : kEveryJobs) {
    EXPECT_EQ(InChild([&] { return Scan(dir.path(), jobs); }), whole)
        << "on the main thread, " << jobs << " jobs";
    EXPECT_EQ(InChild([&] {
                std::string scanned = "not run";
                OnThreadWithMainStack([&] { scanned = Scan(dir.path(), jobs); });
                return scanned;
              }),
              whole)
        << "on a thread, " << jobs << " jobs";
  }
}

// A fresh folder on /dev/shm (tmpfs, which the scan enters like any
// storage) when there is one, so that a tree of many thousand folders is
// made and removed in memory; else in the temporary folder.
class MemoryTempDir {
 public:
  MemoryTempDir() {
    std::string pattern =
        std::filesystem::is_directory("/dev/shm")
            ? "/dev/shm/linkloom-test-XXXXXX"
            : (std::filesystem::temp_directory_path() / "linkloom-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  MemoryTempDir(const MemoryTempDir&) = delete;
  MemoryTempDir& operator=(const MemoryTempDir&) = delete;
  ~MemoryTempDir() {
    if (!path_.empty()) testing::RemoveTree(path_);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;  // empty when it could not be made
};

// Folders root/d/d/.../d, `levels` deep, each holding a shortcut "s.url"
// and, beside "d", an empty folder "e", and so does the deepest: every level
// has a file to read and a subfolder left to give after the way down
// returns from "d".
void MakeChainWithSiblings(const std::string& root, int levels) {
  constexpr std::string_view kShortcut = "[InternetShortcut]\r\nURL=http://s.example/\r\n";
  int folder = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  for (int level = 0; level <= levels; ++level) {
    const int file = ::openat(folder, "s.url", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(file, 0) << level;
    ASSERT_EQ(::write(file, kShortcut.data(), kShortcut.size()),
              static_cast<ssize_t>(kShortcut.size()));
    ::close(file);
    ASSERT_EQ(::mkdirat(folder, "e", 0755), 0) << level;
    if (level == levels) break;
    ASSERT_EQ(::mkdirat(folder, "d", 0755), 0) << level;
    const int next = ::openat(folder, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(folder);
    ASSERT_GE(next, 0) << level;
    folder = next;
  }
  ::close(folder);
}

// 20,000 levels, far beyond what a path may name, a shortcut in each: the
// scan does work on folders and takes memory in step with the folders and
// files, a stack of constant size, and a few folder descriptors however deep
// it goes (the limit is set low here), also when it reads ahead, which holds
// no more open than the limit allows. Each folder is listed once; on the way
// back up each level is found again once, not from the top.
TEST(DeepTreeTest, AChainOf20000FoldersIsScannedInStepWithItsSize) {
  constexpr int kLevels = 20000;
  constexpr std::size_t kFolders = 2 * kLevels + 2;  // the top, every "d" and every "e"
  constexpr std::size_t kMemory = 64u << 20;
  MemoryTempDir dir;
  ASSERT_FALSE(dir.path().empty());
  MakeChainWithSiblings(dir.path(), kLevels);
  struct Row {
    unsigned jobs;
    rlim_t descriptors;
  };
  for (const Row row : {Row{1, 100}, Row{0, 160}}) {
    EXPECT_EQ(InChild([&]() -> std::string {
                const rlimit limit{row.descriptors, row.descriptors};
                if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return "cannot limit descriptors";
                testing::CountingFileSystem fs;
                const std::size_t memory_before = testing::PeakResidentBytes();
                const Scanned scanned = ScanEntries(dir.path(), fs, row.jobs);
                const std::size_t grew = testing::PeakResidentBytes() - memory_before;
                std::fprintf(stderr, "%d levels: %zu folders opened, %zu listed, %zu MiB more\n",
                             kLevels, fs.folders_opened.load(), fs.folders_listed.load(),
                             grew >> 20);
                // "s" and "d" all the way down, then the "e" of each level on
                // the way back up.
                if (!scanned.problems.empty()) {
                  return "problem " + scanned.problems[0].path.substr(0, 200) + ": " +
                         scanned.problems[0].reason;
                }
                if (scanned.entries.size() != 3 * kLevels + 2) {
                  return std::to_string(scanned.entries.size()) + " entries";
                }
                for (std::size_t i = 0; i < scanned.entries.size(); ++i) {
                  const Entry& entry = scanned.entries[i];
                  const bool down = i < 2 * kLevels + 1;
                  const bool link = down && i % 2 == 0;
                  const std::string target = link ? "http://s.example/" : down ? "d" : "e";
                  if (entry.link != link || entry.target != target) {
                    return "entry " + std::to_string(i);
                  }
                }
                if (fs.folders_listed != kFolders) {
                  return std::to_string(fs.folders_listed) + " folders listed";
                }
                // Opened once on the way down and found again at most once
                // on the way back up.
                if (fs.folders_opened > 2 * kFolders) {
                  return std::to_string(fs.folders_opened) + " folder openings";
                }
                if (!testing::kSanitized && grew > kMemory)
                  return "grew by " + std::to_string(grew >> 20) + " MiB";
                return "";
              }),
              "")
        << row.jobs << " jobs";
  }
}

}  // namespace
}  // namespace linkloom
