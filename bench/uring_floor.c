/* The batched I/O floor: walks the tree under ROOT with nftw, keeping the
 * paths of the visible ".url" files, then reads them on N threads, each
 * with an io_uring of its own, B files at a time: the batch's opens in one
 * submission, its reads in a second and its closes in a third. It does
 * nothing else, and waits on the device as many files at once as the
 * batches allow: the least time a program that reads every shortcut of
 * the tree through the kernel's batched interface can take.
 *
 *   uring_floor [--threads N] [--batch B] ROOT     (defaults: 2 threads, 32)
 *
 * Prints "shortcuts=N bytes=B threads=N batch=B" on success. */

#define _XOPEN_SOURCE 700
#include <errno.h>
#include <fcntl.h>
#include <liburing.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "floor_walk.h"

enum { kBufferSize = 64 * 1024, kMaxThreads = 256, kMaxBatch = 1024 };

static char** paths;
static size_t path_count;
static atomic_size_t next_path;
static atomic_long shortcuts;
static atomic_llong bytes;
static atomic_int failed;
static unsigned batch_size = 32;

/* Submits what is queued and waits for `count` completions, handing each
 * to `done` with its index and result. Returns 0, or -1 on a failure of the
 * ring itself. */
static int Complete(struct io_uring* ring, unsigned count, void (*done)(void*, unsigned, int),
                    void* context) {
  unsigned seen = 0;
  while (seen < count) {
    const int submitted = io_uring_submit_and_wait(ring, 1);
    if (submitted < 0 && submitted != -EINTR) return -1;
    struct io_uring_cqe* cqe;
    unsigned head, taken = 0;
    io_uring_for_each_cqe(ring, head, cqe) {
      if (done) done(context, (unsigned)io_uring_cqe_get_data64(cqe), cqe->res);
      ++taken;
    }
    io_uring_cq_advance(ring, taken);
    seen += taken;
  }
  return 0;
}

struct Batch {
  int fds[kMaxBatch];
  int results[kMaxBatch];
};

static void Opened(void* context, unsigned i, int result) {
  ((struct Batch*)context)->fds[i] = result;
}

static void WasRead(void* context, unsigned i, int result) {
  ((struct Batch*)context)->results[i] = result;
}

/* A reading thread: takes `batch_size` paths at a time until none is left. */
static void* ReadFiles(void* unused) {
  (void)unused;
  struct io_uring ring;
  if (io_uring_queue_init(batch_size, &ring, 0) != 0) {
    atomic_store(&failed, 1);
    return NULL;
  }
  char* buffers = malloc((size_t)batch_size * kBufferSize);
  struct Batch* batch = malloc(sizeof *batch);
  if (!buffers || !batch) {
    atomic_store(&failed, 1);
    return NULL;
  }
  long files = 0;
  long long total = 0;
  for (;;) {
    const size_t first = atomic_fetch_add(&next_path, batch_size);
    if (first >= path_count) break;
    const unsigned count =
        (unsigned)(path_count - first < batch_size ? path_count - first : batch_size);
    for (unsigned i = 0; i < count; ++i) {
      struct io_uring_sqe* sqe = io_uring_get_sqe(&ring);
      io_uring_prep_openat(sqe, AT_FDCWD, paths[first + i], O_RDONLY | O_CLOEXEC, 0);
      io_uring_sqe_set_data64(sqe, i);
    }
    if (Complete(&ring, count, Opened, batch) != 0) break;
    unsigned reads = 0;
    for (unsigned i = 0; i < count; ++i) {
      batch->results[i] = -1;
      if (batch->fds[i] < 0) continue;
      struct io_uring_sqe* sqe = io_uring_get_sqe(&ring);
      io_uring_prep_read(sqe, batch->fds[i], buffers + (size_t)i * kBufferSize, kBufferSize, 0);
      io_uring_sqe_set_data64(sqe, i);
      ++reads;
    }
    if (Complete(&ring, reads, WasRead, batch) != 0) break;
    unsigned closes = 0;
    for (unsigned i = 0; i < count; ++i) {
      if (batch->fds[i] < 0) continue;
      if (batch->results[i] >= 0) {
        long long n = batch->results[i];
        /* A file larger than the buffer: the rest, as a plain reader would. */
        if (n == kBufferSize) {
          ssize_t more;
          while ((more = pread(batch->fds[i], buffers + (size_t)i * kBufferSize, kBufferSize, n)) >
                 0) {
            n += more;
          }
        }
        ++files;
        total += n;
      }
      struct io_uring_sqe* sqe = io_uring_get_sqe(&ring);
      io_uring_prep_close(sqe, batch->fds[i]);
      io_uring_sqe_set_data64(sqe, i);
      ++closes;
    }
    if (Complete(&ring, closes, NULL, NULL) != 0) break;
  }
  atomic_fetch_add(&shortcuts, files);
  atomic_fetch_add(&bytes, total);
  free(batch);
  free(buffers);
  io_uring_queue_exit(&ring);
  return NULL;
}

int main(int argc, char** argv) {
  int threads = 2;
  int arg = 1;
  for (; arg + 1 < argc && argv[arg][0] == '-'; arg += 2) {
    if (strcmp(argv[arg], "--threads") == 0) {
      threads = atoi(argv[arg + 1]);
    } else if (strcmp(argv[arg], "--batch") == 0) {
      batch_size = (unsigned)atoi(argv[arg + 1]);
    } else {
      break;
    }
  }
  if (arg + 1 != argc || threads < 1 || threads > kMaxThreads || batch_size < 1 ||
      batch_size > kMaxBatch) {
    fprintf(stderr, "usage: uring_floor [--threads N] [--batch B] ROOT\n");
    return 2;
  }
  if (CollectShortcuts(argv[arg], &paths, &path_count) != 0) {
    perror("uring_floor");
    return 1;
  }
  pthread_t readers[kMaxThreads];
  for (int i = 0; i < threads; ++i) {
    if (pthread_create(&readers[i], NULL, ReadFiles, NULL) != 0) {
      perror("uring_floor");
      return 1;
    }
  }
  for (int i = 0; i < threads; ++i) pthread_join(readers[i], NULL);
  if (atomic_load(&failed)) {
    fprintf(stderr, "uring_floor: io_uring is not available\n");
    return 1;
  }
  printf("shortcuts=%ld bytes=%lld threads=%d batch=%u\n", atomic_load(&shortcuts),
         atomic_load(&bytes), threads, batch_size);
  return 0;
}
