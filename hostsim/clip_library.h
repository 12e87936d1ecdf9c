#ifndef HOSTSIM_CLIP_LIBRARY_H_
#define HOSTSIM_CLIP_LIBRARY_H_

// The in-memory clip library for tests and tools.
//
//   hostsim::SimCard card(0);                        // the card root of slot 0
//   hostsim::SimClip& a = card.AddClip("A001", 1500);
//   a.SetCodec(CCodec::LUMENHD).SetFrameRate(0x0100007C, false);
//   hostsim::SimShotManager shots;
//   hostsim::SimShot& shot = shots.NewShot();
//   shot.Add(a).AddRight(rightEyeClip);              // own and right-eye clips
//   shot.Pair().Set(hostsim::PairQuery::kPlayable3D, true);
//   card.Fail(hostsim::Op::kFindClip);               // the next finds fail
//
// Every sim object carries failure switches (hostsim::FaultSwitch); a failing
// query answers its code and leaves its outputs untouched. Timecodes, which
// the link library makes itself, fail by a switch of the whole process
// (hostsim::FailTimecodeCall, hostsim/timecode_faults.h).
//
// The standard clip order (CClipCompare::IsLessThan) is by name, byte by byte.
// Deleted clips leave their card but stay valid while the card lives, so
// handles already in iterators never dangle.

#include "hostlib/clip_library.h"
#include "hostsim/clip_body.h"
#include "hostsim/faults.h"
#include "hostsim/handles.h"
#include "hostsim/sim_card.h"
#include "hostsim/sim_shot.h"
#include "hostsim/sim_shot_manager.h"
#include "hostsim/timecode_faults.h"
#include "hostsim/video_access.h"

#endif  // HOSTSIM_CLIP_LIBRARY_H_
