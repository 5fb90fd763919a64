#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/file_descriptor_posix.h"
#include "platform/file_system.h"

namespace linkloom {
namespace {

// The process's file mask as it is now: read from /proc/self/status, which
// leaves it alone, or else by setting it and putting it back.
mode_t FileMask() {
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status) != nullptr) {
      found = std::sscanf(line, "Umask: %o", &mask) == 1;
    }
    std::fclose(status);
    if (found) return static_cast<mode_t>(mask);
  }
  const mode_t current = ::umask(0);
  ::umask(current);
  return current;
}

// --- Temporary files removed when a signal ends the process ----------------
//
// While at least one replacement file exists, SIGINT, SIGTERM and SIGHUP run
// a handler that removes every temporary file, puts back the action that was
// there before and raises the signal again, so that the process still ends
// as that signal says. The paths live in fixed slots, written before the
// handler can need them, since the handler may only read memory and unlink.
// A signal the process ignores (as under nohup) is left ignored.

constexpr std::array kEndingSignals{SIGINT, SIGTERM, SIGHUP};

// Replacement files alive at the same time that the handler knows of; any
// beyond them are written unguarded.
constexpr std::size_t kGuardedFiles = 8;

struct TemporarySlot {
  std::atomic<bool> used{false};
  char path[PATH_MAX];
};

TemporarySlot g_slots[kGuardedFiles];
struct sigaction g_previous[kEndingSignals.size()];
std::atomic<bool> g_ours[kEndingSignals.size()];
std::mutex g_slots_mutex;  // taking and giving back slots; never in the handler
std::size_t g_slots_used = 0;

extern "C" void RemoveTemporariesAndResignal(int signal) {
  const int saved_errno = errno;
  for (TemporarySlot& slot : g_slots) {
    if (slot.used.load()) ::unlink(slot.path);
  }
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    if (kEndingSignals[i] == signal && g_ours[i].exchange(false)) {
      ::sigaction(signal, &g_previous[i], nullptr);
    }
  }
  ::raise(signal);  // delivered once this handler returns, to the action put back
  errno = saved_errno;
}

void InstallHandlers() {
  struct sigaction ours {};
  ours.sa_handler = RemoveTemporariesAndResignal;
  ours.sa_flags = SA_RESTART;
  sigemptyset(&ours.sa_mask);
  for (const int signal : kEndingSignals) sigaddset(&ours.sa_mask, signal);
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    if (::sigaction(kEndingSignals[i], nullptr, &g_previous[i]) != 0) continue;
    if (g_previous[i].sa_handler == SIG_IGN) continue;
    g_ours[i] = ::sigaction(kEndingSignals[i], &ours, nullptr) == 0;
  }
}

void RestoreHandlers() {
  for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
    if (g_ours[i].exchange(false)) ::sigaction(kEndingSignals[i], &g_previous[i], nullptr);
  }
}

// The temporary file's path: in a slot the signal handler reads while one
// is free, else held here. `data()` stays at the same place for the path's
// life, so that mkostemp can fill it in where the handler sees it.
class GuardedPath {
 public:
  explicit GuardedPath(const std::string& path) {
    if (path.size() < PATH_MAX) slot_ = TakeSlot();
    if (slot_ == nullptr) {
      own_ = path;
      return;
    }
    std::memcpy(slot_->path, path.c_str(), path.size() + 1);
    slot_->used = true;
  }
  GuardedPath(const GuardedPath&) = delete;
  GuardedPath& operator=(const GuardedPath&) = delete;
  ~GuardedPath() { Release(); }

  char* data() { return slot_ != nullptr ? slot_->path : own_.data(); }

  // Stops guarding the path: the file there is no longer ours to remove.
  void Release() {
    if (slot_ == nullptr) return;
    slot_->used = false;
    slot_ = nullptr;
    const std::lock_guard lock(g_slots_mutex);
    if (--g_slots_used == 0) RestoreHandlers();
  }

 private:
  static TemporarySlot* TakeSlot() {
    const std::lock_guard lock(g_slots_mutex);
    for (TemporarySlot& slot : g_slots) {
      if (slot.used) continue;
      if (g_slots_used++ == 0) InstallHandlers();
      return &slot;
    }
    return nullptr;
  }

  TemporarySlot* slot_ = nullptr;
  std::string own_;
};

// --- The replacement file ----------------------------------------------------

class PosixReplacementFile : public ReplacementFile {
 public:
  PosixReplacementFile(std::string target, std::unique_ptr<GuardedPath> temp, int fd)
      : target_(std::move(target)), temp_(std::move(temp)), file_(fd) {}

  ~PosixReplacementFile() override {
    if (!committed_) ::unlink(temp_->data());  // abandoned, or already gone after a failed commit
  }

  void Write(std::string_view bytes) override {
    if (pending_.size() + bytes.size() > kBufferSize) Flush();
    if (bytes.size() >= kBufferSize) {
      WriteAll(bytes);
    } else {
      pending_.append(bytes);
    }
  }

  Status Commit() override {
    Flush();
    if (status_.ok() && ::fdatasync(file_.get()) != 0) status_ = Status::FromErrno(errno);
    if (!file_.Close() && status_.ok()) status_ = Status::FromErrno(errno);
    if (status_.ok() && ::rename(temp_->data(), target_.c_str()) != 0) {
      status_ = Status::FromErrno(errno);
    }
    committed_ = status_.ok();
    if (!committed_) ::unlink(temp_->data());
    temp_->Release();
    return status_;
  }

 private:
  static constexpr std::size_t kBufferSize = 64 * 1024;

  void Flush() {
    WriteAll(pending_);
    pending_.clear();
  }

  void WriteAll(std::string_view bytes) {
    while (status_.ok() && !bytes.empty()) {
      const ssize_t n = ::write(file_.get(), bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        status_ = Status::FromErrno(errno);
        return;
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  std::string target_;
  std::unique_ptr<GuardedPath> temp_;
  FileDescriptor file_;
  std::string pending_;
  Status status_;
  bool committed_ = false;
};

// Gives the new file the old one's owner and group where the process may
// (root may give away a file), else only its group (a member may), else
// leaves them the process's own; then its permission bits, without the
// set-user-ID, set-group-ID and sticky bits.
Status TakeOwnerAndMode(int fd, const struct stat* old) {
  if (old == nullptr)
    return ::fchmod(fd, 0666 & ~FileMask()) == 0 ? Status() : Status::FromErrno(errno);
  if (::fchown(fd, old->st_uid, old->st_gid) != 0)
    (void)::fchown(fd, static_cast<uid_t>(-1), old->st_gid);
  return ::fchmod(fd, old->st_mode & 0777) == 0 ? Status() : Status::FromErrno(errno);
}

}  // namespace

Status PosixFileSystem::BeginReplace(const std::string& path,
                                     std::unique_ptr<ReplacementFile>* file) {
  file->reset();
  struct stat old;
  const bool replacing = ::lstat(path.c_str(), &old) == 0;
  if (replacing && S_ISDIR(old.st_mode)) return Status::FromErrno(EISDIR);
  const bool keep_old = replacing && S_ISREG(old.st_mode);
  const std::size_t slash = path.rfind('/');
  auto temp = std::make_unique<GuardedPath>(
      (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) +
      "/.linkloom-XXXXXX");
  const int fd = ::mkostemp(temp->data(), O_CLOEXEC);
  if (fd < 0) return Status::FromErrno(errno);
  if (Status owned = TakeOwnerAndMode(fd, keep_old ? &old : nullptr); !owned.ok()) {
    ::close(fd);
    ::unlink(temp->data());
    return owned;
  }
  *file = std::make_unique<PosixReplacementFile>(path, std::move(temp), fd);
  return Status();
}

}  // namespace linkloom
