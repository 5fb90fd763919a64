// The POSIX file system's batch reader: the files of one batch are opened,
// read and closed through io_uring, a few submissions for many files. With
// the page cache warm the kernel does the work as it is submitted; a read
// that must wait for the device is left to the kernel's own workers, so
// that many such reads wait at once.

#include <fcntl.h>
#include <liburing.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>
#include <vector>

#include "platform/file_system.h"
#include "platform/posix_walk_folder.h"

namespace linkloom {
namespace {

// The descriptors a ring opens and closes are unknown to the C library's
// wrappers and to the tools that watch them (ThreadSanitizer takes a call on
// such a descriptor for one on the folder that last had its number on
// another thread). Calls on them go to the kernel directly.
int RawFstat(int fd, struct stat* info) { return static_cast<int>(::syscall(SYS_fstat, fd, info)); }

class UringBatchReader : public FileBatchReader {
 public:
  // Null when the kernel refuses io_uring (too old, switched off, or
  // forbidden to the process).
  static std::unique_ptr<UringBatchReader> Make(unsigned in_flight) {
    in_flight = std::clamp(in_flight, 1u, 256u);
    auto reader = std::unique_ptr<UringBatchReader>(new UringBatchReader(in_flight));
    if (io_uring_queue_init(in_flight, &reader->ring_, 0) != 0) return nullptr;
    reader->ready_ = true;
    // The kernel's workers for reads that wait: no more than the reads in
    // flight (by default it allows far more).
    unsigned workers[2] = {in_flight, in_flight};
    (void)io_uring_register_iowq_max_workers(&reader->ring_, workers);
    return reader;
  }

  ~UringBatchReader() override {
    if (ready_) io_uring_queue_exit(&ring_);
  }

  void Read(const WalkFolder& folder, std::vector<BatchFile>& files) override {
    const int folder_fd = static_cast<const PosixWalkFolder&>(folder).fd();
    for (std::size_t first = 0; first < files.size(); first += in_flight_) {
      const std::size_t count = std::min<std::size_t>(in_flight_, files.size() - first);
      ReadSome(folder_fd, &files[first], count);
    }
  }

 private:
  explicit UringBatchReader(unsigned in_flight) : in_flight_(in_flight), fds_(in_flight, -1) {}

  // Opens, reads and closes `count` files (at most in_flight_).
  void ReadSome(int folder_fd, BatchFile* files, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      io_uring_sqe* sqe = io_uring_get_sqe(&ring_);
      // Non-blocking, so that a FIFO put in a file's place cannot stall the scan.
      io_uring_prep_openat(sqe, folder_fd, files[i].name,
                           O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
      io_uring_sqe_set_data64(sqe, i);
    }
    Complete(count, [this](std::uint64_t i, int result) { fds_[i] = result; });

    std::size_t reads = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (fds_[i] >= 0 && PrepareRead(fds_[i], files[i], i)) ++reads;
    }
    while (reads > 0) {
      std::size_t again = 0;
      Complete(reads, [&](std::uint64_t i, int result) {
        if (result == -EAGAIN && BlockingRead(fds_[i], files[i], i)) {
          ++again;  // the file is not in the page cache: read it as one that waits
        } else {
          Finish(files[i], result);
        }
      });
      reads = again;
    }

    std::size_t closes = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (fds_[i] < 0) continue;
      io_uring_prep_close(io_uring_get_sqe(&ring_), fds_[i]);
      fds_[i] = -1;
      ++closes;
    }
    Complete(closes, [](std::uint64_t, int) {});
  }

  // Queues the read of a regular file no larger than the file may be; one
  // byte more than its size shows a file that grew meanwhile.
  bool PrepareRead(int fd, BatchFile& file, std::uint64_t i) {
    struct stat info;
    if (RawFstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    const auto size = static_cast<std::uintmax_t>(info.st_size);
    if (size > file.most_bytes) return false;
    file.modified = ModifiedTime(info);
    file.bytes.resize(static_cast<std::size_t>(size) + 1);
    QueueRead(fd, file, i);
    return true;
  }

  void QueueRead(int fd, BatchFile& file, std::uint64_t i) {
    io_uring_sqe* sqe = io_uring_get_sqe(&ring_);
    io_uring_prep_read(sqe, fd, file.bytes.data(), static_cast<unsigned>(file.bytes.size()), 0);
    io_uring_sqe_set_data64(sqe, i);
  }

  // A non-blocking read of a file whose pages are not in memory fails at
  // once; without O_NONBLOCK it is queued to wait for the device.
  bool BlockingRead(int fd, BatchFile& file, std::uint64_t i) {
    const long flags = ::syscall(SYS_fcntl, fd, F_GETFL);
    if (flags < 0 || ::syscall(SYS_fcntl, fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return false;
    QueueRead(fd, file, i);
    return true;
  }

  static void Finish(BatchFile& file, int result) {
    if (result < 0 || static_cast<std::size_t>(result) >= file.bytes.size()) {
      file.bytes = std::string();  // failed, or grew: the ordinary reading will tell
      return;
    }
    file.bytes.resize(static_cast<std::size_t>(result));
    file.read = true;
  }

  // Submits what is queued and hands each of `count` completions to `done`
  // with its data and result. The kernel refuses a submission only for want
  // of memory or for a fault of this code: either ends the reading, as
  // requests it may still hold point into the batch.
  template <typename Done>
  void Complete(std::size_t count, Done&& done) {
    std::size_t seen = 0;
    while (seen < count) {
      const int submitted = io_uring_submit_and_wait(&ring_, 1);
      if (submitted < 0 && submitted != -EINTR && submitted != -EAGAIN && submitted != -EBUSY) {
        throw std::system_error(-submitted, std::generic_category(), "io_uring");
      }
      io_uring_cqe* cqe;
      unsigned head, taken = 0;
      io_uring_for_each_cqe(&ring_, head, cqe) {
        done(io_uring_cqe_get_data64(cqe), cqe->res);
        ++taken;
      }
      io_uring_cq_advance(&ring_, taken);
      seen += taken;
    }
  }

  io_uring ring_{};
  bool ready_ = false;
  unsigned in_flight_;
  std::vector<int> fds_;  // each file's descriptor while it is open
};

}  // namespace

std::unique_ptr<FileBatchReader> PosixFileSystem::NewBatchReader(unsigned in_flight) {
  if (std::unique_ptr<UringBatchReader> reader = UringBatchReader::Make(in_flight)) {
    return reader;
  }
  return FileSystem::NewBatchReader(in_flight);
}

}  // namespace linkloom
