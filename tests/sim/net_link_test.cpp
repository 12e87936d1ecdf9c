// The network streams of a run across two machines, over the loopback only:
// addresses are numeric and a bare port means the loopback; listening binds
// only the address given; connecting tries again until the other side
// listens, and gives up within its bound when it never does.

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "remote/net_link.h"
#include "transport/wire.h"

namespace camsim {
namespace {

TEST(NetLink, EndpointsAreNumericAddressesAndPorts) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    const char* port;
  };
  const Case cases[] = {
      {"7000", true, "127.0.0.1", "7000"},
      {"10.200.0.2:7000", true, "10.200.0.2", "7000"},
      {"[::1]:7000", true, "::1", "7000"},
      {"0.0.0.0:0", true, "0.0.0.0", "0"},
      {"", false, "", ""},
      {":7000", false, "", ""},
      {"10.200.0.2:", false, "", ""},
      {"10.200.0.2:70000", false, "", ""},
      {"10.200.0.2:7x", false, "", ""},
      {"10.200.0.2:-1", false, "", ""},
      {"camera-b:7000", false, "", ""},  // no name look-up
      {"10.200.0.256:7000", false, "", ""},
      // Old forms the resolver takes, which listen or connect elsewhere
      // than one reads: every interface, short forms, hexadecimal, octal.
      {"0:7000", false, "", ""},
      {"127.1:7000", false, "", ""},
      {"0x7f000001:7000", false, "", ""},
      {"0177.0.0.1:7000", false, "", ""},
      {"::1:7000", false, "", ""},  // IPv6 only in brackets
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Endpoint endpoint;
    std::string error;
    ASSERT_EQ(ParseEndpoint(c.text, endpoint, error), c.ok) << error;
    if (c.ok) {
      EXPECT_EQ(endpoint.host, c.host);
      EXPECT_EQ(endpoint.port, c.port);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

TEST(NetLink, ABarePortListensOnTheLoopbackOnly) {
  Endpoint endpoint;
  std::string error;
  ASSERT_TRUE(ParseEndpoint("0", endpoint, error));
  int fd = ListenOn(endpoint, error);
  ASSERT_GE(fd, 0) << error;
  sockaddr_in bound = {};
  socklen_t length = sizeof(bound);
  ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length), 0);
  EXPECT_EQ(bound.sin_family, AF_INET);
  EXPECT_EQ(ntohl(bound.sin_addr.s_addr), INADDR_LOOPBACK);
  EXPECT_GT(BoundPort(fd), 0);
  close(fd);
}

// A port that was free a moment ago.
std::string FreePort() {
  Endpoint any{"127.0.0.1", "0"};
  std::string error;
  int fd = ListenOn(any, error);
  int port = BoundPort(fd);
  close(fd);
  return std::to_string(port);
}

TEST(NetLink, ConnectingWaitsForTheOtherSideToListen) {
  Endpoint endpoint{"127.0.0.1", FreePort()};
  int accepted = -1;
  std::thread late([&] {
    usleep(600000);
    std::string error;
    int listenFd = ListenOn(endpoint, error);
    if (listenFd < 0) return;
    accepted = AcceptWithin(listenFd, 3000, error);
    close(listenFd);
  });
  std::string error;
  int64_t begun = NowNs();
  int fd = ConnectWithin(endpoint, 5000, error);
  late.join();
  ASSERT_GE(fd, 0) << error;
  EXPECT_GE(NowNs() - begun, 500 * 1000000LL);
  ASSERT_GE(accepted, 0);
  // The stream carries messages both ways.
  ASSERT_EQ(SendMessage(fd, {"hello"}, 1000), WireResult::kOk);
  Message got;
  EXPECT_EQ(ReceiveMessage(accepted, got, 1000, 1000), WireResult::kOk);
  EXPECT_EQ(got, Message{"hello"});
  close(fd);
  close(accepted);
}

TEST(NetLink, ConnectingAndAcceptingGiveUpWithinTheirBound) {
  Endpoint endpoint{"127.0.0.1", FreePort()};
  std::string error;
  int64_t begun = NowNs();
  EXPECT_LT(ConnectWithin(endpoint, 700, error), 0);
  EXPECT_GE(NowNs() - begun, 600 * 1000000LL);  // it waited out its bound before giving up
  EXPECT_NE(error.find("cannot connect to 127.0.0.1:" + endpoint.port + " within"), std::string::npos)
      << error;

  int listenFd = ListenOn(endpoint, error);
  ASSERT_GE(listenFd, 0) << error;
  EXPECT_LT(AcceptWithin(listenFd, 300, error), 0);
  EXPECT_NE(error.find("no connection came"), std::string::npos) << error;
  close(listenFd);
}

}  // namespace
}  // namespace camsim
