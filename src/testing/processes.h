#pragma once

// Child processes for tests: a program run with its output captured, on
// every system (processes_posix.cpp, processes_win32.cpp), and on POSIX
// systems also a function run in a forked child. Each is stopped by its
// process id (on Windows, by its handle).

#ifndef _WIN32
#include <sys/types.h>
#endif

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "testing/test_support.h"

namespace linkloom::testing {

#ifdef _WIN32
using ProcessId = unsigned long;  // a DWORD
#else
using ProcessId = pid_t;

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
#endif

// A program to run: its path and arguments, changes to this process's
// environment for it, what it reads on standard input, the folder it starts
// in ("" for ours), how long it may take before it is killed, and (POSIX
// systems only) set-up done in the child before the program starts (false:
// it does not start). A program run after a set-up is opened before it, so
// that a set-up that gives up rights does not stop it; such a program cannot
// be a script. On Windows the command line is quoted so that the program's
// CommandLineToArgvW gives back `command` exactly, and the program's path
// is taken as it is, without a search of PATH.
struct ProgramRun {
  std::vector<std::string> command = {};  // the program's path, then its arguments
  EnvironmentChanges environment = {};
  std::string input = {};
  std::string folder = {};
  std::chrono::milliseconds time_limit = std::chrono::minutes(2);
#ifndef _WIN32
  std::function<bool()> before_start = {};
#endif
  // When set, standard output and error both go to this file, made afresh,
  // instead of being captured: for a program left to run in the background.
  std::string output_file = {};
};

// Windows gives every ending an exit code, also TerminateProcess's; one that
// this file's own stopping gave is not reported as an exit.
struct ProgramResult {
  int exit_code = -1;  // -1 when the program did not exit by itself
  std::string out;
  std::string err;
  std::string ending;  // "" after an exit; else why it did not start or end
};

// A program started in a process group of its own (on Windows, a job
// object, and a console of its own that shows no window), so that stopping
// it, or its end, also ends whatever it started and left behind. Its output
// is read by Finish only.
class RunningProgram {
 public:
  explicit RunningProgram(const ProgramRun& run);
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  ~RunningProgram();  // stops a program still running

  ProcessId pid() const { return pid_; }
  // Whether it could not start or has ended, without waiting.
  bool Ended() const;
  // Ctrl+C for the program and what it started: SIGINT to its process group
  // on POSIX systems; on Windows a CTRL_C_EVENT on the program's console,
  // which this process attaches to for the moment it takes (and whose event
  // it takes as handled itself). False when it could not be sent.
  bool Interrupt();
  // Reads the program's output until it ends, or kills it once its time
  // limit has passed, and gives what it printed and how it ended.
  ProgramResult Finish();
  // Kills the program and what it started, and waits for it.
  void Stop();

 private:
  void EndGroup();
  void Reap(ProgramResult* result);

#ifdef _WIN32
  ProcessId pid_ = 0;
  void* process_ = nullptr;  // HANDLEs, null when there is none
  void* job_ = nullptr;
  void* out_ = nullptr;  // the reading ends of the output pipes, opened for overlapped reads
  void* err_ = nullptr;
#else
  pid_t pid_ = -1;
  int end_fd_ = -1;  // readable once the program has ended
  int out_fd_ = -1;
  int err_fd_ = -1;
#endif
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
