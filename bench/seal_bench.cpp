// What the seal costs: its CRC-32 over files of typical sizes, and the
// master's intake of one answer with the seal off and on (the file read
// whole and checked before its lines are read).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <string>

#include "bench_env.h"
#include "camlink/link_if.h"
#include "command/crc32.h"

namespace {

// 64 bytes: a result answer; 1 KiB: a card text; 16 KiB: a long play list.
void BM_Crc32(benchmark::State& state) {
  std::string data(static_cast<size_t>(state.range(0)), '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('0' + i % 75);
  for (auto _ : state) {
    benchmark::DoNotOptimize(camlink::Crc32(data.data(), data.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Crc32)->Arg(64)->Arg(1024)->Arg(16384);

LinkQueue Queue(LK_CMD_TYPE type) {
  LinkQueue q = LinkQueue();
  q.type = type;
  return q;
}

// One "Cmd_Fmt" exchange set up in one process; each iteration the master
// takes the same answer in again (RespCmd).
void BM_AnswerIntake(benchmark::State& state, bool sealed) {
  if (sealed) {
    setenv("LK_SEAL", "1", 1);
  } else {
    unsetenv("LK_SEAL");
  }
  {
    camlink_bench::BenchEnv env("1");
    LinkQueue command = Queue(LK_CMD_FMT);
    env.Mgr().SetCmdQueue(command, "[PARAM] 1");
    env.SetRole("2");
    std::string commandPath = env.Path("Cmd_Fmt");
    LinkQueue request = Queue(LK_CMD_NONE);
    env.Mgr().RequestCmd(&commandPath[0], request);
    CLinkIF().SetResp(LK_CMD_FMT, 0, 0xFFFFFFFFUL);
    env.SetRole("1");
    std::string path = env.Path("Cmd_Fmt.cmp");
    for (auto _ : state) {
      LinkQueue answer = Queue(LK_CMD_NONE);
      if (env.Mgr().RespCmd(&path[0], answer, 0) != 0) {
        state.SkipWithError("the answer was not taken");
        break;
      }
    }
  }
  unsetenv("LK_SEAL");
}
BENCHMARK_CAPTURE(BM_AnswerIntake, plain, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AnswerIntake, sealed, true)->Unit(benchmark::kMicrosecond);

}  // namespace
