#ifndef CAMLINK_LINK_MGR_H_
#define CAMLINK_LINK_MGR_H_

/// @file
/// The link manager CLinkMgr.

#include <pthread.h>

#include <atomic>
#include <string>
#include <vector>

#include "camlink/export.h"
#include "camlink/link_util.h"
#include "camlink/lk_types.h"

CAMLINK_HOST_BEGIN
class CShot;
class CShotManager;
namespace q7_middle_clip_manager {
class CRoot;
}
CAMLINK_HOST_END

/// The one link manager of a process: role, command queue, card tables, slot
/// queues, node list, play list and the two mutexes that guard them. Created on
/// first use and never destroyed by the library.
///
/// Exchanged files are named after their command type and live in
/// "/var/tmp/", or in the directory named by LK_FILE_DIR. Results are 0 for
/// success and -1 for failure unless a member says otherwise; a role-gated
/// member called in the wrong role returns -1 at once.
///
/// Lock order: the card mutex before the queue mutex, never the reverse.
class CAMLINK_API CLinkMgr : public CLinkUtil {
 public:
  /// The one manager, created on the first call; null when memory for it
  /// cannot be had (a later call tries again). Make the first call before a
  /// second thread uses the link.
  static CLinkMgr* GetInstance();
  /// Empties the slot queues, the play list and the pending answers. The
  /// library never destroys the manager itself.
  ~CLinkMgr();

  /// @name Role
  ///@{

  /// Sets the role from MODE3D (1 3D master, 2 3D slave), or else from
  /// MODESYNC (1 synchronized-playback master, 2 slave); no role otherwise.
  /// The LL mode is on when MODELL is present. LK_SEAL=1 seals every file
  /// this camera writes and refuses every file without a valid seal (switch
  /// it on on both cameras together). May be called again to re-read.
  void SetMachineIdFromEnv();
  /// The flag stored by CLinkIF::SetSyncPosBusy().
  bool IsSyncPosBusy();
  /// 4 on the 3D master (its two slots and the slave's two), 2 in every other
  /// role, 0 when there is no manager.
  static int GetTotalSlotNum();
  ///@}

  /// @name Master command queue
  ///@{

  /// The queue class of `q.type`: 0 for a notification (type above 11), 2
  /// for "Cmd_Q7Inf" and "Cmd_Q7Stat", 1 for every other command.
  int IsCmdQueue(LinkQueue& q);
  /// Master: records a command of `q.type` with a 60-second time-out. Except
  /// for "Cmd_PL", "Cmd_Del", "Cmd_Svg", "Cmd_Seek" and "Cmd_ChkClip", whose
  /// files their own writers made, it first writes the command file: "[CMD]"
  /// and `param` when not empty. A notification is neither written nor
  /// queued (0). -1 when the file cannot be written or the type is already
  /// queued ("Already exist Queue").
  int SetCmdQueue(LinkQueue& q, std::string param);
  /// Master: writes the command file of `q.type` ("[CMD]" and `param`)
  /// without queuing anything. 0 written, -1 not.
  int CreateCmdFile(LinkQueue& q, std::string param);
  /// Master: waits until the command of `q.type` is answered (RespCmd()) or
  /// its 60 seconds run out, copies `resp`, `respSub` and `error` into `q` and
  /// removes the entry. 0 answered or nothing queued of that type; -1 timed
  /// out ("Timeout!"), deleted meanwhile ("is Deleted!"), empty queue or wrong
  /// role.
  int WaitCmdQueue(LinkQueue& q);
  /// Removes the queued entry of `q.type` in any role; a wait on it returns
  /// -1. 0 removed, -1 none queued.
  int DeleteCmdQueue(LinkQueue& q);
  /// Master: marks the entry of `q.type` answered with `q.resp`, `q.respSub`
  /// and `q.error`. 0 marked, -1 none queued ("NO Queue") or wrong role.
  int RespCmdQueue(LinkQueue& q);
  /// Empties the slot load and eject queues and both slot card identifiers;
  /// the command queue is left as it is.
  void ClearQueue();
  ///@}

  /// @name Slave request intake and answers; the master's intake of answers
  ///@{

  /// Slave: reads the arrived command file `path` and sets `q` from it.
  /// Answers a card request at once when it holds the answer text, queues
  /// "Cmd_Del", "Cmd_Svg" and card requests it cannot answer yet for
  /// WaitRequest(), and leaves every other command to the host. 0 a known
  /// command was read; -1 unreadable file, no known "[CMD]" name or wrong
  /// role; the answer's result when a card request was answered.
  int RequestCmd(char* path, LinkQueue& q);
  /// Slave: waits up to 60 s for a request of `q.type` queued by
  /// RequestCmd() and takes it off the queue. 0 taken, -1 timed out or wrong
  /// role.
  int WaitRequest(LinkQueue& q);
  /// Slave: writes the completion file `<type>.cmp`: "[CMD]" and `text`
  /// unchanged, in one write under a file lock. 0 written, -1 not.
  int CreateRespFile(LinkQueue& q, std::string text);
  /// Slave: writes the completion file `<type>.cmp`: "[CMD]", "[RESP]"
  /// `q.resp` and, unless `q.respSub` is LK_NO_RESPSUB, "[RESPSUB]". A
  /// "Cmd_Del" or "Cmd_Svg" request still queued is removed. 0 written, -1 not.
  int CreateRespFile(LinkQueue& q);
  /// Master: takes in an answer. With `error` 0 reads the completion file
  /// `path` into `q` and marks the command answered (RespCmdQueue()). With a
  /// transfer error it marks the command of the type named by `path` with
  /// `resp` -1 and returns -1. -1 also when the file cannot be read or the
  /// role is wrong. A damaged answer marks nothing and returns -1: a
  /// "[RESP]" or "[RESPSUB]" value without digits ("Invalid line(%s)"), or an
  /// answer without "[RESP]" that is no answer text either ("No result(%s)",
  /// the path): the card requests may be answered with any card text,
  /// "Cmd_Seek" with a "[SEEKINFO]" line, "Cmd_ShotInf" with a "[SHOTINFO]"
  /// line, every other command only with a result.
  int RespCmd(char* path, LinkQueue& q, int error);
  ///@}

  /// @name Card tables
  /// Slots are 0 and 1; another slot logs "Invalid Slot" and returns -1.
  /// The change members return -1 when nothing was sent: invalid slot,
  /// unchanged record (and not forced) or file not written.
  ///@{

  /// True when a card is present in `slot` (0 or 1); false for other slots.
  bool IsExistCard(unsigned int slot);
  /// Zeroes the slot's information and status and marks its information
  /// invalid. Sends nothing.
  int ClearCardInfo(int slot);
  /// Zeroes the slot's status only. Sends nothing.
  int ResetCardStat(int slot);
  /// Master: stores a changed information record with its status and writes
  /// the notification file "N_Q7Inf" with the card information of both slots.
  int ChangeMasterCardInfo(int slot, _CARD_INFO& info, _CARD_STATUS& status);
  /// Master: stores a changed (or, with `force`, any) status and writes the
  /// notification file "N_Q7Stat" with the card status of both slots.
  int ChangeMasterCardStat(int slot, _CARD_STATUS& status, bool force);
  /// Master: writes "N_Q7Inf" from the tables as they stand.
  int CreateMasterCardInfo();
  /// Slave: stores a changed information record with its status and answers
  /// "Cmd_Q7Inf" (completion file "Cmd_Q7Inf.cmp") with the card information.
  int ChangeSlaveCardInfo(int slot, _CARD_INFO& info, _CARD_STATUS& status);
  /// Slave: stores a changed (or forced) status and answers "Cmd_Q7Stat"
  /// ("Cmd_Q7Stat.cmp") with the card status.
  int ChangeSlaveCardStat(int slot, _CARD_STATUS& status, bool force);
  ///@}

  /// @name Card text
  ///@{

  /// The card-information text of this side's tables: per valid slot a
  /// "[PARAM]" line with the slot, the information lines and "[CARDSTAT]".
  std::string GetCardInfoStr();
  /// The card-status text of this side's tables: per slot "[PARAM]" and
  /// "[CARDSTAT]".
  std::string GetCardStatStr();
  /// Reads a card-information file (`path`) into `info[0..1]` and
  /// `status[0..1]`. The mask of the slots the file announced (1, 2, 3, or 0
  /// for none); 0 at once when an argument is null; -1 when the file cannot
  /// be opened. Reading stops at an empty line, at a slot other than 0 or 1
  /// ("invalid slot") and at a bad "[CARDSTAT]" line.
  int GetExtCardInfo(char* path, _CARD_INFO* info, _CARD_STATUS* status);
  /// Reads the card status from a card-status or card-information file into
  /// `status[0..1]`; results as GetExtCardInfo(), except that a bad
  /// "[CARDSTAT]" line gives -1 and other slots are skipped.
  int GetExtCardStat(char* path, _CARD_STATUS* status);
  ///@}

  /// @name Slot load/eject queues and nodes
  /// The `lock` argument says whether the query takes the queue mutex itself:
  /// callers that do not hold it pass true.
  ///@{

  /// Records a card load (`kind` 1, with its card identifier) or eject
  /// (`kind` 0) of `slot`. Always 0.
  int SetSlotQueue(unsigned char slot, unsigned short kind, char* cardId);
  /// Takes the next event, ejects before loads, into `event`. 0, or -1 when
  /// none is pending.
  int GetSlotQueue(SlotLoadOrEject& event);
  /// Takes the next load event into `event`. 0, or -1 when none is pending.
  int GetSlotLoadQueue(SlotLoadOrEject& event);
  /// Takes every pending eject at once: bit n set for slot n.
  unsigned char GetSlotBitsEjectQueue();
  bool IsLoadQueue(bool lock);   ///< A card load is pending.
  bool IsEjectQueue(bool lock);  ///< A card eject is pending; always false on the 3D slave.
  bool IsSlotQueue(bool lock);   ///< A card load or eject is pending.
  void AddNode(int node);        ///< Appends `node` to the node list.
  int GetNode(int index);        ///< The node at `index`, or -1 when there is none.
  ///@}

  /// @name Slave drives
  ///@{

  /// The slave's slot (0 or 1) whose mount ("/mnt/exthdda", "/mnt/exthddb")
  /// `path` lies under; 2 for any other path.
  int GetExtSlotNoFromPath(const std::string& path);
  ///@}

  /// @name 3D clip publication (master) and pairing (slave)
  ///@{

  /// 3D master: writes the clip list file of `type` ("Cmd_ChkClip" as a
  /// rule) with the last right-eye clip of `shot`. 0 written, -1 not.
  int SetMasterClip(LK_CMD_TYPE type, CShot* shot);
  /// 3D master: writes the clip list file of "Cmd_PL" with every right-eye
  /// clip of `shots`, in order, and a total duration line, and stores it as
  /// the play list. `same` tells whether it equals the list stored before.
  /// 0 written, -1 not.
  int SetMasterClipList(std::vector<CShot*>* shots, bool& same);
  /// Empties the stored play list, so the next publication reports a change.
  void ClearPlayList();
  /// 3D slave: checks that `shot` ends with the clip named in the clip list
  /// file of "Cmd_ChkClip". 0 it does; -11 the file names another clip
  /// ("ChkSlaveClip Err(-11)"); -10 the check could not be made (wrong role,
  /// no file, bad line, clip not readable).
  int ChkSlaveClip(CShot* shot);
  /// 3D slave: reads the clip list file of `type` ("Cmd_PL"), finds each
  /// listed clip on the slave's cards (`roots`, indexed by slot 0 and 1),
  /// pairs each run of them with the slave shot `manager` finds for it and
  /// appends those shots to `shots`. 0 every clip paired and the total
  /// duration agrees; -1 otherwise ("Invalid Dur", "Not Found").
  int GetSlaveShotList(CShotManager* manager, q7_middle_clip_manager::CRoot** roots,
                       std::vector<CShot>* shots, LK_CMD_TYPE type);
  ///@}

 private:
  friend class CLinkIF;
  friend struct LinkMgrAccess;  // internal seams for the library's own tests

  CAMLINK_LOCAL CLinkMgr();
  CLinkMgr(const CLinkMgr&) = delete;
  CLinkMgr& operator=(const CLinkMgr&) = delete;

  CAMLINK_LOCAL bool IsMasterSide() const;
  CAMLINK_LOCAL bool IsSlaveSide() const;
  CAMLINK_LOCAL LK_MACHINE_ID Role() const;

  // Command queue helpers; the caller holds m_queueMutex.
  CAMLINK_LOCAL std::vector<LinkQueue>::iterator FindQueueLocked(const LinkQueue& q);
  CAMLINK_LOCAL int DeleteCmdQueueLocked(LinkQueue& q, const char* function);
  CAMLINK_LOCAL int WriteRespFile(LinkQueue& q, const std::string* text);

  // Card text builders; the caller holds m_cardMutex. A builder that runs
  // out of memory logs "Write Err", hands back the text built so far and
  // clears *whole when given.
  CAMLINK_LOCAL std::string BuildCardInfoText(bool* whole = nullptr);
  CAMLINK_LOCAL std::string BuildCardStatText(bool* whole = nullptr);

  pthread_mutex_t m_queueMutex;
  pthread_mutex_t m_cardMutex;
  pthread_cond_t m_queueChanged;  // signalled when an answer, request or removal lands
  std::atomic<unsigned char> m_machineId;
  std::vector<unsigned char> m_ejectQueue;
  std::vector<unsigned char> m_loadQueue;
  std::vector<int> m_nodes;
  std::vector<LinkQueue> m_cmdQueue;
  std::vector<PlayClipInfo> m_playList;
  _CARD_INFO m_cardInfo[2];
  _CARD_STATUS m_cardStat[2];
  std::string m_infoAnswer;
  std::string m_statAnswer;
  uint32_t m_infoValidBits;
  std::atomic<unsigned long> m_q7Stat;
  char m_slotId[2][17];
  std::atomic<bool> m_syncPosBusy;
  std::atomic<bool> m_llMode;
  std::atomic<bool> m_cardExist[2];
};

#endif  // CAMLINK_LINK_MGR_H_
