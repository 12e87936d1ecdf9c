/*
 * Gives each benchmark a freshly reset link manager with host log recording off, a new temporary
 * exchange directory named in LK_FILE_DIR, and the requested role. The destructor resets the
 * manager before deleting that directory tree and clearing the variable.
 */
#include "bench_env.h"

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>

#include "hostsim/sim_log.h"
#include "link/link_mgr_access.h"
#include "support/role_env.h"

namespace camlink_bench {
namespace {
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }
}  // namespace

BenchEnv::BenchEnv(const char* mode3d, const char* modesync) {
  hostsim::SimLog::SetRecording(false);
  LinkMgrAccess::Reset();
  char templ[] = "/tmp/camlink-bench-XXXXXX";
  m_dir = mkdtemp(templ);
  setenv("LK_FILE_DIR", m_dir.c_str(), 1);
  SetRole(mode3d, modesync);
}

BenchEnv::~BenchEnv() {
  LinkMgrAccess::Reset();
  // The walk is depth-first and does not follow symlinks, so each directory's files are removed
  // before the directory itself.
  nftw(m_dir.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  unsetenv("LK_FILE_DIR");
}

void BenchEnv::SetRole(const char* mode3d, const char* modesync) {
  camlink_test::SetRoleVariables(mode3d, modesync);
  Mgr().SetMachineIdFromEnv();
}

}  // namespace camlink_bench
