/*
 * Builds, once, the table of every file writer the fault and thread tests run, and gives helpers
 * to name, list and check them. Each entry pairs a role, the written file, optional setup run
 * while the directory is writable, the write call, the message a failed write logs and a check of
 * the manager after the failure. The parameterized tests take indices into the table rather than
 * copies of entries, so WriterName and ExpectWriteFailureLogged look each entry up again in the
 * same static vector. ExpectWriteFailureLogged searches by prefix or counts exact log lines,
 * depending on how the expected message ends.
 */
#include "fault/writer_table.h"

#include <ctype.h>

#include "link/link_mgr_access.h"

namespace camlink_test {
namespace {

// Used as `before` by entries whose write needs no earlier state in the manager.
void NoSetUp(WriterFixture&) {}

// Used as `after` by entries that check nothing of the manager once the write has failed.
void NoChange(WriterFixture&, Fault) {}

// Checks that the failed write left no entry in the manager's queue, reading its size through
// LinkMgrAccess.
void QueueIsEmpty(WriterFixture&, Fault) {
  EXPECT_EQ(LinkMgrAccess::QueueSize(*CLinkMgr::GetInstance()), 0u);
}

}  // namespace

// The vector is a function-local static, so it is built on the first call and each later call
// returns the same object. Its entries list, in order: function, role, file, before, write,
// writeMessage, after, fullDiskTestedIn and an optional openError, which defaults to " open err".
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
      // not be written stays queued, as before the call, so the host can
      // answer it again.
      {"CreateRespFile", LK_MACHINE_3D_SLAVE, "Cmd_Del.cmp",
       [](WriterFixture& t) {
         // The request is handed in before the fault so that exactly one request is queued when
         // the answer is attempted.
         WriteFile(t.At("request"), "[CMD] Cmd_Del\n");
         std::string path = t.At("request");
         LinkQueue q = Queue(LK_CMD_NONE);
         // RequestCmd is given a pointer to a writable copy of the path, taken from the local
         // string. The assertions confirm the queue holds that single request before the write.
         ASSERT_EQ(CLinkMgr::GetInstance()->RequestCmd(&path[0], q), 0);
         ASSERT_EQ(LinkMgrAccess::QueueSize(*CLinkMgr::GetInstance()), 1u);
       },
       [](WriterFixture&) { return CLinkIF().SetResp(LK_CMD_DEL, 0, LK_NO_RESPSUB); }, "write err(",
       [](WriterFixture&, Fault) {
         // One entry, as after the setup: the request whose answer failed is still queued.
         EXPECT_EQ(LinkMgrAccess::QueueSize(*CLinkMgr::GetInstance()), 1u);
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
         // The failed send left CARD-0 in the stored card text. Repeating the identical call
         // therefore returns -1 and logs "NOT Changed(0)" exactly once.
         EXPECT_NE(mgr.GetCardInfoStr().find("[CARDID] CARD-0\n"), std::string::npos);
         EXPECT_EQ(mgr.ChangeMasterCardInfo(0, t.in.info[0], t.in.status[0]), -1);
         EXPECT_EQ(LogCount(hostsim::kInfo, "ChangeMasterCardInfo", "NOT Changed(0)"), 1);
       },
       "tests/card/card_tables_test.cpp"},
      {"ChangeMasterCardStat", LK_MACHINE_3D_MASTER, "N_Q7Stat",
       [](WriterFixture& t) {
         // Slot 1 is stored with status[0] first, so the write's status[1] is a real change.
         ASSERT_EQ(CLinkMgr::GetInstance()->ChangeMasterCardInfo(1, t.in.info[1], t.in.status[0]),
                   0);
       },
       [](WriterFixture& t) {
         return CLinkMgr::GetInstance()->ChangeMasterCardStat(1, t.in.status[1], false);
       },
       "Write Err",
       [](WriterFixture& t, Fault) {
         CLinkMgr& mgr = *CLinkMgr::GetInstance();
         // The total 78 comes from status[1] (77 + slot 1), so the stored status follows the
         // change even though the send failed. Sending the same status again returns -1.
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
         // With the fault gone, the same call succeeds and the file holds "[CMD] N_Q7Inf\n", the
         // current card text and a final newline.
         ASSERT_EQ(mgr.CreateMasterCardInfo(), 0);
         EXPECT_EQ(ReadFile(t.At("N_Q7Inf")), "[CMD] N_Q7Inf\n" + mgr.GetCardInfoStr() + "\n");
       },
       "tests/card/card_tables_test.cpp"},
      {"CreateRespFile", LK_MACHINE_3D_SLAVE, "Cmd_Q7Inf.cmp", NoSetUp,
       [](WriterFixture& t) {
         return CLinkMgr::GetInstance()->ChangeSlaveCardInfo(1, t.in.info[1], t.in.status[1]);
       },
       "write err(",
       // The slave's information has no call that sends the tables again: a
       // change that could not be sent is not kept, and the same report
       // again is a change, sent.
       [](WriterFixture& t, Fault) {
         CLinkMgr& mgr = *CLinkMgr::GetInstance();
         // No card text was kept, so the identical report counts as a change: it returns 0 and
         // writes [PARAM] 1 with CARD-1 into the answer file.
         EXPECT_EQ(mgr.GetCardInfoStr(), "");
         EXPECT_EQ(mgr.ChangeSlaveCardInfo(1, t.in.info[1], t.in.status[1]), 0);
         EXPECT_NE(ReadFile(t.At("Cmd_Q7Inf.cmp")).find("[PARAM] 1\n[CARDID] CARD-1\n"),
                   std::string::npos);
       },
       nullptr},
      {"CreateRespFile", LK_MACHINE_3D_SLAVE, "Cmd_Q7Stat.cmp",
       [](WriterFixture& t) {
         // Slot 0 is stored with status[0]; the write below then reports status[1] for it.
         ASSERT_EQ(CLinkMgr::GetInstance()->ChangeSlaveCardInfo(0, t.in.info[0], t.in.status[0]),
                   0);
       },
       [](WriterFixture& t) {
         return CLinkMgr::GetInstance()->ChangeSlaveCardStat(0, t.in.status[1], false);
       },
       "write err(",
       [](WriterFixture& t, Fault) {
         // The same status again returns -1, so the changed status was stored despite the failed
         // answer.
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
         // The failed publish of otherShot reports no sameness and leaves the size the setup's
         // publish of `shot` gave. Publishing `shot` again is reported as the same list.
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
         // The five FromToInfo fields are given the values 1 to 5.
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
         // The trace line is counted 0 times when the directory refuses the file and once on a
         // full disk.
         EXPECT_EQ(LogCount(hostsim::kTrace, "SetBESetting", "SetBESetting(-1)"),
                   fault == Fault::kDirectoryRefuses ? 0 : 1);
       },
       "tests/param/be_setting_test.cpp"},
  };
  return writers;
}

// Test names may hold only letters, digits and underscores, and must be unique. The function and
// file pairs in the table are distinct. Example: "CreateRespFile" and "Cmd_Del.cmp" give
// "CreateRespFile_Cmd_Del_cmp".
std::string WriterName(const ::testing::TestParamInfo<size_t>& param) {
  const Writer& w = Writers()[param.param];
  std::string name = std::string(w.function) + "_" + w.file;
  for (char& c : name) {
    // The cast keeps isalnum's argument non-negative for bytes above 0x7F.
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

void ExpectWriteFailureLogged(const Writer& w) {
  std::string message = w.writeMessage;
  // back() needs a non-empty message; every entry has one. "write err(" ends in '(' and is matched
  // as a prefix, since the system's error text follows it. "Write Err" is counted as an exact
  // error-level line.
  if (message.back() == '(') {
    EXPECT_EQ(hostsim::SimLog::CountContaining(LkLine(w.function, message)), 1);
  } else {
    EXPECT_EQ(LogCount(hostsim::kError, w.function, message), 1);
  }
}

// Indices 0 to size-1, one per entry, given to ValuesIn; WriterName and the tests map each back to
// its entry.
std::vector<size_t> AllWriters() {
  std::vector<size_t> all;
  for (size_t i = 0; i < Writers().size(); ++i) all.push_back(i);
  return all;
}

}  // namespace camlink_test
