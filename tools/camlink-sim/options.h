#ifndef CAMLINK_SIM_OPTIONS_H_
#define CAMLINK_SIM_OPTIONS_H_

// The command line of camlink-sim.

#include <string>
#include <vector>

namespace camsim {

struct Options {
  std::vector<std::string> scenarios;  // in the order given; empty: the default ones
  std::string diagramPath;             // --diagram FILE
  bool verboseLog = false;             // --verbose: every library log line
  bool help = false;
  // The chaos scenario: its seed and how many exchanges it runs.
  unsigned long long seed = 1;
  long exchanges = 300;
  long show = 6;  // chaos exchanges shown in full
};

// False with `error` filled for a command line that makes no sense.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);
void PrintUsage(FILE* out);

}  // namespace camsim

#endif  // CAMLINK_SIM_OPTIONS_H_
