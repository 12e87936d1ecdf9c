#ifndef CAMLINK_TESTS_SYNCPB_SHOT_INFO_RECORDS_H_
#define CAMLINK_TESTS_SYNCPB_SHOT_INFO_RECORDS_H_

#include "camlink/lk_types.h"

namespace camlink_test {

// A record with `value` in every field, to see which fields an operation wrote.
inline SyncPbShotInfo ShotInfoFilledWith(unsigned char value) {
  SyncPbShotInfo info;
  for (unsigned char& byte : info.startTc) byte = value;
  info.duration = info.codecNo = info.frameRate = info.listNo = value;
  info.frameRateFlag = value;
  return info;
}

}  // namespace camlink_test

#endif  // CAMLINK_TESTS_SYNCPB_SHOT_INFO_RECORDS_H_
