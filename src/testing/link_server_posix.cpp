/*
 * Runs the server as a child program that writes to the log file, and finds a port that is free by
 * binding a socket and closing it again.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "testing/link_server_process.h"
#include "testing/processes.h"

namespace linkloom::testing {

struct LinkServer::Process::State {
  RunningProgram program;
};

LinkServer::Process::Process(const std::string& log, int ports)
    : state_(new State{RunningProgram(
          ProgramRun{.command = {"/usr/bin/python3", LINKLOOM_LINK_SERVER, std::to_string(ports)},
                     .output_file = log})}) {}

LinkServer::Process::~Process() { delete state_; }

bool LinkServer::Process::Ended() { return state_->program.Ended(); }

int ClosedLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, which asks bind to choose a free one; getsockname then writes the chosen
  // number, in network byte order, into this same struct.
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

}  // namespace linkloom::testing
