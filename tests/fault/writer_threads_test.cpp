// Every writer of an exchanged file waits for a transport's lock outside the
// library's mutexes: while it waits, another thread takes the card and the
// queue mutex and gets its work done. A transport (another process) carries
// the file under a shared lock; the writer's pauses are counted, not slept.

#include <gtest/gtest.h>
#include <sys/file.h>

#include <string>

#include "camlink/link_if.h"
#include "command/file_lock.h"
#include "fault/writer_table.h"
#include "link/link_mgr_access.h"
#include "support/file_locks.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

const char kCarried[] = "[CMD] Carried\n[PARAM] what the transport is reading\n";

class WriterThreads : public WriterFixture, public ::testing::WithParamInterface<size_t> {};

// The file stays as the transport has it while the writer waits; another
// thread meanwhile reads the card tables (card mutex) and records a card
// event (queue mutex); once the transport lets go the writer writes its file
// whole.
TEST_P(WriterThreads, WaitForATransportLeavesEveryMutexFree) {
  const Writer& w = Writers()[GetParam()];
  In(w.role);
  w.before(*this);
  const std::string path = At(w.file);
  WriteFile(path, kCarried);
  LockHolder transport(path, LOCK_SH);
  ASSERT_TRUE(transport.ok()) << transport.why();
  CLinkMgr& mgr = Mgr();
  int cardTextsRead = 0;
  int eventsRecorded = 0;
  LockPauses pauses([&](int pause) {
    EXPECT_EQ(ReadFile(path), kCarried) << "at pause " << pause;
    EXPECT_TRUE(AnotherThreadGets({LinkMgrAccess::CardMutex(mgr)}, [&] {
      mgr.GetCardStatStr();
      ++cardTextsRead;
    })) << "the card mutex is held while the writer waits (pause " << pause << ")";
    EXPECT_TRUE(AnotherThreadGets({LinkMgrAccess::QueueMutex(mgr)}, [&] {
      if (mgr.IsSlotQueue(true)) return;  // one event is enough
      char id[] = "CARD";
      EXPECT_EQ(mgr.SetSlotQueue(0, 1, id), 0);
      ++eventsRecorded;
    })) << "the queue mutex is held while the writer waits (pause " << pause << ")";
    if (pause == 3) transport.Release();
  });
  EXPECT_EQ(w.write(*this), 0);
  EXPECT_EQ(pauses.Count(), 3);
  EXPECT_EQ(cardTextsRead, 3);
  EXPECT_EQ(eventsRecorded, 1);
  std::string written = ReadFile(path);
  EXPECT_EQ(written.compare(0, 6, "[CMD] "), 0) << written;
  EXPECT_EQ(written.find("Carried"), std::string::npos) << written;
}

INSTANTIATE_TEST_SUITE_P(Writers, WriterThreads, ::testing::ValuesIn(AllWriters()), WriterName);

class AnswerThreads : public LinkTest {};

// The slave answers while a transport still carries the previous answer past
// the bound. Meanwhile another thread hands in a delete request (queue mutex)
// and a card status change answers the master (card mutex, then queue
// mutex): neither waits for the stalled answer. The answer fails with a cause
// the host can mend and leaves the previous answer whole; once the transport
// is done, the same answer goes out.
TEST_F(AnswerThreads, AStalledAnswerHoldsUpNothingElseAndCanBeSentAgain) {
  BecomeSlave3D();
  CLinkMgr& mgr = Mgr();
  const std::string previous = "[CMD] Cmd_Fmt\n[RESP] 7\n";
  const std::string answer = Path("Cmd_Fmt.cmp");
  WriteFile(answer, previous);
  WriteFile(Path("Cmd_Del"), "[CMD] Cmd_Del\n");
  LockHolder transport(answer, LOCK_SH);
  ASSERT_TRUE(transport.ok()) << transport.why();
  int requests = -1;
  int statusSent = -1;
  {
    LockPauses pauses([&](int pause) {
      if (pause != 1) return;
      EXPECT_TRUE(AnotherThreadGets({LinkMgrAccess::QueueMutex(mgr)}, [&] {
        std::string path = Path("Cmd_Del");
        LinkQueue q = Queue(LK_CMD_NONE);
        requests = mgr.RequestCmd(&path[0], q);
      }));
      // The card change takes the card mutex, then the queue mutex.
      pthread_mutex_t* card = LinkMgrAccess::CardMutex(mgr);
      EXPECT_TRUE(AnotherThreadGets({card, LinkMgrAccess::QueueMutex(mgr)}, [&] {
        _CARD_STATUS status = _CARD_STATUS();
        status.total = 5;
        statusSent = mgr.ChangeSlaveCardStat(0, status, false);
      }));
    });
    EXPECT_EQ(CLinkIF().SetResp(LK_CMD_FMT, 0, LK_NO_RESPSUB), -1);
    EXPECT_GE(pauses.TotalMs(), camlink::kFileLockWaitMs);
  }
  EXPECT_EQ(requests, 0);
  EXPECT_EQ(LinkMgrAccess::QueueSize(mgr), 1u);
  EXPECT_EQ(statusSent, 0);
  EXPECT_TRUE(FileExists(Path("Cmd_Q7Stat.cmp")));
  EXPECT_EQ(ReadFile(answer), previous);
  EXPECT_EQ(hostsim::SimLog::CountContaining("[LK]CreateRespFile " + answer +
                                             " not written: locked by another process"),
            1);
  transport.Release();
  EXPECT_EQ(CLinkIF().SetResp(LK_CMD_FMT, 0, LK_NO_RESPSUB), 0);
  EXPECT_EQ(ReadFile(answer), "[CMD] Cmd_Fmt\n[RESP] 0\n");
}

}  // namespace
}  // namespace camlink_test
