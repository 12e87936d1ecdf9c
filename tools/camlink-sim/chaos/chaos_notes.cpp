// The one-way roads of the chaos run: card texts and notifications, two at
// a time from one camera, so that one may overtake the other.

#include <stdio.h>

#include "chaos/chaos_run.h"
#include "host/recording.h"
#include "scenarios/scenario_steps.h"

namespace camsim {
namespace {

// Faults drawn for each notification. Unlike the command list, this one has kReorder, which holds
// a file back so that the next one overtakes it, in place of kDelay.
const std::vector<FaultKind> kNoteFaults = {
    FaultKind::kDrop, FaultKind::kDuplicate, FaultKind::kReorder, FaultKind::kTruncate,
    FaultKind::kFlip, FaultKind::kInsert,    FaultKind::kRemove};

// Back-end settings for SendBESetting. Each is sent comma-separated and compared in the spaced
// form that Words gives.
const char* const kSettings[] = {"REC,HD,LPCM", "REC,SD,AAC", "PB,HD,LPCM", "REC,4K,LPCM"};

// Turns every comma into a space: "REC,HD,LPCM" becomes "REC HD LPCM", the form in which the
// reader's settings field is checked.
std::string Words(const std::string& setting) {
  std::string words = setting;
  for (char& c : words) c = c == ',' ? ' ' : c;
  return words;
}

// One notification: the sending action, the file, the reader on the other
// side, and what that reader must give.
struct Note {
  Note() = default;
  Note(std::string act, std::vector<std::string> a, std::string f, std::string r,
       std::vector<std::string> fs, std::string w, bool isCard = false)
      : action(std::move(act)), args(std::move(a)), file(std::move(f)), reader(std::move(r)),
        fields(std::move(fs)), wrote(std::move(w)), card(isCard) {}

  std::string action;
  std::vector<std::string> args;
  std::string file, reader;
  std::vector<std::string> fields;
  std::string wrote;
  bool card = false;  // a card text: the reader's result is a mask of slots
  // Each slot's summary as written, filled by SlotsOf after a successful send. For card notes,
  // wrote is these two joined by a space.
  std::string wroteSlots[2];
};

}  // namespace

// Rebuilds what one side's card text holds for both slots from the tracked versions. A free count
// below 0 means none was reported, so MakeCard's own rtFree stays. withInfo picks the full card
// summary over the status summary.
void ChaosRun::SlotsOf(bool master, bool withInfo, std::string (&slots)[2]) const {
  for (int slot = 0; slot < 2; ++slot) {
    _CARD_INFO info;
    _CARD_STATUS status;
    MakeCard(master, slot, (master ? m_masterVersion : m_slaveVersion)[slot], info, status);
    int32_t free = (master ? m_masterFree : m_slaveFree)[slot];
    if (free >= 0) status.rtFree = free;
    slots[slot] = withInfo ? CardSummary(info, status) : StatusSummary(status);
  }
}

void ChaosRun::JudgeCards(const Sent& sent, long mask, const std::string (&wrote)[2], const Record& read,
                          const std::vector<std::string>& fields, const std::string& reader) {
  bool flagged = read.Has("invalidLines");
  // Whole-text case: with mask 3, an intact text, or a mask of 0 or below, both slots are judged
  // together and only mask 3 counts as accepted. So an intact text read only in part, for example
  // mask 1, is judged as a refused intact file.
  if (mask == 3 || sent.damage.empty() || mask <= 0) {
    JudgeRead(sent, mask == 3, wrote[0] + " " + wrote[1],
              read.Get(fields[0]) + " " + read.Get(fields[1]), reader, true, flagged);
    return;
  }
  // Part of a damaged text was read: each slot read must still be right.
  for (int slot = 0; slot < 2; ++slot) {
    // Bit 0 stands for slot 0 and bit 1 for slot 1: mask 2 judges only slot 1's field.
    if ((mask & (1 << slot)) != 0) {
      JudgeRead(sent, true, wrote[slot], read.Get(fields[slot]), reader, true, flagged);
    }
  }
  // A damaged text read in part is still tallied as refused, even when the slots that were read
  // are right.
  ++m_outcomes["refused (damaged file)"];
}

// Sends two different kinds of notification from one camera, lets drawn faults drop, duplicate,
// reorder or damage them, then checks every copy the other camera's host read.
void ChaosRun::RunNotes(Side from) {
  bool master = from == kMaster;
  Side to = master ? kSlave : kMaster;
  std::vector<Note> notes;
  // Master kinds are cases 0 to 6. Slave kinds 0 to 2 are shifted by 10 to cases 10 to 12, and 12
  // falls to the default.
  int kinds = master ? 7 : 3;
  int first = static_cast<int>(m_random.Below(static_cast<uint32_t>(kinds)));
  // second is first plus an offset of 1 to kinds - 1, wrapped, so it never equals first. With
  // kinds 3 and first 2, offset 1 gives 0 and offset 2 gives 1.
  int second = (first + 1 + static_cast<int>(m_random.Below(static_cast<uint32_t>(kinds - 1)))) % kinds;
  for (int kind : {first, second}) {
    Note n;
    if (!master) kind += 10;
    // Every kind takes these same two draws, whether or not it uses slot or value.
    uint32_t slot = m_random.Below(2), value = static_cast<uint32_t>(m_random.Next());
    switch (kind) {
      case 0:
      case 10:
        // The new version is 1 minus the slot's current one, so it toggles between 0 and 1 from
        // the 0 that Setup reports. The master's card text travels as a notification, the slave's
        // as an answer file.
        n = {"ReportCardInfo", {Str(slot), Str(1 - (master ? m_masterVersion : m_slaveVersion)[slot])}, master ? "N_Q7Inf" : "Cmd_Q7Inf.cmp", "GetExtCardInfo",
             {"card0", "card1"}, "", true};
        break;
      case 1: {
        // Free space from 1000 to 100999: value 123456 gives 1000 + 23456 = 24456.
        int32_t free = static_cast<int32_t>(1000 + value % 100000);
        n = {"ReportCardStat", {Str(slot), Str(m_masterVersion[slot]), "1", Str(free)}, "N_Q7Stat", "GetExtCardStat",
             {"status0", "status1"}, "", true};
        break;
      }
      case 2:
        n = {"SendStrideType", {Str(value % 4)}, "N_StrideType", "GetStrideTypeOfMaster", {"stride"},
             Str(value % 4)};
        break;
      case 3: {
        char umid[16];
        // "UMID" plus eight hex digits is 12 characters, which fits the 16-byte buffer with its
        // terminator.
        snprintf(umid, sizeof(umid), "UMID%08X", value);
        n = {"SendShotUmid", {umid, Str(value % 1000)}, "N_ShotUmid", "GetShotUmidForSlave",
             {"umid", "number"}, std::string(umid) + " " + Str(value % 1000)};
        break;
      }
      case 4:
        n = {"SendRecInfo", {"TAKE" + Str(value % 100), "SCENE" + Str(value % 7)}, "N_RecInfo",
             "GetMasterRecInfo", {"first", "second"},
             "TAKE" + Str(value % 100) + " SCENE" + Str(value % 7)};
        break;
      case 5:
        n = {"SendParam", {"N_PBStat", Str(value)}, "N_PBStat", "GetParamULong", {"value"}, Str(value)};
        break;
      case 6: {
        std::string setting = kSettings[value % 4];
        n = {"SendBESetting", {setting}, "N_BESetting", "IsChangeBESetting", {"settings"}, Words(setting)};
        break;
      }
      case 11:
        n = {"SendParam", {"N_SlaveUp", Str(value)}, "N_SlaveUp", "GetParamULong", {"value"}, Str(value)};
        break;
      default:
        n = {"SendParam", {"N_ReqQ7Stat", Str(value)}, "N_ReqQ7Stat", "GetParamULong", {"value"}, Str(value)};
        break;
    }
    notes.push_back(n);
  }

  // Send both; the first may be held back until the second has gone.
  std::vector<Sent> sent;
  bool reorderHeld = false;
  for (size_t i = 0; i < notes.size(); ++i) {
    Note& n = notes[i];
    FaultKind fault = Draw(kNoteFaults);
    // Only the first note may be reordered, since nothing follows the second to overtake it.
    if (i == 1 && fault == FaultKind::kReorder) fault = FaultKind::kNone;
    Arm(from, n.file, fault);
    Record reply = m_s.Call(from, n.action, n.args);
    if (reply.GetInt("code", -1) != 0) {
      Violation(reply.Get("call") + " gave " + reply.Get("code"));
      m_s.Call(from, "ClearFaults");
      // An empty entry keeps sent indexed like notes.
      sent.push_back(Sent());
      continue;
    }
    // The writer's own tables change whether or not the file arrives.
    if (n.action == "ReportCardInfo") {
      int slot = std::stoi(n.args[0]);
      (master ? m_masterFree : m_slaveFree)[slot] = -1;
      (master ? m_masterVersion : m_slaveVersion)[slot] = std::stoi(n.args[1]);
    }
    // Only master kinds reach ReportCardStat, so only the master's free table changes here.
    if (n.action == "ReportCardStat") m_masterFree[std::stoi(n.args[0])] = std::stoi(n.args[3]);
    if (n.card) {
      // Computed after the tables change, so the summaries reflect this report. GetExtCardInfo
      // gets full card summaries and GetExtCardStat only the statuses.
      SlotsOf(master, n.reader == "GetExtCardInfo", n.wroteSlots);
      n.wrote = n.wroteSlots[0] + " " + n.wroteSlots[1];
    }
    sent.push_back(Fate(reply, n.file, fault));
    if (sent.back().outcome == "held") reorderHeld = true;
    // When sending the second note already released the held first one, that copy has arrived once
    // and needs no explicit release.
    if (i == 1 && reorderHeld && reply.GetInt("released", 0) > 0) {
      sent[0].copies = 1;
      reorderHeld = false;
    }
  }
  // Otherwise the held first note is released now, after the second has gone, and its copy count
  // comes from the release.
  if (reorderHeld) sent[0].copies = static_cast<int>(m_s.Call(from, "ReleaseHeld", {notes[0].file}).GetInt("code", 0));

  for (size_t i = 0; i < notes.size(); ++i) {
    const Note& n = notes[i];
    for (int copy = 0; copy < sent[i].copies; ++copy) {
      Record read;
      if (!m_s.TakeReaction(to, n.file, n.reader, read, Session::kAnswerTimeoutMs)) {
        Violation("the " + std::string(master ? "slave" : "master") + "'s host never read " + n.file);
        continue;
      }
      long code = read.GetInt("code", -1);
      std::string got;
      for (const std::string& f : n.fields) got += (got.empty() ? "" : " ") + read.Get(f);
      // A whole read is mask 3 for card texts, 1 for IsChangeBESetting (a change was seen), and 0
      // for the other readers.
      bool whole = n.card ? code == 3 : (n.reader == "IsChangeBESetting" ? code == 1 : code == 0);
      // Recorded so that, when sealed, a later stale refusal of an older copy with the same file
      // name is excused by OlderRefused.
      if (whole) ReadWhole(sent[i]);
      if (!whole && OlderRefused(sent[i], read)) continue;
      if (n.card) {
        JudgeCards(sent[i], code, n.wroteSlots, read, n.fields, n.reader);
      } else if (n.reader == "IsChangeBESetting") {
        if (code == 1) {
          JudgeRead(sent[i], true, n.wrote, got, n.reader, true, read.Has("invalidLines"));
          // Kept so that a repeat of the same setting is not expected to show as a change.
          m_lastSetting = got;
        } else if (!got.empty() || (copy == 0 && sent[i].damage.empty() && n.wrote != m_lastSetting)) {
          Violation("IsChangeBESetting missed the change to \"" + n.wrote + "\" (read \"" + got + "\")");
        } else if (!sent[i].damage.empty()) {
          ++m_outcomes["refused (damaged file)"];
        }
      } else {
        JudgeRead(sent[i], code == 0, n.wrote, got, n.reader, true, read.Has("invalidLines"));
      }
    }
  }
  // Clears any fault still armed on the sending side before the next exchange.
  m_s.Call(from, "ClearFaults");
  // Counted once per call, whatever became of the two notes.
  ++m_outcomes["notified"];
}

}  // namespace camsim
