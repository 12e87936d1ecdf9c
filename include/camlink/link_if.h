#ifndef CAMLINK_LINK_IF_H_
#define CAMLINK_LINK_IF_H_

/// @file
/// The host's facade CLinkIF.

#include <string>

#include "camlink/export.h"
#include "camlink/lk_types.h"

class CLinkMgr;
CAMLINK_HOST_BEGIN
class CShot;
namespace q7_middle_clip_manager {
class CClipIterator;
}
CAMLINK_HOST_END

/// The host's facade: a small value object that holds the manager pointer and
/// forwards to it. When the manager could not be created every forwarding
/// member answers false, 0 or -1 (by result type), or does nothing.
class CAMLINK_API CLinkIF {
 public:
  /// Takes the one link manager, creating it on first use
  /// (CLinkMgr::GetInstance()); the pointer stays null when that fails.
  CLinkIF();

  /// @name Role queries
  /// The role is set by CLinkMgr::SetMachineIdFromEnv(); before that, and
  /// without a manager, every query answers false.
  ///@{

  bool Is3DMode();        ///< True for the 3D master and the 3D slave.
  bool IsSyncPbMode();    ///< True for the synchronized-playback master and slave.
  bool IsMaster();        ///< True for the 3D master only.
  bool IsSlave();         ///< True for the 3D slave only.
  bool IsSyncPbMaster();  ///< True for the synchronized-playback master only.
  bool IsSyncPbSlave();   ///< True for the synchronized-playback slave only.
  bool IsLLMode();        ///< True when MODELL was present in the environment.
  ///@}

  /// @name Words the host stores and reads back
  /// The library keeps them for the host and never interprets them.
  ///@{

  void SetQ7Stat(unsigned long stat);  ///< Stores a 32-bit card-status word.
  unsigned long GetQ7Stat();           ///< The stored card-status word; 0 without a manager.
  void SetSyncPosBusy(bool busy);      ///< Stores the sync-position busy flag.
  bool IsSyncPosBusy();                ///< The stored sync-position busy flag.
  ///@}

  /// @name Command queue (master)
  ///@{

  /// Records a command of `q.type` (CLinkMgr::SetCmdQueue() with no
  /// parameter line). 0 queued or nothing to queue, -1 on failure.
  int SetCmdQueue(LinkQueue& q);
  /// Waits up to 60 s for the answer of `q.type` and copies its result into
  /// `q` (CLinkMgr::WaitCmdQueue()). 0 answered, -1 timed out or deleted.
  int WaitCmdQueue(LinkQueue& q);
  /// Removes the queued command of `q.type`; a wait on it returns -1.
  /// 0 removed, -1 none queued.
  int DeleteCmdQueue(LinkQueue& q);
  ///@}

  /// @name Answers (slave)
  ///@{

  /// Writes the completion file `<type>.cmp` with `q.resp` and `q.respSub`.
  /// 0 written, -1 on failure or in the wrong role.
  int CreateRespFile(LinkQueue& q);
  /// Answers a command with a result: writes `<type>.cmp` holding "[RESP]"
  /// and, unless `respSub` is LK_NO_RESPSUB, "[RESPSUB]". 0 written, -1 not.
  int SetResp(LK_CMD_TYPE type, int resp, unsigned long respSub);
  /// Answers a command with a text (card, shot-information or seek answer):
  /// writes `<type>.cmp` holding "[CMD]" and `text`. 0 written, -1 not.
  int SetResp(LK_CMD_TYPE type, std::string text);
  ///@}

  /// @name Slot queues and nodes
  ///@{

  int GetNode(int index);         ///< The node added at `index`, or -1 when there is none.
  bool IsEjectQueue(bool lock);   ///< A card eject is pending; `lock`: take the queue mutex.
  bool IsSlotQueue(bool lock);    ///< A card load or eject is pending; `lock` as above.
  ///@}

  /// @name Slave drives (no manager needed)
  ///@{

  /// The master's mount path of the slave's card `slot`: "/mnt/exthdda" for
  /// 0, "/mnt/exthddb" for 1.
  std::string GetSlaveMountPath(int slot);
  /// The media identifier of the slave's card `slot`: "SLAVESPD$a" for 0,
  /// "SLAVESPD$b" for 1.
  std::string GetSlaveMediaId(int slot);
  ///@}

  /// @name Per-shot 3D queries (no manager needed)
  /// Each asks the shot's 3D pair object; a shot without one answers false.
  ///@{

  bool IsPlayable3DShot(CShot& shot);    ///< Both sides of the pair can be played in 3D.
  bool IsPairCompleteShot(CShot& shot);  ///< The pair has both its sides.
  bool IsLRCorrectShot(CShot& shot);     ///< Left and right are the right way round.
  bool IsConcludedOneSide(CShot& shot);  ///< The pair was concluded on one side only.
  bool IsValidVersion(CShot& shot);      ///< The pair's version is one this side reads.
  bool IsError(CShot& shot);             ///< The pair is in error.
  bool CanSalvage(CShot& shot);          ///< The pair can be salvaged.
  bool Is3DShot(CShot& shot);            ///< Always false: kept for the host's callers.
  /// Fills `clips` with the shot's clips of `type` (LK_CLIPLIST_TYPE).
  /// The clip library's result of the last fill, or -1.
  int GetClipList(CShot& shot, q7_middle_clip_manager::CClipIterator& clips,
                  LK_CLIPLIST_TYPE type);
  /// The number of the shot's own clips plus its right-eye clips.
  int GetClipNum(CShot& shot);
  ///@}

 private:
  CLinkMgr* m_pMgr;
};

#endif  // CAMLINK_LINK_IF_H_
