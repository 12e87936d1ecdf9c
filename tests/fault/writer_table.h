#ifndef CAMLINK_TESTS_FAULT_WRITER_TABLE_H_
#define CAMLINK_TESTS_FAULT_WRITER_TABLE_H_

// Every writer of an exchanged file in one table: what it is called with, in
// which role, the file it writes, what it logs and what must hold of the
// manager after it failed. The fault tests and the kernel-object tests run
// each of them.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "camlink/link_if.h"
#include "hostsim/clip_library.h"
#include "support/link_test.h"

namespace camlink_test {

// The records and clip library objects the writers are given.
struct WriterInputs {
  _CARD_INFO info[2];
  _CARD_STATUS status[2];
  hostsim::SimCard ext0{2};
  hostsim::SimCard ext1{3};
  hostsim::SimShot shot;
  hostsim::SimShot otherShot;
  CClip clip;
  std::vector<std::pair<unsigned long, std::string>> salvage{{2, "R001"}, {3, "R002"}};

  WriterInputs() {
    for (int slot = 0; slot < 2; ++slot) {
      memset(&info[slot], 0, sizeof info[slot]);
      memset(&status[slot], 0, sizeof status[slot]);
      strcpy(info[slot].cardId, slot == 0 ? "CARD-0" : "CARD-1");
      info[slot].totalCap = 1000 + slot;
      status[slot].total = 77 + slot;
      status[slot].fmt = true;
    }
    shot.AddRight(ext0.AddClip("R001", 1500)).AddRight(ext1.AddClip("R002", 300));
    otherShot.AddRight(ext0.AddClip("R003", 42));
    ext0.FindClip("R001", clip);
  }
};

class WriterFixture : public LinkTest {
 public:
  CLinkMgr& In(LK_MACHINE_ID role) {
    switch (role) {
      case LK_MACHINE_3D_MASTER: BecomeMaster3D(); break;
      case LK_MACHINE_3D_SLAVE: BecomeSlave3D(); break;
      case LK_MACHINE_SYNCPB_MASTER: BecomeSyncMaster(); break;
      case LK_MACHINE_SYNCPB_SLAVE: BecomeSyncSlave(); break;
      default: BecomeNoRole(); break;
    }
    return Mgr();
  }
  std::string At(const std::string& name) const { return Path(name); }
  // Publishes shots as the play list; the result, with `same` in m_same.
  int Publish(std::vector<CShot*> shots) { return Mgr().SetMasterClipList(&shots, m_same); }

  WriterInputs in;
  bool m_same = false;
};

enum class Fault { kDirectoryRefuses, kDiskFull };

// One writer: what it is called with, in which role, what it logs and what
// must hold of the manager after it failed.
struct Writer {
  const char* function;  // the name it logs under
  LK_MACHINE_ID role;
  const char* file;  // the file it writes
  // State set up before the fault, with the directory still writable.
  std::function<void(WriterFixture&)> before;
  std::function<int(WriterFixture&)> write;
  // The message of a failed write (of a full disk); a prefix when it ends in
  // "(" (the system's error text follows).
  const char* writeMessage;
  // What must hold after the failure.
  std::function<void(WriterFixture&, Fault)> after;
  // The test that already checks this writer against a full disk, or null
  // when this file does.
  const char* fullDiskTestedIn;
  // How its open error ends.
  const char* openError = " open err";
};

const std::vector<Writer>& Writers();
std::string WriterName(const ::testing::TestParamInfo<size_t>& param);
std::vector<size_t> AllWriters();
// Expects the message of `w`'s failed write in the log, once.
void ExpectWriteFailureLogged(const Writer& w);

}  // namespace camlink_test

#endif  // CAMLINK_TESTS_FAULT_WRITER_TABLE_H_
