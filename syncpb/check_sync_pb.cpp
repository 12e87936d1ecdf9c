// The master's decision where synchronized playback starts: compares its own
// shot (L) with the slave's (R) by their start timecodes.

#include <exception>
#include <string>

#include "camlink/link_util.h"
#include "camlink/lk_functions.h"
#include "port/host_sdk.h"
#include "link/log.h"
#include "syncpb/frame_units.h"

using camlink::Low32;

namespace {

const char kFunction[] = "CheckSyncPb";

// Where the two shots stand on the clock of a day.
struct ShotClock {
  CTimecode lBase;     // L's start
  CTimecode lCur;      // L's current position
  CTimecode rBase;     // R's start
  uint32_t dayLength;  // pulldown frames in a day
  uint32_t halfDay;    // H: frames up to 12:00:00:00, in timecode-base frames
  uint32_t lb, lc, rb; // L start, L current and R start in pulldown frames
};

bool SameFormat(const SyncPbShotInfo& l, const SyncPbShotInfo& r) {
  return Low32(l.codecNo) == Low32(r.codecNo) && Low32(l.frameRate) == Low32(r.frameRate) &&
         l.frameRateFlag == r.frameRateFlag;
}

bool PulldownTotal(const CTimecode& timecode, uint32_t frameRate, uint32_t& frames) {
  unsigned long total = 0;
  if (timecode.GetTotalFrame(&total) != 0) return false;
  frames = Low32(TcBaseToPulldown(total, frameRate));
  return true;
}

// The day's length and half: from a reference timecode in L's frame rate.
bool ReadDay(uint32_t frameRate, ShotClock& clock) {
  CTimecode ref;
  if (InitTimecode(ref, frameRate, nullptr, 0) != 0) {
    LK_LOG_AS(kFunction, LK_LOG_ERROR, "InitTimecode(Ref) Err");
    return false;
  }
  // One frame before midnight is the last frame of the day; the day is one
  // frame longer, and a start difference across midnight needs all of it.
  if (ref.Increment(-1) != 0) {
    LK_LOG_AS(kFunction, LK_LOG_ERROR, "Increment(Ref) Err");
    return false;
  }
  unsigned long lastFrame = 0;
  if (ref.GetTotalFrame(&lastFrame) != 0) {
    LK_LOG_AS(kFunction, LK_LOG_ERROR, "GetTotalFrame(Ref) Err");
    return false;
  }
  clock.dayLength = Low32(TcBaseToPulldown(Low32(lastFrame) + 1u, frameRate));

  std::string noon = std::string("12:00:00") + (ref.GetDropFlag() ? "." : ":") + "00";
  if (ref.SetString(noon) != 0) {
    LK_LOG_AS(kFunction, LK_LOG_ERROR, "SetString(Ref)[%s] Err", noon.c_str());
    return false;
  }
  unsigned long halfDay = 0;
  if (ref.GetTotalFrame(&halfDay) != 0) {
    LK_LOG_AS(kFunction, LK_LOG_ERROR, "GetTotalFrame(Ref) Err");
    return false;
  }
  clock.halfDay = Low32(halfDay);
  return true;
}

bool ReadClock(SyncPbShotInfo& l, unsigned long curNative, SyncPbShotInfo& r, ShotClock& clock) {
  uint32_t lRate = Low32(l.frameRate);
  uint32_t rRate = Low32(r.frameRate);
  // The camera hands the 32-bit count to a 32-bit long: past 2^31 it counts back.
  long curTcBase = static_cast<int32_t>(Low32(NativeToTcBase(curNative, lRate)));
  if (InitTimecode(clock.lBase, lRate, l.startTc, 0) != 0) {
    LK_LOG_AS(kFunction, LK_LOG_ERROR, "InitTimecode(L Base) Err");
    return false;
  }
  if (InitTimecode(clock.lCur, lRate, l.startTc, curTcBase) != 0) {
    LK_LOG_AS(kFunction, LK_LOG_ERROR, "InitTimecode(L Cur) Err");
    return false;
  }
  if (InitTimecode(clock.rBase, rRate, r.startTc, 0) != 0) {
    LK_LOG_AS(kFunction, LK_LOG_ERROR, "InitTimecode(R Base) Err");
    return false;
  }
  if (!ReadDay(lRate, clock)) return false;
  if (!PulldownTotal(clock.lBase, lRate, clock.lb)) {
    LK_LOG_AS(kFunction, LK_LOG_ERROR, "GetTotalFrame(L Base) Err");
    return false;
  }
  if (!PulldownTotal(clock.lCur, lRate, clock.lc)) {
    LK_LOG_AS(kFunction, LK_LOG_ERROR, "GetTotalFrame(L Cur) Err");
    return false;
  }
  if (!PulldownTotal(clock.rBase, rRate, clock.rb)) {
    LK_LOG_AS(kFunction, LK_LOG_ERROR, "GetTotalFrame(R) Err");
    return false;
  }
  return true;
}

// How far R starts after L; across midnight when the plain difference is
// more than half a day and the two starts lie on either side of noon.
uint32_t StartDifference(const ShotClock& clock) {
  uint32_t lb = clock.lb;
  uint32_t rb = clock.rb;
  uint32_t h = clock.halfDay;
  uint32_t plain = rb - lb;
  uint32_t magnitude = plain >= 0x80000000u ? 0u - plain : plain;
  if (magnitude <= h) return plain;
  if (lb > h && rb < h) return rb + clock.dayLength - lb;
  if (rb > h && lb < h) return rb - (lb + clock.dayLength);
  return plain;
}

// The slave's offset when it joins at the master's position: the master's
// position less the plain start difference. A slave shot begun before
// midnight is as far ahead as the midnight-corrected difference S says, and
// that offset is the one to try once the plain one and the master's move
// have both been refused. The two differ by a whole day, more than half a
// day, so at most one lies within the first half day.
struct OffsetCandidates {
  uint32_t plain;
  uint32_t fromS;
};

OffsetCandidates SlaveOffsets(uint32_t position, const ShotClock& clock, uint32_t s) {
  return OffsetCandidates{position - (clock.rb - clock.lb), position - s};
}

bool WithinHalfDay(uint32_t frames, const ShotClock& clock) {
  return static_cast<int32_t>(frames) >= 0 &&
         static_cast<int32_t>(frames) < static_cast<int32_t>(clock.halfDay);
}

// The offset the log line shows: the one within the first half day, the
// plain one when neither is.
uint32_t LoggedOffset(const OffsetCandidates& o, const ShotClock& clock) {
  if (!WithinHalfDay(o.plain, clock) && WithinHalfDay(o.fromS, clock)) return o.fromS;
  return o.plain;
}

std::string Text(const CTimecode& timecode) {
  std::string text;
  timecode.GetString(text, false);
  return text;
}

}  // namespace

int CLinkUtil::CheckSyncPb(SyncPbShotInfo& master, unsigned long curNative,
                           unsigned long& masterPos, SyncPbShotInfo& slave,
                           unsigned long& slaveOffset) {
  try {
    if (!SameFormat(master, slave)) {
      LK_LOG(LK_LOG_ERROR, "FormatErr(L:(%x/%x/%d) R:(%x/%x/%d)", Low32(master.codecNo),
             Low32(master.frameRate), master.frameRateFlag, Low32(slave.codecNo),
             Low32(slave.frameRate), slave.frameRateFlag);
      return 0;
    }
    ShotClock clock;
    if (!ReadClock(master, curNative, slave, clock)) return 0;

    uint32_t position = Low32(masterPos);
    uint32_t s = StartDifference(clock);
    OffsetCandidates offsets = SlaveOffsets(position, clock, s);
    uint32_t o = LoggedOffset(offsets, clock);
    uint32_t lDuration = Low32(NativeToPulldown(master.duration, master.frameRate));
    uint32_t rDuration = Low32(NativeToPulldown(slave.duration, slave.frameRate));

    LK_LOG(LK_LOG_INFO,
           "L(TOP:%s CUR:%s(%lu)[LIST %lu:SHOT (N:%lu P:%lu):DUR (N:%lu P:%lu)]) "
           "R(TOP:%s(%lu)[LIST %lu:DUR %lu] D(S:%lu O:%lu)",
           Text(clock.lBase).c_str(), Text(clock.lCur).c_str(),
           static_cast<unsigned long>(clock.lc), static_cast<unsigned long>(Low32(master.listNo)),
           static_cast<unsigned long>(Low32(curNative)), static_cast<unsigned long>(position),
           static_cast<unsigned long>(Low32(master.duration)),
           static_cast<unsigned long>(lDuration), Text(clock.rBase).c_str(),
           static_cast<unsigned long>(clock.rb), static_cast<unsigned long>(Low32(slave.listNo)),
           static_cast<unsigned long>(Low32(slave.duration)), static_cast<unsigned long>(s),
           static_cast<unsigned long>(o));

    // The decision compares signed 32-bit values.
    auto slaveJoinsAt = [&](uint32_t offset) {
      return WithinHalfDay(offset, clock) &&
             static_cast<int32_t>(offset) < static_cast<int32_t>(rDuration);
    };
    int32_t ss = static_cast<int32_t>(s);
    bool masterMoves = WithinHalfDay(s, clock) && ss >= static_cast<int32_t>(position) &&
                       ss < static_cast<int32_t>(lDuration);
    // The slave joins at the master's position; else the master moves to
    // where the slave's shot begins; else the slave joins a shot it began
    // before midnight.
    if (slaveJoinsAt(offsets.plain) || (!masterMoves && slaveJoinsAt(offsets.fromS))) {
      slaveOffset = o;
      LK_LOG(LK_LOG_INFO, "R Offset -> (%lu)", static_cast<unsigned long>(o));
      return 1;
    }
    if (masterMoves) {
      masterPos = s;
      slaveOffset = 0;
      LK_LOG(LK_LOG_INFO, "L Offset -> (%lu)", static_cast<unsigned long>(s));
      return 2;
    }
    LK_LOG(LK_LOG_INFO, "SyncPB NG");
    return 0;
  } catch (const std::exception&) {
    return 0;
  }
}
