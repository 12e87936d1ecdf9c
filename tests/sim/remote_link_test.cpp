// The two camera programs' streams, over the loopback only: the handshake
// that starts a scenario, the control gate, and how a peer that goes away or
// falls silent ends a scenario with a clear reason instead of a hang.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "control_gate.h"
#include "remote_link.h"

namespace camsim {
namespace {

const int64_t kMs = 1000000;
// What ends a wait that has its bound, whatever the machine's load: it comes
// back at all, well before the waits' own minute.
const int64_t kReturned = 60000 * kMs;

// Short bounds, so that a silent peer shows within the test.
// The bounds of a success path, which a loaded machine may take long to
// reach: the program's own.
NetTimeouts Patient() { return NetTimeouts(); }

NetTimeouts Quick() {
  NetTimeouts t;
  t.connectMs = 600;
  t.handshakeMs = 400;
  t.masterArriveMs = 400;
  t.masterSilentMs = 400;
  return t;
}

// A slave program's listening socket on a loopback port of its own.
class RemoteLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    m_listen = ListenOn(Endpoint{"127.0.0.1", "0"}, error);
    ASSERT_GE(m_listen, 0) << error;
    m_at = Endpoint{"127.0.0.1", std::to_string(BoundPort(m_listen))};
  }
  void TearDown() override {
    if (m_listen >= 0) close(m_listen);
  }
  // A peer that accepts one connection and then does `act` with it.
  std::thread Peer(std::function<void(int)> act) {
    return std::thread([this, act] {
      std::string error;
      int fd = AcceptWithin(m_listen, 2000, error);
      if (fd >= 0) {
        act(fd);
        close(fd);
      }
    });
  }

  int m_listen = -1;
  Endpoint m_at;
};

TEST_F(RemoteLinkTest, HandshakeOpensBothStreamsAndMeasuresTheClocks) {
  ScenarioStart start;
  MasterAsks asks = MasterAsks::kNobody;
  std::string slaveError;
  std::thread slave([&] { asks = AcceptMaster(m_listen, Patient(), start, slaveError); });
  int control = -1, link = -1;
  std::string error;
  int64_t begun = NowNs();
  ASSERT_TRUE(OpenRemoteSlave(m_at, true, Patient(), control, link, error)) << error;
  int64_t took = NowNs() - begun;
  slave.join();
  ASSERT_EQ(asks, MasterAsks::kScenario) << slaveError;
  EXPECT_TRUE(start.syncRoles);
  // One machine, one clock: the measured difference is no more than the
  // handshake that measured it took.
  EXPECT_LE(std::llabs(start.clockDeltaNs), took);
  for (auto ends : {std::make_pair(control, start.controlFd), std::make_pair(link, start.linkFd)}) {
    ASSERT_EQ(SendMessage(ends.first, {"ping"}, 1000), WireResult::kOk);
    Message got;
    EXPECT_EQ(ReceiveMessage(ends.second, got, 1000, 1000), WireResult::kOk);
    EXPECT_EQ(got, Message{"ping"});
  }
  for (int fd : {control, link, start.controlFd, start.linkFd}) close(fd);

  std::thread bye([&] { asks = AcceptMaster(m_listen, Patient(), start, slaveError); });
  SayGoodbye(m_at, Patient());
  bye.join();
  EXPECT_EQ(asks, MasterAsks::kGoodbye);
}

// The master's side: a slave program that never answers, goes away, refuses
// or is not there fails the scenario's start within the bounds, saying why.
TEST_F(RemoteLinkTest, MasterGivesUpOnASlaveProgramThatDoesNotFollow) {
  struct Case {
    const char* what;
    std::function<void(int)> slave;
    const char* reason;
  };
  const Case cases[] = {
      {"silent", [](int) { usleep(900000); }, "no answer to the hello: timed out"},
      {"gone", [](int) {}, "no answer to the hello: closed by the other end"},
      {"refusing", [](int fd) { SendMessage(fd, {"refused", "busy"}, 1000); usleep(100000); },
       "refused the scenario: \"busy\""},
      {"babbling", [](int fd) { SendMessage(fd, {"ready", "soon"}, 1000); usleep(100000); },
       "not a handshake"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::thread slave = Peer(c.slave);
    int control = -1, link = -1;
    std::string error;
    int64_t begun = NowNs();
    EXPECT_FALSE(OpenRemoteSlave(m_at, false, Quick(), control, link, error));
    EXPECT_LT(NowNs() - begun, kReturned);
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(control, -1);
    EXPECT_EQ(link, -1);
    slave.join();
  }
  close(m_listen);
  m_listen = -1;
  int control = -1, link = -1;
  std::string error;
  EXPECT_FALSE(OpenRemoteSlave(m_at, false, Quick(), control, link, error));
  EXPECT_NE(error.find("cannot connect"), std::string::npos) << error;
}

// The slave's side: only a master's hello starts a scenario.
TEST_F(RemoteLinkTest, SlaveRefusesAConnectionThatIsNoMaster) {
  struct Case {
    const char* what;
    Message first;  // empty: says nothing
    MasterAsks asks;
    const char* reason;
  };
  const Case cases[] = {
      {"silent", {}, MasterAsks::kRefused, "no hello: timed out"},
      {"another protocol", {"GET / HTTP/1.0"}, MasterAsks::kRefused, "no master's hello"},
      {"an unknown mode", {"camlink-sim", "hello", "4d", "0"}, MasterAsks::kRefused, "no master's hello"},
      {"a clock that is no number", {"camlink-sim", "hello", "3d", "noon"}, MasterAsks::kRefused,
       "no master's hello"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::thread master([&] {
      std::string error;
      int fd = ConnectWithin(m_at, 1000, error);
      if (!c.first.empty()) SendMessage(fd, c.first, 1000);
      Message ignored;
      ReceiveMessage(fd, ignored, 800, 800);
      close(fd);
    });
    ScenarioStart start;
    std::string error;
    EXPECT_EQ(AcceptMaster(m_listen, Quick(), start, error), c.asks);
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(start.controlFd, -1);
    master.join();
  }
  ScenarioStart start;
  std::string error;
  EXPECT_EQ(AcceptMaster(m_listen, Quick(), start, error), MasterAsks::kNobody);
}

TEST(ControlGate, OnlyWellFormedHostActionsPass) {
  struct Case {
    const char* what;
    Message message;
    const char* refusal;  // "" when it passes
  };
  const Case cases[] = {
      {"a call", {"call", "12", "SendCommand", "Cmd_Fmt"}, ""},
      {"a call without arguments", {"call", "1", "Role"}, ""},
      {"quit", {"quit"}, ""},
      {"nothing", {}, "an empty message"},
      {"quit with more", {"quit", "now"}, "quit with arguments"},
      {"another kind", {"reply", "1", "Role"}, "unknown kind \"reply\""},
      {"no action", {"call", "1"}, "without an action"},
      {"an id that is no number", {"call", "1; rm", "Role"}, "numbered \"1; rm\""},
      {"an id too long", {"call", "1234567890", "Role"}, "numbered"},
      {"an action with a path", {"call", "1", "../Role"}, "action \"../Role\""},
      {"an empty action", {"call", "1", ""}, "action \"\""},
      {"too many arguments", {"call", "1", "Role", "1", "2", "3", "4", "5", "6", "7", "8", "9"},
       "with 9 arguments"},
      {"a huge argument", {"call", "1", "SendRawFile", "Cmd_Fmt", std::string(kMaxArgBytes + 1, 'x')},
       "argument of 65537 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string refusal = ControlRefusal(c.message);
    if (c.refusal[0] == '\0') {
      EXPECT_EQ(refusal, "");
    } else {
      EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
    }
  }
}

// The relay between the master's control stream and the slave camera: both
// ends are socket pairs here, the relay runs on a thread.
class RelayThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, m_net), 0);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, m_camera), 0);
  }
  void TearDown() override {
    if (m_relay.joinable()) m_relay.join();
    for (int fd : {m_net[0], m_net[1], m_camera[0], m_camera[1]}) {
      if (fd >= 0) close(fd);
    }
  }
  void Start(const NetTimeouts& timeouts) {
    m_relay = std::thread([this, timeouts] {
      m_end = RelayControl(m_net[1], m_camera[0], timeouts,
                           [this](const Record& r) { m_seen.push_back(r); }, m_why);
    });
  }
  void CloseEnd(int& fd) {
    close(fd);
    fd = -1;
  }
  // master: m_net[0]; camera: m_camera[1]
  int m_net[2] = {-1, -1};
  int m_camera[2] = {-1, -1};
  std::thread m_relay;
  RelayEnd m_end = RelayEnd::kInterrupted;
  std::string m_why;
  std::vector<Record> m_seen;
};

TEST_F(RelayThreads, CallsAndReportsPassRefusedMessagesDoNot) {
  Start(Patient());
  ASSERT_EQ(SendMessage(m_net[0], {"call", "1", "../Role"}, 1000), WireResult::kOk);
  ASSERT_EQ(SendMessage(m_net[0], {"call", "2", "Role"}, 1000), WireResult::kOk);
  Message got;
  // Only the good call reaches the camera.
  ASSERT_EQ(ReceiveMessage(m_camera[1], got, 1000, 1000), WireResult::kOk);
  EXPECT_EQ(got, (Message{"call", "2", "Role"}));
  // The master hears of the refusal.
  ASSERT_EQ(ReceiveMessage(m_net[0], got, 1000, 1000), WireResult::kOk);
  Record refused;
  ASSERT_TRUE(Record::FromMessage(got, refused));
  EXPECT_EQ(refused.Kind(), "link-error");
  EXPECT_NE(refused.Get("text").find("refused a call of the action \"../Role\""), std::string::npos);
  // The camera's reply goes to the master.
  ASSERT_EQ(SendMessage(m_camera[1], Record("reply").Set("id", 2).Set("code", 0).ToMessage(), 1000),
            WireResult::kOk);
  ASSERT_EQ(ReceiveMessage(m_net[0], got, 1000, 1000), WireResult::kOk);
  EXPECT_EQ(got[0], "reply");
  ASSERT_EQ(SendMessage(m_net[0], {"quit"}, 1000), WireResult::kOk);
  ASSERT_EQ(ReceiveMessage(m_camera[1], got, 1000, 1000), WireResult::kOk);
  EXPECT_EQ(got, Message{"quit"});
  m_relay.join();
  EXPECT_EQ(m_end, RelayEnd::kQuit);
  ASSERT_EQ(m_seen.size(), 2u);  // the refusal and the reply, for the slave's transcript
}

// Every way a scenario ends early, with the reason it gives.
TEST_F(RelayThreads, PeerGoneOrSilentEndsTheScenario) {
  struct Case {
    const char* what;
    int side;  // 0: the master's stream, 1: the camera's
    bool close;  // false: stays silent
    RelayEnd end;
    const char* reason;
  };
  const Case cases[] = {
      {"the master goes away", 0, true, RelayEnd::kMasterGone, "the master went away"},
      {"the master falls silent", 0, false, RelayEnd::kMasterSilent, "the master stopped answering"},
      {"the camera goes away", 1, true, RelayEnd::kCameraGone, "the slave camera went away"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    int64_t begun = NowNs();
    Start(Quick());
    if (c.close) CloseEnd(c.side == 0 ? m_net[0] : m_camera[1]);
    m_relay.join();
    EXPECT_EQ(m_end, c.end);
    EXPECT_NE(m_why.find(c.reason), std::string::npos) << m_why;
    EXPECT_LT(NowNs() - begun, kReturned);
  }
}

TEST_F(RelayThreads, MasterLearnsTheCameraEndOrGivesUpWaiting) {
  // Reports still on their way come before the exit status.
  std::thread slave([this] {
    Message quit;
    ReceiveMessage(m_net[1], quit, 1000, 1000);
    SendMessage(m_net[1], Record("log").Set("text", "late").ToMessage(), 1000);
    SendCameraEnd(m_net[1], 3);
  });
  int control = m_net[0];
  EXPECT_EQ(StopRemoteCamera(control, 1000), 3);
  EXPECT_EQ(control, -1);
  m_net[0] = -1;
  slave.join();

  // A slave program that never tells: the wait ends with the grace time.
  TearDown();
  SetUp();
  control = m_net[0];
  int64_t begun = NowNs();
  EXPECT_EQ(StopRemoteCamera(control, 300), -1);
  EXPECT_LT(NowNs() - begun, kReturned);
  m_net[0] = -1;
}

}  // namespace
}  // namespace camsim
