#ifndef CAMLINK_LINK_MGR_H_
#define CAMLINK_LINK_MGR_H_

#include <pthread.h>

#include <atomic>
#include <string>
#include <vector>

#include "camlink/export.h"
#include "camlink/link_util.h"
#include "camlink/lk_types.h"

class CShot;
class CShotManager;
namespace q7_middle_clip_manager {
class CRoot;
}

// The one link manager of a process: role, command queue, card tables, slot
// queues, node list, play list and the two mutexes that guard them. Created on
// first use and never destroyed by the library.
//
// Lock order: the card mutex before the queue mutex, never the reverse.
class CAMLINK_API CLinkMgr : public CLinkUtil {
 public:
  static CLinkMgr* GetInstance();
  ~CLinkMgr();

  // Role.
  void SetMachineIdFromEnv();
  bool IsSyncPosBusy();
  static int GetTotalSlotNum();

  // Master command queue.
  int IsCmdQueue(LinkQueue& q);
  int SetCmdQueue(LinkQueue& q, std::string param);
  int CreateCmdFile(LinkQueue& q, std::string param);
  int WaitCmdQueue(LinkQueue& q);
  int DeleteCmdQueue(LinkQueue& q);
  int RespCmdQueue(LinkQueue& q);
  void ClearQueue();

  // Slave request intake and answers; the master's intake of answers.
  int RequestCmd(char* path, LinkQueue& q);
  int WaitRequest(LinkQueue& q);
  int CreateRespFile(LinkQueue& q, std::string text);
  int CreateRespFile(LinkQueue& q);
  int RespCmd(char* path, LinkQueue& q, int error);

  // Card tables.
  bool IsExistCard(unsigned int slot);
  int ClearCardInfo(int slot);
  int ResetCardStat(int slot);
  int ChangeMasterCardInfo(int slot, _CARD_INFO& info, _CARD_STATUS& status);
  int ChangeMasterCardStat(int slot, _CARD_STATUS& status, bool force);
  int CreateMasterCardInfo();
  int ChangeSlaveCardInfo(int slot, _CARD_INFO& info, _CARD_STATUS& status);
  int ChangeSlaveCardStat(int slot, _CARD_STATUS& status, bool force);

  // Card text.
  std::string GetCardInfoStr();
  std::string GetCardStatStr();
  int GetExtCardInfo(char* path, _CARD_INFO* info, _CARD_STATUS* status);
  int GetExtCardStat(char* path, _CARD_STATUS* status);

  // Slot load/eject queues and nodes.
  int SetSlotQueue(unsigned char slot, unsigned short kind, char* cardId);
  int GetSlotQueue(SlotLoadOrEject& event);
  int GetSlotLoadQueue(SlotLoadOrEject& event);
  unsigned char GetSlotBitsEjectQueue();
  bool IsLoadQueue(bool lock);
  bool IsEjectQueue(bool lock);
  bool IsSlotQueue(bool lock);
  void AddNode(int node);
  int GetNode(int index);

  // Slave drives.
  int GetExtSlotNoFromPath(const std::string& path);

  // 3D clip publication (master) and pairing (slave).
  int SetMasterClip(LK_CMD_TYPE type, CShot* shot);
  int SetMasterClipList(std::vector<CShot*>* shots, bool& same);
  void ClearPlayList();
  int ChkSlaveClip(CShot* shot);
  int GetSlaveShotList(CShotManager* manager, q7_middle_clip_manager::CRoot** roots,
                       std::vector<CShot>* shots, LK_CMD_TYPE type);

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

  // Card text builders and senders; the caller holds m_cardMutex. A builder
  // that runs out of memory logs "Write Err", hands back the text built so
  // far and clears *whole when given.
  CAMLINK_LOCAL std::string BuildCardInfoText(bool* whole = nullptr);
  CAMLINK_LOCAL std::string BuildCardStatText(bool* whole = nullptr);
  CAMLINK_LOCAL int SendMasterCardText(LK_CMD_TYPE type, const char* function);
  CAMLINK_LOCAL int WriteMasterCardFile(LK_CMD_TYPE type, const std::string& text,
                                        const char* function);
  CAMLINK_LOCAL int SendSlaveCardText(LK_CMD_TYPE type);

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
