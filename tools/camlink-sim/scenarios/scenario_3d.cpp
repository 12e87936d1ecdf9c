// The 3D scenario: roles, cards both ways, the master's play list paired on
// the slave, a clip check, a delete and a salvage mirrored on the slave, and
// a card ejected and loaded again.

#include "host/recording.h"
#include "scenarios/scenario_steps.h"
#include "scenarios/scenarios.h"

namespace camsim {
namespace {

void Roles(Session& s) {
  s.Section("Roles from the environment: MODE3D=1 makes the master, MODE3D=2 the slave");
  // The master is expected to report four card slots and the slave two, neither in sync-playback
  // mode.
  s.Do(kMaster, Want(0).Field("Is3DMode", true).Field("IsMaster", true).Field("IsSlave", false)
                    .Field("IsSyncPbMode", false).Field("slots", 4), "Role");
  s.Do(kSlave, Want(0).Field("Is3DMode", true).Field("IsSlave", true).Field("IsMaster", false)
                   .Field("IsSyncPbMode", false).Field("slots", 2), "Role");
}

void Cards(Session& s) {
  s.Section("Both cameras report their cards; each reads the other's");
  // Each text holds every slot reported so far.
  Notify(s, kMaster, "ReportCardInfo", {"0", "0"}, "N_Q7Inf", "GetExtCardInfo",
         Want(1).Field("card0", CardOf(true, 0, 0)).Absent("card1"));
  // In these expectations the result counts slots as bits: slot 0 alone gives 1, slots 0 and 1
  // give 3, and slot 1 alone (after the eject below) gives 2.
  Notify(s, kMaster, "ReportCardInfo", {"1", "0"}, "N_Q7Inf", "GetExtCardInfo",
         Want(3).Field("card0", CardOf(true, 0, 0)).Field("card1", CardOf(true, 1, 0)));
  Notify(s, kSlave, "ReportCardInfo", {"0", "0"}, "Cmd_Q7Inf.cmp", "GetExtCardInfo",
         Want(1).Field("card0", CardOf(false, 0, 0)));
  Notify(s, kSlave, "ReportCardInfo", {"1", "0"}, "Cmd_Q7Inf.cmp", "GetExtCardInfo",
         Want(3).Field("card0", CardOf(false, 0, 0)).Field("card1", CardOf(false, 1, 0)));

  s.Section("The master's card 0 fills up: its status travels; an unchanged one does not");
  // A status report for slot 0 still carries the status of slot 1, so the reader again returns 3.
  Notify(s, kMaster, "ReportCardStat", {"0", "0", "0", "20000"}, "N_Q7Stat", "GetExtCardStat",
         Want(3).Field("status0", StatusOf(true, 0, 0, 20000)).Field("status1", StatusOf(true, 1, 0)));
  // Sending the same status again carries nothing: the call returns -1 and the record has no
  // carried field.
  s.Do(kMaster, Want(-1).Absent("carried"), "ReportCardStat", {"0", "0", "0", "20000"});

  s.Section("The master asks for the slave's card status and waits for it");
  // The slave's wait is begun before the command is sent so that its arrival can end it; the
  // master's wait is begun only once the command has crossed.
  int slaveWait = s.Begin(kSlave, "WaitRequest", {"Cmd_Q7Stat"});
  CommandToSlave(s, "Cmd_Q7Stat");
  int masterWait = s.Begin(kMaster, "WaitCommand", {"Cmd_Q7Stat"});
  s.Finish(slaveWait, Want(0));
  // The slave's answer is its card status sent again, forced.
  s.Do(kSlave, Want(0).Field("carried", "sent"), "ReportCardStat", {"1", "0", "1"});
  // The one completion file is read twice on the master: RespCmd marks the waiting entry,
  // GetExtCardStat takes the slave's two statuses.
  s.Arrived(kMaster, "Cmd_Q7Stat.cmp", "RespCmd",
            Want(0).Field("type", "Cmd_Q7Stat").Field("resp", 0).Field("respSub", kNoRespSub));
  s.Arrived(kMaster, "Cmd_Q7Stat.cmp", "GetExtCardStat",
            Want(3).Field("status0", StatusOf(false, 0, 0)).Field("status1", StatusOf(false, 1, 0)));
  WaitEnds(s, masterWait, 0);
}

// The master publishes its play list; the slave pairs it with its shots.
void PlayList(Session& s, const std::set<std::string>& deleted, const std::string& pairedShots,
              int pairedCount) {
  // The first publish differs from what was stored, so same is false; EjectAndLoad publishes twice
  // to see it turn true.
  s.Do(kMaster, Want(0).Field("same", false), "PublishPlayList");
  CommandToSlave(s, "Cmd_PL");
  // Crossed holds the file as it crossed the link against the play list built without the deleted
  // clips.
  s.Crossed("Cmd_PL", PlayListFile(deleted));
  int wait = s.Begin(kMaster, "WaitCommand", {"Cmd_PL"});
  s.Do(kSlave, Want(0).Field("count", pairedCount).Field("shots", pairedShots), "PairShots");
  AnswerToMaster(s, "Cmd_PL", 0);
  WaitEnds(s, wait, 0);
}

std::string AllSlaveShots() {
  std::string names;
  // Joins the names with ", " and no separator before the first, giving "A, B, C" for three shots.
  for (size_t shot = 0; shot < k3DShotCount; ++shot) names += (shot ? ", " : "") + SlaveShotName(shot);
  return names;
}

void ClipCheck(Session& s) {
  s.Section("A clip check: does the slave's shot end with the master's clip R003?");
  s.Do(kMaster, Want(0), "PublishClip", {"1"});
  CommandToSlave(s, "Cmd_ChkClip");
  s.Crossed("Cmd_ChkClip", "[CMD] Cmd_ChkClip\n1 R003 900\n2 TOTAL 900");
  int wait = s.Begin(kMaster, "WaitCommand", {"Cmd_ChkClip"});
  s.Do(kSlave, Want(0), "CheckClip", {"1"});
  // The second CheckClip is expected to fail with -11, so a wrong pairing is told apart from a
  // right one.
  s.Do(kSlave, Want(-11), "CheckClip", {"0"});  // that shot ends with R002
  AnswerToMaster(s, "Cmd_ChkClip", 0);
  WaitEnds(s, wait, 0);
}

void Delete(Session& s) {
  s.Section("R003 deleted on the master is deleted on the slave's card 1");
  int request = s.Begin(kSlave, "WaitRequest", {"Cmd_Del"});
  s.Do(kMaster, Want(0), "DeleteClip", {"R003", "1"});
  CommandToSlave(s, "Cmd_Del");
  s.Crossed("Cmd_Del", "[CMD] Cmd_Del\n[PARAM] 1 R003 900 1\n");  // slot 3 as the slave numbers it
  int wait = s.Begin(kMaster, "WaitCommand", {"Cmd_Del"});
  s.Finish(request, Want(0));
  // The found fields repeat the Cmd_Del text that crossed: clip R003, slot 1, duration 900,
  // parameter 1.
  s.Do(kSlave, Want(0).Field("clip", "R003").Field("slot", 1).Field("duration", 900).Field("param", 1),
       "FindDeletedClip");
  s.Do(kSlave, Want(0).Field("stillOnCard", false).Field("clipsOnCard", 1), "EraseClip");
  AnswerToMaster(s, "Cmd_Del", 0);
  WaitEnds(s, wait, 0);
  s.Do(kMaster, Want(0), "ForgetClip", {"R003"});
  // Once the master has forgotten R003, the slave's lookup of the same command is expected to give
  // -1.
  s.Do(kSlave, Want(-1), "FindDeletedClip");  // the command names a clip no longer there
}

void Salvage(Session& s) {
  s.Section("R004 and R002 salvaged on the master are found on the slave's cards");
  int request = s.Begin(kSlave, "WaitRequest", {"Cmd_Svg"});
  s.Do(kMaster, Want(0), "SalvageClips", {"7", "2", "R004", "R002"});
  CommandToSlave(s, "Cmd_Svg");
  s.Crossed("Cmd_Svg", "[CMD] Cmd_Svg\n[PARAM] 7 1 R004 2\n[PARAM2] 7 0 R002 2\n");
  int wait = s.Begin(kMaster, "WaitCommand", {"Cmd_Svg"});
  s.Finish(request, Want(0));
  // Each clip appears as slot:name, in the order of the PARAM and PARAM2 lines that crossed, and
  // both are found on the slave's cards.
  s.Do(kSlave, Want(0).Field("value", 7).Field("param", 2).Field("clips", "1:R004 0:R002")
                   .Field("foundOnCards", 2), "FindSalvagedClips");
  // The sub-result 2 must reach both the master's RespCmd record and its finished wait.
  AnswerToMaster(s, "Cmd_Svg", 0, 2);  // two clips salvaged
  WaitEnds(s, wait, 0, 2);
}

void EjectAndLoad(Session& s) {
  s.Section("The master's card 0 is ejected and another card loaded");
  // A card event is only queued (pending true); TakeCardEvent takes it off, and a third take below
  // finds the queue empty and returns -1.
  s.Do(kMaster, Want(0).Field("pending", true), "CardEvent", {"0", "0"});
  s.Do(kMaster, Want(0).Field("slot", 0).Field("kind", "eject").Field("present", false)
                    .Field("pending", false), "TakeCardEvent");
  s.Do(kMaster, Want(0), "ClearCard", {"0"});
  Notify(s, kMaster, "SendCardTables", {}, "N_Q7Inf", "GetExtCardInfo",
         Want(2).Absent("card0").Field("card1", CardOf(true, 1, 0)));
  std::string newCard = CardId(true, 0, 1);
  s.Do(kMaster, Want(0).Field("pending", true), "CardEvent", {"0", "1", newCard});
  s.Do(kMaster, Want(0).Field("slot", 0).Field("kind", "load").Field("cardId", newCard)
                    .Field("present", true).Field("pending", false), "TakeCardEvent");
  s.Do(kMaster, Want(-1).Field("pending", false), "TakeCardEvent");
  Notify(s, kMaster, "ReportCardInfo", {"0", "1"}, "N_Q7Inf", "GetExtCardInfo",
         Want(3).Field("card0", CardOf(true, 0, 1)).Field("card1", CardOf(true, 1, 0)));

  s.Section("The card events emptied the stored play list: it is published again, without R003");
  // After the delete the list lacks R003, and the slave pairs two shots instead of all of them.
  PlayList(s, {"R003"}, SlaveShotName(0) + ", " + SlaveShotName(2), 2);
  s.Do(kMaster, Want(0).Field("same", true), "PublishPlayList");  // nothing changed since
}

}  // namespace

// The sections run on the same two cameras and depend on each other's state: Delete must come
// before EjectAndLoad, whose republished list leaves out R003, and the final call checks that no
// file is left unread.
void Run3D(Session& s) {
  Roles(s);
  Cards(s);
  s.Section("The master publishes its play list; the slave pairs it with its own shots");
  PlayList(s, {}, AllSlaveShots(), static_cast<int>(k3DShotCount));
  ClipCheck(s);
  Delete(s);
  Salvage(s);
  EjectAndLoad(s);
  s.ExpectNoMoreArrivals();
}

}  // namespace camsim
