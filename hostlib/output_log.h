#ifndef HOSTLIB_OUTPUT_LOG_H_
#define HOSTLIB_OUTPUT_LOG_H_

#include "hostlib/host_api.h"

// The host application's logger. Each level takes a first text, the source
// line number and the finished line; the line is data, never a format.
class HOSTLIB_API COutputLog {
 public:
  static COutputLog* GetInstance();

  void Trace(const char* text, long line, const char* message);
  void Info(const char* text, long line, const char* message);
  void Warn(const char* text, long line, const char* message);
  void Error(const char* text, long line, const char* message);
};

#endif  // HOSTLIB_OUTPUT_LOG_H_
