#include "camlink/lk_log.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "port/host_log_line.h"
#include "port/host_sdk.h"

CLkLog::CLkLog() : m_pOutput(COutputLog::GetInstance()) {}

CLkLog* CLkLog::GetInstance() {
  static CLkLog instance;
  return &instance;
}

// NOLINTNEXTLINE(cert-dcl50-cpp): the host calls a printf-style logger
void CLkLog::Log(LkLogType level, const char* prefix, const char* function, long line,
                 const char* format, ...) {
  if (prefix == nullptr || function == nullptr || format == nullptr) return;
  if (level < LK_LOG_TRACE || level > LK_LOG_ERROR || m_pOutput == nullptr) return;

  // Two fixed buffers, no heap: the head receives the joined line.
  char head[kMaxLine + 1];
  char message[kMaxLine + 1];
  int headLen = snprintf(head, sizeof head, "%s%s ", prefix, function);
  if (headLen < 0 || headLen > kMaxLine) return;

  va_list args;
  va_start(args, format);
  // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized): va_start is on the line before
  int messageLen = vsnprintf(message, sizeof message, format, args);
  va_end(args);
  if (messageLen < 0 || messageLen > kMaxLine) return;
  if (headLen + messageLen > kMaxLine) return;
  memcpy(head + headLen, message, static_cast<size_t>(messageLen) + 1);

  // The logger never throws: a host logger that does (out of memory, say)
  // loses the line, not its caller.
  // The SDK's line type may be narrower than long; what a level answers is
  // not used.
  const camlink::host::LogLineType hostLine = camlink::host::LogLine(line);
  try {
    switch (level) {
      case LK_LOG_TRACE: m_pOutput->Trace("", hostLine, head); break;
      case LK_LOG_INFO: m_pOutput->Info("", hostLine, head); break;
      case LK_LOG_WARN: m_pOutput->Warn("", hostLine, head); break;
      case LK_LOG_ERROR: m_pOutput->Error("", hostLine, head); break;
    }
  } catch (...) {
  }
}
