/* Trees of Internet shortcut files for the benchmarks, the same bytes for
 * the same seed: shortcuts 100 to a folder, in folders three levels below
 * the root, each file shaped like those Windows writes (CR LF line ends,
 * about 280 bytes), names with spaces. */

#ifndef LINKLOOM_BENCH_TREE_MAKER_H_
#define LINKLOOM_BENCH_TREE_MAKER_H_

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { kShortcutsPerFolder = 100 };

/* What MakeTree made. */
struct TreeSize {
  long shortcuts;
  long folders; /* the folders holding shortcuts */
  long long bytes;
};

/* Makes `count` shortcuts under `root`, which must not exist yet. Returns 0,
 * or -1 after printing why on standard error. */
int MakeTree(const char* root, long count, uint64_t seed, struct TreeSize* size);

/* The text of one shortcut file, drawn from `state`, into `text` (at most
 * `capacity` bytes, 1024 are always enough). Returns its length. */
size_t ShortcutFileText(uint64_t* state, char* text, size_t capacity);

#ifdef __cplusplus
}
#endif

#endif
