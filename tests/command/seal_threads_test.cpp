// The seal from several host threads at once: sequences stay unique, and its
// bookkeeping nests inside the card and queue mutexes without a lock-order
// inversion (ThreadSanitizer runs these).

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "camlink/link_if.h"
#include "command/seal.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

class SealThreads : public LinkTest {
 protected:
  void SetUp() override {
    LinkTest::SetUp();
    setenv("LK_SEAL", "1", 1);
  }
};

unsigned long long SequenceOf(const std::string& sealed) {
  std::string first = sealed.substr(0, sealed.find('\n'));
  size_t check = first.rfind(' ');
  size_t sequence = first.rfind(' ', check - 1);
  return strtoull(first.substr(sequence + 1, check - sequence - 1).c_str(), nullptr, 10);
}

TEST_F(SealThreads, SequencesAreUniqueAndIncreasingPerThread) {
  BecomeMaster3D();
  const int kThreads = 4;
  const int kFiles = 2000;
  std::vector<std::vector<unsigned long long>> drawn(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &drawn] {
      for (int i = 0; i < kFiles; ++i) {
        std::string content = camlink::Sealed("[CMD] N_PBStat\n[PARAM] 1\n", camlink::SealedFile::kCommand);
        drawn[t].push_back(SequenceOf(content));
      }
    });
  }
  for (std::thread& t : threads) t.join();
  std::set<unsigned long long> all;
  for (const std::vector<unsigned long long>& own : drawn) {
    for (size_t i = 1; i < own.size(); ++i) EXPECT_LT(own[i - 1], own[i]);
    all.insert(own.begin(), own.end());
  }
  EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kFiles));
}

TEST_F(SealThreads, SlaveWritesAndReadsSealedFilesAtOnce) {
  BecomeMaster3D();
  LinkQueue command = Queue(LK_CMD_FMT);
  ASSERT_EQ(Mgr().SetCmdQueue(command, "[PARAM] 1"), 0);
  ASSERT_EQ(CLinkUtil().SetStrideTypeOfMaster(3), 0);
  BecomeSlave3D();

  const int kRounds = 300;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  // Card changes: the card mutex, then the queue mutex of the completion file.
  threads.emplace_back([&] {
    _CARD_STATUS status;
    memset(&status, 0, sizeof status);
    for (int i = 0; i < kRounds; ++i) {
      status.rtFree = static_cast<uint32_t>(i);
      if (Mgr().ChangeSlaveCardStat(i % 2, status, true) != 0) ++failures;
    }
  });
  // Answers: the queue mutex.
  threads.emplace_back([&] {
    CLinkIF link;
    for (int i = 0; i < kRounds; ++i) {
      if (link.SetResp(LK_CMD_FMT, i, LK_NO_RESPSUB) != 0) ++failures;
    }
  });
  // Arrived files: no mutex of the manager.
  threads.emplace_back([&] {
    std::string path = Path("Cmd_Fmt");
    for (int i = 0; i < kRounds; ++i) {
      LinkQueue q = Queue(LK_CMD_NONE);
      if (Mgr().RequestCmd(&path[0], q) != 0 || q.type != LK_CMD_FMT) ++failures;
    }
  });
  threads.emplace_back([&] {
    for (int i = 0; i < kRounds; ++i) {
      int stride = -1;
      if (CLinkUtil().GetStrideTypeOfMaster(stride) != 0 || stride != 3) ++failures;
    }
  });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  // The last answer carries the command's sequence.
  EXPECT_EQ(SequenceOf(ReadFile(Path("Cmd_Fmt.cmp"))), SequenceOf(ReadFile(Path("Cmd_Fmt"))));
}

}  // namespace
}  // namespace camlink_test
