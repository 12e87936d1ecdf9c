#ifndef CAMLINK_LK_LOG_H_
#define CAMLINK_LK_LOG_H_

#include "camlink/export.h"
#include "camlink/lk_types.h"

class COutputLog;

// The link log: formats one line, puts the prefix and the reporting
// operation's name in front and hands it to the host logger. A line reaches the
// host whole or not at all.
class CAMLINK_API CLkLog {
 public:
  static CLkLog* GetInstance();

  // Longest line (head and message together) that reaches the host.
  static const int kMaxLine = 1023;

  void Log(LkLogType level, const char* prefix, const char* function, long line,
           const char* format, ...) CAMLINK_PRINTF(6, 7);

 private:
  CAMLINK_LOCAL CLkLog();
  CLkLog(const CLkLog&) = delete;
  CLkLog& operator=(const CLkLog&) = delete;

  COutputLog* m_pOutput;
};

#endif  // CAMLINK_LK_LOG_H_
