/* Lists shortcut files below a folder. Since nftw hands its callback no argument of the caller's,
   Collect gathers copied paths in file-wide variables, which CollectShortcuts passes out once the
   walk succeeds. */
#define _XOPEN_SOURCE 700
#include "floor_walk.h"

#include <ftw.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

static char** collected;
static size_t collected_count, collected_capacity;

int IsShortcut(const char* path, int base) {
  const char* name = path + base;
  const size_t length = strlen(name);
  /* The length test keeps the suffix inside the name: "a.url" compares from index 1, "url" stops
     before the subtraction. */
  return name[0] != '.' && length >= 4 && strcasecmp(name + length - 4, ".url") == 0;
}

static int Collect(const char* path, const struct stat* info, int type, struct FTW* where) {
  (void)info;
  /* Under FTW_PHYS a symbolic link arrives as FTW_SL, so it is skipped. */
  if (type != FTW_F || !IsShortcut(path, where->base)) return 0;
  if (collected_count == collected_capacity) {
    collected_capacity = collected_capacity ? 2 * collected_capacity : 4096;
    char** grown = realloc(collected, collected_capacity * sizeof *collected);
    if (!grown) return -1;
    collected = grown;
  }
  if (!(collected[collected_count] = strdup(path))) return -1;
  ++collected_count;
  return 0;
}

int CollectShortcuts(const char* root, char*** paths, size_t* count) {
  if (nftw(root, Collect, 64, FTW_PHYS) != 0) return -1;
  *paths = collected;
  *count = collected_count;
  return 0;
}
