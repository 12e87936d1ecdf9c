// Every reader of an exchanged file against a path it cannot read: nothing
// there, a file it has no permission to read, a directory, or a symbolic link
// that someone planted in the exchange directory. Each fails with
// its failure result and the open error under its own name, touches none of
// its outputs and leaves the manager as it was.

#include <ctype.h>
#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "hostsim/clip_library.h"
#include "link/link_mgr_access.h"
#include "support/bytes.h"
#include "support/fake_poll_clock.h"
#include "support/file_access.h"
#include "support/link_test.h"

namespace camlink_test {
namespace {

// Four ways the reader's path cannot be read, each set up in FailsCleanly: kMissing creates
// nothing, kNoPermission makes a file it cannot read, kDirectory makes a directory, and
// kSymbolicLink plants a link to a readable file.
enum class Unreadable { kMissing, kNoPermission, kDirectory, kSymbolicLink };

// Gives the second half of each test name in ReaderName, so reader 0 with kDirectory is named
// "RequestCmd_Directory".
const char* Describe(Unreadable how) {
  switch (how) {
    case Unreadable::kMissing: return "Missing";
    case Unreadable::kNoPermission: return "NoPermission";
    case Unreadable::kDirectory: return "Directory";
    case Unreadable::kSymbolicLink: return "SymbolicLink";
  }
  // Reached only by a value outside the four enumerators.
  return "";
}

// A byte that the outputs are filled with before a read.
const unsigned char kUntouched = 0x5A;

// The slave's library the clip readers search, with a shot that would pass
// the single-clip check.
struct ReaderInputs {
  // The two cards are built before roots, which is declared after them and takes their addresses.
  // A copy of ReaderInputs would keep pointing at the original's cards.
  hostsim::SimCard card0{0};
  hostsim::SimCard card1{1};
  hostsim::SimShotManager shots;
  hostsim::SimShot* shot;
  // The root list handed to the readers that search both cards, GetSlaveShotList and
  // GetSlaveDelClip.
  q7_middle_clip_manager::CRoot* roots[2] = {&card0, &card1};

  // One shot holding clip A001 of card0. shot points into shots, so it stays valid only as long as
  // this object lives.
  ReaderInputs() { shot = &shots.NewShot().Add(card0.AddClip("A001", 100)); }
};

class ReaderFaults : public LinkTest,
                     public ::testing::WithParamInterface<std::tuple<size_t, Unreadable>> {
 public:
  // Each test gets its own fixture, so every case starts with fresh cards and shots. The
  // capture-free reader lambdas reach them through their ReaderFaults& argument.
  ReaderInputs in;
};

// One reader: the role it reads in, the file it reads (in the exchange
// directory), and a call that reads it and checks the outputs untouched.
struct Reader {
  // The name whose error log line is counted, with the path and openError, in FailsCleanly.
  const char* function;
  // Picks which Become call FailsCleanly makes before the path is set up.
  LK_MACHINE_ID role;
  // A name under the exchange directory. Its part before the first '.' is the type written into
  // the symlinked file.
  const char* file;
  int failure;  // the result that reports the unreadable file
  // Readers that build their own path ignore the string they are given, but the same name has been
  // made unreadable under Path().
  std::function<int(ReaderFaults&, std::string& path)> read;
  // How its open error ends.
  const char* openError = " open err";
};

// The lambdas capture nothing, so they reach the singleton through this free function.
CLinkMgr& Mgr() { return *CLinkMgr::GetInstance(); }

// Built once on first use. INSTANTIATE_TEST_SUITE_P calls Readers().size() at registration, and
// the index in each parameter selects an entry, so the order of entries fixes the test names.
const std::vector<Reader>& Readers() {
  static const std::vector<Reader> readers = {
      {"RequestCmd", LK_MACHINE_3D_SLAVE, "Cmd_Del", -1,
       [](ReaderFaults&, std::string& path) {
         LinkQueue q = Queue(LK_CMD_NONE);
         int result = Mgr().RequestCmd(&path[0], q);
         EXPECT_EQ(LinkMgrAccess::QueueSize(Mgr()), 0u);  // nothing queued
         return result;
       }},
      // The queued command stays unanswered: its wait runs out.
      {"RespCmd", LK_MACHINE_3D_MASTER, "Cmd_Del.cmp", -1,
       [](ReaderFaults&, std::string& path) {
         LinkQueue queued = Queue(LK_CMD_DEL);
         EXPECT_EQ(Mgr().SetCmdQueue(queued, ""), 0);
         LinkQueue q = Queue(LK_CMD_NONE);
         int result = Mgr().RespCmd(&path[0], q, 0);
         // Scoped to cover only the wait below, whose timeout is then logged exactly once.
         VirtualPollClock clock;
         EXPECT_EQ(Mgr().WaitCmdQueue(queued), -1);
         EXPECT_EQ(LogCount(hostsim::kWarn, "WaitCmdQueue", "Cmd_Del Timeout!"), 1);
         return result;
       }},
      {"GetExtCardInfo", LK_MACHINE_3D_SLAVE, "N_Q7Inf", -1,
       [](ReaderFaults&, std::string& path) {
         _CARD_INFO info[2];
         _CARD_STATUS status[2];
         // Every output byte is preset to kUntouched, so AllBytesAre shows that not one byte was
         // written by the failed read.
         memset(info, kUntouched, sizeof info);
         memset(status, kUntouched, sizeof status);
         int result = Mgr().GetExtCardInfo(&path[0], info, status);
         EXPECT_TRUE(AllBytesAre(info, sizeof info, kUntouched));
         EXPECT_TRUE(AllBytesAre(status, sizeof status, kUntouched));
         return result;
       }},
      {"GetExtCardStat", LK_MACHINE_3D_MASTER, "Cmd_Q7Stat.cmp", -1,
       [](ReaderFaults&, std::string& path) {
         _CARD_STATUS status[2];
         memset(status, kUntouched, sizeof status);
         int result = Mgr().GetExtCardStat(&path[0], status);
         EXPECT_TRUE(AllBytesAre(status, sizeof status, kUntouched));
         return result;
       }},
      {"ChkSlaveClip", LK_MACHINE_3D_SLAVE, "Cmd_ChkClip", -10,
       [](ReaderFaults& t, std::string&) { return Mgr().ChkSlaveClip(t.in.shot); }},
      {"GetSlaveShotList", LK_MACHINE_3D_SLAVE, "Cmd_PL", -1,
       [](ReaderFaults& t, std::string&) {
         // Starts with one shot, so a reader that cleared the list or appended to it would change
         // its size from 1.
         std::vector<CShot> shots(1, *t.in.shot);
         int result = Mgr().GetSlaveShotList(&t.in.shots, t.in.roots, &shots, LK_CMD_PL);
         EXPECT_EQ(shots.size(), 1u);
         return result;
       }},
      {"GetSlaveDelClip", LK_MACHINE_3D_SLAVE, "Cmd_Del", -1,
       [](ReaderFaults& t, std::string&) {
         CClip clip;
         LK_CMD_PARAM_TYPE param = LK_CMD_PARAM_2;
         int result = Mgr().GetSlaveDelClip(t.in.roots, clip, param);
         EXPECT_EQ(hostsim::BodyOf(clip), nullptr);
         EXPECT_EQ(param, LK_CMD_PARAM_2);
         return result;
       }},
      // The list is emptied before the file is opened.
      {"GetSlaveSalvageClip", LK_MACHINE_3D_SLAVE, "Cmd_Svg", -1,
       [](ReaderFaults&, std::string&) {
         // Starts non-empty, so the check that it is empty shows the emptying happened even though
         // the open failed. value and param must still keep their presets.
         std::vector<std::pair<unsigned long, std::string>> clips{{1, "OLD"}};
         unsigned long value = 9;
         LK_CMD_PARAM_TYPE param = LK_CMD_PARAM_2;
         int result = Mgr().GetSlaveSalvageClip(clips, value, param);
         EXPECT_TRUE(clips.empty());
         EXPECT_EQ(value, 9UL);
         EXPECT_EQ(param, LK_CMD_PARAM_2);
         return result;
       }},
      {"GetSlaveClipCmdParam", LK_MACHINE_3D_SLAVE, "Cmd_Svg", -1,
       [](ReaderFaults&, std::string&) {
         LK_CMD_PARAM_TYPE param = LK_CMD_PARAM_2;
         int result = Mgr().GetSlaveClipCmdParam(LK_CMD_SVG, param);
         EXPECT_EQ(param, LK_CMD_PARAM_2);
         return result;
       }},
      {"GetSlaveShotInfo", LK_MACHINE_SYNCPB_SLAVE, "Cmd_ShotInf", -1,
       [](ReaderFaults&, std::string&) {
         int number = 42;
         int result = Mgr().GetSlaveShotInfo(number);
         EXPECT_EQ(number, 42);
         return result;
       }},
      {"GetShotInfoResp", LK_MACHINE_SYNCPB_MASTER, "Cmd_ShotInf.cmp", -1,
       [](ReaderFaults&, std::string& path) {
         SyncPbShotInfo info;
         memset(&info, kUntouched, sizeof info);
         int result = Mgr().GetShotInfoResp(path.c_str(), &info);
         EXPECT_TRUE(AllBytesAre(&info, sizeof info, kUntouched));
         return result;
       }},
      {"GetSlaveSeekPos", LK_MACHINE_SYNCPB_SLAVE, "Cmd_Seek", -1,
       [](ReaderFaults&, std::string&) {
         unsigned long first = 1;
         unsigned long second = 2;
         FromToInfo fromTo;
         memset(&fromTo, kUntouched, sizeof fromTo);
         int result = Mgr().GetSlaveSeekPos(first, second, &fromTo);
         EXPECT_EQ(first, 1UL);
         EXPECT_EQ(second, 2UL);
         EXPECT_TRUE(AllBytesAre(&fromTo, sizeof fromTo, kUntouched));
         return result;
       }},
      {"GetSeekInfoResp", LK_MACHINE_SYNCPB_MASTER, "Cmd_Seek.cmp", -1,
       [](ReaderFaults&, std::string& path) {
         unsigned long total = 1;
         unsigned long current = 2;
         int result = Mgr().GetSeekInfoResp(path.c_str(), total, current);
         EXPECT_EQ(total, 1UL);
         EXPECT_EQ(current, 2UL);
         return result;
       }},
      {"GetParamULong", LK_MACHINE_SYNCPB_SLAVE, "N_SlaveUp", -1,
       [](ReaderFaults&, std::string&) {
         unsigned long value = 3;
         int result = Mgr().GetParamULong(LK_NOTIFY_SLAVEUP, value);
         EXPECT_EQ(value, 3UL);
         return result;
       }},
      {"GetStrideTypeOfMaster", LK_MACHINE_SYNCPB_SLAVE, "N_StrideType", -1,
       [](ReaderFaults&, std::string&) {
         int stride = 4;
         int result = Mgr().GetStrideTypeOfMaster(stride);
         EXPECT_EQ(stride, 4);
         return result;
       },
       " open error"},
      {"GetShotUmidForSlave", LK_MACHINE_3D_SLAVE, "N_ShotUmid", -1,
       [](ReaderFaults&, std::string&) {
         std::string umid = "UMID";
         int number = 5;
         int result = Mgr().GetShotUmidForSlave(umid, number);
         EXPECT_EQ(umid, "UMID");
         EXPECT_EQ(number, 5);
         return result;
       },
       " open error"},
      {"GetMasterRecInfo", LK_MACHINE_3D_SLAVE, "N_RecInfo", -1,
       [](ReaderFaults&, std::string&) {
         std::string first = "A";
         std::string second = "B";
         int result = Mgr().GetMasterRecInfo(first, second);
         EXPECT_EQ(first, "A");
         EXPECT_EQ(second, "B");
         return result;
       },
       " open error"},
      // No change, and the settings handed over stay as they were.
      {"IsChangeBESetting", LK_MACHINE_3D_SLAVE, "N_BESetting", 0,
       [](ReaderFaults&, std::string&) {
         std::vector<std::string> settings(1, "OLD");
         bool changed = Mgr().IsChangeBESetting(settings);
         EXPECT_EQ(settings, std::vector<std::string>(1, "OLD"));
         // The bool result is mapped to 0 or 1. Here the failure value 0 means "no change" is what
         // an unreadable file must report.
         return changed ? 1 : 0;
       }},
  };
  return readers;
}

TEST_P(ReaderFaults, FailsCleanly) {
  // The tuple holds an index into Readers() and the kind of unreadable path.
  const Reader& r = Readers()[std::get<0>(GetParam())];
  Unreadable how = std::get<1>(GetParam());
  switch (r.role) {
    case LK_MACHINE_3D_MASTER: BecomeMaster3D(); break;
    case LK_MACHINE_3D_SLAVE: BecomeSlave3D(); break;
    case LK_MACHINE_SYNCPB_MASTER: BecomeSyncMaster(); break;
    case LK_MACHINE_SYNCPB_SLAVE: BecomeSyncSlave(); break;
    // Covers any role outside the four listed.
    default: BecomeNoRole(); break;
  }
  std::string path = Path(r.file);
  std::string why;
  // kMissing needs no setup, because the path is simply left absent.
  if (how == Unreadable::kNoPermission) {
    ASSERT_TRUE(MakeUnreadableFile(path, why)) << why;
  }
  if (how == Unreadable::kDirectory) {
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
  }
  // The link leads to a readable file of the file's own type; a reader that
  // followed it would take its lines and log the last one as invalid.
  const std::string secret = "LINKED-FILE-SECRET";
  if (how == Unreadable::kSymbolicLink) {
    std::string name = r.file;
    // For "Cmd_Del.cmp" this gives "Cmd_Del". For "Cmd_Del", find returns npos and substr keeps
    // the whole name.
    std::string type = name.substr(0, name.find('.'));
    // For Cmd_Del the target holds "[CMD] Cmd_Del", "[RESP] 0" and then the secret line, so a
    // reader that followed the link would parse it as its own type.
    WriteFile(Path("elsewhere"), "[CMD] " + type + "\n[RESP] 0\n" + secret + "\n");
    ASSERT_EQ(symlink(Path("elsewhere").c_str(), path.c_str()), 0);
  }
  int result;
  {
    // Scoped to the read alone, and ended before the checks run.
    PermissionBitsHold hold;
    result = r.read(*this, path);
  }
  EXPECT_EQ(result, r.failure);
  // Exactly one error line, for example "<dir>/Cmd_Del open err" logged under "RequestCmd",
  // whatever the kind of unreadable path.
  EXPECT_EQ(LogCount(hostsim::kError, r.function, path + r.openError), 1);
  // If the secret never appears in the log, the reader did not follow the link and read its lines.
  EXPECT_EQ(hostsim::SimLog::CountContaining(secret), 0);
}

// Test names may hold only letters, digits and '_', so any other character, such as one in a
// function name, becomes '_'.
std::string ReaderName(const ::testing::TestParamInfo<std::tuple<size_t, Unreadable>>& param) {
  std::string name = std::string(Readers()[std::get<0>(param.param)].function) + "_" +
                     Describe(std::get<1>(param.param));
  for (char& c : name) {
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

// Every reader is crossed with all four kinds: 18 readers give 72 tests.
INSTANTIATE_TEST_SUITE_P(Readers, ReaderFaults,
                         ::testing::Combine(::testing::Range<size_t>(0, Readers().size()),
                                            ::testing::Values(Unreadable::kMissing,
                                                              Unreadable::kNoPermission,
                                                              Unreadable::kDirectory,
                                                              Unreadable::kSymbolicLink)),
                         ReaderName);

}  // namespace
}  // namespace camlink_test
