// The slave's pairing of a published play list with its own shots, for play
// lists of 10 to 10,000 clips: the cost grows linearly with the clips.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench_env.h"
#include "hostsim/clip_library.h"

namespace {

const int kClipsPerShot = 5;

// Both cameras' clip libraries for a play list of `clips` right-eye clips,
// shots of five clips each, spread over two cards.
struct PairedLibraries {
  explicit PairedLibraries(int clips) {
    for (int i = 0; i < clips; ++i) {
      std::string name = "R" + std::to_string(100000 + i);
      unsigned long duration = 300 + static_cast<unsigned long>(i % 97);
      int card = (i / kClipsPerShot) % 2;
      // The master sees the slave's cards as slots 2 and 3.
      hostsim::SimClip& masterView = masterCards[card].AddClip(name, duration);
      hostsim::SimClip& own = slaveCards[card].AddClip(name, duration);
      if (i % kClipsPerShot == 0) {
        masterShots.push_back(&masterShotManager.NewShot());
        slaveShot = &slaveShotManager.NewShot();
      }
      masterShots.back()->AddRight(masterView);
      slaveShot->Add(own);
    }
  }

  hostsim::SimCard masterCards[2] = {hostsim::SimCard(2), hostsim::SimCard(3)};
  hostsim::SimCard slaveCards[2] = {hostsim::SimCard(0), hostsim::SimCard(1)};
  hostsim::SimShotManager masterShotManager;
  hostsim::SimShotManager slaveShotManager;
  std::vector<hostsim::SimShot*> masterShots;
  hostsim::SimShot* slaveShot = nullptr;
};

void BM_GetSlaveShotList(benchmark::State& state) {
  const int clips = static_cast<int>(state.range(0));
  PairedLibraries libraries(clips);
  camlink_bench::BenchEnv env("1");
  std::vector<CShot*> published(libraries.masterShots.begin(), libraries.masterShots.end());
  bool same = false;
  if (env.Mgr().SetMasterClipList(&published, same) != 0) {
    state.SkipWithError("play list not published");
    return;
  }
  env.SetRole("2");
  q7_middle_clip_manager::CRoot* roots[2] = {&libraries.slaveCards[0], &libraries.slaveCards[1]};
  for (auto _ : state) {
    std::vector<CShot> shots;
    shots.reserve(published.size());
    int rc = env.Mgr().GetSlaveShotList(&libraries.slaveShotManager, roots, &shots, LK_CMD_PL);
    if (rc != 0 || shots.size() != published.size()) {
      state.SkipWithError("play list did not pair");
      break;
    }
  }
  state.SetComplexityN(clips);
  state.SetItemsProcessed(state.iterations() * clips);
}
BENCHMARK(BM_GetSlaveShotList)->RangeMultiplier(10)->Range(10, 10000)->Complexity(benchmark::oN);

}  // namespace
