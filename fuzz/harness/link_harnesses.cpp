// Harnesses of the simulator's network link between two camera programs:
// the wire parser, the slave program's gate (the handshake), and the host
// actions behind the control gate. What must hold whatever the other side
// sends: the two readers of the wire agree, nothing is allocated beyond the
// limits, no connection that has not proven the secret to its own
// challenge starts a scenario or ends the program, a flood of held
// connections is met by dropping some, and every host action answers
// without a fault.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <deque>
#include <memory>
#include <string>

#include "harness/harness.h"
#include "harness/harnesses.h"
#include "harness/support.h"
#include "host/camera_host.h"
#include "remote/control_gate.h"
#include "remote/link_proof.h"
#include "remote/master_gate.h"
#include "remote/net_link.h"
#include "remote/remote_link.h"
#include "transport/wire.h"

namespace camlink_fuzz {
namespace {

using camsim::Message;

const char kSecret[] = "fuzz-secret-0123456789abcdef0123";
const char kProofMark[] = "@PROOF@";
const char kLinkMark[] = "@LINK@";

std::string Encoded(const Message& message) {
  std::string bytes;
  camsim::EncodeMessage(message, bytes);
  return bytes;
}

// Writes all of `bytes` if the socket takes them at once.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

void FuzzWire(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  // The parser of bytes at hand, message by message.
  std::vector<Message> parsed;
  size_t at = 0;
  camsim::ParseResult last = camsim::ParseResult::kNeedMore;
  for (;;) {
    Message message;
    size_t used = 0;
    last = camsim::ParseMessage(bytes + at, size - at, message, used);
    if (last != camsim::ParseResult::kMessage) break;
    FUZZ_EXPECT("wire", used >= 4 && used <= camsim::kMaxMessageBytes && used <= size - at);
    // A message parsed travels again as the very same bytes.
    std::string again;
    FUZZ_EXPECT("wire", camsim::EncodeMessage(message, again) && again == std::string(bytes + at, used));
    parsed.push_back(message);
    at += used;
  }
  // The stream reader on the same bytes, the writer gone after them.
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
  bool whole = WriteAll(pair[0], std::string(bytes, size));
  close(pair[0]);
  if (whole) {
    size_t count = 0;
    camsim::WireResult r;
    for (;;) {
      Message message;
      r = camsim::ReceiveMessage(pair[1], message, 0, 0);
      if (r != camsim::WireResult::kOk) break;
      FUZZ_EXPECT("wire", count < parsed.size() && message == parsed[count]);
      ++count;
    }
    FUZZ_EXPECT("wire", count == parsed.size());
    // The stream ends cleanly only where the parsed bytes end; a bad header
    // is an error for both.
    if (last == camsim::ParseResult::kError) FUZZ_EXPECT("wire", r == camsim::WireResult::kError);
    if (last == camsim::ParseResult::kNeedMore) {
      FUZZ_EXPECT("wire", r == (at == size ? camsim::WireResult::kClosed : camsim::WireResult::kError));
    }
  }
  close(pair[1]);
  // Numbers from the other side: whatever the text, a value taken is in range.
  int64_t value = 0;
  std::string text(bytes, size < 24 ? size : 24);
  if (camsim::ParseWireNumber(text, -camsim::kMaxWireNs, camsim::kMaxWireNs, value)) {
    FUZZ_EXPECT("wire", value >= -camsim::kMaxWireNs && value <= camsim::kMaxWireNs);
  }
}

namespace {

// The gate of one slave program for the whole fuzzing process.
struct GateUnderTest {
  int listenFd = -1;
  camsim::Endpoint at;
  std::unique_ptr<camsim::MasterGate> gate;
  GateUnderTest() {
    std::string error;
    listenFd = camsim::ListenOn(camsim::Endpoint{"127.0.0.1", "0"}, error);
    if (listenFd < 0) abort();
    at = camsim::Endpoint{"127.0.0.1", std::to_string(camsim::BoundPort(listenFd))};
    camsim::NetTimeouts timeouts;
    // Long enough that held connections pile up past what the gate holds.
    timeouts.handshakeMs = 2000;
    gate.reset(new camsim::MasterGate(listenFd, kSecret, timeouts));
    if (!gate->Start(error)) abort();
  }
};

GateUnderTest& Gate() {
  static GateUnderTest* gate = new GateUnderTest();  // lives as long as the process
  return *gate;
}

// A connection to the gate from the loopback address 127.0.0.`host`; -1
// when none could be made.
int ConnectFrom(int host) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in from = {}, to = {};
  from.sin_family = to.sin_family = AF_INET;
  from.sin_addr.s_addr = htonl((127u << 24) | static_cast<uint32_t>(host));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(static_cast<uint16_t>(std::stoi(Gate().at.port)));
  if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof(from)) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Connections held open from one input to the next, more of them than the
// gate holds at once: it has to drop some, by address.
const size_t kHeldConnections = camsim::MasterGate::kMaxPending + 8;
std::deque<int>& Held() {
  static std::deque<int>* held = new std::deque<int>();
  return *held;
}

void Hold(int fd) {
  if (fd < 0) return;
  Held().push_back(fd);
  if (Held().size() > kHeldConnections) {
    close(Held().front());
    Held().pop_front();
  }
}

// Reads from `fd` until a whole message came or the stream ended (within a
// fail-safe bound); the message, or none.
Message AnswerOn(int fd) {
  Message answer;
  camsim::ReceiveMessage(fd, answer, 2000, 2000);
  return answer;
}

// What the master's first message asks for, "" when it is no hello or bye:
// the purpose and the master's nonce that the proofs are made of.
bool Asked(const std::string& bytes, std::string& purpose, std::string& nonce) {
  Message first;
  size_t used = 0;
  if (camsim::ParseMessage(bytes.data(), bytes.size(), first, used) != camsim::ParseResult::kMessage) return false;
  if (first.size() == 4 && first[1] == "hello") purpose = "hello " + first[2];
  if (first.size() == 3 && first[1] == "bye") purpose = "bye";
  nonce = first.empty() ? "" : first.back();
  return !purpose.empty();
}

}  // namespace

// Input: the split byte, the held byte, then a control stream and a link
// stream, split at the first byte's count (of the rest, in 1/256ths). The
// held byte's low four bits are how many idle connections this input adds
// to those held open, from the address 127.0.0.(1 + its next two bits); its
// control and link streams come from that address too. "@PROOF@" in the
// control stream stands for the whole proof message a master would send to
// the slave's challenge, "@LINK@" in the link stream for the link's.
void FuzzHandshake(const uint8_t* data, size_t size) {
  if (size < 2) return;
  std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  size_t split = rest.size() * data[0] / 256;
  std::string controlBytes = rest.substr(0, split), linkBytes = rest.substr(split);
  int source = 1 + ((data[1] >> 4) & 3);
  GateUnderTest& g = Gate();
  for (int i = 0; i < (data[1] & 15); ++i) Hold(ConnectFrom(source));
  const camsim::ProofKey key = camsim::DeriveProofKey(kSecret);
  int control = ConnectFrom(source);
  if (control < 0) return;
  size_t mark = controlBytes.find(kProofMark);
  WriteAll(control, controlBytes.substr(0, mark));
  std::string purpose, masterNonce, slaveNonce;
  bool proven = false;
  // The challenge is answered as a master that knows the secret would; it
  // is waited for only when what came before the mark asks for one.
  if (mark != std::string::npos && Asked(controlBytes.substr(0, mark), purpose, masterNonce)) {
    Message challenge = AnswerOn(control);
    if (challenge.size() == 3 && challenge[0] == "challenge") {
      slaveNonce = challenge[1];
      FUZZ_EXPECT("handshake", challenge[2] == camsim::ProofOf(key, {"slave", purpose, masterNonce, slaveNonce}));
      WriteAll(control, Encoded({"proof", camsim::ProofOf(key, {"master", purpose, masterNonce, slaveNonce})}));
      proven = true;
    }
  }
  if (mark != std::string::npos) WriteAll(control, controlBytes.substr(mark + sizeof(kProofMark) - 1));
  // The gate sees the end of what was sent, unless it waits no more for it.
  shutdown(control, SHUT_WR);
  AnswerOn(control);
  size_t linkMark = linkBytes.find(kLinkMark);
  if (linkMark != std::string::npos) {
    std::string proof = proven ? camsim::ProofOf(key, {"link", purpose, masterNonce, slaveNonce}) : "";
    linkBytes.replace(linkMark, sizeof(kLinkMark) - 1, Encoded({"camlink-sim", "link", proof}));
  }
  int link = ConnectFrom(source);
  if (link >= 0) {
    WriteAll(link, linkBytes);
    shutdown(link, SHUT_WR);
  }
  // Whatever the gate makes of it, within a bound.
  camsim::ScenarioStart start;
  std::string error;
  for (int i = 0; i < 40; ++i) {
    camsim::MasterAsks asks = g.gate->Next(i < 2 ? 50 : 0, start, error);
    if (asks == camsim::MasterAsks::kNobody) break;
    if (asks == camsim::MasterAsks::kScenario) {
      // Only a control stream that proved the secret to its own challenge,
      // and a link stream with the proof of that same handshake, start one.
      FUZZ_EXPECT("handshake", proven && purpose != "bye" && linkMark != std::string::npos);
      FUZZ_EXPECT("handshake", start.controlFd >= 0 && start.linkFd >= 0);
      close(start.controlFd);
      close(start.linkFd);
    }
    if (asks == camsim::MasterAsks::kGoodbye) {
      FUZZ_EXPECT("handshake", proven && purpose == "bye");
    }
  }
  close(control);
  if (link >= 0) close(link);
}

namespace {

const LK_MACHINE_ID kRoles[] = {LK_MACHINE_3D_MASTER, LK_MACHINE_3D_SLAVE, LK_MACHINE_SYNCPB_MASTER,
                                LK_MACHINE_SYNCPB_SLAVE};

}  // namespace

// Input: the role (first byte), then wire messages as a master on another
// machine sends them. Each passes the control gate or not; a call that
// passes is performed (a blocking wait is left out: it waits for the other
// camera), and its reply must come.
void FuzzHostActions(const uint8_t* data, size_t size) {
  if (size == 0) return;
  Become(kRoles[data[0] % 4]);
  int control[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, control) != 0) return;
  // The other camera is not there: what the host carries to it goes nowhere.
  int link = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const char* dir = getenv("LK_FILE_DIR");
  {
    camsim::CameraConfig config{"slave", "master", dir != nullptr ? dir : "/tmp", control[0], link, false};
    camsim::CameraHost host(config, *CLinkMgr::GetInstance());
    const char* bytes = reinterpret_cast<const char*>(data) + 1;
    size_t left = size - 1;
    for (int calls = 0; calls < 16; ++calls) {
      Message message;
      size_t used = 0;
      if (camsim::ParseMessage(bytes, left, message, used) != camsim::ParseResult::kMessage) break;
      bytes += used;
      left -= used;
      if (!camsim::ControlRefusal(message).empty() || message[0] != "call" || host.Blocks(message[2])) continue;
      host.Handle(message);
      // Its reply comes, after whatever it reported on the way.
      bool replied = false;
      for (;;) {
        Message report;
        if (camsim::ReceiveMessage(control[1], report, 0, 1000) != camsim::WireResult::kOk) break;
        camsim::Record record;
        FUZZ_EXPECT("host_actions", camsim::Record::FromMessage(report, record));
        if (record.Kind() == "reply" && record.Get("id") == message[1]) replied = true;
      }
      FUZZ_EXPECT("host_actions", replied);
    }
  }
  close(control[0]);
  close(control[1]);
  if (link >= 0) close(link);
}

void GenerateLinkSeeds(const SeedSink& emit) {
  emit("wire", "file-frame", Encoded({"file", "Cmd_Del", "[CMD] Cmd_Del\n[PARAM] 1 R003 900 1\n", "123"}));
  emit("wire", "two-messages", Encoded({"call", "1", "Role"}) + Encoded({"quit"}));
  emit("wire", "empty", Encoded({}));
  const std::string nonce = "00112233445566778899aabbccddeeff";
  std::string hello = Encoded({"camlink-sim", "hello", "3d", nonce}) + kProofMark + Encoded({"clock", "-5"});
  std::string link = kLinkMark;
  emit("handshake", "master", std::string(1, static_cast<char>(hello.size() * 256 / (hello.size() + link.size()) + 1)) +
                                  std::string(1, '\0') + hello + link);
  emit("handshake", "goodbye", std::string("\xff\0", 2) + Encoded({"camlink-sim", "bye", nonce}) + kProofMark);
  emit("handshake", "stranger-link", std::string("\0\0", 2) + Encoded({"camlink-sim", "link", "guess"}));
  // Idle connections from one address while a master comes from another.
  emit("handshake", "flood", std::string(1, static_cast<char>(hello.size() * 256 / (hello.size() + link.size()) + 1)) +
                                 std::string(1, '\x1f') + hello + link);
  struct Seed {
    const char* name;
    char role;
    std::vector<Message> calls;
  };
  const Seed seeds[] = {
      {"3d-master", 0, {{"call", "1", "Role"}, {"call", "2", "SendCommand", "Cmd_Fmt"},
                        {"call", "3", "DeleteClip", "R003", "1"}, {"call", "4", "ForgetClip", "R003"}}},
      {"3d-slave", 1, {{"call", "1", "ReportCardInfo", "0", "1"}, {"call", "2", "Answer", "Cmd_Fmt", "0"},
                       {"call", "3", "FaultNext", "Cmd_Fmt.cmp", "delay", "0", "0"},
                       {"call", "4", "SendRawFile", "Cmd_Fmt.cmp", "[CMD] Cmd_Fmt\n"}}},
      {"sync-master", 2, {{"call", "1", "RequestShotInfo", "2"}, {"call", "2", "WriteSeek", "1", "2"}}},
      {"sync-slave", 3, {{"call", "1", "ReadShotRequest"}, {"call", "2", "AnswerSeek", "1", "10", "5"}}},
  };
  for (const Seed& s : seeds) {
    std::string input(1, s.role);
    for (const Message& call : s.calls) input += Encoded(call);
    emit("host_actions", s.name, input);
  }
}

}  // namespace camlink_fuzz
