// A slow web server for the benchmark of `linkloom check`:
//
//   slow_server [DELAY_MS]
//
// Listens on 127.0.0.1 at a port the system chooses, prints "port=N" and
// answers every request (HEAD, GET or any other) with 200 after DELAY_MS
// (default 50) milliseconds, keeping the connection open for the next. Each
// connection gets a thread of its own, so that many wait at once. Runs until
// it is killed.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

bool SendAll(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// The answer to one request whose head is `head`; HEAD gets no body.
std::string Answer(const std::string& head) {
  static const std::string body = "<html><title>slow</title>ok</html>\n";
  std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\n";
  const bool closing = head.find("\r\nConnection: close") != std::string::npos;
  answer += closing ? "Connection: close\r\n\r\n" : "\r\n";
  if (head.rfind("HEAD ", 0) != 0) answer += body;
  return answer;
}

// Answers the requests of one connection, each after `delay`, until the
// client closes it or asks to.
void Serve(int fd, std::chrono::milliseconds delay) {
  std::string received;
  char buffer[4096];
  for (;;) {
    const std::size_t end = received.find("\r\n\r\n");
    if (end != std::string::npos) {
      const std::string head = received.substr(0, end + 4);
      received.erase(0, end + 4);
      std::this_thread::sleep_for(delay);
      const std::string answer = Answer(head);
      if (!SendAll(fd, answer) || answer.find("Connection: close") != std::string::npos) break;
      continue;
    }
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || received.size() > (1u << 20)) break;
    received.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
}

// A socket listening on 127.0.0.1, its port in `port`; -1 on failure.
int Listen(int* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, SOMAXCONN) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    return -1;
  }
  *port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  const long delay_ms = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 50;
  if (argc > 2 || delay_ms < 0) {
    std::fprintf(stderr, "usage: slow_server [DELAY_MS]\n");
    return 2;
  }
  std::signal(SIGPIPE, SIG_IGN);
  int port = 0;
  const int listener = Listen(&port);
  if (listener < 0) {
    std::perror("slow_server: listen on 127.0.0.1");
    return 1;
  }
  std::printf("port=%d\n", port);
  std::fflush(stdout);
  for (;;) {
    const int connection = ::accept(listener, nullptr, nullptr);
    if (connection < 0) {
      if (errno == EINTR || errno == ECONNABORTED || errno == EMFILE || errno == ENFILE) {
        if (errno == EMFILE || errno == ENFILE)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      std::perror("slow_server: accept");
      return 1;
    }
    const int on = 1;
    ::setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::thread(Serve, connection, std::chrono::milliseconds(delay_ms)).detach();
  }
}
