#ifndef CAMLINK_SIM_RECORDING_H_
#define CAMLINK_SIM_RECORDING_H_

// The material on the two simulated cameras: the 3D recording (left-eye clips
// on the master, right-eye clips on the slave), the shots for synchronized
// playback, and the card records each camera reports. The cameras build their
// in-memory clip libraries from these tables and the scenarios derive what
// each step must give from them.

#include <stddef.h>

#include <set>
#include <string>
#include <vector>

#include "camlink/lk_types.h"

namespace camsim {

// One right-eye clip of the 3D recording: it lies on the slave's card
// `slaveSlot` (the master sees that card as slot slaveSlot + 2) and belongs to
// the 3D shot `shot`.
struct RightEyeClip {
  const char* name;
  unsigned long slaveSlot;
  unsigned long duration;
  size_t shot;
};

extern const RightEyeClip kRightEyeClips[];
extern const size_t kRightEyeClipCount;
extern const size_t k3DShotCount;

// The slave's first shot also holds this clip, recorded before the cameras
// were linked; pairing must pass over it.
extern const char kUnlinkedClip[];
const unsigned long kUnlinkedDuration = 300;

const RightEyeClip* FindRightEyeClip(const std::string& name);
// The slave's shot that holds the right-eye clips of 3D shot `shot`, named by
// its clips ("UNLINKED+R001+R002").
std::string SlaveShotName(size_t shot);
// The play list file the master publishes for all its 3D shots, once the
// clips in `deleted` are gone.
std::string PlayListFile(const std::set<std::string>& deleted = {});
unsigned long PlayListTotal(const std::set<std::string>& deleted = {});

// A shot for synchronized playback: its start timecode, length and format.
struct SyncShot {
  int number;  // the shot number the master asks for
  unsigned hours, minutes, seconds, frames;
  unsigned long duration;   // native frames
  unsigned long frameRate;  // frame-rate code
};

// 30 frames per second without drop frames, one native frame per timecode
// frame and per pulldown frame.
const unsigned long kSyncFrameRate = 0x010000B2;
// 25 frames per second: a format the master's shots are not in.
const unsigned long kOtherFrameRate = 0x02000099;

extern const std::vector<SyncShot> kMasterSyncShots;
extern const std::vector<SyncShot> kSlaveSyncShots;
const SyncShot* FindSyncShot(const std::vector<SyncShot>& shots, int number);
// The four timecode bytes (binary-coded decimal, frames first).
void TimecodeBytes(const SyncShot& shot, unsigned char (&bytes)[4]);

// The card a camera reports for one of its slots; `version` tells apart a
// card loaded later into the same slot. Records are zeroed before filling.
void MakeCard(bool master, int slot, int version, _CARD_INFO& info, _CARD_STATUS& status);
std::string CardId(bool master, int slot, int version);
// Every field of a card, for comparing what was sent with what was read.
std::string CardSummary(const _CARD_INFO& info, const _CARD_STATUS& status);
std::string StatusSummary(const _CARD_STATUS& status);

}  // namespace camsim

#endif  // CAMLINK_SIM_RECORDING_H_
