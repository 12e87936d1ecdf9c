// Memory running out part way through an operation: for every point at which
// an operation allocates, the allocation fails there and at every later
// point. No exception leaves the library; the operation reports a failure (or
// completes, when what failed was not needed), and the manager keeps working
// once memory is back.

#include <gtest/gtest.h>
#include <stdio.h>

#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "camlink/link_if.h"
#include "camlink/link_mgr.h"
#include "failing_new.h"
#include "hostsim/clip_library.h"
#include "link/link_mgr_access.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

// One library call under test: the role it needs, a setup step run while memory is plentiful, and
// the call itself.
struct Operation {
  const char* name;
  LK_MACHINE_ID role;
  std::function<void(const std::string& dir)> prepare;  // with memory
  // Runs the operation; `memoryRunsOut` is called once its arguments are
  // ready, right before the library is called.
  std::function<int(const std::string& dir, const std::function<void()>& memoryRunsOut)> run;
};

// Shorthand for the manager returned by CLinkMgr::GetInstance; the same instance is returned on
// every call, so every operation below goes through it.
CLinkMgr& M() { return *CLinkMgr::GetInstance(); }

// Clips and shots of both cameras, built once with memory to spare: the
// master publishes R1 and R2 from the slave's cards (its slots 2 and 3), the
// slave holds them in one shot.
struct Library {
  hostsim::SimCard ext0{2};
  hostsim::SimCard ext1{3};
  hostsim::SimShot published;
  hostsim::SimCard card0{0};
  hostsim::SimCard card1{1};
  hostsim::SimShotManager shots;
  hostsim::SimShot slaveShot;
  q7_middle_clip_manager::CRoot* roots[2] = {&card0, &card1};

  // Clip names and durations (100 and 200) match the text files written by the GetSlaveShotList,
  // ChkSlaveClip and GetSlaveDelClip setups. The slave's clips go both into the single shot of
  // `shots` and into slaveShot, while `published` holds the clips on slots 2 and 3.
  Library() {
    published.AddRight(ext0.AddClip("RIGHT_EYE_CLIP_0001", 100))
        .AddRight(ext1.AddClip("RIGHT_EYE_CLIP_0002", 200));
    hostsim::SimClip& first = card0.AddClip("RIGHT_EYE_CLIP_0001", 100);
    hostsim::SimClip& second = card1.AddClip("RIGHT_EYE_CLIP_0002", 200);
    shots.NewShot().Add(first).Add(second);
    slaveShot.Add(first).Add(second);
  }
};

// Built on first use and never freed, so the clips outlive every test. The setups call Lib() so
// that building it, with all its allocations, happens while memory is plentiful and never inside a
// round where allocations fail.
Library& Lib() {
  static Library* library = new Library();
  return *library;
}

// Setup for operations that need neither files nor earlier manager state.
void NoPreparation(const std::string&) {}

const std::vector<Operation>& Operations() {
  typedef const std::function<void()>& Out;
  // Built once on first call; the test instantiation below takes both its parameter range and its
  // test names from this vector, so its order fixes each test's index.
  static const std::vector<Operation> ops = {
      {"SetCmdQueue", LK_MACHINE_3D_MASTER, NoPreparation,
       [](const std::string&, Out memoryRunsOut) {
         LinkQueue q = Queue(LK_CMD_FMT);
         std::string param = "[PARAM] 1";
         // Every argument is built before memory runs out, so the failing allocations are the
         // library's own and not the test's.
         memoryRunsOut();
         return M().SetCmdQueue(q, param);
       }},
      {"RespCmd", LK_MACHINE_3D_MASTER,
       [](const std::string& dir) {
         LinkQueue q = Queue(LK_CMD_DEL);
         // RespCmd needs a queued Cmd_Del to answer. A failing ASSERT here leaves only this void
         // lambda early, though the test is still marked failed.
         ASSERT_EQ(M().SetCmdQueue(q, ""), 0);
         WriteFile(dir + "/answer.cmp", "[CMD] Cmd_Del\n[RESP] 3\n");
       },
       [](const std::string& dir, Out memoryRunsOut) {
         std::string path = dir + "/answer.cmp";
         LinkQueue q = Queue(LK_CMD_NONE);
         memoryRunsOut();
         // &path[0] hands the library a char* into the string's own buffer.
         return M().RespCmd(&path[0], q, 0);
       }},
      {"RequestCmd", LK_MACHINE_3D_SLAVE,
       [](const std::string& dir) { WriteFile(dir + "/request", "[CMD] Cmd_Del\n"); },
       [](const std::string& dir, Out memoryRunsOut) {
         std::string path = dir + "/request";
         LinkQueue q = Queue(LK_CMD_NONE);
         memoryRunsOut();
         return M().RequestCmd(&path[0], q);
       }},
      {"SetResp", LK_MACHINE_3D_SLAVE, NoPreparation,
       [](const std::string&, Out memoryRunsOut) {
         std::string text = "[PARAM] 1\n[SEEKINFO] 900 120\n";
         // The facade is constructed before memory runs out, so its construction is never a
         // failure point.
         CLinkIF link;
         memoryRunsOut();
         return link.SetResp(LK_CMD_SEEK, std::move(text));
       }},
      {"ChangeMasterCardInfo", LK_MACHINE_3D_MASTER, NoPreparation,
       [](const std::string&, Out memoryRunsOut) {
         _CARD_INFO info = _CARD_INFO();
         _CARD_STATUS status = _CARD_STATUS();
         // Only fd is set; every other field of the record stays zero.
         info.fd = 1;
         memoryRunsOut();
         return M().ChangeMasterCardInfo(0, info, status);
       }},
      {"GetExtCardInfo", LK_MACHINE_3D_SLAVE,
       [](const std::string& dir) {
         WriteFile(dir + "/N_Q7Inf",
                   "[CMD] N_Q7Inf\n[PARAM] 0\n[CARDID] C1\n[CARDSTAT] 1 2 1 0 1 5 6 0\n");
       },
       [](const std::string& dir, Out memoryRunsOut) {
         std::string path = dir + "/N_Q7Inf";
         _CARD_INFO info[2];
         _CARD_STATUS status[2];
         memoryRunsOut();
         return M().GetExtCardInfo(&path[0], info, status);
       }},
      {"SetMasterClipList", LK_MACHINE_3D_MASTER, [](const std::string&) { Lib(); },
       [](const std::string&, Out memoryRunsOut) {
         // The vector of shot pointers is allocated here, while memory is plentiful.
         std::vector<CShot*> shots(1, &Lib().published);
         bool same = false;
         memoryRunsOut();
         return M().SetMasterClipList(&shots, same);
       }},
      {"GetSlaveShotList", LK_MACHINE_3D_SLAVE,
       [](const std::string& dir) {
         Lib();
         WriteFile(
             dir + "/Cmd_PL",
             "[CMD] Cmd_PL\n0 RIGHT_EYE_CLIP_0001 100\n1 RIGHT_EYE_CLIP_0002 200\n2 TOTAL 300");
       },
       [](const std::string&, Out memoryRunsOut) {
         std::vector<CShot> shots;
         // Room for four shots is reserved while memory is plentiful, so adding up to four shots
         // to the vector needs no further allocation.
         shots.reserve(4);
         memoryRunsOut();
         return M().GetSlaveShotList(&Lib().shots, Lib().roots, &shots, LK_CMD_PL);
       }},
      {"SetSlotQueue", LK_MACHINE_3D_MASTER, NoPreparation,
       [](const std::string&, Out memoryRunsOut) {
         char id[] = "CARD";
         memoryRunsOut();
         return M().SetSlotQueue(0, 1, id);
       }},
      {"SetSalvageClip", LK_MACHINE_3D_MASTER, NoPreparation,
       [](const std::string&, Out memoryRunsOut) {
         std::vector<std::pair<unsigned long, std::string>> clips{{2, "A_LONG_CLIP_NAME_0001"}};
         memoryRunsOut();
         return M().SetSalvageClip(&clips, 1, LK_CMD_PARAM_1);
       }},
      {"GetSlaveSalvageClip", LK_MACHINE_3D_SLAVE,
       [](const std::string& dir) {
         WriteFile(dir + "/Cmd_Svg", "[CMD] Cmd_Svg\n[PARAM] 1 0 A_LONG_CLIP_NAME_0001 1\n");
       },
       [](const std::string&, Out memoryRunsOut) {
         std::vector<std::pair<unsigned long, std::string>> clips;
         unsigned long value = 0;
         LK_CMD_PARAM_TYPE param = LK_CMD_PARAM_0;
         memoryRunsOut();
         return M().GetSlaveSalvageClip(clips, value, param);
       }},
      {"SetMasterSeekPos", LK_MACHINE_SYNCPB_MASTER, NoPreparation,
       [](const std::string&, Out memoryRunsOut) {
         memoryRunsOut();
         // Called with a null third argument.
         return M().SetMasterSeekPos(1, 2, nullptr);
       }},
      {"GetSeekInfoResp", LK_MACHINE_SYNCPB_MASTER,
       [](const std::string& dir) {
         WriteFile(dir + "/Cmd_Seek.cmp", "[CMD] Cmd_Seek\n[PARAM] 1\n[SEEKINFO] 900 120\n");
       },
       [](const std::string& dir, Out memoryRunsOut) {
         std::string path = dir + "/Cmd_Seek.cmp";
         unsigned long total = 0;
         unsigned long current = 0;
         memoryRunsOut();
         return M().GetSeekInfoResp(path.c_str(), total, current);
       }},
      {"SetParamULong", LK_MACHINE_SYNCPB_MASTER, NoPreparation,
       [](const std::string&, Out memoryRunsOut) {
         memoryRunsOut();
         return M().SetParamULong(LK_NOTIFY_PBSTAT, 5);
       }},
      {"GetShotUmidForSlave", LK_MACHINE_3D_SLAVE,
       [](const std::string& dir) {
         WriteFile(dir + "/N_ShotUmid", "[CMD] N_ShotUmid\n[PARAM] UMID_OF_A_SHOT_0001 3\n");
       },
       [](const std::string&, Out memoryRunsOut) {
         std::string umid;
         int number = 0;
         memoryRunsOut();
         return M().GetShotUmidForSlave(umid, number);
       }},
      {"IsChangeBESetting", LK_MACHINE_3D_SLAVE,
       [](const std::string& dir) {
         WriteFile(dir + "/N_BESetting",
                   "[CMD] N_BESetting\n[PARAM] GAMMA_SETTING_1,KNEE_SETTING_2\n");
       },
       [](const std::string&, Out memoryRunsOut) {
         std::vector<std::string> settings;
         memoryRunsOut();
         // The bool answer is mapped to 1 or 0 to fit the int that run returns.
         return M().IsChangeBESetting(settings) ? 1 : 0;
       }},
      {"ChangeSlaveCardStat", LK_MACHINE_3D_SLAVE, NoPreparation,
       [](const std::string&, Out memoryRunsOut) {
         _CARD_STATUS status = _CARD_STATUS();
         memoryRunsOut();
         return M().ChangeSlaveCardStat(1, status, true);
       }},
      {"GetExtCardStat", LK_MACHINE_3D_MASTER,
       [](const std::string& dir) {
         WriteFile(dir + "/Cmd_Q7Stat.cmp", "[CMD] Cmd_Q7Stat\n[PARAM] 1\n[CARDSTAT] 1 2 1 0 1 5 6 0\n");
       },
       [](const std::string& dir, Out memoryRunsOut) {
         std::string path = dir + "/Cmd_Q7Stat.cmp";
         _CARD_STATUS status[2];
         memoryRunsOut();
         return M().GetExtCardStat(&path[0], status);
       }},
      {"ChkSlaveClip", LK_MACHINE_3D_SLAVE,
       [](const std::string& dir) {
         Lib();
         WriteFile(dir + "/Cmd_ChkClip", "[CMD] Cmd_ChkClip\n1 RIGHT_EYE_CLIP_0002 200\n2 TOTAL 200");
       },
       [](const std::string&, Out memoryRunsOut) {
         memoryRunsOut();
         return M().ChkSlaveClip(&Lib().slaveShot);
       }},
      {"GetSlaveDelClip", LK_MACHINE_3D_SLAVE,
       [](const std::string& dir) {
         Lib();
         WriteFile(dir + "/Cmd_Del", "[CMD] Cmd_Del\n[PARAM] 0 RIGHT_EYE_CLIP_0001 100 1\n");
       },
       [](const std::string&, Out memoryRunsOut) {
         CClip clip;
         LK_CMD_PARAM_TYPE param = LK_CMD_PARAM_0;
         memoryRunsOut();
         return M().GetSlaveDelClip(Lib().roots, clip, param);
       }},
      {"SetMasterClip", LK_MACHINE_3D_MASTER, [](const std::string&) { Lib(); },
       [](const std::string&, Out memoryRunsOut) {
         memoryRunsOut();
         return M().SetMasterClip(LK_CMD_CHKCLIP, &Lib().published);
       }},
      {"GetSyncPbShotInfo", LK_MACHINE_SYNCPB_MASTER, [](const std::string&) { Lib(); },
       [](const std::string&, Out memoryRunsOut) {
         SyncPbShotInfo info = SyncPbShotInfo();
         memoryRunsOut();
         return M().GetSyncPbShotInfo(Lib().slaveShot, info);
       }},
      {"GetShotInfoResp", LK_MACHINE_SYNCPB_MASTER,
       [](const std::string& dir) {
         WriteFile(dir + "/Cmd_ShotInf.cmp",
                   "[CMD] Cmd_ShotInf\n[PARAM] 5\n[SHOTINFO] 1 2 3 4 300 3 33554556 0 2\n");
       },
       [](const std::string& dir, Out memoryRunsOut) {
         std::string path = dir + "/Cmd_ShotInf.cmp";
         SyncPbShotInfo info = SyncPbShotInfo();
         memoryRunsOut();
         return M().GetShotInfoResp(path.c_str(), &info);
       }},
      {"GetSlaveSeekPos", LK_MACHINE_SYNCPB_SLAVE,
       [](const std::string& dir) {
         WriteFile(dir + "/Cmd_Seek", "[CMD] Cmd_Seek\n[PARAM] 10 250\n[FROMTO] 1 2 3 4 5\n");
       },
       [](const std::string&, Out memoryRunsOut) {
         unsigned long first = 0;
         unsigned long second = 0;
         FromToInfo info = FromToInfo();
         memoryRunsOut();
         return M().GetSlaveSeekPos(first, second, &info);
       }},
      {"SetMasterRecInfo", LK_MACHINE_3D_MASTER, NoPreparation,
       [](const std::string&, Out memoryRunsOut) {
         std::string first = "RECORDING_INFO_FIRST";
         std::string second = "RECORDING_INFO_SECOND";
         memoryRunsOut();
         return M().SetMasterRecInfo(std::move(first), std::move(second));
       }},
      // Operations that hand back a text hand back the empty one.
      {"GetCmdFilePath", LK_MACHINE_3D_MASTER, NoPreparation,
       [](const std::string&, Out memoryRunsOut) {
         LinkQueue q = Queue(LK_CMD_SERVICELOG);
         memoryRunsOut();
         // The returned text's length stands in as the int result; the call under failing memory
         // is what is checked, not the size.
         return static_cast<int>(M().GetCmdFilePath(q).size());
       }},
      {"GetRespCmdFilePath", LK_MACHINE_3D_SLAVE, NoPreparation,
       [](const std::string&, Out memoryRunsOut) {
         LinkQueue q = Queue(LK_NOTIFY_REQQ7STAT);
         memoryRunsOut();
         return static_cast<int>(M().GetRespCmdFilePath(q).size());
       }},
      {"GetShotInfo", LK_MACHINE_SYNCPB_SLAVE, NoPreparation,
       [](const std::string&, Out memoryRunsOut) {
         SyncPbShotInfo info = {{1, 2, 3, 4}, 300, 3, 0x0200007CUL, 0, 2};
         memoryRunsOut();
         return static_cast<int>(M().GetShotInfo(info, 5).size());
       }},
      {"GetSeekInfo", LK_MACHINE_SYNCPB_SLAVE, NoPreparation,
       [](const std::string&, Out memoryRunsOut) {
         memoryRunsOut();
         return static_cast<int>(M().GetSeekInfo(3, 900, 120).size());
       }},
      {"GetCardInfoStr", LK_MACHINE_3D_MASTER,
       [](const std::string&) {
         _CARD_INFO info = _CARD_INFO();
         _CARD_STATUS status = _CARD_STATUS();
         info.fd = 1;
         // GetCardInfoStr reads the card record, so slot 0 is stored during setup, with memory
         // plentiful.
         ASSERT_EQ(M().ChangeMasterCardInfo(0, info, status), 0);
       },
       [](const std::string&, Out memoryRunsOut) {
         memoryRunsOut();
         return static_cast<int>(M().GetCardInfoStr().size());
       }},
  };
  return ops;
}

// The parameter is an index into Operations().
class OutOfMemory : public LinkTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(OutOfMemory, NoExceptionLeavesTheOperation) {
  const Operation& op = Operations()[GetParam()];
  // Round `granted` lets that many allocations succeed and fails every later one, starting at 0,
  // where the very first allocation fails.
  for (long granted = 0;; ++granted) {
    SCOPED_TRACE(std::string(op.name) + " with " + std::to_string(granted) +
                 " allocations granted");
    // Tearing down and setting up again gives each round a fresh fixture, so no state left by the
    // previous round's failure carries over.
    TearDown();
    SetUp();
    // 3D roles are chosen through MODE3D and synchronized-playback roles through MODESYNC, "1" for
    // master and "2" for slave; a null value leaves that variable absent.
    SetRole(op.role == LK_MACHINE_3D_MASTER  ? "1"
            : op.role == LK_MACHINE_3D_SLAVE ? "2"
                                             : nullptr,
            op.role == LK_MACHINE_SYNCPB_MASTER  ? "1"
            : op.role == LK_MACHINE_SYNCPB_SLAVE ? "2"
                                                 : nullptr);
    // Setup runs before failures are armed, so whatever it allocates always succeeds.
    op.prepare(Dir());
    std::string escaped;
    long made = 0;
    try {
      // The callback arms the failures only once run has built its arguments, right before the
      // library call.
      op.run(Dir(), [granted] { FailAllocationsAfter(granted); });
    } catch (const std::exception& e) {
      escaped = e.what();
    } catch (...) {
      escaped = "an exception of another type";
    }
    // The count is read before failures are switched off, since -1 on the next line stops them.
    made = AllocationsMade();
    FailAllocationsAfter(-1);
    EXPECT_EQ(escaped, "") << "an exception left the library";
    // With memory back the manager answers again, neither of its mutexes
    // left held (a held one would hang these calls).
    LinkQueue q = Queue(LK_CMD_CHKSUM);
    // A Cmd_Chksum queue was never queued here, so deleting it must report -1; ClearQueue and
    // ClearCardInfo(0) must still complete.
    EXPECT_EQ(M().DeleteCmdQueue(q), -1);
    M().ClearQueue();
    EXPECT_EQ(M().ClearCardInfo(0), 0);
    // Once the operation makes no more allocations than were granted, none failed, and later
    // rounds would only repeat this one. For example, with 3 allocations, rounds 0 to 2 each meet
    // a failure and round 3 (made 3) ends the loop.
    if (made <= granted) break;  // the operation never met a failing allocation
  }
}

// One test per operation, named after that operation.
INSTANTIATE_TEST_SUITE_P(Operations, OutOfMemory, ::testing::Range<size_t>(0, Operations().size()),
                         [](const ::testing::TestParamInfo<size_t>& param) {
                           return std::string(Operations()[param.param].name);
                         });

// A card event that cannot be kept for lack of memory changes nothing: the
// play list, the pending events, the card identifiers and the presence flags
// stay as they were.
class SlotEventOutOfMemory : public LinkTest {};

TEST_F(SlotEventOutOfMemory, AnEventThatCannotBeKeptChangesNothing) {
  struct Case {
    const char* what;
    unsigned short earlierKind;  // the event pending before
    unsigned short kind;         // the event that cannot be kept
    std::string pending;         // what GetSlotQueue hands out afterwards
    bool present;                // slot 0's presence flag afterwards
  };
  // In the first case an eject is pending, so after the failed load only "E0" is handed out and
  // slot 0 stays absent; in the second a load without an identifier is pending, so "L0:" comes out
  // with an empty identifier.
  const Case cases[] = {
      {"load after an eject", 0, 1, "E0", false},
      {"eject after a load", 1, 0, "L0:", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    BecomeMaster3D();
    // The earlier event carries no identifier.
    ASSERT_EQ(M().SetSlotQueue(0, c.earlierKind, nullptr), 0);
    PlayClipInfo clip = {0, "A001", 100};
    // A play list entry is added so the test can show that the failed event leaves the play list
    // at one entry.
    LinkMgrAccess::AddToPlayList(M(), clip);
    char id[] = "NEW";
    int result;
    {
      // The other kind's queue has never held an event: keeping one needs memory.
      FailingAllocations noMemory;
      result = M().SetSlotQueue(0, c.kind, id);
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(LinkMgrAccess::PlayListSize(M()), 1u);
    EXPECT_EQ(M().IsExistCard(0), c.present);
    SlotLoadOrEject event = SlotLoadOrEject();
    ASSERT_EQ(M().GetSlotQueue(event), 0);
    // Events are written as "E" or "L" plus the slot number, and a load adds ":" and its
    // identifier, so both cases compare against one string.
    std::string taken = (event.kind == 0 ? "E" : "L") + std::to_string(event.slotNo);
    if (event.kind == 1) taken += ":" + std::string(event.cardId);
    EXPECT_EQ(taken, c.pending);
    // Exactly one event was pending, so a second take finds the queue empty.
    EXPECT_EQ(M().GetSlotQueue(event), -1);
    // A later load without an identifier hands out none: "NEW" was not kept.
    ASSERT_EQ(M().SetSlotQueue(0, 1, nullptr), 0);
    ASSERT_EQ(M().GetSlotLoadQueue(event), 0);
    EXPECT_STREQ(event.cardId, "");
  }
}

// A card text cut short by a lack of memory must not reach the other camera
// as if it were the whole card: whichever single allocation fails, a change
// reported as sent has sent exactly the text it sends with memory to spare.
struct CardChange {
  const char* name;
  LK_MACHINE_ID role;
  // The name of the card file the change writes in the test directory.
  const char* file;
  std::function<int()> run;  // both slots stored beforehand
};

// The record differs by slot, so the two slots' texts differ. snprintf cuts each word to fit its
// field, and totalCap is 1000 or 1001.
_CARD_INFO CardInfo(int slot) {
  _CARD_INFO info = _CARD_INFO();
  // Long words make the text grow through several allocations.
  snprintf(info.cardId, sizeof info.cardId, "CARD-%d-01234567", slot);
  snprintf(info.brand, sizeof info.brand, "BRAND-%d", slot);
  snprintf(info.model, sizeof info.model, "MODEL-%d", slot);
  info.totalCap = 1000 + slot;
  return info;
}

// Slot 0's record with one field changed.
_CARD_INFO ChangedInfo() {
  // fd differs from the record Prepare stored for slot 0, so the change is a real change.
  _CARD_INFO info = CardInfo(0);
  info.fd = 3;
  return info;
}

class CardTextOutOfMemory : public LinkTest, public ::testing::WithParamInterface<CardChange> {
 protected:
  // A fresh manager in the change's role with both slots stored, and no
  // card file left in the directory.
  void Prepare() {
    TearDown();
    SetUp();
    const CardChange& change = GetParam();
    // Every parameter uses a 3D role, so anything other than the 3D master is set up as the 3D
    // slave.
    bool master = change.role == LK_MACHINE_3D_MASTER;
    SetRole(master ? "1" : "2", nullptr);
    for (int slot = 0; slot < 2; ++slot) {
      _CARD_INFO info = CardInfo(slot);
      _CARD_STATUS status = _CARD_STATUS();
      // Slot 0's total is 7 and slot 1's is 8.
      status.total = 7 + slot;
      ASSERT_EQ(master ? M().ChangeMasterCardInfo(slot, info, status)
                       : M().ChangeSlaveCardInfo(slot, info, status),
                0);
    }
    // The card file is removed after both slots are stored, so a file present after run was
    // written by the change itself.
    remove(Path(change.file).c_str());
  }
};

TEST_P(CardTextOutOfMemory, AChangeReportedAsSentSentTheWholeText) {
  const CardChange& change = GetParam();
  Prepare();
  // A first run with memory to spare gives the reference text, which must carry "[PARAM] 1".
  ASSERT_EQ(change.run(), 0);
  const std::string whole = ReadFile(Path(change.file));
  ASSERT_NE(whole.find("[PARAM] 1"), std::string::npos);

  // Unlike the rounds above, only allocation number `failing` fails; every allocation before and
  // after it succeeds.
  for (long failing = 0;; ++failing) {
    SCOPED_TRACE(std::string(change.name) + " with allocation " + std::to_string(failing) +
                 " failing");
    Prepare();
    FailOnlyAllocation(failing);
    int result = change.run();
    long made = AllocationsMade();
    FailOnlyAllocation(-1);
    // A result of 0 counts as sent, so the file must match the reference exactly; any other result
    // must be -1.
    if (result == 0) {
      EXPECT_EQ(ReadFile(Path(change.file)), whole);
    } else {
      EXPECT_EQ(result, -1);
    }
    // When the run made no more than `failing` allocations, the chosen one was never reached. For
    // example, 5 allocations give failing 0 to 4 a failure, and failing 5 ends the loop.
    if (made <= failing) break;  // no allocation failed
  }
}

// Five card changes, each with its role and the file it writes: three on the master and two on the
// slave.
INSTANTIATE_TEST_SUITE_P(
    Changes, CardTextOutOfMemory,
    ::testing::Values(
        CardChange{"ChangeMasterCardInfo", LK_MACHINE_3D_MASTER, "N_Q7Inf",
                   [] {
                     _CARD_INFO changed = ChangedInfo();
                     _CARD_STATUS status = _CARD_STATUS();
                     return M().ChangeMasterCardInfo(0, changed, status);
                   }},
        CardChange{"ChangeMasterCardStat", LK_MACHINE_3D_MASTER, "N_Q7Stat",
                   [] {
                     _CARD_STATUS status = _CARD_STATUS();
                     return M().ChangeMasterCardStat(0, status, true);
                   }},
        CardChange{"CreateMasterCardInfo", LK_MACHINE_3D_MASTER, "N_Q7Inf",
                   [] { return M().CreateMasterCardInfo(); }},
        CardChange{"ChangeSlaveCardInfo", LK_MACHINE_3D_SLAVE, "Cmd_Q7Inf.cmp",
                   [] {
                     _CARD_INFO changed = ChangedInfo();
                     _CARD_STATUS status = _CARD_STATUS();
                     return M().ChangeSlaveCardInfo(0, changed, status);
                   }},
        CardChange{"ChangeSlaveCardStat", LK_MACHINE_3D_SLAVE, "Cmd_Q7Stat.cmp",
                   [] {
                     _CARD_STATUS status = _CARD_STATUS();
                     // The slave's status change is made for slot 1.
                     return M().ChangeSlaveCardStat(1, status, true);
                   }}),
    [](const ::testing::TestParamInfo<CardChange>& param) {
      return std::string(param.param.name);
    });

}  // namespace
}  // namespace camlink_test
