/* Makes a tree of Internet shortcut files for the benchmarks (see
 * tree_maker.h).
 *
 *   make_tree ROOT COUNT [SEED]
 *
 * ROOT must not exist yet. Prints "shortcuts=N folders=F bytes=B". */

#include <stdio.h>
#include <stdlib.h>

#include "tree_maker.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    fprintf(stderr, "usage: make_tree ROOT COUNT [SEED]\n");
    return 2;
  }
  const long count = strtol(argv[2], NULL, 10);
  const uint64_t seed = argc == 4 ? strtoull(argv[3], NULL, 10) : 1;
  if (count <= 0) {
    fprintf(stderr, "make_tree: COUNT must be positive\n");
    return 2;
  }
  struct TreeSize size;
  if (MakeTree(argv[1], count, seed, &size) != 0) return 1;
  printf("shortcuts=%ld folders=%ld bytes=%lld\n", size.shortcuts, size.folders, size.bytes);
  return 0;
}
