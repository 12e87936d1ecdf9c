#ifndef CAMLINK_SIM_NET_LINK_H_
#define CAMLINK_SIM_NET_LINK_H_

// TCP streams between two camera programs on two machines: an address to
// listen on or connect to, a listening socket bound only where it was told,
// accepting and connecting within a time bound. Every socket is blocking with
// close-on-exec; the message layer above does its own time-outs.

#include <string>

namespace camsim {

struct Endpoint {
  std::string host;  // a numeric IPv4 or IPv6 address
  std::string port;
};

// "ADDR:PORT" (ADDR four decimal numbers), "[IPv6]:PORT", or a bare "PORT",
// which means the loopback. False with `error` filled for anything else.
bool ParseEndpoint(const std::string& text, Endpoint& endpoint, std::string& error);

// A socket listening on exactly `endpoint`'s address; -1 with `error` filled.
int ListenOn(const Endpoint& endpoint, std::string& error);

// The port a listening socket got (for port 0: the one the system chose).
int BoundPort(int listenFd);

// The next connection within `timeoutMs` (-1: no bound); -1 with `error`
// filled when none came or accepting failed.
int AcceptWithin(int listenFd, int timeoutMs, std::string& error);

// Connects, trying again while the other side is not listening yet, until
// `timeoutMs` has passed; -1 with `error` naming the last reason.
int ConnectWithin(const Endpoint& endpoint, int timeoutMs, std::string& error);

bool SetBlocking(int fd, bool blocking);

std::string EndpointText(const Endpoint& endpoint);

}  // namespace camsim

#endif  // CAMLINK_SIM_NET_LINK_H_
