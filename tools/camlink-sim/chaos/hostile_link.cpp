/*
 * Keeps faults per outgoing file name and applies the first waiting one when that file is carried:
 * dropped, sent twice, held back, or sent with damaged bytes; otherwise the plain transport
 * carries it. Held files leave through SendHeld, right after the next file that leaves (reordered
 * ones) or when ReleaseHeld asks. One mutex guards the fault queues, the held files and their byte
 * count; TakeFault and SendHeld expect the caller to hold it.
 */
#include "chaos/hostile_link.h"

#include "transport/wire.h"

namespace camsim {

bool HostileLink::FaultNext(const std::string& name, FaultKind kind, uint32_t a, uint32_t b) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // The cap counts faults over all names, so queued faults stay bounded.
  if (m_faultCount >= kMaxFaults) return false;
  m_faults[name].push_back(Fault{kind, a, b});
  ++m_faultCount;
  return true;
}

bool HostileLink::TakeFault(const std::string& name, Fault& fault) {
  auto it = m_faults.find(name);
  if (it == m_faults.end() || it->second.empty()) return false;
  fault = it->second.front();
  it->second.pop_front();
  --m_faultCount;
  // An emptied queue is erased, so used-up names leave no entry.
  if (it->second.empty()) m_faults.erase(it);
  return true;
}

CarryReport HostileLink::Carry(const std::string& name, int* dropError) {
  CarryReport report;
  // Held under the lock: a held file and the next one leave in their order.
  std::lock_guard<std::mutex> lock(m_mutex);
  Fault fault;
  std::string content;
  // The fault is taken first, so it is used up even when the name is refused or the file cannot be
  // read; the file then goes unchanged.
  if (!TakeFault(name, fault) || fault.kind == FaultKind::kNone ||
      !LinkTransport::IsSafeName(name) ||
      !ReadWholeFile(m_transport.Dir() + "/" + name, content)) {
    CarryOutcome outcome = m_transport.Carry(name, dropError);
    report.outcome = outcome == CarryOutcome::kSent      ? "sent"
                     : outcome == CarryOutcome::kDropped ? "dropped"
                                                         : "failed";
    report.copies = outcome == CarryOutcome::kSent ? 1 : 0;
    // Only a file that really left lets the reordered held files follow.
    if (outcome == CarryOutcome::kSent) report.released = SendHeld(true);
    return report;
  }
  Reporter& reports = m_transport.Reports();
  auto note = [&](const char* kind) {
    return Record(kind).Set("at", NowNs()).Set("file", name).Set("from", m_transport.Self())
        .Set("to", m_transport.Peer());
  };
  switch (fault.kind) {
    case FaultKind::kDrop:
      // Nothing leaves and `dropError` is not set here; held files stay held.
      reports.Send(note("dropped").Set("content", content).Set("error", 0));
      report.outcome = "dropped";
      return report;
    case FaultKind::kDelay:
    case FaultKind::kReorder:
      // Written as a subtraction so no sum can overflow; m_heldBytes never exceeds kMaxHeldBytes,
      // since bytes are added only when they fit.
      if (m_held.size() >= kMaxHeld || content.size() > kMaxHeldBytes - m_heldBytes) {
        // Held no more: the file goes at once, and the run hears why.
        reports.Send(Record("link-error").Set("at", NowNs()).Set("file", name)
                         .Set("text", "too many files held back (" + std::to_string(kMaxHeld) + " files or " +
                                          std::to_string(kMaxHeldBytes) + " bytes): sent at once"));
        report.outcome = "sent";
        report.copies = m_transport.SendFile(name, content) ? 1 : 0;
        break;
      }
      m_heldBytes += content.size();
      m_held.push_back(Held{name, content, fault.kind == FaultKind::kReorder});
      reports.Send(note("held").Set("reorder", fault.kind == FaultKind::kReorder));
      report.outcome = "held";
      return report;
    case FaultKind::kDuplicate:
      report.outcome = "twice";
      report.copies = m_transport.SendFile(name, content) ? 1 : 0;
      report.copies += m_transport.SendFile(name, content) ? 1 : 0;
      break;
    // Left here are truncate, flip, insert and remove; kNone went the plain way above.
    default:
      report.fault = fault.kind;
      report.damage = ApplyDamage(fault.kind, content, fault.a, fault.b);
      reports.Send(note("corrupted").Set("what", report.damage.what));
      report.outcome = "damaged";
      report.copies = m_transport.SendFile(name, report.damage.content) ? 1 : 0;
      break;
  }
  if (report.copies > 0) report.released = SendHeld(true);
  return report;
}

int HostileLink::SendHeld(bool onlyReordered, const std::string& name) {
  int sent = 0;
  for (auto it = m_held.begin(); it != m_held.end();) {
    // Skips delayed files when only reordered ones go, and files of another name when a name is
    // given.
    if ((onlyReordered && !it->untilNext) || (!name.empty() && it->name != name)) {
      ++it;
      continue;
    }
    if (m_transport.SendFile(it->name, it->content)) ++sent;
    // A file leaves the held list even when its send failed; only successful sends are counted.
    m_heldBytes -= it->content.size();
    it = m_held.erase(it);
  }
  return sent;
}

int HostileLink::ReleaseHeld(const std::string& name) {
  std::lock_guard<std::mutex> lock(m_mutex);
  return SendHeld(false, name);
}

void HostileLink::ClearFaults() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_faults.clear();
  m_faultCount = 0;
}

}  // namespace camsim
