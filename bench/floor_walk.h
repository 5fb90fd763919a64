/* What the I/O floors share: which files are shortcuts, and the walk that
 * lists them before they are read, so that every floor walks alike. */
#ifndef LINKLOOM_BENCH_FLOOR_WALK_H
#define LINKLOOM_BENCH_FLOOR_WALK_H

#include <stddef.h>

/* Whether the file at `path`, whose name starts at `base`, is a visible
 * ".url" file. */
int IsShortcut(const char* path, int base);

/* The paths of the visible ".url" files under `root`, walked with nftw
 * (physical, files before their folder's subfolders as nftw gives them):
 * 0 with *paths and *count set, or -1 with errno set. */
int CollectShortcuts(const char* root, char*** paths, size_t* count);

#endif
