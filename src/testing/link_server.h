#pragma once

// The link checker's test web server (link_server.py) on 127.0.0.1, run by
// /usr/bin/python3 with its log in a file, and stopped by its process id
// when this object goes. Under Wine the same Linux python3 serves the
// Windows tests: Wine starts Linux programs too.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace linkloom::testing {

class LinkServer {
 public:
  // Starts the server on `ports` ports and waits (up to 5 s) until it says
  // which; `ports()` is empty when it did not.
  explicit LinkServer(const std::string& log, int ports = 1);
  ~LinkServer();

  // "http://127.0.0.1:PORT" followed by `path`, on the port-th port.
  std::string Address(std::string_view path, std::size_t port = 0) const;
  std::string Log() const;
  const std::vector<int>& ports() const { return ports_; }
  // The lines of the log that start with `start`.
  std::vector<std::string> LogLines(std::string_view start) const;

 private:
  class Process;  // the running server, as each system starts and stops it

  std::string log_;
  std::unique_ptr<Process> process_;
  std::vector<int> ports_;
};

// A port on 127.0.0.1 where nothing listens: one the system chose, let go.
int ClosedLoopbackPort();

}  // namespace linkloom::testing
