// The waits: how soon a marked answer ends a waiting WaitCmdQueue (against a
// plain 20 ms poll), and what an unanswered 60-second wait costs in CPU time.

#include <benchmark/benchmark.h>
#include <time.h>

#include <atomic>
#include <random>
#include <thread>

#include "bench_env.h"
#include "link/poll_wait.h"
#include "samples.h"

namespace {

// Deaf to signals: sleeps 20 ms at a time, as a plain 20 ms poll does.
class PollOnlyClock : public camlink::PollClock {
 public:
  int64_t NowNs() override { return camlink::RealPollClock().NowNs(); }
  // Ignores the condition variable and the deadline. It drops the caller's mutex for one kPollNs
  // sleep and retakes it before returning, so an answer is only seen at the next poll.
  void WaitUntil(pthread_cond_t*, pthread_mutex_t* mutex, int64_t) override {
    pthread_mutex_unlock(mutex);
    struct timespec poll = {0, static_cast<long>(camlink::kPollNs)};
    nanosleep(&poll, nullptr);
    pthread_mutex_lock(mutex);
  }
};

void SleepNs(int64_t ns) {
  // Splits the nanoseconds into seconds and a remainder, so 21000000 gives {0, 21000000} and
  // 1500000000 gives {1, 500000000}.
  struct timespec t = {static_cast<time_t>(ns / 1000000000LL), static_cast<long>(ns % 1000000000LL)};
  nanosleep(&t, nullptr);
}

void BM_AnswerToReturn(benchmark::State& state, bool prompt) {
  camlink_bench::BenchEnv env("1");
  PollOnlyClock pollOnly;
  // Only the poll_20ms variant installs the sleeping clock; the prompt variant keeps the default
  // one.
  if (!prompt) camlink::SetPollClockForTest(&pollOnly);
  std::mt19937 random(7);
  std::uniform_int_distribution<int64_t> phase(1000000, 21000000);  // any point of a poll
  camlink_bench::Samples samples;
  for (auto _ : state) {
    LinkQueue q = LinkQueue();
    q.type = LK_CMD_CHKSUM;
    env.Mgr().SetCmdQueue(q, "");
    std::atomic<int64_t> returnedAt{0};
    // The waiter works on its own copy of the queue entry. Latency is its return time minus the
    // moment just before the answer is marked, so the random sleep is not counted.
    std::thread waiter([&] {
      LinkQueue waited = q;
      env.Mgr().WaitCmdQueue(waited);
      returnedAt = camlink_bench::MonotonicNs();
    });
    SleepNs(phase(random));
    LinkQueue answer = q;
    answer.resp = 0;
    int64_t markedAt = camlink_bench::MonotonicNs();
    env.Mgr().RespCmdQueue(answer);
    // Joining before loading returnedAt makes sure the waiter has stored it.
    waiter.join();
    int64_t latency = returnedAt.load() - markedAt;
    state.SetIterationTime(static_cast<double>(latency) / 1e9);
    samples.Add(latency);
  }
  // Restores the default clock so that later benchmarks do not inherit the sleeping one.
  camlink::SetPollClockForTest(nullptr);
  samples.Report(state);
}
BENCHMARK_CAPTURE(BM_AnswerToReturn, prompt, true)->UseManualTime()->Iterations(200)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AnswerToReturn, poll_20ms, false)->UseManualTime()->Iterations(100)
    ->Unit(benchmark::kMicrosecond);

// Counts only CPU time used by the calling thread, so time spent blocked in the wait does not add
// to it.
int64_t ThreadCpuNs() {
  struct timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// One real 60-second wait that nobody answers.
void BM_UnansweredWaitCpu(benchmark::State& state) {
  camlink_bench::BenchEnv env("1");
  for (auto _ : state) {
    LinkQueue q = LinkQueue();
    q.type = LK_CMD_FMT;
    env.Mgr().SetCmdQueue(q, "");
    int64_t cpuBefore = ThreadCpuNs();
    int rc = env.Mgr().WaitCmdQueue(q);
    int64_t cpu = ThreadCpuNs() - cpuBefore;
    // Only -1, the timeout result, is accepted, since nothing in this run answers the queued
    // command.
    if (rc != -1) state.SkipWithError("the wait did not time out");
    state.counters["cpu_ms"] = static_cast<double>(cpu) / 1e6;
  }
}
BENCHMARK(BM_UnansweredWaitCpu)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
