// Harnesses of the simulator's network link between two camera programs:
// the wire parser, the slave program's gate (the handshake), and the host
// actions behind the control gate. What must hold whatever the other side
// sends: the two readers of the wire agree, nothing is allocated beyond the
// limits, no connection without the secret and the run token starts a
// scenario, and every host action answers without a fault.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "harness/harness.h"
#include "harness/harnesses.h"
#include "harness/support.h"
#include "host/camera_host.h"
#include "remote/control_gate.h"
#include "remote/master_gate.h"
#include "remote/net_link.h"
#include "remote/remote_link.h"
#include "transport/wire.h"

namespace camlink_fuzz {
namespace {

using camsim::Message;

const char kSecret[] = "fuzz-secret-0123456789abcdef";
const char kTokenMark[] = "@TOKEN@";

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
    timeouts.handshakeMs = 300;
    gate.reset(new camsim::MasterGate(listenFd, kSecret, timeouts));
    if (!gate->Start(error)) abort();
  }
};

GateUnderTest& Gate() {
  static GateUnderTest* gate = new GateUnderTest();  // lives as long as the process
  return *gate;
}

int Connect() {
  std::string error;
  return camsim::ConnectWithin(Gate().at, 2000, error);
}

// Reads from `fd` until a whole message came or the stream ended (within a
// fail-safe bound); the message, or none.
Message AnswerOn(int fd) {
  Message answer;
  camsim::ReceiveMessage(fd, answer, 2000, 2000);
  return answer;
}

}  // namespace

// Input: a control stream and a link stream, split at the first byte's
// count (of the rest, in 1/256ths); "@TOKEN@" in the link stream stands for
// the run token the gate gave the control stream.
void FuzzHandshake(const uint8_t* data, size_t size) {
  if (size == 0) return;
  std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  size_t split = rest.size() * data[0] / 256;
  std::string controlBytes = rest.substr(0, split), linkBytes = rest.substr(split);
  GateUnderTest& g = Gate();
  int control = Connect();
  if (control < 0) return;
  WriteAll(control, controlBytes);
  // The gate sees the end of what was sent, unless it waits no more for it.
  shutdown(control, SHUT_WR);
  Message answer = AnswerOn(control);
  std::string token;
  if (answer.size() == 3 && answer[0] == "ready") {
    FUZZ_EXPECT("handshake", controlBytes.find(kSecret) != std::string::npos);
    token = answer[2];
  }
  for (size_t mark; !token.empty() && (mark = linkBytes.find(kTokenMark)) != std::string::npos;) {
    linkBytes.replace(mark, sizeof(kTokenMark) - 1, token);
  }
  int link = Connect();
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
      // Only the token the gate gave to a control stream that showed the
      // secret binds a link stream to it.
      FUZZ_EXPECT("handshake", !token.empty() && linkBytes.find(token) != std::string::npos);
      FUZZ_EXPECT("handshake", start.controlFd >= 0 && start.linkFd >= 0);
      close(start.controlFd);
      close(start.linkFd);
    }
    if (asks == camsim::MasterAsks::kGoodbye) {
      FUZZ_EXPECT("handshake", (controlBytes + linkBytes).find(kSecret) != std::string::npos);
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

namespace {

std::string Encoded(const Message& message) {
  std::string bytes;
  camsim::EncodeMessage(message, bytes);
  return bytes;
}

}  // namespace

void GenerateLinkSeeds(const SeedSink& emit) {
  emit("wire", "file-frame", Encoded({"file", "Cmd_Del", "[CMD] Cmd_Del\n[PARAM] 1 R003 900 1\n", "123"}));
  emit("wire", "two-messages", Encoded({"call", "1", "Role"}) + Encoded({"quit"}));
  emit("wire", "empty", Encoded({}));
  std::string hello = Encoded({"camlink-sim", "hello", "3d", "100", kSecret}) + Encoded({"clock", "-5"});
  std::string link = Encoded({"camlink-sim", "link", kTokenMark});
  emit("handshake", "master", std::string(1, static_cast<char>(hello.size() * 256 / (hello.size() + link.size()) + 1)) +
                                  hello + link);
  emit("handshake", "goodbye", std::string(1, '\xff') + Encoded({"camlink-sim", "bye", kSecret}));
  emit("handshake", "stranger-link", std::string(1, '\0') + Encoded({"camlink-sim", "link", "guess"}));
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
