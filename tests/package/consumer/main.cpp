// A host application of the installed camlink: it takes the role of a 3D
// master from the environment, queues a command, publishes an empty play list
// and checks the files written and the lines its logger received.

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <camlink/link_if.h>
#include <camlink/link_mgr.h>
#include <camlink/lk_functions.h>
#include <hostlib/clip_library.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host_log.h"

namespace {

int g_failures = 0;

void Check(bool ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "camlink consumer: FAILED: %s\n", what);
    ++g_failures;
  }
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool Logged(const std::string& line) {
  for (const std::string& l : HostLogLines()) {
    if (l == line) return true;
  }
  return false;
}

}  // namespace

int main() {
  char dir[] = "/tmp/camlink-consumer-XXXXXX";
  if (mkdtemp(dir) == nullptr) return 2;
  setenv("LK_FILE_DIR", dir, 1);
  setenv("MODE3D", "1", 1);

  CLinkIF link;
  Check(!link.IsMaster(), "no role before the host asks for it");
  CLinkMgr* mgr = CLinkMgr::GetInstance();
  Check(mgr != nullptr, "the manager exists");
  if (mgr == nullptr) return 1;
  mgr->SetMachineIdFromEnv();
  Check(link.IsMaster() && link.Is3DMode(), "3D master from MODE3D");
  Check(CLinkMgr::GetTotalSlotNum() == 4, "four slots on the 3D master");

  LinkQueue q = LinkQueue();
  q.type = LK_CMD_FMT;
  Check(link.SetCmdQueue(q) == 0, "command queued");
  Check(ReadFile(std::string(dir) + "/Cmd_Fmt") == "[CMD] Cmd_Fmt\n", "command file written");
  Check(Logged("trace [LK]SetCmdQueue SetQueue(Cmd_Fmt)"), "queueing logged through the host");
  Check(link.DeleteCmdQueue(q) == 0, "command removed");

  CShot shot;  // no 3D pair object in an empty clip library
  std::vector<CShot*> shots(1, &shot);
  bool same = true;
  Check(mgr->SetMasterClipList(&shots, same) == 0 && !same, "play list published");
  Check(ReadFile(std::string(dir) + "/Cmd_PL") == "[CMD] Cmd_PL\n2 TOTAL 0", "play list file");
  Check(LkSyncSlaveDrive(5) == 2, "free function");
  SyncPbShotInfo info = SyncPbShotInfo();
  Check(mgr->GetSyncPbShotInfo(shot, info) == -2, "a shot without clips has no shot information");

  unlink((std::string(dir) + "/Cmd_Fmt").c_str());
  unlink((std::string(dir) + "/Cmd_PL").c_str());
  rmdir(dir);
  if (g_failures == 0) printf("camlink consumer: ok\n");
  return g_failures == 0 ? 0 : 1;
}
