#ifndef CLIPKIT_SEAM_CAMLINK_HOST_ADAPTERS_H_
#define CLIPKIT_SEAM_CAMLINK_HOST_ADAPTERS_H_

// clipkit's 3D pair class is stereo::StereoPairing. Everything else it
// offers the library reaches by default: its int answers are taken as the
// library needs them, and its last clip is found by walking its list.

#define CAMLINK_HOST_NAMES_PAIR_3D

namespace camlink {
namespace host {

using Pair3D = stereo::StereoPairing;

}  // namespace host
}  // namespace camlink

#endif  // CLIPKIT_SEAM_CAMLINK_HOST_ADAPTERS_H_
