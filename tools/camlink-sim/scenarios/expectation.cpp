/*
 * Want gathers checks through chained calls, each adding one Check and returning the same object,
 * so a step's expectation reads as one expression such as Want(0).Field(...).Absent(...).
 * Mismatches then holds a camera Record against the expected result code and against each check in
 * the order they were added, writing one line per failure; an empty string means the record gave
 * what was wanted.
 */
#include "scenarios/expectation.h"

namespace camsim {

Want& Want::Field(const std::string& name, const std::string& value) {
  m_checks.push_back(Check{Check::kEqual, name, value, 0, 0});
  return *this;
}

Want& Want::Between(const std::string& name, long long low, long long high) {
  m_checks.push_back(Check{Check::kRange, name, "", low, high});
  return *this;
}

Want& Want::Absent(const std::string& name) {
  m_checks.push_back(Check{Check::kAbsent, name, "", 0, 0});
  return *this;
}

std::string Want::Mismatches(const Record& got) const {
  std::string out;
  // Puts a newline only between lines, so one failure yields a single line with no leading break.
  auto add = [&out](const std::string& line) { out += (out.empty() ? "" : "\n") + line; };
  // A refusal carries code -999 and an error text; it is reported, and the code check below still
  // adds its own line unless -999 was the wanted code.
  if (got.Has("error") && got.GetInt("code") == -999) add("the camera refused: " + got.Get("error"));
  // The -1000000 default is never compared for a missing code, since the Has test already catches
  // that case.
  if (!got.Has("code") || got.GetInt("code", -1000000) != m_code) {
    add("expected result " + std::to_string(m_code) + ", got " +
        (got.Has("code") ? got.Get("code") : std::string("none")));
  }
  for (const Check& c : m_checks) {
    switch (c.kind) {
      case Check::kEqual:
        if (!got.Has(c.name) || got.Get(c.name) != c.value) {
          add("expected " + c.name + " \"" + c.value + "\", got " +
              (got.Has(c.name) ? "\"" + got.Get(c.name) + "\"" : std::string("none")));
        }
        break;
      case Check::kRange: {
        // The default c.low - 1 lies just below the range, so a missing field fails either way;
        // for Between("waited", 0, 1000000000) it would read -1.
        long long value = got.GetInt(c.name, c.low - 1);
        if (!got.Has(c.name) || value < c.low || value > c.high) {
          add("expected " + c.name + " from " + std::to_string(c.low) + " to " +
              std::to_string(c.high) + ", got " + (got.Has(c.name) ? got.Get(c.name) : "none"));
        }
        break;
      }
      case Check::kAbsent:
        if (got.Has(c.name)) add("expected no " + c.name + ", got \"" + got.Get(c.name) + "\"");
        break;
    }
  }
  return out;
}

}  // namespace camsim
