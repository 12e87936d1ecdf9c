/*
 * Creates the process-wide link manager and sets its role from the environment. GetInstance builds
 * it once under a creation mutex. The constructor zeroes the card records and sets up two mutexes
 * and a monotonic condition. Until SetMachineIdFromEnv runs, the role is LK_MACHINE_NONE.
 * LinkMgrAccess reaches the private queues under the queue mutex, and its Reset deletes the
 * instance.
 */
#include "camlink/link_mgr.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <new>

#include "camlink/lk_log.h"
#include "command/numbers.h"
#include "command/seal.h"
#include "link/link_mgr_access.h"
#include "link/poll_wait.h"

namespace {

// The process-wide manager. Both are constant-initialised: nothing runs when
// the library is loaded.
std::atomic<CLinkMgr*> g_instance{nullptr};
pthread_mutex_t g_createMutex = PTHREAD_MUTEX_INITIALIZER;

// A failed init is thrown as std::bad_alloc because GetInstance catches only bad_alloc and then
// yields a null manager.
void InitMutex(pthread_mutex_t* mutex) {
  if (pthread_mutex_init(mutex, nullptr) != 0) throw std::bad_alloc();
}

// A role variable converted as a base-10 prefix; absent gives no value.
bool ReadRoleVariable(const char* name, int32_t& value) {
  // NOLINTNEXTLINE(concurrency-mt-unsafe): the host sets its environment before it loads us
  const char* text = getenv(name);
  if (text == nullptr) return false;
  value = camlink::ParseLongPrefix(text);
  return true;
}

}  // namespace

CLinkUtil::CLinkUtil() : m_pLog(CLkLog::GetInstance()) {}

CLinkMgr::CLinkMgr()
    : m_machineId(LK_MACHINE_NONE),
      m_infoValidBits(0),
      m_q7Stat(0),
      m_syncPosBusy(false),
      m_llMode(false),
      m_cardExist{false, false} {
  memset(m_cardInfo, 0, sizeof m_cardInfo);
  memset(m_cardStat, 0, sizeof m_cardStat);
  memset(m_slotId, 0, sizeof m_slotId);
  InitMutex(&m_queueMutex);
  // Each later failure destroys what was already initialised, in reverse order, before throwing,
  // so a failed build leaves no live mutex.
  try {
    InitMutex(&m_cardMutex);
  } catch (...) {
    pthread_mutex_destroy(&m_queueMutex);
    throw;
  }
  if (camlink::InitMonotonicCond(&m_queueChanged) != 0) {
    pthread_mutex_destroy(&m_cardMutex);
    pthread_mutex_destroy(&m_queueMutex);
    throw std::bad_alloc();
  }
}

CLinkMgr::~CLinkMgr() {
  m_ejectQueue.clear();
  m_loadQueue.clear();
  m_playList.clear();
  m_infoAnswer.clear();
  m_statAnswer.clear();
  pthread_cond_destroy(&m_queueChanged);
  pthread_mutex_destroy(&m_cardMutex);
  pthread_mutex_destroy(&m_queueMutex);
}

CLinkMgr* CLinkMgr::GetInstance() {
  CLinkMgr* mgr = g_instance.load(std::memory_order_acquire);
  if (mgr != nullptr) return mgr;
  // Two first callers must not both build a manager; a failed build leaves
  // the pointer null so that a later call tries again.
  pthread_mutex_lock(&g_createMutex);
  // Reloaded under the lock, since another caller may have stored a manager between the unlocked
  // load and the lock.
  mgr = g_instance.load(std::memory_order_relaxed);
  if (mgr == nullptr) {
    try {
      mgr = new CLinkMgr();
    } catch (const std::bad_alloc&) {
      mgr = nullptr;
    }
    // The release store pairs with the acquire load above, so a caller that sees the pointer also
    // sees the finished manager.
    g_instance.store(mgr, std::memory_order_release);
  }
  pthread_mutex_unlock(&g_createMutex);
  return mgr;
}

void CLinkMgr::SetMachineIdFromEnv() {
  unsigned char role = LK_MACHINE_NONE;
  int32_t value = 0;
  if (ReadRoleVariable("MODE3D", value)) {
    if (value == 1) role = LK_MACHINE_3D_MASTER;
    if (value == 2) role = LK_MACHINE_3D_SLAVE;
  }
  // MODESYNC is read only when MODE3D gave no role: MODE3D=1 with MODESYNC=2 gives the 3D master,
  // MODE3D=3 falls through to MODESYNC.
  if (role == LK_MACHINE_NONE && ReadRoleVariable("MODESYNC", value)) {
    if (value == 1) role = LK_MACHINE_SYNCPB_MASTER;
    if (value == 2) role = LK_MACHINE_SYNCPB_SLAVE;
  }
  // MODELL turns LL mode on whenever it is set, even to an empty value.
  m_machineId.store(role);
  // NOLINTNEXTLINE(concurrency-mt-unsafe): the host sets its environment before it loads us
  m_llMode.store(getenv("MODELL") != nullptr);
  camlink::SetSealFromEnv(IsMasterSide());
}

LK_MACHINE_ID CLinkMgr::Role() const { return static_cast<LK_MACHINE_ID>(m_machineId.load()); }

bool CLinkMgr::IsMasterSide() const {
  LK_MACHINE_ID role = Role();
  return role == LK_MACHINE_3D_MASTER || role == LK_MACHINE_SYNCPB_MASTER;
}

bool CLinkMgr::IsSlaveSide() const {
  LK_MACHINE_ID role = Role();
  return role == LK_MACHINE_3D_SLAVE || role == LK_MACHINE_SYNCPB_SLAVE;
}

bool CLinkMgr::IsSyncPosBusy() { return m_syncPosBusy.load(); }

int CLinkMgr::GetTotalSlotNum() {
  CLinkMgr* mgr = GetInstance();
  if (mgr == nullptr) return 0;
  // The 3D master counts four slots; every other role, including none, counts two, and no manager
  // gives 0.
  return mgr->Role() == LK_MACHINE_3D_MASTER ? 4 : 2;
}

void LinkMgrAccess::Reset() {
  pthread_mutex_lock(&g_createMutex);
  // Clearing the pointer and deleting the manager under the creation lock makes the next
  // GetInstance build a fresh one with no role.
  delete g_instance.exchange(nullptr);
  pthread_mutex_unlock(&g_createMutex);
  camlink::ForgetSeal();
}

size_t LinkMgrAccess::QueueSize(CLinkMgr& mgr) {
  pthread_mutex_lock(&mgr.m_queueMutex);
  size_t n = mgr.m_cmdQueue.size();
  pthread_mutex_unlock(&mgr.m_queueMutex);
  return n;
}

size_t LinkMgrAccess::PlayListSize(CLinkMgr& mgr) {
  pthread_mutex_lock(&mgr.m_queueMutex);
  size_t n = mgr.m_playList.size();
  pthread_mutex_unlock(&mgr.m_queueMutex);
  return n;
}

pthread_mutex_t* LinkMgrAccess::QueueMutex(CLinkMgr& mgr) { return &mgr.m_queueMutex; }

pthread_mutex_t* LinkMgrAccess::CardMutex(CLinkMgr& mgr) { return &mgr.m_cardMutex; }

void LinkMgrAccess::AddToPlayList(CLinkMgr& mgr, const PlayClipInfo& clip) {
  pthread_mutex_lock(&mgr.m_queueMutex);
  mgr.m_playList.push_back(clip);
  pthread_mutex_unlock(&mgr.m_queueMutex);
}
