// Card text: building both texts of two valid slots and reading a card
// information file back.

#include <benchmark/benchmark.h>
#include <string.h>

#include "bench_env.h"

namespace {

// Both records are zeroed before filling, since the card tables compare records byte for byte and
// any stray padding would count as a change.
void FillCard(int slot, _CARD_INFO& info, _CARD_STATUS& status) {
  memset(&info, 0, sizeof info);
  memset(&status, 0, sizeof status);
  snprintf(info.cardId, sizeof info.cardId, "CARD%04d", slot);
  snprintf(info.brand, sizeof info.brand, "BRAND");
  snprintf(info.model, sizeof info.model, "MODEL-64GB-%d", slot);
  snprintf(info.firm, sizeof info.firm, "1.2");
  snprintf(info.userId, sizeof info.userId, "user-%d", slot);
  snprintf(info.mount, sizeof info.mount, "/mnt/card%d", slot);
  info.fd = 3 + slot;
  info.cardType = 3000000000u;
  info.totalCap = 64000;
  info.support = 7;
  info.spec = -2;
  info.wrRate = 90;
  info.rdRate = 120;
  info.eol = true;
  info.unit = 512;
  info.rtCap = 4000000000u;
  status.pw = 1;
  status.op = 2;
  status.fmt = true;
  status.total = 64000;
  status.rtFree = 32000;
}

void BM_CardTextBuild(benchmark::State& state) {
  camlink_bench::BenchEnv env("1");
  for (int slot = 0; slot < 2; ++slot) {
    _CARD_INFO info;
    _CARD_STATUS status;
    FillCard(slot, info, status);
    env.Mgr().ChangeMasterCardInfo(slot, info, status);
  }
  // The bytes of both texts, summed over all iterations, give the reported throughput.
  size_t bytes = 0;
  for (auto _ : state) {
    std::string info = env.Mgr().GetCardInfoStr();
    std::string stat = env.Mgr().GetCardStatStr();
    bytes += info.size() + stat.size();
    benchmark::DoNotOptimize(info.data());
    benchmark::DoNotOptimize(stat.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_CardTextBuild);

void BM_CardTextRead(benchmark::State& state) {
  camlink_bench::BenchEnv env("1");
  for (int slot = 0; slot < 2; ++slot) {
    _CARD_INFO info;
    _CARD_STATUS status;
    FillCard(slot, info, status);
    env.Mgr().ChangeMasterCardInfo(slot, info, status);  // writes N_Q7Inf
  }
  // This is the card-info file that ChangeMasterCardInfo wrote into the environment's directory,
  // and each iteration reads it again.
  std::string path = env.Path("N_Q7Inf");
  // The arrays are indexed by slot, because GetExtCardInfo writes info[slot] and status[slot] for
  // each announced slot 0 or 1.
  _CARD_INFO info[2];
  _CARD_STATUS status[2];
  for (auto _ : state) {
    // The result is a mask of the slots announced by "[PARAM]" lines. Slot 0 sets bit 1 and slot 1
    // sets bit 2, so 3 means both were read, and -1 means the file did not open.
    int slots = env.Mgr().GetExtCardInfo(&path[0], info, status);
    if (slots != 3) state.SkipWithError("card file did not read back both slots");
  }
}
BENCHMARK(BM_CardTextRead);

}  // namespace
