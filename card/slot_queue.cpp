// The card load and eject events the host records and later takes out, the
// card identifier of each own slot's last load, and the presence flags. All of
// it is guarded by the queue mutex.

#include <string.h>

#include <algorithm>
#include <exception>
#include <vector>

#include "camlink/link_mgr.h"
#include "card/card_slots.h"
#include "link/mutex_lock.h"
#include "link/play_list_epoch.h"

using camlink::MutexLock;

namespace {

const unsigned short kEject = 0;
const unsigned short kLoad = 1;

bool Contains(const std::vector<unsigned char>& queue, unsigned char slot) {
  return std::find(queue.begin(), queue.end(), slot) != queue.end();
}

// Grows the queue, when it is full, the way push_back would; may throw.
void MakeRoomForOne(std::vector<unsigned char>& queue) {
  if (queue.size() == queue.capacity()) queue.reserve(queue.size() * 2 + 1);
}

unsigned char TakeFirst(std::vector<unsigned char>& queue) {
  unsigned char slot = queue.front();
  queue.erase(queue.begin());
  return slot;
}

// Copies an identifier of any length into a slot's field: at most 16
// characters, the rest of the field zero so that no byte of an earlier
// card's identifier is handed out with the record.
void StoreIdentifier(char (&field)[17], const char* cardId) {
  memset(field, 0, sizeof field);
  memcpy(field, cardId, strnlen(cardId, sizeof field - 1));
}

// Hands out the first load: its slot and, for an own slot, the identifier of
// that slot's last load. No identifier is kept for other slots.
void TakeLoadEvent(std::vector<unsigned char>& loads, const char (&ids)[2][17],
                   SlotLoadOrEject& event) {
  event.slotNo = TakeFirst(loads);
  event.kind = kLoad;
  if (camlink::IsOwnSlot(event.slotNo)) {
    memcpy(event.cardId, ids[event.slotNo], sizeof event.cardId);
  } else {
    memset(event.cardId, 0, sizeof event.cardId);
  }
}

// The queries take the queue mutex themselves only when their caller does
// not hold it already.
class OptionalLock {
 public:
  OptionalLock(pthread_mutex_t* mutex, bool take) : m_mutex(take ? mutex : nullptr) {
    if (m_mutex != nullptr) pthread_mutex_lock(m_mutex);
  }
  ~OptionalLock() {
    if (m_mutex != nullptr) pthread_mutex_unlock(m_mutex);
  }
  OptionalLock(const OptionalLock&) = delete;
  OptionalLock& operator=(const OptionalLock&) = delete;

 private:
  pthread_mutex_t* m_mutex;
};

}  // namespace

int CLinkMgr::SetSlotQueue(unsigned char slot, unsigned short kind, char* cardId) {
  MutexLock lock(&m_queueMutex);
  // Room for the event first: an event that cannot be kept for lack of
  // memory changes nothing. Nothing below allocates.
  try {
    if (kind == kEject) MakeRoomForOne(m_ejectQueue);
    if (kind == kLoad) MakeRoomForOne(m_loadQueue);
  } catch (const std::exception&) {
    return -1;
  }
  // A card event makes the published play list stale, also for a
  // publication that is walking the clip library now.
  m_playList.clear();
  camlink::NextPlayListEpoch();
  m_loadQueue.erase(std::remove(m_loadQueue.begin(), m_loadQueue.end(), slot),
                    m_loadQueue.end());
  bool ownSlot = camlink::IsOwnSlot(slot);
  if (kind == kEject) {
    if (!Contains(m_ejectQueue, slot)) m_ejectQueue.push_back(slot);
    // The card is gone whether or not an eject was already waiting: a load
    // recorded in between set the flag again.
    if (ownSlot) m_cardExist[slot].store(false);
  } else if (kind == kLoad) {
    if (ownSlot && cardId != nullptr && cardId[0] != '\0') {
      StoreIdentifier(m_slotId[slot], cardId);
    }
    m_loadQueue.push_back(slot);
    if (ownSlot) m_cardExist[slot].store(true);
  }
  return 0;
}

int CLinkMgr::GetSlotQueue(SlotLoadOrEject& event) {
  MutexLock lock(&m_queueMutex);
  if (!IsSlotQueue(false)) return -1;
  if (!m_ejectQueue.empty()) {
    event.slotNo = TakeFirst(m_ejectQueue);
    event.kind = kEject;
  } else {
    TakeLoadEvent(m_loadQueue, m_slotId, event);
  }
  return 0;
}

int CLinkMgr::GetSlotLoadQueue(SlotLoadOrEject& event) {
  MutexLock lock(&m_queueMutex);
  if (!IsLoadQueue(false)) return -1;
  TakeLoadEvent(m_loadQueue, m_slotId, event);
  return 0;
}

unsigned char CLinkMgr::GetSlotBitsEjectQueue() {
  MutexLock lock(&m_queueMutex);
  if (!IsEjectQueue(false)) return 0;
  unsigned int bits = 0;
  for (unsigned char slot : m_ejectQueue) {
    if (slot < 8) bits |= 1u << slot;
  }
  m_ejectQueue.clear();
  return static_cast<unsigned char>(bits);
}

bool CLinkMgr::IsLoadQueue(bool lock) {
  OptionalLock guard(&m_queueMutex, lock);
  return !m_loadQueue.empty();
}

// The 3D slave never reports a pending eject.
bool CLinkMgr::IsEjectQueue(bool lock) {
  if (Role() == LK_MACHINE_3D_SLAVE) return false;
  OptionalLock guard(&m_queueMutex, lock);
  return !m_ejectQueue.empty();
}

bool CLinkMgr::IsSlotQueue(bool lock) {
  OptionalLock guard(&m_queueMutex, lock);
  return !m_loadQueue.empty() || !m_ejectQueue.empty();
}
