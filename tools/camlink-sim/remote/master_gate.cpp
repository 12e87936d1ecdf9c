#include "remote/master_gate.h"

#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <exception>

#include "remote/run_secret.h"

namespace camsim {
namespace {

const size_t kReadChunk = 4096;
const size_t kMaxQueuedRefusals = 32;

// A handshake message is small: it goes out whole at once or not at all.
bool SendNow(int fd, const Message& message) {
  std::string bytes;
  if (!EncodeMessage(message, bytes)) return false;
  ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  return n == static_cast<ssize_t>(bytes.size());
}

std::string Seconds(int ms) { return std::to_string(ms / 1000) + " s"; }

uint32_t U32At(const std::string& in, size_t at) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(in.data()) + at;
  return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

// How many bytes the message begun in `in` still needs before anything more
// is known of it: the gate reads no further, so that what follows the
// handshake stays in the stream for the camera and the relay.
size_t BytesWanted(const std::string& in) {
  if (in.size() < 4) return 4 - in.size();
  uint32_t parts = U32At(in, 0);
  size_t at = 4;
  for (uint32_t i = 0; i < parts; ++i) {
    if (in.size() < at + 4) return at + 4 - in.size();
    size_t size = U32At(in, at);
    at += 4;
    if (in.size() - at < size) return size - (in.size() - at);
    at += size;
  }
  return 0;
}

}  // namespace

MasterGate::MasterGate(int listenFd, std::string secret, const NetTimeouts& timeouts)
    : m_listenFd(listenFd), m_secret(std::move(secret)), m_timeouts(timeouts) {}

MasterGate::~MasterGate() {
  Stop();
  for (Event& e : m_events) {
    if (e.start.controlFd >= 0) close(e.start.controlFd);
    if (e.start.linkFd >= 0) close(e.start.linkFd);
  }
}

bool MasterGate::Start(std::string& error) {
  if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0 || !SetBlocking(m_listenFd, false)) {
    error = "the connection gate cannot start";
    return false;
  }
  RunThread();
  return true;
}

void MasterGate::RunThread() {
  m_thread = std::thread([this] {
    // Nothing a connection sends may end the program: an error (no memory,
    // say) is told, and the gate goes on.
    for (;;) {
      try {
        Loop();
        return;
      } catch (const std::exception& e) {
        Post(Event{MasterAsks::kRefused, ScenarioStart(), std::string("the gate met an error: ") + e.what()});
      }
    }
  });
}

void MasterGate::Wake() {
  if (m_wake[1] >= 0) {
    char c = 0;
    if (write(m_wake[1], &c, 1) < 0) {
      // The pipe is full: the gate wakes anyway.
    }
  }
}

void MasterGate::Stop() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
  }
  m_posted.notify_all();
  Wake();
  if (m_thread.joinable()) m_thread.join();
  for (Pending& p : m_pending) {
    if (p.fd >= 0) close(p.fd);
  }
  m_pending.clear();
  for (int& fd : m_wake) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

void MasterGate::Post(Event event) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (event.asks == MasterAsks::kRefused) {
    size_t refusals = static_cast<size_t>(std::count_if(
        m_events.begin(), m_events.end(), [](const Event& e) { return e.asks == MasterAsks::kRefused; }));
    if (refusals >= kMaxQueuedRefusals) {
      ++m_refusalsLost;
      return;
    }
  }
  m_events.push_back(std::move(event));
  m_posted.notify_all();
}

void MasterGate::Refuse(Pending& p, const std::string& why, bool tell) {
  if (tell) SendNow(p.fd, {"refused", why});
  close(p.fd);
  p.fd = -1;
  Post(Event{MasterAsks::kRefused, ScenarioStart(), why});
}

MasterAsks MasterGate::Next(int timeoutMs, ScenarioStart& start, std::string& error) {
  std::unique_lock<std::mutex> lock(m_mutex);
  auto ready = [this] { return m_stop || !m_events.empty(); };
  if (timeoutMs < 0) {
    m_posted.wait(lock, ready);
  } else {
    m_posted.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
  }
  if (m_events.empty()) {
    error = m_stop ? "the gate stopped" : "no master came within " + Seconds(timeoutMs);
    return MasterAsks::kNobody;
  }
  Event event = std::move(m_events.front());
  m_events.pop_front();
  start = event.start;
  error = event.error;
  if (event.asks == MasterAsks::kRefused && m_refusalsLost > 0) {
    error += " (and " + std::to_string(m_refusalsLost) + " more refused)";
    m_refusalsLost = 0;
  }
  return event.asks;
}

void MasterGate::WhilePaused(const std::function<void(const std::vector<int>& heldFds)>& act) {
  // The gate's thread ends for the while: a fork in a process of one thread
  // is what every platform (and an emulator of the camera's) handles well.
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pause = true;
  }
  Wake();
  if (m_thread.joinable()) m_thread.join();
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pause = false;
  }
  std::vector<int> fds{m_wake[0], m_wake[1]};
  for (const Pending& p : m_pending) fds.push_back(p.fd);
  act(fds);
  bool stopped;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    stopped = m_stop;
  }
  if (!stopped) RunThread();
}

void MasterGate::Loop() {
  std::vector<pollfd> fds;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_stop || m_pause) return;
    }
    int64_t now = NowNs();
    int64_t nearest = now + 1000000000;
    for (Pending& p : m_pending) {
      if (p.deadlineNs <= now) {
        const char* what = p.stage == Stage::kFirst   ? "a connection said nothing whole within "
                           : p.stage == Stage::kClock ? "an authenticated master sent no clock within "
                                                      : "an authenticated master's link did not come within ";
        Refuse(p, what + Seconds(m_timeouts.handshakeMs), false);
      } else {
        nearest = std::min(nearest, p.deadlineNs);
      }
    }
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(), [](const Pending& p) { return p.fd < 0; }),
                    m_pending.end());
    fds.assign(1, pollfd{m_wake[0], POLLIN, 0});
    fds.push_back(pollfd{m_listenFd, POLLIN, 0});
    // A master's control stream that waits for its link is not read: what
    // its master sends next belongs to the scenario.
    for (const Pending& p : m_pending) {
      fds.push_back(pollfd{p.fd, static_cast<short>(p.stage == Stage::kAwaitLink ? 0 : POLLIN), 0});
    }
    int wait = static_cast<int>(std::max<int64_t>(1, (nearest - now) / 1000000 + 1));
    int n = poll(fds.data(), static_cast<nfds_t>(fds.size()), wait);
    if (n <= 0) continue;
    if (fds[0].revents != 0) {
      char drain[16];
      while (read(m_wake[0], drain, sizeof(drain)) > 0) {
      }
      continue;
    }
    for (size_t i = 0; i < m_pending.size(); ++i) {
      if (m_pending[i].fd >= 0 && fds[i + 2].revents != 0) Serve(i);
    }
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(), [](const Pending& p) { return p.fd < 0; }),
                    m_pending.end());
    if (fds[1].revents != 0) Accept();
  }
}

void MasterGate::Accept() {
  for (;;) {
    int fd = accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;  // none left (or a connection that failed on its way)
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on));
    if (m_pending.size() >= kMaxPending) {
      // The oldest connection that has not shown the secret makes room; an
      // authenticated master's never does.
      auto oldest = m_pending.end();
      for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (it->stage == Stage::kFirst && (oldest == m_pending.end() || it->deadlineNs < oldest->deadlineNs)) {
          oldest = it;
        }
      }
      if (oldest == m_pending.end()) {
        Pending newcomer{fd, Stage::kFirst, 0, {}, {}};
        Refuse(newcomer, "too many connections at once", true);
        continue;
      }
      Refuse(*oldest, "too many connections at once: the oldest one without a hello was dropped", false);
      m_pending.erase(oldest);
    }
    m_pending.push_back(Pending{fd, Stage::kFirst, NowNs() + int64_t(m_timeouts.handshakeMs) * 1000000, {}, {}});
  }
}

bool MasterGate::Serve(size_t index) {
  Pending& p = m_pending[index];
  char buffer[kReadChunk];
  // The header is checked (ParseMessage below) before its parts are read, so
  // a length beyond the bound never has bytes read for it.
  size_t wanted = std::min(std::max<size_t>(BytesWanted(p.in), 1), sizeof(buffer));
  ssize_t n = read(p.fd, buffer, wanted);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (n <= 0) {
    Refuse(p, p.stage == Stage::kFirst && p.in.empty() ? "a connection closed without a word"
                                                       : "a connection closed during the handshake",
           false);
    return false;
  }
  p.in.append(buffer, static_cast<size_t>(n));
  for (;;) {
    Message message;
    size_t used = 0;
    ParseResult r = ParseMessage(p.in.data(), p.in.size(), message, used);
    if (r == ParseResult::kError) {
      Refuse(m_pending[index], "a stream that is no camlink-sim's", true);
      return false;
    }
    if (r == ParseResult::kNeedMore) {
      if (m_pending[index].in.size() > kMaxHelloBytes) {
        Refuse(m_pending[index], "a handshake message of more than " + std::to_string(kMaxHelloBytes) + " bytes",
               true);
        return false;
      }
      return true;
    }
    m_pending[index].in.erase(0, used);
    if (!OnMessage(index, message)) return false;
  }
}

bool MasterGate::OnMessage(size_t index, const Message& m) {
  Pending& p = m_pending[index];
  bool ours = m.size() >= 3 && m[0] == kGreeting;
  if (p.stage == Stage::kClock) {
    int64_t delta = 0;
    if (m.size() != 2 || m[0] != "clock" || !ParseWireNumber(m[1], -kMaxClockDeltaNs, kMaxClockDeltaNs, delta)) {
      Refuse(p, "the master's clock message is malformed", true);
      return false;
    }
    p.clockDeltaNs = delta;
    p.stage = Stage::kAwaitLink;
    p.deadlineNs = NowNs() + int64_t(m_timeouts.handshakeMs) * 1000000;
    return true;
  }
  if (p.stage == Stage::kAwaitLink) {
    Refuse(p, "an authenticated master spoke before its link came", true);
    return false;
  }
  if (ours && m.size() == 3 && m[1] == "link") {
    for (Pending& control : m_pending) {
      if (control.fd >= 0 && control.stage == Stage::kAwaitLink && SecretsEqual(m[2], control.token)) {
        ScenarioStart start;
        start.syncRoles = control.syncRoles;
        start.clockDeltaNs = control.clockDeltaNs;
        start.controlFd = control.fd;
        start.linkFd = p.fd;
        SetBlocking(start.controlFd, true);
        SetBlocking(start.linkFd, true);
        control.fd = -1;
        p.fd = -1;
        Post(Event{MasterAsks::kScenario, start, ""});
        return false;
      }
    }
    Refuse(p, "a link stream with no run's token", true);
    return false;
  }
  if (ours && m.size() == 3 && m[1] == "bye") {
    if (!SecretsEqual(m[2], m_secret)) {
      Refuse(p, "a goodbye without the secret", true);
      return false;
    }
    SendNow(p.fd, {"bye"});
    close(p.fd);
    p.fd = -1;
    Post(Event{MasterAsks::kGoodbye, ScenarioStart(), ""});
    return false;
  }
  if (ours && m.size() == 5 && m[1] == "hello") {
    int64_t at = 0;
    std::string error;
    if (!SecretsEqual(m[4], m_secret)) {
      Refuse(p, "a hello without the secret (not authenticated)", true);
      return false;
    }
    if ((m[2] != "3d" && m[2] != "syncpb") || !ParseWireNumber(m[3], -kMaxWireNs, kMaxWireNs, at)) {
      Refuse(p, "a master's hello of an unknown mode or clock", true);
      return false;
    }
    if (!NewSecret(p.token, error)) {
      Refuse(p, error, true);
      return false;
    }
    p.syncRoles = m[2] == "syncpb";
    if (!SendNow(p.fd, {"ready", std::to_string(NowNs()), p.token})) {
      Refuse(p, "the master went away during the handshake", false);
      return false;
    }
    p.stage = Stage::kClock;
    p.deadlineNs = NowNs() + int64_t(m_timeouts.handshakeMs) * 1000000;
    return true;
  }
  Refuse(p, "a connection that is no master's hello", true);
  return false;
}

}  // namespace camsim
