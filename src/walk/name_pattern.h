#pragma once

// The shell patterns of --exclude: what a pattern matches, and whether an
// entry of the walk is left out by a list of them. Written here rather than
// taken from the C library, which Windows lacks, so that both systems match
// alike.

#include <string>
#include <string_view>
#include <vector>

namespace linkloom {

// Whether `text` matches the shell pattern `pattern`. "*" stands for any run
// of characters (none too), "?" for one character, "[...]" for one
// character of a set: single characters and ranges ("a-z"), all those not
// in it when it starts with "!", a "]" first standing for itself; a "["
// without its "]" stands for itself, as does every other character (there
// is no escape character: "[*]" matches a "*"). ASCII letters match without
// case; a character is a whole UTF-8 sequence, or a byte that starts none.
// "/" separates names: it matches only itself, and nothing else matches it,
// so a pattern matches only a path of as many names as it has.
bool MatchesPattern(std::string_view pattern, std::string_view text);

// Whether any of `patterns` matches the entry at `relative_path` (its names
// from the scanned folder's down to its own, "/" between them) or its last
// name alone.
bool MatchesAnyPattern(const std::vector<std::string>& patterns, std::string_view relative_path);

// Patterns as they are stored: one a line, LF between them.
std::string PatternLines(const std::vector<std::string>& patterns);
// The patterns of stored lines (LF or CR LF between them), empty lines left
// out.
std::vector<std::string> PatternsOfLines(std::string_view lines);

}  // namespace linkloom
