// Host actions of a chaos run: the transport's faults, the slave serving
// commands by itself, and the master's wait with a deadline of its own.

#include <stdint.h>

#include <condition_variable>
#include <memory>
#include <stdexcept>

#include "host/camera_host.h"

namespace camsim {
namespace {

// Once the host has cancelled, the library's wait must end within this.
const int kWaitEndBoundMs = 3000;
// The longest deadline a master's wait may be given: ten minutes, far past
// the library's own minute.
const long kMaxWaitWithinMs = 600000;

struct WaitOutcome {
  std::mutex mutex;
  std::condition_variable ended;
  bool started = false;
  bool done = false;
  int result = 0;
  LinkQueue q = LinkQueue();
  int64_t endNs = 0;
};

}  // namespace

void CameraHost::RegisterChaosActions() {
  // FaultNext NAME KIND A B: the next outgoing NAME meets the fault KIND.
  Add("FaultNext", [this](const Args& a) {
    FaultKind kind;
    if (!ParseFaultKind(a.Text(1), kind)) throw std::invalid_argument("no such fault: " + a.Text(1));
    if (!LinkTransport::IsSafeName(a.Text(0))) throw std::invalid_argument("not a file name: " + a.Text(0));
    bool taken = m_hostile.FaultNext(a.Text(0), kind, static_cast<uint32_t>(a.ULongUpTo(2, UINT32_MAX)),
                                     static_cast<uint32_t>(a.ULongUpTo(3, UINT32_MAX)));
    Record reply = Reply("transport: " + a.Text(1) + " the next " + a.Text(0), taken ? 0 : -1);
    if (!taken) reply.Set("error", "too many faults wait already (" + std::to_string(HostileLink::kMaxFaults) + ")");
    return reply;
  });

  Add("ClearFaults", [this](const Args&) {
    m_hostile.ClearFaults();
    return Reply("transport: forget the faults not yet used", 0);
  });

  // ReleaseHeld NAME: lets the held files of that name go.
  Add("ReleaseHeld", [this](const Args& a) {
    return Reply("transport: let the held " + a.Text(0) + " go", m_hostile.ReleaseHeld(a.Text(0)));
  });

  // Serve 1: the slave answers every command itself from now on.
  Add("Serve", [this](const Args& a) {
    m_autoServe = a.IntIn(0, 0, 1) != 0;
    return Reply("host serves commands itself", 0);
  });

  // A new operation begins: what was carried out before may be done again.
  Add("NewOperation", [this](const Args&) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_done.clear();
    m_carriedOut.clear();
    return Reply("host starts a new operation", 0);
  });

  // WaitWithin TYPE MS: the master waits for its command's answer at most
  // MS milliseconds, then cancels the entry so the library's wait ends, as a
  // camera does rather than stand still for the library's whole minute.
  Add("WaitWithin", [this](const Args& a) {
    LK_CMD_TYPE type = ParseType(a.Text(0));
    long deadlineMs = a.IntIn(1, 0, kMaxWaitWithinMs);
    auto outcome = std::make_shared<WaitOutcome>();
    outcome->q.type = type;
    int64_t begun = NowNs();
    std::thread waiter([this, outcome] {
      LinkQueue q = LinkQueue();
      q.type = outcome->q.type;
      {
        std::lock_guard<std::mutex> lock(outcome->mutex);
        outcome->started = true;
        outcome->ended.notify_all();
      }
      int result = m_link.WaitCmdQueue(q);
      std::lock_guard<std::mutex> lock(outcome->mutex);
      outcome->result = result;
      outcome->q = q;
      outcome->endNs = NowNs();
      outcome->done = true;
      outcome->ended.notify_all();
    });
    bool cancelled = false;
    int deleted = 0;
    int64_t cancelNs = 0;
    bool endedInBound;
    {
      std::unique_lock<std::mutex> lock(outcome->mutex);
      // The deadline counts from the wait's start, not from the thread's creation.
      outcome->ended.wait(lock, [&] { return outcome->started; });
      outcome->ended.wait_for(lock, std::chrono::milliseconds(deadlineMs), [&] { return outcome->done; });
      if (!outcome->done) {
        lock.unlock();
        LinkQueue q = LinkQueue();
        q.type = type;
        cancelled = true;
        cancelNs = NowNs();
        deleted = m_link.DeleteCmdQueue(q);
        lock.lock();
      }
      endedInBound = outcome->ended.wait_for(lock, std::chrono::milliseconds(kWaitEndBoundMs),
                                             [&] { return outcome->done; });
    }
    waiter.join();  // a wait that never ends stalls this camera; the simulator reports it
    // Nothing of that type may be left queued: a second delete finds nothing.
    LinkQueue check = LinkQueue();
    check.type = type;
    bool queued = m_mgr.DeleteCmdQueue(check) == 0;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_awaited.erase(type);
    }
    Record reply = Reply("WaitCmdQueue(" + TypeName(type) + ") within " + a.Text(1) + " ms",
                         outcome->result)
                       .Set("resp", outcome->q.resp)
                       .Set("respSub", outcome->q.respSub)
                       .Set("error", outcome->q.error)
                       .Set("cancelled", cancelled)
                       .Set("waited", outcome->endNs - begun)
                       .Set("endedInBound", endedInBound)
                       .Set("stillQueued", queued);
    if (cancelled) reply.Set("deleted", deleted).Set("endAfterCancel", outcome->endNs - cancelNs);
    return reply;
  });
}

}  // namespace camsim
