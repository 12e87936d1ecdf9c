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

// The 3D slave's clip library, also the master's right-eye clips: card 0
// holds A001 (1500), A002 (300), A003 (42), card 1 B001 (1000), B002 (7);
// shots S1 = (A001, A002), S2 = (A003), S3 = (B001, B002).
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
