#ifndef HOSTLIB_OUTPUT_LOG_H_
#define HOSTLIB_OUTPUT_LOG_H_

/// @file
/// The host application's logger, the one way libcamlink's lines reach the host.

#include "hostlib/host_api.h"

/// The host application's logger. Each level takes a first text (always empty
/// from libcamlink), the source line number and the finished line; the line is
/// data, never a format.
class HOSTLIB_API COutputLog {
 public:
  /// The one logger of the process; it lives until the process ends.
  static COutputLog* GetInstance();

  /// Records @p message at trace level.
  void Trace(const char* text, long line, const char* message);
  /// Records @p message at info level.
  void Info(const char* text, long line, const char* message);
  /// Records @p message at warning level.
  void Warn(const char* text, long line, const char* message);
  /// Records @p message at error level.
  void Error(const char* text, long line, const char* message);
};

#endif  // HOSTLIB_OUTPUT_LOG_H_
