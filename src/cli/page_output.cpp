/*
 * Sends a rendering either to a ReplacementFile or straight to a stream. OpenOutput builds the
 * Output for the target that PageTargetOf chose, and WriteOutput renders into its sink and then
 * commits. Write returns no status, so a stream's write error is held until Commit reports it.
 */
#include "cli/page_output.h"

#include <cerrno>
#include <fstream>

#include "platform/paths.h"

namespace linkloom {
namespace {

// A file written in place of another as a whole.
class FileOutput : public Output {
 public:
  explicit FileOutput(std::unique_ptr<ReplacementFile> file) : file_(std::move(file)) {}
  void Write(std::string_view bytes) override { file_->Write(bytes); }
  Status Commit() override { return file_->Commit(); }

 private:
  std::unique_ptr<ReplacementFile> file_;
};

// A stream written as the bytes come: standard output, or a device or pipe
// this output opened and owns.
class StreamOutput : public Output {
 public:
  explicit StreamOutput(std::ostream& stream) : stream_(stream) {}
  // The reference is bound before the pointer moves because stream_ is declared before owned_;
  // swapping the two members would dereference an emptied pointer.
  explicit StreamOutput(std::unique_ptr<std::ofstream> owned)
      : stream_(*owned), owned_(std::move(owned)) {}

  void Write(std::string_view bytes) override {
    // Bytes after a failure are dropped, so error_ keeps the first cause.
    if (error_ != 0) return;
    errno = 0;
    if (!stream_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) Fail();
  }

  Status Commit() override {
    // Buffered bytes may fail only when flushed, so a full disk can first show here.
    if (error_ == 0) {
      errno = 0;
      if (!stream_.flush()) Fail();
    }
    return error_ == 0 ? Status() : Status::FromErrno(error_);
  }

 private:
  // A stream can fail without setting errno; EIO then keeps error_ nonzero, which is what marks
  // the failure.
  void Fail() { error_ = errno != 0 ? errno : EIO; }

  std::ostream& stream_;
  std::unique_ptr<std::ofstream> owned_;
  int error_ = 0;
};

}  // namespace

PageTarget PageTargetOf(const std::optional<std::string>& output) {
  if (!output) return PageTarget::kFile;
  // Tested before IsDeviceOrPipe, so "/dev/stdout" shares the caller's stream instead of being
  // opened a second time.
  if (*output == "-" || *output == "/dev/stdout") return PageTarget::kStandardOutput;
  return IsDeviceOrPipe(*output) ? PageTarget::kStream : PageTarget::kFile;
}

Status OpenOutput(PageTarget target, const std::string& path, FileSystem& fs, std::ostream& out,
                  std::unique_ptr<Output>* output) {
  // A failed open thus leaves the caller with a null output, not an earlier one.
  output->reset();
  switch (target) {
    case PageTarget::kStandardOutput:
      *output = std::make_unique<StreamOutput>(out);
      return Status();
    case PageTarget::kStream: {
      errno = 0;
      auto stream = std::make_unique<std::ofstream>(path, std::ios::binary);
      if (!*stream) return Status::FromErrno(errno != 0 ? errno : EIO);
      *output = std::make_unique<StreamOutput>(std::move(stream));
      return Status();
    }
    case PageTarget::kFile:
      break;
  }
  std::unique_ptr<ReplacementFile> file;
  if (Status begun = fs.BeginReplace(path, &file); !begun.ok()) return begun;
  *output = std::make_unique<FileOutput>(std::move(file));
  return Status();
}

Status WriteOutput(PageTarget target, const std::string& path, FileSystem& fs, std::ostream& out,
                   const Rendering& render) {
  std::unique_ptr<Output> output;
  if (Status opened = OpenOutput(target, path, fs, out, &output); !opened.ok()) return opened;
  render(output->Sink());
  return output->Commit();
}

}  // namespace linkloom
