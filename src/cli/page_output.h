#pragma once

// Where a command's output goes. Usually a file, replaced as a whole. "-o -"
// (or /dev/stdout) sends it to standard output, and -o naming a character
// device or a pipe sends it there as to a stream: no ".htm" is added and
// nothing is replaced. Renderers write to any of them alike.

#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "platform/file_system.h"
#include "platform/status.h"
#include "render/render.h"

namespace linkloom {

enum class PageTarget { kFile, kStandardOutput, kStream };

// Where the -o option sends the output; `output` is empty when -o was not
// given.
PageTarget PageTargetOf(const std::optional<std::string>& output);

// An output opened before anything is rendered into it, so that one that
// cannot be written stops a command before its work.
class Output {
 public:
  virtual ~Output() = default;
  // Takes the bytes, in order; a failure is kept for Commit.
  virtual void Write(std::string_view bytes) = 0;
  // Completes the output: a file is put in place of the old one, a stream
  // flushed. Returns the first failure; a file not put in place leaves the
  // old one as it was.
  virtual Status Commit() = 0;

  ByteSink Sink() {
    return [this](std::string_view bytes) { Write(bytes); };
  }
};

// Opens the output `target` names: the file at `path` (absolute) through
// `fs`, standard output `out`, or the device or pipe at `path`. On failure
// *output is null.
Status OpenOutput(PageTarget target, const std::string& path, FileSystem& fs, std::ostream& out,
                  std::unique_ptr<Output>* output);

// Opens the output `target` names, renders into it and completes it.
Status WriteOutput(PageTarget target, const std::string& path, FileSystem& fs, std::ostream& out,
                   const Rendering& render);

}  // namespace linkloom
