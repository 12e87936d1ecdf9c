/*
 * Checks a control message against the allowed shape before it reaches a camera, returning the
 * first reason for refusing it, or "" when it may pass.
 */
#include "remote/control_gate.h"

namespace camsim {
namespace {

// Nine decimal digits stay below 2^31, so an accepted id fits a 32-bit signed int.
const size_t kMaxIdDigits = 9;
const size_t kMaxActionName = 32;

bool IsNumber(const std::string& text) {
  if (text.empty() || text.size() > kMaxIdDigits) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Only ASCII letters and digits are accepted, with no underscore or punctuation.
bool IsActionName(const std::string& text) {
  if (text.empty() || text.size() > kMaxActionName) return false;
  for (char c : text) {
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter && !(c >= '0' && c <= '9')) return false;
  }
  return true;
}

}  // namespace

std::string ControlRefusal(const Message& message) {
  if (message.empty()) return "an empty message";
  if (message[0] == "quit") return message.size() == 1 ? "" : "a quit with arguments";
  if (message[0] != "call") return "a message of unknown kind " + PrintableText(message[0]);
  if (message.size() < 3) return "a call without an action";
  // Three fields come before the arguments: 12 fields mean 9 arguments, one over kMaxActionArgs,
  // and are refused.
  if (message.size() > 3 + kMaxActionArgs) {
    return "a call with " + std::to_string(message.size() - 3) + " arguments";
  }
  if (!IsNumber(message[1])) return "a call numbered " + PrintableText(message[1]);
  if (!IsActionName(message[2])) return "a call of the action " + PrintableText(message[2]);
  for (size_t i = 3; i < message.size(); ++i) {
    // The action name is already known to be plain here, so it can go into the reason unescaped.
    if (message[i].size() > kMaxArgBytes) {
      return "an argument of " + std::to_string(message[i].size()) + " bytes to " + message[2];
    }
  }
  return "";
}

}  // namespace camsim
