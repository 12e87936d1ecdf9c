#include "harness/harness.h"
#include "harness/harnesses.h"

namespace camlink_fuzz {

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
    {nullptr, nullptr},
};

}  // namespace camlink_fuzz
