#ifndef CAMLINK_SIM_EXPECTATION_H_
#define CAMLINK_SIM_EXPECTATION_H_

// What one step must give: its result code and, where it matters, fields of
// the camera's record (exact values, a range, or that a field is absent).

#include <string>
#include <type_traits>
#include <vector>

#include "transport/record.h"

namespace camsim {

class Want {
 public:
  explicit Want(long long code) : m_code(code) {}

  Want& Field(const std::string& name, const std::string& value);
  Want& Field(const std::string& name, const char* value) {
    return Field(name, std::string(value != nullptr ? value : ""));
  }
  Want& Field(const std::string& name, bool value) { return Field(name, value ? "yes" : "no"); }
  template <typename Number, typename = std::enable_if_t<std::is_integral<Number>::value &&
                                                         !std::is_same<Number, bool>::value>>
  Want& Field(const std::string& name, Number value) {
    return Field(name, std::to_string(value));
  }
  Want& Between(const std::string& name, long long low, long long high);
  Want& Absent(const std::string& name);

  // The mismatches of `got`, one per line; empty when it gives what is wanted.
  std::string Mismatches(const Record& got) const;

 private:
  struct Check {
    enum Kind { kEqual, kRange, kAbsent } kind;
    std::string name;
    std::string value;
    long long low, high;
  };
  long long m_code;
  std::vector<Check> m_checks;
};

}  // namespace camsim

#endif  // CAMLINK_SIM_EXPECTATION_H_
