// Every writer of an exchanged file against a directory it may not create
// files in, against a full disk and against a close that fails: it returns
// -1, logs why, leaves no part of its content in the file, and leaves the
// manager's state as its operation says (a command is not queued, an answered
// request leaves the queue, a card record stays stored, the stored play list
// stays as it was).

#include <ctype.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "camlink/link_if.h"
#include "command/file_writer.h"
#include "hostsim/clip_library.h"
#include "link/link_mgr_access.h"
#include "support/file_access.h"
#include "support/full_disk.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

using hostsim::SimShot;

// The records and clip library objects the writers are given.
struct WriterInputs {
  _CARD_INFO info[2];
  _CARD_STATUS status[2];
  hostsim::SimCard ext0{2};
  hostsim::SimCard ext1{3};
  SimShot shot;
  SimShot otherShot;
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

class WriterFaults : public WriterFixture, public ::testing::WithParamInterface<size_t> {};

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

void NoSetUp(WriterFixture&) {}

void NoChange(WriterFixture&, Fault) {}

void QueueIsEmpty(WriterFixture&, Fault) {
  EXPECT_EQ(LinkMgrAccess::QueueSize(*CLinkMgr::GetInstance()), 0u);
}

const std::vector<Writer>& Writers() {
  static const std::vector<Writer> writers = {
      {"SetCmdQueue", LK_MACHINE_3D_MASTER, "Cmd_Fmt", NoSetUp,
       [](WriterFixture&) {
         LinkQueue q = Queue(LK_CMD_FMT);
         return CLinkMgr::GetInstance()->SetCmdQueue(q, "[PARAM] 1");
       },
       "write err(", QueueIsEmpty, "tests/command/file_writer_test.cpp"},
      {"CreateCmdFile", LK_MACHINE_SYNCPB_MASTER, "Cmd_ShotInf", NoSetUp,
       [](WriterFixture&) {
         LinkQueue q = Queue(LK_CMD_SHOTINF);
         return CLinkMgr::GetInstance()->CreateCmdFile(q, "[PARAM] 5");
       },
       "Create CmdFile Err", QueueIsEmpty, "tests/command/file_writer_test.cpp"},
      // The answer to a queued delete request: a request whose answer could
      // not be written in full leaves the queue all the same; one whose answer
      // file could not even be opened stays.
      {"CreateRespFile", LK_MACHINE_3D_SLAVE, "Cmd_Del.cmp",
       [](WriterFixture& t) {
         WriteFile(t.At("request"), "[CMD] Cmd_Del\n");
         std::string path = t.At("request");
         LinkQueue q = Queue(LK_CMD_NONE);
         ASSERT_EQ(CLinkMgr::GetInstance()->RequestCmd(&path[0], q), 0);
         ASSERT_EQ(LinkMgrAccess::QueueSize(*CLinkMgr::GetInstance()), 1u);
       },
       [](WriterFixture&) { return CLinkIF().SetResp(LK_CMD_DEL, 0, LK_NO_RESPSUB); }, "write err(",
       [](WriterFixture&, Fault fault) {
         EXPECT_EQ(LinkMgrAccess::QueueSize(*CLinkMgr::GetInstance()),
                   fault == Fault::kDirectoryRefuses ? 1u : 0u);
       },
       "tests/command/file_writer_test.cpp"},
      // The text form, as the answers of the synchronized playback travel.
      {"CreateRespFile", LK_MACHINE_SYNCPB_SLAVE, "Cmd_Seek.cmp", NoSetUp,
       [](WriterFixture&) {
         return CLinkIF().SetResp(LK_CMD_SEEK, std::string("[PARAM] 3\n[SEEKINFO] 900 120\n"));
       },
       "write err(", QueueIsEmpty, nullptr},
      // A changed card record stays stored when it could not be sent: the
      // same record again is no change.
      {"ChangeMasterCardInfo", LK_MACHINE_3D_MASTER, "N_Q7Inf", NoSetUp,
       [](WriterFixture& t) {
         return CLinkMgr::GetInstance()->ChangeMasterCardInfo(0, t.in.info[0], t.in.status[0]);
       },
       "Write Err",
       [](WriterFixture& t, Fault) {
         CLinkMgr& mgr = *CLinkMgr::GetInstance();
         EXPECT_NE(mgr.GetCardInfoStr().find("[CARDID] CARD-0\n"), std::string::npos);
         EXPECT_EQ(mgr.ChangeMasterCardInfo(0, t.in.info[0], t.in.status[0]), -1);
         EXPECT_EQ(LogCount(hostsim::kInfo, "ChangeMasterCardInfo", "NOT Changed(0)"), 1);
       },
       "tests/card/card_tables_test.cpp"},
      {"ChangeMasterCardStat", LK_MACHINE_3D_MASTER, "N_Q7Stat",
       [](WriterFixture& t) {
         ASSERT_EQ(CLinkMgr::GetInstance()->ChangeMasterCardInfo(1, t.in.info[1], t.in.status[0]),
                   0);
       },
       [](WriterFixture& t) {
         return CLinkMgr::GetInstance()->ChangeMasterCardStat(1, t.in.status[1], false);
       },
       "Write Err",
       [](WriterFixture& t, Fault) {
         CLinkMgr& mgr = *CLinkMgr::GetInstance();
         EXPECT_EQ(mgr.GetCardStatStr(), "[PARAM] 1\n[CARDSTAT] 0 0 1 0 0 78 0 0\n");
         EXPECT_EQ(mgr.ChangeMasterCardStat(1, t.in.status[1], false), -1);  // stored
       },
       "tests/card/card_tables_test.cpp"},
      {"CreateMasterCardInfo", LK_MACHINE_3D_MASTER, "N_Q7Inf",
       [](WriterFixture& t) {
         ASSERT_EQ(CLinkMgr::GetInstance()->ChangeMasterCardInfo(0, t.in.info[0], t.in.status[0]),
                   0);
       },
       [](WriterFixture&) { return CLinkMgr::GetInstance()->CreateMasterCardInfo(); }, "Write Err",
       [](WriterFixture& t, Fault) {
         // The tables are as they were, and a later call sends them.
         CLinkMgr& mgr = *CLinkMgr::GetInstance();
         ASSERT_EQ(mgr.CreateMasterCardInfo(), 0);
         EXPECT_EQ(ReadFile(t.At("N_Q7Inf")), "[CMD] N_Q7Inf\n" + mgr.GetCardInfoStr() + "\n");
       },
       "tests/card/card_tables_test.cpp"},
      {"CreateRespFile", LK_MACHINE_3D_SLAVE, "Cmd_Q7Inf.cmp", NoSetUp,
       [](WriterFixture& t) {
         return CLinkMgr::GetInstance()->ChangeSlaveCardInfo(1, t.in.info[1], t.in.status[1]);
       },
       "write err(",
       [](WriterFixture& t, Fault) {
         CLinkMgr& mgr = *CLinkMgr::GetInstance();
         EXPECT_NE(mgr.GetCardInfoStr().find("[PARAM] 1\n[CARDID] CARD-1\n"), std::string::npos);
         EXPECT_EQ(mgr.ChangeSlaveCardInfo(1, t.in.info[1], t.in.status[1]), -1);
       },
       nullptr},
      {"CreateRespFile", LK_MACHINE_3D_SLAVE, "Cmd_Q7Stat.cmp",
       [](WriterFixture& t) {
         ASSERT_EQ(CLinkMgr::GetInstance()->ChangeSlaveCardInfo(0, t.in.info[0], t.in.status[0]),
                   0);
       },
       [](WriterFixture& t) {
         return CLinkMgr::GetInstance()->ChangeSlaveCardStat(0, t.in.status[1], false);
       },
       "write err(",
       [](WriterFixture& t, Fault) {
         EXPECT_EQ(CLinkMgr::GetInstance()->ChangeSlaveCardStat(0, t.in.status[1], false), -1);
       },
       "tests/card/card_tables_test.cpp"},
      {"SetMasterClip", LK_MACHINE_3D_MASTER, "Cmd_ChkClip", NoSetUp,
       [](WriterFixture& t) {
         return CLinkMgr::GetInstance()->SetMasterClip(LK_CMD_CHKCLIP, &t.in.shot);
       },
       "Write Err", NoChange, "tests/clip/play_list_test.cpp"},
      // The stored play list follows only a list that reached the file.
      {"SetMasterClipList", LK_MACHINE_3D_MASTER, "Cmd_PL",
       [](WriterFixture& t) { ASSERT_EQ(t.Publish({&t.in.shot}), 0); },
       [](WriterFixture& t) { return t.Publish({&t.in.otherShot}); }, "Write Err",
       [](WriterFixture& t, Fault) {
         EXPECT_FALSE(t.m_same);
         EXPECT_EQ(LinkMgrAccess::PlayListSize(*CLinkMgr::GetInstance()), 2u);
         ASSERT_EQ(t.Publish({&t.in.shot}), 0);
         EXPECT_TRUE(t.m_same);
       },
       "tests/clip/play_list_test.cpp"},
      {"SetDelClip", LK_MACHINE_3D_MASTER, "Cmd_Del", NoSetUp,
       [](WriterFixture& t) {
         return CLinkMgr::GetInstance()->SetDelClip(&t.in.clip, LK_CMD_PARAM_1);
       },
       "Write Err", NoChange, "tests/clip/clip_cmd_param_test.cpp"},
      {"SetSalvageClip", LK_MACHINE_3D_MASTER, "Cmd_Svg", NoSetUp,
       [](WriterFixture& t) {
         return CLinkMgr::GetInstance()->SetSalvageClip(&t.in.salvage, 5, LK_CMD_PARAM_2);
       },
       "Write Err", NoChange, "tests/clip/clip_cmd_param_test.cpp"},
      {"SetMasterSeekPos", LK_MACHINE_SYNCPB_MASTER, "Cmd_Seek", NoSetUp,
       [](WriterFixture&) {
         FromToInfo fromTo = {1, 2, 3, 4, 5};
         return CLinkMgr::GetInstance()->SetMasterSeekPos(10, 250, &fromTo);
       },
       "Write Err", NoChange, "tests/syncpb/seek_test.cpp"},
      {"SetParamULong", LK_MACHINE_SYNCPB_MASTER, "N_PBStat", NoSetUp,
       [](WriterFixture&) { return CLinkMgr::GetInstance()->SetParamULong(LK_NOTIFY_PBSTAT, 7); },
       "Write Err", NoChange, "tests/param/scalar_params_test.cpp"},
      {"SetStrideTypeOfMaster", LK_MACHINE_SYNCPB_MASTER, "N_StrideType", NoSetUp,
       [](WriterFixture&) { return CLinkMgr::GetInstance()->SetStrideTypeOfMaster(2); },
       "Write Error", NoChange, "tests/param/scalar_params_test.cpp", " open error"},
      {"SetShotUmidForSlave", LK_MACHINE_3D_MASTER, "N_ShotUmid", NoSetUp,
       [](WriterFixture&) { return CLinkMgr::GetInstance()->SetShotUmidForSlave("UMID01", 3); },
       "Write Error", NoChange, "tests/param/scalar_params_test.cpp", " open error"},
      {"SetMasterRecInfo", LK_MACHINE_3D_MASTER, "N_RecInfo", NoSetUp,
       [](WriterFixture&) { return CLinkMgr::GetInstance()->SetMasterRecInfo("REC1", "REC2"); },
       "Write Error", NoChange, "tests/param/scalar_params_test.cpp", " open error"},
      // No attempt that could not open the file is traced.
      {"SetBESetting", LK_MACHINE_3D_MASTER, "N_BESetting", NoSetUp,
       [](WriterFixture&) {
         std::string setting = "A,B";
         return CLinkMgr::GetInstance()->SetBESetting(setting);
       },
       "Write Err",
       [](WriterFixture&, Fault fault) {
         EXPECT_EQ(LogCount(hostsim::kTrace, "SetBESetting", "SetBESetting(-1)"),
                   fault == Fault::kDirectoryRefuses ? 0 : 1);
       },
       "tests/param/be_setting_test.cpp"},
  };
  return writers;
}

class DirectoryRefuses : public WriterFaults {};
class DiskFull : public WriterFaults {};

TEST_P(DirectoryRefuses, WriterReportsTheOpenError) {
  const Writer& w = Writers()[GetParam()];
  In(w.role);
  w.before(*this);
  std::string locked = At("locked");
  std::string why;
  ASSERT_TRUE(MakeUnwritableDirectory(locked, why)) << why;
  setenv("LK_FILE_DIR", locked.c_str(), 1);
  int result;
  {
    PermissionBitsHold hold;
    result = w.write(*this);
  }
  EXPECT_EQ(result, -1);
  EXPECT_EQ(LogCount(hostsim::kError, w.function, locked + "/" + w.file + w.openError), 1);
  EXPECT_FALSE(FileExists(locked + "/" + w.file));
  setenv("LK_FILE_DIR", Dir().c_str(), 1);
  w.after(*this, Fault::kDirectoryRefuses);
}

void ExpectWriteFailureLogged(const Writer& w) {
  std::string message = w.writeMessage;
  if (message.back() == '(') {
    EXPECT_EQ(hostsim::SimLog::CountContaining(LkLine(w.function, message)), 1);
  } else {
    EXPECT_EQ(LogCount(hostsim::kError, w.function, message), 1);
  }
}

TEST_P(DiskFull, WriterReportsTheFailedWrite) {
  const Writer& w = Writers()[GetParam()];
  In(w.role);
  w.before(*this);
  int result;
  {
    FullDisk full(4);
    result = w.write(*this);
  }
  EXPECT_EQ(result, -1);
  ExpectWriteFailureLogged(w);
  w.after(*this, Fault::kDiskFull);
}

// A close that reports a delayed write error, as a full disk behind a network
// file system does: the descriptor is gone all the same.
int CloseFailing(int fd) {
  close(fd);
  errno = EIO;
  return -1;
}

enum class WriteBreaks { kPartWay, kAtClose };

class WriteBreaksOff : public WriterFixture,
                       public ::testing::WithParamInterface<std::tuple<size_t, WriteBreaks>> {
 public:
  size_t WriterIndex() const { return std::get<0>(GetParam()); }
  WriteBreaks How() const { return std::get<1>(GetParam()); }
};

// Whatever part of the content reached the file is gone again: no reader can
// take it for a whole file.
TEST_P(WriteBreaksOff, NoPartOfTheContentStaysInTheFile) {
  const Writer& w = Writers()[WriterIndex()];
  In(w.role);
  w.before(*this);
  int result;
  if (How() == WriteBreaks::kPartWay) {
    FullDisk full(10);
    result = w.write(*this);
  } else {
    camlink::SetFileCloseForTest(CloseFailing);
    result = w.write(*this);
    camlink::SetFileCloseForTest(nullptr);
  }
  EXPECT_EQ(result, -1);
  ExpectWriteFailureLogged(w);
  ASSERT_TRUE(FileExists(At(w.file)));
  EXPECT_EQ(ReadFile(At(w.file)), "");
  w.after(*this, Fault::kDiskFull);
}

// The first 28 bytes of "[CMD] N_StrideType" and "[PARAM] 12" are a whole
// notification of stride type 1.
TEST_F(WriterFixture, PartOfAFailedNotificationIsNeverReadAsAValue) {
  BecomeSyncMaster();
  {
    FullDisk full(28);
    EXPECT_EQ(Mgr().SetStrideTypeOfMaster(12), -1);
  }
  BecomeSyncSlave();
  int stride = 7;
  EXPECT_EQ(Mgr().GetStrideTypeOfMaster(stride), -1);
  EXPECT_EQ(stride, 7);
}

std::string WriterName(const ::testing::TestParamInfo<size_t>& param) {
  const Writer& w = Writers()[param.param];
  std::string name = std::string(w.function) + "_" + w.file;
  for (char& c : name) {
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

std::vector<size_t> AllWriters() {
  std::vector<size_t> all;
  for (size_t i = 0; i < Writers().size(); ++i) all.push_back(i);
  return all;
}

// A full disk for the writers that no other test puts on one.
std::vector<size_t> WritersNotTestedOnAFullDisk() {
  std::vector<size_t> rest;
  for (size_t i = 0; i < Writers().size(); ++i) {
    if (Writers()[i].fullDiskTestedIn == nullptr) rest.push_back(i);
  }
  return rest;
}

INSTANTIATE_TEST_SUITE_P(Writers, DirectoryRefuses, ::testing::ValuesIn(AllWriters()), WriterName);
INSTANTIATE_TEST_SUITE_P(Writers, DiskFull, ::testing::ValuesIn(WritersNotTestedOnAFullDisk()),
                         WriterName);
INSTANTIATE_TEST_SUITE_P(
    Writers, WriteBreaksOff,
    ::testing::Combine(::testing::ValuesIn(AllWriters()),
                       ::testing::Values(WriteBreaks::kPartWay, WriteBreaks::kAtClose)),
    [](const ::testing::TestParamInfo<std::tuple<size_t, WriteBreaks>>& param) {
      return WriterName(::testing::TestParamInfo<size_t>(std::get<0>(param.param), 0)) +
             (std::get<1>(param.param) == WriteBreaks::kPartWay ? "_PartWay" : "_AtClose");
    });

}  // namespace
}  // namespace camlink_test
