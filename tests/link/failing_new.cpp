/*
 * Replaces the test program's global operator new and delete so allocations can be made to fail on
 * demand. Every allocation checks three switches in order: the blanket flag, then a single failing
 * index, then a countdown. Setting either of the last two resets the counter and ends the other.
 * Delete frees with free, matching the malloc in new.
 */
#include "failing_new.h"

#include <stdlib.h>

#include <atomic>
#include <new>

namespace camlink_test {
namespace {
std::atomic<bool> g_fail{false};
// Allocations still granted before they fail; negative: no countdown.
std::atomic<long> g_granted{-1};
std::atomic<long> g_made{0};
// The one allocation that fails; negative: none.
std::atomic<long> g_only{-1};
}  // namespace

void SetAllocationsFail(bool fail) { g_fail.store(fail); }

void FailAllocationsAfter(long granted) {
  g_made.store(0);
  g_only.store(-1);
  g_granted.store(granted);
}

void FailOnlyAllocation(long index) {
  g_made.store(0);
  g_granted.store(-1);
  g_only.store(index);
}

long AllocationsMade() { return g_made.load(); }

}  // namespace camlink_test

namespace {

bool NextAllocationFails() {
  if (camlink_test::g_fail.load()) return true;
  if (camlink_test::g_only.load() >= 0) {
    return camlink_test::g_made.fetch_add(1) == camlink_test::g_only.load();
  }
  if (camlink_test::g_granted.load() < 0) return false;
  // E.g. after FailAllocationsAfter(2), allocations 0 and 1 succeed and allocation 2 onward
  // throws.
  return camlink_test::g_made.fetch_add(1) >= camlink_test::g_granted.load();
}

}  // namespace

void* operator new(size_t size) {
  if (NextAllocationFails()) throw std::bad_alloc();
  // A size of 0 still gets a distinct non-null block.
  void* p = malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }
