/*
 * Turns paths between UTF-8 strings and the filesystem library's type, reads and writes whole
 * files, searches texts, and stands in for message boxes and the file system. The scoped objects
 * record a state when built and put it back in their destructors, so they must end in the reverse
 * order of their making. A file system call passes FaultyFileSystem's path checks first; what it
 * lets through goes on to CountingFileSystem or straight to SystemFileSystem, so a refused opening
 * is not counted.
 */
#include "testing/test_support.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/paths.h"

namespace linkloom::testing {

// Through char8_t, since a path made from plain char text is read in the system's own narrow
// encoding, which on Windows need not be UTF-8.
std::filesystem::path NativePath(const std::string& path) {
  return std::filesystem::path(std::u8string(path.begin(), path.end()));
}

std::string Utf8Path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

TempDir::TempDir() {
  if (!MakeTemporaryFolder("linkloom-test-", &path_).ok()) {
    throw std::runtime_error("cannot make a temporary folder");
  }
}

// The error_code overload reports a failed removal instead of throwing out of a destructor; what
// could not be removed stays behind.
TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(NativePath(path_), ignored);
}

std::string TempDir::operator/(std::string_view relative) const {
  std::string path = JoinPath(path_, relative);
  // Starts after path_, so the temporary folder's own spelling is kept; where the separator is a
  // backslash, "a/b" becomes "a\b".
  std::replace(path.begin() + static_cast<std::ptrdiff_t>(path_.size()), path.end(), '/',
               PathSeparator());
  return path;
}

void WriteFile(const std::string& path, std::string_view content) {
  MakeFolder(Utf8Path(NativePath(path).parent_path()));
  // Binary, or Windows would write each "\n" as "\r\n".
  std::ofstream out(NativePath(path), std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string Utf16File(std::u16string_view text, bool big_endian) {
  std::string bytes;
  // The byte order mark is split like any other unit: FF FE in little-endian order, FE FF in
  // big-endian. Surrogates pass through unpaired or not, as units are never decoded.
  for (const char16_t unit : u"\uFEFF" + std::u16string(text)) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += big_endian ? high : low;
    bytes += big_endian ? low : high;
  }
  return bytes;
}

void MakeFolder(const std::string& path) { std::filesystem::create_directories(NativePath(path)); }

// A file that cannot be opened gives "", just as an empty one does.
std::string ReadFile(const std::string& path) {
  std::ifstream in(NativePath(path), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Moves on by one character, so overlapping matches count: "aa" is in "aaa" twice. An empty part
// is found size + 1 times.
std::size_t Count(std::string_view text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

std::string Between(std::string_view text, std::string_view open, std::string_view close,
                    std::size_t from) {
  const std::size_t start = text.find(open, from);
  if (start == std::string_view::npos) return "";
  const std::size_t end = text.find(close, start + open.size());
  if (end == std::string_view::npos) return "";
  // For "a[b]c" with "[" and "]", start is 1 and end is 3, so one character from 2 is taken: "b".
  return std::string(text.substr(start + open.size(), end - start - open.size()));
}

ScopedEnvironment::ScopedEnvironment(
    std::initializer_list<EnvironmentChanges::value_type> changes) {
  for (const auto& [name, value] : changes) {
    const char* old = std::getenv(name.c_str());
    // Copied before the change, which may invalidate getenv's pointer; nullopt records a variable
    // that was unset.
    saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
    SetVariable(name, value);
  }
}

ScopedEnvironment::~ScopedEnvironment() {
  // Backwards, for a name changed twice: with X unset, then "1", then "2", nullopt and "1" were
  // saved, and nullopt must be put back last.
  for (auto change = saved_.rbegin(); change != saved_.rend(); ++change) {
    SetVariable(change->first, change->second);
  }
}

ScopedWorkingFolder::ScopedWorkingFolder(const std::string& folder) {
  std::error_code error;
  const std::filesystem::path old = std::filesystem::current_path(error);
  // If the old folder is unknown, old_ stays empty and the destructor leaves the working folder
  // alone.
  if (!error) old_ = Utf8Path(old);
  std::filesystem::current_path(NativePath(folder), error);
  entered_ = !error;
}

ScopedWorkingFolder::~ScopedWorkingFolder() {
  std::error_code error;
  if (!old_.empty()) std::filesystem::current_path(NativePath(old_), error);
  if (error) std::abort();  // nowhere sound to go on
}

MessageAnswer ScriptedMessageBoxes::Show(const std::string& text, MessageCode code,
                                         const std::string& caption) {
  shown.push_back({text, code, caption});
  // Answers are used up front to back; after the last, each box gets kOk.
  if (answers.empty()) return MessageAnswer::kOk;
  const MessageAnswer answer = answers.front();
  answers.pop_front();
  return answer;
}

namespace {

std::string WithoutEndSlash(const std::string& path) {
  std::string folder = path;
  // A lone "/" is kept, as it is the root. Only one separator goes, so entries in unenterable must
  // be written without it to match.
  if (folder.size() > 1 && IsPathSeparator(folder.back())) folder.pop_back();
  return folder;
}

}  // namespace

bool WaitUntil(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  // The condition is tried before the clock is read, so it runs at least once; one that blocks is
  // not cut short.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

Status CountingFileSystem::OpenFolder(const std::string& path, const WalkFolder* parent,
                                      std::unique_ptr<WalkFolder>* folder) {
  // Counted before the call, so failed attempts count too.
  ++folders_opened;
  return SystemFileSystem::OpenFolder(path, parent, folder);
}

Status CountingFileSystem::ListFolder(WalkFolder& folder, const std::string& path,
                                      const std::vector<std::string>& endings,
                                      FolderListing* listing) {
  ++folders_listed;
  return SystemFileSystem::ListFolder(folder, path, endings, listing);
}

std::unique_ptr<WalkFolder> CountingFileSystem::OpenParentAgain(const WalkFolder& child,
                                                                FolderId id) {
  ++folders_opened;
  return SystemFileSystem::OpenParentAgain(child, id);
}

Status FaultyFileSystem::OpenFolder(const std::string& path, const WalkFolder* parent,
                                    std::unique_ptr<WalkFolder>* folder) {
  if (unenterable.count(WithoutEndSlash(path)) != 0) {
    // Leaves the caller no folder from an earlier call.
    folder->reset();
    return Status::Error("Permission denied");
  }
  return CountingFileSystem::OpenFolder(path, parent, folder);
}

Status FaultyFileSystem::ListFolder(WalkFolder& folder, const std::string& path,
                                    const std::vector<std::string>& endings,
                                    FolderListing* listing) {
  // Runs first, so what it changes on disk is in place when the listing starts.
  if (before_listing) before_listing(path);
  return CountingFileSystem::ListFolder(folder, path, endings, listing);
}

Status FaultyFileSystem::EnterableFolder(const std::string& path, FolderId* id) {
  if (unenterable.count(WithoutEndSlash(path)) != 0) return Status::Error("Permission denied");
  return SystemFileSystem::EnterableFolder(path, id);
}

Status FaultyFileSystem::ReadLines(const std::string& path, const LineHandler& on_line) {
  // Matched exactly as spelled, with no end separator taken off; on_line is not called for a
  // refused file.
  if (unreadable.count(path) != 0) return Status::Error("Input/output error");
  return SystemFileSystem::ReadLines(path, on_line);
}

Status FaultyFileSystem::ReadLinesIn(const WalkFolder& folder, const std::string& path,
                                     const LineHandler& on_line, FileTime* modified) {
  if (unreadable.count(path) != 0) return Status::Error("Input/output error");
  return SystemFileSystem::ReadLinesIn(folder, path, on_line, modified);
}

Status FaultyFileSystem::ReadFileIn(const WalkFolder& folder, const std::string& path,
                                    std::size_t most_bytes, std::string* bytes,
                                    FileTime* modified) {
  if (unreadable.count(path) != 0) {
    // Emptied so that bytes of an earlier read cannot pass for this file's.
    bytes->clear();
    return Status::Error("Input/output error");
  }
  return SystemFileSystem::ReadFileIn(folder, path, most_bytes, bytes, modified);
}

}  // namespace linkloom::testing
