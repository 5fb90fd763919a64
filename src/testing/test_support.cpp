#include "testing/test_support.h"

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace linkloom::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "linkloom-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::operator/(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

void WriteFile(const std::string& path, std::string_view content) {
  MakeFolder(std::filesystem::path(path).parent_path().string());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::string Utf16File(std::u16string_view text, bool big_endian) {
  std::string bytes;
  for (const char16_t unit : u"\uFEFF" + std::u16string(text)) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += big_endian ? high : low;
    bytes += big_endian ? low : high;
  }
  return bytes;
}

void MakeFolder(const std::string& path) { std::filesystem::create_directories(path); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

namespace {

void SetVariable(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

}  // namespace

ScopedEnvironment::ScopedEnvironment(
    std::initializer_list<EnvironmentChanges::value_type> changes) {
  for (const auto& [name, value] : changes) {
    const char* old = std::getenv(name.c_str());
    saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
    SetVariable(name, value);
  }
}

ScopedEnvironment::~ScopedEnvironment() {
  for (auto change = saved_.rbegin(); change != saved_.rend(); ++change) {
    SetVariable(change->first, change->second);
  }
}

MessageAnswer ScriptedMessageBoxes::Show(const std::string& text, MessageCode code,
                                         const std::string& caption) {
  shown.push_back({text, code, caption});
  if (answers.empty()) return MessageAnswer::kOk;
  const MessageAnswer answer = answers.front();
  answers.pop_front();
  return answer;
}

namespace {

std::string WithoutEndSlash(const std::string& path) {
  std::string folder = path;
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

bool WaitUntil(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

Status CountingFileSystem::OpenFolder(const std::string& path, const WalkFolder* parent,
                                      std::unique_ptr<WalkFolder>* folder) {
  ++folders_opened;
  return PosixFileSystem::OpenFolder(path, parent, folder);
}

Status CountingFileSystem::ListFolder(WalkFolder& folder, const std::string& path,
                                      const std::vector<std::string>& endings,
                                      FolderListing* listing) {
  ++folders_listed;
  return PosixFileSystem::ListFolder(folder, path, endings, listing);
}

std::unique_ptr<WalkFolder> CountingFileSystem::OpenParentAgain(const WalkFolder& child,
                                                                FolderId id) {
  ++folders_opened;
  return PosixFileSystem::OpenParentAgain(child, id);
}

Status FaultyFileSystem::OpenFolder(const std::string& path, const WalkFolder* parent,
                                    std::unique_ptr<WalkFolder>* folder) {
  if (unenterable.count(WithoutEndSlash(path)) != 0) {
    folder->reset();
    return Status::Error("Permission denied");
  }
  return CountingFileSystem::OpenFolder(path, parent, folder);
}

Status FaultyFileSystem::ListFolder(WalkFolder& folder, const std::string& path,
                                    const std::vector<std::string>& endings,
                                    FolderListing* listing) {
  if (before_listing) before_listing(path);
  return CountingFileSystem::ListFolder(folder, path, endings, listing);
}

Status FaultyFileSystem::EnterableFolder(const std::string& path, FolderId* id) {
  if (unenterable.count(WithoutEndSlash(path)) != 0) return Status::Error("Permission denied");
  return PosixFileSystem::EnterableFolder(path, id);
}

Status FaultyFileSystem::ReadLines(const std::string& path, const LineHandler& on_line) {
  if (unreadable.count(path) != 0) return Status::Error("Input/output error");
  return PosixFileSystem::ReadLines(path, on_line);
}

Status FaultyFileSystem::ReadLinesIn(const WalkFolder& folder, const std::string& path,
                                     const LineHandler& on_line, FileTime* modified) {
  if (unreadable.count(path) != 0) return Status::Error("Input/output error");
  return PosixFileSystem::ReadLinesIn(folder, path, on_line, modified);
}

Status FaultyFileSystem::ReadFileIn(const WalkFolder& folder, const std::string& path,
                                    std::size_t most_bytes, std::string* bytes,
                                    FileTime* modified) {
  if (unreadable.count(path) != 0) {
    bytes->clear();
    return Status::Error("Input/output error");
  }
  return PosixFileSystem::ReadFileIn(folder, path, most_bytes, bytes, modified);
}

}  // namespace linkloom::testing
