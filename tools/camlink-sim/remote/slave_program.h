#ifndef CAMLINK_SIM_SLAVE_PROGRAM_H_
#define CAMLINK_SIM_SLAVE_PROGRAM_H_

// camlink-sim --camera slave: the slave camera as a program of its own, on
// its own machine. It listens where it is told, starts a fresh slave camera
// for every scenario a master program asks for, lets the master drive it,
// and prints its own part of the run. The master gives the verdict.

#include "options.h"

namespace camsim {

// The exit status: 0 when every scenario ended as the master asked and the
// master said goodbye, 1 otherwise.
int RunSlaveProgram(const Options& options);

}  // namespace camsim

#endif  // CAMLINK_SIM_SLAVE_PROGRAM_H_
