// The master program's side of the handshake: the slave and the master
// prove the secret to each other over fresh nonces (the slave first), the
// clocks are compared, and the link stream joins with a proof bound to the
// same nonces. A handshake the slave program cut (a flood of connections on
// its port drops unproven ones) is tried again within the connection's own
// time-out, and the master says why when it gives up.
#include <unistd.h>

#include <algorithm>

#include "remote/link_proof.h"
#include "remote/remote_link.h"
#include "remote/run_secret.h"

namespace camsim {
namespace {

const int kFrameTimeoutMs = 5000;
const int kGoodbyeMs = 2000;
const int kRetryPauseMs = 100;

void CloseIfOpen(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

enum class Attempt { kDone, kCut, kFailed };

// One handshake message within the bound; kDone, or why not in `error`:
// kCut when the stream ended or broke, kFailed when nothing came in time.
Attempt Expect(int fd, int timeoutMs, Message& message, const char* what, std::string& error) {
  // NOLINTNEXTLINE(readability-suspicious-call-argument): the wait to begin is the caller's
  WireResult r = ReceiveMessage(fd, message, timeoutMs, kFrameTimeoutMs);
  if (r == WireResult::kOk) return Attempt::kDone;
  error = std::string("no ") + what + ": " + WireResultText(r);
  return r == WireResult::kTimeout ? Attempt::kFailed : Attempt::kCut;
}

// A refusal from the slave program: a cut when it only made room for other
// connections (the master may try again), else final.
Attempt Refused(const Message& reply, std::string& error) {
  error = "the slave program refused the scenario: " + PrintableText(reply[1], 200);
  bool room = reply[1].find("too many connections") != std::string::npos ||
              reply[1].find("the gate was full") != std::string::npos;
  return room ? Attempt::kCut : Attempt::kFailed;
}

// The exchange of proofs for `purpose` on a connected stream: the master's
// nonce out, the slave's proof checked, the master's proof sent. `sentAt`
// is when the proof went out; the nonces are kept for the link's proof.
Attempt ProveBoth(int fd, const ProofKey& key, const std::string& purpose, const NetTimeouts& timeouts,
                  std::string& masterNonce, std::string& slaveNonce, int64_t& sentAt, std::string& error) {
  if (!NewNonce(masterNonce, error)) return Attempt::kFailed;
  Message first{kGreeting, purpose == "bye" ? "bye" : "hello"};
  if (purpose != "bye") first.push_back(purpose.substr(purpose.find(' ') + 1));
  first.push_back(masterNonce);
  if (SendMessage(fd, first, timeouts.handshakeMs) != WireResult::kOk) {
    error = "the slave program took no hello";
    return Attempt::kCut;
  }
  Message challenge;
  Attempt got = Expect(fd, timeouts.handshakeMs, challenge, "answer to the hello", error);
  if (got != Attempt::kDone) return got;
  if (challenge.size() == 2 && challenge[0] == "refused") return Refused(challenge, error);
  if (challenge.size() != 3 || challenge[0] != "challenge" || challenge[1].size() < kMinNonceChars ||
      challenge[1].size() > kMaxNonceChars) {
    error = "the slave program's answer is not a handshake";
    return Attempt::kFailed;
  }
  slaveNonce = challenge[1];
  if (!SecretsEqual(challenge[2], ProofOf(key, {"slave", purpose, masterNonce, slaveNonce}))) {
    // Nothing of ours was sent that it could use: only our nonce.
    error = "the program there does not prove the secret (an impostor on the slave's port, or a slave "
            "given another secret); the master showed it nothing";
    return Attempt::kFailed;
  }
  sentAt = NowNs();
  if (SendMessage(fd, {"proof", ProofOf(key, {"master", purpose, masterNonce, slaveNonce})},
                  timeouts.handshakeMs) != WireResult::kOk) {
    error = "the slave program went away during the handshake";
    return Attempt::kCut;
  }
  return Attempt::kDone;
}

Attempt OpenOnce(const Endpoint& slave, const ProofKey& key, bool syncRoles, const NetTimeouts& timeouts,
                 int connectMs, int& controlFd, int& linkFd, std::string& error) {
  controlFd = ConnectWithin(slave, connectMs, error);
  if (controlFd < 0) return Attempt::kFailed;
  std::string purpose = syncRoles ? "hello syncpb" : "hello 3d", masterNonce, slaveNonce;
  int64_t asked = 0, theirs = 0;
  Message reply;
  Attempt got = ProveBoth(controlFd, key, purpose, timeouts, masterNonce, slaveNonce, asked, error);
  if (got == Attempt::kDone) got = Expect(controlFd, timeouts.handshakeMs, reply, "answer to the proof", error);
  if (got != Attempt::kDone) return got;
  if (reply.size() == 2 && reply[0] == "refused") return Refused(reply, error);
  if (reply.size() != 2 || reply[0] != "ready" || !ParseWireNumber(reply[1], -kMaxWireNs, kMaxWireNs, theirs)) {
    error = "the slave program's answer is not a handshake";
    return Attempt::kFailed;
  }
  // Their clock read half-way between our sending and our receiving.
  int64_t delta = asked + (NowNs() - asked) / 2 - theirs;
  if (delta < -kMaxClockDeltaNs || delta > kMaxClockDeltaNs) {
    error = "the slave program's clock is " + std::to_string(delta / 1000000000) + " s away from ours";
    return Attempt::kFailed;
  }
  if (SendMessage(controlFd, {"clock", std::to_string(delta)}, timeouts.handshakeMs) != WireResult::kOk) {
    error = "the slave program went away during the handshake";
    return Attempt::kCut;
  }
  linkFd = ConnectWithin(slave, timeouts.handshakeMs, error);
  if (linkFd < 0) return Attempt::kFailed;
  // The link's proof binds this second stream to the first.
  if (SendMessage(linkFd, {kGreeting, "link", ProofOf(key, {"link", purpose, masterNonce, slaveNonce})},
                  timeouts.handshakeMs) != WireResult::kOk) {
    error = "the slave program took no link";
    return Attempt::kCut;
  }
  got = Expect(linkFd, timeouts.handshakeMs, reply, "answer to the link", error);
  if (got != Attempt::kDone) return got;
  if (reply.size() == 2 && reply[0] == "refused") return Refused(reply, error);
  if (reply != Message{"linked"}) {
    error = "the slave program's answer to the link is not a handshake";
    return Attempt::kFailed;
  }
  return Attempt::kDone;
}

}  // namespace

bool OpenRemoteSlave(const Endpoint& slave, const std::string& secret, bool syncRoles,
                     const NetTimeouts& timeouts, int& controlFd, int& linkFd, std::string& error) {
  ProofKey key = DeriveProofKey(secret);
  int64_t deadline = NowNs() + int64_t(timeouts.connectMs) * 1000000;
  int cuts = 0;
  for (;;) {
    int left = static_cast<int>(std::max<int64_t>(1, (deadline - NowNs()) / 1000000));
    Attempt got = OpenOnce(slave, key, syncRoles, timeouts, left, controlFd, linkFd, error);
    if (got == Attempt::kDone) return true;
    CloseIfOpen(controlFd);
    CloseIfOpen(linkFd);
    if (got == Attempt::kCut) ++cuts;
    if (got != Attempt::kCut || NowNs() + int64_t(kRetryPauseMs) * 1000000 >= deadline) break;
    usleep(kRetryPauseMs * 1000);
  }
  if (cuts > 0) {
    error = "the slave program cut the handshake " + std::to_string(cuts) + " time" + (cuts == 1 ? "" : "s") +
            " within " + std::to_string(timeouts.connectMs / 1000) + " s (a flood of connections on its port?); " +
            "the last time: " + error;
  }
  return false;
}

int StopRemoteCamera(int& controlFd, int graceMs) {
  int status = -1;
  if (graceMs > 0 && SendMessage(controlFd, {"quit"}, graceMs) == WireResult::kOk) {
    int64_t deadline = NowNs() + int64_t(graceMs) * 1000000;
    for (;;) {
      int left = static_cast<int>((deadline - NowNs()) / 1000000);
      Message message;
      if (left <= 0 || ReceiveMessage(controlFd, message, left, kFrameTimeoutMs) != WireResult::kOk) break;
      int64_t code = 0;
      // Reports still on their way come first.
      if (message.size() == 2 && message[0] == "ended" && ParseWireNumber(message[1], -1, 255, code)) {
        status = static_cast<int>(code);
        break;
      }
    }
  }
  CloseIfOpen(controlFd);
  return status;
}

void SayGoodbye(const Endpoint& slave, const std::string& secret, const NetTimeouts& timeouts) {
  std::string error, masterNonce, slaveNonce;
  NetTimeouts quick = timeouts;
  quick.handshakeMs = std::min(timeouts.handshakeMs, kGoodbyeMs);
  int fd = ConnectWithin(slave, std::min(timeouts.connectMs, kGoodbyeMs), error);
  if (fd < 0) return;
  int64_t sentAt = 0;
  if (ProveBoth(fd, DeriveProofKey(secret), "bye", quick, masterNonce, slaveNonce, sentAt, error) ==
      Attempt::kDone) {
    // The slave program's answer tells that the goodbye was taken.
    Message answer;
    ReceiveMessage(fd, answer, kGoodbyeMs, kGoodbyeMs);
  }
  CloseIfOpen(fd);
}

}  // namespace camsim
