/*
 * Fills a process up to its descriptor limit step by step and compares the count of what is left
 * after each step; a step that fails returns a text telling which one it was.
 */
#include "platform/descriptors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "testing/processes.h"

namespace linkloom {
namespace {

// In a child whose limit is 64: the limit reads 64, and each descriptor
// opened is one fewer left, down to none, where a socket cannot be opened
// and says why.
TEST(DescriptorsTest, WhatIsLeftFollowsWhatIsOpenUpToTheLimit) {
  EXPECT_EQ(testing::InChild([]() -> std::string {
              const rlimit limit{64, 64};
              // The limit holds for a whole process, and an unprivileged one cannot raise its hard
              // limit again, hence the child.
              if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return "cannot limit descriptors";
              if (DescriptorLimit() != 64u) return "the limit does not read 64";
              const std::size_t left = DescriptorsLeft();
              if (left == 0 || left >= 64) return "left at the start: " + std::to_string(left);
              const int file = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
              if (DescriptorsLeft() != left - 1) return "one open: " + std::to_string(left);
              int error = 0;
              const int socket = OpenSocket(AF_INET, SOCK_STREAM, 0, &error);
              if (socket < 0 || error != 0) return "no socket with some left";
              if (DescriptorsLeft() != left - 2) return "a socket open";
              if ((::fcntl(socket, F_GETFD) & FD_CLOEXEC) == 0) return "kept on exec";
              std::vector<int> held;
              // dup fails once no number below 64 is free. If 3 descriptors were open at the
              // start, left is 61, and with the file and the socket open 59 copies fit.
              for (int fd; (fd = ::dup(file)) >= 0;) held.push_back(fd);
              if (held.size() != left - 2)
                return "dup stopped early: " + std::to_string(held.size());
              // No descriptor is free to open /proc/self/fd with, so this call takes the other way
              // of counting, which asks about each number.
              if (DescriptorsLeft() != 0)
                return "left when full: " + std::to_string(DescriptorsLeft());
              if (OpenSocket(AF_INET, SOCK_STREAM, 0, &error) != -1 || error != EMFILE) {
                return "a socket past the limit: error " + std::to_string(error);
              }
              return "";
            }),
            "");
}

}  // namespace
}  // namespace linkloom
