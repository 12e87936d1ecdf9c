#ifndef CAMLINK_COMMAND_QUEUE_REMOVAL_H_
#define CAMLINK_COMMAND_QUEUE_REMOVAL_H_

#include <pthread.h>

#include <vector>

#include "camlink/lk_types.h"

namespace camlink {

// Removes one entry of the command queue and wakes every thread that waits on
// the queue's condition: another waiter of the same type learns at once that
// the entry is gone, instead of at its next whole second. The caller holds
// the queue mutex.
inline void RemoveAndWake(std::vector<LinkQueue>& queue, std::vector<LinkQueue>::iterator entry,
                          pthread_cond_t* changed) {
  queue.erase(entry);
  pthread_cond_broadcast(changed);
}

}  // namespace camlink

#endif  // CAMLINK_COMMAND_QUEUE_REMOVAL_H_
