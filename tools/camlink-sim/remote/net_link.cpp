/*
 * Turns numeric address text into endpoints, opens listening sockets, and accepts or connects
 * within time bounds. Every descriptor handed back is blocking and close-on-exec, with no-delay
 * and keep-alive set. Parsing rejects any host form other than dotted IPv4 or bracketed IPv6
 * before anything is bound. A connect runs non-blocking so that poll can bound one attempt, then
 * the socket returns to blocking mode. ConnectWithin repeats attempts until its deadline, and
 * AcceptWithin waits in slices of at most one second.
 */
#include "remote/net_link.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "transport/wire.h"

namespace camsim {
namespace {

// Pause between failed connection attempts, cut short to whatever is left of the deadline.
const int kRetryPauseMs = 200;

// Owns the getaddrinfo result and frees it on scope exit, so every early return in the callers
// releases the list.
struct AddressList {
  addrinfo* first = nullptr;
  ~AddressList() {
    if (first != nullptr) freeaddrinfo(first);
  }
};

// Numeric addresses only: no name look-up ever leaves the machine.
bool Resolve(const Endpoint& endpoint, bool passive, AddressList& list, std::string& error) {
  addrinfo hints = {};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // The numeric flags make getaddrinfo fail on a name instead of looking it up; AI_PASSIVE is
  // added only when a listening address is wanted.
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
  int rc = getaddrinfo(endpoint.host.c_str(), endpoint.port.c_str(), &hints, &list.first);
  if (rc != 0 || list.first == nullptr) {
    error = EndpointText(endpoint) + ": " + gai_strerror(rc);
    return false;
  }
  return true;
}

void TuneStream(int fd) {
  int on = 1;
  // Files and replies are small and answered at once: no batching delay.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
  setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on));
}

// One to five digits and nothing else, so "+80", " 80" and "-1" fail; five digits keep stoi at or
// below 99999, and ParseEndpoint then rejects anything above 65535.
bool AllDigits(const std::string& text) {
  if (text.empty() || text.size() > 5) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// One connection attempt, given up after `timeoutMs`.
int TryConnect(const addrinfo& address, int timeoutMs, std::string& error) {
  int fd = socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                  address.ai_protocol);
  if (fd < 0) {
    error = std::string("socket: ") + strerror(errno);
    return -1;
  }
  int rc = connect(fd, address.ai_addr, address.ai_addrlen);
  // A non-blocking connect normally returns EINPROGRESS; the socket turns writable once it
  // finishes, whether it succeeded or failed, and SO_ERROR tells which.
  if (rc != 0 && errno == EINPROGRESS) {
    pollfd p = {fd, POLLOUT, 0};
    int n;
    while ((n = poll(&p, 1, timeoutMs)) < 0 && errno == EINTR) {
    }
    // Starts as ETIMEDOUT, so a poll that returns 0 reports a time-out; SO_ERROR is read only when
    // poll saw the socket ready.
    int soError = ETIMEDOUT;
    socklen_t length = sizeof(soError);
    if (n > 0) getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length);
    rc = soError == 0 ? 0 : -1;
    // Set so that the shared strerror below names the reason on both paths.
    errno = soError;
  }
  if (rc != 0) {
    error = strerror(errno);
    close(fd);
    return -1;
  }
  // Blocking again: the message layer polls with its own deadlines.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  TuneStream(fd);
  return fd;
}

}  // namespace

std::string EndpointText(const Endpoint& endpoint) {
  // A colon in the host means IPv6, which is bracketed to keep the port separator readable: host
  // "::1", port "9000" gives "[::1]:9000".
  bool v6 = endpoint.host.find(':') != std::string::npos;
  return (v6 ? "[" + endpoint.host + "]" : endpoint.host) + ":" + endpoint.port;
}

bool ParseEndpoint(const std::string& text, Endpoint& endpoint, std::string& error) {
  size_t colon = text.rfind(':');
  endpoint.host = colon == std::string::npos ? "127.0.0.1" : text.substr(0, colon);
  endpoint.port = colon == std::string::npos ? text : text.substr(colon + 1);
  if (endpoint.host.size() > 2 && endpoint.host.front() == '[' && endpoint.host.back() == ']') {
    endpoint.host = endpoint.host.substr(1, endpoint.host.size() - 2);
  }
  if (endpoint.host.empty() || !AllDigits(endpoint.port) || std::stoi(endpoint.port) > 65535) {
    error = "not an address and port: \"" + text + "\" (ADDR:PORT, or PORT for the loopback)";
    return false;
  }
  // Only the plain forms: four decimal numbers, or IPv6 in brackets. The old
  // forms the resolver still takes ("0" for every interface, "127.1",
  // "0x7f000001", octal) would listen or connect elsewhere than one reads.
  unsigned char address[sizeof(in6_addr)];
  bool v4 = inet_pton(AF_INET, endpoint.host.c_str(), address) == 1;
  // IPv6 is accepted only when the text began with a bracket.
  bool v6 = !v4 && text.front() == '[' && inet_pton(AF_INET6, endpoint.host.c_str(), address) == 1;
  AddressList list;
  // A passive resolve confirms that getaddrinfo also takes this host and port.
  if ((!v4 && !v6) || !Resolve(endpoint, true, list, error)) {
    error = "not a numeric address: \"" + text + "\" (four decimal numbers, or [IPv6])";
    return false;
  }
  return true;
}

bool SetBlocking(int fd, bool blocking) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  return fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

int ListenOn(const Endpoint& endpoint, std::string& error) {
  AddressList list;
  if (!Resolve(endpoint, true, list, error)) return -1;
  const addrinfo& address = *list.first;
  int fd = socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC, address.ai_protocol);
  if (fd < 0) {
    error = std::string("socket: ") + strerror(errno);
    return -1;
  }
  int on = 1;
  // SO_REUSEADDR lets a restarted program bind again while the port's earlier connections linger
  // in TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  if (bind(fd, address.ai_addr, address.ai_addrlen) != 0 || listen(fd, 128) != 0) {
    error = "listening on " + EndpointText(endpoint) + ": " + strerror(errno);
    close(fd);
    return -1;
  }
  return fd;
}

int BoundPort(int listenFd) {
  sockaddr_storage address = {};
  socklen_t length = sizeof(address);
  if (getsockname(listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return -1;
  if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
  return -1;
}

int AcceptWithin(int listenFd, int timeoutMs, std::string& error) {
  pollfd p = {listenFd, POLLIN, 0};
  int64_t deadline = NowNs() + int64_t(timeoutMs) * 1000000;
  for (;;) {
    // A negative timeoutMs waits a second at a time without end; otherwise each poll waits what is
    // left, capped at one second: 2500 ms polls 1000, 1000, then 500.
    int left = timeoutMs < 0 ? 1000 : static_cast<int>(std::max<int64_t>(0, (deadline - NowNs()) / 1000000));
    int n = poll(&p, 1, std::min(left, 1000));
    if (n < 0) {
      // A signal ends the wait too, so that an interrupted program stops.
      error = errno == EINTR ? "interrupted" : std::string("waiting for a connection: ") + strerror(errno);
      return -1;
    }
    if (n > 0) break;
    if (timeoutMs >= 0 && NowNs() >= deadline) {
      error = "no connection came within " + std::to_string(timeoutMs / 1000) + " s";
      return -1;
    }
  }
  int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) {
    error = std::string("accept: ") + strerror(errno);
    return -1;
  }
  TuneStream(fd);
  return fd;
}

int ConnectWithin(const Endpoint& endpoint, int timeoutMs, std::string& error) {
  AddressList list;
  if (!Resolve(endpoint, false, list, error)) return -1;
  int64_t deadline = NowNs() + int64_t(timeoutMs) * 1000000;
  std::string reason;
  for (;;) {
    // Each attempt gets at least 1 ms, so a timeoutMs of 0 still makes one try.
    int left = static_cast<int>(std::max<int64_t>(0, (deadline - NowNs()) / 1000000));
    int fd = TryConnect(*list.first, std::max(left, 1), reason);
    if (fd >= 0) return fd;
    left = static_cast<int>((deadline - NowNs()) / 1000000);
    if (left <= 0) break;
    // The other program may not be listening yet: try again shortly.
    if (usleep(static_cast<useconds_t>(std::min(left, kRetryPauseMs)) * 1000) != 0) {
      reason = "interrupted";
      break;
    }
  }
  error = "cannot connect to " + EndpointText(endpoint) + " within " +
          std::to_string(timeoutMs / 1000) + " s: " + reason;
  return -1;
}

}  // namespace camsim
