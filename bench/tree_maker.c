/*
 * Builds a reproducible tree of shortcut files from one seed. MakeTree works out how many leaf
 * folders it needs and how they branch, then makes each leaf's path and fills it with files. One
 * generator state runs through the folder names, file names and texts in turn, so adding, dropping
 * or moving a draw changes everything drawn later. The first failure stops the work and leaves
 * what was already made.
 */
#include "tree_maker.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

static const char* const kWords[] = {
    "alpine",  "harbour", "granite", "meadow", "cobalt",    "lantern", "orchard", "quarry",
    "saffron", "thistle", "willow",  "ember",  "falcon",    "juniper", "marble",  "nettle",
    "pebble",  "summit",  "tundra",  "violet", "riverbank", "walnut",  "yonder",  "zephyr",
};
enum { kWordCount = sizeof kWords / sizeof kWords[0] };

/* splitmix64: small, fast, and the same everywhere. */
static uint64_t Next(uint64_t* state) {
  uint64_t z = (*state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

static const char* Word(uint64_t* state) { return kWords[Next(state) % kWordCount]; }

size_t ShortcutFileText(uint64_t* state, char* text, size_t capacity) {
  /* One draw per statement: the order of a call's arguments is unspecified. */
  const char* scheme = Next(state) % 4 ? "https" : "http";
  const char* host = Word(state);
  const char* domain = Word(state);
  const char* folder = Word(state);
  const char* page = Word(state);
  const unsigned number = (unsigned)(Next(state) % 1000);
  const unsigned icon_index = (unsigned)(Next(state) % 4);
  char url[160];
  snprintf(url, sizeof url, "%s://%s-%s.example/%s/%s%u.html", scheme, host, domain, folder, page,
           number);
  const int length = snprintf(text, capacity,
                              "[DEFAULT]\r\n"
                              "BASEURL=%s\r\n"
                              "[{000214A0-0000-0000-C000-000000000046}]\r\n"
                              "Prop3=19,11\r\n"
                              "[InternetShortcut]\r\n"
                              "IDList=\r\n"
                              "URL=%s\r\n"
                              "IconFile=C:\\Users\\Public\\Favicons\\%s.ico\r\n"
                              "IconIndex=%u\r\n"
                              "HotKey=0\r\n",
                              url, url, host, icon_index);
  /* snprintf returns the length the whole text would have had, so for a text that was cut off the
     result is what fitted, without the terminating null. */
  return length < 0 ? 0 : (size_t)length < capacity ? (size_t)length : capacity - 1;
}

static int MakeFolder(const char* path) {
  /* An existing folder counts as success because leaves that share a Topic or Group folder ask for
     it again. */
  if (mkdir(path, 0777) == 0 || errno == EEXIST) return 0;
  fprintf(stderr, "make_tree: cannot make %s: %s\n", path, strerror(errno));
  return -1;
}

static int WriteFile(const char* path, const char* text, size_t length) {
  FILE* file = fopen(path, "wb");
  if (file != NULL && fwrite(text, 1, length, file) == length && fclose(file) == 0) return 0;
  fprintf(stderr, "make_tree: cannot write %s: %s\n", path, strerror(errno));
  if (file != NULL) fclose(file);
  return -1;
}

/* The smallest branching factor b with b * b * b >= leaves. */
static long Branching(long leaves) {
  /* For 28 leaves b goes to 4, as 3 * 3 * 3 = 27 is too few. It starts at 1, so MakeLeafFolder
     never divides by zero. */
  long b = 1;
  while (b * b * b < leaves) ++b;
  return b;
}

/* Makes the three folders down to leaf folder `leaf` under `root` into
 * `path`; returns the length of the path, or -1. */
static int MakeLeafFolder(const char* root, long leaf, long b, uint64_t* state, char* path,
                          size_t capacity) {
  /* The leaf number written as three digits in base b: with b = 4, leaf 27 = 1 * 16 + 2 * 4 + 3
     gives top 1, middle 2, bottom 3. */
  const long top = leaf / (b * b), middle = leaf / b % b, bottom = leaf % b;
  /* The word follows from `top` instead of a draw, so that every leaf below this folder builds the
     same name. The shelf's word can be drawn, since each shelf is made once. */
  int n = snprintf(path, capacity, "%s/Topic %02ld %s", root, top, kWords[top % kWordCount]);
  if (MakeFolder(path) != 0) return -1;
  n += snprintf(path + n, capacity - n, "/Group %02ld", middle);
  if (MakeFolder(path) != 0) return -1;
  const char* shelf = Word(state);
  n += snprintf(path + n, capacity - n, "/Shelf %02ld %s", bottom, shelf);
  return MakeFolder(path) == 0 ? n : -1;
}

int MakeTree(const char* root, long count, uint64_t seed, struct TreeSize* size) {
  /* Unlike MakeFolder, this refuses an existing folder, so that older files never mix with the new
     tree. */
  if (mkdir(root, 0777) != 0) {
    fprintf(stderr, "make_tree: cannot make %s: %s\n", root, strerror(errno));
    return -1;
  }
  uint64_t state = seed;
  /* Rounded up: 250 shortcuts need 3 folders, the last holding 50. */
  const long leaves = (count + kShortcutsPerFolder - 1) / kShortcutsPerFolder;
  const long b = Branching(leaves);
  size->shortcuts = count;
  size->folders = leaves;
  size->bytes = 0;
  char path[4096], text[1024];
  /* `made` runs on across folders and numbers the files, so names stay distinct even when the
     words repeat. */
  for (long leaf = 0, made = 0; leaf < leaves; ++leaf) {
    const int n = MakeLeafFolder(root, leaf, b, &state, path, sizeof path);
    if (n < 0) return -1;
    for (int k = 0; k < kShortcutsPerFolder && made < count; ++k, ++made) {
      const char* first = Word(&state);
      const char* second = Word(&state);
      /* Written at offset n, over the previous file's name, which keeps the leaf folder's path in
         front. */
      snprintf(path + n, sizeof path - n, "/Site %06ld %s %s.url", made, first, second);
      const size_t length = ShortcutFileText(&state, text, sizeof text);
      if (WriteFile(path, text, length) != 0) return -1;
      size->bytes += (long long)length;
    }
  }
  return 0;
}
