#include "platform/whole_file.h"

#include <algorithm>

namespace linkloom {

Status FileTooLargeToReadWhole(std::size_t most_bytes) {
  return Status::Error("File too large to read whole (more than " + std::to_string(most_bytes) +
                       " bytes)");
}

Status ReadToEnd(std::size_t expected, std::size_t most_bytes, const ReadSome& read_some,
                 std::string* bytes) {
  // One byte more than expected lets the read that finds the end, or a file
  // that grew meanwhile, show itself.
  bytes->resize(expected + 1);
  std::size_t have = 0;
  for (;;) {
    if (have == bytes->size()) {
      if (have > most_bytes) return FileTooLargeToReadWhole(most_bytes);
      bytes->resize(std::min(have * 2, most_bytes + 1));
    }
    std::size_t read = 0;
    if (Status status = read_some(bytes->data() + have, bytes->size() - have, &read);
        !status.ok()) {
      return status;
    }
    if (read == 0) break;
    have += read;
  }
  bytes->resize(have);
  return Status();
}

}  // namespace linkloom
