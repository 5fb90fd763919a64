#pragma once

// Where `linkloom generate` puts the page. Usually a file, replaced as a
// whole. "-o -" (or /dev/stdout) sends it to standard output, and -o naming
// a character device or a pipe sends it there as to a stream: no ".htm" is
// added and nothing is replaced.

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "cli/command_line.h"
#include "platform/file_system.h"

namespace linkloom {

enum class PageTarget { kFile, kStandardOutput, kStream };

// Where the -o option sends the page; `output` is empty when -o was not
// given.
PageTarget PageTargetOf(const std::optional<std::string>& output);

// The real file system, except that every replacement writes to `stream`
// as the bytes come; Commit flushes it and gives the first failure.
class StreamPageFileSystem : public PosixFileSystem {
 public:
  explicit StreamPageFileSystem(std::ostream& stream) : stream_(stream) {}
  Status BeginReplace(const std::string& path, std::unique_ptr<ReplacementFile>* file) override;

 private:
  std::ostream& stream_;
};

// Calls `write` with the file system the output goes through: `files` for
// a file; for standard output, and for the device or pipe `output` names
// (opened here), one whose replacements write there as the bytes come.
// Returns what `write` returns, or `not_opened` after saying on terminal.err
// why the device or pipe could not be opened.
int WriteThrough(PageTarget target, const std::optional<std::string>& output, FileSystem& files,
                 Terminal terminal, const std::function<int(FileSystem&)>& write,
                 int not_opened = 1);

}  // namespace linkloom
