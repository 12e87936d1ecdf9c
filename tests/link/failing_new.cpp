#include "failing_new.h"

#include <stdlib.h>

#include <atomic>
#include <new>

namespace camlink_test {
namespace {
std::atomic<bool> g_fail{false};
}  // namespace

void SetAllocationsFail(bool fail) { g_fail.store(fail); }

}  // namespace camlink_test

void* operator new(size_t size) {
  if (camlink_test::g_fail.load()) throw std::bad_alloc();
  void* p = malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* operator new[](size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }
