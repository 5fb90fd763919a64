/*
 * Points a child's standard error first at /dev/null and then at a pseudo-terminal, checking the
 * answer after each. The child returns an empty string on success, or else names the step that
 * failed.
 */
#include "platform/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "testing/processes.h"

namespace linkloom {
namespace {

// In a child, whose standard error can be put anywhere: a file is no
// terminal, a pseudo-terminal is one.
TEST(TerminalTest, TellsWhetherStandardErrorIsATerminal) {
  EXPECT_EQ(testing::InChild([]() -> std::string {
              const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
              if (null < 0 || ::dup2(null, STDERR_FILENO) < 0) return "cannot use /dev/null";
              if (StandardErrorIsTerminal()) return "/dev/null taken for a terminal";
              // O_NOCTTY keeps the pseudo-terminal from becoming the child's controlling terminal.
              const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
              if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
                return "no pseudo-terminal";
              }
              // The other side opens only after grantpt and unlockpt; this end, not the master,
              // becomes standard error.
              const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
              if (terminal < 0 || ::dup2(terminal, STDERR_FILENO) < 0) return "cannot use it";
              if (!StandardErrorIsTerminal()) return "a pseudo-terminal not taken for one";
              return "";
            }),
            "");
}

}  // namespace
}  // namespace linkloom
