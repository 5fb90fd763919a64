// Micro-benchmarks of the two ends of the generation, in MB/s: the shortcut
// reader (ReadShortcutTarget) over files the page cache holds and over files
// held in memory, and the page writer (WritePageLines) into a string.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>

#include "read/shortcut.h"
#include "render/link_list.h"
#include "render/page_lines.h"
#include "testing/test_support.h"
#include "tree_maker.h"

namespace linkloom::bench {
namespace {

constexpr long kShortcuts = 2000;

// The shortcut files of a benchmark tree, made once and read once so that
// the page cache holds them.
struct CachedTree {
  CachedTree() {
    const std::string top = root / "tree";
    TreeSize size;
    if (MakeTree(top.c_str(), kShortcuts, 1, &size) != 0) return;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
      if (entry.is_regular_file()) paths.push_back(entry.path().string());
    }
    std::sort(paths.begin(), paths.end());
    for (const std::string& path : paths) texts[path] = testing::ReadFile(path);
    bytes = size.bytes;
  }

  testing::TempDir root;
  std::vector<std::string> paths;
  std::map<std::string, std::string> texts;
  long long bytes = 0;
};

const CachedTree& Tree() {
  static const CachedTree tree;
  return tree;
}

// Shortcut files held in memory: only ReadLines works, splitting lines as
// PosixFileSystem does.
class MemoryFileSystem : public PosixFileSystem {
 public:
  explicit MemoryFileSystem(const std::map<std::string, std::string>& texts) : texts_(texts) {}

  Status ReadLines(const std::string& path,
                   const std::function<void(std::string_view line)>& on_line) override {
    const auto found = texts_.find(path);
    if (found == texts_.end()) return Status::Error("No such file");
    std::string_view text = found->second;
    while (!text.empty()) {
      const std::size_t end = std::min(text.find_first_of("\r\n"), text.size());
      on_line(text.substr(0, end));
      const bool crlf = end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n';
      text.remove_prefix(std::min(text.size(), end + (crlf ? 2 : 1)));
    }
    return Status();
  }

 private:
  const std::map<std::string, std::string>& texts_;
};

void ReadEveryShortcut(benchmark::State& state, FileSystem& fs) {
  const CachedTree& tree = Tree();
  if (tree.paths.size() != kShortcuts) state.SkipWithError("the tree could not be made");
  for (auto _ : state) {
    for (const std::string& path : tree.paths) {
      ShortcutText text = ReadShortcutTarget(fs, path);
      if (text.target.empty()) state.SkipWithError("a shortcut without its target");
      benchmark::DoNotOptimize(text);
    }
  }
  state.SetBytesProcessed(state.iterations() * tree.bytes);
}

void BM_ReadShortcutTarget_PageCache(benchmark::State& state) {
  PosixFileSystem fs;
  ReadEveryShortcut(state, fs);
}
BENCHMARK(BM_ReadShortcutTarget_PageCache);

void BM_ReadShortcutTarget_Memory(benchmark::State& state) {
  MemoryFileSystem fs(Tree().texts);
  ReadEveryShortcut(state, fs);
}
BENCHMARK(BM_ReadShortcutTarget_Memory);

// A link list like a benchmark tree's: a section before every 100 links.
// The list views the texts, which `texts` keeps.
LinkList MakeLinks(long links, std::deque<std::string>* texts) {
  LinkList list;
  for (long k = 0; k < links; ++k) {
    if (k % kShortcutsPerFolder == 0) {
      list.Append(EntryKind::kSection, " ",
                  texts->emplace_back("Shelf " + std::to_string(k / kShortcutsPerFolder)));
    }
    const std::string& target = texts->emplace_back("https://harbour-walnut.example/summit/meadow" +
                                                    std::to_string(k % 1000) + ".html");
    list.Append(EntryKind::kLink,
                texts->emplace_back("Site " + std::to_string(100000 + k) + " ember alpine"),
                target);
  }
  return list;
}

// Argument 0: plain links; 1: the index of sections and the two-column table.
void BM_WritePageLines(benchmark::State& state) {
  std::deque<std::string> texts;
  const LinkList links = MakeLinks(10000, &texts);
  PageOptions options;
  options.title = "Links";
  options.index = options.table = state.range(0) == 1;
  std::string page;
  for (auto _ : state) {
    page.clear();
    WritePageLines(options, links, "12/13/26 14:05:09",
                   [&page](std::string_view bytes) { page.append(bytes); });
    benchmark::DoNotOptimize(page.data());
  }
  if (page.find("meadow999.html") == std::string::npos) state.SkipWithError("links missing");
  state.SetBytesProcessed(state.iterations() * static_cast<long long>(page.size()));
}
BENCHMARK(BM_WritePageLines)->Arg(0)->Arg(1);

}  // namespace
}  // namespace linkloom::bench

BENCHMARK_MAIN();
