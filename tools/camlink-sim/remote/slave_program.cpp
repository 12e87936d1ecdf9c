#include "remote/slave_program.h"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <exception>
#include <memory>
#include <string>

#include "cameras/camera_process.h"
#include "cameras/interrupt.h"
#include "cameras/temp_dir.h"
#include "remote/master_gate.h"
#include "remote/remote_link.h"
#include "remote/run_secret.h"
#include "transcript/report_entry.h"
#include "transcript/transcript.h"

namespace camsim {
namespace {

const int kQuitGraceMs = 5000;
// Refused connections are told as one line per this interval at most: a
// flood of them cannot fill the disk the log is on.
const int64_t kRefusalLogNs = int64_t(10) * 1000000000;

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
  if (kind == "started") return;
  if (kind == "reply" || kind == "reaction") {
    Entry e = Note(std::string("slave  ") + (kind == "reaction" ? "<- " : "") +
                   record.Get("call") + " = " +
                   record.Get("code") + (record.Has("error") ? "  (" + record.Get("error") + ")" : ""));
    e.atNs = record.GetInt("at", NowNs());
    transcript.Add(e);
    return;
  }
  transcript.Add(EntryOfReport("slave", record));
}

// One scenario: a fresh camera in its own exchange directory, driven by the
// master until it says quit or goes away.
bool ServeScenario(const ScenarioStart& start, int listenFd, MasterGate& gate, const Options& options,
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
  bool started = dir.Create("camlink-sim-slave", error) && !(camera.dir = dir.Sub("slave")).empty();
  if (started) {
    gate.WhilePaused([&](const std::vector<int>& held) {
      std::vector<int> closeInChild{controlFd, listenFd};
      closeInChild.insert(closeInChild.end(), held.begin(), held.end());
      started = LaunchCamera(role, "master", start.linkFd, closeInChild, options.verboseLog, camera, error);
    });
  }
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
  if (end == RelayEnd::kQuit) SendCameraEnd(controlFd, status);
  close(controlFd);
  return end == RelayEnd::kQuit && status == 0;
}

// Whether others than this user may read what is written to `fd`: a file
// or named pipe open to its group or to everyone. A terminal, a pipe or a
// socket of this process is not.
bool OthersMayRead(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) return true;
  bool stored = S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode);
  return stored && (st.st_mode & (S_IRGRP | S_IROTH)) != 0;
}

// Prints the run's refusals since the last line, when the interval has
// passed (or at the end, `last`).
void TellRefusals(MasterGate& gate, int64_t& toldAt, bool last) {
  if (!last && SteadyNs() - toldAt < kRefusalLogNs) return;
  RefusalTally tally = gate.TakeRefusals();
  if (tally.total == 0) return;
  toldAt = SteadyNs();
  fprintf(stderr, "camlink-sim: slave camera: %s\n", TerminalSafe(RefusalSummary(tally)).c_str());
}

// The secret a master must prove: from the file given, or made now and told
// on standard error, only where no one else may read it.
bool SlaveSecret(const Options& options, std::string& secret, std::string& error) {
  if (!options.secretFile.empty()) return ReadSecretFile(options.secretFile, secret, error);
  if (OthersMayRead(STDERR_FILENO)) {
    error = "the slave's new secret is not printed on a standard error that others may read (a file open to "
            "them): give --secret-file F, or send standard error to a terminal or a file only you may read";
    return false;
  }
  if (!NewSecret(secret, error)) return false;
  fprintf(stderr, "slave camera: secret %s (give it to the master: CAMLINK_SIM_SECRET or --secret-file)\n",
          secret.c_str());
  fflush(stderr);
  return true;
}

}  // namespace

int RunSlaveProgram(const Options& options) {
  std::string error, secret;
  if (!SlaveSecret(options, secret, error)) {
    fprintf(stderr, "camlink-sim: %s\n", error.c_str());
    return 1;
  }
  int listenFd = ListenOn(options.listen, error);
  if (listenFd < 0) {
    fprintf(stderr, "camlink-sim: %s\n", error.c_str());
    return 1;
  }
  NetTimeouts timeouts;
  MasterGate gate(listenFd, secret, timeouts);
  if (!gate.Start(error)) {
    fprintf(stderr, "camlink-sim: %s\n", error.c_str());
    close(listenFd);
    return 1;
  }
  printf("slave camera: listening on %s (port %d)\n", EndpointText(options.listen).c_str(),
         BoundPort(listenFd));
  fflush(stdout);
  // The slave's part is printed as it happens and kept nowhere: a long run,
  // or one flooded with files, stays within its memory.
  Transcript transcript(stdout, NowNs());
  transcript.KeepEntries(false);
  int served = 0;
  bool clean = true;
  int64_t waitingSince = SteadyNs();
  int64_t refusalsToldAt = SteadyNs() - kRefusalLogNs;
  for (;;) {
    ScenarioStart start;
    // Refusals do not restart the wait for a master.
    int left = static_cast<int>(std::max<int64_t>(0, timeouts.masterArriveMs - (SteadyNs() - waitingSince) / 1000000));
    MasterAsks asks = Interrupted() ? MasterAsks::kNobody : gate.Next(std::min(left, 1000), start, error);
    TellRefusals(gate, refusalsToldAt, false);
    if (Interrupted()) {
      fprintf(stderr, "camlink-sim: slave camera: interrupted\n");
      if (asks == MasterAsks::kScenario) {
        close(start.controlFd);
        close(start.linkFd);
      }
      clean = false;
      break;
    }
    if (asks == MasterAsks::kGoodbye) break;
    if (asks == MasterAsks::kNobody) {
      if (left > 1000) continue;
      fprintf(stderr, "camlink-sim: slave camera: no master came within %d s\n", timeouts.masterArriveMs / 1000);
      clean = false;
      break;
    }
    // From here on this program's times are on the master's clock.
    if (!AdjustClockNs(start.clockDeltaNs)) {
      transcript.Add(Note("the master's clock is too far away: its scenario is refused"));
      close(start.controlFd);
      close(start.linkFd);
      clean = false;
      continue;
    }
    try {
      if (!ServeScenario(start, listenFd, gate, options, timeouts, transcript)) clean = false;
    } catch (const std::exception& e) {
      // Nothing from the network may end the program: the scenario ends.
      transcript.Add(Note(std::string("the scenario ended on an error: ") + e.what()));
      clean = false;
    }
    ++served;
    waitingSince = SteadyNs();
  }
  gate.Stop();
  TellRefusals(gate, refusalsToldAt, true);
  close(listenFd);
  printf("\nslave camera: %d scenario%s served%s; the master gives the verdict\n", served,
         served == 1 ? "" : "s", clean ? "" : ", not all of them to their end");
  return clean ? 0 : 1;
}

}  // namespace camsim
