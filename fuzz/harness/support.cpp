/*
 * Shared plumbing for the harnesses. Violations go through one replaceable handler that by default
 * prints and aborts. Names are looked up in the harness table. Become() puts the manager in a role
 * through the role variables and then clears the host log. Input and seed files are written and
 * read whole, with EINTR retried. The slave's clip library is built lazily, once per process, from
 * the same clip table that the master's seed library uses.
 */
#include "harness/support.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "harness/harness.h"
#include "hostsim/sim_log.h"
#include "tests/support/role_env.h"

namespace camlink_fuzz {
namespace {

// The default handler: one line on stderr naming the source place, the harness and the failed
// expectation, then abort() so the fuzzer records a crash.
void AbortOnViolation(const char* harness, const char* file, int line, const char* what) {
  fprintf(stderr, "%s:%d: harness %s: violated: %s\n", file, line, harness, what);
  abort();
}

ViolationHandler g_handler = AbortOnViolation;

}  // namespace

void SetViolationHandler(ViolationHandler handler) {
  // Passing null restores the aborting default rather than leaving no handler.
  g_handler = handler != nullptr ? handler : AbortOnViolation;
}

void ReportViolation(const char* harness, const char* file, int line, const char* what) {
  g_handler(harness, file, line, what);
}

const Harness* FindHarness(const std::string& name) {
  // The table ends with a null-name sentinel and is scanned in order, so the first entry with a
  // matching name wins; an unknown name gives nullptr.
  for (const Harness* h = kHarnesses; h->name != nullptr; ++h) {
    if (name == h->name) return h;
  }
  return nullptr;
}

CLinkMgr& Become(LK_MACHINE_ID role) {
  const char* mode3d = nullptr;
  const char* modesync = nullptr;
  // Each of the four roles sets exactly one of the two variables to "1" (master) or "2" (slave)
  // and leaves the other null; any other role leaves both null.
  switch (role) {
    case LK_MACHINE_3D_MASTER: mode3d = "1"; break;
    case LK_MACHINE_3D_SLAVE: mode3d = "2"; break;
    case LK_MACHINE_SYNCPB_MASTER: modesync = "1"; break;
    case LK_MACHINE_SYNCPB_SLAVE: modesync = "2"; break;
    default: break;
  }
  camlink_test::SetRoleVariables(mode3d, modesync);
  CLinkMgr* mgr = CLinkMgr::GetInstance();
  if (mgr == nullptr) abort();  // no memory for the manager: nothing to fuzz
  // The role variables must be set before this call, since the machine id is read from the
  // environment here.
  mgr->SetMachineIdFromEnv();
  hostsim::SimLog::Clear();
  return *mgr;
}

std::string WriteInput(const std::string& path, const uint8_t* data, size_t size) {
  // O_TRUNC matters: a short input must not keep the tail of the previous, longer one at the same
  // path.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    perror(path.c_str());
    abort();
  }
  // write() may write only part; the loop advances past what was written. EINTR is retried, and a
  // zero-byte write is fatal so the loop cannot spin.
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      perror(path.c_str());
      abort();
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  close(fd);
  return path;
}

// A missing file gives the empty text; a read error part-way through ends the loop and returns
// what was read so far.
std::string ReadWhole(const std::string& path) {
  std::string content;
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return content;
  char buf[4096];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    content.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return content;
}

void AddSharedClips(hostsim::SimCard& card0, hostsim::SimCard& card1,
                    void (*add)(void* context, int shot, hostsim::SimClip& clip),
                    void* context) {
  // Five clips on two cards: shot 0 is A001 and A002, shot 1 is A003, shot 2 is B001 and B002; no
  // entry names a shot above 2.
  static const struct {
    int card;
    const char* name;
    unsigned long duration;
    int shot;
  } kClips[] = {{0, "A001", 1500, 0}, {0, "A002", 300, 0}, {0, "A003", 42, 1},
                {1, "B001", 1000, 2}, {1, "B002", 7, 2}};
  for (const auto& c : kClips) {
    // The clip is recorded on its card first, and the record is then handed on with its shot
    // number; the order of kClips is the order within each shot.
    add(context, c.shot, (c.card == 0 ? card0 : card1).AddClip(c.name, c.duration));
  }
}

SlaveLibrary::SlaveLibrary() {
  for (hostsim::SimShot*& s : shot) s = &shots.NewShot();
  AddSharedClips(card0, card1,
                 [](void* self, int s, hostsim::SimClip& clip) {
                   // The slave adds each clip to its own shot with Add(), where the master's
                   // library uses AddRight().
                   static_cast<SlaveLibrary*>(self)->shot[s]->Add(clip);
                 },
                 this);
}

SlaveLibrary& Slave() {
  // Built on the first call and never freed, so every harness and seed run in the process searches
  // the same library.
  static SlaveLibrary* library = new SlaveLibrary();  // lives as long as the process
  return *library;
}

}  // namespace camlink_fuzz
