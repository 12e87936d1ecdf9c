#ifndef CAMLINK_SIM_CONTROL_GATE_H_
#define CAMLINK_SIM_CONTROL_GATE_H_

// What a camera program lets through from a master program on another
// machine to its camera: a host action ["call", id, action, args...] or
// ["quit"], with a numeric id, a plain action name, few arguments and none
// of them large. The camera then checks the action and its arguments itself.

#include <string>

#include "transport/wire.h"

namespace camsim {

const size_t kMaxActionArgs = 8;
const size_t kMaxArgBytes = size_t{64} * 1024;

// Why `message` is refused, or "" when it may pass.
std::string ControlRefusal(const Message& message);

}  // namespace camsim

#endif  // CAMLINK_SIM_CONTROL_GATE_H_
