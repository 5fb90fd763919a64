/*
 * Forks a child with both its output streams on one pipe, drains the pipe, then reaps the child
 * with wait4 and converts its times and memory. The argument and environment arrays are built
 * before the fork, so the child has only system calls left to make. The pipe is read before the
 * wait because a child that filled it would block and never exit.
 */
#include "run_command.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

extern char** environ;

namespace linkloom::bench {
namespace {

// Inherited entries whose name is in `changes` are left out before the new values are appended, so
// a changed name appears once. An empty value sets the variable to empty; it does not remove it.
std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& changes) {
  std::vector<std::string> merged;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string entry = *variable;
    if (changes.count(entry.substr(0, entry.find('='))) == 0) merged.push_back(entry);
  }
  for (const auto& [name, value] : changes) merged.push_back(name + "=" + value);
  return merged;
}

// The pointers lead into the strings' own buffers, so `strings` must outlive the result and stay
// unchanged. execve finds the end by the closing null.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

double Milliseconds(const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; }

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      return text;
    }
  }
}

}  // namespace

CommandResult RunCommand(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& environment) {
  std::vector<std::string> arguments = argv;
  std::vector<std::string> variables = MergedEnvironment(environment);
  const std::vector<char*> arg_pointers = Pointers(arguments);
  const std::vector<char*> env_pointers = Pointers(variables);
  CommandResult result;
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return result;

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipe_fds[1], STDOUT_FILENO);
    ::dup2(pipe_fds[1], STDERR_FILENO);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    ::execve(arg_pointers[0], arg_pointers.data(), env_pointers.data());
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  if (child < 0) {
    ::close(pipe_fds[0]);
    return result;
  }
  // True once the fork succeeds, even if execve then fails; that shows as exit status 127.
  result.started = true;
  result.output = ReadAll(pipe_fds[0]);
  ::close(pipe_fds[0]);
  int status = 0;
  rusage usage{};
  while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  const auto end = std::chrono::steady_clock::now();
  result.wall_ms = std::chrono::duration<double, std::milli>(end - start).count();
  result.cpu_ms = Milliseconds(usage.ru_utime) + Milliseconds(usage.ru_stime);
  result.peak_rss_mib = usage.ru_maxrss / 1024.0;  // kilobytes on Linux
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  // For 1, 2, 3, 4 `middle` is 2, giving (2 + 3) / 2 = 2.5; for 1, 5, 9 it is 1, giving 5.
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace linkloom::bench
