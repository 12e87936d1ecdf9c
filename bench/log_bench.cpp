// Cost of one link log line, and proof that building it takes no heap.

#include <benchmark/benchmark.h>

#include "alloc_count.h"
#include "camlink/lk_log.h"
#include "hostsim/sim_log.h"

namespace {

void BM_LogLine(benchmark::State& state) {
  hostsim::SimLog::SetRecording(false);
  CLkLog* log = CLkLog::GetInstance();
  const char* path = "/var/tmp/Cmd_Del.cmp";
  uint64_t before = camlink_bench::AllocationCount();
  for (auto _ : state) {
    log->Log(LK_LOG_WARN, "[LK]", "RespCmd", 123, "RespCmd[type:%d] Err(%d) %s", 3, -1, path);
  }
  uint64_t allocations = camlink_bench::AllocationCount() - before;
  state.counters["allocs_per_line"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LogLine);

void BM_LogLineDropped(benchmark::State& state) {
  hostsim::SimLog::SetRecording(false);
  CLkLog* log = CLkLog::GetInstance();
  std::string longName(1100, 'x');  // over the line limit: built, then dropped
  for (auto _ : state) {
    log->Log(LK_LOG_INFO, "[LK]", "Op", 1, "%s", longName.c_str());
  }
}
BENCHMARK(BM_LogLineDropped);

}  // namespace
