// The two camera programs' streams, over the loopback only: the handshake
// that starts a scenario, the control gate, and how a peer that goes away or
// falls silent ends a scenario with a clear reason instead of a hang.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "remote/control_gate.h"
#include "remote/link_proof.h"
#include "remote/master_gate.h"
#include "remote/remote_link.h"
#include "remote/run_secret.h"

namespace camsim {
namespace {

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

// What a master says and proves, done by hand: the test plays every part of
// the handshake that a real master would, and any of them wrongly.
struct HandMaster {
  int fd = -1;
  std::string purpose, masterNonce, slaveNonce;
  ProofKey key = DeriveProofKey(kSecret);
  Message Proof(const char* who) const { return {who, purpose, masterNonce, slaveNonce}; }
};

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
  // The next thing a master asks. The bound only ends a wait that would hang.
  MasterAsks NextAsk(ScenarioStart& start, int timeoutMs = 60000) {
    std::string error;
    return m_gate->Next(timeoutMs, start, error);
  }
  // Waits for the gate to count a refusal, however long a loaded machine
  // takes; the tally of what it counted.
  RefusalTally NextRefusals() {
    for (int i = 0; i < 6000; ++i) {
      RefusalTally tally = m_gate->TakeRefusals();
      if (tally.total > 0) return tally;
      usleep(10000);
    }
    ADD_FAILURE() << "no refusal came";
    return RefusalTally();
  }
  std::string NextRefusal() {
    RefusalTally tally = NextRefusals();
    return tally.byReason.empty() ? "" : tally.byReason.begin()->first;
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
  // A hello in `mode` ("3d", "syncpb"), answered with the slave's challenge,
  // whose proof must hold. The master's nonce is `nonce` when given.
  HandMaster Hello(const std::string& mode, const std::string& nonce = "") {
    HandMaster m;
    std::string error;
    m.fd = ConnectWithin(m_at, 1000, error);
    EXPECT_GE(m.fd, 0) << error;
    m.purpose = "hello " + mode;
    m.masterNonce = nonce;
    if (m.masterNonce.empty()) {
      EXPECT_TRUE(NewNonce(m.masterNonce, error)) << error;
    }
    EXPECT_EQ(SendMessage(m.fd, {"camlink-sim", "hello", mode, m.masterNonce}, 1000), WireResult::kOk);
    Message challenge;
    EXPECT_EQ(ReceiveMessage(m.fd, challenge, 10000, 1000), WireResult::kOk);
    if (challenge.size() == 3 && challenge[0] == "challenge") {
      m.slaveNonce = challenge[1];
      EXPECT_EQ(challenge[2], ProofOf(m.key, m.Proof("slave")));
    } else {
      ADD_FAILURE() << "no challenge: " << (challenge.empty() ? "nothing" : challenge[0]);
    }
    return m;
  }
  // The master's proof, the slave's ready and the clock: the control
  // stream then waits for its link.
  void Prove(const HandMaster& m, const std::string& clock = "0") {
    ASSERT_EQ(SendMessage(m.fd, {"proof", ProofOf(m.key, m.Proof("master"))}, 1000), WireResult::kOk);
    Message ready;
    ASSERT_EQ(ReceiveMessage(m.fd, ready, 10000, 1000), WireResult::kOk);
    ASSERT_EQ(ready.size(), 2u);
    ASSERT_EQ(ready[0], "ready");
    ASSERT_EQ(SendMessage(m.fd, {"clock", clock}, 1000), WireResult::kOk);
  }
  // The refusal told on `fd`, which is then closed, and counted for `reason`.
  void ExpectRefused(int fd, const char* reason) {
    Message answer;
    EXPECT_EQ(ReceiveMessage(fd, answer, 10000, 1000), WireResult::kOk);
    EXPECT_EQ(answer.empty() ? "" : answer[0], "refused");
    close(fd);
    std::string why = NextRefusal();
    EXPECT_NE(why.find(reason), std::string::npos) << why;
  }
  std::unique_ptr<MasterGate> m_gate;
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
  RefusalTally refused = m_gate->TakeRefusals();
  EXPECT_EQ(refused.total, 0u) << RefusalSummary(refused);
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

// The master's side: a slave program that never answers, goes away, refuses,
// does not prove the secret or is not there fails the scenario's start
// within the bounds, saying why; one that only cut the handshake to make
// room is tried again. Each case has a listening socket of its own.
TEST_F(RemoteLinkTest, MasterGivesUpOnASlaveProgramThatDoesNotFollow) {
  const ProofKey key = DeriveProofKey(kSecret);
  // A challenge to the master's hello, with a proof that holds or not.
  auto challenge = [key](int fd, bool trueProof) {
    Message hello;
    if (ReceiveMessage(fd, hello, 1000, 1000) != WireResult::kOk || hello.size() != 4) return std::string();
    std::string nonce = "00112233445566778899aabbccddeeff";
    std::string proof = ProofOf(key, {"slave", "hello " + hello[2], hello[3], nonce});
    SendMessage(fd, {"challenge", nonce, trueProof ? proof : std::string(64, '0')}, 1000);
    Message next;
    ReceiveMessage(fd, next, 1000, 1000);
    return next.empty() ? std::string("nothing") : next[0];
  };
  std::string impostorHeard;
  struct Case {
    const char* what;
    std::function<void(int)> slave;
    const char* reason;
  };
  const Case cases[] = {
      {"silent", [](int) { usleep(900000); }, "no answer to the hello: timed out"},
      {"refusing", [](int fd) { SendMessage(fd, {"refused", "busy"}, 1000); usleep(100000); },
       "refused the scenario: \"busy\""},
      {"babbling", [](int fd) { SendMessage(fd, {"ready", "soon", "t"}, 1000); usleep(100000); },
       "not a handshake"},
      {"an impostor", [&](int fd) { impostorHeard = challenge(fd, false); }, "does not prove the secret"},
      {"a clock beyond any bound", [&](int fd) {
         challenge(fd, true);
         SendMessage(fd, {"ready", "-9223372036854775808"}, 1000);
         usleep(100000);
       }, "not a handshake"},
      {"cutting", [](int fd) {
         SendMessage(fd, {"refused", "too many connections at once from one address"}, 1000);
       }, "cut the handshake"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    std::thread slave = Peer(c.slave);
    int control = -1, link = -1;
    std::string error;
    EXPECT_FALSE(OpenRemoteSlave(m_at, kSecret, false, Quick(), control, link, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(control, -1);
    EXPECT_EQ(link, -1);
    slave.join();
  }
  // The impostor learnt no proof of the master's: the master went away.
  EXPECT_EQ(impostorHeard, "nothing");
  close(m_listen);
  m_listen = -1;
  int control = -1, link = -1;
  std::string error;
  EXPECT_FALSE(OpenRemoteSlave(m_at, kSecret, false, Quick(), control, link, error));
  EXPECT_NE(error.find("cannot connect"), std::string::npos) << error;
}

// The slave's side: only a master that proves the secret is served, and
// only its own link stream joins its run.
TEST_F(GateTest, OnlyAnAuthenticatedMasterIsServed) {
  const std::string nonce = "00112233445566778899aabbccddeeff";
  struct Case {
    const char* what;
    Message first;  // empty: says nothing
    const char* answer;  // what the stranger is told; "" for nothing
    const char* reason;
  };
  const Case cases[] = {
      {"silent", {}, "", "said nothing whole within"},
      {"another protocol", {"GET / HTTP/1.0"}, "no master's hello", "no master's hello"},
      {"a hello without a nonce", {"camlink-sim", "hello", "3d"}, "no master's hello", "no master's hello"},
      {"an older master's hello, with the secret", {"camlink-sim", "hello", "3d", "0", kSecret}, "older version",
       "older version"},
      {"a short nonce", {"camlink-sim", "hello", "3d", "0123"}, "nonce of a wrong length",
       "nonce of a wrong length"},
      {"an unknown mode", {"camlink-sim", "hello", "4d", nonce}, "unknown mode", "unknown mode"},
      {"a goodbye without a nonce", {"camlink-sim", "bye"}, "no master's hello", "no master's hello"},
      {"a link with no run", {"camlink-sim", "link", std::string(64, 'a')}, "no run's proof", "no run's proof"},
      // Refused from its header on: no byte of its parts is read.
      {"a huge first message", {"camlink-sim", std::string(100000, 'x')}, "more than 2048 bytes",
       "more than 2048 bytes"},
      // Whole, and just past the bound: refused all the same.
      {"a first message of 2049 bytes", {"camlink-sim", "hello", "3d", std::string(2049 - 38, 'a')},
       "more than 2048 bytes", "more than 2048 bytes"},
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

// A proof that does not answer this very challenge is refused: a wrong one,
// one made with another secret, one for another purpose, and a captured
// exchange replayed (the same master nonce and proof, a new slave nonce).
TEST_F(GateTest, OnlyAProofOfThisChallengeHolds) {
  HandMaster first = Hello("3d");
  Prove(first);
  close(first.fd);
  NextRefusals();  // its link never came
  ProofKey otherKey = DeriveProofKey("fedcba9876543210fedcba9876543210");
  struct Case {
    const char* what;
    std::function<std::string(const HandMaster&)> proof;
  };
  const Case cases[] = {
      {"a guess", [](const HandMaster&) { return std::string(64, '0'); }},
      {"another secret's", [&](const HandMaster& m) { return ProofOf(otherKey, m.Proof("master")); }},
      {"the slave's own, sent back", [](const HandMaster& m) { return ProofOf(m.key, m.Proof("slave")); }},
      {"a goodbye's", [](const HandMaster& m) {
         return ProofOf(m.key, {"master", "bye", m.masterNonce, m.slaveNonce});
       }},
      {"a captured one, replayed", [&](const HandMaster&) { return ProofOf(first.key, first.Proof("master")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HandMaster m = Hello("3d", first.masterNonce);
    EXPECT_NE(m.slaveNonce, first.slaveNonce);
    ASSERT_EQ(SendMessage(m.fd, {"proof", c.proof(m)}, 1000), WireResult::kOk);
    ExpectRefused(m.fd, "proof that does not hold");
  }
}

// A master's clock beyond the bound, sent after a good handshake: refused.
TEST_F(GateTest, ClockBeyondTheBoundIsRefused) {
  HandMaster m = Hello("3d");
  Prove(m, "9223372036854775807");
  ExpectRefused(m.fd, "clock message is malformed");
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

// A connection to the gate from `source` (another loopback address), left
// open; -1 when it cannot be made.
int ConnectFrom(const char* source, const Endpoint& at) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in from = {}, to = {};
  from.sin_family = to.sin_family = AF_INET;
  inet_pton(AF_INET, source, &from.sin_addr);
  inet_pton(AF_INET, at.host.c_str(), &to.sin_addr);
  to.sin_port = htons(static_cast<uint16_t>(std::stoi(at.port)));
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof(from)) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  return fd;
}

// A flood of connections from one address, each left open, while a master
// from another address opens its streams, one of them with its first
// message late: the flood's own connections make room for each other, and
// the master's are never dropped.
TEST_F(PatientGateTest, AFloodFromOneAddressDoesNotCutAMasterFromAnother) {
  std::atomic<bool> flooding{true};
  std::atomic<size_t> opened{0};
  std::thread flood([&] {
    std::vector<int> held;
    while (flooding || opened < 4 * MasterGate::kMaxPendingPerSource) {
      int fd = ConnectFrom("127.0.0.2", m_at);
      if (fd < 0) break;
      held.push_back(fd);
      ++opened;
      // The gate drops the oldest: what it closed is let go here too.
      if (held.size() > 4 * MasterGate::kMaxPendingPerSource) {
        close(held.front());
        held.erase(held.begin());
      }
    }
    for (int fd : held) close(fd);
  });
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // A first message that comes late, meanwhile the flood goes on.
    std::string error;
    int late = ConnectWithin(m_at, 10000, error);
    ASSERT_GE(late, 0) << error;
    size_t before = opened;
    while (opened < before + 2 * MasterGate::kMaxPendingPerSource) usleep(1000);
    ASSERT_EQ(SendMessage(late, {"camlink-sim", "hello", "3d", "00112233445566778899aabbccddeeff"}, 1000),
              WireResult::kOk);
    Message challenge;
    ASSERT_EQ(ReceiveMessage(late, challenge, 10000, 1000), WireResult::kOk);
    EXPECT_EQ(challenge[0], "challenge");
    close(late);
    int control = -1, link = -1;
    ASSERT_TRUE(OpenRemoteSlave(m_at, kSecret, false, Patient(), control, link, error)) << error;
    ScenarioStart start;
    EXPECT_EQ(NextAsk(start), MasterAsks::kScenario);
    for (int fd : {control, link, start.controlFd, start.linkFd}) close(fd);
  }
  flooding = false;
  flood.join();
  RefusalTally refused = m_gate->TakeRefusals();
  EXPECT_GE(refused.bySource["127.0.0.2"], 1u) << RefusalSummary(refused);
  // The late master's connection went away of itself (after its challenge),
  // three times; nothing else of 127.0.0.1's was refused.
  EXPECT_EQ(refused.bySource["127.0.0.1"], 3u) << RefusalSummary(refused);
}

// A flood from many addresses, each holding one place: when the gate is
// full, the connection that has waited longest at its step goes, never the
// master's that was answered last, whatever its address.
TEST_F(GateTest, AFloodFromManyAddressesDoesNotCutTheMasterAnsweredLast) {
  NetTimeouts gateBounds = Quick();
  gateBounds.handshakeMs = 60000;
  m_gate.reset(new MasterGate(m_listen, kSecret, gateBounds));
  std::string startError;
  ASSERT_TRUE(m_gate->Start(startError)) << startError;
  std::vector<int> idle;
  // "127.0.0.1", the master's, comes first among these in any text order.
  for (size_t i = 0; i + 1 < MasterGate::kMaxPending; ++i) {
    std::string source = "127.0.0." + std::to_string(10 + i);
    idle.push_back(ConnectFrom(source.c_str(), m_at));
    ASSERT_GE(idle.back(), 0) << source;
  }
  HandMaster m = Hello("3d");
  // The gate is full: one more from yet another address makes room.
  idle.push_back(ConnectFrom("127.0.0.200", m_at));
  ASSERT_GE(idle.back(), 0);
  Message answer;
  EXPECT_EQ(ReceiveMessage(idle.front(), answer, 10000, 1000), WireResult::kOk);
  EXPECT_EQ(answer.empty() ? "" : answer[0], "refused") << "the longest idle connection gave up its place";
  Prove(m);
  close(m.fd);
  for (int fd : idle) close(fd);
}

// The slave moves its clock to the master's, hours away: a connection that
// was waiting then still meets its handshake bound, and no sooner or later.
TEST_F(GateTest, AMovedClockNeitherStretchesNorCutsTheHandshakeBound) {
  HandMaster m = Hello("3d");
  const int64_t kHourNs = int64_t(3600) * 1000000000;
  ASSERT_TRUE(AdjustClockNs(-kHourNs));
  // The challenged connection sends no proof: its bound, 400 ms, ends it.
  std::string why = NextRefusal();
  ASSERT_TRUE(AdjustClockNs(kHourNs));
  EXPECT_NE(why.find("sent no proof"), std::string::npos) << why;
  close(m.fd);
}

// A third party that connects between the master's two streams, claiming to
// be the link, is refused; the master's own link joins the run.
TEST_F(GateTest, LinkStreamIsBoundToItsRun) {
  HandMaster m = Hello("3d");
  Prove(m);
  const std::string proof = ProofOf(m.key, m.Proof("link"));
  for (const Message& claim : {Message{"camlink-sim", "link"}, Message{"camlink-sim", "link", "guess"},
                               Message{"camlink-sim", "link", proof + "0"},
                               Message{"camlink-sim", "link", ProofOf(m.key, m.Proof("master"))}}) {
    Message answer = Stranger(claim);
    ASSERT_FALSE(answer.empty());
    EXPECT_EQ(answer[0], "refused");
  }
  std::string error;
  int link = ConnectWithin(m_at, 1000, error);
  ASSERT_GE(link, 0) << error;
  ASSERT_EQ(SendMessage(link, {"camlink-sim", "link", proof}, 1000), WireResult::kOk);
  Message linked;
  ASSERT_EQ(ReceiveMessage(link, linked, 10000, 1000), WireResult::kOk);
  EXPECT_EQ(linked, Message{"linked"});
  ScenarioStart start;
  ASSERT_EQ(NextAsk(start), MasterAsks::kScenario);
  ASSERT_EQ(SendMessage(link, {"ping"}, 1000), WireResult::kOk);
  Message got;
  EXPECT_EQ(ReceiveMessage(start.linkFd, got, 1000, 1000), WireResult::kOk);
  EXPECT_EQ(got, Message{"ping"});
  RefusalTally refused = m_gate->TakeRefusals();
  EXPECT_EQ(refused.total, 4u) << RefusalSummary(refused);
  for (int fd : {m.fd, link, start.controlFd, start.linkFd}) close(fd);
}

// Refusals are summed up in one line: the count, the commonest reasons
// first, the address most refused; many reasons and many addresses stay
// within their bounds.
TEST(RefusalTallies, OneLineSumsUpMany) {
  RefusalTally tally;
  tally.total = 1203;
  tally.byReason = {{"a stream that is no camlink-sim's", 3}, {"too many connections at once", 1200}};
  tally.bySource = {{"127.0.0.2", 1201}, {"127.0.0.1", 2}};
  EXPECT_EQ(RefusalSummary(tally),
            "refused 1203 connections: 1200 too many connections at once; 3 a stream that is no camlink-sim's "
            "(1201 from 127.0.0.2, 2 addresses in all)");
  for (int i = 0; i < 40; ++i) tally.byReason["reason " + std::to_string(i)] = 1;
  std::string line = RefusalSummary(tally);
  EXPECT_NE(line.find("and 37 more reasons"), std::string::npos) << line;
  EXPECT_LT(line.size(), 400u);
}

TEST(LinkProof, ProofsAreKeyedAndBoundToEveryField) {
  ProofKey key = DeriveProofKey(kSecret);
  const Message fields{"master", "hello 3d", "n1", "n2"};
  std::string proof = ProofOf(key, fields);
  EXPECT_EQ(proof.size(), 64u);
  EXPECT_EQ(proof.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(ProofOf(DeriveProofKey(kSecret), fields), proof);
  EXPECT_NE(ProofOf(DeriveProofKey(std::string(kSecret) + "0"), fields), proof);
  for (size_t i = 0; i < fields.size(); ++i) {
    Message changed = fields;
    changed[i] += "x";
    EXPECT_NE(ProofOf(key, changed), proof) << i;
  }
  // The fields are framed: moving a byte from one to the next changes it.
  EXPECT_NE(ProofOf(key, {"master", "hello 3d", "n1n", "2"}), proof);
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

// A secret file is taken only when it is a regular file of this user, that
// no one else may read or write, not reached through a symbolic link, and
// holding a strong secret.
TEST(RunSecret, ASecretFileMustBeTheOwnersAloneAndStrong) {
  char dir[] = "/tmp/camlink-secret-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/secret", other = std::string(dir) + "/other";
  const std::string good = "0123456789abcdef0123456789abcdef";
  struct Case {
    const char* what;
    std::string content;
    mode_t mode;
    const char* refusal;  // "" when taken
  };
  const Case cases[] = {
      {"the owner's", good + "\n", 0600, ""},
      {"readable by others", good + "\n", 0644, "may be read or written by others"},
      {"writable by the group", good + "\n", 0620, "may be read or written by others"},
      {"too short (fewer than 128 bits)", good.substr(0, 31) + "\n", 0600, "no strong secret"},
      {"all zeros", std::string(64, '0') + "\n", 0600, "no strong secret"},
      {"with spaces", "0123456789 abcdef0123456789abcdef\n", 0600, "no strong secret"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs(c.content.c_str(), f);
    fclose(f);
    chmod(path.c_str(), c.mode);
    std::string secret, error;
    EXPECT_EQ(ReadSecretFile(path, secret, error), c.refusal[0] == '\0') << error;
    if (c.refusal[0] == '\0') {
      EXPECT_EQ(secret, good);
    } else {
      EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
    }
  }
  // A symbolic link to a good file is not followed.
  chmod(path.c_str(), 0600);
  ASSERT_EQ(symlink(path.c_str(), other.c_str()), 0);
  std::string secret, error;
  EXPECT_FALSE(ReadSecretFile(other, secret, error));
  EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
  unlink(other.c_str());
  // A good file of another user (one planted in a shared directory):
  // only root can make one here.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(ReadSecretFile(path, secret, error));
    EXPECT_NE(error.find("belongs to another user"), std::string::npos) << error;
  }
  unlink(path.c_str());
  rmdir(dir);
}

// The master's secret from the environment is taken once and removed, so
// that the cameras it starts do not inherit it; a weak one is refused.
TEST(RunSecret, TheMastersVariableIsReadOnceAndRemoved) {
  std::string secret, error;
  setenv("CAMLINK_SIM_SECRET", "0123456789abcdef0123456789abcdef", 1);
  ASSERT_TRUE(MasterSecret("", secret, error)) << error;
  EXPECT_EQ(secret, "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(getenv("CAMLINK_SIM_SECRET"), nullptr);
  setenv("CAMLINK_SIM_SECRET", std::string(32, 'a').c_str(), 1);
  EXPECT_FALSE(MasterSecret("", secret, error));
  EXPECT_NE(error.find("no strong secret"), std::string::npos) << error;
  EXPECT_EQ(getenv("CAMLINK_SIM_SECRET"), nullptr);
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
    Start(Quick());
    if (c.close) CloseEnd(c.side == 0 ? m_net[0] : m_camera[1]);
    m_relay.join();
    EXPECT_EQ(m_end, c.end);
    EXPECT_NE(m_why.find(c.reason), std::string::npos) << m_why;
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

// A camera that takes none of the master's calls: the relay stops reading
// the master, and the message of the master's it had begun (over TCP, where
// a read ends anywhere) stays half-read meanwhile. That is no fault of the
// master's: the camera is named, once its stall bound (here longer than the
// five seconds a message may take) has passed.
TEST_F(RelayThreads, AHalfReadMessageWaitsWhileItsSideIsNotRead) {
  std::string error;
  int listenFd = ListenOn(Endpoint{"127.0.0.1", "0"}, error);
  ASSERT_GE(listenFd, 0) << error;
  close(m_net[0]);
  close(m_net[1]);
  m_net[0] = ConnectWithin(Endpoint{"127.0.0.1", std::to_string(BoundPort(listenFd))}, 10000, error);
  ASSERT_GE(m_net[0], 0) << error;
  m_net[1] = AcceptWithin(listenFd, 10000, error);
  close(listenFd);
  ASSERT_GE(m_net[1], 0) << error;
  NetTimeouts t = Quick();
  t.masterSilentMs = 60000;
  t.stallMs = 9000;
  Start(t);
  std::thread master([&] {
    Message call{"call", "1", "SendRawFile"};
    for (size_t k = 0; k < kMaxActionArgs; ++k) call.push_back(std::string(kMaxArgBytes - 1000, 'c'));
    // It sends until nothing more is taken for two seconds.
    while (SendMessage(m_net[0], call, 2000) == WireResult::kOk) {
    }
  });
  m_relay.join();
  master.join();
  EXPECT_EQ(m_end, RelayEnd::kCameraGone) << m_why;
  EXPECT_NE(m_why.find("the slave camera takes no calls"), std::string::npos) << m_why;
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
  EXPECT_EQ(StopRemoteCamera(control, 300), -1);
  m_net[0] = -1;
}

}  // namespace
}  // namespace camsim
