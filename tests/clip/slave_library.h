#ifndef CAMLINK_TESTS_CLIP_SLAVE_LIBRARY_H_
#define CAMLINK_TESTS_CLIP_SLAVE_LIBRARY_H_

#include "hostsim/clip_library.h"

namespace camlink_test {

// The 3D slave's clip library: its two cards, as the card roots the pairing
// operations take, and its shots.
struct SlaveLibrary {
  hostsim::SimCard card0{0};
  hostsim::SimCard card1{1};
  hostsim::SimShotManager shots;
  q7_middle_clip_manager::CRoot* roots[2] = {&card0, &card1};
};

}  // namespace camlink_test

#endif  // CAMLINK_TESTS_CLIP_SLAVE_LIBRARY_H_
