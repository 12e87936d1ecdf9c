#ifndef CAMLINK_SIM_EXCHANGE_NAMES_H_
#define CAMLINK_SIM_EXCHANGE_NAMES_H_

// The names of every file the link library exchanges, taken from its own
// table of command types: each command's file and its completion file, and
// each notification's file. The transport carries these and nothing else.

#include <set>
#include <string>

class CLinkUtil;

namespace camsim {

std::set<std::string> ExchangeFileNames(CLinkUtil& names);

}  // namespace camsim

#endif  // CAMLINK_SIM_EXCHANGE_NAMES_H_
