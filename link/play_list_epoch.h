#ifndef CAMLINK_LINK_PLAY_LIST_EPOCH_H_
#define CAMLINK_LINK_PLAY_LIST_EPOCH_H_

#include <stdint.h>

namespace camlink {

// Counts the times the master's stored play list was emptied (a card load or
// eject, ClearPlayList), so that a publication that walked the clip library
// meanwhile knows its comparison is no longer the one the host asked for.
// Read and moved under the queue mutex.
uint32_t PlayListEpoch();
void NextPlayListEpoch();

}  // namespace camlink

#endif  // CAMLINK_LINK_PLAY_LIST_EPOCH_H_
