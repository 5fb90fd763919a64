#include "platform/signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "platform/wake.h"
#include "testing/processes.h"

namespace linkloom {
namespace {

using std::chrono::milliseconds;

// In a child of one thread, so that no other thread takes the signal: each
// signal sent to the process wakes its kind's handle and not the other
// kind's, without ending the process; drained, the handle waits again. A
// blocked signal sent to the process itself is pending before kill returns,
// so no wait needs any time.
TEST(SignalsTest, ASignalSentToTheProcessWakesItsKindsHandle) {
  struct Row {
    const char* name;
    int signal;
    std::size_t woken;  // 0 stop, 1 reload
  };
  for (const Row& row :
       {Row{"SIGINT", SIGINT, 0}, Row{"SIGTERM", SIGTERM, 0}, Row{"SIGHUP", SIGHUP, 1}}) {
    EXPECT_EQ(testing::InChild([&]() -> std::string {
                SignalWake stop, reload;
                if (const Status s = stop.Open(SignalKind::kStop); !s.ok()) return s.reason();
                if (const Status s = reload.Open(SignalKind::kReload); !s.ok()) return s.reason();
                const std::vector<WakeHandle> both = {stop.handle(), reload.handle()};
                if (WaitForWake(both, milliseconds(0))) return "ready before any signal";
                if (::kill(::getpid(), row.signal) != 0) return "cannot send the signal";
                const std::optional<std::size_t> woken = WaitForWake(both, milliseconds(0));
                if (woken != row.woken) return "woken: " + std::to_string(woken.value_or(9));
                DrainWake(both[row.woken]);
                if (WaitForWake(both, milliseconds(0))) return "still ready once drained";
                return "";
              }),
              "")
        << row.name;
  }
}

// The first ready handle of several is the one named; a writing end closed
// makes its handle ready too.
TEST(SignalsTest, AWaitNamesTheFirstReadyHandle) {
  int first[2], second[2];
  ASSERT_EQ(::pipe(first), 0);
  ASSERT_EQ(::pipe(second), 0);
  const std::vector<WakeHandle> handles = {first[0], second[0]};
  EXPECT_EQ(WaitForWake(handles, milliseconds(0)), std::nullopt);
  ASSERT_EQ(::write(second[1], "x", 1), 1);
  EXPECT_EQ(WaitForWake(handles, milliseconds(0)), 1u);
  ASSERT_EQ(::write(first[1], "xy", 2), 2);
  EXPECT_EQ(WaitForWake(handles, milliseconds(0)), 0u);
  DrainWake(first[0]);
  DrainWake(second[0]);
  EXPECT_EQ(WaitForWake(handles, milliseconds(0)), std::nullopt);
  ::close(first[1]);
  EXPECT_EQ(WaitForWake(handles, milliseconds(0)), 0u);
  for (const int fd : {first[0], second[0], second[1]}) ::close(fd);
}

// Ctrl+C is caught while a catcher lives, and what handled it before (here:
// ignoring it) is back once the catcher goes.
TEST(SignalsTest, AnInterruptIsCaughtWhileTheCatcherLives) {
  EXPECT_EQ(testing::InChild([]() -> std::string {
              std::signal(SIGINT, SIG_IGN);
              {
                const InterruptCatcher catcher;
                if (catcher.interrupted()) return "interrupted at the start";
                if (std::raise(SIGINT) != 0) return "cannot raise SIGINT";
                if (!catcher.interrupted()) return "Ctrl+C not seen";
              }
              struct sigaction now = {};
              if (::sigaction(SIGINT, nullptr, &now) != 0 || now.sa_handler != SIG_IGN) {
                return "the handling before is not back";
              }
              const InterruptCatcher again;
              if (again.interrupted()) return "a new catcher starts interrupted";
              return "";
            }),
            "");
}

}  // namespace
}  // namespace linkloom
