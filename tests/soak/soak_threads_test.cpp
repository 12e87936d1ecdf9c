// A soak of one side of the link at a time: several host threads queue
// commands and wait for them, take answers in, change cards, record card
// events and publish play lists at once, for a bounded time. Every answer
// reaches the thread that waits for it, every request reaches its waiter, no
// call fails that should not, and the threads all finish (a watchdog fails the
// test instead of hanging when they do not). Under ThreadSanitizer this also
// shows the absence of data races and of lock-order inversions.

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "camlink/link_if.h"
#include "hostsim/clip_library.h"
#include "link/link_mgr_access.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

using Clock = std::chrono::steady_clock;

// How long the threads of one side run, and how long they may take to finish
// once told to stop before the run counts as a deadlock.
const std::chrono::milliseconds kSoakTime(1500);
const std::chrono::seconds kFinishLimit(30);

std::string Name(LK_CMD_TYPE type) {
  LinkQueue q = Queue(type);
  return CLinkMgr::GetInstance()->GetCmdName(q);
}

// Threads that run until told to stop. Finish() stops them and waits; a thread
// that does not end within kFinishLimit fails the test and ends the process,
// since a blocked thread can be neither joined nor abandoned.
class Crew {
 public:
  ~Crew() { Finish(); }
  void Add(std::function<void()> work) {
    m_threads.emplace_back([this, work] {
      work();
      std::lock_guard<std::mutex> lock(m_mutex);
      ++m_done;
      m_doneChanged.notify_all();
    });
  }
  void Finish() {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_doneChanged.wait_for(lock, kFinishLimit,
                                [this] { return m_done == m_threads.size(); })) {
      fprintf(stderr,
              "soak: %zu of %zu threads still blocked after %lld s: deadlock or lost wake-up\n",
              m_threads.size() - m_done, m_threads.size(),
              static_cast<long long>(kFinishLimit.count()));
      abort();
    }
    lock.unlock();
    for (std::thread& t : m_threads) t.join();
    m_threads.clear();
    m_done = 0;
  }

 private:
  std::vector<std::thread> m_threads;
  std::mutex m_mutex;
  std::condition_variable m_doneChanged;
  size_t m_done = 0;
};

// Commands on their way from the master's senders to the threads that bring
// the answers back.
struct Sent {
  LK_CMD_TYPE type;
  int number;
};

class Mailbox {
 public:
  void Post(Sent sent) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_items.push_back(sent);
    m_changed.notify_one();
  }
  // The next item; false once closed and empty.
  bool Take(Sent& sent) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_items.empty() || m_closed; });
    if (m_items.empty()) return false;
    sent = m_items.front();
    m_items.pop_front();
    return true;
  }
  void Close() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_closed = true;
    m_changed.notify_all();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<Sent> m_items;
  bool m_closed = false;
};

_CARD_INFO Info(int n) {
  _CARD_INFO info;
  memset(&info, 0, sizeof info);
  snprintf(info.cardId, sizeof info.cardId, "CARD-%d", n);
  info.totalCap = n;
  return info;
}

_CARD_STATUS Status(int n) {
  _CARD_STATUS status;
  memset(&status, 0, sizeof status);
  status.total = n;
  status.fmt = (n % 2) != 0;
  return status;
}

class SoakThreads : public LinkTest {
 protected:
  bool Running() const { return Clock::now() < m_end; }
  void Start() { m_end = Clock::now() + kSoakTime; }

  // Card changes of one slot, every one a change, and the tables resent.
  void ChangeCards(int slot, bool master) {
    for (int i = 0; Running(); ++i) {
      _CARD_INFO info = Info(slot * 1000 + i % 7);
      _CARD_STATUS status = Status(i);
      int changed = master ? Mgr().ChangeMasterCardInfo(slot, info, status)
                           : Mgr().ChangeSlaveCardInfo(slot, info, status);
      int stat = master ? Mgr().ChangeMasterCardStat(slot, status, true)
                        : Mgr().ChangeSlaveCardStat(slot, status, true);
      // A record equal to the stored one is no change (-1); any other result
      // is a failure.
      if (changed != 0 && changed != -1) ++failures;
      if (stat != 0) ++failures;
      if (master && Mgr().CreateMasterCardInfo() != 0) ++failures;
    }
  }

  // Card events recorded on one thread and taken on another.
  void AddSlotEvents(Crew& crew) {
    crew.Add([this] {
      char id[] = "ID-0";
      for (int i = 0; Running(); ++i) {
        id[3] = static_cast<char>('0' + i % 10);
        Mgr().SetSlotQueue(static_cast<unsigned char>(i % 2), (i % 3 == 0) ? 0 : 1, id);
      }
    });
    crew.Add([this] {
      SlotLoadOrEject event;
      memset(&event, 0, sizeof event);
      while (Running()) {
        if (Mgr().GetSlotQueue(event) == 0 && event.kind == 1 &&
            strncmp(event.cardId, "ID-", 3) != 0) {
          ++failures;  // a torn identifier
        }
        Mgr().GetSlotBitsEjectQueue();
        CLinkIF().IsSlotQueue(true);
        Mgr().GetSlotLoadQueue(event);
      }
    });
  }

  std::atomic<int> failures{0};
  Clock::time_point m_end;
};

TEST_F(SoakThreads, MasterSide) {
  BecomeMaster3D();
  // Shots whose right-eye clips the master publishes.
  hostsim::SimCard ext0(2);
  hostsim::SimCard ext1(3);
  hostsim::SimShot shotA;
  hostsim::SimShot shotB;
  shotA.AddRight(ext0.AddClip("A001", 100)).AddRight(ext1.AddClip("B001", 200));
  shotB.AddRight(ext0.AddClip("A002", 300));

  const LK_CMD_TYPE kCommands[] = {LK_CMD_FMT,  LK_CMD_DEL,    LK_CMD_SVG,
                                   LK_CMD_SEEK, LK_CMD_CHKSUM, LK_CMD_SERVICELOG};
  Mailbox mailbox;
  std::atomic<int> answered{0};
  std::atomic<int> sent{0};
  Start();
  Crew senders;
  Crew crew;
  // One sender per command type, since the queue holds one entry per type:
  // queue, hand over, wait, and check that the answer is the one given.
  for (LK_CMD_TYPE type : kCommands) {
    senders.Add([&, type] {
      CLinkIF link;
      for (int n = 1; Running(); ++n) {
        LinkQueue q = Queue(type);
        if (link.SetCmdQueue(q) != 0) {
          ++failures;
          continue;
        }
        ++sent;
        mailbox.Post({type, n});
        if (link.WaitCmdQueue(q) != 0) {
          ++failures;
          continue;
        }
        bool transferFailed = n % 5 == 0;
        if (transferFailed
                ? (q.resp != -1 || q.error != 7 || q.respSub != LK_NO_RESPSUB)
                : (q.resp != n || q.error != 0 || q.respSub != static_cast<unsigned long>(n) * 3)) {
          ++failures;  // someone else's answer, or none
        } else {
          ++answered;
        }
      }
    });
  }
  // Two threads bring the answers in: a completion file, or every fifth time
  // a failed transfer.
  for (int answerer = 0; answerer < 2; ++answerer) {
    crew.Add([&, answerer] {
      Sent s;
      while (mailbox.Take(s)) {
        LinkQueue q = Queue(LK_CMD_NONE);
        if (s.number % 5 == 0) {
          std::string expected = Path(Name(s.type) + ".cmp");
          if (Mgr().RespCmd(&expected[0], q, 7) != -1) ++failures;
          continue;
        }
        std::string path = Path("answer-" + std::to_string(answerer) + ".cmp");
        WriteFile(path, "[CMD] " + Name(s.type) + "\n[RESP] " + std::to_string(s.number) +
                            "\n[RESPSUB] " + std::to_string(s.number * 3) + "\n");
        if (Mgr().RespCmd(&path[0], q, 0) != 0) ++failures;
      }
    });
  }
  crew.Add([this] { ChangeCards(0, true); });
  crew.Add([this] { ChangeCards(1, true); });
  AddSlotEvents(crew);
  // The play list published and emptied from two threads (card events empty
  // it too).
  crew.Add([&] {
    std::vector<CShot*> lists[2] = {{&shotA}, {&shotA, &shotB}};
    for (int i = 0; Running(); ++i) {
      bool same = false;
      if (Mgr().SetMasterClipList(&lists[i % 2], same) != 0) ++failures;
    }
  });
  crew.Add([this] {
    while (Running()) Mgr().ClearPlayList();
  });

  senders.Finish();
  mailbox.Close();
  crew.Finish();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_GT(sent.load(), 0);
  EXPECT_EQ(answered.load(), sent.load()) << "answers lost or mixed up";
  EXPECT_EQ(LinkMgrAccess::QueueSize(Mgr()), 0u);
  // The last card file written holds the tables as they stand.
  EXPECT_EQ(ReadFile(Path("N_Q7Inf")), "[CMD] N_Q7Inf\n" + Mgr().GetCardInfoStr() + "\n");
  EXPECT_EQ(ReadFile(Path("N_Q7Stat")).compare(0, 15, "[CMD] N_Q7Stat\n"), 0);
}

TEST_F(SoakThreads, SlaveSide) {
  BecomeSlave3D();
  // Requests that the slave queues for a waiting thread; each is delivered
  // again only once its waiter has taken it, so every delivery is counted.
  const LK_CMD_TYPE kQueued[] = {LK_CMD_DEL, LK_CMD_SVG, LK_CMD_Q7INF};
  std::atomic<int> delivered{0};
  std::atomic<int> taken{0};
  Start();
  Crew crew;
  struct Channel {
    std::atomic<int> handedOver{0};
    std::atomic<int> taken{0};
    std::atomic<bool> closed{false};  // nothing more is delivered
  };
  std::vector<std::unique_ptr<Channel>> channels;
  for (LK_CMD_TYPE type : kQueued) {
    channels.emplace_back(new Channel);
    Channel* channel = channels.back().get();
    // The host delivering arrived command files.
    crew.Add([&, type, channel] {
      std::string path = Path("arrived-" + Name(type));
      WriteFile(path, "[CMD] " + Name(type) + "\n");
      while (Running()) {
        LinkQueue q = Queue(LK_CMD_NONE);
        if (Mgr().RequestCmd(&path[0], q) != 0 || q.type != type) ++failures;
        ++delivered;
        ++channel->handedOver;
        while (channel->taken.load() < channel->handedOver.load()) std::this_thread::yield();
      }
      channel->closed.store(true);
    });
    // The slave thread that waits for it and answers.
    crew.Add([&, type, channel] {
      CLinkIF link;
      for (;;) {
        bool closed = channel->closed.load();
        if (channel->taken.load() == channel->handedOver.load()) {
          if (closed) break;
          std::this_thread::yield();
          continue;
        }
        LinkQueue q = Queue(type);
        if (Mgr().WaitRequest(q) != 0) {
          ++failures;
          break;
        }
        // The answer goes before the next request may come: answering a
        // delete or salvage also removes a request of its type still queued.
        if (type != LK_CMD_Q7INF && link.SetResp(type, 0, LK_NO_RESPSUB) != 0) ++failures;
        ++taken;
        ++channel->taken;
      }
    });
  }
  // Commands the host acts on itself, answered by it in both forms.
  crew.Add([&] {
    std::string path = Path("arrived-Cmd_Fmt");
    WriteFile(path, "[CMD] Cmd_Fmt\n[PARAM] 1\n");
    CLinkIF link;
    for (int n = 0; Running(); ++n) {
      LinkQueue q = Queue(LK_CMD_NONE);
      if (Mgr().RequestCmd(&path[0], q) != 0 || q.type != LK_CMD_FMT) ++failures;
      if (link.SetResp(LK_CMD_FMT, n, LK_NO_RESPSUB) != 0) ++failures;
      if (link.SetResp(LK_CMD_SEEK, "[PARAM] " + std::to_string(n) + "\n[SEEKINFO] 9 1\n") != 0) {
        ++failures;
      }
    }
  });
  crew.Add([this] { ChangeCards(0, false); });
  crew.Add([this] { ChangeCards(1, false); });
  AddSlotEvents(crew);

  crew.Finish();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_GT(delivered.load(), 0);
  EXPECT_EQ(taken.load(), delivered.load()) << "requests lost";
  EXPECT_EQ(LinkMgrAccess::QueueSize(Mgr()), 0u);
  EXPECT_EQ(ReadFile(Path("Cmd_Q7Inf.cmp")), "[CMD] Cmd_Q7Inf\n" + Mgr().GetCardInfoStr());
}

}  // namespace
}  // namespace camlink_test
