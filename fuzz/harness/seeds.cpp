// Seed inputs from the library's own writers: every file a reader is fuzzed
// on starts out as a file that the other camera really writes.

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "camlink/link_if.h"
#include "camlink/link_mgr.h"
#include "command/cmd_names.h"
#include "harness/harness.h"
#include "harness/support.h"

namespace camlink_fuzz {
namespace {

// The master's view of the slave's clips: the slave's cards are its slots 2
// and 3, and its shots carry them as right-eye clips.
struct MasterLibrary {
  hostsim::SimCard ext0{2};
  hostsim::SimCard ext1{3};
  hostsim::SimShotManager shots;
  hostsim::SimShot* shot[4];  // the last one has no 3D pair object

  MasterLibrary() {
    // The shots must exist before AddSharedClips runs, because the callback indexes shot[s];
    // shot[3] gets no clips, since the table names only shots 0 to 2.
    for (hostsim::SimShot*& s : shot) s = &shots.NewShot();
    // The lambda captures nothing, so it converts to the plain function pointer; `this` travels as
    // the context and is cast back inside.
    AddSharedClips(ext0, ext1,
                   [](void* self, int s, hostsim::SimClip& clip) {
                     static_cast<MasterLibrary*>(self)->shot[s]->AddRight(clip);
                   },
                   this);
  }
};

// Each field depends on n, so card 1 and card 2 differ everywhere. Several sit at range edges: for
// n = 1, fd is -1, spec is -1, cardType is 0x80000001 with the top bit set, and rtCap is the
// largest 32-bit value. memset zeroes any field not set here, and snprintf cuts each text to its
// field.
_CARD_INFO MakeInfo(int n) {
  _CARD_INFO info;
  memset(&info, 0, sizeof info);
  snprintf(info.cardId, sizeof info.cardId, "CARD-%d", n);
  snprintf(info.brand, sizeof info.brand, "BRAND%d", n);
  snprintf(info.model, sizeof info.model, "MODEL-%d-XL", n);
  snprintf(info.firm, sizeof info.firm, "1.%d", n);
  snprintf(info.userId, sizeof info.userId, "user%d", n);
  snprintf(info.mount, sizeof info.mount, "/mnt/card%d", n);
  info.fd = -n;
  info.cardType = 0x80000000u + static_cast<uint32_t>(n);
  info.totalCap = 64000 * n;
  info.support = n;
  info.spec = static_cast<int8_t>(-n);
  info.wrRate = 90 + n;
  info.rdRate = 120 + n;
  info.eol = (n % 2) != 0;
  info.unit = 512;
  info.rtCap = 0xFFFFFFFFu;
  return info;
}

// For n = 1: pw 1, op -1, wp true, total 1000, rtFree 10; for n = 2, wp is false.
_CARD_STATUS MakeStatus(int n) {
  _CARD_STATUS status;
  memset(&status, 0, sizeof status);
  status.pw = n;
  status.op = -n;
  status.fmt = true;
  status.wp = (n % 2) != 0;
  status.rt = false;
  status.total = 1000 * n;
  status.rtFree = 10 * n;
  status.search = true;
  return status;
}

}  // namespace

// Many writers share one path, so each take() must directly follow the write whose file it
// captures. The Become() calls switch the role that the following writers act in.
void GenerateSeeds(const SeedSink& emit) {
  GenerateLinkSeeds(emit);
  MasterLibrary lib;
  auto take = [&](const char* harness, const std::string& name, const std::string& path) {
    emit(harness, name, ReadWhole(path));
  };

  // The master's command files: the generic form of every type, and the clip
  // files that travel with "Cmd_ChkClip", "Cmd_PL", "Cmd_Del" and "Cmd_Svg".
  CLinkMgr& master = Become(LK_MACHINE_3D_MASTER);
  // Even types get an empty parameter and odd ones a "[PARAM]" line: type 3 gets "[PARAM] 3".
  for (int type = 0; type < LK_CMD_TYPE_NUM; ++type) {
    LinkQueue q = LinkQueue();
    q.type = static_cast<LK_CMD_TYPE>(type);
    master.CreateCmdFile(q, type % 2 == 0 ? std::string() : "[PARAM] " + std::to_string(type));
    take("request_cmd", std::string("generic_") + camlink::CmdName(type),
         camlink::CmdFilePath(type));
  }
  // Only shots 0 to 2 are used; shot[3] holds no clips.
  for (int i = 0; i < 3; ++i) {
    master.SetMasterClip(LK_CMD_CHKCLIP, lib.shot[i]);
    take("chk_slave_clip", "last_clip_of_shot" + std::to_string(i),
         camlink::CmdFilePath(LK_CMD_CHKCLIP));
  }
  // The file still holds the last iteration's output, the one for shot 2.
  take("request_cmd", "chk_clip", camlink::CmdFilePath(LK_CMD_CHKCLIP));
  // The lists cover an ordered list, a single shot, an unordered list that includes the empty shot
  // 3, and the empty list.
  const std::vector<std::vector<int>> playLists = {{0, 1, 2}, {0}, {2, 3, 1}, {}};
  for (size_t i = 0; i < playLists.size(); ++i) {
    std::vector<CShot*> shots;
    for (int s : playLists[i]) shots.push_back(lib.shot[s]);
    bool same = false;
    // `same` only receives a result, which the seeds ignore.
    master.SetMasterClipList(&shots, same);
    take("slave_shot_list", "play_list" + std::to_string(i), camlink::CmdFilePath(LK_CMD_PL));
  }
  for (const char* name : {"A002", "B001"}) {
    CClip clip;
    (name[0] == 'A' ? lib.ext0 : lib.ext1).FindClip(name, clip);
    master.SetDelClip(&clip, LK_CMD_PARAM_1);
    take("slave_del_clip", std::string("delete_") + name, camlink::CmdFilePath(LK_CMD_DEL));
    // One file seeds two harnesses, the delete reader and the generic clip parameter reader.
    take("slave_clip_cmd_param", std::string("delete_") + name,
         camlink::CmdFilePath(LK_CMD_DEL));
  }
  // A null clip with the third parameter gives the "delete_none" file.
  master.SetDelClip(nullptr, LK_CMD_PARAM_3);
  take("slave_del_clip", "delete_none", camlink::CmdFilePath(LK_CMD_DEL));
  take("request_cmd", "delete", camlink::CmdFilePath(LK_CMD_DEL));
  typedef std::vector<std::pair<unsigned long, std::string>> SalvageList;
  const SalvageList salvage = {{2, "A001"}, {3, "B002"}, {2, "A003"}};
  // n runs from 0 to 3 inclusive: the empty list, then the first one, two and three entries. The
  // number passed is 4000000000 + n, above the signed 32-bit range but within the unsigned one.
  for (size_t n = 0; n <= salvage.size(); ++n) {
    SalvageList list(salvage.begin(), salvage.begin() + static_cast<long>(n));
    master.SetSalvageClip(&list, 4000000000UL + n, LK_CMD_PARAM_2);
    std::string name = "salvage" + std::to_string(n);
    take("slave_salvage_clip", name, camlink::CmdFilePath(LK_CMD_SVG));
    take("slave_clip_cmd_param", name, camlink::CmdFilePath(LK_CMD_SVG));
  }
  take("request_cmd", "salvage", camlink::CmdFilePath(LK_CMD_SVG));

  // Card texts: the master's notifications and the slave's answers.
  _CARD_INFO info[2] = {MakeInfo(1), MakeInfo(2)};
  _CARD_STATUS status[2] = {MakeStatus(1), MakeStatus(2)};
  master.ChangeMasterCardInfo(0, info[0], status[0]);
  take("ext_card_info", "master_slot0", camlink::CmdFilePath(LK_NOTIFY_Q7INF));
  master.ChangeMasterCardInfo(1, info[1], status[1]);
  take("ext_card_info", "master_both", camlink::CmdFilePath(LK_NOTIFY_Q7INF));
  take("ext_card_stat", "master_info_both", camlink::CmdFilePath(LK_NOTIFY_Q7INF));
  // Stat for slot 1, using status[0], so the second slot no longer matches its info seed.
  master.ChangeMasterCardStat(1, status[0], true);
  take("ext_card_stat", "master_both", camlink::CmdFilePath(LK_NOTIFY_Q7STAT));

  CLinkMgr& slave = Become(LK_MACHINE_3D_SLAVE);
  slave.ClearCardInfo(0);
  // Slot 0 is cleared and only slot 1 is filled, so the slave's answer has one empty slot.
  slave.ChangeSlaveCardInfo(1, info[0], status[1]);
  take("ext_card_info", "slave_slot1", camlink::RespFilePath(LK_CMD_Q7INF));
  take("resp_cmd", "card_info", camlink::RespFilePath(LK_CMD_Q7INF));
  slave.ChangeSlaveCardStat(1, status[0], true);
  take("ext_card_stat", "slave_slot1", camlink::RespFilePath(LK_CMD_Q7STAT));
  take("resp_cmd", "card_stat", camlink::RespFilePath(LK_CMD_Q7STAT));

  // The slave's answers in result form.
  CLinkIF link;
  link.SetResp(LK_CMD_DEL, 0, LK_NO_RESPSUB);
  take("resp_cmd", "delete_done", camlink::RespFilePath(LK_CMD_DEL));
  // A negative result with a sub-value above the signed 32-bit range.
  link.SetResp(LK_CMD_FMT, -3, 4000000000UL);
  take("resp_cmd", "format_failed", camlink::RespFilePath(LK_CMD_FMT));
  // A failed exchange names the completion file it expected.
  emit("resp_cmd", "failed_delete_path", camlink::RespFilePath(LK_CMD_DEL));

  // Synchronized playback: the master's shot information request and seek
  // command, the slave's answers to them.
  CLinkMgr& syncMaster = Become(LK_MACHINE_SYNCPB_MASTER);
  LinkQueue request = LinkQueue();
  request.type = LK_CMD_SHOTINF;
  // A negative shot number goes into the request parameter.
  syncMaster.CreateCmdFile(request, syncMaster.GetShotInfoParam(-5));
  take("slave_shot_info", "request", camlink::CmdFilePath(LK_CMD_SHOTINF));
  take("request_cmd", "shot_info", camlink::CmdFilePath(LK_CMD_SHOTINF));
  FromToInfo fromTo = {1, 4000000000UL, 3, 0, 5};
  syncMaster.SetMasterSeekPos(10, 250, nullptr);
  take("slave_seek_pos", "position", camlink::CmdFilePath(LK_CMD_SEEK));
  // The largest 32-bit position together with a from-to record; the first seek file carries none.
  syncMaster.SetMasterSeekPos(4294967295UL, 0, &fromTo);
  take("slave_seek_pos", "position_from_to", camlink::CmdFilePath(LK_CMD_SEEK));
  take("request_cmd", "seek", camlink::CmdFilePath(LK_CMD_SEEK));

  CLinkMgr& syncSlave = Become(LK_MACHINE_SYNCPB_SLAVE);
  SyncPbShotInfo shotInfo = {{1, 2, 3, 4}, 300, 3, 0x0200007CUL, 1, 4294967295UL};
  // A temporary CLinkIF writes the slave's shot information answer.
  CLinkIF().SetResp(LK_CMD_SHOTINF, syncSlave.GetShotInfo(shotInfo, 5));
  take("shot_info_resp", "answer", camlink::RespFilePath(LK_CMD_SHOTINF));
  take("resp_cmd", "shot_info", camlink::RespFilePath(LK_CMD_SHOTINF));
  CLinkIF().SetResp(LK_CMD_SEEK, syncSlave.GetSeekInfo(-3, 900, 4294967295UL));
  take("seek_info_resp", "answer", camlink::RespFilePath(LK_CMD_SEEK));
  take("resp_cmd", "seek", camlink::RespFilePath(LK_CMD_SEEK));

  // Notification parameters.
  syncMaster.SetParamULong(LK_NOTIFY_PBSTAT, 4294967295UL);
  take("param_ulong", "largest", camlink::CmdFilePath(LK_NOTIFY_PBSTAT));
  syncMaster.SetParamULong(LK_NOTIFY_PBSTAT, 0);
  take("param_ulong", "zero", camlink::CmdFilePath(LK_NOTIFY_PBSTAT));
  syncMaster.SetStrideTypeOfMaster(-2);
  take("stride_type", "negative", camlink::CmdFilePath(LK_NOTIFY_STRIDETYPE));
  syncMaster.SetShotUmidForSlave("060A2B340101010501010D43130000", 7);
  take("shot_umid", "umid", camlink::CmdFilePath(LK_NOTIFY_SHOTUMID));
  syncMaster.SetMasterRecInfo("REC0001", "1080i59.94");
  take("rec_info", "rec", camlink::CmdFilePath(LK_NOTIFY_RECINFO));
  // Empty pieces between commas and a trailing comma, which the be_setting reader must drop.
  std::string settings = "GAMMA1,,KNEE2,DETAIL3,";
  syncMaster.SetBESetting(settings);
  take("be_setting", "settings", camlink::CmdFilePath(LK_NOTIFY_BESETTING));

  // Sealed command files of the master.
  setenv("LK_SEAL", "1", 1);
  CLinkMgr& sealedMaster = Become(LK_MACHINE_3D_MASTER);
  unsetenv("LK_SEAL");
  // Two commands and one notification are sealed, each with a "[PARAM]" line.
  for (int type : {LK_CMD_FMT, LK_CMD_Q7STAT, LK_NOTIFY_PBSTAT}) {
    LinkQueue q = LinkQueue();
    q.type = static_cast<LK_CMD_TYPE>(type);
    sealedMaster.CreateCmdFile(q, "[PARAM] " + std::to_string(type));
    take("sealed_request_cmd", camlink::CmdName(type), camlink::CmdFilePath(type));
  }
  sealedMaster.SetDelClip(nullptr, LK_CMD_PARAM_3);
  take("sealed_request_cmd", "delete", camlink::CmdFilePath(LK_CMD_DEL));
  Become(LK_MACHINE_3D_MASTER);  // the seal off again
}

}  // namespace camlink_fuzz
