#ifndef CAMLINK_SIM_HOSTILE_LINK_H_
#define CAMLINK_SIM_HOSTILE_LINK_H_

// A hostile layer over the camera's transport: for a file it has a fault for,
// it drops it silently, sends it twice, holds it back (until released, or
// until the camera's next file has gone) or damages its bytes. Every other
// file goes through the transport unchanged. The faults come from the
// simulator, which draws them all from one seed.

#include <stdint.h>

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "chaos/file_damage.h"
#include "transport/link_transport.h"

namespace camsim {

struct CarryReport {
  std::string outcome;  // sent, dropped, failed, held, twice, damaged
  int copies = 0;       // how many copies of this file left for the other camera
  int released = 0;     // held files that went right after it
  FaultKind fault = FaultKind::kNone;
  Damage damage;        // for a damaged file
};

class HostileLink {
 public:
  explicit HostileLink(LinkTransport& transport) : m_transport(transport) {}

  // Faults waiting, and files held back, at most: a master on another
  // machine asks for them, and the camera's memory must stay bounded.
  static const size_t kMaxFaults = 1024;
  static const size_t kMaxHeld = 64;
  static const size_t kMaxHeldBytes = 8u << 20;

  // The fault for the next outgoing file of that name; false when kMaxFaults
  // wait already.
  bool FaultNext(const std::string& name, FaultKind kind, uint32_t a, uint32_t b);
  // Carries the file `name`; `dropError` as LinkTransport::Carry gives it.
  CarryReport Carry(const std::string& name, int* dropError = nullptr);
  // Sends the held files named `name` (every held file when empty), in the
  // order they were held; how many went.
  int ReleaseHeld(const std::string& name = "");
  // Forgets the faults not yet used; held files stay held.
  void ClearFaults();

 private:
  struct Fault {
    FaultKind kind;
    uint32_t a, b;
  };
  struct Held {
    std::string name, content;
    bool untilNext;  // reordered: goes right after the next file
  };
  bool TakeFault(const std::string& name, Fault& fault);
  int SendHeld(bool onlyReordered, const std::string& name = "");

  LinkTransport& m_transport;
  std::mutex m_mutex;
  std::map<std::string, std::deque<Fault>> m_faults;
  std::vector<Held> m_held;
  size_t m_faultCount = 0;
  size_t m_heldBytes = 0;
};

}  // namespace camsim

#endif  // CAMLINK_SIM_HOSTILE_LINK_H_
