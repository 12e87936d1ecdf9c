#ifndef CAMLINK_SIM_LINK_TRANSPORT_H_
#define CAMLINK_SIM_LINK_TRANSPORT_H_

// transport/: how bytes and files travel. The wire frames messages on a byte
// stream (wire.h); the link transport carries the exchanged files between
// the two cameras on such a stream (this file), only under the names the
// library exchanges (exchange_names.h); and each camera tells the simulator
// what happened as records (record.h) over its own channel (reporter.h).
//
// The host's transport of exchanged files between the two cameras: a byte
// stream (a socket) on which each file travels as its name and bytes. The
// receiving side writes the bytes into its own exchange directory and hands
// the arrival to its host. Fault rules drop or corrupt a file on purpose; a
// dropped completion file reaches the other side as a failure notice, as a
// transport that detects lost transfers would report it.

#include <stdint.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "transport/reporter.h"

namespace camsim {

struct Arrival {
  std::string name;
  std::string content;
  bool lost = false;  // the transfer failed; only the name and error came
  int error = 0;
};

enum class CarryOutcome { kSent, kDropped, kFailed };

class LinkTransport {
 public:
  // `self` and `peer` name the cameras in reports ("master", "slave").
  LinkTransport(int fd, std::string dir, std::string self, std::string peer, Reporter& reporter);

  // Carries the file `name` of this camera's directory to the other camera.
  // When a fault rule drops it, `dropError` receives the rule's transfer error.
  CarryOutcome Carry(const std::string& name, int* dropError = nullptr);

  // Sends `content` as the file `name`, bypassing the fault rules; false (and
  // a link error reported) when the link does not take it.
  bool SendFile(const std::string& name, const std::string& content);
  Reporter& Reports() { return m_reporter; }
  const std::string& Dir() const { return m_dir; }
  const std::string& Self() const { return m_self; }
  const std::string& Peer() const { return m_peer; }

  // Fault rules, each for the next outgoing file of that name. False when
  // too many rules wait already.
  bool DropNext(const std::string& name, int error);
  bool CorruptNext(const std::string& name, const std::string& from, const std::string& to);

  // From now on only these names are carried or taken in (set before the
  // loop starts). Without it any safe name is.
  void AcceptOnly(std::set<std::string> names) { m_names = std::move(names); }
  bool IsExchangeFile(const std::string& name) const;

  // Takes in arriving files until Stop() or until the other side closes.
  void ReceiveLoop(const std::function<void(const Arrival&)>& deliver);
  void Stop() { m_stop = true; }

  // A name the transport accepts: one plain file of the exchange directory.
  static bool IsSafeName(const std::string& name);

 private:
  struct Rule {
    std::string name;
    bool drop;
    int error;
    std::string from, to;
  };
  bool TakeRule(const std::string& name, Rule& rule);
  bool Send(const Message& frame);
  bool WriteArrived(const std::string& name, const std::string& content);
  // Why a well-delimited frame is not taken in, or "" when it is.
  std::string Refusal(const Message& frame) const;
  void ReportRefused(const std::string& why);

  int m_fd;
  std::string m_dir;
  std::string m_self, m_peer;
  Reporter& m_reporter;
  std::mutex m_sendMutex;
  std::mutex m_rulesMutex;
  std::vector<Rule> m_rules;
  std::set<std::string> m_names;
  std::atomic<bool> m_stop{false};
};

// A completion file's name: the command's name and ".cmp".
bool IsCompletionFile(const std::string& name);

// The largest file the link carries: exchanged files are small texts, and a
// file's report (its content and a few fields) must still fit one message.
const size_t kMaxFileBytes = 1u << 20;

// Whole-file helpers for the exchange directory. Only a plain file is read
// or written, never through a symbolic link, and a FIFO or device planted
// under the name never blocks: false (with errno set) instead. Reading stops
// after kMaxFileBytes + 1 bytes, so that too large a file shows as such.
bool ReadWholeFile(const std::string& path, std::string& content);
bool WriteWholeFile(const std::string& path, const std::string& content);

}  // namespace camsim

#endif  // CAMLINK_SIM_LINK_TRANSPORT_H_
