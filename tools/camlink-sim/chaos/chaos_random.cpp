#include "chaos/chaos_random.h"

namespace camsim {

uint64_t ChaosRandom::Next() {
  uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

uint32_t ChaosRandom::Below(uint32_t bound) {
  if (bound == 0) return 0;
  // The modulo's slight bias does not matter for picking faults.
  return static_cast<uint32_t>(Next() % bound);
}

}  // namespace camsim
