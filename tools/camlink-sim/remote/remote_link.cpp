#include "remote/remote_link.h"

#include <errno.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "remote/control_gate.h"

namespace camsim {

const char kGreeting[] = "camlink-sim";

namespace {

const int kFrameTimeoutMs = 5000;
// What the relay holds for one side before it stops reading from the other.
const size_t kMaxQueuedBytes = 2 * kMaxMessageBytes;
const size_t kReadChunk = size_t{64} * 1024;

// One end of the relay: bytes read and not yet a whole message, bytes
// waiting to be written, and since when each has waited.
struct RelaySide {
  int fd;
  std::string in, out;
  size_t outDone = 0;
  int64_t inSinceNs = 0;   // a message begun and not yet whole
  int64_t outSinceNs = 0;  // the last progress in writing
};

// Reads what is there. False when the stream ended or failed.
bool ReadSome(RelaySide& end) {
  char buffer[kReadChunk];
  ssize_t n = read(end.fd, buffer, sizeof(buffer));
  if (n < 0) return errno == EINTR || errno == EAGAIN;
  if (n == 0) return false;
  if (end.in.empty()) end.inSinceNs = NowNs();
  end.in.append(buffer, static_cast<size_t>(n));
  return true;
}

// Writes what it can. False when the stream failed.
bool WriteSome(RelaySide& end) {
  while (end.outDone < end.out.size()) {
    ssize_t n = send(end.fd, end.out.data() + end.outDone, end.out.size() - end.outDone, MSG_NOSIGNAL);
    if (n < 0) return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
    end.outDone += static_cast<size_t>(n);
    end.outSinceNs = NowNs();
  }
  end.out.clear();
  end.outDone = 0;
  return true;
}

size_t Queued(const RelaySide& end) { return end.out.size() - end.outDone; }

void Queue(RelaySide& end, const Message& message) {
  std::string bytes;
  if (!EncodeMessage(message, bytes)) return;  // a received message always fits
  if (Queued(end) == 0) end.outSinceNs = NowNs();
  end.out += bytes;
}

// Takes the next whole message from what was read: 1 a message, 0 none yet,
// -1 a stream that cannot be followed.
int NextMessage(RelaySide& end, Message& message) {
  size_t used = 0;
  ParseResult r = ParseMessage(end.in.data(), end.in.size(), message, used);
  if (r == ParseResult::kError) return -1;
  if (r == ParseResult::kNeedMore) return 0;
  end.in.erase(0, used);
  end.inSinceNs = NowNs();
  return 1;
}

// Writes out what waits for both ends, within the bound; false when it could not.
bool Drain(RelaySide& a, RelaySide& b, int boundMs) {
  int64_t deadline = NowNs() + int64_t(boundMs) * 1000000;
  while (Queued(a) + Queued(b) > 0) {
    int left = static_cast<int>((deadline - NowNs()) / 1000000);
    if (left <= 0) return false;
    pollfd fds[2] = {{a.fd, static_cast<short>(Queued(a) > 0 ? POLLOUT : 0), 0},
                     {b.fd, static_cast<short>(Queued(b) > 0 ? POLLOUT : 0), 0}};
    if (poll(fds, 2, std::min(left, 1000)) < 0 && errno != EINTR) return false;
    if (!WriteSome(a) || !WriteSome(b)) return false;
  }
  return true;
}

}  // namespace

RelayEnd RelayControl(int netFd, int cameraFd, const NetTimeouts& timeouts,
                      const std::function<void(const Record&)>& seen, std::string& why) {
  RelaySide net{netFd, {}, {}}, camera{cameraFd, {}, {}};
  SetBlocking(netFd, false);
  SetBlocking(cameraFd, false);
  struct Restore {
    int a, b;
    ~Restore() {
      SetBlocking(a, true);
      SetBlocking(b, true);
    }
  } restore{netFd, cameraFd};
  const int64_t stallNs = int64_t(timeouts.stallMs) * 1000000;
  int64_t heard = NowNs();
  // A side that is not read (what it would send on has no room) cannot
  // finish its message meanwhile: its half-message timer stands still, so
  // that the side that takes nothing is the one named.
  int64_t lastNs = heard;
  bool netRead = true, cameraRead = true;
  for (;;) {
    int64_t now = NowNs();
    if (!netRead) net.inSinceNs += now - lastNs;
    if (!cameraRead) camera.inSinceNs += now - lastNs;
    lastNs = now;
    int64_t silentFor = now - heard;
    if (silentFor >= int64_t(timeouts.masterSilentMs) * 1000000) {
      why = "the master stopped answering: nothing for " + std::to_string(timeouts.masterSilentMs / 1000) + " s";
      return RelayEnd::kMasterSilent;
    }
    if (Queued(net) > 0 && now - net.outSinceNs >= stallNs) {
      why = "the master takes no reports: nothing taken for " + std::to_string(timeouts.stallMs / 1000) + " s";
      return RelayEnd::kMasterGone;
    }
    if (Queued(camera) > 0 && now - camera.outSinceNs >= stallNs) {
      why = "the slave camera takes no calls: nothing taken for " + std::to_string(timeouts.stallMs / 1000) + " s";
      return RelayEnd::kCameraGone;
    }
    if (!net.in.empty() && now - net.inSinceNs >= int64_t(kFrameTimeoutMs) * 1000000) {
      why = "the master went away (a message stalled half-way)";
      return RelayEnd::kMasterGone;
    }
    if (!camera.in.empty() && now - camera.inSinceNs >= int64_t(kFrameTimeoutMs) * 1000000) {
      why = "the slave camera went away (a report stalled half-way)";
      return RelayEnd::kCameraGone;
    }
    // A side is read only while what it would send on has room.
    short netEvents = static_cast<short>((Queued(camera) < kMaxQueuedBytes ? POLLIN : 0) |
                                         (Queued(net) > 0 ? POLLOUT : 0));
    short cameraEvents = static_cast<short>((Queued(net) < kMaxQueuedBytes ? POLLIN : 0) |
                                            (Queued(camera) > 0 ? POLLOUT : 0));
    netRead = (netEvents & POLLIN) != 0;
    cameraRead = (cameraEvents & POLLIN) != 0;
    pollfd fds[2] = {{netFd, netEvents, 0}, {cameraFd, cameraEvents, 0}};
    int wait = static_cast<int>(std::min<int64_t>(1000, timeouts.masterSilentMs - silentFor / 1000000));
    int n = poll(fds, 2, std::max(wait, 1));
    if (n < 0) {
      if (errno == EINTR) {
        why = "interrupted";
        return RelayEnd::kInterrupted;
      }
      why = "waiting on the streams failed";
      return RelayEnd::kInterrupted;
    }
    if (n == 0) continue;
    if ((fds[0].revents & POLLOUT) != 0 && !WriteSome(net)) {
      why = "the master went away (it takes no reports)";
      return RelayEnd::kMasterGone;
    }
    if ((fds[1].revents & POLLOUT) != 0 && !WriteSome(camera)) {
      why = "the slave camera went away";
      return RelayEnd::kCameraGone;
    }
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && (netEvents & POLLIN) != 0) {
      bool open = ReadSome(net);
      Message message;
      int got;
      while ((got = NextMessage(net, message)) == 1) {
        heard = NowNs();
        std::string refusal = ControlRefusal(message);
        if (!refusal.empty()) {
          Record refused = Record("link-error").Set("at", NowNs()).Set("text", "refused " + refusal);
          seen(refused);
          // The master's run shows it as a failed step too.
          Queue(net, refused.ToMessage());
          continue;
        }
        Queue(camera, message);
        if (message[0] == "quit") {
          // The camera gets the quit, and the master every report before it.
          if (!Drain(net, camera, timeouts.stallMs)) {
            why = "the master ended the scenario; not everything reached its end";
            return RelayEnd::kMasterGone;
          }
          why = "the master ended the scenario";
          return RelayEnd::kQuit;
        }
      }
      if (got < 0) {
        why = std::string("the master went away (") + WireResultText(WireResult::kError) + ")";
        return RelayEnd::kMasterGone;
      }
      if (!open) {
        why = std::string("the master went away (") +
              (net.in.empty() ? WireResultText(WireResult::kClosed) : WireResultText(WireResult::kError)) + ")";
        return RelayEnd::kMasterGone;
      }
    }
    if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && (cameraEvents & POLLIN) != 0) {
      bool open = ReadSome(camera);
      Message message;
      int got;
      while ((got = NextMessage(camera, message)) == 1) {
        Record record;
        if (!Record::FromMessage(message, record)) {
          got = -1;
          break;
        }
        seen(record);
        Queue(net, message);
      }
      if (got < 0 || !open) {
        // Its last reports still go to the master.
        camera.out.clear();
        camera.outDone = 0;
        Drain(net, camera, 1000);
        why = "the slave camera went away";
        return RelayEnd::kCameraGone;
      }
    }
  }
}

void SendCameraEnd(int netFd, int status) {
  SendMessage(netFd, {"ended", std::to_string(status)}, kFrameTimeoutMs);
}

}  // namespace camsim
