#ifndef CAMLINK_SIM_MASTER_GATE_H_
#define CAMLINK_SIM_MASTER_GATE_H_

// The slave program's door: a thread of its own accepts every connection at
// once and takes each through the handshake on its own deadline, so that an
// idle or unauthenticated connection delays nobody. Only a master that shows
// the secret is answered; its link stream is recognised by the run token the
// hello's answer gave, never by its turn in the queue. What an authenticated
// master asks (a scenario with both streams open, or goodbye) waits for the
// program in a short queue, and so do the reasons connections were refused.

#include <stdint.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "remote/remote_link.h"

namespace camsim {

class MasterGate {
 public:
  // Connections at once in the handshake; when full, the oldest that has not
  // shown the secret yet is dropped for the newcomer.
  static const size_t kMaxPending = 16;
  // The first message of a connection, before it has shown the secret.
  static const size_t kMaxHelloBytes = 2048;

  MasterGate(int listenFd, std::string secret, const NetTimeouts& timeouts);
  ~MasterGate();
  MasterGate(const MasterGate&) = delete;
  MasterGate& operator=(const MasterGate&) = delete;

  bool Start(std::string& error);
  // What a master asks next, within `timeoutMs`: kScenario (with `start`,
  // both streams blocking), kGoodbye, kRefused (with `error`: a connection
  // was refused; the gate goes on), or kNobody when nothing came in time.
  MasterAsks Next(int timeoutMs, ScenarioStart& start, std::string& error);
  void Stop();
  // Runs `act` while the gate's thread is ended, with every descriptor the
  // gate holds: a camera started then (a fork) closes them, so that no stray
  // connection stays open in it. Connections wait meanwhile and are served
  // right after.
  void WhilePaused(const std::function<void(const std::vector<int>& heldFds)>& act);

 private:
  enum class Stage { kFirst, kClock, kAwaitLink };
  struct Pending {
    int fd;
    Stage stage;
    int64_t deadlineNs;
    std::string in;
    std::string token;  // the run token given to an authenticated hello
    bool syncRoles = false;
    int64_t clockDeltaNs = 0;
  };
  struct Event {
    MasterAsks asks;
    ScenarioStart start;
    std::string error;
  };

  void RunThread();
  void Wake();
  void Loop();
  void Accept();
  // False when the connection is done with (closed or handed over).
  bool Serve(size_t index);
  bool OnMessage(size_t index, const Message& message);
  void Refuse(Pending& p, const std::string& why, bool tell);
  void Post(Event event);

  int m_listenFd;
  std::string m_secret;
  NetTimeouts m_timeouts;
  int m_wake[2] = {-1, -1};
  std::thread m_thread;
  std::vector<Pending> m_pending;  // the gate thread's, or the pauser's while it stands

  std::mutex m_mutex;
  std::condition_variable m_posted;
  std::deque<Event> m_events;
  size_t m_refusalsLost = 0;
  bool m_stop = false;
  bool m_pause = false;
};

}  // namespace camsim

#endif  // CAMLINK_SIM_MASTER_GATE_H_
