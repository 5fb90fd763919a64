#pragma once

// Slow web servers (bench/slow_server.cpp) started as child processes, each
// stopped by its process id when the group goes, or when this process dies.

#include <sys/types.h>

#include <string>
#include <vector>

namespace linkloom::bench {

class SlowServers {
 public:
  SlowServers() = default;
  SlowServers(const SlowServers&) = delete;
  SlowServers& operator=(const SlowServers&) = delete;
  ~SlowServers();

  // Starts one more `program`, answering after `delay_ms`, and waits up to
  // 10 s for the port it prints. Returns false, with `error` saying why, when
  // it prints none; a server that started is still stopped with the group.
  bool Start(const std::string& program, int delay_ms, std::string* error);

  // The port of each server started, in the order of Start.
  const std::vector<int>& ports() const { return ports_; }

 private:
  std::vector<pid_t> pids_;
  std::vector<int> ports_;
};

}  // namespace linkloom::bench
