// Reading an exchanged file whose one line is very long, as a malformed file
// from the other camera may be: the cost grows linearly with the line.

#include <benchmark/benchmark.h>
#include <stdio.h>

#include <string>

#include "bench_env.h"
#include "command/line_reader.h"

namespace {

void BM_ReadOneLongLine(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0));
  camlink_bench::BenchEnv env(nullptr);
  const std::string path = env.Path("Cmd_Fmt");
  FILE* file = fopen(path.c_str(), "w");
  if (file == nullptr) {
    state.SkipWithError("file not written");
    return;
  }
  std::string content = "[CMD] Cmd_Fmt\n[RESP] " + std::string(bytes, '7');
  bool written = fwrite(content.data(), 1, content.size(), file) == content.size();
  written = fclose(file) == 0 && written;
  if (!written) {
    state.SkipWithError("file not written");
    return;
  }
  std::string line;
  for (auto _ : state) {
    camlink::LineReader reader;
    size_t read = 0;
    if (!reader.Open(path)) {
      state.SkipWithError("file not opened");
      break;
    }
    while (reader.Next(line)) read += line.size() + 1;
    benchmark::DoNotOptimize(read);
  }
  state.SetComplexityN(static_cast<int64_t>(bytes));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(content.size()));
}
BENCHMARK(BM_ReadOneLongLine)->RangeMultiplier(4)->Range(1 << 20, 16 << 20)
    ->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
