/* The I/O floor: walks the tree under ROOT with nftw and opens, reads to the
 * end and closes every visible ".url" file, doing nothing else. No program
 * that turns such a tree into a page can do less work.
 *
 *   floor ROOT                sequential: each file read as the walk meets it
 *   floor --threads N ROOT    parallel: one thread walks the tree and keeps
 *                             the paths, then N threads read the files
 *
 * Prints "shortcuts=N bytes=B" on success. */

#define _XOPEN_SOURCE 700
#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "floor_walk.h"

enum { kBufferSize = 64 * 1024, kMaxThreads = 256 };

/* The files a reading thread takes from the shared index in one step, so
 * that handing them out costs next to nothing. */
enum { kBatch = 64 };

static long shortcuts;
static long long bytes;
static char buffer[kBufferSize];

/* The walk's paths, for the parallel floor. */
static char** paths;
static size_t path_count;
static atomic_size_t next_path;

/* Opens, reads to the end and closes `path` with `into`; returns the bytes
 * read, or -1 when it cannot be opened. */
static long long ReadFile(const char* path, char* into) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  long long total = 0;
  ssize_t n;
  while ((n = read(fd, into, kBufferSize)) > 0) total += n;
  close(fd);
  return total;
}

static int Visit(const char* path, const struct stat* info, int type, struct FTW* where) {
  (void)info;
  if (type != FTW_F || !IsShortcut(path, where->base)) return 0;
  const long long n = ReadFile(path, buffer);
  if (n < 0) return 0;
  bytes += n;
  ++shortcuts;
  return 0;
}

/* What one reading thread counted. */
struct Tally {
  pthread_t thread;
  long shortcuts;
  long long bytes;
};

static void* ReadShare(void* argument) {
  struct Tally* tally = argument;
  char* into = malloc(kBufferSize);
  if (!into) return NULL;
  for (;;) {
    const size_t first = atomic_fetch_add_explicit(&next_path, kBatch, memory_order_relaxed);
    if (first >= path_count) break;
    const size_t end = first + kBatch < path_count ? first + kBatch : path_count;
    for (size_t i = first; i < end; ++i) {
      const long long n = ReadFile(paths[i], into);
      if (n < 0) continue;
      tally->bytes += n;
      ++tally->shortcuts;
    }
  }
  free(into);
  return NULL;
}

static int ParallelFloor(const char* root, int threads) {
  if (CollectShortcuts(root, &paths, &path_count) != 0) return -1;
  struct Tally tallies[kMaxThreads] = {0};
  int started = 0;
  for (; started < threads; ++started) {
    const int status = pthread_create(&tallies[started].thread, NULL, ReadShare, &tallies[started]);
    if (status != 0) {
      errno = status;
      break;
    }
  }
  for (int i = 0; i < started; ++i) {
    pthread_join(tallies[i].thread, NULL);
    shortcuts += tallies[i].shortcuts;
    bytes += tallies[i].bytes;
  }
  return started == threads ? 0 : -1; /* fewer threads than asked would not measure N */
}

int main(int argc, char** argv) {
  int threads = 0;
  const char* root = NULL;
  if (argc == 2) {
    root = argv[1];
  } else if (argc == 4 && strcmp(argv[1], "--threads") == 0) {
    char* end = NULL;
    const long n = strtol(argv[2], &end, 10);
    if (*end == '\0' && n >= 1 && n <= kMaxThreads) threads = (int)n;
    root = argv[3];
  }
  if (!root || (argc == 4 && threads == 0)) {
    fprintf(stderr, "usage: floor [--threads N] ROOT   (N from 1 to %d)\n", kMaxThreads);
    return 2;
  }
  const int failed = threads ? ParallelFloor(root, threads) : nftw(root, Visit, 64, FTW_PHYS);
  if (failed != 0) {
    perror("floor");
    return 1;
  }
  printf("shortcuts=%ld bytes=%lld\n", shortcuts, bytes);
  return 0;
}
