// Programs and forked children on POSIX systems: a program is started with
// fork and execve in a process group of its own, and watched through a
// pidfd.

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>

#include "testing/processes.h"

extern char** environ;

namespace linkloom::testing {
namespace {

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Appends what `fd` holds now to `text`; false once it is at its end.
bool ReadAvailable(int fd, std::string* text) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text->append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return n < 0 && errno == EAGAIN;
    }
  }
}

std::string ReadToEnd(int fd) {
  std::string text;
  while (ReadAvailable(fd, &text)) {
  }
  return text;
}

void Close(int* fd) {
  if (*fd >= 0) ::close(*fd);
  *fd = -1;
}

bool OpenPipe(int fds[2]) { return ::pipe2(fds, O_CLOEXEC) == 0; }

void ClosePipe(int fds[2]) {
  Close(&fds[0]);
  Close(&fds[1]);
}

int WaitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

std::string ErrorText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

ChildProcess::ChildProcess(const Body& body)
    : ChildProcess([&body](const std::function<void()>&) { return body(); }) {}

ChildProcess::ChildProcess(const BodyWithReady& body) {
  int result[2], ready[2];
  if (!OpenPipe(result)) {
    ending_ = ErrorText("pipe");
    return;
  }
  if (!OpenPipe(ready)) {
    ending_ = ErrorText("pipe");
    ClosePipe(result);
    return;
  }
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(result[0]);
    ::close(ready[0]);
    std::string found;
    try {
      found = body([fd = ready[1]] { WriteAll(fd, "R"); });
    } catch (const std::exception& e) {
      found = std::string("exception: ") + e.what();
    }
    WriteAll(result[1], found);
    ::_exit(found.empty() ? 0 : 1);
  }
  Close(&result[1]);
  Close(&ready[1]);
  if (pid_ < 0) {
    ending_ = ErrorText("fork");
    ClosePipe(result);
    ClosePipe(ready);
  }
  result_fd_ = result[0];
  ready_fd_ = ready[0];
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(other.pid_),
      result_fd_(other.result_fd_),
      ready_fd_(other.ready_fd_),
      ending_(std::move(other.ending_)) {
  other.pid_ = -1;
  other.result_fd_ = other.ready_fd_ = -1;
}

ChildProcess::~ChildProcess() {
  Stop();
  Close(&ready_fd_);
}

bool ChildProcess::WaitUntilReady() {
  char byte = 0;
  ssize_t n;
  while ((n = ::read(ready_fd_, &byte, 1)) < 0 && errno == EINTR) {
  }
  return n == 1;
}

std::string ChildProcess::Wait() {
  if (pid_ <= 0) return ending_;
  ending_ = ReadToEnd(result_fd_);
  Close(&result_fd_);
  const int status = WaitFor(pid_);
  pid_ = -1;
  if (WIFSIGNALED(status)) {
    ending_ += "child killed by signal " + std::to_string(WTERMSIG(status));
  } else if (WEXITSTATUS(status) != 0 && ending_.empty()) {
    ending_ = "child exited with " + std::to_string(WEXITSTATUS(status));
  }
  return ending_;
}

void ChildProcess::Stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  Wait();
}

std::string InChild(const ChildProcess::Body& check) { return ChildProcess(check).Wait(); }

namespace {

// This process's environment with `changes` made to it, as "NAME=value".
std::vector<std::string> ChangedEnvironment(const EnvironmentChanges& changes) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::size_t equals = text.find('=');
    variables[text.substr(0, equals)] = equals == std::string::npos ? "" : text.substr(equals + 1);
  }
  for (const auto& [name, value] : changes) {
    if (value) {
      variables[name] = *value;
    } else {
      variables.erase(name);
    }
  }
  std::vector<std::string> entries;
  for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
  return entries;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// A file that holds `input`, read from its start; -1 when none could be made.
int InputFile(const std::string& input) {
  const int fd = ::memfd_create("standard-input", MFD_CLOEXEC);
  if (fd < 0) return -1;
  WriteAll(fd, input);
  ::lseek(fd, 0, SEEK_SET);
  return fd;
}

// Why a child could not start the program, sent to the parent before exec.
struct StartFailure {
  int step;  // an index into kStartSteps
  int error;
};
constexpr const char* kStartSteps[] = {"cannot give it its standard streams",
                                       "cannot enter its folder", "its set-up failed",
                                       "cannot run it"};

// Runs the program in the child. `program_fd`, when not -1, is the program
// opened before the set-up, which it is run from.
[[noreturn]] void StartInChild(const ProgramRun& run, char* const* argv, char* const* envp,
                               const int streams[3], int program_fd, int failure_fd) {
  const auto fail = [failure_fd](int step) {
    const StartFailure failure{step, errno};
    WriteAll(failure_fd, std::string_view(reinterpret_cast<const char*>(&failure), sizeof failure));
    ::_exit(127);
  };
  ::setpgid(0, 0);
  // Ignored signals stay ignored across exec; the program gets the defaults.
  ::signal(SIGPIPE, SIG_DFL);
  ::signal(SIGXFSZ, SIG_DFL);
  // So do blocked ones, and a watch run in this process blocks SIGINT for
  // good (platform/signals.h): the program starts with none blocked.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int stream = 0; stream < 3; ++stream) {
    if (::dup2(streams[stream], stream) < 0) fail(0);
  }
  if (!run.folder.empty() && ::chdir(run.folder.c_str()) != 0) fail(1);
  errno = 0;
  if (run.before_start && !run.before_start()) fail(2);
  if (program_fd >= 0) {
    ::syscall(SYS_execveat, program_fd, "", argv, envp, AT_EMPTY_PATH);
  } else {
    ::execve(argv[0], argv, envp);
  }
  fail(3);
  ::_exit(127);
}

// The reason a child sent through `failure_fd` before it could run the
// program, or "" when the program runs. Returns once the child has run it.
std::string StartFailureFrom(int failure_fd, const std::string& program) {
  const std::string sent = ReadToEnd(failure_fd);
  StartFailure failure{};
  if (sent.size() != sizeof failure) return "";
  std::memcpy(&failure, sent.data(), sizeof failure);
  std::string reason = program + ": " + kStartSteps[failure.step];
  if (failure.error != 0) reason += std::string(": ") + std::strerror(failure.error);
  return reason;
}

}  // namespace

RunningProgram::RunningProgram(const ProgramRun& run)
    : deadline_(std::chrono::steady_clock::now() + run.time_limit), time_limit_(run.time_limit) {
  if (run.command.empty()) {
    start_failure_ = "no program to run";
    return;
  }
  std::vector<std::string> arguments = run.command, variables = ChangedEnvironment(run.environment);
  const std::vector<char*> argv = Pointers(arguments), envp = Pointers(variables);
  // A set-up may give up the rights to reach the program by its path.
  int program = run.before_start ? ::open(run.command[0].c_str(), O_PATH | O_CLOEXEC) : -1;
  int input = InputFile(run.input), out[2] = {-1, -1}, err[2] = {-1, -1}, failure[2] = {-1, -1};
  bool streams_made = input >= 0 && OpenPipe(failure);
  if (run.output_file.empty()) {
    streams_made = streams_made && OpenPipe(out) && OpenPipe(err);
  } else {
    out[1] = ::open(run.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    err[1] = out[1] >= 0 ? ::dup(out[1]) : -1;
    streams_made = streams_made && err[1] >= 0;
  }
  if (run.before_start && program < 0) {
    start_failure_ = ErrorText((run.command[0] + ": cannot run it").c_str());
  } else if (!streams_made) {
    start_failure_ = ErrorText("cannot make its standard streams");
  } else if ((pid_ = ::fork()) == 0) {
    const int streams[3] = {input, out[1], err[1]};
    StartInChild(run, argv.data(), envp.data(), streams, program, failure[1]);
  } else if (pid_ < 0) {
    start_failure_ = ErrorText("fork");
  }
  for (int* fd : {&program, &input, &out[1], &err[1], &failure[1]}) Close(fd);
  out_fd_ = out[0];
  err_fd_ = err[0];
  if (pid_ > 0) {
    ::setpgid(pid_, pid_);  // as the child does, whichever comes first
    start_failure_ = StartFailureFrom(failure[0], run.command[0]);
    end_fd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (end_fd_ < 0 && start_failure_.empty()) start_failure_ = ErrorText("pidfd_open");
  }
  Close(&failure[0]);
  for (const int fd : {out_fd_, err_fd_}) {
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
}

RunningProgram::~RunningProgram() { Stop(); }

bool RunningProgram::Ended() const {
  if (!start_failure_.empty() || pid_ <= 0) return true;
  pollfd end{end_fd_, POLLIN, 0};
  return ::poll(&end, 1, 0) > 0;
}

bool RunningProgram::Interrupt() {
  if (!start_failure_.empty() || pid_ <= 0) return false;
  return ::kill(-pid_, SIGINT) == 0 ||
         ::kill(pid_, SIGINT) == 0;  // should it not lead its group yet
}

void RunningProgram::EndGroup() {
  ::kill(-pid_, SIGKILL);
  ::kill(pid_, SIGKILL);  // should it not lead its group yet
}

void RunningProgram::Reap(ProgramResult* result) {
  const int status = WaitFor(pid_);
  pid_ = -1;
  for (int* fd : {&end_fd_, &out_fd_, &err_fd_}) Close(fd);
  if (!result->ending.empty()) return;
  if (WIFEXITED(status)) {
    result->exit_code = WEXITSTATUS(status);
  } else {
    result->ending = "killed by signal " + std::to_string(WTERMSIG(status));
  }
}

ProgramResult RunningProgram::Finish() {
  ProgramResult result;
  if (!start_failure_.empty()) {
    result.ending = start_failure_;
    Stop();
    return result;
  }
  if (pid_ <= 0) return result;
  // Output is read while the program runs. Once it has ended, whatever it
  // wrote is in the pipes already: what it left running is killed, and the
  // pipes are drained without waiting for their ends.
  pollfd fds[3] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}, {end_fd_, POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  for (bool ended = false; !ended;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline_ - std::chrono::steady_clock::now());
    int ready = left.count() > 0 ? ::poll(fds, 3, static_cast<int>(left.count()) + 1) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      result.ending = ready == 0 ? "killed after its time limit of " +
                                       std::to_string(time_limit_.count()) + " ms"
                                 : ErrorText("poll");
      EndGroup();
    }
    ended = ready <= 0 || (fds[2].revents & POLLIN) != 0;
    if (ended) {
      siginfo_t info{};
      ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT);
      EndGroup();
    }
    for (int stream = 0; stream < 2; ++stream) {
      if (fds[stream].fd >= 0 && (ended || fds[stream].revents != 0) &&
          !ReadAvailable(fds[stream].fd, sinks[stream])) {
        fds[stream].fd = -1;  // at its end; closed by Reap
      }
    }
  }
  Reap(&result);
  return result;
}

void RunningProgram::Stop() {
  if (pid_ > 0) {
    EndGroup();
    ProgramResult ignored;
    Reap(&ignored);
  }
  for (int* fd : {&end_fd_, &out_fd_, &err_fd_}) Close(fd);
}

}  // namespace linkloom::testing
