#ifndef CAMLINK_SIM_OPTIONS_H_
#define CAMLINK_SIM_OPTIONS_H_

// The command line of camlink-sim.

#include <stdio.h>

#include <string>
#include <vector>

#include "remote/net_link.h"

namespace camsim {

struct Options {
  std::vector<std::string> scenarios;  // in the order given; empty: the default ones
  std::string diagramPath;             // --diagram FILE
  bool verboseLog = false;             // --verbose: every library log line
  bool help = false;
  // One camera of a run across two machines: "master" or "slave"; empty for
  // both cameras here, the default.
  std::string camera;
  Endpoint listen;   // --listen, the slave's
  Endpoint connect;  // --connect, the master's: where the slave listens
  std::string secretFile;  // --secret-file: the secret the master shows the slave
  // The chaos scenario: its seed and how many exchanges it runs.
  unsigned long long seed = 1;
  long exchanges = 300;
  long show = 6;  // chaos exchanges shown in full
  bool seal = false;  // --seal: both cameras seal their files (LK_SEAL=1)
};

// False with `error` filled for a command line that makes no sense.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);
void PrintUsage(FILE* out);

}  // namespace camsim

#endif  // CAMLINK_SIM_OPTIONS_H_
