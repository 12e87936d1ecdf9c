#ifndef PORT_HOST_LOG_LINE_H_
#define PORT_HOST_LOG_LINE_H_

// The source line as the host logger's levels take it: a long by the letter
// of the interface, or whatever integer type the SDK's COutputLog declares.
// port/host_contract.cpp checks that the type holds every line number of the
// library's sources; a line number it cannot hold reaches the host as the
// nearest value it can.

#include <limits>
#include <type_traits>

#include "port/host_sdk.h"

namespace camlink {
namespace host {

// `line` in the type Line: itself where Line holds it, else the nearest value
// Line holds.
template <class Line>
Line LineAs(long line) {
  using Limits = std::numeric_limits<Line>;
  if constexpr (std::is_same<Line, long>::value) {
    return line;
  } else {
    const long long wide = line;
    if (wide < 0) {
      const long long lowest = static_cast<long long>(Limits::min());
      return wide < lowest ? Limits::min() : static_cast<Line>(line);
    }
    const unsigned long long highest = static_cast<unsigned long long>(Limits::max());
    return static_cast<unsigned long long>(wide) > highest ? Limits::max()
                                                            : static_cast<Line>(line);
  }
}

// The level's line parameter, whatever its text and message types, on the
// instance (const or not) or static.
template <class Result, class Logger, class Text, class Line, class Message>
std::decay_t<Line> LineParameterOf(Result (Logger::*)(Text, Line, Message));
template <class Result, class Logger, class Text, class Line, class Message>
std::decay_t<Line> LineParameterOf(Result (Logger::*)(Text, Line, Message) const);
template <class Result, class Text, class Line, class Message>
std::decay_t<Line> LineParameterOf(Result (*)(Text, Line, Message));
using LogLineType = decltype(LineParameterOf(&COutputLog::Trace));

inline LogLineType LogLine(long line) { return LineAs<LogLineType>(line); }

}  // namespace host
}  // namespace camlink

#endif  // PORT_HOST_LOG_LINE_H_
