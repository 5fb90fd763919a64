/* The I/O floor: walks the tree under ROOT with nftw and opens, reads to the
 * end and closes every visible ".url" file, doing nothing else. No program
 * that turns such a tree into a page can do less work.
 *
 *   floor ROOT
 *
 * Prints "shortcuts=N bytes=B" on success. */

#define _XOPEN_SOURCE 700
#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

static long shortcuts;
static long long bytes;
static char buffer[64 * 1024];

static int IsShortcut(const char* path, int base) {
  const char* name = path + base;
  const size_t length = strlen(name);
  return name[0] != '.' && length >= 4 && strcasecmp(name + length - 4, ".url") == 0;
}

static int Visit(const char* path, const struct stat* info, int type, struct FTW* where) {
  (void)info;
  if (type != FTW_F || !IsShortcut(path, where->base)) return 0;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) bytes += n;
  close(fd);
  ++shortcuts;
  return 0;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: floor ROOT\n");
    return 2;
  }
  if (nftw(argv[1], Visit, 64, FTW_PHYS) != 0) {
    perror("floor");
    return 1;
  }
  printf("shortcuts=%ld bytes=%lld\n", shortcuts, bytes);
  return 0;
}
