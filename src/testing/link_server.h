#pragma once

// The link checker's test web server (link_server.py) on 127.0.0.1, run by
// /usr/bin/python3 with its log in a file, and stopped by its process id
// when this object goes.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "testing/processes.h"

namespace linkloom::testing {

class LinkServer {
 public:
  // Starts the server on `ports` ports and waits (up to 5 s) until it says
  // which; `ports()` is empty when it did not.
  explicit LinkServer(const std::string& log, int ports = 1);

  // "http://127.0.0.1:PORT" followed by `path`, on the port-th port.
  std::string Address(std::string_view path, std::size_t port = 0) const;
  std::string Log() const;
  const std::vector<int>& ports() const { return ports_; }
  // The lines of the log that start with `start`.
  std::vector<std::string> LogLines(std::string_view start) const;

 private:
  std::string log_;
  RunningProgram program_;
  std::vector<int> ports_;
};

}  // namespace linkloom::testing
