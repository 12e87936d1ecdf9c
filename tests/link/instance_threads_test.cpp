// The first use of the manager from several threads at once.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "camlink/link_if.h"
#include "camlink/link_mgr.h"
#include "link/link_mgr_access.h"

namespace {

// Twenty rounds, each after a fresh Reset, so the race on first construction runs again each time;
// every thread must receive the same manager.
TEST(InstanceThreads, ConcurrentFirstCallsShareOneManager) {
  for (int round = 0; round < 20; ++round) {
    LinkMgrAccess::Reset();
    std::atomic<bool> go{false};
    std::vector<CLinkMgr*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
      threads.emplace_back([&, i] {
        while (!go.load()) std::this_thread::yield();
        seen[i] = (i % 2 == 0) ? CLinkMgr::GetInstance() : CLinkMgr::GetInstance();
        CLinkIF link;  // the facade's first use too
        link.SetQ7Stat(i);
      });
    }
    // The threads spin until this store, so their first calls overlap as closely as possible.
    go.store(true);
    for (std::thread& t : threads) t.join();
    ASSERT_NE(seen[0], nullptr);
    for (CLinkMgr* mgr : seen) EXPECT_EQ(mgr, seen[0]);
    EXPECT_EQ(CLinkMgr::GetInstance(), seen[0]);
  }
  // Resets so that later tests do not inherit this manager.
  LinkMgrAccess::Reset();
}

}  // namespace
