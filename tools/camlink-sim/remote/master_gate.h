#ifndef CAMLINK_SIM_MASTER_GATE_H_
#define CAMLINK_SIM_MASTER_GATE_H_

// The slave program's door: a thread of its own accepts every connection at
// once and takes each through the handshake on its own deadline, so that an
// idle or unauthenticated connection delays nobody. Only a master that
// proves the secret (link_proof.h) is answered, after the slave has proven
// it back; its link stream is recognised by a proof bound to that
// handshake's nonces, never by its turn in the queue. What an authenticated
// master asks (a scenario with both streams open, or goodbye) waits for the
// program in a short queue; refused connections are counted by reason and
// by source address, for the program to report now and then.

#include <stdint.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "remote/link_proof.h"
#include "remote/remote_link.h"

namespace camsim {

// The connections refused since the last look: how many, for which reasons,
// from which addresses (both lists bounded: what does not fit is counted
// under "other").
struct RefusalTally {
  size_t total = 0;
  std::map<std::string, size_t> byReason;
  std::map<std::string, size_t> bySource;
};

// One line that sums a tally up: the count, the commonest reasons, the
// address most refused.
std::string RefusalSummary(const RefusalTally& tally);

class MasterGate {
 public:
  // Connections at once in the handshake, and from one source address
  // before they have proven the secret. When one address holds its share,
  // its own oldest such connection makes room for its newcomer; when the
  // gate is full, of the addresses holding the most, the connection that
  // has waited longest at its step goes. A master from another address than
  // a flooding one keeps its place; against a flood from many addresses, a
  // master that answers at once is dropped only when the flood brings more
  // than the gate holds within one step of its handshake.
  static const size_t kMaxPending = 32;
  static const size_t kMaxPendingPerSource = 8;
  // A handshake message before the secret has been proven.
  static const size_t kMaxHelloBytes = 2048;

  MasterGate(int listenFd, const std::string& secret, const NetTimeouts& timeouts);
  ~MasterGate();
  MasterGate(const MasterGate&) = delete;
  MasterGate& operator=(const MasterGate&) = delete;

  bool Start(std::string& error);
  // What a master asks next, within `timeoutMs`: kScenario (with `start`,
  // both streams blocking), kGoodbye, or kNobody when nothing came in time.
  MasterAsks Next(int timeoutMs, ScenarioStart& start, std::string& error);
  // The refusals counted since the last call, and a fresh count.
  RefusalTally TakeRefusals();
  void Stop();
  // Runs `act` while the gate's thread is ended, with every descriptor the
  // gate holds: a camera started then (a fork) closes them, so that no stray
  // connection stays open in it. Connections wait meanwhile and are served
  // right after.
  void WhilePaused(const std::function<void(const std::vector<int>& heldFds)>& act);

 private:
  // kFirst: nothing whole yet; kProof: challenged, its proof awaited;
  // kClock, kAwaitLink: an authenticated master's.
  enum class Stage { kFirst, kProof, kClock, kAwaitLink };
  struct Pending {
    int fd;
    std::string source;  // the peer's address
    Stage stage;
    int64_t deadlineNs;
    std::string in;
    std::string purpose;  // "hello 3d", "hello syncpb" or "bye", once asked
    std::string masterNonce, slaveNonce;
    std::string linkProof;  // what its link stream must show
    bool syncRoles = false;
    int64_t clockDeltaNs = 0;
  };
  struct Event {
    MasterAsks asks;
    ScenarioStart start;
  };

  void RunThread();
  void Wake();
  void Loop();
  void Accept();
  // Makes room for a newcomer from `source`; false when none can be made.
  bool MakeRoom(const std::string& source);
  // False when the connection is done with (closed or handed over).
  bool Serve(size_t index);
  bool OnMessage(size_t index, const Message& message);
  bool OnFirst(Pending& p, const Message& message);
  bool OnProof(Pending& p, const Message& message);
  bool OnLink(Pending& p, const Message& message);
  // Sends `answer` (unless empty) and moves `p` on to `next`, on a fresh
  // deadline; false, the connection refused, when the master went away.
  bool AnswerAndAwait(Pending& p, const Message& answer, Stage next);
  void Refuse(Pending& p, const std::string& why, bool tell);
  void Count(const std::string& why, const std::string& source);
  void Post(const Event& event);

  int m_listenFd;
  ProofKey m_key;
  NetTimeouts m_timeouts;
  int m_wake[2] = {-1, -1};
  std::thread m_thread;
  std::vector<Pending> m_pending;  // the gate thread's, or the pauser's while it stands

  std::mutex m_mutex;
  std::condition_variable m_posted;
  std::deque<Event> m_events;
  RefusalTally m_refusals;
  bool m_stop = false;
  bool m_pause = false;
};

}  // namespace camsim

#endif  // CAMLINK_SIM_MASTER_GATE_H_
