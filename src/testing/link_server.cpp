/*
 * Learns the server's ports from the first line of its log file, and reads that file anew for
 * later queries, so their answers include what the server has written since.
 */
#include "testing/link_server.h"

#include <sstream>

#include "testing/link_server_process.h"
#include "testing/test_support.h"

namespace linkloom::testing {

LinkServer::LinkServer(const std::string& log, int ports)
    : log_(log), process_(std::make_unique<Process>(log, ports)) {
  (void)WaitUntil([this] { return Log().find('\n') != std::string::npos || process_->Ended(); });
  const std::string log_text = Log();
  std::istringstream first_line(log_text.substr(0, log_text.find('\n')));
  // Reading stops at the first text that is no number: "8001 8002" gives two ports, an empty log
  // none.
  for (int port = 0; first_line >> port;) ports_.push_back(port);
}

LinkServer::~LinkServer() = default;

// at() throws std::out_of_range for a port the server did not report.
std::string LinkServer::Address(std::string_view path, std::size_t port) const {
  return "http://127.0.0.1:" + std::to_string(ports_.at(port)) + std::string(path);
}

std::string LinkServer::Log() const { return ReadFile(log_); }

std::vector<std::string> LinkServer::LogLines(std::string_view start) const {
  std::vector<std::string> lines;
  std::istringstream log(Log());
  for (std::string line; std::getline(log, line);) {
    if (line.starts_with(start)) lines.push_back(line);
  }
  return lines;
}

}  // namespace linkloom::testing
