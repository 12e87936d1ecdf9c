/*
 * Forwards the host's link interface calls to the process-wide CLinkMgr taken once at
 * construction. Role queries compare the manager's one-byte role: Is3DMode and IsSyncPbMode accept
 * either side of their mode, the other queries one role each. Queue and answer calls pass straight
 * through; the members that build strings catch every exception and return -1 instead.
 */
#include "camlink/link_if.h"

#include "camlink/link_mgr.h"

// Every forwarding member tests the manager pointer first: false, 0 or -1 by
// result type, or nothing at all, when the manager could not be created.

CLinkIF::CLinkIF() : m_pMgr(CLinkMgr::GetInstance()) {}

bool CLinkIF::Is3DMode() {
  if (m_pMgr == nullptr) return false;
  LK_MACHINE_ID role = m_pMgr->Role();
  return role == LK_MACHINE_3D_MASTER || role == LK_MACHINE_3D_SLAVE;
}

bool CLinkIF::IsSyncPbMode() {
  if (m_pMgr == nullptr) return false;
  LK_MACHINE_ID role = m_pMgr->Role();
  return role == LK_MACHINE_SYNCPB_MASTER || role == LK_MACHINE_SYNCPB_SLAVE;
}

// Only role 0 counts: a synchronized-playback master (role 2) is not a master here, IsSyncPbMaster
// covers it.
bool CLinkIF::IsMaster() { return m_pMgr != nullptr && m_pMgr->Role() == LK_MACHINE_3D_MASTER; }

bool CLinkIF::IsSlave() { return m_pMgr != nullptr && m_pMgr->Role() == LK_MACHINE_3D_SLAVE; }

bool CLinkIF::IsSyncPbMaster() {
  return m_pMgr != nullptr && m_pMgr->Role() == LK_MACHINE_SYNCPB_MASTER;
}

bool CLinkIF::IsSyncPbSlave() {
  return m_pMgr != nullptr && m_pMgr->Role() == LK_MACHINE_SYNCPB_SLAVE;
}

bool CLinkIF::IsLLMode() { return m_pMgr != nullptr && m_pMgr->m_llMode.load(); }

void CLinkIF::SetQ7Stat(unsigned long stat) {
  // The word is 32 bits on the camera.
  if (m_pMgr != nullptr) m_pMgr->m_q7Stat.store(stat & 0xFFFFFFFFUL);
}

unsigned long CLinkIF::GetQ7Stat() { return m_pMgr == nullptr ? 0 : m_pMgr->m_q7Stat.load(); }

void CLinkIF::SetSyncPosBusy(bool busy) {
  if (m_pMgr != nullptr) m_pMgr->m_syncPosBusy.store(busy);
}

bool CLinkIF::IsSyncPosBusy() { return m_pMgr != nullptr && m_pMgr->IsSyncPosBusy(); }

int CLinkIF::SetCmdQueue(LinkQueue& q) {
  if (m_pMgr == nullptr) return -1;
  try {
    // The manager's SetCmdQueue takes a second, string argument, given empty here; any exception
    // from it becomes -1.
    return m_pMgr->SetCmdQueue(q, std::string());
  } catch (...) {
    return -1;
  }
}

int CLinkIF::WaitCmdQueue(LinkQueue& q) { return m_pMgr == nullptr ? -1 : m_pMgr->WaitCmdQueue(q); }

int CLinkIF::DeleteCmdQueue(LinkQueue& q) {
  return m_pMgr == nullptr ? -1 : m_pMgr->DeleteCmdQueue(q);
}

int CLinkIF::CreateRespFile(LinkQueue& q) {
  return m_pMgr == nullptr ? -1 : m_pMgr->CreateRespFile(q);
}

int CLinkIF::SetResp(LK_CMD_TYPE type, int resp, unsigned long respSub) {
  if (m_pMgr == nullptr) return -1;
  // Value-initialised, so error, answered and timeout are zero or false; e.g. SetResp(LK_CMD_FMT,
  // 0, LK_NO_RESPSUB) fills only type, resp and respSub.
  LinkQueue q = LinkQueue();
  q.type = type;
  q.resp = resp;
  q.respSub = respSub;
  return CreateRespFile(q);
}

int CLinkIF::SetResp(LK_CMD_TYPE type, std::string text) {
  if (m_pMgr == nullptr) return -1;
  LinkQueue q = LinkQueue();
  q.type = type;
  try {
    return m_pMgr->CreateRespFile(q, std::move(text));
  } catch (...) {
    return -1;
  }
}
