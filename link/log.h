#ifndef CAMLINK_LINK_LOG_H_
#define CAMLINK_LINK_LOG_H_

#include "camlink/lk_log.h"

// Logs through the link log with the library's prefix, the enclosing
// function's name and the source line. LK_LOG_AS names the operation
// explicitly, for helpers that log on an operation's behalf.
#define LK_LOG_AS(function, level, ...) \
  CLkLog::GetInstance()->Log((level), "[LK]", (function), __LINE__, __VA_ARGS__)
#define LK_LOG(level, ...) LK_LOG_AS(__func__, level, __VA_ARGS__)

#endif  // CAMLINK_LINK_LOG_H_
