// The faults scenarios: files lost on the way, a command nobody knows,
// malformed files, and (only when asked for, it takes a minute) a slave that
// never answers.

#include "host/recording.h"
#include "scenarios/scenario_steps.h"
#include "scenarios/scenarios.h"

namespace camsim {
namespace {

// The transfer error the transport reports for a lost file (EIO).
const int kTransferError = 5;

void LostFiles(Session& s) {
  s.Section("The slave's answer to Cmd_Fmt is lost on the way: the master's wait still ends");
  CommandToSlave(s, "Cmd_Fmt", "[PARAM] 1");
  int wait = s.Begin(kMaster, "WaitCommand", {"Cmd_Fmt"});
  s.Do(kSlave, Want(0), "DropNext", {"Cmd_Fmt.cmp", std::to_string(kTransferError)});
  s.Do(kSlave, Want(0).Field("carried", "dropped"), "Answer", {"Cmd_Fmt", "0"});
  s.Arrived(kMaster, "Cmd_Fmt.cmp", "RespCmd",
            Want(-1).Field("type", "Cmd_Fmt").Field("resp", -1).Field("error", kTransferError));
  s.Finish(wait, Want(0).Field("resp", -1).Field("respSub", kNoRespSub).Field("error", kTransferError));

  s.Section("The master's Cmd_ChkSum is lost on the way: its host reports the failed exchange");
  s.Do(kMaster, Want(0), "DropNext", {"Cmd_ChkSum", std::to_string(kTransferError)});
  s.Do(kMaster, Want(0).Field("carried", "dropped"), "SendCommand", {"Cmd_ChkSum"});
  s.Arrived(kMaster, "Cmd_ChkSum.cmp", "RespCmd",
            Want(-1).Field("type", "Cmd_ChkSum").Field("resp", -1).Field("error", kTransferError));
  int lost = s.Begin(kMaster, "WaitCommand", {"Cmd_ChkSum"});
  s.Finish(lost, Want(0).Field("resp", -1).Field("error", kTransferError));
}

void UnknownCommand(Session& s) {
  s.Section("An unknown command: the master's library refuses it; the slave's refuses a file naming one");
  s.Do(kMaster, Want(-1).Absent("carried"), "SendCommand", {"21"});
  // The transport carries only the files the library exchanges; an unknown
  // command travels inside one of them.
  s.Do(kMaster, Want(0).Field("carried", "sent"), "SendRawFile", {"Cmd_Fmt", "[CMD] Cmd_Zoom\n[PARAM] 2\n"});
  s.Arrived(kSlave, "Cmd_Fmt", "RequestCmd", Want(-1).Field("type", "none"));
  // The raw file carries no seal: a sealed slave says its peer is unsealed.
  if (SealedRun()) s.Do(kSlave, Want(1), "LogCount", {"Cmd_Fmt refused: unsealed peer"});
}

// Sealed, a file damaged on the way is refused whole: the receiving camera
// takes nothing from it, and the master's host gives the command up.
void RefusedCommand(Session& s, const std::string& type) {
  s.Do(kMaster, Want(0).Field("carried", "sent").Field("timeout", 60), "SendCommand", {type});
  s.Arrived(kSlave, type, "RequestCmd", Want(-1).Field("type", "none"));
  s.Do(kSlave, Want(1), "LogCount", {type + " refused: check failed"});
  int wait = s.Begin(kMaster, "WaitCommand", {type});
  s.Do(kMaster, Want(0), "DeleteCommand", {type});
  s.Finish(wait, Want(-1));
}

void MalformedPlayList(Session& s) {
  s.Section("A play list that lost its total line on the way: the slave refuses the pairing");
  s.Do(kMaster, Want(0).Field("same", false), "PublishPlayList");
  std::string total = "2 TOTAL " + std::to_string(PlayListTotal());
  s.Do(kMaster, Want(0), "CorruptNext", {"Cmd_PL", total, ""});
  if (SealedRun()) {
    RefusedCommand(s, "Cmd_PL");
    return;
  }
  CommandToSlave(s, "Cmd_PL");
  std::string full = PlayListFile();
  s.Crossed("Cmd_PL", full.substr(0, full.size() - total.size()));
  int wait = s.Begin(kMaster, "WaitCommand", {"Cmd_PL"});
  // Every run is paired, so the shots stay in the list; the missing total fails the call.
  s.Do(kSlave, Want(-1).Field("count", static_cast<int>(k3DShotCount)), "PairShots");
  s.Do(kSlave, Want(1), "LogCount",
       {"Invalid Dur(Master:-1 Slave:" + std::to_string(PlayListTotal()) + ")"});
  AnswerToMaster(s, "Cmd_PL", -1);
  WaitEnds(s, wait, -1);
}

void MalformedAnswer(Session& s) {
  s.Section("An answer whose command line was garbled: it ends no wait, so the master gives up");
  CommandToSlave(s, "Cmd_ServiceLog");
  int wait = s.Begin(kMaster, "WaitCommand", {"Cmd_ServiceLog"});
  s.Do(kSlave, Want(0), "CorruptNext", {"Cmd_ServiceLog.cmp", "Cmd_ServiceLog", "Cmd_Servicelog"});
  s.Do(kSlave, Want(0).Field("carried", "sent"), "Answer", {"Cmd_ServiceLog", "0"});
  s.Arrived(kMaster, "Cmd_ServiceLog.cmp", "RespCmd", Want(-1).Field("type", "none"));
  s.Do(kMaster, Want(1), "LogCount",
       {SealedRun() ? "Cmd_ServiceLog.cmp refused: check failed" : "NO Queue none"});
  s.Do(kMaster, Want(0), "DeleteCommand", {"Cmd_ServiceLog"});
  s.Finish(wait, Want(-1));
  s.Do(kMaster, Want(1), "LogCount", {"Cmd_ServiceLog is Deleted!"});
}

void MalformedCards(Session& s) {
  s.Section("Card texts damaged on the way");
  Notify(s, kMaster, "ReportCardInfo", {"0", "0"}, "N_Q7Inf", "GetExtCardInfo",
         Want(1).Field("card0", CardOf(true, 0, 0)));
  // Slot 1's block announces slot 2: the reader keeps slot 0 and stops.
  s.Do(kMaster, Want(0), "CorruptNext", {"N_Q7Inf", "[PARAM] 1", "[PARAM] 2"});
  if (SealedRun()) {
    Notify(s, kMaster, "ReportCardInfo", {"1", "0"}, "N_Q7Inf", "GetExtCardInfo", Want(-1));
    s.Do(kSlave, Want(1), "LogCount", {"N_Q7Inf refused: check failed"});
  } else {
    Notify(s, kMaster, "ReportCardInfo", {"1", "0"}, "N_Q7Inf", "GetExtCardInfo",
           Want(1).Field("card0", CardOf(true, 0, 0)).Absent("card1"));
    s.Do(kSlave, Want(1), "LogCount", {"invalid slot 2"});
  }
  // A status line cut after its third number.
  s.Do(kMaster, Want(0), "CorruptNext", {"N_Q7Stat", "[CARDSTAT] 1 1 1 ", "[CARDSTAT] 1 1 1\n"});
  Notify(s, kMaster, "ReportCardStat", {"0", "0", "0", "20000"}, "N_Q7Stat", "GetExtCardStat", Want(-1));
  if (SealedRun()) s.Do(kSlave, Want(1), "LogCount", {"N_Q7Stat refused: check failed"});
}

}  // namespace

void RunFaults(Session& s) {
  LostFiles(s);
  UnknownCommand(s);
  MalformedPlayList(s);
  MalformedAnswer(s);
  MalformedCards(s);
  s.ExpectNoMoreArrivals();
}

void RunFaultsTimeout(Session& s) {
  s.Section("The slave takes Cmd_ChkSum in but its host never answers: the wait times out after 60 s");
  CommandToSlave(s, "Cmd_ChkSum");
  int wait = s.Begin(kMaster, "WaitCommand", {"Cmd_ChkSum"});
  s.Finish(wait,
           Want(-1).Field("resp", 0).Field("respSub", kNoRespSub).Field("error", 0)
               .Between("waited", 60000000000LL, 63000000000LL),
           Session::kLinkTimeoutMs);
  s.Do(kMaster, Want(1), "LogCount", {"Cmd_ChkSum Timeout!"});
  // The entry is gone: a second wait finds an empty queue.
  int again = s.Begin(kMaster, "WaitCommand", {"Cmd_ChkSum"});
  s.Finish(again, Want(-1).Between("waited", 0, 1000000000LL));
  s.ExpectNoMoreArrivals();
}

}  // namespace camsim
