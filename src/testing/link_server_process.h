#pragma once

// How each system runs link_server.py for LinkServer (link_server.h).

#include <string>

#include "testing/link_server.h"

namespace linkloom::testing {

class LinkServer::Process {
 public:
  // Starts the server on `ports` ports, its output going to the file `log`.
  Process(const std::string& log, int ports);
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  // Stops the server by its process id.
  ~Process();

  // Whether the server has ended (it could not start, say).
  bool Ended();

 private:
  struct State;
  State* state_;
};

}  // namespace linkloom::testing
