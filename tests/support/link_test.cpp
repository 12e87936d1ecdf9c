/*
 * Gives each LinkTest a reset manager, cleared role and file variables, a new private directory
 * published as LK_FILE_DIR and an empty simulated log, and TearDown undoes them. The free helpers
 * read and write whole files and count log lines by rebuilding the "[LK]function message" text.
 */
#include "support/link_test.h"

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "link/link_mgr_access.h"
#include "link/poll_wait.h"
#include "support/role_env.h"

namespace camlink_test {
namespace {

// nftw callback: under FTW_DEPTH a directory comes after its entries, so remove() finds it empty,
// and any nonzero return stops the walk.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  return remove(path);
}

}  // namespace

void LinkTest::SetUp() {
  LinkMgrAccess::Reset();
  unsetenv("MODE3D");
  unsetenv("MODESYNC");
  unsetenv("MODELL");
  unsetenv("LK_SEAL");
  unsetenv("LK_FILE_GROUP");
  const char* base = getenv("TMPDIR");
  std::string templ = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") +
                      "/camlink-test-XXXXXX";
  // mkdtemp rewrites the XXXXXX inside templ, so it needs a writable buffer; null means no
  // directory was made and the test stops.
  char* made = mkdtemp(&templ[0]);
  ASSERT_NE(made, nullptr);
  m_dir = made;
  setenv("LK_FILE_DIR", m_dir.c_str(), 1);
  hostsim::SimLog::Clear();
  ASSERT_NE(CLinkMgr::GetInstance(), nullptr);
}

void LinkTest::TearDown() {
  camlink::SetPollClockForTest(nullptr);
  LinkMgrAccess::Reset();
  // An empty m_dir means SetUp stopped before a directory existed; FTW_PHYS keeps the walk from
  // following symbolic links out of it.
  if (!m_dir.empty()) nftw(m_dir.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  unsetenv("LK_FILE_DIR");
  unsetenv("LK_SEAL");
  unsetenv("LK_FILE_GROUP");
}

void LinkTest::SetRole(const char* mode3d, const char* modesync) {
  SetRoleVariables(mode3d, modesync);
  Mgr().SetMachineIdFromEnv();
}

LinkQueue Queue(LK_CMD_TYPE type) {
  LinkQueue q = LinkQueue();
  q.type = type;
  return q;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::string LkLine(const std::string& function, const std::string& message) {
  return "[LK]" + function + " " + message;
}

int LogCount(hostsim::LogLevel level, const std::string& function, const std::string& message) {
  return hostsim::SimLog::Count(level, LkLine(function, message));
}

}  // namespace camlink_test
