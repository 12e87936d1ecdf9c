#ifndef CAMLINK_TESTS_LINK_FAILING_NEW_H_
#define CAMLINK_TESTS_LINK_FAILING_NEW_H_

// This test program's global operator new can be made to fail, as it does
// when the camera runs out of memory.
namespace camlink_test {

// While set, every allocation through operator new throws std::bad_alloc.
void SetAllocationsFail(bool fail);

// From now on the first `granted` allocations succeed and every later one
// throws, as when memory runs out part way through an operation; a negative
// count ends the countdown.
void FailAllocationsAfter(long granted);
// From now on only the allocation numbered `index` (counted from 0) fails,
// as when memory runs short for a moment; a negative index ends it.
void FailOnlyAllocation(long index);
// Allocations counted since the countdown or the single failure was set.
long AllocationsMade();

class FailingAllocations {
 public:
  FailingAllocations() { SetAllocationsFail(true); }
  ~FailingAllocations() { SetAllocationsFail(false); }
};

}  // namespace camlink_test

#endif  // CAMLINK_TESTS_LINK_FAILING_NEW_H_
