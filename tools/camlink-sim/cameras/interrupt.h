#ifndef CAMLINK_SIM_INTERRUPT_H_
#define CAMLINK_SIM_INTERRUPT_H_

// Ctrl-C or a termination request ends the run in an orderly way: the
// cameras are stopped and the temporary directories removed.

namespace camsim {

void InstallInterruptHandler();
bool Interrupted();

}  // namespace camsim

#endif  // CAMLINK_SIM_INTERRUPT_H_
