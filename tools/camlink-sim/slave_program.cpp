/*
 * Runs the slave end of a networked simulation. It listens for a master, and for each scenario the
 * master starts it launches a fresh slave camera in a temporary directory and relays control
 * messages between the master's connection and the camera until the master quits or goes away. The
 * slave's replies, reactions and reports go to a local transcript, created on the first scenario
 * served. The exit code is 0 only when no connection was refused, the loop ended on the master's
 * goodbye, and every scenario ended on quit with the camera stopping with status 0.
 */
#include "slave_program.h"

#include <stdio.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "camera_process.h"
#include "interrupt.h"
#include "remote_link.h"
#include "report_entry.h"
#include "temp_dir.h"
#include "transcript.h"

namespace camsim {
namespace {

// How long a camera told to quit may take to stop; a camera whose master went away is stopped with
// no grace.
const int kQuitGraceMs = 5000;

Entry Note(const std::string& text) {
  Entry e{Entry::kNote};
  e.atNs = NowNs();
  e.title = text;
  return e;
}

// The slave's own part of the transcript: what it was asked and answered,
// what arrived, what its library logged.
void Show(Transcript& transcript, const Record& record) {
  const std::string& kind = record.Kind();
  // Start reports only serve the master's session and are not shown here.
  if (kind == "started") return;
  if (kind == "reply" || kind == "reaction") {
    Entry e = Note(std::string("slave  ") + (kind == "reaction" ? "<- " : "") +
                   record.Get("call") + " = " +
                   record.Get("code") + (record.Has("error") ? "  (" + record.Get("error") + ")" : ""));
    // The camera's own time is used when it gave one, so the note sorts with the rest.
    e.atNs = record.GetInt("at", NowNs());
    transcript.Add(e);
    return;
  }
  transcript.Add(EntryOfReport("slave", record));
}

// One scenario: a fresh camera in its own exchange directory, driven by the
// master until it says quit or goes away.
bool ServeScenario(const ScenarioStart& start, int listenFd, const Options& options,
                   const NetTimeouts& timeouts, Transcript& transcript) {
  Entry header{Entry::kScenario};
  header.atNs = NowNs();
  header.title = std::string("slave camera, ") + (start.syncRoles ? "synchronized playback" : "3D mode");
  transcript.Add(header);

  int controlFd = start.controlFd;
  TempDir dir;
  std::string error;
  CameraProcess camera;
  camera.name = "slave";
  RoleVariable role{start.syncRoles ? "MODESYNC" : "MODE3D", "2"};
  // Each step of the && chain runs only when the one before it succeeded; an empty subdirectory
  // path fails without setting error, which the note below shows as no exchange directory.
  bool started = dir.Create("camlink-sim-slave", error) && !(camera.dir = dir.Sub("slave")).empty() &&
                 LaunchCamera(role, "master", start.linkFd, {controlFd, listenFd}, options.verboseLog,
                              camera, error);
  // The link descriptor is closed once the launch has been tried, whether or not it succeeded.
  close(start.linkFd);
  if (!started) {
    transcript.Add(Note("the slave camera cannot start: " + (error.empty() ? "no exchange directory" : error)));
    close(controlFd);
    return false;
  }
  std::string why;
  RelayEnd end = RelayControl(controlFd, camera.controlFd, timeouts,
                              [&transcript](const Record& r) { Show(transcript, r); }, why);
  transcript.Add(Note(why));
  int status = StopCamera(camera, end == RelayEnd::kQuit ? kQuitGraceMs : 0);
  // Only a master that asked to quit is told the camera's exit status.
  if (end == RelayEnd::kQuit) SendCameraEnd(controlFd, status);
  close(controlFd);
  return end == RelayEnd::kQuit && status == 0;
}

}  // namespace

int RunSlaveProgram(const Options& options) {
  std::string error;
  int listenFd = ListenOn(options.listen, error);
  if (listenFd < 0) {
    fprintf(stderr, "camlink-sim: %s\n", error.c_str());
    return 1;
  }
  printf("slave camera: listening on %s (port %d)\n", EndpointText(options.listen).c_str(),
         BoundPort(listenFd));
  fflush(stdout);
  NetTimeouts timeouts;
  std::unique_ptr<Transcript> transcript;
  int served = 0;
  bool clean = true;
  for (;;) {
    ScenarioStart start;
    // An interrupt that comes before the accept skips it altogether.
    MasterAsks asks = Interrupted() ? MasterAsks::kNobody : AcceptMaster(listenFd, timeouts, start, error);
    if (Interrupted()) {
      fprintf(stderr, "camlink-sim: slave camera: interrupted\n");
      // A scenario that was accepted but will not be served has its two descriptors closed.
      if (asks == MasterAsks::kScenario) {
        close(start.controlFd);
        close(start.linkFd);
      }
      clean = false;
      break;
    }
    if (asks == MasterAsks::kGoodbye) break;
    if (asks == MasterAsks::kNobody) {
      fprintf(stderr, "camlink-sim: slave camera: no master: %s\n", error.c_str());
      clean = false;
      break;
    }
    if (asks == MasterAsks::kRefused) {
      fprintf(stderr, "camlink-sim: slave camera: refused a connection: %s\n", error.c_str());
      clean = false;
      // A refused connection marks the run as not clean but keeps listening.
      continue;
    }
    // From here on this program's times are on the master's clock; nothing
    // runs on another thread yet.
    AdjustClockNs(start.clockDeltaNs);
    // The transcript starts with the first scenario served, after the clock adjustment, so its
    // start time is on the master's clock.
    if (!transcript) transcript.reset(new Transcript(stdout, NowNs()));
    if (!ServeScenario(start, listenFd, options, timeouts, *transcript)) clean = false;
    ++served;
  }
  close(listenFd);
  printf("\nslave camera: %d scenario%s served%s; the master gives the verdict\n", served,
         served == 1 ? "" : "s", clean ? "" : ", not all of them to their end");
  return clean ? 0 : 1;
}

}  // namespace camsim
