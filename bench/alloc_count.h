#ifndef CAMLINK_BENCH_ALLOC_COUNT_H_
#define CAMLINK_BENCH_ALLOC_COUNT_H_

#include <stdint.h>

namespace camlink_bench {

// Heap allocations made through operator new in this process so far.
uint64_t AllocationCount();

}  // namespace camlink_bench

#endif  // CAMLINK_BENCH_ALLOC_COUNT_H_
