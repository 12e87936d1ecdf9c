// The two camera programs' streams, over the loopback only: the handshake
// that starts a scenario, the control gate, and how a peer that goes away or
// falls silent ends a scenario with a clear reason instead of a hang.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "remote/control_gate.h"
#include "remote/master_gate.h"
#include "remote/remote_link.h"
#include "remote/run_secret.h"

namespace camsim {
namespace {

const int64_t kMs = 1000000;
// What ends a wait that has its bound, whatever the machine's load: it comes
// back at all, well before the waits' own minute.
const int64_t kReturned = 60000 * kMs;

// The bounds of a success path, which a loaded machine may take long to
// reach: the program's own.
NetTimeouts Patient() { return NetTimeouts(); }

// Short bounds, so that a silent peer shows within the test.
NetTimeouts Quick() {
  NetTimeouts t;
  t.connectMs = 600;
  t.handshakeMs = 400;
  t.masterArriveMs = 400;
  t.masterSilentMs = 400;
  t.stallMs = 400;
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

const char kSecret[] = "0123456789abcdef0123456789abcdef";

// The slave program's gate on the listening socket, with short bounds.
class GateTest : public RemoteLinkTest {
 protected:
  void SetUp() override {
    RemoteLinkTest::SetUp();
    m_gate.reset(new MasterGate(m_listen, kSecret, GateBounds()));
    std::string error;
    ASSERT_TRUE(m_gate->Start(error)) << error;
  }
  void TearDown() override {
    m_gate.reset();
    RemoteLinkTest::TearDown();
  }
  // Short bounds, so that idle and silent connections show within the test.
  virtual NetTimeouts GateBounds() const { return Quick(); }
  // The next thing the gate posts that is not a refusal; refusals are kept.
  // The bound only ends a wait that would hang.
  MasterAsks NextAsk(ScenarioStart& start, int timeoutMs = 60000) {
    int64_t deadline = NowNs() + int64_t(timeoutMs) * kMs;
    for (;;) {
      std::string error;
      int left = static_cast<int>(std::max<int64_t>(0, (deadline - NowNs()) / kMs));
      MasterAsks asks = m_gate->Next(left, start, error);
      if (asks != MasterAsks::kRefused) return asks;
      m_refusals.push_back(error);
    }
  }
  // Waits for the gate's next refusal, however long a loaded machine takes
  // to post it; a master's ask that comes first is a failure.
  std::string NextRefusal() {
    ScenarioStart start;
    std::string why;
    MasterAsks asks = m_gate->Next(60000, start, why);
    EXPECT_EQ(asks, MasterAsks::kRefused) << "no refusal came";
    return why;
  }
  // A connection that sends `first` (when not empty) and reads the answer.
  Message Stranger(const Message& first, bool closeAfter = true) {
    std::string error;
    int fd = ConnectWithin(m_at, 1000, error);
    EXPECT_GE(fd, 0) << error;
    if (!first.empty()) SendMessage(fd, first, 1000);
    Message answer;
    ReceiveMessage(fd, answer, 2000, 1000);
    if (closeAfter) close(fd);
    return answer;
  }
  std::unique_ptr<MasterGate> m_gate;
  std::vector<std::string> m_refusals;
};

// A gate whose handshake has the program's own bounds: for the success paths,
// which a loaded machine may take long to reach.
class PatientGateTest : public GateTest {
 protected:
  NetTimeouts GateBounds() const override { return Patient(); }
};

TEST_F(PatientGateTest, HandshakeOpensBothStreamsAndMeasuresTheClocks) {
  int control = -1, link = -1;
  std::string error;
  int64_t begun = NowNs();
  ASSERT_TRUE(OpenRemoteSlave(m_at, kSecret, true, Patient(), control, link, error)) << error;
  int64_t took = NowNs() - begun;
  ScenarioStart start;
  ASSERT_EQ(NextAsk(start), MasterAsks::kScenario);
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

  SayGoodbye(m_at, kSecret, Patient());
  EXPECT_EQ(NextAsk(start), MasterAsks::kGoodbye);
  EXPECT_TRUE(m_refusals.empty()) << m_refusals[0];
}

// What the master sends right after the handshake stays in the stream for
// the scenario: the gate reads no byte past a handshake message.
TEST_F(PatientGateTest, BytesAfterTheHandshakeReachTheScenario) {
  int control = -1, link = -1;
  std::string error;
  ASSERT_TRUE(OpenRemoteSlave(m_at, kSecret, false, Patient(), control, link, error)) << error;
  ASSERT_EQ(SendMessage(control, {"call", "1", "Role"}, 1000), WireResult::kOk);
  ASSERT_EQ(SendMessage(link, {"file", "N_SlaveUp", "x", "0"}, 1000), WireResult::kOk);
  ScenarioStart start;
  ASSERT_EQ(NextAsk(start), MasterAsks::kScenario);
  Message got;
  ASSERT_EQ(ReceiveMessage(start.controlFd, got, 1000, 1000), WireResult::kOk);
  EXPECT_EQ(got, (Message{"call", "1", "Role"}));
  ASSERT_EQ(ReceiveMessage(start.linkFd, got, 1000, 1000), WireResult::kOk);
  EXPECT_EQ(got, (Message{"file", "N_SlaveUp", "x", "0"}));
  for (int fd : {control, link, start.controlFd, start.linkFd}) close(fd);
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
      {"babbling", [](int fd) { SendMessage(fd, {"ready", "soon", "t"}, 1000); usleep(100000); },
       "not a handshake"},
      {"a clock beyond any bound", [](int fd) {
         SendMessage(fd, {"ready", "-9223372036854775808", "t"}, 1000);
         usleep(100000);
       }, "not a handshake"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::thread slave = Peer(c.slave);
    int control = -1, link = -1;
    std::string error;
    int64_t begun = NowNs();
    EXPECT_FALSE(OpenRemoteSlave(m_at, kSecret, false, Quick(), control, link, error));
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
  EXPECT_FALSE(OpenRemoteSlave(m_at, kSecret, false, Quick(), control, link, error));
  EXPECT_NE(error.find("cannot connect"), std::string::npos) << error;
}

// The slave's side: only a master that shows the secret is served, and only
// its own link stream joins its run.
TEST_F(GateTest, OnlyAnAuthenticatedMasterIsServed) {
  struct Case {
    const char* what;
    Message first;  // empty: says nothing
    const char* answer;  // what the stranger is told; "" for nothing
    const char* reason;
  };
  const Case cases[] = {
      {"silent", {}, "", "said nothing whole within"},
      {"another protocol", {"GET / HTTP/1.0"}, "no master's hello", "no master's hello"},
      {"a hello without the secret", {"camlink-sim", "hello", "3d", "0"}, "no master's hello",
       "no master's hello"},
      {"a hello with a wrong secret", {"camlink-sim", "hello", "3d", "0", "0123456789abcdef0123456789abcdeX"},
       "not authenticated", "without the secret"},
      {"a hello with a short secret", {"camlink-sim", "hello", "3d", "0", "0123"}, "not authenticated",
       "without the secret"},
      {"an unknown mode", {"camlink-sim", "hello", "4d", "0", kSecret}, "unknown mode", "unknown mode"},
      {"a clock that is no number", {"camlink-sim", "hello", "3d", "noon", kSecret}, "unknown mode",
       "unknown mode"},
      {"a goodbye without the secret", {"camlink-sim", "bye"}, "no master's hello", "no master's hello"},
      {"a goodbye with a wrong secret", {"camlink-sim", "bye", "guess-guess-guess"}, "without the secret",
       "without the secret"},
      {"a link with no run", {"camlink-sim", "link", "0123456789abcdef0123456789abcdef"}, "no run's token",
       "no run's token"},
      // Its answer may be lost: the gate closes on unread bytes.
      {"a huge first message", {"camlink-sim", std::string(100000, 'x')}, "", "more than 2048 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Message answer = Stranger(c.first);
    if (c.answer[0] != '\0') {
      ASSERT_EQ(answer.size(), 2u);
      EXPECT_EQ(answer[0], "refused");
      EXPECT_NE(answer[1].find(c.answer), std::string::npos) << answer[1];
    }
    std::string why = NextRefusal();
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  // After all of them, a real master still passes.
  int control = -1, link = -1;
  std::string error;
  ASSERT_TRUE(OpenRemoteSlave(m_at, kSecret, false, Patient(), control, link, error)) << error;
  ScenarioStart start;
  EXPECT_EQ(NextAsk(start), MasterAsks::kScenario);
  for (int fd : {control, link, start.controlFd, start.linkFd}) close(fd);
}

// A master's clock beyond the bound, sent after a good hello: refused.
TEST_F(GateTest, ClockBeyondTheBoundIsRefused) {
  std::string error;
  int fd = ConnectWithin(m_at, 1000, error);
  ASSERT_GE(fd, 0) << error;
  ASSERT_EQ(SendMessage(fd, {"camlink-sim", "hello", "3d", "0", kSecret}, 1000), WireResult::kOk);
  Message ready;
  ASSERT_EQ(ReceiveMessage(fd, ready, 1000, 1000), WireResult::kOk);
  ASSERT_EQ(ready.size(), 3u);
  ASSERT_EQ(SendMessage(fd, {"clock", "9223372036854775807"}, 1000), WireResult::kOk);
  Message answer;
  ASSERT_EQ(ReceiveMessage(fd, answer, 1000, 1000), WireResult::kOk);
  EXPECT_EQ(answer[0], "refused");
  close(fd);
  std::string why = NextRefusal();
  EXPECT_NE(why.find("clock message is malformed"), std::string::npos) << why;
}

// Idle connections, more of them than the gate holds at once, do not delay
// a master that comes after them.
TEST_F(GateTest, IdleConnectionsDoNotDelayAMaster) {
  // A gate whose bound outlasts the test: the idle connections stay.
  NetTimeouts gateBounds = Quick();
  gateBounds.handshakeMs = 60000;
  m_gate.reset(new MasterGate(m_listen, kSecret, gateBounds));
  std::string startError;
  ASSERT_TRUE(m_gate->Start(startError)) << startError;
  std::vector<int> idle;
  for (size_t i = 0; i < MasterGate::kMaxPending + 4; ++i) {
    std::string error;
    // A connection dropped while the backlog was full is tried again
    // after a second: the bound is generous.
    int fd = ConnectWithin(m_at, 10000, error);
    ASSERT_GE(fd, 0) << error << " connection " << i;
    idle.push_back(fd);
  }
  int control = -1, link = -1;
  std::string error;
  // The master has the program's own bounds: its connection, too, may meet
  // a full backlog before the gate has dropped an idle one.
  ASSERT_TRUE(OpenRemoteSlave(m_at, kSecret, false, Patient(), control, link, error)) << error;
  ScenarioStart start;
  EXPECT_EQ(NextAsk(start), MasterAsks::kScenario);
  for (int fd : {control, link, start.controlFd, start.linkFd}) close(fd);
  for (int fd : idle) close(fd);
}

// A third party that connects between the master's two streams, claiming to
// be the link, is refused; the master's own link joins the run.
TEST_F(GateTest, LinkStreamIsBoundToItsRun) {
  std::string error;
  int control = ConnectWithin(m_at, 1000, error);
  ASSERT_GE(control, 0) << error;
  ASSERT_EQ(SendMessage(control, {"camlink-sim", "hello", "3d", "0", kSecret}, 1000), WireResult::kOk);
  Message ready;
  ASSERT_EQ(ReceiveMessage(control, ready, 1000, 1000), WireResult::kOk);
  ASSERT_EQ(ready.size(), 3u);
  ASSERT_EQ(SendMessage(control, {"clock", "0"}, 1000), WireResult::kOk);
  for (const Message& claim : {Message{"camlink-sim", "link"}, Message{"camlink-sim", "link", "guess"},
                               Message{"camlink-sim", "link", ready[2] + "0"}}) {
    Message answer = Stranger(claim);
    ASSERT_FALSE(answer.empty());
    EXPECT_EQ(answer[0], "refused");
  }
  int link = ConnectWithin(m_at, 1000, error);
  ASSERT_GE(link, 0) << error;
  ASSERT_EQ(SendMessage(link, {"camlink-sim", "link", ready[2]}, 1000), WireResult::kOk);
  ScenarioStart start;
  ASSERT_EQ(NextAsk(start), MasterAsks::kScenario);
  ASSERT_EQ(SendMessage(link, {"ping"}, 1000), WireResult::kOk);
  Message got;
  EXPECT_EQ(ReceiveMessage(start.linkFd, got, 1000, 1000), WireResult::kOk);
  EXPECT_EQ(got, Message{"ping"});
  EXPECT_EQ(m_refusals.size(), 3u);
  for (int fd : {control, link, start.controlFd, start.linkFd}) close(fd);
}

TEST(RunSecret, SecretsAreRandomHexAndCompareWhole) {
  std::string a, b, error;
  ASSERT_TRUE(NewSecret(a, error)) << error;
  ASSERT_TRUE(NewSecret(b, error)) << error;
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
  EXPECT_TRUE(SecretsEqual(a, a));
  EXPECT_FALSE(SecretsEqual(b, a));
  EXPECT_FALSE(SecretsEqual(a.substr(0, 31), a));
  EXPECT_FALSE(SecretsEqual(a + "0", a));
  EXPECT_FALSE(SecretsEqual("", a));
  EXPECT_FALSE(SecretsEqual("", ""));
}

TEST(RunSecret, ASecretFileMustBeTheOwnersAlone) {
  char dir[] = "/tmp/camlink-secret-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/secret";
  struct Case {
    const char* what;
    const char* content;
    mode_t mode;
    bool ok;
  };
  const Case cases[] = {
      {"the owner's", "0123456789abcdef0123\n", 0600, true},
      {"readable by others", "0123456789abcdef0123\n", 0644, false},
      {"too short", "0123\n", 0600, false},
      {"with spaces", "0123456789 abcdef0123\n", 0600, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(c.content, f);
    fclose(f);
    chmod(path.c_str(), c.mode);
    std::string secret, error;
    EXPECT_EQ(ReadSecretFile(path, secret, error), c.ok) << error;
    if (c.ok) {
      EXPECT_EQ(secret, "0123456789abcdef0123");
    }
  }
  unlink(path.c_str());
  rmdir(dir);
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

// Large calls one after another while the camera sends large reports: the
// relay takes from both sides at once, so neither waits on the other.
TEST_F(RelayThreads, LargeCallsAndReportsFlowBothWaysAtOnce) {
  NetTimeouts t = Quick();
  t.masterSilentMs = 60000;
  t.stallMs = 60000;
  Start(t);
  const int kCalls = 8;
  const std::string big(kMaxArgBytes, 'a');
  // The camera answers every call only after it has sent all its reports.
  std::thread camera([&] {
    for (int i = 0; i < kCalls; ++i) {
      SendMessage(m_camera[1], Record("log").Set("text", std::string(300000, 'r')).ToMessage(), 30000);
    }
    for (int i = 0; i < kCalls; ++i) {
      Message call;
      if (ReceiveMessage(m_camera[1], call, 30000, 30000) != WireResult::kOk) return;
    }
  });
  // The master sends all its calls before it reads a report.
  for (int i = 0; i < kCalls; ++i) {
    Message call{"call", std::to_string(i), "SendRawFile"};
    for (size_t k = 0; k < kMaxActionArgs; ++k) call.push_back(big);
    ASSERT_EQ(SendMessage(m_net[0], call, 30000), WireResult::kOk) << i;
  }
  for (int i = 0; i < kCalls; ++i) {
    Message report;
    ASSERT_EQ(ReceiveMessage(m_net[0], report, 30000, 30000), WireResult::kOk) << i;
    EXPECT_EQ(report[0], "log");
  }
  camera.join();
  ASSERT_EQ(SendMessage(m_net[0], {"quit"}, 1000), WireResult::kOk);
  m_relay.join();
  EXPECT_EQ(m_end, RelayEnd::kQuit) << m_why;
}

// A master that takes none of the camera's reports ends the scenario with
// that reason, not as if the camera had gone.
TEST_F(RelayThreads, MasterThatTakesNoReportsIsNamed) {
  NetTimeouts t = Quick();
  t.masterSilentMs = 60000;
  Start(t);
  std::thread camera([&] {
    Record big = Record("log").Set("text", std::string(1000000, 'r'));
    while (SendMessage(m_camera[1], big.ToMessage(), 2000) == WireResult::kOk) {
    }
  });
  m_relay.join();
  close(m_camera[1]);  // the camera's next send fails, and it stops
  m_camera[1] = -1;
  camera.join();
  EXPECT_EQ(m_end, RelayEnd::kMasterGone);
  EXPECT_NE(m_why.find("the master takes no reports"), std::string::npos) << m_why;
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
