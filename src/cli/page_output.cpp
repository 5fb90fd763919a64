#include "cli/page_output.h"

#include <cerrno>
#include <fstream>

#include "cli/command_support.h"
#include "cli/terminal_text.h"
#include "platform/paths.h"

namespace linkloom {
namespace {

class StreamPage : public ReplacementFile {
 public:
  explicit StreamPage(std::ostream& stream) : stream_(stream) {}

  void Write(std::string_view bytes) override {
    if (error_ != 0) return;
    errno = 0;
    if (!stream_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) Fail();
  }

  Status Commit() override {
    if (error_ == 0) {
      errno = 0;
      if (!stream_.flush()) Fail();
    }
    return error_ == 0 ? Status() : Status::FromErrno(error_);
  }

 private:
  void Fail() { error_ = errno != 0 ? errno : EIO; }

  std::ostream& stream_;
  int error_ = 0;
};

}  // namespace

PageTarget PageTargetOf(const std::optional<std::string>& output) {
  if (!output) return PageTarget::kFile;
  if (*output == "-" || *output == "/dev/stdout") return PageTarget::kStandardOutput;
  return IsDeviceOrPipe(*output) ? PageTarget::kStream : PageTarget::kFile;
}

Status StreamPageFileSystem::BeginReplace(const std::string&,
                                          std::unique_ptr<ReplacementFile>* file) {
  *file = std::make_unique<StreamPage>(stream_);
  return Status();
}

int WriteThrough(PageTarget target, const std::optional<std::string>& output, FileSystem& files,
                 Terminal terminal, const std::function<int(FileSystem&)>& write, int not_opened) {
  if (target == PageTarget::kFile) return write(files);
  if (target == PageTarget::kStandardOutput) {
    StreamPageFileSystem to_output(terminal.out);
    return write(to_output);
  }
  errno = 0;
  std::ofstream stream(*output, std::ios::binary);
  if (!stream) {
    terminal.err << "linkloom: cannot write " << Escaped(Absolute(*output)) << ": "
                 << Status::FromErrno(errno != 0 ? errno : EIO).reason() << '\n';
    return not_opened;
  }
  StreamPageFileSystem to_stream(stream);
  return write(to_stream);
}

}  // namespace linkloom
