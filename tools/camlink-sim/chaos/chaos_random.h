#ifndef CAMLINK_SIM_CHAOS_RANDOM_H_
#define CAMLINK_SIM_CHAOS_RANDOM_H_

// The chaos run's only source of chance: a small generator of its own
// (splitmix64), so that one seed gives the same run on every machine and
// every standard library. The simulator draws every decision from it.

#include <stdint.h>

namespace camsim {

class ChaosRandom {
 public:
  explicit ChaosRandom(uint64_t seed) : m_state(seed) {}

  uint64_t Next();
  // A number from 0 to `bound` - 1; 0 when `bound` is 0.
  uint32_t Below(uint32_t bound);
  // True `percent` times in a hundred.
  bool Chance(uint32_t percent) { return Below(100) < percent; }

 private:
  uint64_t m_state;
};

}  // namespace camsim

#endif  // CAMLINK_SIM_CHAOS_RANDOM_H_
