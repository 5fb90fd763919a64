#pragma once

// The options of the commands that scan which choose what the walk takes
// and in which order it comes: --sort, --exclude and --max-depth, and their
// choice from the command line over the stored Sort, Exclude and MaxDepth.

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "walk/link_order.h"

namespace CLI {
class App;
}  // namespace CLI

namespace linkloom {

// Adds `--sort name|newest|oldest` to `command`; the order given goes to
// `sort`. Any other word is a usage error.
void AddSortOption(CLI::App& command, std::optional<LinkOrder>& sort);

// Adds `--exclude PATTERN` to `command`, which may be given any number of
// times: the patterns go to `patterns` in the order given, an empty one
// left out (so that --exclude '' alone gives none). A pattern holding a
// line break is a usage error.
void AddExcludeOption(CLI::App& command, std::optional<std::vector<std::string>>& patterns);

// Adds `--max-depth N` to `command`: a whole number from 0 to kMostDepth;
// anything else is a usage error.
void AddMaxDepthOption(CLI::App& command, std::optional<std::size_t>& depth);

// The order a run puts each folder's shortcuts in: the one `given`, else
// the stored Sort, else name order (after a note for a stored value that
// cannot be used).
LinkOrder ChooseSort(const std::optional<LinkOrder>& given, const StoredSettings& stored,
                     std::ostream& err);

// The patterns a run leaves out: those `given`, else the stored Exclude,
// else none (after a note for a stored value that cannot be read).
std::vector<std::string> ChooseExclude(const std::optional<std::vector<std::string>>& given,
                                       const StoredSettings& stored, std::ostream& err);

// --max-depth given with --subdirs or --no-subdirs, which say the depth
// too: says so on `err` and returns kExitUsage; otherwise 0.
int RefuseDepthWithSubdirs(std::optional<bool> subdirs, std::optional<std::size_t> depth,
                           std::ostream& err);

// The subfolder switch as the command line gives it: --subdirs or
// --no-subdirs, else what --max-depth says (subfolders for a depth above
// 0), else nothing.
std::optional<bool> GivenSubfolders(std::optional<bool> subdirs, std::optional<std::size_t> depth);

// How far down a run with subfolders goes: the depth given when above 0;
// none (the whole tree) with --subdirs; else (--no-subdirs or depth 0
// among them, which only turn the subfolders off) the stored MaxDepth: none
// when it is empty, and after a note when it is no depth.
std::optional<std::size_t> ChooseMaxDepth(std::optional<bool> subdirs,
                                          std::optional<std::size_t> depth,
                                          const StoredSettings& stored, std::ostream& err);

// The stored MaxDepth text of `depth`: its digits, or empty for none.
std::string MaxDepthText(std::optional<std::size_t> depth);

}  // namespace linkloom
