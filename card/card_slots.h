#ifndef CAMLINK_CARD_CARD_SLOTS_H_
#define CAMLINK_CARD_CARD_SLOTS_H_

#include <stdint.h>

namespace camlink {

// Each camera has two card slots of its own, 0 and 1.
const int kCardSlots = 2;

inline bool IsOwnSlot(int slot) { return slot == 0 || slot == 1; }

// The slot's bit in the valid-info mask and in the readers' results.
inline uint32_t SlotBit(int slot) { return 1u << slot; }

}  // namespace camlink

#endif  // CAMLINK_CARD_CARD_SLOTS_H_
