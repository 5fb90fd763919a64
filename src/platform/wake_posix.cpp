/*
 * Waits on descriptors with poll and empties a ready one with a single read.
 */
#include <poll.h>
#include <unistd.h>

#include "platform/wake.h"

namespace linkloom {

std::optional<std::size_t> WaitForWake(const std::vector<WakeHandle>& handles,
                                       std::chrono::milliseconds timeout) {
  std::vector<pollfd> fds;
  for (const WakeHandle handle : handles) fds.push_back({static_cast<int>(handle), POLLIN, 0});
  if (::poll(fds.data(), fds.size(), static_cast<int>(timeout.count())) <= 0) return std::nullopt;
  for (std::size_t i = 0; i < fds.size(); ++i) {
    // Hang-ups and errors count too, as poll reports them beside the POLLIN asked for.
    if (fds[i].revents != 0) return i;
  }
  return std::nullopt;
}

void DrainWake(WakeHandle handle) {
  char drained[4096];  // whole signalfd records, or a pipe's bytes
  // A pipe holding 5000 bytes stays ready, with 904 left.
  [[maybe_unused]] const ssize_t read = ::read(static_cast<int>(handle), drained, sizeof drained);
}

}  // namespace linkloom
