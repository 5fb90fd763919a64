#pragma once

// Child processes for tests: a function run in a forked child, and a
// program run with its output captured. Each is stopped by its process id.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "testing/test_support.h"

namespace linkloom::testing {

// A function run in a forked child, which reports what it found: "" when
// all was well, else a text that says what went wrong. A child still running
// when this object goes is killed.
class ChildProcess {
 public:
  using Body = std::function<std::string()>;
  // A body that calls `ready` once the parent may go on (see WaitUntilReady).
  using BodyWithReady = std::function<std::string(const std::function<void()>& ready)>;

  explicit ChildProcess(const Body& body);
  explicit ChildProcess(const BodyWithReady& body);
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  // Blocks until the child calls `ready`; false when it ended first.
  bool WaitUntilReady();
  // Waits for the child's end and says how it ended: "" when the body gave
  // "", else the body's text and any signal that ended the child, or the
  // exit status of a child that ended without a text.
  std::string Wait();
  // Kills the child and waits for it.
  void Stop();

 private:
  pid_t pid_ = -1;
  int result_fd_ = -1;  // the body's text, to its end
  int ready_fd_ = -1;   // a byte once the body is ready
  std::string ending_;  // how the child ended, once it has
};

// Runs `check` in a child and gives what ChildProcess::Wait gives.
std::string InChild(const ChildProcess::Body& check);

// A program to run: its path and arguments, changes to this process's
// environment for it, what it reads on standard input, the folder it starts
// in ("" for ours), how long it may take before it is killed, and set-up
// done in the child before the program starts (false: it does not start).
// A program run after a set-up is opened before it, so that a set-up that
// gives up rights does not stop it; such a program cannot be a script.
struct ProgramRun {
  std::vector<std::string> command = {};  // the program's path, then its arguments
  EnvironmentChanges environment = {};
  std::string input = {};
  std::string folder = {};
  std::chrono::milliseconds time_limit = std::chrono::minutes(2);
  std::function<bool()> before_start = {};
  // When set, standard output and error both go to this file, made afresh,
  // instead of being captured: for a program left to run in the background.
  std::string output_file = {};
};

struct ProgramResult {
  int exit_code = -1;  // -1 when the program did not exit by itself
  std::string out;
  std::string err;
  std::string ending;  // "" after an exit; else why it did not start or end
};

// A program started in a process group of its own, so that stopping it, or
// its end, also ends whatever it started and left behind. Its output is
// read by Finish only.
class RunningProgram {
 public:
  explicit RunningProgram(const ProgramRun& run);
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  ~RunningProgram();  // stops a program still running

  pid_t pid() const { return pid_; }
  // Whether it could not start or has ended, without waiting.
  bool Ended() const;
  // Reads the program's output until it ends, or kills it once its time
  // limit has passed, and gives what it printed and how it ended.
  ProgramResult Finish();
  // Kills the program and what it started, and waits for it.
  void Stop();

 private:
  void EndGroup();
  void Reap(ProgramResult* result);

  pid_t pid_ = -1;
  int end_fd_ = -1;  // readable once the program has ended
  int out_fd_ = -1;
  int err_fd_ = -1;
  std::chrono::steady_clock::time_point deadline_;
  std::chrono::milliseconds time_limit_;
  std::string start_failure_;
};

// Starts `run` and gives its result once it has ended.
ProgramResult RunProgram(const ProgramRun& run);

// Runs the linkloom executable that LINKLOOM names with `args` (the
// command of `run` is ignored); a test fails when LINKLOOM is not set.
ProgramResult RunLinkloom(const std::vector<std::string>& args, ProgramRun run = {});

}  // namespace linkloom::testing
