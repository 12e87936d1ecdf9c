#ifndef CAMLINK_LINK_POLL_WAIT_H_
#define CAMLINK_LINK_POLL_WAIT_H_

#include <pthread.h>

namespace camlink {

// One poll of the two waits (the master's WaitCmdQueue, the slave's
// WaitRequest): called with `held` locked, it releases the mutex, sleeps one
// 20 ms poll and takes the mutex again. Both waits go through this one seam so
// that a test can count polls instead of sleeping them.
void PollWait(pthread_mutex_t* held);

// Poll length and the number of polls in one second of waiting.
const long kPollNanoseconds = 20L * 1000 * 1000;
const int kPollBudgetMs = 1000;
const int kPollStepMs = 20;
// Whole seconds a wait lasts before it gives up.
const int kWaitSeconds = 60;

// Replaces the sleep of a poll (null restores the real one). For tests.
typedef void (*PollSleepFn)();
void SetPollSleepForTest(PollSleepFn sleep);

}  // namespace camlink

#endif  // CAMLINK_LINK_POLL_WAIT_H_
