/*
 * Turns one camera report into a transcript entry, choosing the entry kind from the report's kind
 * and copying the fields that kind shows. A report of any kind not listed becomes a failed step
 * titled as a transport problem.
 */
#include "transcript/report_entry.h"

namespace camsim {

Entry EntryOfReport(const std::string& camera, const Record& record) {
  const std::string& kind = record.Kind();
  Entry e{Entry::kNote};
  // A report with no time gets the local time now.
  e.atNs = record.GetInt("at", NowNs());
  e.camera = camera;
  if (kind == "held") {
    e.camera = record.Get("from");
    e.title = record.Get("from") + "'s transport holds " + record.Get("file") + " back" +
              (record.Get("reorder") == "yes" ? " until its next file has gone" : "");
  } else if (kind == "transfer" || kind == "dropped") {
    e.kind = kind == "transfer" ? Entry::kTransfer : Entry::kDropped;
    e.camera = record.Get("from");
    e.peer = record.Get("to");
    e.title = record.Get("file");
    e.detail = record.Get("content");
    e.tookNs = record.GetInt("took", -1);
    e.result = "transfer error " + record.Get("error");
  } else if (kind == "corrupted") {
    e.kind = Entry::kCorrupted;
    e.title = record.Get("file");
    // A corruption report either describes itself in what, or gives the removed and inserted text;
    // applied other than yes means the text to replace was not found.
    e.detail = record.Has("what") ? record.Get("what")
               : "\"" + record.Get("removed") + "\" becomes \"" + record.Get("inserted") + "\"" +
                     (record.Get("applied") == "yes" ? "" : " (not found: sent unchanged)");
  } else if (kind == "log") {
    e.kind = Entry::kLog;
    e.result = record.Get("level");
    e.title = record.Get("text");
  } else {
    e.kind = Entry::kStep;
    e.pass = false;
    e.title = "transport: " + record.Get("text") +
              (record.Has("file") ? " (" + record.Get("file") + ")" : "");
    e.result = kind;
  }
  return e;
}

}  // namespace camsim
