// The synchronized-playback scenario: shot information asked for and
// answered, the start decision in each of its outcomes, seek positions, the
// recording settings and the one-value notifications.

#include <string>

#include "host/recording.h"
#include "scenarios/scenario_steps.h"
#include "scenarios/scenarios.h"

namespace camsim {
namespace {

// The codec number of the sync shots: one codec, the number telling the
// frame-rate family and the line count apart.
unsigned long CodecNumber(unsigned long frameRate) {
  // Any frame rate other than kSyncFrameRate gets codec 6.
  return frameRate == kSyncFrameRate ? 3   // 30 frames per second, 1080 lines
                                     : 6;  // 25 frames per second, 720 lines
}

// The slave's answer as it must cross the link.
std::string ShotInfoAnswer(const SyncShot& shot) {
  unsigned char tc[4];
  TimecodeBytes(shot, tc);
  // The four time-code bytes are written as decimal numbers, each after a space.
  std::string text = "[CMD] Cmd_ShotInf\n[PARAM] " + std::to_string(shot.number) + "\n[SHOTINFO]";
  for (unsigned char byte : tc) text += " " + std::to_string(byte);
  // After the time code come the duration, the codec, the frame rate, a 0 and the shot number
  // again, ending with a newline.
  return text + " " + std::to_string(shot.duration) + " " + std::to_string(CodecNumber(shot.frameRate)) +
         " " + std::to_string(shot.frameRate) + " 0 " + std::to_string(shot.number) + "\n";
}

void Roles(Session& s) {
  s.Section("Roles from the environment: MODESYNC=1 makes the master, MODESYNC=2 the slave");
  // In sync mode neither 3D role is set: the master reports IsMaster false and the slave IsSlave
  // false, both with two slots.
  s.Do(kMaster, Want(0).Field("IsSyncPbMode", true).Field("IsSyncPbMaster", true)
                    .Field("IsSyncPbSlave", false).Field("Is3DMode", false).Field("IsMaster", false)
                    .Field("slots", 2), "Role");
  s.Do(kSlave, Want(0).Field("IsSyncPbMode", true).Field("IsSyncPbSlave", true)
                   .Field("IsSyncPbMaster", false).Field("Is3DMode", false).Field("IsSlave", false)
                   .Field("slots", 2), "Role");
}

// The master asks for the slave's shot `number`; the slave answers with its
// shot information, which the master keeps for the start decision.
void ShotInfo(Session& s, int number) {
  // `number` must be one of kSlaveSyncShots, since the found shot is dereferenced at once.
  const SyncShot& shot = *FindSyncShot(kSlaveSyncShots, number);
  std::string n = std::to_string(number);
  s.Do(kMaster, Want(0).Field("carried", "sent"), "RequestShotInfo", {n});
  s.Arrived(kSlave, "Cmd_ShotInf", "RequestCmd", Want(0).Field("type", "Cmd_ShotInf"));
  // The request carries only the shot number, followed by an empty line.
  s.Crossed("Cmd_ShotInf", "[CMD] Cmd_ShotInf\n[PARAM] " + n + "\n\n");
  int wait = s.Begin(kMaster, "WaitCommand", {"Cmd_ShotInf"});
  s.Do(kSlave, Want(0).Field("shot", number), "ReadShotRequest");
  s.Do(kSlave, Want(0).Field("carried", "sent").Field("duration", shot.duration)
                   .Field("codec", CodecNumber(shot.frameRate)).Field("frameRate", shot.frameRate),
       "AnswerShotInfo");
  s.Crossed("Cmd_ShotInf.cmp", ShotInfoAnswer(shot));
  s.Arrived(kMaster, "Cmd_ShotInf.cmp", "RespCmd", Want(0).Field("type", "Cmd_ShotInf").Field("resp", 0));
  // The same completion file is read twice: RespCmd marks the wait, GetShotInfoResp gives the
  // shot's fields, with listNo repeating the asked number.
  s.Arrived(kMaster, "Cmd_ShotInf.cmp", "GetShotInfoResp",
            Want(0).Field("duration", shot.duration).Field("codec", CodecNumber(shot.frameRate))
                .Field("frameRate", shot.frameRate).Field("listNo", number));
  WaitEnds(s, wait, 0);
}

void StartDecision(Session& s) {
  s.Section("Shot 1: both start at 01:00:00:00, so the slave joins 40 frames in");
  ShotInfo(s, 1);
  // Arguments are the shot and the master's position; result 1 means the slave joins at an offset,
  // so with equal starts the master's 40 frames become the slave's offset 40.
  s.Do(kMaster, Want(1).Field("masterPos", 40).Field("slaveOffset", 40), "CheckSyncPb", {"1", "40"});

  s.Section("Shot 2: the slave starts 300 frames (10 s) later, so the master moves there");
  ShotInfo(s, 2);
  // Result 2 means the master moves: its 40 becomes the slave's start 300 frames later, and the
  // slave needs no offset.
  s.Do(kMaster, Want(2).Field("masterPos", 300).Field("slaveOffset", 0), "CheckSyncPb", {"2", "40"});

  s.Section("Shot 3: the slave starts 100 frames earlier and is over after 50: no common start");
  ShotInfo(s, 3);
  // Result 0 means no sync start: the position is reset to 0, no offset is given, and the log line
  // names the case.
  s.Do(kMaster, Want(0).Field("masterPos", 0).Absent("slaveOffset"), "CheckSyncPb", {"3", "0"});
  s.Do(kMaster, Want(1), "LogCount", {"SyncPB NG"});

  s.Section("Shot 4: the slave's shot is in another format");
  ShotInfo(s, 4);
  s.Do(kMaster, Want(0).Field("masterPos", 0).Absent("slaveOffset"), "CheckSyncPb", {"4", "0"});
  // Shots 3 and 4 both give 0; only the log line, FormatErr instead of SyncPB NG, tells a format
  // mismatch apart.
  s.Do(kMaster, Want(1), "LogCount", {"FormatErr"});
}

void Seek(Session& s) {
  s.Section("The master seeks to frame 300 of shot 2; the slave tells where it stands");
  // The first two arguments form the PARAM line and all five the FROMTO line, as the crossed text
  // below shows.
  s.Do(kMaster, Want(0), "WriteSeek", {"2", "300", "2", "300", "0", "600", "1"});
  CommandToSlave(s, "Cmd_Seek");
  s.Crossed("Cmd_Seek", "[CMD] Cmd_Seek\n[PARAM] 2 300\n[FROMTO] 2 300 0 600 1\n");
  int wait = s.Begin(kMaster, "WaitCommand", {"Cmd_Seek"});
  s.Do(kSlave, Want(0).Field("first", 2).Field("second", 300).Field("fromTo", "2 300 0 600 1"), "ReadSeek");
  // The slave's answer puts its first argument in PARAM and the other two in SEEKINFO, which the
  // master reads as total 600 and current 300.
  s.Do(kSlave, Want(0).Field("carried", "sent"), "AnswerSeek", {"2", "600", "300"});
  s.Crossed("Cmd_Seek.cmp", "[CMD] Cmd_Seek\n[PARAM] 2\n[SEEKINFO] 600 300\n");
  s.Arrived(kMaster, "Cmd_Seek.cmp", "RespCmd", Want(0).Field("type", "Cmd_Seek").Field("resp", 0));
  s.Arrived(kMaster, "Cmd_Seek.cmp", "GetSeekInfoResp", Want(0).Field("total", 600).Field("current", 300));
  WaitEnds(s, wait, 0);
}

void Settings(Session& s) {
  s.Section("Recording settings: a change is noticed, a repeat is not");
  // The comma list is read back with spaces between its items, and a change gives 1.
  Notify(s, kMaster, "SendBESetting", {"REC,HD,LPCM"}, "N_BESetting", "IsChangeBESetting",
         Want(1).Field("settings", "REC HD LPCM"));
  // An identical repeat gives 0 and an empty settings text.
  Notify(s, kMaster, "SendBESetting", {"REC,HD,LPCM"}, "N_BESetting", "IsChangeBESetting",
         Want(0).Field("settings", ""));
  Notify(s, kMaster, "SendBESetting", {"REC,,HD,AAC,"}, "N_BESetting", "IsChangeBESetting",
         Want(1).Field("settings", "REC HD AAC"));  // empty items are dropped
}

void Notifications(Session& s) {
  s.Section("One-value notifications, both ways");
  Notify(s, kMaster, "SendStrideType", {"2"}, "N_StrideType", "GetStrideTypeOfMaster",
         Want(0).Field("stride", 2));
  Notify(s, kMaster, "SendShotUmid", {"UMID0A1B2C3D", "7"}, "N_ShotUmid", "GetShotUmidForSlave",
         Want(0).Field("umid", "UMID0A1B2C3D").Field("number", 7));
  Notify(s, kMaster, "SendRecInfo", {"TAKE12", "SCENE4"}, "N_RecInfo", "GetMasterRecInfo",
         Want(0).Field("first", "TAKE12").Field("second", "SCENE4"));
  // SendParam takes the file name as its first argument, and one generic reader serves several
  // such files.
  Notify(s, kMaster, "SendParam", {"N_PBStat", "3"}, "N_PBStat", "GetParamULong", Want(0).Field("value", 3));
  Notify(s, kSlave, "SendParam", {"N_SlaveUp", "1"}, "N_SlaveUp", "GetParamULong", Want(0).Field("value", 1));
  // 4294967295 is the largest 32-bit unsigned value, the same number as kNoRespSub; it is compared
  // as text so that it must come back whole.
  Notify(s, kSlave, "SendParam", {"N_ReqQ7Stat", "4294967295"}, "N_ReqQ7Stat", "GetParamULong",
         Want(0).Field("value", "4294967295"));
}

}  // namespace

// ShotInfo leaves in the master the slave's answer that CheckSyncPb decides on, so each shot's
// request precedes its decision; the last call checks that nothing arrived unread.
void RunSyncPb(Session& s) {
  Roles(s);
  StartDecision(s);
  Seek(s);
  Settings(s);
  Notifications(s);
  s.ExpectNoMoreArrivals();
}

}  // namespace camsim
