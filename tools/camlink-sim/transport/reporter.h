#ifndef CAMLINK_SIM_REPORTER_H_
#define CAMLINK_SIM_REPORTER_H_

// A camera's channel to the simulator: records sent from any of the camera's
// threads, one whole message at a time, and the library's log lines passed
// on as they appear.

#include <mutex>

#include "transport/record.h"

namespace camsim {

class Reporter {
 public:
  Reporter(int fd, bool allLogLevels) : m_fd(fd), m_allLevels(allLogLevels) {}

  // False once the simulator can no longer be reached.
  bool Send(const Record& record);
  // Sends the library log lines recorded since the last call: warnings and
  // errors, or every level when asked for.
  void ForwardLog();

 private:
  int m_fd;
  bool m_allLevels;
  std::mutex m_sendMutex;
  std::mutex m_logMutex;
  size_t m_logSent = 0;
};

}  // namespace camsim

#endif  // CAMLINK_SIM_REPORTER_H_
