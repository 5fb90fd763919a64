/*
 * Checks on POSIX systems how forked children and started programs report their ends. The expected
 * texts are compared whole, so they must change together with the wording in processes_posix.cpp.
 * Children run lambdas and are read through InChild, or through WaitUntilReady, Stop and Wait
 * where the order of events matters. The last test takes a helper's process id out of the run's
 * output, to see that the helper does not outlive it.
 */
#include "testing/processes.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "testing/fault_support.h"

namespace linkloom::testing {
namespace {

TEST(ChildProcessTest, SaysHowTheChildEnded) {
  struct Row {
    const char* what;
    ChildProcess::Body body;
    std::string ending;
  };
  // A body that returns a text makes the child exit with 1, but Wait adds the status only when no
  // text came. The _exit(3) row sends none, so its status is what shows.
  const Row rows[] = {
      {"all well", [] { return ""; }, ""},
      {"a problem found", [] { return "the value was lost"; }, "the value was lost"},
      {"an exception", []() -> std::string { throw std::runtime_error("no store"); },
       "exception: no store"},
      {"an exit", []() -> std::string { ::_exit(3); }, "child exited with 3"},
      {"a signal",
       []() -> std::string {
         ::raise(SIGKILL);
         return "";
       },
       "child killed by signal 9"},
  };
  for (const Row& row : rows) EXPECT_EQ(InChild(row.body), row.ending) << row.what;
}

TEST(ChildProcessTest, TheParentGoesOnOnceTheChildIsReadyAndStopsItByItsId) {
  ChildProcess child([](const std::function<void()>& ready) {
    ready();
    ::pause();  // until killed
    return "";
  });
  ASSERT_TRUE(child.WaitUntilReady());
  EXPECT_EQ(::kill(child.pid(), 0), 0);
  child.Stop();
  // Stop has already reaped the child, so this gives the ending kept from then.
  EXPECT_EQ(child.Wait(), "child killed by signal 9");

  ChildProcess never_ready([](const std::function<void()>&) { return "gave up"; });
  // The child's end closes the last writing end of the ready pipe, so the read gives 0 bytes
  // instead of 1.
  EXPECT_FALSE(never_ready.WaitUntilReady());
  EXPECT_EQ(never_ready.Wait(), "gave up");
}

TEST(RunProgramTest, GivesTheProgramItsArgumentsEnvironmentInputAndFolder) {
  TempDir dir;
  const ScopedEnvironment environment({{"LINKLOOM_TEST_GONE", "here"}});
  // With sh -c, the argument after the script becomes $0. The form ${NAME-unset} tells a removed
  // variable from an empty one, which would print nothing.
  const ProgramResult run = RunProgram(
      {.command = {"/bin/sh", "-c",
                   "echo \"$0 ${LINKLOOM_TEST_SET} ${LINKLOOM_TEST_GONE-unset} $(pwd)\"; "
                   "cat >&2; exit 7",
                   "first argument"},
       .environment = {{"LINKLOOM_TEST_SET", "set"}, {"LINKLOOM_TEST_GONE", std::nullopt}},
       .input = "read from\nstandard input\n",
       .folder = dir.path()});
  EXPECT_EQ(run.exit_code, 7);
  EXPECT_EQ(run.out, "first argument set unset " + dir.path() + "\n");
  EXPECT_EQ(run.err, "read from\nstandard input\n");
  EXPECT_EQ(run.ending, "");
}

TEST(RunProgramTest, SaysWhyAProgramDidNotStart) {
  TempDir dir;
  struct Row {
    ProgramRun run;
    std::string ending;
  };
  // The rows fail at execve, chdir and the set-up in turn. The last has no system error text
  // because errno is cleared before the set-up runs.
  const Row rows[] = {
      {{.command = {dir / "none"}}, dir / "none" + ": cannot run it: No such file or directory"},
      {{.command = {"/bin/true"}, .folder = dir / "none"},
       "/bin/true: cannot enter its folder: No such file or directory"},
      {{.command = {"/bin/true"}, .before_start = [] { return false; }},
       "/bin/true: its set-up failed"},
  };
  for (const Row& row : rows) {
    const ProgramResult result = RunProgram(row.run);
    EXPECT_EQ(result.ending, row.ending);
    EXPECT_EQ(result.exit_code, -1) << row.ending;
  }
}

TEST(RunProgramTest, ASetUpThatGivesUpTheRightToReachTheProgramStillStartsIt) {
  if (!IsRoot()) GTEST_SKIP() << "needs root to act as another user";
  TempDir dir;  // only its owner may enter it
  std::filesystem::copy_file("/bin/true", dir / "true");
  const ProgramResult run =
      RunProgram({.command = {dir / "true"}, .before_start = [] { return BecomeNobodyIfRoot(); }});
  EXPECT_EQ(run.ending, "");
  EXPECT_EQ(run.exit_code, 0);
}

// Whether the process `pid` ends within ten seconds, or has ended already.
bool EndsSoon(pid_t pid) {
  const int end = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  // ESRCH means the process has ended and been reaped already.
  if (end < 0) return errno == ESRCH;
  pollfd ended = {end, POLLIN, 0};
  const bool ends = ::poll(&ended, 1, 10000) == 1;
  ::close(end);
  return ends;
}

// The program starts a helper that would print late; it reports the
// helper's id first.
TEST(RunProgramTest, EndsWithWhatTheProgramLeftRunning) {
  // The helper inherits the output pipes, so a run that waited for their ends would last the whole
  // 60 seconds.
  const char* script = "sleep 60 & echo $!; ";
  struct Row {
    const char* what;
    std::string then;
    std::chrono::milliseconds time_limit;
    int exit_code;
    std::string ending;
  };
  // The 50 second limit is below the helper's 60, so waiting for the helper would show as a
  // time-out in the first row.
  const Row rows[] = {
      {"the program ends", "exit 4", std::chrono::seconds(50), 4, ""},
      {"the time limit ends it", "wait", std::chrono::milliseconds(300), -1,
       "killed after its time limit of 300 ms"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const ProgramResult run =
        RunProgram({.command = {"/bin/sh", "-c", script + row.then}, .time_limit = row.time_limit});
    EXPECT_EQ(run.exit_code, row.exit_code);
    EXPECT_EQ(run.ending, row.ending);
    EXPECT_TRUE(EndsSoon(std::stoi(run.out))) << run.out;
  }
}

}  // namespace
}  // namespace linkloom::testing
