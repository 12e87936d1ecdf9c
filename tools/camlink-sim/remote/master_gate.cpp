/*
 * Runs the slave program's connection gate on a thread of its own. It accepts connections on a
 * non-blocking listening socket, takes each through a handshake, and queues the streams that pass
 * it as events. A master's control connection moves from kFirst (hello or bye with a nonce)
 * through kProof (its keyed proof) and kClock (its clock offset) to kAwaitLink, where it waits for
 * a second connection presenting the link proof both sides derived; the two then leave together as
 * one ScenarioStart. The caller takes events with Next. m_mutex guards the stop and pause flags,
 * the event queue and the refusal tally shared between the threads, and a wake pipe interrupts the
 * gate's poll.
 */
#include "remote/master_gate.h"

#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <exception>

#include "remote/run_secret.h"

namespace camsim {
namespace {

const size_t kReadChunk = 4096;
// What a tally keeps apart; the rest is counted under "other".
const size_t kMaxReasons = 32;
// Distinct source addresses a tally keeps before counting the rest under "other".
const size_t kMaxSources = 256;
// How many of the most frequent reasons RefusalSummary names.
const size_t kReasonsShown = 5;

// A handshake message is small: it goes out whole at once or not at all.
bool SendNow(int fd, const Message& message) {
  std::string bytes;
  if (!EncodeMessage(message, bytes)) return false;
  // Non-blocking, so a partial send counts as failure. MSG_NOSIGNAL keeps a closed peer from
  // raising SIGPIPE.
  ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  return n == static_cast<ssize_t>(bytes.size());
}

// Truncates to whole seconds: 2500 ms gives "2 s".
std::string Seconds(int ms) { return std::to_string(ms / 1000) + " s"; }

uint32_t U32At(const std::string& in, size_t at) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(in.data()) + at;
  // A 32-bit big-endian number, as the wire frame stores counts and lengths.
  return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

// How many bytes the message begun in `in` still needs before anything more
// is known of it: the gate reads no further, so that what follows the
// handshake stays in the stream for the camera and the relay.
size_t BytesWanted(const std::string& in) {
  // The frame is a 4-byte part count, then each part as a 4-byte length followed by its bytes.
  // With 6 bytes held and a count of 1, 2 more complete the first length. With 8 bytes held and a
  // length of 5, 5 more are wanted. The result is 0 once the message is whole.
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

// The peer's address, as text.
std::string SourceOf(const sockaddr_storage& address) {
  char text[INET6_ADDRSTRLEN] = "";
  if (address.ss_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&address)->sin_addr, text, sizeof(text));
  } else if (address.ss_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&address)->sin6_addr, text, sizeof(text));
  }
  return text[0] != '\0' ? text : "an unknown address";
}

// A key not yet seen, once `bound` keys are held, goes to "other"; adding "other" itself can take
// the map one past the bound.
void Tally(std::map<std::string, size_t>& counts, const std::string& key, size_t bound) {
  auto it = counts.find(key);
  if (it == counts.end() && counts.size() >= bound) {
    ++counts["other"];
  } else {
    ++counts[key];
  }
}

bool KnownMode(const std::string& mode) { return mode == "3d" || mode == "syncpb"; }

}  // namespace

// Reasons are sorted by count, most first. The stable sort keeps ties in the map's alphabetical
// order. The text reads "refused N connections: count reason; ..." followed by the busiest source.
std::string RefusalSummary(const RefusalTally& tally) {
  std::vector<std::pair<size_t, std::string>> reasons;
  for (const auto& r : tally.byReason) reasons.emplace_back(r.second, r.first);
  std::stable_sort(reasons.begin(), reasons.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::string text = "refused " + std::to_string(tally.total) + " connection" + (tally.total == 1 ? "" : "s") + ": ";
  for (size_t i = 0; i < reasons.size() && i < kReasonsShown; ++i) {
    text += (i > 0 ? "; " : "") + std::to_string(reasons[i].first) + " " + reasons[i].second;
  }
  if (reasons.size() > kReasonsShown) {
    text += "; and " + std::to_string(reasons.size() - kReasonsShown) + " more reasons";
  }
  // On a tie, max_element keeps the first address in map order.
  auto most = std::max_element(tally.bySource.begin(), tally.bySource.end(),
                               [](const auto& a, const auto& b) { return a.second < b.second; });
  if (most != tally.bySource.end()) {
    text += " (" + std::to_string(most->second) + " from " + most->first;
    if (tally.bySource.size() > 1) text += ", " + std::to_string(tally.bySource.size()) + " addresses in all";
    text += ")";
  }
  return text;
}

MasterGate::MasterGate(int listenFd, const std::string& secret, const NetTimeouts& timeouts)
    : m_listenFd(listenFd), m_key(DeriveProofKey(secret)), m_timeouts(timeouts) {}

// Stop joins the thread first, so no event is being posted while the queued events that were never
// taken have their descriptors closed here.
MasterGate::~MasterGate() {
  Stop();
  for (Event& e : m_events) {
    if (e.start.controlFd >= 0) close(e.start.controlFd);
    if (e.start.linkFd >= 0) close(e.start.linkFd);
  }
}

bool MasterGate::Start(std::string& error) {
  // The pipe is non-blocking so that Wake never blocks and the drain loop in Loop ends. The
  // listening socket is non-blocking so that Accept can loop until it is empty.
  if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0 || !SetBlocking(m_listenFd, false)) {
    error = "the connection gate cannot start";
    return false;
  }
  RunThread();
  return true;
}

void MasterGate::RunThread() {
  // Loop returns normally only on stop or pause. An exception is counted and Loop starts again
  // with the pending connections kept as they are.
  m_thread = std::thread([this] {
    // Nothing a connection sends may end the program: an error (no memory,
    // say) is counted, and the gate goes on.
    for (;;) {
      try {
        Loop();
        return;
      } catch (const std::exception& e) {
        Count(std::string("the gate met an error: ") + e.what(), "the gate");
      }
    }
  });
}

void MasterGate::Wake() {
  if (m_wake[1] >= 0) {
    char c = 0;
    // A failed write is ignored: a full pipe already holds bytes that will wake the poll.
    if (write(m_wake[1], &c, 1) < 0) {
      // The pipe is full: the gate wakes anyway.
    }
  }
}

// The flag is set under the lock so Next's waiters see it. Then the waiters and the poll are
// woken, the thread is joined, and only after that are the pending descriptors and the pipe
// closed. Setting them to -1 makes a later Wake or second Stop do nothing.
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

void MasterGate::Post(const Event& event) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_events.push_back(event);
  m_posted.notify_all();
}

void MasterGate::Count(const std::string& why, const std::string& source) {
  std::lock_guard<std::mutex> lock(m_mutex);
  ++m_refusals.total;
  Tally(m_refusals.byReason, why, kMaxReasons);
  Tally(m_refusals.bySource, source, kMaxSources);
}

// The swap hands over the counts and leaves an empty tally, so each call reports only the refusals
// made since the last one.
RefusalTally MasterGate::TakeRefusals() {
  std::lock_guard<std::mutex> lock(m_mutex);
  RefusalTally taken;
  std::swap(taken, m_refusals);
  return taken;
}

// The descriptor is set to -1, which marks the entry for Loop's erase. When `tell` is set, the
// reason is sent before the close.
void MasterGate::Refuse(Pending& p, const std::string& why, bool tell) {
  if (tell) SendNow(p.fd, {"refused", why});
  close(p.fd);
  p.fd = -1;
  Count(why, p.source);
}

// A negative timeout waits without limit. Queued events are returned even after a stop; kNobody
// comes only once the queue is empty.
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
  Event event = m_events.front();
  m_events.pop_front();
  start = event.start;
  error.clear();
  return event.asks;
}

// m_pause makes Loop return, and the flag is cleared after the join so a restarted thread runs.
// `act` sees the wake pipe and every pending descriptor, and it runs with no gate thread alive.
// The thread is not restarted if Stop came meanwhile.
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
    int64_t now = SteadyNs();
    // The poll waits at most one second, or less when a deadline is nearer.
    int64_t nearest = now + 1000000000;
    for (Pending& p : m_pending) {
      if (p.deadlineNs <= now) {
        const char* what = p.stage == Stage::kFirst   ? "a connection said nothing whole within "
                           : p.stage == Stage::kProof ? "a challenged connection sent no proof within "
                           : p.stage == Stage::kClock ? "an authenticated master sent no clock within "
                                                      : "an authenticated master's link did not come within ";
        // Deadlines are renewed at each stage, so the reason names the step the connection stalled
        // at.
        Refuse(p, what + Seconds(m_timeouts.handshakeMs), false);
      } else {
        nearest = std::min(nearest, p.deadlineNs);
      }
    }
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(), [](const Pending& p) { return p.fd < 0; }),
                    m_pending.end());
    // Slot 0 is the wake pipe, slot 1 the listener, and slot i+2 is m_pending[i]. That is why
    // m_pending must not change until the serve loop below is done.
    fds.assign(1, pollfd{m_wake[0], POLLIN, 0});
    fds.push_back(pollfd{m_listenFd, POLLIN, 0});
    // A master's control stream that waits for its link is not read: what
    // its master sends next belongs to the scenario.
    for (const Pending& p : m_pending) {
      // Even with no events asked for, a hang-up or error still shows in revents, and Serve then
      // reads the close and refuses the connection.
      fds.push_back(pollfd{p.fd, static_cast<short>(p.stage == Stage::kAwaitLink ? 0 : POLLIN), 0});
    }
    // Nanoseconds are rounded up to milliseconds, with at least 1: 1.5 ms left gives
    // 1500000/1000000 + 1 = 2.
    int wait = static_cast<int>(std::max<int64_t>(1, (nearest - now) / 1000000 + 1));
    int n = poll(fds.data(), static_cast<nfds_t>(fds.size()), wait);
    if (n <= 0) continue;
    if (fds[0].revents != 0) {
      char drain[16];
      while (read(m_wake[0], drain, sizeof(drain)) > 0) {
      }
      // After a wake, the other ready descriptors are skipped this round. The poll is
      // level-triggered, so they show again once stop and pause have been checked.
      continue;
    }
    for (size_t i = 0; i < m_pending.size(); ++i) {
      // The fd test skips a control connection that OnLink handed off earlier in this same pass.
      if (m_pending[i].fd >= 0 && fds[i + 2].revents != 0) Serve(i);
    }
    m_pending.erase(std::remove_if(m_pending.begin(), m_pending.end(), [](const Pending& p) { return p.fd < 0; }),
                    m_pending.end());
    // Accept runs last because it can add entries to m_pending and MakeRoom can erase them, which
    // would shift the slots used above.
    if (fds[1].revents != 0) Accept();
  }
}

// True when the newcomer may be added, possibly after one unproven connection has been evicted.
// False when every connection eligible to go has already proven the secret.
bool MasterGate::MakeRoom(const std::string& source) {
  // Only a connection that has not proven the secret gives up its place.
  auto unproven = [](const Pending& p) { return p.stage == Stage::kFirst || p.stage == Stage::kProof; };
  std::map<std::string, size_t> held;
  for (const Pending& p : m_pending) {
    if (unproven(p)) ++held[p.source];
  }
  // held[source] also inserts a zero entry for a new address, which leaves `most` unchanged.
  const bool own = held[source] >= kMaxPendingPerSource;
  if (!own && m_pending.size() < kMaxPending) return true;
  size_t most = 0;
  for (const auto& h : held) most = std::max(most, h.second);
  // Of the addresses that hold the most (one flooding address, or many
  // holding one each), the connection that has waited longest at its step
  // goes: a master answers at once, so its own is the freshest. Never the
  // first address in any order, which a flood from many addresses would
  // keep evicting.
  auto oldest = m_pending.end();
  for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
    bool candidate = unproven(*it) && (own ? it->source == source : held[it->source] == most);
    // Every stage uses the same timeout, so the earliest deadline marks the connection that has
    // waited longest at its step.
    if (candidate && (oldest == m_pending.end() || it->deadlineNs < oldest->deadlineNs)) oldest = it;
  }
  if (oldest == m_pending.end()) return false;
  Refuse(*oldest,
         own ? "too many connections at once from one address: its oldest unproven one was dropped"
             : "the gate was full: the oldest unproven connection of the address holding the most "
               "was dropped",
         true);
  // MakeRoom runs from Accept after the serve loop, so erasing here disturbs no poll slot.
  m_pending.erase(oldest);
  return true;
}

void MasterGate::Accept() {
  for (;;) {
    sockaddr_storage address = {};
    socklen_t length = sizeof(address);
    // The loop drains every waiting connection, since the listening socket is non-blocking and
    // signals readiness only once per poll.
    int fd = accept4(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;  // none left (or a connection that failed on its way)
    int on = 1;
    // Failing to set these options does not stop the handshake.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof(on));
    Pending newcomer{fd, SourceOf(address), Stage::kFirst, SteadyNs() + int64_t(m_timeouts.handshakeMs) * 1000000,
                     {}, {}, {}, {}, {}};
    if (!MakeRoom(newcomer.source)) {
      // Here the newcomer was never in m_pending, and Refuse just closes it and counts it.
      Refuse(newcomer, "too many connections at once, every one of them a proven master's", true);
      continue;
    }
    m_pending.push_back(std::move(newcomer));
  }
}

// Returns false once the connection is gone, whether refused or handed off.
bool MasterGate::Serve(size_t index) {
  Pending& p = m_pending[index];
  char buffer[kReadChunk];
  // The header is checked before its parts are read, and a message that
  // would end past the bound is refused at once: no byte is read for it.
  size_t wanted = std::max<size_t>(BytesWanted(p.in), 1);
  // The bound is checked against what the message will need, so an oversized length is refused
  // before its bytes arrive.
  if (p.in.size() + wanted > kMaxHelloBytes) {
    Refuse(p, "a handshake message of more than " + std::to_string(kMaxHelloBytes) + " bytes", true);
    return false;
  }
  ssize_t n = read(p.fd, buffer, std::min(wanted, sizeof(buffer)));
  // A read that was interrupted or found nothing ready leaves the connection as it is until the
  // next poll.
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
    ParseResult r = ParseMessage(m_pending[index].in.data(), m_pending[index].in.size(), message, used);
    if (r == ParseResult::kError) {
      Refuse(m_pending[index], "a stream that is no camlink-sim's", true);
      return false;
    }
    if (r == ParseResult::kNeedMore) return true;
    m_pending[index].in.erase(0, used);
    // After a false return the descriptor has been closed or handed off, so nothing more is parsed
    // from it.
    if (!OnMessage(index, message)) return false;
  }
}

bool MasterGate::OnMessage(size_t index, const Message& m) {
  Pending& p = m_pending[index];
  switch (p.stage) {
    case Stage::kFirst:
      return OnFirst(p, m);
    case Stage::kProof:
      return OnProof(p, m);
    case Stage::kClock: {
      int64_t delta = 0;
      // The offset must be a number within ±kMaxClockDeltaNs.
      if (m.size() != 2 || m[0] != "clock" || !ParseWireNumber(m[1], -kMaxClockDeltaNs, kMaxClockDeltaNs, delta)) {
        Refuse(p, "the master's clock message is malformed", true);
        return false;
      }
      p.clockDeltaNs = delta;
      // An empty answer sends nothing; it only moves the stage on and renews the deadline.
      return AnswerAndAwait(p, {}, Stage::kAwaitLink);
    }
    case Stage::kAwaitLink:
      break;
  }
  Refuse(p, "an authenticated master spoke before its link came", true);
  return false;
}

bool MasterGate::OnFirst(Pending& p, const Message& m) {
  bool ours = m.size() >= 2 && m[0] == kGreeting;
  // A link connection comes straight to kFirst, and OnLink checks its size.
  if (ours && m[1] == "link") return OnLink(p, m);
  if (ours && m.size() == 5 && m[1] == "hello") {
    // The handshake of before, which carried the secret itself.
    Refuse(p, "a master of an older version, which sends the secret in the clear (update it)", true);
    return false;
  }
  bool hello = ours && m.size() == 4 && m[1] == "hello";
  bool bye = ours && m.size() == 3 && m[1] == "bye";
  if (!hello && !bye) {
    Refuse(p, "a connection that is no master's hello", true);
    return false;
  }
  // The nonce is the last field of both a hello (4 fields) and a bye (3 fields).
  const std::string& nonce = m.back();
  if (hello && !KnownMode(m[2])) {
    Refuse(p, "a master's hello of an unknown mode", true);
    return false;
  }
  if (nonce.size() < kMinNonceChars || nonce.size() > kMaxNonceChars) {
    Refuse(p, "a master's nonce of a wrong length", true);
    return false;
  }
  std::string error;
  if (!NewNonce(p.slaveNonce, error)) {
    Refuse(p, error, true);
    return false;
  }
  // The purpose goes into every proof, so a proof made for a bye, or for another mode, does not
  // pass for a hello.
  p.purpose = hello ? "hello " + m[2] : "bye";
  p.masterNonce = nonce;
  p.syncRoles = hello && m[2] == "syncpb";
  // The slave proves itself first: a master learns at once whether it
  // talks to the slave it knows, and shows its own proof only then.
  std::string proof = ProofOf(m_key, {"slave", p.purpose, p.masterNonce, p.slaveNonce});
  return AnswerAndAwait(p, {"challenge", p.slaveNonce, proof}, Stage::kProof);
}

bool MasterGate::AnswerAndAwait(Pending& p, const Message& answer, Stage next) {
  if (!answer.empty() && !SendNow(p.fd, answer)) {
    Refuse(p, "the master went away during the handshake", false);
    return false;
  }
  p.stage = next;
  p.deadlineNs = SteadyNs() + int64_t(m_timeouts.handshakeMs) * 1000000;
  return true;
}

bool MasterGate::OnProof(Pending& p, const Message& m) {
  // The "master" label makes the expected proof differ from the slave's own "slave" proof, so
  // echoing the challenge back does not pass.
  std::string expected = ProofOf(m_key, {"master", p.purpose, p.masterNonce, p.slaveNonce});
  if (m.size() != 2 || m[0] != "proof" || !SecretsEqual(m[1], expected)) {
    Refuse(p, "a master's proof that does not hold (not authenticated)", true);
    return false;
  }
  if (p.purpose == "bye") {
    // A goodbye carries no streams: the connection is closed here and only the event is posted.
    SendNow(p.fd, {"bye"});
    close(p.fd);
    p.fd = -1;
    Post(Event{MasterAsks::kGoodbye, ScenarioStart()});
    return false;
  }
  // The link proof is derived now; the master derives the same one and presents it on its second
  // connection.
  p.linkProof = ProofOf(m_key, {"link", p.purpose, p.masterNonce, p.slaveNonce});
  // The slave's time goes out with "ready", and the master answers it with its clock offset at
  // kClock.
  return AnswerAndAwait(p, {"ready", std::to_string(NowNs())}, Stage::kClock);
}

bool MasterGate::OnLink(Pending& p, const Message& m) {
  for (Pending& control : m_pending) {
    // The link matches only a control connection waiting at kAwaitLink whose derived link proof it
    // presents.
    if (m.size() == 3 && control.fd >= 0 && control.stage == Stage::kAwaitLink &&
        SecretsEqual(m[2], control.linkProof)) {
      // The master hears that its link joined before the camera speaks on it.
      if (!SendNow(p.fd, {"linked"})) {
        Refuse(p, "an authenticated master's link went away", false);
        return false;
      }
      ScenarioStart start;
      start.syncRoles = control.syncRoles;
      start.clockDeltaNs = control.clockDeltaNs;
      start.controlFd = control.fd;
      start.linkFd = p.fd;
      // Both streams go back to blocking for the camera and the relay that take them over.
      SetBlocking(start.controlFd, true);
      SetBlocking(start.linkFd, true);
      // With both descriptors set to -1, Loop erases the two entries without closing them, and the
      // event now owns them.
      control.fd = -1;
      p.fd = -1;
      Post(Event{MasterAsks::kScenario, start});
      return false;
    }
  }
  Refuse(p, "a link stream with no run's proof", true);
  return false;
}

}  // namespace camsim
