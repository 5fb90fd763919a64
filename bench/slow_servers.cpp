/*
 * Starts each server with its standard output on a pipe and reads the port from the first line.
 * The process id is recorded right after the fork, before the port is known, so that the
 * destructor also stops and reaps a server whose start failed.
 */
#include "slow_servers.h"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace linkloom::bench {
namespace {

// The N of the line "port=N" a server prints first, or -1.
int ReadPort(int fd) {
  std::string line;
  char c = 0;
  pollfd wait_for{fd, POLLIN, 0};
  // Stops at the newline, a timeout, the end of the pipe or an error, and whatever has arrived by
  // then is parsed.
  while (line.find('\n') == std::string::npos && ::poll(&wait_for, 1, 10000) == 1 &&
         ::read(fd, &c, 1) == 1) {
    line += c;
  }
  int port = -1;
  return std::sscanf(line.c_str(), "port=%d", &port) == 1 ? port : -1;
}

}  // namespace

SlowServers::~SlowServers() {
  // All are signalled before the first wait, so they end side by side.
  for (const pid_t pid : pids_) ::kill(pid, SIGTERM);
  for (const pid_t pid : pids_) ::waitpid(pid, nullptr, 0);
}

bool SlowServers::Start(const std::string& program, int delay_ms, std::string* error) {
  int fds[2];
  if (::pipe(fds) != 0) {
    *error = "no pipe for the server";
    return false;
  }
  const std::string delay = std::to_string(delay_ms);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // no server outlives a harness that dies
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    ::execl(program.c_str(), program.c_str(), delay.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  if (pid > 0) pids_.push_back(pid);
  const int port = pid > 0 ? ReadPort(fds[0]) : -1;
  ::close(fds[0]);
  if (port <= 0) {
    *error = program + " did not print its port";
    return false;
  }
  // A failed start adds no port, so indexes into `ports_` and `pids_` need not match.
  ports_.push_back(port);
  return true;
}

}  // namespace linkloom::bench
