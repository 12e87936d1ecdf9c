#ifndef CAMLINK_TESTS_SUPPORT_LINK_TEST_H_
#define CAMLINK_TESTS_SUPPORT_LINK_TEST_H_

#include <gtest/gtest.h>

#include <string>

#include "camlink/link_mgr.h"
#include "hostsim/sim_log.h"

namespace camlink_test {

// A fresh link manager, a fresh exchange directory (LK_FILE_DIR), no role
// variables and an empty host log for every test.
class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  CLinkMgr& Mgr() { return *CLinkMgr::GetInstance(); }

  // Sets the role variables (null: unset) and has the manager read them.
  void SetRole(const char* mode3d, const char* modesync);
  void BecomeMaster3D() { SetRole("1", nullptr); }
  void BecomeSlave3D() { SetRole("2", nullptr); }
  void BecomeSyncMaster() { SetRole(nullptr, "1"); }
  void BecomeSyncSlave() { SetRole(nullptr, "2"); }
  void BecomeNoRole() { SetRole(nullptr, nullptr); }

  // Paths in the test's exchange directory.
  const std::string& Dir() const { return m_dir; }
  std::string Path(const std::string& name) const { return m_dir + "/" + name; }

 private:
  std::string m_dir;
};

// A record for one exchange of `type`, with every other field zero.
LinkQueue Queue(LK_CMD_TYPE type);

// Whole-file helpers.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
bool FileExists(const std::string& path);

// The text the host logger receives for a message of an operation.
std::string LkLine(const std::string& function, const std::string& message);
// Number of such lines at a level.
int LogCount(hostsim::LogLevel level, const std::string& function, const std::string& message);

}  // namespace camlink_test

#endif  // CAMLINK_TESTS_SUPPORT_LINK_TEST_H_
