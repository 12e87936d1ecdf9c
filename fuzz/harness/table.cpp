/*
 * Binds each harness name to its entry function. Every name here matches the string that harness
 * passes to FUZZ_EXPECT and that GenerateSeeds emits seeds under. FindHarness scans in order until
 * the null entry.
 */
#include "harness/harness.h"
#include "harness/harnesses.h"

namespace camlink_fuzz {

// New entries go before the null pair, which must stay last because the scan stops there.
const Harness kHarnesses[] = {
    {"request_cmd", FuzzRequestCmd},
    {"resp_cmd", FuzzRespCmd},
    {"ext_card_info", FuzzExtCardInfo},
    {"ext_card_stat", FuzzExtCardStat},
    {"chk_slave_clip", FuzzChkSlaveClip},
    {"slave_shot_list", FuzzSlaveShotList},
    {"slave_del_clip", FuzzSlaveDelClip},
    {"slave_salvage_clip", FuzzSlaveSalvageClip},
    {"slave_clip_cmd_param", FuzzSlaveClipCmdParam},
    {"slave_shot_info", FuzzSlaveShotInfo},
    {"shot_info_resp", FuzzShotInfoResp},
    {"slave_seek_pos", FuzzSlaveSeekPos},
    {"seek_info_resp", FuzzSeekInfoResp},
    {"param_ulong", FuzzParamULong},
    {"stride_type", FuzzStrideType},
    {"shot_umid", FuzzShotUmid},
    {"rec_info", FuzzRecInfo},
    {"be_setting", FuzzBESetting},
    {"wire", FuzzWire},
    {"handshake", FuzzHandshake},
    {"host_actions", FuzzHostActions},
    {"sealed_request_cmd", FuzzSealedRequestCmd},
    {nullptr, nullptr},
};

}  // namespace camlink_fuzz
