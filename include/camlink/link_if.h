#ifndef CAMLINK_LINK_IF_H_
#define CAMLINK_LINK_IF_H_

#include <string>

#include "camlink/export.h"
#include "camlink/lk_types.h"

class CLinkMgr;
class CShot;
namespace q7_middle_clip_manager {
class CClipIterator;
}

// The host's facade: a small value object that holds the manager pointer and
// forwards to it. When the manager could not be created every forwarding
// member answers false, 0 or -1 (by result type), or does nothing.
class CAMLINK_API CLinkIF {
 public:
  CLinkIF();

  // Role queries.
  bool Is3DMode();
  bool IsSyncPbMode();
  bool IsMaster();
  bool IsSlave();
  bool IsSyncPbMaster();
  bool IsSyncPbSlave();
  bool IsLLMode();

  // Words the host stores and reads back.
  void SetQ7Stat(unsigned long stat);
  unsigned long GetQ7Stat();
  void SetSyncPosBusy(bool busy);
  bool IsSyncPosBusy();

  // Command queue (master).
  int SetCmdQueue(LinkQueue& q);
  int WaitCmdQueue(LinkQueue& q);
  int DeleteCmdQueue(LinkQueue& q);

  // Answers (slave).
  int CreateRespFile(LinkQueue& q);
  int SetResp(LK_CMD_TYPE type, int resp, unsigned long respSub);
  int SetResp(LK_CMD_TYPE type, std::string text);

  // Slot queues and nodes.
  int GetNode(int index);
  bool IsEjectQueue(bool lock);
  bool IsSlotQueue(bool lock);

  // Slave drives (no manager needed).
  std::string GetSlaveMountPath(int slot);
  std::string GetSlaveMediaId(int slot);

  // Per-shot 3D queries (no manager needed).
  bool IsPlayable3DShot(CShot& shot);
  bool IsPairCompleteShot(CShot& shot);
  bool IsLRCorrectShot(CShot& shot);
  bool IsConcludedOneSide(CShot& shot);
  bool IsValidVersion(CShot& shot);
  bool IsError(CShot& shot);
  bool CanSalvage(CShot& shot);
  bool Is3DShot(CShot& shot);
  int GetClipList(CShot& shot, q7_middle_clip_manager::CClipIterator& clips,
                  LK_CLIPLIST_TYPE type);
  int GetClipNum(CShot& shot);

 private:
  CLinkMgr* m_pMgr;
};

#endif  // CAMLINK_LINK_IF_H_
