#ifndef CAMLINK_BENCH_SAMPLES_H_
#define CAMLINK_BENCH_SAMPLES_H_

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <vector>

namespace camlink_bench {

inline int64_t MonotonicNs() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Per-iteration timings, reported as median and 90th percentile counters (in
// microseconds) beside the benchmark's mean.
class Samples {
 public:
  void Add(int64_t ns) { m_ns.push_back(ns); }
  void Report(benchmark::State& state) {
    if (m_ns.empty()) return;
    std::sort(m_ns.begin(), m_ns.end());
    state.counters["median_us"] = static_cast<double>(m_ns[m_ns.size() / 2]) / 1000.0;
    state.counters["p90_us"] = static_cast<double>(m_ns[m_ns.size() * 9 / 10]) / 1000.0;
  }

 private:
  std::vector<int64_t> m_ns;
};

}  // namespace camlink_bench

#endif  // CAMLINK_BENCH_SAMPLES_H_
