#ifndef CAMLINK_FUZZ_HARNESS_SUPPORT_H_
#define CAMLINK_FUZZ_HARNESS_SUPPORT_H_

// What the harnesses share: the role, the input file, and the slave's clip
// library that the clip readers search.

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "camlink/link_mgr.h"
#include "hostsim/clip_library.h"

namespace camlink_fuzz {

// The manager in the given role (MODE3D / MODESYNC as the host sets them),
// with an empty host log: the log is cleared for every input.
CLinkMgr& Become(LK_MACHINE_ID role);

// Writes the input as the file at `path` (created or truncated); returns the
// path.
std::string WriteInput(const std::string& path, const uint8_t* data, size_t size);
// The whole file at `path`, or the empty text.
std::string ReadWhole(const std::string& path);

// The clips both cameras know: card 0 holds A001 (1500), A002 (300), A003
// (42), card 1 B001 (1000), B002 (7); three shots are made of them, (A001,
// A002), (A003) and (B001, B002). Records the clips on the two cards and hands
// each shot's clips, in order, to `add` (shot number, clip).
void AddSharedClips(hostsim::SimCard& card0, hostsim::SimCard& card1,
                    void (*add)(void* context, int shot, hostsim::SimClip& clip),
                    void* context);

// The 3D slave's clip library: the shared clips as its own, and its shots.
struct SlaveLibrary {
  SlaveLibrary();
  hostsim::SimCard card0{0};
  hostsim::SimCard card1{1};
  hostsim::SimShotManager shots;
  hostsim::SimShot* shot[3];
  q7_middle_clip_manager::CRoot* roots[2] = {&card0, &card1};
};
SlaveLibrary& Slave();

}  // namespace camlink_fuzz

#endif  // CAMLINK_FUZZ_HARNESS_SUPPORT_H_
