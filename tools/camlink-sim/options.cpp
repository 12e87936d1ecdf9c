/*
 * Turns the command line into Options. Flags, options that take a value, scenario names and "all"
 * are read in the order given, and the first bad argument ends the parse with an error.
 * CheckCameraChoice then rejects combinations that fit neither a run on one machine, a listening
 * slave nor a connecting master. An empty scenario list is filled with the default ones, except
 * for a slave, which leaves the scenarios to the master. PrintUsage builds its scenario table from
 * AllScenarios.
 */
#include <stdio.h>
#include <stdlib.h>

#include "options.h"
#include "scenarios/scenarios.h"

namespace camsim {

namespace {

// The choices of one camera per program that go together.
bool CheckCameraChoice(const Options& options, bool listen, bool connect, std::string& error) {
  // The checks run in order and only the first one that matches is reported: with no --camera, a
  // --listen or --connect is the error named.
  if (options.camera.empty() && (listen || connect)) {
    error = "--listen and --connect go with --camera slave and --camera master";
  } else if (options.camera == "slave" && (!listen || connect)) {
    error = "--camera slave needs --listen [ADDR:]PORT, and no --connect";
  } else if (options.camera == "slave" && (!options.scenarios.empty() || !options.diagramPath.empty())) {
    error = "the master names the scenarios and draws the diagram";
  } else if (options.camera.empty() && !options.secretFile.empty()) {
    error = "--secret-file goes with --camera slave or --camera master";
  } else if (options.camera == "master" && (!connect || listen)) {
    error = "--camera master needs --connect ADDR:PORT, and no --listen";
  } else {
    return true;
  }
  return false;
}

}  // namespace

bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  // These record that a valid endpoint was parsed, because CheckCameraChoice needs to know which
  // of the two was given.
  bool listen = false, connect = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      options.help = true;
    } else if (arg == "-v" || arg == "--verbose") {
      options.verboseLog = true;
    } else if (arg == "--seal") {
      options.seal = true;
    } else if (arg == "--diagram") {
      // An option that needs a value cannot be the last argument.
      if (i + 1 >= argc) {
        error = "--diagram needs a file name";
        return false;
      }
      // The ++i takes the value, so it is not read again as a scenario name.
      options.diagramPath = argv[++i];
    } else if (arg == "--secret-file") {
      if (i + 1 >= argc) {
        error = "--secret-file needs a file name";
        return false;
      }
      options.secretFile = argv[++i];
    } else if (arg == "--camera" || arg == "--listen" || arg == "--connect") {
      if (i + 1 >= argc) {
        error = arg + " needs a value";
        return false;
      }
      std::string value = argv[++i];
      if (arg == "--camera" && value != "master" && value != "slave") {
        error = "--camera is master or slave, not " + value;
        return false;
      }
      if (arg == "--camera") options.camera = value;
      // A repeated --listen or --connect keeps the last valid value. A value that does not parse
      // ends the whole parse with ParseEndpoint's error.
      if (arg == "--listen" && !(listen = ParseEndpoint(value, options.listen, error))) return false;
      if (arg == "--connect" && !(connect = ParseEndpoint(value, options.connect, error))) return false;
    } else if (arg == "--seed" || arg == "--exchanges" || arg == "--show") {
      char* end = nullptr;
      // A missing value becomes "", which the empty test below then refuses.
      const char* value = i + 1 < argc ? argv[++i] : "";
      unsigned long long number = strtoull(value, &end, 10);
      // A leading '-' is refused because strtoull would accept it and negate the result. Trailing
      // characters are caught through `end`. --exchanges and --show are capped at 100000000 so the
      // value fits a long, while --seed takes any unsigned long long.
      if (*value == '\0' || *value == '-' || *end != '\0' || (arg != "--seed" && number > 100000000ULL)) {
        error = arg + " needs a number";
        return false;
      }
      if (arg == "--seed") {
        options.seed = number;
      } else if (arg == "--show") {
        options.show = static_cast<long>(number);
      } else {
        options.exchanges = static_cast<long>(number);
      }
    } else if (arg == "all") {
      // "all" appends every scenario after any already named, so a name can appear twice and then
      // runs twice.
      for (const Scenario& s : AllScenarios()) options.scenarios.push_back(s.name);
    } else if (FindScenario(arg) != nullptr) {
      options.scenarios.push_back(arg);
    } else {
      // Any other word is an error, so a misspelled option is not taken for a scenario.
      error = "unknown scenario or option: " + arg;
      return false;
    }
  }
  // The camera choice is checked only once the whole line is read, since the options may come in
  // any order.
  if (!CheckCameraChoice(options, listen, connect, error)) return false;
  // A slave gets no default scenarios, which keeps CheckCameraChoice's slave rule meaningful only
  // for names given explicitly.
  if (options.scenarios.empty() && options.camera != "slave") {
    for (const Scenario& s : AllScenarios()) {
      if (s.byDefault) options.scenarios.push_back(s.name);
    }
  }
  return true;
}

void PrintUsage(FILE* out) {
  fprintf(out,
          "usage: camlink-sim [SCENARIO...] [--diagram FILE.svg] [--verbose] [--seal]\n"
          "                   [--seed N] [--exchanges N]\n"
          "       camlink-sim --camera slave --listen [ADDR:]PORT [--secret-file F] [--verbose]\n"
          "                   [--seal]\n"
          "       camlink-sim --camera master --connect ADDR:PORT [--secret-file F] [SCENARIO...]\n"
          "                   [--diagram FILE.svg] [--seal]\n"
          "\n"
          "Runs two simulated cameras, a master and a slave, each a process loading\n"
          "libcamlink, linked by a socket that carries their exchanged files; plays\n"
          "the host application on both and checks every step.\n"
          "\n"
          "Scenarios (default: 3d syncpb; \"all\" runs every one):\n");
  // Each scenario name is padded to 15 columns so the titles line up.
  for (const Scenario& s : AllScenarios()) fprintf(out, "  %-15s %s\n", s.name, s.title);
  fprintf(out,
          "\n"
          "  --diagram FILE  also write the run as a sequence diagram (SVG)\n"
          "  --verbose       show every library log line, not only warnings and errors\n"
          "  --seal          both cameras seal every file they write and refuse files\n"
          "                  without a valid seal (LK_SEAL=1; give it to both programs)\n"
          "  --seed N        chaos: the seed of every fault and choice (default 1)\n"
          "  --exchanges N   chaos: how many exchanges to run (default 300)\n"
          "  --show N        chaos: show the first N exchanges in full (default 6)\n"
          "\n"
          "One camera per program, for two machines: the slave listens on ADDR:PORT\n"
          "(a bare PORT: the loopback only) and starts a fresh slave camera for each\n"
          "scenario; the master connects there, drives the scenarios and gives the\n"
          "verdict. Both print their part of the run. The two prove a shared secret\n"
          "to each other without sending it: the slave prints a new one at start on\n"
          "standard error (only where no one else may read it), or reads it from\n"
          "--secret-file F (a regular file of yours that only you may read, not a\n"
          "symbolic link, of 32 to 256 letters or digits); the master reads it from\n"
          "--secret-file F or from the variable CAMLINK_SIM_SECRET.\n"
          "\n"
          "Exit status: 0 when every step gave its expected result, 1 otherwise, 2 for\n"
          "a bad command line.\n");
}

}  // namespace camsim
