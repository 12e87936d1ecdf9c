// camlink-sim: two simulated cameras, a master and a slave, each a process
// of its own that loads libcamlink; the simulator plays the host application
// on both, carries their files over a socket and checks every step. With
// --camera, one camera per program: the slave on one machine, the master
// and the checking on another, the two linked over the network.
//
// Its parts, a folder each: cameras/ (the camera processes), host/ (the host
// application inside each camera), transport/ (the wire and the carrying of
// files), scenarios/ (what is checked, step by step), chaos/ (the long run
// over a hostile transport), transcript/ (the transcript and the diagram),
// remote/ (two programs on two machines). The command line is options.h.

#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "cameras/camera_process.h"
#include "cameras/interrupt.h"
#include "cameras/temp_dir.h"
#include "chaos/chaos_run.h"
#include "options.h"
#include "remote/remote_link.h"
#include "remote/remote_master.h"
#include "remote/run_secret.h"
#include "remote/slave_program.h"
#include "scenarios/scenarios.h"
#include "scenarios/session.h"
#include "transcript/svg_diagram.h"
#include "transcript/transcript.h"

namespace camsim {
namespace {

const int kQuitGraceMs = 5000;

void Fail(Transcript& transcript, const std::string& what, const std::string& why) {
  Entry e{Entry::kStep};
  e.atNs = NowNs();
  e.camera = "sim";
  e.title = what;
  e.result = "failed";
  e.detail = why;
  e.pass = false;
  transcript.Add(e);
}

// Runs one scenario on a fresh pair of cameras and removes everything they
// left behind.
void RunScenario(const Scenario& scenario, const Options& options, const std::string& secret,
                 Transcript& transcript) {
  Entry header{Entry::kScenario};
  header.atNs = NowNs();
  header.title = scenario.title;
  transcript.Add(header);

  TempDir dir;
  std::string error;
  if (!dir.Create("camlink-sim", error)) {
    Fail(transcript, "exchange directories", error);
    return;
  }
  CameraProcess master, slave;
  master.name = "master";
  slave.name = "slave";
  master.dir = dir.Sub("master");
  slave.dir = dir.Sub("slave");
  RoleVariable masterRole{scenario.syncRoles ? "MODESYNC" : "MODE3D", "1"};
  RoleVariable slaveRole{scenario.syncRoles ? "MODESYNC" : "MODE3D", "2"};
  bool remote = options.camera == "master";
  if (master.dir.empty() || slave.dir.empty() ||
      !(remote ? LaunchWithRemoteSlave(options.connect, secret, scenario.syncRoles, masterRole,
                                       options.verboseLog, master, slave, error)
               : LaunchCameras(masterRole, slaveRole, options.verboseLog, master, slave, error))) {
    Fail(transcript, "starting the cameras", error.empty() ? "no exchange directories" : error);
    return;
  }

  Session session(transcript, master, slave);
  bool orderly = true;
  try {
    scenario.run(session);
  } catch (const std::exception& e) {
    Fail(transcript, std::string("scenario ") + scenario.name + " stopped", e.what());
    orderly = false;
  }
  // A camera still busy with a wait, or one that stopped answering, is killed.
  int grace = orderly && !session.HasOpenWaits() ? kQuitGraceMs : 0;
  for (CameraProcess* camera : {&master, &slave}) {
    std::string name = camera->name;
    int status = StopCamera(*camera, grace);
    if (grace > 0 && status != 0) {
      Fail(transcript, "the " + name + " camera's end", "exit status " + std::to_string(status));
    }
  }
}

int Main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) {
    fprintf(stderr, "camlink-sim: %s\n\n", error.c_str());
    PrintUsage(stderr);
    return 2;
  }
  if (options.help) {
    PrintUsage(stdout);
    return 0;
  }
  ChaosConfig().seed = options.seed;
  ChaosConfig().exchanges = options.exchanges;
  ChaosConfig().shown = options.show;
  ChaosConfig().sealed = options.seal;
  // The cameras take the seal from the environment they inherit.
  if (options.seal) {
    setenv("LK_SEAL", "1", 1);
  } else {
    unsetenv("LK_SEAL");
  }
  InstallInterruptHandler();
  if (options.camera == "slave") return RunSlaveProgram(options);
  std::string secret;
  if (options.camera == "master" && !MasterSecret(options.secretFile, secret, error)) {
    fprintf(stderr, "camlink-sim: %s\n", error.c_str());
    return 2;
  }
  if (options.seal) printf("Both cameras seal their files (LK_SEAL=1).\n");
  Transcript transcript(stdout, NowNs());
  for (const std::string& name : options.scenarios) {
    if (Interrupted()) break;
    RunScenario(*FindScenario(name), options, secret, transcript);
  }
  if (Interrupted()) Fail(transcript, "the run", "interrupted");
  if (options.camera == "master") SayGoodbye(options.connect, secret, NetTimeouts());
  if (!options.diagramPath.empty() &&
      !WriteSvgDiagram(options.diagramPath, transcript.Entries(), error)) {
    Fail(transcript, "writing the diagram " + options.diagramPath, error);
  }
  transcript.PrintSummary();
  return transcript.Failed() == 0 ? 0 : 1;
}

}  // namespace
}  // namespace camsim

int main(int argc, char** argv) { return camsim::Main(argc, argv); }
