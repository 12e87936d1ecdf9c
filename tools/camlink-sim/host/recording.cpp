/*
 * Fixed material that both simulated cameras and the scenarios draw on, so that what one side
 * sends can be checked against what the other reads. The right-eye clip table is the single source
 * for the slave's shot names, the play list file and its total. A deleted-name set filters the
 * play list and its total in the same way, so the two always agree. The sync shot tables pair
 * master and slave shots by number, and their timecodes become BCD bytes. Card records are filled
 * only from side, slot and version, so their summaries are repeatable.
 */
#include "host/recording.h"

#include <stdio.h>
#include <string.h>

namespace camsim {

// Clips R001 and R002 form 3D shot 0 on slave slot 0, R003 forms shot 1 and R004 forms shot 2,
// both on slave slot 1.
const RightEyeClip kRightEyeClips[] = {
    {"R001", 0, 1500, 0}, {"R002", 0, 1200, 0}, {"R003", 1, 900, 1}, {"R004", 1, 600, 2}};
const size_t kRightEyeClipCount = sizeof(kRightEyeClips) / sizeof(kRightEyeClips[0]);
// Matches the shot values 0 to 2 used in kRightEyeClips.
const size_t k3DShotCount = 3;
const char kUnlinkedClip[] = "UNLINKED";

const RightEyeClip* FindRightEyeClip(const std::string& name) {
  for (const RightEyeClip& clip : kRightEyeClips) {
    if (name == clip.name) return &clip;
  }
  return nullptr;
}

std::string SlaveShotName(size_t shot) {
  // Only shot 0 starts with the unlinked clip: SlaveShotName(0) gives "UNLINKED+R001+R002",
  // SlaveShotName(1) gives "R003", and a shot with no clips gives "".
  std::string name = shot == 0 ? kUnlinkedClip : "";
  for (const RightEyeClip& clip : kRightEyeClips) {
    if (clip.shot != shot) continue;
    if (!name.empty()) name += "+";
    name += clip.name;
  }
  return name;
}

// Clip lines carry the slot in the slave's own numbering; the total line has
// no newline after it.
std::string PlayListFile(const std::set<std::string>& deleted) {
  std::string file = "[CMD] Cmd_PL\n";
  for (const RightEyeClip& clip : kRightEyeClips) {
    if (deleted.count(clip.name) != 0) continue;
    file += std::to_string(clip.slaveSlot) + " " + clip.name + " " +
            std::to_string(clip.duration) + "\n";
  }
  // With nothing deleted the last line reads "2 TOTAL 4200" (1500 + 1200 + 900 + 600), taken from
  // PlayListTotal so the two agree.
  return file + "2 TOTAL " + std::to_string(PlayListTotal(deleted));
}

unsigned long PlayListTotal(const std::set<std::string>& deleted) {
  unsigned long total = 0;
  for (const RightEyeClip& clip : kRightEyeClips) {
    if (deleted.count(clip.name) == 0) total += clip.duration;
  }
  return total;
}

// Master shot n and slave shot n are meant to play together.
//   1: both start at 01:00:00:00                  -> the slave joins the master
//   2: the slave starts 300 frames after the master -> the master moves there
//   3: the slave starts 100 frames before the master and is only 50 long
//   4: the slave's shot is in another format
const std::vector<SyncShot> kMasterSyncShots = {
    {1, 1, 0, 0, 0, 600, kSyncFrameRate},
    {2, 2, 0, 0, 0, 900, kSyncFrameRate},
    {3, 3, 0, 0, 0, 300, kSyncFrameRate},
    {4, 4, 0, 0, 0, 600, kSyncFrameRate},
};
// Shot 2 starts at 02:00:10:00, ten seconds after the master's 02:00:00:00, which is 300 frames at
// 30 fps. Shot 3 starts at 02:59:56:20, 3 s 10 f (100 frames) before the master's 03:00:00:00.
const std::vector<SyncShot> kSlaveSyncShots = {
    {1, 1, 0, 0, 0, 600, kSyncFrameRate},
    {2, 2, 0, 10, 0, 600, kSyncFrameRate},
    {3, 2, 59, 56, 20, 50, kSyncFrameRate},
    {4, 4, 0, 0, 0, 600, kOtherFrameRate},
};

// Returns the first shot with that number, or nullptr when there is none.
const SyncShot* FindSyncShot(const std::vector<SyncShot>& shots, int number) {
  for (const SyncShot& shot : shots) {
    if (shot.number == number) return &shot;
  }
  return nullptr;
}

void TimecodeBytes(const SyncShot& shot, unsigned char (&bytes)[4]) {
  // Each decimal digit goes into one nibble, for example 59 becomes 0x59. This holds only for
  // values below 100.
  auto bcd = [](unsigned value) { return static_cast<unsigned char>(((value / 10) << 4) | (value % 10)); };
  bytes[0] = bcd(shot.frames);
  bytes[1] = bcd(shot.seconds);
  bytes[2] = bcd(shot.minutes);
  bytes[3] = bcd(shot.hours);
}

std::string CardId(bool master, int slot, int version) {
  char id[17];
  // For example, CardId(true, 1, 0) gives "MCARD1A". Version 1 gives a final letter of 'B'.
  snprintf(id, sizeof(id), "%sCARD%d%c", master ? "M" : "S", slot, 'A' + version);
  return id;
}

void MakeCard(bool master, int slot, int version, _CARD_INFO& info, _CARD_STATUS& status) {
  memset(&info, 0, sizeof(info));
  memset(&status, 0, sizeof(status));
  snprintf(info.cardId, sizeof(info.cardId), "%s", CardId(master, slot, version).c_str());
  snprintf(info.brand, sizeof(info.brand), "HOSTSIM");
  // The capacity doubles per slot: slot 0 gives "SIMCARD-64G" and slot 1 gives "SIMCARD-128G",
  // matching totalCap 64000 and 128000.
  snprintf(info.model, sizeof(info.model), "SIMCARD-%dG", 64 << slot);
  snprintf(info.firm, sizeof(info.firm), "01%02d", version);
  snprintf(info.userId, sizeof(info.userId), "%s-owner", master ? "left" : "right");
  snprintf(info.mount, sizeof(info.mount), "/mnt/card%d", slot);
  info.fd = 3 + slot;
  info.cardType = 2;
  info.totalCap = 64000 << slot;
  info.support = 1;
  // Slot 0 gives -1 and slot 1 gives -2.
  info.spec = static_cast<int8_t>(-1 - slot);
  info.wrRate = 800;
  info.rdRate = 1200;
  info.eol = version > 0;
  info.unit = 512;
  info.rtCap = 0x80000000u + static_cast<unsigned>(version);  // above 2^31: written negative
  status.pw = 1;
  status.op = 1;
  status.fmt = true;
  status.wp = slot == 1;
  status.rt = true;
  status.total = info.totalCap;
  // Free space drops by 1000 per version, for example 63000 for slot 0 at version 0.
  status.rtFree = info.totalCap - 1000 * (version + 1);
  status.search = false;
}

std::string StatusSummary(const _CARD_STATUS& s) {
  char text[160];
  // Fields are cast to int to match the %d conversions.
  snprintf(text, sizeof(text), "pw %d op %d fmt %d wp %d rt %d total %d free %d search %d",
           static_cast<int>(s.pw), static_cast<int>(s.op), s.fmt, s.wp, s.rt,
           static_cast<int>(s.total), static_cast<int>(s.rtFree), s.search);
  return text;
}

std::string CardSummary(const _CARD_INFO& i, const _CARD_STATUS& s) {
  // snprintf cuts the summary off at the buffer size rather than overrunning it.
  char text[1200];
  snprintf(text, sizeof(text),
           "%s %s %s firm %s user %s mount %s fd %d type %u cap %d support %d spec %d "
           "wr %d rd %d eol %d unit %u rtcap %u; %s",
           i.cardId, i.brand, i.model, i.firm, i.userId, i.mount, static_cast<int>(i.fd),
           static_cast<unsigned>(i.cardType), static_cast<int>(i.totalCap),
           static_cast<int>(i.support), i.spec, static_cast<int>(i.wrRate),
           static_cast<int>(i.rdRate), i.eol, static_cast<unsigned>(i.unit),
           static_cast<unsigned>(i.rtCap), StatusSummary(s).c_str());
  return text;
}

}  // namespace camsim
