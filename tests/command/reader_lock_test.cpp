// Every reader of an exchanged file reads under a shared lock: a transport
// (another process) that writes a file in place under the writers' own
// exclusive lock is never read half-written. A reader waits for it within
// the writers' bound, then reads the whole file; past the bound it fails as
// for a file that is not there yet, and says so.

#include <gtest/gtest.h>
#include <sys/file.h>

#include <functional>
#include <string>

#include "camlink/link_mgr.h"
#include "camlink/link_util.h"
#include "command/file_lock.h"
#include "link/link_mgr_access.h"
#include "support/file_locks.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

class ReaderLockTest : public LinkTest {
 public:
  CLinkMgr& M() { return Mgr(); }
  std::string At(const std::string& name) const { return Path(name); }
  void In(LK_MACHINE_ID role) {
    switch (role) {
      case LK_MACHINE_3D_MASTER: BecomeMaster3D(); break;
      case LK_MACHINE_3D_SLAVE: BecomeSlave3D(); break;
      case LK_MACHINE_SYNCPB_MASTER: BecomeSyncMaster(); break;
      default: BecomeSyncSlave(); break;
    }
  }
};

// One reader: its file as the transport has begun it, and as it is once whole;
// what the reader answers for each; what it logs under.
struct Reader {
  const char* function;
  LK_MACHINE_ID role;
  const char* file;
  const char* begun;
  const char* whole;
  std::function<void(ReaderLockTest&)> before;
  // The reader's result, and what it took from the file (empty: nothing).
  std::function<std::string(ReaderLockTest&)> read;
  const char* wholeRead;  // what read() gives for the whole file
  const char* failedRead;  // and for a file it could not have
};

void Nothing(ReaderLockTest&) {}

const Reader kReaders[] = {
    // The master's queued command is marked only with the finished answer.
    {"RespCmd", LK_MACHINE_3D_MASTER, "Cmd_Fmt.cmp", "[CMD] Cmd_Fmt\n[RESP] -1",
     "[CMD] Cmd_Fmt\n[RESP] -12\n",
     [](ReaderLockTest& t) {
       LinkQueue q = Queue(LK_CMD_FMT);
       ASSERT_EQ(t.M().SetCmdQueue(q, ""), 0);
     },
     [](ReaderLockTest& t) {
       std::string path = t.At("Cmd_Fmt.cmp");
       LinkQueue answer = Queue(LK_CMD_NONE);
       int result = t.M().RespCmd(&path[0], answer, 0);
       LinkQueue waited = Queue(LK_CMD_FMT);
       int waitedFor = result == 0 ? t.M().WaitCmdQueue(waited) : -1;
       return std::to_string(result) + " " + std::to_string(waitedFor) + " " +
              std::to_string(waited.resp);
     },
     "0 0 -12", "-1 -1 0"},
    {"RequestCmd", LK_MACHINE_3D_SLAVE, "Cmd_Del", "[CMD] Cmd_D", "[CMD] Cmd_Del\n", Nothing,
     [](ReaderLockTest& t) {
       std::string path = t.At("Cmd_Del");
       LinkQueue q = Queue(LK_CMD_NONE);
       int result = t.M().RequestCmd(&path[0], q);
       return std::to_string(result) + " " + std::to_string(LinkMgrAccess::QueueSize(t.M()));
     },
     "0 1", "-1 0"},
    {"GetExtCardStat", LK_MACHINE_3D_MASTER, "Cmd_Q7Stat.cmp",
     "[CMD] Cmd_Q7Stat\n[PARAM] 0\n[CARDSTAT] 1 2 1",
     "[CMD] Cmd_Q7Stat\n[PARAM] 0\n[CARDSTAT] 1 2 1 0 0 5 6 0\n\n", Nothing,
     [](ReaderLockTest& t) {
       std::string path = t.At("Cmd_Q7Stat.cmp");
       _CARD_STATUS status[2] = {};
       int result = t.M().GetExtCardStat(&path[0], status);
       return std::to_string(result) + " " + std::to_string(status[0].total);
     },
     "1 5", "-1 0"},
    {"GetParamULong", LK_MACHINE_SYNCPB_SLAVE, "N_PBStat", "[CMD] N_PBStat\n[PARAM] 1",
     "[CMD] N_PBStat\n[PARAM] 123\n", Nothing,
     [](ReaderLockTest& t) {
       unsigned long value = 0;
       int result = t.M().GetParamULong(LK_NOTIFY_PBSTAT, value);
       return std::to_string(result) + " " + std::to_string(value);
     },
     "0 123", "-1 0"},
    {"GetSlaveShotInfo", LK_MACHINE_SYNCPB_SLAVE, "Cmd_ShotInf", "[CMD] Cmd_ShotInf\n[PARAM] 4",
     "[CMD] Cmd_ShotInf\n[PARAM] 42\n", Nothing,
     [](ReaderLockTest& t) {
       int number = 0;
       int result = t.M().GetSlaveShotInfo(number);
       return std::to_string(result) + " " + std::to_string(number);
     },
     "0 42", "-1 0"},
};

class ReaderLocks : public ReaderLockTest, public ::testing::WithParamInterface<size_t> {};

std::string ReaderName(const ::testing::TestParamInfo<size_t>& param) {
  return kReaders[param.param].function;
}

// The transport finishes its write while the reader waits: the reader takes
// the whole file, never the part it found.
TEST_P(ReaderLocks, AReaderWaitsForAFileBeingWrittenAndTakesItWhole) {
  const Reader& r = kReaders[GetParam()];
  In(r.role);
  r.before(*this);
  const std::string path = Path(r.file);
  WriteFile(path, r.begun);
  LockHolder transport(path, LOCK_EX);
  ASSERT_TRUE(transport.ok()) << transport.why();
  LockPauses pauses([&](int pause) {
    if (pause != 2) return;
    WriteFile(path, r.whole);  // in place: the transport holds the lock
    transport.Release();
  });
  EXPECT_EQ(r.read(*this), r.wholeRead);
  EXPECT_EQ(pauses.Count(), 2);
}

// A transport that keeps the file past the bound: the reader takes nothing
// from it, fails as for a file not yet there and names the cause; once the
// transport is done, the same call reads the whole file.
TEST_P(ReaderLocks, AFileLockedPastTheBoundIsNotReadAndIsReadOnceFree) {
  const Reader& r = kReaders[GetParam()];
  In(r.role);
  r.before(*this);
  const std::string path = Path(r.file);
  WriteFile(path, r.begun);
  {
    LockHolder transport(path, LOCK_EX);
    ASSERT_TRUE(transport.ok()) << transport.why();
    LockPauses pauses;
    EXPECT_EQ(r.read(*this), r.failedRead);
    EXPECT_GE(pauses.TotalMs(), camlink::kFileLockWaitMs);
    EXPECT_EQ(hostsim::SimLog::CountContaining(std::string("[LK]") + r.function + " " + path +
                                               " not read: locked by another process"),
              1);
    WriteFile(path, r.whole);
  }
  EXPECT_EQ(r.read(*this), r.wholeRead);
}

std::vector<size_t> AllReaders() {
  std::vector<size_t> all;
  for (size_t i = 0; i < sizeof kReaders / sizeof kReaders[0]; ++i) all.push_back(i);
  return all;
}

INSTANTIATE_TEST_SUITE_P(Readers, ReaderLocks, ::testing::ValuesIn(AllReaders()), ReaderName);

}  // namespace
}  // namespace camlink_test
