#ifndef CAMLINK_LK_LOG_H_
#define CAMLINK_LK_LOG_H_

/// @file
/// The link log CLkLog.

#include "camlink/export.h"
#include "camlink/lk_types.h"

CAMLINK_HOST_BEGIN
class COutputLog;
CAMLINK_HOST_END

/// The link log: formats one line, puts the prefix and the reporting
/// operation's name in front and hands it to the host logger. A line reaches the
/// host whole or not at all.
class CAMLINK_API CLkLog {
 public:
  /// The one link log, created on first use with the host logger
  /// COutputLog::GetInstance().
  static CLkLog* GetInstance();

  /// Longest line (head and message together) that reaches the host.
  static const int kMaxLine = 1023;

  /// Formats `format` with its arguments and hands "<prefix><function> <text>"
  /// to the host logger's member of `level`. The library passes "[LK]" and the
  /// name of the reporting operation, so the host sees for example
  /// "[LK]WaitCmdQueue Cmd_Fmt Timeout!". `line` is the source line. A line
  /// longer than kMaxLine is not sent at all; nothing is reported back.

  void Log(LkLogType level, const char* prefix, const char* function, long line,
           const char* format, ...) CAMLINK_PRINTF(6, 7);

 private:
  CAMLINK_LOCAL CLkLog();
  CLkLog(const CLkLog&) = delete;
  CLkLog& operator=(const CLkLog&) = delete;

  COutputLog* m_pOutput;
};

#endif  // CAMLINK_LK_LOG_H_
