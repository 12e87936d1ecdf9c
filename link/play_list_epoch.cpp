#include "link/play_list_epoch.h"

#include <atomic>

namespace camlink {
namespace {
// Constant-initialised: nothing runs when the library is loaded.
std::atomic<uint32_t> g_epoch{0};
}  // namespace

uint32_t PlayListEpoch() { return g_epoch.load(); }

void NextPlayListEpoch() { g_epoch.fetch_add(1); }

}  // namespace camlink
