/*
 * Replaces global operator new so that each call bumps a relaxed atomic counter before taking
 * memory from malloc. AllocationCount reads that counter, and the array and delete forms share the
 * same malloc and free pair.
 */
#include "alloc_count.h"

#include <stdlib.h>

#include <atomic>
#include <new>

namespace camlink_bench {
namespace {
std::atomic<uint64_t> g_allocations{0};
}  // namespace

uint64_t AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }

}  // namespace camlink_bench

// Every allocation of the benchmark program goes through here and is counted.
void* operator new(size_t size) {
  camlink_bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  // A zero-size request still asks malloc for one byte, so it gets a real block rather than a
  // possible null.
  void* p = malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }
