/*
 * Carries the master's and the slave program's side of each scenario's connections.
 * OpenRemoteSlave sends a hello with the mode and its send time, reads the slave's "ready" clock
 * reading, sends back the clock difference and only then opens and greets the second (link)
 * connection; AcceptMaster expects exactly that order and accepts the link from the same listening
 * socket. RelayControl then forwards one whole message at a time in each direction with bounded
 * blocking sends, and StopRemoteCamera and SendCameraEnd exchange "quit" and the camera's exit
 * status. SayGoodbye opens a one-message connection that AcceptMaster recognises before any
 * handshake.
 */
#include "remote_link.h"

#include <errno.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>

#include "control_gate.h"

namespace camsim {
namespace {

const char kGreeting[] = "camlink-sim";
const int kFrameTimeoutMs = 5000;
// Caps both the goodbye's connection attempt and its send, so ending the run waits about four
// seconds at most.
const int kGoodbyeMs = 2000;

// Setting -1 makes a second call, or a call on a never-opened descriptor, close nothing.
void CloseIfOpen(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Twenty characters fit the longest signed 64-bit value with its sign; the whole text must be
// consumed, so "12x" fails, and ERANGE rejects values out of range.
bool ParseNumber(const std::string& text, long long& value) {
  if (text.empty() || text.size() > 20) return false;
  char* end = nullptr;
  errno = 0;
  value = strtoll(text.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}

// One handshake message within the bound; "" or why it failed.
std::string Expect(int fd, int timeoutMs, Message& message, const char* what) {
  // NOLINTNEXTLINE(readability-suspicious-call-argument): the wait to begin is the caller's
  WireResult r = ReceiveMessage(fd, message, timeoutMs, kFrameTimeoutMs);
  // An empty string means the message arrived; callers test it with empty().
  if (r != WireResult::kOk) return std::string("no ") + what + ": " + WireResultText(r);
  return "";
}

}  // namespace

// On any failure both descriptors are closed and set to -1, linkFd included even when never
// assigned here, so the caller passes it holding -1.
bool OpenRemoteSlave(const Endpoint& slave, bool syncRoles, const NetTimeouts& timeouts,
                     int& controlFd, int& linkFd, std::string& error) {
  controlFd = ConnectWithin(slave, timeouts.connectMs, error);
  if (controlFd < 0) return false;
  int64_t asked = NowNs();
  Message reply;
  if (SendMessage(controlFd, {kGreeting, "hello", syncRoles ? "syncpb" : "3d", std::to_string(asked)},
                  timeouts.handshakeMs) != WireResult::kOk) {
    error = "the slave program took no hello";
  } else if (!(error = Expect(controlFd, timeouts.handshakeMs, reply, "answer to the hello")).empty()) {
  } else if (reply.size() == 2 && reply[0] == "refused") {
    error = "the slave program refused the scenario: " + PrintableText(reply[1], 200);
  } else {
    long long theirs = 0;
    if (reply.size() != 2 || reply[0] != "ready" || !ParseNumber(reply[1], theirs)) {
      error = "the slave program's answer is not a handshake";
    } else {
      // Their clock read half-way between our sending and our receiving.
      int64_t delta = asked + (NowNs() - asked) / 2 - theirs;
      if (SendMessage(controlFd, {"clock", std::to_string(delta)}, timeouts.handshakeMs) != WireResult::kOk) {
        error = "the slave program went away during the handshake";
      } else {
        // Opened only after "clock" is sent, because AcceptMaster accepts the second connection
        // only after reading that message.
        linkFd = ConnectWithin(slave, timeouts.handshakeMs, error);
        if (linkFd >= 0 &&
            SendMessage(linkFd, {kGreeting, "link"}, timeouts.handshakeMs) == WireResult::kOk) {
          return true;
        }
        // When ConnectWithin failed, its own reason stays in `error`.
        if (linkFd >= 0) error = "the slave program took no link";
      }
    }
  }
  CloseIfOpen(controlFd);
  CloseIfOpen(linkFd);
  return false;
}

int StopRemoteCamera(int& controlFd, int graceMs) {
  int status = -1;
  // With graceMs 0 no quit is sent and the result is -1.
  if (graceMs > 0 && SendMessage(controlFd, {"quit"}, graceMs) == WireResult::kOk) {
    int64_t deadline = NowNs() + int64_t(graceMs) * 1000000;
    for (;;) {
      int left = static_cast<int>((deadline - NowNs()) / 1000000);
      Message message;
      if (left <= 0 || ReceiveMessage(controlFd, message, left, kFrameTimeoutMs) != WireResult::kOk) break;
      long long code = 0;
      // Reports still on their way come first.
      if (message.size() == 2 && message[0] == "ended" && ParseNumber(message[1], code)) {
        status = static_cast<int>(code);
        break;
      }
    }
  }
  CloseIfOpen(controlFd);
  return status;
}

void SayGoodbye(const Endpoint& slave, const NetTimeouts& timeouts) {
  std::string error;
  int fd = ConnectWithin(slave, std::min(timeouts.connectMs, kGoodbyeMs), error);
  // A slave that cannot be reached needs no goodbye; failures here are not reported.
  if (fd < 0) return;
  SendMessage(fd, {kGreeting, "bye"}, kGoodbyeMs);
  CloseIfOpen(fd);
}

MasterAsks AcceptMaster(int listenFd, const NetTimeouts& timeouts, ScenarioStart& start,
                        std::string& error) {
  // Reset first so the descriptors are -1 and the closes at the end touch only what was opened
  // here.
  start = ScenarioStart();
  start.controlFd = AcceptWithin(listenFd, timeouts.masterArriveMs, error);
  if (start.controlFd < 0) return MasterAsks::kNobody;
  Message hello, clock, link;
  error = Expect(start.controlFd, timeouts.handshakeMs, hello, "hello");
  if (error.empty()) {
    long long at = 0;
    // Checked before the hello's four-field form, since a goodbye carries only two fields.
    if (hello.size() == 2 && hello[0] == kGreeting && hello[1] == "bye") {
      CloseIfOpen(start.controlFd);
      return MasterAsks::kGoodbye;
    }
    bool known = hello.size() == 4 && hello[0] == kGreeting && hello[1] == "hello" &&
                 (hello[2] == "3d" || hello[2] == "syncpb") && ParseNumber(hello[3], at);
    if (!known) {
      error = "a connection that is no master's hello";
      SendMessage(start.controlFd, {"refused", "not a camlink-sim hello"}, kFrameTimeoutMs);
    } else {
      start.syncRoles = hello[2] == "syncpb";
      if (SendMessage(start.controlFd, {"ready", std::to_string(NowNs())}, timeouts.handshakeMs) !=
          WireResult::kOk) {
        error = "the master went away during the handshake";
      } else if ((error = Expect(start.controlFd, timeouts.handshakeMs, clock, "clock")).empty()) {
        long long delta = 0;
        if (clock.size() != 2 || clock[0] != "clock" || !ParseNumber(clock[1], delta)) {
          error = "the master's clock message is malformed";
        } else {
          start.clockDeltaNs = delta;
          // Whatever connection reaches the listening socket next is taken; only its greeting
          // shows that it is the master's link.
          start.linkFd = AcceptWithin(listenFd, timeouts.handshakeMs, error);
          if (start.linkFd >= 0) {
            error = Expect(start.linkFd, timeouts.handshakeMs, link, "link greeting");
            if (error.empty() && !(link.size() == 2 && link[0] == kGreeting && link[1] == "link")) {
              error = "the second connection is not the master's link";
            }
            if (error.empty()) return MasterAsks::kScenario;
          }
        }
      }
    }
  }
  CloseIfOpen(start.controlFd);
  CloseIfOpen(start.linkFd);
  return MasterAsks::kRefused;
}

RelayEnd RelayControl(int netFd, int cameraFd, const NetTimeouts& timeouts,
                      const std::function<void(const Record&)>& seen, std::string& why) {
  // Only messages from the master reset this; the camera's reports do not count as the master
  // being heard.
  int64_t heard = NowNs();
  for (;;) {
    int64_t silentFor = NowNs() - heard;
    if (silentFor >= int64_t(timeouts.masterSilentMs) * 1000000) {
      why = "the master stopped answering: nothing for " + std::to_string(timeouts.masterSilentMs / 1000) + " s";
      return RelayEnd::kMasterSilent;
    }
    pollfd fds[2] = {{netFd, POLLIN, 0}, {cameraFd, POLLIN, 0}};
    // Waits at most one second so the silence check runs again: at 149.5 s silent of 150 s the
    // wait is 500 ms.
    int wait = static_cast<int>(std::min<int64_t>(1000, timeouts.masterSilentMs - silentFor / 1000000));
    int n = poll(fds, 2, std::max(wait, 1));
    if (n < 0) {
      why = errno == EINTR ? "interrupted" : "waiting on the streams failed";
      return RelayEnd::kInterrupted;
    }
    if (n == 0) continue;
    // Any revents, POLLHUP or POLLERR included, leads to a read, so a closed stream is reported by
    // ReceiveMessage; a zero start wait suits a stream already marked ready.
    if (fds[0].revents != 0) {
      Message message;
      WireResult r = ReceiveMessage(netFd, message, 0, kFrameTimeoutMs);
      if (r != WireResult::kOk) {
        why = std::string("the master went away (") + WireResultText(r) + ")";
        return RelayEnd::kMasterGone;
      }
      heard = NowNs();
      std::string refusal = ControlRefusal(message);
      if (!refusal.empty()) {
        Record refused = Record("link-error").Set("at", NowNs()).Set("text", "refused " + refusal);
        seen(refused);
        // The master's run shows it as a failed step too.
        if (SendMessage(netFd, refused.ToMessage(), kFrameTimeoutMs) != WireResult::kOk) {
          why = "the master went away";
          return RelayEnd::kMasterGone;
        }
        continue;
      }
      // Decided before forwarding so the quit itself still reaches the camera before the relay
      // returns.
      bool quit = message[0] == "quit";
      if (SendMessage(cameraFd, message, kFrameTimeoutMs) != WireResult::kOk) {
        why = "the slave camera went away";
        return RelayEnd::kCameraGone;
      }
      if (quit) {
        why = "the master ended the scenario";
        return RelayEnd::kQuit;
      }
    }
    if (fds[1].revents != 0) {
      Message message;
      Record record;
      if (ReceiveMessage(cameraFd, message, 0, kFrameTimeoutMs) != WireResult::kOk ||
          !Record::FromMessage(message, record)) {
        why = "the slave camera went away";
        return RelayEnd::kCameraGone;
      }
      seen(record);
      if (SendMessage(netFd, message, kFrameTimeoutMs) != WireResult::kOk) {
        why = "the master went away (it takes no reports)";
        return RelayEnd::kMasterGone;
      }
    }
  }
}

void SendCameraEnd(int netFd, int status) {
  SendMessage(netFd, {"ended", std::to_string(status)}, kFrameTimeoutMs);
}

}  // namespace camsim
